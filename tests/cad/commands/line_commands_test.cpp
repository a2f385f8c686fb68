// The line commands driven through the engine: clicks, step back, finish,
// undo, prompts and results.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "cad/model/line_view.h"
#include "cad/model/record_ops.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv::cmdtest {
namespace {

// Absolute tolerance, in drawing units, for coordinates and radii that the commands compute
// exactly. Checks on snapped positions use wider limits of their own.
constexpr double kTol = 1e-6;

// Compares end by end, so the drawing direction counts: the same line with p1 and p2 swapped
// fails. Tests that leave the direction open sort the coordinates with fmin and fmax instead.
void ExpectLine(const tagBLINE& l, double x1, double y1, double x2, double y2) {
  EXPECT_NEAR(l.p1.x, x1, kTol);
  EXPECT_NEAR(l.p1.y, y1, kTol);
  EXPECT_NEAR(l.p2.x, x2, kTol);
  EXPECT_NEAR(l.p2.y, y2, kTol);
}

// ---- two-point line -----------------------------------------------------------------------

struct OffsetCase {
  // These go into linePair[0] and linePair[1] before the command starts; the expected y values
  // follow the same order, so 5,-5 gives y -5 first and then 5.
  double o1, o2;
  // Also the number of entries of y that are read; with one line, y[1] is a filler.
  int lines;
  bool grouped;
  double y[2];  // the lines' y for a line from (0,0) to (100,0)
};

class TwoPointOffsets : public ::testing::TestWithParam<OffsetCase> {};

// Follows one start and end click through the prompts, then checks that the command is back at
// step 1 for the next line. The undo counter is read before the first click, so the difference
// covers the whole click pair, whether it made one line or two.
TEST_P(TwoPointOffsets, OneClickPairIsOneUndoStep) {
  const OffsetCase c = GetParam();
  CommandFixture f;
  f.opts.linePair[0] = c.o1;
  f.opts.linePair[1] = c.o2;
  f.cmd(ID_TWO_POINT_LINE);
  EXPECT_EQ(f.prompt(), 403);
  const int steps = f.doc.UndoStepCounter();
  f.click(0, 0);
  EXPECT_EQ(f.prompt(), 405);
  f.click(100, 0);
  EXPECT_EQ(f.step(), 1);
  const auto lines = f.LiveLines();
  ASSERT_EQ(static_cast<int>(lines.size()), c.lines);
  // Relies on the order of creation: the line of the first offset has the lower record number.
  // With 5,-5 lines[0] is at y -5 and lines[1] at y 5.
  for (int i = 0; i < c.lines; ++i)
    ExpectLine(lines[static_cast<std::size_t>(i)], 0, c.y[i], 100, c.y[i]);
  EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1);
  EXPECT_EQ(!f.Snap().groups.empty(), c.grouped);
  // The document starts empty, so a pair takes the records 0 and 1 and its group is number 1. A
  // single line gets no group at all.
  if (c.grouped) {
    EXPECT_EQ(f.doc.m_Lines[0].head.link, 1);
    EXPECT_EQ(f.doc.m_Lines[1].head.link, 1);
  }
}

// Positive offsets lie to the right of the drawing direction (below a line
// drawn towards +x); a single number a means a and -a.
INSTANTIATE_TEST_SUITE_P(Lines, TwoPointOffsets,
                         ::testing::Values(OffsetCase{0, 0, 1, false, {0, 0}},
                                           OffsetCase{5, -5, 2, true, {-5, 5}},
                                           OffsetCase{5, 5, 1, false, {-5, 0}}));

// After the second click the command is at step 1, yet going back does not ask for a new start:
// the line goes and the old start (0,0) is kept. The next click at (0,50) therefore completes a
// line by itself.
TEST(TwoPointLine, BackRightAfterALineReasksItsEnd) {
  CommandFixture f;
  f.cmd(ID_TWO_POINT_LINE);
  f.click(0, 0);
  f.click(100, 0);
  f.back();
  EXPECT_TRUE(f.LiveLines().empty());
  EXPECT_EQ(f.step(), 2);
  EXPECT_EQ(f.prompt(), 405);
  f.click(0, 50);
  ASSERT_EQ(f.LiveLines().size(), 1u);
  ExpectLine(f.LiveLines()[0], 0, 0, 0, 50);
}

// The second click is 0.0005 from the start, which counts as the same point. No zero-length line
// is made, and the command stays at step 2 with its start kept, still waiting for an end.
TEST(TwoPointLine, ClickOnTheStartIsIgnored) {
  CommandFixture f;
  f.cmd(ID_TWO_POINT_LINE);
  f.click(10, 10);
  f.click(10.0005, 10);
  EXPECT_EQ(f.step(), 2);
  EXPECT_TRUE(f.LiveLines().empty());
}

// The on-figure snap puts a vertex on an ellipse's approximation.
TEST(TwoPointLine, OnFigureSnapPutsTheEndOnAnEllipse) {
  CommandFixture f;
  tagFIGELLIPSE e;
  f.doc.FillFigHead(&e.head);
  // Centre (200,100) and half axis 20 along x; the ratio 0.5 makes the half axis along y 10, so
  // the leftmost point is (180,100).
  e.arc = {200, 100, 20, 0, 360};
  e.ratio = 0.5;
  ASSERT_GE(f.doc.AppendEllipse(&e, true), 0);
  f.cmd(ID_TWO_POINT_LINE);
  f.click(100, 100);
  // Switched on only after the start click, so that the mode bears on the end alone.
  f.s.snap.modes.nSnapMode = kSnapOnFigure;
  // The click itself is not on the ellipse: (182-200)/20 = -0.9 and (101-100)/10 = 0.1 give 0.81 +
  // 0.01 = 0.82, not 1. The check below passes only if the end was moved by the snap.
  f.click(182, 101);
  ASSERT_EQ(f.LiveLines().size(), 1u);
  const tagBPOINT q = f.LiveLines()[0].p2;
  // Scaled by the half axes, the ellipse becomes the unit circle, so u*u + v*v is 1 for a point on
  // it. The tolerance of 0.02 allows for a vertex of the approximation.
  const double u = (q.x - 200) / 20, v = (q.y - 100) / 10;
  EXPECT_NEAR(u * u + v * v, 1, 0.02);
  EXPECT_NEAR(q.x, 180, 0.5);
}

// The variant keeps its own command number while it runs, and starting it is enough to set the
// direction constraint; no click is needed.
TEST(TwoPointLine, OrthoVariantSetsTheRightAnglePitch) {
  CommandFixture f;
  f.cmd(ID_TWO_POINT_LINE_ORTHO);
  EXPECT_EQ(f.engine.State().dragConstraints.lineDirection, 90);
  EXPECT_EQ(f.h.command(), ID_TWO_POINT_LINE_ORTHO);
}

// The envelope: a same-attribute double line across the band opens into it.
TEST(TwoPointLine, EnvelopeOpensIntoAnExistingDoubleLine) {
  CommandFixture f;
  // A wall along y: the lines x = 95 and x = 105.
  f.h.AddLine(95, -100, 95, 100);
  f.h.AddLine(105, -100, 105, 100);
  // Taken after the wall is added and before the command starts, so one undo has to bring back the
  // uncut wall lines as well as remove the new ones.
  const Snapshot before = f.Snap();
  f.opts.linePair[0] = 5;
  f.opts.linePair[1] = -5;
  f.opts.bEnvelope = 1;
  f.cmd(ID_TWO_POINT_LINE);
  f.click(50, 0);
  f.click(200, 0);
  // Both wall lines lose their part inside the new band (y -5..5); the new
  // lines are left out between the wall lines.
  int walls = 0;
  // The x range of each piece that is not vertical, smaller x first, because the direction of a
  // cut piece is not part of what is tested.
  std::vector<std::pair<double, double>> spans;
  for (const tagBLINE& l : f.LiveLines()) {
    if (std::fabs(l.p1.x - l.p2.x) < kTol) {
      ++walls;
      // The end nearer to y 0 must be at the band's edge or beyond: a piece from -100 to -5 gives
      // 5. An uncut wall line has both ends at 100 and would pass here; the count of four pieces
      // below is what rules it out.
      EXPECT_GE(std::fmin(std::fabs(l.p1.y), std::fabs(l.p2.y)), 5 - kTol);
    } else {
      spans.emplace_back(std::fmin(l.p1.x, l.p2.x), std::fmax(l.p1.x, l.p2.x));
    }
  }
  EXPECT_EQ(walls, 4);
  ASSERT_EQ(spans.size(), 4u);
  // Sorting puts the two pieces 50..95 first and the two pieces 105..200 last, so indexes 0 and 1
  // are left of the wall and 2 and 3 right of it, whichever side of the double line each belongs
  // to.
  std::sort(spans.begin(), spans.end());
  EXPECT_NEAR(spans[0].first, 50, kTol);
  EXPECT_NEAR(spans[1].second, 95, kTol);
  EXPECT_NEAR(spans[2].first, 105, kTol);
  EXPECT_NEAR(spans[3].second, 200, kTol);
  f.end();
  // A single step must undo the cuts and the new lines together; if the cuts were logged as a step
  // of their own, the snapshots would differ.
  f.doc.UndoStep(false);
  EXPECT_EQ(f.Snap(), before);
}

// The same with a wall drawn as a grouped double line by the command itself.
TEST(TwoPointLine, EnvelopeOpensIntoAGroupedDoubleLine) {
  CommandFixture f;
  f.opts.linePair[0] = 5;
  f.opts.linePair[1] = -5;
  f.cmd(ID_TWO_POINT_LINE);
  // The wall is drawn with the envelope still off. Its offsets of 5 to each side of x = 100 give
  // the lines x = 95 and x = 105, the same wall as in the test before, but in a group.
  f.click(100, -100);
  f.click(100, 100);
  // Set while the command is running: the option has to take effect for the next line without the
  // command being started again.
  f.opts.bEnvelope = 1;
  f.click(50, 0);
  f.click(200, 0);
  int walls = 0, news = 0;
  // The conditional yields one of the two counters itself, and the increment then applies to it:
  // vertical pieces count as wall, the others as new.
  for (const tagBLINE& l : f.LiveLines()) (std::fabs(l.p1.x - l.p2.x) < kTol ? walls : news)++;
  EXPECT_EQ(walls, 4);
  EXPECT_EQ(news, 4);
}

// The envelope of a turned double line: the same crossing turned about the
// origin; the band is cut in its own frame.
class TurnedEnvelope : public ::testing::TestWithParam<double> {};

TEST_P(TurnedEnvelope, OpensIntoTheWallAtAnyAngle) {
  // The parameter is in degrees; the divisor is the number of degrees in a radian.
  const double a = GetParam() / 57.29577951471995;
  // Turns a point about the origin, counter-clockwise for a positive angle: at 90 degrees (50,0)
  // becomes (0,50). The wall and the clicks go through it alike, so their relative position is the
  // same at every angle.
  auto turn = [a](double x, double y) {
    return tagBPOINT{x * std::cos(a) - y * std::sin(a), x * std::sin(a) + y * std::cos(a)};
  };
  CommandFixture f;
  const tagBPOINT w[4] = {turn(95, -100), turn(95, 100), turn(105, -100), turn(105, 100)};
  f.h.AddLine(w[0].x, w[0].y, w[1].x, w[1].y);
  f.h.AddLine(w[2].x, w[2].y, w[3].x, w[3].y);
  f.opts.linePair[0] = 5;
  f.opts.linePair[1] = -5;
  f.opts.bEnvelope = 1;
  f.cmd(ID_TWO_POINT_LINE);
  const tagBPOINT s = turn(50, 0), e = turn(200, 0);
  f.click(s.x, s.y);
  f.click(e.x, e.y);
  const auto lines = f.LiveLines();
  // Four wall pieces and four pieces of the new double line, as in the unturned crossing.
  EXPECT_EQ(lines.size(), 8u);
  // Every piece lies outside the crossing square |x - 100| < 5, |y| < 5 of
  // the unturned frame.
  for (const tagBLINE& l : lines) {
    tagBPOINT m;
    GeoLineMidpoint(&l, &m);
    // The midpoint is turned back by -a, so the bounds can be written once for the unturned frame.
    // The limit 4.9 in place of 5 keeps rounding at the square's border from deciding the result.
    const double x = m.x * std::cos(-a) - m.y * std::sin(-a);
    const double y = m.x * std::sin(-a) + m.y * std::cos(-a);
    EXPECT_FALSE(std::fabs(x - 100) < 4.9 && std::fabs(y) < 4.9) << x << "," << y;
  }
}

INSTANTIATE_TEST_SUITE_P(Angles, TurnedEnvelope, ::testing::Values(0.0, 30.0, 90.0, 135.0, -60.0));

// Starting inside the wall: each new side meets one wall line only (an odd
// count) and is added whole.
TEST(TwoPointLine, EnvelopeWithAnOddCrossingCountAddsTheLineWhole) {
  CommandFixture f;
  f.h.AddLine(95, -100, 95, 100);
  f.h.AddLine(105, -100, 105, 100);
  f.opts.linePair[0] = 5;
  f.opts.linePair[1] = -5;
  f.opts.bEnvelope = 1;
  f.cmd(ID_TWO_POINT_LINE);
  // The start lies midway between the wall lines, so each side of the new line, running from x =
  // 100 to 200, crosses x = 105 but not x = 95.
  f.click(100, 0);
  f.click(200, 0);
  // Counts the horizontal lines that still have the full length 200 - 100 = 100. The wall lines
  // are vertical and drop out by the first condition, cut or not.
  int whole = 0;
  for (const tagBLINE& l : f.LiveLines())
    if (std::fabs(l.p1.y - l.p2.y) < kTol && std::fabs(GeoLineLength(&l) - 100) < kTol) ++whole;
  EXPECT_EQ(whole, 2);
}

// The document holds no other figure, so there is nothing to open. The flag must not change the
// outcome then: two lines and their one group.
TEST(TwoPointLine, EnvelopeWithNothingInTheBandIsThePlainDoubleLine) {
  CommandFixture f;
  f.opts.linePair[0] = 5;
  f.opts.linePair[1] = -5;
  f.opts.bEnvelope = 1;
  f.cmd(ID_TWO_POINT_LINE);
  f.click(0, 0);
  f.click(100, 0);
  EXPECT_EQ(f.LiveLines().size(), 2u);
  EXPECT_EQ(f.Snap().groups.size(), 1u);
}

// ---- continuous line ----------------------------------------------------------------------

TEST(ContinuousLine, ThreeSegmentsBecomeAPolylineAndOneUndo) {
  CommandFixture f;
  f.cmd(ID_CONTINUOUS_LINE);
  EXPECT_EQ(f.prompt(), 407);
  // Taken with the command already started but nothing clicked; the step back after the finished
  // run must return to exactly this.
  const Snapshot before = f.Snap();
  const int steps = f.doc.UndoStepCounter();
  f.click(0, 0);
  f.click(100, 0);
  f.click(100, 100);
  // While the run is open its records are live, ungrouped and unlogged.
  EXPECT_EQ(f.doc.UndoStepCounter(), steps);
  // The fields used here are 1 for the state and 2 for the group number, where 0 means no group.
  for (const auto& l : f.Snap().lines) {
    EXPECT_EQ(std::get<1>(l), 1);
    EXPECT_EQ(std::get<2>(l), 0);
  }
  EXPECT_EQ(f.prompt(), 408);
  // Three vertices are placed, and the count in the prompt is already that of the fourth, which is
  // being waited for.
  EXPECT_EQ(f.engine.State().promptCount, 4);
  f.click(0, 100);
  f.finish();
  EXPECT_EQ(f.step(), 1);
  const Snapshot after = f.Snap();
  ASSERT_EQ(after.polylines.size(), 1u);
  EXPECT_EQ(after.groups.size(), 1u);
  // Four clicks make three segments; the number stored with the polyline is that of its points,
  // hence 4 and not 3.
  EXPECT_EQ(std::get<2>(after.polylines[0]), 4);
  for (const auto& l : after.lines) {
    EXPECT_EQ(std::get<2>(l), 1);  // the group
    EXPECT_EQ(std::get<3>(l), 0);  // the polyline
  }
  ASSERT_FALSE(f.status.notes.empty());
  // Only the first line of the text is expected as the note. If the text had no line break, find
  // would return npos and substr would give the whole of it, so the comparison holds either way.
  EXPECT_EQ(f.status.notes.back(),
            f.doc.LoadString(812).substr(0, f.doc.LoadString(812).find('\n')));
  EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1);
  // With the run finished and the command at step 1, going back takes away the whole polyline as
  // one undo step, not just its last segment.
  f.back();
  EXPECT_EQ(f.Snap(), before);
}

// The run's polyline has its own segment lines along its points, of the
// run's group; the run's records are gone, and undo and redo take the
// polyline, its lines and the group away and back together.
TEST(ContinuousLine, ThePolylinesSegmentLinesFollowItsPoints) {
  CommandFixture f;
  f.cmd(ID_CONTINUOUS_LINE);
  const Snapshot before = f.Snap();
  f.click(0, 0);
  f.click(100, 0);
  f.click(100, 100);
  f.click(0, 100);
  // Copied before the finish, because the finish replaces the free line records of the run by the
  // polyline's own segment lines; afterwards this geometry could not be read from LiveLines.
  const std::vector<tagBLINE> drawn = f.LiveLines();
  f.finish();
  const Snapshot after = f.Snap();
  ASSERT_EQ(after.polylines.size(), 1u);
  ASSERT_EQ(after.groups.size(), 1u);
  const int poly = std::get<0>(after.polylines[0]);
  // A reference into the document's own array, so it is used only up to the undo below and not
  // after it.
  const tagFIGPOLY& rec = f.doc.m_Polylines[poly];
  EXPECT_EQ(rec.head.link, after.groups[0]);
  std::vector<tagBLINE> segments;
  // The visiting order matters: the loop below pairs the k-th segment visited with the k-th line
  // drawn and with the points k and k + 1.
  DocLines(f.doc).ForEachSegmentOf(poly, [&](const LineView& l) {
    EXPECT_EQ(l.owner, poly);
    EXPECT_EQ(l.head.link, after.groups[0]);
    EXPECT_EQ(l.head.state, 1);
    segments.push_back(l.line);
  });
  // Has to stop the test on a difference, since the loop indexes drawn by the segments' count.
  ASSERT_EQ(segments.size(), drawn.size());
  for (std::size_t k = 0; k < segments.size(); ++k) {
    const tagBLINE& d = drawn[k];
    ExpectLine(segments[k], d.p1.x, d.p1.y, d.p2.x, d.p2.y);
    ExpectLine(segments[k], rec.points[k].x, rec.points[k].y, rec.points[k + 1].x,
               rec.points[k + 1].y);
  }
  // Only the segment lines are live: no free line is left.
  EXPECT_TRUE(after.lines.empty());
  EXPECT_EQ(after.segments.size(), segments.size());
  const tagFIGGROUP* g = f.doc.GetGroupByNumber(after.groups[0]);
  // The group has the polyline as its single member; the segment lines carry the group's number in
  // their heads but are not listed as members.
  ASSERT_EQ(g->memberKinds.size(), 1u);
  EXPECT_EQ(g->memberKinds[0], FIG_POLYLINE);
  f.doc.UndoStep(false);
  EXPECT_EQ(f.Snap(), before);
  f.doc.OnEditRedo();
  EXPECT_EQ(f.Snap(), after);
}

TEST(ContinuousLine, RoundedDoubleCornersAreConcentricAndNoPolyline) {
  CommandFixture f;
  f.opts.cornerRadius = 10;
  f.opts.linePair[0] = 5;
  f.opts.linePair[1] = -5;
  f.cmd(ID_CONTINUOUS_LINE);
  f.click(0, 0);
  f.click(100, 0);
  f.click(100, 100);  // a left turn
  f.finish();
  const auto circles = f.LiveCircles();
  ASSERT_EQ(circles.size(), 2u);
  EXPECT_NEAR(circles[0].cx, circles[1].cx, kTol);
  EXPECT_NEAR(circles[0].cy, circles[1].cy, kTol);
  std::vector<double> radii{circles[0].r, circles[1].r};
  // Sorted because either side's arc may have been made first; only the pair of radii matters.
  std::sort(radii.begin(), radii.end());
  EXPECT_NEAR(radii[0], 5, kTol);
  EXPECT_NEAR(radii[1], 15, kTol);
  // With arcs between its segments the run stays separate lines and circles, held together by one
  // group.
  EXPECT_TRUE(f.Snap().polylines.empty());
  EXPECT_EQ(f.Snap().groups.size(), 1u);
}

// A run needs at least two segments to become a polyline. With one it stays a free line without a
// group, and the undo log gets one entry for it.
TEST(ContinuousLine, OneSegmentIsOneLoggedLine) {
  CommandFixture f;
  f.cmd(ID_CONTINUOUS_LINE);
  f.click(0, 0);
  f.click(50, 0);
  f.finish();
  const Snapshot s = f.Snap();
  EXPECT_EQ(s.lines.size(), 1u);
  EXPECT_TRUE(s.polylines.empty());
  EXPECT_TRUE(s.groups.empty());
  EXPECT_EQ(f.doc.UndoLog().size(), 1u);
}

TEST(ContinuousLine, StepBackRemovesTheLastSegmentAndTheNextReusesItsRecord) {
  CommandFixture f;
  f.cmd(ID_CONTINUOUS_LINE);
  f.click(0, 0);
  f.click(100, 0);
  f.click(100, 100);
  // Takes away the segment to (100,100) but leaves the run open; step 3 asks for the third vertex
  // again, so the next segment starts at (100,0).
  f.back();
  EXPECT_EQ(f.step(), 3);
  EXPECT_EQ(f.LiveLines().size(), 1u);
  f.click(100, -100);
  // Counts records, not live lines: the segment taken back left its record free and the new one
  // was written into it. Appending would give 3.
  EXPECT_EQ(f.doc.m_Lines.Count(), 2);
  f.finish();
  // The run became a polyline of two segments.
  EXPECT_TRUE(f.LiveLines().empty());
  const auto lines = f.LiveSegments();
  ASSERT_EQ(lines.size(), 2u);
  // The second segment must have the new end, with nothing left in the reused record of the
  // segment to (100,100).
  ExpectLine(lines[1], 100, 0, 100, -100);
}

TEST(ContinuousLine, EndingTheCommandFinishesTheRun) {
  CommandFixture f;
  f.cmd(ID_CONTINUOUS_LINE);
  f.click(0, 0);
  f.click(100, 0);
  f.click(100, 100);
  // Ends the command without finishing the run first. The open run must be committed as if it had
  // been finished, and not dropped or left open.
  f.end();
  EXPECT_FALSE(f.lines.RunOpen());
  EXPECT_EQ(f.Snap().polylines.size(), 1u);
}

// A room drawn counter-clockwise and closed by a click on its first
// vertex: every corner is joined, the first one too, whichever way the run
// is then ended.  With 左右線 75,-75 the walls are the rectangles 75 outside
// and 75 inside the clicked one; with 75,75 the one line 75 outside.
struct ClosedRunCase {
  const char* name;
  double o1, o2;
  // Corner radius of the clicked path; 0 leaves the corners square.
  double radius;
  double closeX, closeY;  // the closing click (the first vertex, or near it)
  int end;                // 0 選択終了, 1 コマンド終了 (also Esc's)
  // Expected arcs over the whole room: a rounded double line has four corners with two arcs each,
  // so 8.
  std::size_t arcs;
};

class ClosedRun : public ::testing::TestWithParam<ClosedRunCase> {};

// The four sides in counter-clockwise order from (x1, y1), each starting where the last one ended,
// given that x1 < x2 and y1 < y2.
std::vector<Seg> Rectangle(double x1, double y1, double x2, double y2) {
  return {{x1, y1, x2, y1}, {x2, y1, x2, y2}, {x2, y2, x1, y2}, {x1, y2, x1, y1}};
}

TEST_P(ClosedRun, EveryCornerIsJoined) {
  const ClosedRunCase c = GetParam();
  CommandFixture f;
  f.opts.linePair[0] = c.o1;
  f.opts.linePair[1] = c.o2;
  f.opts.cornerRadius = c.radius;
  f.cmd(ID_CONTINUOUS_LINE);
  f.click(0, 0);
  f.click(5400, 0);
  f.click(5400, 3600);
  f.click(0, 3600);
  // The fifth click closes the room. In one case it is at (2,-1.5), 2.5 from the first vertex, and
  // must still be taken as that vertex and not as a new one beside it.
  f.click(c.closeX, c.closeY);
  if (c.end == 0) f.finish();
  else f.end();
  EXPECT_FALSE(f.lines.RunOpen());
  // The result may be free lines or the segments of a polyline, depending on the case, so both are
  // gathered before comparing.
  std::vector<tagBLINE> got = f.LiveLines();
  for (const tagBLINE& l : f.LiveSegments()) got.push_back(l);
  // The room is drawn counter-clockwise, so the right-hand side is outside: offset 75 moves the
  // corner (0,0) to (-75,-75) and (5400,3600) to (5475,3675).
  std::vector<Seg> want = Rectangle(-75, -75, 5475, 3675);
  // Equal offsets stand for one line, which leaves the inner rectangle out.
  if (c.o1 != c.o2) {
    const std::vector<Seg> inner = Rectangle(75, 75, 5325, 3525);
    want.insert(want.end(), inner.begin(), inner.end());
  }
  // Rounding shortens the straight sides, so their ends no longer meet at the rectangle's corners.
  // For that case only the number of sides is compared, and the arcs are counted below.
  if (c.radius == 0) ExpectLines(got, want, c.name);
  else EXPECT_EQ(got.size(), want.size()) << c.name;
  EXPECT_EQ(f.LiveCircles().size(), c.arcs) << c.name;
  // One undo takes the whole room away.
  f.doc.UndoStep(false);
  EXPECT_TRUE(f.LiveLines().empty() && f.LiveSegments().empty() && f.LiveCircles().empty())
      << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ClosedRun,
    ::testing::Values(ClosedRunCase{"double, finished", 75, -75, 0, 0, 0, 0, 0},
                      ClosedRunCase{"double, command ended", 75, -75, 0, 0, 0, 1, 0},
                      ClosedRunCase{"double, clicked beside the vertex", 75, -75, 0, 2, -1.5, 1,
                                    0},
                      ClosedRunCase{"single offset line", 75, 75, 0, 0, 0, 0, 0},
                      ClosedRunCase{"double, rounded", 75, -75, 200, 0, 0, 1, 8}));

// Stepping back from the closing segment opens the first corner again; a
// segment on from the closed vertex leaves the first segment as it began.
TEST(ContinuousLine, StepBackAfterClosingOpensTheFirstCorner) {
  CommandFixture f;
  f.opts.linePair[0] = 75;
  f.opts.linePair[1] = -75;
  f.cmd(ID_CONTINUOUS_LINE);
  f.click(0, 0);
  f.click(5400, 0);
  f.click(5400, 3600);
  f.click(0, 3600);
  const std::vector<tagBLINE> open = f.LiveLines();
  f.click(0, 0);
  f.back();
  // The four vertices stay and the fifth is asked for again, as before the closing click.
  EXPECT_EQ(f.step(), 5);
  // The first and last segments end square at x = 0 on both sides, since no corner joins them
  // there; while closed they would run to -75 outside and 75 inside. The other corners stay
  // joined.
  ExpectLines(f.LiveLines(),
              {{0, -75, 5475, -75},
               {0, 75, 5325, 75},
               {5475, -75, 5475, 3675},
               {5325, 75, 5325, 3525},
               {5475, 3675, 0, 3675},
               {5325, 3525, 0, 3525}},
              "after the step back");
  f.click(0, 0);
  // The run goes on past its closing vertex, so that vertex is no longer its end and the join with
  // the first segment has to be given up again.
  f.click(-1000, 0);
  f.end();
  // Looked through for single lines only, because the segments after the closing vertex add
  // further lines whose exact shape is not checked here.
  std::vector<tagBLINE> got = f.LiveLines();
  // The first segment starts square across its first vertex again.
  EXPECT_TRUE(std::any_of(got.begin(), got.end(),
                          [](const tagBLINE& l) { return SameSeg(l, {0, -75, 5475, -75}); }));
  EXPECT_TRUE(std::any_of(got.begin(), got.end(),
                          [](const tagBLINE& l) { return SameSeg(l, {0, 75, 5325, 75}); }));
}

// ---- broken line -----------------------------------------------------------------------

TEST(BrokenLine, TwoPointModeGivesOneLinePerTwoClicks) {
  CommandFixture f;
  f.opts.bBrokenTwoPoint = 1;
  f.cmd(ID_BROKEN_LINE);
  const int steps = f.doc.UndoStepCounter();
  f.click(0, 0);
  f.click(10, 0);
  f.click(0, 10);
  f.click(10, 10);
  EXPECT_EQ(f.LiveLines().size(), 2u);
  EXPECT_EQ(f.doc.UndoStepCounter(), steps + 2);
}

// Without the two-point mode the clicks form a run: two segments with an arc of radius 10 between
// them, left as free figures and logged together. One step back after the finish removes all
// three.
TEST(BrokenLine, RunWithRoundedCornersIsOneUndoStep) {
  CommandFixture f;
  f.opts.cornerRadius = 10;
  f.cmd(ID_BROKEN_LINE);
  const Snapshot before = f.Snap();
  f.click(0, 0);
  f.click(100, 0);
  f.click(100, 100);
  f.finish();
  EXPECT_EQ(f.LiveLines().size(), 2u);
  ASSERT_EQ(f.LiveCircles().size(), 1u);
  EXPECT_NEAR(f.LiveCircles()[0].r, 10, kTol);
  f.back();
  EXPECT_EQ(f.Snap(), before);
}

// ---- horizontal/vertical and perpendicular lines ------------------------------------------

struct HvCase {
  // 0 draws along the axis and 1 square to it, so with the axis at 30 degrees the second choice
  // gives 30 + 90 = 120.
  int choice;
  double axis;
  double angle;
};

class HorizontalVertical : public ::testing::TestWithParam<HvCase> {};

TEST_P(HorizontalVertical, LineAcrossTheAreaAtTheAxisAngle) {
  const HvCase c = GetParam();
  CommandFixture f;
  // The axis angle is switched on only when it is not 0, so the first two cases also cover the
  // switched-off state.
  f.doc.Angles().m_bAxisOn = c.axis != 0;
  f.doc.Angles().m_dAxisAngle = c.axis;
  f.opts.nHvLineDirection = c.choice;
  f.cmd(ID_HORIZONTAL_VERTICAL_LINE);
  f.click(200, 150);
  ASSERT_EQ(f.LiveLines().size(), 1u);
  tagBLINE l = f.LiveLines()[0];
  double a = GeoNormalizeAngle(GeoLineAngle(&l));
  // A line has no preferred direction here: 210 and 30 degrees are the same line, so the angle is
  // brought into the range 0 to 180.
  if (a >= 180) a -= 180;
  EXPECT_NEAR(a, c.angle, 1e-6);
  EXPECT_NEAR(GeoDistanceToLine(new tagBPOINT{200, 150}, &l), 0, 1e-6);
  f.back();
  EXPECT_TRUE(f.LiveLines().empty());
}

INSTANTIATE_TEST_SUITE_P(Lines, HorizontalVertical,
                         ::testing::Values(HvCase{0, 0, 0}, HvCase{1, 0, 90}, HvCase{0, 30, 30},
                                           HvCase{1, 30, 120}));

TEST(PerpendicularDivision, CountFourWithBothEndsIsFiveLinesInOneStep) {
  CommandFixture f;
  f.h.AddLine(100, 100, 200, 100);
  f.opts.divisionCount = 4;
  f.opts.bBothEnds = 1;
  f.cmd(ID_PERPENDICULAR_DIVISION_LINES);
  const int steps = f.doc.UndoStepCounter();
  f.click(150, 100);
  const auto lines = f.LiveLines();
  // The base line and five new ones: count 4 gives three inner division points, and the ends add
  // two.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1);
  // In order of creation: the inner points first, 100 / 4 = 25 apart, then the two ends of the
  // base.
  const double xs[5] = {125, 150, 175, 100, 200};
  for (int i = 0; i < 5; ++i) {
    // Index 0 is the base, hence the + 1. The lines run over the area's height from 0 to 297 and
    // do not start at the base's y of 100.
    ExpectLine(lines[static_cast<std::size_t>(i) + 1], xs[i], 0, xs[i], 297);
  }
}

TEST(PerpendicularLine, StandsOnThePickedEndAtTheDialogsLength) {
  CommandFixture f;
  f.h.AddLine(0, 0, 100, 0);
  f.cmd(ID_PERPENDICULAR_LINE);
  // The pick is 10 from the end (0,0) and 90 from the other, so the perpendicular will stand on
  // (0,0).
  f.click(10, 0);
  EXPECT_EQ(f.step(), 2);
  // The answer is queued before the click that opens the dialog. Returning 1 accepts the values;
  // distance 0 puts the foot on the picked end itself.
  f.vertDialogs.push_back([](CLineVertDlgData& d) {
    d.length = 30;
    d.distance = 0;
    return 1;
  });
  // Only the side is taken from this click: it lies above the base, so the line goes towards +y,
  // and its length is the dialog's 30 and not 20.
  f.click(50, 20);
  ASSERT_EQ(f.LiveLines().size(), 2u);
  ExpectLine(f.LiveLines()[1], 0, 0, 0, 30);
  EXPECT_EQ(f.step(), 1);
}

TEST(DropPerpendicular, OntoACircleFromItsCentreGoesToThePickPoint) {
  CommandFixture f;
  f.h.AddCircle(0, 0, 10);
  f.cmd(ID_DROP_PERPENDICULAR);
  f.click(0, 10);  // picks the circle at its top
  EXPECT_EQ(f.step(), 2);
  // From the centre every point of the circle is equally near, so no foot follows from the
  // geometry alone; the point where the circle was picked, (0,10), decides.
  f.click(0, 0);
  ASSERT_EQ(f.LiveLines().size(), 1u);
  ExpectLine(f.LiveLines()[0], 0, 0, 0, 10);
  // The base stays picked after a line. From (20,0) the nearest point of the circle is (10,0), and
  // the earlier pick point no longer matters.
  f.click(20, 0);  // another perpendicular onto the same base
  ASSERT_EQ(f.LiveLines().size(), 2u);
  ExpectLine(f.LiveLines()[1], 20, 0, 10, 0);
}

// ---- parallel lines and line copy -----------------------------------------------------------

TEST(LineCopy, CircleCopiedInsideStopsAtZeroRadius) {
  CommandFixture f;
  f.h.AddCircle(0, 0, 25);
  f.opts.copyCount = 3;
  f.opts.copyInterval = 10;
  f.cmd(ID_LINE_COPY);
  f.click(25, 0);
  EXPECT_EQ(f.step(), 2);
  // A click inside the circle sends the copies inwards: 25 - 10 = 15, then 5. The third would have
  // the radius -5 and is left out, so the base and two copies make three circles.
  f.click(5, 0);
  const auto c = f.LiveCircles();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_NEAR(c[1].r, 15, kTol);
  EXPECT_NEAR(c[2].r, 5, kTol);
  EXPECT_EQ(f.step(), 1);
}

TEST(LineCopy, CountZeroReplacesTheBase) {
  CommandFixture f;
  f.h.AddLine(0, 0, 100, 0);
  const Snapshot before = f.Snap();
  // Count 0 means move instead of copy: one line is left, one interval of 10 towards the click,
  // and the base is gone.
  f.opts.copyCount = 0;
  f.opts.copyInterval = 10;
  f.cmd(ID_LINE_COPY);
  f.click(50, 0);
  f.click(50, 20);
  const auto lines = f.LiveLines();
  ASSERT_EQ(lines.size(), 1u);
  ExpectLine(lines[0], 0, 10, 100, 10);
  f.end();
  // The new line and the removal of the base are one step, so a single undo brings the base back.
  f.doc.UndoStep(false);
  EXPECT_EQ(f.Snap(), before);
}

TEST(RepeatedLineCopy, StarRepeatsAndCancelRemovesTheBatch) {
  CommandFixture f;
  f.h.AddLine(0, 0, 100, 0);
  const Snapshot before = f.Snap();
  std::vector<double> ys;
  f.copyDialogs.push_back([](CLineCopyDlgData& d) {
    // Each spacing is measured from the copy before it, so the lines come at 1000, 1000 + 2000 =
    // 3000 and 5000.
    d.spacings = {1000, 2000, 2000};  // "1000,2000*2"
    return 1;
  });
  // The dialog comes up a second time with the copies already live. This is the only moment they
  // can be read, since returning 2 cancels and removes the whole batch.
  f.copyDialogs.push_back([&](CLineCopyDlgData&) {
    for (const tagBLINE& l : f.LiveLines()) ys.push_back(l.p1.y);
    return 2;
  });
  f.cmd(ID_REPEATED_LINE_COPY);
  f.click(50, 0);
  f.click(50, 10);
  // The base at index 0 and the three copies; a missing second dialog would leave ys empty and
  // stop the test here.
  ASSERT_EQ(ys.size(), 4u);
  EXPECT_NEAR(ys[1], 1000, kTol);
  EXPECT_NEAR(ys[2], 3000, kTol);
  EXPECT_NEAR(ys[3], 5000, kTol);
  EXPECT_EQ(f.Snap(), before);
  EXPECT_EQ(f.step(), 1);
}

TEST(RepeatedLineCopy, TooManyCopiesAreRefusedWithAMessage) {
  CommandFixture f;
  f.h.AddLine(0, 0, 100, 0);
  f.copyDialogs.push_back([](CLineCopyDlgData& d) {
    // One more than the limit. The batch is refused as a whole and not cut down to the limit, so
    // only the base line is left.
    d.spacings.assign(kMaxLineCopies + 1, 1.0);
    return 1;
  });
  f.cmd(ID_REPEATED_LINE_COPY);
  f.click(50, 0);
  f.click(50, 10);
  EXPECT_EQ(f.LiveLines().size(), 1u);
  EXPECT_FALSE(f.h.host.messagePane.empty());
  EXPECT_GE(f.h.host.beeps, 1);
}

TEST(ParallelLines, BetweenTwoLimitLinesAtTheSpacing) {
  CommandFixture f;
  f.h.AddLine(0, 0, 200, 0);  // base
  f.h.AddLine(50, -100, 50, 100);  // limits
  f.h.AddLine(150, -100, 150, 100);
  f.opts.parallelDistance = 20;
  f.cmd(ID_PARALLEL_LINES);
  // The order of picks is first limit, second limit, base. The base pick already draws the first
  // parallel, at the distance set beforehand.
  f.click(50, 60);
  f.click(150, 60);
  f.click(100, 0);
  const auto lines = f.LiveLines();
  ASSERT_EQ(lines.size(), 4u);
  // Indexes 0 to 2 are the base and the limits. The base runs from 0 to 200, but the new line is
  // cut to the part between the limits, 50 to 150.
  ExpectLine(lines[3], 50, 20, 150, 20);
  EXPECT_EQ(f.step(), 5);
  f.execute();  // "作成": the next one at the same spacing
  ASSERT_EQ(f.LiveLines().size(), 5u);
  // The spacing is counted on from the last line made, 20 + 20 = 40, and not again from the base.
  ExpectLine(f.LiveLines()[4], 50, 40, 150, 40);
}

// ---- centre and tangent lines -----------------------------------------------------------------

TEST(CenterLine, CircleAndPointInsideGiveTheMiddleCircle) {
  CommandFixture f;
  f.h.AddCircle(100, 100, 10);
  f.opts.midLineCount = 2;
  f.cmd(ID_CENTER_LINE);
  f.click(110, 100);
  // The point acts as a circle of radius 0: the middle circle has the radius (10 + 0) / 2 = 5 and
  // its centre halfway between (100,100) and (96,100), at (98,100).
  f.click(96, 100);
  const auto c = f.LiveCircles();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_NEAR(c[1].r, 5, kTol);
  EXPECT_NEAR(c[1].cx, 98, kTol);
  EXPECT_NEAR(c[1].cy, 100, kTol);
}

TEST(TangentLine, BetweenTwoCirclesNearestTheClicks) {
  CommandFixture f;
  f.h.AddCircle(0, 0, 10);
  f.h.AddCircle(100, 0, 10);
  f.cmd(ID_TANGENT_LINE);
  // Two separate circles have four common tangents. Clicking both at their tops selects the outer
  // one along y = 10.
  f.click(0, 10);
  f.click(100, 10);
  ASSERT_EQ(f.LiveLines().size(), 1u);
  ExpectLine(f.LiveLines()[0], 0, 10, 100, 10);
}

// The bar's flag chooses the variant a line command begins as.
TEST(LineCommandVariants, TheBarsFlagChoosesTheVariant) {
  struct Case {
    int command;
    // Writes the given value into the one option that switches this command, which lets a single
    // loop handle flags of different names.
    std::function<void(OptionValues&, int)> flag;
    int variant;
  };
  const std::vector<Case> cases = {
      {ID_PARALLEL_LINES, [](OptionValues& o, int v) { o.nParallelMethod = v; },
       ID_PARALLEL_THROUGH_POINT},
      {ID_LINE_COPY, [](OptionValues& o, int v) { o.bCopyContinuous = v; }, ID_REPEATED_LINE_COPY},
      {ID_CENTER_LINE, [](OptionValues& o, int v) { o.bAngleDivision = v; },
       ID_CENTER_LINE_OF_LINES},
      {ID_TANGENT_LINE, [](OptionValues& o, int v) { o.bTangentAngle = v; }, ID_TANGENT_TO_CIRCLE},
      {ID_ANGLE_LINE, [](OptionValues& o, int v) { o.bTwoPointAngle = v; }, ID_LINE_LENGTH_ANGLE},
  };
  for (const Case& c : cases) {
    for (int on : {0, 1}) {
      // A fresh fixture for each flag value, so no earlier command or option carries over. The
      // flag is set before the command starts, since that is when the variant is chosen.
      CommandFixture f;
      c.flag(f.opts, on);
      f.cmd(c.command);
      EXPECT_EQ(f.h.command(), on ? c.variant : c.command) << c.command << " flag " << on;
    }
  }
}

// Back right after a tangent: the line goes, the last mark with it, the
// first circle is shown picked again and the command waits at its last step.
TEST(TangentLine, BackAfterATangentTakesItBackToTheLastStep) {
  struct Case {
    const char* name;
    int command;
    std::vector<tagBPOINT> clicks;
    // One mark fewer than there were clicks, since the last click is taken back. The circle count
    // is 0 where the first click was a free point.
    int step, marks, circles;  // after the back
  };
  const std::vector<Case> cases = {
      {"two circles", ID_TANGENT_LINE, {{0, 10}, {100, 10}}, 2, 1, 1},
      {"point and circle", ID_TANGENT_LINE, {{50, 50}, {100, 10}}, 2, 1, 0},
      {"at an angle", ID_TANGENT_TO_CIRCLE, {{0, 10}, {0, 15}, {40, 10}}, 3, 2, 1},
  };
  for (const Case& c : cases) {
    CommandFixture f;
    f.h.AddCircle(0, 0, 10);
    f.h.AddCircle(100, 0, 10);
    // Set for every case, though it is meant for the tangent at an angle: 0 makes that one
    // horizontal.
    f.opts.tangentAngle = 0;
    f.cmd(c.command);
    for (const tagBPOINT& p : c.clicks) f.click(p.x, p.y);
    ASSERT_EQ(f.LiveLines().size(), 1u) << c.name;
    EXPECT_EQ(f.step(), 1) << c.name;
    // A reference to the live lists, so the checks after the step back see their new content. They
    // are empty first because the finished tangent cleared its picks.
    const PickLists& picks = f.s.selection.lists;
    EXPECT_TRUE(picks.circles.empty()) << c.name;
    f.back();
    EXPECT_TRUE(f.LiveLines().empty()) << c.name;
    EXPECT_EQ(f.step(), c.step) << c.name;
    EXPECT_EQ(static_cast<int>(picks.marks.size()), c.marks) << c.name;
    EXPECT_EQ(static_cast<int>(picks.circles.size()), c.circles) << c.name;
  }
}

// ---- angle lines, angle point, line change ---------------------------------------------------

TEST(AnglePoint, OnAnArcFromItsStartByArcLength) {
  CommandFixture f;
  f.h.AddCircle(100, 100, 10, 0, 180);
  f.angleDialogs.push_back([](CLineAngleDlgData& d) {
    d.lengthText = "10";
    d.angleText = "0";
    // Accept returns 0 when both texts are taken and a message number otherwise, so refused input
    // turns into a cancel and the test then fails on the missing figure.
    return d.Accept() == 0 ? 1 : 2;
  });
  f.cmd(ID_ANGLE_POINT);
  f.click(110, 100.5);  // nearest the arc's start (angle 0)
  ASSERT_EQ(f.Snap().points.size(), 1u);
  // Kept in a named variable because p refers into it; a reference into the temporary returned by
  // Snap would dangle after the statement.
  const Snapshot snap = f.Snap();
  const auto& p = snap.points[0];
  const double a = std::atan2(std::get<2>(p) - 100, std::get<1>(p) - 100) * 57.29577951471995;
  // An arc length of 10 on the radius 10 is an angle of one radian, 57.2958 degrees from the arc's
  // start at 0.
  EXPECT_NEAR(a, 57.2958, 1e-3) << std::get<1>(p) << "," << std::get<2>(p);
}

TEST(ModifyLine, KeepsAttributesAndGroupAndOneUndoRestores) {
  CommandFixture f;
  const int i = f.h.AddLine(0, 0, 100, 0);
  // Written straight into the record before the snapshot is taken, so these values belong to the
  // state that undo has to restore.
  f.doc.m_Lines[i].head.color = 3;
  f.doc.m_Lines[i].head.link = 7;
  const Snapshot before = f.Snap();
  f.angleDialogs.push_back([](CLineAngleDlgData& d) {
    d.lengthText = "50";
    d.angleText = "90";
    return d.Accept() == 0 ? 1 : 2;
  });
  f.cmd(ID_MODIFY_LINE);
  // Nearer to (0,0), so that end stays fixed and the line is rebuilt from it: length 50 at 90
  // degrees ends at (0,50).
  f.click(10, 0);
  const Snapshot after = f.Snap();
  ASSERT_EQ(after.lines.size(), 1u);
  // Read from the snapshot, because the changed line need not have the record number i of the old
  // one.
  const int n = std::get<0>(after.lines[0]);
  EXPECT_EQ(f.doc.m_Lines[n].head.color, 3);
  EXPECT_EQ(f.doc.m_Lines[n].head.link, 7);
  ExpectLine(f.doc.m_Lines[n].line, 0, 0, 0, 50);
  f.back();
  EXPECT_EQ(f.Snap(), before);
}

// From a line base the angle is measured from the direction towards the
// far end, whatever the axis angle; from a point the axis angle is added.
struct AngleLineCase {
  bool onLine;
  double axis;
  double angle;
  tagBPOINT end;  // the new line's end (length 10)
};

class AngleLine : public ::testing::TestWithParam<AngleLineCase> {};

TEST_P(AngleLine, DirectionFromItsBase) {
  const AngleLineCase c = GetParam();
  CommandFixture f;
  f.doc.Angles().m_bAxisOn = c.axis != 0;
  f.doc.Angles().m_dAxisAngle = c.axis;
  f.h.AddLine(100, 100, 200, 100);
  const std::string angle = std::to_string(c.angle);
  f.angleDialogs.push_back([angle](CLineAngleDlgData& d) {
    d.lengthText = "10";
    d.angleText = angle;
    return d.Accept() == 0 ? 1 : 2;
  });
  f.cmd(ID_ANGLE_LINE);
  // From the end (200,100) the far end lies at 180 degrees; adding 90 gives 270, so the line goes
  // straight down to (200,90). The free point (150,150) with axis 30 and angle 0 gives 30 degrees
  // instead.
  if (c.onLine) f.click(195, 100.5);  // nearer the end (200, 100)
  else f.click(150, 150);
  const auto lines = f.LiveLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NEAR(lines[1].p2.x, c.end.x, 1e-6);
  EXPECT_NEAR(lines[1].p2.y, c.end.y, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, AngleLine,
    ::testing::Values(AngleLineCase{true, 0, 90, {200, 90}}, AngleLineCase{true, 30, 90, {200, 90}},
                      AngleLineCase{false, 30, 0, {150 + 10 * 0.8660254037844387, 155}}));

TEST(BrokenLine, OnCircleEndsWhereTheLineTowardsTheCentreCrossesIt) {
  CommandFixture f;
  f.h.AddCircle(200, 100, 20);
  f.opts.bBrokenOnCircle = 1;
  f.opts.bBrokenTwoPoint = 1;
  f.cmd(ID_BROKEN_LINE);
  f.click(100, 100);
  // About 18.2 from the centre, so not exactly on the circle. The line from (100,100) towards the
  // centre runs along y = 100 and meets the circle first at 200 - 20 = 180, which becomes the end,
  // not the click's own y of 103.
  f.click(182, 103);  // on the circle, off its centre line
  const auto lines = f.LiveLines();
  ASSERT_EQ(lines.size(), 1u);
  ExpectLine(lines[0], 100, 100, 180, 100);
}

struct AngleDlgCase {
  bool signedLength;
  const char* length;
  const char* angle;
  // Otherwise the number Accept returns: 1219 when the length is at fault, 1214 when the angle is.
  int refused;  // 0 taken
};

class LineAngleDialogRule : public ::testing::TestWithParam<AngleDlgCase> {};

TEST_P(LineAngleDialogRule, RefusedFieldKeepsTheValues) {
  const AngleDlgCase c = GetParam();
  CLineAngleDlgData d;
  // Values that none of the texts would produce, so a partial update shows: with "10" and "360"
  // the length is fine by itself, but it must stay 7 because the angle is refused.
  d.length = 7;
  d.angle = 8;
  d.signedLength = c.signedLength;
  d.lengthText = c.length;
  d.angleText = c.angle;
  EXPECT_EQ(d.Accept(), c.refused);
  if (c.refused) {
    EXPECT_EQ(d.length, 7);
    EXPECT_EQ(d.angle, 8);
  }
}

// The cases pin the limits: an unsigned length must be above 0, a signed one may be negative, and
// a magnitude of 1000000 is refused for both. An angle of 360 is out while -359.9 is in, and an
// empty angle is accepted with a signed length.
INSTANTIATE_TEST_SUITE_P(Dialog411, LineAngleDialogRule,
                         ::testing::Values(AngleDlgCase{false, "10", "45", 0},
                                           AngleDlgCase{false, "0", "45", 1219},
                                           AngleDlgCase{false, "-5", "45", 1219},
                                           AngleDlgCase{false, "1000000", "45", 1219},
                                           AngleDlgCase{false, "10", "360", 1214},
                                           AngleDlgCase{false, "10", "-359.9", 0},
                                           AngleDlgCase{true, "-5", "", 0},
                                           AngleDlgCase{true, "-1000000", "", 1219},
                                           AngleDlgCase{false, "abc", "0", 1219}));

// ---- every command: one click script, one undo step ----------------------------------------

struct ScriptCase {
  const char* name;
  int command;
  // Runs before the snapshot, for options, queued dialog answers or extra figures; nullptr makes
  // an empty function, which the test skips.
  std::function<void(CommandFixture&)> setup;
  std::vector<tagBPOINT> clicks;
  // For the commands that collect a run and need an explicit finish; the others complete on their
  // last click.
  bool finish;
};

class EveryCommand : public ::testing::TestWithParam<ScriptCase> {};

// Holds every command to the same contract: whatever the script creates, cuts or replaces counts
// as one undo step, and undoing it gives back the snapshot. The three figures are there for the
// scripts to pick.
TEST_P(EveryCommand, ScriptAddsOneUndoStepThatRestoresTheSnapshot) {
  const ScriptCase& c = GetParam();
  CommandFixture f;
  f.h.AddLine(0, 0, 200, 0);
  f.h.AddLine(50, -100, 50, 100);
  f.h.AddCircle(300, 0, 20);
  if (c.setup) c.setup(f);
  const Snapshot before = f.Snap();
  const int steps = f.doc.UndoStepCounter();
  f.cmd(c.command);
  for (const tagBPOINT& p : c.clicks) f.click(p.x, p.y);
  if (c.finish) f.finish();
  // The command is ended before anything is compared, so that no open run or pending state is left
  // when the counter is read and the undo is made.
  f.end();
  EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1) << c.name;
  // Guards against a script that changes nothing, for which the comparison after the undo would
  // say little.
  EXPECT_NE(f.Snap(), before) << c.name;
  f.doc.UndoStep(false);
  EXPECT_EQ(f.Snap(), before) << c.name;
}

// Builds a setup that queues one accepted answer for the angle dialog. The pointers are captured
// as they are and read only when the dialog opens, so the arguments must live that long; string
// literals do.
auto OkAngle(const char* l, const char* a) {
  return [l, a](CommandFixture& f) {
    f.angleDialogs.push_back([l, a](CLineAngleDlgData& d) {
      d.lengthText = l;
      d.angleText = a;
      return d.Accept() == 0 ? 1 : 2;
    });
  };
}

// The clicks are aimed at the test's figures: (150,0) picks the horizontal line, (50,50) the
// vertical one and (300,20) the top of the circle. A script that should place free points has to
// keep clear of them.
INSTANTIATE_TEST_SUITE_P(
    Lines, EveryCommand,
    ::testing::Values(
        ScriptCase{"two-point", ID_TWO_POINT_LINE, nullptr, {{10, 10}, {90, 60}}, false},
        ScriptCase{"two-point double",
                   ID_TWO_POINT_LINE,
                   [](CommandFixture& f) {
                     // The pair makes two lines and a group, which must still come and go as one
                     // step.
                     f.opts.linePair[0] = 3;
                     f.opts.linePair[1] = -3;
                   },
                   {{10, 10}, {90, 60}},
                   false},
        ScriptCase{"ortho", ID_TWO_POINT_LINE_ORTHO, nullptr, {{10, 10}, {90, 10}}, false},
        ScriptCase{"continuous", ID_CONTINUOUS_LINE, nullptr, {{10, 10}, {90, 10}, {90, 90}}, true},
        ScriptCase{"broken", ID_BROKEN_LINE, nullptr, {{10, 10}, {90, 10}, {90, 90}}, true},
        ScriptCase{"horizontal", ID_HORIZONTAL_VERTICAL_LINE, nullptr, {{10, 10}}, false},
        ScriptCase{"perpendicular",
                   ID_PERPENDICULAR_LINE,
                   [](CommandFixture& f) {
                     f.vertDialogs.push_back([](CLineVertDlgData& d) {
                       d.length = 10;
                       return 1;
                     });
                   },
                   {{150, 0}, {150, 30}},
                   false},
        ScriptCase{"drop", ID_DROP_PERPENDICULAR, nullptr, {{150, 0}, {150, 40}}, false},
        ScriptCase{"division", ID_PERPENDICULAR_DIVISION_LINES, nullptr, {{150, 0}}, false},
        ScriptCase{"parallel",
                   ID_PARALLEL_LINES,
                   [](CommandFixture& f) { f.opts.parallelDistance = 10; },
                   {{50, 30}, {150, 30}, {100, 0}},
                   false},
        ScriptCase{"line copy",
                   ID_LINE_COPY,
                   [](CommandFixture& f) {
                     f.opts.copyInterval = 10;
                     f.opts.copyCount = 2;
                   },
                   {{150, 0}, {150, 5}},
                   false},
        ScriptCase{"centre", ID_CENTER_LINE, nullptr, {{150, 0}, {50, 50}}, false},
        ScriptCase{
            "centre by angle", ID_CENTER_LINE_OF_LINES, nullptr, {{150, 0}, {50, 50}}, false},
        ScriptCase{"tangent", ID_TANGENT_LINE, nullptr, {{100, 100}, {300, 20}}, false},
        ScriptCase{"tangent at angle",
                   ID_TANGENT_TO_CIRCLE,
                   nullptr,
                   {{300, 20}, {300, 25}, {340, 20}},
                   false},
        ScriptCase{"angle line", ID_ANGLE_LINE, OkAngle("30", "45"), {{100, 100}}, false},
        ScriptCase{"length and angle",
                   ID_LINE_LENGTH_ANGLE,
                   [](CommandFixture& f) { f.opts.angleLineLength = 25; },
                   {{100, 100}, {100, 150}},
                   false},
        ScriptCase{"angle point", ID_ANGLE_POINT, OkAngle("30", "45"), {{100, 100}}, false},
        ScriptCase{"line change", ID_MODIFY_LINE, OkAngle("30", "45"), {{150, 0}}, false}),
    [](const ::testing::TestParamInfo<ScriptCase>& i) {
      // The test framework accepts only letters, digits and underscores in a parameter name, so
      // "two-point double" becomes "two_point_double". Names must stay distinct after this
      // replacement.
      std::string n = i.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

}  // namespace
}  // namespace tv::cmdtest
