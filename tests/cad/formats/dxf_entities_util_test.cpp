// The stand-alone pieces of the DXF entity reader: colour numbers, text
// codes, bulges, spline thinning, the fit rule, the format key and the
// construction line across a rectangle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cad/formats/dxf/dxf_entities.h"

namespace tv {
namespace {

TEST(DxfEntitiesUtil, ColourNumbersTakeTheTableEntries) {
  struct Case {
    int dxf, own;
  } cases[] = {{0, 0},    {1, 4},    {2, 1},   {3, 2},   {7, 3},   {8, 10},  {9, 0},
               {10, 4},   {13, 4},   {14, 11}, {29, 11}, {30, 19}, {34, 18}, {40, 1},
               {69, 8},   {70, 2},   {119, 9}, {120, 7}, {144, 14}, {150, 6}, {199, 13},
               {200, 5},  {249, 12}, {250, 88}, {251, 71}, {252, 10}, {253, 0}, {255, 3},
               {256, 0},  {-1, 0}};
  for (const Case& c : cases) EXPECT_EQ(DxfColorToOwn(c.dxf), c.own) << c.dxf;
}

TEST(DxfEntitiesUtil, SpecialCodesBecomeTheirCharacters) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"100%%%", "100%"},
      {"%%c50", "\x83\xD3" "50"},
      {"%%C50", "\x83\xD3" "50"},
      {"\\U+2205" "12", "\x83\xD3" "12"},
      {"90%%d", "90\xDF"},
      {"90\\U+00B0", "90\xDF"},
      {"%%P5", "\x81\x7D" "5"},
      {"\\U+00b1" "1", "\x81\x7D" "1"},
      {"%%u%%o", "%%u%%o"},  // other codes stay
      {"%%", "%%"},
      // 0x95 0x5C is one double-byte character: its trail byte is no escape.
      {"\x95\\U+00B0", "\x95\\U+00B0"},
  };
  for (const Case& c : cases) EXPECT_EQ(DxfReplaceSpecialCodes(c.in), c.out) << c.in;
}

TEST(DxfEntitiesUtil, TrailingBlanksAreCutWholeCharacters) {
  EXPECT_EQ(DxfTrimTrailingBlanks("AB  "), "AB");
  EXPECT_EQ(DxfTrimTrailingBlanks("AB\x81\x40 \x81\x40"), "AB");
  EXPECT_EQ(DxfTrimTrailingBlanks("   "), "");
  // 0x81 0x40 inside a run of double-byte characters: the last character
  // 0x82 0x81 ends with a byte 0x81, then 0x40 is no blank of its own.
  EXPECT_EQ(DxfTrimTrailingBlanks("\x82\x81\x40"), "\x82\x81\x40");
}

TEST(DxfEntitiesUtil, MtextCodesAreStripped) {
  struct Case {
    const char* in;
    const char* out;
    int breaks;
  } cases[] = {
      {"{\\fArial|b0;ABC}\\PDEF", "ABC\r\nDEF", 1},
      {"ABC\\P", "ABC", 0},  // a single break at the end goes
      {"A\\PB\\PC", "A\r\nB\r\nC", 2},
      {"\\A1;\\H2.5x;\\C3;X", "X", 0},
      {"\\LUnder\\l\\OOver\\o\\~", "UnderOver", 0},
      {"\\{brace\\}", "{brace}", 0},
      {"a\\\\b", "a\\\\b", 0},
      {"\\S1^2;", "\\S1^2;", 0},
      {"\\Hnone", "none", 0},  // no ';': the two characters only
      {"\x93\xfa{\x96\x7b}", "\x93\xfa\x96\x7b", 0},
  };
  for (const Case& c : cases) {
    int breaks = -1;
    EXPECT_EQ(DxfStripMtext(c.in, &breaks), c.out) << c.in;
    EXPECT_EQ(breaks, c.breaks) << c.in;
  }
}

TEST(DxfEntitiesUtil, BulgeGivesTheArcThroughBothEnds) {
  struct Case {
    tagBPOINT a, b;
    double bulge;
    bool arc;
    double cx, cy, r, start, sweep;
  } cases[] = {
      // Half circles: counter-clockwise below the chord, clockwise above.
      {{0, 0}, {2, 0}, 1.0, true, 1, 0, 1, 180, 180},
      {{0, 0}, {2, 0}, -1.0, true, 1, 0, 1, 0, 180},
      // A quarter circle (bulge tan 22.5).
      {{1, 0}, {0, 1}, std::tan(22.5 / 57.29577951471995), true, 0, 0, 1, 0, 90},
      // Three quarters: the centre lies right of the chord.
      {{1, 0}, {0, -1}, std::tan(67.5 / 57.29577951471995), true, 0, 0, 1, 0, 270},
      {{0, 0}, {2, 0}, 0.0, false, 0, 0, 0, 0, 0},
      {{0, 0}, {2, 0}, 1e-7, false, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    tagBCIRC arc{};
    ASSERT_EQ(DxfBulgeArc(c.a, c.b, c.bulge, &arc), c.arc) << c.bulge;
    if (!c.arc) continue;
    EXPECT_NEAR(arc.cx, c.cx, 1e-9);
    EXPECT_NEAR(arc.cy, c.cy, 1e-9);
    EXPECT_NEAR(arc.r, c.r, 1e-9);
    EXPECT_NEAR(arc.start, c.start, 1e-7);
    EXPECT_NEAR(arc.sweep, c.sweep, 1e-7);
  }
}

TEST(DxfEntitiesUtil, SplinePointsAreThinned) {
  using P = std::vector<tagBPOINT>;
  struct Case {
    P in;
    bool closed;
    P out;
  } cases[] = {
      // Two close points sharing x: the predecessor of the first pair goes.
      {{{0, 0}, {5, 0}, {5, 0.5}, {10, 3}}, false, {{0, 0}, {5, 0.5}, {10, 3}}},
      // A run of three close x-sharing points drops one point only.
      {{{0, 0}, {5, 0}, {5, 0.3}, {5, 0.6}, {9, 9}}, false, {{0, 0}, {5, 0.3}, {5, 0.6}, {9, 9}}},
      // A close pair sharing neither ends the run: the next x pair drops again.
      {{{0, 0}, {5, 0}, {5, 0.3}, {5.3, 0.6}, {5.3, 0.9}, {9, 9}},
       false,
       {{0, 0}, {5, 0.3}, {5.3, 0.9}, {9, 9}}},
      // y runs are counted apart.
      {{{0, 0}, {5, 1}, {5.5, 1}, {9, 9}}, false, {{0, 0}, {5.5, 1}, {9, 9}}},
      // The first point never goes (the comparison starts at the third).
      {{{0, 0}, {0, 0.5}, {4, 4}}, false, {{0, 0}, {0, 0.5}, {4, 4}}},
      // Far apart: nothing.
      {{{0, 0}, {5, 0}, {5, 3}, {9, 9}}, false, {{0, 0}, {5, 0}, {5, 3}, {9, 9}}},
      // Closed and ending on its first point: the last goes.
      {{{0, 0}, {5, 0}, {5, 5}, {0, 0}}, true, {{0, 0}, {5, 0}, {5, 5}}},
  };
  for (const Case& c : cases) {
    const P got = DxfThinSplinePoints(c.in, c.closed);
    ASSERT_EQ(got.size(), c.out.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_DOUBLE_EQ(got[i].x, c.out[i].x);
      EXPECT_DOUBLE_EQ(got[i].y, c.out[i].y);
    }
  }
}

TEST(DxfEntitiesUtil, FitGapCountsHalfAndFullWidthCharacters) {
  EXPECT_DOUBLE_EQ(DxfTextFitGap("ABCD", 10, 2.5, false), 1.25);
  EXPECT_DOUBLE_EQ(DxfTextFitGap("ABCD", 10, 2.5, true), (10 - 10) / 4.0);
  // Two double-byte characters and two letters: used = 2.5 + 5.
  EXPECT_DOUBLE_EQ(DxfTextFitGap("AB\x93\xfa\x96\x7b", 10, 2.5, true), (10 - 7.5) / 4);
  EXPECT_DOUBLE_EQ(DxfTextFitGap("", 10, 2.5, false), 0);
}

TEST(DxfEntitiesUtil, FormatKeyHasOneDecimal) {
  EXPECT_EQ(DxfTextFormatKey(2.5, 3.75, 0), "2.5 3.8 0.0");
  EXPECT_EQ(DxfTextFormatKey(0.04, 0, 0), "0.0 0.0 0.0");
  EXPECT_EQ(DxfTextFormatKey(12.34, 1.26, 0.05), "12.3 1.3 0.1");
}

// Each number of the key is the C library's "%.1f" of it: ties, near-ties,
// signs (a small negative spacing keeps its "-"), large and non-finite
// values and random ones.
TEST(DxfEntitiesUtil, FormatKeyNumbersAreTheCorrectlyRoundedOneDecimalForm) {
  auto reference = [](double v) {
    if (!std::isfinite(v)) v = 0;
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return std::strlen(buf) > 64 ? std::string() : std::string(buf);
  };
  std::vector<double> values = {0,     -0.0,  0.05,  -0.05, 0.25,    0.35,   2.45,
                                 -0.04, 0.049999999, 1e8 + 0.05, 4e8 + 0.05, 4e8,
                                 1e15,  -1e15, 1e62, 1e300, NAN, INFINITY, -INFINITY,
                                 12.34, 1.26,  3.75,  1190.55, 0.1 + 0.2};
  std::uint64_t seed = 5;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    const double u = static_cast<double>(seed >> 11) / static_cast<double>(1ULL << 53);
    values.push_back((u - 0.3) * std::pow(10.0, static_cast<int>(seed % 12) - 3));
    values.push_back(std::round(u * 1e4) / 100 + 0.05);
    values.push_back(std::nextafter(std::round(u * 1e3) / 10 + 0.05, 0.0));
  }
  for (double v : values)
    ASSERT_EQ(reference(v) + " 0.0 " + reference(-v), DxfTextFormatKey(v, 0, -v)) << v;
}

TEST(DxfEntitiesUtil, ConstructionLinesCrossTheRectangle) {
  tagBLINE l{};
  ASSERT_TRUE(DxfLineAcrossRect({0, 0}, {100, 50}, {10, 10}, 0, false, &l));
  EXPECT_NEAR(l.p1.x, 0, 1e-9);
  EXPECT_NEAR(l.p2.x, 100, 1e-9);
  EXPECT_NEAR(l.p1.y, 10, 1e-9);
  ASSERT_TRUE(DxfLineAcrossRect({0, 0}, {100, 50}, {10, 10}, 45, true, &l));
  EXPECT_NEAR(l.p1.x, 10, 1e-9);
  EXPECT_NEAR(l.p1.y, 10, 1e-9);
  EXPECT_NEAR(l.p2.x, 50, 1e-7);
  EXPECT_NEAR(l.p2.y, 50, 1e-7);
  // A ray leaving the rectangle away from it: nothing.
  EXPECT_FALSE(DxfLineAcrossRect({0, 0}, {100, 50}, {-10, 10}, 180, true, &l));
  EXPECT_FALSE(DxfLineAcrossRect({0, 0}, {100, 50}, {10, 60}, 0, false, &l));
}

}  // namespace
}  // namespace tv
