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

struct Fixture {
  TempFolder tmp;
  cw::Profile profile{"Tevara7", tmp.Path() / "config"};
  FakeHost host;
  DrawAppSettings app{profile, host};
  Fixture() {
    tv::g_Fit = tv::FitSettings{};
    app.programFolder = tmp.Path() / "prog";
    app.dataFolder = tmp.Path() / "data";
    app.backupFolder = tmp.Str("backup/");
  }
  ~Fixture() { tv::g_Fit = tv::FitSettings{}; }
  void Load() {
    app.LoadEarlySettings();
    app.LoadSaveSettings(0);
  }
};

TEST(FitSettingsSync, DefaultsWithoutAProfile) {
  Fixture f;
  f.Load();
  EXPECT_EQ(tv::g_Fit.depth, 75);
  EXPECT_EQ(tv::g_Fit.frameWidth, 35);
  EXPECT_EQ(tv::g_Fit.innerWidth, 1800);
  EXPECT_EQ(tv::g_Fit.basePoint, 1);
  EXPECT_EQ(tv::g_Fit.elevBaseY, 4);
}

TEST(FitSettingsSync, SettingsSurviveARestart) {
  Fixture f;
  f.Load();
  tv::g_Fit.depth = 120;
  tv::g_Fit.frameWidth = 40.5;
  tv::g_Fit.innerWidth = 900;
  tv::g_Fit.distance = 0;
  tv::g_Fit.elevWidth = 600;
  tv::g_Fit.elevHeight = 2000;
  tv::g_Fit.elevAngle = -30;
  tv::g_Fit.innerByMouse = 1;
  tv::g_Fit.twoPoint = 1;
  tv::g_Fit.core = 3;
  tv::g_Fit.basePoint = 0;
  tv::g_Fit.flip = 1;
  tv::g_Fit.elevMode = 2;
  tv::g_Fit.elevBaseX = 2;
  tv::g_Fit.elevUpDown = 1;
  const tv::FitSettings saved = tv::g_Fit;
  tv::FitSettingsToProfile(f.app);
  f.app.LoadSaveSettings(tv::kGroupFitting);
  EXPECT_EQ(f.profile.GetString("Papers", "Fit_Size", ""), "120 40.5 900 0 75 75 600 2000 -30");

  tv::g_Fit = tv::FitSettings{};
  f.profile.Reload();
  f.Load();
  EXPECT_EQ(tv::g_Fit.depth, saved.depth);
  EXPECT_EQ(tv::g_Fit.frameWidth, saved.frameWidth);
  EXPECT_EQ(tv::g_Fit.innerWidth, saved.innerWidth);
  EXPECT_EQ(tv::g_Fit.elevHeight, saved.elevHeight);
  EXPECT_EQ(tv::g_Fit.elevAngle, saved.elevAngle);
  EXPECT_EQ(tv::g_Fit.innerByMouse, 1);
  EXPECT_EQ(tv::g_Fit.twoPoint, 1);
  EXPECT_EQ(tv::g_Fit.core, 3);
  EXPECT_EQ(tv::g_Fit.basePoint, 0);
  EXPECT_EQ(tv::g_Fit.flip, 1);
  EXPECT_EQ(tv::g_Fit.elevMode, 2);
  EXPECT_EQ(tv::g_Fit.elevBaseX, 2);
  EXPECT_EQ(tv::g_Fit.elevUpDown, 1);
}

TEST(FitSettingsSync, UnusableStoredValuesKeepTheDefaults) {
  Fixture f;
  f.profile.WriteString("Papers", "Fit_Size", "0 -5 1e9 -1 nan 75 0 0 400");
  f.profile.WriteString("Papers", "Fit_Mode", "2 -1 5 9 3 2 2 3 5 -1 2 2");
  f.Load();
  const tv::FitSettings d;
  EXPECT_EQ(tv::g_Fit.depth, d.depth);
  EXPECT_EQ(tv::g_Fit.frameWidth, d.frameWidth);
  EXPECT_EQ(tv::g_Fit.innerWidth, d.innerWidth);
  EXPECT_EQ(tv::g_Fit.distance, d.distance);
  EXPECT_EQ(tv::g_Fit.elevWidth, d.elevWidth);
  EXPECT_EQ(tv::g_Fit.elevAngle, d.elevAngle);
  EXPECT_EQ(tv::g_Fit.innerByMouse, d.innerByMouse);
  EXPECT_EQ(tv::g_Fit.core, d.core);
  EXPECT_EQ(tv::g_Fit.basePoint, d.basePoint);
  EXPECT_EQ(tv::g_Fit.elevMode, d.elevMode);
  EXPECT_EQ(tv::g_Fit.elevBaseY, d.elevBaseY);
}

}  // namespace
