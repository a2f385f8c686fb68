#pragma once
// Corner constructions: a line trimmed back from a corner, the crossing of
// two elements nearest a reference point, and the fillet arc of a given
// radius between two elements (lines taken infinite, circles full).

#include "common/geometry/geo.h"

// Element kinds of the corner functions (the entity kind bits of lines and
// circles/arcs).
inline constexpr int GEO_CORNER_LINE = 4;
inline constexpr int GEO_CORNER_CIRCLE = 16;

// The part of line that runs from p away from the corner x: (p, second
// point) when the line's direction is within 45 degrees of the direction
// from x to p, else (first point, p).
void GeoTrimLineFromCorner(const tagBLINE* line, tagBLINE* out, const tagBPOINT* p,
                           const tagBPOINT* x);

// The crossing of elements 0 and 1 (kinds[i] GEO_CORNER_LINE: lines[i],
// else circles[i]) nearest to ref.  1 with *out, 0 when they do not cross
// (parallel lines, circles apart).  A line touching a circle within 1e-9 of
// its radius touches it at the foot of the centre.
int GeoIntersectElementPair(const int kinds[2], const tagBLINE lines[2], const tagBCIRC circles[2],
                            const tagBPOINT* ref, tagBPOINT* out);

// The fillet of radius r between elements 0 and 1 on the sides of the pick
// points: each element moved by r toward the other's pick point, the centre
// at their crossing nearest pick[0], the arc the part of the circle below
// 180 degrees between the two tangent points (tangents[i] on element i).
// 1 when found, 0 when not (no crossing, a circle that would shrink to 0).
int GeoFilletArc(const tagBPOINT pick[2], const int kinds[2], const tagBLINE lines[2],
                 const tagBCIRC circles[2], tagBCIRC* arc, tagBPOINT tangents[2], double r);

// The arc reflected about its chord: same end points, radius and sweep, the
// centre mirrored to the other side.
void GeoArcFlipOverChord(const tagBCIRC* arc, tagBCIRC* out);
