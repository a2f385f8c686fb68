// Parallel lines and line copies, centre and tangent lines, angle lines,
// the angle point and the line change.

#include <cmath>

#include "cad/commands/envelope.h"
#include "cad/commands/line_commands.h"
#include "cad/commands/line_geometry.h"
#include "cad/commands/line_options.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/selection.h"
#include "cad/engine/snap.h"
#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_points.h"
#include "cad/model/line_view.h"
#include "cad/model/record_ops.h"
#include "common/geometry/geo_arc.h"
#include "common/geometry/geo_intersect.h"
#include "common/geometry/geo_matrix.h"
#include "common/geometry/geo_measure.h"

namespace tv {

namespace {

// Turns a length along a circle into degrees in StepAnglePoint.
constexpr double kPi = 3.1415926535;

bool IsLineCommand(int cmd, int a, int b) { return cmd == a || cmd == b; }

}  // namespace

// ---- parallel lines ----------------------------------------------------------------------

void LineCommands::OnParallelLines() {
  TakeOptions();
  // nParallelMethod 1 starts the through-point command; 2 stays here and makes StepParallelLines
  // ask a dialog for the distance; other values use the bar's distance.
  BeginUnlessVariant(OptionBarValues().nParallelMethod == 1, &LineCommands::OnParallelThroughPoint,
                     ID_PARALLEL_LINES, 414, 0, 0, 12, 0);
}

void LineCommands::OnParallelThroughPoint() { Begin(ID_PARALLEL_THROUGH_POINT, 646, 0, 0, 12, 0); }

// Calls the step routine itself instead of going through the engine, so it has to open and close
// the view drawing around it. The execute event acts at step 5 only, that is, once a parallel
// exists to repeat from.
void LineCommands::OnParallelRepeat() {
  if (!IsLineCommand(m_engine.nCommand, ID_PARALLEL_LINES, ID_PARALLEL_THROUGH_POINT)) return;
  if (!m_engine.Host().BeginViewDraw()) return;
  StepParallelLines(kEventExecute);
  m_engine.Host().EndViewDraw();
}

// Creates what m_parallelBase holds: one line when the double-line width is below 0.001 drawing
// units, else two lines half the width to each side. Success leaves step 5 with the base shown
// picked, ready for a repeat; a failed append goes back to step 1.
void LineCommands::ParallelCreate() {
  CDrawDoc& d = Doc();
  int& step = StepRef();
  const tagBLINE l = m_parallelBase;
  const double w = Len(OptionBarValues().doubleLineWidth);
  if (w < 0.001) {
    UndoStepGuard guard(d);
    const int i = AppendLogged(l);
    if (i < 0) {
      step = 1;
      return;
    }
    m_sel.lists.ClearPickedLines(true);
    m_sel.lists.lines.Pick(i);
  } else {
    tagBLINE sides[2];
    // A width of 10 puts one side 5 to the right of the base and the other 5 to the left.
    GeoOffsetLine(&l, GEO_SIDE_RIGHT, w / 2, &sides[0]);
    GeoOffsetLine(&l, GEO_SIDE_LEFT, w / 2, &sides[1]);
    DoubleLineBand band;
    band.length = GeoLineLength(&l);
    band.width = w;
    GeoLineMidpoint(&l, &band.centre);
    band.angle = FoldBandAngle(GeoLineAngle(&l));
    if (!AddDoubleLine(d, sides, OptionBarValues().bEnvelope != 0, band)) {
      step = 1;
      return;
    }
    m_sel.lists.ClearPickedLines(true);
    // The centre line is not appended as a line here, so a temporary picked line shows the base
    // from which the next repeat is measured.
    m_sel.lists.AddPickedTempLine(l);
  }
  step = 5;
}

// Steps 1 and 2 take the two limits that end the new line, step 3 the base line, step 4
// (through-point command only) the point it passes through. Step 5 means a result is shown and can
// be repeated.
void LineCommands::StepParallelLines(int event) {
  if (event == kEventPoint || event == kEventExecute) TakeOptions();
  // A reference into the engine's state: changes made to the step inside ParallelCreate and
  // construct are seen here when the closing prompt is chosen.
  int& step = StepRef();
  CommandState& st = m_engine.State();
  const int cmd = m_engine.nCommand;
  const bool through = cmd == ID_PARALLEL_THROUGH_POINT;
  auto& marks = m_sel.lists.marks;
  // Offsets the base by the set distance to get a carrier line, cuts the carrier at the two limits
  // and hands the piece to ParallelCreate. Needs both limit marks and m_parallelBase to be set.
  auto construct = [&] {
    if (marks.size() < 2) return;
    const double dist = Len(OptionBarValues().parallelDistance);
    const tagBLINE base = m_parallelBase;
    const tagPICKMARK m1 = marks[0], m2 = marks[1];
    // Only the first limit decides the side of the base; the second one just gives an end.
    const bool right = GeoIsRightOfLine(&m1.pt, &base) != 0;
    tagBLINE carrier;
    GeoOffsetLine(&base, right ? GEO_SIDE_RIGHT : GEO_SIDE_LEFT, dist, &carrier);
    // A limit line ends the parallel where it crosses the carrier. A point limit, or a limit line
    // with no intersection, uses the foot of the perpendicular from the mark instead. The index is
    // tested too because snapped points are marked with index -1 whatever their kind.
    auto endOf = [&](const tagPICKMARK& m, tagBPOINT* out) {
      if (m.kind == FIG_LINE && m.index >= 0) {
        tagBLINE lim;
        lim = DocLines(Doc()).At(m.index).line;
        if (GeoIntersectInfiniteLines(&carrier, &lim, out)) return;
      }
      GeoPerpendicularFoot(&m.pt, &carrier, out);
    };
    tagBLINE l;
    endOf(m1, &l.p1);
    endOf(m2, &l.p2);
    ClearAllPicks();
    // Set before the length test so that a degenerate result starts over; ParallelCreate raises it
    // to 5 on success.
    step = 1;
    if (GeoLineLength(&l) < 0.001) return;
    // Repeats go on away from the base.
    tagBPOINT mid;
    GeoLineMidpoint(&base, &mid);
    // The side is worked out anew against l, because l runs from the first limit to the second and
    // may point against the base. With the old base to the left of l the flag is true, so the next
    // repeat goes to the right.
    m_parallelSide = GeoIsRightOfLine(&mid, &l) == 0;
    m_parallelBase = l;
    ParallelCreate();
  };
  if (event == kEventPoint) {
    // A click after a result drops the picks and then counts as the first limit of a new parallel,
    // since the step 1 branch below runs for the same event.
    if (step == 5) {
      ClearAllPicks();
      step = 1;
    }
    if (step == 1 || step == 2) {
      tagBPOINT p;
      const int r = Snapped(&p);
      int kind = r, index = -1;
      // Without a snap the line under the cursor becomes the limit. If there is none either, the
      // point is marked with kind 0 and index -1, so a free click is a valid limit.
      if (r == 0) {
        int k = 0;
        const int i = Pick(st.clickPoint, 2, &k);
        if (i >= 0) {
          // The line of the first limit is refused as the second; the step stays at 2 and the same
          // prompt comes again.
          if (step == 2 && !marks.empty() && marks[0].index == i) {
            Prompt(415, 0, 0, 12, 0);
            return;
          }
          m_sel.lists.lines.Pick(i);
          kind = FIG_LINE;
          index = i;
          // The click position is kept with the line because it decides the side and serves as the
          // fallback end in construct.
          p = st.clickPoint;
        }
      }
      Mark(p, kind, index);
      ++step;
    } else if (step == 3) {
      int k = 0;
      const int i = Pick(st.clickPoint, 2, &k);
      tagBLINE base;
      bool found = false;
      if (i >= 0) {
        // Neither limit line can be the base. A click on one of them changes nothing and step 3
        // goes on waiting.
        const bool isLimit =
            (!marks.empty() && marks[0].index == i) || (marks.size() > 1 && marks[1].index == i);
        if (!isLimit) {
          tagBLINE l;
          m_sel.lists.PickLine(i, &l);
          base = l;
          found = true;
        }
      } else if (m_snap.PickPaperEdge(st.clickPoint, &base)) {
        // A paper edge comes without a line index, so a temporary line shows it as picked.
        m_sel.lists.AddPickedTempLine(base);
        found = true;
      }
      if (found) {
        m_parallelBase = base;
        if (through) {
          step = 4;
        } else {
          bool go = true;
          // Asks for the distance only now that the base is known. OK stores it in the setting,
          // which construct reads back.
          if (OptionBarValues().nParallelMethod == 2) {
            CLineParaDlgData data{OptionBarValues().parallelDistance};
            const int r = m_hooks.runLineParaDialog ? m_hooks.runLineParaDialog(data, st.clickPoint)
                                                    : m_engine.Host().RunDialog(599);
            if (r == 1) {
              OptionBarValues().parallelDistance = data.distance;
            } else {
              // Cancel takes back just the base pick. The limits stay, and another base can be
              // clicked at step 3.
              m_sel.lists.UnpickLastLine();
              go = false;
            }
          }
          if (go) construct();
        }
      }
    } else if (step == 4) {
      tagBPOINT p;
      const int r = Snapped(&p);
      Mark(p, r, -1);
      // Stored in the user's unit because construct converts the setting with Len again. The mark
      // set above is a third one, and construct reads only the first two.
      OptionBarValues().parallelDistance = ToUnit(GeoDistanceToLine(&p, &m_parallelBase));
      if (m_hooks.refreshOptionBar) m_hooks.refreshOptionBar();
      construct();
    }
  } else if (event == kEventExecute) {
    if (step == 5) {
      m_engine.Host().ReadOptionBar(cmd);
      tagBLINE next;
      // The base moves on with each execute, so distances add up: with 10 set, a first parallel at
      // 10 is followed by ones at 20 and 30.
      GeoOffsetLine(&m_parallelBase, m_parallelSide ? GEO_SIDE_RIGHT : GEO_SIDE_LEFT,
                    Len(OptionBarValues().parallelDistance), &next);
      m_parallelBase = next;
      ParallelCreate();
    }
  } else if (event == kEventBack) {
    if (step == 1) {
      UndoLast();
    } else if (step == 2 || step == 3) {
      if (!marks.empty()) {
        // A limit picked as a line also added an entry to the picked lines, so the entry and the
        // mark are taken back together.
        if (marks.back().kind == FIG_LINE) m_sel.lists.UnpickLastLine();
        RemoveLastMark();
      }
      --step;
    } else if (step == 4) {
      // Only the base pick goes; both limits are kept for another base.
      m_sel.lists.UnpickLastLine();
      step = 3;
    } else {
      // From step 5: the highlighted result is unpicked and the last creation undone.
      m_sel.lists.ClearPickedLines(true);
      step = 1;
      UndoLast();
    }
  }
  if (step == 4 && !through) return;
  // Indexed by step - 1. Step 5 shows the prompt of step 1 because the next click starts a new
  // parallel; the base pick at step 3 has a drag mode of its own.
  const int prompts[2][5] = {{414, 415, 416, 416, 414}, {646, 647, 648, 649, 646}};
  Prompt(prompts[through ? 1 : 0][step - 1], 0, 0, step == 3 ? 13 : 12, 0);
}

// ---- line copy ----------------------------------------------------------------------------

void LineCommands::OnLineCopy() {
  TakeOptions();
  BeginUnlessVariant(OptionBarValues().bCopyContinuous != 0, &LineCommands::OnRepeatedLineCopy,
                     ID_LINE_COPY, 417, 0, 0, 13, 0);
}

void LineCommands::OnRepeatedLineCopy() { Begin(ID_REPEATED_LINE_COPY, 417, 0, 0, 13, 0); }

// Copies again from the last copy with the bar's current values. Works for the plain line copy
// only, as the repeated one asks for its spacings in a dialog loop.
void LineCommands::OnLineCopyRepeat() {
  if (m_engine.nCommand != ID_LINE_COPY) return;
  if (!m_engine.Host().BeginViewDraw()) return;
  StepLineCopy(kEventExecute);
  m_engine.Host().EndViewDraw();
}

// A copy of the base moved by spacing to its side: a line moved sideways, a
// circle's radius or an ellipse's semi-axes changed.  Returns 1 with the
// new index (logged), 0 when it degenerates, -1 when the append failed.
int LineCommands::MakeCopy(int kind, int index, double g, bool outside, int* newIndex) {
  CDrawDoc& d = Doc();
  if (kind == FIG_LINE) {
    tagBLINE l;
    // A line is offset from m_copyLine and not from its record, so a paper edge with index -1 can
    // be copied too. Moving m_copyLine on afterwards places the next copy one spacing further.
    // Circles and ellipses read the record at index, so callers must pass the index of the
    // previous copy.
    GeoOffsetLine(&m_copyLine, outside ? GEO_SIDE_RIGHT : GEO_SIDE_LEFT, g, &l);
    const int i = AppendLogged(l);
    if (i < 0) return -1;
    m_copyLine = l;
    *newIndex = i;
    return 1;
  }
  if (kind == FIG_CIRCLE) {
    tagBCIRC c;
    d.GetCircleGeometry(index, &c);
    c.r += outside ? g : -g;
    // Inward copies stop here: radius 10 with spacing 3 gives 7, 4 and 1, and the next would be
    // -2.
    if (c.r < 0.001) return 0;
    const int i = d.AppendCircleGeom(0, &c);
    if (i < 0) return -1;
    d.RecordCircleChange(UNDO_ADDED, i);
    *newIndex = i;
    return 1;
  }
  if (kind == FIG_ELLIPSE) {
    // Taken by value, so centre, tilt and arc range carry over to the copy while the original
    // stays unchanged.
    tagFIGELLIPSE e = *d.GetEllipseAt(index);
    const double a = e.arc.r + (outside ? g : -g);
    const double b = e.arc.r * e.ratio + (outside ? g : -g);
    if (a < 0.001 || b < 0.001) return 0;
    d.FillFigHeadLinked(&e.head, 0);
    e.arc.r = a;
    // The ratio has to follow because both semi-axes change by the same amount: 10 and 5 moved out
    // by 2 become 12 and 7, and the ratio goes from 0.5 to about 0.583.
    e.ratio = b / a;
    const int i = d.AppendEllipse(&e, true);
    if (i < 0) return -1;
    d.RecordEllipseChange(UNDO_ADDED, i);
    *newIndex = i;
    return 1;
  }
  return 0;
}

// Makes the set number of copies as one undo step, each from the one before, and ends at step 3
// with the last copy as the new base. An interval of 0 or a refusal by CapCopies returns with the
// step unchanged.
void LineCommands::LineCopyCreate() {
  CDrawDoc& d = Doc();
  int& step = StepRef();
  CommandState& st = m_engine.State();
  if (OptionBarValues().copyInterval == 0) return;
  // A count of 0 still makes one copy; the base is then recorded as deleted below, so the figure
  // is moved.
  const int n = std::max(1, OptionBarValues().copyCount);
  if (CapCopies(n)) return;
  const double g = Len(OptionBarValues().copyInterval);
  step = 3;
  int made = 0, last = -1;
  int base = m_copyIndex;
  {
    UndoStepGuard guard(d);
    for (int k = 0; k < n; ++k) {
      int i = -1;
      const int r = MakeCopy(m_copyKind, base, g, m_copyOutside, &i);
      // Copies made before the failure stay in the document under this undo step; made < n then
      // sends the command back to step 1.
      if (r <= 0) break;
      base = i;
      last = i;
      ++made;
    }
    // The base is removed only after a complete run, and only when it has an index: a paper edge
    // has -1.
    if (made == n && OptionBarValues().copyCount == 0 && m_copyIndex >= 0) {
      if (m_copyKind == FIG_LINE) d.RecordLineChange(UNDO_DELETED, m_copyIndex);
      else if (m_copyKind == FIG_CIRCLE) d.RecordCircleChange(UNDO_DELETED, m_copyIndex);
      else if (m_copyKind == FIG_ELLIPSE) d.RecordEllipseChange(UNDO_DELETED, m_copyIndex);
    }
  }
  ClearAllPicks();
  if (made < n || last < 0) {
    step = 1;
    return;
  }
  // The last copy is the next base.
  m_copyIndex = last;
  st.lastCreated = last;
  // The mark for the new base goes to the middle of the line or arc, or to the middle point of an
  // ellipse's outline.
  tagBPOINT at{0, 0};
  if (m_copyKind == FIG_LINE) {
    GeoLineMidpoint(&m_copyLine, &at);
  } else if (m_copyKind == FIG_CIRCLE) {
    tagBCIRC c;
    d.GetCircleGeometry(last, &c);
    GeoArcMidPoint(&c, &at);
  } else {
    const EllipseChain outline = EllipseOutline(*d.GetEllipseAt(last));
    if (!outline.empty()) at = outline[outline.size() / 2];
  }
  Mark(at, m_copyKind, last);
  Highlight(m_copyKind, last);
}

// Step 1 picks the base, step 2 takes the side and, with bThroughPoint, the distance, step 3 shows
// a result that can be repeated. StepRepeatedLineCopy calls this routine for its own base pick.
void LineCommands::StepLineCopy(int event) {
  if (event == kEventPoint || event == kEventExecute) TakeOptions();
  int& step = StepRef();
  CommandState& st = m_engine.State();
  CDrawDoc& d = Doc();
  if (event == kEventPoint) {
    // A click after a result starts over, and the same click then picks the new base.
    if (step == 3) {
      ClearAllPicks();
      st.lastCreated = -1;
      step = 1;
    }
    if (step == 1) {
      int kind = 0;
      const int i = Pick(st.clickPoint, 50, &kind);
      tagBLINE edge;
      if (i >= 0) {
        Mark(st.clickPoint, kind, i);
        Highlight(kind, i);
        m_copyKind = kind;
        m_copyIndex = i;
        // Only lines keep a geometry copy; circles and ellipses are read again through
        // m_copyIndex.
        if (kind == FIG_LINE) m_copyLine = DocLines(d).At(i).line;
        step = 2;
      } else if (m_snap.PickPaperEdge(st.clickPoint, &edge)) {
        Mark(st.clickPoint, FIG_LINE, -1);
        m_sel.lists.AddPickedTempLine(edge);
        m_copyKind = FIG_LINE;
        // No record stands behind a paper edge. The copies come from m_copyLine, and -1 keeps
        // LineCopyCreate from deleting a base.
        m_copyIndex = -1;
        m_copyLine = edge;
        step = 2;
      }
    } else if (step == 2) {
      tagBPOINT p = st.clickPoint;
      // Without bThroughPoint the click only tells the side, so the raw cursor position will do
      // and the interval comes from the bar.
      if (OptionBarValues().bThroughPoint) Snapped(&p);
      double dist = 0;
      if (m_copyKind == FIG_LINE) {
        m_copyOutside = GeoIsRightOfLine(&p, &m_copyLine) != 0;
        dist = GeoDistanceToLine(&p, &m_copyLine);
      } else if (m_copyKind == FIG_CIRCLE) {
        tagBCIRC c;
        d.GetCircleGeometry(m_copyIndex, &c);
        const tagBPOINT centre{c.cx, c.cy};
        const double r = GeoDistance(&p, &centre);
        m_copyOutside = r > c.r;
        dist = std::fabs(r - c.r);
      } else {
        // Every kind other than line and circle is handled as an ellipse here, so the mask of the
        // base pick must not let further kinds through.
        const tagFIGELLIPSE& e = *d.GetEllipseAt(m_copyIndex);
        const tagBPOINT centre{e.arc.cx, e.arc.cy};
        // The ellipse's point on the ray from its centre towards p.
        const double t = (GeoAngleTo(&centre, &p) - e.tilt) / 57.29577951471995;
        // Polar form of the ellipse, with t in radians from its own long axis. Semi-axes 10 and 5
        // give 50 / 5 = 10 at t = 0 and 50 / 10 = 5 at 90 degrees.
        const double a = e.arc.r, b = e.arc.r * e.ratio;
        const double rr = a * b / std::hypot(b * std::cos(t), a * std::sin(t));
        const double r = GeoDistance(&p, &centre);
        // Written as a negation so that a NaN from zero axes (0 / 0) is caught along with a zero
        // radius.
        if (!(rr > 0)) {
          ClearAllPicks();
          step = 1;
          Prompt(417, 0, 0, 13, 0);
          return;
        }
        m_copyOutside = r > rr;
        dist = std::fabs(r - rr);
      }
      if (OptionBarValues().bThroughPoint) {
        // Stored in the user's unit, since LineCopyCreate passes the setting through Len.
        OptionBarValues().copyInterval = ToUnit(dist);
        if (m_hooks.refreshOptionBar) m_hooks.refreshOptionBar();
      }
      LineCopyCreate();
    }
  } else if (event == kEventExecute) {
    if (step == 3) {
      m_engine.Host().ReadOptionBar(ID_LINE_COPY);
      LineCopyCreate();
    }
  } else if (event == kEventBack) {
    if (step == 1) {
      UndoLast();
    } else if (step == 2) {
      ClearAllPicks();
      step = 1;
    } else {
      // Mark and highlight stand on the last copy, so they go together with the copies that the
      // undo takes back.
      ClearAllPicks();
      UndoLast();
      st.lastCreated = -1;
      step = 1;
    }
  }
  if (step == 2) {
    if (OptionBarValues().bThroughPoint) Prompt(706, 0, 0, 11, 0);
    else Prompt(418, 0, 0, 10, 0);
  } else {
    Prompt(417, 0, 0, 13, 0);
  }
}

// After the base and the side, a dialog is opened again and again. Each OK adds a group of copies
// with the given spacings as one undo step and continues from its last copy, until Cancel, the
// dialog's end choice, an empty list or a failed copy.
void LineCommands::StepRepeatedLineCopy(int event) {
  if (event == kEventPoint || event == kEventExecute) TakeOptions();
  int& step = StepRef();
  CommandState& st = m_engine.State();
  CDrawDoc& d = Doc();
  if (event == kEventPoint) {
    if (step == 1) {
      // The base as in the line copy.
      const int saved = OptionBarValues().bThroughPoint;
      OptionBarValues().bThroughPoint = 0;
      // Called at step 1, so just the base pick runs: it sets m_copyKind, m_copyIndex and
      // m_copyLine and moves to step 2, or leaves step 1 when nothing was hit.
      StepLineCopy(kEventPoint);
      OptionBarValues().bThroughPoint = saved;
    } else if (step == 2) {
      tagBPOINT p = st.clickPoint;
      if (m_copyKind == FIG_LINE) {
        // Only the side is taken from the click; the distances come from the dialog.
        m_copyOutside = GeoIsRightOfLine(&p, &m_copyLine) != 0;
      } else if (m_copyKind == FIG_CIRCLE) {
        tagBCIRC c;
        d.GetCircleGeometry(m_copyIndex, &c);
        const tagBPOINT centre{c.cx, c.cy};
        m_copyOutside = GeoDistance(&p, &centre) > c.r;
      } else {
        const tagFIGELLIPSE& e = *d.GetEllipseAt(m_copyIndex);
        const tagBPOINT centre{e.arc.cx, e.arc.cy};
        const double t = (GeoAngleTo(&centre, &p) - e.tilt) / 57.29577951471995;
        const double a = e.arc.r, b = e.arc.r * e.ratio;
        // The same polar radius as in StepLineCopy, here just to tell inside from outside.
        const double rr = a * b / std::hypot(b * std::cos(t), a * std::sin(t));
        m_copyOutside = GeoDistance(&p, &centre) > rr;
      }
      // Tells a Cancel in the first dialog from one after copies were made.
      st.lastCreated = -1;
      for (;;) {
        CLineCopyDlgData data;
        const int r = m_hooks.runLineCopyDialog ? m_hooks.runLineCopyDialog(data, p)
                                                : m_engine.Host().RunDialog(563);
        if (r != 1) {
          // Cancel takes back the latest group only and returns to step 1. In the first dialog
          // there is nothing to take back: step 2 stays, and another click can choose the side
          // again.
          if (st.lastCreated >= 0) {
            ClearAllPicks();
            UndoLast();
            st.lastCreated = -1;
            step = 1;
          }
          break;
        }
        // Too many spacings open the dialog again with fresh data; nothing has been made at this
        // point.
        if (CapCopies(static_cast<long long>(data.spacings.size()))) continue;
        int base = m_copyIndex, last = -1;
        bool complete = true;
        {
          UndoStepGuard guard(d);
          for (double s : data.spacings) {
            int i = -1;
            // Spacings count from the previous copy: 5, 5, 10 places copies at 5, 10 and 20. A
            // failed one ends the command's group but keeps the copies already made.
            if (MakeCopy(m_copyKind, base, Len(s), m_copyOutside, &i) <= 0) {
              complete = false;
              break;
            }
            base = i;
            last = i;
          }
        }
        ClearAllPicks();
        if (!complete) {
          step = 1;
          break;
        }
        if (data.end) {
          step = 1;
          m_engine.Host().SendCommand(ID_END_COMMAND);
          return;
        }
        // With no spacings nothing was copied and last is still -1, which must not become the base
        // index.
        if (data.spacings.empty()) {
          st.lastCreated = -1;
          step = 1;
          break;
        }
        m_copyIndex = last;
        st.lastCreated = last;
        tagBPOINT at{0, 0};
        if (m_copyKind == FIG_LINE) GeoLineMidpoint(&m_copyLine, &at);
        else if (m_copyKind == FIG_CIRCLE) {
          tagBCIRC c;
          d.GetCircleGeometry(last, &c);
          GeoArcMidPoint(&c, &at);
        }
        Mark(at, m_copyKind, last);
        Highlight(m_copyKind, last);
      }
    }
  } else if (event == kEventBack) {
    BackToFirstStep(step);
  }
  if (step == 2) Prompt(418, 0, 0, 10, 0);
  else Prompt(417, 0, 0, 13, 0);
}

// ---- centre lines ----------------------------------------------------------------------------

namespace {

// The element given by a click: a snapped point, else a line or circle/arc
// under the cursor, else the cursor point.
struct Element {
  int kind = 0;
  // -1 for a snapped or free point, which leaves nothing to highlight.
  int index = -1;
  tagBPOINT pt{0, 0};
};

}  // namespace

void LineCommands::OnCenterLine() {
  TakeOptions();
  BeginUnlessVariant(OptionBarValues().bAngleDivision != 0, &LineCommands::OnCenterLineOfLines,
                     ID_CENTER_LINE, 427, 1, 2, 12, 0);
}

void LineCommands::OnCenterLineOfLines() { Begin(ID_CENTER_LINE_OF_LINES, 792, 1, 2, 13, 0); }

// Takes two elements and puts midLineCount - 1 figures between them at equal parts: a count of 2
// gives the one in the middle, a count of 1 none. A pair with a circle gives circles or arcs,
// otherwise lines.
void LineCommands::StepCenterLine(int event) {
  if (event == kEventPoint || event == kEventExecute) TakeOptions();
  int& step = StepRef();
  CommandState& st = m_engine.State();
  CDrawDoc& d = Doc();
  auto& marks = m_sel.lists.marks;
  auto element = [&](int mask) {
    Element e;
    const int r = Snapped(&e.pt);
    if (r != 0) {
      e.kind = r;
      return e;
    }
    int kind = 0;
    const int i = Pick(st.clickPoint, mask, &kind);
    e.pt = st.clickPoint;
    if (i >= 0) {
      e.kind = kind;
      e.index = i;
    }
    return e;
  };
  if (event == kEventPoint) {
    if (step == 1) {
      // The marks of the last result are kept until this click because step back at step 1 needs
      // them.
      ClearAllPicks();
      const Element e = element(18);
      Mark(e.pt, e.kind, e.index);
      if (e.index >= 0) Highlight(e.kind, e.index);
      step = 2;
    } else if (!marks.empty()) {
      const tagPICKMARK m1 = marks[0];
      const Element e = element(18);
      // The OR exceeds 3 only if one kind does, so a line (4) or a circle (16) must take part; 1
      // and 2 give 3 and are ignored. Negative kinds are raised to 0 first, as their sign bit
      // would spoil the OR.
      const bool entity = (std::max(m1.kind, 0) | std::max(e.kind, 0)) > 3;
      if (entity && !(e.index >= 0 && e.index == m1.index)) {
        const int n = OptionBarValues().midLineCount;
        // An element that is not a circle becomes a full circle of radius 0 at its point, so it
        // can be interpolated like one. A line paired with a circle counts as its click point.
        auto asCircle = [&](int kind, int index, const tagBPOINT& pt) {
          tagBCIRC c{pt.x, pt.y, 0, 0, 360};
          if (kind == FIG_CIRCLE) d.GetCircleGeometry(index, &c);
          return c;
        };
        // A point becomes a line of zero length, which makes the results fan out from it.
        auto asLine = [&](int kind, int index, const tagBPOINT& pt) {
          tagBLINE l{pt, pt};
          if (kind == FIG_LINE) l = DocLines(d).At(index).line;
          return l;
        };
        bool made = false;
        if ((std::max(m1.kind, 0) | std::max(e.kind, 0)) > 15) {
          tagBCIRC c1 = asCircle(m1.kind, m1.index, m1.pt), c2 = asCircle(e.kind, e.index, e.pt);
          const double dc = std::hypot(c2.cx - c1.cx, c2.cy - c1.cy);
          // One circle has to lie within the other, touching allowed. Radii 10 and 4 with centres
          // 5 apart pass (6 >= 5); 10 and 8 do not (2 < 5), and the command stays at step 2 for
          // another element.
          if (std::fabs(c1.r - c2.r) >= dc) {
            // Puts the larger sweep into c2, so a full circle, if there is one, is c2. The results
            // then keep the start and sweep of the arc in c1: a 90 degree arc and a full circle
            // give 90 degree arcs.
            if (c1.sweep > c2.sweep) GeoSwapCirc(&c1, &c2);
            const bool full2 = std::fabs(c2.sweep - 360) < GEO_TOL;
            const double ds = full2 ? 0 : (c2.start - c1.start) / n;
            const double dw = full2 ? 0 : (c2.sweep - c1.sweep) / n;
            UndoStepGuard guard(d);
            for (int k = 1; k < n; ++k) {
              tagBCIRC c{c1.cx + k * (c2.cx - c1.cx) / n, c1.cy + k * (c2.cy - c1.cy) / n,
                         c1.r + k * (c2.r - c1.r) / n, c1.start + k * ds, c1.sweep + k * dw};
              // Leaves out just this degenerate circle; the others in the row are still made.
              if (c.r < 0.001 || c.sweep < 0.001) continue;
              if (c.sweep > 360) c.sweep = 360;
              c.start = GeoNormalizeAngle(c.start);
              const int i = d.AppendCircleGeom(0, &c);
              if (i < 0) break;
              st.lastCreated = i;
              d.RecordCircleChange(UNDO_ADDED, i);
              made = true;
            }
            step = 1;
          }
        } else {
          const tagBLINE a = asLine(m1.kind, m1.index, m1.pt);
          tagBLINE b = asLine(e.kind, e.index, e.pt);
          // Pairs the nearer ends, or the results would cross over. For (0,0)-(10,0) and
          // (10,4)-(0,4) the crossed sum 8 beats 21.5, b is turned round, and a count of 2 gives
          // (0,2)-(10,2).
          if (GeoDistance(&a.p1, &b.p2) + GeoDistance(&a.p2, &b.p1) <
              GeoDistance(&a.p1, &b.p1) + GeoDistance(&a.p2, &b.p2))
            GeoSwapPoint(&b.p1, &b.p2);
          UndoStepGuard guard(d);
          for (int k = 1; k < n; ++k) {
            const tagBLINE l{
                {a.p1.x + k * (b.p1.x - a.p1.x) / n, a.p1.y + k * (b.p1.y - a.p1.y) / n},
                {a.p2.x + k * (b.p2.x - a.p2.x) / n, a.p2.y + k * (b.p2.y - a.p2.y) / n}};
            const int i = AppendLogged(l);
            if (i < 0) break;
            st.lastCreated = i;
            made = true;
          }
          step = 1;
        }
        // Step 1 here means the pair was accepted. Its second element stays marked so that step
        // back can remove it.
        if (step == 1) {
          Mark(e.pt, e.kind, e.index);
          if (e.index >= 0) Highlight(e.kind, e.index);
        }
        (void)made;
      }
    }
  } else if (event == kEventBack) {
    if (step == 1) {
      UndoLast();
      // After the undo the second element is dropped and the first kept, so step 2 asks for
      // another partner. Clearing lastCreated makes a further step back at step 1 a plain undo.
      if (st.lastCreated >= 0 && marks.size() > 1) {
        const tagPICKMARK m = marks.back();
        if (m.index >= 0) {
          if (m.kind == FIG_LINE) m_sel.lists.UnpickLastLine();
          else if (m.kind == FIG_CIRCLE) m_sel.lists.UnpickLastCircle();
        }
        RemoveLastMark();
        st.lastCreated = -1;
        step = 2;
      }
    } else {
      ClearAllPicks();
      step = 1;
    }
  }
  Prompt(427, step, 2, 12, 0);
}

// Divides the angle between two lines: the first line is turned about their intersection by equal
// parts of the angle, keeping its own length.
void LineCommands::StepCenterLineOfLines(int event) {
  if (event == kEventPoint || event == kEventExecute) TakeOptions();
  int& step = StepRef();
  CommandState& st = m_engine.State();
  CDrawDoc& d = Doc();
  auto& marks = m_sel.lists.marks;
  if (event == kEventPoint) {
    int kind = 0;
    const int i = Pick(st.clickPoint, 2, &kind);
    if (i >= 0 && step == 1) {
      m_sel.lists.lines.Pick(i);
      Mark(st.clickPoint, FIG_LINE, i);
      step = 2;
    } else if (i >= 0 && !marks.empty() && marks[0].index != i) {
      // A copy, because the click position is still needed after ClearAllPicks.
      const tagPICKMARK m1 = marks[0];
      tagBLINE l1, l2;
      const DocLines lines(d);
      l1 = lines.At(m1.index).line;
      l2 = lines.At(i).line;
      tagBPOINT x;
      // Without an intersection, as for parallel lines, the click is ignored and the first line
      // stays picked.
      if (GeoIntersectInfiniteLines(&l1, &l2, &x)) {
        ClearAllPicks();
        step = 1;
        tagBPOINT f1, f2;
        // The feet of the two clicks tell which arm of each line, seen from the intersection, was
        // meant; this selects one of the angles between the lines.
        GeoPerpendicularFoot(&m1.pt, &l1, &f1);
        GeoPerpendicularFoot(&st.clickPoint, &l2, &f2);
        const double a1 = GeoAngleTo360(&x, &f1), a2 = GeoAngleTo360(&x, &f2);
        double between = a2 - a1;
        // The angle is measured from the first arm to the second, so the order of the clicks
        // matters. Arms at 350 and 20 give -330, hence 30, and a count of 3 turns the line by 10
        // and 20.
        if (between < 0) between += 360;
        const int n = OptionBarValues().midLineCount;
        UndoStepGuard guard(d);
        for (int k = 1; k < n; ++k) {
          tagGEOMATRIX m;
          GeoMatrixInit(&m);
          GeoMatrixRotate(&x, k * between / n, &m);
          tagBLINE l = l1;
          GeoMatrixApplyLine(&m, &l);
          if (AppendLogged(l) < 0) break;
        }
      }
    }
  } else if (event == kEventBack) {
    BackToFirstStep(step);
  }
  Prompt(792, step, 2, 13, 0);
}

// ---- tangent lines ----------------------------------------------------------------------------

void LineCommands::OnTangentLine() {
  TakeOptions();
  BeginUnlessVariant(OptionBarValues().bTangentAngle != 0, &LineCommands::OnTangentToCircle,
                     ID_TANGENT_LINE, 428, 1, 2, 12, 0);
}

void LineCommands::BeginUnlessVariant(bool variant, void (LineCommands::*startVariant)(),
                                      int command, int prompt, int n1, int n2, int drag,
                                      int param) {
  if (variant) {
    (this->*startVariant)();
    return;
  }
  Begin(command, prompt, n1, n2, drag, param);
}

bool LineCommands::AppendTangent(const tagBLINE& line, const tagBPOINT& end, int kind, int index) {
  UndoStepGuard guard(Doc());
  const int i = AppendLogged(line);
  // Picks and marks are untouched at this point, so the caller can stay at its step and take
  // another click.
  if (i < 0) return false;
  m_sel.lists.circles.Clear(true);
  Mark(end, kind, index);
  m_engine.State().lastCreated = i;
  return true;
}

bool LineCommands::TakeBackTangent() {
  CommandState& st = m_engine.State();
  UndoLast();
  if (st.lastCreated < 0) return false;
  st.lastCreated = -1;
  // Takes off the mark AppendTangent set for the end. What remains are the marks of the step the
  // caller returns to: the first element, or the circle and the start point.
  RemoveLastMark();
  const auto& marks = m_sel.lists.marks;
  if (!marks.empty() && marks[0].kind == FIG_CIRCLE && marks[0].index >= 0)
    Highlight(FIG_CIRCLE, marks[0].index);
  return true;
}

void LineCommands::OnTangentToCircle() { Begin(ID_TANGENT_TO_CIRCLE, 626, 0, 0, 13, 0); }

// Joins two elements, each a circle or a point, by a line touching the circles. The click
// positions are passed along with the circles to CmdTangentBetween.
void LineCommands::StepTangentLine(int event) {
  if (event == kEventPoint || event == kEventExecute) TakeOptions();
  int& step = StepRef();
  CommandState& st = m_engine.State();
  CDrawDoc& d = Doc();
  auto& marks = m_sel.lists.marks;
  auto element = [&]() {
    CmdElement e;
    e.click = st.clickPoint;
    tagBPOINT p;
    const int r = Snapped(&p);
    if (r != 0) {
      e.kind = r;
      e.click = p;
      return std::make_pair(e, -1);
    }
    int kind = 0;
    const int i = Pick(st.clickPoint, FIG_CIRCLE, &kind);
    if (i >= 0) {
      e.kind = FIG_CIRCLE;
      d.GetCircleGeometry(i, &e.circ);
      // Arcs are widened to full circles, so the line may touch outside the drawn part of an arc.
      e.circ.start = 0;
      e.circ.sweep = 360;
    }
    return std::make_pair(e, i);
  };
  if (event == kEventPoint) {
    const auto [e, index] = element();
    if (step == 1) {
      ClearMarks();
      Mark(e.click, e.kind, index);
      if (index >= 0) Highlight(FIG_CIRCLE, index);
      step = 2;
    } else if (!marks.empty() &&
               !(index >= 0 && marks[0].kind == FIG_CIRCLE && marks[0].index == index)) {
      const tagPICKMARK m1 = marks[0];
      CmdElement a;
      // Only the mark survives between the two clicks, so the first element is rebuilt from it and
      // its circle read again.
      a.kind = m1.kind == FIG_CIRCLE ? FIG_CIRCLE : 0;
      a.click = m1.pt;
      if (a.kind == FIG_CIRCLE) {
        d.GetCircleGeometry(m1.index, &a.circ);
        a.circ.start = 0;
        a.circ.sweep = 360;
      }
      tagBLINE l;
      // If no tangent exists or the append fails, step 2 stays with the first element kept.
      if (CmdTangentBetween(a, e, &l) && AppendTangent(l, e.click, e.kind, index)) step = 1;
    }
  } else if (event == kEventBack) {
    if (step == 1) {
      if (TakeBackTangent()) step = 2;
    } else {
      m_sel.lists.circles.Clear(true);
      ClearMarks();
      step = 1;
    }
  }
  Prompt(428, step, 2, 12, 0);
}

// Draws a tangent at a set angle: step 1 picks the circle, step 2 a point that selects the
// touching side and the start, step 3 the end. The tangent's carrier is held in m_parallelBase
// from step 2 to step 3.
void LineCommands::StepTangentToCircle(int event) {
  if (event == kEventPoint || event == kEventExecute) TakeOptions();
  int& step = StepRef();
  CommandState& st = m_engine.State();
  CDrawDoc& d = Doc();
  auto& marks = m_sel.lists.marks;
  if (event == kEventPoint) {
    if (step == 1) {
      int kind = 0;
      const int i = Pick(st.clickPoint, FIG_CIRCLE, &kind);
      if (i >= 0) {
        ClearMarks();
        Mark(st.clickPoint, FIG_CIRCLE, i);
        Highlight(FIG_CIRCLE, i);
        step = 2;
      }
    } else if (step == 2 && !marks.empty()) {
      tagBPOINT p;
      Snapped(&p);
      double a =
          d.Angles().AngleWithAxis(1, d.Angles().AngleToSurvey(OptionBarValues().tangentAngle));
      if (a < 0) a += 360;
      tagBCIRC c;
      d.GetCircleGeometry(marks[0].index, &c);
      tagBPOINT cand[2];
      int n = 0;
      // A line of direction a touches where the radius is at right angles to it: for 30 degrees at
      // -60 and 120. On an arc only touching points within its sweep count.
      for (double t : {a - 90, a + 90}) {
        tagBPOINT q;
        GeoCircPointAt(&c, t, &q);
        if (std::fabs(c.sweep - 360) < GEO_TOL || GeoPointInArcSweep(&q, &c)) cand[n++] = q;
      }
      // The arc has no touching point for this angle, so another circle has to be picked.
      if (n == 0) {
        ClearAllPicks();
        step = 1;
      } else {
        // With two possible tangents the one touching nearer to the given point is taken.
        const tagBPOINT touch = n == 2 ? *GeoNearerOfTwo(&p, cand) : cand[0];
        GeoCenteredLine(&touch, a, m_engine.longLineLength, &m_parallelBase);
        tagBPOINT s;
        GeoPerpendicularFoot(&p, &m_parallelBase, &s);
        Mark(s, 0, -1);
        st.dragBasePoint = s;
        step = 3;
      }
    } else if (step == 3 && !marks.empty()) {
      const tagBPOINT s = marks.back().pt;
      tagBPOINT e;
      // The end is the current drag point dropped onto the carrier, so the line keeps its angle
      // wherever the cursor is.
      GeoPerpendicularFoot(&st.dragCurrentPoint, &m_parallelBase, &e);
      // A line of no length is ignored and step 3 goes on waiting.
      if (!GeoPointsEqual(&s, &e) && AppendTangent({s, e}, e, 0, -1)) step = 1;
    }
  } else if (event == kEventBack) {
    if (step == 1) {
      if (TakeBackTangent()) step = 3;
    } else if (step == 2) {
      ClearAllPicks();
      step = 1;
    } else {
      RemoveLastMark();
      step = 2;
    }
  }
  if (step == 1) Prompt(626, 0, 0, 13, 0);
  else if (step == 2) Prompt(744, 0, 0, 11, 0);
  else Prompt(626, 0, 0, 15, 0);
}

// ---- angle lines, angle point, line change ------------------------------------------------

int LineCommands::DialogLineAngle(CLineAngleDlgData& data, const tagBPOINT& near) {
  // Done before either way of running the dialog, so callers must fill in data beforehand.
  data.Preset();
  if (m_hooks.runLineAngleDialog) return m_hooks.runLineAngleDialog(data, near);
  const int r = m_engine.Host().RunDialog(CLineAngleDlgData::kTemplate);
  if (r != 1) return 2;
  // An OK whose texts are refused counts as Cancel; callers may use data only when 1 comes back.
  return data.Accept() == 0 ? 1 : 2;
}

void LineCommands::OnAngleLine() {
  TakeOptions();
  BeginUnlessVariant(OptionBarValues().bTwoPointAngle != 0, &LineCommands::OnLineLengthAngle,
                     ID_ANGLE_LINE, 423, 0, 0, 12, 0);
}

void LineCommands::OnLineLengthAngle() {
  // Begin can be refused, so the command number is checked before the rubber line's length is set.
  Begin(ID_LINE_LENGTH_ANGLE, 938, 0, 0, 11, 0);
  // The rubber line starts with the length the bar shows.
  if (m_engine.nCommand == ID_LINE_LENGTH_ANGLE)
    m_engine.State().dragConstraints.lineLength = OptionBarValues().angleLineLength;
}

void LineCommands::OnAnglePoint() { Begin(ID_ANGLE_POINT, 457, 0, 0, 12, 0); }

void LineCommands::OnModifyLine() { Begin(ID_MODIFY_LINE, 475, 0, 0, 13, 0); }

// Each click is a whole cycle without steps: base point, dialog, line. On a picked line the angle
// counts from that line, elsewhere from the axis.
void LineCommands::StepAngleLine(int event) {
  if (event == kEventPoint || event == kEventExecute) TakeOptions();
  CommandState& st = m_engine.State();
  CDrawDoc& d = Doc();
  if (event == kEventPoint) {
    tagBPOINT p;
    int r = Snapped(&p);
    double baseAngle = 0;
    bool onLine = false;
    if (r == 0) {
      int kind = 0;
      const int i = Pick(st.clickPoint, 2, &kind);
      if (i >= 0) {
        tagBLINE l;
        m_sel.lists.PickLine(i, &l);
        // The end nearer to the click becomes the start, and the base angle points from it along
        // the line.
        const bool second = GeoDistance(&l.p2, &st.clickPoint) < GeoDistance(&l.p1, &st.clickPoint);
        p = second ? l.p2 : l.p1;
        const tagBPOINT& other = second ? l.p1 : l.p2;
        baseAngle = GeoAngleTo(&p, &other);
        onLine = true;
        r = 4;
      }
    }
    Mark(p, r, -1);
    CLineAngleDlgData data;
    // The setting is shared with the angle point, which can leave a negative length in it after
    // measuring along a circle.
    data.length = std::fabs(OptionBarValues().angleLineLength);
    data.angle = OptionCommands().AngleLineAngle;
    if (DialogLineAngle(data, p) == 1) {
      OptionBarValues().angleLineLength = data.length;
      OptionCommands().AngleLineAngle = data.angle;
      double dir = d.Angles().AngleToSurvey(data.angle) + baseAngle;
      // The angle of a picked line is already a drawing direction, so the axis is applied only to
      // a free base point. With a line at 90 and a survey angle of 30 the result is 120.
      if (!onLine) dir = d.Angles().AngleWithAxis(1, dir);
      tagBLINE l;
      GeoLineFromPointAngle(&p, dir, Len(data.length), &l);
      UndoStepGuard guard(d);
      AppendLogged(l);
    }
    ClearAllPicks();
  } else if (event == kEventBack) {
    UndoLast();
  }
  Prompt(423, 0, 0, 12, 0);
}

// The first click sets the start and the second only the direction, since the length comes from
// the bar.
void LineCommands::StepLineLengthAngle(int event) {
  if (event == kEventPoint || event == kEventExecute) TakeOptions();
  int& step = StepRef();
  CommandState& st = m_engine.State();
  // The length typed on the bar (read into OptionBarValues().angleLineLength before the
  // click) is also the rubber line's.
  const double length = OptionBarValues().angleLineLength;
  st.dragConstraints.lineLength = length;
  if (event == kEventPoint) {
    // With no length there is nothing to draw; the step and prompt stay as they are.
    if (length == 0) return;
    if (step == 1) {
      tagBPOINT p;
      const int r = Snapped(&p);
      ClearMarks();
      Mark(p, r ? r : -1, -1);
      st.dragBasePoint = p;
      st.lastCreated = -1;
      step = 2;
    } else if (!m_sel.lists.marks.empty()) {
      const tagBPOINT s = m_sel.lists.marks[0].pt;
      tagBLINE l;
      GeoLineFromPointAngle(&s, GeoAngleTo360(&s, &st.dragCurrentPoint), Len(length), &l);
      UndoStepGuard guard(Doc());
      const int i = AppendLogged(l);
      if (i >= 0) st.lastCreated = i;
      // The start mark is left in place, so step back can undo the line and go on at step 2 from
      // the same start.
      step = 1;
    }
  } else if (event == kEventBack) {
    if (step == 1) {
      UndoLast();
      if (st.lastCreated >= 0) {
        st.lastCreated = -1;
        step = 2;
      }
    } else {
      ClearMarks();
      step = 1;
    }
  }
  if (step == 1) Prompt(938, 0, 0, 11, 0);
  else Prompt(939, 0, 0, 46, 0);
}

// Like the angle line, but the result is a point, and on a circle or arc the length is measured
// along the curve.
void LineCommands::StepAnglePoint(int event) {
  if (event == kEventPoint || event == kEventExecute) TakeOptions();
  CommandState& st = m_engine.State();
  CDrawDoc& d = Doc();
  if (event == kEventPoint) {
    tagBPOINT p;
    int r = Snapped(&p);
    double baseAngle = 0;
    int baseKind = 0;  // 0 a point, 4 a line, 16 a circle
    int circleEnd = 0;  // 0 the 0 direction, 1 the start, 2 the end
    tagBCIRC circ{};
    if (r == 0) {
      int kind = 0;
      const int i = Pick(st.clickPoint, 18, &kind);
      if (i >= 0 && kind == FIG_LINE) {
        tagBLINE l;
        m_sel.lists.PickLine(i, &l);
        const bool second = GeoDistance(&l.p2, &st.clickPoint) < GeoDistance(&l.p1, &st.clickPoint);
        p = second ? l.p2 : l.p1;
        baseAngle = GeoAngleTo(&p, second ? &l.p1 : &l.p2);
        baseKind = r = FIG_LINE;
      } else if (i >= 0) {
        d.GetCircleGeometry(i, &circ);
        Highlight(FIG_CIRCLE, i);
        tagBPOINT cand[3];
        double angles[3];
        int n = 0;
        angles[n] = d.Angles().AngleWithAxis(1, d.Angles().AngleToSurvey(0));
        GeoCircPointAt(&circ, angles[n], &cand[n]);
        ++n;
        // Only a true arc offers its two ends; a full circle has just the zero direction.
        if (std::fabs(circ.sweep - 360) > GEO_TOL && circ.sweep != 0) {
          angles[n] = circ.start;
          // n is advanced here, after the angle was stored, which keeps angles and cand in step.
          GeoArcStartPoint(&circ, &cand[n++]);
          angles[n] = circ.start + circ.sweep;
          GeoArcEndPoint(&circ, &cand[n++]);
        }
        const int k = GeoNearestPointIndex(&st.clickPoint, cand, n);
        p = cand[k];
        baseAngle = angles[k];
        // The candidates' order is the meaning of circleEnd, so adding or moving a candidate
        // changes the cases below.
        circleEnd = k;
        baseKind = r = FIG_CIRCLE;
      }
    }
    Mark(p, r, -1);
    CLineAngleDlgData data;
    // The sign matters only on a circle, where it gives the way round.
    data.signedLength = baseKind == FIG_CIRCLE;
    data.distanceLabel = true;
    data.length = data.signedLength ? OptionBarValues().angleLineLength
                                    : std::fabs(OptionBarValues().angleLineLength);
    data.angle = OptionCommands().AngleLineAngle;
    if (DialogLineAngle(data, p) == 1) {
      OptionBarValues().angleLineLength = data.length;
      const double L = Len(data.length);
      tagBPOINT q = p;
      if (baseKind == FIG_CIRCLE) {
        // Length divided by the length of one degree: radius 100 has about 1.745 per degree, so 50
        // becomes about 28.6 degrees.
        const double offset = GeoNormalizeAngle(L / (2 * kPi * circ.r / 360));
        double a;
        // A positive length runs into the arc from either end: added at the start, subtracted at
        // the end.
        if (circleEnd == 0) a = d.Angles().AngleWithAxis(1, d.Angles().AngleToSurvey(offset));
        else if (circleEnd == 1) a = circ.start + offset;
        else a = circ.start + circ.sweep - offset;
        GeoCircPointAt(&circ, a, &q);
      } else {
        // Not stored for a circle, where the typed angle plays no part.
        OptionCommands().AngleLineAngle = data.angle;
        double dir = d.Angles().AngleToSurvey(data.angle) + baseAngle;
        if (baseKind != FIG_LINE) dir = d.Angles().AngleWithAxis(1, dir);
        // Below 0.001 the point is placed on the base point itself.
        if (L >= 0.001) GeoPolarPoint(&p, dir, L, &q);
      }
      UndoStepGuard guard(d);
      const int i = d.AppendMarkGeom(&q, 0);
      if (i >= 0) {
        if (m_hooks.applyPointAttributes) m_hooks.applyPointAttributes(i);
        d.RecordPointChange(UNDO_ADDED, i);
      }
    }
    ClearAllPicks();
  } else if (event == kEventBack) {
    UndoLast();
  }
  Prompt(457, 0, 0, 12, 0);
}

// Gives a line a new length and angle while the end nearer to the click stays where it is.
void LineCommands::StepModifyLine(int event) {
  if (event == kEventPoint || event == kEventExecute) TakeOptions();
  CommandState& st = m_engine.State();
  CDrawDoc& d = Doc();
  if (event == kEventPoint) {
    int kind = 0;
    const int i = Pick(st.clickPoint, FIG_LINE, &kind);
    if (i >= 0 && m_sel.CheckEditable(FIG_LINE, i)) {
      tagBLINE l;
      m_sel.lists.PickLine(i, &l);
      const bool second = GeoDistance(&l.p2, &st.clickPoint) < GeoDistance(&l.p1, &st.clickPoint);
      const tagBPOINT fixed = second ? l.p2 : l.p1;
      const tagBPOINT& other = second ? l.p1 : l.p2;
      Mark(fixed, 0, -1);
      CLineAngleDlgData data;
      // The dialog starts with the line's present values. The angle goes through the axis with 0
      // on the way in and with 1 on the way back, so an unchanged angle keeps the direction.
      data.length = ToUnit(GeoLineLength(&l));
      data.angle = d.Angles().AngleWithAxis(0, GeoAngleTo(&fixed, &other));
      const int r = DialogLineAngle(data, fixed);
      ClearAllPicks();
      if (r == 1) {
        // Starts from the full record, so what is not set below carries over to the new line.
        tagFIGLINE rec = DocLines(d).Record(i);
        GeoLineFromPointAngle(&fixed, d.Angles().AngleWithAxis(1, data.angle), Len(data.length),
                              &rec.line);
        rec.head.state = 1;
        const int n = d.AppendLine(&rec);
        // The old line is replaced only once the new one exists; if the append fails it stays as
        // it was.
        if (n >= 0) d.RecordLineReplace(i, n);
      }
    }
  } else if (event == kEventBack) {
    UndoLast();
  }
  Prompt(475, 0, 0, 13, 0);
}

}  // namespace tv
