// The arc commands driven through the engine: the arc from the centre and
// its sense along the cursor's path, the three-point and three-line arc,
// the arc from two ends and a radius, the quarter arc, 円化 and 扇化, their
// undo steps, and the radius dialog's OK rule.

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "cad/commands/arc_commands.h"
#include "cad/engine/drag_display.h"
#include "cad/model/record_ops.h"
#include "cad/res/command_router.h"
#include "common/geometry/geo_arc.h"
#include "cad/session/draw_session.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv::cmdtest {
namespace {

// Tolerance for values read straight from the dialog and the drag fields. Stored figures are
// compared with the looser 1e-4 inside ExpectPoint and ExpectArc.
constexpr double kTol = 1e-6;

void ExpectPoint(const tagBPOINT& p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-4);
  EXPECT_NEAR(p.y, y, 1e-4);
}

// The command fixture with the arc commands registered as the program
// registers them and dialog 490 scripted.
struct ArcFixture : CommandFixture {
  // s comes from the base fixture, which is built before this member, so the reference binds to a
  // finished session.
  ArcCommands& arcs = *s.arcCommands;
  // Answers taken in order, one for each dialog that opens. An answer edits the dialog's data and
  // returns 1 for OK or 2 for Cancel; with the queue empty the dialog counts as cancelled.
  std::deque<std::function<int(CArc4DlgData&)>> arcDialogs;
  std::vector<CArc4DlgData> shown;  // each dialog as it opened

  ArcFixture() {
    // Both options are read by the commands, so they start from 0 here and are put back to 0 in
    // the destructor. One test sets nArcKind, and ticking the half box in the dialog turns
    // ArcHalfCircle to 1.
    opts.nArcKind = 0;
    optCmds.ArcHalfCircle = 0;
    // The paper's corners (snapped to when near) lie away from the figures.
    s.snap.SetPaperRect({{1000, 1000}, {1420, 1297}});
    Route(arcs);
    arcs.Hooks().runArc4Dialog = [this](CArc4DlgData& d, const tagBPOINT&) {
      // The copy must be taken before Answer runs, because the answer writes into d. That way
      // shown holds the radius and flags the dialog opened with, not the typed ones.
      shown.push_back(d);
      return Answer(arcDialogs, d);
    };
  }
  ~ArcFixture() {
    opts.nArcKind = 0;
    optCmds.ArcHalfCircle = 0;
  }
  void move(double x, double y) { h.move(x, y); }
  // A dialog answer: OK with the radius (and half flag).
  void Ok(double r, bool half = false) {
    // The lambda runs later, when the command opens the dialog, so r and half are captured by
    // value. The radius goes in as text and through Accept, as typing would; a text that Accept
    // refuses ends as Cancel, and half is then left as it was.
    arcDialogs.push_back([r, half](CArc4DlgData& d) {
      d.radiusText = std::to_string(r);
      if (d.Accept() != 0) return 2;
      d.half = half;
      return 1;
    });
  }
  // An ellipse record (ratio, tilt, start, sweep) with its outline.
  int AddEllipse(double cx, double cy, double a, double ratio, double start, double sweep,
                 int link = 0) {
    // The ellipse's first semi-axis is arc.r and the second is a * ratio, so a = 10 with ratio 0.5
    // reaches 5 along y. The tilt is fixed at 0, and a link of 0 leaves the ellipse outside any
    // group.
    tagFIGELLIPSE e;
    FigInitEllipse(&e);
    doc.FillFigHeadLinked(&e.head, link);
    e.arc = {cx, cy, a, start, sweep};
    e.ratio = ratio;
    e.tilt = 0;
    return doc.AppendEllipse(&e, true);
  }
  // Deleted records stay in the array with a negative state, so they have to be skipped here. The
  // result holds copies and does not change when the test later undoes a step.
  std::vector<tagFIGELLIPSE> LiveEllipses() {
    std::vector<tagFIGELLIPSE> v;
    for (int i = 0; i < doc.m_Ellipses.Count(); ++i)
      if (doc.m_Ellipses[i].head.state >= 0) v.push_back(doc.m_Ellipses[i]);
    return v;
  }
};

// Angles are in degrees, counter-clockwise from the start. They are compared as plain numbers
// without wrapping, so an arc stored with start 360 would not match an expected 0.
void ExpectArc(const tagBCIRC& a, double cx, double cy, double r, double start, double sweep) {
  EXPECT_NEAR(a.cx, cx, 1e-4);
  EXPECT_NEAR(a.cy, cy, 1e-4);
  EXPECT_NEAR(a.r, r, 1e-4);
  EXPECT_NEAR(a.start, start, 1e-4);
  EXPECT_NEAR(a.sweep, sweep, 1e-4);
}

// ---- arc from centre, start and end -------------------------------------------------------------

struct SenseCase {
  const char* name;
  std::vector<tagBPOINT> path;  // cursor moves after the start click
  tagBPOINT end;
  double start, sweep;
};

// The start radius runs from (0, 0) to (10, 0), and the side on which the cursor leaves it sets
// the sense. Only a crossing between the centre and the start decides anew: (5, -5) to (5, 5)
// passes x = 5 and turns the arc counter-clockwise, while crossings at x = 15 or x = -5 keep the
// sense. A clockwise arc is stored from its end: from 0 degrees clockwise to 90 gives start 90 and
// sweep 270.
TEST(ArcFromCentre, TheSenseFollowsTheCursorsPath) {
  const SenseCase cases[] = {
      {"up first", {{5, 5}}, {0, 10}, 0, 90},
      {"down first, round behind the centre", {{10, -5}, {-5, -5}, {-5, 5}}, {0, 10}, 90, 270},
      {"no move: the click's side, left", {}, {0, 10}, 0, 90},
      {"no move: the click's side, right", {}, {0, -10}, 270, 90},
      {"crossing the radius decides again", {{5, -5}, {5, 5}}, {0, 10}, 0, 90},
      {"crossing beyond the start keeps it", {{5, 5}, {15, 5}, {15, -5}}, {0, -10}, 0, 270},
      {"crossing behind the centre keeps it", {{5, -5}, {-5, -5}, {-5, 5}}, {0, -10}, 270, 90},
  };
  for (const SenseCase& c : cases) {
    SCOPED_TRACE(c.name);
    ArcFixture f;
    f.cmd(ID_ARC);
    EXPECT_EQ(f.engine.nCommand, ID_ARC);
    EXPECT_EQ(f.prompt(), 760);
    f.click(0, 0);
    EXPECT_EQ(f.prompt(), 761);
    f.click(10, 0);
    EXPECT_EQ(f.prompt(), 762);
    EXPECT_EQ(f.engine.State().dragMode, 25);
    for (const tagBPOINT& p : c.path) f.move(p.x, p.y);
    // Read after the centre, the start and the moves, so the difference below covers the end click
    // alone.
    const int steps = f.doc.UndoStepCounter();
    f.click(c.end.x, c.end.y);
    EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1);
    const std::vector<tagBCIRC> arcs = f.LiveCircles();
    ASSERT_EQ(arcs.size(), 1u);
    ExpectArc(arcs[0], 0, 0, 10, c.start, c.sweep);
    // Step 1 again: the command stays active and asks for the next centre.
    EXPECT_EQ(f.step(), 1);
  }
}

TEST(ArcFromCentre, TheRubberBandTakesTheTrackedSense) {
  ArcFixture f;
  // A reference to the live drag fields, so each check below sees what the latest move has
  // written.
  DragDisplayFields& d = f.s.drag.fields;
  f.cmd(ID_ARC);
  f.click(0, 0);
  f.click(10, 0);
  // The sense is -1 while undecided, 1 for clockwise and 0 for counter-clockwise. Right after the
  // start click the cursor has not yet left the radius, so nothing is decided.
  EXPECT_EQ(d.arcSense, -1);
  ExpectPoint(d.refPoint, 10, 0);
  f.move(10, -5);
  EXPECT_EQ(d.arcSense, 1);
  EXPECT_EQ(f.arcs.ArcSense(), 1);
  // Past the centre and up: still clockwise, the arc three quarters round.
  f.move(-5, -5);
  f.move(-5, 5);
  f.move(0, 10);
  EXPECT_EQ(d.arcSense, 1);
  EXPECT_NEAR(d.circleStart, 90, kTol);
  EXPECT_NEAR(d.circleOpening, 270, kTol);
  // Across the radius and back up: counter-clockwise from there on.
  f.move(5, -5);
  // The move before this one, from (0, 10) to (5, -5), crosses the radius at x = 3.33, and this
  // one crosses it again at x = 5 going up. The last crossing counts. The opening is 45 because
  // the cursor at (5, 5) lies in that direction.
  f.move(5, 5);
  EXPECT_EQ(d.arcSense, 0);
  EXPECT_NEAR(d.circleStart, 0, kTol);
  EXPECT_NEAR(d.circleOpening, 45, kTol);
}

TEST(ArcFromCentre, CoincidentPointsAreIgnoredAndBackAsksTheEndAgain) {
  ArcFixture f;
  f.cmd(ID_ARC);
  f.click(0, 0);
  f.click(0, 0);  // the start on the centre
  EXPECT_EQ(f.step(), 2);
  f.click(10, 0);
  f.click(10, 0);  // the end on the start
  f.click(20, 0);  // the end in the start's direction: no arc
  EXPECT_EQ(f.step(), 3);
  EXPECT_TRUE(f.LiveCircles().empty());
  f.move(5, 5);
  f.click(0, 10);
  ASSERT_EQ(f.LiveCircles().size(), 1u);
  f.back();
  EXPECT_TRUE(f.LiveCircles().empty());
  EXPECT_EQ(f.step(), 3);
  // The same end click now closes the other way. This path goes below the radius first and then
  // round behind the centre, so (0, 10) gives 270 degrees where the first try gave 90.
  f.move(10, -5);
  f.move(-5, -5);
  f.move(-5, 5);
  f.click(0, 10);
  ASSERT_EQ(f.LiveCircles().size(), 1u);
  ExpectArc(f.LiveCircles()[0], 0, 0, 10, 90, 270);
  // Back at steps 3 and 2 takes the marks back one by one.
  f.click(0, 0);
  f.click(10, 0);
  f.back();
  EXPECT_EQ(f.step(), 2);
  f.back();
  EXPECT_EQ(f.step(), 1);
  // Taking back the marks of an unfinished arc must not reach the finished one, which is still
  // there.
  EXPECT_EQ(f.LiveCircles().size(), 1u);
}

TEST(ArcFromCentre, TheBarsModeRunsTheOtherArcCommands) {
  for (const auto& [mode, command] : {std::pair{0, ID_ARC}, std::pair{1, ID_ARC_THREE_POINTS},
                                      std::pair{2, ID_ARC_ENDS_RADIUS}}) {
    ArcFixture f;
    // The mode is set before the command starts, since it decides which command ID_ARC turns into.
    // nCommand then names the command that really runs.
    f.opts.nArcKind = mode;
    f.cmd(ID_ARC);
    EXPECT_EQ(f.engine.nCommand, command) << mode;
  }
}

// ---- arc through three points or touching three lines --------------------------------------------

TEST(ArcThreePoints, PassesOnTheThirdPointsSide) {
  // The third point picks which side the arc passes. In the last row the chord is 10 long and the
  // point 2 above its middle, so r = (5 * 5 + 2 * 2) / (2 * 2) = 7.25 and the centre lies at y = 2
  // - 7.25 = -5.25. Half the sweep is asin(5 / 7.25) = 43.60 degrees, which gives start 90 - 43.60
  // = 46.40 and sweep 87.21. The third row is collinear: no arc, and the command keeps waiting at
  // step 3.
  const struct {
    tagBPOINT s, e, p;
    bool made;
    double cx, cy, r, start, sweep;
  } cases[] = {
      {{0, 0}, {10, 0}, {5, 5}, true, 5, 0, 5, 0, 180},
      {{0, 0}, {10, 0}, {5, -5}, true, 5, 0, 5, 180, 180},
      {{0, 0}, {10, 0}, {20, 0}, false, 0, 0, 0, 0, 0},
      {{0, 0}, {10, 0}, {5, 2}, true, 5, -5.25, 7.25, 46.397181, 87.205638},
  };
  for (const auto& c : cases) {
    ArcFixture f;
    f.cmd(ID_ARC_THREE_POINTS);
    EXPECT_EQ(f.prompt(), 444);
    f.click(c.s.x, c.s.y);
    EXPECT_EQ(f.prompt(), 445);
    f.click(c.e.x, c.e.y);
    EXPECT_EQ(f.prompt(), 446);
    EXPECT_EQ(f.engine.State().dragMode, 26);
    // The rubber band needs the end just clicked; it is the second of the drag's arc points.
    ExpectPoint(f.s.drag.fields.arcPoints[1], c.e.x, c.e.y);
    f.click(c.p.x, c.p.y);
    const std::vector<tagBCIRC> arcs = f.LiveCircles();
    ASSERT_EQ(arcs.size(), c.made ? 1u : 0u) << c.p.x;
    EXPECT_EQ(f.step(), c.made ? 1 : 3);
    if (c.made) ExpectArc(arcs[0], c.cx, c.cy, c.r, c.start, c.sweep);
  }
}

// The lines x = -10, x = 10 and y = 10 touch the circle of radius 10 about (0, 0). The clicks at y
// = -6 only choose the lines and the side: the arc ends at the touching points (-10, 0) and (10,
// 0) and passes through (0, 10).
TEST(ArcThreePoints, ThreeLinesGiveTheTouchingArc) {
  ArcFixture f;
  f.h.AddLine(-10, -30, -10, 30);
  f.h.AddLine(10, -30, 10, 30);
  f.h.AddLine(-30, 10, 30, 10);
  f.cmd(ID_ARC_THREE_POINTS);
  f.click(-10, -6);
  f.click(10, -6);
  f.click(0, 10);
  const std::vector<tagBCIRC> arcs = f.LiveCircles();
  ASSERT_EQ(arcs.size(), 1u);
  ExpectArc(arcs[0], 0, 0, 10, 0, 180);
}

TEST(ArcThreePoints, ThreeLinesThatNoCircleTouchesMakeNothing) {
  const tagBLINE a{{-10, -30}, {-10, 30}}, b{{10, -30}, {10, 30}}, c{{-30, 10}, {30, 10}};
  tagBCIRC out{};
  // The end clicked above the third line: the two bisectors run parallel.
  tagBPOINT s{-10, -6}, e{10, 20}, p{0, 10};
  // At the corner (-10, 10) the clicks lie down and right, so the bisector runs along (1, -1). At
  // (10, 10) they lie up and left, which gives (-1, 1). The two never meet, so there is no centre.
  EXPECT_FALSE(CmdArcTangentToThreeLines(a, b, c, &s, &e, &p, &out));
  // A first and a third line that are parallel have no corner.
  const tagBLINE par{{-5, -30}, {-5, 30}};
  tagBPOINT s2{-10, -6}, e2{10, -6}, p2{-5, 0};
  EXPECT_FALSE(CmdArcTangentToThreeLines(a, b, par, &s2, &e2, &p2, &out));
  // Clicked below, the same lines touch the arc of radius 10 about (0, 0).
  tagBPOINT s3{-10, -6}, e3{10, -6}, p3{0, 10};
  // The three clicked points are passed by pointer and moved to the touching points, (-10, -6) to
  // (-10, 0) for example. Each call in this test therefore gets points of its own.
  ASSERT_TRUE(CmdArcTangentToThreeLines(a, b, c, &s3, &e3, &p3, &out));
  ExpectPoint(s3, -10, 0);
  ExpectPoint(e3, 10, 0);
  ExpectPoint(p3, 0, 10);
}

TEST(ArcThreePoints, BackReturnsToTheThirdInput) {
  ArcFixture f;
  f.cmd(ID_ARC_THREE_POINTS);
  f.click(0, 0);
  f.click(10, 0);
  f.click(5, 5);
  ASSERT_EQ(f.LiveCircles().size(), 1u);
  f.back();
  EXPECT_TRUE(f.LiveCircles().empty());
  EXPECT_EQ(f.step(), 3);
  // The first two points survive Back, so one click is enough; below the chord it gives the lower
  // half of the same circle.
  f.click(5, -5);
  ASSERT_EQ(f.LiveCircles().size(), 1u);
  ExpectArc(f.LiveCircles()[0], 5, 0, 5, 180, 180);
}

// ---- arc from two ends and a radius ---------------------------------------------------------

TEST(ArcEndsRadius, RadiusAndSideChooseTheArc) {
  // The ends are 10 apart, so a radius of 5 makes a half circle, and 3 cannot reach both ends and
  // opens the dialog again. For radius 10 the centre lies sqrt(100 - 25) = 8.660254 from the
  // chord, on the side away from the click. With the half box ticked the centre is the chord's
  // middle whatever the radius: for 8 the arc runs from (-3, 0) to (13, 0), not through the
  // clicked ends.
  const struct {
    const char* name;
    std::vector<double> radii;  // typed in turn (each a dialog)
    bool half;
    tagBPOINT click;
    double cx, cy, r, start, sweep;
  } cases[] = {
      {"default radius, above", {5}, false, {5, 3}, 5, 0, 5, 0, 180},
      {"default radius, below", {5}, false, {5, -3}, 5, 0, 5, 180, 180},
      {"radius 3 asks again", {3, 5}, false, {5, 3}, 5, 0, 5, 0, 180},
      {"radius 10 below", {10}, false, {5, -3}, 5, 8.660254, 10, 240, 60},
      {"radius 10 above", {10}, false, {5, 3}, 5, -8.660254, 10, 60, 60},
      {"half, radius 8, below", {8}, true, {5, -3}, 5, 0, 8, 180, 180},
      {"half, radius 8, above", {8}, true, {5, 3}, 5, 0, 8, 0, 180},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ArcFixture f;
    for (double r : c.radii) f.Ok(r, c.half);
    f.cmd(ID_ARC_ENDS_RADIUS);
    EXPECT_EQ(f.prompt(), 763);
    f.click(0, 0);
    EXPECT_EQ(f.prompt(), 764);
    f.click(10, 0);
    ASSERT_EQ(f.shown.size(), c.radii.size());
    // The first dialog proposes half the distance between the ends, the smallest radius that can
    // join them.
    EXPECT_NEAR(f.shown[0].radius, 5, kTol);
    EXPECT_TRUE(f.shown[0].showHalf);
    if (c.radii.size() > 1) {
      // When the dialog asks again it opens with the radius just refused, not with the first
      // proposal.
      EXPECT_NEAR(f.shown[1].radius, c.radii[0], kTol);
    }
    EXPECT_EQ(f.prompt(), 765);
    // The tick is kept as an option, outside the dialog's data.
    EXPECT_EQ(f.optCmds.ArcHalfCircle, c.half ? 1 : 0);
    f.click(c.click.x, c.click.y);
    const std::vector<tagBCIRC> arcs = f.LiveCircles();
    ASSERT_EQ(arcs.size(), 1u);
    ExpectArc(arcs[0], c.cx, c.cy, c.r, c.start, c.sweep);
    // Back asks for the side again.
    f.back();
    EXPECT_TRUE(f.LiveCircles().empty());
    EXPECT_EQ(f.step(), 3);
  }
}

TEST(ArcEndsRadius, RandomEndsLieOnTheArcWhichBulgesTowardsTheClick) {
  // A fixed seed, so that a failing case number can be run again.
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> pos(-100, 100), grow(1.0, 4.0);
  for (int i = 0; i < 500; ++i) {
    const tagBPOINT s{pos(rng), pos(rng)}, e{pos(rng), pos(rng)}, click{pos(rng), pos(rng)};
    const double half = GeoDistance(&s, &e) / 2;
    const tagBLINE chord{s, e};
    // Ends that nearly coincide, or a click almost on the chord, leave the side to rounding. Such
    // draws are skipped and do not count as failures.
    if (half < 0.01 || GeoDistanceToLine(&click, &chord) < 0.01) continue;
    // The factor is at least 1, so the radius is never below half the chord and an arc must exist.
    const double r = half * grow(rng);
    tagBCIRC arc{};
    ASSERT_TRUE(CmdArcFromEndsRadius(s, e, r, false, click, &arc)) << i;
    tagBPOINT a, b, mid;
    GeoArcStartPoint(&arc, &a);
    GeoArcEndPoint(&arc, &b);
    GeoArcMidPoint(&arc, &mid);
    // Arcs are stored counter-clockwise, so depending on the click's side the stored start is
    // either s or e. The two checks below accept both orders but still require one end at each
    // point.
    const bool forward = GeoDistance(&a, &s) < 1e-6;
    EXPECT_NEAR(GeoDistance(forward ? &a : &b, &s), 0, 1e-6) << i;
    EXPECT_NEAR(GeoDistance(forward ? &b : &a, &e), 0, 1e-6) << i;
    // The minor arc, on the click's side of the chord.
    EXPECT_LE(arc.sweep, 180 + 1e-9) << i;
    EXPECT_EQ(GeoIsRightOfLine(&mid, &chord), GeoIsRightOfLine(&click, &chord)) << i;
    // No circle of a radius below half the chord passes through both ends.
    EXPECT_FALSE(CmdArcFromEndsRadius(s, e, half * 0.99, false, click, &arc)) << i;
  }
}

// Cancel must leave the first end in place and remove everything the second click added, so the
// second end can be given again at step 2.
TEST(ArcEndsRadius, CancelDropsTheEnd) {
  ArcFixture f;
  f.cmd(ID_ARC_ENDS_RADIUS);
  f.click(0, 0);
  const std::size_t marks = f.s.selection.lists.marks.size();
  f.click(10, 0);  // no answer queued: Cancel
  EXPECT_EQ(f.dialogsRun, 1);
  EXPECT_EQ(f.step(), 2);
  EXPECT_EQ(f.s.selection.lists.marks.size(), marks);
  // A radius too small, then Cancel: the same.
  f.Ok(2);
  f.click(10, 0);
  // One dialog from the first try and two from the second: radius 2 is below the needed 5 and is
  // asked again, and the empty queue then cancels.
  EXPECT_EQ(f.dialogsRun, 3);
  EXPECT_EQ(f.step(), 2);
  EXPECT_TRUE(f.LiveCircles().empty());
}

// ---- quarter arc ---------------------------------------------------------------------------

TEST(QuarterArc, TheClickChoosesTheQuarter) {
  // The quarter has the direction from the centre to the touched place as one edge and lies on the
  // click's side of it. With that direction at 0 degrees, a click above gives start 0 and one
  // below gives 270. The touched place is the foot (10, 0) on the line, the crossing at x = 20 - 5
  // = 15 on the circle, and (0, 8) on the point entity. A typed radius changes the size only.
  const struct {
    const char* name;
    int entity;  // 0 none, 1 a line, 2 a circle, 3 a point
    tagBPOINT touch;
    double typed;  // 0: the preset
    tagBPOINT click;
    double r, start;
  } cases[] = {
      {"free point, above", 0, {10, 0}, 0, {5, 5}, 10, 0},
      {"free point, below", 0, {10, 0}, 0, {5, -5}, 10, 270},
      {"typed radius", 0, {10, 0}, 4, {5, 5}, 4, 0},
      {"a line: the foot", 1, {10, 4}, 0, {5, 5}, 10, 0},
      {"a circle: the near crossing", 2, {15, 1}, 0, {5, -5}, 15, 270},
      {"a point entity", 3, {0, 9}, 0, {-5, 5}, 8, 90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ArcFixture f;
    if (c.entity == 1) f.h.AddLine(10, -20, 10, 20);
    if (c.entity == 2) f.h.AddCircle(20, 0, 5);
    if (c.entity == 3) f.h.AddPoint(0, 8);
    if (c.typed > 0) f.Ok(c.typed);
    else
      f.arcDialogs.push_back([](CArc4DlgData& d) {
        // Preset writes the proposed radius into the text field, so Accept takes it over
        // unchanged.
        d.Preset();
        return d.Accept() == 0 ? 1 : 2;
      });
    f.cmd(ID_QUARTER_ARC);
    EXPECT_EQ(f.prompt(), 447);
    f.click(0, 0);
    EXPECT_EQ(f.prompt(), 448);
    f.click(c.touch.x, c.touch.y);
    ASSERT_EQ(f.shown.size(), 1u);
    EXPECT_FALSE(f.shown[0].showHalf);
    // The preset radius is |C T|.
    EXPECT_NEAR(f.shown[0].radius, c.entity == 3 ? 8 : c.entity == 2 ? 15 : 10, kTol);
    EXPECT_EQ(f.prompt(), 450);
    f.click(c.click.x, c.click.y);
    std::vector<tagBCIRC> arcs = f.LiveCircles();
    // The touched circle is itself a live circle and was added first; it has to go before the arcs
    // are counted.
    if (c.entity == 2) arcs.erase(arcs.begin());
    ASSERT_EQ(arcs.size(), 1u);
    ExpectArc(arcs[0], 0, 0, c.r, c.start, 90);
    // The touched line or circle must not stay selected once the arc is made.
    EXPECT_TRUE(f.s.selection.lists.lines.empty());
    EXPECT_TRUE(f.s.selection.lists.circles.empty());
  }
}

TEST(QuarterArc, BackAndCancel) {
  ArcFixture f;
  f.cmd(ID_QUARTER_ARC);
  f.click(0, 0);
  f.click(10, 0);  // Cancel
  EXPECT_EQ(f.step(), 2);
  EXPECT_EQ(f.s.selection.lists.marks.size(), 1u);
  f.Ok(10);
  f.click(10, 0);
  f.click(5, 5);
  ASSERT_EQ(f.LiveCircles().size(), 1u);
  f.back();  // the quarter is chosen again
  EXPECT_TRUE(f.LiveCircles().empty());
  EXPECT_EQ(f.step(), 3);
  // No dialog answer is queued here, so the radius 10 given before must still hold after Back.
  f.click(5, -5);
  ExpectArc(f.LiveCircles()[0], 0, 0, 10, 270, 90);
}

// ---- 円化 and 扇化 ---------------------------------------------------------------------------

TEST(ArcToCircle, ArcsAndEllipticArcsBecomeWholeInOneStep) {
  ArcFixture f;
  const int arc = f.h.AddCircle(0, 0, 10, 30, 60);
  f.h.AddCircle(50, 0, 10);  // whole already
  f.AddEllipse(100, 0, 10, 0.5, 0, 90);
  f.cmd(ID_ARC_TO_CIRCLE);
  EXPECT_EQ(f.prompt(), 482);
  // Taken after the command has started and before any click, so both the ignored click and the
  // two undos can be compared with it.
  const Snapshot before = f.Snap();
  const int steps = f.doc.UndoStepCounter();
  f.click(60, 0);  // the whole circle: left alone
  EXPECT_EQ(f.doc.UndoStepCounter(), steps);
  EXPECT_EQ(f.Snap(), before);
  f.click(0, 10);  // the arc's end at 90 degrees
  EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1);
  // The arc is not edited in place: its record is marked deleted and a whole circle is appended.
  // That is why the new circle comes second among the live ones.
  EXPECT_EQ(f.doc.m_Circles[arc].head.state, -1);
  std::vector<tagBCIRC> circles = f.LiveCircles();
  ASSERT_EQ(circles.size(), 2u);
  ExpectArc(circles[1], 0, 0, 10, 0, 360);
  f.click(110, 0);  // the elliptic arc at its start
  EXPECT_EQ(f.doc.UndoStepCounter(), steps + 2);
  const std::vector<tagFIGELLIPSE> ellipses = f.LiveEllipses();
  ASSERT_EQ(ellipses.size(), 1u);
  EXPECT_EQ(ellipses[0].arc.sweep, 360);
  EXPECT_EQ(ellipses[0].arc.start, 0);
  const EllipseChain outline = EllipseOutline(ellipses[0]);
  ASSERT_GE(outline.size(), 3u);
  // A whole ellipse needs a closed outline, so the first and the last point must coincide. This
  // shows that the outline was rebuilt along with the sweep.
  ExpectPoint(outline.front(), outline.back().x, outline.back().y);
  f.back();
  f.back();
  EXPECT_EQ(f.Snap(), before);
  EXPECT_EQ(f.LiveEllipses()[0].arc.sweep, 90);
}

TEST(ArcToSector, ASectorIsTheArcAndTwoRadiiInOneGroup) {
  // An arc without a group gets a new one; an arc that already has a group keeps it, and the two
  // radii join that group. Either way the drawing ends with one group.
  for (bool grouped : {false, true}) {
    SCOPED_TRACE(grouped);
    ArcFixture f;
    int group = 0;
    if (grouped) group = f.doc.NewGroup();
    const int arc = f.h.AddCircle(0, 0, 10, 0, 90);
    if (grouped) f.doc.m_Circles[arc].head.link = group;
    f.doc.m_Circles[arc].head.color = 3;
    f.doc.m_Circles[arc].head.lineType = 2;
    const Snapshot before = f.Snap();
    const int steps = f.doc.UndoStepCounter();
    f.cmd(ID_ARC_TO_SECTOR);
    EXPECT_EQ(f.prompt(), 483);
    // The click lies on the arc at 0.5 radians, about 29 degrees, well away from both ends.
    f.click(10 * std::cos(0.5), 10 * std::sin(0.5));
    EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1);
    const Snapshot s = f.Snap();
    ASSERT_EQ(s.groups.size(), 1u);
    if (grouped) {
      EXPECT_EQ(s.groups[0], group);
    }
    ASSERT_EQ(s.circles.size(), 1u);
    EXPECT_EQ(std::get<2>(s.circles[0]), s.groups[0]);
    ASSERT_EQ(s.lines.size(), 2u);
    const tagBPOINT ends[2] = {{10, 0}, {0, 10}};
    for (int k = 0; k < 2; ++k) {
      // The snapshot gives the record's index, through which the full line record is reached. The
      // radii take colour and line type from the arc and run from the centre outwards, first to
      // the start and then to the end.
      const tagFIGLINE& l = f.doc.m_Lines[std::get<0>(s.lines[k])];
      EXPECT_EQ(l.head.link, s.groups[0]);
      EXPECT_EQ(l.head.color, 3);
      EXPECT_EQ(l.head.lineType, 2);
      ExpectPoint(l.line.p1, 0, 0);
      ExpectPoint(l.line.p2, ends[k].x, ends[k].y);
    }
    // One undo brings the arc back as it was.
    f.back();
    EXPECT_EQ(f.Snap(), before);
  }
}

// The second radius must end on the ellipse, at (0, 10 * 0.5) = (0, 5). A point at distance 10, as
// on a circle, would be wrong.
TEST(ArcToSector, AnEllipticArcGetsLinesToItsOutlinesEnds) {
  ArcFixture f;
  f.AddEllipse(0, 0, 10, 0.5, 0, 90);
  f.cmd(ID_ARC_TO_SECTOR);
  f.click(10, 0);
  const std::vector<tagFIGELLIPSE> ellipses = f.LiveEllipses();
  ASSERT_EQ(ellipses.size(), 1u);
  EXPECT_GT(ellipses[0].head.link, 0);
  const std::vector<tagBLINE> lines = f.LiveLines();
  ASSERT_EQ(lines.size(), 2u);
  ExpectPoint(lines[0].p2, 10, 0);
  ExpectPoint(lines[1].p2, 0, 5);
}

// ---- every command: one undo step --------------------------------------------------------

TEST(ArcUndo, EveryResultIsOneStepThatUndoRestores) {
  const struct {
    const char* name;
    int command;
    std::vector<tagBPOINT> clicks;
    int dialogs;
  } cases[] = {
      {"centre", ID_ARC, {{0, 0}, {10, 0}, {0, 10}}, 0},
      {"three points", ID_ARC_THREE_POINTS, {{0, 0}, {10, 0}, {5, 5}}, 0},
      {"ends radius", ID_ARC_ENDS_RADIUS, {{0, 0}, {10, 0}, {5, 5}}, 1},
      {"quarter", ID_QUARTER_ARC, {{0, 0}, {10, 0}, {5, 5}}, 1},
      {"to circle", ID_ARC_TO_CIRCLE, {{30 + 10 * std::cos(0.3), 10 * std::sin(0.3)}}, 0},
      {"to sector", ID_ARC_TO_SECTOR, {{30 + 10 * std::cos(0.3), 10 * std::sin(0.3)}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ArcFixture f;
    // The last two cases work on this arc, clicked at 0.3 radians. For the others it is a
    // bystander that the command and its undo must leave alone.
    f.h.AddCircle(30, 0, 10, 0, 90);
    for (int i = 0; i < c.dialogs; ++i)
      f.arcDialogs.push_back([](CArc4DlgData& d) {
        d.Preset();
        return d.Accept() == 0 ? 1 : 2;
      });
    const Snapshot before = f.Snap();
    const int steps = f.doc.UndoStepCounter();
    f.cmd(c.command);
    for (const tagBPOINT& p : c.clicks) f.click(p.x, p.y);
    EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1);
    // Without this check a command that changed nothing would pass the comparison after the undo.
    EXPECT_NE(f.Snap(), before);
    f.doc.UndoStep(false);
    EXPECT_EQ(f.Snap(), before);
  }
}

TEST(ArcUndo, ArcToCircleLogsAReplacement) {
  ArcFixture f;
  const int arc = f.h.AddCircle(0, 0, 10, 0, 90);
  const int records = static_cast<int>(f.doc.UndoLog().size());
  f.cmd(ID_ARC_TO_CIRCLE);
  f.click(10 * std::cos(0.5), 10 * std::sin(0.5));
  ASSERT_EQ(static_cast<int>(f.doc.UndoLog().size()), records + 2);
  // records was the log's length before the command, so it is the index of the first new entry.
  // The deletion comes first and the addition second, and the shared step number makes one undo
  // take back both.
  const auto& del = f.doc.UndoLog()[records];
  const auto& add = f.doc.UndoLog()[records + 1];
  EXPECT_EQ(del.op, UNDO_DELETED);
  EXPECT_EQ(del.index, arc);
  EXPECT_EQ(add.op, UNDO_ADDED);
  EXPECT_EQ(del.step, add.step);
}

// ---- the radius dialog's OK rule -------------------------------------------------------------

TEST(Arc4Dialog, RadiusMustLieBetweenZeroAndAMillion) {
  // Both limits are excluded: 0 and 1000000 are refused, 999999 is accepted. A refused text makes
  // Accept return the id of the radius field and leaves the stored radius at 7.
  const struct {
    const char* text;
    bool ok;
  } cases[] = {{"5", true},   {"0.001", true},    {"999999", true}, {"0", false},
               {"-1", false}, {"1000000", false}, {"abc", false},   {"", false}};
  for (const auto& c : cases) {
    CArc4DlgData d;
    d.radius = 7;
    d.radiusText = c.text;
    EXPECT_EQ(d.Accept(), c.ok ? 0 : CArc4DlgData::kIdcRadius) << c.text;
    if (c.ok) EXPECT_EQ(d.radius, std::stod(c.text));
    else EXPECT_EQ(d.radius, 7);
  }
  CArc4DlgData d;
  d.radius = 2.5;
  d.Preset();
  EXPECT_EQ(d.radiusText, "2.5");
}

}  // namespace
}  // namespace tv::cmdtest
