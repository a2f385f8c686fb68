#pragma once
// Hatching an outline with parallel lines: the lines run along u, one every
// pitch across v, and each is cut where it crosses the outline's edges.

#include <vector>

#include "common/geometry/geo.h"

// A hatching frame: u along the lines (the unit direction ux, uy), v across
// them, both measured from `origin`.
struct GeoHatchFrame {
  tagBPOINT origin;
  double ux, uy;
  double U(const tagBPOINT& p) const { return (p.x - origin.x) * ux + (p.y - origin.y) * uy; }
  double V(const tagBPOINT& p) const { return -(p.x - origin.x) * uy + (p.y - origin.y) * ux; }
  // The drawing point at (u, v).
  tagBPOINT At(double u, double v) const {
    return {origin.x + u * ux - v * uy, origin.y + u * uy + v * ux};
  }
};

// The least and the greatest v of the edges' ends (1e300 and -1e300 for no
// edges).
void GeoHatchSpan(const GeoHatchFrame& frame, const std::vector<tagBLINE>& edges, double* vmin,
                  double* vmax);

// The u of each crossing of the line at v with the edges, ascending: an
// edge counts from its lower end up to, not including, its upper end, so a
// line through a vertex crosses there once per side and an edge along the
// line not at all.  Consecutive pairs are the inside stretches.
void GeoHatchCrossings(const GeoHatchFrame& frame, const std::vector<tagBLINE>& edges, double v,
                       std::vector<double>* us);
