// The sanitized test programs check what they promise to check: among them
// float-to-integer conversions of values out of range, which GCC leaves out
// of "undefined".
#include <gtest/gtest.h>

namespace {

// The value goes through a volatile so that the compiler cannot fold the
// conversion away.
int ToInt(double d) {
  volatile double v = d;
  return static_cast<int>(v);
}

TEST(SanitizerFlags, FloatToIntegerOverflowIsCaught) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EQ(ToInt(12.75), 12);
  EXPECT_DEATH(
      {
        volatile int sink = ToInt(1e300);
        (void)sink;
      },
      "runtime error");
}

}  // namespace
