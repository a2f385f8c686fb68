// The grid lattice: step counts, node snapping with clamped indices,
// layouts from either corner, angle reduction, drawing modes, the abort
// poll, and pitches from files that are zero or negative.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "cad/engine/grid_lattice.h"
#include "cad/engine/recording_device.h"

namespace {

using tv::DevOp;
using tv::DrawContext;
using tv::RecordingDevice;

// A drawing context over a recording device. The 100-unit world window on 1000 pixels gives 10
// pixels per unit, and the paper frame of 0..40 holds 5 nodes a side at a pitch of 10.
struct GridFixture {
  DrawContext dc;
  RecordingDevice dev{1000, 1000};
  GridFixture() {
    DcInit(&dc, nullptr, 1.0);
    DcSetDeviceRect(&dc, 0, 0, 1000, 1000);
    DcSetWorldWindow(&dc, -10, -10, 90, 90);
    DcFitWindow(&dc, nullptr);
    DcPushDC(&dc, &dev);
    dc.mapping.frameRect = {{0, 0}, {40, 40}};
  }
  // Fills in only the visible flag, the pitches and the angle. The node counts come from a layout
  // call, so a test has to lay the grid out before it snaps or draws.
  tagGRID Grid(double px, double py, double angle = 0) {
    tagGRID g;
    g.shown = 1;
    g.xPitch = px;
    g.yPitch = py;
    g.angle = angle;
    return g;
  }
};

// The count includes both ends: 0 to 10 by 2 gives 6 nodes, and by 3 gives 4 (0, 3, 6, 9). The
// sign passed in is ignored and the direction decides it, with equal ends coming out negative. A
// zero pitch gives a single node, and a quotient too large for a double is capped at
// GRID_MAX_COUNT.
TEST(GridLattice, CountSteps) {
  struct Case {
    double from, to, pitch;
    int count;
    double pitchOut;
  };
  const Case cases[] = {{0, 10, 2, 6, 2},  {10, 0, 2, 6, -2},
                        {0, 10, -3, 4, 3}, {5, 5, 2, 1, -2},
                        {0, 10, 0, 1, 0},  {0, 1e300, 1e-300, GRID_MAX_COUNT, 1e-300}};
  for (const Case& c : cases) {
    double p = c.pitch;
    EXPECT_EQ(GridCountSteps(c.from, c.to, &p), c.count) << c.from << " " << c.to;
    EXPECT_DOUBLE_EQ(std::fabs(p), std::fabs(c.pitchOut));
    // Zero has no useful sign, so the direction is checked only for the other pitches.
    if (c.pitchOut != 0) {
      EXPECT_EQ(p < 0, c.pitchOut < 0);
    }
  }
}

TEST(GridLattice, SnapClampsToTheEdgeNodes) {
  GridFixture f;
  tagGRID g = f.Grid(10, 10);
  const tagBLINE rect{{0, 0}, {40, 40}};
  GridLayoutInRect(&rect, &f.dc, &g);
  EXPECT_EQ(g.xCount, 5);
  EXPECT_EQ(g.yCount, 5);
  struct Case {
    tagBPOINT p, node;
  };
  // The nodes run from 0 to 40, and a point outside takes the nearest edge node on each axis
  // separately: (39, -50) gives (40, 0). Exactly halfway goes to the lower node, 15 to 10, while
  // 25.01 already goes up to 30.
  const Case cases[] = {{{-7, 3}, {0, 0}},
                        {{100, 100}, {40, 40}},
                        {{14, 16}, {10, 20}},
                        {{15, 25.01}, {10, 30}},
                        {{39, -50}, {40, 0}}};
  for (const Case& c : cases) {
    tagBPOINT out;
    EXPECT_EQ(GridSnapPoint(&c.p, &g, &f.dc, &out, 0), 1);
    EXPECT_NEAR(out.x, c.node.x, 1e-9) << c.p.x << "," << c.p.y;
    EXPECT_NEAR(out.y, c.node.y, 1e-9) << c.p.x << "," << c.p.y;
  }
  // A hidden grid returns 0 and hands the point back unchanged, unless the last argument is 1,
  // which makes it snap all the same.
  g.shown = 0;
  tagBPOINT out;
  const tagBPOINT p{14, 16};
  EXPECT_EQ(GridSnapPoint(&p, &g, &f.dc, &out, 0), 0);
  EXPECT_DOUBLE_EQ(out.x, 14);
  EXPECT_EQ(GridSnapPoint(&p, &g, &f.dc, &out, 1), 1);
  EXPECT_DOUBLE_EQ(out.x, 10);
}

TEST(GridLattice, ReversedRectangleGivesNegativePitchesAndTheSameNodes) {
  GridFixture f;
  tagGRID a = f.Grid(10, 10), b = f.Grid(10, 10);
  // Both sides are multiples of the pitch, so counting from either corner meets the same nodes.
  // The points tested below stay clear of halfway positions, where rounding could depend on the
  // direction.
  const tagBLINE up{{0, 0}, {40, 30}}, down{{40, 30}, {0, 0}};
  GridLayoutInRect(&up, &f.dc, &a);
  GridLayoutInRect(&down, &f.dc, &b);
  EXPECT_GT(a.xPitch, 0);
  EXPECT_LT(b.xPitch, 0);
  EXPECT_LT(b.yPitch, 0);
  EXPECT_EQ(a.xCount, b.xCount);
  EXPECT_EQ(a.yCount, b.yCount);
  for (const tagBPOINT& p : {tagBPOINT{3, 3}, tagBPOINT{27, 14}, tagBPOINT{38, 29}}) {
    tagBPOINT na, nb;
    GridSnapPoint(&p, &a, &f.dc, &na, 1);
    GridSnapPoint(&p, &b, &f.dc, &nb, 1);
    EXPECT_NEAR(na.x, nb.x, 1e-9);
    EXPECT_NEAR(na.y, nb.y, 1e-9);
  }
}

TEST(GridLattice, RightAnglesReduceToNoRotation) {
  GridFixture f;
  // The pitch is equal on both axes, so quarter turns map the lattice onto itself and (14, 16) has
  // to reach (10, 20) at each of these angles.
  for (double angle : {0.0, 90.0, 180.0, -90.0}) {
    tagGRID g = f.Grid(10, 10, angle);
    const tagBLINE rect{{0, 0}, {40, 40}};
    GridLayoutInRect(&rect, &f.dc, &g);
    tagBPOINT out;
    const tagBPOINT p{14, 16};
    GridSnapPoint(&p, &g, &f.dc, &out, 1);
    EXPECT_NEAR(out.x, 10, 1e-9) << angle;
    EXPECT_NEAR(out.y, 20, 1e-9) << angle;
  }
  // A turned lattice passes through its area start and turns its nodes.
  tagGRID g = f.Grid(10, 10, 30);
  g.wholePaper = 0;
  const tagBLINE rect{{0, 0}, {40, 40}};
  GridLayoutInRect(&rect, &f.dc, &g);
  tagBPOINT out;
  GridSnapPoint(&g.areaStart, &g, &f.dc, &out, 1);
  EXPECT_NEAR(out.x, 0, 1e-9);
  EXPECT_NEAR(out.y, 0, 1e-9);
  const double c = std::cos(30 / GEO_DEG_PER_RAD), s = std::sin(30 / GEO_DEG_PER_RAD);
  // One unit to the right of the node a single turned step away, about (8.66, 5) for 30 degrees,
  // which is well within half a pitch.
  const tagBPOINT near{10 * c + 1, 10 * s};
  GridSnapPoint(&near, &g, &f.dc, &out, 1);
  tagBPOINT node{0, 0};
  bool onLattice = false;
  // Searches the nodes around the origin instead of naming one: i steps along the turned X axis
  // and j along the turned Y axis. This proves that the result lies on the lattice, not which node
  // was taken.
  for (int i = -6; i <= 6 && !onLattice; ++i)
    for (int j = -6; j <= 6 && !onLattice; ++j) {
      node = {g.origin.x + (i * c - j * s) * 10, g.origin.y + (i * s + j * c) * 10};
      onLattice = std::fabs(node.x - out.x) < 1e-6 && std::fabs(node.y - out.y) < 1e-6;
    }
  EXPECT_TRUE(onLattice);
}

TEST(GridLattice, DrawModes) {
  GridFixture f;
  tagGRID g = f.Grid(10, 10);
  g.wholePaper = 1;
  GridLayout(&g, &f.dc);  // over the paper frame 0..40
  EXPECT_EQ(g.xCount, 5);
  struct Case {
    int mode;
    DevOp op;
    int count;
  };
  // With 5 x 5 nodes, mode 0 sets one pixel per node, 25 in all, and mode 1 draws one line per row
  // and column, 5 + 5 = 10.
  const Case cases[] = {{0, DevOp::Pixel, 25}, {1, DevOp::Line, 10}, {-1, DevOp::Line, 6}};
  for (const Case& c : cases) {
    f.dev.Clear();
    f.dc.marks.gridDrawMode = c.mode;
    EXPECT_EQ(GridDraw(&f.dc, &g), 1);
    EXPECT_EQ(f.dev.Count(c.op), c.count) << c.mode;
  }
}

TEST(GridLattice, AbortStopsADenseGrid) {
  GridFixture f;
  tagGRID g = f.Grid(0.1, 0.1);
  const tagBLINE rect{{0, 0}, {80, 80}};
  GridLayoutInRect(&rect, &f.dc, &g);
  int polls = 0;
  // The third poll asks for the stop. Only two blocks of 512 pixels have gone out by then, so the
  // poll comes before each block, and GridDraw reports the abort with 0.
  tv::SetDrawAbortPoll([&polls] { return ++polls == 3; });
  f.dc.marks.gridDrawMode = 0;
  EXPECT_EQ(GridDraw(&f.dc, &g), 0);
  EXPECT_EQ(polls, 3);
  EXPECT_EQ(f.dev.Count(DevOp::Pixel), 2 * 512);
  // The poll stays installed after the test and refers to the local counter, so it has to be
  // removed before that counter goes out of scope.
  tv::SetDrawAbortPoll({});
}

TEST(GridLattice, ZeroAndNegativePitchesFromAFileNeverLoop) {
  GridFixture f;
  // The time limit at the end is the real check for endless or very long loops; the drawing
  // results themselves are not looked at.
  const auto t0 = std::chrono::steady_clock::now();
  for (double p : {0.0, -0.0, -5.0, 1e-300, std::nan("")}) {
    tagGRID g = f.Grid(p, p);
    const tagBLINE rect{{0, 0}, {40, 40}};
    GridLayoutInRect(&rect, &f.dc, &g);
    EXPECT_GE(g.xCount, 1);
    EXPECT_LE(g.xCount, GRID_MAX_COUNT);
    tagBPOINT out;
    const tagBPOINT q{3, 3};
    GridSnapPoint(&q, &g, &f.dc, &out, 1);
    for (int mode : {-1, 0, 1}) {
      f.dc.marks.gridDrawMode = mode;
      GridDraw(&f.dc, &g);
    }
    // Counts from a file are taken as they are, but never walked beyond.
    g.xCount = 2000000000;
    g.yCount = -5;
    GridDraw(&f.dc, &g);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
}

}  // namespace
