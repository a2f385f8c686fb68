/*
 * Shows the files of the current folder as a plain list or a seven-column table and runs commands
 * on the selected ones. A refill scans the folder into rows, hands them to the model, sorts them,
 * restores a selection and then starts a worker thread for the columns that need each file read.
 * The worker posts its texts back to the GUI thread, where a row id, equal to the row's position
 * at fill time, finds the row even after sorting or deleting. A generation number drops texts that
 * belong to an earlier fill. The two item views share one model and one selection, so switching
 * between them keeps both.
 */
#include "browser/app/file_list_view.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCollator>
#include <QDateTime>
#include <QDesktopServices>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMimeDatabase>
#include <QProcess>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTreeView>
#include <QUrl>
#include <algorithm>
#include <unordered_map>

#include "browser/app/commands.h"
#include "browser/app/file_info_dlg.h"
#include "browser/app/main_frame.h"
#include "browser/app/viewer_app.h"
#include "launcher/family_programs.h"
#include "browser/app/viewer_commands.h"
#include "browser/core/archive.h"
#include "browser/core/file_info.h"
#include "browser/core/viewer_settings.h"

namespace lm {
namespace {

// The first index is the layout minus one, the second the column. Layout 3 has no title for column
// 4, which FileListModel::data centres.
const char* const kTitles[3][7] = {
    {"名前", "サイズ", "更新日時", "属性", "Ver.", "情報1", "情報2"},
    {"名前", "Ver.", "表題", "副題", "作成者", "キーワード", "説明"},
    {"名前", "Ver.", "作成日時", "更新日時", "", "印刷日時", "表題"},
};

QString U(const std::string& s) { return QString::fromStdString(s); }

QString DateText(std::int64_t t) {
  return QDateTime::fromSecsSinceEpoch(t).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

QString Attributes(const CFileInfo& f) {
  QString a;
  if (f.readOnly) a += QLatin1Char('R');
  if (f.hidden) a += QLatin1Char('H');
  return a;
}

// QCollator is costly to set up and not meant to be shared between threads, so each thread builds
// its own once. Numeric mode is off: "10" sorts before "9".
int CollatorCompare(const std::string& a, const std::string& b) {
  thread_local QCollator c = [] {
    QCollator x;
    x.setCaseSensitivity(Qt::CaseInsensitive);
    x.setNumericMode(false);
    return x;
  }();
  return c.compare(QString::fromStdString(a), QString::fromStdString(b));
}

// One icon per extension, by name only (no file is opened).
QIcon IconOf(const QString& name) {
  // The first name seen with an extension decides the icon for all later names with it, which
  // spares a MIME and theme lookup on each repaint.
  static std::unordered_map<std::string, QIcon> cache;
  const std::string ext = FsExtensionNoDotLower(name.toStdString());
  auto it = cache.find(ext);
  if (it != cache.end()) return it->second;
  static QMimeDatabase db;
  QMimeType mt = db.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
  // The fallbacks run from the exact type's theme icon to the generic one and then to the style's
  // plain file icon, which also serves when no icon theme is installed.
  QIcon icon = QIcon::fromTheme(mt.iconName(), QIcon::fromTheme(mt.genericIconName()));
  if (icon.isNull()) icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
  cache.emplace(ext, icon);
  return icon;
}

// Tree and list views that hand dragged rows out as file URLs and refill
// after a move.
template <class Base>
class DragOutView : public Base {
 public:
  using Base::Base;
  std::function<void()> afterMove;

 protected:
  // exec() returns after the drop or its cancellation. Copy is the default action; if the target
  // reports a move, files may have left the folder, so the list is read again. The drag takes
  // ownership of the MIME data.
  void startDrag(Qt::DropActions actions) override {
    QModelIndexList rows = this->selectionModel()->selectedRows();
    if (rows.isEmpty()) return;
    QMimeData* data = this->model()->mimeData(rows);
    if (!data) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    Qt::DropAction done = drag->exec(actions | Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
    if (done == Qt::MoveAction && afterMove) afterMove();
  }
};

}  // namespace

// ---- model ----

int FileListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent would be a cell, and cells have no children in a flat table; the same holds for
  // columnCount.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}
int FileListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 7; }

QVariant FileListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  const Row& r = rows_[static_cast<size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    // The edit text equals the shown text, so the rename editor opens with the current name in it.
    case Qt::EditRole:
      return r.text[static_cast<size_t>(index.column())];
    case Qt::DecorationRole:
      if (index.column() == 0) return IconOf(r.text[0]);
      return {};
    case Qt::TextAlignmentRole:
      if (layout_ == 1 && index.column() == 1) return int(Qt::AlignRight | Qt::AlignVCenter);
      if (layout_ == 3 && index.column() == 4) return int(Qt::AlignCenter);
      return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::UserRole:
      return index.row();
    case Qt::BackgroundRole: {
      const bool odd = index.row() % 2 == 1;
      // Rows alternate, row 0 white and row 1 odd_, with a darker pair for the sorted column. A
      // marked_ of -1 matches no column and turns that shading off.
      if (index.column() == marked_) return odd ? sortedOdd_ : QColor(235, 235, 235);
      return odd ? odd_ : QColor(Qt::white);
    }
    default:
      return {};
  }
}

QVariant FileListModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o != Qt::Horizontal || section < 0 || section > 6) return {};
  if (role == Qt::DisplayRole) return QString::fromUtf8(kTitles[std::clamp(layout_, 1, 3) - 1][section]);
  if (role == Qt::TextAlignmentRole && layout_ == 1 && section == 1) return int(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  if (!index.isValid()) return f;
  f |= Qt::ItemIsDragEnabled;
  // Names can be edited just while SetEditable(true) holds, which OnRename switches on before it
  // opens the editor.
  if (editable_ && index.column() == 0) f |= Qt::ItemIsEditable;
  return f;
}

// The model does not change its own text here. It passes the typed name to the view's Rename, and
// the new name appears through the refill that follows a successful rename.
bool FileListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || index.column() != 0 || !renameRequested) return false;
  return renameRequested(index.row(), value.toString());
}

QStringList FileListModel::mimeTypes() const { return {QStringLiteral("text/uri-list")}; }

// The indexes may hold several columns of one row, so each row is taken once. With no rows the
// result is null, which startDrag checks for; otherwise the caller owns the returned object.
QMimeData* FileListModel::mimeData(const QModelIndexList& indexes) const {
  QList<QUrl> urls;
  std::vector<int> seen;
  for (const QModelIndex& i : indexes) {
    if (std::find(seen.begin(), seen.end(), i.row()) != seen.end()) continue;
    seen.push_back(i.row());
    urls.push_back(QUrl::fromLocalFile(Path(i.row())));
  }
  if (urls.isEmpty()) return nullptr;
  auto* m = new QMimeData;
  m->setUrls(urls);
  return m;
}

Qt::DropActions FileListModel::supportedDragActions() const {
  return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

// Each id is set to the row's fill position, so ids and rows agree until the first sort or
// removal. The header signal is needed because the titles depend on the layout.
void FileListModel::Reset(int layout, const QString& folder, std::vector<Row> rows) {
  beginResetModel();
  layout_ = layout;
  folder_ = folder;
  rows_ = std::move(rows);
  for (size_t i = 0; i < rows_.size(); ++i) rows_[i].id = static_cast<int>(i);
  RebuildIds();
  endResetModel();
  emit headerDataChanged(Qt::Horizontal, 0, 6);
}

void FileListModel::SetColours(const QColor& odd, const QColor& sortedOdd, int marked) {
  odd_ = odd;
  sortedOdd_ = sortedOdd;
  marked_ = marked;
  if (!rows_.empty()) emit dataChanged(index(0, 0), index(static_cast<int>(rows_.size()) - 1, 6), {Qt::BackgroundRole});
}

// Builds the inverse of the rows' ids, with -1 for an id whose row is gone. If row 0 has id 2 and
// row 1 has id 0, the table becomes {1, -1, 0}. It must run after each change to the order or
// number of rows, or the worker's texts would land in the wrong row.
void FileListModel::RebuildIds() {
  rowOfId_.assign(rows_.size(), -1);
  int maxId = -1;
  for (const Row& r : rows_) maxId = std::max(maxId, r.id);
  rowOfId_.assign(static_cast<size_t>(maxId + 1), -1);
  for (size_t i = 0; i < rows_.size(); ++i) rowOfId_[static_cast<size_t>(rows_[i].id)] = static_cast<int>(i);
}

// A null text leaves its column as it was. In layout 1 the worker sets just columns 4 to 6, so the
// size, date and attributes from the folder scan stay. Column 0, the name, is not touched.
void FileListModel::SetInfo(int row, const std::array<QString, 7>& text) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  Row& r = rows_[static_cast<size_t>(row)];
  for (size_t c = 1; c < 7; ++c)
    if (!text[c].isNull()) r.text[c] = text[c];
  r.infoDone = true;
  emit dataChanged(index(row, 1), index(row, 6), {Qt::DisplayRole});
}

void FileListModel::SortBy(int column, bool ascending) {
  if (column < 0 || column > 6) return;
  // This signal must come before the persistent indexes are read, because the selection model and
  // views save their state as persistent indexes in answer to it.
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const QModelIndexList before = persistentIndexList();
  // Old row of every row, to move the persistent indexes (the selection).
  std::vector<int> order(rows_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  // The text of each row once, as UTF-8 for the shared comparison.
  std::vector<std::string> keys(rows_.size());
  for (size_t i = 0; i < rows_.size(); ++i) keys[i] = rows_[i].text[static_cast<size_t>(column)].toStdString();
  const int layout = layout_;
  // The sort works on row numbers and leaves the rows in place until the order is known.
  // Descending order tests c > 0 and does not reverse the result, so equal cells keep their
  // previous order in both directions.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    int c = CompareCells(keys[static_cast<size_t>(a)], keys[static_cast<size_t>(b)], layout, column, CollatorCompare);
    return ascending ? c < 0 : c > 0;
  });
  std::vector<Row> sorted;
  sorted.reserve(rows_.size());
  std::vector<int> newOf(rows_.size());
  // newOf is the inverse of order: for order {2, 0, 1} it becomes {1, 2, 0}, so an index on old
  // row 0 moves to row 1. Without this mapping the selection would stay on the row numbers and so
  // pass to other files.
  for (size_t i = 0; i < order.size(); ++i) {
    sorted.push_back(std::move(rows_[static_cast<size_t>(order[i])]));
    newOf[static_cast<size_t>(order[i])] = static_cast<int>(i);
  }
  rows_ = std::move(sorted);
  QModelIndexList after;
  for (const QModelIndex& i : before) after.push_back(index(newOf[static_cast<size_t>(i.row())], i.column()));
  changePersistentIndexList(before, after);
  RebuildIds();
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Rows go from the highest down, so an erase does not shift the ones still to come: for {1, 3},
// row 3 goes first. The numbers must be valid and distinct, as they are not checked. The remaining
// rows keep their ids, so texts still on their way find them.
void FileListModel::RemoveRows(const std::vector<int>& rows) {
  std::vector<int> r = rows;
  std::sort(r.rbegin(), r.rend());
  for (int row : r) {
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
  }
  RebuildIds();
}

// The parts are joined as they are, so folder_ must end with a separator. The row number must be
// valid.
QString FileListModel::Path(int r) const { return folder_ + rows_[static_cast<size_t>(r)].text[0]; }

// The comparison is exact, including case; -1 means that no row has the name.
int FileListModel::FindName(const QString& name) const {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].text[0] == name) return static_cast<int>(i);
  return -1;
}

// ---- view ----

std::array<int, 4>& CFileListView::StoredSortState() {
  // This state outlives any single view: the destructor stores into it and the next constructor
  // restores from it.
  static std::array<int, 4> state{-1, 0, 0, 0};
  return state;
}

// Builds both item views on one model, fills the replaceable actions with their defaults, restores
// the sort state and ends with OnListStyle, which does the first fill. That call has to come last,
// since it uses the stack, the views and sort_.
CFileListView::CFileListView(CViewerApp& app, QWidget* parent) : QWidget(parent), app_(app) {
  setObjectName(QStringLiteral("fileListView"));
  model_ = new FileListModel(this);
  model_->renameRequested = [this](int row, const QString& name) { return Rename(row, name); };
  auto* tree = new DragOutView<QTreeView>(this);
  auto* list = new DragOutView<QListView>(this);
  tree_ = tree;
  list_ = list;
  tree->afterMove = list->afterMove = [this] { OnUpdateList(); };
  tree_->setObjectName(QStringLiteral("fileListReport"));
  list_->setObjectName(QStringLiteral("fileListList"));
  tree_->setModel(model_);
  list_->setModel(model_);
  // This must follow both setModel calls, because setModel gives a view a fresh selection model.
  // Sharing one means a command need not ask which view is showing.
  list_->setSelectionModel(tree_->selectionModel());
  for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(tree_), static_cast<QAbstractItemView*>(list_)}) {
    v->setSelectionMode(QAbstractItemView::ExtendedSelection);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setDragEnabled(true);
    v->setDragDropMode(QAbstractItemView::DragOnly);
    // No click or key opens an editor by itself; OnRename calls edit() after its own checks.
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setContextMenuPolicy(Qt::CustomContextMenu);
    v->installEventFilter(this);
    connect(v, &QWidget::customContextMenuRequested, this,
            [this, v](const QPoint& at) { ShowContextMenu(v->viewport()->mapToGlobal(at), false); });
    connect(v, &QAbstractItemView::doubleClicked, this, [this] { OnOpenWithApplication(); });
  }
  tree_->setRootIsDecorated(false);
  tree_->setUniformRowHeights(true);
  tree_->setAllColumnsShowFocus(true);
  // Qt's own header sorting stays off, as a click goes to OnColumnClick, which also keeps the sort
  // state and the settings up to date.
  tree_->setSortingEnabled(false);
  tree_->header()->setSectionsClickable(true);
  tree_->header()->setSortIndicatorShown(true);
  tree_->header()->setStretchLastSection(false);
  connect(tree_->header(), &QHeaderView::sectionClicked, this, &CFileListView::OnColumnClick);
  connect(tree_->header(), &QHeaderView::sectionResized, this, &CFileListView::OnSectionResized);
  list_->setViewMode(QListView::ListMode);
  list_->setFlow(QListView::TopToBottom);
  list_->setWrapping(true);
  list_->setResizeMode(QListView::Adjust);
  list_->setUniformItemSizes(true);
  connect(tree_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &CFileListView::OnSelectionChanged);

  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  stack_->addWidget(tree_);
  stack_->addWidget(list_);

  // The questions, messages and system actions are held as functions, so a caller can put others
  // in their place without changing the commands that use them.
  ask = [this](const QString& q) {
    return QMessageBox::warning(this, QStringLiteral("Lumeno7"), q, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
  };
  message = [this](const QString& m) { QMessageBox::warning(this, QStringLiteral("Lumeno7"), m); };
  openUrl = [this](const QString& p) { return app_.OpenFile(p); };
  startProgram = [](const QString& prog, const QStringList& args) { return QProcess::startDetached(prog, args); };
  moveToTrash = [](const QString& p) { return QFile::moveToTrash(p); };

  const ViewerSettings& s = app_.Settings();
  sort_.Restore(StoredSortState(), s.sort, s.listStyle);
  // Style 0 is the plain list, which has no columns of its own and borrows layout 1. Setting the
  // layout here makes OnListStyle take its short path, with no slot saved or loaded on the first
  // fill.
  sort_.layout = s.listStyle == 0 ? 1 : s.listStyle;
  OnListStyle();
}

CFileListView::~CFileListView() {
  // The worker must be joined first: it posts to this object, and destroying a std::thread that is
  // still joinable ends the program.
  StopInfo();
  sort_.Store(app_.Settings().listStyle, StoredSortState());
}

QItemSelectionModel* CFileListView::Selection() const { return tree_->selectionModel(); }

// The result refers into the settings, so writing to it changes the stored widths. Any layout
// other than 2 or 3 uses the first set.
std::array<int, 7>& CFileListView::Widths(int layout) {
  ViewerSettings& s = app_.Settings();
  return layout == 2 ? s.listWidthB : layout == 3 ? s.listWidthC : s.listWidthA;
}

void CFileListView::ApplyWidths() {
  // Computed widths are kept (and saved) once the list has its real width.
  std::array<int, 7> scratch = Widths(sort_.layout);
  std::array<int, 7>& w = tree_->isVisible() ? Widths(sort_.layout) : scratch;
  // A narrow or not yet laid out tree counts as 400 pixels wide. With a 14 pixel scroll bar a
  // width of 800 leaves 782, and a width of 100 leaves 382.
  int avail = std::max(tree_->width(), 400) - (tree_->verticalScrollBar()->sizeHint().width() + 4);
  ComputeColumnWidths(sort_.layout, w, avail);
  // setColumnWidth emits sectionResized. The flag makes OnSectionResized return at once, so
  // computed widths are not taken for widths the user dragged.
  resizing_ = true;
  for (int c = 0; c < 7; ++c) tree_->setColumnWidth(c, std::max(w[static_cast<size_t>(c)], 8));
  resizing_ = false;
}

void CFileListView::OnSectionResized(int column, int, int newSize) {
  if (resizing_) return;
  ViewerSettings& s = app_.Settings();
  // The name column has one width for all three layouts. Below, column 1 is shared in the same way
  // between layouts 2 and 3, which both show "Ver." there.
  if (column == 0) {
    s.listWidthA[0] = s.listWidthB[0] = s.listWidthC[0] = newSize;
    return;
  }
  Widths(sort_.layout)[static_cast<size_t>(column)] = newSize;
  if (sort_.layout == 2 && column == 1) s.listWidthC[1] = newSize;
  if (sort_.layout == 3 && column == 1) s.listWidthB[1] = newSize;
  if (sort_.layout == 3 && column == 2) {
    // In layout 3, columns 3 and 5 are dates like column 2 and follow its width. The flag keeps
    // these two changes from entering this method again.
    resizing_ = true;
    tree_->setColumnWidth(3, newSize);
    tree_->setColumnWidth(5, newSize);
    resizing_ = false;
  }
}

void CFileListView::InsertColumns(int layout) {
  // The layout is set first because ApplyWidths picks its width set by it.
  sort_.layout = layout;
  ApplyWidths();
}

void CFileListView::OnListStyle() {
  const int style = std::clamp(app_.Settings().listStyle, 0, 3);
  OnListColor();
  stack_->setCurrentWidget(style == 0 ? static_cast<QWidget*>(list_) : tree_);
  tree_->header()->setSortIndicatorShown(style != 0);
  // No column change is needed for the plain list, which keeps the last table layout, or when the
  // layout is already the wanted one; a refill is enough.
  if (style == 0 || style == sort_.layout) {
    OnUpdateList();
    return;
  }
  // The outgoing layout's slot is saved while sort_.layout still names it. InsertColumns
  // overwrites that value, so the order matters.
  sort_.SaveStyleSlot(sort_.layout);
  sort_.LoadStyleSlot(style);
  InsertColumns(style);
  OnUpdateList();
}

void CFileListView::OnListColor() {
  const int style = app_.Settings().listStyle;
  model_->SetColours(QColor(0xF2, 0xF5, 0xFA), QColor(0xE0, 0xE4, 0xEA), style == 0 ? -1 : sort_.sortedColumn);
}

void CFileListView::OnUpdateList() {
  // The worker is stopped before the rows it reports on are replaced. Texts it had already posted
  // may still arrive later; the new generation number below makes them count for nothing.
  StopInfo();
  ViewerSettings& s = app_.Settings();
  const std::string folder = s.curFolder;
  std::vector<CFileInfo> files = ScanFolder(folder, PatternsOfFilter(s), s.viewHide != 0);
  std::vector<FileListModel::Row> rows;
  rows.reserve(files.size());
  const int layout = sort_.layout;
  for (CFileInfo& f : files) {
    FileListModel::Row r;
    r.text[0] = U(f.m_strName);
    // Layout 1 can fill columns 1 to 3 from the scan alone. In the other layouts all columns but
    // the name come from the worker.
    if (layout == 1) {
      r.text[1] = U(WithThousands(f.m_nSize));
      r.text[2] = DateText(f.m_tModified);
      r.text[3] = Attributes(f);
    }
    // The file record is moved away here, so the texts taken from it must be made first.
    r.file = std::move(f);
    rows.push_back(std::move(r));
  }
  // A model reset clears the selection without a selectionChanged signal. The totals are therefore
  // cleared by hand, and OnSelectionChanged is called directly further down.
  selCount_ = 0;
  selBytes_ = 0;
  current_ = -1;
  if (CMainFrame* f = app_.Frame()) f->ClearFileSwitchCombo(false);
  model_->Reset(layout, U(folder), std::move(rows));
  ApplyWidths();
  ++generation_;
  SortByCurrentColumn();
  app_.SetFileCount(model_->rowCount());
  // The file to select again.
  if (!app_.FileToSelect().empty()) {
    for (int r = 0; r < model_->rowCount(); ++r)
      if (model_->Path(r).toStdString() == app_.FileToSelect()) {
        QModelIndex i = model_->index(r, 0);
        Selection()->select(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // NoUpdate moves the current row for keyboard use and leaves the selection just made as it
        // is.
        Selection()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
        tree_->scrollTo(i);
        break;
      }
  }
  OnSelectionChanged();
  StartInfo();
}

void CFileListView::SortByCurrentColumn() {
  sort_.ClearOtherColumns();
  const int col = sort_.sortedColumn;
  const bool asc = sort_.Ascending();
  // An information column waits for the worker's texts.
  if (col >= 4 || sort_.layout != 1) sortWaits_ = infoLeft_ > 0;
  model_->SortBy(col, asc);
  // The shading depends on the sorted column, so it is set again after each sort.
  OnListColor();
  tree_->header()->setSortIndicator(col, asc ? Qt::AscendingOrder : Qt::DescendingOrder);
  QModelIndex cur = Selection()->currentIndex();
  if (cur.isValid()) tree_->scrollTo(cur, QAbstractItemView::EnsureVisible);
}

void CFileListView::OnColumnClick(int column) {
  int sortValue = app_.Settings().sort;
  sort_.OnColumnClick(column, app_.Settings().listStyle, sortValue);
  app_.Settings().sort = sortValue;
  SortByCurrentColumn();
}

// ---- information texts on a worker thread ----

void CFileListView::StartInfo() {
  // Everything the worker needs is copied here on the GUI thread, so it does not read the settings
  // or the model while they may change.
  const int layout = sort_.layout;
  const ViewerSettings& s = app_.Settings();
  // Paths by fill position: the rows may be sorted again before the texts arrive.
  std::vector<std::string> paths(static_cast<size_t>(model_->rowCount()));
  for (int r = 0; r < model_->rowCount(); ++r) paths[static_cast<size_t>(model_->At(r).id)] = model_->Path(r).toStdString();
  infoLeft_ = static_cast<int>(paths.size());
  // The plain list shows names alone, so no file is opened for it.
  if (paths.empty() || app_.Settings().listStyle == 0) {
    infoLeft_ = 0;
    return;
  }
  // The worker holds its own share of the flag, which therefore stays valid after StopInfo resets
  // cancel_.
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  auto cancel = cancel_;
  const int gen = generation_;
  const int span = s.printSpan;
  std::vector<std::string> textExt = s.activeTextExt;
  // The thread captures its data by value and uses this just to post results. Assigning to worker_
  // requires that the previous thread has been joined, which OnUpdateList ensures by calling
  // StopInfo first.
  worker_ = std::thread([this, paths = std::move(paths), cancel, gen, layout, span, textExt] {
    auto isText = [&textExt](const std::string& e) {
      return std::find(textExt.begin(), textExt.end(), e) != textExt.end();
    };
    for (size_t i = 0; i < paths.size(); ++i) {
      if (cancel->load()) return;
      std::array<QString, 7> t;
      if (layout == 1) {
        std::string i1, i2;
        std::string v = GetFileInfoColumns(paths[i], i1, i2, isText);
        t[4] = U(v);
        t[5] = U(i1);
        t[6] = U(i2);
      } else {
        std::array<std::string, 5> f;
        std::string v = GetTevaraFileInfo(paths[i], f, layout == 2, span);
        t[1] = U(v);
        // The five fields go to columns 2 to 6: f[0] to column 2 and f[4] to column 6. Column 1
        // already has the version text.
        for (size_t k = 0; k < 5; ++k) t[k + 2] = U(f[k]);
      }
      const int id = static_cast<int>(i);
      // The model may be changed on the GUI thread alone, so each result is queued to run there.
      // The worker does not wait for it.
      QMetaObject::invokeMethod(this, [this, gen, id, t] {
        // A result queued before a refill carries the old number. Its id would now point to a
        // different file, so it is dropped and not counted.
        if (gen != generation_) return;
        int row = model_->RowOfId(id);
        if (row >= 0) model_->SetInfo(row, t);
        // The count goes down even if the row was deleted meanwhile, so it still reaches zero. The
        // last text then repeats a sort that was made while texts were missing.
        if (--infoLeft_ == 0 && sortWaits_) {
          sortWaits_ = false;
          SortByCurrentColumn();
        }
      }, Qt::QueuedConnection);
    }
  });
}

void CFileListView::StopInfo() {
  // The worker looks at the flag between files, so join() waits at most for the file it is
  // reading. Calling this with no worker running does no harm.
  if (cancel_) cancel_->store(true);
  if (worker_.joinable()) worker_.join();
  cancel_.reset();
  infoLeft_ = 0;
}

void CFileListView::WaitForInfo() {
  // No cancel is set, so all texts are read before join() returns. The results are still queued at
  // that point, and the two calls below deliver them.
  if (worker_.joinable()) worker_.join();
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(this);
}

// ---- selection ----

std::vector<int> CFileListView::SelectedRows() const {
  // The selection model gives rows in no useful order; sorting them makes rows.front() the topmost
  // selected file, which the commands for a single file rely on.
  std::vector<int> rows;
  for (const QModelIndex& i : Selection()->selectedRows()) rows.push_back(i.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

std::vector<std::string> CFileListView::GetSelectedPaths() const {
  std::vector<std::string> out;
  for (int r : SelectedRows()) out.push_back(model_->Path(r).toStdString());
  return out;
}

void CFileListView::OnSelectionChanged() {
  const std::vector<int> rows = SelectedRows();
  selCount_ = static_cast<int>(rows.size());
  selBytes_ = 0;
  for (int r : rows) selBytes_ += model_->At(r).file.m_nSize;
  // A current file exists just when exactly one row is selected. For none or several, the
  // application receives an empty path along with the count and total size.
  current_ = -1;
  if (selCount_ == 1) {
    current_ = rows.front();
  }
  app_.SetListSelection(selCount_, selBytes_, current_ >= 0 ? model_->Path(current_).toStdString() : std::string());
}

void CFileListView::OnSelectAll() {
  tree_->selectAll();
  OnSelectionChanged();
}

// ---- commands ----

void CFileListView::OnRename() {
  std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  const int row = rows.front();
  const QString path = model_->Path(row);
  QFileInfo fi(path);
  if (fi.exists() && !fi.isWritable() &&
      !ask(path + QStringLiteral(" は読み取り専用ファイルですが、\n名前を変更しますか？")))
    return;
  // Both flags must be set before edit(): the model refuses an editor on a row that isn't
  // editable, and eventFilter leaves key presses alone while renaming_ is set.
  renaming_ = true;
  model_->SetEditable(true);
  QAbstractItemView* v = stack_->currentWidget() == list_ ? static_cast<QAbstractItemView*>(list_) : tree_;
  QModelIndex i = model_->index(row, 0);
  v->setCurrentIndex(i);
  v->edit(i);
}

// Called by the model when the editor commits. True means that the file on disk has its new name
// and a refill is queued; false leaves the row as it was.
bool CFileListView::Rename(int row, const QString& typed) {
  renaming_ = false;
  model_->SetEditable(false);
  QString name = typed;
  if (name.isEmpty() || row < 0 || row >= model_->rowCount()) return false;
  const QString old = model_->At(row).text[0];
  if (!IsValidFileName(name)) {
    message(InvalidNameMessage());
    return false;
  }
  // A name typed without a dot keeps the old extension: "plan" typed for "a.dxf" becomes
  // "plan.dxf", while "plan.v2" is used as typed.
  if (!name.contains(QLatin1Char('.'))) {
    std::string ext = FsExtensionNoDotLower(old.toStdString());
    if (!ext.empty()) name += QLatin1Char('.') + U(ext);
  }
  const QString oldPath = model_->Path(row);
  const QString newPath = U(app_.Settings().curFolder) + name;
  // An unchanged name ends quietly. Without this test the file would be found to exist already and
  // an error would appear.
  if (newPath == oldPath) return false;
  if (QFileInfo::exists(newPath) || !QFile::rename(oldPath, newPath)) {
    message(QStringLiteral("%1\nファイル名を変更できませんでした。").arg(name));
    return false;
  }
  // The refill is queued because this runs inside the editor's commit, and a model reset there
  // would remove the row being edited. The file is then looked up by name, since sorting may have
  // moved it; it may also be absent if the filter does not match its new name.
  QMetaObject::invokeMethod(this, [this, name] {
    OnUpdateList();
    int r = model_->FindName(name);
    if (r < 0) return;
    QModelIndex i = model_->index(r, 0);
    Selection()->select(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    Selection()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    tree_->scrollTo(i, QAbstractItemView::PositionAtTop);
  }, Qt::QueuedConnection);
  return true;
}

void CFileListView::OnDelete(bool permanent) {
  std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  if (permanent &&
      !ask(QStringLiteral("%1 個のファイルを完全に削除しますか？").arg(static_cast<int>(rows.size()))))
    return;
  // One yes to a permanent delete covers the remaining files as well. A no skips that file, and
  // the question returns for the next one the trash refuses.
  bool askedPermanent = permanent;
  for (int r : rows) {
    const QString p = model_->Path(r);
    if (permanent) {
      QFile::remove(p);
      continue;
    }
    if (moveToTrash(p)) continue;
    // The trash refused: a permanent delete only after a question.
    if (!askedPermanent &&
        !ask(p + QStringLiteral("\nごみ箱に移動できません。完全に削除しますか？")))
      continue;
    askedPermanent = true;
    QFile::remove(p);
  }
  // Rows are removed by what is on disk, not by the result of each delete, so a file that could
  // not be deleted keeps its row. The symlink test keeps links whose target is missing, for which
  // exists() gives false. Doing this after the loop keeps the row numbers in rows valid.
  std::vector<int> gone;
  for (int r = model_->rowCount() - 1; r >= 0; --r)
    if (!QFileInfo::exists(model_->Path(r)) && !QFileInfo(model_->Path(r)).isSymLink()) gone.push_back(r);
  model_->RemoveRows(gone);
  app_.SetFileCount(model_->rowCount());
  OnSelectionChanged();
}

void CFileListView::OnCopyNames() {
  std::vector<std::string> paths = GetSelectedPaths();
  if (paths.empty()) return;
  QStringList l;
  for (const auto& p : paths) l << U(p);
  // The text holds full paths, not bare names, in list order with a space between them.
  QApplication::clipboard()->setText(l.join(QLatin1Char(' ')));
}

void CFileListView::OnOpenWithApplication() {
  // A failure does not stop the loop: each file that can't be opened gives its own message.
  for (const auto& p : GetSelectedPaths())
    if (!openUrl(U(p))) message(QStringLiteral("アプリケーションでファイルが開けませんでした。"));
}

void CFileListView::OnOpenInTevara() {
  const std::string& exe = app_.Settings().cadExe;
  if (exe.empty()) return;
  // The same program is started for each file, so the first failure ends the loop with one
  // message.
  for (const auto& p : GetSelectedPaths())
    if (!startProgram(U(exe), {U(p)})) {
      message(cw::launcher::ProgramNotStartedText(exe));
      return;
    }
}

void CFileListView::OnStartApplication() {
  // Files with no program for their extension are skipped, and the message about it appears once
  // per command however many there are. With configuredProgram unset, this applies to all of them.
  bool told = false;
  for (const auto& p : GetSelectedPaths()) {
    const QString ext = U(FsExtensionNoDotLower(p)).toUpper();
    const QString program = configuredProgram ? configuredProgram(ext) : QString();
    if (program.isEmpty()) {
      if (!told)
        message(QString::fromUtf8("［ツール］メニューの［アプリケーションの設定］で\n"
                                  "拡張子に対応するアプリケーションが設定されていません。 "));
      told = true;
      continue;
    }
    startProgram(program, {U(p)});
  }
}

void CFileListView::OnProperties() {
  std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  CInformationDlg dlg(model_->Path(rows.front()), app_.Settings(), this);
  dlg.exec();
}

void CFileListView::ShowContextMenu(const QPoint& globalPos, bool keyboard) {
  QPoint at = globalPos;
  QAbstractItemView* v = stack_->currentWidget() == list_ ? static_cast<QAbstractItemView*>(list_) : tree_;
  std::vector<int> rows = SelectedRows();
  // With the keyboard, globalPos is ignored. The menu opens at the lower left of the topmost
  // selected row, or near the view's corner when nothing is selected.
  if (keyboard) {
    if (!rows.empty()) {
      QRect r = v->visualRect(model_->index(rows.front(), 0));
      at = v->viewport()->mapToGlobal(QPoint(r.left() + 5, r.bottom()));
    } else {
      at = v->viewport()->mapToGlobal(QPoint(5, 5));
    }
  }
  QMenu menu(this);
  CMainFrame* frame = app_.Frame();
  const ViewerSettings& s = app_.Settings();
  // The action is returned so that a caller can attach its command id with setData.
  auto add = [&](const char* text, bool enabled, std::function<void()> fn) {
    QAction* a = menu.addAction(QString::fromUtf8(text));
    a->setEnabled(enabled);
    if (fn) connect(a, &QAction::triggered, this, std::move(fn));
    return a;
  };
  if (rows.empty()) {
    // Split layouts and list styles (menu 136).
    if (frame) {
      // The 0 in the list stands for a separator. The other entries are the frame's own actions,
      // so their state and handling are the same as elsewhere, and the menu does not own them.
      for (int id : std::initializer_list<int>{cmd::kDivide1, cmd::kDivide4, cmd::kDivide9, cmd::kDivide16,
                                               cmd::kDivide25, cmd::kDivideFree, 0, cmd::kListView,
                                               cmd::kDetailView, cmd::kSummaryView, cmd::kDateView}) {
        if (id == 0) menu.addSeparator();
        else if (QAction* a = frame->Action(id)) menu.addAction(a);
      }
    }
  } else {
    const bool one = rows.size() == 1;
    // The frame is looked up when the item is chosen, not when the menu is built.
    auto route = [this](int id) {
      return [this, id] {
        if (CMainFrame* f = app_.Frame()) f->RunCommand(id);
      };
    };
    add("アプリケーションで開く(&V)", s.openWithProgram, [this] { OnOpenWithApplication(); })->setData(int(vcmd::kOpenWithApp));
    add("アプリケーションを起動(&X)", true, [this] { OnStartApplication(); })->setData(cmd::kStartApp);
    menu.addSeparator();
    add("名前の変更(&R)...", one, [this] { OnRename(); });
    // Shift is read at the moment the item is chosen; holding it makes the delete permanent, as
    // with Shift+Delete in eventFilter.
    add("削除(&D)", true, [this] { OnDelete(QApplication::keyboardModifiers() & Qt::ShiftModifier); });
    add("ファイル名をコピー(&C)", true, [this] { OnCopyNames(); });
    add("ファイル名をエクスポート(&F)...", true, route(vcmd::kExportNames));
    menu.addSeparator();
    add("印刷(&P)...", app_.CanPrint(), route(cmd::kPrint));
    if (frame) {
      QMenu* split = menu.addMenu(QStringLiteral("分割表示(&V)"));
      for (int id : {cmd::kDivide1, cmd::kDivide4, cmd::kDivide9, cmd::kDivide16, cmd::kDivide25, cmd::kDivideFree})
        if (QAction* a = frame->Action(id)) split->addAction(a);
    }
    menu.addSeparator();
    add("書庫を作成・更新(&W)...", true, route(cmd::kArchive));
    add("メール送信(&M)...", ProgramOnPath("xdg-email"), route(cmd::kMail));
    menu.addSeparator();
    add("プロパティ(&O)...", one, [this] { OnProperties(); });
    if (CViewerCommands* c = app_.Commands()) {
      const auto paths = GetSelectedPaths();
      // The path is passed just for a single selection; otherwise the string is empty.
      c->AddOpenInMenuItems(menu, one && !paths.empty() ? QString::fromStdString(paths.front()) : QString());
      c->AddSendToMenu(menu);
    }
  }
  menu.exec(at);
}

// Filters both item views. Returning true keeps a key from the view itself, so Tab does not move
// the focus and Ctrl+A does not reach Qt's own handling. Releases are passed on to keyRepeat_ even
// during a rename, so that it can tell a new press from a held key.
bool CFileListView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyRelease) keyRepeat_.Released(*static_cast<QKeyEvent*>(event));
  if (event->type() == QEvent::KeyPress && !renaming_) {
    auto* ke = static_cast<QKeyEvent*>(event);
    const auto mods = ke->modifiers();
    switch (ke->key()) {
      case Qt::Key_Tab:
        if (CMainFrame* f = app_.Frame()) f->RunCommand(app_.Settings().lastDivide);
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        // One open per press: the repeats of a held key do nothing.
        if (keyRepeat_.IsRepeat(*ke)) return true;
        // Ctrl+Enter on one file switches to the single division. With several files selected Ctrl
        // has no effect, and the key opens them all, or shows the properties of the topmost one
        // with Alt.
        if (selCount_ == 1 && (mods & Qt::ControlModifier)) {
          if (CMainFrame* f = app_.Frame()) f->RunCommand(cmd::kDivide1);
        } else if (selCount_ >= 1) {
          if (mods & Qt::AltModifier) OnProperties();
          else OnOpenWithApplication();
        }
        return true;
      case Qt::Key_Delete:
        OnDelete(mods & Qt::ShiftModifier);
        return true;
      case Qt::Key_F2:
        OnRename();
        return true;
      case Qt::Key_R:
        // R without Ctrl falls through to the view, where typing a letter searches for a name. The
        // other letter keys below work the same way.
        if (mods & Qt::ControlModifier) {
          OnRename();
          return true;
        }
        break;
      case Qt::Key_B:
        if ((mods & Qt::ControlModifier) && app_.Settings().openInCad) {
          // A repeat is still consumed, so holding Ctrl+B starts the program once and the view
          // does not see the key.
          if (!keyRepeat_.IsRepeat(*ke)) OnOpenInTevara();
          return true;
        }
        break;
      case Qt::Key_A:
        if (mods & Qt::ControlModifier) {
          OnSelectAll();
          return true;
        }
        break;
      case Qt::Key_C:
        if (mods & Qt::ControlModifier) {
          OnCopyNames();
          return true;
        }
        break;
      case Qt::Key_Menu:
        ShowContextMenu({}, true);
        return true;
      default:
        break;
    }
  }
  // When the tree is first shown it counts as visible, so ApplyWidths now works on the stored
  // widths and not on its scratch copy.
  if (event->type() == QEvent::Show && watched == tree_) ApplyWidths();
  return QWidget::eventFilter(watched, event);
}

}  // namespace lm
