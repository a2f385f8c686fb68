/*
 * Shows the command pane: three trees on three tabs, with icons painted in code. Build turns the
 * rows from the hooks or the built-in groups into tree items, one item per row at the same index,
 * and hands the rows to state_. After that state_ holds which groups are open: clicks and branch
 * signals go to it, Perform carries out the action a click returns, and Sync copies icons and open
 * flags back to the widget. The syncing_ flag keeps the widget's own signals out of state_
 * meanwhile. Create must run once before the trees show anything.
 */
#include "cad/shell/view/command_tree.h"

#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTabBar>
#include <QVBoxLayout>

#include <map>

#include "cad/annotation/text_entry.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"

namespace tv {

namespace {

// Indexed by the TreeMode number, which is also the tab index. The bytes are read with fromUtf8,
// so the file has to be compiled with UTF-8 literals.
const char* const kTabTexts[3] = {"標準", "ｶｽﾀﾑ", "ﾗﾝﾁｬｰ"};

// Steps the hue by 47 degrees so that neighbouring numbers differ clearly: 1 gives 47, 2 gives 94,
// 8 gives 376 % 360 = 16.
QColor Hue(int i) { return QColor::fromHsv((i * 47) % 360, 150, 200); }

// The shapes are laid out on a 16-unit grid and scaled by u; at s = 32, u is 2 and the body starts
// at (3, 9) with size 24 x 18. The pen stays one pixel wide at either size.
void DrawFolder(QPainter& g, int s, bool open) {
  const double u = s / 16.0;
  g.setPen(QPen(QColor(150, 110, 20), 1));
  g.setBrush(QColor(240, 200, 80));
  g.drawRect(QRectF(1.5 * u, 4.5 * u, 12 * u, 9 * u));
  g.drawRect(QRectF(1.5 * u, 3 * u, 5 * u, 1.5 * u));
  // The front flap is painted last because it has to cover the lower part of the body.
  if (open) {
    QPainterPath p;
    p.moveTo(3.5 * u, 7.5 * u);
    p.lineTo(15 * u, 7.5 * u);
    p.lineTo(13.5 * u, 13.5 * u);
    p.lineTo(1.5 * u, 13.5 * u);
    p.closeSubpath();
    g.setBrush(QColor(255, 225, 120));
    g.drawPath(p);
  }
}

// A small square with a letter of the group's caption.
void DrawGroup(QPainter& g, int s, int image) {
  g.setPen(QPen(Hue(image).darker(150), 1));
  g.setBrush(Hue(image));
  g.drawRoundedRect(QRectF(1.5, 1.5, s - 3, s - 3), 2, 2);
  QString glyph = QStringLiteral("?");
  const auto groups = BuiltInTreeGroups();
  // Image numbers count from 1, so image 1 is groups[0]. A number outside the list, a menu that is
  // not found or an empty name leaves the question mark.
  if (image >= 1 && image <= static_cast<int>(groups.size()))
    if (const res::Menu* m = res::FindMenu(static_cast<unsigned>(groups[image - 1])))
      if (!m->name.empty())
        glyph = QString::fromUtf8(m->name.data(), static_cast<qsizetype>(m->name.size())).left(1);
  QFont f = g.font();
  f.setPixelSize(s - 5);
  g.setFont(f);
  g.setPen(Qt::white);
  g.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, glyph);
}

void DrawEntry(QPainter& g, int s, int image) {
  const double u = s / 16.0;
  switch (image) {
    case kTreeImageFolder:
    case kTreeImageOpenFolder:
      DrawFolder(g, s, image == kTreeImageOpenFolder);
      return;
    case kTreeImageViewLayers:
      g.setPen(QPen(QColor(40, 90, 40), 1));
      // Three overlapping sheets from bottom left to top right: x runs 1.5, 3.5, 5.5 and y runs
      // 9.5, 6.5, 3.5. Each is drawn over the one before and is paler.
      for (int i = 0; i < 3; ++i) {
        g.setBrush(QColor(120 + 40 * i, 200, 120 + 40 * i));
        g.drawRect(QRectF((1.5 + 2 * i) * u, (9.5 - 3 * i) * u, 9 * u, 4 * u));
      }
      return;
    case kTreeImageParam:
    case kTreeImageCommand:
    case kTreeImageNoCommand:
      g.setPen(QPen(QColor(40, 60, 120), 1));
      g.setBrush(image == kTreeImageNoCommand ? QColor(200, 200, 200) : QColor(110, 150, 230));
      g.drawRect(QRectF(2.5 * u, 2.5 * u, 11 * u, 11 * u));
      // The parameter image is the command image plus a yellow disc over its lower right corner.
      if (image == kTreeImageParam) {
        g.setBrush(QColor(250, 240, 120));
        g.drawEllipse(QRectF(8 * u, 8 * u, 6 * u, 6 * u));
      }
      return;
    default:
      break;
  }
  // Launcher links: a sheet coloured by its kind; unknown kinds a question.
  g.setPen(QPen(QColor(80, 80, 80), 1));
  g.setBrush(Qt::white);
  g.drawRect(QRectF(3.5 * u, 1.5 * u, 9 * u, 13 * u));
  // Tripling the number puts neighbouring link kinds 3 * 47 = 141 degrees of hue apart.
  if (image >= kTreeImageFirstLink && image < kTreeImageUnknownLink) {
    g.fillRect(QRectF(5 * u, 4 * u, 6 * u, 6 * u), Hue(image * 3));
  } else {
    QFont f = g.font();
    f.setPixelSize(s - 6);
    g.setFont(f);
    g.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, QStringLiteral("?"));
  }
}

// The length is passed along because a string_view need not end in a zero byte.
QString Utf8(std::string_view t) {
  return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

// A menu resource's pop-up items into a Qt menu (the pane's own menus when
// the frame does not show them).
void AppendItems(QMenu* menu, std::span<const res::MenuItem> items) {
  for (const res::MenuItem& it : items) {
    switch (it.kind) {
      case res::MenuItemKind::Separator:
        menu->addSeparator();
        break;
      case res::MenuItemKind::Popup:
        AppendItems(menu->addMenu(Utf8(it.text)), res::Children(it));
        break;
      case res::MenuItemKind::Item: {
        std::string_view text = it.text;
        // An item without its own text takes the name of its command; when no command is found
        // either, the entry stays blank.
        if (text.empty())
          if (const res::CommandInfo* c = res::FindCommand(it.id)) text = c->name;
        // The command number travels in the action's data, where TrackMenu reads it back after the
        // menu closes.
        menu->addAction(Utf8(text))->setData(it.id);
        break;
      }
    }
  }
}

}  // namespace

// Icons are painted on first use and kept for the life of the program. Only Standard has large
// icons; Custom and Launcher ignore the flag and share their entries.
QIcon CommandTreeImage(TreeMode mode, bool large, int image) {
  static std::map<int, QIcon> cache;
  const bool standard = mode == TreeMode::Standard;
  const int s = standard && large ? kTreeLargeIcon : kTreeSmallIcon;
  // One number per mode, size and image: image 3 is 3 in small Standard, 503 in large Standard and
  // 1003 in the other trees. Image numbers must stay below 500, or two icons would share a key.
  const int key = (standard ? 0 : 1000) + (s == kTreeLargeIcon ? 500 : 0) + image;
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  QPixmap pm(s, s);
  pm.fill(Qt::transparent);
  {
    // The painter lives in its own block so that it has finished with the pixmap before the icon
    // is made from it.
    QPainter g(&pm);
    g.setRenderHint(QPainter::Antialiasing);
    if (standard && image == kTreeOpenGroupImage)
      DrawFolder(g, s, true);
    else if (standard)
      DrawGroup(g, s, image);
    else
      DrawEntry(g, s, image);
  }
  return cache[key] = QIcon(pm);
}

// ---- one tree ------------------------------------------------------------------------------

CCommandTree::CCommandTree(TreeMode mode, CommandTreeHooks& hooks, QWidget* parent)
    : QTreeWidget(parent), hooks_(hooks), state_(mode) {
  setObjectName(QStringLiteral("CommandTree%1").arg(static_cast<int>(mode)));
  setHeaderHidden(true);
  setRootIsDecorated(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Opening and closing is decided by state_ on single clicks, so Qt's own double-click toggle is
  // off.
  setExpandsOnDoubleClick(false);
  setMouseTracking(true);
  // Sync calls setExpanded, which raises these same signals; without the syncing_ test each would
  // come back as a new user action. After a real one, Sync runs because state_ may have changed
  // other groups too.
  connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* it) {
    if (syncing_) return;
    state_.Opened(RowOfItem(it));
    Sync();
  });
  connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* it) {
    if (syncing_) return;
    state_.Closed(RowOfItem(it));
    Sync();
  });
}

// Rebuilds the tree from nothing and reads the options afresh, so a changed icon size takes effect
// here. Hooks that are not set fall back to default options, the built-in groups or an empty tree.
void CCommandTree::Build() {
  state_.options = hooks_.options ? hooks_.options() : TreeOptions{};
  large_ = Mode() == TreeMode::Standard && state_.options.large;
  std::vector<TreeRow> rows;
  if (Mode() == TreeMode::Standard) {
    const std::vector<int> groups =
        hooks_.groups ? hooks_.groups()
                      : std::vector<int>(BuiltInTreeGroups().begin(), BuiltInTreeGroups().end());
    rows = BuildStandardRows(groups, large_);
  } else {
    const auto& source = Mode() == TreeMode::Custom ? hooks_.customList : hooks_.launcherList;
    if (source) rows = BuildEntryRows(source(), Mode());
  }
  // Held from before clear() until the items exist, so that no signal reaches state_ while items_
  // and the rows do not match.
  syncing_ = true;
  state_.building = true;
  clear();
  items_.clear();
  const int s = large_ ? kTreeLargeIcon : kTreeSmallIcon;
  setIconSize(QSize(s, s));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const TreeRow& r = rows[i];
    // A parent row must come before its children, since its item is looked up in items_ as filled
    // so far; at() throws if the order is broken.
    auto* item = r.parent < 0 ? new QTreeWidgetItem(this)
                              : new QTreeWidgetItem(items_.at(static_cast<size_t>(r.parent)));
    item->setText(0, QString::fromStdString(r.text));
    // The row index is stored in the item; RowOfItem depends on it to get from a widget item back
    // to its row.
    item->setData(0, Qt::UserRole, static_cast<int>(i));
    item->setSizeHint(0, QSize(-1, s + 2 + (large_ ? 0 : 2)));
    items_.push_back(item);
  }
  // The rows are moved away here, so nothing below may use them. Sync has to follow, because it
  // reads the rows and open flags from state_.
  state_.SetRows(std::move(rows));
  syncing_ = false;
  Sync();
}

// Gives null for -1 and for an index past the end, so callers can pass a row that may not exist.
QTreeWidgetItem* CCommandTree::ItemOfRow(int row) const {
  return row >= 0 && row < static_cast<int>(items_.size()) ? items_[static_cast<size_t>(row)]
                                                           : nullptr;
}

int CCommandTree::RowOfItem(const QTreeWidgetItem* item) const {
  return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

void CCommandTree::Sync() {
  syncing_ = true;
  const auto& rows = state_.Rows();
  for (std::size_t i = 0; i < rows.size() && i < items_.size(); ++i) {
    QTreeWidgetItem* it = items_[i];
    it->setIcon(0, CommandTreeImage(Mode(), large_, rows[i].image));
    const bool open = state_.IsOpen(static_cast<int>(i));
    // Touches only the branches whose state differs. The flag is cleared at the end whatever it
    // was before, so a caller must not count on its own guard surviving this call.
    if (it->isExpanded() != open) it->setExpanded(open);
  }
  syncing_ = false;
}

// Returns -1 for empty space and for points that TreeRowHit refuses, even though Qt finds an item
// there.
int CCommandTree::HitRow(QPoint p) const {
  QTreeWidgetItem* it = itemAt(p);
  if (!it) return -1;
  // The item's rectangle runs to the row's right end, the band the tree
  // shows selected: a click right of a short caption ("円") is on the item
  // as much as one on its text.
  const QRect r = visualItemRect(it);
  return TreeRowHit(Mode(), large_, p.x(), r.left(), r.right()) ? RowOfItem(it) : -1;
}

// A trackMenu hook takes over completely; otherwise the menu is built and run here.
void CCommandTree::TrackMenu(unsigned menu, QPoint global) {
  if (hooks_.trackMenu) {
    hooks_.trackMenu(menu, global);
    return;
  }
  const res::Menu* m = res::FindMenu(menu);
  // Only the first entry of the resource is shown, and it must be a pop-up: its children become
  // the menu.
  if (!m || m->items.empty() || m->items.front().kind != res::MenuItemKind::Popup) return;
  QMenu popup(this);
  AppendItems(&popup, res::Children(m->items.front()));
  // exec waits until the menu closes and returns null when nothing was chosen. An action without a
  // number reads as 0 and posts nothing.
  if (QAction* a = popup.exec(global))
    if (unsigned id = a->data().toUInt(); id != 0 && hooks_.run.post) hooks_.run.post(id);
}

void CCommandTree::OpenTabMenu(QPoint global) {
  TrackMenu(kTreeTabMenus[static_cast<int>(Mode())], global);
}

// The point is in viewport coordinates and is turned into a screen position only where a menu
// opens.
void CCommandTree::Perform(const TreeAction& a, QPoint at) {
  QTreeWidgetItem* item = ItemOfRow(a.row);
  switch (a.kind) {
    case TreeAction::Kind::None:
      return;
    case TreeAction::Kind::Expand: {
      // Must come before the measuring below, since opening and closing groups moves the rows.
      Sync();
      if (!item) return;
      // A group closed above may have moved the opened one away from the
      // cursor: the cursor follows it to its bottom edge.  Only the row's
      // height counts (the item's rectangle starts right of its button).
      const QRect r = visualItemRect(item);
      const QPoint cursor = viewport()->mapFromGlobal(QCursor::pos());
      const bool overRow = cursor.y() >= r.top() && cursor.y() <= r.bottom();
      // With the row at 40 to 57 and the cursor at y = 90, the cursor goes to y = 57 and keeps its
      // x. A cursor outside the viewport is left alone.
      if (viewport()->rect().contains(cursor) && !overRow)
        QCursor::setPos(viewport()->mapToGlobal(QPoint(cursor.x(), r.bottom())));
      return;
    }
    case TreeAction::Kind::Run:
      RunTreeItem(Mode(), a.data, hooks_.run);
      // The tab change is posted after the command has been run, and only when the action names
      // one.
      if (a.postTab && hooks_.run.post) hooks_.run.post(a.postTab);
      return;
    case TreeAction::Kind::GroupMenu:
      // Beside the icon means one large icon width right of the row's left edge, level with its
      // top; otherwise the menu opens at the click.
      if (a.besideIcon && item) {
        const QRect r = visualItemRect(item);
        TrackMenu(a.menu, viewport()->mapToGlobal(QPoint(r.left() + kTreeLargeIcon, r.top())));
        return;
      }
      TrackMenu(a.menu, viewport()->mapToGlobal(at));
      return;
    case TreeAction::Kind::TabMenu:
    case TreeAction::Kind::RecentMenu:
      TrackMenu(a.menu, viewport()->mapToGlobal(at));
      return;
  }
}

void CCommandTree::mousePressEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  if (e->button() == Qt::LeftButton) {
    if (state_.building) return;
    const int row = HitRow(p);
    // A press on no row is left to QTreeWidget. If that toggles a branch, the signal handlers set
    // in the constructor tell state_.
    if (row < 0) {
      QTreeWidget::mousePressEvent(e);
      return;
    }
    setCurrentItem(ItemOfRow(row));
    Perform(state_.Click(row), p);
    return;
  }
  if (e->button() == Qt::RightButton) {
    const int row = HitRow(p);
    if (row >= 0) setCurrentItem(ItemOfRow(row));
    // Row -1 is passed on as well, so state_ also chooses what a right click on empty space does.
    Perform(state_.RightClick(row, p.x()), p);
    return;
  }
  QTreeWidget::mousePressEvent(e);
}

void CCommandTree::mouseDoubleClickEvent(QMouseEvent* e) {
  // The first click of the pair did the work: no second run, no toggling.
  e->accept();
}

void CCommandTree::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Menu) {
    OpenTabMenu(viewport()->mapToGlobal(QPoint(4, 4)));
    return;
  }
  // Runs before the Alt test below so that the text input code also hears of keys that are then
  // forwarded.
  TextImeOnViewKeyDown((e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0, false);
  // Alt combinations never reach QTreeWidget, even without a hook; the Alt key pressed alone does.
  if ((e->modifiers() & Qt::AltModifier) && e->key() != Qt::Key_Alt) {
    if (hooks_.forwardSysKey) hooks_.forwardSysKey(e);
    return;
  }
  QTreeWidget::keyPressEvent(e);
}

void CCommandTree::keyReleaseEvent(QKeyEvent* e) {
  // A held key sends repeated releases; only the last, real one counts as key up.
  if (!e->isAutoRepeat()) TextImeOnViewKeyUp();
  QTreeWidget::keyReleaseEvent(e);
}

// ---- the tab control ------------------------------------------------------------------------

CCommandTab::CCommandTab(QWidget* parent) : QTabWidget(parent) {
  setObjectName(QStringLiteral("CommandTab"));
  setTabPosition(QTabWidget::North);
  setTabsClosable(false);
  setDocumentMode(false);
  // The three tabs stay in view in a narrow column: compact tabs, no
  // scroll buttons.
  setUsesScrollButtons(false);
  setIconSize(QSize(kTreeSmallIcon - 2, kTreeSmallIcon - 2));
  tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 2px 3px; }"));
  // Mouse presses on the tabs go to the tab bar, not to this widget, so they have to be caught by
  // a filter.
  tabBar()->installEventFilter(this);
}

bool CCommandTab::eventFilter(QObject* o, QEvent* e) {
  if (o == tabBar() && e->type() == QEvent::MouseButtonPress) {
    auto* m = static_cast<QMouseEvent*>(e);
    if (m->button() == Qt::RightButton) {
      const QPoint p = m->position().toPoint();
      for (int i = 0; i < count(); ++i)
        if (tabBar()->tabRect(i).contains(p)) {
          if (tabMenu) tabMenu(i, tabBar()->mapToGlobal(p));
          break;
        }
      // Right presses on the bar stop here, also those beside the tabs, so they do not switch the
      // tab.
      return true;
    }
  }
  return QTabWidget::eventFilter(o, e);
}

// ---- the pane -------------------------------------------------------------------------------

CCommandTreeView::CCommandTreeView(QWidget* parent) : CommandPane(parent) {
  setObjectName(QStringLiteral("CommandTreeView"));
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  tab_ = new CCommandTab(this);
  lay->addWidget(tab_);
  // Index, TreeMode number and tab position are the same value throughout the pane. The trees have
  // no parent yet; addTab gives them to the tab widget, which then owns them.
  for (int i = 0; i < 3; ++i) trees_[static_cast<size_t>(i)] = new CCommandTree(static_cast<TreeMode>(i), hooks_);
  const QIcon tabIcons[3] = {CommandTreeImage(TreeMode::Standard, false, 1),
                             CommandTreeImage(TreeMode::Custom, false, kTreeImageCommand),
                             CommandTreeImage(TreeMode::Launcher, false, kTreeImageFirstLink)};
  for (int i = 0; i < 3; ++i)
    tab_->addTab(trees_[static_cast<size_t>(i)], tabIcons[i], QString::fromUtf8(kTabTexts[i]));
  tab_->tabMenu = [this](int i, QPoint global) { trees_[static_cast<size_t>(i)]->OpenTabMenu(global); };
  // Connected after the tabs are added, so the change to tab 0 raised by the first addTab is not
  // reported.
  connect(tab_, &QTabWidget::currentChanged, this, [this](int i) {
    if (hooks_.tabChanged && i >= 0) hooks_.tabChanged(i);
  });
}

// The hooks should be set before this call, because Build asks them for the options, groups and
// lists.
void CCommandTreeView::Create() {
  for (CCommandTree* t : trees_) t->Build();
}

void CCommandTreeView::UpdateCommandState(const CommandRouter& router) {
  CCommandTree* t = trees_[0];
  const auto& rows = t->State().Rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Rows without a parent are group headings, which carry no command to query.
    if (rows[i].parent < 0) continue;
    QTreeWidgetItem* it = t->ItemOfRow(static_cast<int>(i));
    const bool on = router.Query(static_cast<unsigned>(rows[i].data)).enabled;
    // The test is true when widget and router disagree: a disabled item (true) whose command is
    // enabled (true) gets enabled. Items already right are not touched.
    if (it && it->isDisabled() == on) it->setDisabled(!on);
  }
}

void CCommandTreeView::SetTreeColors(unsigned backBgr, unsigned textBgr) {
  for (CCommandTree* t : trees_) {
    QPalette p = t->palette();
    p.setColor(QPalette::Base, ColorFromRef(backBgr));
    p.setColor(QPalette::Text, ColorFromRef(textBgr));
    t->setPalette(p);
  }
}

void CCommandTreeView::SetBackColor(unsigned bgr) {
  // The text colour is taken from the pane's palette, not the trees', and packed with red in the
  // low byte: red 255, green 128, blue 0 gives 0x0080FF.
  const QColor text = palette().color(QPalette::Text);
  SetTreeColors(bgr, static_cast<unsigned>(text.red()) | (static_cast<unsigned>(text.green()) << 8) |
                         (static_cast<unsigned>(text.blue()) << 16));
}

void CCommandTreeView::OnRebuildTree(int tree) {
  if (tree >= 0 && tree < 3) trees_[static_cast<size_t>(tree)]->Build();
}

void CCommandTreeView::OnSelectTab(int tab) {
  if (tab < 0 || tab > 2) return;
  // The page is switched first, since a tree on a hidden page cannot take the focus.
  tab_->setCurrentIndex(tab);
  trees_[static_cast<size_t>(tab)]->setFocus(Qt::OtherFocusReason);
}

// Wraps round: from tab 2, (2 + 1) % 3 is tab 0.
void CCommandTreeView::OnNextTab() { OnSelectTab((CurrentTab() + 1) % 3); }

int CCommandTreeView::CurrentTab() const { return std::max(tab_->currentIndex(), 0); }

void CCommandTreeView::OnPaneCommand(unsigned id) {
  // The command numbers of each range must stay consecutive and in tab order, because the distance
  // from the first one is used as the tree or tab index.
  if (id >= kCmdRebuildStandardTree && id <= kCmdTreeRebuildLauncher)
    OnRebuildTree(static_cast<int>(id - kCmdRebuildStandardTree));
  else if (id >= kCmdStandardTreeTab && id <= kCmdLauncherTreeTab)
    OnSelectTab(static_cast<int>(id - kCmdStandardTreeTab));
  else if (id == kCmdTreeNextTab)
    OnNextTab();
}

void CCommandTreeView::SelectExpandedItem() {
  CCommandTree* t = trees_[0];
  // Does nothing when the remembered row does not exist in the present tree.
  if (QTreeWidgetItem* it = t->ItemOfRow(t->State().Remembered())) t->setCurrentItem(it);
}

}  // namespace tv
