// The "DXF" settings into the DXF reader's options: stored values, the
// defaults of missing keys, values out of range, a ".dxt" template.
#include <gtest/gtest.h>

#include "cad/formats/dxf/dxf_options.h"
#include "cad/shell/settings/app_settings.h"
#include "cad/shell/settings/dxf_settings_sync.h"
#include "platform/profile.h"
#include "tests/support/test_support.h"

namespace {

TEST(DxfSettingsSync, StoredValuesDefaultsAndRanges) {
  cw::test::TempFolder tmp("h5-dxfset");
  cw::Profile profile("Tevara7", tmp.Path() / "config");
  struct Row {
    const char* key;
    const char* stored;  // nullptr: missing
  } rows[] = {{"DXF_AutoPaper", "2"},        {"DXF_InPaper", "7"},     {"DXF_InScale", "50"},
              {"DXF_UndefLayer", "-1"},      {"DXF_Under", "99"},      {"DXF_TextRate", "5"},
              {"DXF_CircToPoint", "0.25"},   {"DXF_Line#3", "A,B"},    {"DXF_Layer#5", "WALL"},
              {"DXF_Layer#6", "(NULL)"},     {"DXF_Style#1", "STANDARD"}};
  for (const Row& r : rows) tv::ProfileWriteDxfString(profile, nullptr, r.key, r.stored);
  tv::DxfOptions o;
  o.layerMap[5].defined = true;
  tv::DxfOptionsFromProfile(profile, nullptr, o);
  const tv::DxfOptions d;
  EXPECT_EQ(o.autoPaper, 2);
  EXPECT_EQ(o.inPaper, 7);
  EXPECT_EQ(o.inScale, 50);
  EXPECT_EQ(o.undefLayer, -1);
  EXPECT_EQ(o.under, d.under);          // 99 is out of range
  EXPECT_EQ(o.textRate, d.textRate);    // 5 is out of range
  EXPECT_EQ(o.circToPoint, 0.25);
  EXPECT_EQ(o.lineNames[3], "A,B");
  EXPECT_EQ(o.lineNames[4], "DASHDOT,ACAD_ISO08W100");
  EXPECT_EQ(o.layerMap[5].name, "WALL");
  EXPECT_FALSE(o.layerMap[5].defined);
  EXPECT_EQ(o.layerMap[6].name, "");
  EXPECT_EQ(o.layerMap[255].name, "F-F");
  EXPECT_EQ(o.style, d.style);  // two equal style names fall back
  EXPECT_EQ(o.autoLayer, 1);

  // A template file instead of the profile.
  const std::filesystem::path ini = tmp.Path() / "t.dxt";
  tv::ProfileWriteDxfInt(profile, &ini, "DXF_AutoLayer", 0);
  tv::DxfOptions t;
  tv::DxfOptionsFromProfile(profile, &ini, t);
  EXPECT_EQ(t.autoLayer, 0);
  EXPECT_EQ(t.autoPaper, d.autoPaper);
}

}  // namespace
