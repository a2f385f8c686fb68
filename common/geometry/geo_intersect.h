#pragma once
// Intersections, collinear overlap, containment and clipping.

#include "common/geometry/geo.h"

// Codes of GeoIntersectLines.
inline constexpr int GEO_CROSS_NONE = 0;
inline constexpr int GEO_CROSS_INSIDE = 1;  // strictly inside both segments
inline constexpr int GEO_CROSS_ENDS = 2;  // at an end of both
inline constexpr int GEO_CROSS_END_ONE = 3;  // at an end of one, inside the other

// Element kinds of GeoIntersectElements and GeoPointInBoundary.
inline constexpr int GEO_ELEM_LINE = 1;
inline constexpr int GEO_ELEM_ARC = 2;

// Capacity the out array of GeoClipArcToRect must have.
inline constexpr int GEO_CLIP_ARC_MAX = 10;

int GeoIntersectLines(const tagBLINE* l1, const tagBLINE* l2, tagBPOINT* out);
int GeoLinesIntersect(const tagBLINE* l1, const tagBLINE* l2, tagBPOINT* out);
int GeoIntersectInfiniteLines(const tagBLINE* l1, const tagBLINE* l2, tagBPOINT* out);
int GeoIntersectLineArc(const tagBLINE* line, const tagBCIRC* arc, tagBPOINT out[2]);
int GeoIntersectCircleLine(const tagBCIRC* circ, const tagBLINE* line, tagBPOINT out[2]);
int GeoIntersectCircles(const tagBCIRC* c1, const tagBCIRC* c2, tagBPOINT out[2]);
int GeoIntersectArcs(const tagBCIRC* a1, const tagBCIRC* a2, tagBPOINT out[2]);
int GeoIntersectElements(int kind1, int kind2, const tagBLINE* l1, const tagBLINE* l2,
                         const tagBCIRC* a1, const tagBCIRC* a2, tagBPOINT out[2]);
int GeoIntersectElementsExtended(int kind1, int kind2, const tagBLINE* l1, const tagBLINE* l2,
                                 const tagBCIRC* a1, const tagBCIRC* a2, tagBPOINT out[2]);

// 0 not collinear, -1 collinear apart, 1 overlapping, 3 same extent.
int GeoLinesOverlap(const tagBLINE* l1, const tagBLINE* l2);
// Reorders l1 and l2 in place; writes the union to out (may be null).
int GeoMergeCollinearLines(tagBLINE* l1, tagBLINE* l2, tagBLINE* out);

// 2 on an edge, 1 inside, 0 outside, -1 undecided.  poly holds count points;
// the polygon ends at the first later point equal to poly[0] (an open list is
// closed back to poly[0]).
int GeoPointInPolygon(const tagBPOINT* pt, const tagBPOINT* poly, int count, double rayLength);
// Element i is lines[i] when kinds[i] is GEO_ELEM_LINE, else arcs[i].
int GeoPointInBoundary(const tagBPOINT* pt, int n, const int* kinds, const tagBLINE* lines,
                       const tagBCIRC* arcs, double rayLength);

// rect is normalised.  -1 wholly outside, 0 wholly inside (nothing written),
// else the number of segments written: mode 0 the inside part, mode 1 the
// outside parts.
int GeoClipLineToRect(int mode, const tagBLINE* line, const tagBLINE* rect, tagBLINE out[2]);
// mode 1 keeps the pieces inside, mode 0 those outside.  -1 wholly outside,
// 0 wholly inside, else the number of pieces written to out (which holds
// GEO_CLIP_ARC_MAX arcs, or is null).
int GeoClipArcToRect(int mode, const tagBCIRC* arc, const tagBLINE* rect, tagBCIRC* out);
int GeoClipArcToPolygonRect(int mode, const tagBCIRC* arc, const tagBPOINT poly[5], tagBCIRC* out);
int GeoArcInsideRect(const tagBCIRC* arc, const tagBLINE* rect);
int GeoArcInsidePolygonRect(const tagBCIRC* arc, const tagBPOINT poly[5]);

// Orders the points along the run from pts[0]; returns the new count.
int GeoSortPointsAlongLine(int count, tagBPOINT* pts);

// Widens the bounds (see GeoBoundsInit) by the arc: its ends, its middle
// and the points where it crosses the axes through its centre.
void GeoBoundsAddArc(const tagBCIRC* arc, tagBPOINT* minPt, tagBPOINT* maxPt);
