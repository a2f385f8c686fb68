// Curve points: the chord-length cubic spline (open and periodic) and the
// cubic Bezier segments.

#include "cad/model/curve_geom.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "cad/model/record_ops.h"
#include "cad/model/report.h"

namespace tv {

namespace {

// Samples closer than this in both x and y are one point.
constexpr double kSamePoint = 0.001;

// Knots with repeats dropped, and their chord-length parameters.
struct Knots {
  // The three rows run in parallel: s[i] is the length of the polygon from knot 0 to knot i, so
  // s[0] is 0 and the last entry is the total length.
  std::vector<double> x, y, s;
};

// Repeats are found by exact comparison with the last kept knot, not with kSamePoint, so knots a
// tiny distance apart survive as a short chord. The points (0,0), (0,0), (3,4) leave two knots
// with s = 0, 5.
void PrepareKnots(int n, const double* x, const double* y, bool closed, Knots* k) {
  k->x.reserve(static_cast<std::size_t>(n) + 1);
  k->y.reserve(static_cast<std::size_t>(n) + 1);
  for (int i = 0; i < n; ++i) {
    if (!k->x.empty() && x[i] == k->x.back() && y[i] == k->y.back()) continue;
    k->x.push_back(x[i]);
    k->y.push_back(y[i]);
  }
  // Input that already ends on its first knot is not closed twice. Two distinct knots A, B become
  // A, B, A, the smallest closed set that Sample solves.
  if (closed && k->x.size() >= 2 && (k->x.back() != k->x.front() || k->y.back() != k->y.front())) {
    k->x.push_back(k->x.front());
    k->y.push_back(k->y.front());
  }
  const std::size_t m = k->x.size();
  k->s.reserve(m);
  if (m) k->s.push_back(0.0);
  for (std::size_t i = 1; i < m; ++i)
    k->s.push_back(k->s[i - 1] + std::hypot(k->x[i] - k->x[i - 1], k->y[i] - k->y[i - 1]));
}

// The weights of the previous and next slope at a knot with the chords
// hPrev, hNext, and the right-hand side of its equation for the values
// vPrev, v, vNext.
void SlopeWeights(double hPrev, double hNext, double* lambda, double* mu) {
  *lambda = hNext / (hPrev + hNext);
  *mu = 1.0 - *lambda;
}
// Chords 1 and 3 give lambda 0.75 and mu 0.25, so the shorter chord weighs more. The values 0, 1,
// 1 then give 3 * (0.75 * 1 / 1 + 0.25 * 0 / 3) = 2.25. Both chords must be nonzero.
double SlopeRhs(double lambda, double mu, double hPrev, double hNext, double vPrev, double v,
                double vNext) {
  return 3.0 * (lambda * (v - vPrev) / hPrev + mu * (vNext - v) / hNext);
}

// The slopes of one or two value rows over the same knots (vy and dy may be
// null).  The matrix depends on the knots only, so it is eliminated once
// for both rows; the systems are diagonally dominant, so no pivoting is
// needed.  Open: zero end slopes, the inner knots' equations solved by
// elimination and back substitution.  Closed (n >= 3, the last knot
// repeating the first): the unknowns are the slopes at knots 0 .. n-2; the
// corner coefficients a[0] (row 0, last column) and c[N-1] (last row,
// column 0) are taken out as a rank-one correction A = T + u·wᵀ with u = (g,
// 0, …, 0, c[N-1]) and w = (1, 0, …, 0, a[0] / g); then x = y - z·(w·y) /
// (1 + w·z) with T·y = r and T·z = u.
void SolveSlopes(bool closed, std::size_t n, const double* s, const double* vx, const double* vy,
                 double* dx, double* dy) {
  if (!closed) {
    // The end slopes must be set before the elimination: row 1 reads dx[0], and the back
    // substitution starts from dx[n - 1].
    dx[0] = dx[n - 1] = 0.0;
    if (dy) dy[0] = dy[n - 1] = 0.0;
    if (n <= 2) return;
    std::unique_ptr<double[]> c(new double[n]);
    c[0] = 0.0;
    for (std::size_t i = 1; i + 1 < n; ++i) {
      const double hp = s[i] - s[i - 1], hn = s[i + 1] - s[i];
      double lam, mu;
      SlopeWeights(hp, hn, &lam, &mu);
      // With increasing knots lam and mu lie between 0 and 1 and c stays below 1, so the pivot
      // stays above 1. Knots 0, 1, 2 with values 0, 1, 2 give one row with right-hand side 3 and
      // pivot 2: slope 1.5.
      const double piv = 2.0 - lam * c[i - 1];
      c[i] = mu / piv;
      dx[i] = (SlopeRhs(lam, mu, hp, hn, vx[i - 1], vx[i], vx[i + 1]) - lam * dx[i - 1]) / piv;
      if (dy)
        dy[i] = (SlopeRhs(lam, mu, hp, hn, vy[i - 1], vy[i], vy[i + 1]) - lam * dy[i - 1]) / piv;
    }
    for (std::size_t i = n - 2; i >= 1; --i) {
      dx[i] -= c[i] * dx[i + 1];
      if (dy) dy[i] -= c[i] * dy[i + 1];
    }
    return;
  }
  const std::size_t N = n - 1;
  // One block holds four rows of N values: a and c weigh the previous and next slope, cp is c
  // after elimination, and z solves for the correction vector u.
  std::unique_ptr<double[]> buf(new double[4 * N]);
  double* a = buf.get();
  double* c = a + N;
  double* cp = c + N;
  double* z = cp + N;
  for (std::size_t i = 0; i < N; ++i) {
    // Knot 0 is also the closing knot, so its previous chord is the last one. Its previous value
    // is at n - 2, because n - 1 holds knot 0's own value again.
    const double hp = i == 0 ? s[n - 1] - s[n - 2] : s[i] - s[i - 1];
    const double hn = s[i + 1] - s[i];
    SlopeWeights(hp, hn, &a[i], &c[i]);
    const std::size_t prev = i == 0 ? n - 2 : i - 1;
    dx[i] = SlopeRhs(a[i], c[i], hp, hn, vx[prev], vx[i], vx[i + 1]);
    if (dy) dy[i] = SlopeRhs(a[i], c[i], hp, hn, vy[prev], vy[i], vy[i + 1]);
  }
  if (N == 2) {
    // Both neighbours of each knot are the other knot.
    const double e0 = a[0] + c[0], e1 = a[1] + c[1], det = 4.0 - e0 * e1;
    for (double* d : {dx, dy}) {
      if (!d) continue;
      const double r0 = d[0], r1 = d[1];
      // Cramer's rule for 2*d0 + e0*d1 = r0 and e1*d0 + 2*d1 = r1. The two weights of a knot add
      // up to 1, so det is 3 apart from rounding.
      d[0] = (2.0 * r0 - e0 * r1) / det;
      d[1] = (2.0 * r1 - e1 * r0) / det;
      d[2] = d[0];
    }
    return;
  }
  // A negative g enlarges the two changed diagonal entries: the first becomes 4, the last 2 +
  // c[N-1] * a[0] / 2. The elimination therefore still needs no pivoting.
  const double g = -2.0;
  for (std::size_t i = 0; i < N; ++i) z[i] = 0.0;
  z[0] = g;
  z[N - 1] = c[N - 1];
  for (std::size_t i = 0; i < N; ++i) {
    const double diag = i == 0 ? 2.0 - g : i + 1 == N ? 2.0 - c[N - 1] * a[0] / g : 2.0;
    const double piv = i == 0 ? diag : diag - a[i] * cp[i - 1];
    // The last row's c is the corner coefficient, which already entered through z[N - 1], so no
    // upper entry remains here.
    cp[i] = i + 1 < N ? c[i] / piv : 0.0;
    const double back = i == 0 ? 0.0 : a[i];
    dx[i] = (dx[i] - (i ? back * dx[i - 1] : 0.0)) / piv;
    if (dy) dy[i] = (dy[i] - (i ? back * dy[i - 1] : 0.0)) / piv;
    z[i] = (z[i] - (i ? back * z[i - 1] : 0.0)) / piv;
  }
  for (std::size_t i = N - 1; i-- > 0;) {
    dx[i] -= cp[i] * dx[i + 1];
    if (dy) dy[i] -= cp[i] * dy[i + 1];
    z[i] -= cp[i] * z[i + 1];
  }
  const double wz = 1.0 + z[0] + a[0] * z[N - 1] / g;
  for (double* d : {dx, dy}) {
    if (!d) continue;
    // f must be taken before the loop below changes d[0] and d[N - 1]. One z serves both rows
    // because it depends on the knots alone.
    const double f = (d[0] + a[0] * d[N - 1] / g) / wz;
    for (std::size_t i = 0; i < N; ++i) d[i] -= f * z[i];
    d[N] = d[0];
  }
}

int Sample(bool closed, int n, const double* x, const double* y, int count, double* outX,
           double* outY) {
  if (count <= 0) return 1;
  try {
    Knots k;
    PrepareKnots(n, x, y, closed, &k);
    const std::size_t m = k.x.size();
    // There is no span to solve here. An empty knot list has no first knot to repeat, so its
    // samples become NaN.
    if (m < 2 || (closed && m < 3)) {
      const double nan = std::numeric_limits<double>::quiet_NaN();
      for (int i = 0; i < count; ++i) {
        outX[i] = m ? k.x[0] : nan;
        outY[i] = m ? k.y[0] : nan;
      }
      return 1;
    }
    std::unique_ptr<double[]> slopes(new double[2 * m]);
    double* dx = slopes.get();
    double* dy = dx + m;
    SolveSlopes(closed, m, k.s.data(), k.x.data(), k.y.data(), dx, dy);
    const double end = k.s[m - 1];
    // The Hermite form of SplineEvalHermite in the span's unit parameter
    // u = (t - s0) / h, with the span's constants taken once per span.
    std::size_t j = 0;
    double s0 = 0, h = 1, inv = 1, x0 = 0, x1 = 0, hdx0 = 0, hdx1 = 0, y0 = 0, y1 = 0, hdy0 = 0,
           hdy1 = 0;
    auto enter = [&](std::size_t span) {
      j = span;
      s0 = k.s[j - 1];
      h = k.s[j] - s0;
      inv = 1.0 / h;
      x0 = k.x[j - 1], x1 = k.x[j], hdx0 = h * dx[j - 1], hdx1 = h * dx[j];
      y0 = k.y[j - 1], y1 = k.y[j], hdy0 = h * dy[j - 1], hdy1 = h * dy[j];
    };
    enter(1);
    for (int i = 0; i < count; ++i) {
      double t = 0;
      // The last sample takes end itself, since the quotient below could round to a neighbouring
      // value. A single sample stays at t = 0, the first knot.
      if (i == count - 1 && count > 1) t = end;
      else if (count > 1) t = end * i / (count - 1);
      // t does not decrease from one sample to the next, so the search resumes at the current
      // span. The bound m - 1 keeps the last span for t = end.
      std::size_t next = j;
      while (next < m - 1 && k.s[next] < t) ++next;
      if (next != j) enter(next);
      const double u = (t - s0) * inv, w = 1.0 - u;
      // At u = 0 only a00 remains and at u = 1 only a01, so the curve meets its knots. At u = 0.5
      // the weights are 0.5, 0.125, 0.5 and -0.125.
      const double a00 = (1.0 + 2.0 * u) * w * w, a10 = u * w * w;
      const double a01 = u * u * (3.0 - 2.0 * u), a11 = -u * u * w;
      outX[i] = a00 * x0 + a10 * hdx0 + a01 * x1 + a11 * hdx1;
      outY[i] = a00 * y0 + a10 * hdy0 + a01 * y1 + a11 * hdy1;
    }
    return 1;
  } catch (const std::bad_alloc& e) {
    // The allocations come before the first write to outX and outY, so a 0 return leaves both
    // arrays as they were.
    ReportAndDeleteException(e);
    return 0;
  }
}

bool SamePoint(const tagBPOINT& a, const tagBPOINT& b) {
  return std::fabs(a.x - b.x) <= kSamePoint && std::fabs(a.y - b.y) <= kSamePoint;
}

// The record's computed points replaced by pts.
void TakePoints(tagFIGCURVE* curve, std::vector<tagBPOINT>* pts) {
  // A single point makes no polyline, so it is dropped too. The swap allocates nothing, which lets
  // the callers keep the old points until the new ones are complete.
  if (pts->size() < 2) pts->clear();
  curve->computed.swap(*pts);
  curve->nComputed = static_cast<std::int32_t>(curve->computed.size());
}

}  // namespace

int SplineSolveSlopesOpen(int n, const double* s, const double* v, double* slopes) {
  if (n < 2) return 0;
  try {
    SolveSlopes(false, static_cast<std::size_t>(n), s, v, nullptr, slopes, nullptr);
    return 1;
  } catch (const std::bad_alloc& e) {
    ReportAndDeleteException(e);
    return 0;
  }
}

int SplineSolveSlopesClosed(int n, const double* s, const double* v, double* slopes) {
  if (n < 3) return 0;
  try {
    SolveSlopes(true, static_cast<std::size_t>(n), s, v, nullptr, slopes, nullptr);
    return 1;
  } catch (const std::bad_alloc& e) {
    ReportAndDeleteException(e);
    return 0;
  }
}

double SplineEvalHermite(double t, double s0, double s1, double v0, double v1, double d0,
                         double d1) {
  const double h = s1 - s0, a = t - s0, b = s1 - t;
  const double h2 = h * h, h3 = h2 * h;
  return a * b * b * d0 / h2 - b * a * a * d1 / h2 + b * b * v0 * (h + 2.0 * a) / h3 +
         a * a * v1 * (h + 2.0 * b) / h3;
}

int SplineSampleOpen(int n, const double* x, const double* y, int count, double* outX,
                     double* outY) {
  return Sample(false, n, x, y, count, outX, outY);
}

int SplineSampleClosed(int n, const double* x, const double* y, int count, double* outX,
                       double* outY) {
  return Sample(true, n, x, y, count, outX, outY);
}

int CurveAutoPointCount(const double* xs, int n, const double* ys) {
  if (n <= 0) return 0;
  const long long least = 4LL * n;
  // The cap is raised to least for large n, because std::clamp needs its lower bound not to exceed
  // the upper one.
  const long long cap = std::max<long long>(kCurveMaxSamples, least);
  double total = 0, shortest = std::numeric_limits<double>::infinity();
  for (int i = 1; i < n; ++i) {
    const double c = std::hypot(xs[i] - xs[i - 1], ys[i] - ys[i - 1]);
    total += c;
    shortest = std::min(shortest, c);
  }
  // Points at x = 0, 100, 200 give total 200 and divisor 5, hence 40 samples. At x = 0, 10, 20 the
  // quotient is 4 and the minimum of 12 applies.
  const double divisor = std::min(shortest, 5.0);
  long long r = least;
  if (divisor > 0 && std::isfinite(divisor)) {
    const double q = total / divisor;
    // The comparison with cap comes before the cast, because converting a double too large for the
    // integer type is undefined.
    if (std::isfinite(q)) r = q >= static_cast<double>(cap) ? cap : static_cast<long long>(q);
  }
  r = std::clamp(r, least, cap);
  return static_cast<int>(std::min<long long>(r, std::numeric_limits<int>::max()));
}

void BezierPointAt(double t, tagBPOINT* out, const tagBPOINT p[4]) {
  const double u = 1.0 - t;
  const double w0 = u * u * u, w1 = 3.0 * t * u * u, w2 = 3.0 * t * t * u, w3 = t * t * t;
  out->x = w0 * p[0].x + w1 * p[1].x + w2 * p[2].x + w3 * p[3].x;
  out->y = w0 * p[0].y + w1 * p[1].y + w2 * p[2].y + w3 * p[3].y;
}

int CurveBuildSplinePoints(tagFIGCURVE* curve) {
  const std::size_t n = FigArrayCount(curve->nControl, curve->control);
  try {
    std::vector<tagBPOINT> pts;
    if (n < 2) {
      TakePoints(curve, &pts);
      return 1;
    }
    const std::vector<tagBPOINT>& c = curve->control;
    const bool closed = curve->closed != 0;
    std::vector<double> x, y;
    // Kind 2 yields n + 1 knots: open, the two end points and n - 1 midpoints; closed, n midpoints
    // and the first one again.
    x.reserve(n + 1);
    y.reserve(n + 1);
    auto add = [&](double px, double py) {
      x.push_back(px);
      y.push_back(py);
    };
    if (curve->kind == 2) {
      if (closed) {
        for (std::size_t i = 0; i < n; ++i) {
          const tagBPOINT& p = c[i];
          const tagBPOINT& q = c[(i + 1) % n];
          add((p.x + q.x) / 2, (p.y + q.y) / 2);
        }
        add(x[0], y[0]);
      } else {
        add(c[0].x, c[0].y);
        for (std::size_t i = 1; i < n; ++i)
          add((c[i - 1].x + c[i].x) / 2, (c[i - 1].y + c[i].y) / 2);
        add(c[n - 1].x, c[n - 1].y);
      }
    } else {
      for (std::size_t i = 0; i < n; ++i) add(c[i].x, c[i].y);
      if (closed) add(c[0].x, c[0].y);
    }
    const int m = static_cast<int>(x.size());
    long long count = 0;
    // The product is formed in 64 bits so a large division count cannot overflow before the clamp.
    // The automatic count is raised to the next multiple of m: 40 samples for 3 knots become 42.
    if (curve->divisions > 0) count = static_cast<long long>(curve->divisions) * m;
    else count = (static_cast<long long>(CurveAutoPointCount(x.data(), m, y.data())) / m + 1) * m;
    count = std::clamp<long long>(count, 2, std::max<long long>(kCurveMaxSamples, m));
    const std::size_t cn = static_cast<std::size_t>(count);
    std::vector<double> sx(cn), sy(cn);
    const int ok =
        closed
            ? SplineSampleClosed(m, x.data(), y.data(), static_cast<int>(cn), sx.data(), sy.data())
            : SplineSampleOpen(m, x.data(), y.data(), static_cast<int>(cn), sx.data(), sy.data());
    if (!ok) return 0;
    pts.reserve(cn);
    for (std::size_t i = 0; i < cn; ++i) {
      // One non-finite sample empties the whole curve instead of leaving a polyline with a gap;
      // the result is still 1.
      if (!std::isfinite(sx[i]) || !std::isfinite(sy[i])) {
        pts.clear();
        break;
      }
      const tagBPOINT p{sx[i], sy[i]};
      // The comparison is with the last kept point, not the previous sample, so many tiny steps
      // still add up to a new point.
      if (pts.empty() || std::fabs(p.x - pts.back().x) > kSamePoint ||
          std::fabs(p.y - pts.back().y) > kSamePoint)
        pts.push_back(p);
    }
    TakePoints(curve, &pts);
    return 1;
  } catch (const std::bad_alloc& e) {
    ReportAndDeleteException(e);
    return 0;
  }
}

int BezierDefaultDivisions(const tagBPOINT* pts, int n) {
  if (n <= 0) return 2;
  double length = 0;
  for (int i = 1; i < n; ++i) length += GeoDistance(&pts[i - 1], &pts[i]);
  // The divisor is n, not the number of chords: three points 12 apart give 24 / 3 = 8 and so 10
  // divisions.
  const double mean = length / n;
  if (mean > 10) return 20;
  if (mean > 5) return 10;
  return 2;
}

int BuildBezierPoints(tagFIGCURVE* curve) {
  const std::size_t n = FigArrayCount(curve->nControl, curve->control);
  try {
    std::vector<tagBPOINT> pts;
    if (n < 4) {
      TakePoints(curve, &pts);
      return 1;
    }
    const std::vector<tagBPOINT>& c = curve->control;
    // Seven control points give two segments; six give one, and the last two points are not used.
    const long long segments = static_cast<long long>(n - 1) / 3;
    long long d = curve->divisions;
    if (d <= 0) {
      std::vector<double> x(n), y(n);
      for (std::size_t i = 0; i < n; ++i) x[i] = c[i].x, y[i] = c[i].y;
      d = CurveAutoPointCount(x.data(), static_cast<int>(n), y.data()) / static_cast<long long>(n) +
          1;
    }
    // Ten segments allow d up to 100000 / 40 = 2500. Beyond 25000 segments the lower bound of 1
    // wins and the total may exceed kCurveMaxSamples.
    d = std::clamp<long long>(d, 1, std::max<long long>(1, kCurveMaxSamples / (4 * segments)));
    const long long steps = 4 * d;
    pts.reserve(static_cast<std::size_t>(segments * steps + 1));
    for (std::size_t i = 0; i + 3 < n; i += 3) {
      // Both ends are sampled, so a segment starts on the point that ended the one before;
      // SamePoint drops that repeat.
      for (long long k = 0; k <= steps; ++k) {
        tagBPOINT p;
        BezierPointAt(static_cast<double>(k) / static_cast<double>(steps), &p, &c[i]);
        if (pts.empty() || !SamePoint(p, pts.back())) pts.push_back(p);
      }
    }
    TakePoints(curve, &pts);
    return 1;
  } catch (const std::bad_alloc& e) {
    ReportAndDeleteException(e);
    return 0;
  }
}

int CurveBuildPoints(tagFIGCURVE* curve) {
  const int ok = curve->kind == 3 ? BuildBezierPoints(curve) : CurveBuildSplinePoints(curve);
  return ok ? curve->nComputed : -1;
}

}  // namespace tv
