/*
 * Copies the option bar's numbers into the line commands' values, then takes over the check boxes
 * one by one through checkState, which is asked by control id.
 */
#include "cad/commands/line_options.h"

#include "cad/engine/option_values.h"

namespace tv {

void TakeLineOptions(OptionValues& o, const OptionValues& v,
                     const std::function<int(int id)>& checkState) {
  o.linePair[0] = v.linePair[0];
  o.linePair[1] = v.linePair[1];
  o.cornerRadius = v.cornerRadius;
  o.parallelDistance = v.parallelDistance;
  o.doubleLineWidth = v.doubleLineWidth;
  o.copyInterval = v.copyInterval;
  o.copyCount = v.copyCount;
  o.divisionCount = v.divisionCount;
  o.midLineCount = v.midLineCount;
  o.tangentAngle = v.tangentAngle;
  // Without a checkState the numbers above are still taken and the flags stay as they were.
  if (!checkState) return;
  auto take = [&](int id, int* setting) {
    const int s = checkState(id);
    // A negative state leaves the setting alone; others are stored as 0 or 1, so 2 becomes 1.
    if (s >= 0) *setting = s ? 1 : 0;
  };
  take(kIdcEnvelope, &o.bEnvelope);
  take(kIdcBrokenTwoPoint, &o.bBrokenTwoPoint);
  take(kIdcBrokenOnCircle, &o.bBrokenOnCircle);
  take(kIdcCopyThroughPoint, &o.bThroughPoint);
  take(kIdcCopyRepeat, &o.bCopyContinuous);
  take(kIdcDivisionBothEnds, &o.bBothEnds);
  take(kIdcCenterByAngle, &o.bAngleDivision);
  take(kIdcTangentAtAngle, &o.bTangentAngle);
  take(kIdcAngleTwoPoint, &o.bTwoPointAngle);
}

}  // namespace tv
