/*
 * Shows the radius dialog of the arc command and connects it to the command's hook. The dialog
 * works directly on the caller's CArc4DlgData, which must outlive it: the constructor fills the
 * controls from it, and accept() writes the text back and closes only if the data takes it. OK and
 * the keypad both end in accept(), so both values pass the same check.
 */
#include "cad/shell/dialogs/arc_dlgs.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "cad/commands/arc_commands.h"
#include "cad/engine/number_input.h"

namespace tv {

CArc4Dlg::CArc4Dlg(CArc4DlgData& data, QWidget* parent)
    : CNumberFieldsDlg(CArc4DlgData::kTemplate, parent), data_(data) {
  setWindowTitle(QStringLiteral("円弧"));
  data_.half = false;
  auto* top = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  radius_ = MakeNumberCombo(this, CArc4DlgData::kIdcRadius, kNumDistance);
  // Must come before the combo is filled, since radiusText is copied into it only once.
  data_.Preset();
  SetCp932Text(radius_, data_.radiusText);
  auto* label = new QLabel(QStringLiteral("半径(&R):"), this);
  label->setBuddy(radius_);
  form->addRow(label, radius_);
  top->addLayout(form);
  half_ = DlgControl(new QCheckBox(QStringLiteral("半円(&H)"), this), CArc4DlgData::kIdcHalf);
  half_->setChecked(false);
  half_->setVisible(data_.showHalf);
  top->addWidget(half_);
  // The keypad button: a value entered there is taken at once.
  auto* row = new QHBoxLayout;
  auto* keypad = DlgControl(new QPushButton(QStringLiteral("数値ｷｰ(&K)..."), this), 1265);
  auto* unit = DlgControl(new QPushButton(LengthUnitLabel(g_LengthUnit), this), 1266);
  // Qt makes dialog buttons auto-default, so Enter on a focused one would press it instead of OK.
  keypad->setAutoDefault(false);
  unit->setAutoDefault(false);
  // Tested only here, so the keypad function must be set before the dialog is built.
  keypad->setEnabled(static_cast<bool>(g_OpenKeypadForItem));
  row->addWidget(keypad);
  row->addWidget(unit);
  SetUnitButtons(nullptr, unit);
  connect(keypad, &QPushButton::clicked, this, [this, unit] {
    if (g_OpenKeypadForItem && g_OpenKeypadForItem(radius_->lineEdit(), this, unit)) accept();
  });
  top->addLayout(row);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  DlgControl(box->button(QDialogButtonBox::Ok), 1)->setDefault(true);
  DlgControl(box->button(QDialogButtonBox::Cancel), 2)->setText(QStringLiteral("キャンセル"));
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  top->addWidget(box);
  TrackKeypadTarget(radius_);
  m_pKeypadTarget = radius_->lineEdit();
}

void CArc4Dlg::accept() {
  data_.radiusText = Cp932Text(radius_);
  // On refusal the dialog stays open and half keeps the false set by the constructor.
  if (data_.Accept() != 0) return Refuse(radius_);
  data_.half = data_.showHalf && half_->isChecked();
  QDialog::accept();
}

void InstallArcCommandDialogs(ArcCommands& commands, QWidget* parent) {
  // The hook keeps the bare parent pointer, so parent must live as long as the hook can be called.
  commands.Hooks().runArc4Dialog = [parent](CArc4DlgData& d, const tagBPOINT&) {
    CArc4Dlg dlg(d, parent);
    return dlg.exec() == QDialog::Accepted ? 1 : 2;
  };
}

}  // namespace tv
