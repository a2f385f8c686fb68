// The user menus, key tables, command chooser and shortcut files of the
// customisation sheet, without widgets.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "cad/res/res.h"
#include "cad/shell/custom/menu_key_edit.h"
#include "cad/shell/custom/menu_key_sct.h"
#include "cad/shell/custom/user_menus.h"
#include "platform/cp932.h"
#include "tests/support/test_support.h"

namespace {

using namespace tv::custom;
namespace fs = std::filesystem;

// Exercises the user menu tables, the key tables, the command chooser and the shortcut files
// through plain function calls. Menu tables keep their used entries first, and Captions flattens
// one into a line of text so that a whole layout is compared at once. Captions inside the tables
// are CP932, so J converts the source's UTF-8 literals before a comparison, while chooser and key
// row texts are compared as UTF-8. The file tests go through Tables, whose View hands the four
// tables to the reader and the writer, and compare bytes in a temporary folder.
std::string J(const char* utf8) { return cw::Utf8ToCp932(utf8); }

// A table of n plain entries "e0", "e1" … (command 32799, kind 0).
UserMenuTable Filled(int n) {
  // The empty braces matter: the entries from n on must count as unused. Filled(47) uses rows 0 to
  // 46, and UserMenuCount then gives 47.
  UserMenuTable t{};
  for (int i = 0; i < n; ++i) t[static_cast<std::size_t>(i)] = {"e" + std::to_string(i), 32799, 0};
  return t;
}

// Only the first UserMenuCount entries are printed, so leftovers behind the used part do not show
// here. A submenu start prints as "<" before its caption and an end as ">" alone, whatever its
// caption: a submenu S holding b and c reads "<S,b,c,>".
std::string Captions(const UserMenuTable& t) {
  std::string s;
  for (int i = 0; i < UserMenuCount(t); ++i) {
    if (i) s += ",";
    const auto& e = t[static_cast<std::size_t>(i)];
    s += e.command == kCmdSubmenuStart ? "<" + e.caption
         : e.command == kCmdSubmenuEnd ? std::string(">")
                                       : e.caption;
  }
  return s;
}

// Binary mode keeps CR LF as two bytes on every platform, which the byte comparison of shortcut
// files needs. A file that cannot be opened gives an empty string.
std::string ReadBytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// Binary mode again, so "\r\n" reaches the disk unchanged. The stream closes on return, so the
// contents are complete before a test reads them.
void WriteBytes(const fs::path& p, const std::string& b) {
  std::ofstream f(p, std::ios::binary);
  f << b;
}

// The table ends at 50 entries. A plain entry may take the last row (49 to 50), but a submenu
// needs two rows and is already refused at 48 used, though 48 + 2 would just fit; 47 is the
// highest count that takes one.
TEST(UserMenuAdd, RoomForEntriesAndSubmenus) {
  struct Case {
    int used;
    int command;
    AddResult result;
    int usedAfter;
  } cases[] = {
      {47, kCmdSubmenuStart, AddResult::Added, 49},
      {48, kCmdSubmenuStart, AddResult::NoRoomForSubmenu, 48},
      {48, 32799, AddResult::Added, 49},
      {49, 32799, AddResult::Added, 50},
      {50, 32799, AddResult::Full, 50},
      {0, 0, AddResult::NoCommand, 0},
  };
  for (const auto& c : cases) {
    UserMenuTable t = Filled(c.used);
    // No added entry can have row -1, so a call that reports Added without setting the row fails
    // below.
    int row = -1;
    EXPECT_EQ(AddUserMenuEntry(t, "x", c.command, 3, &row), c.result) << c.used;
    EXPECT_EQ(UserMenuCount(t), c.usedAfter) << c.used;
    if (c.result == AddResult::Added) {
      EXPECT_EQ(row, c.used);
      // One call adds both markers: with 47 used, the start goes to row 47 and its end to row 48,
      // the end with its fixed caption.
      if (c.command == kCmdSubmenuStart) {
        EXPECT_EQ(t[static_cast<std::size_t>(row + 1)].command, kCmdSubmenuEnd);
        EXPECT_EQ(t[static_cast<std::size_t>(row + 1)].caption, J("【ｻﾌﾞﾒﾆｭｰ終り】"));
      }
    }
  }
}

// Kinds 0 to 23 are kept and get picture kind + 4, so 23 gives 27. Kinds 24 and 46 are stored as
// -1, and the same sum then gives picture 3.
TEST(UserMenuAdd, KindWithoutPictureIsStoredAsNone) {
  struct Case {
    int kind, stored, image;
  } cases[] = {{0, 0, 4}, {23, 23, 27}, {24, -1, 3}, {46, -1, 3}, {-1, -1, 3}};
  for (const auto& c : cases) {
    UserMenuTable t{};
    ASSERT_EQ(AddUserMenuEntry(t, "x", 32799, c.kind), AddResult::Added);
    EXPECT_EQ(t[0].kind, c.stored) << c.kind;
    EXPECT_EQ(UserMenuImage(t[0]), c.image) << c.kind;
  }
  // Markers and separators take pictures 0 to 2 from their command, whatever their kind: the start
  // has kind 5 here and still gives 0, not 9.
  EXPECT_EQ(UserMenuImage({"s", kCmdSubmenuStart, 5}), 0);
  EXPECT_EQ(UserMenuImage({"e", kCmdSubmenuEnd, -1}), 1);
  EXPECT_EQ(UserMenuImage({"-", kCmdMenuSeparator, -1}), 2);
}

// a, <S, b, c, >, d
UserMenuTable WithSubmenu() {
  UserMenuTable t{};
  AddUserMenuEntry(t, "a", 32799, 0);
  // This writes two rows, the start at 1 and its end at 2, so the table reads "a,<S,>" before b
  // and c are put in.
  AddUserMenuEntry(t, "S", kCmdSubmenuStart, SubmenuKindPosition());
  // Move the end marker down by adding b and c before it.
  t[4] = t[2];
  // Row 2 still held the end marker until it was copied to row 4; writing b first would lose it.
  t[2] = {"b", 32800, 0};
  t[3] = {"c", 32801, 0};
  t[5] = {"d", 32802, 0};
  return t;
}

// The selection goes to the entry that followed the deleted one, at its new row. Deleting the end
// at row 4 also removes the start at row 1, so d moves from row 5 to row 3 and 3 is returned.
TEST(UserMenuDelete, SubmenuMarkersGoInPairs) {
  struct Case {
    int row;
    const char* after;
    int select;
  } cases[] = {
      {1, "a,b,c,d", 1},  // the start: its end goes too, its entries stay at the top level
      {4, "a,b,c,d", 3},  // the end: the start before it goes too
      {2, "a,<S,c,>,d", 2},
      {5, "a,<S,b,c,>", 4},  // the last row: the new last row is selected
  };
  for (const auto& c : cases) {
    UserMenuTable t = WithSubmenu();
    ASSERT_EQ(Captions(t), "a,<S,b,c,>,d");
    EXPECT_EQ(DeleteUserMenuEntry(t, c.row), c.select) << c.row;
    EXPECT_EQ(Captions(t), c.after) << c.row;
    // Closing the gap must clear the tail, or a copy of an old entry could stay behind in the last
    // row.
    EXPECT_TRUE(t[49].caption.empty());
    EXPECT_EQ(t[49].command, 0);
  }
  // Deleting the only entry leaves nothing to select, which is reported as -1.
  UserMenuTable one = Filled(1);
  EXPECT_EQ(DeleteUserMenuEntry(one, 0), -1);
  EXPECT_EQ(UserMenuCount(one), 0);
}

TEST(UserMenuRename, EmptyTextRestoresTheCommandText) {
  UserMenuTable t{};
  AddUserMenuEntry(t, "mine", 32799, 0);
  RenameUserMenuEntry(t, 0, "other");
  EXPECT_EQ(t[0].caption, "other");
  RenameUserMenuEntry(t, 0, "");
  EXPECT_EQ(t[0].caption, std::string(tv::CmdMenuTextCp932(32799)));
  // Converting back shows that the restored caption is CP932 like the others in the table.
  EXPECT_EQ(cw::Cp932ToUtf8(t[0].caption), "2点間線");
}

// Markers themselves never move here, but a plain entry may cross one: a can go down into the
// submenu, b up out of it and d up over the end marker. The first row cannot go up, nor the last
// one down.
TEST(UserMenuMove, MarkersStayAndEndsStop) {
  UserMenuTable t = WithSubmenu();
  struct Case {
    int row;
    bool up, can;
  } cases[] = {{0, true, false}, {0, false, true}, {1, true, false}, {1, false, false},
               {4, true, false}, {5, false, false}, {5, true, true}, {2, true, true}};
  for (const auto& c : cases)
    EXPECT_EQ(CanMoveUserMenuEntry(t, c.row, c.up), c.can) << c.row << c.up;
  // The return value is the entry's new row, so the caller can keep it selected; a refused move
  // returns the row it was given.
  EXPECT_EQ(MoveUserMenuEntry(t, 2, false), 3);
  EXPECT_EQ(Captions(t), "a,<S,c,b,>,d");
  EXPECT_EQ(MoveUserMenuEntry(t, 1, false), 1);  // refused
}

TEST(UserMenuNodes, SubmenusSeparatorsAndTheEndOfTheList) {
  UserMenuTable t = WithSubmenu();
  // An entry without caption ends the list even though it has a command, so row 8 must not appear
  // and four nodes are left: a, the submenu, d and the separator.
  t[6] = {"-", kCmdMenuSeparator, -1};
  t[7] = {"", 32803, -1};  // ends the list
  t[8] = {"hidden", 32804, -1};
  const auto nodes = UserMenuNodes(t);
  ASSERT_EQ(nodes.size(), 4u);
  EXPECT_EQ(nodes[0].caption, "a");
  EXPECT_EQ(nodes[1].type, UserMenuNode::Type::Submenu);
  ASSERT_EQ(nodes[1].children.size(), 2u);
  EXPECT_EQ(nodes[1].children[1].caption, "c");
  // The node's entry is its row in the flat table: c is the second child but sits in row 3.
  EXPECT_EQ(nodes[1].children[1].entry, 3);
  EXPECT_EQ(nodes[2].caption, "d");
  EXPECT_EQ(nodes[3].type, UserMenuNode::Type::Separator);
  // A start without an end keeps the rest of the list in its submenu.
  UserMenuTable open{};
  open[0] = {"S", kCmdSubmenuStart, -1};
  open[1] = {"x", 32799, -1};
  const auto n2 = UserMenuNodes(open);
  ASSERT_EQ(n2.size(), 1u);
  EXPECT_EQ(n2[0].children.size(), 1u);
}

TEST(Chooser, KindsCommandsAndDescriptions) {
  const auto all = ChooserKinds(true);
  const auto plain = ChooserKinds(false);
  // An assertion, since the loop below indexes up to position 46. Leaving out the submenu kind,
  // the last one, gives 46.
  ASSERT_EQ(all.size(), 47u);
  EXPECT_EQ(plain.size(), 46u);
  struct Case {
    int pos;
    const char* caption;
  } cases[] = {{0, "斜め線"}, {23, "ファイル"}, {30, "レイヤＧ表示"}, {45, "終了"}, {46, "サブメニュー"}};
  for (const auto& c : cases) EXPECT_EQ(all[static_cast<std::size_t>(c.pos)].caption, c.caption);
  const auto sub = ChooserCommands(SubmenuKindPosition());
  ASSERT_EQ(sub.size(), 2u);
  EXPECT_EQ(sub[0].id, static_cast<unsigned>(kCmdSubmenuStart));
  EXPECT_EQ(sub[1].id, static_cast<unsigned>(kCmdMenuSeparator));
  const auto lines = ChooserCommands(0);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].id, 32799u);
  EXPECT_EQ(lines[0].text, "2点間線");
  // With 47 kinds the positions run from 0 to 46, so 47 is the first one outside and gives an
  // empty list.
  EXPECT_TRUE(ChooserCommands(47).empty());
  EXPECT_EQ(ChooserKindOf(32799), 0);
  EXPECT_EQ(ChooserKindOf(0), -1);
  // The status-bar part: up to the last line break.
  EXPECT_EQ(CommandDescription(32982), "カスタマイズ");
}

// Digits have indexes 0 to 9 and letters 10 to 35. A row's data is that index, plus 100 for the
// Shift table: A is 10, Shift + 3 is 103 and Shift + B is 100 + 11 = 111. Rows come out in the
// order of this number, whatever the order of entry.
TEST(KeyPage, RowsOrderAssignAndDelete) {
  KeyTable plain{}, shift{};
  // Entered out of order: Shift letters, plain letters, Shift digits, plain digits.
  ASSERT_TRUE(AssignKey(plain, shift, 'b', true, 32800));
  ASSERT_TRUE(AssignKey(plain, shift, 'A', false, 32799));
  ASSERT_TRUE(AssignKey(plain, shift, '3', true, 32801));
  ASSERT_TRUE(AssignKey(plain, shift, '7', false, 32799));
  EXPECT_FALSE(AssignKey(plain, shift, '#', false, 32799));
  auto rows = KeyRows(plain, shift);
  ASSERT_EQ(rows.size(), 4u);
  const char* keys[] = {"7", "A", "Shift + 3", "Shift + B"};
  const int data[] = {7, 10, 103, 111};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(rows[i].key, keys[i]);
    EXPECT_EQ(rows[i].data, data[i]);
  }
  EXPECT_EQ(rows[0].command, "2点間線");
  // 32799 sits on both 7 and A, rows 0 and 1, and the later row wins. A command without a key
  // gives row 0, the same as a hit in the first row.
  EXPECT_EQ(LastRowOfCommand(rows, 32799), 1);
  EXPECT_EQ(LastRowOfCommand(rows, 12345), 0);
  // A second command on a key replaces the first.
  AssignKey(plain, shift, 'a', false, 32802);
  // The key was assigned as 'A' and is replaced through 'a': letter case does not matter, and the
  // number of rows stays 4.
  EXPECT_EQ(plain[10], 32802);
  EXPECT_EQ(KeyRows(plain, shift).size(), 4u);
  EXPECT_EQ(AssignedCommand(plain, shift, "a", false), 32802);
  EXPECT_EQ(AssignedCommand(plain, shift, "B", true), 32800);
  EXPECT_EQ(AssignedCommand(plain, shift, "-", false), 0);
  // Deleting a row leaves the key without command.
  UnassignKeyRow(plain, shift, 111);
  // Data 111 is above 100, so it addresses the Shift table at 111 - 100 = 11; 7 below addresses
  // the plain one.
  EXPECT_EQ(shift[11], 0);
  UnassignKeyRow(plain, shift, 7);
  EXPECT_EQ(plain[7], 0);
  EXPECT_EQ(KeyRows(plain, shift).size(), 2u);
}

// The golden file, built here from the file's layout: four sections, every key written,
// CP932 captions, CR LF.
std::string GoldenSct() {
  std::string s = "[Menu]\r\n";
  s += "#0=32799 " + J("2点間線") + "\r\n";
  // 33173 and 33174 are the submenu start and end, which is why this menu reads back as "<線" up to
  // ">".
  s += "#1=33173 " + J("線") + "\r\n";
  s += "#2=32800 " + J("連続線") + "\r\n";
  s += "#3=33174 " + J("【ｻﾌﾞﾒﾆｭｰ終り】") + "\r\n";
  // Unused entries are written too, as 0 followed by a blank; the blank belongs to the expected
  // bytes.
  for (int i = 4; i < 50; ++i) s += "#" + std::to_string(i) + "=0 \r\n";
  s += "[ShiftMenu]\r\n#0=33264 " + J("…セパレータ…") + "\r\n";
  for (int i = 1; i < 50; ++i) s += "#" + std::to_string(i) + "=0 \r\n";
  s += "[Key]\r\n";
  for (int i = 0; i < 36; ++i) s += "#" + std::to_string(i) + "=" + (i == 10 ? "32799" : "0") + "\r\n";
  s += "[ShiftKey]\r\n";
  for (int i = 0; i < 36; ++i) s += "#" + std::to_string(i) + "=" + (i == 35 ? "32812" : "0") + "\r\n";
  return s;
}

// View returns pointers into this object, so reading fills these tables directly and the object
// must outlive the view.
struct Tables {
  UserMenuTable menu{}, shiftMenu{};
  KeyTable keys{}, shiftKeys{};
  ShortcutTables View() { return {&menu, &shiftMenu, &keys, &shiftKeys}; }
};

TEST(ShortcutFile, GoldenReadsBackByteIdentical) {
  cw::test::TempFolder dir("sct");
  WriteBytes(dir / "golden.sct", GoldenSct());
  Tables t;
  std::string err;
  ASSERT_TRUE(ReadShortcutFile(dir / "golden.sct", t.View(), &err)) << err;
  EXPECT_EQ(Captions(t.menu), J("2点間線") + ",<" + J("線") + "," + J("連続線") + ",>");
  EXPECT_EQ(t.shiftMenu[0].command, kCmdMenuSeparator);
  EXPECT_EQ(t.keys[10], 32799);
  EXPECT_EQ(t.shiftKeys[35], 32812);
  // Written to a second file, so the comparison covers everything the reader kept and the writer
  // laid out, padding entries included.
  ASSERT_TRUE(WriteShortcutFile(dir / "out.sct", t.View(), &err)) << err;
  EXPECT_EQ(ReadBytes(dir / "out.sct"), GoldenSct());
}

// A blank separates command and caption in the file, and the next blank ends the caption, so only
// the first word survives the round trip.
TEST(ShortcutFile, CaptionsAreCutAtTheFirstBlank) {
  cw::test::TempFolder dir("sct");
  Tables t;
  t.menu[0] = {J("壁 の 線"), 32799, 5};
  t.menu[1] = {"two words", 32800, 0};
  ASSERT_TRUE(WriteShortcutFile(dir / "a.sct", t.View()));
  // The file holds no kind. Changing it after writing shows that the 7 comes from the table in
  // memory.
  t.menu[0].kind = 7;
  ASSERT_TRUE(ReadShortcutFile(dir / "a.sct", t.View()));
  EXPECT_EQ(t.menu[0].caption, J("壁"));
  EXPECT_EQ(t.menu[0].kind, 7);  // same command: the kind stays
  EXPECT_EQ(t.menu[1].caption, "two");
}

// Blanks before the number and the caption are skipped and a plus sign is accepted. Text without a
// leading number gives command 0 and no caption.
TEST(ShortcutFile, ValuesAndMissingKeys) {
  struct Case {
    const char* value;  // of [Menu] #0; null: key missing
    int command;
    const char* caption;
  } cases[] = {
      {"32799 abc", 32799, "abc"}, {"  32799    abc  def", 32799, "abc"}, {"32799", 32799, ""},
      {"x y", 0, ""},              {nullptr, 0, ""},                    {"+5 q", 5, "q"},
  };
  cw::test::TempFolder dir("sct");
  for (const auto& c : cases) {
    std::string body = "[Menu]\r\n";
    if (c.value) body += std::string("#0=") + c.value + "\r\n";
    body += "[Key]\r\n#3=  42\r\n#4=junk\r\n";
    WriteBytes(dir / "v.sct", body);
    Tables t;
    t.menu[0] = {"old", 1, 3};
    t.menu[1] = {"second", 2, 3};
    // 9 stands in every key beforehand, so a key the reader left alone would show; sections
    // missing from the file clear their keys as well.
    t.keys.fill(9);
    t.shiftKeys.fill(9);
    ASSERT_TRUE(ReadShortcutFile(dir / "v.sct", t.View()));
    EXPECT_EQ(t.menu[0].command, c.command) << (c.value ? c.value : "missing");
    EXPECT_EQ(t.menu[0].caption, c.caption) << (c.value ? c.value : "missing");
    EXPECT_EQ(t.menu[0].kind, -1);
    EXPECT_TRUE(t.menu[1].caption.empty());  // missing keys empty the entries
    EXPECT_EQ(t.keys[3], 42);
    EXPECT_EQ(t.keys[4], 0);
    EXPECT_EQ(t.shiftKeys[0], 0);  // unassigned when missing
  }
}

TEST(ShortcutFile, BadFilesChangeNothing) {
  cw::test::TempFolder dir("sct");
  WriteBytes(dir / "garbage.sct", std::string("\x00\xff\x12garbage\r\nno sections\r\n", 28));
  // The section line comes on top of kShortcutFileMax bytes, so the file is over the limit
  // although it starts with a valid section.
  WriteBytes(dir / "big.sct", "[Menu]\r\n" + std::string(kShortcutFileMax, 'x'));
  fs::create_directory(dir / "folder.sct");
  const char* files[] = {"garbage.sct", "big.sct", "missing.sct", "folder.sct"};
  for (const char* f : files) {
    Tables t;
    // In a readable file a missing key empties its entry; a refused file must leave these values
    // alone, so nothing may be cleared before the file is accepted.
    t.menu[0] = {"keep", 32799, 2};
    t.keys[0] = 32800;
    std::string err;
    EXPECT_FALSE(ReadShortcutFile(dir / f, t.View(), &err)) << f;
    EXPECT_FALSE(err.empty()) << f;
    EXPECT_EQ(t.menu[0].caption, "keep") << f;
    EXPECT_EQ(t.keys[0], 32800) << f;
  }
  Tables t;
  std::string err;
  // The folder is never created, so the write must fail and give a message.
  EXPECT_FALSE(WriteShortcutFile(dir / "nofolder" / "x.sct", t.View(), &err));
  EXPECT_FALSE(err.empty());
}

}  // namespace
