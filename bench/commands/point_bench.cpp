// Division points along a polyline of 100 k vertices in 1000 parts: the
// pure division (PolylineDivisionPoints) beside the same division by shapely
// (GEOS LineString.interpolate) run by /usr/bin/python3 in the same run, and
// the whole entity-division click through the program's session (999 points
// stored and logged as one undo step, undone outside the timing).  Prints
// ours, the peer's time and the ratio peer / ours (shapely's interpolate
// walks the line from its start for every point; ours walks it once).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <optional>
#include <string>
#include <vector>

#include "cad/commands/line_options.h"
#include "cad/commands/point_commands.h"
#include "cad/commands/point_options.h"
#include "cad/engine/command_engine.h"
#include "cad/model/draw_doc.h"
#include "cad/session/draw_session.h"
#include "peer_process.h"


namespace {

constexpr int kVertices = 100000;
constexpr int kParts = 1000;

// A random walk of short steps.
std::vector<tagBPOINT> Walk(int n) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> step(-3, 3);
  std::vector<tagBPOINT> v;
  v.reserve(static_cast<std::size_t>(n));
  tagBPOINT p{0, 0};
  for (int i = 0; i < n; ++i) {
    v.push_back(p);
    p.x += step(rng) + 1.0;
    p.y += step(rng);
  }
  return v;
}

// The peer: the same polyline divided into n equal parts with shapely
// (GEOS) LineString.interpolate; argv: the vertices file (doubles x0 y0 x1
// y1 ...), n, repeats.  Prints the best time of one division in ms and the
// first division point.
constexpr const char* kPeerScript = R"PY(
import struct
import sys
import time

from shapely.geometry import LineString

def main():
    path, n, repeats = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    with open(path, "rb") as f:
        data = f.read()
    values = struct.unpack("<%dd" % (len(data) // 8), data)
    line = LineString(list(zip(values[0::2], values[1::2])))
    best = None
    first = None
    for _ in range(repeats):
        t0 = time.perf_counter()
        step = line.length / n
        pts = [line.interpolate(step * k) for k in range(1, n)]
        t1 = time.perf_counter()
        first = pts[0]
        best = t1 - t0 if best is None else min(best, t1 - t0)
    print("%.6f %.9f %.9f" % (best * 1e3, first.x, first.y))

main()
)PY";

// Runs the python peer on the vertices; its best time in ms, or -1.
double PeerMs(const std::vector<tagBPOINT>& pts, int parts, tagBPOINT* first) {
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("point_bench_" + std::to_string(::getpid()));
  {
    std::ofstream out(data, std::ios::binary);
    out.write(reinterpret_cast<const char*>(pts.data()),
              static_cast<std::streamsize>(pts.size() * sizeof(tagBPOINT)));
  }
  const std::optional<std::string> reply = benchpeer::RunPeerProcess(
      {CW_PYTHON, "-c", kPeerScript, data.string(), std::to_string(parts), "3"});
  const bool ok = reply.has_value();
  const std::string text = reply.value_or(std::string());
  std::filesystem::remove(data);
  double ms = -1;
  if (!ok || std::sscanf(text.c_str(), "%lf %lf %lf", &ms, &first->x, &first->y) != 3) return -1;
  return ms;
}

void BM_PolylineDivisionVsShapely(benchmark::State& state) {
  const std::vector<tagBPOINT> pts = Walk(kVertices);
  std::vector<tagBPOINT> out;
  for (auto _ : state) {
    out = tv::PolylineDivisionPoints(pts.data(), kVertices, kParts);
    benchmark::DoNotOptimize(out.data());
  }
  // Ours once more, timed alone, for the printed comparison.
  const auto t0 = std::chrono::steady_clock::now();
  out = tv::PolylineDivisionPoints(pts.data(), kVertices, kParts);
  const double oursMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  tagBPOINT peerFirst{};
  const double peerMs = PeerMs(pts, kParts, &peerFirst);
  state.counters["ours_ms"] = oursMs;
  if (peerMs < 0) {
    state.SetLabel("peer skipped: /usr/bin/python3 with shapely not available");
    return;
  }
  state.counters["shapely_ms"] = peerMs;
  state.counters["ratio"] = oursMs > 0 ? peerMs / oursMs : 0;
  const double gap = out.empty() ? -1 : std::hypot(out[0].x - peerFirst.x, out[0].y - peerFirst.y);
  std::printf(
      "point division, %d vertices in %d parts: ours %.3f ms, shapely %.3f ms, "
      "ratio %.1f (first points %.2g apart)\n",
      kVertices, kParts, oursMs, peerMs, oursMs > 0 ? peerMs / oursMs : 0.0, gap);
}
BENCHMARK(BM_PolylineDivisionVsShapely)->Unit(benchmark::kMillisecond);

void BM_EntityDivisionClick(benchmark::State& state) {
  tv::ProgramSettings settings;
  tv::EngineHost host;
  tv::DrawSession session{{host, settings}};
  std::vector<tagBPOINT> pts = Walk(kVertices);
  session.doc.AppendPolyline(kVertices, nullptr, pts.data());
  session.engine.snapRadius = 0.5;
  settings.options.nDivisionTarget = 2;
  settings.options.divisionCount = kParts;
  session.docCommands.Dispatch(tv::ID_DIVISION_POINTS);
  const tagBPOINT at = pts[kVertices / 2];
  for (auto _ : state) {
    session.engine.State().clickPoint = at;
    session.engine.State().dragCurrentPoint = at;
    session.engine.DispatchClick(0);
    state.PauseTiming();
    if (session.doc.m_Marks.Count() == 0) state.SkipWithError("nothing was made");
    session.doc.UndoStep(false);
    state.ResumeTiming();
  }
  state.SetLabel("one click, 999 points");
}
BENCHMARK(BM_EntityDivisionClick)->Unit(benchmark::kMillisecond);

}  // namespace
