/*
 * Writes the stored length and angle into the dialog's texts and, on OK, parses them back; the
 * values and histories change only once every field that counts has been accepted.
 */
#include "cad/commands/line_dialogs.h"

#include "cad/engine/number_input.h"
#include "cad/engine/number_parse.h"
#include "common/geometry/num.h"

namespace tv {

void CLineAngleDlgData::Preset() {
  lengthText = NumText(length);
  angleText = NumText(angle);
}

int CLineAngleDlgData::Accept() {
  double l = 0, a = 0;
  const int lengthOk = signedLength ? NumParseSigned(lengthText.c_str(), &l)
                                    : NumParsePositive(lengthText.c_str(), &l);
  if (!lengthOk) return kIdcLength;
  if (!signedLength && !NumParseAngleSigned360(angleText.c_str(), &a)) return kIdcAngle;
  // The disabled angle field is not parsed, so the stored angle survives.
  if (signedLength) a = angle;
  length = l;
  angle = a;
  AddDistanceHistory(l);
  if (!signedLength) AddAngleHistory(a);
  return 0;
}

}  // namespace tv
