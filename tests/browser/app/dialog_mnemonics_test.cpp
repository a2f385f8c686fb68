// Every dialog of Lumeno7, shown as the program shows it: each label with a
// mnemonic has the control it names as its buddy, and in 図面変換 Alt+I
// reaches the destination box.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "app_test_main.h"
#include "browser/app/about_dlg.h"
#include "browser/app/batch_dlgs.h"
#include "browser/app/counter_dlg.h"
#include "browser/app/csv_dlg.h"
#include "browser/app/ext_apps_dlg.h"
#include "browser/app/file_ext_dlg.h"
#include "browser/app/file_info_dlg.h"
#include "browser/app/main_frame.h"
#include "browser/app/commands.h"
#include "browser/app/viewer_commands.h"
#include "browser/app/find_dlgs.h"
#include "browser/app/print_dlgs.h"
#include "browser/app/pv_plugin_dlg.h"
#include "browser/app/viewer_app.h"
#include "browser/app/viewer_dialogs.h"
#include "browser/core/viewer_settings.h"
#include "launcher/label_buddies.h"
#include "platform/temp_dir.h"

namespace lm {
namespace lm_mnemonics_test {

// A viewer started for one test on a temporary folder, with its profile kept in a subfolder of it.
// Members are destroyed in reverse order, so the app goes while the folder it works in still
// exists.
struct Program {
  cw::TempDir dir;
  std::unique_ptr<CViewerApp> app;
  Program() {
    TestApp();
    EXPECT_TRUE(dir.Create("lmmnem"));
    app = std::make_unique<CViewerApp>(dir.Path() / "profile");
    // Replaced before InitInstance, so that a message raised while starting is dropped as well and
    // cannot hold up the test.
    app->showMessage = [](const QString&) {};
    EXPECT_TRUE(app->InitInstance({QString::fromStdString(dir.Path().string())}, false));
  }
};

// Shows the dialog as the program does and lists its labels left without
// a buddy.
std::vector<std::string> Unnamed(QDialog& d) {
  // The labels are examined only after the dialog is shown and its pending events are handled, so
  // whatever the dialog sets up on being shown is already done. The texts of the labels are
  // returned, not their number, so that a failed comparison prints which ones are left.
  d.show();
  QCoreApplication::processEvents();
  std::vector<std::string> out;
  for (QLabel* l : cw::launcher::LabelsWithoutBuddy(&d)) out.push_back(l->text().toStdString());
  d.hide();
  return out;
}

// The table holds factories, not dialogs: each dialog is built in its own round of the loop and
// destroyed before the next. The lambdas refer to app, s, favorites and printer, which therefore
// have to outlive the loop.
TEST(DialogMnemonics, EveryDialogsLabelsReachTheirControls) {
  Program p;
  CViewerApp& app = *p.app;
  ViewerSettings& s = app.Settings();
  std::vector<std::string> favorites = {"/tmp"};
  QPrinter printer;
  struct Case {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> make;
  } cases[] = {
      {"CAboutDlg", [] { return std::make_unique<CAboutDlg>(); }},
      {"CAuthorDlg", [] { return std::make_unique<CAuthorDlg>(true, QString(), QString(), QStringLiteral("user")); }},
      {"CCheckSaveDlg", [] { return std::make_unique<CCheckSaveDlg>(QStringLiteral("/tmp/a.tvd")); }},
      {"CComdlistDlg", [&] { return std::make_unique<CComdlistDlg>(app); }},
      {"CCommandDlg", [] { return std::make_unique<CCommandDlg>(true, std::vector<std::string>{".tvd"}, std::vector<tagEXTAPP>{}); }},
      {"CCounterDlg", [&] { return std::make_unique<CCounterDlg>(app.Frame()); }},
      {"CCsvDlg", [] { return std::make_unique<CCsvDlg>(CsvDialogValues{}); }},
      {"CDivideDlg", [] { return std::make_unique<CDivideDlg>(3, 3); }},
      {"CFavoriteDlg", [&] { return std::make_unique<CFavoriteDlg>(favorites); }},
      {"CFileConvertDlg", [&] { return std::make_unique<CFileConvertDlg>(app, 700, 0, ".tvd"); }},
      {"CFileExtDlg", [&] { return std::make_unique<CFileExtDlg>(s); }},
      {"CFindFileDlg", [&] { return std::make_unique<CFindFileDlg>(app, app.Frame()); }},
      {"CFindFolderDlg", [&] { return std::make_unique<CFindFolderDlg>(app, app.Frame()); }},
      {"CInformationDlg", [&] { return std::make_unique<CInformationDlg>(QStringLiteral("/tmp"), s); }},
      {"CMakeFolderDlg", [] { return std::make_unique<CMakeFolderDlg>(); }},
      {"COptionSheet", [] { return std::make_unique<COptionSheet>(OptionSheetValues{}); }},
      {"CPluginDlg", [] { return std::make_unique<CPluginDlg>(); }},
      {"CPrintBaseDlg", [&] { return std::make_unique<CPrintBaseDlg>(&printer, app.Frame()); }},
      {"CRenameDlg", [] { return std::make_unique<CRenameDlg>(); }},
      {"CStatusDlg", [] { return std::make_unique<CStatusDlg>(); }},
      {"CTextExtDlg", [] { return std::make_unique<CTextExtDlg>(std::vector<std::string>{"1 TXT"}); }},
      {"CTextReplaceDlg", [] { return std::make_unique<CTextReplaceDlg>(700, "/tmp/", false, std::vector<std::string>{}, ""); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QDialog> d = c.make();
    // Comparing with an empty list, instead of asking whether the result is empty, makes a failure
    // show the label texts; the trace above adds the dialog's name.
    EXPECT_EQ(Unnamed(*d), std::vector<std::string>());
  }
}

// 図面変換: Alt+I moves the focus into "変換先の場所(&I)"'s box, Alt+E to the
// extension's list.
TEST(DialogMnemonics, ConversionDestinationTakesAltI) {
  // Qt handles a label's mnemonic as a shortcut that gives the focus to its buddy, and shortcuts
  // work only in the active window. Hence the wait for activation, which ends the test at once if
  // it fails, since the key checks would mean nothing.
  Program p;
  CFileConvertDlg d(*p.app, 700, 0, ".tvd");
  d.show();
  QApplication::setActiveWindow(&d);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  QTest::keyClick(&d, Qt::Key_I, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), d.TargetEdit());
  // Sent while the focus is in the destination box, so this also checks that the letter leads out
  // of a box that already has it.
  QTest::keyClick(&d, Qt::Key_E, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), d.ExtBox());
  d.hide();
}

// The menus' letters: Alt and a menu's letter opens it; a letter that two
// items of a menu share (both given so by the browser's command table)
// moves between them, and Enter runs the one shown; no other letter is
// shared.
TEST(MenuMnemonics, SharedLettersCycleAndEnterRunsTheItemShown) {
  Program p;
  CViewerApp& app = *p.app;
  // A DXF with an empty ENTITIES section: one file to list and select, with nothing to draw.
  const std::filesystem::path drawing = p.dir.Path() / "plan.dxf";
  std::ofstream(drawing) << "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n";
  CMainFrame& f = *app.Frame();
  // The drawing was written after the app had started on the folder, so the list has to be read
  // again. Events are then pumped for a fixed 400 ms, because the selection that follows can only
  // take in files already listed.
  f.RunCommand(cmd::kRefresh);
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 400) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  f.RunCommand(vcmd::kSelectAll);
  QString clip;
  // Catches the copied text in a local string, so the test neither depends on the desktop's
  // clipboard nor changes it.
  app.Commands()->GetHooks().setClipboard = [&](const QString& t) { clip = t; };
  std::vector<std::string> dialogs;
  // Notes the class of the dialog and answers as if it had been cancelled, without showing it. A
  // real modal dialog would wait for a user and block the test.
  app.runDialog = [&](QDialog& d) {
    dialogs.push_back(d.metaObject()->className());
    return int(QDialog::Rejected);
  };

  // Every letter two items of a menu share.
  std::set<std::set<QString>> shared;
  // Each entry of the menu bar is expected to have a menu. Only the items directly in that menu
  // are compared; those of submenus are not visited.
  for (QAction* top : f.menuBar()->actions()) {
    // Made anew for each menu, because the same letter in two different menus is no conflict.
    std::map<QChar, std::set<QString>> byLetter;
    for (QAction* a : top->menu()->actions()) {
      // The letter after the ampersand is the mnemonic, so "概要(&S)" is filed under S. Upper case
      // is used because case makes no difference to a mnemonic. Separators and items without an
      // ampersand are left out.
      const int at = a->text().indexOf(QLatin1Char('&'));
      if (!a->isSeparator() && at >= 0) byLetter[a->text().at(at + 1).toUpper()].insert(a->text());
    }
    for (const auto& [letter, items] : byLetter)
      if (items.size() > 1) shared.insert(items);
  }
  // Sets of sets, so neither the order of the menus nor that of the items matters. The comparison
  // fails for a newly shared letter as well as for a listed pair that no longer shares one.
  const std::set<std::set<QString>> given = {
      {QStringLiteral("ファイル名をコピー(&C)"), QStringLiteral("CSV形式でエクスポート(&C)...")},
      {QStringLiteral("ファイル名をエクスポート(&F)..."), QStringLiteral("図面を検索(&F)...")},
      {QStringLiteral("16分割表示(&6)"), QStringLiteral("任意分割表示(&6)")},
      {QStringLiteral("概要(&S)"), QStringLiteral("分割数の設定(&S)...")},
      {QStringLiteral("日時(&T)"), QStringLiteral("テキスト表示(&T)...")},
      {QStringLiteral("図面変換(&E)..."), QStringLiteral("Quonz2で開く(&E)")},
      {QStringLiteral("プロパティ(&O)..."), QStringLiteral("オプション(&O)...")},
  };
  EXPECT_EQ(shared, given);

  f.show();
  QApplication::setActiveWindow(&f);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  // Returns null if no menu pops up before the wait runs out. An ASSERT cannot stand in a lambda
  // that returns a value, so each caller checks the pointer itself before sending keys to the
  // menu.
  auto open = [&](Qt::Key letter) -> QMenu* {
    QTest::keyClick(&f, letter, Qt::AltModifier);
    QMenu* m = nullptr;
    if (!QTest::qWaitFor([&] { return (m = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }))
      return nullptr;
    return m;
  };
  // ファイル: C shows ファイル名をコピー, C again CSV形式でエクスポート, and round.
  QMenu* file = open(Qt::Key_F);
  ASSERT_NE(file, nullptr);
  // Three strokes for two items: the first stroke shows the copy item, the second the export item,
  // and the third comes back to the copy item, which stays highlighted for Enter.
  for (int id : {int(vcmd::kCopyNames), int(cmd::kExportCsv), int(vcmd::kCopyNames)}) {
    QTest::keyClick(file, Qt::Key_C);
    EXPECT_EQ(file->activeAction(), f.Action(id)) << id;
  }
  QTest::keyClick(file, Qt::Key_Return);
  // The drawing is the only file selected, so the text copied is its full path and nothing more.
  QTRY_COMPARE(clip, QString::fromStdString(drawing.string()));
  // No dialog has been asked for, which proves that the strokes of C only moved the highlight and
  // did not run the export item on the way.
  EXPECT_TRUE(dialogs.empty());
  file = open(Qt::Key_F);
  ASSERT_NE(file, nullptr);
  // The menu was opened anew, so the cycle starts over: one C would stop at the copy item, the
  // second reaches the export item that Enter then runs.
  QTest::keyClick(file, Qt::Key_C);
  QTest::keyClick(file, Qt::Key_C);
  QTest::keyClick(file, Qt::Key_Return);
  QTRY_COMPARE(dialogs, std::vector<std::string>{"lm::CCsvDlg"});
  // ツール: O between プロパティ and オプション.
  QMenu* tools = open(Qt::Key_T);
  ASSERT_NE(tools, nullptr);
  for (int id : {int(cmd::kFolderProperties), int(cmd::kOptions), int(cmd::kFolderProperties)}) {
    QTest::keyClick(tools, Qt::Key_O);
    EXPECT_EQ(tools->activeAction(), f.Action(id)) << id;
  }
  // Closes the menu without running the highlighted item.
  QTest::keyClick(tools, Qt::Key_Escape);
  f.hide();
}

}  // namespace lm_mnemonics_test
}  // namespace lm
