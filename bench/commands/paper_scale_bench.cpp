// The change of paper and scale (1:100 to 1:50 on A3) over 100 k and 1 M
// lines inside the area, through its figure file out and back; and the
// rescale of a layer group with its figures over 1 M lines.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

#include "cad/commands/paper_scale_commands.h"
#include "cad/model/draw_doc.h"
#include "cad/session/draw_session.h"
#include "common/geometry/paper.h"

namespace {

// One session with n random lines, set up at position 3 of the paper list and scale 100. The
// session is built from host and settings, so both are declared before it, and doc is only another
// name for the session's own document.
struct Rig {
  tv::ProgramSettings settings;
  tv::EngineHost host;
  tv::DrawSession session{{host, settings}};
  tv::CDrawDoc& doc = session.doc;

  explicit Rig(int n) {
    std::mt19937 rng(20261215);
    // Starts lie in 20..400 by 20..277 and ends at most 5 away, so the lines stay within 15..405
    // by 15..282, inside the 10..410 by 10..287 outline used below.
    std::uniform_real_distribution<double> x(20, 400), y(20, 277), d(-5, 5);
    for (int i = 0; i < n; ++i) {
      const double ax = x(rng), ay = y(rng);
      const tagBLINE l{{ax, ay}, {ax + d(rng), ay + d(rng)}};
      doc.AppendLineGeom(&l, 0);
    }
    doc.m_nPaper = PaperIndexFromPosition(3, 0);
    doc.m_dDisplayScale = doc.m_dCurScale = 100;
    for (tagLAYERGROUP& g : doc.m_LayerGroups) g.scale = 100;
    session.selection.Attach();
    session.WirePaperScaleCommands();
  }
};

void BM_ChangePaperAndScale(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto rig = std::make_unique<Rig>(n);
    tv::CChangeScaleDlgData d;
    d.drawingScale = 100;
    d.position = 3;
    d.scale.text = "50";
    d.scale.Ok();
    const tagBPOINT outline[5] = {{10, 10}, {410, 10}, {410, 287}, {10, 287}, {10, 10}};
    state.ResumeTiming();
    const bool ok = rig->session.paperScaleCommands->ChangePaperAndScale(outline, d);
    benchmark::DoNotOptimize(ok);
    state.PauseTiming();
    if (!ok) state.SkipWithError("the change failed");
    // Freed while the timer is stopped, so taking down up to a million lines does not count as
    // part of the change.
    rig.reset();
    state.ResumeTiming();
  }
  state.counters["lines"] = n;
}
BENCHMARK(BM_ChangePaperAndScale)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_RescaleLayerGroupWithFigures(benchmark::State& state) {
  const int n = 1000000;
  for (auto _ : state) {
    state.PauseTiming();
    auto rig = std::make_unique<Rig>(n);
    // The rig left the layer groups at 100, so moving only the document to 50 gives the rescale a
    // difference to work on.
    rig->doc.m_dDisplayScale = rig->doc.m_dCurScale = 50;
    state.ResumeTiming();
    const bool any = rig->session.paperScaleCommands->RescaleLayerGroups(true, true);
    benchmark::DoNotOptimize(any);
    state.PauseTiming();
    rig.reset();
    // The timer must be running again when an iteration ends, as the library stops it itself after
    // the last one.
    state.ResumeTiming();
  }
  state.counters["lines"] = n;
}
BENCHMARK(BM_RescaleLayerGroupWithFigures)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
