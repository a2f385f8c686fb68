/*
 * Holds the logic of a 256-colour palette: the table of colours, the lookups between colours,
 * indices and grid cells, and the drawing of the palette grids. ProgramPalette delivers a
 * PaletteColors whose table pointer leads to shared storage, so a colour written through one copy
 * shows in the others. Grid code works with positions and translates them to table indices,
 * through kPalettePositions for the fixed grid and basicIndex for the basic one. Extended entries
 * travel to and from the settings, and kFreeColor marks an entry without a colour throughout.
 */
#include "cad/shell/widgets/palette_colors.h"

#include <QPainter>

#include <cstdio>

#include "cad/shell/frame/draw_app.h"
#include "cad/shell/settings/app_settings.h"
#include "cad/shell/settings/settings_table.h"

namespace tv {

// Maps a cell of the fixed grid, counted row by row, to its table index: cell 0 shows entry 3 and
// cell 18 shows entry 0. Each index occurs exactly once, which PalettePositionOf needs to find one
// cell for each entry.
const std::array<int, kPaletteFixed> kPalettePositions = {
    3,   22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,  38,
    0,   39,  40,  41,  42,  43,  44,  21,  45,  46,  47,  48,  49,  50,  51,  52,  53,  54,
    10,  55,  56,  57,  58,  59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  2,   69,  70,
    71,  72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,  7,   83,  84,  85,  86,  87,
    88,  18,  89,  90,  91,  17,  12,  92,  93,  13,  94,  95,  96,  97,  98,  99,  100, 101,
    16,  102, 11,  103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117,
    118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 9,   133, 134,
    1,   135, 136, 137, 138, 5,   139, 140, 141, 142, 143, 144, 14,  145, 146, 147, 148, 8,
    149, 150, 4,   151, 152, 153, 154, 155, 156, 157, 15,  158, 159, 160, 161, 162, 163, 164,
    165, 166, 167, 168, 169, 170, 171, 172, 173, 6,   174, 175, 176, 177, 178, 179, 180, 181,
    182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194, 195, 20,  196, 197, 198,
    199, 19,  200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215,
};

int PalettePositionOf(int index) {
  if (index < 0 || index >= kPaletteFixed) return -1;
  for (int p = 0; p < kPaletteFixed; ++p)
    if (kPalettePositions[static_cast<std::size_t>(p)] == index) return p;
  return -1;
}

std::uint32_t PaletteColors::At(int index) const {
  // A missing table or an index out of range reads as a free entry, so callers can pass -1 without
  // a check of their own.
  if (!table || index < 0 || index > 255) return kFreeColor;
  return (*table)[static_cast<std::size_t>(index)];
}

int PaletteColors::FirstFreeExtended() const {
  for (int i = kPaletteExtendedFirst; i < 256; ++i)
    if (IsFree(i)) return i;
  return -1;
}

void PaletteColors::SetBasic(const std::array<std::uint32_t, 16>& values) {
  basic = values;
  for (std::size_t i = 0; i < 16; ++i) {
    // 0 is also the result when no entry matches, so such a column stands for entry 0. The first
    // match wins. The indices are not refreshed when the table changes later; SetBasic has to run
    // again for that.
    basicIndex[i] = 0;
    if (!table || values[i] == kFreeColor) continue;
    for (int k = 0; k < 256; ++k)
      if ((*table)[static_cast<std::size_t>(k)] == values[i]) {
        basicIndex[i] = k;
        break;
      }
  }
}

namespace {

// This shell's own table while no colour-table owner is connected: the
// 216 colours of the 6 x 6 x 6 cube, then the extended entries.
std::array<std::uint32_t, 256>& ShellTable() {
  // Built on the first call and shared from then on; writes through the returned reference last
  // until the program ends.
  static std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    // The cube fills entries 0 to 215 only, so the rest must start out free.
    t.fill(kFreeColor);
    static const std::uint32_t kLevels[6] = {0xCC, 0xFF, 0x99, 0x66, 0x33, 0x00};
    std::size_t n = 0;
    // Blue changes fastest and red slowest, so the index is 36 x red + 6 x green + blue, counted
    // in kLevels places. White has place 1 three times and lands at 43; black has place 5 and
    // lands at 215.
    for (std::uint32_t r : kLevels)
      for (std::uint32_t gr : kLevels)
        for (std::uint32_t b : kLevels) t[n++] = r | (gr << 8) | (b << 16);
    return t;
  }();
  return table;
}

}  // namespace

PaletteColors ProgramPalette() {
  // A connected owner of the colour table takes precedence, and nothing below then runs.
  if (g_App && g_App->Ui().ProgramPalette) return g_App->Ui().ProgramPalette();
  PaletteColors pc;
  pc.table = &ShellTable();
  static bool extendedLoaded = false;
  // The settings are copied in once, at the first call that finds g_App. A copy on each call would
  // overwrite extended colours changed in the table but not yet saved.
  if (g_App && !extendedLoaded) {
    extendedLoaded = true;
    LoadExtendedColors(g_App->Settings(), pc);
  }
  std::array<std::uint32_t, 16> basic{};
  if (g_App) {
    basic = g_App->Settings().values.displays.Color16;
  } else {
    for (std::size_t i = 0; i < 16; ++i) basic[i] = ShellTable()[i];
  }
  // This comes after the extended colours are loaded, so a basic colour can match one of them.
  pc.SetBasic(basic);
  return pc;
}

QColor PaletteQColor(std::uint32_t rgb) {
  if (rgb == kFreeColor) return QColor(255, 255, 255);
  // Red sits in the lowest byte: 0x0080FF becomes red 255, green 128, blue 0.
  return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                static_cast<int>((rgb >> 16) & 0xFF));
}

std::uint32_t PaletteRef(const QColor& c) {
  // The reverse of PaletteQColor for real colours. A free entry does not survive the round trip:
  // it turns white and comes back as 0xFFFFFF.
  return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
         (static_cast<std::uint32_t>(c.blue()) << 16);
}

namespace {

// Rectangle from Windows-style edges (right and bottom exclusive).
QRect Edges(int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); }

void FrameRect(QPainter& g, const QRect& r, const QColor& c) {
  if (r.width() <= 0 || r.height() <= 0) return;
  g.fillRect(QRect(r.x(), r.y(), r.width(), 1), c);
  g.fillRect(QRect(r.x(), r.y() + r.height() - 1, r.width(), 1), c);
  g.fillRect(QRect(r.x(), r.y(), 1, r.height()), c);
  g.fillRect(QRect(r.x() + r.width() - 1, r.y(), 1, r.height()), c);
}

}  // namespace

QRect PaletteSwatchRect(int grid, int position, int w, int h) {
  // The basic grid is a single row, and its swatches are one pixel taller than those of the other
  // grids. In cells of 16 x 16, the first swatch is 14 x 15 here and 14 x 14 there, both at (2,
  // 2).
  if (grid == kGridBasic) return Edges(position * w + 2, 2, position * w + w, h + 1);
  const int x = (position % kPaletteColumns) * w, y = (position / kPaletteColumns) * h;
  return Edges(x + 2, y + 2, x + w, y + h);
}

QRect PaletteSelectionRect(int grid, int position, int w, int h) {
  // One pixel larger than the swatch on every side: with 16 x 16 cells the first frame ends before
  // x = 17, and the next swatch starts at 18, so neighbours stay untouched.
  if (grid == kGridBasic) return Edges(position * w + 1, 1, position * w + w + 1, h + 2);
  const int x = (position % kPaletteColumns) * w, y = (position / kPaletteColumns) * h;
  return Edges(x + 1, y + 1, x + w + 1, y + h + 1);
}

int PaletteHitTest(int grid, int x, int y, int w, int h, const PaletteColors& pc,
                   bool doubleClick) {
  // Besides guarding the division, this rejects negative points, which would otherwise round
  // towards zero: -5 / 16 is 0 and would hit the first column.
  if (w <= 0 || h <= 0 || x < 0 || y < 0) return -1;
  const int column = x / w, row = y / h;
  switch (grid) {
    case kGridFixed:
      // Without the column test a point right of the grid would count as a cell of the next row.
      if (column >= kPaletteColumns || row >= kPaletteRows) return -1;
      return kPalettePositions[static_cast<std::size_t>(column + kPaletteColumns * row)];
    case kGridExtended: {
      if (column >= kPaletteColumns || row >= 3) return -1;
      const int p = column + kPaletteColumns * row;
      if (p >= kPaletteExtended) return -1;
      const int index = kPaletteExtendedFirst + p;
      // A single click may select a free entry, which PaletteAddTarget then takes as the place for
      // a new colour; a double click needs an entry with a colour.
      if (doubleClick && pc.IsFree(index)) return -1;
      return index;
    }
    case kGridBasic: {
      if (column >= 16 || row >= 1) return -1;
      const int index = pc.basicIndex[static_cast<std::size_t>(column)];
      return pc.IsFree(index) ? -1 : index;
    }
    default:
      return -1;
  }
}

std::string PaletteIndexText(int index, const PaletteColors& pc) {
  if (index < 0) return {};
  char buf[64];
  const std::uint32_t v = pc.At(index);
  // A free entry shows its number alone. With white at 43 the other form gives " 43  RGB: 255,
  // 255, 255".
  if (v == kFreeColor) std::snprintf(buf, sizeof buf, "%3d", index);
  else
    std::snprintf(buf, sizeof buf, "%3d  RGB: %3d, %3d, %3d", index, static_cast<int>(v & 0xFF),
                  static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
  return buf;
}

// Enabled exactly when PaletteAddTarget finds an entry to write to; the two conditions must be
// kept in step.
PaletteAddButton PaletteAddButtonFor(int index, const PaletteColors& pc) {
  PaletteAddButton b;
  if (index >= kPaletteExtendedFirst && index < 256) {
    b.enabled = true;
    b.change = !pc.IsFree(index);
  } else {
    b.enabled = pc.FirstFreeExtended() >= 0;
  }
  return b;
}

const char* PaletteAddButtonText(bool change) {
  return change ? "色の変更(&E)..." : "色の追加(&A)...";
}

int PaletteAddTarget(int current, const PaletteColors& pc) {
  // A selected extended entry is the target even if it already has a colour, which is then
  // replaced. Any other selection goes to the first free entry, or to -1 when there is none.
  if (current >= kPaletteExtendedFirst && current < 256) return current;
  return pc.FirstFreeExtended();
}

// Returns the index to select afterwards. With no room or no table, that is current and nothing is
// written. A write goes straight into the shared table and leaves basicIndex as it was.
int PaletteTakeColor(int current, std::uint32_t v, PaletteColors& pc) {
  const int s = PaletteAddTarget(current, pc);
  if (s < 0 || !pc.table) return current;
  for (int j = 0; j < 256; ++j)
    if (j != current && pc.At(j) == v) return j;
  (*pc.table)[static_cast<std::size_t>(s)] = v;
  return s;
}

void DrawPaletteSwatch(QPainter& g, const QRect& r, std::uint32_t value) {
  if (r.width() <= 0 || r.height() <= 0) return;
  if (value == kFreeColor) {
    g.fillRect(r, Qt::white);
    const int x0 = r.x(), y0 = r.y(), x1 = r.x() + r.width() - 1, y1 = r.y() + r.height() - 1;
    // Black at the top and left with grey at the bottom and right make a free entry look sunken,
    // unlike a white colour.
    g.fillRect(QRect(x0, y0, r.width() - 1, 1), Qt::black);
    g.fillRect(QRect(x0, y0, 1, r.height() - 1), Qt::black);
    g.fillRect(QRect(x0, y1, r.width(), 1), QColor(128, 128, 128));
    g.fillRect(QRect(x1, y0, 1, r.height()), QColor(128, 128, 128));
    return;
  }
  g.fillRect(r, PaletteQColor(value));
  // The grids have a white ground, so a white swatch needs an outline to be seen.
  if ((value & 0xFFFFFF) == 0xFFFFFF) FrameRect(g, r, QColor(128, 128, 128));
}

void DrawPaletteSelection(QPainter& g, const QRect& r, std::uint32_t value, bool selected) {
  // Unselected, the frame is painted over in white and the swatch gets the same rectangle as in
  // PaletteSwatchRect, so the cell looks as before. Selected, a black and a white ring leave the
  // swatch one pixel less on each side.
  FrameRect(g, r, selected ? Qt::black : Qt::white);
  QRect in = r.adjusted(1, 1, -1, -1);
  if (selected) {
    FrameRect(g, in, Qt::white);
    in = in.adjusted(1, 1, -1, -1);
  }
  DrawPaletteSwatch(g, in, value);
}

void PaintPaletteGrid(QPainter& g, int grid, QSize size, int w, int h, const PaletteColors& pc,
                      int current) {
  // The outermost pixel on each side is left as it is.
  g.fillRect(QRect(QPoint(0, 0), size).adjusted(1, 1, -1, -1), Qt::white);
  int selectedPos = -1;
  if (grid == kGridFixed) {
    for (int k = 0; k < kPaletteFixed; ++k)
      DrawPaletteSwatch(g, PaletteSwatchRect(grid, k, w, h),
                        pc.At(kPalettePositions[static_cast<std::size_t>(k)]));
    // Gives -1 for an extended entry, so the fixed grid then shows no mark.
    selectedPos = PalettePositionOf(current);
  } else if (grid == kGridExtended) {
    for (int k = 0; k < kPaletteExtended; ++k)
      DrawPaletteSwatch(g, PaletteSwatchRect(grid, k, w, h), pc.At(kPaletteExtendedFirst + k));
    if (current >= kPaletteExtendedFirst && current < 256)
      selectedPos = current - kPaletteExtendedFirst;
  } else if (grid == kGridBasic) {
    for (int i = 0; i < 16; ++i)
      DrawPaletteSwatch(g, PaletteSwatchRect(grid, i, w, h),
                        pc.At(pc.basicIndex[static_cast<std::size_t>(i)]));
    if (current >= 0)
      for (int i = 15; i >= 0; --i)
        if (pc.basicIndex[static_cast<std::size_t>(i)] == current) {
          selectedPos = i;
          break;
        }
  }
  // Drawn last, because the cell's plain swatch would otherwise cover the inner white ring.
  if (selectedPos >= 0)
    DrawPaletteSelection(g, PaletteSelectionRect(grid, selectedPos, w, h), pc.At(current), true);
}

QPoint PlaceBelowAnchor(const QRect& anchor, QSize size, const QRect& mainWindow) {
  int x = anchor.x(), y = anchor.y() + anchor.height();
  // An invalid main window means no limits. In a window of 800 x 600 at (0, 0), a 200 x 150 popup
  // for an 80 x 20 anchor at (700, 560) would reach y = 730, so it goes above, to y = 410, and
  // moves left to x = 600. The left and top edges are not checked.
  if (mainWindow.isValid()) {
    if (y + size.height() > mainWindow.y() + mainWindow.height()) y = anchor.y() - size.height();
    if (x + size.width() > mainWindow.x() + mainWindow.width())
      x = mainWindow.x() + mainWindow.width() - size.width();
  }
  return QPoint(x, y);
}

void SaveExtendedColors(DrawAppSettings& settings, const PaletteColors& pc) {
  auto& ext = settings.values.displays.Color_Extend;
  // Free entries are stored as kFreeColor too, so gaps keep their places on loading. The values
  // must be in the settings before the group is handed on below.
  for (int i = 0; i < kPaletteExtended; ++i)
    ext[static_cast<std::size_t>(i)] = pc.At(kPaletteExtendedFirst + i);
  settings.LoadSaveSettings(kGroupExtendedColors);
}

// Replaces every extended entry, including those set since, and leaves the fixed ones alone.
// SetBasic has to follow if basicIndex is to match the new colours.
void LoadExtendedColors(const DrawAppSettings& settings, PaletteColors& pc) {
  if (!pc.table) return;
  const auto& ext = settings.values.displays.Color_Extend;
  for (int i = 0; i < kPaletteExtended; ++i)
    (*pc.table)[static_cast<std::size_t>(kPaletteExtendedFirst + i)] =
        ext[static_cast<std::size_t>(i)];
}

}  // namespace tv
