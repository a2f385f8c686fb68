// The DXF writer's group encoding: real texts by the number of decimals,
// the "%3d" / "%6d" lines of text output, the byte layout of binary groups.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cad/formats/dxf/dxf_write_groups.h"

namespace {

// Runs f on a writer whose sink collects the bytes in a string. Flush comes before the return
// because the writer may still hold groups that have not reached the sink.
std::string Encode(bool binary, int decimals, const std::function<void(tv::DxfGroupWriter&)>& f) {
  std::string out;
  tv::DxfGroupWriter g(
      [&out](const char* p, std::size_t n) {
        out.append(p, n);
        return true;
      },
      binary, decimals);
  f(g);
  EXPECT_TRUE(g.Flush());
  return out;
}

TEST(DxfWriteGroups, RealTexts) {
  // Trailing zeros go, but those of a whole number such as 100 stay. Ties round to the even digit
  // (12.5 gives 12, 13.5 gives 14), a tiny negative value gives "0" and not "-0", and large values
  // get no exponent.
  struct Case {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {12.5, 4, "12.5"},   {3, 4, "3"},         {0.00001, 4, "0"},      {-0.00001, 4, "0"},
      {12.5, 0, "12"},     {13.5, 0, "14"},     {100, 0, "100"},        {1.23456789, 4, "1.2346"},
      {-7.25, 2, "-7.25"}, {10, 16, "10"},      {0.1, 1, "0.1"},        {1e20, 2, "100000000000000000000"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.text, tv::DxfFormatReal(c.value, c.decimals)) << c.value << " / " << c.decimals;
}

TEST(DxfWriteGroups, TextLines) {
  // Codes are padded to three columns and integers to six, while a four-digit code simply takes
  // more room. A CR and an LF inside a string each become a space, since a real line break would
  // upset the alternation of code and value lines. The sentinel belongs to binary output and
  // writes nothing here.
  struct Case {
    std::function<void(tv::DxfGroupWriter&)> write;
    const char* bytes;
  } cases[] = {
      {[](tv::DxfGroupWriter& g) { g.Int(70, 1); }, " 70\r\n     1\r\n"},
      {[](tv::DxfGroupWriter& g) { g.Int(62, -7); }, " 62\r\n    -7\r\n"},
      {[](tv::DxfGroupWriter& g) { g.Str(0, "LINE"); }, "  0\r\nLINE\r\n"},
      {[](tv::DxfGroupWriter& g) { g.Real(10, 2.5); }, " 10\r\n2.5\r\n"},
      {[](tv::DxfGroupWriter& g) { g.Real(40, 12.0); }, " 40\r\n12\r\n"},
      {[](tv::DxfGroupWriter& g) { g.Int(1071, 3); }, "1071\r\n     3\r\n"},
      {[](tv::DxfGroupWriter& g) { g.Str(1, "a\r\nb"); }, "  1\r\na  b\r\n"},
      {[](tv::DxfGroupWriter& g) { g.Sentinel(); }, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.bytes, Encode(false, 4, c.write));
}

TEST(DxfWriteGroups, BinaryGroupSizes) {
  using Bytes = std::vector<unsigned char>;
  double one = 1.0;
  // One byte of group code followed by the eight bytes of the double, copied from memory as the
  // machine holds it.
  Bytes real(1 + 8);
  real[0] = 10;
  std::memcpy(real.data() + 1, &one, 8);
  // The code decides the size of the value: 70 and 62 take two bytes, 90 and 1071 take four, low
  // byte first. A code too large for one byte is written as 0xFF and two bytes, so 1071 = 0x042F
  // becomes FF 2F 04. Strings end with a zero byte.
  struct Case {
    std::function<void(tv::DxfGroupWriter&)> write;
    Bytes bytes;
  } cases[] = {
      {[](tv::DxfGroupWriter& g) { g.Int(70, 5); }, {70, 5, 0}},
      {[](tv::DxfGroupWriter& g) { g.Int(62, -1); }, {62, 0xFF, 0xFF}},
      {[](tv::DxfGroupWriter& g) { g.Int(90, 5); }, {90, 5, 0, 0, 0}},
      {[](tv::DxfGroupWriter& g) { g.Int(1071, 7); }, {0xFF, 0x2F, 0x04, 7, 0, 0, 0}},
      {[](tv::DxfGroupWriter& g) { g.Str(0, "AB"); }, {0, 'A', 'B', 0}},
      {[](tv::DxfGroupWriter& g) { g.Real(10, 1.0); }, real},
  };
  for (const Case& c : cases) {
    const std::string s = Encode(true, 4, c.write);
    EXPECT_EQ(c.bytes, Bytes(s.begin(), s.end()));
  }
  const std::string sentinel = Encode(true, 4, [](tv::DxfGroupWriter& g) { g.Sentinel(); });
  // 18 characters, CR LF, 0x1A and a closing zero byte make 22.
  ASSERT_EQ(22u, sentinel.size());
  EXPECT_EQ(std::string("AutoCAD Binary DXF\r\n\x1a", 21) + '\0', sentinel);
}

TEST(DxfWriteGroups, ARefusingSinkFailsTheWriter) {
  tv::DxfGroupWriter g([](const char*, std::size_t) { return false; }, false, 4);
  g.Str(0, "SECTION");
  // Str reports nothing itself, so a refusal by the sink shows in the result of Flush and in
  // Failed.
  EXPECT_FALSE(g.Flush());
  EXPECT_TRUE(g.Failed());
}

}  // namespace
