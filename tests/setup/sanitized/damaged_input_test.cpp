/*
 * Feeds random bytes and oversized arguments to the desktop-file helpers and to SarnethMain. A
 * default added to a garbled text must read back from the result, while the calls after that check
 * only have to return. Each argument list of the second test must end with 1.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>

#include "platform/temp_dir.h"
#include "platform/xdg_desktop.h"
#include "setup/common/assoc.h"

using namespace cw::xdg;

TEST(DamagedInput, KeyFilesAndMimeApps) {
  // The fixed seed gives the same 3000 texts, 0 to 299 bytes long, on every run, so a failure can
  // be repeated.
  std::mt19937 rng(7);
  const std::string alphabet = "[]=;\\\n\r \tab/.-%\"\x01\xff\xe5";
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    size_t n = rng() % 300;
    for (size_t i = 0; i < n; ++i) text.push_back(alphabet[rng() % alphabet.size()]);
    std::string added = MimeAppsAddDefault(text, "application/x-tevara-jww", "calderwyn-tevara7.desktop");
    EXPECT_EQ(MimeAppsDefault(added, "application/x-tevara-jww"), "calderwyn-tevara7.desktop");
    MimeAppsRemove(added, "application/x-tevara-jww", "calderwyn-tevara7.desktop");
    ReadDesktopKey(text, "Desktop Entry", "Exec");
    EscapeDesktopValue(text);
    QuoteExecArgument(text);
    EscapeXml(text);
    IsValidUtf8(text);
  }
}

TEST(DamagedInput, LongArguments) {
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("san"));
  ::setenv("XDG_DATA_HOME", (dir.Path() / "d").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (dir.Path() / "c").c_str(), 1);
  // 1 << 20 makes 1048576 characters.
  std::string huge(1 << 20, 'x');
  for (const auto& args : std::vector<std::vector<std::string>>{
           {huge}, {"1", huge, huge, huge}, {"2", "." + huge, "Tevara." + huge}, {"0", huge},
           {"1", ".jww", huge, "3"}, {"1", ".jww", "d", huge}}) {
    std::ostringstream out;
    EXPECT_EQ(cw::setup::SarnethMain(args, dir.Path(), out), 1);
  }
}
