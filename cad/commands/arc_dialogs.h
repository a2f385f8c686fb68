#pragma once
// The data of the arc radius dialog 490 "円弧" with its OK rule; the shell
// runs it as a Qt dialog through the hooks of ArcCommands, tests script it.

#include <string>

namespace tv {

// 490 "円弧": the radius (1227) in the user's length unit and, when the
// caller shows it, "半円" (1668): the arc is a half circle about the
// midpoint of its two ends.
struct CArc4DlgData {
  static constexpr int kTemplate = 490;
  static constexpr int kIdcRadius = 1227;
  static constexpr int kIdcHalf = 1668;
  double radius = 0;
  bool showHalf = false;
  bool half = false;  // cleared when the dialog is made
  // The radius field's text as typed (CP932).
  std::string radiusText;
  // Fills the text from the radius ("%g").
  void Preset();
  // OK: 0 when the dialog may close (the radius stored and added to the
  // distance history), else the id of the refused field, which keeps the
  // focus.  The radius must be a number 0 < r < 1000000.
  int Accept();
};

}  // namespace tv
