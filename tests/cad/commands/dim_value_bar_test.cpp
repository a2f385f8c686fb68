// The option bar of "寸法値位置": its "端点からの距離(&2):" box is offered
// exactly while the command waits for a dimension.
#include <gtest/gtest.h>

#include <vector>

#include "tests/cad/commands/dim_edit_fixture.h"

namespace tv {
namespace {

using cmdtest::DimEditFixture;

TEST(DimensionValuePositionBar, EndDistanceIsEnabledExactlyInStepOne) {
  DimEditFixture f;
  const int i = f.ExtDim(0, 30);
  ASSERT_GE(i, 0);
  std::vector<bool> states;
  f.values.Hooks().enableOptionItem = [&](int id, bool on) {
    EXPECT_EQ(id, 1237);
    states.push_back(on);
  };
  f.cmd(ID_DIMENSION_VALUE_POSITION);
  f.click(15, 80);  // the dimension: step 2
  ASSERT_EQ(f.step(), 2);
  ASSERT_FALSE(states.empty());
  EXPECT_FALSE(states.back());
  f.back();  // back to step 1
  ASSERT_EQ(f.step(), 1);
  EXPECT_TRUE(states.back());
  f.click(15, 80);
  EXPECT_FALSE(states.back());
  f.click(45, 83);  // placed: step 1 again
  ASSERT_EQ(f.step(), 1);
  EXPECT_TRUE(states.back());
  f.click(200, 200);  // nothing picked: stays in step 1
  EXPECT_TRUE(states.back());
  f.end();
}

}  // namespace
}  // namespace tv
