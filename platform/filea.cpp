/*
 * Reads and writes files through POSIX descriptors, with a 4096-byte buffer layered on top. CFile
 * makes the system calls, retries interrupted ones and turns errors into CFileException, while
 * CFileA moves bytes between its callers and the buffer and goes to CFile when the buffer runs
 * empty or full. Reading and writing share that one buffer but keep separate counters, so SeekTo
 * or ResetBuffer has to come between the two uses. Read errors reach the caller as exceptions; a
 * failed buffered write is reported once and then blocks further writing through error_flag_.
 */
#include "platform/filea.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/error_report.h"

namespace cw {

// ---------------------------------------------------------------------------
// CFile

CFile::CFile(const std::filesystem::path& name, unsigned flags) {
  CFileException error;
  if (!Open(name, flags, &error)) throw error;
}

CFile::~CFile() {
  // Only the destructor looks at close_on_delete_; Close and Abort close an attached descriptor
  // regardless, so a borrowed one must be taken back with Detach.
  if (fd_ >= 0 && close_on_delete_) ::close(fd_);
}

void CFile::ThrowErrno(int os_error) const {
  throw CFileException::FromErrno(os_error, path_.string());
}

bool CFile::Open(const std::filesystem::path& name, unsigned flags, CFileException* error) {
  if (fd_ >= 0) Abort();
  path_ = name;

  int oflags = O_CLOEXEC;
  switch (flags & 0x3) {
    case modeWrite:
      oflags |= O_WRONLY;
      break;
    case modeReadWrite:
      oflags |= O_RDWR;
      break;
    default:
      oflags |= O_RDONLY;
      break;
  }
  if (flags & modeCreate) {
    oflags |= O_CREAT;
    // Without modeCreate, a missing file is an error and an existing one keeps its contents, even
    // with modeWrite.
    if (!(flags & modeNoTruncate)) oflags |= O_TRUNC;
  }

  int fd;
  do {
    fd = ::open(name.c_str(), oflags, 0666);
  } while (fd < 0 && errno == EINTR);
  int os_error = fd < 0 ? errno : 0;
  if (fd >= 0) {
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      os_error = errno;
    } else if (S_ISDIR(st.st_mode)) {
      // The system opens a folder read-only without complaint, so it has to be refused here.
      os_error = EISDIR;
    }
    if (os_error != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  if (fd < 0) {
    if (error) *error = CFileException::FromErrno(os_error, name.string());
    return false;
  }
  // The descriptor is stored only after all checks have passed, so a failed Open leaves the object
  // closed, though path_ already holds the new name.
  fd_ = fd;
  close_on_delete_ = true;
  position_ = 0;
  position_known_ = true;
  return true;
}

void CFile::Attach(int fd, const std::filesystem::path& name, bool close_on_delete) {
  if (fd_ >= 0) Abort();
  fd_ = fd;
  path_ = name;
  close_on_delete_ = close_on_delete;
  // The descriptor may arrive at any offset, so the first GetPosition has to ask the system.
  position_known_ = false;
}

int CFile::Detach() {
  const int fd = fd_;
  fd_ = -1;
  close_on_delete_ = false;
  position_known_ = false;
  return fd;
}

std::uint32_t CFile::Read(void* buffer, std::uint32_t count) {
  if (fd_ < 0) ThrowErrno(EBADF);
  char* p = static_cast<char*>(buffer);
  std::uint32_t done = 0;
  // A pipe or terminal may deliver less than was asked, so reading goes on until count is reached
  // or read returns 0.
  while (done < count) {
    const ssize_t r = ::read(fd_, p + done, count - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      // Bytes may already have been taken before the error, so the tracked offset no longer
      // counts.
      position_known_ = false;
      ThrowErrno(err);
    }
    if (r == 0) break;
    done += static_cast<std::uint32_t>(r);
  }
  position_ += done;
  return done;
}

void CFile::Write(const void* buffer, std::size_t count) {
  if (fd_ < 0) ThrowErrno(EBADF);
  const char* p = static_cast<const char*>(buffer);
  while (count > 0) {
    const ssize_t r = ::write(fd_, p, count);
    if (r < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      position_known_ = false;
      ThrowErrno(err);
    }
    // A write that makes no progress would loop forever, so it is treated as a full disk.
    if (r == 0) {
      position_known_ = false;
      ThrowErrno(ENOSPC);
    }
    p += r;
    position_ += static_cast<std::uint64_t>(r);
    count -= static_cast<std::size_t>(r);
  }
}

std::uint64_t CFile::Seek(std::int64_t offset, unsigned from) {
  if (fd_ < 0) ThrowErrno(EBADF);
  int whence = SEEK_SET;
  if (from == current) whence = SEEK_CUR;
  if (from == end) whence = SEEK_END;
  const off_t r = ::lseek(fd_, static_cast<off_t>(offset), whence);
  if (r < 0) {
    const int err = errno;
    position_known_ = false;
    // OsErrorToCause would turn EINVAL into genericException, whose message speaks of a file that
    // is not regular; here it means a bad target position.
    throw CFileException(err == EINVAL || err == ESPIPE ? CFileException::badSeek
                                                        : CFileException::OsErrorToCause(err),
                         err, path_.string());
  }
  position_ = static_cast<std::uint64_t>(r);
  position_known_ = true;
  return position_;
}

// For a CFileA this is the descriptor's offset, which runs ahead of the bytes handed out while
// reading and behind the bytes accepted while writing.
std::uint64_t CFile::GetPosition() const {
  if (fd_ < 0) ThrowErrno(EBADF);
  if (position_known_) return position_;
  const off_t r = ::lseek(fd_, 0, SEEK_CUR);
  if (r < 0) {
    // Pipes and terminals have no position.
    if (errno == ESPIPE) return 0;
    ThrowErrno(errno);
  }
  position_ = static_cast<std::uint64_t>(r);
  position_known_ = true;
  return position_;
}

std::uint64_t CFile::GetLength() const {
  if (fd_ < 0) ThrowErrno(EBADF);
  struct stat st;
  if (::fstat(fd_, &st) != 0) ThrowErrno(errno);
  // Pipes and devices count as 0, which also turns progress off in InitProgress.
  return S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
}

void CFile::SetLength(std::uint64_t length) {
  if (fd_ < 0) ThrowErrno(EBADF);
  int r;
  do {
    r = ::ftruncate(fd_, static_cast<off_t>(length));
  } while (r != 0 && errno == EINTR);
  if (r != 0) ThrowErrno(errno);
}

void CFile::Flush() {
  if (fd_ < 0) ThrowErrno(EBADF);
  if (::fsync(fd_) != 0) {
    const int err = errno;
    if (err == EINVAL || err == EROFS) return;  // a device without sync
    ThrowErrno(err);
  }
}

void CFile::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  // The members are cleared before close(), so if it fails and throws, the destructor does not
  // close the same number again.
  fd_ = -1;
  close_on_delete_ = false;
  position_known_ = false;
  // The descriptor is gone after close() whatever it returns (EINTR too on
  // Linux), so it is never retried.
  if (::close(fd) != 0 && errno != EINTR) ThrowErrno(errno);
}

void CFile::Abort() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  close_on_delete_ = false;
  position_known_ = false;
}

// ---------------------------------------------------------------------------
// Progress

namespace {

std::atomic<FileProgressSink*> g_progress_sink{nullptr};

// Index of the first CR or LF in p[0..n), or n.  Tests eight bytes at a
// time: a word has a zero byte exactly when (w - 0x01..) & ~w & 0x80.. is
// not zero, and w is the word xor-ed with the byte looked for.
std::uint64_t FindLineEnd(const char* p, std::uint64_t n) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  std::uint64_t k = 0;
  while (k + 8 <= n) {
    std::uint64_t w;
    std::memcpy(&w, p + k, 8);
    const std::uint64_t cr = w ^ (kOnes * 0x0D);
    const std::uint64_t lf = w ^ (kOnes * 0x0A);
    // A borrow can set false marks only above a real zero byte, so the test is right about the
    // word as a whole but not about the position; the byte loop below finds that.
    if ((((cr - kOnes) & ~cr) | ((lf - kOnes) & ~lf)) & kHighs) break;
    k += 8;
  }
  while (k < n && p[k] != '\r' && p[k] != '\n') ++k;
  return k;
}

}  // namespace

FileProgressSink* SetFileProgressSink(FileProgressSink* sink) {
  return g_progress_sink.exchange(sink);
}

FileProgressSink* GetFileProgressSink() { return g_progress_sink.load(); }

// ---------------------------------------------------------------------------
// CFileA

void CFileA::ResetBuffer() {
  bytes_in_buffer_ = 0;
  read_position_ = kEmptyPosition;
  write_count_ = 0;
  progress_step_ = 0;
  last_tenth_ = 0;
  cr_mode_ = 0;
  error_flag_ = 0;
}

std::uint64_t CFileA::InitProgress() {
  // Must come first, because it clears progress_step_. A length under 10 gives step 0, and Refill
  // then reports nothing.
  ResetBuffer();
  const std::uint64_t length = GetLength();
  progress_step_ = length / 10;
  return length;
}

std::uint64_t CFileA::SeekTo(std::int64_t position) {
  // A writer that moves back to patch what it wrote must not lose the bytes
  // still in the buffer.
  if (write_count_ > 0 && error_flag_ == 0) WritePending();
  bytes_in_buffer_ = 0;
  read_position_ = kEmptyPosition;
  write_count_ = 0;
  return Seek(position, begin);
}

bool CFileA::Refill(bool report_progress) {
  bytes_in_buffer_ = Read(buffer_, static_cast<std::uint32_t>(kBufferSize));
  read_position_ = 0;
  if (bytes_in_buffer_ == 0) return false;
  if (report_progress && progress_step_ != 0) {
    const std::uint64_t tenth64 = GetPosition() / progress_step_;
    // Rounding the step down can push the quotient past 10: with length 19 the step is 1, and the
    // first refill ends at 19, which is cut to 10.
    const int tenth = static_cast<int>(std::min<std::uint64_t>(tenth64, 10));
    if (tenth != 0 && tenth != last_tenth_) {
      last_tenth_ = tenth;
      if (FileProgressSink* sink = GetFileProgressSink()) sink->SetProgress(tenth);
    }
  }
  return true;
}

std::uint64_t CFileA::ReadBytes(void* buffer, std::uint64_t n) {
  char* out = static_cast<char*>(buffer);
  std::uint64_t done = 0;
  while (done < n) {
    // kEmptyPosition lies beyond any fill level, so an emptied buffer passes this test and is
    // refilled.
    if (read_position_ >= bytes_in_buffer_ && !Refill(true)) break;
    const std::uint64_t k = std::min(n - done, bytes_in_buffer_ - read_position_);
    std::memcpy(out + done, buffer_ + read_position_, k);
    read_position_ += k;
    done += k;
  }
  return done;
}

std::uint64_t CFileA::Skip16() {
  std::uint64_t done = 0;
  while (done < 16) {
    if (read_position_ >= bytes_in_buffer_ && !Refill(false)) break;
    const std::uint64_t k = std::min<std::uint64_t>(16 - done, bytes_in_buffer_ - read_position_);
    read_position_ += k;
    done += k;
  }
  return done;
}

std::uint64_t CFileA::ReadLineInto(char* buffer, std::uint64_t max) {
  std::uint64_t consumed = 0;
  std::uint64_t stored = 0;
  bool skipped = false;
  while (consumed < max) {
    if (read_position_ >= bytes_in_buffer_ && !Refill(true)) {
      // End of the file.
      buffer[stored] = '\0';
      // A final line end thus yields no extra empty line: after "ab\r\n" the second call passes
      // over the LF, meets the end and returns 0.
      return (skipped && stored == 0) ? 0 : consumed;
    }
    const char* p = buffer_ + read_position_;
    // Holds only for the first byte of a call. With "ab\r\ncd" the first call stores "ab", eats
    // the CR and returns 2; the second passes over the LF, stores "cd" and returns 3.
    if (consumed == 0 && (*p == '\r' || *p == '\n')) {
      ++read_position_;
      ++consumed;
      skipped = true;
      continue;
    }
    const std::uint64_t n = std::min(max - consumed, bytes_in_buffer_ - read_position_);
    const std::uint64_t k = FindLineEnd(p, n);
    std::memcpy(buffer + stored, p, k);
    stored += k;
    consumed += k;
    read_position_ += k;
    // When k equals n, no line end was seen: either max is reached or the buffer is used up and
    // the loop refills it. A line end just after max bytes stays unread and is passed over by the
    // next call.
    if (k < n) {
      ++read_position_;  // the line end: consumed, not stored, not counted
      break;
    }
  }
  buffer[stored] = '\0';
  return consumed;
}

std::uint64_t CFileA::ReadLineNLInto(char* buffer, std::uint64_t max) {
  std::uint64_t consumed = 0;
  std::uint64_t stored = 0;
  while (consumed < max) {
    if (read_position_ >= bytes_in_buffer_ && !Refill(true)) break;
    const char c = buffer_[read_position_++];
    if (c == '\r') {
      cr_mode_ = 1;
      // An empty line must not return 0, which callers take for the end of the file.
      if (consumed == 0) consumed = 1;
      break;
    }
    if (c == '\n') {
      // In CR mode this LF is the second half of a CR LF pair whose CR ended the previous line.
      if (cr_mode_) {
        ++consumed;
        continue;
      }
      if (consumed == 0) consumed = 1;
      break;
    }
    buffer[stored++] = c;
    ++consumed;
  }
  // Added even when max or the end of the file cut the line, which is why the buffer needs two
  // bytes beyond max.
  buffer[stored] = '\n';
  buffer[stored + 1] = '\0';
  return consumed;
}

bool CFileA::WritePending() {
  try {
    // The qualified name matters: plain Write would be the buffered one and append to the buffer
    // being emptied.
    CFile::Write(buffer_, write_count_);
  } catch (const CFileException& e) {
    // Part of the buffer may already be in the file, so the rest is dropped and not tried again.
    write_count_ = 0;
    ReportWriteError(e);
    return false;
  }
  write_count_ = 0;
  return true;
}

int CFileA::Write(const void* source, std::uint64_t n) {
  if (error_flag_) return 0;
  const char* in = static_cast<const char*>(source);
  while (n > 0) {
    // A full buffer is written only when more bytes arrive. Writing 5000 bytes into an empty
    // buffer copies 4096, writes them out and leaves 904 pending, so a return of 1 does not mean
    // the data has reached the file.
    if (write_count_ >= kBufferSize && !WritePending()) return 0;
    const std::uint64_t k = std::min<std::uint64_t>(n, kBufferSize - write_count_);
    std::memcpy(buffer_ + write_count_, in, k);
    write_count_ += static_cast<std::uint32_t>(k);
    in += k;
    n -= k;
  }
  return 1;
}

int CFileA::WriteFill(char c, std::uint64_t n) {
  if (error_flag_) return 0;
  while (n > 0) {
    if (write_count_ >= kBufferSize && !WritePending()) return 0;
    const std::uint64_t k = std::min<std::uint64_t>(n, kBufferSize - write_count_);
    std::memset(buffer_ + write_count_, static_cast<unsigned char>(c), k);
    write_count_ += static_cast<std::uint32_t>(k);
    n -= k;
  }
  return 1;
}

// Hides CFile::Flush and does no fsync; the bytes only pass to the system.
int CFileA::Flush() {
  if (error_flag_) return 0;
  if (write_count_ == 0) return 1;
  return WritePending() ? 1 : 0;
}

void CFileA::ReportWriteError(const CFileException& e) {
  ReportException(e);
  error_flag_ = 1;
}

void CFileA::Close() {
  if (fd_ >= 0 && write_count_ > 0 && error_flag_ == 0) {
    try {
      // WritePending would report the failure to the user; here the caller gets the exception
      // instead.
      CFile::Write(buffer_, write_count_);
    } catch (const CFileException&) {
      write_count_ = 0;
      error_flag_ = 1;
      // Releases the descriptor before the original exception goes on, so the file is closed even
      // when the last write fails.
      Abort();
      throw;
    }
  }
  write_count_ = 0;
  CFile::Close();
}

void CFileA::Abort() {
  // Without this, bytes meant for the old file could be written into the next one opened with this
  // object.
  write_count_ = 0;
  CFile::Abort();
}

}  // namespace cw
