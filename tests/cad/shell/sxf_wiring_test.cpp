// The SXF writer as the running program sets it up: a linear dimension's
// end point that lies on its extension line's ray is written 10 units
// beyond the line's first point; one off the ray is written as it is.
#include <gtest/gtest.h>

#include "cad/engine/dim_settings_data.h"
#include "cad/formats/format_settings.h"
#include "cad/formats/sxf/sxf_write.h"
#include "cad/model/dim_records.h"
#include "cad/model/record_ops.h"
#include "cad/shell/frame/sxf_wiring.h"
#include "cad/tools/settings/conversion_settings.h"
#include "platform/profile.h"
#include "tests/support/test_support.h"

namespace {

TEST(SxfWiring, DimensionEndPointsAreCheckedBeforeWriting) {
  cw::test::TempFolder tmp("sxf-wiring");
  cw::Profile profile("Tevara7", tmp.Path() / "config");
  tv::FormatSettings formats;
  tv::ConversionStore conversion(&profile);
  const tv::DimSettings dims;
  tv::InstallSxfWiring(profile, conversion, formats, dims);
  const auto& check = formats.sxfWrite.hooks.checkDimEndPoints;
  ASSERT_TRUE(check);

  struct Row {
    tagBPOINT end0, end1;  // the measured points
    tagBPOINT want0, want1;
  } rows[] = {
      // Both on their rays, 1 unit short of the lines: both re-placed.
      {{0, 0}, {40, 0}, {0, -9}, {40, -9}},
      // End 0 on its ray: every given end is re-placed.
      {{0, 0}, {45, 0}, {0, -9}, {40, -9}},
      // Neither on its ray: kept.
      {{3, 0}, {45, 0}, {3, 0}, {45, 0}},
  };
  for (const Row& r : rows) {
    tagFIGDIM d;
    FigInitDim(&d);
    d.dimKind = DIM_LINEAR;
    d.dimLine = {{0, 20}, {40, 20}};
    d.endGiven[0] = d.endGiven[1] = 1;
    d.extLine[0] = {{0, 1}, {0, 21}};
    d.extLine[1] = {{40, 1}, {40, 21}};
    d.endPoint[0] = r.end0;
    d.endPoint[1] = r.end1;
    check(&d, 0.001);
    EXPECT_NEAR(d.endPoint[0].x, r.want0.x, 1e-9);
    EXPECT_NEAR(d.endPoint[0].y, r.want0.y, 1e-9);
    EXPECT_NEAR(d.endPoint[1].x, r.want1.x, 1e-9);
    EXPECT_NEAR(d.endPoint[1].y, r.want1.y, 1e-9);
  }
}

}  // namespace
