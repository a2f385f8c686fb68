#pragma once
// The scanned-plan image's attribute dialog 658 "SXF画像" (`CTiffDlg`):
// size (with the aspect ratio kept and a reset to the scan's own size),
// top-left corner and angle, layer and partial drawing; OK checks the
// values and turns the frame about its top-left corner.
#include "cad/model/sxf_image.h"
#include "cad/shell/widgets/dialog_base.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace tv {

// How the dialog shows lengths, the corner and the angle: in the user's
// length unit at the drawing's scale, from the origin along the axis, and
// in the surveying convention with X/Y and width/height exchanged.
struct TiffDlgUnits {
  double toUser = 1;  // user units per paper millimetre
  tagBPOINT origin{0, 0};
  double axisAngle = 0;  // degrees, counter-clockwise
  bool survey = false;
};

class CTiffDlg : public CBaseDialog {
  Q_OBJECT
 public:
  CTiffDlg(tagSXFIMAGE& image, int currentLayer, int currentSubfig, QWidget* parent = nullptr,
           const TiffDlgUnits& units = {});
  void accept() override;
  // The field that refused the values last (its control id), 0 none.
  int m_nBadField = 0;

  QLineEdit* WidthEdit() const { return width_; }
  QLineEdit* HeightEdit() const { return height_; }
  QLineEdit* XEdit() const { return x_; }
  QLineEdit* YEdit() const { return y_; }
  QLineEdit* AngleEdit() const { return angle_; }
  QCheckBox* KeepRatio() const { return keep_; }
  void OnReset();  // 1583

 private:
  void OnSizeEdited(bool widthChanged);
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The drawing's angle as the user reads it, and back (both in [0, 360)).
  double UserAngle(double a) const;
  double DrawingAngle(double u) const;
  tagSXFIMAGE& image_;
  TiffDlgUnits units_;
  QLineEdit* lastFocus_ = nullptr;  // the edit the keypad fills
  int curLayer_, curSubfig_;
  double ratio_ = 1;  // height / width when the check was set
  bool syncing_ = false;
  QLineEdit* width_ = nullptr;
  QLineEdit* height_ = nullptr;
  QCheckBox* keep_ = nullptr;
  QLineEdit* x_ = nullptr;
  QLineEdit* y_ = nullptr;
  QLineEdit* angle_ = nullptr;
  QComboBox* group_ = nullptr;
  QComboBox* layer_ = nullptr;
  QLineEdit* subfig_ = nullptr;
};

}  // namespace tv
