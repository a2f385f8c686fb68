/*
 * Writes byte strings to numbered files in a temporary folder and reads them back through CFileA.
 * The line tests pin both the text and the returned count, since the count, not an empty text,
 * tells a caller when to stop. The last test walks one byte layout in order, so each read depends
 * on the position the previous one left.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "browser/preview/pv_filea.h"
#include "platform/temp_dir.h"

namespace lm {
namespace {

class PvFileA : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.Create("pvfilea")); }
  void Open(CFileA& f, const std::string& bytes) {
    const auto p = dir.Path() / ("f" + std::to_string(++n));
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // Open. Binary mode keeps CR and LF as given.
    std::ofstream(p, std::ios::binary) << bytes;
    ASSERT_TRUE(f.Open(p, cw::CFile::modeRead | cw::CFile::shareDenyWrite));
  }
  std::vector<std::pair<unsigned, std::string>> Lines(const std::string& bytes, unsigned max = 100) {
    CFileA f;
    Open(f, bytes);
    std::vector<std::pair<unsigned, std::string>> out;
    std::string buf(max + 1, '\0');
    for (int k = 0; k < 20; ++k) {
      const unsigned r = f.ReadLine(buf.data(), max);
      out.emplace_back(r, buf.c_str());
      if (r == 0) break;
    }
    return out;
  }
  cw::TempDir dir;
  int n = 0;
};

using L = std::vector<std::pair<unsigned, std::string>>;

TEST_F(PvFileA, ReadLineTable) {
  EXPECT_EQ(Lines("ab\r\n\r\ncd\r\n"), (L{{2, "ab"}, {1, ""}, {3, "cd"}, {1, ""}, {0, ""}}));
  // The count can exceed the text: the blank line gets no entry of its own, and "cd" returns 3.
  EXPECT_EQ(Lines("ab\n\ncd\n"), (L{{2, "ab"}, {3, "cd"}, {0, ""}}));
  EXPECT_EQ(Lines("ab\ncdef"), (L{{2, "ab"}, {4, "cdef"}, {0, ""}}));
  EXPECT_EQ(Lines("abcdefgh", 6), (L{{6, "abcdef"}, {2, "gh"}, {0, ""}}));
}

TEST_F(PvFileA, ReadLineNLDropsOnlyTheFeedOfAPair) {
  CFileA f;
  Open(f, "x\r\ny\n\nz\r");
  char buf[64];
  EXPECT_EQ(f.ReadLineNL(buf, 60), 1u);
  EXPECT_STREQ(buf, "x\n");
  EXPECT_EQ(f.ReadLineNL(buf, 60), 2u);
  EXPECT_STREQ(buf, "y\n");
  EXPECT_EQ(f.ReadLineNL(buf, 60), 1u);  // an empty line
  EXPECT_STREQ(buf, "\n");
  EXPECT_EQ(f.ReadLineNL(buf, 60), 1u);
  EXPECT_STREQ(buf, "z\n");
  EXPECT_EQ(f.ReadLineNL(buf, 60), 0u);  // the final CR is not read twice
  EXPECT_STREQ(buf, "\n");
}

TEST_F(PvFileA, NumbersSeeksAndStrings) {
  CFileA f;
  // ABCD lies at offset 8 + 14 = 22. The counted string's length 3 includes its NUL.
  std::string bytes = std::string("\x12\x34\x12\x34\x01\x02\x03\x04", 8) + std::string(14, 'x') + "ABCD" +
                      std::string("\x03\x00" "ab\0", 5) + "\x07";
  Open(f, bytes);
  EXPECT_EQ(f.ReadWordBE(), 0x1234);
  EXPECT_EQ(f.ReadWordLE(), 0x3412);
  EXPECT_EQ(f.ReadDWord(true), 0x04030201u);
  f.SeekTo(22);
  char four[4];
  ASSERT_EQ(f.ReadBytes(four, 4), 4u);
  EXPECT_EQ(std::string(four, 4), "ABCD");
  EXPECT_EQ(FileReadCountedString(f), "ab");
  EXPECT_EQ(f.ReadWordLE(), 0xFFFF);  // one byte left: all bits, and the byte is gone
  EXPECT_EQ(f.Skip(5), 0u);
  f.Rewind();
  EXPECT_EQ(f.ReadWordBE(), 0x1234);
}

}  // namespace
}  // namespace lm
