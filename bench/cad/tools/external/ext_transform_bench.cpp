// External transformations: writing the Jw_cad interchange text of 50 000
// picked entities spread over layers, colours and line types (the
// entities are written bucketed by layer, colour and line type), and
// applying a 100 000-line result, which becomes one undo step.

#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "cad/engine/pick_list.h"
#include "cad/model/draw_doc.h"
#include "cad/tools/external/ext_interchange.h"

namespace {

using namespace tv;
using namespace tv::ext;

// Builds a drawing of mixed entities with every one picked, then times two directions of the
// external exchange. The write benchmark fills one drawing before its loop and turns the same
// picks into text on each pass, while the result benchmark builds its text once and applies it to
// a new document per pass. The fixed random seed gives each run the same drawing.
void Fill(CDrawDoc& doc, PickLists& picks, int n) {
  std::mt19937_64 rng(58);
  std::uniform_real_distribution<double> u(0, 1000);
  std::uniform_int_distribution<int> layer(0, 255), colour(0, 15), lt(0, 14);
  for (int i = 0; i < n; ++i) {
    const double x = u(rng), y = u(rng);
    int index = -1, kind = 0;
    switch (i % 10) {
      case 0: {
        // Multiples of 20 become quarter arcs and the other multiples of 10 full circles: i = 20
        // sweeps 90 degrees, i = 30 sweeps 360.
        const tagBCIRC c{x, y, 5, 0, i % 20 ? 360.0 : 90.0};
        index = doc.AppendCircleGeom(0, &c);
        kind = FIG_CIRCLE;
        break;
      }
      case 1: {
        const tagBPOINT p{x, y};
        index = doc.AppendMarkGeom(&p, 0);
        kind = FIG_POINT;
        break;
      }
      default: {
        const tagBLINE l{{x, y}, {x + 10, y + 5}};
        index = doc.AppendLineGeom(&l, 0);
        kind = FIG_LINE;
      }
    }
    tagFIGHEADS* h = doc.GetFigAt(index, kind);
    h->layer = static_cast<std::uint8_t>(layer(rng));
    h->color = static_cast<std::uint8_t>(colour(rng));
    // Points are left out because the line type is reached only through the cast to tagFIGHEAD.
    if (kind != FIG_POINT) static_cast<tagFIGHEAD*>(h)->lineType = static_cast<std::uint8_t>(lt(rng));
    picks.PickEntityAt(kind, index);
  }
}

void BM_InterchangeWrite50k(benchmark::State& state) {
  CDrawDoc doc;
  PickLists picks(doc);
  Fill(doc, picks, 50000);
  ExtState st;
  ExtWriteInput w;
  w.doc = &doc;
  w.picks = &picks;
  w.state = &st;
  w.exchangeKind = kExchangeJw;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = BuildExtInterchange(w);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  // Multiplies the last text's size by the iteration count, which takes each pass to write the
  // same length.
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
  state.counters["entities"] = 50000;
}
BENCHMARK(BM_InterchangeWrite50k)->Unit(benchmark::kMillisecond);

void BM_Result100kLinesOneStep(benchmark::State& state) {
  std::string text;
  // Line i runs from (i, 0) to (i, 10), so no two lines coincide.
  for (int i = 0; i < 100000; ++i)
    text += " " + std::to_string(i) + " 0 " + std::to_string(i) + " 10\r\n";
  ExtState st;
  for (auto _ : state) {
    state.PauseTiming();
    CDrawDoc doc;
    const int before = doc.UndoStepCounter();
    state.ResumeTiming();
    const ExtResultOutcome r =
        ApplyExtResult(text, doc, st, kExchangeJw, 0, "/p/x.bat", jwc::JwcSettings{}, {});
    state.PauseTiming();
    if (r.added != 100000 || doc.UndoStepCounter() != before + 1)
      state.SkipWithError("the result is not one undo step of 100000 lines");
    state.ResumeTiming();
  }
  state.counters["lines"] = 100000;
}
BENCHMARK(BM_Result100kLinesOneStep)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
