#pragma once
// The option values of the curve commands: names of the program's option
// values (ProgramOptionValues()), written by the option bar's controls and
// read by the step routines.  Lengths are in the user's length unit.

namespace tv {

extern int&
    g_CurveType;  // "種類": 0 頂点通過, 1 中点通過, 2 ベジェ曲線, 3 サイン曲線, 4 分割数変更
extern int& g_CurveClosed;  // 0 "開曲線", 1 "閉曲線"
extern int& g_CurveDivisions;  // "分割数": 2 to 1000
extern double& g_SineCycleLength;  // "1ｻｲｸﾙ長さ"
extern double& g_SineAmplitude;  // "振幅"
extern double& g_SineStep;  // "分割長さ"

// The settings back at their defaults.
void ResetCurveOptions();

}  // namespace tv
