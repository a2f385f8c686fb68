#pragma once
// 432 "線分ピッチ": the pitch of the option bar's "ﾋﾟｯﾁ" button, a length
// pitch (1219, or none) and an angle pitch (1214, or none, horizontal and
// vertical 90, vertical -90, horizontal -180).  A bad value beeps, focuses
// its combo and keeps the dialog; OK pushes both into their histories.
#include <functional>
#include <string>

#include "cad/shell/dialogs/param_dlgs.h"

class QCheckBox;
class QComboBox;

namespace tv {

// The OK rule without the dialog: the angle by the checks (noneAngle 0,
// horzVert 90, vert -90, horz -180) or else the angle text within 0..90;
// the length 0 with noLength, else the signed text (-1000000 < v <
// 1000000).  0 when both are good; 1 the angle is bad; 2 the length.
struct DragLinePitch {
  double length = 0;
  double angle = 0;
};
int CheckDragLinePitch(const std::string& angleTextCp932, int angleCheck, bool noLength,
                       const std::string& lengthTextCp932, DragLinePitch* out);
// The angle checks: which one a stored angle checks (-1: none, the angle is
// typed).
enum DragLineAngleCheck : int {
  kPitchAngleNone = 0,
  kPitchHorzVert = 1,
  kPitchVert = 2,
  kPitchHorz = 3
};
int DragLineAngleCheckOf(double angle);

// 689 "角度ピッチの設定": the least drag length (combo 1219) from which a
// drag's angle is constrained; the mode 0-2 stands for 0, 0.05 or 0.1 mm.
class CDragAngleDlg : public QDialog {
  Q_OBJECT
 public:
  CDragAngleDlg(int mode, QWidget* parent = nullptr);
  int Mode() const;
  QComboBox* LengthCombo() const { return combo_; }

 private:
  QComboBox* combo_;
};

class CDragLineDlg : public CNumberFieldsDlg {
  Q_OBJECT
 public:
  // pitch: the length pitch; angle: the angle pitch.
  CDragLineDlg(double pitch, double angle, QWidget* parent = nullptr);
  double m_dPitch;
  double m_dAngle;
  // "設定(&S)...": the drag-angle mode shown in 689 and what its OK does.
  int dragAngleMode = 0;
  std::function<void(int mode)> setDragAngleMode;
  void accept() override;
  void OnDragAngleSettings();

  QComboBox* LengthCombo() const { return length_; }
  QComboBox* AngleCombo() const { return angle_; }
  QCheckBox* AngleCheck(int which) const { return checks_[which]; }
  QCheckBox* NoLengthCheck() const { return noLength_; }

 private:
  void CheckAngle(int which, bool on);
  QComboBox* length_;
  QComboBox* angle_;
  QCheckBox* noLength_;
  QCheckBox* checks_[4];
};

}  // namespace tv
