// Grid geometry and paging numbers of the page of preview panes.
#include "browser/core/pane_grid.h"

#include <gtest/gtest.h>

namespace lm {
namespace {

// The free sizes matter only for kLayoutFree; the fixed layouts bring their own columns and rows.
// The tree width is set first and ComputePaneGrid may correct it later.
PaneGrid Grid(int cmd, int tree, int anyCols = 6, int anyRows = 6) {
  PaneGrid g;
  g.treeWidth = tree;
  ApplyLayout(g, LayoutOfCommand(cmd, anyCols, anyRows));
  return g;
}

TEST(PaneGrid, LayoutCommands) {
  struct Case { int cmd, cols, rows, panes; } cases[] = {
      {kLayout1, 1, 1, 1}, {kLayout4, 2, 2, 4}, {kLayout9, 3, 3, 9}, {kLayout16, 4, 4, 16},
      {kLayout25, 5, 5, 25}, {kLayoutFree, 6, 3, 18}, {0, 1, 1, 0},
  };
  for (const auto& c : cases) {
    PaneLayout l = LayoutOfCommand(c.cmd, 6, 3);
    EXPECT_EQ(l.cols, c.cols) << c.cmd;
    EXPECT_EQ(l.rows, c.rows) << c.cmd;
    EXPECT_EQ(l.paneCount, c.panes) << c.cmd;
  }
  // The slot arrays never hold more than 8 x 8.
  EXPECT_EQ(LayoutOfCommand(kLayoutFree, 20, 9).paneCount, kMaxPanes);
}

TEST(PaneGrid, LastColumnTakesTheRemainder) {
  PaneGrid g = Grid(kLayout16, 200);
  // The tree leaves 1001 - 200 = 801, so 801 / 4 gives 200 and the last column takes the odd unit.
  // In height, 600 + 2 = 602 gives rows of 150, and the last one is stretched to end at 600.
  ComputePaneGrid(g, 1001, 600);
  int widths[4];
  for (int i = 0; i < 4; ++i) widths[i] = SlotRect(g, i).w;
  EXPECT_EQ(widths[0], 200);
  EXPECT_EQ(widths[1], 200);
  EXPECT_EQ(widths[2], 200);
  EXPECT_EQ(widths[3], 201);
  // Columns start right of the tree and meet without gaps; rows start at -2.
  EXPECT_EQ(SlotRect(g, 0), (PaneRect{200, -2, 200, 150}));
  EXPECT_EQ(SlotRect(g, 3).x + SlotRect(g, 3).w, 1001);
  const PaneRect last = SlotRect(g, 15);
  EXPECT_EQ(last.y + last.h, 600);
  EXPECT_EQ(g.paneSquare, 150);
}

TEST(PaneGrid, TreeWidthRules) {
  struct Case { int tree, cx, want; } cases[] = {
      {-1, 1000, 200},   // unset: a fifth
      {1200, 1000, 500}, // wider than the area: halved
      {300, 1000, 300},
      {300, 0, 300},     // no area yet: kept
  };
  for (const auto& c : cases) {
    PaneGrid g = Grid(kLayout4, c.tree);
    ComputePaneGrid(g, c.cx, 400);
    EXPECT_EQ(g.treeWidth, c.want) << c.tree << " " << c.cx;
  }
}

TEST(PaneGrid, SinglePaneAndListFillTheArea) {
  for (int cmd : {int(kLayout1), 0}) {
    PaneGrid g = Grid(cmd, 100);
    ComputePaneGrid(g, 900, 500);
    PlacePane(g, 0);
    EXPECT_EQ(g.xPane, 100);
    EXPECT_EQ(g.yPane, -2);
    // 900 - 100 leaves 800 in width; the height is 500 + 2 because the pane starts at -2.
    EXPECT_EQ(g.cxPane, 800);
    EXPECT_EQ(g.cyPane, 502);
  }
}

TEST(PaneGrid, InOrderPlacementSharesRowY) {
  PaneGrid g = Grid(kLayout9, 0);
  ComputePaneGrid(g, 300, 301);
  // PlacePane leaves its result in the grid's fields while SlotRect returns one, and both must
  // agree. Rows are 303 / 3 = 101 high, so they start at -2, 99 and 200.
  for (int i = 0; i < 9; ++i) {
    PlacePane(g, i);
    EXPECT_EQ(g.yPane, (i / 3) * g.cyRow - 2) << i;
    EXPECT_EQ(PaneRect({g.xPane, g.yPane, g.cxPane, g.cyPane}), SlotRect(g, i)) << i;
  }
}

TEST(PaneGrid, Paging) {
  // 17 files in 4 x 4.
  EXPECT_EQ(FilledSlots(0, 16, 17), 16);
  EXPECT_EQ(FilledSlots(16, 16, 17), 1);
  EXPECT_TRUE(HasNextPage(0, 16, 17));
  EXPECT_FALSE(HasNextPage(16, 16, 17));
  EXPECT_TRUE(HasPrevPage(16, 16));
  EXPECT_FALSE(HasPrevPage(0, 16));
  EXPECT_EQ(PageText(16, 16, 17), "2 / 2");
  EXPECT_EQ(PageText(0, 16, 16), "1 / 1");
  EXPECT_EQ(PageText(0, 16, 0), "");
  EXPECT_EQ(PageText(0, 0, 10), "");
  // A start is the index rounded down to a multiple of the pane count, so 31 with 16 panes gives
  // 16. Pane counts of 1 or less leave the index as it is, and a negative index becomes 0.
  struct Case { int index, panes, want; } starts[] = {
      {16, 16, 16}, {31, 16, 16}, {5, 4, 4}, {7, 1, 7}, {7, 0, 7}, {7, -1, 7}, {-3, 4, 0},
  };
  for (const auto& c : starts) EXPECT_EQ(PageStartOf(c.index, c.panes), c.want) << c.index << "/" << c.panes;
  EXPECT_EQ(PageCount(16, 40), 3);
  EXPECT_EQ(PageCount(6, 14), 3);
  // Pages count from 0 here: page 2 starts at 12, which leaves 14 - 12 = 2 files.
  EXPECT_EQ(FilledSlots(PageStartAt(2, 6), 6, 14), 2);
}

}  // namespace
}  // namespace lm
