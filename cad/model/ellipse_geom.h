#pragma once
// Ellipse geometry beside the outline builder of ellipse_points.h: the
// circle space of an ellipse, trimming an elliptic arc to a point, turning a
// direction, and the three builders that make ellipse records (from typed
// axes, from a circle or arc stretched by a ratio, and by scaling an
// existing ellipse along the drawing axes).
//
// An ellipse record's point at parameter t is
//   centre + R(tilt) * (a cos t, a * ratio * sin t);
// start and sweep are parameters measured from the a axis.

#include <vector>

#include "cad/model/fig_records.h"
#include "common/geometry/geo.h"

// Maps points (count of them, in place) into the ellipse's circle space:
// turned back by the tilt about the centre, taken relative to the centre,
// then x multiplied by the ratio when it is above 1, else y divided by it.
// The circle (when asked for) is centred on (0, 0) with the record's start
// and sweep and radius a, times the ratio when that is above 1.  A ratio
// that is not above 0 has no circle space: 0 and nothing written; else 1.
int FigMapToEllipseCircle(const tagFIGELLIPSE* ellipse, tagBCIRC* circle, int count,
                          tagBPOINT* points);

// The direction in [0, 360) of the vector of that length and direction
// (degrees) after the rotation given by its sine and cosine.  A zero length
// keeps the direction.
double EllipseRotateAngle(double angle, double length, double sine, double cosine);

// Moves one end of the elliptic arc to the parameter of `end`, keeping the
// side of `pick` (both in drawing coordinates), as GeoTrimArcToPoint does
// for a circular arc with the same flag.  A record without a circle space
// (ratio not above 0) is left as it is.
void EllipseTrimArcToPoint(const tagBPOINT* end, const tagBPOINT* pick, tagFIGELLIPSE* ellipse,
                           int flag);

namespace tv {

class CDrawDoc;

// Adds a whole ellipse (or, with an arc range, an elliptic arc) of semi-axes
// a (along the tilt) and b, tilt in degrees, with the document's current
// attributes, logged as added (one undo step unless the caller's
// UndoStepGuard holds it).  The outline is made on demand.  Returns the new
// index, or -1 when nothing was added: an axis that is not above 0 or not
// finite, an ellipse too small for two distinct outline points, or memory
// exhaustion.
struct EllipseArcRange {
  double start = 0;  // parameter from the a axis, degrees
  double sweep = 360;  // above 0; 360 and above a whole ellipse
};
int AddEllipse(CDrawDoc& doc, const tagBPOINT& centre, double a, double b, double tilt,
               const EllipseArcRange* range = nullptr);

// The ellipse whose centre, a, start and sweep are the source circle/arc's,
// with the given ratio (b / a) and tilt (normalised), its outline made with
// the mode:
//   mode < 0: preview only: the chords go to the document's temporary
//     preview lines; returns 1.
//   mode 1: appended with the source's attributes (layer, colour, link,
//     partial drawing, line type, width); returns the new index.
//   mode 0: appended to `workList` instead (a reader's list of ellipses
//     still to be stored); returns its position there.
// Otherwise -1 when memory ran out (or no work list was given for mode 0),
// -2 when the outline gave fewer than 2 points (also for a radius or ratio
// that is not above 0).  Nothing is logged; the caller logs the addition.
int AddEllipseFromArc(int mode, CDrawDoc& doc, const tagFIGCIRC* source, double ratio, double tilt,
                      std::vector<tagFIGELLIPSE>* workList = nullptr);

// What TransformEllipse made.
inline constexpr int ELLIPSE_XFORM_FAILED = 0;
inline constexpr int ELLIPSE_XFORM_DEGENERATE = 1;
inline constexpr int ELLIPSE_XFORM_CIRCLE = 16;
inline constexpr int ELLIPSE_XFORM_ELLIPSE = 32;

// Scales an ellipse's shape by sx and sy along the drawing axes, then
// turns it by the rotation of the given sine and cosine; the centre is left
// to the caller.  Negative factors mirror first (FigEllipseMirror).
//  - The result is a circle/arc when the new ratio is within 0.00001 of 1
//    (ELLIPSE_XFORM_CIRCLE): without a holder the record's `arc` receives
//    the circle (centre kept, radius, start and sweep as a circle record
//    reads them, the start an absolute direction) and the rest of the
//    record is left as it was.
//  - Else an ellipse (ELLIPSE_XFORM_ELLIPSE): without a holder the record
//    receives a, ratio, tilt and the arc's start.
//  - ELLIPSE_XFORM_DEGENERATE when the shape has no sound decomposition (a
//    factor of 0, a flat result): nothing changes.
//  - With a holder (`newStep` not null) the record is left as it is; the
//    result is appended as a new circle or ellipse with the record's
//    attributes and logged as added (in the caller's UndoStepGuard), and
//    *newStep is cleared.  ELLIPSE_XFORM_FAILED when the append failed;
//    ELLIPSE_XFORM_DEGENERATE when the outline gave fewer than 2 points.
int TransformEllipse(tagFIGELLIPSE* ellipse, int* newStep, double sx, double sy, double sine,
                     double cosine, CDrawDoc& doc);

}  // namespace tv
