// Curve points: the chord-length spline (open and closed), the edge-midpoint
// spline, Bezier segments, the automatic count and the guards against
// repeated knots, non-finite values and runaway sample counts.

#include "cad/model/curve_geom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "cad/model/record_ops.h"

namespace tv {
namespace {

// Builds a record from scratch, so no test inherits state from another. CurveInitRecord runs first
// and the fields given here then overwrite its defaults. The kind chooses the geometry: 1 runs
// through the points, 2 through the edge midpoints, 3 takes them as Bezier controls.
tagFIGCURVE Curve(int kind, bool closed, int divisions, std::vector<tagBPOINT> pts) {
  tagFIGCURVE c;
  CurveInitRecord(&c);
  c.kind = static_cast<std::uint8_t>(kind);
  c.closed = closed ? 1 : 0;
  c.divisions = divisions;
  // The count is read before the move, because a moved-from vector no longer has a size to rely
  // on.
  c.nControl = static_cast<std::int32_t>(pts.size());
  c.control = std::move(pts);
  return c;
}

double Dist(const tagBPOINT& a, const tagBPOINT& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Two divisions on three points give 2 * 3 = 6 samples, so they lie 20 / 5 = 4 apart in chord
// length. The expected values are rebuilt from the Hermite form, independently of the sampler.
TEST(CurveSpline, ThreeCollinearPointsSampleAtEqualParameters) {
  tagFIGCURVE c = Curve(1, false, 2, {{0, 0}, {10, 0}, {20, 0}});
  ASSERT_EQ(CurveBuildSplinePoints(&c), 1);
  ASSERT_EQ(c.nComputed, 6);
  ASSERT_EQ(c.computed.size(), 6u);
  // x(s) on the spans 0-10 and 10-20 with the slopes 0, 1.5, 0.
  const double s[] = {0, 4, 8, 12, 16, 20};
  for (int i = 0; i < 6; ++i) {
    const double t = s[i];
    // No sample falls on the middle knot: 8 still belongs to the first span and 12 already to the
    // second.
    const double want = t <= 10 ? SplineEvalHermite(t, 0, 10, 0, 10, 0, 1.5)
                                : SplineEvalHermite(t, 10, 20, 10, 20, 1.5, 0);
    EXPECT_NEAR(c.computed[i].x, want, 1e-12) << i;
    EXPECT_EQ(c.computed[i].y, 0.0) << i;
  }
  EXPECT_EQ(c.computed.front().x, 0.0);
  EXPECT_EQ(c.computed.back().x, 20.0);
  // At s = 4 the span fraction is 0.4, so x = 10 * 0.352 - 10 * 1.5 * 0.096 = 2.08, against 4 for
  // even spacing.
  EXPECT_NEAR(c.computed[1].x, 2.08, 1e-12);  // not evenly spaced

  // With both end slopes held at 0 the middle row reads 4 * m = 3 * (20 - 0) / 10 = 6, hence 1.5.
  const double ks[] = {0, 10, 20}, kv[] = {0, 10, 20};
  double slopes[3];
  ASSERT_EQ(SplineSolveSlopesOpen(3, ks, kv, slopes), 1);
  EXPECT_EQ(slopes[0], 0.0);
  EXPECT_DOUBLE_EQ(slopes[1], 1.5);
  EXPECT_EQ(slopes[2], 0.0);
}

// Samples are equally spaced in the parameter, so the distance between neighbours shows the speed
// there. Zero end slopes make the first and last chords shorter than the one at the middle.
TEST(CurveSpline, OpenEndsLeaveWithZeroSlope) {
  tagFIGCURVE c = Curve(1, false, 10, {{0, 0}, {10, 10}, {20, 0}});
  ASSERT_EQ(CurveBuildSplinePoints(&c), 1);
  ASSERT_GT(c.nComputed, 10);
  const std::vector<tagBPOINT>& p = c.computed;
  const std::size_t mid = p.size() / 2;
  EXPECT_LT(Dist(p[0], p[1]), Dist(p[mid], p[mid + 1]));
  EXPECT_LT(Dist(p[p.size() - 2], p.back()), Dist(p[mid], p[mid + 1]));
}

// The last sample repeats the first point, so the chord into that point starts at p[size - 2], not
// at p.back().
TEST(CurveSpline, ClosedSquareIsSmoothAcrossItsFirstPoint) {
  tagFIGCURVE c = Curve(1, true, 8, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  ASSERT_EQ(CurveBuildSplinePoints(&c), 1);
  const std::vector<tagBPOINT>& p = c.computed;
  ASSERT_GT(p.size(), 8u);
  EXPECT_NEAR(p.front().x, 0, 1e-12);
  EXPECT_NEAR(p.back().x, 0, 1e-9);
  EXPECT_NEAR(p.back().y, 0, 1e-9);
  // The chords into and out of the first point turn by no more than the
  // curve turns on average (a corner would turn by about a right angle).
  auto turn = [](const tagBPOINT& a, const tagBPOINT& b, const tagBPOINT& c) {
    const double a1 = std::atan2(b.y - a.y, b.x - a.x), a2 = std::atan2(c.y - b.y, c.x - b.x);
    const double d = std::fabs(a2 - a1);
    // Directions from atan2 jump at half a turn, so the larger angle is folded back: 170 and -170
    // degrees differ by 340, which counts as 20.
    return d > M_PI ? 2 * M_PI - d : d;
  };
  // One trip round a closed convex loop turns by 2 pi in total, shared here among size - 1 chords.
  const double mean = 2 * M_PI / static_cast<double>(p.size() - 1);
  EXPECT_LT(turn(p[p.size() - 2], p[0], p[1]), 1.5 * mean);
  // By symmetry the slope at the first point is along (1,-1).
  const double xs[] = {0, 10, 10, 0, 0}, ys[] = {0, 0, 10, 10, 0};
  const double s[] = {0, 10, 20, 30, 40};
  double dx[5], dy[5];
  ASSERT_EQ(SplineSolveSlopesClosed(5, s, xs, dx), 1);
  ASSERT_EQ(SplineSolveSlopesClosed(5, s, ys, dy), 1);
  EXPECT_NEAR(dx[0], -dy[0], 1e-12);
  EXPECT_EQ(dx[4], dx[0]);
  EXPECT_EQ(dy[4], dy[0]);
}

// Checks kind 2 by feeding its derived points to kind 1. An open curve keeps its two end controls
// around the midpoints, so 3 controls become 4 points; a closed one uses midpoints only, including
// that of the closing edge from (10,10) to (0,0), which is (5,5).
TEST(CurveSpline, MidpointCurvesRunThroughTheEdgeMidpoints) {
  struct Case {
    bool closed;
    std::vector<tagBPOINT> control, through;
  };
  const Case cases[] = {
      {false, {{0, 0}, {10, 0}, {10, 10}}, {{0, 0}, {5, 0}, {10, 5}, {10, 10}}},
      {true, {{0, 0}, {10, 0}, {10, 10}}, {{5, 0}, {10, 5}, {5, 5}}},
  };
  for (const Case& k : cases) {
    tagFIGCURVE mid = Curve(2, k.closed, 3, k.control);
    // Closed: the kind-1 curve through the midpoints closes on the first.
    tagFIGCURVE same = Curve(1, k.closed, 3, k.through);
    ASSERT_EQ(CurveBuildSplinePoints(&mid), 1);
    ASSERT_EQ(CurveBuildSplinePoints(&same), 1);
    // The sizes must agree before the loop indexes both lists. In the open case they agree only if
    // the sample count follows the 4 derived points and not the 3 controls.
    ASSERT_EQ(mid.computed.size(), same.computed.size()) << k.closed;
    for (std::size_t i = 0; i < mid.computed.size(); ++i) {
      EXPECT_NEAR(mid.computed[i].x, same.computed[i].x, 1e-12);
      EXPECT_NEAR(mid.computed[i].y, same.computed[i].y, 1e-12);
    }
  }
}

// Seven controls are 1 + 2 * 3, since neighbouring segments share a control. Each segment takes 4
// steps per division, so the count is 2 * 4 + 1 = 9, with index 4 as the joint.
TEST(CurveBezier, SevenControlsAreTwoSegmentsSharingTheirJoint) {
  tagFIGCURVE c =
      Curve(3, false, 1, {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {10, -10}, {20, -10}, {20, 0}});
  ASSERT_EQ(BuildBezierPoints(&c), 1);
  ASSERT_EQ(c.nComputed, 9);
  EXPECT_EQ(c.computed[0].x, 0.0);
  EXPECT_NEAR(c.computed[4].x, 10, 1e-12);  // the joint, once
  EXPECT_NEAR(c.computed[4].y, 0, 1e-12);
  EXPECT_NEAR(c.computed[8].x, 20, 1e-12);
  // t = 1/2 of the first segment.
  EXPECT_NEAR(c.computed[2].x, 5, 1e-12);
  // The weights at t = 1/2 are 1, 3, 3, 1 over 8: y = (0 + 30 + 30 + 0) / 8 = 7.5.
  EXPECT_NEAR(c.computed[2].y, 7.5, 1e-12);
}

// Six controls hold (6 - 1) / 3 = 1 whole segment, so the two far points must change neither the
// count nor the end point. Two divisions give 2 * 4 + 1 = 9 points.
TEST(CurveBezier, ControlsBeyondTheLastWholeSegmentAreNotRead) {
  tagFIGCURVE whole = Curve(3, false, 2, {{0, 0}, {0, 10}, {10, 10}, {10, 0}});
  tagFIGCURVE more = Curve(3, false, 2, {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {50, 50}, {60, 60}});
  ASSERT_EQ(BuildBezierPoints(&whole), 1);
  ASSERT_EQ(BuildBezierPoints(&more), 1);
  EXPECT_EQ(whole.nComputed, 9);
  ASSERT_EQ(more.nComputed, whole.nComputed);
  EXPECT_EQ(more.computed.back().x, whole.computed.back().x);
}

TEST(CurveAutoCount, SpacingRuleAndItsGuards) {
  struct Case {
    std::vector<double> x, y;
    int want;
  };
  const Case cases[] = {
      // 40 long, shortest 10 -> divisor 5: 8, at least 4 * 3.
      {{0, 10, 40}, {0, 0, 0}, 12},
      // 100 long, shortest 2: 50.
      {{0, 2, 100}, {0, 0, 0}, 50},
      // A zero chord: 4 * m.
      {{0, 10, 10, 20}, {0, 0, 0, 0}, 16},
      // A chord of 1e-300: the quotient runs over: capped.
      {{0, 1e-300, 100}, {0, 0, 0}, kCurveMaxSamples},
      // Not finite: 4 * m.
      {{0, std::numeric_limits<double>::quiet_NaN(), 1}, {0, 0, 0}, 12},
  };
  // The second knot's x differs in most rows and labels a failure.
  for (const Case& c : cases)
    EXPECT_EQ(CurveAutoPointCount(c.x.data(), static_cast<int>(c.x.size()), c.y.data()), c.want)
        << c.x[1];
}

// A repeated point gives a chord of length zero, which would otherwise end up as a divisor. The
// results are compared exactly, so the duplicate has to be dropped before any arithmetic and not
// merely smoothed over.
TEST(CurveSpline, RepeatedKnotsCountOnce) {
  const double x1[] = {0, 10, 10, 20}, y1[] = {0, 0, 0, 5};
  const double x2[] = {0, 10, 20}, y2[] = {0, 0, 5};
  // The samplers write through plain pointers, so each buffer must hold the 40 samples asked for.
  std::vector<double> ax(40), ay(40), bx(40), by(40);
  ASSERT_EQ(SplineSampleOpen(4, x1, y1, 40, ax.data(), ay.data()), 1);
  ASSERT_EQ(SplineSampleOpen(3, x2, y2, 40, bx.data(), by.data()), 1);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(ax[i], bx[i]);
    EXPECT_EQ(ay[i], by[i]);
  }
  // Closed: a last point on the first is the closing knot itself.
  const double x3[] = {0, 10, 10, 0}, y3[] = {0, 0, 10, 0};
  const double x4[] = {0, 10, 10}, y4[] = {0, 0, 10};
  ASSERT_EQ(SplineSampleClosed(4, x3, y3, 40, ax.data(), ay.data()), 1);
  ASSERT_EQ(SplineSampleClosed(3, x4, y4, 40, bx.data(), by.data()), 1);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(ax[i], bx[i]);
    EXPECT_EQ(ay[i], by[i]);
  }
  // A record with a repeated point still gets finite points.
  tagFIGCURVE c = Curve(1, false, 0, {{0, 0}, {10, 0}, {10, 0}, {20, 5}});
  ASSERT_EQ(CurveBuildSplinePoints(&c), 1);
  ASSERT_GE(c.nComputed, 2);
  for (const tagBPOINT& p : c.computed) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

// Covers too few points, points that all coincide, non-finite coordinates and a Bezier with fewer
// than four controls. None of these may be reported as a negative result.
TEST(CurveSpline, UnusableInputGivesNoPoints) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    int kind;
    bool closed;
    std::vector<tagBPOINT> pts;
  };
  const Case cases[] = {
      {1, false, {{1, 1}}},
      {1, false, {{1, 1}, {1, 1}, {1, 1}}},
      {1, true, {{1, 1}, {1, 1}}},
      {2, false, {{0, 0}, {nan, 1}, {5, 5}}},
      {1, true, {{0, 0}, {inf, 1}, {5, 5}}},
      {3, false, {{0, 0}, {1, 1}, {2, 2}}},
  };
  for (const Case& k : cases) {
    tagFIGCURVE c = Curve(k.kind, k.closed, 0, k.pts);
    // Stale points are put in beforehand, so the test fails if the builder returns early without
    // clearing the old result.
    c.computed = {{7, 7}, {8, 8}};
    c.nComputed = 2;
    EXPECT_GE(CurveBuildPoints(&c), 0);
    EXPECT_EQ(c.nComputed, 0) << k.pts.size();
    EXPECT_TRUE(c.computed.empty());
  }
}

// A plain product would give 1000 * 1000 spline samples and 332 * 4 * 1000 Bezier steps, so the
// limit has to act on the total and not on the divisions alone.
TEST(CurveSamples, CountsPerCurveAreCapped) {
  std::vector<tagBPOINT> pts;
  for (int i = 0; i < 1000; ++i) pts.push_back({i * 10.0, (i % 2) * 10.0});
  tagFIGCURVE spline = Curve(1, false, 1000, pts);
  ASSERT_EQ(CurveBuildSplinePoints(&spline), 1);
  EXPECT_GT(spline.nComputed, 1000);
  EXPECT_LE(spline.nComputed, kCurveMaxSamples);
  pts.resize(997);  // 332 whole segments
  tagFIGCURVE bezier = Curve(3, false, 1000, pts);
  ASSERT_EQ(BuildBezierPoints(&bezier), 1);
  EXPECT_GT(bezier.nComputed, 332 * 4);
  // The one extra point is the end point that follows the last step.
  EXPECT_LE(bezier.nComputed, kCurveMaxSamples + 1);
}

// The spacing divides the polygon length by the number of points, not of chords: step 40 gives 120
// / 4 = 30 and 20 divisions, step 10 gives 7.5 and 10, step 5 gives 3.75 and 2.
TEST(CurveBezier, DefaultDivisionsFollowTheMeanSpacing) {
  struct Case {
    double step;
    int want;
  };
  for (const Case& c : {Case{40, 20}, Case{10, 10}, Case{5, 2}}) {
    // Four points, three chords of `step`: mean spacing 3/4 of it.
    const tagBPOINT pts[4] = {{0, 0}, {c.step, 0}, {2 * c.step, 0}, {3 * c.step, 0}};
    EXPECT_EQ(BezierDefaultDivisions(pts, 4), c.want) << c.step;
  }
}

}  // namespace
}  // namespace tv
