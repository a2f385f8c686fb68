// Stroke font text: code mapping, glyph lookup through the index (gaps for
// zero entries), the glyph cache filling in the middle of a glyph, vertical
// substitutions and small kana, the box cross of tiny texts, invalid point
// pairs, and the fall-back to outline text when the font file is missing.
// No stroke font ships: each test writes a tiny one.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "cad/engine/annotation_draw.h"
#include "cad/engine/line_types.h"
#include "cad/engine/recording_device.h"
#include "cad/engine/stroke_font.h"
#include "tests/support/test_support.h"

namespace {

using tv::DevCall;
using tv::DevOp;
using tv::DevPoint;
using tv::DrawContext;
using tv::RecordingDevice;

// Point pairs as stored: bit 7 of x pen-up, bit 7 of y last point.
using Pairs = std::vector<std::pair<std::uint8_t, std::uint8_t>>;

// A pen-up to (0, 0) and one stroke to (dx, dy): the glyph is known by dx.
Pairs Stroke(int dx, int dy = 10) {
  return {{0x80, 0}, {static_cast<std::uint8_t>(dx), static_cast<std::uint8_t>(dy | 0x80)}};
}

// Writes a font with the glyphs (code -> pairs); every other index entry
// is 0.
std::string WriteFont(const std::map<unsigned, Pairs>& glyphs, const char* name = "font.bin") {
  int last = 0;
  for (const auto& [code, pairs] : glyphs) last = std::max(last, tv::StrokeGlyphIndex(code));
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(last + 1) * 3, 0);
  for (const auto& [code, pairs] : glyphs) {
    const std::size_t k = static_cast<std::size_t>(tv::StrokeGlyphIndex(code));
    const std::size_t at = bytes.size();
    bytes[3 * k] = static_cast<std::uint8_t>(at);
    bytes[3 * k + 1] = static_cast<std::uint8_t>(at >> 8);
    bytes[3 * k + 2] = static_cast<std::uint8_t>(at >> 16);
    for (const auto& [x, y] : pairs) {
      bytes.push_back(x);
      bytes.push_back(y);
    }
  }
  // The test program's own temporary folder, removed at its exit.
  static const cw::test::TempFolder dir("cw_stroke_font_test");
  const std::string path = (dir / name).string();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return path;
}

// A 1000 x 1000 device showing world 0..1000 at one pixel per unit: world
// (x, y) lands on device (x, 1000 - y).  Characters 32 high: one glyph unit
// is one pixel.
struct Scene {
  DrawContext dc;
  RecordingDevice dev{1000, 1000};
  tagLINETYPE types[15]{};
  Scene() {
    DcInit(&dc, types, 1.0);
    DcSetDeviceRect(&dc, 0, 0, 1000, 1000);
    DcSetWorldWindow(&dc, 0, 0, 1000, 1000);
    DcFitWindow(&dc, nullptr);
    DcPushDC(&dc, &dev);
    DcSetCopyMode(&dc);
    tv::DcSetTextDirection(&dc, 0, 1);
    tv::DcSetTextWidthFactor(1.0, &dc);
    tv::DcSetTextSlant(&dc, 0);
    tv::DcSetStrokeTextSize(&dc, 32, 0, false);
    dev.Clear();
  }
  ~Scene() { tv::StrokeFontClose(); }
  std::vector<DevCall> Lines() const { return dev.Of(DevOp::Line); }
};

// The line from world (x1, y1) to (x2, y2), to the pixel.
void ExpectLine(const DrawContext& dc, const DevCall& line, double x1, double y1, double x2,
                double y2) {
  const DevPoint a = DcWorldToDevice(&dc, x1, y1), b = DcWorldToDevice(&dc, x2, y2);
  EXPECT_NEAR(line.points[0].x, a.x, 1);
  EXPECT_NEAR(line.points[0].y, a.y, 1);
  EXPECT_NEAR(line.points[1].x, b.x, 1);
  EXPECT_NEAR(line.points[1].y, b.y, 1);
}

TEST(StrokeFont, CodesOfCharacters) {
  struct Case {
    unsigned char c;
    unsigned code;
  };
  const Case cases[] = {{'A', 0x8560}, {'a', 0x8581},  {0xA1, 0x859F},
                        {'0', 0x854F}, {0x7F, 0x859F}, {0xDF, 0x85DD}};
  for (const Case& c : cases) EXPECT_EQ(tv::StrokeCharToCode(c.c), c.code) << int{c.c};
  struct Index {
    unsigned code;
    int k;
  };
  const Index indices[] = {{0x8140, 0},   {0x817E, 62},       {0x8180, 63},  {0x81FC, 187},
                           {0x8240, 188}, {0xE040, 31 * 188}, {0x8080, -125}};
  for (const Index& i : indices) EXPECT_EQ(tv::StrokeGlyphIndex(i.code), i.k) << std::hex << i.code;
}

TEST(StrokeFont, GlyphsDrawFromTheirCellsAndZeroEntriesLeaveGaps) {
  const std::string font = WriteFont({{0x8560, Stroke(1)},  // A
                                      {0x8581, Stroke(2)},  // a
                                      {0x859F, Stroke(3)},  // half-width full stop
                                      {0x815B, Stroke(6)},  // ー
                                      {0x82A0, Stroke(8)}});  // あ
  struct Case {
    std::string text;
    std::size_t lines;
    int glyph;  // the last glyph's dx
    double x;  // its cell's left edge
  };
  // Half-width cells are 16 wide, full-width ones 32.
  const Case cases[] = {
      {"A", 1, 1, 100},
      {"a", 1, 2, 100},
      {"\xA1", 1, 3, 100},
      {"BA", 1, 1, 116},  // B has no glyph: a half-width gap
      {" A", 1, 1, 116},
      {"\x82\xa0"
       "A",
       2, 1, 132},
      {"\x81\x5b", 1, 6, 100},
      {"\x82\xa2\x82\xa0", 1, 8, 132},  // い has no glyph: a full-width gap
  };
  for (const Case& c : cases) {
    Scene s;
    ASSERT_TRUE(tv::StrokeFontOpen(font, 0, &s.dc, nullptr));
    tv::DcDrawStrokeText(&s.dc, c.text.c_str(), 100, 100);
    const std::vector<DevCall> lines = s.Lines();
    ASSERT_EQ(lines.size(), c.lines) << c.text;
    ExpectLine(s.dc, lines.back(), c.x, 100, c.x + c.glyph, 110);
  }
}

TEST(StrokeFont, VerticalTextSubstitutesAndLiftsSmallKana) {
  const std::string font = WriteFont({{0x8162, Stroke(5)},  // ｜
                                      {0x815B, Stroke(6)},  // ー
                                      {0x82E1, Stroke(7)},  // ゃ
                                      {0x82A0, Stroke(8)}});  // あ
  struct Case {
    std::string text;
    bool vertical;
    int glyph;
    double x, y;  // the glyph square's lower-left corner
  };
  // A vertical column starts at its upper-left corner (100, 500); a glyph
  // square lies one height below; ゃ moves by W / 5 right and H / 6 up.
  const Case cases[] = {
      {"\x81\x5b", true, 5, 100, 468},
      {"\x81\x5b", false, 6, 100, 500},
      {"\x82\xe1", true, 7, 100 + 32 / 5.0, 468 + 32 / 6.0},
      {"\x82\xa0\x81\x5b", true, 5, 100, 436},
  };
  for (const Case& c : cases) {
    Scene s;
    ASSERT_TRUE(tv::StrokeFontOpen(font, 0, &s.dc, nullptr));
    tv::DcSetStrokeTextSize(&s.dc, 32, 0, c.vertical);
    tv::DcDrawStrokeText(&s.dc, c.text.c_str(), 100, 500);
    const std::vector<DevCall> lines = s.Lines();
    ASSERT_FALSE(lines.empty());
    ExpectLine(s.dc, lines.back(), c.x, c.y, c.x + c.glyph, c.y + 10);
  }
}

TEST(StrokeFont, AGlyphThatFillsTheCacheIsDrawnFromTheFile) {
  // Two glyphs of 20 000 points (40 000 bytes each): the first is cached,
  // the 60 KB cache fills in the middle of the second.
  auto zigzag = [](int lastX) {
    Pairs p{{0x80, 0}};
    for (int i = 1; i < 20000; ++i) p.push_back({static_cast<std::uint8_t>(i % 2 ? 10 : 0), 10});
    p.back() = {static_cast<std::uint8_t>(lastX), 20 | 0x80};
    return p;
  };
  const std::string font = WriteFont({{0x8560, zigzag(1)}, {0x8581, zigzag(2)}}, "big.bin");
  Scene s;
  ASSERT_TRUE(tv::StrokeFontOpen(font, 0, &s.dc, nullptr));
  EXPECT_EQ(tv::StrokeCacheSizeKB(), 60);
  for (const char* text : {"Aa", "aA"}) {
    s.dev.Clear();
    tv::DcDrawStrokeText(&s.dc, text, 100, 100);
    const std::vector<DevCall> lines = s.Lines();
    ASSERT_EQ(lines.size(), 2u * 19999) << text;
    const int second = text[1] == 'A' ? 1 : 2;
    ExpectLine(s.dc, lines.back(), 116, 110, 116 + second, 120);
    EXPECT_EQ(tv::StrokeCacheGlyphCount(), 1);
  }
}

TEST(StrokeFont, AnInvalidPairEndsTheString) {
  Pairs broken = Stroke(4, 10);
  broken.back().second = 10;  // not the last point
  broken.push_back({0x80, 0x80});  // both flags
  const std::string font = WriteFont({{0x8562, broken}, {0x8560, Stroke(1)}}, "broken.bin");
  Scene s;
  ASSERT_TRUE(tv::StrokeFontOpen(font, 0, &s.dc, nullptr));
  tv::DcDrawStrokeText(&s.dc, "CA", 100, 100);
  const std::vector<DevCall> lines = s.Lines();
  ASSERT_EQ(lines.size(), 1u);
  ExpectLine(s.dc, lines[0], 100, 100, 104, 110);
}

TEST(StrokeFont, TinyTextsOnScreenAreABoxCross) {
  const std::string font = WriteFont({{0x8560, Stroke(1)}});
  struct Case {
    bool printer;
    std::size_t lines;
  };
  for (const Case& c : {Case{false, 2}, Case{true, 2 * 1}}) {
    Scene s;
    tv::DevCaps caps = s.dev.Caps();
    caps.printer = c.printer;
    s.dev.SetCaps(caps);
    ASSERT_TRUE(tv::StrokeFontOpen(font, 40, &s.dc, nullptr));
    tv::DcDrawStrokeText(&s.dc, "AA", 100, 100);
    const std::vector<DevCall> lines = s.Lines();
    ASSERT_EQ(lines.size(), c.lines);
    if (!c.printer) {
      // Box 32 long, 0.8 H = 25.6 high.
      ExpectLine(s.dc, lines[0], 100, 100, 132, 125.6);
      ExpectLine(s.dc, lines[1], 132, 100, 100, 125.6);
    } else {
      ExpectLine(s.dc, lines[1], 116, 100, 117, 110);
    }
  }
}

TEST(StrokeFont, AMissingFontFallsBackToOutlineText) {
  std::string error;
  EXPECT_FALSE(tv::StrokeFontOpen("/nonexistent/cw/stroke.fnt", 0, nullptr, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(tv::StrokeFontIsOpen());

  // A printed text: strokes with the font, one outline text without it.
  tagTEXTFORMAT format{};
  format.height = 32;
  format.width = 32;
  const std::string text = "A";
  tagTEXTATTR attr{};
  attr.pos = {100, 100};
  attr.text = text;
  const std::string font = WriteFont({{0x8560, Stroke(1)}});
  for (bool withFont : {false, true}) {
    Scene s;
    tv::DevCaps caps = s.dev.Caps();
    caps.printer = true;
    s.dev.SetCaps(caps);
    if (withFont) {
      ASSERT_TRUE(tv::StrokeFontOpen(font, 0, &s.dc, nullptr));
    }
    tv::GetAnnotationDraw().TextDraw(&attr, &format, 0, &s.dc);
    EXPECT_EQ(s.dev.Count(DevOp::Text), withFont ? 0 : 1);
    EXPECT_EQ(s.dev.Count(DevOp::Line), withFont ? 1 : 0);
  }
}

}  // namespace
