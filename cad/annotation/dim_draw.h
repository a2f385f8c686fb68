#pragma once
// Point markers on screen: the size rule that turns a marker too small to
// read into a dot, and the kind that draws nothing.  The renderer
// (annotation_renderer.h) calls it before the marker's own outline.

#include "cad/engine/annotation_draw.h"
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

}  // namespace tv
