#include "cad/commands/ellipse_options.h"

#include "cad/engine/option_readback.h"

namespace tv {

double& g_EllipseXRadius = ProgramOptionValues().ellipseAxes[0];
double& g_EllipseYRadius = ProgramOptionValues().ellipseAxes[1];
double& g_EllipseAngle = ProgramOptionValues().ellipseAxisAngle;
double& g_EllipseStartAngle = ProgramOptionValues().ellipseStartAngle;
double& g_EllipseSweep = ProgramOptionValues().ellipseOpenAngle;
int& g_EllipseFull = ProgramOptionValues().bFullEllipse;
int& g_EllipseByCoordinates = ProgramOptionValues().bEllipseCoord;

void ResetEllipseOptions() {
  g_EllipseXRadius = g_EllipseYRadius = 0;
  g_EllipseAngle = 0;
  g_EllipseStartAngle = 0;
  g_EllipseSweep = 0;
  g_EllipseFull = 1;
  g_EllipseByCoordinates = 0;
}

}  // namespace tv
