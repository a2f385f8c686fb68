#pragma once
// The file list of the right-hand side: the current folder's files that
// pass the type filter in four styles (0 list, 1 details, 2 summary,
// 3 date), one model shown by a tree view (report styles) or a list view
// (style 0) that share one selection.  Names, sizes and dates come from the
// folder walk; the version and information texts are read on a worker
// thread and fill in as they arrive.
#include <QAbstractTableModel>
#include <QColor>
#include <QWidget>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "browser/app/key_repeat.h"
#include "browser/core/file_list_sort.h"
#include "browser/core/file_set.h"

class QItemSelectionModel;
class QListView;
class QMenu;
class QStackedLayout;
class QTreeView;

namespace lm {

class CViewerApp;

// One row per file; UserRole gives the row's index in the file vector.
class FileListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  struct Row {
    CFileInfo file;
    std::array<QString, 7> text;  // per column of the current layout
    bool infoDone = false;
    int id = 0;  // position at the last fill; stays with the row through sorts
  };
  explicit FileListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::DropActions supportedDragActions() const override;

  void Reset(int layout, const QString& folder, std::vector<Row> rows);
  void SetInfo(int row, const std::array<QString, 7>& text);
  // The row of a fill position (-1 when removed).
  int RowOfId(int id) const {
    return id >= 0 && id < static_cast<int>(rowOfId_.size()) ? rowOfId_[static_cast<size_t>(id)] : -1;
  }
  // Stable sort by a column of the layout.
  void SortBy(int column, bool ascending);
  void RemoveRows(const std::vector<int>& rows);
  const Row& At(int r) const { return rows_[static_cast<size_t>(r)]; }
  const std::vector<Row>& Rows() const { return rows_; }
  QString Path(int r) const;
  int Layout() const { return layout_; }
  int FindName(const QString& name) const;
  bool Editable() const { return editable_; }
  void SetEditable(bool on) { editable_ = on; }
  // Row colours: odd rows in the list colour; the sorted column marked in
  // the report styles (marked < 0: no mark).
  void SetColours(const QColor& odd, const QColor& sortedOdd, int marked);
  // A rename typed into a cell: the view decides (true when done).
  std::function<bool(int row, const QString& name)> renameRequested;

 private:
  int layout_ = 1;
  QString folder_;
  std::vector<Row> rows_;
  std::vector<int> rowOfId_;
  bool editable_ = false;
  int marked_ = -1;
  QColor odd_{0xF2, 0xF5, 0xFA};
  QColor sortedOdd_{0xE0, 0xE4, 0xEA};
  void RebuildIds();
};

class CFileListView : public QWidget {
  Q_OBJECT
 public:
  CFileListView(CViewerApp& app, QWidget* parent = nullptr);
  ~CFileListView() override;

  // Refills from the disk (folder, filter or file changes).
  void OnUpdateList();
  // Applies the application's list style.
  void OnListStyle();
  void OnListColor();

  // Commands.
  void OnRename();
  void OnDelete(bool permanent);
  void OnCopyNames();
  void OnOpenWithApplication();
  void OnOpenInTevara();
  // Starts the configured program of each selected file's extension;
  // message 165 once when some extension has none.
  void OnStartApplication();
  // The configured program of an extension (upper case, no dot); empty
  // when none.  longName: the full path is passed (else the same path).
  std::function<QString(const QString& extUpper)> configuredProgram;
  void OnSelectAll();
  void OnProperties();
  void OnColumnClick(int column);
  void ShowContextMenu(const QPoint& globalPos, bool keyboard);

  // Selected rows in list order; their full paths.
  std::vector<int> SelectedRows() const;
  std::vector<std::string> GetSelectedPaths() const;
  int SelCount() const { return selCount_; }
  std::uint64_t SelBytes() const { return selBytes_; }
  int CurrentItem() const { return current_; }
  // Waits until the worker has read every row's information (tests).
  void WaitForInfo();

  FileListModel* Model() const { return model_; }
  QTreeView* Tree() const { return tree_; }
  QListView* List() const { return list_; }
  QItemSelectionModel* Selection() const;
  const ListSortState& SortState() const { return sort_; }
  int Layout() const { return sort_.layout; }

  // Questions and messages (replaceable by tests): Yes = true.
  std::function<bool(const QString&)> ask;
  std::function<void(const QString&)> message;
  std::function<bool(const QString&)> openUrl;
  std::function<bool(const QString& program, const QStringList& args)> startProgram;
  std::function<bool(const QString& path)> moveToTrash;

  // Sort state kept by the application between views.
  static std::array<int, 4>& StoredSortState();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void InsertColumns(int layout);
  void ApplyWidths();
  void StartInfo();
  void StopInfo();
  void SortByCurrentColumn();
  void OnSelectionChanged();
  void OnSectionResized(int column, int oldSize, int newSize);
  bool Rename(int row, const QString& name);
  std::array<int, 7>& Widths(int layout);

  CViewerApp& app_;
  FileListModel* model_ = nullptr;
  QTreeView* tree_ = nullptr;
  QListView* list_ = nullptr;
  QStackedLayout* stack_ = nullptr;
  ListSortState sort_;
  int selCount_ = 0;
  std::uint64_t selBytes_ = 0;
  int current_ = -1;
  bool renaming_ = false;
  KeyRepeatGuard keyRepeat_;  // Enter and Ctrl+B open once per press
  bool resizing_ = false;
  bool sortWaits_ = false;
  int generation_ = 0;
  int infoLeft_ = 0;
  std::thread worker_;
  std::shared_ptr<std::atomic<bool>> cancel_;
};

}  // namespace lm
