// Figure-pattern tiling at scale: a 20-element tile (10 lines, 10 arcs and
// circles) laid 10^4 and 10^5 times over a 1 000-edge outline through
// FigurePatternTiler (every element cut at the outline, the pieces appended
// in one group and one undo step).  Beside it GEOS (C API) clips the same
// tile lines against the same polygon, prepared: a line the polygon
// contains properly is kept whole, one it does not meet is dropped, the
// rest go through GEOSIntersection_r.  The arcs are clipped by GEOS too, as
// 32-chord line strings, in a second peer run.  At the end ours, the
// peer's and the ratio GEOS / ours are printed for both.

#include <benchmark/benchmark.h>
#if CW_HAVE_GEOS
#include <geos_c.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "cad/annotation/figure_pattern.h"
#include "cad/annotation/hatch_engine.h"
#include "cad/model/draw_doc.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kDegPerRad = 57.29577951471995;
constexpr int kOutlineEdges = 1000;
constexpr int kArcChords = 32;

// A star-like outline of 1 000 edges, radius 450 to 550 about the origin.
const std::vector<tagBPOINT>& Outline() {
  static const std::vector<tagBPOINT> v = [] {
    std::vector<tagBPOINT> r;
    std::mt19937 rng(39);
    std::uniform_real_distribution<double> u(0, 1);
    for (int i = 0; i < kOutlineEdges; ++i) {
      const double a = i * 360.0 / kOutlineEdges / kDegPerRad, rad = 450 + 100 * u(rng);
      r.push_back({rad * std::cos(a), rad * std::sin(a)});
    }
    return r;
  }();
  return v;
}

void BuildOutline(tv::HatchEngine& engine) {
  const std::vector<tagBPOINT>& v = Outline();
  for (std::size_t i = 0; i < v.size(); ++i) engine.AddOutlineLine({v[i], v[(i + 1) % v.size()]});
  engine.AllocHatchRegionBuffers();
}

// The tile of pitch p: its frame and a cross (6 lines), four short strokes,
// four corner quarter arcs, two half arcs, three circles and one arc
// across the centre.  All within 0..p.
tv::FigurePatternFigure Tile(double p) {
  tv::FigurePatternFigure f;
  auto line = [&](double x1, double y1, double x2, double y2) {
    tagFIGLINE l;
    l.line = {{x1 * p, y1 * p}, {x2 * p, y2 * p}};
    f.lines.push_back(l);
  };
  auto arc = [&](double cx, double cy, double r, double start, double sweep) {
    tagFIGCIRC c;
    c.circ = {cx * p, cy * p, r * p, start, sweep};
    f.circles.push_back(c);
  };
  line(0, 0, 1, 0);
  line(1, 0, 1, 1);
  line(1, 1, 0, 1);
  line(0, 1, 0, 0);
  line(0, 0, 1, 1);
  line(1, 0, 0, 1);
  line(0.1, 0.5, 0.3, 0.5);
  line(0.7, 0.5, 0.9, 0.5);
  line(0.5, 0.1, 0.5, 0.3);
  line(0.5, 0.7, 0.5, 0.9);
  arc(0, 0, 0.3, 0, 90);
  arc(1, 0, 0.3, 90, 90);
  arc(1, 1, 0.3, 180, 90);
  arc(0, 1, 0.3, 270, 90);
  arc(0.5, 0.5, 0.4, 30, 120);
  arc(0.5, 0.5, 0.4, 210, 120);
  arc(0.5, 0.5, 0.1, 0, 360);
  arc(0.25, 0.75, 0.08, 0, 360);
  arc(0.75, 0.25, 0.08, 0, 360);
  arc(0.5, 0.5, 0.25, 300, 120);
  f.xMin = 0;
  f.xMax = p;
  f.yMin = 0;
  f.yMax = p;
  return f;
}

// The pitch that gives about `tiles` tiles over the outline's box.
double PitchFor(int tiles) {
  tv::HatchEngine engine;
  BuildOutline(engine);
  tagBPOINT lo, hi;
  engine.GetHatchOutlineBounds(&lo, &hi);
  const double side = std::sqrt(static_cast<double>(tiles));
  return std::max(hi.x - lo.x, hi.y - lo.y) / (side - 1);
}

struct Timings {
  // By tile count: ours, GEOS (lines), ours without arcs, GEOS (lines and arcs).
  std::map<int, double> ours, oursLines, geosLines, geosAll;
  ~Timings() {
    for (const auto& [tiles, mine] : ours) {
      const double lines = oursLines.count(tiles) ? oursLines.at(tiles) : 0;
      const double gl = geosLines.count(tiles) ? geosLines.at(tiles) : 0;
      const double ga = geosAll.count(tiles) ? geosAll.at(tiles) : 0;
      std::printf(
          "figure pattern, %d tiles over %d edges: ours %.1f ms (lines only %.1f ms); "
          "GEOS lines %.1f ms, GEOS / ours (lines) %.2f; GEOS lines and arcs %.1f ms, "
          "GEOS / ours %.2f\n",
          tiles, kOutlineEdges, mine * 1e3, lines * 1e3, gl * 1e3, lines > 0 ? gl / lines : 0,
          ga * 1e3, mine > 0 ? ga / mine : 0);
    }
  }
} g_timings;

// Args: tile count, 1 with the arcs (0: the ten lines only).
void BM_FigurePatternTiles(benchmark::State& state) {
  const int tiles = static_cast<int>(state.range(0));
  const bool arcs = state.range(1) != 0;
  tv::FigurePatternFigure figure = Tile(PitchFor(tiles));
  if (!arcs) figure.circles.clear();
  double total = 0;
  int runs = 0;
  tv::FigurePatternStats stats;
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<tv::CDrawDoc>();
    tv::HatchEngine engine;
    BuildOutline(engine);
    state.ResumeTiming();
    const auto t0 = Clock::now();
    tv::FigurePatternTiler tiler(*doc, engine);
    tiler.TileFigurePattern(figure, {0, 0}, 0, {}, &stats);
    total += std::chrono::duration<double>(Clock::now() - t0).count();
    ++runs;
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  state.counters["tiles"] = stats.tiles;
  state.counters["lines"] = stats.lines;
  state.counters["arcs"] = stats.arcs;
  if (runs > 0) (arcs ? g_timings.ours : g_timings.oursLines)[tiles] = total / runs;
}
BENCHMARK(BM_FigurePatternTiles)
    ->Args({10000, 1})
    ->Args({10000, 0})
    ->Args({100000, 1})
    ->Args({100000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

#if CW_HAVE_GEOS
// The same tile origins as the tiler's (rows and columns from the base
// point (0, 0) over the outline's box), the lines (and arcs as chords)
// clipped by the prepared polygon.  Args: tile count, 1 with the arcs.
void BM_FigurePatternTiles_GEOS(benchmark::State& state) {
  const int tiles = static_cast<int>(state.range(0));
  const bool arcs = state.range(1) != 0;
  const double p = PitchFor(tiles);
  const tv::FigurePatternFigure figure = Tile(p);
  const std::vector<tagBPOINT>& v = Outline();
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSCoordSequence* ring = GEOSCoordSeq_create_r(h, static_cast<unsigned>(v.size() + 1), 2);
  for (unsigned i = 0; i <= v.size(); ++i)
    GEOSCoordSeq_setXY_r(h, ring, i, v[i % v.size()].x, v[i % v.size()].y);
  GEOSGeometry* poly = GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, ring), nullptr, 0);
  const GEOSPreparedGeometry* prepared = GEOSPrepare_r(h, poly);
  double xmin = 1e300, ymin = 1e300, xmax = -1e300, ymax = -1e300;
  for (const tagBPOINT& q : v) {
    xmin = std::min(xmin, q.x);
    xmax = std::max(xmax, q.x);
    ymin = std::min(ymin, q.y);
    ymax = std::max(ymax, q.y);
  }
  const double x0 = -std::ceil(-xmin / p) * p, y0 = -std::ceil(-ymin / p) * p;
  // The arcs as chord lists relative to the tile origin.
  std::vector<std::vector<tagBPOINT>> chords;
  for (const tagFIGCIRC& c : figure.circles) {
    std::vector<tagBPOINT> pts;
    for (int i = 0; i <= kArcChords; ++i) {
      const double a = (c.circ.start + c.circ.sweep * i / kArcChords) / kDegPerRad;
      pts.push_back({c.circ.cx + c.circ.r * std::cos(a), c.circ.cy + c.circ.r * std::sin(a)});
    }
    chords.push_back(std::move(pts));
  }
  long long pieces = 0;
  int placed = 0;
  double total = 0;
  int runs = 0;
  auto clip = [&](GEOSGeometry* g) {
    if (GEOSPreparedContainsProperly_r(h, prepared, g) == 1) {
      ++pieces;
    } else if (GEOSPreparedIntersects_r(h, prepared, g) == 1) {
      GEOSGeometry* cut = GEOSIntersection_r(h, poly, g);
      if (cut) {
        pieces += GEOSGetNumGeometries_r(h, cut);
        GEOSGeom_destroy_r(h, cut);
      }
    }
    GEOSGeom_destroy_r(h, g);
  };
  for (auto _ : state) {
    const auto t0 = Clock::now();
    pieces = 0;
    placed = 0;
    for (double y = y0; y < ymax + p; y += p)
      for (double x = x0; x < xmax + p; x += p) {
        ++placed;
        for (const tagFIGLINE& l : figure.lines) {
          GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, 2, 2);
          GEOSCoordSeq_setXY_r(h, s, 0, x + l.line.p1.x, y + l.line.p1.y);
          GEOSCoordSeq_setXY_r(h, s, 1, x + l.line.p2.x, y + l.line.p2.y);
          clip(GEOSGeom_createLineString_r(h, s));
        }
        if (!arcs) continue;
        for (const std::vector<tagBPOINT>& c : chords) {
          GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, static_cast<unsigned>(c.size()), 2);
          for (unsigned i = 0; i < c.size(); ++i) GEOSCoordSeq_setXY_r(h, s, i, x + c[i].x, y + c[i].y);
          clip(GEOSGeom_createLineString_r(h, s));
        }
      }
    total += std::chrono::duration<double>(Clock::now() - t0).count();
    ++runs;
  }
  state.counters["tiles"] = placed;
  state.counters["pieces"] = static_cast<double>(pieces);
  if (runs > 0) (arcs ? g_timings.geosAll : g_timings.geosLines)[tiles] = total / runs;
  GEOSPreparedGeom_destroy_r(h, prepared);
  GEOSGeom_destroy_r(h, poly);
  GEOS_finish_r(h);
}
BENCHMARK(BM_FigurePatternTiles_GEOS)
    ->Args({10000, 1})
    ->Args({10000, 0})
    ->Args({100000, 1})
    ->Args({100000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
#endif

}  // namespace
