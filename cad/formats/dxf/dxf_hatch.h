#pragma once
// HATCH entities of a DXF read: their boundary paths (polylines with
// bulges, or edges: lines, arcs, elliptic arcs, splines) as closed loops of
// bulged vertices, and their pattern line families.  The entity reader
// makes the program's hatch of them; the block recorder keeps them in the
// plain form DxfHatchGroups writes, which reads back the same.
#include <string>
#include <utility>
#include <vector>

#include "cad/formats/dxf/dxf_read_context.h"

namespace tv {

// A boundary vertex in the hatch's plane; the bulge belongs to the segment
// that starts here (tan of a quarter of its included angle, positive
// counter-clockwise).
struct DxfHatchVertex {
  double x = 0.0;
  double y = 0.0;
  double bulge = 0.0;
};

// One pattern line family: its angle (degrees), the offset from one line
// to the next and whether it is dashed.
struct DxfHatchFamily {
  double angle = 0.0;
  double dx = 0.0;
  double dy = 0.0;
  bool dashed = false;
};

struct DxfHatchShape {
  bool solid = false;
  // Closed loops without their closing vertex; the first is the one the
  // others are spliced into.
  std::vector<std::vector<DxfHatchVertex>> loops;
  std::vector<DxfHatchFamily> families;
};

// The HATCH whose groups ctx holds (a plane seen from below mirrored into
// the drawing's terms).  false when no loop could be read.
bool DxfParseHatch(const DxfReadContext& ctx, DxfHatchShape* out);
// The same over a HATCH's number groups (codes 10-99, in file order, reals
// and integers as the reader stores them) and its extrusion direction.
bool DxfParseHatchNumbers(const std::vector<DxfNumberGroup>& numbers, const double extrusion[3],
                          DxfHatchShape* out);

// The groups of the shape after the common ones (70, the families, the
// loops as polyline paths), points less base; DxfParseHatch reads them
// back as the same shape.
std::vector<std::pair<int, std::string>> DxfHatchGroups(const DxfHatchShape& shape,
                                                        tagBPOINT base);

// The program's hatch kind of a pattern: 0 one family of continuous
// parallel lines, 3 two such families at right angles (first pitch the
// first family's spacing, second the other's), -1 a pattern the program
// has no kind for.  angle and the pitches are those of the families as
// given (the caller transforms them).
int DxfHatchKind(const std::vector<DxfHatchFamily>& families);

}  // namespace tv
