#pragma once
// The drawers of option-file symbols: one symbol's lines (header, the data
// lines to draw, the end line; CP932 text as the page holds it) turned into
// calls of the preview renderer inside the cell rectangle the caller set.
//
//   kinds 1 and 2  DrawPlanSymbol       fitting plans and sections
//   kind 3         DrawElevationSymbol  fitting elevations
//   kind 4         DrawLineSymbol       line symbols (with their solids)
//
//   lm::PreviewContext pc;
//   orvix::PrepareSymbolContext(pc, kind);
//   orvix::DrawSymbolInCell(pc, device, kind, lines, cell, options);
//
// Fields are read with the option-data tokenizer of cad/parts; a line whose
// numbers are not finite is skipped, fields a line lacks keep the values of
// the line before (colour, line type and the shape word start afresh).
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "browser/preview/pv_context.h"
#include "cad/engine/device.h"
#include "common/geometry/geo.h"
#include "optbrowser/core/symbol_solid.h"

namespace orvix {

using lm::ColorRef;

// ---- position helpers --------------------------------------------------------------------

// flag = code / 10000; returns r = code mod 10000, and r mod 1000 when r is
// 1000 or more (C division, toward zero).
int OptSplitPositionCode(int code, int* flag);
// x for k = 1, x + w for k = P, else x + w / (P - 1) * (k - 1); P < 2 leaves x.
double OptPlanPositionX(int P, int k, double w, double x);
// y - T for flag 1, else y + T.
double OptDepthOffset(int flag, double T, double y);
// x * m, then placed as OptPlanPositionX with the span B.
double OptElevationX(int P, int k, double B, double x, double m);
// The coded height v with unit U and multiplier m.
double OptElevationY(int v, double U, double m);
// Negates (dx, dy) when rx > 0 and x > 0, or rx < 0 and x >= 0.
void OptFlipOffset(double rx, double x, double* dx, double* dy);
// point = point * s + origin.
void OptScalePoint(tagBPOINT* point, const tagBPOINT& origin, double s);

// Text heights by size index 0..10.
inline constexpr std::array<double, 11> kSymbolTextSizes = {0, 2, 2.5, 3.2, 4, 5, 6, 7, 8, 9, 10};

// The symbol grid's 16 colours on no particular background.
std::array<ColorRef, 16> SymbolDefaultColours();
// The default colours with every entry equal to the background inverted.
std::array<ColorRef, 16> SymbolColoursFor(ColorRef background);

// ---- texts ----------------------------------------------------------------------------------

// One symbol text: alignment bytes as the device takes them.
struct SymbolText {
  int hAlign = 0;  // 0 left, 6 centre, 2 right
  int vAlign = 8;  // 8 bottom, 24 middle, 0 top
  int colour = 2;  // colour number 0..15 (others draw in colour 2)
  tagBPOINT anchor{};
  double angle = 0;  // degrees
  std::string_view text;  // CP932
};

// Size of a symbol text in world units.
struct SymbolTextSize {
  double height = 0;
  double spacing = 0;  // extra space between characters
  double width = 0;  // character width
  int direction = 0;  // 0 horizontal, 3 vertical
};

// The run's length along its direction and its thickness across it (up to
// the end or a carriage return).
void TextRunSize(const SymbolTextSize& size, std::string_view text, double* length,
                 double* thickness);
// The four corners of the text's box, the first (start of the lower edge)
// repeated as the fifth.
void TextBox(const SymbolText& text, const SymbolTextSize& size, tagBPOINT box[5]);

// What a text becomes before it is drawn: trailing middle dots spread as
// extra spacing.  `adjusted` is set when characters are placed one by one
// with the half step for single-byte characters.
struct SymbolTextLayout {
  std::string text;
  double spacing = 0;
  bool adjusted = false;
};
SymbolTextLayout LayoutSymbolText(std::string_view text, const SymbolTextSize& size);

// ---- drawing ----------------------------------------------------------------------------------

struct SymbolDrawOptions {
  std::array<ColorRef, 16> colours = SymbolDefaultColours();
  ColorRef background = 0xFFFFFF;  // the cell's background (fill of kind 4 solids: inverted)
  bool printing = false;  // fit for a print cell instead of a screen cell
  std::string textFace;  // CP932 face of symbol texts; empty: the fixed-pitch default
};

class SymbolDrawer {
 public:
  SymbolDrawer(lm::PreviewContext& pc, const SymbolDrawOptions& options);

  // Each draws into the context's current device rectangle and the device
  // on top of its stack.  Empty spans draw nothing.  stopAtZero (plans):
  // a data line "0" ends the drawn part.
  void DrawPlanSymbol(std::span<const std::string_view> lines, bool stopAtZero = false);
  void DrawElevationSymbol(std::span<const std::string_view> lines);
  void DrawLineSymbol(std::span<const std::string_view> lines);
  // By file kind 1..4; other kinds draw nothing.
  void DrawSymbol(int fileKind, std::span<const std::string_view> lines);

  void DrawSymbolText(const SymbolText& text, const SymbolTextSize& size);

  // The solid builder (its ray length is set by the line-symbol drawer).
  SolidOutline& Solids() { return m_solids; }

 private:
  ColorRef Colour(int number) const;
  void Fit(const tagBLINE& frame);
  lm::PreviewContext& m_pc;
  SymbolDrawOptions m_options;
  SolidOutline m_solids;
};

// Loads the built-in line types with the factor of the kind (10 for kinds
// 1..3, 1 for line symbols).
void PrepareSymbolContext(lm::PreviewContext& pc, int fileKind);

// One symbol into cell of device: sets the device rectangle, pushes the
// device, copy mode, draws and pops.  A printer device fits for print.
void DrawSymbolInCell(lm::PreviewContext& pc, tv::Device& device, int fileKind,
                      std::span<const std::string_view> lines, const tv::DevRect& cell,
                      const SymbolDrawOptions& options);

}  // namespace orvix
