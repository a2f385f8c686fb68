#pragma once
// Shared by the JWW reader tests: the generated cases (jww_gen.py, written
// once per program into a private folder) and the independent walker
// (jww_walk.py).
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "cad/formats/jww/jww_read.h"
#include "platform/temp_dir.h"
#include "tests/support/test_support.h"

namespace jwwtest {

// The folder holding the generated cases; empty when the generator failed.
inline const std::filesystem::path& CasesDir() {
  static cw::TempDir dir;
  static bool made = false;
  if (!made) {
    made = true;
    if (dir.Create("jwwgen")) {
      int status = -1;
      cw::test::RunProgram({CW_PYTHON, std::string(CW_SOURCE_DIR) + "/tests/cad/formats/jww_gen.py", "cases",
                  dir.Path().string()},
                 &status);
      if (status != 0) dir.Remove();
    }
  }
  return dir.Path();
}

inline std::filesystem::path Case(const std::string& name) { return CasesDir() / name; }

// The facts the walker prints for a file, keyed "count CDataSen" -> "12" and
// so on (the last word of each line is the value).
inline std::map<std::string, std::string> Walk(const std::filesystem::path& file,
                                               bool part = false) {
  int status = -1;
  std::vector<std::string> argv{CW_PYTHON, std::string(CW_SOURCE_DIR) + "/tests/cad/formats/jww_walk.py",
                                file.string()};
  if (part) argv.push_back("part");
  const std::string out = cw::test::RunProgram(argv, &status);
  std::map<std::string, std::string> facts;
  if (status != 0) {
    facts["error"] = out;
    return facts;
  }
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    const auto sp = line.rfind(' ');
    if (sp == std::string::npos) continue;
    facts[line.substr(0, sp)] = line.substr(sp + 1);
  }
  return facts;
}

// Folders of earlier reads still present in the private temporary base.
inline int LeftoverFolders() {
  int n = 0;
  std::error_code ec;
  const std::filesystem::path base = cw::PrivateTempBase();
  if (base.empty()) return -1;
  for (const auto& e : std::filesystem::directory_iterator(base, ec))
    if (e.path().filename().string().rfind("jww-", 0) == 0) ++n;
  return n;
}

}  // namespace jwwtest
