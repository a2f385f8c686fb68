#pragma once
// The dialogs of the line commands: 411 "長さと角度" over CLineAngleDlgData
// (its OK rule is the data's), and the installation of the line commands'
// dialog hooks with 411, 406 "垂直線", 599 "平行線" and 563 "連続線複写".
#include "cad/commands/line_dialogs.h"
#include "cad/shell/dialogs/param_dlgs.h"

class QComboBox;

namespace tv {

class LineCommands;

// 411 "長さと角度": the length (1219) and the angle from the base (1214).  A
// refused field beeps and keeps the focus; OK stores into the data.
class CLineAngleDlg : public CNumberFieldsDlg {
  Q_OBJECT
 public:
  CLineAngleDlg(CLineAngleDlgData& data, QWidget* parent = nullptr);
  void accept() override;
  QComboBox* LengthCombo() const { return length_; }
  QComboBox* AngleCombo() const { return angle_; }

 private:
  CLineAngleDlgData& data_;
  QComboBox* length_;
  QComboBox* angle_;
};

// Fills the line commands' dialog hooks with the Qt dialogs, parented to
// the window given.
void InstallLineCommandDialogs(LineCommands& commands, QWidget* parent);

}  // namespace tv
