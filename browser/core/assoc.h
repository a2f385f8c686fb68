#pragma once
// Which program the desktop opens a file extension with, after the shared
// MIME database and the desktop entries (freedesktop.org rules): the
// extension's MIME type from the globs files, the default application from
// the mimeapps.list files, then the MIME caches and the entries' MimeType
// lines.  The program is the first word of the entry's Exec line.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lm {

struct XdgDirs {
  std::filesystem::path configHome;                 // $XDG_CONFIG_HOME
  std::vector<std::filesystem::path> configDirs;    // $XDG_CONFIG_DIRS
  std::filesystem::path dataHome;                   // $XDG_DATA_HOME
  std::vector<std::filesystem::path> dataDirs;      // $XDG_DATA_DIRS
  // From the environment, with the standard defaults.
  static XdgDirs FromEnvironment();
};

// One lookup reads each file it needs once (the globs files, the lists, the
// desktop entries) and answers later questions from what it read: a lookup
// is meant for one task (the start's file types, one command), not to
// follow changes of the files over time.
class AssocLookup {
 public:
  explicit AssocLookup(XdgDirs dirs = XdgDirs::FromEnvironment());

  // The MIME type of an extension given with its dot (".pdf"); empty when
  // the database does not know it.
  std::string MimeTypeOf(std::string_view ext) const;
  // The desktop entry file that opens the MIME type; empty when none.
  std::filesystem::path DesktopEntryFor(const std::string& mime) const;
  // The entry's Exec line; empty when it has none.
  static std::string ExecLine(const std::filesystem::path& desktopFile);

  // true with the program (the first word of the Exec line) when a program
  // opens files of the extension.
  bool GetAssociatedProgram(std::string_view ext, std::string& program) const;
  // The argument list that opens file with the extension's program; empty
  // when no program is associated.
  std::vector<std::string> OpenCommand(std::string_view ext, const std::string& file) const;

 private:
  using Group = std::map<std::string, std::string>;
  XdgDirs dirs_;
  // Per data folder (the user's first), the MIME type of each lower-case
  // glob with the highest weight (the first line of that weight).
  mutable std::vector<std::map<std::string, std::pair<int, std::string>>> globs_;
  mutable bool globsRead_ = false;
  // The "key=value" lines of one group of a file, by file and group.
  mutable std::map<std::pair<std::filesystem::path, std::string>, Group> groups_;
  // The ".desktop" files of an applications folder, sorted.
  mutable std::map<std::filesystem::path, std::vector<std::filesystem::path>> entries_;

  std::vector<std::filesystem::path> AppDirs() const;
  const Group& GroupOf(const std::filesystem::path& file, std::string_view group) const;
  const std::vector<std::filesystem::path>& EntriesOf(const std::filesystem::path& dir) const;
};

// Splits a desktop entry's Exec line into arguments (quoting with double
// quotes and backslash escapes) and puts file in place of the field codes
// %f %F %u %U; %i %c %k are dropped and %% gives '%'.  When the line has
// no file field, file is appended.
std::vector<std::string> ExecArguments(std::string_view exec, const std::string& file);

}  // namespace lm
