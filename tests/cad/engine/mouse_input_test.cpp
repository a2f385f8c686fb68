// The view's input logic on a fake viewport: the drag threshold, the
// right-drag gestures, the two-button operations, the wheel, the split
// cells and the key table.
#include <gtest/gtest.h>

#include "view_input_fixture.h"

namespace tv {
namespace {

using test::ViewFixture;

// The comparison is made per axis, not on the diagonal length: 30,30 at threshold 30 is still a
// click although the pointer moved about 42 pixels, while 31,0 is a drag. A threshold of 0 turns
// one pixel into a drag, and a negative threshold must not turn a motionless press into one.
TEST(MouseInput, ThresholdIsInclusiveForClicks) {
  struct Case {
    int dx, dy, threshold;
    bool beyond;
  } cases[] = {
      {30, 30, 30, false}, {-30, 30, 30, false}, {31, 0, 30, true}, {0, -31, 30, true},
      {0, 0, 0, false},    {1, 0, 0, true},      {0, 0, -5, false}, {2, 2, 1, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BeyondThreshold(c.dx, c.dy, c.threshold), c.beyond)
        << c.dx << "," << c.dy << " t" << c.threshold;
}

TEST(MouseInput, LeftDragOfExactlyTheThresholdIsAClick) {
  // With two-button operations off a left drag beyond the threshold becomes
  // a view operation (command 2); exactly the threshold stays a click.
  for (int move : {30, 31}) {
    // A new fixture for each distance, so the second pass does not start from the command, button
    // and capture state that the first one left. The two distances lie on either side of the
    // fixture's default threshold of 30; changing that default breaks the test.
    ViewFixture f;
    f.settings.twoButtonOps = false;
    f.mouse.OnLButtonDown(MK_LBUTTON, 100, 100);
    f.mouse.OnMouseMove(MK_LBUTTON, 100 + move, 100 - move);
    // The command switches during the move, before any release. At 31 pixels the drag is already a
    // view operation, at 30 nothing has started yet.
    EXPECT_EQ(f.h.engine.nCommand, move == 30 ? 0 : kCmdViewDrag) << move;
    f.mouse.OnLButtonUp(0, 100 + move, 100 - move);
    // Both passes must end alike: the click never set a command, and the drag has to put back the
    // 0 that was there before it. The button flag and the mouse capture are dropped on either
    // path.
    EXPECT_EQ(f.h.engine.nCommand, 0);
    EXPECT_FALSE(f.mouse.leftDown);
    EXPECT_FALSE(f.port.capture);
  }
}

// The gesture works with the offset divided by the threshold, so a setting of 0 needs its own
// handling in the direct call, in the right-button path and in the left-button path. The three
// parts below go through them in that order.
TEST(MouseInput, ZeroThresholdNeverDividesByZero) {
  ViewFixture f;
  f.settings.dragThreshold = 0;
  const RightGesture g = RightDragGesture(5, 0, 0, kSnapEndOrCross, kSnapEndOrCross);
  EXPECT_EQ(g.mode, kSnapMidPoint);
  // There is no expectation on this right drag with Ctrl. It passes by running to the end, since
  // an integer division by zero would normally stop the whole test program.
  f.mouse.OnRButtonDown(MK_RBUTTON, 10, 10);
  f.mouse.OnMouseMove(MK_RBUTTON | MK_CONTROL, 13, 14);
  f.mouse.OnRButtonUp(MK_CONTROL, 13, 14);
  f.settings.twoButtonOps = false;
  f.mouse.OnLButtonDown(MK_LBUTTON, 10, 10);
  // One pixel is already beyond a threshold of 0, so this smallest possible move has to start the
  // view operation.
  f.mouse.OnMouseMove(MK_LBUTTON, 11, 10);
  EXPECT_EQ(f.h.engine.nCommand, kCmdViewDrag);
  f.mouse.OnLButtonUp(0, 11, 10);
  EXPECT_EQ(f.h.engine.nCommand, 0);
}

// The offsets become whole steps of the threshold, cut toward zero: 61,29 at 30 gives 2 and 0,
// which is still plain right, and -31,0 gives -1 and 0, plain left. Exactly 30 is already one step
// here, whereas BeyondThreshold still calls 30 a click.
TEST(MouseInput, RightGestureTableFirstMatchWins) {
  struct Case {
    int dx, dy;
    // Only the downward rows show the effect of these two. With sticky 32772 and current 32774 the
    // gesture goes back to 32772; when both are equal it toggles, 32772 to 32771 and 32771 to
    // 32772.
    int sticky, current;
    // A nonzero post is a command to be posted in addition to the mode. Within the threshold the
    // three results are 0, which means no gesture.
    int mode, cursor, post;
  } cases[] = {
      {60, 0, 32772, 32772, 32774, 148, 0},  // right: mid point
      {61, 29, 32772, 32772, 32774, 148, 0},  // b = 0 still
      {-31, 0, 32772, 32772, 32775, 147, 0},  // left: on figure
      {0, -30, 32772, 32772, 1, 204, 33122},  // up: two points
      {0, 45, 32772, 32772, 32771, 145, 0},  // down: the other of free and end point
      {0, 45, 32771, 32771, 32772, 146, 0},
      {0, 45, 32772, 32774, 32772, 146, 0},  // the sticky mode when it differs
      {-30, -30, 32772, 32772, 32879, 187, 0},  // up-left: circle 1/8
      {60, -30, 32772, 32772, 1, 203, 32776},  // a = 2, b = -1: up-right (grid)
      {-30, 30, 32772, 32772, 33224, 227, 0},  // down-left: centre
      {30, 30, 32772, 32772, 33188, 171, 0},  // down-right: text point
      {29, -29, 32772, 32772, 0, 0, 0},  // within the threshold
  };
  for (const Case& c : cases) {
    const RightGesture g = RightDragGesture(c.dx, c.dy, 30, c.sticky, c.current);
    EXPECT_EQ(g.mode, c.mode) << c.dx << "," << c.dy;
    EXPECT_EQ(g.cursor, c.cursor) << c.dx << "," << c.dy;
    EXPECT_EQ(g.postCommand, c.post) << c.dx << "," << c.dy;
  }
}

// The same 80 pixel drag to the right is made with and without Ctrl. With the selector at 1, Ctrl
// chooses panning; without the key the movement is read as a snap gesture.
TEST(MouseInput, RightDragPansWithTheCtrlSelectorElseSnaps) {
  {
    ViewFixture f;
    f.settings.panCtrlSelector = 1;
    // Taken by value before the drag, because panning changes the window in place and the test
    // needs the old edges to compare with.
    const ViewWindow before = f.mem.view;
    f.mouse.OnRButtonDown(MK_RBUTTON, 400, 300);
    f.mouse.OnMouseMove(MK_RBUTTON | MK_CONTROL, 480, 300);
    EXPECT_TRUE(f.mouse.panning);
    EXPECT_TRUE(f.port.panActive);
    f.mouse.OnRButtonUp(MK_CONTROL, 480, 300);
    EXPECT_FALSE(f.port.panActive);
    EXPECT_LT(f.mem.view.x1, before.x1);  // the picture followed the pointer to the right
    // The pointer moved only sideways, so the vertical edge must not even pick up a rounding
    // error.
    EXPECT_DOUBLE_EQ(f.mem.view.y1, before.y1);
    // A pan must not also count as a gesture: the snap mode stays as it was, and the release does
    // not open the context menu.
    EXPECT_EQ(f.snap.nSnapMode, kSnapEndOrCross);
    EXPECT_EQ(f.port.menus, 0);
  }
  {
    ViewFixture f;
    f.settings.panCtrlSelector = 1;
    const ViewWindow before = f.mem.view;
    f.mouse.OnRButtonDown(MK_RBUTTON, 400, 300);
    f.mouse.OnMouseMove(MK_RBUTTON, 480, 300);
    EXPECT_FALSE(f.mouse.panning);
    // 80 pixels at the default threshold of 30 make 2 steps to the right and 0 vertically, the mid
    // point row of the gesture table. The mode is set during the move and stays after the release.
    EXPECT_EQ(f.snap.nSnapMode, kSnapMidPoint);
    f.mouse.OnRButtonUp(0, 480, 300);
    EXPECT_EQ(f.mem.view, before);
    EXPECT_EQ(f.snap.nSnapMode, kSnapMidPoint);
    EXPECT_EQ(f.port.menus, 0);  // a gesture ends the release
  }
  {
    // Up-right posts the grid command once, however often the pointer moves.
    ViewFixture f;
    // The pan selector is left at its default here, so Ctrl does not start a pan and the gesture
    // goes through. The two moves give 60,-40 and 70,-50, both 2 steps right and 1 up, the same
    // gesture twice.
    f.mouse.OnRButtonDown(MK_RBUTTON, 400, 300);
    f.mouse.OnMouseMove(MK_RBUTTON | MK_CONTROL, 460, 260);
    f.mouse.OnMouseMove(MK_RBUTTON | MK_CONTROL, 470, 250);
    // The whole list is compared, so a second post from the second move would fail the test as
    // surely as a missing one.
    EXPECT_EQ(f.h.host.posted, std::vector<int>{kSnapGrid});
    f.mouse.OnRButtonUp(MK_CONTROL, 470, 250);
  }
  {
    // A plain right click: the context menu, else the selection end.
    ViewFixture f;
    // The release is one pixel away from the press. That is within the threshold and must still
    // count as a click.
    f.mouse.OnRButtonDown(MK_RBUTTON, 400, 300);
    f.mouse.OnRButtonUp(0, 401, 300);
    EXPECT_EQ(f.port.menus, 1);
  }
}

TEST(MouseInput, GestureActions) {
  // The code depends on the place in the view history for index 1 (next) and index 2 (previous).
  // With 3 entries, next works from entry 1 but gives -1 from entry 2, the last one; previous
  // gives -1 from entry 0. An index outside the list, such as 6 or -1, gives 0, so -1 means "not
  // possible now" and 0 "nothing assigned".
  struct Case {
    int index, count, current, code;
  } cases[] = {
      {0, 1, 0, 4},  {1, 3, 1, 2},  {1, 3, 2, -1}, {2, 3, 1, 3}, {2, 3, 0, -1},
      {3, 1, 0, 10}, {4, 1, 0, 11}, {5, 1, 0, 5},  {6, 1, 0, 0}, {-1, 1, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GestureAction(c.index, c.count, c.current), c.code) << c.index;
}

TEST(MouseInput, TwoButtonCodes) {
  TwoButtonContext n;  // up-right 0 (whole), down-left 2 (previous), up-left 1 (next)
  // Entry 1 of 3 has a neighbour on both sides, so next and previous are both possible in the
  // unsplit rows.
  n.historyCount = 3;
  n.historyCurrent = 1;
  // Copied after the history is set, so the split rows have the same neighbours. They still give
  // -1 for next and previous unless a page flag is set, which shows that split display goes by
  // pages and not by the view history.
  TwoButtonContext s = n;
  s.split = true;
  struct Case {
    int dx, dy;
    bool split, pageAbove0, furtherPage;
    int code;
    bool rect;
  } cases[] = {
      {40, 40, false, false, false, 1, true},    {40, 0, false, false, false, 9, false},
      {40, -40, false, false, false, 4, false},  {0, 40, false, false, false, 7, false},
      {0, -40, false, false, false, 6, false},   {-40, 40, false, false, false, 3, false},
      {-40, -40, false, false, false, 2, false}, {-40, 0, false, false, false, 8, false},
      {30, -30, false, false, false, 0, false},  {40, 40, true, false, false, 0, false},
      {40, 0, true, false, false, 0, false},     {40, -40, true, false, false, 4, false},
      {-40, 40, true, true, false, 3, false},    {-40, 40, true, false, false, -1, false},
      {-40, -40, true, false, true, 2, false},   {-40, -40, true, false, false, -1, false},
      {0, -40, true, false, false, 0, false},
  };
  for (const Case& c : cases) {
    // A copy per row, so the page flags of one row do not reach the next.
    TwoButtonContext ctx = c.split ? s : n;
    ctx.splitPageAbove0 = c.pageAbove0;
    ctx.splitFurtherPage = c.furtherPage;
    bool rect = false;
    // The gesture is judged by the difference of the two points. 30,-30 gives 0 because exactly
    // the threshold is not yet a drag, as with the single button.
    EXPECT_EQ(TwoButtonGesture(100, 100, 100 + c.dx, 100 + c.dy, ctx, &rect), c.code)
        << c.dx << "," << c.dy << " split " << c.split;
    EXPECT_EQ(rect, c.rect) << c.dx << "," << c.dy;
  }
  // Zoom out (action 5) draws the rectangle too.
  TwoButtonContext z = n;
  // The corner actions come from the settings, so the same up-right drag that gave 4 above now
  // gives another code. The rectangle follows the action, not the direction.
  z.upRight = 5;
  bool rect = false;
  EXPECT_EQ(TwoButtonGesture(0, 0, 40, -40, z, &rect), kViewOpZoomOut);
  EXPECT_TRUE(rect);
  // Cursors by code.
  EXPECT_EQ(ViewOperationCursor(1, true), 131);
  EXPECT_EQ(ViewOperationCursor(11, true), 307);
  // Code 0 has no cursor, but the refused operation, code -1, does have one of its own.
  EXPECT_EQ(ViewOperationCursor(0, true), 0);
  EXPECT_EQ(ViewOperationCursor(-1, false), 137);
}

TEST(MouseInput, BothButtonDragZoomsToTheRectangleAndRestoresTheCommand) {
  ViewFixture f;
  // Values other than the defaults, so that putting them back at the end can be told apart from a
  // plain reset to 0.
  f.h.engine.nCommand = 32799;
  f.h.engine.State().dragMode = 5;
  // The corners are converted before the zoom. Afterwards the same pixels stand for other world
  // points.
  const tagBPOINT a = f.World(200, 100), b = f.World(400, 300);
  f.mouse.OnLButtonDown(MK_LBUTTON, 200, 100);
  // The right press while the left is held is what starts the operation: the command and the drag
  // mode change at once, before any movement. The old values have to be kept by then for the
  // release to restore them.
  f.mouse.OnRButtonDown(MK_LBUTTON | MK_RBUTTON, 200, 100);
  EXPECT_EQ(f.h.engine.nCommand, kCmdViewDrag);
  EXPECT_EQ(f.h.engine.State().dragMode, 3);
  f.mouse.OnMouseMove(MK_LBUTTON | MK_RBUTTON, 400, 300);
  EXPECT_GT(f.port.rectShows, 0);
  f.mouse.OnRButtonUp(MK_LBUTTON, 400, 300);  // ignored while the left is down
  f.mouse.OnLButtonUp(0, 400, 300);
  EXPECT_EQ(f.h.engine.nCommand, 32799);
  EXPECT_EQ(f.h.engine.State().dragMode, 5);
  // Screen y grows downward and world y upward, so the lower pixel row, 300, gives y1 and the
  // upper one, 100, gives y2. The x edges keep their order.
  EXPECT_NEAR(f.mem.view.x1, a.x, 1e-9);
  EXPECT_NEAR(f.mem.view.x2, b.x, 1e-9);
  EXPECT_NEAR(f.mem.view.y1, b.y, 1e-9);
  EXPECT_NEAR(f.mem.view.y2, a.y, 1e-9);
  // The zoom is entered in the view history, so that the previous view can be called back.
  EXPECT_EQ(f.mem.historyCount, 2);
  // A left button released first does not leave the next press refused.
  f.mouse.OnLButtonDown(MK_LBUTTON, 100, 100);
  f.mouse.OnRButtonDown(MK_LBUTTON | MK_RBUTTON, 100, 100);
  f.mouse.OnMouseMove(MK_LBUTTON | MK_RBUTTON, 100, 200);  // down: pan
  // The buttons come up in the other order this time, left before right. The command must return
  // to 32799 and the left flag must be cleared, or the next left press would be taken for one
  // already in progress.
  f.mouse.OnLButtonUp(MK_RBUTTON, 100, 200);
  f.mouse.OnRButtonUp(0, 100, 200);
  EXPECT_EQ(f.h.engine.nCommand, 32799);
  EXPECT_FALSE(f.mouse.leftDown);
  f.mouse.OnLButtonDown(MK_LBUTTON, 10, 10);
  EXPECT_TRUE(f.mouse.leftDown);
}

// Both buttons pressed and released on one spot, with no move in between: no rectangle and no
// direction, so the point itself becomes the middle of the view. It is converted first because the
// view shifts under it.
TEST(MouseInput, BothButtonClickCentresTheView) {
  ViewFixture f;
  const tagBPOINT p = f.World(600, 200);
  f.mouse.OnLButtonDown(MK_LBUTTON, 600, 200);
  f.mouse.OnRButtonDown(MK_LBUTTON | MK_RBUTTON, 600, 200);
  f.mouse.OnRButtonUp(MK_LBUTTON, 600, 200);
  f.mouse.OnLButtonUp(0, 600, 200);
  EXPECT_NEAR((f.mem.view.x1 + f.mem.view.x2) / 2, p.x, 1e-9);
  EXPECT_NEAR((f.mem.view.y1 + f.mem.view.y2) / 2, p.y, 1e-9);
  EXPECT_EQ(f.h.engine.nCommand, 0);
}

// Split display is decided first and beats Ctrl and Shift, then the keys choose a scroll command,
// and a plain wheel gives a zoom step. The ids are those of the arrow and page keys in KeyTable:
// Ctrl with 120 gives 32794, as VK_LEFT does.
TEST(MouseInput, WheelTable) {
  struct Case {
    int delta;
    bool ctrl, shift, split;
    // Reverses the plain zoom: 120 gives -1 when this is 1 and +1 when it is 0. A delta of 0 gives
    // neither a command nor a zoom, even with Ctrl held.
    int toward;
    int command, zoom;
  } cases[] = {
      {120, false, false, false, 1, 0, -1},   {-120, false, false, false, 1, 0, 1},
      {120, false, false, false, 0, 0, 1},    {-120, false, false, false, 0, 0, -1},
      {120, true, false, false, 1, 32794, 0}, {-120, true, false, false, 1, 32818, 0},
      {120, false, true, false, 1, 32817, 0}, {-120, false, true, false, 1, 32819, 0},
      {120, true, true, true, 1, 33018, 0},   {-120, false, false, true, 1, 33017, 0},
      {0, true, false, false, 1, 0, 0},
  };
  for (const Case& c : cases) {
    const WheelAction a = WheelToAction(c.delta, c.ctrl, c.shift, c.split, c.toward);
    EXPECT_EQ(a.command, c.command) << c.delta << c.ctrl << c.shift << c.split;
    EXPECT_EQ(a.zoom, c.zoom) << c.delta << c.ctrl << c.shift << c.split;
  }
  // For a plain wheel this variant answers with a zoom command where WheelToAction gives a zoom
  // step. In split display it gives no command.
  EXPECT_EQ(WheelOutsideToAction(-120, false, false, false, 1).command, kCmdZoomUp);
  EXPECT_EQ(WheelOutsideToAction(120, false, false, true, 1).command, 0);
}

TEST(MouseInput, CtrlWheelPansAndNeverZooms) {
  ViewFixture f;
  const ViewWindow before = f.mem.view;
  // Width and height are the proof that no zoom took place: a pan moves the edges and keeps both
  // sizes.
  const double w = before.x2 - before.x1, h = before.y2 - before.y1;
  f.mouse.OnWheel(MK_CONTROL, 120, 400, 300);
  EXPECT_LT(f.mem.view.x1, before.x1);
  EXPECT_NEAR(f.mem.view.x2 - f.mem.view.x1, w, 1e-9);
  EXPECT_NEAR(f.mem.view.y2 - f.mem.view.y1, h, 1e-9);
  // Two notches back after one forward. A single one would only undo the first pan, and the left
  // edge has to end up to the right of where it began.
  f.mouse.OnWheel(MK_CONTROL, -120, 400, 300);
  f.mouse.OnWheel(MK_CONTROL, -120, 400, 300);
  EXPECT_GT(f.mem.view.x1, before.x1);
  EXPECT_NEAR(f.mem.view.x2 - f.mem.view.x1, w, 1e-9);
  EXPECT_DOUBLE_EQ(f.mem.view.y1, before.y1);
}

TEST(MouseInput, WheelZoomKeepsThePointUnderTheCursor) {
  ViewFixture f;
  const tagBPOINT p = f.World(123, 456);
  f.mouse.OnWheel(0, -120, 123, 456);  // toward the user: zoom in
  EXPECT_LT(f.mem.view.x2 - f.mem.view.x1, 420.0);
  // The same pixel is converted again through the mapping after the zoom. If the zoom were made
  // about the middle of the view, this off-centre pixel would land on another world point.
  const tagBPOINT q = f.World(123, 456);
  EXPECT_NEAR(q.x, p.x, 2.0 / f.dc.mapping.s);
  EXPECT_NEAR(q.y, p.y, 2.0 / f.dc.mapping.s);
}

// The view is cut into 4 by 4 cells. In 800 by 600 a cell is 200 by 150, so 200,150 is column 1
// and row 1, cell 1*4+1 = 5. The right edge, x = 800, is already outside. With a side of 3 pixels
// the cell size 3/4 comes to 0, and the answer is -1 instead of a division by zero.
TEST(MouseInput, SplitDisplayCells) {
  struct Case {
    int x, y, w, h, cell;
  } cases[] = {
      {0, 0, 800, 600, 0}, {799, 599, 800, 600, 15}, {200, 150, 800, 600, 5}, {3, 3, 3, 600, -1},
      {1, 1, 800, 3, -1},  {800, 0, 800, 600, -1},   {-1, 0, 800, 600, -1},   {0, 0, 0, 0, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SplitDisplayCell(c.x, c.y, c.w, c.h), c.cell) << c.x << "," << c.y;

  // A left release in split display goes to the cell, never to the step
  // dispatch; a view of 3 pixels ignores the click.
  ViewFixture f(3, 3);
  f.h.host.splitDisplay = true;
  f.mouse.OnLButtonDown(MK_LBUTTON, 1, 1);
  f.mouse.OnLButtonUp(0, 1, 1);
  EXPECT_TRUE(f.port.cells.empty());
  ViewFixture g;
  g.h.host.splitDisplay = true;
  // 650/200 and 500/150 both give 3, hence cell 3*4+3 = 15, reported once on the release.
  g.mouse.OnLButtonDown(MK_LBUTTON, 650, 500);
  g.mouse.OnLButtonUp(0, 650, 500);
  EXPECT_EQ(g.port.cells, std::vector<int>{15});
}

// The target says who gets the key, and the meaning of the id follows from it: a command for the
// windows, but the key code itself for DigitKey and NudgeFigures. Ctrl reverses the space setting:
// 32779 and 32795 change places. In split mode space acts like Escape.
TEST(MouseInput, KeyTable) {
  struct Case {
    int vk;
    bool ctrl, shift;
    int split, command, spaceKey, swapPage;
    KeyTarget target;
    int id;
  } cases[] = {
      {'C', true, false, 0, 0, 0, 0, KeyTarget::MainWindow, 57634},
      {'V', true, false, 0, 0, 0, 0, KeyTarget::MainWindow, 57637},
      {'X', true, false, 0, 0, 0, 0, KeyTarget::MainWindow, 57635},
      {'Z', true, false, 0, 0, 0, 0, KeyTarget::MainWindow, 57643},
      {'C', false, false, 0, 0, 0, 0, KeyTarget::DigitKey, 'C'},
      {VK_TAB, false, false, 0, 0, 0, 0, KeyTarget::MainWindow, 32988},
      {VK_TAB, false, true, 0, 0, 0, 0, KeyTarget::MainWindow, 32841},
      {VK_RETURN, false, false, 0, 0, 0, 0, KeyTarget::View, 32781},
      {VK_ESCAPE, false, false, 0, 0, 0, 0, KeyTarget::MainWindow, 32830},
      {VK_ESCAPE, false, false, 0, 32800, 0, 0, KeyTarget::MainWindow, 32830},
      {VK_SPACE, false, false, 1, 0, 0, 0, KeyTarget::MainWindow, 32830},
      {VK_SPACE, false, false, 0, 0, 0, 0, KeyTarget::MainWindow, 32779},
      {VK_SPACE, false, false, 0, 0, 1, 0, KeyTarget::MainWindow, 32795},
      {VK_SPACE, true, false, 0, 0, 0, 0, KeyTarget::MainWindow, 32795},
      {VK_SPACE, true, false, 0, 2, 1, 0, KeyTarget::MainWindow, 32779},
      {VK_PRIOR, false, false, 0, 0, 0, 0, KeyTarget::View, 33017},
      {VK_NEXT, false, false, 0, 0, 0, 0, KeyTarget::View, 33018},
      {VK_PRIOR, false, false, 0, 0, 0, 1, KeyTarget::View, 33018},
      {VK_END, false, false, 0, 0, 0, 0, KeyTarget::MainWindow, 32795},
      {VK_HOME, false, false, 0, 0, 0, 0, KeyTarget::View, 32780},
      {VK_HOME, true, false, 0, 0, 0, 0, KeyTarget::View, 33442},
      {VK_LEFT, false, false, 0, 0, 0, 0, KeyTarget::View, 32794},
      {VK_UP, false, false, 0, 0, 0, 0, KeyTarget::View, 32817},
      {VK_RIGHT, false, false, 0, 0, 0, 0, KeyTarget::View, 32818},
      {VK_DOWN, false, false, 0, 0, 0, 0, KeyTarget::View, 32819},
      {VK_LEFT, true, false, 0, 32896, 0, 0, KeyTarget::NudgeFigures, VK_LEFT},
      {VK_INSERT, false, false, 0, 0, 0, 0, KeyTarget::MainWindow, 32976},
      {VK_DELETE, false, false, 0, 0, 0, 0, KeyTarget::MainWindow, 32887},
      {VK_APPS, false, false, 0, 0, 0, 0, KeyTarget::CommandMenu, 0},
      {'5', false, false, 0, 0, 0, 0, KeyTarget::DigitKey, '5'},
  };
  for (const Case& c : cases) {
    KeyContext k;
    k.ctrl = c.ctrl;
    k.shift = c.shift;
    k.splitMode = c.split;
    k.command = c.command;
    // Fixed for the whole table; the rows vary the command but not its step.
    k.step = 2;
    k.spaceKey = c.spaceKey;
    k.swapPageKeys = c.swapPage;
    const KeyAction a = DispatchKey(c.vk, k);
    EXPECT_EQ(a.target, c.target) << c.vk;
    EXPECT_EQ(a.command, c.id) << c.vk;
  }
  KeyContext k;
  // Backspace repeats the last command, so its id comes from the context and cannot stand in the
  // table as a constant.
  k.lastCommand = 32799;
  EXPECT_EQ(DispatchKey(VK_BACK, k).command, 32799);
  // Ctrl then C with flags 0: copied without the dispatcher; a key up in
  // between clears the flag.
  CtrlLetterState s;
  int id = 0;
  // Ctrl alone only arms the state and reports nothing. The following C then returns true with
  // 57634, the same id as Ctrl+C in the table.
  EXPECT_FALSE(s.KeyDown(VK_CONTROL, 0, &id));
  EXPECT_TRUE(s.KeyDown('C', 0, &id));
  EXPECT_EQ(id, 57634);
  s.KeyUp();
  EXPECT_FALSE(s.KeyDown('C', 0, &id));
  EXPECT_FALSE(s.KeyDown(VK_CONTROL, 0, &id));
  // Ctrl has been armed again, so only the nonzero flags can be the reason for this refusal.
  EXPECT_FALSE(s.KeyDown('C', 1, &id));
}

TEST(MouseInput, AreaRectangleAndFenceStarts) {
  {
    ViewFixture f;
    // The area rectangle is offered while the pick filter is active. The third block clears the
    // filter so that the same kind of drag becomes an angle input instead.
    f.h.engine.pickFilter.active = 1;
    f.settings.areaByDirection = true;
    f.mouse.OnLButtonDown(MK_LBUTTON, 300, 300);
    f.mouse.OnMouseMove(MK_LBUTTON, 250, 340);  // left and down: partly inside, groups
    EXPECT_EQ(f.h.engine.State().dragMode, 27);
    EXPECT_EQ(f.h.engine.State().dragInputState, 27);
    EXPECT_EQ(f.mouse.areaMode, 2);
    EXPECT_EQ(f.mouse.groupMode, 1);
    EXPECT_EQ(f.port.hints.back(), 530);
    EXPECT_EQ(f.h.engine.State().cursor, 150);
    // The rectangle begins at the press, 300,300, and not at 250,340, where the threshold was
    // found to be passed.
    const tagBPOINT start = f.World(300, 300);
    EXPECT_NEAR(f.h.engine.State().areaStart.x, start.x, 1e-9);
  }
  {
    ViewFixture f;
    f.h.engine.nCommand = 32843;
    f.h.engine.State().step = 1;
    f.mouse.OnLButtonDown(MK_LBUTTON, 300, 300);
    // The fence for this command needs step 2. The refusal at step 1 leaves the press usable, so
    // the second call succeeds without a new button down.
    EXPECT_FALSE(f.mouse.StartDragByThreshold(true, true, 50, 50));
    f.h.engine.State().step = 2;
    EXPECT_TRUE(f.mouse.StartDragByThreshold(true, true, 50, 50));
    EXPECT_EQ(f.h.engine.State().dragMode, 28);
    EXPECT_EQ(f.h.engine.State().cursor, 140);
  }
  {
    // An angle drag for a command with an option-bar angle; a far-angle
    // start needs twice the threshold.
    ViewFixture f;
    f.h.engine.nCommand = 32799;
    f.h.engine.ClearPickFilter(false);
    f.mouse.OnLButtonDown(MK_LBUTTON, 300, 300);
    // 40 pixels are beyond the threshold of 30 but not beyond twice that, so the drag starts
    // without the far-angle state; 61 is just past 60 and sets it. The return value is true both
    // times, so only dragInputState tells them apart.
    EXPECT_TRUE(f.mouse.StartDragByThreshold(true, true, 40, 0));
    EXPECT_EQ(f.h.engine.State().dragInputState, 0);
    EXPECT_TRUE(f.mouse.StartDragByThreshold(true, true, 61, 0));
    EXPECT_EQ(f.h.engine.State().dragInputState, 1);
    f.mouse.OnMouseMove(MK_LBUTTON, 400, 200);
    // From 300,300 to 400,200 is 100 to the right and 100 up on the screen. With the y axis turned
    // over that is +45 degrees, not -45.
    EXPECT_NEAR(f.mouse.angleMeasured, 45.0, 1e-9);
  }
}

// When the capture is taken away the button release may never arrive, so the loss itself has to
// restore the command and clear the button. Otherwise the next press would be refused.
TEST(MouseInput, LostCaptureEndsTheViewOperation) {
  ViewFixture f;
  f.h.engine.nCommand = 32799;
  f.settings.twoButtonOps = false;
  f.mouse.OnLButtonDown(MK_LBUTTON, 100, 100);
  f.mouse.OnMouseMove(MK_LBUTTON, 200, 200);
  EXPECT_EQ(f.h.engine.nCommand, kCmdViewDrag);
  f.mouse.OnCaptureLost();
  EXPECT_EQ(f.h.engine.nCommand, 32799);
  EXPECT_FALSE(f.mouse.leftDown);
  f.mouse.OnLButtonDown(MK_LBUTTON, 100, 100);
  EXPECT_TRUE(f.mouse.leftDown);
}

TEST(MouseInput, AreaZoomCommandTakesTwoCorners) {
  ViewFixture f;
  // Started from the command, the operation needs no button held between the corners. Drag mode 1
  // waits for the first click and 2 for the second, and the click that sets the second corner ends
  // it.
  f.nav.OnCommand(kCmdAreaZoom);
  EXPECT_EQ(f.h.engine.nCommand, kCmdViewDrag);
  EXPECT_EQ(f.h.engine.State().dragMode, 1);
  // Converted before the clicks, since the second one replaces the view that these pixels refer
  // to.
  const tagBPOINT a = f.World(100, 100), b = f.World(300, 250);
  f.mouse.OnLButtonDown(MK_LBUTTON, 100, 100);
  f.mouse.OnLButtonUp(0, 100, 100);
  EXPECT_EQ(f.h.engine.State().dragMode, 2);
  // The flags are 0: the pointer travels to the second corner with no button down.
  f.mouse.OnMouseMove(0, 300, 250);
  f.mouse.OnLButtonDown(MK_LBUTTON, 300, 250);
  f.mouse.OnLButtonUp(0, 300, 250);
  EXPECT_EQ(f.h.engine.nCommand, 0);
  EXPECT_NEAR(f.mem.view.x1, a.x, 1e-9);
  EXPECT_NEAR(f.mem.view.x2, b.x, 1e-9);
}

}  // namespace
}  // namespace tv
