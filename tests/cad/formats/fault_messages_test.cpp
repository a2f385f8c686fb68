// Files and disks that get in the way of opening and saving: each is said
// for what it is (too large, damaged or cut short, a full disk, no regular
// file), and nothing is read whole or lost.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cad/formats/doc_file_io.h"
#include "cad/model/draw_doc.h"
#include "platform/atomic_file.h"
#include "platform/error_report.h"
#include "platform/temp_dir.h"
#include "tests/platform/fifo_guard.h"

namespace {
namespace fault_messages_test {

namespace fs = std::filesystem;

void AddLines(tv::CDrawDoc& doc, int n) {
  for (int i = 0; i < n; ++i) {
    tagFIGLINE l;
    doc.FillFigHead(&l.head);
    l.line = {{double(i % 500), double(i / 500)}, {double(i % 500) + 0.5, double(i / 500) + 7}};
    doc.AppendLine(&l);
  }
}

struct FaultTest : ::testing::Test {
  void SetUp() override { ASSERT_TRUE(dir.Create("faults")); }
  std::string P(const std::string& name) const { return (dir.Path() / name).string(); }
  // All messages reported so far, one a line.
  std::string Said() const {
    std::string s;
    for (const auto& e : reports.entries) s += e.message + "\n";
    return s;
  }
  cw::TempDir dir;
  tv::DocFileApp app;
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scoped{&reports};
};

// What opening path in a child process said, and how much the child's
// peak memory grew meanwhile (it starts from this process's current size).
struct ChildOpen {
  bool ran = false;
  bool opened = true;
  long growthKiB = 0;
  char said[512] = {};
};

ChildOpen OpenInAChild(const std::string& path) {
  ChildOpen r;
  int pipefd[2];
  if (::pipe(pipefd) != 0) return r;
  const pid_t child = ::fork();
  if (child == 0) {
    cw::CollectingReporter reports;
    cw::ScopedErrorReporter scoped(&reports);
    tv::DocFileApp app;
    struct rusage before {}, after {};
    ::getrusage(RUSAGE_SELF, &before);
    tv::CDrawDoc doc;
    ChildOpen out;
    out.opened = tv::OpenDocumentFile(doc, path, app);
    ::getrusage(RUSAGE_SELF, &after);
    out.ran = true;
    out.growthKiB = after.ru_maxrss - before.ru_maxrss;
    std::string said;
    for (const auto& e : reports.entries) said += e.message + "\n";
    said.copy(out.said, sizeof out.said - 1);
    const bool sent = ::write(pipefd[1], &out, sizeof out) == sizeof out;
    ::_exit(sent ? 0 : 1);
  }
  ::close(pipefd[1]);
  if (child > 0) {
    if (::read(pipefd[0], &r, sizeof r) != sizeof r) r = ChildOpen{};
    int status = 0;
    ::waitpid(child, &status, 0);
  }
  ::close(pipefd[0]);
  return r;
}

// Files of 2 GB (sparse, made here) are refused as too large before they
// are read.
TEST_F(FaultTest, HugeFilesAreRefusedBeforeTheyAreRead) {
  constexpr std::uintmax_t kHuge = std::uintmax_t{2} << 30;
  for (const char* name : {"huge.dxf", "huge.sfc", "huge.p21", "huge.jwc"}) {
    SCOPED_TRACE(name);
    const std::string path = P(name);
    std::ofstream(path, std::ios::binary) << "0\nSECTION\n";
    fs::resize_file(path, kHuge);
    const ChildOpen r = OpenInAChild(path);
    ASSERT_TRUE(r.ran);
    EXPECT_FALSE(r.opened);
    EXPECT_NE(std::string(r.said).find("大きすぎます"), std::string::npos) << r.said;
    EXPECT_LT(r.growthKiB, 64 * 1024) << "the file was read";
    fs::remove(path);
  }
}

// A drawing file cut short or damaged says so; a folder or a FIFO by the
// drawing's name is said for what it is, also when saving onto it.
TEST_F(FaultTest, DamagedFilesFoldersAndPipesAreSaidForWhatTheyAre) {
  tv::CDrawDoc doc;
  AddLines(doc, 20000);
  const std::string whole = P("whole.tvd");
  ASSERT_TRUE(tv::SaveNativeFile(doc, whole, false, app));
  std::string bytes;
  {
    std::ifstream f(whole, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(f), {});
  }
  ASSERT_GT(bytes.size(), 4096u);
  for (const std::size_t keep : {bytes.size() / 2, bytes.size() - 1000, std::size_t{700}}) {
    SCOPED_TRACE(keep);
    std::ofstream(P("cut.tvd"), std::ios::binary | std::ios::trunc) << bytes.substr(0, keep);
    reports.entries.clear();
    tv::CDrawDoc back;
    EXPECT_FALSE(tv::OpenDocumentFile(back, P("cut.tvd"), app));
    EXPECT_EQ(Said(), "ファイルが壊れているか、途中で切れています。\n");
  }

  ASSERT_TRUE(fs::create_directory(P("folder.tvd")));
  ASSERT_EQ(::mkfifo(P("pipe.tvd").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(P("pipe.dxf").c_str(), 0600), 0);
  struct Case {
    const char* name;
    bool save;
    const char* said;
  };
  const Case cases[] = {
      {"folder.tvd", false, "この名前はフォルダーです。ファイルではありません。\n"},
      {"folder.tvd", true, "この名前はフォルダーです。ファイルではありません。\n"},
      {"pipe.tvd", true, "通常のファイルではありません。\n"},
      {"pipe.dxf", true, "通常のファイルではありません。\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.save ? " saved" : " opened"));
    reports.entries.clear();
    cw_test::FifoGuard guard(P(c.name));
    bool ok = true;
    guard.Run([&] {
      tv::CDrawDoc other;
      ok = c.save ? tv::DoSave(doc, P(c.name), false, app)
                  : tv::OpenDocumentFile(other, P(c.name), app);
    });
    EXPECT_FALSE(guard.Blocked());
    EXPECT_FALSE(ok);
    EXPECT_EQ(Said(), c.said);
  }
  EXPECT_TRUE(fs::is_fifo(P("pipe.tvd")));
}

// A disk that fills up during the save: the message says so, for every
// format, and the file there before stays as it was.  The disk is a small
// file system of the test's own (a mount namespace of a child process);
// where none can be made the test is skipped.
TEST_F(FaultTest, AFullDiskIsSaid) {
  int pipefd[2];
  ASSERT_EQ(::pipe(pipefd), 0);
  const std::string disk = P("disk");
  fs::create_directory(disk);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string out;
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("cwfull", disk.c_str(), "tmpfs", 0, "size=256k") != 0) {
      out = "skip";
    } else {
      cw::CollectingReporter reports;
      cw::ScopedErrorReporter scoped(&reports);
      tv::DocFileApp app;
      tv::CDrawDoc doc;
      AddLines(doc, 30000);
      for (const char* name : {"a.jwc", "a.sfc", "a.dxf", "a.tvd"}) {
        const std::string path = disk + "/" + name;
        std::ofstream(path, std::ios::binary) << "before";
        reports.entries.clear();
        const bool saved = tv::DoSave(doc, path, false, app);
        std::ifstream f(path, std::ios::binary);
        const std::string now(std::istreambuf_iterator<char>(f), {});
        out += std::string(name) + (saved ? " saved" : " refused") + " [" + now + "]";
        for (const auto& e : reports.entries) out += " " + e.message;
        out += "\n";
      }
      ::umount(disk.c_str());
    }
    const bool sent = ::write(pipefd[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(pipefd[1]);
  std::string got;
  char buf[4096];
  for (ssize_t n; (n = ::read(pipefd[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
  ::close(pipefd[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (got == "skip") GTEST_SKIP() << "no file system of the test's own can be made here";
  const std::string sfc = disk + "/a.sfc";
  EXPECT_EQ(got, "a.jwc refused [before] ディスクの空き容量が足りません。\n"
                 "a.sfc refused [before] SXFclose_part21: -2 ディスクの空き容量が足りません。 "
                 "ファイルに書き込めません: " + sfc + "\n"
                 "a.dxf refused [before] ディスクの空き容量が足りません。\n"
                 "a.tvd refused [before] ディスクの空き容量が足りません。\n");
}

// Another program is in the middle of saving each file (its new content
// written, the file not yet replaced): this program's save of it gives
// way, and says so in the same words for every format.
TEST_F(FaultTest, ASaveThatGivesWayToAnotherProgramIsSaidTheSameForEveryFormat) {
  const char* const names[] = {"a.jwc", "a.sfc", "a.p21", "a.dxf", "a.tvd"};
  for (const char* name : names) std::ofstream(P(name), std::ios::binary) << "before";
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t other = ::fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    ::close(ready[0]);
    ::close(go[1]);
    std::vector<std::unique_ptr<cw::AtomicFile>> saves;
    char state = 'w';
    for (const char* name : names) {
      saves.push_back(std::make_unique<cw::AtomicFile>());
      if (!saves.back()->Create(P(name)) || !saves.back()->Write("theirs")) state = 'f';
    }
    if (::write(ready[1], &state, 1) != 1) ::_exit(3);
    if (::read(go[0], &state, 1) != 1) ::_exit(4);
    ::_exit(0);  // their saves end unfinished: the temporaries go with them
  }
  ::close(ready[1]);
  ::close(go[0]);
  char state = 0;
  ASSERT_EQ(::read(ready[0], &state, 1), 1);
  ASSERT_EQ(state, 'w');
  tv::CDrawDoc doc;
  AddLines(doc, 10);
  for (const char* name : names) {
    SCOPED_TRACE(name);
    reports.entries.clear();
    EXPECT_FALSE(tv::DoSave(doc, P(name), false, app));
    ASSERT_EQ(reports.entries.size(), 1u) << Said();
    EXPECT_EQ(reports.entries[0].message, "ファイルは他のプログラムが保存しているところです。");
    EXPECT_EQ(reports.entries[0].file, P(name));
    std::ifstream f(P(name), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "before");
  }
  ASSERT_EQ(::write(go[1], "g", 1), 1);
  int status = 0;
  ::waitpid(other, &status, 0);
  ::close(ready[0]);
  ::close(go[1]);
}

}  // namespace fault_messages_test
}  // namespace
