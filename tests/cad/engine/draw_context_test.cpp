// The drawing context: mapping with its rounding, clip window and out-codes,
// margins, the output stack, the pen cache, width tables, single-colour and
// XOR modes, and the print mapping.

#include <gtest/gtest.h>

#include "cad/engine/draw_context.h"
#include "cad/engine/line_types.h"
#include "cad/engine/recording_device.h"

namespace {

using tv::DevPoint;
using tv::DrawContext;
using tv::RecordingDevice;

// Initialises the context, then sets both rectangles before the fit, because the scale and the two
// centres are derived from them together. The null last argument asks for no outline of the clip
// window; the out-code test passes five points there instead.
void Fit(DrawContext* dc, int l, int t, int r, int b, double x1, double y1, double x2, double y2) {
  DcInit(dc, nullptr, 1.0);
  DcSetDeviceRect(dc, l, t, r, b);
  DcSetWorldWindow(dc, x1, y1, x2, y2);
  DcFitWindow(dc, nullptr);
}

TEST(DrawContextMapping, RoundsTowardTheCentre) {
  DrawContext dc;
  Fit(&dc, 0, 0, 200, 100, 0, 0, 100, 50);  // s = 2, centre (50, 25) -> (100, 50)
  EXPECT_DOUBLE_EQ(dc.mapping.s, 2.0);
  EXPECT_EQ(dc.mapping.dcx, 100);
  EXPECT_EQ(dc.mapping.dcy, 50);
  // The sum of the device rectangle's top and bottom, 0 + 100, not its height; the two agree here
  // because the top is 0.
  EXPECT_EQ(dc.mapping.devTopPlusBottom, 100);
  struct Case {
    double world;
    int dev;
  };
  // The offset from the centre gets 0.5 added and is then cut toward zero. World 0 gives -100 +
  // 0.5 = -99.5, cut to -99, so pixel 1 and not 0; 49.7 gives -0.6 + 0.5 = -0.1, cut to 0, so it
  // shares pixel 100 with 50. A plain round to nearest would fail on these two.
  const Case xs[] = {{0, 1},      {100, 200}, {50, 100}, {50.3, 101},
                     {49.7, 100}, {49.2, 99}, {-10, -19}};
  for (const Case& c : xs) EXPECT_EQ(DcWorldToDeviceX(&dc, c.world), c.dev) << c.world;
  // The same rounding with the axis turned over: world 0 is -49.5 from the centre, cut to -49, and
  // subtracting that from 50 gives 99. Rounding after the flip would move the results by a pixel.
  const Case ys[] = {{0, 99}, {50, 0}, {25, 50}, {25.3, 49}, {24.7, 50}, {24.2, 51}};
  for (const Case& c : ys) EXPECT_EQ(DcWorldToDeviceY(&dc, c.world), c.dev) << c.world;
  // Lengths use the same add-and-cut, so the sign matters: 1.25 is 2.5 + 0.5 = 3, while -1.25 is
  // -2.5 + 0.5 = -2.
  const Case lens[] = {{1.24, 2}, {1.25, 3}, {-1.25, -2}, {-1.3, -2}, {0.2, 0}};
  for (const Case& c : lens) EXPECT_EQ(DcWorldToDeviceLength(&dc, c.world), c.dev) << c.world;
  // The way back has no rounding correction: pixel 100 is the centre 50, and device y 0 is the
  // upper edge of the window.
  EXPECT_DOUBLE_EQ(DcDeviceToWorldX(&dc, 100), 50.0);
  EXPECT_DOUBLE_EQ(DcDeviceToWorldY(&dc, 0), 50.0);
  EXPECT_DOUBLE_EQ(DcDeviceToWorldLength(&dc, 5), 2.5);
  EXPECT_DOUBLE_EQ(DcWorldToDeviceLengthExact(&dc, 1.24), 2.48);
}

TEST(DrawContextMapping, ClipWindowAndOutCodes) {
  DrawContext dc;
  tagBPOINT poly[5];
  DcInit(&dc, nullptr, 1.0);
  DcSetDeviceRect(&dc, 0, 0, 200, 100);
  DcSetWorldWindow(&dc, 0, 0, 100, 50);
  DcFitWindow(&dc, poly);
  // The clip window reaches 0.5 world units beyond the world window on each side, which is one
  // pixel at 2 pixels per unit.
  EXPECT_DOUBLE_EQ(dc.mapping.clip.xmin, -0.5);
  EXPECT_DOUBLE_EQ(dc.mapping.clip.xmax, 100.5);
  EXPECT_DOUBLE_EQ(dc.mapping.clip.ymin, -0.5);
  EXPECT_DOUBLE_EQ(dc.mapping.clip.ymax, 50.5);
  EXPECT_DOUBLE_EQ(poly[0].x, -0.5);
  EXPECT_DOUBLE_EQ(poly[4].y, poly[0].y);
  struct Case {
    double x, y;
    int code;
  };
  // The bits are 1 left, 2 right, 4 below and 8 above the clip window, and a corner adds two of
  // them: (-1, -1) is 1 + 4 = 5 and (101, 51) is 2 + 8 = 10.
  const Case cases[] = {{-1, 10, 1},   {101, 10, 2}, {10, -1, 4},  {10, 51, 8}, {-1, -1, 5},
                        {101, 51, 10}, {-1, 51, 9},  {101, -1, 6}, {10, 10, 0}};
  for (const Case& c : cases) EXPECT_EQ(DcClipCode(&dc, c.x, c.y), c.code) << c.x << "," << c.y;
  tagBLINE r;
  EXPECT_TRUE(DcGetWorldClipRect(&dc, &r));
  EXPECT_DOUBLE_EQ(r.p2.x, 100.5);
  // The step divides the world window, 100 / 4 = 25; the widened clip window would give 25.25.
  EXPECT_DOUBLE_EQ(DcViewStepX(&dc, 4), 25.0);
}

TEST(DrawContextMapping, MarginsAreTwoTwoSixSix) {
  DrawContext dc;
  DcInit(&dc, nullptr, 1.0);
  DcSetDeviceRect(&dc, 0, 0, 200, 100);
  DcSetWorldWindow(&dc, 0, 0, 100, 50);
  DcFitWindowWithMargin(&dc, nullptr);
  // Left and top move in by 2, right and bottom by 6: 200 - 6 = 194 and 100 - 6 = 94.
  EXPECT_EQ(dc.mapping.dev, (tv::DevRect{2, 2, 194, 94}));
  DcFitWindowWithMargin(&dc, nullptr);  // a second fit does not shrink further
  EXPECT_EQ(dc.mapping.dev, (tv::DevRect{2, 2, 194, 94}));
}

TEST(DrawContextMapping, DeviceWithoutWidthClipsXToZero) {
  DrawContext dc;
  Fit(&dc, 0, 0, 0, 100, 0, 0, 100, 50);
  EXPECT_EQ(dc.mapping.clip.xmin, 0);
  EXPECT_EQ(dc.mapping.clip.xmax, 0);
  // The mask keeps just the left and right bits, so the y position has no say. With both limits at
  // 0, x = 0 still counts as inside and 0.1 does not.
  EXPECT_EQ(DcClipCode(&dc, 0, 10) & 3, 0);
  EXPECT_NE(DcClipCode(&dc, 0.1, 10) & 3, 0);
}

TEST(DrawContextMapping, AdjustAngleAndFrameRect) {
  DrawContext dc;
  Fit(&dc, 0, 0, 200, 100, 0, 0, 100, 50);
  EXPECT_DOUBLE_EQ(DcAdjustAngle(&dc, 30), 30);
  dc.mapping.angleSign = -1;
  // The sign turns the angle round without folding it into 0 to 360: the result is -30, not 330.
  EXPECT_DOUBLE_EQ(DcAdjustAngle(&dc, 30), -30);
  dc.mapping.axisAngleOn = 1;
  dc.mapping.axisAngle = 350;
  dc.mapping.angleSign = 1;
  // The axis angle is added and the sum folded: 30 + 350 = 380, which is 20.
  EXPECT_DOUBLE_EQ(DcAdjustAngle(&dc, 30), 20);
  dc.mapping.frameRect = {{10, 10}, {20, 20}};
  tv::DevRect r;
  EXPECT_EQ(DcGetFrameDeviceRect(&dc, &r), 1);
  // World y 20 becomes the top and y 10 the bottom: 50 + 9 = 59 and 50 + 29 = 79. The odd pixels
  // come from the same cut toward zero as in the mapping test.
  EXPECT_EQ(r, (tv::DevRect{21, 59, 41, 79}));
  dc.mapping.frameRect = {{-10, 10}, {20, 20}};
  // The left edge maps to pixel -19, outside the device, so the call returns 0 and hands back the
  // whole device rectangle instead of a clipped one.
  EXPECT_EQ(DcGetFrameDeviceRect(&dc, &r), 0);
  EXPECT_EQ(r, dc.mapping.dev);
}

TEST(DrawContextStack, PushAndPop) {
  DrawContext dc;
  DcInit(&dc, nullptr, 1.0);
  RecordingDevice a, b;
  DcPushDC(&dc, &a);
  EXPECT_EQ(dc.output.current, &a);
  DcPushDC(&dc, &b);
  EXPECT_EQ(dc.output.current, &b);
  DcPopDC(&dc);
  EXPECT_EQ(dc.output.current, &a);
  DcPopDC(&dc);
  EXPECT_EQ(dc.output.depth, 0);
  EXPECT_EQ(dc.output.current, &a);  // left as it was
  // The push returns 1 while a slot is free. On a full stack it returns 0 and leaves the depth
  // alone, so a pop matching the refused push would take off another entry.
  for (int i = 0; i < tv::DC_STACK_SLOTS; ++i) EXPECT_EQ(DcPushDC(&dc, &a), 1);
  EXPECT_EQ(DcPushDC(&dc, &b), 0);
  EXPECT_EQ(dc.output.depth, tv::DC_STACK_SLOTS);
}

TEST(DrawContextPens, CacheAndWidthTable) {
  DrawContext dc;
  Fit(&dc, 0, 0, 200, 100, 0, 0, 100, 50);
  RecordingDevice dev;
  DcPushDC(&dc, &dev);
  DcSetCopyMode(&dc);
  // Counted after the copy mode is set, so that pen changes made by that call do not enter the
  // comparison.
  const int before = dev.penChanges;
  DcSelectPen(0, 1, 0x0000FF, &dc);
  DcSelectPen(3, 1, 0x0000FF, &dc);  // same colour and width: kept
  EXPECT_EQ(dev.penChanges, before + 1);
  EXPECT_EQ(dc.pen.lineType, 3);
  DcSelectPen(0, 1, 0x00FF00, &dc);
  EXPECT_EQ(dev.penChanges, before + 2);
  EXPECT_EQ(dev.pen.color, 0x00FF00u);
  DcSelectPen(99, 1, 0x00FF00, &dc);  // a line type from nowhere draws solid
  EXPECT_EQ(dc.pen.lineType, 0);

  // A pixel entry above 0 wins over the millimetres, as in slot 2. Slot 0 is the exception: its
  // pixel value 0 stays, although 0.5 mm is given for it.
  const int px[17] = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const double mm[17] = {0.5, 0, 0, 1.5, 0.2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  DcSetWidthTable(1, &dc, px, mm);
  EXPECT_EQ(dc.pen.widthTable[0], 0);  // copied unchanged
  EXPECT_EQ(dc.pen.widthTable[1], 1);  // 0 mm -> 1
  EXPECT_EQ(dc.pen.widthTable[2], 3);
  EXPECT_EQ(dc.pen.widthTable[3], 3);  // 1.5 mm * 2 px
  EXPECT_EQ(dc.pen.widthTable[4], 1);  // 0.4 px rounds to 0 -> 1
  // Here slot 0 is converted like the others, and -1 gives the minimum of 1 pixel. Slot 2 is 2 mm
  // * 2 px = 4.
  const double mm2[17] = {-1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  DcFillWidthTableMm(mm2, &dc);
  EXPECT_EQ(dc.pen.widthTable[0], 1);
  EXPECT_EQ(dc.pen.widthTable[1], 1);
  EXPECT_EQ(dc.pen.widthTable[2], 4);
  DcSelectPen(0, 2, 0x123456, &dc);
  EXPECT_EQ(dev.pen.width, 4);
  DcSelectPen(0, 200, 0x123456, &dc);  // width index from nowhere: 1 pixel
  EXPECT_EQ(dev.pen.width, 1);
  // With widths switched off the table is bypassed: index 2 still holds 4 there, yet the pen is 1
  // pixel wide.
  dc.pen.widthsEnabled = 0;
  DcSelectPen(0, 2, 0x123456, &dc);
  EXPECT_EQ(dev.pen.width, 1);
}

TEST(DrawContextPens, SingleColourAndXor) {
  DrawContext dc;
  Fit(&dc, 0, 0, 200, 100, 0, 0, 100, 50);
  RecordingDevice dev;
  DcPushDC(&dc, &dev);
  DcBeginSingleColour(&dc, 0x0000FF);
  DcSelectPen(0, 1, 0xFF0000, &dc);
  DcSelectThinPen(&dc, 0x00FF00);
  // Both pen calls asked for other colours; between begin and end the single colour replaces them,
  // and the text colour follows it.
  EXPECT_EQ(dev.pen.color, 0x0000FFu);
  EXPECT_EQ(dev.textColor, 0x0000FFu);
  DcEndSingleColour(&dc);
  DcSelectPen(0, 1, 0xFF0000, &dc);
  EXPECT_EQ(dev.pen.color, 0xFF0000u);

  // A patterned line type is set first to show that XOR mode puts it back to solid, together with
  // a pen of colour 0 and no fill.
  dc.pen.lineType = 4;
  DcSetXorMode(&dc);
  EXPECT_EQ(dev.rop, tv::RasterOp::NotXor);
  EXPECT_EQ(dc.pen.lineType, 0);
  EXPECT_EQ(dev.pen.color, 0u);
  EXPECT_TRUE(dev.brush.null);
  DcSetCopyMode(&dc);
  EXPECT_EQ(dev.rop, tv::RasterOp::Copy);

  // What comes back is the null brush in force before the call, not the green one asked for.
  EXPECT_EQ(DcSelectBrush(&dc, 0x00FF00), tv::DC_NULL_BRUSH);
  const int changes = dev.brushChanges;
  DcSelectBrush(&dc, 0x00FF00);
  EXPECT_EQ(dev.brushChanges, changes);  // reused
  DcSelectNullBrush(&dc);
  EXPECT_TRUE(dev.brush.null);
}

TEST(DrawContextPrint, AlignmentForcedToCentreWithoutPrintArea) {
  DrawContext dc;
  DcInit(&dc, nullptr, 1.0);
  RecordingDevice dev(1000, 800);
  tv::DevCaps caps = dev.Caps();
  caps.pxPerMmX = caps.pxPerMmY = 10;
  dev.SetCaps(caps);
  DcSetDeviceRect(&dc, 0, 0, 1000, 800);
  DcSetWorldWindow(&dc, 0, 0, 100, 80);
  const tagBPOINT offset{10, 5};
  DcSetPrintDevice(&dc, &dev, &offset, 0, nullptr, nullptr);
  // The offset is in millimetres: 10 mm and 5 mm at 10 pixels per mm give 100 and 50 pixels.
  EXPECT_EQ(dc.print.devOffsetX, 100);
  EXPECT_EQ(dc.print.devOffsetY, 50);
  EXPECT_EQ(dc.print.penMultiplier, -1);
  DcSetPrintMapping(&dc, 0, 0, 0, nullptr, nullptr, 0, 0);
  EXPECT_EQ(DcWorldToDeviceX(&dc, 50), 600);  // centre of the shifted rectangle
  EXPECT_EQ(DcWorldToDeviceY(&dc, 40), 350);  // the offset moves the picture up
  EXPECT_EQ(dc.mapping.screenMode, 0);
  EXPECT_DOUBLE_EQ(dc.mapping.sx, 10);
  EXPECT_DOUBLE_EQ(dc.mapping.printRatio, 1.0);
}

TEST(DrawContextPrint, RotatedAlignmentRemap) {
  // Turning the page by 90° turns the 3 x 3 grid of alignments with it. Alignment 0, bottom left,
  // becomes 6, row 2 and column 0, which is top left; the centre, 4, stays.
  const int remap[9] = {6, 3, 0, 7, 4, 1, 8, 5, 2};
  for (int al = 0; al < 9; ++al) {
    DrawContext dc;
    DcInit(&dc, nullptr, 1.0);
    DcSetDeviceRect(&dc, 0, 0, 1000, 800);
    DcSetWorldWindow(&dc, 0, 0, 100, 80);
    tagGEOMATRIX rot;
    GeoMatrixInit(&rot);
    const tagBPOINT mid{50, 40};
    GeoMatrixRotate(&mid, 90, &rot);
    DcSetPrintDevice(&dc, nullptr, nullptr, 1, &rot, nullptr);
    DcSetPrintMapping(&dc, 1, 3, 0, nullptr, nullptr, 0, al);
    const int row = remap[al] / 3, col = remap[al] % 3;
    // Row 0 is the bottom of the page, so its device y is the largest, 800.
    const int dcx[3] = {0, 500, 1000}, dcy[3] = {800, 400, 0};
    EXPECT_EQ(dc.mapping.dcx, dcx[col]) << al;
    EXPECT_EQ(dc.mapping.dcy, dcy[row]) << al;
    // The rotated window is 80 x 100: the fit takes the smaller scale.
    EXPECT_NEAR(dc.mapping.sx, 8.0, 1e-6);
    EXPECT_NEAR(dc.mapping.sy, 8.0, 1e-6);
  }
}

TEST(DrawContextPrint, ScaleModes) {
  struct Case {
    // Read by mode: a percentage of actual size in mode 2, where 50 gives 5 px/mm, and a paper
    // size in mode 1. There the width would allow 2970 / 100 = 29.7 and the height 2100 / 80 =
    // 26.25, and the smaller is taken.
    int mode, sizeOrPercent;
    double sx, sy;
  };
  // Window 100 x 80 mm on a 1000 x 800 px device at 10 px/mm.
  const Case cases[] = {
      {0, 0, 10, 10},
      {2, 50, 5, 5},
      {3, 0, 10, 10},
      {1, 5, 2100.0 / 80, 2100.0 / 80},  // A4 landscape 297 x 210: the height fit
  };
  for (const Case& c : cases) {
    DrawContext dc;
    DcInit(&dc, nullptr, 1.0);
    RecordingDevice dev(1000, 800);
    tv::DevCaps caps = dev.Caps();
    caps.pxPerMmX = caps.pxPerMmY = 10;
    dev.SetCaps(caps);
    DcSetDeviceRect(&dc, 0, 0, 1000, 800);
    DcSetWorldWindow(&dc, 0, 0, 100, 80);
    DcSetPrintDevice(&dc, &dev, nullptr, 0, nullptr, nullptr);
    DcSetPrintMapping(&dc, 1, c.mode, 0, nullptr, nullptr, c.sizeOrPercent, 4);
    EXPECT_DOUBLE_EQ(dc.mapping.sx, c.sx) << c.mode;
    EXPECT_DOUBLE_EQ(dc.mapping.sy, c.sy) << c.mode;
  }
}

TEST(DrawContextPrint, PatternsAtActualSizeWithPrintSettings) {
  tagLINETYPE types[15]{};
  types[1].count = 2;
  types[1].lengths[0] = 2;
  types[1].lengths[1] = -1;
  DrawContext dc;
  DcInit(&dc, types, 1.0);
  RecordingDevice dev(1000, 800);
  tv::DevCaps caps = dev.Caps();
  caps.pxPerMmX = caps.pxPerMmY = 10;
  dev.SetCaps(caps);
  DcSetDeviceRect(&dc, 0, 0, 1000, 800);
  DcSetWorldWindow(&dc, 0, 0, 200, 160);  // percent 100 would be 2000 px: scale 5 px/mm
  const tv::PrintSettings settings;  // a print job is running
  DcSetPrintDevice(&dc, &dev, nullptr, 0, nullptr, &settings);
  const double widths[17] = {0.5, 0.5, 1.0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  DcSetPrintMapping(&dc, 1, 2, 0, widths, nullptr, 50, 4);
  EXPECT_DOUBLE_EQ(dc.mapping.s, 5);
  // 5 px/mm on a 10 px/mm device. Dashes and pen widths below ignore this ratio: 1.0 mm stays 10
  // pixels and does not shrink to 5.
  EXPECT_DOUBLE_EQ(dc.mapping.printRatio, 0.5);
  EXPECT_EQ(dc.lineTypes.dots[1].lengths[0], 20);  // 2 mm at actual size, 10 px/mm
  EXPECT_EQ(dc.pen.widthTable[2], 10);
  // World lengths follow the printed pixels: 20 px / 10 / 0.5 = 4 world
  // units, which the page's 5 px per unit shows as the 20 pixels.
  EXPECT_DOUBLE_EQ(dc.lineTypes.pitches[1].lengths[0], 4.0);
  EXPECT_DOUBLE_EQ(dc.mapping.printScale, 10);
}

TEST(DrawContextAbort, PollIsInstallable) {
  EXPECT_FALSE(tv::IsDrawAbortRequested());
  tv::SetDrawAbortPoll([] { return true; });
  EXPECT_TRUE(tv::IsDrawAbortRequested());
  // The poll outlives the context and the test, so it has to be taken out again; an empty function
  // means no abort is requested.
  tv::SetDrawAbortPoll({});
  EXPECT_FALSE(tv::IsDrawAbortRequested());
}

}  // namespace
