// The transform engine against ezdxf in the same run: 1 M mixed entities
// (lines, arcs, points, polylines, ellipses) all picked, moved in one step,
// the step undone and redone, then copied in one step; and 10 k arcs scaled
// by x 2, y 1 into elliptic arcs.  The peer (ezdxf_transform_peer.py)
// transforms the same entities with transform(Matrix44); each benchmark
// reports ours_ms, ezdxf_ms and ezdxf_over_ours.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <optional>
#include <string>
#include <vector>

#include "cad/commands/transform_engine.h"
#include "cad/engine/dim_settings_data.h"
#include "cad/engine/pick_list.h"
#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_geom.h"
#include "cad/model/record_ops.h"
#include "platform/temp_dir.h"
#include "peer_process.h"


namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Milliseconds since t0 on the steady clock, which changes to the system time do not disturb.
double Ms(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The seconds the peer reports, or -1 when it could not run.
double RunPeer(const std::string& kind, const fs::path& input) {
  const fs::path script = benchpeer::PeerScriptPath("ezdxf_transform_peer.py");
  if (script.empty()) return -1;
  const std::optional<std::string> out =
      benchpeer::RunPeerProcess({CW_PYTHON, script.string(), kind, input.string()});
  double seconds = -1;
  // Output that does not start with a number counts as a failed run, so a stray message is not
  // taken for a time.
  if (!out || std::sscanf(out->c_str(), "%lf", &seconds) != 1) return -1;
  return seconds;
}

void Report(benchmark::State& state, const char* what, double oursMs, double peerSeconds) {
  // Set before the peer is looked at, so our own time is reported even when there is nothing to
  // compare it with.
  state.counters["ours_ms"] = oursMs;
  if (peerSeconds < 0) {
    state.SetLabel("ezdxf peer did not run");
    return;
  }
  const double peerMs = peerSeconds * 1000.0;
  state.counters["ezdxf_ms"] = peerMs;
  // Above 1 means the peer was slower: 2.5 s against our 100 ms gives 2500 / 100 = 25. A zero time
  // of ours gives 0 instead of a division by zero.
  state.counters["ezdxf_over_ours"] = oursMs > 0 ? peerMs / oursMs : 0;
  std::printf("%s: ours %.1f ms, ezdxf %.1f ms, ratio %.1f\n", what, oursMs, peerMs,
              oursMs > 0 ? peerMs / oursMs : 0.0);
}

// A drawing of n mixed entities, all picked, and the peer's description of
// the same entities (when `peer` is given).
struct Drawing {
  tv::CDrawDoc doc;
  tv::PickLists lists{doc};
  tv::DimSettings dim;
  // Built from the three members above, so it has to stay declared after them.
  tv::SelectionTransform x{doc, lists, dim};

  void Fill(int n, std::ofstream* peer) {
    // The fixed seed makes every Fill of the same n produce the same entities, which lets one peer
    // file stand for all iterations.
    std::mt19937_64 rng(140);
    std::uniform_real_distribution<double> u(0, 1);
    for (int i = 0; i < n; ++i) {
      const double px = 1000 * u(rng), py = 1000 * u(rng);
      // Each run of 20 holds 10 lines, 5 arcs, 3 points, 1 polyline and 1 ellipse. A million
      // entities are thus 500 000 lines, 250 000 arcs, 150 000 points, 50 000 polylines and 50 000
      // ellipses.
      const int pick = i % 20;
      if (pick < 10) {
        const tagBLINE l{{px, py}, {px + 50 * u(rng), py + 50 * u(rng)}};
        doc.AppendLineGeom(&l, 0);
        if (peer)
          *peer << "L " << l.p1.x << ' ' << l.p1.y << ' ' << l.p2.x << ' ' << l.p2.y << '\n';
      } else if (pick < 15) {
        // The sweep runs from 10 to 310 degrees, so none of these is a full circle.
        const tagBCIRC c{px, py, 1 + 20 * u(rng), 360 * u(rng), 10 + 300 * u(rng)};
        doc.AppendCircleGeom(0, &c);
        if (peer)
          *peer << "A " << c.cx << ' ' << c.cy << ' ' << c.r << ' ' << c.start << ' ' << c.sweep
                << '\n';
      } else if (pick < 18) {
        const tagBPOINT p{px, py};
        doc.AppendMarkGeom(&p, 0);
        if (peer) *peer << "P " << px << ' ' << py << '\n';
      } else if (pick < 19) {
        const tagBPOINT pts[3] = {{px, py}, {px + 10, py}, {px + 10, py + 10}};
        tagFIGPOLY rec;
        doc.FillFigHead(&rec.head);
        rec.head.state = 1;
        rec.firstSegment = -1;
        const int p = doc.AppendPolyline(3, &rec, pts);
        doc.ExplodePolyline(p);
        if (peer)
          *peer << "W " << px << ' ' << py << ' ' << px + 10 << ' ' << py << ' ' << px + 10 << ' '
                << py + 10 << '\n';
      } else {
        tagFIGELLIPSE e;
        FigInitEllipse(&e);
        doc.FillFigHead(&e.head);
        e.head.state = 1;
        e.arc = {px, py, 5 + 20 * u(rng), 0, 360};
        // The ratio stays between 0.2 and 0.9, so no ellipse is a circle or close to flat.
        e.ratio = 0.2 + 0.7 * u(rng);
        e.tilt = 360 * u(rng);
        doc.BuildEllipsePoints(&e, 1);
        doc.AppendEllipse(&e, false);
        if (peer)
          *peer << "E " << e.arc.cx << ' ' << e.arc.cy << ' ' << e.arc.r << ' ' << e.ratio << ' '
                << e.tilt << " 0 360\n";
      }
    }
  }

  // Picks every live entity.
  void PickAll() {
    // Records with a negative state are passed over in every store. Picks of lines, circles and
    // points carry a copy of the geometry as it is now; those of polylines and ellipses are given
    // only kind and index.
    for (int i = 0; i < doc.m_Lines.Count(); ++i)
      if (doc.m_Lines[i].head.state >= 0)
        lists.lines.push_back({{FIG_LINE, i}, doc.m_Lines[i].line});
    for (int i = 0; i < doc.m_Circles.Count(); ++i)
      if (doc.m_Circles[i].head.state >= 0)
        lists.circles.push_back({{FIG_CIRCLE, i}, doc.m_Circles[i].circ});
    for (int i = 0; i < doc.m_Marks.Count(); ++i)
      if (doc.m_Marks[i].head.state >= 0)
        lists.marks.push_back({{FIG_POINT, i}, doc.m_Marks[i].pos});
    for (int i = 0; i < doc.m_Polylines.Count(); ++i)
      if (doc.m_Polylines[i].head.state >= 0) {
        tagPICKPATH p;
        p.kind = FIG_POLYLINE;
        p.index = i;
        lists.polylines.push_back(p);
      }
    for (int i = 0; i < doc.m_Ellipses.Count(); ++i)
      if (doc.m_Ellipses[i].head.state >= 0) {
        tagPICKELLIPSE p;
        p.kind = FIG_ELLIPSE;
        p.index = i;
        lists.ellipses.push_back(p);
      }
  }
};

void BM_MoveAndCopyMillion(benchmark::State& state) {
  constexpr int kCount = 1000000;
  // Declared outside the loop because the peer reads the file after the last iteration. If the
  // folder cannot be made, our own steps are still timed and only the peer is left out.
  cw::TempDir dir;
  const bool peer = dir.Create("cw-transform-bench");
  const fs::path input = peer ? dir.Path() / "mixed.txt" : fs::path();
  double move = 0, undo = 0, redo = 0, copy = 0;
  int iterations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto d = std::make_unique<Drawing>();
    std::ofstream f;
    // Only the first iteration writes the file, since later ones would write the same entities
    // again.
    if (peer && iterations == 0) {
      f.open(input);
      // 17 significant digits bring a double back exactly, so the peer works on the same
      // coordinates.
      f.precision(17);
    }
    d->Fill(kCount, f.is_open() ? &f : nullptr);
    // Closing flushes the buffered text, so the file is complete by the time the peer opens it.
    f.close();
    d->PickAll();
    tagGEOMATRIX m;
    GeoMatrixInit(&m);
    const tagBPOINT v{10, 5};
    GeoMatrixTranslate(&v, &m);
    state.ResumeTiming();
    // The benchmark's timer gives one total per iteration, so each step also takes its own time
    // for the separate counters.
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(d->x.TransformSelection(&m, 0, 0, true));
    move += Ms(t0);
    t0 = Clock::now();
    d->doc.UndoStep(false);
    undo += Ms(t0);
    t0 = Clock::now();
    d->doc.OnEditRedo();
    redo += Ms(t0);
    state.PauseTiming();
    // The drawing is in its moved state after the redo, so the picks are taken again to carry the
    // present geometry into the copy. This is done off the clock, like the first picking.
    d->PickAll();
    state.ResumeTiming();
    t0 = Clock::now();
    // The same matrix as the move, but with 1 as the second argument, where the move passes 0.
    benchmark::DoNotOptimize(d->x.TransformSelection(&m, 1, 0, true));
    copy += Ms(t0);
    ++iterations;
    state.PauseTiming();
    d.reset();
    state.ResumeTiming();
  }
  state.counters["move_ms"] = move / iterations;
  state.counters["undo_ms"] = undo / iterations;
  state.counters["redo_ms"] = redo / iterations;
  state.counters["copy_ms"] = copy / iterations;
  // Only move and copy are set against the peer; undo and redo appear just as counters. With two
  // iterations, move totals of 900 ms and copy totals of 1100 ms give (900 + 1100) / 2 = 1000 ms.
  Report(state, "1 M entities moved and copied", (move + copy) / iterations,
         peer ? RunPeer("mixed", input) : -1);
}
BENCHMARK(BM_MoveAndCopyMillion)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ArcsScaledToEllipses(benchmark::State& state) {
  constexpr int kCount = 10000;
  std::mt19937_64 rng(2);
  std::uniform_real_distribution<double> u(0, 1);
  // Made once before the loop, so each iteration and the peer's file use the very same arcs.
  // Sweeps run from 10 to 350 degrees.
  std::vector<tagBCIRC> arcs(kCount);
  for (tagBCIRC& c : arcs)
    c = {1000 * u(rng), 1000 * u(rng), 1 + 50 * u(rng), 360 * u(rng), 10 + 340 * u(rng)};
  double total = 0;
  int iterations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto d = std::make_unique<Drawing>();
    for (const tagBCIRC& c : arcs) d->doc.AppendCircleGeom(0, &c);
    d->PickAll();
    tagGEOMATRIX m;
    GeoMatrixInit(&m);
    const tagBPOINT o{0, 0};
    // Unequal factors about the origin: a centre at (100, 50) goes to (200, 50), and a radius of
    // 10 becomes half axes of 20 and 10, which a circle record cannot hold.
    GeoMatrixScale(&o, 2, 1, &m);
    state.ResumeTiming();
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(d->x.TransformSelection(&m, 0, 0, true));
    // Only the transform is counted; building the drawing, picking and freeing it stay outside
    // both clocks.
    total += Ms(t0);
    ++iterations;
    state.PauseTiming();
    d.reset();
    state.ResumeTiming();
  }
  cw::TempDir dir;
  double peer = -1;
  if (dir.Create("cw-transform-bench")) {
    const fs::path input = dir.Path() / "arcs.txt";
    {
      // The inner block ends the stream's life, so the text is flushed and the file closed before
      // the peer starts.
      std::ofstream f(input);
      f.precision(17);
      for (const tagBCIRC& c : arcs)
        f << c.cx << ' ' << c.cy << ' ' << c.r << ' ' << c.start << ' ' << c.sweep << '\n';
    }
    peer = RunPeer("arcs", input);
  }
  // A peer value still at -1, from a failed folder or a failed run, makes the report show our time
  // alone.
  Report(state, "10 k arcs scaled x 2 y 1", total / iterations, peer);
}
BENCHMARK(BM_ArcsScaledToEllipses)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
