/*
 * Shows the option files of one folder in two stacked views, a striped table and a wrapped list of
 * names, which share one model and one selection model. FillList reads the folder into the model,
 * selects the remembered file, sorts and then reports count, bytes and current file through the
 * hooks. Later selection changes reach the same hook through OnSelectionChanged. Rename and delete
 * work on the selected rows, change the disk first and then bring the model into line with it. Row
 * numbers change with a sort, a removal or a refill, so the current file is kept as a path and
 * looked up again after sorting.
 */
#include "optbrowser/app/file_list_ctrl.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFontMetrics>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <numeric>

#include "optbrowser/app/ui_commands.h"
#include "platform/cp932.h"
#include "platform/xdg_desktop.h"

namespace orvix {
namespace {

// Takes the colour as 0xRRGGBB and ignores higher bits: 0x102030 gives red 16, green 32 and blue
// 48.
QColor Rgb(std::uint32_t c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

// Indexed by column number, so the order must match the kCol constants. headerData decodes the
// titles as UTF-8.
const char* const kTitles[kListColumns] = {"名前", "サイズ", "更新日時", "属性", "コメント"};

// Paths are built by plain joining of folder and name, so the folder must end in a slash. "/a"
// becomes "/a/", "/a/" stays as it is, and an empty folder becomes "/".
std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// lstat looks at the link itself, so a symbolic link with a missing target still counts as
// existing. A failed lstat, whatever its reason, counts as absent.
bool FileExists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// A view whose drags carry the selected files and report how they ended.
template <class Base>
class DragOutView : public Base {
 public:
  using Base::Base;
  // Receives the action the drag ended with; it may be left unset.
  std::function<void(Qt::DropAction)> dragDone;

 protected:
  // Replaces the toolkit's own drag start, which would remove the dragged rows itself after a
  // move. Here the model stays untouched and dragDone decides what follows.
  void startDrag(Qt::DropActions actions) override {
    const QModelIndexList rows = this->selectionModel()->selectedRows(0);
    if (rows.isEmpty()) return;
    QMimeData* data = this->model()->mimeData(rows);
    if (!data) return;
    auto* drag = new QDrag(this);
    // The drag takes ownership of the data. exec returns only when the drag has ended, and copy is
    // the action proposed by default.
    drag->setMimeData(data);
    const Qt::DropAction r = drag->exec(actions, Qt::CopyAction);
    if (dragDone) dragDone(r);
  }
};

// The details view: the row stripes go on below the last row, column by
// column, so an empty part of the list looks like more rows.
class StripedTree : public DragOutView<QTreeView> {
 public:
  using DragOutView<QTreeView>::DragOutView;
  // Not owned. Without it paintEvent draws no extra stripes.
  const OptListModel* rows = nullptr;

 protected:
  // The base class paints the real rows first; this adds the stripes in the space left below them.
  void paintEvent(QPaintEvent* e) override {
    DragOutView<QTreeView>::paintEvent(e);
    if (!rows || !rows->details) return;
    const int count = rows->Count();
    int rowH = 0, y = 0;
    if (count > 0) {
      // visualRect is in viewport coordinates, so scrolling is already included. A last row with
      // top 40 and height 20 has its bottom at 59, and the stripes begin at 60. If that is past
      // the viewport's bottom, the loop draws nothing.
      const QRect last = visualRect(rows->index(count - 1, 0));
      rowH = last.height();
      y = last.bottom() + 1;
    } else {
      // An empty list has no row to measure, so the height is estimated from the font.
      rowH = fontMetrics().height() + 4;
    }
    // A height of zero would never move y forward and the loop below would not end.
    if (rowH <= 0) return;
    QPainter p(viewport());
    const int bottom = viewport()->height();
    // r goes on from the last real row so that the stripes keep alternating: after 3 rows the
    // first stripe is number 3, which is odd.
    for (int r = count; y < bottom; ++r, y += rowH) {
      for (int c = 0; c < kListColumns; ++c) {
        if (header()->isSectionHidden(c)) continue;
        QColor colour;
        const bool odd = (r & 1) != 0;
        // These colours repeat the choice data() makes for the background role. Change both
        // together, or the stripes will no longer match the rows.
        const bool sorted = c == rows->markedColumn;
        if (!odd) colour = sorted ? QColor(0xEB, 0xEB, 0xEB) : QColor(Qt::white);
        else colour = sorted ? rows->sortedOddRow : rows->oddRow;
        p.fillRect(header()->sectionViewportPosition(c), y, header()->sectionSize(c), rowH, colour);
      }
    }
  }
};

// The toolkit's trash needs the home trash's folders to exist: without
// them it may fall back to folders beside the working directory.
void EnsureHomeTrash() {
  const std::filesystem::path trash = cw::xdg::DataHome() / "Trash";
  for (const char* sub : {"files", "info"}) {
    // Errors are dropped here; whether a file could be trashed is told by the result of the move
    // itself.
    std::error_code ec;
    std::filesystem::create_directories(trash / sub, ec);
  }
  std::error_code ec;
  // Replaces the mode with owner-only access (0700), also when the folder already existed.
  std::filesystem::permissions(trash, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
}

}  // namespace

// --- model ------------------------------------------------------------------

int OptListModel::rowCount(const QModelIndex& parent) const {
  // The table is flat: a valid parent is a cell, and cells have no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int OptListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kListColumns; }

// Answers from the texts cached in the row, so painting never formats a size or a time. The
// display and edit roles share one text, so the rename editor opens with the name as shown.
QVariant OptListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Count()) return {};
  const Row& r = rows_[static_cast<size_t>(index.row())];
  const int c = index.column();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return r.text[static_cast<size_t>(c)];
    case Qt::TextAlignmentRole:
      return c == kColSize ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                           : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    case Qt::BackgroundRole: {
      // Stripes belong to details style. There markedColumn picks the column with the darker
      // shade; -1 matches no column.
      if (!details) return {};
      const bool odd = (index.row() & 1) != 0;
      const bool sorted = c == markedColumn;
      if (!odd) return sorted ? QColor(0xEB, 0xEB, 0xEB) : QColor(Qt::white);
      return sorted ? sortedOddRow : oddRow;
    }
    case Qt::DecorationRole:
      if (c == kColName) return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
      return {};
    case Qt::SizeHintRole:
      // List style: every cell as wide as the longest name, so that the
      // columns of names are even and no name is cut.
      if (!details && c == kColName && listCell.isValid()) return listCell;
      return {};
    default:
      return {};
  }
}

QVariant OptListModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o != Qt::Horizontal || section < 0 || section >= kListColumns) return {};
  if (role == Qt::DisplayRole) return QString::fromUtf8(kTitles[section]);
  if (role == Qt::TextAlignmentRole)
    return section == kColSize ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

// editable is raised by OnRenameFile and dropped when the editor closes, so the name cell accepts
// an editor only during a requested rename.
Qt::ItemFlags OptListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
  if (editable && index.column() == kColName) f |= Qt::ItemIsEditable;
  return f;
}

// Never writes the text into the row. The name goes to renameRequested, and the new one appears
// when the list is filled again after the rename on disk.
bool OptListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || index.column() != kColName || !renameRequested) return false;
  return renameRequested(index.row(), value.toString());
}

QStringList OptListModel::mimeTypes() const { return {QStringLiteral("text/uri-list")}; }

// Several cells of one row yield a single URL, so a fully selected row of five cells drags one
// file. Returns null when no valid row is given, which makes startDrag give up; otherwise the
// caller owns the result.
QMimeData* OptListModel::mimeData(const QModelIndexList& indexes) const {
  QList<QUrl> urls;
  std::vector<int> seen;
  for (const QModelIndex& i : indexes) {
    if (!i.isValid() || std::find(seen.begin(), seen.end(), i.row()) != seen.end()) continue;
    seen.push_back(i.row());
    urls << QUrl::fromLocalFile(Path(i.row()));
  }
  if (urls.isEmpty()) return nullptr;
  auto* data = new QMimeData;
  data->setUrls(urls);
  return data;
}

// Offering a move lets the drop target take the files away; the control then refills the list.
Qt::DropActions OptListModel::supportedDragActions() const {
  return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

// Builds each row's sort keys and shown texts once, so that sorting and painting reuse them.
// folder must already end in a slash, because Path joins it directly with the name.
void OptListModel::Reset(const QString& folder, std::vector<ListEntry> entries) {
  beginResetModel();
  folder_ = folder;
  rows_.clear();
  rows_.reserve(entries.size());
  for (auto& e : entries) {
    Row r;
    r.key[kColName] = e.name;
    r.key[kColSize] = ListSizeText(e.size);
    r.key[kColTime] = ListTimeText(e.modified);
    r.key[kColAttr] = e.attributes;
    // The comment is stored in code page 932, while keys and texts are UTF-8.
    r.key[kColComment] = cw::Cp932ToUtf8(e.comment);
    for (int c = 0; c < kListColumns; ++c)
      r.text[static_cast<size_t>(c)] = QString::fromStdString(r.key[static_cast<size_t>(c)]);
    // Moved last, because the keys above are still read from e.
    r.entry = std::move(e);
    r.id = static_cast<int>(rows_.size());
    rows_.push_back(std::move(r));
  }
  endResetModel();
}

// Sorts a list of row numbers first and then moves the rows. order[i] is the old row at new place
// i, and newRowOf is its inverse: for names b, c, a in ascending order, order is {2, 0, 1} and
// newRowOf is {1, 2, 0}.
void OptListModel::SortBy(int column, bool ascending) {
  if (column < 0 || column >= kListColumns) return;
  emit layoutAboutToBeChanged();
  // The selection and the current cell are held as persistent indexes. Mapping them to the new
  // rows below keeps the same files selected, rather than the same positions.
  const QModelIndexList before = persistentIndexList();
  std::vector<int> order(rows_.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const int c = CompareListCells(rows_[static_cast<size_t>(a)].key[static_cast<size_t>(column)],
                                   rows_[static_cast<size_t>(b)].key[static_cast<size_t>(column)], column);
    // Descending turns the test round instead of reversing the result, so rows with equal cells
    // keep their previous order in both directions.
    return ascending ? c < 0 : c > 0;
  });
  std::vector<int> newRowOf(rows_.size());
  std::vector<Row> sorted;
  sorted.reserve(rows_.size());
  for (size_t i = 0; i < order.size(); ++i) {
    newRowOf[static_cast<size_t>(order[i])] = static_cast<int>(i);
    // Moves the row out of rows_, so rows_ must not be read again until it is replaced below.
    sorted.push_back(std::move(rows_[static_cast<size_t>(order[i])]));
    sorted.back().id = static_cast<int>(i);
  }
  rows_ = std::move(sorted);
  QModelIndexList after;
  after.reserve(before.size());
  for (const QModelIndex& i : before)
    after << index(newRowOf[static_cast<size_t>(i.row())], i.column());
  changePersistentIndexList(before, after);
  emit layoutChanged();
}

// Row numbers must be distinct, as a repeated one would hit the row that moved up into its place.
// Numbers out of range are skipped.
void OptListModel::RemoveRows(std::vector<int> rows) {
  // Going from the highest row down keeps the remaining numbers valid: for {1, 3}, removing 3
  // first leaves row 1 where it was.
  std::sort(rows.begin(), rows.end(), std::greater<int>());
  for (int r : rows) {
    if (r < 0 || r >= Count()) continue;
    beginRemoveRows({}, r, r);
    rows_.erase(rows_.begin() + r);
    endRemoveRows();
  }
  // Closes the gaps, so that id equals the row index again.
  for (size_t i = 0; i < rows_.size(); ++i) rows_[i].id = static_cast<int>(i);
}

// Updates entry, key and text together, so that totals, the next sort and the display agree. The
// rows are not sorted again here.
void OptListModel::SetSize(int r, std::uint64_t size) {
  if (r < 0 || r >= Count()) return;
  Row& row = rows_[static_cast<size_t>(r)];
  row.entry.size = size;
  row.key[kColSize] = ListSizeText(size);
  row.text[kColSize] = QString::fromStdString(row.key[kColSize]);
  emit dataChanged(index(r, kColSize), index(r, kColSize));
}

// r is not checked and must be a valid row.
QString OptListModel::Path(int r) const {
  return folder_ + QString::fromStdString(rows_[static_cast<size_t>(r)].entry.name);
}

// Compares the UTF-8 bytes exactly, unlike FindPathNoCase; -1 means not found.
int OptListModel::FindName(const QString& name) const {
  const std::string n = name.toStdString();
  for (int r = 0; r < Count(); ++r)
    if (rows_[static_cast<size_t>(r)].entry.name == n) return r;
  return -1;
}

// Compares full paths without letter case. When two names differ only in case, the row nearer the
// top wins.
int OptListModel::FindPathNoCase(const QString& path) const {
  if (path.isEmpty()) return -1;
  for (int r = 0; r < Count(); ++r)
    if (Path(r).compare(path, Qt::CaseInsensitive) == 0) return r;
  return -1;
}

// --- control ------------------------------------------------------------------

bool RenameNoReplace(const std::string& from, const std::string& to) {
  // The kernel checks for the target and renames in one step, so no other file can take the name
  // in between.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // Only these errors mean that the flag is not supported. For others, such as an existing target
  // or a missing source, errno goes back to the caller as it is.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  // A file system without the flag: a hard link refuses an existing name.
  if (link(from.c_str(), to.c_str()) == 0) {
    // After the link both names stand for one file, and dropping the old name completes the
    // rename. If that fails, the new name is taken back, and the first errno is kept because the
    // second unlink may overwrite it.
    if (unlink(from.c_str()) == 0) return true;
    const int err = errno;
    unlink(to.c_str());
    errno = err;
    return false;
  }
  if (errno == EEXIST) return false;
  struct stat st {};
  // Reached when hard links fail as well. A successful lstat sets no error, so EEXIST is set by
  // hand; EndRename picks its message by it.
  if (lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from.c_str(), to.c_str()) == 0;
}

// Builds model and views, wires them, and sets the sort state before ApplyListStyle, which reads
// the sort column. Column widths wait for the first resize, when the real width is known.
CFileListCtrl::CFileListCtrl(OptSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings), model_(new OptListModel(this)) {
  auto* tree = new StripedTree(this);
  tree->rows = model_;
  auto* list = new DragOutView<QListView>(this);
  tree_ = tree;
  list_ = list;
  tree_->setModel(model_);
  tree_->setRootIsDecorated(false);
  tree_->setItemsExpandable(false);
  tree_->setUniformRowHeights(true);
  tree_->setAllColumnsShowFocus(true);
  tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
  tree_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_->setDragEnabled(true);
  tree_->setDragDropMode(QAbstractItemView::DragOnly);
  tree_->header()->setStretchLastSection(false);
  tree_->header()->setSectionsClickable(true);
  tree_->header()->setSortIndicatorShown(false);
  list_->setModel(model_);
  // Must follow setModel, which gives the view a selection model of its own. Sharing the table's
  // model lets both views show the same selection.
  list_->setSelectionModel(tree_->selectionModel());
  list_->setViewMode(QListView::ListMode);
  list_->setFlow(QListView::TopToBottom);
  list_->setWrapping(true);
  list_->setResizeMode(QListView::Adjust);
  list_->setUniformItemSizes(true);
  list_->setIconSize(QSize(16, 16));
  tree_->setIconSize(QSize(16, 16));
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setDragEnabled(true);
  list_->setDragDropMode(QAbstractItemView::DragOnly);

  auto afterDrag = [this](Qt::DropAction r) {
    // After a move the files may have left the folder, so it is read again; copies and links
    // change nothing here.
    if (r == Qt::MoveAction) Refill();
  };
  tree->dragDone = afterDrag;
  list->dragDone = afterDrag;

  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  stack_->addWidget(tree_);
  stack_->addWidget(list_);

  // The list view uses the same selection model, so one connection serves both views.
  connect(tree_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { OnSelectionChanged(); });
  connect(tree_->header(), &QHeaderView::sectionClicked, this, [this](int c) { OnColumnClick(c); });
  connect(tree_->header(), &QHeaderView::sectionResized, this,
          [this](int c, int o, int n) { OnSectionResized(c, o, n); });
  auto dbl = [this](const QModelIndex& i) {
    if (i.isValid() && sendCommand) sendCommand(uicmd::kEditorOpen);
  };
  connect(tree_, &QAbstractItemView::doubleClicked, this, dbl);
  connect(list_, &QAbstractItemView::doubleClicked, this, dbl);
  for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(tree_), static_cast<QAbstractItemView*>(list_)}) {
    v->installEventFilter(this);
    v->viewport()->installEventFilter(this);
    // The delegate sends closeEditor on commit and on cancel alike, so a cancelled rename also
    // leaves the editing state.
    connect(v->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
      renaming_ = false;
      model_->editable = false;
    });
  }
  model_->renameRequested = [this](int row, const QString& name) {
    // Refilling the list while the editor commits would pull the row away
    // under it: the rename runs once the editor is closed.
    QMetaObject::invokeMethod(this, [this, row, name] { EndRename(row, name); }, Qt::QueuedConnection);
    // Tells the view that no cell has changed yet.
    return false;
  };

  // No is the default button, so pressing Enter at once does not confirm.
  ask = [this](const QString& text) {
    return QMessageBox::question(this, QStringLiteral("Orvix7"), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
  };
  message = [this](const QString& text) { QMessageBox::warning(this, QStringLiteral("Orvix7"), text); };
  moveToTrash = [](const QString& path) {
    EnsureHomeTrash();
    return QFile::moveToTrash(path);
  };

  // dir_ holds 1 for ascending and 0 for descending; only the stored sort column gets a direction.
  dir_.fill(0);
  int col = 0, dir = 1;
  SortFromValue(settings_.sort, col, dir);
  sortColumn_ = col;
  dir_[static_cast<size_t>(col)] = dir;
  ApplyListStyle();
}

CFileListCtrl::~CFileListCtrl() = default;

QItemSelectionModel* CFileListCtrl::Selection() const { return tree_->selectionModel(); }

void CFileListCtrl::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Done once, on the first resize with a real width. Later resizes leave the columns as the user
  // set them.
  if (!widthsApplied_ && width() > 0) ApplyWidths();
}

void CFileListCtrl::ApplyWidths() {
  widthsApplied_ = true;
  // resizeSection triggers OnSectionResized; the flag keeps these changes from being reported as
  // the user's.
  applyingWidths_ = true;
  const int client = width() - 2 * tree_->frameWidth();
  const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree_);
  for (int c = 0; c < kListColumns; ++c) {
    // w is a reference into the settings, so a width worked out here is stored there and is seen
    // when the next column is calculated.
    int& w = settings_.listWidth[static_cast<size_t>(c)];
    if (w < 1) w = std::max(1, RestColumnWidth(settings_.listWidth, c, client, scroll));
    tree_->header()->resizeSection(c, w);
  }
  applyingWidths_ = false;
}

// Stores a width changed by the user. The old size is not needed.
void CFileListCtrl::OnSectionResized(int column, int, int newSize) {
  if (applyingWidths_ || column < 0 || column >= kListColumns) return;
  settings_.listWidth[static_cast<size_t>(column)] = newSize;
  if (settingsChanged) settingsChanged();
}

void CFileListCtrl::FillList(const std::string& folder, int kind, const std::string& currentFile) {
  // The list or report view and the colours of the settings' style.
  ApplyListStyle();
  folder_ = WithSlash(folder);
  kind_ = kind;
  // Selection signals stay off for the whole fill, so listeners do not see half-filled states. The
  // count, bytes and current file are therefore set by hand below and reported once at the end.
  const QSignalBlocker block(tree_->selectionModel());
  model_->Reset(QString::fromStdString(folder_), ListKindFiles(folder_, kind));
  {
    // The delegate's own size of the widest name is every name's cell.
    model_->listCell = QSize();
    const QFontMetrics fm(list_->font());
    int widest = 0, widestRow = -1;
    // Finds the name widest in pixels, not the one with most characters. With no rows widestRow
    // stays -1 and listCell stays invalid, so the view falls back to its own sizes.
    for (int r = 0; r < model_->Count(); ++r) {
      const int w = fm.horizontalAdvance(model_->At(r).text[kColName]);
      if (w > widest) {
        widest = w;
        widestRow = r;
      }
    }
    if (widestRow >= 0) {
      QStyleOptionViewItem option;
      option.initFrom(list_);
      option.decorationSize = list_->iconSize();
      option.decorationPosition = QStyleOptionViewItem::Left;
      option.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
      // The delegate returns a valid size hint from the model instead of measuring, which is why
      // listCell was emptied above. The added 8 pixels are spare width beside the longest name.
      model_->listCell = list_->itemDelegate()->sizeHint(option, model_->index(widestRow, 0)) + QSize(8, 0);
    }
  }
  selCount_ = 0;
  selBytes_ = 0;
  currentFile_.clear();
  currentId_ = -1;
  if (resetPageBox) resetPageBox();
  const int remembered = model_->FindPathNoCase(QString::fromStdString(currentFile));
  if (remembered >= 0) {
    // No signal comes from this selection, so the lines below set what OnSelectionChanged would
    // have set.
    SelectRow(remembered, false);
    selCount_ = 1;
    selBytes_ = static_cast<double>(model_->At(remembered).entry.size);
    currentFile_ = model_->Path(remembered).toStdString();
    currentId_ = model_->At(remembered).id;
  }
  (stack_->currentWidget() ? stack_->currentWidget() : tree_)->setFocus();
  if (fileCountChanged) fileCountChanged(model_->Count());
  // Sorting comes after selecting, so that the selection travels with its row; SortList then
  // scrolls to the file and renews currentId_.
  SortList();
  if (selectionChanged) selectionChanged(selCount_, selBytes_, currentFile_);
  // With selection signals blocked the views were not told to repaint, so both are updated here.
  tree_->viewport()->update();
  list_->viewport()->update();
}

void CFileListCtrl::Refill() { FillList(folder_, kind_, currentFile_); }

// Clearing the other columns' directions makes a later click on one of them start ascending again.
void CFileListCtrl::SortList() {
  for (int c = 0; c < kListColumns; ++c)
    if (c != sortColumn_) dir_[static_cast<size_t>(c)] = 0;
  model_->SortBy(sortColumn_, dir_[static_cast<size_t>(sortColumn_)] != 0);
  // The sort has moved the rows, so the current file is found again by its path.
  const int row = CurrentRow();
  if (row >= 0) {
    currentId_ = model_->At(row).id;
    const QModelIndex i = model_->index(row, 0);
    tree_->scrollTo(i);
    list_->scrollTo(i);
  }
}

void CFileListCtrl::OnColumnClick(int column) {
  if (column < 0 || column >= kListColumns) return;
  sortColumn_ = column;
  int& d = dir_[static_cast<size_t>(column)];
  // A column not sorted by holds 0, so its first click gives 1 (ascending) and its second gives 0
  // (descending).
  d = d ? 0 : 1;
  settings_.sort = SortValueAfterClick(column, d);
  if (settingsChanged) settingsChanged();
  model_->markedColumn = settings_.listView == 0 ? sortColumn_ : -1;
  SortList();
  tree_->viewport()->update();
}

void CFileListCtrl::ApplyListStyle() {
  const bool details = settings_.listView == 0;
  model_->details = details;
  model_->markedColumn = details ? sortColumn_ : -1;
  stack_->setCurrentWidget(details ? static_cast<QWidget*>(tree_) : static_cast<QWidget*>(list_));
  // The background depends on the style too, so the stored colours are applied again.
  SetLookColors(colors_);
}

void CFileListCtrl::SetLookColors(const LookColorSet& colors) {
  colors_ = colors;
  // A row colour of 0 leaves the present stripe colours in place.
  if (colors.rowColor != 0) {
    model_->oddRow = Rgb(colors.rowColor);
    model_->sortedOddRow = Rgb(colors.sortedRowColor);
  }
  // The list background comes from the row colour only in style 1 and when the look asks for it;
  // otherwise the application's base colour is used.
  const bool fromRow = settings_.listView == 1 && colors.listBackFromRow;
  const QColor back = fromRow ? Rgb(colors.rowColor) : QApplication::palette().color(QPalette::Base);
  for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(tree_), static_cast<QAbstractItemView*>(list_)}) {
    QPalette p = v->palette();
    p.setColor(QPalette::Base, back);
    v->setPalette(p);
    v->viewport()->update();
  }
}

std::vector<int> CFileListCtrl::SelectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& i : tree_->selectionModel()->selectedRows(0)) rows.push_back(i.row());
  // The selection model returns rows in the order of its ranges. Sorting makes rows[0] the topmost
  // row, which rename and the keyboard menu rely on.
  std::sort(rows.begin(), rows.end());
  return rows;
}

std::vector<std::string> CFileListCtrl::SelectedPaths() const {
  std::vector<std::string> out;
  for (int r : SelectedRows()) out.push_back(model_->Path(r).toStdString());
  return out;
}

std::string CFileListCtrl::GetSelectedPaths() const { return SelectedPathsText(SelectedPaths()); }

// Gives -1 when there is no current file, as with none or several files selected.
int CFileListCtrl::CurrentRow() const {
  if (currentFile_.empty()) return -1;
  return model_->FindPathNoCase(QString::fromStdString(currentFile_));
}

void CFileListCtrl::SelectRow(int row, bool scrollTop) {
  // Out-of-range rows are ignored; EndRename counts on this when the refilled list is empty.
  if (row < 0 || row >= model_->Count()) return;
  const QModelIndex i = model_->index(row, 0);
  tree_->selectionModel()->setCurrentIndex(
      i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  const auto hint = scrollTop ? QAbstractItemView::PositionAtTop : QAbstractItemView::EnsureVisible;
  tree_->scrollTo(i, hint);
  list_->scrollTo(i, hint);
}

// Adds up the sizes held in the model without reading the disk. A current file exists only when
// exactly one row is selected.
void CFileListCtrl::OnSelectionChanged() {
  const std::vector<int> rows = SelectedRows();
  selCount_ = static_cast<int>(rows.size());
  selBytes_ = 0;
  for (int r : rows) selBytes_ += static_cast<double>(model_->At(r).entry.size);
  currentFile_.clear();
  currentId_ = -1;
  if (selCount_ == 1) {
    currentFile_ = model_->Path(rows[0]).toStdString();
    currentId_ = model_->At(rows[0]).id;
  }
  if (selectionChanged) selectionChanged(selCount_, selBytes_, currentFile_);
}

void CFileListCtrl::OnSelectAllFiles() {
  {
    // Keeps OnSelectionChanged from reporting a total from the old sizes; it is called by hand
    // once the sizes are renewed.
    const QSignalBlocker block(tree_->selectionModel());
    tree_->selectAll();
  }
  // The total is taken from the files as they are now.
  for (int r = 0; r < model_->Count(); ++r) {
    struct stat st {};
    // stat follows links, so the target's size counts. A file that cannot be read keeps its
    // previous size.
    if (stat(model_->Path(r).toStdString().c_str(), &st) == 0)
      model_->SetSize(r, static_cast<std::uint64_t>(st.st_size));
  }
  OnSelectionChanged();
  tree_->viewport()->update();
  list_->viewport()->update();
}

void CFileListCtrl::OnCopyFileNames() {
  const std::string text = CopyNamesFromPathsText(GetSelectedPaths());
  // Leaves the clipboard as it was when there is nothing to copy.
  if (text.empty()) return;
  QApplication::clipboard()->setText(QString::fromStdString(text));
}

void CFileListCtrl::OnDeleteFiles(bool permanent) {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  if (permanent) {
    const QString q = rows.size() == 1
                          ? QStringLiteral("'%1' を完全に削除しますか？\n(ごみ箱には移動しません)")
                                .arg(QString::fromStdString(model_->At(rows[0]).entry.name))
                          : QStringLiteral("これらの %1 個のファイルを完全に削除しますか？\n(ごみ箱には移動しません)")
                                .arg(rows.size());
    // Without an ask hook the permanent deletion is not carried out.
    if (!ask || !ask(q)) return;
  }
  QStringList failed;
  for (int r : rows) {
    const QString path = model_->Path(r);
    bool ok;
    if (permanent) {
      ok = ::unlink(path.toStdString().c_str()) == 0;
    } else {
      ok = moveToTrash && moveToTrash(path);
    }
    if (!ok) failed << path;
  }
  // The disk decides which rows go, not the results above: a file that is still there keeps its
  // row. The model stays unchanged until this is settled, so the row numbers in rows hold
  // throughout.
  std::vector<int> gone;
  for (int r : rows)
    if (!FileExists(model_->Path(r).toStdString())) gone.push_back(r);
  model_->RemoveRows(gone);
  if (fileCountChanged) fileCountChanged(model_->Count());
  OnSelectionChanged();
  // Shown last, when list, count and selection are already up to date.
  if (!failed.isEmpty() && message)
    message(failed.join(QLatin1Char('\n')) + QStringLiteral("\nを削除できませんでした。"));
}

void CFileListCtrl::OnRenameFile() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  const int row = rows[0];
  const std::string path = model_->Path(row).toStdString();
  // An R among the attributes marks a read-only file and needs a confirmation first.
  if (model_->At(row).entry.attributes.find('R') != std::string::npos) {
    const QString q = QString::fromStdString(path) + QStringLiteral(" は読み取り専用ﾌｧｲﾙですが，\n名前を変更しますか？");
    if (!ask || !ask(q)) return;
  }
  // While this is set, eventFilter leaves Tab and Delete alone instead of turning them into
  // commands.
  renaming_ = true;
  // Must come before edit(), because the view refuses an editor for a cell whose flags lack
  // editable.
  model_->editable = true;
  QAbstractItemView* v = settings_.listView == 0 ? static_cast<QAbstractItemView*>(tree_)
                                                  : static_cast<QAbstractItemView*>(list_);
  const QModelIndex i = model_->index(row, kColName);
  v->setCurrentIndex(i);
  v->edit(i);
}

// Runs from the event queue after the editor has closed, so row is checked again in case the list
// has changed since.
bool CFileListCtrl::EndRename(int row, const QString& typed) {
  renaming_ = false;
  model_->editable = false;
  if (row < 0 || row >= model_->Count() || typed.isEmpty()) return false;
  std::string newName;
  switch (CheckRenameName(typed.toStdString(), newName)) {
    case RenameCheck::Empty:
      return false;
    case RenameCheck::BadCharacter:
      if (message) message(QString::fromStdString(BadFileNameMessage()));
      return false;
    case RenameCheck::Ok:
      break;
  }
  const std::string oldPath = model_->Path(row).toStdString();
  const std::string newPath = folder_ + newName;
  // An unchanged name counts as success, without touching the disk or refilling.
  if (newPath == oldPath) return true;
  if (!RenameNoReplace(oldPath, newPath)) {
    // Saved at once, since building the message may change errno.
    const int err = errno;
    if (message) {
      message(err == EEXIST
                  ? QString::fromStdString(newName) + QStringLiteral("\n同じ名前のファイルが既にあるため、名前を変更できません。")
                  : QString::fromStdString(oldPath) + QStringLiteral("\n名前を変更できませんでした。"));
    }
    return false;
  }
  // Noted before the refill, as the place to fall back to if the renamed file is not listed
  // afterwards.
  const QModelIndex top = tree_->indexAt(QPoint(1, 1));
  const int topRow = top.isValid() ? top.row() : 0;
  FillList(folder_, kind_, newPath);
  int found = model_->FindName(QString::fromStdString(newName));
  // With topRow 7 and 5 rows left this gives 4, the last row; with an empty list it gives -1,
  // which SelectRow ignores.
  if (found < 0) found = std::min(topRow, model_->Count() - 1);
  SelectRow(found, true);
  // Called directly because selecting a row that FillList has already selected sends no signal.
  OnSelectionChanged();
  return true;
}

QMenu* CFileListCtrl::BuildContextMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  struct Entry {
    int id;
    const char* text;
  };
  // An entry without text stands for a separator. The part after the tab is only shown as the
  // shortcut and binds no key.
  static const Entry kEntries[] = {
      {uicmd::kRenameFile, "名前の変更(&R)\tCtrl+R"}, {uicmd::kDeleteFiles, "削除(&D)\tDelete"},
      {uicmd::kEditCopy, "ファイル名をコピー(&C)"},   {0, nullptr},
      {uicmd::kPageDisplay, "分割表示(&B)"},          {uicmd::kEditorOpen, "エディタで開く(&O)"},
  };
  for (const Entry& e : kEntries) {
    if (!e.text) {
      menu->addSeparator();
      continue;
    }
    QAction* a = menu->addAction(QString::fromUtf8(e.text));
    a->setData(e.id);
    // The enabled states are fixed when the menu is built, so a menu is built for each request.
    if (e.id == uicmd::kRenameFile) a->setEnabled(CanRename());
    if (e.id == uicmd::kDeleteFiles || e.id == uicmd::kEditCopy) a->setEnabled(CanDelete());
  }
  // Rename, delete and copy are handled here, and the remaining ids go to the frame. Shift held
  // while choosing delete makes it permanent.
  connect(menu, &QMenu::triggered, this, [this](QAction* a) {
    const int id = a->data().toInt();
    if (id == uicmd::kRenameFile) OnRenameFile();
    else if (id == uicmd::kDeleteFiles) OnDeleteFiles(QApplication::keyboardModifiers() & Qt::ShiftModifier);
    else if (id == uicmd::kEditCopy) OnCopyFileNames();
    else if (sendCommand) sendCommand(id);
  });
  return menu;
}

void CFileListCtrl::ShowContextMenu(const QPoint& global, bool keyboard) {
  QPoint at = global;
  // The keyboard gives no useful pointer position, so the menu opens below the first selected row,
  // or near the view's corner when nothing is selected.
  if (keyboard) {
    QAbstractItemView* v = settings_.listView == 0 ? static_cast<QAbstractItemView*>(tree_)
                                                    : static_cast<QAbstractItemView*>(list_);
    const std::vector<int> rows = SelectedRows();
    if (!rows.empty()) {
      const QRect r = v->visualRect(model_->index(rows[0], 0));
      at = v->viewport()->mapToGlobal(QPoint(r.left() + 5, r.bottom()));
    } else {
      at = v->viewport()->mapToGlobal(QPoint(5, 5));
    }
  }
  QMenu* menu = BuildContextMenu(this);
  // A hook may return while the menu is still open, so the menu deletes itself on closing. exec
  // waits until it is closed, and the menu is then released from the event loop.
  if (showPopupMenu) {
    menu->setAttribute(Qt::WA_DeleteOnClose);
    showPopupMenu(menu, at);
  } else {
    menu->exec(at);
    menu->deleteLater();
  }
}

bool CFileListCtrl::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && !renaming_ && (watched == tree_ || watched == list_)) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
      if (sendCommand) sendCommand(uicmd::kPageDisplay);
      // Consumes the key, so Tab switches the display instead of moving the focus.
      return true;
    }
    if (k->key() == Qt::Key_Delete) {
      OnDeleteFiles((k->modifiers() & Qt::ShiftModifier) != 0);
      return true;
    }
  }
  // Mouse requests reach the viewports, keyboard requests the views.
  if (event->type() == QEvent::ContextMenu && (watched == tree_->viewport() || watched == list_->viewport() ||
                                               watched == tree_ || watched == list_)) {
    auto* c = static_cast<QContextMenuEvent*>(event);
    ShowContextMenu(c->globalPos(), c->reason() == QContextMenuEvent::Keyboard);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace orvix
