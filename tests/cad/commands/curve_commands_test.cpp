// The curve commands driven through the engine: splines through points and
// edge midpoints (open, closed, finished by the right button or by a click
// on the first point), Bezier curves, the sine curve along a base line, the
// change of the division count, and the undo step of every result.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "cad/commands/curve_commands.h"
#include "cad/commands/curve_options.h"
#include "cad/model/curve_geom.h"
#include "cad/model/record_ops.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
#include "cad/session/draw_session.h"
#include "platform/cp932.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv::cmdtest {
namespace {

// The command fixture with the curve commands registered as the program
// registers them.
struct CurveFixture : CommandFixture {
  // The reference points into the session held by the base fixture, which is built before this
  // member and destroyed after it.
  CurveCommands& curves = *s.curveCommands;

  // Options are reset here and again in the destructor, so a test starts from the defaults and
  // passes none of its own settings on. A test must therefore set its options after building the
  // fixture.
  CurveFixture() {
    ResetCurveOptions(opts);
    Route(curves);
  }
  ~CurveFixture() { ResetCurveOptions(opts); }

  // A negative state marks a record that is no longer live, so the array can hold more records
  // than are returned. The pointers lead into the document's own array, which is why the tests
  // call this again after each command instead of keeping a result.
  std::vector<const tagFIGCURVE*> LiveCurves() {
    std::vector<const tagFIGCURVE*> v;
    for (int i = 0; i < doc.m_Curves.Count(); ++i)
      if (doc.m_Curves[i].head.state >= 0) v.push_back(&doc.m_Curves[i]);
    return v;
  }
  // The live content with the curves: control points and computed counts.
  using CurveRow = std::tuple<int, int, int, int, std::vector<double>, int>;
  // The slot index is part of each row, so a curve that undo brings back in another slot counts as
  // a difference. Computed points enter only through their count, while control points are
  // compared exactly.
  std::pair<Snapshot, std::vector<CurveRow>> Full() {
    std::vector<CurveRow> rows;
    for (int i = 0; i < doc.m_Curves.Count(); ++i) {
      const tagFIGCURVE& c = doc.m_Curves[i];
      if (c.head.state < 0) continue;
      std::vector<double> xy;
      // Points are flattened to plain doubles, so the rows can be compared with the tuple and
      // vector operators.
      for (const tagBPOINT& p : c.control) xy.insert(xy.end(), {p.x, p.y});
      rows.emplace_back(i, c.kind, c.closed, c.divisions, xy, c.nComputed);
    }
    return {Snap(), rows};
  }
  void clicks(std::initializer_list<tagBPOINT> pts) {
    for (const tagBPOINT& p : pts) click(p.x, p.y);
  }
};

// The tolerance applies to each axis by itself. A miss is reported but does not stop the test.
void ExpectPoint(const tagBPOINT& p, double x, double y, double tol = 1e-9) {
  EXPECT_NEAR(p.x, x, tol);
  EXPECT_NEAR(p.y, y, tol);
}

// ---- splines ------------------------------------------------------------------------------

TEST(CurveThroughPoints, RightButtonFinishesAnOpenCurve) {
  CurveFixture f;
  f.cmd(ID_CURVE);
  EXPECT_EQ(f.prompt(), 452);
  EXPECT_EQ(res::String(452), "[曲線] 始点を指定");
  // The step is one more than the number of points taken, so two points give step 3.
  f.clicks({{0, 0}, {30, 20}});
  EXPECT_EQ(f.step(), 3);
  EXPECT_EQ(f.prompt(), 453);
  f.click(30, 20);  // the last point again: ignored
  EXPECT_EQ(f.step(), 3);
  f.click(60, 0);
  EXPECT_EQ(f.s.selection.lists.lines.size(), 2u);  // the dotted polygon
  // Read just before the finish, so the difference below belongs to the finish alone and not to
  // the clicks.
  const int undo = f.doc.UndoStepCounter();
  f.finish();
  ASSERT_EQ(f.LiveCurves().size(), 1u);
  const tagFIGCURVE& c = *f.LiveCurves()[0];
  EXPECT_EQ(c.kind, 1);
  EXPECT_EQ(c.closed, 0);
  EXPECT_EQ(c.divisions, 2);
  ASSERT_EQ(c.nControl, 3);
  ExpectPoint(c.control[1], 30, 20);
  // An open spline gets control points times divisions: 3 · 2 = 6.
  EXPECT_EQ(c.nComputed, 6);
  ExpectPoint(c.computed.back(), 60, 0);
  EXPECT_EQ(f.doc.UndoStepCounter(), undo + 1);
  // The command stays active after its result and waits for a new start point.
  EXPECT_EQ(f.step(), 1);
  // The marks stay until the next curve begins.
  EXPECT_EQ(f.s.selection.lists.marks.size(), 3u);
  // This click starts the next curve, which clears the three old marks and the dotted polygon and
  // leaves only its own mark.
  f.click(100, 100);
  EXPECT_EQ(f.s.selection.lists.marks.size(), 1u);
  EXPECT_TRUE(f.s.selection.lists.lines.empty());
}

TEST(CurveThroughPoints, TooFewPointsMakeNothing) {
  CurveFixture f;
  f.cmd(ID_CURVE);
  f.clicks({{0, 0}, {30, 20}});
  // Two points are not enough for a curve. The finish is ignored and both points are kept, so step
  // 3 still stands and more points could follow.
  f.finish();
  EXPECT_TRUE(f.LiveCurves().empty());
  EXPECT_EQ(f.step(), 3);
}

TEST(CurveThroughPoints, ClosedCurveEndsOnAClickNearItsFirstPoint) {
  CurveFixture f;
  f.opts.nClosedCurve = 1;
  f.opts.curveDivision = 5;
  f.cmd(ID_CURVE);
  f.clicks({{0, 0}, {40, 0}, {40, 40}, {0, 40}});
  // The click is about 3.6 units from the first point, since √(4 + 9) ≈ 3.6. It closes the curve
  // and is not stored itself, which is why four control points remain.
  f.click(2, -3);  // within the pick tolerance of (0,0)
  ASSERT_EQ(f.LiveCurves().size(), 1u);
  const tagFIGCURVE& c = *f.LiveCurves()[0];
  EXPECT_EQ(c.closed, 1);
  EXPECT_EQ(c.divisions, 5);
  EXPECT_EQ(c.nControl, 4);
  // A closed curve repeats its start: the first and last computed points are both the first
  // control point.
  ExpectPoint(c.computed.front(), 0, 0);
  ExpectPoint(c.computed.back(), 0, 0);
  // Step back: the curve goes, the closing mark too, and the points can be
  // continued.
  f.back();
  EXPECT_TRUE(f.LiveCurves().empty());
  // Four points are left, so the step is 4 + 1 = 5, with one mark for each point and three dotted
  // lines between them.
  EXPECT_EQ(f.step(), 5);
  EXPECT_EQ(f.s.selection.lists.marks.size(), 4u);
  EXPECT_EQ(f.s.selection.lists.lines.size(), 3u);
  f.click(-20, 20);
  // With the closed setting on, the right button also finishes the curve, now with the new fifth
  // point.
  f.finish();
  ASSERT_EQ(f.LiveCurves().size(), 1u);
  EXPECT_EQ(f.LiveCurves()[0]->nControl, 5);
}

TEST(CurveThroughPoints, TypeSettingChoosesTheCommand) {
  struct Case {
    int type, command, prompt;
  };
  for (const Case& c :
       {Case{0, ID_CURVE, 452}, Case{1, ID_CONTROL_POINT_CURVE, 454}, Case{2, ID_BEZIER_CURVE, 809},
        Case{3, ID_SINE_CURVE, 752}, Case{4, ID_CURVE_DIVISIONS, 426}}) {
    // Each case gets a fresh fixture, so neither the running command nor the option of the case
    // before can affect it.
    CurveFixture f;
    f.opts.nCurveType = c.type;
    // The same command is sent every time. The type setting alone decides which command really
    // starts, as its number and first prompt show.
    f.cmd(ID_CURVE);
    EXPECT_EQ(f.h.command(), c.command) << c.type;
    EXPECT_EQ(f.prompt(), c.prompt) << c.type;
  }
}

TEST(CurveThroughMidpoints, MakesAKindTwoCurveThroughTheEdgeMidpoints) {
  CurveFixture f;
  f.opts.curveDivision = 3;
  f.cmd(ID_CONTROL_POINT_CURVE);
  f.clicks({{0, 0}, {10, 0}, {10, 10}});
  EXPECT_EQ(f.prompt(), 455);
  f.finish();
  ASSERT_EQ(f.LiveCurves().size(), 1u);
  const tagFIGCURVE& c = *f.LiveCurves()[0];
  EXPECT_EQ(c.kind, 2);
  // The expected curve comes from the same spline builder, fed with the points worked out by hand.
  // The test thus checks which points are chosen, not the spline formula.
  tagFIGCURVE through;
  CurveInitRecord(&through);
  through.kind = 1;
  through.divisions = 3;
  // The end points stay and the inner corner gives way to the edge midpoints: (0,0)-(10,0) gives
  // (5,0), and (10,0)-(10,10) gives (10,5).
  through.control = {{0, 0}, {5, 0}, {10, 5}, {10, 10}};
  through.nControl = 4;
  ASSERT_EQ(CurveBuildSplinePoints(&through), 1);
  // The sizes must agree before the loop, which indexes both arrays with one counter.
  ASSERT_EQ(c.computed.size(), through.computed.size());
  for (std::size_t i = 0; i < c.computed.size(); ++i)
    ExpectPoint(c.computed[i], through.computed[i].x, through.computed[i].y);
}

// ---- Bezier curves --------------------------------------------------------------------------

TEST(BezierCurve, FivePointsStoreOneSegment) {
  CurveFixture f;
  f.cmd(ID_BEZIER_CURVE);
  f.click(0, 0);
  EXPECT_EQ(f.prompt(), 810);
  f.clicks({{0, 20}, {20, 20}});
  // Prompt 811 asks for the point that completes a segment. Prompt 810 is back once the fourth
  // point is set.
  EXPECT_EQ(f.prompt(), 811);
  f.click(20, 0);
  EXPECT_EQ(f.prompt(), 810);
  // Three dotted lines and the segment's preview chords.
  EXPECT_EQ(f.s.selection.lists.lines.size(), 3u + 4u * 2u);
  // The fifth point would begin a second segment. That segment is incomplete at the finish, so the
  // point is dropped together with its mark, and the curve keeps four control points.
  f.click(40, -20);
  f.finish();
  ASSERT_EQ(f.LiveCurves().size(), 1u);
  const tagFIGCURVE& c = *f.LiveCurves()[0];
  EXPECT_EQ(c.kind, 3);
  ASSERT_EQ(c.nControl, 4);
  ExpectPoint(c.control[3], 20, 0);
  EXPECT_EQ(c.nComputed, 9);  // 4 · 2 samples + 1
  EXPECT_EQ(f.s.selection.lists.marks.size(), 4u);
}

TEST(BezierCurve, ClosedAfterThreePointsEndsOnTheStart) {
  CurveFixture f;
  f.opts.nClosedCurve = 1;
  f.cmd(ID_BEZIER_CURVE);
  f.clicks({{0, 0}, {0, 20}, {20, 20}});
  // The start point is added as the missing fourth control point, which completes the segment:
  // (0,0), (0,20), (20,20), (0,0).
  f.finish();
  ASSERT_EQ(f.LiveCurves().size(), 1u);
  const tagFIGCURVE& c = *f.LiveCurves()[0];
  EXPECT_EQ(c.closed, 1);
  ASSERT_EQ(c.nControl, 4);
  ExpectPoint(c.control[3], 0, 0);
  ExpectPoint(c.computed.back(), 0, 0);
}

TEST(BezierCurve, ClosedFinishInTheMiddleOfASegmentIsIgnored) {
  CurveFixture f;
  f.opts.nClosedCurve = 1;
  f.cmd(ID_BEZIER_CURVE);
  f.clicks({{0, 0}, {0, 20}});
  // Adding the start would give only three control points, which is no full segment. The command
  // therefore keeps its two points and waits.
  f.finish();
  EXPECT_TRUE(f.LiveCurves().empty());
  EXPECT_EQ(f.step(), 3);
  EXPECT_EQ(f.s.selection.lists.marks.size(), 2u);
}

TEST(BezierCurve, StepBackRemovesTheLastPointAndItsPreview) {
  CurveFixture f;
  f.cmd(ID_BEZIER_CURVE);
  f.clicks({{0, 0}, {0, 20}, {20, 20}, {20, 0}});
  ASSERT_EQ(f.step(), 5);
  f.back();
  EXPECT_EQ(f.step(), 4);
  EXPECT_EQ(f.s.selection.lists.marks.size(), 3u);
  // Before the step back there were 3 dotted lines and 8 preview chords. The whole preview goes
  // with the fourth point, leaving the two lines between three points.
  EXPECT_EQ(f.s.selection.lists.lines.size(), 2u);
  EXPECT_EQ(f.prompt(), 811);
}

// ---- sine curve ------------------------------------------------------------------------------

TEST(SineCurve, TwoCyclesAlongTheBaseLine) {
  CurveFixture f;
  // The base line must exist before the command runs, because the first click picks it.
  f.h.AddLine(-50, 0, 100, 0);
  // The three wave settings are the cycle length, the amplitude and the step between points, in
  // this order.
  f.opts.wave[0] = 10;
  f.opts.wave[1] = 2;
  f.opts.wave[2] = 1;
  f.cmd(ID_SINE_CURVE);
  f.click(50, 0);
  EXPECT_EQ(f.prompt(), 753);
  f.click(0, 0);
  EXPECT_EQ(f.prompt(), 754);
  // The same place is clicked twice on purpose: here a repeated point is accepted as the next
  // input, unlike in the spline command.
  f.click(0, 0);
  EXPECT_EQ(f.prompt(), 755);
  const int undo = f.doc.UndoStepCounter();
  f.click(20, 0);
  EXPECT_EQ(f.doc.UndoStepCounter(), undo + 1);
  const Snapshot s = f.Snap();
  ASSERT_EQ(s.polylines.size(), 1u);
  ASSERT_EQ(s.groups.size(), 1u);
  // The new polyline belongs to the one new group. The first field of its row is its index in the
  // document, used next.
  EXPECT_EQ(std::get<1>(s.polylines[0]), s.groups[0]);
  const std::vector<tagBPOINT>& pts = f.doc.m_Polylines[std::get<0>(s.polylines[0])].points;
  // A length of 20 in steps of 1 gives 20 intervals and so 21 points.
  ASSERT_EQ(pts.size(), 21u);
  // A cycle of 10 means 36 degrees per unit. At i = 2 the height is 2 · sin 72° ≈ 1.902, and at i
  // = 20 two full cycles bring it back to 0.
  for (std::size_t i = 0; i < pts.size(); ++i)
    ExpectPoint(pts[i], static_cast<double>(i), 2 * std::sin(36.0 * i * M_PI / 180), 1e-9);
  ExpectPoint(pts.back(), 20, 0);
  EXPECT_EQ(f.prompt(), 752);
  ASSERT_FALSE(f.status.notes.empty());
}

TEST(SineCurve, PointsFollowTheLineAndTheOriginsSide) {
  struct Case {
    tagBLINE base;
    tagBPOINT origin, start, end;
    double cycle, amplitude, step;
    std::size_t count;
    tagBPOINT first, last;
  };
  // Each component of the unit vector at 45 degrees. In the diagonal case, 5 units along reach
  // (5r, 5r), and the amplitude 1 at right angles adds (-r, r), which gives (4r, 6r).
  const double r = std::sqrt(0.5);
  const Case cases[] = {
      // Origin beside the line: the axis runs through it.
      {{{0, 0}, {100, 0}}, {0, 5}, {0, 0}, {20, 0}, 10, 2, 1, 21, {0, 5}, {20, 5}},
      // Start beyond the origin in the reverse direction: negative x.
      {{{0, 0}, {100, 0}}, {10, 0}, {20, 0}, {0, 0}, 10, 1, 5, 5, {20, 0}, {0, 0}},
      // Along the diagonal, a quarter cycle: the top of the wave.
      {{{0, 0}, {10, 10}}, {0, 0}, {0, 0}, {5 * r, 5 * r}, 20, 1, 5, 2, {0, 0}, {4 * r, 6 * r}},
      // The end not on a step: a last point at the end.
      {{{0, 0}, {100, 0}}, {0, 0}, {0, 0}, {2.5, 0}, 10, 0, 1, 4, {0, 0}, {2.5, 0}},
  };
  for (const Case& c : cases) {
    const std::vector<tagBPOINT> pts =
        SineCurvePoints(c.base, c.origin, c.start, c.end, c.cycle, c.amplitude, c.step);
    // The count includes both ends. In the last case the steps fall on 0, 1 and 2, and the end at
    // 2.5 makes the fourth point.
    ASSERT_EQ(pts.size(), c.count) << c.end.x;
    ExpectPoint(pts.front(), c.first.x, c.first.y);
    ExpectPoint(pts.back(), c.last.x, c.last.y);
  }
  // A length of 1e6 in steps of 0.001 would need a billion points. The function returns none and
  // reports the reason through the optional flag.
  bool tooMany = false;
  EXPECT_TRUE(
      SineCurvePoints({{0, 0}, {1, 0}}, {0, 0}, {0, 0}, {1e6, 0}, 10, 1, 0.001, &tooMany).empty());
  EXPECT_TRUE(tooMany);
  // Start and end lie on opposite sides of the line but share x = 5, so their distance along it is
  // zero and there is nothing to draw.
  EXPECT_TRUE(SineCurvePoints({{0, 0}, {1, 0}}, {0, 0}, {5, 3}, {5, -3}, 10, 1, 1).empty());
}

TEST(SineCurve, ZeroSettingsOrTooManyPointsMakeNothing) {
  struct Case {
    double cycle, step;
    bool message;
  };
  // A zero cycle or step is refused without a message. A step of 0.0001 over a length of 100 would
  // need a million points and is refused with one.
  for (const Case& c : {Case{0, 1, false}, Case{10, 0, false}, Case{10, 0.0001, true}}) {
    CurveFixture f;
    f.h.AddLine(-50, 0, 100, 0);
    f.opts.wave[0] = c.cycle;
    f.opts.wave[1] = 2;
    f.opts.wave[2] = c.step;
    f.cmd(ID_SINE_CURVE);
    f.clicks({{50, 0}, {0, 0}, {0, 0}, {100, 0}});
    EXPECT_TRUE(f.Snap().polylines.empty());
    // The refused end click is not taken, so the command still waits at step 4 for another end
    // point.
    EXPECT_EQ(f.step(), 4);
    EXPECT_EQ(f.s.selection.lists.marks.size(), 2u);
    bool warned = false;
    // The log holds CP932 text, which has to become UTF-8 before it can be compared with the
    // literal in this source.
    for (const std::string& m : f.h.host.messagePaneLog)
      warned = warned || cw::Cp932ToUtf8(m).find("多すぎ") != std::string::npos;
    EXPECT_EQ(warned, c.message) << c.step;
  }
}

// ---- division count ---------------------------------------------------------------------------

TEST(CurveDivisions, ANewCountRebuildsThePickedCurveInOneStep) {
  CurveFixture f;
  f.cmd(ID_CURVE);
  f.clicks({{0, 0}, {30, 20}, {60, 0}});
  f.finish();
  ASSERT_EQ(f.LiveCurves().size(), 1u);
  EXPECT_EQ(f.LiveCurves()[0]->nComputed, 6);

  // The same count: nothing changes, no undo record.
  f.cmd(ID_CURVE_DIVISIONS);
  const int undo = f.doc.UndoStepCounter();
  const auto unchanged = f.Full();
  // The click hits the curve at its middle control point, while the setting still equals the
  // curve's own count of 2.
  f.click(30, 20);
  EXPECT_EQ(f.doc.UndoStepCounter(), undo);
  EXPECT_EQ(f.Full(), unchanged);

  // The setting is changed while the command is running, and the next click already uses it.
  f.opts.curveDivision = 10;
  const auto before = f.Full();
  f.click(0, 0);
  EXPECT_EQ(f.doc.UndoStepCounter(), undo + 1);
  ASSERT_EQ(f.LiveCurves().size(), 1u);
  EXPECT_EQ(f.LiveCurves()[0]->divisions, 10);
  // The same three control points now give 3 · 10 = 30 computed points.
  EXPECT_EQ(f.LiveCurves()[0]->nComputed, 30);
  f.back();
  EXPECT_EQ(f.Full(), before);
}

// ---- every command: one undo step, restored by undo --------------------------------------------

TEST(CurveCommandsUndo, EachResultIsOneStepThatUndoRestores) {
  struct Case {
    const char* name;
    // A setup may be left empty. It is tested before the call, because calling an empty
    // std::function throws.
    std::function<void(CurveFixture&)> setup, run;
  };
  const std::vector<Case> cases = {
      {"spline",
       {},
       [](CurveFixture& f) {
         f.cmd(ID_CURVE);
         f.clicks({{0, 0}, {10, 10}, {20, 0}, {30, 10}});
         f.finish();
       }},
      {"closed spline", [](CurveFixture& f) { f.opts.nClosedCurve = 1; },
       [](CurveFixture& f) {
         f.cmd(ID_CURVE);
         // The last click lies near the first point and closes the curve, so no finish is needed.
         f.clicks({{0, 0}, {40, 0}, {40, 40}, {1, 1}});
       }},
      {"midpoint curve",
       {},
       [](CurveFixture& f) {
         f.cmd(ID_CONTROL_POINT_CURVE);
         f.clicks({{0, 0}, {10, 10}, {20, 0}});
         f.finish();
       }},
      {"bezier",
       {},
       [](CurveFixture& f) {
         f.cmd(ID_BEZIER_CURVE);
         // Seven points make two segments that share (10,0): four for the first and three more for
         // the second.
         f.clicks({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {10, -10}, {20, -10}, {20, 0}});
         f.finish();
       }},
      {"sine",
       [](CurveFixture& f) {
         f.h.AddLine(-50, 0, 100, 0);
         f.opts.wave[0] = 10;
         f.opts.wave[1] = 3;
         f.opts.wave[2] = 0.5;
       },
       [](CurveFixture& f) {
         f.cmd(ID_SINE_CURVE);
         f.clicks({{50, 0}, {0, 0}, {0, 0}, {30, 0}});
       }},
      {"divisions",
       [](CurveFixture& f) {
         f.cmd(ID_CURVE);
         f.clicks({{0, 0}, {30, 20}, {60, 0}});
         f.finish();
         // The curve command is ended here, so the run starts from an idle state with only the
         // finished curve in the document.
         f.end();
         f.opts.curveDivision = 7;
       },
       [](CurveFixture& f) {
         f.cmd(ID_CURVE_DIVISIONS);
         f.click(30, 20);
       }},
  };
  for (const Case& c : cases) {
    CurveFixture f;
    if (c.setup) c.setup(f);
    // Taken after the setup, so a line or curve made there belongs to the state that undo must
    // restore.
    const auto before = f.Full();
    const int undo = f.doc.UndoStepCounter();
    c.run(f);
    EXPECT_EQ(f.doc.UndoStepCounter(), undo + 1) << c.name;
    // Without this check, a command that changed nothing would pass the comparison after undo.
    EXPECT_NE(f.Full(), before) << c.name;
    f.doc.UndoStep(false);
    EXPECT_EQ(f.Full(), before) << c.name;
  }
}

}  // namespace
}  // namespace tv::cmdtest
