// The angular and arc-length dimension commands in the harness: the steps
// and what a refused pick leaves.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cad/annotation/angle_dim_commands.h"
#include "cad/engine/option_readback.h"
#include "cad/model/line_view.h"
#include "cad/res/command_router.h"
#include "cad/session/draw_session.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv {
namespace {

using cmdtest::CommandFixture;

struct AngleFixture : CommandFixture {
  AngleDimCommands& angles = *s.angleDimCommands;
  OptionValues savedOptions = opts;
  AngleFixture() {
    Route(angles);
    opts.bAngleDimExtLine = 0;
    opts.nAngleDimTarget = 0;
    opts.bExtLineSpacing = 0;
  }
  ~AngleFixture() { opts = savedOptions; }
};

TEST(AngleDimCommand, ParallelLinesBuildNothingAndReturnToStepOne) {
  AngleFixture f;
  f.Line(0, 0, 100, 0);
  f.Line(0, 20, 100, 20);
  const cmdtest::Snapshot before = f.Snap();
  f.cmd(ID_ANGLE_DIMENSION);
  EXPECT_EQ(f.prompt(), 501);
  f.click(50, 0);
  EXPECT_EQ(f.step(), 2);
  f.click(50, 20);
  EXPECT_EQ(f.step(), 1);
  EXPECT_EQ(f.doc.m_AngDims.Count(), 0);
  EXPECT_TRUE(f.Snap() == before);
  EXPECT_TRUE(f.s.selection.lists.marks.empty());
  f.end();
}

TEST(AngleDimCommand, OptionsChooseTheVariant) {
  struct Case {
    int extLine, byPoints, spaced, command, prompt;
  };
  for (const Case& c :
       {Case{0, 0, 0, ID_ANGLE_DIMENSION, 501}, Case{0, 1, 0, ID_ANGLE_DIMENSION_BY_POINTS, 766},
        Case{1, 0, 0, ID_ANGLE_EXTENSION_DIMENSION, 823},
        Case{1, 1, 1, ID_ANGLE_EXTENSION_DIMENSION_SPACED, 825}}) {
    AngleFixture f;
    f.opts.bAngleDimExtLine = c.extLine;
    f.opts.nAngleDimTarget = c.byPoints;
    f.opts.bExtLineSpacing = c.spaced;
    f.cmd(ID_ANGLE_DIMENSION);
    EXPECT_EQ(f.engine.nCommand, c.command);
    EXPECT_EQ(f.prompt(), c.prompt);
    f.end();
  }
}

TEST(AngleDimByPoints, AnEndEqualToTheStartOrCentreIsIgnored) {
  AngleFixture f;
  f.cmd(ID_ANGLE_DIMENSION_BY_POINTS);
  f.click(0, 0);
  f.click(0, 0);  // the start may not be the centre
  EXPECT_EQ(f.step(), 2);
  EXPECT_EQ(f.prompt(), 767);
  f.click(10, 0);
  EXPECT_EQ(f.step(), 3);
  EXPECT_EQ(f.prompt(), 768);
  f.click(10, 0);
  f.click(0, 0);
  EXPECT_EQ(f.step(), 3);
  EXPECT_EQ(f.doc.m_AngDims.Count(), 0);
  f.back();
  EXPECT_EQ(f.step(), 2);
  f.end();
}

// Both angular dimensions with extension lines, forwards and back: after
// each click and step back the step, the prompt, the marks and lines shown
// picked, and the dimensions made.  Lines: y = 0 and x = 0 crossing at the
// origin, and y = 20 parallel to the first.
TEST(AngleExtensionDimension, StepsOfBothVariantsTable) {
  enum AngleExtAct { kAngleExtClick, kAngleExtBack };
  struct AngleExtAction {
    AngleExtAct act;
    double x, y;
    int step, prompt;
    int marks, lines;  // shown picked
    int dims;
  };
  struct AngleExtCase {
    const char* name;
    int command;
    std::vector<AngleExtAction> actions;
  };
  const std::vector<AngleExtCase> cases = {
      {"by points",
       ID_ANGLE_EXTENSION_DIMENSION,
       {{kAngleExtClick, 10, 10, 2, 824, 1, 0, 0},
        {kAngleExtClick, 10, 10, 2, 824, 1, 0, 0},  // on the extension start: refused
        {kAngleExtBack, 0, 0, 1, 823, 0, 0, 0},
        {kAngleExtClick, 10, 10, 2, 824, 1, 0, 0},
        {kAngleExtClick, 30, 30, 3, 825, 2, 0, 0},
        {kAngleExtBack, 0, 0, 2, 824, 1, 0, 0},
        {kAngleExtClick, 30, 30, 3, 825, 2, 0, 0},
        {kAngleExtClick, 200, 200, 3, 825, 2, 0, 0},  // no line there
        {kAngleExtClick, 50, 0, 4, 825, 2, 1, 0},
        {kAngleExtClick, 60, 0, 4, 825, 2, 1, 0},  // the same line again
        {kAngleExtClick, 50, 20, 4, 825, 2, 1, 0},  // a parallel line
        {kAngleExtBack, 0, 0, 3, 825, 2, 0, 0},
        {kAngleExtClick, 50, 0, 4, 825, 2, 1, 0},
        {kAngleExtClick, 0, 50, 1, 823, 0, 0, 1}}},
      {"spaced",
       ID_ANGLE_EXTENSION_DIMENSION_SPACED,
       {{kAngleExtClick, 200, 200, 1, 825, 0, 0, 0},
        {kAngleExtClick, 50, 0, 2, 825, 0, 1, 0},
        {kAngleExtClick, 60, 0, 2, 825, 0, 1, 0},
        {kAngleExtClick, 50, 20, 2, 825, 0, 1, 0},
        {kAngleExtBack, 0, 0, 1, 825, 0, 0, 0},
        {kAngleExtClick, 50, 0, 2, 825, 0, 1, 0},
        {kAngleExtClick, 0, 50, 1, 825, 0, 0, 1}}},
  };
  for (const AngleExtCase& c : cases) {
    AngleFixture f;
    f.Line(0, 0, 100, 0);
    f.Line(0, 0, 0, 100);
    f.Line(0, 20, 100, 20);
    f.cmd(c.command);
    int n = 0;
    for (const AngleExtAction& a : c.actions) {
      if (a.act == kAngleExtClick) f.click(a.x, a.y);
      else f.back();
      const PickLists& lists = f.s.selection.lists;
      EXPECT_EQ(f.step(), a.step) << c.name << " action " << n;
      EXPECT_EQ(f.prompt(), a.prompt) << c.name << " action " << n;
      EXPECT_EQ(static_cast<int>(lists.marks.size()), a.marks) << c.name << " action " << n;
      EXPECT_EQ(static_cast<int>(lists.lines.size()), a.lines) << c.name << " action " << n;
      int dims = 0;
      for (int i = 0; i < f.doc.m_AngDims.Count(); ++i)
        if (f.doc.m_AngDims[i].head.state >= 0) ++dims;
      EXPECT_EQ(dims, a.dims) << c.name << " action " << n;
      ++n;
    }
    f.end();
  }
}

// Both arc-length variants, forwards and back: after each click and step
// back the step, the prompt, the circles and lines shown picked, and the
// dimensions made.
TEST(ArcLengthDimension, StepsOfBothVariantsTable) {
  enum ArcLengthAct { kArcClick, kArcBack };
  struct ArcLengthAction {
    ArcLengthAct act;
    double x, y;
    int step, prompt;
    int circles, lines;  // shown picked
    int dims;
  };
  struct ArcLengthCase {
    const char* name;
    int command;
    std::vector<ArcLengthAction> actions;
  };
  const std::vector<ArcLengthCase> cases = {
      {"with extension lines",
       ID_ARC_LENGTH_DIMENSION,
       {{kArcClick, 30, 30, 1, 652, 0, 0, 0},  // no circle there
        {kArcClick, 0, 10, 2, 653, 1, 0, 0},
        {kArcBack, 0, 0, 1, 652, 0, 0, 0},
        {kArcClick, 0, 10, 2, 653, 1, 0, 0},
        {kArcClick, 0, 12, 3, 654, 1, 0, 0},
        {kArcClick, 0, 0, 3, 654, 1, 0, 0},  // the centre: refused
        {kArcClick, 0, 20, 4, 655, 1, 0, 0},
        {kArcBack, 0, 0, 3, 654, 1, 0, 0},
        {kArcClick, 0, 20, 4, 655, 1, 0, 0},
        {kArcClick, 0, 0, 4, 655, 1, 0, 0},  // the centre: refused
        {kArcClick, 10, 0, 5, 656, 1, 1, 0},
        {kArcClick, 0, 0, 5, 656, 1, 1, 0},  // the centre: refused
        {kArcClick, 20, 0, 5, 656, 1, 1, 0},  // the same direction as the start
        {kArcClick, 0, 10, 1, 652, 0, 0, 1}}},
      {"spaced",
       ID_ARC_LENGTH_DIMENSION_SPACED,
       {{kArcClick, 30, 30, 1, 652, 0, 0, 0},
        {kArcClick, 0, 10, 2, 655, 1, 0, 0},
        {kArcBack, 0, 0, 1, 652, 0, 0, 0},
        {kArcClick, 0, 10, 2, 655, 1, 0, 0},
        {kArcClick, 0, 0, 2, 655, 1, 0, 0},  // the centre: refused
        {kArcClick, 10, 0, 3, 656, 1, 1, 0},
        {kArcBack, 0, 0, 2, 655, 1, 0, 0},
        {kArcClick, 10, 0, 3, 656, 1, 1, 0},
        {kArcClick, 0, 0, 3, 656, 1, 1, 0},  // the centre: refused
        {kArcClick, 20, 0, 3, 656, 1, 1, 0},  // the same direction as the start
        {kArcClick, 0, 10, 1, 652, 0, 0, 1}}},
  };
  for (const ArcLengthCase& c : cases) {
    AngleFixture f;
    f.Arc(0, 0, 10, 0, 180);
    f.cmd(c.command);
    int n = 0;
    for (const ArcLengthAction& a : c.actions) {
      if (a.act == kArcClick) f.click(a.x, a.y);
      else f.back();
      const PickLists& lists = f.s.selection.lists;
      EXPECT_EQ(f.step(), a.step) << c.name << " action " << n;
      EXPECT_EQ(f.prompt(), a.prompt) << c.name << " action " << n;
      EXPECT_EQ(static_cast<int>(lists.circles.size()), a.circles) << c.name << " action " << n;
      EXPECT_EQ(static_cast<int>(lists.lines.size()), a.lines) << c.name << " action " << n;
      int dims = 0;
      for (int i = 0; i < f.doc.m_AngDims.Count(); ++i)
        if (f.doc.m_AngDims[i].head.state >= 0) ++dims;
      EXPECT_EQ(dims, a.dims) << c.name << " action " << n;
      ++n;
    }
    f.end();
  }
}

TEST(ArcLengthDimension, StepsAskCircleStartPositionsAndEnds) {
  AngleFixture f;
  f.Arc(0, 0, 10, 0, 180);
  f.cmd(ID_ARC_LENGTH_DIMENSION);
  EXPECT_EQ(f.prompt(), 652);
  f.click(0, 10);
  EXPECT_EQ(f.prompt(), 653);
  f.click(0, 12);
  EXPECT_EQ(f.prompt(), 654);
  f.click(0, 12);  // the same as the extension start: refused
  EXPECT_EQ(f.prompt(), 654);
  f.click(0, 20);
  EXPECT_EQ(f.prompt(), 655);
  f.click(10, 0);
  EXPECT_EQ(f.prompt(), 656);
  f.back();
  EXPECT_EQ(f.prompt(), 655);
  f.end();
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// The live records of a store, as (index, state) pairs.
template <class Store>
std::vector<std::pair<int, int>> Live(const Store& store) {
  std::vector<std::pair<int, int>> v;
  for (int i = 0; i < store.Count(); ++i)
    if (store[i].head.state >= 0) v.emplace_back(i, store[i].head.state);
  return v;
}

TEST(AngleDimCommand, MeasuresCounterClockwiseFromTheFirstPick) {
  struct Case {
    const char* name;
    tagBPOINT first, second;
    double sweep;
  };
  for (const Case& c : {Case{"CounterClockwise", {50, 0}, {50, 50}, 45},
                        Case{"Clockwise", {50, 50}, {50, 0}, 315}}) {
    AngleFixture f;
    f.Line(0, 0, 100, 0);
    f.Line(0, 0, 100, 100);
    f.cmd(ID_ANGLE_DIMENSION);
    f.click(c.first.x, c.first.y);
    f.click(c.second.x, c.second.y);
    ASSERT_EQ(Live(f.doc.m_AngDims).size(), 1u) << c.name;
    const tagFIGANGDIM& d = f.doc.m_AngDims[0];
    EXPECT_NEAR(d.dimArc.sweep, c.sweep, 1e-6) << c.name;
    // The degree sign is the half-width "ﾟ" (CP932 0xDF).
    EXPECT_EQ(d.value.value_or(""), c.sweep == 45 ? "45\xDF" : "315\xDF") << c.name;
    EXPECT_EQ(f.step(), 3) << c.name;
    f.end();
  }
}

TEST(AngleDimCommand, BackAfterABuildTakesItBackAndRedoBringsItAgain) {
  AngleFixture f;
  f.Line(0, 0, 100, 0);
  f.Line(0, 0, 0, 100);
  const auto before = Live(f.doc.m_AngDims);
  f.cmd(ID_ANGLE_DIMENSION);
  f.click(50, 0);
  f.click(0, 50);
  ASSERT_EQ(Live(f.doc.m_AngDims).size(), 1u);
  const auto built = Live(f.doc.m_AngDims);
  f.back();  // step 3: the build goes, the first line is offered again
  EXPECT_EQ(Live(f.doc.m_AngDims), before);
  EXPECT_EQ(f.step(), 2);
  f.click(0, 50);
  ASSERT_EQ(Live(f.doc.m_AngDims).size(), 1u);
  f.end();
  f.doc.OnEditUndo();
  EXPECT_EQ(Live(f.doc.m_AngDims), before);
  f.doc.OnEditRedo();
  EXPECT_EQ(Live(f.doc.m_AngDims).size(), 1u);
}

TEST(AngleDimCommand, TwoSegmentsOfOnePolylineAreMeasuredAndABackStepOffersTheFirstAgain) {
  AngleFixture f;
  const int poly = f.h.AddPolyline({{100, 0}, {0, 0}, {0, 100}}, true);
  ASSERT_GE(poly, 0);
  const cmdtest::Snapshot before = f.Snap();
  f.cmd(ID_ANGLE_DIMENSION);
  f.click(50, 0);
  EXPECT_EQ(f.step(), 2);
  f.click(0, 50);
  ASSERT_EQ(Live(f.doc.m_AngDims).size(), 1u);
  EXPECT_NEAR(f.doc.m_AngDims[0].dimArc.sweep, 90, 1e-6);
  f.back();
  EXPECT_EQ(f.step(), 2);
  ASSERT_EQ(f.s.selection.lists.lines.size(), 1u);
  const int first = f.s.selection.lists.lines[0].index;
  EXPECT_EQ(DocLines(f.doc).OwnerOf(first), poly);
  EXPECT_EQ(DocLines(f.doc)[first].Segment(), 0);
  f.end();
  EXPECT_TRUE(f.Snap() == before);
  EXPECT_GE(f.doc.m_Polylines[poly].head.state, 0);
}

TEST(ArcLengthDimension, KeepsItsValueAsASeparateTextWithNote837) {
  AngleFixture f;
  f.Arc(0, 0, 10, 0, 180);
  f.cmd(ID_ARC_LENGTH_DIMENSION);
  f.click(0, 10);  // the arc
  f.click(0, 12);  // extension start
  f.click(0, 20);  // dimension arc position: radius 20
  f.click(10, 0);  // from 0 degrees
  f.click(0, 10);  // to 90 degrees
  ASSERT_EQ(Live(f.doc.m_AngDims).size(), 1u);
  const tagFIGANGDIM& d = f.doc.m_AngDims[0];
  EXPECT_EQ(d.textKind, DIM_TEXT_NONE);
  EXPECT_NEAR(d.dimArc.r, 20, 1e-6);
  int texts = 0;
  std::string shown;
  for (int i = 0; i < f.doc.m_Texts.Count(); ++i)
    if (f.doc.m_Texts[i].head.state >= 0) {
      ++texts;
      shown = f.doc.m_Texts[i].attr.text.value_or("");
    }
  EXPECT_EQ(texts, 1);
  // The length along the picked circle (radius 10), not the dimension arc.
  EXPECT_EQ(shown.substr(0, 2), "16");
  const std::string note = f.doc.LoadString(837);
  EXPECT_TRUE(std::find(f.status.notes.begin(), f.status.notes.end(),
                        note.substr(0, note.find('\n'))) != f.status.notes.end());
  EXPECT_EQ(f.step(), 1);
  f.back();
  EXPECT_TRUE(Live(f.doc.m_AngDims).empty());
  f.end();
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

TEST(AngleDimByPoints, TheCursorsFirstSideChoosesTheSense) {
  struct Case {
    const char* name;
    tagBPOINT moveTo;  // where the cursor goes after the start
    bool move;
    double sweep;
  };
  // Centre (0,0), start (10,0), end (0,10): counter-clockwise 90, clockwise
  // 270 (from the end to the start).
  for (const Case& c :
       {Case{"LeftIsCounterClockwise", {10, 5}, true, 90},
        Case{"RightIsClockwise", {10, -5}, true, 270}, Case{"NoMoveIsClockwise", {}, false, 270}}) {
    AngleFixture f;
    f.cmd(ID_ANGLE_DIMENSION_BY_POINTS);
    f.click(0, 0);
    f.click(10, 0);
    if (c.move) f.h.move(c.moveTo.x, c.moveTo.y);
    f.click(0, 10);
    ASSERT_EQ(Live(f.doc.m_AngDims).size(), 1u) << c.name;
    EXPECT_NEAR(f.doc.m_AngDims[0].dimArc.sweep, c.sweep, 1e-6) << c.name;
    EXPECT_NEAR(f.doc.m_AngDims[0].dimArc.r, 10, 1e-6) << c.name;
    EXPECT_EQ(f.step(), 1);
    // A step back right after the build offers the end again.
    f.back();
    EXPECT_TRUE(Live(f.doc.m_AngDims).empty()) << c.name;
    EXPECT_EQ(f.step(), 3) << c.name;
    f.end();
  }
}

TEST(AngleDimWiring, TheProgramsSessionReachesEveryDimensionCommand) {
  ProgramSettings settings;
  EngineHost host;
  DrawSession s({host, settings});
  for (int id : AngleDimCommands::CommandIds())
    EXPECT_TRUE(s.docCommands.Covers(static_cast<unsigned>(id))) << id;
  for (int id :
       {ID_LEADER, ID_BALLOON, ID_LEADER_CONTINUOUS, ID_BALLOON_CONTINUOUS, ID_ARROW_LINE,
        ID_ARROW_AT_END_POINT, ID_DIAMETER_DIMENSION_AT_ANGLE, ID_RADIUS_DIMENSION_AT_ANGLE,
        ID_RADIUS_DIMENSION, ID_DIAMETER_DIMENSION, ID_POINT_SETTINGS})
    EXPECT_TRUE(s.docCommands.Covers(static_cast<unsigned>(id))) << id;
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

TEST(AngleExtensionDimension, PickedAndFixedExtensionLines) {
  struct Case {
    const char* name;
    int command;
    int spaced;
    std::vector<tagBPOINT> clicks;
    double radius;
    double extFrom;  // distance of the extension lines' object side from the corner
  };
  // Angles: lines from the corner (0,0) along x (100 long) and y (60 long).
  // The fixed variant: radius = 30 + 50 + 100, extension lines from 180 - 50.
  // Arc lengths: the arc of radius 10 about (0,0).  Picked: the extension
  // start at 12, the dimension arc at 20.  Fixed: radius = 10 + 30 + 50,
  // extension lines from 90 - 50.
  for (const Case& c :
       {Case{"Picked",
             ID_ANGLE_DIMENSION,
             0,
             {{7, 7}, {30, 30}, {50, 0}, {0, 50}},
             std::hypot(30.0, 30.0),
             std::hypot(7.0, 7.0)},
        Case{"Fixed", ID_ANGLE_DIMENSION, 1, {{50, 0}, {0, 50}}, 180, 130},
        Case{"Arc length picked",
             ID_ARC_LENGTH_DIMENSION,
             0,
             {{0, 10}, {0, 12}, {0, 20}, {10, 0}, {0, 10}},
             20,
             12},
        Case{
            "Arc length fixed", ID_ARC_LENGTH_DIMENSION, 1, {{0, 10}, {10, 0}, {0, 10}}, 90, 40}}) {
    AngleFixture f;
    f.opts.bAngleDimExtLine = 1;
    f.opts.bExtLineSpacing = c.spaced;
    if (c.command == ID_ANGLE_DIMENSION) {
      f.Line(0, 0, 100, 0);
      f.Line(0, 0, 0, 60);
    } else {
      f.Arc(0, 0, 10, 0, 180);
    }
    f.cmd(c.command);
    for (const tagBPOINT& p : c.clicks) f.click(p.x, p.y);
    ASSERT_EQ(Live(f.doc.m_AngDims).size(), 1u) << c.name;
    const tagFIGANGDIM& d = f.doc.m_AngDims[0];
    EXPECT_NEAR(d.dimArc.r, c.radius, 1e-6) << c.name;
    EXPECT_NEAR(d.dimArc.sweep, 90, 1e-6) << c.name;
    EXPECT_EQ(d.extShown[0], 1) << c.name;
    const tagBPOINT a = d.extLine[0].p1;
    const tagBPOINT b = d.extLine[1].p1;
    EXPECT_NEAR(std::hypot(a.x, a.y), c.extFrom, 1e-6) << c.name;
    EXPECT_NEAR(std::hypot(b.x, b.y), c.extFrom, 1e-6) << c.name;
    EXPECT_EQ(f.step(), 1) << c.name;
    EXPECT_TRUE(f.s.selection.lists.marks.empty()) << c.name;
    f.back();
    EXPECT_TRUE(Live(f.doc.m_AngDims).empty()) << c.name;
    f.end();
  }
}

}  // namespace
}  // namespace tv
