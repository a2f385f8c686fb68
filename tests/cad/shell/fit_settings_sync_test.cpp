// The fitting settings between the profile and the settings the fitting
// commands read: they survive a restart; stored values out of range keep
// the defaults.
#include <gtest/gtest.h>

#include "cad/parts/fit_draw.h"
#include "cad/shell/settings/app_settings.h"
#include "cad/shell/settings/fit_settings_sync.h"
#include "cad/shell/settings/settings_table.h"
#include "shell_test_util.h"

using namespace shelltest;
using tv::DrawAppSettings;

namespace {

// Takes the fitting settings through a profile in a temporary folder and back, checking the
// defaults, a save followed by a simulated restart, and stored values that cannot be used. Load
// stands for a program start: the early settings first, then the rest with group 0. To save, a
// test changes the settings in memory, passes them to the profile with FitSettingsToProfile and
// calls LoadSaveSettings with the fitting group.
struct Fixture {
  TempFolder tmp;
  cw::Profile profile{"Tevara7", tmp.Path() / "config"};
  FakeHost host;
  DrawAppSettings app{profile, host};
  Fixture() {
    app.program.Fit = tv::FitSettings{};
    app.programFolder = tmp.Path() / "prog";
    app.dataFolder = tmp.Path() / "data";
    app.backupFolder = tmp.Str("backup/");
  }
  void Load() {
    app.LoadEarlySettings();
    app.LoadSaveSettings(0);
  }
};

TEST(FitSettingsSync, DefaultsWithoutAProfile) {
  Fixture f;
  f.Load();
  EXPECT_EQ(f.app.program.Fit.depth, 75);
  EXPECT_EQ(f.app.program.Fit.frameWidth, 35);
  EXPECT_EQ(f.app.program.Fit.innerWidth, 1800);
  EXPECT_EQ(f.app.program.Fit.basePoint, 1);
  EXPECT_EQ(f.app.program.Fit.elevBaseY, 4);
}

TEST(FitSettingsSync, SettingsSurviveARestart) {
  Fixture f;
  f.Load();
  // The new values differ from the defaults checked in the test above, so a setting lost on the
  // way would show. A distance of 0 and a negative angle are valid and must survive.
  f.app.program.Fit.depth = 120;
  f.app.program.Fit.frameWidth = 40.5;
  f.app.program.Fit.innerWidth = 900;
  f.app.program.Fit.distance = 0;
  f.app.program.Fit.elevWidth = 600;
  f.app.program.Fit.elevHeight = 2000;
  f.app.program.Fit.elevAngle = -30;
  f.app.program.Fit.innerByMouse = 1;
  f.app.program.Fit.twoPoint = 1;
  f.app.program.Fit.core = 3;
  f.app.program.Fit.basePoint = 0;
  f.app.program.Fit.flip = 1;
  f.app.program.Fit.elevMode = 2;
  f.app.program.Fit.elevBaseX = 2;
  f.app.program.Fit.elevUpDown = 1;
  // Copied because the settings in memory are reset before the comparison.
  const tv::FitSettings saved = f.app.program.Fit;
  tv::FitSettingsToProfile(f.app);
  f.app.LoadSaveSettings(tv::kGroupFitting);
  // Nine numbers parted by blanks: depth, frame width, inner width and distance, two values this
  // test leaves alone (75 75), then width, height and angle of the elevation.
  EXPECT_EQ(f.profile.GetString("Papers", "Fit_Size", ""), "120 40.5 900 0 75 75 600 2000 -30");

  // Resetting the settings and rereading the profile make sure that the values compared below come
  // from what was stored.
  f.app.program.Fit = tv::FitSettings{};
  f.profile.Reload();
  f.Load();
  EXPECT_EQ(f.app.program.Fit.depth, saved.depth);
  EXPECT_EQ(f.app.program.Fit.frameWidth, saved.frameWidth);
  EXPECT_EQ(f.app.program.Fit.innerWidth, saved.innerWidth);
  EXPECT_EQ(f.app.program.Fit.elevHeight, saved.elevHeight);
  EXPECT_EQ(f.app.program.Fit.elevAngle, saved.elevAngle);
  EXPECT_EQ(f.app.program.Fit.innerByMouse, 1);
  EXPECT_EQ(f.app.program.Fit.twoPoint, 1);
  EXPECT_EQ(f.app.program.Fit.core, 3);
  EXPECT_EQ(f.app.program.Fit.basePoint, 0);
  EXPECT_EQ(f.app.program.Fit.flip, 1);
  EXPECT_EQ(f.app.program.Fit.elevMode, 2);
  EXPECT_EQ(f.app.program.Fit.elevBaseX, 2);
  EXPECT_EQ(f.app.program.Fit.elevUpDown, 1);
}

TEST(FitSettingsSync, UnusableStoredValuesKeepTheDefaults) {
  Fixture f;
  // Same order as the line written by a save: depth 0, frame width -5, inner width 1e9, distance
  // -1, elevation width 0 and angle 400 are each refused. Zero is unusable as a depth although it
  // is a valid distance.
  f.profile.WriteString("Papers", "Fit_Size", "0 -5 1e9 -1 nan 75 0 0 400");
  f.profile.WriteString("Papers", "Fit_Mode", "2 -1 5 9 3 2 2 3 5 -1 2 2");
  f.Load();
  // The expected values come from a default-constructed object, so this test need not change when
  // a default does.
  const tv::FitSettings d;
  EXPECT_EQ(f.app.program.Fit.depth, d.depth);
  EXPECT_EQ(f.app.program.Fit.frameWidth, d.frameWidth);
  EXPECT_EQ(f.app.program.Fit.innerWidth, d.innerWidth);
  EXPECT_EQ(f.app.program.Fit.distance, d.distance);
  EXPECT_EQ(f.app.program.Fit.elevWidth, d.elevWidth);
  EXPECT_EQ(f.app.program.Fit.elevAngle, d.elevAngle);
  EXPECT_EQ(f.app.program.Fit.innerByMouse, d.innerByMouse);
  EXPECT_EQ(f.app.program.Fit.core, d.core);
  EXPECT_EQ(f.app.program.Fit.basePoint, d.basePoint);
  EXPECT_EQ(f.app.program.Fit.elevMode, d.elevMode);
  EXPECT_EQ(f.app.program.Fit.elevBaseY, d.elevBaseY);
}

}  // namespace
