// One snap query per mouse move (the preview snap, ResolveSnapKeepCycle) in
// the end-point-and-intersection mode over drawings of 100 k and 1 M
// lines: the cursor in empty space (every search runs to the end of the
// stores), at a line's end, and at a crossing of two lines.  The second
// argument is 0 for walks over the stores, 1 for the grid index (a change
// counter plugged in; the index is built once, outside the timing).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>

#include "cad/engine/command_engine.h"
#include "cad/engine/snap.h"
#include "cad/model/draw_doc.h"
#include "cad/session/draw_session.h"

namespace {

// The program's session (document, engine, snap engine) over a host that
// draws nothing.
struct Rig {
  tv::ProgramSettings settings;
  tv::EngineHost host;
  tv::DrawSession session{{host, settings}};
  tv::CDrawDoc& doc = session.doc;
  tv::CommandEngine& engine = session.engine;
  tv::SnapEngine& snap = session.snap;
  tagBPOINT emptySpot{0, 0}, endSpot{0, 0}, crossSpot{0, 0};

  explicit Rig(int n) {
    // Short lines scattered over a square whose side grows with the count,
    // so that the density (and the candidates near a cursor) stays alike.
    const double side = std::sqrt(static_cast<double>(n)) * 20.0;
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> pos(0, side), dir(-5, 5);
    for (int i = 0; i < n - 2; ++i) {
      const double x = pos(rng), y = pos(rng);
      const tagBLINE l{{x, y}, {x + dir(rng), y + dir(rng)}};
      doc.AppendLineGeom(&l, 0);
    }
    // Two crossing lines in the middle of the store, their ends far apart.
    const double c = side / 2;
    const tagBLINE a{{c - 40, c + 0.37}, {c + 40, c + 0.37}},
        b{{c + 0.21, c - 40}, {c + 0.21, c + 40}};
    doc.AppendLineGeom(&a, 0);
    doc.AppendLineGeom(&b, 0);
    crossSpot = {c + 0.5, c + 0.5};
    endSpot = {a.p1.x + 0.3, a.p1.y};
    emptySpot = {-100, -100};
    engine.snapRadius = 0.6;
    engine.longLineLength = 4 * (side + side);
    snap.SetPaperRect({{-1000, -1000}, {-900, -900}});
  }
};

Rig& RigOf(int n) {
  static std::unique_ptr<Rig> rigs[2];
  std::unique_ptr<Rig>& r = rigs[n >= 1000000 ? 1 : 0];
  if (!r) r = std::make_unique<Rig>(n);
  return *r;
}

void Run(benchmark::State& state, tagBPOINT Rig::*spot, int expect) {
  Rig& rig = RigOf(static_cast<int>(state.range(0)));
  rig.snap.modes.nSnapMode = tv::kSnapEndOrCross;
  if (state.range(1)) rig.snap.Hooks().changeCounter = [] { return std::uint64_t{1}; };
  else rig.snap.Hooks().changeCounter = nullptr;
  const tagBPOINT cursor = rig.*spot;
  tagBPOINT out{};
  int result = rig.snap.ResolveSnapKeepCycle(cursor, &out);  // builds the index
  // Every move is a new cursor position (the index's candidates are
  // gathered anew each time).
  tagBPOINT moved[2] = {cursor, {cursor.x + 1e-6, cursor.y}};
  int k = 0;
  for (auto _ : state) {
    rig.snap.ResetPickCycle();
    result = rig.snap.ResolveSnapKeepCycle(moved[k ^= 1], &out);
    benchmark::DoNotOptimize(out);
  }
  if (result != expect) state.SkipWithError("unexpected snap result");
}

void BM_SnapEmptySpace(benchmark::State& s) { Run(s, &Rig::emptySpot, 0); }
void BM_SnapEndPoint(benchmark::State& s) { Run(s, &Rig::endSpot, 1); }
void BM_SnapIntersection(benchmark::State& s) { Run(s, &Rig::crossSpot, 1); }

#define SNAP_ARGS ArgsProduct({{100000, 1000000}, {0, 1}})->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_SnapEmptySpace)->SNAP_ARGS;
BENCHMARK(BM_SnapEndPoint)->SNAP_ARGS;
BENCHMARK(BM_SnapIntersection)->SNAP_ARGS;

}  // namespace

BENCHMARK_MAIN();
