#pragma once
// Files dropped on a folder of the tree: whether they move or are copied,
// and the transfer itself.
#include <string>
#include <vector>

namespace lm {

enum class DropEffect { None, Move, Copy };

// The effect of dropping files from a source device on a target device: on
// the same device a move (a copy with Ctrl), onto another device a copy (a
// move with Shift).
DropEffect DropEffectFor(bool sameDevice, bool ctrl, bool shift);
// Whether the first file and the target folder lie on the same file system
// (compared by st_dev).
bool SameDevice(const std::string& file, const std::string& folder);
// A drop is refused when any file already lies in the target folder.
bool DropRefused(const std::vector<std::string>& files, const std::string& targetFolder);

// A dropped file that did not go, and why (UTF-8, for the user).
struct DropFailure {
  std::string file;
  std::string reason;
};

// Moves or copies the files (and folders, with their contents) into the
// target folder.  An existing name in the target is never replaced: that
// file is skipped.  A copy that fails (a full device, a folder that takes
// no files) leaves nothing under the file's name in the target; a move
// whose source cannot be removed after its copy keeps both.  Every file
// that did not go as asked is named in failed with its reason.  true when
// every file went.
bool TransferFiles(const std::vector<std::string>& files, const std::string& targetFolder, bool move,
                   std::vector<DropFailure>& failed);

// Copies the file src onto dst, replacing a file of that name only once the
// copy is whole: the copy goes to a temporary beside dst, is flushed to the
// device and then renamed over dst.  A copy that fails (a full device)
// removes its temporary and leaves dst as it was; src is named in failed
// with the reason.  true when the copy is in place.
bool CopyFileOver(const std::string& src, const std::string& dst, std::vector<DropFailure>& failed);

// The message that tells the user which files did not go and why; empty
// when none failed.
std::string DropFailureText(const std::vector<DropFailure>& failed, bool move);

}  // namespace lm
