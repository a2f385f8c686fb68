#pragma once
// Cutting the elements of a figure pattern at a prepared hatch outline:
// circles and arcs are split at their crossings with the outline edges and
// the arcs on the wanted side are kept.  The outline is the one built in a
// HatchEngine (PrepareHatchClip, BuildRectHatchOutline, ...).

#include <utility>
#include <vector>

#include "cad/annotation/hatch_engine.h"
#include "common/geometry/geo.h"

namespace tv {

// One kept piece of a circle: start and end angle in degrees, end > start
// (counter-clockwise from start; end may exceed 360).
using ArcPiece = std::pair<double, double>;

// The pieces of the circle or arc `circ` whose inside test equals `wanted`
// (1 inside or on the outline, 0 outside), in counter-clockwise order from
// the first crossing; pieces that meet within 0.001 degrees are merged.  A
// full circle (sweep exactly 360) that the outline does not cross is one
// piece (0, 360) or none; one the outline only touches is kept whole when
// its centre is on the wanted side.  Returns the number of pieces.
int ClipCircleToOutline(const HatchEngine& engine, const tagBCIRC& circ, int wanted,
                        std::vector<ArcPiece>* pieces);

// b, unless |b| < |a|, then a; the absolute value of the result goes to
// *magnitude.
double LargerMagnitude(double a, double b, double* magnitude);

}  // namespace tv
