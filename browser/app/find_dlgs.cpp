/*
 * Runs two modeless searches, one for folders by extension and one for drawings, with the walks on
 * the GUI thread. During a walk, WalkEventPump lets Qt handle events and reports the stop flag,
 * which the stop button, closing and Esc set. A hit leads back to the main window through
 * ShowFolderWithType. The drawing search keeps paths_ between runs so that a refine pass can
 * narrow it; rows_ is the sorted table made from it, and the result tree shows rows_ in the same
 * order. Closing a dialog hides it, and FindOrMake brings it back with its results.
 */
#include "browser/app/find_dlgs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "browser/app/main_frame.h"
#include "browser/app/viewer_app.h"
#include "launcher/family_programs.h"
#include "browser/core/file_set.h"

namespace lm {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// A place as the box shows it: no trailing '/' unless it is the root.
QString PlaceText(const std::string& folder) {
  // "/home/a/" becomes "/home/a"; the size test keeps "/" from shrinking to an empty text.
  std::string f = folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  return Q(f);
}

QStringList InitialPlaces() { return {QStringLiteral("/"), QDir::homePath()}; }

// Disables the main window for the life of a walk.
class MainDisabled {
 public:
  // The destructor turns the window on again however the block is left, so an exception in the
  // walk cannot leave it disabled. Without a frame both ends do nothing.
  explicit MainDisabled(CViewerApp& app) : w_(app.Frame()) {
    if (w_) w_->setEnabled(false);
  }
  ~MainDisabled() {
    if (w_) w_->setEnabled(true);
  }

 private:
  QWidget* w_;
};

// Saves left, top, right and bottom. QRect's right and bottom are inclusive: a 520 x 360 window at
// 10,20 is stored as "10,20,529,379".
void StoreRect(std::string& slot, const QWidget* w) {
  const QRect r = w->geometry();
  slot = std::to_string(r.left()) + "," + std::to_string(r.top()) + "," + std::to_string(r.right()) + "," +
         std::to_string(r.bottom());
}

void RestoreRect(const std::string& slot, QWidget* w) {
  // Applies the position and leaves the size as the constructor set it. A slot that does not yield
  // four numbers, such as an empty one, leaves the window where it is.
  int v[4] = {};
  if (std::sscanf(slot.c_str(), "%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3]) != 4) return;
  w->move(v[0], v[1]);
}

}  // namespace

// Handed to the walk as a callable; true asks it to end. Events are handled at most once per 50
// ms, so with calls 10 ms apart about every fifth one does so. A stop click runs inside
// processEvents, and the return line reads the flag afterwards, so the same call already reports
// it. Once the flag is set, no more events are handled here.
bool WalkEventPump::operator()() {
  if (*stop_ == 0 && timer_.elapsed() >= 50) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Restarted after the events, so time spent in their handlers does not count towards the next
    // 50 ms.
    timer_.restart();
  }
  return *stop_ != 0;
}

// Maps the extension, given without its dot, to a row of the type box. The fixed types come first,
// then "*", then the custom extension: with 5 types, rows 0 to 4 are fixed, 5 is "*" and 6 is
// custom. The custom row needs its mode and text in the settings before the row is selected and
// the filter applied.
void ShowFolderWithType(CViewerApp& app, const std::string& folder, const std::string& ext) {
  ViewerSettings& s = app.Settings();
  int row = -1;
  for (int i = 0; i < s.typeCount; ++i)
    if (s.types[static_cast<size_t>(i)].ext.size() > 1 && s.types[static_cast<size_t>(i)].ext.substr(1) == ext) {
      row = i;
      break;
    }
  if (row < 0) {
    if (ext == "*") {
      row = s.typeCount;
    } else {
      s.optionExtMode = 1;
      s.customExt = ext;
      row = s.typeCount + 1;
    }
  }
  if (app.Frame()) app.Frame()->SelectFileTypeItem(row);
  app.JumpToFolder(folder);
  app.SetCurrentFolder(folder, false);
  app.SetTypeFilter(row);
}

// ---------------------------------------------------------------------------
// Folder search

CFindFolderDlg::CFindFolderDlg(CViewerApp& app, QWidget* parent) : QDialog(parent), app_(app) {
  // FindOrMake finds the dialog again by this object name; change both together, or each call
  // makes a new dialog.
  setObjectName(QStringLiteral("findFolderDlg"));
  setWindowTitle(QStringLiteral("フォルダを検索"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setModal(false);
  auto* grid = new QGridLayout(this);
  place_ = new QComboBox(this);
  place_->setEditable(true);
  // An editable combo box completes typed text from its items by default, which would alter a path
  // or extension being typed.
  place_->setCompleter(nullptr);
  place_->addItems(InitialPlaces());
  place_->setMinimumWidth(260);
  ext_ = new QComboBox(this);
  ext_->setEditable(true);
  ext_->setCompleter(nullptr);
  auto* browse = new QPushButton(QStringLiteral("参照(&R)..."), this);
  auto* l1 = new QLabel(QStringLiteral("探す場所(&L):"), this);
  l1->setBuddy(place_);
  auto* l2 = new QLabel(QStringLiteral("拡張子(&E):"), this);
  l2->setBuddy(ext_);
  grid->addWidget(l1, 0, 0);
  grid->addWidget(place_, 0, 1);
  grid->addWidget(browse, 0, 2);
  grid->addWidget(l2, 1, 0);
  grid->addWidget(ext_, 1, 1);
  list_ = new QListWidget(this);
  // Items are placed in sorted order as they are added, so row 0 after a search is the first by
  // name, not the first found.
  list_->setSortingEnabled(true);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  grid->addWidget(list_, 2, 0, 1, 2);
  auto* buttons = new QVBoxLayout;
  start_ = new QPushButton(QStringLiteral("検索開始(&I)"), this);
  start_->setDefault(true);
  go_ = new QPushButton(QStringLiteral("ﾌｫﾙﾀﾞ(&F)"), this);
  go_->setEnabled(false);
  stopBtn_ = new QPushButton(QStringLiteral("検索終了(&P)"), this);
  stopBtn_->setEnabled(false);
  buttons->addWidget(start_);
  buttons->addWidget(go_);
  buttons->addWidget(stopBtn_);
  buttons->addStretch();
  grid->addLayout(buttons, 2, 2);
  status_ = new QLabel(this);
  grid->addWidget(status_, 3, 0, 1, 3);
  connect(start_, &QPushButton::clicked, this, &CFindFolderDlg::OnSearchStart);
  connect(stopBtn_, &QPushButton::clicked, this, &CFindFolderDlg::OnSearchStop);
  connect(go_, &QPushButton::clicked, this, &CFindFolderDlg::OnGoToFolder);
  connect(browse, &QPushButton::clicked, this, &CFindFolderDlg::OnBrowse);
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnGoToFolder(); });
  // Kept as a replaceable function, so the folder choice can be supplied without opening a dialog.
  pickFolder = [this](const QString& start) {
    return QFileDialog::getExistingDirectory(this, QStringLiteral("フォルダを選択してください"), start);
  };
  resize(520, 360);
  RestoreRect(app_.Settings().findFolderPos, this);
}

void CFindFolderDlg::SetStartPlace(const std::string& folder, const std::string& ext) {
  const ViewerSettings& s = app_.Settings();
  // Read before the clear below, which also empties the edit field. With no extension passed in,
  // what the user typed earlier survives the rebuild.
  QString show = ext.empty() ? ext_->currentText() : Q(ext);
  show = show.toUpper();
  ext_->clear();
  for (int i = 0; i < s.typeCount; ++i) {
    const std::string& e = s.types[static_cast<size_t>(i)].ext;
    if (e.size() > 1) ext_->addItem(Q(e.substr(1)).toUpper());
  }
  for (const std::string& e : s.optionExt) {
    const QString u = Q(e).toUpper();
    // MatchFixedString ignores case, so an extension listed among the fixed types or added earlier
    // is not added twice.
    if (ext_->findText(u, Qt::MatchFixedString) < 0) ext_->addItem(u);
  }
  ext_->setEditText(show);
  place_->setEditText(PlaceText(folder));
  // With results still listed, the status keeps the count that belongs to them.
  if (list_->count() == 0) status_->clear();
}

void CFindFolderDlg::OnSearchStart() {
  // Kept as a member because OnGoToFolder must use the extension that was searched, even if the
  // box has been edited since.
  searchExt_ = S(ext_->currentText().trimmed());
  if (searchExt_.empty()) {
    ext_->setFocus();
    app_.showMessage(QStringLiteral("拡張子を入力してください。"));
    return;
  }
  const std::string place = NormalizePlace(S(place_->currentText()));
  if (place.empty()) {
    place_->setFocus();
    app_.showMessage(QStringLiteral("探す場所を入力して下さい。"));
    return;
  }
  AddRecentCustomExt(app_.Settings(), searchExt_);
  // The walk handles events, so a second click on start could enter this method again while the
  // first walk is still on the stack; disabling the button prevents that.
  start_->setEnabled(false);
  go_->setEnabled(false);
  stopBtn_->setEnabled(true);
  list_->clear();
  std::vector<std::string> found;
  {
    MainDisabled off(app_);
    // OnSearchStop leaves the flag at 1, so it has to be cleared before each walk or the pump
    // would end it at once.
    stop_ = 0;
    WalkEventPump pump(&stop_);
    // std::ref keeps the walk on this one pump, and so on one timer, instead of a copy.
    FindFolders(place, searchExt_, app_.Settings().viewHide != 0, std::ref(pump),
                [this, &found](const std::string& pattern) {
                  status_->setText(Q(pattern));
                  (void)found;
                },
                found);
  }
  // Filled after the walk from whatever was collected, also when it was stopped early.
  for (const std::string& f : found) list_->addItem(Q(f));
  // Called at the normal end too: it puts the flag and the buttons back to the idle state. The go
  // button is enabled separately, since it needs a result.
  OnSearchStop();
  const int n = list_->count();
  if (n > 0) {
    status_->setText(QStringLiteral(" %1 個のﾌｫﾙﾀﾞが見つかりました。").arg(n));
    list_->setCurrentRow(0);
    go_->setEnabled(true);
  } else {
    status_->setText(QStringLiteral(" ﾌｫﾙﾀﾞは見つかりません。"));
  }
}

void CFindFolderDlg::OnSearchStop() {
  stop_ = 1;
  start_->setEnabled(true);
  stopBtn_->setEnabled(false);
}

void CFindFolderDlg::OnGoToFolder() {
  QListWidgetItem* it = list_->currentItem();
  // The list can be empty, or a walk may still be running beneath this call.
  if (!it || Searching()) return;
  ShowFolderWithType(app_, S(it->text()), searchExt_);
}

void CFindFolderDlg::OnBrowse() {
  const QString chosen = pickFolder ? pickFolder(place_->currentText()) : QString();
  // A cancelled choice gives an empty string and leaves the place as it was.
  if (!chosen.isEmpty()) place_->setEditText(chosen);
}

// Hides instead of closing, so the object and its results stay for the next call. This may run
// from inside the walk's event handling; OnSearchStart is then still on the stack and uses the
// dialog after the walk returns, so it must not be destroyed here.
void CFindFolderDlg::closeEvent(QCloseEvent* e) {
  stop_ = 1;
  StoreRect(app_.Settings().findFolderPos, this);
  if (app_.Frame()) app_.Frame()->activateWindow();
  e->ignore();
  hide();
}

// Esc reaches a QDialog through reject without a close event, so the stop, the stored position and
// the return to the main window are repeated here.
void CFindFolderDlg::reject() {
  stop_ = 1;
  StoreRect(app_.Settings().findFolderPos, this);
  if (app_.Frame()) app_.Frame()->activateWindow();
  hide();
}

// ---------------------------------------------------------------------------
// Drawing search

CFindFileDlg::CFindFileDlg(CViewerApp& app, QWidget* parent) : QDialog(parent), app_(app) {
  // The name FindOrMake searches for, as in the folder dialog.
  setObjectName(QStringLiteral("findFileDlg"));
  setWindowTitle(QStringLiteral("図面を検索"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setModal(false);
  auto* top = new QVBoxLayout(this);
  auto* upper = new QHBoxLayout;
  top->addLayout(upper);
  auto* left = new QVBoxLayout;
  upper->addLayout(left, 1);

  auto* method = new QGroupBox(QStringLiteral("検索方法"), this);
  auto* mg = new QGridLayout(method);
  newRadio_ = new QRadioButton(QStringLiteral("新規検索(&N)"), method);
  refineRadio_ = new QRadioButton(QStringLiteral("絞込検索(&A)"), method);
  place_ = new QComboBox(method);
  place_->setEditable(true);
  place_->setCompleter(nullptr);
  place_->addItems(InitialPlaces());
  place_->setMinimumWidth(240);
  sub_ = new QCheckBox(QStringLiteral("ｻﾌﾞﾌｫﾙﾀﾞも検索する(&S)"), method);
  auto* browse = new QPushButton(QStringLiteral("参照(&R)..."), method);
  mg->addWidget(newRadio_, 0, 0);
  mg->addWidget(refineRadio_, 0, 1);
  mg->addWidget(new QLabel(QStringLiteral("探す場所(&L):"), method), 1, 0);
  mg->addWidget(place_, 1, 1);
  mg->addWidget(browse, 1, 2);
  mg->addWidget(sub_, 2, 1);
  left->addWidget(method);

  auto* crit = new QGroupBox(QStringLiteral("検索条件"), this);
  auto* cg = new QGridLayout(crit);
  name_ = new QComboBox(crit);
  name_->setEditable(true);
  name_->setCompleter(nullptr);
  ext_ = new QComboBox(crit);
  // The index in this box is the format number that SetItemChoices and the search criteria take,
  // so the order of the names matters.
  for (const char* f : kFindFormatNames) ext_->addItem(QString::fromLatin1(f));
  item_ = new QComboBox(crit);
  text_ = new QComboBox(crit);
  text_->setEditable(true);
  text_->setCompleter(nullptr);
  cg->addWidget(new QLabel(QStringLiteral("ﾌｧｲﾙ名(&N):"), crit), 0, 0);
  cg->addWidget(name_, 0, 1);
  cg->addWidget(new QLabel(QStringLiteral("拡張子(&E):"), crit), 0, 2);
  cg->addWidget(ext_, 0, 3);
  cg->addWidget(new QLabel(QStringLiteral("検索項目(&K):"), crit), 1, 0);
  cg->addWidget(item_, 1, 1);
  cg->addWidget(new QLabel(QStringLiteral("検索する文字列(&T):"), crit), 1, 2);
  cg->addWidget(text_, 1, 3);
  left->addWidget(crit);
  status_ = new QLabel(this);
  left->addWidget(status_);

  auto* right = new QVBoxLayout;
  upper->addLayout(right);
  start_ = new QPushButton(QStringLiteral("検索開始(&I)"), this);
  start_->setDefault(true);
  stopBtn_ = new QPushButton(QStringLiteral("検索終了(&P)"), this);
  stopBtn_->setEnabled(false);
  right->addWidget(start_);
  right->addWidget(stopBtn_);
  right->addStretch();

  auto* lists = new QHBoxLayout;
  top->addLayout(lists, 1);
  results_ = new QTreeWidget(this);
  results_->setRootIsDecorated(false);
  results_->setSelectionMode(QAbstractItemView::SingleSelection);
  results_->setAllColumnsShowFocus(true);
  results_->setHeaderLabels({QStringLiteral("名前"), QStringLiteral("更新日時"), QStringLiteral("保存場所")});
  results_->setColumnWidth(0, 110);
  results_->setColumnWidth(1, 150);
  results_->setColumnWidth(2, 200);
  results_->header()->setSectionsClickable(true);
  results_->header()->setSortIndicatorShown(true);
  results_->header()->setSortIndicator(1, Qt::DescendingOrder);
  results_->setContextMenuPolicy(Qt::CustomContextMenu);
  info_ = new QTreeWidget(this);
  info_->setRootIsDecorated(false);
  info_->setHeaderLabels({QStringLiteral("項目"), QStringLiteral("内容")});
  info_->setColumnWidth(0, 80);
  lists->addWidget(results_, 3);
  lists->addWidget(info_, 2);
  auto* actions = new QHBoxLayout;
  top->addLayout(actions);
  cad_ = new QPushButton(QStringLiteral("Tevara(&B)"), this);
  open_ = new QPushButton(QStringLiteral("開く(&O)"), this);
  show_ = new QPushButton(QStringLiteral("図面表示(&V)"), this);
  actions->addStretch();
  for (QPushButton* b : {cad_, open_, show_}) {
    b->setEnabled(false);
    actions->addWidget(b);
  }

  const ViewerSettings& s = app_.Settings();
  for (const std::string& h : s.findFile) name_->addItem(Q(h));
  for (const std::string& h : s.findText) text_->addItem(Q(h));
  // The first item added to an empty combo box becomes current and shows its text. Clearing the
  // field starts the dialog without criteria while the history stays in the drop-down.
  name_->setEditText(QString());
  text_->setEditText(QString());

  connect(start_, &QPushButton::clicked, this, &CFindFileDlg::OnSearchStart);
  connect(stopBtn_, &QPushButton::clicked, this, &CFindFileDlg::OnSearchStop);
  connect(newRadio_, &QRadioButton::clicked, this, [this] { EnablePlaceControls(true); });
  connect(refineRadio_, &QRadioButton::clicked, this, [this] { EnablePlaceControls(false); });
  connect(ext_, &QComboBox::currentIndexChanged, this, [this](int i) { SetItemChoices(i); });
  connect(browse, &QPushButton::clicked, this, [this] {
    const QString chosen = pickFolder ? pickFolder(place_->currentText()) : QString();
    if (!chosen.isEmpty()) place_->setEditText(chosen);
  });
  connect(results_->header(), &QHeaderView::sectionClicked, this, &CFindFileDlg::OnColumnClick);
  connect(results_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* it) {
    // Clearing and refilling the tree also changes its current item. The flag keeps those signals
    // from selecting a row while tree and rows_ do not match.
    if (!listReady_ || !it) return;
    SetCurrentItem(results_->indexOfTopLevelItem(it));
  });
  connect(results_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* it) {
    if (!it) return;
    SetCurrentItem(results_->indexOfTopLevelItem(it));
    // Deferred to the event loop so that the tree has finished handling the double click before
    // the main window changes folder.
    QTimer::singleShot(0, this, &CFindFileDlg::OnShowDrawing);
  });
  connect(results_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    QTreeWidgetItem* it = results_->itemAt(pos);
    if (!it) return;
    results_->setCurrentItem(it);
    // Needed when the row was current already and no change signal comes. It also sets
    // opensInCad_, which the menu's first entry reads below.
    SetCurrentItem(results_->indexOfTopLevelItem(it));
    QMenu m(this);
    QAction* a = m.addAction(QStringLiteral("Tevara7(&B)"), this, &CFindFileDlg::OnOpenInCad);
    a->setEnabled(opensInCad_);
    m.addAction(QStringLiteral("開く(&O)"), this, &CFindFileDlg::OnOpen);
    m.addAction(QStringLiteral("図面表示(&V)"), this, &CFindFileDlg::OnShowDrawing);
    m.exec(results_->viewport()->mapToGlobal(pos));
  });
  connect(cad_, &QPushButton::clicked, this, &CFindFileDlg::OnOpenInCad);
  connect(open_, &QPushButton::clicked, this, &CFindFileDlg::OnOpen);
  connect(show_, &QPushButton::clicked, this, &CFindFileDlg::OnShowDrawing);
  pickFolder = [this](const QString& start) {
    return QFileDialog::getExistingDirectory(this, QStringLiteral("フォルダを選択してください"), start);
  };
  // This and openFile are replaceable like pickFolder; false means failure and makes the callers
  // show a message.
  startProgram = [](const QString& program, const QStringList& args) {
    return QProcess::startDetached(program, args);
  };
  openFile = [this](const QString& path) { return app_.OpenFile(path); };
  // The format box was filled before its signal was connected, so the first item list has to be
  // built by hand.
  SetItemChoices(0);
  resize(760, 520);
  RestoreRect(app_.Settings().findFilePos, this);
}

void CFindFileDlg::SetItemChoices(int format) {
  // Adds or removes names at the end only, so the shared leading names and their indices stay.
  // Going from 3 to 5 items appends names 3 and 4. The selection is read before trimming: index 4
  // with only 3 items left falls back to 0, as does -1 at the first fill.
  const int n = FindItemCount(format);
  const int sel = item_->currentIndex();
  while (item_->count() > n) item_->removeItem(item_->count() - 1);
  while (item_->count() < n) item_->addItem(QString::fromUtf8(kFindItemNames[item_->count()]));
  item_->setCurrentIndex(sel >= 0 && sel < n ? sel : 0);
}

void CFindFileDlg::EnablePlaceControls(bool on) {
  // A refine search runs over the paths already found, so place, type and subfolders are locked
  // while it is chosen.
  ext_->setEnabled(on);
  place_->setEnabled(on);
  sub_->setEnabled(on);
}

void CFindFileDlg::SetStartPlace(const std::string& folder, const std::string& ext) {
  newRadio_->setChecked(true);
  // setChecked does not emit clicked, so the handler that normally unlocks these controls does not
  // run.
  EnablePlaceControls(true);
  refineRadio_->setEnabled(!paths_.empty());
  if (!ext.empty()) {
    // The match ignores case; a type the box does not list keeps the previous choice.
    const int i = ext_->findText(Q(ext), Qt::MatchFixedString);
    if (i >= 0) ext_->setCurrentIndex(i);
  }
  if (ext_->currentIndex() < 0) ext_->setCurrentIndex(0);
  // Called directly because setting an unchanged index emits no signal.
  SetItemChoices(ext_->currentIndex());
  place_->setEditText(PlaceText(folder));
  if (results_->topLevelItemCount() == 0) status_->clear();
}

void CFindFileDlg::RememberCriteria(const QString& name, const QString& text) {
  ViewerSettings& s = app_.Settings();
  // Moves a term to the front of both the box and the stored history, which keep the same order:
  // with a, b, c stored, searching for c gives c, a, b. The match ignores case and the new
  // spelling replaces the old. Empty text is not stored, and an eleventh entry drops off the end.
  auto remember = [](QComboBox* box, std::vector<std::string>& hist, const QString& t) {
    if (t.isEmpty()) return;
    const int i = box->findText(t, Qt::MatchFixedString);
    if (i >= 0) {
      box->removeItem(i);
      // The box may hold more entries than the history, so the index is checked before erasing.
      if (i < static_cast<int>(hist.size())) hist.erase(hist.begin() + i);
    }
    box->insertItem(0, t);
    hist.insert(hist.begin(), S(t));
    if (box->count() > 10) box->removeItem(10);
    if (hist.size() > 10) hist.resize(10);
    // Removing and inserting items can change the edit field, so the searched text is put back.
    box->setEditText(t);
  };
  remember(name_, s.findFile, name);
  remember(text_, s.findText, text);
}

void CFindFileDlg::OnSearchStart() {
  // Refining needs earlier results; without them the search runs as a new one and therefore needs
  // a place.
  const bool refine = refineRadio_->isChecked() && !paths_.empty();
  const std::string place = NormalizePlace(S(place_->currentText()));
  if (place.empty() && !refine) {
    place_->setFocus();
    app_.showMessage(QStringLiteral("探す場所を入力して下さい。"));
    return;
  }
  // Both texts are copied before RememberCriteria rearranges the boxes they come from.
  const QString nameText = name_->currentText();
  const QString searchText = text_->currentText();
  RememberCriteria(nameText, searchText);
  FindCriteria c;
  c.format = std::max(ext_->currentIndex(), 0);
  // The criteria get lower-case text, while the history keeps what was typed.
  c.namePart = AsciiLower(S(nameText));
  c.text = AsciiLower(S(searchText));
  c.item = std::max(item_->currentIndex(), 0);
  c.subfolders = sub_->isChecked();
  c.showHidden = app_.Settings().viewHide != 0;

  // Stops a second search from starting, and the open actions from running, while the walk handles
  // events.
  for (QPushButton* b : {start_, cad_, open_, show_}) b->setEnabled(false);
  stopBtn_->setEnabled(true);
  listReady_ = false;
  results_->clear();
  info_->clear();
  // paths_ is left alone here because a refine search still needs it as input. With rows_ empty
  // and current_ at -1, the action handlers return early during the walk.
  rows_.clear();
  current_ = -1;
  {
    MainDisabled off(app_);
    stop_ = 0;
    WalkEventPump pump(&stop_);
    if (refine) {
      status_->setText(QStringLiteral(" 絞込検索中..."));
      // Narrows paths_ in place, so refine searches can follow one another, each working on what
      // the last one left.
      RefineDrawings(paths_, c, std::ref(pump));
    } else {
      paths_.clear();
      SearchDrawings(place, c, std::ref(pump), [this](const std::string& p) { status_->setText(Q(p)); }, paths_);
    }
  }
  OnSearchStop();
  listReady_ = true;
  const int n = static_cast<int>(paths_.size());
  refineRadio_->setEnabled(n > 0);
  if (n > 0) {
    status_->setText(QStringLiteral(" %1 個のﾌｧｲﾙが見つかりました。").arg(n));
    FillResultList();
  } else {
    status_->setText(QStringLiteral(" ﾌｧｲﾙは見つかりません。"));
    // Nothing is left to refine, so the dialog goes back to a new search with its place controls
    // unlocked.
    if (refine) {
      newRadio_->setChecked(true);
      EnablePlaceControls(true);
    }
  }
}

void CFindFileDlg::OnSearchStop() {
  stop_ = 1;
  start_->setEnabled(true);
  stopBtn_->setEnabled(false);
}

void CFindFileDlg::FillResultList() {
  rows_ = FoundRows(paths_);
  SortResults();
}

void CFindFileDlg::SortResults() {
  // Sorts rows_ and rebuilds the tree from it. Tree position and index in rows_ must agree,
  // because SetCurrentItem takes one as the other; sorting inside the tree widget would break
  // that.
  listReady_ = false;
  // Names are compared by the user's locale rather than by bytes.
  SortFoundRows(rows_, sortColumn_, sortAsc_[sortColumn_] != 0, [](const std::string& a, const std::string& b) {
    return QString::localeAwareCompare(Q(a), Q(b));
  });
  // Clearing the other columns' flags makes the first click on a different column sort ascending.
  for (int c = 0; c < 3; ++c)
    if (c != sortColumn_) sortAsc_[c] = 0;
  results_->clear();
  for (const FoundRow& r : rows_)
    results_->addTopLevelItem(new QTreeWidgetItem(QStringList{Q(r.name), Q(r.modified), Q(r.folder)}));
  results_->header()->setSortIndicator(sortColumn_, sortAsc_[sortColumn_] ? Qt::AscendingOrder : Qt::DescendingOrder);
  // The old index no longer points to the same file after a sort, so nothing is current until a
  // row is chosen.
  current_ = -1;
  listReady_ = true;
}

void CFindFileDlg::OnColumnClick(int column) {
  if (column < 0 || column > 2) return;
  sortColumn_ = column;
  // The flag is flipped before sorting: the date column starts at 0, descending, so its first
  // click gives ascending and the second descending again.
  sortAsc_[column] = sortAsc_[column] ? 0 : 1;
  SortResults();
}

void CFindFileDlg::SetCurrentItem(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  current_ = row;
  // Must come before the buttons, since it works out opensInCad_ for this row.
  ShowFileInfo();
  open_->setEnabled(true);
  show_->setEnabled(true);
  cad_->setEnabled(opensInCad_);
}

void CFindFileDlg::ShowFileInfo() {
  info_->clear();
  if (current_ < 0) return;
  const FoundInfo fi = FoundFileInfo(rows_[static_cast<size_t>(current_)], app_.Settings().cadExists);
  // Both are required: a file that qualifies and a configured program path.
  opensInCad_ = fi.opensInCad && !app_.Settings().cadExe.empty();
  for (const auto& [label, value] : fi.rows)
    info_->addTopLevelItem(new QTreeWidgetItem(QStringList{Q(label), Q(value)}));
}

std::string CFindFileDlg::CurrentPath() const {
  // An empty path means no row is chosen, and the callers then do nothing.
  if (current_ < 0 || current_ >= static_cast<int>(rows_.size())) return {};
  // Joined without a separator, so the row's folder has to end with '/'.
  return rows_[static_cast<size_t>(current_)].folder + rows_[static_cast<size_t>(current_)].name;
}

void CFindFileDlg::OnOpenInCad() {
  const std::string p = CurrentPath();
  if (p.empty() || !opensInCad_) return;
  if (!startProgram(Q(app_.Settings().cadExe), {Q(p)}))
    app_.showMessage(cw::launcher::ProgramNotStartedText(app_.Settings().cadExe));
}

void CFindFileDlg::OnOpen() {
  const std::string p = CurrentPath();
  if (p.empty()) return;
  if (!openFile(Q(p))) app_.showMessage(QStringLiteral("アプリケーションでファイルが開けませんでした。"));
}

void CFindFileDlg::OnShowDrawing() {
  if (current_ < 0 || current_ >= static_cast<int>(rows_.size())) return;
  const FoundRow& r = rows_[static_cast<size_t>(current_)];
  // The extension comes from the file itself, not from the format box, so the type filter fits the
  // chosen drawing.
  ShowFolderWithType(app_, r.folder, FsExtensionNoDotLower(r.name));
}

// Works like the folder dialog's close: it ends a running walk, keeps the position and hides, so
// paths_ survives for a later refine search.
void CFindFileDlg::closeEvent(QCloseEvent* e) {
  stop_ = 1;
  StoreRect(app_.Settings().findFilePos, this);
  if (app_.Frame()) app_.Frame()->activateWindow();
  e->ignore();
  hide();
}

void CFindFileDlg::reject() {
  stop_ = 1;
  StoreRect(app_.Settings().findFilePos, this);
  if (app_.Frame()) app_.Frame()->activateWindow();
  hide();
}

// ---------------------------------------------------------------------------

namespace {

// The extension of the current type row without its dot, or empty.
std::string CurrentRowExt(const ViewerSettings& s) {
  // The rows after the fixed types ("*" and custom) and a bare "." give an empty result, which
  // lets the dialogs keep their own choice.
  if (s.typeRow >= 0 && s.typeRow < s.typeCount && s.types[static_cast<size_t>(s.typeRow)].ext.size() > 1)
    return s.types[static_cast<size_t>(s.typeRow)].ext.substr(1);
  return {};
}

// Reuses the frame's direct child of that name, hidden or not, and otherwise creates it with the
// frame as owner. Without a frame there is nowhere to look, so each call makes a new dialog.
// showNormal also brings back a minimized one.
template <class Dlg>
Dlg* FindOrMake(CViewerApp& app, const char* name) {
  QWidget* owner = app.Frame();
  Dlg* d = owner ? owner->findChild<Dlg*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly) : nullptr;
  if (!d) d = new Dlg(app, owner);
  d->showNormal();
  d->raise();
  d->activateWindow();
  return d;
}

}  // namespace

CFindFolderDlg* ShowFindFolderDlg(CViewerApp& app) {
  auto* d = FindOrMake<CFindFolderDlg>(app, "findFolderDlg");
  // Run on each call, so a reused dialog follows the folder and type now current in the main
  // window. The caller must not delete the returned dialog, which belongs to the frame when there
  // is one.
  d->SetStartPlace(app.Settings().curFolder, CurrentRowExt(app.Settings()));
  return d;
}

CFindFileDlg* ShowFindFileDlg(CViewerApp& app) {
  auto* d = FindOrMake<CFindFileDlg>(app, "findFileDlg");
  d->SetStartPlace(app.Settings().curFolder, CurrentRowExt(app.Settings()));
  return d;
}

}  // namespace lm
