// A large Jw_cad drawing (a real drawing's records repeated by the test
// generator to 400 000 records, about 20 MB): read whole, with the same
// records as the small drawing, and its record tables filled in memory the
// system may back with huge pages (a read of a million records would
// otherwise spend most of its time faulting in small pages).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cad/formats/jww/jww_read.h"
#include "platform/temp_dir.h"
#include "tests/support/test_support.h"

namespace jww_large_read_test {

std::vector<std::uint8_t> FileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The flags of the mapping holding address a in /proc/self/smaps ("rd wr
// mr ... hg"); empty when not found.
std::string MappingFlags(const void* a) {
  const auto at = reinterpret_cast<std::uintptr_t>(a);
  std::ifstream in("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    std::uintptr_t lo = 0, hi = 0;
    char dash = 0;
    std::istringstream head(line);
    if (line.find("VmFlags:") == 0) {
      if (inside) return line.substr(8);
      continue;
    }
    if ((head >> std::hex >> lo >> dash >> hi) && dash == '-' && line.find(':') > line.find(' '))
      inside = at >= lo && at < hi;
  }
  return {};
}

}  // namespace jww_large_read_test

TEST(JwwLargeRead, RepeatedDrawingReadsWholeIntoLargePages) {
  if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage/enabled"))
    GTEST_SKIP() << "no transparent huge pages on this system";
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("jwwlarge"));
  const std::string source = std::string(CW_TESTDATA_DIR) + "/jww/Test7.jww";
  const std::filesystem::path big = dir.Path() / "big.jww";
  constexpr int kRecords = 400'000;
  int status = -1;
  cw::test::RunProgram({CW_PYTHON, std::string(CW_SOURCE_DIR) + "/tests/cad/formats/jww_gen.py",
                        "repeat", source, std::to_string(kRecords), big.string()},
                       &status);
  ASSERT_EQ(status, 0);
  const std::vector<std::uint8_t> bytes = jww_large_read_test::FileBytes(big);
  ASSERT_GT(bytes.size(), std::size_t{16} << 20);

  tv::jww::JwwFile small;
  ASSERT_TRUE(tv::jww::ReadJww(source, tv::jww::JwwMode::Drawing, small).ok());
  tv::jww::JwwFile f;
  const auto r = tv::jww::ReadJwwBytes(bytes.data(), bytes.size(), tv::jww::JwwMode::Drawing, f);
  ASSERT_TRUE(r.ok()) << r.message;
  ASSERT_EQ(f.records.items.size(), static_cast<std::size_t>(kRecords));
  // The small drawing's lines come back in the same order, again and again.
  ASSERT_FALSE(small.records.lines.empty());
  const std::size_t n = small.records.lines.size();
  ASSERT_GE(f.records.lines.size(), n * 10);
  for (std::size_t i = 0; i < f.records.lines.size(); i += 997) {
    const tv::jww::JwLine& a = f.records.lines[i];
    const tv::jww::JwLine& b = small.records.lines[i % n];
    ASSERT_EQ(a.x1, b.x1) << i;
    ASSERT_EQ(a.y2, b.y2) << i;
    ASSERT_EQ(a.c.layer, b.c.layer) << i;
  }
  // The largest table lies in memory marked for huge pages ("hg").
  const std::string flags = jww_large_read_test::MappingFlags(
      f.records.lines.data() + f.records.lines.size() / 2);
  ASSERT_FALSE(flags.empty());
  EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;
}
