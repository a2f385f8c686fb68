#pragma once
// Folders and file paths the application object fixes at start-up, from the
// path of the running program.  Paths are UTF-8; folder texts that the rest
// of the program joins names to keep a closing '/' where the Windows
// program kept a closing backslash (the backup folder) and none where it
// kept none (the temporary folder).
//
// The temporary folder, which holds the copy buffer and the scratch file
// under fixed names, lies in the platform's private per-user folder
// (cw::PrivateTempBase, mode 0700) for installed and portable copies alike,
// and is only taken when it is this user's own and closed to others.
#include <filesystem>
#include <string>

namespace tv {

struct AppFolders {
  std::filesystem::path exePath;  // full path of the program
  std::filesystem::path programFolder;
  std::filesystem::path installFolder;  // parent of the program folder
  bool installed = false;  // the install folder lies under a system prefix
  std::filesystem::path dataFolder;  // the shipped data ("File/Word.txt")
  std::string backupFolder;  // ends in '/'; empty: no automatic copies
  std::string tempFolder;  // no closing '/'; private base + "/Tevara7"
  std::string copyBufferPath;  // temporary folder + "/_copys_.pt"
  std::string scratchFilePath;  // temporary folder + "/_temp_.tmp"
  std::string helpFilePath;  // program folder + "/Mirtel.chm"
  // Sibling programs (program folder + name) and whether they exist.
  std::string lumenoName = "Lumeno7", orvixName = "Orvix7", halvionName = "Halvion7";
  std::string lumenoPath, orvixPath, halvionPath;
  bool lumenoPresent = false, orvixPresent = false;
  std::string kanjiTablePath;  // install folder + "/Standard/Kanji.stk"
  bool kanjiTablePresent = false;
};

// Whether a folder lies under one of the system prefixes (/usr, /opt),
// compared component by component.
bool IsUnderSystemPrefix(const std::filesystem::path& folder);

// The backup folder (the automatic copies) = dataHome/Calderwyn/Tevara7/,
// installed or not; none without a dataHome.  dataHome is the XDG data
// folder; the settings may name a folder of the user's own instead
// ("Papers" "Backup_Folder").  The temporary
// folder is tempBase + "/Tevara7" either way, tempBase being the platform's
// private folder (cw::PrivateTempBase()).  Nothing is created.
AppFolders ComputeAppFolders(const std::filesystem::path& exePath, const std::string& dataHome,
                             const std::string& tempBase);

// Makes the temporary folder (0700) and points tempFolder, copyBufferPath
// and scratchFilePath at it.  The folder ComputeAppFolders named is taken
// when it is missing or this user's own and closed to others; anything else
// under that name is left alone and a new unique folder beside it is used.
// false, with the three paths emptied, when the temporary folder is not an
// absolute path inside a private folder or nothing can be made.
bool OpenTempFolder(AppFolders& folders);

}  // namespace tv
