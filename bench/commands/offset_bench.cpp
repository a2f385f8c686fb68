// The offset of a closed 10 k-vertex polyline by 1 (OffsetPolylinePiece)
// beside GEOS's offset curve with mitre joins on the same vertices, and
// one trace-offset click that follows a 100-element outline among 100 k
// lines of the same attributes (each trace step asks the spatial index for
// the lines near the element; without it every line is scanned).  At the
// end the GEOS / ours time ratio is printed.

#include <benchmark/benchmark.h>
#if CW_HAVE_GEOS
#include <geos_c.h>
#endif

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "cad/commands/offset_commands.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/dispatch_tables.h"
#include "cad/model/draw_doc.h"
#include "cad/model/fig_index.h"
#include "cad/session/draw_session.h"

namespace {

constexpr int kVertices = 10000;

// A closed wavy ring: radius 1000 with a ripple, so the joins vary.
std::vector<tagBPOINT> Ring() {
  std::vector<tagBPOINT> pts;
  pts.reserve(kVertices + 1);
  for (int i = 0; i < kVertices; ++i) {
    const double t = 2 * M_PI * i / kVertices;
    const double r = 1000 + 40 * std::sin(37 * t);
    pts.push_back({r * std::cos(t), r * std::sin(t)});
  }
  pts.push_back(pts.front());
  return pts;
}

// Mean seconds per iteration of each side, for the ratio at the end.
struct Timings {
  double ours = 0, geos = 0;
  ~Timings() {
    if (ours > 0 && geos > 0)
      std::printf(
          "offset of a closed %d-vertex polyline by 1: ours %.3f ms, GEOS %.3f ms, "
          "GEOS / ours %.2f\n",
          kVertices, ours * 1e3, geos * 1e3, geos / ours);
  }
} g_timings;

using Clock = std::chrono::steady_clock;

void BM_OffsetClosedPolyline10k(benchmark::State& state) {
  const std::vector<tagBPOINT> ring = Ring();
  std::size_t n = 0;
  double total = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    std::vector<tagBPOINT> out = tv::OffsetPolylinePiece(ring, 1.0);
    total += std::chrono::duration<double>(Clock::now() - t0).count();
    n += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  g_timings.ours = total / static_cast<double>(state.iterations());
  state.counters["vertices"] = static_cast<double>(n / state.iterations());
}
BENCHMARK(BM_OffsetClosedPolyline10k)->Unit(benchmark::kMillisecond);

#if CW_HAVE_GEOS
void BM_OffsetClosedPolyline10k_GEOS(benchmark::State& state) {
  const std::vector<tagBPOINT> ring = Ring();
  GEOSContextHandle_t ctx = GEOS_init_r();
  GEOSCoordSequence* seq =
      GEOSCoordSeq_copyFromBuffer_r(ctx, &ring[0].x, static_cast<unsigned>(ring.size()), 0, 0);
  GEOSGeometry* line = GEOSGeom_createLineString_r(ctx, seq);
  double total = 0;
  int vertices = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    // Negative width: the right-hand side, as ours.
    GEOSGeometry* out = GEOSOffsetCurve_r(ctx, line, -1.0, 8, GEOSBUF_JOIN_MITRE, 10.0);
    total += std::chrono::duration<double>(Clock::now() - t0).count();
    vertices = GEOSGetNumCoordinates_r(ctx, out);
    GEOSGeom_destroy_r(ctx, out);
  }
  g_timings.geos = total / static_cast<double>(state.iterations());
  state.counters["vertices"] = vertices;
  GEOSGeom_destroy_r(ctx, line);
  GEOS_finish_r(ctx);
}
BENCHMARK(BM_OffsetClosedPolyline10k_GEOS)->Unit(benchmark::kMillisecond);
#endif

// A drawing of `filler` short lines and a closed outline of 100 lines (a
// regular 100-gon of radius 500 about the origin), all of the current
// attributes; the trace offset is running with its first element picked.
struct TraceRig {
  tv::ProgramSettings settings;
  tv::EngineHost host;
  tv::DrawSession session{{host, settings}};
  tv::CDrawDoc& doc = session.doc;
  tv::CommandEngine& engine = session.engine;
  std::vector<tagBPOINT> corners;

  explicit TraceRig(int filler) {
    std::mt19937_64 rng(11);
    // The filler lies beside the outline, not touching it.
    std::uniform_real_distribution<double> pos(1000, 1000 + std::sqrt(filler) * 20.0), dir(-5, 5);
    for (int i = 0; i < filler; ++i) {
      const tagBPOINT p{pos(rng), pos(rng)};
      const tagBLINE l{p, {p.x + dir(rng), p.y + dir(rng)}};
      doc.AppendLineGeom(&l, 0);
    }
    for (int i = 0; i < 100; ++i) {
      const double t = 2 * M_PI * i / 100;
      corners.push_back({500 * std::cos(t), 500 * std::sin(t)});
    }
    for (int i = 0; i < 100; ++i) {
      const tagBLINE l{corners[i], corners[(i + 1) % 100]};
      doc.AppendLineGeom(&l, 0);
    }
    engine.snapRadius = 0.5;
    session.settings.edit.OffsetDistance1 = 1;
    session.settings.edit.OffsetDistance2 = 0;
    session.docCommands.Dispatch(tv::ID_TRACE_OFFSET);
  }
  tagBPOINT Mid(int i) const {
    const tagBPOINT& a = corners[i];
    const tagBPOINT& b = corners[(i + 1) % 100];
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
  }
  void Click(const tagBPOINT& p) {
    engine.State().clickPoint = p;
    engine.State().dragCurrentPoint = p;
    engine.DispatchClick(0);
  }
};

// range(1) 0: the spatial index is off, every line is scanned at each step.
void BM_TraceOffsetClick(benchmark::State& state) {
  TraceRig rig(static_cast<int>(state.range(0)));
  tv::FigSpatialIndex::Of(rig.doc).SetEnabled(state.range(1) != 0);
  int traced = 0;
  for (auto _ : state) {
    state.PauseTiming();
    rig.engine.RunStep(tv::StepId::TraceOffset, tv::kEventReset);
    rig.Click(rig.Mid(0));
    state.ResumeTiming();
    rig.Click(rig.Mid(1));
    state.PauseTiming();
    traced = rig.session.offsetCommands->Chain().Count();
    state.ResumeTiming();
  }
  state.counters["elements"] = traced;
  state.SetLabel("one click, 100-element outline");
}
BENCHMARK(BM_TraceOffsetClick)
    ->Args({100000, 1})
    ->Args({100000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
