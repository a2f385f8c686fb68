// Painting of placed pictures through the QPainter device: placement on the
// device, the side of the drawing, cut to the image, a picture that cannot
// be decoded, and the cache of decoded pictures.

#include "cad/output/qt/picture_items.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <memory>
#include <string>

#include "cad/engine/draw_context.h"
#include "cad/model/draw_doc.h"
#include "cad/output/qt/image_device.h"
#include "tests/cad/output/qt/gui_app.h"

namespace tv {
namespace {

std::string Png(QColor colour, int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(colour);
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  return out.toStdString();
}

CDrawCntrItem* Add(CDrawDoc& doc, const std::string& bytes, double x1, double y2, double w,
                   double h, int behind) {
  auto item = std::make_unique<CDrawCntrItem>(&doc, x1, y2);
  item->m_bytes = bytes;
  item->m_format = PictureFormatOfBytes(bytes);
  item->m_bBehind = static_cast<std::int16_t>(behind);
  item->UpdateFromExtent(w, h);
  return DocCntrItems(doc).Add(std::move(item));
}

// A 200 x 100 image showing the world 0..200 x 0..100 one pixel a unit.
struct Canvas {
  QImage image{200, 100, QImage::Format_RGB32};
  DrawContext dc;
  Canvas() {
    DcInit(&dc, nullptr, 1.0);
    DcSetDeviceRect(&dc, 0, 0, 200, 100);
    DcSetWorldWindow(&dc, 0, 0, 200, 100);
    DcFitWindow(&dc, nullptr);
    image.fill(Qt::white);
  }
  void Paint(const CDrawDoc& doc, bool behind) {
    ImageDevice dev(&image);
    DcPushDC(&dc, &dev);
    DcSetCopyMode(&dc);
    PaintImageItems(doc, dc, behind);
    DcPopDC(&dc);
    dev.End();
  }
  QRgb At(double x, double y) const {
    const DevPoint p = DcWorldToDevice(&dc, x, y);
    return image.pixel(p.x, p.y);
  }
};

TEST(PictureItems, EachSideInItsPlace) {
  test::GuiTestApp();
  ClearPictureCache();
  CDrawDoc doc;
  Add(doc, Png(Qt::red, 8, 4), 10, 90, 40, 20, 1);  // behind: 10..50 x 70..90
  Add(doc, Png(QColor(0, 0, 255, 0), 4, 4), 150, 50, 30, 30, 0);  // in front, transparent
  Canvas c;
  c.Paint(doc, true);
  EXPECT_EQ(qRgb(255, 0, 0), c.At(30, 80));
  EXPECT_EQ(qRgb(255, 255, 255), c.At(60, 80));
  EXPECT_EQ(qRgb(255, 255, 255), c.At(160, 40));  // the front one not yet
  c.Paint(doc, false);
  EXPECT_EQ(qRgb(255, 255, 255), c.At(160, 40));  // transparent: over white
  const std::uint64_t decodes = PictureDecodeCount();
  c.Paint(doc, true);
  c.Paint(doc, false);
  EXPECT_EQ(decodes, PictureDecodeCount());  // cached
}

TEST(PictureItems, PartlyOutsideAndUndecodable) {
  test::GuiTestApp();
  CDrawDoc doc;
  // Reaches beyond the left and top edges.
  Add(doc, Png(Qt::green, 10, 10), -50, 150, 100, 100, 1);
  // Bytes that are no picture: its frame with the diagonals.
  CDrawCntrItem* bad = Add(doc, "\x89PNG\r\n\x1A\n garbage", 120, 60, 40, 40, 1);
  bad->m_dNaturalWidth = 40;
  Canvas c;
  c.Paint(doc, true);
  EXPECT_EQ(qRgb(0, 255, 0), c.At(10, 90));
  EXPECT_EQ(qRgb(0, 255, 0), c.At(45, 55));
  EXPECT_EQ(qRgb(255, 255, 255), c.At(60, 40));
  EXPECT_NE(qRgb(255, 255, 255), c.At(130, 60));  // its frame
  EXPECT_EQ(qRgb(255, 255, 255), c.At(130, 45));
  // Nothing to paint on the other side.
  Canvas d;
  d.Paint(doc, false);
  EXPECT_EQ(qRgb(255, 255, 255), d.At(10, 90));
}

TEST(PictureItems, ExtentOfAPictureAt96AndAtItsOwnResolution) {
  test::GuiTestApp();
  double w = 0, h = 0;
  ASSERT_TRUE(DecodePictureExtent(PictureFormat::Png, Png(Qt::red, 96, 48), &w, &h));
  EXPECT_NEAR(25.4, w, 0.01);
  EXPECT_NEAR(12.7, h, 0.01);
  QImage img(300, 150, QImage::Format_RGB32);
  img.fill(Qt::blue);
  img.setDotsPerMeterX(11811);  // 300 dpi
  img.setDotsPerMeterY(11811);
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  ASSERT_TRUE(DecodePictureExtent(PictureFormat::Png, out.toStdString(), &w, &h));
  EXPECT_NEAR(25.4, w, 0.05);
  EXPECT_NEAR(12.7, h, 0.05);
  EXPECT_FALSE(DecodePictureExtent(PictureFormat::Gif, "GIF89a", &w, &h));
}

}  // namespace
}  // namespace tv
