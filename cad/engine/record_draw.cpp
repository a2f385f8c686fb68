/*
 * Turns stored entity records into drawing calls on a DrawContext. The entity functions first
 * select a pen from the record's line type and width, then draw, since the drawing calls receive
 * geometry but no colour. The scaled functions differ in the pen they select, and for lines also
 * in the segment call. Polylines, ellipses and curves all end in PolylineThrough. Dimension parts
 * and terminators select no pen: their lines and arcs use the one the caller left selected, while
 * filled shapes select a brush from the colour passed in.
 */
#include "cad/engine/record_draw.h"

#include <algorithm>
#include <vector>

#include "cad/engine/draw_context.h"
#include "cad/engine/line_types.h"
#include "cad/model/ellipse_points.h"

using tv::DrawContext;

namespace {

// Points of an owned array that both its count and its size reach.
template <class T>
int Usable(std::int32_t count, const T& v) {
  // A count of 5 over an array of 3 points gives 3, so a record whose two sizes disagree is not
  // read past its end.
  return static_cast<int>(FigArrayCount(count, v));
}

// DcDrawPolyline is given segments, not points: 4 points pass 3. Below two points nothing is
// drawn, so the data pointer of an empty array is not used.
void PolylineThrough(DrawContext* dc, int count, const tagBPOINT* pts) {
  if (count >= 2) DcDrawPolyline(dc, count - 1, pts);
}

// The radius is converted separately for x and y, so unequal axis scales give an ellipse. A device
// centre of (100, 50) with rx 10 and ry 8 fills the box 90, 42, 110, 58.
void FillCircle(DrawContext* dc, const tagBCIRC* c, FigColor colour) {
  if (!dc->output.current) return;
  const tv::DevPoint p = DcWorldToDevice(dc, c->cx, c->cy);
  const int rx = DcWorldToDeviceLengthX(dc, c->r), ry = DcWorldToDeviceLengthY(dc, c->r);
  DcSelectBrush(dc, colour);
  dc->output.current->Ellipse({p.x - rx, p.y - ry, p.x + rx, p.y + ry});
  // Ends with the null brush, not the brush selected before the call.
  DcSelectNullBrush(dc);
}

// The caller must keep count within DIM_OUTLINE_MAX, the size of the local array;
// FigDrawTerminator clamps it. Fewer than three points enclose no area.
void FillOutline(DrawContext* dc, const tagBPOINT* pts, int count, FigColor colour) {
  if (!dc->output.current || count < 3) return;
  tv::DevPoint dev[DIM_OUTLINE_MAX];
  for (int i = 0; i < count; ++i) dev[i] = DcWorldToDevice(dc, &pts[i]);
  DcSelectBrush(dc, colour);
  dc->output.current->Polygon(dev, count);
  DcSelectNullBrush(dc);
}

}  // namespace

void FigDrawLine(FigColor color, const tagFIGLINE* line, DrawContext* dc) {
  DcSelectPen(line->head.lineType, line->head.lineWidth, color, dc);
  DcDrawClippedSegment(&line->line, dc);
}

void FigDrawPolyline(FigColor color, const tagFIGPOLY* poly, DrawContext* dc) {
  DcSelectPen(poly->head.lineType, poly->head.lineWidth, color, dc);
  PolylineThrough(dc, Usable(poly->nPoints, poly->points), poly->points.data());
}

void FigDrawCircle(FigColor color, const tagFIGCIRC* circ, DrawContext* dc) {
  DcSelectPen(circ->head.lineType, circ->head.lineWidth, color, dc);
  DcDrawArc(&circ->circ, dc);
}

void FigDrawEllipse(FigColor color, const tagFIGELLIPSE* ellipse, DrawContext* dc) {
  DcSelectPen(ellipse->head.lineType, ellipse->head.lineWidth, color, dc);
  // The points are computed anew on each call, and the chain must live until the polyline is
  // drawn.
  const EllipseChain outline = EllipseOutline(*ellipse);
  PolylineThrough(dc, static_cast<int>(outline.size()), outline.data());
}

void CurveDrawRecord(FigColor color, const tagFIGCURVE* curve, DrawContext* dc) {
  DcSelectPen(curve->head.lineType, curve->head.lineWidth, color, dc);
  PolylineThrough(dc, Usable(curve->nComputed, curve->computed), curve->computed.data());
}

void FigDrawLineScaled(FigColor color, double penFactor, const tagFIGLINE* line, DrawContext* dc) {
  // The cast drops the fraction of the factor: 2.9 selects with 2, and 0.5 with 0.
  DcSelectScaledGeometricPen(static_cast<int>(penFactor), line->head.lineType, line->head.lineWidth,
                             dc, color);
  DcDrawSegment(line->line.p1.x, line->line.p1.y, line->line.p2.x, line->line.p2.y, dc);
}

void FigDrawPolylineScaled(FigColor color, double penFactor, const tagFIGPOLY* poly,
                           DrawContext* dc) {
  DcSelectScaledPen(static_cast<int>(penFactor), poly->head.lineType, poly->head.lineWidth, dc,
                    color);
  PolylineThrough(dc, Usable(poly->nPoints, poly->points), poly->points.data());
}

void FigDrawCircleScaled(FigColor color, double penFactor, const tagFIGCIRC* circ,
                         DrawContext* dc) {
  DcSelectScaledPen(static_cast<int>(penFactor), circ->head.lineType, circ->head.lineWidth, dc,
                    color);
  DcDrawArc(&circ->circ, dc);
}

void FigDrawEllipseScaled(FigColor color, double penFactor, const tagFIGELLIPSE* ellipse,
                          DrawContext* dc) {
  DcSelectScaledPen(static_cast<int>(penFactor), ellipse->head.lineType, ellipse->head.lineWidth,
                    dc, color);
  const EllipseChain outline = EllipseOutline(*ellipse);
  PolylineThrough(dc, static_cast<int>(outline.size()), outline.data());
}

void CurveDrawRecordScaled(FigColor color, double penFactor, const tagFIGCURVE* curve,
                           DrawContext* dc) {
  DcSelectScaledPen(static_cast<int>(penFactor), curve->head.lineType, curve->head.lineWidth, dc,
                    color);
  PolylineThrough(dc, Usable(curve->nComputed, curve->computed), curve->computed.data());
}

void FigDrawTerminator(int kind, const tagBPOINT* tip, const tagBPOINT* outline, int count,
                       const tagBCIRC circles[2], FigColor color, FigColor background,
                       DrawContext* dc) {
  // A negative count becomes 0, which both outline helpers treat as nothing to draw.
  count = std::clamp(count, 0, DIM_OUTLINE_MAX);
  // This list must match the cases below that call a fill helper; a new filled kind belongs in
  // both.
  const bool filled = kind == 1 || kind == 4 || kind == 5 || kind == 7 || kind == 8 || kind == 9;
  if (filled && DcIsOutsideWindow(dc, tip->x, tip->y)) return;
  switch (kind) {
    case 0:
      return;
    case 1:
      FillCircle(dc, &circles[0], color);
      return;
    case 4:
    case 8:
      FillOutline(dc, outline, count, background);
      return;
    case 5:
    case 9:
      FillOutline(dc, outline, count, color);
      return;
    case 6:
      DcDrawArc(&circles[0], dc);
      return;
    case 7:
      FillCircle(dc, &circles[0], background);
      return;
    case 11:
      DcDrawArc(&circles[0], dc);
      DcDrawArc(&circles[1], dc);
      return;
    default:
      // Negative kinds draw nothing; the rest share the open polyline.
      if (kind < 0) return;
      PolylineThrough(dc, count, outline);  // 2, 3, 10 and above 11
      return;
  }
}

void DimDrawParts(const tagFIGDIMCORE* dim, DrawContext* dc, FigColor color, FigColor background) {
  // End 0 comes last, so its parts cover those of end 1 where they overlap. Within an end the
  // terminator follows the extension line, letting a background fill hide the line beneath it.
  for (int end = 1; end >= 0; --end) {
    if (dim->extShown[end]) {
      const tagBLINE& e = dim->extLine[end];
      DcDrawSegment(e.p1.x, e.p1.y, e.p2.x, e.p2.y, dc);
    }
    if (dim->arrowDir[end] != DIM_ARROW_HIDDEN)
      FigDrawTerminator(dim->arrowKind[end], &dim->arrowPos[end], dim->arrowOutline[end],
                        dim->outlineCount[end], dim->arrowCircles[end], color, background, dc);
  }
}
