#include "cad/commands/line_options.h"

#include "cad/engine/option_readback.h"

namespace tv {

double& g_LineOffset1 = ProgramOptionValues().linePair[0];
double& g_LineOffset2 = ProgramOptionValues().linePair[1];
int& g_EnvelopeDoubleLine = ProgramOptionValues().bEnvelope;
double g_DragAnglePitch = 0;
double& g_CornerRadius = ProgramOptionValues().cornerRadius;
int& g_BrokenLineTwoPoint = ProgramOptionValues().bBrokenTwoPoint;
int& g_BrokenLineOnCircle = ProgramOptionValues().bBrokenOnCircle;
double& g_ParallelSpacing = ProgramOptionValues().parallelDistance;
double& g_DoubleLineWidth = ProgramOptionValues().doubleLineWidth;
int& g_ParallelMethod = ProgramOptionValues().nParallelMethod;
double& g_LineCopySpacing = ProgramOptionValues().copyInterval;
int& g_LineCopyCount = ProgramOptionValues().copyCount;
int& g_LineCopyThroughPoint = ProgramOptionValues().bThroughPoint;
int& g_LineCopyRepeat = ProgramOptionValues().bCopyContinuous;
int& g_HorizontalVerticalChoice = ProgramOptionValues().nHvLineDirection;
double g_PerpendicularLength = 0;
double g_PerpendicularOffset = 0;
int& g_DivisionCount = ProgramOptionValues().divisionCount;
int& g_DivisionBothEnds = ProgramOptionValues().bBothEnds;
int& g_CenterDivisionCount = ProgramOptionValues().midLineCount;
int& g_CenterByAngle = ProgramOptionValues().bAngleDivision;
int& g_TangentAtAngle = ProgramOptionValues().bTangentAngle;
double& g_TangentAngle = ProgramOptionValues().tangentAngle;
double& g_AngleLineLength = ProgramOptionValues().angleLineLength;
double g_AngleLineAngle = 0;
int& g_AngleLineTwoPoint = ProgramOptionValues().bTwoPointAngle;

void TakeLineOptions(const OptionValues& v, const std::function<int(int id)>& checkState) {
  g_LineOffset1 = v.linePair[0];
  g_LineOffset2 = v.linePair[1];
  g_CornerRadius = v.cornerRadius;
  g_ParallelSpacing = v.parallelDistance;
  g_DoubleLineWidth = v.doubleLineWidth;
  g_LineCopySpacing = v.copyInterval;
  g_LineCopyCount = v.copyCount;
  g_DivisionCount = v.divisionCount;
  g_CenterDivisionCount = v.midLineCount;
  g_TangentAngle = v.tangentAngle;
  if (!checkState) return;
  auto take = [&](int id, int* setting) {
    const int s = checkState(id);
    if (s >= 0) *setting = s ? 1 : 0;
  };
  take(kIdcEnvelope, &g_EnvelopeDoubleLine);
  take(kIdcBrokenTwoPoint, &g_BrokenLineTwoPoint);
  take(kIdcBrokenOnCircle, &g_BrokenLineOnCircle);
  take(kIdcCopyThroughPoint, &g_LineCopyThroughPoint);
  take(kIdcCopyRepeat, &g_LineCopyRepeat);
  take(kIdcDivisionBothEnds, &g_DivisionBothEnds);
  take(kIdcCenterByAngle, &g_CenterByAngle);
  take(kIdcTangentAtAngle, &g_TangentAtAngle);
  take(kIdcAngleTwoPoint, &g_AngleLineTwoPoint);
}

}  // namespace tv
