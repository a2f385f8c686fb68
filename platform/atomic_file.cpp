#include "platform/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cw {
namespace {

// The process umask, read without changing it (umask() itself would, and
// that races with other threads creating files).
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    }
  }
  return 022;
}

bool Fail(CFileException* error, int os_error, const std::filesystem::path& target) {
  if (error) *error = CFileException::FromErrno(os_error, target.string());
  return false;
}

}  // namespace

unsigned NewFileMode() { return 0666 & ~CurrentUmask(); }

int SaveTargetError(const std::filesystem::path& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  if (::access(target.c_str(), W_OK) != 0) return errno;
  // access() lets a privileged user write anything; a file of our own whose
  // permission bits forbid writing is still honoured as read-only.
  if (st.st_uid == ::geteuid() && (st.st_mode & S_IWUSR) == 0) return EACCES;
  return 0;
}

std::filesystem::path ResolveSaveTarget(const std::filesystem::path& target, std::error_code& ec) {
  ec.clear();
  std::filesystem::path path = target;
  struct stat st {};
  int hops = 0;
  while (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (++hops > 40) {
      ec = std::make_error_code(std::errc::too_many_symbolic_link_levels);
      return {};
    }
    const std::filesystem::path next = std::filesystem::read_symlink(path, ec);
    if (ec) return {};
    if (next.is_absolute()) {
      path = next;
    } else {
      const std::filesystem::path folder = path.parent_path();
      path = folder.empty() ? next : folder / next;
    }
  }
  if (hops == 0) return target;
  // The folders on the way may be links too: the file's real folder is
  // where its temporary goes and whose lock a save takes.
  std::filesystem::path real = std::filesystem::weakly_canonical(path, ec);
  if (ec) return {};
  return real;
}

namespace {

// Whether name is one of target's temporaries: "." + file name + "." and
// six letters or digits.
bool IsTemporaryName(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

std::filesystem::path FolderOf(const std::filesystem::path& target) {
  std::filesystem::path folder = target.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

// The folder's advisory lock, held while a save makes and locks its
// temporary file and while temporaries are looked at: a temporary is never
// seen between its making and its lock, and of two saves of one target
// that start together the second sees the first.  Without a folder that
// can be opened nothing is held.
class FolderLock {
 public:
  explicit FolderLock(const std::filesystem::path& folder)
      : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ >= 0) {
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_;
};

enum class TempState { NotOurs, Running, Left };

// What the temporary at path is: not one we may touch (not a regular file
// of our own), one whose save still runs (its lock is held) or one left by
// a save that ended without replacing the target.
TempState StateOf(const std::filesystem::path& path, struct stat* st) {
  if (::lstat(path.c_str(), st) != 0 || !S_ISREG(st->st_mode)) return TempState::NotOurs;
  if (st->st_uid != ::geteuid()) return TempState::NotOurs;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return TempState::NotOurs;
  const bool free = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
  ::close(fd);
  return free ? TempState::Left : TempState::Running;
}

// Calls f(path, stat, state) for each of target's temporaries.  The
// folder's names are read as they stand and only a temporary's name is
// looked at further: a folder of thousands of drawings costs its listing,
// not a path object for every file.
template <typename F>
void ForEachTemporary(const std::filesystem::path& target, F&& f) {
  const std::string prefix = "." + target.filename().string() + ".";
  const std::filesystem::path folder = FolderOf(target);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (const struct dirent* e = ::readdir(dir)) {
    // Every temporary's name starts with a dot, nearly no drawing's does.
    if (e->d_name[0] != '.') continue;
    const std::string name = e->d_name;
    if (IsTemporaryName(name, prefix)) names.push_back(name);
  }
  ::closedir(dir);
  for (const std::string& name : names) {
    const std::filesystem::path path = folder / name;
    struct stat st {};
    const TempState state = StateOf(path, &st);
    if (state != TempState::NotOurs) f(path, st, state);
  }
}

// Whether another save of target is under way: a temporary of it other
// than current whose lock is held.
bool AnotherSaveRuns(const std::filesystem::path& target, const struct stat& current) {
  bool runs = false;
  ForEachTemporary(target, [&](const std::filesystem::path&, const struct stat& st, TempState state) {
    if (state == TempState::Running && !(st.st_dev == current.st_dev && st.st_ino == current.st_ino))
      runs = true;
  });
  return runs;
}

void RemoveStaleTemporariesLocked(const std::filesystem::path& target,
                                  const std::filesystem::path& current) {
  struct stat now {};
  if (::stat(current.c_str(), &now) != 0) return;
  ForEachTemporary(target, [&](const std::filesystem::path& path, const struct stat& st,
                               TempState state) {
    if (state != TempState::Left) return;
    if (st.st_dev == now.st_dev && st.st_ino == now.st_ino) return;
    // Not written after the current one (the clock's steps are coarse: a
    // temporary left a moment ago may bear the same time).
    const bool newer =
        st.st_mtim.tv_sec > now.st_mtim.tv_sec ||
        (st.st_mtim.tv_sec == now.st_mtim.tv_sec && st.st_mtim.tv_nsec > now.st_mtim.tv_nsec);
    if (!newer) ::unlink(path.c_str());
  });
}

}  // namespace

void RemoveStaleTemporaries(const std::filesystem::path& target,
                            const std::filesystem::path& current) {
  FolderLock lock(FolderOf(target));
  RemoveStaleTemporariesLocked(target, current);
}

void RemoveAbandonedTemporaries(const std::filesystem::path& target) {
  FolderLock lock(FolderOf(target));
  ForEachTemporary(target, [](const std::filesystem::path& path, const struct stat&, TempState state) {
    if (state == TempState::Left) ::unlink(path.c_str());
  });
}

namespace {

// Waits until the save whose temporary fd is open is done: its lock is
// free once it replaced the target or ended.  Looks often at first (a
// save of a small file takes a moment), less often later, and gives up
// after about a minute.
void WaitForSave(int fd) {
  long waited = 0, step = 50;  // microseconds
  while (waited < 60L * 1000000) {
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) return;
    if (errno != EWOULDBLOCK && errno != EINTR) return;
    ::usleep(static_cast<useconds_t>(step));
    waited += step;
    step = std::min(step * 2, 5000L);
  }
}

}  // namespace

int CreateLockedTemporary(const std::filesystem::path& target, OtherSave other,
                          std::filesystem::path* temp) {
  const std::filesystem::path folder = FolderOf(target);
  std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  std::vector<int> earlier;  // the saves a Follow save waits for
  int fd, err = 0;
  {
    FolderLock folderLock(folder);
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) err = errno;
    struct stat mine {};
    if (fd >= 0) {
      // Held until the file replaced the target: a temporary nobody holds
      // was left by a save that died (RemoveAbandonedTemporaries).
      ::flock(fd, LOCK_EX);
      const bool known = ::fstat(fd, &mine) == 0;
      if (known && other == OtherSave::GiveWay && AnotherSaveRuns(target, mine)) {
        // A save of the same target by another program (or another
        // window) runs: this one gives way rather than race it.
        ::close(fd);
        ::unlink(name.data());
        fd = -1;
        err = EALREADY;
      } else if (known && other == OtherSave::Follow) {
        ForEachTemporary(target, [&](const std::filesystem::path& path, const struct stat& st,
                                     TempState state) {
          if (state != TempState::Running || (st.st_dev == mine.st_dev && st.st_ino == mine.st_ino))
            return;
          const int running = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
          if (running >= 0) earlier.push_back(running);
        });
      }
    }
    if (fd >= 0) RemoveStaleTemporariesLocked(target, name.data());
  }
  if (fd < 0) {
    errno = err;
    return -1;
  }
  for (const int e : earlier) {
    WaitForSave(e);
    ::close(e);
  }
  *temp = name.data();
  return fd;
}

AtomicFile::~AtomicFile() { Abandon(); }

bool AtomicFile::Create(const std::filesystem::path& target, CFileException* error) {
  Abandon();
  std::error_code ec;
  const std::filesystem::path real = ResolveSaveTarget(target, ec);
  if (ec) return Fail(error, ec.value(), target);
  if (!real.has_filename()) return Fail(error, EISDIR, target);
  if (const int err = SaveTargetError(real); err != 0) return Fail(error, err, target);

  std::filesystem::path temp;
  const int fd = CreateLockedTemporary(real, OtherSave::GiveWay, &temp);
  if (fd < 0) return Fail(error, errno, target);

  struct stat st;
  mode_t mode;
  if (::stat(real.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      ::close(fd);
      ::unlink(temp.c_str());
      return Fail(error, EISDIR, target);
    }
    mode = st.st_mode & 07777;
  } else {
    mode = static_cast<mode_t>(NewFileMode());
  }
  ::fchmod(fd, mode);

  fd_ = fd;
  written_ = 0;
  writtenOut_ = 0;
  target_ = real;
  temp_ = temp;
  return true;
}

bool AtomicFile::Commit(CFileException* error, const std::function<void()>& beforeRename) {
  if (fd_ < 0) return Fail(error, EBADF, target_);
  const int fd = fd_;
  fd_ = -1;
  // The descriptor (and its lock) stays open until the rename is done.
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
    const int err = errno;
    ::close(fd);
    ::unlink(temp_.c_str());
    temp_.clear();
    return Fail(error, err, target_);
  }
  if (beforeRename) beforeRename();
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    const int err = errno;
    ::close(fd);
    ::unlink(temp_.c_str());
    temp_.clear();
    return Fail(error, err, target_);
  }
  ::close(fd);
  temp_.clear();
  // Make the new directory entry durable too.  The target has been replaced
  // by now, so a folder that cannot be synchronised does not turn the save
  // into a failure.
  std::filesystem::path folder = target_.parent_path();
  if (folder.empty()) folder = ".";
  const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool AtomicFile::Write(std::string_view bytes) {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    written_ += static_cast<std::uint64_t>(n);
  }
  // The pages written since the last request go out while the caller
  // makes the next ones (asynchronously; a request that fails only leaves
  // them to Commit's fsync).
  constexpr std::uint64_t kWriteOutStep = std::uint64_t{1} << 20;
  if (written_ - writtenOut_ >= kWriteOutStep) {
    ::sync_file_range(fd_, static_cast<off_t>(writtenOut_), 0, SYNC_FILE_RANGE_WRITE);
    writtenOut_ = written_;
  }
  return true;
}

void AtomicFile::Abandon() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}

}  // namespace cw
