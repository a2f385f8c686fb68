/*
 * Checks the perspective hatch from its geometry up to the interactive command, then the hatch
 * settings command. A frame is built from four face edges, pattern lines are computed from that
 * frame and two counts, and boundaries switch the lines off and on. The command tests pick the
 * same four edges, answer the counts dialog through a hook and expect one undoable group of lines.
 * The settings tests follow pattern pitches as they are rescaled to the drawing scale, separately
 * for each program.
 */
#include "cad/annotation/hatch_persp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "cad/annotation/hatch_settings.h"
#include "cad/engine/option_readback.h"
#include "cad/res/ids/command_ids.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv {
namespace {

using cmdtest::CommandFixture;

// A face: left side x=0 from 0 to 40, right side x=100 from 10 to 30.
PerspectiveFrame Face() {
  // The order is fixed: left side, right side, bottom, top. PickFace clicks the drawn edges in the
  // same order.
  const tagBLINE edges[4] = {
      {{0, 0}, {0, 40}}, {{100, 10}, {100, 30}}, {{0, 0}, {100, 10}}, {{0, 40}, {100, 30}}};
  PerspectiveFrame f;
  // EXPECT and not ASSERT, because a fatal gtest assertion cannot be used in a function that
  // returns a value.
  EXPECT_TRUE(MakePerspectiveFrame(edges, &f));
  return f;
}

void ExpectPoint(const tagBPOINT& p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
}

TEST(PerspectiveHatch, YFourGivesQuartersOnBothSides) {
  // Four rows need three inner lines. The left side is 40 high and steps by 10, the right is 20
  // high and steps by 5 from y = 10, so the middle line runs from (0,20) to (100,20). The x count
  // 2 has no effect on pattern 0.
  const std::vector<tagBLINE> l = PerspectiveHatchLines(0, Face(), 2, 4, {}, {});
  ASSERT_EQ(l.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    ExpectPoint(l[i].p1, 0, 10.0 * (i + 1));
    ExpectPoint(l[i].p2, 100, 10 + 5.0 * (i + 1));
  }
}

TEST(PerspectiveHatch, XThreeGivesTwoConvergingVerticals) {
  // Equal steps in depth are equal steps in 1/height. The face is 40 high at x = 0 and 20 at x =
  // 100; a third of the way in depth the height is 30, which falls at x = 50, and at two thirds it
  // is 24, at x = 80.
  const std::vector<tagBLINE> l = PerspectiveHatchLines(1, Face(), 3, 2, {}, {});
  ASSERT_EQ(l.size(), 2u);
  // Thirds of the face in depth: the vanishing point is at x = 200.
  const double xs[2] = {50, 80};
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(l[i].p1.x, xs[i], 1e-9);
    EXPECT_NEAR(l[i].p2.x, xs[i], 1e-9);
    EXPECT_NEAR(l[i].p1.y, 0.1 * xs[i], 1e-9);  // on the bottom edge
    EXPECT_NEAR(l[i].p2.y, 40 - 0.1 * xs[i], 1e-9);  // on the top edge
  }
}

TEST(PerspectiveHatch, BoundaryCrossingsSwitchTheLinesOffAndOn) {
  const PerspectiveFrame f = [] {
    const tagBLINE e[4] = {
        {{0, 0}, {0, 40}}, {{100, 0}, {100, 40}}, {{0, 0}, {100, 0}}, {{0, 40}, {100, 40}}};
    PerspectiveFrame r;
    EXPECT_TRUE(MakePerspectiveFrame(e, &r));
    return r;
  }();
  const std::vector<tagBLINE> box = {
      {{40, 10}, {60, 10}}, {{60, 10}, {60, 30}}, {{60, 30}, {40, 30}}, {{40, 30}, {40, 10}}};
  // The only course line is y = 20. It starts drawn at the left side, stops where it enters the
  // box at x = 40 and resumes where it leaves at x = 60.
  std::vector<tagBLINE> l = PerspectiveHatchLines(0, f, 1, 2, box, {});
  ASSERT_EQ(l.size(), 2u);
  ExpectPoint(l[0].p1, 0, 20);
  ExpectPoint(l[0].p2, 40, 20);
  ExpectPoint(l[1].p1, 60, 20);
  ExpectPoint(l[1].p2, 100, 20);
  // A circle in the middle does the same.
  const std::vector<tagBCIRC> circle = {{50, 20, 10, 0, 360}};
  l = PerspectiveHatchLines(0, f, 1, 2, {}, circle);
  ASSERT_EQ(l.size(), 2u);
  ExpectPoint(l[0].p2, 40, 20);
  ExpectPoint(l[1].p1, 60, 20);

  // Bricks: the joints alternate from course to course.
  l = PerspectiveHatchLines(4, f, 4, 2, {}, {});
  // Four columns put the joints at x = 25, 50 and 75, and two courses meet at y = 20. Each joint
  // is drawn in one course only, so it spans half the height.
  ASSERT_EQ(l.size(), 4u);  // one course line, three joint halves
  ExpectPoint(l[0].p1, 0, 20);
  ExpectPoint(l[1].p1, 25, 20);  // odd joints in the upper course
  ExpectPoint(l[1].p2, 25, 40);
  ExpectPoint(l[2].p1, 50, 0);  // even joints in the lower one
  ExpectPoint(l[2].p2, 50, 20);
  ExpectPoint(l[3].p1, 75, 20);
}

TEST(PerspectiveHatch, PatternsAndCounts) {
  for (int k = 0; k < 9; ++k)
    EXPECT_EQ(PerspectivePatternAllowed(k), k == 0 || k == 1 || k == 3 || k == 4 || k == 5) << k;
  struct Enabled {
    int kind;
    bool x, y;
  };
  for (const Enabled& e : {Enabled{0, false, true}, Enabled{1, true, false}, Enabled{3, true, true},
                           Enabled{5, true, true}}) {
    bool x = false, y = false;
    PerspectiveCountsEnabled(e.kind, &x, &y);
    EXPECT_EQ(x, e.x) << e.kind;
    EXPECT_EQ(y, e.y) << e.kind;
  }
  struct Case {
    // Counts are given as typed text. Whole numbers from 1 to 100 pass; 0, 101, 2.5 and an empty
    // field are refused, and focus names the field to return to. A count that is switched off is
    // not checked, which is why "0" passes with xOn false.
    const char* x;
    const char* y;
    bool xOn, yOn;
    bool ok;
    int focus;
  };
  const Case cases[] = {
      {"0", "2", true, true, false, kIdcHatPersX},
      {"101", "2", true, true, false, kIdcHatPersX},
      {"2", "0", true, true, false, kIdcHatPersY},
      {"2", "101", true, true, false, kIdcHatPersY},
      {"1", "100", true, true, true, 0},
      {"0", "3", false, true, true, 0},
      {"2.5", "3", true, true, false, kIdcHatPersX},
      {"", "3", true, true, false, kIdcHatPersX},
  };
  for (const Case& c : cases) {
    CHatPersDlgData d;
    d.Load(c.xOn, c.yOn);
    d.xText = c.x;
    d.yText = c.y;
    int focus = 0, beeps = 0;
    EXPECT_EQ(d.OnOK([&] { ++beeps; }, &focus), c.ok) << c.x << "," << c.y;
    EXPECT_EQ(focus, c.focus) << c.x << "," << c.y;
    // One beep for a refusal and none for an accepted entry.
    EXPECT_EQ(beeps, c.ok ? 0 : 1);
  }
}

struct PerspCommand : CommandFixture {
  PerspectiveHatchCommands& persp = *s.perspectiveHatch;
  int dialogs = 0;
  int answerX = 3, answerY = 2;
  bool cancel = false;

  PerspCommand() {
    Route(persp);
    // Replaces the modal dialog, which a test could not answer. The counts still go through OnOK,
    // so they meet the same checks as typed ones; 1 stands for OK and 2 for Cancel.
    persp.Hooks().runDialog = [this](CHatPersDlgData& d, const tagBPOINT&) {
      ++dialogs;
      if (cancel) return 2;
      d.xText = std::to_string(answerX);
      d.yText = std::to_string(answerY);
      return d.OnOK(nullptr) ? 1 : 2;
    };
    opts.nHatchPattern = 3;
  }
  ~PerspCommand() { opts.nHatchPattern = 0; }

  // The face of the tests above, drawn; the edges clicked in order.
  void DrawFace() {
    Line(0, 0, 0, 40);
    Line(100, 10, 100, 30);
    Line(0, 0, 100, 10);
    Line(0, 40, 100, 30);
  }
  void PickFace() {
    click(0, 20);
    click(100, 20);
    click(50, 5);
    click(50, 35);
  }
};

// Combines the gtest base with the fixture so that TEST_F bodies can call click, step and Snap
// directly.
struct PerspCommandTest : ::testing::Test, PerspCommand {};

TEST_F(PerspCommandTest, MakesOneGroupThatUndoAndRedoRestore) {
  DrawFace();
  cmd(ID_PERSPECTIVE_HATCH);
  EXPECT_EQ(prompt(), 559);
  // Taken once the command is running, so that anything its start changes is not counted as part
  // of the hatch.
  const cmdtest::Snapshot before = Snap();
  PickFace();
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(step(), 1);
  const cmdtest::Snapshot after = Snap();
  // Grid 3 x 2: one course line and two verticals, all in one new group.
  ASSERT_EQ(after.lines.size(), before.lines.size() + 3);
  ASSERT_EQ(after.groups.size(), before.groups.size() + 1);
  // Element 2 of a line's tuple is its group link; each added line must carry the new group.
  for (std::size_t i = before.lines.size(); i < after.lines.size(); ++i)
    EXPECT_EQ(std::get<2>(after.lines[i]), after.groups.back());
  back();  // step 1: the last hatch taken back
  EXPECT_EQ(Snap(), before);
  doc.OnEditRedo();
  EXPECT_EQ(Snap(), after);
  EXPECT_EQ(persp.LastX(), 3);
}

TEST_F(PerspCommandTest, CancelUnpicksTheFourthEdgeAndBackStepsOne) {
  DrawFace();
  cmd(ID_PERSPECTIVE_HATCH);
  cancel = true;
  PickFace();
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(step(), 4);
  // Cancelling drops only the edge that opened the dialog. The first three stay picked and the
  // command waits at step 4 for another top edge.
  EXPECT_EQ(s.selection.lists.lines.size(), 3u);
  back();
  EXPECT_EQ(step(), 3);
  EXPECT_EQ(prompt(), 560);
  back();
  back();
  EXPECT_EQ(step(), 1);
  EXPECT_TRUE(s.selection.lists.lines.empty());
}

TEST_F(PerspCommandTest, EdgesThatDoNotQualifyAreIgnored) {
  DrawFace();
  // Only 0.0005 away from the left side, which counts as the same x: a face needs two sides that
  // are apart.
  Line(0.0005, 50, 0.0005, 60);  // vertical at the first edge's x
  cmd(ID_PERSPECTIVE_HATCH);
  click(50, 5);  // not vertical
  EXPECT_EQ(step(), 1);
  click(0, 20);
  click(0.0005, 55);
  EXPECT_EQ(step(), 2);
  click(0, 20);  // the same edge again
  EXPECT_EQ(step(), 2);
}

TEST_F(PerspCommandTest, PatternsTheCommandCannotUseMakeNoPicks) {
  DrawFace();
  // Pattern 2 is one that PerspectivePatternAllowed rejects, so the click must neither advance the
  // step nor select the line.
  opts.nHatchPattern = 2;
  cmd(ID_PERSPECTIVE_HATCH);
  click(0, 20);
  EXPECT_EQ(step(), 1);
  EXPECT_TRUE(s.selection.lists.lines.empty());
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

TEST(HatchSettingsCommand, DispatchedByItsTableNameScalesThenRunsTheDialog) {
  CommandFixture f;
  HatchSettings& hatch = f.h.settings.hatch;
  hatch.Hatting_Scale = 1;
  f.doc.m_dCurScale = 200;
  int runs = 0, refreshes = 0;
  CHattingDlgData seen;
  HatchSettingsHooks& h = f.s.hatchSettings->Hooks();
  h.runDialog = [&](CHattingDlgData& d) {
    ++runs;
    seen = d;
    // Answers with Cancel. The rescaled pitch checked below survives this, so the scaling belongs
    // to the command and not to the dialog's OK; the option bar is refreshed as well.
    return 2;
  };
  h.refreshOptionBar = [&] { ++refreshes; };
  ASSERT_EQ(f.s.hatchSettings->Register(f.s.docCommands), 1u);
  EXPECT_TRUE(f.s.docCommands.Dispatch(32975));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(seen.drawingScale, 200);
  // The pitch goes from 10 to 5 as the scale goes from 100 to 200, keeping the real size at 1000,
  // which is what the label shows.
  EXPECT_DOUBLE_EQ(hatch.patterns[0].pitch[0], 5);
  EXPECT_EQ(seen.Label(0), "1000.0");
}

// Each program's hatch settings are its own: the real-size rescale of one
// leaves another's pitches as they are.
TEST(HatchSettingsCommand, TheRescaleChangesOnlyTheRunningProgramsPitches) {
  CommandFixture scaled, other;
  scaled.h.settings.hatch.Hatting_Scale = 1;
  other.h.settings.hatch.Hatting_Scale = 1;
  scaled.doc.m_dCurScale = 200;
  other.doc.m_dCurScale = 100;
  for (CommandFixture* f : {&scaled, &other}) {
    f->s.hatchSettings->Hooks().runDialog = [](CHattingDlgData&) { return 2; };
    ASSERT_EQ(f->s.hatchSettings->Register(f->s.docCommands), 1u);
  }
  EXPECT_TRUE(scaled.s.docCommands.Dispatch(32975));
  EXPECT_DOUBLE_EQ(scaled.h.settings.hatch.patterns[0].pitch[0], 5);
  // Checked before the second program runs its own command; a shared settings object would already
  // show 5 here.
  EXPECT_DOUBLE_EQ(other.h.settings.hatch.patterns[0].pitch[0], 10);
  EXPECT_TRUE(other.s.docCommands.Dispatch(32975));
  // At scale 100 the rescale leaves 10 as it is, and lastScale records this program's own scale,
  // not the 200 of the other.
  EXPECT_DOUBLE_EQ(other.h.settings.hatch.patterns[0].pitch[0], 10);
  EXPECT_EQ(other.h.settings.hatch.lastScale, 100);
}

}  // namespace
}  // namespace tv
