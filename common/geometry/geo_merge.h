#pragma once
// Merging two arcs of one circle: the clean-up of a drawing joins arcs that
// overlap (and, on request, arcs that only touch end to start) into one arc.

#include "common/geometry/geo.h"

// Results of GeoMergeArcs.
inline constexpr int GEO_MERGE_NONE = 0;  // not one circle, or apart
inline constexpr int GEO_MERGE_JOINED = 1;  // *out holds the arc over both
inline constexpr int GEO_MERGE_COVERED = 3;  // arc b lies on the full circle a

// Arcs a and b (centre, radius, start, sweep in degrees; sweep 360 a full
// circle) of the same circle (centres within 0.001, radii differing by less
// than 0.001).  When the start or the end of b lies in a's sweep, *out gets
// a's centre and radius with the start and sweep of the arc covering both
// (sweep 360 when together they close the circle).  Without `join`, arcs
// that only touch (b starting where a ends, or ending where a starts) stay
// apart.  A full circle a covers any arc b.
int GeoMergeArcs(tagBCIRC* out, const tagBCIRC* a, const tagBCIRC* b, int join);
