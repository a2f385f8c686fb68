// Area selection over a million entities: every line of the drawing taken
// by a window that holds them all, once with the area parallel to the axes
// and once turned by an axis angle of 30 degrees (each tested point taken
// into the turned frame).  Highlights go to a null device, as the view's
// drawing would without the pixels.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "cad/engine/draw_context.h"
#include "cad/engine/selection.h"
#include "cad/model/draw_doc.h"
#include "cad/session/draw_session.h"

namespace {

constexpr int kEntities = 1000000;

// The program's session (document, engine, selection) over a host that
// draws nothing.
struct Drawing {
  tv::ProgramSettings settings;
  tv::EngineHost host;
  tv::DrawSession session{{host, settings}};
  tv::CDrawDoc& doc = session.doc;
  tv::DocSelection& sel = session.selection;
  tv::NullDevice device{tv::DevCaps{1.0, 1.0, false, 1000, 1000}};
  tv::DrawContext dc;

  Drawing() {
    // 1000 x 1000 short lines on a 10-unit lattice, in [0, 10000) squared.
    for (int i = 0; i < kEntities; ++i) {
      const double x = (i % 1000) * 10.0, y = (i / 1000) * 10.0;
      const tagBLINE l{{x, y}, {x + 5, y + 3}};
      doc.AppendLineGeom(&l, 0);
    }
    DcInit(&dc, nullptr, 1.0);
    DcPushDC(&dc, &device);
    DcSetDeviceRect(&dc, 0, 0, 1000, 1000);
    DcSetWorldWindow(&dc, -100, -100, 10100, 10100);
    tagBPOINT poly[5];
    DcFitWindow(&dc, poly);
    sel.lists.SetContext(&dc);
    sel.temps.SetContext(&dc);
  }
};

Drawing& TheDrawing() {
  static std::unique_ptr<Drawing> d = std::make_unique<Drawing>();
  return *d;
}

void Run(benchmark::State& state, bool turned) {
  Drawing& d = TheDrawing();
  d.dc.mapping.axisAngleOn = turned ? 1 : 0;
  d.dc.mapping.axisAngle = 30;
  d.settings.selection.nAreaMode = 1;
  // A window that holds every line; turned, a rectangle around the drawing
  // in the turned frame (its corners given in world coordinates).
  tagBPOINT c1{-50, -50}, c2{10050, 10050};
  if (turned) {
    const double a = 30 / GEO_DEG_PER_RAD, h = 7500;
    const tagBPOINT m{5000, 5000};
    // Corners at +-h along and across the axis direction.
    c1 = {m.x + (-h) * std::cos(a) - (-h) * std::sin(a),
          m.y + (-h) * std::sin(a) + (-h) * std::cos(a)};
    c2 = {m.x + h * std::cos(a) - h * std::sin(a), m.y + h * std::sin(a) + h * std::cos(a)};
  }
  int selected = 0;
  for (auto _ : state) {
    state.PauseTiming();
    d.sel.lists.ClearAllPicks(false);
    state.ResumeTiming();
    selected = d.sel.SelectInArea(FIG_ALL_KINDS, &c1, &c2);
    benchmark::DoNotOptimize(selected);
  }
  if (selected != kEntities) state.SkipWithError("not every line was selected");
  state.counters["selected"] = selected;
  state.SetItemsProcessed(state.iterations() * kEntities);
}

void BM_SelectAllByWindow(benchmark::State& state) { Run(state, false); }
void BM_SelectAllByTurnedArea(benchmark::State& state) { Run(state, true); }

BENCHMARK(BM_SelectAllByWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectAllByTurnedArea)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
