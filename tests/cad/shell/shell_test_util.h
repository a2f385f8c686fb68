/*
 * Stands in for the program around the settings code, so that a load can be tested without a
 * window. A test fills the public fields of FakeHost, runs the load, then reads calls and
 * currentFolder. Most actions append a tagged string to calls, which keeps their order as well as
 * their arguments. ProfileValues flattens a profile into one map that can be compared whole.
 */
#pragma once
// Helpers shared by the shell tests: temporary folders, a scripted settings
// host, an independent INI reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cad/shell/settings/app_settings.h"
#include "tests/support/ini_judge.h"
#include "tests/support/test_support.h"

namespace shelltest {

namespace fs = std::filesystem;

using cw::test::ScopedEnv;
using cw::test::TempFolder;

// A host with a fixed clock and folders, recording what the load asked.
class FakeHost : public tv::SettingsHost {
 public:
  std::string today = "2026/12/14";
  std::vector<std::pair<std::string, std::string>> folders;
  std::vector<std::string> calls;
  // Scripts the result of ReadCustomSet; the call is recorded whether it succeeds or not.
  bool acceptCustomSet = true;
  std::string currentFolder;

  std::string Today() override { return today; }
  // Fixed by itself: changing today does not move this time.
  std::time_t Now() override { return 1000; }
  // Just remembers the folder; the working directory of the test process stays as it is.
  void SetCurrentFolder(const std::filesystem::path& f) override { currentFolder = f.string(); }
  std::string UserName() override { return "user"; }
  std::string LoadResourceString(int id) override { return "res" + std::to_string(id); }
  std::vector<std::pair<std::string, std::string>> SpecialFolders() override { return folders; }
  void LoadCommandCursors(bool arrow) override {
    calls.push_back(arrow ? "cursors:arrow" : "cursors:own");
  }
  void LoadConversionSettings(std::string_view s) override {
    calls.push_back("conv:" + std::string(s));
  }
  void FindDwgConverter(const std::string& f) override { calls.push_back("dwg:" + f); }
  bool ReadCustomSet(const std::string& p) override {
    calls.push_back("cst:" + p);
    return acceptCustomSet;
  }
  bool ReadLauncherFile(const std::string& p) override {
    calls.push_back("fig:" + p);
    return true;
  }
  bool ReadLayerNameAttributes(const std::string& p) override {
    calls.push_back("lna:" + p);
    // "good" anywhere in the path means success, a folder name included.
    return p.find("good") != std::string::npos;
  }
  int CurrentTextFormat() override { return 4; }
  void SetTextAngle90() override { calls.push_back("yx"); }
};

using cw::test::ReadWithConfigParser;

// Every "section/key" -> value of a profile as our reader sees it.
inline std::map<std::string, std::string> ProfileValues(const cw::Profile& p) {
  // The map sorts by its joined key, so the order in which sections and keys were written does not
  // matter.
  std::map<std::string, std::string> out;
  for (const std::string& s : p.Sections())
    for (const std::string& k : p.Keys(s)) out[s + "/" + k] = p.GetString(s, k);
  return out;
}

}  // namespace shelltest
