// Point markers on screen: the dot rule and the kind that draws nothing.

#include "cad/annotation/dim_draw.h"

#include <gtest/gtest.h>

#include "cad/annotation/annotation_renderer.h"
#include "cad/annotation/dim_geometry.h"
#include "cad/engine/dim_settings_data.h"
#include "cad/engine/recording_device.h"
#include "cad/model/draw_doc.h"

namespace tv {
namespace {

// A 1000 x 1000 device showing world 0..w at 1000 / w pixels per unit.
struct Scene {
  DrawContext dc;
  RecordingDevice dev{1000, 1000};
  tagLINETYPE types[15]{};
  CDrawDoc doc;
  explicit Scene(double w) {
    DcInit(&dc, types, 1.0);
    DcSetDeviceRect(&dc, 0, 0, 1000, 1000);
    // World and device are both square, so x and y share one scale: w = 100 gives 10 pixels per
    // unit, w = 1000 gives 1.
    DcSetWorldWindow(&dc, 0, 0, w, w);
    DcFitWindow(&dc, nullptr);
    DcPushDC(&dc, &dev);
    DcSetCopyMode(&dc);
    // Clearing comes last, so that calls recorded during the setup are not counted as drawing by
    // the tests.
    dev.Clear();
  }
};

tagFIGMARK Marker(int kind, double size) {
  tagFIGMARK m;
  m.head.state = 1;
  m.pos = {10, 10};
  m.kind = static_cast<std::uint8_t>(kind);
  m.size = size;
  return m;
}

TEST(MarkDraw, SmallMarkersBecomeDotsAndKindSevenDrawsNothing) {
  struct Case {
    const char* what;
    double world;  // world width shown in 1000 pixels
    int kind;
    double size;
    int dots;  // 4-pixel ellipses
    bool outline;  // anything else drawn
  };
  // Size 1.0 in a world of 1000 makes a circle 2.5 * 1 = 2.5 pixels, under 4, so it shrinks to a
  // dot. In a world of 100 it is 25 pixels and keeps its outline. Kind 0 counts its size once: 1 *
  // 2 = 2 pixels in a world of 500.
  const Case cases[] = {
      {"circle, 2.5 units under 4 px", 1000, 1, 1.0, 1, false},
      {"circle, 2.5 units over 4 px", 100, 1, 1.0, 0, true},
      {"square under 4 px", 1000, 2, 1.0, 1, false},
      {"cross over 4 px", 100, 6, 1.0, 0, true},
      {"dot, 1 unit under 4 px", 500, 0, 1.0, 1, false},
      {"kind 7, large", 10, 7, 1.0, 0, false},
      {"kind 7, small", 1000, 7, 1.0, 0, false},
  };
  for (const Case& c : cases) {
    Scene s(c.world);
    AnnotationRenderer r(s.doc);
    const tagFIGMARK m = Marker(c.kind, c.size);
    r.MarkDraw(0x0000FF, &m, &s.dc);
    int dots = 0, other = 0;
    for (const DevCall& call : s.dev.calls) {
      // A dot is recognised by its exact 4 x 4 box; a larger ellipse is a real outline and falls
      // under other.
      if (call.op == DevOp::Ellipse && call.box.right - call.box.left == 4 &&
          call.box.bottom - call.box.top == 4)
        ++dots;
      else ++other;
    }
    EXPECT_EQ(dots, c.dots) << c.what;
    EXPECT_EQ(other > 0, c.outline) << c.what;
  }
}

TEST(MarkDraw, OutlinesTakeTheMarkerDisplayWidth) {
  struct Case {
    const char* what;
    int kind;
    bool widthSet;
    int penWidth;  // of every stroke
  };
  const Case cases[] = {
      {"square at width 5", 2, true, 7},
      {"cross at width 5", 6, true, 7},
      {"circle at width 5", 1, true, 7},
      {"no width: thin pen", 2, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene s(100);
    int pixels[DC_WIDTHS]{};
    // Each index gets its own pixel width, so the pen tells which entry was used: index 5 gives 7.
    // The smallest entry is 2, so a pen of 1 cannot have come from the table.
    for (int i = 0; i < DC_WIDTHS; ++i) pixels[i] = i + 2;
    DcSetWidthTable(1, &s.dc, pixels, nullptr);
    AnnotationRenderer r(s.doc);
    // markerWidth is an optional hook; left unset, the strokes fall back to the thin pen.
    if (c.widthSet) r.markerWidth = [] { return 5; };
    const tagFIGMARK m = Marker(c.kind, 2.0);
    r.MarkDraw(0x0000FF, &m, &s.dc);
    // Without this check the loop below would pass when nothing was drawn.
    ASSERT_FALSE(s.dev.calls.empty());
    for (const DevCall& call : s.dev.calls) EXPECT_EQ(call.pen.width, c.penWidth);
  }
}

TEST(DimDrawHeads, FilledHeadsTakeThePrintersBackgroundWhilePrinting) {
  // Printing is switched on by a non-null printSettings pointer, so an object with nothing
  // overridden is enough.
  struct NoSettings : PrintSettings {};
  struct Case {
    const char* what;
    bool printing;
    FigColor fill;
  };
  const NoSettings printer;
  for (const Case& c : {Case{"screen: the view's", false, 0x102030},
                        Case{"print: the printer's", true, 0xFFFFFF}}) {
    SCOPED_TRACE(c.what);
    Scene s(100);
    // The device's white differs from the view's 0x102030 passed to DimDrawLinear, so the fill
    // colour shows which background was taken.
    s.dev.SetBackground(false, 0xFFFFFF);
    if (c.printing) s.dc.print.printSettings = &printer;
    tagFIGDIM d;
    d.head.state = 1;
    d.dimLine = {{10, 50}, {90, 50}};
    const DimSettings dims;
    DimPlaceArrowheadLinear(&d, 1, 7, 1, d.dimLine.p2, dims);  // a background-filled circle
    AnnotationRenderer r(s.doc);
    r.DimDrawLinear(0x0000FF, 0x102030, &d, &s.dc);
    s.dc.print.printSettings = nullptr;
    bool filled = false;
    // Strokes without a brush are passed over; the flag makes sure at least one filled shape was
    // really seen.
    for (const DevCall& call : s.dev.calls)
      if (!call.brush.null) {
        EXPECT_EQ(call.brush.color, c.fill);
        filled = true;
      }
    EXPECT_TRUE(filled);
  }
}

TEST(DimDrawPens, PrintingScalesThePensByThePenMultiplier) {
  struct NoSettings : PrintSettings {};
  struct Case {
    const char* what;
    bool printing;
    int multiplier;
    int width;  // of every stroke; width index 1 is 3 pixels
  };
  const NoSettings printer;
  // Index 1 is 3 pixels wide. Printing with multiplier 3 gives 3 * 3 = 9, a multiplier of 0 leaves
  // 3, and on screen the multiplier has no effect even though it is set.
  for (const Case& c : {Case{"screen", false, 3, 3}, Case{"print, times 3", true, 3, 9},
                        Case{"print, no multiplier", true, 0, 3}}) {
    SCOPED_TRACE(c.what);
    Scene s(100);
    int pixels[DC_WIDTHS]{};
    for (int i = 0; i < DC_WIDTHS; ++i) pixels[i] = i + 2;
    DcSetWidthTable(1, &s.dc, pixels, nullptr);
    if (c.printing) s.dc.print.printSettings = &printer;
    s.dc.print.penMultiplier = c.multiplier;
    tagFIGDIM d;
    d.head.state = 1;
    d.head.lineWidth = 1;
    d.dimLine = {{10, 50}, {90, 50}};
    tagFIGLEADER l;
    l.head.state = 1;
    l.head.lineWidth = 1;
    l.vertices = {{10, 10}, {50, 30}, {70, 30}};
    // The count is kept apart from the vertices and has to be set along with them.
    l.vertexCount = 3;
    AnnotationRenderer r(s.doc);
    r.DimDrawLinear(0x0000FF, 0xFFFFFF, &d, &s.dc);
    r.LeaderDraw(0x0000FF, 0xFFFFFF, &l, &s.dc);
    s.dc.print.printSettings = nullptr;
    s.dc.print.penMultiplier = 0;
    int strokes = 0;
    for (const DevCall& call : s.dev.calls)
      if (call.op == DevOp::Line || call.op == DevOp::Polyline) {
        EXPECT_EQ(call.pen.width, c.width);
        ++strokes;
      }
    // Guards against the width check passing with nothing drawn, as two figures were sent to the
    // device.
    EXPECT_GE(strokes, 2);
    // The table is the view's again afterwards.
    for (int i = 0; i < DC_WIDTHS; ++i) EXPECT_EQ(s.dc.pen.widthTable[i], pixels[i]);
  }
}

TEST(MarkDraw, ScreenSizeCountsTwoAndAHalfForOutlinedKinds) {
  Scene s(100);  // ten pixels per unit
  const tagFIGMARK dot = Marker(0, 1.0), circle = Marker(1, 1.0);
  // At ten pixels per unit the dot measures 1 * 10 = 10, the circle 2.5 * 1 * 10 = 25.
  EXPECT_NEAR(MarkScreenSize(&dot, &s.dc), 10, 1e-6);
  EXPECT_NEAR(MarkScreenSize(&circle, &s.dc), 25, 1e-6);
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

TEST(OverlayArrows, HeadsAtTheFlaggedEndsPointOutward) {
  struct Case {
    int ends;
    double width;
    int heads;
    double length;  // of the head along the line
  };
  // ends is a bit mask: 1 and 2 flag one end each, 3 flags both. The head length does not follow
  // the width in proportion: 1.8 gives the same 7.5 as 2, not 1.8 * 3.75 = 6.75.
  const Case cases[] = {{0, 1, 0, 0}, {1, 1, 1, 3.75}, {2, 1.8, 1, 7.5}, {3, 2, 2, 7.5}};
  const tagBLINE line{{0, 0}, {100, 0}};
  for (const Case& c : cases) {
    const std::vector<OverlayArrowShape> h =
        OverlayArrowLineShapes(line, c.ends, c.width, DimSettings{});
    ASSERT_EQ(static_cast<int>(h.size()), c.heads) << c.ends;
    for (const OverlayArrowShape& s : h) {
      ASSERT_GE(s.count, 3);
      // The back of the head lies inside the line, length away from the tip.
      const double back = s.pts[0].x;
      // The line runs along x from 0 to 100, so the tip's x tells the end. For a length of 7.5 the
      // back lies at 7.5 for a start head and at 92.5 for an end head.
      const bool atStart = s.tip.x == 0;
      EXPECT_NEAR(atStart ? back : 100 - back, c.length, 1e-9) << c.ends;
    }
  }
}

TEST(OverlayArrows, PolylineHeadsFollowTheFirstAndLastSegments) {
  // The path goes up and then right, so each head's direction shows which segment it follows: the
  // backs lie at y = 3.75 and at x = 46.25.
  const tagBPOINT pts[3] = {{0, 0}, {0, 50}, {50, 50}};
  const std::vector<OverlayArrowShape> h = OverlayArrowPolylineShapes(pts, 3, 3, 1, DimSettings{});
  ASSERT_EQ(h.size(), 2u);
  EXPECT_NEAR(h[0].pts[0].y, 3.75, 1e-9);  // up the first segment
  EXPECT_NEAR(h[1].pts[0].x, 50 - 3.75, 1e-9);  // back along the last
  Scene s(100);
  OverlayArrowPolylineDraw(pts, 3, 3, 1, 2, 0xFF, &s.dc, DimSettings{});
  // The shaft may be drawn as one polyline or as separate lines; either is accepted. The heads
  // must be exactly two polygons.
  EXPECT_FALSE(s.dev.Of(DevOp::Polyline).empty() && s.dev.Of(DevOp::Line).empty());
  EXPECT_EQ(s.dev.Of(DevOp::Polygon).size(), 2u);
}

}  // namespace
}  // namespace tv
