#pragma once
// The SXF reader's log, "StepLog.txt", written through the DXF reader's
// conversion log (dxf/dxf_log.h) in the program's private temporary
// folder: the start line, then one line per skipped or unsupported item.
// The lines are also kept in memory for the caller.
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
  // Writes a message line (state 10).
  void WriteLine(const std::string& line);
  // Closes the log; its path when a message line was written, else empty.
  std::filesystem::path Close();
  int State() const { return log_.State(); }
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  DxfLog log_;
  bool open_ = false;
  std::vector<std::string> lines_;
};

}  // namespace tv
