// Printing arithmetic of the browser and the file list as text lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "browser/core/file_list_text.h"
#include "browser/core/print_layout.h"
#include "platform/temp_dir.h"

namespace lm {
namespace {

namespace fs = std::filesystem;

// Pages printed by the loop: page 1, 2, ... while the step says so.
int PagesOf(int range, int panes, int files, int listCount) {
  // -1 says that no page of the print list is on screen, while the other ranges start with the
  // page at file 0 shown.
  int first = range == kPrintSelected ? -1 : 0;
  int page = 1;
  // The bound ends the loop even if a step never reports the end. The loop stops on the first page
  // that does not exist, hence page - 1 below.
  for (; page < 1000; ++page) {
    const PrintPageStep s = PreparePrintPageStep(range, page, panes, files, listCount, first);
    if (!s.exists) break;
    // Carried into the next step, which compares it with the page it needs.
    if (s.rebuild) first = s.first;
  }
  return page - 1;
}

TEST(PrintLayout, PagesPerRange) {
  // The selected range counts the print list and not the files: 5 entries in 4 panes take 2 pages
  // although 40 files are listed.
  struct Case {
    int range, panes, files, list, pages;
  } cases[] = {
      {kPrintAllPages, 16, 40, 0, 3},    // 4 x 4 with 40 files
      {kPrintAllPages, 6, 14, 0, 3},     // 3 x 2 with 14 files
      {kPrintAllPages, 16, 16, 0, 1},    // exactly one page
      {kPrintAllPages, 16, 0, 0, 0},     // nothing listed
      {kPrintCurrentPage, 16, 40, 0, 1},
      {kPrintSelected, 4, 40, 3, 1},     // three selected in 2 x 2
      {kPrintSelected, 4, 40, 5, 2},
      {kPrintSelected, 4, 40, 0, 0},
      {7, 4, 40, 3, 0},                  // no such range
      {kPrintAllPages, 0, 40, 0, 0},     // list mode has no pane pages
  };
  for (const Case& c : cases)
    EXPECT_EQ(PagesOf(c.range, c.panes, c.files, c.list), c.pages)
        << "range " << c.range << " panes " << c.panes << " files " << c.files << " list " << c.list;
}

TEST(PrintLayout, RebuildOnlyWhenThePageIsNotShown) {
  // All pages while the screen shows page 2 of 4 x 4: page 1 rebuilds from 0,
  // page 2 is already shown.
  EXPECT_TRUE(PreparePrintPageStep(kPrintAllPages, 1, 16, 40, 0, 16).rebuild);
  EXPECT_EQ(PreparePrintPageStep(kPrintAllPages, 1, 16, 40, 0, 16).first, 0);
  // Page 2 starts at (2 - 1) * 16 = 16, which equals the first file already shown.
  EXPECT_FALSE(PreparePrintPageStep(kPrintAllPages, 2, 16, 40, 0, 16).rebuild);
  // The print list always builds its first page (nothing of it is shown).
  EXPECT_TRUE(PreparePrintPageStep(kPrintSelected, 1, 4, 40, 3, -1).rebuild);
  // The current page is printed as it is.
  EXPECT_FALSE(PreparePrintPageStep(kPrintCurrentPage, 1, 16, 40, 0, 32).rebuild);
}

TEST(PrintLayout, DialogRangeFallsBackWithoutSelection) {
  EXPECT_EQ(PrintRangeForDialog(kPrintSelected, 0), kPrintCurrentPage);
  EXPECT_EQ(PrintRangeForDialog(kPrintSelected, 3), kPrintSelected);
  EXPECT_EQ(PrintRangeForDialog(kPrintAllPages, 0), kPrintAllPages);
  // An unknown range is treated like a missing selection and prints the current page.
  EXPECT_EQ(PrintRangeForDialog(-3, 0), kPrintCurrentPage);
}

TEST(PrintLayout, PhysicalOffsets) {
  // Each offset is topped up to 40 by shrinking the far edge. An offset of 10 takes 30 off the
  // bottom, 2800 - 30 = 2770, and offsets of 40 or more take nothing.
  const PrintRect sheet{0, 0, 2000, 2800};
  struct Case {
    int ox, oy;
    PrintRect want;
  } cases[] = {
      {20, 20, {0, 0, 1980, 2780}},
      {0, 50, {0, 0, 1960, 2800}},
      {40, 40, {0, 0, 2000, 2800}},
      {63, 10, {0, 0, 2000, 2770}},
  };
  for (const Case& c : cases) EXPECT_EQ(AdjustForPhysicalOffset(sheet, c.ox, c.oy), c.want) << c.ox << "," << c.oy;
}

TEST(PrintLayout, GridInsetsAndCells) {
  const PrintGrid g = ComputePrintGrid({0, 0, 2000, 2800}, 4, 4);
  // The grid keeps 145 free on the left, 95 at the top and 5 on the right and at the bottom, which
  // leaves 1850 x 2700 for the cells.
  EXPECT_EQ(g.grid, (PrintRect{145, 95, 1995, 2795}));
  EXPECT_EQ(g.cellWidth, 1850 / 4);
  EXPECT_EQ(g.cellHeight, 2700 / 4);
  EXPECT_EQ(g.Cell(0), (PrintRect{145, 95, 145 + 462, 95 + 675}));
  // In four columns cell 6 is column 2 of row 1, counted from 0. The width 1850 / 4 is cut to 462.
  EXPECT_EQ(g.Cell(6), (PrintRect{145 + 2 * 462, 95 + 675, 145 + 3 * 462, 95 + 2 * 675}));
  EXPECT_EQ(PrintGrid::kCaptionBand, 50);
  // 3 x 2 on landscape paper.
  const PrintGrid h = ComputePrintGrid({0, 0, 2870, 2060}, 3, 2);
  // 2720 / 3 gives 906, so the last cell ends at 2863, two short of the grid's edge. Unlike the
  // panes on screen, the last printed column does not take the remainder.
  EXPECT_EQ(h.Cell(5).right, 145 + 3 * ((2865 - 145) / 3));
  EXPECT_EQ(h.Cell(5).top, 95 + (2055 - 95) / 2);
}

TEST(PrintLayout, HeadingAndDate) {
  // The closing slash is dropped, except for the root, where nothing would be left.
  EXPECT_EQ(PrintHeadingFolder("/"), "/");
  EXPECT_EQ(PrintHeadingFolder("/home/a/図面/"), "/home/a/図面");
  EXPECT_EQ(PrintHeadingFolder("/home/a"), "/home/a");
  std::tm tm{};
  tm.tm_year = 2024 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = 7;
  // Noon keeps the date from moving if mktime shifts the time by an hour for summer time.
  tm.tm_hour = 12;
  EXPECT_EQ(PrintDateText(std::mktime(&tm)), "2024/03/07");
}

TEST(PrintLayout, ListFontSizeOnOk) {
  // Text that is not wholly a number gives Keep, and a number out of range gives Reject, even one
  // too long for an int. Sizes 8 and 28 are still taken, 7 and 30 are not. Spaces around the
  // number and a plus sign are allowed.
  struct Case {
    const char* text;
    FontSizeCheck::Result result;
    int size;
  } cases[] = {
      {"30", FontSizeCheck::Reject, 0}, {"abc", FontSizeCheck::Keep, 0}, {"", FontSizeCheck::Keep, 0},
      {"12", FontSizeCheck::Take, 12},  {" +8", FontSizeCheck::Take, 8}, {"28 ", FontSizeCheck::Take, 28},
      {"7", FontSizeCheck::Reject, 0},  {"-9", FontSizeCheck::Reject, 0}, {"12abc", FontSizeCheck::Keep, 0},
      {"-", FontSizeCheck::Keep, 0},    {"99999999999999999999999", FontSizeCheck::Reject, 0},
  };
  for (const Case& c : cases) {
    const FontSizeCheck r = CheckListFontSize(c.text);
    EXPECT_EQ(r.result, c.result) << '"' << c.text << '"';
    // The size has a meaning only when the text was taken.
    if (c.result == FontSizeCheck::Take) {
      EXPECT_EQ(r.size, c.size) << c.text;
    }
  }
}

// ---- the list as text

ListTextRow Row(std::string name, std::string version = "2.30", std::string info1 = "表題",
                std::string info2 = "副題") {
  // Size, date and attribute are the same in every row, so the expected lines differ just in name,
  // version and the two info texts.
  return {std::move(name), "1,234", "2024/01/02 03:04:05", "A", std::move(version), std::move(info1),
          std::move(info2)};
}

TEST(FileListText, Lines) {
  ListTextColumns all;
  ListTextColumns narrow = all;
  // Index 5 is the version column and 7 the second info text. At width 3 only one 図 fits, since
  // each takes two places and a character is not split.
  narrow.widths[5] = 5;
  narrow.widths[7] = 3;
  ListTextColumns nameOnly;
  // With all flags off the name is still written, padded to 12 places and a space: 図面.tvd takes 8
  // places, so 5 spaces follow.
  nameOnly.flags = {0, 0, 0, 0, 0, 0, 0, 0};
  const std::string date = "2024/01/02 03:04:05 ";
  struct Case {
    const char* what;
    ListTextRow row;
    ListTextColumns columns;
    std::string want;
  } cases[] = {
      {"every item", Row("a.tvd"), all,
       "  1 a.tvd" + std::string(7 + 1, ' ') + "     1,234 " + date + "A    2.30 表題" + std::string(36, ' ') + " 副題"},
      {"a long name is whole", Row("abcdefghijklmnop.tvd", "", "", ""), all,
       "  1 abcdefghijklmnop.tvd      1,234 " + date + "A         " + std::string(40, ' ') + " "},
      {"version cut at width 5", Row("a", "1.2345678", "", "図面図面"), narrow,
       "  1 a" + std::string(11 + 1, ' ') + "     1,234 " + date + "A    1.234 " + std::string(40, ' ') + " 図"},
      {"two-byte names count twice", Row("図面.tvd", "", "", ""), nameOnly, "図面.tvd     "},
      {"the name without its flag", Row("b.tvd"), nameOnly, "b.tvd        "},
  };
  for (const Case& c : cases) {
    const auto lines = FileListLines({c.row}, c.columns);
    ASSERT_EQ(lines.size(), 1u) << c.what;
    EXPECT_EQ(lines[0], c.want) << c.what;
  }
  EXPECT_TRUE(FileListLines({}, all).empty());
  // Serial numbers count the rows.
  const auto two = FileListLines({Row("a"), Row("b")}, all);
  ASSERT_EQ(two.size(), 2u);
  // The serial number is right-aligned in three places and followed by a space.
  EXPECT_EQ(two[1].substr(0, 4), "  2 ");
}

TEST(FileListText, Widths) {
  EXPECT_EQ(ListTextWidth("abc"), 3);
  EXPECT_EQ(ListTextWidth("図面"), 4);
  EXPECT_EQ(ListTextWidth("ｶﾗｰ"), 3);  // half-width kana take one place each
  // Width counts places on the line and not bytes; é has two bytes in UTF-8 but takes one place.
  EXPECT_EQ(ListTextWidth("é"), 1);
}

TEST(FileListText, SubfoldersDepthFirstWithoutLinks) {
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("LST"));
  const fs::path root = dir.Path();
  for (const char* d : {"a", "a/x", "a/x/deep", "b", ".hidden", "a/.cache"}) fs::create_directories(root / d);
  std::ofstream(root / "a" / "file.tvd") << "x";
  // Following this link would list a's subtree a second time below b, and the size check would
  // fail.
  fs::create_directory_symlink(root / "a", root / "b" / "loop");
  const std::string top = root.string() + "/";
  const auto order = SubfolderListOrder(top);
  // Only the size of this list is compared, because a and b may come in either order.
  const std::vector<std::string> want{top + "a/", top + "a/x/", top + "a/x/deep/", top + "b/"};
  // Depth first: each folder's subtree follows it directly; the folders'
  // own order is the file system's.
  ASSERT_EQ(order.size(), want.size());
  auto a = std::find(order.begin(), order.end(), top + "a/");
  ASSERT_NE(a, order.end());
  // Makes sure that two entries follow a before they are read.
  ASSERT_LT(a + 2, order.end());
  EXPECT_EQ(*(a + 1), top + "a/x/");
  EXPECT_EQ(*(a + 2), top + "a/x/deep/");
  EXPECT_NE(std::find(order.begin(), order.end(), top + "b/"), order.end());
  EXPECT_TRUE(SubfolderListOrder((root / "none").string() + "/").empty());
}

}  // namespace
}  // namespace lm
