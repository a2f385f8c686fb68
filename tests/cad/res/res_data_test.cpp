/*
 * Checks the compiled resource tables for commands, strings, menus, accelerators, tool bars and
 * strips, partly against tab-separated files in the source tree and partly against fixed ids and
 * texts. Some tests look for consistency across tables: referenced ids must resolve, ids must be
 * unique, and a command's strip must exist. Others pin single menus, where the texts and ids of a
 * pop-up are flattened into lists and compared in order. The tests only read the tables, so they
 * can run in any order.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cad/res/res.h"

namespace {

using namespace tv::res;

// Skips empty lines and lines that start with '#'. A file that can't be opened gives no rows, so a
// caller looping over the result checks nothing unless it tests the size.
std::vector<std::vector<std::string>> ReadTsv(const std::string& name) {
  std::ifstream in(std::string(CW_SOURCE_DIR) + "/cad/res/data/" + name);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    // An empty cell between two tabs is kept, but one after the last tab is lost: "a", tab, "b",
    // tab gives two cells. The column counts checked below depend on this.
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, '\t')) f.push_back(cell);
    rows.push_back(f);
  }
  return rows;
}

// Texts of a menu's first pop-up, in order ("-" for a separator).
std::vector<std::string> PopupTexts(unsigned menuId) {
  std::vector<std::string> out;
  const Menu* m = FindMenu(menuId);
  // An unknown id or a menu without items gives an empty list, so a comparison fails instead of
  // reading through a null pointer.
  if (!m || m->items.empty()) return out;
  for (const MenuItem& it : Children(m->items.front())) {
    out.push_back(it.kind == MenuItemKind::Separator ? "-" : std::string(it.text));
  }
  return out;
}

// Walks the same items as PopupTexts and adds one entry for each, separators included, so entry i
// of both lists belongs to the same item.
std::vector<unsigned> PopupIds(unsigned menuId) {
  std::vector<unsigned> out;
  const Menu* m = FindMenu(menuId);
  if (!m || m->items.empty()) return out;
  for (const MenuItem& it : Children(m->items.front())) out.push_back(it.id);
  return out;
}

TEST(ResData, EveryReferencedIdResolves) {
  auto rows = ReadTsv("referenced_ids.tsv");
  // Without this floor a missing file would pass, as the loop would have nothing to check.
  ASSERT_GT(rows.size(), 1000u);
  std::map<std::string, int> counts;
  std::vector<std::string> missing;
  for (const auto& r : rows) {
    ASSERT_EQ(r.size(), 2u);
    unsigned id = static_cast<unsigned>(std::stoul(r[1]));
    bool ok = false;
    // A command needs both its table entry and a string under the same id.
    if (r[0] == "command") ok = FindCommand(id) != nullptr && HasString(id);
    else if (r[0] == "string") ok = HasString(id);
    else if (r[0] == "menu") ok = FindMenu(id) != nullptr;
    else if (r[0] == "strip") ok = FindStrip(id) != nullptr;
    else ADD_FAILURE() << "unknown kind " << r[0];
    ++counts[r[0]];
    // Failures are collected, so one run counts them all instead of stopping at the first.
    if (!ok) missing.push_back(r[0] + " " + r[1]);
  }
  // The message is built only when the check fails, so front() isn't called on an empty list.
  EXPECT_TRUE(missing.empty()) << missing.size() << " unresolved, first: " << missing.front();
  // A floor for each kind notices when one kind has dropped out of the file while the total is
  // still large enough.
  EXPECT_GT(counts["command"], 500);
  EXPECT_GT(counts["string"], 500);
  EXPECT_GT(counts["menu"], 80);
  EXPECT_GT(counts["strip"], 100);
}

TEST(ResData, NoIdDefinedTwiceWithDifferentMeanings) {
  // commands.tsv: one line per id; its string is the string table's text for that id.
  std::set<unsigned> cmdIds;
  for (const auto& r : ReadTsv("commands.tsv")) {
    ASSERT_EQ(r.size(), 22u) << r[0];
    unsigned id = static_cast<unsigned>(std::stoul(r[0]));
    // insert reports false in second when the id is already in the set, which marks the duplicate.
    EXPECT_TRUE(cmdIds.insert(id).second) << "command " << id << " twice";
  }
  std::set<unsigned> strIds;
  for (const auto& r : ReadTsv("strings.tsv")) {
    ASSERT_EQ(r.size(), 3u) << r[0];
    unsigned id = static_cast<unsigned>(std::stoul(r[0]));
    EXPECT_TRUE(strIds.insert(id).second) << "string " << id << " twice";
    // The two files must not share an id, since a command brings its own string.
    EXPECT_EQ(cmdIds.count(id), 0u) << "string " << id << " is also a command";
  }
  // Each kind's ids are unique in the compiled tables too.
  std::set<unsigned> menus, strips, bars;
  for (const Menu& m : Menus()) EXPECT_TRUE(menus.insert(m.id).second) << "menu " << m.id;
  for (const Strip& s : Strips()) {
    EXPECT_TRUE(strips.insert(s.id).second) << "strip " << s.id;
    // Control ids have to be unique within a strip only, so the set starts empty for each one.
    std::set<unsigned> ctl;
    for (const StripControl& c : s.controls)
      EXPECT_TRUE(ctl.insert(c.id).second) << s.id << "/" << c.id;
  }
  for (const ToolBar& b : ToolBars()) EXPECT_TRUE(bars.insert(b.resource).second);
  // A key of an accelerator table runs one command only.
  std::map<std::tuple<unsigned, std::string, unsigned>, unsigned> keys;
  for (const Accelerator& a : AllAccelerators()) {
    auto k = std::make_tuple(a.table, std::string(a.key), a.modifiers);
    // emplace keeps the command stored first. A repeated key passes if it names the same command
    // and fails if it names another.
    auto [it, inserted] = keys.emplace(k, a.command);
    EXPECT_TRUE(inserted || it->second == a.command) << a.table << " " << a.key;
  }
}

TEST(ResData, CommandTexts) {
  EXPECT_EQ(tv::CmdMenuText(32812), "長方形");
  // Each of the three characters takes two bytes in CP932, six in all.
  EXPECT_EQ(tv::CmdMenuTextCp932(32812), "\x92\xb7\x95\xfb\x8c\x60");  // 長方形 in CP932
  EXPECT_EQ(tv::CmdMenuText(32800), "連続線");
  EXPECT_EQ(tv::CmdMenuText(33173), "【ｻﾌﾞﾒﾆｭｰ始め】名称を変更");  // kind 216
  // An id without a command gives an empty text, not an error.
  EXPECT_EQ(tv::CmdMenuText(1), "");
  const CommandInfo* rect = FindCommand(32812);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->name, "長方形");
  EXPECT_EQ(rect->family, 32822u);
  EXPECT_EQ(rect->strip, 417u);
  EXPECT_EQ(rect->prompt, 429u);
  EXPECT_EQ(rect->handler, "CDrawDoc::OnRectangle");
  EXPECT_EQ(rect->owner, CommandOwner::Document);
  EXPECT_EQ(String(429), "[対角長方形] 長方形の対角点を指定");
  // Command strings are "status text\ntool tip".
  EXPECT_EQ(String(33145), "グリッドを表示/非表示\nグリッド(Ctrl+G)/設定");
  // The tip is the part after the line break; a text without a break has none, as checked below.
  EXPECT_EQ(StringTipPart(String(33145)), "グリッド(Ctrl+G)/設定");
  EXPECT_EQ(StringStatusPart(String(32834)), "閉領ハッチング");
  EXPECT_EQ(StringTipPart("no break"), "");
  EXPECT_EQ(String(0), "");
  EXPECT_FALSE(HasString(999999));
  // Messages keep their line breaks and have CP932 twins.
  EXPECT_EQ(String(641),
            "対応しているプログラムがありません。\nアイコンで表示してオブジェクトを挿入しますか？");
  EXPECT_FALSE(StringCp932(641).empty());
  // Japanese text has different bytes in UTF-8 and CP932, so equal strings would mean that no
  // conversion took place.
  EXPECT_NE(StringCp932(641), String(641));
}

TEST(ResData, EveryTextHasACp932Twin) {
  for (const CommandInfo& c : Commands()) {
    EXPECT_FALSE(c.name.empty()) << c.id;
    // The name was just checked to be non-empty, so this asks for a non-empty CP932 text as well.
    EXPECT_EQ(c.name.empty(), c.nameCp932.empty()) << c.id;
    EXPECT_TRUE(HasString(c.id)) << c.id;
  }
  EXPECT_GT(Commands().size(), 800u);
  EXPECT_GT(StringCount(), 1300u);
  // Halfwidth katakana are one byte each in CP932.
  const CommandInfo* c = FindCommand(33173);
  ASSERT_NE(c, nullptr);
  // UTF-8 needs three bytes for each of these characters and CP932 one or two, so the converted
  // name must be shorter.
  EXPECT_LT(c->nameCp932.size(), c->name.size());
}

TEST(ResData, GridMenu206) {
  EXPECT_EQ(PopupTexts(206),
            (std::vector<std::string>{"OF&F", "1/&1", "1/&2", "1/&3", "1/&4", "1/&5", "1/1&0"}));
  // Matched with the texts by position: "1/&3" is the fourth entry and has id 33148. The ids skip
  // 33145, which is the command that shows or hides the grid.
  EXPECT_EQ(PopupIds(206),
            (std::vector<unsigned>{33144, 33146, 33147, 33148, 33149, 33150, 33151}));
  EXPECT_EQ(FindMenu(206)->items.front().text, "GRID");
}

TEST(ResData, UrlMenu278) {
  EXPECT_EQ(PopupTexts(278), (std::vector<std::string>{"&1 http://www.", "&2 ftp://", "&3 .co.jp",
                                                       "&4 .com", "&5 .net", "&6 .jp"}));
  EXPECT_EQ(PopupIds(278), (std::vector<unsigned>{1027, 1028, 1029, 1030, 1031, 1032}));
}

TEST(ResData, RichTextMenu237) {
  // Undo, Cut, Copy, Paste, Delete, Select All with their ids.
  std::vector<unsigned> ids;
  std::vector<std::string> texts;
  // Separators are dropped by zero id here and by "-" below. The two lists pair up afterwards, so
  // the first id, 57643, belongs to the undo text.
  for (unsigned id : PopupIds(237))
    if (id) ids.push_back(id);
  for (const std::string& t : PopupTexts(237))
    if (t != "-") texts.push_back(t);
  EXPECT_EQ(ids, (std::vector<unsigned>{57643, 57635, 57634, 57637, 57632, 57642}));
  EXPECT_EQ(texts, (std::vector<std::string>{"元に戻す(&U)", "切り取り(&T)", "コピー(&C)",
                                             "貼り付け(&P)", "削除(&D)", "すべて選択(&A)"}));
}

TEST(ResData, ToolBarMenu309) {
  const Menu* m = FindMenu(309);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->items.front().text, "ツールバー(&T)");
  auto ids = PopupIds(309);
  auto texts = PopupTexts(309);
  const std::vector<std::pair<unsigned, std::string>> want = {
      {59392, "標準(&B)"},     {33452, "図形選択(&Z)"}, {33453, "レイヤグループ(&G)"},
      {33454, "レイヤ(&L)"},   {33455, "表示(&V)"},     {33456, "測定(&Q)"},
      {33457, "既定表示(&D)"}, {33458, "非表示(&N)"}};
  // Items are looked up by id, so separators or further items between them don't matter. Only the
  // first entry's position is checked, after the loop.
  for (const auto& [id, text] : want) {
    const MenuItem* it = FindMenuItem(*m, id);
    ASSERT_NE(it, nullptr) << id;
    EXPECT_EQ(it->text, text);
  }
  EXPECT_EQ(ids.front(), 59392u);
}

TEST(ResData, CommandGroupsAndDrawMenu) {
  auto groups = CommandGroupMenus();
  ASSERT_EQ(groups.size(), 23u);
  EXPECT_EQ(groups.front(), 174u);
  EXPECT_EQ(groups.back(), 139u);
  const std::vector<std::string> titles = {"斜め線", "水平・垂直線", "平行線", "多角形"};
  // Only the first four groups are compared by name, and their order counts.
  for (std::size_t i = 0; i < titles.size(); ++i) EXPECT_EQ(FindMenu(groups[i])->name, titles[i]);
  for (unsigned g : groups) {
    const Menu* m = FindMenu(g);
    ASSERT_NE(m, nullptr) << g;
    ASSERT_FALSE(m->items.empty());
    EXPECT_EQ(m->items.front().kind, MenuItemKind::Popup);
    EXPECT_FALSE(Children(m->items.front()).empty()) << g;
  }
  EXPECT_EQ(ChooserKindMenus().size(), 47u);  // 216 last
  EXPECT_EQ(ChooserKindMenus().back(), 216u);
  // The result is an index into the group list: 3 is the fourth group, whose title is checked
  // above, and 22 is the last of the 23.
  EXPECT_EQ(FindCommandGroup(32812), 3);  // 179 多角形
  EXPECT_EQ(FindCommandGroup(32887), 22);  // 139 削除
  // A command that is in none of the groups gives -1.
  EXPECT_EQ(FindCommandGroup(57600), -1);
  const Menu* draw = FindMenu(308);
  ASSERT_NE(draw, nullptr);
  EXPECT_EQ(draw->items.front().text, "作図(&D)");
  // The main menu: File, Edit first and Help last (the draw menu goes in at position 4).
  const Menu* main = FindMenu(128);
  ASSERT_NE(main, nullptr);
  ASSERT_GE(main->items.size(), 5u);
  EXPECT_EQ(main->items[0].text, "ファイル(&F)");
  EXPECT_EQ(main->items[1].text, "編集(&E)");
  EXPECT_EQ(main->items.back().text, "ヘルプ(&H)");
  // Help: without the format help the item 33253 and the separator four from the end go.
  auto help = Children(main->items.back());
  // At least five items are needed, or the unsigned subtraction below would wrap around.
  ASSERT_GE(help.size(), 5u);
  std::size_t at = 0;
  while (at < help.size() && help[at].id != 33253) ++at;
  // Stops the test when 33253 isn't in the menu, because at would then be past the end.
  ASSERT_LT(at, help.size());
  // With 10 items at must be 5, which puts the separator at 6. Once the item is removed, the
  // separator is at 5 of 9, the fourth from the end.
  EXPECT_EQ(help.size() - 1 - 4, at)
      << "the separator after 33253 is four from the end once it is removed";
  EXPECT_EQ(help[at + 1].kind, MenuItemKind::Separator);
}

TEST(ResData, AcceleratorsAndToolBars) {
  auto main = Accelerators(128);
  // Key and modifiers must both match exactly. The result is 0 when the table has no such key,
  // which the F11 check on table 5 relies on.
  auto find = [&](const std::vector<Accelerator>& t, std::string_view key,
                  unsigned mods) -> unsigned {
    for (const Accelerator& a : t)
      if (a.key == key && a.modifiers == mods) return a.command;
    return 0;
  };
  EXPECT_EQ(find(main, "E", kModCtrl), 33125u);
  EXPECT_EQ(find(main, "T", kModCtrl), 33126u);
  EXPECT_EQ(find(main, "Q", kModCtrl), 33127u);
  EXPECT_EQ(find(main, "F2", 0), 33131u);
  EXPECT_EQ(find(main, "F10", 0), 33139u);
  EXPECT_EQ(find(main, "F11", 0), 33450u);
  auto server = Accelerators(5);
  EXPECT_EQ(find(server, "F2", 0), 33131u);
  EXPECT_EQ(find(server, "F11", 0), 0u);  // table 5 has the same keys except F11
  const std::vector<unsigned> order = {59392, 33452, 33453, 33454, 33455, 33456};
  auto bars = ToolBars();
  // Must hold before the loop, which indexes bars by the positions of order.
  ASSERT_EQ(bars.size(), 6u);
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(bars[i].barId, order[i]);
  EXPECT_EQ(FindToolBar(59392)->text, "標準");
  // The layer-group and layer bars: 16 buttons and the all-buttons 33078 / 33079.
  auto lg = FindToolBar(223)->buttons;
  // Sixteen buttons plus the one for all of them.
  ASSERT_EQ(lg.size(), 17u);
  EXPECT_EQ(lg.front(), 33039u);
  EXPECT_EQ(lg.back(), 33078u);
  EXPECT_EQ(FindToolBar(222)->buttons.back(), 33079u);
  EXPECT_EQ(FindToolBar(185)->buttons.back(), 33184u);
  EXPECT_EQ(FindToolBar(210)->buttons.back(), 33371u);
  EXPECT_EQ(FindToolBar(184)->buttons.back(), 32928u);
  for (const ToolBar& b : bars)
    for (unsigned id : b.buttons) EXPECT_TRUE(id == 0 || FindCommand(id)) << id;
}

TEST(ResData, Strips) {
  const Strip* s = FindStrip(417);
  ASSERT_NE(s, nullptr);
  // A set, because the checks below ask only whether a control is present. Further controls don't
  // make the test fail.
  std::set<unsigned> ids;
  for (const StripControl& c : s->controls) ids.insert(c.id);
  for (unsigned id : {1385u, 1420u, 1631u, 1634u, 1388u, 1527u, 1781u, 1455u})
    EXPECT_TRUE(ids.count(id)) << id;
  EXPECT_EQ(s->controls.front().id, 1385u);  // the command button leads every strip
  const Strip* idle = FindStrip(486);
  ASSERT_NE(idle, nullptr);
  std::set<unsigned> idleIds;
  for (const StripControl& c : idle->controls) idleIds.insert(c.id);
  EXPECT_TRUE(idleIds.count(1454));
  EXPECT_TRUE(idleIds.count(1453));
  // Every command's strip exists.
  for (const CommandInfo& c : Commands()) {
    // A strip of 0 means that the command has none, so there is nothing to look up.
    if (c.strip) {
      EXPECT_NE(FindStrip(c.strip), nullptr) << c.id;
    }
  }
  // An unknown id gives null, which shows that the lookups in the loop above are able to fail.
  EXPECT_EQ(FindStrip(1), nullptr);
}

}  // namespace

namespace {

TEST(ResData, EveryToolBarButtonHasAnIcon) {
  for (const tv::res::ToolBar& b : tv::res::ToolBars()) {
    for (unsigned id : b.buttons) {
      // Entries with id 0 need no icon.
      if (id == 0) continue;
      std::ifstream in(std::string(CW_SOURCE_DIR) + "/cad/res/icons/" + std::to_string(id) +
                       ".svg");
      std::string head;
      std::getline(in, head);
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      // A missing icon file leaves head empty and fails here, and so does a file with anything in
      // front of the svg tag.
      EXPECT_EQ(head.rfind("<svg ", 0), 0u) << "icon of " << id;
    }
  }
}

}  // namespace
