#include "common/geometry/geo_merge.h"

#include <cmath>

namespace {

tagBPOINT PointAt(const tagBCIRC& c, double angle) {
  const double t = angle / GEO_DEG_PER_RAD;
  return {c.cx + c.r * std::cos(t), c.cy + c.r * std::sin(t)};
}

// How far angle b lies counter-clockwise after angle a, in [0, 360).
double Offset(double a, double b) { return GeoNormalizeAngle(b - a); }

// The extent, from the start of `first`, of the two arcs together, where
// `second` begins inside first's sweep (within the sweep tolerance; a start
// just before first's start counts as at it).
double Extent(const tagBCIRC& first, const tagBCIRC& second) {
  double d = Offset(first.start, second.start);
  if (d > first.sweep + GEO_ONLINE_TOL) d -= 360.0;
  const double end = d + second.sweep;
  return end > first.sweep ? end : first.sweep;
}

}  // namespace

int GeoMergeArcs(tagBCIRC* out, const tagBCIRC* a, const tagBCIRC* b, int join) {
  const tagBPOINT ca{a->cx, a->cy}, cb{b->cx, b->cy};
  if (!GeoPointsEqual(&ca, &cb) || std::fabs(a->r - b->r) >= GEO_TOL) return GEO_MERGE_NONE;
  if (a->sweep == 360.0) return GEO_MERGE_COVERED;
  const tagBPOINT aStart = PointAt(*a, a->start), aEnd = PointAt(*a, a->start + a->sweep);
  const tagBPOINT bStart = PointAt(*b, b->start), bEnd = PointAt(*b, b->start + b->sweep);
  double start = 0, extent = 0;
  if (GeoPointInArcSweep(&bStart, a)) {
    if (!join && GeoPointsEqual(&bStart, &aEnd)) return GEO_MERGE_NONE;
    start = a->start;
    extent = b->sweep == 360.0 ? 360.0 : Extent(*a, *b);
  } else if (GeoPointInArcSweep(&bEnd, a)) {
    if (!join && GeoPointsEqual(&aStart, &bEnd)) return GEO_MERGE_NONE;
    start = b->start;
    extent = b->sweep == 360.0 ? 360.0 : Extent(*b, *a);
  } else {
    return GEO_MERGE_NONE;
  }
  // Together the two close the circle.
  if (extent >= 360.0 - 1e-9) extent = 360.0;
  *out = *a;
  out->start = start;
  out->sweep = extent;
  return GEO_MERGE_JOINED;
}
