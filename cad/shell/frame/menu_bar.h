#pragma once
// The menu bar and the pop-up menus of the drawing program, built from the
// menu resources.  Every item is an action whose data is its command id.
#include <QMenu>
#include <QMenuBar>
#include <QPoint>
#include <QSize>

#include <functional>
#include <string>

#include "cad/res/res.h"
#include "cad/shell/settings/recent_files.h"

namespace tv {

// A pop-up menu of the items of a resource pop-up (sub-menus included).
QMenu* BuildPopupMenu(const res::MenuItem& popup, QWidget* parent);
// Appends the resource items to a menu.
void AppendMenuItems(QMenu* menu, std::span<const res::MenuItem> items);
// A resource item text for Qt (UTF-8 as it is; '&' marks the mnemonic and a
// tab the key text, as Qt reads them too).
QString MenuText(std::string_view utf8);
// The first action of the command in the menu or its sub-menus, or null.
QAction* FindMenuAction(const QMenu* menu, unsigned id);

// The menu bar of the main frame.
class CKoMenuBar : public QMenuBar {
  Q_OBJECT
 public:
  explicit CKoMenuBar(QWidget* parent = nullptr);

  // Makes the bar's buttons from the top-level pop-ups of a menu resource
  // and remembers it as the source menu.
  void LoadMenu(const res::Menu& menu);
  const res::Menu* SourceMenu() const { return source_; }

  // The draw menu (menu 308 with the command-group menus when groupMenus
  // is on) and the help menu of the source menu, whose "ファイル形式(&F)"
  // item goes when helpFileExists is false.
  void SetDrawMenu(const res::Menu& drawMenu, bool groupMenus, bool helpFileExists);
  // Removes the button at index (from the end when negative) and puts a
  // menu button with popup there, titled as the source menu's item.
  void ReplaceMenuButton(int index, QMenu* popup);
  // Number of command-group menus in the draw menu (0 without it).
  int GroupMenuCount() const { return groupCount_; }

  // Set by the frame: posts a command to the main window.
  std::function<void(unsigned)> postCommand;

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  bool OutsideButtons(QPoint p, bool* rightOfLast) const;
  const res::Menu* source_ = nullptr;
  int groupCount_ = 0;
};

// A context menu; while its value is 0 or more (an entity's menu) its
// closing calls onEntityMenuClosed.
class CKoPopupMenu : public QMenu {
  Q_OBJECT
 public:
  explicit CKoPopupMenu(QWidget* parent = nullptr);
  int m_nValue = -1;
  std::function<void()> onEntityMenuClosed;
};

// A pop-up that opens above its anchor: its bottom-left corner at the point,
// pushed left to stay on the screen.
class CBottomPopupMenu : public QMenu {
  Q_OBJECT
 public:
  explicit CBottomPopupMenu(QWidget* parent = nullptr);
  // The top-left corner for a menu of this size at the anchor point.
  static QPoint PlaceAbove(QPoint anchor, QSize size, int screenWidth);
  // Shows the menu above the anchor (screen coordinates) and returns the
  // chosen action, or null.
  QAction* ExecAbove(QPoint anchor);
};

// A recent-file list's view of a Qt menu (positions over all its actions,
// separators included).
class QtRecentMenu : public RecentMenu {
 public:
  explicit QtRecentMenu(QMenu* menu) : menu_(menu) {}
  int ItemCount() const override;
  int ItemId(int pos) const override;
  std::string ItemText(int pos) const override;
  void InsertItem(int pos, int id, const std::string& text) override;
  void RemoveItem(int pos) override;
  void SetItemText(int pos, const std::string& text) override;
  void EnableItem(int pos, bool enabled) override;

 private:
  QAction* At(int pos) const;
  QMenu* menu_;
};

}  // namespace tv
