#pragma once
// The text renderer of the text layout: texts drawn character by character
// in glyph runs of their format's font, with the control codes, the fit code
// and the trailing middle dots of text_layout.h.  Installed by the session
// over the least renderer of cad/engine (SetAnnotationDraw).

#include <functional>
#include <string>
#include <vector>

#include "cad/engine/annotation_draw.h"
#include "cad/engine/draw_context.h"
#include "cad/model/fig_records.h"
#include "cad/model/org_records.h"

namespace tv {

class CDrawDoc;

// The font renderer: the text in the format into the context's current
// output.  Culled against the clip window before any font is made; on
// screen a font of at most SimpleTextDots pixels (the document's text
// display settings, TextSettingsOf) draws the frame's diagonals instead.
// With `frameCross` (on screen, while the text-point snap mode is on) the
// frame's outline and centre cross are drawn first.  With `erasing` (the
// colour is the view's erase colour) the frame is filled with it instead
// of drawing the characters.
void TextDraw(const CDrawDoc& doc, const tagTEXTATTR* attr, const tagTEXTFORMAT& format,
              FigColor colour, DrawContext* dc, bool frameCross = false, bool erasing = false);
// The cross through the frame's centre: the lines joining the midpoints of
// its opposite edges, in the current pen.  `frame` holds the four corners.
void TextDrawFrameCross(const tagBPOINT* frame, DrawContext* dc);
// The simple renderer of previews: no control codes, embedded texts or
// dots; the frame's outline when the font is at most SimpleTextDots pixels.
void TextDrawSimple(DrawContext* dc, const tagTEXTATTR* attr, const CDrawDoc& doc,
                    const tagTEXTFORMAT& format, FigColor colour);
// The bottom edge of the frame of a single-line text whose string is a
// hyperlink.
void TextDrawLinkUnderline(FigColor colour, const tagFIGTEXT* text, const CDrawDoc& doc,
                           const tagTEXTFORMAT& format, DrawContext* dc);

// One positioned run of characters of one style: its text record (format
// number of the text, alignment left / bottom so the position is the run's
// bottom-left start, the text's angle, line spacing -1, its measured width;
// the colour byte the colour-switch entry after ^$h when split) and the
// format it is set in (spacing as adjusted, the run's character height and
// width, the LOGFONT of its style).
struct TextPiece {
  tagFIGTEXT text;
  tagTEXTFORMAT format;
};

// Cuts a text into pieces: at every layout code (one-character pieces), at
// CR LF and, with splitStyles, at every style and colour code.  Embedded
// codes are expanded, link texts reduced to their labels.  Appends to *out.
bool TextLayoutPieces(const CDrawDoc& doc, const tagFIGTEXT& text, bool splitStyles,
                      std::vector<TextPiece>* out);

// The same in a given format (null: none, false).
bool TextLayoutPiecesIn(const CDrawDoc& doc, const tagFIGTEXT& text, const tagTEXTFORMAT* format,
                        bool splitStyles, std::vector<TextPiece>* out);

// The stroke renderer: the pieces (split at styles) drawn with the open
// stroke font, each in its colour-switch colour when a ^$h code gave one.
// Printing with an open stroke font goes this way.
void TextDrawAsStrokes(const CDrawDoc& doc, const tagFIGTEXT& text, const tagTEXTFORMAT& format,
                       FigColor colour, DrawContext* dc);
void TextDrawPieceStrokes(const TextPiece& piece, FigColor colour, DrawContext* dc);

class AnnotationRenderer : public AnnotationDraw {
 public:
  explicit AnnotationRenderer(const CDrawDoc& doc) : m_doc(doc) {}
  void TextDraw(const tagTEXTATTR* attr, const tagTEXTFORMAT* format, FigColor colour,
                DrawContext* dc) override;
  void DrawTextLinkUnderline(FigColor colour, const tagFIGTEXT* text, const tagTEXTFORMAT* format,
                             DrawContext* dc) override;
  // Hatches through the region engine (hatch_render.cpp).
  int BuildHatchOutline(const tagHATCHEDGE* elements, int count, HatchOutline* out) override;
  void FillHatchPattern(const tagFIGHATCH* hatch, const HatchOutline& outline,
                        DrawContext* dc) override;

  // True while texts show their frames with the centre cross (the session
  // answers whether its snap mode is "文字基準点").  None: never.
  std::function<bool()> frameCrossShown;
  // True for the colour that erases from the view (the session answers from
  // its display state).  None: texts are never erased by filling.
  std::function<bool(FigColor)> isEraseColour;
  // A hatch family left out or cut short while filling (a pitch too fine
  // for its outline, too many lines); the text is the engine's. None: the
  // warning is dropped.
  std::function<void(const std::string& what)> hatchWarning;
  // Markers too small to read become dots; kind 7 draws nothing.
  void MarkDraw(FigColor colour, const tagFIGMARK* mark, DrawContext* dc) override;
  // Dimensions, leaders and balloons: while printing, the filled heads
  // take the printer's background instead of the view's and the pens the
  // print mapping's pen multiplier.
  void DimDrawLinear(FigColor colour, FigColor background, const tagFIGDIM* dim,
                     DrawContext* dc) override;
  void DimDrawAngular(FigColor colour, FigColor background, const tagFIGANGDIM* dim,
                      DrawContext* dc) override;
  void LeaderDraw(FigColor colour, FigColor background, const tagFIGLEADER* leader,
                  DrawContext* dc) override;
  void LeaderDrawBalloon(FigColor colour, FigColor background, const tagFIGBALLOON* balloon,
                         DrawContext* dc) override;
  // The marker display width (a width-table index) the outlines are drawn
  // with.  Unset: the thin pen.
  std::function<int()> markerWidth;

 private:
  const CDrawDoc& m_doc;
};

}  // namespace tv
