// Lengths, closure, ellipse measures and frames, hatch and curve helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "cad/model/ellipse_points.h"
#include "cad/model/record_ops.h"

// Feeds small hand-filled records to free functions that measure, mirror and reframe them, and
// compares the results with values that can be worked out on paper. The functions take the record
// by pointer and several change it in place, so the order of calls within a test matters: later
// checks read what earlier calls left.
TEST(GeometryOps, LineAndPolyline) {
  tagFIGLINE l;
  l.line = {{0, 0}, {3, 4}};
  EXPECT_DOUBLE_EQ(FigLineLength(&l), 5.0);

  tagFIGPOLY p;
  FigInitPolyline(&p);
  p.nPoints = 4;
  p.points = {{0, 0}, {3, 4}, {3, 0}, {0.0005, 0.0009}};
  EXPECT_TRUE(FigPolylineIsClosed(&p));
  EXPECT_NEAR(FigPolylineLength(&p), 5 + 4 + 3, 0.002);
  tagBPOINT q{2.9, 0.2};
  EXPECT_EQ(FigPolylineNearestPoint(&p, &q), 2);
  p.points[3] = {0.002, 0};
  EXPECT_FALSE(FigPolylineIsClosed(&p));
  // Two equal points: closed (degenerate) by the same rule.
  p.nPoints = 2;
  p.points = {{1, 1}, {1, 1}};
  EXPECT_TRUE(FigPolylineIsClosed(&p));
  p.stretchFlags = {1, 0};
  FigFreeStretchFlags(&p);
  EXPECT_TRUE(p.stretchFlags.empty());
}

TEST(GeometryOps, EllipseMeasures) {
  struct Case {
    double a, ratio, sweep, perimeter, area;
  };
  // The expected perimeter is the approximation pi * sqrt(2 * (a² + b²)), not the exact value:
  // with a = 10 and b = 10 * 0.5 = 5 it gives about 49.67, where the true one is about 48.44. For
  // a circle it reduces to 2 * pi * a.
  const Case cases[] = {
      {10, 1, 360, 62.83185307, 314.15926535},
      {10, 0.5, 360, 3.1415926535 * std::sqrt(2 * (100 + 25)), 157.079632675},
  };
  for (const Case& c : cases) {
    tagFIGELLIPSE e;
    FigInitEllipse(&e);
    e.arc = {0, 0, c.a, 0, c.sweep};
    e.ratio = c.ratio;
    EXPECT_NEAR(FigEllipsePerimeter(&e), c.perimeter, 1e-8);
    EXPECT_NEAR(FigEllipseArea(&e), c.area, 1e-8);
  }
  // A partial ellipse measures its tessellation.
  tagFIGELLIPSE e;
  FigInitEllipse(&e);
  e.arc = {0, 0, 10, 0, 90};
  e.ratio = 1;
  ASSERT_EQ(BuildEllipsePoints(&e, 1), 1);
  EXPECT_NEAR(FigEllipsePerimeter(&e), FigEllipseLength(&e), 1e-12);
  // A quarter of a circle of radius 10 is about 15.708 long; chords fall a little short of the
  // arc, hence the wide tolerance.
  EXPECT_NEAR(FigEllipseLength(&e), 10 * 3.14159265 / 2, 0.01);
}

TEST(GeometryOps, EllipseMirror) {
  struct Case {
    double fx, fy, start, sweep, tilt, outStart, outTilt;
  };
  // A mirror reverses the direction of travel, so the new start is the image of the old end: 10 +
  // 30 = 40 gives 180 - 40 = 140 for a flip in x. The sweep stays as it was and the tilt becomes
  // 360 - tilt, so a tilt of 0 comes out as 360, not 0.
  const Case cases[] = {
      {-1, 1, 10, 30, 20, 140, 340},  // 180 - 40
      {1, -1, 10, 30, 20, 320, 340},  // 360 - 40
      {-1, -1, 10, 30, 20, 190, 20},  // 140, then 360 - 170
      {-1, 1, 0, 360, 30, 0, 330},  // whole ellipse: angles kept
      {-1, 1, 170, 30, 0, 340, 360},  // 180 - 200 = -20 -> 340
  };
  for (const Case& c : cases) {
    tagFIGELLIPSE e;
    e.arc = {0, 0, 5, c.start, c.sweep};
    e.tilt = c.tilt;
    FigEllipseMirror(c.fx, c.fy, &e);
    EXPECT_NEAR(e.arc.start, c.outStart, 1e-9) << c.fx << "," << c.fy << " " << c.start;
    EXPECT_NEAR(e.tilt, c.outTilt, 1e-9);
    EXPECT_EQ(e.arc.sweep, c.sweep);
  }
}

TEST(GeometryOps, EllipseCircleFrame) {
  tagFIGELLIPSE e;
  e.arc = {10, 20, 4, 30, 90};
  e.ratio = 0.5;
  e.tilt = 90;
  tagBCIRC circ{};
  // Less the centre these are (0, 4) and (-2, 0); turned back by the tilt of 90 they become (4, 0)
  // and (0, 2), and dividing y by the ratio 0.5 puts the second at (0, 4).
  tagBPOINT pts[2] = {{10, 24}, {8, 20}};  // end of the a axis, end of the b axis
  EllipseToCircleFrame(&e, &circ, 2, pts);
  EXPECT_EQ(circ.cx, 0.0);
  EXPECT_EQ(circ.cy, 0.0);
  EXPECT_EQ(circ.r, 4.0);
  EXPECT_EQ(circ.start, 30.0);
  EXPECT_EQ(circ.sweep, 90.0);
  EXPECT_NEAR(pts[0].x, 4, 1e-9);
  EXPECT_NEAR(pts[0].y, 0, 1e-9);
  EXPECT_NEAR(pts[1].x, 0, 1e-9);
  EXPECT_NEAR(pts[1].y, 4, 1e-9);  // b = 2 stretched to the radius

  e.ratio = 2;  // b = 8 > a: x is stretched instead
  e.tilt = 0;
  tagBPOINT p{14, 20};
  EllipsePointToCircleFrame(&e, &p);
  EXPECT_NEAR(p.x, 8, 1e-9);
  EXPECT_NEAR(p.y, 0, 1e-9);
  // With a count of 0 the point array may be null; only the circle is filled, its radius now the
  // longer half axis, 4 * 2 = 8.
  EllipseToCircleFrame(&e, &circ, 0, nullptr);
  EXPECT_EQ(circ.r, 8.0);

  // A flat or undefined ratio is refused before any division.
  for (double bad : {0.0, -1.0, std::nan("")}) {
    e.ratio = bad;
    tagBPOINT q{14, 20};
    tagBCIRC untouched{1, 2, 3, 4, 5};
    EXPECT_EQ(EllipsePointToCircleFrame(&e, &q), 0) << bad;
    EXPECT_EQ(EllipseToCircleFrame(&e, &untouched, 1, &q), 0) << bad;
    EXPECT_EQ(q.x, 14.0);
    EXPECT_EQ(q.y, 20.0);
    EXPECT_EQ(untouched.r, 3.0);
  }
}

TEST(GeometryOps, HatchAndCurve) {
  tagFIGHATCH h;
  h.head.lineType = 3;
  h.head.lineWidth = 5;
  h.pattern = 2;
  h.param1 = 1;
  h.param2 = 2;
  h.angle = 45;
  FigHatchMakeSolid(&h);
  EXPECT_EQ(h.head.lineType, 0);
  EXPECT_EQ(h.head.lineWidth, 1);
  EXPECT_EQ(h.pattern, 8);
  EXPECT_EQ(h.param1, 0.0);
  EXPECT_EQ(h.param2, 0.0);
  EXPECT_EQ(h.angle, 0.0);

  struct Case {
    std::uint8_t kind;
    int mirrored;
    std::uint8_t out;
  };
  // Mirroring swaps kinds 1 and 2 and leaves other values alone, even 9; without mirroring each
  // kind stays.
  const Case cases[] = {{0, 1, 0}, {1, 1, 2}, {2, 1, 1}, {1, 0, 1}, {2, 0, 2}, {9, 1, 9}};
  for (const Case& c : cases) {
    tagHATCHEDGE e;
    e.kind = c.kind;
    FigHatchEdgeMirror(&e, c.mirrored);
    EXPECT_EQ(e.kind, c.out);
  }

  tagFIGCURVE cv;
  CurveInitRecord(&cv);
  cv.nControl = 3;
  cv.control = {{0, 0}, {1, 1}, {2, 0}};
  cv.nComputed = 3;
  cv.computed = {{0, 0}, {0, 3}, {4, 3}};
  // 3 + 4 = 7 comes from the computed points; the control points would give about 2.83.
  EXPECT_DOUBLE_EQ(CurveGetLength(&cv), 7.0);
  // The call empties the computed points and keeps the control points. The length then reads 0, as
  // it does not fall back on the control points.
  EXPECT_EQ(CurveCopyControlPoints(&cv), 1);
  EXPECT_EQ(cv.nComputed, 0);
  EXPECT_TRUE(cv.computed.empty());
  EXPECT_EQ(cv.control.size(), 3u);
  EXPECT_EQ(CurveGetLength(&cv), 0.0);
  cv.stretchFlags = {1, 1, 1};
  FigFreeStretchFlags(&cv);
  EXPECT_TRUE(cv.stretchFlags.empty());
}
