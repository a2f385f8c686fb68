// Arc constructions and the trimming of lines and arcs.

#include "common/geometry/geo_arc.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Directions come from atan2 times 57.29577951471995 (not 180 / pi): 90 degrees
// reads 90.0000000026.
constexpr double kEps = 1e-7;

tagBPOINT P(double x, double y) { return tagBPOINT{x, y}; }
tagBLINE L(double x1, double y1, double x2, double y2) { return tagBLINE{{x1, y1}, {x2, y2}}; }
tagBCIRC C(double cx, double cy, double r, double start, double sweep) {
  return tagBCIRC{cx, cy, r, start, sweep};
}
// The point at the given angle on the circle about the origin of radius r.
tagBPOINT AtDeg(double r, double deg) {
  double rad = deg / GEO_DEG_PER_RAD;
  return P(r * std::cos(rad), r * std::sin(rad));
}

#define EXPECT_PT(p, ex, ey, tol)    \
  do {                               \
    EXPECT_NEAR((p).x, (ex), (tol)); \
    EXPECT_NEAR((p).y, (ey), (tol)); \
  } while (0)

#define EXPECT_ARC(a, ecx, ecy, er, estart, esweep, tol) \
  do {                                                   \
    EXPECT_NEAR((a).cx, (ecx), (tol));                   \
    EXPECT_NEAR((a).cy, (ecy), (tol));                   \
    EXPECT_NEAR((a).r, (er), (tol));                     \
    EXPECT_NEAR((a).start, (estart), (tol));             \
    EXPECT_NEAR((a).sweep, (esweep), (tol));             \
  } while (0)

TEST(GeoArcPoints, StartEndMidAndProjection) {
  tagBCIRC arc = C(1, 2, 2, 0, 90);
  tagBPOINT p;
  GeoArcStartPoint(&arc, &p);
  EXPECT_PT(p, 3, 2, kEps);
  GeoArcEndPoint(&arc, &p);
  EXPECT_PT(p, 1, 4, kEps);
  GeoArcMidPoint(&arc, &p);
  EXPECT_PT(p, 1 + std::sqrt(2.0), 2 + std::sqrt(2.0), kEps);
  // The angle is reduced first: 359.9995 counts as 0.
  GeoCircPointAt(&arc, 359.9995, &p);
  EXPECT_EQ(p.x, 3.0);
  EXPECT_EQ(p.y, 2.0);

  struct {
    tagBPOINT in;
    tagBPOINT out;
  } cases[] = {
      {{11, 2}, {3, 2}},
      {{4, 6}, {2.2, 3.6}},  // direction (3, 4) from the centre
      {{1, 2}, {3, 2}},  // the centre itself: angle 0
      {{1, -100}, {1, 0}},
  };
  for (const auto& c : cases) {
    GeoProjectToCircle(&c.in, &arc, &p);
    EXPECT_PT(p, c.out.x, c.out.y, kEps);
  }
}

TEST(GeoArcBuild, FullAndFromCentre) {
  tagBCIRC arc = C(1, 1, 3, 45, 30);
  EXPECT_EQ(GeoArcSetFull(&arc), &arc);
  EXPECT_ARC(arc, 1, 1, 3, 0, 360, 0);
  tagBPOINT centre = P(-2, 5);
  GeoCircleFromCenter(7, &arc, &centre);
  EXPECT_ARC(arc, -2, 5, 7, 0, 360, 0);

  struct {
    tagBPOINT pts[3];
    int result;
    tagBCIRC arc;
  } cases[] = {
      {{{0, 0}, {5, 0}, {0, 5}}, 1, {0, 0, 5, 0, 90}},
      {{{0, 0}, {5, 0}, {0, -5}}, 1, {0, 0, 5, 0, 270}},
      {{{0, 0}, {0, 5}, {5, 0}}, 1, {0, 0, 5, 90, 270}},
      {{{0, 0}, {5, 0}, {10, 0}}, 0, {0, 0, 5, 0, 360}},  // same direction: full circle
  };
  for (const auto& c : cases) {
    tagBCIRC out{};
    EXPECT_EQ(GeoArcFromCenterEnds(c.pts, &out), c.result);
    EXPECT_ARC(out, c.arc.cx, c.arc.cy, c.arc.r, c.arc.start, c.arc.sweep, kEps);
  }
}

TEST(GeoArcBuild, MinorBetweenAngles) {
  struct {
    double a0, a1, start, sweep;
  } cases[] = {
      {10, 190, 190, 180}, {10, 189.9, 10, 179.9},
      {190, 10, 190, 180},  // order does not matter
      {350, 10, 350, 20},  {0, 0, 0, 0},
      {-10, 20, 350, 30},  // angles outside [0, 360) are brought into it
      {30, 400, 30, 10},
  };
  for (const auto& c : cases) {
    tagBCIRC arc = C(0, 0, 1, 0, 360);
    double angles[2] = {c.a0, c.a1};
    GeoArcSetMinorBetweenAngles(&arc, angles);
    EXPECT_NEAR(arc.start, c.start, kEps) << c.a0 << " " << c.a1;
    EXPECT_NEAR(arc.sweep, c.sweep, kEps) << c.a0 << " " << c.a1;
    EXPECT_NEAR(angles[0], c.start, kEps);
    EXPECT_NEAR(angles[1], c.sweep, kEps);
  }
}

TEST(GeoArcBuild, AnglesFromPointsAndNormalize) {
  struct {
    tagBPOINT p1, p2;
    int flag;
    double start, sweep;
  } cases[] = {
      {{1, 0}, {0, 1}, 1, 0, 90},
      {{1, 0}, {0, 1}, 0, 90, 270},
      {{1, 0}, {5, 0}, 1, 0, 360},  // same direction: full circle
      {{1, 0}, {1, 0.0000001}, 0, 0, 360},  // sweep within 0.001 of 360
  };
  for (const auto& c : cases) {
    tagBCIRC arc = C(0, 0, 4, 11, 22);
    GeoArcSetAnglesFromPoints(&c.p1, &c.p2, c.flag, &arc);
    EXPECT_NEAR(arc.start, c.start, 1e-6);
    EXPECT_NEAR(arc.sweep, c.sweep, 1e-6);
    EXPECT_EQ(arc.r, 4.0);
  }

  struct {
    double start, sweep, eStart, eSweep;
  } norm[] = {
      {30, -60, 330, 60},
      {400, 10, 40, 10},
      {-90, 10, 270, 10},
      {359.9995, 10, 0, 10},
  };
  for (const auto& n : norm) {
    tagBCIRC arc = C(0, 0, 1, n.start, n.sweep);
    GeoNormalizeArc(&arc);
    EXPECT_NEAR(arc.start, n.eStart, kEps);
    EXPECT_NEAR(arc.sweep, n.eSweep, kEps);
  }
}

TEST(GeoArcBuild, SubArcAndOffsetSubArc) {
  tagBCIRC circle = C(0, 0, 10, 0, 360);
  struct {
    tagBPOINT pts[2];
    tagBPOINT side;
    double start, sweep;
  } cases[] = {
      {{{10, 0}, {0, 10}}, {7, 7}, 0, 90},
      {{{0, 10}, {10, 0}}, {7, 7}, 0, 90},
      {{{10, 0}, {0, 10}}, {-7, -7}, 90, 270},
      {{{10, 0}, {0, 10}}, {-70, -1}, 90, 270},  // side point off the circle
  };
  for (const auto& c : cases) {
    tagBCIRC out;
    GeoSubArcBetween(&circle, c.pts, &c.side, &out);
    EXPECT_ARC(out, 0, 0, 10, c.start, c.sweep, kEps);
  }

  struct {
    tagBPOINT pts[2];
    int flag;
    double r;
  } offs[] = {
      {{{10, 0}, {0, 10}}, 1, 12},  // the sub-arc starts at the first point
      {{{10, 0}, {0, 10}}, 0, 8},
      {{{0, 10}, {10, 0}}, 1, 8},  // it starts at the second point: reversed
      {{{0, 10}, {10, 0}}, 0, 12},
  };
  tagBPOINT side = P(7, 7);
  for (const auto& o : offs) {
    tagBCIRC out;
    GeoOffsetSubArc(&circle, o.pts, &side, o.flag, 2, &out);
    EXPECT_ARC(out, 0, 0, o.r, 0, 90, kEps);
  }
}

TEST(GeoArcBuild, CircleThroughThreePoints) {
  struct {
    tagBPOINT pts[3];
    int result;
    double cx, cy, r;
  } cases[] = {
      {{{0, 0}, {2, 0}, {1, 1}}, 1, 1, 0, 1},
      {{{5, 0}, {0, 5}, {-5, 0}}, 1, 0, 0, 5},
      {{{1, 1}, {4, 5}, {8, 2}}, 1, 4.5, 1.5, std::hypot(3.5, 0.5)},
      {{{0, 0}, {1, 1}, {2, 2}}, 0, 0, 0, 0},  // collinear
      {{{0, 0}, {1, 0}, {5, 0}}, 0, 0, 0, 0},  // collinear, horizontal chords
      {{{3, 3}, {3, 3}, {5, 1}}, 0, 0, 0, 0},  // two coincide
      {{{3, 3}, {5, 1}, {3, 3.0005}}, 0, 0, 0, 0},  // two coincide within 0.001
  };
  for (const auto& c : cases) {
    tagBCIRC out = C(-1, -1, -1, -1, -1);
    EXPECT_EQ(GeoCircleThroughThreePoints(c.pts, &out), c.result);
    if (c.result) {
      EXPECT_ARC(out, c.cx, c.cy, c.r, 0, 360, 1e-6);
    } else {
      EXPECT_EQ(out.r, -1.0);  // untouched
    }
  }
}

TEST(GeoArcBuild, ArcThroughThreePoints) {
  struct {
    tagBPOINT mid, start, end;
    double len;
    int result;
    tagBCIRC arc;
  } cases[] = {
      // The middle point right of the chord: counter-clockwise from the start.
      {{0, -1}, {-1, 0}, {1, 0}, 100, 1, {0, 0, 1, 180, 180}},
      // Left of the chord: counter-clockwise from the end.
      {{0, 1}, {-1, 0}, {1, 0}, 100, 0, {0, 0, 1, 0, 180}},
      {AtDeg(10, 30), AtDeg(10, 80), AtDeg(10, 350), 1000, 0, {0, 0, 10, 350, 90}},
      {AtDeg(10, 200), AtDeg(10, 80), AtDeg(10, 350), 1000, 1, {0, 0, 10, 80, 270}},
      {{0, 0}, {-1, 0}, {1, 0}, 100, -1, {}},  // collinear: parallel bisectors
      {{0, 0}, {0, 0}, {1, 0}, 100, -1, {}},  // coincident points
      {{0, 1}, {-1, 0}, {-1, 0}, 100, -1, {}},  // start equals end
      {{0, 1}, {-1, 0}, {1, 0}, 0, -1, {}},  // no bisector length
  };
  for (const auto& c : cases) {
    tagBCIRC out = C(-1, -1, -1, -1, -1);
    EXPECT_EQ(GeoArcThroughThreePoints(&c.mid, &c.start, &c.end, c.len, &out), c.result);
    if (c.result >= 0) {
      EXPECT_ARC(out, c.arc.cx, c.arc.cy, c.arc.r, c.arc.start, c.arc.sweep, 1e-6);
      EXPECT_TRUE(GeoPointInArcSweep(&c.mid, &out));
    } else {
      EXPECT_EQ(out.r, -1.0);
    }
  }
}

TEST(GeoArcTrim, EndOnPickSide) {
  tagBLINE line = L(0, 0, 10, 0);
  struct {
    tagBPOINT pt, pick;
    const tagBPOINT* end;
  } cases[] = {
      {{5, 0}, {-3, 1}, &line.p1},  // the foot lies beyond the first end
      {{5, 0}, {7, 1}, &line.p2},
      {{5, 0}, {2, 1}, &line.p1},  // the foot between the first end and the point
      {{0, 0}, {2, 1}, &line.p2},  // the point is the first end
      {{10, 0.0005}, {2, 1}, &line.p1},
      {{15, 0}, {17, 1}, &line.p2},  // a point on the extension
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GeoEndOnPickSide(&line, &c.pt, &c.pick), c.end) << c.pick.x;
  }
}

TEST(GeoArcTrim, ArcEndOnPickSideAndNearerEnd) {
  tagBCIRC arc = C(0, 0, 10, 0, 90);
  struct {
    tagBCIRC arc;
    tagBPOINT pt, pick;
    int result;
    tagBPOINT out;
  } cases[] = {
      {arc, AtDeg(10, 45), AtDeg(10, 60), 1, {0, 10}},
      {arc, AtDeg(10, 45), AtDeg(5, 30), 0, {10, 0}},
      {arc, {10, 0}, AtDeg(10, 10), 1, {0, 10}},  // at the start: the end
      {arc, {0, 10}, AtDeg(10, 80), 0, {10, 0}},  // at the end: the start
      // A record with a negative start.
      {C(0, 0, 10, -90, 60), AtDeg(10, -60), AtDeg(10, -45), 1, AtDeg(10, -30)},
      {C(0, 0, 10, -90, 60), AtDeg(10, -60), AtDeg(10, -80), 0, AtDeg(10, -90)},
  };
  for (const auto& c : cases) {
    tagBPOINT out;
    EXPECT_EQ(GeoArcEndOnPickSide(&c.arc, &c.pt, &c.pick, &out), c.result);
    EXPECT_PT(out, c.out.x, c.out.y, kEps);
  }

  struct {
    tagBPOINT pt, out;
  } nearer[] = {
      {{9, 1}, {10, 0}},
      {{1, 9}, {0, 10}},
  };
  for (const auto& n : nearer) {
    tagBPOINT out;
    GeoArcNearerEnd(&arc, &n.pt, &out);
    EXPECT_PT(out, n.out.x, n.out.y, kEps);
  }
}

TEST(GeoArcTrim, LineFromPointToPickedEnd) {
  struct {
    tagBPOINT pt;
    int flag;
    tagBPOINT pick;
    tagBLINE out;
  } cases[] = {
      {{10, 0}, 0, {3, 0}, {{10, 0}, {0, 0}}},   {{10, 0}, 1, {3, 0}, {{0, 0}, {10, 0}}},
      {{5, 0}, 0, {2, 0}, {{5, 0}, {0, 0}}},     {{5, 0}, 0, {8, 0}, {{5, 0}, {10, 0}}},
      {{5, 0}, 1, {2, 0}, {{0, 0}, {5, 0}}},     {{5, 0}, 1, {8, 0}, {{10, 0}, {5, 0}}},
      {{0, 0}, 0, {8, 0}, {{0, 0}, {10, 0}}},    {{0, 0}, 1, {8, 0}, {{10, 0}, {0, 0}}},
      {{15, 0}, 0, {12, 0}, {{15, 0}, {0, 0}}},  // a point beyond the second end
      {{15, 0}, 0, {20, 0}, {{15, 0}, {10, 0}}},
  };
  for (const auto& c : cases) {
    tagBLINE line = L(0, 0, 10, 0);
    GeoLineFromPointToPickedEnd(&c.pt, &line, c.flag, &c.pick);
    EXPECT_PT(line.p1, c.out.p1.x, c.out.p1.y, 0);
    EXPECT_PT(line.p2, c.out.p2.x, c.out.p2.y, 0);
  }
}

TEST(GeoArcTrim, CutLineAtPoint) {
  struct {
    tagBLINE line;
    tagBPOINT cut;
    int mode;
    tagBPOINT pick;
    int result;
    tagBLINE out;
  } cases[] = {
      {L(0, 0, 10, 0), {15, 0}, 0, {5, 1}, 1, L(0, 0, 15, 0)},  // extended to the cut
      {L(0, 0, 10, 0), {-5, 0}, 0, {8, 1}, 1, L(-5, 0, 10, 0)},
      {L(0, 0, 10, 0), {5, 0}, 1, {8, 1}, 1, L(5, 0, 10, 0)},  // keeps the pick's side
      {L(0, 0, 10, 0), {5, 0}, 1, {2, 1}, 1, L(0, 0, 5, 0)},
      {L(0, 0, 10, 0), {5, 0}, 0, {8, 1}, 1, L(0, 0, 5, 0)},  // cuts the picked part off
      {L(0, 0, 10, 0), {5, 0}, 0, {2, 1}, 1, L(5, 0, 10, 0)},
      {L(0, 0, 0, 10), {0, 5}, 1, {1, 8}, 1, L(0, 5, 0, 10)},  // compared in y
      {L(0, 0, 0, 10), {0, 5}, 1, {1, 2}, 1, L(0, 0, 0, 5)},
      {L(0, 0, 10, 0), {0, 0}, 1, {-1, 1}, 0, {}},  // nothing left
      {L(0, 0, 10, 0), {10.0005, 0}, 1, {12, 1}, 0, {}},
  };
  for (const auto& c : cases) {
    tagBLINE out = L(-1, -1, -1, -1);
    EXPECT_EQ(GeoCutLineAtPoint(&c.line, &out, &c.cut, c.mode, &c.pick), c.result);
    if (c.result) {
      EXPECT_PT(out.p1, c.out.p1.x, c.out.p1.y, 0);
      EXPECT_PT(out.p2, c.out.p2.x, c.out.p2.y, 0);
    } else {
      EXPECT_EQ(out.p1.x, -1.0);  // untouched
    }
  }
}

TEST(GeoArcTrim, CutArcAtPoint) {
  tagBCIRC arc = C(0, 0, 10, 0, 90);
  struct {
    tagBCIRC arc;
    int mode;
    double cutDeg, pickDeg;
    int result;
    double start, sweep;
  } cases[] = {
      {arc, 1, 30, 60, 1, 30, 60},  // keeps the cut point to the end
      {arc, 1, 60, 30, 1, 0, 60},  // keeps the start to the cut point
      {arc, 0, 30, 60, 1, 0, 30},
      {arc, 0, 60, 30, 1, 60, 30},
      {arc, 0, 0.005, 45, 0, 0, 0},  // a kept sweep of 0.005
      {arc, 1, 89.995, 89.998, 0, 0, 0},
      // Off the arc: the end nearer the pick moves to the cut direction.
      {arc, 1, 120, 80, 1, 0, 120},
      {arc, 1, 330, 10, 1, 330, 120},
      // An arc across 0 degrees, and the same arc with a negative start.
      {C(0, 0, 10, 350, 20), 1, 5, 355, 1, 350, 15},
      {C(0, 0, 10, -10, 20), 1, 5, 355, 1, 350, 15},
      {C(0, 0, 10, 350, 20), 1, 355, 5, 1, 355, 15},
  };
  for (const auto& c : cases) {
    tagBPOINT cut = AtDeg(10, c.cutDeg);
    tagBPOINT pick = AtDeg(10, c.pickDeg);
    tagBCIRC out = C(-1, -1, -1, -1, -1);
    EXPECT_EQ(GeoCutArcAtPoint(&c.arc, c.mode, &cut, &pick, &out), c.result)
        << c.cutDeg << " " << c.pickDeg;
    if (c.result) {
      EXPECT_ARC(out, 0, 0, 10, c.start, c.sweep, kEps);
    } else {
      EXPECT_EQ(out.r, -1.0);  // untouched
    }
  }
  // Off the arc with the pick at equal distances from both ends: the end moves.
  tagBPOINT cut = AtDeg(10, 200);
  tagBPOINT pick = P(0, 0);
  tagBCIRC out;
  ASSERT_EQ(GeoCutArcAtPoint(&arc, 1, &cut, &pick, &out), 1);
  EXPECT_ARC(out, 0, 0, 10, 0, 200, kEps);
}

TEST(GeoArcTrim, TrimArcToPoint) {
  tagBCIRC arc = C(0, 0, 10, 0, 90);
  struct {
    tagBCIRC arc;
    double ptDeg, pickDeg;
    int flag;
    double start, sweep;
  } cases[] = {
      {arc, 30, 60, 1, 30, 60},  // the pick between the point and the end
      {arc, 30, 15, 1, 0, 30},  // the pick between the start and the point
      {arc, 120, 45, 1, 0, 120},  // beyond the end: the end moves
      {arc, 330, 45, 1, 330, 120},  // before the start: the start moves
      {arc, 90, 45, 1, 0, 90},  // at the end
      {arc, 0, 45, 1, 0, 90},  // at the start
      // The pick outside the arc: the complement.
      {arc, 30, 200, 1, 30, 330},
      // Full circle starting at 0, flag 0: only the start moves.
      {C(0, 0, 10, 0, 360), 45, 100, 0, 45, 360},
      // An arc across 0 degrees: the pick decides for a point past 0.
      {C(0, 0, 10, 350, 20), 5, 355, 1, 350, 15},
      {C(0, 0, 10, 350, 20), 5, 8, 1, 5, 5},
      {C(0, 0, 10, 350, 20), 355, 352, 1, 350, 5},
      {C(0, 0, 10, 350, 20), 355, 5, 1, 355, 15},
  };
  for (const auto& c : cases) {
    tagBPOINT pt = AtDeg(10, c.ptDeg);
    tagBPOINT pick = AtDeg(10, c.pickDeg);
    tagBCIRC out;
    GeoTrimArcToPoint(&c.arc, &pt, &pick, &out, c.flag);
    SCOPED_TRACE(testing::Message() << c.ptDeg << " " << c.pickDeg);
    EXPECT_ARC(out, 0, 0, 10, c.start, c.sweep, 1e-6);
  }
}

TEST(GeoArcTrim, TrimArcToPointNeverNegativeSweep) {
  // Start moved back past the start with the pick outside the arc: the
  // complement rule would give a sweep of -1.
  tagBCIRC arc = C(0, 0, 10, 300, 100);
  tagBPOINT pt = AtDeg(10, 299);
  tagBPOINT pick = AtDeg(10, 200);
  tagBCIRC out;
  GeoTrimArcToPoint(&arc, &pt, &pick, &out, 1);
  EXPECT_GE(out.sweep, 0.0);
  EXPECT_GE(out.start, 0.0);
  EXPECT_LT(out.start, 360.0);
  EXPECT_NEAR(out.start, 299, 1e-6);
  EXPECT_NEAR(out.sweep, 1, 1e-6);
}

}  // namespace

namespace {

bool Finite(const tagBPOINT& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool Finite(const tagBCIRC& a) {
  return std::isfinite(a.cx) && std::isfinite(a.cy) && std::isfinite(a.r) &&
         std::isfinite(a.start) && std::isfinite(a.sweep);
}

// Coincident points, zero radii and zero sweeps give defined, finite results.
TEST(GeoArcDegenerate, CoincidentPointsAndZeroRadius) {
  const tagBPOINT pts[] = {{0, 0}, {0.0004, 0}, {0, 0.0004}, {3, 4}, {-2, 1}};
  const tagBCIRC arcs[] = {C(0, 0, 0, 0, 360), C(0, 0, 0, 30, 0), C(0, 0, 5, 0, 0),
                           C(0, 0, 5, -30, 60), C(3, 4, 0.0005, 350, 20)};
  for (const auto& arc : arcs) {
    for (const auto& a : pts) {
      for (const auto& b : pts) {
        tagBPOINT p;
        tagBCIRC out;
        GeoProjectToCircle(&a, &arc, &p);
        EXPECT_TRUE(Finite(p));
        GeoArcEndOnPickSide(&arc, &a, &b, &p);
        EXPECT_TRUE(Finite(p));
        GeoArcNearerEnd(&arc, &a, &p);
        EXPECT_TRUE(Finite(p));
        for (int mode = 0; mode < 2; ++mode) {
          if (GeoCutArcAtPoint(&arc, mode, &a, &b, &out)) {
            EXPECT_TRUE(Finite(out));
            EXPECT_GE(out.sweep, GEO_ONLINE_TOL);
          }
          GeoTrimArcToPoint(&arc, &a, &b, &out, mode);
          EXPECT_TRUE(Finite(out));
          EXPECT_GE(out.sweep, 0.0);
        }
        const tagBPOINT two[2] = {a, b};
        GeoSubArcBetween(&arc, two, &a, &out);
        EXPECT_TRUE(Finite(out));
        GeoOffsetSubArc(&arc, two, &b, 1, 1, &out);
        EXPECT_TRUE(Finite(out));
        tagBLINE line{a, b};
        tagBLINE cut;
        for (int mode = 0; mode < 2; ++mode) {
          if (GeoCutLineAtPoint(&line, &cut, &a, mode, &b)) {
            EXPECT_GE(GeoLineLength(&cut), GEO_TOL);
          }
        }
        const tagBPOINT* end = GeoEndOnPickSide(&line, &b, &a);
        EXPECT_TRUE(end == &line.p1 || end == &line.p2);
        GeoLineFromPointToPickedEnd(&a, &line, 1, &b);
        EXPECT_TRUE(Finite(line.p1) && Finite(line.p2));
        const tagBPOINT three[3] = {a, b, pts[3]};
        out = C(-1, -1, -1, -1, -1);
        if (GeoCircleThroughThreePoints(three, &out)) {
          EXPECT_TRUE(Finite(out));
        }
        if (GeoArcThroughThreePoints(&a, &b, &pts[4], 1000, &out) >= 0) {
          EXPECT_TRUE(Finite(out));
          EXPECT_LT(out.sweep, 360.0);
        }
        GeoArcFromCenterEnds(three, &out);
        EXPECT_TRUE(Finite(out));
      }
    }
  }
}

}  // namespace
