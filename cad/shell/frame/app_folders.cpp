#include "cad/shell/frame/app_folders.h"

#include <sys/stat.h>

#include <cstdlib>
#include <system_error>

#include "cad/shell/settings/fs_paths.h"

namespace tv {

namespace fs = std::filesystem;

bool IsUnderSystemPrefix(const fs::path& folder) {
  fs::path norm = folder.lexically_normal();
  for (const char* prefix : {"/usr", "/opt"}) {
    fs::path p(prefix);
    auto it = norm.begin();
    bool match = true;
    for (const fs::path& part : p) {
      if (it == norm.end() || *it != part) {
        match = false;
        break;
      }
      ++it;
    }
    if (match) return true;
  }
  return false;
}

std::string XdgCacheHome() {
  const char* c = std::getenv("XDG_CACHE_HOME");
  if (c && c[0] == '/') return c;
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return FsJoinPath(home, ".cache");
  return {};
}

AppFolders ComputeAppFolders(const fs::path& exePath, const std::string& dataHome,
                             const std::string& cacheHome) {
  AppFolders f;
  f.exePath = exePath;
  f.programFolder = exePath.parent_path();
  f.installFolder = f.programFolder.parent_path();
  if (f.installFolder.empty()) f.installFolder = f.programFolder;
  f.dataFolder = f.installFolder;
  const std::string program = f.programFolder.string();
  const std::string install = f.installFolder.string();

  f.lumenoPath = FsJoinPath(program, f.lumenoName);
  f.orvixPath = FsJoinPath(program, f.orvixName);
  f.halvionPath = FsJoinPath(program, f.halvionName);
  std::error_code ec;
  f.lumenoPresent = fs::is_regular_file(f.lumenoPath, ec);
  f.orvixPresent = fs::is_regular_file(f.orvixPath, ec);
  f.kanjiTablePath = FsJoinPath(install, "Standard/Kanji.stk");
  f.kanjiTablePresent = fs::is_regular_file(f.kanjiTablePath, ec);

  f.installed = IsUnderSystemPrefix(f.installFolder);
  if (f.installed) {
    f.backupFolder = FsJoinPath(dataHome, "Calderwyn/Tevara7") + "/";
    f.tempFolder = FsJoinPath(cacheHome, "Calderwyn/Tevara7");
  } else {
    f.backupFolder = FsJoinPath(install, "Backup") + "/";
    f.tempFolder = FsJoinPath(install, "Temp");
  }
  f.copyBufferPath = FsJoinPath(f.tempFolder, "_copys_.pt");
  f.scratchFilePath = FsJoinPath(f.tempFolder, "_temp_.tmp");
  f.helpFilePath = FsJoinPath(program, "Mirtel.chm");
  return f;
}

bool MakePrivateFolder(const std::string& folder) {
  if (folder.empty()) return false;
  std::error_code ec;
  fs::path p(folder);
  if (fs::is_directory(p, ec)) return true;
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
  if (::mkdir(p.c_str(), 0700) == 0) return true;
  return fs::is_directory(p, ec);
}

}  // namespace tv
