// The command traits as the mouse input and the click dispatcher read them:
// angle-drag kinds, fence rules and angle targets, written out independently
// of the traits table.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "cad/engine/dispatch_tables.h"
#include "cad/engine/mouse_input.h"

namespace tv {
namespace {

// The angle-drag kind of every command with an option-bar angle, and the
// commands whose drags become fence lines, written out independently of the
// command traits.
TEST(CommandTraits, AngleDragKindsAndFenceRules) {
  const std::set<int> fold = {32799, 32800, 32850, 32851, 32894, 32895, 32908, 33140,
                              33168, 33191, 33207, 33211, 33356, 33357, 33487, 33499};
  const std::set<int> foldFreeText = {32922, 32923, 32960, 33095};
  const std::set<int> limit90 = {32831, 32832, 32833, 32834, 32933, 33076};
  const std::set<int> freeKind = {32852, 32872, 32898, 32899, 32911, 32918, 32956, 32971,
                                  32976, 33116, 33155, 33446, 33460, 33461, 33462};
  const std::map<int, int> fence = {{32843, 2}, {32844, 2}, {32845, 2}, {32846, 2},
                                    {32857, 2}, {33420, 2}, {32859, 3}, {32860, 3}};
  for (int command = 32768; command < 33600; ++command) {
    for (int method : {0, 1}) {
      for (int mode : {0, 2}) {
        int kind = 99;
        double lower = 99;
        const bool starts = AngleDragKind(command, method, mode, &kind, &lower);
        int wantKind = 99;
        double wantLower = 0;
        bool want = true;
        if (fold.count(command) || (foldFreeText.count(command) && method == 0)) wantKind = 1;
        else if (limit90.count(command)) wantKind = -1, wantLower = -90;
        else if (command == 33447) wantKind = -1;
        else if (freeKind.count(command) || (command == 33117 && mode == 0)) wantKind = 0;
        else want = false;
        ASSERT_EQ(starts, want) << command << " " << method << " " << mode;
        if (!want) continue;
        EXPECT_EQ(kind, wantKind) << command;
        EXPECT_EQ(lower, wantLower) << command;
      }
    }
    int minStep = 0;
    const auto it = fence.find(command);
    ASSERT_EQ(IsFenceCommand(command, &minStep), it != fence.end()) << command;
    if (it != fence.end()) {
      EXPECT_EQ(minStep, it->second) << command;
    }
  }
  EXPECT_EQ(DragAngleTargetOf(33487), DragAngleTarget::LineDirection);
  EXPECT_EQ(DragAngleTargetOf(33207), DragAngleTarget::MoveDirection);
  EXPECT_EQ(DragAngleTargetOf(32922), DragAngleTarget::TextDirection);
  EXPECT_EQ(DragAngleTargetOf(32850), DragAngleTarget::LeaderDirection);
  EXPECT_EQ(DragAngleTargetOf(33191), DragAngleTarget::Own);
  EXPECT_EQ(DragAngleTargetOf(12345), DragAngleTarget::Own);
}

}  // namespace
}  // namespace tv
