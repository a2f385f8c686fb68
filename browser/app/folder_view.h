#pragma once
// The folder tree pane: mount roots and their folders.  Selecting a folder
// makes it the browser's current folder; the pane keeps removable media and
// vanished folders in step when items are expanded or selected.
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "browser/core/file_drop.h"
#include "browser/core/folder_watcher.h"

#include "browser/app/folder_tree_model.h"

class QTreeView;
class QTimer;

namespace lm {

// The folder view's drop hook of a program: once the drop is over (the
// program the files came from is not kept waiting for its end), show tells
// the user which dropped files did not go and why.  Nothing is shown when
// every file went, nor after context is gone.
std::function<void(const std::vector<DropFailure>& failed, bool move)> TellFailedDrops(
    QObject* context, std::function<void(const QString& message)> show);

class CFolderView : public QWidget {
  Q_OBJECT
 public:
  struct Hooks {
    // The folder (ending in '/') became current; refresh asks to reload it.
    std::function<void(const std::string& folder, bool refresh)> setCurrentFolder;
    // Automatic type choice: the row for a folder name, or -1.
    std::function<int(const std::string& folderName)> autoTypeRow;
    // Applies a type row chosen from a folder name (folder given first).
    std::function<void(int row, const std::string& folder)> applyTypeRow;
    // Whether start-up (or a jump to a folder) is in progress.
    std::function<bool()> starting;
    // The folder context menu at a screen point (the folder it is for is
    // FolderMenuPath()).
    std::function<void(const QPoint& at)> contextMenu;
    // Files dropped on a folder were moved (move) or copied; failed names
    // the ones that could not be, with the reason.
    std::function<void(const std::vector<DropFailure>& failed, bool move)> dropped;
    // The mount table (tests give their own).
    std::function<std::vector<MountPoint>()> mounts;
  };

  explicit CFolderView(QWidget* parent = nullptr);
  ~CFolderView() override;

  Hooks& GetHooks() { return hooks_; }
  FolderTreeModel* Model() { return model_; }
  QTreeView* Tree() { return tree_; }

  // Fills the roots from the mount table.
  void OnInitialUpdate();
  // Expands the tree to folder and selects the deepest item found.
  void OnExpandFolder(const std::string& folder);
  // Adds new mounts and drops vanished ones.
  void OnUpdateDrive();
  // Applies the tree colours (background, text).
  void OnTreeColor(const QColor& back, const QColor& text);
  // A watcher saw folders change below root: refreshes its subtree soon
  // (bursts are taken together).
  void OnFolderChanged(const std::string& root);
  // Ends every watcher thread (also done on destruction).
  void StopWatchers();
  int WatcherCount() const { return static_cast<int>(watchers_.size()); }

  // The folder the context menu was opened for (empty: none).
  const std::string& FolderMenuPath() const { return folderMenuPath_; }
  // Drops on the tree: the effect for files over a tree point, and the drop.
  int DropActionAt(const QPoint& viewportPos, const std::vector<std::string>& files,
                   Qt::KeyboardModifiers mods, std::string* target = nullptr) const;
  bool DropFiles(const QPoint& viewportPos, const std::vector<std::string>& files,
                 Qt::KeyboardModifiers mods);

  // The folder of the selected item; empty when none.
  std::string SelectedFolder() const;

 private:
  void OnExpanding(const QModelIndex& index);
  void OnSelChanged(const QModelIndex& index);
  bool CheckItem(const QModelIndex& index, bool* newMedium = nullptr);

  QTreeView* tree_ = nullptr;
  FolderTreeModel* model_ = nullptr;
  void StartWatchers();
  void RefreshChanged();
  QTimer* mountTimer_ = nullptr;
  QTimer* changeTimer_ = nullptr;
  std::map<std::string, std::unique_ptr<FolderWatcher>> watchers_;
  std::set<std::string> changedRoots_;
  Hooks hooks_;
  bool deletingChildren_ = false;
  std::string folderMenuPath_;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// The mount points of this machine (the home folder and "/" first).
std::vector<MountPoint> SystemMounts();

}  // namespace lm
