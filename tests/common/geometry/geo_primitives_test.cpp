/*
 * Checks the basic geometry functions against values worked out by hand, mostly as small tables
 * that a loop runs through. Many rows come in pairs just inside and just outside a tolerance,
 * often 0.001, so a changed limit or a swap of < and <= shows up as a failure. The functions take
 * pointers to plain records and either return a code or number or write through an output pointer.
 * The tests share no data, only the two builders for lines and points, so they can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <limits>

#include "common/geometry/geo.h"
#include "common/geometry/geo_intersect.h"

namespace {

// The order of the ends is kept and matters: it gives the line its direction, on which the angle,
// side and nearer-end checks depend.
tagBLINE L(double x1, double y1, double x2, double y2) { return {{x1, y1}, {x2, y2}}; }
tagBPOINT P(double x, double y) { return {x, y}; }

// Pins the byte layout of the records. The sizes alone would miss two swapped fields of equal
// width, so the offsets are checked too.
TEST(GeoRecords, LayoutIsFixed) {
  EXPECT_EQ(sizeof(tagBPOINT), 16u);
  EXPECT_EQ(sizeof(tagBLINE), 32u);
  EXPECT_EQ(sizeof(tagBCIRC), 40u);
  EXPECT_EQ(sizeof(tagFPOINT), 8u);
  EXPECT_EQ(offsetof(tagBLINE, p2), 16u);
  EXPECT_EQ(offsetof(tagBCIRC, r), 16u);
  EXPECT_EQ(offsetof(tagBCIRC, start), 24u);
  EXPECT_EQ(offsetof(tagBCIRC, sweep), 32u);
  // This is 180 / 3.1415926535, not 180 over pi in full precision (57.29577951308232). A half turn
  // from atan2 therefore converts to about 180.000000005, which is why angle checks further down
  // allow 1e-6.
  EXPECT_EQ(GEO_DEG_PER_RAD, 57.29577951471995);
  EXPECT_EQ(GEO_PI, 3.1415926535);
}

// Reducing drops whole turns but keeps the sign, and normalising then adds 360 to a negative
// result: -450 becomes -90, then 270. Values within 0.001 of zero or of +360 snap to 0, but
// -359.9995 does not snap and normalises to 0.0005.
TEST(GeoAngles, ReduceAndNormalize) {
  struct Case {
    double in, reduced, normalized;
  } cases[] = {
      {359.9995, 0.0, 0.0},
      {-0.0005, 0.0, 0.0},
      {-90.0, -90.0, 270.0},
      {720.0, 0.0, 0.0},
      {-359.9995, -359.9995, 0.0005},
      {360.0, 0.0, 0.0},
      {-0.0004, 0.0, 0.0},
      {450.0, 90.0, 90.0},
      {-450.0, -90.0, 270.0},
      {0.0011, 0.0011, 0.0011},
      {359.998, 359.998, 359.998},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(GeoReduceAngle(c.in), c.reduced, 1e-9) << c.in;
    EXPECT_NEAR(GeoNormalizeAngle(c.in), c.normalized, 1e-9) << c.in;
  }
  // NaN has to come back as NaN instead of being snapped to 0.
  EXPECT_TRUE(std::isnan(GeoNormalizeAngle(std::nan(""))));
}

TEST(GeoAngles, Directions) {
  EXPECT_DOUBLE_EQ(GeoAtan2Deg(1, 0), std::atan2(1.0, 0.0) * 57.29577951471995);
  // std::atan2(-0.0, -1.0) is -pi, so a bare conversion to degrees would give -180 and fail here.
  EXPECT_GT(GeoAtan2Deg(-0.0, -1.0), 0.0);  // (-180, 180]
  // One direction in three forms: signed, moved into 0..360, and the acute tilt against the x
  // axis. The line towards (-1, -1) gives -135, 225 and 45.
  struct Case {
    tagBLINE l;
    double a, a360, abs;
  } cases[] = {
      {L(0, 0, 1, 0), 0, 0, 0},         {L(0, 0, 0, 1), 90, 90, 90},
      {L(0, 0, -1, -1), -135, 225, 45}, {L(0, 0, 1, -1), -45, 315, 45},
      {L(5, 5, 4, 5), 180, 180, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(GeoLineAngle(&c.l), c.a, 1e-6);
    EXPECT_NEAR(GeoLineAngle360(&c.l), c.a360, 1e-6);
    EXPECT_NEAR(GeoLineAbsAngle(&c.l), c.abs, 1e-6);
  }
  tagBPOINT a = P(1, 1), b = P(1, 0), o = P(0, 0);
  EXPECT_NEAR(GeoAngleTo(&o, &a), 45, 1e-6);
  EXPECT_NEAR(GeoAngleTo360(&a, &o), 225, 1e-6);
  tagBCIRC arc{0, 0, 1, 0, 90};
  tagBPOINT below = P(0, -2);
  // The point lies outside both the radius and the sweep of the arc. Only its direction from the
  // centre counts.
  EXPECT_NEAR(GeoArcAngleOfPoint(&arc, &below), -90, 1e-6);
  EXPECT_NEAR(GeoArcAngleOfPoint360(&arc, &below), 270, 1e-6);
  // The middle argument is the apex, and the result is the angle of the first point minus that of
  // the third: 45 - 0, or 0 - 45 with the points swapped.
  EXPECT_NEAR(GeoAngleBetween(&a, &o, &b), 45, 1e-6);
  EXPECT_NEAR(GeoAngleBetween(&b, &o, &a), -45, 1e-6);  // not normalised
}

TEST(GeoAngles, CloserInRangeAndSort) {
  // The result is 1 when the third angle is strictly nearer to the first than the second is, with
  // distances taken the short way round.
  EXPECT_EQ(GeoAngleCloserTo(10, 100, 350), 1);  // 20 against 90
  EXPECT_EQ(GeoAngleCloserTo(10, 30, 350), 0);  // 20 against 20: not strictly
  // 350 to 5 is 15 degrees across zero, against 150 to 200. Plain subtraction would give 345 and
  // the opposite answer.
  EXPECT_EQ(GeoAngleCloserTo(350, 200, 5), 1);
  // A range runs upwards from a1 to a2 with both ends included, and passes through zero when a1 is
  // larger: 350..20 holds 5 but not 21.
  struct Case {
    double a, a1, a2;
    int in;
  } ranges[] = {
      {5, 350, 20, 1},   {350, 350, 20, 1}, {20, 350, 20, 1}, {21, 350, 20, 0},
      {100, 90, 180, 1}, {80, 90, 180, 0},  {0, 0, 0, 1},
  };
  for (const Case& c : ranges) EXPECT_EQ(GeoAngleInRange(c.a, c.a1, c.a2), c.in) << c.a;

  // The order is by distance upwards from entry 0, not by value. From 300 the others lie at 50
  // (350), 70 (10), 70.0005, 350 (290) and 359.9999, and the near duplicate at 70.0005 is dropped.
  double v[] = {300, 10, 350, 290, 10.0005, 299.9999};
  const int n = GeoSortAngles(6, v);
  ASSERT_EQ(n, 5);  // 10.0005 merged into 10
  EXPECT_EQ(v[0], 300);  // entry 0 stays first
  EXPECT_EQ(v[1], 350);
  EXPECT_EQ(v[2], 10);
  EXPECT_EQ(v[3], 290);
  EXPECT_EQ(v[4], 299.9999);  // not a neighbour of entry 0
  double one[] = {42};
  EXPECT_EQ(GeoSortAngles(1, one), 1);
  EXPECT_EQ(GeoSortAngles(0, one), 0);
}

TEST(GeoDistances, DirectionFootAndDistance) {
  tagBLINE l = L(0, 0, 3, 4);
  // The 9s are neither expected result, so an output that is not written fails the checks.
  double s = 9, c = 9;
  EXPECT_DOUBLE_EQ(GeoLineDirection(&l, &s, &c), 5.0);
  EXPECT_DOUBLE_EQ(s, 0.8);
  EXPECT_DOUBLE_EQ(c, 0.6);
  EXPECT_DOUBLE_EQ(GeoLineLength(&l), 5.0);

  // A line of length 0.0005: vertical for the classifier, horizontal for
  // the direction; its foot for any point is (px, y1).
  tagBLINE tiny = L(1, 2, 1.0003, 2.0004);
  // The legs are 0.0003 and 0.0004, so the true length is still returned, while sine and cosine
  // fall back to exactly 0 and 1 instead of 0.8 and 0.6.
  EXPECT_NEAR(GeoLineDirection(&tiny, &s, &c), 0.0005, 1e-12);
  EXPECT_EQ(s, 0.0);
  EXPECT_EQ(c, 1.0);
  EXPECT_EQ(GeoClassifyLine(&tiny), GEO_LINE_VERTICAL);
  tagBPOINT p = P(7, 9), foot;
  GeoPerpendicularFoot(&p, &tiny, &foot);
  EXPECT_DOUBLE_EQ(foot.x, 7);
  EXPECT_DOUBLE_EQ(foot.y, 2);

  tagBLINE diag = L(0, 0, 10, 10);
  tagBPOINT q = P(0, 10);
  GeoPerpendicularFoot(&q, &diag, &foot);
  EXPECT_NEAR(foot.x, 5, 1e-12);
  EXPECT_NEAR(foot.y, 5, 1e-12);
  EXPECT_NEAR(GeoDistanceToLine(&q, &diag), std::sqrt(50.0), 1e-12);
  tagBPOINT far = P(100, 0);
  // The foot is (50, 50), beyond the end at (10, 10). Measured to the segment the distance would
  // be about 90.6 instead of 70.7.
  EXPECT_NEAR(GeoDistanceToLine(&far, &diag), std::sqrt(5000.0), 1e-9);  // infinite line
}

TEST(GeoTests, PointsAndLines) {
  // The tolerance applies to x and y separately and includes its limit: (0.001, 0.001) equals the
  // origin although it is about 0.0014 away.
  tagBPOINT o = P(0, 0), a = P(0.001, 0.001), b = P(0.0011, 0);
  EXPECT_EQ(GeoPointsEqual(&o, &a), 1);
  EXPECT_EQ(GeoPointsEqual(&o, &b), 0);
  EXPECT_EQ(GeoPointsNear(&o, &b, 0.0011), 1);

  // l2 is l1 with its ends exchanged and one moved by 0.0005, so equality ignores direction.
  tagBLINE l1 = L(0, 0, 10, 0), l2 = L(10, 0.0005, 0, 0), l3 = L(0, 0, 10, 0.002);
  EXPECT_EQ(GeoLinesEqual(&l1, &l2), 1);
  EXPECT_EQ(GeoLinesEqual(&l1, &l3), 0);
  tagBLINE deg = L(1, 1, 1.0009, 0.9991);
  EXPECT_EQ(GeoLineIsDegenerate(&deg), 1);
  EXPECT_EQ(GeoLineIsDegenerate(&l1), 0);

  // A difference counts as zero only below 0.001, so 0.001 itself is oblique. A line of no length
  // satisfies both tests and must come out vertical.
  struct Cls {
    tagBLINE l;
    int k;
  } cls[] = {
      {L(0, 0, 0.0009, 5), GEO_LINE_VERTICAL},
      {L(0, 0, 5, 0.0009), GEO_LINE_HORIZONTAL},
      {L(0, 0, 5, 0.001), GEO_LINE_OBLIQUE},
      {L(0, 0, 0, 0), GEO_LINE_VERTICAL},
  };
  for (const Cls& c : cls) EXPECT_EQ(GeoClassifyLine(&c.l), c.k);

  tagBLINE v = L(0, 0, 0, 5), h = L(0, 0, 5, 0), h2 = L(5, 0, 0, 0), d = L(0, 0, 5, 5.001);
  EXPECT_EQ(GeoLinesPerpendicular(&v, &h), 1);
  EXPECT_EQ(GeoLinesPerpendicular(&v, &h2), 1);  // 90 - 180: difference 90
  tagBLINE vdown = L(0, 0, 0, -5);
  EXPECT_EQ(GeoLinesPerpendicular(&vdown, &h2), 1);  // -90 - 180: difference 270
  EXPECT_EQ(GeoLinesPerpendicular(&v, &d), 0);
}

TEST(GeoTests, PointOnLine) {
  tagBLINE oblique = L(0, 0, 10, 5);
  // Two limits act together: the line's bounding box widened by 0.001, and the offset from an
  // oblique line, which must stay below 0.01. The offset is taken along y on shallow lines: at x =
  // 4 the line has y = 2, so 2.009 is 0.009 off.
  struct Case {
    tagBLINE l;
    tagBPOINT p;
    int on;
  } cases[] = {
      {oblique, P(4, 2.009), 1},  // 0.009 off
      {oblique, P(0.5, 0.26), 0},  // 0.01 off
      {oblique, P(-0.0009, -0.0004), 1},
      {oblique, P(10.002, 5.001), 0},  // outside the widened box
      {L(0, 0, 5, 10), P(2.009, 4), 1},  // steep: measured in x
      {L(0, 0, 5, 10), P(2.011, 4), 0},
      {L(0, 0, 10, 0), P(5, 0.001), 1},  // horizontal: the box decides
      {L(0, 0, 10, 0), P(10.0009, -0.0009), 1},
      {L(0, 0, 10, 0), P(5, 0.0011), 0},
      {L(3, 0, 3, 10), P(2.9991, 10.0009), 1},
  };
  for (const Case& c : cases) EXPECT_EQ(GeoPointOnLine(&c.p, &c.l), c.on) << c.p.x << "," << c.p.y;

  tagBPOINT p = P(4, 2.05);
  EXPECT_EQ(GeoPointOnLineTol(&p, &oblique, 0.1), 1);
  EXPECT_EQ(GeoPointOnLineTol(&p, &oblique, 0.01), 0);
  // This point is exactly on the extended line but 0.05 past its end in x, so only the box,
  // widened by the given tolerance, decides.
  tagBPOINT beyond = P(10.05, 5.025);
  EXPECT_EQ(GeoPointOnLineTol(&beyond, &oblique, 0.1), 1);
  EXPECT_EQ(GeoPointOnLineTol(&beyond, &oblique, 0.04), 0);
}

TEST(GeoTests, SideOfLine) {
  tagBLINE l = L(0, 0, 10, 0);
  // c is the cross product of the line's direction and the vector to the point, here 10 * y. It is
  // not divided by the length, so on this line the "on" band is only 0.0001 wide on the right.
  // Side is 1 for right, 0 for left and -1 for on.
  struct Case {
    tagBPOINT p;
    int right, side;
  } cases[] = {
      {P(5, 0), 0, -1},  // on the line: left, and "on" for the side
      {P(5, -1), 1, 1},        {P(5, 1), 0, 0},
      {P(5, -0.00005), 0, -1},  // |c| below 0.001 counts as +0.001
      {P(20, -0.0002), 1, 1},  // c = -0.002
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GeoIsRightOfLine(&c.p, &l), c.right) << c.p.x << "," << c.p.y;
    EXPECT_EQ(GeoSideOfLine(&c.p, &l), c.side) << c.p.x << "," << c.p.y;
  }
}

TEST(GeoTests, CirclesAndArcs) {
  tagBCIRC c{0, 0, 10, 0, 360};
  // The tolerance of 0.001 applies to the distance from the centre: (7.072, 7.072) is 10.0013 away
  // and out, (7.07, 7.07) is 9.9985 away and in.
  struct In {
    tagBPOINT p;
    int in;
  } ins[] = {
      {P(0, 10.0009), 1}, {P(7.072, 7.072), 0}, {P(7.07, 7.07), 1}, {P(0, 0), 1}, {P(10.002, 0), 0},
  };
  for (const In& i : ins) EXPECT_EQ(GeoPointInCircle(&i.p, &c), i.in) << i.p.x << "," << i.p.y;

  tagBCIRC arc{0, 0, 10, 350, 20};
  // Despite its name this is an angle, 10 degrees in radians, used for the end of the arc at 350 +
  // 20.
  const double r = 10 / 57.29577951471995;
  tagBPOINT at5 = P(10 * std::cos(5 / 57.29577951471995), 10 * std::sin(5 / 57.29577951471995));
  tagBPOINT at90 = P(0, 10);
  EXPECT_EQ(GeoPointInArcSweep(&at5, &arc), 1);
  EXPECT_EQ(GeoPointInArcSweep(&at90, &arc), 0);
  tagBPOINT at10 = P(10 * std::cos(r), 10 * std::sin(r));
  EXPECT_EQ(GeoPointInArcSweep(&at10, &arc), 1);  // the end, inclusive
  tagBCIRC neg{0, 0, 10, -10, 20};  // start stored negative
  EXPECT_EQ(GeoPointInArcSweep(&at5, &neg), 1);
  tagBCIRC full{0, 0, 10, 123, 360};
  EXPECT_EQ(GeoPointInArcSweep(&at90, &full), 1);

  EXPECT_EQ(GeoPointOnArcTol(&at5, &arc, 0.01), 1);
  // Same direction as at5 but at radius 10.02, so the error of 0.02 falls between the two
  // tolerances tried.
  tagBPOINT off = P(at5.x * 1.002, at5.y * 1.002);
  EXPECT_EQ(GeoPointOnArcTol(&off, &arc, 0.01), 0);
  EXPECT_EQ(GeoPointOnArcTol(&off, &arc, 0.03), 1);
  // A radius below 0.001 is refused outright, although the point is well within the tolerance of
  // 1.0.
  tagBCIRC dot{0, 0, 0.0009, 0, 360};
  tagBPOINT o = P(0, 0);
  EXPECT_EQ(GeoPointOnArcTol(&o, &dot, 1.0), 0);
}

TEST(GeoBoxes, RangesRectsOutCodes) {
  tagBLINE l = L(5, -1, 2, 3);
  double lo, hi;
  GeoLineXRange(&l, &lo, &hi);
  EXPECT_EQ(lo, 2);
  EXPECT_EQ(hi, 5);
  GeoLineYRange(&l, &lo, &hi);
  EXPECT_EQ(lo, -1);
  EXPECT_EQ(hi, 3);
  // Each axis is ordered on its own and in place: x is swapped, y is not, so p1 becomes (2, -1), a
  // corner that was neither end. The range checks need the original order and come first.
  GeoNormalizeRect(&l);
  EXPECT_EQ(l.p1.x, 2);
  EXPECT_EQ(l.p1.y, -1);
  EXPECT_EQ(l.p2.x, 5);
  EXPECT_EQ(l.p2.y, 3);

  tagBLINE rect = L(0, 0, 10, 5);
  // Sharing just a corner counts as overlap, and there is no tolerance: 10.0001 is already apart.
  // The first rectangle may have its corners in any order, as in the row from (12, -3) to (3, 2).
  struct Ov {
    tagBLINE a;
    int ov;
  } ovs[] = {
      {L(12, 7, -1, 6), 0},
      {L(10, 5, 12, 7), 1},
      {L(12, -3, 3, 2), 1},
      {L(10.0001, 0, 12, 1), 0},
  };
  for (const Ov& o : ovs) EXPECT_EQ(GeoRectsOverlap(&o.a, &rect), o.ov);

  tagBPOINT poly[5];
  GeoRectToPolygon(&rect, poly);
  const tagBPOINT want[5] = {P(0, 0), P(10, 0), P(10, 5), P(0, 5), P(0, 0)};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(poly[i].x, want[i].x);
    EXPECT_EQ(poly[i].y, want[i].y);
  }
  // One hex digit per side: 0x1 left, 0x10 right, 0x100 below, 0x1000 above, added at the corners.
  // Points on an edge give 0, and the limit is exact.
  struct Oc {
    tagBPOINT p;
    int code;
  } ocs[] = {
      {P(5, 2), 0},       {P(-1, 2), 0x1},   {P(11, 2), 0x10},
      {P(5, -1), 0x100},  {P(5, 6), 0x1000}, {P(-1, 6), 0x1001},
      {P(11, -1), 0x110}, {P(10, 5), 0},     {P(10.0000001, 5), 0x10},
  };
  for (const Oc& o : ocs) {
    EXPECT_EQ(GeoOutCode(&o.p, &rect), o.code);
    // The closed polygon made from the same rectangle must give the same codes.
    EXPECT_EQ(GeoOutCodeInPolygonRect(&o.p, poly), o.code);
  }

  tagBLINE inner = L(-0.001, 2, 10.0009, 3);
  EXPECT_EQ(GeoLineInLineBox(&inner, &rect), 1);
  inner.p1.x = -0.0011;
  EXPECT_EQ(GeoLineInLineBox(&inner, &rect), 0);
}

TEST(GeoBoxes, Bounds) {
  tagBPOINT mn, mx;
  // The inverted extremes make the first added point replace both minimum and maximum, so this
  // call must come before anything is added.
  GeoBoundsInit(&mn, &mx);
  EXPECT_EQ(mn.x, DBL_MAX);
  EXPECT_EQ(mx.y, -DBL_MAX);
  tagBPOINT a = P(3, -2), b = P(-1, 4);
  GeoBoundsAddPoint(&a, &mn, &mx);
  GeoBoundsAddPoint(&b, &mn, &mx);
  EXPECT_EQ(mn.x, -1);
  EXPECT_EQ(mn.y, -2);
  EXPECT_EQ(mx.x, 3);
  EXPECT_EQ(mx.y, 4);

  // The box covers both ends of the arc plus any axis direction the sweep passes. 45..135 passes
  // 90, so the top is 10 although both ends are at 7.07.
  struct Case {
    tagBCIRC arc;
    double x0, y0, x1, y1;
  } cases[] = {
      {{0, 0, 10, 0, 360}, -10, -10, 10, 10},
      {{0, 0, 10, 0, 90}, 0, 0, 10, 10},  // ends lie on the axes
      {{0, 0, 10, 45, 90}, -7.0710678, 7.0710678, 7.0710678, 10},
      {{5, 5, 10, 350, 20},
       5 + 10 * std::cos(10 / 57.29577951471995),
       5 - 10 * std::sin(10 / 57.29577951471995),
       15,
       5 + 10 * std::sin(10 / 57.29577951471995)},
      {{0, 0, 10, 90, 270}, -10, -10, 10, 10},
  };
  for (const Case& c : cases) {
    // Adding only widens the box, so without a reset the previous row's arc would leak into this
    // one.
    GeoBoundsInit(&mn, &mx);
    GeoBoundsAddArc(&c.arc, &mn, &mx);
    EXPECT_NEAR(mn.x, c.x0, 1e-6) << c.arc.start;
    EXPECT_NEAR(mn.y, c.y0, 1e-6) << c.arc.start;
    EXPECT_NEAR(mx.x, c.x1, 1e-6) << c.arc.start;
    EXPECT_NEAR(mx.y, c.y1, 1e-6) << c.arc.start;
  }
}

TEST(GeoArithmetic, PointsPolarAndSelection) {
  // p is changed in place and carried on from call to call: (1, 2), (4, 6), (1, 2), (3, 6), (1,
  // 2), (0, 0).
  tagBPOINT p = P(1, 2), v = P(3, 4);
  GeoPointAdd(&p, &v);
  EXPECT_EQ(p.x, 4);
  EXPECT_EQ(p.y, 6);
  GeoPointSub(&p, &v);
  GeoPointScale(&p, 3);
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.y, 6);
  GeoPointDivide(&p, 3);
  EXPECT_EQ(p.x, 1);
  EXPECT_EQ(p.y, 2);
  GeoPointZero(&p);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  tagBPOINT m;
  tagBPOINT a = P(0, 0), b = P(4, -2);
  GeoMidpoint(&a, &b, &m);
  EXPECT_EQ(m.x, 2);
  EXPECT_EQ(m.y, -1);
  tagBLINE l = L(0, 0, 4, -2);
  GeoLineMidpoint(&l, &m);
  EXPECT_EQ(m.y, -1);

  tagBPOINT q;
  GeoPolarPoint(&a, 90, 10, &q);
  EXPECT_NEAR(q.x, 0, 1e-8);
  EXPECT_NEAR(q.y, 10, 1e-8);
  GeoPolarPoint(&a, 359.9995, 10, &q);  // reduced to 0
  EXPECT_DOUBLE_EQ(q.x, 10);
  EXPECT_DOUBLE_EQ(q.y, 0);
  tagBPOINT c = P(3, 3);
  GeoPolarPoint(&c, 45, 0.0009, &q);  // too short: the point itself
  EXPECT_EQ(q.x, 3);
  EXPECT_EQ(q.y, 3);
  tagBLINE fl;
  GeoLineFromPointAngle(&c, 180, 5, &fl);
  EXPECT_EQ(fl.p1.x, 3);
  EXPECT_NEAR(fl.p2.x, -2, 1e-8);
  EXPECT_NEAR(fl.p2.y, 3, 1e-8);

  // The first three points are all 5 away from the origin and the fourth about 1.41, so leaving
  // out the last one tests the tie.
  const tagBPOINT pts[4] = {P(5, 0), P(0, 5), P(-5, 0), P(1, 1)};
  tagBPOINT o = P(0, 0);
  EXPECT_EQ(GeoNearestPointIndex(&o, pts, 3), 0);  // first of equal distances
  EXPECT_EQ(GeoNearestPointIndex(&o, pts, 4), 3);
  // The index counts from the pointer passed in, so the answer is 0, not 2. With no points it is
  // -1.
  EXPECT_EQ(GeoNearestPointIndex(&o, pts + 2, 1), 0);
  EXPECT_EQ(GeoNearestPointIndex(&o, pts, 0), -1);
  // The result points into the caller's array, so it is valid only as long as the array is.
  EXPECT_EQ(GeoNearerOfTwo(&o, pts), &pts[0]);
  tagBLINE sym = L(-5, 0, 5, 0);
  // On a tie this picks the second end, while the point searches above keep the first.
  EXPECT_EQ(GeoNearerEnd(&sym, &o), &sym.p2);
  tagBPOINT left = P(-1, 0);
  EXPECT_EQ(GeoNearerEnd(&sym, &left), &sym.p1);
}

TEST(GeoArithmetic, Swaps) {
  tagBPOINT a = P(1, 2), b = P(3, 4);
  GeoSwapPoint(&a, &b);
  EXPECT_EQ(a.x, 3);
  tagBLINE l1 = L(1, 1, 1, 1), l2 = L(2, 2, 2, 2);
  GeoSwapLine(&l1, &l2);
  EXPECT_EQ(l1.p1.x, 2);
  // Lines and rectangles use the same record, so this second swap undoes the one before and l1 is
  // back at 1.
  GeoSwapRect(&l1, &l2);
  EXPECT_EQ(l1.p1.x, 1);
  tagBCIRC c1{1, 0, 0, 0, 0}, c2{2, 0, 0, 0, 0};
  GeoSwapCirc(&c1, &c2);
  EXPECT_EQ(c1.cx, 2);
  double d1 = 1, d2 = 2;
  NumSwapDouble(&d1, &d2);
  EXPECT_EQ(d1, 2);
  int i1 = 1, i2 = 2;
  NumSwapInt(&i1, &i2);
  EXPECT_EQ(i1, 2);
  std::int32_t l32a = 5, l32b = 6;
  NumSwapLong(&l32a, &l32b);
  EXPECT_EQ(l32a, 6);
  std::int16_t s1 = -1, s2 = 7;
  NumSwapShort(&s1, &s2);
  EXPECT_EQ(s1, 7);
  std::uint16_t w1 = 1, w2 = 65535;
  NumSwapWord(&w1, &w2);
  EXPECT_EQ(w1, 65535);
  char ch1 = 'a', ch2 = 'b';
  NumSwapChar(&ch1, &ch2);
  EXPECT_EQ(ch1, 'b');
}

}  // namespace
