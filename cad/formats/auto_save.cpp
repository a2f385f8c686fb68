#include "cad/formats/auto_save.h"

#include <algorithm>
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

int AutoSaveSlot::Claim(const std::string& backupFolder, int preferred, int ringSize) {
  Release();
  ringSize = std::clamp(ringSize, 1, kMaxSlot);
  if (preferred < 1 || preferred > ringSize) preferred = 1;
  std::vector<int> order;
  for (int i = 0; i < ringSize; ++i) order.push_back((preferred - 1 + i) % ringSize + 1);
  for (int s = ringSize + 1; s <= kMaxSlot; ++s) order.push_back(s);
  for (int s : order) {
    char name[32];
    std::snprintf(name, sizeof name, "_back%02d.lock", s);
    const std::string path = backupFolder + name;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return 0;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      slot_ = s;
      return s;
    }
    ::close(fd);
  }
  return 0;
}

void AutoSaveSlot::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  slot_ = 0;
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
