// Vertical text: the image device stacks the characters of a vertical line
// in an upright column, and the text drawing hands a vertical format's
// lines to the device as vertical.

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <string>

#include "cad/engine/annotation_draw.h"
#include "cad/engine/recording_device.h"
#include "cad/output/qt/image_device.h"
#include "tests/cad/output/qt/gui_app.h"

namespace {

constexpr FigColor kInk = 0xC00000;

// The bounding box of the ink pixels (w, h; 0 when there is none).
struct Extent {
  int w = 0, h = 0;
};

Extent InkExtent(const QImage& img) {
  int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (tv::QColorToFigColor(img.pixelColor(x, y)) != 0xFFFFFFu) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  return x1 < 0 ? Extent{} : Extent{x1 - x0 + 1, y1 - y0 + 1};
}

TEST(VerticalText, TheDeviceStacksTheCharactersOfAVerticalLine) {
  tv::test::GuiTestApp();
  struct Case {
    bool vertical;
    double angle;
    bool tall;  // the ink taller than twice its width; else wider than twice its height
  };
  const Case cases[] = {
      {false, 0, false},
      {true, 0, true},  // upright column, top to bottom
      {true, 90, false},  // the column turned to run to the right
      {true, 180, true},
  };
  for (const Case& c : cases) {
    QImage img(240, 240, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
      tv::ImageDevice dev(&img);
      dev.SetTextColor(kInk);
      tv::DevText t;
      t.origin = {120, 120};
      t.angle = c.angle;
      t.vertical = c.vertical;
      t.advance = 100;
      t.height = 24;
      t.font.height = 24;
      t.text = "ABCD";
      dev.Text(t);
    }
    const Extent e = InkExtent(img);
    const std::string what = std::to_string(c.vertical) + " at " + std::to_string(c.angle);
    ASSERT_GT(e.w * e.h, 0) << what;
    if (c.tall) {
      EXPECT_GT(e.h, 2 * e.w) << what;
    } else {
      EXPECT_GT(e.w, 2 * e.h) << what;
    }
  }
}

TEST(VerticalText, AVerticalFormatReachesTheDeviceAsAnUprightColumn) {
  tv::test::GuiTestApp();
  tagTEXTFORMAT format;
  format.state = 1;
  format.height = 10;
  format.width = 8;
  format.spacing = 1;
  format.direction = TEXTFORMAT_VERTICAL;
  tagTEXTATTR attr;
  attr.text = "ABCD";
  attr.pos = {50, 100};
  attr.angle = 270;  // the base line runs down: an upright column
  attr.hAlign = TEXT_LEFT;
  attr.vAlign = TEXT_BOTTOM;

  tv::DrawContext dc;
  DcInit(&dc, nullptr, 1.0);
  DcSetDeviceRect(&dc, 0, 0, 200, 200);
  DcSetWorldWindow(&dc, 0, 0, 100, 100);
  DcFitWindow(&dc, nullptr);  // 2 pixels a unit

  tv::RecordingDevice rec(200, 200);
  DcPushDC(&dc, &rec);
  tv::GetAnnotationDraw().TextDraw(&attr, &format, kInk, &dc);
  DcPopDC(&dc);
  const auto texts = rec.Of(tv::DevOp::Text);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_TRUE(texts[0].text.vertical);
  EXPECT_NEAR(texts[0].text.angle, 0, 1e-9);
  EXPECT_NEAR(texts[0].text.height, 16, 1e-9);  // the format's width across
  EXPECT_NEAR(texts[0].text.advance, 2 * (4 * 10 + 3 * 1), 1e-9);  // four cells and three gaps

  QImage img(200, 200, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    tv::ImageDevice dev(&img);
    DcPushDC(&dc, &dev);
    tv::GetAnnotationDraw().TextDraw(&attr, &format, kInk, &dc);
    DcPopDC(&dc);
  }
  const Extent e = InkExtent(img);
  EXPECT_GT(e.h, 2 * e.w);
  EXPECT_LE(e.w, 16 + 2);
  EXPECT_LE(e.h, 86 + 2);

  format.direction = TEXTFORMAT_HORIZONTAL;
  rec.Clear();
  DcPushDC(&dc, &rec);
  tv::GetAnnotationDraw().TextDraw(&attr, &format, kInk, &dc);
  DcPopDC(&dc);
  ASSERT_EQ(rec.Count(tv::DevOp::Text), 1);
  EXPECT_FALSE(rec.Of(tv::DevOp::Text)[0].text.vertical);
  EXPECT_NEAR(rec.Of(tv::DevOp::Text)[0].text.angle, 270, 1e-9);
}

}  // namespace
