#pragma once
// The data of the triangle dialog 419 "3角形" with its OK rule; the shell
// runs it as a Qt dialog through the hooks of ShapeCommands, tests script
// it.

#include <string>

namespace tv {

// 419 "3角形": the side from the picked end (A, 1230), the other side (B,
// 1231), "2等辺3角形" (1240: both sides A) and "正3角形" (1241: both sides the
// base's length).
struct CTriangleDlgData {
  static constexpr int kTemplate = 419;
  static constexpr int kIdcLengthA = 1230;
  static constexpr int kIdcLengthB = 1231;
  static constexpr int kIdcIsosceles = 1240;
  static constexpr int kIdcEquilateral = 1241;
  double lengthA = 0;
  double lengthB = 0;
  bool isosceles = false;
  bool equilateral = false;
  // The fields' texts as typed (CP932).
  std::string lengthAText;
  std::string lengthBText;
  // Fills the texts from the values ("%g").
  void Preset();
  // OK: 0 when the dialog may close (values stored, added to the distance
  // history), else the id of the refused field, which keeps the focus.
  // Equilateral takes nothing; else A must be 0 < A < 1e6, and without
  // "2等辺" B too.
  int Accept();
};

}  // namespace tv
