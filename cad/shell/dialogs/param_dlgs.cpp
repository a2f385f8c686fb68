/*
 * Builds the small number-entry dialogs for perpendicular and parallel lines, offsets, division
 * counts, cloud marks and repeated line copies. Text passes between the Unicode widgets and the
 * CP932 strings of the parsing code through Cp932Text and SetCp932Text. Each accept() has the
 * input checked into local variables; bad input beeps, puts the focus back on the field and leaves
 * the dialog open. Good input goes into the public members, which the caller reads after an
 * accepted end and which otherwise keep their starting values. The keypad buttons work on the
 * field that last had the focus, followed by event filters.
 */
#include "cad/shell/dialogs/param_dlgs.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>

#include "cad/engine/axis_angle.h"
#include "cad/engine/number_input.h"
#include "cad/engine/number_parse.h"
#include "cad/shell/dialogs/number_keypad.h"
#include "platform/cp932.h"

namespace tv {

// A null widget reads as empty text, here and in the line edit version; the setters below ignore
// null.
std::string Cp932Text(const QComboBox* combo) {
  return combo ? cw::Utf8ToCp932(combo->currentText().toStdString()) : std::string();
}

std::string Cp932Text(const QLineEdit* edit) {
  return edit ? cw::Utf8ToCp932(edit->text().toStdString()) : std::string();
}

void SetCp932Text(QComboBox* combo, const std::string& textCp932) {
  // setEditText works only on an editable combo, such as those from MakeNumberCombo.
  if (combo) combo->setEditText(QString::fromStdString(cw::Cp932ToUtf8(textCp932)));
}

void SetCp932Text(QLineEdit* edit, const std::string& textCp932) {
  if (edit) edit->setText(QString::fromStdString(cw::Cp932ToUtf8(textCp932)));
}

QComboBox* MakeNumberCombo(QWidget* parent, int id, int kind) {
  auto* c = DlgControl(new QComboBox(parent), id);
  c->setEditable(true);
  c->setCompleter(nullptr);
  // Enter must not add raw text to the list; values join the history only after a check, in the
  // accept methods. Filling the list also puts its first entry into the box, so callers set their
  // own text afterwards.
  c->setInsertPolicy(QComboBox::NoInsert);
  for (const std::string& s : NumberComboTexts(kind))
    c->addItem(QString::fromStdString(cw::Cp932ToUtf8(s)));
  return c;
}

namespace {

QLabel* Buddy(const QString& text, QWidget* w, QWidget* parent) {
  // The buddy makes the label's & key move the focus to the field.
  auto* l = new QLabel(text, parent);
  l->setBuddy(w);
  return l;
}

QPushButton* AddButton(QDialogButtonBox* box, const QString& text,
                       QDialogButtonBox::ButtonRole role, int id) {
  auto* b = DlgControl(box->addButton(text, role), id);
  b->setAutoDefault(false);
  return b;
}

// OK and キャンセル at the bottom of a dialog.
QDialogButtonBox* OkCancel(QDialog* d, QBoxLayout* top) {
  auto* box = new QDialogButtonBox(d);
  auto* ok = AddButton(box, QStringLiteral("OK"), QDialogButtonBox::AcceptRole, 1);
  // AddButton has switched auto-default off for both buttons, so OK is named as the one that Enter
  // presses.
  ok->setDefault(true);
  AddButton(box, QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole, 2);
  QObject::connect(box, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
  top->addWidget(box);
  return box;
}

// Selects the whole text, so that typing replaces the refused value.
void FocusCombo(QComboBox* c) {
  c->setFocus();
  if (c->lineEdit()) c->lineEdit()->selectAll();
}

}  // namespace

// ---- key-unit dialogs ------------------------------------------------------------

void CNumberFieldsDlg::AddKeyUnitButtons(QBoxLayout* row) {
  auto* keypad = DlgControl(new QPushButton(QStringLiteral("数値ｷｰ(&K)..."), this), 1265);
  auto* unit = DlgControl(new QPushButton(LengthUnitLabel(g_LengthUnit), this), 1266);
  keypad->setAutoDefault(false);
  unit->setAutoDefault(false);
  row->addWidget(keypad);
  row->addWidget(unit);
  // No clicks are connected here; the base class is given both buttons. Call this once per dialog,
  // from the constructor.
  SetUnitButtons(keypad, unit);
}

void CNumberFieldsDlg::TrackKeypadTarget(QComboBox* combo) {
  // The filter goes on the inner line edit, because that is what gets the focus in an editable
  // combo.
  if (combo && combo->lineEdit()) combo->lineEdit()->installEventFilter(this);
}

bool CNumberFieldsDlg::eventFilter(QObject* o, QEvent* e) {
  // A click on the keypad button moves the focus away, but only a tracked line edit changes the
  // target, so the last field stays chosen. The event is passed on, not swallowed.
  if (e->type() == QEvent::FocusIn)
    if (auto* edit = qobject_cast<QLineEdit*>(o)) m_pKeypadTarget = edit;
  return CKeyUnitDlg::eventFilter(o, e);
}

void CNumberFieldsDlg::Refuse(QComboBox* combo) {
  RefuseBeep();
  FocusCombo(combo);
}

CLineVertDlg::CLineVertDlg(double length, double distance, QWidget* parent)
    : CNumberFieldsDlg(406, parent), m_dLength(length), m_dDistance(distance) {
  setWindowTitle(QStringLiteral("垂直線"));
  auto* top = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  length_ = MakeNumberCombo(this, 1219, kNumDistance);
  distance_ = MakeNumberCombo(this, 1222, kNumDistance);
  SetCp932Text(length_, NumText(length));
  SetCp932Text(distance_, NumText(distance));
  form->addRow(Buddy(QStringLiteral("線の長さ(&L):"), length_, this), length_);
  form->addRow(Buddy(QStringLiteral("端点からの距離(&D):"), distance_, this), distance_);
  top->addLayout(form);
  auto* row = new QHBoxLayout;
  AddKeyUnitButtons(row);
  top->addLayout(row);
  OkCancel(this, top);
  TrackKeypadTarget(length_);
  TrackKeypadTarget(distance_);
  // The starting target, until a field gets the focus.
  m_pKeypadTarget = distance_->lineEdit();
}

void CLineVertDlg::accept() {
  double l = 0, d = 0;
  // 0 means both values are good; otherwise the result is the control number of the bad field,
  // 1219 for the length and else the distance.
  const int bad = CheckLineVertValues(Cp932Text(length_), Cp932Text(distance_), &l, &d);
  if (bad) return Refuse(bad == 1219 ? length_ : distance_);
  m_dLength = l;
  m_dDistance = d;
  // Both values are lengths and go into the one distance history, the length first.
  AddDistanceHistory(l);
  AddDistanceHistory(d);
  QDialog::accept();
}

CLineParaDlg::CLineParaDlg(double distance, QWidget* parent)
    : CNumberFieldsDlg(599, parent), m_dDistance(distance) {
  setWindowTitle(QStringLiteral("平行線"));
  auto* top = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  distance_ = MakeNumberCombo(this, 1222, kNumDistance);
  SetCp932Text(distance_, NumText(distance));
  row->addWidget(Buddy(QStringLiteral("線からの距離(&D):"), distance_, this));
  row->addWidget(distance_, 1);
  top->addLayout(row);
  auto* keys = new QHBoxLayout;
  AddKeyUnitButtons(keys);
  top->addLayout(keys);
  OkCancel(this, top);
  TrackKeypadTarget(distance_);
  m_pKeypadTarget = distance_->lineEdit();
}

void CLineParaDlg::accept() {
  double d = 0;
  // With a single field, any nonzero result can only mean this one.
  if (CheckLineParaValue(Cp932Text(distance_), &d)) return Refuse(distance_);
  m_dDistance = d;
  AddDistanceHistory(d);
  QDialog::accept();
}

COffsetDlg::COffsetDlg(double x, double y, const QString& caption, QWidget* parent)
    : CNumberFieldsDlg(497, parent), m_dX(x), m_dY(y) {
  setWindowTitle(caption.isEmpty() ? QStringLiteral("オフセット座標") : caption);
  auto* top = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  x_ = MakeNumberCombo(this, 1212, kNumDistance);
  y_ = MakeNumberCombo(this, 1213, kNumDistance);
  // Under the survey convention the axes trade places on screen: for x = 100 and y = 250 the X box
  // gets the text of 250 and the Y box that of 100. accept() turns this round again.
  SetCp932Text(x_, NumText(Survey() ? y : x));
  SetCp932Text(y_, NumText(Survey() ? x : y));
  auto* swap = DlgControl(new QPushButton(QStringLiteral("↑↓"), this), 1607);
  auto* negX = DlgControl(new QPushButton(QStringLiteral("±"), this), 1608);
  auto* negY = DlgControl(new QPushButton(QStringLiteral("±"), this), 1609);
  auto* negXY = DlgControl(new QPushButton(QStringLiteral("±XY"), this), 1616);
  for (QPushButton* b : {swap, negX, negY, negXY}) b->setAutoDefault(false);
  grid->addWidget(Buddy(QStringLiteral("&X座標:"), x_, this), 0, 0);
  grid->addWidget(x_, 0, 1);
  grid->addWidget(negX, 0, 2);
  grid->addWidget(swap, 0, 3, 2, 1);
  grid->addWidget(Buddy(QStringLiteral("&Y座標:"), y_, this), 1, 0);
  grid->addWidget(y_, 1, 1);
  grid->addWidget(negY, 1, 2);
  grid->setColumnStretch(1, 1);
  top->addLayout(grid);
  auto* row = new QHBoxLayout;
  row->addWidget(negXY);
  AddKeyUnitButtons(row);
  top->addLayout(row);
  OkCancel(this, top);
  connect(swap, &QPushButton::clicked, this, [this] { Exchange(); });
  connect(negX, &QPushButton::clicked, this, [this] { NegateX(); });
  connect(negY, &QPushButton::clicked, this, [this] { NegateY(); });
  // Two separate steps that each read the boxes afresh, so Y starts from what the X step left
  // there. A refused X beeps but does not stop the Y step.
  connect(negXY, &QPushButton::clicked, this, [this] {
    NegateX();
    NegateY();
  });
  TrackKeypadTarget(x_);
  TrackKeypadTarget(y_);
  m_pKeypadTarget = x_->lineEdit();
}

// Read from the global at each call, in the constructor and again in accept(). The flag must not
// change while the dialog is open, or the two axes would come back swapped.
bool COffsetDlg::Survey() const { return g_bSurveyConvention != 0; }

// Works on the texts in the boxes; m_dX and m_dY change only in accept().
void COffsetDlg::Exchange() {
  OffsetFields f{Cp932Text(x_), Cp932Text(y_)};
  f.Exchange();
  SetCp932Text(x_, f.x);
  SetCp932Text(y_, f.y);
}

void COffsetDlg::NegateX() {
  OffsetFields f{Cp932Text(x_), Cp932Text(y_)};
  if (!f.NegateX()) return RefuseBeep();
  // Both boxes are written back, so whatever the step does to either text is shown. On a refusal
  // neither is touched.
  SetCp932Text(x_, f.x);
  SetCp932Text(y_, f.y);
}

void COffsetDlg::NegateY() {
  OffsetFields f{Cp932Text(x_), Cp932Text(y_)};
  f.NegateY();
  SetCp932Text(y_, f.y);
}

void COffsetDlg::accept() {
  OffsetFields f{Cp932Text(x_), Cp932Text(y_)};
  double x = 0, y = 0;
  const int bad = f.Accept(&x, &y);
  // Comes before the test of bad, so the Y box shows the text as Accept left it even when the
  // input is refused.
  SetCp932Text(y_, f.y);
  if (bad) return Refuse(bad == 1212 ? x_ : y_);
  AddDistanceHistory(x);
  AddDistanceHistory(y);
  // Undoes the swap made in the constructor: under the survey convention 250 in the X box ends up
  // in m_dY. The history above takes the values in box order.
  m_dX = Survey() ? y : x;
  m_dY = Survey() ? x : y;
  QDialog::accept();
}

// dx and dy are read for the starting values and written only on 1; a return of 2 leaves them
// alone. The anchor window and point have to be set before DoModal.
int RunOffsetDialog(double* dx, double* dy, QWidget* anchor, QPoint at) {
  COffsetDlg dlg(*dx, *dy, QString(), anchor);
  dlg.m_pAnchorWnd = anchor;
  dlg.m_ptAnchor = at;
  if (dlg.DoModal() != QDialog::Accepted) return 2;
  *dx = dlg.m_dX;
  *dy = dlg.m_dY;
  return 1;
}

// ---- 600 -------------------------------------------------------------------------

CDivideDlg::CDivideDlg(int count, QWidget* parent) : CMoveDialog(600, parent), m_nCount(count) {
  setWindowTitle(QStringLiteral("分割数"));
  auto* top = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  spin_ = DlgControl(new QSpinBox(this), 1233);
  spin_->setRange(2, 10000);
  spin_->setValue(count);
  row->addWidget(Buddy(QStringLiteral("分割数(&N):"), spin_, this));
  row->addWidget(spin_, 1);
  auto* keypad = DlgControl(new QPushButton(QStringLiteral("数値ｷｰ(&K)..."), this), 1265);
  keypad->setAutoDefault(false);
  // Without the keypad's window function the button is greyed out.
  keypad->setEnabled(static_cast<bool>(g_KeypadWindows.runShortSheet));
  connect(keypad, &QPushButton::clicked, this,
          [this] { OpenKeypadForEdit(spin_->findChild<QLineEdit*>(), this); });
  row->addWidget(keypad);
  top->addLayout(row);
  OkCancel(this, top);
}

QString CDivideDlg::RangeMessage() {
  return QStringLiteral("%1 から %2 までの整数を入力してください。").arg(2).arg(1000);
}

// Checks the text as it stands in the box, not the spin box's value. A nonzero result refuses it
// and m_nCount stays as it was.
void CDivideDlg::accept() {
  int n = 0;
  if (CheckDivideCount(spin_->text().toStdString(), &n)) {
    RefuseBeep();
    // A set showMessage takes the place of the message box, so no second modal window opens.
    if (showMessage) showMessage(RangeMessage());
    else QMessageBox::warning(this, windowTitle(), RangeMessage());
    // After the message, since a message box takes the focus while it is open.
    spin_->setFocus();
    spin_->selectAll();
    return;
  }
  m_nCount = n;
  QDialog::accept();
}

// ---- 664 -------------------------------------------------------------------------

CCloudDlg::CCloudDlg(double chord, double height, QWidget* parent)
    : CBaseDialog(664, parent), m_dChord(chord), m_dHeight(height) {
  setWindowTitle(QStringLiteral("雲マーク"));
  auto* top = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  chord_ = MakeNumberCombo(this, 1230, kNumMm);
  height_ = MakeNumberCombo(this, 1231, kNumMm);
  SetCp932Text(chord_, NumText(chord));
  SetCp932Text(height_, NumText(height));
  form->addRow(Buddy(QStringLiteral("弦の長さ(&L)"), chord_, this), chord_);
  form->addRow(Buddy(QStringLiteral("弓の高さ(&H)"), height_, this), height_);
  top->addLayout(form);
  auto* keypad = DlgControl(new QPushButton(QStringLiteral("数値ｷｰ(&K)..."), this), 1265);
  keypad->setAutoDefault(false);
  keypad->setEnabled(static_cast<bool>(g_KeypadWindows.runShortSheet));
  // target_ is read at the click, not captured now, so the keypad gets the field used last.
  connect(keypad, &QPushButton::clicked, this, [this] { OpenKeypadForEdit(target_, this); });
  top->addWidget(keypad, 0, Qt::AlignRight);
  OkCancel(this, top);
  // This class doesn't derive from CNumberFieldsDlg, so it does its own tracking. The line edits
  // exist because MakeNumberCombo makes the combos editable.
  chord_->lineEdit()->installEventFilter(this);
  height_->lineEdit()->installEventFilter(this);
  target_ = chord_->lineEdit();
}

bool CCloudDlg::eventFilter(QObject* o, QEvent* e) {
  // Only notes the field; the event goes on to the base class, so the focus change itself is
  // unaffected.
  if (e->type() == QEvent::FocusIn)
    if (auto* edit = qobject_cast<QLineEdit*>(o)) target_ = edit;
  return CBaseDialog::eventFilter(o, e);
}

void CCloudDlg::accept() {
  double c = 0, h = 0;
  // As in the other checks, 0 is good and any other result is a control number: 1230 for the
  // chord, else the height.
  const int bad = CheckCloudValues(Cp932Text(chord_), Cp932Text(height_), &c, &h);
  if (bad) {
    RefuseBeep();
    FocusCombo(bad == 1230 ? chord_ : height_);
    return;
  }
  m_dChord = c;
  m_dHeight = h;
  // These sizes are in mm and have their own history, apart from the distances of the line
  // dialogs.
  AddMmHistory(c);
  AddMmHistory(h);
  QDialog::accept();
}

// ---- 563 -------------------------------------------------------------------------

CLineCopyDlg::CLineCopyDlg(QWidget* parent) : CMoveDialog(563, parent) {
  setWindowTitle(QStringLiteral("連続線複写"));
  auto* top = new QVBoxLayout(this);
  edit_ = DlgControl(new QLineEdit(this), 1289);
  top->addWidget(Buddy(QStringLiteral("間隔と本数(&N):"), edit_, this));
  top->addWidget(edit_);
  top->addWidget(new QLabel(QStringLiteral("例） 1000,2000*2,3000  入力なしは別の線指定"), this));
  auto* box = OkCancel(this, top);
  auto* end = AddButton(box, QStringLiteral("終了(&X)"), QDialogButtonBox::ActionRole, 1465);
  // The button has the action role, so it must close the dialog itself. The qualified
  // QDialog::accept skips the override below: the text is not parsed, and even bad input can't
  // hold the user back. The caller sees an accepted end and has to look at m_bEnd to know it from
  // OK.
  connect(end, &QPushButton::clicked, this, [this] {
    m_bEnd = 1;
    m_Spacings.clear();
    QDialog::accept();
  });
}

void CLineCopyDlg::accept() {
  std::vector<double> list;
  // Parsed into a local list, so a refused text leaves m_Spacings and m_bEnd as they were.
  if (!ParseSpacingList(Cp932Text(edit_), &list)) {
    RefuseBeep();
    edit_->setFocus();
    edit_->selectAll();
    return;
  }
  // Marks the end as a plain OK, so an empty list here is not mistaken for "終了".
  m_bEnd = 0;
  m_Spacings = std::move(list);
  QDialog::accept();
}

}  // namespace tv
