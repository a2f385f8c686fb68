// The envelope and the trim at an intersection driven through the engine:
// merged collinear lines, separate attribute batches, closed wall corners,
// dissolved polylines and their undo, the line-type choice, trimmed and
// extended lines, joined collinear lines, a full circle as base, stepping
// back in a chain and a replacement that cannot be stored.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "cad/commands/trim_commands.h"
#include "cad/engine/pick_list.h"
#include "cad/model/line_view.h"
#include "cad/model/record_ops.h"
#include "cad/session/draw_session.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv::cmdtest {
namespace {

// Adds to the common fixture the trim commands, routed in the constructor so that they are in
// place before a test sends a command or a click, and helpers that build the drawings.
struct TrimFixture : CommandFixture {
  TrimCommands& trims = *s.trimCommands;

  TrimFixture() { Route(trims); }

  // Declared here, this name hides the four-coordinate Line of CommandFixture, so tests pass a Seg
  // in braces. Colour and line type are written into the record after it is stored, and the index
  // returned stays usable for m_Lines.
  int Line(const Seg& s, int colour = 1, int lineType = 0) {
    const tagBLINE l{{s.x1, s.y1}, {s.x2, s.y2}};
    const int i = doc.AppendLineGeom(&l, 0);
    doc.m_Lines[i].head.color = static_cast<std::uint8_t>(colour);
    doc.m_Lines[i].head.lineType = static_cast<std::uint8_t>(lineType);
    return i;
  }
  // A polyline (in group `group` when > 0) with its segment lines.
  int Polyline(const std::vector<tagBPOINT>& pts, int group = 0) {
    tagFIGPOLY rec;
    doc.FillFigHeadLinked(&rec.head, group);
    rec.head.state = 1;
    rec.head.color = 1;
    // There are no segment lines yet; ExplodePolyline makes them once the record is stored.
    rec.firstSegment = -1;
    const int p = doc.AppendPolyline(static_cast<int>(pts.size()), &rec, pts.data());
    doc.ExplodePolyline(p);
    // Membership is added last because it needs the index that AppendPolyline returned. The group
    // must already exist, so tests call NewGroup first.
    if (group > 0) FigGroupAddMember(FIG_POLYLINE, doc.GetGroupByNumber(group), p);
    return p;
  }
  // The two points are opposite corners of the area. The edit is made by the second click, so
  // tests can check the drawing straight after this call.
  void Envelope(double x1, double y1, double x2, double y2) {
    cmd(ID_ENVELOPE);
    click(x1, y1);
    click(x2, y2);
  }
};

// ---- envelope -------------------------------------------------------------------------------

TEST(EnvelopeMergeCollinear, SpansTheFarthestPairOfEnds) {
  // Covers an overlap, the same overlap with both lines reversed, one line inside the other, and a
  // diagonal pair. The diagonal pair has a gap from 10 to 20 and still gives one line from 0 to
  // 30, so the function does not test whether the lines touch. That is left to its caller, as the
  // case of collinear lines apart shows in the next test.
  struct Case {
    Seg a, b, want;
  } cases[] = {
      {{0, 0, 60, 0}, {40, 0, 100, 0}, {0, 0, 100, 0}},
      {{60, 0, 0, 0}, {100, 0, 40, 0}, {0, 0, 100, 0}},
      {{0, 0, 100, 0}, {20, 0, 30, 0}, {0, 0, 100, 0}},
      {{0, 0, 10, 10}, {30, 30, 20, 20}, {0, 0, 30, 30}},
  };
  for (const Case& c : cases) {
    const tagBLINE a{{c.a.x1, c.a.y1}, {c.a.x2, c.a.y2}};
    const tagBLINE b{{c.b.x1, c.b.y1}, {c.b.x2, c.b.y2}};
    tagBLINE out{};
    EnvelopeMergeCollinear(a, b, &out);
    EXPECT_TRUE(SameSeg(out, c.want)) << c.a.x1 << " " << c.b.x1;
  }
}

// Each case runs in a fresh drawing over the same area, -50 to 50 both ways. In the last one the
// line at y = 10 is crossed at x = -10 and x = 15 and shrinks to that span. The short line at x =
// 0 starts at y = 20 and never reaches it, and the two long uprights run on past the area and keep
// their full length.
TEST(Envelope, LinesInTheAreaByCase) {
  struct In {
    Seg s;
    int colour;
    int type;
  };
  struct Case {
    const char* what;
    std::vector<In> lines;
    int lineTypes;
    std::vector<Seg> want;
  } cases[] = {
      {"collinear overlapping lines become one",
       {{{-40, 0, 10, 0}, 1, 0}, {{0, 0, 40, 0}, 1, 0}},
       1,
       {{-40, 0, 40, 0}}},
      {"collinear touching lines become one",
       {{{-40, 0, 0, 0}, 1, 0}, {{0, 0, 40, 0}, 1, 0}},
       1,
       {{-40, 0, 40, 0}}},
      {"collinear lines apart stay",
       {{{-40, 0, -5, 0}, 1, 0}, {{5, 0, 40, 0}, 1, 0}},
       1,
       {{-40, 0, -5, 0}, {5, 0, 40, 0}}},
      {"a lone line stays", {{{-40, 0, 40, 0}, 1, 0}}, 1, {{-40, 0, 40, 0}}},
      {"other colours are never cut against each other",
       {{{-100, 0, 100, 0}, 1, 0}, {{0, -100, 0, 100}, 2, 0}},
       1,
       {{-100, 0, 100, 0}, {0, -100, 0, 100}}},
      {"solid lines only leaves dashed lines",
       {{{-40, 0, 10, 0}, 1, 1}, {{0, 0, 40, 0}, 1, 1}},
       1,
       {{-40, 0, 10, 0}, {0, 0, 40, 0}}},
      {"every line type takes dashed lines",
       {{{-40, 0, 10, 0}, 1, 1}, {{0, 0, 40, 0}, 1, 1}},
       2,
       {{-40, 0, 40, 0}}},
      // Crossings of a line wholly inside are taken along the line, not
      // by their distance from the drawing's origin.
      {"a line inside spans its first to last crossing along it",
       {{{-20, 10, 20, 10}, 1, 0},
        {{-10, -200, -10, 200}, 1, 0},
        {{15, -200, 15, 200}, 1, 0},
        {{0, 20, 0, 30}, 1, 0}},
       1,
       {{-10, 10, 15, 10}, {-10, -200, -10, 200}, {15, -200, 15, 200}, {0, 20, 0, 30}}},
  };
  for (const Case& c : cases) {
    TrimFixture f;
    for (const In& l : c.lines) f.Line(l.s, l.colour, l.type);
    // With 1 the two lines of type 1 stay as they are; with 2 they merge into one from -40 to 40.
    f.s.settings.edit.EnvelopeLineTypes = c.lineTypes;
    f.Envelope(-50, -50, 50, 50);
    ExpectLines(f.LiveLines(), c.want, c.what);
  }
}

// The outer walls end 5 short of (0, 0) and are extended to it, while the inner walls overshoot
// (10, 10) by 12 and are cut back. The far ends at 100 lie outside the area and must not move.
TEST(Envelope, LCornerOfDoubleWallsClosesWithinTheArea) {
  TrimFixture f;
  f.Line({100, 0, 5, 0});  // outer walls stop short of the corner
  f.Line({0, 100, 0, 5});
  f.Line({100, 10, -2, 10});  // inner walls cross
  f.Line({10, 100, 10, -2});
  const auto before = f.Snap();
  f.Envelope(-20, -20, 50, 50);
  ExpectLines(f.LiveLines(), {{100, 0, 0, 0}, {0, 100, 0, 0}, {100, 10, 10, 10}, {10, 100, 10, 10}},
              "corner");
  // One undo step takes it all back.
  f.doc.UndoStep(false);
  EXPECT_EQ(f.Snap(), before);
}

// Only the first segment merges with the free line, from -40 to 40. The second, from (10, 0) to
// (10, 100), has to live on whole as a free line, since its polyline is gone.
TEST(Envelope, TouchedPolylineIsDissolvedAndUndoRestoresIt) {
  TrimFixture f;
  const int g = f.doc.NewGroup();
  f.Polyline({{-40, 0}, {10, 0}, {10, 100}}, g);
  f.Line({0, 0, 40, 0});
  const auto before = f.Snap();
  f.Envelope(-50, -20, 50, 20);
  // A negative state marks a deleted record. The record keeps its place in the array, so index 0
  // can still be read and undo can bring it back.
  EXPECT_LT(f.doc.m_Polylines[0].head.state, 0);
  ExpectLines(f.LiveLines(), {{-40, 0, 40, 0}, {10, 0, 10, 100}}, "dissolved");
  f.doc.UndoStep(false);
  EXPECT_EQ(f.Snap(), before);
}

// The envelope takes over nCommand until its second click and then hands it back. Both clicks must
// go to the envelope alone: had the line command seen them, an extra line would show up in the
// drawing.
TEST(Envelope, OneShotOverARunningCommandGivesTheDrawingBackToIt) {
  TrimFixture f;
  f.Line({-40, 0, 10, 0});
  f.Line({0, 0, 40, 0});
  f.cmd(ID_TWO_POINT_LINE);
  f.cmd(ID_ENVELOPE_LINES);
  EXPECT_EQ(f.engine.nCommand, ID_ENVELOPE_LINES);
  f.click(-50, -50);
  f.click(50, 50);
  ExpectLines(f.LiveLines(), {{-40, 0, 40, 0}}, "one-shot");
  EXPECT_EQ(f.engine.nCommand, ID_TWO_POINT_LINE);
}

TEST(Envelope, FailedStoreLeavesTheDrawingAsItWas) {
  TrimFixture f;
  f.Line({100, 0, 5, 0});
  f.Line({0, 100, 0, 5});
  f.Line({100, 10, -2, 10});
  f.Line({10, 100, 10, -2});
  const auto before = f.Snap();
  const int steps = f.doc.UndoStepCounter();
  int calls = 0;
  // Stores the first two replacements and fails on the third, so the command has to take back work
  // it has already done.
  f.trims.Hooks().appendLine = [&](const tagFIGLINE& rec) {
    return ++calls == 3 ? -1 : f.doc.AppendLine(&rec);
  };
  f.Envelope(-20, -20, 50, 50);
  EXPECT_EQ(f.Snap(), before);
  // Count includes deleted records, so 4 means the two stored replacements were removed again and
  // not merely marked as deleted.
  EXPECT_EQ(f.doc.m_Lines.Count(), 4);
  // A failed edit must not leave an empty step behind, or the user's next undo would seem to do
  // nothing.
  EXPECT_EQ(f.doc.UndoStepCounter(), steps);
}

// ---- trim -----------------------------------------------------------------------------------

struct Click {
  // A click does two jobs: it picks the figure, and its position on that figure tells which side
  // of the crossing is kept.
  double x, y;
};

// In the first case the lines cross at (50, 0). The click at x = 20 keeps 0 to 50 and the click at
// y = 30 keeps the upper half. In the second the line ends at 40 and grows to 50, while the click
// at y = -30 keeps the lower half of the other. Parallel lines have no crossing, and one line
// clicked twice has no partner, so both stay unchanged.
TEST(Trim, PairsOfLinesByCase) {
  struct Case {
    const char* what;
    std::vector<Seg> lines;
    std::vector<Click> clicks;
    std::vector<Seg> want;
  } cases[] = {
      {"two crossing lines keep the clicked parts",
       {{0, 0, 100, 0}, {50, -50, 50, 50}},
       {{20, 0}, {50, 30}},
       {{0, 0, 50, 0}, {50, 0, 50, 50}}},
      {"a line short of another is extended to it",
       {{0, 0, 40, 0}, {50, -50, 50, 50}},
       {{20, 0}, {50, -30}},
       {{0, 0, 50, 0}, {50, 0, 50, -50}}},
      {"collinear lines with a gap are joined",
       {{0, 0, 40, 0}, {60, 0, 100, 0}},
       {{20, 0}, {80, 0}},
       {{0, 0, 100, 0}}},
      {"parallel lines apart stay",
       {{0, 0, 40, 0}, {0, 10, 40, 10}},
       {{20, 0}, {20, 10}},
       {{0, 0, 40, 0}, {0, 10, 40, 10}}},
      {"the same line twice changes nothing", {{0, 0, 40, 0}}, {{20, 0}, {30, 0}}, {{0, 0, 40, 0}}},
  };
  for (const Case& c : cases) {
    TrimFixture f;
    for (const Seg& s : c.lines) f.Line(s);
    f.cmd(ID_TRIM);
    for (const Click& k : c.clicks) f.click(k.x, k.y);
    ExpectLines(f.LiveLines(), c.want, c.what);
  }
}

// Colours 3 and 5 differ so that the joined line shows which of the two it took its attributes
// from.
TEST(Trim, JoinedLineTakesTheFirstLinesAttributes) {
  TrimFixture f;
  f.Line({0, 0, 40, 0}, 3);
  f.Line({60, 0, 100, 0}, 5);
  f.cmd(ID_TRIM);
  f.click(20, 0);
  f.click(80, 0);
  int live = -1;
  // The joined line is looked up by its state, so the test does not depend on the index it was
  // stored at.
  for (int i = 0; i < f.doc.m_Lines.Count(); ++i)
    if (f.doc.m_Lines[i].head.state >= 0) live = i;
  ASSERT_GE(live, 0);
  EXPECT_EQ(f.doc.m_Lines[live].head.color, 3);
}

// The second click lands on the circle next to (10, 0), and the first line grows from 20 to 10 to
// meet it. The third click picks only a line: the circle is still the base, so that line grows
// down to (0, 10).
TEST(Trim, FullCircleStaysAsBaseForTheNextLines) {
  TrimFixture f;
  const tagBCIRC c{0, 0, 10, 0, 360};
  f.doc.AppendCircleGeom(0, &c);
  f.Line({20, 0, 50, 0});
  f.Line({0, 20, 0, 50});
  f.cmd(ID_TRIM);
  f.click(40, 0);
  f.click(10, 0.5);
  f.click(0, 40);
  ExpectLines(f.LiveLines(), {{10, 0, 50, 0}, {0, 10, 0, 50}}, "base circle");
  const auto circles = f.LiveCircles();
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_DOUBLE_EQ(circles[0].sweep, 360);
  // The array still holds a single record, so the circle was left alone and not replaced by an
  // equal copy.
  EXPECT_EQ(f.doc.m_Circles.Count(), 1);
}

TEST(Trim, ArcIsCutAtItsCrossingWithALine) {
  TrimFixture f;
  const tagBCIRC c{0, 0, 10, 0, 180};
  f.doc.AppendCircleGeom(0, &c);
  f.Line({-20, 5, 20, 5});
  f.cmd(ID_TRIM);
  f.click(0, 10);  // the top of the arc, between its crossings
  f.click(15, 5);
  const auto circles = f.LiveCircles();
  ASSERT_EQ(circles.size(), 1u);
  // The line meets the arc at 30 and 150 degrees; the crossing nearest the
  // line's click is at 30, and the arc keeps the side of its click.
  EXPECT_NEAR(circles[0].start, 30, 1e-6);
  // The arc now runs from 30 to its old end at 180, which holds the click at 90. The other
  // crossing, at 150, lies inside that part and makes no cut.
  EXPECT_NEAR(circles[0].sweep, 150, 1e-6);
}

// The third click trims the line at y = 40 against the piece the first trim kept, (50, 0) to (50,
// 50), which it meets at (50, 40). Stepping back must undo that trim alone and leave the chain
// ready for another line.
TEST(Trim, BackAfterTwoTrimsUndoesTheSecondOnly) {
  TrimFixture f;
  f.Line({0, 0, 100, 0});
  f.Line({50, -50, 50, 50});
  f.Line({0, 40, 100, 40});
  f.cmd(ID_TRIM);
  f.click(20, 0);
  f.click(50, 30);
  // Taken between the two trims; it is the state that stepping back has to reach.
  const auto afterFirst = f.Snap();
  f.click(20, 40);
  EXPECT_EQ(f.step(), 4);
  f.back();
  EXPECT_EQ(f.step(), 3);
  EXPECT_EQ(f.Snap(), afterFirst);
  // The first trim's piece is the earlier figure again.
  ASSERT_EQ(f.s.selection.lists.lines.size(), 1u);
  EXPECT_TRUE(SameSeg(f.s.selection.lists.lines[0].line, {50, 0, 50, 50}));
}

// Only the first of the three segments is clicked. The other two must come out as free lines of
// full length, and the group the polyline belonged to must take them in.
TEST(Trim, PolylineSegmentDissolvesThePolylineIntoItsGroup) {
  TrimFixture f;
  const int g = f.doc.NewGroup();
  const int p = f.Polyline({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, g);
  f.Line({50, -50, 50, 50});
  const auto before = f.Snap();
  f.cmd(ID_TRIM);
  f.click(20, 0);
  f.click(50, 30);
  EXPECT_LT(f.doc.m_Polylines[p].head.state, 0);
  ExpectLines(f.LiveLines(),
              {{0, 0, 50, 0}, {100, 0, 100, 100}, {100, 100, 0, 100}, {50, 0, 50, 50}},
              "dissolved");
  tagFIGGROUP* group = f.doc.GetGroupByNumber(g);
  for (int i = 0; i < f.doc.m_Lines.Count(); ++i) {
    const tagFIGLINE& l = f.doc.m_Lines[i];
    // Replaced records stay in the array with a negative state, so they are skipped here.
    if (l.head.state < 0) continue;
    if (SameSeg(l.line, {100, 0, 100, 100})) {
      EXPECT_TRUE(FigGroupHasMember(group, i, FIG_LINE));
    }
  }
  f.doc.UndoStep(false);
  EXPECT_EQ(f.Snap(), before);
}

// Both clicks land on segments of the same polyline. Dissolving it must give a free line for each
// of them to be replaced, so that neither original is left beside its trimmed piece.
TEST(Trim, TwoSegmentsOfOnePolylineAreBothReplacedAndUndoRedoRestoreEach) {
  TrimFixture f;
  const int g = f.doc.NewGroup();
  // The first and the last segment cross at (50, 0).
  const int p = f.Polyline({{0, 0}, {100, 0}, {50, 50}, {50, -50}}, g);
  const auto before = f.Snap();
  const int steps = f.doc.UndoStepCounter();
  f.cmd(ID_TRIM);
  f.click(20, 0);
  f.click(50, 30);
  // Dissolving the polyline and cutting both segments share one undo step.
  EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1);
  EXPECT_LT(f.doc.m_Polylines[p].head.state, 0);
  ExpectLines(f.LiveLines(), {{0, 0, 50, 0}, {100, 0, 50, 50}, {50, 50, 50, 0}}, "both cut");
  tagFIGGROUP* group = f.doc.GetGroupByNumber(g);
  for (int i = 0; i < f.doc.m_Lines.Count(); ++i) {
    const tagFIGLINE& l = f.doc.m_Lines[i];
    if (l.head.state < 0) continue;
    // The link in the record and the group's own member list are separate and have to agree, so
    // both are checked.
    EXPECT_EQ(l.head.link, g);
    if (SameSeg(l.line, {100, 0, 50, 50})) {
      EXPECT_TRUE(FigGroupHasMember(group, i, FIG_LINE));
    }
  }
  const auto after = f.Snap();
  f.doc.UndoStep(false);
  EXPECT_EQ(f.Snap(), before);
  f.doc.OnEditRedo();
  EXPECT_EQ(f.Snap(), after);
  // Undoing once more after the redo shows that the redone edit can itself be taken back.
  f.doc.UndoStep(false);
  EXPECT_EQ(f.Snap(), before);
}

TEST(Trim, SecondPieceThatCannotBeStoredLeavesTheDrawingAsItWas) {
  TrimFixture f;
  f.Line({0, 0, 100, 0});
  f.Line({50, -50, 50, 50});
  const auto before = f.Snap();
  const int steps = f.doc.UndoStepCounter();
  int calls = 0;
  // The first piece is stored and the second fails, so the command must remove the first and bring
  // both original lines back.
  f.trims.Hooks().appendLine = [&](const tagFIGLINE& rec) {
    return ++calls == 2 ? -1 : f.doc.AppendLine(&rec);
  };
  f.cmd(ID_TRIM);
  f.click(20, 0);
  f.click(50, 30);
  EXPECT_EQ(f.Snap(), before);
  EXPECT_EQ(f.doc.m_Lines.Count(), 2);
  EXPECT_EQ(f.doc.UndoStepCounter(), steps);
  // The command is back at its first step, so the next click starts a new pair and does not
  // continue from the failed one.
  EXPECT_EQ(f.step(), 1);
}

// The half ellipse is 20 wide and 10 high from its centre. At y = 5 the sine of the parameter is
// 0.5, which gives 30 degrees and x = 20 cos 30 = sqrt(300), about 17.32. The click at (0, 10) is
// at 90 degrees, outside the part that is kept, so here, unlike with the circular arc, the click
// does not mark the side to keep.
TEST(Trim, EllipticArcKeepsThePartFromItsNearerEndToTheCrossing) {
  TrimFixture f;
  tagFIGELLIPSE e;
  f.doc.FillFigHeadLinked(&e.head, 0);
  e.head.state = 1;
  e.arc = {0, 0, 20, 0, 180};
  e.ratio = 0.5;
  f.doc.AppendEllipse(&e, true);
  f.Line({-30, 5, 30, 5});
  f.cmd(ID_TRIM);
  f.click(0, 10);
  f.click(25, 5);
  int live = -1;
  for (int i = 0; i < f.doc.m_Ellipses.Count(); ++i)
    if (f.doc.m_Ellipses[i].head.state >= 0) live = i;
  // The original is at index 0, so a live index above 0 shows that it was replaced by a new
  // record.
  ASSERT_GT(live, 0);
  // The line meets the upper half at 30 degrees of its circle; the arc
  // keeps the part from that crossing to its end at (20, 0).
  EXPECT_NEAR(f.doc.m_Ellipses[live].arc.start, 0, 1e-6);
  EXPECT_NEAR(f.doc.m_Ellipses[live].arc.sweep, 30, 1e-6);
  ExpectLines(f.LiveLines(), {{std::sqrt(300.0), 5, 30, 5}}, "line on the ellipse");
}

// ---- every edit: one undo step that restores the drawing --------------------------------------

TEST(TrimAndEnvelope, EachEditIsOneUndoStepThatRestoresTheDrawingAndRedoRepeatsIt) {
  // The setup runs before the undo counter is read, so it may take any number of steps. The script
  // must make exactly one edit, or the check for one added step fails.
  struct Case {
    const char* what;
    std::function<void(TrimFixture&)> setup;
    std::function<void(TrimFixture&)> script;
  } cases[] = {
      {"envelope closing a corner",
       [](TrimFixture& f) {
         f.Line({100, 0, 5, 0});
         f.Line({0, 100, 0, 5});
         f.Line({100, 10, -2, 10});
         f.Line({10, 100, 10, -2});
       },
       [](TrimFixture& f) { f.Envelope(-20, -20, 50, 50); }},
      {"envelope dissolving a grouped polyline",
       [](TrimFixture& f) {
         f.Polyline({{-40, 0}, {10, 0}, {10, 100}}, f.doc.NewGroup());
         f.Line({0, 0, 40, 0});
       },
       [](TrimFixture& f) { f.Envelope(-50, -20, 50, 20); }},
      {"trim of two crossing lines",
       [](TrimFixture& f) {
         f.Line({0, 0, 100, 0});
         f.Line({50, -50, 50, 50});
       },
       [](TrimFixture& f) {
         f.cmd(ID_TRIM);
         f.click(20, 0);
         f.click(50, 30);
       }},
      {"trim of two polyline segments",
       [](TrimFixture& f) {
         f.Polyline({{0, 0}, {100, 0}, {100, 100}}, f.doc.NewGroup());
         f.Polyline({{50, -50}, {50, 50}, {-20, 50}});
       },
       [](TrimFixture& f) {
         f.cmd(ID_TRIM);
         f.click(20, 0);
         f.click(50, 30);
       }},
      {"envelope over two segments of one polyline",
       [](TrimFixture& f) {
         // This polyline crosses itself inside the area: the upright at x = 10 and the last
         // segment at y = 10 meet at (10, 10).
         f.Polyline({{-40, 0}, {10, 0}, {10, 100}, {-30, 100}, {-30, 10}, {20, 10}},
                    f.doc.NewGroup());
       },
       [](TrimFixture& f) { f.Envelope(-50, -20, 50, 30); }},
      {"trim of two segments of one polyline",
       [](TrimFixture& f) { f.Polyline({{0, 0}, {100, 0}, {50, 50}, {50, -50}}); },
       [](TrimFixture& f) {
         f.cmd(ID_TRIM);
         f.click(20, 0);
         f.click(50, 30);
       }},
      {"trim joining two overlapping segments of one polyline",
       [](TrimFixture& f) { f.Polyline({{0, 0}, {60, 0}, {60, 20}, {40, 20}, {40, 0}, {100, 0}}); },
       [](TrimFixture& f) {
         // The two segments on y = 0 run from 0 to 60 and from 40 to 100 and overlap by 20. The
         // clicks at 20 and 80 lie outside the overlap, so each can pick only one of them.
         f.cmd(ID_TRIM);
         f.click(20, 0);
         f.click(80, 0);
       }},
      {"trim joining collinear lines",
       [](TrimFixture& f) {
         f.Line({0, 0, 40, 0});
         f.Line({60, 0, 100, 0});
       },
       [](TrimFixture& f) {
         f.cmd(ID_TRIM);
         f.click(20, 0);
         f.click(80, 0);
       }},
  };
  for (const Case& c : cases) {
    TrimFixture f;
    c.setup(f);
    const auto before = f.Snap();
    const int steps = f.doc.UndoStepCounter();
    c.script(f);
    EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1) << c.what;
    const auto after = f.Snap();
    // Without this check an edit that changed nothing would pass the undo and redo comparisons
    // below.
    EXPECT_NE(after, before) << c.what;
    f.doc.UndoStep(false);
    EXPECT_EQ(f.Snap(), before) << c.what;
    // Redo makes the same edit again.
    f.doc.OnEditRedo();
    EXPECT_EQ(f.Snap(), after) << c.what;
  }
}

// A line that belongs to no polyline is left alone and the 1 passed in comes back; 0 comes back
// when a polyline was dissolved.
TEST(DissolvePolylineKeepLines, LeavesFreeLinesAndPassesTheFlagOn) {
  TrimFixture f;
  const int p = f.Polyline({{0, 0}, {10, 0}, {10, 10}});
  const int free = f.Line({0, 50, 10, 50});
  EXPECT_EQ(DissolvePolylineKeepLines(f.doc, free, 1), 1);
  int first = 0, end = 0;
  // The range is taken while the polyline is still live. The old segment indices are used again
  // below to find the lines that replaced them.
  ASSERT_TRUE(f.doc.SegmentRange(f.doc.GetPolylineAt(p), &first, &end));
  EXPECT_EQ(DissolvePolylineKeepLines(f.doc, first, 1), 0);
  EXPECT_LT(f.doc.m_Polylines[p].head.state, 0);
  // Each segment is now a live free line along the polyline's points.
  const DocLines lines(f.doc);
  const tagFIGPOLY& poly = f.doc.m_Polylines[p];
  for (int i = first; i < end; ++i) {
    EXPECT_EQ(lines.OwnerOf(i), -1);
    // Maps an old segment index to the free line that took its place. The result has to lie below
    // kSegmentBase to be a plain index into m_Lines.
    const int freed = lines.FreeLineOf(i);
    ASSERT_GE(freed, 0);
    ASSERT_LT(freed, CDrawDoc::kSegmentBase);
    const tagFIGLINE& l = f.doc.m_Lines[freed];
    EXPECT_GE(l.head.state, 0);
    // Segment k joins points k and k + 1, so k = 1 is the line from (10, 0) to (10, 10). The
    // coordinates are compared exactly, because dissolving must not alter them.
    const auto k = static_cast<std::size_t>(i - first);
    EXPECT_EQ(l.line.p1.x, poly.points[k].x);
    EXPECT_EQ(l.line.p1.y, poly.points[k].y);
    EXPECT_EQ(l.line.p2.x, poly.points[k + 1].x);
    EXPECT_EQ(l.line.p2.y, poly.points[k + 1].y);
  }
  // Already dissolved: nothing more.
  EXPECT_EQ(DissolvePolylineKeepLines(f.doc, first, 1), 1);
}

}  // namespace
}  // namespace tv::cmdtest
