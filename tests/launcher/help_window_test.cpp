// The family's help window: a page of the help folder shows in the
// program's own window (no web browser), its links and buttons move
// between the pages, and while a modal dialog runs the window is usable.
#include "launcher/help_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <fstream>

#include "platform/temp_dir.h"
#include "tests/support/qt_test_app.h"

namespace fs = std::filesystem;
using namespace cw::launcher;

namespace help_window_test {

QApplication* App() { return tv::test::QtTestApp("test_launcher"); }

// A help folder: index.html, a topic page linking back, a page with a title.
struct Pages {
  cw::TempDir dir;
  fs::path root;
  Pages() {
    EXPECT_TRUE(dir.Create("helpwin"));
    root = dir.Path() / "help";
    fs::create_directories(root / "topics");
    std::ofstream(root / "index.html")
        << "<html><head><meta charset=\"utf-8\"><title>目次 - Test ヘルプ</title></head><body>"
           "<a href=\"topics/7.html\">seven</a></body></html>";
    std::ofstream(root / "topics" / "7.html")
        << "<html><head><meta charset=\"utf-8\"><title>七 - Test ヘルプ</title></head><body>"
           "<p>連続線</p><a href=\"../index.html\">back</a></body></html>";
  }
  QString Page(const char* rel) const { return QString::fromStdString((root / rel).string()); }
};

QAction* Button(const char* name) {
  return HelpWindow() ? HelpWindow()->findChild<QAction*>(QString::fromLatin1(name)) : nullptr;
}

TEST(HelpWindow, ShowsThePageAndMovesBetweenPages) {
  App();
  Pages p;
  ASSERT_TRUE(ShowHelpPage(p.Page("topics/7.html"), QStringLiteral("Test ヘルプ")));
  ASSERT_NE(HelpWindow(), nullptr);
  EXPECT_TRUE(HelpWindow()->isVisible());
  EXPECT_EQ(HelpWindowPage(), p.Page("topics/7.html"));
  EXPECT_EQ(HelpWindow()->windowTitle(), QStringLiteral("七 - Test ヘルプ"));
  EXPECT_TRUE(HelpBrowser()->toPlainText().contains(QStringLiteral("連続線")));

  // The contents button, back and forward.
  Button("helpContents")->trigger();
  EXPECT_EQ(HelpWindowPage(), p.Page("index.html"));
  EXPECT_TRUE(Button("helpBack")->isEnabled());
  Button("helpBack")->trigger();
  EXPECT_EQ(HelpWindowPage(), p.Page("topics/7.html"));
  Button("helpForward")->trigger();
  EXPECT_EQ(HelpWindowPage(), p.Page("index.html"));
  // A link of the page, taken with the keyboard (Tab to it, Enter).
  HelpBrowser()->setFocus();
  QTest::keyClick(HelpBrowser(), Qt::Key_Tab);
  QTest::keyClick(HelpBrowser(), Qt::Key_Return);
  EXPECT_EQ(HelpWindowPage(), p.Page("topics/7.html"));

  // A second request uses the same window.
  QWidget* first = HelpWindow();
  ASSERT_TRUE(ShowHelpPage(p.Page("index.html"), QStringLiteral("Test ヘルプ")));
  EXPECT_EQ(HelpWindow(), first);
  EXPECT_EQ(HelpWindowPage(), p.Page("index.html"));
  HelpWindow()->close();
  QCoreApplication::processEvents();
  EXPECT_EQ(HelpWindow(), nullptr);  // closed windows go
}

TEST(HelpWindow, AMissingPageShowsNothing) {
  App();
  Pages p;
  EXPECT_FALSE(ShowHelpPage(p.Page("topics/8.html"), QStringLiteral("Test ヘルプ")));
  EXPECT_EQ(HelpWindow(), nullptr);
}

// While a modal dialog runs (F1 in a dialog) the help window belongs to it,
// so that the modal dialog does not block it.
TEST(HelpWindow, UsableWhileAModalDialogRuns) {
  App();
  Pages p;
  QDialog dlg;
  bool blocked = true;
  QWidget* owner = nullptr;
  QTimer::singleShot(0, &dlg, [&] {
    ShowHelpPage(p.Page("index.html"), QStringLiteral("Test ヘルプ"));
    if (HelpWindow()) {
      owner = HelpWindow()->parentWidget();
      blocked = QApplication::activeModalWidget() != &dlg ||
                !HelpWindow()->isVisible();
      HelpWindow()->close();
    }
    dlg.reject();
  });
  dlg.exec();
  EXPECT_EQ(owner, &dlg);
  EXPECT_FALSE(blocked);
}

}  // namespace help_window_test
