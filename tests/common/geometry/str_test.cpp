/*
 * Checks the C string helpers: splitting tokens in place, comparing with null allowed, spotting
 * Japanese bytes, guessing an encoding, and looking up names by index. Tables give raw bytes as
 * hex escapes wherever the exact byte matters. Convert builds the other expected bytes from UTF-8
 * literals, so the encoding tests and the toolbar names depend on iconv. The tests share no state
 * and can run in any order.
 */
#include "common/geometry/str.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Converts UTF-8 text to another encoding with glibc iconv.
std::string Convert(const std::string& utf8, const char* to) {
  iconv_t cd = iconv_open(to, "UTF-8");
  // iconv_open reports failure as -1 cast to the handle type, not as null. ADD_FAILURE does not
  // leave the function, so an empty string is returned.
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv cannot convert to " << to;
    return {};
  }
  std::string in = utf8;
  // The buffer never grows: four bytes for each input byte, and 16 more for escape sequences,
  // which even an empty input may need.
  std::vector<char> out(in.size() * 4 + 16);
  char* inp = in.data();
  size_t inLeft = in.size();
  char* outp = out.data();
  size_t outLeft = out.size();
  // iconv moves outp forward as it writes, so the converted length is its distance from
  // out.data(). A result other than -1 is success, even when nonzero.
  size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
  // Flush the shift state (ISO-2022-JP returns to ASCII at the end).
  if (r != static_cast<size_t>(-1)) r = iconv(cd, nullptr, nullptr, &outp, &outLeft);
  iconv_close(cd);
  EXPECT_NE(r, static_cast<size_t>(-1)) << "iconv to " << to << " failed: " << std::strerror(errno);
  return std::string(out.data(), static_cast<size_t>(outp - out.data()));
}

}  // namespace

TEST(Str, NextToken) {
  // The tokenizer writes NULs into its text, so the inputs are writable arrays rather than
  // pointers to literals.
  char text[] = "  ab cd";
  char* resume = nullptr;
  char* token = StrNextToken(text, &resume);
  ASSERT_NE(token, nullptr);
  EXPECT_STREQ(token, "ab");
  EXPECT_STREQ(resume, "cd");
  // The resume pointer serves as input and output at once; it must be read before it is
  // overwritten.
  token = StrNextToken(resume, &resume);
  ASSERT_NE(token, nullptr);
  EXPECT_STREQ(token, "cd");
  EXPECT_EQ(*resume, '\0');
  EXPECT_EQ(StrNextToken(resume, &resume), nullptr);

  // A newline ends the whole scan, unlike a blank: resume stays on the NUL at index 2 instead of
  // moving past it, so "xy" is not reached.
  char line[] = "ab\nxy";
  token = StrNextToken(line, &resume);
  ASSERT_NE(token, nullptr);
  EXPECT_STREQ(token, "ab");
  EXPECT_EQ(resume, line + 2);  // on the NUL that replaced the newline
  EXPECT_EQ(StrNextToken(resume, &resume), nullptr);

  char tabs[] = "\t x\ty z";
  token = StrNextToken(tabs, &resume);
  EXPECT_STREQ(token, "x");
  EXPECT_STREQ(resume, "y z");

  char empty[] = "";
  EXPECT_EQ(StrNextToken(empty, &resume), nullptr);
  char blanks[] = " \t ";
  EXPECT_EQ(StrNextToken(blanks, &resume), nullptr);
  EXPECT_EQ(StrNextToken(nullptr, &resume), nullptr);
  // A caller that wants just the first token may pass null for resume.
  char noResume[] = "k";
  EXPECT_STREQ(StrNextToken(noResume, nullptr), "k");
}

TEST(Str, EqualAndPrefix) {
  struct Case {
    const char* a;
    const char* b;
    // Compared by value, so the helpers must return exactly 0 or 1. Null and "" are not equal, yet
    // null acts as empty for prefixes: {"", nullptr} gives 0 and 1.
    int equal;
    int prefix;
  } cases[] = {
      {"abc", "abc", 1, 1},
      {"abc", "ABC", 0, 0},
      {"ab", "abc", 0, 1},
      {"abc", "ab", 0, 0},
      {"", "abc", 0, 1},
      {"", "", 1, 1},
      {"x", "", 0, 0},
      {"", nullptr, 0, 1},
      {"a", nullptr, 0, 0},
      {nullptr, nullptr, 1, 1},
      {"\x95\x57", "\x95\x57\x8F\x80", 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StrEqual(c.a, c.b), c.equal)
        << (c.a ? c.a : "(null)") << " / " << (c.b ? c.b : "(null)");
    EXPECT_EQ(StrIsPrefix(c.a, c.b), c.prefix)
        << (c.a ? c.a : "(null)") << " / " << (c.b ? c.b : "(null)");
  }
}

TEST(Str, DoubleByteAndKana) {
  struct Case {
    const char* text;
    int doubleByte;
    // Also 1 wherever doubleByte is. The last row holds bytes just outside the ranges: 0x80 lies
    // below the first lead byte 0x81, 0xA0 below the kana start 0xA1, and 0xFD above the last lead
    // byte 0xFC.
    int kanaOrDoubleByte;
  } cases[] = {
      {"abc", 0, 0},
      {"", 0, 0},
      {"\x82\xA0", 1, 1},  // hiragana a
      {"x\xE0\x40", 1, 1},  // lead byte 0xE0
      {"\xCA\xB6\xDE\xB7", 0, 1},  // half-width katakana
      {"\xA1", 0, 1},  // half-width punctuation
      {"\xA0\xFD\xFE\xFF\x80", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StrHasDoubleByte(c.text), c.doubleByte) << c.text;
    EXPECT_EQ(StrHasKanaOrDoubleByte(c.text), c.kanaOrDoubleByte) << c.text;
  }
  EXPECT_EQ(StrHasDoubleByte(nullptr), 0);
}

TEST(Str, DetectEncodingOfConvertedJapaneseText) {
  const std::string japanese = "図面のテキスト、日本語で書いた。";
  struct Case {
    const char* encoding;
    int expected;
  } cases[] = {
      {"CP932", STR_ENCODING_SJIS},
      {"EUC-JP", STR_ENCODING_EUC},
      {"ISO-2022-JP", STR_ENCODING_JIS},
      {"UTF-8", STR_ENCODING_UTF8},
  };
  for (const Case& c : cases) {
    // The ASCII start makes the detector pass over undecided bytes before it meets the Japanese
    // ones.
    std::string bytes = Convert("abc 12 " + japanese, c.encoding);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(StrDetectEncoding(bytes.c_str()), c.expected) << c.encoding;
  }
  EXPECT_EQ(StrDetectEncoding("plain ASCII text 123"), STR_ENCODING_PLAIN);
}

TEST(Str, DetectEncodingRules) {
  struct Case {
    const char* text;
    // Undecided bytes leave the search open: four katakana letters alone give PLAIN, but followed
    // by 0x82 0xA0 they give SJIS.
    int expected;
  } cases[] = {
      {"", STR_ENCODING_PLAIN},
      {"\x1B$B", STR_ENCODING_JIS},
      {"\x1B(B", STR_ENCODING_PLAIN},
      {"a\x81\x40", STR_ENCODING_SJIS},
      {"\x9F", STR_ENCODING_SJIS},
      {"\xCA\xB6\xDE\xB7", STR_ENCODING_PLAIN},  // half-width katakana letters decide nothing
      {"\xCA\xB6\xDE\xB7\x82\xA0", STR_ENCODING_SJIS},
      {"\xE3\x81\x82", STR_ENCODING_UTF8},
      {"\xF0\x9F\x98\x80", STR_ENCODING_UTF8},
      {"\xE3\x81", STR_ENCODING_SJIS},  // cut UTF-8: the next byte is 0x81 (<= 0xA0)
      {"\xE3", STR_ENCODING_SJIS},  // lead byte at the end: the next byte is NUL
      {"\xA4\xA2", STR_ENCODING_EUC},  // EUC hiragana a
      {"\xA1", STR_ENCODING_EUC},  // katakana punctuation is decisive
      // 0xEA has no UTF-8 trail and is followed by 0xA4 (> 0xA0): not
      // decisive; 0xA4 is 0xA1-0xDF but no katakana letter: EUC.
      {"\xEA\xA4", STR_ENCODING_EUC},
      {"\xFC\xFC", STR_ENCODING_SJIS},  // the second 0xFC is followed by the NUL
      {"\xFC\x40", STR_ENCODING_SJIS},
      {"\x80", STR_ENCODING_SJIS},
  };
  for (const Case& c : cases) {
    // The rows are mostly not valid UTF-8, so the trace prints them through PrintToString, which
    // escapes such bytes.
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(StrDetectEncoding(c.text), c.expected);
  }
  EXPECT_EQ(StrDetectEncoding(nullptr), STR_ENCODING_PLAIN);
}

TEST(Str, CheckUtf8Trail) {
  // The count is the number of trail bytes after the lead, each within 0x80-0xBF. 0xC0 below is
  // one past that range, and a count of 0 succeeds without looking at any.
  EXPECT_EQ(StrCheckUtf8Trail("\xE3\x81\x82", 2), 1);
  EXPECT_EQ(StrCheckUtf8Trail("\xE3\x81", 2), 0);  // stops at the NUL
  EXPECT_EQ(StrCheckUtf8Trail("\xE3\x81\xC0", 2), 0);
  EXPECT_EQ(StrCheckUtf8Trail("\xC3\xBF", 1), 1);
  EXPECT_EQ(StrCheckUtf8Trail("x", 0), 1);
  EXPECT_EQ(StrCheckUtf8Trail(nullptr, 1), 0);
}

TEST(Str, UnitAndToolBarNames) {
  const char* const units[] = {"mm", "cm", "m", "km"};
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(GetUnitName(i), units[i]);
  // An index outside the table gives "", not null; EXPECT_STREQ tells the two apart.
  EXPECT_STREQ(GetUnitName(4), "");
  EXPECT_STREQ(GetUnitName(-1), "");

  // The names come back as CP932 bytes, so these UTF-8 literals are converted before comparing.
  // Their order is the index order.
  const char* const bars[] = {"標準", "図形選択", "レイヤグループ", "レイヤ", "表示", "測定"};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(std::string(GetToolBarName(i)), Convert(bars[i], "CP932")) << i;
  EXPECT_STREQ(GetToolBarName(6), "");
  EXPECT_STREQ(GetToolBarName(-1), "");
}
