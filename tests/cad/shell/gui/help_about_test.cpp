// Help and the about box in the started program: F1 by situation, context
// help, the help menu's commands, the about box and the switcher command.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <fstream>

#include "cad/shell/dialogs/conversion_sheet.h"
#include "cad/shell/frame/about_dlg.h"
#include "cad/shell/frame/frame_help.h"
#include "cad/shell/frame/help.h"
#include "cad/shell/frame/instance_link.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/frame/print_job.h"
#include "cad/shell/frame/ui_globals.h"
#include "cad/shell/view/draw_view.h"
#include "cad/shell/widgets/dialog_base.h"
#include "gui_test_util.h"
#include "launcher/help_window.h"

namespace tv {
namespace {

using test::FreshFolder;
using test::StartApp;

// The pages the build wrote beside the program.
const std::string kPages = std::string(CW_BINARY_DIR) + "/bin/help";

// Sends help commands and F1 key events to the program and checks which page each one leads to.
// OpenedUrls takes the place of the desktop by setting the openUrl hook of the shared Help()
// object; with that hook null, the page shows in the program's own help window, or a message box
// that SaidBoxes reads and closes. Help() is shared by the tests, so those that open pages set the
// page folder first, and hooks are cleared after use. The remaining tests read the built pages as
// plain text and operate the about box.
struct OpenedUrls {
  std::vector<QUrl> urls;
  OpenedUrls() {
    Help().openUrl = [this](const QUrl& u) {
      urls.push_back(u);
      return true;
    };
  }
  // The hook captures this object, so it must be gone before the object is; a later page request
  // would otherwise call into a dead recorder.
  ~OpenedUrls() { Help().openUrl = nullptr; }
  // Cuts the pages folder and the slash behind it off the last address, which leaves for example
  // "topics/32799.html". The cut goes by length alone, so it fits only pages under kPages; with
  // nothing opened yet the result is an empty string.
  QString LastPage() const {
    return urls.empty() ? QString()
                        : urls.back().toLocalFile().mid(static_cast<qsizetype>(kPages.size()) + 1);
  }
};

TEST(HelpCommands, F1ByTheProgramsState) {
  auto app = StartApp(FreshFolder("help-f1"));
  CMainFrame* f = app->MainFrame();
  ASSERT_NE(f, nullptr);
  Help().pages.folder = kPages;
  OpenedUrls opened;
  auto* view = dynamic_cast<CDrawView*>(f->DrawView());
  ASSERT_NE(view, nullptr);
  // A reference into the session's engine: assigning to it plants a running command without
  // starting one, so F1 sees the state and nothing else changes.
  int& running = view->Session().engine.nCommand;
  const int savedRunning = running;

  struct Case {
    const char* what;
    int command;
    int preview;
    QString page;
  };
  const Case cases[] = {
      {"idle", 0, 0, QStringLiteral("index.html")},
      {"during a command", 32799, 0, QStringLiteral("topics/32799.html")},
      {"print preview", 0, 1, QStringLiteral("topics/57609.html")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    running = c.command;
    // Both parts of the state are written in every pass, so no case inherits the command or the
    // preview flag of the one before.
    f->Printing().bPrintPreview = c.preview;
    app->SendCommand(kCmdHelpF1);
    EXPECT_EQ(opened.LastPage(), c.page);
  }
  // Put back before the help menu is tried, so that its commands run from the state the program
  // started in.
  running = savedRunning;
  f->Printing().bPrintPreview = 0;

  // The help menu.
  const std::pair<unsigned, QString> menu[] = {
      {kCmdHelpContents, QStringLiteral("index.html")},
      {kCmdHelpUsage, QStringLiteral("topics/33206.html")},
      {kCmdSupport, QStringLiteral("topics/32993.html")},
      {32893u, QStringLiteral("topics/32893.html")},  // the key plan's ヘルプ(&H)
  };
  for (const auto& [id, page] : menu) {
    app->SendCommand(id);
    EXPECT_EQ(opened.LastPage(), page);
  }
  app->SendCommand(kCmdMakerSite);
  // The site's address passes through the same openUrl hook as the pages, so it is simply the last
  // one recorded.
  EXPECT_EQ(opened.urls.back(), QUrl(QString::fromStdString(Help().makerSiteAddress)));

  // Shift+F1, then a command: its topic opens instead, and the mode ends.
  const std::size_t before = opened.urls.size();
  app->SendCommand(kCmdContextHelp);
  // The override cursor is the visible sign that the mode is on; it has to be gone again once a
  // command was picked.
  EXPECT_NE(QApplication::overrideCursor(), nullptr);
  app->SendCommand(kCmdHelpUsage);
  // The usage command opens this same page when it runs normally, so the page name alone proves
  // little. One new address, not two, shows that the topic replaced the command instead of being
  // added to it.
  EXPECT_EQ(opened.urls.size(), before + 1);
  EXPECT_EQ(opened.LastPage(), QStringLiteral("topics/33206.html"));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  app->SendCommand(kCmdHelpUsage);  // runs as usual again
  EXPECT_EQ(opened.urls.size(), before + 2);
}

// PATH set to one folder for a scope.
struct HelpScopedPath {
  std::string old;
  // The value replaces PATH as a whole, so a program is found only if the given folder holds it.
  // old stays empty when there was no PATH.
  explicit HelpScopedPath(const std::string& value) {
    if (const char* v = std::getenv("PATH")) old = v;
    ::setenv("PATH", value.c_str(), 1);
  }
  ~HelpScopedPath() { ::setenv("PATH", old.c_str(), 1); }
};

// The message boxes shown meanwhile: their texts read, each closed.
struct SaidBoxes {
  std::vector<QString> said;
  QTimer boxes;
  SaidBoxes() {
    boxes.setInterval(10);
    // A message box runs its own event loop, so it is closed from a timer that keeps ticking
    // inside that loop. The callback uses said through this; boxes is declared after said and is
    // therefore destroyed first, which ends the ticks while the list still exists.
    QObject::connect(&boxes, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        said.push_back(box->text());
        box->accept();
      }
    });
    boxes.start();
  }
};

// F1 where no web browser is installed (no desktop opener on PATH, or one
// that fails): the page shows in the program's own help window, the one of
// the program's state, and nothing is said.
TEST(HelpCommands, F1WithoutABrowserShowsTheOwnHelpWindow) {
  auto app = StartApp(FreshFolder("help-own-window"));
  CMainFrame* f = app->MainFrame();
  ASSERT_NE(f, nullptr);
  Help().pages.folder = kPages;
  // Without the hook the program takes its own way of opening a page, which the cases below steer
  // through PATH.
  Help().openUrl = nullptr;
  auto* view = dynamic_cast<CDrawView*>(f->DrawView());
  ASSERT_NE(view, nullptr);
  int& running = view->Session().engine.nCommand;
  const int savedRunning = running;
  SaidBoxes boxes;
  struct Case {
    const char* what;
    const char* opener;  // the desktop opener's script; null: none
    int command;
    const char* page;
  } cases[] = {
      {"no opener, idle", nullptr, 0, "index.html"},
      {"no opener, during a command", nullptr, 32799, "topics/32799.html"},
      {"no browser, during a command", "echo 'no method available' >&2; exit 3", 32800, "topics/32800.html"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new empty folder for each case, so that the opener script of one case cannot be found by
    // another.
    const std::filesystem::path bin = FreshFolder("help-own-window-bin" + std::to_string(n++));
    if (c.opener) {
      // The stream is a temporary and closes at the end of this statement, so the script is
      // completely written before anything runs it.
      std::ofstream(bin / "xdg-open") << "#!/bin/sh\n" << c.opener << "\n";
      // The file needs the execute permission, or it could not be started as a program and the
      // case would not reach its exit code of 3.
      std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    }
    HelpScopedPath path(bin.string());
    running = c.command;
    // F1: the frame's help command (its accelerator's).
    app->SendCommand(kCmdHelpF1);
    test::Spin(50);
    ASSERT_NE(cw::launcher::HelpWindow(), nullptr);
    EXPECT_TRUE(cw::launcher::HelpWindow()->isVisible());
    EXPECT_EQ(cw::launcher::HelpWindowPage().toStdString(), kPages + "/" + c.page);
    EXPECT_FALSE(cw::launcher::HelpBrowser()->toPlainText().isEmpty());
    // The text after << is evaluated only when the check fails, and then said has an entry for
    // front() to return.
    EXPECT_TRUE(boxes.said.empty()) << boxes.said.front().toStdString();
  }
  running = savedRunning;
  cw::launcher::HelpWindow()->close();
  // No event loop runs after the test, so pending deleteLater requests would stay queued; they are
  // carried out here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A help folder without the page: the message names the help file.
TEST(HelpCommands, AMissingHelpPageIsNamed) {
  // Only the QApplication is needed: HelpCall is given no window, and no program object is
  // started.
  test::TestApp();
  const std::filesystem::path pages = FreshFolder("help-missing");
  Help().pages.folder = pages.string();
  Help().openUrl = nullptr;
  SaidBoxes boxes;
  HelpCall(nullptr, kHelpDisplayToc, 0);
  // Ends as soon as a box was read, and after five seconds at the latest. The size check that
  // follows keeps said[0] from being read in an empty list.
  test::SpinUntil([&boxes] { return !boxes.said.empty(); }, 5000);
  ASSERT_EQ(boxes.said.size(), 1u);
  EXPECT_EQ(boxes.said[0], QStringLiteral("ヘルプを開けませんでした。\nヘルプ ファイル: ") +
                               QString::fromStdString((pages / "index.html").string()));
}

// The text of a built page, its markup and entities left as written.
std::string PageText(const std::string& rel) {
  // A page that does not exist gives an empty string, since a stream that failed to open has
  // nothing to read; callers check for that. Binary mode keeps the bytes as they are in the file.
  std::ifstream in(kPages + "/" + rel, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A command's page holds the command's own texts from the resource tables:
// name, status text, tip, menu, the prompts in order, the option strip's
// controls and its keys.
TEST(HelpPages, ACommandsPageHoldsItsOwnTexts) {
  struct Case {
    unsigned id;
    std::vector<std::string> inOrder;  // texts the page holds, in this order
  } cases[] = {
      {32800, {"<h1>連続線</h1>", "[連続線] 線の始点を指定", "[連続線] 線の終点を指定", "半径", "水平垂直",
               "左右線"}},
      {32799, {"<h1>2点間線</h1>", "[2点間線] 線の始点を指定", "水平垂直", "左右線", "包絡"}},
      {57603, {"<h1>上書き保存</h1>", "図面を上書き保存", "ファイル &gt; 上書き保存", "Ctrl+S"}},
      {33125, {"<h1>図面へ移動</h1>", "図面にフォーカスを移動", "図面へ移動 (Ctrl+E)", "Ctrl+E"}},
      {32954, {"<h1>ハッチング線分化</h1>", "ハッチングを線分にする",
               "[ハッチング線分化] 線分化するハッチングを個別または選択範囲で指定"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const std::string page = PageText("topics/" + std::to_string(c.id) + ".html");
    ASSERT_FALSE(page.empty());
    // The search for each text starts where the previous hit ended. For 33125 the last text
    // "Ctrl+E" must therefore appear once more after the tip "図面へ移動 (Ctrl+E)", as the one inside
    // the tip is already passed. A text that is not found leaves the position alone, so the later
    // ones are still checked.
    std::size_t at = 0;
    for (const std::string& t : c.inOrder) {
      const std::size_t found = page.find(t, at);
      EXPECT_NE(found, std::string::npos) << t;
      if (found != std::string::npos) at = found + t.size();
    }
  }
  // The first steps: reached from the contents, and linking commands' pages.
  EXPECT_NE(PageText("index.html").find("href=\"getting-started.html\""), std::string::npos);
  // Here each text is searched from the top of the page, so their order does not matter.
  const std::string started = PageText("getting-started.html");
  for (const char* t : {"href=\"topics/32800.html\">連続線</a>", "左右線", "座標", "寸法", "ハッチング",
                        "レイヤ", "保存"})
    EXPECT_NE(started.find(t), std::string::npos) << t;
}

TEST(HelpCommands, AboutBoxAndSwitcherFromTheirCommands) {
  auto app = StartApp(FreshFolder("help-about"));
  // One instance on this profile: the switcher shows nothing.
  ASSERT_NE(ProgramInstances(), nullptr);
  EXPECT_EQ(app->countProgramWindows(), 1);
  app->SendCommand(kCmdWindowSwitcher);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  QString title, version;
  // Queued before the command, because the about box is modal and SendCommand returns only after
  // accept(). If no about box appears, both strings stay empty and the comparisons below fail.
  QTimer::singleShot(0, [&] {
    if (auto* d = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget())) {
      title = d->windowTitle();
      version = d->findChild<QLabel*>(QStringLiteral("1027"))->text();
      d->accept();
    }
  });
  app->SendCommand(kCmdAbout);
  EXPECT_EQ(title, QStringLiteral("バージョン情報"));
  EXPECT_EQ(version,
            CAboutDlg::VersionLine(QString::fromStdString(app->Settings().productVersion)));
}

TEST(HelpCommands, F1InADialogOpensItsTopic) {
  auto app = StartApp(FreshFolder("help-dialog"));
  const std::filesystem::path pages = FreshFolder("help-dialog-pages");
  std::filesystem::create_directories(pages / "topics");
  // The dialog's number doubles as the name of its page: 402 leads to topics/402.html.
  std::ofstream(pages / "topics" / "402.html") << "grid";
  Help().pages.folder = pages.string();
  OpenedUrls opened;
  CBaseDialog dlg(402, app->MainFrame());
  dlg.setModal(true);
  // show() returns at once, unlike exec(), so the test can go on and send the key itself.
  // sendEvent delivers it before returning, which is why the address can be checked straight away.
  dlg.show();
  QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  QApplication::sendEvent(&dlg, &f1);
  ASSERT_EQ(opened.urls.size(), 1u);
  EXPECT_EQ(opened.urls[0].toLocalFile().toStdString(), (pages / "topics" / "402.html").string());
  dlg.reject();
  // No other instance has this drawing open.
  EXPECT_FALSE(ActivateInstanceWithDrawing("/tmp/nowhere/plan.tvd"));
}

TEST(HelpCommands, F1OnAnInnerDxfPageOpensThatPagesTopic) {
  auto app = StartApp(FreshFolder("help-dxf-pages"));
  const std::filesystem::path pages = FreshFolder("help-dxf-pages-topics");
  std::filesystem::create_directories(pages / "topics");
  for (const char* id : {"451", "455", "459"}) std::ofstream(pages / "topics" / (std::string(id) + ".html")) << id;
  Help().pages.folder = pages.string();
  OpenedUrls opened;
  // Set before the sheet is built. The guard below is declared after app and before sheet, so at
  // the end the sheet goes first, then the hook is cleared, then app and its settings are
  // destroyed; the pointer stays valid throughout.
  ConvHooks().conversion = &app->Settings().conversion;
  struct ForgetConvStore {
    ~ForgetConvStore() { ConvHooks().conversion = nullptr; }
  } forgetConvStore;
  std::unique_ptr<CConvSheet> sheet(BuildConversionSheet({}, app->MainFrame()));
  sheet->setModal(true);
  sheet->show();
  auto* dxf = dynamic_cast<CDxfSheet*>(sheet->Page(0));
  ASSERT_NE(dxf, nullptr);
  QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  // Inner tabs 0, 2 and 3 lead to topics 459, 451 and 455, so the topic numbers do not follow the
  // order of the tabs.
  for (int i : {0, 2, 3}) {
    dxf->Inner()->setCurrentIndex(i);
    // Lets the events of the tab change run before the key reaches the page.
    QApplication::processEvents();
    QApplication::sendEvent(dxf->InnerPage(i), &f1);
  }
  ASSERT_EQ(opened.urls.size(), 3u);
  EXPECT_EQ(opened.urls[0].toLocalFile().toStdString(), (pages / "topics" / "459.html").string());
  EXPECT_EQ(opened.urls[1].toLocalFile().toStdString(), (pages / "topics" / "451.html").string());
  EXPECT_EQ(opened.urls[2].toLocalFile().toStdString(), (pages / "topics" / "455.html").string());
  // The outer pages have no topic of their own.
  QApplication::sendEvent(sheet->Page(1), &f1);
  // Still three: F1 on the outer page was delivered but opened nothing.
  EXPECT_EQ(opened.urls.size(), 3u);
  sheet->reject();
  FinishConversionSheet(sheet.get());
}

TEST(AboutBox, ControlsLinkAndUpdate) {
  test::TestApp();
  OpenedUrls opened;
  struct Case {
    const char* what;
    int hook;  // -1 none, else the check's answer
    bool enabled, closes;
  };
  const Case cases[] = {
      {"no update check", -1, false, false},
      {"latest version", 0, true, false},
      {"update page opened", 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int checks = 0;
    // The hook is set before the box is built, since whether one exists decides if the update
    // button is enabled. With -1 it stays null, the button is disabled and the click leaves checks
    // at 0.
    if (c.hook >= 0)
      Help().checkForUpdate = [&checks, &c](bool reportAll) {
        EXPECT_TRUE(reportAll);
        ++checks;
        return c.hook;
      };
    CAboutDlg dlg(QStringLiteral("7.0"), QStringLiteral("Copyright (C) Calderwyn"));
    dlg.show();
    EXPECT_EQ(dlg.findChild<QLabel*>(QStringLiteral("1027"))->text(),
              QStringLiteral("Version 7.0"));
    EXPECT_TRUE(dlg.findChild<QLabel*>(QStringLiteral("1027"))->font().bold());
    EXPECT_EQ(dlg.findChild<QLabel*>(QStringLiteral("1028"))->text(),
              QStringLiteral("Copyright (C) Calderwyn"));
    auto* update = dlg.findChild<QPushButton*>(QStringLiteral("1347"));
    EXPECT_EQ(update->isEnabled(), c.enabled);
    QTest::mouseClick(update, Qt::LeftButton);
    EXPECT_EQ(checks, c.hook >= 0 ? 1 : 0);
    // An answer of 1 closes the box, while 0 leaves it open.
    EXPECT_EQ(dlg.isVisible(), !c.closes);
    // The hook refers to checks and c, which end with this pass, so it must not stay set.
    Help().checkForUpdate = nullptr;
  }
  CAboutDlg dlg(QStringLiteral("7.0"), QString());
  dlg.show();
  auto* link = dlg.findChild<QLabel*>(QStringLiteral("1361"));
  EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  QTest::mouseClick(link, Qt::LeftButton);
  // Exactly one address also shows that none of the update cases above went through openUrl.
  ASSERT_EQ(opened.urls.size(), 1u);
  EXPECT_EQ(opened.urls[0], QUrl(QString::fromStdString(Help().makerSiteAddress)));
  QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace tv
