/*
 * Turns stored settings and lists into Qt dialogs and turns the user's answers back into the
 * stored form. The option sheet, grid size, text extension and new folder dialogs keep their
 * result for the caller to read afterwards, and some override accept() to refuse bad input and
 * stay open. The favourites dialog instead changes its list at each click, and the file type
 * dialog writes the settings itself after OK. The progress window is modeless: its caller starts a
 * job with BeginTask(), then alternates SetProgress() and PumpMessages(), which both lets a Cancel
 * click through and reports it. What is valid, and which list row stands for which value, is
 * decided by helper functions outside the dialogs.
 */
#include "browser/app/viewer_dialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "browser/app/shell_utils.h"
#include "browser/core/dialog_rules.h"
#include "browser/core/viewer_settings.h"

namespace lm {
namespace {

// For the two-way settings the id is also the stored value, because Values() reads it back with
// checkedId(). The button is made without a parent; the widget that owns the layout adopts it.
QRadioButton* Radio(QButtonGroup* g, QLayout* lay, const char* text, int id) {
  auto* r = new QRadioButton(QString::fromUtf8(text));
  g->addButton(r, id);
  lay->addWidget(r);
  return r;
}

// Blocks until the user closes the box. It is the default behind the showMessage hooks below.
void Warn(QWidget* parent, const QString& text) {
  QMessageBox::warning(parent, QStringLiteral("Lumeno7"), text);
}

}  // namespace

// ---------------------------------------------------------------- options

COptionSheet::COptionSheet(const OptionSheetValues& v, QWidget* parent) : QDialog(parent), v_(v) {
  setWindowTitle(QStringLiteral("オプション"));
  auto* lay = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  lay->addWidget(tabs_);

  // Option page.
  auto* opt = new QWidget;
  auto* ol = new QVBoxLayout(opt);
  auto* layerBox = new QGroupBox(QStringLiteral("レイヤ"));
  auto* lbl = new QVBoxLayout(layerBox);
  layerRadios_ = new QButtonGroup(this);
  Radio(layerRadios_, lbl, "表示ﾚｲﾔのみ表示(&V)", 0);
  Radio(layerRadios_, lbl, "全ﾚｲﾔを表示(&A)", 1);
  // Any non-zero stored value selects button 1, so a stored 3 comes back from Values() as 1. The
  // area and attribute radios below work the same way.
  layerRadios_->button(v.viewLayer ? 1 : 0)->setChecked(true);
  ol->addWidget(layerBox);
  auto* memoRow = new QFormLayout;
  memo_ = new QComboBox;
  // The items carry no value, so the row order is the contract with MemoToIndex() and
  // IndexToMemo(): adding or moving a text means changing both.
  for (const char* t : {"表示しない", "1分割表示", "4分割表示以下", "9分割表示以下", "16分割表示以下", "常に表示する"})
    memo_->addItem(QString::fromUtf8(t));
  memo_->setCurrentIndex(MemoToIndex(v.memo));
  memoRow->addRow(QStringLiteral("タイトル表示"), memo_);
  ol->addLayout(memoRow);
  auto* areaBox = new QGroupBox(QStringLiteral("表示範囲"));
  auto* abl = new QVBoxLayout(areaBox);
  areaRadios_ = new QButtonGroup(this);
  Radio(areaRadios_, abl, "用紙範囲で表示(&P)", 0);
  Radio(areaRadios_, abl, "図形範囲で表示(&Z)", 1);
  areaRadios_->button(v.viewArea ? 1 : 0)->setChecked(true);
  ol->addWidget(areaBox);
  autoType_ = new QCheckBox(QStringLiteral("ﾌｫﾙﾀﾞ名からﾌｧｲﾙ種類を切替える(&F)"));
  autoType_->setChecked(v.autoType != 0);
  ol->addWidget(autoType_);
  auto* attrBox = new QGroupBox(QStringLiteral("属性の表示位置"));
  auto* tbl = new QVBoxLayout(attrBox);
  attrRadios_ = new QButtonGroup(this);
  Radio(attrRadios_, tbl, "ﾌｧｲﾙ名の前(&M)", 0);
  Radio(attrRadios_, tbl, "ﾌｧｲﾙ名の後(&U)", 1);
  attrRadios_->button(v.viewAttr ? 1 : 0)->setChecked(true);
  ol->addWidget(attrBox);
  auto* spanRow = new QFormLayout;
  span_ = new QComboBox;
  // Here too only the row number counts: choosing "10" passes row 2 to IndexToPrintSpan().
  for (const char* t : {"1", "5", "10", "15", "20", "30"}) span_->addItem(QString::fromUtf8(t));
  span_->setCurrentIndex(PrintSpanToIndex(v.printSpan));
  spanRow->addRow(QStringLiteral("印刷済みとみなす時間(分)"), span_);
  ol->addLayout(spanRow);
  hidden_ = new QCheckBox(QStringLiteral("隠しﾌｧｲﾙも表示する(&K)"));
  hidden_->setChecked(v.viewHide != 0);
  ol->addWidget(hidden_);
  ol->addStretch(1);
  tabs_->addTab(opt, QStringLiteral("オプション"));

  // Look page.
  auto* view = new QWidget;
  auto* vl = new QVBoxLayout(view);
  lookRadios_ = new QButtonGroup(this);
  // Ids follow the order of the texts from 0, so the sixth, Office 2007, gets id 5. The tests for
  // radio == 5 that enable the colour list depend on this order.
  int i = 0;
  for (const char* t : {"Windows 2000(&1)", "Office XP(&2)", "Windows XP(&3)", "Office 2003(&4)",
                        "VS 2005(&5)", "Office 2007(&6)"})
    Radio(lookRadios_, vl, t, i++);
  color_ = new QComboBox;
  for (const char* t : {"Blue", "Black", "Silver", "Aqua"}) color_->addItem(QString::fromUtf8(t));
  vl->addWidget(color_);
  int radio = 0, color = 0;
  // One stored look number covers both the radio and the colour; LookFromPage() joins them again
  // in LookClicked().
  PageFromLook(v.look, radio, color);
  lookRadios_->button(radio)->setChecked(true);
  color_->setCurrentIndex(color);
  color_->setEnabled(radio == 5);
  large_ = new QCheckBox(QStringLiteral("ﾂｰﾙﾊﾞｰを大きなﾎﾞﾀﾝにする(&B)"));
  large_->setChecked(v.largeButtons);
  vl->addWidget(large_);
  vl->addStretch(1);
  tabs_->addTab(view, QStringLiteral("表示"));
  // Connected only after the colour list is filled and its row chosen, since both change the
  // current index and would otherwise run LookClicked() while the page is still being built.
  connect(lookRadios_, &QButtonGroup::idClicked, this, [this] { LookClicked(); });
  connect(color_, &QComboBox::currentIndexChanged, this, [this] { LookClicked(); });

  // Pan page, only with pen or touch input.
  panRadios_ = new QButtonGroup(this);
  // With penInput 0 the page is left out and the group stays empty. With 2 the radios can be used;
  // with other values they are shown but greyed.
  if (v.penInput != 0) {
    auto* pan = new QWidget;
    auto* pl = new QVBoxLayout(pan);
    Radio(panRadios_, pl, "左右ﾄﾞﾗｯｸﾞをﾏｳｽと同じ機能にする(&M)", 0);
    Radio(panRadios_, pl, "ﾄﾞﾗｯｸﾞを画面移動の機能にする(&P)", 1);
    panRadios_->button(v.touchPan ? 1 : 0)->setChecked(true);
    for (auto* b : panRadios_->buttons()) b->setEnabled(v.penInput == 2);
    pl->addStretch(1);
    tabs_->addTab(pan, QStringLiteral("ペンとタッチ"));
  }
  lay->addWidget(OkCancel(this));
}

// Serves both the radios and the colour list. The hook runs at once, before OK, and only when the
// combined number differs from the last one, so clicking the radio already chosen reports nothing.
void COptionSheet::LookClicked() {
  int radio = lookRadios_->checkedId();
  color_->setEnabled(radio == 5);
  int look = LookFromPage(radio, color_->currentIndex());
  if (look != v_.look) {
    v_.look = look;
    if (onLookChanged) onLookChanged(look);
  }
}

// Starts from v_ so that fields without a widget pass through unchanged, and so that the look kept
// up to date by LookClicked() is included.
OptionSheetValues COptionSheet::Values() const {
  OptionSheetValues v = v_;
  v.viewLayer = layerRadios_->checkedId();
  v.viewArea = areaRadios_->checkedId();
  v.viewAttr = attrRadios_->checkedId();
  v.autoType = autoType_->isChecked() ? 1 : 0;
  v.viewHide = hidden_->isChecked() ? 1 : 0;
  // An unlisted stored value (no item chosen) is kept.
  if (memo_->currentIndex() >= 0) v.memo = IndexToMemo(memo_->currentIndex());
  if (span_->currentIndex() >= 0) v.printSpan = IndexToPrintSpan(span_->currentIndex());
  v.largeButtons = large_->isChecked();
  // checkedId() is -1 when the pan page was not built, and the stored touchPan then stays as it
  // was.
  if (panRadios_->checkedId() >= 0) v.touchPan = panRadios_->checkedId();
  return v;
}

// Two pages, or three when penInput is not 0.
int COptionSheet::PageCount() const { return tabs_->count(); }

// ---------------------------------------------------------------- pane grid

CDivideDlg::CDivideDlg(int x, int y, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("分割数の設定"));
  auto* lay = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  x_ = new QSpinBox;
  y_ = new QSpinBox;
  // setValue() clamps to this range, so a passed 12 is shown as 8 and a 0 as 1.
  for (QSpinBox* b : {x_, y_}) b->setRange(1, 8);
  x_->setValue(x);
  y_->setValue(y);
  form->addRow(QStringLiteral("横 X"), x_);
  form->addRow(QStringLiteral("縦 Y"), y_);
  lay->addLayout(form);
  lay->addWidget(OkCancel(this));
  // A default that can be replaced or emptied; accept() tests the hook before calling it.
  showMessage = [this](const QString& t) { Warn(this, t); };
}

int CDivideDlg::X() const { return x_->value(); }
int CDivideDlg::Y() const { return y_->value(); }

void CDivideDlg::accept() {
  // Commits text still being typed; without this X() and Y() could return the numbers from before
  // the edit.
  x_->interpretText();
  y_->interpretText();
  // Only the Standard result is refused, which keeps the dialog open with the focus on X.
  if (CheckDivide(X(), Y()) == DivideCheck::Standard) {
    if (showMessage) showMessage(QStringLiteral("標準の分割数以外を入力して下さい。"));
    x_->setFocus();
    return;
  }
  QDialog::accept();
}

// ---------------------------------------------------------------- text extensions

CTextExtDlg::CTextExtDlg(const std::vector<std::string>& entries, QWidget* parent)
    : QDialog(parent), entries_(entries) {
  setWindowTitle(QStringLiteral("テキスト表示"));
  auto* lay = new QHBoxLayout(this);
  list_ = new QListWidget(this);
  for (const auto& e : entries) {
    // An entry is a flag character, a separator and the extension: "1 TXT" gives a checked row
    // "TXT". Entries of two characters or fewer give an empty text, which avoids substr() past the
    // end.
    auto* item = new QListWidgetItem(QString::fromStdString(e.size() > 2 ? e.substr(2) : std::string()));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(!e.empty() && e[0] == '1' ? Qt::Checked : Qt::Unchecked);
    list_->addItem(item);
  }
  lay->addWidget(list_, 1);
  auto* side = new QVBoxLayout;
  auto* ok = new QPushButton(QStringLiteral("OK"));
  auto* cancel = new QPushButton(QStringLiteral("キャンセル"));
  auto* add = new QPushButton(QStringLiteral("追加(&A)"));
  delete_ = new QPushButton(QStringLiteral("削除(&D)"));
  for (QPushButton* b : {ok, cancel, add, delete_}) side->addWidget(b);
  side->addStretch(1);
  lay->addLayout(side);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(delete_, &QPushButton::clicked, this, &CTextExtDlg::OnDelete);
  connect(list_, &QListWidget::currentRowChanged, this, [this] { UpdateDelete(); });
  // The delegate writes the typed text into the item before it sends closeEditor, so item->text()
  // is already the new name. RevertModelCache is the hint sent for Escape, and it drops the new
  // row altogether.
  connect(list_->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
          [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
            QListWidgetItem* item = editing_;
            if (!item) return;
            if (hint == QAbstractItemDelegate::RevertModelCache) {
              CancelEdit(item);
              return;
            }
            // A refused name reopens the editor on the same row, so the user must correct it or
            // press Escape.
            if (!EndEdit(item, item->text())) list_->editItem(item);
          });
  showMessage = [this](const QString& t) { Warn(this, t); };
  UpdateDelete();
}

// Row 0 cannot be deleted, and -1 means no current row; both turn the button off.
void CTextExtDlg::UpdateDelete() { delete_->setEnabled(list_->currentRow() > 0); }

// Adds a checked row with a prompt as its text and marks it in editing_, which blocks accept()
// until EndEdit() or CancelEdit() clears it. The editor opens only in a visible dialog; otherwise
// the caller finishes the row through the returned item.
QListWidgetItem* CTextExtDlg::OnAdd() {
  auto* item = new QListWidgetItem(QStringLiteral("拡張子を入力"));
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
  item->setCheckState(Qt::Checked);
  list_->addItem(item);
  list_->setCurrentItem(item);
  editing_ = item;
  if (isVisible()) list_->editItem(item);
  return item;
}

// Checks the name against all the other rows, leaving out the item itself so that it is not its
// own duplicate. On failure nothing changes: editing_ stays set and the item stays editable. Only
// a duplicate gets a message; other refusals just return false.
bool CTextExtDlg::EndEdit(QListWidgetItem* item, const QString& text) {
  std::vector<std::string> others;
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i) != item) others.push_back(list_->item(i)->text().toStdString());
  std::string upper;
  ExtNameCheck r = CheckTextExtName(text.toStdString(), others, upper);
  if (r == ExtNameCheck::Duplicate && showMessage) showMessage(QStringLiteral("既に定義済みの拡張子です。"));
  if (r != ExtNameCheck::Ok) return false;
  // Keeps the list from sending change signals for the text and flags set here.
  QSignalBlocker block(list_);
  item->setText(QString::fromStdString(upper));
  // An accepted name becomes read-only, like the rows loaded by the constructor.
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  editing_ = nullptr;
  return true;
}

void CTextExtDlg::CancelEdit(QListWidgetItem* item) {
  // Cleared before the delete so that editing_ does not point to a freed item. takeItem() gives up
  // ownership, so the item must be deleted here.
  if (item == editing_) editing_ = nullptr;
  delete list_->takeItem(list_->row(item));
  UpdateDelete();
}

void CTextExtDlg::OnDelete() {
  int row = list_->currentRow();
  // The same limit as in UpdateDelete(), for calls that do not come through the button.
  if (row <= 0) return;
  delete list_->takeItem(row);
  UpdateDelete();
}

void CTextExtDlg::accept() {
  if (editing_) return;  // an edit still open
  // The list is written back only here, so a cancelled dialog leaves entries_ as passed in. A
  // checked "TXT" becomes "1 TXT", the form the constructor reads.
  entries_.clear();
  for (int i = 0; i < list_->count(); ++i) {
    QListWidgetItem* it = list_->item(i);
    entries_.push_back(std::string(it->checkState() == Qt::Checked ? "1 " : "0 ") + it->text().toStdString());
  }
  QDialog::accept();
}

// ---------------------------------------------------------------- progress

CStatusDlg::CStatusDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("図面変換しています..."));
  setModal(false);
  auto* lay = new QVBoxLayout(this);
  source_ = new QLabel(this);
  target_ = new QLabel(this);
  line1_ = new QLabel(this);
  line2_ = new QLabel(this);
  bar_ = new QProgressBar(this);
  // The bar counts steps, not files; SetProgress() converts an index to a step with
  // ProgressStep().
  bar_->setRange(1, 20);
  bar_->setTextVisible(false);
  for (QWidget* w : {static_cast<QWidget*>(source_), static_cast<QWidget*>(target_),
                     static_cast<QWidget*>(line1_), static_cast<QWidget*>(line2_),
                     static_cast<QWidget*>(bar_)})
    lay->addWidget(w);
  auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
  connect(cancel, &QPushButton::clicked, this, &CStatusDlg::OnCancel);
  lay->addWidget(cancel, 0, Qt::AlignHCenter);
  beep = [] { QApplication::beep(); };
  setMinimumWidth(360);
  if (parent) move(parent->geometry().center() - rect().center());
}

void CStatusDlg::SetTitle(const QString& title) { setWindowTitle(title); }

// Call before the first SetProgress() of each job, as it sets the total the steps are worked out
// from. The target line is hidden when both paths are the same string. cancel_ is left alone, so
// an earlier cancel still holds for the next job.
void CStatusDlg::BeginTask(const std::string& source, const std::string& target, int total) {
  source_->setText(QString::fromStdString(ProgressFolderText(source)));
  bool same = source == target;
  target_->setVisible(!same);
  target_->setText(same ? QString() : QString::fromStdString(ProgressFolderText(target)));
  lastStep_ = 0;
  bar_->reset();
  // An empty job counts as 1, so ProgressStep() is not given a total of 0.
  total_ = std::max(total, 1);
}

void CStatusDlg::SetProgress(const QString& line1, const QString& line2, int index) {
  line1_->setText(line1);
  line2_->setText(line2);
  int step = ProgressStep(index, total_);
  // The texts change on every call, but the bar is touched only when the step differs from the
  // last one.
  if (step != lastStep_) {
    lastStep_ = step;
    bar_->setValue(std::min(step, bar_->maximum()));  // the bar stops at its end
  }
}

// Call regularly from the working loop: the Cancel click is delivered inside processEvents(), so
// without this call OnCancel() could not run meanwhile. Once cancelled it handles no more events
// and keeps returning non-zero, the sign to stop. Application shutdown counts as a cancel too.
int CStatusDlg::PumpMessages() {
  if (!cancel_) QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (QCoreApplication::closingDown()) cancel_ = 1;
  return cancel_;
}

// Only raises the flag and hides the window; the work goes on until its loop sees the result of
// PumpMessages().
void CStatusDlg::OnCancel() {
  if (beep) beep();
  cancel_ = 1;
  hide();
}

// ---------------------------------------------------------------- new folder

CMakeFolderDlg::CMakeFolderDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("フォルダを作成"));
  auto* lay = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  edit_ = new QLineEdit(this);
  edit_->setMaxLength(255);
  edit_->setMinimumWidth(260);
  form->addRow(QStringLiteral("フォルダ名(&N):"), edit_);
  lay->addLayout(form);
  lay->addWidget(OkCancel(this));
  showMessage = [this](const QString& t) { Warn(this, t); };
}

QString CMakeFolderDlg::Name() const { return edit_->text(); }

// The name is checked as typed, without trimming, and Name() returns that same text. A refusal
// keeps the dialog open with the text in place.
void CMakeFolderDlg::accept() {
  if (!NewFolderNameAccepted(Name().toStdString())) {
    if (showMessage) showMessage(QString::fromStdString(NewFolderRefusalText()));
    edit_->setFocus();
    return;
  }
  QDialog::accept();
}

// ---------------------------------------------------------------- favourites

CFavoriteDlg::CFavoriteDlg(std::vector<std::string>& favorites, QWidget* parent)
    : QDialog(parent), favorites_(favorites) {
  setWindowTitle(QStringLiteral("お気に入りの整理"));
  auto* lay = new QHBoxLayout(this);
  list_ = new QListWidget(this);
  list_->setMinimumWidth(320);
  lay->addWidget(list_, 1);
  auto* side = new QVBoxLayout;
  auto* close = new QPushButton(QStringLiteral("閉じる"));
  side->addWidget(close);
  const char* texts[] = {"削除(&R)", "上へ移動(&U)", "下へ移動(&D)", "名前順(&S)"};
  for (int i = 0; i < 4; ++i) {
    buttons_[i] = new QPushButton(QString::fromUtf8(texts[i]));
    side->addWidget(buttons_[i]);
  }
  side->addStretch(1);
  lay->addLayout(side);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  connect(buttons_[0], &QPushButton::clicked, this, &CFavoriteDlg::OnDelete);
  connect(buttons_[1], &QPushButton::clicked, this, [this] { MoveSelected(-1); });
  connect(buttons_[2], &QPushButton::clicked, this, [this] { MoveSelected(+1); });
  connect(buttons_[3], &QPushButton::clicked, this, &CFavoriteDlg::OnSortByName);
  connect(list_, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* it) { Choose(list_->row(it)); });
  FillList(0);
}

// Rebuilds the list from favorites_ after every change. Signals are blocked while rows come and
// go, so UpdateButtons() is called by hand at the end. The row is limited to the last one: after
// deleting row 2 of three, min(2, 1) selects row 1. An empty list selects nothing.
void CFavoriteDlg::FillList(int select) {
  QSignalBlocker block(list_);
  list_->clear();
  for (const auto& f : favorites_) list_->addItem(QString::fromStdString(f));
  const int n = list_->count();
  if (n > 0) list_->setCurrentRow(std::min(select, n - 1));
  UpdateButtons();
}

void CFavoriteDlg::UpdateButtons() {
  const int n = list_->count();
  const int s = list_->currentRow();
  // Delete depends only on the list having entries, not on a current row, so OnDelete() checks the
  // row itself.
  buttons_[0]->setEnabled(n > 0);
  buttons_[1]->setEnabled(n > 0 && s > 0);
  buttons_[2]->setEnabled(n > 0 && s >= 0 && s < n - 1);
  buttons_[3]->setEnabled(n > 1);
}

void CFavoriteDlg::OnDelete() {
  int s = list_->currentRow();
  if (s < 0 || s >= static_cast<int>(favorites_.size())) return;
  favorites_.erase(favorites_.begin() + s);
  // The same row number now holds the entry that followed the deleted one.
  FillList(s);
}

// MoveFavorite() changes the order and returns the row to select, so the selection follows its
// result.
void CFavoriteDlg::MoveSelected(int step) { FillList(MoveFavorite(favorites_, list_->currentRow(), step)); }

void CFavoriteDlg::OnSortByName() {
  SortFavoritesByName(favorites_);
  // The selection goes to the top and does not follow the entry selected before.
  FillList(0);
}

void CFavoriteDlg::Choose(int row) {
  // Recorded before accept() ends the dialog, so the caller can tell a double-clicked favourite
  // from a plain close, which leaves chosen_ untouched.
  chosen_ = row;
  accept();
}

// ---------------------------------------------------------------- file types

bool RunFileTypesDialog(QWidget* parent, ViewerSettings& s) {
  QDialog d(parent);
  d.setWindowTitle(QStringLiteral("ファイル種類の設定"));
  auto* lay = new QVBoxLayout(&d);
  auto* list = new QListWidget(&d);
  // Row i stands for types[i], and the loop after OK relies on the same order.
  for (int i = 0; i < s.typeCount; ++i) {
    auto* item = new QListWidgetItem(QString::fromStdString(s.types[i].description), list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(s.types[i].included ? Qt::Checked : Qt::Unchecked);
  }
  lay->addWidget(list);
  auto* form = new QFormLayout;
  auto* ext = new QLineEdit(&d);
  // The free extension lives at typeCount + 1, so types needs at least typeCount + 2 elements.
  // With a typeCount of 5 the rows are types[0] to types[4], the free one is types[6], and
  // types[5] is not touched. It is stored with a leading dot, which the field leaves out.
  const tabEXTKIND& user = s.types[s.typeCount + 1];
  ext->setText(QString::fromStdString(user.ext.size() > 1 ? user.ext.substr(1) : std::string()));
  form->addRow(QStringLiteral("任意の拡張子"), ext);
  lay->addLayout(form);
  lay->addWidget(OkCancel(&d));
  // Nothing in s has been written so far, so cancelling leaves the settings as they were. True
  // means OK was pressed, even if nothing was changed.
  if (d.exec() != QDialog::Accepted) return false;
  for (int i = 0; i < s.typeCount; ++i) s.types[i].included = list->item(i)->checkState() == Qt::Checked;
  // Brings the typed text to the stored form: " .DXF " becomes "dxf" and is saved as ".dxf". One
  // leading dot is dropped, and an empty field clears the extension.
  std::string e = ext->text().trimmed().toLower().toStdString();
  if (!e.empty() && e[0] == '.') e.erase(0, 1);
  s.types[s.typeCount + 1].ext = e.empty() ? std::string() : "." + e;
  return true;
}

}  // namespace lm
