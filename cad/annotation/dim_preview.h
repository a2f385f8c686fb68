#pragma once
// The rubber figures of the dimension commands: what the next click would
// build, as plain lines, arcs and arrowhead outlines.  The commands fill a
// DimPreview for the point under the cursor; the drag display draws it with
// its own (inverting) pen after the drag mode's marks, so the preview never
// fills and always erases cleanly.
//
//   DimPreview pv;
//   DimPreviewAddLinear(&pv, {a, b}, 2, 2, dims);
//   DimPreviewDraw(pv, dc);

#include <vector>

#include "cad/engine/dim_settings_data.h"
#include "cad/engine/draw_context.h"
#include "cad/model/dim_records.h"
#include "common/geometry/geo.h"

namespace tv {

class CDrawDoc;

struct DimPreview {
  std::vector<tagBLINE> lines;
  std::vector<tagBCIRC> arcs;  // counter-clockwise from start; sweep 360 a full circle
  std::vector<std::vector<tagBPOINT>> outlines;  // open polylines (arrowhead outlines)
  bool Empty() const { return lines.empty() && arcs.empty() && outlines.empty(); }
  void Clear() {
    lines.clear();
    arcs.clear();
    outlines.clear();
  }
};

// One arrowhead of kind (0 none) at tip, pointing out of the figure along
// lineAngle (end 0 points backward, end 1 forward), at the kind's default
// size.
void DimPreviewAddArrowhead(DimPreview* pv, int kind, int end, const tagBPOINT& tip,
                            double lineAngle, const DimSettings& dims);
// A dimension line with the heads of kind0 at its first point and kind1 at
// its second; withLine false adds only the heads.  A line shorter than
// 0.001 adds nothing.
void DimPreviewAddLinear(DimPreview* pv, const tagBLINE& line, int kind0, int kind1,
                         const DimSettings& dims, bool withLine = true);
// A dimension arc (counter-clockwise) with the heads of kind at both ends.
void DimPreviewAddAngular(DimPreview* pv, const tagBCIRC& arc, int kind, const DimSettings& dims);
// A dimension record as it would be drawn: its line (arc), the extension
// lines it shows and the heads of its shown ends, from the record's own
// outlines.
void DimPreviewAddDim(DimPreview* pv, const tagFIGDIMCORE& core, const tagBLINE& dimLine);
void DimPreviewAddDim(DimPreview* pv, const tagFIGDIM& d);
void DimPreviewAddAngDim(DimPreview* pv, const tagFIGANGDIM& d);
// The frame of a dimension's shown value (nothing when it shows none).
void DimPreviewAddValueFrame(DimPreview* pv, const tagFIGDIMCORE& d, const CDrawDoc& doc);
// Extension lines of an angular dimension around centre along the two
// lines (toward each one's end farther from the centre): from distance s
// to the arc radius a, overshot by `over` on the far side of s.
void DimPreviewAddRadialExtLines(DimPreview* pv, const tagBPOINT& centre, const tagBLINE lines[2],
                                 double a, double s, double over);
// Draws the preview with the context's current pen.
void DimPreviewDraw(const DimPreview& pv, DrawContext* dc);

}  // namespace tv
