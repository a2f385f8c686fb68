// Damaged DXF files: truncations, bad numbers, missing EOF, huge counts and
// random damage are refused or read partly with a logged message; nothing
// crashes or runs away.  Also built under ASan/UBSan (test_formats_san).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/cad/formats/dxf_read_util.h"

namespace {

using dxftest::Binary;
using dxftest::Groups;
using dxftest::Join;
using dxftest::Reader;
using dxftest::Section;
using dxftest::Text;

// Feeds damaged DXF data to the reader and checks that it refuses the file or reads part of it
// within bounds. The sample, built once, is a small drawing with header, tables, one block and
// entities; tests encode it as text (mode 0) or binary (modes 1 and 2) and damage the bytes, or
// change a copy of its groups. A Reader then runs over the data, and its error code, logged
// messages and results are examined.
const Groups& Sample() {
  static const Groups g = Join(
      {Section("HEADER", {{9, "$ACADVER"}, {1, "AC1009"}, {9, "$EXTMIN"}, {10, "0"}, {20, "0"},
                          {9, "$EXTMAX"}, {10, "400"}, {20, "250"}, {9, "$DIMSCALE"}, {40, "2"}}),
       Section("TABLES", {{0, "TABLE"}, {2, "LTYPE"}, {0, "LTYPE"}, {2, "X"}, {73, "2"},
                          {49, "1"}, {49, "-1"}, {0, "ENDTAB"}, {0, "TABLE"}, {2, "LAYER"},
                          {0, "LAYER"}, {2, "A"}, {62, "1"}, {6, "X"}, {0, "ENDTAB"}}),
       Section("BLOCKS", {{0, "BLOCK"}, {2, "B"}, {10, "1"}, {20, "1"}, {0, "LINE"}, {8, "A"},
                          {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}, {0, "LWPOLYLINE"}, {8, "A"},
                          {90, "2"}, {10, "0"}, {20, "0"}, {42, "0.5"}, {10, "1"}, {20, "0"},
                          {0, "ENDBLK"}}),
       Section("ENTITIES", {{0, "LINE"}, {8, "A"}, {10, "0"}, {20, "0"}, {11, "5"}, {21, "5"}}),
       {{0, "EOF"}}});
  return g;
}

// Every cut before the end group: message 1 (the file ended inside).
TEST(DxfDamage, TruncationsLogMessageOne) {
  for (int mode : {0, 1, 2}) {
    const std::string full = mode == 0 ? Text(Sample()) : Binary(Sample(), mode);
    const std::size_t stop = full.size() - (mode == 0 ? 6 : 5);  // keeps "0\nEOF" whole
    // Cuts stay below stop, so at least seven bytes go from a text file and six from a binary one.
    // They start at 1, as an empty file is not part of this test.
    for (std::size_t cut = 1; cut < stop; cut += 3) {
      Reader r(full.substr(0, cut));
      r.Run();
      // For binary data either outcome will do, the logged message or a refusal, since a binary
      // file may be read as far as it goes. Text must be refused as well, which is checked below.
      const bool refused = r.ctx.error != 0 || !r.entities;
      EXPECT_TRUE(r.Count(1) >= 1 || refused) << "mode " << mode << " cut " << cut;
      if (mode == 0) {
        EXPECT_NE(r.ctx.error, 0) << "cut " << cut;
      }
    }
  }
}

TEST(DxfDamage, BadNumbersAndCodesAreReadAsZero) {
  // The values cover text that is no number, the words nan and inf, and exponents beyond a double,
  // whose largest value is about 1.8e308.
  const Groups g = Join({Section("HEADER", {{9, "$EXTMIN"}, {10, "x"}, {20, "1e99999"},
                                            {9, "$DIMSCALE"}, {40, "nan"}}),
                         Section("BLOCKS", {{0, "BLOCK"}, {2, "B"}, {10, "--"}, {20, "inf"},
                                            {0, "CIRCLE"}, {8, "0"}, {10, "1"}, {20, "1"},
                                            {40, "1e400"}, {0, "ENDBLK"}}),
                         Section("ENTITIES", {}), {{0, "EOF"}}});
  std::string text = Text(g);
  text.insert(0, "junk\nSECTION\n");  // a code line that is no number reads as 0
  Reader r(text);
  r.Run();
  EXPECT_EQ(r.ctx.error, 0);
  // An unusable $DIMSCALE must leave the scale at 1.
  EXPECT_EQ(r.ctx.importScale, 1.0);
  ASSERT_EQ(r.ctx.blocks.size(), 1u);
  // The circle's radius of 1e400 and the block's base point of inf must not reach the stored
  // figures as non-finite numbers.
  for (const std::string& line : r.BlockLines(0)) {
    EXPECT_EQ(line.find("inf"), std::string::npos);
    EXPECT_EQ(line.find("nan"), std::string::npos);
  }
}

TEST(DxfDamage, MissingEofRefusesATextFile) {
  Groups g = Sample();
  // Only the EOF group goes; the last section is still closed, so the missing end is the sole
  // damage.
  g.pop_back();
  Reader r(Text(g));
  r.Run();
  EXPECT_EQ(r.ctx.error, 1);
  EXPECT_EQ(r.Count(1), 1);
  // A binary file that ends without EOF is read.
  Reader b(Binary(g, 2));
  b.Run();
  EXPECT_EQ(b.ctx.error, 0);
  EXPECT_TRUE(b.entities);
  EXPECT_EQ(b.Count(1), 1);
}

TEST(DxfDamage, HugeCountsAreBounded) {
  // The line type claims two billion elements but lists three, and the first two lengths add up to
  // more than a double can hold. The polyline's count of 99999999999 does not fit in 32 bits, and
  // only one vertex follows.
  const Groups g = Join(
      {Section("TABLES", {{0, "TABLE"}, {2, "LTYPE"}, {0, "LTYPE"}, {2, "Y"}, {73, "2000000000"},
                          {49, "1e308"}, {49, "1e308"}, {49, "-1e-308"}, {0, "ENDTAB"}}),
       Section("BLOCKS", {{0, "BLOCK"}, {2, "B"}, {0, "LWPOLYLINE"}, {8, "0"},
                          {90, "99999999999"}, {10, "0"}, {20, "0"}, {0, "ENDBLK"}}),
       Section("ENTITIES", {}), {{0, "EOF"}}});
  Reader r(Text(g));
  r.Run();
  EXPECT_EQ(r.ctx.error, 0);
  ASSERT_EQ(r.options.undefinedLineTypes.size(), 1u);
  EXPECT_LE(r.options.undefinedLineTypes[0].elements, 1000);
  EXPECT_EQ(r.options.undefinedLineTypes[0].lineType, 14);
}

// Seeded random damage: bytes overwritten, dropped and repeated.
TEST(DxfDamage, RandomDamageNeverCrashes) {
  // The fixed seed makes every run repeat the same damage. It must not be zero, because the shifts
  // and exclusive ors below would then return zero for ever.
  std::uint64_t seed = 0x9E3779B97F4A7C15ull;
  auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
  };
  std::vector<std::string> bases{Text(Sample()), Binary(Sample(), 1), Binary(Sample(), 2)};
  const auto& dir = dxftest::CasesDir();
  // Without the generated files the test still runs on the three encodings of the sample.
  if (!dir.empty()) {
    bases.push_back(dxftest::ReadFile(dir / "r2000_bin.dxf"));
    bases.push_back(dxftest::ReadFile(dir / "r12.dxf"));
  }
  for (const std::string& base : bases) {
    // The number sequence runs on from round to round and base to base, so a failing round can be
    // repeated only after the draws before it.
    for (int round = 0; round < 150; ++round) {
      std::string data = base;
      const int edits = 1 + static_cast<int>(next() % 8);
      // An erase can empty the data, and the remainder by its size on the next line would then
      // divide by zero.
      for (int e = 0; e < edits && !data.empty(); ++e) {
        const std::size_t at = next() % data.size();
        switch (next() % 3) {
          case 0: data[at] = static_cast<char>(next()); break;
          case 1: data.erase(at, 1 + next() % 16); break;
          // The repeated piece is copied by substr before the insert, and substr stops at the end
          // of the data. With at most 8 edits of up to 64 bytes, a round adds 512 bytes at most.
          default: data.insert(at, data.substr(at, 1 + next() % 64)); break;
        }
      }
      Reader r(data);
      r.Run();
      // No result is compared; the round passes when the reader returns.
      SUCCEED();
    }
  }
}

}  // namespace
