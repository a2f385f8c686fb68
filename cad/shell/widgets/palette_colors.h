#pragma once
// The colour table as the palettes see it, and the palettes' pure rules:
// the 18 x 12 position table of the fixed colours, the grids' cell
// geometry and hit tests, the texts of the selection, and adding or
// changing an extended colour.
//
// Colour values are 0x00BBGGRR (red in the low byte); kFreeColor marks a
// free extended entry.  Entries 0-215 are fixed, 216-255 extended.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include <QColor>
#include <QRect>

#include "cad/model/doc_defaults.h"

class QPainter;

namespace tv {

class DrawAppSettings;

inline constexpr int kPaletteColumns = 18;
inline constexpr int kPaletteRows = 12;
inline constexpr int kPaletteFixed = 216;
inline constexpr int kPaletteExtendedFirst = DOC_EXT_COLOR_FIRST;
inline constexpr int kPaletteExtended = DOC_EXT_COLORS;

// The grids of the palette dialogs (their control ids).
enum PaletteGridId : int { kGridFixed = 1027, kGridExtended = 1028, kGridBasic = 1029 };

// The table index each of the 216 cells shows, row-major, 18 per row.
extern const std::array<int, kPaletteFixed> kPalettePositions;

// The cell that shows fixed index (0-215), or -1 when none does.
int PalettePositionOf(int index);

// A view of the program's colour table and its sixteen basic colours.  The
// table is not owned.
struct PaletteColors {
  std::array<std::uint32_t, 256>* table = nullptr;
  std::array<std::uint32_t, 16> basic{};  // the basic colours' values
  std::array<int, 16> basicIndex{};  // their indexes in the table

  std::uint32_t At(int index) const;
  bool IsFree(int index) const { return At(index) == kFreeColor; }
  // First free extended entry, or -1.
  int FirstFreeExtended() const;
  // Sets the basic colours to the values and finds each one's index (the
  // first entry that holds it, 0 when none does).
  void SetBasic(const std::array<std::uint32_t, 16>& values);
};

// The palette of the running program: the application's
// (ShellUiState::ProgramPalette, set by the colour-table owner) or, while
// that is unset, a table of this shell's own (the 216 cube colours and the
// profile's extended colours) with the profile's basic colours.
PaletteColors ProgramPalette();

// Qt colour of a table value (free entries come out white).
QColor PaletteQColor(std::uint32_t rgb);
std::uint32_t PaletteRef(const QColor& c);

// Cell geometry.  Swatch: (x + 2, y + 2) to (x + w, y + h) in the grids of
// 18, (i·w + 2, 2) to (i·w + w, h + 1) in the basic row; the selection
// frame starts one pixel further out and ends one further in.
QRect PaletteSwatchRect(int grid, int position, int w, int h);
QRect PaletteSelectionRect(int grid, int position, int w, int h);

// The index a point of a grid hits (grid client coordinates), or -1.  For
// a double-click a free extended slot hits nothing.
int PaletteHitTest(int grid, int x, int y, int w, int h, const PaletteColors& pc,
                   bool doubleClick = false);

// The read-only edit's text for a selected index ("" for none).
std::string PaletteIndexText(int index, const PaletteColors& pc);

// Button 1348 for a selected index.
struct PaletteAddButton {
  bool enabled = false;
  bool change = false;  // "色の変更(&E)..." instead of "色の追加(&A)..."
};
PaletteAddButton PaletteAddButtonFor(int index, const PaletteColors& pc);
const char* PaletteAddButtonText(bool change);

// The slot the add-colour command fills: the current index when it is
// extended, else the first free extended one; -1 when there is none.
int PaletteAddTarget(int current, const PaletteColors& pc);
// Takes colour v from the colour dialog: an index other than current that
// holds v becomes current, otherwise v goes into the target slot, which
// becomes current.  Returns the new current index (current unchanged
// without a target).
int PaletteTakeColor(int current, std::uint32_t v, PaletteColors& pc);

// Swatch of a cell: a free slot white with a black and grey 3-D frame, a
// colour a solid fill (white with a grey frame).
void DrawPaletteSwatch(QPainter& g, const QRect& r, std::uint32_t value);
// The selection frame around a cell's swatch (r: the selection rectangle).
void DrawPaletteSelection(QPainter& g, const QRect& r, std::uint32_t value, bool selected);
// A whole grid (its client area of size) with current selected.
void PaintPaletteGrid(QPainter& g, int grid, QSize size, int w, int h, const PaletteColors& pc,
                      int current);

// Where a pop-up of size opens under the anchor rectangle: below it, above
// it when it would pass the main window's bottom, shifted left when it
// would pass its right.
QPoint PlaceBelowAnchor(const QRect& anchor, QSize size, const QRect& mainWindow);

// The extended colours as the profile stores them ("Displays"
// "Color_Extend"): saved from the table, loaded into it.
void SaveExtendedColors(DrawAppSettings& settings, const PaletteColors& pc);
void LoadExtendedColors(const DrawAppSettings& settings, PaletteColors& pc);

}  // namespace tv
