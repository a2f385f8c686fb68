/*
 * Paints a document view into a drawing context and derives two numbers from its mapping, the pick
 * tolerance and the magnification. DrawDocument runs back to front: grid, paper frame, then the
 * caller's drawAll, with the pens reset between them. An aborted grid or drawing only clears the
 * result's drawn flag; the later stages still run.
 */
#include "cad/engine/view_paint.h"

#include <cmath>

#include "cad/engine/line_types.h"

namespace tv {

void PaperFrameColours(FigColor background, FigColor* outline, FigColor* shadow) {
  // The mask drops the top byte, so only exact black counts as dark: 0x010101 already takes the
  // dark outline.
  if ((background & 0xFFFFFF) == 0) {
    *outline = 0xFFFFFF;  // white
    *shadow = 0xDAFFFF;  // RGB 255, 255, 218
  } else {
    *outline = 0x000000;
    *shadow = 0x606060;  // RGB 96, 96, 96
  }
}

int DrawGrid(DrawContext* dc, const tagGRID& grid, int divisions, bool onlyWhenZoomed,
             bool viewSmallerThanPaper, bool splitDisplay, bool draw) {
  // Pitch changes and layout work on this copy, so the caller's grid keeps its undivided pitch.
  tagGRID g = grid;
  if (divisions > 1) {
    g.xPitch /= divisions;
    g.yPitch /= divisions;
  }
  GridLayout(&g, dc);
  if (!draw || splitDisplay) return 1;
  const int mode = dc->marks.gridDrawMode;
  if (onlyWhenZoomed && !viewSmallerThanPaper) dc->marks.gridDrawMode = -1;
  const int r = GridDraw(dc, &g);
  // The override holds for one GridDraw only and must be undone, since the marks outlive this
  // call.
  dc->marks.gridDrawMode = mode;
  return r;
}

ViewPaintResult DrawDocument(DrawContext* dc, const ViewPaintInput& in,
                             const std::function<int(DrawContext*)>& drawAll) {
  ViewPaintResult r;
  FigColor outline = 0, shadow = 0;
  PaperFrameColours(in.background, &outline, &shadow);
  r.pickTolerance = DcDeviceToWorldLength(dc, in.aperturePixels);
  const bool smaller = in.memory ? in.memory->IsViewSmallerThanPaper() : true;
  if (in.grid) {
    const bool shown = in.grid->shown != 0;
    if (shown) DcSelectThinPen(dc, in.gridColour);
    if (!DrawGrid(dc, *in.grid, in.gridDivisions, in.gridOnlyWhenZoomed, smaller, in.splitDisplay,
                  shown))
      r.drawn = 0;
    if (shown) DcResetPens(dc, 0);
  }
  if (in.paperShown && in.memory) {
    DcDrawPaperFrame(dc, outline, &in.memory->paper, shadow);
    DcResetPens(dc, 0);
  }
  DcResetPens(dc, 1);
  if (drawAll && !drawAll(dc)) r.drawn = 0;
  DcResetPens(dc, 0);
  return r;
}

int DisplayMagnification(const DrawContext* dc, double pxPerMm) {
  const int width = dc->mapping.dev.right - dc->mapping.dev.left;
  // The negated comparisons also turn away NaN, which a plain <= 0 would let through.
  if (width <= 0 || !(pxPerMm > 0) || !(dc->mapping.s > 0)) return 100;
  const double mm = width / pxPerMm;
  const double world = DcDeviceToWorldLength(dc, width);
  if (!(world > 0)) return 100;
  // For example, 1000 pixels at 4 per millimetre are 250 mm; if they span 500 world units, the
  // result is 50.
  const double m = std::round(mm / world * 100.0);
  if (!std::isfinite(m) || m > 1e9) return 1000000000;
  return static_cast<int>(m);
}

}  // namespace tv
