#include "cad/annotation/text_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "cad/model/draw_doc.h"

namespace tv {
namespace {

tagTEXTFORMAT Format(double h, double w, double s, int dir = 0) {
  tagTEXTFORMAT f;
  f.state = 1;
  f.height = h;
  f.width = w;
  f.spacing = s;
  f.direction = static_cast<std::uint8_t>(dir);
  return f;
}

TEST(TextLayout, LineWidthsFollowTheAdvancesAndCodes) {
  // The layout reads the settings of the document's text metrics plug.
  TextDisplaySettings settings;
  TextLayoutMetrics metrics(&settings);
  CDrawDoc doc;
  doc.SetTextMetrics(&metrics);
  const tagTEXTFORMAT f = Format(5, 5, 0.5);
  struct Case {
    const char* text;
    bool halve, narrow;
    double width;
  };
  const Case cases[] = {
      {"", false, false, 0},
      {"AB", false, false, 5.5},
      {"AB", true, false, 5.25},
      {"\x95\xbd\x96\xca", false, false, 10.5},  // two full-width characters
      {"ABCDE^1", false, false, 11.6},  // fit code: five characters in the room of four
      {"AB^2", false, false, 5.5},  // r = 0 counts as 1, the code dropped
      {"A^5", false, false, 8.5},  // r < 0: ordinary text
      {"XY\x81\x45\x81\x45", false, false, 16.5},  // trailing dots keep their width
      {"m^u3", false, false, 4.5},
      {"^/AB", false, false, 6.4},
      {"1.5", false, true, 7.45},
      {"^*^!", false, false, 5.5},  // codes off: two characters
      {"^*^^^!A", false, false, 2.5},  // codes on again: bold takes no room
      {"^$AB", false, false, 2.5},
      {"^$G", false, false, 8.5},  // three ordinary characters
      {"^!", false, false, 0},  // codes alone take no room
  };
  for (const Case& c : cases) {
    settings.HalveHalfWidthSpacing = c.halve;
    settings.NarrowPunctuation = c.narrow;
    EXPECT_NEAR(TextMeasureLine(doc, f, c.text, false), c.width, 1e-9) << c.text;
  }
}

TEST(TextLayout, VerticalWritingReadsLayoutCodesAsText) {
  CDrawDoc doc;
  // Vertical: the height is the size along the line; "^u2" is three characters.
  EXPECT_NEAR(TextMeasureLine(doc, Format(5, 5, 0.5, 3), "^u2", false), 3 * 3 - 0.5, 1e-9);
  EXPECT_NEAR(TextMeasureLine(doc, Format(4, 2, 0, 1), "AB", false), 4, 1e-9);
}

TEST(TextLayout, BlockOfTwoLinesAtLineSpacingTwo) {
  CDrawDoc doc;
  double w = 0, h = 0;
  TextMeasureBlock("AB\r\nCDE", doc, Format(5, 5, 0.5), &w, &h, 2);
  EXPECT_NEAR(w, 8.5, 1e-9);
  EXPECT_NEAR(h, 12, 1e-9);
}

TEST(TextLayout, FramesByAlignment) {
  struct Case {
    int h, v;
    double angle;
    tagBPOINT bottomStart, topEnd;
  };
  const Case cases[] = {
      {TEXT_CENTER, TEXT_MIDDLE, 0, {7.25, 7.5}, {12.75, 12.5}},
      {TEXT_LEFT, TEXT_BOTTOM, 0, {10, 10}, {15.5, 15}},
      {TEXT_RIGHT, TEXT_TOP, 0, {4.5, 5}, {10, 10}},
      {TEXT_LEFT, TEXT_BOTTOM, 90, {10, 10}, {5, 15.5}},
  };
  for (const Case& c : cases) {
    tagBPOINT f[5];
    TextBuildFrame(c.angle, 5.5, 5, c.h, {10, 10}, c.v, f);
    EXPECT_NEAR(f[0].x, c.bottomStart.x, 1e-9) << c.h << "/" << c.v;
    EXPECT_NEAR(f[0].y, c.bottomStart.y, 1e-9) << c.h << "/" << c.v;
    EXPECT_NEAR(f[2].x, c.topEnd.x, 1e-9) << c.h << "/" << c.v;
    EXPECT_NEAR(f[2].y, c.topEnd.y, 1e-9) << c.h << "/" << c.v;
    EXPECT_EQ(f[4].x, f[0].x);
    EXPECT_EQ(f[4].y, f[0].y);
  }
}

TEST(TextLayout, AppendedTextsStoreTheLayoutWidthAndFrame) {
  CDrawDoc doc;
  TextLayoutMetrics metrics;
  doc.SetTextMetrics(&metrics);
  doc.FreeTextFormats();
  tagTEXTFORMAT f = Format(5, 5, 0.5);
  doc.AppendTextFormat(&f);
  const tagBPOINT p{10, 10};
  const int i = doc.AppendTextAt(0, "ABCDE^1", 0, 0, &p);
  ASSERT_GE(i, 0);
  EXPECT_NEAR(doc.GetTextAt(i)->attr.width, 11.6, 1e-9);
  // The same width after a recompute of all (as after a load).
  doc.GetTextAt(i)->attr.width = 0;
  TextRecomputeAllWidths(doc);
  EXPECT_NEAR(doc.GetTextAt(i)->attr.width, 11.6, 1e-9);
  doc.SetTextMetrics(nullptr);
}

TEST(TextLayout, TrailingDotsSpreadTheCharacters) {
  TextLineMetrics m = TextMetricsOf(Format(5, 5, 0.5));
  std::string line = "XY\x81\x45\x81\x45";
  TextApplyTrailingDots(&line, &m, 5);
  EXPECT_EQ(line, "XY");
  // X advances to 14, Y ends at 14 + 2.5.
  EXPECT_NEAR(m.Half(), 14, 1e-9);
}

TEST(TextLayout, MbcsSafeLengthNeverCutsACharacter) {
  struct Case {
    const char* s;
    int n, want;
  };
  const Case cases[] = {
      {"AB", 5, 5},  // shorter: n itself
      {"A\x95\xbd", 2, 1},  // would cut the two-byte character
      {"A\x95\xbd", 3, 3},
      {"\x95\x5e"
       "B",
       1, 0},  // a '^'-like trail byte stays with its lead
  };
  for (const Case& c : cases) EXPECT_EQ(TextMbcsSafeLength(c.n, c.s), c.want) << c.n;
}

}  // namespace
}  // namespace tv
