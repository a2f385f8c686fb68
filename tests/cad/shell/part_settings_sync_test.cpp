// The part placement settings, the JWS pen map and the figure drag choice
// between the profile and the settings the part commands read.
#include <gtest/gtest.h>

#include "cad/parts/part_dlg_data.h"
#include "cad/parts/part_placement.h"
#include "cad/shell/settings/app_settings.h"
#include "cad/shell/settings/part_settings_sync.h"
#include "cad/shell/settings/settings_table.h"
#include "shell_test_util.h"

using namespace shelltest;
using tv::DrawAppSettings;

namespace {

void PartGlobalsToDefaults() {
  tv::ResetPlacementSettings();
  tv::g_PartLayerMode = 0;
  tv::g_PartAsGroup = 0;
  tv::g_PasteKeepSubfigs = 0;
  tv::g_JwsPenMap = tv::JwsPenMap{};
  tv::g_PartFigureDrag = 1;
}

struct Fixture {
  TempFolder tmp;
  cw::Profile profile{"Tevara7", tmp.Path() / "config"};
  FakeHost host;
  DrawAppSettings app{profile, host};
  Fixture() {
    PartGlobalsToDefaults();
    app.programFolder = tmp.Path() / "prog";
    app.dataFolder = tmp.Path() / "data";
    app.backupFolder = tmp.Str("backup/");
  }
  ~Fixture() { PartGlobalsToDefaults(); }
  void Load() {
    app.LoadEarlySettings();
    app.LoadSaveSettings(0);
  }
};

TEST(PartSettingsSync, PlacementSettingsSurviveARestart) {
  Fixture f;
  f.Load();
  tv::g_PartAngle = 30;
  tv::g_PartXFactor = 2;
  tv::g_PartYFactor = -0.5;
  tv::g_PartRefPosition = 4;
  tv::g_PartOffsetX = 1.25;
  tv::g_PartOffsetY = -3;
  tv::g_PartScaleTexts = 1;
  tv::g_PartLayerMode = 2;
  tv::g_PartAsGroup = 1;
  tv::g_PasteKeepSubfigs = 1;
  tv::PartPlacementToProfile(f.app);
  f.app.LoadSaveSettings(tv::kGroupPartPlacement);
  EXPECT_EQ(f.profile.GetString("Papers", "Part_Factor", ""), "2 -0.5");

  PartGlobalsToDefaults();
  f.profile.Reload();
  f.Load();
  EXPECT_EQ(tv::g_PartAngle, 30);
  EXPECT_EQ(tv::g_PartXFactor, 2);
  EXPECT_EQ(tv::g_PartYFactor, -0.5);
  EXPECT_EQ(tv::g_PartRefPosition, 4);
  EXPECT_EQ(tv::g_PartOffsetX, 1.25);
  EXPECT_EQ(tv::g_PartOffsetY, -3);
  EXPECT_EQ(tv::g_PartScaleTexts, 1);
  EXPECT_EQ(tv::g_PartLayerMode, 2);
  EXPECT_EQ(tv::g_PartAsGroup, 1);
  EXPECT_EQ(tv::g_PasteKeepSubfigs, 1);
}

TEST(PartSettingsSync, UnusableStoredValuesKeepTheDefaults) {
  struct Case {
    const char* key;
    const char* text;
  };
  const Case cases[] = {{"Part_Factor", "0 2"},  {"Part_Factor", "1e400 1"}, {"Part_Position", "9"},
                        {"Part_Position", "-2"}, {"Part_Layer", "7"},        {"Part_Angle", "nan"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.text);
    Fixture f;
    f.profile.WriteString("Papers", c.key, c.text);
    f.Load();
    EXPECT_EQ(tv::g_PartXFactor, 1);
    EXPECT_EQ(tv::g_PartYFactor, 1);
    EXPECT_EQ(tv::g_PartRefPosition, -1);
    EXPECT_EQ(tv::g_PartLayerMode, 0);
    EXPECT_EQ(tv::g_PartAngle, 0);
  }
}

TEST(PartSettingsSync, PenMapAndFigureDrag) {
  Fixture f;
  f.Load();
  // The profile's defaults reach the pen map at start-up.
  EXPECT_EQ(tv::g_JwsPenMap.color, (std::array<int, 8>{7, 3, 2, 1, 5, 6, 9, 11}));
  EXPECT_EQ(tv::g_PartFigureDrag, 1);
  tv::g_JwsPenMap.color[2] = 40;
  tv::g_JwsPenMap.width[5] = 4;
  tv::PartPenMapToProfile(f.app);
  f.app.LoadSaveSettings(tv::kGroupPartColors);
  f.app.values.displays.Fig_Drag = 0;
  f.app.LoadSaveSettings(tv::kGroupDragDisplay);
  EXPECT_EQ(tv::g_PartFigureDrag, 0);

  PartGlobalsToDefaults();
  f.profile.Reload();
  f.Load();
  EXPECT_EQ(tv::g_JwsPenMap.color[2], 40);
  EXPECT_EQ(tv::g_JwsPenMap.width[5], 4);
  EXPECT_EQ(tv::g_PartFigureDrag, 0);
}

}  // namespace
