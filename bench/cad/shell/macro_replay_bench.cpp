// Replaying a long macro whose steps all chain on ("!" names): the time
// per step and the longest the posted-command queue gets.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <deque>
#include <string>

#include "cad/engine/engine_host.h"
#include "cad/engine/program_settings.h"
#include "cad/session/draw_session.h"
#include "cad/shell/custom/custom_run.h"
#include "cad/shell/custom/macro_run.h"

namespace tv {
namespace {

void BM_ReplayChainedMacro(benchmark::State& state) {
  const int steps = static_cast<int>(state.range(0));
  ProgramSettings settings;
  EngineHost host;
  DrawSession session{{host, settings}};
  CustomLists lists;
  ParamValues values;
  ParamContext params;
  params.values = &values;
  CustomRunner runner{lists, params};
  MacroController macro{lists};
  std::deque<unsigned> queue;
  // Runner and controller post into one queue, which stands in for the program's message loop:
  // commands run in the order they were posted, after the call that posted them has returned.
  runner.Hooks().postCommand = [&](unsigned id) { queue.push_back(id); };
  macro.Hooks().post = [&](unsigned id) { queue.push_back(id); };
  for (int i = 0; i < steps; ++i) {
    tagCUSTOMITEM step;
    step.name = "!step";
    // The steps use 50 different commands, 32800 to 32849, in turn.
    step.command = 32800 + static_cast<unsigned>(i % 50);
    lists.AddMacroItem(step);
  }
  std::size_t deepest = 0;
  std::size_t replayed = 0;
  for (auto _ : state) {
    // Each pass starts again from the editing state and the first step.
    lists.macroState = kMacroEditing;
    macro.Select(0);
    macro.ToggleRun();
    // Runs the queue until the chain comes back to the first step.
    int laps = 0;
    while (!queue.empty()) {
      // Measured before the pop, so the command about to run is counted too.
      deepest = std::max(deepest, queue.size());
      const unsigned id = queue.front();
      queue.pop_front();
      // Only the two macro commands are carried out. The steps' own commands are taken off the
      // queue and dropped, so the time is that of the replay machinery alone.
      if (id == kCmdMacroStep) {
        if (const tagCUSTOMITEM* step = macro.StepToReplay()) runner.RunItem(session, *step, false);
        ++replayed;
        // The first step counts as lap 1 when it starts the chain; meeting it again makes 2, and
        // emptying the queue ends the loop. That second visit is counted in replayed as well.
        if (macro.Current() == 0 && ++laps > 1) queue.clear();
      } else if (id == kCmdMacroNext) {
        macro.OnNextCommand();
      }
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(replayed));
  state.counters["deepest_queue"] = static_cast<double>(deepest);
}
BENCHMARK(BM_ReplayChainedMacro)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tv
BENCHMARK_MAIN();
