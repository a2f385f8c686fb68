#pragma once
// The conversion log of a foreign-format read: "DxfLog.txt" for DXF,
// "StepLog.txt" for SXF.  One text file per import, kept in the program's
// private temporary folder (never the working folder); its path is
// absolute.  Lines are handed over in CP932 like every model text and
// written as UTF-8, so that the desktop's text editor shows them.
//
// State: 0 no log; 1 open with only its first line written; 10 at least
// one further line written.  Writing while no log is open does nothing.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace tv {

inline constexpr int kDxfLogMessages = 41;

// Text of reader message n (0..40), UTF-8; "" for other numbers.
std::string_view DxfLogMessageUtf8(int n);

class DxfLog {
 public:
  DxfLog() = default;
  ~DxfLog() { Close(); }
  DxfLog(const DxfLog&) = delete;
  DxfLog& operator=(const DxfLog&) = delete;

  // Creates (replaces) the log at path and writes firstLine (CP932) as its
  // first line.  false, state 0, when the file cannot be made.
  bool Open(const std::filesystem::path& path, std::string_view firstLine);
  // The folder logs go to: the process's private temporary folder.  Empty
  // when it cannot be made.
  static std::filesystem::path DefaultFolder();
  // Opens fileName ("DxfLog.txt", "StepLog.txt") in DefaultFolder().
  bool OpenIn(std::string_view fileName, std::string_view firstLine);
  void Close();

  int State() const { return state_; }
  bool IsOpen() const { return file_ != nullptr; }
  const std::filesystem::path& Path() const { return path_; }

  // Writes text (CP932) and a line end; the state becomes 10.
  void WriteLogLine(std::string_view text);
  // Writes message n as "%ld行目: %s" with the source line.
  void WriteLogMessage(int n, long sourceLine);
  // How many lines of each message were written since Open (tests, counts).
  int MessageCount(int n) const;

 private:
  std::FILE* file_ = nullptr;
  std::filesystem::path path_;
  int state_ = 0;
  int counts_[kDxfLogMessages] = {};
};

}  // namespace tv
