#pragma once
// Scale areas (縮尺領域): rectangles of the drawing, along the working axis,
// drawn at another scale than the sheet and optionally bound to a partial
// drawing whose scale they follow.  The operations behind the scale-area
// commands: hit tests, move, resize with the opposite corner fixed, the
// active flag with the document's active count, and the synchronisation
// with the partial drawings.
#include "cad/model/org_records.h"
#include "common/geometry/geo.h"

namespace tv {

class CDrawDoc;

// The first active area, in store order, whose outline holds the point
// strictly inside (a point on an edge does not count); -1 when none.
int FindScaleAreaAt(const CDrawDoc& doc, const tagBPOINT& p);

// The first active area, in store order, with a corner (3 down to 0) within
// tol of the point: its index, and the corner in *corner; -1 when none.
int FindScaleAreaCorner(const CDrawDoc& doc, const tagBPOINT& p, double tol, int* corner);

// The centre of an area (midpoint of corners 0 and 2).
tagBPOINT ScaleAreaCentre(const tagSCALEAREA& a);

// Moves the area so that its centre lies on target (the same vector added
// to all five outline points).
void MoveScaleArea(tagSCALEAREA* a, const tagBPOINT& target);

// The corner diagonally opposite corner c (0<->2, 1<->3).
int OppositeScaleAreaCorner(int c);

// Resizes the area with corner `fixed` kept: p becomes the opposite corner
// and the two corners next to it the feet of the perpendiculars from p on
// the two sides through the fixed corner, so that the area stays a
// rectangle with the same direction.  The closing point equals corner 0.
// A degenerate side (zero length) falls back to the axis-free rectangle.
void ResizeScaleArea(tagSCALEAREA* a, int fixed, const tagBPOINT& p);

// Switches area i on or off, keeping the document's active count; false for
// a bad index or no change.
bool SetScaleAreaActive(CDrawDoc& doc, int i, bool active);

// Every active area bound to a partial drawing: unbound (-1) when that
// partial drawing is deleted or outside the store, else it takes the partial
// drawing's scale.  Returns the number of areas changed.
int SyncScaleAreasWithSubfigs(CDrawDoc& doc);

// A new active area with the outline and scale, bound to subfig (-1 none).
tagSCALEAREA MakeScaleArea(const tagBPOINT outline[5], double scale, int subfig);

}  // namespace tv
