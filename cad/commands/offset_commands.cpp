// The offset and trace-offset commands.

#include "cad/commands/offset_commands.h"

#include <cmath>
#include <utility>

#include "cad/engine/command_engine.h"
#include "cad/engine/command_settings.h"
#include "cad/engine/engine_host.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/pick_list.h"
#include "cad/engine/selection.h"
#include "cad/engine/snap.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
#include "common/geometry/geo_arc.h"
#include "common/geometry/geo_intersect.h"
#include "common/geometry/geo_measure.h"

namespace tv {

// The distances are copied as typed, in the user's length unit; ExecuteOffset turns them into
// drawing units through Len.
void TakeOffsetOptions(EditSettings& s, const OptionValues& v) {
  s.OffsetDistance1 = v.offsetPair[0];
  s.OffsetDistance2 = v.offsetPair[1];
}

namespace {

// Points closer than this count as one, and a distance, segment or radius below it counts as
// nothing.
constexpr double kSame = 0.001;
// Prompts, the status hint and the polyline note.
constexpr int kPromptOffset = 421;
constexpr int kPromptTraceOffset = 548;
constexpr unsigned kHintCtrlPick = 821;
constexpr unsigned kNotePolyline = 812;
constexpr int kDragChain = 13;
// Pick masks.
constexpr int kMaskSingleLines = 50;
constexpr int kMaskWhole = 60;
// Lines (polyline segments too) and circles/arcs: what the tracer picks.
constexpr int kMaskTrace = 18;

// Brings an angle into the range above -180 up to 180, so 270 gives -90 and -180 gives 180. Its
// absolute value is then the shorter way round between two directions.
double Wrap180(double a) {
  a = std::fmod(a, 360.0);
  if (a > 180.0) a -= 360.0;
  if (a <= -180.0) a += 360.0;
  return a;
}

// Moves the arc's end nearer the direction of `vertex` to the direction
// of pt.
void MoveArcEnd(tagBCIRC* c, const tagBPOINT& vertex, const tagBPOINT& pt) {
  // Works on angles about the arc's centre. With start 10, sweep 80, the vertex at 85 and pt at
  // 100, the end at 90 is nearer (5 against 75), so the sweep grows by 10 to 90.
  const double av = GeoArcAngleOfPoint360(c, &vertex);
  const double as = c->start, ae = c->start + c->sweep;
  const double ap = GeoArcAngleOfPoint360(c, &pt);
  // A whole circle has no end to move and stays whole.
  if (c->sweep >= 360.0) return;
  if (std::fabs(Wrap180(av - as)) <= std::fabs(Wrap180(av - ae))) {
    // The sweep loses what the start gains, which keeps the far end where it was.
    const double delta = Wrap180(ap - as);
    c->start = GeoNormalizeAngle(as + delta);
    c->sweep -= delta;
  } else {
    c->sweep += Wrap180(ap - ae);
  }
}

// The offset of the piece of `arc` between the path's vertices v[0] and
// v[1] that holds the pick point, its radius changed by d to the path's
// right.  A whole circle whose path starts and ends at one point (a circle
// picked alone: both ends are its start point) is run once round,
// counter-clockwise, and stays whole: the piece "between" two equal points
// would otherwise shrink to nothing when the pick lies at that point.
void OffsetArcPiece(const tagBCIRC& arc, const tagBPOINT v[2], const tagBPOINT& pick, double d,
                    tagBCIRC* out) {
  if (arc.sweep >= 360.0 && GeoPointsNear(&v[0], &v[1], kSame)) {
    *out = arc;
    out->r += d;  // counter-clockwise: right is outside
    out->start = 0;
    out->sweep = 360;
    return;
  }
  GeoOffsetSubArc(&arc, v, &pick, 1, d, out);
}

}  // namespace

int CmdOffsetPickMask(bool ctrlDown) { return ctrlDown ? kMaskSingleLines : kMaskWhole; }

namespace {

// The join of two consecutive moved segments: the crossing of their lines;
// lines too close to parallel for a stable crossing join at the shared
// moved end (the midpoint of the two ends) when they run on, and add no
// vertex when one turns back on the other.
bool JoinMoved(const tagBLINE& a, const tagBLINE& b, tagBPOINT* out) {
  // The cross product is compared with the product of both lengths, which makes the parallel test
  // depend on the angle alone and not on how long the segments are.
  const double ax = a.p2.x - a.p1.x, ay = a.p2.y - a.p1.y;
  const double bx = b.p2.x - b.p1.x, by = b.p2.y - b.p1.y;
  const double cross = ax * by - ay * bx;
  const double scale = std::hypot(ax, ay) * std::hypot(bx, by);
  if (std::fabs(cross) <= 1e-9 * scale) {
    // A negative dot product means the second segment runs back against the first.
    if (ax * bx + ay * by < 0) return false;
    *out = {(a.p2.x + b.p1.x) / 2, (a.p2.y + b.p1.y) / 2};
    return true;
  }
  // t is the crossing's position along a and may lie outside 0 to 1, so an outer corner extends
  // the segments and an inner one cuts them. For a from (0,0) to (10,0) and b from (12,2) to
  // (12,12), t is 120/100 = 1.2 and the join is (12,0).
  const double t = ((b.p1.x - a.p1.x) * by - (b.p1.y - a.p1.y) * bx) / cross;
  *out = {a.p1.x + t * ax, a.p1.y + t * ay};
  return true;
}

}  // namespace

// Moves the segments sideways one by one, then rebuilds the vertices where neighbours cross. A
// positive d goes to the right of the running direction, a negative one to the left. For (0,0),
// (10,0), (10,10) and d = 1 the moved segments lie on y = -1 and x = 11, giving (0,-1), (11,-1),
// (11,10).
std::vector<tagBPOINT> OffsetPolylinePiece(const std::vector<tagBPOINT>& pts, double d) {
  std::vector<tagBLINE> moved;
  moved.reserve(pts.size());
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    const double dx = pts[i + 1].x - pts[i].x, dy = pts[i + 1].y - pts[i].y;
    const double len = std::hypot(dx, dy);
    // A segment this short has no dependable direction and would divide by almost zero; its
    // neighbours are joined directly instead.
    if (len < kSame) continue;
    // The right-hand normal of the segment's direction.
    const double nx = dy / len * d, ny = -dx / len * d;
    moved.push_back({{pts[i].x + nx, pts[i].y + ny}, {pts[i + 1].x + nx, pts[i + 1].y + ny}});
  }
  std::vector<tagBPOINT> out;
  // Nothing but tiny segments gives an empty list, which OffsetChainElement reports as no offset.
  if (moved.empty()) return out;
  const bool closed = pts.size() > 2 && GeoPointsEqual(&pts.front(), &pts.back());
  out.reserve(moved.size() + 1);
  tagBPOINT x;
  if (closed) {
    // A closed path starts at the crossing of its last and first segments. When those turn back on
    // one another there is no crossing, and the first segment's moved start serves, so the outline
    // still has a first vertex to close on.
    if (!JoinMoved(moved.back(), moved.front(), &x)) x = moved.front().p1;
    out.push_back(x);
  } else {
    out.push_back(moved.front().p1);
  }
  for (std::size_t i = 0; i + 1 < moved.size(); ++i)
    if (JoinMoved(moved[i], moved[i + 1], &x)) out.push_back(x);
  // The first vertex is repeated exactly, which keeps the result closed.
  if (closed) out.push_back(out.front());
  else out.push_back(moved.back().p2);
  return out;
}

// Puts one end of the piece on pt. For lines and point lists bEnd names the end; for arcs and
// ellipses it is ignored and the end nearer to vertex moves, because an arc's start and sweep do
// not tell which way the path runs through it.
void CmdTrimOffsetToPoint(const tagBPOINT& vertex, const tagBPOINT& pt, ChainGeometry* piece,
                          bool bEnd) {
  switch (piece->kind) {
    case FIG_LINE:
      if (bEnd) piece->line.p2 = pt;
      else piece->line.p1 = pt;
      break;
    case FIG_POLYLINE:
    case FIG_CURVE:
      if (piece->points.empty()) break;
      if (bEnd) piece->points.back() = pt;
      else piece->points.front() = pt;
      break;
    case FIG_CIRCLE:
      MoveArcEnd(&piece->circ, vertex, pt);
      break;
    case FIG_ELLIPSE: {
      tagFIGELLIPSE& e = piece->ellipse;
      // The elliptical arc is trimmed as a circular one, with both points taken into the ellipse's
      // circle space first.
      MoveArcEnd(&e.arc, EllipseToCircleSpace(e, vertex), EllipseToCircleSpace(e, pt));
      // The stored points describe the span before the trim, so they are dropped from the record
      // and from the piece.
      e.points.clear();
      e.nPoints = 0;
      piece->points.clear();
      break;
    }
    default:
      break;
  }
}

// Joins runs of neighbouring entries, each starting where the one before ends; the order of the
// list decides, and lines that touch but are not neighbours stay apart. With (0,0)-(5,0),
// (5,0)-(5,5), (9,9)-(9,12) the first two become one polyline of three points, the third stays a
// line, and the result is 1. Returns -1 as soon as something cannot be made; what was made before
// that stays.
int MergeLinesToPolylines(CDrawDoc& doc, const std::vector<tagBLINE>& lines, int group) {
  int made = 0;
  const std::size_t n = lines.size();
  std::size_t i = 0;
  while (i < n) {
    std::size_t j = i + 1;
    while (j < n && GeoPointsNear(&lines[j].p1, &lines[j - 1].p2, kSame)) ++j;
    if (j - i >= 2) {
      std::vector<tagBPOINT> pts;
      pts.reserve(j - i + 1);
      pts.push_back(lines[i].p1);
      // Just the end points are taken, so a gap below the tolerance between two lines closes on
      // the earlier line's end.
      for (std::size_t k = i; k < j; ++k) pts.push_back(lines[k].p2);
      tagFIGPOLY rec;
      doc.FillFigHeadLinked(&rec.head, group);
      rec.head.state = 1;
      rec.firstSegment = -1;
      const int poly = doc.AppendPolyline(static_cast<int>(pts.size()), &rec, pts.data());
      if (poly < 0) return -1;
      if (!doc.ExplodePolyline(poly)) {
        // The segment lines could not all be made: nothing stays of it.
        doc.SetFigState(poly, FIG_POLYLINE, -1);
        return -1;
      }
      ++made;
    } else if (doc.AppendLineGeom(&lines[i], group) < 0) {
      return -1;
    }
    i = j;
  }
  return made;
}

// ---- the command family --------------------------------------------------------------------

OffsetCommands::OffsetCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection)
    : CommandSet(engine, snap, selection), m_chain(engine.Doc(), selection.lists) {}

const std::vector<int>& OffsetCommands::CommandIds() {
  static const std::vector<int> ids = {ID_OFFSET, ID_TRACE_OFFSET};
  return ids;
}

std::size_t OffsetCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnOffset") return [this] { OnOffset(); };
    if (name == "OnTraceOffset") return [this] { OnTraceOffset(); };
    return nullptr;
  });
  // "追跡" toggles the trace mode and sends this: the engine swaps a running
  // offset for the trace offset (and the outline commands for their traced
  // forms).
  if (!docMap.Covers(ID_TRACE_MODE)) docMap.On(ID_TRACE_MODE, [this] { m_engine.OnTraceMode(); });
  // The menu handlers above start a command; its later events arrive through these step routines.
  // Both kinds of handler hold this object's address, so it must outlive the command map's and the
  // engine's use of them.
  StepRegistry& steps = m_engine.Steps();
  steps.Set(StepId::Offset, [this](CommandEngine&, int e) { StepOffset(e); });
  steps.Set(StepId::TraceOffset, [this](CommandEngine&, int e) { StepTraceOffset(e); });
  return n;
}

double OffsetCommands::Len(double v) const {
  if (m_hooks.unitToDrawing) return m_hooks.unitToDrawing(v);
  return DocLength(v);
}

// The chain works with its own copies of these settings. The step routines refresh them at the
// start of an event, so a change between two clicks counts from the next one.
void OffsetCommands::SyncChainSettings() {
  m_chain.snapTolerance = m_engine.snapRadius;
  m_chain.longLine = m_engine.longLineLength;
}

// False when the command cannot start; the vertices, prompt and option strip are then left as they
// were.
bool OffsetCommands::Begin(int command, int prompt) {
  if (!StartCommand(command)) return false;
  m_vertices.clear();
  // The Ctrl hint goes first: the prompt shares its pane and must stay.
  if (command == ID_OFFSET) Doc().StatusNotice(kHintCtrlPick, 2);
  m_engine.SetCommandPrompt(prompt, 1, 0, kDragChain, 0);
  ShowCommandStrip(command);
  return true;
}

void OffsetCommands::Prompt() {
  const int step = StepRef();
  const bool trace = m_engine.nCommand == ID_TRACE_OFFSET;
  if (!trace) Doc().StatusNotice(kHintCtrlPick, 2);
  m_engine.SetCommandPrompt(trace ? kPromptTraceOffset : kPromptOffset, step, 0, kDragChain,
                            step >= 2 ? 1 : 0);
}

void OffsetCommands::OnOffset() {
  // With trace mode on, the plain offset command starts as the trace offset.
  if (m_engine.bTraceMode) {
    OnTraceOffset();
    return;
  }
  Begin(ID_OFFSET, kPromptOffset);
}

void OffsetCommands::OnTraceOffset() { Begin(ID_TRACE_OFFSET, kPromptTraceOffset); }

// A click adds the picked entity to the chain, back takes the last pick off or, with none left,
// undoes the previous step, and finish makes the offset. The step is one more than the chain's
// count after a successful pick.
void OffsetCommands::StepOffset(int event) {
  int& step = StepRef();
  SyncChainSettings();
  if (event == kEventPoint) {
    const bool ctrl = m_engine.Host().IsKeyDown(kKeyControl);
    int kind = 0;
    const tagBPOINT p = m_engine.State().clickPoint;
    const int index = m_engine.PickEntity(p, CmdOffsetPickMask(ctrl), &kind);
    // A click that hits nothing, or an entity the chain does not accept, leaves the step alone and
    // the user can click again.
    if (index >= 0 && m_chain.AddChainElement(step, kind, index, p, false) == kChainAdded)
      step = m_chain.Count() + 1;
  } else if (event == kEventBack) {
    if (step <= 1) UndoLast();
    else step = m_chain.StepBackChainPick(1);
  } else if (event == kEventFinish) {
    // The options are read at the finish, so a distance edited after the picks still counts.
    TakeOptions();
    // When nothing is made the chain and the step stay, and the user can change the distance and
    // finish again.
    if (ExecuteOffset()) step = 1;
  }
  Prompt();
}

void OffsetCommands::StepTraceOffset(int event) {
  int& step = StepRef();
  SyncChainSettings();
  if (event == kEventPoint) {
    int kind = 0;
    const tagBPOINT p = m_engine.State().clickPoint;
    const int index = m_engine.PickEntity(p, kMaskTrace, &kind);
    // One click can fill the chain with a whole traced outline, so the step comes from the tracer
    // and not from counting clicks.
    if (index >= 0) step = TraceHatchOutline(m_chain, kind, index, p, true);
  } else if (event == kEventBack) {
    if (step <= 1) UndoLast();
    else step = m_chain.StepBackChainPick(1);
  } else if (event == kEventFinish) {
    TakeOptions();
    if (ExecuteOffset()) step = 1;
  } else if (event == kEventReset) {
    m_chain.Clear();
    step = 1;
  }
  Prompt();
}

// ---- executing ----------------------------------------------------------------------------

int OffsetCommands::ExecuteOffset() {
  const int count = m_chain.Count();
  // The returns of 0 here come before the undo step opens, so the document is untouched and the
  // picks are kept.
  if (count == 0) return 0;
  const EditSettings& o = m_engine.Settings().edit;
  if (std::fabs(o.OffsetDistance1) < kSame && std::fabs(o.OffsetDistance2) < kSame) return 0;
  const bool closed = m_chain.IsChainClosed(count) == 1;
  // A closed chain's final entry is not offset itself: five entries give the elements 0 to 3, an
  // open chain of five gives 0 to 4.
  const int last = closed ? count - 2 : count - 1;
  if (!PrepareOffsetVertices(last, closed)) return 0;
  const double d1 = Len(o.OffsetDistance1);
  double d2 = Len(o.OffsetDistance2);
  // Equal distances would put the same offset on top of itself, so the second is dropped.
  // Distances of 5 and -5 differ and give one offset on either side.
  if (std::fabs(d1 - d2) <= kSame) d2 = 0;
  CDrawDoc& d = Doc();
  {
    // Both distances share one undo step and one group; the block ends the step before the picks
    // are cleared.
    UndoStepGuard undo(d);
    const int group = d.NewGroupStep();
    for (const double dist : {d1, d2}) {
      if (std::fabs(dist) <= kSame) continue;
      // OffsetChainElement takes its distance from this member, so it must be set before
      // OffsetChain runs.
      m_distance = dist;
      OffsetChain(last + 1, closed, group);
    }
  }
  m_vertices.clear();
  m_chain.Clear();
  return 1;
}

// Fills m_vertices with last + 2 points, so that element i runs from vertex i to vertex i + 1.
// This order fixes the path's direction and with it which side is right.
bool OffsetCommands::PrepareOffsetVertices(int last, bool bClosed) {
  m_vertices.clear();
  ChainGeometry first;
  if (!m_chain.GetChainElement(0, &first)) return false;
  const tagBPOINT p1 = m_chain.PickPoint(0);
  if (last == 0) {
    tagBPOINT a{}, b{};
    switch (first.kind) {
      case FIG_LINE:
        a = first.line.p1;
        b = first.line.p2;
        break;
      case FIG_CIRCLE:
        GeoArcStartPoint(&first.circ, &a);
        GeoArcEndPoint(&first.circ, &b);
        break;
      default:
        if (first.points.size() < 2) return false;
        a = first.points.front();
        b = first.points.back();
        break;
    }
    // A single entity has no neighbour to give it a direction, so the path starts at the end
    // nearer the pick. A line from (0,0) to (10,0) picked at (8,0) runs from (10,0) to (0,0), and
    // its right side is then +y.
    if (GeoDistance(&b, &p1) < GeoDistance(&a, &p1)) std::swap(a, b);
    m_vertices = {a, b};
    return true;
  }
  // The end of element n's entity on its pick side seen from corner c.
  auto endFrom = [this](int n, const tagBPOINT& c, bool atStart) {
    // Lines, arcs and ellipses take their end from the source entity; the kinds made of points
    // take it from the trimmed piece, whose points already follow the path.
    ChainGeometry src, trimmed;
    m_chain.GetChainElementSource(n, &src);
    m_chain.GetChainElement(n, &trimmed);
    const tagBPOINT pick = m_chain.PickPoint(n);
    tagBPOINT out = c;
    switch (src.kind) {
      case FIG_LINE:
        out = *GeoEndOnPickSide(&src.line, &c, &pick);
        break;
      case FIG_CIRCLE:
        // A whole circle has no free end, so the path ends at the corner it came from.
        if (src.circ.sweep >= 360.0) out = c;
        else GeoArcEndOnPickSide(&src.circ, &c, &pick, &out);
        break;
      case FIG_ELLIPSE: {
        const tagFIGELLIPSE& e = src.ellipse;
        const tagBPOINT cc = EllipseToCircleSpace(e, c), pc = EllipseToCircleSpace(e, pick);
        tagBPOINT q;
        GeoArcEndOnPickSide(&e.arc, &cc, &pc, &q);
        out = EllipseFromCircleSpace(e, q);
        break;
      }
      default:
        if (!trimmed.points.empty()) out = atStart ? trimmed.points.front() : trimmed.points.back();
        break;
    }
    return out;
  };
  // The mark with index 2k + 1 is the corner after element k. In a closed chain the one after the
  // last element is both the start and the end of the path.
  const tagBPOINT closing = bClosed ? m_chain.MarkPoint(2 * last + 1) : tagBPOINT{};
  m_vertices.reserve(static_cast<std::size_t>(last) + 2);
  m_vertices.push_back(bClosed ? closing : endFrom(0, m_chain.MarkPoint(1), true));
  // An open chain with last = 2 gets the free end of element 0, marks 1 and 3, and the free end of
  // element 2: four vertices for three elements.
  for (int k = 0; k < last; ++k) m_vertices.push_back(m_chain.MarkPoint(2 * k + 1));
  m_vertices.push_back(bClosed ? closing : endFrom(last, m_chain.MarkPoint(2 * last - 1), false));
  return true;
}

// Offsets the ellipse as a circle in its own circle space and carries the radius change over to
// both semi-axes. The result is an ellipse again, whereas the true parallel curve of an ellipse is
// not one, so the distance is exact at the ends of the axes and approximate between them.
bool OffsetCommands::OffsetEllipsePiece(const tagFIGELLIPSE& e, const tagBPOINT v[2],
                                        const tagBPOINT& pick, double d, ChainGeometry* out) {
  // The piece's ends and pick in the ellipse's circle space, on its circle.
  const tagBCIRC circle{e.arc.cx, e.arc.cy, e.arc.r, 0, 360};
  tagBPOINT cv[2];
  for (int k = 0; k < 2; ++k) {
    const tagBPOINT m = EllipseToCircleSpace(e, v[k]);
    // The path's corners may lie slightly off the curve; projecting them gives the sub-arc ends
    // that are really on the circle.
    GeoProjectToCircle(&m, &circle, &cv[k]);
  }
  const tagBPOINT cp = EllipseToCircleSpace(e, pick);
  tagBCIRC sub;
  OffsetArcPiece(circle, cv, cp, d, &sub);
  // Both semi-axes change by the radius change.
  const double dr = sub.r - e.arc.r;
  // An inward offset that uses up either semi-axis leaves no ellipse.
  if (sub.r < kSame || e.arc.r * e.ratio + dr < kSame) return false;
  out->kind = FIG_ELLIPSE;
  out->ellipse.head = e.head;
  out->ellipse.arc = {e.arc.cx, e.arc.cy, sub.r, sub.start, sub.sweep};
  // With r = 10, ratio 0.5 and a change of 2 the semi-axes go from 10 and 5 to 12 and 7, so the
  // new ratio is 7/12.
  out->ellipse.ratio = (dr + e.arc.r * e.ratio) / (dr + e.arc.r);
  out->ellipse.tilt = e.tilt;
  return true;
}

// Makes the untrimmed offset of element i from the chain, the vertices and m_distance, and writes
// to out alone. OffsetChain relies on this when it asks for the same element twice. False means
// the element has no offset at this distance.
bool OffsetCommands::OffsetChainElement(int i, ChainGeometry* out) {
  ChainGeometry el;
  if (!m_chain.GetChainElement(i, &el)) return false;
  const tagBPOINT v[2] = {m_vertices[i], m_vertices[i + 1]};
  const tagBPOINT pick = m_chain.PickPoint(i);
  const double d = m_distance;
  *out = ChainGeometry{};
  out->kind = el.kind;
  switch (el.kind) {
    case FIG_LINE: {
      // The line is rebuilt between the path's vertices, so its direction is the path's and not
      // the one it was drawn in.
      const tagBLINE path{v[0], v[1]};
      GeoOffsetLine(&path, GEO_SIDE_RIGHT, d, &out->line);
      return true;
    }
    case FIG_CIRCLE: {
      OffsetArcPiece(el.circ, v, pick, d, &out->circ);
      // An inward offset by the radius or more leaves no arc.
      return out->circ.r >= kSame;
    }
    case FIG_ELLIPSE:
      return OffsetEllipsePiece(el.ellipse, v, pick, d, out);
    default: {
      // Polylines and curves run along the path from vertex i.
      std::vector<tagBPOINT> pts = std::move(el.points);
      if (pts.size() < 2) return false;
      // The points are turned round when their last one is nearer the path's start, since the
      // right side depends on the running order. A closed list has equal ends and keeps its order.
      if (!GeoPointsEqual(&pts.front(), &pts.back()) &&
          GeoDistance(&pts.back(), &v[0]) < GeoDistance(&pts.front(), &v[0]))
        std::reverse(pts.begin(), pts.end());
      // A curve's offset is stored as a polyline through its offset points.
      out->kind = FIG_POLYLINE;
      out->points = OffsetPolylinePiece(pts, d);
      return out->points.size() >= 2;
    }
  }
}

// Line segments are just collected in lines, for MergeLinesToPolylines to store later; arcs and
// ellipses go into the document at once. The result is thus an index into different lists, and
// OffsetChain looks at its sign alone.
int OffsetCommands::AppendOffsetResult(const ChainGeometry& piece, int group,
                                       std::vector<tagBLINE>* lines) {
  CDrawDoc& d = Doc();
  switch (piece.kind) {
    case FIG_LINE:
      lines->push_back(piece.line);
      return static_cast<int>(lines->size()) - 1;
    case FIG_POLYLINE: {
      int i = -1;
      for (std::size_t k = 0; k + 1 < piece.points.size(); ++k) {
        const tagBLINE l{piece.points[k], piece.points[k + 1]};
        // Segments trimmed down to nothing are left out; if none remains the result is -1.
        if (GeoDistance(&l.p1, &l.p2) < kSame) continue;
        lines->push_back(l);
        i = static_cast<int>(lines->size()) - 1;
      }
      return i;
    }
    case FIG_CIRCLE: {
      tagBCIRC c = piece.circ;
      if (c.sweep >= 360.0) c.start = 0;
      return d.AppendCircleGeom(group, &c);
    }
    case FIG_ELLIPSE: {
      tagFIGELLIPSE rec;
      d.FillFigHeadLinked(&rec.head, group);
      rec.arc = piece.ellipse.arc;
      if (rec.arc.sweep >= 360.0) rec.arc.start = 0;
      rec.ratio = piece.ellipse.ratio;
      rec.tilt = piece.ellipse.tilt;
      return d.AppendEllipse(&rec, true);
    }
    default:
      return -1;
  }
}

void OffsetCommands::OffsetChain(int count, bool bClosed, int group) {
  CDrawDoc& d = Doc();
  // New records are appended behind the existing ones, so the counts taken here mark where the
  // undo recording at the end has to begin.
  const int lines0 = d.m_Lines.Count(), polys0 = d.m_Polylines.Count();
  // The offset lines in the order they are made; stored at the end, where
  // each run of them meeting end to start becomes a polyline.
  std::vector<tagBLINE> lines;
  const int circles0 = d.m_Circles.Count(), ellipses0 = d.m_Ellipses.Count();
  auto trimPair = [this](ChainGeometry* prev, ChainGeometry* cur, const tagBPOINT& vertex) {
    tagBPOINT x;
    // Offsets that do not meet keep their own ends, and the corner stays open.
    if (!m_chain.IntersectPieces(*prev, *cur, vertex, &x)) return;
    CmdTrimOffsetToPoint(vertex, x, prev, true);
    CmdTrimOffsetToPoint(vertex, x, cur, false);
  };
  // The loop holds one piece back: prev is stored after its end has been trimmed against the next
  // piece, because a stored piece is no longer changed here.
  ChainGeometry prev;
  bool havePrev = false, prevIsLoan = false;
  if (bClosed) {
    // The last element's offset meets the first one's start.
    for (int k = count - 1; k >= 0 && !havePrev; --k) havePrev = OffsetChainElement(k, &prev);
    // This copy of the last piece is there to trim the first one's start. It is not stored, as the
    // loop makes that piece again in its turn.
    prevIsLoan = havePrev;
  }
  int firstWithOffset = -1;
  bool failed = false;
  for (int i = 0; i < count; ++i) {
    ChainGeometry cur;
    // An element without an offset is passed over, and the pieces on either side of it are trimmed
    // against each other.
    if (!OffsetChainElement(i, &cur)) continue;
    if (firstWithOffset < 0) firstWithOffset = i;
    if (havePrev) {
      // The vertex where the current element starts picks the right crossing when two pieces meet
      // more than once.
      trimPair(&prev, &cur, m_vertices[i]);
      if (!prevIsLoan && AppendOffsetResult(prev, group, &lines) < 0) {
        failed = true;
        break;
      }
    }
    prevIsLoan = false;
    prev = std::move(cur);
    havePrev = true;
  }
  if (!failed && havePrev && !prevIsLoan) {
    if (bClosed && firstWithOffset >= 0) {
      ChainGeometry first;
      // The first piece has already been trimmed and handed on, so its untrimmed offset is made
      // anew to find the closing crossing; just the last piece's end is moved to it.
      if (OffsetChainElement(firstWithOffset, &first)) {
        tagBPOINT x;
        const tagBPOINT& vertex = m_vertices[firstWithOffset];
        if (m_chain.IntersectPieces(prev, first, vertex, &x))
          CmdTrimOffsetToPoint(vertex, x, &prev, true);
      }
    }
    AppendOffsetResult(prev, group, &lines);
  }
  // Reached after a failure as well: the pieces made up to then are stored, grouped and recorded
  // for undo.
  MergeLinesToPolylines(d, lines, group);
  // The new pieces join their group through their link.
  d.PickHost().UpdateGroupMembers(d);
  // Recording follows the merge and the group update, when the new records have their final
  // contents.
  for (int i = lines0; i < d.m_Lines.Count(); ++i)
    d.RecordLineChange(UNDO_ADDED, i);
  bool note = false;
  for (int i = polys0; i < d.m_Polylines.Count(); ++i) {
    d.RecordPolylineChange(UNDO_ADDED, i);
    note = true;
  }
  // The note appears once per distance, however many polylines were made.
  if (note) d.StatusNotice(kNotePolyline, 0);
  for (int i = circles0; i < d.m_Circles.Count(); ++i) d.RecordCircleChange(UNDO_ADDED, i);
  for (int i = ellipses0; i < d.m_Ellipses.Count(); ++i) d.RecordEllipseChange(UNDO_ADDED, i);
}

}  // namespace tv
