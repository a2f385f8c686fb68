#pragma once
// The option values of the point commands: names of the program's option
// values (ProgramOptionValues()) that the option bars 625, 564, 498, 410 and
// 628 show, plus the modify-point angle the step routine reads from the bar
// before each click.  The division count and the both-ends check box are the
// line commands' (g_DivisionCount, g_DivisionBothEnds in line_options.h).
// Lengths are in the user's length unit, angles in degrees of the user's
// angle convention.

namespace tv {

extern int& g_PointMarkerKind;  // combo 1695: the marker kind of new points
extern int& g_DivisionMode;  // 0 "2点間", 1 "円･円弧", 2 "図形"
extern int& g_CoordRelative;  // 0 "絶対座標", 1 "相対座標"
extern double& g_CoordOffsetX;  // "XY座標" / "座標"
extern double& g_CoordOffsetY;
extern int& g_PointModifyMode;  // 0 marker, 1 angle, 2 both
extern double g_PointAngle;  // "角度" of bar 628, -90..90

// The settings back at their defaults.
void ResetPointOptions();

}  // namespace tv
