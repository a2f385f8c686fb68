// The hatch pitches and the real-size choice between the profile and the
// settings the hatch commands read.
#include <gtest/gtest.h>

#include "cad/annotation/hatch_settings.h"
#include "cad/shell/settings/app_settings.h"
#include "cad/shell/settings/hatch_settings_sync.h"
#include "shell_test_util.h"

using namespace shelltest;
using tv::DrawAppSettings;

namespace {

// Members are built in declaration order, and each needs the earlier ones: the profile lies in the
// temporary folder, and app takes the profile and the host. Reordering them would use members
// before they are constructed.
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
  // Call this after the profile entries are written, since it is what brings them into app.
  void Load() {
    app.LoadEarlySettings();
    app.LoadSaveSettings(0);
  }
};

TEST(HatchSettingsSync, ProfilePitchesReachTheCommandsAndUnusableOnesAreKept) {
  Fixture f;
  f.profile.WriteString("Displays", "Hat#3", "5,7.5");
  f.profile.WriteString("Displays", "Hat#0", "0,0");  // a pitch the engine cannot lay
  f.profile.WriteString("Displays", "Hat#8", "0.5,0");
  f.profile.WriteInt("Displays", "Hatting_Scale", 1);
  f.Load();
  EXPECT_EQ(f.app.program.hatch.patterns[3].pitch[0], 5);
  EXPECT_EQ(f.app.program.hatch.patterns[3].pitch[1], 7.5);
  // The pair 0,0 is refused and the default 10 stays, while pattern 8 shows that a zero in the
  // second place alone does not cause a refusal.
  EXPECT_EQ(f.app.program.hatch.patterns[0].pitch[0], 10);
  EXPECT_EQ(f.app.program.hatch.patterns[8].pitch[0], 0.5);
  EXPECT_EQ(f.app.program.hatch.Hatting_Scale, 1);
}

TEST(HatchSettingsSync, StoredDefaultsAndRealSizeGoBack) {
  Fixture f;
  f.Load();
  f.app.program.hatch.patterns[4].pitch[1] = 25;
  f.app.program.hatch.Hatting_Scale = 1;
  tv::HatchPitchesToProfile(f.app);
  f.app.LoadSaveSettings(24);
  // Only the second pitch was changed, so the default 10 is written beside it. Pattern 3, never
  // touched, is stored with its defaults too.
  EXPECT_EQ(f.profile.GetString("Displays", "Hat#4", ""), "10,25");
  EXPECT_EQ(f.profile.GetString("Displays", "Hat#3", ""), "10,10");
  EXPECT_EQ(f.app.values.displays.Hatting_Scale, 1);
}

}  // namespace
