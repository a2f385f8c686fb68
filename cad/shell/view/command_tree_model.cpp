/*
 * Builds the rows of the command trees and decides what clicks on them do, without touching a
 * widget. The Build functions turn menu resources or entry lists into a flat vector in which rows
 * name their parent by index, and SetRows hands that vector to CommandTreeState. Click and
 * RightClick return a TreeAction for the pane to carry out, and RunTreeItem turns the data of a
 * Run action into hook calls. Row indexes link the rows, the open flags and the remembered group,
 * so they hold only until the next SetRows. The settings part edits the zero-terminated group list
 * in place and merges the dialog's options into the application's.
 */
#include "cad/shell/view/command_tree_model.h"

#include <algorithm>
#include <array>

#include "cad/res/res.h"
#include "platform/cp932.h"
#include "platform/mbcs.h"

namespace tv {

namespace {

// The order matters: a group's position + 1 is its image number, so 153 at index 5 has image 6.
// Moving an entry changes the images as well as the standard order.
constexpr std::array<int, 23> kBuiltInGroups = {174, 175, 176, 179, 144, 153, 177, 182,
                                                178, 181, 171, 180, 157, 267, 161, 170,
                                                169, 166, 167, 156, 154, 172, 139};

constexpr int kCustomFolder = -11;
constexpr int kCustomFolderEnd = -12;
constexpr int kCustomViewLayers = -20;
// Counted in CP932 bytes, so texts are cut before they are converted to UTF-8.
constexpr std::size_t kRowTextBytes = 127;

constexpr unsigned kCmdOpenPartFile = 32918;
constexpr unsigned kCmdOpenParametricFile = 32971;
constexpr unsigned kCmdExternalTransform = 33191;

// A menu text as a tree shows it: without the key text after a tab, the
// mnemonic "(&X)" and single '&' marks ("&&" stays one '&').
std::string PlainMenuText(std::string_view t) {
  if (const auto tab = t.find('\t'); tab != std::string_view::npos) t = t.substr(0, tab);
  std::string s(t);
  // After an erase p stays where it is, as the following text has moved up to it.
  // "開く(&O)...\tCtrl+O" loses the tab part first and then the four bytes "(&O)", which leaves
  // "開く...".
  for (std::size_t p = s.find("(&"); p != std::string::npos; p = s.find("(&", p)) {
    if (p + 3 < s.size() && s[p + 3] == ')')
      s.erase(p, 4);
    else
      ++p;
  }
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      // The second '&' of a pair is skipped here, so "A && B" gives "A & B"; a single mark adds
      // nothing.
      if (i + 1 < s.size() && s[i + 1] == '&') out += '&', ++i;
      continue;
    }
    out += s[i];
  }
  return out;
}

std::string ItemText(const res::MenuItem& it) {
  // An item without its own text falls back to the name in the command table.
  if (!it.text.empty()) return PlainMenuText(it.text);
  if (const res::CommandInfo* c = res::FindCommand(it.id)) return std::string(c->name);
  return {};
}

std::string FileNameOnly(const std::string& path) {
  // The path is UTF-8, where a backslash byte cannot be part of a longer character, so a plain
  // byte search is enough.
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::span<const int> BuiltInTreeGroups() { return kBuiltInGroups; }

int TreeGroupImage(int menuId) {
  const auto it = std::find(kBuiltInGroups.begin(), kBuiltInGroups.end(), menuId);
  return static_cast<int>(it - kBuiltInGroups.begin()) + 1;
}

std::string CutCp932(std::string_view text, std::size_t n) {
  std::size_t i = 0;
  while (i < text.size()) {
    // A lead byte at the very end of the text counts as one byte. With two double-byte characters
    // and n = 3, the first takes i to 2 and the second would reach 4, so 2 bytes are kept.
    const std::size_t w = cw::IsDBCSLeadByte(text[i]) && i + 1 < text.size() ? 2 : 1;
    if (i + w > n) break;
    i += w;
  }
  return std::string(text.substr(0, i));
}

std::vector<TreeRow> BuildStandardRows(std::span<const int> groups, bool large) {
  std::vector<TreeRow> rows;
  for (int g : groups) {
    if (g == 0) break;
    TreeRow group;
    // The image is stored in data as well, because opening a group overwrites image and closing it
    // restores the number from data.
    group.image = group.selectedImage = group.data = TreeGroupImage(g);
    group.menu = g;
    const res::Menu* m = g > 0 ? res::FindMenu(static_cast<unsigned>(g)) : nullptr;
    const res::MenuItem* popup = nullptr;
    if (m)
      for (const res::MenuItem& it : m->items)
        if (it.kind == res::MenuItemKind::Popup) {
          popup = &it;
          break;
        }
    if (popup && !large) group.text = PlainMenuText(popup->text);
    const int parent = static_cast<int>(rows.size());
    rows.push_back(std::move(group));
    // With large icons a group gets no child rows, which is what makes Click open its menu instead
    // of expanding it.
    if (!popup || large) continue;
    for (const res::MenuItem& it : res::Children(*popup)) {
      // Separators and nested pop-ups give no row, nor does an item without a command id.
      if (it.kind != res::MenuItemKind::Item || it.id == 0) continue;
      TreeRow r;
      r.parent = parent;
      r.text = ItemText(it);
      // The parent is looked up by index, since push_back may move the rows in memory and a kept
      // reference would dangle.
      r.image = r.selectedImage = rows[static_cast<size_t>(parent)].image;
      r.data = static_cast<int>(it.id);
      rows.push_back(std::move(r));
    }
  }
  return rows;
}

std::string EntryRowText(const CommandTreeEntry& e) {
  std::string t = e.name;
  if (e.key != '-' && e.key != 0) {
    t += e.shift ? '<' : '(';
    t += e.key;
    t += e.shift ? '>' : ')';
  }
  // The key is added before the cut, so a long name loses its key text first: 126 single-byte
  // characters with "(L)" make 129 bytes, and just the "(" of the key survives.
  return CutCp932(t, kRowTextBytes);
}

std::vector<TreeRow> BuildEntryRows(const CommandTreeList& list, TreeMode mode) {
  std::vector<TreeRow> rows;
  if (list.fileName.empty()) return rows;
  TreeRow root;
  root.text = FileNameOnly(list.fileName);
  root.image = root.selectedImage = kTreeImageFolder;
  rows.push_back(std::move(root));
  // parents[d] is the row that takes entries at depth d; parents[0] is the root row 0. Both
  // parents and d are shared by the two walks, so a folder left open in main also takes the linked
  // entries.
  int parents[kTreeMaxDepth + 1] = {0};
  int d = 0;
  const auto walk = [&](const std::vector<CommandTreeEntry>& entries, int dataBase) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const CommandTreeEntry& e = entries[i];
      if (e.kind == kCustomFolderEnd) {
        // A surplus folder end stays at the root level. The marker adds no row but still counts in
        // i, so data keeps matching the position in the list.
        d = std::max(d - 1, 0);
        continue;
      }
      TreeRow r;
      if (e.kind == kCustomFolder) {
        // At depth 5 another folder stays at 5 and hangs under parents[4], beside the folder it
        // was nested in.
        d = std::min(d + 1, kTreeMaxDepth);
        r.parent = parents[d - 1];
        r.text = cw::Cp932ToUtf8(CutCp932(e.name, kRowTextBytes));
        r.image = kTreeImageFolder;
        r.selectedImage = kTreeImageOpenFolder;
        parents[d] = static_cast<int>(rows.size());
        rows.push_back(std::move(r));
        continue;
      }
      r.parent = parents[d];
      r.text = cw::Cp932ToUtf8(EntryRowText(e));
      if (mode == TreeMode::Launcher) {
        // Link kinds 0 to 19 map to images 7 to 26; a negative or larger kind gets the last image.
        r.image = e.linkKind >= 0 && e.linkKind + kTreeImageFirstLink < kTreeImageUnknownLink
                      ? e.linkKind + kTreeImageFirstLink
                      : kTreeImageUnknownLink;
      } else if (e.kind == kCustomViewLayers) {
        r.image = kTreeImageViewLayers;
      } else if (e.command == 0) {
        r.image = kTreeImageNoCommand;
      } else {
        r.image = e.hasParam ? kTreeImageParam : kTreeImageCommand;
      }
      r.selectedImage = r.image;
      // Main entry 2 gets data 3 and linked entry 2 gets 10003. Starting at 1 leaves 0 for the
      // root and folder rows, which run nothing. The ranges stay apart as long as main has at most
      // 10000 entries.
      r.data = static_cast<int>(i) + dataBase;
      rows.push_back(std::move(r));
    }
  };
  walk(list.main, 1);
  walk(list.linked, kTreeLinkedData);
  return rows;
}

bool TreeRowHit(TreeMode mode, bool large, int x, int rowLeft, int rowRight) {
  if (mode != TreeMode::Standard) return x >= kTreeSmallIcon && x <= rowRight;
  // The right edge is exclusive here, so a row starting at 0 is hit from x 0 to 20; the text rows
  // include their right end.
  if (large) return x >= rowLeft && x < rowLeft + kTreeLargeIcon;
  return x >= 0 && x <= rowRight;
}

// ---- click rules -----------------------------------------------------------------------

void CommandTreeState::SetRows(std::vector<TreeRow> rows) {
  building = true;
  rows_ = std::move(rows);
  open_.assign(rows_.size(), false);
  // The old index would point into the replaced rows. The row opened below is not remembered, so
  // CloseRemembered has nothing to close until another opening. The options are read here and must
  // be set beforehand.
  remembered_ = -1;
  const bool expand = mode_ != TreeMode::Standard || (options.expand && !options.large);
  if (expand && !rows_.empty() && HasChildren(0)) {
    open_[0] = true;
    if (mode_ == TreeMode::Standard) rows_[0].image = kTreeOpenGroupImage;
  }
  building = false;
}

// Scanning starts after the row because parents come before their children. The row must be valid:
// -1 would match the root rows, so Click and RightClick check the range first.
bool CommandTreeState::HasChildren(int row) const {
  for (std::size_t i = static_cast<size_t>(row) + 1; i < rows_.size(); ++i)
    if (rows_[i].parent == row) return true;
  return false;
}

// True for direct children of a root row, not for the root itself or for deeper rows.
bool CommandTreeState::UnderRoot(int row) const {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return false;
  const int p = rows_[static_cast<size_t>(row)].parent;
  return p >= 0 && rows_[static_cast<size_t>(p)].parent < 0;
}

// Closes the previously opened group when another one opens. In the custom and launcher trees this
// applies between folders directly below the root; opening a nested folder must not close the
// folder around it.
void CommandTreeState::CloseRemembered(int opening) {
  if (!options.collapse || remembered_ < 0 || remembered_ == opening) return;
  TreeRow& r = rows_[static_cast<size_t>(remembered_)];
  if (mode_ == TreeMode::Standard) {
    // data holds the group's own image: a group with data 3 shows image 0 while open and gets 3
    // back.
    r.image = r.data;
    open_[static_cast<size_t>(remembered_)] = false;
    remembered_ = -1;
  } else if (UnderRoot(opening) && UnderRoot(remembered_)) {
    r.image = kTreeImageFolder;
    open_[static_cast<size_t>(remembered_)] = false;
  }
}

void CommandTreeState::Remember(int row) {
  if (building) return;
  if (mode_ == TreeMode::Standard || UnderRoot(row)) remembered_ = row;
}

void CommandTreeState::OpenRow(int row) {
  // This must come before Remember, which overwrites the index of the group to close.
  if (options.collapse) CloseRemembered(row);
  TreeRow& r = rows_[static_cast<size_t>(row)];
  r.image = mode_ == TreeMode::Standard ? kTreeOpenGroupImage : kTreeImageOpenFolder;
  open_[static_cast<size_t>(row)] = true;
  Remember(row);
}

TreeAction CommandTreeState::Click(int row) {
  TreeAction a;
  if (building || row < 0 || row >= static_cast<int>(rows_.size())) return a;
  a.row = row;
  const TreeRow& r = rows_[static_cast<size_t>(row)];
  // A row with children is opened, never toggled: clicking an open group leaves it open.
  if (HasChildren(row)) {
    OpenRow(row);
    a.kind = TreeAction::Kind::Expand;
    return a;
  }
  if (mode_ == TreeMode::Standard && r.parent < 0) {
    // A group row without rows: with large icons its menu opens beside
    // the icon; a group whose menu is missing has nothing to run.
    if (options.large && r.menu != 0) {
      a.kind = TreeAction::Kind::GroupMenu;
      a.menu = static_cast<unsigned>(r.menu);
      a.besideIcon = true;
    }
    return a;
  }
  // An empty folder or a lone root row also gets here with data 0, which RunTreeItem ignores.
  a.kind = TreeAction::Kind::Run;
  a.data = r.data;
  return a;
}

unsigned CommandTreeState::GroupMenu(int menu, bool withRecent) {
  if (withRecent && menu == 166) return 247;
  if (withRecent && menu == 169) return 249;
  return static_cast<unsigned>(menu);
}

TreeAction CommandTreeState::RightClick(int row, int x) {
  TreeAction a;
  if (building) return a;
  // The menu array is indexed by the enum value, so both must keep the same order.
  const unsigned tabMenu = kTreeTabMenus[static_cast<int>(mode_)];
  if (row < 0 || row >= static_cast<int>(rows_.size())) {
    a.kind = TreeAction::Kind::TabMenu;
    a.menu = tabMenu;
    return a;
  }
  a.row = row;
  const TreeRow& r = rows_[static_cast<size_t>(row)];
  const bool group = mode_ == TreeMode::Standard && r.parent < 0;
  // An empty custom or launcher folder does not count as a group here; it falls through to the
  // data check below and gives no action.
  if (group || HasChildren(row)) {
    if (mode_ == TreeMode::Standard) {
      if (r.menu == 0) return a;
      a.kind = TreeAction::Kind::GroupMenu;
      a.menu = GroupMenu(r.menu, true);
    } else {
      a.kind = TreeAction::Kind::TabMenu;
      a.menu = tabMenu;
    }
    return a;
  }
  const unsigned id = static_cast<unsigned>(r.data);
  // On the icon part, the three file commands offer their recent-file menu; other commands go on
  // to run as they do from the text.
  if (mode_ == TreeMode::Standard && x <= kTreeSmallIcon) {
    unsigned recent = 0;
    if (id == kCmdOpenPartFile) recent = 239;
    if (id == kCmdOpenParametricFile) recent = 238;
    if (id == kCmdExternalTransform) recent = 241;
    if (recent) {
      a.kind = TreeAction::Kind::RecentMenu;
      a.menu = recent;
      return a;
    }
  }
  if (r.data == 0) return a;
  a.kind = TreeAction::Kind::Run;
  a.data = r.data;
  // From the custom tree the switch goes to the standard tab; from the standard and launcher trees
  // it goes to the custom tab.
  if (options.switchTab)
    a.postTab = mode_ == TreeMode::Custom ? kCmdStandardTreeTab : kCmdCustomTreeTab;
  return a;
}

void CommandTreeState::Opened(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  // Uses the same path as Click, so opening by button or key also closes the remembered group.
  OpenRow(row);
}

void CommandTreeState::Closed(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  TreeRow& r = rows_[static_cast<size_t>(row)];
  // In the standard tree the row has to be a group, as a command row's data is a command id and
  // not an image.
  r.image = mode_ == TreeMode::Standard ? r.data : kTreeImageFolder;
  open_[static_cast<size_t>(row)] = false;
}

void RunTreeItem(TreeMode mode, int data, const TreeRunHooks& hooks) {
  if (data <= 0) return;
  switch (mode) {
    case TreeMode::Custom:
      // The index is set before the post because the posted command carries just its own id. Data
      // 3 becomes index 2, and linked data 10003 becomes 10002.
      if (hooks.setCustomRunIndex) hooks.setCustomRunIndex(data - 1);
      if (hooks.post) hooks.post(kCmdTreeRunCustom);
      return;
    case TreeMode::Launcher:
      if (hooks.setLauncherRunIndex) hooks.setLauncherRunIndex(data - 1);
      if (hooks.post) hooks.post(kCmdTreeRunLauncher);
      return;
    case TreeMode::Standard: {
      const unsigned id = static_cast<unsigned>(data);
      // A missing historyMax hook or a maximum of 0 turns the history off.
      if (hooks.historyMax && hooks.historyMax() > 0 && hooks.addHistory) hooks.addHistory(id);
      if (hooks.macroRecording && hooks.macroRecording()) {
        // While a macro is recorded, the end command is sent at once, ahead of the new step; the
        // chosen command itself is posted last.
        if (hooks.send) hooks.send(kCmdTreeEndCommand);
        if (hooks.appendMacroStep) hooks.appendMacroStep(CutCp932(CmdMenuTextCp932(id), 18), id);
      }
      if (hooks.post) hooks.post(id);
      return;
    }
  }
}

// ---- tree settings ----------------------------------------------------------------------

std::string TreeGroupCaption(int menuId) {
  const res::Menu* m = menuId > 0 ? res::FindMenu(static_cast<unsigned>(menuId)) : nullptr;
  if (!m) return {};
  for (const res::MenuItem& it : m->items)
    if (it.kind == res::MenuItemKind::Popup) return PlainMenuText(it.text);
  return {};
}

UserTreeLists::UserTreeLists(std::array<int, kTreeListSize>& tree) : tree_(tree) {
  const std::vector<int> list = Tree();
  // What the tree lacks is offered in built-in order. A tree entry outside the built-in list stays
  // in the tree.
  for (int g : kBuiltInGroups)
    if (std::find(list.begin(), list.end(), g) == list.end()) available_.push_back(g);
}

std::vector<int> UserTreeLists::Tree() const {
  std::vector<int> list;
  for (int g : tree_) {
    // The first 0 ends the list; a full array of 26 groups has no terminator.
    if (g == 0) break;
    list.push_back(g);
  }
  return list;
}

void UserTreeLists::Store(const std::vector<int>& list) {
  // Clearing first gives a shortened list its terminating zeros and leaves no old entries behind
  // it. The change mark is set even if the contents end up the same.
  tree_.fill(0);
  std::copy_n(list.begin(), std::min<std::size_t>(list.size(), tree_.size()), tree_.begin());
  changed_ = true;
}

int UserTreeLists::Add(int availableIndex) {
  std::vector<int> list = Tree();
  if (availableIndex < 0 || availableIndex >= static_cast<int>(available_.size()) ||
      list.size() >= tree_.size())
    return -1;
  list.push_back(available_[static_cast<size_t>(availableIndex)]);
  available_.erase(available_.begin() + availableIndex);
  Store(list);
  return static_cast<int>(list.size()) - 1;
}

// The removed group goes to the end of the available list, not back to its built-in position. A
// tree of one group is refused.
int UserTreeLists::Remove(int treeIndex) {
  std::vector<int> list = Tree();
  if (list.size() <= 1 || treeIndex < 0 || treeIndex >= static_cast<int>(list.size())) return -1;
  available_.push_back(list[static_cast<size_t>(treeIndex)]);
  list.erase(list.begin() + treeIndex);
  Store(list);
  return static_cast<int>(available_.size()) - 1;
}

// With three groups, rows 1 and 2 can move up and rows 0 and 1 can move down; -1 for no selection
// fails both tests.
bool UserTreeLists::CanMoveUp(int i) const {
  return i > 0 && i < static_cast<int>(Tree().size());
}
bool UserTreeLists::CanMoveDown(int i) const {
  return i >= 0 && i + 1 < static_cast<int>(Tree().size());
}

int UserTreeLists::MoveUp(int i) {
  // Returning i unchanged lets the caller use the result as the selection whether or not the entry
  // moved.
  if (!CanMoveUp(i)) return i;
  std::vector<int> list = Tree();
  std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(i - 1)]);
  Store(list);
  return i - 1;
}

int UserTreeLists::MoveDown(int i) {
  if (!CanMoveDown(i)) return i;
  std::vector<int> list = Tree();
  std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(i + 1)]);
  Store(list);
  return i + 1;
}

void UserTreeLists::Standard() {
  // The 23 built-in groups fit the 26 places and leave zeros after them. Groups outside the
  // built-in list disappear from both lists.
  Store(std::vector<int>(kBuiltInGroups.begin(), kBuiltInGroups.end()));
  available_.clear();
}

TreeSettingsOutcome ApplyTreeSettings(bool ok, const TreeSettingsValues& dialog, bool listChanged,
                                      TreeSettingsValues& app) {
  TreeSettingsOutcome out;
  // Compared before it is assigned, since a difference is what asks for the rebuild.
  if (dialog.large != app.large) {
    app.large = dialog.large;
    out.rebuild = true;
  }
  if (ok) {
    app.collapse = dialog.collapse;
    app.expand = dialog.expand;
    app.tab = dialog.tab;
    app.treeLR = dialog.treeLR;
    app.rememberTab = dialog.rememberTab;
  }
  // Independent of ok, because the list was edited in place and a Cancel does not undo it.
  // Changing just the other options asks for no rebuild.
  out.saveGroups = listChanged;
  out.rebuild = out.rebuild || listChanged;
  return out;
}

}  // namespace tv
