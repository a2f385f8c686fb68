/*
 * Zeroes the circle options except bFullCircle, which is 1 to match the sweep of 0.
 */
#include "cad/commands/circle_options.h"

#include "cad/engine/option_values.h"

namespace tv {

void ResetCircleOptions(OptionValues& o) {
  o.circleRadius = 0;
  o.circleStartAngle = 0;
  o.circleOpenAngle = 0;
  o.bFullCircle = 1;
  o.bCircleCoord = 0;
  o.nCircleAnchor = 0;
  o.bArcMode = 0;
}

}  // namespace tv
