// The option-file list over a folder of 10 000 files of one kind (with as
// many of another kind beside them): reading the folder with the comment
// lines, filling the list, sorting by each column and selecting every row.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <filesystem>
#include <fstream>
#include <memory>

#include "optbrowser/app/file_list_ctrl.h"
#include "optbrowser/core/opt_list_rules.h"
#include "platform/temp_dir.h"

namespace {

constexpr int kFiles = 10000;

struct Folder {
  cw::TempDir dir;
  std::string path;
};

Folder& ListFolder() {
  static std::unique_ptr<Folder> f;
  if (!f) {
    f = std::make_unique<Folder>();
    f->dir.Create("oxlistbench");
    f->path = f->dir.Path().string() + "/";
    for (int i = 0; i < kFiles; ++i) {
      // 7919 shares no factor with 10000, so each number from 0 to 9999 comes up once, but out of
      // order: i = 1 gives 7919, i = 2 gives 5838. Another kFiles must keep that property, or
      // files would overwrite each other.
      const int n = i * 7919 % kFiles;
      // One file in three starts with a plain 10 in place of the # line, and a tail of 0 to 210
      // bytes varies the sizes, so the rows differ in more than their names.
      std::ofstream(f->dir.Path() / ("JW_OPT1_" + std::to_string(n) + ".DAT"))
          << (i % 3 ? "#symbols " + std::to_string(n) + "\r\n" : std::string("10\r\n"))
          << std::string(static_cast<size_t>(i % 211), 'x');
      std::ofstream(f->dir.Path() / ("JW_OPT2_" + std::to_string(n) + ".DAT")) << "1\r\n";
    }
  }
  return *f;
}

// QApplication keeps references to argc and argv, so they are static like the app itself, which is
// made on the first call and never deleted. A benchmark that builds a list calls this first, since
// Qt widgets need an application object.
QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_optbrowser_list";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

void BM_ReadKindFiles(benchmark::State& state) {
  Folder& f = ListFolder();
  for (auto _ : state) {
    auto rows = orvix::ListKindFiles(f.path, 0);
    benchmark::DoNotOptimize(rows.data());
  }
  // The rate counts the 10 000 files of one kind; getting past the JW_OPT2 files beside them is
  // part of their cost.
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ReadKindFiles)->Unit(benchmark::kMillisecond);

void BM_FillList(benchmark::State& state) {
  App();
  Folder& f = ListFolder();
  orvix::OptSettings s;
  orvix::CFileListCtrl list(s);
  list.resize(900, 600);
  for (auto _ : state) {
    list.FillList(f.path, 0, f.path + "JW_OPT1_5000.DAT");
    benchmark::DoNotOptimize(list.Model()->Count());
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_FillList)->Unit(benchmark::kMillisecond);

void BM_SortColumn(benchmark::State& state) {
  App();
  Folder& f = ListFolder();
  orvix::OptSettings s;
  orvix::CFileListCtrl list(s);
  list.FillList(f.path, 0, "");
  const int column = static_cast<int>(state.range(0));
  for (auto _ : state) list.OnColumnClick(column);
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_SortColumn)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_SelectAll(benchmark::State& state) {
  App();
  Folder& f = ListFolder();
  orvix::OptSettings s;
  orvix::CFileListCtrl list(s);
  list.FillList(f.path, 0, "");
  for (auto _ : state) {
    // Without this the rows would already be selected from the second pass on, and the passes
    // would not measure the same work. The clearing is timed too.
    list.Selection()->clearSelection();
    list.OnSelectAllFiles();
    benchmark::DoNotOptimize(list.SelBytes());
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
