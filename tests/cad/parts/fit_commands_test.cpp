// The fitting commands driven headless: drops, steps, the drawers' results.

#include "cad/parts/fit_commands.h"

#include <gtest/gtest.h>

#include <cmath>

#include "cad/engine/draw_context.h"
#include "cad/engine/recording_device.h"
#include "cad/parts/fit_draw.h"
#include "tests/cad/commands/command_fixture.h"
#include "tests/cad/parts/fit_fixture.h"

namespace tv {
namespace {

using cmdtest::CommandFixture;
using cmdtest::ExpectLines;
using cmdtest::Seg;

// A two-column plan symbol: one straight line across the depth and one
// quarter arc (a door leaf) from column 1.
constexpr const char* kPlan =
    "2\n"
    "# a door\n"
    "1 1 0 0 0 35 1 1 - L 0 0\n"
    "1 1 0 0 100 0 1 1 - E 90 0\n"
    "0\n";

// Sets up the fitting settings, sends input to the fitting commands and keeps a private folder for
// the dropped file. The expected coordinates in the tests rest on these settings, so a change here
// moves most of them.
struct FitFixture : CommandFixture {
  fittest::TempFolder tmp;
  FittingCommands& fit = *s.fittingCommands;
  FitFixture() {
    s.settings.Fit = FitSettings{};
    s.settings.Fit.depth = 70;  // the reference depth: no depth ratio
    s.settings.Fit.frameWidth = 25;
    // With 900 centred on x = 500 the columns fall at 500 - 450 = 50 and 500 + 450 = 950, the x
    // values seen in the plan tests.
    s.settings.Fit.innerWidth = 900;
    s.settings.Fit.core = 2;  // columns as read
    s.settings.Fit.basePoint = 1;
    s.settings.FitJw = FitJwSettings{};
    Route(fit);
  }
  // Puts the default settings back, so that values set by one test do not reach the next user of
  // the same settings.
  ~FitFixture() {
    s.settings.Fit = FitSettings{};
    s.settings.FitJw = FitJwSettings{};
  }
  // The file must be written and registered before the command runs, since its content decides
  // whether a command starts at all.
  void Drop(const char* text, int command) {
    FitSetDroppedOptionFile(fittest::WriteOptionFile(tmp.path, text));
    cmd(command);
  }
  // Plan by base line along (x1,y1)-(x2,y2), placed at (px, py).
  void PlaceOnLine(double x1, double y1, double x2, double y2, double px, double py) {
    // The first click, at the middle of the line, picks it as the base line; the second places the
    // fitting.
    Line(x1, y1, x2, y2);
    Drop(kPlan, ID_FITTING_FIRST);
    click((x1 + x2) / 2, (y1 + y2) / 2);
    click(px, py);
  }
};

// Angles are compared as plain numbers without wrapping, so 0 and 360 count as different. Expected
// arcs must use the same range as the drawer.
bool NearArc(const tagBCIRC& c, const tagBCIRC& want) {
  auto n = [](double a, double b) { return std::fabs(a - b) < 1e-6; };
  return n(c.cx, want.cx) && n(c.cy, want.cy) && n(c.r, want.r) && n(c.start, want.start) &&
         n(c.sweep, want.sweep);
}

TEST(FitPlan, DropStartsTheBaseLineCommandAndPlacesOneGroup) {
  FitFixture f;
  f.Line(0, 0, 1000, 0);
  f.Drop(kPlan, ID_FITTING_FIRST);
  EXPECT_EQ(f.engine.nCommand, ID_FITTING_PLAN_BY_LINE);
  EXPECT_EQ(f.prompt(), kPromptFitPlanLine);
  f.click(500, 0);  // the base line
  // Width and distance come from the settings here, so the steps that would ask for them are
  // passed over. The prompt number follows the step: first prompt plus step less 1, so step 5
  // gives + 4.
  EXPECT_EQ(f.step(), 5);
  EXPECT_EQ(f.prompt(), kPromptFitPlanLine + 4);
  // Read after the base line is picked, so the difference of 1 below belongs to the placement
  // alone, line and arc together.
  const int undoBefore = f.doc.UndoStepCounter();
  f.click(500, 10);
  EXPECT_EQ(f.step(), 1);
  EXPECT_EQ(f.doc.UndoStepCounter(), undoBefore + 1);
  // The wall line stays; the fitting's line and arc hang in one group.
  ExpectLines(f.LiveLines(), {{0, 0, 1000, 0}, {50, -35, 50, 0}}, "plan");
  ASSERT_EQ(f.LiveCircles().size(), 1u);
  EXPECT_TRUE(NearArc(f.LiveCircles()[0], {50, -35, 100, 0, 90}));
  // Line and arc share one link, and it must be above 0 because two ungrouped records would also
  // have equal links.
  EXPECT_EQ(f.doc.m_Lines[1].head.link, f.doc.m_Circles[0].head.link);
  EXPECT_GT(f.doc.m_Lines[1].head.link, 0);
  // A step back at step 1 takes the placement back.
  f.back();
  ExpectLines(f.LiveLines(), {{0, 0, 1000, 0}}, "undone");
  EXPECT_TRUE(f.LiveCircles().empty());
}

TEST(FitPlan, ArcFlipCombinations) {
  // Mirroring left to right about x = 500 moves the centre from 50 to 950 and the start to 180 -
  // (0 + 90) = 90. Mirroring in the base line moves y from -35 to 35 and the start to 360 - (0 +
  // 90) = 270. Both together are a half turn, so the start is 0 + 180. The sweep stays 90
  // throughout.
  struct Case {
    int leftRight, flip;
    tagBCIRC want;
  } cases[] = {
      {0, 0, {50, -35, 100, 0, 90}},
      {1, 0, {950, -35, 100, 90, 90}},  // mirrored: start less the sweep
      {0, 1, {50, 35, 100, 270, 90}},
      {1, 1, {950, 35, 100, 180, 90}},  // both: turned, not mirrored
  };
  for (const Case& c : cases) {
    FitFixture f;
    f.Line(0, 0, 1000, 0);
    f.Drop(kPlan, ID_FITTING_FIRST);
    // Changed after the drop and before the clicks, so the command must read these settings no
    // earlier than the clicks.
    f.s.settings.Fit.leftRight = c.leftRight;
    f.s.settings.Fit.flip = c.flip;
    f.click(500, 0);
    f.click(500, 10);
    ASSERT_EQ(f.LiveCircles().size(), 1u) << c.leftRight << c.flip;
    const tagBCIRC a = f.LiveCircles()[0];
    EXPECT_TRUE(NearArc(a, c.want)) << c.leftRight << c.flip << ": " << a.cx << "," << a.cy
                                    << " " << a.start << "+" << a.sweep;
  }
}

TEST(FitPlan, ZeroWidthDrawsNothing) {
  FitFixture f;
  f.s.settings.Fit.innerWidth = 0;
  // Taken before the base line is drawn as well, so neither that line nor the empty placement may
  // count as an undo step.
  const int undoBefore = f.doc.UndoStepCounter();
  f.PlaceOnLine(0, 0, 1000, 0, 500, 10);
  ExpectLines(f.LiveLines(), {{0, 0, 1000, 0}}, "nothing");
  EXPECT_TRUE(f.LiveCircles().empty());
  EXPECT_TRUE(f.Snap().groups.empty());
  EXPECT_EQ(f.doc.UndoStepCounter(), undoBefore);
}

TEST(FitPlan, RightToLeftBaseLineIsReversed) {
  FitFixture a, b;
  a.PlaceOnLine(0, 0, 1000, 0, 500, 10);
  b.PlaceOnLine(1000, 0, 0, 0, 500, 10);
  // Only the command's own copy of the base line is turned to run left to right. The line in the
  // drawing keeps its direction, as the list below shows, and the fitting comes out the same as in
  // drawing a.
  EXPECT_DOUBLE_EQ(b.fit.Frame().base.p1.x, 0);
  EXPECT_NEAR(b.fit.Frame().angle, 0, 1e-6);
  ExpectLines(b.LiveLines(), {{1000, 0, 0, 0}, {50, -35, 50, 0}}, "reversed");
  ASSERT_EQ(b.LiveCircles().size(), 1u);
  EXPECT_TRUE(NearArc(b.LiveCircles()[0], a.LiveCircles()[0]));
}

TEST(FitPlan, AuxiliaryLinesFollowTheAuxiliaryLayer) {
  // The first record, with 9 in its eighth field, is the auxiliary one; the second is an ordinary
  // line between the two columns.
  constexpr const char* kAux =
      "2\n"
      "1 1 0 0 0 35 1 9 - L 0 0\n"
      "1 2 0 0 0 0 2 2 3 L 0 0\n"
      "0\n";
  {
    FitFixture f;
    f.Line(0, 0, 1000, 0);
    f.Drop(kAux, ID_FITTING_FIRST);
    f.click(500, 0);
    f.click(500, 10);
    // Only the solid line (layer 3, line type 1, pen 2's colour).
    ExpectLines(f.LiveLines(), {{0, 0, 1000, 0}, {50, -35, 950, -35}}, "no aux layer");
    const tagFIGLINE& l = f.doc.m_Lines[1];
    EXPECT_EQ(l.head.layer, 3);
    EXPECT_EQ(l.head.lineType, 1);
    // Pens count from 1 and the colour array from 0, so pen 2 is entry 1.
    EXPECT_EQ(l.head.color, f.s.settings.FitJw.penColour[1]);
  }
  {
    FitFixture f;
    f.s.settings.FitJw.auxLayer = 5;
    f.s.settings.FitJw.auxColour = 9;
    f.Line(0, 0, 1000, 0);
    f.Drop(kAux, ID_FITTING_FIRST);
    f.click(500, 0);
    f.click(500, 10);
    ExpectLines(f.LiveLines(), {{0, 0, 1000, 0}, {50, -35, 50, 0}, {50, -35, 950, -35}},
                "aux layer 5");
    // Records are added in file order, so index 1 is now the auxiliary line, where it was the
    // solid line in the block above. Its layer and colour come from the settings, not from the
    // file.
    EXPECT_EQ(f.doc.m_Lines[1].head.layer, 5);
    EXPECT_EQ(f.doc.m_Lines[1].head.color, 9);
  }
}

TEST(FitPlan, CodedPlanPlacesFacesByTheProjections) {
  // High part 1: the inner face (depth - inner projection = -5), 2: the
  // outer face (outer projection - depth - frame width = -20).
  constexpr const char* kCoded =
      "2\n"
      "S 70 25 0\n"
      "10001 10001 0 0 0 10 1 1 - L 0 0\n"
      "20001 20001 0 0 0 10 1 1 - L 0 0\n"
      "0\n";
  FitFixture f;
  f.Line(0, 0, 1000, 0);
  f.Drop(kCoded, ID_FITTING_FIRST);
  // The mode is already known after the drop, before a click: the codes split as 10001 = part 1,
  // column 1 and 20001 = part 2, column 1, and a high part makes the plan coded. Both lines
  // therefore stand at x = 50.
  EXPECT_EQ(f.fit.Data().coordMode, 1);
  f.click(500, 0);
  f.click(500, 10);
  ExpectLines(f.LiveLines(), {{0, 0, 1000, 0}, {50, -5, 50, 5}, {50, -20, 50, -10}}, "faces");
}

TEST(FitPlan, WidthByMouseAsksForTheStart) {
  FitFixture f;
  f.s.settings.Fit.innerByMouse = 1;
  f.s.settings.Fit.core = 1;
  f.Line(0, 0, 1000, 0);
  f.Drop(kPlan, ID_FITTING_FIRST);
  f.click(500, 0);
  // With the width taken by mouse the command stops at step 3 instead of going on to 5, and the
  // click that gives the width also places the fitting.
  EXPECT_EQ(f.step(), 3);
  EXPECT_EQ(f.prompt(), kPromptFitPlanLine + 2);
  f.click(100, 30);  // the start's foot (100, 0)
  EXPECT_EQ(f.step(), 4);
  f.click(400, 20);  // W = 300 to the right: placed from the start
  ASSERT_EQ(f.LiveCircles().size(), 1u);
  EXPECT_TRUE(NearArc(f.LiveCircles()[0], {100, -35, 100, 0, 90}));
}

TEST(FitPlan, DropWithNothingToDrawStartsNothing) {
  FitFixture f;
  f.Drop("# nothing\n", ID_FITTING_FIRST);
  EXPECT_EQ(f.engine.nCommand, kCmdIdle);
}

TEST(FitPlan, PreviewDrawsAndAddsNothing) {
  FitFixture f;
  f.Line(0, 0, 1000, 0);
  f.Drop(kPlan, ID_FITTING_FIRST);
  f.click(500, 0);
  RecordingDevice rec{1000, 1000};
  tagLINETYPE types[15]{};
  DrawContext dc;
  DcInit(&dc, types, 1.0);
  DcSetDeviceRect(&dc, 0, 0, 1000, 1000);
  // The window is 1200 by 1200 and the device 1000 by 1000, so both are square and the whole
  // symbol lies inside the view.
  DcSetWorldWindow(&dc, -100, -500, 1100, 700);
  DcFitWindow(&dc, nullptr);
  DcPushDC(&dc, &rec);
  DcSetCopyMode(&dc);
  // Drops whatever the setup above recorded, so that the calls counted below come from the preview
  // alone.
  rec.Clear();
  f.fit.DrawPreview(&dc, 32, {500, 10});
  EXPECT_FALSE(rec.calls.empty());
  ExpectLines(f.LiveLines(), {{0, 0, 1000, 0}}, "preview only");
  EXPECT_TRUE(f.LiveCircles().empty());
}

// ---- elevations -----------------------------------------------------------------------------

TEST(FitElevation, MultiplierLineScalesThePlainHeights) {
  // A 700 line draws nothing itself but sets the multiplier for the records after it, until the
  // next one. With 3, the record at x 10 from 100 to 200 becomes x 30 from 300 to 600; 700 1 ends
  // that.
  constexpr const char* kElev =
      "2\n"
      "1 1 0 100 0 200 1 1 - L 0 0\n"
      "700 3 0 0 0 0\n"
      "1 1 10 100 10 200 1 1 - L 0 0\n"
      "700 1 0 0 0 0\n"
      "1 1 20 100 20 200 1 1 - L 0 0\n"
      "0\n";
  FitFixture f;
  f.s.settings.Fit.elevWidth = 1000;
  f.s.settings.Fit.elevHeight = 1000;
  f.s.settings.Fit.elevBaseX = 1;  // u = 0
  f.s.settings.Fit.elevBaseY = 3;  // v = 0: the origin is the click
  f.Drop(kElev, ID_FITTING_FIRST + 2);
  EXPECT_EQ(f.engine.nCommand, ID_FITTING_ELEVATION);
  f.click(0, 0);
  ExpectLines(f.LiveLines(), {{0, 100, 0, 200}, {30, 300, 30, 600}, {20, 100, 20, 200}},
              "multiplier 3, then 1");
}

TEST(FitElevation, TextLinesPlaceTexts) {
  // The text follows the opening quote and needs no closing one. The record's two points lie at
  // the same height, which gives the angle 0, and the first is the text's position.
  constexpr const char* kElev =
      "2\n"
      "1 1 0 100 100 100 10000 1 - - 0 0 \"窓A\n"
      "0\n";
  FitFixture f;
  f.s.settings.Fit.elevWidth = 1000;
  f.s.settings.Fit.elevHeight = 1000;
  f.s.settings.Fit.elevBaseX = 1;
  f.s.settings.Fit.elevBaseY = 3;
  f.Drop(kElev, ID_FITTING_FIRST + 2);
  f.click(0, 0);
  std::vector<const tagFIGTEXT*> texts;
  // Walks all entries and leaves out those with a negative state, so only live texts are counted.
  for (int i = 0; i < f.doc.m_Texts.Count(); ++i)
    if (f.doc.m_Texts[i].head.state >= 0) texts.push_back(&f.doc.m_Texts[i]);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->attr.text.value_or(""), cw::Utf8ToCp932("窓A"));
  EXPECT_DOUBLE_EQ(texts[0]->attr.pos.x, 0);
  EXPECT_DOUBLE_EQ(texts[0]->attr.pos.y, 100);
  EXPECT_NEAR(texts[0]->attr.angle, 0, 1e-9);
  EXPECT_GT(texts[0]->head.link, 0);
  EXPECT_TRUE(f.LiveLines().empty());
}

TEST(FitElevation, StepBackAfterARectangleAsksForTheCornerAgain) {
  // The height code 10000 stands for the full height, not a length: it becomes 200 in the first
  // rectangle and 100 in the second.
  constexpr const char* kElev = "2\n1 2 0 0 0 10000 1 1 - L 0 0\n0\n";
  FitFixture f;
  // Must be set before the drop, because the mode decides which elevation command the drop starts.
  f.s.settings.Fit.elevMode = 1;
  f.Drop(kElev, ID_FITTING_FIRST + 2);
  EXPECT_EQ(f.engine.nCommand, ID_FITTING_ELEVATION_RECT);
  f.click(0, 0);
  EXPECT_EQ(f.step(), 2);
  f.click(300, 200);
  EXPECT_EQ(f.step(), 1);
  // The line from column 1 bottom to column 2 top spans the rectangle.
  ExpectLines(f.LiveLines(), {{0, 0, 300, 200}}, "rectangle");
  f.back();
  EXPECT_TRUE(f.LiveLines().empty());
  // The step back removes the placed fitting but keeps the first corner, so one more click is
  // enough and the new rectangle again starts at (0, 0).
  EXPECT_EQ(f.step(), 2);
  f.click(100, 100);
  ExpectLines(f.LiveLines(), {{0, 0, 100, 100}}, "again");
}

}  // namespace
}  // namespace tv
