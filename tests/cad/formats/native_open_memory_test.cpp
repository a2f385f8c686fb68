// The memory an open of a native drawing takes beside the drawing it
// leaves: the file is read in small pieces, so the peak resident size of
// the open stays with the resident size after it.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "cad/formats/native_format.h"
#include "platform/temp_dir.h"
#include "tests/cad/formats/native_test_util.h"

namespace native_open_memory_test {

// A value in kB of /proc/self/status ("VmRSS", "VmHWM"); -1 when absent.
long OpenMemoryStatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::size_t n = std::strlen(key);
  while (std::getline(in, line))
    if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':')
      return std::atol(line.c_str() + n + 1);
  return -1;
}

// Starts the peak resident size afresh at the current one; false when the
// system does not offer it.
bool OpenMemoryResetPeak() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  out.flush();
  return static_cast<bool>(out);
}

TEST(NativeOpenMemory, PeakOfTheOpenStaysWithTheDrawingItLeaves) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "resident sizes under the address sanitizer are not the program's";
#endif
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("tvdmem"));
  const std::filesystem::path path = dir.Path() / "lines.tvd";
  tvtest::NativeEnv env;
  // The drawing is made and saved by a child process, so that the heap of
  // this one is as an open in a new process finds it (the save's buffers
  // would otherwise be there to be reused).
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    tv::CDrawDoc doc;
    for (int i = 0; i < 150000; ++i) {
      const double x = i % 400, y = i / 400;
      tagBLINE l{{x, y}, {x + 1, y + 2}};
      doc.AppendLineGeom(&l, 0);
    }
    ::_exit(tvtest::Save(doc, env, path) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  if (!OpenMemoryResetPeak() || OpenMemoryStatusKb("VmHWM") < 0)
    GTEST_SKIP() << "no peak resident size";
  auto loaded = tvtest::Load(env, path);
  const long after = OpenMemoryStatusKb("VmRSS");
  const long peak = OpenMemoryStatusKb("VmHWM");
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->m_Lines.Size(), 150000);
  // A few pages of the reader's own beside the records, not a buffer of a
  // megabyte.
  EXPECT_LE(peak - after, 384) << "peak " << peak << " kB, after the open " << after << " kB";
}

}  // namespace native_open_memory_test
