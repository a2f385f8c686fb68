#include "cad/formats/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/regular_file.h"

namespace tv {

bool DocFileLock::Hold(const std::filesystem::path& path) {
  Release();
  // Plain files only: opening a FIFO would wait for a writer.
  const int fd = cw::OpenRegularFileForReading(path);
  if (fd < 0) return false;
  // A shared lock: two programs that both went on hold it together.
  // (Never waits: an exclusive test lock of another program is brief.)
  ::flock(fd, LOCK_SH | LOCK_NB);
  fd_ = fd;
  path_ = path;
  return true;
}

void DocFileLock::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  path_.clear();
}

bool DocFileLock::IsLockedElsewhere(const std::filesystem::path& path) {
  const int fd = cw::OpenRegularFileForReading(path);
  if (fd < 0) return false;
  const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return locked;
}

}  // namespace tv
