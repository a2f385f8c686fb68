#include <gtest/gtest.h>

#include "cad/annotation/text_entry.h"
#include "tests/cad/engine/harness/engine_harness.h"

namespace tv {
namespace {

// The text typed for a command lives until that command ends.
TEST(TextEntrySession, CommandEndFreesThePendingText) {
  harness::EngineHarness h;
  h.engine.BeginCommand(33211, 32821);  // broken line
  TextSetPending("abc");
  h.engine.EndCommand(true);
  EXPECT_FALSE(g_PendingText.has_value());
}

}  // namespace
}  // namespace tv
