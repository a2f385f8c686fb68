// The body of the automation's AddLine (conversion and append), without
// the bus: the floor under the round trips measured by
// bench/automation/dbus_addline.py.
#include <benchmark/benchmark.h>

#include "cad/session/automation.h"
#include "cad/session/draw_session.h"

namespace tv {
namespace {

void BM_AutomationAddLine(benchmark::State& state) {
  EngineHost host;
  ProgramSettings settings;
  DrawSession s({host, settings, nullptr, DrawSession::Wiring::Program});
  DocAutomation a(s);
  a.hooks.newDocument = [] { return true; };
  a.Init();
  a.SetScale(50, 1);
  double x = 0;
  for (auto _ : state) {
    a.AddLine(x, 0, x + 100, 50);
    x += 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AutomationAddLine)->Iterations(100000);

}  // namespace
}  // namespace tv

BENCHMARK_MAIN();
