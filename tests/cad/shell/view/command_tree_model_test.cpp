// The command tree's rows and click rules without widgets.
#include <gtest/gtest.h>

#include <algorithm>

#include "cad/res/res.h"
#include "cad/shell/view/command_tree_model.h"
#include "platform/cp932.h"

namespace tv {
namespace {

// A parentOf of -2 accepts any parent; -1 could not serve for that, as it is the parent of
// top-level rows. The result is the first matching index, or -1.
int FindRow(const std::vector<TreeRow>& rows, int data, int parentOf = -2) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].data == data && (parentOf == -2 || rows[i].parent == parentOf))
      return static_cast<int>(i);
  return -1;
}

// Looks at top-level rows alone and compares their menu number, since the data of a group row is
// not its menu number.
int GroupRow(const std::vector<TreeRow>& rows, int menu) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].parent < 0 && rows[i].menu == menu) return static_cast<int>(i);
  return -1;
}

// Kind -11 opens a folder and -12 closes it. The entry list is flat, so nesting comes purely from
// the order of these two markers.
CommandTreeEntry Folder(const char* name) {
  CommandTreeEntry e;
  e.name = name;
  e.kind = -11;
  return e;
}
CommandTreeEntry FolderEnd() {
  CommandTreeEntry e;
  e.kind = -12;
  return e;
}
// The key '-' stands for no key, and the row text then has no suffix.
CommandTreeEntry Entry(const char* name, unsigned command = 32799, char key = '-',
                       bool shift = false) {
  CommandTreeEntry e;
  e.name = name;
  e.command = command;
  e.key = key;
  e.shift = shift;
  return e;
}

TEST(CommandTreeRows, StandardGroupsFromTheMenusInListOrder) {
  const std::vector<int> groups(BuiltInTreeGroups().begin(), BuiltInTreeGroups().end());
  // The second argument selects large icons; false gives the groups together with their command
  // rows.
  const auto rows = BuildStandardRows(groups, false);
  std::vector<int> order;
  for (const TreeRow& r : rows)
    if (r.parent < 0) order.push_back(r.menu);
  EXPECT_EQ(order, groups);
  // A group: the caption of its menu's pop-up without the mnemonic, its
  // image (position + 1) as data; its rows the pop-up's commands.
  const TreeRow& first = rows[0];
  EXPECT_EQ(first.text, "斜め線");
  EXPECT_EQ(first.image, 1);
  EXPECT_EQ(first.data, 1);
  // The first group comes from menu 174. The expected commands are read from the resource itself,
  // so the test follows changes to that menu's contents.
  const res::Menu* m = res::FindMenu(174);
  ASSERT_NE(m, nullptr);
  std::vector<int> expected, got;
  // Children of the menu's first pop-up, in order; entries that are not of kind Item get no row
  // and are left out here too.
  for (const res::MenuItem& it : res::Children(m->items.front()))
    if (it.kind == res::MenuItemKind::Item) expected.push_back(static_cast<int>(it.id));
  // A row's parent is an index into the same vector, so 0 means the first group.
  for (const TreeRow& r : rows)
    if (r.parent == 0) {
      got.push_back(r.data);
      EXPECT_EQ(r.image, 1);
      EXPECT_FALSE(r.text.empty());
    }
  EXPECT_EQ(got, expected);
  // Image 23 means menu 139 has index 22 in the built-in list.
  EXPECT_EQ(rows[static_cast<size_t>(GroupRow(rows, 139))].image, 23);
}

// The rows of a group tell its commands apart: no two rows of one group
// read the same, and no text carries a stray half-width voiced mark.
TEST(CommandTreeRows, RowsOfAGroupReadDifferently) {
  const std::vector<int> groups(BuiltInTreeGroups().begin(), BuiltInTreeGroups().end());
  const auto rows = BuildStandardRows(groups, false);
  for (std::size_t g = 0; g < rows.size(); ++g) {
    // Command rows are passed over; g then stands for a group, and its texts are gathered by
    // comparing parent with g.
    if (rows[g].parent >= 0) continue;
    std::vector<std::string> texts;
    for (const TreeRow& r : rows)
      if (r.parent == static_cast<int>(g)) texts.push_back(r.text);
    for (const std::string& t : texts) {
      // Each text finds itself once, so a count of 2 or more means two rows read alike.
      EXPECT_EQ(std::count(texts.begin(), texts.end(), t), 1) << rows[g].text << ": " << t;
      EXPECT_EQ(t.find("ﾞ"), std::string::npos) << rows[g].text << ": " << t;
    }
  }
  EXPECT_NE(FindRow(rows, 32984), -1);
  EXPECT_EQ(rows[static_cast<size_t>(FindRow(rows, 32809))].text, "中線");
  EXPECT_EQ(rows[static_cast<size_t>(FindRow(rows, 32831))].text, "対角ハッチング");
}

TEST(CommandTreeRows, LargeIconsMissingMenusAndTheEndOfTheList) {
  // 999 has no menu, and the 0 ends the list, so the 174 behind it must not appear.
  const std::vector<int> groups = {175, 999, 0, 174};
  const auto small = BuildStandardRows(groups, false);
  const int missing = GroupRow(small, 999);
  ASSERT_GE(missing, 0);
  EXPECT_EQ(small[static_cast<size_t>(missing)].text, "");
  EXPECT_EQ(small[static_cast<size_t>(missing)].image, 24);  // after the last built-in group
  EXPECT_EQ(GroupRow(small, 174), -1);  // the list ends at 0
  const auto large = BuildStandardRows(groups, true);
  // With large icons each of the two groups before the 0 becomes a single row without text, the
  // missing menu included, and no command rows follow.
  ASSERT_EQ(large.size(), 2u);
  for (const TreeRow& r : large) {
    EXPECT_EQ(r.parent, -1);
    EXPECT_EQ(r.text, "");
  }
  // The image follows the place in the built-in list, not in the given one: 175 comes first here
  // but is the second built-in group.
  EXPECT_EQ(large[0].image, 2);
}

TEST(CommandTreeRows, EntryTextsAndImages) {
  struct Case {
    CommandTreeEntry e;
    TreeMode mode;
    const char* text;
    int image;
  };
  // A key with shift is shown in angle brackets, as in "<A>", and one without in round ones, as in
  // "(3)".
  CommandTreeEntry param = Entry("線", 32799, 'A', true);
  param.hasParam = true;
  CommandTreeEntry layers = Entry("表示", 0, '1');
  layers.kind = -20;
  CommandTreeEntry web = Entry("site", 0);
  web.linkKind = 1;
  CommandTreeEntry odd = Entry("odd", 0);
  odd.linkKind = 40;
  // Custom mode picks the image from the command, hasParam and kind, launcher mode from linkKind.
  // Link kind 1 gives kTreeImageFirstLink + 1, while 40 falls back to the unknown-link image.
  const Case cases[] = {
      {param, TreeMode::Custom, "線<A>", kTreeImageParam},
      {Entry("円", 32836, '3'), TreeMode::Custom, "円(3)", kTreeImageCommand},
      {Entry("なし", 0), TreeMode::Custom, "なし", kTreeImageNoCommand},
      {layers, TreeMode::Custom, "表示(1)", kTreeImageViewLayers},
      {web, TreeMode::Launcher, "site", kTreeImageFirstLink + 1},
      {Entry("x", 0), TreeMode::Launcher, "x", kTreeImageUnknownLink},
      {odd, TreeMode::Launcher, "odd", kTreeImageUnknownLink},
  };
  for (const Case& c : cases) {
    CommandTreeEntry e = c.e;
    // Entries hold their names in CP932 and rows hold UTF-8, so the literals are converted before
    // the call while the expected text is not.
    e.name = cw::Utf8ToCp932(e.name);
    CommandTreeList list{"/home/u/sets/my.cst", {e}, {}};
    const auto rows = BuildEntryRows(list, c.mode);
    // The root row, named after the file without its folder, plus the one entry.
    ASSERT_EQ(rows.size(), 2u) << c.text;
    EXPECT_EQ(rows[0].text, "my.cst");
    EXPECT_EQ(rows[1].text, c.text);
    EXPECT_EQ(rows[1].image, c.image) << c.text;
    EXPECT_EQ(rows[1].data, 1);
  }
  // Names are cut to 127 bytes with the key text.
  CommandTreeEntry longName = Entry("", 32799, 'B');
  longName.name = std::string(126, 'n');
  // 126 letters and "(B)" would make 129 bytes; the cut at 127 keeps the opening bracket and drops
  // "B)".
  std::string cut(126, 'n');
  cut += '(';
  EXPECT_EQ(EntryRowText(longName), cut);
  // No file: no tree.
  EXPECT_TRUE(BuildEntryRows(CommandTreeList{"", {Entry("a")}, {}}, TreeMode::Custom).empty());
}

TEST(CommandTreeRows, FoldersNestAtMostFiveDeepAndLinkedEntriesFollow) {
  CommandTreeList list;
  list.fileName = "set.cst";
  // Six folders are opened inside each other, one more than the tree nests.
  for (const char* f : {"F1", "F2", "F3", "F4", "F5", "F6"}) list.main.push_back(Folder(f));
  list.main.push_back(Entry("deep"));
  for (int i = 0; i < 6; ++i) list.main.push_back(FolderEnd());
  list.main.push_back(FolderEnd());  // one end too many stays at the root
  list.main.push_back(Entry("top"));
  list.linked = {Entry("l0"), Entry("l1")};
  const auto rows = BuildEntryRows(list, TreeMode::Custom);
  const auto rowOf = [&](const std::string& text) {
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].text == text) return static_cast<int>(i);
    return -1;
  };
  EXPECT_EQ(rows[static_cast<size_t>(rowOf("F1"))].parent, 0);
  EXPECT_EQ(rows[static_cast<size_t>(rowOf("F5"))].parent, rowOf("F4"));
  // At the limit a new folder takes the place of the current one instead of going deeper, so what
  // follows it, such as "deep", lands in F6 and not in F5.
  EXPECT_EQ(rows[static_cast<size_t>(rowOf("F6"))].parent, rowOf("F4"));  // beside F5
  EXPECT_EQ(rows[static_cast<size_t>(rowOf("deep"))].parent, rowOf("F6"));
  EXPECT_EQ(rows[static_cast<size_t>(rowOf("F1"))].image, kTreeImageFolder);
  EXPECT_EQ(rows[static_cast<size_t>(rowOf("F1"))].selectedImage, kTreeImageOpenFolder);
  // Folders carry data 0, which RunTreeItem ignores.
  EXPECT_EQ(rows[static_cast<size_t>(rowOf("F1"))].data, 0);
  // Folder markers count in the index: F1 to F6 take 0 to 5, so "deep" is 6.
  EXPECT_EQ(rows[static_cast<size_t>(rowOf("deep"))].data, 7);  // index 6 + 1
  EXPECT_EQ(rows[static_cast<size_t>(rowOf("top"))].parent, 0);
  EXPECT_EQ(rows[static_cast<size_t>(rowOf("l0"))].parent, 0);
  // Linked entries are numbered from 10001, which keeps them apart from main entries in the same
  // field.
  EXPECT_EQ(rows[static_cast<size_t>(rowOf("l0"))].data, 10001);
  EXPECT_EQ(rows[static_cast<size_t>(rowOf("l1"))].data, 10002);
  EXPECT_GT(rowOf("l0"), rowOf("top"));
}

TEST(CommandTreeRows, HitZones) {
  struct Case {
    TreeMode mode;
    bool large;
    int x, left, right;
    bool hit;
  };
  // Custom and launcher rows are hit from x = 16 to the right edge, both included, whatever the
  // left edge is: with left 40, 16 still hits, and with left 0, 10 misses. Large icons are hit
  // from left to left + 20, ignoring the right edge. Small standard rows are hit from 0 to the
  // right edge.
  const Case cases[] = {
      {TreeMode::Custom, false, 15, 20, 100, false},  {TreeMode::Custom, false, 16, 20, 100, true},
      {TreeMode::Custom, false, 100, 20, 100, true},  {TreeMode::Custom, false, 101, 20, 100, false},
      {TreeMode::Launcher, false, 16, 40, 90, true},  {TreeMode::Launcher, false, 10, 0, 90, false},
      {TreeMode::Standard, true, 19, 20, 100, false}, {TreeMode::Standard, true, 20, 20, 100, true},
      {TreeMode::Standard, true, 40, 20, 100, true},  {TreeMode::Standard, true, 41, 20, 100, false},
      {TreeMode::Standard, false, 0, 20, 100, true},  {TreeMode::Standard, false, 100, 20, 100, true},
      {TreeMode::Standard, false, 101, 20, 100, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TreeRowHit(c.mode, c.large, c.x, c.left, c.right), c.hit)
        << static_cast<int>(c.mode) << ' ' << c.large << ' ' << c.x;
}

TEST(CommandTreeClicks, StandardGroupsCloseEachOtherWithCollapse) {
  const std::vector<int> groups = {174, 175, 176};
  // Run once with each setting, as the same clicks must leave a different group open.
  for (bool collapse : {true, false}) {
    CommandTreeState s(TreeMode::Standard);
    s.options.collapse = collapse;
    s.SetRows(BuildStandardRows(groups, false));
    const int g0 = GroupRow(s.Rows(), 174), g1 = GroupRow(s.Rows(), 175),
              g2 = GroupRow(s.Rows(), 176);
    // "Expand": the first group is open when built, but not remembered.
    EXPECT_TRUE(s.IsOpen(g0));
    EXPECT_EQ(s.Image(g0), kTreeOpenGroupImage);
    EXPECT_EQ(s.Remembered(), -1);
    EXPECT_EQ(s.Click(g1).kind, TreeAction::Kind::Expand);
    // Even with collapse on, the first group survives this click: the rule closes the remembered
    // group, and none was remembered yet.
    EXPECT_TRUE(s.IsOpen(g0));
    EXPECT_EQ(s.Image(g1), kTreeOpenGroupImage);
    EXPECT_EQ(s.Remembered(), g1);
    s.Click(g2);
    // Now g1 is the remembered group, so collapse closes it and gives back its own image 2;
    // without collapse it stays open.
    EXPECT_EQ(s.IsOpen(g1), !collapse);
    EXPECT_EQ(s.Image(g1), collapse ? 2 : kTreeOpenGroupImage);
    EXPECT_TRUE(s.IsOpen(g2));
    // Closing by the button gives back the group image.
    s.Closed(g2);
    EXPECT_FALSE(s.IsOpen(g2));
    EXPECT_EQ(s.Image(g2), 3);
  }
}

TEST(CommandTreeClicks, ExpandOffLargeIconsAndBuilding) {
  CommandTreeState s(TreeMode::Standard);
  // Set before SetRows, because the first group is opened when the rows are taken over.
  s.options.expand = false;
  s.SetRows(BuildStandardRows(std::vector<int>{174, 175}, false));
  EXPECT_FALSE(s.IsOpen(0));
  // A command row runs; nothing while building.
  const int leaf = 1;
  ASSERT_EQ(s.Rows()[leaf].parent, 0);
  TreeAction a = s.Click(leaf);
  EXPECT_EQ(a.kind, TreeAction::Kind::Run);
  EXPECT_EQ(a.data, s.Rows()[leaf].data);
  s.building = true;
  EXPECT_EQ(s.Click(leaf).kind, TreeAction::Kind::None);
  s.building = false;

  // Large icons: one icon per group, "Expand" counts as off, a click
  // opens the group's menu beside the icon.
  CommandTreeState big(TreeMode::Standard);
  // Large icons have to be chosen in two places: this option steers clicks, while the flag of
  // BuildStandardRows shapes the rows.
  big.options.large = true;
  big.SetRows(BuildStandardRows(std::vector<int>{174, 169}, true));
  EXPECT_FALSE(big.IsOpen(0));
  a = big.Click(1);
  EXPECT_EQ(a.kind, TreeAction::Kind::GroupMenu);
  // A left click offers the group's own menu, 169, whereas a right click on the same icon gives
  // 249.
  EXPECT_EQ(a.menu, 169u);
  EXPECT_TRUE(a.besideIcon);
  EXPECT_EQ(big.RightClick(1, 5).menu, 249u);  // with its recent-file sub-menus
}

TEST(CommandTreeClicks, OnlyTopLevelFoldersCloseEachOther) {
  CommandTreeList list{"set.cst",
                       {Folder("A"), Folder("A1"), Entry("a"), FolderEnd(), FolderEnd(), Folder("B"),
                        Entry("b"), FolderEnd()},
                       {}};
  CommandTreeState s(TreeMode::Custom);
  s.options.expand = false;  // the root opens anyway
  s.SetRows(BuildEntryRows(list, TreeMode::Custom));
  EXPECT_TRUE(s.IsOpen(0));
  // Folder ends produce no rows, so the order is root 0, A 1, A1 2, a 3, B 4, b 5.
  const int a = 1, a1 = 2, b = 4;
  ASSERT_EQ(s.Rows()[b].text, "B");
  s.Click(a);
  EXPECT_EQ(s.Image(a), kTreeImageOpenFolder);
  EXPECT_EQ(s.Remembered(), a);
  s.Click(a1);  // not directly under the root: A stays open and remembered
  EXPECT_TRUE(s.IsOpen(a));
  EXPECT_TRUE(s.IsOpen(a1));
  EXPECT_EQ(s.Remembered(), a);
  s.Opened(b);  // opened by its button: the same rule
  EXPECT_FALSE(s.IsOpen(a));
  EXPECT_EQ(s.Image(a), kTreeImageFolder);
  EXPECT_EQ(s.Remembered(), b);
  s.Closed(b);
  EXPECT_EQ(s.Image(b), kTreeImageFolder);
}

TEST(CommandTreeClicks, RightClicks) {
  CommandTreeState standard(TreeMode::Standard);
  standard.SetRows(BuildStandardRows(std::vector<int>{169, 166, 174}, false));
  const auto& rows = standard.Rows();
  const int part = FindRow(rows, 32918);
  const int ext = FindRow(rows, 33191);
  ASSERT_GE(part, 0);
  ASSERT_GE(ext, 0);
  // The second argument is the x position. Up to 16 it lies on the icon and gives the recent menu;
  // 17 is already beside it and runs the command.
  TreeAction a = standard.RightClick(part, 10);
  EXPECT_EQ(a.kind, TreeAction::Kind::RecentMenu);
  EXPECT_EQ(a.menu, 239u);
  EXPECT_EQ(standard.RightClick(ext, 16).menu, 241u);
  a = standard.RightClick(part, 17);  // right of the icon: runs, then the custom tab
  EXPECT_EQ(a.kind, TreeAction::Kind::Run);
  EXPECT_EQ(a.data, 32918);
  EXPECT_EQ(a.postTab, kCmdCustomTreeTab);
  // With this option off the command still runs, but no change of tab is posted.
  standard.options.switchTab = false;
  EXPECT_EQ(standard.RightClick(part, 17).postTab, 0u);
  // Group 166 has a separate right-click menu, 247, while 174 shows the same menu number as the
  // group itself.
  EXPECT_EQ(standard.RightClick(GroupRow(rows, 166), 30).menu, 247u);
  EXPECT_EQ(standard.RightClick(GroupRow(rows, 174), 30).menu, 174u);
  // Row -1 means that no row was hit, which brings up the menu of the tab.
  a = standard.RightClick(-1, 30);
  EXPECT_EQ(a.kind, TreeAction::Kind::TabMenu);
  EXPECT_EQ(a.menu, 186u);

  CommandTreeList list{"set.cst", {Folder("A"), Entry("a"), FolderEnd()}, {Entry("l")}};
  CommandTreeState custom(TreeMode::Custom);
  custom.SetRows(BuildEntryRows(list, TreeMode::Custom));
  // The rows are root 0, folder A 1, a 2 and the linked l 3. Entry a has index 1 in the main list,
  // hence data 2.
  a = custom.RightClick(2, 40);
  EXPECT_EQ(a.kind, TreeAction::Kind::Run);
  EXPECT_EQ(a.data, 2);
  // The tab to switch to depends on the current one: standard leads to custom, custom to standard,
  // and launcher to custom.
  EXPECT_EQ(a.postTab, kCmdStandardTreeTab);
  EXPECT_EQ(custom.RightClick(1, 40).menu, 193u);  // a folder: the tab menu
  EXPECT_EQ(custom.RightClick(-1, 40).menu, 193u);
  CommandTreeState launcher(TreeMode::Launcher);
  launcher.SetRows(BuildEntryRows(list, TreeMode::Launcher));
  EXPECT_EQ(launcher.RightClick(3, 40).postTab, kCmdCustomTreeTab);
  EXPECT_EQ(launcher.RightClick(3, 40).data, 10001);
  EXPECT_EQ(launcher.RightClick(-1, 0).menu, 196u);
}

TEST(CommandTreeRun, ItemsRunAsPostedCommands) {
  std::vector<unsigned> posted, sent, history;
  std::vector<std::pair<std::string, unsigned>> steps;
  int customIndex = -1, launcherIndex = -1, historyMax = 0;
  bool recording = false;
  TreeRunHooks h;
  h.post = [&](unsigned id) { posted.push_back(id); };
  h.send = [&](unsigned id) { sent.push_back(id); };
  h.setCustomRunIndex = [&](int i) { customIndex = i; };
  h.setLauncherRunIndex = [&](int i) { launcherIndex = i; };
  h.historyMax = [&] { return historyMax; };
  h.addHistory = [&](unsigned id) { history.push_back(id); };
  h.macroRecording = [&] { return recording; };
  h.appendMacroStep = [&](const std::string& n, unsigned id) { steps.emplace_back(n, id); };

  // Data 0 belongs to roots and folders, so nothing may be posted.
  RunTreeItem(TreeMode::Custom, 0, h);
  EXPECT_TRUE(posted.empty());
  RunTreeItem(TreeMode::Custom, 3, h);
  // Row data counts from 1 and the run index from 0, so 3 becomes 2. Linked entries keep their
  // offset: 10001 becomes 10000.
  EXPECT_EQ(customIndex, 2);
  RunTreeItem(TreeMode::Custom, 10001, h);
  EXPECT_EQ(customIndex, 10000);
  RunTreeItem(TreeMode::Launcher, 10003, h);
  EXPECT_EQ(launcherIndex, 10002);
  // Custom and launcher items do not post their own command. They hand over the index through a
  // hook and post one shared command per mode, 33105 or 33157.
  EXPECT_EQ(posted, (std::vector<unsigned>{33105, 33105, 33157}));
  posted.clear();
  RunTreeItem(TreeMode::Standard, 32812, h);  // history maximum 0 records nothing
  EXPECT_TRUE(history.empty());
  historyMax = 10;
  recording = true;
  // The same command again, now with history and recording on: it is added to the history, 32830
  // is sent and one macro step is appended.
  RunTreeItem(TreeMode::Standard, 32812, h);
  EXPECT_EQ(history, std::vector<unsigned>{32812});
  EXPECT_EQ(sent, std::vector<unsigned>{32830});
  ASSERT_EQ(steps.size(), 1u);
  // The step is named by the CP932 menu text, cut to 18 bytes.
  EXPECT_EQ(steps[0].first, std::string(CmdMenuTextCp932(32812)).substr(0, 18));
  // Both runs post the command itself; neither the history limit nor recording holds it back.
  EXPECT_EQ(posted, (std::vector<unsigned>{32812, 32812}));
}

TEST(CommandTreeRun, CutCp932KeepsDoubleByteCharacters) {
  // Two single bytes, then characters of two bytes each. A limit of 3 would split the first of
  // these, so the cut falls back to 2, while 4 keeps it whole.
  const std::string t = cw::Utf8ToCp932("ab長方形");
  EXPECT_EQ(CutCp932(t, 3), "ab");
  EXPECT_EQ(CutCp932(t, 4), t.substr(0, 4));
  EXPECT_EQ(CutCp932(t, 100), t);
}

TEST(CommandTreeSettings, ListsActOnTheTreeListAtOnce) {
  // Zero-filled, so the first 0 after the entries marks the end of the list.
  std::array<int, kTreeListSize> tree{};
  tree[0] = 175;
  tree[1] = 174;
  // Works on the given array directly, as the checks on tree after Add show; the array has to
  // outlive this object.
  UserTreeLists l(tree);
  // The 23 built-in groups less the two already in the tree.
  EXPECT_EQ(l.Available().size(), 21u);
  EXPECT_EQ(l.Available().front(), 176);
  EXPECT_FALSE(l.Changed());
  // Takes the first available group, 176, and returns its new position at the end of the tree.
  EXPECT_EQ(l.Add(0), 2);
  EXPECT_EQ(tree[2], 176);
  EXPECT_EQ(tree[3], 0);
  EXPECT_EQ(l.MoveUp(2), 1);
  EXPECT_EQ(l.Tree(), (std::vector<int>{175, 176, 174}));
  EXPECT_FALSE(l.CanMoveUp(0));
  EXPECT_FALSE(l.CanMoveDown(2));
  // Add left 20 available groups at indexes 0 to 19, so the removed one is appended at 20. The
  // available list is therefore not kept in built-in order.
  EXPECT_EQ(l.Remove(0), 20);  // to the end of the available list
  EXPECT_EQ(l.Available().back(), 175);
  EXPECT_TRUE(l.Changed());
  l.Remove(0);
  // The tree was 176, 174 before the second removal; with 174 alone left, removing is refused.
  EXPECT_FALSE(l.CanRemove());
  EXPECT_EQ(l.Remove(0), -1);  // the last group stays
  l.Standard();
  EXPECT_EQ(l.Tree(), std::vector<int>(BuiltInTreeGroups().begin(), BuiltInTreeGroups().end()));
  // Restoring the standard list uses up the available groups, so there is nothing left to add.
  EXPECT_FALSE(l.CanAdd());
}

TEST(CommandTreeSettings, LargeIconsAreTakenEvenOnCancel) {
  struct Case {
    bool ok;
    bool listChanged;
    int large;
    bool rebuild, saveGroups;
    int collapse;
  };
  const Case cases[] = {
      {false, false, 1, true, false, 1},  // cancel after ticking large: still large
      {false, true, 0, true, true, 1},  // cancel after adding a group: kept, rebuilt
      {true, false, 0, false, false, 0},  // OK: the options, no rebuild
      {false, false, 0, false, false, 1},
  };
  for (const Case& c : cases) {
    // Fresh for each row, because ApplyTreeSettings writes into it.
    TreeSettingsValues app;  // large 0, collapse 1
    TreeSettingsValues dialog = app;
    dialog.large = c.large;
    // Differs from the stored 1, so the expected collapse shows whether the dialog's options were
    // taken: 0 after OK, 1 after cancel.
    dialog.collapse = 0;
    const TreeSettingsOutcome out = ApplyTreeSettings(c.ok, dialog, c.listChanged, app);
    EXPECT_EQ(app.large, c.large);
    EXPECT_EQ(app.collapse, c.collapse);
    // In these rows a rebuild follows from a changed icon size or a changed list, whichever button
    // closed the dialog; groups are saved for a changed list alone.
    EXPECT_EQ(out.rebuild, c.rebuild);
    EXPECT_EQ(out.saveGroups, c.saveGroups);
  }
}

}  // namespace
}  // namespace tv
