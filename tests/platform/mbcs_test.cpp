// Double-byte character helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/mbcs.h"

TEST(Mbcs, ByteClasses) {
  struct Case {
    unsigned char c;
    bool lead;
    bool kana;
  };
  const Case cases[] = {
      {0x00, false, false}, {0x40, false, false}, {0x5C, false, false}, {0x7F, false, false},
      {0x80, false, false}, {0x81, true, false},  {0x9F, true, false},  {0xA0, false, false},
      {0xA1, false, true},  {0xB1, false, true},  {0xDF, false, true},  {0xE0, true, false},
      {0xEF, true, false},  {0xFC, true, false},  {0xFD, false, false}, {0xFF, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.c));
    EXPECT_EQ(cw::IsDBCSLeadByte(c.c), c.lead);
    EXPECT_EQ(cw::IsDBCSLeadByte(static_cast<char>(c.c)), c.lead);
    EXPECT_EQ(cw::IsKanaByte(c.c), c.kana);
    EXPECT_EQ(cw::IsKanaByte(static_cast<char>(c.c)), c.kana);
  }
  int leads = 0, kana = 0;
  for (int b = 0; b < 256; ++b) {
    leads += cw::IsDBCSLeadByte(static_cast<unsigned char>(b));
    kana += cw::IsKanaByte(static_cast<unsigned char>(b));
  }
  EXPECT_EQ(leads, 31 + 29);
  EXPECT_EQ(kana, 63);
}

// "aあｱ表x" : a(0) あ(1,2) ｱ(3) 表(4,5; trail 0x5C) x(6)
static const std::string kText = "a\x82\xA0\xB1\x95\x5Cx";

TEST(Mbcs, Stepping) {
  const std::size_t next[] = {1, 3, 3, 4, 6, 6, 7, 7, 7};
  const std::size_t prev[] = {0, 0, 1, 1, 3, 4, 4, 6, 6};
  for (std::size_t pos = 0; pos <= kText.size() + 1; ++pos) {
    SCOPED_TRACE(pos);
    EXPECT_EQ(cw::MbCharNext(kText, pos), next[pos]);
    EXPECT_EQ(cw::MbCharPrev(kText, pos), prev[pos]);
  }
  const bool trail[] = {false, false, true, false, false, true, false, false};
  for (std::size_t pos = 0; pos <= kText.size(); ++pos) {
    EXPECT_EQ(cw::MbIsTrailByte(kText, pos), trail[pos]) << pos;
  }
  EXPECT_EQ(cw::MbCharCount(kText), 5u);
  // Walking forward and back visits the same boundaries.
  std::vector<std::size_t> forward, backward;
  for (std::size_t p = 0; p < kText.size(); p = cw::MbCharNext(kText, p)) forward.push_back(p);
  for (std::size_t p = kText.size(); p > 0;) {
    p = cw::MbCharPrev(kText, p);
    backward.insert(backward.begin(), p);
  }
  EXPECT_EQ(forward, backward);
}

TEST(Mbcs, LoneLeadByteAtTheEnd) {
  const std::string s = "ab\x82";
  EXPECT_EQ(cw::MbCharLength(s, 2), 1u);
  EXPECT_EQ(cw::MbCharNext(s, 2), 3u);
  EXPECT_EQ(cw::MbCharCount(s), 3u);
  EXPECT_EQ(cw::MbSafeLength(s, 3), 3u);
  EXPECT_EQ(cw::MbSafeLength(s, 2), 2u);
  // A lead byte takes whatever byte follows it, even a line end.
  const std::string t = "\x82\n";
  EXPECT_EQ(cw::MbCharLength(t, 0), 2u);
}

TEST(Mbcs, Truncation) {
  // "漢字ab" and "aあい" in CP932.
  const std::string kanji =
      "\x8A\xBF\x8E\x9A"
      "ab";
  const std::string mixed = "a\x82\xA0\x82\xA2";
  struct Case {
    const std::string* text;
    std::size_t max;
    std::size_t expect;
  };
  const Case cases[] = {
      {&kanji, 0, 0}, {&kanji, 1, 0}, {&kanji, 2, 2},   {&kanji, 3, 2}, {&kanji, 4, 4},
      {&kanji, 5, 5}, {&kanji, 6, 6}, {&kanji, 100, 6}, {&mixed, 1, 1}, {&mixed, 2, 1},
      {&mixed, 3, 3}, {&mixed, 4, 3}, {&mixed, 5, 5},   {&kText, 3, 3}, {&kText, 4, 4},
      {&kText, 5, 4}, {&kText, 6, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(*c.text) + " max " + std::to_string(c.max));
    EXPECT_EQ(cw::MbSafeLength(*c.text, c.max), c.expect);
    EXPECT_EQ(cw::MbTruncate(*c.text, c.max), c.text->substr(0, c.expect));
  }
}

TEST(Mbcs, CopyToFixedField) {
  struct Field {
    char name[9];
    char guard[4];
  };
  struct Case {
    std::string text;
    std::string stored;
  };
  const Case cases[] = {
      {"", ""},
      {"LAYER", "LAYER"},
      {"12345678", "12345678"},
      {"123456789", "12345678"},
      {"1234567\x82\xA0", "1234567"},  // would cut あ: dropped whole
      {"\x8A\xBF\x8E\x9A\x8A\xBF\x8E\x9A\x8A\xBF", "\x8A\xBF\x8E\x9A\x8A\xBF\x8E\x9A"},
      {"\xB1\xB2\xB3\xB4\xB5\xB6\xB7\xB8\xB9", "\xB1\xB2\xB3\xB4\xB5\xB6\xB7\xB8"},  // kana
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Field f;
    std::memset(&f, 0x55, sizeof f);
    const std::size_t n = cw::MbCopyToField(f.name, c.text);
    EXPECT_EQ(n, c.stored.size());
    EXPECT_EQ(std::string(f.name), c.stored);
    for (std::size_t i = n; i < sizeof f.name; ++i) EXPECT_EQ(f.name[i], '\0');
    for (char g : f.guard) EXPECT_EQ(g, 0x55);
  }
  char one[1] = {'x'};
  EXPECT_EQ(cw::MbCopyToField(one, "abc"), 0u);
  EXPECT_EQ(one[0], '\0');
  EXPECT_EQ(cw::MbCopyToField(nullptr, 0, "abc"), 0u);
}
