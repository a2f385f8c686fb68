#pragma once
// Pure geometry of the line commands: the line across the drawing area, the
// band rectangle of a double line, corner fillets and joins of a line run,
// and the tangents of circles.  No document, no engine.

#include "common/geometry/geo.h"

namespace tv {

// The line through pt at angle (degrees) across the extent (minimum corner
// p1, maximum corner p2): horizontal and vertical lines (within 0.1 degree)
// run from edge to edge; any other line ends 0.01 inside the bottom and top
// edges, or 0.01 inside the left and right edges where it leaves through a
// side.  The first end has the smaller x.
void LineThroughPointInExtent(const tagBLINE& extent, const tagBPOINT& pt, double angle,
                              tagBLINE* out);

// A rectangle's size and the point of it that is placed: w x h, anchored at
// (b, d) from its lower-left corner.
struct CmdRectSize {
  double w = 0, h = 0, b = 0, d = 0;
};
// The closed outline (five points) of the rectangle whose anchor lies at c,
// turned about c by angle degrees.
void CmdRectOutlineAtAnchor(const CmdRectSize& size, double angle, const tagBPOINT& c,
                            tagBPOINT out[5]);

// The arc of radius r tangent to lines a and b (a runs into the corner, b
// leaves it) and its two tangent points (on a, on b).  0 when the lines are
// parallel.
int CmdFilletArc(tagBCIRC* out, const tagBLINE& a, const tagBLINE& b, tagBPOINT tangent[2],
                 double r);

// Joins a new run segment (one or two lines, n) to the previous one (prev)
// at their corner, rounded with radius r.  counts null: the broken line's
// use (one corner, the lines already meet).  counts[0] and counts[1]: the
// previous and the new segment's line counts; offsets: the sides' offsets.
// The previous lines' ends and the new lines' starts are moved; returns the
// number of arcs written to arcs.
int CmdJoinSegmentCorner(tagBLINE n[2], const double offsets[2], tagBCIRC arcs[2], double r,
                         const int* counts, tagBLINE prev[2]);

// The points where the tangents from p touch the circle: 2, or 0 when p lies
// inside it.
int GeoTangentPointsFromPoint(tagBPOINT out[2], const tagBPOINT& p, const tagBCIRC& c);

// The common tangents of two full circles: 4 (outer +, inner +, inner -,
// outer -), 2 (the outer ones) or 0; on1[j] and on2[j] are tangent j's
// points on each circle.
int GeoCommonTangents(const tagBCIRC& c1, const tagBCIRC& c2, tagBPOINT on1[4], tagBPOINT on2[4]);

// One element of a centre or tangent line: a point (kind below 4), a line
// (4) or a circle/arc (16).
struct CmdElement {
  int kind = 0;
  tagBPOINT click{0, 0};  // where it was given
  tagBLINE line{};  // kind 4
  tagBCIRC circ{};  // kind 16
};
// The tangent or connecting line between two elements (points and circles);
// 1 with the line, 0 when none exists.
int CmdTangentBetween(const CmdElement& a, const CmdElement& b, tagBLINE* out);

}  // namespace tv
