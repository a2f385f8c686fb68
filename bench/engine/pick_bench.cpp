// PickEntity at a cursor point over large mixed drawings.  One mouse move
// has 16 ms; a pick that finds nothing visits every store of every kind in
// the mask once (the 14 attempts of the pick cycle), which is the worst
// case; stores are searched through the document's spatial index, built
// before the timing.  A hit on an entity near the end of the line store is the common
// case of clicking in a crowded drawing.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "cad/engine/pick.h"
#include "cad/model/draw_doc.h"
#include "cad/model/fig_index.h"
#include "cad/model/record_ops.h"

namespace {

using tv::CDrawDoc;

// n entities over a 100 m square (units mm): 50% lines, 10% polylines of 5
// points, 10% circles and arcs, 10% points, 10% texts, 5% ellipses, 5%
// curves of 16 computed points.
std::unique_ptr<CDrawDoc> MakeDrawing(int n) {
  auto doc = std::make_unique<CDrawDoc>();
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> pos(0, 100000), len(-500, 500), rad(10, 500);
  for (int i = 0; i < n; ++i) {
    const int k = i % 20;
    const tagBPOINT p{pos(rng), pos(rng)};
    if (k < 10) {
      const tagBLINE l{p, {p.x + len(rng), p.y + len(rng)}};
      doc->AppendLineGeom(&l, 0);
    } else if (k < 12) {
      std::vector<tagBPOINT> pts{p};
      for (int j = 1; j < 5; ++j) pts.push_back({pts.back().x + len(rng), pts.back().y + len(rng)});
      doc->AppendPolyline(5, nullptr, pts.data());
    } else if (k < 14) {
      const tagBCIRC c{p.x, p.y, rad(rng), 0, (k == 12) ? 360.0 : 120.0};
      doc->AppendCircleGeom(0, &c);
    } else if (k < 16) {
      doc->AppendMarkGeom(&p, 0);
    } else if (k < 18) {
      doc->AppendTextAt(0, "TEXT", 0.0, 0, &p);
    } else if (k == 18) {
      tagFIGELLIPSE e;
      FigInitEllipse(&e);
      doc->FillFigHead(&e.head);
      e.arc = {p.x, p.y, rad(rng), 0, 360};
      e.ratio = 0.5;
      doc->AppendEllipse(&e, true);
    } else {
      tagFIGCURVE c;
      doc->FillFigHead(&c.head);
      c.head.state = 1;
      c.kind = 1;
      for (int j = 0; j < 16; ++j) c.computed.push_back({p.x + 20 * j, p.y + 5 * (j % 3)});
      c.nComputed = 16;
      doc->m_Curves.Append(std::move(c));
    }
  }
  return doc;
}

CDrawDoc& Drawing(int n) {
  static std::unique_ptr<CDrawDoc> tiny, small, large;
  auto& d = n <= 10000 ? tiny : n <= 100000 ? small : large;
  if (!d) d = MakeDrawing(n);
  return *d;
}

// Nothing under the cursor: all kinds, every store walked.
void BM_PickMiss(benchmark::State& state) {
  CDrawDoc& doc = Drawing(static_cast<int>(state.range(0)));
  tv::PickCycle cycle;
  tv::PickQuery q;
  q.doc = &doc;
  q.pt = {-5000, -5000};  // off the drawing
  q.radius = 5;
  q.rayLength = 4 * (420 + 297) * 100.0;
  int kind = 0;
  tv::PickEntityIn(cycle, q, 258300, &kind);  // the spatial index is built outside the timing
  for (auto _ : state) {
    benchmark::DoNotOptimize(tv::PickEntityIn(cycle, q, 258300, &kind));
  }
  state.SetLabel("all kinds, no hit");
}
BENCHMARK(BM_PickMiss)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Lines only (the common pick step of the line commands): a miss.
void BM_PickLinesMiss(benchmark::State& state) {
  CDrawDoc& doc = Drawing(static_cast<int>(state.range(0)));
  tv::PickCycle cycle;
  tv::PickQuery q;
  q.doc = &doc;
  q.pt = {-5000, -5000};
  q.radius = 5;
  for (auto _ : state) {
    int kind = 0;
    benchmark::DoNotOptimize(tv::PickEntityIn(cycle, q, FIG_LINE, &kind));
  }
  state.SetLabel("lines, no hit");
}
BENCHMARK(BM_PickLinesMiss)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A hit on the last line of the store, from a fresh cycle.
void BM_PickHitLate(benchmark::State& state) {
  CDrawDoc& doc = Drawing(static_cast<int>(state.range(0)));
  int last = doc.m_Lines.Count() - 1;
  const tagBLINE l = doc.m_Lines[last].line;
  tv::PickQuery q;
  q.doc = &doc;
  q.pt = {(l.p1.x + l.p2.x) / 2, (l.p1.y + l.p2.y) / 2};
  q.radius = 5;
  {
    tv::PickCycle cycle;
    int kind = 0;
    tv::PickEntityIn(cycle, q, 258300, &kind);  // the spatial index is built outside the timing
  }
  for (auto _ : state) {
    tv::PickCycle cycle;
    int kind = 0;
    benchmark::DoNotOptimize(tv::PickEntityIn(cycle, q, 258300, &kind));
  }
  state.SetLabel("all kinds, hit near the end");
}
BENCHMARK(BM_PickHitLate)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The spatial index after edits: each iteration moves one line in place
// (reported to the document) and appends one circle, then picks with
// nothing under the cursor.  The index takes the two records on their own
// and rebuilds a kind only when many have gathered; the drawing grows by
// one circle per iteration.
void BM_PickAfterEdit(benchmark::State& state) {
  CDrawDoc& doc = Drawing(static_cast<int>(state.range(0)));
  tv::PickCycle cycle;
  tv::PickQuery q;
  q.doc = &doc;
  q.pt = {-5000, -5000};
  q.radius = 5;
  q.rayLength = 4 * (420 + 297) * 100.0;
  int kind = 0;
  tv::PickEntityIn(cycle, q, 258300, &kind);
  std::mt19937 rng(99);
  std::uniform_real_distribution<double> pos(0, 100000);
  const int lines = doc.m_Lines.Count();
  for (auto _ : state) {
    const int i = static_cast<int>(rng() % static_cast<unsigned>(lines));
    const tagBPOINT p{pos(rng), pos(rng)};
    doc.m_Lines[i].line = {p, {p.x + 100, p.y + 50}};
    doc.NoteFigChange(FIG_LINE, i);
    const tagBCIRC c{p.x, p.y, 50, 0, 360};
    doc.AppendCircleGeom(0, &c);
    benchmark::DoNotOptimize(tv::PickEntityIn(cycle, q, 258300, &kind));
  }
  state.counters["lineBuilds"] = tv::FigSpatialIndex::Of(doc).Builds(FIG_LINE);
  state.counters["circleBuilds"] = tv::FigSpatialIndex::Of(doc).Builds(FIG_CIRCLE);
}
BENCHMARK(BM_PickAfterEdit)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// A full build of the spatial index over every kind (after a change that
// invalidates everything, such as loading a file).
void BM_IndexBuild(benchmark::State& state) {
  CDrawDoc& doc = Drawing(static_cast<int>(state.range(0)));
  tv::PickCycle cycle;
  tv::PickQuery q;
  q.doc = &doc;
  q.pt = {-5000, -5000};
  q.radius = 5;
  for (auto _ : state) {
    tv::FigSpatialIndex::Of(doc).InvalidateAll();
    int kind = 0;
    benchmark::DoNotOptimize(tv::PickEntityIn(cycle, q, 258300, &kind));
  }
}
BENCHMARK(BM_IndexBuild)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {
// One kind at a time, nothing under the cursor: where the time of a full
// miss goes.
void BM_PickMissByKind(benchmark::State& state) {
  CDrawDoc& doc = Drawing(static_cast<int>(state.range(0)));
  const int mask = static_cast<int>(state.range(1));
  tv::PickCycle cycle;
  tv::PickQuery q;
  q.doc = &doc;
  q.pt = {-5000, -5000};
  q.radius = 5;
  q.rayLength = 4 * (420 + 297) * 100.0;
  for (auto _ : state) {
    int kind = 0;
    benchmark::DoNotOptimize(tv::PickEntityIn(cycle, q, mask, &kind));
  }
}
BENCHMARK(BM_PickMissByKind)
    ->ArgsProduct({{100000},
                   {2, FIG_POLYLINE, FIG_CIRCLE, FIG_ELLIPSE, FIG_POINT, FIG_TEXT, FIG_CURVE}})
    ->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
