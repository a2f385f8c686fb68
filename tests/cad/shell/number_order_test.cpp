// "Displays" "Number_Table": the number combos' display order through the
// profile.
#include <gtest/gtest.h>

#include "cad/engine/number_input.h"
#include "cad/shell/settings/app_settings.h"
#include "shell_test_util.h"

using namespace shelltest;

namespace {

// Number_Table is stored in a profile, loaded into the global number order, changed and saved,
// then loaded again through a second settings object. Stored 7 loads as order 1.
TEST(NumberOrderSetting, RoundTripsThroughTheProfile) {
  TempFolder tmp;
  const struct {
    int stored;
    int order;
  } cases[] = {{1, 1}, {0, 0}, {7, 1}};
  for (const auto& c : cases) {
    {
      cw::Profile profile{"Tevara7", tmp.Path() / "config"};
      ASSERT_TRUE(profile.WriteInt("Displays", "Number_Table", c.stored));
    }
    // Starting from the opposite order makes a load that does nothing fail: for stored 7 the
    // global begins at 0 and must become 1.
    tv::g_NumberOrder = 1 - c.order;
    cw::Profile profile{"Tevara7", tmp.Path() / "config"};
    FakeHost host;
    tv::DrawAppSettings app{profile, host};
    app.LoadSaveSettings(tv::kSettingsLoadAll);
    EXPECT_EQ(tv::g_NumberOrder, c.order) << c.stored;

    // The dialog's order goes into the setting, which the exit save writes.
    app.values.displays.Number_Table = 1 - c.order;
    app.LoadSaveSettings(tv::kGroupGeneral);
    cw::Profile again{"Tevara7", tmp.Path() / "config"};
    tv::DrawAppSettings reloaded{again, host};
    reloaded.LoadSaveSettings(tv::kSettingsLoadAll);
    EXPECT_EQ(tv::g_NumberOrder, 1 - c.order) << c.stored;
    app.program = tv::ProgramSettings{};
    reloaded.program = tv::ProgramSettings{};
  }
  // The order is global, so it is put back for the tests that follow.
  tv::g_NumberOrder = 0;
}

}  // namespace
