#pragma once
// The envelope of double lines: a new double line that meets or crosses
// existing lines of its own attributes opens into them.  First the band the
// new double line covers is cut out of the lines and polylines it touches
// (the area cut, cad/model/doc_cut.h); then each new side is added cut at
// its crossings with lines of the current attributes, leaving out the
// pieces that lie between two of them.

#include <vector>

#include "common/geometry/geo.h"

namespace tv {

class CDrawDoc;

// Adds line l cut at its crossings with the live lines whose layer, colour,
// line type and width are the current ones; an odd number of crossings adds
// it whole.  Every line added is logged as added (in the caller's undo
// step) and its index appended to *added.  1 when at least one line was
// added, else 0.
int AppendLineEnveloped(CDrawDoc& doc, const tagBLINE& l, std::vector<int>* added = nullptr);

// Cuts the area inside outline (four corners and the first again, turned
// by angle degrees) out of the editable, visible free lines and polylines
// it touches (inside or crossing), in the caller's undo step.  *cut tells
// whether anything was cut; false when the cut failed.
bool CutOutlineFromEditable(CDrawDoc& doc, const tagBPOINT outline[5], double angle, bool* cut);

// The band a double line covers: length x width centred on centre, turned
// by angle degrees.
struct DoubleLineBand {
  double length = 0;
  double width = 0;
  tagBPOINT centre{0, 0};
  double angle = 0;
};

// The band's angle: a line direction folded into -90..90.
double FoldBandAngle(double direction);

// Adds the two sides of a double line in one undo step (the caller's guard).
// Without envelope: a new group and both sides in it.  With envelope: the
// band is cut out of the editable lines and polylines it touches; when
// nothing was cut the sides are added grouped as without envelope, else
// each through AppendLineEnveloped.  Returns 1 on success, 0 when an append
// or the cut failed (what was made stays logged).
int AddDoubleLine(CDrawDoc& doc, const tagBLINE sides[2], bool envelope, const DoubleLineBand& band,
                  std::vector<int>* added = nullptr);

}  // namespace tv
