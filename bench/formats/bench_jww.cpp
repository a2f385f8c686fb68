// Reading Jw_cad drawings of 100 k and 1 M entities: a real drawing's
// records repeated by the test generator (tests/cad/formats/jww_gen.py),
// read from memory (MB/s and entities/s of the reader alone) and from the
// file (the whole ReadJww call), in this process and in a new one.
//
// In this process the reads repeat: a read of 100 k records (≈25 MB) takes
// its memory back from the heap the read before gave up, with no page to
// fault in, while one of 1 M takes blocks the C library maps anew each time,
// every page of them faulted in and cleared by the system.  A program opening
// a drawing pays for its fresh pages at every size, so the rows of the goal
// table (jww-100k, jww-1m) are the read in a new process
// (BM_ReadJwwProcess: the read alone, timed inside that process, and the
// whole process beside it).

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "cad/formats/doc_file_io.h"
#include "cad/formats/jww/jww_convert_open.h"
#include "cad/formats/jww/jww_read.h"
#include "bench/formats/self_process.h"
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
  if (read && state.iterations() > 0) {
    const auto n = static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = clock.CpuSeconds() / n * 1e3;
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

// ---- in a new process -------------------------------------------------------------

struct JwwChildRun {
  double stepCpuMs = 0;  // the step, timed inside the new process
  double stepWallMs = 0;
  double stepFaults = 0;  // minor page faults of the step
  double processCpuMs = 0;  // the whole process, start to exit
  double processWallMs = 0;
};

// Runs this program anew as `--jww-child STEP FILE`; false when it failed.
bool RunJwwChild(const char* step, const std::string& file, JwwChildRun* run) {
  std::string out;
  struct rusage ru {};
  if (!bench_formats::RunSelf({"--jww-child", step, file}, &out, &ru, &run->processWallMs))
    return false;
  run->processCpuMs = bench_formats::ChildCpuMs(ru);
  return std::sscanf(out.c_str(), "%lf %lf %lf", &run->stepCpuMs, &run->stepWallMs,
                     &run->stepFaults) == 3;
}

double JwwBenchMedian(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Five new processes each reading the drawing once (`read`: ReadJww and
// the records dropped again) or opening it into a document (`open`), as a
// program does: every page the step takes is fresh.  Medians of the five.
void JwwProcessBench(benchmark::State& state, const char* step) {
  const long n = state.range(0);
  const std::string file = Drawing(n).string();
  std::vector<double> cpu, wall, faults, pcpu, pwall;
  for (auto _ : state) {
    for (int rep = 0; rep < 5; ++rep) {
      JwwChildRun r;
      if (!RunJwwChild(step, file, &r)) {
        state.SkipWithError("the process reading the drawing failed");
        return;
      }
      cpu.push_back(r.stepCpuMs);
      wall.push_back(r.stepWallMs);
      faults.push_back(r.stepFaults);
      pcpu.push_back(r.processCpuMs);
      pwall.push_back(r.processWallMs);
    }
  }
  const double c = JwwBenchMedian(cpu), w = JwwBenchMedian(wall);
  const double pc = JwwBenchMedian(pcpu), pw = JwwBenchMedian(pwall);
  state.counters["step_cpu_ms"] = c;
  state.counters["step_wall_ms"] = w;
  state.counters["step_faults"] = JwwBenchMedian(faults);
  state.counters["process_cpu_ms"] = pc;
  state.counters["process_wall_ms"] = pw;
  // The reader's rows of the goal table: the read in a new process.
  if (std::string(step) == "read" && (n == 100'000 || n == 1'000'000))
    cw::goal_row::Record(n == 100'000 ? "jww-100k" : "jww-1m",
                         cw::goal_row::CpuWall(c / 1e3, w / 1e3) + " the read in a new process (" +
                             std::to_string(n) + " entities, median of 5; whole process " +
                             cw::goal_row::CpuWall(pc / 1e3, pw / 1e3) + ")");
}

void BM_ReadJwwProcess(benchmark::State& state) { JwwProcessBench(state, "read"); }
BENCHMARK(BM_ReadJwwProcess)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_OpenJwwProcess(benchmark::State& state) { JwwProcessBench(state, "open"); }
BENCHMARK(BM_OpenJwwProcess)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

// The process of BM_ReadJwwProcess and BM_OpenJwwProcess: one step on FILE,
// then "<CPU ms> <wall ms> <minor faults>" of the step on standard output.
int JwwBenchChild(const char* step, const char* file) {
  const bool open = std::string(step) == "open";
  const long faults = JwwBenchFaults();
  const cw::goal_row::Clock clock;
  bool ok = false;
  if (open) {
    tv::CDrawDoc doc;
    tv::DocFileApp app;
    ok = tv::ReadJwwDocument(doc, file, app, tv::JwwProgram{});
    std::printf("%.3f %.3f %ld\n", clock.CpuSeconds() * 1e3, clock.WallSeconds() * 1e3,
                JwwBenchFaults() - faults);
    std::fflush(stdout);
    std::_Exit(ok ? 0 : 1);  // as a program goes on: the document is not torn down
  }
  {
    tv::jww::JwwFile f;
    ok = tv::jww::ReadJww(file, tv::jww::JwwMode::Drawing, f).ok();
  }
  std::printf("%.3f %.3f %ld\n", clock.CpuSeconds() * 1e3, clock.WallSeconds() * 1e3,
              JwwBenchFaults() - faults);
  std::fflush(stdout);
  std::_Exit(ok ? 0 : 1);
}
