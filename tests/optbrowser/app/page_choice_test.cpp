// The choice of the page shown among a kind's pages.
#include <gtest/gtest.h>

#include "optbrowser/app/page_choice.h"

namespace orvix {
namespace {

// A set whose pages named in `existing` ("AC" ...) exist in /f.
PageSet SetOf(const std::string& existing) {
  PageSet s;
  for (int q = 0; q < kPageCount; ++q) {
    const auto i = static_cast<std::size_t>(q);
    s.paths[i] = PagePath("/f", 1, q);
    s.ranks[i] = -1;
    if (existing.find(PageLetter(q)) != std::string::npos) {
      s.titles[i] = "t";
      s.ranks[i] = s.count++;
    }
  }
  return s;
}

TEST(PageChoice, CurrentPageOfAFreshSet) {
  struct Case {
    const char* pages;
    const char* file;
    int remembered;
    int current;
    int rememberedAfter;
  } cases[] = {
      {"B", "", -1, 1, 1},  // the first existing page
      {"", "", -1, 0, 0},  // none: page 0
      {"ACF", "", 5, 5, 5},  // the remembered page wins
      {"ACF", "", 4, 0, 0},  // unless it is missing
      {"ACF", "/f/jw_opt1c.dat", 5, 2, 2},  // the list's file wins over it
      {"ACF", "/f/JW_OPT1Q.DAT", -1, 0, 0},  // a file of no existing page
  };
  for (const Case& c : cases) {
    const PageSet s = SetOf(c.pages);
    int remembered = c.remembered;
    EXPECT_EQ(ChooseCurrentPage(s, c.file, &remembered), c.current) << c.pages << c.file;
    EXPECT_EQ(remembered, c.rememberedAfter) << c.pages << c.file;
  }
}

TEST(PageChoice, StepsAndRanks) {
  const PageSet s = SetOf("ACF");
  EXPECT_EQ(StepPage(s, 0, 1), 2);
  EXPECT_EQ(StepPage(s, 2, 1), 5);
  EXPECT_EQ(StepPage(s, 5, 1), 5);  // the last page stays
  EXPECT_EQ(StepPage(s, 5, -1), 2);
  EXPECT_EQ(StepPage(s, 0, -1), 0);
  EXPECT_EQ(PageOfRank(s, 0), 0);
  EXPECT_EQ(PageOfRank(s, 2), 5);
  EXPECT_EQ(PageOfRank(s, 3), -1);
  EXPECT_EQ(PageOfRank(s, -1), -1);
}

}  // namespace
}  // namespace orvix
