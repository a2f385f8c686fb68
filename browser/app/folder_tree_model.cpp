/*
 * Builds and updates the tree of folders a Qt view shows, as nodes owned by their parents below an
 * unseen root_ whose children are the mount roots. An index carries a Node pointer, which NodeOf
 * unpacks, and a path is put together from the names on the way up. Folders are read lazily:
 * marker offers an expand button, fetchMore or Refill calls Fill, and listed records that this was
 * done. Later changes come through SetRoots, RefreshSubtree and RefreshMarker. Removing an item
 * frees its node, so a plain index to it must not be used again.
 */
#include "browser/app/folder_tree_model.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <set>

namespace lm {

FolderTreeModel::FolderTreeModel(QObject* parent) : QAbstractItemModel(parent) { root_.listed = true; }
FolderTreeModel::~FolderTreeModel() = default;

// An invalid index stands for root_, as Qt uses it for the top level. The const_cast lets const
// methods share this lookup with those that change the node.
FolderTreeModel::Node* FolderTreeModel::NodeOf(const QModelIndex& index) const {
  return index.isValid() ? static_cast<Node*>(index.internalPointer()) : const_cast<Node*>(&root_);
}

// Searches the parent's children, so the cost grows with their number. The node must have a
// parent: root_ itself would dereference null, which IndexOf avoids by testing for it first.
int FolderTreeModel::RowOf(const Node* node) const {
  const Node* p = node->parent;
  for (size_t i = 0; i < p->children.size(); ++i)
    if (p->children[i].get() == node) return static_cast<int>(i);
  return -1;
}

QModelIndex FolderTreeModel::IndexOf(Node* node) const {
  if (!node || node == &root_) return {};
  return createIndex(RowOf(node), 0, node);
}

// Climbs to the mount root and adds names on the way back, with one slash between them: "/" and
// "home" give "/home", "/media/x" and "a" give "/media/x/a". The result is empty for root_.
std::string FolderTreeModel::PathOfNode(const Node* node) const {
  if (!node || node == &root_) return {};
  if (node->parent == &root_) return node->mount.root;
  std::string base = PathOfNode(node->parent);
  if (base.empty() || base.back() != '/') base += '/';
  return base + node->name;
}

// Roots are matched by their mount path, so an item that stays keeps its node and with it the
// view's expansion and selection. The removal loop runs backwards because erasing row i shifts the
// rows after it.
void FolderTreeModel::SetRoots(const std::vector<MountPoint>& roots) {
  // Drop roots that vanished.
  for (int i = static_cast<int>(root_.children.size()) - 1; i >= 0; --i) {
    const auto& r = root_.children[i];
    bool keep = std::any_of(roots.begin(), roots.end(),
                            [&](const MountPoint& m) { return m.root == r->mount.root; });
    if (keep) continue;
    beginRemoveRows({}, i, i);
    root_.children.erase(root_.children.begin() + i);
    endRemoveRows();
  }
  for (const auto& m : roots) {
    auto it = std::find_if(root_.children.begin(), root_.children.end(),
                           [&](const auto& n) { return n->mount.root == m.root; });
    if (it != root_.children.end()) {
      bool medium = (*it)->mount.device != m.device;
      (*it)->mount = m;
      (*it)->sizeHint = QSize();
      // The old children belong to the former medium. Clearing them also resets listed, so with
      // marker set the next expansion reads the folder anew, and serial -1 means that no medium
      // has been recorded yet.
      if (medium) {  // another medium mounted on the same folder
        QModelIndex idx = IndexOf(it->get());
        ClearChildren(it->get(), idx);
        (*it)->marker = true;
        (*it)->serial = -1;
      }
      continue;
    }
    auto node = std::make_unique<Node>();
    node->name = m.root;
    node->label = QString::fromStdString(m.label);
    node->parent = &root_;
    node->mount = m;
    // A removable root gets its button without a look into its folder, as the test stops at the
    // first true operand.
    node->marker = m.removable || HasSubfolder(m.root, showHidden_);
    int row = static_cast<int>(root_.children.size());
    beginInsertRows({}, row, row);
    root_.children.push_back(std::move(node));
    endInsertRows();
  }
}

int FolderTreeModel::RootCount() const { return static_cast<int>(root_.children.size()); }

const MountPoint* FolderTreeModel::RootOf(const QModelIndex& index) const {
  Node* n = NodeOf(index);
  if (n == &root_) return nullptr;
  while (n->parent != &root_) n = n->parent;
  return &n->mount;
}

std::string FolderTreeModel::PathOf(const QModelIndex& index) const { return PathOfNode(NodeOf(index)); }
QString FolderTreeModel::NameOf(const QModelIndex& index) const {
  Node* n = NodeOf(index);
  return n->parent == &root_ ? n->label : QString::fromStdString(n->name);
}
bool FolderTreeModel::IsRoot(const QModelIndex& index) const {
  return index.isValid() && NodeOf(index)->parent == &root_;
}
bool FolderTreeModel::IsListed(const QModelIndex& index) const { return NodeOf(index)->listed; }

// Leaves the node unread, so that it can be fetched again if its marker is set. The test for
// children is needed because an empty node would announce the row range 0 to -1.
void FolderTreeModel::ClearChildren(Node* node, const QModelIndex& index) {
  if (!node->children.empty()) {
    beginRemoveRows(index, 0, static_cast<int>(node->children.size()) - 1);
    node->children.clear();
    endRemoveRows();
  }
  node->listed = false;
}

// Expects a node without children and with a path that is not empty, so not root_. The new nodes
// are completed before beginInsertRows, and the view learns of them in one insertion.
void FolderTreeModel::Fill(Node* node, const QModelIndex& index) {
  std::string path = PathOfNode(node);
  auto names = ListSubfolders(path, showHidden_);
  node->listed = true;
  if (onListed) onListed(path);
  if (names.empty()) {
    node->marker = false;
    return;
  }
  std::vector<std::unique_ptr<Node>> kids;
  kids.reserve(names.size());
  std::string base = path.back() == '/' ? path : path + '/';
  for (auto& n : names) {
    auto k = std::make_unique<Node>();
    // Has to come before the move on the next line, which takes the name out of n.
    k->marker = HasSubfolder(base + n, showHidden_);
    k->name = std::move(n);
    k->parent = node;
    kids.push_back(std::move(k));
  }
  beginInsertRows(index, 0, static_cast<int>(kids.size()) - 1);
  node->children = std::move(kids);
  endInsertRows();
  if (onShown)
    for (const auto& k : node->children) onShown(base + k->name);
}

bool FolderTreeModel::Refill(const QModelIndex& index) {
  Node* n = NodeOf(index);
  ClearChildren(n, index);
  Fill(n, index);
  if (n->children.empty() && n->parent == &root_) n->marker = n->mount.removable;
  emit dataChanged(index, index);
  return !n->children.empty();
}

// Unread plus marker makes canFetchMore true, so the next expansion looks at the folder again.
void FolderTreeModel::ResetChildren(const QModelIndex& index) {
  Node* n = NodeOf(index);
  ClearChildren(n, index);
  n->marker = true;
  emit dataChanged(index, index);
}

// Roots are left alone here, since SetRoots adds and removes them.
void FolderTreeModel::RemoveItem(const QModelIndex& index) {
  Node* n = NodeOf(index);
  if (n == &root_ || n->parent == &root_) return;
  int row = RowOf(n);
  Node* p = n->parent;
  beginRemoveRows(IndexOf(p), row, row);
  p->children.erase(p->children.begin() + row);
  endRemoveRows();
}

// Children already read stay as long as the folder still has sub-folders. An item without children
// goes back to unread, so a folder found now can be fetched even if an earlier read came back
// empty.
void FolderTreeModel::RefreshMarker(const QModelIndex& index) {
  Node* n = NodeOf(index);
  bool has = HasSubfolder(PathOfNode(n), showHidden_);
  if (!has && !n->children.empty()) ClearChildren(n, index);
  if (n->children.empty()) {
    n->marker = has || (n->parent == &root_ && n->mount.removable);
    n->listed = false;
  }
  emit dataChanged(index, index);
}

// Keeps the nodes of surviving folders, so what is open below them stays open. With children a, b,
// c and a, c, d on disk, row 1 is removed and d is appended as row 2, whatever place the file
// system gives it.
void FolderTreeModel::RefreshSubtree(const QModelIndex& index) {
  if (!index.isValid()) return;  // roots come from the mount table
  Node* n = NodeOf(index);
  if (!n->listed) {
    RefreshMarker(index);
    return;
  }
  std::string path = PathOfNode(n);
  std::string base = path.back() == '/' ? path : path + '/';
  // Drop children that are gone.
  std::set<std::string> names;
  for (int i = static_cast<int>(n->children.size()) - 1; i >= 0; --i) {
    Node* child = n->children[i].get();
    const std::string& name = child->name;
    if (FolderExists(base + name) && !IsHiddenSkipped(name, showHidden_)) {
      names.insert(name);
      if (!child->listed) {
        // A folder never expanded: its expand button follows its folders
        // (one made inside it, its last one removed).
        const bool has = HasSubfolder(base + name, showHidden_);
        if (has != child->marker) {
          child->marker = has;
          const QModelIndex at = createIndex(i, 0, child);
          emit dataChanged(at, at);
        }
      }
      continue;
    }
    beginRemoveRows(index, i, i);
    n->children.erase(n->children.begin() + i);
    endRemoveRows();
  }
  // Append the new ones.
  for (auto& name : ListSubfolders(path, showHidden_)) {
    // Survivors are already in names, and each appended name joins them, so a name listed twice
    // makes one item.
    if (names.count(name)) continue;
    auto k = std::make_unique<Node>();
    k->marker = HasSubfolder(base + name, showHidden_);
    k->name = name;
    k->parent = n;
    int row = static_cast<int>(n->children.size());
    beginInsertRows(index, row, row);
    n->children.push_back(std::move(k));
    endInsertRows();
    if (onShown) onShown(base + name);
    names.insert(name);
  }
  if (n->children.empty()) n->marker = false;
  emit dataChanged(index, index);
  // Runs after the rows have settled, so the row numbers in the new indexes are right. Unread
  // children had their markers updated above and need no descent.
  for (size_t i = 0; i < n->children.size(); ++i)
    if (n->children[i]->listed) RefreshSubtree(createIndex(static_cast<int>(i), 0, n->children[i].get()));
}

QModelIndex FolderTreeModel::FindChild(const QModelIndex& parent, const std::string& name) const {
  Node* n = NodeOf(parent);
  for (size_t i = 0; i < n->children.size(); ++i)
    if (n->children[i]->name == name) return createIndex(static_cast<int>(i), 0, n->children[i].get());
  return {};
}

bool FolderTreeModel::CheckMediumOf(const QModelIndex& index, bool* changedFromNone) {
  if (changedFromNone) *changedFromNone = false;
  Node* n = NodeOf(index);
  if (n == &root_) return true;
  while (n->parent != &root_) n = n->parent;
  if (!n->mount.removable) return true;
  // Copied before CheckMedium, because the test below compares the stored serial from before the
  // call with the one after it.
  int64_t before = n->serial;
  bool ok = CheckMedium(n->serial, MediumSerial(n->mount.root));
  if (changedFromNone) *changedFromNone = ok && before == -1 && n->serial != -1;
  return ok;
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
  Node* p = NodeOf(parent);
  if (column != 0 || row < 0 || row >= static_cast<int>(p->children.size())) return {};
  return createIndex(row, 0, p->children[row].get());
}

// The parent of a mount root is root_, for which IndexOf gives the invalid index Qt expects of a
// top-level item.
QModelIndex FolderTreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return {};
  return IndexOf(NodeOf(child)->parent);
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const {
  return static_cast<int>(NodeOf(parent)->children.size());
}
int FolderTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  Node* n = NodeOf(index);
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
    if (role == Qt::ToolTipRole) return QString::fromStdString(PathOfNode(n));
    return n->parent == &root_ ? n->label : QString::fromStdString(n->name);
  }
  // An empty value makes the standard delegate measure the item itself; the measured size then
  // comes back through RememberSizeHint.
  if (role == Qt::SizeHintRole) return n->sizeHint.isValid() ? QVariant(n->sizeHint) : QVariant();
  if (role == Qt::DecorationRole) {
    if (n->parent == &root_) {
      if (n->mount.network) return IconOf(QStyle::SP_DriveNetIcon);
      if (n->mount.removable) return IconOf(QStyle::SP_DriveFDIcon);
      if (n->mount.root == "/") return IconOf(QStyle::SP_DriveHDIcon);
      return IconOf(RowOf(n) == 0 ? QStyle::SP_DirHomeIcon : QStyle::SP_DriveHDIcon);
    }
    return IconOf(QStyle::SP_DirIcon);
  }
  return {};
}

// The reference holds until another kind makes icons_ grow and move its elements; data copies the
// icon into its QVariant at once.
const QIcon& FolderTreeModel::IconOf(QStyle::StandardPixmap kind) const {
  for (const auto& [k, icon] : icons_)
    if (k == kind) return icon;
  icons_.emplace_back(kind, QApplication::style()->standardIcon(kind));
  return icons_.back().second;
}

void FolderTreeModel::RememberSizeHint(const QModelIndex& index, const QSize& size) const {
  if (index.isValid()) NodeOf(index)->sizeHint = size;
}

void FolderTreeModel::ForgetSizeHints() { ForgetSizeHints(&root_); }

void FolderTreeModel::ForgetSizeHints(Node* node) {
  node->sizeHint = QSize();
  for (const auto& k : node->children) ForgetSizeHints(k.get());
}

// Once a folder has been read its real children decide, so a marker still set on an empty one
// shows no button.
bool FolderTreeModel::hasChildren(const QModelIndex& parent) const {
  Node* n = NodeOf(parent);
  return !n->children.empty() || (!n->listed && n->marker);
}

bool FolderTreeModel::canFetchMore(const QModelIndex& parent) const {
  Node* n = NodeOf(parent);
  return parent.isValid() && !n->listed && n->marker;
}

// Notes the path so that the view's expansion handler can tell that this read has just happened. A
// zero timer forgets the notes when control returns to the event loop, and the flag keeps several
// fetches in one turn from queuing more than one timer.
void FolderTreeModel::fetchMore(const QModelIndex& parent) {
  Node* n = NodeOf(parent);
  if (n->listed) return;
  Fill(n, parent);
  justFetched_.insert(PathOfNode(n));
  if (!forgetFetchedQueued_) {
    forgetFetchedQueued_ = true;
    QTimer::singleShot(0, this, [this] {
      justFetched_.clear();
      forgetFetchedQueued_ = false;
    });
  }
  emit dataChanged(parent, parent);
}

// Erasing the path is what makes the answer true once: a second call for the same item finds
// nothing.
bool FolderTreeModel::TakeJustFetched(const QModelIndex& index) {
  return justFetched_.erase(PathOf(index)) > 0;
}

}  // namespace lm
