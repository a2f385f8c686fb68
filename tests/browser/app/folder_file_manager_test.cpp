// "エクスプローラ" without a file manager: the desktop's opener missing, or
// failing only after it started, or the frame's own opener refusing, is
// said in a message that names the folder; a file manager that takes the
// folder is not.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app_test_main.h"
#include "browser/app/commands.h"
#include "browser/app/main_frame.h"
#include "browser/app/viewer_app.h"
#include "platform/temp_dir.h"

namespace lm {
namespace lm_folder_opener_test {
namespace fs = std::filesystem;

void OpenerScript(const fs::path& at, const std::string& body) {
  std::ofstream(at) << "#!/bin/sh\n" << body << "\n";
  ::chmod(at.c_str(), 0755);
}

TEST(FolderInFileManager, AFailureIsSaid) {
  TestApp();
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("lmexplorer"));
  const fs::path bin = dir.Path() / "bin";
  const fs::path folder = dir.Path() / "two words";
  const fs::path asked = dir.Path() / "asked.txt";
  fs::create_directories(bin);
  fs::create_directories(folder);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", bin.c_str(), 1);
  {
    CViewerApp app(dir.Path() / "profile");
    std::vector<QString> said;
    app.showMessage = [&said](const QString& t) { said.push_back(t); };
    ASSERT_TRUE(app.InitInstance({QString::fromStdString(folder.string())}, false));
    const QString where = QString::fromStdString(app.Settings().curFolder);
    ASSERT_FALSE(where.isEmpty());
    const QString failure = QStringLiteral("フォルダを開けませんでした。\nフォルダ: ") + where;
    struct Case {
      const char* name;
      const char* opener;  // the desktop opener's script; null: none on PATH
      bool frameRefuses;  // the frame's own opener says no
      bool fails;
    };
    const Case cases[] = {
        {"the opener fails", "echo \"no method available for opening '$1'\" >&2; exit 3", false, true},
        {"no opener", nullptr, false, true},
        {"the frame's opener refuses", nullptr, true, true},
        {"a file manager takes it", "echo \"$1\" > '__ASKED__'", false, false},
    };
    for (const Case& c : cases) {
      for (unsigned command : {cmd::kCurFolderExplorer, cmd::kExplorer}) {
        SCOPED_TRACE(std::string(c.name) + ", command " + std::to_string(command));
        std::error_code ec;
        fs::remove(bin / "xdg-open", ec);
        fs::remove(asked, ec);
        if (c.opener) {
          std::string body = c.opener;
          const std::size_t at = body.find("__ASKED__");
          if (at != std::string::npos) body.replace(at, 9, asked.string());
          OpenerScript(bin / "xdg-open", body);
        }
        if (c.frameRefuses) app.Frame()->openUrl = [](const QUrl&) { return false; };
        else app.Frame()->openUrl = nullptr;
        said.clear();
        app.Frame()->RunCommand(command);
        QElapsedTimer t;
        t.start();
        // A failing opener is found out when it ends; a working one has
        // been given the folder by then.
        auto settled = [&] { return !said.empty() || fs::exists(asked); };
        while (!settled() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (c.fails) {
          ASSERT_EQ(said.size(), 1u);
          EXPECT_EQ(said[0], failure);
        } else {
          while (QFileInfo(QString::fromStdString(asked.string())).size() == 0 && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
          // Whatever the opener does later, nothing is said.
          for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
          EXPECT_TRUE(said.empty()) << said.front().toStdString();
          std::ifstream in(asked);
          std::string line;
          std::getline(in, line);
          EXPECT_EQ(QString::fromStdString(line), where);
        }
      }
    }
    app.Frame()->openUrl = nullptr;
  }
  ::setenv("PATH", oldPath.c_str(), 1);
}

}  // namespace lm_folder_opener_test
}  // namespace lm
