#pragma once
// The drawing attributes every entity head indexes: the program's colour
// table (216 fixed palette colours and 40 extended colours filled on
// demand), the colour look-ups and nearest-colour searches the readers and
// dialogs use, the preset colour lists, the 15 line-type names and the
// width list positions of the width combo boxes.
//
// Colour values are 0x00BBGGRR (red in the low byte); kFreeColor (-1)
// marks a free extended entry or "no colour".

#include <array>
#include <cstdint>
#include <string>

#include "cad/model/doc_defaults.h"

namespace tv {

inline constexpr int ATTR_FIXED_COLORS = 216;
inline constexpr int ATTR_LINE_TYPES = 15;
inline constexpr int ATTR_WIDTHS = 17;
// Width list position of "no width" ("×").
inline constexpr int ATTR_WIDTH_POS_NONE = 15;

using ColorTable = std::array<std::uint32_t, 256>;

// The fixed palette: every combination of the six component values 0x00,
// 0x33 ... 0xFF once; entries 0-15 the standard colours, 16 black.
extern const std::array<std::uint32_t, ATTR_FIXED_COLORS> kFixedPalette;

// The program's colour table.  Entries 0-215 never change; 216-255 start
// free.  Write the extended entries only through the functions below (or
// call AttrColorTableChanged after writing them directly).
extern ColorTable g_ColorTable;  // process-wide: every open drawing's entities index it; entries are only added

// The index of a colour in g_ColorTable: -1 for kFreeColor, the first equal
// entry, 0 when no entry equals it.
int AttrColorIndexOf(std::uint32_t rgb);
// The index of a colour, stored in the first free extended entry when the
// table lacks it; with every extended entry taken, the nearest of all 256
// (the table unchanged).  kFreeColor gives the first free index without
// storing.  Memoised: repeated colours cost one hash look-up.
int AttrColorIndexOrAdd(std::uint32_t rgb);
// The same rules on a table of the caller's own (a reader's scratch copy):
// a free extended entry of `table` takes the colour.  Not memoised.
int AttrColorIndexOrAdd(ColorTable& table, std::uint32_t rgb);
// Frees entries 216-255.
void AttrClearExtendedColors();
// Tells the memo of AttrColorIndexOrAdd that g_ColorTable's extended
// entries were written directly (a drawing's own extended colours read).
void AttrColorTableChanged();
// The index of the nearest of the first `count` entries of `table` (sum of
// squared component differences; the first of equally near entries); 0 for
// count 0.
int AttrNearestColor(std::uint32_t rgb, const std::uint32_t* table, int count);
// index itself below 15; else the nearest of entries 0-14 to its colour.
int AttrNearestBaseColor(int index);

class CDrawDoc;
// The colour entry `index` of a drawing stands for, as writers of other
// formats carry it: the fixed palette below the extended entries (every
// drawing shares it), else the drawing's own entry with the background
// inversion of the screen undone; kFreeColor for a free entry or an index
// outside the table.  Never the program's table: the drawing written may
// not be the one whose colours the program holds.
std::uint32_t AttrDocColor(const CDrawDoc& doc, int index);

// The preset lists of the colour dialogs as table indexes: the standard
// colours (entries 0-15) and the 16 SXF predefined colours.
extern const std::array<int, 16> kStandardColorIndexes;
extern const std::array<int, 16> kSxfColorIndexes;

// Line-type names (CP932) of types 0-14; empty outside.
std::string AttrLineTypeName(int n);

// Width list positions: 0-8 widths 1-9, 9-14 widths 11-16, 15 no width.
int AttrWidthListPos(int index);
int AttrWidthFromListPos(int pos);
// The short standard list: positions 0-8 widths 1-9, 9 no width.
int AttrWidthIndexFromCombo(int pos);
// A width index as a list text (CP932): "拡張%d" with index - 10 for 10 and
// more, else "%g" of the built-in width in millimetres.
std::string WidthText(int index);

class CDrawDoc;
// Among the document's line types with `count` dash lengths, the one whose
// first length is nearest to value (lowest index on ties); 0 when none.
int NearestLineType(const CDrawDoc& doc, double value, int count);

}  // namespace tv
