// The page of panes in the running browser: paging, the single-pane toggle,
// threaded against sequential reads, reloads of changed files, found files,
// the counter window and the commands on selected files.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

#include "browser/app/commands.h"
#include "browser/app/counter_dlg.h"
#include "browser/app/main_frame.h"
#include "browser/app/pv_pane_page.h"
#include "browser/app/shell_utils.h"
#include "browser/app/viewer_app.h"
#include "browser/app/viewer_commands.h"
#include "browser/app/viewer_controls.h"
#include "browser/core/file_set.h"
#include "browser/core/pane_grid.h"
#include "cad/formats/print_files.h"
#include "platform/profile.h"
#include "platform/temp_dir.h"
#include "tests/cad/formats/native_test_util.h"
#include "tests/browser/app/app_test_main.h"
#include "tests/support/private_tmpfs.h"

namespace lm {
namespace {

namespace fs = std::filesystem;

// Read by ThreadedPageEqualsSequentialPage, which skips itself when the folder is missing or holds
// too few drawings.
const fs::path kData = fs::path(CW_TESTDATA_DIR) / "jww";

// A DXF of one line from (0, 0) to (x, y).
void WriteDxf(const fs::path& p, int x, int y) {
  // A DXF file alternates group codes and values, one per line: 10 and 20 give the start point, 11
  // and 21 the end point. So x and y alone decide the drawing's extent, which
  // ChangedFileIsReloaded compares.
  std::ofstream o(p, std::ios::binary);
  o << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n" << x << "\n21\n" << y
    << "\n0\nENDSEC\n0\nEOF\n";
}

// Returns the index of the row whose extension equals ext, leading dot included, or -1 when no row
// has it. Callers check for -1 before they use the result as a row.
int RowOf(const ViewerSettings& s, const char* ext) {
  for (int i = 0; i < static_cast<int>(s.types.size()); ++i)
    if (s.types[static_cast<size_t>(i)].ext == ext) return i;
  return -1;
}

// Fixture that runs a whole browser on a temporary folder. SetUp prepares folders and profile but
// starts nothing, so a test can put files in place first; then Start or OpenAtFixedSize creates
// the app, and P() and F() become usable.
struct PagesTest : ::testing::Test {
  cw::TempDir dir;
  std::unique_ptr<CViewerApp> app;
  fs::path folder;
  void SetUp() override {
    TestApp();
    ASSERT_TRUE(dir.Create("lmpages"));
    // Moves the per-user data folder into the temporary one, so that the tests leave the user's
    // own data alone. The variable belongs to the process and stays set after the test.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((dir.Path() / "data").string()));
    folder = dir.Path() / "drawings";
    fs::create_directories(folder);
    // The temporary folder lies below a hidden one: the tree shows hidden folders.
    cw::Profile("Lumeno7", dir.Path() / "profile").WriteInt("Settings", "View_Hide", 1);
  }
  // The frame is closed while its app still exists, and the app goes before the fixture's members
  // are destroyed, so the temporary folder outlives it. app is null when a test ended before it
  // opened the browser.
  void TearDown() override {
    if (app && app->Frame()) app->Frame()->close();
    app.reset();
  }
  // n drawings d00.dxf ... in the folder, the browser started on it with
  // the ".dxf" row and a layout.
  void Start(int n, int layout) {
    // The two-digit number keeps name order equal to number order, so file index i is d(i).dxf for
    // the counts used here. The end point grows with i: d00 ends at (10, 5), d03 at (13, 8).
    for (int i = 0; i < n; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "d%02d.dxf", i);
      WriteDxf(folder / name, 10 + i, 5 + i);
    }
    // Comes after the files are written, so the browser finds them when it first reads the folder.
    OpenAtFixedSize();
    const int row = RowOf(app->Settings(), ".dxf");
    // An ASSERT_ macro needs a void function and returns from Start alone, not from the test that
    // called it.
    ASSERT_GE(row, 0);
    // Sets the row in the frame's type list; SetTypeFilter then applies the same row to the files.
    // The two are kept in step because tests read both.
    app->Frame()->SelectFileTypeItem(row);
    app->SetTypeFilter(row);
    app->OnDivide(layout);
  }
  // The frame fits itself into the screen once more a moment after it is
  // first shown; the size is set after that, so that no page is built
  // in a frame that is still to change its size.
  void OpenAtFixedSize() {
    // The same profile folder in which SetUp stored View_Hide, so the app starts with hidden
    // folders shown.
    app = std::make_unique<CViewerApp>(dir.Path() / "profile");
    ASSERT_TRUE(app->InitInstance({QString::fromStdString(folder.string())}, false));
    QElapsedTimer settle;
    // The wait runs the event loop instead of sleeping, since the frame's late fitting needs its
    // events handled. The 20 ms limit on one round lets the elapsed time be checked often.
    settle.start();
    while (settle.elapsed() < 400) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    app->Frame()->resize(1000, 700);
  }
  // P() and F() dereference app without a check, so they may be called only after Start or
  // OpenAtFixedSize has succeeded.
  PvPanePage& P() { return *app->Panes(); }
  CMainFrame& F() { return *app->Frame(); }
};

// 17 files over 16 panes make two pages, starting at file 0 and file 16. Command 32775 turns
// forward and 32774 back, and their enabled state follows whether a page lies in that direction.
TEST_F(PagesTest, SeventeenFilesInFourByFour) {
  Start(17, kLayout16);
  ASSERT_EQ(P().Files().size(), 17u);
  EXPECT_EQ(P().First(), 0);
  EXPECT_EQ(P().PaneCount(), 16);
  EXPECT_TRUE(F().Action(32775)->isEnabled());
  F().RunCommand(32775);
  EXPECT_EQ(P().First(), 16);
  ASSERT_NE(P().Pane(0)->Document(), nullptr);
  // FileIndex counts within Files(), not within the page: pane 0 of the second page shows file 16.
  EXPECT_EQ(P().Pane(0)->FileIndex(), 16);
  EXPECT_EQ(P().Pane(1)->Document(), nullptr);
  EXPECT_EQ(F().StatusPane(2)->text(), QStringLiteral("2 / 2"));
  EXPECT_FALSE(F().Action(32775)->isEnabled());
  EXPECT_TRUE(F().Action(32774)->isEnabled());
  F().RunCommand(32775);  // nothing beyond the last page
  EXPECT_EQ(P().First(), 16);
  F().RunCommand(32774);
  EXPECT_EQ(P().First(), 0);
  EXPECT_EQ(F().StatusPane(2)->text(), QStringLiteral("1 / 2"));
}

// 20 files in 9 panes give pages that start at 0, 9 and 18. With nothing selected a refresh stays
// at 9; with a selection it goes to the page of the selected file, for 19 that is 19 / 9 * 9 = 18.
TEST_F(PagesTest, RefreshKeepsThePage) {
  Start(20, kLayout9);
  F().RunCommand(32775);
  ASSERT_EQ(P().First(), 9);
  F().RunCommand(32792);
  EXPECT_EQ(P().First(), 9);
  // Selection() hands out a reference, so the set is replaced directly, without the callbacks that
  // a click on a pane would run.
  P().Selection() = {19};
  F().RunCommand(32792);
  EXPECT_EQ(P().First(), 18);
  EXPECT_EQ(P().Selection(), (std::set<int>{19}));
}

TEST_F(PagesTest, PanesSitInTheirGridCells) {
  Start(9, kLayout9);
  const QSize area = P().size();
  const PaneGrid& g = P().Grid();
  for (int i = 0; i < 9; ++i) {
    const PaneRect r = SlotRect(g, i);
    EXPECT_EQ(P().Pane(i)->geometry(), QRect(r.x, r.y, r.w, r.h)) << i;
  }
  // QRect::right() and bottom() name the last pixel inside, hence the + 1. The last pane has to
  // reach the page's edges, so that rounding the cell sizes leaves no strip uncovered.
  EXPECT_EQ(P().Pane(8)->geometry().right() + 1, area.width());
  EXPECT_EQ(P().Pane(8)->geometry().bottom() + 1, area.height());
}

// File 13 lies on the page that starts at 9. Alone it becomes First itself; the second toggle
// brings back the 3 by 3 layout and the page start 13 / 9 * 9 = 9, where the file sits in pane 13
// - 9 = 4.
TEST_F(PagesTest, EnterShowsOneFileAndReturnsToItsPage) {
  Start(20, kLayout9);
  F().RunCommand(32775);
  ASSERT_EQ(P().First(), 9);
  P().ToggleSinglePane(13);
  EXPECT_EQ(app->Settings().paneCount, 1);
  EXPECT_EQ(P().First(), 13);
  EXPECT_EQ(P().Pane(0)->FileIndex(), 13);
  P().ToggleSinglePane(13);
  EXPECT_EQ(app->Settings().paneCount, 9);
  EXPECT_EQ(app->Settings().divideMode, kLayout9);
  EXPECT_EQ(P().First(), 9);
  EXPECT_EQ(P().Pane(4)->FileIndex(), 13);
}

TEST_F(PagesTest, ThreadedPageEqualsSequentialPage) {
  fs::create_directories(folder);
  int n = 0;
  std::error_code ec;
  // With an error code a missing folder gives an empty loop instead of an exception; n then stays
  // 0 and the test is skipped below.
  for (const auto& e : fs::directory_iterator(kData, ec))
    if (e.path().extension() == ".jww") fs::copy_file(e.path(), folder / e.path().filename()), ++n;
  // The page compared has four panes, and the checks at the end want a document in each of them.
  if (n < 4) GTEST_SKIP() << "no test drawings";
  // Start is not used here because it would add DXF files and choose the ".dxf" row.
  OpenAtFixedSize();
  const int row = RowOf(app->Settings(), ".jww");
  ASSERT_GE(row, 0);
  app->SetTypeFilter(row);
  app->OnDivide(kLayout4);
  // Renders what each pane paints now into an image, so the comparison covers the drawing as shown
  // and not just the loaded data.
  auto images = [&] {
    std::vector<QImage> out;
    for (int i = 0; i < P().PaneCount(); ++i) out.push_back(P().Pane(i)->grab().toImage());
    return out;
  };
  P().SetThreadedLoads(true);
  // Reload builds the same page again under the mode just set; without it the second set of images
  // would still come from the first load.
  P().Reload();
  const auto threaded = images();
  P().SetThreadedLoads(false);
  P().Reload();
  const auto sequential = images();
  ASSERT_EQ(threaded.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    ASSERT_NE(P().Pane(static_cast<int>(i))->Document(), nullptr);
    EXPECT_EQ(threaded[i].size(), sequential[i].size()) << i;
    EXPECT_TRUE(threaded[i] == sequential[i]) << i;
  }
}

TEST_F(PagesTest, TurnDuringBuildFollowsIt) {
  // 40 files fill the second page as well (16 to 31), so after the turn all 16 panes can be
  // expected to hold a document.
  Start(40, kLayout16);
  P().SetThreadedLoads(true);
  // A page turn asked for while the page is built stops the build and
  // shows the page asked for afterwards.
  bool asked = false;
  QObject ctx;
  auto* timer = new QTimer(&ctx);
  // Runs from the event loop while ShowFiles is still building. The asked flag limits it to one
  // turn; otherwise every further tick during the build would turn another page.
  QObject::connect(timer, &QTimer::timeout, &ctx, [&] {
    if (P().Busy() && !asked) {
      asked = true;
      P().TurnPage(1);
    }
  });
  // An interval of 0 fires whenever the event loop has handled its waiting events, which gives the
  // best chance to hit the build.
  timer->start(0);
  P().ShowFiles(P().Files(), 0);
  timer->stop();
  // If the timer found no moment with Busy() set, no turn was asked for and there is nothing to
  // check, so the test skips rather than fails.
  if (!asked) GTEST_SKIP() << "the page was built before the timer ran";
  EXPECT_FALSE(P().Busy());
  EXPECT_EQ(P().First(), 16);
  for (int i = 0; i < 16; ++i) EXPECT_NE(P().Pane(i)->Document(), nullptr) << i;
}

TEST_F(PagesTest, ChangedFileIsReloaded) {
  Start(2, kLayout4);
  ASSERT_NE(P().Pane(0)->Document(), nullptr);
  EXPECT_EQ(P().ReloadChangedPanes(), 0);
  // auto makes a copy here, so the old extent stays readable after the reload has replaced the
  // document.
  const auto before = P().Pane(0)->Document()->extent;
  WriteDxf(folder / "d00.dxf", 500, 300);
  // Moves the time 5 seconds ahead, because a rewrite right after the first write could carry the
  // same time stamp on a file system with coarse times.
  fs::last_write_time(folder / "d00.dxf", fs::last_write_time(folder / "d00.dxf") + std::chrono::seconds(5));
  EXPECT_EQ(P().ReloadChangedPanes(), 1);
  const auto after = P().Pane(0)->Document()->extent;
  EXPECT_GT(after.p2.x - after.p1.x, before.p2.x - before.p1.x);
}

TEST_F(PagesTest, ChangedNativeFileIsReloadedThroughItsReader) {
  Start(0, kLayout4);
  tvtest::NativeEnv env;
  tv::CDrawDoc doc;
  tvtest::FillSampleDrawing(doc, &env.state);
  const fs::path tvb = folder / "plan.tvb";
  ASSERT_TRUE(tvtest::Save(doc, env, tvb));
  // The rows of the types are numbered from 0, so typeCount is the row just behind them. The
  // ".dxf" row that Start chose would not list plan.tvb.
  app->SetTypeFilter(app->Settings().typeCount);  // all files
  ASSERT_EQ(P().Files().size(), 1u);
  ASSERT_NE(P().Pane(0)->Document(), nullptr);
  const size_t before = P().Pane(0)->Document()->lines.size();
  ASSERT_GT(before, 0u);
  tvtest::NativeEnv env2;
  tv::CDrawDoc empty;
  // An empty drawing saved over the same path: a reload must bring the line count from more than 0
  // down to 0.
  ASSERT_TRUE(tvtest::Save(empty, env2, tvb));
  fs::last_write_time(tvb, fs::last_write_time(tvb) + std::chrono::seconds(5));
  app->ReloadChangedPanes();
  ASSERT_NE(P().Pane(0)->Document(), nullptr);
  EXPECT_EQ(P().Pane(0)->Document()->lines.size(), 0u);
  // No lines could also mean a failed load; this tells an empty drawing that was read from a file
  // that was not.
  EXPECT_FALSE(P().Pane(0)->Document()->notLoaded);
}

TEST_F(PagesTest, FoundFileShownAloneWithItsTypeRow) {
  Start(3, kLayout16);
  const fs::path other = dir.Path() / "other";
  fs::create_directories(other);
  WriteDxf(other / "a.dxf", 1, 1);
  WriteDxf(other / "x.dxf", 2, 2);
  std::ofstream(other / "x.txt") << "text";
  // Starts from row 0, so that the ".dxf" row seen below can only come from ShowFoundFile.
  app->SetTypeFilter(0);
  app->ShowFoundFile(other.string(), "x.dxf");
  EXPECT_EQ(app->Settings().typeRow, RowOf(app->Settings(), ".dxf"));
  EXPECT_EQ(F().TypeCombo()->currentIndex(), app->Settings().typeRow);
  EXPECT_EQ(app->Settings().paneCount, 1);
  ASSERT_NE(P().Pane(0)->Document(), nullptr);
  // Looked up through the pane's file index, because a.dxf has the same type and x.dxf need not be
  // the first file in the list.
  EXPECT_EQ(fs::path(P().Files()[static_cast<size_t>(P().Pane(0)->FileIndex())]).filename(), "x.dxf");
}

// Command 32804 hides the panes: the setting holds -1 while PaneCount() reports 0, so code that
// divides by the pane count has to handle this state first.
TEST_F(PagesTest, HideAndBack) {
  Start(5, kLayout4);
  F().RunCommand(32804);
  EXPECT_EQ(app->Settings().paneCount, -1);
  EXPECT_EQ(P().PaneCount(), 0);
  P().GoToFile(3);  // no panes: nothing, no division by the pane count
  // The layout constants are also command numbers: the value that OnDivide takes is run here as a
  // command.
  F().RunCommand(kLayout4);
  EXPECT_EQ(P().PaneCount(), 4);
  ASSERT_NE(P().Pane(0)->Document(), nullptr);
}

TEST_F(PagesTest, SelectedFilesCommands) {
  Start(5, kLayout16);
  CViewerCommands& c = *app->Commands();
  QString clip;
  c.GetHooks().setClipboard = [&](const QString& t) { clip = t; };
  P().Selection() = {0, 2, 3};
  F().RunCommand(vcmd::kCopyNames);
  const QString f = QString::fromStdString(folder.string());
  // The copied names run from the last selected file to the first, parted by one space. The
  // exported list below keeps the rising order, where d03 comes last.
  EXPECT_EQ(clip, f + "/d03.dxf " + f + "/d02.dxf " + f + "/d00.dxf");
  // Export: one path per line, read back as a continuous-print list.
  const QString tvn = QString::fromStdString((dir.Path() / "names.tvn").string());
  c.GetHooks().saveFileName = [&] { return tvn; };
  F().RunCommand(vcmd::kExportNames);
  std::ifstream in(tvn.toStdString(), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  // The callback tells the parser which paths exist; here it asks the real file system, where all
  // three drawings are still present.
  const auto list = tv::ParseTvn(text, [](const std::string& p) { return fs::exists(p); });
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[2].path, (folder / "d03.dxf").string());
  // Delete: to the trash; a refused trash asks and deletes nothing on No.
  std::vector<QString> trashed;
  c.GetHooks().shiftHeld = [] { return false; };
  // Stands in for the desktop's trash: d00 is really removed and reported as done, d02 is refused.
  // The refusal leads to the one question, and its No must leave d02 in place, so 5 - 1 = 4 files
  // remain listed.
  c.GetHooks().moveToTrash = [&](const QString& p) {
    trashed.push_back(p);
    return p.endsWith("d02.dxf") ? false : QFile::remove(p);
  };
  int asked = 0;
  // The comma expression counts the question and answers No.
  c.GetHooks().ask = [&](const QString&) { return ++asked, false; };
  P().Selection() = {0, 2};
  F().RunCommand(vcmd::kDelete);
  EXPECT_EQ(trashed.size(), 2u);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(fs::exists(folder / "d00.dxf"));
  EXPECT_TRUE(fs::exists(folder / "d02.dxf"));
  EXPECT_EQ(P().Files().size(), 4u);
}

TEST_F(PagesTest, ToolsFollowTheSelectionAndTheTypeRow) {
  Start(3, kLayout4);
  ViewerSettings& s = app->Settings();
  // Empty paths keep the result independent of what is installed on the machine; kOpenInQuonz is
  // expected to be disabled further down.
  s.quonzExe.clear();
  s.wistanExe.clear();
  auto on = [&](int id) { return F().Action(id)->isEnabled(); };
  const int tools[] = {cmd::kConvert, cmd::kArchive, cmd::kStartApp, cmd::kTextReplace};
  app->Commands()->UpdateActions(F());
  for (int id : tools) EXPECT_FALSE(on(id)) << id << " without a selection";
  // A click on a pane selects its file and the rules run at once.
  ASSERT_NE(P().Pane(1), nullptr);
  // The callback a pane uses for a click takes a file index. On the first page pane 1 shows file
  // 1, so both numbers agree.
  P().Pane(1)->Env().selectSingle(1);
  const auto bytes = fs::file_size(P().Files()[1]);
  EXPECT_EQ(F().StatusPane(0)->text(),
            QStringLiteral("1 個のファイルを選択 ") + QString::fromStdString(FormatFileSize(bytes)));
  EXPECT_TRUE(on(cmd::kConvert));  // the ".dxf" row converts
  EXPECT_TRUE(on(cmd::kArchive));
  EXPECT_TRUE(on(cmd::kStartApp));
  EXPECT_FALSE(on(cmd::kTextReplace));  // native drawings only
  EXPECT_FALSE(on(cmd::kOpenInQuonz));
  // The native row: text replacement; a row that does not convert: no conversion.
  const int row = s.typeRow;
  // Changes the row number alone, without SetTypeFilter, so the files and the selection stay as
  // they are. Nothing recomputes the actions after such a change, hence the explicit
  // UpdateActions.
  s.typeRow = 0;
  app->Commands()->UpdateActions(F());
  EXPECT_TRUE(on(cmd::kTextReplace));
  s.types[static_cast<size_t>(row)].convertible = 0;
  s.typeRow = row;
  app->Commands()->UpdateActions(F());
  EXPECT_FALSE(on(cmd::kConvert));
  EXPECT_FALSE(on(cmd::kTextReplace));
  P().Pane(1)->Env().selectSingle(1);
  // Toggling the single selected file empties the selection; the actions and the status text must
  // follow without a call to UpdateActions.
  P().Pane(1)->Env().toggleSelection(1);
  EXPECT_FALSE(on(cmd::kArchive));
  EXPECT_TRUE(F().StatusPane(0)->text().isEmpty());
  // Select all: every file of the folder, told at once.
  F().RunCommand(vcmd::kSelectAll);
  EXPECT_EQ(P().Selection().size(), 3u);
  EXPECT_TRUE(on(cmd::kArchive));
  EXPECT_TRUE(F().StatusPane(0)->text().startsWith(QStringLiteral("3 個のファイルを選択 ")));
}

TEST_F(PagesTest, FileMenuOffersTheDrawingProgram) {
  Start(2, kLayout4);
  ViewerSettings& s = app->Settings();
  s.openWithProgram = false;
  s.quonzExe.clear();
  s.wistanExe.clear();
  std::vector<int> ids;
  // Opens the pane's context menu and collects its command numbers in order. The popupMenu hook
  // receives the finished menu in place of showing it, and sendEvent returns after the handler has
  // run, so ids is filled when menuOf returns.
  auto menuOf = [&](PvView* v) {
    ids.clear();
    v->Env().popupMenu = [&](QMenu& m, const QPoint&) {
      for (QAction* a : m.actions())
        if (!a->isSeparator() && !a->menu()) ids.push_back(a->data().toInt());
    };
    QContextMenuEvent e(QContextMenuEvent::Keyboard, QPoint(5, 5), v->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(v, &e);
  };
  PvView* v = P().Pane(0);
  ASSERT_NE(v, nullptr);
  v->Env().selectSingle(0);
  // Without the drawing program, and no program of the desktop: no open entry.
  s.cadExe.clear();
  menuOf(v);
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(ids.front(), 32817);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 32778), 0);
  // Items follow the commands' update rules: without a mail program or the
  // desktop's program for the file, theirs are disabled.
  {
    std::map<int, bool> enabled;
    // This hook refers to the map of the enclosing block. The next menuOf call replaces it before
    // another menu opens, so it is not run after the map is gone.
    v->Env().popupMenu = [&](QMenu& m, const QPoint&) {
      for (QAction* a : m.actions())
        if (!a->isSeparator() && !a->menu()) enabled[a->data().toInt()] = a->isEnabled();
    };
    const QByteArray path = qgetenv("PATH");
    // A PATH that leads to a folder which does not exist makes every search for a program fail.
    // The old value is put back right after the menu, before any check can leave the test.
    qputenv("PATH", QByteArray::fromStdString((dir.Path() / "no-programs").string()));
    QContextMenuEvent e(QContextMenuEvent::Keyboard, QPoint(5, 5), v->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(v, &e);
    qputenv("PATH", path);
    // Checked first because operator[] adds a missing number as false, and the EXPECT_FALSE below
    // would then pass without the item.
    ASSERT_TRUE(enabled.count(57612) && enabled.count(32860) && enabled.count(57607));
    EXPECT_FALSE(enabled[57612]);
    EXPECT_TRUE(enabled[32860]);
    EXPECT_TRUE(enabled[57607]);
  }
  // With it: "Tevara7で開く(&B)" first, the shell's open still gone.
  s.cadExe = "/usr/bin/true";
  menuOf(v);
  ASSERT_GE(ids.size(), 2u);
  EXPECT_EQ(ids[0], 32808);
  EXPECT_EQ(ids[1], 32817);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 32778), 0);
}

TEST_F(PagesTest, AllFilesRowPutsFileIconsInTheCaptions) {
  Start(3, kLayout4);
  ASSERT_NE(P().Pane(0), nullptr);
  EXPECT_FALSE(P().Pane(0)->HasSmallIcon());
  // Taken before the row changes, as the base for the 2 pixels that the caption strip gains with
  // an icon.
  const int top = P().Pane(0)->DrawRect().top();
  const int all = app->Settings().typeCount;
  app->Frame()->SelectFileTypeItem(all);
  app->SetTypeFilter(all);
  ASSERT_GE(P().Files().size(), 3u);
  ASSERT_NE(P().Pane(0)->Document(), nullptr);
  ASSERT_TRUE(P().Pane(0)->HasSmallIcon());
  EXPECT_EQ(P().Pane(0)->DrawRect().top(), top + 2);  // the strip grows by 2 pixels
  EXPECT_FALSE(P().Pane(3)->HasSmallIcon());          // an empty slot
}

TEST_F(PagesTest, ReaderMessageShownOnceByThisThread) {
  Start(2, kLayout4);
  // A copy of the list, since ShowFiles below replaces the files of the page.
  const std::vector<std::string> two = P().Files();
  ASSERT_EQ(two.size(), 2u);
  for (bool pooled : {true, false}) {
    std::vector<QString> shown;
    bool onThisThread = true;
    app->showMessage = [&](const QString& m) {
      shown.push_back(m);
      // Joined with the earlier result, so one call from another thread is enough to make the
      // check fail.
      onThisThread = onThisThread && QThread::currentThread() == qApp->thread();
    };
    P().SetThreadedLoads(pooled);
    const std::string gone = (folder / "gone.dxf").string();
    // The missing file stands between two good ones: its failure must give one message and must
    // not stop the load of the file behind it, in both load modes.
    P().ShowFiles({two[0], gone, two[1]}, 0);
    ASSERT_EQ(shown.size(), 1u) << pooled;
    EXPECT_EQ(shown[0], QString::fromStdString(gone) + QStringLiteral("\nファイルを開けませんでした。"));
    EXPECT_TRUE(onThisThread);
    ASSERT_NE(P().Pane(2)->Document(), nullptr);  // the files after it still show
  }
}

TEST_F(PagesTest, CaptionsTellTheSortedValue) {
  Start(2, kLayout4);
  ASSERT_NE(P().Pane(0)->Document(), nullptr);
  const QString name = P().Pane(0)->Caption();
  EXPECT_FALSE(name.startsWith(QLatin1Char(' ')));
  // By size: the size text before the name.
  app->Settings().viewAttr = 0;
  // Sort commands are numbered from kSortFirst; + 3 sorts by size here and + 5 by date further
  // down.
  F().RunCommand(vcmd::kSortFirst + 3);
  ASSERT_NE(P().Pane(0)->Document(), nullptr);
  const std::string first = P().Files()[0];
  const QString size = QString::fromStdString(" " + FormatFileSize(fs::file_size(first)));
  // Both drawings have the same length, since (10, 5) and (11, 6) take equally many digits. The
  // expected text therefore also needs the tie to leave the same file in pane 0.
  EXPECT_EQ(P().Pane(0)->Caption(), size + QLatin1Char(' ') + name) << P().Pane(0)->Caption().toStdString();
  // With the attribute option the name comes first.
  app->Settings().viewAttr = 1;
  F().RunCommand(vcmd::kSortFirst + 2);
  ASSERT_NE(P().Pane(0)->Document(), nullptr);
  // Files()[0] is read again because the new sort order may have put another file first.
  const QString size2 = QString::fromStdString(" " + FormatFileSize(fs::file_size(P().Files()[0])));
  EXPECT_TRUE(P().Pane(0)->Caption().endsWith(size2)) << P().Pane(0)->Caption().toStdString();
  // By date: " yy/mm/dd hh:mm".
  app->Settings().viewAttr = 0;
  F().RunCommand(vcmd::kSortFirst + 5);
  ASSERT_NE(P().Pane(0)->Document(), nullptr);
  EXPECT_TRUE(P().Pane(0)->Caption().contains(
      QRegularExpression(QStringLiteral("^ \\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d "))))
      << P().Pane(0)->Caption().toStdString();
}

TEST_F(PagesTest, RenameFromAPane) {
  Start(3, kLayout4);
  CViewerCommands& c = *app->Commands();
  QString offered;
  // The dialog is offered the name without its extension, and the answer comes back through the
  // reference. The extension is kept by the command: plan2 becomes plan2.dxf.
  c.GetHooks().renameDialog = [&](QString& name) {
    offered = name;
    name = QStringLiteral("plan2");
    return true;
  };
  P().Selection() = {1};
  F().RunCommand(vcmd::kPaneRename);
  EXPECT_EQ(offered, QStringLiteral("d01"));
  EXPECT_TRUE(fs::exists(folder / "plan2.dxf"));
  EXPECT_FALSE(fs::exists(folder / "d01.dxf"));
  // The renamed file is selected alone on its page.
  ASSERT_EQ(P().Selection().size(), 1u);
  // The file is found again by name because its index can change: plan2 sorts behind d02.
  EXPECT_EQ(fs::path(P().Files()[static_cast<size_t>(*P().Selection().begin())]).filename(), "plan2.dxf");
}

TEST_F(PagesTest, FavouritesAndHistory) {
  Start(1, kLayout4);
  ViewerSettings& s = app->Settings();
  s.favorites.clear();
  int beeps = 0;
  app->Commands()->GetHooks().beep = [&] { ++beeps; };
  // Run twice on the same folder: the second run must not add a duplicate.
  F().RunCommand(32820);
  F().RunCommand(32820);
  EXPECT_EQ(s.favorites.size(), 1u);
  const fs::path gone = dir.Path() / "gone";
  fs::create_directories(gone);
  // The entry names a folder that is deleted before it is used. Going there must beep and drop the
  // entry, which brings the list from 2 back to 1.
  s.favorites.push_back(gone.string() + "/");
  fs::remove(gone);
  F().RunCommand(cmd::kFavoriteFirst + 1);
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(s.favorites.size(), 1u);
  while (s.favorites.size() < 16) s.favorites.push_back("/f" + std::to_string(s.favorites.size()) + "/");
  app->Commands()->UpdateActions(F());
  // 16 favourites are the limit: with a full list the command that adds one is disabled.
  EXPECT_FALSE(F().Action(32820)->isEnabled());
  s.history = {"/a/", "/b/", "/c/"};
  F().RunCommand(32857);
  // Command 32857 clears the history except for its first entry.
  EXPECT_EQ(s.history, (std::vector<std::string>{"/a/"}));
}

TEST_F(PagesTest, SendToRunsProgramsAndCopiesIntoFolders) {
  Start(2, kLayout4);
  CViewerCommands& c = *app->Commands();
  const fs::path to = c.SendToFolder().toStdString();
  fs::create_directories(to);
  const fs::path target = dir.Path() / "copies.d";
  fs::create_directories(target);
  // The prefixes a- and b- fix the order of the list: kSendToFirst is the linked folder and
  // kSendToFirst + 1 the program.
  fs::create_directory_symlink(target, to / "a-copies");
  std::ofstream(to / "b-viewer.desktop") << "[Desktop Entry]\nName=View\nExec=viewer --files %F\n";
  c.LoadSendToList();
  ASSERT_EQ(c.SendTo().size(), 2u);
  QString prog;
  QStringList args;
  c.GetHooks().startProgram = [&](const QString& p, const QStringList& a) {
    prog = p;
    args = a;
    return true;
  };
  P().Selection() = {0, 1};
  F().RunCommand(vcmd::kSendToFirst + 1);
  EXPECT_EQ(prog, QStringLiteral("viewer"));
  // The %F of a desktop entry stands for all files as separate arguments: --files and two paths
  // make 3.
  EXPECT_EQ(args.size(), 3);
  F().RunCommand(vcmd::kSendToFirst);
  EXPECT_TRUE(fs::exists(target / "d00.dxf"));
  EXPECT_TRUE(fs::exists(target / "d01.dxf"));
}

// Sending a file onto one of the same name that the user agreed to replace,
// in a folder whose device fills up: the copy runs in a private mount
// namespace on a tmpfs of 512 KiB (the test program once more, below).
TEST_F(PagesTest, SendToOverAFullDeviceKeepsTheFileItWouldReplace) {
  const fs::path work = fs::canonical(dir.Path());
  const std::string dev = (work / "dev").string();
  // The mount point has to exist before a file system can be mounted on it.
  fs::create_directories(dev);
  // Everything the child needs is made before the fork.
  const int code = cw::test::RunInPrivateTmpfs("test_browser_app", "SendToFullDevice.*", "CW_SENDTO_WORK=" + work.string(), dev, "512k");
  // 77 means that the private file system could not be set up, which is a skip; any other value
  // than 0 is a failure inside the child.
  if (code == 77) GTEST_SKIP() << "no private mount namespace with a tmpfs here";
  EXPECT_EQ(code, 0) << "the sends in the namespace failed (output above)";
}

// Runs only in the namespace that the test above makes: <work>/dev is a
// tmpfs of 512 KiB.
struct SendToFullDevice : PagesTest {};

TEST_F(SendToFullDevice, TheOldFileStaysAndTheUserIsTold) {
  const char* w = std::getenv("CW_SENDTO_WORK");
  // In an ordinary run of all tests the variable is not set and the test ends here, before it
  // writes anything.
  if (!w) GTEST_SKIP() << "runs inside the namespace that PagesTest makes";
  const fs::path dev = fs::path(w) / "dev";
  const fs::path target = dev / "copies";
  fs::create_directories(target);
  auto put = [](const fs::path& path, std::size_t size, char c) {
    std::ofstream(path, std::ios::binary) << std::string(size, c);
  };
  put(target / "d00.dxf", 60 * 1024, 'o');
  // 60 and 250 KiB of the 512 are now taken, which leaves about 202 KiB. The 300 KiB drawing does
  // not fit, and giving up the old file would not make enough room either.
  put(dev / "filler", 250 * 1024, 'f');
  Start(2, kLayout4);
  // The drawing sent: a DXF of 300 KiB (a long comment before its line).
  const fs::path src = P().Files().at(0);
  {
    std::ofstream o(src, std::ios::binary);
    // Group code 999 is a DXF comment, so the 300 KiB of filling leave the drawing itself a single
    // line.
    o << "999\n" << std::string(300 * 1024, 'c') << "\n0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n5\n21\n5\n0\nENDSEC\n0\nEOF\n";
  }
  CViewerCommands& c = *app->Commands();
  const fs::path to = c.SendToFolder().toStdString();
  fs::create_directories(to);
  fs::create_directory_symlink(target, to / "copies");
  c.LoadSendToList();
  ASSERT_EQ(c.SendTo().size(), 1u);
  int asked = 0;
  std::vector<QString> messages;
  // Answers Yes, so the send goes ahead and meets the full device with the user's consent to
  // replace.
  c.GetHooks().ask = [&](const QString&) { return ++asked, true; };
  c.GetHooks().message = [&](const QString& m) { messages.push_back(m); };
  auto contents = [](const fs::path& p) {
    std::ifstream i(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(i), {});
  };
  // Lists all that lies in the target folder, so a half-written copy left beside d00.dxf would
  // show up.
  auto names = [&] {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(target)) out.push_back(e.path().filename().string());
    return out;
  };
  P().Selection() = {0};
  F().RunCommand(vcmd::kSendToFirst);
  EXPECT_EQ(asked, 1);
  // Compared with == inside EXPECT_TRUE, so a failure does not print 60 KiB of text.
  EXPECT_TRUE(contents(target / "d00.dxf") == std::string(60 * 1024, 'o')) << "the replaced file was lost";
  EXPECT_EQ(names(), std::vector<std::string>{"d00.dxf"}) << "a temporary stayed";
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].toStdString(),
            "次のファイルはコピーできませんでした。\n" + src.string() + "\n    ディスクの空き容量が足りません。");

  // With room made, the same send replaces the file.
  fs::remove(dev / "filler");
  messages.clear();
  F().RunCommand(vcmd::kSendToFirst);
  // The counter was not reset, so the second question makes it 2.
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(contents(target / "d00.dxf") == contents(src));
  EXPECT_EQ(names(), std::vector<std::string>{"d00.dxf"});
  EXPECT_TRUE(messages.empty());
}

TEST_F(PagesTest, SendToSubmenuPlaces) {
  Start(1, kLayout4);
  CViewerCommands& c = *app->Commands();
  const fs::path to = c.SendToFolder().toStdString();
  fs::create_directories(to);
  std::ofstream(to / "viewer.desktop") << "[Desktop Entry]\nName=View\nExec=viewer %F\n";
  // What a menu holds, in order: texts, "-" for separators, ">" for the submenu.
  auto shape = [](QMenu& m) {
    QStringList out;
    for (QAction* a : m.actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->menu() ? QStringLiteral(">") : a->text());
    return out.join(QLatin1Char(' '));
  };
  auto item = [](QMenu& m, const char* text, int id) { m.addAction(QString::fromUtf8(text))->setData(id); };
  QMenu withSep;
  item(withSep, "a", 1);
  withSep.addSeparator();
  item(withSep, "b", 2);
  ASSERT_NE(c.AddSendToMenu(withSep), nullptr);
  // In a menu with a separator the submenu goes right behind the first one and gets a separator of
  // its own after it.
  EXPECT_EQ(shape(withSep), QStringLiteral("a - > - b"));
  QMenu noSep;
  item(noSep, "a", 1);
  item(noSep, "b", 2);
  c.AddSendToMenu(noSep);
  // Without a separator the submenu comes first, parted from the items by a new one.
  EXPECT_EQ(shape(noSep), QStringLiteral("> - a b"));
  QMenu printFirst;  // 印刷 first: kept apart from what follows
  item(printFirst, "p", cmd::kPrint);
  item(printFirst, "b", 2);
  printFirst.addSeparator();
  item(printFirst, "c", 3);
  c.AddSendToMenu(printFirst);
  // The separator added behind the print item is not the one that decides the place: the submenu
  // still goes behind the separator that was there before, after b.
  EXPECT_EQ(shape(printFirst), QStringLiteral("p - b - > - c"));
}

// ---- counter window (fake clock) ----

struct CounterTest : ::testing::Test {
  qint64 now = 0;
  QWidget main;
  // Declared after main, so it is destroyed first. A parent widget deletes the children it still
  // has, which would otherwise delete the window a second time.
  std::unique_ptr<CCounterDlg> dlg;
  void SetUp() override {
    TestApp();
    dlg = std::make_unique<CCounterDlg>(&main);
    // Replaces the clock before any Start, so both the start time and the delay are measured with
    // now, in milliseconds.
    dlg->clock = [this] { return now; };
  }
};

TEST_F(CounterTest, ShortOperationNeverShows) {
  dlg->Start(5);
  EXPECT_TRUE(dlg->MainBlocked());
  // One millisecond short of the 5 seconds given to Start. The main window is blocked from Start
  // on, although the counter window is not yet on the screen.
  now = 4999;
  EXPECT_FALSE(dlg->IsCancelled());
  EXPECT_FALSE(dlg->Shown());
  dlg->Stop();
  EXPECT_FALSE(dlg->MainBlocked());
  EXPECT_FALSE(dlg->isVisible());
}

TEST_F(CounterTest, ShowsAfterTheDelayAndTicks) {
  long count = 0;
  dlg->SetSource(QStringLiteral("ﾌｧｲﾙ数"), &count);
  dlg->Start(3);
  // The delay is inclusive: at exactly 3000 ms the next Poll shows the window.
  now = 3000;
  dlg->Poll();
  EXPECT_TRUE(dlg->Shown());
  EXPECT_EQ(dlg->CounterText(), QStringLiteral("0"));
  const int icon = dlg->IconToggle();
  // The window keeps the address of count and reads it when polled, so the variable has to live
  // until the source is changed or the work has stopped.
  count = 42;
  now = 4000;
  dlg->Poll();
  EXPECT_EQ(dlg->CounterText(), QStringLiteral("42"));
  EXPECT_NE(dlg->IconToggle(), icon);
  dlg->SetSource(QStringLiteral("x.jww"), nullptr);
  now = 5000;
  dlg->Poll();
  // A source without a counter gives an empty text, not 0 and not the last number.
  EXPECT_EQ(dlg->CounterText(), QString());
  dlg->Stop();
}

TEST_F(CounterTest, QuitWhilePumpingCancelsAndRearmClears) {
  dlg->Start(5);
  QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit));
  // IsCancelled handles waiting events itself, so the posted Quit is taken up here and counts as a
  // cancel. The next Start clears that state, and the cancel button then sets it again.
  EXPECT_TRUE(dlg->IsCancelled());
  dlg->Stop();
  dlg->Start(5);
  EXPECT_FALSE(dlg->Cancelled());
  dlg->findChild<QPushButton*>(QStringLiteral("counterCancel"))->click();
  EXPECT_TRUE(dlg->IsCancelled());
  dlg->Stop();
}

TEST(ViewerControls, EveryControlReportsUnavailable) {
  TestApp();
  CAvViewX v;
  EXPECT_FALSE(v.CreateControl());
  EXPECT_FALSE(v.SetSourcePath(QStringLiteral("/a.dwg")));
  EXPECT_FALSE(v.SetEnabled(true));
  // LoadFile reports failure as -1, unlike the calls above, which return false.
  EXPECT_EQ(CAcCtrl().LoadFile(QStringLiteral("/a.dwg")), -1);
  EXPECT_EQ(CEModelViewControl::GetClsid(), QStringLiteral("{1864C6ED-F7C2-4D69-9BCE-552C3471C4ED}"));
  for (int mode = 2; mode <= 5; ++mode) EXPECT_FALSE(ViewerControlRegistered(mode));
}

}  // namespace
}  // namespace lm

namespace lm {
namespace {

TEST(ShellUtils, UiFontsByWhatIsInstalled) {
  TestApp();
  auto with = [](std::initializer_list<const char*> names) {
    // Copying an initializer_list does not copy its elements. The returned test is valid only
    // within the full expression that called with(), so it is passed straight to ChooseUiFonts
    // below.
    return [names](const QString& f) {
      for (const char* n : names)
        if (f == QString::fromUtf8(n)) return true;
      return false;
    };
  };
  UiFonts a = ChooseUiFonts(with({"MeiryoKe_UIGothic", "MeiryoKe_Gothic"}));
  EXPECT_EQ(a.ui, QStringLiteral("MeiryoKe_UIGothic"));
  EXPECT_EQ(a.fixed, QStringLiteral("MeiryoKe_Gothic"));
  // Without the first pair installed the choice falls to the next fonts, for the interface and the
  // fixed width alike.
  UiFonts b = ChooseUiFonts(with({"MS UI Gothic", "ＭＳ ゴシック"}));
  EXPECT_EQ(b.ui, QStringLiteral("MS UI Gothic"));
  EXPECT_EQ(b.fixed, QStringLiteral("ＭＳ ゴシック"));
}

TEST(ShellUtils, DwgConverterKindAndMenuTexts) {
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("lmshell"));
  ViewerSettings s;
  s.types = FixedTypeRows(false, false);
  s.converterDir = dir.Path().string();
  EXPECT_EQ(DetectDwgConverter(s), 0);
  // The detection goes by the file's presence; one letter of content is enough.
  std::ofstream(dir.Path() / "wexlar.exe") << "x";
  EXPECT_EQ(DetectDwgConverter(s), 1);
  std::ofstream(dir.Path() / "WexlarCon.exe") << "x";
  // Both files are there now, and the second one decides: the result is 2, not 1.
  EXPECT_EQ(DetectDwgConverter(s), 2);
  for (const auto& r : s.types) {
    if (r.ext == ".dwg") {
      EXPECT_EQ(r.convertible, 1);
    }
  }
  // Index 9 is the tenth entry, and its access key is 0.
  EXPECT_EQ(FolderMenuText(9, QStringLiteral("/data/x/")), QStringLiteral("&0 /data/x/"));
  // 48 is added to each colour part and the sum stops at 255: 250 + 48 = 298 becomes 255, 10
  // becomes 58 and 100 becomes 148.
  EXPECT_EQ(LightenColor(QColor(250, 10, 100), 48), QColor(255, 58, 148));
}

}  // namespace
}  // namespace lm
