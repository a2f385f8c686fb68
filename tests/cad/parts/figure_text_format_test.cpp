// Number printing of the figure text file.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "cad/parts/figure_text.h"

namespace tv {
namespace {

// Pins down how numbers and file titles are printed for the figure text file. PartFormatLength
// rounds to eight decimals and PartFormatAngle to six; both then drop trailing zeros but keep one
// decimal. A table fixes chosen values, and a random run compares both with printf output passed
// through PartTrimZeros, which has its own test.
struct NumCase {
  double value;
  const char* length;
  const char* angle;
};

class FigureTextNumbers : public ::testing::TestWithParam<NumCase> {};

TEST_P(FigureTextNumbers, TrimmedToOneDecimalAtLeast) {
  const NumCase& c = GetParam();
  EXPECT_EQ(PartFormatLength(c.value), c.length);
  EXPECT_EQ(PartFormatAngle(c.value), c.angle);
}

// 359.9999999 shows the two precisions apart: it survives as a length, but six decimals round it
// up to 360.0 as an angle. Negative zero keeps its sign.
INSTANTIATE_TEST_SUITE_P(
    Table, FigureTextNumbers,
    ::testing::Values(NumCase{12.5, "12.5", "12.5"}, NumCase{3, "3.0", "3.0"},
                      NumCase{0, "0.0", "0.0"}, NumCase{-2.25, "-2.25", "-2.25"},
                      NumCase{0.123456789, "0.12345679", "0.123457"}, NumCase{1e-9, "0.0", "0.0"},
                      NumCase{100, "100.0", "100.0"}, NumCase{359.9999999, "359.9999999", "360.0"},
                      NumCase{-0.0, "-0.0", "-0.0"}, NumCase{0.000000005, "0.00000001", "0.0"},
                      NumCase{123456789.123456789, "123456789.12345679", "123456789.123457"},
                      NumCase{1e-5, "0.00001", "0.00001"}, NumCase{7e-7, "0.0000007", "0.000001"}));

// The printed form equals "%.8f" / "%.6f" trimmed, for random values.
TEST(FigureTextNumberSizes, SameAsPrintfTrimmed) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int i = 0; i < 200000; ++i) {
    const double scale[] = {1e-9, 1e-4, 1, 1000, 1e6, 1e8, 1e12};
    double v = u(rng) * scale[i % 7];
    // Every third value is cut to three decimals, so that there are trailing zeros to trim.
    if (i % 3 == 0) v = std::round(v * 1000) / 1000;
    for (int prec : {8, 6}) {
      char buf[512];
      std::snprintf(buf, sizeof buf, "%.*f", prec, v);
      std::string expect = buf;
      PartTrimZeros(&expect);
      ASSERT_EQ(prec == 8 ? PartFormatLength(v) : PartFormatAngle(v), expect) << v;
    }
  }
}

TEST(FigureTextNumberSizes, HugeValuesNeverOverflow) {
  const std::string s = PartFormatLength(1e200);
  // The number has at least 200 digits before the point, which makes 202 characters with ".0" the
  // least possible.
  EXPECT_GE(s.size(), 202u);  // every digit, then ".0"
  EXPECT_EQ(s.substr(s.size() - 2), ".0");
  EXPECT_EQ(PartFormatPoint(1.5, -2), "1.5 -2.0");
}

TEST(FigureTextNumberSizes, TrimZeros) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {{"1.500", "1.5"}, {"2.000", "2.0"}, {"10", "10"}, {"0.0", "0.0"}};
  for (auto& c : cases) {
    std::string s = c.in;
    PartTrimZeros(&s);
    EXPECT_EQ(s, c.out) << c.in;
  }
}

TEST(FigureTextNumberSizes, FileTitle) {
  EXPECT_EQ(PartFileTitle("/a/b/door.pt"), "door");
  EXPECT_EQ(PartFileTitle("C:\\parts\\win.jwk"), "win");
  EXPECT_EQ(PartFileTitle("plain"), "plain");
  // Only a dot after the last separator starts an extension, so the one in the folder name is
  // ignored.
  EXPECT_EQ(PartFileTitle("/a/b.c/noext"), "noext");
}

}  // namespace
}  // namespace tv
