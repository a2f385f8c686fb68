#pragma once
// The data of the dialogs the line commands open, with their OK rules; the
// shell runs them as Qt dialogs through the hooks of LineCommands, tests
// script them.

#include <string>
#include <vector>

namespace tv {

// 411 "長さと角度": the length (1219) and the angle from the base (1214).
struct CLineAngleDlgData {
  static constexpr int kTemplate = 411;
  static constexpr int kIdcLength = 1219;
  static constexpr int kIdcAngle = 1214;
  double length = 0;
  double angle = 0;
  // The angle point on a circle: the length is an arc length and may be
  // negative; the angle field is disabled.
  bool signedLength = false;
  // The label of the length field: "基準点からの距離(&L):" for the angle
  // point, else "線の長さ(&L):" (CP932 via the string table in the shell).
  bool distanceLabel = false;
  // The fields' texts as typed (CP932).
  std::string lengthText;
  std::string angleText;
  // Fills the texts from the values ("%g").
  void Preset();
  // OK: 0 when both fields were taken (values stored), else the id of the
  // refused field, which keeps the focus.  The length takes 0 < L < 1e6,
  // or -1e6 < L < 1e6 when signed; the angle -360 < a < 360.
  int Accept();
};

// 406 "垂直線": length (1219) and the distance from the end (1222).
struct CLineVertDlgData {
  double length = 0;
  double distance = 0;
};

// 599 "平行線": the distance from the line (1222), 0 <= d < 1e6.
struct CLineParaDlgData {
  double distance = 0;
};

// 563 "連続線複写": the spacings ("1000,2000*2,3000") and "終了(&X)".
struct CLineCopyDlgData {
  std::vector<double> spacings;
  bool end = false;
};

}  // namespace tv
