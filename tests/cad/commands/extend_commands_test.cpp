// Extend to a base, the one-point and two-point cut middle and trim both
// ends driven through the engine: extension lengths, point bases, arcs,
// refusals, lines dragged across figures, dissolved polylines, one undo
// step per edit, a replacement that cannot be stored, the context entries,
// the option strip's mode and elliptic arcs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "cad/commands/extend_commands.h"
#include "cad/engine/pick_list.h"
#include "cad/model/record_ops.h"
#include "cad/session/draw_session.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv::cmdtest {
namespace {

// Draws small figures, starts an editing command and plays clicks, drags and steps back into it,
// then compares the live figures, whole-drawing snapshots, prompts, step numbers and the undo
// counter with expected values. Tests and table rows each get a fresh ExtendFixture, so settings,
// picked bases and hooks don't carry over. Order matters in the scripts: settings come before the
// command starts, and commands with bases take those clicks before the click or drag on the figure
// to change. EditScripts feeds the same edits to two tests, one for undo and redo, the other for
// failing stores.
bool Near(double a, double b, double tol = 1e-6) { return std::fabs(a - b) < tol; }

// Takes y first, like atan2, and shifts negative results by a full turn, so angles compare with
// arc starts counted from 0 up to 360. For example (-30, 40) gives -36.87 and comes back as
// 323.13.
double Deg(double y, double x) {
  double a = std::atan2(y, x) * 180.0 / M_PI;
  if (a < 0) a += 360.0;
  return a;
}

struct ExtendFixture : CommandFixture {
  // Refers to the command object held by the session s, which the base class has already built
  // when this is bound. Tests reach the store hooks and the context figure through it.
  ExtendCommands& ext = *s.extendCommands;

  ExtendFixture() { Route(ext); }

  // The name hides the base class's Line, so the call has to be qualified or it would not find the
  // four-number form. Returns the record index, which the context test passes on as the figure to
  // edit.
  int Line(const Seg& s) { return CommandFixture::Line(s.x1, s.y1, s.x2, s.y2); }
  // A polyline (in group `group` when > 0) with its segment lines.
  int Polyline(const std::vector<tagBPOINT>& pts, int group = 0) {
    tagFIGPOLY rec;
    doc.FillFigHeadLinked(&rec.head, group);
    rec.head.state = 1;
    rec.head.color = 1;
    rec.firstSegment = -1;
    // The index is needed by the two steps below: the polyline has to be stored before it can be
    // exploded into segments or entered in a group.
    const int p = doc.AppendPolyline(static_cast<int>(pts.size()), &rec, pts.data());
    doc.ExplodePolyline(p);
    // The group is passed as a number and has to be looked up first. Filling the head does not
    // replace this step, which enters the polyline in the group's own member list; group 0 means
    // no group and skips it.
    if (group > 0) FigGroupAddMember(FIG_POLYLINE, doc.GetGroupByNumber(group), p);
    return p;
  }
  // Drags a line across figures in place of a click on one. The drag mode and the current point,
  // which is the far end, are set before the drag runs, so call this only once the command has its
  // bases.
  void Fence(double x0, double y0, double x1, double y1) {
    engine.SetDragMode(28, 0);
    engine.State().dragCurrentPoint = {x1, y1};
    h.drag(x0, y0, x1, y1);
  }
};

// ---- 線伸縮 -------------------------------------------------------------------------------------

TEST(ExtendLine, ReachesPassesOrStopsShortOfTheBaseByTheLength) {
  // The base is x = 100 in each row. The clicked side of the line survives, and the length is
  // measured past the base, away from that side: clicked at 40, L 5 ends at 105 and L -5 at 95;
  // clicked at 130, L 5 ends at 95.
  struct Case {
    const char* what;
    Seg line;
    double clickX;
    double length;
    Seg want;
  } cases[] = {
      {"short line, L 0", {0, 0, 80, 0}, 40, 0, {0, 0, 100, 0}},
      {"short line, L 5", {0, 0, 80, 0}, 40, 5, {0, 0, 105, 0}},
      {"short line, L -5", {0, 0, 80, 0}, 40, -5, {0, 0, 95, 0}},
      {"crossing line clicked before the base", {0, 0, 150, 0}, 40, 0, {0, 0, 100, 0}},
      {"crossing line clicked past the base", {0, 0, 150, 0}, 130, 0, {100, 0, 150, 0}},
      {"crossing line, L 5, clicked past the base", {0, 0, 150, 0}, 130, 5, {95, 0, 150, 0}},
      {"line beyond the base drawn backwards", {180, 0, 120, 0}, 150, 0, {100, 0, 180, 0}},
  };
  for (const Case& c : cases) {
    ExtendFixture f;
    f.Line({100, -50, 100, 50});
    f.Line(c.line);
    f.s.settings.edit.ExtendLength = c.length;
    f.cmd(ID_EXTEND_LINE);
    EXPECT_EQ(f.prompt(), 458) << c.what;
    // Picks the base at y = 20, away from y = 0, where the base and the row's line may cross and
    // the pick could be ambiguous.
    f.click(100, 20);
    EXPECT_EQ(f.prompt(), 459) << c.what;
    f.click(c.clickX, 0);
    ExpectLines(f.LiveLines(), {{100, -50, 100, 50}, c.want}, c.what);
    // The command stays at step 3 after the edit and keeps its base, instead of going back to ask
    // for a new one.
    EXPECT_EQ(f.step(), 3) << c.what;
  }
}

TEST(ExtendLine, PointBaseAndArcs) {
  // A click on no figure is a point base: a line ends at its foot.
  {
    ExtendFixture f;
    f.Line({0, 0, 80, 0});
    f.cmd(ID_EXTEND_LINE);
    // Nothing is drawn at (50, 30), so the point itself becomes the base. Its foot on y = 0 is
    // (50, 0), and the next click at x = 10 keeps the part from 0 to 50.
    f.click(50, 30);
    f.click(10, 0);
    ExpectLines(f.LiveLines(), {{0, 0, 50, 0}}, "point base");
  }
  // In the second row the arc runs from 0 to 90 and the click at 10 degrees is nearer its start.
  // The start moves back by 36.87 degrees to 323.13, and the sweep grows to 90 + 36.87 = 126.87.
  struct Case {
    const char* what;
    Seg base;
    double clickAngle;
    double start, sweep;
  } cases[] = {
      // x = 30 meets the circle at 53.13 degrees, on the arc: the part
      // on the click's side up to there stays.
      {"base crossing the arc", {30, -100, 30, 100}, 20, 0, 53.130102354},
      // y = -30 meets the circle at -36.87 degrees, off the arc: the end
      // nearer the click moves along the circle to it.
      {"base off the arc", {-100, -30, 100, -30}, 10, 323.130102354, 126.869897646},
  };
  for (const Case& c : cases) {
    ExtendFixture f;
    f.Line(c.base);
    f.Arc(0, 0, 50, 0, 90);
    f.cmd(ID_EXTEND_LINE);
    // Clicks the base at nine tenths of its length, (30, 80) or (80, -30). Both points lie about
    // 85 from the centre, well clear of the arc of radius 50, so the pick finds the base.
    f.click(c.base.x1 + (c.base.x2 - c.base.x1) * 0.9, c.base.y1 + (c.base.y2 - c.base.y1) * 0.9);
    const double a = c.clickAngle * M_PI / 180.0;
    f.click(50 * std::cos(a), 50 * std::sin(a));
    const auto circles = f.LiveCircles();
    // A count of one shows that the changed arc replaces the old one instead of joining it, and
    // stops the test before circles[0] is read from an empty list.
    ASSERT_EQ(circles.size(), 1u) << c.what;
    EXPECT_TRUE(Near(circles[0].start, c.start, 1e-6)) << c.what << " " << circles[0].start;
    EXPECT_TRUE(Near(circles[0].sweep, c.sweep, 1e-6)) << c.what << " " << circles[0].sweep;
  }
}

TEST(ExtendLine, RefusalsLeaveTheDrawingAsItWas) {
  struct Case {
    const char* what;
    std::function<void(ExtendFixture&)> setup;
    double x, y;  // the figure to change
    int step;  // 2: no figure there, the step stays
  } cases[] = {
      {"a full circle", [](ExtendFixture& f) { f.Arc(0, 0, 50, 0, 360); }, 50, 0, 3},
      {"the base itself",
       [](ExtendFixture& f) {
         f.Line({0, 0, 80, 0});
       },
       100, 0, 3},
      {"a parallel line",
       [](ExtendFixture& f) {
         f.Line({90, 0, 90, 40});
       },
       90, 20, 3},
      {"nothing there", [](ExtendFixture&) {}, 300, 300, 2},
  };
  for (const Case& c : cases) {
    ExtendFixture f;
    f.Line({100, -50, 100, 50});
    c.setup(f);
    // Taken after the row's setup and before the command starts, so any difference later comes
    // from the command alone.
    const auto before = f.Snap();
    const int steps = f.doc.UndoStepCounter();
    f.cmd(ID_EXTEND_LINE);
    f.click(100, 20);
    f.click(c.x, c.y);
    EXPECT_EQ(f.Snap(), before) << c.what;
    EXPECT_EQ(f.doc.UndoStepCounter(), steps) << c.what;
    // A refused figure still brings the command to step 3, just as a successful edit does; a click
    // on empty space leaves it at step 2, where the base is already set.
    EXPECT_EQ(f.step(), c.step) << c.what;
  }
}

TEST(ExtendLine, DraggedLineChangesEveryCrossedFigureInOneUndoStep) {
  ExtendFixture f;
  f.Line({100, -50, 100, 50});
  f.Line({0, 0, 80, 0});
  f.Line({0, 10, 60, 10});
  f.Line({0, 20, 140, 20});
  f.Line({0, 60, 80, 60});  // not crossed
  const auto before = f.Snap();
  const int steps = f.doc.UndoStepCounter();
  f.s.settings.edit.ExtendLength = 5;
  f.cmd(ID_EXTEND_LINE);
  f.click(100, 40);
  // The drag at x = 50 runs from y = -5 to 25 and crosses the lines at y = 0, 10 and 20. It lies
  // left of the base, so the left parts stay: two lines grow to 105 and the one reaching 140 is
  // cut back to 105.
  f.Fence(50, -5, 50, 25);
  ExpectLines(
      f.LiveLines(),
      {{100, -50, 100, 50}, {0, 0, 105, 0}, {0, 10, 105, 10}, {0, 20, 105, 20}, {0, 60, 80, 60}},
      "fence");
  EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1);
  EXPECT_EQ(f.h.engine.State().step, 3);
  // One step back has to reverse all three changes, since the drag counted as a single undo step.
  f.back();
  EXPECT_EQ(f.Snap(), before);
}

TEST(ExtendLine, PolylineSegmentDissolvesItsPolylineAndUndoBringsItBack) {
  ExtendFixture f;
  f.Line({100, -50, 100, 50});
  const int g = f.doc.NewGroup();
  const int p = f.Polyline({{0, 60}, {0, 0}, {80, 0}}, g);
  const auto before = f.Snap();
  f.cmd(ID_EXTEND_LINE);
  f.click(100, 20);
  f.click(40, 0);
  // A negative state marks a dead record. The polyline keeps its place in the array, so the same
  // index p can be checked again once undo has revived it.
  EXPECT_LT(f.doc.m_Polylines[p].head.state, 0);
  ExpectLines(f.LiveLines(), {{100, -50, 100, 50}, {0, 60, 0, 0}, {0, 0, 100, 0}}, "dissolved");
  for (int i = 0; i < f.doc.m_Lines.Count(); ++i) {
    const tagFIGLINE& l = f.doc.m_Lines[i];
    // Picks out the two freed segments: both start at x = 0, while the base starts at x = 100.
    // They must keep the link to the polyline's group although the polyline itself is gone.
    if (l.head.state >= 0 && l.line.p1.x == 0) {
      EXPECT_EQ(l.head.link, g) << i;
    }
  }
  f.back();
  EXPECT_EQ(f.Snap(), before);
  EXPECT_GE(f.doc.m_Polylines[p].head.state, 0);
}

TEST(ExtendLine, CtrlPicksOneSegmentOfAPolylineAsBase) {
  for (const bool ctrl : {false, true}) {
    ExtendFixture f;
    f.Polyline({{100, -50}, {100, 50}, {200, 50}});
    f.Line({0, 0, 80, 0});
    // Ctrl is held for the base pick and released right after it, so the click on the line to
    // extend is a plain one in both rounds.
    if (ctrl) f.h.host.keysDown.insert(kKeyControl);
    f.cmd(ID_EXTEND_LINE);
    f.click(100, 20);
    f.h.host.keysDown.clear();
    ASSERT_FALSE(f.s.selection.lists.marks.empty());
    // With Ctrl the mark is the single segment, without it the whole polyline. Both give the same
    // crossing at x = 100, so the line ends there either way.
    EXPECT_EQ(f.s.selection.lists.marks.front().kind, ctrl ? FIG_LINE : FIG_POLYLINE);
    f.click(40, 0);
    const auto lines = f.LiveLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const tagBLINE& l) {
      return SameSeg(l, {0, 0, 100, 0});
    })) << ctrl;
  }
}

// ---- 1点中取り ---------------------------------------------------------------------------------

TEST(CutMiddle, RemovesOnlyThePartBetweenTheCrossingsAroundTheClick) {
  // The removed part runs from the nearest crossing on one side of the click to the nearest on the
  // other. A click at 30 among crossings at 20, 50 and 80 removes 20 to 50, and the crossing at 80
  // does not split the rest. Crossers count only where they really touch: the one from y = 5 to 10
  // is not prolonged, so that line stays whole.
  struct Case {
    const char* what;
    std::vector<Seg> crossers;
    double clickX;
    std::vector<Seg> want;  // the pieces of (0,0)-(100,0)
  } cases[] = {
      {"three crossings, between the first two",
       {{20, -10, 20, 10}, {50, -10, 50, 10}, {80, -10, 80, 10}},
       30,
       {{0, 0, 20, 0}, {50, 0, 100, 0}}},
      {"three crossings, between the last two",
       {{20, -10, 20, 10}, {50, -10, 50, 10}, {80, -10, 80, 10}},
       60,
       {{0, 0, 50, 0}, {80, 0, 100, 0}}},
      {"a crossing on one side only", {{20, -10, 20, 10}}, 60, {{0, 0, 100, 0}}},
      {"a line that does not reach it", {{20, -10, 20, 10}, {50, 5, 50, 10}}, 30, {{0, 0, 100, 0}}},
      {"crossings at the ends", {{0, -10, 0, 10}, {100, -10, 100, 10}}, 30, {}},
  };
  for (const Case& c : cases) {
    ExtendFixture f;
    f.Line({0, 0, 100, 0});
    for (const Seg& s : c.crossers) f.Line(s);
    f.cmd(ID_CUT_MIDDLE);
    EXPECT_EQ(f.prompt(), 462);
    f.click(c.clickX, 0);
    // Keeps the lines lying on y = 0, which drops the crossers, whose ends are off that axis.
    std::vector<tagBLINE> pieces;
    for (const tagBLINE& l : f.LiveLines())
      if (l.p1.y == 0 && l.p2.y == 0) pieces.push_back(l);
    // Crossings at both ends leave nothing of the line: it is refused.
    if (c.want.empty()) {
      ExpectLines(pieces, {{0, 0, 100, 0}}, c.what);
      continue;
    }
    ExpectLines(pieces, c.want, c.what);
  }
}

TEST(CutMiddle, StripModeStartsTheTwoBaseCommands) {
  struct Case {
    int mode;
    int command;
    int prompt;
  } cases[] = {
      {0, ID_CUT_MIDDLE, 462}, {1, ID_CUT_MIDDLE_TWO_FIGURES, 463}, {2, ID_TRIM_BOTH_ENDS, 460}};
  for (const Case& c : cases) {
    ExtendFixture f;
    f.s.settings.edit.CutMiddleMode = c.mode;
    f.cmd(ID_CUT_MIDDLE);
    // The current command is read only after the pump, so a follow-up command that is queued
    // rather than run at once has taken over by then.
    f.h.pump();
    EXPECT_EQ(f.h.command(), c.command) << c.mode;
    EXPECT_EQ(f.prompt(), c.prompt) << c.mode;
  }
}

// ---- 2点中取り and 両端取り ------------------------------------------------------------------------

TEST(TwoBases, LinesBetweenBaseFiguresAndPoints) {
  // The trim moves both ends to the bases, so it can lengthen too: 40 to 60 becomes 0 to 100. The
  // cut needs both crossings on the line itself: with a base at x = 170 and a line ending at 100,
  // nothing changes.
  struct Case {
    const char* what;
    int command;
    std::vector<Seg> bases;  // empty: two point bases at (30, 20) and (70, 20)
    Seg line;
    std::vector<Seg> want;
  } cases[] = {
      {"cut between two base lines",
       ID_CUT_MIDDLE_TWO_FIGURES,
       {{30, -50, 30, 50}, {70, -50, 70, 50}},
       {0, 0, 100, 0},
       {{0, 0, 30, 0}, {70, 0, 100, 0}}},
      {"keep between two base lines",
       ID_TRIM_BOTH_ENDS,
       {{30, -50, 30, 50}, {70, -50, 70, 50}},
       {0, 0, 100, 0},
       {{30, 0, 70, 0}}},
      {"keep extends a short line to the bases",
       ID_TRIM_BOTH_ENDS,
       {{0, -50, 0, 50}, {100, -50, 100, 50}},
       {40, 0, 60, 0},
       {{0, 0, 100, 0}}},
      {"cut between two points' feet",
       ID_CUT_MIDDLE_TWO_FIGURES,
       {},
       {0, 0, 100, 0},
       {{0, 0, 30, 0}, {70, 0, 100, 0}}},
      {"keep between two points' feet", ID_TRIM_BOTH_ENDS, {}, {0, 0, 100, 0}, {{30, 0, 70, 0}}},
      {"cut refused when a base misses the line",
       ID_CUT_MIDDLE_TWO_FIGURES,
       {{30, -50, 30, 50}, {170, -50, 170, 50}},
       {0, 0, 100, 0},
       {{0, 0, 100, 0}}},
  };
  for (const Case& c : cases) {
    ExtendFixture f;
    for (const Seg& b : c.bases) f.Line(b);
    f.Line(c.line);
    f.cmd(c.command);
    if (c.bases.empty()) {
      f.click(30, 20);
      f.click(70, 20);
    } else {
      // The bases are clicked at y = 40, inside their span of -50 to 50 and away from the line on
      // y = 0 that is clicked last.
      f.click(c.bases[0].x1, 40);
      f.click(c.bases[1].x1, 40);
    }
    EXPECT_EQ(f.step(), 3) << c.what;
    f.click((c.line.x1 + c.line.x2) / 2, 0);
    std::vector<tagBLINE> pieces;
    for (const tagBLINE& l : f.LiveLines())
      if (l.p1.y == 0 && l.p2.y == 0) pieces.push_back(l);
    ExpectLines(pieces, c.want, c.what);
  }
}

TEST(TwoBases, FullCircleKeepsOrLosesTheClickedPart) {
  // Bases x = -20 and x = 20 meet the circle of radius 50 at 66.42 and
  // 113.58 degrees above the centre (the crossings nearest the clicks).
  const double a = Deg(std::sqrt(50.0 * 50 - 400), 20);
  // With a = 66.42 the part around the top spans 180 - 2a = 47.16 degrees. The cut keeps the rest,
  // starting at 113.58 with a sweep of 312.84; the trim keeps the top, starting at 66.42. A full
  // circle therefore gives one arc in both cases.
  struct Case {
    int command;
    double start, sweep;
  } cases[] = {{ID_CUT_MIDDLE_TWO_FIGURES, 180 - a, 360 - (180 - 2 * a)},
               {ID_TRIM_BOTH_ENDS, a, 180 - 2 * a}};
  for (const Case& c : cases) {
    ExtendFixture f;
    f.Line({-20, -100, -20, 100});
    f.Line({20, -100, 20, 100});
    f.Arc(0, 0, 50, 0, 360);
    f.cmd(c.command);
    f.click(-20, 80);
    f.click(20, 80);
    f.click(0, 50);
    const auto circles = f.LiveCircles();
    ASSERT_EQ(circles.size(), 1u) << c.command;
    EXPECT_TRUE(Near(circles[0].start, c.start)) << c.command << " " << circles[0].start;
    EXPECT_TRUE(Near(circles[0].sweep, c.sweep)) << c.command << " " << circles[0].sweep;
  }
}

TEST(TwoBases, DraggedLineTreatsEveryCrossedFigureInOneUndoStep) {
  ExtendFixture f;
  f.Line({30, -50, 30, 50});
  f.Line({70, -50, 70, 50});
  f.Line({0, 0, 100, 0});
  f.Line({0, 10, 100, 10});
  f.Arc(50, 30, 5, 0, 360);  // above the dragged line: untouched
  const auto before = f.Snap();
  const int steps = f.doc.UndoStepCounter();
  f.cmd(ID_TRIM_BOTH_ENDS);
  f.click(30, 40);
  f.click(70, 40);
  f.Fence(50, -5, 50, 12);
  std::vector<tagBLINE> pieces;
  for (const tagBLINE& l : f.LiveLines())
    if (l.p1.y == l.p2.y) pieces.push_back(l);
  ExpectLines(pieces, {{30, 0, 70, 0}, {30, 10, 70, 10}}, "fence");
  EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1);
  f.back();
  EXPECT_EQ(f.Snap(), before);
}

TEST(TwoBases, StepBackTakesTheLastBaseOff) {
  ExtendFixture f;
  f.Line({30, -50, 30, 50});
  f.Line({70, -50, 70, 50});
  f.cmd(ID_CUT_MIDDLE_TWO_FIGURES);
  f.click(30, 40);
  f.click(70, 40);
  EXPECT_EQ(f.step(), 3);
  EXPECT_EQ(f.s.selection.lists.marks.size(), 2u);
  // No figure has been changed yet, so stepping back takes off the picked bases one at a time,
  // where after an edit it would undo that edit.
  f.back();
  EXPECT_EQ(f.step(), 2);
  EXPECT_EQ(f.s.selection.lists.marks.size(), 1u);
  EXPECT_EQ(f.prompt(), 463);
  f.back();
  EXPECT_EQ(f.step(), 1);
  EXPECT_TRUE(f.s.selection.lists.marks.empty());
}

// ---- every command: one undo step, a failed store changes nothing --------------------------------

struct Script {
  const char* what;
  std::function<void(ExtendFixture&)> setup;
  std::function<void(ExtendFixture&)> run;
};

std::vector<Script> EditScripts() {
  return {
      {"extend a polyline segment",
       [](ExtendFixture& f) {
         f.Line({100, -50, 100, 50});
         f.Polyline({{0, 60}, {0, 0}, {80, 0}}, f.doc.NewGroup());
       },
       [](ExtendFixture& f) {
         f.cmd(ID_EXTEND_LINE);
         f.click(100, 20);
         f.click(40, 0);
       }},
      {"extend two segments of one polyline across a fence",
       [](ExtendFixture& f) {
         f.Line({100, -50, 100, 50});
         f.Polyline({{0, 0}, {80, 0}, {80, 10}, {0, 10}}, f.doc.NewGroup());
       },
       [](ExtendFixture& f) {
         f.cmd(ID_EXTEND_LINE);
         f.click(100, 40);
         f.Fence(50, -5, 50, 15);
       }},
      {"extend an arc",
       [](ExtendFixture& f) {
         f.Line({-100, -30, 100, -30});
         f.Arc(0, 0, 50, 0, 90);
       },
       [](ExtendFixture& f) {
         f.cmd(ID_EXTEND_LINE);
         f.click(90, -30);
         // The click is 0.2 radians, about 11.5 degrees, along the arc and so nearer its start,
         // which is the end that moves to the base.
         f.click(50 * std::cos(0.2), 50 * std::sin(0.2));
       }},
      {"one-point cut of a polyline segment",
       [](ExtendFixture& f) {
         f.Polyline({{0, 60}, {0, 0}, {100, 0}}, f.doc.NewGroup());
         f.Line({20, -10, 20, 10});
         f.Line({50, -10, 50, 10});
       },
       [](ExtendFixture& f) {
         f.cmd(ID_CUT_MIDDLE);
         f.click(30, 0);
       }},
      {"two-point cut of a full circle",
       [](ExtendFixture& f) {
         f.Line({-20, -100, -20, 100});
         f.Line({20, -100, 20, 100});
         f.Arc(0, 0, 50, 0, 360);
       },
       [](ExtendFixture& f) {
         f.cmd(ID_CUT_MIDDLE_TWO_FIGURES);
         f.click(-20, 80);
         f.click(20, 80);
         f.click(0, 50);
       }},
      {"trim both ends of a line",
       [](ExtendFixture& f) {
         f.Line({30, -50, 30, 50});
         f.Line({70, -50, 70, 50});
         f.Line({0, 0, 100, 0});
       },
       [](ExtendFixture& f) {
         f.cmd(ID_TRIM_BOTH_ENDS);
         f.click(30, 40);
         f.click(70, 40);
         f.click(50, 0);
       }},
  };
}

TEST(ExtendCommands, EachEditIsOneUndoStepThatUndoRestoresAndRedoRepeats) {
  for (const Script& c : EditScripts()) {
    ExtendFixture f;
    c.setup(f);
    const auto before = f.Snap();
    const int steps = f.doc.UndoStepCounter();
    c.run(f);
    EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1) << c.what;
    const auto after = f.Snap();
    // Guards against a script that changes nothing, for which the undo and redo comparisons below
    // would pass without proving anything.
    EXPECT_NE(after, before) << c.what;
    f.doc.UndoStep(false);
    EXPECT_EQ(f.Snap(), before) << c.what;
    f.doc.OnEditRedo();
    EXPECT_EQ(f.Snap(), after) << c.what;
  }
}

TEST(ExtendLine, AFenceOverTwoSegmentsOfOnePolylineExtendsBoth) {
  ExtendFixture f;
  f.Line({100, -50, 100, 50});
  const int g = f.doc.NewGroup();
  const int p = f.Polyline({{0, 0}, {80, 0}, {80, 10}, {0, 10}}, g);
  f.cmd(ID_EXTEND_LINE);
  f.click(100, 40);
  f.Fence(50, -5, 50, 15);
  EXPECT_LT(f.doc.m_Polylines[p].head.state, 0);
  // The first extension dissolves the polyline while its other crossed segment is still waiting,
  // and that one must be extended all the same. The short side at x = 80 was not crossed, so it
  // stays where it was as a separate line.
  ExpectLines(f.LiveLines(), {{100, -50, 100, 50}, {0, 0, 100, 0}, {80, 0, 80, 10}, {100, 10, 0, 10}},
              "both extended");
}

TEST(ExtendCommands, AFailedStoreTakesThePiecesBackAndKeepsTheOriginal) {
  for (const Script& c : EditScripts()) {
    ExtendFixture f;
    c.setup(f);
    // Every second record cannot be stored: a figure cut into two pieces
    // fails on its second, a single piece on the first of the next edit.
    int calls = 0;
    // Line and circle stores share one counter, and -1 is what a failed append returns. The lambda
    // holds references to calls and f, which both live until the end of this round.
    f.ext.Hooks().appendLine = [&](const tagFIGLINE& r) {
      return ++calls % 2 == 0 ? -1 : f.doc.AppendLine(&r);
    };
    f.ext.Hooks().appendCircle = [&](const tagFIGCIRC& r) {
      return ++calls % 2 == 0 ? -1 : f.doc.AppendCircle(&r);
    };
    // The next store counts up to 2, which is even, and fails; a further one would be number 3 and
    // succeed. In the fence script the drawing must still end up unchanged, so one failure has to
    // void the whole drag.
    calls = 1;  // the first store fails
    const auto before = f.Snap();
    const int lines = f.doc.m_Lines.Count(), circles = f.doc.m_Circles.Count();
    const int steps = f.doc.UndoStepCounter();
    c.run(f);
    EXPECT_EQ(f.Snap(), before) << c.what;
    // The raw count includes dead records, so an equal count means that no leftover record was
    // added, which a look at the live lines would not show.
    EXPECT_EQ(f.doc.m_Lines.Count(), lines) << c.what;
    EXPECT_EQ(f.doc.m_Circles.Count(), circles) << c.what;
    EXPECT_EQ(f.doc.UndoStepCounter(), steps) << c.what;
  }
  // Two pieces: the first is stored, the second fails; the first goes again.
  ExtendFixture f;
  f.Line({0, 0, 100, 0});
  f.Line({20, -10, 20, 10});
  f.Line({50, -10, 50, 10});
  int calls = 0;
  f.ext.Hooks().appendLine = [&](const tagFIGLINE& r) {
    return ++calls == 2 ? -1 : f.doc.AppendLine(&r);
  };
  const auto before = f.Snap();
  const int lines = f.doc.m_Lines.Count();
  f.cmd(ID_CUT_MIDDLE);
  f.click(30, 0);
  // Proves that both stores were tried: piece 0 to 20 went in and piece 50 to 100 was refused.
  // Without this, a command that gave up before storing anything would pass the checks below.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(f.Snap(), before);
  EXPECT_EQ(f.doc.m_Lines.Count(), lines);
}

// ---- the context entries ----------------------------------------------------------------------

TEST(ExtendContext, EntriesChangeTheContextFigureAndResumeTheCommand) {
  // The figure and the point on it are set beforehand, so just the bases are clicked. For the
  // extension the point picks the side that stays: 10 keeps 0 to 30. In the two-point cut the same
  // point lies outside the bases, yet the part from 30 to 70 is what goes. The one-point cut needs
  // no click at all.
  struct Case {
    const char* what;
    int entry;
    int baseClicks;
    tagBPOINT at;
    std::vector<Seg> want;
  } cases[] = {
      {"extend the context line",
       ID_EXTEND_PICKED,
       1,
       {10, 0},
       {{30, -50, 30, 50}, {70, -50, 70, 50}, {0, 0, 30, 0}}},
      {"two-point cut of the context line",
       ID_CUT_MIDDLE_PICKED,
       2,
       {10, 0},
       {{30, -50, 30, 50}, {70, -50, 70, 50}, {0, 0, 30, 0}, {70, 0, 100, 0}}},
      {"one-point cut of the context line",
       32921,
       0,
       {50, 0},
       {{30, -50, 30, 50}, {70, -50, 70, 50}, {0, 0, 30, 0}, {70, 0, 100, 0}}},
  };
  for (const Case& c : cases) {
    ExtendFixture f;
    f.Line({30, -50, 30, 50});
    f.Line({70, -50, 70, 50});
    const int line = f.Line({0, 0, 100, 0});
    f.s.settings.edit.ExtendLength = 7;  // not used by the context entry
    // Starts an ordinary command first, so there is something to return to when the context entry
    // is done.
    f.cmd(ID_TWO_POINT_LINE);
    // Runs commands sent through the host straight away; without it the return to the earlier
    // command would not show up in the last check. It has to be in place before the entry starts,
    // as an entry without base clicks finishes at once.
    f.h.host.onSend = [&f](int id) { f.cmd(id); };
    const int steps = f.doc.UndoStepCounter();
    f.ext.SetContextFigure(FIG_LINE, line, c.at);
    f.cmd(c.entry);
    if (c.baseClicks >= 1) {
      EXPECT_EQ(f.h.command(), c.entry) << c.what;
      f.click(30, 40);
    }
    if (c.baseClicks >= 2) f.click(70, 40);
    ExpectLines(f.LiveLines(), c.want, c.what);
    EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1) << c.what;
    EXPECT_EQ(f.h.command(), ID_TWO_POINT_LINE) << c.what;
  }
}

// Elliptic arcs work in their circle space; the crossings come from the
// ellipse's outline approximation, hence the looser tolerance.
TEST(ExtendCommands, EllipticArcsByCommand) {
  // The angles equal those of the circle test because the ratio squeezes y alone: x = 20 still
  // belongs to 66.42 degrees on the circle of radius 50, and x = 30 to 53.13.
  const double a = Deg(std::sqrt(50.0 * 50 - 400), 20);
  struct Case {
    const char* what;
    int command;
    double sweepIn;
    double start, sweep;
  } cases[] = {
      {"extend an elliptic arc to a crossing base", ID_EXTEND_LINE, 90, 0, 53.130102354},
      {"two-point cut of a full ellipse", ID_CUT_MIDDLE_TWO_FIGURES, 360, 180 - a,
       360 - (180 - 2 * a)},
      {"trim both ends of a full ellipse", ID_TRIM_BOTH_ENDS, 360, a, 180 - 2 * a},
  };
  for (const Case& c : cases) {
    ExtendFixture f;
    tagFIGELLIPSE e;
    f.doc.FillFigHeadLinked(&e.head, 0);
    e.head.state = 1;
    e.arc = {0, 0, 50, 0, c.sweepIn};
    e.ratio = 0.5;
    f.doc.AppendEllipse(&e, true);
    f.cmd(c.command);
    if (c.command == ID_EXTEND_LINE) {
      f.Line({30, -100, 30, 100});
      f.click(30, 80);
      const double t = 20 * M_PI / 180.0;
      // The click must lie on the ellipse, so y uses 50 * 0.5 = 25 as its radius: 20 degrees gives
      // about (46.98, 8.55).
      f.click(50 * std::cos(t), 25 * std::sin(t));
    } else {
      f.Line({-20, -100, -20, 100});
      f.Line({20, -100, 20, 100});
      f.click(-20, 80);
      f.click(20, 80);
      f.click(0, 25);
    }
    int live = -1, count = 0;
    for (int i = 0; i < f.doc.m_Ellipses.Count(); ++i)
      if (f.doc.m_Ellipses[i].head.state >= 0) live = i, ++count;
    ASSERT_EQ(count, 1) << c.what;
    // Index 0 is the original ellipse, so the live one must be a newly stored record and not the
    // old one changed in place.
    ASSERT_GT(live, 0) << c.what;
    EXPECT_NEAR(f.doc.m_Ellipses[live].arc.start, c.start, 0.05) << c.what;
    EXPECT_NEAR(f.doc.m_Ellipses[live].arc.sweep, c.sweep, 0.05) << c.what;
  }
}

}  // namespace
}  // namespace tv::cmdtest
