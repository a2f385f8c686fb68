// The arc commands: arcs by centre, by three points or lines, by two ends
// and a radius, quarter arcs, and arcs made whole or made sectors.

#include "cad/commands/arc_commands.h"

#include <cmath>

#include "cad/engine/command_engine.h"
#include "cad/engine/drag_display.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/selection.h"
#include "cad/engine/snap.h"
#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_points.h"
#include "cad/model/record_ops.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
#include "common/geometry/geo_arc.h"
#include "common/geometry/geo_intersect.h"
#include "common/geometry/geo_measure.h"

namespace tv {

namespace {

// Two clicks closer than this are one point; tangent distances must agree
// this well.
constexpr double kSamePoint = 0.001;
// An arc narrower than this is no arc.
constexpr double kMinSweep = 0.001;

// Prompts.
constexpr int kPromptCentre = 760, kPromptStart = 761, kPromptEnd = 762;
constexpr int kPromptThreeStart = 444, kPromptThreeEnd = 445, kPromptThreeThrough = 446;
constexpr int kPromptEndsStart = 763, kPromptEndsEnd = 764, kPromptEndsSide = 765;
constexpr int kPromptQuarterCentre = 447, kPromptQuarterTouch = 448, kPromptQuarterSide = 450;
constexpr int kPromptToCircle = 482, kPromptToSector = 483;

// Pick masks: any line (polyline segments included), circles and arcs,
// ellipses, points.
constexpr int kMaskAnyLine = 2;
constexpr int kMaskTouch = 2 | FIG_CIRCLE | FIG_POINT;
constexpr int kMaskArcs = FIG_CIRCLE | FIG_ELLIPSE;

// A sweep of 359.9995 counts as whole because it is above 359.999, and so does one of zero or
// less; 359.9 is still an arc.
bool IsWhole(double sweep) { return sweep >= 360.0 - kMinSweep || sweep <= 0; }

tagBPOINT Mid(const tagBPOINT& a, const tagBPOINT& b) {
  return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
}

}  // namespace

// ---- geometry ----------------------------------------------------------------------------

void ArcSenseTracker::Update(const tagBPOINT& centre, const tagBPOINT& start,
                             const tagBPOINT& cursor) {
  // The flag is -1 while undecided. It is decided by the cursor's side of the radius and then kept
  // until the cursor crosses the radius itself. With centre (0,0) and start (10,0), a cursor going
  // from (0,5) past (-5,0) to (0,-5) never touches the radius, so the arc can grow beyond a half
  // turn.
  const tagBLINE radius{centre, start};
  if (hasLast && GeoDistance(&last, &cursor) > 0) {
    const tagBLINE move{last, cursor};
    tagBPOINT x;
    // Crossing the radius makes the choice open again, and the next line settles it from the new
    // cursor position.
    if (GeoIntersectLines(&move, &radius, &x) != GEO_CROSS_NONE) flag = -1;
  }
  if (flag < 0) flag = GeoIsRightOfLine(&cursor, &radius);
  last = cursor;
  hasLast = true;
}

// The radius comes from s alone; e gives only a direction. Arcs are stored as a start and a sweep,
// so flag 1 swaps the ends. With s at 350 degrees and e at 20, flag 0 gives start 350 and sweep
// 30, flag 1 gives start 20 and sweep 330.
tagBCIRC CmdArcFromCentre(const tagBPOINT& c, const tagBPOINT& s, const tagBPOINT& e, int flag) {
  const double aS = GeoAngleTo360(&c, &s), aE = GeoAngleTo360(&c, &e);
  tagBCIRC arc{c.x, c.y, GeoDistance(&c, &s), 0, 0};
  if (flag == 1) {
    arc.start = aE;
    arc.sweep = GeoNormalizeAngle(aS - aE);
  } else {
    arc.start = aS;
    arc.sweep = GeoNormalizeAngle(aE - aS);
  }
  arc.start = GeoNormalizeAngle(arc.start);
  return arc;
}

bool CmdArcThroughThreePoints(const tagBPOINT& s, const tagBPOINT& e, const tagBPOINT& p,
                              tagBCIRC* out) {
  const tagBPOINT pts[3] = {s, e, p};
  tagBCIRC c{};
  // Points that define no circle end here, with out unchanged.
  if (!GeoCircleThroughThreePoints(pts, &c)) return false;
  const tagBLINE chord{s, e};
  // Two arcs of the circle join s and e; the side of the chord on which p lies picks the one that
  // passes through p.
  GeoArcSetAnglesFromPoints(&s, &e, GeoIsRightOfLine(&p, &chord), &c);
  *out = c;
  return true;
}

bool CmdArcTangentToThreeLines(const tagBLINE& a, const tagBLINE& b, const tagBLINE& c,
                               tagBPOINT* s, tagBPOINT* e, tagBPOINT* p, tagBCIRC* out) {
  tagBPOINT ac[2], cb[2];
  // Line c is the middle one: it forms one corner with a and another with b, and the centre lies
  // where the bisectors of the two corners meet. The points say which part of each line is meant,
  // and the second call uses the first point of the first bisector in place of p.
  if (!GeoCornerBisector(&a, &c, s, p, ac)) return false;
  if (!GeoCornerBisector(&c, &b, &ac[0], e, cb)) return false;
  const tagBLINE bis1{ac[0], ac[1]}, bis2{cb[0], cb[1]};
  tagBPOINT centre;
  if (!GeoIntersectInfiniteLines(&bis1, &bis2, &centre)) return false;
  const double r = GeoDistanceToLine(&centre, &a);
  // Measured to a only; the next test demands the same distance to b and c within 0.001, so
  // distances of 5.000 and 5.002 are refused.
  if (r < kSamePoint) return false;
  if (std::fabs(GeoDistanceToLine(&centre, &b) - r) > kSamePoint ||
      std::fabs(GeoDistanceToLine(&centre, &c) - r) > kSamePoint)
    return false;
  // The perpendicular feet are the touching points. They replace the caller's three points only
  // once the circle has been accepted.
  tagBPOINT fs, fe, fp;
  GeoPerpendicularFoot(&centre, &a, &fs);
  GeoPerpendicularFoot(&centre, &b, &fe);
  GeoPerpendicularFoot(&centre, &c, &fp);
  *s = fs;
  *e = fe;
  *p = fp;
  tagBCIRC arc{centre.x, centre.y, r, 0, 360};
  const tagBLINE chord{fs, fe};
  // The touching point on c must lie on the arc, so its side of the chord selects between the two
  // possible arcs.
  GeoArcSetAnglesFromPoints(&fs, &fe, GeoIsRightOfLine(&fp, &chord), &arc);
  *out = arc;
  return true;
}

bool CmdArcFromEndsRadius(const tagBPOINT& s, const tagBPOINT& e, double r, bool half,
                          const tagBPOINT& click, tagBCIRC* out) {
  // The negated test also refuses a NaN radius. Ends closer than 0.001 give no usable chord to
  // judge sides by.
  if (!(r > 0) || GeoDistance(&s, &e) < kSamePoint) return false;
  const tagBLINE chord{s, e};
  const int clickRight = GeoIsRightOfLine(&click, &chord);
  // Final for a half circle, which needs no intersection; otherwise replaced below.
  tagBPOINT centre = Mid(s, e);
  if (!half) {
    // A centre must be r away from both ends, so it is an intersection of two circles of radius r
    // around them. Ends 10 apart with r 4 have none; with r 5 the circles touch and both
    // candidates are the same point.
    const tagBCIRC c1{s.x, s.y, r, 0, 360}, c2{e.x, e.y, r, 0, 360};
    tagBPOINT x[2];
    const int n = GeoIntersectCircles(&c1, &c2, x);
    if (n <= 0) return false;
    if (n == 1) x[1] = x[0];
    // The centre is taken on the side away from the click, which makes the shorter arc bulge
    // towards the click.
    centre = GeoIsRightOfLine(&x[0], &chord) != clickRight ? x[0] : x[1];
  }
  const double aS = GeoAngleTo360(&centre, &s), aE = GeoAngleTo360(&centre, &e);
  tagBCIRC arc{centre.x, centre.y, r, 0, 0};
  // The sweep runs counter-clockwise, so the side decides which end comes first. For s (0,0), e
  // (10,0) and centre (5,-5), a click above the chord starts at e with 45 degrees and sweeps 90 to
  // s at 135, over the top.
  if (clickRight) {
    arc.start = aS;
    arc.sweep = GeoNormalizeAngle(aE - aS);
  } else {
    arc.start = aE;
    arc.sweep = GeoNormalizeAngle(aS - aE);
  }
  if (arc.sweep < kMinSweep) return false;
  *out = arc;
  return true;
}

// t gives only the direction of one edge, and the size comes from r. For a direction of 0 degrees,
// a click on the left gives 0 to 90; a click on the right starts at -90, which is normalised to
// 270.
tagBCIRC CmdQuarterArc(const tagBPOINT& c, const tagBPOINT& t, double r, const tagBPOINT& click) {
  const tagBLINE ct{c, t};
  double start = GeoLineAngle(&ct);
  if (GeoIsRightOfLine(&click, &ct)) start -= 90;
  tagBCIRC arc{c.x, c.y, r, start, 90};
  GeoNormalizeArc(&arc);
  return arc;
}

// ---- the family ----------------------------------------------------------------------------

ArcCommands::ArcCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection)
    : CommandSet(engine, snap, selection) {}

const std::vector<int>& ArcCommands::CommandIds() {
  static const std::vector<int> ids = {ID_ARC,         ID_ARC_THREE_POINTS, ID_ARC_ENDS_RADIUS,
                                       ID_QUARTER_ARC, ID_ARC_TO_CIRCLE,    ID_ARC_TO_SECTOR};
  return ids;
}

std::size_t ArcCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  // The table is asked for handlers by name. Names that belong to other classes get nullptr, and
  // the count returned is the one reported by the table registration.
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
// The method name is turned into the string compared with the table, so renaming a handler without
// changing the table would disconnect it.
#define TV_ARC_HANDLER(N) \
  if (name == #N) return [this] { N(); };
    TV_ARC_HANDLER(OnArc)
    TV_ARC_HANDLER(OnArcThreePoints)
    TV_ARC_HANDLER(OnArcEndsRadius)
    TV_ARC_HANDLER(OnQuarterArc)
    TV_ARC_HANDLER(OnArcToCircle)
    TV_ARC_HANDLER(OnArcToSector)
#undef TV_ARC_HANDLER
    return nullptr;
  });
  StepRegistry& steps = m_engine.Steps();
// The same word forms both the StepId and the Step method, so the two must keep matching names.
#define TV_ARC_STEP(N) steps.Set(StepId::N, [this](CommandEngine&, int e) { Step##N(e); });
  TV_ARC_STEP(ArcCenter)
  TV_ARC_STEP(ArcThreePoints)
  TV_ARC_STEP(ArcEndsRadius)
  TV_ARC_STEP(QuarterArc)
  TV_ARC_STEP(ArcToCircle)
  TV_ARC_STEP(ArcToSector)
#undef TV_ARC_STEP
  return n;
}

// ---- helpers ---------------------------------------------------------------------------

bool ArcCommands::Begin(int command, int prompt, int drag) {
  if (!StartCommand(command)) return false;
  // Forgets the results of an earlier command. m_made turns true only in AppendArc, which is how a
  // step back in step 1 knows that there is an arc of this command to reopen.
  m_made = false;
  m_sense.Reset();
  m_touch = {};
  m_engine.State().lastCreated = -1;
  m_engine.SetCommandPrompt(prompt, 0, 0, drag, 0);
  // The preview depends on nCommand, so it is refreshed only after the command has been started.
  UpdatePreview();
  ShowCommandStrip(command);
  return true;
}

void ArcCommands::Prompt(int prompt, int drag) {
  m_engine.SetCommandPrompt(prompt, 0, 0, drag, 0);
  UpdatePreview();
}

// Converts a typed length to drawing length, with ToUnit as the reverse; the dialog code uses the
// pair around each radius, so hooks should be set as a pair too.
double ArcCommands::Len(double v) const {
  if (m_hooks.unitToDrawing) return m_hooks.unitToDrawing(v);
  return DocLength(v);
}

double ArcCommands::ToUnit(double v) const {
  if (m_hooks.drawingToUnit) return m_hooks.drawingToUnit(v);
  return DocUnit(v);
}

int ArcCommands::RunArc4Dialog(CArc4DlgData& data, const tagBPOINT& near) {
  // Cleared on every showing, including a repeat after a radius that was too small, so an earlier
  // half-circle choice does not carry over.
  data.half = false;
  // A hook replaces the built-in dialog completely, Preset and Accept included, and must itself
  // return 1 for success.
  if (m_hooks.runArc4Dialog) return m_hooks.runArc4Dialog(data, near);
  data.Preset();
  int r = m_engine.Host().RunDialog(CArc4DlgData::kTemplate);
  // Data that Accept refuses turns the 1 into a 2, which the callers treat like a cancel.
  if (r == 1 && data.Accept() != 0) r = 2;
  return r;
}

int ArcCommands::AppendArc(const tagBCIRC& arc) {
  CDrawDoc& d = Doc();
  int i = -1;
  {
    // The guard lives in its own block, so the undo step is closed before the new index is
    // published.
    UndoStepGuard step(d);
    i = d.AppendCircleGeom(0, &arc);
    if (i >= 0) d.RecordCircleChange(UNDO_ADDED, i);
  }
  // On failure neither lastCreated nor m_made changes, and the callers stay in their step so the
  // click can be repeated.
  if (i >= 0) {
    m_engine.State().lastCreated = i;
    m_made = true;
  }
  return i;
}

// The rubber band: the arc from the centre (mode 25) takes the tracked
// sense, the three-point arc (mode 26) its two stored points.
void ArcCommands::UpdatePreview() {
  DragDisplayFields* f = m_hooks.dragFields;
  if (!f) return;
  const int cmd = m_engine.nCommand;
  // Reset first, so that a sense left by the centre arc does not show in another command.
  f->arcSense = -1;
  if (cmd == ID_ARC) {
    f->refPoint = m_start;
    f->refLine = {m_centre, m_start};
    f->arcSense = m_sense.flag;
    // Needs a cursor position and a decided sense. It calls the same function as the final click,
    // so the band shows the arc that will be made.
    if (m_sense.hasLast && m_sense.flag >= 0) {
      const tagBCIRC a = CmdArcFromCentre(m_centre, m_start, m_sense.last, m_sense.flag);
      f->circleStart = f->arcStart = a.start;
      f->circleOpening = f->arcOpening = a.sweep;
    }
  } else if (cmd == ID_ARC_THREE_POINTS) {
    f->arcPoints[0] = m_inputs[0].pt;
    f->arcPoints[1] = m_inputs[1].pt;
  }
}

void ArcCommands::TrackCursor(const tagBPOINT& world) {
  // Both the centre and the start are fixed only in step 3; earlier there is no radius to compare
  // the cursor with.
  if (m_engine.nCommand != ID_ARC || m_engine.State().step != 3) return;
  m_sense.Update(m_centre, m_start, world);
  UpdatePreview();
}

ArcCommands::Input ArcCommands::FormInput(const tagBPOINT& cursor) {
  Input in;
  tagBPOINT p;
  const int snapped = Snapped(&p);
  in.pt = p;
  in.kind = snapped;
  // A snapped point wins over a line under the cursor. Without a snap, a picked line supplies the
  // foot of the cursor on it, and without a line the point from Snapped is kept.
  if (snapped > 0) return in;
  int kind = 0;
  const int i = m_engine.PickEntity(cursor, kMaskAnyLine, &kind);
  if (i >= 0) {
    tagBLINE l;
    Doc().GetLineGeometry(i, &l);
    GeoPerpendicularFoot(&cursor, &l, &in.pt);
    in.kind = FIG_LINE;
    in.index = i;
  }
  return in;
}

// Only lines and circles are shown picked; other kinds, such as points, and negative indexes are
// ignored.
void ArcCommands::Highlight(int kind, int index) {
  if (index < 0) return;
  if (kind == FIG_LINE) m_sel.lists.lines.Pick(index);
  else if (kind == FIG_CIRCLE) m_sel.lists.circles.Pick(index);
}

// Takes back the most recent pick of the kind, not a given index, so it must run before another
// one of that kind is picked.
void ArcCommands::Unhighlight(int kind) {
  if (kind == FIG_LINE) m_sel.lists.UnpickLastLine();
  else if (kind == FIG_CIRCLE) m_sel.lists.UnpickLastCircle();
}

// ---- arc from centre, start and end ---------------------------------------------------------

void ArcCommands::OnArc() {
  // The option bar is read first, because its arc kind decides which of the three commands really
  // starts.
  TakeOptions();
  if (OptionBarValues().nArcKind == 1) {
    OnArcThreePoints();
    return;
  }
  if (OptionBarValues().nArcKind == 2) {
    OnArcEndsRadius();
    return;
  }
  Begin(ID_ARC, kPromptCentre, 11);
}

void ArcCommands::StepArcCenter(int event) {
  int& step = StepRef();
  CommandState& st = m_engine.State();
  if (event == kEventPoint) {
    tagBPOINT p;
    const int kind = Snapped(&p);
    if (step == 1) {
      // Marks of the finished arc are kept until the next centre is clicked, so that a step back
      // can still reopen it.
      ClearMarks();
      m_centre = p;
      st.dragBasePoint = p;
      Mark(p, kind, -1);
      st.lastCreated = -1;
      step = 2;
    } else if (step == 2) {
      // A start on the centre would give a zero radius. The return keeps the step and the prompt
      // as they are.
      if (GeoDistance(&p, &m_centre) < kSamePoint) return;
      m_start = p;
      Mark(p, kind, -1);
      m_sense.Reset();
      step = 3;
    } else {
      // An end on the centre has no direction, and one on the start would leave no usable arc.
      if (GeoDistance(&p, &m_centre) < kSamePoint || GeoDistance(&p, &m_start) < kSamePoint) return;
      // The cursor came to the click: its last stretch counts as a move.
      m_sense.Update(m_centre, m_start, p);
      const tagBCIRC arc = CmdArcFromCentre(m_centre, m_start, p, m_sense.flag);
      if (arc.sweep < kMinSweep) return;
      if (AppendArc(arc) < 0) return;
      Mark(p, kind, -1);
      step = 1;
    }
  } else if (event == kEventBack) {
    if (step == 1) {
      UndoLast();
      // Besides undoing the arc, this reopens it at its last question: only the end mark goes, and
      // centre and start stay. lastCreated becomes -1, so this reopening happens once per arc.
      if (m_made && st.lastCreated >= 0 && !m_sel.lists.marks.empty()) {
        RemoveLastMark();
        st.lastCreated = -1;
        st.dragBasePoint = m_centre;
        m_sense.Reset();
        step = 3;
      }
    } else {
      // Each completed step has left one mark, so removing the last one keeps marks and step
      // number in line.
      RemoveLastMark();
      if (step == 3) m_sense.Reset();
      --step;
    }
  }
  if (step == 1) Prompt(kPromptCentre, 11);
  else if (step == 2) Prompt(kPromptStart, 11);
  else Prompt(kPromptEnd, 25);
}

// ---- arc through three points or touching three lines ----------------------------------------

void ArcCommands::OnArcThreePoints() { Begin(ID_ARC_THREE_POINTS, kPromptThreeStart, 12); }

void ArcCommands::StepArcThreePoints(int event) {
  int& step = StepRef();
  CommandState& st = m_engine.State();
  // Stores an input, marks it and, for a line, shows the line picked; the step back undoes these
  // same things.
  auto keep = [&](int slot, const Input& in) {
    m_inputs[slot] = in;
    Mark(in.pt, in.kind, in.index);
    if (in.kind == FIG_LINE) {
      tagBLINE l;
      Doc().GetLineGeometry(in.index, &l);
      m_sel.lists.AddPickedLine(FIG_LINE, in.index, l);
    }
  };
  if (event == kEventPoint) {
    const Input in = FormInput(st.clickPoint);
    if (step == 1) {
      ClearMarks();
      m_sel.lists.ClearPickedLines(true);
      st.lastCreated = -1;
      keep(0, in);
      st.dragBasePoint = in.pt;
      step = 2;
    } else if (step == 2) {
      // An input on top of an earlier one is ignored, since coinciding points cannot define an
      // arc.
      if (GeoDistance(&in.pt, &m_inputs[0].pt) < kSamePoint) return;
      keep(1, in);
      step = 3;
    } else {
      if (GeoDistance(&in.pt, &m_inputs[0].pt) < kSamePoint ||
          GeoDistance(&in.pt, &m_inputs[1].pt) < kSamePoint)
        return;
      // Worked on as copies, because the tangent case moves the points to where the arc touches.
      // The first two stored inputs stay as clicked for a later step back.
      Input s = m_inputs[0], e = m_inputs[1], p = in;
      // Tangency needs three different lines. In any other mix, such as two points and a line or
      // the same line twice, the arc passes through the points, with the foot standing for a line.
      const bool lines = s.kind == FIG_LINE && e.kind == FIG_LINE && p.kind == FIG_LINE &&
                         s.index != e.index && s.index != p.index && e.index != p.index;
      tagBCIRC arc{};
      if (lines) {
        tagBLINE a, b, c;
        Doc().GetLineGeometry(s.index, &a);
        Doc().GetLineGeometry(e.index, &b);
        Doc().GetLineGeometry(p.index, &c);
        // When the lines allow no common tangent circle, the step stays at 3 and another third
        // input can be given.
        if (!CmdArcTangentToThreeLines(a, b, c, &s.pt, &e.pt, &p.pt, &arc)) return;
      } else if (!CmdArcThroughThreePoints(s.pt, e.pt, p.pt, &arc)) {
        return;
      }
      if (AppendArc(arc) < 0) return;
      m_inputs[2] = p;
      m_sel.lists.ClearPickedLines(true);
      Mark(p.pt, p.kind, p.index);
      step = 1;
    }
  } else if (event == kEventBack) {
    if (step == 1) {
      UndoLast();
      if (m_made && st.lastCreated >= 0 && !m_sel.lists.marks.empty()) {
        RemoveLastMark();
        st.lastCreated = -1;
        // The first two inputs are shown picked again.
        m_sel.lists.ClearPickedLines(true);
        // Picks were cleared when the arc was made, so the lines of the first two inputs are
        // picked anew with their present geometry. The third is about to be asked for again.
        for (int k = 0; k < 2; ++k)
          if (m_inputs[k].kind == FIG_LINE) {
            tagBLINE l;
            Doc().GetLineGeometry(m_inputs[k].index, &l);
            m_sel.lists.AddPickedLine(FIG_LINE, m_inputs[k].index, l);
          }
        step = 3;
      }
    } else {
      // Step 2 goes back over slot 0 and step 3 over slot 1, hence the offset of two.
      if (m_inputs[step - 2].kind == FIG_LINE) m_sel.lists.UnpickLastLine();
      RemoveLastMark();
      --step;
    }
  }
  if (step == 1) Prompt(kPromptThreeStart, 12);
  else if (step == 2) Prompt(kPromptThreeEnd, 12);
  else Prompt(kPromptThreeThrough, 26);
}

// ---- arc from two ends and a radius ---------------------------------------------------------

void ArcCommands::OnArcEndsRadius() { Begin(ID_ARC_ENDS_RADIUS, kPromptEndsStart, 11); }

void ArcCommands::StepArcEndsRadius(int event) {
  int& step = StepRef();
  CommandState& st = m_engine.State();
  if (event == kEventPoint) {
    tagBPOINT p;
    const int kind = Snapped(&p);
    if (step == 1) {
      ClearMarks();
      st.lastCreated = -1;
      m_ends[0] = p;
      st.dragBasePoint = p;
      Mark(p, kind, -1);
      step = 2;
    } else if (step == 2) {
      if (GeoDistance(&p, &m_ends[0]) < kSamePoint) return;
      m_ends[1] = p;
      Mark(p, kind, -1);
      CArc4DlgData data;
      // Half the distance between the ends is the smallest radius that can join them: ends 10
      // apart propose 5.
      data.radius = ToUnit(GeoDistance(&m_ends[0], &m_ends[1]) / 2.0);
      data.showHalf = true;
      // Repeats until the radius reaches both ends, a half circle is chosen or the dialog is
      // cancelled.
      for (;;) {
        if (RunArc4Dialog(data, p) != 1) {
          // Cancelling takes back the second end only; the step is still 2, so another end can be
          // clicked.
          RemoveLastMark();
          Prompt(kPromptEndsEnd, 11);
          return;
        }
        m_radius = Len(data.radius);
        m_half = data.half;
        OptionCommands().ArcHalfCircle = data.half ? 1 : 0;
        if (m_half) break;
        const tagBCIRC c1{m_ends[0].x, m_ends[0].y, m_radius, 0, 360};
        const tagBCIRC c2{m_ends[1].x, m_ends[1].y, m_radius, 0, 360};
        tagBPOINT x[2];
        if (GeoIntersectCircles(&c1, &c2, x) > 0) break;
        // Too small a radius: asked again with the value typed.
      }
      step = 3;
    } else {
      tagBCIRC arc{};
      // The raw click is enough here, since it only tells the side of the chord. A refused arc
      // leaves the step at 3.
      if (!CmdArcFromEndsRadius(m_ends[0], m_ends[1], m_radius, m_half, st.clickPoint, &arc))
        return;
      if (AppendArc(arc) < 0) return;
      step = 1;
    }
  } else if (event == kEventBack) {
    if (step == 1) {
      UndoLast();
      // The side click leaves no mark, so unlike in the other arc commands none is removed, and
      // both end marks remain valid for step 3.
      if (m_made && st.lastCreated >= 0 && !m_sel.lists.marks.empty()) {
        st.lastCreated = -1;
        step = 3;
      }
    } else {
      RemoveLastMark();
      --step;
    }
  }
  if (step == 1) Prompt(kPromptEndsStart, 11);
  else if (step == 2) Prompt(kPromptEndsEnd, 11);
  else Prompt(kPromptEndsSide, 11);
}

// ---- quarter arc ---------------------------------------------------------------------------

void ArcCommands::OnQuarterArc() { Begin(ID_QUARTER_ARC, kPromptQuarterCentre, 11); }

void ArcCommands::StepQuarterArc(int event) {
  int& step = StepRef();
  CommandState& st = m_engine.State();
  CDrawDoc& d = Doc();
  if (event == kEventPoint) {
    if (step == 1) {
      tagBPOINT p;
      const int kind = Snapped(&p);
      ClearMarks();
      st.lastCreated = -1;
      m_centre = p;
      st.dragBasePoint = p;
      Mark(p, kind, -1);
      step = 2;
    } else if (step == 2) {
      const tagBPOINT cursor = st.clickPoint;
      Input t;
      // With free snapping the click may touch a figure, and the touching point is computed from
      // it; in the other modes the snapped point itself is used.
      if (m_snap.modes.nSnapMode == kSnapFree) {
        int kind = 0;
        const int i = m_engine.PickEntity(cursor, kMaskTouch, &kind);
        t.pt = cursor;
        if (i >= 0 && kind == FIG_LINE) {
          tagBLINE l;
          d.GetLineGeometry(i, &l);
          // The foot is dropped from the arc's centre, not from the cursor, so the proposed radius
          // is the distance at which the arc just touches the line.
          GeoPerpendicularFoot(&m_centre, &l, &t.pt);
          t.kind = FIG_LINE;
          t.index = i;
        } else if (i >= 0 && kind == FIG_CIRCLE) {
          const tagBCIRC c = d.m_Circles[i].circ;
          const tagBPOINT m{c.cx, c.cy};
          const double dm = GeoDistance(&m_centre, &m);
          // With coinciding centres there is no line to follow, and dividing by dm would fail, so
          // the cursor is projected onto the circle instead.
          if (dm < kSamePoint) {
            GeoProjectToCircle(&cursor, &c, &t.pt);
          } else {
            // Where the line from the centre through the circle's centre
            // meets the circle, the point nearer the cursor.
            const double ux = (m.x - m_centre.x) / dm, uy = (m.y - m_centre.y) / dm;
            // For a centre (0,0) and a circle of radius 3 around (10,0) these are (13,0) and
            // (7,0); a cursor at (8,1) takes (7,0).
            const tagBPOINT a{m.x + ux * c.r, m.y + uy * c.r}, b{m.x - ux * c.r, m.y - uy * c.r};
            t.pt = GeoDistance(&a, &cursor) <= GeoDistance(&b, &cursor) ? a : b;
          }
          t.kind = FIG_CIRCLE;
          t.index = i;
        } else if (i >= 0 && kind == FIG_POINT) {
          t.pt = d.m_Marks[i].pos;
          t.kind = FIG_POINT;
          t.index = i;
        }
      } else {
        t.kind = Snapped(&t.pt) > 0 ? 1 : 0;
      }
      // Tested before anything is highlighted or marked, so this early return has nothing to take
      // back.
      if (GeoDistance(&t.pt, &m_centre) < kSamePoint) return;
      Highlight(t.kind, t.index);
      m_touch = t;
      Mark(t.pt, t.kind, t.index);
      CArc4DlgData data;
      data.radius = ToUnit(GeoDistance(&m_centre, &t.pt));
      data.showHalf = false;
      if (RunArc4Dialog(data, t.pt) != 1) {
        // Undoes the highlight, the mark and the stored touch made just before the dialog; the
        // step is still 2.
        Unhighlight(t.kind);
        RemoveLastMark();
        m_touch = {};
        Prompt(kPromptQuarterTouch, 12);
        return;
      }
      // The radius may differ from the touching distance, as m_touch contributes only the
      // direction from here on.
      m_radius = Len(data.radius);
      st.dragBasePoint = m_centre;
      step = 3;
    } else {
      const tagBCIRC arc = CmdQuarterArc(m_centre, m_touch.pt, m_radius, st.clickPoint);
      // The highlight is dropped before the arc is added and restored if adding fails, because
      // step 3 then continues.
      m_sel.lists.ClearPickedLines(true);
      m_sel.lists.circles.Clear(true);
      if (AppendArc(arc) < 0) {
        Highlight(m_touch.kind, m_touch.index);
        return;
      }
      step = 1;
    }
  } else if (event == kEventBack) {
    if (step == 1) {
      UndoLast();
      // Both the centre mark and the touch mark must still exist to return to step 3. The side
      // click added none, so none is removed.
      if (m_made && st.lastCreated >= 0 && m_sel.lists.marks.size() >= 2) {
        st.lastCreated = -1;
        Highlight(m_touch.kind, m_touch.index);
        step = 3;
      }
    } else if (step == 2) {
      RemoveLastMark();
      st.lastCreated = -1;
      step = 1;
    } else {
      // Uses the kind in m_touch, so it has to come before m_touch is reset.
      Unhighlight(m_touch.kind);
      RemoveLastMark();
      m_touch = {};
      step = 2;
    }
  }
  if (step == 1) Prompt(kPromptQuarterCentre, 11);
  else if (step == 2) Prompt(kPromptQuarterTouch, 12);
  else Prompt(kPromptQuarterSide, 10);
}

// ---- arcs made whole or made sectors ------------------------------------------------------

void ArcCommands::OnArcToCircle() { Begin(ID_ARC_TO_CIRCLE, kPromptToCircle, 13); }

void ArcCommands::OnArcToSector() { Begin(ID_ARC_TO_SECTOR, kPromptToSector, 13); }

int ArcCommands::PickPartialArc(int* kind) {
  *kind = 0;
  int k = 0;
  const int i = m_engine.PickEntity(m_engine.State().clickPoint, kMaskArcs, &k);
  if (i < 0 || (k != FIG_CIRCLE && k != FIG_ELLIPSE)) return -1;
  // Locked or otherwise uneditable figures are turned away before their sweep is looked at; kind
  // stays 0 for each refusal.
  if (!m_sel.CheckEditable(k, i)) return -1;
  CDrawDoc& d = Doc();
  const double sweep = k == FIG_CIRCLE ? d.m_Circles[i].circ.sweep : d.m_Ellipses[i].arc.sweep;
  // A whole circle or ellipse has no ends, so neither closing it nor making a sector of it has a
  // meaning.
  if (IsWhole(sweep)) return -1;
  *kind = k;
  return i;
}

void ArcCommands::StepArcToCircle(int event) {
  CDrawDoc& d = Doc();
  if (event == kEventPoint) {
    int kind = 0;
    const int i = PickPartialArc(&kind);
    if (i >= 0) {
      // One click is one undo step. The figure is not altered in place: a changed copy is appended
      // and recorded as the replacement, which keeps its other attributes.
      UndoStepGuard step(d);
      if (kind == FIG_CIRCLE) {
        tagFIGCIRC rec = d.m_Circles[i];
        rec.circ.start = 0;
        rec.circ.sweep = 360;
        const int n = d.AppendCircle(&rec);
        if (n >= 0) {
          d.RecordCircleReplace(i, n);
          m_engine.State().lastCreated = n;
        }
      } else {
        tagFIGELLIPSE rec = d.m_Ellipses[i];
        rec.arc.start = 0;
        rec.arc.sweep = 360;
        const int n = d.AppendEllipse(&rec, true);
        if (n >= 0) {
          d.RecordEllipseReplace(i, n);
          m_engine.State().lastCreated = n;
        }
      }
    }
  } else if (event == kEventBack) {
    UndoLast();
  }
  Prompt(kPromptToCircle, 13);
}

void ArcCommands::MakeSector(int kind, int index) {
  CDrawDoc& d = Doc();
  UndoStepGuard step(d);
  // Held by value, so it does not depend on the old record while new ones are appended.
  const tagFIGHEAD head = kind == FIG_CIRCLE ? d.m_Circles[index].head : d.m_Ellipses[index].head;
  // An arc already in a group keeps that group, and its new edges join it. A link of zero or below
  // gets a new group, and without one nothing is changed.
  int group = head.link > 0 ? head.link : 0;
  if (group == 0) group = d.NewGroupStep();
  if (group <= 0) return;
  tagBPOINT centre, ends[2];
  int made = -1;
  if (kind == FIG_CIRCLE) {
    tagFIGCIRC rec = d.m_Circles[index];
    rec.head.link = group;
    made = d.AppendCircle(&rec);
    if (made < 0) return;
    d.RecordCircleReplace(index, made);
    centre = {rec.circ.cx, rec.circ.cy};
    GeoArcStartPoint(&rec.circ, &ends[0]);
    GeoArcEndPoint(&rec.circ, &ends[1]);
  } else {
    tagFIGELLIPSE rec = d.m_Ellipses[index];
    rec.head.link = group;
    FigEllipseDupPoints(&rec);
    // The ends are the first and last outline points; an outline of fewer than two points stops
    // here, before the ellipse is replaced.
    const EllipseChain outline = EllipseOutline(rec);
    if (outline.size() < 2) return;
    ends[0] = outline.front();
    ends[1] = outline.back();
    made = d.AppendEllipse(&rec, false);
    if (made < 0) return;
    d.RecordEllipseReplace(index, made);
    centre = {rec.arc.cx, rec.arc.cy};
  }
  // Read back from the appended record, so the two edges are given the attributes of the arc as it
  // now stands.
  const tagFIGHEAD attrs = kind == FIG_CIRCLE ? d.m_Circles[made].head : d.m_Ellipses[made].head;
  for (const tagBPOINT& end : ends) {
    tagFIGLINE line;
    FigInitLine(&line);
    FigAssignAttrsTo(&attrs, &line.head);
    line.line = {centre, end};
    const int li = d.AppendLine(&line);
    // If an edge cannot be added, the loop stops, but the replaced arc and any edge already made
    // remain.
    if (li < 0) break;
    d.RecordLineChange(UNDO_ADDED, li);
  }
  // Called after the arc and its edges have been added, so that the update finds all of them.
  d.PickHost().UpdateGroupMembers(d);
  m_engine.State().lastCreated = made;
}

void ArcCommands::StepArcToSector(int event) {
  if (event == kEventPoint) {
    int kind = 0;
    const int i = PickPartialArc(&kind);
    if (i >= 0) MakeSector(kind, i);
  } else if (event == kEventBack) {
    UndoLast();
  }
  Prompt(kPromptToSector, 13);
}

}  // namespace tv
