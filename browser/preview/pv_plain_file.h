#pragma once
// The preview's readers open plain files only: opening a FIFO waits for a
// writer that may never come, and a folder or a device is no drawing.
#include <filesystem>
#include <system_error>

namespace lm {

// Whether path names a plain file (links followed); false for anything
// else and for a path that is not there.  Looks without opening.
inline bool PvIsPlainFile(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace lm
