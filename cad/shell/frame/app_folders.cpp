/*
 * Works out the program's folders and file paths from the path of the executable, then prepares
 * the temporary folder. ComputeAppFolders must run first, since OpenTempFolder takes the folder's
 * wanted name from tempFolder and replaces it with the folder actually obtained. Both set the
 * temporary paths through SetTempFolder, which keeps the copy buffer and scratch file in step with
 * the folder.
 */
#include "cad/shell/frame/app_folders.h"

#include <system_error>
#include <utility>

#include "cad/shell/settings/fs_paths.h"
#include "launcher/family_programs.h"
#include "platform/temp_dir.h"

namespace tv {

namespace fs = std::filesystem;

namespace {

void SetTempFolder(AppFolders& f, std::string folder) {
  f.tempFolder = std::move(folder);
  f.copyBufferPath = FsJoinPath(f.tempFolder, "_copys_.pt");
  f.scratchFilePath = FsJoinPath(f.tempFolder, "_temp_.tmp");
}

}  // namespace

bool IsUnderSystemPrefix(const fs::path& folder) {
  // Normalising resolves ".." by text alone, so "/opt/../home/x" counts as "/home/x" and does not
  // match. Symbolic links are not followed.
  fs::path norm = folder.lexically_normal();
  for (const char* prefix : {"/usr", "/opt"}) {
    fs::path p(prefix);
    auto it = norm.begin();
    bool match = true;
    // Whole components are compared, so "/usr" and "/usr/lib" match but "/usrlocal" does not.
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

AppFolders ComputeAppFolders(const fs::path& exePath, const std::string& dataHome,
                             const std::string& tempBase) {
  AppFolders f;
  f.exePath = exePath;
  f.programFolder = exePath.parent_path();
  f.installFolder = f.programFolder.parent_path();
  // A relative path such as "bin/tv" has the program folder "bin" with no parent, so "bin" serves
  // as the install folder too.
  if (f.installFolder.empty()) f.installFolder = f.programFolder;
  f.dataFolder = f.installFolder;
  const std::string program = f.programFolder.string();
  const std::string install = f.installFolder.string();

  // The siblings beside the program, else on PATH.
  auto sibling = [&f, &program](const std::string& name, std::string& path) {
    // When nothing is found, the path still names the place beside the program, and only the
    // returned flag tells that the sibling is absent.
    const fs::path found = cw::launcher::FindFamilyProgram(name, f.programFolder);
    path = found.empty() ? FsJoinPath(program, name) : found.string();
    return !found.empty();
  };
  f.lumenoPresent = sibling(f.lumenoName, f.lumenoPath);
  f.orvixPresent = sibling(f.orvixName, f.orvixPath);
  sibling(f.halvionName, f.halvionPath);
  std::error_code ec;
  f.kanjiTablePath = FsJoinPath(install, "Standard/Kanji.stk");
  // The error_code overload turns a file system error into false instead of an exception.
  f.kanjiTablePresent = fs::is_regular_file(f.kanjiTablePath, ec);

  f.installed = IsUnderSystemPrefix(f.installFolder);
  // Installed or not, the program's own folders may not be writable (or
  // shared by several users): the automatic copies live in the user's data.
  if (!dataHome.empty()) f.backupFolder = FsJoinPath(dataHome, "Calderwyn/Tevara7") + "/";
  SetTempFolder(f, FsJoinPath(tempBase, "Tevara7"));
  f.helpFilePath = FsJoinPath(program, "Mirtel.chm");
  return f;
}

bool OpenTempFolder(AppFolders& f) {
  const fs::path named(f.tempFolder);
  fs::path folder;
  if (named.is_absolute() && named.has_parent_path())
    folder = cw::PrivateNamedFolder(named.parent_path(), named.filename().string());
  // A relative tempFolder also ends here, because folder was never filled. As the name is cleared,
  // a repeated call fails too until the paths are computed again.
  if (folder.empty()) {
    f.tempFolder.clear();
    f.copyBufferPath.clear();
    f.scratchFilePath.clear();
    return false;
  }
  // The folder obtained may bear another name than the one asked for, so all three paths are
  // rebuilt.
  SetTempFolder(f, folder.string());
  return true;
}

}  // namespace tv
