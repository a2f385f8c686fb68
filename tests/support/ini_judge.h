#pragma once
// An independent reader of our INI files: Python's configparser.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/test_support.h"

namespace cw::test {

// Reads an INI file with Python's configparser (interpolation off, strict,
// names kept as written) and returns "section/key" -> value.  Fails the
// test when the reader rejects the file.
inline std::map<std::string, std::string> ReadWithConfigParser(const std::filesystem::path& file) {
  static const char* const kScript =
      "import configparser,sys\n"
      "cp=configparser.ConfigParser(interpolation=None,strict=True)\n"
      "cp.optionxform=str\n"
      "cp.read_file(open(sys.argv[1],encoding='utf-8'))\n"
      "for s in cp.sections():\n"
      "  for k,v in cp.items(s):\n"
      "    sys.stdout.write(s+'/'+k+'\\x1f'+v+'\\x1e')\n";
  int status = -1;
  const std::string text = RunProgram({CW_PYTHON, "-c", kScript, file.string()}, &status);
  std::map<std::string, std::string> out;
  EXPECT_EQ(status, 0) << "configparser rejected " << file << ": " << text;
  if (status != 0) return out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t rec = text.find('\x1e', pos);
    const std::string r = text.substr(pos, rec - pos);
    const std::size_t us = r.find('\x1f');
    out[r.substr(0, us)] = r.substr(us + 1);
    if (rec == std::string::npos) break;
    pos = rec + 1;
  }
  return out;
}

}  // namespace cw::test
