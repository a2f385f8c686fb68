#pragma once
// The dialog of the shape commands: 419 "3角形" over CTriangleDlgData (its OK
// rule is the data's), and the installation of the shape commands' dialog
// hook.
#include "cad/commands/shape_dialogs.h"
#include "cad/shell/dialogs/param_dlgs.h"

class QCheckBox;
class QComboBox;

namespace tv {

class ShapeCommands;

// 419 "3角形": "正3角形" (1241), "2等辺3角形" (1240), the side from the end
// (1230) and the other side (1231).  Checking one option unchecks the
// other; editing a length clears the options it overrides.  A refused field
// beeps and keeps the focus; OK stores into the data.
class CTriangleDlg : public CNumberFieldsDlg {
  Q_OBJECT
 public:
  CTriangleDlg(CTriangleDlgData& data, QWidget* parent = nullptr);
  void accept() override;
  QComboBox* LengthACombo() const { return lengthA_; }
  QComboBox* LengthBCombo() const { return lengthB_; }
  QCheckBox* IsoscelesCheck() const { return isosceles_; }
  QCheckBox* EquilateralCheck() const { return equilateral_; }

 private:
  CTriangleDlgData& data_;
  QCheckBox* equilateral_;
  QCheckBox* isosceles_;
  QComboBox* lengthA_;
  QComboBox* lengthB_;
};

// Fills the shape commands' dialog hook with the Qt dialog, parented to the
// window given.
void InstallShapeCommandDialogs(ShapeCommands& commands, QWidget* parent);

}  // namespace tv
