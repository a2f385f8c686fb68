// Sampling chord-length splines through 100 k knots (open with zero end
// slopes, closed periodic), 4 samples per knot, beside scipy's CubicSpline
// on the same knots and the same parameters in the same run.  The peer runs
// in /usr/bin/python3 (started with an argument list) and times its own
// solve and evaluation, without the interpreter's start-up; the counters
// give ours, the peer's and ours / peer.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <optional>
#include <string>
#include <vector>

#include "cad/model/curve_geom.h"
#include "peer_process.h"


namespace {

constexpr int kKnots = 100000;
constexpr int kSamplesPerKnot = 4;

// The peer: loads the knots (little-endian doubles x0 y0 x1 y1 …), builds
// the spline on the chord-length parameter and samples it; prints the best
// of `reps` timings in milliseconds.
constexpr const char* kPeer = R"(
import sys, time
import numpy as np
from scipy.interpolate import CubicSpline
path, mode, count, reps = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
pts = np.fromfile(path, dtype='<f8').reshape(-1, 2)
best = None
for _ in range(reps):
    t0 = time.perf_counter()
    s = np.concatenate([[0.0], np.cumsum(np.hypot(*np.diff(pts, axis=0).T))])
    bc = 'periodic' if mode == 'closed' else ((1, [0.0, 0.0]), (1, [0.0, 0.0]))
    cs = CubicSpline(s, pts, bc_type=bc)
    out = cs(s[-1] * np.arange(count) / (count - 1))
    dt = (time.perf_counter() - t0) * 1000.0
    best = dt if best is None else min(best, dt)
print('%.6f' % best)
)";

struct Knots {
  std::vector<double> x, y;
};

// A random walk whose steps turn gently; closed: back to its first knot.
Knots MakeKnots(bool closed) {
  Knots k;
  std::mt19937_64 rng(29);
  std::uniform_real_distribution<double> turn(-0.6, 0.6), step(1.0, 5.0);
  double x = 0, y = 0, a = 0;
  const int n = closed ? kKnots - 1 : kKnots;
  for (int i = 0; i < n; ++i) {
    k.x.push_back(x);
    k.y.push_back(y);
    a += turn(rng);
    const double d = step(rng);
    x += d * std::cos(a);
    y += d * std::sin(a);
  }
  if (closed) {
    k.x.push_back(k.x.front());
    k.y.push_back(k.y.front());
  }
  return k;
}

// The peer's best time in milliseconds; NaN when it could not run.
double PeerMs(const Knots& k, bool closed, int count) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() /
      ("cw-curve-bench-" + std::to_string(getpid()) + (closed ? "-c.bin" : "-o.bin"));
  {
    std::ofstream f(file, std::ios::binary);
    for (std::size_t i = 0; i < k.x.size(); ++i) {
      f.write(reinterpret_cast<const char*>(&k.x[i]), sizeof(double));
      f.write(reinterpret_cast<const char*>(&k.y[i]), sizeof(double));
    }
  }
  double ms = std::nan("");
  const std::optional<std::string> out = benchpeer::RunPeerProcess(
      {"/usr/bin/python3", "-c", kPeer, file.string(), closed ? "closed" : "open",
       std::to_string(count), "5"});
  if (out) ms = std::strtod(out->c_str(), nullptr);
  std::error_code ec;
  std::filesystem::remove(file, ec);
  return ms;
}

void BM_SplineSample(benchmark::State& state) {
  const bool closed = state.range(0) != 0;
  static std::map<bool, Knots> knots;
  if (!knots.count(closed)) knots[closed] = MakeKnots(closed);
  const Knots& k = knots[closed];
  const int n = static_cast<int>(k.x.size());
  const int count = n * kSamplesPerKnot;
  std::vector<double> ox(static_cast<std::size_t>(count)), oy(ox.size());
  double total = 0;
  long long runs = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const int ok =
        closed ? tv::SplineSampleClosed(n, k.x.data(), k.y.data(), count, ox.data(), oy.data())
               : tv::SplineSampleOpen(n, k.x.data(), k.y.data(), count, ox.data(), oy.data());
    total +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ++runs;
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(ox.data());
  }
  const double ours = runs ? total / static_cast<double>(runs) : 0;
  const double peer = PeerMs(k, closed, count);
  state.counters["ours_ms"] = ours;
  state.counters["scipy_ms"] = peer;
  state.counters["ours/scipy"] = std::isfinite(peer) && peer > 0 ? ours / peer : std::nan("");
  state.SetLabel(closed ? "closed, 100 k knots" : "open, 100 k knots");
}
BENCHMARK(BM_SplineSample)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
