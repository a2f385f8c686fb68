#pragma once
// The drawing context: every picture of the program (view, print, export,
// key plan, dialog previews) is drawn through one of these.  It keeps a
// stack of outputs (Devices), the world-to-device mapping (world y upwards,
// device y downwards, integer pixels), the clip window, the current pen and
// brush with their reuse cache, the pen-width table, the line-type slots in
// world and pixel units, the print mapping and a few stored feedback shapes.
//
// The operations are free functions over the context, named Dc...; the
// drawing primitives that use the line types are declared in
// line_types.h.  A null context pointer is never accepted.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "cad/engine/device.h"
#include "cad/model/fig_records.h"
#include "common/geometry/geo.h"
#include "common/geometry/geo_matrix.h"

namespace tv {

inline constexpr int DC_STACK_SLOTS = 10;  // nested outputs at most
inline constexpr int DC_LINE_TYPES = 15;  // line-type slots, 0 solid
inline constexpr int DC_WIDTHS = 17;  // pen-width table entries
inline constexpr FigColor DC_NULL_BRUSH = 0xFFFFFFFFu;  // "no brush" colour

// World lengths of one line type for the current factor.
struct CLinePitch {
  double total = 0;  // sum of absolute lengths
  int count = 0;
  std::vector<double> lengths;  // positive dash, negative gap
};

// Pixel lengths of one line type for the current scale.
struct CLineDot {
  int total = 0;
  int count = 0;
  std::vector<int> lengths;  // signed as the world lengths
};

// World clip window (all 0: not set).
struct DcClipRect {
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

// What a print job hands the context.  The print subsystem keeps its
// settings in a type derived from this; the context only asks whether a job
// is running (then widths and pitches are taken at actual size).
struct PrintSettings {
  virtual ~PrintSettings() = default;
};

// The application's pen table as the print routines read it; the owner of
// the pen table derives from this.
struct PenTable {
  virtual ~PenTable() = default;
};

// The stack of outputs (slot 1 upwards) and the output drawn on.
struct DcOutputStack {
  int depth = 0;
  std::array<Device*, DC_STACK_SLOTS + 1> stack{};
  Device* current = nullptr;
};

// The world-to-device mapping.
struct DcMapping {
  // Paper rectangle as last given by the view (world).
  tagBLINE frameRect{};

  // Axis angle.
  int axisAngleOn = 0;
  double axisAngle = 0;
  int angleSign = 1;

  // 1 after a screen fit, 0 after a print mapping.
  int screenMode = 1;

  // World window.
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  double cx = 0, cy = 0, w = 0, h = 0;

  // Clip window and the same before the print rotation.
  DcClipRect clip;
  DcClipRect clipUntransformed;

  // Device rectangle.
  DevRect dev{};
  DevRect devSaved{};
  int devWidth = 0, devHeight = 0;
  int dcx = 0, dcy = 0;
  int devTopPlusBottom = 0;

  // Scales.
  double sx = 1, sy = 1, s = 1;
  double printRatio = 1.0;
  double printScale = 1.0;
};

// The pen state: line type, width table, and the selected pen and brush
// with their reuse cache.
struct DcPenState {
  int pensEnabled = 1;
  int widthsEnabled = 0;
  int lineType = 0;
  int penWidth = 1;
  int widthTable[DC_WIDTHS]{};

  FigColor penColour = 0;
  PenStyle penStyle = PenStyle::Solid;
  bool penGeometric = false;
  bool penSelected = false;  // one of ours is selected (the "old pen" is held)
  bool flatLineEnds = false;  // geometric pens get flat end caps
  FigColor brushColour = DC_NULL_BRUSH;
  bool brushSelected = false;
  FigColor textColour = 0;
  RasterOp rasterOp = RasterOp::Copy;
};

// The line-type slots and the scratch of the dash layout.
struct DcLineTypeSlots {
  std::vector<CLinePitch> pitches;
  std::vector<CLineDot> dots;
  std::vector<double> segLengths;
  std::vector<DevPoint> points;
};

// The print mapping of a print device.
struct DcPrintMapping {
  double pxPerMmX = 1.0, pxPerMmY = 1.0;
  int devOffsetX = 0, devOffsetY = 0;
  int rotateOn = 0;
  tagGEOMATRIX rotation{};
  const PrintSettings* printSettings = nullptr;  // non-null: widths and pitches at actual size
  int usePrintWidthIndex = 0;
  int penMultiplier = 0;  // -1 selects geometric pens
  const PenTable* penData = nullptr;  // the application's pen table
};

// How marks, points and the grid are shown.
struct DcMarkStyle {
  int markSize = 4;
  int gridDrawMode = 0;  // -1 reference lines, 0 dots, 1 lines
  int pointsAsPixels = 0;
  int dotSize = 1;
};

// The text state of stroke text.
struct DcStrokeText {
  int minGlyphPixels = 0;
  double textCos = 1, textSin = 0;
  double charHeight = 0;
  double widthFactor = 1.0, halfWidthFactor = 0.5;
  double spacingFactor = 0;
  int vertical = 0;
  int charMode[2]{};
  double dirVector[2]{};
  double dirAngle = 0;
  int slant = 0;
  double slantTan = 0;
  double shear[4]{1, 0, 0, 1};
};

// The stored feedback shapes: the cursor mark and the rubber shapes.
struct DcFeedback {
  int cursorValid = 0;
  int crossHalf = 0;
  int cursorSize = 30;
  DevPoint cursor[4]{};

  DevPoint rect5[5]{};
  int boxCount = 2;
  DevPoint box5[5]{};
};

class DrawContext {
 public:
  DrawContext();
  DrawContext(const DrawContext&) = delete;
  DrawContext& operator=(const DrawContext&) = delete;

  DcOutputStack output;
  DcMapping mapping;
  DcPenState pen;
  DcLineTypeSlots lineTypes;
  DcPrintMapping print;
  DcMarkStyle marks;
  DcStrokeText strokeText;
  DcFeedback feedback;
};

// The abort poll: true when the user asks a redraw or print to stop (Alt and
// Ctrl held together).  The shell installs a poll over the keyboard state;
// without one nothing is ever aborted.
bool IsDrawAbortRequested();
void SetDrawAbortPoll(std::function<bool()> poll);

}  // namespace tv

using tagDRAWCONTEXT = tv::DrawContext;

// ---- Line-type slots ------------------------------------------------------------
// Slots 1..14 from the table (null: no patterns), lengths times the factor.
void DcScaleLineTypes(tv::DrawContext* dc, const tagLINETYPE* table, double factor);
// Pixel patterns for the current scale; the world lengths are recomputed
// from the rounded pixels.
void DcBuildPixelPatterns(tv::DrawContext* dc);

// ---- Life cycle and output stack ----------------------------------------------
// Sizes the slots; fills the world lengths from the table (null: all solid)
// times the factor; resets the state.  Returns 1.
int DcInit(tv::DrawContext* dc, const tagLINETYPE* table, double factor);
void DcFree(tv::DrawContext* dc);
void DcDestroy(tv::DrawContext* dc);
// Pushing beyond the ten slots is refused (returns 0).
int DcPushDC(tv::DrawContext* dc, tv::Device* device);
void DcPopDC(tv::DrawContext* dc);
void DcSetCopyMode(tv::DrawContext* dc);
void DcSetXorMode(tv::DrawContext* dc);
void DcResetPens(tv::DrawContext* dc, int bNew);
// Makes `to` draw as `from` does, into `out` alone: the mapping, pens, line
// types and styles are copied; no pen or brush counts as selected on out.
void DcCopyInto(const tv::DrawContext& from, tv::Device* out, tv::DrawContext* to);

// ---- Mapping -------------------------------------------------------------------
void DcSetDeviceRect(tv::DrawContext* dc, int left, int top, int right, int bottom);
// The world window (corners in any order); DcFitWindow maps it.
void DcSetWorldWindow(tv::DrawContext* dc, double x1, double y1, double x2, double y2);
void DcFitWindowWithMargin(tv::DrawContext* dc, tagBPOINT polygon[5]);
void DcFitWindow(tv::DrawContext* dc, tagBPOINT polygon[5]);
// offsetMm may be null; matrix is the print rotation (copied when given).
void DcSetPrintDevice(tv::DrawContext* dc, tv::Device* device, const tagBPOINT* offsetMm,
                      int bRotate, const tagGEOMATRIX* matrix,
                      const tv::PrintSettings* printSettings);
// mode 0 actual size, 1 conversion paper size (sizeOrPercent 1..7), 2
// percentage (sizeOrPercent), 3 fit; alignment 0..8 (row * 3 + column).
void DcSetPrintMapping(tv::DrawContext* dc, int printArea, int mode, int usePrintWidthIndex,
                       const double* widths, const tv::PenTable* penData, int sizeOrPercent,
                       int alignment);

tv::DevPoint DcWorldToDevice(const tv::DrawContext* dc, const tagBPOINT* pt);
tv::DevPoint DcWorldToDevice(const tv::DrawContext* dc, double x, double y);
int DcWorldToDeviceX(const tv::DrawContext* dc, double x);
int DcWorldToDeviceY(const tv::DrawContext* dc, double y);
int DcWorldToDeviceLength(const tv::DrawContext* dc, double length);
int DcWorldToDeviceLengthX(const tv::DrawContext* dc, double length);
int DcWorldToDeviceLengthY(const tv::DrawContext* dc, double length);
double DcWorldToDeviceLengthExact(const tv::DrawContext* dc, double length);
tagBPOINT DcDeviceToWorld(const tv::DrawContext* dc, tv::DevPoint p);
double DcDeviceToWorldX(const tv::DrawContext* dc, int x);
double DcDeviceToWorldY(const tv::DrawContext* dc, int y);
double DcDeviceToWorldLength(const tv::DrawContext* dc, int pixels);
tagBPOINT DcGetWorldCentre(const tv::DrawContext* dc);
// The clip window as a normalised rectangle; TRUE when its xmin or xmax is
// non-zero.
int DcGetWorldClipRect(const tv::DrawContext* dc, tagBLINE* out);
int DcClipCode(const tv::DrawContext* dc, double x, double y);
int DcIsOutsideWindow(const tv::DrawContext* dc, double x, double y);
int DcIsPointOutside(const tv::DrawContext* dc, const tagBPOINT* pt);
double DcViewStepX(const tv::DrawContext* dc, int n);
double DcViewStepY(const tv::DrawContext* dc, int n);
double DcAdjustAngle(const tv::DrawContext* dc, double a);
// 1 with the frame's device rectangle; 0 with the whole device rectangle
// when a corner of the frame lies outside the clip window.
int DcGetFrameDeviceRect(const tv::DrawContext* dc, tv::DevRect* out);

// ---- Pens and brushes -------------------------------------------------------------
// Line types outside 0..14 select the solid line; width indexes outside
// 0..16 give a 1-pixel pen.
void DcSelectPen(int lineType, int widthIndex, FigColor colour, tv::DrawContext* dc);
int DcPickWidth(const tv::DrawContext* dc, int printIndex, int screenIndex);
void DcSelectScaledPen(int printIndex, int lineType, int screenIndex, tv::DrawContext* dc,
                       FigColor colour);
void DcSelectScaledGeometricPen(int printIndex, int lineType, int screenIndex, tv::DrawContext* dc,
                                FigColor colour);
void DcSelectThinPen(tv::DrawContext* dc, FigColor colour);
void DcSelectWidthPen(tv::DrawContext* dc, FigColor colour, int width);
void DcSelectPixelWidthPen(int width, tv::DrawContext* dc, FigColor colour);
void DcSelectDotSizePen(tv::DrawContext* dc, FigColor colour);
void DcSelectDotPen(tv::DrawContext* dc, FigColor colour);
void DcSelectSolidPen(tv::DrawContext* dc, FigColor colour);
void DcSelectStylePen(tv::DrawContext* dc, int style);
void DcSetFlatLineEnds(tv::DrawContext* dc, int bFlat);
void DcBeginSingleColour(tv::DrawContext* dc, FigColor colour);
void DcEndSingleColour(tv::DrawContext* dc);
// DC_NULL_BRUSH selects the null brush.  Returns the previous brush colour.
FigColor DcSelectBrush(tv::DrawContext* dc, FigColor colour);
void DcSelectNullBrush(tv::DrawContext* dc);
void DcSetWidthTable(int bOn, tv::DrawContext* dc, const int* pixelWidths, const double* mmWidths);
void DcFillWidthTableMm(const double* mmWidths, tv::DrawContext* dc);
void DcSetPrintWidths(int bPrintIndex, const double* widths, tv::DrawContext* dc,
                      const tv::PenTable* penData);
void DcSetPenMultiplierAndWidths(int multiplier, int bPrintIndex, const double* widths,
                                 tv::DrawContext* dc, const tv::PenTable* penData);

// ---- Text through the device --------------------------------------------------------
void DcSetTextColour(tv::DrawContext* dc, FigColor colour);
// Draws one line of text on the current output.
void DcDrawDeviceText(tv::DrawContext* dc, const tv::DevText& text);
