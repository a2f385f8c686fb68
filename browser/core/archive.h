#pragma once
// Archives of the selected files and the mail hand-over.  ZIP archives are
// written by libarchive (read: ZIP and LZH, names in UTF-8 or CP932);
// every write makes a new file beside the archive and renames it over, so
// a failed run leaves the old archive as it was.  LZH archives are made by
// the outside "lha" program with an argument list.  Nothing outside the
// archive's folder is ever packed: names that are absolute, hold ".." or
// lead through a link out of the folder are left alone.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lm {

// Whether a member name may be taken from folder: relative, no "..", no
// empty component, and its real path inside the folder's real path.
bool IsSafeMemberName(const std::string& folder, const std::string& name);

struct ArchiveMember {
  std::string name;  // UTF-8
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  bool directory = false;
};
// Members of a ZIP or LZH archive; false when it cannot be read.
bool ListArchive(const std::string& archive, std::vector<ArchiveMember>& members, std::string* error = nullptr);

// ZIP "update": the files names (relative to folder) are added, or
// replace members of the same name when they are newer (times compare
// within 2 s); every other member is kept.  The archive is made when it
// does not exist.
bool ZipUpdate(const std::string& archive, const std::string& folder, const std::vector<std::string>& names,
               std::string* error = nullptr);
// ZIP "refresh": each member that has a newer file of the same name in
// folder is replaced by it; nothing is added, nothing removed.
bool ZipRefresh(const std::string& archive, const std::string& folder, std::string* error = nullptr);

// The argument list of the "lha" program: update ("u") with names, or
// freshen every member from the folder's files.
std::vector<std::string> LhaUpdateArgs(const std::string& archive, const std::vector<std::string>& names);

// Where an archive goes and what the command reports.
struct ArchiveRequest {
  std::vector<std::string> paths;  // selected files, full paths
  std::string curFolder;           // ends in '/'
};

// The names of the selected files in the current folder (files outside
// it are left out).
std::vector<std::string> MemberNames(const ArchiveRequest& r);

// Whether a single selected file is an archive that is refreshed in place
// (".zip" or ".lzh" in any case): 1 ZIP, 2 LZH, 0 none.
int RefreshKind(const ArchiveRequest& r);

// The argument list of the mail hand-over: "--attach" and the path for
// each file, in order.
std::vector<std::string> MailArgs(const std::vector<std::string>& paths);

// Whether a program is found on PATH.
bool ProgramOnPath(const std::string& name);

}  // namespace lm
