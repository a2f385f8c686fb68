// Glyph runs on the image device: IPA faces for the drawing's face names,
// glyphs scaled into their cells, vertical forms in columns, culling, and
// the face cache.

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "cad/engine/recording_device.h"
#include "cad/output/qt/glyph_fonts.h"
#include "cad/output/qt/image_device.h"
#include "platform/cp932.h"
#include "tests/cad/output/qt/gui_app.h"

namespace {

// Builds runs of character cells from UTF-8 text, paints them into small white images and judges
// the result by the pixels left behind. MakeRun lays out the cells, Draw paints a run on a fresh
// image, and InkInRunFrame turns the image back into the run's own axes, so one set of limits
// serves runs at different angles. Other tests compare whole images, read the counters of the
// shared face cache, or look at recorded calls instead of pixels. Tests that paint glyphs call
// GuiTestApp first, and those that count cache use clear the cache before their first run.
constexpr FigColor kInk = 0x000000;
constexpr double kPi = 3.14159265358979323846;

// The gap between the two ranges matters: in CP932 the bytes 0xA1 to 0xDF are one-byte katakana,
// so they must not swallow the byte after them.
bool IsLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// A run of the text (UTF-8) from `start`: two-byte characters advance
// 2 * half + gap, one-byte ones half + gap, along `angle`.
tv::DevGlyphRun MakeRun(const std::string& utf8, double x, double y, double angle, double line,
                        double half, double gap, bool vertical, std::string face = "") {
  tv::DevGlyphRun run;
  // An empty face stands for the default Gothic here, so a run with a truly empty face name cannot
  // be made through this helper.
  run.font.face = face.empty() ? cw::Utf8ToCp932("ＭＳ ゴシック") : cw::Utf8ToCp932(face);
  run.font.lineSize = line;
  run.font.halfWidth = half;
  run.angle = angle;
  run.vertical = vertical;
  const std::string s = cw::Utf8ToCp932(utf8);
  // Image y grows downward while angles turn counter-clockwise, hence the minus sign. At 270
  // degrees the step is (0, 1), so a column runs down the image.
  const double ax = std::cos(angle * kPi / 180), ay = -std::sin(angle * kPi / 180);
  for (std::size_t i = 0; i < s.size(); ++i) {
    tv::DevGlyphCell c;
    c.x = x;
    c.y = y;
    const auto b = static_cast<unsigned char>(s[i]);
    // A lead byte at the very end of the text has no partner and is taken as a one-byte code,
    // which keeps the read of the next byte within the string.
    if (IsLead(b) && i + 1 < s.size()) {
      // The increment inside the index consumes the trail byte, so the loop goes on with the next
      // character.
      c.code = static_cast<std::uint16_t>(b << 8 | static_cast<unsigned char>(s[++i]));
      c.advance = 2 * half + gap;
    } else {
      c.code = b;
      c.advance = half + gap;
    }
    // The cell keeps the position from before its own advance. With half 12 and gap 3 at 270
    // degrees, a two-byte character at (100, 100) puts the next cell at (100, 127).
    run.cells.push_back(c);
    x += c.advance * ax;
    y += c.advance * ay;
  }
  return run;
}

// The default size equals that of Draw, so that a drawn image can be compared directly with a
// blank one.
QImage Blank(int w = 400, int h = 400) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  return img;
}

QImage Draw(const tv::DevGlyphRun& run, int w = 400, int h = 400) {
  QImage img = Blank(w, h);
  tv::ImageDevice dev(&img);
  dev.SetTextColor(kInk);
  dev.GlyphRun(run);
  return img;
}

// The alpha byte is masked off, and a pixel that is even slightly off white counts, so the
// smoothed edges of glyphs are ink too.
bool Inked(const QImage& img, int x, int y) { return (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF; }

// The ink in the run's frame: its extent along the run and across it from
// the first cell's lower start corner, and how much of it lies outside the
// cells' box by more than `tolerance` pixels.
struct RunInk {
  int pixels = 0;
  int outside = 0;
  // The limits start inside out so that the first inked pixel sets all four. Without ink they stay
  // that way, so check the pixel count before trusting them.
  double u0 = 1e9, u1 = -1e9, v0 = 1e9, v1 = -1e9;
};

// The run must have at least one cell, since the first one gives the origin.
RunInk InkInRunFrame(const QImage& img, const tv::DevGlyphRun& run, double tolerance) {
  const double r = run.angle * kPi / 180;
  // The second axis is the run's direction turned a quarter counter-clockwise as seen: up the
  // image for a run at 0 degrees, to the right for a column at 270.
  const double ax = std::cos(r), ay = -std::sin(r), nx = ay, ny = -ax;
  const double x0 = run.cells.front().x, y0 = run.cells.front().y;
  double length = 0;
  for (const auto& c : run.cells) length += c.advance;
  RunInk ink;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      if (!Inked(img, x, y)) continue;
      // The half moves from the pixel's corner to its centre. For a run at 0 degrees from (50,
      // 100), pixel (60, 89) gives u = 10.5 and v = 10.5.
      const double px = x + 0.5 - x0, py = y + 0.5 - y0;
      const double u = px * ax + py * ay, v = px * nx + py * ny;
      ++ink.pixels;
      ink.u0 = std::min(ink.u0, u);
      ink.u1 = std::max(ink.u1, u);
      ink.v0 = std::min(ink.v0, v);
      ink.v1 = std::max(ink.v1, v);
      if (u < -tolerance || u > length + tolerance || v < -tolerance ||
          v > run.font.lineSize + tolerance)
        ++ink.outside;
    }
  return ink;
}

// Only the name mapping is asked, nothing is drawn. The cases cover a leading @, a full-width
// space, a Latin name, and unknown or empty names, which fall back to IPAGothic.
TEST(GlyphRun, FaceNamesOfTheDrawingMapToTheIpaFonts) {
  const struct {
    const char* face;
    const char* family;
  } cases[] = {
      {"ＭＳ ゴシック", "IPAGothic"},
      {"ＭＳ Ｐゴシック", "IPAPGothic"},
      {"ＭＳ 明朝", "IPAMincho"},
      {"ＭＳ Ｐ明朝", "IPAPMincho"},
      {"@ＭＳ 明朝", "IPAMincho"},
      {"ＭＳ　Ｐ明朝", "IPAPMincho"},
      {"MS Mincho", "IPAMincho"},
      {"Arial", "IPAGothic"},
      {"", "IPAGothic"},
      {"HG正楷書体-PRO", "IPAGothic"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tv::GlyphFamilyForFace(cw::Utf8ToCp932(c.face)).toStdString(), c.family) << c.face;
}

TEST(GlyphRun, TheInkOfARunLiesInItsCells) {
  tv::test::GuiTestApp();
  const struct {
    double angle;
    bool vertical;
    const char* face;
    double line, half;  // large glyphs are filled as outlines
  } cases[] = {
      {0, false, "ＭＳ ゴシック", 30, 12},  {30, false, "ＭＳ ゴシック", 30, 12},
      {270, true, "ＭＳ ゴシック", 30, 12}, {0, false, "ＭＳ 明朝", 30, 12},
      {210, true, "ＭＳ 明朝", 30, 12},     {90, false, "ＭＳ 明朝", 30, 12},
      {0, false, "ＭＳ ゴシック", 60, 20},  {30, false, "ＭＳ ゴシック", 60, 20},
      {270, true, "ＭＳ ゴシック", 60, 20}, {180, true, "ＭＳ ゴシック", 60, 20},
  };
  for (const auto& c : cases) {
    // Centred on the image's centre.
    const double r = c.angle * kPi / 180;
    // With half 20 the run is 3 * 43 + 3 * 23 = 198 pixels long, so starting 100 pixels back from
    // the centre keeps it inside the 400-pixel image at any angle.
    const tv::DevGlyphRun run =
        MakeRun("平面図ABC", 200 - 100 * std::cos(r), 200 + 100 * std::sin(r), c.angle, c.line,
                c.half, 3, c.vertical, c.face);
    const QImage img = Draw(run);
    if (std::getenv("GLYPH_RUN_SHOTS"))
      img.save(QString("/tmp/glyph_%1_%2_%3.png").arg(c.angle).arg(c.vertical).arg(c.line));
    const RunInk ink = InkInRunFrame(img, run, 1.0);
    const std::string what = std::to_string(c.angle) + (c.vertical ? " vertical " : " ") + c.face +
                             " " + std::to_string(c.line);
    // An empty image has no ink outside the cells either, so the amount of ink has to be settled
    // first.
    ASSERT_GT(ink.pixels, 200) << what;
    EXPECT_EQ(ink.outside, 0) << what;
    // The glyphs fill their cells: from the first cell's start to past the
    // last one's middle, and over most of the line.
    double length = 0;
    for (const auto& cell : run.cells) length += cell.advance;
    EXPECT_LT(ink.u0, 6) << what;
    // For half 12 the length is 126 and the last advance 15, so the ink must reach past 118.5.
    EXPECT_GT(ink.u1, length - run.cells.back().advance / 2) << what;
    EXPECT_GT(ink.v1 - ink.v0, 0.6 * run.font.lineSize) << what;
  }
}

// The cell is square, 2 * 20 wide on a line of 40, so a tall or wide shape comes from the glyph
// chosen and not from scaling into the cell.
TEST(GlyphRun, AColumnDrawsTheVerticalFormOfTheLongVowelMark) {
  tv::test::GuiTestApp();
  const struct {
    bool vertical;
    bool tall;
  } cases[] = {{false, false}, {true, true}};
  for (const auto& c : cases) {
    // The column runs down the image (270 degrees); the line lies along it.
    const tv::DevGlyphRun run =
        MakeRun("ー", 100, 100, c.vertical ? 270 : 0, 40, 20, 0, c.vertical);
    const QImage img = Draw(run, 200, 200);
    int x0 = 999, x1 = -1, y0 = 999, y1 = -1;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (Inked(img, x, y)) {
          x0 = std::min(x0, x);
          x1 = std::max(x1, x);
          y0 = std::min(y0, y);
          y1 = std::max(y1, y);
        }
    // A maximum still at -1 means no pixel was inked, and the extents below would be meaningless.
    ASSERT_GE(x1, 0) << c.vertical;
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    if (c.tall) {
      EXPECT_GT(h, 3 * w) << c.vertical;
    } else {
      EXPECT_GT(w, 3 * h) << c.vertical;
    }
  }
}

TEST(GlyphRun, ARunOutsideTheImageDrawsNothingAndLoadsNoFont) {
  tv::test::GuiTestApp();
  // The cache outlives a single test, so it is cleared for the zero lookups below to speak of
  // these runs alone.
  tv::ClearGlyphFaceCache();
  // One run for each way of missing the image: left, below, right, above while heading up, and
  // just off the left edge while heading left.
  const struct {
    double x, y, angle;
  } cases[] = {{-400, 100, 0}, {100, 500, 0}, {450, 100, 0}, {100, -50, 90}, {-5, 100, 180}};
  for (const auto& c : cases) {
    const tv::DevGlyphRun run = MakeRun("平面図ABC", c.x, c.y, c.angle, 30, 12, 3, false);
    const QImage img = Draw(run);
    EXPECT_EQ(img, Blank()) << c.x << "," << c.y;
  }
  EXPECT_EQ(tv::GlyphFaceCacheStats().lookups, 0);
}

TEST(GlyphRun, CellsFarOutsideTheImageLeaveTheOthersDrawn) {
  tv::test::GuiTestApp();
  // A run zoomed far in: its first cells lie millions of pixels away.
  for (double line : {30.0, 60.0}) {
    // With the underline on, the limits below also show that no line is drawn across the image
    // from the distant cells.
    for (bool underline : {false, true}) {
      tv::DevGlyphRun run = MakeRun("平面図", 0, 200, 0, line, line / 2.5, 0, false);
      run.font.underline = underline;
      run.cells[0].x = -3e7;
      run.cells[1].x = -1.5e7;
      run.cells[2].x = 150;
      const QImage img = Draw(run);
      int x0 = 999, x1 = -1;
      for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
          if (Inked(img, x, y)) x0 = std::min(x0, x), x1 = std::max(x1, x);
      ASSERT_GE(x1, 0) << line << underline;
      EXPECT_GE(x0, 149) << line << underline;
      EXPECT_LE(x1, 150 + 2 * run.font.halfWidth + 1) << line << underline;
    }
  }
}

TEST(GlyphRun, TheSecondRunOfAFaceFindsItsFontInTheCache) {
  tv::test::GuiTestApp();
  tv::ClearGlyphFaceCache();
  QImage img = Blank();
  tv::ImageDevice dev(&img);
  dev.GlyphRun(MakeRun("平面図", 10, 100, 0, 30, 12, 3, false));
  EXPECT_EQ(tv::GlyphFaceCacheStats().loads, 1);
  dev.GlyphRun(MakeRun("ABC", 10, 200, 30, 30, 12, 3, false));
  dev.GlyphRun(MakeRun("縦書き", 200, 10, 270, 30, 12, 3, true));
  // Each of the three runs looks its font up once. Their different angles and the vertical layout
  // share the one loaded font.
  EXPECT_EQ(tv::GlyphFaceCacheStats().lookups, 3);
  EXPECT_EQ(tv::GlyphFaceCacheStats().loads, 1);
  // Another style or face is a font of its own.
  tv::DevGlyphRun bold = MakeRun("ABC", 10, 300, 0, 30, 12, 3, false);
  bold.font.bold = true;
  dev.GlyphRun(bold);
  dev.GlyphRun(MakeRun("ABC", 10, 350, 0, 30, 12, 3, false, "ＭＳ 明朝"));
  EXPECT_EQ(tv::GlyphFaceCacheStats().loads, 3);
}

TEST(GlyphRun, StylesChangeTheInk) {
  tv::test::GuiTestApp();
  const tv::DevGlyphRun plain = MakeRun("HHH", 50, 100, 0, 40, 16, 4, false);
  const RunInk base = InkInRunFrame(Draw(plain), plain, 1.0);
  tv::DevGlyphRun bold = plain;
  bold.font.bold = true;
  // Bold must add more than an eighth to the ink, so a stray pixel or two does not pass for a
  // heavier style.
  EXPECT_GT(InkInRunFrame(Draw(bold), bold, 1.0).pixels, base.pixels * 9 / 8);
  tv::DevGlyphRun under = plain;
  under.font.underline = true;
  const RunInk u = InkInRunFrame(Draw(under), under, 1.0);
  EXPECT_GT(u.pixels, base.pixels);
  EXPECT_LT(u.v0, base.v0);  // below the letters' feet
  // An italic H leans: its top stands further along the run than its foot.
  tv::DevGlyphRun italic = MakeRun("I", 50, 100, 0, 40, 16, 4, false);
  italic.font.italic = true;
  const QImage img = Draw(italic);
  auto mid = [&](int y) {
    int lo = 999, hi = -1;
    for (int x = 0; x < img.width(); ++x)
      if (Inked(img, x, y)) lo = std::min(lo, x), hi = std::max(hi, x);
    return (lo + hi) / 2.0;
  };
  // The line spans rows 60 to 100, so row 72 cuts the upper part of the letter and row 90 the
  // lower part.
  EXPECT_GT(mid(72), mid(90) + 2);
}

TEST(GlyphRun, ARunDrawnTwiceInvertingLeavesTheImageAsItWas) {
  tv::test::GuiTestApp();
  const struct {
    tv::RasterOp op;
    double angle, line;
    bool vertical, bold;
  } cases[] = {
      {tv::RasterOp::Xor, 0, 30, false, false},   {tv::RasterOp::NotXor, 0, 30, false, false},
      {tv::RasterOp::Xor, 30, 30, false, false},  {tv::RasterOp::Xor, 270, 30, true, false},
      {tv::RasterOp::NotXor, 0, 60, false, true},
  };
  QImage background = Blank(300, 300);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 300; ++x)
      background.setPixel(x, y, 0xFF000000u | (x * 7919u + y * 104729u));
  for (const auto& c : cases) {
    tv::DevGlyphRun run =
        MakeRun("平面図ABC", 20, 150, c.angle, c.line, c.line / 2.5, 2, c.vertical);
    run.font.bold = c.bold;
    QImage img = background.copy();
    {
      tv::ImageDevice dev(&img);
      dev.SetTextColor(0x00FF00);
      dev.SetRasterOp(c.op);
      dev.GlyphRun(run);
      dev.End();
    }
    EXPECT_NE(img, background) << c.angle;
    {
      // The second pass has to repeat the same colour, operation and run, because only an
      // identical drawing cancels the first.
      tv::ImageDevice dev(&img);
      dev.SetTextColor(0x00FF00);
      dev.SetRasterOp(c.op);
      dev.GlyphRun(run);
    }
    EXPECT_EQ(img, background) << static_cast<int>(c.op) << " " << c.angle << " " << c.line;
  }
}

// No fonts are involved here: the recording device stores calls, so the test needs neither an
// image nor the GUI application.
TEST(GlyphRun, TheRecordingDeviceKeepsRunsAndOtherDevicesDrawTexts) {
  const tv::DevGlyphRun run = MakeRun("縦A", 100, 100, 270, 30, 12, 3, true);
  tv::RecordingDevice rec;
  rec.GlyphRun(run);
  ASSERT_EQ(rec.Count(tv::DevOp::GlyphRun), 1);
  EXPECT_EQ(rec.Of(tv::DevOp::GlyphRun)[0].run.cells, run.cells);
  EXPECT_EQ(rec.Of(tv::DevOp::GlyphRun)[0].run.font, run.font);

  // One text a cell: the two-byte character an upright column, the
  // one-byte one lying along the run.
  rec.Clear();
  tv::DrawGlyphRunAsTexts(rec, run);
  const auto texts = rec.Of(tv::DevOp::Text);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_TRUE(texts[0].text.vertical);
  // The upright character is turned back by a quarter from the run's 270 degrees, giving 0, while
  // the one-byte character below keeps the 270.
  EXPECT_NEAR(texts[0].text.angle, 0, 1e-9);
  EXPECT_EQ(texts[0].text.text, cw::Utf8ToCp932("縦"));
  EXPECT_FALSE(texts[1].text.vertical);
  EXPECT_NEAR(texts[1].text.angle, 270, 1e-9);
  EXPECT_EQ(texts[1].text.origin, (tv::DevPoint{100, 127}));
  EXPECT_EQ(texts[1].text.text, "A");
  // The text's advance is the half width of 12, without the gap of 3 that the cell's own advance
  // of 15 includes.
  EXPECT_NEAR(texts[1].text.advance, 12, 1e-9);
}

}  // namespace
