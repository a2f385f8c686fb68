// The customisation sheet: its pages over the menus and keys, the two
// choosers, the shortcut file, and command 32982 in the started program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <fstream>

#include "cad/shell/dialogs/customize_sheet.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/frame/tool_bar.h"
#include "cad/shell/view/pane_views.h"
#include "gui_test_util.h"
#include "platform/cp932.h"

namespace tv {
namespace {

using test::FreshFolder;
using test::Spin;
using test::StartApp;

// Finds a control by its decimal id as object name. The result is null when no child of class W
// has that name, so the class must fit the control.
template <class W>
W* Ctl(QWidget* parent, int id) {
  return parent->findChild<W*>(QString::number(id));
}

// The menu captions in the settings are CP932 while the literals here are UTF-8, so expected
// captions go through this first.
std::string J(const char* utf8) { return cw::Utf8ToCp932(utf8); }

// Hooks that answer from a script and record messages.
struct Script {
  // Both lists are queues: each Add takes the first answer away, and an empty queue answers like a
  // cancelled chooser.
  std::vector<std::tuple<std::string, unsigned, int>> commands;
  std::vector<std::tuple<char, bool, unsigned>> keys;
  std::string file;
  std::vector<QString> messages;
  // The hooks point back to this object, so it must outlive every page that uses them. Two calls
  // give hooks that share the same queues and messages.
  CustomizeHooks Hooks() {
    CustomizeHooks h;
    h.chooseCommand = [this](QWidget*, bool, std::string& c, unsigned& id, int& kind) {
      if (commands.empty()) return false;
      std::tie(c, id, kind) = commands.front();
      commands.erase(commands.begin());
      return true;
    };
    h.chooseKey = [this](QWidget*, const custom::KeyTable&, const custom::KeyTable&, char& k,
                         bool& s, unsigned& id) {
      if (keys.empty()) return false;
      std::tie(k, s, id) = keys.front();
      keys.erase(keys.begin());
      return true;
    };
    h.chooseFile = [this](QWidget*, bool) { return file; };
    h.message = [this](QWidget*, const QString& m) { messages.push_back(m); };
    h.beep = [] {};
    return h;
  }
};

TEST(CustomizeMenuPage, AddUntilFullDeleteRenameAndMove) {
  test::TestApp();
  AppSettings s;
  for (int i = 0; i < 47; ++i) s.menus.Menu[static_cast<std::size_t>(i)] = {"e", 32799, -1};
  Script sc;
  CustomizeHooks hooks = sc.Hooks();
  // The page works directly on the settings array it is given, so the test can check its edits in
  // s.menus without a separate apply step.
  CUserMenuPage page(s.menus.Menu, kStrMenuPage, hooks);
  EXPECT_EQ(page.Caption(), QStringLiteral("メニュー"));
  EXPECT_EQ(page.List()->count(), 47);
  // 47 used: a submenu still fits and brings its end.
  sc.commands = {{"サブ", 33173u, 46}, {"x", 32800u, 0}};
  // A submenu takes two rows: the count goes from 47 to 49, with the start at row 47 and the end
  // at row 48.
  page.OnAdd();
  EXPECT_EQ(page.List()->count(), 49);
  EXPECT_EQ(page.SelectedRow(), 47);
  EXPECT_EQ(page.List()->item(48)->text(), QStringLiteral("【ｻﾌﾞﾒﾆｭｰ終り】"));
  EXPECT_FALSE(Ctl<QPushButton>(&page, kIdcCustUp)->isEnabled());  // on a submenu start
  page.OnAdd();  // the 50th: Add is off and the full message shows
  EXPECT_EQ(page.List()->count(), 50);
  EXPECT_FALSE(Ctl<QPushButton>(&page, kIdcCustAdd)->isEnabled());
  ASSERT_EQ(sc.messages.size(), 1u);
  EXPECT_EQ(sc.messages[0], QStringLiteral("メニューに定義できる数は 50 までです。"));
  // Deleting the submenu start takes its end along.
  page.List()->setCurrentRow(47);
  page.OnDelete();
  EXPECT_EQ(page.List()->count(), 48);
  EXPECT_TRUE(Ctl<QPushButton>(&page, kIdcCustAdd)->isEnabled());
  EXPECT_EQ(page.List()->item(47)->text(), QStringLiteral("x"));
  // 48 used: a submenu is refused.
  sc.commands = {{"サブ", 33173u, 46}};
  page.OnAdd();
  EXPECT_EQ(page.List()->count(), 48);
  // An in-place edit to an empty text restores the command's text.
  page.List()->setCurrentRow(47);
  // Setting the item text sends the same change signal as typing in the list. An empty caption is
  // replaced by the text of command 32800.
  page.List()->item(47)->setText(QString());
  EXPECT_EQ(s.menus.Menu[47].caption, J("連続線"));
  EXPECT_EQ(Ctl<QLabel>(&page, kIdcCustCommandText)->text(), QStringLiteral("連続線"));
  page.List()->setCurrentRow(47);
  // True moves up. The row goes from 47 to 46 and its command moves with it in the settings array.
  page.OnMove(true);
  EXPECT_EQ(page.SelectedRow(), 46);
  EXPECT_EQ(s.menus.Menu[46].command, 32800);
  // An empty list turns the row buttons off.
  AppSettings empty;
  CUserMenuPage none(empty.menus.MenuShift, kStrShiftMenuPage, hooks);
  EXPECT_EQ(none.Caption(), QStringLiteral("シフトメニュー"));
  for (int id : {kIdcCustDelete, kIdcCustRename, kIdcCustUp, kIdcCustDown})
    EXPECT_FALSE(Ctl<QPushButton>(&none, id)->isEnabled()) << id;
}

TEST(CustomizeKeyPage, RowsAddAndDelete) {
  test::TestApp();
  AppSettings s;
  Script sc;
  CustomizeHooks hooks = sc.Hooks();
  CUserKeyPage page(s.menus.Key, s.menus.ShiftKey, hooks);
  EXPECT_EQ(page.List()->topLevelItemCount(), 0);
  // The two tables are separate, so a key without Shift and the same key with it can hold
  // different commands. The third answer repeats plain 2 with another command.
  sc.keys = {{'C', true, 32800u}, {'2', false, 32799u}, {'2', false, 32801u}};
  page.OnAdd();
  page.OnAdd();
  page.OnAdd();  // the same key again: replaced
  ASSERT_EQ(page.List()->topLevelItemCount(), 2);
  // Rows follow the key tables and not the order of adding: plain 2 stands above Shift + C
  // although C came first.
  EXPECT_EQ(page.List()->topLevelItem(0)->text(0), QStringLiteral("2"));
  EXPECT_EQ(page.List()->topLevelItem(1)->text(0), QStringLiteral("Shift + C"));
  EXPECT_EQ(page.List()->currentItem(), page.List()->topLevelItem(0));
  EXPECT_EQ(s.menus.Key[2], 32801);
  // Deleting the last row selects the one above it.
  page.List()->setCurrentItem(page.List()->topLevelItem(1));
  page.OnDelete();
  // Digits use slots 0 to 9 and letters follow from 10, so C is slot 12. A slot of 0 has no
  // command.
  EXPECT_EQ(s.menus.ShiftKey[12], 0);
  EXPECT_EQ(page.List()->currentItem(), page.List()->topLevelItem(0));
}

TEST(CustomizeChooser, KindsCommandsAndOk) {
  test::TestApp();
  CAddMenuDlg plain(false);
  EXPECT_EQ(plain.windowTitle(), QStringLiteral("コマンドの選択"));
  EXPECT_EQ(plain.Chooser().kinds->count(), 46);
  CAddMenuDlg dlg(true);
  auto& c = dlg.Chooser();
  // The submenu row is there only when the dialog is built with true. It comes last, at row 46,
  // the same kind number the menu page test uses for a submenu.
  ASSERT_EQ(c.kinds->count(), 47);
  EXPECT_EQ(c.kinds->item(46)->text(), QStringLiteral("サブメニュー"));
  c.kinds->setCurrentRow(0);
  // Choosing a kind only offers its commands. OK stays off until one of them is selected.
  EXPECT_FALSE(c.ok->isEnabled());
  c.commands->setCurrentRow(0);
  EXPECT_TRUE(c.ok->isEnabled());
  EXPECT_FALSE(c.description->text().isEmpty());
  dlg.accept();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.m_nCommand, 32799u);
  // This caption is UTF-8, unlike the CP932 ones in the settings, so it is compared without J.
  EXPECT_EQ(dlg.m_strCaption, "2点間線");
  EXPECT_EQ(dlg.m_nKind, 0);
}

TEST(CustomizeChooser, KeyDialogNeedsAKeyAndACommand) {
  test::TestApp();
  custom::KeyTable plain{}, shift{};
  // Slot 10 is the letter A. Only the Shift table has a command there, so the label names it once
  // the Shift box is checked.
  shift[10] = 32800;
  CAddKeyDlg dlg(plain, shift);
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("キーボードの割付け"));
  EXPECT_EQ(dlg.Chooser().kinds->count(), 46);
  QTest::keyClicks(dlg.KeyBox()->lineEdit(), "a");
  EXPECT_EQ(dlg.KeyBox()->currentText(), QStringLiteral("A"));
  dlg.ShiftBox()->setChecked(true);
  EXPECT_EQ(Ctl<QLabel>(&dlg, kIdcCustCurrentCommand)->text(), QStringLiteral("連続線"));
  // A valid key alone is not enough, and neither is a command with "#" as the key. Both refusals
  // leave the dialog usable, so the last accept needs only the key changed.
  dlg.accept();  // no command
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  dlg.Chooser().kinds->setCurrentRow(0);
  dlg.Chooser().commands->setCurrentRow(0);
  dlg.KeyBox()->setEditText(QStringLiteral("#"));
  dlg.accept();  // not a key
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  dlg.KeyBox()->setEditText(QStringLiteral("7"));
  dlg.accept();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.m_cKey, '7');
  EXPECT_TRUE(dlg.m_bShift);
  EXPECT_EQ(dlg.m_nCommand, 32799u);
}

TEST(CustomizeSheet, PagesAndTheShortcutFile) {
  test::TestApp();
  const auto dir = FreshFolder("customize-sct");
  AppSettings s;
  s.menus.Menu[0] = {J("壁 線"), 32799, 0};
  s.menus.Key[3] = 32812;
  Script sc;
  CCustomizeSheet sheet(s, sc.Hooks());
  sheet.Hooks() = sc.Hooks();
  ASSERT_EQ(sheet.GetPageCount(), 4);
  const char* tabs[] = {"メニュー", "シフトメニュー", "キーボード", "共通"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(sheet.Tabs()->tabText(i), QString::fromUtf8(tabs[i]));
  sc.file = (dir / "mine.sct").string();
  sheet.ComPage()->OnSave();
  EXPECT_TRUE(std::filesystem::exists(dir / "mine.sct"));
  // The key is cleared after saving, so the 32812 found below can only have come from the file.
  s.menus.Key[3] = 0;
  sheet.ComPage()->OnOpen();
  // Opening a file replaces the tables under the pages, and this flag reports it. It stays off
  // when the file is refused.
  EXPECT_TRUE(sheet.ComPage()->reopen);
  EXPECT_EQ(s.menus.Key[3], 32812);
  // The caption was saved as two words with a blank between them and comes back cut at the blank.
  EXPECT_EQ(s.menus.Menu[0].caption, J("壁"));
  // A file that is not a shortcut file: a message, nothing changed.
  std::ofstream(dir / "bad.sct") << "not a shortcut file";
  sc.file = (dir / "bad.sct").string();
  CCustomizeSheet again(s, {});
  again.Hooks() = sc.Hooks();
  again.ComPage()->OnOpen();
  EXPECT_FALSE(again.ComPage()->reopen);
  ASSERT_EQ(sc.messages.size(), 1u);
  EXPECT_EQ(s.menus.Key[3], 32812);
}

TEST(CustomizeSheet, CommandOpensTheSheetAndAnAssignedKeyRuns) {
  auto app = StartApp(FreshFolder("customize-run"));
  // The fresh folder holds no assignment for this key, so the value found later was written by
  // this run.
  ASSERT_EQ(app->Profile().GetInt("Keys", "Key#5", 0), 0);
  CMainFrame* f = app->MainFrame();
  bool shown = false;
  // SendCommand does not return while the sheet is open, so this is queued first and runs from the
  // sheet's event loop. The shown flag tells a missing sheet from a failed assignment.
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* sheet = qobject_cast<CCustomizeSheet*>(w);
      if (!sheet || !sheet->isVisible()) continue;
      shown = true;
      sheet->Hooks().chooseKey = [](QWidget*, const custom::KeyTable&, const custom::KeyTable&,
                                    char& k, bool& s, unsigned& id) {
        k = '5';
        s = false;
        id = 33458;  // hide the tool bars
        return true;
      };
      sheet->KeyPage()->OnAdd();
      // Closing the sheet lets SendCommand return and has the settings saved.
      sheet->accept();
    }
  });
  ASSERT_TRUE(app->SendCommand(kCmdCustomize));
  EXPECT_TRUE(shown);
  EXPECT_EQ(app->Settings().values.menus.Key[5], 33458);
  // Saved with the settings when the sheet closed.
  app->Profile().Reload();
  EXPECT_EQ(app->Profile().GetInt("Keys", "Key#5", 0), 33458);
  // The key goes to the command view like real input, and Spin lets the events run before the six
  // tool bars are checked.
  QTest::keyClick(f->CommandView(), Qt::Key_5, Qt::KeypadModifier);
  Spin(20);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(f->ToolBarAt(i)->isHidden()) << i;
}

}  // namespace
}  // namespace tv
