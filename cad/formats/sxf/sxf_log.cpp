/*
 * Keeps message lines both in memory and in the log file, up to a cap past which they are only
 * counted.
 */
#include "cad/formats/sxf/sxf_log.h"

#include "platform/cp932.h"

namespace tv {

void SxfLog::Open(const std::string& fileName, const std::string& header) {
  Close();
  lines_.clear();
  dropped_ = 0;
  open_ = true;
  log_.OpenIn(fileName, header);
}

void SxfLog::WriteLine(const std::string& line) {
  if (!open_) return;
  if (lines_.size() >= maxLines_) {
    ++dropped_;
    return;
  }
  lines_.push_back(line);
  log_.WriteLogLine(line);
}

void SxfLog::WriteDroppedCount() {
  if (!open_ || dropped_ == 0) return;
  const std::string line =
      cw::Utf8ToCp932("ほか " + std::to_string(dropped_) + " 行の警告を省略しました");
  lines_.push_back(line);
  log_.WriteLogLine(line);
}

std::filesystem::path SxfLog::Close() {
  std::filesystem::path written;
  if (log_.State() == 10) written = log_.Path();
  log_.Close();
  open_ = false;
  return written;
}

}  // namespace tv
