// Curve points: the chord-length cubic spline (open and periodic) and the
// cubic Bezier segments.

#include "cad/model/curve_geom.h"

#include <algorithm>
#include <cmath>
#include <limits>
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
  std::vector<double> x, y, s;
};

void PrepareKnots(int n, const double* x, const double* y, bool closed, Knots* k) {
  k->x.reserve(static_cast<std::size_t>(n) + 1);
  k->y.reserve(static_cast<std::size_t>(n) + 1);
  for (int i = 0; i < n; ++i) {
    if (!k->x.empty() && x[i] == k->x.back() && y[i] == k->y.back()) continue;
    k->x.push_back(x[i]);
    k->y.push_back(y[i]);
  }
  if (closed && k->x.size() >= 2 && (k->x.back() != k->x.front() || k->y.back() != k->y.front())) {
    k->x.push_back(k->x.front());
    k->y.push_back(k->y.front());
  }
  const std::size_t m = k->x.size();
  k->s.assign(m, 0.0);
  for (std::size_t i = 1; i < m; ++i)
    k->s[i] = k->s[i - 1] + std::hypot(k->x[i] - k->x[i - 1], k->y[i] - k->y[i - 1]);
}

// Solves sub[i]·u[i-1] + diag[i]·u[i] + super[i]·u[i+1] = rhs[i] (sub[0] and
// super[n-1] unused) by elimination and back substitution.  The systems here
// are diagonally dominant, so no pivoting is needed.
void SolveTridiagonal(std::size_t n, const std::vector<double>& sub,
                      const std::vector<double>& diag, const std::vector<double>& super,
                      const std::vector<double>& rhs, std::vector<double>* u,
                      std::vector<double>* work) {
  std::vector<double>& c = *work;
  c.assign(n, 0.0);
  u->assign(n, 0.0);
  double pivot = diag[0];
  c[0] = n > 1 ? super[0] / pivot : 0.0;
  (*u)[0] = rhs[0] / pivot;
  for (std::size_t i = 1; i < n; ++i) {
    pivot = diag[i] - sub[i] * c[i - 1];
    c[i] = i + 1 < n ? super[i] / pivot : 0.0;
    (*u)[i] = (rhs[i] - sub[i] * (*u)[i - 1]) / pivot;
  }
  for (std::size_t i = n - 1; i-- > 0;) (*u)[i] -= c[i] * (*u)[i + 1];
}

// One row of the slope equations: the weights of the previous and next
// slope and the right-hand side at a knot with the chords hPrev, hNext.
void SlopeRow(double hPrev, double hNext, double vPrev, double v, double vNext, double* lambda,
              double* mu, double* rhs) {
  *lambda = hNext / (hPrev + hNext);
  *mu = 1.0 - *lambda;
  *rhs = 3.0 * (*lambda * (v - vPrev) / hPrev + *mu * (vNext - v) / hNext);
}

int Sample(bool closed, int n, const double* x, const double* y, int count, double* outX,
           double* outY) {
  if (count <= 0) return 1;
  try {
    Knots k;
    PrepareKnots(n, x, y, closed, &k);
    const std::size_t m = k.x.size();
    if (m < 2 || (closed && m < 3)) {
      const double nan = std::numeric_limits<double>::quiet_NaN();
      for (int i = 0; i < count; ++i) {
        outX[i] = m ? k.x[0] : nan;
        outY[i] = m ? k.y[0] : nan;
      }
      return 1;
    }
    const int mi = static_cast<int>(m);
    std::vector<double> dx(m), dy(m);
    const int solved = closed ? SplineSolveSlopesClosed(mi, k.s.data(), k.x.data(), dx.data()) &&
                                    SplineSolveSlopesClosed(mi, k.s.data(), k.y.data(), dy.data())
                              : SplineSolveSlopesOpen(mi, k.s.data(), k.x.data(), dx.data()) &&
                                    SplineSolveSlopesOpen(mi, k.s.data(), k.y.data(), dy.data());
    if (!solved) return 0;
    const double end = k.s[m - 1];
    std::size_t j = 1;
    for (int i = 0; i < count; ++i) {
      double t = 0;
      if (i == count - 1 && count > 1) t = end;
      else if (count > 1) t = end * i / (count - 1);
      while (j < m - 1 && k.s[j] < t) ++j;
      outX[i] = SplineEvalHermite(t, k.s[j - 1], k.s[j], k.x[j - 1], k.x[j], dx[j - 1], dx[j]);
      outY[i] = SplineEvalHermite(t, k.s[j - 1], k.s[j], k.y[j - 1], k.y[j], dy[j - 1], dy[j]);
    }
    return 1;
  } catch (const std::bad_alloc& e) {
    ReportAndDeleteException(e);
    return 0;
  }
}

bool SamePoint(const tagBPOINT& a, const tagBPOINT& b) {
  return std::fabs(a.x - b.x) <= kSamePoint && std::fabs(a.y - b.y) <= kSamePoint;
}

// The record's computed points replaced by pts.
void TakePoints(tagFIGCURVE* curve, std::vector<tagBPOINT>* pts) {
  if (pts->size() < 2) pts->clear();
  curve->computed.swap(*pts);
  curve->nComputed = static_cast<std::int32_t>(curve->computed.size());
}

}  // namespace

int SplineSolveSlopesOpen(int n, const double* s, const double* v, double* slopes) {
  if (n < 2) return 0;
  slopes[0] = slopes[n - 1] = 0.0;
  if (n == 2) return 1;
  try {
    const std::size_t inner = static_cast<std::size_t>(n) - 2;
    std::vector<double> sub(inner), diag(inner, 2.0), super(inner), rhs(inner), u, work;
    for (std::size_t r = 0; r < inner; ++r) {
      const std::size_t i = r + 1;
      SlopeRow(s[i] - s[i - 1], s[i + 1] - s[i], v[i - 1], v[i], v[i + 1], &sub[r], &super[r],
               &rhs[r]);
    }
    SolveTridiagonal(inner, sub, diag, super, rhs, &u, &work);
    for (std::size_t r = 0; r < inner; ++r) slopes[r + 1] = u[r];
    return 1;
  } catch (const std::bad_alloc& e) {
    ReportAndDeleteException(e);
    return 0;
  }
}

int SplineSolveSlopesClosed(int n, const double* s, const double* v, double* slopes) {
  if (n < 3) return 0;
  // Unknowns: the slopes at knots 0 .. N-1; the closing knot n-1 is knot 0.
  const std::size_t N = static_cast<std::size_t>(n) - 1;
  try {
    std::vector<double> a(N), b(N, 2.0), c(N), r(N);
    for (std::size_t i = 0; i < N; ++i) {
      const double hPrev = i == 0 ? s[n - 1] - s[n - 2] : s[i] - s[i - 1];
      const double vPrev = i == 0 ? v[n - 2] : v[i - 1];
      SlopeRow(hPrev, s[i + 1] - s[i], vPrev, v[i], v[i + 1], &a[i], &c[i], &r[i]);
    }
    if (N == 2) {
      // Both neighbours of each knot are the other knot.
      const double d = 4.0 - (a[0] + c[0]) * (a[1] + c[1]);
      slopes[0] = (2.0 * r[0] - (a[0] + c[0]) * r[1]) / d;
      slopes[1] = (2.0 * r[1] - (a[1] + c[1]) * r[0]) / d;
      slopes[2] = slopes[0];
      return 1;
    }
    // The corner coefficients a[0] (row 0, last column) and c[N-1] (last
    // row, column 0) are taken out as a rank-one correction: A = T + u·wᵀ
    // with u = (g, 0, …, 0, c[N-1]) and w = (1, 0, …, 0, a[0] / g); then
    // x = y - z·(w·y) / (1 + w·z) with T·y = r and T·z = u.
    const double g = -b[0];
    std::vector<double> t = b;
    t[0] = b[0] - g;
    t[N - 1] = b[N - 1] - c[N - 1] * a[0] / g;
    std::vector<double> y, z, u(N, 0.0), work;
    u[0] = g;
    u[N - 1] = c[N - 1];
    SolveTridiagonal(N, a, t, c, r, &y, &work);
    SolveTridiagonal(N, a, t, c, u, &z, &work);
    const double f = (y[0] + a[0] * y[N - 1] / g) / (1.0 + z[0] + a[0] * z[N - 1] / g);
    for (std::size_t i = 0; i < N; ++i) slopes[i] = y[i] - f * z[i];
    slopes[N] = slopes[0];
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
  const long long cap = std::max<long long>(kCurveMaxSamples, least);
  double total = 0, shortest = std::numeric_limits<double>::infinity();
  for (int i = 1; i < n; ++i) {
    const double c = std::hypot(xs[i] - xs[i - 1], ys[i] - ys[i - 1]);
    total += c;
    shortest = std::min(shortest, c);
  }
  const double divisor = std::min(shortest, 5.0);
  long long r = least;
  if (divisor > 0 && std::isfinite(divisor)) {
    const double q = total / divisor;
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
      if (!std::isfinite(sx[i]) || !std::isfinite(sy[i])) {
        pts.clear();
        break;
      }
      const tagBPOINT p{sx[i], sy[i]};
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
    const long long segments = static_cast<long long>(n - 1) / 3;
    long long d = curve->divisions;
    if (d <= 0) {
      std::vector<double> x(n), y(n);
      for (std::size_t i = 0; i < n; ++i) x[i] = c[i].x, y[i] = c[i].y;
      d = CurveAutoPointCount(x.data(), static_cast<int>(n), y.data()) / static_cast<long long>(n) +
          1;
    }
    d = std::clamp<long long>(d, 1, std::max<long long>(1, kCurveMaxSamples / (4 * segments)));
    const long long steps = 4 * d;
    pts.reserve(static_cast<std::size_t>(segments * steps + 1));
    for (std::size_t i = 0; i + 3 < n; i += 3) {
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
