// The program's session feeds the number tables: an axis angle taken by
// its dialog goes to the angle history.
#include <gtest/gtest.h>

#include "cad/engine/number_input.h"
#include "cad/session/draw_session.h"

namespace tv {
namespace {

TEST(SessionNumberHistory, AxisAngleGoesToTheAngleHistory) {
  ResetNumberTables();
  EngineHost host;
  ProgramSettings settings;
  DrawSession s({host, settings, nullptr, DrawSession::Wiring::Program, nullptr, nullptr, nullptr});
  const auto& add = s.axisCommands.Hooks().addAngleHistory;
  ASSERT_TRUE(static_cast<bool>(add));
  add("30:30");
  EXPECT_EQ(NumberComboTexts(kNumAngle).front(), "30.5");
  add("abc");  // no angle: nothing
  EXPECT_EQ(NumberComboTexts(kNumAngle).front(), "30.5");
  ResetNumberTables();
}

}  // namespace
}  // namespace tv
