/*
 * Zeroes the ellipse options, except the full-ellipse flag, which is set to match the zero sweep.
 */
#include "cad/commands/ellipse_options.h"

#include "cad/engine/option_values.h"

namespace tv {

void ResetEllipseOptions(OptionValues& o) {
  o.ellipseAxes[0] = o.ellipseAxes[1] = 0;
  o.ellipseAxisAngle = 0;
  o.ellipseStartAngle = 0;
  o.ellipseOpenAngle = 0;
  o.bFullEllipse = 1;
  o.bEllipseCoord = 0;
}

}  // namespace tv
