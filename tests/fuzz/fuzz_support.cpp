/*
 * Ends the process with a message when a check fails, and puts an input on disk for the readers
 * that take a path. File errors go through Fault too, so a caller that gets a path back has the
 * whole input behind it.
 */
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/temp_dir.h"
#include "tests/fuzz/fuzz_targets.h"

namespace cwfuzz {

void Fault(const char* target, const char* what) {
  std::fprintf(stderr, "fuzz target %s: %s\n", target, what);
  std::abort();
}

std::filesystem::path WriteInput(std::string_view name, const std::uint8_t* data,
                                 std::size_t size) {
  cw::TempDir* dir = cw::ProcessTempDir();
  if (!dir) Fault("input", "no private temporary folder");
  const std::filesystem::path path = dir->Path() / std::string(name);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) Fault("input", "the input file cannot be made");
  // An empty input skips fwrite, since data may then be null.
  const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  // fclose runs first in the condition, so the file is closed even after a short write, and an
  // error while flushing buffered bytes counts too.
  if (std::fclose(f) != 0 || !ok) Fault("input", "the input file cannot be written");
  return path;
}

}  // namespace cwfuzz
