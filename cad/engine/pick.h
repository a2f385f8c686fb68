#pragma once
// Entity picking: the entity under the cursor, kind by kind in a fixed pick
// order, continuing through the other candidates on repeated picks at the
// same place.
//
// The pick cycle (current slot, next index, cursor point) is per document
// and shared with the end-point search of the snap engine.  Each finder
// walks its store from a start index to the used count, skips entities that
// are not readable, and returns the first hit at or after the start index,
// or -1.
//
// Stores of kFigIndexMinCount records or more are searched through the
// document's spatial index (cad/model/fig_index.h): only the records whose
// boxes come near the point are tested, in ascending index, so every
// finder returns what the walk returns.

#include <algorithm>
#include <functional>
#include <type_traits>
#include <vector>

#include "common/geometry/geo.h"

namespace tv {

class CDrawDoc;
class DocLines;

inline constexpr int kPickSlots = 13;
// Slot 0 kind: any line record, polyline segments included; reported as FIG_LINE.
inline constexpr int kPickAnyLine = 2;
// The twelve entity kinds together.
inline constexpr int kPickAllKinds = 258300;

// Entry k (0 to 12) of the pick order {2, 4, 8, 16, 32, 64, 128, 0x1000,
// 0x2000, 0x4000, 0x8000, 0x10000, 0x20000}; -1 outside.
int PickOrderKindAt(int k);

struct PickCycle {
  int slot = 0;  // 0-12
  int next = 0;  // next index to test in the slot's store
  tagBPOINT cursor{0, 0};
};

// Whether a point lies in the region of a hatch: 1 inside or on its
// outline, 0 outside, -1 when the outline cannot be built (no elements).
using HatchRegionTest = std::function<int(CDrawDoc& doc, int hatchIndex, const tagBPOINT& pt)>;

// The built-in region test: the hatch's outline elements (vertices and arc
// centres, loops ended by an element whose edge flag is 0) as a boundary
// of straight edges and arcs; a point on an edge counts as inside.
int HatchRegionContains(CDrawDoc& doc, int hatchIndex, const tagBPOINT& pt, double rayLength);

// What one search measures with.
struct PickQuery {
  CDrawDoc* doc = nullptr;
  tagBPOINT pt{0, 0};  // the cursor point
  double radius = 1.0;  // the snap radius in world units
  double rayLength = 1.0e6;  // the long-line length, for inside tests
  const HatchRegionTest* hatchTest = nullptr;  // null: HatchRegionContains
  bool useIndex = true;  // false: every store is walked
};

// The indices of kind `kind` near the query's point by the document's
// spatial index (ascending), or null when the store is to be walked.  The
// list is valid until the next call.
const std::vector<int>* PickCandidates(const PickQuery& q, int kind);

// The lowest line number at or after start (a start below 0 counts as 0),
// or -1 when there is none: where a walk of the lines from start begins.
// Line numbers need not run without gaps, so start need not be one.
int FirstLineFrom(const DocLines& lines, int start);

// The first record from start on (below 0 counts as 0) for which
// hit(record) holds: among the candidates (ascending) when there are some,
// else the whole store to its used count; the lines (DocLines) by their
// numbers as the walks see them (a walk of DocLines includes
// cad/model/line_view.h).  -1 when there is none.
template <class Store, class Hit>
int FirstRecordFrom(const Store& store, int start, const std::vector<int>* cand, Hit hit) {
  if (start < 0) start = 0;
  if constexpr (std::is_same_v<Store, DocLines>) {
    if (cand) {
      for (auto it = std::lower_bound(cand->begin(), cand->end(), start); it != cand->end(); ++it)
        if (store.Has(*it) && hit(store.Walked(*it))) return *it;
      return -1;
    }
    for (int i = FirstLineFrom(store, start); i >= 0; i = store.Next(i))
      if (hit(store.Walked(i))) return i;
    return -1;
  } else {
    const int n = store.Count();
    if (cand) {
      for (auto it = std::lower_bound(cand->begin(), cand->end(), start);
           it != cand->end() && *it < n; ++it)
        if (hit(store[*it])) return *it;
      return -1;
    }
    for (int i = start; i < n; ++i)
      if (hit(store[i])) return i;
    return -1;
  }
}

int FindAnyLineNear(const PickQuery& q, int start);
int FindFreeLineNear(const PickQuery& q, int start);
int FindPolylineNear(const PickQuery& q, int start);
int FindCircleNear(const PickQuery& q, int start);
int FindEllipseNear(const PickQuery& q, int start);
int FindPointNear(const PickQuery& q, int start);
int FindTextNear(const PickQuery& q, int start);
int FindHatchNear(const PickQuery& q, int start);
int FindDimNear(const PickQuery& q, int start);
int FindAngDimNear(const PickQuery& q, int start);
int FindLeaderNear(const PickQuery& q, int start);
int FindBalloonNear(const PickQuery& q, int start);
int FindCurveNear(const PickQuery& q, int start);

// The finder of pick slot k.
int FindInSlot(int k, const PickQuery& q, int start);

// The next entity of the kinds in mask near point: up to 14 attempts, each
// running the current slot's finder from the next index when the slot's
// kind is in mask.  A hit keeps the slot and moves the next index past it;
// a failed attempt moves to the next slot (13 wraps to 0) from index 0.
// Returns the index with *kind the kind bit (FIG_LINE for slot 0), or -1
// with *kind 0.  q.pt is the point; cycle.cursor becomes it.
int PickEntityIn(PickCycle& cycle, const PickQuery& q, int mask, int* kind);

inline void ResetPickCycle(PickCycle& cycle) {
  cycle.slot = 0;
  cycle.next = 0;
}

}  // namespace tv
