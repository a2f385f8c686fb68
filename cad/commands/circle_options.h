#pragma once
// The option values of the circle commands: fields of the program's option
// values (OptionValues), which the option bar, its read-back and the
// profile share with the step routines.  Lengths are in the user's length
// unit, angles in degrees of the user's angle convention.
//   circleRadius      bars 414, 415, 592 ("半径") and the circle-change dialog
//   circleStartAngle, circleOpenAngle
//                     bar 414 "始角" and "開角"; a sweep of 0 (or 360) is a full circle
//   bFullCircle       set by the read-back when the sweep reads 0
//   bCircleCoord      bar 414 "座標": the centre-and-radius twin of the circle command
//   nCircleAnchor     bar 414 "原点": where the click lies on the circle's bounding
//                     square, 0-8 top row first (左上 中央上 右上 / 左中央 中央 右中央 /
//                     左下 中央下 右下)
//   bArcMode          bar 592 "円弧": the two-tangent circle asks for the arc part to keep
//
// The ellipse settings that the ellipse-change dialog shows (X and Y
// semi-axes, axis angle) are the option values ellipseAxes[0], [1] and
// ellipseAxisAngle of the same store.

namespace tv {

struct OptionValues;

// The settings back at their defaults (tests).
void ResetCircleOptions(OptionValues& o);

}  // namespace tv
