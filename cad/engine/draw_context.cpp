/*
 * Maps drawing coordinates to device pixels and sends pens, brushes and text colours to the
 * current output, with all state kept in the DrawContext passed in. For the screen, DcInit creates
 * the line-type slots, DcSetDeviceRect and DcSetWorldWindow give the two rectangles, and a fit
 * then derives the scale, the clip rectangle and the pixel patterns. For printing,
 * DcSetPrintDevice has to run before DcSetPrintMapping, which reads the resolution, offset and
 * rotation it stored. Pen and brush selections go through a cache that skips what the output
 * already has, so changing the output must also forget the cache.
 */
#include "cad/engine/draw_context.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "common/geometry/paper.h"

namespace tv {

namespace {
// The poll is a function-local static, built on first use, so it can be set even while other
// static objects are still being constructed.
std::function<bool()>& AbortPoll() {
  static std::function<bool()> poll;
  return poll;
}
}  // namespace

// With no poll installed the answer is false.
bool IsDrawAbortRequested() {
  const auto& poll = AbortPoll();
  return poll ? poll() : false;
}

void SetDrawAbortPoll(std::function<bool()> poll) { AbortPoll() = std::move(poll); }

// Every width starts at one pixel, so a pen looked up before any width table is filled is still
// visible.
DrawContext::DrawContext() {
  GeoMatrixInit(&print.rotation);
  for (int& w : pen.widthTable) w = 1;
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

// Converting an out-of-range double to int is undefined, so the value is limited first. The
// negated comparison also catches NaN, which fails every comparison, and turns it into 0.
int TruncClamp(double v) {
  if (!(v > -kDevLimit)) return std::isnan(v) ? 0 : -static_cast<int>(kDevLimit);
  if (v > kDevLimit) return static_cast<int>(kDevLimit);
  return static_cast<int>(v);  // toward zero
}

// Adds one half and truncates toward zero: rounding toward the centre.
int TruncHalf(double v) { return TruncClamp(v + 0.5); }

// Records the pen and sends it to the output unless the same pen is already selected; force sends
// it regardless. Without an output it is only recorded, and DcPushDC clears the selected flag so
// that a later output still gets its pen.
void ApplyPen(DrawContext* dc, FigColor colour, int width, tv::PenStyle style, bool geometric,
              bool force) {
  if (!force && dc->pen.penSelected && dc->pen.penColour == colour && dc->pen.penWidth == width &&
      dc->pen.penStyle == style && dc->pen.penGeometric == geometric)
    return;
  dc->pen.penColour = colour;
  dc->pen.penWidth = width;
  dc->pen.penStyle = style;
  dc->pen.penGeometric = geometric;
  dc->pen.penSelected = true;
  if (dc->output.current) {
    tv::DevPen pen;
    pen.style = style;
    pen.width = width;
    pen.color = colour;
    pen.geometric = geometric;
    // Flat ends are asked for only together with a geometric pen.
    pen.flatEnds = geometric && dc->pen.flatLineEnds;
    dc->output.current->SetPen(pen);
  }
}

// Works like ApplyPen, except that the null brush is never skipped by the cache and goes to the
// output each time.
void ApplyBrush(DrawContext* dc, FigColor colour, bool force) {
  if (!force && dc->pen.brushSelected && dc->pen.brushColour == colour &&
      colour != tv::DC_NULL_BRUSH)
    return;
  dc->pen.brushColour = colour;
  dc->pen.brushSelected = true;
  if (dc->output.current) {
    tv::DevBrush b;
    b.null = colour == tv::DC_NULL_BRUSH;
    b.color = b.null ? 0 : colour;
    dc->output.current->SetBrush(b);
  }
}

// An unknown line type becomes 0, the slot that the scaling and pattern loops leave alone.
int ClampLineType(int lineType) {
  return lineType >= 0 && lineType < tv::DC_LINE_TYPES ? lineType : 0;
}

// Only a multiplier above 1 counts, so the -1 set by DcSetPrintDevice leaves the width alone.
// Width 3 with multiplier 2 gives 6; width 0 gives 1.
int MultipliedWidth(const DrawContext* dc, int width) {
  if (dc->print.penMultiplier > 1) width *= dc->print.penMultiplier;
  return width < 1 ? 1 : width;
}

}  // namespace

// ---- Life cycle ----------------------------------------------------------------

// ---- Line-type slots ------------------------------------------------------------------

void DcScaleLineTypes(DrawContext* dc, const tagLINETYPE* table, double factor) {
  // The slots are only ever enlarged here, so the indexing below is valid even after DcFree has
  // emptied them.
  if (dc->lineTypes.pitches.size() < tv::DC_LINE_TYPES)
    dc->lineTypes.pitches.resize(tv::DC_LINE_TYPES);
  if (dc->lineTypes.dots.size() < tv::DC_LINE_TYPES) dc->lineTypes.dots.resize(tv::DC_LINE_TYPES);
  for (int i = 1; i < tv::DC_LINE_TYPES; ++i) {
    tv::CLinePitch& p = dc->lineTypes.pitches[static_cast<std::size_t>(i)];
    p = {};
    if (!table) continue;
    const tagLINETYPE& t = table[i];
    // The count comes from the table, so it is limited to the number of lengths an entry can hold
    // before it sizes the loop.
    const int count = std::clamp(t.count, 0, LINETYPE_MAX_LENGTHS);
    p.count = count;
    p.lengths.resize(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
      // The sign of a length is kept, because DcBuildPixelPatterns treats positive and other
      // lengths differently; the total adds absolute values.
      double v = factor * t.lengths[k];
      if (!std::isfinite(v)) v = 0;
      p.lengths[static_cast<std::size_t>(k)] = v;
      p.total += std::fabs(v);
    }
    // The pixel lengths stay zero until DcBuildPixelPatterns works them out for the current scale.
    dc->lineTypes.dots[static_cast<std::size_t>(i)].count = count;
    dc->lineTypes.dots[static_cast<std::size_t>(i)].lengths.assign(static_cast<std::size_t>(count),
                                                                   0);
  }
}

// Rounds each pattern length to whole pixels and then writes the world length back from the
// pixels, so both forms describe the same pattern. The table's own lengths are overwritten by
// this; DcScaleLineTypes brings them back. It needs mapping.s to be set, and does nothing while
// the slots are missing.
void DcBuildPixelPatterns(DrawContext* dc) {
  if (dc->lineTypes.pitches.size() < tv::DC_LINE_TYPES ||
      dc->lineTypes.dots.size() < tv::DC_LINE_TYPES)
    return;
  for (int i = 1; i < tv::DC_LINE_TYPES; ++i) {
    tv::CLinePitch& p = dc->lineTypes.pitches[static_cast<std::size_t>(i)];
    tv::CLineDot& d = dc->lineTypes.dots[static_cast<std::size_t>(i)];
    p.total = 0;
    d.total = 0;
    d.count = p.count;
    d.lengths.assign(p.lengths.size(), 0);
    for (std::size_t k = 0; k < p.lengths.size(); ++k) {
      const double L = p.lengths[k];
      int px = DcWorldToDeviceLength(dc, L);
      // No element gets shorter than 3 pixels, so the pattern stays readable at small scales. At 2
      // pixels per unit a length of 0.7 rounds to 1 pixel and becomes 3, which is written back as
      // 1.5 units. A length of zero takes the negative branch and becomes -3.
      if (L > 0) px = std::max(px, 3);
      else px = std::min(px, -3);
      d.lengths[k] = px;
      d.total += std::abs(px);
      double world = px / dc->mapping.s;
      // While DcSetPrintMapping runs in a mode other than 0, s is pixels per paper millimetre, so
      // the print ratio is needed to get drawing units. At 10 pixels per mm and 50 percent, 40
      // pixels are 4 mm on paper and 4 / 0.5 = 8 units, which the drawing scale of 5 maps back to
      // 40 pixels.
      if (dc->print.printSettings && dc->mapping.printRatio > 0) world /= dc->mapping.printRatio;
      p.lengths[k] = world;
      p.total += std::fabs(world);
    }
  }
}

// Resets the slots, the output stack, the pen cache and the text settings. The device rectangle,
// the world window and the scales are left as they are, and the fit functions need the slots made
// here to build their patterns.
int DcInit(DrawContext* dc, const tagLINETYPE* table, double factor) {
  dc->lineTypes.pitches.assign(tv::DC_LINE_TYPES, tv::CLinePitch{});
  dc->lineTypes.dots.assign(tv::DC_LINE_TYPES, tv::CLineDot{});
  DcScaleLineTypes(dc, table, factor);
  dc->mapping.axisAngle = 0;
  dc->strokeText.dirVector[0] = dc->strokeText.dirVector[1] = 0;
  dc->output.depth = 0;
  dc->output.stack.fill(nullptr);
  dc->mapping.screenMode = 1;
  dc->pen.pensEnabled = 1;
  dc->marks.markSize = 4;
  dc->mapping.axisAngleOn = 0;
  dc->mapping.angleSign = 1;
  dc->pen.penSelected = false;
  dc->pen.brushSelected = false;
  dc->pen.brushColour = tv::DC_NULL_BRUSH;
  dc->strokeText.widthFactor = 1.0;
  dc->strokeText.halfWidthFactor = 0.5;
  dc->strokeText.slant = 0;
  dc->strokeText.slantTan = 0;
  dc->mapping.clip = {};
  dc->mapping.clipUntransformed = {};
  dc->feedback.cursorSize = 30;
  dc->pen.widthsEnabled = 0;
  dc->pen.lineType = 0;
  return 1;
}

// Empties the vectors but keeps their capacity for reuse, while DcDestroy gives the memory back.
// After either one, DcBuildPixelPatterns returns early until the slots exist again.
void DcFree(DrawContext* dc) {
  for (auto& p : dc->lineTypes.pitches) p = {};
  dc->lineTypes.pitches.clear();
  dc->lineTypes.dots.clear();
  dc->lineTypes.segLengths.clear();
  dc->lineTypes.points.clear();
}

void DcDestroy(DrawContext* dc) {
  // Swapping with an empty temporary releases the storage, which clear() alone does not do.
  std::vector<tv::CLinePitch>().swap(dc->lineTypes.pitches);
  std::vector<tv::CLineDot>().swap(dc->lineTypes.dots);
  std::vector<double>().swap(dc->lineTypes.segLengths);
  std::vector<DevPoint>().swap(dc->lineTypes.points);
}

// Makes the device the current output. The depth is raised before the store, so slot 0 stays
// unused and depth 0 means an empty stack. A full stack gives 0 and changes nothing. The stack
// holds plain pointers, and nothing here deletes the device.
int DcPushDC(DrawContext* dc, tv::Device* device) {
  if (dc->output.depth >= tv::DC_STACK_SLOTS) return 0;
  ++dc->output.depth;
  dc->output.stack[static_cast<std::size_t>(dc->output.depth)] = device;
  dc->output.current = device;
  // A new output has none of our pen or brush selected yet.
  dc->pen.penSelected = false;
  dc->pen.brushSelected = false;
  return 1;
}

// Copies every setting but the output stack, which starts afresh with just the given device. The
// copied pen and brush count as unselected after the push, so the first selection is sent to the
// new device.
void DcCopyInto(const DrawContext& from, tv::Device* out, DrawContext* to) {
  to->mapping = from.mapping;
  to->pen = from.pen;
  to->lineTypes = from.lineTypes;
  to->print = from.print;
  to->marks = from.marks;
  to->strokeText = from.strokeText;
  to->feedback = from.feedback;
  to->output = {};
  DcPushDC(to, out);
}

void DcPopDC(DrawContext* dc) {
  // The output underneath may have another pen selected than the one last recorded, so the cache
  // is forgotten and the next selection is sent in any case.
  DcResetPens(dc, 0);
  if (dc->output.depth <= 0) return;
  dc->output.stack[static_cast<std::size_t>(dc->output.depth)] = nullptr;
  --dc->output.depth;
  if (dc->output.depth > 0)
    dc->output.current = dc->output.stack[static_cast<std::size_t>(dc->output.depth)];
}

void DcSetCopyMode(DrawContext* dc) {
  dc->pen.rasterOp = tv::RasterOp::Copy;
  if (dc->output.current) {
    // The background is made opaque while the device keeps its own background colour.
    dc->output.current->SetBackground(true, dc->output.current->BackgroundColor());
    dc->output.current->SetRasterOp(tv::RasterOp::Copy);
  }
  // Forced, so that the device and the cache agree on a known pen and brush whatever was selected
  // before.
  ApplyPen(dc, 0, 1, tv::PenStyle::Solid, false, true);
  ApplyBrush(dc, tv::DC_NULL_BRUSH, true);
}

void DcSetXorMode(DrawContext* dc) {
  // The operation used is NotXor. With the pen colour 0 it turns a pixel d into ~(0 ^ d) = ~d, so
  // the line shows on any background and a second pass gives d back.
  dc->pen.rasterOp = tv::RasterOp::NotXor;
  if (dc->output.current) dc->output.current->SetRasterOp(tv::RasterOp::NotXor);
  ApplyPen(dc, 0, 1, tv::PenStyle::Solid, false, true);
  ApplyBrush(dc, tv::DC_NULL_BRUSH, true);
  dc->pen.lineType = 0;
}

// With bNew 0 only the cache is forgotten and the output is left alone; otherwise a thin solid pen
// and the null brush are sent at once.
void DcResetPens(DrawContext* dc, int bNew) {
  dc->pen.penSelected = false;
  dc->pen.brushSelected = false;
  if (bNew) {
    ApplyPen(dc, 0, 1, tv::PenStyle::Solid, false, true);
    ApplyBrush(dc, tv::DC_NULL_BRUSH, true);
  }
}

// ---- Mapping -------------------------------------------------------------------

void DcSetDeviceRect(DrawContext* dc, int left, int top, int right, int bottom) {
  dc->mapping.dev = {left, top, right, bottom};
  // DcFitWindowWithMargin changes dev but not this copy, nor the width and height below, which
  // keep describing the full rectangle.
  dc->mapping.devSaved = dc->mapping.dev;
  dc->mapping.devWidth = right - left;
  dc->mapping.devHeight = bottom - top;
}

// The corners may come in any order. The scale does not change until one of the fit functions
// runs.
void DcSetWorldWindow(DrawContext* dc, double x1, double y1, double x2, double y2) {
  dc->mapping.xmin = std::min(x1, x2);
  dc->mapping.xmax = std::max(x1, x2);
  dc->mapping.ymin = std::min(y1, y2);
  dc->mapping.ymax = std::max(y1, y2);
  dc->mapping.cx = (dc->mapping.xmin + dc->mapping.xmax) / 2;
  dc->mapping.cy = (dc->mapping.ymin + dc->mapping.ymax) / 2;
  dc->mapping.w = dc->mapping.xmax - dc->mapping.xmin;
  dc->mapping.h = dc->mapping.ymax - dc->mapping.ymin;
}

void DcFitWindowWithMargin(DrawContext* dc, tagBPOINT polygon[5]) {
  // The margin is taken from the stored device rectangle, so fitting again
  // never shrinks the picture further.
  dc->mapping.dev = dc->mapping.devSaved;
  dc->mapping.dev.left += 2;
  dc->mapping.dev.top += 2;
  dc->mapping.dev.right -= 6;
  dc->mapping.dev.bottom -= 6;
  DcFitWindow(dc, polygon);
}

// Derives one scale for both axes so that the whole window fits, centred in the device rectangle.
// The optional polygon receives the corners of the clip rectangle, with the first repeated at the
// end to close it.
void DcFitWindow(DrawContext* dc, tagBPOINT polygon[5]) {
  const DevRect& d = dc->mapping.dev;
  dc->mapping.cx = (dc->mapping.xmin + dc->mapping.xmax) / 2;
  dc->mapping.cy = (dc->mapping.ymin + dc->mapping.ymax) / 2;
  dc->mapping.dcx = (d.left + d.right) >> 1;
  dc->mapping.dcy = (d.top + d.bottom) >> 1;
  dc->mapping.devTopPlusBottom = d.top + d.bottom;
  dc->mapping.w = dc->mapping.xmax - dc->mapping.xmin;
  dc->mapping.h = dc->mapping.ymax - dc->mapping.ymin;
  // A window without extent in one direction is fitted by the other; one
  // without any keeps one pixel per unit (never a division by zero).
  double s = 0;
  bool any = false;
  if (dc->mapping.w > 0) {
    s = (d.right - d.left) / dc->mapping.w;
    any = true;
  }
  if (dc->mapping.h > 0) {
    const double t = (d.bottom - d.top) / dc->mapping.h;
    // The smaller scale is the one at which both directions fit. A window of 400 by 200 units on
    // 800 by 600 pixels gives 2 and 3, so 2 is used.
    s = any ? std::min(s, t) : t;
    any = true;
  }
  // Also catches the zero or negative scale that a device rectangle without extent produces.
  if (!any || !(s > 0)) s = 1.0;
  dc->mapping.s = dc->mapping.sx = dc->mapping.sy = s;
  if (d.right - d.left > 0) {
    // The clip rectangle covers the whole device rectangle plus one pixel on each side, not just
    // the window: with the 400 by 200 window above it is 602 / 2 = 301 units high. It is computed
    // with the new scale and centres, so those have to be set first.
    dc->mapping.clip.xmin = DcDeviceToWorldX(dc, d.left - 1);
    dc->mapping.clip.xmax = DcDeviceToWorldX(dc, d.right + 1);
  } else {
    dc->mapping.clip.xmin = dc->mapping.clip.xmax = 0;
  }
  if (d.bottom - d.top > 0) {
    // Device y grows downwards, so the bottom edge gives the smallest world y.
    dc->mapping.clip.ymin = DcDeviceToWorldY(dc, d.bottom + 1);
    dc->mapping.clip.ymax = DcDeviceToWorldY(dc, d.top - 1);
  } else {
    dc->mapping.clip.ymin = dc->mapping.clip.ymax = 0;
  }
  dc->mapping.clipUntransformed = dc->mapping.clip;
  if (polygon) {
    polygon[0] = {dc->mapping.clip.xmin, dc->mapping.clip.ymin};
    polygon[1] = {dc->mapping.clip.xmax, dc->mapping.clip.ymin};
    polygon[2] = {dc->mapping.clip.xmax, dc->mapping.clip.ymax};
    polygon[3] = {dc->mapping.clip.xmin, dc->mapping.clip.ymax};
    polygon[4] = polygon[0];
  }
  // The print state has to go before the patterns are built, or DcBuildPixelPatterns would still
  // divide the lengths by the old print ratio.
  dc->print.printSettings = nullptr;
  dc->mapping.printRatio = 1.0;
  DcBuildPixelPatterns(dc);
  dc->mapping.screenMode = 1;
}

// Stores what DcSetPrintMapping reads later: resolution, offset in pixels, rotation and settings.
// Without a device, or with a resolution that is not positive, one pixel per mm is assumed. A null
// matrix keeps the previous rotation.
void DcSetPrintDevice(DrawContext* dc, tv::Device* device, const tagBPOINT* offsetMm, int bRotate,
                      const tagGEOMATRIX* matrix, const tv::PrintSettings* printSettings) {
  if (device) {
    const tv::DevCaps caps = device->Caps();
    dc->print.pxPerMmX = caps.pxPerMmX > 0 ? caps.pxPerMmX : 1.0;
    dc->print.pxPerMmY = caps.pxPerMmY > 0 ? caps.pxPerMmY : 1.0;
  } else {
    dc->print.pxPerMmX = dc->print.pxPerMmY = 1.0;
  }
  if (offsetMm) {
    dc->print.devOffsetX = TruncClamp(offsetMm->x * dc->print.pxPerMmX);
    dc->print.devOffsetY = TruncClamp(offsetMm->y * dc->print.pxPerMmY);
  } else {
    dc->print.devOffsetX = dc->print.devOffsetY = 0;
  }
  dc->print.rotateOn = bRotate ? 1 : 0;
  if (matrix) dc->print.rotation = *matrix;
  dc->print.printSettings = printSettings;
  // A negative multiplier means that widths are not multiplied and that DcSelectScaledGeometricPen
  // selects geometric pens. DcSetPenMultiplierAndWidths therefore has to come after this call to
  // have an effect.
  dc->print.penMultiplier = -1;
}

namespace {

void OrderRect(tv::DcClipRect* r) {
  if (r->xmin > r->xmax) std::swap(r->xmin, r->xmax);
  if (r->ymin > r->ymax) std::swap(r->ymin, r->ymax);
}

// Turning two opposite corners is enough only for quarter turns, where the sides stay parallel to
// the axes. A quarter turn takes (0,0)-(4,2) to (0,0)-(-2,4), and ordering makes that x from -2 to
// 0 and y from 0 to 4.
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
                       const double* widths, const tv::PenTable* penData, int sizeOrPercent,
                       int alignment) {
  // An alignment code is row * 3 + column, with row 0 at the top and column 0 at the left. The
  // table turns it a quarter counter-clockwise along with the window: top left (0) becomes bottom
  // left (6), top right (2) becomes top left (0).
  static const int kRotatedAlignment[9] = {6, 3, 0, 7, 4, 1, 8, 5, 2};
  // Without a print area the picture is centred, whatever alignment was passed.
  if (!printArea) alignment = 4;
  if (alignment < 0 || alignment > 8) alignment = 4;
  const tv::DcClipRect window{dc->mapping.xmin, dc->mapping.ymin, dc->mapping.xmax,
                              dc->mapping.ymax};
  tv::DcClipRect win = window;
  if (dc->print.rotateOn) {
    win = RotateRect(&dc->print.rotation, window);
    alignment = kRotatedAlignment[alignment];
  }
  const int row = alignment / 3;
  const int col = alignment % 3;
  dc->mapping.xmin = win.xmin;
  dc->mapping.ymin = win.ymin;
  dc->mapping.xmax = win.xmax;
  dc->mapping.ymax = win.ymax;
  dc->mapping.w = win.xmax - win.xmin;
  dc->mapping.h = win.ymax - win.ymin;
  const DevRect& d = dc->mapping.dev;
  const int left = d.left + dc->print.devOffsetX, right = d.right + dc->print.devOffsetX;
  const int top = d.top + dc->print.devOffsetY, bottom = d.bottom + dc->print.devOffsetY;
  dc->mapping.devTopPlusBottom = d.top + d.bottom;
  const double midX = (win.xmin + win.xmax) / 2, midY = (win.ymin + win.ymax) / 2;
  // A world point (cx) and the device point it falls on (dcx) are chosen as a pair, so the aligned
  // edge stays in place whatever scale is computed below.
  switch (col) {
    case 0:
      dc->mapping.dcx = left;
      dc->mapping.cx = win.xmin;
      break;
    case 1:
      dc->mapping.dcx = (left + right) / 2;
      dc->mapping.cx = midX;
      break;
    default:
      dc->mapping.dcx = right;
      dc->mapping.cx = win.xmax;
      break;
  }
  // DcWorldToDeviceY mirrors y, putting cy at devTopPlusBottom - dcy. Row 0 pairs the bottom with
  // ymax, and with a device from 0 to 600 and no offset ymax lands on 600 - 600 = 0, the top edge.
  switch (row) {
    case 0:
      dc->mapping.dcy = bottom;
      dc->mapping.cy = win.ymax;
      break;
    case 1:
      dc->mapping.dcy = (top + bottom) / 2;
      dc->mapping.cy = midY;
      break;
    default:
      dc->mapping.dcy = top;
      dc->mapping.cy = win.ymin;
      break;
  }
  const double w = dc->mapping.w > 0 ? dc->mapping.w : 1.0;
  const double h = dc->mapping.h > 0 ? dc->mapping.h : 1.0;
  double sx = dc->print.pxPerMmX, sy = dc->print.pxPerMmY;
  switch (mode) {
    case 1: {
      double extW = right - left, extH = bottom - top;
      if (sizeOrPercent >= 1 && sizeOrPercent <= 7) {
        // Sizes 1 to 5 have their portrait entries five places after the landscape ones, while 6
        // and 7 have them next to each other: size 3 is index 2 in landscape and 7 in portrait,
        // size 7 is 12 or 13. Any other size uses the device rectangle itself.
        const bool portrait = (bottom - top) > (right - left);
        int index;
        if (sizeOrPercent <= 5) index = sizeOrPercent - 1 + (portrait ? 5 : 0);
        else if (sizeOrPercent == 6) index = 10 + (portrait ? 1 : 0);
        else index = 12 + (portrait ? 1 : 0);
        tagBLINE paper{};
        PaperGetSize(index, &paper);
        extW = static_cast<int>((paper.p2.x - paper.p1.x) * dc->print.pxPerMmX);
        extH = static_cast<int>((paper.p2.y - paper.p1.y) * dc->print.pxPerMmY);
      }
      sx = extW / w;
      sy = extH / h;
      // One direction sets the scale and the other follows in the ratio of the resolutions, so
      // shapes keep their proportions on devices with unequal pixels. With equal resolutions the
      // height decides.
      if (dc->print.pxPerMmY <= dc->print.pxPerMmX)
        sx = sy * (dc->print.pxPerMmX / dc->print.pxPerMmY);
      else sy = sx * (dc->print.pxPerMmY / dc->print.pxPerMmX);
      break;
    }
    case 2:
      // At 10 pixels per mm, 50 percent gives 5 pixels per drawing unit.
      sx = sizeOrPercent / 100.0 * dc->print.pxPerMmX;
      sy = sizeOrPercent / 100.0 * dc->print.pxPerMmY;
      break;
    case 3:
      sx = (right - left) / w;
      sy = (bottom - top) / h;
      sx = sy = std::min(sx, sy);
      break;
    default:
      break;  // 0: actual size
  }
  // Converting device points to world divides by these scales, so neither may stay at zero.
  if (!(sx > 0)) sx = 1.0;
  if (!(sy > 0)) sy = 1.0;
  dc->mapping.sx = sx;
  dc->mapping.sy = sy;
  // The larger scale serves for lengths without a direction. The print ratio relates it to the
  // resolution of the same axis: 1 is actual size, 0.5 is half size.
  dc->mapping.s = std::max(sx, sy);
  dc->mapping.printRatio =
      dc->mapping.s == sx ? dc->mapping.s / dc->print.pxPerMmX : dc->mapping.s / dc->print.pxPerMmY;
  if (printArea) {
    dc->mapping.clip = win;
    dc->mapping.clipUntransformed = window;
  } else {
    // These conversions use the centres and scales set above, so they cannot be moved further up.
    dc->mapping.clip.xmin = DcDeviceToWorldX(dc, left);
    dc->mapping.clip.xmax = DcDeviceToWorldX(dc, right);
    dc->mapping.clip.ymin = DcDeviceToWorldY(dc, bottom);
    dc->mapping.clip.ymax = DcDeviceToWorldY(dc, top);
    OrderRect(&dc->mapping.clip);
    dc->mapping.clipUntransformed = dc->mapping.clip;
  }
  if (dc->print.rotateOn) {
    // Rotated points carry rounding errors; the small margin keeps a point lying exactly on the
    // window's edge from being counted as outside.
    dc->mapping.clip.xmin -= 0.001;
    dc->mapping.clip.ymin -= 0.001;
    dc->mapping.clip.xmax += 0.001;
    dc->mapping.clip.ymax += 0.001;
    dc->mapping.clipUntransformed = RotateRect(&dc->print.rotation, dc->mapping.clip);
  }
  // Patterns and pen widths are given in paper millimetres, so both are built with s set to the
  // resolution: at 10 pixels per mm a 0.5 mm pen is 5 pixels at any drawing scale. That value is
  // kept in printScale, and s must be restored afterwards to match sx and sy again.
  const double savedS = dc->mapping.s;
  if (dc->print.printSettings && mode != 0)
    dc->mapping.s = std::max(dc->print.pxPerMmX, dc->print.pxPerMmY);
  DcBuildPixelPatterns(dc);
  DcSetPrintWidths(usePrintWidthIndex, widths, dc, penData);
  dc->mapping.printScale = dc->mapping.s;
  dc->mapping.screenMode = 0;
  dc->mapping.s = savedS;
}

tv::DevPoint DcWorldToDevice(const DrawContext* dc, const tagBPOINT* pt) {
  return DcWorldToDevice(dc, pt->x, pt->y);
}

tv::DevPoint DcWorldToDevice(const DrawContext* dc, double x, double y) {
  return {DcWorldToDeviceX(dc, x), DcWorldToDeviceY(dc, y)};
}

// The distance from the centre is rounded and limited before the device centre is added. With cx
// 0, scale 2 and dcx 400, x = 1.25 gives 3 and pixel 403, while x = -1.25 gives -2 and pixel 398.
int DcWorldToDeviceX(const DrawContext* dc, double x) {
  return TruncHalf((x - dc->mapping.cx) * dc->mapping.sx) + dc->mapping.dcx;
}

// World y grows upwards and device y downwards, hence the subtraction. With top + bottom 600, dcy
// 300, cy 0 and scale 2, y = 10 lands on 600 - 20 - 300 = 280, above the centre.
int DcWorldToDeviceY(const DrawContext* dc, double y) {
  return dc->mapping.devTopPlusBottom - TruncHalf((y - dc->mapping.cy) * dc->mapping.sy) -
         dc->mapping.dcy;
}

// Uses the common scale s, which in print mapping is the larger of the two; the X and Y variants
// take the scale of their own axis.
int DcWorldToDeviceLength(const DrawContext* dc, double length) {
  return TruncHalf(length * dc->mapping.s);
}
int DcWorldToDeviceLengthX(const DrawContext* dc, double length) {
  return TruncHalf(length * dc->mapping.sx);
}
int DcWorldToDeviceLengthY(const DrawContext* dc, double length) {
  return TruncHalf(length * dc->mapping.sy);
}
double DcWorldToDeviceLengthExact(const DrawContext* dc, double length) {
  return length * dc->mapping.s;
}

tagBPOINT DcDeviceToWorld(const DrawContext* dc, tv::DevPoint p) {
  return {DcDeviceToWorldX(dc, p.x), DcDeviceToWorldY(dc, p.y)};
}
// The inverse of DcWorldToDeviceX up to pixel rounding: in its example 1.25 went to pixel 403,
// which comes back as 1.5.
double DcDeviceToWorldX(const DrawContext* dc, int x) {
  return (x - dc->mapping.dcx) / dc->mapping.sx + dc->mapping.cx;
}
double DcDeviceToWorldY(const DrawContext* dc, int y) {
  return (dc->mapping.devTopPlusBottom - dc->mapping.dcy - y) / dc->mapping.sy + dc->mapping.cy;
}
double DcDeviceToWorldLength(const DrawContext* dc, int pixels) { return pixels / dc->mapping.s; }

tagBPOINT DcGetWorldCentre(const DrawContext* dc) { return {dc->mapping.cx, dc->mapping.cy}; }

int DcGetWorldClipRect(const DrawContext* dc, tagBLINE* out) {
  out->p1 = {dc->mapping.clip.xmin, dc->mapping.clip.ymin};
  out->p2 = {dc->mapping.clip.xmax, dc->mapping.clip.ymax};
  // Both x bounds at 0 is what DcFitWindow leaves for a device rectangle without width, so the
  // result is 0 when there is no usable clip rectangle.
  return dc->mapping.clip.xmin != 0 || dc->mapping.clip.xmax != 0;
}

// One bit per side: 1 left, 2 right, 4 below, 8 above, so 5 is left and below. A point on the edge
// gives 0. If the codes of a line's two ends share a bit, the whole line lies outside on that
// side.
int DcClipCode(const DrawContext* dc, double x, double y) {
  int code = 0;
  if (x < dc->mapping.clip.xmin) code |= 1;
  else if (x > dc->mapping.clip.xmax) code |= 2;
  if (y < dc->mapping.clip.ymin) code |= 4;
  else if (y > dc->mapping.clip.ymax) code |= 8;
  return code;
}

int DcIsOutsideWindow(const DrawContext* dc, double x, double y) {
  return DcClipCode(dc, x, y) != 0;
}

int DcIsPointOutside(const DrawContext* dc, const tagBPOINT* pt) {
  if (dc->mapping.screenMode == 0) {
    // In print mapping a pen of width 0 makes every point count as outside.
    if (dc->pen.penWidth == 0) return 1;
    if (dc->print.rotateOn) {
      // With rotation on, the clip rectangle is that of the turned window, so a copy of the point
      // is turned before the test.
      tagBPOINT p = *pt;
      GeoMatrixApply(&dc->print.rotation, &p);
      return DcIsOutsideWindow(dc, p.x, p.y);
    }
  }
  return DcIsOutsideWindow(dc, pt->x, pt->y);
}

double DcViewStepX(const DrawContext* dc, int n) {
  return n > 0 ? dc->mapping.w / n : dc->mapping.w;
}
double DcViewStepY(const DrawContext* dc, int n) {
  return n > 0 ? dc->mapping.h / n : dc->mapping.h;
}

// The result is reduced to one turn only when the axis angle is on: 350 with an axis angle of 20
// gives 10. fmod keeps the sign, so a negative angle stays negative.
double DcAdjustAngle(const DrawContext* dc, double a) {
  if (dc->mapping.axisAngleOn)
    return std::fmod((a + dc->mapping.axisAngle) * dc->mapping.angleSign, 360.0);
  return a * dc->mapping.angleSign;
}

// Gives 1 and the frame in pixels only when all four corners lie inside the clip rectangle;
// otherwise 0 and the whole device rectangle.
int DcGetFrameDeviceRect(const DrawContext* dc, tv::DevRect* out) {
  const tagBLINE& f = dc->mapping.frameRect;
  const double xs[2] = {f.p1.x, f.p2.x};
  const double ys[2] = {f.p1.y, f.p2.y};
  for (double x : xs)
    for (double y : ys)
      if (DcIsOutsideWindow(dc, x, y)) {
        *out = dc->mapping.dev;
        return 0;
      }
  const DevPoint a = DcWorldToDevice(dc, &f.p1), b = DcWorldToDevice(dc, &f.p2);
  *out = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  return 1;
}

// ---- Pens and brushes -----------------------------------------------------------

void DcSelectPen(int lineType, int widthIndex, FigColor colour, DrawContext* dc) {
  // The line type is recorded even while pens are locked by DcBeginSingleColour, so single-colour
  // drawing still has the right type.
  dc->pen.lineType = ClampLineType(lineType);
  if (!dc->pen.pensEnabled) return;
  int width = 1;
  if (dc->pen.widthsEnabled && widthIndex >= 0 && widthIndex < tv::DC_WIDTHS)
    width = dc->pen.widthTable[widthIndex];
  ApplyPen(dc, colour, width, tv::PenStyle::Solid, false, false);
}

// Reads the width table whether or not widths are enabled, unlike DcSelectPen; an index out of
// range gives 1.
int DcPickWidth(const DrawContext* dc, int printIndex, int screenIndex) {
  const int index = dc->print.usePrintWidthIndex ? printIndex : screenIndex;
  if (index < 0 || index >= tv::DC_WIDTHS) return 1;
  return dc->pen.widthTable[index];
}

void DcSelectScaledPen(int printIndex, int lineType, int screenIndex, DrawContext* dc,
                       FigColor colour) {
  dc->pen.lineType = ClampLineType(lineType);
  if (!dc->pen.pensEnabled) return;
  ApplyPen(dc, colour, MultipliedWidth(dc, DcPickWidth(dc, printIndex, screenIndex)),
           tv::PenStyle::Solid, false, false);
}

void DcSelectScaledGeometricPen(int printIndex, int lineType, int screenIndex, DrawContext* dc,
                                FigColor colour) {
  dc->pen.lineType = ClampLineType(lineType);
  if (!dc->pen.pensEnabled) return;
  const int width = MultipliedWidth(dc, DcPickWidth(dc, printIndex, screenIndex));
  ApplyPen(dc, colour, width, tv::PenStyle::Solid, dc->print.penMultiplier < 0, false);
}

void DcSelectThinPen(DrawContext* dc, FigColor colour) {
  dc->pen.lineType = 0;
  if (dc->pen.pensEnabled) ApplyPen(dc, colour, 1, tv::PenStyle::Solid, false, false);
}

void DcSelectWidthPen(DrawContext* dc, FigColor colour, int width) {
  dc->pen.lineType = 0;
  if (dc->pen.pensEnabled) ApplyPen(dc, colour, width, tv::PenStyle::Solid, false, false);
}

void DcSelectPixelWidthPen(int width, DrawContext* dc, FigColor colour) {
  dc->pen.lineType = 0;
  if (dc->pen.pensEnabled)
    ApplyPen(dc, colour, MultipliedWidth(dc, width), tv::PenStyle::Solid, false, false);
}

void DcSelectDotSizePen(DrawContext* dc, FigColor colour) {
  dc->pen.lineType = 0;
  if (dc->pen.pensEnabled)
    ApplyPen(dc, colour, dc->marks.dotSize, tv::PenStyle::Solid, false, false);
}

void DcSelectDotPen(DrawContext* dc, FigColor colour) {
  dc->pen.lineType = 0;
  if (dc->pen.pensEnabled) ApplyPen(dc, colour, 1, tv::PenStyle::Dot, false, false);
}

void DcSelectSolidPen(DrawContext* dc, FigColor colour) {
  dc->pen.lineType = 0;
  // Neither this nor DcSelectStylePen looks at pensEnabled, so both change the pen even between
  // DcBeginSingleColour and DcEndSingleColour.
  ApplyPen(dc, colour, 1, tv::PenStyle::Solid, false, true);
}

void DcSelectStylePen(DrawContext* dc, int style) {
  if (style < 0 || style > 5) style = 0;
  ApplyPen(dc, 0, 1, static_cast<tv::PenStyle>(style), false, true);
}

void DcSetFlatLineEnds(DrawContext* dc, int bFlat) { dc->pen.flatLineEnds = bFlat != 0; }

// Until DcEndSingleColour the ordinary pen selectors leave the pen alone, so figures that select
// their own colours come out in this one. The pen is applied directly because the lock is already
// on.
void DcBeginSingleColour(DrawContext* dc, FigColor colour) {
  dc->pen.pensEnabled = 0;
  ApplyPen(dc, colour, 1, tv::PenStyle::Solid, false, true);
  DcSetTextColour(dc, colour);
  dc->pen.lineType = 0;
}

void DcEndSingleColour(DrawContext* dc) {
  if (dc->pen.pensEnabled == 0) {
    dc->pen.pensEnabled = 1;
    // Makes the next selection reach the output whatever the cache holds.
    dc->pen.penSelected = false;
  }
}

// Returns the previous colour so that the caller can put it back; this also works for the null
// brush, which is recorded as a colour value.
FigColor DcSelectBrush(DrawContext* dc, FigColor colour) {
  const FigColor previous = dc->pen.brushColour;
  ApplyBrush(dc, colour, false);
  return previous;
}

void DcSelectNullBrush(DrawContext* dc) { ApplyBrush(dc, tv::DC_NULL_BRUSH, true); }

// Switching off leaves the table untouched, but DcSelectPen then uses one pixel. Pixel widths take
// precedence: a 0 from entry 1 on falls back to the width in mm at the current scale, or to 1,
// while entry 0 is copied as it is.
void DcSetWidthTable(int bOn, DrawContext* dc, const int* pixelWidths, const double* mmWidths) {
  dc->pen.widthsEnabled = bOn ? 1 : 0;
  if (!bOn) return;
  if (pixelWidths) {
    dc->pen.widthTable[0] = pixelWidths[0];
    for (int i = 1; i < tv::DC_WIDTHS; ++i) {
      int w = pixelWidths[i];
      if (w == 0) {
        w = mmWidths ? DcWorldToDeviceLength(dc, mmWidths[i]) : 1;
        if (w == 0) w = 1;
      }
      dc->pen.widthTable[i] = w;
    }
  } else if (mmWidths) {
    DcFillWidthTableMm(mmWidths, dc);
  }
}

// Converts with mapping.s, so the scale must be set first. Negative widths, and those that round
// to 0, become one pixel.
void DcFillWidthTableMm(const double* mmWidths, DrawContext* dc) {
  for (int i = tv::DC_WIDTHS - 1; i >= 0; --i) {
    int w;
    if (mmWidths[i] < 0) {
      w = 1;
    } else {
      w = DcWorldToDeviceLength(dc, mmWidths[i]);
      if (w == 0) w = 1;
    }
    dc->pen.widthTable[i] = w;
  }
}

// Null widths keep the present table. The pen table is kept as a pointer, so it must outlive its
// use through the context.
void DcSetPrintWidths(int bPrintIndex, const double* widths, DrawContext* dc,
                      const tv::PenTable* penData) {
  dc->print.usePrintWidthIndex = bPrintIndex ? 1 : 0;
  if (widths) DcFillWidthTableMm(widths, dc);
  dc->pen.brushSelected = false;
  dc->print.penData = penData;
}

void DcSetPenMultiplierAndWidths(int multiplier, int bPrintIndex, const double* widths,
                                 DrawContext* dc, const tv::PenTable* penData) {
  dc->print.penMultiplier = multiplier;
  DcSetPrintWidths(bPrintIndex, widths, dc, penData);
}

// The colour is recorded even when there is no output to receive it.
void DcSetTextColour(DrawContext* dc, FigColor colour) {
  dc->pen.textColour = colour;
  if (dc->output.current) dc->output.current->SetTextColor(colour);
}

void DcDrawDeviceText(DrawContext* dc, const tv::DevText& text) {
  if (dc->output.current) dc->output.current->Text(text);
}
