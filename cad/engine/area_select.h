#pragma once
// Area selection: the area rectangle (turned by the axis angle when that is
// on), the geometric tests that decide whether a piece of an entity meets
// it in the current area mode, and the stretch marks.
//
// The selection itself (which kinds, which entities, groups and parts,
// the attribute and layer-group rules) is DocSelection::SelectInArea
// (selection.h); this file holds what it and the drag preview share.
//
// Stretch marks live in a side table keyed by entity kind and index: one
// flag byte per vertex of a polyline, curve (control points), leader or
// balloon, one per outline element of a hatch, and the hatch reference
// point's state.  Entity records are never written by the marking.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "common/geometry/geo.h"
#include "common/geometry/geo_matrix.h"

namespace tv {

// Area modes of SelectionSettings::nAreaMode.
inline constexpr int kAreaInside = 1;  // fully inside
inline constexpr int kAreaPartly = 2;  // partly inside
inline constexpr int kAreaStretch = 4;  // stretch marking
inline constexpr int kAreaAll = 5;  // every live entity
inline constexpr int kAreaLayerGroup = 6;  // the write layer group
inline constexpr int kAreaLayer = 7;  // the write layer
inline constexpr int kAreaSubfig = 8;  // the write partial drawing

// The area as SelectInArea stores it.
struct AreaFrame {
  tagBPOINT corner1{0, 0};  // the corners as given
  tagBPOINT corner2{0, 0};
  tagBPOINT outline[5]{};  // closed rectangle in the area frame
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  int turned = 0;  // 1: the rectangle is turned by the axis angle
  tagGEOMATRIX toFrame{};  // rotation by minus the axis angle about the centre
  tagGEOMATRIX back{};  // rotation by plus the axis angle about the centre
  bool hasArea = false;  // corners were given

  // Sets the area from two corners; axisAngle is used when turned.
  void Set(const tagBPOINT& c1, const tagBPOINT& c2, bool turnedByAxis, double axisAngle);
  // A point taken into the area frame (unchanged unless turned).
  tagBPOINT In(const tagBPOINT& p) const {
    if (!turned) return p;
    tagBPOINT q;
    GeoMatrixApplyTo(&toFrame, &p, &q);
    return q;
  }
  tagBLINE In(const tagBLINE& l) const { return {In(l.p1), In(l.p2)}; }
  tagBCIRC In(const tagBCIRC& a) const;
  // Whether a point (already in the frame) lies in the rectangle.
  bool Contains(const tagBPOINT& p) const {
    return p.x >= xmin && p.x <= xmax && p.y >= ymin && p.y <= ymax;
  }
};

// 1 when the segment (in the area frame) meets the area in the mode, else 0.
int AreaTestSegment(const tagBLINE* seg, const AreaFrame& area, int mode);
// 1 when the arc (in the area frame) lies inside, or crosses the area and
// the mode is not 1; else 0.
int AreaTestArc(const tagBCIRC* arc, const AreaFrame& area, int mode);
// Mode 2: met 1 (selected), not met -1 (undecided).  Other modes: met -1,
// not met 0 (rejected).
int AreaDecide(int met, int mode);
// A path of count points (taken into the frame here): the first decision
// of its segments, else 1 unless the mode is 2 (-1 then).  A single point
// is tested as a point.
int AreaTestPathPoints(const tagBPOINT* pts, int count, const AreaFrame& area, int mode);
// Whether a point (taken into the frame here) lies inside the area
// outline; a point on an edge counts as inside.
bool AreaPointInside(const tagBPOINT& p, const AreaFrame& area, double rayLength);

// Side table of the stretch marks.
class StretchMarks {
 public:
  // Flags of an entity; null when it has none.
  const std::vector<std::uint8_t>* Find(int kind, int index) const;
  // The flags of an entity, made with count zero bytes the first time.
  std::vector<std::uint8_t>& Get(int kind, int index, int count);
  // Whether vertex (or outline element) i of an entity is marked.
  bool IsSet(int kind, int index, int i) const;
  // Hatch reference point: 2 inside the area, 1 outside, 0 not tested.
  int HatchRefState(int index) const;
  void SetHatchRefState(int index, int state) { m_hatchRef[index] = state; }
  void Erase(int kind, int index) { m_flags.erase(Key(kind, index)); }
  void Clear() {
    m_flags.clear();
    m_hatchRef.clear();
  }
  bool Empty() const { return m_flags.empty() && m_hatchRef.empty(); }
  std::size_t Size() const { return m_flags.size(); }

 private:
  static std::uint64_t Key(int kind, int index) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(kind)) << 32) |
           static_cast<std::uint32_t>(index);
  }
  std::unordered_map<std::uint64_t, std::vector<std::uint8_t>> m_flags;
  std::unordered_map<int, int> m_hatchRef;
};

}  // namespace tv
