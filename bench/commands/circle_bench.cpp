// The touching-circle geometry of the circle commands on 20 k random
// layouts of three mutually outside circles: the circle touching all three
// by the three-element relaxation, and the circle of a radius touching two
// of them.  The peer, in the same run: scipy's fsolve on the same
// three-circle layouts (|C - Mi| = r + Ri), started from the circle through
// the clicks as ours is; ours, the peer's time per case and the ratio are
// printed.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <optional>
#include <string>
#include <vector>

#include "cad/commands/circle_geometry.h"
#include "cad/model/fig_records.h"
#include "common/geometry/geo_arc.h"
#include "peer_process.h"


namespace {

struct Layout {
  tv::TangentElement el[3];
};

// Three circles around a triangle, each clicked on the side facing the
// triangle's centre.
const std::vector<Layout>& Layouts() {
  static const std::vector<Layout> v = [] {
    std::vector<Layout> out;
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> pos(-100, 100), jitter(-15, 15), rad(2, 8);
    while (out.size() < 20000) {
      const double cx = pos(rng), cy = pos(rng), size = 40;
      Layout l;
      for (int i = 0; i < 3; ++i) {
        const double a = (90 + 120 * i) * 3.14159265358979323846 / 180;
        tv::TangentElement& e = l.el[i];
        e.kind = FIG_CIRCLE;
        e.circ = {cx + size * std::cos(a) + jitter(rng), cy + size * std::sin(a) + jitter(rng),
                  rad(rng), 0, 360};
        const tagBPOINT mid{cx, cy};
        GeoProjectToCircle(&mid, &e.circ, &e.pt);
      }
      out.push_back(l);
    }
    return out;
  }();
  return v;
}

void BM_TangentCircle3(benchmark::State& state) {
  const std::vector<Layout>& layouts = Layouts();
  std::size_t settled = 0;
  for (auto _ : state) {
    settled = 0;
    for (const Layout& l : layouts) {
      tv::TangentElement el[3] = {l.el[0], l.el[1], l.el[2]};
      tagBCIRC c;
      settled += static_cast<std::size_t>(tv::CmdTangentCircle3(el, &c));
      benchmark::DoNotOptimize(c);
    }
  }
  state.counters["settled"] = static_cast<double>(settled);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(layouts.size()));
}
BENCHMARK(BM_TangentCircle3)->Unit(benchmark::kMillisecond);

void BM_SolveTangentCircle2Circles(benchmark::State& state) {
  const std::vector<Layout>& layouts = Layouts();
  for (auto _ : state) {
    for (const Layout& l : layouts) {
      tagBCIRC c;
      benchmark::DoNotOptimize(tv::SolveTangentCircle2(l.el, 30, 4000, &c));
      benchmark::DoNotOptimize(c);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(layouts.size()));
}
BENCHMARK(BM_SolveTangentCircle2Circles)->Unit(benchmark::kMillisecond);

// The peer: reads "x y r" triples and the three clicks per line from stdin,
// solves each with fsolve from the circle through the clicks, and prints
// the seconds per case and how many converged.
constexpr const char* kPeer = R"(
import sys, time
import numpy as np
from scipy.optimize import fsolve
rows = [list(map(float, l.split())) for l in sys.stdin if l.strip()]
def circle3(p):
    (ax, ay), (bx, by), (cx, cy) = p
    d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by))
    ux = ((ax*ax + ay*ay) * (by - cy) + (bx*bx + by*by) * (cy - ay) + (cx*cx + cy*cy) * (ay - by)) / d
    uy = ((ax*ax + ay*ay) * (cx - bx) + (bx*bx + by*by) * (ax - cx) + (cx*cx + cy*cy) * (bx - ax)) / d
    return ux, uy, ((ax - ux) ** 2 + (ay - uy) ** 2) ** 0.5
ok = 0
t0 = time.perf_counter()
for r in rows:
    m = np.array(r[:9]).reshape(3, 3)
    guess = circle3(np.array(r[9:]).reshape(3, 2))
    f = lambda v: [np.hypot(v[0] - m[i, 0], v[1] - m[i, 1]) - v[2] - m[i, 2] for i in range(3)]
    sol, info, ier, msg = fsolve(f, guess, full_output=True)
    ok += ier == 1
t = time.perf_counter() - t0
print(t / max(len(rows), 1), ok)
)";

// Runs the peer on the layouts: seconds per case, or a negative number when
// it could not run.
double RunPeer(const std::vector<Layout>& layouts, int* converged) {
  std::string text;
  char line[512];
  for (const Layout& l : layouts) {
    int n = 0;
    for (const tv::TangentElement& e : l.el)
      n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), "%.17g %.17g %.17g ",
                         e.circ.cx, e.circ.cy, e.circ.r);
    for (const tv::TangentElement& e : l.el)
      n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), "%.17g %.17g ",
                         e.pt.x, e.pt.y);
    text.append(line, static_cast<std::size_t>(n));
    text += '\n';
  }
  const std::optional<std::string> reply =
      benchpeer::RunPeerProcess({CW_PYTHON, "-c", kPeer}, text);
  if (!reply) return -1;
  double perCase = -1;
  if (std::sscanf(reply->c_str(), "%lf %d", &perCase, converged) != 2) return -1;
  return perCase;
}

// Ours and the peer on the same layouts, once, with the ratio.
void BM_TangentCircle3VersusScipy(benchmark::State& state) {
  const std::vector<Layout>& layouts = Layouts();
  double ours = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    for (const Layout& l : layouts) {
      tv::TangentElement el[3] = {l.el[0], l.el[1], l.el[2]};
      tagBCIRC c;
      benchmark::DoNotOptimize(tv::CmdTangentCircle3(el, &c));
    }
    ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
           static_cast<double>(layouts.size());
  }
  int converged = 0;
  const double peer = RunPeer(layouts, &converged);
  if (peer <= 0) {
    state.SkipWithError("the scipy peer could not run");
    return;
  }
  state.counters["ours_us"] = ours * 1e6;
  state.counters["scipy_us"] = peer * 1e6;
  state.counters["ratio"] = peer / ours;
  state.counters["scipy_converged"] = converged;
  std::printf("tangent circle of three circles: ours %.3f us, scipy fsolve %.3f us, ratio %.1f\n",
              ours * 1e6, peer * 1e6, peer / ours);
}
BENCHMARK(BM_TangentCircle3VersusScipy)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
