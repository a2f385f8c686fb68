/*
 * Edits an ordered list of drawing paths with check marks, which can be loaded from and saved to a
 * file. The member list is the working copy and row i of the widget stands for entry i: the edit
 * methods change list and then call Refill, which rebuilds the rows and updates the buttons. Only
 * the check marks travel the other way, through itemChanged. The shared printList is replaced in
 * OnKillActive, whereas printListFile changes at once when a list is opened, saved or cleared.
 */
#include "cad/shell/dialogs/print_seq_page.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include "cad/res/res.h"

namespace tv {

namespace {

constexpr int kRecentTvn = 260;
// Each id is at once the action's data, its object name and the name of its icon resource.
constexpr int kAdd = 1348, kDelete = 1250, kCheckAll = 1480, kUncheckAll = 1583, kReverse = 1479,
              kUp = 1349, kDown = 1350;

QString Res(int id) {
  const std::string_view t = res::String(static_cast<unsigned>(id));
  return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

// The error_code overload turns a failed lookup into false instead of an exception. ReadFile hands
// this test to the loader.
bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

QString ToolName(int id) {
  switch (id) {
    case kAdd: return QStringLiteral("追加");
    case kDelete: return QStringLiteral("削除");
    case kCheckAll: return QStringLiteral("すべてチェック");
    case kUncheckAll: return QStringLiteral("すべてチェックなし");
    case kReverse: return QStringLiteral("逆順");
    case kUp: return QStringLiteral("上に移動");
    default: return QStringLiteral("下に移動");
  }
}

// The picture of a button of the page's tool bar.
QIcon IconOf(int id) { return QIcon(QStringLiteral(":/icons/bar/%1.svg").arg(id)); }

}  // namespace

CPrintSeqPage::CPrintSeqPage(PrintSheetEnv& env, QWidget* parent) : CPrintPage(481, env, parent) {
  setWindowTitle(QStringLiteral("連続"));
  setAcceptDrops(true);
  auto* top = new QVBoxLayout(this);
  bar = new QToolBar(this);
  bar->setIconSize(QSize(16, 16));
  static constexpr int kIds[7] = {kAdd, kDelete, kCheckAll, kUncheckAll, kReverse, kUp, kDown};
  for (int id : kIds) {
    QAction* a = bar->addAction(IconOf(id), ToolName(id));
    a->setToolTip(ToolName(id));
    // The actionTriggered switch and Action() both find a button by this data, not by its place in
    // the bar.
    a->setData(id);
    a->setObjectName(QString::number(id));
  }
  top->addWidget(bar);
  listWidget = new QListWidget(this);
  listWidget->setObjectName(QStringLiteral("1243"));
  listWidget->setSelectionMode(QAbstractItemView::SingleSelection);
  top->addWidget(listWidget, 1);

  auto* g = new QGridLayout;
  positionEdit = new QLineEdit(this);
  positionEdit->setObjectName(QStringLiteral("1234"));
  positionEdit->setReadOnly(true);
  positionEdit->setMaximumWidth(90);
  clearButton = new QPushButton(QStringLiteral("すべて削除(&C)"), this);
  clearButton->setObjectName(QStringLiteral("1020"));
  g->addWidget(positionEdit, 0, 0);
  g->addWidget(clearButton, 0, 1);
  fileEdit = new QLineEdit(this);
  fileEdit->setObjectName(QStringLiteral("1484"));
  fileEdit->setReadOnly(true);
  auto* recent = new QToolButton(this);
  recent->setObjectName(QStringLiteral("1657"));
  recent->setArrowType(Qt::DownArrow);
  recent->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(recent);
  // The menu is rebuilt each time it opens, so it shows files opened or saved while the page is
  // up.
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    menu->clear();
    const QStringList files = Print().hooks.recentFiles ? Print().hooks.recentFiles(kRecentTvn) : QStringList();
    for (int i = 0; i < files.size(); ++i) {
      // The handler needs its own copy of the path, since files is gone by the time an entry is
      // chosen.
      const QString f = files[i];
      connect(menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(f)), &QAction::triggered, this,
              [this, f] { ReadFile(f); });
    }
    if (files.isEmpty()) menu->addAction(QStringLiteral("(なし)"))->setEnabled(false);
  });
  recent->setMenu(menu);
  auto* open = new QPushButton(QStringLiteral("開く(&O)..."), this);
  open->setObjectName(QStringLiteral("1285"));
  saveButton = new QPushButton(QStringLiteral("保存(&S)..."), this);
  saveButton->setObjectName(QStringLiteral("1286"));
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(fileEdit, 1);
  fileRow->addWidget(recent);
  fileRow->addWidget(open);
  fileRow->addWidget(saveButton);
  g->addLayout(fileRow, 1, 0, 1, 2);
  tileCombo = new QComboBox(this);
  tileCombo->setObjectName(QStringLiteral("1676"));
  tileCombo->addItems({QStringLiteral("なし"), QStringLiteral("部分図連続"), QStringLiteral("ﾚｲﾔｸﾞﾙｰﾌﾟ連続")});
  oneJobCheck = new QCheckBox(QStringLiteral("一括印刷(&M)"), this);
  oneJobCheck->setObjectName(QStringLiteral("1677"));
  auto* optRow = new QHBoxLayout;
  optRow->addWidget(new QLabel(QStringLiteral("階層連続(&R):"), this));
  optRow->addWidget(tileCombo);
  optRow->addWidget(oneJobCheck);
  optRow->addStretch();
  g->addLayout(optRow, 2, 0, 1, 2);
  top->addLayout(g);

  connect(bar, &QToolBar::actionTriggered, this, [this](QAction* a) {
    switch (a->data().toInt()) {
      case kAdd: {
        // Without the hook, or after a cancel, the list of files is empty and AddPaths changes
        // nothing.
        const QStringList files =
            Print().hooks.openFiles ? Print().hooks.openFiles(this, Res(931), Res(866), QString()) : QStringList();
        AddPaths(files);
        break;
      }
      case kDelete: DeleteSelected(); break;
      case kCheckAll: SetAllChecks(1); break;
      case kUncheckAll: SetAllChecks(0); break;
      case kReverse: Reverse(); break;
      case kUp: MoveSelected(-1); break;
      case kDown: MoveSelected(1); break;
      default: break;
    }
  });
  connect(clearButton, &QPushButton::clicked, this, [this] { ClearAll(); });
  connect(open, &QPushButton::clicked, this, [this] { OnOpen(); });
  connect(saveButton, &QPushButton::clicked, this, [this] { OnSave(); });
  connect(listWidget, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
  connect(listWidget, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    // Qt also emits itemChanged for changes made by code. During Refill, setting an icon or the
    // flags would arrive here before the check state is set, and would store 0 over an entry that
    // was checked.
    if (filling_) return;
    const int row = listWidget->row(item);
    if (row >= 0 && row < static_cast<int>(list.size()))
      list[static_cast<std::size_t>(row)].checked = item->checkState() == Qt::Checked ? 1 : 0;
  });

  list = Print().printList;
  fileEdit->setText(QString::fromStdString(Print().printListFile));
  // Comes last because Refill ends in UpdateButtons, which uses the tool bar actions, both push
  // buttons and the position field.
  Refill(list.empty() ? -1 : 0);
  // CPrintSheet::reject calls OnCancelPage just for pages with this flag; here it is set on
  // construction, whether or not the tab is ever shown.
  initDone = true;
}

// Gives null for an unknown id. UpdateButtons uses the result unchecked, so an id it asks for must
// be among those added in the constructor.
QAction* CPrintSeqPage::Action(int id) const {
  for (QAction* a : bar->actions())
    if (a->data().toInt() == id) return a;
  return nullptr;
}

int CPrintSeqPage::Selected() const { return listWidget->currentRow(); }

// Clearing the widget loses the current row, so the caller passes the row to select afterwards. A
// value out of range, such as -1, selects none.
void CPrintSeqPage::Refill(int select) {
  filling_ = true;
  listWidget->clear();
  QFileIconProvider icons;
  for (const PrintListEntry& e : list) {
    const QString path = QString::fromStdString(e.path);
    auto* item = new QListWidgetItem(path, listWidget);
    const QFileInfo fi(path);
    if (fi.exists()) item->setIcon(icons.icon(fi));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(e.checked ? Qt::Checked : Qt::Unchecked);
  }
  filling_ = false;
  if (select >= 0 && select < listWidget->count()) {
    listWidget->setCurrentRow(select);
    listWidget->scrollToItem(listWidget->item(select));
  }
  // Needed even though currentRowChanged calls it too: when the row stays at -1 there is no
  // signal, yet the number of entries may have changed.
  UpdateButtons();
}

void CPrintSeqPage::UpdateButtons() {
  const int n = static_cast<int>(list.size());
  const int sel = Selected();
  Action(kDelete)->setEnabled(sel >= 0);
  Action(kUp)->setEnabled(sel > 0);
  Action(kDown)->setEnabled(sel >= 0 && sel < n - 1);
  Action(kReverse)->setEnabled(n >= 2);
  Action(kCheckAll)->setEnabled(n > 0);
  Action(kUncheckAll)->setEnabled(n > 0);
  clearButton->setEnabled(n > 0);
  saveButton->setEnabled(n > 0);
  // Rows count from 0 and the display from 1: row 2 of 5 entries reads "3 / 5", and no selection
  // reads "0 / 5".
  positionEdit->setText(n > 0 ? QStringLiteral("%1 / %2").arg(sel + 1).arg(n) : QString());
}

void CPrintSeqPage::AddPaths(const QStringList& paths) {
  bool any = false;
  for (const QString& p : paths) {
    // Paths longer than 260 UTF-16 units are skipped without a message; the rest are still tried.
    if (p.size() > 260) continue;
    if (PrintListAdd(list, p.toStdString())) any = true;
  }
  // One refill after the loop is enough, and when PrintListAdd took nothing the current selection
  // is left alone.
  if (any) Refill(static_cast<int>(list.size()) - 1);
}

void CPrintSeqPage::DeleteSelected() {
  const int sel = Selected();
  if (sel < 0 || sel >= static_cast<int>(list.size())) return;
  list.erase(list.begin() + sel);
  // The selection stays on the same row, which now holds the next entry. Deleting row 4 of 5 gives
  // min(4, 3) = 3, and deleting the only entry gives min(0, -1) = -1, no selection.
  Refill(std::min(sel, static_cast<int>(list.size()) - 1));
}

void CPrintSeqPage::SetAllChecks(int flag) {
  bool changed = false;
  for (PrintListEntry& e : list)
    if (e.checked != flag) {
      e.checked = flag;
      changed = true;
    }
  // Selected() is evaluated before Refill clears the widget, so the user's row survives the
  // rebuild.
  if (changed) Refill(Selected());
}

void CPrintSeqPage::Reverse() {
  std::reverse(list.begin(), list.end());
  // The selection goes to the first row instead of following the entry that was selected.
  Refill(list.empty() ? -1 : 0);
}

void CPrintSeqPage::MoveSelected(int delta) {
  const int sel = Selected();
  const int to = sel + delta;
  // Both ends need a test: row 0 moved by -1 gives -1. The test of sel is separate because no
  // selection moved by 1 gives to = 0, which looks valid.
  if (sel < 0 || to < 0 || to >= static_cast<int>(list.size())) return;
  std::swap(list[static_cast<std::size_t>(sel)], list[static_cast<std::size_t>(to)]);
  Refill(to);
}

void CPrintSeqPage::ClearAll() {
  list.clear();
  // With the name forgotten, the next save starts from the folder of the first recent file instead
  // of the old list file.
  Print().printListFile.clear();
  fileEdit->clear();
  Refill(-1);
}

void CPrintSeqPage::ReadFile(const QString& path) {
  Print().printListFile = path.toStdString();
  // The name is set before loading and emptied again on failure, so the file field then goes blank
  // and the path is not added to the recent files.
  if (!LoadTvnFile(path.toStdString(), list, Exists)) Print().printListFile.clear();
  Refill(list.empty() ? -1 : 0);
  fileEdit->setText(QString::fromStdString(Print().printListFile));
  if (Print().hooks.addRecent && !Print().printListFile.empty())
    Print().hooks.addRecent(kRecentTvn, path);
}

void CPrintSeqPage::WriteFile(const QString& path) {
  Print().printListFile = path.toStdString();
  if (!SaveTvnFile(path.toStdString(), list)) return;
  fileEdit->setText(path);
  if (Print().hooks.addRecent) Print().hooks.addRecent(kRecentTvn, path);
}

// Asks again until the name has the list extension or the user cancels. The openFile hook is
// called without a test, so it must be set; the PrintProgram constructor does that.
void CPrintSeqPage::OnOpen() {
  QString start;
  const QStringList r = Print().hooks.recentFiles ? Print().hooks.recentFiles(kRecentTvn) : QStringList();
  if (!r.isEmpty()) start = QFileInfo(r.front()).absolutePath();
  for (;;) {
    const QString f = Print().hooks.openFile(this, Res(702), start);
    if (f.isEmpty()) return;
    if (HasTvnExtension(f.toStdString())) {
      ReadFile(f);
      return;
    }
    Beep();
    // The next round starts from the rejected name, so the user can correct it.
    start = f;
  }
}

void CPrintSeqPage::OnSave() {
  // Saving starts from the file the list belongs to; the recent files are consulted only when
  // there is none.
  QString start = QString::fromStdString(Print().printListFile);
  if (start.isEmpty()) {
    const QStringList r = Print().hooks.recentFiles ? Print().hooks.recentFiles(kRecentTvn) : QStringList();
    if (!r.isEmpty()) start = QFileInfo(r.front()).absolutePath();
  }
  for (;;) {
    const QString f = Print().hooks.saveFile(this, Res(702), start);
    if (f.isEmpty()) return;
    if (HasTvnExtension(f.toStdString())) {
      WriteFile(f);
      return;
    }
    Beep();
    start = f;
  }
}

// Runs when the page is left and on OK, and never refuses. Until then the shared list keeps its
// earlier content, so cancelling from this page discards the edits made since it was last left.
bool CPrintSeqPage::OnKillActive() {
  tileMode = tileCombo->currentIndex();
  oneJob = oneJobCheck->isChecked();
  Print().printList = list;
  // RunPrintMethodSheet reads this flag to choose the tab the sheet opens on.
  Print().sheet.batchPageActive = true;
  return true;
}

void CPrintSeqPage::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void CPrintSeqPage::dropEvent(QDropEvent* e) {
  QStringList paths;
  // A drag is accepted as soon as it carries any URL, so those that are not local files are
  // dropped here.
  for (const QUrl& u : e->mimeData()->urls())
    if (u.isLocalFile()) paths << u.toLocalFile();
  AddPaths(paths);
  e->acceptProposedAction();
}

}  // namespace tv
