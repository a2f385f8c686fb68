#pragma once
// The SXF reader's log, "StepLog.txt", written through the DXF reader's
// conversion log (dxf/dxf_log.h) in the program's private temporary
// folder: the start line, then one line per skipped or unsupported item.
// The lines are also kept in memory for the caller.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "cad/formats/dxf/dxf_log.h"

namespace tv {

class SxfLog {
 public:
  // Opens fileName with its first line; state 1, or 0 when it cannot be
  // made (the lines are still kept).
  void Open(const std::string& fileName, const std::string& header);
  // Writes a message line (state 10).  Past the line cap the lines are
  // only counted.
  void WriteLine(const std::string& line);
  // At most this many message lines are written (default 1000).
  void SetMaxLines(std::size_t n) { maxLines_ = n; }
  // The lines left out past the cap.
  std::size_t Dropped() const { return dropped_; }
  // Ends the lines with one that counts those left out, when there are any.
  void WriteDroppedCount();
  // Closes the log; its path when a message line was written, else empty.
  std::filesystem::path Close();
  int State() const { return log_.State(); }
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  DxfLog log_;
  bool open_ = false;
  std::vector<std::string> lines_;
  std::size_t maxLines_ = 1000;
  std::size_t dropped_ = 0;
};

}  // namespace tv
