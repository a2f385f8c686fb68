#pragma once
// The file list's sorting rules without widgets: one sort per list style,
// a column click carried to the equivalent columns of the other layouts,
// the packed "Sort" value, the column widths of each layout and the text
// comparison of two cells.
#include <array>
#include <cstdint>
#include <string>

namespace lm {

// List styles and layouts: 0 list, 1 details, 2 summary, 3 date.
struct ListSortState {
  int layout = 1;                 // column set in use (1..3)
  int sortedColumn = 0;
  std::array<int, 7> ascending{};  // per column
  std::array<int, 4> styleColumn{};
  std::array<int, 4> styleAscending{};

  // A click on a column of the current layout: toggles its direction and
  // updates the other styles' sorts.  sortValue is updated as the packed
  // value asks.  listStyle is the application's style (0..3).
  void OnColumnClick(int column, int listStyle, int& sortValue);
  // Clears every other column's flag (before a sort).
  void ClearOtherColumns();
  bool Ascending() const { return ascending[static_cast<size_t>(sortedColumn)] != 0; }

  void SaveStyleSlot(int style);
  void LoadStyleSlot(int style);
  // The application's per-style state: column * 2 + ascending (first entry
  // negative until stored).
  void Store(int currentStyle, std::array<int, 4>& perStyle);
  void Restore(const std::array<int, 4>& perStyle, int sortValue, int listStyle);
};

// Details layout's size column (1) orders by text length first.
int CompareCells(const std::string& a, const std::string& b, int layout, int column,
                 int (*compareText)(const std::string&, const std::string&));

// "1,234,567".
std::string WithThousands(std::uint64_t v);

// Column widths of a layout from its stored widths (-1 computed) and the
// available width; written back into widths.
void ComputeColumnWidths(int layout, std::array<int, 7>& widths, int available);

}  // namespace lm
