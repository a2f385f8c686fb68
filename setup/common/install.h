#pragma once
// The installer's work without its windows: folders, the file list, the
// step sequence, the uninstall manifest, the settings carried over from
// the previous version and the removal.  Installing is per user:
// ~/.local/opt/Tevara7/ by default, entries and types in the XDG folders,
// the manifest in $XDG_DATA_HOME/Calderwyn/Tevara7/uninstall.ini.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cw::setup {

struct FileListEntry {
  char mode;         // '0' copy, '1' only when missing, '2' skip
  const char* path;  // relative, '/' separated
};
// The package's 24 entries in copy order.  An entry that is a folder in
// the package (the help pages) is copied with everything in it, by the
// entry's mode file by file.
const std::vector<FileListEntry>& SetupFileList();

// "%d.%02d" of the command-line number (650 -> "6.50"; none -> "0.00").
std::string SetupVersionText(std::string_view commandLine);
std::string SetupProductTitle(std::string_view version);  // "Tevara7 ver.6.50"

std::filesystem::path DefaultInstallFolder();  // $HOME/.local/opt/Tevara7
std::filesystem::path ManifestFile(std::string_view program = "Tevara7");

// What an earlier installation left: upgrade when its manifest exists;
// folder set when its "UninstallString" ends in "/r".
struct PreviousInstall {
  bool upgrade = false;
  std::filesystem::path folder;
};
PreviousInstall ReadPreviousInstall(std::string_view program = "Tevara7");

// Checks the folder text of the folder page: "" and the absolute folder
// in *folder when it may be used, else the message to show.
std::string CheckInstallFolder(std::string_view text, std::filesystem::path* folder);
// Makes every level of folder; "" or the message of the first failure.
std::string SetupCreateFolderPath(const std::filesystem::path& folder);
// Free bytes of the file system holding path (or its nearest existing
// parent); 0 when unknown.
uint64_t FreeBytes(const std::filesystem::path& path);
// The low-space question, or "" when a tenth of free is 10 MiB or more.
std::string LowSpaceQuestion(uint64_t free);

enum class CopyResult { Copied, Kept, Skipped, Failed };
// Copies source to target by mode (written beside and renamed; 0755 for
// an executable source, 0644 else).  message: the text on failure.
CopyResult SetupCopyFile(char mode, const std::filesystem::path& source,
                         const std::filesystem::path& target, std::string* message);

// A stable hash of a file's bytes (hex); "" when unreadable.
std::string FileHash(const std::filesystem::path& file);

// The user's answers and the outside world of the installer.
struct SetupHooks {
  std::function<void(const std::string&)> error;           // an error box
  std::function<bool(const std::string&)> ask;             // Yes/No question
  std::function<void(const std::filesystem::path&)> start;  // start a program, no wait
  std::function<void()> closeLauncher;                      // ends a running Halvion7
};

class Installer {
 public:
  Installer(std::filesystem::path setupFolder, std::string version, SetupHooks hooks);

  const std::string& Version() const { return version_; }
  std::filesystem::path& Folder() { return folder_; }
  bool Upgrade() const { return previous_.upgrade; }

  // Steps: 0 makes the folder, 1 copies the uninstaller, 2..25 the files,
  // 26 closes.  Step returns false once the last step has run.
  int StepCount() const;
  int Counter() const { return counter_; }
  bool Step();

 private:
  void Record(const std::filesystem::path& file);
  void CopyTree(char mode, const std::filesystem::path& source, const std::filesystem::path& target,
                const std::function<void(const std::string&)>& report);
  void CloseStep();
  void CleanAutoSave();
  void WriteUninstallInfo();

  std::filesystem::path source_;
  std::string version_;
  SetupHooks hooks_;
  PreviousInstall previous_;
  std::filesystem::path folder_;
  int counter_ = 0;
  std::vector<std::filesystem::path> written_;
};

// Carries the profiles of version 6 over when version 7 has none; true
// when the CAD profile was copied.  profileFolder: where the .ini files are.
bool SetupMigrateSettings(const std::filesystem::path& profileFolder);
// Copies the user files of a version-6 installation whose manifest says
// "/r" into folder.
void SetupCopyOldUserFiles(const std::filesystem::path& folder);

// What an uninstall left behind.
struct UninstallResult {
  // Files of the installation the user changed (a template, the word
  // list): kept on purpose.
  std::vector<std::filesystem::path> kept;
  // What could not be removed, one line each: the path and why.
  std::vector<std::string> failed;
  // The installation folder and the program's data folder (its auto-saves
  // and their slots) when something is still in them.
  std::vector<std::filesystem::path> foldersLeft;
};

// "Uninst /r": ends a running Halvion7 (closeLauncher, before anything is
// removed), then removes the files the manifest lists whose content is
// unchanged, and everything the family registered on the desktop for this
// installation, whichever program wrote it last: the programs' entries and
// Halvion7's start-up entry, the automation service's activation file, the
// family's MIME packages and icons and its lines in mimeapps.list; then the
// folders left empty and the manifest.  Entries whose program lies outside
// the installation and still exists (another installation's) stay.
UninstallResult Uninstall(const std::function<void()>& closeLauncher = {});
// The same; the number of things left (kept and failed).
int SetupUninstall(const std::function<void()>& closeLauncher = {});
// What the uninstaller says when it ends (UTF-8 lines): that it is done,
// the files it kept and what it could not remove.
std::string UninstallReportText(const UninstallResult& result);

}  // namespace cw::setup
