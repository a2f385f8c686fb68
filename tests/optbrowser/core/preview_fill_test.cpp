// The filled shapes the option-file browser adds to the preview renderer.
#include <gtest/gtest.h>

#include <cmath>

#include "browser/preview/pv_context.h"
#include "cad/engine/recording_device.h"

namespace lm {
namespace {

struct Ctx {
  tv::RecordingDevice dev{100, 100};
  PreviewContext pc;
  Ctx() {
    pc.Init(nullptr, 1);
    pc.SetWorldWindow({{0, 0}, {100, 100}});
    pc.SetDeviceRect(0, 0, 100, 100);
    pc.FitWindow();
    pc.PushDC(&dev);
    pc.SetCopyMode();
    dev.Clear();
  }
};

TEST(PreviewFill, PolygonWithFillBrushThenHollowAgain) {
  Ctx c;
  c.pc.SelectEntityPen(0x00FF00, 0);
  const double pts[] = {10, 10, 50, 10, 50, 50, 10, 50, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6};
  c.pc.FillPolygon(0x0000FF, 10, pts);  // at most 8 points are taken
  const auto polys = c.dev.Of(tv::DevOp::Polygon);
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(polys[0].points.size(), 8u);
  EXPECT_EQ(polys[0].points[0], c.pc.WorldToDevice(10, 10));
  EXPECT_FALSE(polys[0].brush.null);
  EXPECT_EQ(polys[0].brush.color, 0x0000FFu);
  EXPECT_EQ(polys[0].pen.color, 0x00FF00u);  // outlined with the current pen
  EXPECT_TRUE(c.dev.brush.null);
  EXPECT_EQ(c.pc.BrushColour(), PreviewContext::kNullBrush);
  // A point that is not finite draws nothing.
  const double bad[] = {0, 0, 1, 1, std::nan(""), 2};
  c.pc.FillPolygon(0x0000FF, 3, bad);
  EXPECT_EQ(c.dev.Count(tv::DevOp::Polygon), 1);
}

TEST(PreviewFill, BrushIsKeptForTheSameColour) {
  Ctx c;
  const int before = c.dev.brushChanges;
  c.pc.SelectFillBrush(0x123456);
  c.pc.SelectFillBrush(0x123456);
  EXPECT_EQ(c.dev.brushChanges, before + 1);
  EXPECT_EQ(c.dev.brush.color, 0x123456u);
  c.pc.SelectFillBrush(PreviewContext::kNullBrush);
  EXPECT_TRUE(c.dev.brush.null);
  // A mode change drops the brush: the next selection sets it again.
  c.pc.SelectFillBrush(0x123456);
  c.pc.SetCopyMode();
  EXPECT_TRUE(c.dev.brush.null);
  c.pc.SelectFillBrush(0x123456);
  EXPECT_FALSE(c.dev.brush.null);
}

TEST(PreviewFill, SolidColourPenIsSolidAndThin) {
  Ctx c;
  c.pc.SelectEntityPen(0x111111, 3);
  c.pc.SelectPen(0x111111, 4);
  c.pc.SelectSolidColourPen(0x00AA00);
  EXPECT_EQ(c.pc.LineType(), 0);
  EXPECT_EQ(c.pc.PenWidth(), 1);
  EXPECT_EQ(c.dev.pen.color, 0x00AA00u);
  EXPECT_EQ(c.dev.pen.style, tv::PenStyle::Solid);
}

}  // namespace
}  // namespace lm
