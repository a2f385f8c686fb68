// F1 without a browser: the help says it could not be opened and where the
// help file is, also when the desktop's opener finds that out only later.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QElapsedTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app_test_main.h"
#include "browser/app/commands.h"
#include "browser/app/main_frame.h"
#include "browser/app/viewer_app.h"
#include "platform/temp_dir.h"

namespace lm {
namespace lm_help_test {
namespace fs = std::filesystem;

TEST(HelpWithoutBrowser, SaysWhereTheHelpFileIs) {
  TestApp();
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("lmhelp"));
  const fs::path bin = dir.Path() / "bin";
  fs::create_directories(bin);
  {
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\necho \"no method available for opening '$1'\" >&2\nexit 3\n";
  }
  ::chmod((bin / "xdg-open").c_str(), 0755);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", bin.c_str(), 1);
  {
    CViewerApp app(dir.Path() / "profile");
    std::vector<QString> said;
    app.showMessage = [&said](const QString& t) { said.push_back(t); };
    ASSERT_TRUE(app.InitInstance({QString::fromStdString(dir.Path().string())}, false));
    for (bool opener : {true, false}) {
      SCOPED_TRACE(opener ? "the opener fails" : "no opener");
      if (!opener) fs::remove(bin / "xdg-open");
      said.clear();
      app.Frame()->RunCommand(cmd::kHelpContents);
      QElapsedTimer t;
      t.start();
      while (said.empty() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      ASSERT_EQ(said.size(), 1u);
      EXPECT_TRUE(said[0].startsWith(QStringLiteral("ヘルプを開けませんでした。\nヘルプ ファイル: /")))
          << said[0].toStdString();
      EXPECT_TRUE(said[0].endsWith(QStringLiteral("/help-lumeno/index.html"))) << said[0].toStdString();
    }
  }
  ::setenv("PATH", oldPath.c_str(), 1);
}

}  // namespace lm_help_test
}  // namespace lm
