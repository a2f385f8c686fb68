#include "cad/commands/curve_options.h"

#include "cad/engine/option_readback.h"

namespace tv {

int& g_CurveType = ProgramOptionValues().nCurveType;
int& g_CurveClosed = ProgramOptionValues().nClosedCurve;
int& g_CurveDivisions = ProgramOptionValues().curveDivision;
double& g_SineCycleLength = ProgramOptionValues().wave[0];
double& g_SineAmplitude = ProgramOptionValues().wave[1];
double& g_SineStep = ProgramOptionValues().wave[2];

void ResetCurveOptions() {
  g_CurveType = 0;
  g_CurveClosed = 0;
  g_CurveDivisions = 2;
  g_SineCycleLength = g_SineAmplitude = g_SineStep = 0;
}

}  // namespace tv
