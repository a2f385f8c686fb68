/*
 * Turns the menu resources into Qt menus and runs the menu bar, the pop-ups that open above an
 * anchor and the recent-file list's access to a menu. AppendMenuItems and BuildPopupMenu call each
 * other, so sub-menus nest as deeply as the resource does. LoadMenu has to come first on the bar:
 * it keeps a pointer to the resource, from which SetDrawMenu and ReplaceMenuButton later take
 * titles and the help menu. That resource must therefore outlive the bar's use of it.
 */
#include "cad/shell/frame/menu_bar.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include "cad/shell/frame/tool_bar.h"
#include "cad/res/ids/command_ids.h"

namespace tv {

QString MenuText(std::string_view utf8) {
  // The size is passed because a string_view need not end in a null character.
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

void AppendMenuItems(QMenu* menu, std::span<const res::MenuItem> items) {
  for (const res::MenuItem& it : items) {
    switch (it.kind) {
      case res::MenuItemKind::Separator:
        menu->addSeparator();
        break;
      case res::MenuItemKind::Popup:
        menu->addMenu(BuildPopupMenu(it, menu));
        break;
      case res::MenuItemKind::Item: {
        QString text = MenuText(it.text);
        // An item without text borrows it from the command table: the menu text, or the command's
        // name when that is empty. An id the table lacks gives an action with a blank label.
        if (text.isEmpty()) {
          const res::CommandInfo* c = res::FindCommand(it.id);
          if (c) text = MenuText(c->menu.empty() ? c->name : c->menu);
        }
        QAction* a = menu->addAction(text);
        a->setData(it.id);
        break;
      }
    }
  }
}

QMenu* BuildPopupMenu(const res::MenuItem& popup, QWidget* parent) {
  auto* m = new QMenu(MenuText(popup.text), parent);
  AppendMenuItems(m, res::Children(popup));
  return m;
}

// Searches depth first in display order. An action that opens a sub-menu is not compared itself,
// only the items below it; a null menu gives null.
QAction* FindMenuAction(const QMenu* menu, unsigned id) {
  if (!menu) return nullptr;
  for (QAction* a : menu->actions()) {
    if (a->menu()) {
      if (QAction* f = FindMenuAction(a->menu(), id)) return f;
    } else if (ActionCommand(a) == id) {
      return a;
    }
  }
  return nullptr;
}

CKoMenuBar::CKoMenuBar(QWidget* parent) : QMenuBar(parent) {
  setObjectName(QStringLiteral("MenuBar59398"));
  // A native bar would be drawn by the platform outside the window, and the mouse handlers below
  // would then not see its clicks.
  setNativeMenuBar(false);
}

void CKoMenuBar::LoadMenu(const res::Menu& menu) {
  clear();
  source_ = &menu;
  for (const res::MenuItem& it : menu.items) {
    if (it.kind == res::MenuItemKind::Popup) addMenu(BuildPopupMenu(it, this));
  }
}

void CKoMenuBar::ReplaceMenuButton(int index, QMenu* popup) {
  if (!source_ || !popup) return;
  const int srcCount = static_cast<int>(source_->items.size());
  QList<QAction*> buttons = actions();
  const int count = static_cast<int>(buttons.size());
  // A negative index is resolved separately against the source and the bar, as the bar can hold a
  // draw menu the source lacks. With 8 source items and 9 buttons, -1 means source item 7 but
  // button 8.
  const int srcIndex = index < 0 ? srcCount + index : index;
  const int pos = index < 0 ? count + index : index;
  if (srcIndex < 0 || srcIndex >= srcCount || pos < 0 || pos >= count) return;
  popup->setTitle(MenuText(source_->items[static_cast<std::size_t>(srcIndex)].text));
  QAction* old = buttons[pos];
  // The following button marks the place to insert at; null means the old button was the last and
  // the new one is appended.
  QAction* before = pos + 1 < count ? buttons[pos + 1] : nullptr;
  removeAction(old);
  if (QMenu* m = old->menu()) m->deleteLater();
  // The one-argument setParent would reset the window flags, and the menu would turn into a plain
  // child widget instead of a pop-up.
  popup->setParent(this, popup->windowFlags());
  if (before) insertMenu(before, popup);
  else addMenu(popup);
}

void CKoMenuBar::SetDrawMenu(const res::Menu& drawMenu, bool groupMenus, bool helpFileExists) {
  if (drawMenu.items.empty() || drawMenu.items.front().kind != res::MenuItemKind::Popup) return;
  const QString drawTitle = MenuText(drawMenu.items.front().text);
  QList<QAction*> buttons = actions();
  // A draw menu from an earlier call is recognised by its title at position 4 and removed first,
  // so repeated calls don't pile up copies.
  if (buttons.size() > 4 && buttons[4]->text().contains(drawTitle)) {
    QAction* old = buttons[4];
    removeAction(old);
    if (QMenu* m = old->menu()) m->deleteLater();
  }
  groupCount_ = 0;
  if (groupMenus) {
    auto* draw = new QMenu(drawTitle, this);
    // The command-group menus up to the delete group.
    for (unsigned gid : res::CommandGroupMenus()) {
      if (gid == 139) break;
      const res::Menu* g = res::FindMenu(gid);
      // A group whose resource is absent or doesn't start with a pop-up is left out and not
      // counted.
      if (!g || g->items.empty() || g->items.front().kind != res::MenuItemKind::Popup) continue;
      draw->addMenu(BuildPopupMenu(g->items.front(), draw));
      ++groupCount_;
    }
    // The list is read again because the removal above may have shifted the buttons. The menu
    // becomes the fifth button, or the last when there are four or fewer.
    buttons = actions();
    if (buttons.size() > 4) insertMenu(buttons[4], draw);
    else addMenu(draw);
  }
  // The help menu: the source menu's last item.
  if (!source_ || source_->items.empty()) return;
  const res::MenuItem& helpItem = source_->items.back();
  if (helpItem.kind != res::MenuItemKind::Popup) return;
  // Building the help menu anew each time brings back items that an earlier call with
  // helpFileExists false had removed.
  QMenu* help = BuildPopupMenu(helpItem, this);
  if (!helpFileExists) {
    if (QAction* a = FindMenuAction(help, ID_FILE_FORMAT)) {
      help->removeAction(a);
      a->deleteLater();
      QList<QAction*> items = help->actions();
      // Counted on the list after the first removal: with 9 items left, index 5 goes too. With
      // fewer than four left, nothing more is removed.
      const int pos = static_cast<int>(items.size()) - 4;
      if (pos >= 0) {
        help->removeAction(items[pos]);
        items[pos]->deleteLater();
      }
    }
  }
  ReplaceMenuButton(-1, help);
}

// Compares x only, against the span from the leftmost to the rightmost visible button. If that
// span is 0 to 299, x = 299 is inside and 300 is right of the last. Without a visible button every
// point is outside, but not to the right.
bool CKoMenuBar::OutsideButtons(QPoint p, bool* rightOfLast) const {
  *rightOfLast = false;
  const QList<QAction*> buttons = actions();
  int left = -1, right = -1;
  for (QAction* a : buttons) {
    const QRect r = actionGeometry(a);
    if (r.isEmpty() || !a->isVisible()) continue;
    if (left < 0 || r.left() < left) left = r.left();
    right = std::max(right, r.right());
  }
  if (left < 0) return true;
  if (p.x() > right) {
    *rightOfLast = true;
    return true;
  }
  return p.x() < left;
}

void CKoMenuBar::mousePressEvent(QMouseEvent* e) {
  bool rightOfLast = false;
  if (OutsideButtons(e->position().toPoint(), &rightOfLast))
    return;  // clicks beside the buttons are ignored
  QMenuBar::mousePressEvent(e);
}

void CKoMenuBar::mouseDoubleClickEvent(QMouseEvent* e) {
  bool rightOfLast = false;
  if (OutsideButtons(e->position().toPoint(), &rightOfLast)) {
    // Only a left double-click right of the last button asks for full screen; other double-clicks
    // beside the buttons are swallowed.
    if (rightOfLast && e->button() == Qt::LeftButton && postCommand) postCommand(ID_FULL_SCREEN);
    return;
  }
  QMenuBar::mouseDoubleClickEvent(e);
}

CKoPopupMenu::CKoPopupMenu(QWidget* parent) : QMenu(parent) {
  connect(this, &QMenu::aboutToHide, this, [this] {
    // The value is read when the menu hides, so it may be set at any time before that.
    if (m_nValue >= 0 && onEntityMenuClosed) onEntityMenuClosed();
  });
}

CBottomPopupMenu::CBottomPopupMenu(QWidget* parent) : QMenu(parent) {}

QPoint CBottomPopupMenu::PlaceAbove(QPoint anchor, QSize size, int screenWidth) {
  int x = anchor.x();
  // On a screen 1920 wide, a 200 by 300 menu at anchor (1800, 1000) would reach 2000, so x becomes
  // 1719; y is 700.
  if (x + size.width() > screenWidth - 1) x = screenWidth - 1 - size.width();
  return QPoint(x, anchor.y() - size.height());
}

QAction* CBottomPopupMenu::ExecAbove(QPoint anchor) {
  QScreen* s = QGuiApplication::screenAt(anchor);
  if (!s) s = QGuiApplication::primaryScreen();
  const QRect sr = s ? s->geometry() : QRect(0, 0, 1024, 768);
  // PlaceAbove counts x from the screen's left edge, so the screen's origin is taken off and added
  // back. On a screen starting at 1920, anchor x 2000 is passed as 80.
  const QPoint at = PlaceAbove(anchor - sr.topLeft(), sizeHint(), sr.width()) + sr.topLeft();
  return exec(at);
}

// Gives null for a position outside the list. The methods below rely on this: reads then return 0
// or an empty text, and changes do nothing.
QAction* QtRecentMenu::At(int pos) const {
  const QList<QAction*> list = menu_->actions();
  return pos >= 0 && pos < list.size() ? list[pos] : nullptr;
}

int QtRecentMenu::ItemCount() const { return static_cast<int>(menu_->actions().size()); }

int QtRecentMenu::ItemId(int pos) const {
  QAction* a = At(pos);
  return a ? static_cast<int>(ActionCommand(a)) : 0;
}

std::string QtRecentMenu::ItemText(int pos) const {
  QAction* a = At(pos);
  return a ? a->text().toStdString() : std::string();
}

void QtRecentMenu::InsertItem(int pos, int id, const std::string& text) {
  auto* a = new QAction(QString::fromStdString(text), menu_);
  a->setData(static_cast<unsigned>(id));
  // The new action takes position pos and pushes the rest down; a null from At makes Qt append it.
  menu_->insertAction(At(pos), a);
}

void QtRecentMenu::RemoveItem(int pos) {
  if (QAction* a = At(pos)) {
    // removeAction only detaches the action, so it is deleted separately. Later positions move
    // down by one at once.
    menu_->removeAction(a);
    a->deleteLater();
  }
}

void QtRecentMenu::SetItemText(int pos, const std::string& text) {
  if (QAction* a = At(pos)) a->setText(QString::fromStdString(text));
}

void QtRecentMenu::EnableItem(int pos, bool enabled) {
  if (QAction* a = At(pos)) a->setEnabled(enabled);
}

}  // namespace tv
