// Exploding 10 000 linear dimensions picked as a range would pick them
// (all in the pick lists), each into its new group of lines, arrowheads and
// value text, in one undo step.

#include <benchmark/benchmark.h>

#include <random>

#include "cad/annotation/dim_builders.h"
#include "cad/annotation/dim_explode.h"
#include "cad/engine/dim_settings_data.h"
#include "cad/engine/pick_list.h"
#include "cad/model/draw_doc.h"

namespace {

// Times breaking up picked dimensions in bulk. FillDimensions puts horizontal two-point dimensions
// into a document by refilling env.work and calling DimBuildChain once for each; the benchmark
// then picks every record by index and hands the pick lists to ExplodeDimensions. Document, picks
// and build environment are made anew in each pass with the timer stopped, because exploding
// changes the document.
void FillDimensions(tv::CDrawDoc& d, int dims) {
  d.EnsureStandardTextFormats();
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> xy(0, 1000), len(5, 60);
  const tv::DimSettings dimSettings;
  tv::DimBuildEnv env(d, dimSettings);
  for (int i = 0; i < dims; ++i) {
    const tagBPOINT p{xy(rng), xy(rng)};
    const tagBPOINT q{p.x + len(rng), p.y};
    // The second chain entry carries the distance from the first: p.x = 100 and q.x = 130 give 30.
    env.work.chain = {{p, 0}, {q, q.x - p.x}};
    env.work.endPoints = {{p.x, p.y - 8}, {q.x, q.y - 8}};
    env.work.extLines = {{{p.x, p.y - 7}, {p.x, p.y + 2}}, {{q.x, q.y - 7}, {q.x, q.y + 2}}};
    env.work.extShown = {1, 1};
    tv::DimBuildChain(env, 2, 0, 32843);
  }
}

void BM_ExplodeDimensionsByRange(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    tv::CDrawDoc d;
    FillDimensions(d, n);
    tv::PickLists picks(d);
    for (int i = 0; i < d.m_Dims.Size(); ++i) picks.PickEntityAt(FIG_DIM, i);
    const tv::DimSettings dimSettings;
    tv::DimBuildEnv env(d, dimSettings);
    state.ResumeTiming();
    // Passed by address, so it starts as true again in every pass.
    bool newStep = true;
    benchmark::DoNotOptimize(tv::ExplodeDimensions(env, picks, &newStep, false, false));
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ExplodeDimensionsByRange)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
