/*
 * Measures and cuts an outline in the u, v coordinates of a hatching frame: one function finds the
 * range of v the edges cover, the other cuts the line at one v and returns sorted u values to be
 * taken in pairs.
 */
#include "common/geometry/geo_hatch.h"

#include <algorithm>

void GeoHatchSpan(const GeoHatchFrame& frame, const std::vector<tagBLINE>& edges, double* vmin,
                  double* vmax) {
  double lo = 1e300, hi = -1e300;
  for (const tagBLINE& e : edges) {
    lo = std::min({lo, frame.V(e.p1), frame.V(e.p2)});
    hi = std::max({hi, frame.V(e.p1), frame.V(e.p2)});
  }
  *vmin = lo;
  *vmax = hi;
}

void GeoHatchCrossings(const GeoHatchFrame& frame, const std::vector<tagBLINE>& edges, double v,
                       std::vector<double>* us) {
  us->clear();
  for (const tagBLINE& e : edges) {
    const double v1 = frame.V(e.p1), v2 = frame.V(e.p2);
    if ((v1 <= v && v2 > v) || (v2 <= v && v1 > v)) {
      // The half-open test excludes v1 == v2, so the division is defined; v1 = 2, v2 = 6 and v = 3
      // give t = 0.25.
      const double t = (v - v1) / (v2 - v1);
      us->push_back(frame.U(e.p1) + t * (frame.U(e.p2) - frame.U(e.p1)));
    }
  }
  std::sort(us->begin(), us->end());
}
