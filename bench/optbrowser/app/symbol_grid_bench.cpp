// The symbol grid's repaint of a full kind-4 page (64 line symbols with
// arcs, filled rings and texts), offscreen.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <filesystem>
#include <fstream>
#include <memory>

#include "optbrowser/app/main_frame.h"
#include "optbrowser/app/symbol_grid.h"
#include "optbrowser/app/viewer_app.h"
#include "platform/profile.h"

namespace {

// Program writes this text to disk as the page the viewer loads. Each of the 64 symbols takes 29
// lines: a heading, two lines of numbers, 12 pairs of drawing lines, a text and the closing 999.
// The 64 in the header is typed by hand, so a change of the loop bound must be made there too.
std::string LineSymbolPage() {
  std::string p = "#line symbols\r\n64\r\n999\r\n";
  for (int s = 0; s < 64; ++s) {
    p += std::to_string(s + 1) + " sym" + std::to_string(s) + "\r\n";
    p += "500 120 80\r\n760 0 0\r\n";
    for (int k = 0; k < 12; ++k) {
      p += "5 0 " + std::to_string(-10 + k) + " -5 " + std::to_string(k) + " 5 0 1\r\n";
      p += "5 0 0 0 0 360 0 1 w a5 4 0 0 2 255\r\n";
    }
    p += "5 0 -8 -6 8 -6 10000 103 w \"ABC\r\n";
    p += "999\r\n";
  }
  return p;
}

struct Program {
  std::filesystem::path dir;
  std::unique_ptr<orvix::CViewerApp> app;
  Program() {
    dir =
        std::filesystem::temp_directory_path() / ("orvix_grid_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "opt");
    // The temporary stream closes at the end of this statement, so the page is complete on disk
    // before the app starts.
    std::ofstream(dir / "opt" / "JW_OPT4.DAT", std::ios::binary) << LineSymbolPage();
    {
      cw::Profile p("Orvix7", dir);
      p.WriteInt("Settings", "FileType", 3);
    }
    app = std::make_unique<orvix::CViewerApp>(dir);
    app->InitInstance({QString::fromStdString((dir / "opt").string())}, false);
  }
  ~Program() {
    // Members are destroyed only after this body, so without the reset the app would still be
    // alive while its folder is deleted.
    app.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void BM_Kind4PageRepaint(benchmark::State& state) {
  // Google Benchmark may call this function several times while it looks for an iteration count;
  // the static keeps the files and the app from being set up again.
  static Program program;
  QImage image(1200, 900, QImage::Format_RGB32);
  orvix::CDrawView* view = program.app->Frame()->DrawView();
  for (auto _ : state) {
    QPainter p(&image);
    view->GridPass(p, QRect(2, 2, 1196, 896), false, 14);
  }
  state.counters["symbols"] = program.app->Doc().symbolCount;
}
BENCHMARK(BM_Kind4PageRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin in the QApplication constructor, so the variable must be set
  // before it.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qapp(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
