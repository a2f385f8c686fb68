/*
 * Resets just the curve fields; every other member of OptionValues keeps its value.
 */
#include "cad/commands/curve_options.h"

#include "cad/engine/option_values.h"

namespace tv {

void ResetCurveOptions(OptionValues& o) {
  o.nCurveType = 0;
  o.nClosedCurve = 0;
  o.curveDivision = 2;
  o.wave[0] = o.wave[1] = o.wave[2] = 0;
}

}  // namespace tv
