// Point markers on screen: the dot rule and the empty kind.

#include "cad/annotation/dim_draw.h"

#include <algorithm>
#include <cmath>

#include "cad/annotation/dim_geometry.h"
#include "cad/engine/dim_settings_data.h"
#include "cad/engine/line_types.h"
#include "cad/engine/record_draw.h"
#include "cad/model/mark_shape.h"

namespace tv {

namespace {
// Line types outside the table draw solid.
constexpr int kSolidLineType = -1;
}  // namespace

// Kind 0 uses its size as it stands, other kinds 2.5 times it, so size 2 measures as 5 before
// scaling to pixels. The sign of the size is ignored. Both pointers must be non-null.
double MarkScreenSize(const tagFIGMARK* mark, const DrawContext* dc) {
  const double size = mark->kind == 0 ? mark->size : mark->size * 2.5;
  return DcWorldToDeviceLengthExact(dc, std::fabs(size));
}

// True means nothing is left to draw: a null argument, the empty kind, or a marker under
// kMarkMinPixels, drawn here as a filled dot. False means the marker is large enough to need its
// outline.
bool MarkDrawSmall(FigColor colour, const tagFIGMARK* mark, DrawContext* dc) {
  if (!mark || !dc) return true;
  if (mark->kind == kMarkKindNone) return true;
  if (MarkScreenSize(mark, dc) >= kMarkMinPixels) return false;
  // Tested after the size, so a large marker still gives false when there is no output.
  if (!dc->output.current) return true;
  const DevPoint p = DcWorldToDevice(dc, mark->pos.x, mark->pos.y);
  const int r = static_cast<int>(kMarkMinPixels / 2);
  DcSelectThinPen(dc, colour);
  DcSelectBrush(dc, colour);
  dc->output.current->Ellipse({p.x - r, p.y - r, p.x + r, p.y + r});
  DcSelectNullBrush(dc);
  return true;
}

// Returns false before touching the pen for kinds outside MARK_CIRCLE to MARK_CROSS; true
// otherwise, even if too few points leave nothing to draw.
bool MarkDrawOutline(FigColor colour, const tagFIGMARK* mark, int widthIndex, DrawContext* dc) {
  if (!mark || !dc || mark->kind < MARK_CIRCLE || mark->kind > MARK_CROSS) return false;
  DcSelectPen(kSolidLineType, widthIndex, colour, dc);
  const MarkOutline outline = MarkGetOutline(mark);
  // The limit of 6 leaves the seventh slot of pts free for the closing point.
  const int n = std::clamp(MarkPointCount(mark), 0, 6);
  switch (mark->kind) {
    case MARK_CIRCLE:
      DcDrawArc(&outline.circle, dc);
      break;
    case MARK_SQUARE:
    case MARK_TRIANGLE: {
      if (n < 2) break;
      tagBPOINT pts[7];
      std::copy(outline.points, outline.points + n, pts);
      int m = n;
      // Closes the outline unless its last point already equals the first exactly. Three distinct
      // corners become four points, and the polyline call gets 3, one less than the point count.
      if (!(pts[n - 1].x == pts[0].x && pts[n - 1].y == pts[0].y)) pts[m++] = pts[0];
      DcDrawPolyline(dc, m - 1, pts);
      break;
    }
    default:
      // Separate strokes between consecutive pairs.
      for (int i = 0; i + 1 < n; i += 2)
        DcDrawSegment(outline.points[i].x, outline.points[i].y, outline.points[i + 1].x,
                      outline.points[i + 1].y, dc);
      break;
  }
  return true;
}

// ---- arrow lines of the check overlay ------------------------------------------------------

namespace {

constexpr int kOverlayHeadKind = 5;

// Width only picks between two head sizes: 1.0 from 1.8 up, 0.5 below. The circles are scratch
// space and are dropped, which is why DrawHeads passes zeroed ones.
OverlayArrowShape OverlayHead(const tagBPOINT& tip, int end, double angle, double width,
                              const DimSettings& dims) {
  OverlayArrowShape h;
  h.tip = tip;
  tagBCIRC circles[2]{};
  h.count = ArrowheadBuildShape(kOverlayHeadKind, end, tip, 1, angle, width >= 1.8 ? 1.0 : 0.5,
                                h.pts, circles, dims);
  return h;
}

void DrawHeads(const std::vector<OverlayArrowShape>& heads, FigColor colour, DrawContext* dc) {
  const tagBCIRC none[2]{};
  for (const OverlayArrowShape& h : heads)
    FigDrawTerminator(kOverlayHeadKind, &h.tip, h.pts, h.count, none, colour, colour, dc);
}

}  // namespace

std::vector<OverlayArrowShape> OverlayArrowLineShapes(const tagBLINE& line, int ends, double width,
                                                      const DimSettings& dims) {
  // Reads the line as an array of two points, so p2 must directly follow p1 in tagBLINE.
  return OverlayArrowPolylineShapes(&line.p1, 2, ends, width, dims);
}

std::vector<OverlayArrowShape> OverlayArrowPolylineShapes(const tagBPOINT* pts, int count, int ends,
                                                          double width, const DimSettings& dims) {
  std::vector<OverlayArrowShape> heads;
  if (!pts || count < 2) return heads;
  // Bit 1 of ends asks for a head at the first point, bit 2 at the last; 3 gives both, start
  // first. Each angle comes from the segment touching that end, measured in drawing direction, and
  // the 0 or 1 passed on tells the two ends apart.
  if (ends & 1) {
    const tagBLINE first{pts[0], pts[1]};
    heads.push_back(OverlayHead(pts[0], 0, GeoLineAngle(&first), width, dims));
  }
  if (ends & 2) {
    const tagBLINE last{pts[count - 2], pts[count - 1]};
    heads.push_back(OverlayHead(pts[count - 1], 1, GeoLineAngle(&last), width, dims));
  }
  return heads;
}

void OverlayArrowLineDraw(const tagBLINE& line, int ends, double width, int penPixels,
                          FigColor colour, DrawContext* dc, const DimSettings& dims) {
  OverlayArrowPolylineDraw(&line.p1, 2, ends, width, penPixels, colour, dc, dims);
}

void OverlayArrowPolylineDraw(const tagBPOINT* pts, int count, int ends, double width,
                              int penPixels, FigColor colour, DrawContext* dc,
                              const DimSettings& dims) {
  if (!dc || !pts || count < 2) return;
  // The stroke is at least one pixel wide and independent of width, which affects just the heads.
  // Those are drawn after the line, so they lie on top of it.
  DcSelectPixelWidthPen(std::max(1, penPixels), dc, colour);
  DcDrawPolyline(dc, count - 1, pts);
  DrawHeads(OverlayArrowPolylineShapes(pts, count, ends, width, dims), colour, dc);
}

}  // namespace tv
