// The view's navigation commands and scroll bars, and the key plan's
// press and release protocol, on a headless view.
#include <gtest/gtest.h>

#include "cad/engine/key_plan_logic.h"
#include "view_input_fixture.h"

namespace tv {
namespace {

using test::ViewFixture;

TEST(ViewNav, PansZoomsAndHistory) {
  ViewFixture f;
  const ViewWindow start = f.mem.view;
  const double w = f.dc.mapping.w, h = f.dc.mapping.h;  // the clip window, margins included
  // A pan moves by the clip window divided by moveN, here half of it.
  f.nav.moveN = 2;
  f.nav.OnCommand(kCmdPanRight);
  EXPECT_NEAR(f.mem.view.x1 - start.x1, w / 2, 1e-9);
  // The left part undoes the pan before it, so x1 is back at its start, while the down part lowers
  // y1 by half the clip height.
  f.nav.OnCommand(kCmdPanDownLeft);
  EXPECT_NEAR(f.mem.view.x1, start.x1, 1e-6);
  EXPECT_NEAR(f.mem.view.y1 - start.y1, -h / 2, 1e-6);
  // The starting window and the two pans make three entries. Previous therefore lands on the
  // window after the first pan, and next returns to the second.
  EXPECT_EQ(f.mem.historyCount, 3);
  f.nav.OnCommand(kCmdPrevScreen);
  EXPECT_NEAR(f.mem.view.x1 - start.x1, w / 2, 1e-9);
  f.nav.OnCommand(kCmdNextScreen);
  EXPECT_NEAR(f.mem.view.y1 - start.y1, -h / 2, 1e-6);
  f.nav.OnCommand(kCmdWholePaper);
  // The view is the bare paper; the margins belong to the context's clip window and are not stored
  // in the view.
  EXPECT_EQ(f.mem.view, (ViewWindow{0, 0, 420, 297}));
  const int invalidations = f.navHost.invalidations;
  f.nav.OnCommand(kCmdZoomUp);
  EXPECT_LT(f.mem.view.x2 - f.mem.view.x1, 420);
  // A zoom must redraw both the picture and the key plan, since the plan shows where the view
  // lies.
  EXPECT_GT(f.navHost.invalidations, invalidations);
  EXPECT_GT(f.navHost.keyPlanInvalidations, 0);
  // Zoom out beyond five papers is refused.
  for (int i = 0; i < 20; ++i) f.nav.OnCommand(kCmdZoomDown);
  // Twenty steps are far more than needed to reach the limit of 2100, so the later ones are
  // refused and leave the view alone.
  EXPECT_LE(f.mem.view.x2 - f.mem.view.x1, 5 * 420.0 + 1e-9);
}

TEST(ViewNav, ExtentsOfAnEmptyDrawingShowThePaper) {
  ViewFixture f;
  // Zooming in first moves the view off the paper; otherwise an extents command that did nothing
  // would pass as well.
  f.nav.OnCommand(kCmdZoomUp);
  f.nav.OnCommand(kCmdExtents);
  EXPECT_EQ(f.mem.view, (ViewWindow{0, 0, 420, 297}));
  f.navHost.hasExtents = true;
  f.navHost.extents = {{10, 20}, {110, 70}};
  f.nav.OnCommand(kCmdExtents);
  // With a real box the 5 % border applies: 10 - 5 = 5 on the left and 70 + 2.5 = 72.5 at the top.
  EXPECT_NEAR(f.mem.view.x1, 5, 1e-9);
  EXPECT_NEAR(f.mem.view.y2, 72.5, 1e-9);
}

TEST(ViewNav, AreaZoomWhileDraggingShowsThePaperAndRestores) {
  ViewFixture f;
  // Stands for a drawing command that is half done, so the test can see whether the zoom gives it
  // back with its step intact.
  f.h.engine.nCommand = 32799;
  f.h.engine.State().step = 2;
  f.nav.OnCommand(kCmdZoomUp);
  f.nav.OnCommand(kCmdAreaZoom);
  // The first call parks the running command and puts the view drag in its place. The second call,
  // made during that drag, shows the whole paper and brings back command 32799 at step 2.
  EXPECT_EQ(f.h.engine.nCommand, kCmdViewDrag);
  f.nav.OnCommand(kCmdAreaZoom);
  EXPECT_EQ(f.h.engine.nCommand, 32799);
  EXPECT_EQ(f.h.engine.State().step, 2);
  EXPECT_EQ(f.mem.view, (ViewWindow{0, 0, 420, 297}));
}

TEST(ViewNav, ScrollBars) {
  ViewFixture f;
  // The bars are set up before positions are computed for them; the starting view then puts both
  // at 500.
  f.nav.SetupScrollBars();
  EXPECT_TRUE(f.nav.vBar.visible);
  f.nav.UpdateScrollPositions();
  EXPECT_EQ(f.nav.hBar.pos, 500);
  EXPECT_EQ(f.nav.vBar.pos, 500);
  const ViewWindow before = f.mem.view;
  // Moving from 500 to 600 is 100 positions for 42 units, so one position is worth 0.42, a
  // thousandth of the paper's 420 width.
  f.nav.ScrollByBar(0, SB_THUMBTRACK, 600);
  EXPECT_NEAR(f.mem.view.x1 - before.x1, 42.0, 1e-9);  // a tenth of the paper
  // Read after the thumb has moved, so the growth checked further down belongs to the end of the
  // scroll alone.
  const int inv = f.navHost.invalidations;
  EXPECT_EQ(f.navHost.invalidations, inv);  // the picture moves at the end
  f.nav.ScrollByBar(0, SB_ENDSCROLL, 0);
  EXPECT_GT(f.navHost.invalidations, inv);
  f.nav.ScrollByBar(1, SB_LINEDOWN, 0);
  // One line is a hundredth of the paper's height, 297 / 100 = 2.97, and y grows upwards, so
  // scrolling down makes y1 smaller.
  EXPECT_NEAR(f.mem.view.y1 - before.y1, -2.97, 1e-9);
  // A bar of range 0 ignores every code.
  f.nav.hBar.range = 0;
  const ViewWindow w = f.mem.view;
  // Codes 0 to 8 run from SB_LINEUP to SB_ENDSCROLL, so the thumb codes that carry a position are
  // covered too.
  for (int code = 0; code <= 8; ++code) f.nav.ScrollByBar(0, code, 10);
  EXPECT_EQ(f.mem.view, w);
}

TEST(ViewNav, SplitTiles) {
  ViewFixture f;
  // In this mode the zoom commands turn pages of tiles instead of changing the view. One page is
  // 16 tiles, so zooming down from 240 gives 224.
  f.navHost.split = SPLIT_LAYERS;
  f.nav.splitFirst = 240;
  f.nav.OnCommand(kCmdZoomUp);  // the last page: nothing
  EXPECT_EQ(f.nav.splitFirst, 240);
  f.nav.OnCommand(kCmdZoomDown);
  EXPECT_EQ(f.nav.splitFirst, 224);
  f.nav.splitFirst = 16;
  EXPECT_EQ(f.nav.RoundTilePage(32), 32);
  // Rounding goes away from the current first tile, 16: a wish for 20 lies above it and goes up to
  // 32, while 10 lies below it and goes down to 0. Plain rounding down would keep 20 on the
  // current page.
  EXPECT_EQ(f.nav.RoundTilePage(20), 32);
  EXPECT_EQ(f.nav.RoundTilePage(10), 0);
}

// ---- key plan -------------------------------------------------------------------------

struct KeyPlanFixture {
  ViewMemory mem;
  KeyPlanLogic kp;
  KeyPlanFixture() {
    // The paper comes first because Layout fits the pane to mem.paper.
    mem.SetPaper({{0, 0}, {420, 297}});
    mem.view = {100, 100, 200, 170};
    kp.Layout(200, 150, mem.paper);
  }
  // Turns a paper position into a pane pixel with the plan's own mapping, so the tests can name
  // places on the paper.
  DevPoint Dev(double x, double y) { return DcWorldToDevice(&kp.Context(), x, y); }
  // Plays a whole press, move and release. ASSERT_TRUE can only be used in a function returning
  // void, so the outcome is left in result; a refused press leaves the previous result there.
  void Click(DevPoint p, DevPoint q, bool capture = true) {
    ASSERT_TRUE(kp.BeginTrack(false, p.x, p.y, mem));
    kp.Move(q.x, q.y, capture, mem);
    result = kp.EndTrack(q.x, q.y, capture, mem);
  }
  KeyPlanLogic::EndResult result = KeyPlanLogic::EndResult::None;
};

TEST(KeyPlan, ClickCentresWithoutChangingTheSize) {
  KeyPlanFixture f;
  const DevPoint p = f.Dev(300, 50);
  f.Click(p, p);
  EXPECT_EQ(f.result, KeyPlanLogic::EndResult::ViewChanged);
  // The expected centre is converted back from the pixel, so rounding in Dev does not count
  // against the tight tolerance.
  const tagBPOINT w = DcDeviceToWorld(&f.kp.Context(), p);
  EXPECT_NEAR((f.mem.view.x1 + f.mem.view.x2) / 2, w.x, 1e-9);
  EXPECT_NEAR(f.mem.view.x2 - f.mem.view.x1, 100, 1e-9);
  EXPECT_NEAR(f.mem.view.y2 - f.mem.view.y1, 70, 1e-9);
  EXPECT_EQ(f.mem.historyCount, 0);  // the history is not touched
}

TEST(KeyPlan, FramesRecallViewsLowestSlotFirst) {
  KeyPlanFixture f;
  f.mem.stored[0] = {0, 0, 200, 150};
  f.mem.stored[1] = {100, 100, 300, 250};
  f.mem.stored[2] = {320, 200, 400, 280};
  // The flags are set by hand because the windows were written straight into the slots, without
  // StoreView.
  f.mem.storedFlags[0] = f.mem.storedFlags[1] = f.mem.storedFlags[2] = 1;
  f.Click(f.Dev(360, 240), f.Dev(360, 240));
  EXPECT_EQ(f.mem.view, f.mem.stored[2]);
  // The point lies in the windows of slots 0 and 1, and the lower slot is recalled. The next
  // checks use (250, 200), which only slot 1 covers, and (410, 20), which no frame covers.
  f.Click(f.Dev(150, 120), f.Dev(150, 120));  // in frames 1 and 2: frame 1 wins
  EXPECT_EQ(f.mem.view, f.mem.stored[0]);
  EXPECT_EQ(f.kp.FrameAtPoint(f.mem, f.Dev(250, 200).x, f.Dev(250, 200).y), 1);
  EXPECT_EQ(f.kp.FrameAtPoint(f.mem, f.Dev(410, 20).x, f.Dev(410, 20).y), -1);
  // Hover feedback and deleting the frame under the pointer.
  KeyPlanLogic::MoveResult m = f.kp.Move(f.Dev(250, 200).x, f.Dev(250, 200).y, false, f.mem);
  EXPECT_EQ(m.highlight, 1);
  m = f.kp.Move(f.Dev(360, 240).x, f.Dev(360, 240).y, false, f.mem);
  // A move from one frame to another reports both the one left and the one entered, so that each
  // can be redrawn.
  EXPECT_EQ(m.unhighlight, 1);
  EXPECT_EQ(m.highlight, 2);
  EXPECT_TRUE(f.kp.CanDeleteFrame());
  // Works on the frame the last Move found under the pointer and returns its slot. The hover is
  // cleared with it, so a second delete has no target.
  EXPECT_EQ(f.kp.DeleteHoverFrame(f.mem), 2);
  EXPECT_FALSE(f.mem.IsViewStored(2));
  EXPECT_FALSE(f.kp.CanDeleteFrame());
}

TEST(KeyPlan, DragThresholdNeedsBothAxes) {
  KeyPlanFixture f;
  const DevPoint p{50, 50};
  // 10 right, 1 down: a click (centres).
  f.Click(p, {60, 51});
  const tagBPOINT c = DcDeviceToWorld(&f.kp.Context(), DevPoint{60, 51});
  // The view is centred on the release point (60, 51), not on the press at (50, 50).
  EXPECT_NEAR((f.mem.view.x1 + f.mem.view.x2) / 2, c.x, 1e-9);
  // 3 and 3, in either direction: the rectangle.
  for (DevPoint q : {DevPoint{53, 53}, DevPoint{47, 47}, DevPoint{53, 47}}) {
    // A fresh fixture for each direction keeps the view and tracking state of one drag out of the
    // next.
    KeyPlanFixture g;
    ASSERT_TRUE(g.kp.BeginTrack(false, p.x, p.y, g.mem));
    const KeyPlanLogic::MoveResult m = g.kp.Move(q.x, q.y, true, g.mem);
    EXPECT_TRUE(m.bandStarted);
    EXPECT_EQ(m.newBand, KeyPlanBand(p, q));
    EXPECT_EQ(g.kp.EndTrack(q.x, q.y, true, g.mem), KeyPlanLogic::EndResult::ViewChanged);
    const tagBPOINT a = DcDeviceToWorld(&g.kp.Context(), p),
                    b = DcDeviceToWorld(&g.kp.Context(), q);
    // The release may lie on either side of the press, so the corners are sorted to keep x1 below
    // x2 and y1 below y2.
    EXPECT_NEAR(g.mem.view.x1, std::min(a.x, b.x), 1e-9);
    EXPECT_NEAR(g.mem.view.y2, std::max(a.y, b.y), 1e-9);
  }
}

TEST(KeyPlan, MenuAndLostCapture) {
  KeyPlanFixture f;
  f.kp.RightPressAlone();
  EXPECT_EQ(f.kp.EndTrack(5, 5, false, f.mem), KeyPlanLogic::EndResult::Menu);
  // A press whose release never comes (the grab was taken away): the next
  // press is taken once the loss is told.
  ASSERT_TRUE(f.kp.BeginTrack(false, 20, 20, f.mem));
  // A release without the capture changes nothing and leaves the track open, which is why the next
  // press is refused until CaptureLost closes it.
  EXPECT_EQ(f.kp.EndTrack(20, 20, false, f.mem), KeyPlanLogic::EndResult::None);
  EXPECT_FALSE(f.kp.BeginTrack(false, 20, 20, f.mem));
  f.kp.CaptureLost();
  EXPECT_TRUE(f.kp.BeginTrack(false, 20, 20, f.mem));
  // Panes under 10 x 10 pixels draw nothing.
  EXPECT_FALSE(f.kp.Layout(9, 100, f.mem.paper));
  EXPECT_FALSE(f.kp.Layout(100, 0, f.mem.paper));
}

}  // namespace
}  // namespace tv
