/*
 * Connects the line commands to their Qt dialogs. InstallLineCommandDialogs() fills the hooks, and
 * each hook runs one modal dialog and reports 1 for OK or 2 for anything else. The length and
 * angle dialog works directly on the command's data, which also judges the input, while the other
 * hooks copy results back after OK.
 */
#include "cad/shell/dialogs/line_dlgs.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "cad/commands/line_commands.h"
#include "cad/engine/number_input.h"

namespace tv {

CLineAngleDlg::CLineAngleDlg(CLineAngleDlgData& data, QWidget* parent)
    : CNumberFieldsDlg(CLineAngleDlgData::kTemplate, parent), data_(data) {
  setWindowTitle(QStringLiteral("長さと角度"));
  auto* top = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  length_ = MakeNumberCombo(this, CLineAngleDlgData::kIdcLength, kNumDistance);
  angle_ = MakeNumberCombo(this, CLineAngleDlgData::kIdcAngle, kNumAngle);
  // Runs before the combos are filled, since they take their text from the data.
  data_.Preset();
  SetCp932Text(length_, data_.lengthText);
  SetCp932Text(angle_, data_.angleText);
  auto* lengthLabel = new QLabel(data_.distanceLabel ? QStringLiteral("基準点からの距離(&L):")
                                                     : QStringLiteral("線の長さ(&L):"),
                                 this);
  lengthLabel->setBuddy(length_);
  auto* angleLabel = new QLabel(QStringLiteral("基準点からの角度(&A):"), this);
  angleLabel->setBuddy(angle_);
  form->addRow(lengthLabel, length_);
  form->addRow(angleLabel, angle_);
  // With a signed length the angle cannot be edited, but its text is still handed back on OK.
  angle_->setEnabled(!data_.signedLength);
  top->addLayout(form);
  auto* row = new QHBoxLayout;
  AddKeyUnitButtons(row);
  top->addLayout(row);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  top->addWidget(box);
  TrackKeypadTarget(length_);
  TrackKeypadTarget(angle_);
  // Gives the key buttons a target before either field has reported focus.
  m_pKeypadTarget = length_->lineEdit();
}

void CLineAngleDlg::accept() {
  data_.lengthText = Cp932Text(length_);
  data_.angleText = Cp932Text(angle_);
  // Accept() reads the texts just stored and returns 0 or the id of the refused control. On a
  // refusal the dialog stays open at that field.
  const int bad = data_.Accept();
  if (bad) return Refuse(bad == CLineAngleDlgData::kIdcLength ? length_ : angle_);
  QDialog::accept();
}

void InstallLineCommandDialogs(LineCommands& commands, QWidget* parent) {
  LineCommandHooks& h = commands.Hooks();
  // The hooks keep the parent pointer, so that window must outlive their use.
  h.runLineAngleDialog = [parent](CLineAngleDlgData& d, const tagBPOINT&) {
    CLineAngleDlg dlg(d, parent);
    return dlg.exec() == QDialog::Accepted ? 1 : 2;
  };
  h.runLineVertDialog = [parent](CLineVertDlgData& d, const tagBPOINT&) {
    CLineVertDlg dlg(d.length, d.distance, parent);
    // The data is written only after OK, so a cancelled dialog leaves the command's values
    // unchanged.
    if (dlg.exec() != QDialog::Accepted) return 2;
    d.length = dlg.m_dLength;
    d.distance = dlg.m_dDistance;
    return 1;
  };
  h.runLineParaDialog = [parent](CLineParaDlgData& d, const tagBPOINT&) {
    CLineParaDlg dlg(d.distance, parent);
    if (dlg.exec() != QDialog::Accepted) return 2;
    d.distance = dlg.m_dDistance;
    return 1;
  };
  h.runLineCopyDialog = [parent](CLineCopyDlgData& d, const tagBPOINT&) {
    // Unlike the hooks above, this one hands no starting values to its dialog.
    CLineCopyDlg dlg(parent);
    if (dlg.exec() != QDialog::Accepted) return 2;
    d.spacings = dlg.m_Spacings;
    d.end = dlg.m_bEnd != 0;
    return 1;
  };
}

}  // namespace tv
