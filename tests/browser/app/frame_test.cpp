/*
 * Runs a whole CViewerApp with its main frame on a profile in a temporary folder, and works it as
 * a user would: toolbar clicks, combo boxes, menus, the wheel and dialogs. Settings and window
 * layout live in the profile, so a restart is played by closing the frame, destroying the app and
 * starting another on the same folder. Function members of the frame and the app replace dialogs
 * and the opening of links, so that tests can record them. Real modal dialogs block their caller,
 * so a timer set beforehand answers them.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeView>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>

#include <chrono>
#include <optional>
#include <thread>
#include <unistd.h>

#include "app_test_main.h"
#include "browser/app/commands.h"
#include "browser/app/folder_view.h"
#include "browser/app/main_frame.h"
#include "browser/app/viewer_app.h"
#include "browser/app/viewer_dialogs.h"
#include "launcher/peer_link.h"
#include "platform/profile.h"
#include "platform/temp_dir.h"

namespace lm {
namespace {

// Each test gets a new temporary folder and a running app on it. The folder outlives the app,
// being declared first, so the profile is still there while the app shuts down.
struct FrameTest : ::testing::Test {
  cw::TempDir dir;
  std::unique_ptr<CViewerApp> app;
  void SetUp() override {
    TestApp();
    ASSERT_TRUE(dir.Create("lmframe"));
    Start();
  }
  // Also used for a second start on the same profile. Call app.reset() before that: the assignment
  // builds the new app before it would destroy the old one, and two would exist at once.
  void Start() {
    app = std::make_unique<CViewerApp>(dir.Path() / "profile");
    ASSERT_TRUE(app->InitInstance({QString::fromStdString(dir.Path().string())}, false));
  }
  // Looks the frame up at each call, so it gives the new frame after a restart; it must not be
  // used between app.reset() and the next start.
  CMainFrame& F() { return *app->Frame(); }

  // Sends a right press and release to the middle of a toolbar button. The index counts the bar's
  // actions, separators included, so adding or moving an action shifts the numbers used by the
  // tests.
  void RightClick(int buttonIndex) {
    F().resize(2400, 700);  // every button on the bar, none in the overflow
    QApplication::processEvents();
    QAction* a = F().ToolBar()->actions().at(buttonIndex);
    QWidget* w = F().ToolBar()->widgetForAction(a);
    ASSERT_NE(w, nullptr);
    QPointF local(w->width() / 2.0, w->height() / 2.0);
    QPointF global = w->mapToGlobal(local);
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      // The buttons argument is the state after the event: the right button is down on the press
      // and up again on the release.
      QMouseEvent e(t, local, global, Qt::RightButton,
                    t == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(w, &e);
    }
    QApplication::processEvents();
  }
};

// Closes the next modal dialog and tells whether it was of type T.
template <class T>
void CloseNextModal(bool* seen) {
  // Must be set up before the dialog is opened, since the modal loop then holds the caller and the
  // timer goes on firing inside it. The flag passed in has to live until then.
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [seen, timer] {
    QWidget* w = QApplication::activeModalWidget();
    // No dialog yet, so the timer keeps polling.
    if (!w) return;
    *seen = qobject_cast<T*>(w) != nullptr;
    if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    timer->deleteLater();
  });
  timer->start();
}

TEST_F(FrameTest, RightClickTable) {
  int fileTypes = 0;
  // Stands in for the dialog; returning false means it was cancelled.
  F().fileTypesDialog = [&] {
    ++fileTypes;
    return false;
  };
  RightClick(11);
  EXPECT_EQ(fileTypes, 1);
  bool divide = false;
  CloseNextModal<CDivideDlg>(&divide);
  RightClick(24);
  // Gives a dialog opened after the click has returned time to appear and be closed, for at most
  // 50 rounds.
  for (int i = 0; i < 50 && !divide; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_TRUE(divide);
  RightClick(14);
  RightClick(20);
  // Still 1, so buttons 14 and 20 did not bring up the file types as button 11 does.
  EXPECT_EQ(fileTypes, 1);
}

TEST_F(FrameTest, UserTypeRowCancelRestoresTheRow) {
  F().fileTypesDialog = [] { return false; };
  QComboBox* c = F().TypeCombo();
  c->setCurrentIndex(3);
  // Setting the index in code does not emit activated, which Qt sends for a choice by the user, so
  // the test emits it itself.
  emit c->activated(3);
  EXPECT_EQ(app->Settings().typeRow, 3);
  // The last row is the user-defined type, which asks through fileTypesDialog before it takes
  // effect. On a cancel both the combo box and the setting must go back to row 3.
  c->setCurrentIndex(c->count() - 1);
  emit c->activated(c->count() - 1);
  EXPECT_EQ(c->currentIndex(), 3);
  EXPECT_EQ(app->Settings().typeRow, 3);
  F().fileTypesDialog = [] { return true; };
  c->setCurrentIndex(c->count() - 1);
  emit c->activated(c->count() - 1);
  EXPECT_EQ(app->Settings().typeRow, c->count() - 1);
}

TEST_F(FrameTest, HistoryMenuNeedsTwoEntries) {
  QMenu menu;
  app->Settings().history = {"/a/"};
  F().FillFolderMenu(&menu, false);
  EXPECT_TRUE(menu.actions().isEmpty());
  app->Settings().history = {"/a/", "/b/"};
  F().FillFolderMenu(&menu, false);
  // Two numbered folders, a separator and the command that clears the history.
  ASSERT_EQ(menu.actions().size(), 4);
  EXPECT_EQ(menu.actions()[0]->text(), "&1 /a/");
  EXPECT_EQ(menu.actions()[1]->text(), "&2 /b/");
  EXPECT_TRUE(menu.actions()[2]->isSeparator());
  EXPECT_EQ(menu.actions()[3]->data().toInt(), cmd::kClearHistory);
}

// With four panes a page is four items, so 20 items start pages at 0, 4, 8, 12 and 16.
TEST_F(FrameTest, PageScrollBarMovesWholePagesAndSnaps) {
  app->OnDivide(cmd::kDivide4);
  int first = 0;
  std::vector<int> shown;
  // The frame asks for the first item shown and requests a new one through these two hooks;
  // showPage updates first so that the next question gets the new position.
  F().firstShown = [&] { return first; };
  F().showPage = [&](int f) {
    shown.push_back(f);
    first = f;
  };
  F().ShowPageScrollBar(20, 0);
  QScrollBar* bar = F().PageScrollBar();
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  QApplication::processEvents();
  EXPECT_EQ(bar->value(), 4);
  bar->setSliderPosition(13);  // dragged to the middle of a page
  // Moving the slider in code does not count as letting go of it, so the release is emitted by
  // hand. Position 13 lies inside the page starting at 12 and goes on to the next start, 16, not
  // back to 12.
  emit bar->sliderReleased();
  EXPECT_EQ(bar->value(), 16);
  EXPECT_EQ(shown, (std::vector<int>{4, 16}));
  F().ShowPageScrollBar(-1, 0);
  // isHidden() tells whether the bar itself was hidden, whatever the state of its parents.
  EXPECT_TRUE(bar->isHidden());
}

TEST_F(FrameTest, LargeButtonsAndLookSurviveARestart) {
  F().SetLargeButtons(true);
  F().SetApplicationLook(6);
  F().close();
  app.reset();
  Start();
  EXPECT_TRUE(F().LargeButtons());
  EXPECT_EQ(F().ApplicationLook(), 6);
}

TEST_F(FrameTest, ShiftForgetsOnlyTheLayout) {
  F().SetApplicationLook(3);
  app->Settings().memo = 16;
  F().close();
  app.reset();
  // Not through Start(), which passes false: the second argument, true, is what drops the saved
  // look. The look falls back from 3 to 1, while memo, an ordinary setting, keeps its 16.
  app = std::make_unique<CViewerApp>(dir.Path() / "profile");
  ASSERT_TRUE(app->InitInstance({}, true));
  EXPECT_EQ(F().ApplicationLook(), 1);
  EXPECT_EQ(app->Settings().memo, 16);
}

TEST_F(FrameTest, TemporaryFolderGoneAfterExit) {
  std::filesystem::path temp = app->TempFolder();
  ASSERT_FALSE(temp.empty());
  EXPECT_TRUE(std::filesystem::is_directory(temp));
  // A link back to the test's own folder: a clean-up that went through links would delete the
  // profile and everything beside it.
  std::filesystem::create_directory_symlink(dir.Path(), temp / "link");
  F().close();
  // The app object still exists here, so the folder must go when the frame closes and not wait for
  // the destructor.
  EXPECT_FALSE(std::filesystem::exists(temp));
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path()));  // the link was not followed
}

TEST_F(FrameTest, StartFolderIsSelectedInTheTree) {
  // The setting holds the canonical path with a slash at the end, though the app was started with
  // the path as TempDir gives it.
  std::string want = std::filesystem::canonical(dir.Path()).string() + "/";
  EXPECT_EQ(app->Settings().curFolder, want);
  EXPECT_TRUE(F().windowTitle().contains(QString::fromStdString(want)));
}

}  // namespace
}  // namespace lm

namespace lm {
namespace {

TEST_F(FrameTest, HelpOpensTheContentsPage) {
  std::vector<QUrl> opened;
  F().openUrl = [&](const QUrl& u) {
    opened.push_back(u);
    return true;
  };
  F().RunCommand(cmd::kHelpContents);
  F().WinHelpInternal(0x10000 + cmd::kOptions);  // no page of its own: the contents
  ASSERT_EQ(opened.size(), 2u);
  for (const QUrl& u : opened) EXPECT_TRUE(u.toLocalFile().endsWith("/index.html")) << u.toString().toStdString();
}

TEST_F(FrameTest, PropertiesOfTheFolderTheTreeMenuWasOpenedOn) {
  CFolderView* v = app->FolderView();
  ASSERT_NE(v, nullptr);
  const QModelIndex cur = v->Tree()->currentIndex();
  ASSERT_TRUE(cur.isValid());
  const QModelIndex parent = cur.parent();
  ASSERT_TRUE(parent.isValid());
  // Runs the command straight away instead of showing a menu, while the view still knows which
  // item was clicked.
  v->GetHooks().contextMenu = [this](const QPoint&) { F().RunCommand(cmd::kFolderProperties); };
  QStringList names;
  // Reads the folder name from the first line edit and reports acceptance without running the
  // dialog, so nothing blocks.
  app->runDialog = [&](QDialog& d) {
    if (auto* e = d.findChild<QLineEdit*>()) names << e->text();
    return int(QDialog::Accepted);
  };
  // visualRect() gives an empty rectangle for an item out of view, so the parent is scrolled in
  // before its centre is used as the click position.
  v->Tree()->scrollTo(parent);
  emit v->Tree()->customContextMenuRequested(v->Tree()->visualRect(parent).center());
  // From the tools menu after a menu opened off any item: the current folder.
  emit v->Tree()->customContextMenuRequested(QPoint(5, 100000));
  const std::filesystem::path here = std::filesystem::canonical(dir.Path());
  ASSERT_EQ(names.size(), 2);
  EXPECT_EQ(names[0], QString::fromStdString(here.parent_path().filename().string()));
  EXPECT_EQ(names[1], QString::fromStdString(here.filename().string()));
}

TEST_F(FrameTest, FileManagerGetsAFolderWithBlanksWhole) {
  std::vector<QUrl> opened;
  F().openUrl = [&](const QUrl& u) {
    opened.push_back(u);
    return true;
  };
  // Blanks in a row and a word that looks like an option would be split or misread on a command
  // line; as a local file URL the path must arrive unchanged.
  const std::string folder = (dir.Path() / "two words  -x").string();
  std::filesystem::create_directories(folder);
  app->Settings().curFolder = folder + "/";
  F().RunCommand(cmd::kCurFolderExplorer);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(opened[0].isLocalFile());
  EXPECT_EQ(opened[0].toLocalFile(), QString::fromStdString(folder + "/"));
}

}  // namespace
}  // namespace lm

#include "browser/app/folder_view.h"
#include <QStackedWidget>
#include <QTreeView>
#include <QWheelEvent>

namespace lm {
namespace {

TEST_F(FrameTest, WheelTurnsPagesOutsideTheTree) {
  app->OnDivide(cmd::kDivide4);
  F().activateWindow();
  QApplication::setActiveWindow(&F());
  QApplication::processEvents();
  // Page turning by wheel is tested with the frame active, and some platforms give no window that
  // state.
  if (QApplication::activeWindow() != &F()) GTEST_SKIP() << "no active window on this platform";
  std::vector<int> turns;
  QObject::connect(app.get(), &CViewerApp::PageTurn, [&](int d) { turns.push_back(d); });
  auto wheel = [](QWidget* w, int delta) {
    QPointF local(w->width() / 2.0, w->height() / 2.0);
    // The amount goes in as an angle, where 120 is one notch of a usual wheel. A negative value
    // turns towards the user and means the next page, 1; a positive one means the previous page,
    // -1.
    QWheelEvent e(local, w->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
  };
  wheel(F().PaneArea(), -120);
  wheel(F().PaneArea(), 120);
  wheel(F().FolderView()->Tree()->viewport(), -120);  // the tree scrolls itself
  EXPECT_EQ(turns, (std::vector<int>{1, -1}));
}

}  // namespace
}  // namespace lm

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeView>
#include <QAbstractButton>
#include <filesystem>

namespace lm {
namespace {

// Answers the next modal dialog with f.
void AnswerNextModal(std::function<void(QDialog*)> f) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [f, timer] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!d) return;
    timer->deleteLater();
    // Stopped before f runs, because an event loop run inside f would otherwise fire the timer
    // again and answer twice.
    timer->stop();
    f(d);
  });
  timer->start();
}

TEST_F(FrameTest, OptionsOkAppliesAndCancelRestoresTheLook) {
  const int before = F().ApplicationLook();
  // Both choices show in the frame while the sheet is still open, so a cancel has to undo them
  // actively.
  AnswerNextModal([](QDialog* d) {
    auto* sheet = static_cast<COptionSheet*>(d);
    sheet->LookRadios()->button(5)->click();
    sheet->ColorCombo()->setCurrentIndex(1);  // Office 2007 Black, applied at once
    d->reject();
  });
  EXPECT_FALSE(F().OnOptions());
  EXPECT_EQ(F().ApplicationLook(), before);
  // Read through a separate Profile, to see that the stored value was put back as well as the one
  // in the frame; -1 would tell of a missing entry.
  cw::Profile p("Lumeno7", dir.Path() / "profile");
  EXPECT_EQ(p.GetInt("Workspace", "ApplicationLook", -1), before);

  std::filesystem::create_directory(dir.Path() / ".hidden_sub");
  AnswerNextModal([](QDialog* d) {
    auto* sheet = static_cast<COptionSheet*>(d);
    sheet->MemoCombo()->setCurrentIndex(5);
    // The box is found by the start of its caption. If the caption changes, nothing is ticked and
    // the viewHide check below fails.
    for (auto* c : sheet->findChildren<QCheckBox*>())
      if (c->text().startsWith(QStringLiteral("隠し"))) c->setChecked(true);
    d->accept();
  });
  EXPECT_TRUE(F().OnOptions());
  EXPECT_EQ(app->Settings().memo, 25);
  EXPECT_EQ(app->Settings().viewHide, 1);
  // The setting must also reach the folder tree, not just the settings.
  EXPECT_TRUE(F().FolderView()->Model()->ShowHidden());
}

}  // namespace
}  // namespace lm

#include <QScreen>

namespace lm {
namespace {

TEST_F(FrameTest, PositionOnAVanishedScreenComesBack) {
  F().move(9000, 9000);  // as if saved on a screen that is gone now
  F().close();
  app.reset();
  Start();
  QRect screen = F().screen()->availableGeometry();
  // Some overlap is enough: the exact place depends on the screen and the window manager.
  EXPECT_TRUE(screen.intersects(F().frameGeometry())) << F().x() << "," << F().y();
}

// The tray launcher asks the browser for the folder it shows and brings its
// window forward.
TEST_F(FrameTest, TheLauncherReachesTheBrowser) {
  const auto base = cw::PrivateTempBase();
  std::optional<std::string> state;
  bool activated = false, done = false;
  // The questions are asked from a second thread because they block until answered, and the
  // answers come from this thread's event loop, which has to keep running below.
  std::thread asker([&] {
    // This program's own socket: one left by an earlier run that ended
    // early must not be asked.  Generous: a loaded machine may keep the
    // event loop busy for seconds.
    const auto own = base / ("Lumeno7." + std::to_string(::getpid()) + ".sock");
    state = cw::launcher::AskPeer(own, "state", 20000);
    activated = cw::launcher::ActivateProgramWindow(base, "Lumeno7");
    done = true;
  });
  // Bounds the wait, so that a browser that does not answer cannot keep the loop going forever.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(45);
  while (!done && std::chrono::steady_clock::now() < until)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // Joined before the results are looked at, so both calls have finished and the locals they write
  // to are still there.
  asker.join();
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(*state, app->Settings().curFolder);
  // Without this, two empty strings would pass the comparison above.
  EXPECT_FALSE(state->empty());
  EXPECT_TRUE(activated);
}

}  // namespace
}  // namespace lm
