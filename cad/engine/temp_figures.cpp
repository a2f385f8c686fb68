/*
 * Draws the moving preview of figures: temporary lines, arcs and points, the picked figures under
 * a transform, and a part being placed. The Add methods fill lists kept in the document or, for
 * dotted figures, in this object; the drawing methods read them and send each point through a
 * matrix or, without one, through the transform engine's own settings. Part placement is a
 * separate path: SetupPartPlacement turns the placement settings into factors, reference point and
 * rotation, which MapPartPoint and PlacePartArc then read, so it has to follow a change of the
 * settings. Ellipse chords are put at the end of the document's temporary lines, drawn and cut off
 * again.
 */
#include "cad/engine/temp_figures.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "cad/engine/axis_angle.h"
#include "cad/engine/draw_context.h"
#include "cad/engine/line_types.h"
#include "cad/model/curve_geom.h"
#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_points.h"
#include "cad/model/record_ops.h"
#include "cad/model/report.h"
#include "common/geometry/geo_textbox.h"

namespace tv {

namespace {

double Rad(double deg) { return deg / GEO_DEG_PER_RAD; }

// A sweep brought into (0, 360] with whole turns taken off in one step: an
// angle far from zero (as a file may hold) would take for ever a turn at a
// time.
double SweepWithinOneTurn(double s) {
  // fmod keeps the sign of its first argument: -450 gives -90 and then 270. A sweep of 0 or -720
  // leaves zero, which counts as a whole turn and becomes 360, hence the second test with <=.
  if (s <= 0) {
    s = std::fmod(s, 360.0);
    if (s <= 0) s += 360.0;
  } else if (s > 360.0) {
    // 765 becomes 45; an exact multiple such as 720 leaves 0 and is turned back into a full 360.
    s = std::fmod(s, 360.0);
    if (s == 0) s = 360.0;
  }
  return s;
}

tagBPOINT ArcPoint(const tagBCIRC& a, double deg) {
  return {a.cx + a.r * std::cos(Rad(deg)), a.cy + a.r * std::sin(Rad(deg))};
}

// The arc with its start (end 1) or end (end 2) point moved by m: centre
// kept, radius from the centre to the moved point, the moved end's angle
// taken from the centre, the other end's angle kept, counter-clockwise.
tagBCIRC MoveArcEnd(const tagBCIRC& src, const tagGEOMATRIX* m, int end, TransformEngine& x) {
  const double a0 = src.start;
  // May exceed 360. That does no harm, since it is used only in sine, cosine and a difference that
  // is reduced afterwards.
  const double a1 = src.start + src.sweep;
  tagBPOINT p = ArcPoint(src, end == 1 ? a0 : a1);
  tagBPOINT q;
  x.XformPoint(m, p, &q);
  const tagBPOINT c{src.cx, src.cy};
  tagBCIRC out = src;
  out.r = GeoDistance(&c, &q);
  const double moved = GeoAngleTo(&c, &q);
  double start = end == 1 ? moved : a0;
  double stop = end == 1 ? a1 : moved;
  // An arc from 30 to 90 whose start is moved to 350 gives 90 - 350 = -260, hence a sweep of 100,
  // which runs through 0 as it should. Without the reduction the sweep would be negative.
  const double sweep = SweepWithinOneTurn(stop - start);
  out.start = GeoReduceAngle(start);
  out.sweep = sweep;
  return out;
}

// Tests the linear part only and compares exactly. A null matrix, meaning the engine's own
// settings, is not taken as a translation even if those settings only shift, so picked circles
// then go the general way through their outline points.
bool IsTranslation(const tagGEOMATRIX* m) {
  return m && m->a == 1.0 && m->e == 1.0 && m->b == 0.0 && m->d == 0.0;
}

// Points along an arc (a whole circle closes on its first point), one every
// 5 degrees at most.
std::vector<tagBPOINT> ArcOutlinePoints(const tagBCIRC& a) {
  const double sweep = a.sweep >= 360.0 ? 360.0 : a.sweep;
  // At least 8 chords: a sweep of 90 gives 18 chords of 5 degrees, one of 20 gives 8 chords of 2.5
  // degrees.
  const int n = std::max(8, static_cast<int>(std::ceil(sweep / 5.0)));
  std::vector<tagBPOINT> pts;
  pts.reserve(static_cast<std::size_t>(n) + 1);
  // Runs to n inclusive, since n chords need n + 1 points and both ends of the arc belong to the
  // outline.
  for (int k = 0; k <= n; ++k) pts.push_back(ArcPoint(a, a.start + sweep * k / n));
  return pts;
}

}  // namespace

// ---- the default transform engine -------------------------------------------------------------

void TransformEngine::XformPoint(const tagGEOMATRIX* m, const tagBPOINT& in, tagBPOINT* out) {
  // A matrix takes precedence; the engine's base, factors, angle and target are then ignored.
  if (m) {
    GeoMatrixApplyTo(m, &in, out);
    return;
  }
  // Order matters: relative to the base, scaled along the drawing axes, turned, then moved to the
  // target. With base (0, 0), factors 2 and 1, angle 90 and target (10, 0), the point (1, 0)
  // becomes (2, 0), then (0, 2), then (10, 2).
  const double dx = (in.x - base.x) * xFactor;
  const double dy = (in.y - base.y) * yFactor;
  const double c = std::cos(Rad(angle)), s = std::sin(Rad(angle));
  // The input has been read completely by now, so in and out may be the same point, as they are
  // for the curve control points in DrawPickedTransformed.
  out->x = target.x + dx * c - dy * s;
  out->y = target.y + dx * s + dy * c;
}

double TransformEngine::XformArcScaled(const tagBCIRC& in, tagBCIRC* out) {
  *out = in;
  tagBPOINT c;
  XformPoint(nullptr, {in.cx, in.cy}, &c);
  out->cx = c.x;
  out->cy = c.y;
  // Only the size of the x factor enters the radius. Where the y factor differs, DrawTempArcScaled
  // brings it in as the ratio of an ellipse.
  out->r = in.r * std::fabs(xFactor);
  if (std::fabs(in.sweep - 360.0) >= GEO_TOL) out->start = GeoReduceAngle(in.start + angle);
  return angle;
}

// ---- set-up and adds ------------------------------------------------------------------------------

TempFigures::TempFigures(CDrawDoc& doc, PickLists& lists, StretchMarks& stretch)
    : m_doc(doc), m_lists(lists), m_stretch(stretch) {}

// May be null, which the drawing methods take as nothing to draw on.
DrawContext* TempFigures::Context() const { return m_dc; }

// Counts the document's lines only. Dotted lines are not included and so do not count towards
// kTempLineDrawLimit.
int TempFigures::LineCount() const { return static_cast<int>(m_doc.m_TempLines.size()); }
int TempFigures::ArcCount() const { return static_cast<int>(m_doc.m_TempCircles.size()); }
int TempFigures::PointCount() const { return static_cast<int>(m_doc.m_TempPoints.size()); }

// Common frame of the Add methods: f appends one element and returns its index. Running out of
// memory is reported, through the hook if one is set, and becomes -1, so callers need only test
// the sign. Other exceptions pass through.
template <class F>
int TempFigures::Add(F f) {
  try {
    return f();
  } catch (const std::bad_alloc& e) {
    if (reportMemory) reportMemory();
    else ReportAndDeleteException(e);
    return -1;
  }
}

int TempFigures::AddTempLine(const tagBLINE& l) {
  return Add([&] {
    m_doc.m_TempLines.push_back(l);
    return static_cast<int>(m_doc.m_TempLines.size()) - 1;
  });
}

int TempFigures::AddTempArc(const tagBCIRC& a) {
  return Add([&] {
    m_doc.m_TempCircles.push_back(a);
    return static_cast<int>(m_doc.m_TempCircles.size()) - 1;
  });
}

int TempFigures::AddTempPoint(const tagBPOINT& p) {
  return Add([&] {
    m_doc.m_TempPoints.push_back(p);
    return static_cast<int>(m_doc.m_TempPoints.size()) - 1;
  });
}

// Goes to a list of this object that is drawn with the dotted pen; the index returned counts
// within that list alone.
int TempFigures::AddTempDottedLine(const tagBLINE& l) {
  return Add([&] {
    dottedLines.push_back(l);
    return static_cast<int>(dottedLines.size()) - 1;
  });
}

int TempFigures::AddTempDottedArc(const tagBCIRC& a) {
  return Add([&] {
    dottedArcs.push_back(a);
    return static_cast<int>(dottedArcs.size()) - 1;
  });
}

// Reads frame[0] to frame[4], so the item must hold five points, the last one closing the frame.
// Returns the index of the last line added or -1; sides added before a failure stay in the list.
int TempFigures::AddTempFrameSides(const tagPICKFRAME& item) {
  int r = 0;
  for (int i = 3; i >= 0; --i) {
    r = AddTempLine({item.frame[i], item.frame[i + 1]});
    if (r < 0) break;
  }
  return r;
}

// A result of 0 can also mean that neither extension line is shown; only a negative value is a
// failure.
int TempFigures::AddTempDimExtLines(const tagFIGDIMCORE& dim) {
  int r = 0;
  for (int e = 1; e >= 0; --e) {
    if (!dim.extShown[e]) continue;
    r = AddTempLine(dim.extLine[e]);
    if (r < 0) break;
  }
  return r;
}

int TempFigures::AddTempVertexLines(const tagFIGLEADER& leader) {
  const int n = static_cast<int>(FigArrayCount(leader.vertexCount, leader.vertices));
  int r = 0;
  // n vertices give n - 1 lines. With fewer than two the loop does not run and the result is 0,
  // not an error.
  for (int i = n - 1; i >= 1; --i) {
    r = AddTempLine({leader.vertices[static_cast<std::size_t>(i - 1)],
                     leader.vertices[static_cast<std::size_t>(i)]});
    if (r < 0) break;
  }
  return r;
}

void TempFigures::ClearTempFigures() {
  m_doc.m_TempLines.clear();
  m_doc.m_TempCircles.clear();
  m_doc.m_TempPoints.clear();
  dottedLines.clear();
  dottedArcs.clear();
}

// Replaces all temporary figures, dotted ones included, by the four sides of the document's
// extents. The hook runs before the extents are read, so what it leaves there is what gets drawn;
// without a hook they are used as they stand.
int TempFigures::SetTempRectangle() {
  ClearTempFigures();
  if (computeSelectionBox) computeSelectionBox();
  const tagBPOINT a = m_doc.m_ExtMin, b = m_doc.m_ExtMax;
  // Sides parallel to the drawing axes, counter-clockwise from the lower left.
  const tagBLINE sides[4] = {{{a.x, a.y}, {b.x, a.y}},
                             {{b.x, a.y}, {b.x, b.y}},
                             {{b.x, b.y}, {a.x, b.y}},
                             {{a.x, b.y}, {a.x, a.y}}};
  int r = 0;
  for (const tagBLINE& s : sides) {
    r = AddTempLine(s);
    if (r < 0) break;
  }
  return r;
}

// Walks the preview lists backwards. DrawTempFigures also goes from last to first, which puts the
// preview lines, and likewise the arcs, back into record order among themselves. Records of line
// type 10 are left out; points carry no such test.
void TempFigures::AddPartRecordsAsTemp(bool bAll) {
  const PartPlacement& P = placement;
  for (auto it = P.previewLines.rbegin(); it != P.previewLines.rend(); ++it)
    if (it->head.lineType != 10) AddTempLine(it->line);
  for (auto it = P.previewArcs.rbegin(); it != P.previewArcs.rend(); ++it)
    if (it->head.lineType != 10) AddTempArc(it->circ);
  if (!bAll) return;
  for (auto it = P.previewEllipses.rbegin(); it != P.previewEllipses.rend(); ++it) {
    if (it->head.lineType == 10) continue;
    const EllipseChain outline = EllipseOutline(*it);
    // The bound is written i + 1 < size because size() - 1 would wrap round to a huge unsigned
    // number for an empty outline.
    for (std::size_t i = 0; i + 1 < outline.size(); ++i) AddTempLine({outline[i], outline[i + 1]});
  }
  for (auto it = P.previewPoints.rbegin(); it != P.previewPoints.rend(); ++it) AddTempPoint(*it);
}

// ---- drawing ----------------------------------------------------------------------------------------

void TempFigures::Segment(const tagBPOINT& a, const tagBPOINT& b) {
  if (DrawContext* dc = Context()) DcDrawSegment(a.x, a.y, b.x, b.y, dc);
}

void TempFigures::DrawEllipseChords(tagFIGELLIPSE& e) {
  // The old length marks where the chords of this ellipse begin. They must be cut off again after
  // drawing, or they would stay behind as temporary lines and be drawn, already transformed, a
  // second time.
  const std::size_t n0 = m_doc.m_TempLines.size();
  m_doc.BuildEllipsePoints(&e, -1);
  for (std::size_t i = n0; i < m_doc.m_TempLines.size(); ++i)
    Segment(m_doc.m_TempLines[i].p1, m_doc.m_TempLines[i].p2);
  m_doc.m_TempLines.resize(n0);
}

void TempFigures::DrawTempArcScaled(const tagBCIRC& arc) {
  DrawContext* dc = Context();
  if (!dc) return;
  tagBCIRC out;
  const double tilt = m_xform->XformArcScaled(arc, &out);
  // The flag is taken as given and not worked out from the factors here. While it is set the arc
  // stays a true arc, with the radius scaled by the x factor.
  if (bUniformScale) {
    DcDrawArc(&out, dc);
    return;
  }
  tagFIGELLIPSE e;
  e.arc = out;
  // Factors 2 and 1 give a ratio of 0.5. The signs are dropped, and an x factor of 0 gives 1
  // instead of a division by zero.
  e.ratio = m_xform->xFactor != 0 ? std::fabs(m_xform->yFactor / m_xform->xFactor) : 1.0;
  e.tilt = tilt;
  DrawEllipseChords(e);
}

void TempFigures::DrawTempFigures(const tagGEOMATRIX* m) {
  DrawContext* dc = Context();
  if (!dc) return;
  auto xf = [&](const tagBPOINT& p) {
    tagBPOINT q;
    if (m) GeoMatrixApplyTo(m, &p, &q);
    else m_xform->XformPoint(nullptr, p, &q);
    return q;
  };
  // Only to be called with a matrix, as it reads m->angle. Radius and sweep are kept; the centre
  // follows the matrix and the start angle is turned, except for a full circle.
  auto arcByMatrix = [&](const tagBCIRC& a) {
    tagBCIRC o = a;
    const tagBPOINT c = xf({a.cx, a.cy});
    o.cx = c.x;
    o.cy = c.y;
    if (std::fabs(a.sweep - 360.0) >= GEO_TOL) o.start = GeoReduceAngle(a.start + m->angle);
    DcDrawArc(&o, dc);
  };
  const int nLines = LineCount();
  for (int i = nLines - 1; i >= 0; --i) {
    const tagBLINE l = m_doc.m_TempLines[static_cast<std::size_t>(i)];
    Segment(xf(l.p1), xf(l.p2));
  }
  // The limit does not shorten the lines, which have all been drawn by now. It drops arcs, points
  // and dotted figures, and returns before the pen is changed.
  if (nLines > kTempLineDrawLimit) return;
  for (int i = ArcCount() - 1; i >= 0; --i) {
    const tagBCIRC a = m_doc.m_TempCircles[static_cast<std::size_t>(i)];
    if (m) arcByMatrix(a);
    else DrawTempArcScaled(a);
  }
  for (int i = PointCount() - 1; i >= 0; --i) {
    const tagBPOINT p = xf(m_doc.m_TempPoints[static_cast<std::size_t>(i)]);
    DcDrawCircleMark(&p, dc);
  }
  // Selected once for both dotted lists. The solid pen is put back at the end, so no return may be
  // added in between.
  DcSelectStylePen(dc, static_cast<int>(PenStyle::Dot));
  for (int i = static_cast<int>(dottedLines.size()) - 1; i >= 0; --i) {
    const tagBLINE l = dottedLines[static_cast<std::size_t>(i)];
    Segment(xf(l.p1), xf(l.p2));
  }
  for (int i = static_cast<int>(dottedArcs.size()) - 1; i >= 0; --i) {
    const tagBCIRC a = dottedArcs[static_cast<std::size_t>(i)];
    if (m) arcByMatrix(a);
    else DrawTempArcScaled(a);
  }
  DcSelectStylePen(dc, static_cast<int>(PenStyle::Solid));
}

void TempFigures::DrawPointsXf(const std::vector<tagBPOINT>& pts, int count, const tagGEOMATRIX* m,
                               const std::vector<std::uint8_t>* flags) {
  // A single point makes no segment. pts must hold at least count points, as at() does not check
  // the index against it.
  if (count < 2) return;
  auto at = [&](int i) {
    const tagBPOINT p = pts[static_cast<std::size_t>(i)];
    // Without flags every point is moved. With flags an unmarked point, or one past their end,
    // stays: four points with flags {0, 1, 1} move points 1 and 2, while the segments to points 0
    // and 3 stretch.
    if (flags &&
        !(static_cast<std::size_t>(i) < flags->size() && (*flags)[static_cast<std::size_t>(i)]))
      return p;
    tagBPOINT q;
    m_xform->XformPoint(m, p, &q);
    return q;
  };
  tagBPOINT prev = at(0);
  for (int i = 1; i < count; ++i) {
    const tagBPOINT cur = at(i);
    Segment(prev, cur);
    prev = cur;
  }
}

// Draws each picked figure as it would look after the transform, leaving the document's records as
// they are. An item's kind says how much of it moves: a negative one is skipped, the plain figure
// kind moves the whole, kind + 1 or + 2 moves one end of a line, arc, ellipse or dimension. For
// figures made of many points a kind other than the plain one means that the stretch marks choose
// the points.
void TempFigures::DrawPickedTransformed(const tagGEOMATRIX* m) {
  DrawContext* dc = Context();
  if (!dc) return;
  TransformEngine& X = *m_xform;
  auto xf = [&](const tagBPOINT& p) {
    tagBPOINT q;
    X.XformPoint(m, p, &q);
    return q;
  };
  auto centreMoved = [&](const tagBCIRC& a) {
    tagBCIRC o = a;
    const tagBPOINT c = xf({a.cx, a.cy});
    o.cx = c.x;
    o.cy = c.y;
    return o;
  };
  // Lines.
  for (int i = static_cast<int>(m_lists.lines.size()) - 1; i >= 0; --i) {
    const tagPICKLINE& it = m_lists.lines[static_cast<std::size_t>(i)];
    if (it.kind < 0) continue;
    tagBLINE l = it.line;
    if (it.kind == FIG_LINE + 1) l.p1 = xf(l.p1);
    else if (it.kind == FIG_LINE + 2) l.p2 = xf(l.p2);
    else l = {xf(l.p1), xf(l.p2)};
    Segment(l.p1, l.p2);
  }
  // Polylines.
  for (int i = static_cast<int>(m_lists.polylines.size()) - 1; i >= 0; --i) {
    const tagPICKPATH& it = m_lists.polylines[static_cast<std::size_t>(i)];
    if (it.kind < 0) continue;
    int n = 0;
    const std::vector<tagBPOINT>* pts = m_lists.PathPoints(FIG_POLYLINE, it.index, &it, &n);
    if (!pts) continue;
    const std::vector<std::uint8_t>* flags =
        it.kind == FIG_POLYLINE ? nullptr : m_stretch.Find(FIG_POLYLINE, it.index);
    // A partly picked polyline without marks has to be skipped here, because DrawPointsXf takes
    // null flags as "move every point". The leaders, balloons, hatches and curves below keep the
    // same rule.
    if (it.kind != FIG_POLYLINE && !flags) continue;
    DrawPointsXf(*pts, n, m, flags);
  }
  // Circles and arcs.
  for (int i = static_cast<int>(m_lists.circles.size()) - 1; i >= 0; --i) {
    const tagPICKCIRC& it = m_lists.circles[static_cast<std::size_t>(i)];
    if (it.kind < 0) continue;
    // This list mixes two bases, so the right one must be taken off before the remainder can tell
    // which end is meant.
    const int bit = it.kind >= FIG_ANGDIM ? FIG_ANGDIM : FIG_CIRCLE;
    const int end = it.kind - bit;
    if (end != 1 && end != 2 && !IsTranslation(m)) {
      // Turned, scaled, mirrored or sheared: the image of the outline, point
      // by point through the transform engine, as the result will be.
      const std::vector<tagBPOINT> pts = ArcOutlinePoints(it.circ);
      DrawPointsXf(pts, static_cast<int>(pts.size()), m, nullptr);
      continue;
    }
    // Whole figures get here only under a pure translation, so moving the centre is enough and
    // radius and angles hold.
    tagBCIRC o = (end == 1 || end == 2) ? MoveArcEnd(it.circ, m, end, X) : centreMoved(it.circ);
    DcDrawArc(&o, dc);
  }
  // Ellipses.
  for (int i = static_cast<int>(m_lists.ellipses.size()) - 1; i >= 0; --i) {
    const tagPICKELLIPSE& it = m_lists.ellipses[static_cast<std::size_t>(i)];
    if (it.kind < 0) continue;
    // An item with points of its own, or without a record in the document, is drawn from those
    // points. This also keeps a negative index away from At() below.
    if (it.nOwn > 0 || it.index < 0) {
      DrawPointsXf(it.own, static_cast<int>(FigArrayCount(it.nOwn, it.own)), m, nullptr);
      continue;
    }
    const tagFIGELLIPSE& e = m_doc.m_Ellipses.At(it.index);
    const EllipseChain outline = EllipseOutline(e);
    const int end = it.kind - FIG_ELLIPSE;
    if (end != 1 && end != 2) {
      const std::vector<tagBPOINT> pts(outline.begin(), outline.end());
      DrawPointsXf(pts, static_cast<int>(pts.size()), m, nullptr);
      continue;
    }
    // One end moved: the point in the ellipse's own frame gives the new
    // radius and parametric angle; ratio and tilt are kept.
    const int n = static_cast<int>(outline.size());
    // Without two outline points there is no end to move, and a ratio of 0 would divide by zero
    // below.
    if (n < 2 || e.ratio == 0) continue;
    const tagBPOINT q = xf(outline[end == 1 ? 0 : static_cast<std::size_t>(n - 1)]);
    // Turning by minus the tilt about the centre and dividing y by the ratio makes the ellipse a
    // circle. With centre (0, 0), tilt 90 and ratio 0.5, the point (0, 4) becomes (4, 0): radius
    // 4, angle 0.
    const double ct = std::cos(Rad(-e.tilt)), st = std::sin(Rad(-e.tilt));
    const double lx = (q.x - e.arc.cx) * ct - (q.y - e.arc.cy) * st;
    const double ly = ((q.x - e.arc.cx) * st + (q.y - e.arc.cy) * ct) / e.ratio;
    tagFIGELLIPSE moved;
    moved.arc = e.arc;
    moved.ratio = e.ratio;
    moved.tilt = e.tilt;
    moved.arc.r = std::hypot(lx, ly);
    const double t = GeoAtan2Deg(ly, lx);
    const double a0 = e.arc.start, a1 = e.arc.start + e.arc.sweep;
    double start = end == 1 ? t : a0;
    // The angles are parametric, not directions seen from the centre, so they can be subtracted
    // from the stored start and end. The sweep is brought into one turn as in MoveArcEnd.
    const double sweep = SweepWithinOneTurn((end == 1 ? a1 : t) - start);
    moved.arc.start = GeoReduceAngle(start);
    moved.arc.sweep = sweep;
    DrawEllipseChords(moved);
  }
  // Pick marks.
  for (int i = static_cast<int>(m_lists.marks.size()) - 1; i >= 0; --i) {
    const tagPICKMARK& it = m_lists.marks[static_cast<std::size_t>(i)];
    if (it.kind < 0) continue;
    const tagBPOINT p = xf(it.pt);
    DcDrawCircleMark(&p, dc);
  }
  // Dimensions.
  for (int i = static_cast<int>(m_lists.dims.size()) - 1; i >= 0; --i) {
    const tagPICKFRAME& it = m_lists.dims[static_cast<std::size_t>(i)];
    if (it.kind < 0 || it.index < 0) continue;
    const tagFIGDIM& d = m_doc.m_Dims.At(it.index);
    const int end = it.kind - FIG_DIM;
    if (end != 1 && end != 2) {
      Segment(xf(d.dimLine.p1), xf(d.dimLine.p2));
      for (int e = 0; e < 2; ++e)
        if (d.extShown[e]) Segment(xf(d.extLine[e].p1), xf(d.extLine[e].p2));
      continue;
    }
    tagBLINE l = d.dimLine;
    if (end == 1) l.p1 = xf(l.p1);
    else l.p2 = xf(l.p2);
    Segment(l.p1, l.p2);
    // The angle by which moving one end has turned the dimension line. Both extension lines are
    // turned by it about their own arrow positions, so that they keep their angle to the dimension
    // line.
    const double turn = GeoLineAngle(&l) - GeoLineAngle(&d.dimLine);
    for (int e = 0; e < 2; ++e) {
      if (!d.extShown[e]) continue;
      tagGEOMATRIX r;
      GeoMatrixInit(&r);
      tagBLINE x = d.extLine[e];
      // If no rotation can be made, the extension line keeps its direction.
      if (GeoMatrixRotate(&d.arrowPos[e], turn, &r)) GeoMatrixApplyLine(&r, &x);
      // End 1 belongs to entry 0 and end 2 to entry 1. Only the extension line at the moved end is
      // transformed as well, after its turn.
      if (e == end - 1) x = {xf(x.p1), xf(x.p2)};
      Segment(x.p1, x.p2);
    }
  }
  // Angular dimensions: the arc as circles and arcs, then the shown
  // extension lines by T.
  for (int i = static_cast<int>(m_lists.angDims.size()) - 1; i >= 0; --i) {
    const tagPICKFRAME& it = m_lists.angDims[static_cast<std::size_t>(i)];
    if (it.kind < 0 || it.index < 0) continue;
    const tagFIGANGDIM& d = m_doc.m_AngDims.At(it.index);
    const int end = it.kind - FIG_ANGDIM;
    tagBCIRC o = (end == 1 || end == 2) ? MoveArcEnd(d.dimArc, m, end, X) : centreMoved(d.dimArc);
    DcDrawArc(&o, dc);
    for (int e = 0; e < 2; ++e)
      if (d.extShown[e]) Segment(xf(d.extLine[e].p1), xf(d.extLine[e].p2));
  }
  // Leaders and balloons: their vertices.
  auto vertices = [&](std::vector<tagPICKFRAME>& list, int kind) {
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
      const tagPICKFRAME& it = list[static_cast<std::size_t>(i)];
      if (it.kind < 0 || it.index < 0) continue;
      // Balloons are read through their leader part, so one loop serves both kinds.
      const tagFIGLEADER& l = kind == FIG_LEADER
                                  ? m_doc.m_Leaders.At(it.index)
                                  : static_cast<const tagFIGLEADER&>(m_doc.m_Balloons.At(it.index));
      const std::vector<std::uint8_t>* flags =
          it.kind == kind ? nullptr : m_stretch.Find(kind, it.index);
      if (it.kind != kind && !flags) continue;
      DrawPointsXf(l.vertices, static_cast<int>(FigArrayCount(l.vertexCount, l.vertices)), m,
                   flags);
    }
  };
  vertices(m_lists.leaders, FIG_LEADER);
  vertices(m_lists.balloons, FIG_BALLOON);
  // Hatches: the element points of each loop, joined.
  for (int i = static_cast<int>(m_lists.hatches.size()) - 1; i >= 0; --i) {
    const tagPICKHATCH& it = m_lists.hatches[static_cast<std::size_t>(i)];
    if (it.kind < 0 || it.index < 0) continue;
    const tagFIGHATCH& h = m_doc.m_Hatches.At(it.index);
    // Added in 64 bits, since the sum of two large int values could overflow and slip past the
    // range test below.
    const long long endEl = static_cast<long long>(h.firstEdge) + h.edgeCount;
    // A hatch whose edges do not lie wholly within the edge table is skipped altogether.
    if (h.firstEdge < 0 || h.edgeCount <= 0 || endEl > m_doc.m_HatchEdges.Count()) continue;
    const std::vector<std::uint8_t>* flags =
        it.kind == FIG_HATCH ? nullptr : m_stretch.Find(FIG_HATCH, it.index);
    if (it.kind != FIG_HATCH && !flags) continue;
    std::vector<tagBPOINT> loop;
    std::vector<std::uint8_t> loopFlags;
    for (int e = h.firstEdge; e < endEl; ++e) {
      const tagHATCHEDGE& el = m_doc.m_HatchEdges[e];
      // The stretch marks count from the hatch's own first edge, not from the start of the common
      // table.
      const int local = e - h.firstEdge;
      loop.push_back({el.x, el.y});
      loopFlags.push_back(!flags || (static_cast<std::size_t>(local) < flags->size() &&
                                     (*flags)[static_cast<std::size_t>(local)])
                              ? 1
                              : 0);
      // An edge value of 0 ends a loop, and so does the last edge of the hatch. Seven edges with a
      // 0 at the fourth give one loop of four points and one of three.
      if (el.edge == 0 || e + 1 == endEl) {
        // The first point is repeated together with its flag, so that the closing side ends on the
        // same moved or unmoved place where the loop began.
        loop.push_back(loop.front());
        loopFlags.push_back(loopFlags.front());
        DrawPointsXf(loop, static_cast<int>(loop.size()), m, &loopFlags);
        loop.clear();
        loopFlags.clear();
      }
    }
  }
  // Curves: their control points.
  for (int i = static_cast<int>(m_lists.curves.size()) - 1; i >= 0; --i) {
    const tagPICKPATH& it = m_lists.curves[static_cast<std::size_t>(i)];
    if (it.kind < 0 || it.index < 0) continue;
    const tagFIGCURVE& c = m_doc.m_Curves.At(it.index);
    const std::vector<std::uint8_t>* flags =
        it.kind == FIG_CURVE ? nullptr : m_stretch.Find(FIG_CURVE, it.index);
    if (it.kind != FIG_CURVE && !flags) continue;
    // The curve the transform will make: its control points moved (all or
    // the marked ones) and its points computed again.
    tagFIGCURVE moved;
    // Only what defines the curve is copied. The computed points are left out because they belong
    // to the old control points.
    moved.kind = c.kind;
    moved.closed = c.closed;
    moved.divisions = c.divisions;
    const std::size_t n = FigArrayCount(c.nControl, c.control);
    moved.control.assign(c.control.begin(), c.control.begin() + static_cast<std::ptrdiff_t>(n));
    moved.nControl = static_cast<std::int32_t>(n);
    for (std::size_t k = 0; k < n; ++k)
      if (!flags || (k < flags->size() && (*flags)[k]))
        m_xform->XformPoint(m, moved.control[k], &moved.control[k]);
    const std::size_t done = CurveBuildPoints(&moved) > 0
                                 ? FigArrayCount(moved.nComputed, moved.computed)
                                 : 0;
    if (done < 2) {
      // Fewer than two computed points: the control polygon is drawn instead. It takes the
      // original control points, since DrawPointsXf transforms them itself and moved.control would
      // be transformed twice.
      DrawPointsXf(c.control, static_cast<int>(n), m, flags);
      continue;
    }
    for (std::size_t k = 1; k < done; ++k) Segment(moved.computed[k - 1], moved.computed[k]);
  }
}

// ---- part placement ------------------------------------------------------------------------------------

void TempFigures::SetPlacementRatio(double x, double y) {
  PartPlacement& P = placement;
  P.placementRatio = x != 0 ? std::fabs(y / x) : 1.0;
  // Ratios within 0.001 of 1 count as equal factors, so PlacePartArc keeps arcs as arcs: factors 2
  // and 2.001 give 1.0005 and no ellipse.
  P.ratioNotOne = std::fabs(P.placementRatio - 1.0) >= 0.001;
}

// For angle 0 the sine and cosine are still set to 0 and 1, so the stored values describe no
// rotation and nothing is left from an earlier angle.
void TempFigures::SetPlacementRotation(double angle) {
  PartPlacement& P = placement;
  if (angle == 0) {
    P.rotationOn = false;
    P.rotSin = 0;
    P.rotCos = 1;
    return;
  }
  P.rotationOn = true;
  P.rotSin = std::sin(Rad(angle));
  P.rotCos = std::cos(Rad(angle));
}

// Turns first and adds the origin afterwards. A null origin is for plain vectors such as
// refOffset. The result is built in a local copy, so out may point to v itself.
void TempFigures::RotateByPlacement(tagBPOINT* out, const tagBPOINT* origin,
                                    const tagBPOINT& v) const {
  const PartPlacement& P = placement;
  tagBPOINT r = v;
  if (P.rotationOn) r = {v.x * P.rotCos - v.y * P.rotSin, v.x * P.rotSin + v.y * P.rotCos};
  if (origin) {
    r.x += origin->x;
    r.y += origin->y;
  }
  *out = r;
}

// With a current scale of 0.5 and length unit 1, a length of 3 becomes 6 and then 60. A scale of 0
// leaves the length undivided.
double TempFigures::UnitToDrawingLength(double length) const {
  if (m_doc.m_dCurScale != 0) length /= m_doc.m_dCurScale;
  if (m_doc.m_nLengthUnit == 1) length *= 10;
  else if (m_doc.m_nLengthUnit == 2) length *= 1000;
  return length;
}

double TempFigures::PartScaleLength(double length) const {
  return length * std::fabs(placement.fx);
}

void TempFigures::SetupPartPlacement() {
  PartPlacement& P = placement;
  const double s = m_doc.m_dCurScale;
  const double p = P.partScale;
  // The scales count only if both differ from 1. A current scale of 0.5 and a part scale of 0.25
  // give 2, which halves both factors.
  P.scaleRatio = (s != 1.0 && p != 1.0 && p != 0) ? s / p : 1.0;
  // A current scale of 0 would give a ratio of 0, by which the next lines divide.
  if (P.scaleRatio == 0) P.scaleRatio = 1.0;
  P.fx = P.xFactor / P.scaleRatio;
  P.fy = P.yFactor / P.scaleRatio;
  SetPlacementRatio(P.fx, P.fy);
  P.scaledFrame1 = {P.frame1.x * P.fx, P.frame1.y * P.fy};
  P.scaledFrame2 = {P.frame2.x * P.fx, P.frame2.y * P.fy};
  // A negative factor swaps the scaled corners, so the size needs the absolute value.
  P.width = std::fabs(P.scaledFrame2.x - P.scaledFrame1.x);
  P.height = std::fabs(P.scaledFrame2.y - P.scaledFrame1.y);
  const tagBPOINT mid{(P.scaledFrame1.x + P.scaledFrame2.x) / 2,
                      (P.scaledFrame1.y + P.scaledFrame2.y) / 2};
  // A negative code puts the reference point at the centre of the frame; other codes need the
  // width and height worked out above.
  if (P.refCode < 0) {
    P.ref = mid;
  } else {
    tagBPOINT off;
    GeoAnchorOffset(P.width, P.height, P.refCode, &off);
    // The anchor: the centre less the anchor-to-centre vector.
    P.ref = {mid.x - off.x, mid.y - off.y};
  }
  // MapPartPoint subtracts the reference point, so taking 5 off it moves the part by +5. The
  // offset is applied before the rotation and therefore turns with the part.
  P.ref.x -= UnitToDrawingLength(P.xOffset);
  P.ref.y -= UnitToDrawingLength(P.yOffset);
  P.angle = AngleConventionSign(P.angleSetting);
  // With the axis angle on, the rotation includes it while P.angle keeps the angle without it.
  // This must come before the next line, which already uses the rotation.
  SetPlacementRotation(IsAxisAngleOn(Context()) ? AngleWithAxis(Context(), 1, P.angle) : P.angle);
  RotateByPlacement(&P.refOffset, nullptr, {P.ref.x - mid.x, P.ref.y - mid.y});
}

void TempFigures::MapPartPoint(const tagBPOINT& in, tagBPOINT* out) {
  if (mapPartPoint) {
    mapPartPoint(in, out);
    return;
  }
  const PartPlacement& P = placement;
  // The reference point lands on P.point. With factors 2, reference point (4, 0), P.point (100,
  // 50) and no rotation, (3, 1) is scaled to (6, 2) and ends at (102, 52).
  RotateByPlacement(out, &P.point, {in.x * P.fx - P.ref.x, in.y * P.fy - P.ref.y});
}

int TempFigures::PlacePartArc(const tagBCIRC& arc) {
  if (placePartArc) return placePartArc(arc);
  DrawContext* dc = Context();
  const PartPlacement& P = placement;
  tagBPOINT c;
  MapPartPoint({arc.cx, arc.cy}, &c);
  // The angle is recovered from sine and cosine because P.angle may lack the axis angle that the
  // rotation includes.
  const double rot = P.rotationOn ? GeoAtan2Deg(P.rotSin, P.rotCos) : 0.0;
  const bool full = std::fabs(arc.sweep - 360.0) < GEO_TOL;
  if (!P.ratioNotOne) {
    tagBCIRC o{c.x, c.y, PartScaleLength(arc.r), full ? arc.start : GeoReduceAngle(arc.start + rot),
               arc.sweep};
    if (dc) DcDrawArc(&o, dc);
    return 1;
  }
  tagFIGELLIPSE e;
  // The start angle is left unturned, as the tilt carries the rotation of the ellipse.
  e.arc = {c.x, c.y, PartScaleLength(arc.r), arc.start, arc.sweep};
  e.ratio = P.placementRatio;
  e.tilt = rot;
  // Written as !(r > 0) so that a NaN radius is refused along with zero and negative ones.
  if (!(e.arc.r > 0) || !std::isfinite(e.arc.r)) return 0;
  const std::size_t n0 = m_doc.m_TempLines.size();
  m_doc.BuildEllipsePoints(&e, -1);
  // Must be tested before the resize below; an ellipse that yields no chords is reported as 0.
  const bool drawn = m_doc.m_TempLines.size() > n0;
  for (std::size_t i = n0; i < m_doc.m_TempLines.size(); ++i)
    Segment(m_doc.m_TempLines[i].p1, m_doc.m_TempLines[i].p2);
  m_doc.m_TempLines.resize(n0);
  return drawn ? 1 : 0;
}

// Returns 0 only when an arc could not be placed. Having no context, or leaving out the rest above
// the line limit, counts as success.
int TempFigures::DrawTempFiguresAsPart() {
  DrawContext* dc = Context();
  if (!dc) return 1;
  auto map = [&](const tagBPOINT& p) {
    tagBPOINT q;
    MapPartPoint(p, &q);
    return q;
  };
  const int nLines = LineCount();
  for (int i = nLines - 1; i >= 0; --i) {
    const tagBLINE l = m_doc.m_TempLines[static_cast<std::size_t>(i)];
    Segment(map(l.p1), map(l.p2));
  }
  if (nLines > kTempLineDrawLimit) return 1;
  for (int i = ArcCount() - 1; i >= 0; --i) {
    const tagBCIRC a = m_doc.m_TempCircles[static_cast<std::size_t>(i)];
    // Arcs that shrink to nothing are passed over, as PlacePartArc could report them as a failure
    // and end the drawing.
    if (PartScaleLength(a.r) < GEO_TOL) continue;
    if (!PlacePartArc(a)) return 0;
  }
  for (int i = PointCount() - 1; i >= 0; --i) {
    const tagBPOINT p = map(m_doc.m_TempPoints[static_cast<std::size_t>(i)]);
    DcDrawCircleMark(&p, dc);
  }
  DcSelectStylePen(dc, static_cast<int>(PenStyle::Dot));
  for (int i = static_cast<int>(dottedLines.size()) - 1; i >= 0; --i) {
    const tagBLINE l = dottedLines[static_cast<std::size_t>(i)];
    Segment(map(l.p1), map(l.p2));
  }
  int result = 1;
  for (int i = static_cast<int>(dottedArcs.size()) - 1; i >= 0; --i) {
    const tagBCIRC a = dottedArcs[static_cast<std::size_t>(i)];
    if (PartScaleLength(a.r) < GEO_TOL) continue;
    if (!PlacePartArc(a)) {
      // Leaves the loop instead of returning, as the dotted pen is selected here and the solid one
      // must be put back first. The return in the solid arc loop above comes before the pen
      // change.
      result = 0;
      break;
    }
  }
  DcSelectStylePen(dc, static_cast<int>(PenStyle::Solid));
  return result;
}

// Both hooks are optional. The scale hook runs before either way of drawing; the temporary figures
// are drawn only if drawPartFigures is not set or returns zero.
int TempFigures::DrawTempFiguresAsPartScaled() {
  if (setPartScale) setPartScale(nullptr);
  if (drawPartFigures && drawPartFigures()) return 1;
  return DrawTempFiguresAsPart();
}

}  // namespace tv
