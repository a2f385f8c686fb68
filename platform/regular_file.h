#pragma once
// Opening a file for reading without ever blocking on something that is not
// a plain file: a FIFO, a device or a socket at the path is refused before a
// byte is read.
#include <filesystem>

namespace cw {

// Opens path read-only (close-on-exec) and returns its descriptor, a
// blocking one, once fstat has shown a regular file.  Returns -1 with errno
// set otherwise: the open's own error, EISDIR for a folder, EINVAL for any
// other kind of file.
int OpenRegularFileForReading(const std::filesystem::path& path);

}  // namespace cw
