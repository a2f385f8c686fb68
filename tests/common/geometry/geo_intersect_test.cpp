/*
 * Checks crossings, collinear overlap and merging, containment, clipping to a rectangle and
 * ordering of points, mostly by running tables of inputs against expected return codes and
 * coordinates. The codes carry much of the contract: depending on the function they are a count of
 * points or pieces, a kind of contact, or a marker for wholly inside or outside. Many rows sit
 * just within or just beyond a tolerance, so changing a threshold shows up as a changed code. Some
 * outputs are filled with -99 beforehand to prove that a call without a result leaves them alone.
 * Arcs are given as centre, radius, start and counter-clockwise sweep in degrees.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "common/geometry/geo_intersect.h"

namespace {

tagBLINE L(double x1, double y1, double x2, double y2) { return {{x1, y1}, {x2, y2}}; }
tagBPOINT P(double x, double y) { return {x, y}; }
// Comparisons with NaN are false, so range tests alone may not reject it. The rows using it expect
// the ordinary "nothing" code: 0 for crossings and containment, -1 for clipping.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Code 1 is a crossing inside both segments, 2 an end meeting an end, and 3 an end of one segment
// on the inside of the other. Collinear segments give 0 even when they overlap. The determinant
// row has directions (0.02, 0.02) and (0.02, -0.02), whose cross product is -0.0008, so these tiny
// segments count as not crossing although they do meet. For the line at x = 10.000005 the reported
// point keeps that x and isn't moved to 10.
TEST(GeoIntersect, SegmentCodes) {
  struct Case {
    tagBLINE a, b;
    int code;
    tagBPOINT at;
  } cases[] = {
      {L(0, 0, 10, 0), L(5, -5, 5, 5), 1, P(5, 0)},
      {L(0, 0, 10, 0), L(10, 0, 10, 5), 2, P(10, 0)},
      {L(0, 0, 10, 0), L(5, 0, 5, 5), 3, P(5, 0)},
      {L(0, 0, 10, 0), L(5, 0, 15, 0), 0, {}},  // overlapping horizontals
      {L(0, 0, 0, 10), L(0, 5, 0, 15), 0, {}},  // overlapping verticals
      {L(0, 0, 10, 0), L(10.0005, -5, 10.0005, 5), 0, {}},  // 0.0005 beyond the end
      {L(0, 0, 10, 0), L(10.000005, -5, 10.000005, 5), 3, P(10.000005, 0)},  // snapped to the end
      {L(0, 0, 10, 10), L(0, 10, 10, 0), 1, P(5, 5)},
      {L(0, 0, 10, 10), L(0, 10, 5, 5), 3, P(5, 5)},
      {L(0, 0, 10, 10), L(1, 0, 11, 10), 0, {}},  // parallel
      {L(0, 0, 10, 10), L(0, 1, 10, 11.005), 0, {}},  // slopes within 0.001
      {L(0, 0, 10, 0), L(20, -5, 20, 5), 0, {}},  // apart
      {L(0, 0, 0.02, 0.02), L(0, 0.02, 0.02, 0), 0, {}},  // determinant below 0.001
      {L(0, 0, 10, 0), L(kNaN, -5, 5, 5), 0, {}},
  };
  for (const Case& c : cases) {
    // A value no row produces, so the check for code 0 can tell an untouched point from a written
    // one.
    tagBPOINT at{-99, -99};
    EXPECT_EQ(GeoIntersectLines(&c.a, &c.b, &at), c.code) << c.b.p1.x << "," << c.b.p1.y;
    // The yes/no form folds codes 1, 2 and 3 into 1; both functions must accept a null output
    // point.
    EXPECT_EQ(GeoLinesIntersect(&c.a, &c.b, nullptr), c.code ? 1 : 0);
    EXPECT_EQ(GeoIntersectLines(&c.a, &c.b, nullptr), c.code);
    if (c.code) {
      EXPECT_NEAR(at.x, c.at.x, 1e-9);
      EXPECT_NEAR(at.y, c.at.y, 1e-9);
    } else {
      EXPECT_EQ(at.x, -99);  // untouched
    }
  }
}

// The segments merely give directions here, so a crossing may lie outside both. Lines y = x and y
// = 2 - x / 2 meet at 4/3. The very short pair has slopes 0.5 and 3, yet its cross product is just
// 0.02 * 0.03 - 0.01 * 0.01 = 0.0005, which counts as parallel. The last pair has slopes 0.1 and
// 0.10005.
TEST(GeoIntersect, InfiniteLines) {
  struct Case {
    tagBLINE a, b;
    int ok;
    tagBPOINT at;
  } cases[] = {
      {L(0, 0, 1, 0), L(5, 1, 5, 2), 1, P(5, 0)},
      {L(5, 1, 5, 2), L(0, 0, 1, 0), 1, P(5, 0)},
      {L(0, 0, 1, 1), L(0, 2, 1, 1.5), 1, P(4.0 / 3, 4.0 / 3)},
      {L(0, 0, 1, 1), L(3, 0, 4, 1), 0, {}},
      {L(0, 0, 1, 0), L(0, 3, 7, 3), 0, {}},
      {L(0, 0, 0.02, 0.01), L(0, 0, 0.01, 0.03), 0, {}},  // very short: counted parallel
      {L(0, 0, 10, 1), L(0, 5, 10, 6.0005), 0, {}},  // slopes within 0.0001
  };
  for (const Case& c : cases) {
    tagBPOINT at{};
    EXPECT_EQ(GeoIntersectInfiniteLines(&c.a, &c.b, &at), c.ok);
    if (c.ok) {
      EXPECT_NEAR(at.x, c.at.x, 1e-9);
      EXPECT_NEAR(at.y, c.at.y, 1e-9);
    }
  }
}

TEST(GeoIntersect, LineArcAndCircles) {
  const tagBCIRC circle{0, 0, 10, 0, 360};
  tagBPOINT out[2];
  // The same tangent gives one point from the segment and arc function but two equal points from
  // the circle and infinite line function. Callers can't read a count of 2 from the latter as two
  // distinct points.
  const tagBLINE tangent = L(-5, 10, 5, 10);
  ASSERT_EQ(GeoIntersectLineArc(&tangent, &circle, out), 1);
  EXPECT_NEAR(out[0].x, 0, 1e-12);
  EXPECT_NEAR(out[0].y, 10, 1e-12);
  ASSERT_EQ(GeoIntersectCircleLine(&circle, &tangent, out), 2);
  EXPECT_EQ(out[0].x, out[1].x);
  EXPECT_EQ(out[0].y, out[1].y);

  // Points are filtered by both the segment and the sweep, and come in the order met from p1 to
  // p2, so reversing the line swaps them. The start of a sweep is included: the arc from 0 to 90
  // keeps (10, 0) and loses (-10, 0).
  struct Case {
    tagBLINE l;
    tagBCIRC arc;
    int n;
    tagBPOINT p0, p1;
  } cases[] = {
      {L(-20, 0, 20, 0), circle, 2, P(-10, 0), P(10, 0)},
      {L(20, 0, -20, 0), circle, 2, P(10, 0), P(-10, 0)},
      {L(-20, 0, 20, 0), {0, 0, 10, 0, 90}, 1, P(10, 0), {}},
      {L(-20, 0, 20, 0), {0, 0, 10, 90, 180}, 1, P(-10, 0), {}},
      {L(0, 0, 20, 0), circle, 1, P(10, 0), {}},
      {L(0, 0, 5, 0), circle, 0, {}, {}},  // inside, no crossing
      {L(30, 0, 40, 0), circle, 0, {}, {}},
      {L(10, 0, 10.0005, 0), circle, 0, {}, {}},  // shorter than 0.001
      {L(-20, 10.0005, 20, 10.0005), circle, 0, {}, {}},  // outside the circle's box
      {L(-20, 10.002, 20, 10.002), circle, 0, {}, {}},
  };
  for (const Case& c : cases) {
    tagBPOINT o[2];
    ASSERT_EQ(GeoIntersectLineArc(&c.l, &c.arc, o), c.n) << c.l.p1.x << "," << c.l.p1.y;
    if (c.n >= 1) {
      EXPECT_NEAR(o[0].x, c.p0.x, 1e-9);
      EXPECT_NEAR(o[0].y, c.p0.y, 1e-9);
    }
    if (c.n == 2) {
      EXPECT_NEAR(o[1].x, c.p1.x, 1e-9);
      EXPECT_NEAR(o[1].y, c.p1.y, 1e-9);
    }
  }
  // Extended, this line would pass through the centre, but at a length of 0.0005 it is too short
  // to give a direction.
  const tagBLINE shortLine = L(0, 20, 0, 20.0005);
  EXPECT_EQ(GeoIntersectCircleLine(&circle, &shortLine, out), 0);
  const tagBLINE farLine = L(-1, 10.002, 1, 10.002);
  EXPECT_EQ(GeoIntersectCircleLine(&circle, &farLine, out), 0);
  // At y = 6 and radius 10 the crossings are at x = -8 and 8, well outside the segment from 0 to
  // 1.
  const tagBLINE chord = L(0, 6, 1, 6);  // the infinite line counts
  ASSERT_EQ(GeoIntersectCircleLine(&circle, &chord, out), 2);
  EXPECT_NEAR(out[0].x, -8, 1e-12);
  EXPECT_NEAR(out[1].x, 8, 1e-12);
}

// Centres 8 apart with radii 5 give x = 4 and y = -3 and 3. A tangent pair is reported as two
// equal points, also when one radius is zero, while identical circles give 0 despite sharing all
// their points.
TEST(GeoIntersect, TwoCircles) {
  struct Case {
    tagBCIRC a, b;
    int n;
    tagBPOINT p0, p1;
  } cases[] = {
      {{0, 0, 5, 0, 360}, {8, 0, 5, 0, 360}, 2, P(4, -3), P(4, 3)},
      {{0, 0, 5, 0, 360}, {0, 0, 5, 0, 360}, 0, {}, {}},  // same circle
      {{0, 0, 1, 0, 360}, {5, 0, 1, 0, 360}, 0, {}, {}},  // apart
      {{0, 0, 10, 0, 360}, {1, 0, 2, 0, 360}, 0, {}, {}},  // one inside the other
      {{0, 0, 5, 0, 360}, {10, 0, 5, 0, 360}, 2, P(5, 0), P(5, 0)},  // tangent
      {{10, 0, 0, 0, 360}, {0, 0, 10, 0, 360}, 2, P(10, 0), P(10, 0)},  // zero radius on the other
  };
  for (const Case& c : cases) {
    tagBPOINT o[2];
    ASSERT_EQ(GeoIntersectCircles(&c.a, &c.b, o), c.n) << c.b.cx;
    if (c.n) {
      EXPECT_NEAR(o[0].x, c.p0.x, 1e-9);
      EXPECT_NEAR(o[0].y, c.p0.y, 1e-9);
      EXPECT_NEAR(o[1].x, c.p1.x, 1e-9);
      EXPECT_NEAR(o[1].y, c.p1.y, 1e-9);
    }
  }
  // The full circles meet at (4, -3) and (4, 3). The first arc ends at 90 degrees, so it drops the
  // lower point, which it sees at about 323 degrees; the second arc holds both.
  const tagBCIRC a1{0, 0, 5, 0, 90}, a2{8, 0, 5, 90, 180};
  tagBPOINT o[2];
  ASSERT_EQ(GeoIntersectArcs(&a1, &a2, o), 1);
  EXPECT_NEAR(o[0].x, 4, 1e-9);
  EXPECT_NEAR(o[0].y, 3, 1e-9);
  const tagBCIRC t1{0, 0, 5, 0, 360}, t2{10, 0, 5, 90, 180};
  EXPECT_EQ(GeoIntersectArcs(&t1, &t2, o), 2);  // a tangent inside both sweeps counts twice
}

// Kind 1 reads the line and kind 2 the arc of its own slot; the pointers for the other kind may be
// null. An unknown kind gives 0. The result is a number of points, so the segment code 3 has to
// become 1 instead of being passed on.
TEST(GeoIntersect, ElementDispatch) {
  const tagBLINE l1 = L(0, 0, 10, 0), l2 = L(5, 0, 5, 5);
  const tagBCIRC a1{0, 0, 5, 0, 90}, a2{8, 0, 5, 90, 180};
  tagBPOINT o[2];
  EXPECT_EQ(GeoIntersectElements(1, 1, &l1, &l2, nullptr, nullptr, o), 1);  // code 3 -> 1
  EXPECT_EQ(GeoIntersectElements(2, 2, nullptr, nullptr, &a1, &a2, o), 1);
  // The circle about (8, 0) meets the x axis at 3 and 13, and the segment ends at 10, so one point
  // remains.
  EXPECT_EQ(GeoIntersectElements(1, 2, &l1, nullptr, nullptr, &a2, o), 1);  // (l1, a2)
  EXPECT_NEAR(o[0].x, 3, 1e-9);
  EXPECT_EQ(GeoIntersectElements(2, 1, nullptr, &l1, &a1, nullptr, o), 1);  // (l2, a1)
  EXPECT_NEAR(o[0].x, 5, 1e-9);
  EXPECT_EQ(GeoIntersectElements(3, 1, &l1, &l2, &a1, &a2, o), 0);

  // The segments don't touch, but their infinite lines cross at (5, 0). The extended form also
  // ignores sweeps: the two arcs that share one point above give both crossings of their circles
  // here.
  const tagBLINE s1 = L(0, 0, 1, 0), s2 = L(5, 1, 5, 2);
  EXPECT_EQ(GeoIntersectElements(1, 1, &s1, &s2, nullptr, nullptr, o), 0);
  EXPECT_EQ(GeoIntersectElementsExtended(1, 1, &s1, &s2, nullptr, nullptr, o), 1);
  EXPECT_NEAR(o[0].x, 5, 1e-12);
  EXPECT_EQ(GeoIntersectElementsExtended(2, 2, nullptr, nullptr, &a1, &a2, o), 2);
  EXPECT_EQ(GeoIntersectElementsExtended(1, 2, &s1, nullptr, nullptr, &a1, o), 2);
  EXPECT_EQ(GeoIntersectElementsExtended(2, 1, nullptr, &s1, &a1, nullptr, o), 2);
  EXPECT_EQ(GeoIntersectElementsExtended(0, 2, &s1, &s1, &a1, &a1, o), 0);
}

// Code 1 is a real overlap, 3 the same segment in either direction, -1 collinear but merely
// touching or apart, and 0 not collinear. A plain test for nonzero would therefore take -1 for an
// overlap. The last two rows need directions compared around the circle: 359.95 and 0 degrees
// differ by 0.05, not by 359.95.
TEST(GeoIntersect, CollinearOverlap) {
  struct Case {
    tagBLINE a, b;
    int code;
  } cases[] = {
      {L(0, 0, 10, 0), L(5, 0, 15, 0), 1},
      {L(0, 0, 10, 0), L(10, 0, 15, 0), -1},  // touching is no overlap
      {L(0, 0, 10, 0), L(10, 0.0005, 0.0005, 0), 3},
      {L(0, 0, 10, 0), L(0, 1, 10, 1), 0},
      {L(0, 0, 10, 0), L(0, 0.0015, 10, 0.0015), 1},  // within 0.002
      {L(0, 0, 10, 0), L(0, 0, 10, 5), 0},
      {L(0, 0, 0, 10), L(0.001, 5, 0.001, 20), 1},
      {L(0, 0, 0, 10), L(0, 12, 0, 20), -1},
      {L(0, 0, 10, 10), L(5, 5, 20, 20), 1},
      {L(0, 0, 10, 10), L(20, 20, 10, 10), -1},
      {L(0, 0, 10, 10), L(10, 10, 0, 0), 3},
      {L(0, 0, 10, 10), L(0, 1, 10, 11), 0},  // parallel, 0.7 apart
      {L(5, 0, 20, 0), L(0, 0, 10, -0.0087), 1},  // 359.95 against 0 degrees
      {L(5, 0, 20, 0), L(0, 0, 10, 0.0087), 1},  // 0.05 against 0 degrees
  };
  for (const Case& c : cases)
    EXPECT_EQ(GeoLinesOverlap(&c.a, &c.b), c.code) << c.b.p1.x << "," << c.b.p1.y;
}

// Merging accepts touching segments and a gap of 0.0005, but not one of 0.002. The union runs from
// the lower to the higher x, or y for vertical lines, whatever the input directions were. Its ends
// are taken from the inputs, which is why the tie row has a start at y = 0.0005 from one line and
// an end at y = 0 from the other.
TEST(GeoIntersect, MergeCollinear) {
  struct Case {
    tagBLINE a, b;
    int ok;
    tagBLINE u;
  } cases[] = {
      {L(0, 0, 5, 0), L(5.0005, 0, 9, 0), 1, L(0, 0, 9, 0)},
      {L(0, 0, 5, 0), L(5.002, 0, 9, 0), 0, {}},
      {L(5, 0, 0, 0), L(9, 0, 3, 0), 1, L(0, 0, 9, 0)},
      {L(0, 0, 5, 0), L(0, 0.0005, 3, 0.0005), 1, L(0, 0.0005, 5, 0)},  // l2 wins the tie
      {L(0, 0, 0, 5), L(0, 8, 0, 3), 1, L(0, 0, 0, 8)},
      {L(0, 0, 0, 5), L(0.002, 3, 0.002, 8), 0, {}},
      {L(0, 0, 5, 5), L(4, 4, 9, 9), 1, L(0, 0, 9, 9)},
      {L(9, 9, 4, 4), L(5, 5, 0, 0), 1, L(0, 0, 9, 9)},
      {L(0, 0, 5, 5), L(6, 6.5, 9, 9.5), 0, {}},
      {L(0, 0, 5, 0), L(0, 0, 5, 5), 0, {}},
  };
  for (const Case& c : cases) {
    // The call may reorder the ends of its inputs, so it gets copies and the table row stays
    // intact.
    tagBLINE a = c.a, b = c.b, u{};
    ASSERT_EQ(GeoMergeCollinearLines(&a, &b, &u), c.ok) << c.a.p1.x << "," << c.b.p1.x;
    if (!c.ok) continue;
    EXPECT_NEAR(u.p1.x, c.u.p1.x, 1e-12);
    EXPECT_NEAR(u.p1.y, c.u.p1.y, 1e-12);
    EXPECT_NEAR(u.p2.x, c.u.p2.x, 1e-12);
    EXPECT_NEAR(u.p2.y, c.u.p2.y, 1e-12);
    // Restored first, so the call with a null union starts from the same input as the one before.
    a = c.a;
    b = c.b;
    EXPECT_EQ(GeoMergeCollinearLines(&a, &b, nullptr), 1);
  }
  tagBLINE a = L(5, 0, 0, 0), b = L(9, 0, 3, 0);
  GeoMergeCollinearLines(&a, &b, nullptr);
  EXPECT_EQ(a.p1.x, 0);  // reordered in place
  EXPECT_EQ(b.p1.x, 3);
}

// Code 1 is inside, 2 on an edge or corner within tolerance, 0 outside. The list ends at the first
// point that returns to the start, within 0.001. In the trailing list (55, 0) is halfway between
// the two extra points, so it would be reported as on an edge if they were read.
TEST(GeoContain, PointInPolygon) {
  const tagBPOINT square[5] = {P(0, 0), P(10, 0), P(10, 10), P(0, 10), P(0, 0)};
  const tagBPOINT notch[7] = {P(0, 0), P(10, 0), P(10, 5), P(5, 5), P(5, 10), P(0, 10), P(0, 0)};
  // Closed by its first point, then points that are not part of it.
  const tagBPOINT trailing[7] = {P(0, 0),      P(10, 0),  P(10, 10), P(0, 10),
                                 P(0.0005, 0), P(50, 50), P(60, -50)};
  // Puts the corners 10 from the origin in directions 60, 180 and 300 degrees. A ray through a
  // corner meets two edges at one point, so its crossings can't simply be counted, and the origin
  // must still come out as inside.
  const double s3 = std::sqrt(3.0) * 5;
  // Both first rays run through a vertex of this triangle.
  const tagBPOINT triangle[4] = {P(5, s3), P(-10, 0), P(5, -s3), P(5, s3)};
  struct Case {
    const tagBPOINT* poly;
    int count;
    tagBPOINT p;
    int code;
  } cases[] = {
      {square, 5, P(5, 5), 1},    {square, 5, P(15, 5), 0},      {square, 5, P(10, 10), 2},
      {square, 5, P(5, 0), 2},    {square, 5, P(5, 10.0009), 2}, {square, 4, P(5, 5), 1},
      {square, 4, P(0, 5), 2},  // open list closes itself
      {notch, 7, P(7, 7), 0},     {notch, 7, P(2, 7), 1},        {notch, 7, P(7, 2), 1},
      {trailing, 7, P(5, 5), 1},  {trailing, 7, P(55, 0), 0},    {triangle, 4, P(0, 0), 1},
      {triangle, 4, P(-6, 5), 0}, {square, 0, P(5, 5), 0},       {square, 5, P(kNaN, 5), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GeoPointInPolygon(&c.p, c.poly, c.count, 1000.0), c.code) << c.p.x << "," << c.p.y;
}

// Uses the same codes as the polygon test, for outlines mixing lines (kind 1) and arcs (kind 2).
// Element i is read from slot i of the array for its kind, so both arrays are indexed alike and
// the slot of the other kind is left empty. In the half disc (0, -5) is within the full circle's
// radius but below the diameter, hence outside. No elements means outside.
TEST(GeoContain, PointInBoundary) {
  const int kindsArc[1] = {2};
  const tagBCIRC circle[1] = {{0, 0, 10, 0, 360}};
  const tagBLINE none[2] = {};
  // Half disc: the upper arc and its diameter.
  const int kindsHalf[2] = {2, 1};
  const tagBCIRC halfArcs[2] = {{0, 0, 10, 0, 180}, {}};
  const tagBLINE halfLines[2] = {{}, L(-10, 0, 10, 0)};
  // A circle made of two halves: the first rays meet it at their joint.
  const int kindsTwo[2] = {2, 2};
  const tagBCIRC twoArcs[2] = {{0, 0, 10, 0, 180}, {0, 0, 10, 180, 180}};
  const int kindsSquare[4] = {1, 1, 1, 1};
  const tagBLINE squareLines[4] = {L(0, 0, 10, 0), L(10, 0, 10, 10), L(10, 10, 0, 10),
                                   L(0, 10, 0, 0)};
  const tagBCIRC noArcs[4] = {};
  struct Case {
    int n;
    const int* kinds;
    const tagBLINE* lines;
    const tagBCIRC* arcs;
    tagBPOINT p;
    int code;
  } cases[] = {
      {1, kindsArc, none, circle, P(0, 0), 1},
      {1, kindsArc, none, circle, P(20, 0), 0},
      {1, kindsArc, none, circle, P(0, -10.0005), 2},
      {2, kindsHalf, halfLines, halfArcs, P(0, 5), 1},
      {2, kindsHalf, halfLines, halfArcs, P(0, -5), 0},
      {2, kindsHalf, halfLines, halfArcs, P(5, 0), 2},
      {2, kindsHalf, halfLines, halfArcs, P(10, 0), 2},
      {2, kindsTwo, none, twoArcs, P(0, 0), 1},
      {2, kindsTwo, none, twoArcs, P(3, -20), 0},
      {4, kindsSquare, squareLines, noArcs, P(3, 4), 1},
      {4, kindsSquare, squareLines, noArcs, P(5, 10), 2},
      {4, kindsSquare, squareLines, noArcs, P(-3, 4), 0},
      {0, kindsSquare, squareLines, noArcs, P(3, 4), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GeoPointInBoundary(&c.p, c.n, c.kinds, c.lines, c.arcs, 1000.0), c.code)
        << c.p.x << "," << c.p.y;
}

// Mode 0 keeps the part inside, mode 1 the parts outside. A positive result counts the pieces, 0
// means the line is wholly inside and -1 wholly outside, in both modes. Outside pieces don't all
// keep the line's direction: for a line from x = -5 to 15 the first runs from 15 to 10 and the
// second from 0 to -5. The row passing the corner is at y = 6 when x = 0, above the top at 5.
TEST(GeoClip, LineToRect) {
  const tagBLINE rect = L(0, 0, 10, 5);
  struct Case {
    int mode;
    tagBLINE l;
    int n;
    tagBLINE o0, o1;
  } cases[] = {
      {0, L(-5, 2.5, 15, 2.5), 1, L(0, 2.5, 10, 2.5), {}},
      {0, L(15, 2.5, -5, 2.5), 1, L(10, 2.5, 0, 2.5), {}},  // direction kept
      {0, L(5, 2.5, 15, 7.5), 1, L(5, 2.5, 10, 5), {}},
      {0, L(-10, -5, 20, 10), 1, L(0, 0, 10, 5), {}},  // corner to corner
      {0, L(-2, 4, 2, 8), -1, {}, {}},  // passes the corner outside
      {0, L(-5, -5, -1, 10), -1, {}, {}},
      {0, L(1, 1, 2, 2), 0, {}, {}},
      {1, L(-5, 2.5, 15, 2.5), 2, L(15, 2.5, 10, 2.5), L(0, 2.5, -5, 2.5)},
      {1, L(5, 2.5, 15, 2.5), 1, L(15, 2.5, 10, 2.5), {}},
      {1, L(-5, 2.5, 5, 2.5), 1, L(-5, 2.5, 0, 2.5), {}},
      {1, L(1, 1, 2, 2), 0, {}, {}},
      {1, L(-2, 4, 2, 8), -1, {}, {}},
      {0, L(kNaN, 1, 2, 2), -1, {}, {}},
  };
  for (const Case& c : cases) {
    tagBLINE out[2];
    out[0] = out[1] = L(-99, -99, -99, -99);
    ASSERT_EQ(GeoClipLineToRect(c.mode, &c.l, &rect, out), c.n) << c.mode << " " << c.l.p1.x;
    const tagBLINE* want[2] = {&c.o0, &c.o1};
    for (int i = 0; i < 2; ++i) {
      // With n at 0 or -1 both slots must stay untouched. A caller handling 0 has to use its own
      // line, unlike the arc clip, which puts the whole arc in out[0].
      if (i < c.n) {
        EXPECT_NEAR(out[i].p1.x, want[i]->p1.x, 1e-9);
        EXPECT_NEAR(out[i].p1.y, want[i]->p1.y, 1e-9);
        EXPECT_NEAR(out[i].p2.x, want[i]->p2.x, 1e-9);
        EXPECT_NEAR(out[i].p2.y, want[i]->p2.y, 1e-9);
      } else {
        EXPECT_EQ(out[i].p1.x, -99);  // nothing written
      }
    }
  }
}

// Adds up the sweeps, to check that the pieces cover the arc without gaps or double parts.
double SweepSum(const tagBCIRC* arcs, int n) {
  double s = 0;
  for (int i = 0; i < n; ++i) s += arcs[i].sweep;
  return s;
}

// The modes are the other way round from the line clip: 1 keeps the inside and 0 the outside. The
// result codes mean the same. A circle around the whole rectangle has no crossing with it and
// gives -1, just like one far away.
TEST(GeoClip, ArcToRect) {
  const tagBLINE rect = L(0, 0, 10, 10);
  tagBCIRC out[GEO_CLIP_ARC_MAX];

  const tagBCIRC enclosing{5, 5, 20, 0, 360};
  EXPECT_EQ(GeoClipArcToRect(1, &enclosing, &rect, out), -1);
  EXPECT_EQ(GeoClipArcToRect(0, &enclosing, &rect, out), -1);
  const tagBCIRC inner{5, 5, 2, 0, 360};
  EXPECT_EQ(GeoClipArcToRect(1, &inner, &rect, out), 0);
  const tagBCIRC farAway{30, 30, 2, 0, 360};
  EXPECT_EQ(GeoClipArcToRect(1, &farAway, &rect, out), -1);

  // A circle across the left edge: one half inside, one outside.
  const tagBCIRC left{0, 5, 2, 0, 360};
  ASSERT_EQ(GeoClipArcToRect(1, &left, &rect, out), 1);
  EXPECT_NEAR(out[0].start, 270, 1e-6);
  EXPECT_NEAR(out[0].sweep, 180, 1e-6);
  EXPECT_EQ(out[0].r, 2);
  ASSERT_EQ(GeoClipArcToRect(0, &left, &rect, out), 1);
  EXPECT_NEAR(out[0].start, 90, 1e-6);
  EXPECT_NEAR(out[0].sweep, 180, 1e-6);

  // An arc inside apart from its circle, and one wholly outside.
  const tagBCIRC quarter{0, 5, 2, 0, 90};
  EXPECT_EQ(GeoClipArcToRect(1, &quarter, &rect, out), 0);
  EXPECT_EQ(out[0].sweep, 90);  // out[0] holds the arc
  const tagBCIRC outside{-5, 5, 2, 90, 90};
  EXPECT_EQ(GeoClipArcToRect(1, &outside, &rect, out), -1);

  // A circle crossing all four edges: four pieces each way, 360 in total.
  const tagBCIRC big{5, 5, 6, 0, 360};
  const int nIn = GeoClipArcToRect(1, &big, &rect, out);
  ASSERT_EQ(nIn, 4);
  const double sIn = SweepSum(out, nIn);
  const int nOut = GeoClipArcToRect(0, &big, &rect, out);
  ASSERT_EQ(nOut, 4);
  EXPECT_NEAR(sIn + SweepSum(out, nOut), 360, 1e-6);
  EXPECT_EQ(GeoClipArcToRect(0, &big, &rect, nullptr), 4);

  // An arc across the right edge: the part left of x = 10 is inside.
  const tagBCIRC right{10, 5, 2, 60, 240};  // 60 .. 300 through 180
  ASSERT_EQ(GeoClipArcToRect(1, &right, &rect, out), 1);
  EXPECT_NEAR(out[0].start, 90, 1e-6);
  EXPECT_NEAR(out[0].sweep, 180, 1e-6);
  // The outside is left in two parts, 60 to 90 and 270 to 300 degrees, returned in the order of
  // the sweep.
  ASSERT_EQ(GeoClipArcToRect(0, &right, &rect, out), 2);
  EXPECT_NEAR(out[0].start, 60, 1e-6);
  EXPECT_NEAR(out[0].sweep, 30, 1e-6);
  EXPECT_NEAR(out[1].start, 270, 1e-6);
  EXPECT_NEAR(out[1].sweep, 30, 1e-6);

  const tagBPOINT nan{kNaN, 0};
  const tagBCIRC bad{nan.x, 5, 2, 0, 360};
  EXPECT_EQ(GeoClipArcToRect(1, &bad, &rect, out), -1);
}

// A point of contact can split an arc without either part changing sides, so each piece has to be
// judged by where it runs and not by alternating at the crossings.
TEST(GeoClip, ArcTouchingFromOutsideIsNotInside) {
  const tagBLINE rect = L(0, 0, 10, 10);
  tagBCIRC out[GEO_CLIP_ARC_MAX];
  // The right half of a circle left of the rectangle touches its left edge.
  const tagBCIRC touching{-2, 5, 2, 270, 180};
  EXPECT_EQ(GeoClipArcToRect(1, &touching, &rect, out), -1);  // nothing inside
  EXPECT_EQ(GeoClipArcToRect(0, &touching, &rect, out), 2);
  EXPECT_NEAR(SweepSum(out, 2), 180, 1e-6);
  // The full circle touching the edge: one piece, the whole loop.
  const tagBCIRC circle{-2, 5, 2, 0, 360};
  EXPECT_EQ(GeoClipArcToRect(1, &circle, &rect, out), -1);
  ASSERT_EQ(GeoClipArcToRect(0, &circle, &rect, out), 1);
  EXPECT_NEAR(out[0].start, 0, 1e-6);
  // The single cut point is both start and end of the loop, so the sweep must come out as a full
  // 360 and not as 0.
  EXPECT_EQ(out[0].sweep, 360);
  // Touching the left edge from inside (its circle leaves through the top):
  // mode 0 keeps nothing, which is "wholly inside"; mode 1 keeps both pieces.
  const tagBCIRC inside{2, 8.5, 2, 150, 60};
  EXPECT_EQ(GeoClipArcToRect(0, &inside, &rect, out), 0);
  EXPECT_EQ(out[0].start, 150);
  EXPECT_EQ(GeoClipArcToRect(1, &inside, &rect, out), 2);
}

TEST(GeoClip, PolygonRectForms) {
  const tagBLINE rect = L(0, 0, 10, 10);
  tagBPOINT poly[5];
  GeoRectToPolygon(&rect, poly);
  // Despite its name this keeps the running order and starts at the opposite corner. The rectangle
  // must be recovered the same from either starting corner.
  const tagBPOINT reversed[5] = {poly[2], poly[3], poly[0], poly[1], poly[2]};
  const tagBCIRC left{0, 5, 2, 0, 360};
  tagBCIRC out[GEO_CLIP_ARC_MAX];
  EXPECT_EQ(GeoClipArcToPolygonRect(1, &left, poly, out), 1);
  EXPECT_EQ(GeoClipArcToPolygonRect(1, &left, reversed, out), 1);
  EXPECT_NEAR(out[0].start, 270, 1e-6);

  // With radius 6 about (5, 5) the circle passes the right edge at about 33.6 degrees and the top
  // edge at about 56.4. The arc from 40 to 50 fits between them in the corner, while those
  // starting at 30 and running on to 70 don't.
  struct Case {
    tagBCIRC arc;
    int inside;
  } cases[] = {
      {{5, 5, 2, 0, 360}, 1},      {{5, 5, 6, 0, 360}, 0},
      {{5, 5, 6, 30, 20}, 0},  // crosses the right edge
      {{5, 5, 6, 50, 20}, 0},  // crosses the top edge
      {{5, 5, 6, 40, 10}, 1},      {{20, 20, 2, 0, 90}, 0},
      {{5, 5, 5.005, 350, 20}, 1},  // pokes out by less than 0.01
      {{5, 5, 5.02, 350, 20}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GeoArcInsideRect(&c.arc, &rect), c.inside) << c.arc.r << " " << c.arc.start;
    EXPECT_EQ(GeoArcInsidePolygonRect(&c.arc, reversed), c.inside);
  }
}

TEST(GeoOrder, SortPointsAlongLine) {
  struct Case {
    std::vector<tagBPOINT> in;
    std::vector<tagBPOINT> out;
  } cases[] = {
      {{P(5, 0), P(0, 0)}, {P(5, 0), P(0, 0)}},
      {{P(0, 0), P(5, 0), P(2, 0), P(8, 0.5), P(2.0005, 0)},
       {P(0, 0), P(2, 0), P(5, 0), P(8, 0.5)}},
      {{P(10, 0), P(2, 0), P(7, 0), P(0, 0.1)}, {P(10, 0), P(7, 0), P(2, 0), P(0, 0.1)}},
      {{P(0, 0), P(0, 5), P(0, 2), P(0.0005, 0)}, {P(0, 0), P(0, 2), P(0, 5)}},
      {{P(0, 0), P(5, 5), P(0, 0)}, {P(0, 0), P(5, 5)}},
      {{P(0, 0), P(0.0005, 3), P(5, 0)}, {P(0, 0), P(5, 0)}},
      {{P(1, 1), P(1, 4), P(2, 4), P(1, 9)},
       {P(1, 1), P(1, 4), P(1, 9)}},  // tie: the earlier stays
  };
  for (const Case& c : cases) {
    std::vector<tagBPOINT> v = c.in;
    // The returned count replaces the old size; the vector itself isn't shortened, so entries from
    // n onward are not to be read.
    const int n = GeoSortPointsAlongLine(static_cast<int>(v.size()), v.data());
    ASSERT_EQ(n, static_cast<int>(c.out.size())) << c.in.size();
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(v[i].x, c.out[i].x) << i;
      EXPECT_EQ(v[i].y, c.out[i].y) << i;
    }
  }
}

}  // namespace
