// Expanding a folder with many sub-folders in the folder tree.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeView>
#include <filesystem>

#include "browser/app/folder_view.h"
#include "platform/temp_dir.h"

namespace {

// QApplication keeps references to argc and argv, so both are static. The object is made on the
// first call and never deleted, which avoids tearing Qt down among the other static objects at
// exit.
QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_browser";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

void BM_ExpandTenThousandFolders(benchmark::State& state) {
  App();
  cw::TempDir dir;
  if (!dir.Create("lmbench")) {
    state.SkipWithError("no temporary folder");
    // SkipWithError only marks the run as failed; the function has to return by itself.
    return;
  }
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) std::filesystem::create_directory(dir.Path() / ("f" + std::to_string(i)));
  lm::MountPoint m;
  m.root = dir.Path().string();
  m.label = "bench";
  for (auto _ : state) {
    // A new view on each pass makes the expansion start from an unread tree. Building and
    // destroying the view is therefore part of the time.
    lm::CFolderView view;
    // Set before OnInitialUpdate so that the temporary folder is the tree's only mount, found
    // below at row 0.
    view.GetHooks().mounts = [&] { return std::vector<lm::MountPoint>{m}; };
    view.OnInitialUpdate();
    QModelIndex root = view.Model()->index(0, 0);
    view.Tree()->expand(root);
    benchmark::DoNotOptimize(view.Model()->rowCount(root));
  }
}
BENCHMARK(BM_ExpandTenThousandFolders)->Arg(10000)->Unit(benchmark::kMillisecond);

// A burst of 1 000 new folders under an open folder: the time the
// interface thread spends taking them into the tree.
void BM_FolderBurstRefresh(benchmark::State& state) {
  App();
  cw::TempDir dir;
  if (!dir.Create("lmburst")) {
    state.SkipWithError("no temporary folder");
    return;
  }
  lm::MountPoint m;
  m.root = dir.Path().string();
  m.label = "bench";
  lm::CFolderView view;
  view.GetHooks().mounts = [&] { return std::vector<lm::MountPoint>{m}; };
  view.OnInitialUpdate();
  view.StopWatchers();  // refreshed by hand below
  QModelIndex root = view.Model()->index(0, 0);
  view.Tree()->expand(root);
  int round = 0;
  for (auto _ : state) {
    // Creating the folders is left out of the timing. The round number in their names keeps them
    // new: r0_0 to r0_999 first, then r1_0 onward.
    state.PauseTiming();
    for (int i = 0; i < 1000; ++i)
      std::filesystem::create_directory(dir.Path() / ("r" + std::to_string(round) + "_" + std::to_string(i)));
    ++round;
    state.ResumeTiming();
    view.Model()->RefreshSubtree(root);
  }
}
// The count is fixed because the folders of earlier rounds stay: the first refresh sees 1 000 of
// them and the fifth 5 000, so another count would give another average.
BENCHMARK(BM_FolderBurstRefresh)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  ::benchmark::Initialize(&argc, argv);
  ::benchmark::RunSpecifiedBenchmarks();
  return 0;
}
