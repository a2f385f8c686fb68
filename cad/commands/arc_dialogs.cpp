/*
 * Fills the radius field's text and, on OK, parses it back, leaving the old radius when it is
 * refused.
 */
#include "cad/commands/arc_dialogs.h"

#include "cad/engine/number_input.h"
#include "cad/engine/number_parse.h"

namespace tv {

void CArc4DlgData::Preset() { radiusText = NumText(radius); }

int CArc4DlgData::Accept() {
  double r = 0;
  if (!NumParsePositive(radiusText.c_str(), &r)) return kIdcRadius;
  radius = r;
  AddDistanceHistory(r);
  return 0;
}

}  // namespace tv
