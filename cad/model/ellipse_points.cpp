#include "cad/model/ellipse_points.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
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

namespace {

// The approximation of the record: previews hand their chords to the sink,
// otherwise the points go to work (cleared first).  May throw
// std::bad_alloc.
void MakeOutline(const tagFIGELLIPSE* ellipse, bool preview, const EllipseChordSink& sink,
                 std::vector<tagBPOINT>* work) {
  const EllipseFrame f = MajorFrame(ellipse);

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

  if (!preview) {
    work->clear();
    work->reserve(static_cast<std::size_t>(n) + 1);
  }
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
        if (i == 1) work->push_back(prev);
        work->push_back(p);
      }
    }
    prev = p;
    running += step;
    if (step >= 0 ? running > f.end : running < f.end) running = f.end;
  }
}

// The number of points MakeOutline makes for the record (not a preview)
// when it is sure without making them, else 0.  It is n + 1 for n segments
// unless a chord is dropped, and none is when every chord is clearly longer
// than the coincidence tolerance: a chord spanning the parameter angle d
// (at most 180 degrees) is at least 2 b sin(d / 2) long for the minor
// semi-axis b (the ellipse is a circle stretched by a and b, then turned
// and moved), and one of its coordinates differs by at least that over
// the square root of 2.  The parameters are walked exactly as MakeOutline
// walks them; the points themselves may be off by rounding, which a margin
// far beyond it covers while the angles stay moderate (far ones lose the
// precision of their radians, and the outline is made then).
std::size_t SureOutlineCount(const tagFIGELLIPSE* ellipse) {
  const EllipseFrame f = MajorFrame(ellipse);
  const int n = SegmentCount(f, false);
  const double step = (f.end - f.start) / n;
  double least = HUGE_VAL, most = 0, previous = 0, running = f.start;
  for (int i = 0; i <= n; ++i) {
    const double t = i == n ? f.end : running;
    if (i >= 1) {
      const double gap = std::fabs(t - previous);
      least = std::min(least, gap);
      most = std::max(most, gap);
    }
    previous = t;
    running += step;
    if (step >= 0 ? running > f.end : running < f.end) running = f.end;
  }
  const double b = std::min(std::fabs(f.a), std::fabs(f.a * f.ratio));
  const double reach = std::fabs(f.cx) + std::fabs(f.cy) + std::fabs(f.a) + 1.0;
  const double margin = 1e-9 * reach;
  constexpr double kModerateAngle = 1e5;
  if (!(most <= 180.0) || !std::isfinite(reach) || !std::isfinite(f.tilt) ||
      !(std::fabs(f.start) <= kModerateAngle) || !(std::fabs(f.end) <= kModerateAngle))
    return 0;
  const double shortest = 2.0 * b * std::sin(least / GEO_DEG_PER_RAD / 2.0);
  if (!(shortest / std::sqrt(2.0) > GEO_TOL + 2.0 * margin)) return 0;
  return static_cast<std::size_t>(n) + 1;
}

// ---- the cache of made outlines -----------------------------------------------------

// What an outline is made from.
struct OutlineKey {
  double v[7];
  bool operator==(const OutlineKey& o) const { return std::memcmp(v, o.v, sizeof v) == 0; }
};

OutlineKey KeyOf(const tagFIGELLIPSE& e) {
  return {{e.arc.cx, e.arc.cy, e.arc.r, e.arc.start, e.arc.sweep, e.ratio, e.tilt}};
}

constexpr std::size_t kCacheSlots = 512;  // a power of two

struct CacheSlot {
  OutlineKey key{};
  std::shared_ptr<std::vector<tagBPOINT>> pts;  // null: the slot is free
};

std::size_t SlotOf(const OutlineKey& k) {
  std::uint64_t h = 1469598103934665603ull;
  unsigned char bytes[sizeof k.v];
  std::memcpy(bytes, k.v, sizeof bytes);
  for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;
  return static_cast<std::size_t>(h ^ (h >> 29)) & (kCacheSlots - 1);
}

// The slot holding the outline of e, made when it is not there yet.
// Reuses the slot's array when no chain shares it any more.
const std::shared_ptr<std::vector<tagBPOINT>>& CachedOutline(const tagFIGELLIPSE& e) {
  thread_local std::vector<CacheSlot> slots(kCacheSlots);
  const OutlineKey key = KeyOf(e);
  CacheSlot& slot = slots[SlotOf(key)];
  if (slot.pts && slot.key == key) return slot.pts;
  if (!slot.pts || slot.pts.use_count() > 1) {
    slot.pts.reset();
    slot.pts = std::make_shared<std::vector<tagBPOINT>>();
  }
  try {
    MakeOutline(&e, false, {}, slot.pts.get());
  } catch (...) {
    slot.pts.reset();
    throw;
  }
  slot.key = key;
  return slot.pts;
}

}  // namespace

int BuildEllipsePoints(tagFIGELLIPSE* ellipse, int mode, const EllipseChordSink& sink) {
  const bool preview = mode < 0;
  try {
    std::vector<tagBPOINT> work;
    MakeOutline(ellipse, preview, sink, &work);
    if (preview) return 0;
    ellipse->nPoints = 0;
    ellipse->outlineOnDemand = 0;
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

int SetEllipseOutlineOnDemand(tagFIGELLIPSE* ellipse) {
  std::vector<tagBPOINT>().swap(ellipse->points);
  ellipse->nPoints = 0;
  ellipse->outlineOnDemand = 0;
  try {
    // The count alone is kept: made only when it is not sure beforehand.
    std::size_t n = SureOutlineCount(ellipse);
    if (n == 0) n = CachedOutline(*ellipse)->size();
    if (n < 2) return -1;
    ellipse->nPoints = static_cast<std::int32_t>(n);
    ellipse->outlineOnDemand = 1;
    return 1;
  } catch (const std::bad_alloc& e) {
    ReportAndDeleteException(e);
    return 0;
  }
}

EllipseChain EllipseOutline(const tagFIGELLIPSE& ellipse) {
  if (!ellipse.outlineOnDemand)
    return {ellipse.points.data(), FigArrayCount(ellipse.nPoints, ellipse.points)};
  if (ellipse.nPoints <= 0) return {};
  try {
    std::shared_ptr<const std::vector<tagBPOINT>> pts = CachedOutline(ellipse);
    // The parameters decide: the count only says that there is an outline.
    const std::size_t n = pts->size();
    if (n < 2) return {};
    const tagBPOINT* data = pts->data();
    return {data, n, std::move(pts)};
  } catch (const std::bad_alloc&) {
    return {};
  }
}

void EllipseHalfExtents(const tagFIGELLIPSE& e, double* hx, double* hy) {
  const double a = std::fabs(e.arc.r), b = std::fabs(e.arc.r * e.ratio);
  const double t = e.tilt / GEO_DEG_PER_RAD;
  const double c = std::cos(t), s = std::sin(t);
  const double pad = 1e-9 * (std::fabs(e.arc.cx) + std::fabs(e.arc.cy) + a + b);
  *hx = std::hypot(a * c, b * s) + pad;
  *hy = std::hypot(a * s, b * c) + pad;
}

bool EllipseBoxNear(const tagFIGELLIPSE& e, const tagBPOINT& pt, double r) {
  if (!e.outlineOnDemand) return true;
  double hx = 0, hy = 0;
  EllipseHalfExtents(e, &hx, &hy);
  const double reach = std::fabs(r) + 0.02;
  return !(std::fabs(pt.x - e.arc.cx) > hx + reach || std::fabs(pt.y - e.arc.cy) > hy + reach);
}

void EllipseHoldOutline(tagFIGELLIPSE* ellipse) {
  if (!ellipse->outlineOnDemand) return;
  const EllipseChain outline = EllipseOutline(*ellipse);
  ellipse->points.assign(outline.begin(), outline.end());
  ellipse->nPoints = static_cast<std::int32_t>(outline.size());
  ellipse->outlineOnDemand = 0;
}
