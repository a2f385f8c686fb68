// The file list over 10 000 and 50 000 mixed files: the folder walk, the
// file set's sort orders, the model's sort per column of each layout and
// selecting every row.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "browser/app/file_list_view.h"
#include "browser/core/file_set.h"
#include "platform/temp_dir.h"

namespace {

const char* const kExts[] = {".tvd", ".dxf", ".jww", ".txt", ".png", ".pdf", ".sfc", ".dwg"};

struct Folder {
  cw::TempDir dir;
  int count = 0;
};

// One folder per size, made once.
Folder& FolderOf(int n) {
  // Kept for the whole run, so benchmarks that ask for the same size share one folder. Callers
  // fetch it before their timing loop, which keeps the file creation out of the figures.
  static std::map<int, std::unique_ptr<Folder>> folders;
  auto& f = folders[n];
  if (!f) {
    f = std::make_unique<Folder>();
    f->dir.Create("lmlistbench");
    for (int i = 0; i < n; ++i) {
      // 7919 is prime and divides neither 10 000 nor 50 000, so each number below n turns up
      // exactly once but out of order: with n = 10 000, i = 1 gives file7919 and i = 2 gives
      // file5838. A multiple of 7919 as n would repeat names, and an n above about 271 000 would
      // overflow the int product. The sizes run from 0 to 96 bytes, so sorting by size meets many
      // ties.
      std::ofstream(f->dir.Path() / ("file" + std::to_string(i * 7919 % n) + kExts[i % 8]))
          << std::string(static_cast<size_t>(i % 97), 'x');
    }
    f->count = n;
  }
  return *f;
}

void BM_ScanFolder(benchmark::State& state) {
  Folder& f = FolderOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto files = lm::ScanFolder(f.dir.Path().string() + "/", {".*"}, false);
    benchmark::DoNotOptimize(files.data());
  }
  state.counters["bytes_per_row"] = sizeof(lm::CFileInfo) + 16;
}
BENCHMARK(BM_ScanFolder)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_SortFileSet(benchmark::State& state) {
  Folder& f = FolderOf(static_cast<int>(state.range(0)));
  auto files = lm::ScanFolder(f.dir.Path().string() + "/", {".*"}, false);
  const int order = static_cast<int>(state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(lm::SortFiles(files, order).data());
}
BENCHMARK(BM_SortFileSet)->ArgsProduct({{10000, 50000}, {0, 1, 2, 3, 4, 5}})->Unit(benchmark::kMillisecond);

void BM_ModelSortPerColumn(benchmark::State& state) {
  Folder& f = FolderOf(static_cast<int>(state.range(0)));
  auto files = lm::ScanFolder(f.dir.Path().string() + "/", {".*"}, false);
  lm::FileListModel model;
  std::vector<lm::FileListModel::Row> rows;
  for (auto& file : files) {
    lm::FileListModel::Row r;
    r.text[0] = QString::fromStdString(file.m_strName);
    r.text[1] = QString::number(file.m_nSize);
    r.text[2] = QString::number(file.m_tModified);
    r.file = file;
    rows.push_back(std::move(r));
  }
  // The rows are built once, outside the timing, and moved into the model; the loop then measures
  // sorting alone.
  model.Reset(1, QString::fromStdString(f.dir.Path().string() + "/"), std::move(rows));
  const int column = static_cast<int>(state.range(1));
  bool asc = true;
  for (auto _ : state) {
    model.SortBy(column, asc);
    // The direction flips after each pass, so the model is not asked again for the order it
    // already has.
    asc = !asc;
  }
}
BENCHMARK(BM_ModelSortPerColumn)->ArgsProduct({{10000, 50000}, {0, 1, 2, 4}})->Unit(benchmark::kMillisecond);

void BM_SelectAll(benchmark::State& state) {
  std::vector<lm::CFileInfo> scan(static_cast<size_t>(state.range(0)));
  // These records are made in memory, with the index as both numbers, so this benchmark needs no
  // files and "/x/" need not exist.
  for (size_t i = 0; i < scan.size(); ++i) scan[i] = {"f" + std::to_string(i), i, static_cast<std::int64_t>(i)};
  lm::CFileSet set;
  set.SetScan("/x/", scan, lm::kSortNameAsc);
  for (auto _ : state) {
    // From the second pass on, every row is already selected when this runs.
    set.SelectAll();
    benchmark::DoNotOptimize(set.SelBytes());
  }
}
BENCHMARK(BM_SelectAll)->Arg(10000)->Arg(50000);

}  // namespace
