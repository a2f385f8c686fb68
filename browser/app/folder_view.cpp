/*
 * Shows the folder tree and turns what happens in it into calls of the hooks its owner sets.
 * OnInitialUpdate loads the mount roots and starts the watchers, and a timer repeats both steps.
 * Selecting an item runs OnSelChanged, which checks the medium and the folder before it reports
 * the new current folder; expanding runs OnExpanding, which reads the folder afresh. Watcher
 * notices are gathered in changedRoots_ and worked off together by RefreshChanged. Files dropped
 * on an item are copied or moved into its folder. Checks can remove items, so handlers hold
 * persistent indexes across them.
 */
#include "browser/app/folder_view.h"

#include "browser/core/file_drop.h"

#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QMimeData>
#include <QUrl>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace lm {
namespace {

// The standard delegate, whose measure of an item the model keeps: the
// column sized to its contents asks for every row's size at each change.
class MeasuredOnceDelegate : public QStyledItemDelegate {
 public:
  MeasuredOnceDelegate(const FolderTreeModel* model, QObject* parent)
      : QStyledItemDelegate(parent), model_(model) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The model's Qt::SizeHintRole when it has one, else the style's measure.
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The model casts the index's internal pointer to its own node type, so an index of another
    // model must not reach it.
    if (index.model() == model_) model_->RememberSizeHint(index, size);
    return size;
  }

 private:
  const FolderTreeModel* model_;
};

}  // namespace

// If the mount table can't be opened, the text stays empty and is parsed as such. The home folder
// and the test for removable devices are passed in along with it.
std::vector<MountPoint> SystemMounts() {
  QFile f(QStringLiteral("/proc/self/mountinfo"));
  QByteArray text;
  if (f.open(QIODevice::ReadOnly)) text = f.readAll();
  return RootsFromMountInfo(std::string_view(text.constData(), text.size()),
                            QDir::homePath().toStdString(), &IsRemovableDeviceSys);
}

CFolderView::CFolderView(QWidget* parent) : QWidget(parent) {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  auto* caption = new QLabel(QStringLiteral("フォルダ"), this);
  caption->setObjectName(QStringLiteral("folderCaption"));
  caption->setContentsMargins(6, 3, 6, 3);
  caption->setAutoFillBackground(true);
  caption->setFrameShape(QFrame::StyledPanel);
  caption->setForegroundRole(QPalette::ButtonText);
  caption->setBackgroundRole(QPalette::Button);
  lay->addWidget(caption);
  lay->setSpacing(0);
  tree_ = new QTreeView(this);
  tree_->setObjectName(QStringLiteral("folderTree"));
  model_ = new FolderTreeModel(this);
  tree_->setModel(model_);
  tree_->setItemDelegate(new MeasuredOnceDelegate(model_, tree_));
  tree_->installEventFilter(this);
  tree_->setHeaderHidden(true);
  // Lets the view take one row's height for all rows instead of asking for each.
  tree_->setUniformRowHeights(true);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  tree_->header()->setStretchLastSection(false);
  lay->addWidget(tree_);
  hooks_.mounts = &SystemMounts;
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    QModelIndex i = tree_->indexAt(p);
    // Kept for the menu that opens next; a click beside the items leaves it empty.
    folderMenuPath_ = i.isValid() ? model_->PathOf(i) : std::string();
    if (hooks_.contextMenu) hooks_.contextMenu(tree_->viewport()->mapToGlobal(p));
  });
  tree_->setAcceptDrops(true);
  tree_->viewport()->setAcceptDrops(true);
  tree_->viewport()->installEventFilter(this);

  connect(tree_, &QTreeView::expanded, this, [this](const QModelIndex& i) { OnExpanding(i); });
  // Must follow setModel, which gives the view a new selection model; a connection to the former
  // one would bring no changes.
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& cur, const QModelIndex&) { OnSelChanged(cur); });
  // Mounts come and go (media, network shares): look at the table now and then.
  mountTimer_ = new QTimer(this);
  mountTimer_->setInterval(2000);
  connect(mountTimer_, &QTimer::timeout, this, &CFolderView::OnUpdateDrive);
  changeTimer_ = new QTimer(this);
  changeTimer_->setSingleShot(true);
  changeTimer_->setInterval(100);
  connect(changeTimer_, &QTimer::timeout, this, &CFolderView::RefreshChanged);
  // Hands each folder to the watcher of the root it lies under. Folders of roots without a
  // watcher, such as removable ones, are passed over.
  model_->onListed = [this](const std::string& folder) {
    std::vector<std::string> roots;
    for (const auto& [root, w] : watchers_) roots.push_back(root);
    int r = RootIndexOf(folder, roots);
    if (r >= 0) watchers_[roots[r]]->Watch(folder);
  };
  // The folders of items not yet expanded are watched too, so that their
  // expand button follows the folders made in them.
  model_->onShown = model_->onListed;
}

// The watchers' callbacks hold this view's pointer, so they are stopped before its members go
// away.
CFolderView::~CFolderView() { StopWatchers(); }

void CFolderView::StopWatchers() {
  for (auto& [root, w] : watchers_) w->Stop();
  watchers_.clear();
}

// The roots must be set first, because StartWatchers goes through the model's roots.
void CFolderView::OnInitialUpdate() {
  if (hooks_.mounts) model_->SetRoots(hooks_.mounts());
  StartWatchers();
  mountTimer_->start();
}

void CFolderView::OnUpdateDrive() {
  if (hooks_.mounts) model_->SetRoots(hooks_.mounts());
  StartWatchers();
}

// One watcher per fixed or network root (removable media get none), at most 26.
void CFolderView::StartWatchers() {
  for (int i = 0; i < model_->RootCount(); ++i) {
    const MountPoint* m = model_->RootOf(model_->index(i, 0));
    // Roots already watched are skipped, so the repeated calls from the mount timer add watchers
    // just for roots that still lack one.
    if (!m || m->removable || watchers_.count(m->root) || watchers_.size() >= 26) continue;
    auto w = std::make_unique<FolderWatcher>();
    const std::string root = m->root;
    // The queued call makes OnFolderChanged run from the event loop of the view's thread,
    // whichever thread the watcher calls from, so the model is not touched in the callback itself.
    // A watcher that fails to start is not stored, and the next OnUpdateDrive tries again.
    if (!w->Start([this, root] {
          QMetaObject::invokeMethod(this, [this, root] { OnFolderChanged(root); }, Qt::QueuedConnection);
        }))
      continue;
    w->Watch(root);
    watchers_[root] = std::move(w);
  }
}

namespace {

// URLs that are not local files are left out; if nothing remains, DropActionAt answers with the
// ignore action.
std::vector<std::string> DroppedFiles(const QMimeData* data) {
  std::vector<std::string> out;
  if (!data || !data->hasUrls()) return out;
  for (const QUrl& u : data->urls())
    if (u.isLocalFile()) out.push_back(u.toLocalFile().toStdString());
  return out;
}

}  // namespace

// Serves both the feedback while dragging and the drop itself, so the two agree. The first file
// alone stands for the whole set when the devices are compared. The target is written once an item
// is found under pos.
int CFolderView::DropActionAt(const QPoint& pos, const std::vector<std::string>& files,
                              Qt::KeyboardModifiers mods, std::string* target) const {
  if (files.empty()) return Qt::IgnoreAction;
  QModelIndex i = tree_->indexAt(pos);
  if (!i.isValid()) return Qt::IgnoreAction;
  std::string folder = model_->PathOf(i);
  if (target) *target = folder;
  DropEffect e = DropEffectFor(SameDevice(files.front(), folder), mods & Qt::ControlModifier,
                               mods & Qt::ShiftModifier);
  return e == DropEffect::Move ? Qt::MoveAction : Qt::CopyAction;
}

// True means that the transfer was tried, not that each file arrived: failures go to the dropped
// hook, which is called with an empty list too.
bool CFolderView::DropFiles(const QPoint& pos, const std::vector<std::string>& files,
                            Qt::KeyboardModifiers mods) {
  std::string target;
  int action = DropActionAt(pos, files, mods, &target);
  if (action == Qt::IgnoreAction || DropRefused(files, target)) return false;
  std::vector<DropFailure> failed;
  const bool move = action == Qt::MoveAction;
  TransferFiles(files, target, move, failed);
  if (hooks_.dropped) hooks_.dropped(failed, move);
  return true;
}

std::function<void(const std::vector<DropFailure>&, bool)> TellFailedDrops(
    QObject* context, std::function<void(const QString&)> show) {
  return [context, show = std::move(show)](const std::vector<DropFailure>& failed, bool move) {
    if (failed.empty() || !show) return;
    const QString text = QString::fromStdString(DropFailureText(failed, move));
    // The zero timer puts the message off until the drop event has been handled, so a dialog
    // doesn't hold up the drag source. The text is captured by value, and the call is dropped if
    // context is destroyed first.
    QTimer::singleShot(0, context, [show, text] { show(text); });
  };
}

// Watches the tree for font and style changes, which make the remembered sizes stale, and its
// viewport for mouse and drag events. Returning true keeps an event from the tree's own handling.
bool CFolderView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tree_ && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
    model_->ForgetSizeHints();
  if (watched == tree_->viewport()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        // The right button opens the folder menu without changing the selection.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) return true;
        break;
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(event);
        QPoint p = e->position().toPoint();
        // Worked out at each move, since both the item under the pointer and the Ctrl and Shift
        // keys can change during a drag.
        int action = DropActionAt(p, DroppedFiles(e->mimeData()), e->modifiers());
        if (action == Qt::IgnoreAction) {
          e->ignore();
        } else {
          // Over the first visible item, the one above it comes into view.
          QModelIndex i = tree_->indexAt(p);
          QModelIndex show = i;
          if (tree_->indexAt(QPoint(1, 1)) == i) {
            // With row 3 at the top, row 2 of the same parent is shown; with row 0 there, the
            // parent is. An open sibling's own children are passed over. A first root has neither,
            // and nothing scrolls.
            QModelIndex prev = i.sibling(i.row() - 1, 0);
            show = prev.isValid() ? prev : i.parent();
          }
          if (show.isValid()) tree_->scrollTo(show);
          e->setDropAction(static_cast<Qt::DropAction>(action));
          e->accept();
        }
        return true;
      }
      case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        if (DropFiles(e->position().toPoint(), DroppedFiles(e->mimeData()), e->modifiers())) {
          e->acceptProposedAction();
        } else {
          e->ignore();
        }
        return true;
      }
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void CFolderView::OnFolderChanged(const std::string& root) {
  changedRoots_.insert(root);
  // A running timer is not restarted, so a steady stream of changes can't put the refresh off: it
  // comes about 100 ms after the first notice, once for all roots gathered by then.
  if (!changeTimer_->isActive()) changeTimer_->start();
}

void CFolderView::RefreshChanged() {
  std::set<std::string> roots;
  // Takes the whole batch and leaves the member empty, so later notices start a new one.
  roots.swap(changedRoots_);
  for (int i = 0; i < model_->RootCount(); ++i) {
    QModelIndex r = model_->index(i, 0);
    if (!roots.count(model_->PathOf(r))) continue;
    if (!model_->CheckMediumOf(r)) continue;
    model_->RefreshSubtree(r);
  }
}

void CFolderView::OnTreeColor(const QColor& back, const QColor& text) {
  QPalette pal = tree_->palette();
  pal.setColor(QPalette::Base, back);
  pal.setColor(QPalette::Text, text);
  tree_->setPalette(pal);
}

// Gives the path as the model has it, without the trailing slash that the setCurrentFolder hook
// receives.
std::string CFolderView::SelectedFolder() const {
  QModelIndex cur = tree_->currentIndex();
  return cur.isValid() ? model_->PathOf(cur) : std::string();
}

// Medium and existence checks of an item; false when it was collapsed or removed.
bool CFolderView::CheckItem(const QModelIndex& index, bool* newMedium) {
  // A failed medium check affects the whole root, so the climb finds the top item, which is closed
  // and made unread.
  if (!model_->CheckMediumOf(index, newMedium)) {
    QModelIndex root = index;
    while (root.parent().isValid()) root = root.parent();
    tree_->collapse(root);
    // Removing rows can move the current item, which calls OnSelChanged; the flag keeps that from
    // changing the current folder or the file type.
    deletingChildren_ = true;
    model_->ResetChildren(root);
    deletingChildren_ = false;
    return false;
  }
  if (!model_->IsRoot(index) && !FolderExists(model_->PathOf(index))) {
    // Frees the item's node, so callers must not use the index after a false result.
    model_->RemoveItem(index);
    return false;
  }
  return true;
}

void CFolderView::OnExpanding(const QModelIndex& index) {
  bool newMedium = false;
  // Reading the folder and the hook calls can change rows; the persistent index follows the item
  // where a plain one would go stale.
  QPersistentModelIndex keep(index);
  if (!CheckItem(index, &newMedium)) return;
  // A folder is read afresh each time it opens, once: the view reads an
  // unread one as it lays it out, just before this.
  if (!model_->IsListed(keep)) {
    model_->fetchMore(keep);
    // Uses up the note fetchMore has just left, so that closing and reopening the item in the same
    // turn of the event loop reads it again.
    model_->TakeJustFetched(keep);
  } else if (!model_->TakeJustFetched(keep)) {
    QModelIndex current = tree_->currentIndex();
    bool currentInside = false;
    for (QModelIndex p = current.parent(); p.isValid(); p = p.parent())
      if (p == keep) currentInside = true;
    // Refill deletes the nodes below, and with them the current item if it lies there, so in that
    // case the old children stay.
    if (!currentInside) model_->Refill(keep);
  }
  // The read may have found no sub-folders, and an empty item should not stay open.
  if (model_->rowCount(keep) == 0) tree_->collapse(keep);
  // A medium seen for the first time makes its root or the folder opened on it current, except
  // while the starting hook reports true.
  if (newMedium && !(hooks_.starting && hooks_.starting()) && hooks_.setCurrentFolder) {
    std::string p = model_->PathOf(keep);
    if (p.back() != '/') p += '/';
    hooks_.setCurrentFolder(p, true);
  }
}

void CFolderView::OnSelChanged(const QModelIndex& index) {
  if (!index.isValid()) return;
  QPersistentModelIndex keep(index);
  // Taken before CheckItem, which may free the item.
  std::string path = model_->PathOf(index);
  if (path.empty()) return;
  if (!CheckItem(index)) return;
  // An open item with children already shows its state; others get their expand button checked
  // again.
  if (!tree_->isExpanded(keep) || model_->rowCount(keep) == 0) model_->RefreshMarker(keep);
  std::string folder = path.back() == '/' ? path : path + '/';
  // The folder's own name may choose a file type: a row of 0 or more is applied before the folder
  // becomes current, a negative one changes nothing. Roots are left out, as their name is a label.
  if (!deletingChildren_ && hooks_.autoTypeRow && !model_->IsRoot(keep)) {
    int row = hooks_.autoTypeRow(model_->NameOf(keep).toStdString());
    if (row >= 0 && hooks_.applyTypeRow) hooks_.applyTypeRow(row, folder);
  }
  if (!deletingChildren_ && hooks_.setCurrentFolder) hooks_.setCurrentFolder(folder, true);
}

// Opens the way down one name at a time: for "/a/b" below the root "/" it opens "/", finds a,
// opens it and finds b. If a name is missing, the deepest folder reached is selected. A folder
// under no root changes nothing.
void CFolderView::OnExpandFolder(const std::string& folder) {
  std::vector<std::string> roots;
  for (int i = 0; i < model_->RootCount(); ++i) roots.push_back(model_->PathOf(model_->index(i, 0)));
  int r = RootIndexOf(folder, roots);
  if (r < 0) return;
  QModelIndex item = model_->index(r, 0);
  auto comps = ComponentsBelow(folder, roots[r]);
  for (const auto& c : comps ? *comps : std::vector<std::string>{}) {
    tree_->expand(item);
    // Expanding an item that is already open sends no signal, so OnExpanding may not have run;
    // this makes sure the children are there to be searched.
    if (model_->canFetchMore(item)) model_->fetchMore(item);
    QModelIndex child = model_->FindChild(item, c);
    if (!child.isValid()) break;
    item = child;
  }
  if (tree_->currentIndex() == item) {
    // Setting the index that is already current sends no change signal, so the handler is called
    // directly to report the folder again.
    OnSelChanged(item);
  } else {
    tree_->setCurrentIndex(item);
  }
  tree_->scrollTo(item);
}

}  // namespace lm
