// A dimension built by the chain builder and drawn through the entity
// drawer and the renderer into an image: its line, its filled heads and its
// value all leave ink where they belong.

#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "cad/annotation/annotation_renderer.h"
#include "cad/annotation/dim_builders.h"
#include "cad/engine/dim_settings_data.h"
#include "cad/engine/display_state.h"
#include "cad/engine/entity_draw.h"
#include "cad/model/draw_doc.h"
#include "cad/output/qt/image_device.h"
#include "tests/cad/output/qt/gui_app.h"

namespace {

constexpr FigColor kInk = 0x0000C0;
constexpr FigColor kPaper = 0xFFFFFF;
constexpr int kPixelsPerUnit = 8;

// Pixels not of the paper colour in a world rectangle.
int InkIn(const QImage& img, double x1, double y1, double x2, double y2) {
  // World y up, 100 at the top.
  const int px1 = static_cast<int>(x1 * kPixelsPerUnit),
            px2 = static_cast<int>(x2 * kPixelsPerUnit);
  const int py1 = static_cast<int>((100 - y2) * kPixelsPerUnit),
            py2 = static_cast<int>((100 - y1) * kPixelsPerUnit);
  int ink = 0;
  for (int y = std::max(py1, 0); y <= std::min(py2, img.height() - 1); ++y)
    for (int x = std::max(px1, 0); x <= std::min(px2, img.width() - 1); ++x)
      if (tv::QColorToFigColor(img.pixelColor(x, y)) != kPaper) ++ink;  // glyphs are smoothed
  return ink;
}

TEST(DimensionInView, LineHeadsAndValueAreDrawn) {
  tv::test::GuiTestApp();
  tv::CDrawDoc doc;
  doc.EnsureStandardTextFormats();
  doc.m_ColorTable[1] = kInk;
  const tv::DimSettings dims;
  tv::DimBuildEnv env(doc, dims);
  env.settings.Arrow_Type[0] = 5;  // filled arrows
  env.work.chain = {{{10, 50}, 0}, {{90, 50}, 80}};
  ASSERT_EQ(tv::DimBuildChain(env, 2, 0, 32845), 1);
  ASSERT_EQ(doc.m_Dims.Size(), 1);
  tagFIGDIM& d = doc.m_Dims[0];
  d.head.state = 1;
  d.head.color = 1;
  ASSERT_TRUE(d.value.has_value());
  EXPECT_EQ(d.value.view(), "80");

  tv::DisplayState display;
  display.crErase = display.crBackground = kPaper;
  QImage img(100 * kPixelsPerUnit, 100 * kPixelsPerUnit, QImage::Format_RGB32);
  img.fill(tv::FigColorToQColor(kPaper));
  tv::DrawContext dc;
  DcInit(&dc, doc.m_LineTypes.data(), 1.0);
  DcSetDeviceRect(&dc, 0, 0, img.width(), img.height());
  DcSetWorldWindow(&dc, 0, 0, 100, 100);
  DcFitWindow(&dc, nullptr);
  tv::AnnotationRenderer renderer(doc);
  tv::SetAnnotationDraw(&renderer);
  {
    tv::EntityDrawer drawer(doc, &display);
    tv::ImageDevice dev(&img);
    DcPushDC(&dc, &dev);
    DcSetCopyMode(&dc);
    drawer.DrawAll(&dc);
    DcPopDC(&dc);
    dev.End();
  }
  tv::SetAnnotationDraw(nullptr);

  // The dimension line.
  EXPECT_GT(InkIn(img, 30, 50, 40, 50), 0);
  // Just below the line: ink inside each head, none between them.
  EXPECT_GT(InkIn(img, 12.5, 49.75, 13, 49.75), 0);
  EXPECT_GT(InkIn(img, 87, 49.75, 87.5, 49.75), 0);
  EXPECT_EQ(InkIn(img, 30, 49.6, 70, 49.6), 0);
  // The value above the line's middle, nothing far above it.
  EXPECT_GT(InkIn(img, 40, 51, 60, 58), 20);
  EXPECT_EQ(InkIn(img, 0, 80, 100, 100), 0);
}

}  // namespace
