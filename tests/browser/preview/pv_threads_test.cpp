// Loads on several threads at once give the same models as one by one.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "browser/preview/pv_load.h"

namespace lm {
namespace {

// Checks that preview loads are repeatable across threads. Each loaded model is flattened into one
// byte string, so two loads can be compared with plain string equality. The thread test loads the
// drawings one by one for a baseline, loads them again on eight threads, and compares only after
// the threads have been joined. The remaining tests cover the mapping from extension to type
// number and change detection by file time.
std::string Fingerprint(const PvDoc& d) {
  std::string s = d.version + "|" + d.info1 + "|" + std::to_string(d.lines.size()) + "|" +
                  std::to_string(d.polys.size()) + "|" + std::to_string(d.circs.size()) + "|" +
                  std::to_string(d.texts.size()) + "|";
  auto add = [&](const void* p, std::size_t n) { s.append(static_cast<const char*>(p), n); };
  for (const auto& l : d.lines) add(&l.line, sizeof l.line);
  for (const auto& c : d.circs) add(&c.arc, sizeof c.arc);
  for (const auto& p : d.polys) add(p.points.data(), p.points.size() * sizeof(tagBPOINT));
  for (const auto& t : d.texts) s += t.text;
  add(&d.extent, sizeof d.extent);
  add(d.colors.data(), sizeof d.colors);
  return s;
}

TEST(PvThreads, EightThreadsReadTheSameModels) {
  std::vector<std::filesystem::path> files;
  const std::filesystem::path dir = std::filesystem::path(CW_TESTDATA_DIR) / "jww";
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); ++it)
    if (it->path().extension() == ".jww") files.push_back(it->path());
  // A missing directory sets ec and ends the walk with no files, so a checkout without drawings
  // skips the test instead of failing it.
  if (files.empty()) GTEST_SKIP() << "no test drawings";
  std::vector<std::string> want;
  for (const auto& f : files) want.push_back(Fingerprint(LoadPreview(f)));
  std::vector<std::vector<std::string>> got(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (std::size_t i = 0; i < files.size(); ++i) {
        // Each thread starts at a different file: with 3 files, thread 1 loads 1, 2, 0. Different
        // files are therefore loaded side by side, and each thread still covers every index once.
        const std::size_t k = (i + static_cast<std::size_t>(t)) % files.size();
        // Only the first pass changes the size. A thread touches just its own got[t], and the
        // outer vector already has its 8 elements, so no lock is needed.
        got[t].resize(files.size());
        got[t][k] = Fingerprint(LoadPreview(files[k]));
      }
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < 8; ++t)
    for (std::size_t i = 0; i < files.size(); ++i) EXPECT_TRUE(got[t][i] == want[i]) << t << " " << i;
}

TEST(PvLoad, TypesOfExtensions) {
  const struct {
    const char* ext;
    int type;
  } rows[] = {{"tvd", 0}, {"tvb", 1}, {"qnz", 2}, {"nvd", 3}, {"pt", 4},   {"prm", 5},
              {"wsn", 6}, {"jww", 7}, {"jws", 8}, {"jwc", 9}, {"jwk", 10}, {"dxf", 11},
              {"dwg", 12}, {"dwf", 13}, {"sfc", 14}, {"p21", 15}, {"bmp", 16}, {"jpg", 17},
              {"jpeg", 18}, {"gif", 19}, {"tif", 20}, {"emf", 21}, {"wmf", 22}, {"png", 23},
              {"txt", 28}, {"tvp", 31}, {"fkx", 32}, {"doc", 33}, {"", 33}};
  for (const auto& r : rows) EXPECT_EQ(PvFileTypeOf(r.ext), r.type) << r.ext;
  EXPECT_EQ(PvExtensionLower("/a/B.JWW"), "jww");
  EXPECT_EQ(PvExtensionLower("/a.b/noext"), "");
}

TEST(PvLoad, IsFileChangedFollowsTheFile) {
  const std::filesystem::path p = std::filesystem::temp_directory_path() / "pv_changed_test.dxf";
  {
    std::ofstream f(p);
    f << "0\nEOF\n";
  }
  PvDoc doc = LoadPreview(p);
  EXPECT_FALSE(IsFileChanged(doc));
  // Setting the time directly avoids a wait and does not depend on how finely the file system
  // records times.
  std::filesystem::last_write_time(p, *doc.timeModified + std::chrono::seconds(5));
  EXPECT_TRUE(IsFileChanged(doc));
  std::filesystem::remove(p);
  // A file that has vanished counts as unchanged.
  EXPECT_FALSE(IsFileChanged(doc));
}

}  // namespace
}  // namespace lm
