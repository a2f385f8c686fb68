// Atomic replacement of files and the private temporary folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include "platform/atomic_file.h"
#include "platform/error_report.h"
#include "platform/filea.h"
#include "platform/ini_file.h"
#include "platform/temp_dir.h"
#include "tests/support/file_replacer.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Put(const fs::path& p, const std::string& s) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << s;
}

mode_t ModeOf(const fs::path& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

int CountEntries(const fs::path& dir) {
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
  return n;
}

using cw::test::ScopedEnv;

}  // namespace

// (Outside the anonymous namespace: the tests derive from it.)
class AtomicFileTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.Create("atomic-test")); }
  cw::TempDir dir_;
};

TEST_F(AtomicFileTest, CommitReplacesTheTarget) {
  const fs::path target = dir_.Path() / "drawing.jww";
  Put(target, "old contents");
  ::chmod(target.c_str(), 0640);

  cw::AtomicFile out;
  ASSERT_TRUE(out.Create(target));
  EXPECT_EQ(out.TempPath().parent_path(), target.parent_path());
  EXPECT_NE(out.TempPath(), target);
  cw::CFileA f;
  f.Attach(out.Handle(), target, false);
  EXPECT_EQ(f.Write("new ", 4), 1);
  EXPECT_EQ(f.WriteFill('x', 5000), 1);
  EXPECT_EQ(f.Flush(), 1);
  f.Detach();
  EXPECT_EQ(Slurp(target), "old contents");  // untouched until the commit
  EXPECT_EQ(CountEntries(dir_.Path()), 2);

  cw::CFileException error;
  ASSERT_TRUE(out.Commit(&error));
  EXPECT_EQ(Slurp(target), "new " + std::string(5000, 'x'));
  EXPECT_EQ(ModeOf(target), 0640u);  // permissions carried over
  EXPECT_EQ(CountEntries(dir_.Path()), 1);
  EXPECT_EQ(out.Handle(), -1);
}

TEST_F(AtomicFileTest, AbandonedSaveLeavesTheOldFile) {
  const fs::path target = dir_.Path() / "keep.txt";
  Put(target, "keep me");
  {
    cw::AtomicFile out;
    ASSERT_TRUE(out.Create(target));
    ASSERT_EQ(::write(out.Handle(), "partial", 7), 7);
  }  // no Commit
  EXPECT_EQ(Slurp(target), "keep me");
  EXPECT_EQ(CountEntries(dir_.Path()), 1);
}

TEST_F(AtomicFileTest, NewFilesFollowTheUmask) {
  const fs::path target = dir_.Path() / "new.txt";
  const mode_t old_mask = ::umask(027);
  cw::AtomicFile out;
  const bool created = out.Create(target);
  ::umask(old_mask);
  ASSERT_TRUE(created);
  ASSERT_EQ(::write(out.Handle(), "n", 1), 1);
  ASSERT_TRUE(out.Commit());
  EXPECT_EQ(ModeOf(target), 0640u);
  EXPECT_EQ(Slurp(target), "n");
}

TEST_F(AtomicFileTest, LinksAreReplacedWhereTheyPoint) {
  const fs::path real = dir_.Path() / "real.txt";
  const fs::path link = dir_.Path() / "link.txt";
  Put(real, "old");
  fs::create_symlink(real, link);
  cw::AtomicFile out;
  ASSERT_TRUE(out.Create(link));
  ASSERT_EQ(::write(out.Handle(), "new", 3), 3);
  ASSERT_TRUE(out.Commit());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Slurp(real), "new");
  // A link whose file is not there yet: the save makes that file and the
  // link stays.
  const fs::path dangling = dir_.Path() / "dangling.tvd";
  fs::create_symlink("made.tvd", dangling);
  cw::AtomicFile made;
  ASSERT_TRUE(made.Create(dangling));
  ASSERT_EQ(::write(made.Handle(), "made", 4), 4);
  ASSERT_TRUE(made.Commit());
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_EQ(Slurp(dir_.Path() / "made.tvd"), "made");
}

TEST_F(AtomicFileTest, FailuresNameTheTarget) {
  const fs::path missing = dir_.Path() / "no-such-folder" / "f.txt";
  cw::AtomicFile out;
  cw::CFileException error;
  EXPECT_FALSE(out.Create(missing, &error));
  EXPECT_EQ(error.m_cause, cw::CFileException::fileNotFound);
  EXPECT_EQ(error.m_strFileName, missing.string());
  EXPECT_EQ(out.Handle(), -1);

  EXPECT_FALSE(out.Create(dir_.Path(), &error));  // a folder is not replaced
  EXPECT_EQ(CountEntries(dir_.Path()), 0);

  EXPECT_FALSE(out.Commit(&error));  // nothing created
  EXPECT_EQ(error.m_cause, cw::CFileException::invalidFile);
}

TEST_F(AtomicFileTest, OnlyWritableRegularFilesAreReplaced) {
  cw::CFileException error;
  // A FIFO (and, where one can be made, a device node) stays what it is.
  const fs::path fifo = dir_.Path() / "pipe.jww";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  {
    cw::AtomicFile out;
    EXPECT_FALSE(out.Create(fifo, &error));
    EXPECT_EQ(error.m_lOsError, EINVAL);
    EXPECT_EQ(error.m_strFileName, fifo.string());
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  const fs::path device = dir_.Path() / "null.jww";
  if (::mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) {
    cw::AtomicFile out;
    EXPECT_FALSE(out.Create(device, &error));
    EXPECT_EQ(error.m_lOsError, EINVAL);
    EXPECT_TRUE(fs::is_character_file(device));
    ::unlink(device.c_str());
  }
  // A read-only file of our own is refused with the system's reason, even
  // for a user whom access() would let write.
  const fs::path locked = dir_.Path() / "locked.jww";
  Put(locked, "keep");
  ::chmod(locked.c_str(), 0444);
  {
    cw::AtomicFile out;
    EXPECT_FALSE(out.Create(locked, &error));
    EXPECT_EQ(error.m_lOsError, EACCES);
    EXPECT_EQ(error.m_cause, cw::CFileException::accessDenied);
  }
  EXPECT_EQ(Slurp(locked), "keep");
  EXPECT_EQ(ModeOf(locked), 0444u);
  // The INI files' writer refuses the same targets.
  EXPECT_FALSE(cw::WriteFileAtomically(fifo, "[s]\r\n"));
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_FALSE(cw::WriteFileAtomically(locked, "[s]\r\n"));
  EXPECT_EQ(Slurp(locked), "keep");
  EXPECT_EQ(CountEntries(dir_.Path()), 2);  // no temporary left behind
  ::chmod(locked.c_str(), 0644);
}

namespace {

// Sets the time a file was last written to an hour ago.
void MakeOld(const fs::path& p) {
  struct timespec times[2];
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 3600;
  times[1] = times[0];
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Leaves what saves of target killed part-way would leave, and beside it
// look-alikes that are not ours to remove.  Returns the look-alikes.
std::vector<fs::path> LeaveStaleTemporaries(const fs::path& target) {
  const fs::path dir = target.parent_path();
  const std::string base = "." + target.filename().string() + ".";
  for (const char* tail : {"a1B2c3", "ZZZZZZ"}) {
    Put(dir / (base + tail), "stale");
    MakeOld(dir / (base + tail));
  }
  std::vector<fs::path> keep = {
      dir / (base + "a1B2c"),  // one letter short
      dir / (base + "a1B2c3d"),  // one too many
      dir / (base + "a1-2c3"),  // not a name mkstemp makes
      dir / ("." + target.filename().string() + "x.abcdef"),  // another file's
      dir / (target.filename().string() + ".abcdef"),  // not hidden
  };
  for (const auto& p : keep) {
    Put(p, "keep");
    MakeOld(p);
  }
  fs::create_directory(dir / (base + "dirdir"));  // not a regular file
  keep.push_back(dir / (base + "dirdir"));
  fs::create_symlink(dir / (base + "a1B2c"), dir / (base + "link00"));
  keep.push_back(dir / (base + "link00"));
  MakeOld(dir / (base + "link00"));
  Put(dir / (base + "newer0"), "a save running now");
  keep.push_back(dir / (base + "newer0"));
  struct timespec times[2];
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec += 3600;
  times[1] = times[0];
  ::utimensat(AT_FDCWD, (dir / (base + "newer0")).c_str(), times, 0);
  if (::geteuid() == 0) {
    Put(dir / (base + "other0"), "someone else's");
    MakeOld(dir / (base + "other0"));
    EXPECT_EQ(::chown((dir / (base + "other0")).c_str(), 4242, 4242), 0);
    keep.push_back(dir / (base + "other0"));
  }
  return keep;
}

}  // namespace

TEST_F(AtomicFileTest, StaleTemporariesAreRemovedAtTheNextSave) {
  const fs::path target = dir_.Path() / "drawing.jww";
  Put(target, "old");
  const std::vector<fs::path> keep = LeaveStaleTemporaries(target);
  const int before = CountEntries(dir_.Path());
  cw::AtomicFile out;
  ASSERT_TRUE(out.Create(target));
  EXPECT_TRUE(fs::exists(out.TempPath()));
  ASSERT_EQ(::write(out.Handle(), "new", 3), 3);
  ASSERT_TRUE(out.Commit());
  EXPECT_EQ(Slurp(target), "new");
  EXPECT_EQ(CountEntries(dir_.Path()), before - 2);
  EXPECT_FALSE(fs::exists(dir_.Path() / ".drawing.jww.a1B2c3"));
  EXPECT_FALSE(fs::exists(dir_.Path() / ".drawing.jww.ZZZZZZ"));
  for (const auto& p : keep) EXPECT_TRUE(fs::exists(fs::symlink_status(p))) << p;

  // The INI files' writer cleans up after itself the same way.
  const fs::path ini = dir_.Path() / "tv.ini";
  Put(ini, "[s]\r\n");
  const std::vector<fs::path> keep_ini = LeaveStaleTemporaries(ini);
  const int before_ini = CountEntries(dir_.Path());
  ASSERT_TRUE(cw::WriteFileAtomically(ini, "[t]\r\n"));
  EXPECT_EQ(Slurp(ini), "[t]\r\n");
  EXPECT_EQ(CountEntries(dir_.Path()), before_ini - 2);
  for (const auto& p : keep_ini) EXPECT_TRUE(fs::exists(fs::symlink_status(p))) << p;
}

// Opening a drawing removes what killed saves of it left, among the
// thousands of other files a drawings folder may hold, and nothing else.
TEST_F(AtomicFileTest, OpeningRemovesAbandonedTemporariesAmongManyFiles) {
  const fs::path target = dir_.Path() / "site.jww";
  Put(target, "drawing");
  for (int i = 0; i < 2000; ++i) {
    Put(dir_.Path() / ("plan" + std::to_string(i) + ".jww"), "x");
    if (i % 100 == 0) Put(dir_.Path() / (".plan" + std::to_string(i) + ".jww.a1B2c3"), "x");
  }
  std::vector<fs::path> keep = LeaveStaleTemporaries(target);
  // Without the time rule of a save, a temporary nobody holds goes however new.
  const fs::path newer = dir_.Path() / ".site.jww.newer0";
  keep.erase(std::remove(keep.begin(), keep.end(), newer), keep.end());
  const int before = CountEntries(dir_.Path());
  cw::RemoveAbandonedTemporaries(target);
  EXPECT_EQ(CountEntries(dir_.Path()), before - 3);
  EXPECT_FALSE(fs::exists(dir_.Path() / ".site.jww.a1B2c3"));
  EXPECT_FALSE(fs::exists(dir_.Path() / ".site.jww.ZZZZZZ"));
  EXPECT_FALSE(fs::exists(newer));
  for (const auto& p : keep) EXPECT_TRUE(fs::exists(fs::symlink_status(p))) << p;
  // Other drawings' temporaries are theirs to clean up.
  EXPECT_TRUE(fs::exists(dir_.Path() / ".plan0.jww.a1B2c3"));
  EXPECT_EQ(Slurp(target), "drawing");
}

// Two programs save one file.  The first has begun (its temporary file
// written, the target not yet replaced) when the second starts: the second
// gives way and says why, and the first's save is not disturbed.  When the
// first died instead, the second saves and removes what it left.
TEST_F(AtomicFileTest, ASaveUnderWayInAnotherProcessIsNeverDisturbed) {
  struct Case {
    const char* name;
    bool firstDies;
  };
  const Case cases[] = {{"running", false}, {"killed", true}};
  for (const Case& c : cases) {
    const fs::path target = dir_.Path() / (std::string(c.name) + ".jww");
    Put(target, "old");
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t first = ::fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      cw::AtomicFile out;
      char state = out.Create(target) && out.Write("first") ? 'w' : 'f';
      if (::write(ready[1], &state, 1) != 1) ::_exit(3);
      if (::read(go[0], &state, 1) != 1) ::_exit(4);
      ::_exit(out.Commit() ? 0 : 2);
    }
    ::close(ready[1]);
    ::close(go[0]);
    char state = 0;
    ASSERT_EQ(::read(ready[0], &state, 1), 1) << c.name;
    ASSERT_EQ(state, 'w') << c.name;
    int status = 0;
    if (c.firstDies) {
      ::kill(first, SIGKILL);
      ::waitpid(first, &status, 0);
    }
    {
      cw::AtomicFile second;
      cw::CFileException error;
      const bool started = second.Create(target, &error);
      EXPECT_EQ(started, c.firstDies) << c.name;
      if (started) {
        ASSERT_TRUE(second.Write("second"));
        EXPECT_TRUE(second.Commit(&error)) << c.name << ": " << error.GetErrorMessage();
      } else {
        EXPECT_EQ(error.m_cause, cw::CFileException::sharingViolation) << c.name;
        EXPECT_EQ(error.GetErrorMessage(), "ファイルは他のプログラムが保存しているところです。");
        EXPECT_EQ(error.m_strFileName, target.string());
      }
    }
    if (!c.firstDies) {
      state = 'g';
      ASSERT_EQ(::write(go[1], &state, 1), 1);
      ::waitpid(first, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << ": " << status;
    }
    ::close(ready[0]);
    ::close(go[1]);
    EXPECT_EQ(Slurp(target), c.firstDies ? "second" : "first") << c.name;
    // Nothing of either save is left beside the file.
    int beside = 0;
    for (const auto& e : fs::directory_iterator(dir_.Path()))
      if (e.path().filename().string().rfind("." + target.filename().string(), 0) == 0) ++beside;
    EXPECT_EQ(beside, 0) << c.name;
  }
}

// A settings file or word list that is a symbolic link into another folder
// (a dotfiles folder): the shared writer replaces the file the link points
// at, and the link stays a link.  Absolute, relative, chained, into another
// folder and dangling links; the temporary, the folder lock and the sweep
// of stale temporaries are the real file's folder's.
TEST_F(AtomicFileTest, TheSharedWriterReplacesTheFileALinkPointsAt) {
  struct Case {
    const char* name;
    // The links from the written path on, each pointing at the next; the
    // last one's target is the real file.  A leading "/" marks an absolute
    // link (made from the other folder's path), otherwise it is relative.
    std::vector<std::string> hops;
    const char* real;    // the real file, relative to the case's folder
    bool exists;         // whether the real file is there before the write
    bool viaProfile;     // written through the private-profile functions
  };
  const Case cases[] = {
      {"absolute", {"/dots/Tevara7.ini"}, "dots/Tevara7.ini", true, true},
      {"relative", {"../dots/words.txt"}, "dots/words.txt", true, false},
      {"same folder", {"real.ini"}, "cfg/real.ini", true, true},
      {"chain", {"hop1", "../dots/hop2", "/other/deep/layers.txt"}, "other/deep/layers.txt", true,
       false},
      {"dangling", {"../dots/new.ini"}, "dots/new.ini", false, true},
  };
  for (const Case& c : cases) {
    const fs::path base = dir_.Path() / c.name;
    fs::create_directories(base / "cfg");
    fs::create_directories(base / "dots");
    fs::create_directories(base / "other" / "deep");
    const fs::path written = base / "cfg" / "Tevara7.ini";
    const fs::path real = base / c.real;
    if (c.exists) Put(real, "[old]\r\nk=1\r\n");
    // A temporary a killed writer left beside the real file, older than
    // this write: the sweep removes it.
    const fs::path stale = real.parent_path() / ("." + real.filename().string() + ".Ab12Cd");
    Put(stale, "left");
    const struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, stale.c_str(), past, 0), 0);
    std::vector<fs::path> links{written};
    fs::path at = written;
    for (std::size_t i = 0; i < c.hops.size(); ++i) {
      const std::string& h = c.hops[i];
      const fs::path to = h[0] == '/' ? base / h.substr(1) : fs::path(h);
      fs::create_symlink(to, at);
      const fs::path next = to.is_absolute() ? to : at.parent_path() / to;
      if (i + 1 < c.hops.size()) links.push_back(next);
      at = next;
    }
    ASSERT_EQ(fs::weakly_canonical(at), fs::weakly_canonical(real)) << c.name;
    std::string want;
    if (c.viaProfile) {
      ASSERT_TRUE(cw::PrivateProfileWriteString("Mode", "Flag", "1 0 1", written)) << c.name;
      want = c.exists ? "[old]\r\nk=1\r\n[Mode]\r\nFlag=1 0 1\r\n" : "[Mode]\r\nFlag=1 0 1\r\n";
    } else {
      want = "new words\n";
      ASSERT_TRUE(cw::WriteFileAtomically(written, want)) << c.name << ": " << std::strerror(errno);
    }
    for (const fs::path& l : links) EXPECT_TRUE(fs::is_symlink(l)) << c.name << ": " << l;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(real))) << c.name;
    EXPECT_EQ(Slurp(real), want) << c.name;
    EXPECT_EQ(Slurp(written), want) << c.name;
    EXPECT_FALSE(fs::exists(fs::symlink_status(stale))) << c.name;
    // Nothing else is left in any of the folders: no temporary.
    for (const char* f : {"cfg", "dots", "other/deep"}) {
      for (const auto& e : fs::directory_iterator(base / f)) {
        const std::string n = e.path().filename().string();
        EXPECT_NE(n[0], '.') << c.name << ": " << e.path();
      }
    }
  }
  // A link into a folder that does not exist: nothing can be made there.
  // The write fails and the link stays as it was.
  const fs::path nowhere = dir_.Path() / "nowhere.ini";
  fs::create_symlink(dir_.Path() / "missing" / "x.ini", nowhere);
  EXPECT_FALSE(cw::WriteFileAtomically(nowhere, "x"));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_TRUE(fs::is_symlink(nowhere));
  // Links in a loop are refused; they stay.
  const fs::path loopA = dir_.Path() / "loopA", loopB = dir_.Path() / "loopB";
  fs::create_symlink("loopB", loopA);
  fs::create_symlink("loopA", loopB);
  EXPECT_FALSE(cw::WriteFileAtomically(loopA, "x"));
  EXPECT_EQ(errno, ELOOP);
  EXPECT_TRUE(fs::is_symlink(loopA));
  EXPECT_TRUE(fs::is_symlink(loopB));
}

namespace {

struct RaceResult {
  int failed = 0, theirFailed = -1, torn = 0;
  std::string why;
};

// Saves bytes to target as a drawing's save does: the temporary file
// written a quarter of a megabyte at a time (several megabytes, so that the
// pages are sent out to the disk while the save goes on), then committed.
// A save that finds another under way gives way and is made again.  False
// when a save failed for any other reason.
bool SaveLikeADrawing(const fs::path& target, const std::string& bytes) {
  for (int tries = 0; tries < 2000; ++tries) {
    cw::AtomicFile out;
    cw::CFileException error;
    if (!out.Create(target, &error)) {
      if (error.m_cause != cw::CFileException::sharingViolation) return false;
      ::usleep(1000);
      continue;
    }
    for (std::size_t at = 0; at < bytes.size(); at += 262144)
      if (!out.Write(std::string_view(bytes).substr(at, 262144))) return false;
    return out.Commit(&error);
  }
  return false;
}

// The shared writer of settings, word lists and desktop files.
bool WriteShared(const fs::path& path, const std::string& bytes) {
  return cw::WriteFileAtomically(path, bytes);
}

// Writes mine through minePath here and theirs through theirPath in a
// second process, `writes` times each at once, through write; the file is
// read back through minePath after each write here.
RaceResult WriteFromTwoProcesses(const fs::path& minePath, const fs::path& theirPath,
                                 const std::string& mine, const std::string& theirs, int writes,
                                 bool (*write)(const fs::path&, const std::string&) = WriteShared) {
  RaceResult r;
  int go[2], result[2];
  if (::pipe(go) != 0 || ::pipe(result) != 0) return r;
  const pid_t other = ::fork();
  if (other < 0) return r;
  if (other == 0) {
    ::close(go[1]);
    ::close(result[0]);
    char b;
    if (::read(go[0], &b, 1) != 1) ::_exit(3);
    int failed = 0;
    for (int i = 0; i < writes; ++i)
      if (!write(theirPath, theirs)) ++failed;
    ::_exit(::write(result[1], &failed, sizeof failed) == sizeof failed ? 0 : 4);
  }
  ::close(go[0]);
  ::close(result[1]);
  if (::write(go[1], "g", 1) != 1) r.failed = -1;
  for (int i = 0; i < writes; ++i) {
    if (!write(minePath, mine)) {
      ++r.failed;
      r.why = std::strerror(errno);
    }
    const std::string now = Slurp(minePath);
    if (now != mine && now != theirs) ++r.torn;
  }
  if (::read(result[0], &r.theirFailed, sizeof r.theirFailed) != static_cast<ssize_t>(sizeof r.theirFailed))
    r.theirFailed = -1;
  int status = 0;
  ::waitpid(other, &status, 0);
  if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) r.theirFailed = -1;
  ::close(go[1]);
  ::close(result[0]);
  return r;
}

}  // namespace

// Two programs write one file through the shared writer (word lists,
// texts, desktop files ...) many times at once: every write of both
// finishes, one after the other, and the file is always one of them whole.
TEST_F(AtomicFileTest, TwoProgramsWritingOneFileBothFinishEveryWrite) {
  constexpr int kWrites = 2000;  // each: 4 000 in all
  // In memory where the machine has a memory file system: the writes wait
  // for no disk, the race is the same.
  const cw::test::MemoryFolder memory(dir_.Path());
  const fs::path folder = memory.Path();
  const fs::path target = folder / "words.txt";
  Put(target, "start");
  const std::string mine(3000, 'a'), theirs(5000, 'b');
  const RaceResult r = WriteFromTwoProcesses(target, target, mine, theirs, kWrites);
  EXPECT_EQ(r.failed + r.theirFailed, 0) << "failed writes of " << 2 * kWrites << ": " << r.failed
                                         << " here, " << r.theirFailed << " there; " << r.why;
  EXPECT_EQ(r.torn, 0);
  // Nothing of either is left beside the file.
  EXPECT_EQ(CountEntries(folder), 1);
}

// One program writes a settings file through the link in its settings
// folder, another writes the file the link points at in a second folder:
// both take the lock of the real file's folder, every write finishes and
// the link stays.
TEST_F(AtomicFileTest, WritersThroughALinkAndItsTargetBothFinishEveryWrite) {
  constexpr int kWrites = 500;  // each
  const cw::test::MemoryFolder memory(dir_.Path());
  const fs::path cfg = memory.Path() / "cfg", dots = memory.Path() / "dots";
  fs::create_directories(cfg);
  fs::create_directories(dots);
  const fs::path real = dots / "Tevara7.ini", link = cfg / "Tevara7.ini";
  Put(real, "start");
  fs::create_symlink("../dots/Tevara7.ini", link);
  const std::string mine(3000, 'a'), theirs(5000, 'b');
  const RaceResult r = WriteFromTwoProcesses(link, real, mine, theirs, kWrites);
  EXPECT_EQ(r.failed + r.theirFailed, 0) << "failed writes of " << 2 * kWrites << ": " << r.failed
                                         << " here, " << r.theirFailed << " there; " << r.why;
  EXPECT_EQ(r.torn, 0);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(CountEntries(cfg), 1);
  EXPECT_EQ(CountEntries(dots), 1);
}

// Two programs save one large drawing at once, on the disk: each save of
// either finishes (one gives way while the other's is under way), the file
// read between them is always one of the two whole, and no temporary file
// is left beside it.
TEST_F(AtomicFileTest, TwoProgramsSavingOneLargeDrawingLeaveOneOfThemWhole) {
  constexpr int kSaves = 6;  // each
  const fs::path target = dir_.Path() / "large.tvd";
  const std::string mine(3 << 20, 'a'), theirs((3 << 20) + 4096, 'b');
  Put(target, "start");
  const RaceResult r = WriteFromTwoProcesses(target, target, mine, theirs, kSaves, SaveLikeADrawing);
  EXPECT_EQ(r.failed, 0) << r.why;
  EXPECT_EQ(r.theirFailed, 0);
  EXPECT_EQ(r.torn, 0);
  const std::string last = Slurp(target);
  EXPECT_TRUE(last == mine || last == theirs) << last.size();
  EXPECT_EQ(CountEntries(dir_.Path()), 1);
}

// ---------------------------------------------------------------------------

TEST_F(AtomicFileTest, TempDirsArePrivateAndUnique) {
  cw::TempDir a, b;
  ASSERT_TRUE(a.Create("conv"));
  ASSERT_TRUE(b.Create("conv"));
  EXPECT_NE(a.Path(), b.Path());
  EXPECT_EQ(ModeOf(a.Path()), 0700u);
  EXPECT_EQ(ModeOf(a.Path().parent_path()), 0700u);
  EXPECT_EQ(a.Path().filename().string().rfind("conv-", 0), 0u);

  const fs::path f1 = a.CreateUniqueFile("out-", ".dxf");
  const fs::path f2 = a.CreateUniqueFile("out-", ".dxf");
  ASSERT_FALSE(f1.empty());
  EXPECT_NE(f1, f2);
  EXPECT_EQ(f1.parent_path(), a.Path());
  EXPECT_EQ(f1.extension(), ".dxf");
  EXPECT_EQ(ModeOf(f1), 0600u);
  EXPECT_TRUE(fs::exists(f2));

  cw::CFileException error;
  EXPECT_TRUE(a.CreateUniqueFile("../x", "", &error).empty());
  EXPECT_FALSE(b.Create("a/b", &error));

  const fs::path gone = a.Path();
  a.Remove();
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_FALSE(a.IsValid());
  EXPECT_TRUE(a.CreateUniqueFile("x", "").empty());
}

TEST_F(AtomicFileTest, TempBaseFollowsTheXdgFolders) {
  const fs::path root = dir_.Path();
  const fs::path runtime = root / "run";
  fs::create_directory(runtime);
  const fs::path cache = root / "cache";

  ::chmod(runtime.c_str(), 0700);
  {
    ScopedEnv r("XDG_RUNTIME_DIR", runtime.string());
    ScopedEnv c("XDG_CACHE_HOME", cache.string());
    EXPECT_EQ(cw::PrivateTempBase(), runtime / "CW");
  }
  ::chmod(runtime.c_str(), 0755);  // open to others: not used
  {
    ScopedEnv r("XDG_RUNTIME_DIR", runtime.string());
    ScopedEnv c("XDG_CACHE_HOME", cache.string());
    EXPECT_EQ(cw::PrivateTempBase(), cache / "CW" / "tmp");
    EXPECT_EQ(ModeOf(cache / "CW" / "tmp"), 0700u);
  }
  {
    ScopedEnv r("XDG_RUNTIME_DIR", "relative/run");
    ScopedEnv c("XDG_CACHE_HOME", std::nullopt);
    ScopedEnv h("HOME", root.string());
    EXPECT_EQ(cw::PrivateTempBase(), root / ".cache" / "CW" / "tmp");
  }
  {
    // A base folder that is ours but open to others is closed again.
    fs::create_directories(root / "wide" / "CW" / "tmp");
    ::chmod((root / "wide" / "CW" / "tmp").c_str(), 0777);
    ScopedEnv r("XDG_RUNTIME_DIR", std::nullopt);
    ScopedEnv c("XDG_CACHE_HOME", (root / "wide").string());
    EXPECT_EQ(cw::PrivateTempBase(), root / "wide" / "CW" / "tmp");
    EXPECT_EQ(ModeOf(root / "wide" / "CW" / "tmp"), 0700u);
  }
  {
    // A file where the folder should be.
    Put(root / "blocked", "x");
    ScopedEnv r("XDG_RUNTIME_DIR", std::nullopt);
    ScopedEnv c("XDG_CACHE_HOME", (root / "blocked").string());
    cw::CFileException error;
    EXPECT_TRUE(cw::PrivateTempBase(&error).empty());
    EXPECT_NE(error.m_cause, cw::CFileException::none);
  }
}

TEST_F(AtomicFileTest, ProcessTempDirIsMadeOnce) {
  cw::TempDir* a = cw::ProcessTempDir();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, cw::ProcessTempDir());
  EXPECT_TRUE(fs::is_directory(a->Path()));
  EXPECT_EQ(ModeOf(a->Path()), 0700u);
}
