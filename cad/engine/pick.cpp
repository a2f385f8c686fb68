// Entity picking: the pick order, the thirteen finders and the pick cycle.

#include "cad/engine/pick.h"
#include "cad/engine/hatch_region_hook.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_points.h"
#include "cad/model/fig_index.h"
#include "cad/model/line_view.h"
#include "common/geometry/geo_intersect.h"

namespace tv {
namespace {

// Finds the entity under the cursor by trying the stores kind by kind. PickEntityIn moves a slot
// through this table, tests the slot's kind bit against the caller's mask and lets FindInSlot run
// the matching finder. Most finders hand a geometric test to Walk, which visits either the
// candidates of the spatial index or the whole store in ascending order. The caller's PickCycle
// holds the slot and next index between calls, so a repeated pick goes on to the following
// candidate. A slot number selects both an entry here and a case in FindInSlot, so the two must be
// reordered together.
constexpr int kPickOrder[kPickSlots] = {
    kPickAnyLine, FIG_LINE,   FIG_POLYLINE, FIG_CIRCLE,  FIG_ELLIPSE, FIG_POINT, FIG_TEXT,
    FIG_DIM,      FIG_ANGDIM, FIG_LEADER,   FIG_BALLOON, FIG_HATCH,   FIG_CURVE};

// A cheap reject before the exact test: the point is farther than r from
// the segment's bounding box.
inline bool OutsideBox(const tagBPOINT& a, const tagBPOINT& b, const tagBPOINT& pt, double r) {
  // The ends are sorted first because a segment may run in either direction.
  const double x0 = a.x < b.x ? a.x : b.x;
  const double x1 = a.x < b.x ? b.x : a.x;
  const double y0 = a.y < b.y ? a.y : b.y;
  const double y1 = a.y < b.y ? b.y : a.y;
  // The box has square corners, so it only rejects. For the segment (0,0)-(10,0) and r = 1, the
  // point (11,1) passes here although it is about 1.41 from the end, and the exact test must
  // decide.
  return pt.x < x0 - r || pt.x > x1 + r || pt.y < y0 - r || pt.y > y1 + r;
}
inline bool OutsideBox(const tagBLINE& l, const tagBPOINT& pt, double r) {
  return OutsideBox(l.p1, l.p2, pt, r);
}

// Whether any segment of the first n points of a chain passes within r.
template <class Points>
bool ChainNear(const Points& pts, std::size_t n, const tagBPOINT& pt, double r) {
  // A chain of fewer than two points has no segment and is never near. The gap between the last
  // and first points counts only when the list repeats its first point.
  for (std::size_t i = 1; i < n; ++i) {
    if (OutsideBox(pts[i - 1], pts[i], pt, r)) continue;
    const tagBLINE seg{pts[i - 1], pts[i]};
    if (GeoPointOnLineTol(&pt, &seg, r)) return true;
  }
  return false;
}

// Whether the point lies inside or on the frame of a text part.
bool InTextFrame(const CDrawDoc& doc, const tagTEXTATTR& attr, const tagBPOINT& pt, double ray) {
  // No pick radius enters this test, so a text is hit by its frame alone, however large the snap
  // radius is.
  tagBPOINT frame[5];
  doc.TextMetrics().GetFrame(doc, &attr, frame);
  return GeoPointInPolygon(&pt, frame, 5, ray) >= 1;
}

bool LineNear(const tagBLINE& line, const tagBPOINT& pt, double r) {
  return GeoPointOnLineTol(&pt, &line, r) != 0;
}

// The first readable record from start on that passes the test.  `near`
// is a cheap geometric pre-test run before the readability check (both
// must pass, so the order does not change the result); `test` the exact
// one.  Through the index only the candidates near the point are visited,
// in the same order.  The lines are walked by their numbers, which need
// not run without gaps; the other stores from start to the used count.
template <class Store, class Near, class Test>
int Walk(const PickQuery& q, int kind, const Store& store, int start, Near near, Test test) {
  const CDrawDoc& doc = *q.doc;
  auto hit = [&](const auto& rec) {
    return near(rec) && doc.IsFigReadable(&rec.head) && test(rec);
  };
  // The candidate list is the shared one of PickCandidates, so near and test must not start
  // another indexed search on this thread while the walk runs.
  return FirstRecordFrom(store, start, PickCandidates(q, kind), hit);
}

template <class Store, class Test>
int Walk(const PickQuery& q, int kind, const Store& store, int start, Test test) {
  // A near test that accepts everything, for kinds whose exact test does its own rejecting or has
  // no cheap bound.
  return Walk(
      q, kind, store, start, [](const auto&) { return true; }, test);
}

// Whether a dimension's line or one of its shown extension lines (end 1
// first) passes within r.
bool DimLinesNear(const tagFIGDIM& d, const tagBPOINT& pt, double r) {
  if (LineNear(d.dimLine, pt, r)) return true;
  // An extension line that is not shown must not be picked, so its flag is read before its
  // geometry.
  for (int e = 1; e >= 0; --e)
    if (d.extShown[e] && LineNear(d.extLine[e], pt, r)) return true;
  return false;
}

bool HasDimText(const tagFIGDIMCORE& d) { return d.textKind != DIM_TEXT_NONE; }

}  // namespace

// The -1 for a bad slot has all bits set and would match any nonzero mask, so check for it before
// masking.
int PickOrderKindAt(int k) { return k >= 0 && k < kPickSlots ? kPickOrder[k] : -1; }

// Null and an empty list mean different things: null sends the caller through the whole store,
// while an empty list means that nothing lies near. The vector is reused per thread, so the next
// call on the same thread overwrites the list.
const std::vector<int>* PickCandidates(const PickQuery& q, int kind) {
  if (!q.useIndex || !q.doc) return nullptr;
  static thread_local std::vector<int> cand;
  if (!FigSpatialIndex::Of(*q.doc).Candidates(*q.doc, kind, q.pt, q.radius, &cand)) return nullptr;
  return &cand;
}

// With line numbers 0, 3 and 7, start 4 is not a line, so the walk goes 0, 3, 7 and returns 7.
// Start 8 runs past the last number and gives -1. The result relies on Next giving rising numbers.
int FirstLineFrom(const DocLines& lines, int start) {
  if (start < 0) start = 0;
  if (lines.Has(start)) return start;
  int n = lines.First();
  while (n >= 0 && n < start) n = lines.Next(n);
  return n;
}

int FindAnyLineNear(const PickQuery& q, int start) {
  return Walk(
      q, FIG_LINE, DocLines(*q.doc), start,
      [&](const LineView& l) { return !OutsideBox(l.line, q.pt, q.radius); },
      [&](const LineView& l) { return LineNear(l.line, q.pt, q.radius); });
}

// The candidates come from the same FIG_LINE query that slot 0 uses. FirstRecordFrom stops at the
// first number that is not below the count of m_Lines.
int FindFreeLineNear(const PickQuery& q, int start) {
  return Walk(
      q, FIG_LINE, q.doc->m_Lines, start,
      [&](const tagFIGLINE& l) { return !OutsideBox(l.line, q.pt, q.radius); },
      [&](const tagFIGLINE& l) { return LineNear(l.line, q.pt, q.radius); });
}

int FindPolylineNear(const PickQuery& q, int start) {
  return Walk(q, FIG_POLYLINE, q.doc->m_Polylines, start, [&](const tagFIGPOLY& p) {
    return ChainNear(p.points, FigArrayCount(p.nPoints, p.points), q.pt, q.radius);
  });
}

int FindCircleNear(const PickQuery& q, int start) {
  return Walk(
      q, FIG_CIRCLE, q.doc->m_Circles, start,
      [&](const tagFIGCIRC& c) {
        const double dx = q.pt.x - c.circ.cx, dy = q.pt.y - c.circ.cy;
        // The box encloses the full circle whatever the arc's sweep is, so a point beside the
        // missing part of an arc still reaches the exact test. With r = 5 and a radius of 1 the
        // reach is 6.
        const double reach = std::fabs(c.circ.r) + q.radius;
        return !(dx > reach || dx < -reach || dy > reach || dy < -reach);
      },
      [&](const tagFIGCIRC& c) { return GeoPointOnArcTol(&q.pt, &c.circ, q.radius) != 0; });
}

int FindEllipseNear(const PickQuery& q, int start) {
  return Walk(
      q, FIG_ELLIPSE, q.doc->m_Ellipses, start,
      [&](const tagFIGELLIPSE& e) { return EllipseBoxNear(e, q.pt, q.radius); },
      [&](const tagFIGELLIPSE& e) {
        // Getting the outline is left until the box and readability tests have passed, so distant
        // ellipses don't cost an outline.
        const EllipseChain outline = EllipseOutline(e);
        return ChainNear(outline, outline.size(), q.pt, q.radius);
      });
}

int FindPointNear(const PickQuery& q, int start) {
  return Walk(
      q, FIG_POINT, q.doc->m_Marks, start,
      [&](const tagFIGMARK& m) {
        // The box is one unit wider than the radius, which leaves points close to the limit to the
        // exact test.
        return std::fabs(m.pos.x - q.pt.x) <= q.radius + 1.0 &&
               std::fabs(m.pos.y - q.pt.y) <= q.radius + 1.0;
      },
      [&](const tagFIGMARK& m) { return GeoPointsNear(&m.pos, &q.pt, q.radius) != 0; });
}

int FindTextNear(const PickQuery& q, int start) {
  return Walk(q, FIG_TEXT, q.doc->m_Texts, start,
              [&](const tagFIGTEXT& t) { return InTextFrame(*q.doc, t.attr, q.pt, q.rayLength); });
}

namespace {
// The function-local static is constructed on first use, so a test may be set during start-up in
// any order. Replacing it must not overlap a hatch search on another thread.
HatchRegionTest& ProgramHatchTest() {
  static HatchRegionTest test;
  return test;
}
}  // namespace

// An empty function takes the program's test away again, and FindHatchNear falls back to
// HatchRegionContains.
void SetHatchRegionTest(HatchRegionTest test) { ProgramHatchTest() = std::move(test); }

// The caller's own test goes first, then the one set for the program, then the built-in one. Walk
// is not used because a region test has three answers, and a negative one must stop the search.
int FindHatchNear(const PickQuery& q, int start) {
  CDrawDoc& doc = *q.doc;
  if (start < 0) start = 0;
  const int n = doc.m_Hatches.Count();
  const bool ownTest = q.hatchTest && *q.hatchTest;
  auto visit = [&](int i) {
    // An unreadable hatch counts as a miss, so the search goes on past it even if its outline
    // could not be built.
    if (!doc.IsFigReadable(&doc.m_Hatches[i].head)) return 0;
    const int r = ownTest              ? (*q.hatchTest)(doc, i, q.pt)
                  : ProgramHatchTest() ? ProgramHatchTest()(doc, i, q.pt)
                                       : HatchRegionContains(doc, i, q.pt, q.rayLength);
    // An outline that cannot be built ends the search (the index always
    // offers such hatches).
    return r < 0 ? -1 : r > 0 ? 1 : 0;
  };
  // A region test of the caller's own has no box the index knows.
  if (const std::vector<int>* cand = ownTest ? nullptr : PickCandidates(q, FIG_HATCH)) {
    // The binary search for start needs the candidates in ascending order.
    for (auto it = std::lower_bound(cand->begin(), cand->end(), start);
         it != cand->end() && *it < n; ++it) {
      const int v = visit(*it);
      if (v < 0) return -1;
      if (v > 0) return *it;
    }
    return -1;
  }
  for (int i = start; i < n; ++i) {
    const int v = visit(i);
    if (v < 0) return -1;
    if (v > 0) return i;
  }
  return -1;
}

int FindDimNear(const PickQuery& q, int start) {
  return Walk(q, FIG_DIM, q.doc->m_Dims, start, [&](const tagFIGDIM& d) {
    if (DimLinesNear(d, q.pt, q.radius)) return true;
    return HasDimText(d) && InTextFrame(*q.doc, d.text, q.pt, q.rayLength);
  });
}

int FindAngDimNear(const PickQuery& q, int start) {
  return Walk(q, FIG_ANGDIM, q.doc->m_AngDims, start, [&](const tagFIGANGDIM& d) {
    if (GeoPointOnArcTol(&q.pt, &d.dimArc, q.radius)) return true;
    for (int e = 1; e >= 0; --e)
      if (d.extShown[e] && LineNear(d.extLine[e], q.pt, q.radius)) return true;
    return HasDimText(d) && InTextFrame(*q.doc, d.text, q.pt, q.rayLength);
  });
}

int FindLeaderNear(const PickQuery& q, int start) {
  return Walk(q, FIG_LEADER, q.doc->m_Leaders, start, [&](const tagFIGLEADER& l) {
    if (ChainNear(l.vertices, FigArrayCount(l.vertexCount, l.vertices), q.pt, q.radius))
      return true;
    return l.hasText && InTextFrame(*q.doc, l.text, q.pt, q.rayLength);
  });
}

int FindBalloonNear(const PickQuery& q, int start) {
  return Walk(q, FIG_BALLOON, q.doc->m_Balloons, start, [&](const tagFIGBALLOON& b) {
    if (GeoPointOnArcTol(&q.pt, &b.balloon, q.radius)) return true;
    if (ChainNear(b.vertices, FigArrayCount(b.vertexCount, b.vertices), q.pt, q.radius))
      return true;
    return InTextFrame(*q.doc, b.text, q.pt, q.rayLength);
  });
}

// The computed points are tested, not the points that define the curve.
int FindCurveNear(const PickQuery& q, int start) {
  return Walk(q, FIG_CURVE, q.doc->m_Curves, start, [&](const tagFIGCURVE& c) {
    return ChainNear(c.computed, FigArrayCount(c.nComputed, c.computed), q.pt, q.radius);
  });
}

int FindInSlot(int k, const PickQuery& q, int start) {
  switch (k) {
    case 0:
      return FindAnyLineNear(q, start);
    case 1:
      return FindFreeLineNear(q, start);
    case 2:
      return FindPolylineNear(q, start);
    case 3:
      return FindCircleNear(q, start);
    case 4:
      return FindEllipseNear(q, start);
    case 5:
      return FindPointNear(q, start);
    case 6:
      return FindTextNear(q, start);
    case 7:
      return FindDimNear(q, start);
    case 8:
      return FindAngDimNear(q, start);
    case 9:
      return FindLeaderNear(q, start);
    case 10:
      return FindBalloonNear(q, start);
    case 11:
      return FindHatchNear(q, start);
    case 12:
      return FindCurveNear(q, start);
    default:
      return -1;
  }
}

int PickEntityIn(PickCycle& cycle, const PickQuery& q, int mask, int* kind) {
  // The new cursor is stored but not compared with the old one. A caller that starts at a new
  // place must call ResetPickCycle first, or the search resumes from the old slot and index.
  cycle.cursor = q.pt;
  if (cycle.slot < 0 || cycle.slot >= kPickSlots) {
    cycle.slot = 0;
    cycle.next = 0;
  }
  // Thirteen slots plus one more attempt bring the search back to its starting slot, this time
  // from index 0. If the only circle is number 4 and the cycle stands at slot 3 with next 5, the
  // first attempt misses, the other twelve slots follow, and the fourteenth attempt finds circle 4
  // again.
  for (int attempt = 0; attempt < kPickSlots + 1; ++attempt) {
    const int k = kPickOrder[cycle.slot];
    // kPickAllKinds lacks bit 2, so with that mask slot 0 is passed over and lines come from slot
    // 1 only.
    if (k & mask) {
      const int hit = FindInSlot(cycle.slot, q, cycle.next);
      if (hit >= 0) {
        if (kind) *kind = cycle.slot == 0 ? FIG_LINE : k;
        // The slot stays as it is, so the next call looks for a further entity of the same kind
        // before it moves on.
        cycle.next = hit + 1;
        return hit;
      }
    }
    cycle.slot = cycle.slot + 1 >= kPickSlots ? 0 : cycle.slot + 1;
    cycle.next = 0;
  }
  if (kind) *kind = 0;
  return -1;
}

// ---- the built-in hatch region --------------------------------------------------------

int HatchRegionContains(CDrawDoc& doc, int hatchIndex, const tagBPOINT& pt, double rayLength) {
  const tagFIGHATCH* h = doc.m_Hatches.Find(hatchIndex);
  if (!h || h->edgeCount <= 0 || h->firstEdge < 0) return -1;
  const int nEdges = doc.m_HatchEdges.Count();
  // The sum is taken in 64 bits because two large int values could overflow and slip past the
  // range check.
  const long long end = static_cast<long long>(h->firstEdge) + h->edgeCount;
  if (end > nEdges) return -1;
  std::vector<int> kinds;
  std::vector<tagBLINE> lines;
  std::vector<tagBCIRC> arcs;
  // The three arrays run in parallel, one entry per boundary element, so a line also needs a
  // placeholder arc.
  auto addLine = [&](const tagBPOINT& a, const tagBPOINT& b) {
    kinds.push_back(GEO_ELEM_LINE);
    lines.push_back({a, b});
    arcs.push_back({});
  };
  // One loop at a time: elements up to and including the one whose edge flag is 0.
  int i = h->firstEdge;
  // Edge flags 1, 1, 0, 1, 0 give the loops 0..2 and 3..4. The scan stops at the last element at
  // the latest, so a final loop without a closing 0 still ends there.
  while (i < end) {
    int j = i;
    while (j < end - 1 && doc.m_HatchEdges[j].edge != 0) ++j;
    // Loop elements i..j; vertices joined in order, closing back to the first.
    std::vector<int> loop;
    for (int k = i; k <= j; ++k) loop.push_back(k);
    const int m = static_cast<int>(loop.size());
    // A loop may begin with an arc centre. Starting from the first vertex lets the centre be met
    // after its start vertex: centre, V1, V2 is read as the line V1-V2 and then the arc from V2
    // back to V1.
    int firstVertex = -1;
    for (int k = 0; k < m; ++k)
      if (doc.m_HatchEdges[loop[k]].kind == HATCHEDGE_VERTEX) {
        firstVertex = k;
        break;
      }
    if (firstVertex >= 0) {
      for (int s = 0; s < m; ++s) {
        const int k = (firstVertex + s) % m;
        const tagHATCHEDGE& a = doc.m_HatchEdges[loop[k]];
        // A centre has already been used by the vertex before it.
        if (a.kind != HATCHEDGE_VERTEX) continue;
        const int k1 = (k + 1) % m;
        const tagHATCHEDGE& b = doc.m_HatchEdges[loop[k1]];
        const tagBPOINT pa{a.x, a.y};
        if (b.kind == HATCHEDGE_VERTEX) {
          addLine(pa, {b.x, b.y});
          continue;
        }
        // An arc: start vertex a, centre b, end vertex after the centre.
        const tagHATCHEDGE& c = doc.m_HatchEdges[loop[(k1 + 1) % m]];
        const tagBPOINT pc{c.x, c.y};
        const double r = std::hypot(a.x - b.x, a.y - b.y);
        double a0 = std::atan2(a.y - b.y, a.x - b.x) * 57.29577951471995;
        double a1 = std::atan2(c.y - b.y, c.x - b.x) * 57.29577951471995;
        // Sweeps are counted counterclockwise, so a clockwise arc is stored from its other end.
        // Clockwise from 90 to 0 degrees becomes start 0, sweep 90; without the swap it would be
        // the other 270 degrees.
        if (b.kind == HATCHEDGE_ARC_CW) std::swap(a0, a1);
        // From 170 to -170 degrees the difference is -340, which the loop below lifts to 20. Equal
        // angles give 360, so one vertex with one centre makes a full circle.
        double sweep = a1 - a0;
        while (sweep <= 0) sweep += 360.0;
        // A radius this small gives no usable arc, so the two vertices are joined by a straight
        // edge.
        if (r < 0.001) {
          addLine(pa, pc);
          continue;
        }
        kinds.push_back(GEO_ELEM_ARC);
        lines.push_back({pa, pc});
        arcs.push_back({b.x, b.y, r, a0, sweep});
      }
    }
    i = j + 1;
  }
  // Loops that hold no vertex add nothing. The answer is then -1, not "outside", and this ends the
  // search in FindHatchNear.
  if (kinds.empty()) return -1;
  const int res = GeoPointInBoundary(&pt, static_cast<int>(kinds.size()), kinds.data(),
                                     lines.data(), arcs.data(), rayLength);
  return res >= 1 ? 1 : 0;
}

}  // namespace tv
