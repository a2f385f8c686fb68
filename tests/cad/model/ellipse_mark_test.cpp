// The ellipse approximation and the marker outlines.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cad/model/ellipse_points.h"
#include "cad/model/mark_shape.h"
#include "cad/model/record_ops.h"

namespace {
// Checks how ellipse records become chains of points and how marker records become outlines. The
// ellipse tests build a record with MakeEllipse, let BuildEllipsePoints fill it or report preview
// chords, and compare count, position and closure with values from the ellipse equation. The
// marker tests set kind, size, angle and position and read a separate MarkOutline, which holds
// either points or a circle. Expected values are written as numbers, so a change to a count rule
// or a marker's proportions shows up here.
tagFIGELLIPSE MakeEllipse(double a, double ratio, double start, double sweep, double tilt) {
  tagFIGELLIPSE e;
  FigInitEllipse(&e);
  e.arc = {5, -3, a, start, sweep};
  e.ratio = ratio;
  e.tilt = tilt;
  return e;
}
}  // namespace

TEST(EllipsePoints, Counts) {
  struct Case {
    double a, ratio;
    int segments, previewSegments, points;
  };
  // The count follows about 3.14 times the longer semi-axis, cut to a whole even number and held
  // between 20 and 360. For a = 10 that is 31.4, then 31, then 30; a preview uses half, 15. For a
  // = 1 the lower limit of 20 applies.
  const Case cases[] = {
      {10, 0.5, 30, 15, 31},      {1, 0.5, 20, 10, 21},
      {1000, 0.5, 360, 180, 361}, {6.7, 0.5, 20, 10, 21},  // 21.04 -> 21 -> 20 (even)
      {7.1, 0.5, 22, 11, 23},     {120, 0.5, 360, 180, 361},  // 376 -> 360
  };
  for (const Case& c : cases) {
    tagFIGELLIPSE e = MakeEllipse(c.a, c.ratio, 0, 360, 0);
    EXPECT_EQ(EllipseSegmentCount(&e, false), c.segments) << c.a;
    EXPECT_EQ(EllipseSegmentCount(&e, true), c.previewSegments) << c.a;
    ASSERT_EQ(BuildEllipsePoints(&e, 1), 1);
    EXPECT_EQ(e.nPoints, c.points) << c.a;
    ASSERT_EQ(e.points.size(), static_cast<std::size_t>(c.points));
    EXPECT_TRUE(GeoPointsEqual(&e.points.front(), &e.points.back()));
    int chords = 0;
    // Mode -1 hands each chord to the callback, returns 0 and stores nothing.
    EXPECT_EQ(BuildEllipsePoints(&e, -1, [&](const tagBPOINT&, const tagBPOINT&) { ++chords; }), 0);
    EXPECT_EQ(chords, c.previewSegments);
    EXPECT_EQ(e.nPoints, c.points);  // previews leave the record alone
  }
}

TEST(EllipsePoints, PointsLieOnTheEllipse) {
  tagFIGELLIPSE e = MakeEllipse(10, 0.5, 0, 360, 30);
  ASSERT_EQ(BuildEllipsePoints(&e, 0), 1);
  const double t = 30 / 57.29577951471995;
  // Parameter 0 is the end of the a axis, turned by the tilt of 30 degrees about the centre (5,
  // -3).
  EXPECT_NEAR(e.points[0].x, 5 + 10 * std::cos(t), 1e-9);
  EXPECT_NEAR(e.points[0].y, -3 + 10 * std::sin(t), 1e-9);
  for (const tagBPOINT& p : e.points) {
    double dx = p.x - 5, dy = p.y + 3;
    // Turning back by the tilt gives coordinates along the ellipse's own axes, where the squares
    // of a = 10 and b = 5 are the 100 and 25 below.
    double u = dx * std::cos(t) + dy * std::sin(t);
    double v = -dx * std::sin(t) + dy * std::cos(t);
    EXPECT_NEAR(u * u / 100 + v * v / 25, 1.0, 1e-9);
  }
}

TEST(EllipsePoints, RatioAboveOneMatchesTheSwappedEllipse) {
  tagFIGELLIPSE a = MakeEllipse(10, 2, 0, 360, 0);
  // The same curve described from its longer axis: tilt 90 lays that axis along y, and starting at
  // 270 makes up for the quarter turn, so both chains begin at the same point and match index by
  // index.
  tagFIGELLIPSE b = MakeEllipse(20, 0.5, 270, 360, 90);
  ASSERT_EQ(BuildEllipsePoints(&a, 1), 1);
  ASSERT_EQ(BuildEllipsePoints(&b, 1), 1);
  ASSERT_EQ(a.points.size(), b.points.size());
  for (std::size_t i = 0; i < a.points.size(); ++i) {
    EXPECT_NEAR(a.points[i].x, b.points[i].x, 1e-9);
    EXPECT_NEAR(a.points[i].y, b.points[i].y, 1e-9);
  }
  EXPECT_EQ(a.arc.r, 10.0);  // the record keeps its own parameters
  EXPECT_EQ(a.ratio, 2.0);
}

TEST(EllipsePoints, ArcEndsExactly) {
  tagFIGELLIPSE e = MakeEllipse(100, 0.5, 350, 40, 0);  // crosses 360
  ASSERT_EQ(BuildEllipsePoints(&e, 1), 1);
  // The end, 390, is evaluated as 30.
  double t0 = 350 / 57.29577951471995, t1 = 30 / 57.29577951471995;
  EXPECT_NEAR(e.points.front().x, 5 + 100 * std::cos(t0), 1e-9);
  // The divisor makes a full turn about 1.8e-10 radians short of 2 pi. At radius 100, evaluating
  // the end at 390 would shift x by about 9e-9, which exceeds the tolerance.
  EXPECT_NEAR(e.points.back().x, 5 + 100 * std::cos(t1), 1e-9);
  EXPECT_NEAR(e.points.back().y, -3 + 50 * std::sin(t1), 1e-9);
}

TEST(EllipsePoints, TooSmall) {
  tagFIGELLIPSE e = MakeEllipse(0.0001, 0.5, 0, 360, 0);
  // Old points are put in first to show that a failed build clears them instead of leaving a stale
  // outline.
  e.nPoints = 3;
  e.points = {{0, 0}, {1, 1}, {2, 2}};
  EXPECT_EQ(BuildEllipsePoints(&e, 1), -1);
  EXPECT_EQ(e.nPoints, 0);
  EXPECT_TRUE(e.points.empty());
  // Undefined parameters from a file do not crash and stay bounded.
  tagFIGELLIPSE n = MakeEllipse(NAN, 0.5, 0, 360, 0);
  // NaN falls to the lower limit of the count, which keeps the point array small.
  EXPECT_EQ(EllipseSegmentCount(&n, false), 20);
  BuildEllipsePoints(&n, 1);
  EXPECT_LE(n.points.size(), 21u);
  tagFIGELLIPSE h = MakeEllipse(1e300, 0.5, 0, 1e300, 0);
  EXPECT_EQ(EllipseSegmentCount(&h, false), 360);
}

TEST(MarkShape, Outlines) {
  struct Case {
    std::uint8_t kind;
    int count;
  };
  // Kinds 0 and 1 have no points because they are outlined by a circle; unknown kinds such as 7
  // and 200 also give 0.
  const Case counts[] = {{0, 0}, {1, 0}, {2, 5}, {3, 4}, {4, 6}, {5, 4}, {6, 4}, {7, 0}, {200, 0}};
  for (const Case& c : counts) {
    tagFIGMARK m;
    m.kind = c.kind;
    EXPECT_EQ(MarkPointCount(&m), c.count) << int(c.kind);
  }

  tagFIGMARK m;
  MarkInit(&m);
  EXPECT_EQ(m.kind, 0);
  EXPECT_EQ(m.size, 1.0);
  EXPECT_EQ(m.angle, 0.0);
  m.pos = {10, 20};
  m.size = 2;
  MarkOutline o = MarkGetOutline(&m);
  EXPECT_EQ(o.count, 0);
  EXPECT_EQ(o.circle.cx, 10.0);
  EXPECT_EQ(o.circle.cy, 20.0);
  // The dot's radius is half the size, here 2; the circle marker's below is 1.25 times the size,
  // giving 2.5.
  EXPECT_EQ(o.circle.r, 1.0);
  EXPECT_EQ(o.circle.start, 0.0);
  EXPECT_EQ(o.circle.sweep, 360.0);
  m.kind = MARK_CIRCLE;
  EXPECT_EQ(MarkGetOutline(&m).circle.r, 2.5);

  m.kind = MARK_SQUARE;
  m.angle = 90;
  o = MarkGetOutline(&m);
  EXPECT_EQ(o.count, 5);
  // (-1.25,-1.25) x 2 turned by 90 degrees: (2.5, -2.5)
  EXPECT_NEAR(o.points[0].x, 12.5, 1e-9);
  EXPECT_NEAR(o.points[0].y, 17.5, 1e-9);
  // The fifth point repeats the first, which closes the square.
  EXPECT_NEAR(o.points[4].x, o.points[0].x, 1e-12);

  m.kind = MARK_TRIANGLE;
  // The angle set for the square would otherwise carry over and turn the triangle.
  m.angle = 0;
  o = MarkGetOutline(&m);
  EXPECT_NEAR(o.points[2].x, 10, 1e-12);
  EXPECT_NEAR(o.points[2].y, 20 + 3.34, 1e-12);

  m.kind = MARK_STAR;
  o = MarkGetOutline(&m);
  EXPECT_NEAR(o.points[3].x, 12.16, 1e-12);
  EXPECT_NEAR(o.points[3].y, 21.26, 1e-12);

  tagFIGMARK none = m;
  none.kind = MARK_NONE;
  none.pos = {1, 1};
  o = MarkGetOutline(&none);
  EXPECT_EQ(none.pos.x, 1.0);
  EXPECT_EQ(o.count, 0);
  // A radius of 0 sets this kind apart from the dot, which has no points either but does have a
  // circle.
  EXPECT_EQ(o.circle.r, 0.0);
}

// The outline is computed from the record as it stands, so a marker that was
// moved, turned or resized is outlined where it now is; the record itself
// keeps only what its file image holds.
TEST(MarkShape, OutlineFollowsTheRecordAndIsNotStored) {
  static_assert(sizeof(tagFIGMARK) <= 56, "a point record keeps no outline");
  tagFIGMARK m;
  MarkInit(&m);
  m.kind = MARK_PLUS;
  m.size = 1;
  m.pos = {0, 0};
  EXPECT_NEAR(MarkGetOutline(&m).points[1].y, 1.25, 1e-12);
  m.pos = {100, -50};
  m.size = 2;
  const MarkOutline o = MarkGetOutline(&m);
  EXPECT_EQ(o.count, 4);
  EXPECT_NEAR(o.points[1].x, 100, 1e-12);
  // The arm's reach of 1.25 scales with the size: 1.25 * 2 = 2.5 above the new centre at -50.
  EXPECT_NEAR(o.points[1].y, -47.5, 1e-12);
  m.kind = MARK_DOT;
  EXPECT_EQ(MarkGetOutline(&m).circle.cx, 100.0);
}
