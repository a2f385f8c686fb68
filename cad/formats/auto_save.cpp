#include "cad/formats/auto_save.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tv {
namespace {

constexpr int kMaxSlot = 99;

// "_back" + two digits + ".tvd".
bool IsBackupName(const std::string& name) {
  return name.size() == 11 && name.compare(0, 5, "_back") == 0 && name.compare(7, 4, ".tvd") == 0;
}

std::tm LocalTime(std::time_t t) {
  std::tm tm{};
  ::localtime_r(&t, &tm);
  return tm;
}

}  // namespace

double DaysFromTime(double seconds) {
  const auto whole = static_cast<std::time_t>(std::floor(seconds));
  const std::tm tm = LocalTime(whole);
  int y = tm.tm_year + 1900, m = tm.tm_mon + 1;
  if (m <= 2) {
    y -= 1;
    m += 12;
  }
  // Days of the local calendar date from 1899-12-30.
  auto dayNumber = [](long yy, long mm, long dd) {
    return 365 * yy + yy / 4 - yy / 100 + yy / 400 + (153 * (mm - 3) + 2) / 5 + dd;
  };
  const long days = dayNumber(y, m, tm.tm_mday) - dayNumber(1899, 12, 30);
  const double secs = tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + (seconds - whole);
  return static_cast<double>(days) + secs / 86400.0;
}

double NowDays() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return DaysFromTime(static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9);
}

std::string AutoSaveName(const std::string& backupFolder, int slot) {
  char num[16];
  std::snprintf(num, sizeof num, "%02d", slot);
  return backupFolder + "_back" + num + ".tvd";
}

namespace {

std::string LockName(const std::string& backupFolder, int slot) {
  char name[32];
  std::snprintf(name, sizeof name, "_back%02d.lock", slot);
  return backupFolder + name;
}

// "_back" + two digits + ".lock".
bool IsLockName(const std::string& name) {
  return name.size() == 12 && name.compare(0, 5, "_back") == 0 &&
         std::isdigit(static_cast<unsigned char>(name[5])) &&
         std::isdigit(static_cast<unsigned char>(name[6])) && name.compare(7, 5, ".lock") == 0;
}

// Whether the locked descriptor is still the file under the path (another
// program may have removed it, and made a new one, between our open and
// our lock).
bool StillNamed(int fd, const std::string& path) {
  struct stat byFd {}, byPath {};
  return ::fstat(fd, &byFd) == 0 && ::stat(path.c_str(), &byPath) == 0 &&
         byFd.st_dev == byPath.st_dev && byFd.st_ino == byPath.st_ino;
}

// Locks the slot's file, making it when missing: the locked descriptor, -1
// when another program holds it, -2 when it cannot be made.
int LockSlotFile(const std::string& path) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return -2;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      return -1;
    }
    if (StillNamed(fd, path)) return fd;
    ::close(fd);  // removed under us: take the one there now
  }
  return -1;
}

// Removes the lock files that no running program holds: those left by a
// program that ended without removing its own.
void RemoveStaleLocks(const std::string& backupFolder, const std::string& own) {
  std::error_code ec;
  std::filesystem::directory_iterator it(backupFolder.empty() ? "." : backupFolder, ec);
  std::vector<std::string> found;
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (IsLockName(name) && backupFolder + name != own) found.push_back(backupFolder + name);
  }
  for (const std::string& path : found) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(fd, path)) ::unlink(path.c_str());
    ::close(fd);
  }
}

}  // namespace

int AutoSaveSlot::Claim(const std::string& backupFolder, int preferred, int ringSize) {
  Release();
  ringSize = std::clamp(ringSize, 1, kMaxSlot);
  if (preferred < 1 || preferred > ringSize) preferred = 1;
  std::vector<int> order;
  for (int i = 0; i < ringSize; ++i) order.push_back((preferred - 1 + i) % ringSize + 1);
  for (int s = ringSize + 1; s <= kMaxSlot; ++s) order.push_back(s);
  for (int s : order) {
    const std::string path = LockName(backupFolder, s);
    const int fd = LockSlotFile(path);
    if (fd == -2) return 0;
    if (fd < 0) continue;
    fd_ = fd;
    slot_ = s;
    path_ = path;
    RemoveStaleLocks(backupFolder, path_);
    return s;
  }
  return 0;
}

void AutoSaveSlot::Release() {
  if (fd_ >= 0) {
    // Removed while still locked: a program that opened it meanwhile sees
    // that it is gone once it has the lock, and makes a new one.
    ::unlink(path_.c_str());
    ::close(fd_);
  }
  fd_ = -1;
  slot_ = 0;
  path_.clear();
}

std::string BackupLabel(std::time_t written, std::time_t now) {
  const std::tm w = LocalTime(written);
  char buf[64];
  std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M", &w);
  std::string label = buf;
  const std::tm n = LocalTime(now);
  if (w.tm_year == n.tm_year && w.tm_mon == n.tm_mon && w.tm_mday == n.tm_mday) {
    const long d = static_cast<long>(now - written);
    std::snprintf(buf, sizeof buf, "  [%02ld:%02ld:%02ld 前]", d / 3600 - 24 * (d / 86400),
                  d / 60 - 60 * (d / 3600), d - 60 * (d / 60));
    label += buf;
  }
  return label;
}

std::vector<BackupEntry> ListBackups(const std::string& backupFolder, std::time_t now) {
  std::vector<BackupEntry> list;
  std::error_code ec;
  std::filesystem::directory_iterator it(backupFolder.empty() ? "." : backupFolder, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!IsBackupName(name)) continue;
    const std::string path = backupFolder + name;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    list.push_back({path, BackupLabel(st.st_mtime, now)});
  }
  // The labels sort by date and time: the newest comes first.
  std::stable_sort(list.begin(), list.end(),
                   [](const BackupEntry& a, const BackupEntry& b) { return a.label > b.label; });
  return list;
}

void DeleteBackups(const std::string& backupFolder) {
  std::error_code ec;
  std::filesystem::directory_iterator it(backupFolder.empty() ? "." : backupFolder, ec);
  std::vector<std::filesystem::path> doomed;
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (!IsBackupName(it->path().filename().string())) continue;
    std::error_code e2;
    if (it->is_directory(e2)) continue;
    doomed.push_back(it->path());
  }
  for (const auto& p : doomed) {
    std::error_code e3;
    std::filesystem::remove(p, e3);
  }
}

}  // namespace tv
