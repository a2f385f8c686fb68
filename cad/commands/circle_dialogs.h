#pragma once
// The data of the dialogs of the circle-change command with their OK
// rules: 489 "円変更" (circle or arc) and 641 "楕円変更" (ellipse or
// elliptic arc).  The shell runs them as Qt dialogs through the hooks of
// CircleCommands; tests script them.

#include <string>

namespace tv {

// 489 "円変更": "円" (1238: a full circle, the angle fields empty), the
// radius (1227), the start angle (1230) and the sweep (1231).
struct CCircleEditDlgData {
  static constexpr int kTemplate = 489;
  static constexpr int kIdcFull = 1238;
  static constexpr int kIdcRadius = 1227;
  static constexpr int kIdcStart = 1230;
  static constexpr int kIdcSweep = 1231;
  double radius = 0;
  double start = 0;
  double sweep = 0;
  bool full = false;
  // The fields' texts as typed (CP932).
  std::string radiusText;
  std::string startText;
  std::string sweepText;
  // Fills the texts from the values ("%g"); with `full` the angle texts
  // stay empty.
  void Preset();
  // Ticking "円" empties the angle texts; typing an angle unticks it.
  void SetFull(bool on);
  void AngleEdited() { full = false; }
  // OK: 0 when the dialog may close, else the id of the refused field,
  // which keeps the focus (nothing is stored then).  The radius must be
  // 0 < r < 1000000; without "円" the start -360 < a < 360 and the sweep
  // 0 < b < 360.  Taken values go to the distance and angle histories;
  // with "円" only the radius is taken.
  int Accept();
};

// 641 "楕円変更": "楕円" (1238), X (1212) and Y (1213) semi-axes, the axis
// angle (1214), the start angle (1230) and the sweep (1231).
struct CEllipseEditDlgData {
  static constexpr int kTemplate = 641;
  static constexpr int kIdcFull = 1238;
  static constexpr int kIdcX = 1212;
  static constexpr int kIdcY = 1213;
  static constexpr int kIdcAngle = 1214;
  static constexpr int kIdcStart = 1230;
  static constexpr int kIdcSweep = 1231;
  double x = 0;
  double y = 0;
  double angle = 0;
  double start = 0;
  double sweep = 0;
  bool full = false;
  std::string xText;
  std::string yText;
  std::string angleText;
  std::string startText;
  std::string sweepText;
  void Preset();
  void SetFull(bool on);
  void AngleEdited() { full = false; }
  // As the circle's, with X and Y 0 < v < 1000000 and the axis angle
  // -360 < a < 360.
  int Accept();
};

}  // namespace tv
