// Intersections of picked entities.

#include "cad/engine/pick_intersect.h"

#include <stdexcept>
#include <string>

#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_points.h"
#include "cad/model/line_view.h"
#include "cad/model/record_ops.h"
#include "common/geometry/geo_arc.h"
#include "common/geometry/geo_intersect.h"
#include "common/geometry/geo_measure.h"

namespace tv {
namespace {

// Computes where two entities cross. Their geometry travels in parallel arrays of lines, circles
// and point records, and the kind at the same position tells which entry counts.
// CmdIntersectPicked sends pairs of lines and arcs to direct formulas and pairs with a polyline,
// ellipse or curve to segment-by-segment tests. IntersectPickedPair tries the figures as drawn and
// then falls back to IntersectPickedExtended, while IntersectEntities loads its figures from the
// document and reports crossings without extending them. Where a reference point is given, only
// the crossing nearest to it is passed on.
bool IsLineKind(int k) { return k == FIG_LINE; }
bool IsArcKind(int k) { return k == FIG_CIRCLE; }

// Keeps the nearest of the points seen so far (the first on equal
// distances).
struct NearestPick {
  // May be null as long as Offer is not called; the chain functions below test their ref before
  // they offer a point.
  const tagBPOINT* ref;
  bool have = false;
  double best = 0;
  tagBPOINT pt{0, 0};
  void Offer(const tagBPOINT& p) {
    const double d = GeoDistance(&p, ref);
    if (!have || d < best) {
      have = true;
      best = d;
      pt = p;
    }
  }
};

// Adds at most one point and returns how many it added, so the nearest variants answer 0 or 1
// however many crossings there were.
int NearestOf(const tagBPOINT* ref, const tagBPOINT* pts, int n, PointList* out) {
  if (n <= 0) return 0;
  const int i = n == 1 ? 0 : GeoNearestPointIndex(ref, pts, n);
  out->push_back(pts[i < 0 ? 0 : i]);
  return 1;
}

// The ellipse record also carries the points of polylines and curves here, so this count serves
// those kinds too.
int ChainCount(const tagFIGELLIPSE& rec) { return static_cast<int>(EllipseOutline(rec).size()); }

[[noreturn]] void ThrowIndex(int index) {
  throw std::invalid_argument("list index out of range: " + std::to_string(index));
}

// A working copy of an ellipse whose points are (re)built as the whole
// ellipse or as it is; false when the approximation fails.
bool BuildPoints(CDrawDoc& doc, tagFIGELLIPSE* e, bool whole) {
  // This overwrites the arc of the record passed in, so callers hand over a working copy.
  if (whole) GeoArcSetFull(&e->arc);
  (void)doc;
  // A single point has no segment to cross, so fewer than two points count as a failure.
  return BuildEllipsePoints(e, 1) > 0 && ChainCount(*e) >= 2;
}

}  // namespace

bool IsPointBasedKind(int kind) {
  return kind == FIG_POLYLINE || kind == FIG_ELLIPSE || kind == FIG_CURVE;
}

// Points are appended and out is not cleared. A pair with a kind other than line or circle yields
// 0.
int CmdIntersectDirect(const tagBCIRC circs[2], const int kinds[2], const tagBLINE lines[2],
                       PointList* out) {
  tagBPOINT p[2];
  int n = 0;
  if (IsLineKind(kinds[0]) && IsLineKind(kinds[1])) {
    // The line test returns a kind of crossing, not a count, so it is turned into 1 or 0 here.
    n = GeoIntersectLines(&lines[0], &lines[1], &p[0]) != GEO_CROSS_NONE ? 1 : 0;
  } else if (IsLineKind(kinds[0]) && IsArcKind(kinds[1])) {
    n = GeoIntersectLineArc(&lines[0], &circs[1], p);
  } else if (IsArcKind(kinds[0]) && IsLineKind(kinds[1])) {
    // The line comes first in the call, so the indices swap when the circle is the first entity.
    n = GeoIntersectLineArc(&lines[1], &circs[0], p);
  } else if (IsArcKind(kinds[0]) && IsArcKind(kinds[1])) {
    n = GeoIntersectArcs(&circs[0], &circs[1], p);
  }
  for (int i = 0; i < n; ++i) out->push_back(p[i]);
  return n;
}

// Takes the same cases as CmdIntersectDirect but ignores where the figures end. The segments
// (0,0)-(1,0) and (5,-1)-(5,1) don't meet, yet here they give (5,0).
int CmdIntersectUnbounded(const tagBCIRC circs[2], const int kinds[2], const tagBLINE lines[2],
                          PointList* out) {
  tagBPOINT p[2];
  int n = 0;
  if (IsLineKind(kinds[0]) && IsLineKind(kinds[1])) {
    n = GeoIntersectInfiniteLines(&lines[0], &lines[1], &p[0]);
  } else if (IsLineKind(kinds[0]) && IsArcKind(kinds[1])) {
    n = GeoIntersectCircleLine(&circs[1], &lines[0], p);
  } else if (IsArcKind(kinds[0]) && IsLineKind(kinds[1])) {
    n = GeoIntersectCircleLine(&circs[0], &lines[1], p);
  } else if (IsArcKind(kinds[0]) && IsArcKind(kinds[1])) {
    n = GeoIntersectCircles(&circs[0], &circs[1], p);
  }
  for (int i = 0; i < n; ++i) out->push_back(p[i]);
  return n;
}

int CmdIntersectDirectNearest(const tagBCIRC circs[2], const int kinds[2], const tagBLINE lines[2],
                              const tagBPOINT* ref, PointList* out) {
  if (!ref) return CmdIntersectDirect(circs, kinds, lines, out);
  // The crossings go to a list of their own, because out may already hold points that must not
  // compete for nearest.
  PointList pts;
  const int n = CmdIntersectDirect(circs, kinds, lines, &pts);
  return NearestOf(ref, pts.data(), n, out);
}

int CmdIntersectUnboundedNearest(const tagBCIRC circs[2], const int kinds[2],
                                 const tagBLINE lines[2], const tagBPOINT* ref, PointList* out) {
  if (!ref) return CmdIntersectUnbounded(circs, kinds, lines, out);
  PointList pts;
  const int n = CmdIntersectUnbounded(circs, kinds, lines, &pts);
  return NearestOf(ref, pts.data(), n, out);
}

// The counts come in the order b, a while the point lists come in the order a, b. Swapping them
// would read past the end of the shorter list.
int CmdIntersectPolylines(int nb, int na, const tagBPOINT* a, const tagBPOINT* b,
                          const tagBPOINT* ref, PointList* out) {
  if (na < 2 || nb < 2 || !a || !b) return 0;
  NearestPick best{ref};
  int count = 0;
  // The first chain drives the outer loop, so without a reference the crossings come out segment
  // by segment along a.
  for (int i = 1; i < na; ++i) {
    const tagBLINE sa{a[i - 1], a[i]};
    for (int j = 1; j < nb; ++j) {
      const tagBLINE sb{b[j - 1], b[j]};
      tagBPOINT p;
      if (GeoIntersectLines(&sa, &sb, &p) == GEO_CROSS_NONE) continue;
      // All crossings are counted, even when a reference lets only one into out. The return value
      // is therefore not the number of points added.
      ++count;
      if (ref) best.Offer(p);
      else out->push_back(p);
    }
  }
  if (ref && best.have) out->push_back(best.pt);
  return count;
}

int CmdIntersectPolylineArc(const tagBPOINT* ref, int count, const tagBPOINT* pts,
                            const tagBCIRC* arc, PointList* out) {
  if (count < 2 || !pts) return 0;
  NearestPick best{ref};
  int found = 0;
  for (int i = 1; i < count; ++i) {
    const tagBLINE seg{pts[i - 1], pts[i]};
    tagBPOINT p[2];
    const int n = GeoIntersectLineArc(&seg, arc, p);
    if (n <= 0) continue;
    found += n;
    if (ref) {
      // A segment can cut the arc twice; the nearer of the two is chosen first, so one offer per
      // segment is enough.
      best.Offer(n == 2 ? *GeoNearerOfTwo(ref, p) : p[0]);
    } else {
      for (int k = 0; k < n; ++k) out->push_back(p[k]);
    }
  }
  if (ref && best.have) out->push_back(best.pt);
  return found;
}

int CmdIntersectByPoints(PointList* out, const tagFIGELLIPSE recs[2], const int pointBased[2],
                         const tagBPOINT* ref, const int kinds[2], const tagBLINE lines[2],
                         const tagBCIRC circs[2]) {
  const EllipseChain chains[2] = {EllipseOutline(recs[0]), EllipseOutline(recs[1])};
  if (pointBased[0] && pointBased[1]) {
    return CmdIntersectPolylines(static_cast<int>(chains[1].size()),
                                 static_cast<int>(chains[0].size()), chains[0].data(),
                                 chains[1].data(), ref, out);
  }
  // At least one entity must be point based, since otherwise entity 1 would be taken for a chain.
  // CmdIntersectPicked checks this before it calls.
  const int chain = pointBased[0] ? 0 : 1;
  const int other = 1 - chain;
  const EllipseChain& rec = chains[chain];
  const int n = static_cast<int>(rec.size());
  if (IsLineKind(kinds[other])) {
    // The line is treated as a chain of two points, so one routine serves both cases. The call for
    // chain 0 passes 2 and then n, because the second chain's count comes first.
    const tagBPOINT two[2] = {lines[other].p1, lines[other].p2};
    // The first entity's chain is visited first.
    if (chain == 0) return CmdIntersectPolylines(2, n, rec.data(), two, ref, out);
    return CmdIntersectPolylines(n, 2, two, rec.data(), ref, out);
  }
  if (IsArcKind(kinds[other])) return CmdIntersectPolylineArc(ref, n, rec.data(), &circs[other], out);
  return 0;
}

int CmdIntersectPicked(const tagBCIRC circs[2], const tagBLINE lines[2], PointList* out,
                       const int kinds[2], const tagFIGELLIPSE recs[2], const tagBPOINT* ref) {
  const int pointBased[2] = {IsPointBasedKind(kinds[0]) ? 1 : 0,
                             IsPointBasedKind(kinds[1]) ? 1 : 0};
  if (pointBased[0] || pointBased[1])
    return CmdIntersectByPoints(out, recs, pointBased, ref, kinds, lines, circs);
  return CmdIntersectDirectNearest(circs, kinds, lines, ref, out);
}

int IntersectPickedExtended(const tagFIGELLIPSE recs[2], const tagBLINE lines[2], CDrawDoc& doc,
                            const int kinds[2], const tagBCIRC circs[2], const tagBPOINT* ref,
                            tagBPOINT* out, double longLine) {
  PointList pts;
  const bool simple0 = IsLineKind(kinds[0]) || IsArcKind(kinds[0]);
  const bool simple1 = IsLineKind(kinds[1]) || IsArcKind(kinds[1]);
  if (simple0 && simple1) {
    // Lines and circles have exact unbounded formulas, so they need no long substitute figures.
    if (!CmdIntersectUnboundedNearest(circs, kinds, lines, ref, &pts) || pts.empty()) return 0;
    *out = pts.front();
    return 1;
  }
  tagBLINE l[2] = {lines[0], lines[1]};
  tagBCIRC c[2] = {circs[0], circs[1]};
  tagFIGELLIPSE r[2];
  for (int i = 0; i < 2; ++i) {
    switch (kinds[i]) {
      case FIG_LINE:
        // A long line through p1 at the same angle stands in for the unbounded line.
        GeoCenteredLine(&lines[i].p1, GeoLineAngle(&lines[i]), longLine, &l[i]);
        break;
      case FIG_POLYLINE: {
        r[i].nPoints = ChainCount(recs[i]);
        r[i].points.assign(recs[i].points.begin(), recs[i].points.begin() + r[i].nPoints);
        const int n = r[i].nPoints;
        if (n >= 2) {
          std::vector<tagBPOINT>& p = r[i].points;
          // Both ends are saved before either is moved. With (0,0), (10,0), (10,5) and a long
          // length of 1000, the first point becomes (-990,0) and the last (10,1000), as the length
          // is measured from the inner neighbour. The inner points stay where they are.
          const tagBPOINT first = p[0], last = p[n - 1];
          GeoPolarPoint(&p[1], GeoAngleTo(&p[1], &first), longLine, &p[0]);
          GeoPolarPoint(&p[n - 2], GeoAngleTo(&p[n - 2], &last), longLine, &p[n - 1]);
        }
        break;
      }
      case FIG_CIRCLE:
        // The extension of an arc is its full circle, made on the copy so that the caller's arc
        // keeps its sweep.
        GeoArcSetFull(&c[i]);
        break;
      case FIG_ELLIPSE:
        r[i] = recs[i];
        // A whole ellipse that already has points is used as it is; a partial one is rebuilt over
        // the full turn.
        if (r[i].arc.sweep != 360.0 || ChainCount(r[i]) < 2) {
          if (!BuildPoints(doc, &r[i], true)) return 0;
        }
        break;
      case FIG_CURVE:
        // A curve gets no extension, so only the other figure can reach further to meet it.
        r[i].nPoints = recs[i].nPoints;
        r[i].points = recs[i].points;
        break;
      default:
        return 0;
    }
  }
  const int pointBased[2] = {IsPointBasedKind(kinds[0]) ? 1 : 0,
                             IsPointBasedKind(kinds[1]) ? 1 : 0};
  if (!CmdIntersectByPoints(&pts, r, pointBased, ref, kinds, l, c) || pts.empty()) return 0;
  *out = pts.front();
  return 1;
}

int IntersectPickedPair(CDrawDoc& doc, const int kinds[2], const tagBLINE lines[2],
                        const tagBCIRC circs[2], const tagFIGELLIPSE recs[2], const tagBPOINT* ref,
                        tagBPOINT* out, double longLine) {
  // Working copies: an ellipse without points is approximated here and the
  // points are dropped with the copies.
  tagFIGELLIPSE r[2];
  for (int i = 0; i < 2; ++i) {
    if (kinds[i] == FIG_ELLIPSE) {
      r[i] = recs[i];
      // The approximation keeps the ellipse's own start and sweep, so this first attempt doesn't
      // find crossings on the part that is not drawn.
      if (ChainCount(r[i]) < 2 && !BuildPoints(doc, &r[i], false)) return 0;
    } else if (IsPointBasedKind(kinds[i])) {
      r[i].nPoints = recs[i].nPoints;
      r[i].points = recs[i].points;
    }
  }
  PointList pts;
  // A crossing on the figures as drawn wins even if one on their extensions lies nearer to the
  // reference.
  if (CmdIntersectPicked(circs, lines, &pts, kinds, r, ref) > 0 && !pts.empty()) {
    *out = pts.front();
    return 1;
  }
  // The working copies are passed on, so ellipse points built above can be used again.
  return IntersectPickedExtended(r, lines, doc, kinds, circs, ref, out, longLine);
}

// Only the output that belongs to the kind is written. Callers must initialise the others if they
// pass them on.
int LoadEntityGeometry(int index, CDrawDoc& doc, int kind, tagBLINE* line, tagBCIRC* circ,
                       tagFIGELLIPSE* rec) {
  switch (kind) {
    case FIG_LINE:
      *line = DocLines(doc).At(index).line;
      return 1;
    case FIG_POLYLINE: {
      const tagFIGPOLY& p = doc.m_Polylines.At(index);
      const std::size_t n = FigArrayCount(p.nPoints, p.points);
      rec->nPoints = static_cast<std::int32_t>(n);
      rec->points.assign(p.points.begin(), p.points.begin() + static_cast<std::ptrdiff_t>(n));
      return 1;
    }
    case FIG_CIRCLE:
      *circ = doc.m_Circles.At(index).circ;
      return 1;
    case FIG_ELLIPSE:
      *rec = doc.m_Ellipses.At(index);
      EllipseHoldOutline(rec);
      return 1;
    case FIG_CURVE: {
      // The curve's computed points are loaded, the same ones that FindCurveNear tests.
      const tagFIGCURVE& c = doc.m_Curves.At(index);
      const std::size_t n = FigArrayCount(c.nComputed, c.computed);
      rec->nPoints = static_cast<std::int32_t>(n);
      rec->points.assign(c.computed.begin(), c.computed.begin() + static_cast<std::ptrdiff_t>(n));
      return 1;
    }
    // A point entity also ends here with 0, which is why IntersectEntities deals with FIG_POINT
    // before it loads the second entity.
    default:
      return 0;
  }
}

int IntersectEntities(CDrawDoc& doc, const int kinds[2], const int indices[2],
                      const tagBPOINT* point, PointList* out, double longLine) {
  (void)point;
  int k[2] = {kinds[0], kinds[1]};
  tagBLINE lines[2]{};
  tagBCIRC circs[2]{};
  tagFIGELLIPSE recs[2];
  // A point as the first entity gives 0 here; it can take part only as the second.
  if (!LoadEntityGeometry(indices[0], doc, k[0], &lines[0], &circs[0], &recs[0])) return 0;
  // A point has no extent to cross, so it is replaced by a helper line through it or its foot, and
  // the kind is changed to FIG_LINE for the steps below.
  if (k[1] == FIG_POINT) {
    const tagBPOINT pt = doc.m_Marks.At(indices[1]).pos;
    if (k[0] == FIG_LINE) {
      // For the line (0,0)-(10,0) and the point (4,3) the foot is (4,0), and the helper line
      // stands there at a right angle.
      tagBPOINT foot;
      GeoPerpendicularFoot(&pt, &lines[0], &foot);
      GeoPerpendicularCcw(&lines[0], &foot, longLine, &lines[1]);
    } else if (k[0] == FIG_CIRCLE || k[0] == FIG_ELLIPSE) {
      // The helper line runs from the centre through the point to one side only, so the opposite
      // side of the figure is not hit. A circle of radius 5 about (0,0) and the point (0,2) give
      // (0,5).
      const tagBPOINT centre = k[0] == FIG_CIRCLE ? tagBPOINT{circs[0].cx, circs[0].cy}
                                                  : tagBPOINT{recs[0].arc.cx, recs[0].arc.cy};
      const tagBLINE guide{centre, pt};
      tagBPOINT end;
      GeoPointAlong(&guide, &centre, &pt, longLine, &end);
      lines[1] = {centre, end};
    } else {
      // A chain has no centre: the perpendicular through the point's foot on
      // the nearest segment.
      const int n = ChainCount(recs[0]);
      if (n < 2) return 0;
      int best = 1;
      double bestD = 0;
      for (int i = 1; i < n; ++i) {
        const tagBLINE seg{recs[0].points[i - 1], recs[0].points[i]};
        tagBPOINT f;
        GeoPerpendicularFoot(&pt, &seg, &f);
        // A foot beyond the segment is replaced by the nearer end, so the distance is to the
        // segment and not to its endless line. For (0,0)-(10,0) and the point (14,3) that is 5,
        // not 3.
        if (!GeoPointOnLine(&f, &seg)) f = *GeoNearerEnd(&seg, &pt);
        const double d = GeoDistance(&f, &pt);
        // The first segment sets the starting value; without that test the initial 0 could not be
        // beaten.
        if (i == 1 || d < bestD) {
          bestD = d;
          best = i;
        }
      }
      const tagBLINE seg{recs[0].points[best - 1], recs[0].points[best]};
      tagBPOINT foot;
      // The foot is taken again without the clamping above, since the helper line must be
      // perpendicular through the point itself.
      GeoPerpendicularFoot(&pt, &seg, &foot);
      tagBLINE half;
      // Only the direction of this one-sided line is used. The line centred on the foot has twice
      // the length, so it reaches as far on either side.
      GeoPerpendicularCcw(&seg, &foot, longLine, &half);
      // Both sides of the chain.
      GeoCenteredLine(&foot, GeoLineAngle(&half), 2.0 * longLine, &lines[1]);
    }
    k[1] = FIG_LINE;
  } else if (!LoadEntityGeometry(indices[1], doc, k[1], &lines[1], &circs[1], &recs[1])) {
    return 0;
  }
  if (k[0] == FIG_ELLIPSE && ChainCount(recs[0]) < 2 && !BuildPoints(doc, &recs[0], false))
    return 0;
  if (k[1] == FIG_ELLIPSE && ChainCount(recs[1]) < 2 && !BuildPoints(doc, &recs[1], false))
    return 0;
  // No reference is passed, so all crossings are appended to out.
  return CmdIntersectPicked(circs, lines, out, k, recs, nullptr);
}

int EllipsePointToward(const tagBPOINT* pt, const tagFIGELLIPSE* ellipse, tagBPOINT* out,
                       CDrawDoc& doc, double longLine) {
  // The trim is overridden on a copy, so the answer may lie on a part of the ellipse that is not
  // drawn.
  tagFIGELLIPSE whole = *ellipse;
  whole.arc.start = 0;
  whole.arc.sweep = 360;
  if (!BuildPoints(doc, &whole, false)) return 0;
  const tagBPOINT centre{ellipse->arc.cx, ellipse->arc.cy};
  tagBLINE ray;
  GeoLineFromPointAngle(&centre, GeoAngleTo(&centre, pt), longLine, &ray);
  const tagBPOINT two[2] = {ray.p1, ray.p2};
  PointList pts;
  // The outline is a chain of straight segments, so the point found lies on one of its chords. The
  // ray starts at the centre and leaves the outline on the side facing pt.
  if (CmdIntersectPolylines(ChainCount(whole), 2, two, whole.points.data(), nullptr, &pts) <= 0 ||
      pts.empty())
    return 0;
  *out = pts.front();
  return 1;
}

void GetPickedLineGeometry(tagBLINE* out, std::span<const tagBLINE> pickedLines, int index) {
  // A bad index throws before out is written, so the caller's value is unchanged.
  if (index < 0 || static_cast<std::size_t>(index) >= pickedLines.size()) ThrowIndex(index);
  *out = pickedLines[static_cast<std::size_t>(index)];
}

void GetPickMarkPoint(tagBPOINT* out, std::span<const tagBPOINT> pickMarks, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= pickMarks.size()) ThrowIndex(index);
  *out = pickMarks[static_cast<std::size_t>(index)];
}

// The index refers to the document's own store, not to a pick list as in the two functions above.
void GetMarkPosition(tagBPOINT* out, CDrawDoc& doc, int index) { *out = doc.m_Marks.At(index).pos; }

}  // namespace tv
