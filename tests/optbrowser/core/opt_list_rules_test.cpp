/*
 * Checks the rules behind a file list and its colour looks: size and status texts, kind patterns,
 * folder listing, sorting, column widths, renaming, path texts and colour sets. The tests share no
 * state and can run in any order; the listing test alone touches the disk, inside a TempFolder it
 * owns. Most rules are held in small case tables, where EXPECT lets the remaining rows run after a
 * failure and the input is streamed to name the failing row. Where two functions mirror each
 * other, the output of one is fed to the other.
 */
#include "optbrowser/core/opt_list_rules.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "optbrowser/core/look_colors.h"

namespace fs = std::filesystem;
using namespace orvix;

namespace {

// Owns a unique folder for one test and removes it, with its contents, when the scope ends.
struct TempFolder {
  fs::path path;
  TempFolder() {
    // mkdtemp overwrites the XXXXXX in place, so this must be a writable array and not a pointer
    // to a literal.
    char tmpl[] = "/tmp/ox_list_XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempFolder() {
    // The error_code overloads keep a failed cleanup from throwing out of the destructor.
    std::error_code ec;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path, ec);
  }
  void Write(const std::string& name, const std::string& text) const {
    fs::create_directories((path / name).parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are on file before the
    // folder is listed. Binary mode keeps CR LF as written, which the size check relies on.
    std::ofstream(path / name, std::ios::binary) << text;
  }
};

// Sorted so that the comparison does not depend on the order in which the folder is read.
std::vector<std::string> Names(const std::vector<ListEntry>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.name);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(OptListRules, SelectionSizeTexts) {
  // The decimals are cut, not rounded, and the MB step divides KB by 1000: 1572864 bytes are 1536
  // KB, shown as 1.53MB. Exact limits can fall just below, as 1024 bytes give 0.9KB.
  struct Case {
    double bytes;
    const char* text;
  } cases[] = {
      {1572864, "1.53MB"}, {153600, "150KB"}, {10000, "9.7KB"}, {100, "0.0KB"},
      {1024, "0.9KB"},     {0, "0.0KB"},      {10, "0.0KB"},    {1024.0 * 1000, "0.99MB"},
      {102400, "100KB"},   {101376, "99.0KB"},
  };
  for (const auto& c : cases) EXPECT_EQ(SelectionSizeText(c.bytes), c.text) << c.bytes;
  EXPECT_EQ(SelectionStatusText(0, 0), "");
  EXPECT_EQ(SelectionStatusText(2, 153600), "2 個のファイルを選択 150KB");
  EXPECT_EQ(SelectionIcon(0), 0);
  EXPECT_EQ(SelectionIcon(1), 1);
  EXPECT_EQ(SelectionIcon(7), 2);
}

TEST(OptListRules, KindPatternsAndListing) {
  // Kinds count from 0 but the digit in the file name counts from 1, so kind 3 looks for JW_OPT4.
  EXPECT_EQ(ListPatternOfKind(0), "JW_OPT1*.DAT");
  EXPECT_EQ(ListPatternOfKind(3), "JW_OPT4*.DAT");
  struct Case {
    const char* name;
    int kind;
    bool match;
  } cases[] = {
      {"JW_OPT1.DAT", 0, true},   {"jw_opt1b.dat", 0, true}, {"JW_OPT2.DAT", 0, false},
      {"JW_OPT1.DAT", 1, false},  {"JW_OPT1.TXT", 0, false}, {"XJW_OPT1.DAT", 0, false},
      {"JW_OPT4Z.DAT", 3, true},  {"JW_OPT.DAT", 0, false},  {"JW_OPT1", 0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(NameMatchesKind(c.name, c.kind), c.match) << c.name;

  TempFolder t;
  t.Write("JW_OPT1.DAT", "#建具\r\n1\r\n");
  t.Write("JW_OPT1B.DAT", "3\r\n");
  t.Write("JW_OPT2.DAT", "#x\r\n");
  // A folder whose name fits the pattern, and a link to it, must both stay out of the rows.
  fs::create_directory(t.path / "JW_OPT1X.DAT");
  fs::create_symlink(t.path / "JW_OPT1X.DAT", t.path / "JW_OPT1Y.DAT");
  // Replaces the whole mode, so the missing write permission shows up as the attribute R.
  fs::permissions(t.path / "JW_OPT1B.DAT", fs::perms::owner_read | fs::perms::group_read);
  const auto rows = ListKindFiles(t.path.string() + "/", 0);
  EXPECT_EQ(Names(rows), (std::vector<std::string>{"JW_OPT1.DAT", "JW_OPT1B.DAT"}));
  for (const auto& r : rows) {
    if (r.name == "JW_OPT1.DAT") {
      EXPECT_EQ(r.comment, "建具");
      // In UTF-8 the first line is 1 + 6 + 2 bytes and the second 1 + 2, together 12.
      EXPECT_EQ(r.size, 12u);
      EXPECT_EQ(r.attributes, "");
    } else {
      EXPECT_EQ(r.comment, "");
      EXPECT_EQ(r.attributes, "R");
    }
  }
  EXPECT_TRUE(ListKindFiles((t.path / "missing").string(), 0).empty());
}

TEST(OptListRules, ColumnTexts) {
  EXPECT_EQ(ListSizeText(0), "0");
  EXPECT_EQ(ListSizeText(999), "999");
  EXPECT_EQ(ListSizeText(1572864), "1,572,864");
  EXPECT_EQ(ListAttributeText(true, true, true, true), "RHAC");
  EXPECT_EQ(ListAttributeText(true, false, false, true), "RC");
  EXPECT_EQ(ListAttributeText(false, false, false, false), "");
  const std::string t = ListTimeText(0);
  // ASSERT stops the test here on a short text, before the fixed positions below are indexed.
  ASSERT_EQ(t.size(), 19u);
  EXPECT_EQ(t[4], '/');
  EXPECT_EQ(t[13], ':');
  struct Case {
    std::string line;
    std::string comment;
  } cases[] = {
      {"#  title\r\nnext", "title"}, {"#\ttab", "tab"}, {"1 #x", ""}, {"", ""},
      {"#" + std::string(200, 'a'), std::string(127, 'a')}, {"#only", "only"},
  };
  for (const auto& c : cases) EXPECT_EQ(CommentOfLine(c.line), c.comment) << c.line;
}

TEST(OptListRules, SortingRules) {
  EXPECT_LT(CompareListCells("9", "10", kColSize), 0);
  // As text, 999 would sort after 1,000; the size column compares the numbers and ignores the
  // commas.
  EXPECT_LT(CompareListCells("999", "1,000", kColSize), 0);
  EXPECT_GT(CompareListCells("1,000", "999", kColSize), 0);
  EXPECT_EQ(CompareListCells("10", "10", kColSize), 0);
  EXPECT_GT(CompareListCells("9", "10", kColName), 0);  // text order elsewhere
  EXPECT_LT(CompareListCells("JW_OPT1.DAT", "JW_OPT1B.DAT", kColName), 0);
  // The value is column * 2 + direction for columns 0 to 2, so column 2 with 1 gives 5. Columns 3
  // and 4 fall back to 1, which is column 0 with direction 1.
  EXPECT_EQ(SortValueAfterClick(0, 1), 1);
  EXPECT_EQ(SortValueAfterClick(1, 0), 2);
  EXPECT_EQ(SortValueAfterClick(2, 1), 5);
  EXPECT_EQ(SortValueAfterClick(3, 0), 1);
  EXPECT_EQ(SortValueAfterClick(4, 1), 1);
  int col = -1, dir = -1;
  SortFromValue(5, col, dir);
  EXPECT_EQ(col, 2);
  EXPECT_EQ(dir, 1);
  // A value out of range yields the same default, column 0 with direction 1.
  SortFromValue(99, col, dir);
  EXPECT_EQ(col, 0);
  EXPECT_EQ(dir, 1);
}

TEST(OptListRules, RestWidthAndRename) {
  // The other columns take 140 + 80 + 140 + 54 = 414. The entry at the given index is not counted,
  // and a negative width elsewhere adds nothing, leaving 334 in the third case.
  EXPECT_EQ(RestColumnWidth({140, 80, 140, 54, 0}, 4, 1000, 17), 1000 - 17 - 414);
  EXPECT_EQ(RestColumnWidth({140, 80, 140, 54, -1}, 4, 800, 15), 800 - 15 - 414);
  EXPECT_EQ(RestColumnWidth({140, -1, 140, 54, 0}, 4, 800, 15), 800 - 15 - 334);
  struct Case {
    const char* typed;
    RenameCheck check;
    const char* name;
  } cases[] = {
      {"A", RenameCheck::Ok, "A.DAT"},        {"a.b", RenameCheck::Ok, "a.b"},
      {"x?y", RenameCheck::BadCharacter, ""}, {"a/b", RenameCheck::BadCharacter, ""},
      {"a|b", RenameCheck::BadCharacter, ""}, {"", RenameCheck::Empty, ""},
      {"JW_OPT1C", RenameCheck::Ok, "JW_OPT1C.DAT"},
  };
  for (const auto& c : cases) {
    std::string name;
    EXPECT_EQ(CheckRenameName(c.typed, name), c.check) << c.typed;
    // The name is compared for accepted input only; .DAT is added when the typed name has no dot.
    if (c.check == RenameCheck::Ok) {
      EXPECT_EQ(name, c.name);
    }
  }
  EXPECT_EQ(BadFileNameMessage(),
            "ファイル名には次の文字は使えません。 \n         \\ / , ; : * ? \" < > |");
}

TEST(OptListRules, PathTexts) {
  const std::string text = SelectedPathsText({"/a/JW_OPT1.DAT", "/a/写真.DAT"});
  // Each path is followed by a bar and one more bar closes the list, while an empty selection
  // gives no bars at all.
  EXPECT_EQ(text, "/a/JW_OPT1.DAT|/a/写真.DAT||");
  EXPECT_EQ(CopyNamesFromPathsText(text), "/a/JW_OPT1.DAT /a/写真.DAT");
  EXPECT_EQ(SelectedPathsText({}), "");
  EXPECT_EQ(CopyNamesFromPathsText(""), "");
}

TEST(LookColors, ButtonsAndSchemes) {
  // The second number is added only when the first is 5, hence 5 + 3 = 8 but 2 with 3 stays 2.
  EXPECT_EQ(LookFromButtons(5, 3), 8);
  EXPECT_EQ(LookFromButtons(5, 0), 5);
  EXPECT_EQ(LookFromButtons(2, 3), 2);
  for (int look = 0; look < kLookCount; ++look) {
    int b = -1, s = -1;
    ButtonsFromLook(look, b, s);
    EXPECT_EQ(LookFromButtons(b, s), look);
  }
}

TEST(LookColors, ColourSets) {
  SystemColors sys;
  // Each system colour gets a different value, so a match below shows which field a look took its
  // colour from.
  sys.window = 0xFEFEFE;
  sys.windowText = 0x010101;
  sys.buttonFace = 0xEEEEEE;
  sys.inactiveCaption = 0x123456;
  sys.inactiveCaptionText = 0x654321;
  sys.themeText = 0x15428B;
  const LookColorSet l6 = ColorSetOfLook(6, sys);
  EXPECT_EQ(l6.treeBack, 0xD5D5D5u);
  EXPECT_EQ(l6.treeText, 0x000000u);
  EXPECT_EQ(l6.captionBack, 0x606060u);
  EXPECT_EQ(l6.captionText, 0xFFFFFFu);
  EXPECT_EQ(l6.previewBack, 0x9C9C9Cu);
  const LookColorSet l0 = ColorSetOfLook(0, sys);
  EXPECT_EQ(l0.captionBack, 0xF0F0F0u);
  EXPECT_EQ(l0.captionText, 0x434E54u);
  EXPECT_FALSE(l0.captionGradient);
  EXPECT_EQ(l0.treeBack, sys.window);
  EXPECT_EQ(l0.previewBack, sys.buttonFace);
  EXPECT_FALSE(l0.listBackFromRow);
  const LookColorSet l3 = ColorSetOfLook(3, sys);
  EXPECT_EQ(l3.captionBack, sys.inactiveCaption);
  EXPECT_EQ(l3.captionText, sys.inactiveCaptionText);
  EXPECT_TRUE(l3.captionGradient);
  const LookColorSet l5 = ColorSetOfLook(5, sys);
  EXPECT_EQ(l5.rowColor, 0xF1F6FFu);
  EXPECT_EQ(l5.sortedRowColor, 0xDDE2EBu);
  EXPECT_EQ(l5.treeText, sys.themeText);
  EXPECT_EQ(l5.previewBack, 0xA4C3EBu);
  EXPECT_TRUE(l5.listBackFromRow);
  EXPECT_EQ(ColorSetOfLook(8, sys).previewBack, 0x98A0B3u);
  EXPECT_EQ(ColorSetOfLook(7, sys).treeBack, 0xE9EEF7u);
  EXPECT_EQ(ColorSetOfLook(4, sys).rowColor, 0xF6F6F6u);
  EXPECT_EQ(ColorSetOfLook(4, sys).sortedRowColor, 0xE2E2E2u);
}
