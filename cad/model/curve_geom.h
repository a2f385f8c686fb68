#pragma once
// The computed polyline of a curve record from its control points: a cubic
// spline through the points (kind 1), the same spline through the midpoints
// of the control polygon's edges (kind 2), and consecutive cubic Bezier
// segments (kind 3), each open or closed.
//
// The spline is parametrised by chord length (s0 = 0, s(i) = s(i-1) +
// |P(i) - P(i-1)|) and solved for x and y separately: an open spline has
// zero end slopes, a closed one (last knot equal to the first) is periodic.
// Knots that repeat the previous knot are dropped before solving, so a
// zero chord never divides.
//
//   tagFIGCURVE c;  // kind, closed, divisions and the control points set
//   if (CurveBuildPoints(&c) && c.nComputed > 0) draw(c.computed);

#include <cstdint>

#include "cad/model/fig_records.h"
#include "common/geometry/geo.h"

namespace tv {

// The most samples one curve gets (more knots than this keep one sample per
// knot); a division count that would exceed it is lowered.
inline constexpr int kCurveMaxSamples = 100000;

// Slopes dv/ds at the knots s[0..n-1] (strictly increasing) with values
// v[0..n-1]: continuous second derivative, zero slope at both ends.
// Returns 1, 0 when n < 2 or memory ran out (reported).
int SplineSolveSlopesOpen(int n, const double* s, const double* v, double* slopes);
// The same for a closed spline whose last knot repeats the first (v[n-1] ==
// v[0]): periodic, the closing knot's equation uses its neighbours across
// it.  slopes[n-1] == slopes[0].  Returns 1, 0 when n < 3 or memory ran out.
int SplineSolveSlopesClosed(int n, const double* s, const double* v, double* slopes);
// The cubic Hermite value at t in [s0, s1] with the values and slopes at
// both ends.
double SplineEvalHermite(double t, double s0, double s1, double v0, double v1, double d0,
                         double d1);

// The chord-length spline through the n knots (x, y), sampled count times at
// equal parameter steps from the first knot to the last.  Consecutive equal
// knots count once; a closed spline is closed on its first knot when the
// last knot differs from it.  Returns 1 (outX and outY hold count values;
// with fewer than 2 distinct knots every sample is the first knot), 0 after
// reporting memory exhaustion.
int SplineSampleOpen(int n, const double* x, const double* y, int count, double* outX,
                     double* outY);
int SplineSampleClosed(int n, const double* x, const double* y, int count, double* outX,
                       double* outY);

// The automatic sample count of the n points: the total chord length over
// the smaller of the shortest chord and 5, truncated, at least 4 * n.  A
// zero shortest chord (repeated points) or a non-finite quotient gives 4 *
// n; the result never exceeds max(kCurveMaxSamples, 4 * n).
int CurveAutoPointCount(const double* xs, int n, const double* ys);

// The cubic Bezier point at t of the four points p[0..3].
void BezierPointAt(double t, tagBPOINT* out, const tagBPOINT p[4]);

// The computed points of a kind 1 or 2 record from its control points,
// closed flag and divisions (0 automatic).  Returns 1 with the record's
// point array replaced (empty when fewer than 2 usable points remain or a
// sample is not finite), 0 after reporting memory exhaustion (the record
// unchanged).
int CurveBuildSplinePoints(tagFIGCURVE* curve);
// The computed points of a kind 3 record: segments of four control points
// (P0, then two control points and the end point per segment), 4 * d
// samples per segment, d the divisions or automatic.  Points within 0.001
// of the last kept one are dropped.  Returns 1 (count 0 when fewer than 2
// points), 0 after reporting memory exhaustion (the record unchanged).
int BuildBezierPoints(tagFIGCURVE* curve);
// Kind 3: BuildBezierPoints, else CurveBuildSplinePoints.  Returns the
// resulting point count, -1 when the computation failed.
int CurveBuildPoints(tagFIGCURVE* curve);

// The division count of a new Bezier curve built with divisions 0 from n
// control points: the mean spacing (control polygon length / n) above 10
// gives 20, above 5 gives 10, else 2.
int BezierDefaultDivisions(const tagBPOINT* pts, int n);

}  // namespace tv
