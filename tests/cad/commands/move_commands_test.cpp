// The move and copy commands driven through the engine: the rotate copy's
// series, the relative copy's series and its restart, the Ctrl+arrow
// nudge, the free copy's "連続", parallel and angle moves, scale and
// rotation by points, the mirrors, the shear, the capped copy count, and
// one undo step per operation.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cad/commands/move_commands.h"
#include "cad/engine/mouse_input.h"
#include "cad/engine/pick_list.h"
#include "cad/session/draw_session.h"
#include "platform/cp932.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv::cmdtest {
namespace {

constexpr int kFreeMoveRepeat = 33152;
constexpr int kRelativeExecute = 33200;
constexpr int kRotateCopyExecute = 33233;

struct MoveFixture : CommandFixture {
  MoveCommands& moves = *s.moveCommands;

  MoveFixture() {
    ResetMoveOptions(opts);
    Route(moves);
  }
  ~MoveFixture() { ResetMoveOptions(opts); }

  // The live lines, sorted, rounded to 1e-6.
  std::vector<std::vector<double>> Lines() {
    std::vector<std::vector<double>> v;
    for (const tagBLINE& l : LiveLines()) {
      auto r = [](double x) { return std::round(x * 1e6) / 1e6 + 0.0; };
      v.push_back({r(l.p1.x), r(l.p1.y), r(l.p2.x), r(l.p2.y)});
    }
    std::sort(v.begin(), v.end());
    return v;
  }
  // The directions (degrees, [0, 360)) of the live lines from the origin to
  // their far end.
  std::vector<double> Directions() {
    std::vector<double> v;
    for (const tagBLINE& l : LiveLines()) {
      double a = std::atan2(l.p2.y, l.p2.x) * 180.0 / M_PI;
      if (a < -1e-9) a += 360.0;
      v.push_back(std::round(a * 1e6) / 1e6);
    }
    std::sort(v.begin(), v.end());
    return v;
  }
};

using Lines = std::vector<std::vector<double>>;

TEST(MoveCommands, RotateCopySeriesContinuesWithExecute) {
  MoveFixture f;
  f.opts.bRotationAngle = 1;
  f.opts.rotationAngle = 30;
  f.opts.copyCount = 3;
  f.Line(0, 0, 10, 0);
  f.cmd(ID_ROTATE_COPY);
  EXPECT_EQ(f.h.command(), ID_ROTATE_COPY);
  f.click(5, 0);  // picks the line: the selection step ends at once
  ASSERT_EQ(f.step(), 2);
  f.click(0, 0);  // the origin
  EXPECT_EQ(f.Directions(), (std::vector<double>{0, 30, 60, 90}));
  f.cmd(kRotateCopyExecute);
  EXPECT_EQ(f.Directions(), (std::vector<double>{0, 30, 60, 90, 120}));
  f.cmd(kRotateCopyExecute);
  EXPECT_EQ(f.Directions(), (std::vector<double>{0, 30, 60, 90, 120, 150}));
  // Stepping back takes the last copy away; the next execution makes it again.
  f.back();
  EXPECT_EQ(f.Directions(), (std::vector<double>{0, 30, 60, 90, 120}));
  f.cmd(kRotateCopyExecute);
  EXPECT_EQ(f.Directions(), (std::vector<double>{0, 30, 60, 90, 120, 150}));
}

TEST(MoveCommands, RotateMoveWithoutAngleModeRunsByPoints) {
  MoveFixture f;
  f.opts.bRotationAngle = 0;
  f.Line(0, 0, 10, 0);
  f.cmd(ID_ROTATE_MOVE);
  EXPECT_EQ(f.h.command(), ID_ROTATE_MOVE_POINTS);
  f.click(5, 0);
  f.click(0, 0);  // origin
  f.click(10, 0);  // reference point
  f.click(0, 7);  // the reference turned here: 90 degrees
  EXPECT_EQ(f.Directions(), (std::vector<double>{90}));
  EXPECT_EQ(f.step(), 1);
}

TEST(MoveCommands, RelativeCopySeriesRestartsWhenTheOffsetChanges) {
  struct Case {
    double x2, y2;  // the offsets of the third execution
    Lines expected;
  };
  const std::vector<Case> cases = {
      // The same offsets continue the series: the third copy at 3 x 10.
      {10, 0, {{0, 0, 0, 10}, {10, 0, 10, 10}, {20, 0, 20, 10}, {30, 0, 30, 10}}},
      // Another X restarts it: one copy at 20 from the sources.
      {20, 0, {{0, 0, 0, 10}, {10, 0, 10, 10}, {20, 0, 20, 10}, {20, 0, 20, 10}}},
      // Another Y alone restarts it too.
      {10, 5, {{0, 0, 0, 10}, {10, 0, 10, 10}, {10, 5, 10, 15}, {20, 0, 20, 10}}},
  };
  for (const Case& c : cases) {
    MoveFixture f;
    f.opts.relativePair[0] = 10;
    f.opts.relativePair[1] = 0;
    f.opts.copyCount = 2;
    f.Line(0, 0, 0, 10);
    f.cmd(ID_RELATIVE_COPY);
    f.click(0, 5);
    ASSERT_EQ(f.step(), 2);
    f.cmd(kRelativeExecute);
    EXPECT_EQ(f.Lines(), (Lines{{0, 0, 0, 10}, {10, 0, 10, 10}, {20, 0, 20, 10}}));
    f.opts.relativePair[0] = c.x2;
    f.opts.relativePair[1] = c.y2;
    f.cmd(kRelativeExecute);
    EXPECT_EQ(f.Lines(), c.expected) << c.x2 << "," << c.y2;
  }
}

// The relative offsets belong to the axis frame when the axis angle is on.
TEST(MoveCommands, RelativeMoveTurnsWithTheAxisAngle) {
  struct Case {
    bool axisOn;
    double axis;
    Lines expected;  // the line (100,100)-(100,110) moved by X 10
  };
  const std::vector<Case> cases = {
      {false, 90, {{110, 100, 110, 110}}},
      {true, 90, {{100, 110, 100, 120}}},
      {true, 0, {{110, 100, 110, 110}}},
  };
  for (const Case& c : cases) {
    MoveFixture f;
    f.doc.Angles().m_bAxisOn = c.axisOn;
    f.doc.Angles().m_dAxisAngle = c.axis;
    f.opts.relativePair[0] = 10;
    f.Line(100, 100, 100, 110);
    f.cmd(ID_RELATIVE_MOVE);
    f.click(100, 105);
    f.cmd(kRelativeExecute);
    EXPECT_EQ(f.Lines(), c.expected) << c.axisOn << " " << c.axis;
    EXPECT_EQ(f.step(), 1);
    f.doc.Angles().m_bAxisOn = false;
    f.doc.Angles().m_dAxisAngle = 0;
  }
}

TEST(MoveCommands, CtrlArrowNudgesTheRelativeMove) {
  struct Case {
    std::vector<int> keys;
    double dx, dy;
  };
  const std::vector<Case> cases = {
      {{VK_LEFT}, -5, 0}, {{VK_UP}, 0, 3},           {{VK_RIGHT}, 5, 0},
      {{VK_DOWN}, 0, -3}, {{VK_LEFT, VK_UP}, -5, 3}, {{VK_RIGHT, VK_RIGHT, VK_DOWN}, 10, -3},
  };
  for (const Case& c : cases) {
    MoveFixture f;
    f.opts.relativePair[0] = -5;  // the sign of the box does not matter
    f.opts.relativePair[1] = 3;
    f.Line(0, 0, 0, 10);
    f.cmd(ID_RELATIVE_MOVE);
    f.click(0, 5);
    ASSERT_EQ(f.step(), 2);
    for (int k : c.keys) EXPECT_TRUE(f.moves.NudgeRelativeMove(k));
    EXPECT_EQ(f.Lines(), (Lines{{c.dx, c.dy, c.dx, 10 + c.dy}})) << c.keys.size();
    EXPECT_EQ(f.h.dragMode(), 49);
  }
  // Not the relative move: the key is not taken.
  MoveFixture f;
  f.cmd(ID_FREE_MOVE);
  EXPECT_FALSE(f.moves.NudgeRelativeMove(VK_LEFT));
}

TEST(MoveCommands, FreeCopyRepeatPlacesOneDisplacementFurther) {
  MoveFixture f;
  f.Line(50, 50, 50, 60);
  f.cmd(ID_FREE_COPY);
  f.click(50, 55);  // picks the line; the same click is the origin
  ASSERT_EQ(f.step(), 3);
  f.click(60, 57);
  EXPECT_EQ(f.step(), 5);
  EXPECT_EQ(f.Lines(), (Lines{{50, 50, 50, 60}, {60, 52, 60, 62}}));
  f.cmd(kFreeMoveRepeat);
  EXPECT_EQ(f.Lines(), (Lines{{50, 50, 50, 60}, {60, 52, 60, 62}, {70, 54, 70, 64}}));
  f.cmd(kFreeMoveRepeat);
  EXPECT_EQ(f.Lines().back(), (std::vector<double>{80, 56, 80, 66}));
  // Back takes the last copy away.
  f.back();
  EXPECT_EQ(f.Lines().back(), (std::vector<double>{70, 54, 70, 64}));
}

// "連続" is there only while the free copy waits for a further copy,
// "実行" only where the relative move or copy executes.
TEST(MoveCommands, StripButtonsFollowTheStep) {
  struct Case {
    int command;
    std::function<void(MoveFixture&)> run;
    int id;
    bool shown;
  };
  const std::vector<Case> cases = {
      {ID_FREE_COPY, [](MoveFixture&) {}, 1641, false},
      {ID_FREE_COPY, [](MoveFixture& f) { f.click(50, 55); }, 1641, false},
      {ID_FREE_COPY,
       [](MoveFixture& f) {
         f.click(50, 55);
         f.click(60, 57);
       },
       1641, true},
      {ID_FREE_MOVE,
       [](MoveFixture& f) {
         f.click(50, 55);
         f.click(60, 57);
       },
       1641, false},
      {ID_RELATIVE_MOVE, [](MoveFixture&) {}, 1632, false},
      {ID_RELATIVE_MOVE, [](MoveFixture& f) { f.click(50, 55); }, 1632, true},
      {ID_RELATIVE_MOVE,
       [](MoveFixture& f) {
         f.click(50, 55);
         f.moves.NudgeRelativeMove(VK_RIGHT);
       },
       1632, false},
      {ID_RELATIVE_COPY,
       [](MoveFixture& f) {
         f.click(50, 55);
         f.cmd(kRelativeExecute);
       },
       1632, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    MoveFixture f;
    std::map<int, bool> shown;
    f.moves.Hooks().showOptionItem = [&shown](int id, bool show) { shown[id] = show; };
    f.opts.relativePair[0] = 5;
    f.Line(50, 50, 50, 60);
    f.cmd(c.command);
    c.run(f);
    ASSERT_TRUE(shown.count(c.id)) << "case " << n;
    EXPECT_EQ(shown[c.id], c.shown) << "case " << n;
    ++n;
  }
}

TEST(MoveCommands, FreeMoveMovesAndStepsBack) {
  MoveFixture f;
  f.Line(50, 50, 50, 60);
  f.cmd(ID_FREE_MOVE);
  f.click(50, 55);
  const int refreshes = f.h.host.refreshes;
  f.click(54, 58);
  EXPECT_EQ(f.Lines(), (Lines{{54, 53, 54, 63}}));
  // The view is drawn anew: the old place shows nothing.
  EXPECT_GT(f.h.host.refreshes, refreshes);
  EXPECT_EQ(f.step(), 4);
  // Back at step 4 takes the move back and asks for the target again.
  f.back();
  EXPECT_EQ(f.step(), 3);
  EXPECT_EQ(f.Lines(), (Lines{{50, 50, 50, 60}}));
  f.click(51, 55);
  EXPECT_EQ(f.Lines(), (Lines{{51, 50, 51, 60}}));
}

TEST(MoveCommands, ParallelMoveEndsAtTheDistanceFromTheReference) {
  struct Case {
    double distance;
    double lineY;  // the moved line's y (parallel to the reference y = 0)
    double expectedY;
  };
  const std::vector<Case> cases = {
      {0, 20, 0},  // onto the reference
      {5, 20, 5},
      {5, -20, -5},  // on its own side
      {30, 20, 30},
  };
  for (const Case& c : cases) {
    MoveFixture f;
    f.opts.moveDistance = c.distance;
    f.Line(0, 0, 100, 0);
    f.Line(0, c.lineY, 100, c.lineY);
    f.cmd(ID_PARALLEL_MOVE);
    f.click(50, 0);
    ASSERT_EQ(f.step(), 2);
    f.click(60, c.lineY);
    EXPECT_EQ(f.step(), 3);
    Lines expected{{0, 0, 100, 0}, {0, c.expectedY, 100, c.expectedY}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(f.Lines(), expected) << c.distance << " " << c.lineY;
  }
}

TEST(MoveCommands, AngleMoveTurnsThePickedLineParallelToTheReference) {
  MoveFixture f;
  f.Line(0, 0, 100, 0);
  f.Line(50, 50, 100, 100);
  f.cmd(ID_ANGLE_MOVE);
  f.click(30, 0);
  f.click(75, 75);  // the pivot is the foot of the click: (75, 75)
  const Lines got = f.Lines();
  ASSERT_EQ(got.size(), 2u);
  // The moved line lies on y = 75, its centre kept where the click was.
  const std::vector<double>& moved = got[0][1] == 0 ? got[1] : got[0];
  EXPECT_NEAR(moved[1], 75, 1e-6);
  EXPECT_NEAR(moved[3], 75, 1e-6);
  EXPECT_NEAR(std::fabs(moved[2] - moved[0]), std::hypot(50, 50), 1e-6);
}

TEST(MoveCommands, ScaleByPointsTakesTheReferenceAxes) {
  struct Case {
    tagBPOINT ref, cursor;
    bool uniform;
    Lines expected;  // the line (0,0)-(10,10) scaled about (0,0)
  };
  const std::vector<Case> cases = {
      // Reference straight above: only Y, unless XY等倍.
      {{0, 10}, {3, 20}, false, {{0, 0, 10, 20}}},
      {{0, 10}, {3, 20}, true, {{0, 0, 20, 20}}},
      // Straight right: only X.
      {{10, 0}, {30, 4}, false, {{0, 0, 30, 10}}},
      // Both: each axis its own, or the larger with XY等倍.
      {{10, 10}, {20, 30}, false, {{0, 0, 20, 30}}},
      {{10, 10}, {20, 30}, true, {{0, 0, 30, 30}}},
  };
  for (const Case& c : cases) {
    MoveFixture f;
    f.opts.bScaleRatio = 0;
    f.opts.bScaleXyEqual = c.uniform ? 1 : 0;
    f.Line(0, 0, 10, 10);
    f.cmd(ID_SCALE_MOVE);
    EXPECT_EQ(f.h.command(), ID_SCALE_MOVE_POINTS);
    f.click(5, 5);
    f.click(0, 0);
    f.click(c.ref.x, c.ref.y);
    EXPECT_EQ(f.h.dragMode(), 48);
    f.click(c.cursor.x, c.cursor.y);
    EXPECT_EQ(f.Lines(), c.expected) << c.ref.x << "," << c.ref.y << " " << c.uniform;
  }
}

TEST(MoveCommands, ScaleFactorsByPointsTable) {
  struct Case {
    tagBPOINT ref, cursor;
    bool uniform;
    double axis;
    double fx, fy;
  };
  const std::vector<Case> cases = {
      {{0, 10}, {5, 20}, false, 0, 1, 2},
      {{0, 10}, {5, -20}, true, 0, 2, -2},
      {{0, 0.0005}, {5, 5}, false, 0, 1, 1},  // no reference offset at all
      {{10, 10}, {-20, 5}, true, 0, -2, -2},
      // In the axis frame turned by 90 degrees the drawing's Y is the frame's X.
      {{0, 10}, {0, 30}, false, 90, 3, 1},
  };
  for (const Case& c : cases) {
    double fx = 0, fy = 0;
    ScaleFactorsByPoints({0, 0}, c.ref, c.cursor, c.uniform, c.axis, &fx, &fy);
    EXPECT_NEAR(fx, c.fx, 1e-12);
    EXPECT_NEAR(fy, c.fy, 1e-12);
  }
}

TEST(MoveCommands, ScaleByFactorsAndMirrors) {
  struct Case {
    std::function<void(MoveFixture&)> run;
    Lines expected;  // from the line (10,0)-(20,0) and the line (0,-50)-(0,50)
  };
  const std::vector<Case> cases = {
      {[](MoveFixture& f) {
         f.opts.bScaleRatio = 1;
         f.opts.scaleRatio[0] = 2;
         f.opts.scaleRatio[1] = 1;
         f.cmd(ID_SCALE_MOVE);
         f.click(15, 0);
         f.click(10, 0);
       },
       {{0, -50, 0, 50}, {10, 0, 30, 0}}},
      {[](MoveFixture& f) {
         f.opts.nMirrorKind = 0;
         f.cmd(ID_MIRROR_COPY);
         f.click(15, 0);
         f.click(0, 20);  // the mirror line x = 0
       },
       {{-10, 0, -20, 0}, {0, -50, 0, 50}, {10, 0, 20, 0}}},
      {[](MoveFixture& f) {
         f.opts.nMirrorKind = 1;
         f.cmd(ID_MIRROR_MOVE);
         EXPECT_EQ(f.h.command(), ID_TWO_POINT_MIRROR_MOVE);
         f.click(15, 0);
         f.click(30, -10);
         f.click(30, 10);  // the line x = 30
       },
       {{0, -50, 0, 50}, {50, 0, 40, 0}}},
      {[](MoveFixture& f) {
         f.opts.nMirrorKind = 2;
         f.cmd(ID_MIRROR_MOVE);
         EXPECT_EQ(f.h.command(), ID_POINT_MIRROR_MOVE);
         f.click(15, 0);
         f.click(0, 20);
       },
       {{-10, 40, -20, 40}, {0, -50, 0, 50}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    MoveFixture f;
    f.Line(10, 0, 20, 0);
    f.Line(0, -50, 0, 50);
    c.run(f);
    EXPECT_EQ(f.Lines(), c.expected) << "case " << n;
    ++n;
  }
}

// The steps of the transforms made after a selection, forwards and back:
// after each click, step back and finish, the step, the prompt and the
// drawing's line count.
TEST(MoveCommands, TransformStepsForwardAndBackTable) {
  enum Act { kClick, kBack, kFinish };
  struct Action {
    Act act;
    double x, y;
    int step, prompt;
    int lines;  // live lines after the action
  };
  struct Case {
    const char* name;
    std::function<void(OptionValues&)> options;
    int command;
    std::vector<Action> actions;
  };
  // From the line (10,0)-(20,0) and the line (0,-50)-(0,50).
  const std::vector<Case> cases = {
      {"scale by factors",
       [](OptionValues& o) {
         o.bScaleRatio = 1;
         o.scaleRatio[0] = 2;
         o.scaleRatio[1] = 1;
       },
       ID_SCALE_MOVE,
       {{kClick, 15, 0, 2, 519, 2},
        {kBack, 0, 0, 1, 518, 2},
        {kClick, 15, 0, 2, 519, 2},
        {kClick, 10, 0, 1, 518, 2}}},
      {"scale copy by factors",
       [](OptionValues& o) {
         o.bScaleRatio = 1;
         o.scaleRatio[0] = 2;
         o.scaleRatio[1] = 2;
         o.copyCount = 2;
       },
       ID_SCALE_COPY,
       {{kClick, 15, 0, 2, 543, 2}, {kClick, 0, 0, 1, 542, 4}}},
      {"scale factors of one do nothing",
       [](OptionValues& o) {
         o.bScaleRatio = 1;
         o.scaleRatio[0] = 1;
         o.scaleRatio[1] = 1;
       },
       ID_SCALE_MOVE,
       {{kClick, 15, 0, 2, 519, 2}, {kClick, 0, 0, 2, 519, 2}}},
      {"mirror by a line",
       [](OptionValues& o) { o.nMirrorKind = 0; },
       ID_MIRROR_COPY,
       {{kClick, 15, 0, 2, 545, 2},
        {kClick, 100, 100, 2, 545, 2},  // no line there
        {kBack, 0, 0, 1, 544, 2},
        {kClick, 15, 0, 2, 545, 2},
        {kClick, 0, 20, 1, 544, 3}}},
      {"mirror about a point",
       [](OptionValues& o) { o.nMirrorKind = 2; },
       ID_MIRROR_MOVE,
       {{kClick, 15, 0, 2, 523, 2},
        {kBack, 0, 0, 1, 522, 2},
        {kClick, 15, 0, 2, 523, 2},
        {kClick, 0, 20, 1, 522, 2}}},
      {"rotate by points",
       [](OptionValues& o) { o.bRotationAngle = 0; },
       ID_ROTATE_MOVE,
       {{kClick, 15, 0, 2, 515, 2},
        {kClick, 0, 0, 3, 725, 2},
        {kBack, 0, 0, 2, 515, 2},
        {kClick, 0, 0, 3, 725, 2},
        {kClick, 0, 0, 3, 725, 2},  // the reference on the origin
        {kClick, 10, 0, 4, 726, 2},
        {kBack, 0, 0, 3, 725, 2},
        {kClick, 10, 0, 4, 726, 2},
        {kClick, 0, 10, 1, 514, 2},
        {kClick, 15, 0, 1, 514, 2},  // the line was turned away
        {kClick, 0, 15, 2, 515, 2},
        {kBack, 0, 0, 1, 514, 2}}},
      {"rotate copy by points",
       [](OptionValues& o) {
         o.bRotationAngle = 0;
         o.copyCount = 1;
       },
       ID_ROTATE_COPY,
       {{kClick, 15, 0, 2, 541, 2},
        {kClick, 0, 0, 3, 727, 2},
        {kClick, 10, 0, 4, 728, 2},
        {kClick, 0, 10, 5, 779, 3},
        {kBack, 0, 0, 4, 728, 2},
        {kClick, 0, 10, 5, 779, 3},
        {kFinish, 0, 0, 1, 540, 3}}},
      {"scale copy by points",
       [](OptionValues& o) {
         o.bScaleRatio = 0;
         o.bScaleXyEqual = 0;
         o.copyCount = 1;
       },
       ID_SCALE_COPY,
       {{kClick, 15, 0, 2, 543, 2},
        {kClick, 0, 0, 3, 971, 2},
        {kClick, 10, 0, 4, 972, 2},
        {kBack, 0, 0, 3, 971, 2},
        {kBack, 0, 0, 2, 543, 2},
        {kBack, 0, 0, 1, 542, 2},
        {kClick, 15, 0, 2, 543, 2},
        {kClick, 0, 0, 3, 971, 2},
        {kClick, 0, 0, 3, 971, 2},  // the reference on the origin
        {kClick, 10, 0, 4, 972, 2},
        {kClick, 20, 0, 1, 542, 3}}},
      {"relative move",
       [](OptionValues& o) {
         o.relativePair[0] = 10;
         o.relativePair[1] = 0;
       },
       ID_RELATIVE_MOVE,
       {{kClick, 15, 0, 2, 746, 2},
        {kBack, 0, 0, 1, 511, 2},
        {kClick, 15, 0, 2, 746, 2},
        {kFinish, 0, 0, 1, 511, 2}}},
      {"relative copy",
       [](OptionValues& o) {
         o.relativePair[0] = 10;
         o.relativePair[1] = 0;
         o.copyCount = 1;
       },
       ID_RELATIVE_COPY,
       {{kClick, 15, 0, 2, 747, 2},
        {kBack, 0, 0, 1, 539, 2},
        {kClick, 15, 0, 2, 747, 2},
        {kFinish, 0, 0, 2, 747, 2},
        {kClick, 100, 100, 3, 747, 3},
        {kBack, 0, 0, 2, 747, 2},
        {kClick, 100, 100, 3, 747, 3},
        {kFinish, 0, 0, 1, 539, 3}}},
      {"rotate by an angle",
       [](OptionValues& o) {
         o.bRotationAngle = 1;
         o.rotationAngle = 90;
       },
       ID_ROTATE_MOVE,
       {{kClick, 15, 0, 2, 515, 2},
        {kBack, 0, 0, 1, 514, 2},
        {kClick, 15, 0, 2, 515, 2},
        {kFinish, 0, 0, 2, 515, 2},
        {kClick, 0, 0, 1, 514, 2}}},
      {"rotate copy by an angle",
       [](OptionValues& o) {
         o.bRotationAngle = 1;
         o.rotationAngle = 90;
         o.copyCount = 1;
       },
       ID_ROTATE_COPY,
       {{kClick, 15, 0, 2, 541, 2},
        {kBack, 0, 0, 1, 540, 2},
        {kClick, 15, 0, 2, 541, 2},
        {kFinish, 0, 0, 2, 541, 2},
        {kClick, 0, 0, 3, 779, 3},
        {kBack, 0, 0, 2, 541, 2},
        {kClick, 0, 0, 3, 779, 3},
        {kFinish, 0, 0, 1, 540, 3}}},
  };
  for (const Case& c : cases) {
    MoveFixture f;
    c.options(f.opts);
    f.Line(10, 0, 20, 0);
    f.Line(0, -50, 0, 50);
    f.cmd(c.command);
    int n = 0;
    for (const Action& a : c.actions) {
      if (a.act == kClick) f.click(a.x, a.y);
      else if (a.act == kBack) f.back();
      else f.finish();
      EXPECT_EQ(f.step(), a.step) << c.name << " action " << n;
      EXPECT_EQ(f.prompt(), a.prompt) << c.name << " action " << n;
      EXPECT_EQ(static_cast<int>(f.LiveLines().size()), a.lines) << c.name << " action " << n;
      ++n;
    }
  }
}

TEST(MoveCommands, ShearWithAngleZeroOnlyDropsTheCorner) {
  MoveFixture f;
  f.Line(0, 0, 0, 10);
  f.opts.shearAngle = 0;
  f.cmd(ID_SHEAR);
  f.click(-5, -5);
  EXPECT_EQ(f.step(), 2);
  f.click(5, 15);
  EXPECT_EQ(f.step(), 1);
  EXPECT_TRUE(f.s.selection.lists.marks.empty());
  EXPECT_EQ(f.Lines(), (Lines{{0, 0, 0, 10}}));
}

TEST(MoveCommands, CopyCountIsCapped) {
  MoveFixture f;
  f.opts.relativePair[0] = 1;
  f.opts.copyCount = kMaxMoveCopies + 5;
  f.Line(0, 0, 0, 10);
  f.cmd(ID_RELATIVE_COPY);
  f.click(0, 5);
  f.cmd(kRelativeExecute);
  EXPECT_EQ(static_cast<int>(f.LiveLines().size()), kMaxMoveCopies + 1);
  ASSERT_FALSE(f.status.notes.empty());
  EXPECT_NE(f.status.notes.back().find(std::to_string(kMaxMoveCopies)), std::string::npos);
}

// Every operation is one undo step: after it, ending the command and one
// undo give the drawing back as it was.
TEST(MoveCommands, EachOperationIsOneUndoStep) {
  const std::vector<std::function<void(MoveFixture&)>> ops = {
      [](MoveFixture& f) {
        f.cmd(ID_FREE_MOVE);
        f.click(15, 0);
        f.click(40, 40);
      },
      [](MoveFixture& f) {
        f.cmd(ID_FREE_COPY);
        f.click(15, 0);
        f.click(40, 40);
      },
      [](MoveFixture& f) {
        f.opts.relativePair[0] = 3;
        f.opts.copyCount = 4;
        f.cmd(ID_RELATIVE_COPY);
        f.click(15, 0);
        f.cmd(kRelativeExecute);
      },
      [](MoveFixture& f) {
        f.opts.bRotationAngle = 1;
        f.opts.rotationAngle = 45;
        f.cmd(ID_ROTATE_MOVE);
        f.click(15, 0);
        f.click(0, 0);
      },
      [](MoveFixture& f) {
        f.opts.bScaleRatio = 1;
        f.opts.scaleRatio[0] = 2;
        f.opts.scaleRatio[1] = 3;
        f.opts.copyCount = 2;
        f.cmd(ID_SCALE_COPY);
        f.click(15, 0);
        f.click(0, 0);
      },
      [](MoveFixture& f) {
        f.cmd(ID_MIRROR_MOVE);
        f.click(15, 0);
        f.click(0, 20);
      },
      [](MoveFixture& f) {
        f.cmd(ID_PARALLEL_MOVE);
        f.click(0, 20);
        f.click(15, 0);
      },
      [](MoveFixture& f) {
        f.opts.shearAngle = 30;
        f.cmd(ID_SHEAR);
        f.click(5, -5);
        f.click(25, 5);
      },
  };
  int n = 0;
  for (const auto& op : ops) {
    MoveFixture f;
    f.Line(10, 0, 20, 0);
    f.Line(0, -50, 0, 50);
    const Snapshot before = f.Snap();
    const int undoBefore = f.doc.UndoStepCounter();
    op(f);
    EXPECT_NE(f.Snap(), before) << "op " << n;
    EXPECT_EQ(f.doc.UndoStepCounter(), undoBefore + 1) << "op " << n;
    f.end();
    f.back();
    EXPECT_EQ(f.Snap(), before) << "op " << n;
    ++n;
  }
}

TEST(MoveCommands, RectCopyWaitsForTheCopyFileWriter) {
  MoveFixture f;
  CmdUI ui;
  ui.id = ID_RECT_COPY;
  ui.enabled = true;
  EXPECT_TRUE(f.s.docCommands.Update(ui));
  EXPECT_FALSE(ui.enabled);
  f.cmd(ID_RECT_COPY);
  EXPECT_NE(f.h.command(), ID_RECT_COPY);
}

}  // namespace
}  // namespace tv::cmdtest
