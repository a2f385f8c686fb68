/*
 * Divides a window between a tree on the left and a grid of panes, and works out which files a
 * page of that grid shows. A command becomes a layout, ApplyLayout copies it into the grid,
 * ComputePaneGrid derives the sizes and PlacePane positions single slots from them, so the calls
 * must come in that order.
 */
#include "browser/core/pane_grid.h"

#include <algorithm>

namespace lm {

PaneLayout LayoutOfCommand(int cmd, int anyCols, int anyRows) {
  PaneLayout l;
  l.layoutCmd = cmd;
  switch (cmd) {
    case kLayout1: l.cols = l.rows = 1; break;
    case kLayout4: l.cols = l.rows = 2; break;
    case kLayout9: l.cols = l.rows = 3; break;
    case kLayout16: l.cols = l.rows = 4; break;
    case kLayout25: l.cols = l.rows = 5; break;
    case kLayoutFree:
      l.cols = std::clamp(anyCols, 1, 8);
      l.rows = std::clamp(anyRows, 1, 8);
      break;
    default:
      l.layoutCmd = 0;
      l.cols = l.rows = 1;
      l.paneCount = 0;
      return l;
  }
  l.paneCount = l.cols * l.rows;
  return l;
}

void ApplyLayout(PaneGrid& g, const PaneLayout& layout) {
  g.cols = std::max(1, layout.cols);
  g.rows = std::max(1, layout.rows);
  g.paneCount = layout.paneCount;
}

void ComputePaneGrid(PaneGrid& g, int cx, int cy) {
  // A negative width means none is set yet and gives a fifth of the window. A window of zero width
  // leaves a set width alone.
  if (g.treeWidth < 0) g.treeWidth = cx / 5;
  else if (cx > 0 && g.treeWidth > cx) g.treeWidth = cx / 2;
  const int cols = std::max(1, g.cols), rows = std::max(1, g.rows);
  if (g.paneCount > 1) {
    g.cxCol = g.cxPane = (cx - g.treeWidth) / cols;
    g.cyRow = g.cyPane = (cy + 2) / rows;
    // The last column takes the rest of the division: cx 1000, tree 200 and 3 columns give 266,
    // 266 and 268.
    g.cxLastCol = cx - ((cols - 1) * g.cxCol + g.treeWidth);
    g.cyLastRow = cy - ((rows - 1) * g.cyRow - 2);
  } else {
    g.cxPane = cx - g.treeWidth;
    g.cyPane = cy + 2;
    g.cxCol = g.cxLastCol = g.cxPane;
    g.cyRow = g.cyLastRow = g.cyPane;
  }
  if (g.paneCount != 0) g.paneSquare = std::min(g.cxPane, g.cyPane);
}

void PlacePane(PaneGrid& g, int slot) {
  if (g.paneCount <= 1) {
    g.xPane = g.treeWidth;
    g.yPane = -2;
    return;
  }
  const int cols = std::max(1, g.cols), rows = std::max(1, g.rows);
  const int col = slot % cols, row = slot / cols;
  g.cxPane = col == cols - 1 ? g.cxLastCol : g.cxCol;
  g.cyPane = row == rows - 1 ? g.cyLastRow : g.cyRow;
  g.xPane = col * g.cxCol + g.treeWidth;
  // Later columns reuse the y of their row's first slot, so slots are to be placed in ascending
  // order; a negative y is worked out afresh.
  if (col == 0 || g.yPane < 0) g.yPane = row * g.cyRow - 2;
}

PaneRect SlotRect(const PaneGrid& g, int slot) {
  PaneGrid t = g;
  // The negative y on the copy forces that calculation, so slots can be asked for in any order.
  t.yPane = -1;
  PlacePane(t, slot);
  return {t.xPane, t.yPane, t.cxPane, t.cyPane};
}

int PageStartOf(int index, int paneCount) {
  if (paneCount <= 0) return std::max(0, index);
  // Integer division rounds down to a page start: index 7 with 4 panes gives 4.
  return std::max(0, index) / paneCount * paneCount;
}

int FilledSlots(int first, int paneCount, int fileCount) {
  if (paneCount <= 0) return 0;
  // The last page may be partly filled: 10 files from index 8 with 4 panes fill 2.
  return std::clamp(fileCount - first, 0, paneCount);
}

bool HasPrevPage(int first, int paneCount) { return paneCount > 0 && first - paneCount >= 0; }

bool HasNextPage(int first, int paneCount, int fileCount) {
  return paneCount > 0 && first + paneCount < fileCount;
}

int PageNumber(int first, int paneCount) { return paneCount > 0 ? first / paneCount + 1 : 0; }

int PageCount(int paneCount, int fileCount) {
  if (paneCount <= 0 || fileCount <= 0) return 0;
  return fileCount / paneCount + (fileCount % paneCount ? 1 : 0);
}

std::string PageText(int first, int paneCount, int fileCount) {
  if (paneCount <= 0 || fileCount <= 0) return {};
  return std::to_string(PageNumber(first, paneCount)) + " / " + std::to_string(PageCount(paneCount, fileCount));
}

int PageStartAt(int page, int paneCount) { return paneCount > 0 ? std::max(0, page) * paneCount : 0; }

}  // namespace lm
