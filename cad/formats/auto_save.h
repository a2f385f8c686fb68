#pragma once
// The automatic copy of the drawing: which ring slot this program takes,
// and the list of copies the open-backup dialog shows.  (When it is due is
// the command engine's rule, CommandEngine::CheckAutoSave.)
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace tv {

// A date-time (days since 1899-12-30 0:00, local time) of a moment given
// as seconds since the epoch.
double DaysFromTime(double seconds);
// The current moment as such a date-time.
double NowDays();

// The auto-save file of a ring slot: folder + "_backNN.tvd" (folder ends
// in '/').
std::string AutoSaveName(const std::string& backupFolder, int slot);

// Claims a ring slot for this process: the preferred one unless another
// running program holds it, else the next free one of the ring, else one
// beyond the ring (up to 99).  The claim (a lock on "_backNN.lock" in the
// folder) lasts as long as the object; releasing it removes the lock file,
// and a claim removes the lock files no running program holds.  Slot 0:
// none could be claimed.
class AutoSaveSlot {
 public:
  AutoSaveSlot() = default;
  ~AutoSaveSlot() { Release(); }
  AutoSaveSlot(const AutoSaveSlot&) = delete;
  AutoSaveSlot& operator=(const AutoSaveSlot&) = delete;
  int Claim(const std::string& backupFolder, int preferred, int ringSize);
  void Release();
  int Slot() const { return slot_; }

 private:
  int fd_ = -1;
  int slot_ = 0;
  std::string path_;  // the lock file
};

// One automatic copy in the open-backup list.
struct BackupEntry {
  std::string path;
  std::string label;  // "%Y/%m/%d %H:%M", with "  [hh:mm:ss 前]" when written today
};

// The label of a copy written at `written` as seen at `now` (local time).
std::string BackupLabel(std::time_t written, std::time_t now);
// The copies in the folder ("_back??.tvd", folders skipped), newest first.
std::vector<BackupEntry> ListBackups(const std::string& backupFolder, std::time_t now);
// Deletes every "_back??.tvd" in the folder; failures are skipped.
void DeleteBackups(const std::string& backupFolder);

}  // namespace tv
