// The closed-region hatch's run splitting: boundary crossings paired from
// the rectangle's edge, vertices counted once, other colours ignored by the
// caller, arcs as boundaries, and the brick courses stopping the joints.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cad/annotation/hatch_engine.h"
#include "cad/annotation/hatch_region.h"

namespace tv {
namespace {

// The diamond (50,-20) (70,0) (50,20) (30,0).
RegionHatch Diamond(std::vector<tagBLINE>* made) {
  RegionHatch r;
  // The fifth vertex repeats the first, so the four pairs v[i], v[i + 1] close the outline without
  // a wrap-around index.
  const tagBPOINT v[5] = {{50, -20}, {70, 0}, {50, 20}, {30, 0}, {50, -20}};
  for (int i = 0; i < 4; ++i) r.boundaryLines.push_back({v[i], v[i + 1]});
  // The callback keeps the bare pointer, so the caller's vector must outlive the returned hatch.
  r.addLine = [made](const tagBLINE& l) {
    made->push_back(l);
    return true;
  };
  return r;
}

// An absolute tolerance, which suits the coordinates of about 100 or less compared here.
bool Near(double a, double b) { return std::fabs(a - b) < 1e-9; }

// Sends one horizontal run from x = 0 to x = 100 through the diamond at several heights. At y = 10
// the slanted edges are met at x = 40 and x = 60, so one piece between them is expected. At y = 20
// the run meets just the top vertex and must leave nothing.
TEST(RegionHatchRun, PiecesInsideTheBoundaryAreKept) {
  struct Case {
    const char* name;
    double y;
    std::vector<double> xs;  // the kept pieces' ends, pairwise
  };
  const Case cases[] = {
      {"through two vertices", 0, {30, 70}},
      {"across two edges", 10, {40, 60}},
      {"touching the top vertex once", 20, {}},
      {"outside", 30, {}},
  };
  for (const Case& c : cases) {
    std::vector<tagBLINE> made;
    RegionHatch r = Diamond(&made);
    // The result is 1 in the empty cases too, so it does not tell whether a piece was kept; the
    // size check below does.
    EXPECT_EQ(r.RegionHatchRun(0, {0, c.y}, {100, c.y}, {}, 0), 1) << c.name;
    // Fatal on a mismatch, because the loop below indexes xs by the number of pieces made.
    ASSERT_EQ(made.size() * 2, c.xs.size()) << c.name;
    for (std::size_t i = 0; i < made.size(); ++i) {
      // Taking the smaller and the larger x leaves the direction in which a piece is drawn open.
      EXPECT_TRUE(Near(std::min(made[i].p1.x, made[i].p2.x), c.xs[2 * i])) << c.name;
      EXPECT_TRUE(Near(std::max(made[i].p1.x, made[i].p2.x), c.xs[2 * i + 1])) << c.name;
      EXPECT_TRUE(Near(made[i].p1.y, c.y)) << c.name;
    }
    // A finished run must leave no crossings behind for the next one to pair up.
    EXPECT_TRUE(r.WorkPoints().empty()) << c.name;
  }
}

TEST(RegionHatchRun, ARunBackwardsSortsItsCrossingsBackwards) {
  std::vector<tagBLINE> made;
  RegionHatch r = Diamond(&made);
  // Collects without laying lines, so the work points stay readable. They hold the run's own two
  // ends as well as the two crossings, hence four points, ordered from the start of the run at x =
  // 100 down to 0.
  ASSERT_TRUE(r.CollectRegionCrossings(0, {{100, 10}, {0, 10}}));
  const auto& w = r.WorkPoints();
  ASSERT_EQ(w.size(), 4u);
  const double want[4] = {100, 60, 40, 0};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(w[i].pt.x, want[i])) << i;
}

TEST(RegionHatch, ACircleBoundaryGetsItsChords) {
  std::vector<tagBLINE> made;
  RegionHatch r;
  // Centre (50, 50), radius 20, full turn in degrees.
  r.boundaryArcs.push_back({50, 50, 20, 0, 360});
  r.addLine = [&made](const tagBLINE& l) {
    made.push_back(l);
    return true;
  };
  const tagBPOINT rect[5] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
  const double pitch[2] = {10, 0};
  ASSERT_TRUE(r.Run(rect, HATCH_KIND_PARALLEL, pitch, 0, true, {0, 0}, 1.0e6));
  // Lines y = 40, 50, 60 inside (y = 30 and 70 only touch).
  ASSERT_EQ(made.size(), 3u);
  for (const tagBLINE& l : made) {
    const double dy = l.p1.y - 50;
    // Half the chord at distance dy from the centre. For y = 40, dy is -10 and half is sqrt(300),
    // about 17.32, so the chord runs from about 32.68 to 67.32.
    const double half = std::sqrt(400 - dy * dy);
    EXPECT_NEAR(std::fabs(l.p2.x - l.p1.x), 2 * half, 1e-6);
    EXPECT_NEAR(std::min(l.p1.x, l.p2.x), 50 - half, 1e-6);
  }
}

// Outlines whose edges lie on pattern lines and whose vertices the lines
// pass through: the kept pieces cover what the hatch engine lays inside.
TEST(RegionHatch, EdgesAlongThePatternKeepThePiecesInside) {
  struct Case {
    const char* name;
    std::vector<tagBPOINT> outline;
    int kind;
  };
  // Steps of 5 under lines 5 apart: every line runs along two steps.
  std::vector<tagBPOINT> stairs;
  // Climbs from (0, 0) to (60, 55); the second loop comes back 15 to 20 higher, from (60, 75) to
  // (0, 20). The edge back to the first vertex closes the band.
  for (int i = 0; i < 12; ++i) {
    stairs.push_back({5.0 * i, 5.0 * i});
    stairs.push_back({5.0 * (i + 1), 5.0 * i});
  }
  for (int i = 12; i > 0; --i) {
    stairs.push_back({5.0 * i, 5.0 * i + 15});
    stairs.push_back({5.0 * (i - 1), 5.0 * i + 15});
  }
  const Case cases[] = {
      {"staircase, kind 0", stairs, HATCH_KIND_PARALLEL},
      {"staircase, kind 3", stairs, HATCH_KIND_GRID},
      {"L shape, kind 3",
       {{0, 0}, {40, 0}, {40, 10}, {10, 10}, {10, 40}, {0, 40}},
       HATCH_KIND_GRID},
      {"diamond, kind 0", {{20, 0}, {40, 20}, {20, 40}, {0, 20}}, HATCH_KIND_PARALLEL},
  };
  for (const Case& c : cases) {
    const std::size_t n = c.outline.size();
    RegionHatch r;
    HatchEngine engine;
    // Both hatchers get the same edges, and the modulo joins the last vertex to the first.
    for (std::size_t i = 0; i < n; ++i) {
      r.boundaryLines.push_back({c.outline[i], c.outline[(i + 1) % n]});
      engine.AddOutlineLine({c.outline[i], c.outline[(i + 1) % n]});
    }
    double kept = 0, want = 0;
    int outside = 0;
    r.addLine = [&](const tagBLINE& l) {
      kept += std::hypot(l.p2.x - l.p1.x, l.p2.y - l.p1.y);
      // The midpoint is tested because a piece's ends lie on the boundary, where inside and
      // outside are hard to tell apart.
      const tagBPOINT mid{(l.p1.x + l.p2.x) / 2, (l.p1.y + l.p2.y) / 2};
      if (engine.LocatePointInOutline(&mid) == 0) ++outside;
      return true;
    };
    engine.out.addLine = [&want](const tagBPOINT& p, const tagBPOINT& q) {
      want += std::hypot(q.x - p.x, q.y - p.y);
      return true;
    };
    const double pitch[2] = {5, 5};
    const tagBPOINT origin{0, 0};
    const tagBPOINT rect[5] = {{-7, -7}, {107, -7}, {107, 107}, {-7, 107}, {-7, -7}};
    // Run's callback already queries the engine, so the engine has its outline and buffers before
    // the region hatch starts.
    engine.AllocHatchRegionBuffers();
    ASSERT_TRUE(r.Run(rect, c.kind, pitch, 0, true, origin, 1.0e6)) << c.name;
    EXPECT_EQ(outside, 0) << c.name << ": pieces outside";
    ASSERT_TRUE(engine.FillHatchPattern(HATCH_OUT_LINES, c.kind, nullptr, true, &origin, pitch, 0))
        << c.name;
    // The engine keeps the lines along the edges too; the region hatch
    // keeps those on one side only: compare the inside lengths.
    EXPECT_GT(kept, 0) << c.name;
    EXPECT_LE(kept, want + 1e-6) << c.name;
    // Sums the edges that coincide with pattern lines, the most by which the two totals may
    // differ. In the L shape under the grid that is the whole perimeter, 160.
    double along = 0;
    engine.out.addLine = nullptr;
    for (std::size_t i = 0; i < n; ++i) {
      const tagBPOINT& a = c.outline[i];
      const tagBPOINT& b = c.outline[(i + 1) % n];
      const bool onFamily0 = std::fabs(a.y - b.y) < 1e-9 && std::fmod(std::fabs(a.y), 5.0) < 1e-9;
      const bool onFamily1 = c.kind == HATCH_KIND_GRID && std::fabs(a.x - b.x) < 1e-9 &&
                             std::fmod(std::fabs(a.x), 5.0) < 1e-9;
      if (onFamily0 || onFamily1) along += std::hypot(b.x - a.x, b.y - a.y);
    }
    EXPECT_GE(kept, want - along - 1e-6) << c.name;
  }
}

// The kind alone must cause the refusal, as the rectangle and the pitch of 1 are otherwise usable.
TEST(RegionHatch, SolidFillIsRefused) {
  RegionHatch r;
  const tagBPOINT rect[5] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  const double pitch[2] = {1, 0};
  EXPECT_FALSE(r.Run(rect, HATCH_KIND_SCREEN, pitch, 0, false, {5, 5}, 1.0e6));
}

}  // namespace
}  // namespace tv
