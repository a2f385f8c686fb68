// The inside cut (図形切り取り) through 100 k lines and 10 k arcs scattered
// over a 1000 x 1000 field, a rectangle in its middle: one CutByRectangle
// (area selections, deletion of what lies inside, trimming of what
// crosses, one undo step).  Beside it GEOS clips the same lines and arcs
// (each arc as a 64-chord line string) by the same rectangle
// (GEOSClipByRect_r), geometries built beforehand; the GEOS / ours ratio is
// printed at the end.  And 図形削除 of 1 M picked lines in one undo step,
// with the undo of that step.

#include <benchmark/benchmark.h>
#if CW_HAVE_GEOS
#include <geos_c.h>
#endif

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "cad/commands/delete_commands.h"
#include "cad/engine/pick_list.h"
#include "cad/model/draw_doc.h"
#include "cad/session/draw_session.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLines = 100000;
constexpr int kArcs = 10000;
constexpr int kArcChords = 64;
// Both sides cut with this rectangle. GEOS takes the corners as xmin, ymin, xmax, ymax, so
// kCorner1 has to stay the lower left one.
const tagBPOINT kCorner1{300, 300};
const tagBPOINT kCorner2{700, 700};

struct Field {
  std::vector<tagBLINE> lines;
  std::vector<tagBCIRC> arcs;
};

// Built on the first call and kept for the process, so both sides work on the same data whichever
// runs first. The seed is fixed; adding or dropping a draw shifts every figure after it.
const Field& TheField() {
  static const Field f = [] {
    Field r;
    std::mt19937_64 rng(1215);
    std::uniform_real_distribution<double> u(0, 1);
    r.lines.reserve(kLines);
    for (int i = 0; i < kLines; ++i) {
      const tagBPOINT p{1000 * u(rng), 1000 * u(rng)};
      const double a = 6.283185307179586 * u(rng), len = 5 + 120 * u(rng);
      r.lines.push_back({p, {p.x + len * std::cos(a), p.y + len * std::sin(a)}});
    }
    r.arcs.reserve(kArcs);
    // Every third entry is a full circle, the others sweep 20 to 320 degrees. A circle takes four
    // random numbers and an arc five, as the conditional skips the last draw.
    for (int i = 0; i < kArcs; ++i)
      r.arcs.push_back({1000 * u(rng), 1000 * u(rng), 3 + 60 * u(rng), 360 * u(rng),
                        i % 3 == 0 ? 360.0 : 20 + 300 * u(rng)});
    return r;
  }();
  return f;
}

// Filled in seconds by the benchmarks and printed by the destructor at program exit. A side that
// did not run, say under a filter or without GEOS, stays at 0 and no ratio is printed.
struct Timings {
  double ours = 0, geos = 0;
  double deleteSeconds = 0, undoSeconds = 0;
  ~Timings() {
    if (ours > 0 && geos > 0)
      std::printf(
          "inside cut through %d lines and %d arcs: ours %.1f ms, GEOS clip by rect %.1f ms, "
          "GEOS / ours %.2f\n",
          kLines, kArcs, ours * 1e3, geos * 1e3, geos / ours);
    if (deleteSeconds > 0)
      std::printf("delete of 1 M picked lines: %.1f ms, its undo %.1f ms\n", deleteSeconds * 1e3,
                  undoSeconds * 1e3);
  }
} g_timings;

// Declaration order matters: session is built from host and settings, and doc is bound to the
// session's drawing.
struct Rig {
  tv::ProgramSettings settings;
  tv::EngineHost host;
  tv::DrawSession session{{host, settings}};
  tv::CDrawDoc& doc = session.doc;
};

void BM_CutInside(benchmark::State& state) {
  const Field& f = TheField();
  double total = 0;
  int runs = 0;
  int left = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto rig = std::make_unique<Rig>();
    for (const tagBLINE& l : f.lines) rig->doc.AppendLineGeom(&l, 0);
    for (const tagBCIRC& c : f.arcs) rig->doc.AppendCircleGeom(0, &c);
    state.ResumeTiming();
    const auto t0 = Clock::now();
    int newStep = 1;
    {
      // The braces end the guard's life before the clock is read, which keeps the work of its
      // destructor in the measured time.
      tv::UndoStepGuard step(rig->doc);
      rig->session.deleteCommands->CutByRectangle(&newStep, false, kCorner1, kCorner2);
    }
    total += std::chrono::duration<double>(Clock::now() - t0).count();
    ++runs;
    state.PauseTiming();
    left = 0;
    // Only lines whose state is not negative count as left. The sum starts anew in each run, so
    // the counter shows the last one.
    for (int i = 0; i < rig->doc.m_Lines.Count(); ++i) left += rig->doc.m_Lines[i].head.state >= 0;
    rig.reset();
    state.ResumeTiming();
  }
  state.counters["lines_left"] = left;
  if (runs > 0) g_timings.ours = total / runs;
}
BENCHMARK(BM_CutInside)->Unit(benchmark::kMillisecond)->Iterations(3);

#if CW_HAVE_GEOS
void BM_GeosClipByRect(benchmark::State& state) {
  const Field& f = TheField();
  GEOSContextHandle_t h = GEOS_init_r();
  std::vector<GEOSGeometry*> geoms;
  geoms.reserve(f.lines.size() + f.arcs.size());
  auto lineString = [&](const std::vector<tagBPOINT>& pts) {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(pts.size()), 2);
    for (unsigned i = 0; i < pts.size(); ++i) GEOSCoordSeq_setXY_r(h, seq, i, pts[i].x, pts[i].y);
    return GEOSGeom_createLineString_r(h, seq);
  };
  for (const tagBLINE& l : f.lines) geoms.push_back(lineString({l.p1, l.p2}));
  for (const tagBCIRC& c : f.arcs) {
    std::vector<tagBPOINT> pts;
    // 65 points make the 64 chords. With start 90 and sweep 180, i = 32 gives 180 degrees, which
    // the division turns into radians.
    for (int i = 0; i <= kArcChords; ++i) {
      const double a = (c.start + c.sweep * i / kArcChords) / 57.29577951471995;
      pts.push_back({c.cx + c.r * std::cos(a), c.cy + c.r * std::sin(a)});
    }
    geoms.push_back(lineString(pts));
  }
  double total = 0;
  int runs = 0;
  std::size_t kept = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    kept = 0;
    for (GEOSGeometry* g : geoms) {
      GEOSGeometry* c = GEOSClipByRect_r(h, g, kCorner1.x, kCorner1.y, kCorner2.x, kCorner2.y);
      if (c) {
        // GEOSisEmpty_r returns 0 for a geometry with content, 1 for an empty one and 2 on an
        // error, so only the first adds to kept.
        kept += GEOSisEmpty_r(h, c) == 0;
        GEOSGeom_destroy_r(h, c);
      }
    }
    total += std::chrono::duration<double>(Clock::now() - t0).count();
    ++runs;
  }
  state.counters["clipped"] = static_cast<double>(kept);
  if (runs > 0) g_timings.geos = total / runs;
  for (GEOSGeometry* g : geoms) GEOSGeom_destroy_r(h, g);
  GEOS_finish_r(h);
}
BENCHMARK(BM_GeosClipByRect)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

void BM_DeleteMillionPicked(benchmark::State& state) {
  constexpr int kCount = 1000000;
  double del = 0, undo = 0;
  int runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto rig = std::make_unique<Rig>();
    tv::PickLists& lists = rig->session.selection.lists;
    lists.lines.reserve(kCount);
    for (int i = 0; i < kCount; ++i) {
      // Lines of length 0.5 on a 1000 x 1000 grid: i = 123456 starts at (456, 123), the integer
      // division giving the row. Neighbours in a row leave a gap of 0.5.
      const tagBLINE l{{double(i % 1000), double(i / 1000)},
                       {double(i % 1000) + 0.5, double(i / 1000)}};
      const int index = rig->doc.AppendLineGeom(&l, 0);
      tagPICKLINE item;
      item.kind = FIG_LINE;
      item.index = index;
      item.line = l;
      lists.lines.push_back(item);
    }
    // Taken after the lines are in, so that one deletion and one undo must bring the counter back
    // to it.
    const int steps = rig->doc.UndoStepCounter();
    state.ResumeTiming();
    const auto t0 = Clock::now();
    rig->session.deleteCommands->DeletePicked(1);
    const auto t1 = Clock::now();
    rig->doc.UndoStep(false);
    const auto t2 = Clock::now();
    del += std::chrono::duration<double>(t1 - t0).count();
    undo += std::chrono::duration<double>(t2 - t1).count();
    ++runs;
    state.PauseTiming();
    // A deletion split over several steps would leave the counter off after a single undo, and a
    // negative state means the line was not brought back. Only the last line is looked at.
    if (rig->doc.UndoStepCounter() != steps || rig->doc.m_Lines[kCount - 1].head.state < 0)
      state.SkipWithError("the deletion was not one undo step");
    rig.reset();
    state.ResumeTiming();
  }
  if (runs > 0) {
    g_timings.deleteSeconds = del / runs;
    g_timings.undoSeconds = undo / runs;
  }
}
BENCHMARK(BM_DeleteMillionPicked)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
