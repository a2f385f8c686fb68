// Lengths, coordinates and areas as the read-outs show them.
#include <gtest/gtest.h>

#include "cad/model/draw_doc.h"
#include "cad/model/meas_format.h"
#include "platform/cp932.h"

namespace tv {
namespace {

// Each test starts from the default number settings.
class MeasTest : public ::testing::Test {
 protected:
  MeasSettings nums;
  CDrawDoc doc;
};

TEST_F(MeasTest, RoundLastDigit) {
  // Works on the text: the last decimal is dropped and rounds half away from zero. "9.95" carries
  // through to "10.0", and with a single decimal the point goes too, as in "-9.5" to "-10".
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"0.5", "1"},       {"9.95", "10.0"}, {"1.24", "1.2"},   {"-0.05", "-0.1"},
               {"99.96", "100.0"}, {"-9.5", "-10"},  {"12.34", "12.3"}, {"0.04", "0.0"}};
  for (const Case& c : cases) {
    std::string t = c.in;
    MeasRoundLastDigit(t);
    EXPECT_EQ(t, c.out) << c.in;
  }
}

TEST_F(MeasTest, TrimZeros) {
  // Only zeros after a decimal point are cut, so "100" stays whole; "3.00" loses its point along
  // with the zeros.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"2.50", "2.5"}, {"3.00", "3"}, {"100", "100"}, {"0.0", "0"}, {"10.010", "10.01"}};
  for (const Case& c : cases) {
    std::string t = c.in;
    MeasTrimZeros(t);
    EXPECT_EQ(t, c.out) << c.in;
  }
}

TEST_F(MeasTest, FormatScaledRoundsOnceHalfUpOnTheDecimalValue) {
  // The value is multiplied by the scale and then converted from mm: 250 * 100 = 25000 mm, or 2500
  // in unit 1 (cm). Rounding 0.1496 first to 0.150 would wrongly give 0.2. The double for 0.15
  // lies just below 0.15 and must still round up. With cut set, digits are dropped, so 7.9 gives
  // 7. A result of zero carries no minus sign.
  struct Case {
    int unit;
    int decimals;
    bool cut;
    bool zeroCut;
    double value;
    double scale;
    const char* text;
  } cases[] = {
      {2, 2, false, false, 1234.5, 1, "1.23"},
      {0, 1, false, true, 0.1496, 1, "0.1"},  // one rounding, not two
      {0, 1, false, true, 0.15, 1, "0.2"},  // half up on the decimal value
      {0, 1, false, true, -0.05, 1, "-0.1"},
      {0, 2, true, false, 3.14159, 1, "3.14"},
      {0, 2, true, false, 3.149, 1, "3.14"},
      {0, 2, false, true, 2.5, 1, "2.5"},
      {0, 2, false, true, 3.0, 1, "3"},
      {0, 2, false, false, 3.0, 1, "3.00"},
      {0, 0, true, false, 7.9, 1, "7"},
      {1, 1, false, true, 250, 100, "2500"},
      {0, 3, false, true, -0.0000004, 1, "0"},
  };
  for (const Case& c : cases) {
    nums.lengthUnit = c.unit;
    nums.zeroCut = c.zeroCut;
    EXPECT_EQ(MeasFormatScaled(nums, c.decimals, c.cut, c.value, c.scale), c.text) << c.value;
  }
}

TEST_F(MeasTest, ThousandsSeparators) {
  nums.comma = 1;
  EXPECT_EQ(MeasFormatScaled(nums, 1, false, 1200000.5, 1), "1,200,000.5");
  EXPECT_DOUBLE_EQ(MeasParseNumber(nums, "1,234.5"), 1234.5);
  nums.comma = 0;
  // With separators off, the comma ends the number and only the 1 before it is read.
  EXPECT_DOUBLE_EQ(MeasParseNumber(nums, "1,234.5"), 1.0);
}

TEST_F(MeasTest, HugeValuesNeverOverrunAndKeepTheirDigits) {
  const std::string t = MeasFormatScaled(nums, 3, false, 1e200, 1);
  // The exact digits of the double nearest 1e200: 200 of them.
  EXPECT_EQ(t.size(), 200u);
  EXPECT_EQ(t.substr(0, 16), "9999999999999999");
  nums.comma = 1;
  // Sign, 301 digits and 100 separators make about 400 characters, far beyond an ordinary number
  // buffer.
  EXPECT_FALSE(MeasFormatScaled(nums, 3, false, -1e300, 1).empty());
  EXPECT_EQ(MeasFormatScaled(nums, 2, false, 1e-300, 1), "0");
}

TEST_F(MeasTest, MmToUnitDropsTheSignOfATinyValue) {
  // Only the sign goes and the magnitude is returned as it is. At -0.000001 the value is already
  // large enough to keep its minus.
  EXPECT_EQ(MeasMmToUnit(nums, -0.0000004), 0.0000004);
  EXPECT_EQ(MeasMmToUnit(nums, -0.000001), -0.000001);
  nums.lengthUnit = 2;
  EXPECT_DOUBLE_EQ(MeasMmToUnit(nums, 1500), 1.5);
}

TEST_F(MeasTest, UnitToDrawingLength) {
  nums.lengthUnit = 1;
  doc.m_dDisplayScale = 50;
  // 100 cm is 1000 mm, and 1000 / 50 = 20.
  EXPECT_DOUBLE_EQ(UnitToDrawingLength(nums, doc, 100), 20);
  doc.m_dDisplayScale = 0;  // no division
  EXPECT_DOUBLE_EQ(UnitToDrawingLength(nums, doc, 100), 1000);
}

TEST_F(MeasTest, CoordinateInTheMeasuringUnit) {
  doc.m_dDisplayScale = 100;
  nums.lengthDecimals = 2;
  // measureUnit is numbered apart from lengthUnit, where metres are 2. Here 12.345 * 100 = 1234.5
  // mm = 1.2345 m, shown as 1.23.
  nums.measureUnit = 3;  // m
  EXPECT_EQ(FormatCoordinate(nums, doc, 12.345), "1.23");
  nums.measureUnit = 0;
  EXPECT_EQ(FormatCoordinate(nums, doc, 12.345), "1234.5");
}

TEST_F(MeasTest, AreaInUnitSquareMetresAndTsubo) {
  nums.lengthUnit = 1;  // cm
  nums.areaDecimals = 2;
  nums.tsubo = true;
  std::string m2, tsubo;
  // 12.5e6 mm² is 125000 cm² and 12.5 m²; a tsubo is about 3.306 m², which gives 3.78. The result
  // is in CP932, so it is converted before it is compared with the UTF-8 literals.
  const std::string r = FormatArea(nums, doc, 12.5e6, "", &m2, &tsubo);
  EXPECT_EQ(cw::Cp932ToUtf8(r), "面積125000/12.5㎡/3.78坪");
  EXPECT_EQ(cw::Cp932ToUtf8(m2), "12.5㎡");
  EXPECT_EQ(cw::Cp932ToUtf8(tsubo), "3.78坪");
  EXPECT_EQ(nums.lengthUnit, 1);
  nums.zeroCut = false;
  EXPECT_EQ(cw::Cp932ToUtf8(FormatArea(nums, doc, 12.5e6, "", nullptr, nullptr)),
            "面積125000.00/12.50㎡/3.78坪");
  nums.lengthUnit = 2;  // m: no first part
  nums.tsubo = false;
  EXPECT_EQ(cw::Cp932ToUtf8(FormatArea(nums, doc, 12.5e6, "", nullptr, &tsubo)), "面積12.50㎡");
  // The string still held the figure from the first call, so this shows that FormatArea clears it
  // when tsubo is off.
  EXPECT_TRUE(tsubo.empty());
}

TEST_F(MeasTest, TotalLineFromTheSecondArea) {
  nums.areaDecimals = 2;
  std::string m2, total, tsuboTotal;
  FormatArea(nums, doc, 2e6, "", &m2, nullptr);
  // The first area gives no total line and leaves the output string empty. The running sum lives
  // in nums between calls, so the second area yields 2 + 3 = 5.
  EXPECT_EQ(FormatAreaTotal(nums, m2, &total, &tsuboTotal), "");
  EXPECT_TRUE(total.empty());
  FormatArea(nums, doc, 3e6, "", &m2, nullptr);
  EXPECT_EQ(cw::Cp932ToUtf8(FormatAreaTotal(nums, m2, &total, &tsuboTotal)), "\r\n累計=5㎡");
  EXPECT_EQ(cw::Cp932ToUtf8(total), "5㎡");
  MeasResetAreaTotals(nums);
  EXPECT_EQ(nums.totalM2, 0);
}

}  // namespace
}  // namespace tv
