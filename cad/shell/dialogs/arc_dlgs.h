#pragma once
// The dialog of the arc commands: 490 "円弧" over CArc4DlgData (its OK rule
// is the data's), and the installation of the arc commands' dialog hook.
#include "cad/commands/arc_dialogs.h"
#include "cad/shell/dialogs/param_dlgs.h"

class QCheckBox;
class QComboBox;

namespace tv {

class ArcCommands;

// 490 "円弧": the radius (1227) and, when the caller shows it, "半円(&H)"
// (1668, unticked at the start).  A refused radius beeps and keeps the
// focus; OK stores into the data; a value entered on the keypad (1265)
// presses OK at once.
class CArc4Dlg : public CNumberFieldsDlg {
  Q_OBJECT
 public:
  CArc4Dlg(CArc4DlgData& data, QWidget* parent = nullptr);
  void accept() override;
  QComboBox* RadiusCombo() const { return radius_; }
  QCheckBox* HalfCheck() const { return half_; }

 private:
  CArc4DlgData& data_;
  QComboBox* radius_;
  QCheckBox* half_;
};

// Fills the arc commands' dialog hook with the Qt dialog, parented to the
// window given.
void InstallArcCommandDialogs(ArcCommands& commands, QWidget* parent);

}  // namespace tv
