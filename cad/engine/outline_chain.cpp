// The outline chain: adding, stepping back, queries, closure and tracing.

#include "cad/engine/outline_chain.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "cad/engine/pick_intersect.h"
#include "cad/engine/pick_list.h"
#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_geom.h"
#include "cad/model/ellipse_points.h"
#include "cad/model/fig_index.h"
#include "cad/model/line_view.h"
#include "cad/model/record_ops.h"
#include "common/geometry/geo_arc.h"
#include "common/geometry/geo_intersect.h"

namespace tv {

namespace {

// Largest difference allowed on x and on y separately, so points 0.0009 apart on both axes match
// and points 0.0011 apart on one axis do not. Corner matching, closure and duplicate work points
// all depend on it.
constexpr double kSame = 0.001;

bool Same(const tagBPOINT& a, const tagBPOINT& b) {
  return std::fabs(a.x - b.x) <= kSame && std::fabs(a.y - b.y) <= kSame;
}

// The foot of p on segment a-b (clamped to it) and its distance.
double SegmentFoot(const tagBPOINT& p, const tagBPOINT& a, const tagBPOINT& b, tagBPOINT* foot,
                   double* t) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double l2 = dx * dx + dy * dy;
  // A segment of zero length has no direction to project on, so u stays 0 and the foot becomes a
  // itself.
  double u = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0;
  u = std::clamp(u, 0.0, 1.0);
  *foot = {a.x + u * dx, a.y + u * dy};
  if (t) *t = u;
  return std::hypot(p.x - foot->x, p.y - foot->y);
}

// The position of p along the list: segment index + fraction; beyond the
// end or the start when it lies on no segment.
double PathPosition(const std::vector<tagBPOINT>& pts, const tagBPOINT& p, double longLine) {
  // Needs at least two points, because the extension below reads pts[m - 2]. The halfway point of
  // the second segment gives 1.5; with four points, a spot 5 units past the end gives 3 + 5 = 8.
  // The first segment that holds p wins.
  const int m = static_cast<int>(pts.size());
  for (int i = 0; i + 1 < m; ++i) {
    const tagBLINE seg{pts[i], pts[i + 1]};
    if (GeoPointOnLine(&p, &seg)) {
      tagBPOINT f;
      double t = 0;
      SegmentFoot(p, pts[i], pts[i + 1], &f, &t);
      return i + t;
    }
  }
  // Beyond the end when the last segment's extension reaches it.
  tagBLINE ext{pts[m - 2], pts[m - 1]};
  double s = 0, c = 1;
  GeoLineDirection(&ext, &s, &c);
  ext.p2 = {pts[m - 2].x + c * longLine, pts[m - 2].y + s * longLine};
  if (GeoPointOnLine(&p, &ext)) return (m - 1) + GeoDistance(&pts[m - 1], &p);
  // Whatever lies neither on the list nor on its forward extension counts as before the start.
  // Subtracting kSame keeps the result below zero even at distance 0, and callers test for that
  // sign.
  return -GeoDistance(&pts[0], &p) - kSame;
}

tagBPOINT ArcStart(const tagBCIRC& c) {
  tagBPOINT p;
  GeoArcStartPoint(&c, &p);
  return p;
}
tagBPOINT ArcEnd(const tagBCIRC& c) {
  tagBPOINT p;
  GeoArcEndPoint(&c, &p);
  return p;
}

}  // namespace

// ---- ellipses ------------------------------------------------------------------------------

tagBPOINT EllipseToCircleSpace(const tagFIGELLIPSE& e, const tagBPOINT& p) {
  // Moves p into the frame of the underlying circle: turn back by the tilt about the centre, then
  // stretch the minor axis by 1 / ratio. With centre (0, 0), tilt 90 and ratio 0.5, the point (-5,
  // 0) gives u = 0, v = 5 and so (0, 10). Circle routines can then work on e.arc directly.
  const double t = e.tilt / GEO_DEG_PER_RAD;
  const double dx = p.x - e.arc.cx, dy = p.y - e.arc.cy;
  const double u = dx * std::cos(t) + dy * std::sin(t);
  double v = -dx * std::sin(t) + dy * std::cos(t);
  // A ratio of 0 would divide by zero, so v is then left unscaled.
  if (e.ratio != 0) v /= e.ratio;
  return {e.arc.cx + u, e.arc.cy + v};
}

// Inverse of EllipseToCircleSpace for a ratio other than 0: squash first, then turn by the tilt.
// With tilt 90 and ratio 0.5 about (0, 0), (0, 10) goes back to (-5, 0).
tagBPOINT EllipseFromCircleSpace(const tagFIGELLIPSE& e, const tagBPOINT& q) {
  const double t = e.tilt / GEO_DEG_PER_RAD;
  const double u = q.x - e.arc.cx, v = (q.y - e.arc.cy) * e.ratio;
  return {e.arc.cx + u * std::cos(t) - v * std::sin(t),
          e.arc.cy + u * std::sin(t) + v * std::cos(t)};
}

void EllipseTrimToPoint(tagFIGELLIPSE& e, const tagBPOINT& pt, const tagBPOINT& pick, int flag) {
  EllipseTrimArcToPoint(&pt, &pick, &e, flag);
  // The stored outline belongs to the arc before the trim, so it is dropped here. The trims in
  // this chain call RebuildEllipse afterwards to make a new one.
  e.points.clear();
  e.nPoints = 0;
}

// ---- polyline helpers --------------------------------------------------------------------

std::vector<tagBPOINT> PolylineBetweenPoints(const std::vector<tagBPOINT>& pts, const tagBPOINT& a,
                                             const tagBPOINT& b, double longLine) {
  // The result starts at a and runs to the end of the list on b's side; b only chooses the
  // direction and is not where the path stops. With a at position 1.5 and b at 2.2 on an open
  // four-point list, the path is a, pts[2], pts[3]. An empty result means there is no usable path.
  std::vector<tagBPOINT> out;
  const int m = static_cast<int>(pts.size());
  if (m < 2) return out;
  // More than two points are needed, so that a tiny two-point list is not taken for a loop.
  const bool closed = m > 2 && Same(pts.front(), pts.back());
  const double pa = PathPosition(pts, a, longLine);
  const double pb = PathPosition(pts, b, longLine);
  if (Same(a, b)) return out;
  // From a towards b's side (on one segment too).
  const bool forward = pb > pa;
  out.push_back(a);
  const int ia = static_cast<int>(std::floor(pa));
  if (forward) {
    // For a point before the start, ia is negative, and the max makes the path begin at pts[0].
    // The Same test here and in the loops below keeps repeated points, and so zero-length
    // segments, out of the path.
    for (int i = std::max(ia + 1, 0); i < m; ++i)
      if (!Same(pts[i], out.back())) out.push_back(pts[i]);
    // A closed list goes on past its joint until it is back at a. On a square with five points and
    // a at 1.5, the path is a, pts[2], pts[3], pts[4], pts[1], a; pts[0] is left out because it
    // repeats pts[4]. A negative pa means a is not on the loop.
    if (closed && pa >= 0) {
      for (int i = 1; i <= ia && i < m; ++i)
        if (!Same(pts[i], out.back())) out.push_back(pts[i]);
      if (!Same(a, out.back())) out.push_back(a);
    }
  } else {
    // Index of the first vertex behind a. A position of 1.5 gives 1; exactly 2.0 means a sits on
    // pts[2], so the walk begins at 1. A point beyond the end begins at the last vertex.
    int from = pa > m - 1 ? m - 1 : (pa - ia > 1e-12 ? ia : ia - 1);
    if (from > m - 1) from = m - 1;
    for (int i = from; i >= 0; --i)
      if (!Same(pts[i], out.back())) out.push_back(pts[i]);
    if (closed && pa >= 0) {
      for (int i = m - 2; i > from; --i)
        if (!Same(pts[i], out.back())) out.push_back(pts[i]);
      if (!Same(a, out.back())) out.push_back(a);
    }
  }
  // A lone start point is no path, for example when a lies before the start and the walk goes
  // backward.
  if (out.size() < 2) out.clear();
  return out;
}

// Cuts the list so that it ends at q and returns the new point count. The start is kept, so the
// list must already begin at its start corner.
int TrimPolylineAtPoint(const tagBPOINT& q, std::vector<tagBPOINT>& pts, double longLine) {
  const int m = static_cast<int>(pts.size());
  if (m < 2) return m;
  for (int i = 0; i + 1 < m; ++i) {
    const tagBLINE seg{pts[i], pts[i + 1]};
    if (GeoPointOnLine(&q, &seg)) {
      // With q on segment 2 of a five-point list, pts[3] becomes q and four points remain.
      pts[i + 1] = q;
      pts.resize(static_cast<std::size_t>(i) + 2);
      return i + 2;
    }
  }
  // q lies on no segment, so the list is stretched instead of cut. If q is on the line running
  // backward out of the first segment, the first point moves to it; otherwise the last point does.
  // The count stays the same.
  tagBLINE back{pts[1], pts[0]};
  double s = 0, c = 1;
  GeoLineDirection(&back, &s, &c);
  back.p2 = {pts[1].x + c * longLine, pts[1].y + s * longLine};
  if (GeoPointOnLine(&q, &back)) pts.front() = q;
  else pts.back() = q;
  return m;
}

// ---- element access ------------------------------------------------------------------------

int OutlineChain::FigureCount() const {
  // Lines and circles only, the kinds a trace can follow; TraceHatchOutline takes its loop bound
  // from this.
  return DocLines(m_doc).Total() + m_doc.m_Circles.Count();
}

// Each element owns two marks: mark 2n holds its pick, kind and position in the list of that kind,
// and mark 2n + 1 holds its end corner. Code that adds or drops elements must keep the marks in
// these pairs.
int OutlineChain::Count() const { return static_cast<int>(m_lists.marks.size()) / 2; }

int OutlineChain::GetChainElementKind(int n) const {
  const int m = 2 * n;
  if (n < 0 || m >= static_cast<int>(m_lists.marks.size())) return 0;
  // Elements added with the closure check carry a negated kind, so the sign is removed here. A
  // result of 0 means there is no element n.
  return std::abs(m_lists.marks[m].kind);
}

// Turns the mark's position in the per-kind list into the figure's index in the document. The mark
// is read before the kind is looked at, so n must be an existing element.
int OutlineChain::ElementIndex(int n) const {
  const int kind = GetChainElementKind(n);
  const int pos = m_lists.marks[2 * n].index;
  switch (kind) {
    case FIG_LINE:
      return m_lists.lines[pos].index;
    case FIG_POLYLINE:
      return m_lists.polylines[pos].index;
    case FIG_CIRCLE:
      return m_lists.circles[pos].index;
    case FIG_ELLIPSE:
      return m_lists.ellipses[pos].index;
    case FIG_CURVE:
      return m_lists.curves[pos].index;
    default:
      return -1;
  }
}

tagBPOINT OutlineChain::PickPoint(int n) const { return m_lists.marks[2 * n].pt; }

tagBPOINT OutlineChain::MarkPoint(int m) const { return m_lists.marks[m].pt; }

// Returns the chain's own copy, already trimmed to the corners found so far. GetChainElementSource
// gives the untrimmed figure instead.
int OutlineChain::GetChainElement(int n, ChainGeometry* out) const {
  const int kind = GetChainElementKind(n);
  if (!kind) return 0;
  const int pos = m_lists.marks[2 * n].index;
  *out = ChainGeometry{};
  out->kind = kind;
  switch (kind) {
    case FIG_LINE:
      out->line = m_lists.lines[pos].line;
      break;
    case FIG_CIRCLE:
      out->circ = m_lists.circles[pos].circ;
      break;
    case FIG_POLYLINE:
      out->points = m_lists.polylines[pos].own;
      break;
    case FIG_CURVE:
      out->points = m_lists.curves[pos].own;
      break;
    case FIG_ELLIPSE: {
      const tagPICKELLIPSE& e = m_lists.ellipses[pos];
      out->ellipse.arc = {e.cx, e.cy, e.r, e.start, e.sweep};
      out->ellipse.ratio = e.ratio;
      out->ellipse.tilt = e.tilt;
      out->ellipse.points = e.own;
      out->ellipse.nPoints = e.nOwn;
      // The outline is placed in both fields, because the polyline-style code reads g.points while
      // the ellipse code reads the record.
      out->points = e.own;
      break;
    }
    default:
      return 0;
  }
  return kind;
}

// Reads the figure from the document, untrimmed. False means the index is out of range, the kind
// is unknown or an outline has fewer than two points; AddChainElement then refuses the pick before
// it has changed anything.
bool OutlineChain::LoadSource(int kind, int index, ChainGeometry* g) const {
  *g = ChainGeometry{};
  g->kind = kind;
  CDrawDoc& d = m_doc;
  switch (kind) {
    case FIG_LINE:
      if (!DocLines(d).Has(index)) return false;
      g->line = DocLines(d)[index].line;
      return true;
    case FIG_CIRCLE:
      if (index < 0 || index >= d.m_Circles.Count()) return false;
      g->circ = d.m_Circles[index].circ;
      return true;
    case FIG_POLYLINE:
      if (index < 0 || index >= d.m_Polylines.Count()) return false;
      g->points = d.m_Polylines[index].points;
      return g->points.size() >= 2;
    case FIG_CURVE:
      if (index < 0 || index >= d.m_Curves.Count()) return false;
      // Curves enter the chain as their computed points, so from here on they are cut and joined
      // like polylines.
      g->points = d.m_Curves[index].computed;
      return g->points.size() >= 2;
    case FIG_ELLIPSE: {
      if (index < 0 || index >= d.m_Ellipses.Count()) return false;
      const tagFIGELLIPSE& e = d.m_Ellipses[index];
      g->ellipse.head = e.head;
      g->ellipse.arc = e.arc;
      g->ellipse.ratio = e.ratio;
      g->ellipse.tilt = e.tilt;
      const EllipseChain c = EllipseOutline(e);
      g->points.assign(c.begin(), c.end());
      g->ellipse.points = g->points;
      g->ellipse.nPoints = static_cast<int>(g->points.size());
      return g->points.size() >= 2;
    }
    default:
      return false;
  }
}

int OutlineChain::GetChainElementSource(int n, ChainGeometry* out) const {
  const int kind = GetChainElementKind(n);
  if (!kind) return 0;
  const int index = ElementIndex(n);
  // A line with a negative index has no figure in the document behind it, so the chain's copy is
  // the only geometry to return.
  if (kind == FIG_LINE && index < 0) return GetChainElement(n, out);
  return LoadSource(kind, index, out) ? kind : 0;
}

// Moves the pick onto the figure, so that later side and sweep tests start from a point on it.
bool OutlineChain::ProjectPick(const ChainGeometry& g, tagBPOINT* pick) const {
  switch (g.kind) {
    case FIG_LINE: {
      tagBPOINT f;
      GeoPerpendicularFoot(pick, &g.line, &f);
      *pick = f;
      return true;
    }
    case FIG_CIRCLE: {
      tagBPOINT f;
      GeoProjectToCircle(pick, &g.circ, &f);
      *pick = f;
      return true;
    }
    default: {
      // Takes the nearest foot over all segments. With no segments, best stays at 1e300 and a
      // polyline or curve is refused; an ellipse is accepted at any distance.
      double best = 1e300;
      tagBPOINT at = *pick;
      for (std::size_t i = 0; i + 1 < g.points.size(); ++i) {
        tagBPOINT f;
        const double dist = SegmentFoot(*pick, g.points[i], g.points[i + 1], &f, nullptr);
        if (dist < best) {
          best = dist;
          at = f;
        }
      }
      // A polyline or curve must be picked on one of its segments.
      if (g.kind != FIG_ELLIPSE && best > snapTolerance) return false;
      *pick = at;
      return true;
    }
  }
}

// Finds where two elements meet, with ref handed on as the reference point. Every kind is packed
// into parallel arrays because the pair routine takes them that way; outline points travel in recs
// even for polylines and curves. Any result other than 1 counts as no corner.
bool OutlineChain::Corner(const ChainGeometry& a, const ChainGeometry& b, const tagBPOINT& ref,
                          tagBPOINT* out) const {
  const int kinds[2] = {a.kind, b.kind};
  const tagBLINE lines[2] = {a.line, b.line};
  const tagBCIRC circs[2] = {a.circ, b.circ};
  tagFIGELLIPSE recs[2];
  const ChainGeometry* g[2] = {&a, &b};
  for (int i = 0; i < 2; ++i) {
    if (g[i]->kind == FIG_ELLIPSE) recs[i] = g[i]->ellipse;
    recs[i].points = g[i]->points;
    recs[i].nPoints = static_cast<int>(g[i]->points.size());
  }
  return IntersectPickedPair(m_doc, kinds, lines, circs, recs, &ref, out, longLine) == 1;
}

// Read before AppendCopy, this is the position the next copy of that kind will take, and it is
// what the new pick mark stores.
int OutlineChain::ListSize(int kind) const {
  switch (kind) {
    case FIG_LINE:
      return static_cast<int>(m_lists.lines.size());
    case FIG_CIRCLE:
      return static_cast<int>(m_lists.circles.size());
    case FIG_POLYLINE:
      return static_cast<int>(m_lists.polylines.size());
    case FIG_CURVE:
      return static_cast<int>(m_lists.curves.size());
    case FIG_ELLIPSE:
      return static_cast<int>(m_lists.ellipses.size());
    default:
      return 0;
  }
}

namespace {

tagPICKELLIPSE EllipseItem(const ChainGeometry& g, int index) {
  tagPICKELLIPSE it;
  it.kind = FIG_ELLIPSE;
  it.index = index;
  it.cx = g.ellipse.arc.cx;
  it.cy = g.ellipse.arc.cy;
  it.r = g.ellipse.arc.r;
  it.start = g.ellipse.arc.start;
  it.sweep = g.ellipse.arc.sweep;
  it.ratio = g.ellipse.ratio;
  it.tilt = g.ellipse.tilt;
  it.own = g.points;
  it.nOwn = static_cast<int>(g.points.size());
  return it;
}

}  // namespace

// Adds at the end of the list for its kind, so list order follows chain order. RemoveCopy relies
// on that.
void OutlineChain::AppendCopy(const ChainGeometry& g, int index) {
  switch (g.kind) {
    case FIG_LINE:
      m_lists.lines.Add({{FIG_LINE, index}, g.line});
      break;
    case FIG_CIRCLE:
      m_lists.circles.Add({{FIG_CIRCLE, index}, g.circ});
      break;
    case FIG_POLYLINE:
      m_lists.AddPickedPolyline(FIG_POLYLINE, index, static_cast<int>(g.points.size()), g.points);
      break;
    case FIG_CURVE: {
      tagPICKPATH it;
      it.kind = FIG_CURVE;
      it.index = index;
      it.own = g.points;
      it.nOwn = static_cast<int>(g.points.size());
      m_lists.curves.Add(std::move(it));
      break;
    }
    case FIG_ELLIPSE:
      m_lists.ellipses.Add(EllipseItem(g, index));
      break;
    default:
      break;
  }
}

// Replaces the geometry in place, so the position held by the mark stays valid. Each item is
// hidden before it changes and shown after, so that the hiding still works on the shape that was
// drawn.
void OutlineChain::WriteCopy(int n, const ChainGeometry& g) {
  const int pos = m_lists.marks[2 * n].index;
  switch (g.kind) {
    case FIG_LINE: {
      tagPICKLINE& it = *m_lists.lines.At(pos);
      m_lists.lines.Hide(it);
      it.line = g.line;
      m_lists.lines.Show(it);
      break;
    }
    case FIG_CIRCLE: {
      tagPICKCIRC& it = *m_lists.circles.At(pos);
      m_lists.circles.Hide(it);
      it.circ = g.circ;
      m_lists.circles.Show(it);
      break;
    }
    case FIG_POLYLINE:
    case FIG_CURVE: {
      auto rewrite = [&](auto& list) {
        tagPICKPATH& it = *list.At(pos);
        list.Hide(it);
        it.own = g.points;
        it.nOwn = static_cast<int>(g.points.size());
        list.Show(it);
      };
      if (g.kind == FIG_POLYLINE) rewrite(m_lists.polylines);
      else rewrite(m_lists.curves);
      break;
    }
    case FIG_ELLIPSE: {
      tagPICKELLIPSE& it = *m_lists.ellipses.At(pos);
      m_lists.ellipses.Hide(it);
      // EllipseItem builds a whole new item, so the document index has to be passed through or the
      // link to the source figure would be lost.
      it = EllipseItem(g, it.index);
      m_lists.ellipses.Show(it);
      break;
    }
    default:
      break;
  }
}

// Drops the newest copy of the kind. That is the right one only when the last chain element is
// being removed, so callers take elements off from the end and read the kind before the marks go.
void OutlineChain::RemoveCopy(int kind) {
  switch (kind) {
    case FIG_LINE:
      m_lists.lines.UnpickLast();
      break;
    case FIG_CIRCLE:
      m_lists.circles.UnpickLast();
      break;
    case FIG_POLYLINE:
      m_lists.polylines.UnpickLast();
      break;
    case FIG_CURVE:
      m_lists.curves.UnpickLast();
      break;
    case FIG_ELLIPSE:
      m_lists.ellipses.UnpickLast();
      break;
    default:
      break;
  }
}

// Makes a new outline from the ellipse parameters after a trim. It works on a copy, so g keeps its
// old points when fewer than two come back.
bool OutlineChain::RebuildEllipse(ChainGeometry* g) const {
  tagFIGELLIPSE e = g->ellipse;
  e.points.clear();
  e.nPoints = 2;  // any count: the parameters make the outline
  e.outlineOnDemand = 1;
  const EllipseChain c = EllipseOutline(e);
  if (c.size() < 2) return false;
  g->points.assign(c.begin(), c.end());
  g->ellipse.points = g->points;
  g->ellipse.nPoints = static_cast<int>(g->points.size());
  return true;
}

// Element n's copy made to end at corner c.
bool OutlineChain::TrimEnd(int n, const tagBPOINT& c, ChainGeometry* g) const {
  const tagBPOINT pick = PickPoint(n);
  switch (g->kind) {
    case FIG_LINE:
      GeoLineFromPointToPickedEnd(&c, &g->line, 1, &pick);
      return true;
    case FIG_CIRCLE: {
      tagBCIRC out;
      // Needs n > 0, because only a later element has a start corner. The first element has no
      // fixed start and takes the plain trim below.
      if (g->circ.sweep >= 360.0 && n > 0) {
        // A whole circle entered at its start corner: the arc from there to
        // this corner through the pick.
        const tagBPOINT ends[2] = {ArcStart(g->circ), c};
        GeoSubArcBetween(&g->circ, ends, &pick, &out);
      } else {
        GeoTrimArcToPoint(&g->circ, &c, &pick, &out, 1);
      }
      g->circ = out;
      return true;
    }
    case FIG_ELLIPSE:
      if (g->ellipse.arc.sweep >= 360.0 && n > 0) {
        // As a whole circle: from the start corner to this one through the
        // pick, in the circle space.
        const tagFIGELLIPSE& e = g->ellipse;
        const tagBPOINT ends[2] = {ArcStart(e.arc), EllipseToCircleSpace(e, c)};
        const tagBPOINT side = EllipseToCircleSpace(e, pick);
        tagBCIRC out;
        GeoSubArcBetween(&e.arc, ends, &side, &out);
        g->ellipse.arc.start = out.start;
        g->ellipse.arc.sweep = out.sweep;
      } else {
        EllipseTrimToPoint(g->ellipse, c, pick, 1);
      }
      return RebuildEllipse(g);
    default: {
      // The copy of element 0 may already be cut at an earlier corner, so the path is made from
      // the source figure. With the corner at 2.5 and the pick at 1.2 on four points, the walk
      // gives c, pts[2], pts[1], pts[0]; reversed, it ends at the corner as the next element
      // expects.
      if (n == 0) {
        // The first element runs from its pick side towards the corner.
        ChainGeometry src;
        if (!GetChainElementSource(0, &src)) return false;
        std::vector<tagBPOINT> p = PolylineBetweenPoints(src.points, c, pick, longLine);
        if (p.size() < 2) return false;
        std::reverse(p.begin(), p.end());
        g->points = std::move(p);
      } else {
        // Later elements already start at their own corner, so only the end has to be cut.
        TrimPolylineAtPoint(c, g->points, longLine);
      }
      return g->points.size() >= 2;
    }
  }
}

// A new element's copy made to start at corner c.
bool OutlineChain::TrimStart(const tagBPOINT& c, const tagBPOINT& pick, ChainGeometry* g) const {
  switch (g->kind) {
    case FIG_LINE:
      GeoLineFromPointToPickedEnd(&c, &g->line, 0, &pick);
      return true;
    case FIG_CIRCLE: {
      tagBCIRC out;
      GeoTrimArcToPoint(&g->circ, &c, &pick, &out, 0);
      g->circ = out;
      return true;
    }
    case FIG_ELLIPSE:
      EllipseTrimToPoint(g->ellipse, c, pick, 0);
      return RebuildEllipse(g);
    default: {
      // Starts at the corner and runs through the pick's side to the far end; the next
      // AddChainElement cuts that end through TrimEnd.
      std::vector<tagBPOINT> p = PolylineBetweenPoints(g->points, c, pick, longLine);
      if (p.size() < 2) return false;
      g->points = std::move(p);
      return true;
    }
  }
}

// ---- adding and stepping back -----------------------------------------------------------------

int OutlineChain::AddChainElement(int n, int kind, int index, tagBPOINT pick, bool bCheckClosure) {
  (void)n;
  const int count = Count();
  ChainGeometry g;
  if (!LoadSource(kind, index, &g)) return kChainRefused;
  if (!ProjectPick(g, &pick)) return kChainRefused;
  // Must be taken before the copy is appended, since it becomes the index stored in the pick mark.
  const int pos = ListSize(kind);
  if (count >= 1) {
    const int prevN = count - 1;
    ChainGeometry prev;
    if (!GetChainElement(prevN, &prev)) return kChainRefused;
    // A figure cannot follow itself directly, as the two pieces would have no corner between them.
    if (prev.kind == kind && ElementIndex(prevN) == index) return kChainRefused;
    tagBPOINT c;
    if (!Corner(prev, g, pick, &c)) return kChainRefused;
    // The previous element must keep a length.
    if (count >= 2 && Same(c, MarkPoint(2 * prevN - 1))) return kChainRefused;
    ChainGeometry prevTrimmed = prev;
    ChainGeometry cur = g;
    if (!TrimEnd(prevN, c, &prevTrimmed)) return kChainRefused;
    if (!TrimStart(c, pick, &cur)) return kChainRefused;
    // The corner closes the previous element.
    tagPICKMARK& cm = *m_lists.marks.At(2 * prevN + 1);
    // Kind 0 marks a fixed corner with a drawn cross; -1 marks an end that is still open. The
    // step-back and truncate code use this to know whether there is a cross to remove.
    cm.kind = 0;
    cm.pt = c;
    m_lists.DrawPickMark(c, true, 0);
    WriteCopy(prevN, prevTrimmed);
    if (bCheckClosure) {
      // Compares the new corner with the earlier ones, leaving out the one where the previous
      // element starts. With five elements so far, prevN is 4 and the corners of elements 0 to 2
      // are tested.
      for (int k = 0; k + 1 < prevN; ++k)
        if (Same(MarkPoint(2 * k + 1), c)) return kChainClosedOnItself;
    }
    g = std::move(cur);
  }
  m_lists.AddPickMark(pick, pos, bCheckClosure ? -kind : kind);
  // Placeholder for the end corner. It holds the pick until the next element supplies the real
  // corner.
  m_lists.AddPickMark(pick, -1, -1);
  AppendCopy(g, index);
  return kChainAdded;
}

// With keep 1, the last element goes with both its marks and its copy, and the one before it is
// left with an open end. That element's copy stays trimmed to the old corner. The return value is
// the number of the next step.
int OutlineChain::StepBackChainPick(int keep) {
  const int count = Count();
  if (count == 0) return 1;
  const int step = count;  // the step counter after dropping one
  // Read before the marks are dropped, because the kind is stored in them.
  const int kind = GetChainElementKind(count - 1);
  m_lists.marks.UnpickLast(true);
  while (static_cast<int>(m_lists.marks.size()) > 2 * (step - keep) &&
         static_cast<int>(m_lists.marks.size()) > 2 * (count - 1)) {
    m_lists.marks.UnpickLast(true);
  }
  RemoveCopy(kind);
  if (keep < step && !m_lists.marks.empty()) {
    tagPICKMARK& last = m_lists.marks.back();
    if (last.kind == 0) m_lists.DrawPickMark(last.pt, false, 0);
    last.kind = -1;
  }
  return Count() + 1;
}

void OutlineChain::Clear() {
  m_lists.ClearAllPicks(true);
  m_lists.ClearWorkPoints();
}

// Tests whether the first a elements close by coming back to the first figure, which takes at
// least three. For other kinds than lines, the same figure at both ends is enough.
int OutlineChain::IsChainClosed(int a) const {
  if (a <= 2 || a > Count()) return 0;
  const int k1 = GetChainElementKind(0), kn = GetChainElementKind(a - 1);
  if (k1 != kn || ElementIndex(0) != ElementIndex(a - 1)) return 0;
  if (k1 != FIG_LINE) return 1;
  ChainGeometry src;
  if (!GetChainElementSource(0, &src)) return 0;
  // c1 is where the first element ends and cn where the last one starts; for a = 5 these are marks
  // 1 and 7. On a line the first and last picks must fall on the same side of both corners,
  // otherwise the two pieces point apart. The source line is used because the copies are already
  // cut.
  const tagBPOINT c1 = MarkPoint(1), cn = MarkPoint(2 * (a - 1) - 1);
  const tagBPOINT p1 = PickPoint(0), pn = PickPoint(a - 1);
  if (GeoEndOnPickSide(&src.line, &c1, &pn) != GeoEndOnPickSide(&src.line, &c1, &p1)) return 0;
  if (GeoEndOnPickSide(&src.line, &cn, &pn) != GeoEndOnPickSide(&src.line, &cn, &p1)) return 0;
  return 1;
}

// ---- tracing ---------------------------------------------------------------------------------

int OutlineChain::FindChainElementAt(int kind, int index, const tagBPOINT& pt) const {
  if (kind != FIG_LINE && kind != FIG_CIRCLE) return -1;
  for (int n = 1; n < Count(); ++n) {
    if (GetChainElementKind(n) != kind || ElementIndex(n) != index) continue;
    ChainGeometry g;
    GetChainElement(n, &g);
    const bool on = kind == FIG_LINE ? GeoPointOnLine(&pt, &g.line) != 0
                                     : GeoPointInArcSweep(&pt, &g.circ) != 0;
    if (on) return 2 * n;
  }
  return -1;
}

// Makes element m / 2 the last one. With m = 4 and six elements, elements 3 to 5 go and six marks
// remain. If it is already the last, nothing changes.
int OutlineChain::TruncateChainAt(int m, const tagBPOINT& pt) {
  const int n = m / 2;
  if (n + 1 >= Count()) return Count() + 1;
  while (static_cast<int>(m_lists.marks.size()) > 2 * (n + 1)) {
    const int last = Count() - 1;
    // The kind must be known before its marks go, so that RemoveCopy takes from the right list.
    const int kind = GetChainElementKind(last);
    m_lists.marks.UnpickLast(true);
    m_lists.marks.UnpickLast(true);
    RemoveCopy(kind);
  }
  // The remaining last element ends open at pt.
  tagPICKMARK& corner = m_lists.marks.back();
  if (corner.kind == 0) m_lists.DrawPickMark(corner.pt, false, 0);
  corner.kind = -1;
  corner.pt = pt;
  tagPICKMARK& em = *m_lists.marks.At(2 * n);
  // Removes the sign that marks a traced element, since its pick is now one given by the caller.
  em.kind = std::abs(em.kind);
  em.pt = pt;
  return Count() + 1;
}

// A mark number below the step counter refers back to a chain element: step 5 and mark 3 give
// element 1. The reference then changes only if that element's figure and the new one share
// attributes. A mark above the counter sets it unconditionally, and equal numbers leave it alone.
void OutlineChain::SetTraceReference(int kind, int markNumber, int index, int stepCounter) {
  if (markNumber == stepCounter) return;
  if (markNumber < stepCounter) {
    const int n = stepCounter - markNumber - 1;
    const int ek = GetChainElementKind(n);
    const tagFIGHEAD* h = nullptr;
    if (ek == FIG_LINE && ElementIndex(n) >= 0) h = &DocLines(m_doc)[ElementIndex(n)].head;
    else if (ek == FIG_CIRCLE) h = &m_doc.m_Circles[ElementIndex(n)].head;
    const tagFIGHEAD* mine = nullptr;
    if (kind == FIG_LINE) mine = &DocLines(m_doc)[index].head;
    else if (kind == FIG_CIRCLE) mine = &m_doc.m_Circles[index].head;
    if (!h || !mine || !FigSameAttrs(h, mine)) return;
  }
  traceReferenceKind = kind;
  traceReferenceIndex = index;
}

// Null when no valid reference is set or the index is no longer in the store. SameAttrsAsTraceRef
// then matches nothing, so a trace finds no candidates.
const tagFIGHEAD* OutlineChain::ReferenceHead() const {
  if (traceReferenceKind == FIG_LINE && DocLines(m_doc).Has(traceReferenceIndex))
    return &DocLines(m_doc)[traceReferenceIndex].head;
  if (traceReferenceKind == FIG_CIRCLE && traceReferenceIndex >= 0 &&
      traceReferenceIndex < m_doc.m_Circles.Count())
    return &m_doc.m_Circles[traceReferenceIndex].head;
  return nullptr;
}

bool OutlineChain::SameAttrsAsTraceRef(const tagFIGHEAD& h) const {
  const tagFIGHEAD* r = ReferenceHead();
  return r && h.state >= 0 && FigSameAttrs(r, &h);
}

// Tells on which side of element n the outline turns, judged by the next element's pick: 1 for
// right, 0 for left. It also gives 0 when there is no next element or the kind is not a line or
// circle.
int OutlineChain::TraceSide(int n) const {
  if (2 * n + 2 >= static_cast<int>(m_lists.marks.size())) return 0;
  ChainGeometry g;
  GetChainElement(n, &g);
  const tagBPOINT corner = MarkPoint(2 * n + 1);
  const tagBPOINT next = MarkPoint(2 * n + 2);
  if (g.kind == FIG_LINE) return GeoIsRightOfLine(&next, &g.line) ? 1 : 0;
  if (g.kind == FIG_CIRCLE) {
    const int inside = GeoPointInCircle(&next, &g.circ) ? 1 : 0;
    // An arc left at its start point was travelled clockwise, which puts the inside on the right;
    // the other way round the inside is on the left, so the flag is inverted.
    return Same(corner, ArcStart(g.circ)) ? inside : 1 - inside;
  }
  return 0;
}

void OutlineChain::AddWorkPointByAngle(const tagBCIRC& c, const tagBPOINT& e, const tagBPOINT& p,
                                       bool ccw, int a, int b) {
  const tagBPOINT centre{c.cx, c.cy};
  // The sign follows the direction of travel, so the key grows along the arc from e and the first
  // entry is the crossing met first.
  double key =
      GeoNormalizeAngle(ccw ? -GeoAngleBetween(&e, &centre, &p) : GeoAngleBetween(&e, &centre, &p));
  auto& w = m_lists.workPoints;
  std::size_t pos = 0;
  for (; pos < w.size(); ++pos) {
    // Two figures through one point give a single entry, and the one added first stays.
    if (std::fabs(w[pos].x - p.x) <= kSame && std::fabs(w[pos].y - p.y) <= kSame) return;
    if (key < w[pos].key) break;
  }
  m_lists.InsertWorkPointAt(static_cast<int>(pos), p, key, a, b);
}

namespace {

// The single meeting point away from e, if there is exactly one.
bool IsSingleCrossingAway(int n, const tagBPOINT pts[2], const tagBPOINT& e, tagBPOINT* out) {
  int found = 0;
  for (int i = 0; i < n; ++i) {
    if (Same(pts[i], e)) continue;
    *out = pts[i];
    ++found;
  }
  return found == 1;
}

}  // namespace

void OutlineChain::CollectTraceCandidates(const ChainGeometry& el, const tagBPOINT& e, int selfKind,
                                          int selfIndex, bool byAngle, bool ccw) {
  // Fills the shared work point list, ordered from e along the element, and wipes whatever was
  // there. A caller that still needs the old entries must copy them first.
  m_lists.ClearWorkPoints();
  CDrawDoc& d = m_doc;
  auto add = [&](const tagBPOINT& p, int index, int kind) {
    // The point the trace came from is always a crossing, so without this test it would come out
    // as the nearest candidate.
    if (Same(p, e)) return;
    if (byAngle) AddWorkPointByAngle(el.circ, e, p, ccw, index, kind);
    else m_lists.AddWorkPointByDistance(e, p, index, kind);
  };
  // Only figures whose boxes come near the element's box can meet it: the
  // spatial index names them in store order (large stores), else every
  // figure is tried.
  tagBPOINT lo, hi;
  GeoBoundsInit(&lo, &hi);
  if (el.kind == FIG_LINE) {
    GeoBoundsAddPoint(&el.line.p1, &lo, &hi);
    GeoBoundsAddPoint(&el.line.p2, &lo, &hi);
  } else {
    GeoBoundsAddArc(&el.circ, &lo, &hi);
  }
  const tagBPOINT centre{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2};
  // Half the diagonal of the box plus a small margin: a 6 by 8 box gives 5.1, so the circle round
  // the centre covers the corners of the box.
  const double reach = std::hypot(hi.x - lo.x, hi.y - lo.y) / 2 + 0.1;
  FigSpatialIndex& index = FigSpatialIndex::Of(d);
  std::vector<int> near;
  // The candidates near the element, else every entity of the kind (all(f)
  // calls f for each).
  auto visit = [&](int kind, const auto& all, const auto& test) {
    if (index.Candidates(d, kind, centre, reach, &near)) {
      for (const int i : near) test(i);
    } else {
      all(test);
    }
  };
  const DocLines lines(d);
  auto allLines = [&lines](const auto& f) {
    for (int n = lines.First(); n >= 0; n = lines.Next(n)) f(n);
  };
  auto allCircles = [&d](const auto& f) {
    for (int i = 0; i < d.m_Circles.Count(); ++i) f(i);
  };
  visit(FIG_LINE, allLines, [&](int i) {
    // The element would otherwise meet itself.
    if (selfKind == FIG_LINE && i == selfIndex) return;
    const LineView l = lines[i];
    if (!SameAttrsAsTraceRef(l.head)) return;
    if (el.kind == FIG_LINE) {
      tagBPOINT p;
      if (GeoIntersectLines(&el.line, &l.line, &p) != GEO_CROSS_NONE) add(p, i, FIG_LINE);
    } else {
      tagBPOINT pts[2], p;
      const int k = GeoIntersectLineArc(&l.line, &el.circ, pts);
      if (IsSingleCrossingAway(k, pts, e, &p)) add(p, i, FIG_LINE);
    }
  });
  visit(FIG_CIRCLE, allCircles, [&](int i) {
    if (selfKind == FIG_CIRCLE && i == selfIndex) return;
    const tagFIGCIRC& c = d.m_Circles[i];
    if (!SameAttrsAsTraceRef(c.head)) return;
    tagBPOINT pts[2], p;
    const int k = el.kind == FIG_LINE ? GeoIntersectLineArc(&el.line, &c.circ, pts)
                                      : GeoIntersectArcs(&el.circ, &c.circ, pts);
    if (IsSingleCrossingAway(k, pts, e, &p)) add(p, i, FIG_CIRCLE);
  });
}

namespace {

// The piece of line k beyond its crossing with the direction line, on
// side s; its start (the crossing) and end.
tagBLINE TraceLinePiece(tagBLINE dir, const tagBLINE& k, int s) {
  tagBPOINT x;
  if (!GeoIntersectInfiniteLines(&k, &dir, &x)) {
    // k runs parallel to the direction of travel, so a perpendicular through dir.p2 takes its
    // place. It is turned so that side s lies ahead: heading along +x with s = 1, it runs upward
    // and its right side is +x.
    const double a = GeoLineAngle(&dir) + (s == 1 ? -90.0 : 90.0);
    GeoPolarPoint(&dir.p2, a, 100.0, &dir.p1);
    if (!GeoIntersectInfiniteLines(&k, &dir, &x)) x = k.p1;
  }
  tagBPOINT end;
  // An end on the direction line itself would give a piece of no length, so the other end is used.
  // Otherwise the end lying on side s is kept.
  if (GeoPointOnLine(&k.p1, &dir)) end = k.p2;
  else if (!GeoPointOnLine(&k.p2, &dir) && (GeoIsRightOfLine(&k.p1, &dir) ? 1 : 0) != s) end = k.p2;
  else end = k.p1;
  return {x, end};
}

// The piece of arc k beyond its crossing with the direction line, on side s.
tagBCIRC TraceArcPiece(const tagBLINE& dir, const tagBCIRC& k, int s, const tagBPOINT& fallback) {
  tagBPOINT pts[2];
  // The candidate point stands in when the direction line has no crossing within the arc's sweep.
  // Among several crossings, the one nearest dir.p1 is taken.
  tagBPOINT q = fallback;
  const int n = GeoIntersectCircleLine(&k, &dir, pts);
  if (n >= 1) {
    int best = -1;
    for (int i = 0; i < n; ++i) {
      if (k.sweep < 360.0 && !GeoPointInArcSweep(&pts[i], &k)) continue;
      if (best < 0 || GeoDistance(&pts[i], &dir.p1) < GeoDistance(&pts[best], &dir.p1)) best = i;
    }
    if (best >= 0) q = pts[best];
  }
  const double qa = GeoArcAngleOfPoint360(&k, &q);
  if (k.sweep >= 360.0) {
    const double t = GeoNormalizeAngle(GeoLineAngle(&dir) - qa);
    // Between 90 and 270 degrees from the radius, the direction heads into the circle, which swaps
    // the meaning of left and right along the arc. Flag 0 leaves q counterclockwise, flag 1
    // clockwise.
    const int flag = (t > 90.0 && t <= 270.0) ? 1 - s : s;
    // The half degree left out keeps start and end apart. With q at 30 degrees, flag 0 runs from
    // 30 to 389.5, while flag 1 runs from 30.5 to 390 and so ends at q.
    return flag == 0 ? tagBCIRC{k.cx, k.cy, k.r, qa, 359.5}
                     : tagBCIRC{k.cx, k.cy, k.r, GeoNormalizeAngle(qa + 0.5), 359.5};
  }
  // The crossing is already an end of the arc, so there is nothing to cut off.
  if (Same(q, ArcStart(k)) || Same(q, ArcEnd(k))) return k;
  const double t = GeoNormalizeAngle(GeoLineAngle(&dir) - qa);
  const int flag = (t > 90.0 && t <= 270.0) ? 1 - s : s;
  tagBCIRC piece = k;
  const double st = GeoNormalizeAngle(k.start);
  // For an arc from 10 degrees with sweep 100 and q at 40, along is 30. Flag 1 keeps 10 to 40,
  // flag 0 keeps 40 to 110.
  const double along = GeoNormalizeAngle(qa - st);
  if (flag == 1) {
    piece.start = st;
    piece.sweep = along;
  } else {
    piece.start = qa;
    piece.sweep = k.sweep - along;
  }
  return piece;
}

}  // namespace

// Goes through the crossings of element n in order from e and takes the first whose piece on side
// s is crossed by something again. If none is, the nearest candidate is returned as a dead end.
// The result is the number of candidates; at 0 the outputs are untouched.
int OutlineChain::FindNextTraceElement(int n, int s, const tagBPOINT& e, int* kind, int* index,
                                       tagBPOINT* pick) {
  ChainGeometry el;
  if (!GetChainElement(n, &el) || (el.kind != FIG_LINE && el.kind != FIG_CIRCLE)) return 0;
  const bool ccw = el.kind == FIG_CIRCLE && Same(e, ArcStart(el.circ));
  CollectTraceCandidates(el, e, el.kind, ElementIndex(n), el.kind == FIG_CIRCLE, ccw);
  // A copy, because the collecting inside the loop below refills the same work point list.
  const std::vector<tagWORKPOINT> cands = m_lists.workPoints;
  const int count = static_cast<int>(cands.size());
  if (count == 0) return 0;
  const tagBPOINT elPick = PickPoint(n);
  bool chosen = false, haveFirst = false;
  tagBPOINT firstMid{};
  for (const tagWORKPOINT& w : cands) {
    const tagBPOINT cp{w.x, w.y};
    tagBLINE dir = el.line;
    if (el.kind == FIG_CIRCLE) {
      // The tangent at the candidate in the direction of travel.
      const tagBPOINT ends[2] = {e, cp};
      tagBCIRC sub;
      GeoSubArcBetween(&el.circ, ends, &elPick, &sub);
      const tagBPOINT centre{el.circ.cx, el.circ.cy};
      // With the candidate at angle 0 and counterclockwise travel, dir.p1 lands 100 units below
      // it, so the line to cp points upward along the travel.
      const double a = GeoAngleTo(&centre, &cp) + (Same(ArcStart(sub), e) ? -90.0 : 90.0);
      GeoPolarPoint(&cp, a, 100.0, &dir.p1);
      dir.p2 = cp;
    }
    ChainGeometry piece;
    piece.kind = w.b;
    if (w.b == FIG_LINE) {
      piece.line = TraceLinePiece(dir, DocLines(m_doc)[w.a].line, s);
    } else {
      piece.circ = TraceArcPiece(dir, m_doc.m_Circles[w.a].circ, s, cp);
    }
    tagBPOINT mid;
    if (piece.kind == FIG_LINE) GeoLineMidpoint(&piece.line, &mid);
    else GeoArcMidPoint(&piece.circ, &mid);
    if (!haveFirst) {
      haveFirst = true;
      firstMid = mid;
      *kind = w.b;
      *index = w.a;
      *pick = mid;
    }
    // A piece that another figure crosses continues the outline.
    const bool pieceCcw = piece.kind == FIG_CIRCLE && Same(cp, ArcStart(piece.circ));
    CollectTraceCandidates(piece, cp, w.b, w.a, piece.kind == FIG_CIRCLE, pieceCcw);
    if (!m_lists.workPoints.empty()) {
      // Entry 0 is the crossing nearest cp along the piece. Setting the pick between the two makes
      // AddChainElement keep this stretch and not the part on the other side.
      const tagBPOINT x{m_lists.workPoints[0].x, m_lists.workPoints[0].y};
      *kind = w.b;
      *index = w.a;
      if (piece.kind == FIG_LINE) {
        GeoMidpoint(&cp, &x, pick);
      } else {
        const tagBPOINT ends[2] = {cp, x};
        tagBCIRC sub;
        GeoSubArcBetween(&piece.circ, ends, &mid, &sub);
        GeoArcMidPoint(&sub, pick);
      }
      chosen = true;
      break;
    }
  }
  if (!chosen) *pick = firstMid;
  // The list was only scratch space here and is left empty for the next user.
  m_lists.ClearWorkPoints();
  return count;
}

// The first pick starts the chain, the second fixes the side, and from then on elements are added
// until the chain closes or runs out. A pick on a later element of the chain cuts it back there
// instead. The return value is the number of the next step.
int TraceHatchOutline(OutlineChain& chain, int kind, int index, const tagBPOINT& pick,
                      bool bKeepLast) {
  if (kind != FIG_LINE && kind != FIG_CIRCLE) return chain.Count() + 1;
  const int m = chain.FindChainElementAt(kind, index, pick);
  if (m >= 0) return chain.TruncateChainAt(m, pick);
  const int step = chain.Count() + 1;
  if (chain.AddChainElement(step, kind, index, pick, false) != kChainAdded) return step;
  if (chain.Count() == 1) {
    // The first element is the reference whose attributes the trace keeps.
    chain.traceReferenceKind = kind;
    chain.traceReferenceIndex = index;
    return chain.Count() + 1;
  }
  // Taken once from the first element, so the whole trace turns the same way.
  const int side = chain.TraceSide(0);
  // Every figure can be entered only a few times before the closure test
  // ends the loop; the bound only guards against a chain that never closes.
  for (int guard = 2 * chain.FigureCount() + 8; guard > 0; --guard) {
    const int n = chain.Count() - 1;
    // The corner where the last element starts. At least two elements exist here, so the mark
    // number is 1 or more.
    const tagBPOINT e = chain.MarkPoint(2 * n - 1);
    int k = 0, i = -1;
    tagBPOINT p{};
    if (chain.FindNextTraceElement(n, side, e, &k, &i, &p) == 0) break;
    const int r = chain.AddChainElement(n + 2, k, i, p, true);
    if (r == kChainClosedOnItself) {
      // The last element is the one that ran back into an earlier corner, so it is dropped unless
      // the caller wants to keep it.
      if (!bKeepLast) chain.StepBackChainPick(1);
      break;
    }
    if (r != kChainAdded) break;
  }
  return chain.Count() + 1;
}

}  // namespace tv
