// The transform engine's annotation routines on large selections: texts
// mirrored about a line (each re-anchored on its mirrored box), texts and
// dimensions rotated with three cumulative copies, and half-disc hatches
// scaled X 2, Y 1 (each arc rebuilt as a chain of vertices), each run as
// one undo step on a fresh drawing.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

#include "cad/commands/transform_annot.h"
#include "cad/commands/transform_engine.h"
#include "cad/engine/dim_settings_data.h"
#include "cad/engine/pick_list.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "common/geometry/geo_matrix.h"

namespace {

// Times the transform routines on generated drawings of picked texts, dimensions and hatches. Each
// pass builds a new Drawing with the timer stopped, fills it, sets up the matrix, and then
// describes the operation through SetOp. Only the transform and the undo step around it are timed.
// The operation keeps a pointer to the Drawing's own matrix, so the Drawing has to stay at one
// address, which the heap allocation in each benchmark gives it.
struct Drawing {
  tv::CDrawDoc doc;
  // Declared after doc because it is constructed from it; x in turn needs doc, lists and dim, so
  // the member order matters.
  tv::PickLists lists{doc};
  tv::DimSettings dim;
  tv::SelectionTransform x{doc, lists, dim};
  tagGEOMATRIX m{};
};

void AddTexts(Drawing& d, int n) {
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> pos(0, 400), ang(0, 360);
  std::uniform_int_distribution<int> code(0, 8);
  for (int i = 0; i < n; ++i) {
    tagFIGTEXT t;
    // Gives the record its defaults first; the assignments below replace only what the benchmark
    // varies.
    FigInitText(&t);
    t.attr.format = 1;
    TextAttrSetAlignCode(code(rng), &t.attr);
    t.attr.pos = {pos(rng), pos(rng)};
    t.attr.angle = ang(rng);
    const int k = d.doc.AppendText("TEXT", &t);
    d.lists.texts.push_back(d.lists.texts.Make(FIG_TEXT, k));
  }
}

void AddDims(Drawing& d, int n) {
  for (int i = 0; i < n; ++i) {
    tagFIGDIM r;
    FigInitDim(&r);
    r.head.state = 1;
    r.dimKind = DIM_LINEAR;
    // The height repeats every 300 dimensions. For i = 301, y is 1: the extension lines run from 2
    // to 8, the dimension line lies at 6 and the text at 7.
    const double y = i % 300;
    for (int e = 0; e < 2; ++e) {
      r.endGiven[e] = 1;
      r.endPoint[e] = {e * 10.0, y};
      r.extLine[e] = {{e * 10.0, y + 1}, {e * 10.0, y + 7}};
    }
    r.dimLine = {{0, y + 5}, {10, y + 5}};
    r.textKind = DIM_TEXT_COMPOSED;
    r.text.format = 1;
    r.text.text = "10";
    TextAttrSetAlignCode(7, &r.text);
    r.text.pos = {5, y + 6};
    const int k = d.doc.AppendDim(&r, false);
    d.lists.dims.push_back(d.lists.dims.Make(FIG_DIM, k));
  }
}

void AddHalfDiscs(Drawing& d, int n) {
  for (int i = 0; i < n; ++i) {
    // Lays the shapes out 100 to a row at a pitch of 30, wider than their 20 units, so they stay
    // apart. Shape 250 is centred at (1500, 60).
    const double cx = (i % 100) * 30.0, cy = (i / 100) * 30.0;
    // The outline is four consecutive edges: start point, arc centre, arc end, and the start point
    // again to close it. The hatch is made from the first index and the count, so nothing else may
    // append edges in between.
    const int first = d.doc.AppendHatchEdgeAt(HATCHEDGE_VERTEX, 1, cx + 10, cy);
    d.doc.AppendHatchEdgeAt(HATCHEDGE_ARC_CCW, 1, cx, cy);
    d.doc.AppendHatchEdgeAt(HATCHEDGE_VERTEX, 1, cx - 10, cy);
    d.doc.AppendHatchEdgeAt(HATCHEDGE_VERTEX, 0, cx + 10, cy);
    const int k = d.doc.AppendHatchFromEdges(first, 4, 0);
    d.lists.hatches.push_back(tagPICKHATCH{{FIG_HATCH, k}});
  }
}

// Call this after the matrix is built, since a mirrored operation reads the matrix angle here.
void SetOp(Drawing& d, int count, bool mirrored, double sx, double sy) {
  tv::XformOp& op = d.x.Op();
  op = tv::XformOp{};
  op.matrix = &d.m;
  op.count = count;
  // A count of 0 still makes one pass.
  op.copies = count == 0 ? 1 : count;
  op.sx = sx;
  op.sy = sy;
  // Compares magnitudes, so factors of -1 and 1 still count as uniform, whereas 2 and 1 do not.
  op.uniform = std::fabs(std::fabs(sx) - std::fabs(sy)) < 0.01;
  op.mirrored = op.reversed = mirrored;
  // With a matrix angle of 30 degrees this gives 120.
  if (mirrored) op.mirrorTerm = 2 * (90 - d.m.angle);
  op.sizeChanged = !(std::fabs(sx - 1) < 0.01 && std::fabs(sy - 1) < 0.01);
}

void BM_MirrorTexts(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto d = std::make_unique<Drawing>();
    AddTexts(*d, n);
    GeoMatrixInit(&d->m);
    const tagBLINE line{{0, 150}, {400, 170}};
    tv::XformMirrorMatrix(line, &d->m);
    SetOp(*d, 0, true, 1, 1);
    state.ResumeTiming();
    {
      // The inner block ends the guard's life before the timer stops, so its destructor is part of
      // the measured time.
      tv::UndoStepGuard step(d->doc);
      benchmark::DoNotOptimize(tv::TransformPickedTexts(d->x));
    }
    state.PauseTiming();
    // Frees the drawing while the timer is stopped, keeping its destruction out of the result.
    d.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MirrorTexts)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RotateCopyTextsAndDims(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto d = std::make_unique<Drawing>();
    AddTexts(*d, n / 2);
    AddDims(*d, n / 2);
    GeoMatrixInit(&d->m);
    const tagBPOINT c{200, 150};
    GeoMatrixRotate(&c, 30, &d->m);
    SetOp(*d, 3, false, 1, 1);
    state.ResumeTiming();
    {
      tv::UndoStepGuard step(d->doc);
      // The dimensions are transformed only if the text call returns true.
      benchmark::DoNotOptimize(tv::TransformPickedTexts(d->x) && tv::TransformPickedDims(d->x));
    }
    state.PauseTiming();
    d.reset();
    state.ResumeTiming();
  }
  // Counts each of the three copies as an item: 50000 texts and 50000 dimensions give 300000 per
  // pass.
  state.SetItemsProcessed(state.iterations() * n * 3);
}
BENCHMARK(BM_RotateCopyTextsAndDims)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ScaleHatchArcsUnequally(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto d = std::make_unique<Drawing>();
    AddHalfDiscs(*d, n);
    GeoMatrixInit(&d->m);
    const tagBPOINT o{0, 0};
    GeoMatrixScale(&o, 2, 1, &d->m);
    // Factors 2 and 1 leave uniform false and sizeChanged true, the unequal case this benchmark is
    // about.
    SetOp(*d, 0, false, 2, 1);
    state.ResumeTiming();
    {
      tv::UndoStepGuard step(d->doc);
      benchmark::DoNotOptimize(tv::TransformPickedHatches(d->x));
    }
    state.PauseTiming();
    d.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ScaleHatchArcsUnequally)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
