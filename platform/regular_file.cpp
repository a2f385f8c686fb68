/*
 * Opens and reads regular files under a size limit, and recognises the end of a DXF drawing so
 * that a read can stop there. ReadRegularFile takes its descriptor from OpenRegularFileForReading,
 * appends blocks to the caller's string and passes the text so far to endMark after each one.
 * DxfEndSeen fits that role: it starts its search near the newest block and relies on earlier
 * calls for the text before.
 */
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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
    // Non-blocking mode was needed only for the open; the other status flags are kept.
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) os_error = errno;
  }
  if (os_error != 0) {
    ::close(fd);
    // close may change errno, so the saved cause is put back after it.
    errno = os_error;
    return -1;
  }
  return fd;
}

ReadEnd ReadRegularFile(const std::filesystem::path& path, std::uint64_t limit, std::string* out,
                        const std::function<bool(std::string_view, std::size_t)>& endMark) {
  out->clear();
  const int fd = OpenRegularFileForReading(path);
  if (fd < 0) return ReadEnd::Failed;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return ReadEnd::Failed;
  }
  const auto size = static_cast<std::uint64_t>(st.st_size > 0 ? st.st_size : 0);
  // With an end mark the file's size decides nothing, as the mark may come early in a file longer
  // than the limit.
  if (!endMark && size > limit) {
    ::close(fd);
    return ReadEnd::TooLarge;
  }
  constexpr std::size_t kBlock = std::size_t{1} << 20;
  ReadEnd end = ReadEnd::Whole;
  try {
    out->reserve(static_cast<std::size_t>(std::min(size, limit)));
    for (;;) {
      const std::size_t from = out->size();
      if (from > limit) {
        end = ReadEnd::TooLarge;
        break;
      }
      // One byte past the limit tells a file of exactly limit bytes from a
      // longer one.
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, limit + 1 - from));
      // The string first grows by the full request and is cut back below to what read delivered,
      // which may be less.
      out->resize(from + want);
      ssize_t n;
      do n = ::read(fd, out->data() + from, want);
      while (n < 0 && errno == EINTR);
      if (n < 0) {
        const int err = errno;
        ::close(fd);
        out->clear();
        errno = err;
        return ReadEnd::Failed;
      }
      out->resize(from + static_cast<std::size_t>(n));
      if (n == 0) break;
      if (out->size() > limit) {
        end = ReadEnd::TooLarge;
        break;
      }
      if (endMark && endMark(*out, from)) {
        end = ReadEnd::Mark;
        break;
      }
    }
  } catch (const std::bad_alloc&) {
    ::close(fd);
    out->clear();
    errno = ENOMEM;
    return ReadEnd::Failed;
  }
  ::close(fd);
  if (end == ReadEnd::TooLarge) {
    out->clear();
    out->shrink_to_fit();
  }
  return end;
}

bool DxfEndSeen(std::string_view text, std::size_t newFrom) {
  // Binary: group code 0 (one byte, or two after R13) and "EOF" ending in NUL.
  if (text.substr(0, 18) == "AutoCAD Binary DXF") {
    // Steps back so that a mark split between two blocks is found: with newFrom 100 and its NUL at
    // 100, EOF starts at 97 and the search at 96.
    std::size_t p = newFrom >= 4 ? newFrom - 4 : 0;
    while ((p = text.find(std::string_view("EOF\0", 4), p)) != std::string_view::npos) {
      if (p > 0 && text[p - 1] == '\0') return true;
      ++p;
    }
    return false;
  }
  // Text holds no NUL byte: one means the drawing's text ended there (a
  // file padded or overwritten with zeros).
  if (std::memchr(text.data() + newFrom, '\0', text.size() - newFrom)) return true;
  // Text: a line "EOF" after a code line "0", the line ended.
  std::size_t p = newFrom >= 8 ? newFrom - 8 : 0;
  while ((p = text.find("EOF", p)) != std::string_view::npos) {
    const std::size_t after = p + 3;
    // An EOF at the very end of the text does not count yet, as its line may go on in the next
    // block; the step back of 8 finds it again then.
    const bool ended = after < text.size() && (text[after] == '\r' || text[after] == '\n');
    if (ended && p > 0 && text[p - 1] == '\n') {
      // Cuts out the line before: in "  0\r\nEOF\r\n" p is 5, e drops to 3 and b to 0, and
      // trimming leaves "0".
      std::size_t e = p - 1;
      if (e > 0 && text[e - 1] == '\r') --e;
      std::size_t b = e;
      while (b > 0 && text[b - 1] != '\n') --b;
      std::string_view code = text.substr(b, e - b);
      while (!code.empty() && (code.front() == ' ' || code.front() == '\t')) code.remove_prefix(1);
      while (!code.empty() && (code.back() == ' ' || code.back() == '\t')) code.remove_suffix(1);
      if (code == "0") return true;
    }
    p = after;
  }
  return false;
}

}  // namespace cw
