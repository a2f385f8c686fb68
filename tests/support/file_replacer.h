#pragma once
// Another program saving a file the way careful programs do: the new
// content is written to a temporary file beside it and renamed over it.
// FileReplacer runs that in a second process, again and again, with the
// given contents in turn, while the test opens the file.  It stops when
// told, and by itself after a bounded number of replacements or seconds.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace cw::test {

// A private folder in memory (/dev/shm) where the machine has one, else
// under fallback: races of many writes then wait for no disk, and are the
// same races.  Removed with what it holds.
class MemoryFolder {
 public:
  explicit MemoryFolder(const std::filesystem::path& fallback) {
    std::string name = "/dev/shm/cw-test-XXXXXX";
    if (::mkdtemp(name.data()) != nullptr) {
      path_ = name;
      made_ = true;
    } else {
      path_ = fallback;
    }
  }
  ~MemoryFolder() {
    std::error_code ec;
    if (made_) std::filesystem::remove_all(path_, ec);
  }
  MemoryFolder(const MemoryFolder&) = delete;
  MemoryFolder& operator=(const MemoryFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  bool made_ = false;
};

class FileReplacer {
 public:
  static constexpr long kMostReplacements = 2000000;
  static constexpr int kMostSeconds = 120;

  // Replaces target by each of contents in turn, the first right away.
  FileReplacer(const std::filesystem::path& target, std::vector<std::string> contents) {
    int stop[2], count[2];
    if (::pipe(stop) != 0) return;
    if (::pipe(count) != 0) {
      ::close(stop[0]);
      ::close(stop[1]);
      return;
    }
    const std::string temp = (target.parent_path() / ("." + target.filename().string() + ".new")).string();
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(stop[1]);
      ::close(count[0]);
      ::fcntl(stop[0], F_SETFL, O_NONBLOCK);
      const time_t until = ::time(nullptr) + kMostSeconds;
      long made = 0;
      for (std::size_t i = 0; made < kMostReplacements; i = (i + 1) % contents.size()) {
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) break;
        const std::string& c = contents[i];
        const bool whole = ::write(fd, c.data(), c.size()) == static_cast<ssize_t>(c.size());
        ::close(fd);
        if (!whole || ::rename(temp.c_str(), target.c_str()) != 0) break;
        ++made;
        if (made == 1) {
          const char ready = 'r';
          if (::write(count[1], &ready, 1) != 1) break;
        }
        char b;
        if (::read(stop[0], &b, 1) == 0 || ::time(nullptr) > until) break;  // told to stop
      }
      const char failed = 'f';
      if (made == 0 && ::write(count[1], &failed, 1) != 1) ::_exit(1);
      const bool sent = ::write(count[1], &made, sizeof made) == sizeof made;
      ::_exit(sent ? 0 : 1);
    }
    ::close(stop[0]);
    ::close(count[1]);
    if (pid < 0) {
      ::close(stop[1]);
      ::close(count[0]);
      return;
    }
    pid_ = pid;
    stop_ = stop[1];
    count_ = count[0];
    char ready = 0;
    started_ = ::read(count_, &ready, 1) == 1 && ready == 'r';  // the target is in place
  }
  ~FileReplacer() { Stop(); }
  FileReplacer(const FileReplacer&) = delete;
  FileReplacer& operator=(const FileReplacer&) = delete;

  // Whether the second process runs and has put the first content in place.
  bool Started() const { return started_; }

  // Stops the second process; the number of replacements it made.
  long Stop() {
    if (pid_ <= 0) return made_;
    ::close(stop_);
    long made = 0;
    if (::read(count_, &made, sizeof made) == sizeof made) made_ = made;
    ::close(count_);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return made_;
  }

 private:
  pid_t pid_ = -1;
  int stop_ = -1, count_ = -1;
  bool started_ = false;
  long made_ = 0;
};

}  // namespace cw::test
