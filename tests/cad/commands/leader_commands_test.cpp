// The leader, balloon and arrow commands in the harness: the steps they
// take, the text dialog they open, and what a cancelled or impossible pick
// leaves.

#include <gtest/gtest.h>

#include "cad/annotation/leader_commands.h"
#include "cad/annotation/text_entry.h"
#include "cad/engine/dim_settings_data.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/snap_commands.h"
#include "tests/cad/commands/command_fixture.h"
#include "tests/cad/commands/seen_lines.h"

namespace tv {
namespace {

using cmdtest::CommandFixture;

// Answers the text dialog by script and counts how often it opens. With no answer set the dialog
// is cancelled, so a test that wants a figure has to set one first.
struct LeaderFixture : CommandFixture {
  LeaderCommands& leaders = *s.leaderCommands;
  int dialogs = 0;
  std::string answer;  // empty: cancel
  DimSettings& dims = h.settings.dim;
  // Copied while the members are built, before a test can change an option, and written back by
  // the destructor.
  OptionValues savedOptions = opts;

  LeaderFixture() {
    Route(leaders);
    // The function holds this, so the destructor must take it off before the fixture is gone.
    TextEntry().runText1 = [this](CText1Dlg& d) {
      ++dialogs;
      if (answer.empty()) return kTextIdCancel;
      d.text = answer;
      return kTextIdOk;
    };
  }
  ~LeaderFixture() {
    TextEntry().runText1 = nullptr;
    // Frees the text that a run may have left pending in the engine state.
    TextFreePending(engine.State().pendingText);
    opts = savedOptions;
  }
  int LiveLineCount() { return static_cast<int>(LiveLines().size()); }
};

// One segment with its expected class: 0 is left, 1 right, 2 up and 3 down.
struct DirectionCase {
  const char* name;
  tagBLINE segment;
  int direction;
};

class LeaderDirection : public ::testing::TestWithParam<DirectionCase> {};

// The cases fit a signed angle cut to whole degrees towards zero. (10,9.9) is 44.7 degrees,
// becomes 44 and is still right. (-9.9,-10) is -134.7, becomes -134 and is down, while (-10,-10)
// is exactly -135 and is left. Rounding instead would move the first two into the next class.
TEST_P(LeaderDirection, ClassOfTheTruncatedAngleByFortyFive) {
  EXPECT_EQ(LeaderDirectionClass(GetParam().segment), GetParam().direction);
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, LeaderDirection,
                         ::testing::Values(DirectionCase{"Right", {{0, 0}, {10, 0}}, 1},
                                           DirectionCase{"Below45IsRight", {{0, 0}, {10, 9.9}}, 1},
                                           DirectionCase{"At45IsUp", {{0, 0}, {10, 10}}, 2},
                                           DirectionCase{"Up", {{0, 0}, {0, 10}}, 2},
                                           DirectionCase{"UpLeftTo134", {{0, 0}, {-9.9, 10}}, 2},
                                           DirectionCase{"At135IsLeft", {{0, 0}, {-10, 10}}, 0},
                                           DirectionCase{"Left", {{0, 0}, {-10, 0}}, 0},
                                           DirectionCase{
                                               "SlightlyDownIsRight", {{0, 0}, {10, -1}}, 1},
                                           DirectionCase{"Down", {{0, 0}, {0, -10}}, 3},
                                           DirectionCase{"DownLeftTo134", {{0, 0}, {-9.9, -10}}, 3},
                                           DirectionCase{"At225IsLeft", {{0, 0}, {-10, -10}}, 0}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(LeaderGeometry, PointInDirectionFollowsTheAxisAngle) {
  struct Case {
    int direction;
    double axis;
    tagBPOINT want;
  };
  // The direction is turned by the axis angle: right with an axis of 90 degrees comes out as up,
  // at (0,5).
  for (const Case& c : {Case{0, 0, {-5, 0}}, Case{1, 0, {5, 0}}, Case{2, 0, {0, 5}},
                        Case{3, 0, {0, -5}}, Case{1, 90, {0, 5}}}) {
    const tagBPOINT p = LeaderPointInDirection(5, c.direction, {0, 0}, c.axis);
    EXPECT_NEAR(p.x, c.want.x, 1e-9) << c.direction << " " << c.axis;
    EXPECT_NEAR(p.y, c.want.y, 1e-9) << c.direction << " " << c.axis;
  }
}

TEST(LeaderGeometry, TextOriginByPlacementAndSide) {
  // Right and up: 6, 0, 3; left and down: 8, 2, 5; balloons centred.
  const int want[4][3] = {{8, 2, 5}, {6, 0, 3}, {6, 0, 3}, {8, 2, 5}};
  // The row is the direction, 0 left, 1 right, 2 up, 3 down, and the column the placement. For a
  // balloon neither matters and the origin is 4.
  for (int d = 0; d < 4; ++d)
    for (int t = 0; t < 3; ++t) {
      EXPECT_EQ(LeaderTextOrigin(t, d, false), want[d][t]) << d << " " << t;
      EXPECT_EQ(LeaderTextOrigin(t, d, true), 4);
    }
}

TEST(LeaderCommand, DirectionByTheMouseAddsOneStepBeforeTheText) {
  struct Case {
    int lr;
    int stepAfterEnd;
    int dialogsAfterEnd;
  };
  // With LR at 4 the direction comes from a third click, so the second one leads to step 3 without
  // a dialog. The other values open the dialog at the second click; it is cancelled here, which
  // leaves the command at step 2.
  for (const Case& c : {Case{4, 3, 0}, Case{0, 2, 1}, Case{1, 2, 1}, Case{3, 2, 1}}) {
    LeaderFixture f;
    f.dims.LR = c.lr;
    f.cmd(ID_LEADER);
    EXPECT_EQ(f.prompt(), 502);
    f.click(0, 0);
    EXPECT_EQ(f.step(), 2);
    EXPECT_EQ(f.prompt(), 503);
    f.click(20, 10);
    EXPECT_EQ(f.step(), c.stepAfterEnd) << c.lr;
    EXPECT_EQ(f.dialogs, c.dialogsAfterEnd) << c.lr;
    if (c.lr == 4) {
      EXPECT_EQ(f.prompt(), 711);
      f.click(40, 10);
      EXPECT_EQ(f.dialogs, 1);
    }
    f.end();
  }
}

TEST(LeaderCommand, CancelledTextAddsNothingAndTheStepStays) {
  for (int command : {ID_LEADER, ID_BALLOON}) {
    LeaderFixture f;
    f.dims.LR = 1;
    // Read before the command starts, so an empty undo step opened for the cancelled text would
    // show up below.
    const int undoBefore = f.doc.UndoStepCounter();
    f.cmd(command);
    f.click(0, 0);
    f.click(20, 10);
    EXPECT_EQ(f.dialogs, 1) << command;
    EXPECT_EQ(f.step(), 2) << command;
    EXPECT_EQ(f.doc.m_Leaders.Count(), 0);
    EXPECT_EQ(f.doc.m_Balloons.Count(), 0);
    EXPECT_EQ(f.LiveLineCount(), 0);
    EXPECT_EQ(f.doc.UndoStepCounter(), undoBefore);
    EXPECT_EQ(f.s.selection.lists.lines.size(), 0u) << "the segment's highlight goes";
    f.end();
  }
}

TEST(LeaderCommand, TheEndTakesAPendingTwoPointSnap) {
  // The end is clicked in the leader's own drag mode (29, 30); "2点間1度"
  // chosen there puts it between the two points given next: the figure is
  // the one a click on the midpoint builds.
  struct Case {
    int command;
    int dragMode;
  };
  // The two commands use different drag modes for the end point, so the snap is tried in both.
  for (const Case& c : {Case{ID_LEADER, 29}, Case{ID_BALLOON, 30}}) {
    SCOPED_TRACE(c.command);
    // Index 0 holds the figure from the plain click, index 1 the one from the two-point snap.
    std::vector<tagBPOINT> built[2];
    for (const bool twoPoints : {false, true}) {
      LeaderFixture f;
      f.dims.LR = 1;
      f.answer = "A";
      // Its ends (20,0) and (40,20) are the two points given to the snap, and their midpoint is
      // (30,10), where the plain run clicks.
      f.Line(20, 0, 40, 20);
      f.cmd(c.command);
      f.click(0, 0);
      ASSERT_EQ(f.engine.State().dragMode, c.dragMode);
      if (twoPoints) {
        // As the menu sends it while the leader runs.
        f.s.appCommands.Dispatch(static_cast<unsigned>(kCmdTwoPointsOnce));
        // Choosing the snap must not end or replace the running command.
        ASSERT_EQ(f.engine.nCommand, c.command);
        f.click(20, 0);  // the first point only
        // After one of the two points the end is still unknown, so there is no dialog yet and the
        // step stays.
        EXPECT_EQ(f.dialogs, 0);
        EXPECT_EQ(f.step(), 2);
        f.click(40, 20);
      } else {
        f.click(30, 10);
      }
      ASSERT_EQ(f.dialogs, 1);
      const tagFIGLEADER* rec = nullptr;
      if (c.command == ID_LEADER && f.doc.m_Leaders.Count() == 1) rec = &f.doc.m_Leaders.At(0);
      if (c.command == ID_BALLOON && f.doc.m_Balloons.Count() == 1) rec = &f.doc.m_Balloons.At(0);
      ASSERT_NE(rec, nullptr);
      // The vertices are copied out because rec points into the document of this round's fixture,
      // which goes at the end of the loop body.
      built[twoPoints ? 1 : 0] = rec->vertices;
      f.end();
    }
    ASSERT_EQ(built[1].size(), built[0].size());
    ASSERT_GE(built[0].size(), 2u);
    // Comparing the two runs would not notice the same mistake in both, so the plain one is also
    // checked against the clicked height.
    EXPECT_NEAR(built[0][1].y, 10, 1e-9);  // the end itself
    for (std::size_t k = 0; k < built[0].size(); ++k) {
      EXPECT_NEAR(built[1][k].x, built[0][k].x, 1e-9) << k;
      EXPECT_NEAR(built[1][k].y, built[0][k].y, 1e-9) << k;
    }
  }
}

TEST(LeaderCommand, ContinuousVariantCollectsVerticesUntilFinish) {
  LeaderFixture f;
  // With this setting ID_LEADER goes over to the continuous command, which takes vertices until
  // finish and then asks for the text.
  f.dims.ContinuousLeader = 1;
  f.cmd(ID_LEADER);
  EXPECT_EQ(f.engine.nCommand, ID_LEADER_CONTINUOUS);
  f.click(0, 0);
  f.click(10, 10);
  f.click(10, 10);  // the same vertex again is ignored
  f.click(30, 10);
  // Three different vertices were accepted, so the command waits at step 4; counting the repeated
  // one would give 5.
  EXPECT_EQ(f.step(), 4);
  EXPECT_EQ(f.dialogs, 0);
  f.back();  // the last vertex goes
  EXPECT_EQ(f.step(), 3);
  f.finish();
  EXPECT_EQ(f.dialogs, 1);
  f.end();
}

TEST(ArrowLineCommand, BothKindsNoneDrawAPlainLineThatABackStepTakesBack) {
  LeaderFixture f;
  f.opts.nArrowTarget = 0;
  f.opts.nStartArrow = 0;
  f.opts.nEndArrow = 0;
  f.cmd(ID_ARROW_LINE);
  EXPECT_EQ(f.prompt(), 650);
  f.click(0, 0);
  EXPECT_EQ(f.prompt(), 651);
  f.click(0, 0);  // the end equal to the start is ignored
  EXPECT_EQ(f.step(), 2);
  // Taken after the start was clicked, because a back step is expected to return here and not to
  // the beginning of the command.
  const cmdtest::Snapshot before = f.Snap();
  const int undoBefore = f.doc.UndoStepCounter();
  f.click(30, 40);
  cmdtest::ExpectLines(f.LiveLines(), {{0, 0, 30, 40}}, "plain line");
  EXPECT_EQ(f.doc.UndoStepCounter(), undoBefore + 1);
  EXPECT_EQ(f.step(), 1);
  f.back();
  EXPECT_TRUE(f.Snap() == before);
  EXPECT_EQ(f.step(), 2) << "the start is kept";
  f.end();
  // The back step went through the document's undo, so the line can be brought back by redo once
  // the command has ended.
  f.doc.OnEditRedo();
  cmdtest::ExpectLines(f.LiveLines(), {{0, 0, 30, 40}}, "redone");
}

TEST(ArrowLineCommand, PointModeRunsTheArrowheadCommand) {
  LeaderFixture f;
  // The target option is read when the command starts and sends it to the arrowhead command at
  // once.
  f.opts.nArrowTarget = 1;
  f.cmd(ID_ARROW_LINE);
  EXPECT_EQ(f.engine.nCommand, ID_ARROW_AT_END_POINT);
  EXPECT_EQ(f.prompt(), 729);
  f.end();
}

// A sweep of 360 degrees has no end that could carry a head. The click is on the circle, so it is
// the figure that is refused and not a missed pick, and no empty undo step may remain.
TEST(ArrowheadAtEndPoint, AFullCircleGetsNothing) {
  LeaderFixture f;
  f.opts.nArrowKind = 4;
  f.Arc(50, 50, 20, 0, 360);
  const cmdtest::Snapshot before = f.Snap();
  const int undoBefore = f.doc.UndoStepCounter();
  f.cmd(ID_ARROW_AT_END_POINT);
  f.click(70, 50);
  EXPECT_TRUE(f.Snap() == before);
  EXPECT_EQ(f.doc.UndoStepCounter(), undoBefore);
  f.end();
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// The leader takes its first vertex from the first click and its text from the dialog. After the
// figure is built the command is back at step 1.
TEST(LeaderCommand, OkBuildsOneLeaderThatABackStepTakesBack) {
  LeaderFixture f;
  f.dims.LR = 1;
  f.dims.Make = f.dims.Make_Label = 1;
  f.answer = "ABC";
  f.cmd(ID_LEADER);
  f.click(0, 0);
  f.click(20, 10);
  EXPECT_EQ(f.dialogs, 1);
  ASSERT_EQ(f.doc.m_Leaders.Count(), 1);
  const tagFIGLEADER& l = f.doc.m_Leaders[0];
  EXPECT_GE(l.head.state, 0);
  EXPECT_EQ(l.text.text.value_or(""), "ABC");
  EXPECT_NEAR(l.vertices[0].x, 0, 1e-9);
  EXPECT_EQ(f.step(), 1);
  f.back();
  // Back marks the record as deleted and leaves it at its index, which is why the same element can
  // be read again after redo.
  EXPECT_LT(f.doc.m_Leaders[0].head.state, 0);
  f.end();
  f.doc.OnEditRedo();
  EXPECT_GE(f.doc.m_Leaders[0].head.state, 0);
}

TEST(ArrowheadAtEndPoint, AFreeLineUnderAFilledHeadGetsShorterInOneUndoStep) {
  struct Case {
    int kind;
    double shorter;
  };
  // The amount depends on the kind of head: with kind 4 the line ends at 96.25, with kind 7 at
  // 99.375, and kind 2 leaves it at 100.
  for (const Case& c : {Case{4, 3.75}, Case{7, 0.625}, Case{2, 0}}) {
    LeaderFixture f;
    f.opts.nArrowKind = c.kind;
    f.Line(0, 0, 100, 0);
    const int undoBefore = f.doc.UndoStepCounter();
    f.cmd(ID_ARROW_AT_END_POINT);
    // The click is nearer to (100,0) than to (0,0), so the head goes to that end and the start
    // stays at 0.
    f.click(90, 1);
    // Adding the head and shortening the line count as one step, so a single back undoes both.
    EXPECT_EQ(f.doc.UndoStepCounter(), undoBefore + 1) << c.kind;
    cmdtest::ExpectLines(
        [&] {
          std::vector<tagBLINE> v;
          // Live lines with a link are left out, so what is compared is the free line that was
          // drawn.
          for (int i = 0; i < f.doc.m_Lines.Count(); ++i)
            if (f.doc.m_Lines[i].head.state >= 0 && f.doc.m_Lines[i].head.link == 0)
              v.push_back(f.doc.m_Lines[i].line);
          return v;
        }(),
        {{0, 0, 100 - c.shorter, 0}}, "the measured line");
    f.back();
    // This check takes in the live lines with a link as well, so it also shows that no line of the
    // head is left.
    cmdtest::ExpectLines(f.LiveLines(), {{0, 0, 100, 0}}, "taken back");
    f.end();
  }
}

// The picked end (100,0) is the corner shared with the next segment. Shortening the first segment
// there would open a gap, so both segments must still meet after the head is added.
TEST(ArrowheadAtEndPoint, APolylineSegmentGetsTheHeadButKeepsItsLength) {
  LeaderFixture f;
  f.opts.nArrowKind = 4;
  const int poly = f.h.AddPolyline({{0, 0}, {100, 0}, {100, 50}}, true);
  ASSERT_GE(poly, 0);
  const int undoBefore = f.doc.UndoStepCounter();
  f.cmd(ID_ARROW_AT_END_POINT);
  f.click(90, 1);
  EXPECT_EQ(f.doc.UndoStepCounter(), undoBefore + 1);
  EXPECT_GE(f.doc.m_Polylines[poly].head.state, 0);
  // Keeps the unlinked lines seen in the drawing, so lines that belong to a group or part do not
  // enter the comparison.
  const std::vector<tagBLINE> plain =
      cmdtest::SeenLines(f.doc, [](const LineView& l) { return l.head.link == 0; });
  cmdtest::ExpectLines(plain, {{0, 0, 100, 0}, {100, 0, 100, 50}}, "the segments");
  f.end();
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// The second click ends the segment at (20,0). With a radius of 5 the centre lies at (25,0), so
// the circle passes through the clicked end and the segment stops at its rim.
TEST(BalloonCommand, OkBuildsABalloonOfTheSetRadiusAroundItsText) {
  LeaderFixture f;
  f.dims.LR = 1;
  f.dims.LengthX_L = 0;
  f.dims.Balloon = 5;
  f.dims.Make = f.dims.Make_Balloon = 1;
  f.answer = "1";
  f.cmd(ID_BALLOON);
  EXPECT_EQ(f.prompt(), 504);
  f.click(0, 0);
  EXPECT_EQ(f.prompt(), 505);
  f.click(20, 0);
  ASSERT_EQ(f.doc.m_Balloons.Count(), 1);
  const tagFIGBALLOON& b = f.doc.m_Balloons[0];
  EXPECT_NEAR(b.balloon.r, 5, 1e-9);
  // The centre continues the segment by the radius.
  EXPECT_NEAR(b.balloon.cx, 25, 1e-9);
  EXPECT_NEAR(b.balloon.cy, 0, 1e-9);
  EXPECT_EQ(b.text.text.value_or(""), "1");
  f.back();
  EXPECT_LT(f.doc.m_Balloons[0].head.state, 0);
  f.end();
}

}  // namespace
}  // namespace tv
