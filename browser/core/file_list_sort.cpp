/*
 * Keeps a sort (column and direction) for each of four list styles and translates a click in one
 * layout to the matching columns of the others. A click writes the live column and the style
 * slots, SaveStyleSlot and LoadStyleSlot move a sort between slot and live fields, and Store and
 * Restore pack the slots into integers for the application. The free functions need none of this
 * state.
 */
#include "browser/core/file_list_sort.h"

#include <algorithm>

namespace lm {

void ListSortState::OnColumnClick(int column, int listStyle, int& sortValue) {
  if (column < 0 || column > 6) return;
  sortedColumn = column;
  // The flag flips from whatever was left there: a column cleared by ClearOtherColumns starts
  // ascending, one still at 1 turns descending.
  auto& a = ascending[static_cast<size_t>(column)];
  a = a ? 0 : 1;
  const int d = a;
  auto set = [&](int style, int col) {
    styleColumn[static_cast<size_t>(style)] = col;
    styleAscending[static_cast<size_t>(style)] = d;
  };
  if (column == 0) {
    for (int s = 0; s < 4; ++s) set(s, 0);
  } else if (layout == 1) {
    switch (column) {
      case 1: set(0, 1); set(1, 1); break;
      case 2: set(0, 2); set(1, 2); set(3, 3); break;
      case 4: set(2, 1); set(3, 1); break;
      case 5: set(2, 2); set(3, 6); break;
      case 6: set(2, 3); break;
      default: break;
    }
  } else if (layout == 2) {
    switch (column) {
      case 1: set(1, 4); set(3, 1); break;
      case 2: set(1, 5); set(3, 6); break;
      case 3: set(1, 6); break;
      default: break;
    }
  } else if (layout == 3) {
    switch (column) {
      case 1: set(1, 4); set(2, 1); break;
      case 3: set(0, 2); set(1, 2); break;
      case 6: set(1, 5); set(2, 2); break;
      default: break;
    }
  }
  // The style on screen keeps what was clicked.
  if (listStyle >= 0 && listStyle < 4) {
    styleColumn[static_cast<size_t>(listStyle)] = column;
    styleAscending[static_cast<size_t>(listStyle)] = d;
  }
  // Packed as 2 * key + direction: in layout 1, column 1 gives 2 or 3 and column 2 gives 4 or 5.
  // Columns without a key leave sortValue alone.
  if (column == 0) sortValue = d;
  else if (layout == 1 && (column == 1 || column == 2)) sortValue = d + 2 * column;
  else if (layout == 3 && column == 3) sortValue = 4 + d;
}

void ListSortState::ClearOtherColumns() {
  for (int c = 0; c < 7; ++c)
    if (c != sortedColumn) ascending[static_cast<size_t>(c)] = 0;
}

void ListSortState::SaveStyleSlot(int style) {
  if (style < 0 || style > 3) return;
  styleColumn[static_cast<size_t>(style)] = sortedColumn;
  styleAscending[static_cast<size_t>(style)] = Ascending() ? 1 : 0;
}

void ListSortState::LoadStyleSlot(int style) {
  if (style < 0 || style > 3) return;
  // The column comes from stored state and indexes ascending, so it is held to 0..6.
  sortedColumn = std::clamp(styleColumn[static_cast<size_t>(style)], 0, 6);
  ascending[static_cast<size_t>(sortedColumn)] = styleAscending[static_cast<size_t>(style)];
}

void ListSortState::Store(int currentStyle, std::array<int, 4>& perStyle) {
  SaveStyleSlot(currentStyle);
  for (size_t s = 0; s < 4; ++s) perStyle[s] = styleColumn[s] * 2 + styleAscending[s];
}

void ListSortState::Restore(const std::array<int, 4>& perStyle, int S, int listStyle) {
  if (perStyle[0] >= 0) {
    for (size_t s = 0; s < 4; ++s) {
      styleColumn[s] = perStyle[s] / 2;
      styleAscending[s] = perStyle[s] % 2;
    }
  } else {
    // Nothing stored yet, so the slots come from the packed value: 5 gives column 2 ascending in
    // styles 0 and 1, column 0 in style 2 and column 3 in style 3.
    S = std::clamp(S, 0, 5);
    styleColumn[0] = styleColumn[1] = S / 2;
    styleAscending[0] = styleAscending[1] = S % 2;
    styleColumn[2] = 0;
    styleAscending[2] = S < 2 ? S : 1;
    if (S > 3) {
      styleColumn[3] = 3;
      styleAscending[3] = S - 4;
    } else {
      styleColumn[3] = 0;
      styleAscending[3] = styleAscending[2];
    }
  }
  LoadStyleSlot(listStyle);
}

int CompareCells(const std::string& a, const std::string& b, int layout, int column,
                 int (*compareText)(const std::string&, const std::string&)) {
  // Puts "999" before "1,000", which a plain text comparison would turn round.
  if (layout == 1 && column == 1 && a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return compareText(a, b);
}

std::string WithThousands(std::uint64_t v) {
  std::string digits = std::to_string(v), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // For 1234567 the comma falls at i = 1 (6 digits left) and i = 4 (3 left).
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

void ComputeColumnWidths(int layout, std::array<int, 7>& w, int available) {
  if (layout == 1 || layout == 3) {
    int sum = 0;
    for (size_t c = 0; c < 7; ++c) {
      if (w[c] > 0) {
        sum += w[c];
        continue;
      }
      // sum holds the columns to the left. With 1000 available and 600 used, layout 1 gives 200 to
      // this column and to the next, replacing the next one's stored width.
      int v = layout == 1 ? (available - sum) / 2 : available - sum;
      if (v < 0) v = 120;
      w[c] = v;
      if (layout == 1 && c + 1 < 7) w[c + 1] = v;
      sum += v;
    }
  } else if (layout == 2) {
    if (std::none_of(w.begin(), w.end(), [](int x) { return x < 0; })) return;
    int sum = 40;
    for (size_t c = 0; c < 6; ++c)
      if (w[c] > 0) sum += w[c];
    int v = std::min((available - sum) / 2, 200);
    w[2] = w[3] = v;
  }
}

}  // namespace lm
