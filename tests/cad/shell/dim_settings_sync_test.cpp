// The dimension settings the commands read, loaded from and written back
// through the profile, and the user copy that new drawings go back to.
#include <gtest/gtest.h>

#include <cmath>

#include "cad/annotation/dim_geometry.h"
#include "cad/annotation/dim_settings.h"
#include "cad/shell/settings/app_settings.h"
#include "cad/shell/settings/dim_settings_sync.h"
#include "cad/shell/settings/settings_table.h"
#include "shell_test_util.h"

using namespace shelltest;
using tv::DimSettings;
using tv::DrawAppSettings;

namespace {

struct Fixture {
  TempFolder tmp;
  cw::Profile profile{"Tevara7", tmp.Path() / "config"};
  FakeHost host;
  DrawAppSettings app{profile, host};
  Fixture() {
    app.programFolder = tmp.Path() / "prog";
    app.dataFolder = tmp.Path() / "data";
    app.backupFolder = tmp.Str("backup/");
  }
  // Can be called repeatedly: it reads the same profile each time, so a second call sees whatever
  // a group write stored in between.
  void Load() {
    app.LoadEarlySettings();
    app.LoadSaveSettings(0);
  }
};

TEST(DimSettingsSync, DefaultsAfterALoadOfAnEmptyProfile) {
  Fixture f;
  f.app.program.dim.Make = 7;  // anything the load must replace
  f.Load();
  const DimSettings& s = f.app.program.dim;
  const DimSettings def;
  EXPECT_EQ(s.Make, 1);
  EXPECT_EQ(s.Make_Label, 1);
  EXPECT_EQ(s.Make_Balloon, 1);
  EXPECT_EQ(s.Extend, 10);
  EXPECT_EQ(s.work, def.work);
  // Both copies start from the same stored values; they part only when a drawing brings its own.
  EXPECT_EQ(s.user, def.work);
  EXPECT_EQ(s.work.Gap, 0.5);
  EXPECT_EQ(s.work.Length[1], 50);
  EXPECT_EQ(s.work.Length[2], 30);
  EXPECT_EQ(s.work.ArrowLength, 3);
  EXPECT_EQ(s.work.ArrowAngle, 15);
  EXPECT_EQ(s.work.Arrow_Type[6], 2);
  EXPECT_EQ(s.LengthTail[1], 10);
  EXPECT_EQ(s.Length_Fix, 1);
  EXPECT_EQ(s.LengthAngleMode, 0);
  EXPECT_EQ(s.Arrow_Factor[0], 0);
  EXPECT_EQ(s.Arrow_Factor[11], 0.5);
  EXPECT_EQ(s.UpLeft, 1);
  EXPECT_EQ(s.TypeA, 1);
  EXPECT_EQ(s.Type2[0], 2);
  EXPECT_EQ(s.Length_T, 0.5);
  EXPECT_EQ(s.Length_D, 20);
  EXPECT_EQ(s.Balloon, 5);
  EXPECT_EQ(s.LR, 1);
  EXPECT_EQ(s.Text_L, 0);
  EXPECT_EQ(s.Scale, 0);
}

TEST(DimSettingsSync, StoredValuesReachTheCommandsAndTheArrowShape) {
  Fixture f;
  f.Load();
  {
    // This is the profile side. The edits reach program.dim through the group writes and the
    // reload, not by themselves.
    auto& M = f.app.values.dimensions;
    M.block.Gap = 1.5;
    M.block.Arrow_Type[0] = 5;
    M.LengthAngleMode = 1;
    // The first element is the arrow's length and the second its angle in degrees.
    M.block.LengthAngle[0] = 6;
    M.block.LengthAngle[1] = 30;
    M.Kanji = 1;
    M.LR = 3;
    f.app.LoadSaveSettings(tv::kGroupDimensions);
    f.app.LoadSaveSettings(tv::kGroupLabels);
  }
  // Wipes the live settings, so the checks below can pass only if the reload brings the values
  // back.
  f.app.program.dim = DimSettings{};
  f.Load();
  EXPECT_EQ(f.app.program.dim.work.Gap, 1.5);
  EXPECT_EQ(f.app.program.dim.user.Gap, 1.5);
  EXPECT_EQ(f.app.program.dim.work.Arrow_Type[0], 5);
  EXPECT_EQ(f.app.program.dim.Kanji, 1);
  EXPECT_EQ(f.app.program.dim.LR, 3);
  const tv::ArrowUnitOutline shape = tv::ArrowUnitShape(3, f.app.program.dim);
  // -6 * cos(30°) is about -5.196, so the length and angle pair shapes the arrow instead of the
  // default length 3 and angle 15.
  EXPECT_NEAR(shape.points[0].x, -6 * std::cos(30 * 3.14159265358979 / 180), 1e-6);
}

TEST(DimSettingsSync, ADrawingsOwnValuesGiveWayToTheUserCopy) {
  Fixture f;
  f.Load();
  f.app.program.dim.work.Gap = 3;  // a drawing's own value
  f.app.program.dim.work.Unders[2] = 2;
  // Copies user over work without reading the profile, so the drawing's 3 and 2 go back to the
  // loaded 0.5 and 0.
  tv::DimSettingsRestoreUserCopy(f.app.program.dim);
  EXPECT_EQ(f.app.program.dim.work.Gap, 0.5);
  EXPECT_EQ(f.app.program.dim.work.Unders[2], 0);
}

TEST(DimSettingsSync, AGroupWriteRefreshesTheUserCopy) {
  Fixture f;
  f.Load();
  // Changed on the profile side only. One group write has to carry it to work, user and the
  // snapshot together.
  f.app.values.dimensions.block.ZeroCut = 1;
  f.app.LoadSaveSettings(tv::kGroupDimensions);
  EXPECT_EQ(f.app.program.dim.work.ZeroCut, 1);
  EXPECT_EQ(f.app.program.dim.user.ZeroCut, 1);
  EXPECT_EQ(f.app.dimSnapshot.ZeroCut, 1);
}

TEST(DimSettingsSync, OptionBarValuesChangedByCommandsAreWrittenAtExit) {
  Fixture f;
  f.Load();
  f.app.program.dim.Type2[1] = 7;
  f.app.program.dim.Length_D = 35;
  // The live Length_T is still the loaded 0.5, so writing every live value back would wipe out
  // 2.5. Only live values that a command changed, such as Length_D, may replace the profile side.
  f.app.values.dimensions.Length_T = 2.5;  // set on the profile copy directly
  f.app.LoadSaveSettings(tv::kGroupGeneral);
  EXPECT_EQ(f.app.values.dimensions.Type2[1], 7);
  EXPECT_EQ(f.app.values.dimensions.Length_D, 35);
  EXPECT_EQ(f.app.values.dimensions.Length_T, 2.5);
  f.app.program.dim = DimSettings{};
  f.Load();
  EXPECT_EQ(f.app.program.dim.Type2[1], 7);
  EXPECT_EQ(f.app.program.dim.Length_T, 2.5);
}

TEST(DimSettingsSync, EachApplicationKeepsItsOwnSettingsAndOptionBarValues) {
  // Both applications exist at the same time, so settings kept in a shared global would show up as
  // b's values in a.
  Fixture a, b;
  a.Load();
  b.Load();
  // A command of b changes its option-bar values; a's stay as loaded.
  b.app.program.dim.Length_D = 35;
  b.app.program.dim.work.Gap = 3;
  EXPECT_EQ(a.app.program.dim.Length_D, 20);
  EXPECT_EQ(a.app.program.dim.work.Gap, 0.5);
  // a is written after b has changed, and still has to store its own 20.
  a.app.LoadSaveSettings(tv::kGroupGeneral);
  b.app.LoadSaveSettings(tv::kGroupGeneral);
  EXPECT_EQ(a.app.values.dimensions.Length_D, 20);
  EXPECT_EQ(b.app.values.dimensions.Length_D, 35);
}

TEST(DimSettingsSync, ScaleChoiceFollowsTheScaleOptions) {
  Fixture f;
  f.Load();
  f.app.SetScaleOptions(2);
  EXPECT_EQ(f.app.program.dim.Scale, 2);
  EXPECT_EQ(f.app.program.dim.Write_Scale, 2);
  // A negative option has no scale to select and ends up as 0.
  f.app.SetScaleOptions(-1);
  EXPECT_EQ(f.app.program.dim.Scale, 0);
}

}  // namespace
