#pragma once
// The split of an option text into its symbols, the grid layout of a page
// and the lines one symbol hands to Tevara7 when dragged.
//
//   VectorLineSource src(lines);
//   int n = DeclaredSymbolCount(src);
//   GridLayout g = LayoutGrid(fileKind, n, &statusText);
//   SymbolSplit split = SplitSymbols(src, fileKind, g.passes);
//   split.StoreInto(doc);        // symbol count and first-line table
//   for (const OptSymbol& s : split.symbols) draw(s.lines, cell(s.index));
//
// Line grammar: '#'-comments (first column) and empty lines are skipped
// everywhere; the first other line's leading integer is N; the symbol list
// opens after the first line whose code is 999; each symbol is a header
// ("P name"), data lines and an end line (code 990-999).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "optbrowser/core/option_text.h"

namespace orvix {

class CDrawDoc;

// Grid capacity by file kind (1-2: 32 cells, 3-4: 64 cells).
int SymbolCapacity(int fileKind);

// The symbol count N: the leading integer of the first line that is
// neither empty nor a comment (a line without one gives 0; no such line 0).
int DeclaredSymbolCount(const LineSource& src);

// The smaller of count and capacity; when count exceeds capacity, " #" and
// the count are appended to *statusText unless it already holds " #".
int ClampSymbolCount(int count, int capacity, std::string* statusText);

struct GridLayout {
  int columns = 0, rows = 0;
  int count = 0;  // N after the clamp
  int passes = 1;  // symbols the split looks for: max(count, 1)
};
// Kinds 1-2: N up to 32, columns 4 (N > 24), 3 (N > 16) or 2, rows 8.
// Kinds 3-4: N up to 64, n x n with n = 4, 5, 6, 7 or 8 for N up to 16,
// 25, 36, 49 or more.
// screen: one symbol gets a single cell filling the area.
GridLayout LayoutGrid(int fileKind, int declaredCount, std::string* statusText,
                      bool screen = false);

// Cell i of a grid over the area (integer cell sizes): row i / columns,
// column i mod columns.
struct CellRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};
CellRect GridCell(const CellRect& area, const GridLayout& g, int i);

// The rectangles of symbol cell i: the cell shrunk by 2 on every side
// (filled with the background on screen), the hit rectangle 1 further in,
// the device rectangle the drawer gets (on screen 14 lower at the top for
// kinds 3 and 4, room for the caption) and where the caption is written.
struct CellGeometry {
  CellRect cell, hit, device;
  int captionX = 0, captionY = 0;
};
CellGeometry SymbolCellGeometry(const CellRect& area, const GridLayout& g, int i, int fileKind,
                                bool screen);

// One symbol as the drawers take it: the header line, the data lines to be
// drawn and the end line (CP932, at most 255 bytes each).
struct OptSymbol {
  int index = 0;
  int firstLine = 0;  // as in the document's table
  std::vector<std::string> lines;
  std::string caption;  // text after the header's first blank (CP932)
};

struct SymbolSplit {
  std::vector<OptSymbol> symbols;
  // firstLines[i] for each symbol found, then the line after the last end
  // line (size = symbols.size() + 1).
  std::vector<int> firstLines;
  // Writes the symbol count and the first-line table.
  void StoreInto(CDrawDoc& doc) const;
};

// Splits up to maxSymbols symbols (at least one is looked for).  A missing
// "999" line, header or end line ends the split before that symbol.
SymbolSplit SplitSymbols(const LineSource& src, int fileKind, int maxSymbols);

// The scale of an end line: (code - 989) x 0.1 for codes 990-999, else 1.
double EndLineScale(std::string_view endLine);

// The caption of a header line: after its first blank, further blanks
// skipped; empty without a blank.
std::string HeaderCaption(std::string_view header);

// The lines a drag of a symbol writes: text lines [first, last) read with
// the drag's limit, empty lines dropped, leading blanks removed, comments
// dropped and, for kind 4, lines whose leading integer is 8 or 500.
std::vector<std::string> DragLines(const LineSource& src, int first, int last, int fileKind);

// Writes the drag lines to the hand-over file (CR LF after each line),
// atomically.  false when it cannot be written.
bool WriteDragFile(const std::filesystem::path& path, const std::vector<std::string>& lines);
// The hand-over file Tevara7 reads ("_opt.dat" in the private temporary
// folder); empty when that folder cannot be made.
std::filesystem::path DragFilePath();
// The dropped pseudo name: "<kind>.rx7".
std::string DragPseudoName(int fileKind);

}  // namespace orvix
