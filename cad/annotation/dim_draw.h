#pragma once
// Point markers on screen: the size rule that turns a marker too small to
// read into a dot, and the kind that draws nothing.  The renderer
// (annotation_renderer.h) calls it before the marker's own outline.

#include <vector>

#include "cad/engine/annotation_draw.h"
#include "cad/engine/dim_settings_data.h"
#include "cad/engine/draw_context.h"
#include "cad/model/fig_records.h"

namespace tv {

// Markers whose on-screen size (the size, times 2.5 for kinds other than
// 0, in pixels) is below this are drawn as a dot of this many pixels.
inline constexpr double kMarkMinPixels = 4.0;
// The marker kind that draws nothing.
inline constexpr int kMarkKindNone = 7;

// The on-screen size of a marker in pixels.
double MarkScreenSize(const tagFIGMARK* mark, const DrawContext* dc);

// Draws what the size rule asks for and returns true (kind 7: nothing; too
// small: the dot); false when the marker's own outline is to be drawn.
bool MarkDrawSmall(FigColor colour, const tagFIGMARK* mark, DrawContext* dc);

// The outline of a marker of kinds 1-6 with a solid pen of the colour at the
// marker display width (an index of the context's width table, as entity
// widths are); false for other kinds (the caller draws them).
bool MarkDrawOutline(FigColor colour, const tagFIGMARK* mark, int widthIndex, DrawContext* dc);

// ---- arrow lines of the check overlay ------------------------------------------------------
// One filled closed arrowhead (kind 5) of an overlay arrow line.
struct OverlayArrowShape {
  tagBPOINT tip{};
  int count = 0;
  tagBPOINT pts[DIM_OUTLINE_MAX]{};
};

// The heads of an overlay arrow line: one at each end whose bit is set in
// ends (1 the first point, 2 the second), pointing out of the line; size
// 1.0 for a width value of at least 1.8, else 0.5 (the heads follow the
// dimension settings' arrow shape, as a closed dimension arrowhead does).
std::vector<OverlayArrowShape> OverlayArrowLineShapes(const tagBLINE& line, int ends, double width,
                                                      const DimSettings& dims);
// The same for a polyline: along its first and its last segment.
std::vector<OverlayArrowShape> OverlayArrowPolylineShapes(const tagBPOINT* pts, int count, int ends,
                                                          double width, const DimSettings& dims);
// The line (polyline) and its heads in the colour with a pen of penPixels.
void OverlayArrowLineDraw(const tagBLINE& line, int ends, double width, int penPixels,
                          FigColor colour, DrawContext* dc, const DimSettings& dims);
void OverlayArrowPolylineDraw(const tagBPOINT* pts, int count, int ends, double width,
                              int penPixels, FigColor colour, DrawContext* dc,
                              const DimSettings& dims);

}  // namespace tv
