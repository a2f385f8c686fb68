/*
 * Checks the small rules behind the browser's dialogs by passing in plain numbers and strings and
 * comparing what comes back, with no window needed. Some functions hand back a result through a
 * reference, such as the upper-case name, the radio and colour pair or the reordered list, and the
 * tests read it after the call. The tests share no state, so their order does not matter.
 */
#include "browser/core/dialog_rules.h"

#include <gtest/gtest.h>

namespace lm {
namespace {

TEST(Progress, StepsOfTen) {
  // With ten items the step is 2 * done + 1, so the bar starts at 1 and stands at 21 after the
  // last item.
  EXPECT_EQ(ProgressStep(0, 10), 1);
  EXPECT_EQ(ProgressStep(1, 10), 3);
  EXPECT_EQ(ProgressStep(9, 10), 19);
  EXPECT_EQ(ProgressStep(10, 10), 21);
  EXPECT_EQ(ProgressFolderText("/"), "/");
  EXPECT_EQ(ProgressFolderText("/work/a/"), "/work/a");
}

TEST(Divide, GridRules) {
  struct Case {
    int x, y;
    DivideCheck r;
  } cases[] = {{3, 3, DivideCheck::Standard}, {1, 1, DivideCheck::Standard}, {3, 4, DivideCheck::Ok},
               {6, 6, DivideCheck::Ok},       {0, 3, DivideCheck::OutOfRange}, {9, 2, DivideCheck::OutOfRange}};
  for (const auto& c : cases) EXPECT_EQ(CheckDivide(c.x, c.y), c.r) << c.x << "x" << c.y;
}

TEST(TextExt, Names) {
  std::string up;
  EXPECT_EQ(CheckTextExtName("log", {"TXT"}, up), ExtNameCheck::Ok);
  EXPECT_EQ(up, "LOG");
  // The name is put in upper case before it is looked up, so "txt" clashes with "TXT".
  EXPECT_EQ(CheckTextExtName("txt", {"TXT"}, up), ExtNameCheck::Duplicate);
  for (const char* bad : {"", "a/b", "a*", "x|y", "q?", "ﾃｷ", "表"})
    EXPECT_EQ(CheckTextExtName(bad, {}, up), ExtNameCheck::Invalid) << bad;
}

TEST(OptionCombos, MemoAndSpan) {
  EXPECT_EQ(MemoToIndex(9), 3);
  EXPECT_EQ(IndexToMemo(5), 25);
  EXPECT_EQ(MemoToIndex(7), -1);
  EXPECT_EQ(PrintSpanToIndex(30), 5);
  EXPECT_EQ(IndexToPrintSpan(0), 1);
}

TEST(Looks, PageMappingAndColours) {
  int radio = 0, color = 0;
  PageFromLook(6, radio, color);
  EXPECT_EQ(radio, 5);
  EXPECT_EQ(color, 1);
  // Looks 6 and 7 share radio button 5 and differ by the colour: 5 + 2 = 7 here, and 6 splits into
  // 5 and 1 above. For radio 3 the colour is ignored.
  EXPECT_EQ(LookFromPage(5, 2), 7);
  EXPECT_EQ(LookFromPage(3, 2), 3);
  BasePalette base;
  LookColors black = ColorsOfLook(6, base);
  EXPECT_EQ(black.c[0], 0x606060u);
  EXPECT_EQ(black.c[2], 0xffffffu);
  LookColors blue = ColorsOfLook(5, base);
  EXPECT_EQ(blue.c[0], 0xe3efffu);
  EXPECT_EQ(blue.c[6], 0xf1f6ffu);
  EXPECT_EQ(ColorsOfLook(1, base).c[1], 0xd5ebffu);
}

TEST(PageScrollBar, MovesWholePagesAndSnaps) {
  EXPECT_EQ(PageScrollMove(8, PageScroll::LineDown, 4, 0, 20), 12);
  EXPECT_EQ(PageScrollMove(2, PageScroll::PageUp, 4, 0, 20), 0);
  EXPECT_EQ(PageScrollMove(18, PageScroll::PageDown, 4, 0, 20), 20);
  // Track takes the dragged position 13 as it is, off the page grid of 4. PageScrollSnap then
  // brings it to 16 or 12, depending on the position before the move.
  EXPECT_EQ(PageScrollMove(5, PageScroll::Track, 4, 13, 20), 13);
  EXPECT_EQ(PageScrollSnap(13, 4, 8), 16);  // moved forward: next whole page
  EXPECT_EQ(PageScrollSnap(13, 4, 16), 12); // moved back: page holding the position
  EXPECT_EQ(PageScrollSnap(12, 4, 8), 12);
  EXPECT_EQ(PageScrollSnap(7, 1, 3), 7);
}

TEST(ToolBar, RightClickTable) {
  EXPECT_EQ(ToolBarRightClickCommand(11), 32898);
  EXPECT_EQ(ToolBarRightClickCommand(24), 32897);
  for (int i : {0, 10, 12, 23, 25, 31}) EXPECT_EQ(ToolBarRightClickCommand(i), 0);
}

TEST(FolderNames, Refused) {
  for (const char* bad : {"", ".", "..", "a\\b", "a/b", "a,b", "a;b", "a:b", "a*", "a?", "a\"", "a<", "a>", "a|"})
    EXPECT_FALSE(IsValidFolderName(bad)) << bad;
  EXPECT_TRUE(IsValidFolderName("新しいフォルダ"));
  EXPECT_TRUE(IsValidFolderName(".hidden"));
}

}  // namespace
}  // namespace lm

namespace lm {
namespace {

TEST(Favorites, MoveDownThenUpRestores) {
  std::vector<std::string> l{"/a/", "/b/", "/c/"};
  auto before = l;
  // MoveFavorite returns the entry's new index, which has to be passed to the next move to keep
  // hold of the same entry. At the end of the list the index comes back unchanged.
  int sel = MoveFavorite(l, 0, +1);
  EXPECT_EQ(sel, 1);
  EXPECT_EQ(l[1], "/a/");
  sel = MoveFavorite(l, sel, -1);
  EXPECT_EQ(sel, 0);
  EXPECT_EQ(l, before);
  EXPECT_EQ(MoveFavorite(l, 2, +1), 2);  // nothing below the last
}

TEST(Favorites, SortLikeTheLocaleComparison) {
  std::vector<std::string> l{"/b/", "/B/", "/a/", "/A/x", "/A/"};
  SortFavoritesByName(l);
  // Byte order would put "/A/" and "/B/" in front of "/a/". Here the letters are compared without
  // case first, so both spellings of a folder stay together.
  EXPECT_EQ(l, (std::vector<std::string>{"/a/", "/A/", "/A/x", "/b/", "/B/"}));
}

TEST(NewFolder, NameCheckAndRefusalText) {
  for (const char* bad : {"", ".", ".."}) EXPECT_FALSE(NewFolderNameAccepted(bad)) << bad;
  EXPECT_TRUE(NewFolderNameAccepted("v1.2"));
  EXPECT_TRUE(NewFolderNameAccepted(std::string(255, 'x')));
  for (const char* bad : {"a/b", "a,b", "a;b", "a:b", "a\\b"}) EXPECT_FALSE(NewFolderNameAccepted(bad)) << bad;
  EXPECT_EQ(NewFolderRefusalText(),
            "フォルダ名には次の文字は使えません。 \n         \\ / , ; : * ? \" < > |");
}

}  // namespace
}  // namespace lm

namespace lm {
namespace {

TEST(Help, TopicMapping) {
  // Four cases give the low 16 bits as the topic, such as 0x50000 + 1001 giving 1001. The other
  // two are special: 0x20080 gives 0, not 128, and 0x40005 gives 128, not 5.
  struct Case {
    unsigned data, topic;
  } cases[] = {{0x20080, 0},       {0x50000 + 1001, 1001}, {0x40005, 128},
               {0x20000 + 211, 211}, {0x10000 + 32810, 32810}, {32865, 32865}};
  for (const auto& c : cases) EXPECT_EQ(HelpTopicOf(c.data), c.topic) << std::hex << c.data;
  EXPECT_EQ(HelpPagePath("/nowhere", 32810), "/nowhere/index.html");
}

}  // namespace
}  // namespace lm
