/*
 * Works out the numbers for printing pages of panes and checks what the print dialogs return;
 * nothing is drawn and no state is kept between calls. The print loop asks PreparePrintPageStep
 * for pages 1, 2, 3 and so on until exists is false. The sheet goes through
 * AdjustForPhysicalOffset and then ComputePrintGrid, whose result gives the rectangle of a slot
 * through Cell.
 */
#include "browser/core/print_layout.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace lm {

PrintPageStep PreparePrintPageStep(int range, int page, int paneCount, int fileCount, int printListCount,
                                   int firstShown) {
  PrintPageStep step;
  if (page < 1 || paneCount <= 0) return step;
  // The product is taken in 64 bits so that a large page cannot overflow before the range check.
  // With 16 panes page 3 starts at 32 and exists for 40 files; page 4 would start at 48 and ends
  // the loop.
  const long long start = static_cast<long long>(page - 1) * paneCount;
  if (start > 0x7fffffff) return step;
  step.first = static_cast<int>(start);
  switch (range) {
    case kPrintCurrentPage:
      // The panes already hold this page, so nothing is rebuilt and page 2 ends the loop.
      step.exists = page == 1;
      step.first = firstShown;
      break;
    case kPrintSelected:
      if (start >= printListCount) break;
      step.exists = true;
      step.rebuild = start != firstShown;
      break;
    case kPrintAllPages:
      if (start >= fileCount) break;
      step.exists = true;
      step.rebuild = start != firstShown;
      break;
    default:
      break;
  }
  return step;
}

int PrintRangeForDialog(int range, int selectedCount) {
  if (range == kPrintSelected && selectedCount <= 0) return kPrintCurrentPage;
  if (range < kPrintAllPages || range > kPrintSelected) return kPrintCurrentPage;
  return range;
}

PrintRect AdjustForPhysicalOffset(PrintRect draw, int offsetX, int offsetY) {
  if (offsetX < 40) draw.right -= 40 - offsetX;
  if (offsetY < 40) draw.bottom -= 40 - offsetY;
  return draw;
}

PrintGrid ComputePrintGrid(const PrintRect& draw, int cols, int rows) {
  PrintGrid g;
  g.cols = std::max(1, cols);
  g.rows = std::max(1, rows);
  g.grid = {draw.left + 145, draw.top + 95, draw.right - 5, draw.bottom - 5};
  // A drawing area smaller than the margins gives cells of size 0. A grid 1850 wide in 4 columns
  // gives 462, with 2 left over at the right.
  g.cellWidth = std::max(0, g.grid.Width()) / g.cols;
  g.cellHeight = std::max(0, g.grid.Height()) / g.rows;
  return g;
}

PrintRect PrintGrid::Cell(int slot) const {
  // Slots run row by row: with 4 columns, slot 5 is column 1 of row 1.
  const int c = slot % cols, r = slot / cols;
  const int x = grid.left + c * cellWidth, y = grid.top + r * cellHeight;
  return {x, y, x + cellWidth, y + cellHeight};
}

std::string PrintHeadingFolder(std::string_view folder) {
  std::string s(folder);
  if (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string PrintDateText(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return buf;
}

FontSizeCheck CheckListFontSize(std::string_view text) {
  FontSizeCheck out;
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t digits = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  const std::size_t end = i;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  // Text after the number, as in "12pt", leaves the result at Keep.
  if (end == digits || i != text.size()) return out;  // not a number: the size stays
  long long v = 0;
  const auto r = std::from_chars(text.data() + digits, text.data() + end, v);
  if (r.ec != std::errc()) v = 1000;  // too long for any size: refused below
  if (negative) v = -v;
  if (v >= 8 && v <= 28) {
    out.result = FontSizeCheck::Take;
    out.size = static_cast<int>(v);
  } else {
    out.result = FontSizeCheck::Reject;
  }
  return out;
}

}  // namespace lm
