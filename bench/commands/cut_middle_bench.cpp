// One 1点中取り click among 1 M lines: the cut scans every line of the
// store for the nearest crossings on either side of the click.  The lines
// lie scattered over a 10 km square; the picked line crosses a few hundred
// of them.  Each iteration cuts the line and takes the cut back (untimed).

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "cad/commands/extend_commands.h"
#include "cad/model/draw_doc.h"
#include "cad/session/draw_session.h"

namespace {

constexpr int kLines = 1000000;
constexpr double kSide = 10000;

struct Rig {
  tv::ProgramSettings settings;
  tv::EngineHost host;
  tv::DrawSession session{{host, settings}};
  tv::CDrawDoc& doc = session.doc;
  int picked = -1;

  Rig() {
    std::mt19937_64 rng(20261214);
    std::uniform_real_distribution<double> pos(0, kSide), len(-20, 20);
    picked = AddLine({{0, kSide / 2}, {kSide, kSide / 2}});
    for (int i = 1; i < kLines; ++i) {
      const double x = pos(rng), y = pos(rng);
      AddLine({{x, y}, {x + len(rng), y + len(rng)}});
    }
    // Two crossings near the click, so that the cut has its pair.
    AddLine({{4990, kSide / 2 - 10}, {4990, kSide / 2 + 10}});
    AddLine({{5010, kSide / 2 - 10}, {5010, kSide / 2 + 10}});
  }
  int AddLine(const tagBLINE& l) { return doc.AppendLineGeom(&l, 0); }
};

void BM_CutMiddleClickAmong1MLines(benchmark::State& state) {
  auto rig = std::make_unique<Rig>();
  int changed = 0;
  for (auto _ : state) {
    bool done = false;
    {
      tv::UndoStepGuard undo(rig->doc);
      done = rig->session.extendCommands->CutMiddleAt(rig->picked, {5000, kSide / 2});
    }
    state.PauseTiming();
    if (done) {
      ++changed;
      rig->doc.UndoStep(false);
    }
    state.ResumeTiming();
  }
  state.counters["lines"] = kLines;
  state.counters["cut"] = changed;
}
BENCHMARK(BM_CutMiddleClickAmong1MLines)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
