#pragma once
// The preview's readers open plain files only: opening a FIFO waits for a
// writer that may never come, and a folder or a device is no drawing.
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/regular_file.h"

namespace lm {

// The most a preview reads of one file: more holds more than a preview
// draws, and a larger file is marked as too large rather than read.
constexpr std::uint64_t kPvMaxInputBytes = std::uint64_t{256} << 20;

// Whether path names a plain file (links followed); false for anything
// else and for a path that is not there.  Looks without opening.
inline bool PvIsPlainFile(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// The whole plain file at path into *out, unless it is larger than a
// preview reads (refused before it is read); false when not read.
inline bool PvReadFile(const std::filesystem::path& path, std::string* out) {
  return cw::ReadRegularFile(path, kPvMaxInputBytes, out) == cw::ReadEnd::Whole;
}

}  // namespace lm
