#include "cad/formats/sxf/sxf_log.h"

namespace tv {

void SxfLog::Open(const std::string& fileName, const std::string& header) {
  Close();
  lines_.clear();
  open_ = true;
  log_.OpenIn(fileName, header);
}

void SxfLog::WriteLine(const std::string& line) {
  if (!open_) return;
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
