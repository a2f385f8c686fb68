// The circle commands: circles by centre, by centre and radius, by a line
// end, by three touching elements and by two touching elements and a
// radius, and the change of a circle's or an ellipse's size and angles.

#include "cad/commands/circle_commands.h"

#include <cmath>
#include <stdexcept>

#include "cad/commands/circle_options.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/drag_display.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/pick.h"
#include "cad/engine/selection.h"
#include "cad/engine/snap.h"
#include "cad/model/draw_doc.h"
#include "cad/model/line_view.h"
#include "cad/model/record_ops.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
#include "common/geometry/geo_arc.h"
#include "common/geometry/geo_intersect.h"
#include "common/geometry/geo_textbox.h"

namespace tv {

namespace {

// Prompts.
constexpr int kPromptCentre = 437;
constexpr int kPromptCentreRadius = 436;
constexpr int kPromptTouching = 438;
constexpr int kPromptTangent2 = 441;
constexpr int kPromptTangent3 = 442;
constexpr int kPromptEndPoint = 443;
constexpr int kPromptArcPart = 777;
constexpr int kPromptModify = 816;
// Pick masks: lines (polyline segments included) and circles; circles and
// ellipses.
constexpr int kMaskLinesCircles = kPickAnyLine | FIG_CIRCLE;
constexpr int kMaskCirclesEllipses = FIG_CIRCLE | FIG_ELLIPSE;
// Two clicks closer than this are one point.
constexpr double kSamePoint = 0.001;

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// The negated test also takes NaN for a full circle. So 0, -10 and 360 are full, while 90 is an
// arc.
bool IsFullSweep(double sweep) { return !(sweep > 0) || sweep >= 360; }

// A changed copy stays a member of the group its original belongs to: it
// joins through its link.
void JoinGroupOf(CDrawDoc& d, int link) {
  if (link > 0) d.PickHost().UpdateGroupMembers(d);
}

}  // namespace

CircleCommands::CircleCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection)
    : CommandSet(engine, snap, selection) {}

const std::vector<int>& CircleCommands::CommandIds() {
  static const std::vector<int> ids = {
      ID_CIRCLE,          ID_CIRCLE_CENTER_RADIUS,   ID_END_POINT_CIRCLE,
      ID_TANGENT_CIRCLE3, ID_TANGENT_CIRCLE2_RADIUS, ID_MODIFY_CIRCLE};
  return ids;
}

std::size_t CircleCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  // The macro compares the table's handler name with the method's own name, so renaming a method
  // here also cuts it off from its table entry. The lambdas keep this object's address, so it must
  // outlive the map.
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
#define TV_CIRCLE_HANDLER(N) \
  if (name == #N) return [this] { N(); };
    TV_CIRCLE_HANDLER(OnCircle)
    TV_CIRCLE_HANDLER(OnCircleCenterRadius)
    TV_CIRCLE_HANDLER(OnEndPointCircle)
    TV_CIRCLE_HANDLER(OnTangentCircle3)
    TV_CIRCLE_HANDLER(OnTangentCircle2Radius)
    TV_CIRCLE_HANDLER(OnModifyCircle)
#undef TV_CIRCLE_HANDLER
    return nullptr;
  });
  StepRegistry& steps = m_engine.Steps();
// One name yields both the StepId and the Step method, so the two must stay spelled alike.
#define TV_CIRCLE_STEP(N) steps.Set(StepId::N, [this](CommandEngine&, int e) { Step##N(e); });
  TV_CIRCLE_STEP(Circle)
  TV_CIRCLE_STEP(CircleCenterRadius)
  TV_CIRCLE_STEP(EndPointCircle)
  TV_CIRCLE_STEP(TangentCircle3)
  TV_CIRCLE_STEP(TangentCircle2Radius)
  TV_CIRCLE_STEP(ModifyCircle)
#undef TV_CIRCLE_STEP
  return n;
}

// Returns a copy, which stays valid when the document's line storage grows. An index that is not a
// line throws, so callers test the pick result for -1 first.
tagBLINE CircleCommands::LineGeometryAt(int index) {
  CDrawDoc& d = Doc();
  const DocLines lines(d);
  if (!lines.Has(index)) throw std::invalid_argument("line index");
  return lines[index].line;
}

tagBCIRC CircleCommands::CircleGeometryAt(int index) {
  CDrawDoc& d = Doc();
  if (index < 0 || index >= d.m_Circles.Count()) throw std::invalid_argument("circle index");
  return d.m_Circles[index].circ;
}

// ---- helpers ---------------------------------------------------------------------------

void CircleCommands::Begin(int command, int prompt, int n1, int n2, int drag, int param) {
  // A refused start leaves the flag, the preview and the prompt as they were. UpdatePreview looks
  // at the engine's current command, so it has to follow StartCommand.
  if (!StartCommand(command)) return;
  m_made = false;
  UpdatePreview(drag);
  m_engine.SetCommandPrompt(prompt, n1, n2, drag, param);
  ShowCommandStrip(command);
}

void CircleCommands::Prompt(int prompt, int n1, int n2, int drag, int param) {
  UpdatePreview(drag);
  m_engine.SetCommandPrompt(prompt, n1, n2, drag, param);
}

// This conversion and ToUnit must undo each other: the edit dialogs show ToUnit of the stored size
// and store Len of the answer, so hooks should be set as a pair.
double CircleCommands::Len(double v) const {
  if (m_hooks.unitToDrawing) return m_hooks.unitToDrawing(v);
  return DocLength(v);
}

double CircleCommands::ToUnit(double v) const {
  if (m_hooks.drawingToUnit) return m_hooks.drawingToUnit(v);
  return DocUnit(v);
}


double CircleCommands::DrawingStart(double shown, double sweep) const {
  const IAngleSystem& a = m_engine.Doc().Angles();
  // Under the survey convention the shown angle is the direction of the arc's counter-clockwise
  // end, so the sweep is taken off to reach the stored start. If the shown angle converts to 120
  // and the sweep is 90, the start is 30.
  if (a.SurveyConvention())
    return GeoNormalizeAngle(a.AngleWithAxis(1, a.AngleToSurvey(shown)) - sweep);
  return GeoNormalizeAngle(a.AngleWithAxis(1, shown));
}

double CircleCommands::ShownStart(double start, double sweep) const {
  // The inverse of DrawingStart, so that an unchanged dialog keeps the arc.
  const IAngleSystem& a = m_engine.Doc().Angles();
  // Adds the sweep before converting, as DrawingStart takes it off afterwards: a stored start of
  // 30 with a sweep of 90 is shown from the direction 120.
  if (a.SurveyConvention())
    return GeoReduceAngle(a.AngleToSurvey(a.AngleWithAxis(0, start + sweep)));
  return a.AngleWithAxis(0, start);
}

void CircleCommands::UpdatePreview(int drag) {
  DragDisplayFields* f = m_hooks.dragFields;
  if (!f) return;
  const int cmd = m_engine.nCommand;
  // This command's preview comes wholly from the option values, whatever drag number was passed;
  // the other commands touch the fields only for drag 24.
  if (cmd == ID_CIRCLE_CENTER_RADIUS) {
    // The drag display counts the anchor's rows from the bottom.
    const int a = OptionBarValues().nCircleAnchor >= 0 && OptionBarValues().nCircleAnchor <= 8
                      ? OptionBarValues().nCircleAnchor
                      : 4;
    f->previewRadius = OptionBarValues().circleRadius > 0 ? Len(OptionBarValues().circleRadius) : 0;
    f->polygonSides = 0;
    // Flips the row and keeps the column: anchor 1 (row 0, column 1) becomes 7, anchor 8 becomes
    // 2, and the middle one, 4, stays 4. A value outside 0 to 8 was already replaced by 4.
    f->circleAnchor = (2 - a / 3) * 3 + a % 3;
    const bool full =
        OptionBarValues().bFullCircle || IsFullSweep(OptionBarValues().circleOpenAngle);
    f->circleOpening = full ? 360 : OptionBarValues().circleOpenAngle;
    f->circleStart =
        full ? 0
             : DrawingStart(OptionBarValues().circleStartAngle, OptionBarValues().circleOpenAngle);
  } else if (drag == 24) {
    // The circle about the rubber band's base through the cursor.
    f->arcStart = 0;
    f->arcOpening = 360;
  }
}

void CircleCommands::OnOptionsChanged() {
  // The bar's values as they stand (taking them would write the texts
  // back and come here again); the radius typed is read as it is drawn.
  if (m_engine.nCommand == ID_CIRCLE_CENTER_RADIUS) UpdatePreview(23);
}

int CircleCommands::AppendCircleLogged(const tagBCIRC& c) {
  CDrawDoc& d = Doc();
  // The guard spans the append and its record, so that one undo takes the circle back. When the
  // append gives a negative index, lastCreated and m_made keep their values, and callers use the
  // returned index to decide whether to move on.
  UndoStepGuard step(d);
  const int i = d.AppendCircleGeom(0, &c);
  if (i >= 0) {
    d.RecordCircleChange(UNDO_ADDED, i);
    m_engine.State().lastCreated = i;
    m_made = true;
  }
  return i;
}

// Turns the current click into a touching element. A snapped point wins over any line or circle
// under the cursor; without a snap and without a hit the element carries only the point and index
// -1. With onto set, the point is moved onto the line or circle that was hit.
TangentElement CircleCommands::FormElement(bool onto) {
  TangentElement e;
  tagBPOINT p;
  const int snapped = Snapped(&p);
  e.pt = p;
  if (snapped != 0) {
    e.kind = kElementSnappedPoint;
    return e;
  }
  int kind = 0;
  const int i = m_engine.PickEntity(m_engine.State().clickPoint, kMaskLinesCircles, &kind);
  if (i < 0) return e;
  e.index = i;
  if (kind == FIG_LINE) {
    e.kind = FIG_LINE;
    e.line = LineGeometryAt(i);
    if (onto) GeoPerpendicularFoot(&p, &e.line, &e.pt);
  } else if (kind == FIG_CIRCLE) {
    e.kind = FIG_CIRCLE;
    e.circ = CircleGeometryAt(i);
    if (onto) GeoProjectToCircle(&p, &e.circ, &e.pt);
  } else {
    e.index = -1;
  }
  return e;
}

// A mark stores only kind, index and point, so the geometry is read again from the document at
// each use. The index must therefore still be valid; a stale one makes the geometry call throw.
TangentElement CircleCommands::ElementOfMark(const tagPICKMARK& m) {
  TangentElement e;
  e.kind = m.kind;
  e.index = m.index;
  e.pt = m.pt;
  if (m.kind == FIG_LINE && m.index >= 0) e.line = LineGeometryAt(m.index);
  else if (m.kind == FIG_CIRCLE && m.index >= 0) e.circ = CircleGeometryAt(m.index);
  else e.index = -1;
  return e;
}

void CircleCommands::Highlight(const TangentElement& e) {
  if (e.index < 0) return;
  if (e.kind == FIG_LINE) m_sel.lists.lines.Pick(e.index);
  else if (e.kind == FIG_CIRCLE) m_sel.lists.circles.Pick(e.index);
}

// Takes off whichever entry of that kind was picked last, so highlights have to be removed in the
// reverse order of picking.
void CircleCommands::UnhighlightLastOf(int kind) {
  if (kind == FIG_LINE) m_sel.lists.UnpickLastLine();
  else if (kind == FIG_CIRCLE) m_sel.lists.UnpickLastCircle();
}

void CircleCommands::ClearHighlights() {
  m_sel.lists.ClearPickedLines(true);
  m_sel.lists.circles.Clear(true);
}

// ---- circle from a centre and a touching element -----------------------------------------

void CircleCommands::OnCircle() {
  // The options have to be read first, because the flag tested next sends the whole command over
  // to the circle with centre and radius.
  TakeOptions();
  if (OptionBarValues().bCircleCoord) {
    OnCircleCenterRadius();
    return;
  }
  Begin(ID_CIRCLE, kPromptCentre, 0, 0, 11);
}

void CircleCommands::StepCircle(int event) {
  if (event == kEventPoint || event == kEventExecute) TakeOptions();
  int& step = StepRef();
  CommandState& st = m_engine.State();
  auto& marks = m_sel.lists.marks;
  if (event == kEventPoint) {
    // Step 1 waits for the centre, step 2 for the touching place. Old marks are cleared only when
    // a new centre is clicked, not when a circle is finished, because Back needs the finished
    // circle's centre.
    if (step == 1) {
      ClearMarks();
      tagBPOINT centre;
      const int kind = Snapped(&centre);
      Mark(centre, kind, -1);
      st.dragBasePoint = centre;
      st.lastCreated = -1;
      step = 2;
    } else if (!marks.empty()) {
      const tagBPOINT centre = marks[0].pt;
      const tagBPOINT cursor = st.clickPoint;
      tagBPOINT touch = cursor;
      int kind = 0;
      bool found = false;
      // Lines and circles are looked for only in the free snap mode; in the other modes, or when
      // nothing is hit, the snapped point itself fixes the radius.
      if (m_snap.modes.nSnapMode == kSnapFree) {
        int picked = 0;
        const int i = m_engine.PickEntity(cursor, kMaskLinesCircles, &picked);
        if (i >= 0 && picked == FIG_LINE) {
          // The foot of the perpendicular from the centre is the line's nearest point, so a radius
          // reaching it makes the circle touch the line instead of cutting it.
          const tagBLINE l = LineGeometryAt(i);
          GeoPerpendicularFoot(&centre, &l, &touch);
          found = true;
        } else if (i >= 0 && picked == FIG_CIRCLE) {
          const tagBCIRC c = CircleGeometryAt(i);
          // Circles touch on the line through both centres, so its two crossings are the possible
          // touching points and the cursor picks one. With the centre at (0,0) and a circle of
          // radius 2 about (10,0), the crossings are at 8 and 12: the first gives a circle
          // touching from outside, the second one enclosing the picked circle.
          const tagBLINE through{centre, {c.cx, c.cy}};
          tagBPOINT x[2];
          if (GeoIntersectCircleLine(&c, &through, x) == 2) touch = *GeoNearerOfTwo(&cursor, x);
          else GeoProjectToCircle(&cursor, &c, &touch);  // the centres coincide
          found = true;
        }
      }
      if (!found) kind = Snapped(&touch);
      const double r = GeoDistance(&centre, &touch);
      // A click on the centre itself would give a circle without size. It is ignored and step
      // stays 2, so the next click tries again.
      if (r >= kSamePoint) {
        const tagBCIRC c{centre.x, centre.y, r, 0, 360};
        if (AppendCircleLogged(c) >= 0) {
          Mark(touch, kind, -1);
          step = 1;
        }
      }
    }
  } else if (event == kEventBack) {
    if (step == 1) {
      UndoLast();
      // After a finished circle, Back undoes it and also returns to step 2 with the same centre,
      // so that another touching place can be clicked. Setting lastCreated to -1 marks that circle
      // as gone; with no circle made by this command, Back is a plain undo.
      if (st.lastCreated >= 0 && m_made && marks.size() > 1) {
        st.lastCreated = -1;
        RemoveLastMark();
        st.dragBasePoint = marks[0].pt;
        step = 2;
      }
    } else {
      RemoveLastMark();
      step = 1;
    }
  }
  if (step == 1) Prompt(kPromptCentre, 0, 0, 11);
  else Prompt(kPromptTouching, 0, 0, 24);
}

// ---- circle from a centre and the option radius ------------------------------------------------

void CircleCommands::OnCircleCenterRadius() {
  Begin(ID_CIRCLE_CENTER_RADIUS, kPromptCentreRadius, 0, 0, 23);
}

void CircleCommands::StepCircleCenterRadius(int event) {
  if (event == kEventPoint || event == kEventExecute) TakeOptions();
  // Without a positive radius the click makes nothing, and the command goes on waiting with the
  // same prompt.
  if (event == kEventPoint && OptionBarValues().circleRadius > 0) {
    tagBPOINT p;
    const int kind = Snapped(&p);
    const double r = Len(OptionBarValues().circleRadius);
    if (r > 0 && std::isfinite(r)) {
      // The click is the anchor's place on the circle's bounding square.
      tagBPOINT off;
      // The offset leads from the clicked anchor to the circle's centre, measured on a square with
      // side 2r.
      GeoAnchorOffset(2 * r, 2 * r, OptionBarValues().nCircleAnchor, &off);
      const double axis = AxisAngle();
      if (axis != 0) {
        const double c = std::cos(axis * kDegToRad), s = std::sin(axis * kDegToRad);
        // Turns the offset with the drawing's axis, so that the anchor keeps its place relative to
        // the turned axes. With an axis angle of 90, an offset of (5,0) becomes (0,5).
        off = {off.x * c - off.y * s, off.x * s + off.y * c};
      }
      tagBCIRC circ{p.x + off.x, p.y + off.y, r, 0, 360};
      if (!OptionBarValues().bFullCircle && !IsFullSweep(OptionBarValues().circleOpenAngle)) {
        circ.sweep = OptionBarValues().circleOpenAngle;
        circ.start =
            DrawingStart(OptionBarValues().circleStartAngle, OptionBarValues().circleOpenAngle);
      }
      AppendCircleLogged(circ);
      // The mark of the latest click replaces the earlier one; this command has one step and never
      // reads its marks back.
      ClearMarks();
      Mark(p, kind, -1);
    }
  } else if (event == kEventBack) {
    ClearMarks();
    UndoLast();
  }
  Prompt(kPromptCentreRadius, 0, 0, 23);
}

// ---- end-point circle ----------------------------------------------------------------------

void CircleCommands::OnEndPointCircle() { Begin(ID_END_POINT_CIRCLE, kPromptEndPoint, 0, 0, 13); }

void CircleCommands::StepEndPointCircle(int event) {
  if (event == kEventPoint || event == kEventExecute) TakeOptions();
  if (event == kEventPoint && OptionBarValues().circleRadius > 0) {
    const tagBPOINT cursor = m_engine.State().clickPoint;
    int kind = 0;
    // A miss gives -1, which must be tested before LineGeometryAt, as that throws on it. Circles
    // are left out of the mask because only a line has an end to work from.
    const int i = m_engine.PickEntity(cursor, kPickAnyLine, &kind);
    tagBPOINT centre;
    // A line without length has no direction: nothing is made.
    if (i >= 0 && CmdEndPointCircleCentre(LineGeometryAt(i), cursor,
                                          Len(OptionBarValues().circleRadius), &centre))
      AppendCircleLogged({centre.x, centre.y, Len(OptionBarValues().circleRadius), 0, 360});
  } else if (event == kEventBack) {
    UndoLast();
  }
  Prompt(kPromptEndPoint, 0, 0, 13);
}

// ---- circle touching three elements ------------------------------------------------------------

void CircleCommands::OnTangentCircle3() { Begin(ID_TANGENT_CIRCLE3, kPromptTangent3, 1, 3, 12); }

// Step n waits for the n-th element, and the elements already chosen are kept as marks,
// highlighted when they are entities. After a circle is made the step returns to 1 but all three
// marks stay, which lets Back reopen the last choice; the next first click clears them.
void CircleCommands::StepTangentCircle3(int event) {
  if (event == kEventPoint || event == kEventExecute) TakeOptions();
  int& step = StepRef();
  CommandState& st = m_engine.State();
  auto& marks = m_sel.lists.marks;
  if (event == kEventPoint) {
    // The point is moved onto the element, so the distance tests below compare places on the
    // elements rather than raw clicks.
    const TangentElement e = FormElement(true);
    if (step == 1) {
      ClearHighlights();
      ClearMarks();
      Mark(e.pt, e.kind, e.index);
      m_sel.lists.RepickFromMark(0);
      st.lastCreated = -1;
      step = 2;
    } else if (step == 2 && !marks.empty()) {
      const TangentElement first = ElementOfMark(marks[0]);
      // The second element is refused when its point coincides with the first one or when it is
      // the same entity. A refusal leaves step at 2 and the first element highlighted, so another
      // click can follow.
      bool refused = GeoDistance(&e.pt, &first.pt) < kSamePoint;
      if (!refused && e.index >= 0 && e.kind == first.kind) {
        if (e.index == first.index) refused = true;
        else if (IsCircleElement(e)) {
          // One circle inside the other (or both concentric).
          const tagBPOINT m1{first.circ.cx, first.circ.cy}, m2{e.circ.cx, e.circ.cy};
          const double d = GeoDistance(&m1, &m2);
          // Radii 5 and 2 with centres 2 apart are refused, since 7 > 2 and 3 >= 2. With centres 4
          // apart the difference 3 is below 4, the circles cross, and the pair is accepted.
          // Concentric circles have d = 0 and always fail.
          if (first.circ.r + e.circ.r > d && std::fabs(first.circ.r - e.circ.r) >= d)
            refused = true;
        }
      }
      if (!refused) {
        Mark(e.pt, e.kind, e.index);
        m_sel.lists.RepickFromMark(1);
        step = 3;
      }
    } else if (step == 3 && marks.size() >= 2) {
      TangentElement el[3] = {ElementOfMark(marks[0]), ElementOfMark(marks[1]), e};
      // A third point on top of either earlier one is dropped before solving; the step stays 3 and
      // the prompt is shown again.
      if (GeoDistance(&e.pt, &el[0].pt) < kSamePoint || GeoDistance(&e.pt, &el[1].pt) < kSamePoint)
        return Prompt(kPromptTangent3, step, 3, 12);
      tagBCIRC c;
      // Three points without a circle, or a relaxation that does not
      // settle: no result, and the prompt stays as it is.
      if (!CmdTangentCircle3(el, &c)) return;
      if (AppendCircleLogged(c) >= 0) {
        // Only the highlights go. The third mark is added to the two others so that Back finds a
        // complete set.
        ClearHighlights();
        Mark(e.pt, e.kind, e.index);
        step = 1;
      }
    }
  } else if (event == kEventBack) {
    if (step == 1) {
      UndoLast();
      // Reopens the finished circle: the third mark is dropped, the first two elements are
      // highlighted again in their order, and step 3 waits for a new third element.
      if (!marks.empty() && m_made && st.lastCreated >= 0) {
        RemoveLastMark();
        ClearHighlights();
        m_sel.lists.RepickFromMark(0);
        m_sel.lists.RepickFromMark(1);
        st.lastCreated = -1;
        step = 3;
      }
    } else if (!marks.empty()) {
      // Only a mark that came from an entity put something into the highlight lists; taking one
      // off for a bare point would remove the highlight of the other element.
      const tagPICKMARK m = marks.back();
      if (m.index >= 0) UnhighlightLastOf(m.kind);
      RemoveLastMark();
      --step;
    } else {
      step = 1;
    }
  }
  Prompt(kPromptTangent3, step, 3, 12);
}

// ---- circle of a radius touching two elements -------------------------------------------------

void CircleCommands::OnTangentCircle2Radius() {
  Begin(ID_TANGENT_CIRCLE2_RADIUS, kPromptTangent2, 1, 2, 12);
}

// Steps 1 and 2 collect the two elements. In arc mode step 3 follows, where the solved circle is
// only a candidate until a click chooses a part of it or Finish takes it whole; otherwise the
// circle is appended at once and the step returns to 1.
void CircleCommands::StepTangentCircle2Radius(int event) {
  if (event == kEventPoint || event == kEventExecute) TakeOptions();
  int& step = StepRef();
  CommandState& st = m_engine.State();
  auto& marks = m_sel.lists.marks;
  if (event == kEventPoint && OptionBarValues().circleRadius > 0) {
    if (step == 1) {
      // The click is kept as it is, not moved onto the line or circle as in the command with three
      // elements.
      const TangentElement e = FormElement(false);
      ClearHighlights();
      ClearMarks();
      Mark(e.pt, e.kind, e.index);
      Highlight(e);
      st.lastCreated = -1;
      step = 2;
    } else if (step == 2 && !marks.empty()) {
      TangentElement el[2] = {ElementOfMark(marks[0]), FormElement(false)};
      // Two clicks on one line cannot define the circle, so the solver is not called. As when the
      // solver fails, step stays 2 and the first element stays chosen.
      const bool sameLine = IsLineElement(el[0]) && IsLineElement(el[1]) &&
                            el[0].index == el[1].index && el[0].index >= 0;
      tagBCIRC c;
      if (!sameLine && SolveTangentCircle2(el, Len(OptionBarValues().circleRadius),
                                           m_engine.longLineLength, &c)) {
        ClearHighlights();
        Mark(el[1].pt, el[1].kind, el[1].index);
        if (!OptionBarValues().bArcMode) {
          AppendCircleLogged(c);
          step = 1;
        } else {
          // The candidate is not in the document yet, hence index -1 in the picked list.
          // ClearHighlights ran before, so it is the last picked circle, which is what the later
          // UnpickLastCircle calls rely on.
          m_candidate = c;
          m_sel.lists.AddPickedCircle(0, -1, c);
          step = 3;
        }
      }
    } else if (step == 3 && marks.size() >= 2) {
      const tagBPOINT click = st.clickPoint;
      // A click farther than the snap radius from the candidate is ignored, and step 3 goes on
      // waiting.
      if (GeoPointOnArcTol(&click, &m_candidate, m_engine.snapRadius)) {
        const TangentElement el[2] = {ElementOfMark(marks[0]), ElementOfMark(marks[1])};
        tagBCIRC arc;
        if (CmdTangentArcPart(m_candidate, el, click, &arc)) {
          m_sel.lists.UnpickLastCircle();
          AppendCircleLogged(arc);
          step = 1;
        }
      }
    }
  } else if (event == kEventFinish && step == 3) {
    // Finish takes the whole candidate without cutting it. Its highlight goes first, so that the
    // picked list no longer holds an entry without a document index.
    m_sel.lists.UnpickLastCircle();
    AppendCircleLogged(m_candidate);
    step = 1;
  } else if (event == kEventBack) {
    if (step == 1 && marks.size() >= 2) {
      if (OptionBarValues().bArcMode && m_made && st.lastCreated >= 0) {
        // Must be read before UndoLast, after which the index no longer stands for this arc.
        const tagBCIRC made = CircleGeometryAt(st.lastCreated);
        UndoLast();
        st.lastCreated = -1;
        // The document held only the chosen part, but an arc keeps its circle's centre and radius,
        // so the full candidate can be built again with sweep 360.
        m_candidate = {made.cx, made.cy, made.r, 0, 360};
        m_sel.lists.AddPickedCircle(0, -1, m_candidate);
        step = 3;
      } else {
        // Outside arc mode there is no candidate to return to, so Back drops the second element
        // and asks for it again, with the first one highlighted.
        RemoveLastMark();
        ClearHighlights();
        m_sel.lists.RepickFromMark(0);
        st.lastCreated = -1;
        step = 2;
        UndoLast();
      }
    } else if (step == 1) {
      UndoLast();
    } else if (step == 2) {
      m_sel.lists.UnpickFromMark(0, true);
      step = 1;
    } else if (step == 3) {
      // The candidate goes before the marks are touched. Nothing was appended in this step, so
      // there is nothing to undo in the document.
      m_sel.lists.UnpickLastCircle();
      RemoveLastMark();
      m_sel.lists.RepickFromMark(0);
      step = 2;
    }
  }
  if (step == 3) Prompt(kPromptArcPart, 0, 0, 13, 1);
  else Prompt(kPromptTangent2, step, 2, 12);
}

// ---- change of a circle or an ellipse -----------------------------------------------------------

void CircleCommands::OnModifyCircle() { Begin(ID_MODIFY_CIRCLE, kPromptModify, 0, 0, 13); }

int CircleCommands::RunCircleDialog(CCircleEditDlgData& data, const tagBPOINT& at) {
  if (m_hooks.runCircleEditDialog) return m_hooks.runCircleEditDialog(data, at);
  data.Preset();
  const int r = m_engine.Host().RunDialog(CCircleEditDlgData::kTemplate);
  // A hook replaces all of this. By default the answer counts as OK only when the host returns 1
  // and the data passes its own rule; a refused field ends as Cancel (2), since no dialog is left
  // open to correct it.
  return r == 1 && data.Accept() == 0 ? 1 : 2;
}

int CircleCommands::RunEllipseDialog(CEllipseEditDlgData& data, const tagBPOINT& at) {
  if (m_hooks.runEllipseEditDialog) return m_hooks.runEllipseEditDialog(data, at);
  data.Preset();
  const int r = m_engine.Host().RunDialog(CEllipseEditDlgData::kTemplate);
  return r == 1 && data.Accept() == 0 ? 1 : 2;
}

void CircleCommands::ModifyCircleAt(int index, const tagBPOINT& at) {
  CDrawDoc& d = Doc();
  const tagBCIRC old = CircleGeometryAt(index);
  // Highlights the circle while the dialog is open. The matching unpick stands before the test of
  // the answer, so Cancel removes the highlight too.
  m_sel.lists.circles.Pick(index);
  CCircleEditDlgData data;
  data.full = old.sweep >= 360;
  data.radius = ToUnit(old.r);
  data.start = data.full ? 0 : ShownStart(old.start, old.sweep);
  data.sweep = data.full ? 0 : old.sweep;
  // The dialog shows the entity's values; the settings take them on OK
  // only, so that Cancel changes nothing.
  if (data.full) {
    // A full circle has no start or sweep worth showing, so the option bar's last values stand
    // ready in case the user turns it into an arc.
    data.start = OptionBarValues().circleStartAngle;
    data.sweep = OptionBarValues().circleOpenAngle;
  }
  const int r = RunCircleDialog(data, at);
  m_sel.lists.UnpickLastCircle();
  if (r != 1) return;
  OptionBarValues().circleRadius = data.radius;
  if (!data.full) {
    OptionBarValues().circleStartAngle = data.start;
    OptionBarValues().circleOpenAngle = data.sweep;
  }
  // A full copy of the record, so that everything but the geometry and the state carries over to
  // the changed circle.
  tagFIGCIRC rec = *d.GetCircleAt(index);
  rec.circ.r = Len(data.radius);
  // Written as a negation so that NaN is refused as well; the document is still untouched here.
  if (!(rec.circ.r > 0) || !std::isfinite(rec.circ.r)) return;
  if (data.full || IsFullSweep(data.sweep)) {
    rec.circ.start = 0;
    rec.circ.sweep = 360;
  } else {
    rec.circ.sweep = data.sweep;
    // The new sweep has to go in, not the old one: under the survey convention the stored start
    // depends on it.
    rec.circ.start = DrawingStart(data.start, data.sweep);
  }
  rec.head.state = 1;
  UndoStepGuard step(d);
  const int n = d.AppendCircle(&rec);
  if (n >= 0) {
    JoinGroupOf(d, rec.head.link);
    // The change is made as a new record that replaces the old one, both within one undo step.
    // From here on the circle is known by index n, which is why lastCreated follows.
    d.RecordCircleReplace(index, n);
    m_engine.State().lastCreated = n;
    m_made = true;
  }
}

void CircleCommands::ModifyEllipseAt(int index, const tagBPOINT& at) {
  CDrawDoc& d = Doc();
  const IAngleSystem& angles = d.Angles();
  const bool survey = angles.SurveyConvention() != 0;
  OptionValues& v = OptionBarValues();
  // A reference into the document, so what is needed from it is copied into rec before
  // AppendEllipse can change the storage.
  const tagFIGELLIPSE& old = *d.GetEllipseAt(index);
  m_sel.lists.ellipses.Pick(index);
  CEllipseEditDlgData data;
  const double a = ToUnit(old.arc.r);
  // Under the survey convention the two axes trade places in the dialog. A radius of 10 with ratio
  // 0.5 is shown as x 5 and y 10, otherwise as x 10 and y 5.
  data.x = survey ? a * old.ratio : a;
  data.y = survey ? a : a * old.ratio;
  data.angle = angles.AngleWithAxis(0, old.tilt);
  // The axis angle also runs the other way in the survey convention; the sign is turned back when
  // the tilt is stored.
  if (survey) data.angle = -data.angle;
  data.full = old.arc.sweep >= 360;
  data.start = data.full ? 0 : ShownStart(old.arc.start, old.arc.sweep);
  data.sweep = data.full ? 0 : old.arc.sweep;
  const int r = RunEllipseDialog(data, at);
  m_sel.lists.UnpickLastEllipse();
  if (r != 1) return;
  v.ellipseAxes[0] = data.x;
  v.ellipseAxes[1] = data.y;
  v.ellipseAxisAngle = data.angle;
  // Undoes the exchange of the axes: the survey values x 5 and y 10 give 10 and 5 again, so an
  // unchanged dialog keeps the radius and the ratio.
  const double x = Len(survey ? data.y : data.x), y = Len(survey ? data.x : data.y);
  if (!(x > 0) || !(y > 0) || !std::isfinite(x) || !std::isfinite(y)) return;
  tagFIGELLIPSE rec = old;
  rec.arc.r = x;
  // The first axis is always the radius, even when it is the shorter one: 4 and 8 give radius 4
  // and ratio 2.
  rec.ratio = y / x;
  rec.tilt = angles.AngleWithAxis(1, survey ? -data.angle : data.angle);
  if (data.full || IsFullSweep(data.sweep)) {
    rec.arc.start = 0;
    rec.arc.sweep = 360;
  } else {
    rec.arc.sweep = data.sweep;
    rec.arc.start = DrawingStart(data.start, data.sweep);
  }
  rec.head.state = 1;
  // The copy's outline is made anew from its parameters.
  rec.points.clear();
  rec.nPoints = 0;
  rec.outlineOnDemand = 0;
  UndoStepGuard step(d);
  const int n = d.AppendEllipse(&rec, true);
  if (n >= 0) {
    JoinGroupOf(d, rec.head.link);
    d.RecordEllipseReplace(index, n);
    m_engine.State().lastCreated = n;
    m_made = true;
  }
}

void CircleCommands::StepModifyCircle(int event) {
  if (event == kEventPoint || event == kEventExecute) TakeOptions();
  if (event == kEventPoint) {
    const tagBPOINT at = m_engine.State().clickPoint;
    int kind = 0;
    const int i = m_engine.PickEntity(at, kMaskCirclesEllipses, &kind);
    // The index is tested before CheckEditable and before the geometry is read. Of the two edits,
    // the circle's throws on a bad index and the ellipse's dereferences the record directly.
    if (i >= 0 && (kind == FIG_CIRCLE || kind == FIG_ELLIPSE) && m_sel.CheckEditable(kind, i)) {
      if (kind == FIG_CIRCLE) ModifyCircleAt(i, at);
      else ModifyEllipseAt(i, at);
    }
  } else if (event == kEventBack) {
    UndoLast();
  }
  Prompt(kPromptModify, 0, 0, 13);
}

}  // namespace tv
