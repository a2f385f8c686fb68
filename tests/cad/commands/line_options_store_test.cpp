// The line commands' option values are the program's option values: what
// the option bar stores the commands read, and a value a command measures
// the bar shows.
#include <gtest/gtest.h>

#include "cad/commands/line_options.h"
#include "cad/engine/option_readback.h"
#include "command_fixture.h"

namespace tv {
namespace {

TEST(LineOptionsStore, TheBarsValuesAndTheCommandsAreOneStore) {
  OptionValues& v = ProgramOptionValues();
  struct RealCase {
    double* bar;
    double* command;
  };
  const RealCase reals[] = {
      {&v.linePair[0], &g_LineOffset1},         {&v.linePair[1], &g_LineOffset2},
      {&v.cornerRadius, &g_CornerRadius},       {&v.parallelDistance, &g_ParallelSpacing},
      {&v.doubleLineWidth, &g_DoubleLineWidth}, {&v.copyInterval, &g_LineCopySpacing},
      {&v.tangentAngle, &g_TangentAngle},
  };
  for (const RealCase& c : reals) {
    *c.bar = 12.5;
    EXPECT_EQ(*c.command, 12.5);
    *c.command = -3;
    EXPECT_EQ(*c.bar, -3);
  }
  struct IntCase {
    int* bar;
    int* command;
  };
  const IntCase ints[] = {
      {&v.bEnvelope, &g_EnvelopeDoubleLine},
      {&v.bBrokenTwoPoint, &g_BrokenLineTwoPoint},
      {&v.bBrokenOnCircle, &g_BrokenLineOnCircle},
      {&v.copyCount, &g_LineCopyCount},
      {&v.bThroughPoint, &g_LineCopyThroughPoint},
      {&v.bCopyContinuous, &g_LineCopyRepeat},
      {&v.divisionCount, &g_DivisionCount},
      {&v.bBothEnds, &g_DivisionBothEnds},
      {&v.midLineCount, &g_CenterDivisionCount},
      {&v.bAngleDivision, &g_CenterByAngle},
      {&v.bTangentAngle, &g_TangentAtAngle},
      {&v.bTwoPointAngle, &g_AngleLineTwoPoint},
      {&v.nHvLineDirection, &g_HorizontalVerticalChoice},
      {&v.nParallelMethod, &g_ParallelMethod},
  };
  for (const IntCase& c : ints) {
    *c.bar = 1;
    EXPECT_EQ(*c.command, 1);
    *c.command = 0;
    EXPECT_EQ(*c.bar, 0);
  }
  v = OptionValues{};
  cmdtest::ResetLineOptions();
}

}  // namespace
}  // namespace tv
