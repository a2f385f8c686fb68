#include "cad/model/ellipse_points.h"

#include <cmath>
#include <new>
#include <vector>

#include "cad/model/report.h"
#include "common/geometry/geo.h"
#include "common/geometry/geo_matrix.h"

namespace {

struct EllipseFrame {
  double cx, cy, a, ratio, tilt, start, end;
};

// The record's parameters with the major semi-axis as a.
EllipseFrame MajorFrame(const tagFIGELLIPSE* e) {
  EllipseFrame f{e->arc.cx, e->arc.cy, e->arc.r, e->ratio, e->tilt, e->arc.start, 0};
  if (f.ratio > 1.0) {
    f.a *= f.ratio;
    f.ratio = 1.0 / f.ratio;
    f.tilt = GeoNormalizeAngle(f.tilt + 90.0);
    f.start = GeoNormalizeAngle(f.start - 90.0);
  }
  f.end = f.start + e->arc.sweep;
  return f;
}

int SegmentCount(const EllipseFrame& f, bool preview) {
  // Compared as doubles so that huge or undefined values never reach an int
  // conversion.
  double half = std::trunc((f.end - f.start) * f.a * GEO_PI / 360.0);
  int n;
  if (half > 360.0) n = 360;
  else if (!(half >= 20.0)) n = 20;
  else n = static_cast<int>(half) & ~1;
  if (preview) n /= 2;
  return n;
}

}  // namespace

int EllipseSegmentCount(const tagFIGELLIPSE* ellipse, bool preview) {
  return SegmentCount(MajorFrame(ellipse), preview);
}

int BuildEllipsePoints(tagFIGELLIPSE* ellipse, int mode, const EllipseChordSink& sink) {
  const EllipseFrame f = MajorFrame(ellipse);
  const bool preview = mode < 0;

  tagGEOMATRIX rot;
  bool rotate = false;
  if (f.tilt != 0.0) {
    tagBPOINT centre{f.cx, f.cy};
    GeoMatrixInit(&rot);
    GeoMatrixRotate(&centre, f.tilt, &rot);
    rotate = true;
  }

  const int n = SegmentCount(f, preview);
  const double step = (f.end - f.start) / n;

  try {
    std::vector<tagBPOINT> work;
    if (!preview) work.reserve(static_cast<std::size_t>(n) + 1);
    tagBPOINT prev{};
    double running = f.start;
    for (int i = 0; i <= n; ++i) {
      double t = i == n ? f.end : running;
      if (t > 360.0) t -= 360.0;
      double rad = t / GEO_DEG_PER_RAD;
      tagBPOINT p{f.cx + f.a * std::cos(rad), f.cy + f.a * f.ratio * std::sin(rad)};
      if (rotate) GeoMatrixApply(&rot, &p);
      if (i >= 1 && !GeoPointsEqual(&prev, &p)) {
        if (preview) {
          if (sink) sink(prev, p);
        } else {
          if (i == 1) work.push_back(prev);
          work.push_back(p);
        }
      }
      prev = p;
      running += step;
      if (step >= 0 ? running > f.end : running < f.end) running = f.end;
    }
    if (preview) return 0;
    ellipse->nPoints = 0;
    ellipse->points.clear();
    if (work.size() < 2) return -1;
    ellipse->points = std::move(work);
    ellipse->nPoints = static_cast<std::int32_t>(ellipse->points.size());
    return 1;
  } catch (const std::bad_alloc& e) {
    ReportAndDeleteException(e);
    return 0;
  }
}
