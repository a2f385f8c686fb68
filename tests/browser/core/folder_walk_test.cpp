/*
 * Checks the helpers behind the folder tree: listing subfolders, choosing root folders from mount
 * table text, telling removable disks and changed media apart, and resolving start folders. It
 * also covers picking a file type from a folder's name. Cases that need a disk build their own
 * temporary directory, and the others pass literal text, so no test depends on another.
 */
#include "browser/core/folder_walk.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <filesystem>
#include <fstream>

#include "browser/core/ext_kind.h"
#include "platform/temp_dir.h"

namespace lm {
namespace {
namespace fs = std::filesystem;

TEST(FolderWalk, SubfoldersInListingOrderWithoutFilesOrHidden) {
  cw::TempDir t;
  ASSERT_TRUE(t.Create("lmwalk"));
  std::string root = t.Path().string();
  for (const char* d : {"b", "a", "c/inner", ".hid"}) fs::create_directories(t.Path() / d);
  std::ofstream(t.Path() / "file.txt") << "x";
  fs::create_directory_symlink(t.Path() / "a", t.Path() / "link");

  // The order readdir gives, not sorted.
  std::vector<std::string> expected;
  // The expectation reads the directory with readdir too, because the order depends on the file
  // system. The symlink to a is not filtered out, so a link to a folder has to be listed.
  DIR* d = opendir(root.c_str());
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == ".." || n == "file.txt" || n == ".hid") continue;
    expected.push_back(n);
  }
  closedir(d);
  EXPECT_EQ(ListSubfolders(root, false), expected);
  // With hidden folders included exactly one name more appears, .hid; file.txt stays out in both
  // modes.
  EXPECT_EQ(ListSubfolders(root, true).size(), expected.size() + 1);
  EXPECT_TRUE(HasSubfolder(root + "/c", false));
  EXPECT_FALSE(HasSubfolder(root + "/a", false));
  EXPECT_TRUE(ListSubfolders(root + "/missing", false).empty());
}

TEST(FolderWalk, MountTableRoots) {
  const char* table =
      "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
      "23 22 0:5 / /proc rw - proc proc rw\n"
      "24 22 8:2 / /boot/efi rw - vfat /dev/sda2 rw\n"
      "25 22 8:17 / /media/usb\\040stick rw - vfat /dev/sdb1 rw\n"
      "26 22 0:44 / /mnt/share rw - nfs4 server:/share rw\n"
      "27 22 0:30 / /run/user/1000 rw - tmpfs tmpfs rw\n"
      "28 22 8:3 / /data rw shared:1 - ext4 /dev/sda3 rw\n";
  // The unary plus on the next line turns this captureless lambda into a plain function pointer.
  auto removable = [](const std::string& dev) { return dev == "/dev/sdb1"; };
  auto roots = RootsFromMountInfo(table, "/home/u", +removable);
  // Seven mounts shrink to four because /proc, /boot/efi and /run/user/1000 are dropped; the home
  // folder is put in front, which makes five.
  ASSERT_EQ(roots.size(), 5u);
  EXPECT_EQ(roots[0].root, "/home/u");
  EXPECT_EQ(roots[1].root, "/");
  // The mount table writes a space as the octal escape \040, so the path has to be decoded.
  EXPECT_EQ(roots[2].root, "/media/usb stick");
  EXPECT_TRUE(roots[2].removable);
  EXPECT_EQ(roots[3].root, "/mnt/share");
  EXPECT_TRUE(roots[3].network);
  // This row has an optional field, shared:1, before the dash. The file system type must therefore
  // be found from the separator, not at a fixed column.
  EXPECT_EQ(roots[4].root, "/data");
  // Garbage never breaks the reader.
  EXPECT_EQ(RootsFromMountInfo("x\n- -\n1 2 3 4 5 6 -\n\\\\\\", "/", nullptr).size(), 1u);
}

TEST(FolderWalk, RemovableFromSysBlock) {
  cw::TempDir t;
  ASSERT_TRUE(t.Create("lmsys"));
  fs::create_directories(t.Path() / "block/sdb");
  std::ofstream(t.Path() / "block/sdb/removable") << "1\n";
  fs::create_directories(t.Path() / "block/sda");
  std::ofstream(t.Path() / "block/sda/removable") << "0\n";
  // Only block/sdb exists in the fake tree, so the partition sdb1 has to be traced back to its
  // disk.
  EXPECT_TRUE(IsRemovableDevice("/dev/sdb1", t.Path().string()));
  EXPECT_FALSE(IsRemovableDevice("/dev/sda3", t.Path().string()));
  EXPECT_FALSE(IsRemovableDevice("server:/x", t.Path().string()));
}

TEST(FolderWalk, MediumCheckFailsOnceAfterAChange) {
  // -1 means that no medium is remembered yet. CheckMedium updates the value: 9 after 7 fails but
  // is stored, so the next 9 passes, and nullopt resets it to -1.
  int64_t stored = -1;
  EXPECT_TRUE(CheckMedium(stored, 7));   // first medium
  EXPECT_TRUE(CheckMedium(stored, 7));
  EXPECT_FALSE(CheckMedium(stored, 9));  // another medium: fails once
  EXPECT_TRUE(CheckMedium(stored, 9));
  EXPECT_FALSE(CheckMedium(stored, std::nullopt));
  EXPECT_EQ(stored, -1);
  EXPECT_TRUE(CheckMedium(stored, 9));
}

TEST(FolderWalk, StartFolderAndComponents) {
  cw::TempDir t;
  ASSERT_TRUE(t.Create("lmstart"));
  fs::create_directories(t.Path() / "Work/Plans");
  std::ofstream(t.Path() / "Work/a.tvd") << "x";
  // Results are compared with the canonical path, since the temporary directory may itself lie
  // behind a symlink.
  std::string base = fs::canonical(t.Path()).string();
  EXPECT_EQ(StartFolderOf((t.Path() / "Work/../Work/Plans").string()), base + "/Work/Plans/");
  EXPECT_EQ(StartFolderOf((t.Path() / "Work/a.tvd").string()), base + "/Work/");
  EXPECT_EQ(StartFolderOf((t.Path() / "nope").string()), std::nullopt);

  auto c = ComponentsBelow("/home/u/Work/Plans/", "/home/u");
  ASSERT_TRUE(c);
  EXPECT_EQ(*c, (std::vector<std::string>{"Work", "Plans"}));
  // /home/uu starts with the same characters as /home/u, so a match has to end at a path
  // separator.
  EXPECT_FALSE(ComponentsBelow("/home/uu/x/", "/home/u"));
  EXPECT_EQ(RootIndexOf("/home/u/x/", {"/home/u", "/"}), 0);
  EXPECT_EQ(RootIndexOf("/etc/", {"/home/u", "/"}), 1);
}

TEST(FolderWalk, AutoTypeFromFolderName) {
  auto rows = FixedTypeRows(false, false);
  // The all-files row is appended after the fixed rows, so n is also its index.
  const int n = static_cast<int>(rows.size());
  rows.push_back(AllFilesRow());
  EXPECT_EQ(AutoTypeRow("dxf_2024", rows, n, 0), 6);
  EXPECT_EQ(AutoTypeRow("DXF_2024", rows, n, 0), 6);
  EXPECT_EQ(AutoTypeRow("dxf_2024", rows, n, 6), -1);   // already that type
  EXPECT_EQ(AutoTypeRow("dxf_2024", rows, n, n), -1);   // all files: no switch
  EXPECT_EQ(AutoTypeRow("plans", rows, n, 0), -1);
}

}  // namespace
}  // namespace lm
