#pragma once
// Replacing a file so that readers see either the old or the new content,
// never a mixture, and a failed save leaves the old file untouched.
//
//   cw::AtomicFile out;
//   cw::CFileException error;
//   if (!out.Create(target, &error)) { cw::ReportException(error); return; }
//   cw::CFileA f;
//   f.Attach(out.Handle(), target, false);  // messages name the target
//   ... f.Write(...) ...;
//   bool ok = f.Flush();
//   f.Detach();
//   if (ok && out.Commit(&error)) ...;       // else: reported, old file kept
//
// Create makes a temporary file with a unique name in the target's folder
// (mkstemp).  Commit synchronises it to the disk, closes it, renames it over
// the target and synchronises the folder.  Without Commit the destructor
// removes the temporary file; a process killed before either leaves it, and
// the next save of the same target removes it.  A save holds an advisory
// lock on its temporary file until it is done: a temporary whose lock is
// held is never removed, and a save that finds one of the same target
// gives way (EALREADY: the file is being saved by another program).  A target that is a symbolic link is replaced
// where the link points.  The new file takes the old file's permission bits,
// or 0666 less the umask for a new one.  An existing target must be a
// regular file that may be written: a folder (EISDIR), a device, FIFO or
// socket (EINVAL) and a read-only file (EACCES, also for a file of our own
// that only its permission bits protect) are refused before anything is
// written.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/file_error.h"

namespace cw {

// The permission bits of a new file: 0666 less the process umask.
unsigned NewFileMode();

// The file a save of target replaces: target itself when it is not a
// symbolic link; otherwise the file the link resolves to, following a chain
// of links (a relative one read from its own folder).  The link stays a
// link.  A dangling link gives the file it names, which the save then
// makes.  Empty with ec set when the links loop or cannot be read.
std::filesystem::path ResolveSaveTarget(const std::filesystem::path& target, std::error_code& ec);

// 0 when target (a resolved path, no symbolic link) may be replaced by a
// save: it does not exist, or it is a regular file that may be written.
// Otherwise the errno value that refuses it (see above).
int SaveTargetError(const std::filesystem::path& target);

// Removes the temporaries that saves of target killed part-way left beside
// it: files named as Create names them (".<name>.XXXXXX", six letters or
// digits), regular, ours, not locked by a save still running and not
// written after current (the temporary of the save now running, which is
// kept).  Nothing else is touched.
void RemoveStaleTemporaries(const std::filesystem::path& target,
                            const std::filesystem::path& current);

// Removes the temporaries of target whose save is no longer running: a
// save holds an advisory lock (flock) on its temporary file until the file
// replaced the target, so one that can be locked was left by a process
// that died.  Named and owned as for RemoveStaleTemporaries.
void RemoveAbandonedTemporaries(const std::filesystem::path& target);

// What a save does when it finds another save of the same target under way.
enum class OtherSave {
  GiveWay,  // it refuses (EALREADY): the user hears that another program saves
  Follow,  // it waits until the other one is done and then replaces the target
};

// Makes the temporary file of a save of target (a resolved path) beside it
// and takes its lock, both under the folder's lock, so that no sweep of
// stale temporaries ever sees it unlocked; stale temporaries of target are
// removed.  The caller keeps the descriptor open until the temporary has
// replaced the target (or is removed): the lock goes with it.  Returns the
// descriptor and *temp, or -1 with errno set (EALREADY: another save runs
// and other is GiveWay).  A Follow save waits for the saves that began
// before it, a minute at most (a program stopped in the middle of its save
// does not hold it for ever; it then goes on beside them).
int CreateLockedTemporary(const std::filesystem::path& target, OtherSave other,
                          std::filesystem::path* temp);

class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file beside target.  false (error filled in,
  // naming the target) when it cannot be made.
  bool Create(const std::filesystem::path& target, CFileException* error = nullptr);

  // The open descriptor of the temporary file (-1 when none); it stays
  // owned by this object.
  int Handle() const { return fd_; }
  const std::filesystem::path& TempPath() const { return temp_; }
  const std::filesystem::path& Target() const { return target_; }

  // Writes all of bytes to the temporary file, again after an
  // interruption.  false (errno set) when it cannot.  Every megabyte or so
  // written, the system is asked to start writing the file's pages out, so
  // that Commit's wait for the disk is short.
  bool Write(std::string_view bytes);

  // Makes the written file the target.  false (error filled in, naming the
  // target; the temporary file removed, the target untouched) on failure.
  // beforeRename runs once the new content is on the disk, just before it
  // replaces the target (a backup of the old file is made there).
  bool Commit(CFileException* error = nullptr, const std::function<void()>& beforeRename = {});

  // Removes the temporary file; the target stays as it was.
  void Abandon();

 private:
  int fd_ = -1;
  // Bytes Write wrote, and how many of them it had asked to be written out.
  std::uint64_t written_ = 0;
  std::uint64_t writtenOut_ = 0;
  std::filesystem::path target_;
  std::filesystem::path temp_;
};

}  // namespace cw
