// The circle commands driven through the engine: the centre circle, the
// centre-and-radius circle with its anchor, the end-point circle, the
// circles touching two and three elements (with the arc part), the change
// of circles and ellipses through dialogs 489 and 641, their undo steps,
// and the touching-circle solver over random cases.

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "cad/commands/circle_commands.h"
#include "cad/commands/circle_geometry.h"
#include "cad/commands/circle_options.h"
#include "cad/engine/option_readback.h"
#include "cad/model/ellipse_points.h"
#include "cad/model/record_ops.h"
#include "cad/res/command_router.h"
#include "common/geometry/geo_arc.h"
#include "cad/session/draw_session.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv::cmdtest {
namespace {

// The command fixture with the circle commands registered as the program
// registers them and dialogs 489 and 641 scripted.
struct CircleFixture : CommandFixture {
  // Bound to the session of the base fixture, which already exists when this member is set up.
  CircleCommands& circles = *s.circleCommands;
  std::deque<std::function<int(CCircleEditDlgData&)>> circleDialogs;
  std::deque<std::function<int(CEllipseEditDlgData&)>> ellipseDialogs;

  CircleFixture() {
    // The circle options and the ellipse values feed the commands and are changed by them after a
    // dialog's OK. Starting from known values lets a test tell a stored value from an old one.
    ResetCircleOptions(opts);
    opts.ellipseAxes[0] = opts.ellipseAxes[1] = 0;
    opts.ellipseAxisAngle = 0;
    Route(circles);
    circles.Hooks().runCircleEditDialog = [this](CCircleEditDlgData& d, const tagBPOINT&) {
      // Preset fills the text fields from the figure before the scripted answer runs. An answer
      // can therefore read what the user would see and overwrite only the fields it wants to
      // change.
      d.Preset();
      return Answer(circleDialogs, d);
    };
    circles.Hooks().runEllipseEditDialog = [this](CEllipseEditDlgData& d, const tagBPOINT&) {
      d.Preset();
      return Answer(ellipseDialogs, d);
    };
  }
  ~CircleFixture() { ResetCircleOptions(opts); }

  int Circle(double cx, double cy, double r, double start = 0, double sweep = 360) {
    // The first argument is the group, and 0 means none. The returned index lets a test find the
    // record again, also after it has been deleted.
    const tagBCIRC c{cx, cy, r, start, sweep};
    return doc.AppendCircleGeom(0, &c);
  }
  // The live circles made after the setup's first n records.
  std::vector<tagBCIRC> Made(int firstIndex) {
    // New records go to the end of the array, so counting from an index past the setup leaves out
    // the figures drawn by the test. Deleted records are still in the array and are skipped.
    std::vector<tagBCIRC> v;
    for (int i = firstIndex; i < doc.m_Circles.Count(); ++i)
      if (doc.m_Circles[i].head.state >= 0) v.push_back(doc.m_Circles[i].circ);
    return v;
  }
};

void ExpectCircle(const tagBCIRC& c, double x, double y, double r, double tol = 1e-6) {
  EXPECT_NEAR(c.cx, x, tol);
  EXPECT_NEAR(c.cy, y, tol);
  EXPECT_NEAR(c.r, r, tol);
}

// Compared exactly, not within a tolerance: a whole circle must be stored as 0 and 360.
void ExpectFull(const tagBCIRC& c) {
  EXPECT_EQ(c.start, 0);
  EXPECT_EQ(c.sweep, 360);
}

// ---- end-point circle ----------------------------------------------------------------------

TEST(EndPointCircle, CentreLiesOnTheExtensionBeyondTheNearerEnd) {
  // The circle touches the line's end from beyond, so its centre lies one radius past the end
  // nearer to the click. A click at x = 9.5 with r = 2 gives 10 + 2 = 12, one at 0.5 gives 0 - 2 =
  // -2, and one at 8 with r = 0.5 gives 10.5.
  const struct {
    double clickX, clickY, r;
    double cx, cy;
  } cases[] = {{9.5, 0.3, 2, 12, 0}, {0.5, -0.3, 2, -2, 0}, {8, 0, 0.5, 10.5, 0}};
  for (const auto& c : cases) {
    CircleFixture f;
    f.Line(0, 0, 10, 0);
    f.opts.circleRadius = c.r;
    f.cmd(ID_END_POINT_CIRCLE);
    EXPECT_EQ(f.prompt(), 443);
    f.click(c.clickX, c.clickY);
    const std::vector<tagBCIRC> made = f.LiveCircles();
    ASSERT_EQ(made.size(), 1u) << c.clickX;
    ExpectCircle(made[0], c.cx, c.cy, c.r);
    ExpectFull(made[0]);
  }
}

TEST(EndPointCircle, ZeroLengthLineNoLineOrNoRadiusMakesNothing) {
  // In each row one thing is missing. With x2 = 5 the line shrinks to the point (5, 5) and has no
  // direction, the second row has radius 0, and the last click is 30 beyond the line's end. None
  // of them may leave an empty undo step behind.
  const struct {
    const char* name;
    double x2;
    double radius;
    double clickX;
  } cases[] = {{"zero-length line", 5, 2, 5}, {"no radius", 10, 0, 9}, {"no line", 10, 2, 40}};
  for (const auto& c : cases) {
    CircleFixture f;
    f.Line(5, 5, c.x2, 5);
    f.opts.circleRadius = c.radius;
    const int steps = f.doc.UndoStepCounter();
    f.cmd(ID_END_POINT_CIRCLE);
    f.click(c.clickX, 5);
    EXPECT_TRUE(f.LiveCircles().empty()) << c.name;
    EXPECT_EQ(f.doc.UndoStepCounter(), steps) << c.name;
  }
}

// ---- centre and radius -----------------------------------------------------------------------

TEST(CircleCenterRadius, AnchorPlacesTheClickOnTheBoundingSquare) {
  // Anchors count by rows from the top left, three to a row, and name the spot of the bounding
  // square that falls on the click. The centre is x = 100 + (1 - anchor % 3) * 5 and y = 50 +
  // (anchor / 3 - 1) * 5. Anchor 0 therefore puts the centre right of and below the click, at
  // (105, 45), and anchor 4 is the centre itself.
  const struct {
    int anchor;
    double cx, cy;
  } cases[] = {{0, 105, 45}, {1, 100, 45}, {2, 95, 45}, {4, 100, 50}, {6, 105, 55}, {8, 95, 55}};
  for (const auto& c : cases) {
    CircleFixture f;
    f.opts.circleRadius = 5;
    f.opts.nCircleAnchor = c.anchor;
    f.cmd(ID_CIRCLE_CENTER_RADIUS);
    EXPECT_EQ(f.prompt(), 436);
    f.click(100, 50);
    const std::vector<tagBCIRC> made = f.LiveCircles();
    ASSERT_EQ(made.size(), 1u);
    ExpectCircle(made[0], c.cx, c.cy, 5);
    ExpectFull(made[0]);
  }
}

TEST(CircleCenterRadius, SweepZeroOrFullGivesCirclesElseArcs) {
  // A sweep of 0 means a whole circle even with the full flag off, and the start angle is then
  // dropped to 0. A negative start is stored in the range from 0: -30 becomes 330.
  const struct {
    int full;
    double start, sweep;
    double wantStart, wantSweep;
  } cases[] = {{1, 30, 0, 0, 360}, {0, 30, 0, 0, 360}, {0, 30, 90, 30, 90}, {0, -30, 45, 330, 45}};
  for (const auto& c : cases) {
    CircleFixture f;
    f.opts.circleRadius = 5;
    f.opts.nCircleAnchor = 4;
    f.opts.bFullCircle = c.full;
    f.opts.circleStartAngle = c.start;
    f.opts.circleOpenAngle = c.sweep;
    f.cmd(ID_CIRCLE_CENTER_RADIUS);
    f.click(0, 0);
    const std::vector<tagBCIRC> made = f.LiveCircles();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_NEAR(made[0].start, c.wantStart, 1e-9);
    EXPECT_NEAR(made[0].sweep, c.wantSweep, 1e-9);
  }
}

TEST(CircleCenterRadius, CircleCommandRunsItsCoordinateTwinWhenTicked) {
  CircleFixture f;
  // With this option on, ID_CIRCLE hands over to the command that takes a radius and one click, so
  // the prompt is that command's.
  f.opts.bCircleCoord = 1;
  f.cmd(ID_CIRCLE);
  EXPECT_EQ(f.engine.nCommand, ID_CIRCLE_CENTER_RADIUS);
  EXPECT_EQ(f.prompt(), 436);
}

// ---- centre and touching element ---------------------------------------------------------------

TEST(CircleFromCentre, TouchesALineACircleOrThePointClicked) {
  // Away from the paper's corner, which the snap engine offers.
  const struct {
    // The radius is the distance from the centre (200, 150) to the touched element. The line y =
    // 160 gives 10 although the click is half a unit off it. The circle about (220, 150) gives 20
    // - 5 = 15 on its near side, and the free point gives 5 from the offsets 3 and 4.
    const char* name;
    double x, y;
    double r;
  } cases[] = {{"line", 203, 160.5, 10}, {"circle", 215.5, 150.5, 15}, {"free point", 203, 146, 5}};
  for (const auto& c : cases) {
    CircleFixture f;
    f.Line(150, 160, 250, 160);
    // The circle drawn here is also live, so the result is looked for from the next index on.
    const int first = f.Circle(220, 150, 5);
    f.cmd(ID_CIRCLE);
    EXPECT_EQ(f.prompt(), 437);
    f.click(200, 150);
    EXPECT_EQ(f.step(), 2);
    EXPECT_EQ(f.prompt(), 438);
    f.click(c.x, c.y);
    const std::vector<tagBCIRC> made = f.Made(first + 1);
    ASSERT_EQ(made.size(), 1u) << c.name;
    ExpectCircle(made[0], 200, 150, c.r);
    EXPECT_EQ(f.step(), 1);
  }
}

TEST(CircleFromCentre, BackAfterAResultAsksForTheTouchingElementAgain) {
  CircleFixture f;
  f.cmd(ID_CIRCLE);
  f.click(200, 150);
  f.click(203, 154);
  ASSERT_EQ(f.LiveCircles().size(), 1u);
  f.back();
  EXPECT_TRUE(f.LiveCircles().empty());
  EXPECT_EQ(f.step(), 2);
  // The centre is still known after Back. The offsets 6 and 8 from it give a radius of 10, where
  // the first try had 3 and 4 and so 5.
  f.click(206, 158);
  ASSERT_EQ(f.LiveCircles().size(), 1u);
  ExpectCircle(f.LiveCircles()[0], 200, 150, 10);
}

// ---- two touching elements and a radius ---------------------------------------------------------

TEST(TangentCircle2, TwoPointsTenApart) {
  // A circle through two points 10 apart needs a radius of at least 5. Below that nothing is made,
  // and the command stays at step 2 so that another second element can be given.
  const struct {
    double r;
    bool made;
  } cases[] = {{5, true}, {4, false}, {4.9, false}};
  for (const auto& c : cases) {
    CircleFixture f;
    f.opts.circleRadius = c.r;
    f.cmd(ID_TANGENT_CIRCLE2_RADIUS);
    EXPECT_EQ(f.prompt(), 441);
    f.click(100, 100);
    f.click(110, 100);
    const std::vector<tagBCIRC> made = f.LiveCircles();
    ASSERT_EQ(made.size(), c.made ? 1u : 0u) << c.r;
    // At exactly half the distance the two possible centres fall together, and a tiny error in the
    // distance shifts the centre by far more than itself. Hence the wider tolerance.
    if (c.made) ExpectCircle(made[0], 105, 100, 5, 1e-3);
    EXPECT_EQ(f.step(), c.made ? 1 : 2);
  }
}

TEST(TangentCircle2, CrossingLinesGiveTheCentreInTheClicksSector) {
  // Four circles of radius 5 touch both axes, one in each sector. The two clicks pick the sector:
  // on the x axis at 20 and on the y axis at -20 gives the centre (5, -5). The last row clicks
  // half a unit beside the lines and must still choose the same way.
  const struct {
    double ax, ay, bx, by;
    double cx, cy;
  } cases[] = {{20, 0, 0, 20, 5, 5},
               {20, 0, 0, -20, 5, -5},
               {-20, 0, 0, 20, -5, 5},
               {-20, 0.5, 0.5, -20, -5, -5}};
  for (const auto& c : cases) {
    CircleFixture f;
    f.Line(-50, 0, 50, 0);
    f.Line(0, -50, 0, 50);
    f.opts.circleRadius = 5;
    f.cmd(ID_TANGENT_CIRCLE2_RADIUS);
    f.click(c.ax, c.ay);
    f.click(c.bx, c.by);
    const std::vector<tagBCIRC> made = f.LiveCircles();
    ASSERT_EQ(made.size(), 1u);
    ExpectCircle(made[0], c.cx, c.cy, 5);
  }
}

TEST(TangentCircle2, SameLineTwiceIsIgnored) {
  CircleFixture f;
  f.Line(-50, 0, 50, 0);
  f.opts.circleRadius = 5;
  f.cmd(ID_TANGENT_CIRCLE2_RADIUS);
  f.click(-20, 0);
  // Both clicks hit one line, which cannot serve as two elements. The second click is dropped and
  // step 2 goes on.
  f.click(20, 0);
  EXPECT_TRUE(f.LiveCircles().empty());
  EXPECT_EQ(f.step(), 2);
}

TEST(TangentCircle2, ArcPartOnTheThirdClicksSideAndFullOnTheRightButton) {
  // Points (0,0) and (10,0), r 10: the candidate's centre is (5, -8.66).
  const double k = 10 - std::sqrt(75.0);  // the candidate's top above the chord
  // Seen from the centre (5, -8.66) the points (10, 0) and (0, 0) lie at 60 and 120 degrees. A
  // click on the part above the chord keeps the 60 degrees between them; a click at the bottom
  // keeps the rest, from 120 over 300 degrees.
  const struct {
    const char* name;
    double x, y;  // the third click; NAN: the right button
    double start, sweep;
  } cases[] = {{"above the chord", 5, k, 60, 60},
               {"below the chord", 5, -std::sqrt(75.0) - 10, 120, 300},
               {"right button", NAN, NAN, 0, 360}};
  for (const auto& c : cases) {
    CircleFixture f;
    f.opts.circleRadius = 10;
    f.opts.bArcMode = 1;
    f.cmd(ID_TANGENT_CIRCLE2_RADIUS);
    f.click(0, 0);
    f.click(10, 0);
    EXPECT_EQ(f.step(), 3);
    EXPECT_EQ(f.prompt(), 777);
    EXPECT_TRUE(f.LiveCircles().empty());
    // NAN marks the row for the right button. It has to be tested with isnan, since NAN does not
    // compare equal even to itself.
    if (std::isnan(c.x)) {
      f.finish();
    } else {
      f.click(50, 50);  // off the candidate: nothing
      EXPECT_EQ(f.step(), 3);
      f.click(c.x, c.y);
    }
    const std::vector<tagBCIRC> made = f.LiveCircles();
    ASSERT_EQ(made.size(), 1u) << c.name;
    ExpectCircle(made[0], 5, -std::sqrt(75.0), 10);
    EXPECT_NEAR(made[0].start, c.start, 1e-6) << c.name;
    EXPECT_NEAR(made[0].sweep, c.sweep, 1e-6) << c.name;
    EXPECT_EQ(f.step(), 1);
  }
}

TEST(TangentCircle2, BackAfterAnArcOffersTheCandidateAgain) {
  CircleFixture f;
  f.opts.circleRadius = 10;
  f.opts.bArcMode = 1;
  f.cmd(ID_TANGENT_CIRCLE2_RADIUS);
  f.click(0, 0);
  f.click(10, 0);
  f.click(5, 10 - std::sqrt(75.0));
  ASSERT_EQ(f.LiveCircles().size(), 1u);
  f.back();
  EXPECT_TRUE(f.LiveCircles().empty());
  EXPECT_EQ(f.step(), 3);
  // Back has removed the arc but kept the candidate circle, so the right button can still take it
  // whole without a new choice of elements.
  f.finish();
  ASSERT_EQ(f.LiveCircles().size(), 1u);
  ExpectFull(f.LiveCircles()[0]);
}

// ---- three touching elements -----------------------------------------------------------------

TEST(TangentCircle3, ThreeOutsideCirclesAreTouchedNearTheirClicks) {
  CircleFixture f;
  const int first = f.Circle(200, 150, 5);
  f.Circle(230, 150, 5);
  f.Circle(215, 175, 5);
  f.cmd(ID_TANGENT_CIRCLE3);
  EXPECT_EQ(f.prompt(), 442);
  // Each click on the side facing the other two.
  f.click(204.5, 152.5);
  f.click(225.5, 152.5);
  f.click(215, 170.5);
  // Three circles were drawn in the setup, so the result starts at first + 3.
  const std::vector<tagBCIRC> made = f.Made(first + 3);
  ASSERT_EQ(made.size(), 1u);
  const tagBPOINT c{made[0].cx, made[0].cy};
  for (int i = 0; i < 3; ++i) {
    TangentElement e;
    e.kind = FIG_CIRCLE;
    e.circ = f.doc.m_Circles[first + i].circ;
    // The gap is the distance by which the circle misses touching the element. The circle comes
    // from an iteration that stops when close enough, so the limit is 1e-3 and not round-off.
    EXPECT_LT(TangentGap(e, c, made[0].r), 1e-3) << i;
    // Touched from outside: the new circle lies between them.
    const tagBPOINT m{e.circ.cx, e.circ.cy};
    // Circles that touch from outside have their centres r + 5 apart. One that enclosed the small
    // circle would also have no gap, but its distance would be r - 5, so this check tells the two
    // apart.
    EXPECT_NEAR(GeoDistance(&c, &m), made[0].r + 5, 1e-3) << i;
  }
  EXPECT_EQ(f.step(), 1);
}

// The second circle spans x from -3 to 7 and lies wholly inside the first, of radius 20. The
// command refuses it as second element: the step stays at 2 and no mark is added for it.
TEST(TangentCircle3, NestedSecondElementIsIgnored) {
  CircleFixture f;
  f.Circle(0, 0, 20);
  f.Circle(2, 0, 5);
  f.cmd(ID_TANGENT_CIRCLE3);
  f.click(20, 0.2);
  EXPECT_EQ(f.step(), 2);
  f.click(7, 0.2);
  EXPECT_EQ(f.step(), 2);
  EXPECT_EQ(f.s.selection.lists.marks.size(), 1u);
}

TEST(TangentCircle3, ThreePointsMakeTheirCircleAndBackAsksForTheThirdAgain) {
  CircleFixture f;
  f.cmd(ID_TANGENT_CIRCLE3);
  f.click(0, 0);
  f.click(10, 0);
  f.click(0, 10);
  ASSERT_EQ(f.LiveCircles().size(), 1u);
  // The three points form a right angle at (0, 0), so the centre is the middle of the side from
  // (10, 0) to (0, 10). The point (10, 10) clicked after Back lies on the same circle and must
  // give the same result.
  ExpectCircle(f.LiveCircles()[0], 5, 5, std::sqrt(50.0));
  f.back();
  EXPECT_TRUE(f.LiveCircles().empty());
  EXPECT_EQ(f.step(), 3);
  f.click(10, 10);
  ASSERT_EQ(f.LiveCircles().size(), 1u);
  ExpectCircle(f.LiveCircles()[0], 5, 5, std::sqrt(50.0));
}

// The last argument limits the number of rounds. Two rounds do not settle these elements, so the
// solver returns 0; with the default limit it returns 1.
TEST(TangentCircle3, RelaxationIsBoundedAndMakesNothingWhenItDoesNotSettle) {
  TangentElement el[3];
  el[0].kind = FIG_LINE;
  el[0].line = {{-50, 0}, {50, 0}};
  el[0].pt = {3, 0};
  el[1].kind = FIG_LINE;
  el[1].line = {{0, -50}, {0, 50}};
  el[1].pt = {0, 2};
  el[2].pt = {20, 20};
  // Copied before the first call, so that the second run starts from the same clicked points
  // whatever the first one does to el.
  TangentElement again[3] = {el[0], el[1], el[2]};
  tagBCIRC c;
  EXPECT_EQ(CmdTangentCircle3(el, &c, 2), 0);
  ASSERT_EQ(CmdTangentCircle3(again, &c), 1);
  for (const TangentElement& e : again) EXPECT_LT(TangentGap(e, {c.cx, c.cy}, c.r), 1e-3);
}

// ---- the solver over random cases --------------------------------------------------------------

TangentElement RandomElement(std::mt19937& g, int kind) {
  // The random numbers are drawn inside braces, which C++ evaluates from left to right. A seed
  // therefore gives the same elements on every run with the same standard library.
  std::uniform_real_distribution<double> pos(-50, 50), rad(1, 30);
  TangentElement e;
  e.kind = kind;
  if (kind == FIG_LINE) {
    e.line = {{pos(g), pos(g)}, {pos(g), pos(g)}};
    const double t = std::uniform_real_distribution<double>(0, 1)(g);
    // The clicked point is placed on the element itself, here at the fraction t along the segment
    // and for a circle at a random angle, as a snapped click would be.
    e.pt = {e.line.p1.x + t * (e.line.p2.x - e.line.p1.x),
            e.line.p1.y + t * (e.line.p2.y - e.line.p1.y)};
  } else if (kind == FIG_CIRCLE) {
    e.circ = {pos(g), pos(g), rad(g), 0, 360};
    const double a = std::uniform_real_distribution<double>(0, 360)(g);
    GeoCircPointAt(&e.circ, a, &e.pt);
  } else {
    e.pt = {pos(g), pos(g)};
  }
  return e;
}

TEST(SolveTangentCircle2, EveryCaseTouchesBothElementsWithinRoundOff) {
  std::mt19937 g(20261214);
  std::uniform_real_distribution<double> radius(0.5, 60);
  const int kinds[3] = {kElementSnappedPoint, FIG_LINE, FIG_CIRCLE};
  for (int ka : kinds)
    for (int kb : kinds) {
      int solved = 0;
      for (int n = 0; n < 2000; ++n) {
        const TangentElement el[2] = {RandomElement(g, ka), RandomElement(g, kb)};
        const double r = radius(g);
        tagBCIRC c;
        // Many draws have no solution, such as two points further apart than 2r. They are passed
        // over, and only solved cases are measured.
        if (!SolveTangentCircle2(el, r, 4000, &c)) continue;
        ++solved;
        EXPECT_EQ(c.r, r);
        ExpectFull(c);
        for (const TangentElement& e : el)
          ASSERT_LT(TangentGap(e, {c.cx, c.cy}, r), 1e-9) << ka << " " << kb << " case " << n;
      }
      // Guards the loop above: a solver that refused almost everything would otherwise pass
      // without a single measurement.
      EXPECT_GT(solved, 200) << ka << " " << kb;
    }
}

// ---- circle change --------------------------------------------------------------------------

TEST(ModifyCircle, FullCircleShowsTheBoxTickedAndNoAngles) {
  CircleFixture f;
  const int i = f.Circle(0, 0, 5);
  CCircleEditDlgData shown;
  f.circleDialogs.push_back([&](CCircleEditDlgData& d) {
    // Copied before the radius is overwritten, so the checks below see the dialog as it opened. A
    // whole circle shows empty angle fields, not 0 and 360.
    shown = d;
    d.radiusText = "7";
    return d.Accept() == 0 ? 1 : 2;
  });
  f.cmd(ID_MODIFY_CIRCLE);
  EXPECT_EQ(f.prompt(), 816);
  const int steps = f.doc.UndoStepCounter();
  const std::size_t records = f.doc.UndoLog().size();
  f.click(5, 0.3);
  EXPECT_TRUE(shown.full);
  EXPECT_EQ(shown.radiusText, "5");
  EXPECT_TRUE(shown.startText.empty());
  EXPECT_TRUE(shown.sweepText.empty());
  const std::vector<tagBCIRC> live = f.LiveCircles();
  ASSERT_EQ(live.size(), 1u);
  ExpectCircle(live[0], 0, 0, 7);
  ExpectFull(live[0]);
  EXPECT_LT(f.doc.m_Circles[i].head.state, 0);
  // One step: the old circle deleted, the new one added.
  EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1);
  ASSERT_EQ(f.doc.UndoLog().size(), records + 2);
  EXPECT_EQ(f.doc.UndoLog()[records].op, UNDO_DELETED);
  EXPECT_EQ(f.doc.UndoLog()[records].index, i);
  EXPECT_EQ(f.doc.UndoLog()[records + 1].op, UNDO_ADDED);
  EXPECT_EQ(f.doc.UndoLog()[records].step, f.doc.UndoLog()[records + 1].step);
  // An accepted radius also becomes the option for the circles drawn next.
  EXPECT_EQ(f.opts.circleRadius, 7);
}

TEST(ModifyCircle, ArcAnglesAreShownAndChangedAndCancelKeepsIt) {
  const struct {
    const char* name;
    bool ok;
    bool tick;
    const char* sweep;
    double wantStart, wantSweep;
  } cases[] = {{"sweep changed", true, false, "120", 30, 120},
               {"ticked full", true, true, "", 0, 360},
               {"cancelled", false, false, "120", 30, 90}};
  for (const auto& c : cases) {
    CircleFixture f;
    f.Circle(0, 0, 5, 30, 90);
    CCircleEditDlgData shown;
    f.circleDialogs.push_back([&](CCircleEditDlgData& d) {
      shown = d;
      // SetFull goes the way of the tick box, and the angle fields then no longer count: the arc
      // of 90 degrees becomes 0 and 360.
      if (c.tick) d.SetFull(true);
      else d.sweepText = c.sweep;
      // Cancel comes after the text has been changed, so this row shows that edited fields are
      // thrown away.
      if (!c.ok) return 2;
      return d.Accept() == 0 ? 1 : 2;
    });
    f.cmd(ID_MODIFY_CIRCLE);
    const Snapshot before = f.Snap();
    // The click is at 60 degrees, inside the arc, which runs from 30 to 120.
    f.click(5 * std::cos(60 * 3.14159265358979 / 180), 5 * std::sin(60 * 3.14159265358979 / 180));
    EXPECT_FALSE(shown.full);
    EXPECT_EQ(shown.startText, "30");
    EXPECT_EQ(shown.sweepText, "90");
    const std::vector<tagBCIRC> live = f.LiveCircles();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_NEAR(live[0].start, c.wantStart, 1e-9) << c.name;
    EXPECT_NEAR(live[0].sweep, c.wantSweep, 1e-9) << c.name;
    if (!c.ok) {
      // Neither the arc nor the settings change.
      EXPECT_EQ(f.Snap(), before);
      // Still the value set by the fixture, so a cancelled dialog has not written its radius to
      // the options.
      EXPECT_EQ(f.opts.circleRadius, 0);
      EXPECT_EQ(f.opts.circleOpenAngle, 0);
    } else {
      EXPECT_EQ(f.opts.circleRadius, 5);
    }
  }
}

TEST(ModifyCircle, ChangedCopyStaysInTheGroup) {
  CircleFixture f;
  const int group = f.doc.NewGroup();
  ASSERT_GT(group, 0);
  tagBCIRC c{0, 0, 5, 0, 360};
  const int i = f.doc.AppendCircleGeom(group, &c);
  // Membership has two sides: the record's link names the group, and the group lists the record.
  // Both are set here, and both are checked for the changed copy at the end.
  FigGroupAddMember(FIG_CIRCLE, f.doc.GetGroupByNumber(group), i);
  f.circleDialogs.push_back([](CCircleEditDlgData& d) {
    d.radiusText = "6";
    return d.Accept() == 0 ? 1 : 2;
  });
  f.cmd(ID_MODIFY_CIRCLE);
  f.click(5, 0.3);
  // The change appends a new record, so the copy is the last one. Its index must differ from the
  // old one, or the checks after it would look at the original.
  const int n = f.doc.m_Circles.Count() - 1;
  ASSERT_NE(n, i);
  EXPECT_EQ(f.doc.m_Circles[n].head.link, group);
  EXPECT_TRUE(FigGroupHasMember(f.doc.GetGroupByNumber(group), n, FIG_CIRCLE));
}

// The dialog shows both semi-axes, 10 and 10 * 0.5 = 5, while the record keeps the first one and a
// ratio. Changing x to 20 and leaving y at 5 must therefore give r = 20 and ratio 5 / 20 = 0.25.
TEST(ModifyCircle, EllipseIsRebuiltFromTheDialogsValues) {
  CircleFixture f;
  tagFIGELLIPSE e;
  f.doc.FillFigHead(&e.head);
  e.arc = {0, 0, 10, 0, 360};
  e.ratio = 0.5;
  e.tilt = 0;
  const int i = f.doc.AppendEllipse(&e, true);
  ASSERT_GE(i, 0);
  CEllipseEditDlgData shown;
  f.ellipseDialogs.push_back([&](CEllipseEditDlgData& d) {
    shown = d;
    d.xText = "20";
    d.yText = "5";
    d.angleText = "30";
    return d.Accept() == 0 ? 1 : 2;
  });
  f.cmd(ID_MODIFY_CIRCLE);
  const int steps = f.doc.UndoStepCounter();
  f.click(10, 0.2);
  EXPECT_TRUE(shown.full);
  EXPECT_EQ(shown.xText, "10");
  EXPECT_EQ(shown.yText, "5");
  EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1);
  EXPECT_LT(f.doc.m_Ellipses[i].head.state, 0);
  const tagFIGELLIPSE& n = f.doc.m_Ellipses[f.doc.m_Ellipses.Count() - 1];
  EXPECT_GE(n.head.state, 0);
  EXPECT_NEAR(n.arc.r, 20, 1e-9);
  EXPECT_NEAR(n.ratio, 0.25, 1e-9);
  EXPECT_NEAR(n.tilt, 30, 1e-9);
  EXPECT_EQ(n.arc.sweep, 360);
  // The outline follows the new axes: its farthest point is a = 20 out.
  const EllipseChain outline = EllipseOutline(n);
  ASSERT_FALSE(outline.empty());
  double far = 0;
  // The ellipse is centred on (0, 0), so the distance of a point from the origin is its distance
  // from the centre.
  for (const tagBPOINT& p : outline) far = std::fmax(far, std::hypot(p.x, p.y));
  EXPECT_NEAR(far, 20, 1e-6);
  EXPECT_EQ(f.opts.ellipseAxes[0], 20);
  f.doc.UndoStep(false);
  EXPECT_GE(f.doc.m_Ellipses[i].head.state, 0);
}

// The dialogs' OK rules: 0 < r < 1e6, -360 < start < 360, 0 < sweep < 360
// (360 refused); the refused field is named and nothing is stored.
TEST(CircleEditDialogs, OkRulesRefuseBadFields) {
  // The last column is the id of the field refused, or 0 for OK: 1227 is the radius, 1230 the
  // start and 1231 the sweep. With the full box ticked the angle texts are not looked at, so empty
  // ones pass, but the radius is still checked.
  const struct {
    const char* r;
    const char* start;
    const char* sweep;
    bool full;
    int refused;
  } cases[] = {{"5", "0", "90", false, 0},
               {"0", "0", "90", false, 1227},
               {"1000000", "0", "90", false, 1227},
               {"abc", "", "", true, 1227},
               {"5", "360", "90", false, 1230},
               {"5", "-359", "359", false, 0},
               {"5", "0", "360", false, 1231},
               {"5", "0", "0", false, 1231},
               {"5", "", "", true, 0},
               {"5", "x", "90", false, 1230}};
  for (const auto& c : cases) {
    CCircleEditDlgData d;
    d.radius = 1;
    d.start = 2;
    d.sweep = 3;
    d.full = c.full;
    d.radiusText = c.r;
    d.startText = c.start;
    d.sweepText = c.sweep;
    EXPECT_EQ(d.Accept(), c.refused) << c.r << " " << c.start << " " << c.sweep;
    // Refusal is all or nothing: good fields in the same dialog must not be stored either.
    if (c.refused) {
      EXPECT_EQ(d.radius, 1);
      EXPECT_EQ(d.start, 2);
      EXPECT_EQ(d.sweep, 3);
    }
    CEllipseEditDlgData e;
    e.full = c.full;
    e.xText = c.r;
    e.yText = "4";
    e.angleText = "10";
    e.startText = c.start;
    e.sweepText = c.sweep;
    // The ellipse dialog refuses the same angles with the same ids, but its first axis has an id
    // of its own. Its y and angle are valid in this loop, so the row's own bad field is the one
    // reported.
    const int want = c.refused == 1227 ? CEllipseEditDlgData::kIdcX : c.refused;
    EXPECT_EQ(e.Accept(), want);
  }
  CEllipseEditDlgData e;
  e.full = true;
  e.xText = "4";
  e.yText = "1000000";
  e.angleText = "0";
  EXPECT_EQ(e.Accept(), CEllipseEditDlgData::kIdcY);
  // The y text is mended first, which leaves the angle as the only bad field. -360 itself is
  // already outside the range.
  e.yText = "2";
  e.angleText = "-360";
  EXPECT_EQ(e.Accept(), CEllipseEditDlgData::kIdcAngle);
}

// ---- undo: every command's result is one step, and undoing it restores the drawing -----

struct UndoCase {
  // One row of the undo test: setup adjusts options or queues a dialog answer, the clicks drive
  // the command, and finish adds a right button at the end for commands that wait for one.
  const char* name;
  std::function<void(CircleFixture&)> setup;
  int command;
  std::vector<std::pair<double, double>> clicks;
  bool finish = false;
};

class CircleUndo : public ::testing::TestWithParam<UndoCase> {};

TEST_P(CircleUndo, OneResultOneUndoStep) {
  const UndoCase& c = GetParam();
  CircleFixture f;
  f.Line(-50, 0, 50, 0);
  f.Circle(0, 30, 5);
  // The setup runs before the snapshot, so whatever it changes belongs to the state that the undo
  // must restore.
  c.setup(f);
  const Snapshot before = f.Snap();
  const int steps = f.doc.UndoStepCounter();
  f.cmd(c.command);
  for (const auto& [x, y] : c.clicks) f.click(x, y);
  if (c.finish) f.finish();
  EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1);
  // Shows that the command did change the drawing; otherwise the comparison after the undo would
  // prove nothing.
  EXPECT_NE(f.Snap(), before);
  f.doc.UndoStep(false);
  EXPECT_EQ(f.Snap(), before);
}

// The line y = 0 and the circle about (0, 30) with radius 5 leave a gap of 25 between them. A
// circle touching both on the facing sides needs a radius of at least 12.5, which is why the
// two-element cases use 13. Each name becomes part of a test name and may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CircleUndo,
    ::testing::Values(
        UndoCase{"Circle", [](CircleFixture&) {}, ID_CIRCLE, {{100, 100}, {103, 104}}},
        UndoCase{"CircleCenterRadius",
                 [](CircleFixture& f) { f.opts.circleRadius = 3; },
                 ID_CIRCLE_CENTER_RADIUS,
                 {{100, 100}}},
        UndoCase{"EndPointCircle",
                 [](CircleFixture& f) { f.opts.circleRadius = 3; },
                 ID_END_POINT_CIRCLE,
                 {{45, 0.2}}},
        UndoCase{"TangentCircle3",
                 [](CircleFixture&) {},
                 ID_TANGENT_CIRCLE3,
                 {{10, 0.2}, {0, 25.2}, {100, 100}}},
        UndoCase{"TangentCircle2",
                 [](CircleFixture& f) { f.opts.circleRadius = 13; },
                 ID_TANGENT_CIRCLE2_RADIUS,
                 {{10, 0.2}, {0.5, 25.2}}},
        UndoCase{"TangentCircle2Arc",
                 [](CircleFixture& f) {
                   // Arc mode adds a third step, in which the part is chosen. The row's final true
                   // sends the right button there and takes the whole circle.
                   f.opts.circleRadius = 13;
                   f.opts.bArcMode = 1;
                 },
                 ID_TANGENT_CIRCLE2_RADIUS,
                 {{10, 0.2}, {0.5, 25.2}},
                 true},
        UndoCase{"ModifyCircle",
                 [](CircleFixture& f) {
                   f.circleDialogs.push_back([](CCircleEditDlgData& d) {
                     d.radiusText = "9";
                     return d.Accept() == 0 ? 1 : 2;
                   });
                 },
                 ID_MODIFY_CIRCLE,
                 {{5, 30.2}}}),
    [](const ::testing::TestParamInfo<UndoCase>& i) { return std::string(i.param.name); });

// The program's wiring reaches the circle commands by id, and the drag
// display gets the circle's preview values.
TEST(CircleCommandWiring, EveryCircleCommandHasItsHandlerInTheProgramsDocumentMap) {
  ProgramSettings settings;
  EngineHost host;
  // The session is built directly, without the test fixture's routing, so the map holds what the
  // program itself registers. It works on host and settings by reference, which is why both are
  // declared before it and why the options set below still reach it.
  DrawSession ds({host, settings});
  for (int id : CircleCommands::CommandIds())
    EXPECT_TRUE(ds.docCommands.Covers(static_cast<unsigned>(id))) << id;
  ResetCircleOptions(settings.options);
  settings.options.circleRadius = 10;
  settings.options.nCircleAnchor = 0;
  settings.options.bFullCircle = 0;
  settings.options.circleStartAngle = 15;
  settings.options.circleOpenAngle = 90;
  ASSERT_TRUE(ds.docCommands.Dispatch(ID_CIRCLE_CENTER_RADIUS));
  EXPECT_EQ(ds.engine.nCommand, ID_CIRCLE_CENTER_RADIUS);
  // No point has been clicked yet: the preview values must be in the drag fields as soon as the
  // command starts. The option counts anchor rows from the top and the drag field from the bottom,
  // so anchor 0 becomes (2 - 0) * 3 + 0 = 6.
  EXPECT_NEAR(ds.drag.fields.previewRadius, 10, 1e-9);
  EXPECT_EQ(ds.drag.fields.circleAnchor, 6);  // the top-left, rows counted from the bottom
  EXPECT_NEAR(ds.drag.fields.circleStart, 15, 1e-9);
  EXPECT_NEAR(ds.drag.fields.circleOpening, 90, 1e-9);
  ResetCircleOptions(settings.options);
}

}  // namespace
}  // namespace tv::cmdtest
