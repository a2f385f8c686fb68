/*
 * Shows the triangle command's side lengths and its two shape options, and hands what was entered
 * back to the data object that judges it. The constructor loads the fields from the data, then
 * connects the signals that keep options and lengths consistent. On OK the dialog copies its
 * controls into the same data, asks it for a verdict, and either closes or stays open at the
 * refused field. The installer at the end plugs a modal run of it into the command's hook.
 */
#include "cad/shell/dialogs/shape_dlgs.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "cad/commands/shape_commands.h"
#include "cad/engine/number_input.h"

namespace tv {

CTriangleDlg::CTriangleDlg(CTriangleDlgData& data, QWidget* parent)
    : CNumberFieldsDlg(CTriangleDlgData::kTemplate, parent), data_(data) {
  setWindowTitle(QStringLiteral("3角形"));
  auto* top = new QVBoxLayout(this);
  equilateral_ = new QCheckBox(QStringLiteral("正3角形(&3)"), this);
  isosceles_ = new QCheckBox(QStringLiteral("2等辺3角形(&2)"), this);
  equilateral_->setChecked(data_.equilateral);
  isosceles_->setChecked(data_.isosceles);
  top->addWidget(equilateral_);
  top->addWidget(isosceles_);
  auto* form = new QFormLayout;
  lengthA_ = MakeNumberCombo(this, CTriangleDlgData::kIdcLengthA, kNumDistance);
  lengthB_ = MakeNumberCombo(this, CTriangleDlgData::kIdcLengthB, kNumDistance);
  // Preset runs before the texts are copied, so whatever it puts into the data is what the fields
  // show.
  data_.Preset();
  SetCp932Text(lengthA_, data_.lengthAText);
  SetCp932Text(lengthB_, data_.lengthBText);
  auto* labelA = new QLabel(QStringLiteral("端点からの辺の長さ(&A):"), this);
  labelA->setBuddy(lengthA_);
  auto* labelB = new QLabel(QStringLiteral("他方の辺の長さ(&B):"), this);
  labelB->setBuddy(lengthB_);
  form->addRow(labelA, lengthA_);
  form->addRow(labelB, lengthB_);
  top->addLayout(form);
  auto* row = new QHBoxLayout;
  AddKeyUnitButtons(row);
  top->addLayout(row);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  top->addWidget(box);
  // The two options exclude each other; a typed length overrides them.
  connect(isosceles_, &QCheckBox::toggled, this, [this](bool on) {
    if (!on) return;
    equilateral_->setChecked(false);
    if (lengthB_->lineEdit()) lengthB_->lineEdit()->deselect();
  });
  connect(equilateral_, &QCheckBox::toggled, this, [this](bool on) {
    if (!on) return;
    isosceles_->setChecked(false);
    if (lengthA_->lineEdit()) lengthA_->lineEdit()->deselect();
    if (lengthB_->lineEdit()) lengthB_->lineEdit()->deselect();
  });
  // Connected after the fields were filled; otherwise the initial texts would clear the options
  // restored from the data. Length A clears just the equilateral option, since an isosceles
  // triangle still needs A typed, while length B clears both.
  connect(lengthA_, &QComboBox::editTextChanged, this, [this] { equilateral_->setChecked(false); });
  connect(lengthB_, &QComboBox::editTextChanged, this, [this] {
    equilateral_->setChecked(false);
    isosceles_->setChecked(false);
  });
  TrackKeypadTarget(lengthA_);
  TrackKeypadTarget(lengthB_);
  m_pKeypadTarget = lengthA_->lineEdit();
}

void CTriangleDlg::accept() {
  data_.isosceles = isosceles_->isChecked();
  data_.equilateral = equilateral_->isChecked();
  data_.lengthAText = Cp932Text(lengthA_);
  data_.lengthBText = Cp932Text(lengthB_);
  // Accept returns 0 for good input or the control id of the refused field. The data already holds
  // the new texts and options at this point, also after a refusal.
  const int bad = data_.Accept();
  if (bad) return Refuse(bad == CTriangleDlgData::kIdcLengthA ? lengthA_ : lengthB_);
  QDialog::accept();
}

void InstallShapeCommandDialogs(ShapeCommands& commands, QWidget* parent) {
  commands.Hooks().runTriangleDialog = [parent](CTriangleDlgData& d, const tagBPOINT&) {
    CTriangleDlg dlg(d, parent);
    return dlg.exec() == QDialog::Accepted ? 1 : 2;
  };
}

}  // namespace tv
