// Reading Jw_cad drawings of 100 k and 1 M entities: a real drawing's
// records repeated by the test generator (tests/cad/formats/jww_gen.py),
// read from memory (MB/s and entities/s of the reader alone) and from the
// file (the whole ReadJww call).

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "cad/formats/doc_file_io.h"
#include "cad/formats/jww/jww_convert_open.h"
#include "cad/formats/jww/jww_read.h"
#include "bench/goal_row.h"
#include "cad/model/draw_doc.h"
#include "platform/temp_dir.h"

extern char** environ;

namespace {

// The source tree.  A relative file name of this source is relative to the
// build folder (where the compiler ran), three folders above the program
// (bench/formats/bench_formats), not to the folder the program runs in.
std::filesystem::path SourceDir() {
  std::filesystem::path file(__FILE__);
  if (file.is_relative()) {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) file = exe.parent_path().parent_path().parent_path() / file;
  }
  return file.lexically_normal().parent_path().parent_path().parent_path();
}

// The drawing of n entities, made once per size.
const std::filesystem::path& Drawing(long n) {
  static cw::TempDir dir;
  static std::map<long, std::filesystem::path> made;
  auto it = made.find(n);
  if (it != made.end()) return it->second;
  if (!dir.IsValid()) dir.Create("jwwbench");
  const std::filesystem::path out = dir.Path() / ("repeat" + std::to_string(n) + ".jww");
  const std::string gen = (SourceDir() / "tests/cad/formats/jww_gen.py").string();
  const std::string src = std::string(CW_TESTDATA_DIR) + "/jww/Test7.jww";
  const std::string count = std::to_string(n);
  const char* argv[] = {CW_PYTHON, gen.c_str(), "repeat", src.c_str(), count.c_str(),
                        out.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, CW_PYTHON, nullptr, nullptr, const_cast<char**>(argv), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
  }
  return made.emplace(n, out).first->second;
}

// Minor page faults of the process so far (each fresh page the read touches).
long JwwBenchFaults() {
  struct rusage ru {};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_minflt;
}

std::vector<std::uint8_t> Bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_ReadJwwMemory(benchmark::State& state) {
  const std::vector<std::uint8_t> data = Bytes(Drawing(state.range(0)));
  std::size_t entities = 0;
  const long faults = JwwBenchFaults();
  for (auto _ : state) {
    tv::jww::JwwFile f;
    const auto r = tv::jww::ReadJwwBytes(data.data(), data.size(), tv::jww::JwwMode::Drawing, f);
    if (!r.ok()) {
      state.SkipWithError(r.message.c_str());
      break;
    }
    entities = f.EntityCount();
    benchmark::DoNotOptimize(f.records.items.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
  state.counters["entities"] = static_cast<double>(entities);
  state.counters["entities/s"] = benchmark::Counter(
      static_cast<double>(entities) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
  state.counters["file_MB"] = static_cast<double>(data.size()) / 1e6;
  state.counters["faults/read"] = static_cast<double>(JwwBenchFaults() - faults) /
                                  static_cast<double>(std::max<benchmark::IterationCount>(
                                      state.iterations(), 1));
}
BENCHMARK(BM_ReadJwwMemory)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_ReadJwwFile(benchmark::State& state) {
  const std::filesystem::path& path = Drawing(state.range(0));
  const auto size = std::filesystem::file_size(path);
  std::size_t entities = 0;
  const long faults = JwwBenchFaults();
  const cw::goal_row::Clock clock;
  bool read = true;
  for (auto _ : state) {
    tv::jww::JwwFile f;
    const auto r = tv::jww::ReadJww(path, tv::jww::JwwMode::Drawing, f);
    if (!r.ok()) {
      state.SkipWithError(r.message.c_str());
      read = false;
      break;
    }
    entities = f.EntityCount();
  }
  // The reader's rows of the goal table: one read of the file.
  if (read && state.iterations() > 0 && (state.range(0) == 100'000 || state.range(0) == 1'000'000)) {
    const auto n = static_cast<double>(state.iterations());
    cw::goal_row::Record(state.range(0) == 100'000 ? "jww-100k" : "jww-1m",
                         cw::goal_row::CpuWall(clock.CpuSeconds() / n, clock.WallSeconds() / n) +
                             " (" + std::to_string(entities) + " entities)");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
  state.counters["entities/s"] = benchmark::Counter(
      static_cast<double>(entities) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
  state.counters["faults/read"] = static_cast<double>(JwwBenchFaults() - faults) /
                                  static_cast<double>(std::max<benchmark::IterationCount>(
                                      state.iterations(), 1));
}
BENCHMARK(BM_ReadJwwFile)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The whole open of the drawing: read and converted into a new document
// (the program's open path without the window).
void BM_OpenJwwDocument(benchmark::State& state) {
  const std::filesystem::path& path = Drawing(state.range(0));
  int lines = 0;
  const long faults = JwwBenchFaults();
  for (auto _ : state) {
    tv::CDrawDoc doc;
    tv::DocFileApp app;
    if (!tv::ReadJwwDocument(doc, path, app, tv::JwwProgram{})) {
      state.SkipWithError("the drawing was not opened");
      break;
    }
    lines = doc.m_Lines.Size();
  }
  state.counters["lines"] = lines;
  state.counters["faults/read"] = static_cast<double>(JwwBenchFaults() - faults) /
                                  static_cast<double>(std::max<benchmark::IterationCount>(
                                      state.iterations(), 1));
}
BENCHMARK(BM_OpenJwwDocument)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
