#pragma once
// The option values of the point commands: fields of the program's option
// values (OptionValues) that the option bars 625, 564, 498, 410 and 628
// show: nMarkerKind (combo 1695: the marker kind of new points),
// nDivisionTarget (0 "2点間", 1 "円･円弧", 2 "図形"), nCoordKind (0
// "絶対座標", 1 "相対座標"), coordPoint[2] ("XY座標" / "座標"),
// nPointModifyMode (0 marker, 1 angle, 2 both); and the modify-point angle
// (OptionCommandSettings::PointAngle, "角度" of bar 628, -90..90) the step
// routine reads from the bar before each click.  The division count and the
// both-ends check box are the line commands' (divisionCount, bBothEnds).
// Lengths are in the user's length unit, angles in degrees of the user's
// angle convention.

namespace tv {

struct OptionCommandSettings;
struct OptionValues;

// The settings back at their defaults.
void ResetPointOptions(OptionValues& o, OptionCommandSettings& c);

}  // namespace tv
