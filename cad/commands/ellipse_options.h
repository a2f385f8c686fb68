#pragma once
// The option values of the ellipse commands (bar 418): names of the
// program's option values (ProgramOptionValues()), one store for the bar,
// its read-back, the profile and the commands.  The circle and ellipse
// edit dialog shows and stores the axes and the angle too.  Lengths are in
// the user's length unit, angles in degrees of the user's angle convention.

namespace tv {

extern double& g_EllipseXRadius;  // "XY軸": the semi-axis along the ellipse's angle
extern double& g_EllipseYRadius;  // and the one across it
extern double& g_EllipseAngle;  // "角度": direction of the X semi-axis
extern double& g_EllipseStartAngle;  // "始角": parameter of the arc's start
extern double& g_EllipseSweep;  // "開角": 0 <= sweep < 360 (0 the whole ellipse)
extern int& g_EllipseFull;  // set when the sweep reads 0
extern int& g_EllipseByCoordinates;  // "座標": the ellipse of typed axes placed by its centre

// The settings back at their defaults.
void ResetEllipseOptions();

}  // namespace tv
