// The two searches over a tree of 100 000 entries (1 000 folders of 99
// files), with `find` over the same tree as the yardstick, and the CSV
// table of 10 000 files with the information columns.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "browser/core/csv_export.h"
#include "browser/core/find_files.h"
#include "platform/temp_dir.h"

namespace {

const char* const kExts[] = {".tvd", ".dxf", ".jww", ".txt", ".png", ".pdf", ".sfc", ".dwg", ".jwc"};

// Built on the first call and kept until the program ends, so the three searches and the find
// command read the same files.
cw::TempDir& Tree() {
  static std::unique_ptr<cw::TempDir> dir;
  if (!dir) {
    dir = std::make_unique<cw::TempDir>();
    dir->Create("lmfindbench");
    for (int d = 0; d < 1000; ++d) {
      // Fifty folders share one parent: d0 to d49 lie in g0 and d950 to d999 in g19, which makes
      // the tree two levels deep.
      const auto folder = dir->Path() / ("g" + std::to_string(d / 50)) / ("d" + std::to_string(d));
      std::filesystem::create_directories(folder);
      // 99 is 11 times 9, so every folder gets 11 files of each extension. The shift by d % 3 only
      // changes which numbers carry it: the .jww files are f2, f11, f20 and so on in d0, but f1,
      // f10, f19 and so on in d1.
      for (int i = 0; i < 99; ++i) {
        // JWW headers only in every third folder, so most folders do not match.
        std::ofstream out(folder / ("f" + std::to_string(i) + kExts[(i + (d % 3)) % 9]));
        out << "JwwData.\xE6\x00\x00\x00\x04memo";
      }
    }
  }
  return *dir;
}

cw::TempDir& CsvFolder() {
  static std::unique_ptr<cw::TempDir> dir;
  if (!dir) {
    dir = std::make_unique<cw::TempDir>();
    dir->Create("lmcsvbench");
    for (int i = 0; i < 10000; ++i)
      std::ofstream(dir->Path() / ("f" + std::to_string(i) + kExts[i % 9])) << "JwwData.\xE6\x00\x00\x00\x04memo";
  }
  return *dir;
}

// Runs a program with its arguments, its output thrown away; the exit status.
int RunQuiet(std::vector<std::string> argv) {
  // The pointers refer to the strings of argv, which is taken by value so that they are writable
  // and live until the function returns. posix_spawnp needs the null pointer at the end.
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // Only standard output is redirected; error messages of the program still reach the terminal.
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // Searches PATH for the program. A failure comes back as the return value and not through errno,
  // and is reported to the caller as -1.
  const int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  // Waiting makes the timing cover the whole run of the program and reaps the child. The value is
  // the raw wait status, so 0 means success but an exit code of 1 comes back as 256 on Linux.
  waitpid(pid, &status, 0);
  return status;
}

void BM_FindCommand(benchmark::State& state) {
  const std::string root = Tree().Path().string();  // made before the timing
  // No shell is involved, so the pattern reaches find unexpanded. The figure includes starting the
  // process.
  for (auto _ : state) benchmark::DoNotOptimize(RunQuiet({"find", root, "-name", "*.jww"}));
}
BENCHMARK(BM_FindCommand)->Unit(benchmark::kMillisecond);

void BM_FindFolders(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::string> found;
    lm::FindFolders(Tree().Path().string(), "jww", false, {}, {}, found);
    benchmark::DoNotOptimize(found.data());
  }
}
BENCHMARK(BM_FindFolders)->Unit(benchmark::kMillisecond);

void BM_SearchDrawingsByName(benchmark::State& state) {
  lm::FindCriteria c;
  c.format = lm::kFindJww;
  c.subfolders = true;
  // In each folder eleven names begin with f1: f1 itself and f10 to f19. Few of them are .jww
  // files: f11 in d0, and f1, f10 and f19 in d1.
  c.namePart = "f1";
  for (auto _ : state) {
    std::vector<std::string> paths;
    lm::SearchDrawings(Tree().Path().string(), c, {}, {}, paths);
    benchmark::DoNotOptimize(paths.data());
  }
}
BENCHMARK(BM_SearchDrawingsByName)->Unit(benchmark::kMillisecond);

void BM_SearchDrawingsByText(benchmark::State& state) {
  lm::FindCriteria c;
  c.format = lm::kFindJww;
  c.subfolders = true;
  c.text = "memo";
  for (auto _ : state) {
    std::vector<std::string> paths;
    lm::SearchDrawings(Tree().Path().string(), c, {}, {}, paths);
    benchmark::DoNotOptimize(paths.data());
  }
}
BENCHMARK(BM_SearchDrawingsByText)->Unit(benchmark::kMillisecond);

void BM_CsvWithInformation(benchmark::State& state) {
  lm::CsvExportOptions o;
  o.columns = {1, 7, 8, 9, 10, 12, 13, 14};
  // Written beside the folder and not in it, so the table does not become one more file to list on
  // the next pass.
  const std::string out = CsvFolder().Path().string() + "/../lmcsvbench.csv";
  for (auto _ : state) {
    std::string error;
    benchmark::DoNotOptimize(lm::ExportCsv(CsvFolder().Path().string(), out, o, &error));
  }
  // The table lies outside the temporary folder and so has to be removed by hand.
  std::remove(out.c_str());
}
BENCHMARK(BM_CsvWithInformation)->Unit(benchmark::kMillisecond);

}  // namespace
