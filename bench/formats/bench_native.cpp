// Saving and opening a native drawing of one million mixed entities.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "cad/formats/native_format.h"
#include "cad/model/doc_summary.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "platform/temp_dir.h"

namespace {

constexpr int kEntities = 1000000;

// 40 % lines, 20 % circles and arcs, 10 % polylines of 5 points, 15 % texts,
// 10 % points, 3 % hatches of 4 elements, 2 % ellipses.
std::unique_ptr<tv::CDrawDoc> MakeDrawing() {
  auto doc = std::make_unique<tv::CDrawDoc>();
  tv::CDrawDoc& d = *doc;
  for (int i = 0; i < kEntities; ++i) {
    const double x = (i % 1000) * 10.0;
    const double y = (i / 1000) * 10.0;
    const int k = i % 100;
    if (k < 40) {
      tagBLINE l{{x, y}, {x + 7, y + 3}};
      d.AppendLineGeom(&l, 0);
    } else if (k < 60) {
      tagBCIRC c{x, y, 4, k < 50 ? 0.0 : 30.0, k < 50 ? 360.0 : 120.0};
      d.AppendCircleGeom(0, &c);
    } else if (k < 70) {
      tagBPOINT p[5] = {{x, y}, {x + 2, y}, {x + 2, y + 2}, {x, y + 2}, {x, y}};
      const int pi = d.AppendPolyline(5, nullptr, p);
      d.ExplodePolyline(pi);
    } else if (k < 85) {
      tagBPOINT p{x, y};
      d.AppendTextAt(0, "TEXT 123", 0, 0, &p);
    } else if (k < 95) {
      tagBPOINT p{x, y};
      d.AppendMarkGeom(&p, 0);
    } else if (k < 98) {
      const int first = d.AppendHatchEdgeAt(0, 1, x, y);
      d.AppendHatchEdgeAt(0, 1, x + 5, y);
      d.AppendHatchEdgeAt(0, 1, x + 5, y + 5);
      d.AppendHatchEdgeAt(0, 0, x, y + 5);
      tagFIGHATCH h;
      d.FillFigHead(&h.head);
      h.pattern = 1;
      h.firstEdge = first;
      h.edgeCount = 4;
      d.AppendHatch(&h);
    } else {
      tagFIGELLIPSE e;
      d.FillFigHead(&e.head);
      e.arc = {x, y, 4, 0, 360};
      e.ratio = 0.5;
      d.AppendEllipse(&e, true);
    }
  }
  return doc;
}

struct Fixture {
  cw::TempDir dir;
  std::filesystem::path path;
  std::unique_ptr<tv::CDrawDoc> doc;
  tv::NativeDocState state;
  tv::NativeAppState app;
  tv::CDocSummaryProps summary;
  tv::NativeIo io;
  Fixture() {
    dir.Create("tvdbench");
    path = dir.Path() / "big.tvd";
    doc = MakeDrawing();
    io.state = &state;
    io.app = &app;
    io.summary = &summary;
  }
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

void BM_SaveNative(benchmark::State& st) {
  Fixture& f = Shared();
  for (auto _ : st) {
    if (!tv::SaveNativeDrawing(*f.doc, f.path, f.io).ok) st.SkipWithError("save failed");
  }
  const double bytes = static_cast<double>(std::filesystem::file_size(f.path));
  st.counters["MB/s"] =
      benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  st.counters["entities/s"] =
      benchmark::Counter(kEntities, benchmark::Counter::kIsIterationInvariantRate);
  st.counters["file_MB"] = bytes / 1e6;
}
BENCHMARK(BM_SaveNative)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenNative(benchmark::State& st) {
  Fixture& f = Shared();
  if (!std::filesystem::exists(f.path)) tv::SaveNativeDrawing(*f.doc, f.path, f.io);
  for (auto _ : st) {
    auto fresh = std::make_unique<tv::CDrawDoc>();
    if (!tv::LoadNativeDrawing(f.path, *fresh, f.io).ok) st.SkipWithError("open failed");
    st.PauseTiming();
    fresh.reset();
    st.ResumeTiming();
  }
  const double bytes = static_cast<double>(std::filesystem::file_size(f.path));
  st.counters["MB/s"] =
      benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  st.counters["entities/s"] =
      benchmark::Counter(kEntities, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_OpenNative)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
