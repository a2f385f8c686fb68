#pragma once
// The program's hatch region test for picking: FindHatchNear uses it when
// a query brings none of its own (empty: HatchRegionContains).  The
// session installs the hatch engine's test (cad/annotation).

#include "cad/engine/pick.h"

namespace tv {

void SetHatchRegionTest(HatchRegionTest test);

}  // namespace tv
