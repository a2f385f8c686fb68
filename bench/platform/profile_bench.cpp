// The program profile's writer: N keys written in one Batch into a new
// profile (8 sections, keys spread over them as a settings save spreads
// them), and the same profile written again with every eighth key deleted
// and re-added, the file read back each time.  The time of one save should
// grow with N, not with N squared.
//
// The rows of the goal table (profile-5k, profile-40k) are judged on the
// growth from 5 000 to 40 000 keys, so both sizes are timed in turns in one
// run (BM_ProfileWriteKeysPaired: 9 rounds of one save of each, medians):
// on a shared machine the load drifts between two benchmarks run one after
// the other, and a ratio of two such figures says more about the drift
// than about the writer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/goal_row.h"
#include "platform/profile.h"
#include "platform/temp_dir.h"

namespace {

const std::filesystem::path& ProfileBenchFolder() {
  static cw::TempDir dir;
  if (!dir.IsValid() && !dir.Create("bench-profile")) {
    std::fprintf(stderr, "cannot make a temporary folder\n");
    std::abort();
  }
  return dir.Path();
}

std::string ProfileBenchSection(long i) { return "Section" + std::to_string(i % 8); }
std::string ProfileBenchKey(long i) { return "Key" + std::to_string(i); }

// One save of n keys into a new profile; false when it failed.
bool ProfileBenchSave(long n) {
  const std::filesystem::path folder = ProfileBenchFolder();
  std::filesystem::remove(folder / "Bench.ini");
  cw::Profile p("Bench", folder);
  cw::Profile::Batch batch(p);
  for (long i = 0; i < n; ++i) p.WriteInt(ProfileBenchSection(i), ProfileBenchKey(i), int(i));
  return batch.Commit();
}

void BM_ProfileWriteKeys(benchmark::State& state) {
  const long n = state.range(0);
  for (auto _ : state) {
    if (!ProfileBenchSave(n)) {
      state.SkipWithError("the profile was not written");
      break;
    }
  }
  state.counters["keys/s"] =
      benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProfileWriteKeys)->Arg(5'000)->Arg(40'000)->Unit(benchmark::kMillisecond);

double ProfileBenchMedian(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// 9 rounds of one save of 5 000 keys and one of 40 000, in turns: the
// medians of each size's CPU and wall time are the table's rows, and
// growth_x the ratio of the medians (linear: 8).
void BM_ProfileWriteKeysPaired(benchmark::State& state) {
  std::vector<double> cpu5, wall5, cpu40, wall40;
  for (auto _ : state) {
    for (int round = 0; round < 9; ++round) {
      for (const long n : {5'000L, 40'000L}) {
        const cw::goal_row::Clock clock;
        if (!ProfileBenchSave(n)) {
          state.SkipWithError("the profile was not written");
          return;
        }
        (n == 5'000 ? cpu5 : cpu40).push_back(clock.CpuSeconds());
        (n == 5'000 ? wall5 : wall40).push_back(clock.WallSeconds());
      }
    }
  }
  const double c5 = ProfileBenchMedian(cpu5), c40 = ProfileBenchMedian(cpu40);
  cw::goal_row::Record("profile-5k", cw::goal_row::CpuWall(c5, ProfileBenchMedian(wall5)) +
                                         " a save (median of 9, in turns with 40 k)");
  cw::goal_row::Record("profile-40k", cw::goal_row::CpuWall(c40, ProfileBenchMedian(wall40)) +
                                          " a save (median of 9, in turns with 5 k)");
  state.counters["cpu_5k_ms"] = c5 * 1e3;
  state.counters["cpu_40k_ms"] = c40 * 1e3;
  state.counters["growth_x"] = c5 > 0 ? c40 / c5 : 0;
}
BENCHMARK(BM_ProfileWriteKeysPaired)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ProfileRewriteKeys(benchmark::State& state) {
  const long n = state.range(0);
  const std::filesystem::path folder = ProfileBenchFolder();
  std::filesystem::remove(folder / "Bench2.ini");
  {
    cw::Profile p("Bench2", folder);
    cw::Profile::Batch batch(p);
    for (long i = 0; i < n; ++i) p.WriteInt(ProfileBenchSection(i), ProfileBenchKey(i), int(i));
  }
  int round = 0;
  for (auto _ : state) {
    ++round;
    cw::Profile p("Bench2", folder);
    cw::Profile::Batch batch(p);
    for (long i = 0; i < n; ++i) {
      if (i % 8 == 0) p.DeleteKey(ProfileBenchSection(i), ProfileBenchKey(i));
      p.WriteInt(ProfileBenchSection(i), ProfileBenchKey(i), int(i) + round);
    }
    if (!batch.Commit()) {
      state.SkipWithError("the profile was not written");
      break;
    }
    benchmark::DoNotOptimize(p.GetInt("Section7", "Key7", 0));
  }
  state.counters["keys/s"] =
      benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProfileRewriteKeys)->Arg(5'000)->Arg(40'000)->Unit(benchmark::kMillisecond);

}  // namespace
