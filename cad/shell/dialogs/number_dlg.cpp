/*
 * Lets the user edit one kind's number tables at a time, as two lists with a count, an edit and a
 * replace button each. The widgets hold no state of their own: a handler passes the counts or the
 * text to data_, which may refuse them, and the lists are then redrawn from data_ by Refill. A
 * refused count goes through ShowCountsMessage, which also puts the spin boxes back. active_
 * remembers which edit the keypad button serves. FillLists has to run before Refill whenever
 * data_.work was replaced, because Refill reads only data_'s two lists.
 */
#include "cad/shell/dialogs/number_dlg.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include "cad/res/res.h"
#include "cad/shell/dialogs/number_keypad.h"
#include "cad/shell/dialogs/param_dlgs.h"
#include "platform/cp932.h"

namespace tv {

namespace {

QString Q(const std::string& cp932) { return QString::fromStdString(cw::Cp932ToUtf8(cp932)); }

// Auto-default is switched off so that Enter in an edit reaches the OK button instead of whichever
// of these buttons Qt would promote to default.
QPushButton* Button(QWidget* parent, const QString& text, int id) {
  auto* b = DlgControl(new QPushButton(text, parent), id);
  b->setAutoDefault(false);
  return b;
}

// The open-file filter of string 703 ("label|pattern|label|pattern||") in
// the toolkit's form.
QString TemplateFilter() {
  // Skipping empty parts drops the closing "||", which would otherwise count as further labels or
  // patterns.
  const QStringList parts =
      QString::fromUtf8(res::String(703).data(), static_cast<int>(res::String(703).size()))
          .split(QLatin1Char('|'), Qt::SkipEmptyParts);
  QStringList filters;
  // Takes label and pattern in pairs; an unpaired last part is ignored. "A (*.x)|*.x|B|*.y||"
  // gives "A (*.x);;B (*.y)": the pattern is appended only to a label without a parenthesis, since
  // Qt reads the pattern from there.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString label = parts[i];
    if (!label.contains(QLatin1Char('('))) label += QStringLiteral(" (%1)").arg(parts[i + 1]);
    filters << label;
  }
  return filters.join(QStringLiteral(";;"));
}

}  // namespace

CNumberDlg::CNumberDlg(QWidget* parent) : CBaseDialog(475, parent) {
  setWindowTitle(QStringLiteral("数値の設定"));
  auto* top = new QVBoxLayout(this);

  auto* kindRow = new QHBoxLayout;
  kind_ = DlgControl(new QComboBox(this), 1526);
  for (int k = 0; k < kNumberKinds; ++k) kind_->addItem(Q(NumberKindName(k)));
  auto* kindLabel = new QLabel(QStringLiteral("数値の種類(&T):"), this);
  kindLabel->setBuddy(kind_);
  kindRow->addWidget(kindLabel);
  kindRow->addWidget(kind_, 1);
  top->addLayout(kindRow);

  // Builds one of the two groups and hands its controls back through the pointer arguments. The
  // controls are created in the order count, list, edit, replace, which is also their tab order.
  // The event filter on the edit is what keeps active_ up to date.
  auto makeGroup = [this](const QString& caption, int countId, int listId, int editId,
                          const QString& editLabel, int replaceId, const QString& replaceText,
                          QSpinBox** count, QListWidget** list, QLineEdit** edit,
                          QPushButton** replace) {
    auto* g = new QGroupBox(caption, this);
    auto* v = new QVBoxLayout(g);
    *count = DlgControl(new QSpinBox(g), countId);
    (*count)->setRange(0, kNumberTableMax);
    *list = DlgControl(new QListWidget(g), listId);
    *edit = DlgControl(new QLineEdit(g), editId);
    *replace = Button(g, replaceText, replaceId);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("数:"), g));
    countRow->addWidget(*count, 1);
    v->addLayout(countRow);
    v->addWidget(*list, 1);
    auto* editRow = new QHBoxLayout;
    auto* l = new QLabel(editLabel, g);
    l->setBuddy(*edit);
    editRow->addWidget(l);
    editRow->addWidget(*edit, 1);
    editRow->addWidget(*replace);
    v->addLayout(editRow);
    (*edit)->installEventFilter(this);
    return g;
  };
  auto* groups = new QHBoxLayout;
  groups->addWidget(makeGroup(QStringLiteral("履歴の初期値"), 1233, 1603, 1292,
                              QStringLiteral("数値(&A):"), 1602, QStringLiteral("置き換え(&R)"),
                              &historyCount_, &historyList_, &historyEdit_, &historyReplace_));
  groups->addWidget(makeGroup(QStringLiteral("固定値"), 1234, 1245, 1291,
                              QStringLiteral("数値(&B):"), 1251, QStringLiteral("置き換え(&S)"),
                              &fixedCount_, &fixedList_, &fixedEdit_, &fixedReplace_));
  top->addLayout(groups);

  auto* orderRow = new QHBoxLayout;
  // The two radios exclude each other because they share the dialog as parent; no button group is
  // needed.
  orderHistory_ = DlgControl(new QRadioButton(QStringLiteral("履歴(&H)"), this), 1601);
  orderFixed_ = DlgControl(new QRadioButton(QStringLiteral("固定値(&F)"), this), 1120);
  (data_.order == 1 ? orderFixed_ : orderHistory_)->setChecked(true);
  orderRow->addWidget(orderHistory_);
  orderRow->addWidget(orderFixed_);
  orderRow->addStretch(1);
  auto* apply = Button(this, QStringLiteral("数確定(&Z)"), 1358);
  auto* keypad = Button(this, QStringLiteral("数値ｷｰ(&K)..."), 1265);
  auto* open = Button(this, QStringLiteral("開く(&O)..."), 1285);
  orderRow->addWidget(apply);
  orderRow->addWidget(keypad);
  orderRow->addWidget(open);
  top->addLayout(orderRow);

  auto* box = new QDialogButtonBox(this);
  auto* ok = DlgControl(box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), 1);
  ok->setDefault(true);
  DlgControl(box->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole), 2);
  connect(box, &QDialogButtonBox::accepted, this, &CNumberDlg::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  top->addWidget(box);

  // Connected only after the combo was filled, so adding the first item does not call
  // OnKindChanged.
  connect(kind_, &QComboBox::currentIndexChanged, this, &CNumberDlg::OnKindChanged);
  connect(apply, &QPushButton::clicked, this, &CNumberDlg::OnApplyCounts);
  connect(historyReplace_, &QPushButton::clicked, this, [this] { OnReplace(false); });
  connect(fixedReplace_, &QPushButton::clicked, this, [this] { OnReplace(true); });
  connect(keypad, &QPushButton::clicked, this, &CNumberDlg::OnKeypad);
  connect(open, &QPushButton::clicked, this, &CNumberDlg::OnOpen);
  connect(historyList_, &QListWidget::itemClicked, this,
          [this] { SelectEntry(false, historyList_->currentRow()); });
  connect(fixedList_, &QListWidget::itemClicked, this,
          [this] { SelectEntry(true, fixedList_->currentRow()); });

  // active_ is chosen after Refill, which disables the history edit when its list is empty; the
  // keypad button then does nothing until an edit gets the focus.
  data_.FillLists();
  Refill();
  active_ = historyEdit_->isEnabled() ? historyEdit_ : nullptr;
}

// Clicking the keypad button takes the focus from the edit, so the last edit focused is recorded
// here. The event is only observed and still goes on to the base class.
bool CNumberDlg::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::FocusIn && (o == historyEdit_ || o == fixedEdit_))
    active_ = static_cast<QLineEdit*>(o);
  return CBaseDialog::eventFilter(o, e);
}

// Redraws both groups from data_ and selects the first entry of each. An empty list clears and
// disables its edit and replace button.
void CNumberDlg::Refill() {
  auto fill = [this](const std::vector<std::string>& texts, QSpinBox* count, QListWidget* list,
                     QLineEdit* edit, QPushButton* replace) {
    const QSignalBlocker block(list);
    count->setValue(static_cast<int>(texts.size()));
    list->clear();
    for (const std::string& t : texts) list->addItem(Q(t));
    const bool any = !texts.empty();
    if (any) {
      list->setCurrentRow(0);
      edit->setText(list->item(0)->text());
    } else {
      edit->clear();
      // A disabled edit must not stay the keypad's target.
      if (active_ == edit) active_ = nullptr;
    }
    edit->setEnabled(any);
    replace->setEnabled(any);
  };
  fill(data_.historyList, historyCount_, historyList_, historyEdit_, historyReplace_);
  fill(data_.fixedList, fixedCount_, fixedList_, fixedEdit_, fixedReplace_);
}

// After the message the spin boxes return to the sizes of the current lists, so the refused counts
// do not come back with the next command.
void CNumberDlg::ShowCountsMessage() {
  const QString text = Q(NumberCountsMessage());
  if (showMessage) showMessage(text);
  else QMessageBox::warning(this, windowTitle(), text);
  historyCount_->setValue(static_cast<int>(data_.historyList.size()));
  fixedCount_->setValue(static_cast<int>(data_.fixedList.size()));
}

// The counts on screen go along with the change, because they may have been edited without "数確定".
// On refusal the combo returns to data_.kind, with its signals blocked so that this handler is not
// entered again.
void CNumberDlg::OnKindChanged(int kind) {
  if (kind == data_.kind) return;
  if (!data_.ChangeKind(kind, historyCount_->value(), fixedCount_->value())) {
    const QSignalBlocker block(kind_);
    kind_->setCurrentIndex(data_.kind);
    ShowCountsMessage();
    return;
  }
  Refill();
}

void CNumberDlg::OnApplyCounts() {
  if (!data_.ApplyCounts(historyCount_->value(), fixedCount_->value())) {
    ShowCountsMessage();
    return;
  }
  Refill();
}

// Loads a clicked entry into its edit and makes that edit the keypad's target. setCurrentRow does
// not emit itemClicked, so the slot does not call itself.
void CNumberDlg::SelectEntry(bool fixed, int row) {
  QListWidget* list = fixed ? fixedList_ : historyList_;
  QLineEdit* edit = fixed ? fixedEdit_ : historyEdit_;
  if (row < 0 || row >= list->count()) return;
  list->setCurrentRow(row);
  edit->setText(list->item(row)->text());
  edit->setFocus();
  active_ = edit;
}

void CNumberDlg::OnReplace(bool fixed) {
  QListWidget* list = fixed ? fixedList_ : historyList_;
  QLineEdit* edit = fixed ? fixedEdit_ : historyEdit_;
  // Replace returns the row to show, or a negative value when it refuses the text or row; then the
  // list and the edit stay as they are.
  const int r = data_.Replace(fixed, list->currentRow(), Cp932Text(edit));
  if (r < 0) {
    RefuseBeep();
    return;
  }
  const std::vector<std::string>& texts = fixed ? data_.fixedList : data_.historyList;
  // The text is read back from data_ rather than from the edit, so the list and the edit show what
  // was stored.
  list->item(r)->setText(Q(texts[static_cast<size_t>(r)]));
  list->setCurrentRow(r);
  edit->setText(list->item(r)->text());
}

// OK in the keypad both fills the edit and replaces the selected entry, without a click on the
// replace button.
void CNumberDlg::OnKeypad() {
  if (!active_) return;
  if (!OpenKeypadForItem(active_, this, nullptr)) return;
  OnReplace(active_ == fixedEdit_);
}

// An empty path, an unset reader or a failed read leaves data_ and the lists unchanged.
void CNumberDlg::OnOpen() {
  std::filesystem::path file;
  if (chooseTemplate) {
    file = chooseTemplate();
  } else {
    const QString f = QFileDialog::getOpenFileName(this, QString(), QString(), TemplateFilter());
    if (!f.isEmpty()) file = std::filesystem::path(f.toStdString());
  }
  if (file.empty()) return;
  if (!readTemplateNumbers || !readTemplateNumbers(file)) return;
  // The shared tables keep what was read, also when the dialog is then
  // cancelled.
  data_.work = g_NumberTables;
  data_.FillLists();
  Refill();
}

// The order is set before Accept so that it is part of what Accept takes over. If the counts are
// refused the dialog stays open, and the next OK sets the order afresh.
void CNumberDlg::accept() {
  data_.order = orderFixed_->isChecked() ? 1 : 0;
  if (!data_.Accept(historyCount_->value(), fixedCount_->value())) {
    ShowCountsMessage();
    return;
  }
  QDialog::accept();
}

// Any result other than Accepted gives 2 and leaves *numberOrderSetting alone.
int RunNumberDialog(QWidget* parent, int* numberOrderSetting) {
  CNumberDlg dlg(parent);
  if (dlg.DoModal() != QDialog::Accepted) return 2;
  if (numberOrderSetting) *numberOrderSetting = g_NumberOrder;
  return 1;
}

}  // namespace tv
