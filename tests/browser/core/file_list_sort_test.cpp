/*
 * Pins down how the file list orders its cells, remembers its sort column and shares out column
 * widths. ListSortState keeps a column and direction per layout: a click in one layout carries
 * over to the matching columns of the others, and Restore and Store move the state to and from
 * saved settings. Switching layouts means saving the old slot, setting layout and then loading the
 * new slot.
 */
#include "browser/core/file_list_sort.h"

#include <gtest/gtest.h>

#include <strings.h>

namespace lm {
namespace {

int Cmp(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()); }

TEST(FileListSort, SizeColumnOrdersByLengthFirst) {
  // "999" has three characters and "1,000" five, so the shorter comes first; text order would put
  // the 1 before the 9.
  EXPECT_LT(CompareCells("999", "1,000", 1, 1, Cmp), 0);
  EXPECT_GT(CompareCells("2,000", "1,999", 1, 1, Cmp), 0);
  // Only the details' size column: elsewhere plain text order.
  EXPECT_GT(CompareCells("999", "1,000", 2, 1, Cmp), 0);
  EXPECT_EQ(WithThousands(0), "0");
  EXPECT_EQ(WithThousands(999), "999");
  EXPECT_EQ(WithThousands(1000), "1,000");
  EXPECT_EQ(WithThousands(5368709120ull), "5,368,709,120");
}

TEST(FileListSort, ClickTogglesAndCarriesToOtherLayouts) {
  ListSortState st;
  std::array<int, 4> none{-1, -1, -1, -1};
  st.Restore(none, 1, 1);
  int sortValue = 1;
  st.layout = 1;
  // "更新日時" of the details, twice: ascending then descending.
  st.OnColumnClick(2, 1, sortValue);
  EXPECT_TRUE(st.Ascending());
  // The sort value joins column and direction: 5 is the date ascending, 4 descending.
  EXPECT_EQ(sortValue, 5);
  st.OnColumnClick(2, 1, sortValue);
  EXPECT_FALSE(st.Ascending());
  EXPECT_EQ(sortValue, 4);
  // The date layout then shows "更新日時" (column 3) the same way.
  st.SaveStyleSlot(1);
  st.layout = 3;
  st.LoadStyleSlot(3);
  EXPECT_EQ(st.sortedColumn, 3);
  EXPECT_FALSE(st.Ascending());
  // Another column and back starts ascending again.
  st.layout = 1;
  st.LoadStyleSlot(1);
  st.OnColumnClick(0, 1, sortValue);
  st.ClearOtherColumns();
  st.OnColumnClick(2, 1, sortValue);
  EXPECT_TRUE(st.Ascending());
  // "表題" of the date layout goes to the summary's "表題".
  st.layout = 3;
  st.OnColumnClick(6, 3, sortValue);
  EXPECT_EQ(st.styleColumn[2], 2);
  EXPECT_EQ(st.styleColumn[1], 5);
}

TEST(FileListSort, RestoreFromTheSortValueOrTheStoredState) {
  struct Case {
    int S;
    int col0, asc0, col2, asc2, col3, asc3;
  };
  const Case cases[] = {{0, 0, 0, 0, 0, 0, 0}, {1, 0, 1, 0, 1, 0, 1}, {3, 1, 1, 0, 1, 0, 1},
                        {4, 2, 0, 0, 1, 3, 0}, {5, 2, 1, 0, 1, 3, 1}};
  for (const Case& c : cases) {
    ListSortState st;
    // The leading -1 marks a missing stored state, so the slots follow from the sort value. For 4,
    // slot 0 gets column 2 descending and slot 3 its own date column 3, while slot 2 falls back to
    // column 0 ascending.
    st.Restore({-1, 0, 0, 0}, c.S, 0);
    EXPECT_EQ(st.styleColumn[0], c.col0) << c.S;
    EXPECT_EQ(st.styleAscending[0], c.asc0) << c.S;
    EXPECT_EQ(st.styleColumn[2], c.col2) << c.S;
    EXPECT_EQ(st.styleAscending[2], c.asc2) << c.S;
    EXPECT_EQ(st.styleColumn[3], c.col3) << c.S;
    EXPECT_EQ(st.styleAscending[3], c.asc3) << c.S;
  }
  ListSortState st;
  st.Restore({-1, 0, 0, 0}, 1, 1);
  st.layout = 1;
  int v = 1;
  st.OnColumnClick(1, 1, v);
  std::array<int, 4> stored{};
  st.Store(1, stored);
  ListSortState again;
  // With a stored state present, the sort value 0 does not count.
  again.Restore(stored, 0, 1);
  EXPECT_EQ(again.sortedColumn, 1);
  EXPECT_TRUE(again.Ascending());
}

TEST(FileListSort, ColumnWidthsShareTheRest) {
  std::array<int, 7> a{140, 80, 140, 54, 54, -1, -1};
  ComputeColumnWidths(1, a, 1000);
  // The columns marked -1 share what the fixed ones leave: 140+80+140+54+54 = 468, so each gets
  // 266.
  EXPECT_EQ(a[5], (1000 - 468) / 2);
  EXPECT_EQ(a[6], a[5]);
  std::array<int, 7> c{140, 40, 140, 140, 24, 140, -1};
  ComputeColumnWidths(3, c, 500);
  // The fixed columns already need 624 of 500, so the open one gets its minimum.
  EXPECT_EQ(c[6], 120);  // nothing left
  std::array<int, 7> b{140, 40, -1, -1, 90, 60, 400};
  ComputeColumnWidths(2, b, 1200);
  EXPECT_EQ(b[2], 200);
  EXPECT_EQ(b[3], 200);
}

}  // namespace
}  // namespace lm
