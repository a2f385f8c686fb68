// One double-line click with "包絡" into drawings of 100 k and 1 M lines of
// the current attributes, through the program's session wiring: the band
// cut scans the lines and polylines for the band, and each new side scans
// every line for its crossings (AppendLineEnveloped).  Each iteration's
// result is undone outside the timing.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "cad/commands/line_options.h"
#include "cad/engine/command_engine.h"
#include "cad/model/draw_doc.h"
#include "cad/session/draw_session.h"

namespace {

struct Rig {
  tv::ProgramSettings settings;
  tv::EngineHost host;
  tv::DrawSession session{{host, settings}};
  tv::CDrawDoc& doc = session.doc;
  tv::CommandEngine& engine = session.engine;
  double side = 0;

  explicit Rig(int n) {
    // Short lines scattered over a square that grows with the count, and a
    // wall (two parallel lines) across its middle that the click crosses.
    side = std::sqrt(static_cast<double>(n)) * 20.0;
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> pos(0, side), dir(-5, 5);
    for (int i = 0; i < n - 2; ++i) {
      const tagBPOINT p{pos(rng), pos(rng)};
      const tagBLINE l{p, {p.x + dir(rng), p.y + dir(rng)}};
      doc.AppendLineGeom(&l, 0);
    }
    const double mid = side / 2;
    const tagBLINE a{{mid - 5, 0}, {mid - 5, side}}, b{{mid + 5, 0}, {mid + 5, side}};
    doc.AppendLineGeom(&a, 0);
    doc.AppendLineGeom(&b, 0);
    engine.snapRadius = 0.5;
    settings.options.linePair[0] = 5;
    settings.options.linePair[1] = -5;
    settings.options.bEnvelope = 1;
    session.docCommands.Dispatch(tv::ID_TWO_POINT_LINE);
  }

  void Click(double x, double y) {
    engine.State().clickPoint = {x, y};
    engine.State().dragCurrentPoint = {x, y};
    engine.DispatchClick(0);
  }
};

void BM_EnvelopeDoubleLineClick(benchmark::State& state) {
  Rig rig(static_cast<int>(state.range(0)));
  const double mid = rig.side / 2;
  for (auto _ : state) {
    state.PauseTiming();
    rig.Click(mid - 200, mid + 0.5);
    state.ResumeTiming();
    rig.Click(mid + 200, mid + 0.5);
    state.PauseTiming();
    rig.doc.UndoStep(false);
    state.ResumeTiming();
  }
  state.SetLabel("one click");
}
BENCHMARK(BM_EnvelopeDoubleLineClick)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
