// Outlines of line-symbol solids and their scan-line fill.

#include "optbrowser/core/symbol_solid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/geometry/geo_intersect.h"
#include "common/geometry/geo_matrix.h"
#include "common/geometry/geo_measure.h"

namespace orvix {

namespace {

// Turns arcs, sectors, rings and flattened arcs into a vertex list and fills the enclosed area
// with horizontal strokes. The arc and ring builders append vertices; FillSolid converts them into
// line and arc elements and steps a scan line upward through HatchOutline, while ClipLineToOutline
// cuts each scan line into inside pieces, asking PointInOutline where counting crossings is not
// enough. Elliptic arcs first gather points in m_points, which are either drawn as a polyline or
// copied into the vertex list by ClosePointListOutline. FillSolid empties these lists at its end,
// so an outline has to be built again before each fill.
constexpr double kDeg = 57.29577951471995;

tagBPOINT PointAt(const tagBPOINT& c, double r, double degrees) {
  return {c.x + r * std::cos(degrees / kDeg), c.y + r * std::sin(degrees / kDeg)};
}

bool Near(const tagBPOINT& a, const tagBPOINT& b) { return GeoPointsNear(&a, &b, GEO_TOL) != 0; }

// The meeting point of the lines through a and b at the given angles;
// false when they are parallel.
bool MeetOfLines(const tagBPOINT& a, double angleA, const tagBPOINT& b, double angleB,
                 tagBPOINT* out) {
  tagBLINE la, lb;
  GeoCenteredLine(&a, angleA, 1000, &la);
  GeoCenteredLine(&b, angleB, 1000, &lb);
  return GeoIntersectInfiniteLines(&la, &lb, out) != 0;
}

bool Finite(const tagBPOINT& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

// The radius comes from prev alone; next adds only an angle. With centre (0, 0), prev (1, 0) and
// next (0, 1), kind 1 gives start 0 and sweep 90, kind 2 gives start 90 and sweep 270. Any kind
// other than 2 is handled as 1.
void OptArcFromCentre(int kind, const tagBPOINT& prev, const tagBPOINT& centre,
                      const tagBPOINT& next, tagBCIRC* out) {
  out->cx = centre.x;
  out->cy = centre.y;
  out->r = GeoDistance(&prev, &centre);
  // Equal end points give equal angles, whose difference cannot tell a full turn from none, so the
  // circle is set outright. The builders rely on this when they add the same vertex before and
  // after a centre.
  if (Near(prev, next)) {
    out->start = 0;
    out->sweep = 360;
    return;
  }
  const double aPrev = GeoNormalizeAngle(GeoAtan2Deg(prev.y - centre.y, prev.x - centre.x));
  const double aNext = GeoNormalizeAngle(GeoAtan2Deg(next.y - centre.y, next.x - centre.x));
  const double start = kind == 2 ? aNext : aPrev;
  const double end = kind == 2 ? aPrev : aNext;
  out->start = start;
  out->sweep = GeoNormalizeAngle(end - start);
}

// Afterwards p1 is the left end of a mostly horizontal line or the lower end of a steep one; equal
// extents count as horizontal. FillSolid needs this because an offset to the left side moves the
// scan line upward only when it runs from left to right.
void OptOrientLine(tagBLINE* line) {
  const double dx = line->p2.x - line->p1.x, dy = line->p2.y - line->p1.y;
  const bool byX = std::abs(dx) >= std::abs(dy);
  const bool swap = byX ? line->p2.x < line->p1.x : line->p2.y < line->p1.y;
  if (swap) std::swap(line->p1, line->p2);
}

// ---- outlines -----------------------------------------------------------------------------------

void SolidOutline::Clear() {
  // The ray length, the scan-line limit and m_lastScanLines are kept, so the count of the last
  // fill can still be read after FillSolid has cleared the lists.
  m_vertices.clear();
  m_order.clear();
  m_lines.clear();
  m_arcs.clear();
  m_points.clear();
}

int SolidOutline::AddSolidPoint(const tagBPOINT& point, int kind) {
  // NaN and infinite coordinates are refused just like a vertex too many, which keeps them out of
  // the bounds and intersections.
  if (static_cast<int>(m_vertices.size()) >= kMaxVertices || !Finite(point)) return -1;
  tagSOLIDPOINT v;
  v.kind = static_cast<std::int16_t>(kind);
  v.pt = point;
  m_vertices.push_back(v);
  return static_cast<int>(m_vertices.size()) - 1;
}

// A sector stored as C, S, C (kind 1), E, C becomes line C-S, arc S-E and line E-C, three
// elements. Nothing closes the outline here, so a builder that wants it closed has to repeat the
// first vertex.
int SolidOutline::BuildOutlineElements(tagBPOINT* min, tagBPOINT* max) {
  m_order.clear();
  m_lines.clear();
  m_arcs.clear();
  GeoBoundsInit(min, max);
  const int n = static_cast<int>(m_vertices.size());
  int i = 0;
  while (i + 1 < n) {
    const tagSOLIDPOINT& a = m_vertices[static_cast<std::size_t>(i)];
    const tagSOLIDPOINT& b = m_vertices[static_cast<std::size_t>(i + 1)];
    // A centre needs a vertex after it; as the last one in the list it is taken as a plain line
    // end. Advancing by 2 makes the arc's end the start of the next element.
    if (b.kind != 0 && i + 2 < n) {
      tagBCIRC arc;
      OptArcFromCentre(b.kind, a.pt, b.pt, m_vertices[static_cast<std::size_t>(i + 2)].pt, &arc);
      m_order.push_back({1, static_cast<int>(m_arcs.size())});
      m_arcs.push_back(arc);
      GeoBoundsAddArc(&arc, min, max);
      i += 2;
    } else {
      m_order.push_back({0, static_cast<int>(m_lines.size())});
      m_lines.push_back({a.pt, b.pt});
      GeoBoundsAddPoint(&a.pt, min, max);
      GeoBoundsAddPoint(&b.pt, min, max);
      i += 1;
    }
  }
  return static_cast<int>(m_order.size());
}

// Appends to whatever vertices are already present. When one is refused, the && chain stops and
// the result is -1, but the vertices added before it stay in the list.
int SolidOutline::BuildArcFillOutline(const tagBCIRC& arc, int mode) {
  const tagBPOINT C{arc.cx, arc.cy};
  const double R = arc.r;
  auto add = [this](const tagBPOINT& p, int kind) { return AddSolidPoint(p, kind) >= 0; };
  if (arc.sweep >= 360) {
    const tagBPOINT B{C.x, C.y - R};
    return add(B, 0) && add(C, 2) && add(B, 0) ? 1 : -1;
  }
  const tagBPOINT S = PointAt(C, R, arc.start), E = PointAt(C, R, arc.start + arc.sweep);
  bool ok = true;
  switch (mode) {
    case 0:
      ok = add(C, 0) && add(S, 0) && add(C, 1) && add(E, 0) && add(C, 0);
      break;
    case 5:
      ok = add(S, 0) && add(C, 1) && add(E, 0) && add(S, 0);
      break;
    case -1: {
      tagBPOINT K;
      // Tangents stand at right angles to the radii, hence the 90 degrees added to both angles. A
      // quarter arc from 0 degrees with radius 1 about (0, 0) gets its corner at (1, 1).
      if (MeetOfLines(S, arc.start + 90, E, arc.start + arc.sweep + 90, &K) && Finite(K))
        ok = add(S, 0) && add(C, 1) && add(E, 0) && add(K, 0) && add(S, 0);
      else  // half a turn: the tangents never meet; the segment stands in
        ok = add(S, 0) && add(C, 1) && add(E, 0) && add(S, 0);
      break;
    }
    default:
      ok = add(S, 0) && add(C, 1) && add(E, 0);
      break;
  }
  return ok ? 1 : -1;
}

int SolidOutline::BuildRingSectorOutline(const tagBCIRC& arc, double outer) {
  const tagBPOINT C{arc.cx, arc.cy};
  const double R = arc.r;
  auto add = [this](const tagBPOINT& p, int kind) { return AddSolidPoint(p, kind) >= 0; };
  bool ok;
  if (arc.sweep >= 360) {
    const tagBPOINT B{C.x + R, C.y}, B2{C.x + outer, C.y};
    // Inner circle, seam out to B2, outer circle, seam back. The seam is stored twice on purpose:
    // its two crossings cancel in the parity count, so it does not split the ring.
    ok = add(B, 0) && add(C, 2) && add(B, 0) && add(B2, 0) && add(C, 2) && add(B2, 0) && add(B, 0);
  } else {
    const tagBPOINT S = PointAt(C, R, arc.start), E = PointAt(C, R, arc.start + arc.sweep);
    const tagBPOINT S2 = PointAt(C, outer, arc.start),
                    E2 = PointAt(C, outer, arc.start + arc.sweep);
    // The path runs along the inner arc to E, out to E2 and back along the outer arc. Kind 2
    // measures that arc from its next vertex S2, so it covers the same sweep as the inner one.
    ok = add(S, 0) && add(C, 1) && add(E, 0) && add(E2, 0) && add(C, 2) && add(S2, 0) && add(S, 0);
  }
  return ok ? 1 : -1;
}

// ---- point lists of elliptic arcs -------------------------------------------------------

tagBPOINT SolidOutline::AddEllipticArcPoints(tagBPOINT* corner, const OptArcRecord& arcIn,
                                             double flattening, double rotation) {
  OptArcRecord arc = arcIn;
  // Makes the span positive across the zero direction: 350 to 10 becomes -10 to 10, a span of 20.
  if (arc.start > arc.end) arc.start -= 360;
  tagGEOMATRIX m;
  GeoMatrixInit(&m);
  GeoMatrixScale(&arc.centre, 1.0, flattening, &m);
  if (rotation != 0) {
    tagGEOMATRIX r;
    GeoMatrixInit(&r);
    GeoMatrixRotate(&arc.centre, rotation, &r);
    GeoMatrixCompose(&m, &r, &m);
  }
  tagBPOINT result{0, 0};
  if (corner) *corner = result;
  if (!Finite(arc.centre) || !std::isfinite(arc.radius) || !std::isfinite(arc.start) ||
      !std::isfinite(arc.end) || !std::isfinite(flattening) || !std::isfinite(rotation))
    return result;

  const double span = arc.end - arc.start;
  const double L = arc.radius * 6.283185307 * span / 360;
  // About one chord per 2 units of the unflattened arc length, kept within 20 to 180 and otherwise
  // rounded down to an even number. Radius 40 over 90 degrees has length 62.8, so 31 becomes 30
  // chords of 3 degrees.
  double n = std::trunc(L / 2);
  if (n > 180) n = 180;
  else if (n < 20) n = 20;
  else n = 2 * std::floor(n / 2);
  const int count = static_cast<int>(n);
  const double step = span / count;

  const std::size_t m0 = m_points.size();
  bool haveLast = false;
  tagBPOINT lastTaken{};
  for (int i = 0; i <= count; ++i) {
    // The last point uses the end angle itself, so rounding in i * step cannot leave the arc
    // short.
    const double angle = i == count ? arc.end : arc.start + i * step;
    tagBPOINT p = PointAt(arc.centre, arc.radius, angle);
    GeoMatrixApply(&m, &p);
    if (haveLast && Near(p, lastTaken)) continue;
    if (static_cast<int>(m_points.size()) >= kMaxPoints) break;
    // Inserting at the fixed position m0 reverses the new points behind the old ones. With 1, 2, 3
    // present, an arc a, b, c gives 1, 2, 3, c, b, a, and the closing point below adds 1 again,
    // which forms a ring.
    if (m0 > 0 && haveLast) m_points.insert(m_points.begin() + static_cast<std::ptrdiff_t>(m0), p);
    else m_points.push_back(p);
    lastTaken = p;
    haveLast = true;
  }
  if (m0 > 0 && !m_points.empty()) m_points.push_back(m_points.front());

  // An end angle of exactly 360 is taken as a whole ellipse, which has no end tangents, so the
  // corner stays (0, 0).
  if (arc.end != 360) {
    const tagBPOINT S = PointAt(arc.centre, arc.radius, arc.start);
    const tagBPOINT E = PointAt(arc.centre, arc.radius, arc.end);
    tagBPOINT K;
    if (MeetOfLines(S, arc.start + 90, E, arc.end + 90, &K) && Finite(K)) {
      // The tangents are met on the plain circle and only the result is mapped; flattening and
      // turning keep lines straight and tangents touching, so K fits the ellipse too.
      GeoMatrixApply(&m, &K);
      result = K;
    } else {
      // The centre needs no mapping, since both the scaling and the rotation leave it in place.
      result = arc.centre;
    }
  }
  if (corner) *corner = result;
  return result;
}

void SolidOutline::OffsetPointList(const tagBPOINT& centre, double distance) {
  const std::size_t m0 = m_points.size();
  if (m0 == 0) return;
  bool haveLast = false;
  tagBPOINT last{};
  for (std::size_t i = 0; i < m0; ++i) {
    // Copied by value because the insertion below may reallocate m_points. Indices below m0 stay
    // valid, as new points go in at m0 or later.
    const tagBPOINT p = m_points[i];
    tagBPOINT q = p;
    const double dx = centre.x - p.x, dy = centre.y - p.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    // With centre (0, 0) and distance 3, the point (10, 0) moves to (7, 0); a negative distance
    // moves it outward. A point on the centre has no direction and stays where it is.
    if (len > 0) q = {p.x + dx / len * distance, p.y + dy / len * distance};
    if (haveLast && Near(q, last)) continue;
    if (static_cast<int>(m_points.size()) >= kMaxPoints) break;
    if (haveLast) m_points.insert(m_points.begin() + static_cast<std::ptrdiff_t>(m0), q);
    else m_points.push_back(q);
    last = q;
    haveLast = true;
  }
  m_points.push_back(m_points.front());
}

// The point list itself is left as it is, and the result is 1 on every path, also when the shape
// is out of range or a vertex is refused.
int SolidOutline::ClosePointListOutline(int shape, const OptArcRecord& arc,
                                        const tagBPOINT& corner) {
  if (shape < 2 || shape > 6 || m_points.empty()) return 1;
  for (const tagBPOINT& p : m_points)
    if (AddSolidPoint(p, 0) < 0) return 1;
  const tagBPOINT first = m_points.front();
  switch (shape) {
    case 2:
      // The sector closes through the centre back to the arc's start.
      if (arc.end != 360) {
        AddSolidPoint(arc.centre, 0);
        AddSolidPoint(first, 0);
      }
      break;
    case 3:
      AddSolidPoint(first, 0);
      break;
    case 4:
      AddSolidPoint(corner, 0);
      AddSolidPoint(first, 0);
      break;
    // Rings need no extra vertex: the second pass of AddEllipticArcPoints, or OffsetPointList, has
    // already closed the list.
    default:
      break;
  }
  return 1;
}

void SolidOutline::DrawPointList(lm::PreviewContext& pc) {
  if (m_points.size() >= 2) pc.DrawPolyline(static_cast<int>(m_points.size()) - 1, m_points.data());
  m_points.clear();
}

// ---- fill ---------------------------------------------------------------------------------

void SolidOutline::FillSolid(lm::PreviewContext& pc) {
  m_lastScanLines = 0;
  tagBPOINT lo, hi;
  const int elements = BuildOutlineElements(&lo, &hi);
  if (elements > 0 && lo.x <= hi.x && lo.y <= hi.y) {
    const double step = pc.DeviceToWorldLength(1);
    double y0 = lo.y, top = hi.y;
    tagBLINE vis;
    if (pc.GetClipRect(&vis)) {
      // Starting at the clip edge spares the scan lines below the visible area; if nothing is
      // visible, top falls below y0 and the loop in HatchOutline does not run.
      y0 = std::max(lo.y, vis.p1.y);
      top = std::min(hi.y, vis.p2.y);
    }
    // No more scan lines than the cell has rows (and two more).
    const tv::DevRect& r = pc.DeviceRect();
    const int rows = std::abs(r.bottom - r.top) + 2;
    const int keep = m_scanLimit;
    // The limit is lowered for this fill only and restored below. A device rectangle from 10 to 74
    // allows at most 66 lines.
    m_scanLimit = std::min(m_scanLimit, rows);
    tagBLINE scan;
    const tagBPOINT from{lo.x, y0};
    GeoCenteredLine(&from, 0, 8 * m_rayLength, &scan);
    OptOrientLine(&scan);
    HatchOutline(pc, scan, GEO_SIDE_LEFT, step, top);
    m_scanLimit = keep;
  }
  Clear();
}

int SolidOutline::HatchOutline(lm::PreviewContext& pc, tagBLINE scan, int side, double step,
                               double top) {
  // Written as !(step > 0) so that NaN is caught along with zero and negative steps; nothing is
  // drawn then.
  if (!(step > 0) || !std::isfinite(step) || !std::isfinite(top)) return 1;
  // Room for two points per element and a spare pair. A full list of 4096 vertices makes at most
  // 4095 elements, so the cap reaches 8192 and still passes the check.
  const std::size_t cap = 2 * (m_order.size() + 1);
  if (cap > static_cast<std::size_t>(kMaxPoints)) return -1;
  std::vector<tagBPOINT> pts;
  pts.reserve(cap);
  int lines = 0;
  while (!(top < scan.p1.y)) {
    if (lines >= m_scanLimit) break;
    const int last = ClipLineToOutline(scan, &pts);
    if (last < 0) return 0;
    // Points come in start and end pairs: a last index of 3 means two strokes, and 0 draws
    // nothing.
    for (int i = 0; i + 1 <= last; i += 2)
      pc.DrawSegment(pts[static_cast<std::size_t>(i)].x, pts[static_cast<std::size_t>(i)].y,
                     pts[static_cast<std::size_t>(i + 1)].x,
                     pts[static_cast<std::size_t>(i + 1)].y);
    ++lines;
    ++m_lastScanLines;
    const double before = scan.p1.y;
    GeoOffsetLine(&scan, side, step, &scan);
    if (!(scan.p1.y > before)) break;  // the step no longer moves the line
  }
  return 1;
}

int SolidOutline::ClipLineToOutline(const tagBLINE& line, std::vector<tagBPOINT>* out) const {
  out->clear();
  std::vector<tagBPOINT> pts;
  // Only the starting end is added, as point 0. The line therefore has to start outside the
  // outline, or the inside and outside intervals swap.
  pts.push_back(line.p1);
  // Set when the position of a crossing no longer tells inside from outside, as with arcs, hits at
  // line ends, shared stretches or merged points. Each interval is then tested at its midpoint
  // instead.
  bool special = false;
  for (const tagTEMPTYPE& e : m_order) {
    if (static_cast<int>(pts.size()) + 2 > kMaxPoints) return -1;
    if (e.kind == 1) {
      const tagBCIRC& arc = m_arcs[static_cast<std::size_t>(e.index)];
      tagBPOINT hits[2];
      const int n = GeoIntersectLineArc(&line, &arc, hits);
      // Touching an arc in one point does not lead across the outline, so the hits are left out.
      if (n == 2 && Near(hits[0], hits[1])) continue;  // a tangent
      for (int i = 0; i < n && i < 2; ++i) pts.push_back(hits[i]);
      if (n > 0) special = true;
    } else {
      tagBLINE el = m_lines[static_cast<std::size_t>(e.index)];
      tagBPOINT hit;
      const int code = GeoIntersectLines(&line, &el, &hit);
      if (code != GEO_CROSS_NONE) {
        pts.push_back(hit);
        if (code == GEO_CROSS_ENDS || code == GEO_CROSS_END_ONE) special = true;
      } else {
        const int ov = GeoLinesOverlap(&line, &el);
        if (ov == 1 || ov == 3) {
          pts.push_back(el.p1);
          pts.push_back(el.p2);
          special = true;
        }
      }
    }
  }
  const int before = static_cast<int>(pts.size());
  const int count = GeoSortPointsAlongLine(before, pts.data());
  if (count != before) special = true;
  pts.resize(static_cast<std::size_t>(std::max(count, 0)));
  // Interval k runs from point k to point k + 1; the first and the one
  // after the last point are outside.
  int prev = 0;
  for (int k = 1; k + 1 < count; ++k) {
    int inside;
    if (special) {
      tagBPOINT mid;
      GeoMidpoint(&pts[static_cast<std::size_t>(k)], &pts[static_cast<std::size_t>(k + 1)], &mid);
      const int r = PointInOutline(mid);
      // A midpoint on the outline counts as inside, so an edge lying on the scan line is drawn; an
      // undecided one (-1) counts as outside.
      inside = r == 1 || r == 2;
    } else {
      inside = k % 2;
    }
    // Only changes are written, so neighbouring inside intervals merge into one stroke. With
    // crossings a, b, c, d and no special case, the output is the pairs a-b and c-d.
    if (inside != prev) out->push_back(pts[static_cast<std::size_t>(k)]);
    prev = inside;
  }
  if (prev && count >= 1) out->push_back(pts[static_cast<std::size_t>(count - 1)]);
  return out->empty() ? 0 : static_cast<int>(out->size()) - 1;
}

// Casts two rays at right angles and compares the parity of their crossings. When they disagree,
// as can happen if a ray meets a corner, both are turned by 18 degrees and tried again, up to six
// times.
int SolidOutline::PointInOutline(const tagBPOINT& p) const {
  for (int attempt = 0; attempt < 6; ++attempt) {
    const double a = attempt * 18.0;
    tagBLINE rays[2];
    rays[0].p1 = rays[1].p1 = p;
    // The rays end at m_rayLength, so it has to reach beyond the outline from any point inside;
    // otherwise crossings are missed.
    GeoPolarPoint(&p, a, m_rayLength, &rays[0].p2);
    GeoPolarPoint(&p, a - 90, m_rayLength, &rays[1].p2);
    int sums[2] = {0, 0};
    int onLine = 0;
    for (const tagTEMPTYPE& e : m_order) {
      if (e.kind == 1) {
        const tagBCIRC& arc = m_arcs[static_cast<std::size_t>(e.index)];
        // Whether p lies on the outline does not depend on the ray direction, so the first attempt
        // settles it.
        if (attempt == 0) {
          const tagBPOINT c{arc.cx, arc.cy};
          if (std::abs(GeoDistance(&p, &c) - arc.r) <= GEO_TOL &&
              (arc.sweep >= 360 || GeoPointInArcSweep(&p, &arc)))
            return 2;
        }
        for (int k = 0; k < 2; ++k) {
          tagBPOINT hits[2];
          const int n = GeoIntersectLineArc(&rays[k], &arc, hits);
          sums[k] += std::clamp(n, 0, 2);
        }
      } else {
        const tagBLINE& el = m_lines[static_cast<std::size_t>(e.index)];
        if (attempt == 0 && GeoPointOnLine(&p, &el)) ++onLine;
        const int elClass = GeoClassifyLine(&el);
        for (int k = 0; k < 2; ++k) {
          const int rayClass = GeoClassifyLine(&rays[k]);
          // Two lines of the same class that is not oblique are parallel and cannot cross, so only
          // an overlap is looked for.
          if (elClass != rayClass || elClass == GEO_LINE_OBLIQUE) {
            tagBPOINT hit;
            // The returned code itself is added, so its numeric value decides the parity.
            sums[k] += GeoIntersectLines(&rays[k], &el, &hit);
          } else if (GeoLinesOverlap(&rays[k], &el) != 0) {
            sums[k] += 1;
          }
        }
      }
    }
    // A point on the doubled seam of a full ring is counted twice and is therefore not reported as
    // on the outline.
    if (attempt == 0 && onLine % 2 == 1) return 2;
    if (sums[0] % 2 == sums[1] % 2) return sums[0] % 2;
  }
  return -1;
}

}  // namespace orvix
