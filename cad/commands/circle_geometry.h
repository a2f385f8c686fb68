#pragma once
// The geometry of the circle commands, free of the document: the circle of
// a given radius touching two elements, the circle touching three elements
// (found by relaxation), the arc part of a touching circle on a click's
// side, and the end-point circle's centre.
//
// An element is what a tangent command takes per click: a point (free or
// snapped), a line (its geometry taken as an infinite line unless a
// function says otherwise) or a circle/arc (taken as its full circle), and
// the point the user clicked.

#include "common/geometry/geo.h"

namespace tv {

// Element kinds besides the entity kinds FIG_LINE (4) and FIG_CIRCLE (16).
inline constexpr int kElementFreePoint = 0;
inline constexpr int kElementSnappedPoint = 1;

struct TangentElement {
  int kind = kElementFreePoint;  // 0, 1, FIG_LINE or FIG_CIRCLE
  int index = -1;  // the entity's index, -1 for a point
  tagBPOINT pt{0, 0};  // the click (for a point element, the point itself)
  tagBLINE line{};  // FIG_LINE: its geometry
  tagBCIRC circ{};  // FIG_CIRCLE: its geometry (the full circle is used)
};

bool IsLineElement(const TangentElement& e);
bool IsCircleElement(const TangentElement& e);
// Neither a line nor a circle: a point.
bool IsPointElement(const TangentElement& e);

// The full circle of radius r touching both elements (a point lies on it,
// a line is at distance r from its centre, a circle touches it from outside
// or inside): 1 and *out (start 0, sweep 360), or 0 when there is none.
// Of several such circles the one nearest the clicks is taken:
//  - two points: the centre to the right of the direction from the first
//    point to the second;
//  - a point and a line: the centre on the point's side of the line,
//    nearer the other click;
//  - a point and a circle: the circle whose touch point is nearest the
//    click on the circle;
//  - two lines: the centre in the angle between them that holds both
//    clicks;
//  - a line and a circle: the centre on the side of the line of the click
//    on the circle, beyond the perpendicular through that click on the
//    line's click side, passing nearest that click;
//  - two circles: the centre whose circle passes nearest both clicks.
// longLine: the length of the construction lines (the drawing's long-line
// length).
int SolveTangentCircle2(const TangentElement in[2], double r, double longLine, tagBCIRC* out);

// The most rounds the three-element relaxation runs before it gives up.
inline constexpr int kTangentCircle3MaxRounds = 100;

// The circle touching three elements near their clicks, found by
// relaxation: the circle through the three element points; each line the
// circle cuts (its bounded segment, at two points 0.001 or more apart)
// moves its point to the chord's midpoint, each circle it cuts moves its
// point onto itself towards the chord's midpoint; points stay.  Repeats
// until no point moves.  1 and *out (full circle) once it settles; 0 when
// the three points make no circle or when it has not settled after
// maxRounds rounds.  el's points are left where the relaxation took them.
int CmdTangentCircle3(TangentElement el[3], tagBCIRC* out,
                      int maxRounds = kTangentCircle3MaxRounds);

// The part of a touching circle between its touch points T0 and T1 on the
// side of the chord T0-T1 where the click lies: 1 and *out, 0 when the two
// touch points coincide.  A line's touch point is the first meeting with
// its infinite line, a circle's the first meeting with it, a point's the
// point itself.
int CmdTangentArcPart(const tagBCIRC& circle, const TangentElement el[2], const tagBPOINT& click,
                      tagBCIRC* out);

// The centre of the end-point circle of radius r on a line: the end
// nearer the cursor, moved by r along the line away from the other end (the
// circle passes through that end and lies on the line's extension).  false
// for a line shorter than 0.001 (no direction) or r <= 0.
bool CmdEndPointCircleCentre(const tagBLINE& line, const tagBPOINT& cursor, double r,
                             tagBPOINT* centre);

// How far the circle of radius r about c is from touching the element: 0
// when it touches it (passes through a point, is tangent to the infinite
// line, touches the full circle from outside or inside).
double TangentGap(const TangentElement& e, const tagBPOINT& c, double r);

}  // namespace tv
