#pragma once
// How the axis angle is taken from a line (the axis-angle dialog's options,
// kept in the profile and shared by all drawings).

namespace tv {

struct AxisLineSettings {
  // The line's end nearer to the cursor becomes the grid's pass point /
  // the drawing origin.
  int bAxisLineToGridPass = 0;
  int bAxisLineToOrigin = 0;
  // Range of the angle: 0 "-90＜度＜90" (direction modulo 90),
  // 1 "-180＜度≦180" (the direction itself).
  int nAxisLineRange = 0;
};

}  // namespace tv
