// Export speed: the SVG page of 100 000 lines and arcs (plus, once, the
// time rsvg-convert takes to render it), and an A0 picture at 400 dpi
// (18 720 x 13 242 pixels) rendered and encoded as BMP and as JPEG, with
// the process's peak resident memory as a counter.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "cad/engine/entity_draw.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "cad/output/image/picture_export.h"
#include "cad/output/qt/picture_image.h"
#include "cad/output/web/svg_writer.h"
#include "tests/support/test_support.h"

namespace {

// The fixed seed gives the same drawing each time, so timings can be compared between runs. The
// 64-bit product may wrap, which is well defined for unsigned numbers. The shift by 11 keeps the
// upper 53 bits, as many as a double holds exactly, and the division by 2^53 gives a value from 0
// up to, but not including, 1.
struct Lcg {
  std::uint64_t s = 12345;
  double Next() {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(s >> 11) / static_cast<double>(1ULL << 53);
  }
};

// 80 000 lines and 20 000 arcs on an A0 paper in 8 colours and 3 widths.
std::unique_ptr<tv::CDrawDoc> MakeDoc() {
  auto doc = std::make_unique<tv::CDrawDoc>();
  doc->ResetDocumentState(true);
  doc->m_nPaper = 0;
  Lcg r;
  for (int i = 0; i < 100000; ++i) {
    tagFIGHEAD h;
    h.state = 1;
    h.color = static_cast<std::uint8_t>(1 + i % 8);
    h.lineWidth = static_cast<std::uint8_t>(1 + i % 3);
    // i % 5 == 0 gets type 2 and i % 5 == 4 becomes an arc below, so 20 000 of the 80 000 lines
    // have type 2 and the arcs all have type 0.
    h.lineType = static_cast<std::uint8_t>(i % 5 == 0 ? 2 : 0);
    if (i % 5 != 4) {
      tagFIGLINE l;
      l.head = h;
      // Values in braces are evaluated from left to right, so the random numbers land in the same
      // fields with every compiler.
      l.line = {{r.Next() * 1189, r.Next() * 841}, {r.Next() * 1189, r.Next() * 841}};
      doc->AppendLine(&l);
    } else {
      tagFIGCIRC c;
      c.head = h;
      // The sweep runs from 30 to just under 330, so no arc closes into a full circle.
      c.circ = {r.Next() * 1189, r.Next() * 841, 1 + r.Next() * 50, r.Next() * 360, 30 + r.Next() * 300};
      doc->AppendCircle(&c);
    }
  }
  return doc;
}

// Linux gives ru_maxrss in kilobytes. It is the highest value since the process started and never
// drops, so a benchmark's figure includes the peaks of those run before it.
long PeakRssMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024;
}

void BM_Svg100k(benchmark::State& state) {
  auto doc = MakeDoc();
  std::string text;
  for (auto _ : state) {
    tv::BuildSvg(*doc, tv::WebOptions{}, &text);
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(text.size());
  // rsvg-convert's render of the page, timed once.
  const auto dir = std::filesystem::temp_directory_path();
  const std::string svg = (dir / "cw-bench-output.svg").string();
  std::ofstream(svg, std::ios::binary) << text;
  const auto t0 = std::chrono::steady_clock::now();
  int rc = -1;
  cw::test::RunProgram({"rsvg-convert", "-f", "png", "-w", "2970", "-o", (dir / "cw-bench-output.png").string(), svg},
                       &rc);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // A value of -1 means that the converter did not end with status 0, so it cannot be taken for a
  // time.
  state.counters["rsvg_s"] = rc == 0 ? seconds : -1;
}
BENCHMARK(BM_Svg100k)->Unit(benchmark::kMillisecond);

void BM_A0At400Dpi(benchmark::State& state) {
  static int argc = 1;
  static char name[] = "bench_output";
  static char* argv[] = {name, nullptr};
  // This function runs at least once for each Arg, but Qt allows only one application object per
  // process.
  if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
  auto doc = MakeDoc();
  tv::DisplayState display;
  tv::EntityDrawer drawer(*doc, &display);
  tv::ImageExportOptions o;
  o.mode = 2;
  o.dpi = 400;
  const tagBLINE paper{{0, 0}, {1189, 841}};
  const tv::ImageSize size = tv::ExportImageSize(o, paper, true, paper, 0, 0);
  std::size_t bytes = 0;
  for (auto _ : state) {
    tv::ExportRender in;
    in.world = size.world;
    in.width = size.width;
    in.height = size.height;
    in.mode = 2;
    in.resolution = size.resolution;
    in.lineTypes = doc->m_LineTypes.data();
    in.widthsMm = doc->m_WidthMm.data();
    in.drawAll = [&drawer](tv::DrawContext* dc) { return drawer.DrawAll(dc); };
    QImage image;
    if (!tv::RenderExportImage(in, &image)) {
      state.SkipWithError("picture too large");
      return;
    }
    const tv::RgbPicture picture = tv::PictureFromImage(image);
    // Lets go of the rendered pixels before encoding; held beside the encoder's output they would
    // raise peak_rss_mb.
    image = QImage();
    if (state.range(0) == 0) {
      bytes = tv::WriteDibFile(tv::DibFromPicture(picture, size.resolution, 24)).size();
    } else {
      std::vector<std::uint8_t> jpg;
      tv::EncodeJpeg(picture, 2, 400, &jpg);
      bytes = jpg.size();
    }
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["peak_rss_mb"] = static_cast<double>(PeakRssMb());
}
BENCHMARK(BM_A0At400Dpi)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// BENCHMARK registers its function before main starts, so this main also runs the benchmarks of
// bench_pdf.cpp and bench_pdf_file.cpp.
BENCHMARK_MAIN();
