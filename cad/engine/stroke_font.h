#pragma once
// Stroke font text: texts drawn as pen strokes from a vector font file
// instead of outline glyphs, so that printed text has exactly the stroke
// line width.
//
// The font file: an index of 3-byte little-endian offsets (entry k at 3 k,
// 0 for no glyph) and, at those offsets, each glyph's points as byte pairs
// (x, y) in a square of 32 units per character height, y upwards.  Bit 7 of
// x moves the pen up to the point; bit 7 of y marks the glyph's last point.
// Glyph k belongs to the two-byte code (lead, trail) with lead' = lead -
// 0x40 for lead >= 0xE0 and trail' = trail - 1 for trail >= 0x80:
// k = lead' * 188 + trail' - 24316.  Single-byte characters are looked up
// under lead 0x85 (StrokeCharToCode).
//
// The font is opened for one rendering (StrokeFontOpen ... StrokeFontClose):
// one handle serves the index, the other the glyph data, and glyphs read
// once are kept in a process-wide cache of up to 60 KB.  Only one
// rendering uses the font at a time.

#include <string>

namespace tv {

class DrawContext;

// Results of StrokeReadPoint.
inline constexpr int STROKE_POINT = 0;
inline constexpr int STROKE_PEN_UP = 1;
inline constexpr int STROKE_LAST = 2;
inline constexpr int STROKE_ERROR = 3;

// The glyph number of a two-byte code; negative when the font can have none.
int StrokeGlyphIndex(unsigned code);
// The two-byte code a single-byte character is looked up under.
unsigned StrokeCharToCode(unsigned char c);

// Opens the font file (UTF-8 path) twice, read-only, allocates the glyph
// cache and stores the smallest glyph height in pixels drawn glyph by glyph
// on screen in the context.  On failure nothing stays open, *error (may be
// null) receives the file error's message and false is returned: texts are
// then drawn as outline text.
bool StrokeFontOpen(const std::string& path, int minGlyphPixels, DrawContext* dc,
                    std::string* error);
// Closes both handles and frees the cache.
void StrokeFontClose();
bool StrokeFontIsOpen();

// Allocates the cache: maxKB, then 4 KB less each time until an allocation
// succeeds; 0 disables caching.
void StrokeCacheAlloc(int maxKB = 60);
// The cache's size in KB (0: disabled) and its number of glyphs.
int StrokeCacheSizeKB();
int StrokeCacheGlyphCount();

// Positions the reader on the glyph of a two-byte code: 1, or 0 when the
// font has none (or on a read error).
int StrokeSeekGlyph(unsigned code);
// The next point of the current glyph; STROKE_ERROR on a read error or a
// pair with both flag bits.  Unless raw the flag bits are cleared from x, y.
int StrokeReadPoint(bool raw, int* x, int* y);

// ---- The text state of stroke text in the context ----------------------------------
// The text's normal (a, b) = (-sin, cos) of its direction.
void DcSetTextDirection(DrawContext* dc, double a, double b);
// 0 for full-width characters of vertical text, 8 otherwise.
void DcSetTextCharMode(DrawContext* dc, int mode);
// Width of a full-width character per height (the half-width one is half).
void DcSetTextWidthFactor(double factor, DrawContext* dc);
// Slant of italic text in degrees (0 upright).
void DcSetTextSlant(DrawContext* dc, int degrees);
// Character height (world), gap between characters per height, and whether
// the text is vertical (characters stacked down a column).
void DcSetStrokeTextSize(DrawContext* dc, double height, double spacingFactor, bool vertical);
// The glyph shear of slant and width factor, and its application to a
// point in glyph units.
void DcPrepareShear(DrawContext* dc);
void DcApplyShear(const DrawContext* dc, double* x, double* y);

// Draws one line of CP932 text with the open stroke font from the world
// point: the lower-left corner of the first character, or for vertical
// text the upper-left corner of the column.  Texts too small on screen are
// drawn as the two diagonals of their box.  Nothing is drawn without an
// open font.
void DcDrawStrokeText(DrawContext* dc, const char* text, double x, double y);

}  // namespace tv
