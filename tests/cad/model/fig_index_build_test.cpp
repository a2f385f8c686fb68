// The build of the spatial index on stores large enough that it lays its
// grid out with scratch memory of its own: the candidates still hold every
// record that meets the query, and the build takes little more memory than
// the index it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "cad/model/draw_doc.h"
#include "cad/model/fig_index.h"
#include "cad/model/record_ops.h"

using tv::CDrawDoc;

namespace fig_index_build_test {

// A value in kB of /proc/self/status ("VmRSS", "VmHWM"); -1 when absent.
long StatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::size_t n = std::strlen(key);
  while (std::getline(in, line))
    if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':')
      return std::atol(line.c_str() + n + 1);
  return -1;
}

// Starts the peak resident size afresh at the current one; false when the
// system does not offer it.
bool ResetPeakResident() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  out.flush();
  return static_cast<bool>(out);
}

void AddLine(CDrawDoc& d, double x1, double y1, double x2, double y2) {
  tagFIGLINE l;
  FigInitLine(&l);
  d.FillFigHead(&l.head);
  l.line = {{x1, y1}, {x2, y2}};
  d.AppendLine(&l);
}

// n short lines over a square of side 1000, a few long ones across many
// cells, one across the whole drawing and one with a coordinate that is
// not a number.
void FillLines(CDrawDoc& d, int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> pos(0, 1000), step(-2, 2), far(-60, 60);
  for (int i = 0; i < n; ++i) {
    const double x = pos(rng), y = pos(rng);
    if (i % 997 == 0) AddLine(d, x, y, x + far(rng), y + far(rng));
    else AddLine(d, x, y, x + step(rng), y + step(rng));
  }
  AddLine(d, -10, -10, 1010, 1010);
  AddLine(d, 5, 5, std::numeric_limits<double>::quiet_NaN(), 5);
}

// n short lines: those of even index in one small corner, the others over
// the whole square and beyond its sides, so that a grid shaped by every
// second record leaves most centres outside it.
void FillLinesApart(CDrawDoc& d, int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> corner(0, 10), wide(-100, 1100), step(-2, 2);
  for (int i = 0; i < n; ++i) {
    const double x = i % 2 ? wide(rng) : corner(rng), y = i % 2 ? wide(rng) : corner(rng);
    AddLine(d, x, y, x + step(rng), y + step(rng));
  }
}

// n short lines over a square of side 1000, every 50th of them a long
// level or plumb one across more columns or rows of the grid (a few dozen)
// than a build records for each record in its scratch.
void FillLinesWithRails(CDrawDoc& d, int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> pos(0, 1000), step(-2, 2), rail(150, 280);
  for (int i = 0; i < n; ++i) {
    const double x = pos(rng), y = pos(rng);
    if (i % 100 == 0) AddLine(d, x, y, x + rail(rng), y);
    else if (i % 100 == 50) AddLine(d, x, y, x, y + rail(rng));
    else AddLine(d, x, y, x + step(rng), y + step(rng));
  }
}

// n short lines laid out row after row, as a drawing made in order: the
// lines listed in a cell lie close together in the store; every strayEvery-th
// one (when not 0) anywhere on the square instead.
void FillLinesInRows(CDrawDoc& d, int n, unsigned seed, int strayEvery) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> pos(0, 1000), step(-2, 2);
  for (int i = 0; i < n; ++i) {
    double x = (i % 400) * 2.5, y = (i / 400) * 2.5;
    if (strayEvery > 0 && i % strayEvery == 0) {
      x = pos(rng);
      y = pos(rng);
    }
    AddLine(d, x, y, x + step(rng), y + step(rng));
  }
}
void FillLinesInRowsOnly(CDrawDoc& d, int n, unsigned seed) { FillLinesInRows(d, n, seed, 0); }
void FillLinesInRowsWithStrays(CDrawDoc& d, int n, unsigned seed) {
  FillLinesInRows(d, n, seed, 40);
}

// n short lines, seven in ten of them within a spot far smaller than a cell
// (one cell lists tens of thousands), the others over the square.
void FillLinesInASpot(CDrawDoc& d, int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> pos(0, 1000), spot(500, 500.01), step(-2, 2);
  for (int i = 0; i < n; ++i) {
    if (i % 10 < 7) {
      const double x = spot(rng), y = spot(rng);
      AddLine(d, x, y, x + 0.001, y);
    } else {
      const double x = pos(rng), y = pos(rng);
      AddLine(d, x, y, x + step(rng), y + step(rng));
    }
  }
}

// n short lines, about four in five of them in five spots a little over a
// cell apart along a row, the others over the square: no cell lists more
// than 16 bits count, but the run of cells around the spots does.
void FillLinesInARowOfSpots(CDrawDoc& d, int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> pos(0, 1000), jitter(0, 0.01), step(-2, 2);
  for (int i = 0; i < n; ++i) {
    if (i % 5 < 4) {
      const double x = 500 + (i % 25 / 5) * 5.0 + (i % 5) * 0.001 + jitter(rng);
      const double y = 500 + jitter(rng);
      AddLine(d, x, y, x + 0.001, y);
    } else {
      const double x = pos(rng), y = pos(rng);
      AddLine(d, x, y, x + step(rng), y + step(rng));
    }
  }
}

// 65535 lines at one corner and one at the other: the first cell lists as
// many as 16 bits count, and the other cells of its run none.
void FillLinesToTheCellLimit(CDrawDoc& d, int, unsigned) {
  for (int i = 0; i < 0xFFFF; ++i) AddLine(d, 0, 0, 0.001, 0);
  AddLine(d, 1000, 1000, 1000.001, 1000);
}

// One line more at that corner than 16 bits count.
void FillLinesBeyondTheCellLimit(CDrawDoc& d, int, unsigned) {
  for (int i = 0; i <= 0xFFFF; ++i) AddLine(d, 0, 0, 0.001, 0);
  AddLine(d, 1000, 1000, 1000.001, 1000);
}

// The kinds of drawing of the large-store tests.
struct FigIndexBuildFill {
  const char* name;
  void (*fill)(CDrawDoc&, int, unsigned);
};
const FigIndexBuildFill kFigIndexBuildFills[] = {
    {"spread", FillLines},
    {"apart", FillLinesApart},
    {"rails", FillLinesWithRails},
    {"rows", FillLinesInRowsOnly},
    {"rows with strays", FillLinesInRowsWithStrays},
    {"spot", FillLinesInASpot},
    {"row of spots", FillLinesInARowOfSpots},
    {"cell limit", FillLinesToTheCellLimit},
    {"beyond the cell limit", FillLinesBeyondTheCellLimit},
};

// The distance from p to the segment a-b.
double SegmentDistance(const tagBPOINT& p, const tagBPOINT& a, const tagBPOINT& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Every line within the radius of a query point (or with a coordinate that
// is not a number) is among the candidates, which come ascending and once
// each, on a store of a size the build lays out with mapped scratch memory;
// every candidate is a line of the store and none lies far off.
TEST(FigIndexBuild, LargeStoreCandidatesHoldEveryLineNearThePoint) {
  for (const FigIndexBuildFill& fill : kFigIndexBuildFills) {
    SCOPED_TRACE(fill.name);
    CDrawDoc d;
    fill.fill(d, 150000, 7);
    const int n = d.m_Lines.Count();
    tv::FigSpatialIndex& index = tv::FigSpatialIndex::Of(d);
    index.Prepare(d);
    ASSERT_EQ(index.Builds(FIG_LINE), 1);
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> pos(-120, 1120);
    std::uniform_int_distribution<int> anyLine(0, n - 1);
    std::vector<int> cand;
    for (int q = 0; q < 200; ++q) {
      // Every other query at the end of a line, the others anywhere.
      const tagBPOINT p = q % 2 ? tagBPOINT{pos(rng), pos(rng)} : d.m_Lines[anyLine(rng)].line.p1;
      const double r = q % 4 == 0 ? 8.0 : 0.5;
      ASSERT_TRUE(index.Candidates(d, FIG_LINE, p, r, &cand));
      ASSERT_TRUE(std::is_sorted(cand.begin(), cand.end()));
      ASSERT_EQ(std::adjacent_find(cand.begin(), cand.end()), cand.end());
      for (int i = 0; i < n; ++i) {
        const tagBLINE& l = d.m_Lines[i].line;
        const double dist = SegmentDistance(p, l.p1, l.p2);
        if (dist <= r || std::isnan(dist)) {
          ASSERT_TRUE(std::binary_search(cand.begin(), cand.end(), i))
              << "line " << i << " at " << dist << " from " << p.x << " " << p.y;
        }
      }
      for (const int i : cand) {
        ASSERT_TRUE(i >= 0 && i < n) << i;
        const tagBLINE& l = d.m_Lines[i].line;
        const double dist = SegmentDistance(p, l.p1, l.p2);
        const double length = std::hypot(l.p2.x - l.p1.x, l.p2.y - l.p1.y);
        ASSERT_FALSE(dist > r + 300 + length) << "line " << i << " at " << dist;
      }
    }
  }
}

// A kind indexed with one record: found near it, not far from it.
TEST(FigIndexBuild, OneRecordIsFoundByItsCell) {
  CDrawDoc d;
  AddLine(d, 10, 10, 12, 10);
  tv::FigSpatialIndex& index = tv::FigSpatialIndex::Of(d);
  index.SetMinCount(1);
  index.Prepare(d);
  ASSERT_EQ(index.Builds(FIG_LINE), 1);
  std::vector<int> cand;
  ASSERT_TRUE(index.Candidates(d, FIG_LINE, tagBPOINT{11, 10.1}, 0.5, &cand));
  EXPECT_EQ(cand, std::vector<int>{0});
  ASSERT_TRUE(index.Candidates(d, FIG_LINE, tagBPOINT{500, 500}, 0.5, &cand));
  EXPECT_TRUE(cand.empty());
}

// The build's own memory: the peak resident size while a large store is
// indexed stays within the index's arrays and one number per record,
// not a box per record.
TEST(FigIndexBuild, BuildPeakStaysNearTheIndexItLeaves) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "resident sizes under the address sanitizer are not the program's";
#endif
  constexpr int kLines = 500000;
  CDrawDoc d;
  FillLines(d, kLines, 3);
  tv::FigSpatialIndex& index = tv::FigSpatialIndex::Of(d);
  if (!ResetPeakResident() || StatusKb("VmHWM") < 0) GTEST_SKIP() << "no peak resident size";
  const long before = StatusKb("VmRSS");
  index.Prepare(d);
  const long peak = StatusKb("VmHWM");
  ASSERT_EQ(index.Builds(FIG_LINE), 1);
  const double grewBytes = static_cast<double>(peak - before) * 1024.0;
  // The index's arrays, and five bytes a record for the scratch (four) and
  // the heap (a box per record would be sixteen, its cells eight).
  const double allowed = static_cast<double>(index.MemoryBytes()) + 5.0 * kLines;
  EXPECT_LE(grewBytes, allowed) << "peak growth " << grewBytes / 1e6 << " MB, index "
                                << index.MemoryBytes() / 1e6 << " MB";
}

}  // namespace fig_index_build_test
