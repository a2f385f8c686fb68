// Text layout at drawing scale: the stored widths of 100 000 texts measured
// again (after an open or a settings change), a tenth of them coded or
// vertical, the glyph runs of 10 000 texts into a recording device, and
// the redraw of those 10 000 texts into a 1920 x 1080 image with the IPA
// fonts, at fit and zoomed 8 times.
//
// With CW_TEXT_DUMP=<file> the 10 000 texts are also written as lines
// "x y height vertical text" (UTF-8) for compare_librecad_texts.sh.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "cad/annotation/annotation_renderer.h"
#include "cad/annotation/text_layout.h"
#include "cad/engine/recording_device.h"
#include "cad/model/draw_doc.h"
#include "cad/output/qt/image_device.h"
#include "platform/cp932.h"

namespace {

// Both benchmarks and the dump draw from this one set. The generator has a fixed seed, so every
// run gets the same positions and timings can be compared between runs.
void FillTexts(tv::CDrawDoc& d, int n) {
  d.FreeTextFormats();
  tagTEXTFORMAT f;
  f.height = f.width = 5;
  f.spacing = 0.5;
  d.AppendTextFormat(&f);
  // The same struct is appended a second time, so format 1 differs from format 0 only in its
  // direction; DumpTexts writes any direction other than 0 as vertical.
  f.direction = 3;
  d.AppendTextFormat(&f);
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> xy(0, 1000);
  const char* texts[] = {"\x95\xbd\x96\xca\x90\x7d ABC 1/100", "^!\x95\xbd\x96\xca^#AB^u2",
                         "ABCDE^1", "XY\x81\x45\x81\x45"};
  for (int i = 0; i < n; ++i) {
    // Braces evaluate their values from left to right, so x is drawn before y with every compiler.
    const tagBPOINT p{xy(rng), xy(rng)};
    const bool special = i % 10 == 0;
    // Nine texts in ten are texts[0] in format 0. The tenth ones walk through the other three
    // strings and alternate the format: i = 0 gives texts[1] in format 1, i = 10 gives texts[2] in
    // format 0, i = 20 gives texts[3] in format 1.
    d.AppendTextAt(special && i % 20 == 0 ? 1 : 0, texts[special ? 1 + i % 3 : 0], 0, 0, &p);
  }
}

void BM_TextRecomputeAllWidths(benchmark::State& state) {
  tv::CDrawDoc d;
  FillTexts(d, 100000);
  for (auto _ : state) tv::TextRecomputeAllWidths(d);
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_TextRecomputeAllWidths)->Unit(benchmark::kMillisecond);

void BM_TextDrawGlyphRuns(benchmark::State& state) {
  tv::CDrawDoc d;
  FillTexts(d, 10000);
  tagLINETYPE types[15]{};
  tv::DrawContext dc;
  DcInit(&dc, types, 1.0);
  DcSetDeviceRect(&dc, 0, 0, 1920, 1080);
  DcSetWorldWindow(&dc, 0, 0, 1000, 1000);
  DcFitWindow(&dc, nullptr);
  tv::RecordingDevice dev(1920, 1080);
  DcPushDC(&dc, &dev);
  for (auto _ : state) {
    // Emptied on each pass, so the recording holds one pass of texts instead of growing with the
    // number of iterations.
    dev.Clear();
    for (int i = 0; i < d.m_Texts.Count(); ++i) {
      const tagTEXTATTR& a = d.m_Texts[i].attr;
      // The lookup is dereferenced without a test because FillTexts uses only formats 0 and 1 and
      // appends both. A text with another format number would need the null test that DumpTexts
      // makes.
      tv::TextDraw(d, &a, *d.FindTextFormat(a.format), 0, &dc);
    }
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TextDrawGlyphRuns)->Unit(benchmark::kMillisecond);

void BM_TextRedrawImage(benchmark::State& state) {
  tv::CDrawDoc d;
  FillTexts(d, 10000);
  tagLINETYPE types[15]{};
  tv::DrawContext dc;
  DcInit(&dc, types, 1.0);
  DcSetDeviceRect(&dc, 0, 0, 1920, 1080);
  // Half the side of the world window around the centre (500, 500): an argument of 1 gives 500 and
  // the window 0 to 1000, 8 gives 62.5 and the window 437.5 to 562.5. All 10 000 texts still go
  // through TextDraw when zoomed, including those outside the window.
  const double half = 500.0 / static_cast<double>(state.range(0));
  DcSetWorldWindow(&dc, 500 - half, 500 - half, 500 + half, 500 + half);
  DcFitWindow(&dc, nullptr);
  QImage image(1920, 1080, QImage::Format_RGB32);
  for (auto _ : state) {
    image.fill(Qt::white);
    // The device lives for one pass while the context outlives the loop, so the push is paired
    // with a pop before the device goes away, and the device is ended before the image bits are
    // read.
    tv::ImageDevice dev(&image);
    DcPushDC(&dc, &dev);
    DcSetCopyMode(&dc);
    for (int i = 0; i < d.m_Texts.Count(); ++i) {
      const tagTEXTATTR& a = d.m_Texts[i].attr;
      tv::TextDraw(d, &a, *d.FindTextFormat(a.format), 0, &dc);
    }
    DcPopDC(&dc);
    dev.End();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TextRedrawImage)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

void DumpTexts(const char* path) {
  tv::CDrawDoc d;
  FillTexts(d, 10000);
  std::FILE* f = std::fopen(path, "w");
  if (!f) return;
  for (int i = 0; i < d.m_Texts.Count(); ++i) {
    const tagTEXTATTR& a = d.m_Texts[i].attr;
    const tagTEXTFORMAT* fmt = d.FindTextFormat(a.format);
    // The text comes last because it can contain spaces, and none of the strings has a line break,
    // so each text stays on one line. The drawing holds CP932 bytes, hence the conversion.
    std::fprintf(f, "%.6f %.6f %.6f %d %s\n", a.pos.x, a.pos.y, fmt ? fmt->height : 5.0,
                 fmt && fmt->direction ? 1 : 0, cw::Cp932ToUtf8(a.text.view()).c_str());
  }
  std::fclose(f);
}

}  // namespace

void DumpDimensions(const char* path);  // dim_redraw_bench.cpp

int main(int argc, char** argv) {
  // Set before the application object is made, since Qt picks its platform plugin there. A value
  // already in the environment is kept.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Qt is shown only the program name; the real argc and argv stay whole for the benchmark
  // library's own flags.
  int qargc = 1;
  QGuiApplication app(qargc, argv);
  if (const char* path = std::getenv("CW_TEXT_DUMP")) DumpTexts(path);
  if (const char* path = std::getenv("CW_DIM_DUMP")) DumpDimensions(path);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
