// F1 without a browser: the help page shows in the program's own help
// window; a help folder without the page says where the help file is.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTest>
#include <QTextBrowser>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app_test_main.h"
#include "browser/app/commands.h"
#include "browser/app/main_frame.h"
#include "browser/app/viewer_app.h"
#include "launcher/help_window.h"
#include "platform/temp_dir.h"

namespace lm {
namespace lm_help_test {
namespace fs = std::filesystem;

struct ScopedPath {
  std::string old;
  explicit ScopedPath(const std::string& value) {
    if (const char* v = std::getenv("PATH")) old = v;
    ::setenv("PATH", value.c_str(), 1);
  }
  ~ScopedPath() { ::setenv("PATH", old.c_str(), 1); }
};

TEST(HelpWithoutBrowser, F1ShowsTheOwnHelpWindow) {
  TestApp();
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("lmhelp"));
  const fs::path bin = dir.Path() / "bin";
  fs::create_directories(bin);
  {
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\necho \"no method available for opening '$1'\" >&2\nexit 3\n";
  }
  ::chmod((bin / "xdg-open").c_str(), 0755);
  // The pages the build put beside the programs.
  const QString pages = QString::fromStdString(std::string(CW_BINARY_DIR) + "/bin/help-lumeno");
  ScopedPath path(bin.string());
  CViewerApp app(dir.Path() / "profile");
  std::vector<QString> said;
  app.showMessage = [&said](const QString& t) { said.push_back(t); };
  ASSERT_TRUE(app.InitInstance({QString::fromStdString(dir.Path().string())}, false));
  CMainFrame* f = app.Frame();
  f->helpFolder = pages;
  f->show();
  QApplication::setActiveWindow(f);
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  for (bool opener : {true, false}) {
    SCOPED_TRACE(opener ? "the opener fails" : "no opener");
    if (!opener) fs::remove(bin / "xdg-open");
    if (cw::launcher::HelpWindow()) cw::launcher::HelpWindow()->close();
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(f);
    QTest::keyClick(f, Qt::Key_F1);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_NE(cw::launcher::HelpWindow(), nullptr);
    EXPECT_TRUE(cw::launcher::HelpWindow()->isVisible());
    EXPECT_EQ(cw::launcher::HelpWindowPage(), pages + QStringLiteral("/index.html"));
    EXPECT_TRUE(cw::launcher::HelpBrowser()->toPlainText().contains(QStringLiteral("Lumeno7")));
    EXPECT_TRUE(said.empty());
  }
  // The help menu's contents command: the same page.
  cw::launcher::HelpWindow()->close();
  QCoreApplication::processEvents();
  f->RunCommand(cmd::kHelpContents);
  EXPECT_EQ(cw::launcher::HelpWindowPage(), pages + QStringLiteral("/index.html"));
  cw::launcher::HelpWindow()->close();

  // No pages: the message names the help file.
  f->helpFolder = QString::fromStdString((dir.Path() / "nohelp").string());
  f->RunCommand(cmd::kHelpContents);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], QStringLiteral("ヘルプを開けませんでした。\nヘルプ ファイル: ") + f->helpFolder +
                         QStringLiteral("/index.html"));
  f->hide();
}

// 終了 with the help window open ends the program: the help window goes
// with the main window, so no window is left to keep the process running.
TEST(HelpWithoutBrowser, ExitClosesTheHelpWindow) {
  TestApp();
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("lmhelpexit"));
  fs::create_directories(dir.Path() / "bin");
  ScopedPath path((dir.Path() / "bin").string());  // no opener: the own help window
  CViewerApp app(dir.Path() / "profile");
  app.showMessage = [](const QString&) {};
  ASSERT_TRUE(app.InitInstance({QString::fromStdString(dir.Path().string())}, false));
  CMainFrame* f = app.Frame();
  f->helpFolder = QString::fromStdString(std::string(CW_BINARY_DIR) + "/bin/help-lumeno");
  f->show();
  QApplication::setActiveWindow(f);
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  QTest::keyClick(f, Qt::Key_F1);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_NE(cw::launcher::HelpWindow(), nullptr);
  ASSERT_TRUE(cw::launcher::HelpWindow()->isVisible());
  f->RunCommand(cmd::kAppExit);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_FALSE(f->isVisible());
  const QWidget* help = cw::launcher::HelpWindow();
  EXPECT_TRUE(help == nullptr || !help->isVisible());
}

}  // namespace lm_help_test
}  // namespace lm
