// "cmake --install" into a staging folder gives a tree the desktop's own
// tools accept.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/temp_dir.h"

namespace fs = std::filesystem;

namespace {
// A command that cannot be started and one that prints nothing both give an empty string. The exit
// status is dropped, so the caller has to judge the text.
std::string Capture(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}
}  // namespace

TEST(PackageInstall, StagedTreePassesTheJudges) {
  if (::access("/usr/bin/desktop-file-validate", X_OK) != 0) GTEST_SKIP() << "desktop-file-utils missing";
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("stage"));
  fs::path stage = dir.Path();
  // DESTDIR is put in front of the /usr prefix, so the tree lands in stage/usr and the machine's
  // own /usr is left alone.
  std::string cmd = "DESTDIR='" + stage.string() + "' cmake --install '" + CW_BUILD_DIR +
                    "' --prefix /usr --component desktop >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  fs::path share = stage / "usr" / "share";
  EXPECT_TRUE(fs::exists(share / "icons/hicolor/scalable/apps/calderwyn-tevara7.svg"));
  EXPECT_TRUE(fs::exists(stage / "etc/xdg/autostart/calderwyn-halvion7.desktop"));
  for (const char* e : {"applications/calderwyn-tevara7.desktop", "applications/calderwyn-lumeno7.desktop",
                        "applications/calderwyn-orvix7.desktop", "applications/calderwyn-halvion7.desktop"}) {
    std::string f = (share / e).string();
    ASSERT_TRUE(fs::exists(f)) << f;
    EXPECT_EQ(std::system(("desktop-file-validate '" + f + "' >/dev/null").c_str()), 0) << f;
  }
  // This entry lies under etc, outside share, so the loop above does not reach it.
  EXPECT_EQ(std::system(("desktop-file-validate '" + (stage / "etc/xdg/autostart/calderwyn-halvion7.desktop").string() +
                         "' >/dev/null").c_str()), 0);
  // Builds the database gio looks types up in, so it has to run before the query below.
  ASSERT_EQ(std::system(("update-mime-database '" + (share / "mime").string() + "'").c_str()), 0);
  // The temporary stream closes at the end of this statement, so the file is complete before gio
  // runs.
  std::ofstream(stage / "x.tvd") << "x";
  // With both XDG variables set, types registered by the user or the system cannot answer in place
  // of the staged ones.
  std::string info = Capture("XDG_DATA_HOME=/nonexistent XDG_DATA_DIRS='" + share.string() +
                             "' gio info -a standard::content-type '" + (stage / "x.tvd").string() + "' 2>&1");
  EXPECT_NE(info.find("application/x-tevara-tvd"), std::string::npos) << info;
}
