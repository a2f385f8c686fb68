#pragma once
// The area cut: trims lines, polylines, circles/arcs and ellipses at a
// rectangle, either removing what lies inside (mode 1) or keeping the
// inside parts as new entities beside the originals (mode 0).  The double
// line's envelope, the rectangle commands and the cut command use it.
//
// The rectangle may be turned: its geometry is given in a frame (the axis
// frame) together with the matrices into that frame and back.  Every entity
// is taken into the frame, clipped there against the axis-aligned
// rectangle, and each new piece is taken back before it is stored.  New
// pieces copy the cut entity's record (attributes, link) with state 1.
//
// The model knows no pick lists: the caller passes the indexes of the
// picked entities and gets back which of them lost their pick and which new
// entities are to be picked (mode 0).

#include <utility>
#include <vector>

#include "cad/model/fig_records.h"
#include "common/geometry/geo.h"
#include "common/geometry/geo_matrix.h"

namespace tv {

class CDrawDoc;

struct CutArea {
  tagBLINE rect{};  // normalised, in the frame
  tagBPOINT outline[5]{};  // the same rectangle closed, in the frame
  bool turned = false;  // false: the frame is the world
  tagGEOMATRIX toFrame{};
  tagGEOMATRIX fromFrame{};
  // An axis-aligned area from two corners.
  static CutArea FromCorners(const tagBPOINT& a, const tagBPOINT& b);
  // The area given by its closed outline in the world (a rectangle turned by
  // angle degrees about its first corner's frame): the frame is the world
  // turned by -angle about the origin.
  static CutArea FromOutline(const tagBPOINT outline[5], double angle);
};

// The picked entities to cut, by index.
struct CutTargets {
  std::vector<int> lines, polylines, circles, ellipses;
};

// What the cut did to the picks: entities whose pick is dropped and new
// entities to pick (mode 0), as (kind, index).
struct CutOutcome {
  std::vector<std::pair<int, int>> unpicked;
  std::vector<std::pair<int, int>> picked;
  int changes = 0;  // records logged
};

// Cuts the targets at the area.  Deleting is logged as a deletion and every
// new piece as an addition; the caller's undo step (UndoStepGuard) holds
// them.  *pNewStep becomes 0 when anything changed.  False only when an
// append failed; what was done so far stays logged.
bool CutPickedByRect(CDrawDoc& doc, const CutArea& area, int mode, const CutTargets& targets,
                     int* pNewStep, CutOutcome* outcome = nullptr);

// One kept piece of an ellipse: start and sweep as parameter angles.
struct EllipsePiece {
  double start = 0;
  double sweep = 0;
};

// Clips an ellipse against a closed outline of 5 points, everything given in
// the ellipse's work frame (centre at the origin, the a axis along x):
// radius r, axis ratio k, whether it is a partial ellipse (sweep not 360)
// with its middle parameter angle, the approximation points.  Returns -1
// when it lies wholly outside, 0 wholly inside, else the number of pieces
// kept (keepInside 1: those inside or on an edge, 0: those outside).
int EllipseClipToOutline(double r, double k, bool partial, double midAngle, int keepInside,
                         int nPoints, const tagBPOINT* points, const tagBPOINT outline[5],
                         std::vector<EllipsePiece>* pieces);

}  // namespace tv
