// The layers of the command code include downwards only: cad/commands sits
// on cad/annotation, both on cad/engine.  A source that includes a header of
// a layer above its own fails here with the file and line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct IncludeDirectionCase {
  const char* folder;  // below the checkout's root
  const char* forbidden;  // the include path prefix it must not use
};

const IncludeDirectionCase kIncludeDirectionCases[] = {
    {"cad/annotation", "cad/commands/"},
    {"cad/engine", "cad/commands/"},
    {"cad/engine", "cad/annotation/"},
};

// The "file:line: text" of every include of `forbidden` in the sources of
// `folder`; *files gets how many sources were read.
std::vector<std::string> IncludeDirectionOffences(const std::filesystem::path& folder,
                                                  const std::string& forbidden, int* files) {
  std::vector<std::string> found;
  *files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp" && ext != ".c") continue;
    ++*files;
    std::ifstream in(entry.path());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      const auto hash = line.find_first_not_of(" \t");
      if (hash == std::string::npos || line.compare(hash, 1, "#") != 0) continue;
      const auto word = line.find("include", hash);
      if (word == std::string::npos) continue;
      const auto quote = line.find_first_of("\"<", word);
      if (quote == std::string::npos) continue;
      if (line.compare(quote + 1, forbidden.size(), forbidden) == 0)
        found.push_back(entry.path().string() + ":" + std::to_string(n) + ": " + line);
    }
  }
  return found;
}

TEST(IncludeDirection, NoLayerIncludesTheOneAboveIt) {
  for (const IncludeDirectionCase& c : kIncludeDirectionCases) {
    const std::filesystem::path folder = std::filesystem::path(CW_SOURCE_DIR) / c.folder;
    int files = 0;
    const std::vector<std::string> found = IncludeDirectionOffences(folder, c.forbidden, &files);
    EXPECT_GT(files, 0) << folder;
    std::string list;
    for (const std::string& f : found) list += "\n  " + f;
    EXPECT_TRUE(found.empty()) << c.folder << " includes " << c.forbidden << ":" << list;
  }
}

}  // namespace
