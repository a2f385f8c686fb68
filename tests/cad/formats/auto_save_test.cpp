// The automatic copy: the ring slots and the list of copies the
// open-backup dialog shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <utime.h>

#include "cad/formats/auto_save.h"
#include "platform/temp_dir.h"

namespace {

// Builds a time from local calendar fields, so the expected texts hold in whatever time zone the
// test runs. struct tm counts years from 1900 and months from 0, and tm_isdst = -1 lets mktime
// decide about summer time.
std::time_t LocalAt(int y, int mo, int d, int h, int mi, int s) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

}  // namespace

TEST(AutoSave, DaysFromTime) {
  // 1899-12-30 is day 0; 2000-01-01 is day 36526.
  EXPECT_DOUBLE_EQ(tv::DaysFromTime(double(LocalAt(2000, 1, 1, 0, 0, 0))), 36526.0);
  EXPECT_DOUBLE_EQ(tv::DaysFromTime(double(LocalAt(2000, 1, 1, 12, 0, 0))), 36526.5);
  // 1900-01-01 is day 2, and January's 31 and February's 28 days bring 1 March to 61; six hours
  // add a quarter. 1900 has no 29 February here.
  EXPECT_DOUBLE_EQ(tv::DaysFromTime(double(LocalAt(1900, 3, 1, 6, 0, 0))), 61.25);
}

TEST(AutoSave, BackupLabels) {
  const std::time_t now = LocalAt(2026, 5, 6, 3, 4, 5);
  struct Case {
    std::time_t written;
    const char* label;
  };
  // The date is shown to the minute but the age is taken from the full seconds: 03:04:05 less
  // 01:02:03 is 02:02:02. A copy written this very second still gets an age of zero.
  const Case cases[] = {
      {LocalAt(2026, 5, 6, 1, 2, 3), "2026/05/06 01:02  [02:02:02 前]"},
      {LocalAt(2026, 5, 5, 2, 4, 5), "2026/05/05 02:04"},  // 25 hours earlier: no age
      {LocalAt(2026, 5, 6, 3, 4, 5), "2026/05/06 03:04  [00:00:00 前]"},
  };
  for (const Case& c : cases) EXPECT_EQ(tv::BackupLabel(c.written, now), c.label);
}

TEST(AutoSave, ListNewestFirstAndDelete) {
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("backups"));
  const std::string folder = dir.Path().string() + "/";
  const std::time_t now = LocalAt(2026, 5, 6, 12, 0, 0);
  // The ages do not follow the slot numbers, so a list sorted by name would fail: by time the
  // order is slots 2, 3, 1.
  const int ages[] = {3, 1, 2};  // hours, for slots 1..3
  for (int i = 0; i < 3; ++i) {
    const std::string p = tv::AutoSaveName(folder, i + 1);
    std::ofstream(p) << "x";
    // The temporary stream above is closed at the end of its statement, so no later write can
    // replace the times set here.
    utimbuf t{now - ages[i] * 3600, now - ages[i] * 3600};
    ASSERT_EQ(::utime(p.c_str(), &t), 0);
  }
  std::ofstream(folder + "other.tvd") << "x";
  // A folder whose name fits the pattern must be neither listed nor deleted; only regular copies
  // count.
  std::filesystem::create_directory(folder + "_back09.tvd");
  const auto list = tv::ListBackups(folder, now);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].path, tv::AutoSaveName(folder, 2));
  EXPECT_EQ(list[1].path, tv::AutoSaveName(folder, 3));
  EXPECT_EQ(list[2].path, tv::AutoSaveName(folder, 1));
  EXPECT_EQ(list[0].label, "2026/05/06 11:00  [01:00:00 前]");

  tv::DeleteBackups(folder);
  EXPECT_TRUE(tv::ListBackups(folder, now).empty());
  EXPECT_TRUE(std::filesystem::exists(folder + "other.tvd"));
  EXPECT_TRUE(std::filesystem::is_directory(folder + "_back09.tvd"));
}

TEST(AutoSave, TwoProgramsNeverShareASlot) {
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("slots"));
  const std::string folder = dir.Path().string() + "/";
  tv::AutoSaveSlot a, b, c;
  // The search starts at slot 2 in a ring of 3 and wraps round: 2, then 3, then 1. Claims conflict
  // even inside one process, so several objects can play several programs.
  EXPECT_EQ(a.Claim(folder, 2, 3), 2);
  EXPECT_EQ(b.Claim(folder, 2, 3), 3);
  EXPECT_EQ(c.Claim(folder, 2, 3), 1);
  tv::AutoSaveSlot d;
  EXPECT_EQ(d.Claim(folder, 2, 3), 4);  // beyond the ring rather than shared
  a.Release();
  tv::AutoSaveSlot e;
  // Releasing a makes slot 2 free again, so e gets it although b, c and d still hold theirs.
  EXPECT_EQ(e.Claim(folder, 2, 3), 2);
  // The number is padded to two digits.
  EXPECT_EQ(tv::AutoSaveName("/b/", 7), "/b/_back07.tvd");
}

namespace {

// Lists the names ending in ".lock". They are sorted because a directory iterator gives no fixed
// order, and the checks compare whole lists.
std::vector<std::string> AutoSaveLockFiles(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".lock") == 0) out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(AutoSave, LockFilesGoWithTheirPrograms) {
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("locks"));
  const std::string folder = dir.Path().string() + "/";
  // Left by programs that ended without removing them (or by older runs).
  for (const char* stale : {"_back01.lock", "_back02.lock", "_back05.lock"})
    std::ofstream(folder + stale) << "";
  std::ofstream(folder + "_backx1.lock") << "";  // not one of ours
  {
    // The inner scope ends these objects before the last check, so their destructors must have
    // removed the locks still held.
    tv::AutoSaveSlot a, b;
    // A file for slot 2 is already there, yet the slot can be claimed: only a held lock blocks it,
    // not the mere presence of the file.
    EXPECT_EQ(a.Claim(folder, 2, 3), 2);
    // The stale ones are gone, the held one stays.
    EXPECT_EQ(AutoSaveLockFiles(folder), (std::vector<std::string>{"_back02.lock", "_backx1.lock"}));
    // The second claim also clears up stale files, and it must leave the one held by a.
    EXPECT_EQ(b.Claim(folder, 2, 3), 3);
    EXPECT_EQ(AutoSaveLockFiles(folder),
              (std::vector<std::string>{"_back02.lock", "_back03.lock", "_backx1.lock"}));
    a.Release();
    EXPECT_EQ(AutoSaveLockFiles(folder), (std::vector<std::string>{"_back03.lock", "_backx1.lock"}));
    // A slot given up is free again.
    tv::AutoSaveSlot c;
    EXPECT_EQ(c.Claim(folder, 2, 3), 2);
  }
  // Every program ended: no lock file of ours is left.
  EXPECT_EQ(AutoSaveLockFiles(folder), std::vector<std::string>{"_backx1.lock"});
}
