// Undo while a command runs: Ctrl+Z steps the command back, and at its
// first step it undoes the drawing's log, down to the first step, without
// ending the command; 元に戻す is enabled exactly while it has something to
// do.

#include <gtest/gtest.h>

#include <vector>

#include "cad/commands/delete_commands.h"
#include "cad/commands/move_commands.h"
#include "cad/commands/offset_commands.h"
#include "cad/commands/shape_commands.h"
#include "cad/commands/shape_options.h"
#include "cad/commands/trim_commands.h"
#include "cad/session/draw_session.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv::cmdtest {
namespace {

struct UndoFixture : CommandFixture {
  UndoFixture() {
    ResetMoveOptions(opts);
    Route(*s.shapeCommands);
    Route(*s.offsetCommands);
    Route(*s.trimCommands);
    Route(*s.moveCommands);
    Route(*s.deleteCommands);
  }
  ~UndoFixture() { ResetMoveOptions(opts); }
  // 元に戻す as the menu and tool bar see it.
  bool UndoEnabled() const { return doc.OnUpdateEditUndo(); }
  bool Empty() { return Snap() == Snapshot{}; }
  // Four steps of drawing: two lines, an offset of the first, a rectangle.
  void Draw() {
    cmd(ID_TWO_POINT_LINE);
    click(0, 0);
    click(100, 0);
    click(50, -50);
    click(50, 50);
    s.settings.edit.OffsetDistance1 = 10;
    s.settings.edit.OffsetDistance2 = 0;
    cmd(ID_OFFSET);
    click(10, 0);
    finish();
    cmd(ID_RECTANGLE);
    click(200, 0);
    click(250, 30);
  }
};

TEST(UndoWhileACommandRuns, TheIssuesSequenceUndoesEverythingAndTheTrimKeepsRunning) {
  UndoFixture f;
  f.cmd(ID_TWO_POINT_LINE);
  f.click(0, 0);
  f.click(100, 0);
  f.click(50, -50);
  f.click(50, 50);
  f.s.settings.edit.OffsetDistance1 = 10;
  f.cmd(ID_OFFSET);
  f.click(10, 0);
  f.finish();
  f.cmd(ID_TRIM);
  f.click(20, 0);
  f.click(50, 30);
  ASSERT_FALSE(f.Empty());
  for (int i = 0; i < 8 && !f.Empty(); ++i) {
    EXPECT_TRUE(f.UndoEnabled()) << i;
    f.back();
  }
  EXPECT_TRUE(f.Empty());
  EXPECT_EQ(f.h.command(), ID_TRIM);
  EXPECT_EQ(f.step(), 1);
  EXPECT_FALSE(f.UndoEnabled());
  // Every undone step is there to redo.
  f.doc.OnEditRedo();
  EXPECT_FALSE(f.Empty());
}

TEST(UndoWhileACommandRuns, EveryCommandReachesTheFirstStepOfTheDrawing) {
  for (const int command : {ID_TWO_POINT_LINE, ID_CONTINUOUS_LINE, ID_OFFSET, ID_TRIM,
                            ID_RECTANGLE, ID_DELETE_FIGURES, ID_ROTATE_COPY, ID_FREE_MOVE}) {
    SCOPED_TRACE(command);
    UndoFixture f;
    f.Draw();
    f.cmd(command);
    const int running = f.h.command();  // 回転コピー may run as its by-points form
    ASSERT_NE(running, 0);
    ASSERT_FALSE(f.Empty());
    for (int i = 0; i < 12 && !f.Empty(); ++i) {
      ASSERT_TRUE(f.UndoEnabled()) << i;
      f.back();
    }
    EXPECT_TRUE(f.Empty());
    EXPECT_EQ(f.h.command(), running);
    EXPECT_FALSE(f.UndoEnabled());
    // With nothing left an undo changes nothing and ends nothing.
    f.back();
    EXPECT_TRUE(f.Empty());
    EXPECT_EQ(f.h.command(), running);
  }
}

TEST(UndoWhileACommandRuns, TwoPointLineTakesBackOneLineAtATime) {
  UndoFixture f;
  f.cmd(ID_TWO_POINT_LINE);
  for (int i = 0; i < 3; ++i) {
    f.click(0, 10.0 * i);
    f.click(100, 10.0 * i);
  }
  ASSERT_EQ(f.LiveLines().size(), 3u);
  // Each undo at the first step takes a line back and asks again for its
  // end; the undo there drops the start point and is back at the first step.
  for (std::size_t left = 2; left + 1 > 0; --left) {
    ASSERT_EQ(f.step(), 1);
    f.back();
    EXPECT_EQ(f.LiveLines().size(), left);
    if (f.step() == 2) f.back();
    if (left == 0) break;
  }
  EXPECT_TRUE(f.LiveLines().empty());
  EXPECT_EQ(f.h.command(), ID_TWO_POINT_LINE);
  EXPECT_FALSE(f.UndoEnabled());
}

}  // namespace
}  // namespace tv::cmdtest
