// The preview renderer and the drawing of preview documents, checked on a
// recording device.
#include <gtest/gtest.h>

#include <cmath>

#include "browser/preview/pv_context.h"
#include "browser/preview/pv_draw.h"
#include "cad/engine/recording_device.h"

namespace lm {
namespace {

using tv::DevOp;
using tv::DevPoint;

// A context over a 1000 x 1000 recorder showing world 0..1000 at one pixel
// per unit (FitWindow without margin).
struct Ctx {
  tv::RecordingDevice dev{1000, 1000};
  PreviewContext pc;
  explicit Ctx(double x0 = 0, double y0 = 0, double x1 = 1000, double y1 = 1000, int w = 1000,
               int h = 1000) {
    InitBuiltinContext(pc);
    pc.SetWorldWindow({{x0, y0}, {x1, y1}});
    pc.SetDeviceRect(0, 0, w, h);
    pc.FitWindow();
    pc.PushDC(&dev);
    pc.SetCopyMode();
    dev.Clear();
  }
};

TEST(PreviewContext, MapsWithRoundedTruncation) {
  Ctx c(0, 0, 100, 100, 200, 200);  // 2 px per unit, y flipped
  EXPECT_DOUBLE_EQ(c.pc.Scale(), 2.0);
  // trunc(d + 0.5) about the centre (50, 50) at device (100, 100): left of
  // and below the centre values round towards the centre.
  EXPECT_EQ(c.pc.WorldToDeviceX(0), 1);
  EXPECT_EQ(c.pc.WorldToDeviceX(10.3), 22);
  EXPECT_EQ(c.pc.WorldToDeviceX(100), 200);
  EXPECT_EQ(c.pc.WorldToDeviceY(0), 199);
  EXPECT_EQ(c.pc.WorldToDeviceY(100), 0);
  EXPECT_EQ(c.pc.WorldToDeviceLength(1.2), 2);
  EXPECT_DOUBLE_EQ(c.pc.DeviceToWorldX(100), 50.0);
  // The visible window reaches one pixel beyond the rectangle.
  tagBLINE v;
  ASSERT_TRUE(c.pc.GetClipRect(&v));
  EXPECT_DOUBLE_EQ(v.p1.x, -0.5);
  EXPECT_DOUBLE_EQ(v.p2.x, 100.5);
  EXPECT_EQ(c.pc.OutCode(-1, 50), 1);
  EXPECT_EQ(c.pc.OutCode(101, 101), 2 | 8);
  EXPECT_EQ(c.pc.OutCode(50, -1), 4);
  // Huge world values are clamped, not overflowed.
  EXPECT_GT(c.pc.WorldToDeviceX(1e300), 1 << 29);
  EXPECT_EQ(c.pc.WorldToDeviceX(std::nan("")), 0);
}

TEST(PreviewContext, DegenerateFits) {
  PreviewContext pc;
  InitBuiltinContext(pc);
  pc.SetWorldWindow({{0, 0}, {100, 100}});
  pc.SetDeviceRect(10, 0, 10, 100);  // width 0
  pc.FitWindow();
  tagBLINE v;
  EXPECT_FALSE(pc.GetClipRect(&v));
  EXPECT_EQ(v.p1.x, 0);
  EXPECT_EQ(v.p2.x, 0);
  // A zero or NaN window shows an A4 sheet.
  for (double bad : {0.0, std::nan("")}) {
    pc.SetWorldWindow({{0, 0}, {bad, bad}});
    pc.SetDeviceRect(0, 0, 297, 210);
    pc.FitWindow();
    EXPECT_DOUBLE_EQ(pc.Scale(), 1.0);
    EXPECT_TRUE(pc.GetClipRect(&v));
  }
  // The margin moves the rectangle in by 2 and 6 pixels.
  pc.SetDeviceRect(0, 0, 100, 100);
  pc.FitWindowWithMargin();
  EXPECT_EQ(pc.DeviceRect(), (tv::DevRect{2, 2, 94, 94}));
}

TEST(PreviewContext, ClipsSegmentsByOutCodes) {
  Ctx c(0, 0, 100, 100, 100, 100);
  c.pc.DrawSegment(-50, 50, 150, 50);
  ASSERT_EQ(c.dev.Count(DevOp::Line), 1);
  const auto l = c.dev.Of(DevOp::Line)[0];
  EXPECT_EQ(l.points[0].x, 101);  // exchanged so the outside end is cut first
  EXPECT_EQ(l.points[1].x, 0);
  c.dev.Clear();
  c.pc.DrawSegment(-50, -50, -10, 200);  // wholly left
  EXPECT_EQ(c.dev.Count(DevOp::Line), 0);
}

TEST(PreviewContext, DashedDeviceLines) {
  Ctx c;
  c.pc.SetLineType(3);  // 6, -1 world = 6, -3 pixels at 1 px/unit
  ASSERT_EQ(c.pc.PatternPixels(3), (std::vector<int>{6, -3}));
  // Shorter than pattern - first dash (3): one solid line.
  c.pc.DrawDashedDeviceLine(10, 10, 12, 10);
  EXPECT_EQ(c.dev.Count(DevOp::Line), 1);
  c.dev.Clear();
  // Between P - f and P: one centred pass, dash (L + f - P) / 2 = 2.
  c.pc.DrawDashedDeviceLine(10, 10, 10, 18);
  auto lines = c.dev.Of(DevOp::Line);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].points[0], (DevPoint{10, 10}));
  EXPECT_EQ(lines[0].points[1], (DevPoint{10, 12}));
  EXPECT_EQ(lines[1].points[0], (DevPoint{10, 15}));
  EXPECT_EQ(lines[1].points[1], (DevPoint{10, 18}));
  c.dev.Clear();
  // Reversed ends draw the same parts.
  c.pc.DrawDashedDeviceLine(10, 18, 10, 10);
  EXPECT_EQ(c.dev.Of(DevOp::Line)[0].points[1], (DevPoint{10, 12}));
  c.dev.Clear();
  // 30 px: 3 passes of 9 with a first dash of (6 + 3) / 2.
  c.pc.DrawDashedDeviceLine(0, 0, 30, 0);
  EXPECT_EQ(c.dev.Count(DevOp::Line), 4);
  EXPECT_EQ(c.dev.Of(DevOp::Line)[0].points[1], (DevPoint{4, 0}));
}

TEST(PreviewContext, PolylineKeepsDashPhaseAcrossVertices) {
  Ctx c;
  c.pc.SetLineType(3);  // 6, -3 after the fit
  // Two legs; the first dash runs over the corner at (20, 100).
  const tagBPOINT pts[3] = {{0, 100}, {20, 100}, {20, 140}};
  c.pc.DrawPolyline(2, pts);
  const auto lines = c.dev.Of(DevOp::Line);
  ASSERT_GE(lines.size(), 3u);
  // A part ends exactly at the vertex and the next starts there: the dash
  // continues round the corner.
  const DevPoint corner = c.pc.WorldToDevice(20, 100);
  int endsAt = -1;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].points[1] == corner) endsAt = static_cast<int>(i);
  ASSERT_GE(endsAt, 0);
  ASSERT_LT(endsAt + 1, static_cast<int>(lines.size()));
  EXPECT_EQ(lines[endsAt + 1].points[0], corner);
  EXPECT_EQ(c.pc.LineType(), 3);  // restored afterwards
}

TEST(PreviewContext, LongDashedSegmentsOnlyWalkTheVisiblePart) {
  Ctx c;
  c.pc.SetLineType(1);  // 3, -3 pixels
  const tagBPOINT pts[3] = {{-1e12, 500}, {1e12, 500}, {1e300, -1e300}};
  c.pc.DrawPolyline(2, pts);
  const int lines = c.dev.Count(DevOp::Line);
  EXPECT_GT(lines, 150);  // 1000 pixels of 3 on, 3 off
  EXPECT_LT(lines, 200);
  for (const auto& l : c.dev.Of(DevOp::Line)) EXPECT_LE(std::abs(l.points[1].x - l.points[0].x), 3);
}

TEST(PreviewContext, DashLengthsSurviveZoomOutAndIn) {
  PreviewContext pc;
  InitBuiltinContext(pc);
  pc.SetDeviceRect(0, 0, 1000, 1000);
  pc.SetWorldWindow({{0, 0}, {1000, 1000}});
  pc.FitWindow();
  const auto first = pc.PatternLengths(4);
  pc.SetWorldWindow({{0, 0}, {100000, 100000}});
  pc.FitWindow();
  EXPECT_NE(pc.PatternLengths(4), first);  // raised to 3 pixels
  pc.SetWorldWindow({{0, 0}, {1000, 1000}});
  pc.FitWindow();
  EXPECT_EQ(pc.PatternLengths(4), first);
}

TEST(PreviewContext, ArcJustPastQuarterIsArcPlusChord) {
  Ctx c;
  c.pc.DrawArc({500, 500, 200, 0, 90.5});
  ASSERT_EQ(c.dev.Count(DevOp::Arc), 1);
  const auto arc = c.dev.Of(DevOp::Arc)[0];
  EXPECT_EQ(arc.points[1], c.pc.WorldToDevice(500, 700));  // ends at 90 degrees
  ASSERT_EQ(c.dev.Count(DevOp::Line), 1);
  EXPECT_EQ(c.dev.Of(DevOp::Line)[0].points[0], arc.points[1]);
}

TEST(PreviewContext, SmallAndHugeArcsAreChords) {
  {
    Ctx c;
    c.pc.DrawArc({500, 500, 200, 20, 10});  // 10 degrees
    EXPECT_EQ(c.dev.Count(DevOp::Arc), 0);
    EXPECT_GE(c.dev.Count(DevOp::Line), 4);
  }
  {
    // 20 degrees of a circle whose box is 33000 pixels wide.
    Ctx c(0, 0, 8000, 8000, 8000, 8000);
    c.pc.DrawArc({4000, -12000, 16500, 80, 20});
    EXPECT_EQ(c.dev.Count(DevOp::Arc), 0);
    EXPECT_GT(c.dev.Count(DevOp::Line), 100);
    EXPECT_LE(c.dev.Count(DevOp::Line), 6000);
  }
  // A whole circle goes to the device ellipse; a refused one to chords.
  Ctx c;
  c.pc.DrawArc({500, 500, 100, 0, 360});
  EXPECT_EQ(c.dev.Count(DevOp::Ellipse), 1);
  c.dev.failArcs = true;
  c.dev.Clear();
  c.pc.DrawArc({500, 500, 100, 0, 360});
  EXPECT_GT(c.dev.Count(DevOp::Line), 20);
}

TEST(PreviewContext, DashedCircleOverZeroIsSplit) {
  // The view's left edge cuts a circle round (0, 500): the part inside
  // runs from about 264 over 0 to 96 degrees and is laid as two parts.
  Ctx c;
  c.pc.SetLineType(5);  // 60, -3, 3, -3 pixels: longer than each half
  c.pc.DrawArc({0, 500, 10, 0, 360});  // clipped at x = -1: the right half
  const auto arcs = c.dev.Of(DevOp::Arc);
  ASSERT_EQ(arcs.size(), 2u);
  const DevPoint zero = c.pc.WorldToDevice(10, 500);
  EXPECT_EQ(arcs[0].points[1], zero);
  EXPECT_EQ(arcs[1].points[0], zero);
}

TEST(PreviewContext, PointDots) {
  Ctx c(0, 0, 100, 100, 100, 100);
  c.pc.DrawPointDot(50, 50);
  ASSERT_EQ(c.dev.Count(DevOp::Ellipse), 1);
  const auto e = c.dev.Of(DevOp::Ellipse)[0];
  EXPECT_EQ(e.box, (tv::DevRect{46, 46, 54, 54}));
  EXPECT_TRUE(e.brush.null);
  c.dev.Clear();
  c.pc.DrawPointDot(200, 50);
  EXPECT_EQ(c.dev.Count(DevOp::Ellipse), 0);
}

TEST(PreviewContext, PensChangeOnlyWithColourOrWidth) {
  Ctx c;
  const int before = c.dev.penChanges;
  c.pc.SelectEntityPen(0xFF, 0);
  c.pc.SelectEntityPen(0xFF, 3);
  c.pc.SelectColourPen(0xFF, 1);
  EXPECT_EQ(c.dev.penChanges, before + 1);
  c.pc.SelectEntityPen(0xFF00, 0);
  EXPECT_EQ(c.dev.penChanges, before + 2);
  c.pc.SetXorMode();
  EXPECT_EQ(c.dev.rop, tv::RasterOp::NotXor);
  // Popping the last device leaves nothing to draw into.
  c.pc.PopDC();
  EXPECT_EQ(c.pc.GetDC(), nullptr);
  c.pc.PopDC();
  EXPECT_EQ(c.pc.Depth(), 0);
}

// ---- drawing documents ----------------------------------------------------------

PvDoc OneOfEach() {
  PvDoc d;
  d.colors = PvDefaultPalette();
  d.showGroup.fill(1);
  d.showLayer.fill(1);
  PvLine l;
  l.head.layer = 3 * 16 + 1;
  l.line = {{10, 10}, {90, 10}};
  d.lines.push_back(l);
  PvCirc ci;
  ci.head.layer = 0;
  ci.arc = {50, 50, 20, 0, 360};
  d.circs.push_back(ci);
  return d;
}

TEST(PreviewDraw, HiddenGroupsOnlyWithViewLayerZero) {
  PvDoc d = OneOfEach();
  d.showGroup[3] = 0;
  for (int viewLayer : {1, 0}) {
    Ctx c(0, 0, 100, 100, 100, 100);
    PvDrawOptions o;
    o.viewLayer = viewLayer;
    DrawFigures(d, c.pc, o);
    EXPECT_EQ(c.dev.Count(DevOp::Line), viewLayer ? 1 : 0);
    EXPECT_EQ(c.dev.Count(DevOp::Ellipse), 1);
  }
}

TEST(PreviewDraw, WhiteLinesPrintBlackOnWhite) {
  PvDoc d = OneOfEach();
  d.colors[0] = 0xFFFFFF;
  d.lines[0].head.color = 0;
  PvDrawOptions o;
  o.printColour = true;
  o.substFrom = 0xFFFFFF;
  o.substTo = 0x000000;
  EXPECT_EQ(GetPrintColour(d, 0, o), 0x000000u);
  d.colors[1] = 0x0000FF;
  EXPECT_EQ(GetPrintColour(d, 1, o), 0x0000FFu);
  Ctx c(0, 0, 100, 100, 100, 100);
  DrawPrintFigures(d, c.pc, o);
  ASSERT_EQ(c.dev.Count(DevOp::Line), 1);
  EXPECT_EQ(c.dev.Of(DevOp::Line)[0].pen.color, 0x000000u);
}

PvDoc TextDoc(double height, const std::string& text, double spacing = -1) {
  PvDoc d;
  d.colors = PvDefaultPalette();
  d.showGroup.fill(1);
  d.showLayer.fill(1);
  PvTextFmt f;
  f.height = height;
  f.width = height;
  d.textFmts.push_back(f);
  PvText t;
  t.pos = {10, 50};
  t.text = text;
  t.lineSpacing = spacing;
  d.texts.push_back(t);
  return d;
}

TEST(PreviewDraw, SmallTextsAsLinesOrOmitted) {
  struct Case {
    std::string text;
    bool printing;
    int lines;
  } cases[] = {
      {"abc", false, 1},  // middle line
      {"ab\r\ncd", false, 4},  // outline
      {"abc", true, 0},  // omitted on paper
  };
  for (const Case& k : cases) {
    PvDoc d = TextDoc(2, k.text, 0);
    Ctx c(0, 0, 100, 100, 100, 100);  // 2 units = 2 px
    DrawTexts(d, c.pc, k.printing, PvDrawOptions{});
    EXPECT_EQ(c.dev.Count(DevOp::Text), 0) << k.text;
    EXPECT_EQ(c.dev.Count(DevOp::Line), k.lines) << k.text;
  }
}

TEST(PreviewDraw, ThreeLinesThreeTextsOnePitchApart) {
  PvDoc d = TextDoc(10, "one\r\ntwo\r\nthree", 5);
  Ctx c(0, 0, 100, 100, 100, 100);
  DrawTexts(d, c.pc, false, PvDrawOptions{});
  const auto texts = c.dev.Of(DevOp::Text);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].text.text, "one");
  EXPECT_EQ(texts[2].text.text, "three");
  for (int i = 1; i < 3; ++i) {
    EXPECT_EQ(texts[i].text.origin.x, texts[0].text.origin.x);
    EXPECT_EQ(texts[i].text.origin.y - texts[i - 1].text.origin.y, 15);
  }
  EXPECT_EQ(texts[0].text.font.face, kPvTextFace);
  EXPECT_EQ(texts[0].text.font.height, 10);
}

TEST(PreviewDraw, VerticalFormatUsesVerticalFace) {
  PvDoc d = TextDoc(10, "\x82\xa0\x82\xa2");
  d.textFmts[0].direction = 1;
  d.textFmts[0].width = 8;
  Ctx c(0, 0, 100, 100, 100, 100);
  DrawTexts(d, c.pc, false, PvDrawOptions{});
  const auto texts = c.dev.Of(DevOp::Text);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text.font.face, kPvVerticalFace);
  EXPECT_EQ(texts[0].text.font.height, 8);  // the format's width
  EXPECT_TRUE(texts[0].text.vertical);
}

}  // namespace
}  // namespace lm
