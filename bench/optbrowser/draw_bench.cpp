// The split and drawing of a full page of line symbols (64 cells).

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "cad/engine/device.h"
#include "optbrowser/core/option_text.h"
#include "optbrowser/core/symbol_draw.h"
#include "optbrowser/core/symbol_split.h"

namespace {

// 64 line symbols with lines, a filled sector, a ring, a polygon, an
// elliptic ring and a text each (CP932, CR LF).
std::string DrawPage() {
  std::string p = "64\r\n999\r\n";
  for (int s = 0; s < 64; ++s) {
    p += std::to_string(s + 1) + " sym" + std::to_string(s) + "\r\n";
    p += "500 120 80\r\n";
    for (int k = 0; k < 8; ++k)
      p += "5 0 " + std::to_string(-10 + k) + " -5 " + std::to_string(k) + " 5 0 1\r\n";
    p += "5 0 -6 0 0 90 0 1 w a2 3 0 0 0 255\r\n";
    p += "5 0 6 0 0 0 0 1 w a5 3 0 0 1.5 65280\r\n";
    p += "5 0 -2 -2 2 -2 0 1 w a1 0 3 0 3 16711680\r\n";
    p += "5 0 0 4 0 270 0 1 w a6 -4 0.5 30 2 255\r\n";
    p += "5 0 -8 -6 8 -6 10000 103 w \"ABC\x81\x45\x81\x45\r\n";
    p += "999\r\n";
  }
  return p;
}

// The page is turned into lines once, before the loop, so the timing covers the split into symbols
// and their drawing, not the decoding of the text.
void BM_SplitAndDraw64LineSymbols(benchmark::State& state) {
  const orvix::VectorLineSource src(orvix::SplitCp932Lines(DrawPage()));
  lm::PreviewContext pc;
  orvix::PrepareSymbolContext(pc, 4);
  tv::NullDevice dev(tv::DevCaps{1.0, 1.0, false, 1200, 900});
  const orvix::SymbolDrawOptions options;
  for (auto _ : state) {
    const orvix::SymbolSplit split = orvix::SplitSymbols(src, 4, 64);
    for (const orvix::OptSymbol& s : split.symbols) {
      // The views hold no text of their own, so split and src have to stay alive until the drawing
      // call returns.
      const std::vector<std::string_view> lines(s.lines.begin(), s.lines.end());
      // Cells are 150 wide and 112 high, eight to a row. Index 10 gives column 2, row 1 and the
      // corners (302, 128) and (448, 222); index 63 ends at (1198, 894), still inside the 1200 by
      // 900 device.
      const int col = s.index % 8, row = s.index / 8;
      orvix::DrawSymbolInCell(pc, dev, 4, lines,
                              {col * 150 + 2, row * 112 + 16, col * 150 + 148, row * 112 + 110},
                              options);
    }
    benchmark::DoNotOptimize(split.symbols.size());
    // split ends with each pass, so the counter is set inside the loop; the last pass leaves the
    // value that is reported.
    state.counters["symbols"] = static_cast<double>(split.symbols.size());
  }
}
BENCHMARK(BM_SplitAndDraw64LineSymbols)->Unit(benchmark::kMillisecond);

}  // namespace
