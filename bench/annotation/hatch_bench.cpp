// The hatch region engine at drawing scale: 2 000 hatches with a hole and
// arc edges filled as line runs (the conversion path, no drawing), their
// redraw into a 1920 x 1080 image at fit, zoomed 8 times and zoomed out
// 4 times, and a 10 000-edge and a 2 000-vertex grid-aligned outline
// filled with kinds 0, 3 and 4 by the engine and by the closed-region
// hatch (boundary crossings per run), beside GEOS cutting the same lines.
//
// With CW_HATCH_DUMP=<file> the redraw's hatches are also written, one a
// line: "H kind angle pitch1 pitch2 holeX holeY holeR" and the 16 outline
// vertices "x y bulge" (bulge of the edge leaving the vertex, DXF sense),
// for bench/annotation/compare_librecad_hatches.sh.

#include <benchmark/benchmark.h>

#include <QImage>

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "cad/annotation/annotation_renderer.h"
#include "cad/annotation/hatch_engine.h"
#include "cad/annotation/hatch_region.h"
#include "cad/engine/line_types.h"
#include "cad/model/draw_doc.h"
#include "cad/output/qt/image_device.h"

#if CW_HAVE_GEOS
#include <geos_c.h>
#endif

namespace {

constexpr double kDeg = 57.29577951471995;

// A 50 x 40 grid of hatches 1250 x 1000 in all: a 16-sided star outline of
// radius about 10 with every fourth edge an arc, a circular hole, kinds
// 0-7 in turn.  `dump`, when given, receives each hatch as a text line.
constexpr int kGridX = 50, kGridY = 40;

void FillHatches(tv::CDrawDoc& d, std::FILE* dump = nullptr) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> U(0, 1);
  for (int gy = 0; gy < kGridY; ++gy)
    for (int gx = 0; gx < kGridX; ++gx) {
      const double cx = 12.5 + 25 * gx, cy = 12.5 + 25 * gy;
      const int first = d.m_HatchEdges.Size();
      std::vector<tagBPOINT> v;
      for (int i = 0; i < 16; ++i) {
        const double a = i * 22.5 / kDeg, r = 9 + 2 * U(rng);
        v.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
      }
      for (int i = 0; i < 16; ++i) {
        d.AppendHatchEdgeAt(HATCHEDGE_VERTEX, 1, v[i].x, v[i].y);
        if (i == 1) {
          d.AppendHatchEdgeAt(HATCHEDGE_VERTEX, 0, v[i].x, v[i].y);
          d.AppendHatchEdgeAt(HATCHEDGE_VERTEX, 1, cx + 3, cy);
          d.AppendHatchEdgeAt(HATCHEDGE_ARC_CCW, 1, cx, cy);
          d.AppendHatchEdgeAt(HATCHEDGE_VERTEX, 0, cx + 3, cy);
          d.AppendHatchEdgeAt(HATCHEDGE_VERTEX, 1, v[i].x, v[i].y);
        }
        if (i % 4 == 3) {
          const tagBPOINT a = v[i], b = v[(i + 1) % 16];
          const double len = std::hypot(b.x - a.x, b.y - a.y);
          const double d0 = len / 2 / std::tan(20 / kDeg);
          d.AppendHatchEdgeAt(HATCHEDGE_ARC_CCW, 1, (a.x + b.x) / 2 - (b.y - a.y) / len * d0,
                              (a.y + b.y) / 2 + (b.x - a.x) / len * d0);
        }
      }
      d.AppendHatchEdgeAt(HATCHEDGE_VERTEX, 1, v[0].x, v[0].y);
      tagFIGHATCH h;
      h.head.state = 1;
      h.pattern = static_cast<std::uint8_t>((gx + gy) % 8);
      h.param1 = 1.5;
      h.param2 = h.pattern >= 6 ? 0.4 : 3;
      h.angle = 15.0 * (gx % 6);
      h.ref = v[0];
      h.firstEdge = first;
      h.edgeCount = d.m_HatchEdges.Size() - first;
      d.m_Hatches.Append(h);
      if (dump) {
        std::fprintf(dump, "H %d %.9g %.9g %.9g %.9g %.9g 3", h.pattern, h.angle, h.param1,
                     h.param2, cx, cy);
        // Each arc edge spans 40 degrees counter-clockwise: bulge tan(10).
        for (int i = 0; i < 16; ++i)
          std::fprintf(dump, " %.9g %.9g %.9g", v[i].x, v[i].y,
                       i % 4 == 3 ? std::tan(10 / kDeg) : 0.0);
        std::fputc('\n', dump);
      }
    }
}

void BM_HatchFillLines(benchmark::State& state) {
  tv::CDrawDoc d;
  FillHatches(d);
  long long runs = 0;
  for (auto _ : state) {
    runs = 0;
    tv::HatchEngine engine;
    engine.out.addLine = [&](const tagBPOINT&, const tagBPOINT&) {
      ++runs;
      return true;
    };
    for (int i = 0; i < d.m_Hatches.Count(); ++i) {
      const tagFIGHATCH& h = d.m_Hatches[i];
      engine.BuildHatchOutlineAt(d, i, 0);
      engine.AllocHatchRegionBuffers();
      const double pitch[2] = {h.param1, h.param2};
      engine.FillHatchPattern(tv::HATCH_OUT_LINES, h.pattern, nullptr, false, &h.ref, pitch,
                              h.angle);
      engine.ClearHatchEdges();
    }
  }
  state.counters["runs"] = static_cast<double>(runs);
  state.SetItemsProcessed(state.iterations() * d.m_Hatches.Count());
}
BENCHMARK(BM_HatchFillLines)->Unit(benchmark::kMillisecond);

// Arg: zoom (1 fit, 8 in, -4 out).
void BM_HatchRedrawImage(benchmark::State& state) {
  tv::CDrawDoc d;
  std::FILE* dump = nullptr;
  if (const char* path = std::getenv("CW_HATCH_DUMP"); path && state.range(0) == 1)
    dump = std::fopen(path, "w");
  FillHatches(d, dump);
  if (dump) std::fclose(dump);
  tv::AnnotationRenderer renderer(d);
  tagLINETYPE types[15]{};
  tv::DrawContext dc;
  DcInit(&dc, types, 1.0);
  DcSetDeviceRect(&dc, 0, 0, 1920, 1080);
  const double zoom = state.range(0) > 0 ? static_cast<double>(state.range(0))
                                         : 1.0 / static_cast<double>(-state.range(0));
  const double half = 625.0 / zoom;
  DcSetWorldWindow(&dc, 625 - half, 500 - half, 625 + half, 500 + half);
  DcFitWindow(&dc, nullptr);
  QImage image(1920, 1080, QImage::Format_RGB32);
  tv::HatchOutline outline;
  for (auto _ : state) {
    image.fill(Qt::white);
    tv::ImageDevice dev(&image);
    DcPushDC(&dc, &dev);
    DcSetCopyMode(&dc);
    DcSelectThinPen(&dc, 0);
    for (int i = 0; i < d.m_Hatches.Count(); ++i) {
      const tagFIGHATCH& h = d.m_Hatches[i];
      renderer.BuildHatchOutline(&d.m_HatchEdges[h.firstEdge], h.edgeCount, &outline);
      renderer.FillHatchPattern(&h, outline, &dc);
    }
    DcPopDC(&dc);
    dev.End();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.SetItemsProcessed(state.iterations() * d.m_Hatches.Count());
}
BENCHMARK(BM_HatchRedrawImage)->Arg(1)->Arg(8)->Arg(-4)->Unit(benchmark::kMillisecond);

// The two large outlines: a 10 000-edge star of radius about 500, and a
// 2 000-vertex staircase on a 1 mm grid (every scan line of kind 0 and 3
// runs along its steps or through its corners).
std::vector<tagBPOINT> LargeOutline(bool grid) {
  std::vector<tagBPOINT> v;
  if (grid) {
    for (int i = 0; i < 500; ++i) {
      v.push_back({static_cast<double>(i), static_cast<double>(i)});
      v.push_back({static_cast<double>(i + 1), static_cast<double>(i)});
    }
    for (int i = 500; i > 0; --i) {
      v.push_back({static_cast<double>(i), static_cast<double>(i + 50)});
      v.push_back({static_cast<double>(i - 1), static_cast<double>(i + 50)});
    }
    return v;
  }
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> U(0, 1);
  for (int i = 0; i < 10000; ++i) {
    const double a = i * 0.036 / kDeg, r = 450 + 100 * U(rng);
    v.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return v;
}

// Args: pattern kind, 1 for the staircase.
void BM_HatchLargeOutline(benchmark::State& state) {
  const std::vector<tagBPOINT> v = LargeOutline(state.range(1) != 0);
  const std::size_t n = v.size();
  tv::HatchEngine engine;
  for (std::size_t i = 0; i < n; ++i) engine.AddOutlineLine({v[i], v[(i + 1) % n]});
  engine.AllocHatchRegionBuffers();
  long long runs = 0;
  engine.out.addLine = [&](const tagBPOINT&, const tagBPOINT&) {
    ++runs;
    return true;
  };
  const double pitch[2] = {2, 4};
  const tagBPOINT o = v[0];
  for (auto _ : state) {
    runs = 0;
    engine.FillHatchPattern(tv::HATCH_OUT_LINES, static_cast<int>(state.range(0)), nullptr, false,
                            &o, pitch, 0);
  }
  state.counters["runs"] = static_cast<double>(runs);
}
BENCHMARK(BM_HatchLargeOutline)
    ->Args({0, 0})
    ->Args({3, 0})
    ->Args({4, 0})
    ->Args({0, 1})
    ->Args({3, 1})
    ->Args({4, 1})
    ->Unit(benchmark::kMillisecond);

// The closed-region hatch over the same outlines: the outline's edges are
// the boundary lines, the rectangle is their box widened by 10, and every
// second piece of each pattern run becomes a line (counted, not stored).
// Args: pattern kind, 1 for the staircase.
void BM_RegionHatchLargeOutline(benchmark::State& state) {
  const std::vector<tagBPOINT> v = LargeOutline(state.range(1) != 0);
  const std::size_t n = v.size();
  tv::RegionHatch region;
  double xmin = 1e300, ymin = 1e300, xmax = -1e300, ymax = -1e300;
  for (std::size_t i = 0; i < n; ++i) {
    region.boundaryLines.push_back({v[i], v[(i + 1) % n]});
    xmin = std::min(xmin, v[i].x);
    xmax = std::max(xmax, v[i].x);
    ymin = std::min(ymin, v[i].y);
    ymax = std::max(ymax, v[i].y);
  }
  const tagBPOINT rect[5] = {{xmin - 10, ymin - 10},
                             {xmax + 10, ymin - 10},
                             {xmax + 10, ymax + 10},
                             {xmin - 10, ymax + 10},
                             {xmin - 10, ymin - 10}};
  long long pieces = 0;
  region.addLine = [&](const tagBLINE&) {
    ++pieces;
    return true;
  };
  const double pitch[2] = {2, 4};
  for (auto _ : state) {
    pieces = 0;
    region.Run(rect, static_cast<int>(state.range(0)), pitch, 0, true, v[0], 1.0e6);
  }
  state.counters["pieces"] = static_cast<double>(pieces);
}
BENCHMARK(BM_RegionHatchLargeOutline)
    ->Args({0, 0})
    ->Args({3, 0})
    ->Args({4, 0})
    ->Args({0, 1})
    ->Args({3, 1})
    ->Args({4, 1})
    ->Unit(benchmark::kMillisecond);

#if CW_HAVE_GEOS
// The peer: GEOS intersects the same horizontal family lines (pitch 2, as
// kind 0 at angle 0) with the outline, one line at a time against a
// prepared polygon.  Args: pattern kind (0 one family; 3 adds the vertical
// family; 4 adds the brick joints, each course's joints one multi-line
// cut), 1 for the staircase.
void BM_HatchLargeOutline_GEOS(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const std::vector<tagBPOINT> v = LargeOutline(state.range(1) != 0);
  GEOSContextHandle_t ctx = GEOS_init_r();
  std::vector<double> xy;
  for (const tagBPOINT& p : v) {
    xy.push_back(p.x);
    xy.push_back(p.y);
  }
  xy.push_back(v[0].x);
  xy.push_back(v[0].y);
  GEOSCoordSequence* seq =
      GEOSCoordSeq_copyFromBuffer_r(ctx, xy.data(), static_cast<unsigned>(v.size() + 1), 0, 0);
  GEOSGeometry* poly =
      GEOSGeom_createPolygon_r(ctx, GEOSGeom_createLinearRing_r(ctx, seq), nullptr, 0);
  double ymin = 1e300, ymax = -1e300, xmin = 1e300, xmax = -1e300;
  for (const tagBPOINT& p : v) {
    ymin = std::min(ymin, p.y);
    ymax = std::max(ymax, p.y);
    xmin = std::min(xmin, p.x);
    xmax = std::max(xmax, p.x);
  }
  long long pieces = 0;
  for (auto _ : state) {
    pieces = 0;
    for (double y = v[0].y + std::ceil((ymin - v[0].y) / 2) * 2; y <= ymax; y += 2) {
      const double line[4] = {xmin - 1, y, xmax + 1, y};
      GEOSGeometry* l =
          GEOSGeom_createLineString_r(ctx, GEOSCoordSeq_copyFromBuffer_r(ctx, line, 2, 0, 0));
      GEOSGeometry* cut = GEOSIntersection_r(ctx, poly, l);
      if (cut) {
        pieces += GEOSGetNumGeometries_r(ctx, cut);
        GEOSGeom_destroy_r(ctx, cut);
      }
      GEOSGeom_destroy_r(ctx, l);
    }
    if (kind == 3) {
      for (double x = v[0].x + std::ceil((xmin - v[0].x) / 4) * 4; x <= xmax; x += 4) {
        const double line[4] = {x, ymin - 1, x, ymax + 1};
        GEOSGeometry* l =
            GEOSGeom_createLineString_r(ctx, GEOSCoordSeq_copyFromBuffer_r(ctx, line, 2, 0, 0));
        GEOSGeometry* cut = GEOSIntersection_r(ctx, poly, l);
        if (cut) {
          pieces += GEOSGetNumGeometries_r(ctx, cut);
          GEOSGeom_destroy_r(ctx, cut);
        }
        GEOSGeom_destroy_r(ctx, l);
      }
    } else if (kind == 4) {
      // Joints 4 apart between courses 2 apart, every other course
      // shifted by 2.
      int course = 0;
      for (double y = v[0].y + std::ceil((ymin - v[0].y) / 2) * 2 - 2; y <= ymax;
           y += 2, ++course) {
        std::vector<GEOSGeometry*> joints;
        const double shift = (course % 2) * 2.0;
        for (double x = v[0].x + std::ceil((xmin - v[0].x) / 4) * 4 - 4 + shift; x <= xmax + 4;
             x += 4) {
          const double seg[4] = {x, y, x, y + 2};
          joints.push_back(
              GEOSGeom_createLineString_r(ctx, GEOSCoordSeq_copyFromBuffer_r(ctx, seg, 2, 0, 0)));
        }
        GEOSGeometry* multi = GEOSGeom_createCollection_r(ctx, GEOS_MULTILINESTRING, joints.data(),
                                                          static_cast<unsigned>(joints.size()));
        GEOSGeometry* cut = GEOSIntersection_r(ctx, poly, multi);
        if (cut) {
          pieces += GEOSGetNumGeometries_r(ctx, cut);
          GEOSGeom_destroy_r(ctx, cut);
        }
        GEOSGeom_destroy_r(ctx, multi);
      }
    }
  }
  state.counters["pieces"] = static_cast<double>(pieces);
  GEOSGeom_destroy_r(ctx, poly);
  GEOS_finish_r(ctx);
}
BENCHMARK(BM_HatchLargeOutline_GEOS)
    ->Args({0, 0})
    ->Args({3, 0})
    ->Args({4, 0})
    ->Args({0, 1})
    ->Args({3, 1})
    ->Args({4, 1})
    ->Unit(benchmark::kMillisecond);
#endif

}  // namespace
