// The print range pick: two corners or a paper frame placed by its anchor,
// the restart after an option change, the frame's paper, and the print
// on the finishing event.

#include "cad/commands/print_area_commands.h"

#include <gtest/gtest.h>

#include "cad/session/draw_session.h"
#include "common/geometry/paper.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv::cmdtest {
namespace {

// Runs the print area command through a fixture and checks the picked range, the current step and
// the temporary lines that show it. By corners, two different points are needed; with a paper
// frame, one click is enough and the anchor decides where the paper lies around it. Finishing
// prints through a hook that only counts, and stepping back clears the range.
constexpr int kPrintArea = 33128;

struct AreaFixture : CommandFixture {
  PrintAreaCommands& area = *s.printAreaCommands;
  int prints = 0;
  AreaFixture() {
    Route(area);
    area.Settings() = {};
    // The range is cleared before it is switched on; the other way round, the assignment would
    // wipe the flag.
    area.Range() = {};
    area.Range().on = true;
    area.Hooks().print = [this] { ++prints; };
    doc.m_nPaper = PaperIndexFromSeries(4, 0);  // A4 landscape
  }
  void Expect(double x1, double y1, double x2, double y2) {
    const PrintRange& r = area.Range();
    // A failed ASSERT leaves only this helper, so the calling test still runs its remaining lines.
    ASSERT_TRUE(r.picked);
    EXPECT_NEAR(r.lo.x, x1, 1e-9);
    EXPECT_NEAR(r.lo.y, y1, 1e-9);
    EXPECT_NEAR(r.hi.x, x2, 1e-9);
    EXPECT_NEAR(r.hi.y, y2, 1e-9);
  }
};

TEST(PrintArea, TwoCornersAndTheSamePointTwice) {
  AreaFixture f;
  f.area.Settings().byCorners = true;
  f.cmd(kPrintArea);
  EXPECT_EQ(f.prompt(), 644);
  f.click(50, 60);
  EXPECT_EQ(f.step(), 2);
  f.click(50, 60);  // the same point: still waiting for the second corner
  EXPECT_EQ(f.step(), 2);
  EXPECT_FALSE(f.area.Range().picked);
  f.click(10, 100);
  EXPECT_EQ(f.step(), 1);
  // The corners are sorted on each axis: (50,60) and (10,100) give the low corner (10,60) and the
  // high corner (50,100).
  f.Expect(10, 60, 50, 100);
  EXPECT_EQ(f.doc.m_TempLines.size(), 4u);
}

TEST(PrintArea, FrameAnchorPlacesThePaper) {
  tagBLINE a4{};
  PaperGetSize(PaperIndexFromSeries(4, 0), &a4);
  const double w = a4.p2.x - a4.p1.x, h = a4.p2.y - a4.p1.y;
  // Anchors count row by row from the top left of a three by three grid: 0 is top left, 4 the
  // centre, 6 bottom left and 8 bottom right. With anchor 8 the click is the lower right corner,
  // so the frame starts at 200 - w.
  struct Case {
    int anchor;
    double x1, y1;  // expected lower-left for a click at (200, 150)
  } cases[] = {{4, 200 - w / 2, 150 - h / 2}, {6, 200, 150}, {0, 200, 150 - h}, {8, 200 - w, 150}};
  for (const Case& c : cases) {
    AreaFixture f;
    f.area.Settings().anchor = c.anchor;
    f.cmd(kPrintArea);
    f.click(200, 150);
    EXPECT_EQ(f.step(), 1) << c.anchor;
    f.Expect(c.x1, c.y1, c.x1 + w, c.y1 + h);
  }
}

TEST(PrintArea, EachClickReplacesTheFrame) {
  AreaFixture f;
  f.area.Settings().anchor = 6;
  f.cmd(kPrintArea);
  f.click(0, 0);
  f.click(30, 40);
  const PrintRange& r = f.area.Range();
  EXPECT_NEAR(r.lo.x, 30, 1e-9);
  EXPECT_NEAR(r.lo.y, 40, 1e-9);
  // Four lines after two clicks, not eight: the first frame's lines are gone.
  EXPECT_EQ(f.doc.m_TempLines.size(), 4u);
}

TEST(PrintArea, TogglingCornersDropsTheFirstCorner) {
  AreaFixture f;
  f.area.Settings().byCorners = true;
  f.cmd(kPrintArea);
  f.click(10, 10);
  ASSERT_EQ(f.step(), 2);
  // The restart fetches the options through this hook, so the switch to frame mode arrives while
  // the second corner is still awaited.
  f.area.Hooks().takeOptions = [](PrintAreaSettings& s) { s.byCorners = false; };
  f.area.RestartPrintArea();
  EXPECT_EQ(f.step(), 1);
  EXPECT_FALSE(f.area.Range().picked);
  f.area.Hooks().takeOptions = nullptr;
}

TEST(PrintArea, FinishPrintsAndBackForgetsTheRange) {
  AreaFixture f;
  f.area.Settings().anchor = 6;
  f.cmd(kPrintArea);
  f.click(10, 10);
  f.finish();
  EXPECT_EQ(f.prints, 1);
  // Printing keeps the range; only the step back drops it together with its lines.
  EXPECT_TRUE(f.area.Range().picked);
  f.back();
  EXPECT_FALSE(f.area.Range().picked);
  EXPECT_TRUE(f.doc.m_TempLines.empty());
}

TEST(PrintArea, FramePaperStartsFromTheDrawing) {
  PrintAreaSettings s;
  PrintInitAreaPaper(s, 7);
  EXPECT_EQ(s.paper, 7);
  PrintInitAreaPaper(s, 3);  // chosen once, kept
  EXPECT_EQ(s.paper, 7);
  PrintAreaSettings t;
  // 25 is not carried over as 7 was; the paper ends up as 0.
  PrintInitAreaPaper(t, 25);
  EXPECT_EQ(t.paper, 0);
}

}  // namespace
}  // namespace tv::cmdtest
