// The split of option texts into symbols, the grid layout and the drag lines.

#include "optbrowser/core/symbol_split.h"

#include <gtest/gtest.h>

#include "cad/parts/fit_option_data.h"
#include "opt_fixture.h"
#include "optbrowser/core/option_doc.h"
#include "optbrowser/core/option_pages.h"
#include "platform/cp932.h"

namespace orvix {
namespace {

// Lines are given as UTF-8 and held as CP932, so an expected text with Japanese characters must be
// converted before it is compared.
VectorLineSource Src(const std::vector<std::string>& utf8) {
  return VectorLineSource(test::Lines(utf8));
}

// The page's symbols as "caption:line count" plus the first-line table.
struct Expect {
  const char* name;
  int kind;
  std::vector<std::string> text;
  int count;  // symbols found
  // An entry is the index just past an end line. The first case has end lines at indexes 3, 6 and
  // 12, giving 4, 7, 13: entry k starts symbol k and entry k + 1 ends its range. With no symbol
  // found, the single entry equals the number of lines.
  std::vector<int> firstLines;  // the table (count + 1 entries)
  // The header and the closing line count; comments and empty lines do not. The second symbol of
  // the first case spans indexes 7 to 12 but hands on only 9 to 12, hence 4.
  std::vector<std::size_t> lineCounts;  // lines handed to the drawer per symbol
};

TEST(SymbolSplit, PageCases) {
  // In "blank line keeps the code" the header "995 a" does not close the symbol, but the line of
  // spaces after it still carries the code 995 and does: two lines, next start at 4.
  const std::vector<Expect> cases = {
      {"two symbols",
       1,
       {"#建具", "2", "notes", "999", "2 ドア", "1 2 0 0 0 0", "999", "# between", "", "3 窓",
        "1 3 0 0 10 10", "2 3 0 0 5 5", "995 70 25"},
       2,
       {4, 7, 13},
       {3, 4}},
      {"no 999 line", 1, {"2", "1 a", "1 2 0 0 0 0", "998"}, 0, {4}, {}},
      {"999 needed after the count line", 1, {"999", "1 a", "999"}, 0, {3}, {}},
      {"missing end line",
       2,
       {"3", "999", "1 a", "1 1 0 0 0 0", "999", "1 b", "1 1 0 0 0 0"},
       1,
       {2, 5},
       {3}},
      {"995 data line ends the symbol",
       3,
       {"1", "999", "1 a", "1 1 0 0 0 0", "995 5 5", "7 7"},
       1,
       {2, 5},
       {3}},
      {"kind 1 stops collecting at 0",
       1,
       {"1", "999", "2 a", "1 2 0 0 0 0", "0", "1 1 5 5 6 6", "999"},
       1,
       {2, 7},
       {3}},
      {"kind 2 keeps the 0 line",
       2,
       {"1", "999", "2 a", "1 2 0 0 0 0", "0", "1 1 5 5 6 6", "999"},
       1,
       {2, 7},
       {5}},
      {"blank line keeps the code", 4, {"1", "999", "995 a", "   ", "999"}, 1, {2, 4}, {2}},
      {"comments and empty lines inside",
       4,
       {"1", "999", "1 a", "#995", "", "5 0 0 0 1 1", "999"},
       1,
       {2, 7},
       {3}},
      {"N = 0 still looks for one", 3, {"0", "999", "1 a", "999", "1 b", "999"}, 1, {2, 4}, {2}},
  };
  for (const Expect& c : cases) {
    const VectorLineSource src = Src(c.text);
    const GridLayout g = LayoutGrid(c.kind, DeclaredSymbolCount(src), nullptr);
    // The pass count bounds the search, not the declared number. A declared 0 still gives one
    // pass, so the "N = 0" text yields its first symbol and "1 b" is not reached.
    const SymbolSplit split = SplitSymbols(src, c.kind, g.passes);
    ASSERT_EQ(static_cast<int>(split.symbols.size()), c.count) << c.name;
    EXPECT_EQ(split.firstLines, c.firstLines) << c.name;
    for (std::size_t k = 0; k < c.lineCounts.size(); ++k)
      EXPECT_EQ(split.symbols[k].lines.size(), c.lineCounts[k]) << c.name << " symbol " << k;
    CDrawDoc doc;
    split.StoreInto(doc);
    EXPECT_EQ(doc.symbolCount, c.count) << c.name;
    EXPECT_EQ(doc.firstLines[static_cast<std::size_t>(c.count)], c.firstLines.back()) << c.name;
  }
}

TEST(SymbolSplit, SymbolContent) {
  const VectorLineSource src =
      Src({"#建具", "2", "999", "  2   ドア 片開き", "1 2 0 0 0 0", "995 80 30", "1 x", "992"});
  const SymbolSplit split = SplitSymbols(src, 1, 2);
  ASSERT_EQ(split.symbols.size(), 2u);
  const OptSymbol& s = split.symbols[0];
  // The first blank of this header is its first byte.
  EXPECT_EQ(cw::Cp932ToUtf8(s.caption), "2   ドア 片開き");
  EXPECT_EQ(s.lines.front(), cw::Utf8ToCp932("  2   ドア 片開き"));
  EXPECT_EQ(s.lines.back(), "995 80 30");
  // The scale comes from the code alone, as (code - 989) / 10: 995 gives 0.6, 992 gives 0.3, 999
  // gives 1.0. The numbers after the code play no part.
  EXPECT_NEAR(EndLineScale(s.lines.back()), 0.6, 1e-12);
  EXPECT_EQ(split.symbols[1].caption, "x");
  EXPECT_NEAR(EndLineScale(split.symbols[1].lines.back()), 0.3, 1e-12);
  // The caption is what follows the first blank, with further blanks skipped; a header without a
  // blank has none. An indented header therefore shows its number in the caption.
  EXPECT_EQ(HeaderCaption("12"), "");
  EXPECT_EQ(HeaderCaption("12  a b"), "a b");
  EXPECT_NEAR(EndLineScale("999"), 1.0, 1e-12);
  EXPECT_NEAR(EndLineScale("990"), 0.1, 1e-12);
}

TEST(SymbolSplit, Layout) {
  struct L {
    int kind, n, columns, rows, count;
    bool marked;
  };
  // Kinds 1 and 2 keep 8 rows and widen from 2 to 4 columns, so they stop at 32 symbols; kinds 3
  // and 4 use a square from 4 x 4 to 8 x 8 and stop at 64. A larger count is cut and marked, a
  // negative one passes through unchanged.
  const std::vector<L> cases = {
      {1, 0, 2, 8, 0, false},   {2, 16, 2, 8, 16, false},        {1, 17, 3, 8, 17, false},
      {1, 25, 4, 8, 25, false}, {1, 40, 4, 8, 32, true},         {3, 0, 4, 4, 0, false},
      {4, 16, 4, 4, 16, false}, {4, 17, 5, 5, 17, false},        {4, 36, 6, 6, 36, false},
      {4, 49, 7, 7, 49, false}, {4, 64, 8, 8, 64, false},        {4, 70, 8, 8, 64, true},
      {4, -5, 4, 4, -5, false}, {4, 2147483647, 8, 8, 64, true},
  };
  for (const L& c : cases) {
    std::string status = "JW_OPT4.DAT";
    const GridLayout g = LayoutGrid(c.kind, c.n, &status);
    EXPECT_EQ(g.columns, c.columns) << c.kind << " " << c.n;
    EXPECT_EQ(g.rows, c.rows) << c.kind << " " << c.n;
    EXPECT_EQ(g.count, c.count) << c.kind << " " << c.n;
    EXPECT_EQ(g.passes, std::max(c.count, 1));
    EXPECT_EQ(status != "JW_OPT4.DAT", c.marked);
  }
  // The mark is appended once.
  std::string status = "a.DAT";
  EXPECT_EQ(ClampSymbolCount(70, 64, &status), 64);
  EXPECT_EQ(ClampSymbolCount(70, 64, &status), 64);
  EXPECT_EQ(status, "a.DAT #70");
  EXPECT_EQ(ClampSymbolCount(10, 64, &status), 10);
  // One symbol on screen fills the area.
  const GridLayout one = LayoutGrid(4, 1, nullptr, true);
  EXPECT_EQ(one.columns, 1);
  EXPECT_EQ(one.rows, 1);
  // Cells: integer sizes, row-major.
  const GridLayout g = LayoutGrid(3, 17, nullptr);
  // The area is 501 x 401 and 17 symbols give 5 x 5 cells, so integer division yields 100 x 80 and
  // drops the remainder. Index 7 is column 2, row 1.
  const CellRect c = GridCell({2, 2, 503, 403}, g, 7);
  EXPECT_EQ(c.left, 2 + 2 * 100);
  EXPECT_EQ(c.top, 2 + 1 * 80);
  EXPECT_EQ(c.right - c.left, 100);
  EXPECT_EQ(c.bottom - c.top, 80);
}

TEST(SymbolSplit, CellGeometry) {
  const GridLayout g = LayoutGrid(4, 16, nullptr);  // 4 x 4
  const CellRect area{2, 2, 402, 402};
  // Cell 5 is column 1, row 1, from 102 to 202. The cell is inset by 2 on each side and the hit
  // area by 1 more. With the last argument true the drawing starts 14 lower, at 118, except for
  // kind 1, which starts at the cell's top either way.
  const CellGeometry s = SymbolCellGeometry(area, g, 5, 4, true);
  EXPECT_EQ(s.cell.left, 104);
  EXPECT_EQ(s.cell.top, 104);
  EXPECT_EQ(s.cell.right, 200);
  EXPECT_EQ(s.cell.bottom, 200);
  EXPECT_EQ(s.hit.left, 105);
  EXPECT_EQ(s.hit.bottom, 199);
  EXPECT_EQ(s.device.top, 118);
  EXPECT_EQ(s.captionX, 106);
  EXPECT_EQ(s.captionY, 106);
  const CellGeometry p = SymbolCellGeometry(area, g, 5, 4, false);
  EXPECT_EQ(p.device.top, 104);
  EXPECT_EQ(p.captionY, 105);
  const CellGeometry k1 = SymbolCellGeometry(area, LayoutGrid(1, 3, nullptr), 0, 1, true);
  EXPECT_EQ(k1.device.top, k1.cell.top);
}

TEST(SymbolSplit, DeclaredCount) {
  EXPECT_EQ(DeclaredSymbolCount(Src({"#t", "", "  17 symbols", "999"})), 17);
  // A line of spaces is not skipped like an empty one: it is taken as the count line and reads as
  // 0, so the 17 below it has no effect.
  EXPECT_EQ(DeclaredSymbolCount(Src({"#t", "   ", "17"})), 0);
  EXPECT_EQ(DeclaredSymbolCount(Src({"#only comments"})), 0);
  EXPECT_EQ(DeclaredSymbolCount(Src({"2147483647"})), 2147483647);
  // A number too big for int reads as 0, not as the largest int.
  EXPECT_EQ(DeclaredSymbolCount(Src({"99999999999"})), 0);
}

TEST(SymbolSplit, DragLines) {
  // Kind 1: the lines after "0" are not drawn but are dragged.
  const VectorLineSource k1 =
      Src({"1", "999", "  2 ドア", "1 2 0 0 0 0", "0", "1 1 5 5 6 6", "   # note", "", "999"});
  const SymbolSplit split = SplitSymbols(k1, 1, 1);
  ASSERT_EQ(split.symbols.size(), 1u);
  EXPECT_EQ(split.symbols[0].lines.size(), 3u);
  // The range is half open, here 2 to 9. Leading blanks are stripped, and an indented "#" line
  // still counts as a comment, so it is dropped along with the empty line.
  const auto lines = DragLines(k1, split.firstLines[0], split.firstLines[1], 1);
  EXPECT_EQ(lines, test::Lines({"2 ドア", "1 2 0 0 0 0", "0", "1 1 5 5 6 6", "999"}));
  // Kind 4: codes 8 and 500 are left out; "80" is not 8.
  const VectorLineSource k4 =
      Src({"1", "999", "1 線", "500 120 80", "  8 0 0", "80 0 0 1 1", "#c", "999"});
  const auto l4 = DragLines(k4, 2, 8, 4);
  EXPECT_EQ(l4, test::Lines({"1 線", "80 0 0 1 1", "999"}));
  // Kind 2 keeps them.
  EXPECT_EQ(DragLines(k4, 2, 8, 2).size(), 5u);
  // Ranges are clamped to the text.
  EXPECT_TRUE(DragLines(k4, 50, 60, 4).empty());
  EXPECT_EQ(DragLines(k4, -3, 3, 4).size(), 3u);

  EXPECT_EQ(DragPseudoName(2), "2.rx7");
  const auto dir = test::FreshDir("drag");
  const auto file = dir / "_opt.dat";
  ASSERT_TRUE(WriteDragFile(file, l4));
  EXPECT_EQ(test::ReadBytes(file), cw::Utf8ToCp932("1 線") + "\r\n80 0 0 1 1\r\n999\r\n");
  // What Tevara7 reads back from it.
  tv::FitOptionData d;
  EXPECT_GT(tv::FitReadOptionData(d, file, tv::kFitKindLineSymbol, false), 0);
  EXPECT_EQ(d.lines.size(), 3u);
  std::filesystem::remove_all(dir);
}

TEST(SymbolSplit, FieldLayouts) {
  tv::FitDataLine d;
  EXPECT_EQ(tv::FitReadDataLine("1 3 1.5 2 3 4 5 6 w E 90 13", 1, &d), 12);
  EXPECT_EQ(d.f1, 1);
  EXPECT_EQ(d.f2, 3);
  EXPECT_DOUBLE_EQ(d.x1, 1.5);
  EXPECT_EQ(d.colour, 5);
  EXPECT_EQ(d.lineType, 6);
  EXPECT_EQ(d.mark, "E");
  EXPECT_DOUBLE_EQ(d.v11, 90);
  EXPECT_EQ(d.i12, 13);
  // Missing fields keep the previous line's values.
  EXPECT_EQ(tv::FitReadDataLine("2 4 9", 1, &d), 3);
  EXPECT_EQ(d.f1, 2);
  EXPECT_DOUBLE_EQ(d.x1, 9);
  EXPECT_DOUBLE_EQ(d.y1, 2);
  EXPECT_EQ(d.colour, 5);
  // Kind 4 with the fill colour; an overflowing integer saturates.
  tv::FitDataLine e;
  EXPECT_EQ(tv::FitReadDataLine("5 0 1 2 3 4 99999999999 1 w a2 1 2 3 4 16711680", 4, &e), 15);
  EXPECT_EQ(e.colour, 2147483647);
  EXPECT_EQ(e.mark, "a2");
  EXPECT_DOUBLE_EQ(e.v14, 4);
  EXPECT_EQ(e.fill, 16711680);
  // Not finite: the fields stop there.
  tv::FitDataLine f;
  EXPECT_EQ(tv::FitReadDataLine("1 2 1e999 3", 3, &f), 2);
  EXPECT_EQ(tv::FitReadDataLine("1 2 nan 3", 3, &f), 2);
  // The shared code helper.
  int flag = 0;
  EXPECT_EQ(tv::FitSplitCode(12003, &flag), 3);
  EXPECT_EQ(flag, 1);
}

}  // namespace
}  // namespace orvix
