/*
 * Edits the drawing grid: its spacing and angle, how it is shown, and an optional command for its
 * range. CGridDlg moves values between CGridDlgData and its controls with ToControls and
 * FromControls, and handlers work on a copy so that data_ changes only when OnOK succeeds.
 * CGridDivideDlg asks for a number of divisions, from which CGridDlgData works out new values for
 * the controls. Number checks and conversions belong to the data struct and GridParseDivision; the
 * dialogs only beep and put the focus on the refused box.
 */
#include "cad/shell/dialogs/grid_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "cad/engine/number_input.h"

namespace tv {

namespace {

// OK is the default button and neither button is auto-default, so Enter means OK even while
// "キャンセル" has the focus. The accepted signal calls the virtual accept, so a dialog's own override
// runs.
QDialogButtonBox* OkCancelButtons(QDialog* d, QBoxLayout* top) {
  auto* box = new QDialogButtonBox(d);
  auto* ok = DlgControl(box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), 1);
  ok->setAutoDefault(false);
  ok->setDefault(true);
  auto* cancel =
      DlgControl(box->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole), 2);
  cancel->setAutoDefault(false);
  QObject::connect(box, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
  top->addWidget(box);
  return box;
}

QLabel* Label(const QString& text, QWidget* buddy, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setBuddy(buddy);
  return l;
}

// Auto-default is off so that Enter on one of these buttons does not press it in place of OK.
QPushButton* Button(const QString& text, int id, QWidget* parent) {
  auto* b = DlgControl(new QPushButton(text, parent), id);
  b->setAutoDefault(false);
  return b;
}

}  // namespace

// ---- 583 --------------------------------------------------------------------------

CGridDivideDlg::CGridDivideDlg(QWidget* parent) : CBaseDialog(kDlgGridDivide, parent) {
  setWindowTitle(QStringLiteral("用紙の分割数"));
  auto* top = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  // Both counts start at 2, the same values OnDivide starts from, and the spin box keeps them
  // within 1 to 1000.
  auto spin = [this](int id) {
    auto* s = DlgControl(new QSpinBox(this), id);
    s->setRange(1, 1000);
    s->setValue(2);
    return s;
  };
  x_ = spin(kIdcGridDivX);
  y_ = spin(kIdcGridDivY);
  form->addRow(Label(QStringLiteral("&X分割数:"), x_, this), x_);
  form->addRow(Label(QStringLiteral("&Y分割数:"), y_, this), y_);
  top->addLayout(form);
  auto* keypad = Button(QStringLiteral("数値ｷｰ(&K)..."), kIdcGridKeypad, this);
  // The button is enabled only if a keypad is installed when the dialog is built; the handler
  // tests again because the hook can be cleared later.
  keypad->setEnabled(static_cast<bool>(g_OpenKeypadForItem));
  connect(keypad, &QPushButton::clicked, this, [this] {
    QSpinBox* s = y_->hasFocus() ? y_ : x_;
    if (g_OpenKeypadForItem) g_OpenKeypadForItem(s->findChild<QLineEdit*>(), this, nullptr);
  });
  top->addWidget(keypad);
  OkCancelButtons(this, top);
}

// Parses the texts of the spin boxes, X before Y, and stops at the first one refused. Both results
// go through locals, so m_nX and m_nY are set together or not at all.
void CGridDivideDlg::accept() {
  int nx = 0, ny = 0;
  for (auto [spin, out] : {std::pair{x_, &nx}, std::pair{y_, &ny}}) {
    if (!GridParseDivision(spin->findChild<QLineEdit*>()->text().toStdString(), out)) {
      RefuseBeep();
      spin->setFocus();
      spin->selectAll();
      return;
    }
  }
  m_nX = nx;
  m_nY = ny;
  QDialog::accept();
}

// ---- 402 --------------------------------------------------------------------------

CGridDlg::CGridDlg(CGridDlgData& data, QWidget* parent)
    : CNumberFieldsDlg(kDlgGrid, parent), data_(data) {
  setWindowTitle(QStringLiteral("グリッドの設定"));
  auto* top = new QVBoxLayout(this);

  auto* form = new QFormLayout;
  x_ = MakeNumberCombo(this, kIdcGridX, kNumDistance);
  y_ = MakeNumberCombo(this, kIdcGridY, kNumDistance);
  angle_ = MakeNumberCombo(this, kIdcGridAngle, kNumAngle);
  form->addRow(Label(QStringLiteral("&X間隔:"), x_, this), x_);
  form->addRow(Label(QStringLiteral("&Y間隔:"), y_, this), y_);
  form->addRow(Label(QStringLiteral("角度(&A):"), angle_, this), angle_);
  top->addLayout(form);

  auto* sizeRow = new QHBoxLayout;
  realSize_ = DlgControl(new QCheckBox(QStringLiteral("実寸値(S)"), this), kIdcGridRealSize);
  sizeRow->addWidget(realSize_);
  auto* divide = Button(QStringLiteral("分割数(&D)..."), kIdcGridDivide, this);
  sizeRow->addWidget(divide);
  top->addLayout(sizeRow);

  // Adds each check box directly to the main layout, so the order of the calls below is the order
  // on screen.
  auto check = [this, top](const QString& text, int id) {
    auto* c = DlgControl(new QCheckBox(text, this), id);
    top->addWidget(c);
    return c;
  };
  shown_ = check(QStringLiteral("ｸﾞﾘｯﾄﾞを表示(&G)"), kIdcGridShown);
  whole_ = check(QStringLiteral("全図面を対象(&Z)"), kIdcGridWhole);
  zoomedOnly_ = check(QStringLiteral("図面拡大のみで表示(&V)"), kIdcGridZoomedOnly);
  snapHidden_ = check(QStringLiteral("非表示でも選択(&H)"), kIdcGridSnapHidden);
  fractions_ = check(QStringLiteral("1/N間隔ｸﾞﾘｯﾄﾞ(&4)"), kIdcGridFractions);

  auto* modeRow = new QHBoxLayout;
  dots_ = DlgControl(new QRadioButton(QStringLiteral("点表示(&T)"), this), kIdcGridDots);
  lines_ = DlgControl(new QRadioButton(QStringLiteral("線表示(&S)"), this), kIdcGridLines);
  modeRow->addWidget(dots_);
  modeRow->addWidget(lines_);
  top->addLayout(modeRow);

  auto* rangeRow = new QHBoxLayout;
  auto* area = Button(QStringLiteral("範囲指定(&R)"), kIdcGridArea, this);
  auto* pass = Button(QStringLiteral("通過点(&P)"), kIdcGridPass, this);
  auto* lineAngle = Button(QStringLiteral("線の角度(&L)"), kIdcGridLineAngle, this);
  rangeRow->addWidget(area);
  rangeRow->addWidget(pass);
  rangeRow->addWidget(lineAngle);
  top->addLayout(rangeRow);

  auto* keyRow = new QHBoxLayout;
  auto* keypad = Button(QStringLiteral("数値ｷｰ(&K)..."), kIdcGridKeypad, this);
  keyRow->addWidget(keypad);
  keyRow->addStretch(1);
  top->addLayout(keyRow);
  SetUnitButtons(keypad, nullptr);
  OkCancelButtons(this, top);

  // The controls are filled before the handlers are connected, so loading the data sets off none
  // of them.
  ToControls(data);
  TrackKeypadTarget(x_);
  TrackKeypadTarget(y_);
  TrackKeypadTarget(angle_);
  m_pKeypadTarget = x_->lineEdit();

  // Switching the real-size option rewrites the X and Y texts from a temporary copy. The angle and
  // other controls keep what the user entered, and data_ stays as it was, so cancelling still
  // drops the change.
  connect(realSize_, &QCheckBox::toggled, this, [this](bool on) {
    CGridDlgData d = data_;
    FromControls(&d);
    d.SetRealSize(on);
    SetCp932Text(x_, d.xText);
    SetCp932Text(y_, d.yText);
  });
  connect(divide, &QPushButton::clicked, this, &CGridDlg::OnDivide);
  // The range buttons close the dialog through the same checks as OK and leave 10, 20 or 30 in
  // rangeMode, which tells the caller which command to go on with.
  connect(area, &QPushButton::clicked, this, [this] { OnOK(10); });
  connect(pass, &QPushButton::clicked, this, [this] { OnOK(20); });
  connect(lineAngle, &QPushButton::clicked, this, [this] { OnOK(30); });
}

void CGridDlg::ToControls(const CGridDlgData& d) {
  SetCp932Text(x_, d.xText);
  SetCp932Text(y_, d.yText);
  SetCp932Text(angle_, d.angleText);
  // Without the block, changing this check would run the toggled handler, which rewrites the X and
  // Y texts just set above.
  const QSignalBlocker block(realSize_);
  realSize_->setChecked(d.realSize != 0);
  shown_->setChecked(d.shown != 0);
  whole_->setChecked(d.wholePaper != 0);
  zoomedOnly_->setChecked(d.onlyWhenZoomed != 0);
  snapHidden_->setChecked(d.snapWhenHidden != 0);
  fractions_->setChecked(d.fractions != 0);
  (d.display == 1 ? lines_ : dots_)->setChecked(true);
}

// Overwrites only the members that have a control. The others, such as rangeMode, keep their
// values, which is why callers start from a copy of data_.
void CGridDlg::FromControls(CGridDlgData* d) const {
  d->xText = Cp932Text(x_);
  d->yText = Cp932Text(y_);
  d->angleText = Cp932Text(angle_);
  d->realSize = realSize_->isChecked() ? 1 : 0;
  d->shown = shown_->isChecked() ? 1 : 0;
  d->wholePaper = whole_->isChecked() ? 1 : 0;
  d->onlyWhenZoomed = zoomedOnly_->isChecked() ? 1 : 0;
  d->snapWhenHidden = snapHidden_->isChecked() ? 1 : 0;
  d->fractions = fractions_->isChecked() ? 1 : 0;
  d->display = lines_->isChecked() ? 1 : 0;
}

void CGridDlg::OnDivide() {
  int nx = 2, ny = 2;
  // 1 means accepted, as in RunGridDialog; starting at 2 makes a cancelled dialog end the method
  // below without a change.
  int r = 2;
  // An installed runDivide takes the place of the dialog and must return 1 for its numbers to be
  // used.
  if (runDivide) {
    r = runDivide(&nx, &ny);
  } else {
    CGridDivideDlg dlg(this);
    if (dlg.DoModal() == QDialog::Accepted) {
      nx = dlg.m_nX;
      ny = dlg.m_nY;
      r = 1;
    }
  }
  if (r != 1) return;
  CGridDlgData d = data_;
  // The current controls are read first, so edits not yet confirmed by OK go into the division and
  // survive the refill.
  FromControls(&d);
  // When the division is refused, the controls keep their present contents.
  if (!d.ApplyDivision(nx, ny)) return;
  // Only the controls get the new values; data_ waits for OK.
  ToControls(d);
}

// Checks and stores the whole dialog, then closes it. The rangeMode passed in replaces the earlier
// one, so a choice from a previous run does not linger.
void CGridDlg::OnOK(int rangeMode) {
  CGridDlgData d = data_;
  FromControls(&d);
  d.rangeMode = rangeMode;
  int bad = 0;
  if (!d.OnOK([this] { RefuseBeep(); }, &bad)) {
    // bad holds the id of the refused control; anything other than the Y or angle id, including
    // the initial 0, leads to X. Its text is selected so that typing replaces it.
    QComboBox* c = bad == kIdcGridY ? y_ : bad == kIdcGridAngle ? angle_ : x_;
    c->setFocus();
    if (c->lineEdit()) c->lineEdit()->selectAll();
    return;
  }
  // Stored only after the check has passed, so a refused or cancelled dialog leaves data_ as it
  // was.
  data_ = d;
  QDialog::accept();
}

// Returns 1 for OK or a range button that passed the checks, and 2 for any other way of closing.
int RunGridDialog(CGridDlgData& data, QWidget* parent) {
  CGridDlg dlg(data, parent);
  return dlg.DoModal() == QDialog::Accepted ? 1 : 2;
}

}  // namespace tv
