#include "cad/commands/line_options.h"

#include "cad/engine/option_readback.h"

namespace tv {

double g_LineOffset1 = 0;
double g_LineOffset2 = 0;
int g_EnvelopeDoubleLine = 0;
double g_DragAnglePitch = 0;
double g_CornerRadius = 0;
int g_BrokenLineTwoPoint = 0;
int g_BrokenLineOnCircle = 0;
double g_ParallelSpacing = 0;
double g_DoubleLineWidth = 0;
int g_ParallelMethod = 0;
double g_LineCopySpacing = 0;
int g_LineCopyCount = 1;
int g_LineCopyThroughPoint = 0;
int g_LineCopyRepeat = 0;
int g_HorizontalVerticalChoice = 0;
double g_PerpendicularLength = 0;
double g_PerpendicularOffset = 0;
int g_DivisionCount = 2;
int g_DivisionBothEnds = 0;
int g_CenterDivisionCount = 2;
int g_CenterByAngle = 0;
int g_TangentAtAngle = 0;
double g_TangentAngle = 0;
double g_AngleLineLength = 0;
double g_AngleLineAngle = 0;
int g_AngleLineTwoPoint = 0;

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
