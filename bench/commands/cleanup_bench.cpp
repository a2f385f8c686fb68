// 図形整理 over 100 k picked lines of which 10 % repeat another line (as it
// stands or reversed) or overlap part of one on its line.  Beside it GEOS
// dissolves the same lines (GEOSUnaryUnion_r, which nodes them and drops
// the repeated pieces) and joins the result into maximal lines
// (GEOSLineMerge_r), the nearest general operation.  At the end the
// GEOS / ours time ratio is printed.

#include <benchmark/benchmark.h>
#if CW_HAVE_GEOS
#include <geos_c.h>
#endif

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "cad/commands/cleanup_commands.h"
#include "cad/engine/pick_list.h"
#include "cad/model/draw_doc.h"
#include "cad/session/draw_session.h"

namespace {

constexpr int kLines = 100000;
constexpr double kField = 20000;

// 90 % lines of random place, direction and length (a fifth of them
// horizontal or vertical); 10 % copies, reversed copies and overlapping
// pieces of earlier lines.
std::vector<tagBLINE> Lines() {
  std::mt19937 rng(20261214);
  std::uniform_real_distribution<double> pos(0, kField), len(5, 100), unit(0, 1);
  std::vector<tagBLINE> v;
  v.reserve(kLines);
  const int base = kLines - kLines / 10;
  for (int i = 0; i < base; ++i) {
    const double x = pos(rng), y = pos(rng), l = len(rng);
    const double u = unit(rng);
    double a = unit(rng) * 2 * M_PI;
    if (u < 0.1) a = 0;
    else if (u < 0.2) a = M_PI / 2;
    v.push_back({{x, y}, {x + l * std::cos(a), y + l * std::sin(a)}});
  }
  std::uniform_int_distribution<int> pick(0, base - 1);
  for (int i = base; i < kLines; ++i) {
    const tagBLINE& s = v[static_cast<std::size_t>(pick(rng))];
    const int kind = i % 3;
    if (kind == 0) {
      v.push_back(s);
    } else if (kind == 1) {
      v.push_back({s.p2, s.p1});
    } else {
      // From the middle of the line to half its length beyond its end.
      const double dx = s.p2.x - s.p1.x, dy = s.p2.y - s.p1.y;
      v.push_back({{s.p1.x + dx / 2, s.p1.y + dy / 2}, {s.p2.x + dx / 2, s.p2.y + dy / 2}});
    }
  }
  return v;
}

struct Timings {
  double ours = 0, geos = 0;
  int removed = 0;
  ~Timings() {
    if (ours > 0 && geos > 0)
      std::printf(
          "clean-up of %d lines (%d removed): ours %.1f ms, GEOS union + line merge %.1f ms, "
          "GEOS / ours %.2f\n",
          kLines, removed, ours * 1e3, geos * 1e3, geos / ours);
  }
} g_timings;

using Clock = std::chrono::steady_clock;

struct Rig {
  tv::ProgramSettings settings;
  tv::EngineHost host;
  tv::DrawSession session{{host, settings}};
  tv::CDrawDoc& doc = session.doc;

  explicit Rig(const std::vector<tagBLINE>& lines) {
    for (const tagBLINE& l : lines) {
      const int i = doc.AppendLineGeom(&l, 0);
      tagBLINE out{};
      session.selection.lists.PickLine(i, &out);
    }
  }
};

void BM_CleanUp100kLines(benchmark::State& state) {
  const std::vector<tagBLINE> lines = Lines();
  double total = 0;
  int removed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto rig = std::make_unique<Rig>(lines);
    rig->settings.options.nCleanupKind = 0;
    rig->settings.options.cleanupLength = 0;
    state.ResumeTiming();
    const auto t0 = Clock::now();
    removed = rig->session.cleanupCommands->RunCleanUp();
    total += std::chrono::duration<double>(Clock::now() - t0).count();
    state.PauseTiming();
    rig.reset();
    state.ResumeTiming();
  }
  g_timings.ours = total / static_cast<double>(state.iterations());
  g_timings.removed = removed;
  state.counters["removed"] = removed;
}
BENCHMARK(BM_CleanUp100kLines)->Unit(benchmark::kMillisecond)->Iterations(3);

#if CW_HAVE_GEOS
void BM_CleanUp100kLines_GEOS(benchmark::State& state) {
  const std::vector<tagBLINE> lines = Lines();
  GEOSContextHandle_t ctx = GEOS_init_r();
  double total = 0;
  int parts = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<GEOSGeometry*> geoms;
    geoms.reserve(lines.size());
    for (const tagBLINE& l : lines) {
      const double xy[4] = {l.p1.x, l.p1.y, l.p2.x, l.p2.y};
      GEOSCoordSequence* seq = GEOSCoordSeq_copyFromBuffer_r(ctx, xy, 2, 0, 0);
      geoms.push_back(GEOSGeom_createLineString_r(ctx, seq));
    }
    GEOSGeometry* multi = GEOSGeom_createCollection_r(ctx, GEOS_MULTILINESTRING, geoms.data(),
                                                      static_cast<unsigned>(geoms.size()));
    state.ResumeTiming();
    const auto t0 = Clock::now();
    GEOSGeometry* u = GEOSUnaryUnion_r(ctx, multi);
    GEOSGeometry* merged = u ? GEOSLineMerge_r(ctx, u) : nullptr;
    total += std::chrono::duration<double>(Clock::now() - t0).count();
    state.PauseTiming();
    parts = merged ? GEOSGetNumGeometries_r(ctx, merged) : -1;
    if (merged) GEOSGeom_destroy_r(ctx, merged);
    if (u) GEOSGeom_destroy_r(ctx, u);
    GEOSGeom_destroy_r(ctx, multi);
    state.ResumeTiming();
  }
  GEOS_finish_r(ctx);
  g_timings.geos = total / static_cast<double>(state.iterations());
  state.counters["parts"] = parts;
}
BENCHMARK(BM_CleanUp100kLines_GEOS)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

}  // namespace
