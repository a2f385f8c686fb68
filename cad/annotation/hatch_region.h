#pragma once
// The closed-region hatch: the pattern lines of the current setting are
// laid in a rectangle around a region, split at every crossing with the
// boundary figures (lines and arcs of one attribute set inside the
// rectangle), and every second piece, counted from the rectangle's edge,
// becomes a line of one new group.  Brick patterns lay their courses first
// and then the joints, which stop at the courses.
//
//   RegionHatch r;
//   r.boundaryLines = {...};
//   r.addLine = [&](const tagBLINE& l) { return doc.AppendLineGeom(&l, group) >= 0; };
//   r.Run(rect, HATCH_KIND_PARALLEL, pitch, angle, false, origin, longLine);

#include <functional>
#include <vector>

#include "common/geometry/geo.h"

namespace tv {

class HatchEngine;

// A crossing of one run with its tag: -2 a boundary crossing (or a run
// end), -1 a crossing with a course piece of a brick pattern.
struct RegionWorkPoint {
  tagBPOINT pt{0, 0};
  int tag = -2;
};

class RegionHatch {
 public:
  // The boundary figures (live lines and circles or arcs of the
  // reference's attributes inside the rectangle).
  std::vector<tagBLINE> boundaryLines;
  std::vector<tagBCIRC> boundaryArcs;
  // Stores one kept piece; false ends the pattern pass.
  std::function<bool(const tagBLINE& piece)> addLine;

  // Hatches the rectangle rect[0..4] (closed, rect[0] right of the
  // diagonal rect[0]-rect[2]) with pattern kind 0-7 (8 is refused: false).
  // pitch: the setting's two pitches; angle in degrees (world); the origin
  // is used when originGiven.  False when a pass failed (the lines made so
  // far stay).
  bool Run(const tagBPOINT rect[5], int kind, const double pitch[2], double angle, bool originGiven,
           const tagBPOINT& origin, double longLine);

  // One inside run p-q of the pattern (code 0 plain, 1 a course of a brick
  // pattern, 2 a joint): 1 done, 0 fewer than two work points, -1 failure.
  // probe and courseHeight are used by code 2.
  int RegionHatchRun(int code, const tagBPOINT& p, const tagBPOINT& q, const tagBLINE& probe,
                     double courseHeight);
  // The crossings of the run with the boundary (and in code 2 with the
  // kept course pieces), sorted along the run, framed by p and q.
  bool CollectRegionCrossings(int code, const tagBLINE& run);
  // Adds pt unless a work point lies within 0.001; the index of the point
  // added or found.
  int AddUniqueWorkPoint(const tagBPOINT& pt, int tag);
  // The probe of the joint pass for the first family angle a0: a long line
  // at right angles to the joints from a corner of the rectangle.
  tagBLINE ComputeRegionProbe(double a0) const;
  // The side a family scan is on (1 side 0, 2 side 1); reset starts the
  // joint pass's run counting.
  void SetSide(int side, bool reset);

  const std::vector<RegionWorkPoint>& WorkPoints() const { return m_work; }
  const std::vector<tagBLINE>& WorkSegments() const { return m_segments; }
  int Side() const { return m_side; }

 private:
  std::vector<RegionWorkPoint> m_work;
  std::vector<tagBLINE> m_segments;  // the kept course pieces of a brick pattern
  tagBPOINT m_rect[5]{};
  double m_longLine = 1.0e6;
  int m_side = 1;
  int m_runCounter = 0;
  bool m_firstRuns = true;
  double m_prevLength = 0;
};

}  // namespace tv
