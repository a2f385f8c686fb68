#pragma once
// Arc constructions and the trimming of lines and arcs at a point, with the
// part to keep chosen from a pick point.

#include "common/geometry/geo.h"

// ---- Points on arcs ------------------------------------------------------------
// out = centre + r (cos a, sin a) with a = GeoReduceAngle(angle).
void GeoCircPointAt(const tagBCIRC* arc, double angle, tagBPOINT* out);
void GeoArcStartPoint(const tagBCIRC* arc, tagBPOINT* out);  // at start
void GeoArcEndPoint(const tagBCIRC* arc, tagBPOINT* out);  // at start + sweep
void GeoArcMidPoint(const tagBCIRC* arc, tagBPOINT* out);  // at start + sweep / 2
// The point of the circle in the direction of pt seen from the centre; a point
// at the centre itself gives the point at angle 0.
void GeoProjectToCircle(const tagBPOINT* pt, const tagBCIRC* arc, tagBPOINT* out);

// ---- Building arcs ---------------------------------------------------------------
tagBCIRC* GeoArcSetFull(tagBCIRC* arc);  // start 0, sweep 360
void GeoCircleFromCenter(double radius, tagBCIRC* out, const tagBPOINT* centre);
// pts: centre, start point, end point.  1, or 0 with a full circle when the
// sweep comes out as 0.
int GeoArcFromCenterEnds(const tagBPOINT pts[3], tagBCIRC* out);
// angles[2] in: two angles; out: start and sweep of the minor arc between them
// (also written into arc).
void GeoArcSetMinorBetweenAngles(tagBCIRC* arc, double angles[2]);
// arc's centre must be set.  flag 1 starts at p1, else at p2.
void GeoArcSetAnglesFromPoints(const tagBPOINT* p1, const tagBPOINT* p2, int flag, tagBCIRC* arc);
// Positive sweep, start in [0, 360).
void GeoNormalizeArc(tagBCIRC* arc);
// The arc of the circle between the directions of pts[0] and pts[1] that holds
// the direction of side (else the complementary arc).
void GeoSubArcBetween(const tagBCIRC* arc, const tagBPOINT pts[2], const tagBPOINT* side,
                      tagBCIRC* out);
// GeoSubArcBetween, then the radius grows (flag 1) or shrinks (flag 0) by d when
// the sub-arc starts at pts[0], the reverse otherwise.
void GeoOffsetSubArc(const tagBCIRC* arc, const tagBPOINT pts[2], const tagBPOINT* side, int flag,
                     double d, tagBCIRC* out);
// Full circle through three points; 0 (out untouched) when they are collinear
// or two of them coincide.
int GeoCircleThroughThreePoints(const tagBPOINT pts[3], tagBCIRC* out);
// The arc from start through mid to end.  1 when it runs counter-clockwise
// from start, 0 when it runs from end; -1 (out untouched) when no arc results.
int GeoArcThroughThreePoints(const tagBPOINT* mid, const tagBPOINT* start, const tagBPOINT* end,
                             double bisectorLength, tagBCIRC* out);

// ---- Ends and trimming -------------------------------------------------------------
// The end of the line on the pick's side of pt (a point on the line).
const tagBPOINT* GeoEndOnPickSide(const tagBLINE* line, const tagBPOINT* pt, const tagBPOINT* pick);
// 1 with the arc's end point, or 0 with its start point.
int GeoArcEndOnPickSide(const tagBCIRC* arc, const tagBPOINT* pt, const tagBPOINT* pick,
                        tagBPOINT* out);
// The arc end nearer to pt (the start on equal distances).
void GeoArcNearerEnd(const tagBCIRC* arc, const tagBPOINT* pt, tagBPOINT* out);
// Re-forms line so that it starts (flag 0) or ends (flag 1) at pt.
void GeoLineFromPointToPickedEnd(const tagBPOINT* pt, tagBLINE* line, int flag,
                                 const tagBPOINT* pick);
// Writes the part to keep and returns 1, or returns 0 (out untouched) when that
// part is shorter than 0.001.
int GeoCutLineAtPoint(const tagBLINE* line, tagBLINE* out, const tagBPOINT* cut, int mode,
                      const tagBPOINT* pick);
// Writes the part to keep and returns 1, or returns 0 (out untouched) when its
// sweep is below 0.01.
int GeoCutArcAtPoint(const tagBCIRC* arc, int mode, const tagBPOINT* cut, const tagBPOINT* pick,
                     tagBCIRC* out);
// Moves one end of the arc to the direction of pt.
void GeoTrimArcToPoint(const tagBCIRC* arc, const tagBPOINT* pt, const tagBPOINT* pick,
                       tagBCIRC* out, int flag);
