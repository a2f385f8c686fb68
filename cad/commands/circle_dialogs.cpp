/*
 * Turns typed text into checked dialog values for both edit dialogs. Preset writes the values into
 * the text fields, the user edits those, and Accept parses them back, reporting the first refused
 * field by its control id. Accept parses into locals first, so a refusal leaves the stored values
 * and the histories as they were.
 */
#include "cad/commands/circle_dialogs.h"

#include "cad/engine/number_input.h"
#include "cad/engine/number_parse.h"
#include "common/geometry/num.h"

namespace tv {

namespace {

// The start and sweep of an arc: 0 when both pass, else the refused id.
int TakeArcAngles(const std::string& startText, const std::string& sweepText, int startId,
                  int sweepId, double* start, double* sweep) {
  if (!NumParseAngleSigned360(startText.c_str(), start)) return startId;
  if (!NumParseAnglePositive360(sweepText.c_str(), sweep)) return sweepId;
  return 0;
}

}  // namespace

void CCircleEditDlgData::Preset() {
  radiusText = NumText(radius);
  startText = full ? std::string() : NumText(start);
  sweepText = full ? std::string() : NumText(sweep);
}

void CCircleEditDlgData::SetFull(bool on) {
  full = on;
  if (on) startText.clear(), sweepText.clear();
}

int CCircleEditDlgData::Accept() {
  double r = 0;
  if (!NumParsePositive(radiusText.c_str(), &r)) return kIdcRadius;
  double a = 0, b = 0;
  if (!full) {
    // The helper's result doubles as the condition: 0 means both angles passed. With a good radius
    // but a refused sweep, Accept returns 1231 and even the new radius is not stored.
    if (const int bad = TakeArcAngles(startText, sweepText, kIdcStart, kIdcSweep, &a, &b))
      return bad;
    start = a;
    sweep = b;
    AddAngleHistory(a);
    AddAngleHistory(b);
  }
  radius = r;
  AddDistanceHistory(r);
  return 0;
}

void CEllipseEditDlgData::Preset() {
  xText = NumText(x);
  yText = NumText(y);
  angleText = NumText(angle);
  startText = full ? std::string() : NumText(start);
  sweepText = full ? std::string() : NumText(sweep);
}

void CEllipseEditDlgData::SetFull(bool on) {
  full = on;
  if (on) startText.clear(), sweepText.clear();
}

int CEllipseEditDlgData::Accept() {
  double vx = 0, vy = 0, va = 0;
  if (!NumParsePositive(xText.c_str(), &vx)) return kIdcX;
  if (!NumParsePositive(yText.c_str(), &vy)) return kIdcY;
  if (!NumParseAngleSigned360(angleText.c_str(), &va)) return kIdcAngle;
  double a = 0, b = 0;
  if (!full) {
    if (const int bad = TakeArcAngles(startText, sweepText, kIdcStart, kIdcSweep, &a, &b))
      return bad;
    // By now both axes, the axis angle and both arc angles have passed. A further check that can
    // refuse must come before this point, or a refused OK would leave half the values changed.
    start = a;
    sweep = b;
    AddAngleHistory(a);
    AddAngleHistory(b);
  }
  x = vx;
  y = vy;
  angle = va;
  AddDistanceHistory(vx);
  AddDistanceHistory(vy);
  AddAngleHistory(va);
  return 0;
}

}  // namespace tv
