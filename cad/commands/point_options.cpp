#include "cad/commands/point_options.h"

#include "cad/engine/option_readback.h"

namespace tv {

int& g_PointMarkerKind = ProgramOptionValues().nMarkerKind;
int& g_DivisionMode = ProgramOptionValues().nDivisionTarget;
int& g_CoordRelative = ProgramOptionValues().nCoordKind;
double& g_CoordOffsetX = ProgramOptionValues().coordPoint[0];
double& g_CoordOffsetY = ProgramOptionValues().coordPoint[1];
int& g_PointModifyMode = ProgramOptionValues().nPointModifyMode;
double g_PointAngle = 0;

void ResetPointOptions() {
  g_PointMarkerKind = 1;
  g_DivisionMode = 0;
  g_CoordRelative = 0;
  g_CoordOffsetX = g_CoordOffsetY = 0;
  g_PointModifyMode = 0;
  g_PointAngle = 0;
}

}  // namespace tv
