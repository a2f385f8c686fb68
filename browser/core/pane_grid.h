#pragma once
// The arithmetic of the browser's page of preview panes: the layout
// commands and their grids, the cell rectangles of the grid right of the
// folder tree, and the paging numbers (page starts, slots on a page, the
// page text, previous/next availability).  No widgets.
#include <string>

namespace lm {

// Layout commands (0 is the list mode, -1 hidden).
enum : int {
  kLayout1 = 32780, kLayout4 = 32781, kLayout9 = 32782, kLayout16 = 32783, kLayout25 = 32784,
  kLayoutFree = 32785,
};
// The slot arrays hold this many panes at most (8 x 8).
constexpr int kMaxPanes = 64;

struct PaneLayout {
  int layoutCmd = kLayout16;  // 0 for the list mode
  int cols = 4, rows = 4;
  int paneCount = 16;         // 0 list mode, -1 hidden
};

// The grid of a layout command: 1x1, 2x2, 3x3, 4x4, 5x5, anyCols x anyRows
// (each clamped to 1..8), 0 (or any other value) the list mode (1 x 1, no pane).
PaneLayout LayoutOfCommand(int cmd, int anyCols, int anyRows);

struct PaneRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PaneRect&) const = default;
};

// The geometry of one grid computation.  Frames start at y = -2 and are
// two pixels taller, so their top border lies outside the area.
struct PaneGrid {
  int treeWidth = 0;            // the folder tree's width at the left
  int cols = 1, rows = 1;
  int paneCount = 1;            // 0 list, -1 hidden, else the grid's panes
  int cxCol = 0, cyRow = 0;     // a cell
  int cxLastCol = 0, cyLastRow = 0;  // the last column and row take the remainder
  int cxPane = 0, cyPane = 0, xPane = 0, yPane = -1;  // the pane being placed
  int paneSquare = 0;           // min(cxPane, cyPane) after a computation with panes
};

// Sets the grid of a layout (cols, rows, paneCount) keeping treeWidth.
void ApplyLayout(PaneGrid& g, const PaneLayout& layout);
// Cell sizes for an available area of cx by cy: a negative tree width
// becomes cx / 5, one wider than cx is halved to cx / 2.
void ComputePaneGrid(PaneGrid& g, int cx, int cy);
// The rectangle of a slot into xPane, yPane, cxPane, cyPane (slots placed
// in order share their row's y; set yPane = -1 before placing one slot out
// of order).
void PlacePane(PaneGrid& g, int slot);
// The rectangle of any slot, independent of the order of calls.
PaneRect SlotRect(const PaneGrid& g, int slot);

// --- paging -------------------------------------------------------------------
// The first index of the page holding index (index itself when there are no
// panes: list mode or hidden).
int PageStartOf(int index, int paneCount);
// How many slots of the page starting at first hold a file.
int FilledSlots(int first, int paneCount, int fileCount);
bool HasPrevPage(int first, int paneCount);
bool HasNextPage(int first, int paneCount, int fileCount);
// The page number (1 based) and page count; 0 when no paging applies.
int PageNumber(int first, int paneCount);
int PageCount(int paneCount, int fileCount);
// "%d / %d" of the page number and the page count; empty without files or panes.
std::string PageText(int first, int paneCount, int fileCount);
// Page starts of "all pages": 0, paneCount, 2 x paneCount ... below fileCount.
int PageStartAt(int page, int paneCount);

}  // namespace lm
