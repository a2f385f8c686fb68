// 100 k arcs through three points (CmdArcThroughThreePoints: the circle
// through the points and the arc on the third point's side), beside ezdxf's
// ConstructionArc.from_3p on the same points in the same run (the script
// arc_peer.py started by /usr/bin/python3 with an argument list).  Reported:
// ours, the peer's and the ratio peer / ours; without the peer the counters
// are left out with a message.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "cad/commands/arc_commands.h"
#include "peer_process.h"


namespace {

constexpr int kArcs = 100000;

struct Triple {
  tagBPOINT s, e, p;
};

// The same points as the peer script makes.
std::vector<Triple> Points() {
  std::vector<Triple> v;
  v.reserve(kArcs);
  constexpr double kPi = 3.14159265358979323846;
  for (int i = 0; i < kArcs; ++i) {
    const double a = (i % 360) * kPi / 180.0, r = 10.0 + (i % 97);
    const double cx = (i % 1000) * 3.0, cy = (i / 1000) * 3.0;
    auto at = [&](double t) { return tagBPOINT{cx + r * std::cos(t), cy + r * std::sin(t)}; };
    v.push_back({at(a), at(a + 2.0), at(a + 1.0)});
  }
  return v;
}

// The peer's seconds, or a negative number when it could not run.
double RunPeer() {
  const std::optional<std::string> text =
      benchpeer::RunPeerProcess({"/usr/bin/python3", CW_ARC_PEER_SCRIPT, std::to_string(kArcs)});
  if (!text) return -1;
  try {
    return std::stod(*text);
  } catch (...) {
    return -1;
  }
}

void BM_ArcThroughThreePoints100k(benchmark::State& state) {
  const std::vector<Triple> pts = Points();
  double seconds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    int made = 0;
    for (const Triple& t : pts) {
      tagBCIRC arc;
      made += tv::CmdArcThroughThreePoints(t.s, t.e, t.p, &arc) ? 1 : 0;
      benchmark::DoNotOptimize(arc);
    }
    benchmark::DoNotOptimize(made);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  const double ours = seconds / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * kArcs);
  const double peer = RunPeer();
  if (peer < 0) {
    state.SetLabel("peer skipped: /usr/bin/python3 with ezdxf not available");
    return;
  }
  state.counters["ours_ms"] = ours * 1e3;
  state.counters["ezdxf_ms"] = peer * 1e3;
  state.counters["ratio"] = ours > 0 ? peer / ours : 0;
}
BENCHMARK(BM_ArcThroughThreePoints100k)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
