// Layers and attributes at a million entities: cycling one layer and all
// layers of a group (each redraw walks the drawing once), the colour-and-
// width change over the whole drawing (time and undo records), and mapping
// a million imported colours into the colour table.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "cad/layers/attr_engine.h"
#include "cad/layers/layer_ops.h"
#include "cad/layers/layer_state.h"
#include "cad/model/attr_tables.h"
#include "cad/model/draw_doc.h"
#include "cad/res/ids/command_ids.h"

namespace {

constexpr int kEntities = 1000000;

// Counts the entities a redraw hands to the view.
struct CountingPainter : tv::IFigPainter {
  long long calls = 0;
  void DrawEntityAt(tv::CDrawDoc&, int, int, bool) override { ++calls; }
};

// Lines and circles spread over the 16 layers of group 0 and the rest of
// the layers, colours 0-15.
std::unique_ptr<tv::CDrawDoc> MakeDrawing(int n) {
  auto d = std::make_unique<tv::CDrawDoc>();
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> xy(-1e5, 1e5);
  for (int i = 0; i < n; ++i) {
    const double x = xy(rng), y = xy(rng);
    int index;
    if (i % 8 == 7) {
      tagBCIRC c{x, y, 10, 0, 360};
      index = d->AppendCircleGeom(0, &c);
      d->m_Circles[index].head.layer = static_cast<std::uint8_t>(i % 256);
      d->m_Circles[index].head.color = static_cast<std::uint8_t>(i % 16);
    } else {
      tagBLINE l{{x, y}, {x + 10, y + 5}};
      index = d->AppendLineGeom(&l, 0);
      d->m_Lines[index].head.layer = static_cast<std::uint8_t>(i % 256);
      d->m_Lines[index].head.color = static_cast<std::uint8_t>(i % 16);
    }
  }
  return d;
}

void BM_ToggleOneLayer(benchmark::State& state) {
  auto d = MakeDrawing(kEntities);
  CountingPainter painter;
  d->SetPainter(&painter);
  tv::CurrentAttrSettings current;
  tv::LayerState layers(*d, current);
  for (auto _ : state) layers.OnToggleLayer(5);
  state.counters["drawn"] =
      static_cast<double>(painter.calls) / static_cast<double>(state.iterations());
  d->SetPainter(nullptr);
}
BENCHMARK(BM_ToggleOneLayer)->Unit(benchmark::kMillisecond);

void BM_ToggleAllLayers(benchmark::State& state) {
  auto d = MakeDrawing(kEntities);
  CountingPainter painter;
  d->SetPainter(&painter);
  tv::CurrentAttrSettings current;
  tv::LayerState layers(*d, current);
  for (auto _ : state) layers.OnAllLayers();
  state.counters["drawn"] =
      static_cast<double>(painter.calls) / static_cast<double>(state.iterations());
  d->SetPainter(nullptr);
}
BENCHMARK(BM_ToggleAllLayers)->Unit(benchmark::kMillisecond);

void BM_ToggleGroup(benchmark::State& state) {
  auto d = MakeDrawing(kEntities);
  CountingPainter painter;
  d->SetPainter(&painter);
  tv::CurrentAttrSettings current;
  tv::LayerState layers(*d, current);
  for (auto _ : state) layers.OnToggleGroup(3);
  d->SetPainter(nullptr);
}
BENCHMARK(BM_ToggleGroup)->Unit(benchmark::kMillisecond);

// 32987 on every entity: each of colours 0-15 to the next colour, width 2.
void BM_ChangeColorAndWidth(benchmark::State& state) {
  std::size_t undoRecords = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto d = MakeDrawing(kEntities);
    tv::CurrentAttrSettings current;
    tv::LayerState layers(*d, current);
    const tv::AttrCommandSettings attrSettings;
    tv::AttributeEngine engine(*d, layers, attrSettings, current);
    for (int i = 0; i < 16; ++i)
      engine.colorWidth[static_cast<std::size_t>(i)] = {i, (i + 1) % 16, 2};
    const std::size_t before = d->UndoLog().size();
    state.ResumeTiming();
    tv::AllEntitiesAttrPicks all(*d);
    engine.Apply(all, tv::ID_CHANGE_COLOR_AND_WIDTH, true);
    state.PauseTiming();
    undoRecords = d->UndoLog().size() - before;
    d.reset();
    state.ResumeTiming();
  }
  state.counters["undo_records"] = static_cast<double>(undoRecords);
  state.counters["undo_bytes"] = static_cast<double>(undoRecords * sizeof(tv::tagUNDOREC));
}
BENCHMARK(BM_ChangeColorAndWidth)->Unit(benchmark::kMillisecond)->Iterations(3);

// A million colours of a foreign drawing, 5000 distinct ones: the first 40
// new ones fill the extended entries, the rest map to the nearest.
void BM_ColorIndexOrAdd(benchmark::State& state) {
  std::mt19937 rng(3);
  std::uniform_int_distribution<std::uint32_t> pick(0, 0xFFFFFF);
  std::vector<std::uint32_t> distinct(5000);
  for (auto& c : distinct) c = pick(rng);
  std::uniform_int_distribution<std::size_t> which(0, distinct.size() - 1);
  std::vector<std::uint32_t> colours(kEntities);
  for (auto& c : colours) c = distinct[which(rng)];
  for (auto _ : state) {
    tv::AttrClearExtendedColors();
    long long sum = 0;
    for (std::uint32_t c : colours) sum += tv::AttrColorIndexOrAdd(c);
    benchmark::DoNotOptimize(sum);
  }
  tv::AttrClearExtendedColors();
}
BENCHMARK(BM_ColorIndexOrAdd)->Unit(benchmark::kMillisecond);

// A whole layer group of a million entities moved to another group, and
// copied (the copy appends a million records).
void BM_MoveCopyLayerGroup(benchmark::State& state) {
  const bool copy = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto d = std::make_unique<tv::CDrawDoc>();
    for (int i = 0; i < kEntities; ++i) {
      tagBLINE l{{i * 1.0, 0}, {i * 1.0, 5}};
      const int index = d->AppendLineGeom(&l, 0);
      d->m_Lines[index].head.layer = static_cast<std::uint8_t>(0x20 + i % 16);
    }
    tv::LayerOps ops(*d);
    ops.hooks.ask = [](unsigned, const std::string&) { return true; };
    state.ResumeTiming();
    benchmark::DoNotOptimize(ops.MoveCopyLayerGroup(2, 5, copy, tv::kLayerNamesMove,
                                                    tv::kLayerNamesMove));
    ops.FinishLayerOperation(false);
    state.PauseTiming();
    d.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MoveCopyLayerGroup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
