#pragma once
// The command tree's contents and click rules without widgets: the rows of
// the three trees (standard commands by menu group, the custom set, the
// launcher), the part of a row a click counts on, and what clicks, right
// clicks, expanding and collapsing do.  The pane (command_tree.h) mirrors
// the rows in its tree controls and carries out the actions returned here.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace tv {

enum class TreeMode { Standard = 0, Custom = 1, Launcher = 2 };

inline constexpr int kTreeMaxDepth = 5;  // folders nested deeper stay at this level
inline constexpr int kTreeLinkedData = 10001;  // item data of linked entry 0
inline constexpr int kTreeSmallIcon = 16;  // icon width of the small images
inline constexpr int kTreeLargeIcon = 21;  // icon width of the large images
inline constexpr int kTreeGroupImages = 24;  // images of the standard tree
inline constexpr int kTreeEntryImages = 28;  // images of the custom and launcher trees
inline constexpr int kTreeOpenGroupImage = 0;  // standard tree: an opened group
// Custom and launcher tree images.
inline constexpr int kTreeImageFolder = 0;
inline constexpr int kTreeImageOpenFolder = 1;
inline constexpr int kTreeImageParam = 3;
inline constexpr int kTreeImageCommand = 4;
inline constexpr int kTreeImageNoCommand = 5;
inline constexpr int kTreeImageViewLayers = 6;
inline constexpr int kTreeImageFirstLink = 7;
inline constexpr int kTreeImageUnknownLink = kTreeEntryImages - 1;

// Commands of the tree.
inline constexpr unsigned kCmdRebuildStandardTree = 33106;
inline constexpr unsigned kCmdTreeRebuildCustom = 33107;
inline constexpr unsigned kCmdTreeRebuildLauncher = 33108;
inline constexpr unsigned kCmdStandardTreeTab = 33109;
inline constexpr unsigned kCmdCustomTreeTab = 33110;
inline constexpr unsigned kCmdLauncherTreeTab = 33111;
inline constexpr unsigned kCmdTreeNextTab = 33251;
inline constexpr unsigned kCmdTreeSettings = 33080;
inline constexpr unsigned kCmdTreeHelp = 33081;
inline constexpr unsigned kCmdTreeEndCommand = 32830;
inline constexpr unsigned kCmdTreeRunCustom = 33105;
inline constexpr unsigned kCmdTreeRunLauncher = 33157;
// Tab menus of the three trees.
inline constexpr unsigned kTreeTabMenus[3] = {186, 193, 196};

// The built-in groups of the standard tree (menu resources, in order).
std::span<const int> BuiltInTreeGroups();
// The image of a group: its position in the built-in list + 1; a menu not
// in that list gets the image after the last group.
int TreeGroupImage(int menuId);

// One entry of the custom set or the launcher as the tree shows it.
struct CommandTreeEntry {
  std::string name;  // CP932
  char key = '-';  // '0'-'9', 'A'-'Z', '-' none
  bool shift = false;
  int kind = -1;  // -11 folder start, -12 folder end, -20 display layers
  unsigned command = 0;  // custom entries: the command (0 none)
  bool hasParam = false;  // custom entries: a parameter text is set
  int linkKind = -1;  // launcher entries: the class of the text (-1 unknown)
};

struct CommandTreeList {
  std::string fileName;  // the list's file, UTF-8 path; empty: no tree
  std::vector<CommandTreeEntry> main;
  std::vector<CommandTreeEntry> linked;
};

// One row of a tree, in insertion order (a parent comes before its rows).
struct TreeRow {
  int parent = -1;  // index of the parent row, -1 at the root
  std::string text;  // UTF-8
  int image = 0;
  int selectedImage = 0;
  int data = 0;  // group image / command id / entry index + 1 / +10001
  int menu = 0;  // standard tree groups: the group's menu resource
};

// The standard tree: a group row per menu of the list (0 ends it) with its
// pop-up's caption (empty with large icons), and without large icons every
// pop-up item as a row under it.  A missing menu gives a group without
// caption or rows.
std::vector<TreeRow> BuildStandardRows(std::span<const int> groups, bool large);
// The custom or launcher tree: empty without a file name; else a root row
// named by the file name without its folder, the main and then the linked
// entries below it, folders at most kTreeMaxDepth deep.
std::vector<TreeRow> BuildEntryRows(const CommandTreeList& list, TreeMode mode);
// A custom entry's row text: "name<K>" with Shift, "name(K)" with a key,
// else the name, cut to 127 bytes (CP932 in, CP932 out).
std::string EntryRowText(const CommandTreeEntry& e);

// Whether the x of a click (tree coordinates) falls on the part of a row
// that counts: custom and launcher rows from x 16 to the row's right end,
// large-icon groups the icon's 21 pixels from the row's left edge, other
// rows from 0 to the right end.
bool TreeRowHit(TreeMode mode, bool large, int x, int rowLeft, int rowRight);

struct TreeOptions {
  bool large = false;  // "Large"
  bool collapse = true;  // "Collapse"
  bool expand = true;  // "Expand"
  bool switchTab = true;  // "Tab"
};

// What a click or right click asks the pane to do.
struct TreeAction {
  enum class Kind { None, Expand, Run, GroupMenu, TabMenu, RecentMenu };
  Kind kind = Kind::None;
  int row = -1;
  int data = 0;  // Run: the item's data
  unsigned menu = 0;  // menus: the menu resource to open
  unsigned postTab = 0;  // Run from a right click: 33109 / 33110 to post after
  bool besideIcon = false;  // GroupMenu from a large-icon click: at x + 21
};

// The state of one tree: its rows, their open state and images, the
// remembered open group and the building flag; the click rules act on it.
class CommandTreeState {
 public:
  explicit CommandTreeState(TreeMode mode) : mode_(mode) {}
  TreeMode Mode() const { return mode_; }
  TreeOptions options;

  // Replaces the rows (building: clicks are inert meanwhile); the first
  // row is opened in the custom and launcher trees, or with "Expand" on
  // (which counts as off with large icons).
  void SetRows(std::vector<TreeRow> rows);
  const std::vector<TreeRow>& Rows() const { return rows_; }
  bool HasChildren(int row) const;
  bool IsOpen(int row) const { return open_.at(static_cast<size_t>(row)); }
  int Image(int row) const { return rows_.at(static_cast<size_t>(row)).image; }
  int Remembered() const { return remembered_; }
  int FirstRow() const { return rows_.empty() ? -1 : 0; }
  bool building = false;

  // A left click on a row (-1: none).
  TreeAction Click(int row);
  // A right click on a row (-1: none) at x in tree coordinates.
  TreeAction RightClick(int row, int x);
  // The tree opened (closed) a row by its button or a key.
  void Opened(int row);
  void Closed(int row);
  // The group menu a standard group opens (166 and 169 show their
  // recent-file forms when asked).
  static unsigned GroupMenu(int menu, bool withRecent);

 private:
  bool UnderRoot(int row) const;
  void CloseRemembered(int opening);
  void Remember(int row);
  void OpenRow(int row);

  TreeMode mode_;
  std::vector<TreeRow> rows_;
  std::vector<bool> open_;
  int remembered_ = -1;
};

// Running a row's data (CCommandTree::RunItem): the hooks the frame sets.
struct TreeRunHooks {
  std::function<void(unsigned)> post;  // to the main window
  std::function<void(unsigned)> send;  // now (32830)
  std::function<void(int)> setCustomRunIndex;
  std::function<void(int)> setLauncherRunIndex;
  std::function<int()> historyMax;  // the command history's maximum
  std::function<void(unsigned)> addHistory;  // a command run from the tree
  std::function<bool()> macroRecording;
  // A macro step named by the command's menu text (at most 18 bytes).
  std::function<void(const std::string& nameCp932, unsigned command)> appendMacroStep;
};
void RunTreeItem(TreeMode mode, int data, const TreeRunHooks& hooks);

// The menu text of a command cut to at most n bytes of CP932 without
// splitting a double-byte character.
std::string CutCp932(std::string_view text, std::size_t n);

// ---- tree settings (command 33080) ----------------------------------------------------

inline constexpr int kTreeListSize = 26;

// The options the settings dialog edits.
struct TreeSettingsValues {
  int large = 0;  // "Large"
  int collapse = 1;  // "Collapse"
  int expand = 1;  // "Expand"
  int tab = 1;  // "Tab"
  int treeLR = 1;  // "Settings" "TreeLR"
  int rememberTab = 0;  // "TreeTab" state
  bool operator==(const TreeSettingsValues&) const = default;
};

// The two lists of the settings dialog: the groups offered and the tree
// list.  Every change acts on the tree list at once (0 after its last
// group) and marks it changed.
class UserTreeLists {
 public:
  explicit UserTreeLists(std::array<int, kTreeListSize>& tree);
  const std::vector<int>& Available() const { return available_; }
  std::vector<int> Tree() const;
  bool Changed() const { return changed_; }

  // The available entry at index to the end of the tree list; its new
  // index there (-1 when nothing moved).
  int Add(int availableIndex);
  // The tree entry at index to the end of the available list (the last
  // entry stays); its index there, or -1.
  int Remove(int treeIndex);
  // Swaps the tree entry with its neighbour; the entry's new index.
  int MoveUp(int treeIndex);
  int MoveDown(int treeIndex);
  // The built-in list; nothing left to add.
  void Standard();

  bool CanAdd() const { return !available_.empty(); }
  bool CanRemove() const { return Tree().size() > 1; }
  bool CanMoveUp(int treeIndex) const;
  bool CanMoveDown(int treeIndex) const;

 private:
  void Store(const std::vector<int>& list);
  std::array<int, kTreeListSize>& tree_;
  std::vector<int> available_;
  bool changed_ = false;
};

// After the dialog closed (ok or cancel) with its check boxes in dialog:
// the large-icon value is taken either way, the other options only on OK.
struct TreeSettingsOutcome {
  bool saveGroups = false;  // settings group 14 (the list) besides 15
  bool rebuild = false;  // 33106 to the main window
};
TreeSettingsOutcome ApplyTreeSettings(bool ok, const TreeSettingsValues& dialog, bool listChanged,
                                      TreeSettingsValues& app);

// A group's caption for lists and menus: its menu's first pop-up caption
// without the mnemonic (UTF-8); empty when the menu is missing.
std::string TreeGroupCaption(int menuId);

}  // namespace tv
