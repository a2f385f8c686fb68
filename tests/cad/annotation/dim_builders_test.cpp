// The builders on their own: angular dimensions from two lines, leaders and
// balloons kept or written as primitives.

#include "cad/annotation/dim_builders.h"

#include <gtest/gtest.h>

#include <string>

#include "cad/engine/dim_settings_data.h"
#include "cad/model/draw_doc.h"

namespace tv {
namespace {

// Runs the dimension, leader and balloon builders on a small document without any user interface.
// A test puts the picked points, lines and text into env.work, a build function fills a figure
// from them, and a commit function stores that figure in the document. With Make on the figure is
// kept as one object; with Make off it is written as lines, arcs and texts. Storing happens inside
// an UndoStepGuard scope, and the counts are checked once that scope has closed. The member order
// matters, because env is initialised from doc and dims.
struct Env {
  CDrawDoc doc;
  DimSettings dims;
  DimBuildEnv env{doc, dims};
  Env() { doc.EnsureStandardTextFormats(); }
};

TEST(AngDimBuild, ParallelLinesGiveNothingAndTheSweepFollowsThePickOrder) {
  struct Case {
    const char* what;
    tagBLINE l0, l1;
    tagBPOINT a, b;
    int result;  // -1 or 0 (no group with Make on)
    double sweep;
  };
  // The sweep runs counter-clockwise from the first line to the second. From 0 to 45 degrees that
  // is 45; with lines and picks swapped it runs from 45 on round to 0, which is 360 - 45 = 315.
  const Case cases[] = {
      {"parallel", {{0, 0}, {10, 0}}, {{0, 5}, {10, 5}}, {5, 0}, {5, 5}, -1, 0},
      {"counter-clockwise", {{0, 0}, {10, 0}}, {{0, 0}, {10, 10}}, {8, 0}, {5, 5}, 0, 45},
      {"clockwise", {{0, 0}, {10, 10}}, {{0, 0}, {10, 0}}, {5, 5}, {8, 0}, 0, 315},
  };
  for (const Case& c : cases) {
    Env e;
    e.env.work.measuredLines = {c.l0, c.l1};
    e.env.work.vertices = {c.a, c.b};
    tagFIGANGDIM d;
    EXPECT_EQ(AngDimBuild(e.env, &d, nullptr, 1), c.result) << c.what;
    // Parallel lines have no vertex to measure around, so the figure is not looked at after the
    // -1.
    if (c.result < 0) continue;
    EXPECT_NEAR(d.dimArc.sweep, c.sweep, 1e-6) << c.what;
    EXPECT_EQ(d.dimKind, DIM_ANGULAR) << c.what;
    EXPECT_EQ(d.textKind, DIM_TEXT_COMPOSED) << c.what;
  }
}

TEST(AngDimCommit, KeptOrWrittenAsArcLinesAndText) {
  for (int make : {1, 0}) {
    Env e;
    // Make has to be set before the build, since the build already decides by it whether to open a
    // group.
    e.env.settings.Make = make;
    e.env.work.measuredLines = {{{0, 0}, {10, 0}}, {{0, 0}, {0, 10}}};
    e.env.work.vertices = {{8, 0}, {0, 8}};
    tagFIGANGDIM d;
    {
      UndoStepGuard step(e.doc);
      const int group = AngDimBuild(e.env, &d, nullptr, 1);
      // Only loose primitives need a group number to hold them together; a kept figure gets none.
      EXPECT_EQ(group > 0, make == 0);
      const tagBLINE lines[2] = {e.env.work.measuredLines[0], e.env.work.measuredLines[1]};
      AngDimSetExtLines(e.env, &d, 8, 1, lines);
      EXPECT_EQ(AngDimCommit(e.env, &d, 1), 1);
    }
    EXPECT_EQ(e.doc.m_AngDims.Size(), make ? 1 : 0);
    EXPECT_EQ(e.doc.m_Circles.Size(), make ? 0 : 1) << "the arc";
    EXPECT_EQ(e.doc.m_Lines.Size() >= 2, make == 0) << "extension lines";
    EXPECT_EQ(e.doc.m_Texts.Size(), make ? 0 : 1);
    // One undo has to take back everything the guard's scope stored.
    e.doc.UndoStep(false);
    int live = 0;
    // Undone entries may stay in the array with a negative state, so the live ones are counted
    // instead of relying on Size().
    for (int i = 0; i < e.doc.m_AngDims.Size(); ++i) live += e.doc.m_AngDims[i].head.state >= 0;
    for (int i = 0; i < e.doc.m_Texts.Size(); ++i) live += e.doc.m_Texts[i].head.state >= 0;
    EXPECT_EQ(live, 0) << "make " << make;
  }
}

TEST(LeaderBuild, KeptLeaderOrPrimitivesInOneGroup) {
  for (int make : {1, 0}) {
    Env e;
    e.env.settings.Make = make;
    e.env.settings.Arrow_Type[4] = 2;
    e.env.work.vertices = {{0, 0}, {10, 10}};
    e.env.work.text = "A1";
    e.env.work.leaderCommand = 32850;
    tagFIGLEADER l;
    {
      UndoStepGuard step(e.doc);
      const int group = LeaderBuild(e.env, &l, 1, 1);
      EXPECT_EQ(group > 0, make == 0);
      ASSERT_EQ(l.vertexCount, 2);
      EXPECT_EQ(l.hasText, 1);
      // The line runs on under the text, to the right.
      EXPECT_GT(l.vertices[1].x, 10);
      EXPECT_EQ(LeaderCommit(e.env, &l), 1);
    }
    EXPECT_EQ(e.doc.m_Leaders.Size(), make ? 1 : 0);
    if (!make) {
      ASSERT_EQ(e.doc.m_Texts.Size(), 1);
      EXPECT_EQ(e.doc.m_Texts[0].attr.text.view(), "A1");
      // The link is the group number. It must be positive, and the lines below must carry the same
      // one as the text.
      EXPECT_GT(e.doc.m_Texts[0].head.link, 0);
      for (int i = 0; i < e.doc.m_Lines.Size(); ++i)
        EXPECT_EQ(e.doc.m_Lines[i].head.link, e.doc.m_Texts[0].head.link);
    }
  }
}

TEST(LeaderBuild, TooFewVerticesFail) {
  Env e;
  // A leader needs a start and an end, so a single vertex is refused with -1.
  e.env.work.vertices = {{0, 0}};
  tagFIGLEADER l;
  EXPECT_EQ(LeaderBuild(e.env, &l, 1, 1), -1);
}

TEST(BalloonCommit, TheCircleStandsAroundTheCentre) {
  Env e;
  e.env.settings.Balloon = 4;
  e.env.work.vertices = {{0, 0}, {20, 0}};
  // The centre lies one radius beyond the last vertex, 20 + 4 = 24, so the leader ends on the
  // circle.
  e.env.work.balloonCentre = {24, 0};
  e.env.work.text = "1";
  e.env.work.leaderCommand = 32851;
  tagFIGBALLOON b;
  {
    UndoStepGuard step(e.doc);
    // The leader part is built into the balloon figure first; BalloonCommit then stores that same
    // figure.
    LeaderBuild(e.env, &b, 1, 0);
    EXPECT_EQ(BalloonCommit(e.env, &b), 1);
  }
  ASSERT_EQ(e.doc.m_Balloons.Size(), 1);
  const tagBCIRC& c = e.doc.m_Balloons[0].balloon;
  EXPECT_NEAR(c.cx, 24, 1e-9);
  EXPECT_NEAR(c.r, 4, 1e-9);
  EXPECT_NEAR(c.sweep, 360, 1e-9);
}

TEST(JwArrowToLines, MappedKindsBecomeTheirPrimitives) {
  struct Case {
    int jwKind;
    int lines, hatches, circles, points;
  };
  // 0 none; 9 open arrow (two strokes); 6 filled arrow (a solid); 4 circle;
  // 7 dot (a point); 8 wave (two arcs).
  const Case cases[] = {{0, 0, 0, 0, 0}, {9, 2, 0, 0, 0}, {6, 0, 1, 0, 0},
                        {4, 0, 0, 1, 0}, {7, 0, 0, 0, 1}, {8, 0, 0, 2, 0}};
  for (const Case& c : cases) {
    // A fresh document for each kind lets the sizes below be compared as absolute counts.
    Env e;
    {
      UndoStepGuard step(e.doc);
      // Kind 0 draws nothing but still has to report success, hence >= 0.
      EXPECT_GE(JwArrowToLines(e.env, {10, 10}, 30, 0.5, c.jwKind, 0), 0) << c.jwKind;
    }
    EXPECT_EQ(e.doc.m_Lines.Size(), c.lines) << c.jwKind;
    EXPECT_EQ(e.doc.m_Hatches.Size(), c.hatches) << c.jwKind;
    EXPECT_EQ(e.doc.m_Circles.Size(), c.circles) << c.jwKind;
    EXPECT_EQ(e.doc.m_Marks.Size(), c.points) << c.jwKind;
  }
}

TEST(DimNewGroupFor, MakeOnUnderThreeMakesNone) {
  struct Case {
    int make, count;
    bool group;
  };
  // The rows sit on both sides of the limit: with Make on, 2 gives no group and 3 gives one. With
  // Make off even a count of 0 gets a group.
  for (const Case c : {Case{1, 2, false}, Case{1, 3, true}, Case{0, 0, true}}) {
    Env e;
    e.env.settings.Make = c.make;
    EXPECT_EQ(DimNewGroupFor(e.env, c.count) > 0, c.group) << c.make << " " << c.count;
  }
}

}  // namespace
}  // namespace tv
