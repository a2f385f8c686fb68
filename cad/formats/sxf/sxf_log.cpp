#include "cad/formats/sxf/sxf_log.h"

#include "platform/cp932.h"
#include "platform/temp_dir.h"

namespace tv {

void SxfLog::Open(const std::string& fileName, const std::string& header) {
  Close();
  lines_.clear();
  fileName_ = fileName;
  header_ = header;
  failed_ = false;
  state_ = 1;
}

void SxfLog::WriteLine(const std::string& line) {
  if (state_ == 0) return;
  lines_.push_back(line);
  state_ = 10;
  if (!file_ && !failed_) {
    const std::filesystem::path base = cw::PrivateTempBase();
    const std::filesystem::path folder = base.empty() ? base : cw::PrivateNamedFolder(base, "sxf");
    if (folder.empty()) {
      failed_ = true;
      return;
    }
    path_ = folder / cw::Cp932ToUtf8(fileName_);
    file_ = std::fopen(path_.c_str(), "wb");
    if (!file_) {
      failed_ = true;
      path_.clear();
      return;
    }
    std::fputs(header_.c_str(), file_);
    std::fputs("\r\n", file_);
  }
  if (file_) {
    std::fputs(line.c_str(), file_);
    std::fputs("\r\n", file_);
  }
}

std::filesystem::path SxfLog::Close() {
  std::filesystem::path written;
  if (file_) {
    if (std::fclose(file_) == 0) written = path_;
    file_ = nullptr;
  }
  state_ = 0;
  return written;
}

}  // namespace tv
