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
  const tagBPOINT v[5] = {{50, -20}, {70, 0}, {50, 20}, {30, 0}, {50, -20}};
  for (int i = 0; i < 4; ++i) r.boundaryLines.push_back({v[i], v[i + 1]});
  r.addLine = [made](const tagBLINE& l) {
    made->push_back(l);
    return true;
  };
  return r;
}

bool Near(double a, double b) { return std::fabs(a - b) < 1e-9; }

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
    EXPECT_EQ(r.RegionHatchRun(0, {0, c.y}, {100, c.y}, {}, 0), 1) << c.name;
    ASSERT_EQ(made.size() * 2, c.xs.size()) << c.name;
    for (std::size_t i = 0; i < made.size(); ++i) {
      EXPECT_TRUE(Near(std::min(made[i].p1.x, made[i].p2.x), c.xs[2 * i])) << c.name;
      EXPECT_TRUE(Near(std::max(made[i].p1.x, made[i].p2.x), c.xs[2 * i + 1])) << c.name;
      EXPECT_TRUE(Near(made[i].p1.y, c.y)) << c.name;
    }
    EXPECT_TRUE(r.WorkPoints().empty()) << c.name;
  }
}

TEST(RegionHatchRun, ARunBackwardsSortsItsCrossingsBackwards) {
  std::vector<tagBLINE> made;
  RegionHatch r = Diamond(&made);
  ASSERT_TRUE(r.CollectRegionCrossings(0, {{100, 10}, {0, 10}}));
  const auto& w = r.WorkPoints();
  ASSERT_EQ(w.size(), 4u);
  const double want[4] = {100, 60, 40, 0};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(w[i].pt.x, want[i])) << i;
}

TEST(RegionHatch, ACircleBoundaryGetsItsChords) {
  std::vector<tagBLINE> made;
  RegionHatch r;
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
    const double half = std::sqrt(400 - dy * dy);
    EXPECT_NEAR(std::fabs(l.p2.x - l.p1.x), 2 * half, 1e-6);
    EXPECT_NEAR(std::min(l.p1.x, l.p2.x), 50 - half, 1e-6);
  }
}

TEST(RegionHatch, SolidFillIsRefused) {
  RegionHatch r;
  const tagBPOINT rect[5] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  const double pitch[2] = {1, 0};
  EXPECT_FALSE(r.Run(rect, HATCH_KIND_SCREEN, pitch, 0, false, {5, 5}, 1.0e6));
}

}  // namespace
}  // namespace tv
