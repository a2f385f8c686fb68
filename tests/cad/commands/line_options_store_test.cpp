// The line commands' option values are the program's option values: what
// the option bar stores the commands read, and a value a command measures
// the bar shows.
#include <gtest/gtest.h>

#include "cad/commands/line_options.h"
#include "cad/engine/option_bar_model.h"
#include "cad/engine/option_readback.h"
#include "command_fixture.h"

namespace tv {
namespace {

TEST(LineOptionsStore, TheBarsValuesAndTheCommandsAreOneStore) {
  cmdtest::CommandFixture f;
  // The bar over the program's settings, as the main frame builds it.
  OptionBarModel bar(f.h.settings.options);
  // A reference, not a copy: what is written through v goes into the bar's own values.
  OptionValues& v = bar.values;
  struct RealCase {
    double* bar;
    double* command;
  };
  // Each row pairs the address the bar uses with the address the commands use for the same option.
  // A new option needs a row here, or in the list of ints below, to be covered.
  const RealCase reals[] = {
      {&v.linePair[0], &f.engine.Settings().options.linePair[0]},
      {&v.linePair[1], &f.engine.Settings().options.linePair[1]},
      {&v.cornerRadius, &f.engine.Settings().options.cornerRadius},
      {&v.parallelDistance, &f.engine.Settings().options.parallelDistance},
      {&v.doubleLineWidth, &f.engine.Settings().options.doubleLineWidth},
      {&v.copyInterval, &f.engine.Settings().options.copyInterval},
      {&v.tangentAngle, &f.engine.Settings().options.tangentAngle},
  };
  // Writing on one side and reading on the other, both ways, fails as soon as either side holds a
  // copy. The second value differs from the first, so a stale 12.5 cannot pass for -3. Both are
  // exact in binary, which allows EXPECT_EQ.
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
      {&v.bEnvelope, &f.engine.Settings().options.bEnvelope},
      {&v.bBrokenTwoPoint, &f.engine.Settings().options.bBrokenTwoPoint},
      {&v.bBrokenOnCircle, &f.engine.Settings().options.bBrokenOnCircle},
      {&v.copyCount, &f.engine.Settings().options.copyCount},
      {&v.bThroughPoint, &f.engine.Settings().options.bThroughPoint},
      {&v.bCopyContinuous, &f.engine.Settings().options.bCopyContinuous},
      {&v.divisionCount, &f.engine.Settings().options.divisionCount},
      {&v.bBothEnds, &f.engine.Settings().options.bBothEnds},
      {&v.midLineCount, &f.engine.Settings().options.midLineCount},
      {&v.bAngleDivision, &f.engine.Settings().options.bAngleDivision},
      {&v.bTangentAngle, &f.engine.Settings().options.bTangentAngle},
      {&v.bTwoPointAngle, &f.engine.Settings().options.bTwoPointAngle},
      {&v.nHvLineDirection, &f.engine.Settings().options.nHvLineDirection},
      {&v.nParallelMethod, &f.engine.Settings().options.nParallelMethod},
  };
  // Flags and counts get the same two-way check; 1 and then 0 are enough to see each write arrive.
  for (const IntCase& c : ints) {
    *c.bar = 1;
    EXPECT_EQ(*c.command, 1);
    *c.command = 0;
    EXPECT_EQ(*c.bar, 0);
  }
  // Assigning through the reference puts the defaults back into the shared store itself, clearing
  // the -3 and 0 the loops left behind.
  v = OptionValues{};
}

}  // namespace
}  // namespace tv
