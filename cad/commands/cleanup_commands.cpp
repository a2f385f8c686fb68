// The figure clean-up: its command, the first pass and the pair passes.

#include "cad/commands/cleanup_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <unordered_map>

#include "cad/commands/trim_commands.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/pick_list.h"
#include "cad/engine/selection.h"
#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_points.h"
#include "cad/model/line_view.h"
#include "cad/model/record_ops.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
#include "common/geometry/geo_merge.h"
#include "platform/cp932.h"

namespace tv {

namespace {

constexpr int kPromptCleanUp = 733;
constexpr unsigned kAskCleanUp = 734;
constexpr unsigned kNoBackup = 740;
constexpr unsigned kNoteBackup = 909;
constexpr int kDragPick = 13;
// Lines, polylines, circles and arcs, ellipses, points and curves.
constexpr int kMaskCleanUp = 0x2007C;
// The Win32 values of MB_OK, MB_YESNO, MB_ICONWARNING and IDYES, so the host's message box can be
// called without the Windows headers.
constexpr unsigned kMbOk = 0;
constexpr unsigned kMbYesNo = 4;
constexpr unsigned kMbIconWarning = 0x30;
constexpr int kIdYes = 6;
// The lines' side tolerance on the class coordinate and the slack of the
// box search (wider than any tolerance a matching pair can use).
constexpr double kClassTol = 0.002;
constexpr double kSearchSlack = 0.003;

// Sums the steps between the first n points; fewer than two points give 0, and no closing step
// from the last point to the first is added.
double Length(const tagBPOINT* pts, std::size_t n) {
  double s = 0;
  for (std::size_t k = 1; k < n; ++k) s += GeoDistance(&pts[k - 1], &pts[k]);
  return s;
}

// The corners are sorted, p1 the lowest x and y and p2 the highest, which the grid and
// CleanUpCompareLines rely on. The box no longer tells a rising line from a falling one.
tagBLINE BoxOf(const tagBLINE& l) {
  return {{std::min(l.p1.x, l.p2.x), std::min(l.p1.y, l.p2.y)},
          {std::max(l.p1.x, l.p2.x), std::max(l.p1.y, l.p2.y)}};
}

// Must be given the lines themselves, not their boxes: the box corners of a falling line are not
// its end points.
bool EndsMeet(const tagBLINE& a, const tagBLINE& b) {
  return GeoPointsEqual(&a.p1, &b.p1) || GeoPointsEqual(&a.p1, &b.p2) ||
         GeoPointsEqual(&a.p2, &b.p1) || GeoPointsEqual(&a.p2, &b.p2);
}

// Directions that differ by at most 0.1 degree, or are opposite within 0.1
// (directions either side of 0/360 count as close).
bool DirectionsAgree(double a, double b) {
  // For angles from 0 to 360. For example 359.95 and 0.02 differ by 359.93, which the last test
  // accepts; 10 and 190.05 differ by 180.05 and pass as opposite.
  const double d = std::fabs(a - b);
  return d <= 0.1 || std::fabs(d - 180.0) <= 0.1 || d >= 360.0 - 0.1;
}

// A negative state marks the record as deleted, which is what Live tests. The work lists keep the
// index, so each pass has to test again before it uses an item.
void Remove(CDrawDoc& doc, int kind, int index) {
  doc.SetFigState(index, kind, -1);
  doc.NoteFigChange(kind, index);
}

bool Live(const tagFIGHEADS& h) { return h.state >= 0; }

// ---- buckets ----------------------------------------------------------------------------------

// Items in a uniform grid of cells by their boxes; an item whose box spans
// many cells is kept aside and offered to every query.  A query returns
// the items below a limit whose boxes meet a box, in descending order.
class BoxGrid {
 public:
  // Builds the cells in three steps: count the entries of each cell, turn the counts into start
  // offsets, then fill one shared array. Only items with use set take part, but item numbers stay
  // those of boxes, so Query hands back positions in the caller's list.
  void Build(const std::vector<tagBLINE>& boxes, const std::vector<char>& use) {
    const std::size_t n = boxes.size();
    double x0 = std::numeric_limits<double>::max(), y0 = x0;
    double x1 = std::numeric_limits<double>::lowest(), y1 = x1;
    double extent = 0;
    std::size_t count = 0;
    for (std::size_t k = 0; k < n; ++k) {
      if (!use[k]) continue;
      const tagBLINE& b = boxes[k];
      x0 = std::min(x0, b.p1.x);
      y0 = std::min(y0, b.p1.y);
      x1 = std::max(x1, b.p2.x);
      y1 = std::max(y1, b.p2.y);
      extent += std::max(b.p2.x - b.p1.x, b.p2.y - b.p1.y);
      ++count;
    }
    m_stamp.assign(n, 0);
    m_tick = 0;
    // Without items there is no mean size to divide by; zero columns make Query return at once.
    if (count == 0) {
      m_nx = m_ny = 0;
      return;
    }
    const double w = x1 - x0 + 2 * kSearchSlack, h = y1 - y0 + 2 * kSearchSlack;
    // The cell is at least as large as the mean item and as the square holding one item on
    // average. With 100 items of mean extent 20 on 1000 by 1000, the second value wins and the
    // cell is 100.
    double cell = std::max(extent / static_cast<double>(count),
                           std::sqrt(w * h / static_cast<double>(count)));
    // Written as a negation so that a NaN also falls back to 1.
    if (!(cell > 0) || !std::isfinite(cell)) cell = 1.0;
    // Not more cells than a few per item, not more than 4096 a side; an
    // extent beyond any number puts everything in one cell.
    int nx = 1, ny = 1;
    // Flat drawings need this loop: 100 items of mean extent 10 along a strip 10000 wide start
    // with 1001 columns against a cap of 416, and three enlargements to 33.75 bring them down to
    // 297. If no try fits, the grid stays at one cell.
    for (int tries = 0; tries < 200; ++tries, cell *= 1.5) {
      const double fx = std::floor(w / cell) + 1, fy = std::floor(h / cell) + 1;
      if (fx <= 4096 && fy <= 4096 && fx * fy <= 4.0 * static_cast<double>(count) + 16) {
        nx = static_cast<int>(fx);
        ny = static_cast<int>(fy);
        break;
      }
    }
    if (nx == 1 && ny == 1) cell = std::numeric_limits<double>::max();
    // The origin moves out by the slack so that the widened lower edge of the outermost item falls
    // on the grid's start.
    m_x0 = x0 - kSearchSlack;
    m_y0 = y0 - kSearchSlack;
    m_cell = cell;
    m_nx = nx;
    m_ny = ny;
    const std::size_t cells = static_cast<std::size_t>(m_nx) * static_cast<std::size_t>(m_ny);
    // Counts are stored one place up, at cell + 1, so that the running sum below leaves each
    // cell's start at its own place and its end at the next.
    m_start.assign(cells + 1, 0);
    m_wide.clear();
    auto span = [&](const tagBLINE& b, int* ix0, int* iy0, int* ix1, int* iy1) {
      *ix0 = Cell(b.p1.x - kSearchSlack, m_x0, m_nx);
      *iy0 = Cell(b.p1.y - kSearchSlack, m_y0, m_ny);
      *ix1 = Cell(b.p2.x + kSearchSlack, m_x0, m_nx);
      *iy1 = Cell(b.p2.y + kSearchSlack, m_y0, m_ny);
    };
    // Limits the copies of one long item: above 64 cells it goes to m_wide once instead of into
    // each cell it covers.
    constexpr long kWideCells = 64;
    std::vector<char> wide(n, 0);
    for (std::size_t k = 0; k < n; ++k) {
      if (!use[k]) continue;
      int ax, ay, bx, by;
      span(boxes[k], &ax, &ay, &bx, &by);
      // At 4096 cells a side the product is at most about 16.8 million, so it also fits a 32-bit
      // long.
      if (static_cast<long>(bx - ax + 1) * (by - ay + 1) > kWideCells) {
        wide[k] = 1;
        m_wide.push_back(static_cast<int>(k));
        continue;
      }
      for (int y = ay; y <= by; ++y)
        for (int x = ax; x <= bx; ++x) ++m_start[Index(x, y) + 1];
    }
    // Counts of 2, 0 and 3 become the offsets 0, 2, 2, 5: the second cell is empty and the third
    // holds entries 2 to 4.
    for (std::size_t c = 0; c < cells; ++c) m_start[c + 1] += m_start[c];
    m_items.assign(m_start[cells], 0);
    // A moving write position per cell, copied so that m_start stays intact. Going through k
    // upwards leaves every cell in ascending order, which lets Query stop at the limit.
    std::vector<std::size_t> fill(m_start.begin(), m_start.end() - 1);
    for (std::size_t k = 0; k < n; ++k) {
      if (!use[k] || wide[k]) continue;
      int ax, ay, bx, by;
      span(boxes[k], &ax, &ay, &bx, &by);
      for (int y = ay; y <= by; ++y)
        for (int x = ax; x <= bx; ++x) m_items[fill[Index(x, y)]++] = static_cast<int>(k);
    }
  }

  // Items k < limit in the cells box meets (widened by the slack), each
  // once, passing `keep`, in descending order.
  template <class Keep>
  void Query(const tagBLINE& box, int limit, Keep keep, std::vector<int>* out) {
    out->clear();
    if (m_nx == 0) return;
    // The tick marks what this query has seen without clearing the stamps each time. When the
    // counter wraps to 0 the old stamps could match again, so they are cleared and counting
    // restarts at 1, as 0 means not yet seen.
    if (++m_tick == 0) {
      std::fill(m_stamp.begin(), m_stamp.end(), 0);
      m_tick = 1;
    }
    // The stamp is set before keep is asked, so an item lying in several cells is tested once even
    // when it is rejected.
    auto take = [&](int k) {
      if (m_stamp[static_cast<std::size_t>(k)] == m_tick) return;
      m_stamp[static_cast<std::size_t>(k)] = m_tick;
      if (keep(k)) out->push_back(k);
    };
    // m_wide was filled in ascending order, so the first item at or above the limit ends the loop.
    for (int k : m_wide) {
      if (k >= limit) break;
      take(k);
    }
    const int ax = Cell(box.p1.x - kSearchSlack, m_x0, m_nx);
    const int ay = Cell(box.p1.y - kSearchSlack, m_y0, m_ny);
    const int bx = Cell(box.p2.x + kSearchSlack, m_x0, m_nx);
    const int by = Cell(box.p2.y + kSearchSlack, m_y0, m_ny);
    for (int y = ay; y <= by; ++y)
      for (int x = ax; x <= bx; ++x) {
        const std::size_t c = Index(x, y);
        for (std::size_t p = m_start[c]; p < m_start[c + 1]; ++p) {
          const int k = m_items[p];
          if (k >= limit) break;  // each cell lists its items in ascending order
          take(k);
        }
      }
    // Cells and the wide list give the items in mixed order. Descending order makes the bucketed
    // line pass meet its partners in the same order as the plain loop over j; the hits are only
    // neighbours by cell, so the caller still has to compare them.
    std::sort(out->begin(), out->end(), std::greater<int>());
  }

 private:
  // Clamps before the cast, since converting a NaN or an oversized double to int is undefined.
  // Values outside the grid go to the edge cells, so a box that has grown past the original extent
  // can still be looked up.
  int Cell(double v, double origin, int n) const {
    const double c = std::floor((v - origin) / m_cell);
    if (!(c > 0)) return 0;
    return c >= n - 1 ? n - 1 : static_cast<int>(c);
  }
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(m_nx) +
           static_cast<std::size_t>(x);
  }

  double m_x0 = 0, m_y0 = 0, m_cell = 1;
  int m_nx = 0, m_ny = 0;
  // Cell c owns the entries of m_items from m_start[c] up to, but not including, m_start[c + 1].
  std::vector<std::size_t> m_start;
  std::vector<int> m_items;
  std::vector<int> m_wide;
  std::vector<std::uint32_t> m_stamp;
  std::uint32_t m_tick = 0;
};

// Items keyed by a point in cells of twice the coincidence tolerance: the
// items whose points may lie within 0.001 of a point are in its cell or
// the eight around it.
class PointBuckets {
 public:
  void Add(const tagBPOINT& p, int item) { m_cells[Key(Cell(p.x), Cell(p.y))].push_back(item); }
  // Items below limit near p, in descending order.
  void Near(const tagBPOINT& p, int limit, std::vector<int>* out) const {
    out->clear();
    const std::int64_t cx = Cell(p.x), cy = Cell(p.y);
    // A cell is twice the tolerance wide, so a point within the tolerance is at most one cell
    // away: with a width of 0.002, the values 0.0039 and 0.0041 lie in cells 1 and 2.
    for (std::int64_t dy = -1; dy <= 1; ++dy)
      for (std::int64_t dx = -1; dx <= 1; ++dx) {
        const auto it = m_cells.find(Key(cx + dx, cy + dy));
        if (it == m_cells.end()) continue;
        for (int k : it->second)
          if (k < limit) out->push_back(k);
      }
    std::sort(out->begin(), out->end(), std::greater<int>());
  }

 private:
  static std::int64_t Cell(double v) {
    const double c = std::floor(v / (2 * GEO_TOL));
    // Coordinates beyond any drawing share the outermost cells.
    return static_cast<std::int64_t>(std::clamp(c, -1e15, 1e15));
  }
  // Two cells may get the same key. That only adds candidates, and CleanUpPoints drops the distant
  // ones when it compares the positions themselves.
  static std::uint64_t Key(std::int64_t x, std::int64_t y) {
    return static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(y);
  }
  std::unordered_map<std::uint64_t, std::vector<int>> m_cells;
};

}  // namespace

// ---- the pure parts ------------------------------------------------------------------------------

CleanUpLine CleanUpLineOf(int index, const tagBLINE& line) {
  // The class comes from the sorted box, so the drawing direction plays no part in it. The angle
  // has to come from the line itself, since the box has lost the sign of the slope, and it is set
  // for oblique lines only.
  CleanUpLine item;
  item.index = index;
  item.box = BoxOf(line);
  item.cls = GeoClassifyLine(&item.box);
  if (item.cls == GEO_LINE_OBLIQUE) item.angle = GeoLineAngle360(&line);
  return item;
}

// Expects two lines of the same class. The answer is 0 when they are not on the same vertical or
// horizontal, -1 when they do not overlap, 1 when they overlap and 3 when the boxes are equal.
// Spans that only touch count as apart: 0 to 10 and 10 to 20 give -1, while 0 to 10 and 8 to 20
// give 1. Oblique lines are compared by box alone, so the caller must have tested angle and
// distance first.
int CleanUpCompareLines(const CleanUpLine& i, const CleanUpLine& j) {
  const tagBLINE& a = i.box;
  const tagBLINE& b = j.box;
  const bool xApart = a.p2.x <= b.p1.x || b.p2.x <= a.p1.x;
  const bool yApart = a.p2.y <= b.p1.y || b.p2.y <= a.p1.y;
  if (i.cls == GEO_LINE_VERTICAL) {
    if (std::fabs(a.p1.x - b.p1.x) > kClassTol) return 0;
    if (yApart) return -1;
  } else if (i.cls == GEO_LINE_HORIZONTAL) {
    if (std::fabs(a.p1.y - b.p1.y) > kClassTol) return 0;
    if (xApart) return -1;
  } else if (xApart || yApart) {
    return -1;
  }
  const bool equal = std::fabs(a.p1.x - b.p1.x) < GEO_TOL && std::fabs(a.p1.y - b.p1.y) < GEO_TOL &&
                     std::fabs(a.p2.x - b.p2.x) < GEO_TOL && std::fabs(a.p2.y - b.p2.y) < GEO_TOL;
  return equal ? 3 : 1;
}

// ---- the passes ----------------------------------------------------------------------------------

int CleanUpPoints(CDrawDoc& doc, const std::vector<int>& points) {
  // The later item of the list stays and removes the equal ones before it. The loop ends at 1
  // because item 0 has nothing before it.
  const int n = static_cast<int>(points.size());
  PointBuckets buckets;
  for (int k = 0; k < n; ++k) buckets.Add(doc.m_Marks[points[static_cast<std::size_t>(k)]].pos, k);
  int removed = 0;
  std::vector<int> near;
  for (int i = n - 1; i >= 1; --i) {
    const tagFIGMARK& a = doc.m_Marks[points[static_cast<std::size_t>(i)]];
    if (!Live(a.head)) continue;
    buckets.Near(a.pos, i, &near);
    for (int j : near) {
      const int index = points[static_cast<std::size_t>(j)];
      const tagFIGMARK& b = doc.m_Marks[index];
      // The index test keeps a point listed twice from removing itself.
      if (index == points[static_cast<std::size_t>(i)] || !Live(b.head)) continue;
      if (!FigMatchLayerColor(&a.head, b.head.layer, b.head.color)) continue;
      if (a.kind != b.kind || a.size != b.size || a.angle != b.angle) continue;
      if (!GeoPointsEqual(&a.pos, &b.pos)) continue;
      Remove(doc, FIG_POINT, index);
      ++removed;
    }
  }
  return removed;
}

namespace {

// What line item i does with an earlier item j: 0 nothing, 3 removes j,
// 1 removes j and grows over it.
int LinePairEffect(CDrawDoc& doc, const CleanUpLine& i, const CleanUpLine& j, bool join) {
  // The cheap tests come first. A removed item has class -1 and so never matches a live one.
  if (j.cls != i.cls || j.index == i.index) return 0;
  const DocLines lines(doc);
  const LineView a = lines[i.index];
  const LineView b = lines[j.index];
  // Only free lines may be removed; a polyline's segment is never the one dropped.
  if (b.IsSegment() || !Live(b.head)) return 0;
  if (!FigSameAttrs(&a.head, &b.head)) return 0;
  if (i.cls == GEO_LINE_OBLIQUE) {
    // Once the directions agree, the distance of one end of j from i's infinite line decides
    // whether the two are collinear.
    if (!DirectionsAgree(i.angle, j.angle)) return 0;
    if (GeoDistanceToLine(&b.line.p1, &a.line) > GEO_ONLINE_TOL) return 0;
  }
  const int r = CleanUpCompareLines(i, j);
  if (r == 0) return 0;
  // Lines that do not overlap are merged only when joining is on and they share an end, so a gap
  // between collinear lines is never bridged.
  if (r == -1 && !(join && EndsMeet(a.line, b.line))) return 0;
  // A polyline's segment only drops free lines equal to it.
  if (a.IsSegment() && r != 3) return 0;
  return r == 3 ? 3 : 1;
}

// Reads j's geometry from the document even when the caller has already marked j as removed. The
// item's box has to follow the new line, since later comparisons and grid queries use it; class
// and angle are kept.
void Grow(CDrawDoc& doc, CleanUpLine& i, const CleanUpLine& j) {
  tagFIGLINE& a = doc.m_Lines[i.index];
  tagBLINE out{};
  EnvelopeMergeCollinear(a.line, DocLines(doc).Line(j.index), &out);
  a.line = out;
  doc.NoteFigChange(FIG_LINE, i.index);
  i.box = BoxOf(out);
}

}  // namespace

// Each item, from the last to the second, absorbs matching earlier ones, and the return value is
// the number removed. With buckets false every pair is compared; with true the grid supplies the
// candidates. Both ways test pairs through LinePairEffect and take the partners in descending
// order.
int CleanUpLines(CDrawDoc& doc, std::vector<CleanUpLine>& lines, bool join,
                 const CleanUpProgress& progress, bool buckets) {
  const int n = static_cast<int>(lines.size());
  int removed = 0;
  auto removeItem = [&](CleanUpLine& j) {
    Remove(doc, FIG_LINE, j.index);
    j.cls = -1;
    ++removed;
  };
  const DocLines docLines(doc);
  // Both the item and its record are tested: when the same line is listed twice, removing it
  // through one item leaves the other's class unchanged, and only the record's state tells.
  auto live = [&](const CleanUpLine& it) {
    return it.cls >= 0 && it.index >= 0 && Live(docLines[it.index].head);
  };
  if (!buckets) {
    for (int i = n - 1; i >= 1; --i) {
      if (progress && i % 200 == 0) progress(i);
      CleanUpLine& a = lines[static_cast<std::size_t>(i)];
      if (!live(a)) continue;
      for (int j = i - 1; j >= 0; --j) {
        CleanUpLine& b = lines[static_cast<std::size_t>(j)];
        if (!live(b)) continue;
        const int e = LinePairEffect(doc, a, b, join);
        if (e == 0) continue;
        // The loop goes on downwards with the grown line, so the remaining earlier items are
        // compared with its new box. Those between j and i are not looked at again.
        if (e == 1) Grow(doc, a, b);
        removeItem(b);
      }
    }
    return removed;
  }

  // Only free lines are ever removed: the grid holds those.
  std::vector<tagBLINE> boxes(static_cast<std::size_t>(n));
  std::vector<char> use(static_cast<std::size_t>(n), 0);
  for (int k = 0; k < n; ++k) {
    const CleanUpLine& it = lines[static_cast<std::size_t>(k)];
    boxes[static_cast<std::size_t>(k)] = it.box;
    use[static_cast<std::size_t>(k)] = live(it) && docLines.OwnerOf(it.index) < 0 ? 1 : 0;
  }
  BoxGrid grid;
  grid.Build(boxes, use);
  std::vector<int> candidates;
  for (int i = n - 1; i >= 1; --i) {
    if (progress && i % 200 == 0) progress(i);
    CleanUpLine& a = lines[static_cast<std::size_t>(i)];
    if (!live(a)) continue;
    const int cls = a.cls;
    // Turns away items of another class and also those removed earlier, whose class is now -1. The
    // boxes in the grid stay as they were built, because only the current item grows, and it is
    // never a candidate of later, lower items.
    auto keep = [&](int k) {
      const CleanUpLine& b = lines[static_cast<std::size_t>(k)];
      return b.cls == cls;
    };
    // The earlier items in descending order; after i grew, the rest are
    // looked up again around its new box.
    int limit = i;
    bool again = true;
    while (again) {
      again = false;
      grid.Query(a.box, limit, keep, &candidates);
      for (int j : candidates) {
        CleanUpLine& b = lines[static_cast<std::size_t>(j)];
        if (!live(b)) continue;
        const int e = LinePairEffect(doc, a, b, join);
        if (e == 0) continue;
        removeItem(b);
        if (e == 1) {
          Grow(doc, a, b);
          // Say item 9 spans 10 to 20 and joins item 6, which spans 0 to 10. It now spans 0 to 20,
          // and the search restarts with items below 6 around that box; items 7 and 8 are not
          // revisited, just as in the plain loop.
          limit = j;
          again = true;
          break;
        }
      }
    }
  }
  return removed;
}

namespace {

// The circle or ellipse pass: `arc` gives an item's arc record, `alike`
// the further conditions of a pair, `rebuilt` is told of a grown item (a
// negative answer ends the pass, 0 goes on with the next item).
template <class ArcOf, class Alike, class Rebuilt>
int ArcPass(CDrawDoc& doc, int kind, const std::vector<int>& items, bool join,
            const CleanUpProgress& progress, ArcOf arc, Alike alike, Rebuilt rebuilt) {
  // Merging changes only start and sweep, never the centre, so the buckets stay valid for the
  // whole pass and a grown item needs no second lookup.
  const int n = static_cast<int>(items.size());
  PointBuckets buckets;
  for (int k = 0; k < n; ++k) {
    const tagBCIRC& c = *arc(items[static_cast<std::size_t>(k)]);
    buckets.Add({c.cx, c.cy}, k);
  }
  auto live = [&](int index) { return Live(*doc.GetFigAt(index, kind)); };
  int removed = 0;
  std::vector<int> near;
  for (int i = n - 1; i >= 1; --i) {
    if (progress && i % 100 == 0) progress(i);
    const int ia = items[static_cast<std::size_t>(i)];
    if (!live(ia)) continue;
    const tagBCIRC& c = *arc(ia);
    buckets.Near({c.cx, c.cy}, i, &near);
    for (int j : near) {
      const int ib = items[static_cast<std::size_t>(j)];
      if (ib == ia || !live(ib)) continue;
      if (!alike(ia, ib)) continue;
      tagBCIRC out{};
      const int r = GeoMergeArcs(&out, arc(ia), arc(ib), join ? 1 : 0);
      if (r == GEO_MERGE_NONE) continue;
      Remove(doc, kind, ib);
      ++removed;
      // The kept arc already contains the removed one, so its record needs no change.
      if (r == GEO_MERGE_COVERED) continue;
      tagBCIRC* grown = arc(ia);
      grown->start = out.start;
      grown->sweep = out.sweep;
      doc.NoteFigChange(kind, ia);
      const int go = rebuilt(ia);
      // Ends the pass early, but still reports what was removed up to here.
      if (go < 0) return removed;
      if (go == 0) break;
    }
  }
  return removed;
}

}  // namespace

int CleanUpCircles(CDrawDoc& doc, const std::vector<int>& circles, bool join,
                   const CleanUpProgress& progress) {
  // The constant 1 lets a grown circle go on absorbing the remaining candidates.
  return ArcPass(
      doc, FIG_CIRCLE, circles, join, progress, [&](int k) { return &doc.m_Circles[k].circ; },
      [&](int a, int b) { return FigSameAttrs(&doc.m_Circles[a].head, &doc.m_Circles[b].head); },
      [](int) { return 1; });
}

int CleanUpEllipses(CDrawDoc& doc, const std::vector<int>& ellipses, bool join,
                    const CleanUpProgress& progress) {
  // An ellipse also carries points built from its arc, so they are rebuilt after each growth, and
  // the result of that call decides whether the pass goes on. Ratio and tilt must agree within the
  // tolerance, since the merge itself sees only the arc record.
  return ArcPass(
      doc, FIG_ELLIPSE, ellipses, join, progress, [&](int k) { return &doc.m_Ellipses[k].arc; },
      [&](int a, int b) {
        const tagFIGELLIPSE& ea = doc.m_Ellipses[a];
        const tagFIGELLIPSE& eb = doc.m_Ellipses[b];
        return FigSameAttrs(&ea.head, &eb.head) && std::fabs(ea.ratio - eb.ratio) < GEO_TOL &&
               std::fabs(ea.tilt - eb.tilt) < GEO_TOL;
      },
      [&](int k) { return doc.BuildEllipsePoints(&doc.m_Ellipses[k], 1); });
}

// ---- the command family ---------------------------------------------------------------------------

CleanUpCommands::CleanUpCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection)
    : CommandSet(engine, snap, selection) {}

const std::vector<int>& CleanUpCommands::CommandIds() {
  static const std::vector<int> ids = {ID_CLEAN_UP};
  return ids;
}

std::size_t CleanUpCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  // Both the handler and the step below capture this, so the object must outlive the command map's
  // and the engine's use of them.
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnCleanUpFigures") return [this] { OnCleanUpFigures(); };
    return nullptr;
  });
  m_engine.Steps().Set(StepId::CleanUp, [this](CommandEngine&, int e) { StepCleanUp(e); });
  return n;
}

int CleanUpCommands::Message(unsigned stringId, unsigned flags) {
  const std::string text(res::StringCp932(stringId));
  return m_hooks.messageBox ? m_hooks.messageBox(text, flags)
                            : m_engine.Host().MessageBox(text, flags);
}

void CleanUpCommands::OnCleanUpFigures() {
  // Coming back after an interrupting command, it does not ask again.
  if (m_engine.nResumeCommand != ID_CLEAN_UP) {
    if (Message(kAskCleanUp, kMbYesNo | kMbIconWarning) != kIdYes) return;
  }
  // The command's start writes the automatic backup and then records its
  // time; an unset time afterwards tells that no backup was written.
  AutoSaveSettings& backup = m_engine.autoSave;
  const double lastBackup = backup.lastSave;
  // NaN serves as the unset mark because no real time equals it, and it has to be tested with
  // isnan, as it compares unequal even to itself.
  backup.lastSave = std::numeric_limits<double>::quiet_NaN();
  const bool started = StartCommand(ID_CLEAN_UP);
  m_backupWritten = started && !std::isnan(backup.lastSave);
  // Comes before the early return so that the old time is put back even when the command did not
  // start.
  if (std::isnan(backup.lastSave)) backup.lastSave = lastBackup;
  if (!started) return;
  if (!m_backupWritten) {
    Message(kNoBackup, kMbOk | kMbIconWarning);
    m_engine.EndCommand(true);
    m_engine.ResetCommand(true);
    return;
  }
  m_engine.SetCommandPrompt(kPromptCleanUp, 0, 0, kDragPick, 1);
  m_engine.SetPickKindMask(kMaskCleanUp);
  ShowCommandStrip(ID_CLEAN_UP);
}

// Only a point event starts the work. RunCleanUp clears the backup flag, so each run needs a fresh
// start of the command.
void CleanUpCommands::StepCleanUp(int event) {
  if (event != kEventPoint) return;
  if (!m_backupWritten) {
    Message(kNoBackup, kMbOk | kMbIconWarning);
    return;
  }
  RunCleanUp();
}

// A negative item leaves the number out; item 400 of the line pass shows as \"線整理... 400\". The
// text is built in UTF-8 and converted to CP932 for the pane.
void CleanUpCommands::Progress(const char* what, int item) {
  IStatusBar* bar = Doc().StatusBar();
  if (!bar) return;
  char buf[64];
  if (item < 0) std::snprintf(buf, sizeof buf, "%s...", what);
  else std::snprintf(buf, sizeof buf, "%s... %d", what, item);
  bar->SetMessagePaneText(cw::Utf8ToCp932(buf));
}

// Removes what is degenerate or no longer than the length limit and returns the remaining entities
// as index lists for the passes. A limit of 0 turns the length test off, and only the other tests
// remain.
CleanUpWork CleanUpCommands::CleanUpPrepare() {
  CDrawDoc& d = Doc();
  PickLists& lists = m_sel.lists;
  const double limit =
      OptionBarValues().cleanupLength > 0 ? DocLength(OptionBarValues().cleanupLength) : 0;
  auto byLength = [&](double length) { return limit > 0 && length <= limit; };
  // Range and presence are tested before the record is read, so a stale pick is skipped.
  auto valid = [&](const auto& store, int index) {
    return index >= 0 && store.Has(index) && index < store.Count() && Live(store[index].head);
  };
  CleanUpWork work;
  // The picks are taken off before any record changes (taking a highlight
  // off draws the entity as it was).
  const std::vector<tagPICKLINE> lines(lists.lines.begin(), lists.lines.end());
  const std::vector<tagPICKPATH> polylines(lists.polylines.begin(), lists.polylines.end());
  const std::vector<tagPICKCIRC> circles(lists.circles.begin(), lists.circles.end());
  const std::vector<tagPICKELLIPSE> ellipses(lists.ellipses.begin(), lists.ellipses.end());
  const std::vector<tagPICKPATH> curves(lists.curves.begin(), lists.curves.end());
  const std::vector<tagPICKMARK> marks(lists.marks.begin(), lists.marks.end());
  // From here on only the copies above may be used, since the lists are now emptied.
  lists.lines.Clear(true);
  lists.polylines.Clear(true);
  lists.circles.Clear(true);
  lists.ellipses.Clear(true);
  lists.curves.Clear(true);
  lists.marks.Clear(true);

  const DocLines docLines(d);
  for (const tagPICKLINE& it : lines) {
    if (it.kind != FIG_LINE || !docLines.Has(it.index) || !Live(docLines[it.index].head)) continue;
    const LineView rec = docLines[it.index];
    // A polyline's segment goes with its polyline.
    const bool dropped = GeoLineIsDegenerate(&rec.line) || byLength(GeoLineLength(&rec.line));
    // A short or degenerate segment is kept here and still goes into the work list, because
    // removing it alone would break up its polyline.
    if (!rec.IsSegment() && dropped) {
      Remove(d, FIG_LINE, it.index);
      continue;
    }
    work.lines.push_back(CleanUpLineOf(it.index, rec.line));
  }

  // Walks the picks backwards, so the segments of the polyline picked first end up last in
  // work.lines and are the first to look for partners.
  for (auto it = polylines.rbegin(); it != polylines.rend(); ++it) {
    if (it->kind != FIG_POLYLINE || !valid(d.m_Polylines, it->index)) continue;
    const tagFIGPOLY& poly = d.m_Polylines[it->index];
    // Neither a negative count nor one larger than the stored points may reach Length, so both are
    // cut to a usable range.
    const std::size_t n =
        std::min(poly.points.size(), static_cast<std::size_t>(std::max(0, poly.nPoints)));
    if (byLength(Length(poly.points.data(), n))) {
      // Its segment lines go with it.
      Remove(d, FIG_POLYLINE, it->index);
      continue;
    }
    // Segments are appended after the picked lines. An item removes only earlier ones, so this
    // order lets a segment drop a picked free line equal to it.
    docLines.ForEachSegmentOf(it->index, [&](const LineView& s) {
      if (Live(s.head)) work.lines.push_back(CleanUpLineOf(s.index, s.line));
    });
  }

  for (const tagPICKCIRC& it : circles) {
    if (it.kind != FIG_CIRCLE || !valid(d.m_Circles, it.index)) continue;
    const tagBCIRC& c = d.m_Circles[it.index].circ;
    // The length is the full circumference times sweep / 360: radius 10 with a sweep of 90 gives
    // about 15.71.
    if (c.r < GEO_TOL || byLength(c.r * GEO_2PI * c.sweep / 360.0)) {
      Remove(d, FIG_CIRCLE, it.index);
      continue;
    }
    work.circles.push_back(it.index);
  }

  for (const tagPICKELLIPSE& it : ellipses) {
    if (it.kind != FIG_ELLIPSE || !valid(d.m_Ellipses, it.index)) continue;
    // The outline is needed only for its length, so it is not computed when there is no limit.
    if (limit > 0) {
      const EllipseChain chain = EllipseOutline(d.m_Ellipses[it.index]);
      if (byLength(Length(chain.data(), chain.size()))) {
        Remove(d, FIG_ELLIPSE, it.index);
        continue;
      }
    }
    work.ellipses.push_back(it.index);
  }

  // Curves are not merged by any pass; the length limit is the only thing that can remove them, so
  // without one they are skipped.
  if (limit > 0)
    for (const tagPICKPATH& it : curves) {
      if (it.kind != FIG_CURVE || !valid(d.m_Curves, it.index)) continue;
      const tagFIGCURVE& c = d.m_Curves[it.index];
      const std::size_t n =
          std::min(c.computed.size(), static_cast<std::size_t>(std::max(0, c.nComputed)));
      if (byLength(Length(c.computed.data(), n))) Remove(d, FIG_CURVE, it.index);
    }

  for (const tagPICKMARK& it : marks)
    if (it.kind == FIG_POINT && valid(d.m_Marks, it.index)) work.points.push_back(it.index);
  return work;
}

int CleanUpCommands::RunCleanUp() {
  CDrawDoc& d = Doc();
  // Must come before the join setting is read and before CleanUpPrepare reads the length limit, or
  // the run would use the previous values.
  if (m_hooks.takeOptions) m_hooks.takeOptions();
  const bool join = OptionBarValues().nCleanupKind == 1;
  d.PickHost().UpdateGroupMembers(d);

  Progress("図形整理", -1);
  CleanUpWork work = CleanUpPrepare();
  Progress("点整理", -1);
  // Counts only what the passes remove; entities already dropped by CleanUpPrepare are not
  // included in the result.
  int removed = CleanUpPoints(d, work.points);
  removed += CleanUpLines(d, work.lines, join, [this](int i) { Progress("線整理", i); });
  removed += CleanUpCircles(d, work.circles, join, [this](int i) { Progress("円整理", i); });
  removed += CleanUpEllipses(d, work.ellipses, join, [this](int i) { Progress("楕円整理", i); });
  // Removed and changed entities are not drawn one by one: one refresh
  // shows the result.
  d.PickHost().UpdateGroupMembers(d);

  m_engine.Host().RefreshView();
  // With the undo log emptied, the clean-up cannot be undone step by step; the backup written at
  // the command's start holds the earlier state.
  d.ClearUndoLog();
  d.SetModifiedFlag();
  m_backupWritten = false;
  m_engine.EndCommand(true);
  m_engine.ResetCommand(true);
  if (IStatusBar* bar = d.StatusBar()) {
    const std::string note(res::StringCp932(kNoteBackup));
    // Shows only the first line of the note. Without a line break, find gives npos and substr
    // returns the whole text; in CP932 the newline byte is never the second half of a character,
    // so the cut cannot split one.
    bar->SetPromptPane(note.substr(0, note.find('\n')), 0);
  }
  return removed;
}

}  // namespace tv
