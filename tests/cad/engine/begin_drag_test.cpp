// The press of the left button by drag mode: which of the press point and
// the drag current point it sets, which commands snap or constrain the
// current point, and that the broken line's snap leaves the pick cycle.

#include <gtest/gtest.h>

#include <cmath>

#include "cad/engine/mouse_input.h"
#include "cad/engine/snap.h"
#include "tests/cad/engine/view_input_fixture.h"

namespace tv {
namespace {

using test::ViewFixture;

constexpr int kTwoPointLine = 32799;  // 2点間線

// Where the drag current point should end up after a press. Unchanged means it still holds the
// marker value set before the press; the other values combine the raw press point, the snap and
// the direction constraint.
enum class Expect { Unchanged, World, Constrained, Snapped, SnappedConstrained };

// Sets up one press whose possible outcomes are distinct points: the base, the press and a nearby
// line end are kept apart, so the resulting current point shows which rule produced it.
struct BeginDragRig : ViewFixture {
  static constexpr int kPressX = 460, kPressY = 280;
  tagBPOINT base, press, lineEnd;
  // Marker put in both the click point and the current point before the press, so a point that
  // BeginDrag leaves alone can be told from one it sets.
  const tagBPOINT unset{-1, -1};

  BeginDragRig() {
    mouse.SetSnapEngine(&h.session.snap);
    base = World(400, 300);
    press = World(kPressX, kPressY);
    // The offset of one unit in x and y keeps a snapped result from passing for the raw press
    // point.
    lineEnd = {press.x + 1, press.y + 1};  // an end point within the snap radius
    h.AddLine(lineEnd.x, lineEnd.y, lineEnd.x + 50, lineEnd.y + 40);
    CommandState& st = h.engine.State();
    st.dragBasePoint = base;
    st.clickPoint = unset;
    st.dragCurrentPoint = unset;
    // Horizontal only: a constrained point lies level with the base.
    st.dragConstraints.lineDirection = -180;
  }
  // The command and the drag mode must be in the engine before BeginDrag runs, because the outcome
  // depends on both. This calls BeginDrag directly, without going through OnLButtonDown.
  void Press(int command, int mode) {
    h.engine.nCommand = command;
    h.engine.State().dragMode = mode;
    mouse.BeginDrag(kPressX, kPressY);
  }
};

TEST(BeginDrag, PressAndCurrentPointByDragMode) {
  struct Case {
    int mode, command;
    bool pressStored;
    Expect current;
  } cases[] = {
      {1, kTwoPointLine, false, Expect::Unchanged},  // the window zoom keeps the device point only
      {15, kTwoPointLine, true, Expect::Constrained},
      {14, kTwoPointLine, true, Expect::Unchanged},
      {16, kTwoPointLine, true, Expect::Unchanged},
      {17, kTwoPointLine, true, Expect::Unchanged},
      {14, ID_BROKEN_LINE, true, Expect::Snapped},
      {16, ID_BROKEN_LINE, true, Expect::SnappedConstrained},
      {17, ID_BROKEN_LINE, true, Expect::Snapped},
      {14, ID_ARROW_LINE, true, Expect::Constrained},
      {16, ID_ARROW_LINE, true, Expect::Constrained},
      {17, ID_ARROW_LINE, true, Expect::Constrained},
      {18, kTwoPointLine, true, Expect::World},  // not constrained
      {15, ID_BROKEN_LINE, true, Expect::Constrained},  // not snapped
      {18, ID_BROKEN_LINE, true, Expect::World},
      {4, kTwoPointLine, true, Expect::Unchanged},
      {27, ID_BROKEN_LINE, true, Expect::Unchanged},
  };
  for (const Case& c : cases) {
    // A new rig for each case restores the marker values, so a point set by one case cannot
    // satisfy the next.
    BeginDragRig r;
    // Taken after the rig has added its line and before the press, so a later difference can only
    // come from the press.
    const PickCycle before = r.h.engine.Pick();
    r.Press(c.command, c.mode);
    const CommandState& st = r.h.engine.State();
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " command " << c.command);
    const tagBPOINT press = c.pressStored ? r.press : r.unset;
    EXPECT_DOUBLE_EQ(st.clickPoint.x, press.x);
    EXPECT_DOUBLE_EQ(st.clickPoint.y, press.y);
    tagBPOINT cur = r.unset;
    switch (c.current) {
      case Expect::Unchanged:
        break;
      case Expect::World:
        cur = r.press;
        break;
      case Expect::Constrained:
        // With the press at device (460, 280) and the base at (400, 300), the result has the x of
        // the first and the y of the second.
        cur = {r.press.x, r.base.y};
        break;
      case Expect::Snapped:
        cur = r.lineEnd;
        break;
      case Expect::SnappedConstrained:
        // The snap comes first and the constraint acts on its result: x is the line end's, one
        // unit past the press, and y is the base's. In the opposite order y would be the line
        // end's.
        cur = {r.lineEnd.x, r.base.y};
        break;
    }
    EXPECT_NEAR(st.dragCurrentPoint.x, cur.x, 1e-6);
    EXPECT_NEAR(st.dragCurrentPoint.y, cur.y, 1e-6);
    // The base point stays; the pick cycle of the next click is untouched.
    EXPECT_DOUBLE_EQ(st.dragBasePoint.x, r.base.x);
    EXPECT_DOUBLE_EQ(st.dragBasePoint.y, r.base.y);
    EXPECT_EQ(r.h.engine.Pick().slot, before.slot);
    EXPECT_EQ(r.h.engine.Pick().next, before.next);
  }
}

TEST(BeginDrag, BrokenLineSnapsToTheGridWhenTheGridSnapIsOn) {
  BeginDragRig r;
  r.h.session.snap.modes.bGridSnap = 1;
  // This grid has its points at whole units, and returning 1 reports that a point was found.
  r.h.session.snap.Hooks().gridSnapPoint = [](const tagBPOINT& p, tagBPOINT* out, int) {
    *out = {std::floor(p.x), std::floor(p.y)};
    return 1;
  };
  r.Press(ID_BROKEN_LINE, 14);
  const tagBPOINT cur = r.h.engine.State().dragCurrentPoint;
  // The line end is still only one unit from the press in x and y, so this also checks that the
  // grid takes precedence over it.
  EXPECT_DOUBLE_EQ(cur.x, std::floor(r.press.x));  // the grid, not the line's end
  EXPECT_DOUBLE_EQ(cur.y, std::floor(r.press.y));
}

TEST(BeginDrag, BrokenLineKeepsTheBaseAgainstItsStartRadius) {
  BeginDragRig r;
  // A nonzero start radius must not make the press move the base point, and the constraint must
  // still level the current point with that base.
  r.h.engine.State().brokenLineStartRadius = 3;
  r.Press(ID_BROKEN_LINE, 16);
  const CommandState& st = r.h.engine.State();
  EXPECT_DOUBLE_EQ(st.dragBasePoint.x, r.base.x);
  EXPECT_DOUBLE_EQ(st.dragBasePoint.y, r.base.y);
  EXPECT_NEAR(st.dragCurrentPoint.y, r.base.y, 1e-6);
}

TEST(BeginDrag, WithoutASnapEngineTheBrokenLineTakesTheWorldPoint) {
  BeginDragRig r;
  // The line end is still there, but without the engine nothing looks for it, so the current point
  // falls back to the raw press.
  r.mouse.SetSnapEngine(nullptr);
  r.Press(ID_BROKEN_LINE, 14);
  EXPECT_DOUBLE_EQ(r.h.engine.State().dragCurrentPoint.x, r.press.x);
  EXPECT_DOUBLE_EQ(r.h.engine.State().dragCurrentPoint.y, r.press.y);
}

TEST(BeginDrag, LeftButtonDownStoresTheDevicePointAndBeginsTheDrag) {
  BeginDragRig r;
  r.h.engine.nCommand = kTwoPointLine;
  // Mode 18 stores the plain world point, so finding the press there shows that the button handler
  // went on to BeginDrag.
  r.h.engine.State().dragMode = 18;
  r.mouse.OnLButtonDown(0, BeginDragRig::kPressX, BeginDragRig::kPressY);
  EXPECT_EQ(r.mouse.pressX, BeginDragRig::kPressX);
  EXPECT_EQ(r.mouse.pressY, BeginDragRig::kPressY);
  EXPECT_DOUBLE_EQ(r.h.engine.State().dragCurrentPoint.x, r.press.x);
  EXPECT_DOUBLE_EQ(r.h.engine.State().dragCurrentPoint.y, r.press.y);
}

TEST(BeginDrag, FenceLineStartsAtThePressPointAsItsBase) {
  BeginDragRig r;
  r.h.engine.nCommand = 32843;  // 線間補助線: fence lines from step 2
  r.h.engine.State().step = 2;
  r.h.engine.State().dragMode = 4;
  r.mouse.OnLButtonDown(MK_LBUTTON, BeginDragRig::kPressX, BeginDragRig::kPressY);
  // The press alone leaves the base where the rig put it; the base is expected at the press point
  // only once the drag has started and the mode has gone from 4 to 28.
  ASSERT_TRUE(r.mouse.StartDragByThreshold(true, true, 50, 50));
  ASSERT_EQ(r.h.engine.State().dragMode, 28);
  EXPECT_DOUBLE_EQ(r.h.engine.State().dragBasePoint.x, r.press.x);
  EXPECT_DOUBLE_EQ(r.h.engine.State().dragBasePoint.y, r.press.y);
}

}  // namespace
}  // namespace tv
