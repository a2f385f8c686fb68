// One snap query per mouse move (the preview snap, ResolveSnapKeepCycle) in
// the end-point-and-intersection mode, through the program's own session
// wiring (DrawSession), over mixed drawings of 10 k, 100 k and 1 M
// entities of every kind: the cursor in empty space (every search finds
// nothing), at a line's end, and at a crossing of two lines.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "cad/engine/command_engine.h"
#include "cad/engine/snap.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "cad/session/draw_session.h"

namespace {

// The program's session (document, engine, snap engine) over a host that
// draws nothing.
struct Rig {
  tv::ProgramSettings settings;
  tv::EngineHost host;
  tv::DrawSession session{{host, settings}};
  tv::CDrawDoc& doc = session.doc;
  tv::CommandEngine& engine = session.engine;
  tv::SnapEngine& snap = session.snap;
  tagBPOINT emptySpot{0, 0}, endSpot{0, 0}, crossSpot{0, 0};

  explicit Rig(int n) {
    // Small entities scattered over a square whose side grows with the
    // count, so that the density (and the candidates near a cursor) stays
    // alike: half lines, the rest polylines, circles and arcs, points,
    // texts, ellipses and curves.
    const double side = std::sqrt(static_cast<double>(n)) * 20.0;
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> pos(0, side), dir(-5, 5), rad(0.5, 4);
    for (int i = 0; i < n - 2; ++i) {
      const int k = i % 20;
      const tagBPOINT p{pos(rng), pos(rng)};
      if (k < 10) {
        const tagBLINE l{p, {p.x + dir(rng), p.y + dir(rng)}};
        doc.AppendLineGeom(&l, 0);
      } else if (k < 12) {
        std::vector<tagBPOINT> pts{p};
        for (int j = 1; j < 4; ++j)
          pts.push_back({pts.back().x + dir(rng), pts.back().y + dir(rng)});
        doc.AppendPolyline(4, nullptr, pts.data());
      } else if (k < 14) {
        const tagBCIRC c{p.x, p.y, rad(rng), 30, k == 12 ? 360.0 : 120.0};
        doc.AppendCircleGeom(0, &c);
      } else if (k < 16) {
        doc.AppendMarkGeom(&p, 0);
      } else if (k < 18) {
        doc.AppendTextAt(0, "TEXT", 0.0, 0, &p);
      } else if (k == 18) {
        tagFIGELLIPSE e;
        FigInitEllipse(&e);
        doc.FillFigHead(&e.head);
        e.arc = {p.x, p.y, rad(rng), 0, (i / 20) % 2 ? 360.0 : 200.0};
        e.ratio = 0.5;
        doc.AppendEllipse(&e, true);
      } else {
        tagFIGCURVE c;
        doc.FillFigHead(&c.head);
        c.head.state = 1;
        c.kind = 1;
        for (int j = 0; j < 8; ++j) c.computed.push_back({p.x + 0.5 * j, p.y + 0.4 * (j % 3)});
        c.nComputed = 8;
        doc.AppendCurve(&c, false);
      }
    }
    // Two crossing lines in the middle of the store, their ends far apart.
    const double c = side / 2;
    const tagBLINE a{{c - 40, c + 0.37}, {c + 40, c + 0.37}},
        b{{c + 0.21, c - 40}, {c + 0.21, c + 40}};
    doc.AppendLineGeom(&a, 0);
    doc.AppendLineGeom(&b, 0);
    crossSpot = {c + 0.5, c + 0.5};
    endSpot = {a.p1.x + 0.3, a.p1.y};
    emptySpot = {-100, -100};
    engine.snapRadius = 0.6;
    engine.longLineLength = 4 * (side + side);
    snap.SetPaperRect({{-1000, -1000}, {-900, -900}});
  }
};

Rig& RigOf(int n) {
  static std::unique_ptr<Rig> rigs[3];
  std::unique_ptr<Rig>& r = rigs[n >= 1000000 ? 2 : n >= 100000 ? 1 : 0];
  if (!r) r = std::make_unique<Rig>(n);
  return *r;
}

void Run(benchmark::State& state, tagBPOINT Rig::*spot, int expect) {
  Rig& rig = RigOf(static_cast<int>(state.range(0)));
  rig.snap.modes.nSnapMode = tv::kSnapEndOrCross;
  const tagBPOINT cursor = rig.*spot;
  tagBPOINT out{};
  int result = rig.snap.ResolveSnapKeepCycle(cursor, &out);  // builds what it keeps
  // Every move is a new cursor position.
  tagBPOINT moved[2] = {cursor, {cursor.x + 1e-6, cursor.y}};
  int k = 0;
  for (auto _ : state) {
    rig.snap.ResetPickCycle();
    result = rig.snap.ResolveSnapKeepCycle(moved[k ^= 1], &out);
    benchmark::DoNotOptimize(out);
  }
  if (result != expect) state.SkipWithError("unexpected snap result");
}

void BM_SnapEmptySpace(benchmark::State& s) { Run(s, &Rig::emptySpot, 0); }
void BM_SnapEndPoint(benchmark::State& s) { Run(s, &Rig::endSpot, 1); }
void BM_SnapIntersection(benchmark::State& s) { Run(s, &Rig::crossSpot, 1); }

#define SNAP_ARGS Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_SnapEmptySpace)->SNAP_ARGS;
BENCHMARK(BM_SnapEndPoint)->SNAP_ARGS;
BENCHMARK(BM_SnapIntersection)->SNAP_ARGS;

}  // namespace

BENCHMARK_MAIN();
