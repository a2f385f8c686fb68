#pragma once
// What the transform engine asks of the dimension subsystem while texts,
// dimensions, angular dimensions and leaders are moved, turned, scaled or
// stretched: the recomputations that belong to the dimensions (text
// placement along the dimension line, arrowheads, value texts, arc
// fitting).  The transform's annotation routines (cad/commands/
// transform_annot.h) call them; the dimension hooks (dim_hooks.h) fill them.
// An empty entry uses the built-in behaviour named beside it, which moves
// the stored points with the entity and keeps its texts.  The entries that
// build heads or value texts get the dimension settings of the transform.
#include <functional>

#include "cad/model/dim_records.h"
#include "cad/model/fig_records.h"
#include "common/geometry/geo.h"

namespace tv {

class CDrawDoc;
struct DimSettings;

// A point transformer: the operation's transform of one point in place.
using XformPointFn = std::function<void(tagBPOINT*)>;

struct AnnotXformHooks {
  // The placement of a dimension's value text relative to its dimension
  // line: the code (0/1 beside the first end, 3/4 beside the second, 2
  // centred, -1 free), its offset along the line and distance from it.
  // Built in: -1 with the offset along the line from its first point and
  // the signed distance (left positive) measured.
  std::function<int(CDrawDoc&, const tagFIGDIM*, double* offset, double* distance)>
      dimGetTextPlacement;
  // Places the value text back by a measured placement.  Built in: a free
  // text (-1) stays where the transform put it; other codes put it at the
  // offset along the line and the distance from it.
  std::function<void(CDrawDoc&, int code, double offset, double distance, tagFIGDIM*)>
      dimSetTextPlacement;
  // Moves end `part` (1 or 2) of the dimension line and that end's points;
  // returns the line's new direction.  Built in: the line end, the end's
  // base point, extension line and terminator by the transform.
  std::function<double(CDrawDoc&, const DimSettings&, tagFIGDIM*, const XformPointFn&, int part)>
      dimXformEnd;
  // Terminators recomputed from their kind and size.  Built in: the stored
  // terminator outlines and circles moved by the transform before the call.
  std::function<void(CDrawDoc&, const DimSettings&, tagFIGDIM*)> dimUpdateLinearArrowheads;
  std::function<void(CDrawDoc&, const DimSettings&, tagFIGANGDIM*)> dimUpdateAngularArrowheads;
  std::function<void(CDrawDoc&, const DimSettings&, tagFIGLEADER*)> leaderUpdateArrowhead;
  // The value texts formatted again after a size change.  Built in: the
  // texts are kept.
  std::function<void(CDrawDoc&, const DimSettings&, tagFIGDIM*)> dimFormatLinearValue;
  std::function<void(CDrawDoc&, const DimSettings&, tagFIGANGDIM*)> dimFormatAngularValue;
  // An angular dimension refitted to a new arc (one end moved).  Built in:
  // each shown terminator of an end put on the arc's end of that end.
  std::function<void(CDrawDoc&, const DimSettings&, tagFIGANGDIM*, const tagBCIRC&)>
      dimFitAngularArc;
  // The arc length between the arc's start and the first end (0 below
  // 0.001); DimExtendArc widens the arc back by it.  Built in: 0, nothing.
  std::function<double(CDrawDoc&, const tagFIGANGDIM*)> dimGetArcOvershoot;
  std::function<void(CDrawDoc&, tagFIGANGDIM*, double length)> dimExtendArc;
  // The placement of an angular dimension's value text and placing it
  // back.  Built in: -1 (free), the text stays where the transform put it.
  std::function<int(CDrawDoc&, const tagFIGANGDIM*, double* offset, double* distance)>
      dimGetAngularTextPlacement;
  std::function<void(CDrawDoc&, int code, double offset, double distance, tagFIGANGDIM*)>
      dimSetAngularTextPlacement;
  // Which side of the last segment the leader's text touches: 0 left, 1
  // right, -1 none; and putting it back on a side.  Built in: -1, nothing.
  std::function<int(CDrawDoc&, const DimSettings&, const tagFIGLEADER*)> leaderTextSide;
  std::function<void(CDrawDoc&, const DimSettings&, tagFIGLEADER*, int side)> leaderPlaceTextOnSide;
};

// The hooks the engine uses (one set for the program).
AnnotXformHooks& AnnotHooks();

}  // namespace tv
