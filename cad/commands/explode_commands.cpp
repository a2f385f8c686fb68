// The explode, curve-to-polyline and divide commands.

#include "cad/commands/explode_commands.h"
#include "cad/commands/trim_commands.h"

#include <algorithm>
#include <cmath>

#include "cad/engine/command_engine.h"
#include "cad/engine/command_settings.h"
#include "cad/engine/dispatch_tables.h"
#include "cad/engine/pick_intersect.h"
#include "cad/engine/pick_list.h"
#include "cad/engine/selection.h"
#include "cad/engine/snap.h"
#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_geom.h"
#include "cad/model/ellipse_points.h"
#include "cad/model/line_view.h"
#include "cad/model/record_ops.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
#include "common/geometry/geo_arc.h"
#include "common/geometry/geo_intersect.h"

namespace tv {

namespace {

// Points closer than this count as one; kSameAngle does the same for division angles, in degrees.
constexpr double kSame = 0.001;
constexpr double kSameAngle = 0.001;
constexpr int kPromptExplode = 796;
constexpr int kPromptToPolyline = 867;
constexpr int kPromptDivideFigure = 471;
constexpr int kPromptDivideBase = 472;
constexpr int kPromptDividePoint = 473;
constexpr unsigned kNoteExploded = 814;
constexpr unsigned kNoteToPolyline = 868;
// Lines and polyline segments, circles and arcs, ellipses and elliptic arcs.
constexpr int kMaskDivide = 50;
constexpr int kMaskExplode = FIG_POLYLINE | FIG_CURVE;

// The chain a polyline or curve stands for.
std::vector<tagBPOINT> ChainPoints(CDrawDoc& d, int index, int kind) {
  // The stored count is limited to the points really there, and a negative count reads as none.
  // The chain is a copy, so it stays usable while records are appended.
  if (kind == FIG_POLYLINE) {
    const tagFIGPOLY& p = d.m_Polylines[index];
    const std::size_t n = std::min<std::size_t>(p.points.size(), std::max(p.nPoints, 0));
    return {p.points.begin(), p.points.begin() + static_cast<std::ptrdiff_t>(n)};
  }
  const tagFIGCURVE& c = d.m_Curves[index];
  const std::size_t n = std::min<std::size_t>(c.computed.size(), std::max(c.nComputed, 0));
  return {c.computed.begin(), c.computed.begin() + static_cast<std::ptrdiff_t>(n)};
}

void RecordFigChange(CDrawDoc& d, int kind, int op, int index) {
  switch (kind) {
    case FIG_LINE:
      d.RecordLineChange(op, index);
      break;
    case FIG_CIRCLE:
      d.RecordCircleChange(op, index);
      break;
    case FIG_ELLIPSE:
      d.RecordEllipseChange(op, index);
      break;
    case FIG_POLYLINE:
      d.RecordPolylineChange(op, index);
      break;
    case FIG_CURVE:
      d.RecordCurveChange(op, index);
      break;
    default:
      break;
  }
}

// Covers the kinds DivideFigure appends; with TruncateStore it forms the rollback of a division.
int StoreCount(CDrawDoc& d, int kind) {
  switch (kind) {
    case FIG_LINE:
      return d.m_Lines.Count();
    case FIG_CIRCLE:
      return d.m_Circles.Count();
    case FIG_ELLIPSE:
      return d.m_Ellipses.Count();
    default:
      return 0;
  }
}

// Appended records sit at the end of their store, so cutting back to an earlier count removes just
// those.
void TruncateStore(CDrawDoc& d, int kind, int count) {
  switch (kind) {
    case FIG_LINE:
      d.m_Lines.Truncate(count);
      break;
    case FIG_CIRCLE:
      d.m_Circles.Truncate(count);
      break;
    case FIG_ELLIPSE:
      d.m_Ellipses.Truncate(count);
      break;
    default:
      break;
  }
}

// A line has no sweep and is never full, so a single point is enough to divide it.
bool IsFullFigure(CDrawDoc& d, int kind, int index) {
  if (kind == FIG_CIRCLE) return d.m_Circles[index].circ.sweep >= 360.0;
  if (kind == FIG_ELLIPSE) return d.m_Ellipses[index].arc.sweep >= 360.0;
  return false;
}

// Angle of a direction relative to `from`, in [0, 360).
double RelAngle(double a, double from) { return GeoNormalizeAngle(a - from); }

}  // namespace

// There are two ways: a polyline with segment lines gives way to the lines it already has, and
// everything else gets new lines, one per pair of neighbouring points (5 points give 4 lines). New
// lines are stored first and logged last, so a failed append can be taken back without touching
// the undo step.
int ExplodeFigureToLines(CDrawDoc& d, int index, int kind) {
  if (kind == FIG_POLYLINE) {
    tagFIGPOLY& p = d.m_Polylines[index];
    int first = 0, end = 0;
    // Only the success of SegmentRange matters here, not the range. A polyline whose range can't
    // be had goes on to the chord lines below.
    if (p.firstSegment >= 0 && d.SegmentRange(&p, &first, &end)) {
      if (p.head.link > 0) d.PickHost().UpdateGroupMembers(d);
      d.AddUndoRecord(FIG_POLYLINE, index, UNDO_POLYLINE_SPLIT);
      d.SetPolylineState(index, -1);
      return 1;
    }
  }
  const std::vector<tagBPOINT> pts = ChainPoints(d, index, kind);
  // A chain without a single chord leaves the figure as it is and still reports success, so a loop
  // over the picks goes on.
  if (pts.size() < 2) return 1;
  tagFIGHEAD head = kind == FIG_POLYLINE ? d.m_Polylines[index].head : d.m_Curves[index].head;
  // A figure of no group gets one of its own; it is logged only when the
  // lines could all be stored.
  int group = 0;
  if (head.link == 0) group = d.NewGroup();
  // With no new group the figure's own link is used, and 0 leaves the lines ungrouped.
  const int link = group > 0 ? group : head.link;
  const int before = d.m_Lines.Count();
  std::vector<int> made;
  made.reserve(pts.size() - 1);
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    tagFIGLINE rec;
    FigAssignAttrsTo(&head, &rec.head);
    rec.head.link = link;
    rec.head.state = 1;
    rec.line = {pts[i], pts[i + 1]};
    const int li = d.AppendLine(&rec);
    if (li < 0) {
      d.m_Lines.Truncate(before);
      // The group made above is not logged yet, so it is retired by its state alone.
      if (group > 0) d.GetGroupByNumber(group)->state = -1;
      return 0;
    }
    made.push_back(li);
  }
  if (group > 0) d.AddUndoRecord(FIG_GROUP, group, UNDO_ADDED);
  if (link != 0) d.PickHost().UpdateGroupMembers(d);
  // The figure is logged as deleted only after every line is stored; until then a failure leaves
  // it in place.
  RecordFigChange(d, kind, UNDO_DELETED, index);
  for (const int li : made) d.RecordLineChange(UNDO_ADDED, li);
  return 1;
}

// Works like ExplodeFigureToLines, storing first and logging last, but a curve with fewer than two
// points is a failure here, not a success.
int CurveToPolyline(CDrawDoc& d, int curve) {
  const std::vector<tagBPOINT> pts = ChainPoints(d, curve, FIG_CURVE);
  if (pts.size() < 2) return 0;
  // Kept by value, since the attributes and the link are needed while other stores grow.
  const tagFIGHEAD head = d.m_Curves[curve].head;
  int group = 0;
  if (head.link == 0) group = d.NewGroup();
  // The polyline and its segment lines both belong to the curve's group or
  // the new one.
  tagFIGPOLY rec;
  FigAssignAttrsTo(&head, &rec.head);
  rec.head.link = group > 0 ? group : head.link;
  rec.head.state = 1;
  // The new record starts without segment lines; ExplodePolyline below supplies them.
  rec.firstSegment = -1;
  const int lines = d.m_Lines.Count();
  const int polys = d.m_Polylines.Count();
  const int poly = d.AppendPolyline(static_cast<int>(pts.size()), &rec, pts.data());
  // Either step may fail after something was stored, so both the lines and the polylines are cut
  // back to their earlier counts.
  if (poly < 0 || !d.ExplodePolyline(poly)) {
    d.m_Lines.Truncate(lines);
    d.m_Polylines.Truncate(polys);
    if (group > 0) d.GetGroupByNumber(group)->state = -1;
    return 0;
  }
  if (group > 0) d.AddUndoRecord(FIG_GROUP, group, UNDO_ADDED);
  if (rec.head.link != 0) d.PickHost().UpdateGroupMembers(d);
  d.RecordCurveChange(UNDO_DELETED, curve);
  d.RecordPolylineChange(UNDO_ADDED, poly);
  return 1;
}

// ---- the command family --------------------------------------------------------------------

ExplodeCommands::ExplodeCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection)
    : CommandSet(engine, snap, selection) {}

const std::vector<int>& ExplodeCommands::CommandIds() {
  static const std::vector<int> ids = {ID_EXPLODE_TO_SEGMENTS, ID_TO_POLYLINE, ID_DIVIDE};
  return ids;
}

// Each command has two parts: the On... handler starts it and sets prompt and pick mask, and the
// Step... handler then receives its events. Both capture this, so the object must live as long as
// the map and the engine can call them. Returns the number of commands bound.
std::size_t ExplodeCommands::Register(CommandMap& docMap) {
  docMap.On(ID_EXPLODE_TO_SEGMENTS, [this] { OnExplodeToSegments(); });
  docMap.On(ID_TO_POLYLINE, [this] { OnToPolyline(); });
  docMap.On(ID_DIVIDE, [this] { OnDivide(); });
  StepRegistry& steps = m_engine.Steps();
  steps.Set(StepId::ExplodeToSegments, [this](CommandEngine&, int e) { StepExplodeToSegments(e); });
  steps.Set(StepId::ToPolyline, [this](CommandEngine&, int e) { StepToPolyline(e); });
  steps.Set(StepId::Divide, [this](CommandEngine&, int e) { StepDivide(e); });
  return 3;
}

// The line may have another index once its polyline is gone, so the caller must go on with the
// returned index and not the one it passed.
int ExplodeCommands::Dissolve(int line) {
  if (m_hooks.dissolvePolylineKeepLines) m_hooks.dissolvePolylineKeepLines(Doc(), line);
  else DissolvePolylineKeepLines(Doc(), line, 0);
  return DocLines(Doc()).FreeLineOf(line);
}

// ---- 線分化 and ポリライン化 ----------------------------------------------------------------

void ExplodeCommands::OnExplodeToSegments() {
  // Must come first: the hook may change ExplodeToPolyline, which the next test reads.
  if (m_hooks.takeOptions) m_hooks.takeOptions();
  // With this setting the command runs as ID_TO_POLYLINE from here on, so its events go to
  // StepToPolyline and only curves can be picked.
  if (m_engine.Settings().edit.ExplodeToPolyline) {
    OnToPolyline();
    return;
  }
  if (!StartCommand(ID_EXPLODE_TO_SEGMENTS)) return;
  m_engine.SetCommandPrompt(kPromptExplode, 1, 0, 13, 1);
  m_engine.SetPickKindMask(kMaskExplode);
  ShowCommandStrip(ID_EXPLODE_TO_SEGMENTS);
}

void ExplodeCommands::OnToPolyline() {
  if (!StartCommand(ID_TO_POLYLINE)) return;
  m_engine.SetCommandPrompt(kPromptToPolyline, 1, 0, 13, 1);
  m_engine.SetPickKindMask(FIG_CURVE);
  ShowCommandStrip(ID_TO_POLYLINE);
}

// Needs an undo step opened by the caller. It stops at the first failure, leaving later entries
// live, and *converted then holds the number done before it. Highlights are not removed here;
// StepExplodeToSegments does that beforehand.
int ExplodeCommands::ExplodePickedCurves(int* converted) {
  CDrawDoc& d = Doc();
  int n = 0;
  int ok = 1;
  auto& list = m_sel.lists.curves;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].kind <= 0) continue;
    // Marked used before the attempt, so an entry that fails is not taken up again.
    list[i].kind = -1;
    if (!ExplodeFigureToLines(d, list[i].index, FIG_CURVE)) {
      ok = 0;
      break;
    }
    ++n;
  }
  if (converted) *converted = n;
  return ok;
}

int ExplodeCommands::ExplodePickedBarePolylines(int* converted) {
  CDrawDoc& d = Doc();
  int n = 0;
  int ok = 1;
  auto& list = m_sel.lists.polylines;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].kind <= 0) continue;
    list[i].kind = -1;
    // A polyline with segment lines is used up but neither changed nor counted.
    if (d.m_Polylines[list[i].index].firstSegment >= 0) continue;
    if (!ExplodeFigureToLines(d, list[i].index, FIG_POLYLINE)) {
      ok = 0;
      break;
    }
    ++n;
  }
  if (converted) *converted = n;
  return ok;
}

// A point event converts everything picked, polylines first and then curves, within one undo step,
// so one undo brings all of it back. A failure among the polylines leaves the curves untouched.
void ExplodeCommands::StepExplodeToSegments(int event) {
  CDrawDoc& d = Doc();
  if (event == kEventPoint) {
    bool ok = true;
    int converted = 0;
    {
      UndoStepGuard undo(d);
      auto& list = m_sel.lists.polylines;
      for (std::size_t i = 0; i < list.size() && ok; ++i) {
        if (list[i].kind <= 0) continue;
        const int index = list[i].index;
        // The highlight goes while the entry is still live and its figure still exists; the next
        // lines end both.
        m_sel.lists.UnhighlightPickedPolyline(list[i]);
        list[i].kind = -1;
        if (ExplodeFigureToLines(d, index, FIG_POLYLINE)) ++converted;
        else ok = false;
      }
      if (ok) {
        int curves = 0;
        // All live curves lose their highlight in a pass of their own, because ExplodePickedCurves
        // marks the entries used as it goes.
        for (std::size_t i = 0; i < m_sel.lists.curves.size(); ++i)
          if (m_sel.lists.curves[i].kind > 0)
            m_sel.lists.UnhighlightPickedCurve(m_sel.lists.curves[i]);
        ok = ExplodePickedCurves(&curves) != 0;
        if (ok) converted += curves;
      }
    }
    // The notice appears only when nothing failed and at least one figure was converted.
    if (ok && converted > 0) d.StatusNotice(kNoteExploded, 0);
    // The picks are dropped after a failure too, so the next round starts from empty lists.
    m_sel.lists.polylines.Clear(false);
    m_sel.lists.curves.Clear(false);
  } else if (event == kEventBack) {
    UndoLast();
  }
  m_engine.SetCommandPrompt(kPromptExplode, 1, 0, 13, 1);
}

// The same course as StepExplodeToSegments, for curves only. The first curve that cannot be
// converted ends the loop; those converted before it stay in the undo step.
void ExplodeCommands::StepToPolyline(int event) {
  CDrawDoc& d = Doc();
  if (event == kEventPoint) {
    int converted = 0;
    bool ok = true;
    {
      UndoStepGuard undo(d);
      auto& list = m_sel.lists.curves;
      for (std::size_t i = 0; i < list.size() && ok; ++i) {
        if (list[i].kind <= 0) continue;
        m_sel.lists.UnhighlightPickedCurve(list[i]);
        list[i].kind = -1;
        if (CurveToPolyline(d, list[i].index)) ++converted;
        else ok = false;
      }
    }
    if (ok && converted > 0) d.StatusNotice(kNoteToPolyline, 0);
    m_sel.lists.curves.Clear(false);
  } else if (event == kEventBack) {
    UndoLast();
  }
  m_engine.SetCommandPrompt(kPromptToPolyline, 1, 0, 13, 1);
}

// ---- 分割 -----------------------------------------------------------------------------------

void ExplodeCommands::OnDivide() {
  if (!StartCommand(ID_DIVIDE)) return;
  // Without this, going back at the first step could offer a figure left from an earlier run of
  // the command.
  m_index = -1;
  m_kind = 0;
  ShowCommandStrip(ID_DIVIDE);
  DividePrompt();
}

// The prompt follows the step: 2 asks for the base figure or point, 3 for the second point of a
// full figure, and anything else for the figure to divide.
void ExplodeCommands::DividePrompt() {
  const int step = StepRef();
  if (step == 2) m_engine.SetCommandPrompt(kPromptDivideBase, 1, 0, 12, 0);
  else if (step == 3) m_engine.SetCommandPrompt(kPromptDividePoint, 1, 0, 11, 0);
  else m_engine.SetCommandPrompt(kPromptDivideFigure, 1, 0, 13, 0);
}

// An empty result means there is no place to divide. The same point may come back twice, and
// StepDivide drops such repeats before dividing.
std::vector<tagBPOINT> ExplodeCommands::DivisionPoints(int kind, int index, int baseKind,
                                                       int baseIndex, const tagBPOINT& basePoint) {
  CDrawDoc& d = Doc();
  std::vector<tagBPOINT> out;
  if (baseKind != FIG_POINT) {
    const int kinds[2] = {kind, baseKind};
    const int indices[2] = {index, baseIndex};
    IntersectEntities(d, kinds, indices, nullptr, &out, m_engine.longLineLength);
    return out;
  }
  if (kind == FIG_LINE) {
    // The foot of the point, when it lies on the line.
    const tagBLINE l = DocLines(d).Line(index);
    tagBPOINT foot;
    GeoPerpendicularFoot(&basePoint, &l, &foot);
    const double len = GeoLineLength(&l);
    // Position of the foot along the line, 0 at p1 and 1 at p2. For a line from (0,0) to (10,0)
    // and a point at (4,3) the foot is (4,0) and t is 40/100 = 0.4. A line of no length gets -1,
    // which the range test rejects.
    const double t =
        len > 0 ? ((foot.x - l.p1.x) * (l.p2.x - l.p1.x) + (foot.y - l.p1.y) * (l.p2.y - l.p1.y)) /
                      (len * len)
                : -1;
    // The small margin keeps a foot on an end from being lost to rounding; DivideFigure later
    // merges it with that end.
    if (t >= -1e-12 && t <= 1 + 1e-12) out.push_back(foot);
    return out;
  }
  if (kind == FIG_CIRCLE) {
    // The radial projection of the point, when it lies on the arc.
    const tagBCIRC c = d.m_Circles[index].circ;
    const double dx = basePoint.x - c.cx, dy = basePoint.y - c.cy;
    const double dist = std::hypot(dx, dy);
    // At the centre itself the point gives no direction to project along.
    if (dist <= 0) return out;
    const double a = GeoAtan2Deg(dy, dx);
    // On an arc, a direction outside the sweep has no division point; a full circle accepts every
    // direction.
    if (c.sweep < 360.0 && RelAngle(a, c.start) > c.sweep + 1e-9) return out;
    // Centre (0,0), radius 5 and a point at (6,8), 10 away, give (3,4).
    out.push_back({c.cx + c.r * dx / dist, c.cy + c.r * dy / dist});
    return out;
  }
  if (kind == FIG_ELLIPSE) {
    // The ray from the centre through the point against the outline.
    const tagFIGELLIPSE& e = d.m_Ellipses[index];
    const EllipseChain chain = EllipseOutline(e);
    if (chain.size() < 2) return out;
    const tagBPOINT centre{e.arc.cx, e.arc.cy};
    const double dx = basePoint.x - centre.x, dy = basePoint.y - centre.y;
    const double dist = std::hypot(dx, dy);
    if (dist <= 0) return out;
    // Adding dist makes the ray run past the given point, so a point inside the ellipse still
    // reaches the outline.
    const double far = m_engine.longLineLength + dist;
    // The ray leaves the centre to one side only, so the opposite side of the outline is not hit.
    const tagBPOINT ray[2] = {centre, {centre.x + dx / dist * far, centre.y + dy / dist * far}};
    // The hit lies on a chord of the outline, not exactly on the ellipse; DivideFigure uses only
    // its angle.
    CmdIntersectPolylines(static_cast<int>(chain.size()), 2, ray, chain.data(), nullptr, &out);
  }
  return out;
}

// The pieces are appended before anything is logged or the original removed. A failure up to then
// cuts the store back to its earlier count and returns 0, with the figure as it was. Lines are
// divided by distance along the line, circles and ellipses by angle.
int ExplodeCommands::DivideFigure(int kind, int index, const std::vector<tagBPOINT>& points) {
  CDrawDoc& d = Doc();
  if (points.empty()) return 0;
  const int before = StoreCount(d, kind);
  std::vector<int> made;
  auto fail = [&] {
    TruncateStore(d, kind, before);
    return 0;
  };
  if (kind == FIG_LINE) {
    const tagFIGLINE f = DocLines(d).Record(index);
    std::vector<tagBPOINT> list;
    list.reserve(points.size() + 2);
    list.push_back(f.line.p1);
    list.insert(list.end(), points.begin(), points.end());
    list.push_back(f.line.p2);
    // Ordered by distance from the first end, near neighbours dropped; the
    // far end stays.
    const tagBPOINT a = f.line.p1;
    // The far end is sorted along with the points and comes last only because they lie between the
    // ends; a point beyond p2 would end up after it.
    std::sort(list.begin() + 1, list.end(), [&](const tagBPOINT& p, const tagBPOINT& q) {
      return GeoDistance(&a, &p) < GeoDistance(&a, &q);
    });
    std::vector<tagBPOINT> kept{list.front()};
    for (std::size_t i = 1; i < list.size(); ++i) {
      if (GeoDistance(&kept.back(), &list[i]) < kSame) {
        // The true end replaces a division point lying almost on it. On a line from 0 to 10 with
        // points at 4, 4.0005 and 9.9995, the second is dropped and the third gives way to 10,
        // leaving 0, 4, 10 and two pieces.
        if (i + 1 == list.size() && kept.size() > 1) kept.back() = list[i];
        continue;
      }
      kept.push_back(list[i]);
    }
    // Only the two ends are left, so there is nothing to divide.
    if (kept.size() <= 2) return 0;
    for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
      // Each piece starts as a copy of the whole line, so it keeps the attributes and the rest of
      // the head.
      tagFIGLINE rec = f;
      rec.line = {kept[i], kept[i + 1]};
      rec.head.state = 1;
      const int li = d.AppendLine(&rec);
      if (li < 0) return fail();
      made.push_back(li);
    }
  } else if (kind == FIG_CIRCLE || kind == FIG_ELLIPSE) {
    tagBCIRC c{};
    // A copy, because the ellipse case rewrites the points in place.
    std::vector<tagBPOINT> pts = points;
    if (kind == FIG_CIRCLE) {
      c = d.m_Circles[index].circ;
    } else {
      // The ellipse and the points are mapped to a circle, so the angle code below serves both
      // kinds; the resulting start and sweep go straight into the ellipse's arc.
      if (!FigMapToEllipseCircle(&d.m_Ellipses[index], &c, static_cast<int>(pts.size()),
                                 pts.data()))
        return 0;
    }
    const bool full = c.sweep >= 360.0;
    // Angles relative to the first division angle (full) or the start.
    std::vector<double> rel;
    // A full figure has no start of its own, so its first division point becomes the origin.
    // Points at 30 and 120 degrees give the bounds 0, 90 and 360: one piece from 30 with sweep 90
    // and one from 120 with sweep 270.
    const double from = full ? GeoAtan2Deg(pts[0].y - c.cy, pts[0].x - c.cx) : c.start;
    for (const tagBPOINT& p : pts) {
      const double r = RelAngle(GeoAtan2Deg(p.y - c.cy, p.x - c.cx), from);
      // Points beyond the arc's end are ignored.
      if (!full && r > c.sweep) continue;
      // An angle just short of a full turn is the origin missed by rounding; left as it is, it
      // would give a sliver piece.
      rel.push_back(r >= 360.0 - kSameAngle ? 0.0 : r);
    }
    // The origin is always a bound: the arc's start, or the first division point of a full figure.
    rel.push_back(0.0);
    std::sort(rel.begin(), rel.end());
    const double end = full ? 360.0 : c.sweep;
    std::vector<double> kept;
    for (const double r : rel)
      if (kept.empty() || r - kept.back() >= kSameAngle) kept.push_back(r);
    while (!kept.empty() && end - kept.back() < kSameAngle) kept.pop_back();
    // Bounds too close to the end were dropped above, so the last piece ends exactly there. An arc
    // from 10 with sweep 90, divided at 40, has bounds 0, 30 and 90: sweeps 30 and 60.
    kept.push_back(end);
    // Two bounds make one piece, the figure itself. A full figure with a single point ends here,
    // which is why StepDivide collects two.
    if (kept.size() < 3) return 0;
    for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
      tagBCIRC piece = c;
      piece.start = from + kept[i];
      piece.sweep = kept[i + 1] - kept[i];
      GeoNormalizeArc(&piece);
      if (kind == FIG_CIRCLE) {
        tagFIGCIRC rec = d.m_Circles[index];
        rec.circ = piece;
        rec.head.state = 1;
        const int ci = d.AppendCircle(&rec);
        if (ci < 0) return fail();
        made.push_back(ci);
      } else {
        tagFIGELLIPSE rec = d.m_Ellipses[index];
        rec.arc.start = piece.start;
        rec.arc.sweep = piece.sweep;
        rec.head.state = 1;
        // The copied outline belongs to the whole figure and must go before the points of the
        // piece are built.
        rec.points.clear();
        rec.nPoints = 0;
        rec.outlineOnDemand = 0;
        // A piece too small for two outline points is left out; memory
        // exhaustion undoes the whole division.
        const int built = d.BuildEllipsePoints(&rec, 1);
        if (built < 0) continue;
        if (built == 0) return fail();
        const int ei = d.AppendEllipse(&rec, false);
        if (ei < 0) return fail();
        made.push_back(ei);
      }
    }
  } else {
    return 0;
  }
  if (made.empty()) return 0;
  // Opened only once all pieces are stored, so a failed append leaves no undo step behind.
  UndoStepGuard undo(d);
  // A segment is replaced as the free line it becomes when its polyline
  // falls apart; nothing changes when the polyline stays.
  if (kind == FIG_LINE) {
    // From here on index is the free line, and that is the one logged as deleted.
    index = Dissolve(index);
    if (index < 0) return fail();
  }
  RecordFigChange(d, kind, UNDO_DELETED, index);
  for (const int i : made) RecordFigChange(d, kind, UNDO_ADDED, i);
  return static_cast<int>(made.size());
}

// Step 1 picks the figure, step 2 takes a base figure or a point, and step 3, reached only by a
// full circle or ellipse, takes the second point. m_kind and m_index hold the figure between
// events. A back event goes one step back, or undoes the last change when at step 1.
void ExplodeCommands::StepDivide(int event) {
  int& step = StepRef();
  CDrawDoc& d = Doc();
  const tagBPOINT click = m_engine.State().clickPoint;
  if (event == kEventPoint) {
    if (step <= 1) {
      int kind = 0;
      const int index = m_engine.PickEntity(click, kMaskDivide, &kind);
      // A miss or a figure that may not be edited leaves the step at 1 and the earlier marks and
      // picks alone.
      if (index >= 0 && m_sel.CheckEditable(kind, index)) {
        ClearMarks();
        ClearAllPicks();
        Mark(click, kind, index);
        d.PickHost().PickEntityAt(d, kind, index);
        m_kind = kind;
        m_index = index;
        m_pickPoint = click;
        step = 2;
      }
    } else if (m_index >= 0) {
      int baseKind = 0;
      int baseIndex = -1;
      // A base figure is looked for only in step 2; in step 3 the click always counts as a point.
      if (step == 2) baseIndex = m_engine.PickEntity(click, kMaskDivide, &baseKind);
      tagBPOINT basePoint = click;
      // Clicking empty space or the figure itself means division at a point, which is then
      // snapped.
      if (baseIndex < 0 || (baseKind == m_kind && baseIndex == m_index)) {
        baseKind = FIG_POINT;
        baseIndex = -1;
        Snapped(&basePoint);
      }
      std::vector<tagBPOINT> pts = DivisionPoints(m_kind, m_index, baseKind, baseIndex, basePoint);
      // A crossing found twice (at a vertex of an outline) counts once.
      std::vector<tagBPOINT> unique;
      for (const tagBPOINT& p : pts)
        if (std::none_of(unique.begin(), unique.end(),
                         [&](const tagBPOINT& q) { return GeoDistance(&p, &q) < kSame; }))
          unique.push_back(p);
      pts.swap(unique);
      const bool full = IsFullFigure(d, m_kind, m_index);
      bool go = !pts.empty();
      // One point cannot split a full figure. A base figure that meets it only once is refused and
      // the step stays; a first clicked point is kept and the second awaited.
      if (go && full && pts.size() == 1) {
        if (baseKind != FIG_POINT) {
          go = false;
        } else if (step == 2) {
          // The first of the two points a full figure needs.
          m_firstPoint = pts[0];
          Mark(pts[0], 0, -1);
          const tagBPOINT centre =
              m_kind == FIG_CIRCLE
                  ? tagBPOINT{d.m_Circles[m_index].circ.cx, d.m_Circles[m_index].circ.cy}
                  : tagBPOINT{d.m_Ellipses[m_index].arc.cx, d.m_Ellipses[m_index].arc.cy};
          // A temporary line from the centre shows the first point; it is removed when the second
          // point comes or the user goes back.
          m_sel.lists.AddPickedTempLine({centre, pts[0]});
          step = 3;
          go = false;
        } else {
          // The first point goes in front, so DivideFigure measures its angles from it.
          pts.insert(pts.begin(), m_firstPoint);
          m_sel.lists.UnpickLastLine();
          RemoveLastMark();
        }
      }
      if (go) {
        ClearAllPicks();
        const int made = DivideFigure(m_kind, m_index, pts);
        ClearMarks();
        if (made > 0)
          for (const tagBPOINT& p : pts) Mark(p, 0, -1);
        // The command is ready for another figure whether or not anything was divided. m_index is
        // kept so that a back event can offer this one again.
        step = 1;
      }
    }
  } else if (event == kEventBack) {
    if (step <= 1) {
      UndoLast();
      // The divided figure comes back: it is offered again for a base.
      if (m_index >= 0 && d.GetFigState(m_index, m_kind) >= 0) {
        ClearMarks();
        ClearAllPicks();
        Mark(m_pickPoint, m_kind, m_index);
        d.PickHost().PickEntityAt(d, m_kind, m_index);
        step = 2;
      }
    } else if (step == 2) {
      ClearMarks();
      ClearAllPicks();
      // With the figure forgotten, a further back event only undoes and does not pick it again.
      m_index = -1;
      step = 1;
    } else {
      // Only the first point is given up; the figure stays picked for a new base.
      m_sel.lists.UnpickLastLine();
      RemoveLastMark();
      step = 2;
    }
  }
  DividePrompt();
}

}  // namespace tv
