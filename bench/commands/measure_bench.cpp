// The text tally over 100 k texts (one hash map, one sort), beside Python's
// collections.Counter over the same texts in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/commands/peer_process.h"
#include "cad/commands/measure_commands.h"
#include "cad/commands/measure_texts.h"

namespace {

// Room names and fixture labels: 2 000 distinct texts, repeated.
std::vector<std::string> Texts() {
  // The fixed seed gives the same list each run; with 2 000 labels each comes up about 50 times.
  std::mt19937 rng(43);
  std::uniform_int_distribution<int> pick(0, 1999);
  std::vector<std::string> out;
  out.reserve(100000);
  for (int i = 0; i < 100000; ++i) out.push_back("Room-" + std::to_string(pick(rng)));
  return out;
}

// Hands the texts to the Python script in a temporary file, one per line, and returns the seconds
// it reports. A missing interpreter or script, a failed run or an unreadable reply gives -1.
double PeerSeconds(const std::vector<std::string>& texts) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "cw_tally_bench.txt";
  {
    // The block closes the stream, so the file is complete before the script opens it.
    std::ofstream f(file, std::ios::binary);
    for (const std::string& t : texts) f << t << '\n';
  }
  const std::string python = "/usr/bin/python3";
  const std::string script =
      (std::filesystem::path(__FILE__).parent_path() / "text_tally_peer.py").string();
  double s = -1;
  if (std::filesystem::exists(python) && std::filesystem::exists(script)) {
    if (const auto reply = benchpeer::RunPeerProcess({python, script, file.string()})) {
      long rows = 0;
      // A reply with one number only has already set s, so it is put back to -1.
      if (std::sscanf(reply->c_str(), "%lf %ld", &s, &rows) != 2) s = -1;
    }
  }
  std::error_code ec;
  // The error_code form does not throw when the file cannot be removed.
  std::filesystem::remove(file, ec);
  return s;
}

void BM_TextTally100k(benchmark::State& state) {
  const std::vector<std::string> texts = Texts();
  double ours = 0;
  int runs = 0;
  std::size_t rows = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::string> lines = tv::TextTallyLines(texts, nullptr, false);
    tv::SortTallyLines(&lines);
    ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    rows = lines.size();
    benchmark::DoNotOptimize(lines.data());
    ++runs;
  }
  // Runs after the loop, outside the benchmark's own time. A peer time of -1 makes the ratio 0;
  // 0.05 s against 0.01 s gives 5.
  const double peer = PeerSeconds(texts);
  const double mine = runs ? ours / runs : 0;
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["ours_s"] = mine;
  state.counters["python_s"] = peer;
  state.counters["ratio"] = peer > 0 && mine > 0 ? peer / mine : 0;
  std::printf("text tally 100k: ours %.4f s, Python Counter %.4f s, ratio %.2f\n", mine, peer,
              peer > 0 && mine > 0 ? peer / mine : 0.0);
}
BENCHMARK(BM_TextTally100k)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
