#pragma once
// The SXF reader's log, "StepLog.txt": a header line, then one line per
// skipped or unsupported item (CP932, CR LF).  The file lives in the
// program's private temporary folder and is made only when the first
// message line is written, so a clean read leaves no log.  The lines are
// also kept in memory for the caller.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace tv {

class SxfLog {
 public:
  SxfLog() = default;
  ~SxfLog() { Close(); }
  SxfLog(const SxfLog&) = delete;
  SxfLog& operator=(const SxfLog&) = delete;

  // Names the file (in the private temporary folder) and its first line;
  // state 1.  Nothing is written yet.
  void Open(const std::string& fileName, const std::string& header);
  // Writes a message line (state 10); nothing while not open.
  void WriteLine(const std::string& line);
  // Closes the file; the path of the log written, empty when none was.
  std::filesystem::path Close();
  // 0 not open, 1 open, 10 a message line written.
  int State() const { return state_; }
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  int state_ = 0;
  std::string fileName_, header_;
  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
  std::vector<std::string> lines_;
};

}  // namespace tv
