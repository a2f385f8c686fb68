// Writing and reading a 100 MB stream through the compound-file wrapper.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/compound_file.h"
#include "platform/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Times a large stream written to and read from a compound file in a temporary folder. Payload
// builds the bytes once, and WriteBig stores them with a small summary stream and commits. The
// write benchmark repeats WriteBig, while the read benchmark calls it once beforehand and then
// times opening the file and reading the stream.
constexpr std::size_t kSize = 100u * 1024 * 1024;
// The payload is 104 857 600 bytes, so pieces of 1 048 576 make exactly 100 Append calls.
constexpr std::size_t kPiece = 1u << 20;

const std::vector<std::uint8_t>& Payload() {
  static const std::vector<std::uint8_t> data = [] {
    std::vector<std::uint8_t> d(kSize);
    std::uint32_t x = 12345;
    for (auto& v : d) {
      x = x * 1103515245u + 12345u;
      // The low bits of such a generator repeat after short periods, so the byte is taken from
      // bits 16 to 23.
      v = static_cast<std::uint8_t>(x >> 16);
    }
    return d;
  }();
  return data;
}

// A private folder of the benchmark run's own, removed when the run ends
// (every repetition is a run of its own and gets a new folder).
class BenchFolder {
 public:
  // The result of Create is not kept; callers ask valid() before they use File().
  BenchFolder() { dir_.Create("cw-bench"); }
  bool valid() const { return dir_.IsValid(); }
  fs::path File() const { return dir_.Path() / "bench.tvd"; }

 private:
  cw::TempDir dir_;
};

bool WriteBig(const fs::path& file) {
  const auto& data = Payload();
  cw::CompoundWriter w;
  if (!w.Create(file) || !w.BeginStream("Contents")) return false;
  for (std::size_t at = 0; at < data.size(); at += kPiece)
    if (!w.Append(data.data() + at, std::min(kPiece, data.size() - at))) return false;
  // The order matters: the big stream is ended before the summary is written, and the commit comes
  // last. The first failure stops the chain and returns false.
  return w.EndStream() && w.WriteStream(cw::kSummaryInformationStreamName, "summary", 7) &&
         w.Commit();
}

void BM_WriteStream100MB(benchmark::State& state) {
  const BenchFolder folder;
  if (!folder.valid()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const fs::path file = folder.File();
  // Builds the payload now, so that the first timed pass does not pay for it.
  Payload();
  for (auto _ : state) {
    if (!WriteBig(file)) state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_WriteStream100MB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ReadStream100MB(benchmark::State& state) {
  const BenchFolder folder;
  const fs::path file = folder.File();
  if (!folder.valid() || !WriteBig(file)) {
    state.SkipWithError("write failed");
    return;
  }
  std::vector<std::uint8_t> got;
  for (auto _ : state) {
    // The file is opened anew in each pass, so opening is part of the measured time.
    cw::CompoundStorage root = cw::OpenCompoundFile(file);
    if (!root.ReadStream("Contents", &got) || got.size() != kSize)
      state.SkipWithError("read failed");
    benchmark::DoNotOptimize(got.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_ReadStream100MB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
