// Wheel zoom over 20 placed pictures of 24 megapixels (6000 x 4000 JPEG):
// one frame paints every picture into a 1920 x 1080 image through the
// QPainter device; the frames step in and out like a mouse wheel, from the
// whole sheet to a few pictures filling the view.  The pictures are decoded
// before the first frame (their previews and halvings are cached).  Part of
// bench_render.

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>
#include <string>

#include "cad/engine/draw_context.h"
#include "cad/model/cntr_items.h"
#include "cad/model/draw_doc.h"
#include "cad/output/qt/image_device.h"
#include "cad/output/qt/picture_items.h"

namespace {

std::string BigJpeg() {
  static const std::string bytes = [] {
    QImage img(6000, 4000, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 6000, 4000);
    g.setColorAt(0, Qt::red);
    g.setColorAt(1, Qt::blue);
    p.fillRect(img.rect(), g);
    for (int i = 0; i < 60; ++i) p.drawLine(i * 100, 0, 6000 - i * 100, 4000);
    p.end();
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG", 85);
    return out.toStdString();
  }();
  return bytes;
}

void BM_WheelZoomPictures(benchmark::State& state) {
  tv::CDrawDoc doc;
  const std::string jpeg = BigJpeg();
  // 5 x 4 pictures of 60 x 40 mm on a 420 x 297 sheet.
  for (int i = 0; i < 20; ++i) {
    const double x = 20 + (i % 5) * 78.0, y = 270 - (i / 5) * 62.0;
    auto item = std::make_unique<tv::CDrawCntrItem>(&doc, x, y);
    item->m_bytes = jpeg;
    item->m_format = tv::PictureFormat::Jpeg;
    item->UpdateFromExtent(60, 40);
    tv::DocCntrItems(doc).Add(std::move(item));
  }
  QImage image(1920, 1080, QImage::Format_RGB32);
  tv::DrawContext dc;
  DcInit(&dc, doc.m_LineTypes.data(), 1.0);
  DcSetDeviceRect(&dc, 0, 0, 1920, 1080);
  auto frame = [&](int step) {
    // 16 wheel steps in, then out again, about the sheet's centre.
    const int k = step % 32 < 16 ? step % 32 : 32 - step % 32;
    const double f = std::pow(1.2, k);
    const double hw = 210 / f, hh = 148.5 / f;
    DcSetWorldWindow(&dc, 210 - hw, 148.5 - hh, 210 + hw, 148.5 + hh);
    DcFitWindowWithMargin(&dc, nullptr);
    image.fill(Qt::white);
    tv::ImageDevice dev(&image);
    DcPushDC(&dc, &dev);
    DcSetCopyMode(&dc);
    tv::PaintImageItems(doc, dc, true);
    DcPopDC(&dc);
    dev.End();
  };
  for (int i = 0; i < 32; ++i) frame(i);  // decoded and cached before timing
  const std::uint64_t decodes = tv::PictureDecodeCount();
  int step = 0;
  for (auto _ : state) {
    frame(step++);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["decodes"] = static_cast<double>(tv::PictureDecodeCount() - decodes);
  tv::ClearPictureCache();
}

BENCHMARK(BM_WheelZoomPictures)->Unit(benchmark::kMillisecond);

}  // namespace
