// Preview rendering: a 100 000-record document drawn into a 1000 x 700
// pane, solid and dashed, and a drawing of many texts; the bytes a pane's
// image takes.
#include <benchmark/benchmark.h>

#include <cmath>

#include "browser/preview/pv_context.h"
#include "browser/preview/pv_draw.h"
#include "cad/engine/device.h"

namespace {

lm::PvDoc BigDoc(int lineType, int records) {
  lm::PvDoc d;
  d.colors = lm::PvDefaultPalette();
  // Every group and layer is switched on, so that no record is left out for being hidden.
  d.showGroup.fill(1);
  d.showLayer.fill(1);
  for (int i = 0; i < records; ++i) {
    // The angle grows by the golden ratio's fraction, in radians, which spreads the line
    // directions evenly; x and y wrap at the pane's 1000 and 700. Everything follows from i, so
    // each run draws the same document.
    const double a = i * 0.61803398875, x = std::fmod(i * 7.3, 1000.0), y = std::fmod(i * 3.1, 700.0);
    lm::PvHead h;
    h.style = static_cast<std::uint8_t>(lineType);
    h.color = static_cast<std::uint8_t>(i % 8);
    // Every fourth record is a circle or arc, so 100 000 records are 75 000 lines and 25 000 arcs.
    // Record 3 is a full circle of radius 8, record 7 a quarter arc of radius 12.
    if (i % 4 == 3) {
      lm::PvCirc c;
      c.head = h;
      c.arc = {x, y, 5.0 + i % 40, std::fmod(a * 57.3, 360.0), i % 3 ? 90.0 : 360.0};
      d.circs.push_back(c);
    } else {
      lm::PvLine l;
      l.head = h;
      l.line = {{x, y}, {x + 30 * std::cos(a), y + 30 * std::sin(a)}};
      d.lines.push_back(l);
    }
  }
  d.extent = d.home = {{0, 0}, {1000, 700}};
  return d;
}

lm::PvDoc TextDoc(int texts) {
  // An empty document is taken for its palette, visible layers and extent.
  lm::PvDoc d = BigDoc(0, 0);
  lm::PvTextFmt f;
  f.height = f.width = 3.5;
  d.textFmts.push_back(f);
  for (int i = 0; i < texts; ++i) {
    lm::PvText t;
    t.pos = {std::fmod(i * 13.7, 1000.0), std::fmod(i * 5.3, 700.0)};
    // Every fifth text has two lines and a line spacing of 1; the others have one line and -1. Of
    // 20 000 texts 4 000 have two lines.
    t.text = i % 5 ? "WALL W=150" : "ROOM 1\r\nAREA 12.5";
    t.lineSpacing = i % 5 ? -1 : 1;
    d.texts.push_back(t);
  }
  return d;
}

void Draw(benchmark::State& state, const lm::PvDoc& doc) {
  tv::NullDevice dev({1, 1, false, 1000, 700});
  lm::PreviewContext pc;
  lm::InitBuiltinContext(pc);
  lm::PvDrawOptions o;
  for (auto _ : state) {
    // Set again on each pass, so that the fit starts from the document's extent and not from the
    // window the last fit left.
    pc.SetWorldWindow(doc.extent);
    pc.SetDeviceRect(0, 0, 1000, 700);
    pc.FitWindowWithMargin();
    pc.PushDC(&dev);
    pc.SetCopyMode();
    lm::DrawFigures(doc, pc, o);
    lm::DrawTexts(doc, pc, false, o);
    pc.PopDC();
  }
  state.counters["records/s"] = benchmark::Counter(
      static_cast<double>(state.iterations() * doc.RecordCount()), benchmark::Counter::kIsRate);
  // Worked out, not measured: four bytes a pixel make 2 800 000 bytes.
  state.counters["pane_image_bytes"] = 1000.0 * 700.0 * 4.0;
}

void BM_PaneSolid(benchmark::State& state) { Draw(state, BigDoc(0, 100000)); }
void BM_PaneDashed(benchmark::State& state) { Draw(state, BigDoc(4, 100000)); }
void BM_PaneTexts(benchmark::State& state) { Draw(state, TextDoc(20000)); }

BENCHMARK(BM_PaneSolid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaneDashed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaneTexts)->Unit(benchmark::kMillisecond);

}  // namespace
