// Titles of many option pages, and the load and split of a full page.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "optbrowser/core/option_doc.h"
#include "optbrowser/core/option_pages.h"
#include "optbrowser/core/option_text.h"
#include "optbrowser/core/symbol_split.h"

namespace {

// A kind-4 page of 64 symbols with arcs, solids and texts (CP932, CR LF).
std::string LineSymbolPage() {
  std::string p = "#\x90\xfc\x8b\x4c\x8d\x86\r\n64\r\n999\r\n";
  for (int s = 0; s < 64; ++s) {
    p += std::to_string(s + 1) + " \x8b\x4c\x8d\x86" + std::to_string(s) + "\r\n";
    p += "500 120 80\r\n760 0 0\r\n";
    for (int k = 0; k < 12; ++k) {
      p += "5 0 " + std::to_string(-10 + k) + " -5 " + std::to_string(k) + " 5 0 1\r\n";
      p += "5 0 0 0 0 360 0 1 w a5 4 0 0 2 255\r\n";
    }
    p += "5 0 -8 -6 8 -6 10000 103 w \"ABC\r\n";
    // The comment and the empty line add two lines to each symbol that hold no numbers, so the
    // split is timed with such lines in between.
    p += "# comment\r\n\r\n999\r\n";
  }
  return p;
}

std::filesystem::path PagesFolder() {
  // The lambda runs on the first call only; later calls, among them the one in main that deletes
  // the folder, get the same path back. The process id keeps two runs at once from sharing a
  // folder.
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("orvix_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    const std::string page = LineSymbolPage();
    for (int i = 0; i < 1000; ++i) {
      std::ofstream f(d / ("JW_OPT" + std::to_string(i) + ".DAT"), std::ios::binary);
      // JW_OPT7.DAT, for instance, begins with an empty line and then "#title 7", so the title is
      // not on the first line.
      f << "\r\n#title " << i << "\r\n" << page;
    }
    return d;
  }();
  return dir;
}

void BM_TitlesOf1000Pages(benchmark::State& state) {
  const auto dir = PagesFolder();
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (int i = 0; i < 1000; ++i) {
      const std::string base = "JW_OPT" + std::to_string(i);
      auto t = orvix::ReadPageTitle(dir / (base + ".DAT"), base);
      // A page that yields no title adds 0; the sum gives the compiler a result it cannot drop.
      bytes += t ? t->size() : 0;
    }
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_TitlesOf1000Pages)->Unit(benchmark::kMillisecond);

// Takes the page from raw bytes to symbols in one chain: decoded text, lines, declared count, grid
// layout, and the layout's passes handed to the split. BM_Split64SymbolPage starts from ready
// lines and a fixed 64, so the gap between the two is roughly the cost of the earlier steps.
void BM_DecodeAndSplit64SymbolPage(benchmark::State& state) {
  const std::string page = LineSymbolPage();
  for (auto _ : state) {
    const orvix::OptionText t = orvix::DecodeOptionText(page);
    const orvix::VectorLineSource src(orvix::LinesOfText(t));
    std::string status;
    const orvix::GridLayout g = orvix::LayoutGrid(4, orvix::DeclaredSymbolCount(src), &status);
    const orvix::SymbolSplit split = orvix::SplitSymbols(src, 4, g.passes);
    benchmark::DoNotOptimize(split.symbols.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_DecodeAndSplit64SymbolPage)->Unit(benchmark::kMicrosecond);

void BM_Split64SymbolPage(benchmark::State& state) {
  const orvix::VectorLineSource src(orvix::SplitCp932Lines(LineSymbolPage()));
  for (auto _ : state) {
    const orvix::SymbolSplit split = orvix::SplitSymbols(src, 4, 64);
    benchmark::DoNotOptimize(split.symbols.size());
  }
}
BENCHMARK(BM_Split64SymbolPage)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // With an error code remove_all reports a failure without throwing, so a failed cleanup does not
  // change the exit status.
  std::error_code ec;
  std::filesystem::remove_all(PagesFolder(), ec);
  return 0;
}
