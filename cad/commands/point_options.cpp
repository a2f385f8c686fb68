/*
 * Puts a set of point option values back to zero, and the marker kind to 1.
 */
#include "cad/commands/point_options.h"

#include "cad/engine/option_values.h"

namespace tv {

void ResetPointOptions(OptionValues& o, OptionCommandSettings& c) {
  o.nMarkerKind = 1;
  o.nDivisionTarget = 0;
  o.nCoordKind = 0;
  o.coordPoint[0] = o.coordPoint[1] = 0;
  o.nPointModifyMode = 0;
  c.PointAngle = 0;
}

}  // namespace tv
