// 包絡 over about 5 k wall lines in one rectangle: a 36 x 36 grid of rooms
// whose walls are double lines drawn piece by piece (collinear pieces meet
// end to end, walls meet at T and cross junctions).  Beside it GEOS nodes
// the same lines (GEOSNode_r), the nearest general operation that also
// finds every crossing and joins collinear pieces.  At the end the
// GEOS / ours time ratio is printed.

#include <benchmark/benchmark.h>
#if CW_HAVE_GEOS
#include <geos_c.h>
#endif

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "cad/commands/trim_commands.h"
#include "cad/engine/pick_list.h"
#include "cad/model/draw_doc.h"
#include "cad/session/draw_session.h"

namespace {

constexpr int kRooms = 36;
constexpr double kCell = 100, kWall = 10;

// Four lines per room, 36 x 36 x 4 = 5184 in all. Room (0, 0) gives y = 0 and y = 10 from x = 0 to
// 100, and x = 0 and x = 10 from y = 0 to 100; room (1, 0) carries the horizontal ones on from x =
// 100.
std::vector<tagBLINE> Walls() {
  std::vector<tagBLINE> v;
  for (int i = 0; i < kRooms; ++i)
    for (int j = 0; j < kRooms; ++j) {
      const double x = i * kCell, y = j * kCell;
      v.push_back({{x, y}, {x + kCell, y}});
      v.push_back({{x, y + kWall}, {x + kCell, y + kWall}});
      v.push_back({{x, y}, {x, y + kCell}});
      v.push_back({{x + kWall, y}, {x + kWall, y + kCell}});
    }
  return v;
}

// Each benchmark leaves its mean in seconds here; the destructor prints at program exit, and only
// when both have run.
struct Timings {
  double ours = 0, geos = 0;
  std::size_t lines = 0;
  ~Timings() {
    if (ours > 0 && geos > 0)
      std::printf(
          "envelope over %zu wall lines: ours %.1f ms, GEOS node %.1f ms, GEOS / ours %.2f\n",
          lines, ours * 1e3, geos * 1e3, geos / ours);
  }
} g_timings;

using Clock = std::chrono::steady_clock;

struct Rig {
  tv::ProgramSettings settings;
  tv::EngineHost host;
  tv::DrawSession session{{host, settings}};
  tv::CDrawDoc& doc = session.doc;

  // Appends each line and picks it by the index it got, then sets the area, so that RunEnvelope
  // can follow at once.
  explicit Rig(const std::vector<tagBLINE>& lines) {
    for (const tagBLINE& l : lines) {
      const int i = doc.AppendLineGeom(&l, 0);
      tagBLINE out{};
      session.selection.lists.PickLine(i, &out);
    }
    // The walls span 0 to 3600 both ways, so the margin of 50 keeps every end inside the area.
    session.trimCommands->SetArea({-50, -50}, {kRooms * kCell + 50, kRooms * kCell + 50});
  }
};

void BM_EnvelopeWalls(benchmark::State& state) {
  const std::vector<tagBLINE> walls = Walls();
  double total = 0;
  int written = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A new drawing for each run, so that none starts from the result of the one before.
    auto rig = std::make_unique<Rig>(walls);
    state.ResumeTiming();
    const auto t0 = Clock::now();
    written = rig->session.trimCommands->RunEnvelope();
    total += std::chrono::duration<double>(Clock::now() - t0).count();
    state.PauseTiming();
    rig.reset();
    state.ResumeTiming();
  }
  g_timings.ours = total / static_cast<double>(state.iterations());
  g_timings.lines = walls.size();
  state.counters["written"] = written;
}
BENCHMARK(BM_EnvelopeWalls)->Unit(benchmark::kMillisecond)->Iterations(3);

#if CW_HAVE_GEOS
void BM_EnvelopeWalls_GEOSNode(benchmark::State& state) {
  const std::vector<tagBLINE> walls = Walls();
  GEOSContextHandle_t ctx = GEOS_init_r();
  std::vector<GEOSGeometry*> parts;
  for (const tagBLINE& l : walls) {
    const double xy[4] = {l.p1.x, l.p1.y, l.p2.x, l.p2.y};
    // Two points without z or m, copied out of xy, which lives only for this pass.
    GEOSCoordSequence* seq = GEOSCoordSeq_copyFromBuffer_r(ctx, xy, 2, 0, 0);
    parts.push_back(GEOSGeom_createLineString_r(ctx, seq));
  }
  // The collection takes over the parts, so destroying it at the end frees them too; they must not
  // be destroyed on their own.
  GEOSGeometry* all = GEOSGeom_createCollection_r(ctx, GEOS_MULTILINESTRING, parts.data(),
                                                  static_cast<unsigned>(parts.size()));
  double total = 0;
  int pieces = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    // Noding returns a new geometry and leaves the input as it was, so each run starts from the
    // same lines. A null result counts as 0 pieces.
    GEOSGeometry* noded = GEOSNode_r(ctx, all);
    total += std::chrono::duration<double>(Clock::now() - t0).count();
    pieces = noded ? GEOSGetNumGeometries_r(ctx, noded) : 0;
    if (noded) GEOSGeom_destroy_r(ctx, noded);
  }
  g_timings.geos = total / static_cast<double>(state.iterations());
  state.counters["pieces"] = pieces;
  GEOSGeom_destroy_r(ctx, all);
  GEOS_finish_r(ctx);
}
BENCHMARK(BM_EnvelopeWalls_GEOSNode)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

}  // namespace
