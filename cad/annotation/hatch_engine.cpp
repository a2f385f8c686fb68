/*
 * Turns a hatch's stored outline elements into line and arc edges, clips the pattern's lines
 * against them and hands the pieces to a drawing context or to output callbacks. Callers build the
 * outline first, then call FillHatchPattern, which runs one ScanFamily per set of parallel lines;
 * each scan line goes through CollectHits and MakeRuns, and EmitRun sends off the pieces. The clip
 * steps share the scratch vectors m_ts and m_points, so a clip overwrites the result of the one
 * before. The bounding box and the edge grid are caches, filled on first use and dropped when line
 * edges are added. The free functions at the end use a local engine to test a point or collect a
 * hatch's lines, or store single lines in the document.
 */
#include "cad/annotation/hatch_engine.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "cad/engine/line_types.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "common/geometry/geo_intersect.h"

namespace tv {

namespace {

constexpr double kRad = 1.0 / GEO_DEG_PER_RAD;

// Family count of each pattern kind: one family of lines, two for the grid
// and the bricks (courses and joints), the screen none of its own.
constexpr int kFamilies[HATCH_KIND_COUNT] = {1, 1, 1, 2, 2, 2, 1, 1, 1};

struct Vec {
  double x, y;
};

// With (ax, ay) of unit length this is the signed distance of (bx, by) to the left of that
// direction: Cross(1, 0, 3, 2) is 2. The clipping code relies on that sign.
double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// The unit direction of an angle in degrees, exact on the axes.
Vec UnitOf(double deg) {
  // Plain cosines would give about 6e-17 instead of 0 at 90 degrees and tilt long scan lines. The
  // loop runs to q = 4 so that an angle just under 360 also snaps to (1, 0).
  const double a = GeoNormalizeAngle(deg);
  for (int q = 0; q <= 4; ++q)
    if (std::fabs(a - 90.0 * q) < 1e-9) {
      static const Vec axes[5] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}};
      return axes[q];
    }
  return {std::cos(a * kRad), std::sin(a * kRad)};
}

// A family's direction oriented the way the scans run: flat and 45-degree
// lines toward increasing x, steep ones toward increasing y.
Vec OrientedUnit(double deg) {
  // Turning the direction round also turns the left normal, and with it the side on which line
  // numbers grow. For example, 180 degrees becomes (1, 0) and 270 becomes (0, 1), so opposite
  // angles number their lines alike.
  Vec u = UnitOf(deg);
  if (std::fabs(u.y) > std::fabs(u.x)) {
    if (u.y < 0) u = {-u.x, -u.y};
  } else if (u.x < 0) {
    u = {-u.x, -u.y};
  }
  return u;
}

// The test is made on each axis by itself, so the points may differ by nearly GEO_TOL in both x
// and y.
bool Same(const tagBPOINT& a, const tagBPOINT& b) {
  return std::fabs(a.x - b.x) < GEO_TOL && std::fabs(a.y - b.y) < GEO_TOL;
}

// Whether angle a (degrees) lies in the arc's sweep, within tol degrees;
// *nearEnd tells whether it lies within endTol degrees of an end.
bool InSweep(const tagBCIRC& arc, double a, double tol, double endTol, bool* nearEnd) {
  *nearEnd = false;
  // A full circle has no ends, so *nearEnd stays false for it.
  if (arc.sweep >= 360.0) return true;
  // fmod keeps the sign of its first operand, so a negative offset is raised by one turn to lie
  // between 0 and 360.
  double off = std::fmod(a - arc.start, 360.0);
  if (off < 0) off += 360.0;
  // An angle just before the start comes out near 360; with start 10 and a = 9.999 the offset
  // 359.999 becomes -0.001, which the next test accepts if tol allows it.
  if (off > 360.0 - tol) off -= 360.0;
  if (off < -tol || off > arc.sweep + tol) return false;
  *nearEnd = off < endTol || off > arc.sweep - endTol;
  return true;
}

}  // namespace

// ---- outline elements ------------------------------------------------------------------------

tagBCIRC HatchArcFromEdges(const tagBPOINT& start, const tagBPOINT& centre, int direction,
                           const tagBPOINT& end) {
  // The radius comes from the start vertex alone; the end vertex gives just an angle. Coinciding
  // ends keep the preset sweep of 360, a full circle.
  tagBCIRC arc{centre.x, centre.y, std::hypot(start.x - centre.x, start.y - centre.y), 0, 360.0};
  if (Same(start, end)) return arc;
  const double toStart = GeoAngleTo360(&centre, &start), toEnd = GeoAngleTo360(&centre, &end);
  // Arcs are kept as a start angle and a counterclockwise sweep, so a clockwise one is stored from
  // its end back to its start. With centre (0, 0), start (0, 5) and end (5, 0), clockwise gives
  // start 0 and sweep 90, the other direction start 90 and sweep 270.
  if (direction == HATCHEDGE_ARC_CW) {
    arc.start = toEnd;
    arc.sweep = GeoNormalizeAngle(toStart - toEnd);
  } else {
    arc.start = toStart;
    arc.sweep = GeoNormalizeAngle(toEnd - toStart);
  }
  return arc;
}

namespace {

// Gives the hatch's element range as first (included) to end (excluded), cut at the size of the
// table. The sum is made in long long so that a huge edgeCount cannot overflow. A caller that
// needs the whole outline must compare end - first with edgeCount, as HatchRegionLocate does.
bool HatchRangeOf(const tagFIGHATCH& h, const CDrawDoc& doc, int* first, int* end) {
  const int size = doc.m_HatchEdges.Size();
  if (h.firstEdge < 0 || h.edgeCount <= 0 || h.firstEdge >= size) return false;
  *first = h.firstEdge;
  *end = static_cast<int>(
      std::min<long long>(static_cast<long long>(h.firstEdge) + h.edgeCount, size));
  return true;
}

}  // namespace

// Any 0 flag in the range counts, including one that BuildHatchOutline reads as the end of a loop
// when the element list is not closed.
bool HatchHasHiddenEdges(const tagFIGHATCH& hatch, const CDrawDoc& doc) {
  int first = 0, end = 0;
  if (!HatchRangeOf(hatch, doc, &first, &end)) return false;
  for (int i = first; i < end; ++i)
    if (doc.m_HatchEdges[i].edge == 0) return true;
  return false;
}

bool HatchHasArcCentres(const tagFIGHATCH& hatch, const CDrawDoc& doc) {
  int first = 0, end = 0;
  if (!HatchRangeOf(hatch, doc, &first, &end)) return false;
  for (int i = first; i < end; ++i)
    if (doc.m_HatchEdges[i].kind != HATCHEDGE_VERTEX) return true;
  return false;
}

// The reference is pushed before the line, so the current size of m_lines is the index the line is
// about to get. m_refs keeps lines and arcs in the order they were added.
void HatchEngine::AddOutlineLine(const tagBLINE& line) {
  m_refs.push_back({HATCH_REF_LINE, static_cast<int>(m_lines.size())});
  m_lines.push_back(line);
  m_boxValid = false;
  m_grid.valid = false;
}

void HatchEngine::AddOutlineArc(const tagBCIRC& arc) {
  m_refs.push_back({HATCH_REF_ARC, static_cast<int>(m_arcs.size())});
  m_arcs.push_back(arc);
  m_boxValid = false;
}

// Appends edges to those the engine already holds and returns how many were added, so clear the
// engine before building another hatch. Elements are vertices, with an arc's centre placed between
// its two end vertices. The list is read either as one closed walk or as a series of loops, each
// ended by a 0 flag.
int HatchEngine::BuildHatchOutline(const tagHATCHEDGE* e, int count, int mode) {
  if (!e || count < 2) return 0;
  int built = 0;
  auto pt = [&](int i) { return tagBPOINT{e[i].x, e[i].y}; };
  // One walk over elements i0..i1; closeTo >= 0 closes the walk back to
  // that element (the loop form); `legacy` reads a 0 flag as a loop end.
  auto walk = [&](int i0, int i1, bool legacy) {
    // A centre before the first vertex has no start point to take a radius from, so leading
    // centres are skipped.
    int first = i0;
    while (first <= i1 && e[first].kind != HATCHEDGE_VERTEX) ++first;
    if (first > i1) return;
    int prev = first;
    // An edge's flag sits on the vertex it leaves, for an arc the vertex before the centre. Mode 1
    // leaves out flagged edges, but not in the loop form, where a 0 flag means the end of the
    // loop.
    auto visible = [&](int from) { return legacy || mode != 1 || e[from].edge != 0; };
    for (int i = first + 1; i <= i1;) {
      if (e[i].kind == HATCHEDGE_VERTEX) {
        const tagBPOINT a = pt(prev), b = pt(i);
        // Just an exactly repeated vertex is dropped here; a very short edge is kept.
        if (visible(prev) && (a.x != b.x || a.y != b.y)) {
          AddOutlineLine({a, b});
          ++built;
        }
        prev = i;
        ++i;
        continue;
      }
      // An arc centre: the next element is the arc's end vertex (in the
      // loop form the loop's first vertex when the centre ends the loop).
      int end = i + 1;
      // A centre that is not followed by a vertex ends the walk, and prev = -1 also keeps the
      // closing line from being added. The exception is a centre as the last element of a loop,
      // whose arc runs back to the loop's first vertex.
      if (end > i1 || e[end].kind != HATCHEDGE_VERTEX) {
        if (!legacy || end <= i1) {
          prev = -1;
          break;
        }
        end = first;
      }
      const tagBCIRC arc = HatchArcFromEdges(pt(prev), pt(i), e[i].kind, pt(end));
      if (visible(prev) && arc.r > 0 && arc.sweep > 0) {
        AddOutlineArc(arc);
        ++built;
      }
      // end equals first just in that wrapped case, so the arc itself has closed the loop and no
      // closing line may follow.
      if (end == first) {
        prev = -1;
        break;
      }
      prev = end;
      i = end + 1;
    }
    // Three vertices in loop form give two lines from the walk and the third here. A loop whose
    // last vertex already repeats the first gets no extra line.
    if (legacy && prev >= 0 && !Same(pt(prev), pt(first))) {
      AddOutlineLine({pt(prev), pt(first)});
      ++built;
    }
  };
  // First and last vertex at the same place mark the closed form. A single walk then follows every
  // element, and the hidden bridges to holes are ordinary edges of it.
  const bool closed = e[0].kind == HATCHEDGE_VERTEX && e[count - 1].kind == HATCHEDGE_VERTEX &&
                      Same(pt(0), pt(count - 1));
  if (closed) {
    walk(0, count - 1, false);
  } else {
    // Each loop runs up to and including the next element with a 0 flag, or to the end of the
    // list. Flags 1,1,0,1,1,0 give the loops 0..2 and 3..5.
    for (int i0 = 0; i0 < count;) {
      int i1 = i0;
      while (i1 < count - 1 && e[i1].edge != 0) ++i1;
      walk(i0, i1, true);
      i0 = i1 + 1;
    }
  }
  return built;
}

// A count of zero or less returns 0 before the start index is looked at; any other range outside
// the table throws. Comparing count with size - first avoids the overflow that first + count could
// have.
int HatchEngine::BuildHatchOutline(int first, const CDrawDoc& doc, int count, int mode) {
  const int size = doc.m_HatchEdges.Size();
  if (count <= 0) return 0;
  if (first < 0 || first >= size || count > size - first)
    throw std::invalid_argument("hatch outline element index out of range");
  std::vector<tagHATCHEDGE> els;
  els.reserve(static_cast<std::size_t>(count));
  for (int i = first; i < first + count; ++i) els.push_back(doc.m_HatchEdges[i]);
  return BuildHatchOutline(els.data(), count, mode);
}

// Throws on an index outside the hatch table, so callers that may hold a stale index must check it
// first.
int HatchEngine::BuildHatchOutlineAt(const CDrawDoc& doc, int index, int mode) {
  if (index < 0 || index >= doc.m_Hatches.Size())
    throw std::invalid_argument("hatch index out of range");
  const tagFIGHATCH& h = doc.m_Hatches[index];
  return BuildHatchOutline(h.firstEdge, doc, h.edgeCount, mode);
}

// The corners may be given in any order, since they are sorted before the four edges are laid out
// counterclockwise from the lower left. The edges join whatever outline the engine already has.
bool HatchEngine::BuildRectHatchOutline(const tagBPOINT& a, const tagBPOINT& b) {
  const double x1 = std::min(a.x, b.x), x2 = std::max(a.x, b.x);
  const double y1 = std::min(a.y, b.y), y2 = std::max(a.y, b.y);
  const tagBPOINT c[5] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
  for (int i = 0; i < 4; ++i) AddOutlineLine({c[i], c[i + 1]});
  return AllocHatchRegionBuffers();
}

bool HatchEngine::AllocHatchRegionBuffers() {
  // A scan line meets an edge at two places at most, and the rest is room for its start and end:
  // four edges reserve 12 entries. This is capacity, not a limit, since the vectors can still
  // grow.
  const std::size_t n = 2 * m_refs.size() + 4;
  m_points.clear();
  m_points.reserve(n);
  m_ts.reserve(n);
  m_flags.reserve(n);
  m_buffers = true;
  return true;
}

void HatchEngine::FreeHatchRegionBuffers() {
  m_points = {};
  m_ts = {};
  m_flags = {};
  m_clip = {};
  // With this false, FillHatchPattern reserves the buffers again before it scans.
  m_buffers = false;
}

// Empties the outline, both caches and the buffers, but leaves env and out as they were set.
void HatchEngine::ClearHatchEdges() {
  m_refs.clear();
  m_lines.clear();
  m_arcs.clear();
  m_boxValid = false;
  m_grid = EdgeGrid{};
  FreeHatchRegionBuffers();
}

// Returns the number of edges added, or -1 when the range yields none. Mode 0 keeps hidden edges,
// because they bound the area even where they are not drawn.
int HatchEngine::PrepareHatchClip(int first, const CDrawDoc& doc, int count) {
  const int n = BuildHatchOutline(first, doc, count, 0);
  if (n <= 0) return -1;
  AllocHatchRegionBuffers();
  m_clip.assign(2 * static_cast<std::size_t>(n) + 4, 0.0);
  return n;
}

// The box is computed once and kept until an edge is added. For an empty outline it stays as
// GeoBoundsInit left it, which is why Extent and RayLength test hi.x >= lo.x before using it.
void HatchEngine::GetHatchOutlineBounds(tagBPOINT* minOut, tagBPOINT* maxOut) const {
  if (!m_boxValid) {
    GeoBoundsInit(&m_boxMin, &m_boxMax);
    for (const tagBLINE& l : m_lines) {
      GeoBoundsAddPoint(&l.p1, &m_boxMin, &m_boxMax);
      GeoBoundsAddPoint(&l.p2, &m_boxMin, &m_boxMax);
    }
    for (const tagBCIRC& a : m_arcs) {
      // The arc's ends and the points where it crosses the axes through its
      // centre.
      tagBPOINT p{a.cx + a.r * std::cos(a.start * kRad), a.cy + a.r * std::sin(a.start * kRad)};
      GeoBoundsAddPoint(&p, &m_boxMin, &m_boxMax);
      p = {a.cx + a.r * std::cos((a.start + a.sweep) * kRad),
           a.cy + a.r * std::sin((a.start + a.sweep) * kRad)};
      GeoBoundsAddPoint(&p, &m_boxMin, &m_boxMax);
      // An arc bulges past its ends where it crosses an axis direction. With radius 10 about the
      // origin, start 45 and sweep 90, the ends reach y = 7.07, and the crossing at 90 degrees
      // lifts the box to y = 10.
      for (int q = 0; q < 4; ++q) {
        bool nearEnd = false;
        if (!InSweep(a, 90.0 * q, 0, 0, &nearEnd)) continue;
        const Vec u = UnitOf(90.0 * q);
        p = {a.cx + a.r * u.x, a.cy + a.r * u.y};
        GeoBoundsAddPoint(&p, &m_boxMin, &m_boxMax);
      }
    }
    m_boxValid = true;
  }
  *minOut = m_boxMin;
  *maxOut = m_boxMax;
}

// Gives the longer side of the box, at least 1, as the scale for the tolerances: a 200 by 50
// outline gives 200. The floor of 1 keeps tolerances above zero for tiny or empty outlines, and
// the negated test also catches NaN.
double HatchEngine::Extent() const {
  tagBPOINT lo, hi;
  GetHatchOutlineBounds(&lo, &hi);
  if (!(hi.x >= lo.x)) return 1.0;
  const double e = std::max(hi.x - lo.x, hi.y - lo.y);
  return std::isfinite(e) && e > 1.0 ? e : 1.0;
}

// Gives a length that leaves the outline from any point in or near it. A box from (0, 0) to (10,
// 5) gives 4 * (15 + 0 + 15) + 1 = 121, unless env.longLine is larger. Coordinates far from the
// origin add to it, because the corner values themselves are summed.
double HatchEngine::RayLength() const {
  tagBPOINT lo, hi;
  GetHatchOutlineBounds(&lo, &hi);
  double l = env.longLine;
  if (hi.x >= lo.x) {
    const double span = 4.0 * (std::fabs(hi.x) + std::fabs(hi.y) + std::fabs(lo.x) +
                               std::fabs(lo.y) + (hi.x - lo.x) + (hi.y - lo.y)) +
                        1.0;
    l = std::max(l, span);
  }
  return l > 0 ? l : 1.0e6;
}

// Projects the outline on the direction (nx, ny), which must have unit length because the radius
// is used unscaled. An empty outline leaves *lo above *hi, and callers treat that as nothing to
// draw.
void HatchEngine::ProjectExtent(double nx, double ny, double* lo, double* hi) const {
  *lo = 1e300;
  *hi = -1e300;
  auto add = [&](double x, double y) {
    const double d = x * nx + y * ny;
    *lo = std::min(*lo, d);
    *hi = std::max(*hi, d);
  };
  for (const tagBLINE& l : m_lines) {
    add(l.p1.x, l.p1.y);
    add(l.p2.x, l.p2.y);
  }
  // The farthest points of a circle along the normal lie at the normal's own angle and opposite to
  // it. They count just where the arc really passes through them.
  const double along = GeoAtan2Deg(ny, nx);
  for (const tagBCIRC& a : m_arcs) {
    add(a.cx + a.r * std::cos(a.start * kRad), a.cy + a.r * std::sin(a.start * kRad));
    add(a.cx + a.r * std::cos((a.start + a.sweep) * kRad),
        a.cy + a.r * std::sin((a.start + a.sweep) * kRad));
    bool nearEnd = false;
    if (InSweep(a, along, 0, 0, &nearEnd)) add(a.cx + a.r * nx, a.cy + a.r * ny);
    if (InSweep(a, along + 180.0, 0, 0, &nearEnd)) add(a.cx - a.r * nx, a.cy - a.r * ny);
  }
}

void HatchEngine::Warn(const std::string& what) const {
  if (out.warn) out.warn(what);
}

// Ties the smallest pitch to the outline's size, so a bad value cannot ask for an endless number
// of lines: an extent of 500 needs at least 0.0005. Zero, negative, infinite and NaN pitches fail
// as well.
bool HatchEngine::FamilyPitchUsable(double pitch) const {
  return std::isfinite(pitch) && pitch >= 1e-6 * Extent();
}

// ---- the edge grid ---------------------------------------------------------------------------

namespace {

// Outlines with fewer line edges are scanned whole.
constexpr std::size_t kGridMinEdges = 64;
// A grid that would file the edges more than this many times over on
// average (long edges across many cells) is not built.
constexpr std::size_t kGridMaxFilings = 32;

// The cell of v along one axis, clamped to the grid; monotonic in v.
int CellOf(double v, double v0, double size, int n) {
  // The range is tested while c is still a double, since casting a huge value to int is undefined.
  // The negated comparison sends NaN to cell 0.
  const double c = std::floor((v - v0) / size);
  if (!(c >= 0)) return 0;
  if (c >= n - 1) return n - 1;
  return static_cast<int>(c);
}

}  // namespace

int HatchEngine::CellX(double x) const { return CellOf(x, m_grid.x0, m_grid.cw, m_grid.nx); }
int HatchEngine::CellY(double y) const { return CellOf(y, m_grid.y0, m_grid.ch, m_grid.ny); }

// Files the line edges by cell so that a clip or point test looks at few of them. The lists of all
// cells lie one after the other in g.edges, and cell c owns the entries from first[c] up to
// first[c + 1]. Arcs are not filed.
const HatchEngine::EdgeGrid& HatchEngine::Grid() const {
  EdgeGrid& g = m_grid;
  if (g.valid) return g;
  g = EdgeGrid{};
  // Set before the early returns, so that an outline found unsuitable is not examined again on
  // each call; used stays false and callers then scan all edges.
  g.valid = true;
  const std::size_t n = m_lines.size();
  if (n < kGridMinEdges) return g;
  double xmin = 1e300, ymin = 1e300, xmax = -1e300, ymax = -1e300;
  for (const tagBLINE& l : m_lines) {
    xmin = std::min({xmin, l.p1.x, l.p2.x});
    xmax = std::max({xmax, l.p1.x, l.p2.x});
    ymin = std::min({ymin, l.p1.y, l.p2.y});
    ymax = std::max({ymax, l.p1.y, l.p2.y});
  }
  if (!std::isfinite(xmin) || !std::isfinite(xmax) || !std::isfinite(ymin) ||
      !std::isfinite(ymax))
    return g;
  // Wider than every tolerance the tests below use, so that an edge that
  // can matter to a segment, point or ray is always in a visited cell.
  g.margin = 4.0 * (GEO_TOL + 1e-9 * Extent());
  xmin -= g.margin;
  ymin -= g.margin;
  xmax += g.margin;
  ymax += g.margin;
  const double w = xmax - xmin, h = ymax - ymin;
  const double edges = static_cast<double>(n);
  // Aims at about one roughly square cell per edge. With 400 edges on a 200 by 50 box, nx is
  // sqrt(400 * 4) = 40 and ny is 10, so cells measure 5 by 5. The margin added above keeps w and h
  // over zero even for a flat outline.
  g.nx = static_cast<int>(std::clamp(std::lround(std::sqrt(edges * w / h)), 1L, 1024L));
  g.ny = static_cast<int>(std::clamp(std::lround(edges / g.nx), 1L, 1024L));
  g.x0 = xmin;
  g.y0 = ymin;
  g.cw = w / g.nx;
  g.ch = h / g.ny;
  if (!(g.cw > 0) || !(g.ch > 0)) return g;
  // An edge is filed in all cells its widened bounding box touches, not just in those it crosses.
  // The counting and filling passes below must use this same function, or the entries would not
  // fit their slots.
  auto cells = [&](const tagBLINE& l, int* cx0, int* cx1, int* cy0, int* cy1) {
    *cx0 = CellX(std::min(l.p1.x, l.p2.x) - g.margin);
    *cx1 = CellX(std::max(l.p1.x, l.p2.x) + g.margin);
    *cy0 = CellY(std::min(l.p1.y, l.p2.y) - g.margin);
    *cy1 = CellY(std::max(l.p1.y, l.p2.y) + g.margin);
  };
  std::size_t filings = 0;
  for (const tagBLINE& l : m_lines) {
    int cx0, cx1, cy0, cy1;
    cells(l, &cx0, &cx1, &cy0, &cy1);
    filings += static_cast<std::size_t>(cx1 - cx0 + 1) * static_cast<std::size_t>(cy1 - cy0 + 1);
  }
  // Long slanting edges can touch a great many cells; 100 edges may take up to 3200 entries before
  // the grid is given up.
  if (filings > kGridMaxFilings * n) return g;
  // One entry more than there are cells. Counts are stored one place up, so that the running sum
  // turns them into start positions.
  g.first.assign(static_cast<std::size_t>(g.nx) * static_cast<std::size_t>(g.ny) + 1, 0);
  for (const tagBLINE& l : m_lines) {
    int cx0, cx1, cy0, cy1;
    cells(l, &cx0, &cx1, &cy0, &cy1);
    for (int cy = cy0; cy <= cy1; ++cy)
      for (int cx = cx0; cx <= cx1; ++cx) ++g.first[static_cast<std::size_t>(cy * g.nx + cx) + 1];
  }
  // Counts of 2, 0 and 3 turn into starts 0, 2, 2 and 5, the last being the total.
  for (std::size_t c = 1; c < g.first.size(); ++c) g.first[c] += g.first[c - 1];
  g.edges.resize(filings);
  // A moving write position for each cell, copied so that g.first keeps the starts.
  std::vector<int> fill(g.first.begin(), g.first.end() - 1);
  for (std::size_t i = 0; i < n; ++i) {
    int cx0, cx1, cy0, cy1;
    cells(m_lines[i], &cx0, &cx1, &cy0, &cy1);
    for (int cy = cy0; cy <= cy1; ++cy)
      for (int cx = cx0; cx <= cx1; ++cx)
        g.edges[static_cast<std::size_t>(fill[static_cast<std::size_t>(cy * g.nx + cx)]++)] =
            static_cast<int>(i);
  }
  g.seen.assign(n, 0);
  g.used = true;
  return g;
}

// Calls f once for each edge filed in the given block of cells, although an edge may be filed in
// several. It needs a grid with used set. f must not start another visit on the same engine,
// because the stamp it would change is the one this loop compares with.
template <class F>
void HatchEngine::ForEdgesInCells(int cx0, int cx1, int cy0, int cy1, F&& f) const {
  EdgeGrid& g = m_grid;
  // When the counter comes round to 0, old stamps could match new visits, so they are all wiped
  // and counting restarts at 1.
  if (++g.visit == 0) {
    std::fill(g.seen.begin(), g.seen.end(), 0u);
    g.visit = 1;
  }
  for (int cy = cy0; cy <= cy1; ++cy)
    for (int cx = cx0; cx <= cx1; ++cx) {
      const std::size_t c = static_cast<std::size_t>(cy * g.nx + cx);
      for (int k = g.first[c]; k < g.first[c + 1]; ++k) {
        const int e = g.edges[static_cast<std::size_t>(k)];
        if (g.seen[static_cast<std::size_t>(e)] == g.visit) continue;
        g.seen[static_cast<std::size_t>(e)] = g.visit;
        f(e);
      }
    }
}

// Fills *out with the indices of line edges that may touch the box lo..hi. This is a superset to
// be tested further, and without a grid it is every line edge. lo must not exceed hi on either
// axis.
void HatchEngine::LineEdgesNear(const tagBPOINT& lo, const tagBPOINT& hi,
                                std::vector<int>* out) const {
  out->clear();
  const EdgeGrid& g = Grid();
  if (!g.used) {
    for (int i = 0; i < static_cast<int>(m_lines.size()); ++i) out->push_back(i);
    return;
  }
  ForEdgesInCells(CellX(lo.x - g.margin), CellX(hi.x + g.margin), CellY(lo.y - g.margin),
                  CellY(hi.y + g.margin), [&](int i) { out->push_back(i); });
  // Cells yield the edges in grid order; sorting gives the same ascending order as the full scan.
  std::sort(out->begin(), out->end());
}

// ---- clipping -------------------------------------------------------------------------------

// The distances along s (from its first point) where it meets the outline;
// the first entry is 0 (the line's start).  *irregular is set when a hit
// lies at an edge's end, on an edge, or near an arc's end.
int HatchEngine::CollectHits(const tagBLINE& s, bool forClip, bool* irregular) {
  m_ts.clear();
  m_ts.push_back(0.0);
  const double sx = s.p2.x - s.p1.x, sy = s.p2.y - s.p1.y;
  const double slen = std::hypot(sx, sy);
  // A zero-length line has no direction to measure along, so just the start entry remains.
  if (!(slen > 0)) return 1;
  const double ux = sx / slen, uy = sy / slen;
  const double scale = Extent();
  const double tol = 1e-9 * scale, endTol = 1e-7 * scale;
  // A hit slightly past either end is pulled onto the end, so rounding does not lose a crossing
  // there; anything farther out is dropped.
  auto put = [&](double t) {
    if (t < -tol || t > slen + tol) return;
    m_ts.push_back(std::clamp(t, 0.0, slen));
  };
  auto lineHit = [&](const tagBLINE& e) {
    const double wx1 = e.p1.x - s.p1.x, wy1 = e.p1.y - s.p1.y;
    const double wx2 = e.p2.x - s.p1.x, wy2 = e.p2.y - s.p1.y;
    // d1 and d2 are the signed distances of the edge's ends from the line, ta and tb their
    // positions along it.
    const double d1 = Cross(ux, uy, wx1, wy1), d2 = Cross(ux, uy, wx2, wy2);
    const double ta = ux * wx1 + uy * wy1, tb = ux * wx2 + uy * wy2;
    if (std::fabs(d1) <= GEO_TOL && std::fabs(d2) <= GEO_TOL) {
      // An edge on the line gives both its ends.
      if (std::max(ta, tb) >= -GEO_TOL && std::min(ta, tb) <= slen + GEO_TOL) {
        put(ta);
        put(tb);
        *irregular = true;
      }
      return;
    }
    // Half-open: an end on the line counts as lying to its right, so a
    // line through a vertex meets exactly the edges that leave the vertex
    // to the left, and parity holds without a point test.
    if ((d1 > 0) == (d2 > 0)) return;
    // Interpolates between the ends by their distances: with d1 = 3, d2 = -1, ta = 4 and tb = 8
    // the crossing lies at 4 + 4 * 3/4 = 7.
    put(ta + (tb - ta) * (d1 / (d1 - d2)));
  };
  auto arcHit = [&](const tagBCIRC& a) {
    const double cx = a.cx - s.p1.x, cy = a.cy - s.p1.y;
    // tc is the point of the line nearest the centre and h half the chord: radius 5 at distance 3
    // gives h = 4, so the hits are at tc - 4 and tc + 4.
    const double tc = cx * ux + cy * uy;
    const double d = Cross(ux, uy, cx, cy);
    const double h2 = a.r * a.r - d * d;
    if (h2 < 0 && std::fabs(std::fabs(d) - a.r) > tol) return;
    const double h = h2 > 0 ? std::sqrt(h2) : 0.0;
    // A tangent line (two coinciding points) adds nothing.
    if (h <= tol) return;
    // Length tolerances become degrees by dividing by the radius, so the slack at the rim is the
    // same length on small and large arcs.
    const double angTol = tol / a.r * GEO_DEG_PER_RAD, angEnd = endTol / a.r * GEO_DEG_PER_RAD;
    for (double t : {tc - h, tc + h}) {
      const double px = s.p1.x + ux * t - a.cx, py = s.p1.y + uy * t - a.cy;
      bool nearEnd = false;
      if (!InSweep(a, GeoAtan2Deg(py, px), angTol, angEnd, &nearEnd)) continue;
      if (nearEnd || h < endTol) *irregular = true;
      put(t);
    }
  };
  // Arcs are tested one by one in both branches because the grid holds no arcs. The order in which
  // hits arrive does not matter, as MakeRuns sorts them.
  const EdgeGrid& g = Grid();
  bool scanned = false;
  if (g.used) {
    const int cx0 = CellX(std::min(s.p1.x, s.p2.x) - g.margin);
    const int cx1 = CellX(std::max(s.p1.x, s.p2.x) + g.margin);
    const int cy0 = CellY(std::min(s.p1.y, s.p2.y) - g.margin);
    const int cy1 = CellY(std::max(s.p1.y, s.p2.y) + g.margin);
    // A segment across much of the outline's box visits every edge anyway.
    if (static_cast<long long>(cx1 - cx0 + 1) * (cy1 - cy0 + 1) * 4 <=
        static_cast<long long>(g.nx) * g.ny) {
      ForEdgesInCells(cx0, cx1, cy0, cy1, [&](int i) { lineHit(m_lines[static_cast<std::size_t>(i)]); });
      for (const tagBCIRC& a : m_arcs) arcHit(a);
      scanned = true;
    }
  }
  if (!scanned)
    for (const HatchOutlineRef& r : m_refs) {
      if (r.kind == HATCH_REF_LINE) lineHit(m_lines[static_cast<std::size_t>(r.index)]);
      else arcHit(m_arcs[static_cast<std::size_t>(r.index)]);
    }
  (void)forClip;
  return static_cast<int>(m_ts.size());
}

// Sorts and merges the hits, flags the intervals and writes the kept runs
// to m_points.  Scan mode: the line starts and ends outside, parity unless
// irregular.  Segment mode: the segment's end is the last point, every
// interval tested, the pieces whose flag differs from side kept.
int HatchEngine::MakeRuns(const tagBLINE& s, int count, bool irregular, int side,
                          bool segmentMode) {
  (void)count;
  // Entry 0 is the start of the line and stays in place. Lines with clean crossings go the quick
  // way and need no point tests.
  std::sort(m_ts.begin() + 1, m_ts.end());
  if (!segmentMode && !irregular) return ParityRuns(s);
  const std::size_t before = m_ts.size();
  std::size_t w = 1;
  // Hits closer than GEO_TOL to the last kept one are merged into it, so no midpoint is tested in
  // an interval too short to judge.
  for (std::size_t i = 1; i < m_ts.size(); ++i)
    if (m_ts[i] - m_ts[w - 1] > GEO_TOL) m_ts[w++] = m_ts[i];
  m_ts.resize(w);
  if (m_ts.size() != before) irregular = true;
  const double sx = s.p2.x - s.p1.x, sy = s.p2.y - s.p1.y;
  const double slen = std::hypot(sx, sy);
  const double ux = slen > 0 ? sx / slen : 0, uy = slen > 0 ? sy / slen : 0;
  auto at = [&](double t) { return tagBPOINT{s.p1.x + ux * t, s.p1.y + uy * t}; };
  const int n = static_cast<int>(m_ts.size());
  m_flags.assign(static_cast<std::size_t>(std::max(n, 1)), 0);
  for (int i = 0; i + 1 < n; ++i) {
    // A scan line starts outside the outline, so its first interval is known to be out.
    if (!segmentMode && i == 0) continue;
    if (segmentMode || irregular) {
      const tagBPOINT mid =
          at(0.5 * (m_ts[static_cast<std::size_t>(i)] + m_ts[static_cast<std::size_t>(i) + 1]));
      m_flags[static_cast<std::size_t>(i)] = IsPointInOutline(&mid) ? 1 : 0;
    } else {
      m_flags[static_cast<std::size_t>(i)] = i & 1;
    }
  }
  // The last point has no interval after it. Its flag is chosen so that keep is false there, which
  // closes a run still open.
  m_flags[static_cast<std::size_t>(n - 1)] = segmentMode ? side : 0;
  m_points.clear();
  bool open = false;
  // A point is written where the state changes, so neighbouring kept intervals join into one run.
  // For hits 0, 4, 6 and 10 with both intervals from 4 to 10 kept, the points are 4 and 10.
  for (int i = 0; i < n; ++i) {
    const bool keep = segmentMode ? m_flags[static_cast<std::size_t>(i)] != side
                                  : m_flags[static_cast<std::size_t>(i)] == 1;
    if (keep != open) {
      m_points.push_back(at(m_ts[static_cast<std::size_t>(i)]));
      open = keep;
    }
  }
  if (open) m_points.push_back(at(m_ts.back()));
  // The result is the index of the last point, not a count: one run gives 1, two give 3, and none
  // gives 0. Callers step through pairs while j + 1 <= last.
  return m_points.empty() ? 0 : static_cast<int>(m_points.size()) - 1;
}

// The runs of a scan line that meets only edge interiors and vertices:
// crossings alternate in and out (equal crossings of a vertex or of a
// hole's bridges give empty runs or gaps); runs and gaps within 0.001 are
// dropped and closed up.
int HatchEngine::ParityRuns(const tagBLINE& s) {
  const double sx = s.p2.x - s.p1.x, sy = s.p2.y - s.p1.y;
  const double slen = std::hypot(sx, sy);
  const double ux = slen > 0 ? sx / slen : 0, uy = slen > 0 ? sy / slen : 0;
  m_points.clear();
  // Holds start and end distances in turn, in a member so that its memory is reused from line to
  // line.
  std::vector<double>& runs = m_flagsT;
  runs.clear();
  // Pairing starts at entry 1, after the line's start, and an odd hit at the end is left without a
  // partner and dropped.
  for (std::size_t i = 1; i + 1 < m_ts.size(); i += 2) {
    const double a = m_ts[i], b = m_ts[i + 1];
    // Hits 2, 5, 5, 9 give the runs 2 to 5 and 5 to 9, which are joined here into 2 to 9.
    if (!runs.empty() && a - runs.back() <= GEO_TOL) {
      runs.back() = std::max(runs.back(), b);
      continue;
    }
    runs.push_back(a);
    runs.push_back(b);
  }
  for (std::size_t i = 0; i + 1 < runs.size(); i += 2) {
    if (runs[i + 1] - runs[i] <= GEO_TOL) continue;
    m_points.push_back({s.p1.x + ux * runs[i], s.p1.y + uy * runs[i]});
    m_points.push_back({s.p1.x + ux * runs[i + 1], s.p1.y + uy * runs[i + 1]});
  }
  return m_points.empty() ? 0 : static_cast<int>(m_points.size()) - 1;
}

// The line must begin and end outside the outline, because parity counts from its first hit. The
// runs are in m_points until the next clip, and the return value is the index of the last point.
int HatchEngine::ClipHatchScanLine(const tagBLINE* line) {
  bool irregular = false;
  const int k = CollectHits(*line, false, &irregular);
  return MakeRuns(*line, k, irregular, 0, false);
}

// Side 0 keeps the parts inside the outline, any other value those outside. The segment may start
// or end anywhere, so parity cannot be used and irregular is passed as true to have each piece
// tested by its midpoint. A zero-length segment gives 0.
int HatchEngine::ClipSegmentToOutline(const tagBLINE* segment, int side) {
  bool irregular = false;
  CollectHits(*segment, true, &irregular);
  // The segment's own end is added as a last hit, so that a piece running up to it is closed
  // there.
  m_ts.push_back(std::hypot(segment->p2.x - segment->p1.x, segment->p2.y - segment->p1.y));
  return MakeRuns(*segment, static_cast<int>(m_ts.size()), true, side ? 1 : 0, true);
}

// ---- point location -------------------------------------------------------------------------

int HatchEngine::LocatePointInOutline(const tagBPOINT* pt) const {
  // Gives 2 on the outline, 1 inside, 0 outside, and -1 when there is no outline or no pair of
  // rays could decide.
  if (m_refs.empty()) return -1;
  const tagBPOINT P = *pt;
  // On the outline: on an arc, at an edge's end, or on an odd number of
  // edge interiors (the hidden bridges of a hole lie on each other and
  // count twice).
  int onEdges = 0;
  // True at an edge's end; counts the edge interiors P lies on.
  auto onLine = [&](const tagBLINE& l) {
    const double ex = l.p2.x - l.p1.x, ey = l.p2.y - l.p1.y;
    const double len2 = ex * ex + ey * ey;
    if (!(len2 > 0)) return false;
    if (std::hypot(P.x - l.p1.x, P.y - l.p1.y) <= GEO_TOL ||
        std::hypot(P.x - l.p2.x, P.y - l.p2.y) <= GEO_TOL)
      return true;
    // f is P's place along the edge, 0 to 1. The ends were dealt with above, so beyond them P is
    // not on this edge.
    const double f = ((P.x - l.p1.x) * ex + (P.y - l.p1.y) * ey) / len2;
    if (f <= 0 || f >= 1) return false;
    const double d = std::fabs(Cross(ex, ey, P.x - l.p1.x, P.y - l.p1.y)) / std::sqrt(len2);
    if (d <= GEO_TOL) ++onEdges;
    return false;
  };
  const EdgeGrid& g = Grid();
  if (g.used) {
    bool atEnd = false;
    // P's own cell is enough, because edges were filed with a margin wider than the tolerance used
    // here.
    const int cx = CellX(P.x), cy = CellY(P.y);
    ForEdgesInCells(cx, cx, cy, cy, [&](int i) {
      // The visit cannot be stopped from inside, so the result is remembered and later edges are
      // skipped.
      if (!atEnd && onLine(m_lines[static_cast<std::size_t>(i)])) atEnd = true;
    });
    if (atEnd) return 2;
  } else {
    for (const tagBLINE& l : m_lines)
      if (onLine(l)) return 2;
  }
  for (const tagBCIRC& a : m_arcs) {
    const double d = std::hypot(P.x - a.cx, P.y - a.cy);
    if (std::fabs(d - a.r) > GEO_TOL) continue;
    bool nearEnd = false;
    // A zero radius has no usable angle, and 360 then lets any angle pass.
    const double angTol = a.r > 0 ? GEO_TOL / a.r * GEO_DEG_PER_RAD : 360.0;
    if (InSweep(a, GeoAtan2Deg(P.y - a.cy, P.x - a.cx), angTol, 0, &nearEnd)) return 2;
  }
  if (onEdges & 1) return 2;

  const double L = RayLength();
  const double scale = Extent();
  const double tol = 1e-9 * scale;
  // Crossings of the ray from P at angle deg; *unsure when a crossing lies
  // at an edge's end, along an edge or where the ray touches an arc.
  auto ray = [&](double deg, bool* unsure) {
    const Vec u = UnitOf(deg);
    int count = 0;
    *unsure = false;
    auto lineCross = [&](const tagBLINE& e) {
      const double wx1 = e.p1.x - P.x, wy1 = e.p1.y - P.y;
      const double wx2 = e.p2.x - P.x, wy2 = e.p2.y - P.y;
      const double d1 = Cross(u.x, u.y, wx1, wy1), d2 = Cross(u.x, u.y, wx2, wy2);
      const double ta = u.x * wx1 + u.y * wy1, tb = u.x * wx2 + u.y * wy2;
      if (std::fabs(d1) <= tol && std::fabs(d2) <= tol) {
        // Along the ray: this direction cannot decide.
        if (std::max(ta, tb) >= -tol) *unsure = true;
        return;
      }
      // The same half-open rule as in CollectHits: a ray through a vertex counts an edge just when
      // its ends fall on different sides.
      if ((d1 > 0) == (d2 > 0)) return;
      const double t = ta + (tb - ta) * (d1 / (d1 - d2));
      if (t < -tol || t > L) return;
      ++count;
    };
    // The rays along the axes visit one row or column of the grid: to the
    // right of P (0 degrees) or below it (-90).
    if (g.used && deg == 0.0) {
      const int cy = CellY(P.y);
      ForEdgesInCells(CellX(P.x - g.margin), g.nx - 1, cy, cy,
                      [&](int i) { lineCross(m_lines[static_cast<std::size_t>(i)]); });
    } else if (g.used && deg == -90.0) {
      const int cx = CellX(P.x);
      ForEdgesInCells(cx, cx, 0, CellY(P.y + g.margin),
                      [&](int i) { lineCross(m_lines[static_cast<std::size_t>(i)]); });
    } else {
      for (const tagBLINE& e : m_lines) lineCross(e);
    }
    for (const tagBCIRC& a : m_arcs) {
      const double cx = a.cx - P.x, cy = a.cy - P.y;
      const double tc = cx * u.x + cy * u.y, d = Cross(u.x, u.y, cx, cy);
      const double h2 = a.r * a.r - d * d;
      // A ray that touches the arc may count as no crossing or as two, so this direction is given
      // up.
      if (std::fabs(std::fabs(d) - a.r) <= tol) {
        *unsure = true;
        continue;
      }
      if (h2 <= 0) continue;
      const double h = std::sqrt(h2);
      const double angTol = tol / a.r * GEO_DEG_PER_RAD;
      for (double t : {tc - h, tc + h}) {
        if (t < -tol || t > L) continue;
        bool nearEnd = false;
        const double px = P.x + u.x * t - a.cx, py = P.y + u.y * t - a.cy;
        if (!InSweep(a, GeoAtan2Deg(py, px), angTol, angTol, &nearEnd)) continue;
        if (nearEnd) *unsure = true;
        ++count;
      }
    }
    return count;
  };
  // Two rays at right angles must both be sure and agree on the parity. Otherwise the pair is
  // turned by 18 degrees, from 0 and -90 to 18 and -72 and so on, to get away from the vertex or
  // edge in the way.
  for (int attempt = 0; attempt < 6; ++attempt) {
    const double deg = 18.0 * attempt;
    bool unsureA = false, unsureB = false;
    const int a = ray(deg, &unsureA) & 1;
    const int b = ray(deg - 90.0, &unsureB) & 1;
    if (!unsureA && !unsureB && a == b) return a;
  }
  return -1;
}

// A point on the outline counts as in; one that could not be decided counts as out.
bool HatchEngine::IsPointInOutline(const tagBPOINT* pt) const {
  return LocatePointInOutline(pt) >= 1;
}

// ---- pattern --------------------------------------------------------------------------------

bool HatchEngine::AlignHatchLine(tagBLINE* line, double pitch) const {
  // Shifts the line sideways by whole pitches until it meets the outline, and returns false,
  // leaving it unchanged, when no line of the family does. With the outline 12 to 30 to its left
  // and pitch 5, k is 3 and the line moves by 15; an outline from 12 to 13 falls between two
  // lines.
  const double dx = line->p2.x - line->p1.x, dy = line->p2.y - line->p1.y;
  const double len = std::hypot(dx, dy);
  if (!(len > 0) || m_refs.empty()) return false;
  const double nx = -dy / len, ny = dx / len;
  double lo = 0, hi = 0;
  ProjectExtent(nx, ny, &lo, &hi);
  const double base = line->p1.x * nx + line->p1.y * ny;
  lo -= base;
  hi -= base;
  const double tol = 1e-9 * Extent();
  if (lo <= tol && hi >= -tol) return true;
  if (!(pitch > 0) || !std::isfinite(pitch)) return false;
  const double k = lo > 0 ? std::ceil((lo - tol) / pitch) : std::floor((hi + tol) / pitch);
  const double d = k * pitch;
  if (d < lo - tol || d > hi + tol) return false;
  line->p1 = {line->p1.x + nx * d, line->p1.y + ny * d};
  line->p2 = {line->p2.x + nx * d, line->p2.y + ny * d};
  return true;
}

// False means an output refused the piece, and it travels up to stop the whole fill. An unset
// callback or a null context counts as success.
bool HatchEngine::EmitRun(int mode, const tagBPOINT& p, const tagBPOINT& q, DrawContext* dc,
                          const tagBLINE& probe, double bound) {
  switch (mode) {
    case HATCH_OUT_SCAN_UP:
    case HATCH_OUT_DRAW:
      if (dc) DcDrawSegment(p.x, p.y, q.x, q.y, dc);
      return true;
    case HATCH_OUT_LINES:
      return !out.addLine || out.addLine(p, q);
    case HATCH_OUT_REGION_A:
    case HATCH_OUT_REGION_B:
      return !out.region || out.region(mode - HATCH_OUT_REGION_A, p, q, probe, 0.0);
    case HATCH_OUT_REGION_JOINTS:
      return !out.region || out.region(2, p, q, probe, bound);
    case HATCH_OUT_EXPORT:
      return !out.exportSegment || out.exportSegment(p, q);
    default:
      return true;
  }
}

// Cuts the run p..q into dashes whose places are measured from dashOrigin, not from p, so dashes
// on separate runs and neighbouring lines stay in step. An unusable dash length draws nothing and
// still returns true.
bool HatchEngine::EmitHatchDashes(int mode, const tagBPOINT& p, const tagBPOINT& q,
                                  const tagBLINE& line, const tagBPOINT& dashOrigin,
                                  double dashLength, DrawContext* dc) {
  const double c = dashLength;
  if (!(c > 0) || !std::isfinite(c)) return true;
  const double dx = line.p2.x - line.p1.x, dy = line.p2.y - line.p1.y;
  const double len = std::hypot(dx, dy);
  if (!(len > 0)) return true;
  const double ux = dx / len, uy = dy / len;
  double tp = p.x * ux + p.y * uy, tq = q.x * ux + q.y * uy;
  tagBPOINT start = p;
  // The run may point against the line's direction; swapping makes tp the lower end, and `at` then
  // measures from that end's real point.
  if (tp > tq) {
    std::swap(tp, tq);
    start = q;
  }
  const double tf = dashOrigin.x * ux + dashOrigin.y * uy;
  auto at = [&](double t) { return tagBPOINT{start.x + ux * (t - tp), start.y + uy * (t - tp)}; };
  // Dash k covers [tf + (2k-1)c, tf + 2kc].
  const double k0 = std::floor((tp - tf) / (2 * c)), k1 = std::ceil((tq - tf) / (2 * c));
  // Limits the number of dashes and refuses numbers so large that adding 1 to k might not change
  // it, which would make the loop endless.
  if (!(k1 - k0 < 4.0 * kHatchMaxScanLines) || !(std::fabs(k0) < 1e15) || !(std::fabs(k1) < 1e15)) {
    Warn("dash pattern too fine");
    return true;
  }
  static const tagBLINE noProbe{};
  for (double k = k0; k <= k1; ++k) {
    const double a = std::max(tp, tf + (2 * k - 1) * c), b = std::min(tq, tf + 2 * k * c);
    if (b - a <= 1e-12 * std::max(1.0, std::fabs(b))) continue;
    if (mode != HATCH_OUT_DRAW && mode != HATCH_OUT_LINES && mode != HATCH_OUT_EXPORT) continue;
    if (!EmitRun(mode, at(a), at(b), dc, noProbe, 0)) return false;
  }
  return true;
}

// One family: lines at `angle`, `pitch` apart, one through `origin`, every
// one that meets the outline (and, drawing into a context, the view).  Side
// 0 runs from the origin's line to the left, side 1 from one pitch to the
// right onward.  -1 when an output failed, 1 when a line had runs, else 0.
int HatchEngine::ScanFamily(int mode, DrawContext* dc, double angle, double pitch,
                            const tagBPOINT& origin, double dashLength, const tagBPOINT* dashOrigin,
                            double bound, bool solidScan, const tagBLINE& probe,
                            double probeBound) {
  (void)bound;
  (void)solidScan;
  // Line k lies k pitches to the left of the line through the origin, so lo and hi below are
  // measured from that line. The pitch must be positive, which callers check through
  // FamilyPitchUsable.
  const Vec u = OrientedUnit(angle);
  const double nx = -u.y, ny = u.x;
  double lo = 0, hi = 0;
  ProjectExtent(nx, ny, &lo, &hi);
  const double base = origin.x * nx + origin.y * ny;
  lo -= base;
  hi -= base;
  if (dc && mode <= HATCH_OUT_DRAW) {
    tagBLINE w;
    if (DcGetWorldClipRect(dc, &w)) {
      // A turned print takes the window's corners through the output
      // transform first.
      const bool turned = env.outputRotation && dc->mapping.screenMode == 0;
      double vlo = 1e300, vhi = -1e300;
      for (double x : {w.p1.x, w.p2.x})
        for (double y : {w.p1.y, w.p2.y}) {
          const tagBPOINT corner{x, y};
          tagBPOINT c = corner;
          if (turned) GeoMatrixApplyTo(&env.outputTransform, &corner, &c);
          const double d = c.x * nx + c.y * ny - base;
          vlo = std::min(vlo, d);
          vhi = std::max(vhi, d);
        }
      // The lines needed are those that cross both the outline and the view, so the two ranges are
      // intersected; no overlap leaves lo above hi.
      lo = std::max(lo, vlo);
      hi = std::min(hi, vhi);
    }
  }
  if (!std::isfinite(lo) || !std::isfinite(hi) || !(lo <= hi)) return 0;
  const double tol = 1e-9 * Extent();
  // An outline from 12 to 47 with pitch 10 gives kmin = 2 and kmax = 4, the lines at 20, 30 and
  // 40. The small tolerance keeps a line that runs exactly along the border.
  double kmin = std::ceil((lo - tol) / pitch), kmax = std::floor((hi + tol) / pitch);
  if (!(kmin <= kmax)) return 0;
  // Line numbers beyond what a double counts exactly would never advance.
  if (std::fabs(kmin) > 1e15 || std::fabs(kmax) > 1e15) {
    Warn("hatch lines too far from the origin; family skipped");
    return 0;
  }
  if (kmax - kmin + 1 > kHatchMaxScanLines) {
    Warn("hatch family cut off at " + std::to_string(kHatchMaxScanLines) + " lines");
    kmax = kmin + kHatchMaxScanLines - 1;
  }
  // The line spans the outline along its direction.
  double ulo = 1e300, uhi = -1e300;
  ProjectExtent(u.x, u.y, &ulo, &uhi);
  // Lengthens the scan line past the outline by 1 percent, at least 1, at both ends.
  // ClipHatchScanLine needs both ends outside.
  const double margin = std::max(1.0, 0.01 * (uhi - ulo));
  const double ob = origin.x * u.x + origin.y * u.y;
  ulo = ulo - ob - margin;
  uhi = uhi - ob + margin;
  // Scanning starts at the origin's line if it is in range, otherwise at the nearest one that is.
  // With kmin = 2 it starts at 2, and the downward loop has nothing to do.
  const double k0 = std::clamp(0.0, kmin, kmax);
  int result = 0;
  auto scan = [&](double k) {
    const double d = k * pitch;
    const tagBPOINT b{origin.x + nx * d, origin.y + ny * d};
    const tagBLINE s{{b.x + u.x * ulo, b.y + u.y * ulo}, {b.x + u.x * uhi, b.y + u.y * uhi}};
    const int last = ClipHatchScanLine(&s);
    if (last <= 0) return true;
    result = 1;
    // A copy, so that an output callback that clips with this engine does not change the runs
    // under the loop.
    const std::vector<tagBPOINT> runs = m_points;
    for (int j = 0; j + 1 <= last; j += 2) {
      const tagBPOINT& p = runs[static_cast<std::size_t>(j)];
      const tagBPOINT& q = runs[static_cast<std::size_t>(j) + 1];
      const bool ok =
          dashLength != 0
              ? EmitHatchDashes(mode, p, q, s, dashOrigin ? *dashOrigin : origin, dashLength, dc)
              : EmitRun(mode, p, q, dc, probe, probeBound);
      if (!ok) return false;
    }
    return true;
  };
  const bool region = mode >= HATCH_OUT_REGION_A && mode <= HATCH_OUT_REGION_JOINTS;
  // Region output is told 1 before the lines from k0 upward and 2 before those below it, even if
  // no line follows.
  if (region && out.regionSide) out.regionSide(1, mode == HATCH_OUT_REGION_JOINTS);
  for (double k = k0; k <= kmax; ++k)
    if (!scan(k)) return -1;
  if (region && out.regionSide) out.regionSide(2, false);
  for (double k = k0 - 1; k >= kmin; --k)
    if (!scan(k)) return -1;
  return result;
}

// Works out the angles and pitches of the pattern's families and scans them in turn. False means
// that an output failed, or, in modes other than HATCH_OUT_LINES, that the outline is empty or a
// chosen origin puts a family wholly off it. A kind out of range throws.
bool HatchEngine::FillHatchPattern(int mode, int kind, DrawContext* dc, bool originGiven,
                                   const tagBPOINT* origin, const double pitch[2], double angle) {
  if (kind < 0 || kind >= HATCH_KIND_COUNT) throw std::invalid_argument("hatch pattern kind");
  if (m_refs.empty()) return mode == HATCH_OUT_LINES;
  if (!m_buffers) AllocHatchRegionBuffers();
  const int families = kFamilies[kind];
  double p[2] = {pitch[0], pitch[1]};
  const tagBPOINT o = origin ? *origin : tagBPOINT{0, 0};
  const bool printing = dc && dc->mapping.screenMode == 0;
  const double pixel = dc ? DcDeviceToWorldLength(dc, 1) : 0.0;
  auto pixels = [&](double v) { return dc ? DcWorldToDeviceLengthExact(dc, v) : 1e300; };
  double first = 0, second = 0;
  // first and second are the directions of the two families; a diagonal pattern with angle 15 has
  // its lines at 60 degrees.
  switch (kind) {
    case HATCH_KIND_VERTICAL:
    case HATCH_KIND_BRICK_V:
      first = angle + 90;
      second = angle;
      break;
    case HATCH_KIND_DIAGONAL:
    case HATCH_KIND_RC:
    case HATCH_KIND_ALC:
      first = angle + 45;
      second = angle;
      break;
    default:
      first = angle;
      second = angle + 90;
      break;
  }
  // Finer than a device pixel: plain lines one pixel apart at most.
  bool dense = false;
  if (dc) {
    if (pixels(p[0]) <= 1) {
      // The second pitch matters for grids and bricks. For RC and ALC it is the spacing inside a
      // group, so just the first is tested.
      dense = true;
    } else if (families > 1 && kind != HATCH_KIND_RC && kind != HATCH_KIND_ALC &&
               pixels(p[1]) <= 1) {
      dense = true;
    }
  }
  const bool solid = kind == HATCH_KIND_SCREEN && p[0] == 0;
  // Both cases are drawn as parallel lines starting at angle 0, which is why this comes before the
  // dot screen test. families still holds the count of the original kind, so a dense grid gets two
  // passes, at 0 and at `angle`.
  if (dense || solid) {
    kind = HATCH_KIND_PARALLEL;
    first = 0;
    second = angle;
  }
  if (kind == HATCH_KIND_SCREEN) return DrawHatchDotScreen(dc, p[0]);

  tagBLINE probe{};
  double probeBound = 0;
  if (mode == HATCH_OUT_REGION_JOINTS) {
    // The joints need a reference line along the courses; probeBound passes on the pitch between
    // joints.
    probe = out.probeLine ? out.probeLine(GeoNormalizeAngle(first)) : tagBLINE{};
    probeBound = p[1];
  }
  // With a chosen origin, a family none of whose lines meets the outline
  // draws nothing.
  auto meets = [&](double deg, double step) {
    if (!originGiven) return true;
    const Vec u = UnitOf(deg);
    tagBLINE l{o, {o.x + u.x, o.y + u.y}};
    return AlignHatchLine(&l, step);
  };
  auto usable = [&](double step) {
    if (FamilyPitchUsable(step)) return true;
    Warn("hatch pitch too small for the outline; family skipped");
    return false;
  };
  if (kind <= HATCH_KIND_GRID) {
    const int n = dense ? std::max(families, 1) : families;
    for (int i = 0; i < n; ++i) {
      const double deg = GeoNormalizeAngle(i == 0 ? first : second);
      double step = p[i];
      tagBPOINT from = o;
      int fmode = mode;
      // Pitch 0 asks for a solid fill: one pixel apart on the screen, env.printShadingPitch in
      // print. Export gives no lines for it, and without a context the step stays 0 and usable()
      // refuses it.
      if (i == 0 && step == 0) {
        if (dc) {
          step = printing ? env.printShadingPitch : pixel;
        } else if (mode == HATCH_OUT_EXPORT) {
          return true;
        }
      }
      if (dense && dc) step = std::max(step, pixel);
      if (solid && dc && mode == HATCH_OUT_DRAW && i == 0) {
        // The solid fill: horizontal lines up the visible part of the box.
        tagBPOINT bl, tr;
        GetHatchOutlineBounds(&bl, &tr);
        // Lines on device rows, so that no row is skipped or drawn twice.
        from = {bl.x, printing ? bl.y : DcDeviceToWorldY(dc, DcWorldToDeviceY(dc, bl.y))};
        fmode = HATCH_OUT_SCAN_UP;
      }
      if (!meets(deg, step)) return mode == HATCH_OUT_LINES;
      // A family that is too fine is left out, but the next one is still tried.
      if (!usable(step)) continue;
      if (ScanFamily(fmode, dc, deg, step, from, 0, nullptr, 0, fmode == HATCH_OUT_SCAN_UP, probe,
                     probeBound) < 0)
        return false;
    }
    return true;
  }
  if (kind == HATCH_KIND_BRICK_H || kind == HATCH_KIND_BRICK_V) {
    // c is the distance between courses, b the distance between joints. The joints are full lines
    // cut into dashes of length c with gaps of length c, so one scan fills every other course.
    const double c = p[0], b = p[1];
    const double a1 = GeoNormalizeAngle(first), a2 = GeoNormalizeAngle(second);
    if (!meets(a1, c) || !meets(a2, b)) return mode == HATCH_OUT_LINES;
    bool ok = true;
    if (usable(c))
      ok = ScanFamily(mode, dc, a1, c, o, 0, nullptr, 0, false, probe, probeBound) >= 0;
    if (ok && usable(b) && FamilyPitchUsable(c)) {
      ok = ScanFamily(mode, dc, a2, b, o, c, &o, 0, false, probe, probeBound) >= 0;
      if (ok) {
        // The joints of the courses in between, half a brick along.
        const Vec u = OrientedUnit(a2);
        const tagBPOINT o2{o.x - u.y * b / 2, o.y + u.x * b / 2};
        // Moving the dash origin back by one course puts these dashes in the gaps of the first
        // set. With c = 10 and b = 20 the first joints cover 10 to 20 along the line, these cover
        // 0 to 10, shifted sideways by 10. The direction must come from OrientedUnit, as in
        // ScanFamily, for both shifts to match the scan.
        const tagBPOINT d2{o.x - u.x * c, o.y - u.y * c};
        ok = ScanFamily(mode, dc, a2, b, o2, c, &d2, 0, false, probe, probeBound) >= 0;
      }
    }
    return ok;
  }
  // RC: groups of three lines, ALC: groups of two.
  const int lines = kind == HATCH_KIND_RC ? 3 : 2;
  // p[0] is the gap between groups and p[1] the spacing inside one. For RC with 30 and 5 the
  // period is 40: lines at 0, 5 and 10, then again from 40. Each line of the group is scanned as
  // its own family.
  const double period = p[0] + (lines - 1) * p[1];
  const double a1 = GeoNormalizeAngle(first);
  if (!meets(a1, period)) return mode == HATCH_OUT_LINES;
  if (!usable(period)) return true;
  const Vec u = OrientedUnit(a1);
  for (int j = 0; j < lines; ++j) {
    // With no spacing the lines of a group would coincide, so one is enough.
    if (j > 0 && !(std::fabs(p[1]) > 0)) break;
    const tagBPOINT oj{o.x - u.y * p[1] * j, o.y + u.x * p[1] * j};
    if (ScanFamily(mode, dc, a1, period, oj, 0, nullptr, 0, false, probe, probeBound) < 0)
      return false;
  }
  return true;
}

// Without a context the dots go to out.exportPoint. True is returned even when nothing is drawn,
// as for a printer that cannot blit.
bool HatchEngine::DrawHatchDotScreen(DrawContext* dc, double pitch) {
  const bool printing = !dc || dc->mapping.screenMode == 0;
  if (dc && printing && !env.printerCanBlit) return true;
  if (!FamilyPitchUsable(pitch)) {
    Warn("dot pitch too small for the outline");
    return true;
  }
  // Dots sit h apart in x and y along falling 45-degree lines, and each next line is moved by (h,
  // h). The result is rows of dots one pitch apart, with every second row shifted by half a pitch.
  const double h = pitch / 2;
  tagBPOINT bl, tr;
  GetHatchOutlineBounds(&bl, &tr);
  tagBLINE w;
  if (dc) {
    DcGetWorldClipRect(dc, &w);
  } else {
    // The paper, widened to the outline.
    w.p1 = {std::min({env.paper.p1.x, env.paper.p2.x, bl.x}),
            std::min({env.paper.p1.y, env.paper.p2.y, bl.y})};
    w.p2 = {std::max({env.paper.p1.x, env.paper.p2.x, tr.x}),
            std::max({env.paper.p1.y, env.paper.p2.y, tr.y})};
  }
  tagBPOINT s = w.p1;
  if (!(w.p1.x > bl.x || w.p1.y > bl.y)) {
    // On the 45-degree line through the window's corner, as near the box's
    // lower-left corner as whole pitches allow.
    const double t = ((bl.x - w.p1.x) + (bl.y - w.p1.y)) / 2;  // crossing with the -45 line
    const double dist = t * std::sqrt(2.0);
    // With pitch 2, the window corner at (0, 0) and the box corner at (10, 10), the diagonal
    // distance 14.14 holds 7 pitches, so the start is at about (9.9, 9.9).
    const double steps = std::floor(dist / pitch) * pitch / std::sqrt(2.0);
    s = {w.p1.x + steps, w.p1.y + steps};
  }
  tagBPOINT e = w.p2;
  if (!printing) e = {std::min(w.p2.x, tr.x), std::min(w.p2.y, tr.y)};
  // If adding h no longer changes a coordinate, the loops below would never advance.
  if (!std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(e.x) || !std::isfinite(e.y) ||
      s.x + h == s.x || s.y + h == s.y)
    return true;
  const double L = RayLength();
  const double r = L / std::sqrt(2.0);
  long long lines = 0;
  long long dots = 0;
  // The loop goes on while either coordinate is within its limit, because a slanting line whose
  // middle is past one limit can still cross the area.
  for (tagBPOINT c = s; c.x <= e.x || c.y <= e.y; c = {c.x + h, c.y + h}) {
    if (++lines > kHatchMaxScanLines) {
      Warn("dot screen cut off");
      break;
    }
    const tagBLINE line{{c.x - r, c.y + r}, {c.x + r, c.y - r}};
    // The runs are read straight from m_points here, so out.exportPoint must not clip with this
    // same engine.
    const int last = ClipHatchScanLine(&line);
    for (int j = 0; j + 1 <= last; j += 2) {
      const tagBPOINT& p = m_points[static_cast<std::size_t>(j)];
      const tagBPOINT& q = m_points[static_cast<std::size_t>(j) + 1];
      // Picks the first dot at or after the start of the run. A dot exactly on the run's end is
      // left out by the strict test below, so runs that meet there do not draw it twice.
      const double kFirst = std::ceil((p.x - c.x) / h);
      if (!(std::fabs(kFirst) < 1e15)) continue;
      for (double k = kFirst;; ++k) {
        const tagBPOINT dot{c.x + k * h, c.y - k * h};
        if (!(dot.x < q.x)) break;
        if (++dots > 20LL * kHatchMaxScanLines) {
          Warn("dot screen cut off");
          return true;
        }
        if (dc) DcDrawPoint(&dot, dc);
        else if (out.exportPoint) out.exportPoint(dot);
      }
    }
    if (c.x > e.x + 4 * L || c.y > e.y + 4 * L) break;
  }
  return true;
}

}  // namespace tv

namespace tv {

// Gives 1 for a point inside or on the hatch's outline, 0 for one outside or undecided, and -1
// when there is no usable outline. Checking the range first keeps BuildHatchOutline from throwing
// on a hatch whose elements run past the table.
int HatchRegionLocate(const CDrawDoc& doc, int hatchIndex, const tagBPOINT& pt) {
  const tagFIGHATCH* h = doc.m_Hatches.Find(hatchIndex);
  if (!h) return -1;
  int first = 0, end = 0;
  if (!HatchRangeOf(*h, doc, &first, &end) || end - first != h->edgeCount) return -1;
  HatchEngine engine;
  if (engine.BuildHatchOutline(first, doc, end - first, 0) <= 0) return -1;
  return engine.IsPointInOutline(&pt) ? 1 : 0;
}

}  // namespace tv

namespace tv {

// Returns 1 when the line was stored and 0 when not. The undo record is written after the append
// has succeeded, as it needs the new index.
int AddHatchPatternLine(CDrawDoc& doc, const tagFIGHATCH& hatch, int groupLink, const tagBPOINT& p,
                        const tagBPOINT& q) {
  tagFIGLINE line;
  FigInitLine(&line);
  FigAssignAttrsTo(&hatch.head, &line.head);
  // Set after the attributes are copied, so that the caller's link is the one that stays.
  line.head.link = groupLink;
  line.line = {p, q};
  const int index = doc.AppendLine(&line);
  if (index < 0) return 0;
  doc.AddUndoRecord(FIG_LINE, index, UNDO_ADDED);
  return 1;
}

// Copies the hatch's whole head, link included, and writes no undo record, unlike
// AddHatchPatternLine. It returns the new line's index, or -1.
int AddHatchExportSegment(CDrawDoc& doc, const tagFIGHATCH& hatch, const tagBPOINT& p,
                          const tagBPOINT& q) {
  tagFIGLINE line;
  FigInitLine(&line);
  line.head = hatch.head;
  line.line = {p, q};
  const int index = doc.AppendLine(&line);
  return index < 0 ? -1 : index;
}

// Appends the hatch's pattern lines to *lines without clearing it first. The result is true in all
// cases, so a caller must look at *lines to learn whether anything was found. Solid fills and dot
// screens add nothing, because export skips pitch 0 and no exportPoint is set.
bool HatchPatternLines(CDrawDoc& doc, int index, std::vector<tagBLINE>* lines) {
  const tagFIGHATCH* found = doc.m_Hatches.Find(index);
  if (!found) return true;
  const tagFIGHATCH h = *found;
  if (h.pattern >= HATCH_KIND_COUNT) return true;
  HatchEngine engine;
  if (engine.BuildHatchOutlineAt(doc, index, 0) <= 0 || !engine.AllocHatchRegionBuffers()) {
    engine.ClearHatchEdges();
    return true;
  }
  tagBPOINT lo, hi;
  engine.GetHatchOutlineBounds(&lo, &hi);
  engine.env.paper = {lo, hi};
  // A 10 by 5 outline gives 61; RayLength takes the larger of this and its own estimate.
  engine.env.longLine = 4.0 * (std::fabs(hi.x - lo.x) + std::fabs(hi.y - lo.y)) + 1.0;
  engine.out.exportSegment = [lines](const tagBPOINT& p, const tagBPOINT& q) {
    lines->push_back({p, q});
    return true;
  };
  const double pitch[2] = {h.param1, h.param2};
  try {
    engine.FillHatchPattern(HATCH_OUT_EXPORT, h.pattern, nullptr, h.refMode != 0, &h.ref, pitch,
                            h.angle);
  } catch (const std::invalid_argument&) {
  }
  engine.ClearHatchEdges();
  return true;
}

}  // namespace tv
