/*
 * Renders the drawing into a white RGB32 image and copies pixels between QImage and RgbPicture.
 */
#include "cad/output/qt/picture_image.h"

#include "cad/output/qt/image_device.h"

namespace tv {

bool RenderExportImage(const ExportRender& in, QImage* out) {
  *out = QImage();
  if (!PictureSizeAllowed(in.width, in.height)) return false;
  QImage image(in.width, in.height, QImage::Format_RGB32);
  if (image.isNull()) return false;
  image.fill(Qt::white);
  {
    // Only mode 2 takes the resolution into account: 4000 gives 4 pixels per mm. Otherwise one
    // pixel stands for one mm.
    const double pxPerMm = in.mode == 2 && in.resolution > 0 ? in.resolution / 1000.0 : 1.0;
    // dev works on a pointer to image, so the inner block ends it before the image is moved out.
    // When rendering fails, out keeps the null image set at the start.
    ImageDevice dev(&image, pxPerMm, pxPerMm, in.mode == 2);
    if (!RenderExportPicture(dev, in)) return false;
    dev.End();
  }
  *out = std::move(image);
  return true;
}

RgbPicture PictureFromImage(const QImage& source) {
  RgbPicture p;
  if (source.isNull()) return p;
  const QImage image = source.format() == QImage::Format_RGB32 ? source
                                                                : source.convertToFormat(QImage::Format_RGB32);
  p.width = image.width();
  p.height = image.height();
  p.pixels.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
  for (int y = 0; y < p.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    for (int x = 0; x < p.width; ++x)
      p.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)] =
          row[x] & 0xFFFFFFu;
  }
  return p;
}

QImage ImageFromPicture(const RgbPicture& p) {
  if (p.width <= 0 || p.height <= 0) return {};
  QImage image(p.width, p.height, QImage::Format_RGB32);
  if (image.isNull()) return {};
  for (int y = 0; y < p.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
    // RGB32 expects 0xFF in the top byte, which PictureFromImage strips from its pixels.
    for (int x = 0; x < p.width; ++x) row[x] = 0xFF000000u | p.At(x, y);
  }
  return image;
}

}  // namespace tv
