#include <gtest/gtest.h>

#include "cad/annotation/text_entry.h"
#include "tests/cad/engine/harness/engine_harness.h"

namespace tv {
namespace {

// The text typed for a command lives until that command ends.
TEST(TextEntrySession, CommandEndFreesThePendingText) {
  harness::EngineHarness h;
  h.engine.BeginCommand(33211, 32821);  // broken line
  TextSetPending(h.engine.State().pendingText, "abc");
  h.engine.EndCommand(true);
  EXPECT_FALSE(h.engine.State().pendingText.has_value());
}

}  // namespace
}  // namespace tv
