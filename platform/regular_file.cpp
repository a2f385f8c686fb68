#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace cw {

int OpenRegularFileForReading(const std::filesystem::path& path) {
  // Non-blocking, so that opening a FIFO with no writer returns at once.
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat st {};
  int os_error = 0;
  if (::fstat(fd, &st) != 0) os_error = errno;
  else if (S_ISDIR(st.st_mode)) os_error = EISDIR;
  else if (!S_ISREG(st.st_mode)) os_error = EINVAL;
  if (os_error == 0) {
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) os_error = errno;
  }
  if (os_error != 0) {
    ::close(fd);
    errno = os_error;
    return -1;
  }
  return fd;
}

}  // namespace cw
