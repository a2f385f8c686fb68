#pragma once
// Files: CFile, an unbuffered file over a POSIX descriptor that reports
// failures as CFileException, and CFileA, the buffered file of the readers
// and writers (one 4096-byte buffer, byte and line reading with either
// line-end convention, buffered writing that stops after the first write
// error, and progress by tenths of the file while reading).
//
// Positions and lengths are 64-bit.  File names are UTF-8 paths.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <type_traits>

#include "platform/file_error.h"

namespace cw {

// ---------------------------------------------------------------------------
// CFile

class CFile {
 public:
  // Open flags.  One access mode, optionally modeCreate (with modeNoTruncate
  // to keep an existing file's contents).  The sharing modes are accepted
  // for the callers' sake but have no effect: POSIX files are not locked
  // against other processes.  typeText and typeBinary have no effect either
  // (bytes are read and written as they are).
  enum OpenFlags : unsigned {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = 0x8000,
  };
  enum SeekPosition : unsigned { begin = 0, current = 1, end = 2 };

  CFile() = default;
  // Opens the file; throws CFileException on failure.
  CFile(const std::filesystem::path& name, unsigned flags);
  // Closes an open file (errors ignored) when it owns the descriptor.
  virtual ~CFile();

  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // Opens name.  On failure returns false and, when error is given, fills
  // it in.  A folder cannot be opened.  Descriptors are close-on-exec.
  virtual bool Open(const std::filesystem::path& name, unsigned flags,
                    CFileException* error = nullptr);

  // Takes an open descriptor; with close_on_delete the destructor closes it.
  void Attach(int fd, const std::filesystem::path& name, bool close_on_delete);
  // Gives the descriptor back without closing it; the object is then closed.
  int Detach();

  // Reads up to count bytes; fewer only at the end of the file.  Throws
  // CFileException on a read error.
  virtual std::uint32_t Read(void* buffer, std::uint32_t count);
  // Writes all count bytes or throws CFileException.
  void Write(const void* buffer, std::size_t count);

  // Moves the file position; returns the new position.  Throws
  // CFileException (badSeek) for a position before the start.
  virtual std::uint64_t Seek(std::int64_t offset, unsigned from);
  void SeekToBegin() { Seek(0, begin); }
  std::uint64_t SeekToEnd() { return Seek(0, end); }
  virtual std::uint64_t GetPosition() const;
  virtual std::uint64_t GetLength() const;
  virtual void SetLength(std::uint64_t length);

  // Forces written data to the storage device (fsync).  Devices that
  // cannot be synchronised are passed over.
  void Flush();

  // Closes the file.  Throws CFileException when the system reports an
  // error for the close (for example a delayed write error); the
  // descriptor is released either way.
  virtual void Close();
  // Closes the file and ignores any error.
  virtual void Abort();

  bool IsOpen() const { return fd_ >= 0; }
  int Handle() const { return fd_; }
  // The path as opened (UTF-8) and its last component.
  std::string GetFilePath() const { return path_.string(); }
  std::string GetFileName() const { return path_.filename().string(); }

 protected:
  [[noreturn]] void ThrowErrno(int os_error) const;

  int fd_ = -1;
  bool close_on_delete_ = false;
  std::filesystem::path path_;
  // The descriptor's offset as last set through this object, so that
  // GetPosition needs no system call; unknown after Attach or a failure.
  mutable std::uint64_t position_ = 0;
  mutable bool position_known_ = false;
};

// ---------------------------------------------------------------------------
// Progress of reading a file, in tenths of its length (1 to 10).

class FileProgressSink {
 public:
  virtual ~FileProgressSink() = default;
  virtual void SetProgress(int tenth) = 0;
};

// Installs the process-wide sink (nullptr: progress is not shown) and
// returns the previous one.  The sink is not owned.
FileProgressSink* SetFileProgressSink(FileProgressSink* sink);
FileProgressSink* GetFileProgressSink();

class ScopedFileProgressSink {
 public:
  explicit ScopedFileProgressSink(FileProgressSink* sink) : previous_(SetFileProgressSink(sink)) {}
  ~ScopedFileProgressSink() { SetFileProgressSink(previous_); }
  ScopedFileProgressSink(const ScopedFileProgressSink&) = delete;
  ScopedFileProgressSink& operator=(const ScopedFileProgressSink&) = delete;

 private:
  FileProgressSink* previous_;
};

// ---------------------------------------------------------------------------
// CFileA
//
// One object is used either for reading or for writing.  Reading:
// ReadBytes, Skip16, ReadLine and ReadLineNL take their bytes from the
// buffer and refill it with Read when it is used up; a read error is a
// CFileException to the caller.  Writing: Write and WriteFill fill the
// buffer and write it when full; Flush writes the rest.  The first failed
// write is reported to the user (ReportError) and from then on every Write,
// WriteFill and Flush returns 0 without touching the file.  Close writes
// pending bytes before closing; the destructor discards them.

class CFileA : public CFile {
 public:
  static constexpr std::size_t kBufferSize = 4096;
  static constexpr std::uint64_t kEmptyPosition = 9999;

  CFileA() { ResetBuffer(); }
  ~CFileA() override = default;

  // Empties the buffer and clears progress, CR mode and the error flag.
  void ResetBuffer();
  // ResetBuffer, then progress by tenths of the current length; returns
  // the length.
  std::uint64_t InitProgress();
  // Writes pending bytes (as Flush), empties the buffer and moves to
  // position from the start of the file; returns the new position.
  std::uint64_t SeekTo(std::int64_t position);

  // Copies up to n bytes; fewer only at the end of the file.
  std::uint64_t ReadBytes(void* buffer, std::uint64_t n);
  // Reads and discards up to 16 bytes (refills report no progress).
  std::uint64_t Skip16();

  // Reads one line without its line end.  A CR or LF as the first byte of
  // the call is passed over (the rest of a CR LF pair, or an empty line
  // after LF) and counted; a later CR or LF ends the line and is consumed
  // but not counted; the line also ends after max bytes have been consumed.
  // The text is NUL-terminated, so buffer needs max + 1 bytes.  Returns the
  // bytes consumed; at the end of the file the count so far, or 0 when
  // nothing but a passed-over line end was read.
  template <typename B>
  requires std::same_as < std::remove_cvref_t<B>,
  char* > std::uint64_t ReadLine(B&& buffer, std::uint64_t max) {
    return ReadLineInto(buffer, max);
  }
  // The same into an array, with max limited to the array's size - 1, so a
  // fixed buffer can never overflow.
  template <std::size_t N>
  std::uint64_t ReadLine(char (&buffer)[N], std::uint64_t max = N - 1) {
    static_assert(N >= 1);
    return ReadLineInto(buffer, max < N - 1 ? max : N - 1);
  }

  // Reads one line and stores it followed by "\n" and NUL, so buffer needs
  // max + 2 bytes.  A CR ends the line and turns CR mode on for good; an LF
  // ends the line unless CR mode is on, in which case it is dropped (but
  // counted).  A line end met before anything was consumed counts 1.
  // Returns the bytes consumed; 0 only at the end of the file.
  template <typename B>
  requires std::same_as < std::remove_cvref_t<B>,
  char* > std::uint64_t ReadLineNL(B&& buffer, std::uint64_t max) {
    return ReadLineNLInto(buffer, max);
  }
  // Into an array, with max limited to the array's size - 2.
  template <std::size_t N>
  std::uint64_t ReadLineNL(char (&buffer)[N], std::uint64_t max = N - 2) {
    static_assert(N >= 2);
    return ReadLineNLInto(buffer, max < N - 2 ? max : N - 2);
  }

  // Appends n bytes; 1, or 0 when the error flag is or becomes set.
  int Write(const void* source, std::uint64_t n);
  // Appends n copies of c; 1 or 0 as Write.
  int WriteFill(char c, std::uint64_t n);
  // Writes the pending bytes.  0 whenever the error flag is set (also when
  // nothing is pending) or becomes set; otherwise 1.
  int Flush();
  // Reports e to the user with the exclamation icon and sets the error flag.
  void ReportWriteError(const CFileException& e);

  // Writes pending bytes (unless the error flag is set), then closes.
  // Throws CFileException when either fails; nothing is reported then.
  void Close() override;
  // Discards pending bytes and closes, ignoring errors.
  void Abort() override;

  // State, for callers that need it and for tests.
  bool HasWriteError() const { return error_flag_ != 0; }
  std::uint32_t PendingWriteBytes() const { return write_count_; }
  std::uint64_t ProgressStep() const { return progress_step_; }
  int LastTenth() const { return last_tenth_; }
  bool CrMode() const { return cr_mode_ != 0; }

 private:
  std::uint64_t ReadLineInto(char* buffer, std::uint64_t max);
  std::uint64_t ReadLineNLInto(char* buffer, std::uint64_t max);
  // Refills the buffer; false at the end of the file.
  bool Refill(bool report_progress);
  // Writes the pending bytes; false (and the error flag set) on failure.
  bool WritePending();

  std::uint64_t bytes_in_buffer_ = 0;
  std::uint64_t read_position_ = kEmptyPosition;
  std::uint32_t write_count_ = 0;
  std::uint64_t progress_step_ = 0;
  std::int32_t last_tenth_ = 0;
  std::int32_t cr_mode_ = 0;
  std::int32_t error_flag_ = 0;
  char buffer_[kBufferSize];
};

}  // namespace cw
