// Corner constructions: the trim from a corner, element crossings nearest a
// reference, fillet arcs and arcs flipped over their chord.

#include "common/geometry/geo_corner.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/geometry/geo_arc.h"

namespace {

// Compares each coordinate on its own with an absolute tolerance of 1e-9; the text names the
// failing case.
void ExpectPoint(const tagBPOINT& p, double x, double y, const char* what) {
  EXPECT_NEAR(p.x, x, 1e-9) << what;
  EXPECT_NEAR(p.y, y, 1e-9) << what;
}

// The line keeps its own direction: the end on the corner's side is replaced by p, whether that is
// p1 or p2. With the corner at (0, 0) and p at (10, 0), a line starting at x = 20 is lengthened
// back to 10 rather than shortened.
TEST(GeoCorner, TrimFromCornerKeepsThePartAwayFromTheCorner) {
  struct Case {
    const char* what;
    tagBLINE line;
    tagBPOINT p, x;
    tagBLINE want;
  };
  const Case cases[] = {
      {"runs away from the corner", {{0, 0}, {100, 0}}, {10, 0}, {0, 0}, {{10, 0}, {100, 0}}},
      {"runs toward the corner", {{100, 0}, {0, 0}}, {10, 0}, {0, 0}, {{100, 0}, {10, 0}}},
      {"corner beyond the line", {{20, 0}, {100, 0}}, {10, 0}, {0, 0}, {{10, 0}, {100, 0}}},
      // Directions near the +-180 seam are still the same direction.
      {"across the seam",
       {{0, 0.001}, {-100, -0.001}},
       {-10, 0},
       {0, 0},
       {{-10, 0}, {-100, -0.001}}},
  };
  for (const Case& c : cases) {
    // Left unset on purpose of the check: both ends must be written, including the one that is
    // merely copied.
    tagBLINE out;
    GeoTrimLineFromCorner(&c.line, &out, &c.p, &c.x);
    ExpectPoint(out.p1, c.want.p1.x, c.want.p1.y, c.what);
    ExpectPoint(out.p2, c.want.p2.x, c.want.p2.y, c.what);
  }
}

// The kinds select the array to read for each slot, so lc pairs lines[0] with circles[1]. Lines
// count as infinite here: the crossing at (-10, 0) lies off the segment from 0 to 10.
TEST(GeoCorner, ElementPairCrossingNearestTheReference) {
  const int ll[2] = {GEO_CORNER_LINE, GEO_CORNER_LINE};
  const int lc[2] = {GEO_CORNER_LINE, GEO_CORNER_CIRCLE};
  const int cc[2] = {GEO_CORNER_CIRCLE, GEO_CORNER_CIRCLE};
  const tagBLINE lines[2] = {{{0, 0}, {10, 0}}, {{5, -5}, {5, 5}}};
  const tagBLINE parallel[2] = {{{0, 0}, {10, 0}}, {{0, 1}, {10, 1}}};
  const tagBCIRC circles[2] = {{0, 0, 10, 0, 360}, {0, 0, 10, 0, 360}};
  const tagBCIRC two[2] = {{0, 0, 10, 0, 360}, {10, 0, 10, 0, 360}};
  tagBPOINT out;
  tagBPOINT ref{0, 0};
  ASSERT_EQ(GeoIntersectElementPair(ll, lines, circles, &ref, &out), 1);
  ExpectPoint(out, 5, 0, "lines");
  EXPECT_EQ(GeoIntersectElementPair(ll, parallel, circles, &ref, &out), 0);
  ref = {-20, 1};
  ASSERT_EQ(GeoIntersectElementPair(lc, lines, circles, &ref, &out), 1);
  ExpectPoint(out, -10, 0, "line and circle, left crossing");
  ref = {5, 20};
  ASSERT_EQ(GeoIntersectElementPair(cc, lines, two, &ref, &out), 1);
  ExpectPoint(out, 5, std::sqrt(75.0), "circles, upper crossing");
}

// Parallel lines have no corner to round. In the second case the circle has radius 3 and the
// fillet radius 5, so an inner offset would need radius 3 - 5 = -2.
TEST(GeoCorner, FilletFailsWithoutCornerOrWhenACircleWouldVanish) {
  const int ll[2] = {GEO_CORNER_LINE, GEO_CORNER_LINE};
  const int cl[2] = {GEO_CORNER_CIRCLE, GEO_CORNER_LINE};
  const tagBLINE parallel[2] = {{{0, 0}, {10, 0}}, {{0, 1}, {10, 1}}};
  const tagBCIRC circles[2] = {{0, 0, 3, 0, 360}, {}};
  const tagBLINE lines[2] = {{}, {{-10, 1}, {10, 1}}};
  const tagBPOINT picks[2] = {{5, 0}, {5, 1}};
  const tagBPOINT inside[2] = {{0, 3}, {0, 1}};
  tagBCIRC arc;
  tagBPOINT t[2];
  EXPECT_EQ(GeoFilletArc(picks, ll, parallel, circles, &arc, t, 2), 0);
  EXPECT_EQ(GeoFilletArc(inside, cl, lines, circles, &arc, t, 5), 0);
}

// Mirroring turns the running direction round, so the ends swap to keep the sweep positive. The
// quarter circle about (0, 0) from (10, 0) to (0, 10) becomes one about (10, 10) from (0, 10) to
// (10, 0).
TEST(GeoCorner, FlipOverChordKeepsEndsRadiusAndSweep) {
  const tagBCIRC arcs[] = {{0, 0, 10, 0, 90}, {3, -2, 5, 200, 60}, {1, 1, 4, 350, 30}};
  for (const tagBCIRC& a : arcs) {
    tagBCIRC f;
    GeoArcFlipOverChord(&a, &f);
    tagBPOINT s0, e0, s1, e1;
    GeoArcStartPoint(&a, &s0);
    GeoArcEndPoint(&a, &e0);
    GeoArcStartPoint(&f, &s1);
    GeoArcEndPoint(&f, &e1);
    ExpectPoint(s1, e0.x, e0.y, "start at the old end");
    ExpectPoint(e1, s0.x, s0.y, "end at the old start");
    EXPECT_NEAR(f.r, a.r, 1e-12);
    EXPECT_NEAR(f.sweep, a.sweep, 1e-12);
    // The centre on the other side of the chord.
    const double side0 = (e0.x - s0.x) * (a.cy - s0.y) - (e0.y - s0.y) * (a.cx - s0.x);
    // The cross products have opposite signs when the centres lie on opposite sides, 100 and -100
    // for the first arc. A sweep of 180 would give 0, since its centre lies on the chord, so it
    // can't be used in this table.
    const double side1 = (e0.x - s0.x) * (f.cy - s0.y) - (e0.y - s0.y) * (f.cx - s0.x);
    EXPECT_LT(side0 * side1, 0);
  }
}

}  // namespace
