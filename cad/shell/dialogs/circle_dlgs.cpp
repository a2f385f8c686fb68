/*
 * Builds the two dialogs that change a circle or an ellipse and plugs them into the circle
 * commands. Each constructor lets the data object preset its texts, fills the fields from them and
 * only then links the full-shape box to the angle fields. On OK the fields are read back into the
 * data, whose Accept decides; a nonzero result names the control to refuse. The data is held by
 * reference, so it must outlive the dialog, and the caller finds the accepted values in its own
 * object.
 */
#include "cad/shell/dialogs/circle_dlgs.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "cad/commands/circle_commands.h"
#include "cad/engine/number_input.h"

namespace tv {

namespace {

QComboBox* AddField(QFormLayout* form, QWidget* owner, const QString& label, int id, int kind) {
  QComboBox* c = MakeNumberCombo(owner, id, kind);
  auto* l = new QLabel(label, owner);
  // The buddy lets the label's & mnemonic move the focus to the combo box.
  l->setBuddy(c);
  form->addRow(l, c);
  return c;
}

QPushButton* AddButton(QDialogButtonBox* box, const QString& text,
                       QDialogButtonBox::ButtonRole role, int id) {
  auto* b = DlgControl(box->addButton(text, role), id);
  // With auto-default off, a button does not become the Enter button merely by having the focus;
  // OK is made the default explicitly.
  b->setAutoDefault(false);
  return b;
}

// OK and キャンセル at the bottom.
void AddOkCancel(QDialog* d, QBoxLayout* top) {
  auto* box = new QDialogButtonBox(d);
  AddButton(box, QStringLiteral("OK"), QDialogButtonBox::AcceptRole, 1)->setDefault(true);
  AddButton(box, QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole, 2);
  // QDialog::accept is virtual, so this connection runs the derived dialog's accept with its field
  // checks.
  QObject::connect(box, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
  top->addWidget(box);
}

void ClearCombo(QComboBox* c) {
  // Both steps are needed: when the index is already -1 the first call changes nothing, and typed
  // text would stay without the second.
  c->setCurrentIndex(-1);
  c->setEditText(QString());
}

// The full-shape box and its two angle fields: ticking it empties them,
// an angle typed or chosen unticks it, and so does the keypad opened while
// an angle field is its target.
void LinkFullBox(CNumberFieldsDlg* d, QCheckBox* full, QComboBox* start, QComboBox* sweep) {
  // Only ticking acts; unticking leaves the angle fields as they are.
  QObject::connect(full, &QCheckBox::toggled, d, [start, sweep](bool on) {
    if (!on) return;
    for (QComboBox* c : {start, sweep}) {
      // Keeps the combo's own signals quiet while the code, not the user, empties it.
      const QSignalBlocker block(c);
      ClearCombo(c);
    }
  });
  for (QComboBox* c : {start, sweep}) {
    QObject::connect(c, &QComboBox::editTextChanged, d, [full](const QString& t) {
      // Deleting an angle also emits this signal, with empty text, and must not untick the box.
      if (!t.isEmpty()) full->setChecked(false);
    });
    // activated is emitted for a user's choice even when the same item is picked again, a case in
    // which the text does not change.
    QObject::connect(c, &QComboBox::activated, d, [full] { full->setChecked(false); });
  }
  // The button is looked up once by name, so it has to exist before this function runs; if it is
  // not found, this link is left out.
  if (auto* keypad = d->findChild<QAbstractButton*>(QStringLiteral("1265"))) {
    QObject::connect(keypad, &QAbstractButton::clicked, d, [d, full, start, sweep] {
      // The target is read at the click, not when connecting, because it changes as the user moves
      // between fields. It may be null.
      const QLineEdit* t = d->m_pKeypadTarget;
      if (t && (t == start->lineEdit() || t == sweep->lineEdit())) full->setChecked(false);
    });
  }
}

}  // namespace

CCircleEditDlg::CCircleEditDlg(CCircleEditDlgData& data, QWidget* parent)
    : CNumberFieldsDlg(CCircleEditDlgData::kTemplate, parent), data_(data) {
  setWindowTitle(QStringLiteral("円変更"));
  auto* top = new QVBoxLayout(this);
  full_ = DlgControl(new QCheckBox(QStringLiteral("円(&C)"), this), CCircleEditDlgData::kIdcFull);
  full_->setChecked(data_.full);
  top->addWidget(full_);
  auto* form = new QFormLayout;
  radius_ = AddField(form, this, QStringLiteral("半径(&R):"), CCircleEditDlgData::kIdcRadius,
                     kNumDistance);
  top->addLayout(form);
  auto* group = new QGroupBox(QStringLiteral("円弧"), this);
  auto* arcForm = new QFormLayout(group);
  start_ = AddField(arcForm, this, QStringLiteral("始角(&A):"), CCircleEditDlgData::kIdcStart,
                    kNumAngle);
  sweep_ = AddField(arcForm, this, QStringLiteral("開角(&B):"), CCircleEditDlgData::kIdcSweep,
                    kNumAngle);
  top->addWidget(group);
  // Must come before the texts are read into the fields below.
  data_.Preset();
  SetCp932Text(radius_, data_.radiusText);
  for (auto [c, t] : {std::pair{start_, &data_.startText}, std::pair{sweep_, &data_.sweepText}}) {
    const QSignalBlocker block(c);
    // An empty angle text has to show as a blank field with no list item selected.
    if (t->empty()) ClearCombo(c);
    else SetCp932Text(c, *t);
  }
  auto* row = new QHBoxLayout;
  AddKeyUnitButtons(row);
  top->addLayout(row);
  AddOkCancel(this, top);
  // Linked after filling, so that setting the initial angles cannot untick the box and the initial
  // tick cannot empty them.
  LinkFullBox(this, full_, start_, sweep_);
  for (QComboBox* c : {radius_, start_, sweep_}) TrackKeypadTarget(c);
  // Gives the keypad a target before the user has entered any field.
  m_pKeypadTarget = radius_->lineEdit();
}

void CCircleEditDlg::accept() {
  data_.full = full_->isChecked();
  data_.radiusText = Cp932Text(radius_);
  data_.startText = Cp932Text(start_);
  data_.sweepText = Cp932Text(sweep_);
  // Taken after the fields are read, so a refusal undoes whatever Accept changed but keeps the
  // texts as typed.
  const CCircleEditDlgData before = data_;
  const int bad = data_.Accept();
  if (bad) {
    data_ = before;
    // An id that is neither the radius nor the start angle falls to the sweep field, so a new
    // refusal id in the data needs its own branch here.
    return Refuse(bad == CCircleEditDlgData::kIdcRadius  ? radius_
                  : bad == CCircleEditDlgData::kIdcStart ? start_
                                                         : sweep_);
  }
  QDialog::accept();
}

CEllipseEditDlg::CEllipseEditDlg(CEllipseEditDlgData& data, QWidget* parent)
    : CNumberFieldsDlg(CEllipseEditDlgData::kTemplate, parent), data_(data) {
  setWindowTitle(QStringLiteral("楕円変更"));
  auto* top = new QVBoxLayout(this);
  full_ =
      DlgControl(new QCheckBox(QStringLiteral("楕円(&C)"), this), CEllipseEditDlgData::kIdcFull);
  full_->setChecked(data_.full);
  top->addWidget(full_);
  auto* form = new QFormLayout;
  x_ = AddField(form, this, QStringLiteral("X軸(&X):"), CEllipseEditDlgData::kIdcX, kNumDistance);
  y_ = AddField(form, this, QStringLiteral("Y軸(&Y):"), CEllipseEditDlgData::kIdcY, kNumDistance);
  angle_ =
      AddField(form, this, QStringLiteral("角度(&K):"), CEllipseEditDlgData::kIdcAngle, kNumAngle);
  top->addLayout(form);
  auto* group = new QGroupBox(QStringLiteral("楕円弧"), this);
  auto* arcForm = new QFormLayout(group);
  start_ = AddField(arcForm, this, QStringLiteral("始角(&A):"), CEllipseEditDlgData::kIdcStart,
                    kNumAngle);
  sweep_ = AddField(arcForm, this, QStringLiteral("開角(&B):"), CEllipseEditDlgData::kIdcSweep,
                    kNumAngle);
  top->addWidget(group);
  // The order matters as in the circle dialog: preset, fill, then link the box to the angles.
  data_.Preset();
  SetCp932Text(x_, data_.xText);
  SetCp932Text(y_, data_.yText);
  SetCp932Text(angle_, data_.angleText);
  for (auto [c, t] : {std::pair{start_, &data_.startText}, std::pair{sweep_, &data_.sweepText}}) {
    const QSignalBlocker block(c);
    if (t->empty()) ClearCombo(c);
    else SetCp932Text(c, *t);
  }
  auto* row = new QHBoxLayout;
  AddKeyUnitButtons(row);
  top->addLayout(row);
  AddOkCancel(this, top);
  LinkFullBox(this, full_, start_, sweep_);
  for (QComboBox* c : {x_, y_, angle_, start_, sweep_}) TrackKeypadTarget(c);
  m_pKeypadTarget = x_->lineEdit();
}

void CEllipseEditDlg::accept() {
  data_.full = full_->isChecked();
  data_.xText = Cp932Text(x_);
  data_.yText = Cp932Text(y_);
  data_.angleText = Cp932Text(angle_);
  data_.startText = Cp932Text(start_);
  data_.sweepText = Cp932Text(sweep_);
  // Lets a refused Accept be rolled back to the values just read from the fields.
  const CEllipseEditDlgData before = data_;
  const int bad = data_.Accept();
  if (bad) {
    data_ = before;
    // Ids are matched one by one and the sweep field takes whatever is left.
    QComboBox* field = bad == CEllipseEditDlgData::kIdcX       ? x_
                       : bad == CEllipseEditDlgData::kIdcY     ? y_
                       : bad == CEllipseEditDlgData::kIdcAngle ? angle_
                       : bad == CEllipseEditDlgData::kIdcStart ? start_
                                                               : sweep_;
    return Refuse(field);
  }
  QDialog::accept();
}

// The hooks keep the parent pointer, so that window must outlive them. Each call builds a dialog
// on the stack over the command's own data and returns 1 for OK, 2 otherwise; the point argument
// is ignored.
void InstallCircleCommandDialogs(CircleCommands& commands, QWidget* parent) {
  commands.Hooks().runCircleEditDialog = [parent](CCircleEditDlgData& d, const tagBPOINT&) {
    CCircleEditDlg dlg(d, parent);
    return dlg.exec() == QDialog::Accepted ? 1 : 2;
  };
  commands.Hooks().runEllipseEditDialog = [parent](CEllipseEditDlgData& d, const tagBPOINT&) {
    CEllipseEditDlg dlg(d, parent);
    return dlg.exec() == QDialog::Accepted ? 1 : 2;
  };
}

}  // namespace tv
