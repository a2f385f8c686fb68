// Offsets, constructions and measures.

#include "common/geometry/geo_measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kEps = 1e-9;

tagBPOINT P(double x, double y) { return tagBPOINT{x, y}; }
tagBLINE L(double x1, double y1, double x2, double y2) { return tagBLINE{{x1, y1}, {x2, y2}}; }

// The do/while makes both checks one statement, so the macro can follow a for without braces. A
// tolerance of 0 demands equal values. The point argument is evaluated twice and must have no side
// effects.
#define EXPECT_PT(p, ex, ey, tol)    \
  do {                               \
    EXPECT_NEAR((p).x, (ex), (tol)); \
    EXPECT_NEAR((p).y, (ey), (tol)); \
  } while (0)

// Ends are compared in order, so a line in the right place but with p1 and p2 swapped fails.
#define EXPECT_LINE(l, e, tol)                  \
  do {                                          \
    EXPECT_PT((l).p1, (e).p1.x, (e).p1.y, tol); \
    EXPECT_PT((l).p2, (e).p2.x, (e).p2.y, tol); \
  } while (0)

// Side 0 is the left as seen from p1 towards p2, so reversing a line reverses the shift: (0,
// 0)-(10, 0) moves up by 2, (10, 0)-(0, 0) moves down by 2. The rows with tolerance 0 require
// lines on or very near an axis to shift by the whole distance along the other axis. At 45 degrees
// a distance of 1 splits into sqrt(0.5) for x and y.
TEST(GeoMeasureOffset, OffsetLine) {
  const double r2 = std::sqrt(0.5);
  struct {
    tagBLINE in;
    int side;
    double d;
    tagBLINE out;
    double tol;
  } cases[] = {
      {L(0, 0, 10, 0), 0, 2, L(0, 2, 10, 2), 0},
      {L(0, 0, 10, 0), 1, 2, L(0, -2, 10, -2), 0},
      {L(0, 0, 0, 10), 0, 2, L(-2, 0, -2, 10), 0},
      {L(0, 0, 0, 10), 1, 2, L(2, 0, 2, 10), 0},
      {L(10, 0, 0, 0), 0, 2, L(10, -2, 0, -2), 0},
      {L(10, 0, 0, 0), 1, 2, L(10, 2, 0, 2), 0},
      // Downwards (-90, that is 270) and near the axes on the negative side
      // also move exactly along the other axis.
      {L(0, 10, 0, 0), 0, 2, L(2, 10, 2, 0), 0},
      {L(0, 10, 0, 0), 1, 2, L(-2, 10, -2, 0), 0},
      {L(0, 10, 0.00001, 0), 0, 2, L(2, 10, 2.00001, 0), 0},
      {L(0, 0, 10, -0.00005), 0, 2, L(0, 2, 10, 1.99995), 0},
      {L(10, 0, 0, -0.0001), 0, 2, L(10, -2, 0, -2.0001), 0},
      // Oblique.
      {L(0, 0, 1, 1), 0, 1, L(-r2, r2, 1 - r2, 1 + r2), 1e-9},
      {L(0, 0, 1, 1), 1, 1, L(r2, -r2, 1 + r2, 1 - r2), 1e-9},
      {L(0, 0, 1, 1), 7, 1, L(r2, -r2, 1 + r2, 1 - r2), 1e-9},  // any other side: right
      {L(0, 0, 1, 1), 0, -1, L(r2, -r2, 1 + r2, 1 - r2), 1e-9},  // negative distance
  };
  for (const auto& c : cases) {
    tagBLINE out;
    GeoOffsetLine(&c.in, c.side, c.d, &out);
    EXPECT_LINE(out, c.out, c.tol);
  }
  // In place.
  tagBLINE l = L(0, 0, 10, 0);
  GeoOffsetLine(&l, 0, 3, &l);
  EXPECT_LINE(l, L(0, 3, 10, 3), 0);
}

TEST(GeoMeasureOffset, PerpendicularsAndExtensions) {
  // The result starts at the given point and has length d at a right angle to the line. For (0,
  // 0)-(3, 4) the unit direction is (0.6, 0.8), its left normal (-0.8, 0.6), and 5 times that is
  // (-4, 3). A negative d swaps the two sides.
  struct {
    tagBLINE line;
    tagBPOINT start;
    double d;
    tagBPOINT ccw, cw;
  } cases[] = {
      {L(0, 0, 10, 0), {5, 0}, 3, {5, 3}, {5, -3}}, {L(0, 0, 0, 10), {0, 5}, 3, {-3, 5}, {3, 5}},
      {L(0, 0, 3, 4), {0, 0}, 5, {-4, 3}, {4, -3}}, {L(0, 0, 10, 0), {5, 0}, -3, {5, -3}, {5, 3}},
      {L(1, 1, 1, 1), {1, 1}, 2, {1, 3}, {1, -1}},  // degenerate: counts as horizontal
  };
  for (const auto& c : cases) {
    tagBLINE out;
    GeoPerpendicularCcw(&c.line, &c.start, c.d, &out);
    EXPECT_PT(out.p1, c.start.x, c.start.y, 0);
    EXPECT_PT(out.p2, c.ccw.x, c.ccw.y, 1e-12);
    GeoPerpendicularCw(&c.line, &c.start, c.d, &out);
    EXPECT_PT(out.p2, c.cw.x, c.cw.y, 1e-12);
  }

  tagBPOINT a = P(0, 0), b = P(10, 4);
  // The last argument is a fraction of the length, not a distance: 0.05 of (10, 4) is (0.5, 0.2).
  // Both ends use the original vector. If b were computed from the already moved a, its x would be
  // 10.525 instead of 10.5.
  GeoExtendLineBothEnds(&a, &b, 0.05);
  EXPECT_PT(a, -0.5, -0.2, 1e-12);
  EXPECT_PT(b, 10.5, 4.2, 1e-12);

  // Flag 1 moves p2 and flag 0 moves p1, here by an absolute distance. The line has length 5, so
  // -2.5 cuts half of it off, leaving p2 at (1.5, 2) for flag 1.
  struct {
    int flag;
    double d;
    tagBLINE out;
  } ext[] = {
      {1, 5, L(0, 0, 6, 8)},
      {0, 5, L(-3, -4, 3, 4)},
      {1, -2.5, L(0, 0, 1.5, 2)},
      {0, -2.5, L(1.5, 2, 3, 4)},
  };
  for (const auto& e : ext) {
    tagBLINE l = L(0, 0, 3, 4);
    GeoExtendLineEnd(&l, e.flag, e.d);
    EXPECT_LINE(l, e.out, 1e-12);
  }
}

TEST(GeoMeasureOffset, PointAlong) {
  const tagBLINE horiz = L(0, 0, 100, 0);
  const tagBLINE vert = L(0, 0, 0, 100);
  const tagBLINE diag = L(0, 0, 10, 10);
  const double s2 = std::sqrt(2.0);
  // Without a guide the point lies d beyond b on the way from a to b: (3, 4) + 5 * (0.6, 0.8) =
  // (6, 8). With a guide it starts at a and moves d parallel to the guide, in the sense that leads
  // towards b. On the horizontal guide, (5, 3) with b at (1, 7) goes left to (3, 3).
  struct {
    const tagBLINE* guide;
    tagBPOINT a, b;
    double d;
    tagBPOINT out;
  } cases[] = {
      {nullptr, {0, 0}, {3, 4}, 5, {6, 8}},    {nullptr, {0, 0}, {10, 0}, 2, {12, 0}},
      {nullptr, {10, 0}, {0, 0}, 2, {-2, 0}},  {nullptr, {0, 0}, {0, -5}, 1, {0, -6}},
      {nullptr, {0, 0}, {0, 0}, 1, {0, -1}},  // coincident: defined, no division
      {&horiz, {5, 3}, {1, 7}, 2, {3, 3}},     {&horiz, {5, 3}, {9, 7}, 2, {7, 3}},
      {&vert, {5, 3}, {1, 7}, 2, {5, 5}},      {&diag, {0, 0}, {0, 10}, s2, {1, 1}},
      {&diag, {0, 0}, {-10, 0}, s2, {-1, -1}},
  };
  for (const auto& c : cases) {
    tagBPOINT out;
    GeoPointAlong(c.guide, &c.a, &c.b, c.d, &out);
    EXPECT_PT(out, c.out.x, c.out.y, 1e-12);
  }
}

TEST(GeoMeasureOffset, CenteredLine) {
  const double h = std::sqrt(2.0);
  // Half of the length lies on each side of the centre, so length 4 at 90 degrees runs from (0,
  // -2) to (0, 2). Opposite angles give the same segment with its ends swapped. The row for
  // -0.0005 has tolerance 0, so angles that close to an axis must come out exactly on it.
  struct {
    double angle;
    tagBLINE out;
    double tol;
  } cases
      [] =
          {
              {90, L(0, -2, 0, 2), 0},
              {-90, L(0, 2, 0, -2), 1e-9},  // to rounding, through GeoPolarPoint
              {-0.0005, L(-2, 0, 2, 0), 0},
              {0, L(-2, 0, 2, 0), 0},
              {180, L(2, 0, -2, 0), 0},
              {270, L(0, 2, 0, -2), 0},
              {45, L(-h, -h, h, h), 1e-9},
              {-135, L(h, h, -h, -h), 1e-9},
          };
  const tagBPOINT origin = P(0, 0);
  for (const auto& c : cases) {
    tagBLINE out;
    GeoCenteredLine(&origin, c.angle, 4, &out);
    EXPECT_LINE(out, c.out, c.tol);
  }
  tagBPOINT p = P(10, 20);
  tagBLINE out;
  // 90.0004 counts as vertical: x stays exactly 10 at both ends, and y runs 3 below and 3 above
  // 20.
  GeoCenteredLine(&p, 90.0004, 6, &out);
  EXPECT_LINE(out, L(10, 17, 10, 23), 0);
}

TEST(GeoMeasureOffset, CornerBisector) {
  // Two crossing lines form four angles, and the arm points choose which one is halved. With the
  // axes as lines, arms at (5, 0) and (0, 5) give 45 degrees, while (-5, 0) and (0, 5) give 135.
  // An arm at the crossing point has no direction, so it is refused like parallel lines.
  struct {
    tagBLINE l1, l2;
    tagBPOINT arm1, arm2;
    int result;
    double bisectorDeg;
  } cases[] = {
      {L(0, 0, 10, 0), L(0, 0, 0, 10), {5, 0}, {0, 5}, 1, 45},
      {L(0, 0, 10, 0), L(0, 0, 0, 10), {-5, 0}, {0, 5}, 1, 135},
      {L(10, 0, 0, 0), L(0, 10, 0, 0), {5, 0}, {0, -5}, 1, -45},
      {L(0, 0, 10, 0), L(0, 0, 10, 10), {5, 0}, {5, 5}, 1, 22.5},
      {L(-3, 2, 10, 2), L(1, -5, 1, 5), {4, 2}, {1, 4}, 1, 45},
      {L(0, 0, 10, 0), L(0, 1, 10, 1), {5, 0}, {5, 1}, 0, 0},  // parallel
      {L(0, 0, 10, 0), L(0, 0, 0, 10), {0, 0}, {0, 5}, 0, 0},  // arm at the corner
  };
  for (const auto& c : cases) {
    tagBPOINT out[2] = {{-1, -1}, {-1, -1}};
    ASSERT_EQ(GeoCornerBisector(&c.l1, &c.l2, &c.arm1, &c.arm2, out), c.result);
    // On failure the output must stay unwritten, which the -1 markers show.
    if (!c.result) {
      EXPECT_EQ(out[0].x, -1.0);
      continue;
    }
    tagBPOINT corner = out[0];
    EXPECT_NEAR(GeoAngleTo(&corner, &out[1]), c.bisectorDeg, 1e-6);
    // Equal distance to both lines holds on either of the two bisectors, so the angle check above
    // is needed to tell the right one.
    EXPECT_NEAR(GeoDistanceToLine(&out[1], &c.l1), GeoDistanceToLine(&out[1], &c.l2), 1e-6);
  }
}

TEST(GeoMeasureOffset, RepeatLine) {
  // Only the p1 ends matter: the first line runs from sides[0].p1 to sides[1].p1, that is (0,
  // 0)-(0, 10). The p2 values are chosen so that using them by mistake would show.
  const tagBLINE sides[2] = {L(0, 0, 1, 5), L(0, 10, 2, 7)};
  const tagBPOINT v = P(9, 3);
  tagBLINE out[6];
  for (auto& o : out) o = L(-1, -1, -1, -1);
  // The count is the number of steps, so 3 steps write 4 lines, and the output array needs room
  // for one more than the count. Each step is v / 3 = (3, 1), which places the last line at the
  // full vector (9, 3).
  GeoRepeatLine(sides, &v, out, 3);
  for (int i = 0; i <= 3; ++i) {
    EXPECT_LINE(out[i], L(3.0 * i, 1.0 * i, 3.0 * i, 10 + 1.0 * i), 1e-12);
  }
  EXPECT_EQ(out[4].p1.x, -1.0);  // four lines, no more

  for (auto& o : out) o = L(-1, -1, -1, -1);
  GeoRepeatLine(sides, &v, out, 0);  // no division by zero: the first line only
  EXPECT_LINE(out[0], L(0, 0, 0, 10), 0);
  EXPECT_EQ(out[1].p1.x, -1.0);
  GeoRepeatLine(sides, &v, out + 1, -2);  // nothing to write
  EXPECT_EQ(out[1].p1.x, -1.0);
}

TEST(GeoMeasureOffset, OffsetPolyline) {
  // Each segment is shifted to the chosen side and neighbours are joined where the shifted lines
  // cross. In the first row y = 1 and x = 9 meet at (9, 1), while the two open ends just shift. In
  // the last row the long slope moves to y = (x + 5 - sqrt(10)) / 3, which meets x = 9 at (14 -
  // sqrt(10)) / 3 and y = 1 at sqrt(10) - 2.
  struct {
    std::vector<tagBPOINT> pts;
    int closed, side;
    double d;
    std::vector<tagBPOINT> out;
  } cases[] = {
      {{{0, 0}, {10, 0}, {10, 10}}, 0, 0, 1, {{0, 1}, {9, 1}, {9, 10}}},
      {{{0, 0}, {10, 0}, {10, 10}}, 0, 1, 1, {{0, -1}, {11, -1}, {11, 10}}},
      {{{0, 0}, {10, 0}}, 0, 0, 2, {{0, 2}, {10, 2}}},
      // A straight joint adds no point.
      {{{0, 0}, {5, 0}, {10, 0}}, 0, 0, 1, {{0, 1}, {10, 1}}},
      // Closed square, counter-clockwise: the left side is inside.
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
       1,
       0,
       1,
       {{1, 1}, {9, 1}, {9, 9}, {1, 9}, {1, 1}}},
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
       1,
       1,
       1,
       {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}, {-1, -1}}},
      // Closed with parallel first and last segments: starts at the first
      // offset segment.
      {{{0, 0}, {10, 0}, {10, 5}, {-5, 0}, {0, 0}},
       1,
       0,
       0,
       {{0, 0}, {10, 0}, {10, 5}, {-5, 0}, {0, 0}}},
      {{{0, 0}, {10, 0}, {10, 5}, {-5, 0}, {0, 0}},
       1,
       0,
       1,
       {{0, 1}, {9, 1}, {9, (14 - std::sqrt(10.0)) / 3}, {std::sqrt(10.0) - 2, 1}, {0, 1}}},
  };
  for (const auto& c : cases) {
    // The function takes the number of segments, which is one less than the number of points.
    int n = static_cast<int>(c.pts.size()) - 1;
    // At most n + 1 points may be written. The buffer has one more slot, whose -99 must survive.
    std::vector<tagBPOINT> out(c.pts.size() + 1, P(-99, -99));
    int k = GeoOffsetPolyline(c.pts.data(), n, c.closed, c.side, c.d, out.data());
    ASSERT_EQ(k, static_cast<int>(c.out.size()));
    ASSERT_LE(k, n + 1);
    for (int i = 0; i < k; ++i) EXPECT_PT(out[i], c.out[i].x, c.out[i].y, 1e-9);
    EXPECT_EQ(out[n + 1].x, -99.0);
  }
  tagBPOINT one = P(0, 0), sink = P(-99, -99);
  // Zero or negative segment counts return 0 and write nothing, whether the outline is open or
  // closed.
  EXPECT_EQ(GeoOffsetPolyline(&one, 0, 0, 0, 1, &sink), 0);
  EXPECT_EQ(GeoOffsetPolyline(&one, -3, 1, 0, 1, &sink), 0);
  EXPECT_EQ(sink.x, -99.0);
}

TEST(GeoMeasureOffset, PerspectiveFrameAndHatch) {
  // Sides given right side first, top to bottom; bottom and top right to left.
  tagBLINE frame[4] = {L(8, 11, 10, -1), L(2, 10, 0, 0), L(15, 0, -5, 0), L(15, 10, -5, 10)};
  tagBLINE rect;
  double len[2];
  ASSERT_EQ(GeoPerspectiveFrame(frame, &rect, len), 1);
  // The right side runs from (8, 11) to (10, -1), so x falls by 1/6 for each unit of y. It is 10 -
  // 1/6 at y = 0 and 10 - 11/6 at y = 10.
  const double xb = 10 - 1.0 / 6.0, xt = 10 - 22.0 / 12.0;
  // The frame is rewritten in place: left side first, sides from bottom to top, the other two from
  // left to right, and all four cut at their crossings. rect receives the diagonal from the lower
  // left to the upper right corner, and len the lengths of the left and right sides.
  EXPECT_LINE(frame[0], L(0, 0, 2, 10), 1e-9);
  EXPECT_LINE(frame[1], L(xb, 0, xt, 10), 1e-9);
  EXPECT_LINE(frame[2], L(0, 0, xb, 0), 1e-9);
  EXPECT_LINE(frame[3], L(2, 10, xt, 10), 1e-9);
  EXPECT_LINE(rect, L(0, 0, xt, 10), 1e-9);
  EXPECT_NEAR(len[0], std::hypot(2.0, 10.0), 1e-9);
  EXPECT_NEAR(len[1], std::hypot(xb - xt, 10.0), 1e-9);

  // Hatch lines: a guide crossing the diagonal at y = 5, one parallel to it.
  tagBLINE guides[2] = {L(-100, 5, 100, 5), L(1, 0, 1 + xt, 10)};
  tagBLINE out[3];
  for (auto& o : out) o = L(-1, -1, -1, -1);
  // This must run after GeoPerspectiveFrame, as it is given the frame in its sorted form. The
  // first output is the left side itself. The guide y = 5 meets the diagonal (0, 0)-(xt, 10) at xt
  // / 2, and an upright line from bottom to top is expected there.
  GeoPerspectiveHatchLines(out, 2, frame, guides);
  EXPECT_LINE(out[0], frame[0], 0);
  EXPECT_LINE(out[1], L(xt / 2, 0, xt / 2, 10), 1e-9);
  EXPECT_EQ(out[2].p1.x, -1.0);  // unwritten

  // Degenerate: bottom and top on one line.  Nothing changes.
  tagBLINE flat[4] = {L(0, 0, 0, 10), L(10, 0, 10, 10), L(0, 0, 10, 0), L(0, 0, 10, 0)};
  tagBLINE keep[4] = {flat[0], flat[1], flat[2], flat[3]};
  rect = L(-1, -1, -1, -1);
  EXPECT_EQ(GeoPerspectiveFrame(flat, &rect, len), 0);
  for (int i = 0; i < 4; ++i) EXPECT_LINE(flat[i], keep[i], 0);
  EXPECT_EQ(rect.p1.x, -1.0);
  // Parallel sides and bottom: no crossing.
  tagBLINE par[4] = {L(0, 0, 0, 10), L(10, 0, 10, 10), L(0, 0, 0, 5), L(0, 10, 10, 10)};
  EXPECT_EQ(GeoPerspectiveFrame(par, &rect, len), 0);
}

TEST(GeoMeasure, LengthsAndAreas) {
  tagBCIRC arc{0, 0, 10, 30, 90};
  // EXPECT_DOUBLE_EQ accepts only a few units in the last place, so these checks depend on the
  // shortened constants. Full-precision pi differs by about 3 parts in 10^11 and would fail.
  EXPECT_DOUBLE_EQ(GeoArcLength(&arc), 10 * 6.283185307 * 90 / 360);
  EXPECT_DOUBLE_EQ(GeoSectorArea(&arc), 10 * 10 * 3.1415926535 * 90 / 360);
  arc.sweep = 360;
  EXPECT_NEAR(GeoArcLength(&arc), 62.83185307, 1e-9);
  EXPECT_NEAR(GeoSectorArea(&arc), 314.15926535, 1e-9);

  const tagBPOINT run[3] = {{0, 0}, {3, 4}, {3, 10}};
  // The segments measure 5 and 6. Fewer than two points, or a null list whatever the count, give
  // 0.
  EXPECT_DOUBLE_EQ(GeoPolylineLength(run, 3), 11.0);
  EXPECT_EQ(GeoPolylineLength(run, 1), 0.0);
  EXPECT_EQ(GeoPolylineLength(run, 0), 0.0);
  EXPECT_EQ(GeoPolylineLength(nullptr, 5), 0.0);

  // The result is 1 for counter-clockwise and 0 for clockwise, and the area is positive in both
  // cases. Lists that enclose nothing report area 0 with result 1. The concave row is a 4 by 3
  // box, 12, less a triangle of base 4 and height 2, which leaves 8.
  struct {
    std::vector<tagBPOINT> pts;
    int result;
    double area;
  } cases[] = {
      {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, 1, 1},
      {{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}, 0, 1},
      {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1, 1},  // an open list is closed
      {{{5, 5}, {8, 5}, {5, 9}, {5, 5}}, 1, 6},
      {{{5, 5}, {5, 9}, {8, 5}}, 0, 6},
      {{{0, 0}, {4, 0}, {4, 3}, {2, 1}, {0, 3}, {0, 0}}, 1, 8},  // concave
      {{{0, 0}, {1, 1}}, 1, 0},
      {{{0, 0}}, 1, 0},
      {{}, 1, 0},
  };
  for (const auto& c : cases) {
    // Starting at -1 shows whether the area is written even for an empty list.
    double area = -1;
    EXPECT_EQ(GeoPolygonArea(static_cast<int>(c.pts.size()), c.pts.data(), &area), c.result);
    EXPECT_NEAR(area, c.area, 1e-12);
  }
  const tagBPOINT sq[5] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  // The area pointer may be null when only the orientation is wanted.
  EXPECT_EQ(GeoPolygonArea(5, sq, nullptr), 1);
}

// Random simple (star-shaped) polygons measured here and by shapely.
TEST(GeoMeasure, AreasAndLengthsAgreeWithShapely) {
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<double> centre(-1000, 1000), radius(1, 100), unit(0, 1);
  std::uniform_int_distribution<int> count(3, 30);
  constexpr int kPolygons = 300;
  std::vector<std::vector<tagBPOINT>> polys;
  for (int i = 0; i < kPolygons; ++i) {
    int n = count(rng);
    double cx = centre(rng), cy = centre(rng);
    std::vector<double> angles;
    for (int k = 0; k < n; ++k) angles.push_back(unit(rng) * 6.283185307179586);
    // Sorting by angle makes the vertices go round the centre in order.
    std::sort(angles.begin(), angles.end());
    std::vector<tagBPOINT> pts;
    for (double a : angles) {
      double r = radius(rng);
      pts.push_back(P(cx + r * std::cos(a), cy + r * std::sin(a)));
    }
    // Reversing every second list swaps its winding, so both return values of GeoPolygonArea are
    // exercised.
    if (i % 2) std::reverse(pts.begin(), pts.end());
    pts.push_back(pts.front());
    polys.push_back(pts);
  }

  std::string dir = ::testing::TempDir();
  std::string input = dir + "/geo_measure_shapely_in.txt";
  {
    // The inner block closes the stream, and so flushes it, before the helper opens the file.
    std::ofstream f(input);
    ASSERT_TRUE(f.good());
    char buf[64];
    for (const auto& pts : polys) {
      for (const auto& p : pts) {
        // to_chars writes the shortest text that reads back as the same double, so both sides
        // measure identical coordinates. A number takes at most 24 characters, so two of them with
        // their blanks fit into 64.
        auto r1 = std::to_chars(buf, buf + sizeof buf, p.x);
        *r1.ptr++ = ' ';
        auto r2 = std::to_chars(r1.ptr, buf + sizeof buf, p.y);
        *r2.ptr++ = ' ';
        f.write(buf, r2.ptr - buf);
      }
      f << '\n';
    }
  }
  std::string cmd = std::string(CW_PYTHON) + " '" + CW_TEST_SOURCE_DIR +
                    "/geo_shapely_measure.py' '" + input + "'";
  FILE* pipe = popen(cmd.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string text;
  char chunk[4096];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0) text.append(chunk, got);
  // The output was read to its end first, so the helper could finish writing before the pipe is
  // closed. A status other than 0 ends the test before parsing.
  int status = pclose(pipe);
  ASSERT_EQ(status, 0) << "shapely helper failed: " << cmd;

  size_t pos = 0;
  int checked = 0;
  for (const auto& pts : polys) {
    size_t eol = text.find('\n', pos);
    ASSERT_NE(eol, std::string::npos);
    std::string line = text.substr(pos, eol - pos);
    pos = eol + 1;
    // The helper prints one line per polygon in input order: area, length, and 1 for
    // counter-clockwise or 0 for clockwise.
    double want[3];
    const char* p = line.data();
    const char* end = line.data() + line.size();
    // from_chars does not skip leading blanks, so the loop does it before each number.
    for (double& w : want) {
      while (p < end && *p == ' ') ++p;
      auto r = std::from_chars(p, end, w);
      ASSERT_EQ(r.ec, std::errc()) << line;
      p = r.ptr;
    }
    int n = static_cast<int>(pts.size());
    double area = -1;
    int ccw = GeoPolygonArea(n, pts.data(), &area);
    // The relative part follows the size of the polygon, and the fixed part keeps the bound usable
    // for areas near 0.
    EXPECT_NEAR(area, want[0], 1e-9 * want[0] + 1e-9);
    EXPECT_EQ(ccw, static_cast<int>(want[2]));
    // The same list without its closing point.
    double openArea = -1;
    EXPECT_EQ(GeoPolygonArea(n - 1, pts.data(), &openArea), ccw);
    EXPECT_NEAR(openArea, want[0], 1e-9 * want[0] + 1e-9);
    // All n points are used here, including the closing one, so the length is the full perimeter.
    EXPECT_NEAR(GeoPolylineLength(pts.data(), n), want[1], 1e-12 * want[1]);
    ++checked;
  }
  EXPECT_EQ(checked, kPolygons);
  std::remove(input.c_str());
}

}  // namespace

namespace {

// False for infinities as well as NaN, the usual traces of dividing by a zero length.
bool Finite(const tagBPOINT& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool Finite(const tagBLINE& l) { return Finite(l.p1) && Finite(l.p2); }

// Zero-length lines and coincident points give defined, finite results.
TEST(GeoMeasureDegenerate, ZeroLengthLinesAndCoincidentPoints) {
  // The loops take each ordered pair, a point with itself included. The points 0.0004 apart give
  // lines that are very short but not of zero length.
  const tagBPOINT pts[] = {{0, 0}, {0.0004, 0}, {0, 0.0004}, {3, 4}};
  for (const auto& a : pts) {
    for (const auto& b : pts) {
      tagBLINE line{a, b};
      tagBLINE out;
      tagBPOINT p;
      for (int side = 0; side < 2; ++side) {
        GeoOffsetLine(&line, side, 2, &out);
        EXPECT_TRUE(Finite(out));
      }
      GeoPerpendicularCcw(&line, &a, 5, &out);
      EXPECT_TRUE(Finite(out));
      GeoPointAlong(nullptr, &a, &b, 5, &p);
      EXPECT_TRUE(Finite(p));
      GeoPointAlong(&line, &a, &b, 5, &p);
      EXPECT_TRUE(Finite(p));
      tagBLINE ext = line;
      GeoExtendLineEnd(&ext, 1, 3);
      EXPECT_TRUE(Finite(ext));
      tagBPOINT corner[2];
      tagBLINE other{{0, 0}, {0, 5}};
      // The points are checked only on success, because a refused corner leaves them unwritten.
      if (GeoCornerBisector(&line, &other, &b, &other.p2, corner)) {
        EXPECT_TRUE(Finite(corner[0]) && Finite(corner[1]));
      }
      // The path goes to b, returns to a and stays there, so it has a reversal and at least one
      // zero-length segment. Three segments allow at most four output points, the size of offs.
      const tagBPOINT poly[4] = {a, b, a, a};
      tagBPOINT offs[4];
      for (int closed = 0; closed < 2; ++closed) {
        int k = GeoOffsetPolyline(poly, 3, closed, 0, 1, offs);
        EXPECT_LE(k, 4);
        for (int i = 0; i < k; ++i) EXPECT_TRUE(Finite(offs[i]));
      }
      double area = -1;
      GeoPolygonArea(4, poly, &area);
      // Going out and back over the same line encloses nothing, and the terms must cancel to
      // exactly 0.
      EXPECT_EQ(area, 0.0);
      // Four copies of one line have no crossings to build corners from, so the frame must be
      // refused.
      tagBLINE frame[4] = {line, line, line, line};
      tagBLINE rect;
      double len[2];
      EXPECT_EQ(GeoPerspectiveFrame(frame, &rect, len), 0);
    }
  }
}

}  // namespace
