// Splitting an option text into symbols, the grid layout and the drag lines.

#include "optbrowser/core/symbol_split.h"

#include <algorithm>

#include "cad/parts/fit_option_data.h"
#include "optbrowser/core/option_doc.h"
#include "platform/ini_file.h"

namespace orvix {

namespace {

// Reads an option text line by line, cuts it into symbols and works out where each is shown and
// what a drag hands over. The declared count is clamped to the grid capacity by LayoutGrid, whose
// passes value then limits SplitSymbols. The split yields the drawable lines together with a table
// of first lines, and neighbouring entries of that table bound the text range that DragLines can
// take. All reading depends on the leading integer of a line, with a default chosen by the caller
// where there is none.
bool IsComment(const std::string& line) { return line.empty() || line.front() == '#'; }

// The next line at or after *i that is neither empty nor a comment; false
// at the end of the text.
bool NextContentLine(const LineSource& src, int* i, std::string* line) {
  const int n = src.LineCount();
  while (*i < n) {
    *line = src.Line(*i, kGridLineBytes);
    // Advanced before the test, so on success *i already stands on the line after the one
    // returned; SplitSymbols uses that as the start of the next symbol.
    ++*i;
    if (!IsComment(*line)) return true;
  }
  return false;
}

int LeadingIntOr(std::string_view line, int def) {
  int v = 0;
  return tv::FitLeadingInt(line, &v) ? v : def;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

int SymbolCapacity(int fileKind) { return fileKind <= 2 ? 32 : kMaxSymbols; }

int DeclaredSymbolCount(const LineSource& src) {
  int i = 0;
  std::string line;
  if (!NextContentLine(src, &i, &line)) return 0;
  return LeadingIntOr(line, 0);
}

int ClampSymbolCount(int count, int capacity, std::string* statusText) {
  if (count <= capacity) return count;
  // The marker keeps a second call from adding another count. A count of 40 with capacity 32
  // returns 32 and appends " #40".
  if (statusText && statusText->find(" #") == std::string::npos)
    *statusText += " #" + std::to_string(count);
  return capacity;
}

// Kind 1 with 20 symbols gets 3 columns of 8 rows, 24 cells; kind 3 with 30 symbols gets 6 by 6.
GridLayout LayoutGrid(int fileKind, int declaredCount, std::string* statusText, bool screen) {
  GridLayout g;
  g.count = ClampSymbolCount(declaredCount, SymbolCapacity(fileKind), statusText);
  const int n = g.count;
  if (fileKind <= 2) {
    g.columns = n > 24 ? 4 : n > 16 ? 3 : 2;
    g.rows = 8;
  } else {
    const int side = n <= 16 ? 4 : n <= 25 ? 5 : n <= 36 ? 6 : n <= 49 ? 7 : 8;
    g.columns = g.rows = side;
  }
  if (screen && n == 1) g.columns = g.rows = 1;
  // Even a count of zero or less lets the split look for one symbol.
  g.passes = std::max(n, 1);
  return g;
}

CellRect GridCell(const CellRect& area, const GridLayout& g, int i) {
  CellRect r;
  if (g.columns <= 0 || g.rows <= 0) return r;
  // Integer division leaves the remainder unused at the right and bottom edges: a width of 100 in
  // 3 columns gives cells of 33.
  const int w = (area.right - area.left) / g.columns;
  const int h = (area.bottom - area.top) / g.rows;
  const int row = i / g.columns, col = i % g.columns;
  r.left = area.left + col * w;
  r.top = area.top + row * h;
  r.right = r.left + w;
  r.bottom = r.top + h;
  return r;
}

// A grid cell from 0 to 100 gives a cell of 2 to 98 and a hit area of 3 to 97; on screen, kind 3
// starts its device area at 16 and its caption at 4.
CellGeometry SymbolCellGeometry(const CellRect& area, const GridLayout& g, int i, int fileKind,
                                bool screen) {
  CellGeometry c;
  const CellRect r = GridCell(area, g, i);
  c.cell = {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
  c.hit = {c.cell.left + 1, c.cell.top + 1, c.cell.right - 1, c.cell.bottom - 1};
  c.device = c.cell;
  const bool captionRoom = screen && fileKind >= 3;
  if (captionRoom) c.device.top += 14;
  c.captionX = c.cell.left + 2;
  c.captionY = c.cell.top + (captionRoom ? 2 : 1);
  return c;
}

double EndLineScale(std::string_view endLine) {
  const int code = LeadingIntOr(endLine, 0);
  if (code < 990 || code > 999) return 1.0;
  // Code 990 gives 0.1, 994 gives 0.5 and 999 gives 1.
  return (code - 989) * 0.1;
}

std::string HeaderCaption(std::string_view header) {
  const std::size_t blank = header.find(' ');
  if (blank == std::string_view::npos) return {};
  std::size_t i = blank + 1;
  while (i < header.size() && header[i] == ' ') ++i;
  return std::string(header.substr(i));
}

void SymbolSplit::StoreInto(CDrawDoc& doc) const {
  doc.symbolCount = static_cast<int>(std::min<std::size_t>(symbols.size(), kMaxSymbols));
  // Cleared first so that entries of a longer, earlier split do not remain behind the new ones.
  doc.firstLines.fill(0);
  const std::size_t n = std::min<std::size_t>(firstLines.size(), doc.firstLines.size());
  for (std::size_t k = 0; k < n; ++k) doc.firstLines[k] = firstLines[k];
}

SymbolSplit SplitSymbols(const LineSource& src, int fileKind, int maxSymbols) {
  SymbolSplit out;
  const int passes = std::clamp(maxSymbols, 1, kMaxSymbols);
  const int count = src.LineCount();
  int i = 0;
  std::string line;
  // The count line, then the line that opens the symbol list.
  if (!NextContentLine(src, &i, &line)) {
    // The table gets its closing entry even without symbols, so it stays one longer than the
    // symbol list.
    out.firstLines.push_back(count);
    return out;
  }
  bool opened = false;
  while (i < count) {
    line = src.Line(i, kGridLineBytes);
    ++i;
    if (LeadingIntOr(line, 0) == 999) {
      opened = true;
      break;
    }
  }
  if (!opened) {
    out.firstLines.push_back(count);
    return out;
  }
  int afterLast = i;  // the line after the last end line (or the "999" line)
  for (int s = 0; s < passes; ++s) {
    OptSymbol sym;
    sym.index = s;
    sym.firstLine = afterLast;
    std::string header;
    if (!NextContentLine(src, &i, &header)) break;
    sym.caption = HeaderCaption(header);
    int code = LeadingIntOr(header, 0);
    sym.lines.push_back(std::move(header));
    bool collecting = true, ended = false;
    while (NextContentLine(src, &i, &line)) {
      // A line without a leading integer keeps the code of the line before it.
      code = LeadingIntOr(line, code);
      if (code >= 990 && code <= 999) {
        sym.lines.push_back(std::move(line));
        ended = true;
        break;
      }
      // The carried code can also be 0, so the first character is checked for a written 0. From
      // there on data lines are skipped, but the end line is still stored.
      if (fileKind == 1 && code == 0 && line.front() == '0') {
        collecting = false;
        continue;
      }
      if (collecting) sym.lines.push_back(std::move(line));
    }
    // A symbol without an end line is dropped whole, and afterLast stays behind the last complete
    // one.
    if (!ended) break;
    out.firstLines.push_back(afterLast);
    out.symbols.push_back(std::move(sym));
    afterLast = i;
  }
  out.firstLines.push_back(afterLast);
  return out;
}

std::vector<std::string> DragLines(const LineSource& src, int first, int last, int fileKind) {
  std::vector<std::string> out;
  first = std::max(first, 0);
  last = std::min(last, src.LineCount());
  for (int i = first; i < last; ++i) {
    std::string line = src.Line(i, kDragLineBytes);
    if (line.empty()) continue;
    std::size_t k = 0;
    while (k < line.size() && IsBlank(line[k])) ++k;
    line.erase(0, k);
    // Tested after the leading blanks are gone, so indented comments are dropped here too, unlike
    // in IsComment.
    if (!line.empty() && line.front() == '#') continue;
    if (fileKind == 4) {
      const int code = LeadingIntOr(line, -1);
      if (code == 8 || code == 500) continue;
    }
    out.push_back(std::move(line));
  }
  return out;
}

bool WriteDragFile(const std::filesystem::path& path, const std::vector<std::string>& lines) {
  // DragFilePath returns an empty path when its folder cannot be made, and that ends here as a
  // plain failure.
  if (path.empty()) return false;
  std::string bytes;
  for (const std::string& l : lines) {
    bytes += l;
    bytes += "\r\n";
  }
  return cw::WriteFileAtomically(path, bytes);
}

std::filesystem::path DragFilePath() { return tv::FitOptionDataPath(); }

std::string DragPseudoName(int fileKind) { return std::to_string(fileKind) + ".rx7"; }

}  // namespace orvix
