#pragma once
// The option values of the line commands are fields of the program's
// option values (OptionValues) that the option bar's controls write and
// the step routines read; the dialog values and the rubber line's angle
// step are OptionCommandSettings (option_values.h).  Lengths are in the
// user's length unit (turned into drawing units when used), angles in
// degrees of the user's angle convention.
//
// Two-point, continuous and broken lines: linePair[2] "左右線" (the two
// signed offsets, + to the right), bEnvelope "包絡", cornerRadius "半径" of
// continuous and broken lines, bBrokenTwoPoint "2点間線", bBrokenOnCircle
// "円周上".  Parallel lines and line copy: parallelDistance "距離",
// doubleLineWidth "W線" (0 single), nParallelMethod (0 before, 1 through
// point, 2 dialog after), copyInterval "間隔", copyCount "本数" (0 moves the
// base), bThroughPoint "通過点", bCopyContinuous "連続".  Horizontal,
// vertical and perpendicular lines: nHvLineDirection (0 horizontal, 1
// vertical), divisionCount "分割数", bBothEnds "両端にも作成".  Centre and
// tangent lines: midLineCount "分割数", bAngleDivision "角度分割",
// bTangentAngle "角度", tangentAngle.  Angle lines and the angle point:
// angleLineLength (the dialog's length and "長さ" of the bar),
// bTwoPointAngle "2点角度".

#include <functional>

namespace tv {

struct OptionValues;

// The most copies one action makes ("*k" repeats, copy counts); more are
// refused with a status message and nothing is made.
inline constexpr int kMaxLineCopies = 10000;

// Control ids of the line commands' check boxes.
enum : int {
  kIdcEnvelope = 1455,
  kIdcBrokenTwoPoint = 1647,
  kIdcBrokenOnCircle = 1648,
  kIdcCopyThroughPoint = 1577,
  kIdcCopyRepeat = 1377,
  kIdcDivisionBothEnds = 1463,
  kIdcCenterByAngle = 1661,
  kIdcTangentAtAngle = 1630,
  kIdcAngleTwoPoint = 1797,
};

// Takes the option bar's read-back values v into the line commands'
// values o; checkState(id) gives a check box's state (-1 when the strip
// lacks it, which leaves its setting).
void TakeLineOptions(OptionValues& o, const OptionValues& v,
                     const std::function<int(int id)>& checkState);

}  // namespace tv
