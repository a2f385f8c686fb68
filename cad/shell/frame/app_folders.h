#pragma once
// Folders and file paths the application object fixes at start-up, from the
// path of the running program.  Paths are UTF-8; folder texts that the rest
// of the program joins names to keep a closing '/' where the Windows
// program kept a closing backslash (the backup folder) and none where it
// kept none (the temporary folder).
#include <filesystem>
#include <string>

namespace tv {

struct AppFolders {
  std::filesystem::path exePath;  // full path of the program
  std::filesystem::path programFolder;
  std::filesystem::path installFolder;  // parent of the program folder
  bool installed = false;  // the install folder lies under a system prefix
  std::filesystem::path dataFolder;  // the shipped data ("File/Word.txt")
  std::string backupFolder;  // ends in '/'
  std::string tempFolder;  // no closing '/'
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

// Installed: backup folder = dataHome/Calderwyn/Tevara7/ and temporary folder
// = cacheHome/Calderwyn/Tevara7; otherwise install folder + "/Backup/" and
// install folder + "/Temp".  dataHome and cacheHome are the XDG data and
// cache folders.  Nothing is created.
AppFolders ComputeAppFolders(const std::filesystem::path& exePath, const std::string& dataHome,
                             const std::string& cacheHome);

// $XDG_CACHE_HOME when absolute, else $HOME/.cache ("" without a home).
std::string XdgCacheHome();

// Creates the folder and its parents; the last component gets mode 0700
// when it is made here.  false when it cannot be made.
bool MakePrivateFolder(const std::string& folder);

}  // namespace tv
