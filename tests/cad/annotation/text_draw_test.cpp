/*
 * Draws short texts into a recording device and checks the recorded calls instead of pixels. A
 * Scene ties together the document, the text format, the world-to-device mapping and the device.
 * Its Text method builds and measures an attribute, so settings that change the layout go in
 * before it; the attribute then goes to a draw function. The glyph runs, lines and polygons left
 * in the device are compared with positions worked out from the 5 x 5 format with 0.5 spacing. The
 * piece test needs no drawing and reads the layout's result directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "cad/annotation/annotation_renderer.h"
#include "cad/annotation/text_layout.h"
#include "cad/engine/recording_device.h"
#include "cad/engine/stroke_font.h"
#include "cad/model/draw_doc.h"

namespace tv {
namespace {

// A 1000 x 1000 device showing world 0..100 at ten pixels per unit.
struct Scene {
  // The text display settings the layout reads through the document's plug.
  TextDisplaySettings text;
  // Takes the address of text, which is declared first and so already exists. Tests can therefore
  // change s.text after construction and the drawing still follows it.
  TextLayoutMetrics metrics{&text};
  DrawContext dc;
  RecordingDevice dev{1000, 1000};
  tagLINETYPE types[15]{};
  CDrawDoc doc;
  tagTEXTFORMAT format;
  Scene() {
    doc.SetTextMetrics(&metrics);
    DcInit(&dc, types, 1.0);
    DcSetDeviceRect(&dc, 0, 0, 1000, 1000);
    DcSetWorldWindow(&dc, 0, 0, 100, 100);
    // The fit needs both rectangles, so it follows the two calls that set them. Both are square,
    // which lets the scale be the same ten pixels in x and y.
    DcFitWindow(&dc, nullptr);
    DcPushDC(&dc, &dev);
    DcSetCopyMode(&dc);
    format.state = 1;
    // A half-width letter takes half of this width, so "AB" measures 2 x 2.5 + 0.5 = 5.5 and its
    // frame is 5 high.
    format.height = format.width = 5;
    format.spacing = 0.5;
    std::strcpy(format.font.lfFaceName, "Face");
    // Forgets whatever the setup recorded, because tests look at the first call and count calls.
    dev.Clear();
  }
  tagTEXTATTR Text(const char* s, tagBPOINT at = {10, 10}) {
    tagTEXTATTR a;
    a.text = std::string(s);
    a.pos = at;
    a.vAlign = TEXT_BOTTOM;
    // Marks a text that is not multi-line; the link underline test sets 2 for the other case.
    a.lineSpacing = -1;
    // Runs last, since the width depends on the string and the format. Changing either afterwards
    // would leave a stale width in the attribute.
    TextRecomputeWidth(&format, doc, &a);
    return a;
  }
  std::vector<DevCall> Runs() const { return dev.Of(DevOp::GlyphRun); }
  int Cells() const {
    int n = 0;
    // Sums over the runs because a change of style can spread one text over several of them.
    for (const DevCall& c : Runs()) n += static_cast<int>(c.run.cells.size());
    return n;
  }
};

TEST(TextDraw, CodesDecideWhatIsDrawn) {
  struct Case {
    const char* text;
    int cells;
    bool bold;  // the last run
  };
  const Case cases[] = {
      {"AB", 2, false},      {"^*^!", 2, false},  // codes off: '^' and '!'
      {"^*^^^!A", 1, true},  // codes on again: bold
      {"^$GA", 4, false},  // no colour code: three characters and A
      {"ABCDE^1", 5, false},
  };
  for (const Case& c : cases) {
    // A new scene for each case keeps the recorded calls of one text out of the counts of the
    // next.
    Scene s;
    const tagTEXTATTR a = s.Text(c.text);
    TextDraw(s.doc, &a, s.format, 0, &s.dc);
    EXPECT_EQ(s.Cells(), c.cells) << c.text;
    ASSERT_FALSE(s.Runs().empty()) << c.text;
    EXPECT_EQ(s.Runs().back().run.font.bold, c.bold) << c.text;
  }
}

TEST(TextDraw, ColourCodeTakesTheSwitchEntry) {
  Scene s;
  // The character after ^$ selects the entry: A stands for 10. G in the test above selects none,
  // so there the code is drawn as text.
  s.doc.m_ColorTable[10] = 0x123456;
  const tagTEXTATTR a = s.Text("^$AB");
  TextDraw(s.doc, &a, s.format, 0, &s.dc);
  ASSERT_EQ(s.Runs().size(), 1u);
  EXPECT_EQ(s.Runs()[0].color, 0x123456u);
}

TEST(TextDraw, TrailingDotsPlaceTheLastCharacterAtTheirEnd) {
  Scene s;
  // Two half-width letters, two full-width dots and three gaps: 2 x 2.5 + 2 x 5 + 3 x 0.5 = 16.5.
  const tagTEXTATTR a = s.Text("XY\x81\x45\x81\x45", {0, 10});
  EXPECT_NEAR(a.width, 16.5, 1e-9);
  TextDraw(s.doc, &a, s.format, 0, &s.dc);
  // The dots take up width but are not drawn. Y moves to the end of that width and starts at 16.5
  // - 2.5 = 14.
  ASSERT_EQ(s.Cells(), 2);
  const DevGlyphCell y = s.Runs()[0].run.cells[1];
  EXPECT_NEAR(y.x, 140, 1e-6);  // world 14
  EXPECT_NEAR(y.x + s.Runs()[0].run.font.halfWidth, 165, 1e-6);  // ends at 16.5
}

TEST(TextDraw, VerticalFormatDrawsLayoutCodesAsText) {
  Scene s;
  s.format.direction = 3;
  const tagTEXTATTR a = s.Text("^u2");
  TextDraw(s.doc, &a, s.format, 0, &s.dc);
  // The characters ^, u and 2 each become a cell, where a horizontal text would treat ^u as a
  // layout code.
  EXPECT_EQ(s.Cells(), 3);
  EXPECT_TRUE(s.Runs()[0].run.vertical);
  EXPECT_EQ(s.Runs()[0].run.font.face, "@Face");
}

TEST(TextDraw, TinyTextsAreDiagonalsAndHiddenTextsNothing) {
  {
    Scene s;
    s.text.SimpleTextDots = 60;  // 5 mm are 50 pixels here
    const tagTEXTATTR a = s.Text("AB");
    TextDraw(s.doc, &a, s.format, 0, &s.dc);
    // At 50 pixels the text is below the limit of 60, so two diagonals stand in for the glyphs.
    EXPECT_EQ(s.dev.Of(DevOp::Line).size(), 2u);
    EXPECT_TRUE(s.Runs().empty());
  }
  {
    Scene s;
    // The clip ends at world x 100 and the text starts at 200, so nothing of it can show.
    s.dc.mapping.clip = {0, 0, 100, 100};
    const tagTEXTATTR a = s.Text("AB", {200, 10});
    TextDraw(s.doc, &a, s.format, 0, &s.dc);
    EXPECT_TRUE(s.Runs().empty());
  }
}

TEST(TextDraw, FrameCrossGoesThroughTheCentreBeforeTheText) {
  Scene s;
  const tagTEXTATTR a = s.Text("AB");  // frame (10,10)-(15.5,15)
  TextDraw(s.doc, &a, s.format, 0, &s.dc, true);
  std::vector<DevCall> lines = s.dev.Of(DevOp::Line);
  ASSERT_EQ(lines.size(), 6u);  // the frame's four edges, then the cross
  // Leaves the two lines of the cross. Their common midpoint is the middle of the frame: (10 +
  // 15.5) / 2 = 12.75 and (10 + 15) / 2 = 12.5.
  lines.erase(lines.begin(), lines.begin() + 4);
  tagBPOINT centre{12.75, 12.5};
  const DevPoint c = DcWorldToDevice(&s.dc, &centre);
  for (const DevCall& l : lines) {
    EXPECT_NEAR((l.points[0].x + l.points[1].x) / 2.0, c.x, 1.0);
    EXPECT_NEAR((l.points[0].y + l.points[1].y) / 2.0, c.y, 1.0);
  }
  EXPECT_EQ(s.Cells(), 2);  // the text itself still drawn, after the cross
  EXPECT_EQ(s.dev.calls.back().op, DevOp::GlyphRun);
  // Without the snap mode: only the text.
  Scene plain;
  const tagTEXTATTR b = plain.Text("AB");
  TextDraw(plain.doc, &b, plain.format, 0, &plain.dc);
  EXPECT_TRUE(plain.dev.Of(DevOp::Line).empty());
}

TEST(TextDraw, ErasingFillsTheFrameInsteadOfDrawingGlyphs) {
  // Smoothed glyphs drawn again in the erase colour leave their edges: an
  // erased text fills its frame (with a pixel to spare) in that colour.
  Scene s;
  const tagTEXTATTR a = s.Text("AB");  // frame (10,10)-(15.5,15)
  TextDraw(s.doc, &a, s.format, 0x000000, &s.dc, false, true);
  EXPECT_TRUE(s.Runs().empty());
  const std::vector<DevCall> fills = s.dev.Of(DevOp::Polygon);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].brush.color, 0x000000u);
  tagBPOINT lo{10, 10}, hi{15.5, 15};
  const DevPoint p0 = DcWorldToDevice(&s.dc, &lo), p1 = DcWorldToDevice(&s.dc, &hi);
  for (const DevPoint& p : fills[0].points) {
    // Strict comparisons: a corner lying exactly on the frame fails, which proves the spare pixel.
    // Taking min and max keeps the check independent of the direction of the device's y axis.
    EXPECT_TRUE(p.x < std::min(p0.x, p1.x) || p.x > std::max(p0.x, p1.x));
    EXPECT_TRUE(p.y < std::min(p0.y, p1.y) || p.y > std::max(p0.y, p1.y));
  }
  // Not erasing: the characters.
  Scene plain;
  const tagTEXTATTR b = plain.Text("AB");
  TextDraw(plain.doc, &b, plain.format, 0x000000, &plain.dc);
  EXPECT_EQ(plain.Cells(), 2);
}

TEST(TextDraw, SimpleRendererDrawsCodesAsText) {
  Scene s;
  const tagTEXTATTR a = s.Text("^!A");
  TextDrawSimple(&s.dc, &a, s.doc, s.format, 0);
  EXPECT_EQ(s.Cells(), 3);
  EXPECT_FALSE(s.Runs()[0].run.font.bold);
  Scene tiny;
  tiny.text.SimpleTextDots = 60;
  // The attribute measured in the first scene can be reused, as both scenes have the same format.
  TextDrawSimple(&tiny.dc, &a, tiny.doc, tiny.format, 0);
  EXPECT_TRUE(tiny.Runs().empty());
  EXPECT_FALSE(tiny.dev.calls.empty());  // the frame's outline
}

TEST(TextDraw, EraseUnderTextFillsTheWidenedFrameFirst) {
  Scene s;
  s.text.EraseUnderText = 1;
  s.text.EraseMarginUpDown = 1;
  s.text.EraseMarginLeftRight = 2;
  const tagTEXTATTR a = s.Text("AB");  // 5.5 x 5 from (10, 10)
  TextDraw(s.doc, &a, s.format, 0, &s.dc);
  ASSERT_FALSE(s.dev.calls.empty());
  const DevCall& fill = s.dev.calls.front();
  ASSERT_EQ(fill.op, DevOp::Polygon);
  // The frame (10,10)-(15.5,15) grows by 2 to the left and right and by 1 up and down, giving
  // (8,9)-(17.5,16).
  const DevPoint lo = DcWorldToDevice(&s.dc, 8, 9), hi = DcWorldToDevice(&s.dc, 17.5, 16);
  EXPECT_EQ(fill.points[0], lo);
  EXPECT_EQ(fill.points[2], hi);
}

TEST(TextDraw, PiecesSplitAtLayoutCodesLinesAndStyles) {
  struct Case {
    const char* text;
    bool split;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"AB^!CD", true, {"AB", "CD"}},
      {"AB^!CD", false, {"ABCD"}},
      {"m^u3x", false, {"m", "3", "x"}},
      {"AB\r\nC", false, {"AB", "C"}},
  };
  // With split on, a style code starts a new piece; with it off the code is dropped and the text
  // runs on. Layout codes and line breaks separate pieces either way.
  for (const Case& c : cases) {
    Scene s;
    // TextLayoutPieces is given no format, so the scene's format has to be the one in the
    // document's own table.
    s.doc.FreeTextFormats();
    s.doc.AppendTextFormat(&s.format);
    tagFIGTEXT t;
    t.attr = s.Text(c.text, {0, 0});
    std::vector<TextPiece> pieces;
    ASSERT_TRUE(TextLayoutPieces(s.doc, t, c.split, &pieces)) << c.text;
    std::vector<std::string> got;
    for (const TextPiece& p : pieces) got.push_back(p.text.attr.text.str());
    EXPECT_EQ(got, c.pieces) << c.text;
  }
  // The run after ^! is bold and starts after "AB" (5.5 + the spacing).
  Scene s;
  s.doc.FreeTextFormats();
  s.doc.AppendTextFormat(&s.format);
  tagFIGTEXT t;
  t.attr = s.Text("AB^!CD", {0, 0});
  std::vector<TextPiece> pieces;
  ASSERT_TRUE(TextLayoutPieces(s.doc, t, true, &pieces));
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[1].format.font.lfWeight, 700);
  EXPECT_NEAR(pieces[1].text.attr.pos.x, 6, 1e-9);
  EXPECT_NEAR(pieces[1].text.attr.width, 5.5, 1e-9);
}

// A stroke font whose glyph 'A' is one stroke (index entries of three bytes,
// then point pairs: bit 7 of x pen-up, bit 7 of y the last point).
std::string WriteOneGlyphFont() {
  // The index must reach as far as the entry for A, hence k + 1 entries. Those before it stay
  // zero.
  const std::size_t k = static_cast<std::size_t>(StrokeGlyphIndex(StrokeCharToCode('A')));
  std::vector<std::uint8_t> bytes((k + 1) * 3, 0);
  // The stroke data starts right behind the index, so its offset equals the index size. It is
  // stored low byte first.
  const std::size_t at = bytes.size();
  bytes[3 * k] = static_cast<std::uint8_t>(at);
  bytes[3 * k + 1] = static_cast<std::uint8_t>(at >> 8);
  bytes[3 * k + 2] = static_cast<std::uint8_t>(at >> 16);
  for (std::uint8_t b : {0x80, 0x00, 0x0A, 0x8A}) bytes.push_back(b);
  // The process id keeps test processes running at the same time from overwriting each other's
  // font.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("cw_text_draw_font_" + std::to_string(::getpid()) + ".bin"))
                               .string();
  // The temporary stream closes at the end of this statement, so the file is complete when the
  // path is returned.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return path;
}

TEST(TextDraw, PrintingWithAStrokeFontDrawsStrokesPerPiece) {
  Scene s;
  DevCaps caps = s.dev.Caps();
  caps.printer = true;
  s.dev.SetCaps(caps);
  s.doc.FreeTextFormats();
  s.doc.AppendTextFormat(&s.format);
  const std::string font = WriteOneGlyphFont();
  // TextDraw takes no font argument, so the opened font is shared state. It is closed again before
  // the checks to keep it out of later tests.
  ASSERT_TRUE(StrokeFontOpen(font, 0, &s.dc, nullptr));
  const tagTEXTATTR a = s.Text("A^!A");
  TextDraw(s.doc, &a, s.format, 0, &s.dc);
  StrokeFontClose();
  std::filesystem::remove(font);
  EXPECT_TRUE(s.Runs().empty());
  // The bold code cuts the text into two pieces, each with one A of one stroke. The device may
  // receive a stroke as a line or as a polyline, so both are counted.
  EXPECT_EQ(s.dev.Of(DevOp::Line).size() + s.dev.Of(DevOp::Polyline).size(), 2u);
}

TEST(TextDraw, LinkUnderlineOnlyUnderSingleLineLinksOutsideGroups) {
  struct Case {
    const char* text;
    int link;
    double lineSpacing;
    std::size_t lines;
  };
  const Case cases[] = {
      {"<A HREF=\"a.tvd\">ab</A>", 0, -1, 1},
      {"<A HREF=\"a.tvd\">ab</A>", 3, -1, 0},  // in a group
      {"<A HREF=\"a.tvd\">ab</A>", 0, 2, 0},  // a multi-line text
      {"ab", 0, -1, 0},  // no link
  };
  for (const Case& c : cases) {
    Scene s;
    s.doc.FreeTextFormats();
    s.doc.AppendTextFormat(&s.format);
    tagFIGTEXT t;
    t.head.link = c.link;
    t.attr = s.Text(c.text);
    // Overrides the -1 that Text has set, so that one case can be a multi-line text.
    t.attr.lineSpacing = c.lineSpacing;
    TextDrawLinkUnderline(0, &t, s.doc, s.format, &s.dc);
    EXPECT_EQ(s.dev.Of(DevOp::Line).size(), c.lines) << c.text << " " << c.link;
  }
}

}  // namespace
}  // namespace tv
