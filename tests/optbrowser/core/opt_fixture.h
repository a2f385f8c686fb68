#pragma once
// Option pages built by the tests themselves: CP932 text, CR LF line ends.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/cp932.h"

namespace orvix::test {

// Joins UTF-8 lines into a CP932 page, each line ended by CR LF.
inline std::string Page(const std::vector<std::string>& utf8Lines) {
  std::string out;
  for (const std::string& l : utf8Lines) {
    out += cw::Utf8ToCp932(l);
    out += "\r\n";
  }
  return out;
}

// CP932 lines (no line ends) from UTF-8 lines.
inline std::vector<std::string> Lines(const std::vector<std::string>& utf8Lines) {
  std::vector<std::string> out;
  for (const std::string& l : utf8Lines) out.push_back(cw::Utf8ToCp932(l));
  return out;
}

inline void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A fresh folder under the system's temporary folder.
inline std::filesystem::path FreshDir(const std::string& name) {
  auto d = std::filesystem::temp_directory_path() /
           ("orvix_core_" + name + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  return d;
}

}  // namespace orvix::test
