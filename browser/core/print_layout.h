#pragma once
// The numbers behind the browser's printing: which pages exist for each
// print range, the sheet's drawing rectangle after the printer's physical
// offsets, the grid of cells under the heading line, the heading and date
// texts, and the checks of the print dialogs.  Lengths are in 0.1 mm with y
// growing downwards.
#include <ctime>
#include <string>
#include <string_view>

namespace lm {

// Print ranges.
enum : int { kPrintAllPages = 0, kPrintCurrentPage = 1, kPrintSelected = 2 };

struct PrintRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const PrintRect&) const = default;
};

// What the print loop does for a page (1-based).
struct PrintPageStep {
  bool exists = false;  // the page is printed; false ends the loop
  bool rebuild = false;  // the panes are rebuilt from `first`
  int first = 0;  // first file (or print-list entry) of the page
};
// range: 0 all pages of the folder, 1 the page shown, 2 the print list.
// firstShown: the first file the panes hold now.
PrintPageStep PreparePrintPageStep(int range, int page, int paneCount, int fileCount, int printListCount,
                                   int firstShown);

// The range the dialog opens with: the selected files fall back to the
// current page when nothing is selected.
int PrintRangeForDialog(int range, int selectedCount);

// The drawing rectangle with the printer's physical offsets (same units):
// below 40, the right edge moves left by the lack, and so does the bottom.
PrintRect AdjustForPhysicalOffset(PrintRect draw, int offsetX, int offsetY);

// The grid under the heading: the drawing rectangle inset 95 at the top,
// 5 at the bottom, 145 on the left and 5 on the right, split into columns
// x rows cells (integer division); every cell starts with a caption band.
struct PrintGrid {
  PrintRect grid;
  int cols = 1, rows = 1;
  int cellWidth = 0, cellHeight = 0;
  static constexpr int kCaptionBand = 50;
  PrintRect Cell(int slot) const;
};
PrintGrid ComputePrintGrid(const PrintRect& draw, int cols, int rows);

// The folder as a heading: without its final '/' unless it is the root.
std::string PrintHeadingFolder(std::string_view folder);
// "yyyy/mm/dd" of a time in local time.
std::string PrintDateText(std::time_t t);

// The list-print dialog's font size on OK.
struct FontSizeCheck {
  enum Result { Keep, Take, Reject } result = Keep;
  int size = 0;  // with Take
};
// An empty text or one that is not a number (optional blanks, an optional
// sign, digits) keeps the size; 8 to 28 is taken; any other number is
// refused.
FontSizeCheck CheckListFontSize(std::string_view text);

}  // namespace lm
