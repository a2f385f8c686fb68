#include "cad/commands/circle_options.h"

#include "cad/engine/option_readback.h"

namespace tv {

double& g_CircleRadius = ProgramOptionValues().circleRadius;
double& g_CircleStartAngle = ProgramOptionValues().circleStartAngle;
double& g_CircleSweep = ProgramOptionValues().circleOpenAngle;
int& g_CircleFull = ProgramOptionValues().bFullCircle;
int& g_CircleByCoordinates = ProgramOptionValues().bCircleCoord;
int& g_CircleAnchor = ProgramOptionValues().nCircleAnchor;
int& g_TangentCircleArc = ProgramOptionValues().bArcMode;

void ResetCircleOptions() {
  g_CircleRadius = 0;
  g_CircleStartAngle = 0;
  g_CircleSweep = 0;
  g_CircleFull = 1;
  g_CircleByCoordinates = 0;
  g_CircleAnchor = 0;
  g_TangentCircleArc = 0;
}

}  // namespace tv
