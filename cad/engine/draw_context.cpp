#include "cad/engine/draw_context.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "cad/engine/line_types.h"
#include "common/geometry/paper.h"

namespace tv {

DrawContext* g_pViewDrawContext = nullptr;
DrawContext* g_pDrawContext = nullptr;

namespace {
std::function<bool()>& AbortPoll() {
  static std::function<bool()> poll;
  return poll;
}
}  // namespace

bool IsDrawAbortRequested() {
  const auto& poll = AbortPoll();
  return poll ? poll() : false;
}

void SetDrawAbortPoll(std::function<bool()> poll) { AbortPoll() = std::move(poll); }

DrawContext::DrawContext() {
  GeoMatrixInit(&rotation);
  for (int& w : widthTable) w = 1;
}

}  // namespace tv

using tv::DevPoint;
using tv::DevRect;
using tv::DrawContext;

namespace {

// Device coordinates are kept well inside the int range so that sums and
// differences of two of them never overflow; anything further out is off
// every device anyway.
constexpr double kDevLimit = 1 << 28;

int TruncClamp(double v) {
  if (!(v > -kDevLimit)) return std::isnan(v) ? 0 : -static_cast<int>(kDevLimit);
  if (v > kDevLimit) return static_cast<int>(kDevLimit);
  return static_cast<int>(v);  // toward zero
}

// Adds one half and truncates toward zero: rounding toward the centre.
int TruncHalf(double v) { return TruncClamp(v + 0.5); }

void ApplyPen(DrawContext* dc, FigColor colour, int width, tv::PenStyle style, bool geometric,
              bool force) {
  if (!force && dc->penSelected && dc->penColour == colour && dc->penWidth == width &&
      dc->penStyle == style && dc->penGeometric == geometric)
    return;
  dc->penColour = colour;
  dc->penWidth = width;
  dc->penStyle = style;
  dc->penGeometric = geometric;
  dc->penSelected = true;
  if (dc->current) {
    tv::DevPen pen;
    pen.style = style;
    pen.width = width;
    pen.color = colour;
    pen.geometric = geometric;
    pen.flatEnds = geometric && dc->flatLineEnds;
    dc->current->SetPen(pen);
  }
}

void ApplyBrush(DrawContext* dc, FigColor colour, bool force) {
  if (!force && dc->brushSelected && dc->brushColour == colour && colour != tv::DC_NULL_BRUSH)
    return;
  dc->brushColour = colour;
  dc->brushSelected = true;
  if (dc->current) {
    tv::DevBrush b;
    b.null = colour == tv::DC_NULL_BRUSH;
    b.color = b.null ? 0 : colour;
    dc->current->SetBrush(b);
  }
}

int ClampLineType(int lineType) {
  return lineType >= 0 && lineType < tv::DC_LINE_TYPES ? lineType : 0;
}

int MultipliedWidth(const DrawContext* dc, int width) {
  if (dc->penMultiplier > 1) width *= dc->penMultiplier;
  return width < 1 ? 1 : width;
}

}  // namespace

// ---- Life cycle ----------------------------------------------------------------

int DcInit(DrawContext* dc, const tagLINETYPE* table, double factor) {
  dc->pitches.assign(tv::DC_LINE_TYPES, tv::CLinePitch{});
  dc->dots.assign(tv::DC_LINE_TYPES, tv::CLineDot{});
  DcScaleLineTypes(dc, table, factor);
  dc->axisAngle = 0;
  dc->dirVector[0] = dc->dirVector[1] = 0;
  dc->depth = 0;
  dc->stack.fill(nullptr);
  dc->screenMode = 1;
  dc->pensEnabled = 1;
  dc->markSize = 4;
  dc->axisAngleOn = 0;
  dc->angleSign = 1;
  dc->penSelected = false;
  dc->brushSelected = false;
  dc->brushColour = tv::DC_NULL_BRUSH;
  dc->widthFactor = 1.0;
  dc->halfWidthFactor = 0.5;
  dc->slant = 0;
  dc->slantTan = 0;
  dc->clip = {};
  dc->clipUntransformed = {};
  dc->cursorSize = 30;
  dc->widthsEnabled = 0;
  dc->lineType = 0;
  return 1;
}

void DcFree(DrawContext* dc) {
  for (auto& p : dc->pitches) p = {};
  dc->pitches.clear();
  dc->dots.clear();
  dc->segLengths.clear();
  dc->points.clear();
}

void DcDestroy(DrawContext* dc) {
  std::vector<tv::CLinePitch>().swap(dc->pitches);
  std::vector<tv::CLineDot>().swap(dc->dots);
  std::vector<double>().swap(dc->segLengths);
  std::vector<DevPoint>().swap(dc->points);
}

int DcPushDC(DrawContext* dc, tv::Device* device) {
  if (dc->depth >= tv::DC_STACK_SLOTS) return 0;
  ++dc->depth;
  dc->stack[static_cast<std::size_t>(dc->depth)] = device;
  dc->current = device;
  // A new output has none of our pen or brush selected yet.
  dc->penSelected = false;
  dc->brushSelected = false;
  return 1;
}

void DcPopDC(DrawContext* dc) {
  DcResetPens(dc, 0);
  if (dc->depth <= 0) return;
  dc->stack[static_cast<std::size_t>(dc->depth)] = nullptr;
  --dc->depth;
  if (dc->depth > 0) dc->current = dc->stack[static_cast<std::size_t>(dc->depth)];
}

void DcSetCopyMode(DrawContext* dc) {
  dc->rasterOp = tv::RasterOp::Copy;
  if (dc->current) {
    dc->current->SetBackground(true, dc->current->BackgroundColor());
    dc->current->SetRasterOp(tv::RasterOp::Copy);
  }
  ApplyPen(dc, 0, 1, tv::PenStyle::Solid, false, true);
  ApplyBrush(dc, tv::DC_NULL_BRUSH, true);
}

void DcSetXorMode(DrawContext* dc) {
  dc->rasterOp = tv::RasterOp::NotXor;
  if (dc->current) dc->current->SetRasterOp(tv::RasterOp::NotXor);
  ApplyPen(dc, 0, 1, tv::PenStyle::Solid, false, true);
  ApplyBrush(dc, tv::DC_NULL_BRUSH, true);
  dc->lineType = 0;
}

void DcSetXorMode() {
  if (tv::g_pDrawContext) DcSetXorMode(tv::g_pDrawContext);
}

void DcResetPens(DrawContext* dc, int bNew) {
  dc->penSelected = false;
  dc->brushSelected = false;
  if (bNew) {
    ApplyPen(dc, 0, 1, tv::PenStyle::Solid, false, true);
    ApplyBrush(dc, tv::DC_NULL_BRUSH, true);
  }
}

// ---- Mapping -------------------------------------------------------------------

void DcSetDeviceRect(DrawContext* dc, int left, int top, int right, int bottom) {
  dc->dev = {left, top, right, bottom};
  dc->devSaved = dc->dev;
  dc->devWidth = right - left;
  dc->devHeight = bottom - top;
}

void DcSetWorldWindow(DrawContext* dc, double x1, double y1, double x2, double y2) {
  dc->xmin = std::min(x1, x2);
  dc->xmax = std::max(x1, x2);
  dc->ymin = std::min(y1, y2);
  dc->ymax = std::max(y1, y2);
  dc->cx = (dc->xmin + dc->xmax) / 2;
  dc->cy = (dc->ymin + dc->ymax) / 2;
  dc->w = dc->xmax - dc->xmin;
  dc->h = dc->ymax - dc->ymin;
}

void DcFitWindowWithMargin(DrawContext* dc, tagBPOINT polygon[5]) {
  // The margin is taken from the stored device rectangle, so fitting again
  // never shrinks the picture further.
  dc->dev = dc->devSaved;
  dc->dev.left += 2;
  dc->dev.top += 2;
  dc->dev.right -= 6;
  dc->dev.bottom -= 6;
  DcFitWindow(dc, polygon);
}

void DcFitWindow(DrawContext* dc, tagBPOINT polygon[5]) {
  const DevRect& d = dc->dev;
  dc->cx = (dc->xmin + dc->xmax) / 2;
  dc->cy = (dc->ymin + dc->ymax) / 2;
  dc->dcx = (d.left + d.right) >> 1;
  dc->dcy = (d.top + d.bottom) >> 1;
  dc->devTopPlusBottom = d.top + d.bottom;
  dc->w = dc->xmax - dc->xmin;
  dc->h = dc->ymax - dc->ymin;
  // A window without extent in one direction is fitted by the other; one
  // without any keeps one pixel per unit (never a division by zero).
  double s = 0;
  bool any = false;
  if (dc->w > 0) {
    s = (d.right - d.left) / dc->w;
    any = true;
  }
  if (dc->h > 0) {
    const double t = (d.bottom - d.top) / dc->h;
    s = any ? std::min(s, t) : t;
    any = true;
  }
  if (!any || !(s > 0)) s = 1.0;
  dc->s = dc->sx = dc->sy = s;
  if (d.right - d.left > 0) {
    dc->clip.xmin = DcDeviceToWorldX(dc, d.left - 1);
    dc->clip.xmax = DcDeviceToWorldX(dc, d.right + 1);
  } else {
    dc->clip.xmin = dc->clip.xmax = 0;
  }
  if (d.bottom - d.top > 0) {
    dc->clip.ymin = DcDeviceToWorldY(dc, d.bottom + 1);
    dc->clip.ymax = DcDeviceToWorldY(dc, d.top - 1);
  } else {
    dc->clip.ymin = dc->clip.ymax = 0;
  }
  dc->clipUntransformed = dc->clip;
  if (polygon) {
    polygon[0] = {dc->clip.xmin, dc->clip.ymin};
    polygon[1] = {dc->clip.xmax, dc->clip.ymin};
    polygon[2] = {dc->clip.xmax, dc->clip.ymax};
    polygon[3] = {dc->clip.xmin, dc->clip.ymax};
    polygon[4] = polygon[0];
  }
  dc->printSettings = nullptr;
  dc->printRatio = 1.0;
  DcBuildPixelPatterns(dc);
  dc->screenMode = 1;
}

void DcSetPrintDevice(DrawContext* dc, tv::Device* device, const tagBPOINT* offsetMm, int bRotate,
                      const tagGEOMATRIX* matrix, const void* printSettings) {
  if (device) {
    const tv::DevCaps caps = device->Caps();
    dc->pxPerMmX = caps.pxPerMmX > 0 ? caps.pxPerMmX : 1.0;
    dc->pxPerMmY = caps.pxPerMmY > 0 ? caps.pxPerMmY : 1.0;
  } else {
    dc->pxPerMmX = dc->pxPerMmY = 1.0;
  }
  if (offsetMm) {
    dc->devOffsetX = TruncClamp(offsetMm->x * dc->pxPerMmX);
    dc->devOffsetY = TruncClamp(offsetMm->y * dc->pxPerMmY);
  } else {
    dc->devOffsetX = dc->devOffsetY = 0;
  }
  dc->rotateOn = bRotate ? 1 : 0;
  if (matrix) dc->rotation = *matrix;
  dc->printSettings = printSettings;
  dc->penMultiplier = -1;
}

namespace {

void OrderRect(tv::DcClipRect* r) {
  if (r->xmin > r->xmax) std::swap(r->xmin, r->xmax);
  if (r->ymin > r->ymax) std::swap(r->ymin, r->ymax);
}

tv::DcClipRect RotateRect(const tagGEOMATRIX* m, const tv::DcClipRect& r) {
  tagBPOINT a{r.xmin, r.ymin}, b{r.xmax, r.ymax};
  GeoMatrixApply(m, &a);
  GeoMatrixApply(m, &b);
  tv::DcClipRect out{a.x, a.y, b.x, b.y};
  OrderRect(&out);
  return out;
}

}  // namespace

void DcSetPrintMapping(DrawContext* dc, int printArea, int mode, int usePrintWidthIndex,
                       const double* widths, const void* penData, int sizeOrPercent,
                       int alignment) {
  static const int kRotatedAlignment[9] = {6, 3, 0, 7, 4, 1, 8, 5, 2};
  if (!printArea) alignment = 4;
  if (alignment < 0 || alignment > 8) alignment = 4;
  const tv::DcClipRect window{dc->xmin, dc->ymin, dc->xmax, dc->ymax};
  tv::DcClipRect win = window;
  if (dc->rotateOn) {
    win = RotateRect(&dc->rotation, window);
    alignment = kRotatedAlignment[alignment];
  }
  const int row = alignment / 3;
  const int col = alignment % 3;
  dc->xmin = win.xmin;
  dc->ymin = win.ymin;
  dc->xmax = win.xmax;
  dc->ymax = win.ymax;
  dc->w = win.xmax - win.xmin;
  dc->h = win.ymax - win.ymin;
  const DevRect& d = dc->dev;
  const int left = d.left + dc->devOffsetX, right = d.right + dc->devOffsetX;
  const int top = d.top + dc->devOffsetY, bottom = d.bottom + dc->devOffsetY;
  dc->devTopPlusBottom = d.top + d.bottom;
  const double midX = (win.xmin + win.xmax) / 2, midY = (win.ymin + win.ymax) / 2;
  switch (col) {
    case 0: dc->dcx = left; dc->cx = win.xmin; break;
    case 1: dc->dcx = (left + right) / 2; dc->cx = midX; break;
    default: dc->dcx = right; dc->cx = win.xmax; break;
  }
  switch (row) {
    case 0: dc->dcy = bottom; dc->cy = win.ymax; break;
    case 1: dc->dcy = (top + bottom) / 2; dc->cy = midY; break;
    default: dc->dcy = top; dc->cy = win.ymin; break;
  }
  const double w = dc->w > 0 ? dc->w : 1.0;
  const double h = dc->h > 0 ? dc->h : 1.0;
  double sx = dc->pxPerMmX, sy = dc->pxPerMmY;
  switch (mode) {
    case 1: {
      double extW = right - left, extH = bottom - top;
      if (sizeOrPercent >= 1 && sizeOrPercent <= 7) {
        const bool portrait = (bottom - top) > (right - left);
        int index;
        if (sizeOrPercent <= 5) index = sizeOrPercent - 1 + (portrait ? 5 : 0);
        else if (sizeOrPercent == 6) index = 10 + (portrait ? 1 : 0);
        else index = 12 + (portrait ? 1 : 0);
        tagBLINE paper{};
        PaperGetSize(index, &paper);
        extW = static_cast<int>((paper.p2.x - paper.p1.x) * dc->pxPerMmX);
        extH = static_cast<int>((paper.p2.y - paper.p1.y) * dc->pxPerMmY);
      }
      sx = extW / w;
      sy = extH / h;
      if (dc->pxPerMmY <= dc->pxPerMmX) sx = sy * (dc->pxPerMmX / dc->pxPerMmY);
      else sy = sx * (dc->pxPerMmY / dc->pxPerMmX);
      break;
    }
    case 2:
      sx = sizeOrPercent / 100.0 * dc->pxPerMmX;
      sy = sizeOrPercent / 100.0 * dc->pxPerMmY;
      break;
    case 3:
      sx = (right - left) / w;
      sy = (bottom - top) / h;
      sx = sy = std::min(sx, sy);
      break;
    default:
      break;  // 0: actual size
  }
  if (!(sx > 0)) sx = 1.0;
  if (!(sy > 0)) sy = 1.0;
  dc->sx = sx;
  dc->sy = sy;
  dc->s = std::max(sx, sy);
  dc->printRatio = dc->s == sx ? dc->s / dc->pxPerMmX : dc->s / dc->pxPerMmY;
  if (printArea) {
    dc->clip = win;
    dc->clipUntransformed = window;
  } else {
    dc->clip.xmin = DcDeviceToWorldX(dc, left);
    dc->clip.xmax = DcDeviceToWorldX(dc, right);
    dc->clip.ymin = DcDeviceToWorldY(dc, bottom);
    dc->clip.ymax = DcDeviceToWorldY(dc, top);
    OrderRect(&dc->clip);
    dc->clipUntransformed = dc->clip;
  }
  if (dc->rotateOn) {
    dc->clip.xmin -= 0.001;
    dc->clip.ymin -= 0.001;
    dc->clip.xmax += 0.001;
    dc->clip.ymax += 0.001;
    dc->clipUntransformed = RotateRect(&dc->rotation, dc->clip);
  }
  const double savedS = dc->s;
  if (dc->printSettings && mode != 0) dc->s = std::max(dc->pxPerMmX, dc->pxPerMmY);
  DcBuildPixelPatterns(dc);
  DcSetPrintWidths(usePrintWidthIndex, widths, dc, penData);
  dc->printScale = dc->s;
  dc->screenMode = 0;
  dc->s = savedS;
}

tv::DevPoint DcWorldToDevice(const DrawContext* dc, const tagBPOINT* pt) {
  return DcWorldToDevice(dc, pt->x, pt->y);
}

tv::DevPoint DcWorldToDevice(const DrawContext* dc, double x, double y) {
  return {DcWorldToDeviceX(dc, x), DcWorldToDeviceY(dc, y)};
}

int DcWorldToDeviceX(const DrawContext* dc, double x) {
  return TruncHalf((x - dc->cx) * dc->sx) + dc->dcx;
}

int DcWorldToDeviceY(const DrawContext* dc, double y) {
  return dc->devTopPlusBottom - TruncHalf((y - dc->cy) * dc->sy) - dc->dcy;
}

int DcWorldToDeviceLength(const DrawContext* dc, double length) {
  return TruncHalf(length * dc->s);
}
int DcWorldToDeviceLengthX(const DrawContext* dc, double length) {
  return TruncHalf(length * dc->sx);
}
int DcWorldToDeviceLengthY(const DrawContext* dc, double length) {
  return TruncHalf(length * dc->sy);
}
double DcWorldToDeviceLengthExact(const DrawContext* dc, double length) { return length * dc->s; }

tagBPOINT DcDeviceToWorld(const DrawContext* dc, tv::DevPoint p) {
  return {DcDeviceToWorldX(dc, p.x), DcDeviceToWorldY(dc, p.y)};
}
double DcDeviceToWorldX(const DrawContext* dc, int x) { return (x - dc->dcx) / dc->sx + dc->cx; }
double DcDeviceToWorldY(const DrawContext* dc, int y) {
  return (dc->devTopPlusBottom - dc->dcy - y) / dc->sy + dc->cy;
}
double DcDeviceToWorldLength(const DrawContext* dc, int pixels) { return pixels / dc->s; }

tagBPOINT DcGetWorldCentre(const DrawContext* dc) { return {dc->cx, dc->cy}; }

int DcGetWorldClipRect(const DrawContext* dc, tagBLINE* out) {
  out->p1 = {dc->clip.xmin, dc->clip.ymin};
  out->p2 = {dc->clip.xmax, dc->clip.ymax};
  return dc->clip.xmin != 0 || dc->clip.xmax != 0;
}

int DcClipCode(const DrawContext* dc, double x, double y) {
  int code = 0;
  if (x < dc->clip.xmin) code |= 1;
  else if (x > dc->clip.xmax) code |= 2;
  if (y < dc->clip.ymin) code |= 4;
  else if (y > dc->clip.ymax) code |= 8;
  return code;
}

int DcIsOutsideWindow(const DrawContext* dc, double x, double y) {
  return DcClipCode(dc, x, y) != 0;
}

int DcIsPointOutside(const DrawContext* dc, const tagBPOINT* pt) {
  if (dc->screenMode == 0) {
    if (dc->penWidth == 0) return 1;
    if (dc->rotateOn) {
      tagBPOINT p = *pt;
      GeoMatrixApply(&dc->rotation, &p);
      return DcIsOutsideWindow(dc, p.x, p.y);
    }
  }
  return DcIsOutsideWindow(dc, pt->x, pt->y);
}

double DcViewStepX(const DrawContext* dc, int n) { return n > 0 ? dc->w / n : dc->w; }
double DcViewStepY(const DrawContext* dc, int n) { return n > 0 ? dc->h / n : dc->h; }

double DcAdjustAngle(const DrawContext* dc, double a) {
  if (dc->axisAngleOn) return std::fmod((a + dc->axisAngle) * dc->angleSign, 360.0);
  return a * dc->angleSign;
}

int DcGetFrameDeviceRect(const DrawContext* dc, tv::DevRect* out) {
  const tagBLINE& f = dc->frameRect;
  const double xs[2] = {f.p1.x, f.p2.x};
  const double ys[2] = {f.p1.y, f.p2.y};
  for (double x : xs)
    for (double y : ys)
      if (DcIsOutsideWindow(dc, x, y)) {
        *out = dc->dev;
        return 0;
      }
  const DevPoint a = DcWorldToDevice(dc, &f.p1), b = DcWorldToDevice(dc, &f.p2);
  *out = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  return 1;
}

// ---- Pens and brushes -----------------------------------------------------------

void DcSelectPen(int lineType, int widthIndex, FigColor colour, DrawContext* dc) {
  dc->lineType = ClampLineType(lineType);
  if (!dc->pensEnabled) return;
  int width = 1;
  if (dc->widthsEnabled && widthIndex >= 0 && widthIndex < tv::DC_WIDTHS)
    width = dc->widthTable[widthIndex];
  ApplyPen(dc, colour, width, tv::PenStyle::Solid, false, false);
}

int DcPickWidth(const DrawContext* dc, int printIndex, int screenIndex) {
  const int index = dc->usePrintWidthIndex ? printIndex : screenIndex;
  if (index < 0 || index >= tv::DC_WIDTHS) return 1;
  return dc->widthTable[index];
}

void DcSelectScaledPen(int printIndex, int lineType, int screenIndex, DrawContext* dc,
                       FigColor colour) {
  dc->lineType = ClampLineType(lineType);
  if (!dc->pensEnabled) return;
  ApplyPen(dc, colour, MultipliedWidth(dc, DcPickWidth(dc, printIndex, screenIndex)),
           tv::PenStyle::Solid, false, false);
}

void DcSelectScaledGeometricPen(int printIndex, int lineType, int screenIndex, DrawContext* dc,
                                FigColor colour) {
  dc->lineType = ClampLineType(lineType);
  if (!dc->pensEnabled) return;
  const int width = MultipliedWidth(dc, DcPickWidth(dc, printIndex, screenIndex));
  ApplyPen(dc, colour, width, tv::PenStyle::Solid, dc->penMultiplier < 0, false);
}

void DcSelectThinPen(DrawContext* dc, FigColor colour) {
  dc->lineType = 0;
  if (dc->pensEnabled) ApplyPen(dc, colour, 1, tv::PenStyle::Solid, false, false);
}

void DcSelectWidthPen(DrawContext* dc, FigColor colour, int width) {
  dc->lineType = 0;
  if (dc->pensEnabled) ApplyPen(dc, colour, width, tv::PenStyle::Solid, false, false);
}

void DcSelectPixelWidthPen(int width, DrawContext* dc, FigColor colour) {
  dc->lineType = 0;
  if (dc->pensEnabled)
    ApplyPen(dc, colour, MultipliedWidth(dc, width), tv::PenStyle::Solid, false, false);
}

void DcSelectDotSizePen(DrawContext* dc, FigColor colour) {
  dc->lineType = 0;
  if (dc->pensEnabled) ApplyPen(dc, colour, dc->dotSize, tv::PenStyle::Solid, false, false);
}

void DcSelectDotPen(DrawContext* dc, FigColor colour) {
  dc->lineType = 0;
  if (dc->pensEnabled) ApplyPen(dc, colour, 1, tv::PenStyle::Dot, false, false);
}

void DcSelectSolidPen(DrawContext* dc, FigColor colour) {
  dc->lineType = 0;
  ApplyPen(dc, colour, 1, tv::PenStyle::Solid, false, true);
}

void DcSelectStylePen(DrawContext* dc, int style) {
  if (style < 0 || style > 5) style = 0;
  ApplyPen(dc, 0, 1, static_cast<tv::PenStyle>(style), false, true);
}

void DcSetFlatLineEnds(DrawContext* dc, int bFlat) { dc->flatLineEnds = bFlat != 0; }

void DcBeginSingleColour(DrawContext* dc, FigColor colour) {
  dc->pensEnabled = 0;
  ApplyPen(dc, colour, 1, tv::PenStyle::Solid, false, true);
  DcSetTextColour(dc, colour);
  dc->lineType = 0;
}

void DcEndSingleColour(DrawContext* dc) {
  if (dc->pensEnabled == 0) {
    dc->pensEnabled = 1;
    dc->penSelected = false;
  }
}

FigColor DcSelectBrush(DrawContext* dc, FigColor colour) {
  const FigColor previous = dc->brushColour;
  ApplyBrush(dc, colour, false);
  return previous;
}

void DcSelectNullBrush(DrawContext* dc) { ApplyBrush(dc, tv::DC_NULL_BRUSH, true); }

void DcSetWidthTable(int bOn, DrawContext* dc, const int* pixelWidths, const double* mmWidths) {
  dc->widthsEnabled = bOn ? 1 : 0;
  if (!bOn) return;
  if (pixelWidths) {
    dc->widthTable[0] = pixelWidths[0];
    for (int i = 1; i < tv::DC_WIDTHS; ++i) {
      int w = pixelWidths[i];
      if (w == 0) {
        w = mmWidths ? DcWorldToDeviceLength(dc, mmWidths[i]) : 1;
        if (w == 0) w = 1;
      }
      dc->widthTable[i] = w;
    }
  } else if (mmWidths) {
    DcFillWidthTableMm(mmWidths, dc);
  }
}

void DcFillWidthTableMm(const double* mmWidths, DrawContext* dc) {
  for (int i = tv::DC_WIDTHS - 1; i >= 0; --i) {
    int w;
    if (mmWidths[i] < 0) {
      w = 1;
    } else {
      w = DcWorldToDeviceLength(dc, mmWidths[i]);
      if (w == 0) w = 1;
    }
    dc->widthTable[i] = w;
  }
}

void DcSetPrintWidths(int bPrintIndex, const double* widths, DrawContext* dc,
                      const void* penData) {
  dc->usePrintWidthIndex = bPrintIndex ? 1 : 0;
  if (widths) DcFillWidthTableMm(widths, dc);
  dc->brushSelected = false;
  dc->penData = penData;
}

void DcSetPenMultiplierAndWidths(int multiplier, int bPrintIndex, const double* widths,
                                 DrawContext* dc, const void* penData) {
  dc->penMultiplier = multiplier;
  DcSetPrintWidths(bPrintIndex, widths, dc, penData);
}

void DcSetTextColour(DrawContext* dc, FigColor colour) {
  dc->textColour = colour;
  if (dc->current) dc->current->SetTextColor(colour);
}

void DcDrawDeviceText(DrawContext* dc, const tv::DevText& text) {
  if (dc->current) dc->current->Text(text);
}
