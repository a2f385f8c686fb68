#pragma once
// Cutting circles and arcs at a prepared hatch outline: they are split at
// their crossings with the outline edges and the arcs on the wanted side
// are kept.  The outline is the one built in a HatchEngine
// (PrepareHatchClip, BuildRectHatchOutline, ...).  Figure patterns keep
// what is inside; the inside cut keeps what is outside.

#include <utility>
#include <vector>

#include "cad/annotation/hatch_engine.h"
#include "common/geometry/geo.h"

namespace tv {

// One kept piece of a circle: start and end angle in degrees, end > start
// (counter-clockwise from start; end may exceed 360).
using ArcPiece = std::pair<double, double>;

// The side a piece lying on the outline belongs to: with the inside (a
// figure pattern keeps the pattern's arcs along its outline) or with the
// outside (the inside cut keeps the outline's own figures).
inline constexpr int kOnOutlineInside = 1;
inline constexpr int kOnOutlineOutside = 0;

// The pieces of the circle or arc `circ` whose side equals `wanted` (1
// inside, 0 outside; a piece on the outline counts for `onOutline`, an
// undecided one for the outside), in counter-clockwise order from the first
// crossing; pieces that meet within 0.001 degrees are merged, also across
// a full circle's first crossing.  A full circle (sweep 360 or more) that
// the outline does not cross is one piece (0, 360) or none; one the outline
// only touches is kept whole when its centre is on the wanted side.
// Returns the number of pieces.
int ClipCircleToOutline(const HatchEngine& engine, const tagBCIRC& circ, int wanted,
                        std::vector<ArcPiece>* pieces, int onOutline = kOnOutlineInside);

// b, unless |b| < |a|, then a; the absolute value of the result goes to
// *magnitude.
double LargerMagnitude(double a, double b, double* magnitude);

}  // namespace tv
