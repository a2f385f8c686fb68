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

void PartSettingsToDefaults(tv::PartSettings& part) { part = tv::PartSettings{}; }

struct Fixture {
  TempFolder tmp;
  cw::Profile profile{"Tevara7", tmp.Path() / "config"};
  FakeHost host;
  DrawAppSettings app{profile, host};
  tv::PartSettings& part = app.program.part;
  Fixture() {
    PartSettingsToDefaults(part);
    app.programFolder = tmp.Path() / "prog";
    app.dataFolder = tmp.Path() / "data";
    app.backupFolder = tmp.Str("backup/");
  }
  void Load() {
    app.LoadEarlySettings();
    app.LoadSaveSettings(0);
  }
};

TEST(PartSettingsSync, PlacementSettingsSurviveARestart) {
  Fixture f;
  f.Load();
  f.part.PartAngle = 30;
  f.part.PartXFactor = 2;
  f.part.PartYFactor = -0.5;
  f.part.PartRefPosition = 4;
  f.part.PartOffsetX = 1.25;
  f.part.PartOffsetY = -3;
  f.part.PartScaleTexts = 1;
  f.part.PartLayerMode = 2;
  f.part.PartAsGroup = 1;
  f.part.PasteKeepSubfigs = 1;
  tv::PartPlacementToProfile(f.app);
  f.app.LoadSaveSettings(tv::kGroupPartPlacement);
  EXPECT_EQ(f.profile.GetString("Papers", "Part_Factor", ""), "2 -0.5");

  PartSettingsToDefaults(f.part);
  f.profile.Reload();
  f.Load();
  EXPECT_EQ(f.part.PartAngle, 30);
  EXPECT_EQ(f.part.PartXFactor, 2);
  EXPECT_EQ(f.part.PartYFactor, -0.5);
  EXPECT_EQ(f.part.PartRefPosition, 4);
  EXPECT_EQ(f.part.PartOffsetX, 1.25);
  EXPECT_EQ(f.part.PartOffsetY, -3);
  EXPECT_EQ(f.part.PartScaleTexts, 1);
  EXPECT_EQ(f.part.PartLayerMode, 2);
  EXPECT_EQ(f.part.PartAsGroup, 1);
  EXPECT_EQ(f.part.PasteKeepSubfigs, 1);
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
    EXPECT_EQ(f.part.PartXFactor, 1);
    EXPECT_EQ(f.part.PartYFactor, 1);
    EXPECT_EQ(f.part.PartRefPosition, -1);
    EXPECT_EQ(f.part.PartLayerMode, 0);
    EXPECT_EQ(f.part.PartAngle, 0);
  }
}

TEST(PartSettingsSync, PenMapAndFigureDrag) {
  Fixture f;
  f.Load();
  // The profile's defaults reach the pen map at start-up.
  EXPECT_EQ(f.part.JwsPenMap.color, (std::array<int, 8>{7, 3, 2, 1, 5, 6, 9, 11}));
  EXPECT_EQ(f.part.PartFigureDrag, 1);
  f.part.JwsPenMap.color[2] = 40;
  f.part.JwsPenMap.width[5] = 4;
  tv::PartPenMapToProfile(f.app);
  f.app.LoadSaveSettings(tv::kGroupPartColors);
  f.app.values.displays.Fig_Drag = 0;
  f.app.LoadSaveSettings(tv::kGroupDragDisplay);
  EXPECT_EQ(f.part.PartFigureDrag, 0);

  PartSettingsToDefaults(f.part);
  f.profile.Reload();
  f.Load();
  EXPECT_EQ(f.part.JwsPenMap.color[2], 40);
  EXPECT_EQ(f.part.JwsPenMap.width[5], 4);
  EXPECT_EQ(f.part.PartFigureDrag, 0);
}

}  // namespace
