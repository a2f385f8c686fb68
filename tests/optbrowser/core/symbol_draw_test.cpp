// The symbol drawers and their helpers, checked on a recording device.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "cad/engine/recording_device.h"
#include "optbrowser/core/symbol_draw.h"
#include "optbrowser/core/symbol_split.h"
#include "opt_fixture.h"

namespace orvix {
namespace {

using tv::DevOp;

// One cell of 400 x 300 pixels on a recorder.
struct Cell {
  tv::RecordingDevice dev{400, 300};
  lm::PreviewContext pc;
  SymbolDrawOptions options;
  std::vector<std::string> text;

  explicit Cell(int kind = 1) { PrepareSymbolContext(pc, kind); }

  void Draw(int kind, std::vector<std::string> lines) {
    text = std::move(lines);
    std::vector<std::string_view> views(text.begin(), text.end());
    dev.Clear();
    DrawSymbolInCell(pc, dev, kind, views, {0, 0, 400, 300}, options);
  }
  // A device point lies within a pixel of the world point.
  void ExpectAt(tv::DevPoint d, double x, double y) const {
    const tv::DevPoint w = pc.WorldToDevice(x, y);
    EXPECT_NEAR(d.x, w.x, 1) << "x " << x;
    EXPECT_NEAR(d.y, w.y, 1) << "y " << y;
  }
  // World point of a device point (one pixel is 1 / scale).
  double X(int x) const { return pc.DeviceToWorldX(x); }
  double Y(int y) const { return pc.DeviceToWorldY(y); }
  double Px() const { return 1.0 / pc.Scale(); }
};

TEST(OptHelpers, PositionCodesAndCodedHeights) {
  int flag = -1;
  EXPECT_EQ(OptSplitPositionCode(12003, &flag), 3);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(OptSplitPositionCode(20001, &flag), 1);
  EXPECT_EQ(flag, 2);
  EXPECT_EQ(OptSplitPositionCode(5, &flag), 5);
  EXPECT_EQ(flag, 0);

  const struct {
    int v;
    double want;
  } heights[] = {{1999, 360},
                 {1998, 2 * 180 - 1},
                 {1501, 2 * 180 - 498},
                 {1500, 180 + 500},
                 // Negative values divide toward zero: no carry.
                 {-1999, -180 - 999},
                 {0, 0}};
  for (const auto& c : heights) EXPECT_DOUBLE_EQ(OptElevationY(c.v, 180, 1), c.want) << c.v;
  // Below a thousand with a multiplier: the plain product.
  EXPECT_DOUBLE_EQ(OptElevationY(300, 180, 2), 600);

  EXPECT_DOUBLE_EQ(OptPlanPositionX(2, 1, 600, 5), 5);
  EXPECT_DOUBLE_EQ(OptPlanPositionX(2, 2, 600, 5), 605);
  EXPECT_DOUBLE_EQ(OptPlanPositionX(4, 3, 600, 0), 400);
  // Fewer than two positions divide nothing.
  for (int P : {1, 0, -3}) EXPECT_DOUBLE_EQ(OptPlanPositionX(P, 3, 600, 7), 7);
  EXPECT_DOUBLE_EQ(OptElevationX(3, 3, 600, 10, 2), 620);
  EXPECT_DOUBLE_EQ(OptDepthOffset(1, 15, 6), -9);
  EXPECT_DOUBLE_EQ(OptDepthOffset(2, 15, 6), 21);

  double dx = 1, dy = 2;
  OptFlipOffset(1, 3, &dx, &dy);
  EXPECT_EQ(dx, -1);
  EXPECT_EQ(dy, -2);
  OptFlipOffset(-1, 0, &dx, &dy);  // x >= 0 on the negative side flips too
  EXPECT_EQ(dx, 1);
  OptFlipOffset(1, 0, &dx, &dy);
  EXPECT_EQ(dx, 1);
  tagBPOINT p{2, 3};
  OptScalePoint(&p, {10, 20}, 0.5);
  EXPECT_DOUBLE_EQ(p.x, 11);
  EXPECT_DOUBLE_EQ(p.y, 21.5);
}

TEST(OptHelpers, ColoursAgainstTheBackground) {
  const auto white = SymbolColoursFor(0xFFFFFF);
  EXPECT_EQ(white[2], 0x000000u);  // white on white draws black
  EXPECT_EQ(white[7], 0x0000FFu);  // red stays
  const auto black = SymbolColoursFor(0x000000);
  EXPECT_EQ(black[15], 0xFFFFFFu);
  EXPECT_EQ(black[2], 0xFFFFFFu);
}

TEST(PlanDrawer, TheLastPositionAddsTheSpan) {
  Cell c;
  c.Draw(1, {"2 door", "1 2 0 0 0 0", "999"});
  const auto lines = c.dev.Of(DevOp::Line);
  ASSERT_EQ(lines.size(), 1u);
  const auto& a = lines[0].points[0];
  const auto& b = lines[0].points[1];
  EXPECT_NEAR(c.X(std::min(a.x, b.x)), 0, c.Px());
  EXPECT_NEAR(c.X(std::max(a.x, b.x)), 600, c.Px());
  // One position only: nothing is divided, both ends stay at x.
  c.Draw(1, {"1 door", "1 2 0 0 0 0", "999"});
  const auto one = c.dev.Of(DevOp::Line);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_NEAR(c.X(one[0].points[1].x), 0, c.Px());
}

TEST(PlanDrawer, DepthOffsetFollowsTheScaledT) {
  Cell c;
  c.Draw(2, {"2 wall", "20001 10001 0 10 0 10", "995 70 25"});
  const auto lines = c.dev.Of(DevOp::Line);
  ASSERT_EQ(lines.size(), 1u);
  // s = 0.6: y = 6, T = 15; two ten-thousands add T, one subtracts it.
  c.ExpectAt(lines[0].points[0], 0, 21);
  c.ExpectAt(lines[0].points[1], 0, -9);
}

TEST(PlanDrawer, ArcLinesAndRememberedFarEnds) {
  Cell c;
  c.options.colours = SymbolColoursFor(0xFFFFFF);
  // Digit 4 draws nothing but remembers the far end; digit 8 joins the
  // two remembered ends.
  c.Draw(2, {"2 arc", "1 1 0 0 10 0 2 1 w E 90 4", "1 1 0 0 10 0 2 1 w E -90 4",
             "1 1 0 0 10 0 2 1 w E 90 8", "999"});
  EXPECT_EQ(c.dev.Count(DevOp::Arc) + c.dev.Count(DevOp::Ellipse), 0);
  const auto lines = c.dev.Of(DevOp::Line);
  ASSERT_EQ(lines.size(), 1u);
  const auto& a = lines[0].points[0];
  const auto& b = lines[0].points[1];
  EXPECT_NEAR(c.X(a.x), 0, c.Px());
  EXPECT_NEAR(c.X(b.x), 0, c.Px());
  EXPECT_NEAR(std::max(c.Y(a.y), c.Y(b.y)), 10, c.Px());
  EXPECT_NEAR(std::min(c.Y(a.y), c.Y(b.y)), -10, c.Px());

  // Digit 3: the arc and both radii.
  c.Draw(2, {"2 arc", "1 1 0 0 100 0 2 1 w E 90 3", "999"});
  EXPECT_EQ(c.dev.Count(DevOp::Arc), 1);
  EXPECT_EQ(c.dev.Count(DevOp::Line), 2);
}

TEST(PlanDrawer, KindOneStopsAtTheZeroLine) {
  Cell c;
  c.Draw(1, {"2 a", "1 2 0 0 0 0", "0", "1 2 0 20 0 20", "999"});
  EXPECT_EQ(c.dev.Count(DevOp::Line), 1);
  c.Draw(2, {"2 a", "1 2 0 0 0 0", "0", "1 2 0 20 0 20", "999"});
  EXPECT_EQ(c.dev.Count(DevOp::Line), 3);  // the "0" line repeats the first
}

TEST(PlanDrawer, ColoursLineTypesAndBadNumbers) {
  Cell c;
  const ColorRef red = c.options.colours[7];
  const ColorRef two = c.options.colours[2];
  const struct {
    const char* line;
    int lines;  // Line calls (0: skipped)
    ColorRef pen;
  } cases[] = {
      {"1 2 0 0 0 0 7 1", 1, red},  {"1 2 0 0 0 0 9999 1", 1, two},  // colour outside 0..15
      {"1 2 0 0 0 0 0 1", 1, two},  // 0 means 2
      {"1 2 0 0 0 0 -3 1", 1, two}, {"1 2 0 0 0 0 7 9", 0, 0},  // line type 9 is not drawn in plans
      {"1 2 0 nan 0 0", 0, 0},      {"1 2 0 1e999 0 0", 0, 0},      {"1 2 0 0 0 inf", 0, 0},
  };
  for (const auto& k : cases) {
    c.Draw(2, {"2 a", k.line, "999"});
    EXPECT_EQ(c.dev.Count(DevOp::Line), k.lines) << k.line;
    if (k.lines) {
      EXPECT_EQ(c.dev.Of(DevOp::Line)[0].pen.color, k.pen) << k.line;
    }
  }
}

TEST(ElevationDrawer, SLineBaseWidthAndUnit) {
  Cell c(3);
  // "S 3" with end code 999: B = 600, U = 200.  (0, 1000) -> (0, 200),
  // position 3 of 3 at x = 600, height 2000 -> 400.
  c.Draw(3, {"3 window", "S 3", "1 3 0 1000 0 2000", "999"});
  const auto lines = c.dev.Of(DevOp::Line);
  ASSERT_EQ(lines.size(), 1u);
  c.ExpectAt(lines[0].points[0], 0, 200);
  c.ExpectAt(lines[0].points[1], 600, 400);
}

TEST(ElevationDrawer, MultiplierArcsAndEmptyBounds) {
  Cell c(3);
  // A multiplier line doubles x; a circle of radius 100 about it.
  c.Draw(3, {"2 e", "700 2", "1 1 50 0 0 0 2 1 w E 100 0", "999"});
  ASSERT_EQ(c.dev.Count(DevOp::Ellipse), 1);
  const auto box = c.dev.Of(DevOp::Ellipse)[0].box;
  EXPECT_NEAR(c.X((box.left + box.right) / 2), 100, 2 * c.Px());
  EXPECT_NEAR((box.right - box.left) * c.Px(), 200, 3 * c.Px());
  // Only texts or nothing: no bounds, nothing drawn, no crash.
  c.Draw(3, {"2 e", "1 1 0 0 0 0 10000 103 w \"AB", "999"});
  EXPECT_TRUE(c.dev.calls.empty());
  c.Draw(3, {"2 e", "999"});
  EXPECT_TRUE(c.dev.calls.empty());
}

TEST(LineSymbolDrawer, TextCodeFiveField8Is103) {
  Cell c(4);
  c.options.colours = SymbolColoursFor(0xFFFFFF);
  c.Draw(4, {"1 sym", "5 0 -2 0 2 0 10000 103 w \"ABC", "995"});
  const auto runs = c.dev.Of(DevOp::GlyphRun);
  ASSERT_EQ(runs.size(), 1u);
  const tv::DevGlyphRun& run = runs[0].run;
  ASSERT_EQ(run.cells.size(), 3u);
  EXPECT_EQ(run.cells[0].code, 'A');
  EXPECT_EQ(run.cells[2].code, 'C');
  EXPECT_NEAR(run.font.lineSize, 3.2 * 0.6 * c.pc.Scale(), 1e-6);
  EXPECT_EQ(runs[0].color, c.options.colours[2]);
  // Centred on the anchor (-2 x 0.6, 0), the bottom edge on it.
  const double left = run.cells.front().x;
  const double right = run.cells.back().x + run.cells.back().advance;
  const tv::DevPoint anchor = c.pc.WorldToDevice(-1.2, 0);
  EXPECT_NEAR((left + right) / 2, anchor.x, 1.0);
  EXPECT_NEAR(run.cells[0].y, anchor.y, 1.0);
}

TEST(LineSymbolDrawer, SizeIndexAndColourLimits) {
  Cell c(4);
  for (const char* line : {"5 0 0 0 1 0 10000 99 w \"A", "5 0 0 0 1 0 10000 -7 w \"A"}) {
    c.Draw(4, {"1 s", line, "999"});
    EXPECT_EQ(c.dev.Count(DevOp::GlyphRun), 0) << line;
  }
  c.Draw(4, {"1 s", "5 0 0 0 1 0 9999 1", "999"});
  ASSERT_EQ(c.dev.Count(DevOp::Line), 1);
  EXPECT_EQ(c.dev.Of(DevOp::Line)[0].pen.color, c.options.colours[2]);
  // Codes of 100 and above draw in colour 7; 760 sets the reference only.
  c.Draw(4, {"1 s", "100 0 0 0 1 0 3 1", "760 1 1", "    # indented comment", "999"});
  ASSERT_EQ(c.dev.Count(DevOp::Line), 1);
  EXPECT_EQ(c.dev.Of(DevOp::Line)[0].pen.color, c.options.colours[7]);
}

TEST(LineSymbolDrawer, SolidPolygonFilledAndOutlined) {
  Cell c(4);
  c.options.background = 0x000000;
  // Three points, fill colour given as a decimal colour value.
  c.Draw(4, {"1 s", "1 0 0 0 4 0 3 1 w a1 0 0 0 4 255", "999"});
  const auto polys = c.dev.Of(DevOp::Polygon);
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(polys[0].points.size(), 3u);
  EXPECT_FALSE(polys[0].brush.null);
  EXPECT_EQ(polys[0].brush.color, 255u);
  EXPECT_EQ(polys[0].pen.color, c.options.colours[3]);
  EXPECT_TRUE(c.dev.brush.null);  // the hollow brush again
  // Without the fill field: the background inverted.
  c.Draw(4, {"1 s", "1 0 0 0 4 0 3 1 w A1 2 2 0 0", "999"});
  ASSERT_EQ(c.dev.Count(DevOp::Polygon), 1);
  EXPECT_EQ(c.dev.Of(DevOp::Polygon)[0].brush.color, 0xFFFFFFu);
  EXPECT_EQ(c.dev.Of(DevOp::Polygon)[0].points.size(), 3u);
  // All four values zero: a line in the fill colour.
  c.Draw(4, {"1 s", "1 0 0 0 4 0 3 1 w a1 0 0 0 0 255", "999"});
  EXPECT_EQ(c.dev.Count(DevOp::Polygon), 0);
  ASSERT_EQ(c.dev.Count(DevOp::Line), 1);
  EXPECT_EQ(c.dev.Of(DevOp::Line)[0].pen.color, 255u);
}

TEST(LineSymbolDrawer, ReferenceLinesTurnPolygonOffsets) {
  Cell c(4);
  const struct {
    const char* ref;
    const char* poly;
    std::vector<tagBPOINT> want;
  } cases[] = {
      // 765 with the reference right of the origin: (a, b) flips for x > 0.
      {"765 1 0", "1 0 1 0 3 0 2 1 w a1 0 2 0 0 255", {{1, 0}, {3, 0}, {1, -2}}},
      {"765 1 0", "1 0 -1 0 3 0 2 1 w a1 0 2 0 0 255", {{-1, 0}, {3, 0}, {-1, 2}}},
      {"765 -1 0", "1 0 0 0 3 0 2 1 w a1 0 2 0 0 255", {{0, 0}, {3, 0}, {0, -2}}},
      // 768 mirrors offsets that would pass above the reference height.
      {"768 0 1", "1 0 0 0 3 0 2 1 w a1 0 2 0 2 255", {{0, 0}, {3, 0}, {3, -2}, {0, -2}}},
      {"768 0 5", "1 0 0 0 3 0 2 1 w a1 0 2 0 2 255", {{0, 0}, {3, 0}, {3, 2}, {0, 2}}},
      // The origin line moves every point.
      {"500 120 80", "1 0 0 0 3 0 2 1 w a1 0 2 0 0 255", {{24, 16}, {27, 16}, {24, 18}}},
  };
  for (const auto& k : cases) {
    c.Draw(4, {"1 s", k.ref, k.poly, "999"});
    const auto polys = c.dev.Of(DevOp::Polygon);
    ASSERT_EQ(polys.size(), 1u) << k.ref;
    ASSERT_EQ(polys[0].points.size(), k.want.size()) << k.ref;
    for (std::size_t i = 0; i < k.want.size(); ++i)
      c.ExpectAt(polys[0].points[i], k.want[i].x, k.want[i].y);
  }
}

TEST(LineSymbolDrawer, ScreenCellsKeepAMarginPrintCellsDoNot) {
  Cell screen(4);
  screen.Draw(4, {"1 s", "1 0 0 0 1 0", "999"});
  EXPECT_DOUBLE_EQ(screen.pc.Scale(), std::min(392.0 / 24, 292.0 / 16));
  Cell print(4);
  tv::DevCaps caps = print.dev.Caps();
  caps.printer = true;
  print.dev.SetCaps(caps);
  print.Draw(4, {"1 s", "1 0 0 0 1 0", "999"});
  EXPECT_DOUBLE_EQ(print.pc.Scale(), std::min(400.0 / 24, 300.0 / 16));
}

TEST(LineSymbolDrawer, FilledDiscStaysInsideItsCircle) {
  Cell c(4);
  c.Draw(4, {"1 s", "1 0 0 0 0 0 3 1 w a2 4 0 0 0 255", "999"});
  const auto lines = c.dev.Of(DevOp::Line);
  ASSERT_GT(lines.size(), 10u);
  const tv::DevPoint centre = c.pc.WorldToDevice(0, 0);
  const double r = 4 * c.pc.Scale();
  for (const auto& l : lines) {
    EXPECT_EQ(l.pen.color, 255u);
    EXPECT_EQ(l.points[0].y, l.points[1].y);  // scan lines
    for (const auto& p : l.points) EXPECT_LE(std::hypot(p.x - centre.x, p.y - centre.y), r + 2);
  }
}

TEST(SymbolText, TrailingDotsBecomeSpacing) {
  SymbolTextSize size;
  size.height = size.width = 4;
  size.spacing = 0.5;
  // Five characters and three full-width middle dots.
  const std::string dots = "ABCDE\x81\x45\x81\x45\x81\x45";
  SymbolTextLayout l = LayoutSymbolText(dots, size);
  EXPECT_EQ(l.text, "ABCDE");
  EXPECT_TRUE(l.adjusted);
  EXPECT_DOUBLE_EQ(l.spacing, 0.5 + (4 + 0.5) * 3 / 4);
  // A final half-width dot.
  l = LayoutSymbolText("ABC\xA5", size);
  EXPECT_EQ(l.text, "ABC");
  EXPECT_DOUBLE_EQ(l.spacing, 0.5 + 2.0 / 5);
  // A trail byte 0xA5 of a double-byte character is no dot.
  l = LayoutSymbolText("A\x83\xA5", size);
  EXPECT_EQ(l.text, "A\x83\xA5");
  EXPECT_FALSE(l.adjusted);
  // Ending in a blank: left alone.
  l = LayoutSymbolText("AB\x81\x45 ", size);
  EXPECT_EQ(l.text, "AB\x81\x45 ");
  EXPECT_DOUBLE_EQ(l.spacing, 0.5);
  // Too few other characters: kept.
  l = LayoutSymbolText("A\x81\x45", size);
  EXPECT_EQ(l.text, "A\x81\x45");
  // Superscript marks set the adjusted mode.
  EXPECT_TRUE(LayoutSymbolText("m^u2", size).adjusted);
}

TEST(SymbolText, RunSizeAndBox) {
  SymbolTextSize size;
  size.height = 3;
  size.width = 4;
  double len = 0, thick = 0;
  TextRunSize(size, "AB\x8A\xBF", &len, &thick);  // two single, one double
  EXPECT_DOUBLE_EQ(len, 2 * 2 + 4);
  EXPECT_DOUBLE_EQ(thick, 3);
  size.spacing = 1;
  TextRunSize(size, "AB\x8A\xBF\rXYZ", &len, &thick);
  EXPECT_DOUBLE_EQ(len, 8 + 2);
  size.direction = 3;
  TextRunSize(size, "AB\x8A\xBF", &len, &thick);
  EXPECT_DOUBLE_EQ(len, 3 * 3 + 2 * 1);
  EXPECT_DOUBLE_EQ(thick, 4);
  TextRunSize(size, "AB", &len, &thick);
  EXPECT_DOUBLE_EQ(thick, 2);

  SymbolTextSize h;
  h.height = h.width = 2;
  SymbolText t;
  t.text = "ABCD";  // length 4
  t.anchor = {10, 10};
  const struct {
    int ha, va;
    double x0, y0;
  } cases[] = {{0, 8, 10, 10}, {6, 8, 8, 10}, {2, 8, 6, 10}, {0, 0, 10, 8}, {0, 24, 10, 9}};
  for (const auto& c : cases) {
    t.hAlign = c.ha;
    t.vAlign = c.va;
    tagBPOINT box[5];
    TextBox(t, h, box);
    EXPECT_NEAR(box[0].x, c.x0, 1e-9);
    EXPECT_NEAR(box[0].y, c.y0, 1e-9);
    EXPECT_NEAR(box[2].x, c.x0 + 4, 1e-9);
    EXPECT_NEAR(box[2].y, c.y0 + 2, 1e-9);
    EXPECT_EQ(box[4].x, box[0].x);
  }
  // Turned by 90 degrees the box stands upright, its top to the left.
  t.hAlign = 0;
  t.vAlign = 8;
  t.angle = 90;
  tagBPOINT box[5];
  TextBox(t, h, box);
  EXPECT_NEAR(box[1].y, 14, 1e-9);
  EXPECT_NEAR(box[3].x, 8, 1e-9);
}

TEST(SymbolText, DottedTextIsPlacedCharacterByCharacter) {
  Cell c(4);
  c.Draw(4, {"1 s", "5 0 0 0 1 0 10000 5 w \"ABCDE\x81\x45\x81\x45\x81\x45", "999"});
  const auto runs = c.dev.Of(DevOp::GlyphRun);
  ASSERT_EQ(runs.size(), 1u);
  ASSERT_EQ(runs[0].run.cells.size(), 5u);
  // Size 5 at s = 1: c = 5, spacing 0 + 5 * 3 / 4; single-byte step in the
  // adjusted mode: spacing + c / 2.
  const double step = (5.0 * 3 / 4 + 2.5) * c.pc.Scale();
  EXPECT_NEAR(runs[0].run.cells[1].x - runs[0].run.cells[0].x, step, 1.0);
}

TEST(SymbolDrawers, SplitPageDrawnCellByCell) {
  // A page as the split hands its symbols over: headers with blanks before
  // them, comments and empty lines inside symbols.
  const VectorLineSource src(
      test::Lines({"#建具", "3", "999", "  2   ドア 片開き", "# note", "", "1 2 0 0 0 0",
                   "995 80 30", "1 枠", "1 1 0 0 0 70 7", "999", "2 x", "1 2 0 0 0 0 2 9", "990"}));
  const SymbolSplit split = SplitSymbols(src, 1, 3);
  ASSERT_EQ(split.symbols.size(), 3u);
  Cell c;
  const int wantLines[] = {1, 1, 0};  // the last one's line type is not drawn
  for (const OptSymbol& sym : split.symbols) {
    c.Draw(1, sym.lines);
    EXPECT_EQ(c.dev.Count(DevOp::Line), wantLines[sym.index]) << sym.index;
  }
  c.Draw(1, split.symbols[0].lines);
  const auto line = c.dev.Of(DevOp::Line)[0];
  c.ExpectAt(line.points[0], 0, 0);
  c.ExpectAt(line.points[1], 600, 0);
}

TEST(SymbolDrawers, RandomAndHostileLinesNeverCrash) {
  std::mt19937 rng(7);
  const char* pieces[] = {
      "0",     "1",     "-1",         "999",         "995",         "500",   "700", "760", "768",
      "10000", "20000", "2147483647", "-2147483648", "99999999999", "1e999", "nan", "inf", "-7",
      "99",    "E",     "e",          "a1",          "a2",          "a3",    "a4",  "a5",  "a6",
      "a7",    "a9",    "\"",         "\"\x81\x45",  "S",           "s",     "#",   "^u",  "\xA5",
      "0.5",   "-360",  "360",        "1e-300",      "3.2",         "\x81"};
  for (int kind = 1; kind <= 4; ++kind) {
    Cell c(kind);
    for (int round = 0; round < 150; ++round) {
      std::vector<std::string> lines{"2147483647 name"};
      const int n = static_cast<int>(rng() % 8);
      for (int i = 0; i < n; ++i) {
        std::string l;
        const int tokens = static_cast<int>(rng() % 17);
        for (int k = 0; k < tokens; ++k) {
          if (k) l += ' ';
          l += pieces[rng() % std::size(pieces)];
        }
        lines.push_back(l);
      }
      lines.push_back(round % 3 ? "999" : "990 1e999 nan");
      c.Draw(kind, lines);
    }
    c.Draw(kind, {});
    c.Draw(kind, {"S 0"});
    c.Draw(kind, {"1 a", std::string(10 << 20, '7'), "999"});
  }
}

}  // namespace
}  // namespace orvix
