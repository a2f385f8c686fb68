// Placing a coordinate file of 1 M lines (runs of nine points and a blank
// line: 800 k lines made) through the program's session wiring, as one undo
// step; the same file read into an ezdxf model space by /usr/bin/python3 in
// the same run.  Reported: ours, the peer's and the ratio (peer / ours).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "cad/commands/coord_file.h"
#include "cad/model/draw_doc.h"
#include "cad/session/draw_session.h"
#include "peer_process.h"


namespace {

constexpr int kLines = 1000000;

std::filesystem::path CoordinateFile() {
  static const std::filesystem::path path = [] {
    const std::filesystem::path p = std::filesystem::temp_directory_path() /
                                    ("coord_bench_" + std::to_string(::getpid()) + ".txt");
    std::ofstream out(p, std::ios::binary);
    char buf[64];
    for (int i = 0; i < kLines; ++i) {
      if (i % 10 == 9) {
        out << '\n';
        continue;
      }
      const int n = std::snprintf(buf, sizeof buf, "%d.%03d %d.%02d\n", (i % 1000) * 3, i % 997,
                                  (i / 1000) * 2 + (i % 10), i % 89);
      out.write(buf, n);
    }
    return p;
  }();
  return path;
}

// The peer's seconds, or a negative number when it could not run.
double PeerSeconds(const std::filesystem::path& file) {
  const std::string python = "/usr/bin/python3";
  const std::string script =
      (std::filesystem::path(__FILE__).parent_path() / "coord_file_peer.py").string();
  if (!std::filesystem::exists(python) || !std::filesystem::exists(script)) return -1;
  const std::optional<std::string> reply =
      benchpeer::RunPeerProcess({python, script, file.string(), "10", "10", "1"});
  if (!reply) return -1;
  const std::string& out = *reply;
  double s = -1;
  long made = 0;
  if (std::sscanf(out.c_str(), "%lf %ld", &s, &made) != 2) return -1;
  return s;
}

void BM_PlaceCoordinateFile1M(benchmark::State& state) {
  const std::filesystem::path file = CoordinateFile();
  tv::CoordPlacement where;
  where.origin = {10, 10};
  double ours = 0;
  int runs = 0, lines = 0;
  for (auto _ : state) {
    state.PauseTiming();
    tv::ProgramSettings settings;
    tv::EngineHost host;
    auto session = std::make_unique<tv::DrawSession>(tv::DrawSession::Setup{host, settings});
    tv::CDrawDoc& doc = session->doc;
    const int steps = doc.UndoStepCounter();
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    const tv::CoordFileResult r = tv::PlaceCoordinateFile(doc, file.string(), where, {});
    ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    ++runs;
    lines = r.lines;
    if (!r.opened || doc.UndoStepCounter() != steps + 1) state.SkipWithError("not one undo step");
    session.reset();
    state.ResumeTiming();
  }
  const double peer = PeerSeconds(file);
  const double mine = runs ? ours / runs : 0;
  state.counters["lines"] = lines;
  state.counters["ours_s"] = mine;
  state.counters["ezdxf_s"] = peer;
  state.counters["ratio"] = peer > 0 && mine > 0 ? peer / mine : 0;
  std::printf("coordinate file 1M lines: ours %.3f s, ezdxf %.3f s, ratio %.2f\n", mine, peer,
              peer > 0 && mine > 0 ? peer / mine : 0.0);
  std::error_code ec;
  std::filesystem::remove(file, ec);
}
BENCHMARK(BM_PlaceCoordinateFile1M)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
