#pragma once
// The option values of the ellipse commands (bar 418): fields of the
// program's option values (OptionValues), one store for the bar, its
// read-back, the profile and the commands.  The circle and ellipse edit
// dialog shows and stores the axes and the angle too.  Lengths are in the
// user's length unit, angles in degrees of the user's angle convention.
//   ellipseAxes[0], [1] "XY軸": the semi-axis along the ellipse's angle and the one across it
//   ellipseAxisAngle    "角度": direction of the X semi-axis
//   ellipseStartAngle   "始角": parameter of the arc's start
//   ellipseOpenAngle    "開角": 0 <= sweep < 360 (0 the whole ellipse)
//   bFullEllipse        set when the sweep reads 0
//   bEllipseCoord       "座標": the ellipse of typed axes placed by its centre

namespace tv {

struct OptionValues;

// The settings back at their defaults.
void ResetEllipseOptions(OptionValues& o);

}  // namespace tv
