// The split display's repaint: the 16 tiles of the layer split (the page
// of group 0), the group split (all 256 layers) and the partial-drawing
// split, at 100 k and 1 M entities spread over the paper, into a device
// that takes the primitives (the raster cost is the image device's).  For
// comparison the group split drawn the old way: the document's bulk
// drawing once per layer, 256 walks of the drawing.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "cad/engine/draw_context.h"
#include "cad/engine/entity_draw.h"
#include "cad/layers/split_draw.h"
#include "cad/model/draw_doc.h"

namespace {

const tagBLINE kPaper{{0, 0}, {420, 297}};

// Lines and circles on the paper over all 256 layers, 20 partial drawings
// and colours 1-8.
std::unique_ptr<tv::CDrawDoc> MakeSplitDrawing(int n) {
  auto d = std::make_unique<tv::CDrawDoc>();
  while (d->m_Subfigs.Count() < 20) d->AppendNamedSubfig(nullptr);
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> x(5, 400), y(5, 280);
  for (int i = 0; i < n; ++i) {
    tagFIGHEADS* head;
    if (i % 8 == 7) {
      tagBCIRC c{x(rng), y(rng), 3, 0, 360};
      head = &d->m_Circles[d->AppendCircleGeom(0, &c)].head;
    } else {
      const double px = x(rng), py = y(rng);
      tagBLINE l{{px, py}, {px + 12, py + 4}};
      head = &d->m_Lines[d->AppendLineGeom(&l, 0)].head;
    }
    head->layer = static_cast<std::uint8_t>(i % 256);
    head->color = static_cast<std::uint8_t>(1 + i % 8);
    head->subfig = i % 20;
  }
  return d;
}

struct Setup {
  std::unique_ptr<tv::CDrawDoc> doc;
  std::unique_ptr<tv::EntityDrawer> drawer;
  tv::NullDevice device{tv::DevCaps{}};
  tv::DrawContext dc;
  explicit Setup(int n) : doc(MakeSplitDrawing(n)) {
    drawer = std::make_unique<tv::EntityDrawer>(*doc);
    DcInit(&dc, doc->m_LineTypes.data(), 1.0);
    DcSetDeviceRect(&dc, 0, 0, 1200, 900);
    DcSetWorldWindow(&dc, kPaper.p1.x, kPaper.p1.y, kPaper.p2.x, kPaper.p2.y);
    DcFitWindowWithMargin(&dc, nullptr);
  }
  ~Setup() {
    DcFree(&dc);
    DcDestroy(&dc);
  }
};

void BM_SplitRepaint(benchmark::State& state) {
  Setup s(static_cast<int>(state.range(0)));
  const int mode = static_cast<int>(state.range(1));
  const tv::SplitView v{mode, mode == tv::SPLIT_LAYER_GROUPS ? -1 : 0};
  tv::SplitTileRenderer r(*s.drawer);
  tv::SplitDrawStyle style;
  style.labelFont.height = 13;
  DcPushDC(&s.dc, &s.device);
  for (auto _ : state) r.DrawTiles(&s.dc, v, {}, kPaper, 1200, 900, style);
  DcPopDC(&s.dc);
  std::size_t drawn = 0;
  for (int t = 0; t < tv::kSplitTiles; ++t) drawn += r.TileEntityCount(v, t);
  state.counters["drawn"] = static_cast<double>(drawn);
}
BENCHMARK(BM_SplitRepaint)
    ->ArgsProduct({{100000, 1000000},
                   {tv::SPLIT_LAYERS, tv::SPLIT_LAYER_GROUPS, tv::SPLIT_PARTIAL}})
    ->ArgNames({"entities", "mode"})
    ->Unit(benchmark::kMillisecond);

// The group split as 256 bulk drawings (each a walk of the whole drawing).
void BM_SplitGroupsByBulkPasses(benchmark::State& state) {
  Setup s(static_cast<int>(state.range(0)));
  s.drawer->SetViewDevice(&s.device);
  s.drawer->SetContext(&s.dc);
  s.doc->SetPainter(s.drawer.get());
  for (auto _ : state) {
    for (int tile = 0; tile < tv::kSplitTiles; ++tile) {
      const tv::DevRect r = tv::SplitTileRect(tile, 1200, 900);
      DcSetDeviceRect(&s.dc, r.left, r.top, r.right, r.bottom);
      DcSetWorldWindow(&s.dc, kPaper.p1.x, kPaper.p1.y, kPaper.p2.x, kPaper.p2.y);
      DcFitWindowWithMargin(&s.dc, nullptr);
      for (int l = 0; l < 16; ++l) s.doc->ApplyToAllFigs(tv::BULK_DRAW_LAYER_OWN, tile * 16 + l, 0);
    }
  }
  s.doc->SetPainter(nullptr);
}
BENCHMARK(BM_SplitGroupsByBulkPasses)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
