// The program profile's writer: N keys written in one Batch into a new
// profile (8 sections, keys spread over them as a settings save spreads
// them), and the same profile written again with every eighth key deleted
// and re-added, the file read back each time.  The time of one save should
// grow with N, not with N squared.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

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

void BM_ProfileWriteKeys(benchmark::State& state) {
  const long n = state.range(0);
  const std::filesystem::path folder = ProfileBenchFolder();
  const cw::goal_row::Clock clock;
  bool written = true;
  for (auto _ : state) {
    std::filesystem::remove(folder / "Bench.ini");
    cw::Profile p("Bench", folder);
    cw::Profile::Batch batch(p);
    for (long i = 0; i < n; ++i) p.WriteInt(ProfileBenchSection(i), ProfileBenchKey(i), int(i));
    if (!batch.Commit()) {
      state.SkipWithError("the profile was not written");
      written = false;
      break;
    }
  }
  if (written && state.iterations() > 0 && (n == 5'000 || n == 40'000)) {
    const auto it = static_cast<double>(state.iterations());
    cw::goal_row::Record(n == 5'000 ? "profile-5k" : "profile-40k",
                         cw::goal_row::CpuWall(clock.CpuSeconds() / it, clock.WallSeconds() / it) +
                             " a save");
  }
  state.counters["keys/s"] =
      benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProfileWriteKeys)->Arg(5'000)->Arg(40'000)->Unit(benchmark::kMillisecond);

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
