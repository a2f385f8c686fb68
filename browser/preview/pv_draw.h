#pragma once
// Drawing a preview document into a PreviewContext: lines, polylines,
// circles and arcs with the drawing's colour table on the screen, in colour
// or in one pen on paper; texts as fonts (horizontal, or the vertical "@"
// face) or, when too small to read, as their middle line or outline; then
// the pen strokes.
#include "browser/preview/pv_context.h"
#include "browser/preview/pv_doc.h"

namespace lm {

struct PvDrawOptions {
  int viewLayer = 1;  // Settings\View_Layer: non-zero draws every layer
  ColorRef refer = 0x4a45ef;  // the reference colour of pen strokes
  bool printColour = false;  // Prints\Color
  // Colour substitution on paper: a drawing colour equal to `from` prints
  // as `to` (the paper colour and its complement).
  ColorRef substFrom = 0xFFFFFF;
  ColorRef substTo = 0x000000;
};

// The CP932 faces of horizontal and vertical texts.
extern const char kPvTextFace[];
extern const char kPvVerticalFace[];

bool PvIsLayerShown(const PvDoc& doc, int layer, const PvDrawOptions& o);
ColorRef GetPrintColour(const PvDoc& doc, int index, const PvDrawOptions& o);

void DrawFigures(const PvDoc& doc, PreviewContext& pc, const PvDrawOptions& o);
void DrawPrintFigures(const PvDoc& doc, PreviewContext& pc, const PvDrawOptions& o);
void DrawTexts(const PvDoc& doc, PreviewContext& pc, bool printing, const PvDrawOptions& o);

// The context initialised with the 15 built-in line types at factor 1.
void InitBuiltinContext(PreviewContext& pc);

}  // namespace lm
