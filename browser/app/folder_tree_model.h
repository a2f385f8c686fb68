#pragma once
// The folder tree's items: mount roots, and under them the folders in the
// order the file system lists them, read when an item is first expanded.
#include <QAbstractItemModel>
#include <QIcon>
#include <QStyle>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "browser/core/folder_walk.h"

namespace lm {

class FolderTreeModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  explicit FolderTreeModel(QObject* parent = nullptr);
  ~FolderTreeModel() override;

  // Called with the folder's path whenever an item's sub-folders are read.
  std::function<void(const std::string& folder)> onListed;
  // Called with the folder's path whenever an item is made for it (a folder
  // made inside it gives the item its expand button, also before it is read).
  std::function<void(const std::string& folder)> onShown;

  // Hidden folders are listed when true.
  void SetShowHidden(bool show) { showHidden_ = show; }
  bool ShowHidden() const { return showHidden_; }

  // Replaces the roots by these mount points, keeping the items of roots
  // that stay; new ones are appended, vanished ones removed.
  void SetRoots(const std::vector<MountPoint>& roots);
  int RootCount() const;
  const MountPoint* RootOf(const QModelIndex& index) const;

  // Folder path of an item ("/a/b", the root's own path for a root).
  std::string PathOf(const QModelIndex& index) const;
  QString NameOf(const QModelIndex& index) const;
  bool IsRoot(const QModelIndex& index) const;
  bool IsListed(const QModelIndex& index) const;

  // Reads the sub-folders of an item again (deleting the old ones);
  // false when the folder has none.
  bool Refill(const QModelIndex& index);
  // Drops the children of an item and gives it a marker again.
  void ResetChildren(const QModelIndex& index);
  // Removes a (non-root) item.
  void RemoveItem(const QModelIndex& index);
  // The marker state of an unlisted item after a new look at its folder.
  void RefreshMarker(const QModelIndex& index);
  // Adds sub-folders that appeared and drops those that vanished, below
  // index (recursively through listed items).
  void RefreshSubtree(const QModelIndex& index);
  // The child of parent with that name (case-sensitive), or invalid.
  QModelIndex FindChild(const QModelIndex& parent, const std::string& name) const;
  // Medium check of the item's root: removable roots compare the stored
  // serial with the mounted file system's (others always pass).
  // changedFromNone: the root had no serial before and has one now.
  bool CheckMediumOf(const QModelIndex& index, bool* changedFromNone = nullptr);

  // QAbstractItemModel
  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

  // true once for an item whose folders fetchMore read in this turn of the
  // event loop: the view fetches an item's folders as it lays the item out
  // on its expansion, which then need not be read again.
  bool TakeJustFetched(const QModelIndex& index);

  // The size the view's delegate measured for an item, given back as its
  // Qt::SizeHintRole: the tree sizes its column to its contents, and
  // measures every row (its text shaped anew) at each change of the tree.
  // Forgotten for every item when the view's font or style changes.
  void RememberSizeHint(const QModelIndex& index, const QSize& size) const;
  void ForgetSizeHints();

 private:
  // The style's icon of that kind, made once: a standard icon is decoded
  // from its image each time the style is asked, and the tree asks for
  // every row it paints.
  const QIcon& IconOf(QStyle::StandardPixmap kind) const;

  struct Node {
    std::string name;  // folder name, or the root's path
    QString label;
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    bool listed = false;  // children read
    bool marker = false;  // shows an expand button before being listed
    int rootIndex = -1;
    MountPoint mount;
    int64_t serial = -1;
    QSize sizeHint;  // invalid until measured
  };
  Node* NodeOf(const QModelIndex& index) const;
  QModelIndex IndexOf(Node* node) const;
  int RowOf(const Node* node) const;
  std::string PathOfNode(const Node* node) const;
  void Fill(Node* node, const QModelIndex& index);
  void ClearChildren(Node* node, const QModelIndex& index);
  static void ForgetSizeHints(Node* node);

  Node root_;
  bool showHidden_ = false;
  mutable std::vector<std::pair<QStyle::StandardPixmap, QIcon>> icons_;
  std::set<std::string> justFetched_;  // paths, until the event loop turns
  bool forgetFetchedQueued_ = false;
};

}  // namespace lm
