#pragma once
// Small option files for the fitting and line-symbol tests: a private
// folder, a file written from UTF-8 text as CP932 with CR LF.

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/cp932.h"
#include "platform/temp_dir.h"

namespace tv::fittest {

struct TempFolder {
  cw::TempDir dir;
  std::filesystem::path path;
  TempFolder() {
    dir.Create("fit-test");
    path = dir.Path();
  }
};

// Writes text (UTF-8, "\n" lines) as "_opt.dat" in folder: CP932, CR LF.
inline std::filesystem::path WriteOptionFile(const std::filesystem::path& folder,
                                             const std::string& utf8) {
  std::string body;
  for (char c : cw::Utf8ToCp932(utf8)) {
    if (c == '\n') body += '\r';
    body += c;
  }
  const std::filesystem::path p = folder / "_opt.dat";
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << body;
  return p;
}

}  // namespace tv::fittest
