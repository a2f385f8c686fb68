// The snap engine and the snap mode commands, driven through the command
// harness: a point command whose step routine takes GetSnappedPoint of the
// click, and the mode commands routed by id.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "cad/engine/snap.h"
#include "cad/engine/snap_commands.h"
#include "cad/model/draw_doc.h"
#include "cad/res/command_router.h"
#include "tests/cad/engine/harness/engine_harness.h"

namespace tv {
namespace {

using harness::EngineHarness;

constexpr int kLineCmd = 32799;  // 2点間線: a point command of Table 1

struct Snapped {
  tagBPOINT pt;
  int result;
};

// The harness with the snap engine attached, the mode commands routed and
// a recording point command running.
struct SnapRig {
  EngineHarness h;
  SnapEngine snap{h.engine};
  SnapModeCommands modes{snap};
  CommandMap map;
  std::vector<Snapped> got;
  std::vector<std::pair<tagBPOINT, bool>> marks;

  SnapRig() {
    h.view.pixelsPerUnit = 5;  // snap radius 1
    h.ApplyViewport();
    snap.SetPaperRect({{0, 0}, {420, 297}});
    snap.Attach();
    snap.Hooks().pickMark = [this](const tagBPOINT& p, int, bool draw) {
      marks.emplace_back(p, draw);
    };
    modes.Register(map);
    int n = 0;
    const int* ids = SnapModeCommands::CommandIds(&n);
    for (int i = 0; i < n; ++i) {
      const int id = ids[i];
      h.handlers[id] = [this, id](EngineHarness&) { map.Dispatch(static_cast<unsigned>(id)); };
    }
    h.engine.Steps().Set(StepId::TwoPointLine, [this](CommandEngine& e, int) {
      Snapped s{};
      s.result = snap.GetSnappedPoint(&s.pt, e.State().clickPoint);
      got.push_back(s);
    });
    h.cmd(kLineCmd);
    h.engine.SetCommandPrompt(-1, 0, 0, 4, 0);  // a point drag mode: clicks take the point path
  }
  // Clicks and returns what the step routine received (result -1: the click
  // was consumed).
  Snapped Click(double x, double y) {
    const std::size_t before = got.size();
    h.click(x, y);
    if (got.size() == before) return {{x, y}, -1};
    return got.back();
  }
  int Mode() const { return snap.modes.nSnapMode; }
  CmdUI Query(int id) {
    CmdUI ui;
    ui.id = static_cast<unsigned>(id);
    map.Update(ui);
    return ui;
  }
};

#define EXPECT_PT(p, ex, ey)        \
  do {                              \
    EXPECT_NEAR((p).x, (ex), 1e-9); \
    EXPECT_NEAR((p).y, (ey), 1e-9); \
  } while (0)

TEST(SnapEngine, EighthRounding) {
  const struct {
    double in, out;
  } cases[] = {{22.5, 45},  {-22.5, 0},    {22.4999, 0},  {67.5, 90},    {112.5, 135}, {157.5, 180},
               {180, 180},  {-157.5, 225}, {-157.6, 180}, {-112.5, 270}, {-67.5, 315}, {-22.6, 315},
               {382.5, 45}, {-382.5, 0},   {-400, 315},   {0, 0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(SnapEighthAngle(c.in), c.out) << c.in;
}

TEST(SnapEngine, EndPointCornerFallbackAndFreeCursor) {
  SnapRig r;
  r.h.AddLine(100, 100, 150, 100);
  const struct {
    double x, y;
    int result;
    double ex, ey;
  } cases[] = {
      {100.5, 100.3, 1, 100, 100},  // end point
      {149.2, 99.4, 1, 150, 100},  // the other end
      {0.4, 0.3, 1, 0, 0},  // nothing near: the paper's lower-left corner
      {419.5, 296.5, 1, 420, 297},  // upper-right
      {0.5, 296.2, 1, 0, 297},  // upper-left
      {200, 200, 0, 200, 200},  // nothing: the cursor itself
  };
  for (const auto& c : cases) {
    const Snapped s = r.Click(c.x, c.y);
    EXPECT_EQ(s.result, c.result) << c.x << "," << c.y;
    EXPECT_PT(s.pt, c.ex, c.ey);
  }
  EXPECT_EQ(r.Mode(), kSnapEndOrCross);
}

TEST(SnapEngine, ThreeLineIntersectionCycle) {
  SnapRig r;
  r.h.AddLine(80, 200, 130, 200);  // A, its ends far away
  r.h.AddLine(100, 180, 100, 220);  // B crosses A at (100, 200)
  r.h.AddLine(100.6, 180, 100.6, 220);  // C crosses A at (100.6, 200), parallel to B
  const tagBPOINT expect[] = {{100, 200}, {100.6, 200}, {100, 200}, {100.6, 200}};
  for (const tagBPOINT& e : expect) {
    const Snapped s = r.Click(100.3, 200.2);
    EXPECT_EQ(s.result, 1);
    EXPECT_PT(s.pt, e.x, e.y);
  }
  EXPECT_EQ(r.snap.nCrossPair, 1);
}

TEST(SnapEngine, MidPointsCentresAndOnFigure) {
  SnapRig r;
  r.h.AddLine(100, 100, 150, 100);
  r.h.AddCircle(200, 150, 10);  // full circle
  r.h.AddCircle(300, 100, 10, 0, 90);  // quarter arc
  r.h.cmd(kSnapMidPoint);
  EXPECT_EQ(r.Mode(), kSnapMidPoint);
  const struct {
    double x, y;
    int result;
    double ex, ey;
  } mid[] = {
      {120, 100.4, 1, 125, 100},  // line midpoint
      {210.3, 150, 0, 210.3, 150},  // full circle: no mid point
      {300 + 10 * std::cos(0.6), 100 + 10 * std::sin(0.6), 1,  // arc: middle of the sweep
       300 + 10 * std::cos(GEO_PI / 4), 100 + 10 * std::sin(GEO_PI / 4)},
      {310.2, 100.5, 1, 300, 100},  // near its start: the centre
  };
  for (const auto& c : mid) {
    const Snapped s = r.Click(c.x, c.y);
    EXPECT_EQ(s.result, c.result) << c.x;
    EXPECT_NEAR(s.pt.x, c.ex, 1e-6);
    EXPECT_NEAR(s.pt.y, c.ey, 1e-6);
  }
  // Centre and on-figure.
  r.h.cmd(kSnapCentre);
  Snapped s = r.Click(190.2, 150);
  EXPECT_EQ(s.result, 1);
  EXPECT_PT(s.pt, 200, 150);
  r.h.cmd(kSnapOnFigure);
  s = r.Click(133, 100.6);
  EXPECT_EQ(s.result, 1);
  EXPECT_PT(s.pt, 133, 100);
  s = r.Click(200, 160.5);
  EXPECT_PT(s.pt, 200, 160);
  // Circle eighths: a cursor at about 30 degrees gives the 45-degree point.
  r.h.cmd(kSnapCircleEighth);
  s = r.Click(200 + 10 * std::cos(0.52), 150 + 10 * std::sin(0.52));
  EXPECT_EQ(s.result, 1);
  EXPECT_NEAR(s.pt.x, 200 + 10 * std::cos(GEO_PI / 4), 1e-6);
  EXPECT_NEAR(s.pt.y, 150 + 10 * std::sin(GEO_PI / 4), 1e-6);
}

TEST(SnapEngine, OneShotModeReturnsToStickyMode) {
  SnapRig r;
  r.h.AddLine(100, 100, 150, 100);
  r.h.cmd(kCmdMidPointOnce);
  EXPECT_EQ(r.Mode(), kSnapMidPoint);
  EXPECT_EQ(r.snap.modes.bSnapOnce, 1);
  EXPECT_EQ(r.Query(kSnapMidPoint).checked, 1);
  const Snapped s = r.Click(110, 100.3);
  EXPECT_PT(s.pt, 125, 100);
  EXPECT_EQ(r.Mode(), kSnapEndOrCross);
  EXPECT_EQ(r.snap.modes.bSnapOnce, 0);
  // Previews do not end it.
  r.h.cmd(kCmdMidPointOnce);
  tagBPOINT p{};
  r.snap.ResolveSnapKeepCycle({110, 100.3}, &p);
  EXPECT_EQ(r.Mode(), kSnapMidPoint);
}

TEST(SnapEngine, TwoPointAndVirtualIntersectionModes) {
  SnapRig r;
  r.h.AddLine(100, 100, 150, 100);
  r.h.AddLine(400, 100, 410, 100);  // L1
  r.h.AddLine(420, 90, 420, 95);  // L2, meets L1 only when extended
  // 2点間1度: the first click is consumed, the second gives the midpoint of
  // the two snapped points, and the mode ends.
  r.h.cmd(kCmdTwoPointsOnce);
  EXPECT_EQ(r.snap.modes.nPendingSnap, kSnapTwoPoints);
  EXPECT_EQ(r.Query(kCmdTwoPoints).checked, 1);
  EXPECT_EQ(r.Click(100.5, 100.3).result, -1);
  EXPECT_EQ(r.snap.modes.bPendingFirst, 1);
  ASSERT_FALSE(r.marks.empty());
  EXPECT_TRUE(r.marks.back().second);
  Snapped s = r.Click(149.6, 100.2);
  EXPECT_PT(s.pt, 125, 100);
  EXPECT_EQ(s.result, 0);
  EXPECT_EQ(r.snap.modes.nPendingSnap, 0);
  EXPECT_FALSE(r.marks.back().second);  // the first mark erased

  // 仮想交点1度: a first line, then the crossing of the infinite lines.
  r.h.cmd(kCmdVirtualCrossOnce);
  EXPECT_EQ(r.Mode(), kSnapVirtualCross);
  EXPECT_EQ(r.snap.modes.nPendingSnap, kSnapVirtualCross);
  EXPECT_EQ(r.Click(405, 100.2).result, -1);
  s = r.Click(420.2, 92);
  EXPECT_EQ(s.result, 1);
  EXPECT_PT(s.pt, 420, 100);
  EXPECT_EQ(r.Mode(), kSnapEndOrCross);
  EXPECT_EQ(r.snap.modes.nPendingSnap, 0);

  // The lasting mode: chosen again it is cancelled through 33494 and the
  // sticky mode returns.
  r.h.cmd(kCmdVirtualCross);
  EXPECT_EQ(r.Mode(), kSnapVirtualCross);
  EXPECT_EQ(r.Query(kCmdVirtualCross).checked, 1);
  EXPECT_EQ(r.Click(405, 100.2).result, -1);
  r.h.cmd(kCmdVirtualCross);
  EXPECT_EQ(r.h.host.sent.back(), kCmdCancelPending);
  EXPECT_EQ(r.Mode(), kSnapEndOrCross);
  EXPECT_EQ(r.snap.modes.nPendingSnap, 0);
  EXPECT_EQ(r.snap.modes.bPendingFirst, 0);
}

TEST(SnapEngine, OffsetModeAndGrid) {
  SnapRig r;
  r.h.AddLine(100, 100, 150, 100);
  double typedX = 3, typedY = 4;
  int answer = 1;
  r.snap.Hooks().offsetDialog = [&](const tagBPOINT&, double* dx, double* dy) {
    *dx = typedX;
    *dy = typedY;
    return answer;
  };
  r.h.cmd(kCmdOffsetOnce);
  Snapped s = r.Click(100.5, 100.3);
  EXPECT_PT(s.pt, 103, 104);
  EXPECT_EQ(r.snap.modes.nOffsetMode, 0);
  // (0, 0) leaves the point but is stored; Cancel stores 0.
  r.h.cmd(kCmdOffsetMode);
  EXPECT_EQ(r.snap.modes.nOffsetMode, -1);
  EXPECT_EQ(r.Query(kCmdOffsetMode).checked, 1);
  typedX = typedY = 0;
  s = r.Click(100.5, 100.3);
  EXPECT_PT(s.pt, 100, 100);
  EXPECT_EQ(r.snap.modes.nOffsetMode, -1);
  typedX = 7;
  answer = 2;
  s = r.Click(100.5, 100.3);
  EXPECT_PT(s.pt, 100, 100);
  EXPECT_EQ(r.snap.modes.OffsetDx, 0);
  r.h.cmd(kCmdOffsetMode);
  EXPECT_EQ(r.snap.modes.nOffsetMode, 0);

  // Grid: nodes every 10.
  r.snap.Hooks().gridSnapPoint = [](const tagBPOINT& p, tagBPOINT* out, int) {
    *out = {std::round(p.x / 10) * 10, std::round(p.y / 10) * 10};
    return 1;
  };
  r.h.cmd(kCmdGridSnap);
  EXPECT_EQ(r.Mode(), kSnapGrid);
  EXPECT_EQ(r.Query(kCmdGridSnap).checked, 1);
  s = r.Click(123, 127);
  EXPECT_PT(s.pt, 120, 130);
  r.h.cmd(kCmdGridSnap);
  EXPECT_EQ(r.Mode(), kSnapEndOrCross);
  EXPECT_EQ(r.snap.modes.bGridSnap, 0);
  // End points with the grid as fallback within the radius only.
  r.h.cmd(kCmdEndAndGrid);
  s = r.Click(200.4, 199.5);
  EXPECT_PT(s.pt, 200, 200);
  s = r.Click(205, 205);
  EXPECT_EQ(s.result, 0);
  EXPECT_PT(s.pt, 205, 205);
  tagBPOINT g{};
  EXPECT_EQ(r.snap.SnapToGridIfOn({203, 208}, &g), 0);
  EXPECT_PT(g, 203, 208);
}

TEST(SnapEngine, TextPointAndKeepCycle) {
  // A text whose frame is the rectangle (500, 100)-(520, 110).
  struct Frame : ITextMetrics {
    void GetFrame(const CDrawDoc&, const tagTEXTATTR*, tagBPOINT out[5]) override {
      const tagBPOINT f[5] = {{500, 100}, {520, 100}, {520, 110}, {500, 110}, {500, 100}};
      for (int i = 0; i < 5; ++i) out[i] = f[i];
    }
  } metrics;
  SnapRig r;
  r.h.doc.SetTextMetrics(&metrics);
  r.h.AddText(500, 100, "A");
  r.h.cmd(kSnapTextPoint);
  Snapped s = r.Click(519.5, 109.6);
  EXPECT_EQ(s.result, 1);
  EXPECT_PT(s.pt, 520, 110);
  s = r.Click(510.3, 105.2);  // the centre
  EXPECT_PT(s.pt, 510, 105);
  s = r.Click(505, 103);  // inside, no reference point near
  EXPECT_EQ(s.result, 0);
  r.h.doc.SetTextMetrics(nullptr);

  // Previews keep the pick cycle.
  r.h.cmd(kSnapEndOrCross);
  EXPECT_EQ(r.Mode(), kSnapEndOrCross);
  r.h.AddLine(100, 100, 150, 100);
  r.h.engine.Pick().slot = 3;
  r.h.engine.Pick().next = 2;
  tagBPOINT p{};
  EXPECT_EQ(r.snap.ResolveSnapKeepCycle({100.2, 100.2}, &p), 1);
  EXPECT_EQ(r.h.engine.Pick().slot, 3);
  EXPECT_EQ(r.h.engine.Pick().next, 2);
}

TEST(SnapModeCommands, TogglesCyclesAndChecks) {
  SnapRig r;
  // 32775 twice returns to the sticky mode, not to the mode before it.
  r.h.cmd(kSnapMidPoint);
  r.h.cmd(kSnapOnFigure);
  r.h.cmd(kSnapOnFigure);
  EXPECT_EQ(r.Mode(), kSnapEndOrCross);
  // 32771 in 32771 switches to 32772 and makes it sticky.
  r.h.cmd(kSnapFree);
  EXPECT_EQ(r.Mode(), kSnapFree);
  EXPECT_EQ(r.snap.modes.nStickySnapMode, kSnapFree);
  r.h.cmd(kSnapOnFigure);
  r.h.cmd(kSnapOnFigure);
  EXPECT_EQ(r.Mode(), kSnapFree);
  r.h.cmd(kSnapFree);
  EXPECT_EQ(r.Mode(), kSnapEndOrCross);
  EXPECT_EQ(r.snap.modes.nStickySnapMode, kSnapEndOrCross);

  // Next and previous mode cycles.
  const int forward[] = {kSnapOnFigure,  kSnapMidPoint, kSnapCentre,    kSnapCircleEighth,
                         kSnapTextPoint, kSnapFree,     kSnapEndOrCross};
  for (int m : forward) {
    r.h.cmd(kCmdNextSnapMode);
    EXPECT_EQ(r.Mode(), m);
    EXPECT_EQ(r.Query(m).checked, 1);
  }
  const int backward[] = {kSnapFree,     kSnapTextPoint, kSnapCircleEighth, kSnapCentre,
                          kSnapMidPoint, kSnapOnFigure,  kSnapEndOrCross};
  for (int m : backward) {
    r.h.cmd(kCmdPrevSnapMode);
    EXPECT_EQ(r.Mode(), m);
  }
  // Outside the cycle nothing happens.
  r.h.cmd(kCmdGridSnap);
  r.h.cmd(kCmdNextSnapMode);
  EXPECT_EQ(r.Mode(), kSnapGrid);
  r.h.cmd(kCmdGridSnap);

  // Dimension end points: enabled in 32772 only.
  EXPECT_TRUE(r.Query(kCmdDimEndSnap).enabled);
  r.h.cmd(kCmdDimEndOnce);
  EXPECT_EQ(r.snap.modes.bDimEndSnap, 1);
  r.Click(300, 250);
  EXPECT_EQ(r.snap.modes.bDimEndSnap, 0);
  r.h.cmd(kSnapMidPoint);
  EXPECT_FALSE(r.Query(kCmdDimEndSnap).enabled);

  // Area criterion commands toggle.
  EXPECT_EQ(r.modes.nAreaMode, 1);
  EXPECT_EQ(r.Query(kCmdAreaInside).checked, 1);
  r.h.cmd(kCmdAreaInside);
  EXPECT_EQ(r.modes.nAreaMode, 2);
  EXPECT_EQ(r.Query(kCmdAreaPartly).checked, 1);
  r.h.cmd(kCmdAreaPartly);
  EXPECT_EQ(r.modes.nAreaMode, 1);

  // Group and continuous modes mirror into the engine.
  EXPECT_TRUE(r.h.engine.bGroupMode);
  r.h.cmd(kCmdSingleFigureMode);
  EXPECT_FALSE(r.h.engine.bGroupMode);
  EXPECT_EQ(r.Query(kCmdSingleFigureMode).checked, 1);
  EXPECT_FALSE(r.Query(kCmdSingleFigureMode).enabled);
  r.h.cmd(kCmdContinuousPick);
  EXPECT_TRUE(r.h.engine.bContinuousSelection);
  EXPECT_EQ(r.Query(kCmdContinuousPick).checked, 1);
}

TEST(SnapEngine, DimensionEndPointsAndPaperEdges) {
  SnapRig r;
  tagFIGDIM d;
  d.head.state = 1;
  d.dimLine = {{50, 50}, {80, 50}};
  d.extShown[0] = 1;
  d.extLine[0] = {{50, 40}, {50, 52}};
  r.h.doc.m_Dims.Append(d);
  // Without the dimension end-point snap the dimension is not an end point.
  Snapped s = r.Click(80.3, 50.2);
  EXPECT_EQ(s.result, 0);
  r.h.cmd(kCmdDimEndSnap);
  s = r.Click(80.3, 50.2);
  EXPECT_PT(s.pt, 80, 50);
  s = r.Click(50.3, 40.2);  // an end of the shown extension line
  EXPECT_PT(s.pt, 50, 40);

  tagBLINE edge{};
  EXPECT_EQ(r.snap.PickPaperEdge({200, 0.5}, &edge), 1);
  EXPECT_EQ(edge.p1.y, 0);
  EXPECT_EQ(edge.p2.y, 0);
  EXPECT_EQ(r.snap.PickPaperEdge({200, 100}, &edge), 0);
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// The grid index returns the same points, in the same cycle, as the walks
// over the stores.
TEST(SnapEngine, IndexMatchesTheWalk) {
  harness::EngineHarness h;
  h.view.pixelsPerUnit = 2;  // radius 2.5
  h.ApplyViewport();
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> pos(0, 400), dir(-15, 15);
  for (int i = 0; i < kSnapIndexMinLines + 500; ++i) {
    const double x = pos(rng), y = pos(rng);
    h.AddLine(x, y, x + dir(rng), y + dir(rng));
  }
  h.AddLine(-1e300, 5, 1e300, 5);  // far too long for the cells
  SnapEngine walk(h.engine), indexed(h.engine);
  std::uint64_t counter = 1;
  indexed.Hooks().changeCounter = [&] { return counter; };
  walk.SetPaperRect({{-9, -9}, {-8, -8}});
  indexed.SetPaperRect({{-9, -9}, {-8, -8}});
  int snapped = 0;
  for (int q = 0; q < 150; ++q) {
    const tagBPOINT c{pos(rng), pos(rng)};
    for (int click = 0; click < 3; ++click) {
      PickCycle saved = h.engine.Pick();
      tagBPOINT a{}, b{};
      const int ra = walk.ResolveSnap(&a, true, c);
      const PickCycle afterWalk = h.engine.Pick();
      h.engine.Pick() = saved;
      const int rb = indexed.ResolveSnap(&b, true, c);
      ASSERT_EQ(ra, rb) << q;
      ASSERT_EQ(a.x, b.x) << q;
      ASSERT_EQ(a.y, b.y) << q;
      ASSERT_EQ(afterWalk.slot, h.engine.Pick().slot);
      ASSERT_EQ(afterWalk.next, h.engine.Pick().next);
      ASSERT_EQ(walk.nCrossPair, indexed.nCrossPair);
      ASSERT_EQ(walk.nCrossSecond, indexed.nCrossSecond);
      snapped += ra;
    }
  }
  EXPECT_GT(snapped, 50);
  // A line moved in place shows after the counter moves.
  h.doc.m_Lines[0].line = {{1000, 1000}, {1010, 1000}};
  ++counter;
  tagBPOINT p{};
  EXPECT_EQ(indexed.ResolveSnap(&p, true, {1000.5, 1000.5}), 1);
  EXPECT_EQ(p.x, 1000);
}

}  // namespace
}  // namespace tv

#include "cad/engine/draw_context.h"
#include "cad/engine/grid_lattice.h"

namespace tv {
namespace {

TEST(SnapEngine, GridLatticeNodes) {
  SnapRig r;
  DrawContext dc;
  tagGRID grid;
  grid.shown = 1;
  grid.xPitch = grid.yPitch = 10;
  grid.xCount = grid.yCount = 30;
  r.snap.UseGridLattice(&grid, &dc);
  r.h.cmd(kCmdGridSnap);
  Snapped s = r.Click(123, 127);
  EXPECT_EQ(s.result, 1);
  EXPECT_PT(s.pt, 120, 130);
  s = r.Click(1000, -50);  // outside the lattice: the nearest edge node
  EXPECT_PT(s.pt, 290, 0);
  grid.shown = 0;  // hidden: the cursor itself
  s = r.Click(123, 127);
  EXPECT_EQ(s.result, 0);
  EXPECT_PT(s.pt, 123, 127);
}

}  // namespace
}  // namespace tv
