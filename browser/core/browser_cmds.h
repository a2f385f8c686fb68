#pragma once
// The rules behind the browser's commands on folders and selected files:
// favourites and history switches, the clipboard and ".tvn" texts of file
// names, the new name of a rename, and the send-to entries (desktop
// entries run with the files, links to folders copied into).  No widgets.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lm {

constexpr int kMaxFavorites = 16;
constexpr int kMaxSendTo = 51;  // command ids 33000 to 33050

// A folder compared without its trailing '/' (the root keeps it).
std::string FolderKey(const std::string& folder);

enum class FavoriteAdd { Added, AlreadyThere, Full, Refused };
// Appends folder to the favourites unless it is there already (compared by
// FolderKey), the list is full, or the folder is empty.
FavoriteAdd AddFavoriteFolder(std::vector<std::string>& list, const std::string& folder);

// The folder of entry index when it exists; otherwise the entry is removed
// and nothing is returned (the caller beeps).  An index outside the list
// gives nothing and changes nothing.
std::optional<std::string> TakeFolderEntry(std::vector<std::string>& list, int index,
                                           const std::function<bool(const std::string&)>& exists);

// Removes every history entry except the first (the current folder).
void ClearHistoryKeepFirst(std::vector<std::string>& list);

// The clipboard text of selected paths given in ascending index order:
// from the last to the first, separated by single blanks.
std::string CopyNamesText(const std::vector<std::string>& ascending);
// The ".tvn" list: one path per line ending in CR LF, ascending order.
std::string ExportNamesText(const std::vector<std::string>& ascending);

enum class RenameCheck { Ok, Unchanged, Refused };
// The new file name of a rename: typed is the text of the dialog (the old
// name without its extension was offered); without a '.' the old extension
// is kept.  "/" anywhere, ".", ".." and an empty text are refused.
RenameCheck RenameTarget(const std::string& oldName, const std::string& typed, std::string& newName);
// The part of a name the rename dialog offers (before the last '.', unless
// that '.' is the first character) and the extension kept from it.
void SplitRenameName(const std::string& name, std::string& stem, std::string& ext);

// One entry of the send-to folder.
struct SendToEntry {
  enum Kind { Program, Folder };
  Kind kind = Program;
  std::string name;                 // the menu text
  std::string path;                 // the entry's own path
  std::string target;               // the folder a link points to
  std::vector<std::string> exec;    // a desktop entry's command, split
};
// The entries of a send-to folder in name order: ".desktop" files with an
// Exec line (typed by the entry, whatever dots the name holds) and symbolic
// links to folders; at most kMaxSendTo.
std::vector<SendToEntry> ListSendTo(const std::string& folder);
// Splits a desktop entry's Exec value into arguments (quotes, backslash
// escapes).
std::vector<std::string> SplitExec(const std::string& exec);
// The program's argument list for files: %f/%u run once with the first file,
// %F/%U take every file; other field codes are dropped; without any file
// code the files are appended.
std::vector<std::string> ExecArguments(const std::vector<std::string>& exec, const std::vector<std::string>& files);

}  // namespace lm
