#pragma once
// The option-file list shown instead of the symbol grid in the file list
// display: the current kind's files of the current folder with name,
// size, time, attributes and comment, in details (report) or list style.
// Sorted by a column, renamed in place (".DAT" added to a name without a
// dot, never over an existing file), moved to the trash or deleted for
// good after a question (Shift), names copied, dragged out as file URLs.
// Selecting exactly one file makes it the current file.
#include <QAbstractTableModel>
#include <QColor>
#include <QSize>
#include <QWidget>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "optbrowser/core/look_colors.h"
#include "optbrowser/core/opt_list_rules.h"
#include "optbrowser/core/option_settings.h"

class QItemSelectionModel;
class QListView;
class QMenu;
class QStackedLayout;
class QTreeView;

namespace orvix {

class OptListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  struct Row {
    ListEntry entry;
    std::array<QString, kListColumns> text;
    std::array<std::string, kListColumns> key;  // the cell texts compared by the sort
    int id = 0;                                  // index since the last sort
  };
  explicit OptListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::DropActions supportedDragActions() const override;

  void Reset(const QString& folder, std::vector<ListEntry> entries);
  // Stable sort by a column; ids renumbered to the new order.
  void SortBy(int column, bool ascending);
  void RemoveRows(std::vector<int> rows);
  void SetSize(int r, std::uint64_t size);
  const Row& At(int r) const { return rows_[static_cast<size_t>(r)]; }
  int Count() const { return static_cast<int>(rows_.size()); }
  QString Path(int r) const;
  int FindName(const QString& name) const;
  int FindPathNoCase(const QString& path) const;

  bool editable = false;
  bool details = true;
  int markedColumn = -1;  // the sorted column in details style
  QColor oddRow{0xF6, 0xF6, 0xF6};
  QColor sortedOddRow{0xE2, 0xE2, 0xE2};
  QSize listCell;  // a name's cell in list style
  std::function<bool(int row, const QString& name)> renameRequested;

 private:
  QString folder_;
  std::vector<Row> rows_;
};

class CFileListCtrl : public QWidget {
  Q_OBJECT
 public:
  // The list's widths (List_Width), sort (Sort) and style (ListView) are
  // read from and written to the settings.
  explicit CFileListCtrl(OptSettings& settings, QWidget* parent = nullptr);
  ~CFileListCtrl() override;

  // Lists the kind's files of folder (kind 0..3) in the settings' style;
  // the row of currentFile (compared without letter case) is selected and
  // made current.
  void FillList(const std::string& folder, int kind, const std::string& currentFile);
  // Lists the same folder and kind again, keeping the current file.
  void Refill();
  void SortList();
  void OnColumnClick(int column);
  // Applies the list style of the settings and the look's colours.
  void ApplyListStyle();
  void SetLookColors(const LookColorSet& colors);

  // Commands.
  void OnRenameFile();
  void OnDeleteFiles(bool permanent);
  void OnCopyFileNames();
  void OnSelectAllFiles();
  void ShowContextMenu(const QPoint& global, bool keyboard);
  QMenu* BuildContextMenu(QWidget* parent);
  // Ends an in-place rename with the typed text (false: refused or failed).
  bool EndRename(int row, const QString& typed);
  // States: rename with exactly one file, delete and copy with any.
  bool CanRename() const { return selCount_ == 1; }
  bool CanDelete() const { return selCount_ > 0; }

  // Selected rows in list order and their full paths; the hand-over text.
  std::vector<int> SelectedRows() const;
  std::vector<std::string> SelectedPaths() const;
  std::string GetSelectedPaths() const;
  int SelCount() const { return selCount_; }
  double SelBytes() const { return selBytes_; }
  int CurrentRow() const;
  std::string CurrentFile() const { return currentFile_; }
  const std::string& Folder() const { return folder_; }
  int SortColumn() const { return sortColumn_; }
  bool SortAscending() const { return dir_[static_cast<size_t>(sortColumn_)] != 0; }
  bool Renaming() const { return renaming_; }

  OptListModel* Model() const { return model_; }
  QTreeView* Tree() const { return tree_; }
  QListView* List() const { return list_; }
  QItemSelectionModel* Selection() const;
  OptSettings& Settings() { return settings_; }

  // Hooks of the frame and the application.
  std::function<void(int count, double bytes, const std::string& currentFile)> selectionChanged;
  std::function<void(int files)> fileCountChanged;
  std::function<void()> resetPageBox;             // the page box is emptied and disabled
  std::function<void()> settingsChanged;          // widths or sort stored
  std::function<void(int command)> sendCommand;   // 32779, 32846 to the frame
  std::function<void(QMenu* menu, const QPoint& global)> showPopupMenu;
  // Questions (true = Yes), messages, trash and clipboard; replaceable by tests.
  std::function<bool(const QString&)> ask;
  std::function<void(const QString&)> message;
  std::function<bool(const QString& path)> moveToTrash;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void ApplyWidths();
  void OnSelectionChanged();
  void OnSectionResized(int column, int oldSize, int newSize);
  void SelectRow(int row, bool scrollTop);

  OptSettings& settings_;
  OptListModel* model_ = nullptr;
  QTreeView* tree_ = nullptr;
  QListView* list_ = nullptr;
  QStackedLayout* stack_ = nullptr;
  std::string folder_;
  int kind_ = 0;
  std::string currentFile_;
  int currentId_ = -1;
  int selCount_ = 0;
  double selBytes_ = 0;
  int sortColumn_ = 0;
  std::array<int, kListColumns> dir_{1, 0, 0, 0, 0};
  bool renaming_ = false;
  bool applyingWidths_ = false;
  bool widthsApplied_ = false;
  LookColorSet colors_{};
};

// Renames old to new in one folder, never replacing an existing file;
// false with errno set when it cannot.
bool RenameNoReplace(const std::string& from, const std::string& to);

}  // namespace orvix
