// Segment crossings, segment-arc crossings, point in a 1000-vertex polygon
// and clipping of a million segments to a rectangle, each beside the same
// workload through GEOS.  At the end the GEOS / ours time ratios are printed.

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/geometry/geo_intersect.h"

namespace {

// Times our geometry routines and GEOS on the same random inputs, so that the two results of a
// pair can be divided. D() builds the inputs once, from a fixed seed, and each benchmark fetches
// them before its timed loop. Where GEOS needs geometry objects, these too are made before the
// loop and freed after it, so conversion is not timed. All GEOS calls share the one context from
// Geos(). main hands the library a reporter that stores times by benchmark name and prints the
// ratios once the runs are over.
constexpr int kPairs = 4096;
constexpr int kPolygonVertices = 1000;
constexpr int kQueries = 256;
constexpr int kClipSegments = 1000000;
constexpr int kArcSteps = 64;  // GEOS has no arcs: each arc becomes a polyline

// The context is made on the first call and kept for the whole run. main finishes it last, after
// which the handle must not be used again.
GEOSContextHandle_t Geos() {
  static GEOSContextHandle_t ctx = GEOS_init_r();
  return ctx;
}

// Takes x and y interleaved, so the point count is half the vector's size; the two zeros mean no Z
// and no M. The line string takes over the sequence, so only the returned geometry is left for the
// caller to destroy.
GEOSGeometry* MakeLine(const std::vector<double>& xy) {
  GEOSCoordSequence* seq =
      GEOSCoordSeq_copyFromBuffer_r(Geos(), xy.data(), static_cast<unsigned>(xy.size() / 2), 0, 0);
  return GEOSGeom_createLineString_r(Geos(), seq);
}

// All arrays draw from one generator in turn, so adding, removing or reordering a draw changes
// everything made after it.
struct Data {
  std::vector<tagBLINE> segA, segB;
  std::vector<tagBCIRC> arcs;
  std::vector<tagBPOINT> polygon;  // closed
  std::vector<tagBPOINT> queries;
  std::vector<tagBLINE> clip;
  tagBLINE rect{{25, 25}, {75, 75}};

  Data() {
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> u(0, 100);
    for (int i = 0; i < kPairs; ++i) {
      segA.push_back({{u(rng), u(rng)}, {u(rng), u(rng)}});
      segB.push_back({{u(rng), u(rng)}, {u(rng), u(rng)}});
      // Radius 5 to 30, start 0 to 360 and sweep 30 to 330, angles in degrees.
      arcs.push_back({u(rng), u(rng), 5 + u(rng) / 4, u(rng) * 3.6, 30 + u(rng) * 3});
    }
    for (int i = 0; i < kPolygonVertices; ++i) {
      const double a = 360.0 * i / kPolygonVertices;
      // A seven-lobed outline whose radius stays between 15 and 50, so it fits the 0 to 100 square
      // of the query points. The angle grows by 0.36 degrees a vertex and the radius stays
      // positive, so the ring cannot cross itself.
      const double r = 30 + 15 * std::sin(a / 57.29577951471995 * 7) + u(rng) / 20;
      polygon.push_back(
          {50 + r * std::cos(a / 57.29577951471995), 50 + r * std::sin(a / 57.29577951471995)});
    }
    // Repeats the first vertex exactly, giving 1001 points; a GEOS linear ring must be closed.
    polygon.push_back(polygon[0]);
    for (int i = 0; i < kQueries; ++i) queries.push_back({u(rng), u(rng)});
    clip.reserve(kClipSegments);
    for (int i = 0; i < kClipSegments; ++i) {
      const tagBPOINT p{u(rng), u(rng)};
      // Each end lies within 10 units of its start on both axes, so the segments are short beside
      // the 50-unit rectangle. Some fall wholly inside it, some wholly outside, and some cross its
      // edge.
      clip.push_back({p, {p.x + u(rng) / 5 - 10, p.y + u(rng) / 5 - 10}});
    }
  }
};

const Data& D() {
  static const Data d;
  return d;
}

// ---- Segment against segment --------------------------------------------------

void BM_SegmentSegment_Geo(benchmark::State& state) {
  const Data& d = D();
  for (auto _ : state) {
    int hits = 0;
    for (int i = 0; i < kPairs; ++i) {
      tagBPOINT p;
      // The comparison binds before the addition, so any nonzero return adds exactly one.
      hits += GeoIntersectLines(&d.segA[i], &d.segB[i], &p) != 0;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * kPairs);
}

void BM_SegmentSegment_GEOS(benchmark::State& state) {
  const Data& d = D();
  for (auto _ : state) {
    int hits = 0;
    for (int i = 0; i < kPairs; ++i) {
      double x, y;
      const tagBLINE &a = d.segA[i], &b = d.segB[i];
      // GEOS returns -1 for no crossing and 0 for an error, so a test for nonzero would count
      // misses as hits.
      hits += GEOSSegmentIntersection_r(Geos(), a.p1.x, a.p1.y, a.p2.x, a.p2.y, b.p1.x, b.p1.y,
                                        b.p2.x, b.p2.y, &x, &y) == 1;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * kPairs);
}

// ---- Segment against arc ----------------------------------------------------------

void BM_SegmentArc_Geo(benchmark::State& state) {
  const Data& d = D();
  for (auto _ : state) {
    int hits = 0;
    for (int i = 0; i < kPairs; ++i) {
      tagBPOINT p[2];
      hits += GeoIntersectLineArc(&d.segA[i], &d.arcs[i], p);
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * kPairs);
}

void BM_SegmentArc_GEOS(benchmark::State& state) {
  const Data& d = D();
  std::vector<GEOSGeometry*> segs, arcs;
  for (int i = 0; i < kPairs; ++i) {
    const tagBLINE& s = d.segA[i];
    segs.push_back(MakeLine({s.p1.x, s.p1.y, s.p2.x, s.p2.y}));
    const tagBCIRC& a = d.arcs[i];
    std::vector<double> xy;
    // 65 points make 64 chords. At the largest radius and sweep a chord spans about 5.2 degrees
    // and leaves the true arc by about 0.03, so the two sides may differ on near misses.
    for (int k = 0; k <= kArcSteps; ++k) {
      // Degrees to radians: start 90 and sweep 120 give 150 degrees at k = 32.
      const double t = (a.start + a.sweep * k / kArcSteps) / 57.29577951471995;
      xy.push_back(a.cx + a.r * std::cos(t));
      xy.push_back(a.cy + a.r * std::sin(t));
    }
    arcs.push_back(MakeLine(xy));
  }
  for (auto _ : state) {
    int hits = 0;
    for (int i = 0; i < kPairs; ++i) {
      GEOSGeometry* x = GEOSIntersection_r(Geos(), segs[i], arcs[i]);
      hits += GEOSGetNumGeometries_r(Geos(), x);
      // Each result is a new geometry owned here, so its release belongs inside the loop and is
      // part of the measured time.
      GEOSGeom_destroy_r(Geos(), x);
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * kPairs);
  for (GEOSGeometry* g : segs) GEOSGeom_destroy_r(Geos(), g);
  for (GEOSGeometry* g : arcs) GEOSGeom_destroy_r(Geos(), g);
}

// ---- Point in a 1000-vertex polygon ----------------------------------------------

void BM_PointInPolygon_Geo(benchmark::State& state) {
  const Data& d = D();
  const int n = static_cast<int>(d.polygon.size());
  for (auto _ : state) {
    int inside = 0;
    for (const tagBPOINT& q : d.queries)
      inside += GeoPointInPolygon(&q, d.polygon.data(), n, 1000.0) == 1;
    benchmark::DoNotOptimize(inside);
  }
  state.SetItemsProcessed(state.iterations() * kQueries);
}

// Ownership passes from sequence to ring to polygon, so destroying the polygon frees all three.
GEOSGeometry* MakePolygon(const Data& d) {
  std::vector<double> xy;
  for (const tagBPOINT& p : d.polygon) {
    xy.push_back(p.x);
    xy.push_back(p.y);
  }
  GEOSCoordSequence* seq = GEOSCoordSeq_copyFromBuffer_r(
      Geos(), xy.data(), static_cast<unsigned>(d.polygon.size()), 0, 0);
  return GEOSGeom_createPolygon_r(Geos(), GEOSGeom_createLinearRing_r(Geos(), seq), nullptr, 0);
}

template <bool kPrepared>
void BM_PointInPolygon_GEOS(benchmark::State& state) {
  const Data& d = D();
  GEOSGeometry* poly = MakePolygon(d);
  const GEOSPreparedGeometry* prep = kPrepared ? GEOSPrepare_r(Geos(), poly) : nullptr;
  std::vector<GEOSGeometry*> pts;
  for (const tagBPOINT& q : d.queries)
    pts.push_back(GEOSGeom_createPointFromXY_r(Geos(), q.x, q.y));
  for (auto _ : state) {
    int inside = 0;
    // GEOS predicates return 2 on an error; comparing with 1 keeps that from counting as inside.
    for (GEOSGeometry* p : pts)
      inside += (kPrepared ? GEOSPreparedContains_r(Geos(), prep, p)
                           : GEOSContains_r(Geos(), poly, p)) == 1;
    benchmark::DoNotOptimize(inside);
  }
  state.SetItemsProcessed(state.iterations() * kQueries);
  for (GEOSGeometry* p : pts) GEOSGeom_destroy_r(Geos(), p);
  // The prepared form refers to the polygon, so it must be destroyed first.
  if (prep) GEOSPreparedGeom_destroy_r(Geos(), prep);
  GEOSGeom_destroy_r(Geos(), poly);
}

// ---- Clipping a million segments ---------------------------------------------------

void BM_ClipSegments_Geo(benchmark::State& state) {
  const Data& d = D();
  for (auto _ : state) {
    int kept = 0;
    tagBLINE out[2];
    // Any return of 0 or more counts as kept; the clipped pieces in out are overwritten by the
    // next segment.
    for (const tagBLINE& s : d.clip) kept += GeoClipLineToRect(0, &s, &d.rect, out) >= 0;
    benchmark::DoNotOptimize(kept);
  }
  state.SetItemsProcessed(state.iterations() * kClipSegments);
}

void BM_ClipSegments_GEOS(benchmark::State& state) {
  const Data& d = D();
  std::vector<GEOSGeometry*> lines;
  lines.reserve(kClipSegments);
  for (const tagBLINE& s : d.clip) lines.push_back(MakeLine({s.p1.x, s.p1.y, s.p2.x, s.p2.y}));
  // One collection of all segments, clipped by GEOS's rectangle clipper.
  GEOSGeometry* all = GEOSGeom_createCollection_r(Geos(), GEOS_MULTILINESTRING, lines.data(),
                                                  static_cast<unsigned>(lines.size()));
  for (auto _ : state) {
    GEOSGeometry* x =
        GEOSClipByRect_r(Geos(), all, d.rect.p1.x, d.rect.p1.y, d.rect.p2.x, d.rect.p2.y);
    benchmark::DoNotOptimize(GEOSGetNumGeometries_r(Geos(), x));
    GEOSGeom_destroy_r(Geos(), x);
  }
  // One call clips the whole collection, yet the items are still segments, so the rates compare
  // with our loop.
  state.SetItemsProcessed(state.iterations() * kClipSegments);
  // The collection owns its member lines; destroying them singly as well would free them twice.
  GEOSGeom_destroy_r(Geos(), all);
}

BENCHMARK(BM_SegmentSegment_Geo);
BENCHMARK(BM_SegmentSegment_GEOS);
BENCHMARK(BM_SegmentArc_Geo);
BENCHMARK(BM_SegmentArc_GEOS);
BENCHMARK(BM_PointInPolygon_Geo);
// The names set here must match the table in Finalize, or the row is silently dropped.
BENCHMARK(BM_PointInPolygon_GEOS<false>)->Name("BM_PointInPolygon_GEOS");
BENCHMARK(BM_PointInPolygon_GEOS<true>)->Name("BM_PointInPolygon_GEOSPrepared");
// Both of a pair need the same unit, as the stored times are in the unit of their benchmark.
BENCHMARK(BM_ClipSegments_Geo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipSegments_GEOS)->Unit(benchmark::kMillisecond);

// Console output plus a closing table of GEOS time / our time per workload.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // Aggregates such as means are passed over; with repetitions the last one overwrites the
    // earlier times.
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const char* pairs[][2] = {
        {"BM_SegmentSegment_Geo", "BM_SegmentSegment_GEOS"},
        {"BM_SegmentArc_Geo", "BM_SegmentArc_GEOS"},
        {"BM_PointInPolygon_Geo", "BM_PointInPolygon_GEOS"},
        {"BM_PointInPolygon_Geo", "BM_PointInPolygon_GEOSPrepared"},
        {"BM_ClipSegments_Geo", "BM_ClipSegments_GEOS"},
    };
    std::printf("\nGEOS time / Geo time (above 1: Geo is faster)\n");
    for (const auto& p : pairs) {
      const auto a = times_.find(p[0]), b = times_.find(p[1]);
      // A benchmark left out by a filter has no entry, and a zero time cannot be a divisor.
      if (a == times_.end() || b == times_.end() || a->second <= 0) continue;
      // Ours at 2 and GEOS at 10 print 5.
      std::printf("  %-32s %10.3g\n", p[1], b->second / a->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows, so whatever remains is an error.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  GEOS_finish_r(Geos());
  return 0;
}
