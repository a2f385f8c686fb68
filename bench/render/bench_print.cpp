// Printing an A1 drawing of 100 000 entities at 600 dpi through the print
// renderer: the vector path into a PDF file (the printer's PDF engine) and
// the raster path (a page image at the capped precision, 30 % for a page
// this wide) drawn onto the PDF page.  Peak resident memory is reported
// as a counter (VmHWM, kB).
//
// bench/render/compare_librecad.sh times LibreCAD's dxf2pdf on a drawing of
// the same kind.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "cad/engine/entity_draw.h"
#include "cad/engine/print_render.h"
#include "cad/model/record_ops.h"
#include "cad/output/qt/painter_device.h"

namespace {

// Measures rendering one large random drawing onto a PDF page, either directly or by way of a page
// image. MakeA1 builds the drawing once per benchmark, and PrintA1 renders it in every pass with
// the same drawer. Both paths map the same sheet window in millimetres and differ in the device
// rectangle and resolution given to the renderer. Creating and finishing the PDF is part of each
// timed pass.
constexpr int kPrintLines = 80000;
constexpr int kPrintArcs = 20000;
constexpr double kA1W = 841, kA1H = 594;
constexpr int kDpi = 600;

struct Rand {
  std::uint64_t s = 4242;
  double Next() {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(s >> 11) / static_cast<double>(1ULL << 53);
  }
};

std::unique_ptr<tv::CDrawDoc> MakeA1() {
  auto doc = std::make_unique<tv::CDrawDoc>();
  doc->m_ColorTable[1] = 0x000000;
  doc->m_ColorTable[2] = 0xC00000;
  // Pens 1 to 16 run from 0.18 to 0.93 mm; the lines below use the first four, 0.18 to 0.33 mm.
  for (int i = 1; i < 17; ++i) doc->m_WidthMm[static_cast<std::size_t>(i)] = 0.13 + 0.05 * i;
  doc->m_WidthPx.fill(0);
  Rand r;
  for (int i = 0; i < kPrintLines; ++i) {
    tagFIGLINE l;
    FigInitLine(&l);
    l.head.color = 1;
    l.head.lineWidth = static_cast<std::uint8_t>(1 + i % 4);
    l.head.subfig = 0;
    const double x = r.Next() * kA1W, y = r.Next() * kA1H;
    // The end lies within 20 mm of the start along each axis, so lines near the edge can leave the
    // sheet.
    l.line = {{x, y}, {x + (r.Next() - 0.5) * 40, y + (r.Next() - 0.5) * 40}};
    doc->m_Lines.Append(l);
  }
  for (int i = 0; i < kPrintArcs; ++i) {
    tagFIGCIRC c;
    FigInitHead(&c.head);
    c.head.color = 2;
    c.head.lineWidth = 2;
    c.head.subfig = 0;
    // The radius is 1 to 21 mm, the start angle 0 to 360 degrees and the sweep 20 to 320.
    c.circ = {r.Next() * kA1W, r.Next() * kA1H, 1 + r.Next() * 20, r.Next() * 360,
              20 + r.Next() * 300};
    doc->m_Circles.Append(c);
  }
  return doc;
}

// VmHWM is the peak of the whole process so far, so a benchmark that runs later also reports
// memory reached by earlier ones. The result is 0 where the file or the entry does not exist.
long PeakRssKb() {
  std::ifstream f("/proc/self/status");
  std::string key;
  while (f >> key) {
    if (key == "VmHWM:") {
      long kb = 0;
      f >> kb;
      return kb;
    }
    std::string rest;
    std::getline(f, rest);
  }
  return 0;
}

void PrintA1(benchmark::State& state, bool raster) {
  auto doc = MakeA1();
  tv::EntityDrawer drawer(*doc);
  QTemporaryDir dir;
  tv::PrintRenderEnv env;
  for (auto _ : state) {
    QPdfWriter pdf(dir.filePath(QStringLiteral("a1.pdf")));
    // Resolution, size, orientation and margins are set before the painter starts, so the width
    // and height read below belong to this page, about 19 866 by 14 031 pixels.
    pdf.setResolution(kDpi);
    pdf.setPageSize(QPageSize(QPageSize::A1));
    pdf.setPageOrientation(QPageLayout::Landscape);
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&pdf);
    const int w = painter.device()->width(), h = painter.device()->height();
    tv::PrintPageSetup page;
    page.window = {{0, 0}, {kA1W, kA1H}};
    if (!raster) {
      page.deviceRect = {0, 0, w, h};
      // 600 dpi divided by 25.4 gives about 23.6 pixels per millimetre.
      tv::PainterDevice device(&painter, true, kDpi / 25.4, kDpi / 25.4);
      tv::RenderPage(*doc, drawer, device, page, env);
    } else {
      // Multiplying before dividing keeps the integer result from becoming 0. The image is about
      // 5959 by 4209 pixels, roughly 100 MB at four bytes each.
      const int rw = w * 30 / 100, rh = h * 30 / 100;
      QImage image(rw, rh, QImage::Format_RGB32);
      image.fill(Qt::white);
      {
        // The inner block ends this painter before the image is drawn onto the page.
        QPainter ip(&image);
        // The scale shrinks with the image, to about 7.1 pixels per millimetre, so that widths in
        // millimetres keep their size on paper.
        tv::PainterDevice device(&ip, true, kDpi / 25.4 * 0.3, kDpi / 25.4 * 0.3);
        page.deviceRect = {0, 0, rw, rh};
        tv::RenderPage(*doc, drawer, device, page, env);
      }
      // The image is stretched back over the full page, each of its pixels covering about 3.3 page
      // pixels each way.
      painter.drawImage(QRect(0, 0, w, h), image);
    }
    painter.end();
  }
  state.counters["entities"] = kPrintLines + kPrintArcs;
  state.counters["peak_rss_kb"] = static_cast<double>(PeakRssKb());
}

void BM_PrintA1Vector(benchmark::State& state) { PrintA1(state, false); }
void BM_PrintA1Raster(benchmark::State& state) { PrintA1(state, true); }

BENCHMARK(BM_PrintA1Vector)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PrintA1Raster)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
