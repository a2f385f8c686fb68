// The area cut of lines, polylines, circles/arcs and ellipses at a rectangle.

#include "cad/model/doc_cut.h"

#include <cmath>

#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_points.h"
#include "cad/model/line_view.h"
#include "cad/model/record_ops.h"
#include "common/geometry/geo_intersect.h"

namespace tv {

namespace {

// Cuts the picked lines, polylines, circles and ellipses at a rectangle, one pass per kind. Each
// pass takes the geometry into the area's frame, clips it there, then appends the pieces as copies
// of the cut record and logs them through Logger. Line and arc pieces are turned back into the
// world before they are stored, whereas ellipses are reduced to parameter angles that need no
// turning back. A CutArea has to come from one of its two factories first, because the clipping
// relies on its rectangle, outline, flag and matrices agreeing.
constexpr double kRadToDeg = 57.29577951471995;

tagBLINE LineInto(const CutArea& a, tagBLINE l) {
  // The matrices may be applied only when turned is set, since FromCorners leaves them unfilled.
  // The line is passed by value, so the caller's world geometry stays as it was.
  if (a.turned) GeoMatrixApplyLine(&a.toFrame, &l);
  return l;
}

tagBLINE LineBack(const CutArea& a, tagBLINE l) {
  if (a.turned) GeoMatrixApplyLine(&a.fromFrame, &l);
  return l;
}

tagBCIRC ArcInto(const CutArea& a, const tagBCIRC& c) {
  if (!a.turned) return c;
  tagBCIRC out;
  GeoMatrixApplyArc(&out, &a.toFrame, &c);
  return out;
}

tagBCIRC ArcBack(const CutArea& a, const tagBCIRC& c) {
  if (!a.turned) return c;
  tagBCIRC out;
  GeoMatrixApplyArc(&out, &a.fromFrame, &c);
  return out;
}

// The direction (degrees) the frame gives the world's x axis.
double FrameTurn(const CutArea& a) {
  if (!a.turned) return 0;
  // Subtracting the image of the origin removes any shift in the matrix, so only the rotation
  // reaches atan2.
  tagBPOINT o{0, 0}, x{1, 0};
  GeoMatrixApply(&a.toFrame, &o);
  GeoMatrixApply(&a.toFrame, &x);
  return std::atan2(x.y - o.y, x.x - o.x) * kRadToDeg;
}

// Every change is one record of the caller's step; the first clears the
// caller's new-step flag.
struct Logger {
  CDrawDoc& doc;
  int* pNewStep;
  CutOutcome* outcome;
  void Note() {
    // Both pointers are optional: without an outcome the change is still recorded in the document,
    // only not counted.
    if (pNewStep) *pNewStep = 0;
    if (outcome) ++outcome->changes;
  }
  void Deleted(int kind, int index) {
    switch (kind) {
      case FIG_LINE:
        doc.RecordLineChange(UNDO_DELETED, index);
        break;
      case FIG_POLYLINE:
        doc.RecordPolylineChange(UNDO_DELETED, index);
        break;
      case FIG_CIRCLE:
        doc.RecordCircleChange(UNDO_DELETED, index);
        break;
      case FIG_ELLIPSE:
        doc.RecordEllipseChange(UNDO_DELETED, index);
        break;
      default:
        break;
    }
    Note();
  }
  // Polylines have no case here because the cut never creates one: their remains are added as
  // single lines.
  void Added(int kind, int index) {
    switch (kind) {
      case FIG_LINE:
        doc.RecordLineChange(UNDO_ADDED, index);
        break;
      case FIG_CIRCLE:
        doc.RecordCircleChange(UNDO_ADDED, index);
        break;
      case FIG_ELLIPSE:
        doc.RecordEllipseChange(UNDO_ADDED, index);
        break;
      default:
        break;
    }
    Note();
  }
  void Unpick(int kind, int index) {
    if (outcome) outcome->unpicked.emplace_back(kind, index);
  }
  void Pick(int kind, int index) {
    if (outcome) outcome->picked.emplace_back(kind, index);
  }
};

// Appends a line piece (a copy of rec with the geometry) unless it is a
// point; -2 when skipped, -1 when the append failed.
int AddLinePiece(CDrawDoc& doc, const tagFIGLINE& rec, const tagBLINE& piece) {
  // Callers tell the two negative results apart: -1 aborts the whole cut, while -2 means there is
  // just nothing to log.
  if (GeoPointsEqual(&piece.p1, &piece.p2)) return -2;
  tagFIGLINE copy = rec;
  copy.line = piece;
  copy.head.state = 1;
  return doc.AppendLine(&copy);
}

// One line record (its geometry in the world) cut in the frame.  addOutside:
// a wholly outside line of mode 1 is added again (polyline segments).
bool CutOneLine(CDrawDoc& doc, const CutArea& area, int mode, const tagFIGLINE& rec,
                bool addOutside, std::vector<int>* added, int* clip) {
  const tagBLINE g = LineInto(area, rec.line);
  tagBLINE out[2];
  // The result is -1 for a line wholly outside, 0 for one that yields no pieces and otherwise the
  // number of pieces. A line from x = -5 to 15 across a rectangle from 0 to 10 leaves two pieces
  // in mode 1 (-5 to 0 and 10 to 15) and one in mode 0 (0 to 10).
  const int n = GeoClipLineToRect(mode == 1 ? 1 : 0, &g, &area.rect, out);
  *clip = n;
  if (mode == 1) {
    if (n == -1) {
      if (!addOutside) return true;
      // The untouched world line is stored, not the frame copy, so it picks up no rounding from
      // being turned there and back.
      const int i = AddLinePiece(doc, rec, rec.line);
      if (i == -1) return false;
      if (i >= 0) added->push_back(i);
      return true;
    }
  } else if (n <= 0) {
    return true;
  }
  // In mode 1 a count of 0 skips this loop, so nothing of the line remains. The indexes are only
  // collected, because logging and picking are the caller's task.
  for (int k = 0; k < n; ++k) {
    const int i = AddLinePiece(doc, rec, LineBack(area, out[k]));
    if (i == -1) return false;
    if (i >= 0) added->push_back(i);
  }
  return true;
}

}  // namespace

CutArea CutArea::FromCorners(const tagBPOINT& a, const tagBPOINT& b) {
  CutArea r;
  r.rect = {a, b};
  GeoNormalizeRect(&r.rect);
  GeoRectToPolygon(&r.rect, r.outline);
  return r;
}

CutArea CutArea::FromOutline(const tagBPOINT outline[5], double angle) {
  CutArea r;
  const tagBPOINT origin{0, 0};
  GeoMatrixInit(&r.toFrame);
  // Both rotations use the same centre with opposite angles, so fromFrame undoes toFrame.
  GeoMatrixRotate(&origin, -angle, &r.toFrame);
  GeoMatrixInit(&r.fromFrame);
  GeoMatrixRotate(&origin, angle, &r.fromFrame);
  r.turned = GeoReduceAngle(angle) != 0;
  tagBPOINT lo{0, 0}, hi{0, 0};
  GeoBoundsInit(&lo, &hi);
  // Four corners are enough, as the fifth point only closes the outline. Taking their bounds gives
  // a normalised rectangle whichever corner comes first.
  for (int i = 0; i < 4; ++i) {
    tagBPOINT p = outline[i];
    if (r.turned) GeoMatrixApply(&r.toFrame, &p);
    GeoBoundsAddPoint(&p, &lo, &hi);
  }
  r.rect = {lo, hi};
  GeoRectToPolygon(&r.rect, r.outline);
  return r;
}

bool CutPickedByRect(CDrawDoc& doc, const CutArea& area, int mode, const CutTargets& t,
                     int* pNewStep, CutOutcome* outcome) {
  Logger log{doc, pNewStep, outcome};
  const DocLines lines(doc);

  // Lines.
  for (auto it = t.lines.rbegin(); it != t.lines.rend(); ++it) {
    const int index = *it;
    const tagFIGLINE rec = lines.Record(index);
    if (rec.head.state < 0) continue;
    std::vector<int> added;
    int clip = 0;
    const tagBLINE g = LineInto(area, rec.line);
    tagBLINE probe[2];
    // This first clip only decides about the pick and the deletion, so that the deletion is logged
    // ahead of the pieces. CutOneLine clips again to produce them.
    clip = GeoClipLineToRect(mode == 1 ? 1 : 0, &g, &area.rect, probe);
    if (mode == 1) {
      log.Unpick(FIG_LINE, index);
      if (clip == -1) continue;
      log.Deleted(FIG_LINE, index);
    } else {
      // A line wholly inside already is the part to keep: it holds its pick and gets no copy,
      // which would only lie on top of it.
      if (clip == 0) continue;
      log.Unpick(FIG_LINE, index);
      if (clip == -1) continue;
    }
    if (!CutOneLine(doc, area, mode, rec, false, &added, &clip)) return false;
    for (int i : added) {
      log.Added(FIG_LINE, i);
      if (mode == 0) log.Pick(FIG_LINE, i);
    }
  }

  // Polylines, segment by segment.
  for (auto it = t.polylines.rbegin(); it != t.polylines.rend(); ++it) {
    const int index = *it;
    const tagFIGPOLY poly = *doc.GetPolylineAt(index);
    if (poly.head.state < 0) continue;
    const int n = static_cast<int>(FigArrayCount(poly.nPoints, poly.points));
    std::vector<tagFIGHEAD> heads;
    // The heads are matched to the segments by position. If there are fewer heads than segments,
    // the remaining segments fall back to the polyline's own head.
    lines.ForEachSegmentOf(index, [&](const LineView& s) { heads.push_back(s.head); });
    // The record of each segment: its line made free with the polyline's
    // link, or one built from the polyline's head.
    std::vector<tagFIGLINE> segs;
    // Four points give three segments. With fewer than two points there are none, and both modes
    // then leave the polyline in place: mode 1 finds nothing touched, mode 0 counts it as all
    // inside.
    for (int i = 0; i + 1 < n; ++i) {
      tagFIGLINE rec;
      FigInitLine(&rec);
      rec.head = static_cast<std::size_t>(i) < heads.size() ? heads[static_cast<std::size_t>(i)]
                                                            : poly.head;
      rec.head.link = poly.head.link;
      rec.head.state = 1;
      rec.line = {poly.points[static_cast<std::size_t>(i)],
                  poly.points[static_cast<std::size_t>(i) + 1]};
      segs.push_back(rec);
    }
    if (mode == 1) {
      // One segment reaching the area is enough to break up the whole polyline. If none does, it
      // stays a polyline and only loses its pick.
      bool touched = false;
      for (const tagFIGLINE& s : segs) {
        const tagBLINE g = LineInto(area, s.line);
        tagBLINE o[2];
        if (GeoClipLineToRect(1, &g, &area.rect, o) != -1) touched = true;
      }
      if (!touched) {
        log.Unpick(FIG_POLYLINE, index);
        continue;
      }
    }
    if (mode == 0) {
      bool allInside = true;
      for (const tagFIGLINE& s : segs) {
        const tagBLINE g = LineInto(area, s.line);
        tagBLINE o[2];
        if (GeoClipLineToRect(0, &g, &area.rect, o) != 0) allInside = false;
      }
      if (allInside) continue;
    }
    log.Unpick(FIG_POLYLINE, index);
    if (mode == 1) log.Deleted(FIG_POLYLINE, index);
    for (const tagFIGLINE& s : segs) {
      std::vector<int> added;
      int clip = 0;
      if (mode == 0) {
        const tagBLINE g = LineInto(area, s.line);
        tagBLINE o[2];
        // CutOneLine adds nothing for a segment wholly inside, so it is added here; otherwise the
        // copied inside part would have gaps.
        if (GeoClipLineToRect(0, &g, &area.rect, o) == 0) {
          const int i = AddLinePiece(doc, s, s.line);
          if (i == -1) return false;
          if (i >= 0) added.push_back(i);
        } else if (!CutOneLine(doc, area, mode, s, false, &added, &clip)) {
          return false;
        }
      } else if (!CutOneLine(doc, area, mode, s, true, &added, &clip)) {
        return false;
      }
      for (int i : added) {
        log.Added(FIG_LINE, i);
        if (mode == 0) log.Pick(FIG_LINE, i);
      }
    }
  }

  // Circles and arcs.
  for (auto it = t.circles.rbegin(); it != t.circles.rend(); ++it) {
    const int index = *it;
    const tagFIGCIRC rec = *doc.GetCircleAt(index);
    if (rec.head.state < 0) continue;
    const tagBCIRC g = ArcInto(area, rec.circ);
    tagBCIRC out[GEO_CLIP_ARC_MAX];
    // GeoClipArcToRect keeps the inside with 1, the outside with 0.
    const int n = GeoClipArcToRect(mode == 1 ? 0 : 1, &g, &area.rect, out);
    if (mode == 1) {
      log.Unpick(FIG_CIRCLE, index);
      if (n == -1) continue;
      log.Deleted(FIG_CIRCLE, index);
    } else {
      if (n == 0) continue;
      log.Unpick(FIG_CIRCLE, index);
      if (n == -1) continue;
    }
    for (int k = 0; k < n; ++k) {
      tagFIGCIRC copy = rec;
      copy.circ = ArcBack(area, out[k]);
      // Turning back can carry the start past a full turn: 350 degrees turned by 30 gives 380,
      // which is stored as 20.
      copy.circ.start = GeoNormalizeAngle(copy.circ.start);
      copy.head.state = 1;
      const int i = doc.AppendCircle(&copy);
      if (i < 0) return false;
      log.Added(FIG_CIRCLE, i);
      if (mode == 0) log.Pick(FIG_CIRCLE, i);
    }
  }

  // Ellipses, in each one's work frame.
  const double turn = FrameTurn(area);
  for (auto it = t.ellipses.rbegin(); it != t.ellipses.rend(); ++it) {
    const int index = *it;
    const tagFIGELLIPSE rec = *doc.GetEllipseAt(index);
    if (rec.head.state < 0) continue;
    tagBPOINT centre{rec.arc.cx, rec.arc.cy};
    if (area.turned) GeoMatrixApply(&area.toFrame, &centre);
    // An ellipse tilted by 30 degrees in an area turned by 30 has a frame turn of -30, so its tilt
    // here is 0 and the work rotation is skipped.
    const double tilt = rec.tilt + turn;
    tagGEOMATRIX work;
    GeoMatrixInit(&work);
    const tagBPOINT origin{0, 0};
    const bool tilted = GeoReduceAngle(tilt) != 0;
    if (tilted) GeoMatrixRotate(&origin, -tilt, &work);
    // The order matters: the centre is already in frame coordinates, so the point must enter the
    // frame before the shift, and the rotation about the origin is right only after it.
    auto toWork = [&](tagBPOINT p) {
      if (area.turned) GeoMatrixApply(&area.toFrame, &p);
      p.x -= centre.x;
      p.y -= centre.y;
      if (tilted) GeoMatrixApply(&work, &p);
      return p;
    };
    tagBPOINT outline[5];
    for (int i = 0; i < 5; ++i) {
      // The outline is in the frame already.
      tagBPOINT p{area.outline[i].x - centre.x, area.outline[i].y - centre.y};
      if (tilted) GeoMatrixApply(&work, &p);
      outline[i] = p;
    }
    const EllipseChain chain = EllipseOutline(rec);
    const int np = static_cast<int>(chain.size());
    std::vector<tagBPOINT> pts(static_cast<std::size_t>(np));
    for (int i = 0; i < np; ++i)
      pts[static_cast<std::size_t>(i)] = toWork(chain[static_cast<std::size_t>(i)]);
    std::vector<EllipsePiece> pieces;
    // A sweep of 0 counts as a full ellipse, just like one of 360.
    const bool partial = std::fabs(rec.arc.sweep - 360.0) > GEO_TOL && rec.arc.sweep != 0;
    const int r =
        EllipseClipToOutline(rec.arc.r, rec.ratio, partial, rec.arc.start + rec.arc.sweep / 2,
                             mode == 0 ? 1 : 0, np, pts.data(), outline, &pieces);
    if (mode == 1) {
      log.Unpick(FIG_ELLIPSE, index);
      if (r < 0) continue;
      log.Deleted(FIG_ELLIPSE, index);
    } else {
      if (r <= 0) continue;
      log.Unpick(FIG_ELLIPSE, index);
    }
    for (const EllipsePiece& p : pieces) {
      tagFIGELLIPSE copy = rec;
      // Parameter angles don't depend on position or tilt, so the piece keeps the centre, radius,
      // ratio and tilt copied from the record.
      copy.arc.start = p.start;
      copy.arc.sweep = p.sweep;
      copy.head.state = 1;
      // The new start and sweep must be set before this call, which works on the copy. Only a
      // positive result leads to an append.
      const int b = doc.BuildEllipsePoints(&copy, 1);
      if (b == 0) break;
      if (b < 0) continue;
      const int i = doc.AppendEllipse(&copy, false);
      if (i < 0) return false;
      log.Added(FIG_ELLIPSE, i);
      if (mode == 0) log.Pick(FIG_ELLIPSE, i);
    }
  }
  return true;
}

// Sorts out the wholly outside and wholly inside cases by testing the approximation points, then
// collects the angles where the chain crosses the outline. These divide the ellipse into
// intervals, and the midpoint of each decides whether it is kept. With pieces null the intervals
// are only counted.
int EllipseClipToOutline(double r, double k, bool partial, double midAngle, int keepInside,
                         int nPoints, const tagBPOINT* P, const tagBPOINT outline[5],
                         std::vector<EllipsePiece>* pieces) {
  if (pieces) pieces->clear();
  if (nPoints <= 0) return -1;
  // The length follows the larger half axis: r = 10 gives 80 with k = 0.5 and 160 with k = 2.
  const double ray = 8.0 * r * (k > 1 ? k : 1.0);
  int outside = 0;
  for (int i = 0; i < nPoints; ++i)
    if (GeoPointInPolygon(&P[i], outline, 5, ray) == 0) ++outside;
  if (outside == nPoints) return -1;
  if (outside == 0) return 0;
  // Dividing y by k stretches the ellipse to a circle, which yields the parameter angle, not the
  // polar one. With r = 10 and k = 0.5 the point (7.07, 3.54) gives 45 degrees, where its polar
  // angle is about 26.6.
  auto angleOf = [k](const tagBPOINT& p) {
    return GeoNormalizeAngle(std::atan2(k != 0 ? p.y / k : p.y, p.x) * kRadToDeg);
  };
  std::vector<double> angles;
  if (partial) {
    angles.push_back(angleOf(P[0]));
    angles.push_back(angleOf(P[nPoints - 1]));
  }
  // Remembers how many angles are arc ends, so that an arc without crossings can be recognised
  // below.
  const std::size_t ends = angles.size();
  for (int i = 0; i + 1 < nPoints; ++i) {
    const tagBLINE seg{P[i], P[i + 1]};
    for (int j = 0; j < 4; ++j) {
      const tagBLINE side{outline[j], outline[j + 1]};
      tagBPOINT x;
      if (GeoIntersectLines(&seg, &side, &x) != 0) angles.push_back(angleOf(x));
    }
  }
  if (angles.empty()) return -1;
  auto at = [r, k](double a) {
    const double t = a / kRadToDeg;
    return tagBPOINT{r * std::cos(t), r * k * std::sin(t)};
  };
  // With no crossing the arc is a single interval, so its middle point alone decides between
  // outside and inside.
  if (partial && angles.size() == ends) {
    const tagBPOINT m = at(midAngle);
    return GeoPointInPolygon(&m, outline, 5, ray) == 0 ? -1 : 0;
  }
  int count = GeoSortAngles(static_cast<int>(angles.size()), angles.data());
  angles.resize(static_cast<std::size_t>(count));
  int nPieces = count - 1;
  // A full ellipse has no ends, so the first angle is repeated to close the ring: 30 and 150 give
  // the intervals 30 to 150 and 150 to 30.
  if (!partial) {
    angles.push_back(angles.front());
    nPieces = count;
  }
  int kept = 0;
  for (int i = 0; i < nPieces; ++i) {
    const double a1 = angles[static_cast<std::size_t>(i)];
    const double a2 = angles[static_cast<std::size_t>(i) + 1];
    double mid = (a1 + a2) / 2;
    // An interval that passes 0 has its plain average on the opposite side: 300 to 60 averages
    // 180, and adding 180 gives 360, its true middle. Its sweep of -240 is normalised to 120
    // below.
    if (a2 < a1) mid += 180;
    const tagBPOINT m = at(mid);
    const int where = GeoPointInPolygon(&m, outline, 5, ray);
    const bool inside = where == 1 || where == 2;
    if (inside != (keepInside == 1)) continue;
    if (pieces) pieces->push_back({a1, GeoNormalizeAngle(a2 - a1)});
    ++kept;
  }
  return kept;
}

}  // namespace tv
