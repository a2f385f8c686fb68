// CP932 <-> UTF-8 conversion.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/cp932.h"

namespace {

// True when s is well-formed UTF-8 (no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t len;
    unsigned lo = 0x80, hi = 0xBF;
    if (c < 0x80) {
      len = 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const unsigned char t = static_cast<unsigned char>(s[i + k]);
      if (k == 1 ? (t < lo || t > hi) : (t < 0x80 || t > 0xBF)) return false;
    }
    i += len;
  }
  return true;
}

struct Pair {
  const char* utf8;
  const char* cp932;
};

}  // namespace

TEST(Cp932, KnownCharacters) {
  const Pair cases[] = {
      {"", ""},
      {"abc 123", "abc 123"},
      {"\\~", "\x5C\x7E"},  // backslash and tilde stay ASCII
      {"あ", "\x82\xA0"},
      {"日本語", "\x93\xFA\x96\x7B\x8C\xEA"},
      {"ｱｶﾞ", "\xB1\xB6\xDE"},  // half-width kana, one byte each
      {"｡ﾟ", "\xA1\xDF"},  // ends of the kana range
      {"①", "\x87\x40"},  // NEC row 13
      {"㈱", "\x87\x8A"},
      {"髙", "\xFB\xFC"},  // IBM extension
      {"―", "\x81\x5C"},  // 0x5C as a trail byte
      {"ソ表", "\x83\x5C\x95\x5C"},
      {"～", "\x81\x60"},
      {"\xEE\x80\x80", "\xF0\x40"},  // user-defined area
  };
  for (const Pair& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(cw::Utf8ToCp932(c.utf8), c.cp932);
    EXPECT_EQ(cw::Cp932ToUtf8(c.cp932), c.utf8);
  }
  // NUL bytes pass both ways.
  const std::string with_nul("a\0b", 3);
  EXPECT_EQ(cw::Utf8ToCp932(with_nul), with_nul);
  EXPECT_EQ(cw::Cp932ToUtf8(with_nul), with_nul);
}

TEST(Cp932, JapaneseTextRoundTrips) {
  const std::string texts[] = {
      "図面ファイル（*.jww）を開きます。",
      "ｶﾀｶﾅ と カタカナ と ①②③ ㈱ ㍑ 髙橋 﨑 ⅰⅱ Ⅰ № ∵",
      "寸法値 1,234.5mm  ／  角度 45°",
      "画層名\t[0-1]\r\n次の行",
  };
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    std::size_t replaced = 99;
    const std::string cp = cw::Utf8ToCp932(t, &replaced);
    EXPECT_EQ(replaced, 0u);
    const std::string back = cw::Cp932ToUtf8(cp, &replaced);
    EXPECT_EQ(replaced, 0u);
    EXPECT_EQ(back, t);
  }
}

TEST(Cp932, EncodingReplacesWhatCp932Lacks) {
  struct Case {
    std::string utf8;
    std::string cp932;
    std::size_t replaced;
  };
  const Case cases[] = {
      {"€", "?", 1},
      {"é", "?", 1},
      {"a😀b", "a?b", 1},  // four-byte character: one '?'
      {"한국", "??", 2},
      {"\xFF", "?", 1},  // not UTF-8 at all
      {"a\xE3\x81", "a??", 2},  // cut short: one '?' per byte
      {"\xC0\xAF", "??", 2},  // overlong form
      {"\xED\xA0\x80", "???", 3},  // surrogate
      {"\x80x", "?x", 1},  // stray continuation byte
      {"あ\xF5い", "\x82\xA0?\x82\xA2", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    std::size_t replaced = 0;
    EXPECT_EQ(cw::Utf8ToCp932(c.utf8, &replaced), c.cp932);
    EXPECT_EQ(replaced, c.replaced);
  }
}

TEST(Cp932, DecodingReplacesInvalidBytes) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string cp932;
    std::string utf8;
    std::size_t replaced;
  };
  const Case cases[] = {
      {"\x80", fffd, 1},
      {"\xA0", fffd, 1},
      {"\xFD\xFE\xFF", fffd + fffd + fffd, 3},
      {"a\x82", "a" + fffd, 1},  // lead byte at the end
      {"\x82\r\n", fffd + "\r\n", 1},  // the line end survives
      {"\x82 a", fffd + " a", 1},  // ASCII after a broken lead byte
      {"\x81\xAD"
       "b",
       fffd + "b", 1},  // unassigned pair: one replacement
      {"\x85\x40\x82\xA0", fffd + "あ", 1},  // unassigned row
      {"\x82\x7F", fffd + "\x7F", 1},  // 0x7F is never a trail byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.cp932));
    std::size_t replaced = 0;
    EXPECT_EQ(cw::Cp932ToUtf8(c.cp932, &replaced), c.utf8);
    EXPECT_EQ(replaced, c.replaced);
  }
}

// Every byte pair decodes to valid UTF-8, and every decodable pair comes back
// to the same UTF-8 after a round through CP932 (pairs with duplicates, such
// as the NEC-selected IBM rows, may come back as the other code).
TEST(Cp932, EveryDoubleByteCodeIsStable) {
  int decodable = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead > 0x9F && lead < 0xE0) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
      std::size_t replaced = 0;
      const std::string u = cw::Cp932ToUtf8(bytes, &replaced);
      ASSERT_TRUE(IsValidUtf8(u));
      if (replaced != 0) {
        EXPECT_EQ(u, "\xEF\xBF\xBD");
        continue;
      }
      ++decodable;
      const std::string again = cw::Utf8ToCp932(u, &replaced);
      EXPECT_EQ(replaced, 0u) << lead << " " << trail;
      EXPECT_EQ(again.size(), 2u);
      EXPECT_EQ(cw::Cp932ToUtf8(again), u);
    }
  }
  // JIS X 0208 with the NEC and IBM extensions and the user-defined area.
  EXPECT_GT(decodable, 9000);
}

TEST(Cp932, RandomInputNeverFails) {
  std::mt19937 rng(932);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(0, 64);
  for (int round = 0; round < 3000; ++round) {
    std::string s(static_cast<std::size_t>(length(rng)), '\0');
    for (char& c : s) c = static_cast<char>(byte(rng));
    const std::string u = cw::Cp932ToUtf8(s);
    EXPECT_TRUE(IsValidUtf8(u));
    const std::string b = cw::Utf8ToCp932(s);  // random bytes as UTF-8
    EXPECT_LE(b.size(), s.size());
    EXPECT_EQ(cw::Utf8ToCp932(u).size() > 0, !s.empty());
  }
}

TEST(Cp932, LongTextConverts) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "漢字ｶﾅabc①";
  const std::string cp = cw::Utf8ToCp932(text);
  EXPECT_EQ(cp.size(), 20000u * (4 + 2 + 3 + 2));
  EXPECT_EQ(cw::Cp932ToUtf8(cp), text);
}
