// The snap engine.

#include "cad/engine/snap.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "cad/engine/axis_angle.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/draw_context.h"
#include "cad/engine/grid_lattice.h"
#include "cad/engine/pick.h"
#include "cad/engine/pick_intersect.h"
#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_points.h"
#include "cad/model/line_view.h"
#include "cad/model/record_ops.h"
#include "common/geometry/geo_arc.h"
#include "common/geometry/geo_intersect.h"
#include "common/geometry/paper.h"

namespace tv {
namespace {

// Turns a raw cursor or click position into the point a command works with. PrepareClickPoint
// handles the two-click modes and may hold a click back as a pending first point; GetSnappedPoint
// takes the final point through ResolveSnap and adds the offset. ResolveSnap dispatches on the
// snap mode, and the mode methods that find nothing mostly end in Fallback, which tries the paper
// corners. The searches read cursorPoint rather than a parameter, so it must be set before they
// run. The engine's pick cycle and the nCross counters persist between calls, which lets a
// repeated call go on to the next candidate.
int ChainCount(const std::vector<tagBPOINT>& pts, std::int32_t n) {
  return static_cast<int>(FigArrayCount(n, pts));
}

// Pair kinds of the intersection cycle: the kinds of the first and of the
// second entity.
enum EntKind { kLine, kCircle, kEllipse, kCurve };
struct PairKind {
  EntKind first, second;
};
// The order within a pair matters to Crossings: when a chain (ellipse or curve) meets a line or a
// circle, the chain comes first, and a line comes before a circle. A pair listed the other way
// round would match no branch there and yield no crossings.
constexpr PairKind kPairs[11] = {
    {kLine, kLine},  // 0 unused
    {kLine, kLine},     {kLine, kCircle},    {kEllipse, kLine}, {kCurve, kLine},
    {kCircle, kCircle}, {kEllipse, kCircle}, {kCurve, kCircle}, {kEllipse, kEllipse},
    {kEllipse, kCurve}, {kCurve, kCurve},
};
// Pairs whose two sides have the same kind. For them the second index has to stay above the first,
// or an entity would be crossed with itself and each couple would be visited twice.
bool SameKindPair(int pair) { return pair == 1 || pair == 5 || pair == 8 || pair == 10; }

// Gives the first entity of kind k near the query point, searching from index start, or a negative
// value when there is none. SearchPair steps through the candidates by passing the last hit plus
// one.
int FindOfKind(EntKind k, const PickQuery& q, int start) {
  switch (k) {
    case kLine:
      return FindAnyLineNear(q, start);
    case kCircle:
      return FindCircleNear(q, start);
    case kEllipse:
      return FindEllipseNear(q, start);
    case kCurve:
      return FindCurveNear(q, start);
  }
  return -1;
}

// One entity of the intersection search: a segment, an arc or a chain.
struct Ent {
  EntKind kind;
  tagBLINE line{};
  tagBCIRC circ{};
  // Points into outline for an ellipse and into the document's own curve record for a curve, so it
  // holds for as long as that storage is left unchanged. It stays null for lines and circles.
  const tagBPOINT* pts = nullptr;
  int n = 0;
  EllipseChain outline;  // keeps an ellipse's points alive
};

Ent LoadEnt(CDrawDoc& doc, EntKind k, int index) {
  Ent e;
  e.kind = k;
  switch (k) {
    case kLine:
      e.line = DocLines(doc)[index].line;
      break;
    case kCircle:
      e.circ = doc.m_Circles[index].circ;
      break;
    case kEllipse: {
      e.outline = EllipseOutline(doc.m_Ellipses[index]);
      e.pts = e.outline.data();
      e.n = static_cast<int>(e.outline.size());
      break;
    }
    case kCurve: {
      const tagFIGCURVE& c = doc.m_Curves[index];
      e.pts = c.computed.data();
      // Uses the count that ChainCount derives from both the recorded number and the stored array,
      // instead of taking nComputed by itself.
      e.n = ChainCount(c.computed, c.nComputed);
      break;
    }
  }
  return e;
}

// Every crossing of the two entities, in order.
void Crossings(const Ent& a, const Ent& b, PointList* out) {
  const bool chainA = a.kind == kEllipse || a.kind == kCurve;
  const bool chainB = b.kind == kEllipse || b.kind == kCurve;
  tagBPOINT p[2];
  if (a.kind == kLine && b.kind == kLine) {
    // Both segments are tested as they stand, without being extended. Crossings of extended lines
    // are the business of VirtualIntersection.
    if (GeoIntersectLines(&a.line, &b.line, &p[0]) != GEO_CROSS_NONE) out->push_back(p[0]);
  } else if (a.kind == kLine && b.kind == kCircle) {
    const int n = GeoIntersectLineArc(&a.line, &b.circ, p);
    for (int i = 0; i < n; ++i) out->push_back(p[i]);
  } else if (a.kind == kCircle && b.kind == kCircle) {
    const int n = GeoIntersectArcs(&a.circ, &b.circ, p);
    for (int i = 0; i < n; ++i) out->push_back(p[i]);
  } else if (chainA && b.kind == kLine) {
    // The line is passed as a chain of two points, so the polyline routine serves for it as well.
    const tagBPOINT two[2] = {b.line.p1, b.line.p2};
    CmdIntersectPolylines(2, a.n, a.pts, two, nullptr, out);
  } else if (chainA && b.kind == kCircle) {
    CmdIntersectPolylineArc(nullptr, a.n, a.pts, &b.circ, out);
  } else if (chainA && chainB) {
    CmdIntersectPolylines(b.n, a.n, a.pts, b.pts, nullptr, out);
  }
}

}  // namespace

// Rounds an angle in degrees to the nearest multiple of 45, with a result from 0 to 315. The
// sectors include their lower bound: 22.5 gives 45, while -22.5 gives 0. For example, 350 becomes
// -10 and gives 0, and -30 gives 315.
double SnapEighthAngle(double a) {
  // Into (-180, 180].
  a = std::fmod(a, 360.0);
  if (a > 180.0) a -= 360.0;
  else if (a <= -180.0) a += 360.0;
  if (a >= -22.5 && a < 22.5) return 0;
  if (a >= 22.5 && a < 67.5) return 45;
  if (a >= 67.5 && a < 112.5) return 90;
  if (a >= 112.5 && a < 157.5) return 135;
  // The sector around 180 is split by the wrap, so it is tested from both sides: 170 and -170 both
  // give 180.
  if (a >= 157.5 || a < -157.5) return 180;
  if (a < -112.5) return 225;
  if (a < -67.5) return 270;
  return 315;
}

namespace {

// The modes a SnapEngine can start in: those that need no pending state.
bool IsStartMode(int mode) {
  switch (mode) {
    case kSnapFree:
    case kSnapEndOrCross:
    case kSnapMidPoint:
    case kSnapOnFigure:
    case kSnapGrid:
    case kSnapCircleEighth:
    case kSnapTextPoint:
    case kSnapCentre:
      return true;
    default:
      return false;
  }
}

}  // namespace

SnapEngine::SnapEngine(CommandEngine& engine)
    : m_engine(engine), m_doc(engine.Doc()), m_state(engine.Settings().snap) {
  // A value from the settings that names no such mode (or one that needs
  // a pending first point) leaves the default.
  const int mode = m_state.nSnapMode;
  if (!IsStartMode(mode)) return;
  modes.nSnapMode = mode;
  // A one-shot mode returns to free point or end point, whichever was
  // taken last; a lasting mode of another kind keeps the default.
  if (mode == kSnapFree || mode == kSnapEndOrCross) modes.nStickySnapMode = mode;
  modes.bGridSnap = m_state.bGridSnap != 0 || mode == kSnapGrid ? 1 : 0;
}

// Writes the modes back to the shared settings, from which the next SnapEngine starts.
SnapEngine::~SnapEngine() { StoreSettings(); }

void SnapEngine::StoreSettings() const {
  // While a one-shot mode is active the mode it will return to is stored, so the one-shot itself
  // does not become the starting mode of the next session.
  m_state.nSnapMode = modes.bSnapOnce ? modes.nStickySnapMode : modes.nSnapMode;
  m_state.bGridSnap = modes.bGridSnap;
}

void SnapEngine::Attach() {
  EngineHooks& h = m_engine.Hooks();
  // PrepareClickPoint returns 0 when it has kept the click as a pending first point, so the hook
  // answers true for a click that was used up and false for one that goes on to the command.
  h.prepareClickPoint = [this] { return PrepareClickPoint() == 0; };
  h.clearPendingSnap = [this] { ClearPendingFirst(); };
  h.snapAreaCorner = [this] {
    tagBPOINT p;
    // An area corner is snapped without consuming a one-shot mode or moving the engine's pick
    // cycle. The result goes to a local because ResolveSnap writes its output while it still reads
    // the cursor by reference.
    ResolveSnapKeepCycle(m_engine.State().clickPoint, &p);
    m_engine.State().clickPoint = p;
  };
}

// Derives the two search lengths from the view: the snap radius is the aperture in drawing units,
// so it has to be updated when the zoom changes. For example, 8 pixels at 4 pixels per unit give a
// radius of 2.
void SnapEngine::UpdateTolerances(const tagBLINE& paper, double pixelsPerUnit, int aperturePixels) {
  SetPaperRect(paper);
  // A zero, negative or non-finite scale leaves the previous radius in place; dividing by it would
  // give a useless one.
  if (pixelsPerUnit > 0 && std::isfinite(pixelsPerUnit))
    m_engine.snapRadius = aperturePixels / pixelsPerUnit;
  const double w = std::fabs(paper.p2.x - paper.p1.x), h = std::fabs(paper.p2.y - paper.p1.y);
  // Four times the half perimeter is longer than the paper's diagonal, so a ray of this length
  // crosses the whole sheet from a point on it. A 420 by 297 sheet gives 2868. A rectangle without
  // extent keeps the old length.
  if (w + h > 0) m_engine.longLineLength = 4.0 * (w + h);
}

tagBLINE SnapEngine::PaperRect() const {
  // A rectangle given through UpdateTolerances takes precedence over the size that follows from
  // the document's paper number.
  if (m_paperSet) return m_paper;
  tagBLINE r{};
  PaperGetSize(m_doc.m_nPaper, &r);
  return r;
}

// Installs the lattice as the grid hook, or removes the hook when grid is null. The pointers are
// captured, not the objects, so grid and dc must stay alive while the hook is installed.
void SnapEngine::UseGridLattice(const tagGRID* grid, const DrawContext* dc) {
  if (!grid) {
    m_hooks.gridSnapPoint = nullptr;
    return;
  }
  m_hooks.gridSnapPoint = [grid, dc](const tagBPOINT& p, tagBPOINT* out, int force) {
    const DrawContext* c = dc;
    // Without a draw context the point comes back unchanged and reports no grid hit.
    if (!c) {
      *out = p;
      return 0;
    }
    return GridSnapPoint(&p, grid, c, out, force);
  };
}

double SnapEngine::Radius() const { return m_engine.snapRadius; }
double SnapEngine::LongLine() const { return m_engine.longLineLength; }
bool SnapEngine::Near(const tagBPOINT& a, const tagBPOINT& b) const {
  return GeoPointsNear(&a, &b, Radius()) != 0;
}

void SnapEngine::Mark(const tagBPOINT& pt, int kind, bool draw) {
  if (m_hooks.pickMark) m_hooks.pickMark(pt, kind, draw);
}

// Tells whether the spatial index may be used, and first discards what it holds if a change
// happened that the document did not report. Without a change counter there is no way to notice
// such changes, so the searches do without the index.
bool SnapEngine::Indexed() {
  if (!m_hooks.changeCounter) return false;
  const std::uint64_t stamp = m_hooks.changeCounter();
  const std::uint64_t own = m_doc.ChangeCounter();
  // If both counters go from 7 to 8, the document made the change itself and the index is kept. If
  // the hook's counter goes to 8 while the document's stays at 7, the source is unknown and
  // everything is invalidated.
  if (stamp != m_indexStamp) {
    // The document's own counter (it moved with the stamp): the index
    // follows the document's change reports.  Anyone else's: whatever
    // moved is unknown.
    if (stamp != own || own == m_docStamp) FigSpatialIndex::Of(m_doc).InvalidateAll();
    m_indexStamp = stamp;
  }
  // Updated on each call, even when the stamp has not moved, since the next comparison needs the
  // document's counter as it was last seen.
  m_docStamp = own;
  return true;
}

PickQuery SnapEngine::Query(const tagBPOINT& p) {
  PickQuery q;
  q.doc = &m_doc;
  q.pt = p;
  q.radius = Radius();
  q.rayLength = LongLine();
  q.useIndex = Indexed();
  return q;
}

// Null means that the index cannot answer and the caller must walk the whole store; an empty list
// means that nothing is near. The result points to m_cand, which the next call overwrites.
const std::vector<int>* SnapEngine::Candidates(int kind, const tagBPOINT& p) {
  if (!Indexed()) return nullptr;
  if (!FigSpatialIndex::Of(m_doc).Candidates(m_doc, kind, p, Radius(), &m_cand)) return nullptr;
  return &m_cand;
}

int SnapEngine::FindLine(const tagBPOINT& p, int start) { return FindAnyLineNear(Query(p), start); }

// Converts a length typed in the document's unit to drawing units, unless a hook does it. With
// scale 0.5 and unit 1, a value of 3 becomes 6 and then 60.
double SnapEngine::UnitToDrawingLength(double v) const {
  if (m_hooks.unitToDrawingLength) return m_hooks.unitToDrawingLength(v);
  // A scale of zero is skipped, which avoids the division and treats the value as unscaled.
  if (m_doc.m_dCurScale != 0) v /= m_doc.m_dCurScale;
  if (m_doc.m_nLengthUnit == 1) v *= 10.0;
  else if (m_doc.m_nLengthUnit == 2) v *= 1000.0;
  return v;
}

// ---- GetSnappedPoint ---------------------------------------------------------------------------

int SnapEngine::GetSnappedPoint(tagBPOINT* out, const tagBPOINT& cursor) {
  int result;
  // PrepareClickPoint has already replaced the click point by the midpoint of the two clicks, so
  // it is taken as it is; snapping again could move it away.
  if (modes.nPendingSnap == kSnapTwoPoints) {
    *out = m_engine.State().clickPoint;
    // Unless the mode repeats, it ends here and not in PrepareClickPoint, because this branch
    // still has to recognise it.
    if (!bPendingRepeat) modes.nPendingSnap = 0;
    result = 0;
  } else {
    result = ResolveSnap(out, true, cursor);
  }
  if (modes.bDimEndSnap && modes.bDimEndOnce) modes.bDimEndSnap = 0;
  if (modes.nOffsetMode != 0) {
    // The mark shows the base point while the dialog asks for the offset, and is taken away once
    // the dialog returns.
    Mark(*out, 0, true);
    double dx = modes.OffsetDx, dy = modes.OffsetDy;
    int r;
    if (m_hooks.offsetDialog) r = m_hooks.offsetDialog(*out, &dx, &dy);
    else r = m_engine.Host().RunDialog(kDlgOffset);
    // Offset mode 1 serves one point; other non-zero values stay on and ask again for the next
    // one.
    if (modes.nOffsetMode == 1) modes.nOffsetMode = 0;
    Mark(*out, 0, false);
    if (r == 1) {
      // The offset is remembered as entered, before the rotation below, so the next dialog starts
      // from those values and the axis angle is not applied twice.
      modes.OffsetDx = dx;
      modes.OffsetDy = dy;
      if (dx != 0 || dy != 0) {
        // With a turned axis the offset is meant along that axis and is rotated into drawing
        // directions. At an axis angle of 90 degrees, an offset of (10, 0) becomes (0, 10).
        if (IsAxisAngleOn(m_dc)) {
          const double a = GetAxisAngle(m_dc) / GEO_DEG_PER_RAD;
          const double c = std::cos(a), s = std::sin(a);
          const double rx = c * dx - s * dy, ry = s * dx + c * dy;
          dx = rx;
          dy = ry;
        }
        out->x += UnitToDrawingLength(dx);
        out->y += UnitToDrawingLength(dy);
      }
    } else if (r == 2) {
      modes.OffsetDx = 0;
      modes.OffsetDy = 0;
    }
  }
  return result;
}

// ---- ResolveSnap --------------------------------------------------------------------------------

int SnapEngine::ResolveSnap(tagBPOINT* out, bool bFinal, const tagBPOINT& cursor) {
  *out = cursor;
  // Kept in a local because a one-shot mode is switched off in modes before the second switch
  // runs, and that switch must still see the mode the click was made in.
  const int mode = modes.nSnapMode;
  int kind = 0;
  switch (mode) {
    case kSnapFree: {
      const int i = m_engine.PickEntity(cursor, FIG_POINT, &kind);
      if (i >= 0) {
        *out = m_doc.m_Marks[i].pos;
        return 1;
      }
      return Fallback(out, cursor);
    }
    case kSnapEndOrCross: {
      // FindEndPoint and FindIntersection search around cursorPoint, so it is set before they are
      // called.
      cursorPoint = cursor;
      m_engine.Pick().cursor = cursor;
      // The order is the priority: end points, then crossings, then point entities, then the grid
      // if it is on, and last the paper corners.
      if (FindEndPoint(out)) return 1;
      if (FindIntersection(out)) return 1;
      const int i = m_engine.PickEntity(cursor, FIG_POINT, &kind);
      if (i >= 0) {
        *out = m_doc.m_Marks[i].pos;
        return 1;
      }
      *out = cursor;
      if (modes.bGridSnap) return GridRule(out, cursor, mode);
      return Fallback(out, cursor);
    }
    case kSnapGrid:
      return GridRule(out, cursor, mode);
    default:
      break;
  }
  // A preview (bFinal false) leaves the one-shot mode alone; the final point uses it up, whether
  // or not the search below succeeds.
  if (bFinal && modes.bSnapOnce) {
    modes.nSnapMode = modes.nStickySnapMode;
    modes.bSnapOnce = 0;
  }
  switch (mode) {
    case kSnapCentre:
      return SnapCentre(out, cursor);
    case kSnapVirtualCross:
      cursorPoint = cursor;
      m_engine.Pick().cursor = cursor;
      if (modes.bPendingFirst) {
        if (bFinal) {
          // The pending mark has to be cleared before nPendingSnap is reset, since
          // ClearPendingFirst reads the mode to choose the kind of mark to erase. nPendingLine
          // survives this and is still used by VirtualIntersection.
          ClearPendingFirst();
          if (!bPendingRepeat) modes.nPendingSnap = 0;
        }
        if (VirtualIntersection(out)) return 1;
      }
      *out = cursor;
      return Fallback(out, cursor);
    case kSnapTextPoint:
      return SnapTextPoint(out, cursor);
    case kSnapOnFigure:
      return SnapOnFigure(out, cursor);
    case kSnapCircleEighth:
      return SnapCircleEighth(out, cursor);
    case kSnapMidPoint:
      return SnapMidPoint(out, cursor);
    default:
      return Fallback(out, cursor);
  }
}

// Resolves a point without side effects on the engine's pick position: slot and next are put back
// afterwards, and bFinal is false, so a one-shot mode stays active.
int SnapEngine::ResolveSnapKeepCycle(const tagBPOINT& cursor, tagBPOINT* out) {
  PickCycle& c = m_engine.Pick();
  const int slot = c.slot, next = c.next;
  const int r = ResolveSnap(out, false, cursor);
  c.slot = slot;
  c.next = next;
  return r;
}

// Last resort of the modes: restarts from the raw cursor, discarding what a failed search may have
// written to out, and accepts a paper corner if one is near.
int SnapEngine::Fallback(tagBPOINT* out, const tagBPOINT& cursor) {
  *out = cursor;
  cursorPoint = cursor;
  return SnapToPaperCorner(out);
}

int SnapEngine::GridRule(tagBPOINT* out, const tagBPOINT& cursor, int mode) {
  tagBPOINT node = cursor;
  const int g = m_hooks.gridSnapPoint ? m_hooks.gridSnapPoint(cursor, &node, 0) : 0;
  // In grid mode the node is taken however far it lies from the cursor. In the other modes it has
  // to lie within the snap radius, or the paper corners are tried.
  if (mode == kSnapGrid) {
    *out = node;
    return g;
  }
  if (g && Near(node, cursor)) {
    *out = node;
    return 1;
  }
  return Fallback(out, cursor);
}

int SnapEngine::SnapToGridIfOn(const tagBPOINT& cursor, tagBPOINT* out) {
  // When grid snap is off, out is not written; the caller keeps whatever it held.
  if (!modes.bGridSnap) return 0;
  tagBPOINT node = cursor;
  const int g = m_hooks.gridSnapPoint ? m_hooks.gridSnapPoint(cursor, &node, 0) : 0;
  if (modes.nSnapMode == kSnapGrid || (g && Near(node, cursor))) {
    *out = node;
    return g;
  }
  *out = cursor;
  return 0;
}

// Searches around cursorPoint and writes out in both cases. The first corner within the radius
// wins, even if a later one is closer.
int SnapEngine::SnapToPaperCorner(tagBPOINT* out) {
  tagBLINE r = PaperRect();
  GeoNormalizeRect(&r);
  const tagBPOINT corners[4] = {r.p1, r.p2, {r.p1.x, r.p2.y}, {r.p2.x, r.p1.y}};
  for (const tagBPOINT& c : corners) {
    if (Near(c, cursorPoint)) {
      *out = c;
      return 1;
    }
  }
  *out = cursorPoint;
  return 0;
}

// ---- the modes ----------------------------------------------------------------------------------

int SnapEngine::SnapCentre(tagBPOINT* out, const tagBPOINT& cursor) {
  int kind = 0;
  const int i = m_engine.PickEntity(cursor, FIG_CIRCLE | FIG_ELLIPSE, &kind);
  if (i >= 0) {
    const tagBCIRC& c = kind == FIG_CIRCLE ? m_doc.m_Circles[i].circ : m_doc.m_Ellipses[i].arc;
    *out = {c.cx, c.cy};
    return 1;
  }
  return Fallback(out, cursor);
}

int SnapEngine::SnapTextPoint(tagBPOINT* out, const tagBPOINT& cursor) {
  int kind = 0;
  const int i = m_engine.PickEntity(cursor, FIG_TEXT, &kind);
  if (i >= 0) {
    tagBPOINT frame[5];
    m_doc.GetTextFrame(&m_doc.m_Texts[i], frame);
    // Tries the nine alignment points of the text frame from code 8 down to 0. On small text
    // several may lie within the radius, and then the highest code wins.
    for (int code = 8; code >= 0; --code) {
      tagBPOINT p;
      TextFramePoint(frame, TextHAlignFromCode(code), TextVAlignFromCode(code), &p);
      if (Near(p, cursor)) {
        *out = p;
        return 1;
      }
    }
  }
  return Fallback(out, cursor);
}

int SnapEngine::SnapOnFigure(tagBPOINT* out, const tagBPOINT& cursor) {
  int kind = 0;
  const int i = m_engine.PickEntity(cursor, kOnFigureMask, &kind);
  if (i < 0) return Fallback(out, cursor);
  // ProjectToPointChain measures from cursorPoint, which this mode has not set so far.
  cursorPoint = cursor;
  switch (kind) {
    case FIG_LINE: {
      const tagBLINE line = DocLines(m_doc)[i].line;
      GeoPerpendicularFoot(&cursor, &line, out);
      break;
    }
    case FIG_CIRCLE:
      GeoProjectToCircle(&cursor, &m_doc.m_Circles[i].circ, out);
      break;
    case FIG_ELLIPSE: {
      const EllipseChain outline = EllipseOutline(m_doc.m_Ellipses[i]);
      ProjectToPointChain(outline.data(), static_cast<int>(outline.size()), out);
      break;
    }
    case FIG_CURVE: {
      const tagFIGCURVE& c = m_doc.m_Curves[i];
      ProjectToPointChain(c.computed.data(), ChainCount(c.computed, c.nComputed), out);
      break;
    }
    default:
      break;
  }
  return 1;
}

int SnapEngine::SnapCircleEighth(tagBPOINT* out, const tagBPOINT& cursor) {
  int kind = 0;
  const int i = m_engine.PickEntity(cursor, FIG_CIRCLE | FIG_ELLIPSE, &kind);
  if (i < 0) return Fallback(out, cursor);
  if (kind == FIG_CIRCLE) {
    const tagBCIRC& c = m_doc.m_Circles[i].circ;
    const tagBPOINT centre{c.cx, c.cy};
    const double axis = IsAxisAngleOn(m_dc) ? GetAxisAngle(m_dc) : 0.0;
    // The eighths are counted from the turned axis: its angle is subtracted before rounding and
    // added again after it. With an axis of 30 and the cursor at 80 degrees, 50 rounds to 45 and
    // the point lies at 75.
    const double q = SnapEighthAngle(GeoAngleTo(&centre, &cursor) - axis);
    GeoCircPointAt(&c, q + axis, out);
    return 1;
  }
  const tagFIGELLIPSE& e = m_doc.m_Ellipses[i];
  const tagBPOINT centre{e.arc.cx, e.arc.cy};
  const double a = e.arc.r, b = e.arc.r * e.ratio;
  // An ellipse offers just the ends of its two axes, in pairs: 0 and 180 at the major radius, 90
  // and 270 at the radius times ratio. Unlike the circle, it snaps when one of them is within the
  // radius.
  const double angles[4] = {0, 180, 90, 270};
  const double radii[4] = {a, a, b, b};
  for (int k = 0; k < 4; ++k) {
    tagBPOINT p;
    GeoPolarPoint(&centre, e.tilt + angles[k], radii[k], &p);
    if (Near(p, cursor)) {
      *out = p;
      return 1;
    }
  }
  return Fallback(out, cursor);
}

int SnapEngine::SnapMidPoint(tagBPOINT* out, const tagBPOINT& cursor) {
  int kind = 0;
  const int i = m_engine.PickEntity(cursor, kMidPointMask, &kind);
  if (i < 0) return Fallback(out, cursor);
  if (kind == FIG_LINE) {
    const tagBLINE line = DocLines(m_doc)[i].line;
    GeoLineMidpoint(&line, out);
    return 1;
  }
  if (kind == FIG_CIRCLE) {
    const tagBCIRC& c = m_doc.m_Circles[i].circ;
    // A full circle has no ends and therefore no middle.
    if (c.sweep == 360.0) return Fallback(out, cursor);
    tagBPOINT s, e;
    GeoArcStartPoint(&c, &s);
    GeoArcEndPoint(&c, &e);
    // Picking an arc near one of its ends gives the centre; picking it elsewhere gives the middle
    // of the arc. Partial ellipses follow the same rule below.
    if (Near(s, cursor) || Near(e, cursor)) *out = {c.cx, c.cy};
    else GeoArcMidPoint(&c, out);
    return 1;
  }
  // An ellipse.
  const tagFIGELLIPSE& el = m_doc.m_Ellipses[i];
  const EllipseChain pts = EllipseOutline(el);
  const int n = static_cast<int>(pts.size());
  if (el.arc.sweep == 360.0 || n < 2) return Fallback(out, cursor);
  const tagBPOINT centre{el.arc.cx, el.arc.cy};
  if (Near(pts[0], cursor) || Near(pts[n - 1], cursor)) {
    *out = centre;
    return 1;
  }
  tagBLINE ray;
  // The middle is where a ray from the centre at half the sweep meets the outline. With tilt 10,
  // start 0 and sweep 90 the ray runs at 55 degrees.
  GeoLineFromPointAngle(&centre, el.tilt + el.arc.start + el.arc.sweep / 2.0, LongLine(), &ray);
  // The search starts at the middle of the chain and runs to its end: with 9 points the first
  // segment tested joins points 4 and 5.
  for (int k = (n - 1) / 2; k + 1 < n; ++k) {
    const tagBLINE seg{pts[k], pts[k + 1]};
    tagBPOINT p;
    if (GeoIntersectLines(&ray, &seg, &p) != GEO_CROSS_NONE) {
      *out = p;
      return 1;
    }
  }
  return Fallback(out, cursor);
}

// ---- end points -----------------------------------------------------------------------------------

namespace {

// The first readable record from start on that passes the test: the
// candidates (ascending) when there are some, else the whole store; the
// lines by their numbers, which need not run without gaps.
template <class Store, class Test>
int WalkStore(const Store& store, const CDrawDoc& doc, int start,
              const std::vector<int>* cand, Test test) {
  // Unreadable records are skipped before the geometric test, so their ends do not attract the
  // cursor.
  auto hit = [&](const auto& rec) { return doc.IsFigReadable(&rec.head) && test(rec); };
  return FirstRecordFrom(store, start, cand, hit);
}

}  // namespace

// Finds the first record of the slot's kind, from start on, with an end within the snap radius of
// cursorPoint. It writes that end to out and returns the record's number, or a negative value. If
// both ends are near, the one tested first is taken.
int SnapEngine::EndPointInSlot(int slot, int start, tagBPOINT* out) {
  const tagBPOINT cur = cursorPoint;
  const double r = Radius();
  auto tryPt = [&](const tagBPOINT& p) {
    if (GeoPointsNear(&p, &cur, r)) {
      *out = p;
      return true;
    }
    return false;
  };
  auto chainEnds = [&](const std::vector<tagBPOINT>& pts, std::int32_t count) {
    const int n = ChainCount(pts, count);
    return n > 0 && (tryPt(pts[0]) || tryPt(pts[n - 1]));
  };
  // The ends of the shown extension lines of a dimension.
  auto extEnds = [&](const tagFIGDIMCORE& d) {
    // An extension line that is not shown has no visible ends, so it must not catch the cursor.
    for (int e = 0; e < 2; ++e)
      if (d.extShown[e] && (tryPt(d.extLine[e].p1) || tryPt(d.extLine[e].p2))) return true;
    return false;
  };
  const int kind = PickOrderKindAt(slot) == kPickAnyLine ? FIG_LINE : PickOrderKindAt(slot);
  const std::vector<int>* cand = kind > 0 ? Candidates(kind, cur) : nullptr;
  switch (PickOrderKindAt(slot)) {
    case FIG_LINE:
      return WalkStore(DocLines(m_doc), m_doc, start, cand,
                       [&](const LineView& l) { return tryPt(l.line.p1) || tryPt(l.line.p2); });
    case FIG_CIRCLE:
      return WalkStore(m_doc.m_Circles, m_doc, start, cand, [&](const tagFIGCIRC& c) {
        if (c.circ.sweep == 360.0) return false;
        tagBPOINT s, e;
        GeoArcStartPoint(&c.circ, &s);
        GeoArcEndPoint(&c.circ, &e);
        return tryPt(s) || tryPt(e);
      });
    case FIG_ELLIPSE:
      return WalkStore(m_doc.m_Ellipses, m_doc, start, cand, [&](const tagFIGELLIPSE& e) {
        // The box test comes first because computing the outline is the costly part; a full
        // ellipse has no ends at all.
        if (e.arc.sweep == 360.0 || !EllipseBoxNear(e, cur, r)) return false;
        const EllipseChain pts = EllipseOutline(e);
        return !pts.empty() && (tryPt(pts.front()) || tryPt(pts.back()));
      });
    case FIG_DIM:
      return WalkStore(m_doc.m_Dims, m_doc, start, cand, [&](const tagFIGDIM& d) {
        return tryPt(d.dimLine.p1) || tryPt(d.dimLine.p2) || extEnds(d);
      });
    case FIG_ANGDIM:
      return WalkStore(m_doc.m_AngDims, m_doc, start, cand, [&](const tagFIGANGDIM& d) {
        if (d.dimArc.sweep == 360.0) return false;
        tagBPOINT s, e;
        GeoArcStartPoint(&d.dimArc, &s);
        GeoArcEndPoint(&d.dimArc, &e);
        return tryPt(s) || tryPt(e) || extEnds(d);
      });
    case FIG_LEADER:
      return WalkStore(m_doc.m_Leaders, m_doc, start, cand,
                       [&](const tagFIGLEADER& l) { return chainEnds(l.vertices, l.vertexCount); });
    case FIG_BALLOON:
      return WalkStore(m_doc.m_Balloons, m_doc, start, cand, [&](const tagFIGBALLOON& b) {
        return chainEnds(b.vertices, b.vertexCount);
      });
    case FIG_CURVE:
      return WalkStore(m_doc.m_Curves, m_doc, start, cand, [&](const tagFIGCURVE& c) {
        // A closed curve has no free ends and is left out.
        return c.closed == 0 && chainEnds(c.computed, c.nComputed);
      });
    default:
      return -1;
  }
}

int SnapEngine::FindEndPoint(tagBPOINT* out) {
  const int mask = modes.bDimEndSnap ? kEndPointDimMask : kEndPointMask;
  PickCycle& c = m_engine.Pick();
  // A slot outside the pick order restarts the cycle, which keeps PickOrderKindAt within its
  // range.
  if (c.slot < 0 || c.slot >= kPickSlots) {
    c.slot = 0;
    c.next = 0;
  }
  // One attempt more than there are slots: the first may begin in the middle of its slot, so that
  // slot is visited again at the end from record 0. This makes repeated calls go round through all
  // near end points.
  for (int attempt = 0; attempt < kPickSlots + 1; ++attempt) {
    if (PickOrderKindAt(c.slot) & mask) {
      const int hit = EndPointInSlot(c.slot, c.next, out);
      if (hit >= 0) {
        // The next call resumes behind this record, in the same slot.
        c.next = hit + 1;
        return 1;
      }
    }
    c.slot = c.slot + 1 >= kPickSlots ? 0 : c.slot + 1;
    c.next = 0;
  }
  return 0;
}

// ---- intersections ----------------------------------------------------------------------------------

bool SnapEngine::SearchPair(int pair, tagBPOINT* out) {
  const PickQuery q = Query(cursorPoint);
  const PairKind pk = kPairs[pair];
  const bool same = SameKindPair(pair);
  PointList pts;
  int i = nCrossFirst < 0 ? 0 : nCrossFirst;
  for (;;) {
    i = pk.first == kLine ? FindLine(cursorPoint, i) : FindOfKind(pk.first, q, i);
    if (i < 0) return false;
    nCrossFirst = i;
    const Ent a = LoadEnt(m_doc, pk.first, i);
    int j = nCrossSecond < 0 ? 0 : nCrossSecond;
    // Each couple is visited once: with first entity 4, the second starts at 5 at the earliest.
    if (same && j <= i) j = i + 1;
    for (;;) {
      j = pk.second == kLine ? FindLine(cursorPoint, j) : FindOfKind(pk.second, q, j);
      if (j < 0) break;
      const Ent b = LoadEnt(m_doc, pk.second, j);
      pts.clear();
      Crossings(a, b, &pts);
      for (const tagBPOINT& p : pts) {
        // Both entities may be near the cursor while their crossing lies far off, so the crossing
        // itself is tested too.
        if (Near(p, cursorPoint)) {
          *out = p;
          // nCrossFirst still holds i, so the next call tries the same first entity with the
          // entities after j.
          nCrossSecond = j + 1;
          return true;
        }
      }
      ++j;
    }
    ++i;
    nCrossFirst = i;
    nCrossSecond = same ? i + 1 : 0;
  }
}

int SnapEngine::FindIntersection(tagBPOINT* out) {
  // Zero or a value outside 1 to 10 means that no cycle is running, and the search starts at pair
  // 1.
  const int begin = nCrossPair >= 1 && nCrossPair <= 10 ? nCrossPair : 0;
  int pair = begin == 0 ? 1 : begin;
  if (begin == 0) {
    nCrossFirst = 0;
    nCrossSecond = SameKindPair(pair) ? 1 : 0;
  }
  bool lastRound = false;
  for (;;) {
    nCrossPair = pair;
    if (SearchPair(pair, out)) return 1;
    // A fresh search ends after pair 10. A resumed one goes round and visits its starting pair a
    // second time: from 3 it runs 3 to 10, 1, 2 and 3 again, because the first visit skipped what
    // came before the saved position.
    if ((begin == 0 && pair == 10) || lastRound) break;
    pair = pair % 10 + 1;
    nCrossFirst = 0;
    nCrossSecond = SameKindPair(pair) ? 1 : 0;
    if (pair == begin) lastRound = true;
  }
  nCrossPair = 0;
  nCrossFirst = 0;
  nCrossSecond = 0;
  return 0;
}

// Crosses the pending line with another line near the cursor, both taken as infinite, so the
// result may lie far from the cursor. nCrossSecond holds the place to resume; once the lines run
// out it returns to 0 and the next call starts over.
int SnapEngine::VirtualIntersection(tagBPOINT* out) {
  const DocLines lines(m_doc);
  // The line was noted at an earlier click and may have been deleted since.
  if (!lines.Has(nPendingLine)) return 0;
  const tagBLINE first = lines[nPendingLine].line;
  int j = nCrossSecond < 0 ? 0 : nCrossSecond;
  for (;;) {
    j = FindLine(cursorPoint, j);
    if (j < 0) break;
    // The pending line is itself near the cursor quite often and must not be crossed with itself.
    if (j != nPendingLine) {
      tagBPOINT p;
      const tagBLINE second = lines[j].line;
      if (GeoIntersectInfiniteLines(&first, &second, &p)) {
        nCrossSecond = j + 1;
        *out = p;
        return 1;
      }
    }
    ++j;
  }
  nCrossSecond = 0;
  return 0;
}

// ---- two-click modes -----------------------------------------------------------------------------------

int SnapEngine::PrepareClickPoint() {
  tagBPOINT& click = m_engine.State().clickPoint;
  if (modes.nPendingSnap == kSnapTwoPoints) {
    if (!modes.bPendingFirst) {
      // A copy, since clickPoint is engine state held by reference and is overwritten below with
      // the midpoint.
      const tagBPOINT at = click;
      nPendingFirstKind = ResolveSnap(&pendingPoints.p1, true, at);
      Mark(pendingPoints.p1, 0, true);
      m_pendingMarkShown = true;
      modes.bPendingFirst = 1;
      return 0;
    }
    const tagBPOINT at = click;
    ResolveSnap(&pendingPoints.p2, true, at);
    // The midpoint replaces the click, and GetSnappedPoint then takes it unchanged. Clicks
    // resolved to (0, 0) and (10, 4) give (5, 2).
    GeoMidpoint(&pendingPoints.p1, &pendingPoints.p2, &click);
    ClearPendingFirst();
    return 1;
  }
  if (modes.nPendingSnap == kSnapVirtualCross && !modes.bPendingFirst) {
    const int i = FindLine(click, 0);
    // With no line near, nothing becomes pending and the click goes on as an ordinary one.
    if (i < 0) return 1;
    const tagBLINE line = DocLines(m_doc)[i].line;
    GeoPerpendicularFoot(&click, &line, &pendingPoints.p1);
    Mark(pendingPoints.p1, 2, true);
    m_pendingMarkShown = true;
    nPendingLine = i;
    // The search for the second line has to begin at the first line of the document, not where an
    // earlier crossing search stopped.
    nCrossSecond = 0;
    modes.bPendingFirst = 1;
    return 0;
  }
  return 1;
}

// Erases the pending mark, if shown, and drops the first point. The kind passed to Mark must match
// the one drawn, so callers reset nPendingSnap after this call, not before.
void SnapEngine::ClearPendingFirst() {
  if (m_pendingMarkShown) {
    Mark(pendingPoints.p1, modes.nPendingSnap == kSnapVirtualCross ? 2 : 0, false);
    m_pendingMarkShown = false;
  }
  modes.bPendingFirst = 0;
}

// Reports the pending mark as it was drawn, for a caller that has to show it again. When none is
// shown, pt and kind are left untouched.
bool SnapEngine::PendingMark(tagBPOINT* pt, int* kind) const {
  if (!m_pendingMarkShown) return false;
  *pt = pendingPoints.p1;
  *kind = modes.nPendingSnap == kSnapVirtualCross ? 2 : 0;
  return true;
}

void SnapEngine::ResetPickCycle() {
  // The tv:: prefix is needed, since this member hides the free function of the same name.
  tv::ResetPickCycle(m_engine.Pick());
  nCrossPair = 0;
  nCrossFirst = 0;
  nCrossSecond = 0;
}

// ---- helpers for commands --------------------------------------------------------------------------------

int SnapEngine::PickPaperEdge(const tagBPOINT& point, tagBLINE* out) {
  tagBLINE r = PaperRect();
  GeoNormalizeRect(&r);
  const tagBPOINT ll = r.p1, ur = r.p2, ul{r.p1.x, r.p2.y}, lr{r.p2.x, r.p1.y};
  // Near a corner two edges qualify and the earlier one wins: at the lower right corner that is
  // the lower edge.
  const tagBLINE edges[4] = {{ll, lr}, {lr, ur}, {ur, ul}, {ul, ll}};
  for (const tagBLINE& e : edges) {
    if (GeoPointOnLineTol(&point, &e, Radius())) {
      *out = e;
      return 1;
    }
  }
  return 0;
}

void SnapEngine::ProjectToEntity(int index, int kind, tagBPOINT* out) {
  // out is both input and output, so the starting point is copied before the projection overwrites
  // it. Kinds other than circle and line leave it unchanged.
  const tagBPOINT from = *out;
  if (kind == FIG_CIRCLE) {
    GeoProjectToCircle(&from, &m_doc.m_Circles.At(index).circ, out);
  } else if (kind == FIG_LINE) {
    const tagBLINE line = DocLines(m_doc).At(index).line;
    GeoPerpendicularFoot(&from, &line, out);
  }
}

// Projects cursorPoint, not a parameter, onto the first segment that passes both tests, which need
// not be the nearest. A null chain or one with fewer than two points returns 0 and leaves out
// alone.
int SnapEngine::ProjectToPointChain(const tagBPOINT* points, int count, tagBPOINT* out) {
  if (!points) return 0;
  for (int i = 1; i < count; ++i) {
    const tagBLINE seg{points[i - 1], points[i]};
    if (!GeoPointOnLineTol(&cursorPoint, &seg, Radius())) continue;
    tagBPOINT foot;
    GeoPerpendicularFoot(&cursorPoint, &seg, &foot);
    // Close to a segment's end the foot can fall beyond it; then the segment is passed over and
    // the following ones are tried.
    if (GeoPointOnLine(&foot, &seg)) {
      *out = foot;
      return 1;
    }
  }
  return 0;
}

}  // namespace tv
