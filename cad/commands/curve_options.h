#pragma once
// The option values of the curve commands, fields of the program's option
// values (OptionValues) that the option bar's controls write and the step
// routines read.  Lengths are in the user's length unit.
//   nCurveType    "種類": 0 頂点通過, 1 中点通過, 2 ベジェ曲線, 3 サイン曲線, 4 分割数変更
//   nClosedCurve  0 "開曲線", 1 "閉曲線"
//   curveDivision "分割数": 2 to 1000
//   wave[0..2]    "1ｻｲｸﾙ長さ", "振幅", "分割長さ"

namespace tv {

struct OptionValues;

// The settings back at their defaults.
void ResetCurveOptions(OptionValues& o);

}  // namespace tv
