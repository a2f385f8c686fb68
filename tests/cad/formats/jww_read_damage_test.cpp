// Damaged JWW files: cut short, bytes changed at random.  Each is read or
// refused with a message; nothing crashes and no folder is left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

#include "cad/formats/jww/jww_read.h"
#include "platform/temp_dir.h"
#include "tests/cad/formats/jww_read_util.h"

namespace tv::jww {
namespace {

std::vector<std::uint8_t> Bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::filesystem::path RealFile(const char* name) {
  return std::filesystem::path(CW_TESTDATA_DIR) / "jww" / name;
}

// A real file cut at every kilobyte is refused every time, with a message.
TEST(JwwReadDamage, TruncationAtEveryKilobyte) {
  if (!std::filesystem::exists(RealFile("Test2.jww"))) GTEST_SKIP() << "no test drawings";
  for (const char* name : {"木造平面例.jww", "blocks/3blocks.jww"}) {
    const std::vector<std::uint8_t> data = Bytes(RealFile(name));
    ASSERT_GT(data.size(), 4096u) << name;
    for (std::size_t cut = 0; cut < data.size(); cut += 1024) {
      JwwFile f;
      const JwwReadResult r = ReadJwwBytes(data.data(), cut, JwwMode::Drawing, f, name);
      EXPECT_FALSE(r.ok()) << name << " cut at " << cut;
      EXPECT_FALSE(r.message.empty()) << name << " cut at " << cut;
      EXPECT_TRUE(f.records.items.empty());
    }
  }
}

// A file cut short is refused from the disk with the message its bytes get
// from memory: the file passes through the reader's window piece by piece
// and ends early at the same place.
TEST(JwwReadDamage, TruncatedFilesReadFromDiskAsFromMemory) {
  if (!std::filesystem::exists(RealFile("Test2.jww"))) GTEST_SKIP() << "no test drawings";
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("jwwcut"));
  const std::vector<std::uint8_t> data = Bytes(RealFile("Test7.jww"));
  ASSERT_GT(data.size(), 200'000u);
  const std::filesystem::path cutFile = dir.Path() / "cut.jww";
  for (std::size_t cut : {std::size_t{0}, std::size_t{7}, std::size_t{2000}, data.size() / 3,
                          data.size() - 1, data.size()}) {
    {
      std::ofstream out(cutFile, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(cut));
    }
    JwwFile fromDisk, fromMemory;
    const JwwReadResult a = ReadJww(cutFile, JwwMode::Drawing, fromDisk);
    const JwwReadResult b =
        ReadJwwBytes(data.data(), cut, JwwMode::Drawing, fromMemory, cutFile.string());
    EXPECT_EQ(a.ok(), b.ok()) << "cut at " << cut;
    EXPECT_EQ(a.message, b.message) << "cut at " << cut;
    EXPECT_EQ(fromDisk.EntityCount(), fromMemory.EntityCount()) << "cut at " << cut;
  }
}

// Random byte damage: every outcome is a read or a refusal with a message.
TEST(JwwReadDamage, RandomBytes) {
  if (!std::filesystem::exists(RealFile("Test2.jww"))) GTEST_SKIP() << "no test drawings";
  ASSERT_FALSE(jwwtest::CasesDir().empty());
  const std::vector<std::vector<std::uint8_t>> sources = {
      Bytes(RealFile("blocks/2blocks.jww")), Bytes(RealFile("Test2.jww")),
      Bytes(jwwtest::Case("v700.jww")), Bytes(jwwtest::Case("v420.jww"))};
  const int before = jwwtest::LeftoverFolders();
  std::mt19937 rng(20261215);
  int refused = 0;
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<std::uint8_t> data = sources[static_cast<std::size_t>(trial) % sources.size()];
    const int hits = 1 + static_cast<int>(rng() % 8);
    for (int h = 0; h < hits; ++h) {
      // Damage mostly past the header so that the lists are hit too.
      const std::size_t at = rng() % data.size();
      data[at] = static_cast<std::uint8_t>(rng());
    }
    JwwFile f;
    const JwwReadResult r = ReadJwwBytes(data.data(), data.size(), JwwMode::Drawing, f, "damaged");
    if (!r.ok()) {
      ++refused;
      EXPECT_FALSE(r.message.empty()) << "trial " << trial;
      EXPECT_EQ(0u, f.EntityCount());
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_EQ(before, jwwtest::LeftoverFolders());
}

// Counts and lengths far beyond the bytes left, at each place one is read.
TEST(JwwReadDamage, ImpossibleCountsAndTags) {
  ASSERT_FALSE(jwwtest::CasesDir().empty());
  const std::vector<std::uint8_t> good = Bytes(jwwtest::Case("v600.jww"));
  // Find the top-level list's count: the first new-class tag is right after it.
  const std::uint8_t tag[] = {0xFF, 0xFF, 0x00, 0x00, 0x08, 0x00, 'C', 'D', 'a', 't', 'a', 'S'};
  auto it = std::search(good.begin(), good.end(), std::begin(tag), std::end(tag));
  ASSERT_NE(good.end(), it);
  const std::size_t count_at = static_cast<std::size_t>(it - good.begin()) - 2;
  struct Patch {
    std::size_t offset;  // from the count
    std::vector<std::uint8_t> bytes;
  };
  const Patch patches[] = {
      {0, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},  // escaped count 0x7FFFFFFF (overwrites the tag)
      {0, {0xFE, 0xFF}},  // count 65534
      {2, {0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F}},  // object tag escape to a huge index
      {2, {0x05, 0x80}},  // a class index that is no class
      {2, {0x03, 0x00}},  // an object index not yet read
      {2, {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0x00}},  // a class name of 255 bytes
      {2, {0xFF, 0xFF, 0x00, 0x00, 0x08, 0x00, 'C', 'D', 'a', 't', 'a', 'X'}},  // unknown class
  };
  for (const Patch& p : patches) {
    std::vector<std::uint8_t> data = good;
    std::copy(p.bytes.begin(), p.bytes.end(), data.begin() + static_cast<long>(count_at + p.offset));
    JwwFile f;
    const JwwReadResult r = ReadJwwBytes(data.data(), data.size(), JwwMode::Drawing, f, "patched");
    EXPECT_FALSE(r.ok()) << "patch at +" << p.offset;
    EXPECT_FALSE(r.message.empty());
  }
}

}  // namespace
}  // namespace tv::jww
