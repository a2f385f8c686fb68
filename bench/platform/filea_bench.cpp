// Line reading throughput of the buffered file against std::getline, on a
// generated 100 MB text file of CR LF lines (ASCII and CP932 double-byte
// text, lengths 0 to 200 bytes).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/filea.h"
#include "platform/temp_dir.h"

namespace {

// Measures how fast CRLF lines are read, by the program's own buffered file class and by the
// standard library, from one shared generated file. The first call of TextFile writes the file and
// later calls return its path, so both benchmarks read the same bytes. Each asks for the path
// before its timed loop, which keeps the generation out of the figures.
constexpr std::size_t kFileSize = 100u * 1000u * 1000u;

// The generated file, made once in a private temporary folder and removed
// with it when the program ends.
const std::string& TextFile() {
  static cw::TempDir dir;
  static std::string path;
  // A non-empty path marks the file as already made.
  if (!path.empty()) return path;
  if (!dir.Create("bench-filea")) {
    std::fprintf(stderr, "cannot make a temporary folder\n");
    std::abort();
  }
  path = (dir.Path() / "lines.txt").string();
  std::ofstream out(path, std::ios::binary);
  // This generator's sequence is set by the standard, so the constant seed gives the same lines
  // everywhere.
  std::mt19937 rng(113);
  const std::string pieces[] = {"LINE ", "12345.678 ", "\x90\x7D\x96\xCA ", "\xB1\xB2\xB3 ",
                                "-0.5 ", "layer ",     "\x89\xE6\x91\x77 ", "x "};
  std::string line;
  std::size_t written = 0;
  while (written < kFileSize) {
    line.clear();
    // The target is 0 to 199 bytes, and whole pieces are added until it is reached. At most 198
    // bytes plus a 10-byte piece make 208, or 210 with the line end; a target of 0 gives an empty
    // line.
    const std::size_t target = rng() % 200;
    while (line.size() < target) line += pieces[rng() % std::size(pieces)];
    line += "\r\n";
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    written += line.size();
  }
  out.close();
  return path;
}

std::int64_t FileBytes() {
  return static_cast<std::int64_t>(std::filesystem::file_size(TextFile()));
}

void BM_CFileA_ReadLine(benchmark::State& state) {
  const std::string& path = TextFile();
  std::uint64_t lines = 0;
  for (auto _ : state) {
    cw::CFileA f;
    if (!f.Open(path, cw::CFile::modeRead | cw::CFile::shareDenyWrite)) {
      state.SkipWithError("open failed");
      return;
    }
    // Arg 1 adds the progress set-up, so the two rows show what it costs.
    if (state.range(0)) f.InitProgress();
    char line[1029];
    // Zero ends the loop, so an empty line has to return something else. The longest line is far
    // below the limit of 1028.
    for (std::uint64_t n; (n = f.ReadLine(line, 1028)) != 0;) {
      ++lines;
    }
    benchmark::DoNotOptimize(line);
    f.Close();
  }
  state.SetBytesProcessed(FileBytes() * state.iterations());
  state.counters["lines"] = static_cast<double>(lines) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CFileA_ReadLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StdGetline(benchmark::State& state) {
  const std::string& path = TextFile();
  std::uint64_t lines = 0;
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      // getline drops the LF but leaves the CR of a binary read, which is removed here.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      ++lines;
    }
    benchmark::DoNotOptimize(line);
  }
  state.SetBytesProcessed(FileBytes() * state.iterations());
  state.counters["lines"] = static_cast<double>(lines) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StdGetline)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
