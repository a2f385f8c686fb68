#pragma once
// The screen drawing of a document into the view's context: the paper
// frame in the colours of the background, the grid (subdivided, reference
// lines only while the whole paper shows when asked), the whole drawing,
// and the numbers each repaint derives (pick tolerance, magnification).
// The widget brackets it with its backing image and one blit.

#include <functional>

#include "cad/engine/draw_context.h"
#include "cad/engine/grid_lattice.h"
#include "cad/engine/view_memory.h"

namespace tv {

// Outline and shadow of the paper frame on a background colour.
void PaperFrameColours(FigColor background, FigColor* outline, FigColor* shadow);

struct ViewPaintInput {
  const ViewMemory* memory = nullptr;
  bool paperShown = true;  // the document shows a paper (index not -1)
  tagGRID* grid = nullptr;  // the grid record (null: none)
  int gridDivisions = 1;  // 1/N subdivision
  bool gridOnlyWhenZoomed = false;  // reference lines only while the whole paper shows
  bool splitDisplay = false;
  int aperturePixels = 5;  // pick aperture
  FigColor background = 0;  // the display state's crErase
  FigColor gridColour = 0x800000;  // its crGrid
};

struct ViewPaintResult {
  double pickTolerance = 0;  // world units of the aperture
  int drawn = 1;  // 0 when the user aborted the drawing
};

// The grid of the document: the subdivided copy laid out and, unless the
// split display is on, drawn in the pen already selected.  0 when aborted.
int DrawGrid(DrawContext* dc, const tagGRID& grid, int divisions, bool onlyWhenZoomed,
             bool viewSmallerThanPaper, bool splitDisplay, bool draw);

ViewPaintResult DrawDocument(DrawContext* dc, const ViewPaintInput& in,
                             const std::function<int(DrawContext*)>& drawAll);

// The display magnification in percent: the device width in millimetres
// (pxPerMm pixels to the millimetre) over the world length of that width,
// times 100 and rounded; 100 for a context without extent.
int DisplayMagnification(const DrawContext* dc, double pxPerMm);

}  // namespace tv
