/*
 * Checks how a dimension's measured length or angle becomes its value text. A length between the
 * effective ends is multiplied by a scale chosen through the settings, rounded to the wanted
 * digits and then finished with separators and, on request, double-byte characters. Angles go
 * through a unit choice instead of a scale. The refresh routines at the end measure again and
 * rebuild the whole text around the new value. Each test sets fields in the fixture's dims, and
 * tables that reuse it set the fields they vary for each case.
 */
#include "cad/annotation/dim_value.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "cad/annotation/dim_geometry.h"
#include "cad/engine/dim_settings_data.h"
#include "cad/model/draw_doc.h"
#include "cad/model/meas_format.h"
#include "cad/model/record_ops.h"

namespace tv {
namespace {

class DimValue : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = readouts_; }
  // The program's read-out settings, which no dimension value changes.
  MeasSettings readouts_;
  MeasSettings saved_;
  DimSettings dims;
};

// Shows strings as hex, so that a failed comparison of double-byte text stays readable. The loop
// variable is unsigned because a plain char may be negative, and a byte such as DF would then
// print as more than two digits.
std::string Bytes(const std::string& s) {
  std::string out;
  char buf[4];
  for (unsigned char c : s) {
    std::snprintf(buf, sizeof buf, "%02X", c);
    if (!out.empty()) out += ' ';
    out += buf;
  }
  return out;
}

tagFIGDIM Linear(double length) {
  tagFIGDIM d;
  FigInitDim(&d);
  d.dimKind = DIM_LINEAR;
  d.textKind = DIM_TEXT_COMPOSED;
  d.dimLine = {{0, 0}, {length, 0}};
  return d;
}

tagFIGANGDIM Angular(double start, double sweep) {
  tagFIGANGDIM d;
  FigInitDim(&d);
  d.dimKind = DIM_ANGULAR;
  d.textKind = DIM_TEXT_COMPOSED;
  d.dimArc = {0, 0, 10, start, sweep};
  return d;
}

TEST_F(DimValue, DegreesMinutesSeconds) {
  struct Case {
    double angle;
    bool full;
    const char* bytes;
  };
  // The third angle rounds up and must carry through seconds and minutes to the next whole degree
  // instead of showing 60. The last one splits as 0.2575 * 60 = 15.45 minutes and 0.45 * 60 = 27
  // seconds. The full flag changes the signs only; the digits stay single-byte.
  const Case cases[] = {
      {12.5, false, "31 32 DF 33 30 27 30"},       {12.5, true, "31 32 81 8B 33 30 81 66 30"},
      {12.9999999, false, "31 33 DF 30 27 30"},    {12.0000001, false, "31 32 DF 30 27 30"},
      {45.2575, false, "34 35 DF 31 35 27 32 37"},
  };
  for (const Case& c : cases) {
    std::string s;
    DimFormatDms(&s, c.angle, c.full);
    EXPECT_EQ(Bytes(s), c.bytes) << c.angle;
  }
}

TEST_F(DimValue, FullWidthGoesByCharacter) {
  struct Case {
    std::string in, out;
  };
  // Digits and number signs are widened, while the letter and the space in the third case stay as
  // they are. The scan has to step over a double-byte character as a pair, or its second byte
  // would be replaced on its own.
  const Case cases[] = {
      {"1,250.5", "\x82\x50\x81\x43\x82\x51\x82\x54\x82\x4F\x81\x44\x82\x54"},
      {"-3'\xDF", "\x81\x7C\x82\x52\x81\x66\x81\x8B"},
      {"R 7", "R \x82\x56"},
      // A double-byte character whose second byte looks like a sign stays.
      {"\x88\xDF"
       "1",
       "\x88\xDF\x82\x50"},
  };
  for (const Case& c : cases) EXPECT_EQ(Bytes(DimToFullWidth(c.in)), Bytes(c.out)) << c.in;
}

TEST_F(DimValue, FinishingBySettings) {
  struct Case {
    int comma, kanji;
    std::string out;
  };
  // Comma mode 2 puts a space where the comma was. With widening on as well, that space stays
  // single-byte, as the last case shows.
  const Case cases[] = {
      {0, 0, "1,250.5"},
      {2, 0, "1 250.5"},
      {0, 1, "\x82\x50\x81\x43\x82\x51\x82\x54\x82\x4F\x81\x44\x82\x54"},
      {2, 1, "\x82\x50 \x82\x51\x82\x54\x82\x4F\x81\x44\x82\x54"},
  };
  for (const Case& c : cases) {
    dims.work.Comma = c.comma;
    dims.Kanji = c.kanji;
    EXPECT_EQ(Bytes(DimFinishValueText("1,250.5", dims)), Bytes(c.out)) << c.comma << c.kanji;
  }
}

TEST_F(DimValue, LinearValueUsesScaleDigitsAndSeparators) {
  CDrawDoc doc;
  doc.m_dCurScale = 50;
  struct Case {
    int digits, zeroCut, comma;
    double length;
    const char* text;
  };
  // At scale 50 a length of 30 reads 1500. Rounding comes after scaling: 25.001 gives 1250.05 and
  // reads 1250.1 with one digit, and 0.03 gives 1.5 and reads 2. ZeroCut removes the decimals when
  // they are all zeros.
  const Case cases[] = {
      {0, 0, 0, 30, "1500"},  {2, 0, 0, 30, "1500.00"},     {2, 1, 0, 30, "1500"},
      {0, 0, 1, 30, "1,500"}, {1, 0, 2, 25.001, "1 250.1"}, {0, 0, 0, 0.03, "2"},
  };
  for (const Case& c : cases) {
    dims.DecimalDigits = c.digits;
    dims.work.ZeroCut = c.zeroCut;
    dims.work.Comma = c.comma;
    const tagFIGDIM d = Linear(c.length);
    EXPECT_EQ(DimFormatLinearValue(&d, doc, dims), c.text) << c.length << " " << c.digits;
  }
  // The read-out settings are left as they were.
  EXPECT_EQ(readouts_.zeroCut, saved_.zeroCut);
  EXPECT_EQ(readouts_.comma, saved_.comma);
}

TEST_F(DimValue, LinearValueMeasuresTheEffectiveEnds) {
  CDrawDoc doc;
  doc.m_dCurScale = 1;
  tagFIGDIM d = Linear(100);
  // The line itself is 110 long because it runs on past the tip. The value must come from the
  // stored tip, which gives 100.
  d.dimLine.p1 = {-10, 0};
  d.arrowSet[0] = 1;
  d.arrowPos[0] = {0, 0};
  EXPECT_EQ(DimFormatLinearValue(&d, doc, dims), "100");
}

TEST_F(DimValue, ScaleChoices) {
  CDrawDoc doc;
  doc.m_dCurScale = 1;
  doc.m_nCurLayer = 0;
  doc.m_LayerGroups[0].scale = 10;
  doc.m_LayerGroups[2].scale = 100;
  tagFIGDIM d = Linear(1);
  // A layer number holds its group in steps of 16, so 2 * 16 + 3 is a layer of group 2, whose
  // scale is 100.
  d.head.layer = 2 * 16 + 3;
  dims.Scale = 0;
  EXPECT_EQ(DimValueScale(&d.head, doc, dims), 1);
  dims.Scale = 1;
  EXPECT_EQ(DimValueScale(&d.head, doc, dims), 100);  // its own group, not the current one
  // Without a record there is no layer to look up, so the current layer 0 decides, and its group
  // has scale 10.
  EXPECT_EQ(DimValueScale(nullptr, doc, dims), 10);
  EXPECT_EQ(DimFormatLinearValue(&d, doc, dims), "100");
}

TEST_F(DimValue, PartialDrawingScaleAndAnIndexOutsideTheStore) {
  CDrawDoc doc;
  tagSUBFIG sub;
  FigInitSubfig(&sub);
  sub.scale = 20;
  const int index = doc.AppendSubfig(&sub);
  ASSERT_GE(index, 0);
  dims.Scale = 2;
  tagFIGDIM d = Linear(1);
  d.head.subfig = index;
  EXPECT_EQ(DimValueScale(&d.head, doc, dims), 20);
  // An index that names no stored partial drawing is an error, not a reason to fall back to
  // another scale. The formatting routine lets the same exception through to its caller.
  d.head.subfig = index + 50;
  EXPECT_THROW(DimValueScale(&d.head, doc, dims), std::invalid_argument);
  EXPECT_THROW(DimFormatLinearValue(&d, doc, dims), std::invalid_argument);
}

TEST_F(DimValue, AngularValueByUnit) {
  struct Case {
    int typeA, kanji, kanji2, digits;
    double sweep;
    std::string text;
  };
  // Unit 0 writes the bare number, 1 adds the degree sign and 2 splits into degrees, minutes and
  // seconds. Kanji widens the whole text, while Kanji2 widens the signs and leaves the digits. The
  // number of decimals comes from work.Unders[2].
  const Case cases[] = {
      {0, 0, 0, 0, 45, "45"},
      {1, 0, 0, 0, 45, "45\xDF"},
      {1, 0, 1, 0, 45, "45\x81\x8B"},
      {1, 1, 0, 0, 45, "\x82\x53\x82\x54\x81\x8B"},
      {1, 0, 0, 2, 12.5, "12.50\xDF"},
      {2, 0, 0, 0, 12.5,
       "12\xDF"
       "30'0"},
      {2, 0, 1, 0, 12.5,
       "12\x81\x8B"
       "30\x81\x66"
       "0"},
  };
  for (const Case& c : cases) {
    dims.TypeA = c.typeA;
    dims.Kanji = c.kanji;
    dims.Kanji2 = c.kanji2;
    dims.work.Unders[2] = c.digits;
    const tagFIGANGDIM d = Angular(10, c.sweep);
    EXPECT_EQ(Bytes(DimFormatAngularValue(&d, dims)), Bytes(c.text))
        << c.typeA << c.kanji << c.kanji2;
  }
}

TEST_F(DimValue, CoincidingAngularEndsReadFullCircle) {
  dims.TypeA = 0;
  tagFIGANGDIM d = Angular(0, 90);
  // The tips take precedence over the stored sweep of 90. Two tips at the same point would measure
  // 0, which is read as a full turn.
  d.arrowSet[0] = d.arrowSet[1] = 1;
  d.arrowPos[0] = d.arrowPos[1] = {10, 0};
  EXPECT_EQ(DimFormatAngularValue(&d, dims), "360");
}

TEST_F(DimValue, Signs) {
  EXPECT_EQ(DimRadiusSign(dims), "R");
  dims.Kanji2 = 1;
  EXPECT_EQ(DimRadiusSign(dims), "\x82\x71");
  dims.Kanji2 = 0;
  // Either setting widens the radius sign. The degree sign stays single-byte under Kanji alone,
  // since the angular value is widened as a whole afterwards.
  dims.Kanji = 1;
  EXPECT_EQ(DimRadiusSign(dims), "\x82\x71");
  EXPECT_EQ(DimDegreeSign(dims), "\xDF");
  EXPECT_EQ(DimDiameterSign(), "\x83\xD3");
}

TEST_F(DimValue, RefreshKeepsPrefixAndSuffix) {
  CDrawDoc doc;
  doc.m_dCurScale = 1;
  tagFIGDIM d = Linear(20);
  FigDimSetStrings("10", "L=", &d, "mm");
  // The old value 10 is replaced by the measured 20, and the text is put together again from the
  // stored prefix, value and suffix.
  DimRefreshLinearValue(&d, doc, dims);
  ASSERT_TRUE(d.text.text);
  EXPECT_EQ(d.text.text.view(), "L=20mm");
  tagFIGDIM r = Linear(5.25);
  r.dimKind = DIM_RADIUS;
  // A radius takes its digits from work.Unders[0]. The length 5.25 is an exact tie in binary and
  // must round up to 5.3, where a plain printf with one decimal would normally give 5.2.
  dims.work.Unders[0] = 1;
  DimRefreshLinearValue(&r, doc, dims);
  EXPECT_EQ(r.value.view(), "5.3");
  tagFIGANGDIM a = Angular(0, 30);
  dims.TypeA = 0;
  DimRefreshAngularValue(&a, dims);
  EXPECT_EQ(a.text.text.view(), "30");
}

}  // namespace
}  // namespace tv
