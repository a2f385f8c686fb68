#pragma once
// The command tree pane beside the drawing view: a tab control with three
// trees, the program's commands by menu group ("標準"), the custom command
// set ("ｶｽﾀﾑ") and the launcher ("ﾗﾝﾁｬｰ").  A click runs a command or opens
// a group; right clicks give the group, tab and recent-file menus.  The
// rows and the click rules are command_tree_model.h's; this file shows them.
#include <QIcon>
#include <QTabWidget>
#include <QTreeWidget>

#include <array>
#include <functional>
#include <vector>

#include "cad/shell/view/command_tree_model.h"
#include "cad/shell/view/pane_views.h"

namespace tv {

// What the pane reads and calls; the frame sets them (any may stay empty).
struct CommandTreeHooks {
  std::function<TreeOptions()> options;  // "CommandTrees" values
  std::function<std::vector<int>()> groups;  // the tree list (0 ends it)
  std::function<CommandTreeList()> customList;
  std::function<CommandTreeList()> launcherList;
  TreeRunHooks run;  // running an item
  // Opens a menu resource's first pop-up at a screen point; its commands
  // go to the main window.  Unset: the pane shows the menu itself and posts
  // the chosen command through run.post.
  std::function<void(unsigned menu, QPoint global)> trackMenu;
  // The active tab changed (0-2).
  std::function<void(int)> tabChanged;
  // Alt with a key in a tree: to the command's option bar, which takes
  // the focus.  Unset: the key is ignored.
  std::function<void(QKeyEvent*)> forwardSysKey;
};

// The image of an image list: standard (bitmap 130 style, 24 images, image
// 0 the open group, 1-23 the groups) or the entries' list (28 images).
QIcon CommandTreeImage(TreeMode mode, bool large, int image);

// One tree of the pane.
class CCommandTree : public QTreeWidget {
  Q_OBJECT
 public:
  CCommandTree(TreeMode mode, CommandTreeHooks& hooks, QWidget* parent = nullptr);
  TreeMode Mode() const { return state_.Mode(); }
  CommandTreeState& State() { return state_; }
  // Fills the tree from rows (building: clicks are inert meanwhile).
  void Build();
  // The item of a row (null when out of range) and the row of an item.
  QTreeWidgetItem* ItemOfRow(int row) const;
  int RowOfItem(const QTreeWidgetItem* item) const;
  // Carries out an action of the click rules at a tree point.
  void Perform(const TreeAction& a, QPoint at);
  // The row of the item under a point when the point counts as on it.
  int HitRow(QPoint p) const;
  // Shows the model's images and open states.
  void Sync();
  void OpenTabMenu(QPoint global);
  // Letters are key commands, not a search in the tree.
  void keyboardSearch(const QString&) override {}

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
 private:
  void TrackMenu(unsigned menu, QPoint global);
  CommandTreeHooks& hooks_;
  CommandTreeState state_;
  std::vector<QTreeWidgetItem*> items_;
  bool syncing_ = false;
  bool large_ = false;
};

// The tab control: its tab strip's right clicks open the tab menus.
class CCommandTab : public QTabWidget {
  Q_OBJECT
 public:
  explicit CCommandTab(QWidget* parent = nullptr);
  std::function<void(int tab, QPoint global)> tabMenu;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;
};

class CCommandTreeView : public CommandPane {
  Q_OBJECT
 public:
  explicit CCommandTreeView(QWidget* parent = nullptr);
  // Builds the three trees (after the hooks are set).
  void Create();
  CommandTreeHooks& Hooks() { return hooks_; }
  CCommandTab* Tabs() const { return tab_; }
  CCommandTree* Tree(int i) const { return trees_.at(static_cast<size_t>(i)); }

  // CommandPane.
  void UpdateCommandState(const CommandRouter& router) override;
  void SetBackColor(unsigned bgr) override;
  void OnPaneCommand(unsigned id) override;
  int CurrentTab() const override;
  void SelectExpandedItem() override;

  // 33106-33108: rebuild tree 0-2 (the standard tree with new images when
  // the large-icon value changed since its last build).
  void OnRebuildTree(int tree);
  // 33109-33111: makes the tab active and its tree current.
  void OnSelectTab(int tab);
  // 33251: the next tab, after the last the first.
  void OnNextTab();
  // Text and background colours of the three trees.
  void SetTreeColors(unsigned backBgr, unsigned textBgr);

 private:
  CommandTreeHooks hooks_;
  CCommandTab* tab_ = nullptr;
  std::array<CCommandTree*, 3> trees_{};
};

}  // namespace tv
