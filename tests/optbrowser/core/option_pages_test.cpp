// Page names, paths and titles.

#include "optbrowser/core/option_pages.h"

#include <gtest/gtest.h>

#include "opt_fixture.h"
#include "platform/cp932.h"

namespace orvix {
namespace {

// Checks how a page's kind and index become a base name, path and label, and where its title comes
// from. The base name is also the fallback title, in lower case, when the text does not open with
// a title line. Titles stay in CP932 bytes, so the tests convert them to UTF-8 before comparing.
TEST(OptionPages, Names) {
  EXPECT_EQ(PageBaseName(1, 0), "JW_OPT1");
  EXPECT_EQ(PageBaseName(1, 1), "JW_OPT1B");
  EXPECT_EQ(PageBaseName(4, 25), "JW_OPT4Z");
  EXPECT_EQ(PagePath("/x/y", 3, 2), std::filesystem::path("/x/y/JW_OPT3C.DAT"));
  EXPECT_EQ(KindFilePattern(2), "JW_OPT2*.DAT");
  EXPECT_EQ(FileKindOf(0), 1);
  EXPECT_EQ(AppKindOf(4), 3);
  EXPECT_STREQ(kKindNames[3], "線記号変形");
  EXPECT_EQ(PageLabel(2, std::nullopt), "[C]");
  EXPECT_EQ(PageLabel(0, cw::Utf8ToCp932("建具")), "[A]建具");
}

TEST(OptionPages, TitleRule) {
  struct Case {
    const char* name;
    std::string text;
    const char* base;
    std::string title;  // UTF-8
  };
  // Longer than the 127 bytes a title may have, so the case built from it must come back cut.
  const std::string longTitle(200, 'x');
  const std::vector<Case> cases = {
      {"title line", test::Page({"#建具", "3"}), "JW_OPT1", "建具"},
      {"blanks after the mark", test::Page({"#   建具 平面"}), "JW_OPT1", "建具 平面"},
      {"count first", test::Page({"12", "999"}), "JW_OPT4C", "jw_opt4c"},
      {"empty lines first", "\r\n\r\n\r\n#t\r\n", "JW_OPT2", "t"},
      {"bare cr lines", "\r\r\n#t2\n", "JW_OPT2", "t2"},
      {"empty file", "", "JW_OPT1B", "jw_opt1b"},
      {"indented mark", "  #t\r\n", "JW_OPT1", "jw_opt1"},
      {"long title", "#" + longTitle + "\r\n", "JW_OPT1", longTitle.substr(0, 127)},
  };
  const auto dir = test::FreshDir("titles");
  for (const Case& c : cases) {
    EXPECT_EQ(cw::Cp932ToUtf8(TitleOfText(c.text, c.base)), c.title) << c.name;
    // The file name differs from the base names in the table, so a fallback title can only come
    // from the argument.
    const auto file = dir / "JW_OPT9.DAT";
    test::WriteBytes(file, c.text);
    auto t = ReadPageTitle(file, c.base);
    ASSERT_TRUE(t.has_value()) << c.name;
    EXPECT_EQ(cw::Cp932ToUtf8(*t), c.title) << c.name;
  }
  // A title is cut before a double-byte character that would not fit.
  std::string dbcs = "#";
  // 70 characters of two bytes make 140 bytes; 63 of them fill 126, and the 64th would need byte
  // 128, past the limit of 127.
  for (int i = 0; i < 70; ++i) dbcs += "\x8c\x9a";
  EXPECT_EQ(TitleOfText(dbcs, "JW_OPT1").size(), 126u);
  EXPECT_FALSE(ReadPageTitle(dir / "missing.DAT", "JW_OPT1").has_value());
  // A folder in place of a page file gives no title, just as a missing file does.
  EXPECT_FALSE(ReadPageTitle(dir, "JW_OPT1").has_value());
  std::filesystem::remove_all(dir);
}

TEST(OptionPages, ScanPagesRanksExistingPages) {
  const auto dir = test::FreshDir("scan");
  test::WriteBytes(dir / "JW_OPT2B.DAT", test::Page({"#断面", "1"}));
  test::WriteBytes(dir / "JW_OPT2D.DAT", test::Page({"1"}));
  test::WriteBytes(dir / "JW_OPT1.DAT", test::Page({"#other kind"}));
  const PageSet set = ScanPages(dir, 2);
  EXPECT_EQ(set.count, 2);
  // Ranks number only the pages that exist, in letter order: B (index 1) gets 0, D (index 3) gets
  // 1, and the absent A keeps -1. The kind 1 file in the same folder is not counted.
  EXPECT_EQ(set.ranks[0], -1);
  EXPECT_EQ(set.ranks[1], 0);
  EXPECT_EQ(set.ranks[3], 1);
  EXPECT_EQ(cw::Cp932ToUtf8(*set.titles[1]), "断面");
  EXPECT_EQ(*set.titles[3], "jw_opt2d");
  EXPECT_EQ(set.paths[1], dir / "JW_OPT2B.DAT");
  EXPECT_EQ(PageLabel(1, set.titles[1]), "[B]断面");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orvix
