#pragma once
// The dimension, leader and balloon settings every dimension command reads.
// Pure data: the rules over them are in cad/annotation (dim_settings.h,
// dim_geometry.h, dim_value.h).  A block of them is kept twice: the working
// values (read by the commands, replaced by a drawing that brings its own)
// and the user's copy, which new and opened drawings go back to.
//
// Lengths are paper millimetres.

#include <array>

#include "cad/model/dim_records.h"

namespace tv {

// Terminator slots of DimUserValues::Arrow_Type.
inline constexpr int kArrowTypeLinear = 0;
inline constexpr int kArrowTypeRadial = 1;
inline constexpr int kArrowTypeArcLength = 2;
inline constexpr int kArrowTypeAngular = 3;
inline constexpr int kArrowTypeLeader = 4;
inline constexpr int kArrowTypeProgressiveStart = 5;
inline constexpr int kArrowTypeProgressiveEnd = 6;

// Arrowhead kinds 0-11 (0 none).
inline constexpr int kArrowKinds = 12;

// The unit outline of an arrowhead kind as it is built: count 0 for the
// circle kinds, kind 11 and kinds outside 0-11.
struct ArrowUnitOutline {
  int count = 0;
  tagBPOINT points[DIM_OUTLINE_MAX]{};
};

// The values kept twice (working and user copy).
struct DimUserValues {
  double Gap = 0.5;  // distance of the value text from the dimension line
  double Length[3] = {0, 50, 30};  // extension-line spacings: end, value, start
  double ArrowLength = 3;  // user arrow length L
  double ArrowAngle = 15;  // user arrow opening angle a, degrees
  int TypeR = 0;  // radius/diameter sign: 0 none, 1 before, 2 after
  int Comma = 0;  // thousands separator: 0 none, 1 comma, 2 blank
  int ZeroCut = 0;  // trailing zeros after the point removed
  int Arrow_Type[7] = {1, 1, 1, 1, 1, 1, 2};  // kArrowType* slots
  int Unders[3] = {0, 0, 0};  // decimals of radial, arc-length, angular values
  bool operator==(const DimUserValues&) const = default;
};

struct DimSettings {
  int Make = 1;  // dimensions built as dimension figures
  int Make_Label = 1;  // leaders as leader figures
  int Make_Balloon = 1;  // balloons as balloon figures
  double Extend = 10;  // dimension line beyond an inward-pointing head
  DimUserValues work;  // working values
  DimUserValues user;  // the user's copy
  double LengthTail[2] = {0, 10};  // "Length" reals 4 and 5 (sheet 合計)
  int Length_Fix = 1;
  int LengthAngleMode = 0;  // 0 the shape table, 1 length and opening angle
  std::array<double, kArrowKinds> Arrow_Factor = {0,   0.5, 0.5, 0.5, 0.5, 0.5,
                                                  0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
  int UpLeft = 1;  // value above horizontal and left of vertical lines
  int Kanji = 0;  // digits full-width
  int Kanji2 = 0;  // signs full-width (only while Kanji is off)
  int TypeA = 1;  // angle unit: 0 none, 1 degree sign, 2 degrees-minutes-seconds
  int Scale = 0;  // 0 current scale, 1 layer group's, 2 partial drawing's
  int Write_Scale = 0;
  int Format = 0;  // text format of value texts
  int Type2[2] = {2, 2};  // start and end kinds of the arrow line command
  double Length_T = 0.5;
  double Length_D = 20;
  int DecimalDigits = 0;  // linear value decimals (travels with the drawing)
  // Leaders and balloons.
  double Length_L = 0;  // leader length, 0 not set
  double LengthX_L = 0;  // last segment length, 0 not set
  double Balloon = 5;  // balloon radius
  int LR = 1;  // direction: 0 left, 1 right, 2 up, 3 down, 4 by the mouse
  int Text_L = 0;  // leader text: 0 above, 1 below the line, 2 at the end
  int XY = 0;  // the text dialog shows the coordinates
  int ContinuousLeader = 0;  // not persisted
  // The outlines of kinds 2-5 under the length-and-angle mode, as last built
  // from the arrow length and opening angle (ArrowRebuildUserShape); until
  // then the shape table's open and closed arrows.
  ArrowUnitOutline userOpen{3, {{-7.5, -1.25}, {0, 0}, {-7.5, 1.25}}};
  ArrowUnitOutline userClosed{4, {{-7.5, -1.25}, {0, 0}, {-7.5, 1.25}, {-7.5, -1.25}}};
};

}  // namespace tv
