// The text renderer's glyph runs on the image device: the ink of a text
// stays inside its frame.

#include <gtest/gtest.h>

#include <QImage>
#include <QPolygonF>
#include <algorithm>
#include <cstring>
#include <string>

#include "cad/annotation/annotation_renderer.h"
#include "cad/annotation/text_layout.h"
#include "cad/model/draw_doc.h"
#include "cad/output/qt/image_device.h"
#include "tests/cad/output/qt/gui_app.h"

namespace {

// Draws one centred text at several angles and directions, builds its frame from the same
// attributes and checks every inked pixel against it. The width has to be recomputed before either
// step, since the frame is built from attr.width. Frame corners go through the same DrawContext as
// the text, so both are compared in device pixels.
constexpr FigColor kInk = 0x000000;

TEST(TextInk, TheInkOfAJapaneseTextLiesInItsFrame) {
  tv::test::GuiTestApp();
  struct Case {
    double angle;
    int direction;
  };
  const Case cases[] = {{0, 0}, {30, 0}, {270, 3}};
  for (const Case& c : cases) {
    tv::CDrawDoc doc;
    tagTEXTFORMAT format;
    format.state = 1;
    format.height = format.width = 10;
    format.spacing = 1;
    format.direction = static_cast<std::uint8_t>(c.direction);
    std::strcpy(format.font.lfFaceName, "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e");
    tagTEXTATTR attr;
    attr.text = std::string(
        "\x95\xbd\x96\xca\x90\x7d"
        "ABC");  // 平面図ABC
    attr.pos = {50, 50};
    attr.angle = c.angle;
    attr.vAlign = TEXT_MIDDLE;
    attr.hAlign = TEXT_CENTER;
    attr.lineSpacing = -1;
    tv::TextRecomputeWidth(&format, doc, &attr);

    tv::DrawContext dc;
    DcInit(&dc, nullptr, 1.0);
    DcSetDeviceRect(&dc, 0, 0, 400, 400);
    DcSetWorldWindow(&dc, 0, 0, 100, 100);
    DcFitWindow(&dc, nullptr);  // 4 pixels a unit
    QImage img(400, 400, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
      // The inner scope ends the device's life before the pixels are read.
      tv::ImageDevice dev(&img);
      DcPushDC(&dc, &dev);
      tv::TextDraw(doc, &attr, format, kInk, &dc);
      DcPopDC(&dc);
    }
    tagBPOINT frame[5];
    tv::TextBuildFrame(attr.angle, attr.width, 10, attr.hAlign, attr.pos, attr.vAlign, frame);
    QPolygonF poly;
    // Four corners are enough, as containsPoint closes the polygon itself.
    for (int i = 0; i < 4; ++i) {
      const tv::DevPoint p = DcWorldToDevice(&dc, &frame[i]);
      poly << QPointF(p.x, p.y);
    }
    int ink = 0, outside = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        if (tv::QColorToFigColor(img.pixelColor(x, y)) == 0xFFFFFFu) continue;
        ++ink;
        bool near = false;  // within one pixel of the frame
        // Tests the pixel's centre and its eight neighbours, stopping at the first inside, so
        // rounding of the corners and edge smoothing are tolerated.
        for (int dy = -1; dy <= 1 && !near; ++dy)
          for (int dx = -1; dx <= 1 && !near; ++dx)
            near = poly.containsPoint(QPointF(x + 0.5 + dx, y + 0.5 + dy), Qt::OddEvenFill);
        if (!near) ++outside;
      }
    // Guards the next check, which a blank image would also pass.
    EXPECT_GT(ink, 200) << c.angle;
    EXPECT_EQ(outside, 0) << c.angle;
  }
}

}  // namespace
