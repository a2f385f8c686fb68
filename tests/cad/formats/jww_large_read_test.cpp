// A large Jw_cad drawing (a real drawing's records repeated by the test
// generator to 400 000 records, about 20 MB): read whole, with the same
// records as the small drawing, and its record tables filled in memory the
// system may back with huge pages (a read of a million records would
// otherwise spend most of its time faulting in small pages).
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cad/formats/jww/jww_convert_open.h"
#include "cad/formats/jww/jww_read.h"
#include "cad/formats/doc_file_io.h"
#include "cad/model/draw_doc.h"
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

// A drawing of n records: Test7's records repeated by the generator.
std::filesystem::path RepeatedDrawing(const cw::TempDir& dir, int n) {
  const std::filesystem::path out = dir.Path() / ("repeat" + std::to_string(n) + ".jww");
  int status = -1;
  cw::test::RunProgram({CW_PYTHON, std::string(CW_SOURCE_DIR) + "/tests/cad/formats/jww_gen.py",
                        "repeat", std::string(CW_TESTDATA_DIR) + "/jww/Test7.jww",
                        std::to_string(n), out.string()},
                       &status);
  return status == 0 ? out : std::filesystem::path{};
}

template <class V>
std::size_t UsedBytes(const V& v) {
  return v.size() * sizeof(typename V::value_type);
}

// What a read of path touches of fresh memory, measured in a child
// process whose allocations of 128 kB or more are all fresh mappings and
// whose pages are all small (no huge pages), so that each page the read
// writes for the first time is one minor fault: {pages touched, bytes of
// the records the read returned, elements read}; zeros when the child
// failed.
struct FreshUse {
  long pages = 0;
  long keptBytes = 0;
  long elements = 0;
};
FreshUse FreshMemoryOfRead(const std::filesystem::path& path) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    ::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    ::malloc_trim(0);
    struct rusage before {}, after {};
    ::getrusage(RUSAGE_SELF, &before);
    tv::jww::JwwFile f;
    const bool ok = tv::jww::ReadJww(path, tv::jww::JwwMode::Drawing, f).ok();
    ::getrusage(RUSAGE_SELF, &after);
    const tv::jww::JwList& l = f.records;
    const std::size_t kept = UsedBytes(l.items) + UsedBytes(l.lines) + UsedBytes(l.arcs) +
                             UsedBytes(l.points) + UsedBytes(l.texts) + UsedBytes(l.dims) +
                             UsedBytes(l.solids) + UsedBytes(l.blockRefs);
    char line[96];
    const int n = std::snprintf(line, sizeof line, "%ld %zu %zu\n",
                                after.ru_minflt - before.ru_minflt, kept, l.items.size());
    if (ok && n > 0) (void)!::write(fds[1], line, static_cast<std::size_t>(n));
    ::_exit(ok ? 0 : 1);
  }
  ::close(fds[1]);
  std::string out;
  char buf[128];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return {};
  FreshUse use;
  if (std::sscanf(out.c_str(), "%ld %ld %ld", &use.pages, &use.keptBytes, &use.elements) != 3)
    return {};
  return use;
}

}  // namespace jww_large_read_test

// A read takes fresh memory for the records it returns and for one entry
// of each table per element (the archive's index and owner tables, the
// element object), and for nothing else: not for a copy of the file, nor
// for tables copied into larger blocks as they grow.  Each page of fresh
// memory costs a fault and the clearing of the page, so that a copy made
// on the way made a read of a million records cost far more than ten reads
// of a hundred thousand.
TEST(JwwLargeRead, ReadTakesFreshMemoryOnlyForWhatItKeeps) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's own memory hides the read's";
#endif
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("jwwfresh"));
  const std::filesystem::path path = jww_large_read_test::RepeatedDrawing(dir, 200'000);
  ASSERT_FALSE(path.empty());
  const jww_large_read_test::FreshUse use = jww_large_read_test::FreshMemoryOfRead(path);
  ASSERT_EQ(use.elements, 200'000);
  // Per element: the archive's index entry (24 bytes) and owner pointer
  // (8), the element object (32); and 4 MB for the rest (the read's window,
  // the header, the texts' strings, partly filled pages), which a copy of
  // the whole file (10 MB) does not fit in.
  constexpr long kTablesPerElement = 24 + 8 + 32;
  const long allowed = use.keptBytes + use.elements * kTablesPerElement + (4L << 20);
  const long touched = use.pages * static_cast<long>(::sysconf(_SC_PAGESIZE));
  EXPECT_LE(touched, allowed) << "records " << use.keptBytes << " bytes, file "
                              << std::filesystem::file_size(path) << " bytes";
}

// The open of a large drawing puts its lines into one block of the line
// store, reserved from the drawing's record counts, instead of thousands of
// small blocks each taken from the heap as the store fills.
TEST(JwwLargeRead, OpenFillsTheLineStoreInOneBlock) {
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("jwwstore"));
  const std::filesystem::path path = jww_large_read_test::RepeatedDrawing(dir, 100'000);
  ASSERT_FALSE(path.empty());
  tv::CDrawDoc doc;
  tv::DocFileApp app;
  ASSERT_TRUE(tv::ReadJwwDocument(doc, path, app, tv::JwwProgram{}));
  const int n = doc.m_Lines.Size();
  ASSERT_GT(n, 90'000);
  // Records of one block lie one after another.
  EXPECT_EQ(&doc.m_Lines[n - 1] - &doc.m_Lines[0], n - 1);
}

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
