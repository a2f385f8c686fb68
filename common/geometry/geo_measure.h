#pragma once
// Lines constructed from lines, points, angles and distances (offsets,
// perpendiculars, extensions, centred and repeated lines, corner bisectors,
// perspective hatch frames), and lengths and areas.

#include "common/geometry/geo.h"

// Sides of GeoOffsetLine and GeoOffsetPolyline.
inline constexpr int GEO_SIDE_LEFT = 0;  // +90 degrees from the direction
inline constexpr int GEO_SIDE_RIGHT = 1;  // -90 degrees (any side other than 0)

// ---- Lines from lines and points ----------------------------------------------------
// The line moved sideways by d; directions within 0.001 of an axis move exactly
// along the other axis.
void GeoOffsetLine(const tagBLINE* line, int side, double d, tagBLINE* out);
// From start, length d, turned +90 (Ccw) or -90 (Cw) degrees from the line's
// direction.
void GeoPerpendicularCcw(const tagBLINE* line, const tagBPOINT* start, double d, tagBLINE* out);
void GeoPerpendicularCw(const tagBLINE* line, const tagBPOINT* start, double d, tagBLINE* out);
// p1 -= f (p2 - p1), p2 += f (p2 - p1), with the vector taken before the change.
void GeoExtendLineBothEnds(tagBPOINT* p1, tagBPOINT* p2, double f);
// flag 1 moves p2 by d along the direction, flag 0 moves p1 by d against it.
void GeoExtendLineEnd(tagBLINE* line, int flag, double d);
// Without a guide (null): the point d beyond b on the ray from a through b.
// With a guide: the point d from a along the guide, in the sense from a to b.
void GeoPointAlong(const tagBLINE* guide, const tagBPOINT* a, const tagBPOINT* b, double d,
                   tagBPOINT* out);
// The line of the given length centred on pt in the direction of angle.
void GeoCenteredLine(const tagBPOINT* pt, double angle, double length, tagBLINE* out);
// 1 with out[0] = the corner of l1 and l2 and out[1] = a point on its bisector
// between the arms toward arm1 and arm2; 0 (out untouched) when there is none.
int GeoCornerBisector(const tagBLINE* l1, const tagBLINE* l2, const tagBPOINT* arm1,
                      const tagBPOINT* arm2, tagBPOINT out[2]);
// out holds n + 1 lines: out[0] from lines[0].p1 to lines[1].p1, each next one
// moved by vector / n.  n = 0 writes out[0] only; a negative n writes nothing.
void GeoRepeatLine(const tagBLINE lines[2], const tagBPOINT* vector, tagBLINE* out, int n);
// points holds n + 1 points (n segments; for a closed polyline the last point
// equals the first).  out must hold n + 1 points.  Returns the count written.
int GeoOffsetPolyline(const tagBPOINT* points, int n, int closed, int side, double d,
                      tagBPOINT* out);
// frame: sides 0 and 1, bottom 2 and top 3, normalised and trimmed in place.
// 1 with the enclosing rectangle and the two side lengths; 0 (nothing
// changed) when the frame is degenerate.
int GeoPerspectiveFrame(tagBLINE frame[4], tagBLINE* rect, double lengths[2]);
// out holds n + 1 lines; guides holds n lines.  A guide that does not cross
// the frame's diagonal leaves its out line unwritten.
void GeoPerspectiveHatchLines(tagBLINE* out, int n, const tagBLINE frame[4],
                              const tagBLINE* guides);

// ---- Measures ----------------------------------------------------------------------------
double GeoArcLength(const tagBCIRC* arc);  // r 6.283185307 sweep / 360
double GeoSectorArea(const tagBCIRC* arc);  // r^2 3.1415926535 sweep / 360
double GeoPolylineLength(const tagBPOINT* points, int count);
// 1 for counter-clockwise order (signed area >= 0), 0 for clockwise; writes
// the absolute area when area is not null.  The list is closed (last point
// equal to the first); an open list is closed back to its first point.
int GeoPolygonArea(int count, const tagBPOINT* points, double* area);
