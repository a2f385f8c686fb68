// Extend to a base, the one-point and two-point cut middle and trim both
// ends.

#include "cad/commands/extend_commands.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "cad/commands/trim_commands.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/command_settings.h"
#include "cad/engine/engine_host.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/pick_intersect.h"
#include "cad/engine/pick_list.h"
#include "cad/engine/selection.h"
#include "cad/engine/snap.h"
#include "cad/model/draw_doc.h"
#include "cad/model/line_view.h"
#include "cad/model/ellipse_geom.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
#include "common/geometry/geo_arc.h"
#include "common/geometry/geo_intersect.h"
#include "common/geometry/geo_measure.h"

namespace tv {

// Copies the panel's values into the edit settings. The mode is held to 0..2 because OnCutMiddle
// adds it to ID_CUT_MIDDLE to find the command to post, so a larger number would reach an
// unrelated command.
void TakeExtendOptions(EditSettings& s, const OptionValues& v) {
  s.ExtendLength = v.stretchLength;
  s.CutMiddleMode = std::clamp(v.nTrimKind, 0, 2);
}

namespace {

// "指定図形を交点間で中取りする" has no command symbol of its own.
constexpr int kCmdCutMiddleAtCrossings = 32921;

constexpr int kPromptExtendBase = 458;
constexpr int kPromptExtendFigure = 459;
constexpr int kPromptTrimBothBase = 460;
constexpr int kPromptTrimBothFigure = 461;
constexpr int kPromptCutMiddle = 462;
constexpr int kPromptCutTwoBase = 463;
constexpr int kPromptCutTwoFigure = 464;
constexpr unsigned kHintCtrlPick = 821;
constexpr int kDragBase = 12;
constexpr int kDragPick = 13;
// Lines and polyline segments, circles and arcs, ellipses and elliptic arcs.
constexpr int kMaskChanged = 50;
// Free lines and polyline segments.
constexpr int kMaskCutMiddle = 2;
// Distance in drawing units below which two points count as one. It guards against zero-length
// bases and results, and BoxesApart uses it as padding.
constexpr double kSame = 0.001;
// The line standing for a point base that lies on the changed line.
constexpr double kPointBaseLength = 100.0;

// A closed circle or ellipse has no ends, so ExtendToBase refuses it, and the keep and cut edits
// must choose between its two arcs by the pick point.
bool IsFull(double sweep) { return sweep >= 360.0; }

double Dist(const tagBPOINT& a, const tagBPOINT& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// A point of the ellipse's circle space back in drawing coordinates.
tagBPOINT FromEllipseCircle(const tagFIGELLIPSE& e, tagBPOINT p) {
  // Circle space is centred on the origin and untilted, with one axis scaled so that the ellipse
  // is round. The scaling is undone first, then the tilt, then the centre is added. With ratio
  // 0.5, tilt 90 and centre (100,50), the point (0,10) becomes (0,5), turns to (-5,0) and ends at
  // (95,50).
  if (e.ratio > 1.0) p.x /= e.ratio;
  else p.y *= e.ratio;
  const double t = e.tilt * M_PI / 180.0;
  const double c = std::cos(t), s = std::sin(t);
  return {e.arc.cx + p.x * c - p.y * s, e.arc.cy + p.x * s + p.y * c};
}

// A cheap rejection before the real intersection. The padding keeps lines that just touch, or that
// are exactly horizontal or vertical. A false result proves no crossing, so callers still have to
// intersect.
bool BoxesApart(const tagBLINE& a, const tagBLINE& b) {
  const double tol = kSame;
  return std::max(a.p1.x, a.p2.x) + tol < std::min(b.p1.x, b.p2.x) ||
         std::max(b.p1.x, b.p2.x) + tol < std::min(a.p1.x, a.p2.x) ||
         std::max(a.p1.y, a.p2.y) + tol < std::min(b.p1.y, b.p2.y) ||
         std::max(b.p1.y, b.p2.y) + tol < std::min(a.p1.y, a.p2.y);
}

}  // namespace

void ArcBetweenPointsBySide(const tagBPOINT pts[2], tagBCIRC* arc, bool inside,
                            const tagBPOINT& p) {
  // The two points split the circle into two arcs, and the one that holds p, or leaves it out, is
  // wanted. Only start and sweep are written, so the caller must have put the centre and radius
  // into arc.
  const double a = GeoArcAngleOfPoint360(arc, &pts[0]);
  const double b = GeoArcAngleOfPoint360(arc, &pts[1]);
  arc->start = std::min(a, b);
  arc->sweep = std::max(a, b) - arc->start;
  // The arc from the smaller to the larger angle is tried first, and the test reads the start and
  // sweep just written. For points at 30 and 100 degrees that is 30 with sweep 70. If p at 200
  // must be inside, the arc flips to start 100 with sweep 290.
  const bool holds = GeoPointInArcSweep(&p, arc) != 0;
  if (holds != inside) {
    arc->start = std::max(a, b);
    arc->sweep = 360.0 - arc->sweep;
  }
}

ExtendCommands::ExtendCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection)
    : CommandSet(engine, snap, selection) {}

// Register returns the size of this list, so an id added here needs its handler there and the
// other way round.
const std::vector<int>& ExtendCommands::CommandIds() {
  static const std::vector<int> ids = {
      ID_EXTEND_LINE,   ID_CUT_MIDDLE,        ID_CUT_MIDDLE_TWO_FIGURES, ID_TRIM_BOTH_ENDS,
      ID_EXTEND_PICKED, ID_CUT_MIDDLE_PICKED, kCmdCutMiddleAtCrossings};
  return ids;
}

// Binds the commands to their starting methods and the steps to the methods that take the later
// events. The cut at crossings has no step, because CutMiddlePicked does the whole edit in one
// call.
std::size_t ExtendCommands::Register(CommandMap& docMap) {
  docMap.On(ID_EXTEND_LINE, [this] { OnExtendLine(); });
  docMap.On(ID_CUT_MIDDLE, [this] { OnCutMiddle(); });
  docMap.On(ID_CUT_MIDDLE_TWO_FIGURES, [this] { OnCutMiddleTwoFigures(); });
  docMap.On(ID_TRIM_BOTH_ENDS, [this] { OnTrimBothEnds(); });
  docMap.On(ID_EXTEND_PICKED, [this] { BeginExtendPicked(); });
  docMap.On(ID_CUT_MIDDLE_PICKED, [this] { BeginCutMiddlePicked(); });
  docMap.On(kCmdCutMiddleAtCrossings, [this] { CutMiddlePicked(); });
  StepRegistry& steps = m_engine.Steps();
  steps.Set(StepId::ExtendLine, [this](CommandEngine&, int e) { StepExtendLine(e); });
  steps.Set(StepId::ExtendPicked, [this](CommandEngine&, int e) { StepExtendPicked(e); });
  steps.Set(StepId::CutMiddle, [this](CommandEngine&, int e) { StepCutMiddle(e); });
  // Cutting the middle and trimming both ends share one step method. It tells them apart by the
  // engine's current command, which decides whether the part between the bases goes or stays.
  steps.Set(StepId::CutMiddleTwoFigures, [this](CommandEngine&, int e) { StepTwoBases(e); });
  steps.Set(StepId::TrimBothEnds, [this](CommandEngine&, int e) { StepTwoBases(e); });
  steps.Set(StepId::CutMiddlePicked, [this](CommandEngine&, int e) { StepCutMiddlePicked(e); });
  // A line dragged across figures marks them before the step sees the
  // click; other commands' fences go to whoever collected them before.
  EngineHooks& hooks = m_engine.Hooks();
  // The earlier hook is captured by value before this one replaces it, so fences of other commands
  // still reach it. The lambda also holds this object, which must live as long as the hook can be
  // called.
  hooks.collectFence = [this, before = hooks.collectFence](int command) {
    if (command == ID_EXTEND_LINE || command == ID_CUT_MIDDLE_TWO_FIGURES ||
        command == ID_TRIM_BOTH_ENDS) {
      const CommandState& st = m_engine.State();
      // The fence runs from where the drag began to the click. The direction matters, since
      // CollectFence marks the crossing nearest the first end.
      CollectFence({st.areaStart, st.clickPoint});
    } else if (before) {
      before(command);
    }
  };
  return CommandIds().size();
}

// ---- stores and checks ----------------------------------------------------------------------

int ExtendCommands::StoreLine(const tagFIGLINE& rec) {
  // A hook that is set takes the place of the document's own append. Either way the result is the
  // new index, and Replace reads a negative one as failure.
  return m_hooks.appendLine ? m_hooks.appendLine(rec) : Doc().AppendLine(&rec);
}

int ExtendCommands::StoreCircle(const tagFIGCIRC& rec) {
  return m_hooks.appendCircle ? m_hooks.appendCircle(rec) : Doc().AppendCircle(&rec);
}

int ExtendCommands::StoreEllipse(tagFIGELLIPSE& rec) {
  return m_hooks.appendEllipse ? m_hooks.appendEllipse(rec) : Doc().AppendEllipse(&rec, true);
}

// A negative state marks a deleted figure. The record is looked up first, so the selection is
// asked only about figures that exist and are alive.
bool ExtendCommands::Editable(int kind, int index) {
  const tagFIGHEADS* h = Doc().GetFigAt(index, kind);
  if (!h || h->state < 0) return false;
  return m_sel.CheckEditable(kind, index) != 0;
}

// Kind and index must both match, because lines, circles and ellipses are numbered separately. A
// slot with a negative index holds a point or nothing and matches no figure.
bool ExtendCommands::IsBase(int kind, int index) const {
  for (int i = 0; i < 2; ++i)
    if (m_baseIndexes[i] >= 0 && m_baseKinds[i] == kind && m_baseIndexes[i] == index) return true;
  return false;
}

void ExtendCommands::ClearHighlights() {
  m_sel.lists.lines.Clear(true);
  m_sel.lists.circles.Clear(true);
  m_sel.lists.ellipses.Clear(true);
}

// Swaps one figure for the given new ones and returns 1, or -1 when something could not be stored.
// The new figures are appended before the old one is touched, so a failed append leaves the
// drawing as it was.
int ExtendCommands::Replace(int kind, int index, const std::vector<tagFIGLINE>& lines,
                            const std::vector<tagFIGCIRC>& circles,
                            std::vector<tagFIGELLIPSE>& ellipses) {
  CDrawDoc& d = Doc();
  // The counts are taken before the first append. New records go to the ends of the lists, so
  // cutting the lists back to these counts removes just what this call added.
  const int counts[3] = {d.m_Lines.Count(), d.m_Circles.Count(), d.m_Ellipses.Count()};
  std::vector<std::pair<int, int>> made;
  auto undoAppends = [&] {
    d.m_Lines.Truncate(counts[0]);
    d.m_Circles.Truncate(counts[1]);
    d.m_Ellipses.Truncate(counts[2]);
  };
  for (const tagFIGLINE& r : lines) {
    const int k = StoreLine(r);
    if (k < 0) return undoAppends(), -1;
    made.emplace_back(FIG_LINE, k);
  }
  for (const tagFIGCIRC& r : circles) {
    const int k = StoreCircle(r);
    if (k < 0) return undoAppends(), -1;
    made.emplace_back(FIG_CIRCLE, k);
  }
  for (tagFIGELLIPSE& r : ellipses) {
    const int k = StoreEllipse(r);
    if (k < 0) return undoAppends(), -1;
    made.emplace_back(FIG_ELLIPSE, k);
  }
  int old = index;
  if (kind == FIG_LINE) {
    // A polyline segment can't be removed by itself, so its polyline is first taken apart into
    // free lines. The flag is handed in and comes back updated. Callers set it to 1 once per click
    // and a successful replacement drops it to 0, so later figures of the same fence pass 0.
    m_newStep = DissolvePolylineKeepLines(d, index, m_newStep);
    // The picked line as a free line now.  A polyline that could not be
    // taken apart keeps its segment, and the new figures go again.
    old = DocLines(d).FreeLineOf(index);
    if (old < 0) {
      // The new figures are put to the deleted state here instead of being truncated, because the
      // dissolve has already worked on the document and the counts taken at the start may no
      // longer cover only this call's additions.
      for (const auto& [k, i] : made) d.SetFigState(i, k, -1);
      return -1;
    }
  }
  auto record = [&d](int k, int op, int i) {
    if (k == FIG_LINE) d.RecordLineChange(op, i);
    else if (k == FIG_CIRCLE) d.RecordCircleChange(op, i);
    else d.RecordEllipseChange(op, i);
  };
  // The old figure is recorded under the free line's number, which can differ from the index
  // passed in once a polyline has been dissolved. The deletion is recorded before the additions.
  record(kind, UNDO_DELETED, old);
  for (const auto& [k, i] : made) record(k, UNDO_ADDED, i);
  m_newStep = 0;
  return 1;
}

// ---- geometry of bases and figures ---------------------------------------------------------

bool ExtendCommands::BaseGeometry(int baseKind, int baseIndex, const tagBPOINT& basePoint, int kind,
                                  int index, int* outKind, tagBLINE* line, tagBCIRC* circ,
                                  tagFIGELLIPSE* rec) {
  // Turns a chosen base into geometry that can be intersected with the figure. The kind written to
  // outKind tells the caller which of line, circ and rec holds the result.
  CDrawDoc& d = Doc();
  if (baseIndex < 0 || baseKind == FIG_POINT) {
    // A point stands for the line to its foot on a line, or to the centre
    // of an arc or ellipse.
    *outKind = FIG_LINE;
    if (kind == FIG_LINE) {
      const tagBLINE l = DocLines(d).Line(index);
      tagBPOINT foot{};
      GeoPerpendicularFoot(&basePoint, &l, &foot);
      // For the line (0,0)-(50,0) and the point (80,30) the foot is (80,0), and the base runs
      // between those two. A point at (80,0) is its own foot and would give a base of no length,
      // so a perpendicular through it is used instead.
      if (Dist(foot, basePoint) < kSame) GeoPerpendicularCcw(&l, &foot, kPointBaseLength, line);
      else *line = {basePoint, foot};
      return true;
    }
    // The line from the point to the centre meets the arc in the point's own direction, so the arc
    // is cut at that angle.
    const tagBCIRC& c = kind == FIG_CIRCLE ? d.m_Circles[index].circ : d.m_Ellipses[index].arc;
    *line = {basePoint, {c.cx, c.cy}};
    // A point on the centre gives no direction, so it can't serve as a base for this arc or
    // ellipse.
    return Dist(line->p1, line->p2) >= kSame;
  }
  // The base may have been deleted since it was marked, so its state is checked again before its
  // geometry is loaded.
  const tagFIGHEADS* h = d.GetFigAt(baseIndex, baseKind);
  if (!h || h->state < 0) return false;
  *outKind = baseKind;
  return LoadEntityGeometry(baseIndex, d, baseKind, line, circ, rec) != 0;
}

bool ExtendCommands::IntersectExtendedPair(int baseKind, const tagBLINE& baseLine,
                                           const tagBCIRC& baseCirc, const tagFIGELLIPSE& baseRec,
                                           int kind, int index, const tagBPOINT& ref,
                                           tagBPOINT* out) {
  CDrawDoc& d = Doc();
  // Slot 0 is the base and slot 1 the figure in all of these arrays, and only the entry that
  // matches a slot's kind is meaningful. Where the two meet more than once, as a line and a circle
  // can, ref is the only input that can tell the crossings apart.
  const int kinds[2] = {baseKind, kind};
  tagBLINE lines[2] = {baseLine, {}};
  tagBCIRC circs[2] = {baseCirc, {}};
  tagFIGELLIPSE recs[2];
  recs[0] = baseRec;
  if (!LoadEntityGeometry(index, d, kind, &lines[1], &circs[1], &recs[1])) return false;
  return IntersectPickedExtended(recs, lines, d, kinds, circs, &ref, out,
                                 m_engine.longLineLength) != 0;
}

// ---- the figure edits -----------------------------------------------------------------------

int ExtendCommands::ExtendToBase(const int kinds[2], const int indexes[2], const tagBPOINT pts[2],
                                 double length) {
  // Moves one end of the figure to where it meets the base, lengthening or shortening it. The
  // result is 1 when the figure was replaced, 0 when there was nothing to do and -1 when the new
  // figure could not be stored.
  CDrawDoc& d = Doc();
  const int kind = kinds[1], index = indexes[1];
  // A figure can't be its own base. This also covers a fence or a second click that hits the base
  // itself.
  if (kind == kinds[0] && index == indexes[0]) return 0;
  if (kind != FIG_LINE && kind != FIG_CIRCLE && kind != FIG_ELLIPSE) return 0;
  if (!Editable(kind, index)) return 0;
  if (kind == FIG_CIRCLE && IsFull(d.m_Circles[index].circ.sweep)) return 0;
  if (kind == FIG_ELLIPSE && IsFull(d.m_Ellipses[index].arc.sweep)) return 0;

  int baseKind = 0;
  tagBLINE baseLine{};
  tagBCIRC baseCirc{};
  tagFIGELLIPSE baseRec;
  if (!BaseGeometry(kinds[0], indexes[0], pts[0], kind, index, &baseKind, &baseLine, &baseCirc,
                    &baseRec))
    return 0;
  tagBPOINT x{};
  if (!IntersectExtendedPair(baseKind, baseLine, baseCirc, baseRec, kind, index, pts[1], &x))
    return 0;

  std::vector<tagFIGLINE> lines;
  std::vector<tagFIGCIRC> circles;
  std::vector<tagFIGELLIPSE> ellipses;
  if (kind == FIG_LINE) {
    tagFIGLINE rec = DocLines(d).Record(index);
    const tagBLINE old = rec.line;
    // The flag 1 keeps the side of the crossing on which the figure was picked, so the pick point
    // decides which end moves. CutBetweenPoints passes 0 to keep the opposite side.
    if (!GeoCutLineAtPoint(&old, &rec.line, &x, 1, &pts[1])) return 0;
    // The extra length applies to lines only, while arcs and ellipses end at the crossing. The end
    // lying at the crossing is the one that moves, and the far end is copied before anything is
    // written so that it fixes the direction.
    if (length != 0) {
      tagBPOINT* end = GeoNearerEnd(&rec.line, &x);
      const tagBPOINT other = end == &rec.line.p1 ? rec.line.p2 : rec.line.p1;
      tagBPOINT moved{};
      GeoPointAlong(nullptr, &other, &x, length, &moved);
      *end = moved;
      // A length that brings the moved end back onto the other one would leave no line, so the
      // edit is dropped.
      if (Dist(rec.line.p1, rec.line.p2) < kSame) return 0;
    }
    lines.push_back(rec);
  } else if (kind == FIG_CIRCLE) {
    tagFIGCIRC rec = d.m_Circles[index];
    const tagBCIRC old = rec.circ;
    if (!GeoCutArcAtPoint(&old, 1, &x, &pts[1], &rec.circ)) return 0;
    circles.push_back(rec);
  } else {
    tagFIGELLIPSE rec = d.m_Ellipses[index];
    // The cut is made in circle space, where the arc routine applies. The mapping rewrites the
    // points in place, so copies go in. Only start and sweep are taken back, and the centre, ratio
    // and tilt stay those of the ellipse.
    tagBPOINT p[2] = {x, pts[1]};
    tagBCIRC c{}, cut{};
    if (!FigMapToEllipseCircle(&rec, &c, 2, p)) return 0;
    if (!GeoCutArcAtPoint(&c, 1, &p[0], &p[1], &cut)) return 0;
    rec.arc.start = cut.start;
    rec.arc.sweep = cut.sweep;
    // The copied point list belongs to the old sweep, so it is emptied together with its count.
    rec.points.clear();
    rec.nPoints = 0;
    ellipses.push_back(std::move(rec));
  }
  return Replace(kind, index, lines, circles, ellipses);
}

// Keeps the part of the figure between pts[0] and pts[1], with pts[2] as the pick point. A failure
// to store comes back as 0, just like an edit that does not apply.
int ExtendCommands::KeepBetweenPoints(int kind, int index, const tagBPOINT pts[3]) {
  CDrawDoc& d = Doc();
  if (Dist(pts[0], pts[1]) < kSame) return 0;
  std::vector<tagFIGLINE> lines;
  std::vector<tagFIGCIRC> circles;
  std::vector<tagFIGELLIPSE> ellipses;
  // The arc between x0 and x1: of a full circle the one holding p's
  // direction, of an arc the part its ends close in on.
  auto keepArc = [](const tagBCIRC& arc, const tagBPOINT& x0, const tagBPOINT& x1,
                    const tagBPOINT& p, tagBCIRC* out) {
    if (IsFull(arc.sweep)) {
      const tagBPOINT two[2] = {x0, x1};
      *out = arc;
      // out already holds the centre and radius from the copy above, and this call only sets start
      // and sweep. A sweep under 0.01 degrees counts as no arc.
      ArcBetweenPointsBySide(two, out, true, p);
      return out->sweep >= 0.01;
    }
    // Each cut keeps the side towards the other point. For an arc from 0 to 180 with points at 40
    // and 120, the first leaves 40 to 180 and the second 40 to 120.
    tagBCIRC first{};
    return GeoCutArcAtPoint(&arc, 1, &x0, &x1, &first) &&
           GeoCutArcAtPoint(&first, 1, &x1, &x0, out);
  };
  if (kind == FIG_LINE) {
    tagFIGLINE rec = DocLines(d).Record(index);
    // The new line runs from the first base to the second, so its direction follows the order in
    // which the bases were chosen. Neither point has to lie on the old line's extent, so the
    // figure can also grow.
    rec.line = {pts[0], pts[1]};
    lines.push_back(rec);
  } else if (kind == FIG_CIRCLE) {
    tagFIGCIRC rec = d.m_Circles[index];
    if (!keepArc(d.m_Circles[index].circ, pts[0], pts[1], pts[2], &rec.circ)) return 0;
    circles.push_back(rec);
  } else if (kind == FIG_ELLIPSE) {
    tagFIGELLIPSE rec = d.m_Ellipses[index];
    tagBPOINT p[3] = {pts[0], pts[1], pts[2]};
    tagBCIRC c{}, kept{};
    if (!FigMapToEllipseCircle(&rec, &c, 3, p)) return 0;
    if (!keepArc(c, p[0], p[1], p[2], &kept)) return 0;
    rec.arc.start = kept.start;
    rec.arc.sweep = kept.sweep;
    rec.points.clear();
    rec.nPoints = 0;
    ellipses.push_back(std::move(rec));
  } else {
    return 0;
  }
  return Replace(kind, index, lines, circles, ellipses) > 0 ? 1 : 0;
}

// Removes the part between pts[0] and pts[1] and stores what is left as one or two figures. Unlike
// KeepBetweenPoints, it needs both points to lie on the figure, since a gap can't be cut outside
// it.
int ExtendCommands::CutBetweenPoints(int kind, int index, const tagBPOINT pts[3]) {
  CDrawDoc& d = Doc();
  if (Dist(pts[0], pts[1]) < kSame) return 0;
  std::vector<tagFIGLINE> lines;
  std::vector<tagFIGCIRC> circles;
  std::vector<tagFIGELLIPSE> ellipses;
  // The pieces of the arc outside x0..x1 (of a full circle the arc that
  // leaves out p's direction); false when a cut point is off the arc.
  auto cutArc = [](const tagBCIRC& arc, const tagBPOINT& x0, const tagBPOINT& x1,
                   const tagBPOINT& p, std::vector<tagBCIRC>* out) {
    if (!GeoPointInArcSweep(&x0, &arc) || !GeoPointInArcSweep(&x1, &arc)) return false;
    if (IsFull(arc.sweep)) {
      const tagBPOINT two[2] = {x0, x1};
      tagBCIRC piece = arc;
      ArcBetweenPointsBySide(two, &piece, false, p);
      // A remainder this short is dropped, but the call still succeeds. The list is then empty,
      // and the check before Replace leaves the figure alone.
      if (piece.sweep >= 0.01) out->push_back(piece);
      return true;
    }
    const tagBPOINT x[2] = {x0, x1};
    // Each pass cuts at one point and keeps the side away from the other. For an arc from 0 to 180
    // cut at 40 and 120, the passes give 0 to 40 and 120 to 180. A pass that yields no arc adds
    // nothing.
    for (int i = 0; i < 2; ++i) {
      tagBCIRC piece{};
      if (GeoCutArcAtPoint(&arc, 0, &x[i], &x[1 - i], &piece)) out->push_back(piece);
    }
    return true;
  };
  if (kind == FIG_LINE) {
    const tagFIGLINE old = DocLines(d).Record(index);
    if (!GeoPointOnLine(&pts[0], &old.line) || !GeoPointOnLine(&pts[1], &old.line)) return 0;
    // A line from 0 to 100 cut at 30 and 70 leaves 0 to 30 and 70 to 100. If one cut yields no
    // line, the other piece is still stored. Both start from the old record and so keep its other
    // attributes.
    for (int i = 0; i < 2; ++i) {
      tagFIGLINE rec = old;
      if (!GeoCutLineAtPoint(&old.line, &rec.line, &pts[i], 0, &pts[1 - i])) continue;
      lines.push_back(rec);
    }
  } else if (kind == FIG_CIRCLE) {
    std::vector<tagBCIRC> pieces;
    if (!cutArc(d.m_Circles[index].circ, pts[0], pts[1], pts[2], &pieces)) return 0;
    for (const tagBCIRC& c : pieces) {
      tagFIGCIRC rec = d.m_Circles[index];
      rec.circ = c;
      circles.push_back(rec);
    }
  } else if (kind == FIG_ELLIPSE) {
    const tagFIGELLIPSE& old = d.m_Ellipses[index];
    tagBPOINT p[3] = {pts[0], pts[1], pts[2]};
    tagBCIRC c{};
    if (!FigMapToEllipseCircle(&old, &c, 3, p)) return 0;
    std::vector<tagBCIRC> pieces;
    if (!cutArc(c, p[0], p[1], p[2], &pieces)) return 0;
    for (const tagBCIRC& piece : pieces) {
      tagFIGELLIPSE rec = old;
      rec.arc.start = piece.start;
      rec.arc.sweep = piece.sweep;
      rec.points.clear();
      rec.nPoints = 0;
      ellipses.push_back(std::move(rec));
    }
  } else {
    return 0;
  }
  // With no piece left the figure stays as it is. Going on to Replace would delete it without
  // putting anything in its place.
  if (lines.empty() && circles.empty() && ellipses.empty()) return 0;
  return Replace(kind, index, lines, circles, ellipses) > 0 ? 1 : 0;
}

int ExtendCommands::TrimFigureByTwoBases(const int baseKinds[2], const int baseIndexes[2],
                                         const tagBPOINT basePoints[2], int kind, int index,
                                         const tagBPOINT& p, bool keep) {
  // Finds where each base meets the figure, then keeps or removes the part between the two
  // crossings. Nothing is stored until both are known, so a base that does not meet the figure
  // leaves it unchanged.
  CDrawDoc& d = Doc();
  for (int i = 0; i < 2; ++i)
    if (baseIndexes[i] >= 0 && baseKinds[i] == kind && baseIndexes[i] == index) return 0;
  if (kind != FIG_LINE && kind != FIG_CIRCLE && kind != FIG_ELLIPSE) return 0;
  if (!Editable(kind, index)) return 0;
  tagBPOINT x[3] = {{}, {}, p};
  // The index refers to the list of its own kind, so a line is read only when the figure is one.
  const tagBLINE line = kind == FIG_LINE ? DocLines(d).Line(index) : tagBLINE{};
  for (int i = 0; i < 2; ++i) {
    const bool pointBase = baseIndexes[i] < 0 || baseKinds[i] == FIG_POINT;
    if (pointBase && kind == FIG_LINE && GeoDistanceToLine(&basePoints[i], &line) < kSame) {
      // A point on the figure's line cuts it there.
      GeoPerpendicularFoot(&basePoints[i], &line, &x[i]);
      continue;
    }
    int bk = 0;
    tagBLINE bl{};
    tagBCIRC bc{};
    tagFIGELLIPSE br;
    if (!BaseGeometry(baseKinds[i], baseIndexes[i], basePoints[i], kind, index, &bk, &bl, &bc, &br))
      return 0;
    // The point where the base was chosen goes in as the reference here, while ExtendToBase passes
    // the pick on the figure. With several crossings, the place where the base was clicked
    // therefore counts.
    if (!IntersectExtendedPair(bk, bl, bc, br, kind, index, basePoints[i], &x[i])) return 0;
  }
  return keep ? KeepBetweenPoints(kind, index, x) : CutBetweenPoints(kind, index, x);
}

// Removes the piece of a line between the nearest crossing on each side of the click. Only other
// lines act as cutters. For a line from 0 to 100 clicked at 50, with crossings at 20, 45, 60 and
// 90, the piece from 45 to 60 goes.
bool ExtendCommands::CutMiddleAt(int line, const tagBPOINT& p) {
  CDrawDoc& d = Doc();
  if (!Editable(FIG_LINE, line)) return false;
  const DocLines lines(d);
  const tagBLINE l = lines.Line(line);
  tagBPOINT click{};
  // The click can be slightly off the line, so its foot on the line is used for the distances and
  // the side test.
  GeoPerpendicularFoot(&p, &l, &click);
  bool found[2] = {false, false};
  tagBPOINT best[2]{};
  double bestD[2] = {0, 0};
  for (int i = lines.First(); i >= 0; i = lines.Next(i)) {
    if (i == line) continue;
    const LineView o = lines[i];
    if (o.head.state < 0 || BoxesApart(l, o.line)) continue;
    if (!d.IsFigReadable(&o.head)) continue;
    tagBPOINT x{};
    // The infinite lines are intersected first, and the point must then lie on both segments.
    // Parallel lines give no point and are skipped.
    if (!GeoIntersectInfiniteLines(&l, &o.line, &x)) continue;
    if (!GeoPointOnLine(&x, &l) || !GeoPointOnLine(&x, &o.line)) continue;
    // Crossings are sorted into two groups by which end of the line shares the click's side, and
    // the nearest one of each group is kept.
    const int side = GeoEndOnPickSide(&l, &click, &x) == &l.p1 ? 0 : 1;
    const double dist = Dist(x, click);
    if (!found[side] || dist < bestD[side]) {
      found[side] = true;
      best[side] = x;
      bestD[side] = dist;
    }
  }
  // A crossing is needed on both sides. The line's own end does not count as one, so a dangling
  // end piece can't be removed this way.
  if (!found[0] || !found[1]) return false;
  // The click lies between the two crossings (along the wider spread).
  const bool byY = std::fabs(best[0].y - best[1].y) > std::fabs(best[0].x - best[1].x);
  const double c = byY ? click.y : click.x;
  const double a = byY ? best[0].y : best[0].x, b = byY ? best[1].y : best[1].x;
  if (c < std::min(a, b) || c > std::max(a, b)) return false;
  const tagBPOINT pts[3] = {best[0], best[1], click};
  m_newStep = 1;
  return CutBetweenPoints(FIG_LINE, line, pts) > 0;
}

// Marks each figure the fence crosses, with its crossing as the pick point, and returns how many
// there were. The marks follow the bases already in the list, and the step methods rely on that
// order to tell bases from figures.
int ExtendCommands::CollectFence(const tagBLINE& fence) {
  CDrawDoc& d = Doc();
  PickLists& lists = m_sel.lists;
  int n = 0;
  auto take = [&](int kind, int index, const tagBPOINT& x) {
    // A base crossed by the fence is left out, so that it is not edited against itself.
    if (IsBase(kind, index)) return;
    Mark(x, kind, index);
    lists.PickEntityAt(kind, index);
    ++n;
  };
  // Of several crossings with one figure, the one nearest the fence's start.
  auto nearest = [&](const PointList& pts, tagBPOINT* out) {
    if (pts.empty()) return false;
    *out = *std::min_element(pts.begin(), pts.end(), [&](const tagBPOINT& a, const tagBPOINT& b) {
      return Dist(a, fence.p1) < Dist(b, fence.p1);
    });
    return true;
  };
  DocLines(d).ForEach([&](const LineView& r) {
    if (r.head.state < 0 || BoxesApart(fence, r.line)) return;
    if (!d.IsFigReadable(&r.head)) return;
    tagBPOINT x{};
    if (GeoIntersectLines(&fence, &r.line, &x) != GEO_CROSS_NONE) take(FIG_LINE, r.index, x);
  });
  // Slot 0 is the fence and slot 1 the circle. The ellipse loop uses the same pair, because its
  // figure is a circle once mapped.
  const int kinds[2] = {FIG_LINE, FIG_CIRCLE};
  for (int i = 0; i < d.m_Circles.Count(); ++i) {
    const tagFIGCIRC& r = d.m_Circles[i];
    if (r.head.state < 0) continue;
    if (!d.IsFigReadable(&r.head)) continue;
    const tagBLINE lines[2] = {fence, {}};
    const tagBCIRC circs[2] = {{}, r.circ};
    PointList pts;
    tagBPOINT x{};
    CmdIntersectDirect(circs, kinds, lines, &pts);
    if (nearest(pts, &x)) take(FIG_CIRCLE, i, x);
  }
  for (int i = 0; i < d.m_Ellipses.Count(); ++i) {
    const tagFIGELLIPSE& r = d.m_Ellipses[i];
    if (r.head.state < 0) continue;
    if (!d.IsFigReadable(&r.head)) continue;
    // In the ellipse's circle space the fence is still a line.
    tagBPOINT ends[2] = {fence.p1, fence.p2};
    tagBCIRC c{};
    if (!FigMapToEllipseCircle(&r, &c, 2, ends)) continue;
    const tagBLINE lines[2] = {{ends[0], ends[1]}, {}};
    const tagBCIRC circs[2] = {{}, c};
    PointList pts;
    CmdIntersectDirect(circs, kinds, lines, &pts);
    // The crossings go back to drawing coordinates before the nearest is chosen, since distances
    // in circle space are stretched along one axis and the marks need drawing points.
    for (tagBPOINT& q : pts) q = FromEllipseCircle(r, q);
    tagBPOINT x{};
    if (nearest(pts, &x)) take(FIG_ELLIPSE, i, x);
  }
  return n;
}

// ---- choosing bases ---------------------------------------------------------------------------

void ExtendCommands::ChooseBase() {
  tagBPOINT p{};
  const tagBPOINT click = m_engine.State().clickPoint;
  int kind = 0;
  int index = -1;
  // A snapped point wins over any figure under the cursor and gives a point base with index -1.
  // Without a snap the figure under the click is taken, and if there is none the click itself
  // becomes a point base.
  if (!Snapped(&p)) {
    p = click;
    const bool ctrl = m_engine.Host().IsKeyDown(kKeyControl);
    index = m_engine.PickEntity(click, CmdPickMaskByCtrl(ctrl), &kind);
    if (index < 0) kind = 0;
  }
  Mark(p, kind, index);
  if (index >= 0) m_sel.lists.PickEntityAt(kind, index);
  m_engine.State().undoMark = Doc().UndoStepCounter();
}

// ---- 線伸縮 -------------------------------------------------------------------------------------

void ExtendCommands::OnExtendLine() {
  if (!StartCommand(ID_EXTEND_LINE)) return;
  if (m_hooks.takeOptions) m_hooks.takeOptions();
  ExtendPrompt();
  ShowCommandStrip(ID_EXTEND_LINE);
}

void ExtendCommands::ExtendPrompt() {
  // Up to step 1 a base is still wanted. From step 2 on the base is set and the prompt asks for
  // figures to extend.
  if (StepRef() <= 1) {
    // The Ctrl hint goes first: the prompt shares its pane and must stay.
    Doc().StatusNotice(kHintCtrlPick, 2);
    m_engine.SetCommandPrompt(kPromptExtendBase, 0, 0, kDragBase, 0);
  } else {
    m_engine.SetCommandPrompt(kPromptExtendFigure, 0, 0, kDragPick, 1);
  }
}

void ExtendCommands::StepExtendLine(int event) {
  // Step 1 waits for the base, step 2 has it and step 3 means a figure has been tried. The
  // reference writes straight to the engine's step. ID_EXTEND_PICKED also comes through here,
  // choosing the base and extending its figure in a single event.
  int& step = StepRef();
  CDrawDoc& d = Doc();
  PickLists& lists = m_sel.lists;
  const bool picked = m_engine.nCommand == ID_EXTEND_PICKED;
  if (event == kEventPoint) {
    bool change = step >= 2;
    if (step <= 1) {
      ClearMarks();
      ClearAllPicks();
      ChooseBase();
      step = 2;
      // An ordinary command stops after the base and waits for the next click. The picked command
      // already knows its figure and carries on at once.
      change = picked;
    }
    if (change && !lists.marks.empty()) {
      // The options are read again at each click, so a length changed between two figures applies
      // to the next one. The picked command uses 0 and ends at the crossing.
      if (!picked && m_hooks.takeOptions) m_hooks.takeOptions();
      const double length = picked ? 0.0 : DocLength(m_engine.Settings().edit.ExtendLength);
      // The base is copied because the mark list is changed further down. The second slot is
      // cleared so that IsBase can't match a figure left from a two-base command.
      const tagPICKMARK base = lists.marks.front();
      m_baseKinds[0] = base.kind;
      m_baseIndexes[0] = base.index;
      m_baseIndexes[1] = -1;
      m_newStep = 1;
      int result = 0;
      bool failed = false;
      bool found = true;
      {
        // All figures of one click are changed within a single guard, including a whole fence. The
        // scope closes before the group members are updated.
        UndoStepGuard undo(d);
        auto extend = [&](int kind, int index, const tagBPOINT& pt) {
          const int kinds[2] = {base.kind, kind};
          const int indexes[2] = {base.index, index};
          const tagBPOINT pts[2] = {base.pt, pt};
          const int r = ExtendToBase(kinds, indexes, pts, length);
          if (r < 0) failed = true;
          else if (r > 0) result = 1;
        };
        if (lists.marks.size() > 1) {
          // The figures a dragged line crossed, the last marked first.
          const std::vector<tagPICKMARK> figs(lists.marks.begin() + 1, lists.marks.end());
          lists.UnpickFromMark(1, true);
          // A store failure ends the loop, while a figure that merely could not be extended is
          // passed over. Figures already extended stay changed.
          for (auto it = figs.rbegin(); it != figs.rend() && !failed; ++it)
            extend(it->kind, it->index, it->pt);
        } else if (picked) {
          int kind = m_ctxKind, index = m_ctxIndex;
          // The context figure can be of a kind this edit does not handle, so in that case a
          // suitable one is looked for at the same point.
          if (kind != FIG_LINE && kind != FIG_CIRCLE && kind != FIG_ELLIPSE)
            index = m_engine.PickEntity(m_ctxPoint, kMaskChanged, &kind);
          m_engine.State().clickPoint = m_ctxPoint;
          if (index >= 0) extend(kind, index, m_ctxPoint);
        } else {
          // No figure under the cursor: nothing happens, the step stays.
          const tagBPOINT click = m_engine.State().clickPoint;
          int kind = 0;
          const int index = m_engine.PickEntity(click, kMaskChanged, &kind);
          if (index >= 0) extend(kind, index, click);
          else found = false;
        }
      }
      if (result) d.PickHost().UpdateGroupMembers(d);
      // After a store failure the base is dropped too and the command starts again from choosing
      // one.
      if (failed) {
        ClearAllPicks();
        ClearMarks();
        step = 1;
      } else if (found) {
        step = 3;
      }
    }
  } else if (event == kEventBack) {
    // At step 2 nothing has been edited since the base was chosen, so going back takes the base
    // away. At the other steps it undoes the last change and keeps the base.
    if (step == 2) {
      ClearMarks();
      ClearAllPicks();
      step = 1;
    } else {
      UndoLast();
    }
  } else if (event == kEventFinish) {
    ClearAllPicks();
    ClearMarks();
    step = 1;
  }
  // The picked command cleans up without a new prompt, because StepExtendPicked ends it right
  // after this call.
  if (picked) {
    ClearAllPicks();
    ClearMarks();
    return;
  }
  ExtendPrompt();
}

// ---- the context entries --------------------------------------------------------------------

void ExtendCommands::SetContextFigure(int kind, int index, const tagBPOINT& p) {
  // The context commands work on this figure and point, so they have to be set before any of them
  // starts.
  m_ctxKind = kind;
  m_ctxIndex = index;
  m_ctxPoint = p;
}

bool ExtendCommands::BeginExtendPicked() {
  CDrawDoc& d = Doc();
  // Checked before the running command is interrupted, so a refused figure leaves that command
  // undisturbed.
  if (m_ctxIndex < 0 || !Editable(m_ctxKind, m_ctxIndex)) return false;
  m_engine.InterruptCommand(true, ID_EXTEND_PICKED);
  const res::CommandInfo* info = res::FindCommand(static_cast<unsigned>(ID_EXTEND_PICKED));
  if (!m_engine.BeginCommandCore(ID_EXTEND_PICKED, info ? static_cast<int>(info->family) : 0))
    return false;
  d.StatusNotice(kHintCtrlPick, 2);
  m_engine.SetCommandPrompt(kPromptExtendBase, 0, 0, kDragBase, 0);
  m_sel.lists.PickEntityAt(m_ctxKind, m_ctxIndex);
  m_engine.State().clickPoint = m_ctxPoint;
  Mark(m_ctxPoint, 0, -1);
  return true;
}

void ExtendCommands::StepExtendPicked(int event) {
  // Any event except going back counts as the click for the base. The step is reset to 1 so that
  // StepExtendLine chooses the base afresh and then extends the context figure. The command ends
  // after one event either way.
  if (event != kEventBack) {
    ClearMarks();
    ClearAllPicks();
    StepRef() = 1;
    StepExtendLine(kEventPoint);
  }
  m_engine.InterruptCommand(false, 0);
}

bool ExtendCommands::BeginCutMiddlePicked() {
  if (m_ctxIndex < 0 || !Editable(m_ctxKind, m_ctxIndex)) return false;
  m_engine.InterruptCommand(true, ID_CUT_MIDDLE_PICKED);
  const res::CommandInfo* info = res::FindCommand(static_cast<unsigned>(ID_CUT_MIDDLE_PICKED));
  if (!m_engine.BeginCommandCore(ID_CUT_MIDDLE_PICKED, info ? static_cast<int>(info->family) : 0))
    return false;
  // Both slots are emptied so that bases of an earlier command can't be taken for this one's.
  m_baseIndexes[0] = m_baseIndexes[1] = -1;
  TwoBasesPrompt();
  m_sel.lists.PickEntityAt(m_ctxKind, m_ctxIndex);
  return true;
}

void ExtendCommands::StepCutMiddlePicked(int event) {
  // The context figure's highlight goes while the step works.
  m_sel.lists.UnpickLastOfKind(m_ctxKind);
  StepTwoBases(event);
  // StepTwoBases sets a step of -1 to say that the command is over, either after the cut or when
  // the user backs out. Otherwise a base is still wanted, and the context figure is highlighted
  // again for the wait.
  if (StepRef() < 0) {
    ClearAllPicks();
    ClearMarks();
    m_engine.InterruptCommand(false, 0);
    return;
  }
  m_sel.lists.PickEntityAt(m_ctxKind, m_ctxIndex);
}

bool ExtendCommands::CutMiddlePicked() {
  // Runs from start to end without waiting for a click. If the context figure is not a line, a
  // line is picked at the stored point. The final interrupt closes the command whether or not
  // anything was cut.
  int index = m_ctxIndex;
  if (m_ctxKind != FIG_LINE) {
    int kind = 0;
    index = m_engine.PickEntity(m_ctxPoint, kMaskCutMiddle, &kind);
  }
  if (index < 0) return false;
  bool changed = false;
  m_engine.InterruptCommand(true, kCmdCutMiddleAtCrossings);
  {
    UndoStepGuard undo(Doc());
    changed = CutMiddleAt(index, m_ctxPoint);
  }
  if (changed) Doc().PickHost().UpdateGroupMembers(Doc());
  m_engine.InterruptCommand(false, 0);
  return changed;
}

// ---- 中取り -------------------------------------------------------------------------------------

void ExtendCommands::OnCutMiddle() {
  if (m_hooks.takeOptions) m_hooks.takeOptions();
  // Modes 1 and 2 are posted as ID_CUT_MIDDLE plus the mode, so the ids at those offsets must stay
  // the commands that belong to the modes. Only mode 0 starts the one-point cut here.
  if (m_engine.Settings().edit.CutMiddleMode != 0) {
    m_engine.Host().PostCommand(ID_CUT_MIDDLE + m_engine.Settings().edit.CutMiddleMode);
    return;
  }
  if (!StartCommand(ID_CUT_MIDDLE)) return;
  m_engine.SetCommandPrompt(kPromptCutMiddle, 0, 0, kDragPick, 0);
  ShowCommandStrip(ID_CUT_MIDDLE);
}

void ExtendCommands::StepCutMiddle(int event) {
  CDrawDoc& d = Doc();
  // There is no base to choose, so each click is a complete edit, and the same prompt returns
  // after every event.
  if (event == kEventPoint) {
    const tagBPOINT click = m_engine.State().clickPoint;
    int kind = 0;
    const int index = m_engine.PickEntity(click, kMaskCutMiddle, &kind);
    if (index >= 0 && kind == FIG_LINE) {
      bool changed = false;
      {
        UndoStepGuard undo(d);
        changed = CutMiddleAt(index, click);
      }
      if (changed) d.PickHost().UpdateGroupMembers(d);
    }
  } else if (event == kEventBack) {
    UndoLast();
  }
  m_engine.SetCommandPrompt(kPromptCutMiddle, 0, 0, kDragPick, 0);
}

// ---- 2点中取り and 両端取り ------------------------------------------------------------------------

void ExtendCommands::OnCutMiddleTwoFigures() {
  if (!StartCommand(ID_CUT_MIDDLE_TWO_FIGURES)) return;
  if (m_hooks.takeOptions) m_hooks.takeOptions();
  TwoBasesPrompt();
  ShowCommandStrip(ID_CUT_MIDDLE_TWO_FIGURES);
}

void ExtendCommands::OnTrimBothEnds() {
  if (!StartCommand(ID_TRIM_BOTH_ENDS)) return;
  if (m_hooks.takeOptions) m_hooks.takeOptions();
  TwoBasesPrompt();
  ShowCommandStrip(ID_TRIM_BOTH_ENDS);
}

void ExtendCommands::TwoBasesPrompt() {
  // Steps up to 2 ask for a base and show its number out of two. The step is raised to at least 1
  // so that a fresh command shows the first. Later steps ask for the figure.
  const int step = StepRef();
  const bool keep = m_engine.nCommand == ID_TRIM_BOTH_ENDS;
  if (step <= 2) {
    Doc().StatusNotice(kHintCtrlPick, 2);
    m_engine.SetCommandPrompt(keep ? kPromptTrimBothBase : kPromptCutTwoBase, std::max(step, 1), 2,
                              kDragBase, 0);
  } else {
    m_engine.SetCommandPrompt(keep ? kPromptTrimBothFigure : kPromptCutTwoFigure, 0, 0, kDragPick,
                              1);
  }
}

void ExtendCommands::StepTwoBases(int event) {
  // Steps 1 and 2 choose the bases, step 3 waits for a figure and step 4 means one has been tried.
  // ID_CUT_MIDDLE_PICKED skips the wait and signals its end with -1.
  int& step = StepRef();
  PickLists& lists = m_sel.lists;
  const bool picked = m_engine.nCommand == ID_CUT_MIDDLE_PICKED;
  if (event == kEventPoint) {
    if (step <= 2) {
      if (step <= 1) {
        ClearMarks();
        step = 1;
      }
      ChooseBase();
      ++step;
      if (picked && step == 3) {
        // The context point stands in for the click on the figure, because the real click was
        // spent on the second base.
        m_engine.State().clickPoint = m_ctxPoint;
        TrimByTwoBases();
        step = -1;
        return;
      }
    } else {
      TrimByTwoBases();
      // Step 4 is set even if nothing changed. It makes going back undo an edit, where step 3
      // would take the second base away.
      step = 4;
    }
  } else if (event == kEventBack) {
    if (step == 2 || step == 3) {
      // Step 3 drops mark 1, the second base, and step 2 drops mark 0, the first. Everything after
      // the given mark goes with it, and the step then asks for that base again.
      lists.UnpickFromMark(step - 2, true);
      --step;
    } else if (picked) {
      step = -1;
      return;
    } else {
      UndoLast();
    }
  } else if (event == kEventFinish) {
    ClearAllPicks();
    ClearMarks();
    step = 1;
    m_engine.State().undoMark = -1;
  }
  TwoBasesPrompt();
}

void ExtendCommands::TrimByTwoBases() {
  CDrawDoc& d = Doc();
  PickLists& lists = m_sel.lists;
  // The first two marks are the bases and any further ones are figures crossed by a fence, so with
  // fewer than two there is nothing to cut by.
  if (lists.marks.size() < 2) return;
  const bool keep = m_engine.nCommand == ID_TRIM_BOTH_ENDS;
  const bool picked = m_engine.nCommand == ID_CUT_MIDDLE_PICKED;
  int kinds[2], indexes[2];
  tagBPOINT points[2];
  for (int i = 0; i < 2; ++i) {
    const tagPICKMARK& m = lists.marks[static_cast<std::size_t>(i)];
    // A base without a figure is passed on as a point. The slots are filled as well, so that a
    // later fence leaves out the bases.
    kinds[i] = m.index < 0 ? FIG_POINT : m.kind;
    indexes[i] = m.index;
    points[i] = m.pt;
    m_baseKinds[i] = kinds[i];
    m_baseIndexes[i] = m.index;
  }
  m_newStep = 1;
  bool changed = false;
  {
    UndoStepGuard undo(d);
    if (lists.marks.size() < 3) {
      const tagBPOINT p = m_engine.State().clickPoint;
      int kind = 0, index = -1;
      // The context figure is used directly if its kind can be cut, which spares a new pick that
      // might find another figure at the same place. Otherwise the figure under the click is
      // taken.
      if (picked &&
          (m_ctxKind == FIG_LINE || m_ctxKind == FIG_CIRCLE || m_ctxKind == FIG_ELLIPSE)) {
        kind = m_ctxKind;
        index = m_ctxIndex;
      } else {
        index = m_engine.PickEntity(p, kMaskChanged, &kind);
      }
      if (index >= 0) changed = TrimFigureByTwoBases(kinds, indexes, points, kind, index, p, keep);
    } else {
      // The figures a dragged line crossed, the last marked first.
      const std::vector<tagPICKMARK> figs(lists.marks.begin() + 2, lists.marks.end());
      lists.UnpickFromMark(2, true);
      // Each figure is tried even if an earlier one could not be cut, unlike in StepExtendLine,
      // and one success is enough to update the groups.
      for (auto it = figs.rbegin(); it != figs.rend(); ++it)
        if (TrimFigureByTwoBases(kinds, indexes, points, it->kind, it->index, it->pt, keep))
          changed = true;
    }
  }
  if (changed) d.PickHost().UpdateGroupMembers(d);
}

}  // namespace tv
