// The spatial index of picking and snapping, and the document's change
// counter and change list it follows.

#include "cad/model/fig_index.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <system_error>

#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_points.h"
#include "cad/model/line_view.h"
#include "platform/large_block.h"

namespace tv {

// ---- the document's change counter ------------------------------------------------------

namespace {

template <class T>
std::uint64_t MixSize(std::uint64_t h, const CFigStore<T>& s) {
  h ^= static_cast<std::uint64_t>(s.Size()) * 2 + static_cast<std::uint64_t>(s.Count()) * 7;
  return h * 0x100000001b3ull + 0x9e3779b97f4a7c15ull;
}

}  // namespace

std::uint64_t CDrawDoc::ChangeCounter() const {
  // Appends show as a change of the store sizes.
  std::uint64_t h = 0;
  h = MixSize(h, m_Lines);
  h = MixSize(h, m_Polylines);
  h = MixSize(h, m_Circles);
  h = MixSize(h, m_Ellipses);
  h = MixSize(h, m_Marks);
  h = MixSize(h, m_Texts);
  h = MixSize(h, m_Dims);
  h = MixSize(h, m_AngDims);
  h = MixSize(h, m_Leaders);
  h = MixSize(h, m_Balloons);
  h = MixSize(h, m_Hatches);
  h = MixSize(h, m_HatchEdges);
  h = MixSize(h, m_Curves);
  h = MixSize(h, m_TextFormats);
  if (h != m_nChangeSizes) {
    m_nChangeSizes = h;
    ++m_nChangeCounter;
  }
  return m_nChangeCounter;
}

// ---- boxes ------------------------------------------------------------------------------

namespace {

using Box = FigSpatialIndex::Box;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kMaxCellsPerBox = 64;
constexpr long long kMaxQueryCells = 4096;
// Slack beyond the query radius: the exact tests allow up to
// GEO_ONLINE_TOL more on some edges.
constexpr double kSlack = 0.02;

constexpr int kKindBits[12] = {FIG_LINE,   FIG_POLYLINE, FIG_CIRCLE, FIG_ELLIPSE,
                               FIG_POINT,  FIG_TEXT,     FIG_DIM,    FIG_ANGDIM,
                               FIG_LEADER, FIG_BALLOON,  FIG_HATCH,  FIG_CURVE};

int SlotOf(int kind) {
  for (int i = 0; i < 12; ++i)
    if (kKindBits[i] == kind) return i;
  return -1;
}

bool ShowsText(int slot) {
  const int k = kKindBits[slot];
  return k == FIG_TEXT || k == FIG_DIM || k == FIG_ANGDIM || k == FIG_LEADER || k == FIG_BALLOON;
}

int StoreCount(const CDrawDoc& d, int slot) { return FigStoreCount(d, kKindBits[slot]); }

}  // namespace

int FigStoreCount(const CDrawDoc& d, int kind) {
  switch (kind) {
    case FIG_LINE:  // the free lines; segments are found through their polylines
      return d.m_Lines.Count();
    case FIG_POLYLINE:
      return d.m_Polylines.Count();
    case FIG_CIRCLE:
      return d.m_Circles.Count();
    case FIG_ELLIPSE:
      return d.m_Ellipses.Count();
    case FIG_POINT:
      return d.m_Marks.Count();
    case FIG_TEXT:
      return d.m_Texts.Count();
    case FIG_DIM:
      return d.m_Dims.Count();
    case FIG_ANGDIM:
      return d.m_AngDims.Count();
    case FIG_LEADER:
      return d.m_Leaders.Count();
    case FIG_BALLOON:
      return d.m_Balloons.Count();
    case FIG_HATCH:
      return d.m_Hatches.Count();
    case FIG_CURVE:
      return d.m_Curves.Count();
    default:
      return 0;
  }
}

namespace {

// A box under construction: empty until a point is added; any coordinate
// that is not finite makes it the box every query meets.
struct BoxBuilder {
  Box b{kInf, kInf, -kInf, -kInf};
  bool any = false;
  void Add(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) {
      any = true;
      return;
    }
    b.x0 = std::min(b.x0, x);
    b.y0 = std::min(b.y0, y);
    b.x1 = std::max(b.x1, x);
    b.y1 = std::max(b.y1, y);
  }
  void Add(const tagBPOINT& p) { Add(p.x, p.y); }
  void Add(const tagBLINE& l) {
    Add(l.p1);
    Add(l.p2);
  }
  // The whole circle of an arc.
  void AddCircle(const tagBCIRC& c) {
    const double r = std::fabs(c.r);
    Add(c.cx - r, c.cy - r);
    Add(c.cx + r, c.cy + r);
  }
  // Only chains of two points or more can be near anything.
  template <class Points>
  void AddChain(const Points& pts, std::int32_t count) {
    const std::size_t n = FigArrayCount(count, pts);
    if (n < 2) return;
    for (std::size_t i = 0; i < n; ++i) Add(pts[i]);
  }
  // The box of the whole ellipse, on which every point of its outline lies,
  // with room for rounding: an outline made on demand need not be made
  // for it.
  void AddEllipse(const tagFIGELLIPSE& e) {
    double hx = 0, hy = 0;
    EllipseHalfExtents(e, &hx, &hy);
    Add(e.arc.cx - hx, e.arc.cy - hy);
    Add(e.arc.cx + hx, e.arc.cy + hy);
  }
  void AddFrame(const CDrawDoc& d, const tagTEXTATTR& attr) {
    tagBPOINT f[5];
    d.TextMetrics().GetFrame(d, &attr, f);
    for (const tagBPOINT& p : f) Add(p);
  }
  void AddDimCore(const CDrawDoc& d, const tagFIGDIMCORE& c) {
    Add(c.extLine[0]);
    Add(c.extLine[1]);
    if (c.textKind != DIM_TEXT_NONE) AddFrame(d, c.text);
  }
  Box Done() const { return any ? Box{-kInf, -kInf, kInf, kInf} : b; }
};

// The region of a hatch: its outline elements, arcs as whole circles; the
// box every query meets when the outline cannot be built (the search ends
// there, so it must be visited).
Box HatchBox(const CDrawDoc& d, const tagFIGHATCH& h) {
  BoxBuilder bb;
  const int nEdges = d.m_HatchEdges.Count();
  const long long end = static_cast<long long>(h.firstEdge) + h.edgeCount;
  if (h.edgeCount <= 0 || h.firstEdge < 0 || end > nEdges) {
    bb.any = true;
    return bb.Done();
  }
  bool vertex = false;
  for (long long i = h.firstEdge; i < end; ++i) {
    const tagHATCHEDGE& e = d.m_HatchEdges[static_cast<int>(i)];
    if (e.kind == HATCHEDGE_VERTEX) vertex = true;
    bb.Add(e.x, e.y);
  }
  if (!vertex || bb.any) {
    bb.any = true;
    return bb.Done();
  }
  // An arc's radius is the distance from its centre to a vertex of the
  // outline, at most the farthest corner of the elements' box.
  const Box all = bb.b;
  for (long long i = h.firstEdge; i < end; ++i) {
    const tagHATCHEDGE& e = d.m_HatchEdges[static_cast<int>(i)];
    if (e.kind == HATCHEDGE_VERTEX) continue;
    const double dx = std::max(std::fabs(e.x - all.x0), std::fabs(e.x - all.x1));
    const double dy = std::max(std::fabs(e.y - all.y0), std::fabs(e.y - all.y1));
    const double r = std::hypot(dx, dy);
    bb.Add(e.x - r, e.y - r);
    bb.Add(e.x + r, e.y + r);
  }
  return bb.Done();
}

Box BoxOf(const CDrawDoc& d, int slot, int i) {
  BoxBuilder bb;
  switch (kKindBits[slot]) {
    case FIG_LINE:
      bb.Add(d.m_Lines[i].line);
      break;
    case FIG_POLYLINE: {
      const tagFIGPOLY& p = d.m_Polylines[i];
      bb.AddChain(p.points, p.nPoints);
      break;
    }
    case FIG_CIRCLE:
      bb.AddCircle(d.m_Circles[i].circ);
      break;
    case FIG_ELLIPSE: {
      const tagFIGELLIPSE& e = d.m_Ellipses[i];
      if (e.outlineOnDemand && e.nPoints > 0) bb.AddEllipse(e);
      else bb.AddChain(e.points, e.nPoints);
      break;
    }
    case FIG_POINT:
      bb.Add(d.m_Marks[i].pos);
      break;
    case FIG_TEXT:
      bb.AddFrame(d, d.m_Texts[i].attr);
      break;
    case FIG_DIM: {
      const tagFIGDIM& m = d.m_Dims[i];
      bb.Add(m.dimLine);
      bb.AddDimCore(d, m);
      break;
    }
    case FIG_ANGDIM: {
      const tagFIGANGDIM& m = d.m_AngDims[i];
      bb.AddCircle(m.dimArc);
      bb.AddDimCore(d, m);
      break;
    }
    case FIG_LEADER: {
      const tagFIGLEADER& l = d.m_Leaders[i];
      bb.AddChain(l.vertices, l.vertexCount);
      if (l.hasText) bb.AddFrame(d, l.text);
      break;
    }
    case FIG_BALLOON: {
      const tagFIGBALLOON& b = d.m_Balloons[i];
      bb.AddCircle(b.balloon);
      bb.AddChain(b.vertices, b.vertexCount);
      bb.AddFrame(d, b.text);
      break;
    }
    case FIG_HATCH:
      return HatchBox(d, d.m_Hatches[i]);
    case FIG_CURVE: {
      const tagFIGCURVE& c = d.m_Curves[i];
      bb.AddChain(c.computed, c.nComputed);
      break;
    }
    default:
      break;
  }
  return bb.Done();
}

// Calls f(i, box) for the records 0 .. n-1 of a kind, in order: the boxes
// of the lines and circles (the largest stores) are made in the loop
// itself, as BoxOf makes them; the others' by BoxOf.
template <class F>
void ForEachBox(const CDrawDoc& d, int slot, int n, F&& f) {
  switch (kKindBits[slot]) {
    case FIG_LINE:
      for (int i = 0; i < n; ++i) {
        BoxBuilder bb;
        bb.Add(d.m_Lines[i].line);
        f(i, bb.Done());
      }
      return;
    case FIG_CIRCLE:
      for (int i = 0; i < n; ++i) {
        BoxBuilder bb;
        bb.AddCircle(d.m_Circles[i].circ);
        f(i, bb.Done());
      }
      return;
    default:
      for (int i = 0; i < n; ++i) f(i, BoxOf(d, slot, i));
      return;
  }
}

// The float next to f (not NaN) towards minus infinity (down) or plus
// infinity, the one std::nextafter gives, made without the library call:
// the build takes it for most boxes, each time it makes them.
float FigIndexFloatStep(float f, bool down) {
  constexpr float kInfF = std::numeric_limits<float>::infinity();
  if (f == (down ? -kInfF : kInfF)) return f;
  if (f == 0)
    return down ? -std::numeric_limits<float>::denorm_min()
                : std::numeric_limits<float>::denorm_min();
  // Away from zero when the step goes the way of the sign, else towards it.
  auto bits = std::bit_cast<std::uint32_t>(f);
  if ((f < 0) == down) ++bits;
  else --bits;
  return std::bit_cast<float>(bits);
}

// The float at or below v, and at or above v (infinities stay; NaN is not
// given: the builder turns it into the box every query meets).
float FloatBelow(double v) {
  float f = static_cast<float>(v);
  if (static_cast<double>(f) > v) f = FigIndexFloatStep(f, true);
  return f;
}
float FloatAbove(double v) {
  float f = static_cast<float>(v);
  if (static_cast<double>(f) < v) f = FigIndexFloatStep(f, false);
  return f;
}

// A box in single precision, widened outward: what the grid is laid out by
// and what the records checked by their boxes keep.
struct FloatBox {
  float x0, y0, x1, y1;
};
FloatBox ToFloat(const Box& b) {
  return {FloatBelow(b.x0), FloatBelow(b.y0), FloatAbove(b.x1), FloatAbove(b.y1)};
}
Box FromFloat(const FloatBox& b) { return {b.x0, b.y0, b.x1, b.y1}; }

bool IsEmpty(const Box& b) { return !(b.x0 <= b.x1 && b.y0 <= b.y1); }

bool IsFinite(const Box& b) {
  return std::isfinite(b.x0) && std::isfinite(b.y0) && std::isfinite(b.x1) && std::isfinite(b.y1);
}
bool Meets(const Box& b, const Box& q) {
  return b.x0 <= q.x1 && b.x1 >= q.x0 && b.y0 <= q.y1 && b.y1 >= q.y0;
}

// The cell of v: floor((v - origin) / cell) clamped to 0 .. count - 1.  The
// quotient is compared before it is rounded: below 1 it is cell 0, from
// count - 1 on the last cell, and in between the conversion rounds it down.
int CellOf(double v, double origin, double cell, int count) {
  const double c = (v - origin) / cell;
  if (!(c > 0)) return 0;  // NaN too
  return c >= count - 1 ? count - 1 : static_cast<int>(c);
}

// What the text frames depend on besides the records: the metrics and the
// text formats.
std::uint64_t TextStamp(const CDrawDoc& d) {
  // Eight bytes at a time: the queries of one mouse move take this many
  // times over.
  std::uint64_t h = reinterpret_cast<std::uintptr_t>(&d.TextMetrics());
  auto word = [&](std::uint64_t w) {
    h ^= w + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h *= 0xff51afd7ed558ccdull;
  };
  auto mix = [&](const void* p, std::size_t n) {
    const unsigned char* c = static_cast<const unsigned char*>(p);
    for (; n >= 8; n -= 8, c += 8) {
      std::uint64_t w;
      std::memcpy(&w, c, 8);
      word(w);
    }
    if (n) {
      std::uint64_t w = 0;
      std::memcpy(&w, c, n);
      word(w ^ (static_cast<std::uint64_t>(n) << 56));
    }
  };
  const int n = d.m_TextFormats.Count();
  word(static_cast<std::uint64_t>(n));
  for (int i = 0; i < n; ++i) {
    const tagTEXTFORMAT& f = d.m_TextFormats[i];
    const double v[3] = {f.height, f.spacing, f.width};
    word(static_cast<std::uint64_t>(static_cast<std::uint32_t>(f.state)) |
         static_cast<std::uint64_t>(f.direction) << 32);
    mix(v, sizeof v);
    mix(&f.font, sizeof f.font);
  }
  return h;
}

}  // namespace

// ---- the index ---------------------------------------------------------------------------

FigSpatialIndex& FigSpatialIndex::Of(CDrawDoc& doc) {
  if (!doc.m_pFigIndex) doc.m_pFigIndex = std::make_shared<FigSpatialIndex>();
  doc.m_pFigIndex->Wait();
  return *doc.m_pFigIndex;
}

void CDrawDoc::SettleFigIndex() const {
  if (m_pFigIndex) m_pFigIndex->Wait();
}

FigSpatialIndex::~FigSpatialIndex() { Wait(); }

void FigSpatialIndex::Wait() const {
  for (std::thread& t : m_workers)
    if (t.joinable()) t.join();
}

bool FigSpatialIndex::Busy() const {
  for (const std::thread& t : m_workers)
    if (t.joinable()) return true;
  return false;
}

void FigSpatialIndex::InvalidateAll() {
  Wait();
  for (Kind& k : m_kinds) k.dirty = true;
}

int FigSpatialIndex::Builds(int kind) const {
  Wait();
  const int s = SlotOf(kind);
  return s < 0 ? 0 : m_kinds[static_cast<std::size_t>(s)].builds;
}

int FigSpatialIndex::Pending(int kind) const {
  Wait();
  const int s = SlotOf(kind);
  return s < 0 ? 0 : static_cast<int>(m_kinds[static_cast<std::size_t>(s)].extra.size());
}

std::size_t FigSpatialIndex::MemoryBytes() const {
  Wait();
  std::size_t n = sizeof *this + m_changes.capacity() * sizeof(m_changes[0]);
  for (const Kind& k : m_kinds)
    n += (k.offsets.capacity() + k.wide.capacity()) * sizeof(std::int32_t) +
         (k.low.capacity() + k.cellStart.capacity()) * sizeof(std::uint16_t) +
         (k.chunkBase.capacity() + k.blockStart.capacity()) * sizeof(std::uint32_t) +
         (k.always.capacity() + k.extra.capacity()) * sizeof(BoxedRecord);
  return n;
}

void FigSpatialIndex::Refresh(CDrawDoc& doc, int slot, int index) {
  Kind& k = m_kinds[static_cast<std::size_t>(slot)];
  if (k.dirty || index < 0 || index >= k.count) return;
  const FloatBox b = ToFloat(BoxOf(doc, slot, index));
  k.extra.push_back({index, b.x0, b.y0, b.x1, b.y1});
}

void FigSpatialIndex::Sync(CDrawDoc& doc) {
  Wait();
  if (doc.TakeFigChanges(&m_changes)) InvalidateAll();
  for (const auto& [kind, index] : m_changes) {
    if (kind == 0) {
      InvalidateAll();
      break;
    }
    const int s = SlotOf(kind);
    if (s < 0) continue;
    // The segments are not listed: their polylines are.
    if (kind == FIG_LINE && index >= CDrawDoc::kSegmentBase) continue;
    if (index < 0 || kind == FIG_HATCH) m_kinds[static_cast<std::size_t>(s)].dirty = true;
    else Refresh(doc, s, index);
  }
  m_changes.clear();
  const int edges = doc.m_HatchEdges.Count();
  if (edges != m_edgeCount) {
    m_edgeCount = edges;
    m_kinds[static_cast<std::size_t>(SlotOf(FIG_HATCH))].dirty = true;
  }
  for (int s = 0; s < 12; ++s) {
    Kind& k = m_kinds[static_cast<std::size_t>(s)];
    if (k.dirty) continue;
    const int n = StoreCount(doc, s);
    if (n < k.count) {
      k.dirty = true;
      continue;
    }
    for (int i = k.count; i < n; ++i) {
      const FloatBox b = ToFloat(BoxOf(doc, s, i));
      k.extra.push_back({i, b.x0, b.y0, b.x1, b.y1});
    }
    k.count = n;
    // Too many records beside the grid: a fresh grid is cheaper.
    if (k.extra.size() > std::max<std::size_t>(256, static_cast<std::size_t>(k.count) / 16))
      k.dirty = true;
  }
}

void FigSpatialIndex::Build(CDrawDoc& doc, int slot) {
  Kind& k = m_kinds[static_cast<std::size_t>(slot)];
  const int n = StoreCount(doc, slot);
  k.dirty = false;
  ++k.builds;
  k.count = n;
  // Each build sizes the lists anew (the form of the last one may not fit).
  k.low = {};
  k.chunkBase = {};
  k.wide = {};
  k.cellStart = {};
  k.blockStart = {};
  k.offsets = {};
  k.always.clear();
  k.extra.clear();
  k.nx = k.ny = 0;
  k.ex0 = k.ey0 = 0;
  k.ex1 = k.ey1 = -1;
  // The boxes are made again in every pass rather than kept: a box array
  // of the largest store would be the largest block the build takes.
  // First the shape of the grid: the extent of the boxes' centres and
  // their number, from every stride-th record of a large store (the grid
  // answers the same whatever its shape: a centre outside it counts in its
  // edge cell; the shape only spreads the records over the cells).  The
  // grid covers the boxes' centres: a few very large boxes do not stretch
  // it (they cover many cells and are checked by their boxes).
  // The sample also gives the cell its least size: the median of the
  // boxes' larger sides.  Cells much smaller than the records list each
  // record in many cells (or beside the grid, checked by every query),
  // which costs more to build and to hold than it saves the queries: where
  // the records are long beside their spacing (the lines of a dense
  // plan), a query meets about as many boxes whatever the cells.
  double x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf;
  int sampled = 0, placed = 0;
  double medianSide = 0;
  // Takes the sample and its median side.
  auto sample = [&](int stride) {
    x0 = y0 = kInf;
    x1 = y1 = -kInf;
    sampled = placed = 0;
    cw::ScratchArray<double> sides(static_cast<std::size_t>((n + stride - 1) / stride));
    for (int i = 0; i < n; i += stride) {
      ++sampled;
      const Box b = FromFloat(ToFloat(BoxOf(doc, slot, i)));
      if (IsEmpty(b) || !IsFinite(b)) continue;
      const double mx = b.x0 / 2 + b.x1 / 2, my = b.y0 / 2 + b.y1 / 2;
      x0 = std::min(x0, mx);
      y0 = std::min(y0, my);
      x1 = std::max(x1, mx);
      y1 = std::max(y1, my);
      sides[static_cast<std::size_t>(placed++)] = std::max(b.x1 - b.x0, b.y1 - b.y0);
    }
    medianSide = 0;
    if (placed > 0) {
      double* const first = sides.data();
      double* const mid = first + placed / 2;
      std::nth_element(first, mid, first + placed);
      medianSide = *mid;
    }
  };
  constexpr int kShapeSample = 1 << 16;
  const int stride = n > 2 * kShapeSample ? n / kShapeSample : 1;
  sample(stride);
  if (placed == 0 && sampled < n) sample(1);
  if (placed == 0) {
    // No grid: only the boxes that are not finite, checked by their boxes.
    for (int i = 0; i < n; ++i) {
      const FloatBox f = ToFloat(BoxOf(doc, slot, i));
      const Box b = FromFloat(f);
      if (!IsEmpty(b)) k.always.push_back({i, f.x0, f.y0, f.x1, f.y1});
    }
    return;
  }
  // The cells a box covers; false when it is listed in none (empty, not
  // finite, or covering too many cells: checked by its box).
  auto cellsOf = [&k](const Box& b, int* cx0, int* cx1, int* cy0, int* cy1) {
    if (IsEmpty(b) || !IsFinite(b)) return false;
    if (b.x1 - b.x0 <= k.cell && b.y1 - b.y0 <= k.cell) {
      // Small: the cell of its centre.
      *cx0 = *cx1 = CellOf(b.x0 / 2 + b.x1 / 2, k.x0, k.cell, k.nx);
      *cy0 = *cy1 = CellOf(b.y0 / 2 + b.y1 / 2, k.y0, k.cell, k.ny);
      return true;
    }
    *cx0 = CellOf(b.x0, k.x0, k.cell, k.nx);
    *cx1 = CellOf(b.x1, k.x0, k.cell, k.nx);
    *cy0 = CellOf(b.y0, k.y0, k.cell, k.ny);
    *cy1 = CellOf(b.y1, k.y0, k.cell, k.ny);
    return static_cast<long long>(*cx1 - *cx0 + 1) * (*cy1 - *cy0 + 1) <= kMaxCellsPerBox;
  };
  // Then the count per cell, and the cells of each record in 32 bits (its
  // first cell in the low 22 bits, the columns and the rows less one in 5
  // bits each; kHomeNone: in no cell; kHomeMany: more columns or rows than
  // that, its cells found again by the fill), so that the fill makes no box
  // again for nearly every record.  The grid has at most about 4 M cells;
  // a larger one would leave every record kHomeMany.  When more than a few
  // centres lie beyond those of the sample (which would crowd the edge
  // cells), the grid is shaped by all of them and the count made again.
  constexpr std::uint32_t kHomeNone = 0xFFFFFFFFu, kHomeMany = 0xFFFFFFFEu;
  constexpr std::size_t kHomeCells = (std::size_t{1} << 22) - 2;  // below both sentinels
  // (Every entry is written by the count before the fill reads it.)
  cw::ScratchArray<std::uint32_t> home(static_cast<std::size_t>(n));
  std::size_t ncells = 0;
  // The count per cell is kept in 16 bits in the cells' starts themselves
  // (cellStart[c] counts cell c), and the listings in listed: where the
  // counts add up to less, a cell's count has wrapped.
  std::size_t listed = 0;
  // The first and last record of a few runs of kSpanRun cells spread over
  // the grid (about as many listings as a chunk holds; among the records
  // listed in one cell only): where the records of most of them lie
  // farther apart than 16 bits reach, the records are not listed near
  // their places and every listing is held whole (see below).
  constexpr std::size_t kSpanCells = 256, kSpanRun = 16;
  std::array<std::uint32_t, 2 * kSpanCells + 1> spanFirst{}, spanLast{};
  int spanShift = 0;  // a run starts at every (1 << spanShift)-th cell
  double share = static_cast<double>(placed) / sampled;
  for (bool exact = sampled == n;; exact = true) {
    const double w = std::max(x1 - x0, 1e-9), h = std::max(y1 - y0, 1e-9);
    // About three records per cell, at most 4 M cells.
    const double cells = std::clamp(share * n / 3.0, 1.0, 4.0e6);
    k.cell = std::max(std::sqrt(w * h / cells), medianSide);
    if (!(k.cell > 0) || !std::isfinite(k.cell)) k.cell = std::max(w, h);
    k.nx = static_cast<int>(std::clamp(std::ceil(w / k.cell), 1.0, 4096.0));
    k.ny = static_cast<int>(std::clamp(std::ceil(h / k.cell), 1.0, 4096.0));
    k.cell = std::max(w / k.nx, h / k.ny);
    k.x0 = x0;
    k.y0 = y0;
    ncells = static_cast<std::size_t>(k.nx) * static_cast<std::size_t>(k.ny);
    k.always.clear();
    k.offsets = {};
    k.cellStart.assign(ncells + 1, 0);
    listed = 0;
    spanShift = std::max(std::bit_width(kSpanRun) - 1, std::bit_width(ncells / kSpanCells) - 1);
    spanFirst.fill(kHomeNone);
    // The extent of the finite boxes and of their centres, every one.
    double ex0 = kInf, ey0 = kInf, ex1 = -kInf, ey1 = -kInf;
    double mx0 = kInf, my0 = kInf, mx1 = -kInf, my1 = -kInf;
    int all = 0, outside = 0;  // finite boxes; their centres beyond those the grid was shaped by
    // The grid lists the records by their own boxes (a small box's centre
    // lies within half a cell of every point of it, in any precision);
    // only the boxes kept beside the grid are made single precision.
    ForEachBox(doc, slot, n, [&](int i, const Box& b) {
      if (!IsEmpty(b) && IsFinite(b)) {
        ex0 = std::min(ex0, b.x0);
        ey0 = std::min(ey0, b.y0);
        ex1 = std::max(ex1, b.x1);
        ey1 = std::max(ey1, b.y1);
        const double mx = b.x0 / 2 + b.x1 / 2, my = b.y0 / 2 + b.y1 / 2;
        mx0 = std::min(mx0, mx);
        my0 = std::min(my0, my);
        mx1 = std::max(mx1, mx);
        my1 = std::max(my1, my);
        ++all;
        if (mx < x0 || mx > x1 || my < y0 || my > y1) ++outside;
      }
      int cx0, cx1, cy0, cy1;
      if (!cellsOf(b, &cx0, &cx1, &cy0, &cy1)) {
        home[static_cast<std::size_t>(i)] = kHomeNone;
        if (IsEmpty(b)) return;
        const FloatBox f = ToFloat(b);
        k.always.push_back({i, f.x0, f.y0, f.x1, f.y1});
        return;
      }
      const std::size_t nx = static_cast<std::size_t>(k.nx);
      std::uint16_t* const counts = k.cellStart.data();
      for (int cy = cy0; cy <= cy1; ++cy)
        for (int cx = cx0; cx <= cx1; ++cx) {
          const std::size_t c = static_cast<std::size_t>(cy) * nx + static_cast<std::size_t>(cx);
          ++counts[c];
          ++listed;
        }
      const std::size_t first = static_cast<std::size_t>(cy0) * nx + static_cast<std::size_t>(cx0);
      if (cx0 == cx1 && cy0 == cy1 && (first & ((std::size_t{1} << spanShift) - 1)) < kSpanRun) {
        const std::size_t at = first >> spanShift;
        if (spanFirst[at] == kHomeNone) spanFirst[at] = static_cast<std::uint32_t>(i);
        spanLast[at] = static_cast<std::uint32_t>(i);
      }
      home[static_cast<std::size_t>(i)] = ncells <= kHomeCells && cx1 - cx0 < 32 && cy1 - cy0 < 32
                                              ? static_cast<std::uint32_t>(first) |
                                                    static_cast<std::uint32_t>(cx1 - cx0) << 22 |
                                                    static_cast<std::uint32_t>(cy1 - cy0) << 27
                                              : kHomeMany;
    });
    k.ex0 = ex0;
    k.ey0 = ey0;
    k.ex1 = ex1;
    k.ey1 = ey1;
    if (exact || outside <= std::max(64, all / 256)) break;
    x0 = mx0;
    y0 = my0;
    x1 = mx1;
    y1 = my1;
    share = static_cast<double>(all) / n;
  }
  // Calls f(c, i) for every cell c that lists record i, the records in
  // ascending order.
  auto forEachCell = [&](auto&& f) {
    const std::size_t nx = static_cast<std::size_t>(k.nx);
    for (int i = 0; i < n; ++i) {
      const std::uint32_t at = home[static_cast<std::size_t>(i)];
      // Nearly every record: in one cell (no columns or rows beyond it).
      if (at < std::uint32_t{1} << 22) {
        f(std::size_t{at}, static_cast<std::uint32_t>(i));
        continue;
      }
      if (at == kHomeNone) continue;
      // The first cell, and the columns and rows from it.
      std::size_t first, cols, rows;
      if (at == kHomeMany) {
        int cx0 = 0, cx1 = 0, cy0 = 0, cy1 = 0;
        cellsOf(BoxOf(doc, slot, i), &cx0, &cx1, &cy0, &cy1);
        first = static_cast<std::size_t>(cy0) * nx + static_cast<std::size_t>(cx0);
        cols = static_cast<std::size_t>(cx1 - cx0) + 1;
        rows = static_cast<std::size_t>(cy1 - cy0) + 1;
      } else {
        first = at & 0x3FFFFFu;
        cols = (at >> 22 & 31u) + 1;
        rows = (at >> 27) + 1;
      }
      for (std::size_t row = first, end = first + rows * nx; row < end; row += nx)
        for (std::size_t c = row; c < row + cols; ++c) f(c, static_cast<std::uint32_t>(i));
    }
  };
  // The cells' starts: in 16 bits from their block's where every block of
  // cells holds at most 65535 listings, else in 32 bits.  The counts turn
  // into the 16-bit starts in place; where they do not fit (or a count has
  // wrapped) the cells are counted again in 32 bits.
  const std::size_t blocks = ncells / Kind::kBlock + 1;
  std::size_t listings = 0;
  bool narrow = true;
  k.blockStart.resize(blocks);
  for (std::size_t b = 0; b < blocks; ++b) {
    k.blockStart[b] = static_cast<std::uint32_t>(listings);
    std::uint32_t at = 0;
    for (std::size_t c = b * Kind::kBlock, end = std::min(ncells + 1, c + Kind::kBlock); c < end;
         ++c) {
      const std::uint32_t count = k.cellStart[c];
      k.cellStart[c] = static_cast<std::uint16_t>(at);
      at += count;
    }
    narrow = narrow && at <= 0xFFFFu;
    listings += at;
  }
  if (!narrow || listings != listed) {
    narrow = false;
    k.cellStart = {};
    k.blockStart = {};
    k.offsets.assign(ncells + 1, 0);
    std::int32_t* const counts = k.offsets.data();
    forEachCell([counts](std::size_t c, std::uint32_t) { ++counts[c + 1]; });
    for (std::size_t c = 0; c < ncells; ++c) k.offsets[c + 1] += k.offsets[c];
    listings = static_cast<std::size_t>(k.offsets[ncells]);
  }
  // Every listing of the records in ascending order, indices ascending
  // within each cell: the cell's start runs as its write position, ending
  // at the start of the next cell, and is moved back by one cell after.
  auto forEachListing = [&](auto&& visit) {
    if (narrow) {
      std::uint16_t* const cursor = k.cellStart.data();
      const std::uint32_t* const base = k.blockStart.data();
      forEachCell([&visit, cursor, base](std::size_t c, std::uint32_t i) {
        visit(std::size_t{base[c / Kind::kBlock]} + cursor[c]++, i);
      });
      // A block's first cell starts at 0; the others where the cell before
      // them now ends, in the same block.
      std::memmove(cursor + 1, cursor, ncells * sizeof *cursor);
      for (std::size_t c = 0; c <= ncells; c += Kind::kBlock) cursor[c] = 0;
    } else {
      std::int32_t* const cursor = k.offsets.data();
      forEachCell([&visit, cursor](std::size_t c, std::uint32_t i) {
        visit(static_cast<std::size_t>(cursor[c]++), i);
      });
      for (std::size_t c = ncells; c > 0; --c) k.offsets[c] = k.offsets[c - 1];
      k.offsets[0] = 0;
    }
  };
  // Where most chunks are wide (records listed in an order far from their
  // places), every listing is held whole: the 16-bit parts would only add
  // to them.  The runs of cells sampled above tell such a drawing; one they
  // miss keeps its wide chunks beside the 16-bit parts.
  std::size_t spanCells = 0, spanWide = 0;
  for (std::size_t c = 0; c < spanFirst.size(); ++c) {
    if (spanFirst[c] == kHomeNone || spanFirst[c] == spanLast[c]) continue;
    ++spanCells;
    spanWide += spanLast[c] - spanFirst[c] > 0xFFFFu ? 1 : 0;
  }
  const bool whole = spanWide * 2 > spanCells;
  if (whole) {
    k.wide.assign(listings, 0);
    forEachListing(
        [&k](std::size_t j, std::uint32_t i) { k.wide[j] = static_cast<std::int32_t>(i); });
  } else {
    // The records come in ascending order, so the first one placed in a
    // chunk is its least: the chunk's base.  A chunk meeting an index
    // beyond 16 bits of its base moves into wide (its places not yet
    // filled are filled there later).
    constexpr std::uint32_t kUnset = 0xFFFFFFFFu;
    k.chunkBase.assign((listings + Kind::kChunk - 1) / Kind::kChunk, kUnset);
    k.low.assign(listings, 0);
    std::uint32_t* const bases = k.chunkBase.data();
    std::uint16_t* const low = k.low.data();
    forEachListing([&k, bases, low, listings](std::size_t j, std::uint32_t i) {
      std::uint32_t& base = bases[j / Kind::kChunk];
      // Nearly every listing: within 16 bits of its chunk's base.
      if (const std::uint32_t d = i - base; d <= 0xFFFFu && !(base & Kind::kWideBit)) {
        low[j] = static_cast<std::uint16_t>(d);
        return;
      }
      if (base == kUnset) {
        base = i;
        low[j] = 0;
        return;
      }
      if (!(base & Kind::kWideBit)) {
        const std::size_t at = k.wide.size(), first = j - j % Kind::kChunk;
        k.wide.resize(at + Kind::kChunk);
        for (std::size_t s = 0; s < Kind::kChunk && first + s < listings; ++s)
          k.wide[at + s] = static_cast<std::int32_t>(base + low[first + s]);
        base = Kind::kWideBit | static_cast<std::uint32_t>(at);
      }
      k.wide[(base & ~Kind::kWideBit) + j % Kind::kChunk] = static_cast<std::int32_t>(i);
    });
    k.wide.shrink_to_fit();
  }
  home.reset();
  // The boxes in every cell in index order; the always list too.
  std::sort(k.always.begin(), k.always.end(),
            [](const BoxedRecord& a, const BoxedRecord& b) { return a.index < b.index; });
  k.always.shrink_to_fit();
}

void FigSpatialIndex::TakeTextStamp(const CDrawDoc& doc) {
  const std::uint64_t ts = TextStamp(doc);
  if (ts == m_textStamp) return;
  m_textStamp = ts;
  for (int s = 0; s < 12; ++s)
    if (ShowsText(s)) m_kinds[static_cast<std::size_t>(s)].dirty = true;
}

void FigSpatialIndex::Prepare(CDrawDoc& doc) {
  if (!m_enabled) return;
  Sync(doc);
  TakeTextStamp(doc);
  for (int s = 0; s < 12; ++s)
    if (m_kinds[static_cast<std::size_t>(s)].dirty && StoreCount(doc, s) >= m_minCount)
      Build(doc, s);
}

void FigSpatialIndex::PrepareInBackground(CDrawDoc& doc) {
  if (!m_enabled) return;
  // The changes, the store sizes and the text stamp are taken here; the
  // workers only build the kinds (each Build touches its own Kind).
  Sync(doc);
  TakeTextStamp(doc);
  // Two workers, the kinds shared out by their counts, largest first: the
  // largest kind (the lines of most drawings) on one, the rest on the other.
  std::array<int, 12> order{};
  int n = 0;
  for (int s = 0; s < 12; ++s)
    if (m_kinds[static_cast<std::size_t>(s)].dirty && StoreCount(doc, s) >= m_minCount)
      order[static_cast<std::size_t>(n++)] = s;
  if (n == 0) return;
  std::sort(order.begin(), order.begin() + n,
            [&doc](int a, int b) { return StoreCount(doc, a) > StoreCount(doc, b); });
  // Each worker's kinds in the order it builds them.  The first one, given
  // the largest kind, starts with it; the other starts with its smallest,
  // so that the two largest builds (and the scratch each holds while it
  // runs) seldom meet.
  struct Share {
    std::array<int, 12> kinds{};
    int count = 0;
  };
  std::array<Share, 2> share{};
  long long load[2] = {0, 0};
  for (int i = 0; i < n; ++i) {
    const int s = order[static_cast<std::size_t>(i)];
    const int w = load[1] < load[0] ? 1 : 0;
    Share& to = share[static_cast<std::size_t>(w)];
    to.kinds[static_cast<std::size_t>(to.count++)] = s;
    load[w] += StoreCount(doc, s);
  }
  Share& second = share[1];
  std::reverse(second.kinds.begin(), second.kinds.begin() + second.count);
  auto build = [this, &doc](const Share& mine) {
    for (int i = 0; i < mine.count; ++i) {
      const int s = mine.kinds[static_cast<std::size_t>(i)];
      try {
        Build(doc, s);
      } catch (const std::bad_alloc&) {
        // Built again by the first query of the kind.
        m_kinds[static_cast<std::size_t>(s)].dirty = true;
      }
      // The build's scratch, freed by now, goes back before the next
      // kind's rather than staying resident beside the index.
      cw::ReturnFreeHeapPages();
    }
  };
  for (int w = 0; w < 2; ++w) {
    const Share mine = share[static_cast<std::size_t>(w)];
    if (mine.count == 0) continue;
    try {
      m_workers[static_cast<std::size_t>(w)] = std::thread(build, mine);
    } catch (const std::system_error&) {
      // No thread to be had: the build runs here.
      build(mine);
    }
  }
}

bool FigSpatialIndex::Candidates(CDrawDoc& doc, int kind, const tagBPOINT& p, double r,
                                 std::vector<int>* out) {
  Wait();
  out->clear();
  if (kind == FIG_LINE) return LineCandidates(doc, p, r, out);
  return KindCandidates(doc, SlotOf(kind), p, r, out);
}

// The line numbers near the point: the free lines the index lists, then
// the segments of the polylines it lists whose own boxes meet the query
// square (a polyline's box holds all its segments').  Where a store is too
// small for the index, all of its records take part.
bool FigSpatialIndex::LineCandidates(CDrawDoc& doc, const tagBPOINT& p, double r,
                                     std::vector<int>* out) {
  if (!m_enabled) return false;
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(r)) return false;
  if (doc.m_Lines.Count() >= m_minCount) {
    if (!KindCandidates(doc, SlotOf(FIG_LINE), p, r, out)) return false;
  } else {
    for (int i = 0; i < doc.m_Lines.Count(); ++i) out->push_back(i);
  }
  if (doc.FirstSegmentNumber() < 0) return true;
  std::vector<int>& polys = m_polyScratch;
  polys.clear();
  if (doc.m_Polylines.Count() >= m_minCount) {
    if (!KindCandidates(doc, SlotOf(FIG_POLYLINE), p, r, &polys)) return false;
  } else {
    for (int i = 0; i < doc.m_Polylines.Count(); ++i) polys.push_back(i);
  }
  const double e = std::fabs(r) * (1 + 1e-9) + kSlack + 1e-9 * (std::fabs(p.x) + std::fabs(p.y));
  const Box q{p.x - e, p.y - e, p.x + e, p.y + e};
  const std::size_t freeEnd = out->size();
  for (const int i : polys) {
    const tagFIGPOLY& poly = doc.m_Polylines[i];
    int first = 0, end = 0;
    if (!doc.SegmentRange(&poly, &first, &end)) continue;
    // A polyline taken apart is found through the free lines it became.
    if (doc.FreedLineOf(first) >= 0) continue;
    for (int n = first; n < end; ++n) {
      const auto k = static_cast<std::size_t>(n - first);
      BoxBuilder bb;
      bb.Add(poly.points[k]);
      bb.Add(poly.points[k + 1]);
      if (bb.any || Meets(FromFloat(ToFloat(bb.b)), q)) out->push_back(n);
    }
  }
  std::sort(out->begin() + static_cast<std::ptrdiff_t>(freeEnd), out->end());
  return true;
}

bool FigSpatialIndex::KindCandidates(CDrawDoc& doc, int slot, const tagBPOINT& p, double r,
                                     std::vector<int>* out) {
  if (slot < 0 || !m_enabled) return false;
  if (StoreCount(doc, slot) < m_minCount) return false;
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(r)) return false;
  Sync(doc);
  // The frames of texts follow the text formats and the metrics: checked
  // when a kind that shows them is asked for.
  if (ShowsText(slot)) TakeTextStamp(doc);
  Kind& k = m_kinds[static_cast<std::size_t>(slot)];
  if (k.dirty) Build(doc, slot);
  // The query square, with slack for the exact tests' tolerances and for
  // rounding.
  const double e = std::fabs(r) * (1 + 1e-9) + kSlack + 1e-9 * (std::fabs(p.x) + std::fabs(p.y));
  const Box q{p.x - e, p.y - e, p.x + e, p.y + e};
  auto offer = [&](const BoxedRecord& x) {
    if (Meets(Box{x.x0, x.y0, x.x1, x.y1}, q)) out->push_back(x.index);
  };
  if (k.nx > 0 && Meets(Box{k.ex0, k.ey0, k.ex1, k.ey1}, q)) {
    // A small box that meets the query square has its centre within half
    // a cell of it; a larger one is listed in a cell the square covers.
    // Cells are clamped to the grid on both sides (monotone), so the cell
    // of either is among those looked at.
    // (With room for the rounding of the centres far from the origin.)
    const double m = k.cell * 0.5 * (1 + 1e-6) + 1e-12 * (std::fabs(p.x) + std::fabs(p.y));
    const int cx0 = CellOf(q.x0 - m, k.x0, k.cell, k.nx),
              cx1 = CellOf(q.x1 + m, k.x0, k.cell, k.nx);
    const int cy0 = CellOf(q.y0 - m, k.y0, k.cell, k.ny),
              cy1 = CellOf(q.y1 + m, k.y0, k.cell, k.ny);
    if (static_cast<long long>(cx1 - cx0 + 1) * (cy1 - cy0 + 1) > kMaxQueryCells) return false;
    for (int cy = cy0; cy <= cy1; ++cy)
      for (int cx = cx0; cx <= cx1; ++cx) {
        const std::size_t c = static_cast<std::size_t>(cy) * static_cast<std::size_t>(k.nx) +
                              static_cast<std::size_t>(cx);
        for (std::size_t j = k.Start(c), end = k.Start(c + 1); j < end; ++j)
          out->push_back(k.Item(j));
      }
  }
  for (const BoxedRecord& x : k.always) offer(x);
  for (const BoxedRecord& x : k.extra) offer(x);
  std::sort(out->begin(), out->end());
  out->erase(std::unique(out->begin(), out->end()), out->end());
  return true;
}

}  // namespace tv
