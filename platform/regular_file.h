#pragma once
// Opening a file for reading without ever blocking on something that is not
// a plain file: a FIFO, a device or a socket at the path is refused before a
// byte is read.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace cw {

// Opens path read-only (close-on-exec) and returns its descriptor, a
// blocking one, once fstat has shown a regular file.  Returns -1 with errno
// set otherwise: the open's own error, EISDIR for a folder, EINVAL for any
// other kind of file.
int OpenRegularFileForReading(const std::filesystem::path& path);

// How ReadRegularFile ended.
enum class ReadEnd {
  Whole,  // the whole file was read
  Mark,  // the format's end mark was seen: the rest of the file is not read
  TooLarge,  // more than the limit; nothing kept
  Failed,  // not opened or not read (errno set); nothing kept
};

// Reads the regular file at path into *out, never more than limit bytes.
// Without endMark a file larger than limit is refused before anything is
// read.  With it, the file is read in blocks until endMark(text so far,
// where the newest block begins) sees the format's end mark; the text then
// ends with that block, and a file whose mark does not come within limit
// bytes is refused.
ReadEnd ReadRegularFile(const std::filesystem::path& path, std::uint64_t limit, std::string* out,
                        const std::function<bool(std::string_view, std::size_t)>& endMark = {});

// The end mark of a DXF file read that way: its "0"/"EOF" pair (text or
// binary; a NUL byte ends a text one too).
bool DxfEndSeen(std::string_view text, std::size_t newFrom);

}  // namespace cw
