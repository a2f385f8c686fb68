// The option data reader and its coded-value helpers.

#include "cad/parts/fit_option_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/cad/parts/fit_fixture.h"

namespace tv {
namespace {

using fittest::WriteOptionFile;

TEST(FitCodes, SplitCode) {
  struct Case {
    int code, low, high;
  } cases[] = {{0, 0, 0},      {7, 7, 0},       {999, 999, 0},  {1002, 2, 0},
               {10001, 1, 1},  {21003, 3, 2},   {-10001, -1, -1}, {-1002, -2, 0}};
  for (const Case& c : cases) {
    int high = 99;
    EXPECT_EQ(FitSplitCode(c.code, &high), c.low) << c.code;
    EXPECT_EQ(high, c.high) << c.code;
  }
}

TEST(FitCodes, MultipleCode) {
  struct Case {
    double m, H, r, want;
  } cases[] = {
      {1999, 70, 1, 140},        // two units, nothing left
      {1501, 70, 1, 140 - 498},  // rounded up to two units, the rest negative
      {1500, 70, 1, 70 + 500},   // 500 stays below the next unit
      {250, 70, 1, 250},         // no unit
      {100, 70, 3, 300},         // the multiplier applies without units
      {2000, 70, 3, 140},        // but not to unit counts
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(FitMultipleY(c.m, c.H, c.r), c.want) << c.m;
}

TEST(FitCodes, ColumnsWithTwoColumnsAreTheEnds) {
  // N = 2: column 1 is the start, column 2 the far end; no column between.
  EXPECT_DOUBLE_EQ(FitColumnX(900, 2, 10, 1, 2), 20);
  EXPECT_DOUBLE_EQ(FitColumnX(900, 2, 10, 2, 2), 920);
  // Intermediate columns of N = 3 take x without the ratio (plan) or with
  // it (elevation).
  EXPECT_DOUBLE_EQ(FitColumnX(900, 2, 10, 2, 3), 460);
  EXPECT_DOUBLE_EQ(FitColumnXElevation(900, 10, 2, 2, 3), 470);
}

TEST(FitCodes, OffsetsAndFaces) {
  const double want[5] = {10 + 3 + 4, 10 + 3, 10, 10 - 3, 10 - 7};
  for (int core = 0; core < 5; ++core) EXPECT_DOUBLE_EQ(FitCoreOffset(core, 3, 4, 10), want[core]);
  EXPECT_DOUBLE_EQ(FitFaceY(1, 5, 9, 1), 6);
  EXPECT_DOUBLE_EQ(FitFaceY(2, 5, 9, 1), 10);
  EXPECT_DOUBLE_EQ(FitBasePointY(0, 5, 1), 6);
  EXPECT_DOUBLE_EQ(FitBasePointY(1, 5, 1), 1);
  EXPECT_DOUBLE_EQ(FitBasePointY(2, 5, 1), -4);
}

TEST(FitParse, FieldsAreBoundedTokens) {
  const std::string longText(5000, 'x');
  const FitFields f = FitParseFields("1 -2 3.5 4e1 " + longText + " tail", "ddffs");
  ASSERT_EQ(f.n, 5);
  EXPECT_EQ(f.i[1], -2);
  EXPECT_DOUBLE_EQ(f.f[1], 40);
  EXPECT_EQ(f.s[0].size(), 5000u);
  // A token that is no number ends the reading.
  EXPECT_EQ(FitParseFields("1 x 3", "ddd").n, 1);
  EXPECT_EQ(FitParseFields("", "d").n, 0);
}

TEST(FitRead, CommentsOnlyAndMissingFile) {
  fittest::TempFolder t;
  const auto p = WriteOptionFile(t.path, "# only\n\n   # comment\r\n");
  FitOptionData d;
  EXPECT_EQ(FitReadOptionData(d, p, kFitKindPlan, false), 0);
  EXPECT_EQ(FitReadOptionData(d, t.path / "missing.dat", kFitKindPlan, false), 0);
}

TEST(FitRead, PlanModes) {
  fittest::TempFolder t;
  FitOptionData d;
  // Codes below 10000 stay plain even with an "S" line.
  auto p = WriteOptionFile(t.path, "2\nS 70 25 2\n1 2 0 0 0 35 1 1 - L 0 0\n0 80 30\n");
  EXPECT_EQ(FitReadOptionData(d, p, kFitKindPlan, false), 4);
  EXPECT_EQ(d.coordMode, 0);
  EXPECT_TRUE(d.endSizes);
  EXPECT_DOUBLE_EQ(d.endDepth, 80);
  EXPECT_DOUBLE_EQ(d.endFrameWidth, 30);
  // A high part makes it coded; the "S" flag 2 makes it mode 2.
  p = WriteOptionFile(t.path, "2\nS 70 25 2\n10001 2 0 0 0 35 1 1 - L 0 0\n0\n");
  FitReadOptionData(d, p, kFitKindPlan, false);
  EXPECT_EQ(d.coordMode, 2);
  EXPECT_FALSE(d.endSizes);
  p = WriteOptionFile(t.path, "2\ns 70 25 1\n10001 2 0 0 0 35 1 1 - L 0 0\n0\n");
  FitReadOptionData(d, p, kFitKindSection, false);
  EXPECT_EQ(d.coordMode, 1);
}

TEST(FitRead, DropFileIsDeleted) {
  fittest::TempFolder t;
  const auto p = WriteOptionFile(t.path, "2\n1 2 0 0 0 35 1 1 - L 0 0\n0\n");
  FitOptionData d;
  EXPECT_EQ(FitReadOptionData(d, p, kFitKindPlan, false), 3);
  EXPECT_TRUE(std::filesystem::exists(p));
  EXPECT_EQ(FitReadOptionData(d, p, kFitKindPlan, true), 3);
  EXPECT_FALSE(std::filesystem::exists(p));
}

TEST(FitRead, ElevationExtents) {
  fittest::TempFolder t;
  // N = 2, h = 10: y values up to 10000 are within the height.
  const auto p = WriteOptionFile(t.path,
                                 "2\n"
                                 "1 2 -30 -50 0 10500 1 1 - L 0 0\n"
                                 "2 2 40 0 60 200 1 1 - L 0 0\n"
                                 "0\n");
  FitOptionData d;
  EXPECT_EQ(FitReadOptionData(d, p, kFitKindElevation, false), 3);
  EXPECT_EQ(d.heightUnit, 10);
  EXPECT_DOUBLE_EQ(d.minX, -30);
  EXPECT_DOUBLE_EQ(d.maxX, 60);
  EXPECT_DOUBLE_EQ(d.minY, -50);
  EXPECT_DOUBLE_EQ(d.maxY, 500);
  // An "S" line without a number: h = 100.
  const auto q = WriteOptionFile(t.path, "2\nS\n1 2 0 0 0 10 1 1 - L 0 0\n0\n");
  FitReadOptionData(d, q, kFitKindElevation, false);
  EXPECT_EQ(d.heightUnit, 100);
}

TEST(FitRead, LineSymbolBaseLinesMoveUp) {
  fittest::TempFolder t;
  const auto p = WriteOptionFile(t.path,
                                 "1 扉記号\n"
                                 "8 skipped\n"
                                 "1 1 0 0 10 0 1 1 - L\n"
                                 "700 2\n"
                                 "1 20 0 0 0 10 1 1 - L\n"
                                 "10 1 0 0 -10 0 1 1 - L\n"
                                 "0\n");
  FitOptionData d;
  EXPECT_EQ(FitReadOptionData(d, p, kFitKindLineSymbol, false), 5);
  EXPECT_EQ(d.symbolNumber, 1);
  EXPECT_EQ(d.symbolName, "\x94\xe0\x8b\x4c\x8d\x86");  // 扉記号 in CP932
  ASSERT_EQ(d.lines.size(), 6u);
  EXPECT_EQ(d.lines[2], "700 2");
  EXPECT_EQ(d.lines[3], "10 1 0 0 -10 0 1 1 - L");
  EXPECT_EQ(d.lines[4], "1 20 0 0 0 10 1 1 - L");
  // Without an end line the number becomes 1, without a start line 0.
  const auto q = WriteOptionFile(t.path, "2 x\n10 1 0 0 1 0 1 1 - L\n0\n");
  FitReadOptionData(d, q, kFitKindLineSymbol, false);
  EXPECT_EQ(d.symbolNumber, 1);
  const auto r = WriteOptionFile(t.path, "2 x\n1 20 0 0 1 0 1 1 - L\n0\n");
  FitReadOptionData(d, r, kFitKindLineSymbol, false);
  EXPECT_EQ(d.symbolNumber, 0);
}

}  // namespace
}  // namespace tv
