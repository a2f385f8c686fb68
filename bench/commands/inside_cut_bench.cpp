// 内側切取り at scale: 100 k lines and 10 k arcs and circles scattered over a
// 1000 x 1000 field, cut inside a 1 000-edge outline in its middle through
// the routine the command runs once its outline is built
// (InsideCutCommands::CutInsideOutline: the area selection over the
// outline's box, the clip of every line and arc, one undo step).  Beside it
// GEOS takes the polygon from each line and each arc (as a 64-chord line
// string) with GEOSDifference_r, geometries built beforehand; a geometry
// the prepared polygon does not meet is kept as it is and one it contains
// properly gives nothing, without the overlay.  The GEOS / ours ratio is
// printed at the end, with the kept piece counts of both.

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

#include "cad/annotation/hatch_engine.h"
#include "cad/commands/inside_cut_commands.h"
#include "cad/model/draw_doc.h"
#include "cad/session/draw_session.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kDegPerRad = 57.29577951471995;
constexpr int kLines = 100000;
constexpr int kArcs = 10000;
constexpr int kOutlineEdges = 1000;
constexpr int kArcChords = 64;

struct Field {
  std::vector<tagBLINE> lines;
  std::vector<tagBCIRC> arcs;
  std::vector<tagBPOINT> outline;  // closed implicitly
};

const Field& TheField() {
  static const Field f = [] {
    Field r;
    std::mt19937_64 rng(40);
    std::uniform_real_distribution<double> u(0, 1);
    r.lines.reserve(kLines);
    for (int i = 0; i < kLines; ++i) {
      const tagBPOINT p{1000 * u(rng), 1000 * u(rng)};
      const double a = 6.283185307179586 * u(rng), len = 5 + 120 * u(rng);
      r.lines.push_back({p, {p.x + len * std::cos(a), p.y + len * std::sin(a)}});
    }
    r.arcs.reserve(kArcs);
    for (int i = 0; i < kArcs; ++i)
      r.arcs.push_back({1000 * u(rng), 1000 * u(rng), 3 + 60 * u(rng), 360 * u(rng),
                        i % 3 == 0 ? 360.0 : 20 + 300 * u(rng)});
    // A star-like outline of radius 250 to 350 about the field's centre.
    for (int i = 0; i < kOutlineEdges; ++i) {
      const double a = i * 360.0 / kOutlineEdges / kDegPerRad, rad = 250 + 100 * u(rng);
      r.outline.push_back({500 + rad * std::cos(a), 500 + rad * std::sin(a)});
    }
    return r;
  }();
  return f;
}

struct Timings {
  double ours = 0, geos = 0;
  long long oursLines = 0, oursArcs = 0, geosPieces = 0;
  ~Timings() {
    if (ours > 0 && geos > 0)
      std::printf(
          "inside cut of %d lines and %d arcs by a %d-edge outline: ours %.1f ms (%lld lines, "
          "%lld arcs kept), GEOS difference %.1f ms (%lld pieces), GEOS / ours %.2f\n",
          kLines, kArcs, kOutlineEdges, ours * 1e3, oursLines, oursArcs, geos * 1e3, geosPieces,
          geos / ours);
  }
} g_timings;

struct Rig {
  tv::ProgramSettings settings;
  tv::EngineHost host;
  tv::DrawSession session{{host, settings}};
  tv::CDrawDoc& doc = session.doc;
};

void BM_InsideCut(benchmark::State& state) {
  const Field& f = TheField();
  double total = 0;
  int runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto rig = std::make_unique<Rig>();
    for (const tagBLINE& l : f.lines) rig->doc.AppendLineGeom(&l, 0);
    for (const tagBCIRC& c : f.arcs) rig->doc.AppendCircleGeom(0, &c);
    const int lines = rig->doc.m_Lines.Count(), circles = rig->doc.m_Circles.Count();
    state.ResumeTiming();
    const auto t0 = Clock::now();
    tv::HatchEngine region;
    const std::size_t n = f.outline.size();
    for (std::size_t i = 0; i < n; ++i) region.AddOutlineLine({f.outline[i], f.outline[(i + 1) % n]});
    region.AllocHatchRegionBuffers();
    rig->session.insideCutCommands->CutInsideOutline(region);
    region.ClearHatchEdges();
    total += std::chrono::duration<double>(Clock::now() - t0).count();
    ++runs;
    state.PauseTiming();
    long long keptLines = 0, keptArcs = 0;
    for (int i = 0; i < rig->doc.m_Lines.Count(); ++i)
      keptLines += rig->doc.m_Lines[i].head.state >= 0;
    for (int i = 0; i < rig->doc.m_Circles.Count(); ++i)
      keptArcs += rig->doc.m_Circles[i].head.state >= 0;
    if (keptLines == lines && keptArcs == circles) state.SkipWithError("nothing was cut");
    g_timings.oursLines = keptLines;
    g_timings.oursArcs = keptArcs;
    rig.reset();
    state.ResumeTiming();
  }
  state.counters["lines_kept"] = static_cast<double>(g_timings.oursLines);
  state.counters["arcs_kept"] = static_cast<double>(g_timings.oursArcs);
  if (runs > 0) g_timings.ours = total / runs;
}
BENCHMARK(BM_InsideCut)->Unit(benchmark::kMillisecond)->Iterations(2);

#if CW_HAVE_GEOS
void BM_InsideCut_GEOS(benchmark::State& state) {
  const Field& f = TheField();
  GEOSContextHandle_t h = GEOS_init_r();
  auto lineString = [&](const std::vector<tagBPOINT>& pts) {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(pts.size()), 2);
    for (unsigned i = 0; i < pts.size(); ++i) GEOSCoordSeq_setXY_r(h, seq, i, pts[i].x, pts[i].y);
    return GEOSGeom_createLineString_r(h, seq);
  };
  std::vector<GEOSGeometry*> geoms;
  geoms.reserve(f.lines.size() + f.arcs.size());
  for (const tagBLINE& l : f.lines) geoms.push_back(lineString({l.p1, l.p2}));
  for (const tagBCIRC& c : f.arcs) {
    std::vector<tagBPOINT> pts;
    for (int i = 0; i <= kArcChords; ++i) {
      const double a = (c.start + c.sweep * i / kArcChords) / kDegPerRad;
      pts.push_back({c.cx + c.r * std::cos(a), c.cy + c.r * std::sin(a)});
    }
    geoms.push_back(lineString(pts));
  }
  std::vector<tagBPOINT> ring = f.outline;
  ring.push_back(ring.front());
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(ring.size()), 2);
  for (unsigned i = 0; i < ring.size(); ++i) GEOSCoordSeq_setXY_r(h, seq, i, ring[i].x, ring[i].y);
  GEOSGeometry* poly = GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
  double total = 0;
  int runs = 0;
  long long pieces = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const GEOSPreparedGeometry* prepared = GEOSPrepare_r(h, poly);
    pieces = 0;
    for (GEOSGeometry* g : geoms) {
      if (GEOSPreparedIntersects_r(h, prepared, g) != 1) {
        ++pieces;
        continue;
      }
      if (GEOSPreparedContainsProperly_r(h, prepared, g) == 1) continue;
      GEOSGeometry* d = GEOSDifference_r(h, g, poly);
      if (d) {
        if (GEOSisEmpty_r(h, d) == 0) pieces += GEOSGetNumGeometries_r(h, d);
        GEOSGeom_destroy_r(h, d);
      }
    }
    GEOSPreparedGeom_destroy_r(h, prepared);
    total += std::chrono::duration<double>(Clock::now() - t0).count();
    ++runs;
  }
  state.counters["pieces"] = static_cast<double>(pieces);
  g_timings.geosPieces = pieces;
  if (runs > 0) g_timings.geos = total / runs;
  for (GEOSGeometry* g : geoms) GEOSGeom_destroy_r(h, g);
  GEOSGeom_destroy_r(h, poly);
  GEOS_finish_r(h);
}
BENCHMARK(BM_InsideCut_GEOS)->Unit(benchmark::kMillisecond)->Iterations(2);
#endif

}  // namespace
