// Ellipse builders against ezdxf in the same run: 100 k circular arcs made
// elliptic by the factors x 2, y 1 (AddEllipseFromArc, the outline
// included, appended to a drawing), and 100 k ellipses scaled by x 2, y 1
// (TransformEllipse, then their outline).  The peer does the same with
// ezdxf's ConstructionEllipse (transform, then as many outline vertices as
// ours) on the same input; each benchmark reports ours_ms, ezdxf_ms and
// ezdxf_over_ours (how many times longer the peer takes).  The peer runs
// once per benchmark and needs minutes (a Python loop over every vertex).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <optional>
#include <string>
#include <vector>

#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_geom.h"
#include "cad/model/ellipse_points.h"
#include "cad/model/record_ops.h"
#include "platform/temp_dir.h"
#include "peer_process.h"


namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kCount = 100000;

std::vector<tagFIGCIRC> MakeArcs() {
  std::mt19937_64 rng(28);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<tagFIGCIRC> v(kCount);
  for (tagFIGCIRC& c : v) {
    FigInitHead(&c.head);
    const bool whole = u(rng) < 0.25;
    c.circ = {1000 * u(rng), 1000 * u(rng), 1 + 200 * u(rng), whole ? 0 : 360 * u(rng),
              whole ? 360 : 10 + 340 * u(rng)};
  }
  return v;
}

std::vector<tagFIGELLIPSE> MakeEllipses() {
  std::mt19937_64 rng(121);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<tagFIGELLIPSE> v(kCount);
  for (tagFIGELLIPSE& e : v) {
    FigInitEllipse(&e);
    const bool whole = u(rng) < 0.25;
    e.arc = {1000 * u(rng), 1000 * u(rng), 1 + 200 * u(rng), whole ? 0 : 360 * u(rng),
             whole ? 360 : 10 + 340 * u(rng)};
    e.ratio = 0.1 + 0.85 * u(rng);
    e.tilt = 360 * u(rng);
  }
  return v;
}

// Runs the peer on the input; the seconds it reports, or -1 when it could
// not run.
double RunPeer(const std::string& kind, const fs::path& input) {
  const fs::path script = benchpeer::PeerScriptPath("ezdxf_ellipse_peer.py");
  if (script.empty()) return -1;
  const std::optional<std::string> out =
      benchpeer::RunPeerProcess({CW_PYTHON, script.string(), kind, input.string()});
  double seconds = -1;
  if (!out || std::sscanf(out->c_str(), "%lf", &seconds) != 1) return -1;
  return seconds;
}

void Report(benchmark::State& state, const char* what, double oursMs, double peerSeconds) {
  state.counters["ours_ms"] = oursMs;
  if (peerSeconds < 0) {
    state.SetLabel("ezdxf peer did not run");
    return;
  }
  const double peerMs = peerSeconds * 1000.0;
  state.counters["ezdxf_ms"] = peerMs;
  state.counters["ezdxf_over_ours"] = oursMs > 0 ? peerMs / oursMs : 0;
  std::printf("%s: ours %.1f ms, ezdxf %.1f ms, ratio %.1f\n", what, oursMs, peerMs,
              oursMs > 0 ? peerMs / oursMs : 0.0);
}

void BM_ArcsMadeElliptic(benchmark::State& state) {
  const std::vector<tagFIGCIRC> arcs = MakeArcs();
  double total = 0;
  int iterations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<tv::CDrawDoc>();
    state.ResumeTiming();
    const auto t0 = Clock::now();
    for (const tagFIGCIRC& c : arcs) {
      // x 2, y 1: the radius becomes the x semi-axis, the y one is half of it.
      tagFIGCIRC scaled = c;
      scaled.circ.r *= 2.0;
      benchmark::DoNotOptimize(tv::AddEllipseFromArc(1, *doc, &scaled, 0.5, 0));
    }
    total += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    ++iterations;
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  // The peer's input: each arc and the number of outline points ours made.
  tv::CDrawDoc doc;
  cw::TempDir dir;
  if (!dir.Create("cw-ellipse-bench")) {
    Report(state, "arcs made elliptic", total / iterations, -1);
    return;
  }
  const fs::path input = dir.Path() / "arcs.txt";
  {
    std::ofstream f(input);
    f.precision(17);
    for (const tagFIGCIRC& c : arcs) {
      tagFIGCIRC scaled = c;
      scaled.circ.r *= 2.0;
      const int i = tv::AddEllipseFromArc(1, doc, &scaled, 0.5, 0);
      const int n = i >= 0 ? doc.m_Ellipses[i].nPoints : 2;
      f << c.circ.cx << ' ' << c.circ.cy << ' ' << c.circ.r << ' ' << c.circ.start << ' '
        << c.circ.sweep << ' ' << n << '\n';
    }
  }
  Report(state, "arcs made elliptic", total / iterations, RunPeer("arcs", input));
}
BENCHMARK(BM_ArcsMadeElliptic)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TransformEllipses(benchmark::State& state) {
  const std::vector<tagFIGELLIPSE> source = MakeEllipses();
  std::vector<tagFIGELLIPSE> work;
  tv::CDrawDoc doc;
  double total = 0;
  int iterations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    work = source;
    state.ResumeTiming();
    const auto t0 = Clock::now();
    for (tagFIGELLIPSE& e : work) {
      if (tv::TransformEllipse(&e, nullptr, 2.0, 1.0, 0.0, 1.0, doc) == tv::ELLIPSE_XFORM_ELLIPSE)
        BuildEllipsePoints(&e, 1);
    }
    total += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    ++iterations;
  }
  cw::TempDir dir;
  if (!dir.Create("cw-ellipse-bench")) {
    Report(state, "ellipses scaled", total / iterations, -1);
    return;
  }
  const fs::path input = dir.Path() / "ellipses.txt";
  {
    std::ofstream f(input);
    f.precision(17);
    for (std::size_t i = 0; i < source.size(); ++i) {
      const tagFIGELLIPSE& e = source[i];
      f << e.arc.cx << ' ' << e.arc.cy << ' ' << e.arc.r << ' ' << e.ratio << ' ' << e.tilt << ' '
        << e.arc.start << ' ' << e.arc.sweep << ' ' << std::max(2, work[i].nPoints) << '\n';
    }
  }
  Report(state, "ellipses scaled", total / iterations, RunPeer("ellipses", input));
}
BENCHMARK(BM_TransformEllipses)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
