/*
 * Converts the triangle dialog's side lengths between numbers and field text; Accept stops at the
 * first refused field, before storing either length, so a refusal leaves lengthA and lengthB as
 * they were.
 */
#include "cad/commands/shape_dialogs.h"

#include "cad/engine/number_input.h"
#include "cad/engine/number_parse.h"

namespace tv {

void CTriangleDlgData::Preset() {
  lengthAText = NumText(lengthA);
  lengthBText = NumText(lengthB);
}

int CTriangleDlgData::Accept() {
  if (equilateral) return 0;
  double a = 0;
  if (!NumParsePositive(lengthAText.c_str(), &a)) return kIdcLengthA;
  if (isosceles) {
    lengthA = a;
    AddDistanceHistory(a);
    return 0;
  }
  double b = 0;
  if (!NumParsePositive(lengthBText.c_str(), &b)) return kIdcLengthB;
  lengthB = b;
  lengthA = a;
  AddDistanceHistory(b);
  AddDistanceHistory(a);
  return 0;
}

}  // namespace tv
