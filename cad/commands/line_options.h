#pragma once
// The option values of the line commands: program-wide settings that the
// option bar's controls write and the step routines read.  Those the bar
// shows are names of the program's option values (ProgramOptionValues()):
// one store for the bar, the read-back, the profile and the commands; the
// others are the commands' own (dialog values).  Lengths are in
// the user's length unit (turned into drawing units when used), angles in
// degrees of the user's angle convention.

#include <functional>

namespace tv {

struct OptionValues;

// Two-point, continuous and broken lines.
extern double& g_LineOffset1;  // "左右線": the two signed offsets, + to the right
extern double& g_LineOffset2;
extern int& g_EnvelopeDoubleLine;  // "包絡"
extern double g_DragAnglePitch;  // angle step of the rubber line (0 free)
extern double& g_CornerRadius;  // "半径" of continuous and broken lines
extern int& g_BrokenLineTwoPoint;  // "2点間線"
extern int& g_BrokenLineOnCircle;  // "円周上"
// Parallel lines and line copy.
extern double& g_ParallelSpacing;  // "距離"
extern double& g_DoubleLineWidth;  // "W線" (0 single)
extern int& g_ParallelMethod;  // 0 before, 1 through point, 2 dialog after
extern double& g_LineCopySpacing;  // "間隔"
extern int& g_LineCopyCount;  // "本数" (0 moves the base)
extern int& g_LineCopyThroughPoint;  // "通過点"
extern int& g_LineCopyRepeat;  // "連続"
// Horizontal, vertical and perpendicular lines.
extern int& g_HorizontalVerticalChoice;  // 0 horizontal, 1 vertical
extern double g_PerpendicularLength;  // dialog 406
extern double g_PerpendicularOffset;
extern int& g_DivisionCount;  // "分割数"
extern int& g_DivisionBothEnds;  // "両端にも作成"
// Centre and tangent lines.
extern int& g_CenterDivisionCount;  // "分割数"
extern int& g_CenterByAngle;  // "角度分割"
extern int& g_TangentAtAngle;  // "角度"
extern double& g_TangentAngle;
// Angle lines and the angle point.
extern double& g_AngleLineLength;  // the dialog's length and "長さ" of the bar
extern double g_AngleLineAngle;
extern int& g_AngleLineTwoPoint;  // "2点角度"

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

// Takes the option bar's read-back values into the settings above;
// checkState(id) gives a check box's state (-1 when the strip lacks it,
// which leaves its setting).
void TakeLineOptions(const OptionValues& v, const std::function<int(int id)>& checkState);

}  // namespace tv
