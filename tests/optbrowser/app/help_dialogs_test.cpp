// Orvix7's help and dialogs: F1 shows the contents page in the program's own
// help window where no web browser is installed, the help menu lists it,
// and every dialog's labels with a mnemonic reach their controls.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTextBrowser>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "browser/app/viewer_dialogs.h"
#include "launcher/help_window.h"
#include "launcher/label_buddies.h"
#include "optbrowser/app/app_commands.h"
#include "optbrowser/app/find_folder_dlg.h"
#include "optbrowser/app/main_frame.h"
#include "optbrowser/app/option_dlg.h"
#include "optbrowser/app/viewer_app.h"
#include "platform/temp_dir.h"
#include "ui_test_app.h"

namespace orvix {
namespace help_dialogs_test {

namespace fs = std::filesystem;

struct ScopedPath {
  std::string old;
  explicit ScopedPath(const std::string& value) {
    if (const char* v = std::getenv("PATH")) old = v;
    ::setenv("PATH", value.c_str(), 1);
  }
  ~ScopedPath() { ::setenv("PATH", old.c_str(), 1); }
};

TEST(OrvixHelp, F1ShowsTheContentsInTheOwnHelpWindow) {
  UiTestApp();
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("oxhelp"));
  fs::create_directories(dir.Path() / "bin");
  fs::create_directories(dir.Path() / "opt");
  ScopedPath path((dir.Path() / "bin").string());  // no browser, no opener
  CViewerApp app(dir.Path() / "profile");
  QStringList said;
  app.showMessage = [&said](const QString& t) { said << t; };
  ASSERT_TRUE(app.InitInstance({QString::fromStdString((dir.Path() / "opt").string())}, false));
  // The pages the build put beside the programs.
  app.helpFolder = QString::fromStdString(std::string(CW_BINARY_DIR) + "/bin/help-orvix");
  CMainFrame* f = app.Frame();
  // The help menu: 目次 with F1, then the version.
  QMenu* help = nullptr;
  for (QAction* a : f->menuBar()->actions())
    if (a->text() == QStringLiteral("ヘルプ(&H)")) help = a->menu();
  ASSERT_NE(help, nullptr);
  ASSERT_GE(help->actions().size(), 1);
  EXPECT_EQ(help->actions()[0]->text(), QStringLiteral("目次(&H)"));
  EXPECT_EQ(help->actions()[0]->shortcut(), QKeySequence(Qt::Key_F1));

  f->show();
  QApplication::setActiveWindow(f);
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  QTest::keyClick(f, Qt::Key_F1);
  PumpEvents();
  ASSERT_NE(cw::launcher::HelpWindow(), nullptr);
  EXPECT_TRUE(cw::launcher::HelpWindow()->isVisible());
  EXPECT_EQ(cw::launcher::HelpWindowPage(), app.helpFolder + QStringLiteral("/index.html"));
  EXPECT_TRUE(cw::launcher::HelpBrowser()->toPlainText().contains(QStringLiteral("Orvix7")));
  EXPECT_TRUE(said.isEmpty());
  cw::launcher::HelpWindow()->close();

  // No pages: said, with the help file.
  app.helpFolder = QString::fromStdString((dir.Path() / "nohelp").string());
  f->RunCommand(kCmdHelp);
  ASSERT_EQ(said.size(), 1);
  EXPECT_EQ(said[0], QStringLiteral("ヘルプを開けませんでした。\nヘルプ ファイル: ") + app.helpFolder +
                         QStringLiteral("/index.html"));
  f->hide();
}

// 終了 with the help window open ends the program: the help window goes
// with the main window, so no window is left to keep the process running.
TEST(OrvixHelp, ExitClosesTheHelpWindow) {
  UiTestApp();
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("oxhelpexit"));
  fs::create_directories(dir.Path() / "bin");
  fs::create_directories(dir.Path() / "opt");
  ScopedPath path((dir.Path() / "bin").string());  // no browser, no opener
  CViewerApp app(dir.Path() / "profile");
  app.showMessage = [](const QString&) {};
  ASSERT_TRUE(app.InitInstance({QString::fromStdString((dir.Path() / "opt").string())}, false));
  app.helpFolder = QString::fromStdString(std::string(CW_BINARY_DIR) + "/bin/help-orvix");
  CMainFrame* f = app.Frame();
  f->show();
  QApplication::setActiveWindow(f);
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  QTest::keyClick(f, Qt::Key_F1);
  PumpEvents();
  ASSERT_NE(cw::launcher::HelpWindow(), nullptr);
  ASSERT_TRUE(cw::launcher::HelpWindow()->isVisible());
  f->RunCommand(kCmdExit);
  PumpEvents();
  EXPECT_FALSE(f->isVisible());
  const QWidget* help = cw::launcher::HelpWindow();
  EXPECT_TRUE(help == nullptr || !help->isVisible());
}

TEST(OrvixDialogs, EveryDialogsLabelsReachTheirControls) {
  UiTestApp();
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("oxmnem"));
  CViewerApp app(dir.Path() / "profile");
  app.showMessage = [](const QString&) {};
  ASSERT_TRUE(app.InitInstance({QString::fromStdString(dir.Path().string())}, false));
  struct Case {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> make;
  } cases[] = {
      {"COptionDlg", [] { return std::make_unique<COptionDlg>(1, false); }},
      {"CFindFolderDlg", [] { return std::make_unique<CFindFolderDlg>(); }},
      {"CMakeFolderDlg", [] { return std::make_unique<lm::CMakeFolderDlg>(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QDialog> d = c.make();
    d->show();
    QCoreApplication::processEvents();
    std::vector<std::string> unnamed;
    for (QLabel* l : cw::launcher::LabelsWithoutBuddy(d.get())) unnamed.push_back(l->text().toStdString());
    EXPECT_EQ(unnamed, std::vector<std::string>());
    d->hide();
  }
}

}  // namespace help_dialogs_test
}  // namespace orvix
