// Opening a DXF drawing and redrawing all of it: the file is read into a
// fresh document (ReadDxf: groups, tables, blocks, every entity and
// insertion) and the whole drawing drawn by the entity drawing into a
// 1920 x 1080 image through the QPainter device, as the render benchmark
// draws.
//
// The drawings come from dxf_bench_gen.py (LINE and CIRCLE files of 100 k,
// 250 k and 1 M entities; 60 000 mixed entities with nested insertions,
// bulged polylines and CP932 texts).  CW_DXF_BENCH_DIR names a folder that
// already holds them (as compare_peers.sh passes it); without it they are
// generated into a private folder first.
//
// Run with --benchmark_repetitions=N for median, min and max.
//
// The whole process that compare_peers.sh times against LibreCAD's dxf2pdf
// is dxf_to_pdf (bench/dxf/convert).

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cad/engine/entity_draw.h"
#include "cad/formats/dxf/dxf_read.h"
#include "cad/model/draw_doc.h"
#include "cad/output/qt/image_device.h"
#include "platform/temp_dir.h"
#include "tests/support/test_support.h"

namespace {

std::filesystem::path g_dir;

bool Generate(const std::filesystem::path& dir) {
  int status = -1;
  cw::test::RunProgram({CW_PYTHON, std::string(CW_SOURCE_DIR) + "/bench/dxf/dxf_bench_gen.py",
                        dir.string(), "lines250k.dxf", "mixed.dxf"},
                       &status);
  return status == 0;
}

std::unique_ptr<tv::CDrawDoc> Open(const std::filesystem::path& file) {
  auto doc = std::make_unique<tv::CDrawDoc>();
  tv::DxfProgram program;
  program.options.logfile = 0;
  const tv::DxfReadResult r = tv::ReadDxf(*doc, file, program);
  if (r.error != 0) return nullptr;
  return doc;
}

void Redraw(tv::CDrawDoc& doc, QImage& image) {
  tv::DrawContext dc;
  DcInit(&dc, doc.m_LineTypes.data(), 1.0);
  DcSetDeviceRect(&dc, 0, 0, image.width(), image.height());
  DcSetWorldWindow(&dc, doc.m_ExtMin.x, doc.m_ExtMin.y, doc.m_ExtMax.x, doc.m_ExtMax.y);
  DcFitWindowWithMargin(&dc, nullptr);
  tv::EntityDrawer drawer(doc);
  image.fill(Qt::white);
  tv::ImageDevice dev(&image);
  DcPushDC(&dc, &dev);
  DcSetCopyMode(&dc);
  drawer.DrawAll(&dc);
  DcPopDC(&dc);
  dev.End();
}

int Entities(const tv::CDrawDoc& d) {
  return d.m_Lines.Count() + d.m_Polylines.Count() + d.m_Circles.Count() + d.m_Ellipses.Count() +
         d.m_Texts.Count() + d.m_Marks.Count() + d.m_Hatches.Count() + d.m_Curves.Count();
}

void OpenAndRedraw(benchmark::State& state, const char* name) {
  const std::filesystem::path file = g_dir / name;
  QImage image(1920, 1080, QImage::Format_RGB32);
  int made = 0;
  for (auto _ : state) {
    auto doc = Open(file);
    if (!doc) {
      state.SkipWithError("the drawing could not be opened");
      return;
    }
    Redraw(*doc, image);
    made = Entities(*doc);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["records"] = made;
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
}

void OpenOnly(benchmark::State& state, const char* name) {
  const std::filesystem::path file = g_dir / name;
  for (auto _ : state) {
    auto doc = Open(file);
    if (!doc) {
      state.SkipWithError("the drawing could not be opened");
      return;
    }
    benchmark::DoNotOptimize(doc.get());
  }
}

double MinOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double MaxOf(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

void BM_OpenRedrawLines(benchmark::State& s) { OpenAndRedraw(s, "lines250k.dxf"); }
void BM_OpenRedrawMixed(benchmark::State& s) { OpenAndRedraw(s, "mixed.dxf"); }
void BM_OpenLines(benchmark::State& s) { OpenOnly(s, "lines250k.dxf"); }
void BM_OpenMixed(benchmark::State& s) { OpenOnly(s, "mixed.dxf"); }

#define CW_DXF_BENCH(f)                  \
  BENCHMARK(f)                           \
      ->Unit(benchmark::kMillisecond)    \
      ->ComputeStatistics("min", MinOf)  \
      ->ComputeStatistics("max", MaxOf)

CW_DXF_BENCH(BM_OpenRedrawLines);
CW_DXF_BENCH(BM_OpenRedrawMixed);
CW_DXF_BENCH(BM_OpenLines);
CW_DXF_BENCH(BM_OpenMixed);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int qargc = 1;
  QGuiApplication app(qargc, argv);
  cw::TempDir made;
  if (const char* dir = std::getenv("CW_DXF_BENCH_DIR")) {
    g_dir = dir;
  } else {
    if (!made.Create("dxfbench") || !Generate(made.Path())) return 1;
    g_dir = made.Path();
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
