#pragma once
// The option values of the circle commands: names of the program's option
// values (ProgramOptionValues()), which the option bar, its read-back and
// the profile share with the step routines.  Lengths are in the user's
// length unit, angles in degrees of the user's angle convention.
//
// The ellipse settings that the ellipse-change dialog shows (X and Y
// semi-axes, axis angle) are the option values ellipseAxes[0], [1] and
// ellipseAxisAngle of the same store.

namespace tv {

// Bars 414, 415, 592 ("半径") and the circle-change dialog.
extern double& g_CircleRadius;
// Bar 414 "始角" and "開角"; a sweep of 0 (or 360) is a full circle.
extern double& g_CircleStartAngle;
extern double& g_CircleSweep;
// Set by the read-back when the sweep reads 0.
extern int& g_CircleFull;
// Bar 414 "座標": the centre-and-radius twin of the circle command.
extern int& g_CircleByCoordinates;
// Bar 414 "原点": where the click lies on the circle's bounding square,
// 0-8 top row first (左上 中央上 右上 / 左中央 中央 右中央 / 左下 中央下 右下).
extern int& g_CircleAnchor;
// Bar 592 "円弧": the two-tangent circle asks for the arc part to keep.
extern int& g_TangentCircleArc;

// The settings back at their defaults (tests).
void ResetCircleOptions();

}  // namespace tv
