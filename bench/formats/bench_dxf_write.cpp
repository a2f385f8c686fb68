// Writing a drawing of 250 k entities (200 k lines, 50 k circles) as DXF:
// text and binary into memory (the encoder alone) and text into a file
// (the atomic save).  bytes_MB is the size of one file.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "cad/formats/dxf/dxf_options.h"
#include "cad/formats/dxf/dxf_write.h"
#include "cad/model/draw_doc.h"
#include "platform/temp_dir.h"

namespace {

// Built on the first call and shared by the three benchmarks, which call it before their timed
// loops, so building is not measured. It is never deleted, and a change made by one benchmark
// would show in the next.
tv::CDrawDoc& LargeDrawing() {
  static tv::CDrawDoc* doc = [] {
    auto* d = new tv::CDrawDoc;
    d->ResetDocumentState(true);
    d->m_nPaper = 3;
    d->m_dDisplayScale = d->m_dCurScale = 100;
    d->m_Lines.Reserve(200000);
    for (int i = 0; i < 200000; ++i) {
      d->m_nCurLayer = i % 32;
      d->m_nCurColor = i % 8;
      // 500 lines to a row, 400 rows: the last, i = 199999, starts at x = 499 * 0.8 = 399.2, y =
      // 399 * 0.7 = 279.3.
      const double x = (i % 500) * 0.8, y = (i / 500) * 0.7;
      tagBLINE l{{x, y}, {x + 0.5, y + 0.3}};
      d->AppendLineGeom(&l, 0);
    }
    d->m_Circles.Reserve(50000);
    for (int i = 0; i < 50000; ++i) {
      // Odd numbers give arcs with the angles 30 and 120, even ones full circles.
      tagBCIRC c{(i % 250) * 1.6, (i / 250) * 1.4, 0.4, i % 2 ? 30.0 : 0.0, i % 2 ? 120.0 : 360.0};
      d->AppendCircleGeom(0, &c);
    }
    return d;
  }();
  return *doc;
}

void WriteToMemory(benchmark::State& state, bool binary) {
  tv::CDrawDoc& doc = LargeDrawing();
  tv::DxfOptions options;
  tv::DxfWriteParams params;
  params.binary = binary;
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Started afresh each pass, so that the counter shows one file and not the sum of all passes.
    bytes = 0;
    // The sink only counts the bytes and drops them; returning true reports each piece as taken.
    const bool ok = tv::WriteDxf(doc, params, options, {}, [&bytes](const char*, std::size_t n) {
      bytes += n;
      return true;
    });
    if (!ok) state.SkipWithError("write failed");
  }
  state.counters["bytes_MB"] = static_cast<double>(bytes) / (1 << 20);
  // Must match the two loop counts in LargeDrawing.
  state.counters["entities"] = 250000;
}

void BM_DxfWriteText250k(benchmark::State& state) { WriteToMemory(state, false); }
void BM_DxfWriteBinary250k(benchmark::State& state) { WriteToMemory(state, true); }

void BM_DxfSaveFile250k(benchmark::State& state) {
  tv::CDrawDoc& doc = LargeDrawing();
  cw::TempDir dir;
  if (!dir.Create("dxfw-bench")) {
    state.SkipWithError("no temporary folder");
    return;
  }
  // Every pass saves to this same path, so from the second on a file is already there.
  const std::filesystem::path path = dir.Path() / "large.dxf";
  tv::DxfOptions options;
  for (auto _ : state)
    if (!tv::WriteDxfFile(doc, path, {}, options, {})) state.SkipWithError("save failed");
  state.counters["bytes_MB"] = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
}

}  // namespace

BENCHMARK(BM_DxfWriteText250k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DxfWriteBinary250k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DxfSaveFile250k)->Unit(benchmark::kMillisecond);
