// The parametric part interpreter: statements per second of a REPEAT of
// 100000 passes (an assignment, a line and a pen move per pass) drawn into
// a host that keeps nothing.  The run's budget (PrmBudget) is sized from
// this rate: the default statement budget is about a second and a half.

#include <benchmark/benchmark.h>

#include "cad/parts/param_interp.h"

namespace {

struct NullHost : tv::PrmHost {
  std::size_t lines = 0;
  void Line(const tagBLINE&, const tv::PrmPen&, char) override { ++lines; }
};

void BM_PrmRepeatStatements(benchmark::State& state) {
  const tv::PrmScript script = tv::PrmScriptFromText(
      "W=900\n%%\n/ 0 0 0 0\nREPEAT 100000\nSET X=X+1\n+ W/1000 1\n\\ X 0\n}\n");
  NullHost host;
  std::uint64_t statements = 0;
  for (auto _ : state) {
    tv::PrmInterpreter in(host, tv::PrmEvaluator());
    in.SetScript(script);
    in.RunHeader(true);
    in.RunPreview();
    statements += in.StatementsRun();
    benchmark::DoNotOptimize(host.lines);
  }
  state.counters["statements/s"] =
      benchmark::Counter(static_cast<double>(statements), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PrmRepeatStatements)->Unit(benchmark::kMillisecond);

}  // namespace
