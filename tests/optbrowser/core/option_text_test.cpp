// Lossless decoding of option files and the line sources.

#include "optbrowser/core/option_text.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/cp932.h"

namespace orvix {
namespace {

// Checks that option files decode to UTF-8 text and encode back to the same bytes, even where the
// bytes are no valid characters. The line-end style and the end-of-file mark travel beside the
// text in OptionText, so edited text can be written in the file's own form. The later tests cover
// cutting lines to a byte limit and splitting text into lines.
struct RoundTrip {
  const char* name;
  std::string bytes;
};

TEST(OptionText, RoundTripIsByteExact) {
  const std::string maru = "\x87\x40";  // ①
  const std::string taka = "\xFB\xFC";  // 髙 (IBM extension row)
  // The same character has two codes. Both must come back unchanged, so the decoded text has to
  // keep them apart.
  const std::string takaNec = "\xEE\xE0";  // 髙 (NEC-selected row)
  const std::string wave = "\x81\x60";  // wave dash
  const std::vector<RoundTrip> cases = {
      {"crlf", "# 建具\r\n3\r\n999\r\n"},
      {"lf", "# title\n3\n999\n"},
      {"no final line end", "3\r\n999\r\n1 name"},
      {"eof mark", "3\r\n999\r\n\x1A"},
      {"eof mark without line end", "3\r\n999\x1A"},
      {"invalid pair",
       "a\x81\x20"
       "b\r\n"},
      {"lead byte at end", "abc\x82"},
      {"single bytes without character", "\x80\xA0\xFD\xFE\xFF\r\n"},
      {"circled one", maru + "\r\n"},
      {"taka", taka + takaNec + "\r\n"},
      {"wave dash", wave + "\r\n"},
      {"half-width kana", "\xB1\xB2\xDF\r\n"},
      {"mixed line ends", "a\r\nb\nc\r\n"},
      {"lone cr", "a\rb\r\n\r\r\n"},
      {"nul byte", std::string("a\0b\r\n", 5)},
      {"user area", "\xF0\x40\xF9\xFC\r\n"},
      {"empty", ""},
      {"only eof mark", "\x1A"},
  };
  for (const RoundTrip& c : cases) {
    const OptionText t = DecodeOptionText(c.bytes);
    EXPECT_EQ(EncodeOptionText(t), c.bytes) << c.name;
  }
}

TEST(OptionText, DecodesCharactersAndKeepsLineEndStyle) {
  OptionText t = DecodeOptionText("\x87\x40\x81\x60\r\n\xFB\xFC\r\n");
  EXPECT_EQ(t.lineEnd, LineEnd::CrLf);
  EXPECT_EQ(t.utf8, "①\xEF\xBD\x9E\n髙\n");  // wave dash as CP932 maps it (U+FF5E)
  EXPECT_FALSE(t.eofMark);
  t = DecodeOptionText("a\nb\x1A");
  EXPECT_EQ(t.lineEnd, LineEnd::Lf);
  EXPECT_EQ(t.utf8, "a\nb");
  EXPECT_TRUE(t.eofMark);
}

TEST(OptionText, EditedTextEncodesWithTheFileLineEnd) {
  OptionText t = DecodeOptionText("1\r\n");
  // The editor side uses a bare line feed; encoding turns it into CR LF because the decoded file
  // had that style.
  t.utf8 += "髙\n";
  EXPECT_EQ(EncodeOptionText(t), "1\r\n\xFB\xFC\r\n");
  // Characters the system encoder writes although no code reads back as them.
  EXPECT_EQ(EncodeCp932Lossless("〜‖"), "\x81\x60\x81\x61");
  std::size_t replaced = 0;
  // Four UTF-8 bytes form one character, so one question mark is written and one replacement
  // counted.
  EXPECT_EQ(EncodeCp932Lossless("a\xF0\x9F\x98\x80", &replaced), "a?");  // emoji
  EXPECT_EQ(replaced, 1u);
}

TEST(OptionText, RandomBytesRoundTrip) {
  // The fixed seed gives the same byte strings on every run, so a failure can be repeated.
  std::mt19937 rng(4711);
  for (int n = 0; n < 300; ++n) {
    std::string bytes(static_cast<std::size_t>(rng() % 200), '\0');
    for (char& c : bytes) c = static_cast<char>(rng() & 0xFF);
    ASSERT_EQ(EncodeOptionText(DecodeOptionText(bytes)), bytes);
    ASSERT_EQ(EncodeCp932Lossless(DecodeCp932Lossless(bytes)), bytes);
  }
}

TEST(OptionText, LinesCutWithoutSplittingACharacter) {
  std::string longLine(254, 'a');
  longLine += "\x8c\x9a";  // a double-byte character across byte 255
  longLine += "zz";
  VectorLineSource src({"first", longLine});
  EXPECT_EQ(src.LineCount(), 2);
  // The line has 254 + 2 + 2 = 258 bytes. The grid limit falls inside the pair, so the whole pair
  // is dropped; the drag limit takes the full line.
  EXPECT_EQ(src.Line(1, kGridLineBytes).size(), 254u);
  EXPECT_EQ(src.Line(1, kDragLineBytes).size(), 258u);
  EXPECT_EQ(src.Line(5, 255), "");
  EXPECT_EQ(src.Line(-1, 255), "");
}

TEST(OptionText, EditorLines) {
  EXPECT_EQ(Cp932LineOfUtf8("1 ドア", 255), "1 \x83\x68\x83\x41");
  // The limit counts CP932 bytes, not UTF-8 bytes: two for "1 " and two for each kana. A limit of
  // 4 keeps one kana, and 3 keeps none.
  EXPECT_EQ(Cp932LineOfUtf8("1 ドア", 4), "1 \x83\x68");
  EXPECT_EQ(Cp932LineOfUtf8("1 ドア", 3), "1 ");
  EXPECT_EQ(Cp932LineOfUtf8("a\r", 255), "a");
}

TEST(OptionText, SplitLines) {
  using V = std::vector<std::string>;
  // An empty line in the middle is kept, but a final line end or end-of-file mark adds no further
  // line.
  EXPECT_EQ(SplitCp932Lines("a\r\nb\n\r\nc"), (V{"a", "b", "", "c"}));
  EXPECT_EQ(SplitCp932Lines("a\r\n"), (V{"a"}));
  EXPECT_EQ(SplitCp932Lines("a\r\n\x1A"), (V{"a"}));
  EXPECT_EQ(SplitCp932Lines(""), V{});
  EXPECT_EQ(LinesOfText(DecodeOptionText("x\r\n\x87\x40\r\n")), (V{"x", "\x87\x40"}));
  // With mixed line ends, no CR may remain at the end of a line.
  EXPECT_EQ(LinesOfText(DecodeOptionText("x\r\ny\n")), (V{"x", "y"}));
}

}  // namespace
}  // namespace orvix
