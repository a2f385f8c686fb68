// Orvix7's "エクスプローラ" without a file manager: the desktop's opener
// missing or failing after it started is said in a message that names the
// folder; a file manager that takes the folder is not.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "optbrowser/app/app_commands.h"
#include "optbrowser/app/main_frame.h"
#include "optbrowser/app/viewer_app.h"
#include "platform/temp_dir.h"
#include "ui_test_app.h"

namespace orvix {
namespace ox_explorer_test {
namespace fs = std::filesystem;

TEST(OrvixFolderInFileManager, AFailureIsSaid) {
  UiTestApp();
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("oxexplorer"));
  const fs::path bin = dir.Path() / "bin";
  // The space in the name shows that the path reaches the opener as one argument: split in two,
  // "$1" would hold only the part before the space.
  const fs::path folder = dir.Path() / "two words";
  const fs::path asked = dir.Path() / "asked.txt";
  fs::create_directories(bin);
  fs::create_directories(folder);
  // Copied into a string because setenv may invalidate the pointer getenv returns. PATH is then
  // the bin folder alone, so an xdg-open installed on the machine cannot be found.
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", bin.c_str(), 1);
  {
    // The application lives in this inner block, so it is gone before PATH is put back.
    CViewerApp app(dir.Path() / "profile");
    QStringList said;
    // Messages are collected instead of shown, so no box waits for a click and the texts can be
    // compared.
    app.showMessage = [&said](const QString& t) { said << t; };
    app.beep = [] {};
    ASSERT_TRUE(app.InitInstance({QString::fromStdString(folder.string())}, false));
    // The folder as the application holds it, which is the form expected both in the message and
    // in the opener's argument.
    const QString where = QString::fromStdString(app.S().pathName);
    ASSERT_FALSE(where.isEmpty());
    struct Case {
      const char* name;
      std::string opener;  // the desktop opener's script; empty: none on PATH
      bool fails;
    };
    // The scripts use only what the shell has built in, echo and exit, since no other tool is on
    // this PATH.
    const Case cases[] = {
        {"the opener fails", "echo \"no method available for opening '$1'\" >&2; exit 3", true},
        {"no opener", "", true},
        {"a file manager takes it", "echo \"$1\" > '" + asked.string() + "'", false},
    };
    for (const Case& c : cases) {
      for (int command : {kCmdExplorer, kCmdFolderExplorer}) {
        SCOPED_TRACE(std::string(c.name) + ", command " + std::to_string(command));
        // The removals use the overload that fills an error code, so a failure does not throw.
        // Clearing both files keeps one pass from seeing the opener or the answer of the pass
        // before.
        std::error_code ec;
        fs::remove(bin / "xdg-open", ec);
        fs::remove(asked, ec);
        if (!c.opener.empty()) {
          std::ofstream(bin / "xdg-open") << "#!/bin/sh\n" << c.opener << "\n";
          ::chmod((bin / "xdg-open").c_str(), 0755);
        }
        said.clear();
        app.Frame()->RunCommand(command);
        QElapsedTimer t;
        t.start();
        // Waits for content and not just for the file: the shell creates asked.txt empty before
        // echo writes to it.
        auto settled = [&] { return !said.isEmpty() || QFileInfo(QString::fromStdString(asked.string())).size() > 0; };
        while (!settled() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (c.fails) {
          // Exactly one message per command; the assertion also guards said[0] on the next line.
          ASSERT_EQ(said.size(), 1);
          EXPECT_EQ(said[0], QStringLiteral("フォルダを開けませんでした。\nフォルダ: ") + where);
        } else {
          // The opener writes the file before it exits, so a few more rounds of events give a
          // wrong late message the chance to appear.
          for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
          EXPECT_TRUE(said.isEmpty()) << said.join('|').toStdString();
          std::ifstream in(asked);
          std::string line;
          std::getline(in, line);
          EXPECT_EQ(QString::fromStdString(line), where);
        }
      }
    }
  }
  ::setenv("PATH", oldPath.c_str(), 1);
}

}  // namespace ox_explorer_test
}  // namespace orvix
