// The line commands' life cycle, registration, the two-point, continuous
// and broken lines, and the horizontal/vertical and perpendicular lines.

#include "cad/commands/line_commands.h"

#include <cmath>
#include <cstddef>

#include "cad/commands/envelope.h"
#include "cad/commands/line_geometry.h"
#include "cad/commands/line_options.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/selection.h"
#include "cad/engine/snap.h"
#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_points.h"
#include "cad/model/line_view.h"
#include "cad/model/record_ops.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
#include "common/geometry/geo_arc.h"
#include "common/geometry/geo_intersect.h"
#include "common/geometry/geo_measure.h"
#include "common/geometry/paper.h"
#include "platform/cp932.h"

namespace tv {

namespace {

// The status message of a refused copy count.
constexpr const char* kTooManyCopies = "複写数が多すぎます (10000 以下)";

// Status note: the finished run became a polyline.
constexpr unsigned kNotePolyline = 812;

// The point approximation of an ellipse or a curve (empty for other kinds).
std::vector<tagBPOINT> ApproximationOf(CDrawDoc& d, int kind, int index) {
  // An ellipse gives the points of EllipseOutline, a curve the computed points already stored in
  // its record; either way the caller gets a copy it may keep while the document changes.
  if (kind == FIG_ELLIPSE) {
    const EllipseChain outline = EllipseOutline(*d.GetEllipseAt(index));
    return {outline.begin(), outline.end()};
  }
  if (kind == FIG_CURVE) {
    const tagFIGCURVE& c = *d.GetCurveAt(index);
    return {c.computed.begin(), c.computed.begin() + static_cast<std::ptrdiff_t>(
                                                         FigArrayCount(c.nComputed, c.computed))};
  }
  return {};
}

// The point of a polyline nearest p (the foot on its nearest segment).
bool NearestOnPath(const std::vector<tagBPOINT>& pts, const tagBPOINT& p, tagBPOINT* out) {
  // A negative best means that no segment has been measured yet. The strict comparison below keeps
  // the earlier segment when two are equally near.
  double best = -1;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    const tagBLINE seg{pts[i], pts[i + 1]};
    tagBPOINT f;
    GeoPerpendicularFoot(&p, &seg, &f);
    // The foot is taken on the endless line through the segment, so it can fall outside it; then
    // the nearer end counts. For the segment (0,0)-(10,0) and p = (13,4) the foot (13,0) is
    // outside, the end (10,0) is taken and the distance is 5.
    if (!GeoPointInLineBox(&f, &seg))
      f = GeoDistance(&p, &seg.p1) < GeoDistance(&p, &seg.p2) ? seg.p1 : seg.p2;
    const double d = GeoDistance(&p, &f);
    if (best < 0 || d < best) {
      best = d;
      *out = f;
    }
  }
  // A path of one point has no segment to measure, so the point itself is the answer. An empty
  // path returns false and leaves *out as it was.
  if (pts.size() == 1) *out = pts[0];
  return !pts.empty();
}

// The crossing of a polyline with the line through `at` in the direction
// of `dir` (long enough to cross anything near) nearest `at`.
bool CrossingOnPath(const std::vector<tagBPOINT>& pts, const tagBPOINT& at, const tagBLINE& dir,
                    double length, tagBPOINT* out) {
  tagBLINE l;
  // The search line is finite and centred on `at`, so a crossing farther off than its ends reach
  // is not found.
  GeoCenteredLine(&at, GeoLineAngle(&dir), length, &l);
  double best = -1;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    const tagBLINE seg{pts[i], pts[i + 1]};
    tagBPOINT x;
    // A segment without a crossing is passed over.
    if (GeoIntersectLines(&l, &seg, &x) == GEO_CROSS_NONE) continue;
    const double d = GeoDistance(&at, &x);
    if (best < 0 || d < best) {
      best = d;
      *out = x;
    }
  }
  // Still negative when nothing was crossed; *out is then untouched and SnapPolylineVertex and
  // ExtendLineToFigure keep the point they had.
  return best >= 0;
}

}  // namespace

LineCommands::LineCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection)
    : CommandSet(engine, snap, selection) {}


// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<int>& LineCommands::CommandIds() {
  static const std::vector<int> ids = {ID_TWO_POINT_LINE,
                                       ID_TWO_POINT_LINE_ORTHO,
                                       ID_CONTINUOUS_LINE,
                                       ID_BROKEN_LINE,
                                       ID_HORIZONTAL_VERTICAL_LINE,
                                       ID_PERPENDICULAR_LINE,
                                       ID_DROP_PERPENDICULAR,
                                       ID_PERPENDICULAR_DIVISION_LINES,
                                       ID_PARALLEL_LINES,
                                       ID_PARALLEL_THROUGH_POINT,
                                       ID_PARALLEL_REPEAT,
                                       ID_LINE_COPY,
                                       ID_LINE_COPY_REPEAT,
                                       ID_REPEATED_LINE_COPY,
                                       ID_CENTER_LINE,
                                       ID_CENTER_LINE_OF_LINES,
                                       ID_TANGENT_LINE,
                                       ID_TANGENT_TO_CIRCLE,
                                       ID_ANGLE_LINE,
                                       ID_LINE_LENGTH_ANGLE,
                                       ID_ANGLE_POINT,
                                       ID_MODIFY_LINE};
  return ids;
}

std::size_t LineCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  // The table supplies handler names and the lambda answers with the method of that name, or with
  // an empty handler for a name that is not a line command. The handlers capture `this`, so this
  // object has to outlive the map's use of them.
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
#define TV_LINE_HANDLER(N) \
  if (name == #N) return [this] { N(); };
    // The macro turns the method name into the string that is compared. Renaming a method here
    // without its table entry therefore still compiles, but the command no longer finds its
    // handler.
    TV_LINE_HANDLER(OnTwoPointLine)
    TV_LINE_HANDLER(OnTwoPointLineOrtho)
    TV_LINE_HANDLER(OnContinuousLine)
    TV_LINE_HANDLER(OnBrokenLine)
    TV_LINE_HANDLER(OnHorizontalVerticalLine)
    TV_LINE_HANDLER(OnPerpendicularLine)
    TV_LINE_HANDLER(OnDropPerpendicular)
    TV_LINE_HANDLER(OnPerpendicularDivisionLines)
    TV_LINE_HANDLER(OnParallelLines)
    TV_LINE_HANDLER(OnParallelThroughPoint)
    TV_LINE_HANDLER(OnParallelRepeat)
    TV_LINE_HANDLER(OnLineCopy)
    TV_LINE_HANDLER(OnLineCopyRepeat)
    TV_LINE_HANDLER(OnRepeatedLineCopy)
    TV_LINE_HANDLER(OnCenterLine)
    TV_LINE_HANDLER(OnCenterLineOfLines)
    TV_LINE_HANDLER(OnTangentLine)
    TV_LINE_HANDLER(OnTangentToCircle)
    TV_LINE_HANDLER(OnAngleLine)
    TV_LINE_HANDLER(OnLineLengthAngle)
    TV_LINE_HANDLER(OnAnglePoint)
    TV_LINE_HANDLER(OnModifyLine)
#undef TV_LINE_HANDLER
    return nullptr;
  });
  // Steps are registered by StepId, apart from the start handlers, and do not count in the
  // returned number. The ortho, through-point and repeat variants (OnTwoPointLineOrtho,
  // OnParallelThroughPoint, OnParallelRepeat, OnLineCopyRepeat) have start handlers but no step of
  // their own in this list.
  StepRegistry& steps = m_engine.Steps();
#define TV_LINE_STEP(N) steps.Set(StepId::N, [this](CommandEngine&, int e) { Step##N(e); });
  TV_LINE_STEP(TwoPointLine)
  TV_LINE_STEP(ContinuousLine)
  TV_LINE_STEP(BrokenLine)
  TV_LINE_STEP(HorizontalVerticalLine)
  TV_LINE_STEP(PerpendicularLine)
  TV_LINE_STEP(DropPerpendicular)
  TV_LINE_STEP(PerpendicularDivisionLines)
  TV_LINE_STEP(ParallelLines)
  TV_LINE_STEP(LineCopy)
  TV_LINE_STEP(RepeatedLineCopy)
  TV_LINE_STEP(CenterLine)
  TV_LINE_STEP(CenterLineOfLines)
  TV_LINE_STEP(TangentLine)
  TV_LINE_STEP(TangentToCircle)
  TV_LINE_STEP(AngleLine)
  TV_LINE_STEP(LineLengthAngle)
  TV_LINE_STEP(AnglePoint)
  TV_LINE_STEP(ModifyLine)
#undef TV_LINE_STEP
  return n;
}

// ---- the life cycle's helpers ---------------------------------------------------------

void LineCommands::Begin(int command, int prompt, int n1, int n2, int drag, int param) {
  // A refused start leaves the prompt and the option strip as they are.
  if (!StartCommand(command)) return;
  m_engine.SetCommandPrompt(prompt, n1, n2, drag, param);
  ShowCommandStrip(command);
}

void LineCommands::Prompt(int prompt, int n1, int n2, int drag, int param) {
  m_engine.SetCommandPrompt(prompt, n1, n2, drag, param);
}

// Turns an option value in the user's unit into a drawing length. The hook wins over the
// document's own conversion; ToUnit goes the other way and must be hooked to match, or values
// would not survive a round trip.
double LineCommands::Len(double v) const {
  if (m_hooks.unitToDrawing) return m_hooks.unitToDrawing(v);
  return DocLength(v);
}

double LineCommands::ToUnit(double v) const {
  if (m_hooks.drawingToUnit) return m_hooks.drawingToUnit(v);
  return DocUnit(v);
}

// The extent that the horizontal/vertical and the division lines are drawn across: the hook's area
// if there is one, otherwise the sheet of the document's paper size.
tagBLINE LineCommands::DrawingArea() const {
  if (m_hooks.drawingArea) return m_hooks.drawingArea();
  const CDrawDoc& d = m_engine.Doc();
  tagBLINE r{};
  PaperGetSize(d.m_nPaper, &r);  // paper millimetres, as the drawing is
  return r;
}

// Step back for commands with a single pick before the result: at step 1 there is no pick to drop,
// so the last drawn line is undone instead. `step` is the engine's own counter, changed through
// the reference.
void LineCommands::BackToFirstStep(int& step) {
  if (step == 1) {
    UndoLast();
    return;
  }
  ClearAllPicks();
  step = 1;
}

// Takes only an index, so it works from the record as it stands. Code that alters a live record
// calls it with false before the change and with true after it; in the other order the old line
// would stay on the screen.
void LineCommands::DrawLine(int index, bool draw) {
  Doc().Painter().DrawEntityAt(Doc(), FIG_LINE, index, draw);
}

void LineCommands::DrawCircle(int index, bool draw) {
  Doc().Painter().DrawEntityAt(Doc(), FIG_CIRCLE, index, draw);
}

int LineCommands::Pick(const tagBPOINT& p, int mask, int* kind) {
  return m_engine.PickEntity(p, mask, kind);
}

// Kinds other than lines and circles are ignored without a message.
void LineCommands::Highlight(int kind, int index) {
  if (kind == FIG_LINE) m_sel.lists.lines.Pick(index);
  else if (kind == FIG_CIRCLE) m_sel.lists.circles.Pick(index);
}

// True means refused: the caller has to stop, the beep and the message are already given. A count
// equal to kMaxLineCopies still passes. The number in the message text is fixed and has to be
// changed together with that constant.
bool LineCommands::CapCopies(long long n) {
  if (n <= kMaxLineCopies) return false;
  m_engine.Host().Beep();
  m_engine.Host().SetMessagePaneText(cw::Utf8ToCp932(kTooManyCopies));
  return true;
}

// ---- vertex input -------------------------------------------------------------------------

int LineCommands::SnapPolylineVertex(int n, int kinds[], int indexes[], tagBPOINT v[]) {
  // Fills v[n], kinds[n] and indexes[n] from the current click. For n > 0 the caller must have set
  // v[n - 1], as the constraint and the zero-length test use it. An index of -1 means that nothing
  // was snapped to.
  const CommandState& st = m_engine.State();
  const tagBPOINT cursor = st.clickPoint;
  kinds[n] = -1;
  indexes[n] = -1;
  tagBPOINT p = cursor;
  bool constrained = false;
  tagBLINE guide{};
  // The drag's point differs from the cursor when a constraint, such as a fixed angle pitch, holds
  // it. From v[0] = (0,0) with the cursor at (50,2) and the drag at (50,0), the guide is the
  // horizontal through the first vertex.
  if (n > 0 && (std::fabs(st.dragCurrentPoint.x - cursor.x) > GEO_TOL ||
                std::fabs(st.dragCurrentPoint.y - cursor.y) > GEO_TOL)) {
    constrained = true;
    guide = {v[n - 1], st.dragCurrentPoint};
  }
  const SnapModes modes = m_snap.modes;
  int index = -1;
  // A pending one-shot snap or an offset goes before the standing snap mode. The index 0 only says
  // that a point was found; it is not a record number, so readers of the index have to look at the
  // kind too.
  if (modes.nPendingSnap != 0 || modes.nOffsetMode != 0) {
    kinds[n] = m_snap.GetSnappedPoint(&p, cursor);
    index = 0;
  } else if (modes.nSnapMode == kSnapFree) {
    // In free mode only a point figure under the cursor attracts the vertex; otherwise the cursor
    // position stays and the index remains -1.
    int kind = 0;
    const int i = Pick(cursor, FIG_POINT, &kind);
    if (i >= 0) {
      p = Doc().GetMarkAt(i)->pos;
      kinds[n] = FIG_POINT;
      index = i;
    }
  } else if (modes.nSnapMode == kSnapOnFigure) {
    int kind = 0;
    // The order sets the priority: a line or circle under the cursor is taken before an ellipse,
    // and an ellipse before a curve.
    int i = Pick(cursor, 18, &kind);
    if (i < 0) i = Pick(cursor, FIG_ELLIPSE, &kind);
    if (i < 0) i = Pick(cursor, FIG_CURVE, &kind);
    if (i >= 0) {
      bool hit = true;
      if (kind == FIG_ELLIPSE || kind == FIG_CURVE) {
        const std::vector<tagBPOINT> path = ApproximationOf(Doc(), kind, i);
        hit = constrained ? CrossingOnPath(path, cursor, guide, m_engine.longLineLength, &p)
                          : NearestOnPath(path, cursor, &p);
      } else if (kind == FIG_LINE) {
        // Both calls work on the endless line, so the vertex may lie beyond the picked line's
        // ends. Unconstrained it is the foot from the cursor, constrained the crossing with the
        // guide; a guide parallel to the line gives no hit.
        const tagBLINE l = DocLines(Doc()).At(i).line;
        if (!constrained) GeoPerpendicularFoot(&cursor, &l, &p);
        else hit = GeoIntersectInfiniteLines(&guide, &l, &p) != 0;
      } else {
        tagBCIRC c;
        Doc().GetCircleGeometry(i, &c);
        if (!constrained) {
          GeoProjectToCircle(&cursor, &c, &p);
        } else {
          tagBPOINT x[2];
          // The constrained crossing is sought on the full circle, so on an arc the vertex may lie
          // on the part that is not drawn. Of two crossings the one nearer the cursor is used.
          const tagBCIRC full{c.cx, c.cy, c.r, 0, 360};
          const int k = GeoIntersectCircleLine(&full, &guide, x);
          if (k == 0) hit = false;
          else p = k == 1 ? x[0] : *GeoNearerOfTwo(&cursor, x);
        }
      }
      if (hit) {
        kinds[n] = kind;
        index = i;
      } else {
        // The attempt may have written to p, so the cursor is put back; under a constraint the
        // drag's point replaces it below.
        p = cursor;
      }
    }
    // A one-shot on-figure snap gives the mode back.
    if (m_snap.modes.bSnapOnce) {
      // Done whether or not a figure was hit, and on the live modes, since `modes` is only a copy.
      m_snap.modes.nSnapMode = m_snap.modes.nStickySnapMode;
      m_snap.modes.bSnapOnce = 0;
    }
  } else if (m_snap.ResolveSnap(&p, true, cursor)) {
    kinds[n] = 1;
    index = 0;
  }
  if (index < 0) kinds[n] = -1;
  indexes[n] = index;
  if (constrained) {
    if (index >= 0) {
      // A snapped point sets only how far the vertex goes along the guide, never its direction.
      // With the guide (0,0)-(50,0) and a snapped point (42,7) the vertex becomes (42,0).
      tagBPOINT foot;
      GeoPerpendicularFoot(&p, &guide, &foot);
      p = foot;
    } else {
      p = st.dragCurrentPoint;
    }
  }
  v[n] = p;
  // A vertex on top of the one before would make a line without length: 0 tells the caller to
  // ignore the click, although v[n] has been written.
  if (n > 0 && GeoPointsEqual(&v[n], &v[n - 1])) return 0;
  return 1;
}

void LineCommands::ExtendLineToFigure(int index, int kind, tagBLINE* line,
                                      const tagBLINE& reference) {
  // Moves only line->p1, to where the line meets the figure; p2 stays, and so does the whole line
  // when there is no crossing. `reference` gives the start and direction for the ellipse and curve
  // search, while lines and circles are crossed with `line` itself.
  if (index < 0) return;
  if (kind == FIG_ELLIPSE || kind == FIG_CURVE) {
    tagBPOINT x;
    if (CrossingOnPath(ApproximationOf(Doc(), kind, index), reference.p1, reference,
                       m_engine.longLineLength, &x))
      line->p1 = x;
    return;
  }
  if (kind == FIG_LINE) {
    const tagBLINE l = DocLines(Doc()).At(index).line;
    tagBPOINT x;
    // Both are taken as endless, so the start may move either way: the line can become shorter as
    // well as longer.
    if (GeoIntersectInfiniteLines(line, &l, &x)) line->p1 = x;
  } else if (kind == FIG_CIRCLE) {
    tagBCIRC c;
    Doc().GetCircleGeometry(index, &c);
    const tagBCIRC full{c.cx, c.cy, c.r, 0, 360};
    tagBPOINT x[2];
    const int k = GeoIntersectCircleLine(&full, line, x);
    // Of two crossings the one nearer the present start is taken, so that the line does not run on
    // to the far side of the circle.
    if (k == 1) line->p1 = x[0];
    else if (k == 2) line->p1 = *GeoNearerOfTwo(&line->p1, x);
  }
}

// ---- two-point line ----------------------------------------------------------------------

void LineCommands::OnTwoPointLine() { Begin(ID_TWO_POINT_LINE, 403, 0, 0, 11, 0); }

void LineCommands::OnTwoPointLineOrtho() {
  // Starts the command without Begin, because option bar 404 is shown here in place of the strip
  // Begin would show. Family 0 is used when the command has no table entry.
  const res::CommandInfo* info = res::FindCommand(ID_TWO_POINT_LINE_ORTHO);
  if (!m_engine.BeginCommand(ID_TWO_POINT_LINE_ORTHO, info ? static_cast<int>(info->family) : 0))
    return;
  m_engine.SetCommandPrompt(403, 0, 0, 11, 0);
  // The rubber line snaps to horizontal and vertical.
  OptionCommands().DragAnglePitch = 90;
  // The pitch goes into the option value and also into the constraint of the drag now running. A
  // pitch of 90 leaves the directions 0, 90, 180 and 270 degrees.
  m_engine.State().dragConstraints.lineDirection = 90;
  m_engine.ShowOptionBar(404, 0, 0);
}

void LineCommands::StepTwoPointLine(int event) {
  // The option bar is read before the step uses its values, so a change made between two clicks
  // already counts for this one.
  if (event == kEventPoint || event == kEventExecute) TakeOptions();
  int& step = StepRef();
  CommandState& st = m_engine.State();
  if (event == kEventPoint) {
    tagBPOINT v[2]{};
    int kinds[2] = {-1, -1}, idx[2] = {-1, -1};
    if (step == 1) {
      // Step 1 takes the start point. Clearing lastCreated ends the chance to reopen the line
      // drawn before, which the step back uses.
      if (SnapPolylineVertex(0, kinds, idx, v)) {
        ClearMarks();
        Mark(v[0], kinds[0], -1);
        st.dragBasePoint = v[0];
        st.lastCreated = -1;
        step = 2;
      }
    } else if (!m_sel.lists.marks.empty()) {
      // The start is read back from its mark, which is the only place it is kept between the two
      // clicks; without a mark the click does nothing.
      v[0] = m_sel.lists.marks[0].pt;
      kinds[0] = m_sel.lists.marks[0].kind;
      if (SnapPolylineVertex(1, kinds, idx, v)) {
        const double o1 = Len(OptionBarValues().linePair[0]),
                     o2 = Len(OptionBarValues().linePair[1]);
        const tagBLINE base{v[0], v[1]};
        bool made = false;
        // Equal offsets mean a single line: 0 and 0 draw it through the clicked points, 5 and 5
        // draw it 5 to the right. Different ones mean a double line: 5 and -5 give two sides with
        // a band width of 10.
        if (std::fabs(o1 - o2) < GEO_TOL) {
          tagBLINE l = base;
          if (std::fabs(o1) > GEO_TOL) GeoOffsetLine(&base, GEO_SIDE_RIGHT, o1, &l);
          // The guard is opened before the append so that the line's record falls into this undo
          // step.
          UndoStepGuard guard(Doc());
          const int i = AppendLogged(l);
          if (i >= 0) {
            st.lastCreated = i;
            made = true;
          }
        } else {
          tagBLINE sides[2];
          GeoOffsetLine(&base, GEO_SIDE_RIGHT, o1, &sides[0]);
          GeoOffsetLine(&base, GEO_SIDE_RIGHT, o2, &sides[1]);
          // The band describes the strip between both sides for AddDoubleLine. Its centre is the
          // middle of the two side midpoints, not of the base: with offsets 0 and 10 it lies 5 to
          // the right of the clicked line.
          DoubleLineBand band;
          band.length = GeoLineLength(&base);
          band.width = std::fabs(o1 - o2);
          tagBPOINT m0, m1;
          GeoLineMidpoint(&sides[0], &m0);
          GeoLineMidpoint(&sides[1], &m1);
          GeoMidpoint(&m0, &m1, &band.centre);
          band.angle = FoldBandAngle(GeoLineAngle(&base));
          std::vector<int> added;
          made = AddDoubleLine(Doc(), sides, OptionBarValues().bEnvelope != 0, band, &added) != 0;
          if (!added.empty()) st.lastCreated = added.back();
        }
        // Only a drawn line leads back to step 1. After a failed append the start mark stays and
        // the end can be clicked again.
        if (made) {
          Mark(v[1], kinds[1], -1);
          step = 1;
        }
      }
    }
  } else if (event == kEventBack) {
    if (step == 1) {
      UndoLast();
      // The line just undone gets its start back: its end mark goes, the start mark is still first
      // in the list, and the command waits for a new end point. A second step back then clears the
      // start as well.
      if (st.lastCreated >= 0) {
        RemoveLastMark();
        st.lastCreated = -1;
        if (!m_sel.lists.marks.empty()) st.dragBasePoint = m_sel.lists.marks[0].pt;
        step = 2;
      }
    } else {
      ClearMarks();
      step = 1;
    }
  }
  if (step == 1) Prompt(403, 0, 0, 11, 0);
  else Prompt(405, 0, 0, 15, 0);
}

// ---- continuous line ---------------------------------------------------------------------

void LineCommands::OnContinuousLine() {
  Begin(ID_CONTINUOUS_LINE, 407, 1, 0, 11, 0);
  m_circleCountAtStart = Doc().m_Circles.Count();
}

// Counts lines, not segments: a run of three double segments gives 6.
int LineCommands::RunLineCount() const {
  int n = 0;
  for (const RunSegment& s : m_run) n += s.count;
  return n;
}

int LineCommands::WriteRunLine(const tagBLINE& l, int count) {
  (void)count;
  CDrawDoc& d = Doc();
  // A record freed by a step back is reused; records of an open run are
  // live, ungrouped and unlogged until the run is finished.
  while (!m_freeLines.empty()) {
    const int i = m_freeLines.back();
    m_freeLines.pop_back();
    // A freed index past the end of the array has no record any more; it is dropped and the next
    // freed one is tried.
    if (i >= d.m_Lines.Count()) continue;
    tagFIGLINE& rec = d.m_Lines[i];
    d.FillFigHead(&rec.head);
    // State and link are set after the head is filled so that they hold whatever FillFigHead
    // writes: live, and without a group until FinishLineRun assigns one.
    rec.head.state = 1;
    rec.head.link = 0;
    rec.line = l;
    d.NoteFigChange(FIG_LINE, i);
    return i;
  }
  // No freed record is left, so one is appended. The result can be negative, which the callers
  // test.
  return d.AppendLineGeom(&l, 0);
}

int LineCommands::WriteRunArc(const tagBCIRC& c) {
  // The same reuse for corner arcs, with their own list of freed indexes, because lines and
  // circles are numbered separately.
  CDrawDoc& d = Doc();
  while (!m_freeArcs.empty()) {
    const int i = m_freeArcs.back();
    m_freeArcs.pop_back();
    if (i >= d.m_Circles.Count()) continue;
    tagFIGCIRC& rec = d.m_Circles[i];
    d.FillFigHead(&rec.head);
    rec.head.state = 1;
    rec.head.link = 0;
    rec.circ = c;
    d.NoteFigChange(FIG_CIRCLE, i);
    return i;
  }
  return d.AppendCircleGeom(0, &c);
}

void LineCommands::EraseRunRecord(int kind, int index) {
  // The record is marked as deleted with state -1 but stays in its array, so the indexes held by
  // other segments remain right. It is taken off the screen first, while it is still live. Its
  // index then waits in the free list for WriteRunLine or WriteRunArc.
  CDrawDoc& d = Doc();
  if (kind == FIG_LINE) {
    DrawLine(index, false);
    d.m_Lines[index].head.state = -1;
    d.NoteFigChange(FIG_LINE, index);
    m_freeLines.push_back(index);
  } else {
    DrawCircle(index, false);
    d.m_Circles[index].head.state = -1;
    d.NoteFigChange(FIG_CIRCLE, index);
    m_freeArcs.push_back(index);
  }
}

// Adds one segment to the open run: find its end, build one or two lines, join them to the segment
// before, write the records and push the entry. Step and marks move together: at step 3 there are
// two marks, and the segment starts at the second, marks[1].
void LineCommands::ContinuousSegment() {
  CDrawDoc& d = Doc();
  CommandState& st = m_engine.State();
  int& step = StepRef();
  const auto& marks = m_sel.lists.marks;
  if (marks.size() < static_cast<std::size_t>(step - 1)) return;
  tagBPOINT v[2]{};
  int kinds[2] = {-1, -1}, idx[2] = {-1, -1};
  v[0] = marks[static_cast<std::size_t>(step - 2)].pt;
  kinds[0] = marks[static_cast<std::size_t>(step - 2)].kind;
  // A click on the previous vertex adds nothing; run, marks and step stay as they are.
  if (!SnapPolylineVertex(1, kinds, idx, v)) return;
  // A click within the snap radius of the first vertex, three segments on,
  // closes the run there, also where a read point of its own wall lines lies
  // nearer (not on a picked figure).
  if (step >= 4 && kinds[1] <= 1 && !marks.empty() &&
      std::fabs(v[1].x - marks[0].pt.x) <= m_engine.snapRadius &&
      std::fabs(v[1].y - marks[0].pt.y) <= m_engine.snapRadius) {
    // The first vertex is copied exactly, so the equality test further down recognises the closure
    // even when the click was slightly off.
    v[1] = marks[0].pt;
    kinds[1] = marks[0].kind;
    idx[1] = marks[0].index;
  }
  // Radius and offsets are read for each segment, so they may change in the middle of a run; the
  // count of lines can then differ between neighbours.
  const double r = Len(OptionBarValues().cornerRadius);
  const double offsets[2] = {Len(OptionBarValues().linePair[0]),
                             Len(OptionBarValues().linePair[1])};
  const tagBLINE seg{v[0], v[1]};
  RunSegment s;
  tagBLINE lines[2] = {seg, seg};
  if (std::fabs(offsets[0] - offsets[1]) < GEO_TOL) {
    s.count = 1;
    if (std::fabs(offsets[0]) > GEO_TOL) GeoOffsetLine(&seg, GEO_SIDE_RIGHT, offsets[0], &lines[0]);
  } else {
    s.count = 2;
    GeoOffsetLine(&seg, GEO_SIDE_RIGHT, offsets[0], &lines[0]);
    GeoOffsetLine(&seg, GEO_SIDE_RIGHT, offsets[1], &lines[1]);
  }
  tagBCIRC arcs[2];
  int nArcs = 0;
  if (m_run.empty()) {
    // The first segment: a double line starts on the figure its first
    // vertex was picked on.
    if (s.count == 2 && marks[0].index >= 0 && marks[0].kind > 3)
      for (int k = 0; k < 2; ++k)
        ExtendLineToFigure(marks[0].index, marks[0].kind, &lines[k], lines[k]);
  } else {
    // A run closed before goes on: its first corner opens again.
    OpenRunCorner();
    // Taken after OpenRunCorner, which puts back this segment's lines as they were before the
    // closing corner.
    RunSegment& prev = m_run.back();
    tagBLINE p[2];
    for (int k = 0; k < prev.count; ++k) {
      DrawLine(prev.lines[k], false);
      p[k] = d.m_Lines[prev.lines[k]].line;
      // Kept from before the join trims the line; ContinuousStepBack puts it back when the segment
      // after it is removed.
      prev.open[k] = p[k];
    }
    // The vertex between the segments was picked on a figure, so the new lines start on that
    // figure. This comes before the join, which works with the extended lines.
    if (prev.endIndex >= 0 && prev.endKind > 3)
      for (int k = 0; k < std::min(prev.count, s.count); ++k)
        ExtendLineToFigure(prev.endIndex, prev.endKind, &lines[k], lines[k]);
    // The counts go in the order previous, new. The join changes both sets in place, so the
    // previous segment's lines in `p` have to be written back to their records, while the new ones
    // are still unwritten.
    const int counts[2] = {prev.count, s.count};
    nArcs = CmdJoinSegmentCorner(lines, offsets, arcs, r, counts, p);
    for (int k = 0; k < prev.count; ++k) {
      d.m_Lines[prev.lines[k]].line = p[k];
      d.NoteFigChange(FIG_LINE, prev.lines[k]);
      DrawLine(prev.lines[k], true);
    }
  }
  for (int k = 0; k < s.count; ++k) {
    const int i = WriteRunLine(lines[k], s.count);
    // A double segment is never kept with one side only: the line already written is erased and
    // the segment is not entered in the run.
    if (i < 0) {
      for (int j = 0; j < k; ++j) EraseRunRecord(FIG_LINE, s.lines[j]);
      return;
    }
    s.lines[k] = i;
    s.open[k] = lines[k];
    DrawLine(i, true);
  }
  for (int k = 0; k < nArcs; ++k) {
    const int i = WriteRunArc(arcs[k]);
    // A failed arc does not undo the segment; its lines stay and only the arcs that were written
    // are counted.
    if (i < 0) break;
    s.arcs[s.arcCount++] = i;
    DrawCircle(i, true);
  }
  // The figure under this end vertex is remembered for the next segment, whose lines may have to
  // start on it.
  s.endKind = kinds[1];
  s.endIndex = idx[1];
  m_run.push_back(s);
  m_runOpen = true;
  // Back on the first vertex: the first corner is joined like the others.
  const tagBPOINT first = marks[0].pt;
  // At least three segments are needed, and the new one must already be in m_run, because
  // CloseRunCorner takes it as the last.
  if (m_run.size() >= 3 && GeoPointsEqual(&v[1], &first)) CloseRunCorner(offsets, r);
  Mark(v[1], kinds[1], idx[1]);
  st.dragBasePoint = v[1];
  // Raised only after the mark is set, which keeps one mark fewer than the step number.
  ++step;
}

// Joins the last segment to the first like any other corner, with the last in the role of the
// previous one. Both are saved as they were before, so that OpenRunCorner can take the closure
// back when the run goes on or a step back is made.
void LineCommands::CloseRunCorner(const double offsets[2], double r) {
  CDrawDoc& d = Doc();
  RunSegment& last = m_run.back();
  RunSegment& first = m_run.front();
  tagBLINE p[2], n[2];
  for (int k = 0; k < last.count; ++k) {
    DrawLine(last.lines[k], false);
    p[k] = last.beforeClose[k] = d.m_Lines[last.lines[k]].line;
  }
  for (int k = 0; k < first.count; ++k) {
    DrawLine(first.lines[k], false);
    n[k] = first.lines[k] >= 0 ? d.m_Lines[first.lines[k]].line : tagBLINE{};
    last.firstBeforeClose[k] = n[k];
  }
  tagBCIRC arcs[2];
  const int counts[2] = {last.count, first.count};
  const int nArcs = CmdJoinSegmentCorner(n, offsets, arcs, r, counts, p);
  for (int k = 0; k < last.count; ++k) {
    // Unlike an ordinary corner, both segments are already in the document, so the joined lines of
    // both are written back.
    d.m_Lines[last.lines[k]].line = p[k];
    d.NoteFigChange(FIG_LINE, last.lines[k]);
    DrawLine(last.lines[k], true);
  }
  for (int k = 0; k < first.count; ++k) {
    d.m_Lines[first.lines[k]].line = n[k];
    d.NoteFigChange(FIG_LINE, first.lines[k]);
    DrawLine(first.lines[k], true);
  }
  for (int k = 0; k < nArcs; ++k) {
    const int i = WriteRunArc(arcs[k]);
    if (i < 0) break;
    // Closing arcs are kept apart from the segment's own corner arcs, because they alone go when
    // the corner is opened again.
    last.closeArcs[last.closeArcCount++] = i;
    DrawCircle(i, true);
  }
  last.closes = true;
}

// Does nothing unless the last segment closes the run, so callers need not test it first. The
// closing arcs go and both segments get their saved lines back.
void LineCommands::OpenRunCorner() {
  if (m_run.size() < 2 || !m_run.back().closes) return;
  CDrawDoc& d = Doc();
  RunSegment& last = m_run.back();
  RunSegment& first = m_run.front();
  for (int k = 0; k < last.closeArcCount; ++k) EraseRunRecord(FIG_CIRCLE, last.closeArcs[k]);
  last.closeArcCount = 0;
  auto restore = [&](int index, const tagBLINE& l) {
    DrawLine(index, false);
    d.m_Lines[index].line = l;
    d.NoteFigChange(FIG_LINE, index);
    DrawLine(index, true);
  };
  for (int k = 0; k < last.count; ++k) restore(last.lines[k], last.beforeClose[k]);
  for (int k = 0; k < first.count; ++k) restore(first.lines[k], last.firstBeforeClose[k]);
  // Cleared so that the saved lines are not put back a second time over later changes.
  last.closes = false;
}

// Removes the last segment with its arcs, its mark and one step. With no segment left to remove,
// the start point itself is dropped.
void LineCommands::ContinuousStepBack() {
  CDrawDoc& d = Doc();
  CommandState& st = m_engine.State();
  int& step = StepRef();
  if (m_run.empty()) {
    ClearMarks();
    step = 1;
    return;
  }
  // Has to come before the segment is popped, since the first segment's original lines are stored
  // in it.
  OpenRunCorner();
  // A copy, because the entry is gone after pop_back while its record indexes are still needed.
  const RunSegment last = m_run.back();
  m_run.pop_back();
  for (int k = 0; k < last.count; ++k) EraseRunRecord(FIG_LINE, last.lines[k]);
  for (int k = 0; k < last.arcCount; ++k) EraseRunRecord(FIG_CIRCLE, last.arcs[k]);
  RemoveLastMark();
  --step;
  const auto& marks = m_sel.lists.marks;
  if (!marks.empty()) st.dragBasePoint = marks.back().pt;
  if (m_run.empty()) {
    // An empty run is not open, so a finish that follows has nothing to group or log.
    m_runOpen = false;
    return;
  }
  // The segment before gets back its ends as they were before the corner.
  RunSegment& prev = m_run.back();
  // The joint trimmed these lines. A line (0,0)-(100,0) that a right-angled corner of radius 10
  // had cut back to (90,0) ends at (100,0) again.
  for (int k = 0; k < prev.count; ++k) {
    DrawLine(prev.lines[k], false);
    d.m_Lines[prev.lines[k]].line = prev.open[k];
    d.NoteFigChange(FIG_LINE, prev.lines[k]);
    DrawLine(prev.lines[k], true);
  }
}

// Turns the open run into one logged undo step. Until now its records were live but unlogged; here
// they are gathered, grouped, replaced by a polyline where possible, and recorded. Without an open
// run it returns at once, so it may be called at any step.
void LineCommands::FinishLineRun() {
  if (!m_runOpen) return;
  CDrawDoc& d = Doc();
  std::vector<int> lines, arcs;
  for (const RunSegment& s : m_run) {
    for (int k = 0; k < s.count; ++k) lines.push_back(s.lines[k]);
    for (int k = 0; k < s.arcCount; ++k) arcs.push_back(s.arcs[k]);
    for (int k = 0; k < s.closeArcCount; ++k) arcs.push_back(s.closeArcs[k]);
  }
  // The lists are copied out above, so the run state can be emptied before the early return.
  // Records freed by steps back stay deleted and are no longer offered for reuse.
  m_run.clear();
  m_runOpen = false;
  m_freeLines.clear();
  m_freeArcs.clear();
  if (lines.empty()) return;
  UndoStepGuard guard(d);
  const int n = static_cast<int>(lines.size());
  int group = 0;
  // A single line gets no group. The group is logged before its members, and when none could be
  // made (0 or less) the lines are still logged, only without group membership.
  if (n > 1) {
    group = d.NewGroup();
    if (group > 0) d.AddUndoRecord(FIG_GROUP, group, UNDO_ADDED);
  }
  int poly = -1;
  // Corner arcs rule out a polyline. Double lines do not pass the test below either: their list
  // alternates between the two sides, so one line does not end where the next begins.
  if (n > 1 && arcs.empty()) {
    // Same attributes, each line starting where the one before ends, in
    // consecutive records: a polyline through them.
    bool chain = true;
    const tagFIGHEAD head = d.m_Lines[lines[0]].head;
    for (int k = 1; k < n && chain; ++k) {
      const tagFIGLINE& a = d.m_Lines[lines[static_cast<std::size_t>(k) - 1]];
      const tagFIGLINE& b = d.m_Lines[lines[static_cast<std::size_t>(k)]];
      // Records 40, 41, 42 pass, while 40, 42, 41, as reuse after steps back can leave them, do
      // not; such a run stays a group of lines.
      chain = lines[static_cast<std::size_t>(k)] == lines[0] + k &&
              FigSameAttrs(&b.head, &head) && GeoPointsEqual(&a.line.p2, &b.line.p1);
    }
    if (chain) {
      // One point more than there are lines: the first line's start, then each line's end. Three
      // lines give four vertices.
      d.m_VertexWork.clear();
      d.m_VertexWork.push_back(d.m_Lines[lines[0]].line.p1);
      for (int i : lines) d.m_VertexWork.push_back(d.m_Lines[i].line.p2);
      tagFIGPOLY rec;
      rec.head = head;
      rec.head.state = 1;
      rec.head.link = group;
      rec.firstSegment = -1;
      poly = d.AppendPolyline(0, &rec, nullptr);
      d.m_VertexWork.clear();
      if (poly >= 0 && !d.ExplodePolyline(poly)) {
        // The segment lines could not all be made: the run stays lines.
        d.SetFigState(poly, FIG_POLYLINE, -1);
        poly = -1;
      }
      if (poly >= 0) {
        // Logged only once the segment lines exist, so a polyline that was given up leaves no undo
        // record behind.
        d.AddUndoRecord(FIG_POLYLINE, poly, UNDO_ADDED);
        if (group > 0) m_sel.AddGroupMember(poly, group, FIG_POLYLINE);
        d.StatusNotice(kNotePolyline, 0);
      }
    }
  }
  for (int i : lines) {
    tagFIGLINE& rec = d.m_Lines[i];
    if (poly >= 0) {
      // The polyline's segment lines lie where the run's lines lie, with
      // their attributes: the run's records, never logged, go.
      rec.head.state = -1;
      d.NoteFigChange(FIG_LINE, i);
      continue;
    }
    // State and group are set before the change is recorded, so the record is complete when it is
    // logged.
    rec.head.state = 1;
    rec.head.link = group;
    d.NoteFigChange(FIG_LINE, i);
    d.RecordLineChange(UNDO_ADDED, i);
    if (group > 0) m_sel.AddGroupMember(i, group, FIG_LINE);
  }
  // Only a run that stayed lines can have arcs here, since the polyline is tried for runs without
  // any.
  for (int i : arcs) {
    d.m_Circles[i].head.link = group;
    d.NoteFigChange(FIG_CIRCLE, i);
    d.RecordCircleChange(UNDO_ADDED, i);
    if (group > 0) m_sel.AddGroupMember(i, group, FIG_CIRCLE);
  }
}

void LineCommands::StepContinuousLine(int event) {
  if (event == kEventPoint || event == kEventExecute) TakeOptions();
  int& step = StepRef();
  CommandState& st = m_engine.State();
  switch (event) {
    case kEventPoint:
      if (step == 1) {
        tagBPOINT v[1]{};
        int kinds[1] = {-1}, idx[1] = {-1};
        // The result can be ignored: for the first vertex there is no earlier one to coincide
        // with, so it is always 1.
        SnapPolylineVertex(0, kinds, idx, v);
        ClearMarks();
        Mark(v[0], kinds[0], idx[0]);
        st.dragBasePoint = v[0];
        step = 2;
      } else {
        ContinuousSegment();
      }
      break;
    case kEventFinish:
      ClearMarks();
      // Finishing returns to step 1 for a new run; the execute event below also closes the run but
      // leaves step and marks alone.
      FinishLineRun();
      step = 1;
      break;
    case kEventExecute:
      if (step > 1) FinishLineRun();
      break;
    case kEventBack:
      if (step == 1) UndoLast();
      else if (step == 2) {
        ClearMarks();
        step = 1;
      } else {
        // From step 3 on there may be segments to take back; ContinuousStepBack lowers the step
        // itself.
        ContinuousStepBack();
      }
      break;
    default:
      break;
  }
  if (step == 1) Prompt(407, 1, 0, 11, 0);
  else Prompt(408, step, 0, 15, 1);
}

// ---- broken line ---------------------------------------------------------------------------

void LineCommands::OnBrokenLine() {
  Begin(ID_BROKEN_LINE, 748, 1, 0, 11, 0);
  m_circleCountAtStart = Doc().m_Circles.Count();
}

// Enters the pending segment in the run as a single line. When no record could be written, the run
// stays as it was.
void LineCommands::BrokenWritePending() {
  const int i = WriteRunLine(m_pending, 1);
  if (i < 0) return;
  DrawLine(i, true);
  RunSegment s;
  s.lines[0] = i;
  s.count = 1;
  s.open[0] = m_pending;
  m_run.push_back(s);
  m_runOpen = true;
}

// The newest segment is held in m_pending and not written, because its end is fixed only when the
// next corner is known. Step 2 has just a start point, step 3 a pending segment and an empty run,
// and each later step one written segment more.
void LineCommands::StepBrokenLine(int event) {
  if (event == kEventPoint || event == kEventExecute) TakeOptions();
  int& step = StepRef();
  CommandState& st = m_engine.State();
  CDrawDoc& d = Doc();
  // The end point: the drag's constrained end, on a circle under the cursor
  // with "円周上".
  auto endPoint = [&](const tagBPOINT& start) {
    tagBPOINT e = st.dragCurrentPoint;
    if (OptionBarValues().bBrokenOnCircle) {
      int kind = 0;
      const int c = Pick(st.clickPoint, FIG_CIRCLE, &kind);
      if (c >= 0) {
        tagBCIRC arc;
        d.GetCircleGeometry(c, &arc);
        // Without an angle pitch the line aims at the circle's centre and so meets the circle at a
        // right angle; with one it keeps the constrained direction. When it misses the circle, the
        // drag's end is kept.
        const tagBPOINT to = OptionCommands().DragAnglePitch == 0 ? tagBPOINT{arc.cx, arc.cy} : e;
        tagBLINE l{start, to};
        tagBPOINT x[2];
        if (GeoIntersectLineArc(&l, &arc, x) > 0) e = x[0];
      }
    }
    return e;
  };
  if (event == kEventPoint) {
    if (step == 1) {
      tagBPOINT p;
      Snapped(&p);
      ClearAllPicks();
      m_startCircle = -1;
      st.brokenLineStartRadius = 0;
      if (OptionBarValues().bBrokenOnCircle) {
        int kind = 0;
        const int c = Pick(st.clickPoint, FIG_CIRCLE, &kind);
        if (c >= 0) {
          tagBCIRC arc;
          d.GetCircleGeometry(c, &arc);
          // The centre is only a provisional start, because the point on the circle depends on the
          // direction, which is not known before the second click.
          p = {arc.cx, arc.cy};
          st.brokenLineStartRadius = arc.r;
          m_startCircle = c;
          Highlight(FIG_CIRCLE, c);
        }
      }
      m_pending.p1 = p;
      st.dragBasePoint = p;
      Mark(p, 0, -1);
      step = 2;
    } else {
      const tagBPOINT start = m_pending.p1;
      const tagBPOINT e = endPoint(step == 2 ? start : m_pending.p2);
      if (step == 2) {
        tagBLINE l{start, e};
        if (m_startCircle >= 0) {
          tagBCIRC arc;
          d.GetCircleGeometry(m_startCircle, &arc);
          tagBPOINT x[2];
          // The start moves from the centre out to the circle. With centre (0,0), radius 10 and
          // the end at (50,0) the line begins at (10,0).
          if (GeoIntersectLineArc(&l, &arc, x) > 0) l.p1 = x[0];
        }
        if (!GeoPointsEqual(&l.p1, &l.p2)) {
          Mark(e, 0, -1);
          // In two-point mode each line is logged at once as its own undo step and never enters
          // the run.
          if (OptionBarValues().bBrokenTwoPoint) {
            UndoStepGuard guard(d);
            const int i = AppendLogged(l);
            if (i >= 0) st.lastCreated = i;
            ClearAllPicks();
            step = 1;
          } else {
            m_pending = l;
            st.dragBasePoint = e;
            step = 3;
          }
        }
      } else if (!GeoPointsEqual(&e, &m_pending.p2)) {
        // The pending segment is written, rounded into the new one.
        tagBLINE next{m_pending.p2, e};
        // The join works on pairs of lines, so the single line is given twice, with both offsets
        // 0; only the first of each pair is used afterwards.
        tagBLINE prev[2] = {m_pending, m_pending};
        tagBLINE nn[2] = {next, next};
        tagBCIRC arcs[2];
        const double offsets[2] = {0, 0};
        // Below a radius of 0.001 no join is made. The corner stays sharp, as the next segment
        // starts exactly where the pending one ends.
        const int nArcs =
            Len(OptionBarValues().cornerRadius) >= 0.001
                ? CmdJoinSegmentCorner(nn, offsets, arcs, Len(OptionBarValues().cornerRadius),
                                       nullptr, prev)
                : 0;
        // The trimmed segment is written first, so that the arc can be attached to its entry, the
        // last in the run. Only then does the new segment take its place as the pending one.
        m_pending = prev[0];
        BrokenWritePending();
        if (nArcs > 0 && !m_run.empty()) {
          const int a = WriteRunArc(arcs[0]);
          if (a >= 0) {
            m_run.back().arcs[0] = a;
            m_run.back().arcCount = 1;
            DrawCircle(a, true);
          }
        }
        m_pending = nn[0];
        m_sel.lists.ClearPickMarks(true);
        Mark(e, 0, -1);
        st.dragBasePoint = e;
        ++step;
      }
    }
  } else if (event == kEventFinish || event == kEventExecute) {
    // From step 3 on the last segment is still pending; it has to be written before FinishLineRun
    // gathers the run, or the finished figure would lack it.
    if (event == kEventFinish && step >= 3) BrokenWritePending();
    ClearAllPicks();
    FinishLineRun();
    if (event == kEventFinish) step = 1;
  } else if (event == kEventBack) {
    ClearMarks();
    if (step == 1) {
      UndoLast();
    } else if (step == 2) {
      ClearAllPicks();
      step = 1;
    } else if (step == 3) {
      // The pending segment was never written, so going back needs no erasing: its start becomes
      // the base of the drag again.
      st.dragBasePoint = m_pending.p1;
      Mark(m_pending.p1, 0, -1);
      step = 2;
    } else if (!m_run.empty()) {
      const RunSegment last = m_run.back();
      m_run.pop_back();
      // The removed line is pending again, up to its corner with the
      // pending segment.
      const tagBLINE removed = last.open[0];
      EraseRunRecord(FIG_LINE, last.lines[0]);
      for (int k = 0; k < last.arcCount; ++k) EraseRunRecord(FIG_CIRCLE, last.arcs[k]);
      // Its own end stands in when the two lines are parallel and have no crossing.
      tagBPOINT corner = removed.p2;
      // The crossing undoes the rounding. For a written line (0,0)-(90,0) and a pending one
      // (100,10)-(100,50) the corner is (100,0), so (0,0)-(100,0) becomes pending.
      GeoIntersectInfiniteLines(&removed, &m_pending, &corner);
      m_pending = {removed.p1, corner};
      Mark(corner, 0, -1);
      st.dragBasePoint = corner;
      if (m_run.empty()) m_runOpen = false;
      --step;
    }
  }
  if (step == 1) Prompt(748, 1, 0, 11, 0);
  else if (step == 2) Prompt(749, step, 0, 16, 1);
  else Prompt(749, step, 0, 17, 1);
}

// ---- horizontal/vertical and perpendicular lines ---------------------------------------------

void LineCommands::OnHorizontalVerticalLine() {
  Begin(ID_HORIZONTAL_VERTICAL_LINE, 409, 0, 0, 11, 0);
}

void LineCommands::StepHorizontalVerticalLine(int event) {
  if (event == kEventPoint || event == kEventExecute) TakeOptions();
  CommandState& st = m_engine.State();
  if (event == kEventPoint) {
    tagBPOINT p;
    const int snapped = Snapped(&p);
    // Direction 1 asks for 90 degrees, any other value for 0; the document's angle settings turn
    // this into the angle that is drawn.
    const double angle =
        Doc().Angles().AngleWithAxis(1, OptionBarValues().nHvLineDirection == 1 ? 90.0 : 0.0);
    tagBLINE l;
    LineThroughPointInExtent(DrawingArea(), p, angle, &l);
    // There is only one step: each click draws a line as its own undo step, and the command waits
    // for the next click.
    UndoStepGuard guard(Doc());
    const int i = AppendLogged(l);
    if (i >= 0) {
      // The mark of the line before is replaced only when the new line was made.
      RemoveLastMark();
      Mark(p, snapped, -1);
      st.lastCreated = i;
    }
  } else if (event == kEventBack) {
    UndoLast();
    if (st.lastCreated >= 0) {
      RemoveLastMark();
      st.lastCreated = -1;
    }
  }
  Prompt(409, 0, 0, 11, 0);
}

void LineCommands::OnPerpendicularLine() { Begin(ID_PERPENDICULAR_LINE, 410, 0, 0, 13, 0); }

// Step 1 picks the base line, step 2 the side. The length and the distance along the base then
// come from a dialog.
void LineCommands::StepPerpendicularLine(int event) {
  if (event == kEventPoint || event == kEventExecute) TakeOptions();
  int& step = StepRef();
  CommandState& st = m_engine.State();
  if (event == kEventPoint) {
    if (step == 1) {
      int kind = 0;
      const int i = Pick(st.clickPoint, 2, &kind);
      if (i >= 0) {
        tagBLINE l;
        m_sel.lists.PickLine(i, &l);
        // A copy of the picked line, so step 2 does not have to look it up again.
        m_parallelBase = l;
        // The end nearer the click is the one from which the dialog's distance is measured.
        Mark(*GeoNearerEnd(&l, &st.clickPoint), 0, -1);
        step = 2;
      }
    } else if (!m_sel.lists.marks.empty()) {
      const tagBPOINT end = m_sel.lists.marks[0].pt;
      const tagBPOINT dir = st.clickPoint;
      Mark(dir, 0, -1);
      // The dialog opens with the values used last time; they are stored again only after it was
      // confirmed.
      CLineVertDlgData data{OptionCommands().PerpendicularLength,
                            OptionCommands().PerpendicularOffset};
      const int r = m_hooks.runLineVertDialog ? m_hooks.runLineVertDialog(data, dir)
                                              : m_engine.Host().RunDialog(406);
      if (r != 1) {
        // A dismissed dialog takes back only the side click; the base line stays picked.
        RemoveLastMark();
      } else {
        OptionCommands().PerpendicularLength = data.length;
        OptionCommands().PerpendicularOffset = data.distance;
        const tagBLINE& base = m_parallelBase;
        // The distance runs from the marked end towards the other one. On (0,0)-(100,0), picked
        // near the right end, a distance of 20 puts the foot at (80,0).
        const tagBPOINT& other = GeoPointsEqual(&base.p1, &end) ? base.p2 : base.p1;
        tagBPOINT foot;
        GeoPointAlong(&base, &end, &other, Len(data.distance), &foot);
        const double L = Len(data.length);
        tagBLINE l;
        // A positive length goes to the left of the base, so a click on its right turns the sign.
        // With the foot (80,0), length 30 and a base running to the right, a click below gives the
        // end (80,-30) and one above gives (80,30).
        GeoPerpendicularCcw(&base, &foot, GeoIsRightOfLine(&dir, &base) ? -L : L, &l);
        UndoStepGuard guard(Doc());
        if (AppendLogged(l) >= 0) {
          ClearAllPicks();
          step = 1;
        }
      }
    }
  } else if (event == kEventBack) {
    BackToFirstStep(step);
  }
  if (step == 1) Prompt(410, 0, 0, 13, 0);
  else Prompt(411, 0, 0, 10, 0);
}

void LineCommands::OnDropPerpendicular() { Begin(ID_DROP_PERPENDICULAR, 412, 0, 0, 13, 0); }

void LineCommands::StepDropPerpendicular(int event) {
  if (event == kEventPoint || event == kEventExecute) TakeOptions();
  int& step = StepRef();
  CommandState& st = m_engine.State();
  auto& marks = m_sel.lists.marks;
  if (event == kEventPoint) {
    if (step == 1) {
      int kind = 0;
      const int i = Pick(st.clickPoint, 18, &kind);
      if (i >= 0) {
        // The first mark carries kind and index of the base figure, from which step 2 fetches its
        // geometry again at each click.
        Mark(st.clickPoint, kind, i);
        Highlight(kind, i);
        step = 2;
      }
    } else if (!marks.empty()) {
      const tagPICKMARK base = marks[0];
      tagBPOINT p;
      const int snapped = Snapped(&p);
      tagBPOINT f;
      if (base.kind == FIG_LINE) {
        const tagBLINE l = DocLines(Doc()).At(base.index).line;
        GeoPerpendicularFoot(&p, &l, &f);
      } else {
        tagBCIRC c;
        Doc().GetCircleGeometry(base.index, &c);
        const tagBPOINT centre{c.cx, c.cy};
        // From the centre there is no direction to the circle, so the point where the circle was
        // picked gives it.
        GeoProjectToCircle(GeoPointsEqual(&p, &centre) ? &base.pt : &p, &c, &f);
      }
      // A point already on the figure would give a line without length; the click is ignored.
      if (!GeoPointsEqual(&p, &f)) {
        UndoStepGuard guard(Doc());
        if (AppendLogged({p, f}) >= 0) {
          // Mark 0 is the base figure and must stay; only the mark of the previous point is
          // replaced. At step 3 further clicks drop more lines onto the same base.
          if (marks.size() > 1) RemoveLastMark();
          Mark(p, snapped, -1);
          step = 3;
        }
      }
    }
  } else if (event == kEventFinish) {
    ClearAllPicks();
    step = 1;
  } else if (event == kEventBack) {
    if (step == 1) {
      UndoLast();
    } else if (step == 2) {
      ClearAllPicks();
      step = 1;
    } else {
      // Takes back one line at a time and stays at step 3, with the base figure still picked.
      UndoLast();
      if (marks.size() > 1) RemoveLastMark();
    }
  }
  if (step == 1) Prompt(412, 0, 0, 13, 0);
  else Prompt(413, 0, 0, 11, 1);
}

void LineCommands::OnPerpendicularDivisionLines() {
  Begin(ID_PERPENDICULAR_DIVISION_LINES, 424, 0, 0, 13, 0);
}

// Divides the picked line into equal parts and draws a perpendicular across the drawing area at
// each division point. It has no second step; each pick is complete in itself.
void LineCommands::StepPerpendicularDivisionLines(int event) {
  if (event == kEventPoint || event == kEventExecute) TakeOptions();
  if (event == kEventPoint) {
    int kind = 0;
    const int i = Pick(m_engine.State().clickPoint, 2, &kind);
    if (i >= 0) {
      m_sel.lists.ClearPickedLines(true);
      const tagBLINE l = DocLines(Doc()).At(i).line;
      const int n = OptionBarValues().divisionCount;
      const double angle = GeoLineAngle(&l) + 90;
      const tagBLINE area = DrawingArea();
      // One guard around both loops, so a single undo removes all the lines of this pick.
      UndoStepGuard guard(Doc());
      bool ok = true;
      // Only the inner points: with 4 parts on (0,0)-(100,0) the lines stand at x = 25, 50 and 75.
      // For a count of 1 or less the loop does not run, so there is no division by zero. A failed
      // append ends it and also leaves out the lines at the ends.
      for (int k = 1; k < n && ok; ++k) {
        const tagBPOINT p{l.p1.x + k * (l.p2.x - l.p1.x) / n, l.p1.y + k * (l.p2.y - l.p1.y) / n};
        tagBLINE d;
        LineThroughPointInExtent(area, p, angle, &d);
        ok = AppendLogged(d) >= 0;
      }
      if (ok && OptionBarValues().bBothEnds) {
        for (const tagBPOINT& p : {l.p1, l.p2}) {
          tagBLINE d;
          LineThroughPointInExtent(area, p, angle, &d);
          if (AppendLogged(d) < 0) break;
        }
      }
    }
  } else if (event == kEventBack) {
    UndoLast();
  }
  Prompt(424, 0, 0, 13, 0);
}

}  // namespace tv
