#pragma once
// The advisory lock (flock) a program holds on the drawing it has open, so
// that another program opening the same drawing is asked whether it wants
// to go on (it cannot save over it).  Nothing is enforced: the lock only
// answers IsLockedElsewhere.
#include <filesystem>

namespace tv {

class DocFileLock {
 public:
  DocFileLock() = default;
  ~DocFileLock() { Release(); }
  DocFileLock(const DocFileLock&) = delete;
  DocFileLock& operator=(const DocFileLock&) = delete;

  // Holds a shared lock on path (the one held before is released); false
  // when the file cannot be opened.
  bool Hold(const std::filesystem::path& path);
  void Release();
  bool Held() const { return fd_ >= 0; }
  const std::filesystem::path& Path() const { return path_; }

  // Whether another open holds a lock on path (an existing file that
  // cannot be locked exclusively now).  A missing file is not locked.
  static bool IsLockedElsewhere(const std::filesystem::path& path);

 private:
  int fd_ = -1;
  std::filesystem::path path_;
};

}  // namespace tv
