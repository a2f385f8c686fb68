// The document's stores at a million entities: appending a mixed drawing,
// the extents pass, the used-item pass and clearing the drawing.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"

namespace {

// Times whole-document operations on one synthetic drawing mix. FillDrawing supplies the entities:
// the append and clear benchmarks build a fresh document for every iteration, while the extents
// and used-item passes share one that is built on first use and stays alive. The undo benchmarks
// work on a plain row of vertical lines instead. Setup inside a timed loop sits between
// PauseTiming and ResumeTiming, and results go through DoNotOptimize so that the compiler can't
// drop the work.
constexpr int kEntities = 1000000;

// Appends n entities: of every 16, 9 free lines, 2 arcs, 1 polyline of 4
// points (exploded), 1 text, 1 point, 1 curve and 1 solid fill of 4 points.
void FillDrawing(tv::CDrawDoc& d, int n) {
  // The fixed seed gives the same coordinates on every call, so iterations and benchmarks work on
  // equal drawings.
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> xy(-1e5, 1e5), ang(0, 360);
  tagTEXTFORMAT f;
  f.height = 5;
  f.width = 5;
  d.AppendTextFormat(&f);
  for (int g = 0; g < 100; ++g) d.NewGroup();
  for (int i = 0; i < n; ++i) {
    const double x = xy(rng), y = xy(rng);
    // One entity index in 97 gets a nonzero link, between 1 and 100, as many as the groups made
    // above: i = 97 gives 98, i = 194 gives 95. Polylines, curves and solid fills ignore it.
    const int link = (i % 97 == 0) ? 1 + i % 100 : 0;
    switch (i % 16) {
      case 9:
      case 10: {
        tagBCIRC c{x, y, 10, ang(rng), 90};
        d.AppendCircleGeom(link, &c);
        break;
      }
      case 11: {
        tagBPOINT pts[4] = {{x, y}, {x + 5, y}, {x + 5, y + 5}, {x, y + 5}};
        int p = d.AppendPolyline(4, nullptr, pts);
        d.ExplodePolyline(p);
        break;
      }
      case 12: {
        tagBPOINT pos{x, y};
        d.AppendTextAt(0, "TEXT", 0, link, &pos);
        break;
      }
      case 13: {
        tagBPOINT pos{x, y};
        d.AppendMarkGeom(&pos, link);
        break;
      }
      case 14: {
        tagFIGCURVE c;
        d.FillFigHead(&c.head);
        // nComputed has to agree with the number of points pushed below, which run along a
        // parabola from (x, y) to (x + 7, y + 49).
        c.nComputed = 8;
        for (int k = 0; k < 8; ++k) c.computed.push_back({x + k, y + k * k});
        d.AppendCurve(&c, true);
        break;
      }
      case 15: {
        tagBPOINT pts[4] = {{x, y}, {x + 3, y}, {x + 3, y + 3}, {x, y + 3}};
        d.AppendSolidFillPolygon(pts, 4, nullptr);
        break;
      }
      default: {
        tagBLINE l{{x, y}, {x + 1, y + 2}};
        d.AppendLineGeom(&l, link);
      }
    }
  }
}

void BM_AppendMixed(benchmark::State& state) {
  for (auto _ : state) {
    auto d = std::make_unique<tv::CDrawDoc>();
    FillDrawing(*d, kEntities);
    benchmark::DoNotOptimize(d->m_Lines.Size());
    state.PauseTiming();
    // Destroying a million entities is kept out of the append time, hence the reset while the
    // timer is stopped.
    d.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_AppendMixed)->Unit(benchmark::kMillisecond)->Iterations(3);

// The document is filled by the first caller and never deleted, so no teardown runs at exit.
// Callers fetch it before their timed loop; a benchmark that removes or adds entities must not use
// it, since later ones would measure a different drawing.
tv::CDrawDoc& Shared() {
  static tv::CDrawDoc* d = [] {
    auto* doc = new tv::CDrawDoc();
    FillDrawing(*doc, kEntities);
    return doc;
  }();
  return *d;
}

void BM_Extents(benchmark::State& state) {
  tv::CDrawDoc& d = Shared();
  for (auto _ : state) {
    d.ApplyToAllFigs(tv::BULK_EXTENTS, 0, 0);
    benchmark::DoNotOptimize(d.m_ExtMax.x);
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_Extents)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MarkUsedItems(benchmark::State& state) {
  tv::CDrawDoc& d = Shared();
  for (auto _ : state) {
    d.MarkUsedItems(1, false);
    benchmark::DoNotOptimize(d.m_Groups.live);
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_MarkUsedItems)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DeleteAllFigs(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto d = std::make_unique<tv::CDrawDoc>();
    FillDrawing(*d, kEntities);
    state.ResumeTiming();
    d->DeleteAllFigs(true);
    benchmark::DoNotOptimize(d->m_Lines.Size());
  }
}
BENCHMARK(BM_DeleteAllFigs)->Unit(benchmark::kMillisecond)->Iterations(3);

// A move of 100 000 lines as one step: each old line deleted and its moved
// copy added (200 000 undo records), then undone and redone.
constexpr int kMoved = 100000;

void BM_MoveUndoRedo(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto d = std::make_unique<tv::CDrawDoc>();
    for (int i = 0; i < kMoved; ++i) {
      tagBLINE l{{double(i), 0}, {double(i), 1}};
      d->AppendLineGeom(&l, 0);
    }
    state.ResumeTiming();
    {
      // The guard's scope has to end before UndoStep, so that the whole move is one closed step
      // and a single undo takes back all of it.
      tv::UndoStepGuard step(*d);
      for (int i = 0; i < kMoved; ++i) {
        // A copy, so the shift by 10 leaves the old line as it was for the undo.
        tagBLINE l = d->m_Lines[i].line;
        l.p1.x += 10;
        l.p2.x += 10;
        int n = d->AppendLineGeom(&l, 0);
        d->RecordLineReplace(i, n);
      }
    }
    d->UndoStep(false);
    d->OnEditRedo();
    benchmark::DoNotOptimize(d->UndoPosition());
  }
  state.SetItemsProcessed(state.iterations() * 2 * kMoved);
}
BENCHMARK(BM_MoveUndoRedo)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_UndoRedoOnly(benchmark::State& state) {
  auto d = std::make_unique<tv::CDrawDoc>();
  for (int i = 0; i < kMoved; ++i) {
    tagBLINE l{{double(i), 0}, {double(i), 1}};
    d->AppendLineGeom(&l, 0);
  }
  {
    tv::UndoStepGuard step(*d);
    for (int i = 0; i < kMoved; ++i) {
      tagBLINE l = d->m_Lines[i].line;
      int n = d->AppendLineGeom(&l, 0);
      d->RecordLineReplace(i, n);
    }
  }
  // Redo restores what undo took back, so every iteration starts from the same state and no setup
  // is needed inside the loop.
  for (auto _ : state) {
    d->UndoStep(false);
    d->OnEditRedo();
  }
  // Each iteration handles 400 000 records: two for each of the 100 000 replaced lines, once
  // undone and once redone.
  state.SetItemsProcessed(state.iterations() * 4 * kMoved);
}
BENCHMARK(BM_UndoRedoOnly)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
