// Files the preview cannot show whole: cut short, nested too deeply, or
// larger than a preview reads.  The drawing says so, and a huge file is
// never read whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "browser/preview/pv_load.h"
#include "cad/formats/jwc/jwc_format.h"
#include "cad/model/draw_doc.h"
#include "platform/temp_dir.h"

namespace lm {
namespace {
namespace shortfall_test {

namespace fs = std::filesystem;

void Put(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// A text DXF of n lines in its entities section.
std::string LinesDxf(int n) {
  std::string s = "0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < n; ++i)
    s += "0\nLINE\n8\n0\n10\n" + std::to_string(i) + "\n20\n0\n11\n" + std::to_string(i) +
         "\n21\n10\n";
  return s + "0\nENDSEC\n0\nEOF\n";
}

// A text DXF whose block "B0" inserts "B1", … down to "B<depth-1>", which
// holds one line.
std::string NestedDxf(int depth) {
  std::string s = "0\nSECTION\n2\nBLOCKS\n";
  for (int d = 0; d < depth; ++d) {
    s += "0\nBLOCK\n8\n0\n2\nB" + std::to_string(d) + "\n10\n0\n20\n0\n";
    if (d + 1 < depth) s += "0\nINSERT\n8\n0\n2\nB" + std::to_string(d + 1) + "\n10\n1\n20\n0\n";
    else s += "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n";
    s += "0\nENDBLK\n";
  }
  s += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nB0\n10\n0\n20\n0\n";
  return s + "0\nENDSEC\n0\nEOF\n";
}

// A ".jwc" drawing of n lines from the drawing program's writer.
std::string LinesJwc(int n) {
  tv::CDrawDoc doc;
  doc.m_nPaper = 3;
  for (int i = 0; i < n; ++i) {
    tagBLINE l{{double(i % 400), 0}, {double(i % 400), 100}};
    doc.AppendLineGeom(&l, 0);
  }
  tv::jwc::JwcProgram program;
  std::vector<std::uint8_t> out;
  tv::jwc::JwcWriteResult r;
  EXPECT_TRUE(tv::jwc::BuildJwcBytes(doc, program, &out, &r));
  return std::string(out.begin(), out.end());
}

struct PvShortfallTest : ::testing::Test {
  void SetUp() override { ASSERT_TRUE(dir.Create("pvshort")); }
  fs::path P(const std::string& name) const { return dir.Path() / name; }
  cw::TempDir dir;
};

TEST_F(PvShortfallTest, DrawingsThatAreNotWholeAreMarked) {
  const std::string dxf = LinesDxf(3000);
  const std::string jwc = LinesJwc(100000);
  struct Case {
    const char* name;
    std::string bytes;
    PvShortfall shortfall;
  };
  const Case cases[] = {
      {"whole.dxf", dxf, PvShortfall::None},
      {"half.dxf", dxf.substr(0, dxf.size() / 2), PvShortfall::CutShort},
      {"no-end.dxf", dxf.substr(0, dxf.size() - 7), PvShortfall::CutShort},
      {"nested.dxf", NestedDxf(40), PvShortfall::PartsLeftOut},
      {"shallow.dxf", NestedDxf(3), PvShortfall::None},
      {"whole.jwc", jwc, PvShortfall::None},
      {"one-percent.jwc", jwc.substr(0, jwc.size() / 100), PvShortfall::CutShort},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(P(c.name), c.bytes);
    const PvDoc doc = LoadPreview(P(c.name));
    EXPECT_EQ(doc.shortfall, c.shortfall);
    EXPECT_FALSE(doc.useShellImage);
    EXPECT_EQ(std::string(PvShortfallText(doc.shortfall)).empty(), c.shortfall == PvShortfall::None);
  }
}

// What a preview of path in a child process gave, and how much the
// child's peak memory grew meanwhile (the child starts from this process's
// current size, not its peak).
struct ChildPreview {
  bool ran = false;
  int shortfall = -1;
  std::size_t lines = 0;
  long growthKiB = 0;
};

ChildPreview PreviewInAChild(const fs::path& path) {
  ChildPreview r;
  int pipefd[2];
  if (::pipe(pipefd) != 0) return r;
  const pid_t child = ::fork();
  if (child == 0) {
    struct rusage before {}, after {};
    ::getrusage(RUSAGE_SELF, &before);
    const PvDoc d = LoadPreview(path);
    ::getrusage(RUSAGE_SELF, &after);
    ChildPreview out;
    out.ran = true;
    out.shortfall = static_cast<int>(d.shortfall);
    out.lines = d.lines.size();
    out.growthKiB = after.ru_maxrss - before.ru_maxrss;
    const bool sent = ::write(pipefd[1], &out, sizeof out) == sizeof out;
    ::_exit(sent ? 0 : 1);
  }
  ::close(pipefd[1]);
  if (child > 0) {
    if (::read(pipefd[0], &r, sizeof r) != sizeof r) r = ChildPreview{};
    int status = 0;
    ::waitpid(child, &status, 0);
  }
  ::close(pipefd[0]);
  return r;
}

// Files of 2 GB (sparse, made here): none is read whole.  A valid drawing
// followed by zeros is shown up to its end mark.
TEST_F(PvShortfallTest, HugeFilesAreNeverReadWhole) {
  constexpr std::uintmax_t kHuge = std::uintmax_t{2} << 30;
  const std::string dxf = LinesDxf(10);
  struct Case {
    const char* name;
    std::string start;  // then zeros up to 2 GB
    PvShortfall shortfall;
    std::size_t lines;
  };
  const Case cases[] = {
      {"zeros.dxf", "", PvShortfall::CutShort, 0},
      {"drawing-then-zeros.dxf", dxf, PvShortfall::None, 10},
      {"zeros.jwc", "", PvShortfall::TooLarge, 0},
      {"zeros.sfc", "", PvShortfall::TooLarge, 0},
      {"zeros.p21", "", PvShortfall::TooLarge, 0},
      {"zeros.tvd", "", PvShortfall::TooLarge, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(P(c.name), c.start);
    fs::resize_file(P(c.name), kHuge);
    const ChildPreview r = PreviewInAChild(P(c.name));
    ASSERT_TRUE(r.ran);
    EXPECT_EQ(r.shortfall, static_cast<int>(c.shortfall));
    EXPECT_EQ(r.lines, c.lines);
    EXPECT_LT(r.growthKiB, 64 * 1024) << "the preview read far more than the drawing";
    fs::remove(P(c.name));
  }
}

}  // namespace shortfall_test
}  // namespace
}  // namespace lm
