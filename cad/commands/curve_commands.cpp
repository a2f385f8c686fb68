// The curve commands: splines through points or edge midpoints, Bezier
// curves, sine curves and the change of curves' division counts.

#include "cad/commands/curve_commands.h"

#include <algorithm>
#include <cmath>

#include "cad/commands/curve_options.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/pick.h"
#include "cad/engine/pick_list.h"
#include "cad/engine/selection.h"
#include "cad/engine/snap.h"
#include "cad/model/curve_geom.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
#include "platform/cp932.h"

namespace tv {

namespace {

// Status note: the sine curve became a polyline.
constexpr unsigned kNotePolyline = 812;
// Two clicks closer than this are one point.
constexpr double kSamePoint = 0.001;
constexpr const char* kTooManySinePoints = "サイン曲線の点が多すぎます (100000 以下)";

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

}  // namespace

// ---- pure parts ------------------------------------------------------------------------

std::vector<tagBPOINT> SineCurvePoints(const tagBLINE& base, const tagBPOINT& origin,
                                       const tagBPOINT& start, const tagBPOINT& end, double cycle,
                                       double amplitude, double step, bool* tooMany) {
  // Cleared before the first return, so a caller that passes the flag can read it after any
  // outcome and tell "too many points" from the other empty results.
  if (tooMany) *tooMany = false;
  std::vector<tagBPOINT> out;
  // Written as "not above 0", so a NaN is turned away along with zero and negative values. Both
  // values are divisors below.
  if (!(cycle > 0) || !(step > 0)) return out;
  tagBPOINT o, s, e;
  // The clicks need not lie on the base line; only their feet decide where the curve begins and
  // ends along it.
  GeoPerpendicularFoot(&origin, &base, &o);
  GeoPerpendicularFoot(&start, &base, &s);
  GeoPerpendicularFoot(&end, &base, &e);
  const double length = GeoDistance(&s, &e);
  if (!(length >= kSamePoint)) return out;
  // The frame: x from the start's foot towards the end's, y to its left.
  const double ux = (e.x - s.x) / length, uy = (e.y - s.y) / length;
  // Signed distances from the origin's foot along the axis. xs is negative when the start lies
  // before the origin, while xe - xs equals length and so stays positive, because the axis points
  // from start to end.
  const double xs = (s.x - o.x) * ux + (s.y - o.y) * uy;
  const double xe = (e.x - o.x) * ux + (e.y - o.y) * uy;
  // Counts the steps plus both end points before anything is built. The comparison is made in
  // double, so a tiny step cannot overflow an integer: a length of 100 with a step of 0.001 gives
  // 100002 and is refused.
  if ((xe - xs) / step + 2 > kMaxSinePoints) {
    if (tooMany) *tooMany = true;
    return out;
  }
  // Phases are in degrees, with 0 at the origin. For cycle 100, step 25, xs 0 and xe 100,
  // phaseStep is 90 and phaseEnd is 360. With amplitude 10 the points come out at x 0, 25, 50, 75
  // and 100 with y 0, 10, 0, -10 and 0.
  const double phaseStep = 360.0 * step / cycle, phaseEnd = 360.0 * xe / cycle;
  auto add = [&](double x) {
    const double y = amplitude * std::sin(360.0 * x / cycle * kDegToRad);
    // Offsets from the clicked origin, not from its foot: an origin beside the base line shifts
    // the whole curve parallel to the line.
    const tagBPOINT p{origin.x + x * ux - y * uy, origin.y + x * uy + y * ux};
    // Points closer than kSamePoint to the last one kept are dropped, so a very small step gives
    // fewer points instead of near-zero segments.
    if (!out.empty() && GeoDistance(&out.back(), &p) < kSamePoint) return;
    out.push_back(p);
  };
  add(xs);
  double phase = 360.0 * xs / cycle;
  // x is worked out from k each time, so rounding errors do not add up along a long curve. The
  // test is strict and stops before a step that would reach the end, which is added separately.
  for (long long k = 1; phase + phaseStep < phaseEnd; ++k) {
    const double x = xs + static_cast<double>(k) * step;
    phase = 360.0 * x / cycle;
    add(x);
  }
  // Puts the last point on the end itself even when the length is no multiple of the step: with xs
  // 0, xe 60 and step 25 the points are at 0, 25, 50 and 60.
  if (std::fabs(phase - phaseEnd) > 0.001) add(xe);
  return out;
}

int AppendCurveFromMarks(CDrawDoc& doc, PickLists& picks, int count, int divisions, bool log,
                         bool closed, int kind, int link) {
  // A negative count becomes 0, and a count above the number of marks takes all of them.
  count = std::clamp(count, 0, static_cast<int>(picks.marks.size()));
  tagFIGCURVE rec;
  CurveInitRecord(&rec);
  rec.kind = static_cast<std::uint8_t>(kind);
  rec.closed = closed ? 1 : 0;
  rec.divisions = divisions;
  for (int i = 0; i < count; ++i)
    rec.control.push_back(picks.marks[static_cast<std::size_t>(i)].pt);
  rec.nControl = count;
  // The points are computed before the document is touched, so a curve that cannot be built leaves
  // nothing there to take back.
  if (CurveBuildPoints(&rec) <= 0) {
    picks.ClearPickMarks(true);
    picks.ClearPickedLines(true);
    return -1;
  }
  doc.FillFigHeadLinked(&rec.head, link);
  rec.head.state = 1;
  const int i = doc.AppendCurve(&rec, false);
  // Logged after the append because the log entry needs the new index; a failed append returns its
  // negative index without an entry.
  if (i >= 0 && log) doc.RecordCurveChange(UNDO_ADDED, i);
  return i;
}

std::optional<tagFIGCURVE> BuildBezierCurveFromMarks(CDrawDoc& /*doc*/, PickLists& picks,
                                                     int divisions, bool closed) {
  const int k = static_cast<int>(picks.marks.size());
  if (k < 1) return std::nullopt;
  // Whole segments need 4, 7, 10 … marks, as neighbours share an end point. Six marks give (6 - 1)
  // % 3 = 2, so two go and four stay. The marks are removed from the caller's list itself, even
  // when too few remain and nothing is returned.
  for (int r = (k - 1) % 3; r > 0; --r) picks.RemoveLastPickMark(true);
  const int n = static_cast<int>(picks.marks.size());
  if (n < 4) return std::nullopt;
  tagFIGCURVE rec;
  CurveInitRecord(&rec);
  rec.kind = 3;
  rec.closed = closed ? 1 : 0;
  for (const tagPICKMARK& m : picks.marks) rec.control.push_back(m.pt);
  rec.nControl = n;
  rec.divisions = divisions > 0 ? divisions : BezierDefaultDivisions(rec.control.data(), n);
  if (!BuildBezierPoints(&rec) || rec.nComputed <= 0) return std::nullopt;
  return rec;
}

// ---- the family ------------------------------------------------------------------------

CurveCommands::CurveCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection)
    : CommandSet(engine, snap, selection) {}

const std::vector<int>& CurveCommands::CommandIds() {
  static const std::vector<int> ids = {ID_CURVE, ID_CONTROL_POINT_CURVE, ID_BEZIER_CURVE,
                                       ID_SINE_CURVE, ID_CURVE_DIVISIONS};
  return ids;
}

std::size_t CurveCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  // The table supplies handler names and the lambda answers with the member of the same name, or
  // nullptr for a name this family does not handle. The stored handlers capture this, so the
  // object must outlive the map's use of them.
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
#define TV_CURVE_HANDLER(N) \
  if (name == #N) return [this] { N(); };
    TV_CURVE_HANDLER(OnCurve)
    TV_CURVE_HANDLER(OnControlPointCurve)
    TV_CURVE_HANDLER(OnBezierCurve)
    TV_CURVE_HANDLER(OnSineCurve)
    TV_CURVE_HANDLER(OnCurveDivisions)
#undef TV_CURVE_HANDLER
    return nullptr;
  });
  // The step routines go to the engine by StepId, again capturing this. The macro pastes the id
  // onto "Step", so an id and its method must keep matching names.
  StepRegistry& steps = m_engine.Steps();
#define TV_CURVE_STEP(N) steps.Set(StepId::N, [this](CommandEngine&, int e) { Step##N(e); });
  TV_CURVE_STEP(Curve)
  TV_CURVE_STEP(ControlPointCurve)
  TV_CURVE_STEP(BezierCurve)
  TV_CURVE_STEP(SineCurve)
  TV_CURVE_STEP(CurveDivisions)
#undef TV_CURVE_STEP
  return n;
}

// ---- helpers ---------------------------------------------------------------------------

bool CurveCommands::Begin(int command, int prompt, int n, int drag, int param) {
  // A refused start leaves the prompt, the strip and the made flags as they were; callers use the
  // result to skip their own setup.
  if (!StartCommand(command)) return false;
  m_made = m_madeClosed = false;
  m_engine.SetCommandPrompt(prompt, n, 0, drag, param);
  ShowCommandStrip(command);
  return true;
}

double CurveCommands::Len(double v) const {
  if (m_hooks.unitToDrawing) return m_hooks.unitToDrawing(v);
  return DocLength(v);
}

int CurveCommands::Divisions() const {
  // A value outside 2 to 1000 falls back to 2, not to the nearer limit: 1500 gives 2. The result
  // is never 0, so these commands never ask for the automatic division count.
  return OptionBarValues().curveDivision >= 2 && OptionBarValues().curveDivision <= 1000
             ? OptionBarValues().curveDivision
             : 2;
}

bool CurveCommands::NearFirstMark(const tagBPOINT& p) const {
  if (m_sel.lists.marks.empty()) return false;
  const tagBPOINT& f = m_sel.lists.marks.front().pt;
  const double tol = m_engine.snapRadius;
  // A square around the first mark rather than a circle: each axis is compared with the snap
  // radius on its own.
  return std::fabs(p.x - f.x) <= tol && std::fabs(p.y - f.y) <= tol;
}

void CurveCommands::FollowLastMark() {
  if (!m_sel.lists.marks.empty()) m_engine.State().dragBasePoint = m_sel.lists.marks.back().pt;
}

void CurveCommands::PreviewBezierSegment(std::size_t firstMark) {
  const auto& marks = m_sel.lists.marks;
  // Needs four marks from firstMark on; with fewer there is no whole segment to draw.
  if (firstMark + 3 >= marks.size()) return;
  const tagBPOINT c[4] = {marks[firstMark].pt, marks[firstMark + 1].pt, marks[firstMark + 2].pt,
                          marks[firstMark + 3].pt};
  // The preview uses four chords per division, so 10 divisions draw 40 chords, with the curve
  // parameter going from 1/40 to 1.
  const int chords = 4 * Divisions();
  tagBPOINT prev = c[0];
  for (int k = 1; k <= chords; ++k) {
    tagBPOINT p;
    BezierPointAt(static_cast<double>(k) / chords, &p, c);
    m_sel.lists.AddPickedLine(0, -1, {prev, p});
    prev = p;
  }
}

void CurveCommands::RebuildBezierLines() {
  // Starts from an empty list because one mark can own many lines: its polygon edge and, at a
  // segment end, all the preview chords. Taking off only the last line would not undo a mark.
  m_sel.lists.ClearPickedLines(true);
  const auto& marks = m_sel.lists.marks;
  for (std::size_t i = 1; i < marks.size(); ++i) {
    m_sel.lists.AddPickedTempLine({marks[i - 1].pt, marks[i].pt});
    // Marks 3, 6, 9 … counted from 0 end a segment, so i = 6 draws the one starting at mark 3,
    // which also ended the segment before.
    if (i % 3 == 0) PreviewBezierSegment(i - 3);
  }
}

// ---- handlers --------------------------------------------------------------------------

void CurveCommands::OnCurve() {
  // The curve type decides which command starts, so the option bar has to be read before the
  // switch.
  TakeOptions();
  switch (OptionBarValues().nCurveType) {
    case 1:
      OnControlPointCurve();
      return;
    case 2:
      OnBezierCurve();
      return;
    case 3:
      OnSineCurve();
      return;
    case 4:
      OnCurveDivisions();
      return;
    default:
      Begin(ID_CURVE, 452, 1, 11, 0);
  }
}

void CurveCommands::OnControlPointCurve() { Begin(ID_CONTROL_POINT_CURVE, 454, 1, 11, 0); }

void CurveCommands::OnBezierCurve() { Begin(ID_BEZIER_CURVE, 809, 1, 11, 0); }

void CurveCommands::OnSineCurve() {
  if (Begin(ID_SINE_CURVE, 752, 0, 13, 0)) m_base = {};
}

void CurveCommands::OnCurveDivisions() {
  if (Begin(ID_CURVE_DIVISIONS, 426, 0, 13, 1)) m_engine.SetPickKindMask(FIG_CURVE);
}

// ---- splines through points and edge midpoints --------------------------------------------

void CurveCommands::StepCurve(int event) { StepSplineCurve(event, 1); }

void CurveCommands::StepControlPointCurve(int event) { StepSplineCurve(event, 2); }

void CurveCommands::FinishSplineCurve(int kind) {
  auto& marks = m_sel.lists.marks;
  // With fewer than three marks the finish is ignored and the command goes on collecting points.
  if (StepRef() <= 1 || marks.size() < 3) return;
  // Taken before the closing mark is added. A closed curve through four points ends with five
  // marks on screen, but its record gets four points and the closed flag.
  const int count = static_cast<int>(marks.size());
  const bool closed = OptionBarValues().nClosedCurve != 0;
  if (closed) {
    const tagBPOINT first = marks.front().pt, last = marks.back().pt;
    Mark(first, 0, -1);
    m_sel.lists.AddPickedTempLine({last, first});
  }
  int index = -1;
  {
    UndoStepGuard step(Doc());
    index = AppendCurveFromMarks(Doc(), m_sel.lists, count, Divisions(), true, closed, kind, 0);
  }
  // On success the marks and the step lines stay although the step goes back to 1. A step back can
  // then undo the curve and carry on from them; the next first click clears them.
  m_made = index >= 0;
  m_madeClosed = m_made && closed;
  m_engine.State().lastCreated = index;
  StepRef() = 1;
}

void CurveCommands::StepSplineCurve(int event, int kind) {
  if (event == kEventPoint || event == kEventFinish) TakeOptions();
  int& step = StepRef();
  CommandState& st = m_engine.State();
  auto& marks = m_sel.lists.marks;
  if (event == kEventPoint) {
    tagBPOINT p;
    const int snapped = Snapped(&p);
    if (step <= 1) {
      m_sel.lists.ClearPickedLines(true);
      ClearMarks();
      Mark(p, snapped, -1);
      st.dragBasePoint = p;
      m_made = m_madeClosed = false;
      // While points are being collected, step is the number of marks plus one; the other branches
      // keep this up.
      step = 2;
    } else if (!marks.empty() && GeoDistance(&marks.back().pt, &p) >= kSamePoint) {
      // A click near the first mark is taken as closing and adds no mark. With fewer than three
      // marks FinishSplineCurve returns at once, so such a click has no effect.
      if (OptionBarValues().nClosedCurve && NearFirstMark(p)) {
        FinishSplineCurve(kind);
      } else {
        const tagBPOINT prev = marks.back().pt;
        Mark(p, snapped, -1);
        st.dragBasePoint = p;
        m_sel.lists.AddPickedTempLine({prev, p});
        ++step;
      }
    }
  } else if (event == kEventFinish) {
    FinishSplineCurve(kind);
  } else if (event == kEventBack) {
    if (step <= 1) {
      UndoLast();
      // Picks the finished curve up again for editing. After a closed curve through four points
      // there are five marks; the closing one and its line go, and step becomes 5 as before the
      // finish.
      if (marks.size() >= 3) {
        if (m_madeClosed) {
          RemoveLastMark();
          m_sel.lists.UnpickLastLine();
        }
        step = static_cast<int>(marks.size()) + 1;
      }
      m_made = m_madeClosed = false;
    } else {
      m_sel.lists.UnpickLastLine();
      RemoveLastMark();
      --step;
    }
    if (step > 1) FollowLastMark();
  }
  // The last prompt argument turns 1 at step 4, when three marks are there and a finish is
  // accepted.
  if (step <= 1) m_engine.SetCommandPrompt(kind == 1 ? 452 : 454, 1, 0, 11, 0);
  else m_engine.SetCommandPrompt(kind == 1 ? 453 : 455, step, 0, 18, step >= 4 ? 1 : 0);
}

// ---- Bezier curves ------------------------------------------------------------------------

void CurveCommands::FinishBezierCurve() {
  const bool closed = OptionBarValues().nClosedCurve != 0;
  std::optional<tagFIGCURVE> rec =
      BuildBezierCurveFromMarks(Doc(), m_sel.lists, Divisions(), closed);
  // The build may have removed surplus marks, so the old lines no longer fit; they are drawn anew
  // from the remaining marks on success.
  m_sel.lists.ClearPickedLines(true);
  int index = -1;
  if (rec) {
    CDrawDoc& d = Doc();
    d.FillFigHead(&rec->head);
    rec->head.state = 1;
    // Opened only once a record has been built, so a failed build opens no undo step.
    UndoStepGuard step(d);
    index = d.AppendCurve(&*rec, false);
    if (index >= 0) d.RecordCurveChange(UNDO_ADDED, index);
  }
  if (index >= 0) {
    RebuildBezierLines();
  } else {
    ClearMarks();
  }
  m_made = index >= 0;
  m_madeClosed = m_made && closed;
  m_engine.State().lastCreated = index;
  StepRef() = 1;
}

void CurveCommands::StepBezierCurve(int event) {
  if (event == kEventPoint || event == kEventFinish) TakeOptions();
  int& step = StepRef();
  CommandState& st = m_engine.State();
  auto& marks = m_sel.lists.marks;
  if (event == kEventPoint) {
    tagBPOINT p;
    const int snapped = Snapped(&p);
    if (step <= 1) {
      m_sel.lists.ClearPickedLines(true);
      ClearMarks();
      Mark(p, snapped, -1);
      st.dragBasePoint = p;
      m_made = m_madeClosed = false;
      step = 2;
    } else if (!marks.empty() && GeoDistance(&marks.back().pt, &p) >= kSamePoint) {
      // Tested before the new mark is added: with 3, 6, 9 … marks present, this click is the end
      // point of a segment. Only such a click may close the curve.
      const bool endsSegment = (marks.size() % 3) == 0;
      const bool closes = endsSegment && OptionBarValues().nClosedCurve && NearFirstMark(p);
      // A closing click ends the curve exactly on its first point.
      if (closes) p = marks.front().pt;
      const tagBPOINT prev = marks.back().pt;
      st.dragBasePoint = p;
      m_sel.lists.AddPickedTempLine({prev, p});
      Mark(p, snapped, -1);
      // The new mark is counted now, so size - 4 is the segment's first mark: 0 with four marks, 3
      // with seven.
      if (endsSegment) PreviewBezierSegment(marks.size() - 4);
      if (closes) FinishBezierCurve();
      else step = static_cast<int>(marks.size()) + 1;
    }
  } else if (event == kEventFinish) {
    if (step > 1) {
      bool go = true;
      if (OptionBarValues().nClosedCurve) {
        // Only once both control points of the last segment are given.
        go = marks.size() % 3 == 0 && !marks.empty();
        if (go) {
          const tagBPOINT first = marks.front().pt, last = marks.back().pt;
          m_sel.lists.AddPickedTempLine({last, first});
          Mark(first, 0, -1);
          PreviewBezierSegment(marks.size() - 4);
        }
      }
      // An open curve needs at least four marks. Marks beyond the last whole segment do not block
      // the finish, as BuildBezierCurveFromMarks removes them.
      if (go && marks.size() > 3) FinishBezierCurve();
      else if (go && OptionBarValues().nClosedCurve) {
        // Too few points after all: the closing mark goes again.
        RemoveLastMark();
        RebuildBezierLines();
      }
    }
  } else if (event == kEventBack) {
    if (step <= 1) {
      UndoLast();
      if (marks.size() > 3) {
        // For a closed curve the last mark is the closing one, whether it came from a click or
        // from the finish. Without it the user is back at choosing the segment's end.
        if (m_madeClosed) RemoveLastMark();
        RebuildBezierLines();
        step = static_cast<int>(marks.size()) + 1;
        FollowLastMark();
      }
      m_made = m_madeClosed = false;
    } else {
      RemoveLastMark();
      RebuildBezierLines();
      step = static_cast<int>(marks.size()) + 1;
      if (marks.empty()) step = 1;
      FollowLastMark();
    }
  }
  if (step <= 1) {
    m_engine.SetCommandPrompt(809, 1, 0, 11, 0);
  } else {
    // With step one above the mark count, prompt 811 shows when the next click ends a segment
    // (steps 4, 7, 10 …) and 810 when it places a control point.
    const int prompt = (step - 1) % 3 == 0 ? 811 : 810;
    m_engine.SetCommandPrompt(prompt, step, 0, 18, step > 3 ? 1 : 0);
  }
}

// ---- sine curve ------------------------------------------------------------------------------

void CurveCommands::StepSineCurve(int event) {
  if (event == kEventPoint) TakeOptions();
  int& step = StepRef();
  CommandState& st = m_engine.State();
  CDrawDoc& d = Doc();
  if (event == kEventPoint) {
    if (step <= 1) {
      int kind = 0;
      const int i = m_engine.PickEntity(st.clickPoint, kPickAnyLine, &kind);
      // A click that hits no line leaves the command at step 1. Steps 2 and 3 then mark the origin
      // and the start, and step 4 takes the end and builds the curve.
      if (i >= 0) {
        ClearMarks();
        m_sel.lists.PickLine(i, &m_base);
        step = 2;
      }
    } else if (step == 2 || step == 3) {
      tagBPOINT p;
      const int snapped = Snapped(&p);
      Mark(p, snapped, -1);
      st.dragBasePoint = p;
      ++step;
    } else if (step == 4 && OptionBarValues().wave[0] != 0 && OptionBarValues().wave[2] != 0 &&
               m_sel.lists.marks.size() >= 2) {
      // The option bar must hold a nonzero cycle length and step to get here; otherwise the click
      // is ignored and the command stays at step 4.
      tagBPOINT e;
      const int snapped = Snapped(&e);
      Mark(e, snapped, -1);
      const tagBPOINT o = m_sel.lists.marks[0].pt, s = m_sel.lists.marks[1].pt;
      bool tooMany = false;
      const std::vector<tagBPOINT> pts =
          SineCurvePoints(m_base, o, s, e, Len(OptionBarValues().wave[0]),
                          Len(OptionBarValues().wave[1]), Len(OptionBarValues().wave[2]), &tooMany);
      if (tooMany) {
        // Only the end mark is taken back. Base line, origin and start stay, so another end point
        // or other options can be tried at once.
        RemoveLastMark();
        m_engine.Host().Beep();
        m_engine.Host().SetMessagePaneText(cw::Utf8ToCp932(kTooManySinePoints));
      } else if (pts.empty()) {
        RemoveLastMark();
      } else {
        int made = -1;
        {
          UndoStepGuard guard(d);
          const int group = d.NewGroupStep();
          if (pts.size() >= 2) {
            // The vertices pass through the document's work list, filled before the polyline is
            // appended and emptied after its segment lines are made.
            d.m_VertexWork.assign(pts.begin(), pts.end());
            tagFIGPOLY rec;
            d.FillFigHeadLinked(&rec.head, group);
            rec.head.state = 1;
            rec.firstSegment = -1;
            const int poly = d.AppendPolyline(0, &rec, nullptr);
            if (poly >= 0 && d.ExplodePolyline(poly)) {
              d.RecordPolylineChange(UNDO_ADDED, poly);
              made = poly;
            } else if (poly >= 0) {
              // The segment lines could not all be made: nothing stays of it.
              d.m_Polylines[poly].head.state = -1;
            }
            d.m_VertexWork.clear();
          }
          if (group > 0) d.PickHost().UpdateGroupMembers(d);
        }
        if (made >= 0) d.StatusNotice(kNotePolyline, 0);
        st.lastCreated = made;
        // Unlike the other curves, nothing is kept for resuming: a step back after this undoes the
        // edit and stays at step 1.
        ClearAllPicks();
        m_base = {};
        step = 1;
      }
    }
  } else if (event == kEventBack) {
    if (step <= 1) {
      UndoLast();
    } else if (step == 2) {
      // At step 2 only the base line has been picked and there is no mark yet, so the line is
      // dropped instead.
      m_sel.lists.ClearPickedLines(true);
    } else {
      RemoveLastMark();
    }
    step = std::max(1, step - 1);
  }
  static const int prompts[] = {752, 753, 754, 755};
  const int s = std::clamp(step, 1, 4);
  m_engine.SetCommandPrompt(prompts[s - 1], 0, 0, s == 1 ? 13 : 11, 0);
}

// ---- division count --------------------------------------------------------------------------

void CurveCommands::StepCurveDivisions(int event) {
  if (event == kEventPoint) {
    TakeOptions();
    CDrawDoc& d = Doc();
    const int divisions = Divisions();
    auto& picked = m_sel.lists.curves;
    // One guard around the whole loop makes the change of all picked curves a single undo step.
    UndoStepGuard guard(d);
    for (std::size_t n = 0; n < picked.size(); ++n) {
      tagPICKPATH& item = picked[n];
      if (item.kind < 0 || item.index < 0 || item.index >= d.m_Curves.Count()) continue;
      const tagFIGCURVE& old = d.m_Curves[item.index];
      // Curves already deleted, or already at the wanted count, are passed over and get no undo
      // entries.
      if (old.head.state < 0 || old.divisions == divisions) continue;
      // Works on a copy, so the stored curve stays untouched until the new points are known to
      // exist. old refers into the curve store, and it is not used after AppendCurve adds to that
      // store.
      tagFIGCURVE copy = old;
      CurveCopyRecordArrays(&copy);
      copy.divisions = divisions;
      if (CurveBuildPoints(&copy) < 0) break;
      // A count that leaves no points keeps the curve as it is.
      if (copy.nComputed <= 0) continue;
      // The change is logged as a replacement, the old curve deleted and the copy added under a
      // new index, so undoing brings back the old record with its old count.
      d.RecordCurveChange(UNDO_DELETED, item.index);
      const int i = d.AppendCurve(&copy, false);
      if (i < 0) break;
      d.RecordCurveChange(UNDO_ADDED, i);
      item.kind = -item.kind;  // done
    }
  } else if (event == kEventBack) {
    UndoLast();
  }
  if (event == kEventPoint || event == kEventBack) m_sel.lists.curves.Clear(true);
  m_engine.SetCommandPrompt(426, 0, 0, 13, 1);
  // The prompt resets the pick filter: curves only again.
  m_engine.SetPickKindMask(FIG_CURVE);
}

}  // namespace tv
