// The temporary folder of the copy buffer and the scratch file: it lies in
// the platform's private folder and a folder under its name that is not
// this user's own and closed to others is never used.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "cad/shell/frame/app_folders.h"
#include "platform/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Checks on the real file system how the program picks its temporary folder. ComputeAppFolders
// only forms the path names; OpenTempFolder then creates or accepts the folder, or takes another
// under the same base, and rewrites the paths to match. The tests put various things under the
// expected name, run both calls in that order and inspect the folder that results, and also try
// bases that must be refused.
struct FolderCase {
  const char* what;
  // Puts something under the name "<base>/Tevara7" (or nothing); false
  // when the case cannot be set up here.
  std::function<bool(const fs::path& named)> prepare;
  bool namedFolderUsed;
};

bool MakeFolder(const fs::path& p, mode_t mode) {
  // The chmod is needed because the umask takes bits away from mkdir's mode: 0777 under a umask of
  // 022 would give 0755 and the case would test something else.
  return ::mkdir(p.c_str(), 0700) == 0 && ::chmod(p.c_str(), mode) == 0;
}

mode_t ModeOf(const fs::path& p) {
  struct stat st {};
  // lstat describes a link itself and not its target; a missing entry reads as 0.
  if (::lstat(p.c_str(), &st) != 0) return 0;
  return st.st_mode;
}

TEST(AppFolders, TempFolderIsPrivate) {
  const FolderCase cases[] = {
      {"missing", [](const fs::path&) { return true; }, true},
      {"own, 0700, kept from an earlier run",
       [](const fs::path& p) {
         // A file left by an earlier run must not stop the folder from being used again.
         return MakeFolder(p, 0700) && static_cast<bool>(std::ofstream(p / "_copys_.pt") << "x");
       },
       true},
      {"own, 0777", [](const fs::path& p) { return MakeFolder(p, 0777); }, false},
      {"own, 0750", [](const fs::path& p) { return MakeFolder(p, 0750); }, false},
      {"another user's, 0700",
       [](const fs::path& p) {
         // Only the superuser can give a folder away.
         return ::geteuid() == 0 && MakeFolder(p, 0700) && ::chown(p.c_str(), 65534, 65534) == 0;
       },
       false},
      {"a link to a private folder",
       [](const fs::path& p) {
         // The target alone would pass as private, so only a check of the link itself can turn
         // this case down.
         const fs::path target = p.parent_path() / "elsewhere";
         return MakeFolder(target, 0700) && ::symlink(target.c_str(), p.c_str()) == 0;
       },
       false},
      {"a file", [](const fs::path& p) { return static_cast<bool>(std::ofstream(p) << "x"); },
       false},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh base, so nothing from the case before lies under the name.
    cw::TempDir base;
    ASSERT_TRUE(base.Create("folders"));
    const fs::path named = base.Path() / "Tevara7";
    if (!c.prepare(named)) {
      std::printf("skipped (cannot be set up here): %s\n", c.what);
      continue;
    }
    const mode_t before = ModeOf(named);

    tv::AppFolders f = tv::ComputeAppFolders("/home/u/cw/bin/Tevara7", "/d", base.Path().string());
    // At this point the path is still the plain name, even where the folder there will be
    // rejected.
    EXPECT_EQ(f.tempFolder, named.string());
    ASSERT_TRUE(tv::OpenTempFolder(f));

    const fs::path used(f.tempFolder);
    // A replacement folder must also lie directly under the given base.
    EXPECT_EQ(used.parent_path(), base.Path());
    EXPECT_EQ(used == named, c.namedFolderUsed);
    struct stat st {};
    ASSERT_EQ(::lstat(used.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Both file paths must follow the folder really chosen, not the name first computed.
    EXPECT_EQ(f.copyBufferPath, (used / "_copys_.pt").string());
    EXPECT_EQ(f.scratchFilePath, (used / "_temp_.tmp").string());
    // What lay there and was not used is left as it was.
    if (!c.namedFolderUsed) {
      // The mode includes the file type, so this catches a 0777 folder being tightened as well as
      // a link or file being replaced.
      EXPECT_EQ(ModeOf(named), before);
    }
  }
}

TEST(AppFolders, TempFolderLiesInThePlatformsPrivateFolder) {
  const fs::path base = cw::PrivateTempBase();
  ASSERT_FALSE(base.empty());
  // Where the executable lies, under /usr or in a home folder, must not change where the temporary
  // folder goes.
  for (const char* exe : {"/usr/lib/cw/bin/Tevara7", "/home/u/cw/bin/Tevara7"}) {
    tv::AppFolders f = tv::ComputeAppFolders(exe, "/d", base.string());
    ASSERT_TRUE(tv::OpenTempFolder(f)) << exe;
    EXPECT_EQ(fs::path(f.tempFolder).parent_path(), base) << exe;
    EXPECT_EQ(fs::path(f.copyBufferPath).parent_path().parent_path(), base) << exe;
  }
}

TEST(AppFolders, NoTempFolderOutsideAPrivateFolder) {
  cw::TempDir base;
  ASSERT_TRUE(base.Create("folders"));
  const fs::path open = base.Path() / "open";
  ASSERT_TRUE(MakeFolder(open, 0777));
  // An empty base, a relative one and one open to other users are all refused, and all three paths
  // are emptied so that no caller goes on with a stale one.
  const std::string bases[] = {"", "relative", open.string()};
  for (const std::string& b : bases) {
    tv::AppFolders f = tv::ComputeAppFolders("/home/u/cw/bin/Tevara7", "/d", b);
    EXPECT_FALSE(tv::OpenTempFolder(f)) << b;
    EXPECT_EQ(f.tempFolder, "") << b;
    EXPECT_EQ(f.copyBufferPath, "") << b;
    EXPECT_EQ(f.scratchFilePath, "") << b;
  }
  // The refusal must come before anything is created in the open folder.
  EXPECT_FALSE(fs::exists(open / "Tevara7"));
}

}  // namespace
