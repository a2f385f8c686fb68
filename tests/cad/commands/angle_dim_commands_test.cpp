// The angular and arc-length dimension commands in the harness: the steps
// and what a refused pick leaves.

#include <gtest/gtest.h>

#include "cad/annotation/angle_dim_commands.h"
#include "cad/engine/option_readback.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv {
namespace {

using cmdtest::CommandFixture;

struct AngleFixture : CommandFixture {
  AngleDimCommands& angles = *s.angleDimCommands;
  OptionValues savedOptions = ProgramOptionValues();
  AngleFixture() {
    Route(angles);
    ProgramOptionValues().bAngleDimExtLine = 0;
    ProgramOptionValues().nAngleDimTarget = 0;
    ProgramOptionValues().bExtLineSpacing = 0;
  }
  ~AngleFixture() { ProgramOptionValues() = savedOptions; }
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
    ProgramOptionValues().bAngleDimExtLine = c.extLine;
    ProgramOptionValues().nAngleDimTarget = c.byPoints;
    ProgramOptionValues().bExtLineSpacing = c.spaced;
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
