/*
 * Lets the user set the length and angle pitch of lines, and in a small second dialog the mode for
 * the least drag length. The constructor turns the stored pair into checks or text, and its
 * handlers keep a check and the text it replaces from standing together. On OK, accept() passes
 * the controls to CheckDragLinePitch, which knows nothing of widgets, and only a pair that passes
 * reaches m_dPitch and m_dAngle. The drag-angle mode doesn't wait for that OK.
 */
#include "cad/shell/dialogs/drag_line_dlg.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

#include "cad/engine/number_input.h"
#include "cad/engine/number_parse.h"
#include "cad/shell/widgets/dialog_base.h"
#include "common/geometry/num.h"

namespace tv {

// The inverse of kAngles in CheckDragLinePitch, so the four values must agree in both places. The
// compare is exact: 45 gives -1 and is shown as text, while a typed 90 comes back as the 水平垂直
// check when it is passed in again.
int DragLineAngleCheckOf(double angle) {
  if (angle == 0) return kPitchAngleNone;
  if (angle == 90) return kPitchHorzVert;
  if (angle == -90) return kPitchVert;
  if (angle == -180) return kPitchHorz;
  return -1;
}

int CheckDragLinePitch(const std::string& angleText, int angleCheck, bool noLength,
                       const std::string& lengthText, DragLinePitch* out) {
  DragLinePitch p;
  static const double kAngles[4] = {0, 90, -90, -180};
  if (angleCheck >= 0 && angleCheck < 4) {
    p.angle = kAngles[angleCheck];
  } else {
    double a = 0;
    // Written as a negated "inside" so that a NaN fails too. The text can't give a negative angle:
    // -90 and -180 are reached through the checks alone.
    if (NumParseAngle(angleText.c_str(), &a) < 0 || !(a >= 0 && a <= 90)) return 1;
    p.angle = a;
  }
  if (!noLength) {
    double v = 0;
    if (!NumParseSigned(lengthText.c_str(), &v)) return 2;
    p.length = v;
  }
  // Written only when both values are good, so the caller's pair is untouched on 1 or 2. A null
  // out just tests the input.
  if (out) *out = p;
  return 0;
}

CDragAngleDlg::CDragAngleDlg(int mode, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("角度ピッチの設定"));
  auto* top = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  combo_ = DlgControl(new QComboBox(this), 1219);
  for (const char* t : {"＞ 0mm", "＞ 0.05mm", "＞ 0.1mm"}) combo_->addItem(QString::fromUtf8(t));
  combo_->setCurrentIndex(mode >= 0 && mode <= 2 ? mode : 0);
  auto* label = new QLabel(QStringLiteral("有効にする最小長さ(&L):"), this);
  label->setBuddy(combo_);
  row->addWidget(label);
  row->addWidget(combo_);
  top->addLayout(row);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  top->addWidget(box);
}

// A combo without a current entry has index -1, which is read as mode 0.
int CDragAngleDlg::Mode() const { return std::max(0, combo_->currentIndex()); }

void CDragLineDlg::OnDragAngleSettings() {
  CDragAngleDlg dlg(dragAngleMode, this);
  if (dlg.exec() != QDialog::Accepted) return;
  // Takes effect as soon as the inner dialog is accepted; cancelling the pitch dialog afterwards
  // doesn't take it back.
  dragAngleMode = dlg.Mode();
  if (setDragAngleMode) setDragAngleMode(dragAngleMode);
}

CDragLineDlg::CDragLineDlg(double pitch, double angle, QWidget* parent)
    : CNumberFieldsDlg(432, parent), m_dPitch(pitch), m_dAngle(angle) {
  setWindowTitle(QStringLiteral("線分ピッチ"));
  auto* top = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  length_ = MakeNumberCombo(this, 1219, kNumDistance);
  angle_ = MakeNumberCombo(this, 1214, kNumAngle);
  noLength_ = new QCheckBox(QStringLiteral("長さﾋﾟｯﾁなし(&N)"), this);
  const QString names[4] = {QStringLiteral("角度ﾋﾟｯﾁなし(&P)"), QStringLiteral("水平垂直(&X)"),
                            QStringLiteral("垂直(&V)"), QStringLiteral("水平(&H)")};
  for (int i = 0; i < 4; ++i) checks_[i] = new QCheckBox(names[i], this);
  auto* lengthLabel = new QLabel(QStringLiteral("長さﾋﾟｯﾁ(&L):"), this);
  lengthLabel->setBuddy(length_);
  auto* angleLabel = new QLabel(QStringLiteral("角度ﾋﾟｯﾁ(&A):"), this);
  angleLabel->setBuddy(angle_);
  grid->addWidget(lengthLabel, 0, 0);
  grid->addWidget(length_, 0, 1);
  grid->addWidget(noLength_, 0, 2);
  grid->addWidget(angleLabel, 1, 0);
  grid->addWidget(angle_, 1, 1);
  // Two checks to a row from grid row 2: index 3 lands in row 3, column 2.
  for (int i = 0; i < 4; ++i) grid->addWidget(checks_[i], 2 + i / 2, 1 + i % 2);
  top->addLayout(grid);
  auto* row = new QHBoxLayout;
  AddKeyUnitButtons(row);
  auto* settings = DlgControl(new QPushButton(QStringLiteral("設定(&S)..."), this), 1480);
  settings->setAutoDefault(false);
  connect(settings, &QPushButton::clicked, this, &CDragLineDlg::OnDragAngleSettings);
  row->addWidget(settings);
  top->addLayout(row);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  top->addWidget(box);

  // The fields are filled before the handlers below are connected, so nothing gets cleared
  // meanwhile. A pitch of 0 stands for "no length pitch", the value CheckDragLinePitch returns for
  // that check.
  if (pitch == 0) noLength_->setChecked(true);
  else SetCp932Text(length_, NumText(pitch));
  const int which = DragLineAngleCheckOf(angle);
  if (which >= 0) checks_[which]->setChecked(true);
  else SetCp932Text(angle_, NumText(angle));

  // The four angle checks exclude each other and clear the typed angle;
  // typing an angle clears them.  "なし" clears the length and typing one
  // unchecks it.
  for (int i = 0; i < 4; ++i)
    connect(checks_[i], &QCheckBox::toggled, this, [this, i](bool on) { CheckAngle(i, on); });
  connect(angle_, &QComboBox::editTextChanged, this, [this](const QString& t) {
    if (t.isEmpty()) return;
    for (QCheckBox* c : checks_) {
      const QSignalBlocker block(c);
      c->setChecked(false);
    }
  });
  connect(noLength_, &QCheckBox::toggled, this, [this](bool on) {
    if (on) length_->setEditText(QString());
  });
  connect(length_, &QComboBox::editTextChanged, this, [this](const QString& t) {
    // Checking なし empties the combo, which arrives here as empty text; without this return the
    // check would be cleared again at once.
    if (t.isEmpty()) return;
    const QSignalBlocker block(noLength_);
    noLength_->setChecked(false);
  });
  TrackKeypadTarget(angle_);
  TrackKeypadTarget(length_);
  m_pKeypadTarget = angle_->lineEdit();
}

void CDragLineDlg::CheckAngle(int which, bool on) {
  // Unchecking a box changes nothing else, so all four may be off; accept() then reads the typed
  // angle.
  if (!on) return;
  for (int i = 0; i < 4; ++i) {
    if (i == which) continue;
    const QSignalBlocker block(checks_[i]);
    checks_[i]->setChecked(false);
  }
  const QSignalBlocker block(angle_);
  angle_->setEditText(QString());
}

void CDragLineDlg::accept() {
  int which = -1;
  for (int i = 0; i < 4; ++i)
    if (checks_[i]->isChecked()) which = i;
  DragLinePitch p;
  // The angle is tested first, so if both values are bad the angle combo is the one refused.
  switch (CheckDragLinePitch(Cp932Text(angle_), which, noLength_->isChecked(), Cp932Text(length_),
                             &p)) {
    case 1:
      return Refuse(angle_);
    case 2:
      return Refuse(length_);
    default:
      break;
  }
  m_dPitch = p.length;
  m_dAngle = p.angle;
  // Values that come from checks are passed on too: 0 for no length, -180 for 水平.
  AddDistanceHistory(p.length);
  AddAngleHistory(p.angle);
  QDialog::accept();
}

}  // namespace tv
