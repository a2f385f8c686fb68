// The File menu in the running program: New, Save As into a folder, open
// through the Open dispatch, the recent list and the window title.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QMessageBox>
#include <QPushButton>

#include <chrono>
#include <thread>
#include <fstream>
#include <filesystem>
#include <string>
#include <vector>

#include "cad/engine/pick.h"
#include "cad/formats/doc_file_io.h"
#include "cad/formats/file_types.h"
#include "cad/formats/older_layout.h"
#include "cad/model/fig_index.h"
#include "launcher/peer_link.h"
#include "platform/profile.h"
#include "platform/temp_dir.h"
#include "platform/cp932.h"
#include "cad/model/doc_summary.h"
#include "cad/parts/part_placement.h"
#include "cad/shell/dialogs/auto_save_dlg.h"
#include "cad/shell/frame/file_commands.h"
#include "cad/shell/frame/frame_input.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/frame/status_bar.h"
#include "cad/shell/settings/recent_files.h"
#include "cad/shell/view/draw_view.h"
#include "gui_test_util.h"

namespace tv {
namespace {

using test::FreshFolder;
using test::StartApp;

// Answers each dialog with the next path and records what it was shown.
class ScriptedDialog : public FileDialogUi {
 public:
  std::vector<std::string> answers;
  std::vector<FileDialogSetup> shown;
  FileDialogResult Run(const FileDialogSetup& setup) override {
    shown.push_back(setup);
    FileDialogResult r;
    if (answers.empty()) return r;
    r.outcome = FileDialogResult::Ok;
    r.path = answers.front();
    answers.erase(answers.begin());
    r.currentFolder = std::filesystem::path(r.path).parent_path().string();
    r.selectedFilter = 1;
    return r;
  }
};

std::vector<std::string> Patterns(const FileDialogSetup& s) {
  std::vector<std::string> p;
  for (const auto& [label, pattern] : s.filters) p.push_back(pattern);
  return p;
}

// 32972 shows the sheet without the save-layout page; 33161 (the save
// dialog's button) shows it on that page.  OK writes the summary back and
// the chosen layout; Cancel leaves both.
TEST(FileMenu, PropertiesSheetWritesTheSummaryAndTheSaveLayout) {
  auto app = StartApp(FreshFolder("file-props") / "profile");
  CMainFrame* f = app->MainFrame();
  auto* view = qobject_cast<CDrawView*>(f->DrawView());
  ASSERT_NE(view, nullptr);
  CDrawDoc& doc = view->Session().doc;
  int& mode = app->Settings().formats.native.saveVersionMode;
  mode = 0;
  struct Case {
    unsigned command;
    bool ok;
    int tabs;
    const char* current;
  } cases[] = {{32972, false, 3, "概要"}, {33161, false, 4, "保存"}, {33161, true, 4, "保存"}};
  for (const Case& c : cases) {
    doc.SetModifiedFlag(false);
    QTimer::singleShot(0, [c] {
      QWidget* d = QApplication::activeModalWidget();
      ASSERT_NE(d, nullptr);
      auto* tabs = d->findChild<QTabWidget*>();
      EXPECT_EQ(tabs->count(), c.tabs);
      EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QString::fromUtf8(c.current));
      d->findChild<QLineEdit*>(QStringLiteral("1052"))->setText(QStringLiteral("平面図"));
      if (auto* older = d->findChild<QRadioButton*>(QStringLiteral("1121"))) older->setChecked(true);
      if (c.ok) qobject_cast<QDialog*>(d)->accept();
      else qobject_cast<QDialog*>(d)->reject();
    });
    EXPECT_TRUE(app->Router().Send(c.command));
    EXPECT_EQ(doc.IsModified(), c.ok);
    EXPECT_EQ(doc.Summary()->GetTitle(), c.ok ? cw::Utf8ToCp932("平面図") : std::string());
    EXPECT_EQ(mode, c.ok ? 2 : 0);
  }
  mode = 0;
}

// The tray launcher asks the running program for the folder of its drawing
// and brings its window forward.
TEST(FileMenu, TheLauncherReachesTheRunningProgram) {
  const auto home = FreshFolder("file-launcher");
  auto app = StartApp(home / "profile");
  auto* view = qobject_cast<CDrawView*>(app->MainFrame()->DrawView());
  ASSERT_NE(view, nullptr);
  view->Session().doc.SetPathAndTitle((home / "plans" / "a.tvd").string(), false);
  const auto base = cw::PrivateTempBase();
  std::optional<std::string> state;
  bool activated = false, done = false;
  std::thread asker([&] {
    // This process's socket: other programs of the same user may be running
    // beside the test.
    const std::string own = "Tevara7." + std::to_string(::getpid()) + ".sock";
    for (const auto& socket : cw::launcher::PeerSockets(base, "Tevara7"))
      if (std::filesystem::path(socket).filename() == own)
        state = cw::launcher::AskPeer(socket, "state", 2000);
    activated = cw::launcher::ActivateProgramWindow(base, "Tevara7");
    done = true;
  });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done && std::chrono::steady_clock::now() < until)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  asker.join();
  EXPECT_EQ(state, (home / "plans").string());
  EXPECT_TRUE(activated);
}

TEST(FileMenu, NewSaveAsReopenAndRecentList) {
  const auto home = FreshFolder("file-menu");
  auto app = StartApp(home / "profile");
  CMainFrame* f = app->MainFrame();
  ASSERT_NE(f->Files(), nullptr);
  auto* view = qobject_cast<CDrawView*>(f->DrawView());
  ASSERT_NE(view, nullptr);
  ScriptedDialog dialog;
  f->Files()->dialogUi = &dialog;
  const std::string path = (home / "drawings" / "first.tvd").string();
  std::filesystem::create_directories(home / "drawings");

  app->SendCommand(ID_FILE_NEW);
  EXPECT_EQ(view->Session().doc.GetTitle(), "図面");
  EXPECT_EQ(f->windowTitle(), QStringLiteral("図面 - Tevara7"));

  dialog.answers = {path};
  app->SendCommand(57604);  // Save As
  ASSERT_EQ(dialog.shown.size(), 1u);
  EXPECT_FALSE(dialog.shown[0].open);
  // Only types that can be written are offered (and all files).
  EXPECT_EQ(Patterns(dialog.shown[0]),
            (std::vector<std::string>{"*.tvd", "*.sfc", "*.p21", "*.dxf", "*.jwc", "*.tvt", "*.*"}));
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(f->windowTitle(), QStringLiteral("first.tvd - Tevara7"));
  EXPECT_EQ(f->Files()->LastStatus().rfind("first.tvd  ", 0), 0u) << f->Files()->LastStatus();

  // Something else is shown, then the drawing comes back through Open.
  app->SendCommand(ID_FILE_NEW);
  EXPECT_EQ(view->Session().doc.GetPathName(), "");
  dialog.answers = {path};
  app->SendCommand(ID_FILE_OPEN);
  ASSERT_EQ(dialog.shown.size(), 2u);
  EXPECT_TRUE(dialog.shown[1].open);
  EXPECT_EQ(Patterns(dialog.shown[1]),
            (std::vector<std::string>{"*.tvd", "*.sfc;*.p21", "*.dxf", "*.jww;*.jwc", "*.qnz", "*.tvt",
                                      "*.*"}));
  EXPECT_EQ(view->Session().doc.GetPathName(), path);
  EXPECT_EQ(f->windowTitle(), QStringLiteral("first.tvd - Tevara7"));
  EXPECT_NE(f->Files()->LastStatus().find("KB 開く"), std::string::npos);
  RecentFileList* recent = app->Settings().recent.GetRecentListById(kRecentDrawingFirst);
  ASSERT_NE(recent, nullptr);
  EXPECT_EQ((*recent)[0], path);
}

// A recent drawing that does not open leaves the list (in the profile at
// once) and a new drawing takes the window; an open stopped at the save
// question of the drawing on screen (cancelled) leaves that drawing and the
// entry as they were.
TEST(FileMenu, ARecentDrawingThatDoesNotOpenLeavesANewDrawing) {
  const auto home = FreshFolder("recent-broken");
  auto app = StartApp(home / "profile");
  CMainFrame* f = app->MainFrame();
  auto* view = qobject_cast<CDrawView*>(f->DrawView());
  ASSERT_NE(view, nullptr);
  CDrawDoc& doc = view->Session().doc;
  ScriptedDialog dialog;
  f->Files()->dialogUi = &dialog;
  const std::string good = (home / "good.tvd").string();
  const std::string broken = (home / "broken.tvd").string();
  dialog.answers = {good};
  app->SendCommand(57604);  // Save As
  ASSERT_EQ(doc.GetPathName(), good);
  std::ofstream(broken) << "not a drawing\n";
  RecentFileList* recent = app->Settings().recent.GetRecentListById(kRecentDrawingFirst);
  ASSERT_NE(recent, nullptr);
  recent->Add(broken);

  doc.SetModifiedFlag(true);
  f->Files()->ask = [](const QString&, bool) { return static_cast<int>(QMessageBox::Cancel); };
  EXPECT_TRUE(app->SendCommand(static_cast<unsigned>(kRecentDrawingFirst)));
  EXPECT_EQ(doc.GetPathName(), good);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ((*recent)[0], broken);

  f->Files()->ask = [](const QString&, bool) { return static_cast<int>(QMessageBox::No); };
  app->shownMessages.clear();
  EXPECT_TRUE(app->SendCommand(static_cast<unsigned>(kRecentDrawingFirst)));
  EXPECT_FALSE(app->shownMessages.empty());  // the reader says what is wrong
  EXPECT_EQ(doc.GetPathName(), "");
  EXPECT_EQ(f->windowTitle(), QStringLiteral("図面 - Tevara7"));
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ((*recent)[0], good);
  EXPECT_EQ((*recent)[1], "");
  cw::Profile reread("Tevara7", home / "profile");
  EXPECT_EQ(reread.GetString("Recent File List", "File1"), good);
  EXPECT_FALSE(reread.HasValue("Recent File List", "File2"));
}

// A recent drawing that is no longer there leaves the list without a
// message: no box is shown, the entry goes (in the profile at once) and a
// new drawing takes the window, after the save question of the drawing on
// screen.
TEST(FileMenu, AMissingRecentDrawingGoesWithoutAMessage) {
  const auto home = FreshFolder("recent-missing");
  auto app = StartApp(home / "profile");
  CMainFrame* f = app->MainFrame();
  auto* view = qobject_cast<CDrawView*>(f->DrawView());
  ASSERT_NE(view, nullptr);
  CDrawDoc& doc = view->Session().doc;
  ScriptedDialog dialog;
  f->Files()->dialogUi = &dialog;
  const std::string kept = (home / "kept.tvd").string();
  const std::string gone = (home / "gone.tvd").string();
  dialog.answers = {gone, kept};
  app->SendCommand(57604);  // Save As: the drawing is in the list, then removed
  app->SendCommand(57604);
  ASSERT_EQ(doc.GetPathName(), kept);
  ASSERT_TRUE(std::filesystem::remove(gone));
  RecentFileList* recent = app->Settings().recent.GetRecentListById(kRecentDrawingFirst);
  ASSERT_NE(recent, nullptr);
  ASSERT_EQ((*recent)[0], kept);
  ASSERT_EQ((*recent)[1], gone);

  doc.SetModifiedFlag(true);
  int asked = 0;
  int answer = QMessageBox::Cancel;
  f->Files()->ask = [&asked, &answer](const QString&, bool) {
    ++asked;
    return answer;
  };
  app->shownMessages.clear();
  // Cancelled at the save question: the drawing and the entry stay.
  EXPECT_TRUE(app->SendCommand(static_cast<unsigned>(kRecentDrawingFirst + 1)));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(doc.GetPathName(), kept);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ((*recent)[1], gone);
  EXPECT_TRUE(app->shownMessages.empty()) << app->shownMessages.front();

  asked = 0;
  answer = QMessageBox::No;
  EXPECT_TRUE(app->SendCommand(static_cast<unsigned>(kRecentDrawingFirst + 1)));
  EXPECT_TRUE(app->shownMessages.empty()) << app->shownMessages.front();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(doc.GetPathName(), "");
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ((*recent)[0], kept);
  EXPECT_EQ((*recent)[1], "");
  cw::Profile reread("Tevara7", home / "profile");
  EXPECT_EQ(reread.GetString("Recent File List", "File1"), kept);
  EXPECT_FALSE(reread.HasValue("Recent File List", "File2"));
}

// The items of the recent lists are enabled only while they name a file:
// the placeholders of empty lists (最近使ったファイル, テンプレート > (なし),
// the parts', parametric files' and batches' (なし)) cannot be chosen.
TEST(FileMenu, EmptyRecentListsShowDisabledPlaceholders) {
  const auto home = FreshFolder("recent-empty");
  auto app = StartApp(home / "profile");
  for (int first : {kRecentDrawingFirst, kRecentTemplateFirst, kRecentPartFirst,
                    kRecentParameFirst, kRecentBatFirst}) {
    const auto id = static_cast<unsigned>(first);
    EXPECT_FALSE(app->Router().Query(id).enabled) << first;
    RecentFileList* list = app->Settings().recent.GetRecentListById(first);
    ASSERT_NE(list, nullptr) << first;
    list->Add((home / ("f" + std::to_string(first))).string());
    EXPECT_TRUE(app->Router().Query(id).enabled) << first;
    EXPECT_FALSE(app->Router().Query(id + 1).enabled) << first;
  }
}

// The recent parts of the menus start 部品を開く with the chosen part; a
// file that is gone is reported and leaves its list, in the parts, the
// parametric parts and the external transformations alike.
TEST(FileMenu, RecentPartListsStartTheirCommands) {
  const auto home = FreshFolder("recent-parts");
  auto app = StartApp(home / "profile");
  auto* view = qobject_cast<CDrawView*>(app->MainFrame()->DrawView());
  ASSERT_NE(view, nullptr);
  const auto chair = home / "chair.pt";
  std::filesystem::copy_file(std::string(CW_SOURCE_DIR) + "/tests/cad/parts/data/part.pt", chair);
  RecentFileList* parts = app->Settings().recent.GetRecentListById(kRecentPartFirst);
  ASSERT_NE(parts, nullptr);
  parts->Add((home / "gone.pt").string());
  parts->Add(chair.string());
  EXPECT_TRUE(app->SendCommand(static_cast<unsigned>(kRecentPartFirst)));
  EXPECT_EQ(view->Session().engine.nCommand, ID_OPEN_PART);
  EXPECT_EQ(view->Session().settings.part.PartPath, chair.string());
  EXPECT_EQ((*parts)[0], chair.string());
  app->SendCommand(ID_END_COMMAND);

  for (int first : {kRecentPartFirst, kRecentParameFirst, kRecentBatFirst}) {
    RecentFileList* list = app->Settings().recent.GetRecentListById(first);
    ASSERT_NE(list, nullptr);
    const std::string gone = (home / ("gone-" + std::to_string(first))).string();
    list->Add(gone);
    app->shownMessages.clear();
    EXPECT_TRUE(app->SendCommand(static_cast<unsigned>(first))) << first;
    ASSERT_EQ(app->shownMessages.size(), 1u) << first;
    EXPECT_EQ(app->shownMessages[0], "ファイルが見つかりませんでした。") << first;
    EXPECT_NE((*list)[0], gone) << first;
    EXPECT_EQ(view->Session().engine.nCommand, 0) << first;
  }
}

TEST(FileMenu, MobileWritesTheViewerFileAndJwcGoesBothWays) {
  const auto home = FreshFolder("file-menu-mobile");
  auto app = StartApp(home / "profile");
  CMainFrame* f = app->MainFrame();
  auto* view = qobject_cast<CDrawView*>(f->DrawView());
  ASSERT_NE(view, nullptr);
  ScriptedDialog dialog;
  f->Files()->dialogUi = &dialog;
  app->SendCommand(ID_FILE_NEW);
  CDrawDoc& doc = view->Session().doc;
  tagBLINE l{{10, 10}, {100, 50}};
  ASSERT_GE(doc.AppendLineGeom(&l, 0), 0);

  // "モバイル": only the viewer format is offered; the drawing keeps its name.
  const std::string nvd = (home / "m.nvd").string();
  dialog.answers = {nvd};
  app->SendCommand(33491);
  ASSERT_EQ(dialog.shown.size(), 1u);
  EXPECT_EQ(Patterns(dialog.shown[0]), (std::vector<std::string>{"*.nvd", "*.*"}));
  ASSERT_TRUE(std::filesystem::exists(nvd));
  std::ifstream in(nvd, std::ios::binary);
  std::string magic(6, '\0');
  in.read(magic.data(), 6);
  EXPECT_EQ(magic, "[Nuvo]");
  EXPECT_EQ(doc.GetPathName(), "");

  // Save As JWC, then open it again.
  const std::string jwc = (home / "d.jwc").string();
  dialog.answers = {jwc};
  app->SendCommand(57604);
  ASSERT_TRUE(std::filesystem::exists(jwc));
  app->SendCommand(ID_FILE_NEW);
  dialog.answers = {jwc};
  app->SendCommand(ID_FILE_OPEN);
  EXPECT_EQ(view->Session().doc.GetPathName(), jwc);
  EXPECT_EQ(view->Session().doc.m_Lines.Count(), 1);
  EXPECT_NE(f->Files()->LastStatus().find("Jw_cad"), std::string::npos) << f->Files()->LastStatus();
}

TEST(FileMenu, DroppedDrawingOpensInAnUntouchedWindow) {
  const auto home = FreshFolder("file-drop");
  auto app = StartApp(home / "profile");
  CMainFrame* f = app->MainFrame();
  auto* view = qobject_cast<CDrawView*>(f->DrawView());
  ASSERT_NE(view, nullptr);
  const std::string path = (home / "dropped.tvd").string();
  DocFileApp& files = f->Files()->FileApp();
  CDrawDoc other;
  ASSERT_TRUE(SaveNativeFile(other, path, false, files));
  std::vector<QStringList> started;
  f->Files()->startInstance = [&](const QStringList& a) { started.push_back(a); };
  f->Input().DropFiles({path});
  EXPECT_EQ(view->Session().doc.GetPathName(), path);
  EXPECT_TRUE(started.empty());
  // A drawing already open: the next one goes to another instance.
  f->Input().DropFiles({path});
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], QStringList{QString::fromStdString(path)});
}

TEST(FileMenu, AutoSaveAtACommandStart) {
  const auto home = FreshFolder("file-autosave");
  auto app = StartApp(home / "profile");
  CMainFrame* f = app->MainFrame();
  auto* view = qobject_cast<CDrawView*>(f->DrawView());
  ASSERT_NE(view, nullptr);
  const std::string copy = f->Files()->FileApp().autoSavePath;
  ASSERT_FALSE(copy.empty());
  std::filesystem::remove(copy);
  // "用紙と縮尺の変更" saves the automatic copy whatever the interval.
  view->Session().engine.autoSave.enabled = false;
  EXPECT_TRUE(view->Host().AutoSave());
  EXPECT_TRUE(std::filesystem::exists(copy));
}

TEST(FileMenu, BackupListNewestFirstOrNone) {
  test::TestApp();
  const auto folder = FreshFolder("file-backups");
  const std::string f = folder.string() + "/";
  CBackupDlg empty(f, QString::fromStdString(f));
  ASSERT_EQ(empty.List()->count(), 1);
  EXPECT_EQ(empty.List()->item(0)->text(), QStringLiteral("ﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙなし"));
  EXPECT_FALSE(empty.OpenButton()->isEnabled());

  CDrawDoc doc;
  DocFileApp files;
  for (int slot : {1, 2}) {
    const std::string p = AutoSaveName(f, slot);
    ASSERT_TRUE(SaveNativeFile(doc, p, false, files));
    const auto when = std::filesystem::file_time_type::clock::now() - std::chrono::hours(slot);
    std::filesystem::last_write_time(p, when);
  }
  CBackupDlg two(f, QString::fromStdString(f));
  ASSERT_EQ(two.List()->count(), 2);
  EXPECT_TRUE(two.OpenButton()->isEnabled());
  EXPECT_EQ(two.List()->currentRow(), 0);
  two.accept();
  EXPECT_EQ(two.ChosenPath(), AutoSaveName(f, 1));  // the newest
}

// A Jw_cad drawing chosen in the Open dialog becomes the drawing; its
// file name is the window title.
TEST(FileMenu, AJwCadDrawingOpensFromTheOpenDialog) {
  const std::filesystem::path jww = std::filesystem::path(CW_TESTDATA_DIR) / "jww" / "木造平面例.jww";
  if (!std::filesystem::exists(jww)) GTEST_SKIP() << "no test drawings";
  const auto home = FreshFolder("file-menu-jww");
  auto app = StartApp(home / "profile");
  CMainFrame* f = app->MainFrame();
  auto* view = qobject_cast<CDrawView*>(f->DrawView());
  ASSERT_NE(view, nullptr);
  ScriptedDialog dialog;
  f->Files()->dialogUi = &dialog;
  dialog.answers = {jww.string()};
  app->SendCommand(ID_FILE_OPEN);
  EXPECT_EQ(view->Session().doc.GetPathName(), jww.string());
  EXPECT_EQ(f->windowTitle(), QStringLiteral("木造平面例.jww - Tevara7"));
  EXPECT_GT(view->Session().doc.m_Lines.Count(), 100);
  EXPECT_NE(f->Files()->LastStatus().find("Jw_cad"), std::string::npos);
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// An SXF drawing of version 3 opens with its note in the status bar's
// note pane, beside the open's status text.
TEST(FileMenu, AnSxfVersionThreeDrawingOpensWithItsNote) {
  const std::filesystem::path sfc =
      std::filesystem::path(CW_SOURCE_DIR) / "tests" / "cad" / "formats" / "data" / "sxf" / "golden.sfc";
  const auto home = FreshFolder("file-menu-sxf");
  auto app = StartApp(home / "profile");
  CMainFrame* f = app->MainFrame();
  CKoStatusBar* s = f->StatusBar();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetPaneWidth(1), 0);
  ASSERT_TRUE(f->Files()->OpenDocumentFile(sfc.string()));
  EXPECT_EQ(s->GetPaneText(1), QStringLiteral("SXF V3.0"));
  EXPECT_GT(s->GetPaneWidth(1), 18);
  EXPECT_NE(f->Files()->LastStatus().find("KB 開く"), std::string::npos);
  // A note by id replaces it; clearing hides the pane.
  f->SetPromptPane(980, 1);
  EXPECT_EQ(s->GetPaneText(1), QStringLiteral("Admin"));
  f->SetPromptPane(0, -1);
  EXPECT_EQ(s->GetPaneWidth(1), 0);
  // A drawing fetched from a server opens without it.
  ASSERT_TRUE(f->Files()->OpenAsUntitled(sfc.string(), "fetched.sfc"));
  EXPECT_EQ(s->GetPaneWidth(1), 0);
  EXPECT_EQ(f->windowTitle(), QStringLiteral("fetched.sfc - Tevara7"));
}

// A DXF drawing opened through the program's open comes with its spatial
// index whole: no build is left running beside the first frame, and a pick
// on a line after the first frame finds that line without building the
// index again.
TEST(FileMenu, ADxfDrawingOpensWithItsSpatialIndexWhole) {
  const auto home = FreshFolder("file-menu-dxf-index");
  const std::filesystem::path dxf = home / "plan.dxf";
  {
    CDrawDoc source;
    for (int i = 0; i < 3000; ++i) {
      tagFIGLINE l;
      source.FillFigHead(&l.head);
      l.line = {{(i % 60) * 7.0, (i / 60) * 5.0}, {(i % 60) * 7.0 + 4, (i / 60) * 5.0 + 3}};
      source.AppendLine(&l);
    }
    DocFileApp io;
    const FileTypeEntry* entry = FileTypes().FindByExtension("dxf");
    ASSERT_TRUE(entry && entry->write);
    ASSERT_TRUE(entry->write(source, dxf, io));
  }
  auto app = StartApp(home / "profile");
  CMainFrame* f = app->MainFrame();
  auto* view = qobject_cast<CDrawView*>(f->DrawView());
  ASSERT_NE(view, nullptr);
  CDrawDoc& doc = view->Session().doc;
  ASSERT_TRUE(f->Files()->OpenDocumentFile(dxf.string()));
  ASSERT_EQ(doc.m_Lines.Count(), 3000);
  ASSERT_TRUE(doc.m_pFigIndex);
  EXPECT_FALSE(doc.m_pFigIndex->Busy()) << "a build still runs after the open";
  QCoreApplication::processEvents();  // the first frame
  EXPECT_EQ(FigSpatialIndex::Of(doc).Builds(FIG_LINE), 1);
  for (const int at : {0, 1234, 2999}) {
    const tagBLINE l = doc.m_Lines[at].line;
    PickQuery q;
    q.doc = &doc;
    q.pt = {(l.p1.x + l.p2.x) / 2, (l.p1.y + l.p2.y) / 2};
    q.radius = 0.01;
    PickCycle cycle;
    int kind = 0;
    EXPECT_EQ(PickEntityIn(cycle, q, FIG_LINE, &kind), at);
  }
  EXPECT_EQ(FigSpatialIndex::Of(doc).Builds(FIG_LINE), 1);
}

}  // namespace
}  // namespace tv
