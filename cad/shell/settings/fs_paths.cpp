/*
 * Works on slash-separated paths as text, finds the user's standard folders and chooses a folder
 * for a dialog to start in. The name and extension functions share two small position helpers and
 * do not touch the disk. The folder choice builds on them: it climbs from a missing folder to a
 * parent with FsFolderOf, treats network folders separately, and falls back to the user's own
 * folders before settling for the root.
 */
#include "cad/shell/settings/fs_paths.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sys/vfs.h>

#include "platform/ini_file.h"

namespace fs = std::filesystem;

namespace tv {

namespace {

// Without a slash the name starts at 0. After a trailing slash the result is the length of the
// path, which means an empty name.
size_t NameStart(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

// Position of the extension's dot, or npos.
size_t ExtensionPos(std::string_view path) {
  size_t start = NameStart(path);
  size_t dot = path.rfind('.');
  // A dot before the name belongs to a folder: in "/a.b/c" the dot is at 2 and the name starts at
  // 5, so there is no extension. A name that begins with its only dot, such as ".cfg", is all
  // extension.
  if (dot == std::string_view::npos || dot < start) return std::string_view::npos;
  return dot;
}

// Changes only ASCII letters, so the bytes of multi-byte UTF-8 characters pass through unaltered.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// A HOME that is unset or not absolute gives an empty string, which the callers take as having no
// home folder.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  return home && home[0] == '/' ? std::string(home) : std::string();
}

// A folder of ~/.config/user-dirs.dirs ("XDG_DOCUMENTS_DIR="$HOME/..."").
std::string UserDir(const char* name, const char* fallback) {
  std::string home = HomeFolder();
  if (home.empty()) return {};
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  fs::path config = xdg && xdg[0] == '/' ? fs::path(xdg) : fs::path(home) / ".config";
  if (auto text = cw::ReadWholeFile(config / "user-dirs.dirs")) {
    std::string_view all = *text;
    // The "=" belongs to the key so that a longer variable name with the same beginning does not
    // match. The key must start the line, which also passes over lines commented out with "#".
    std::string key = std::string(name) + "=";
    while (!all.empty()) {
      size_t nl = all.find('\n');
      std::string_view line = all.substr(0, nl);
      // The last line may lack a newline; removing all that is left then ends the loop.
      all.remove_prefix(nl == std::string_view::npos ? all.size() : nl + 1);
      if (line.substr(0, key.size()) != key) continue;
      std::string_view v = line.substr(key.size());
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      std::string value;
      // With home "/home/u", "$HOME/Docs" becomes "/home/u/Docs". A value that starts with neither
      // $HOME nor a slash stays empty, and the search goes on with the next line.
      if (v.substr(0, 5) == "$HOME") value = home + std::string(v.substr(5));
      else if (!v.empty() && v.front() == '/') value = std::string(v);
      // A user folder set to the home folder itself means "disabled".
      if (!value.empty() && value != home && value != home + "/") return value;
    }
  }
  // Reached when the file cannot be read or has no usable entry. Whether the folder exists is not
  // checked here.
  return home + "/" + fallback;
}

}  // namespace

// Leading slashes of part are dropped only when there is a base: "/a/" and "/b" give "/a/b", while
// an empty base with "/b" gives "/b".
std::string FsJoinPath(std::string_view base, std::string_view part) {
  while (!part.empty() && part.front() == '/' && !base.empty()) part.remove_prefix(1);
  if (base.empty()) return std::string(part);
  if (part.empty()) return std::string(base);
  std::string out(base);
  if (out.back() != '/') out += '/';
  out += part;
  return out;
}

std::string FsExtensionLower(std::string_view path, int skip) {
  size_t dot = ExtensionPos(path);
  if (dot == std::string_view::npos) return {};
  std::string_view ext = path.substr(dot);
  // skip counts characters from the dot, so 1 turns ".DXF" into "dxf". The min keeps remove_prefix
  // within the view, which would otherwise be undefined behaviour.
  if (skip > 0) ext.remove_prefix(std::min<size_t>(static_cast<size_t>(skip), ext.size()));
  return Lower(ext);
}

// ext must bring its own dot. A path without an extension simply gets it appended.
std::string FsReplaceExtension(std::string_view path, std::string_view ext) {
  return FsRemoveExtension(path) + std::string(ext);
}

std::string FsRemoveExtension(std::string_view path) {
  size_t dot = ExtensionPos(path);
  return std::string(dot == std::string_view::npos ? path : path.substr(0, dot));
}

void FsSplitNameExt(std::string& title, std::string* ext, std::string_view path) {
  std::string_view name = path.substr(NameStart(path));
  size_t dot = name.rfind('.');
  // Without a dot, substr(0, npos) takes the whole name as the title.
  title = std::string(name.substr(0, dot));
  if (ext) *ext = dot == std::string_view::npos ? std::string() : Lower(name.substr(dot));
}

std::string FsFileNameOf(std::string_view path) {
  return std::string(path.substr(NameStart(path)));
}

// Returns false when there is no parent to go to, for "/" or an empty path, and folder is then the
// path itself. "/a/b/" gives "/a", "/a" gives "/", and a bare "a" gives an empty folder with true.
// Loops that climb need to test for both endings.
bool FsFolderOf(std::string_view path, std::string& folder) {
  std::string_view p = path;
  // A trailing slash belongs to the last component.
  while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
  if (p == "/" || p.empty()) {
    folder = std::string(path);
    return false;
  }
  size_t slash = p.rfind('/');
  if (slash == std::string_view::npos) folder.clear();
  else if (slash == 0) folder = "/";
  else folder = std::string(p.substr(0, slash));
  return true;
}

std::string FsReplaceFileName(std::string_view path, std::string_view name) {
  std::string folder;
  FsFolderOf(path, folder);
  // A bare file name has an empty folder, so the result is then just the new name.
  return FsJoinPath(folder, name);
}

// Without recursive, only the entries directly in the folder that are not subfolders are removed.
// With it, the subfolders go too and finally the folder itself. Errors are not reported.
void FsDeleteFolderContents(const std::string& folder, bool recursive) {
  std::string f = folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  if (f.empty()) return;
  std::error_code ec;
  std::vector<fs::path> subfolders;
  for (fs::directory_iterator it(f, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e2;
    // A symbolic link to a folder is removed as a link and not entered, so the files it points to
    // stay. Real subfolders are collected and handled after the iteration has ended.
    if (it->is_directory(e2) && !it->is_symlink(e2)) subfolders.push_back(it->path());
    else fs::remove(it->path(), e2);
  }
  if (!recursive) return;
  for (const fs::path& sub : subfolders) FsDeleteFolderContents(sub.string(), true);
  fs::remove(f, ec);
}

std::string FsSpecialFolderPath(SpecialFolder folder) {
  std::string home = HomeFolder();
  // Without a home folder every kind gives an empty path, even when XDG_DATA_HOME is set.
  if (home.empty()) return {};
  switch (folder) {
    case SpecialFolder::LocalAppData: {
      const char* xdg = std::getenv("XDG_DATA_HOME");
      return xdg && xdg[0] == '/' ? std::string(xdg) : home + "/.local/share";
    }
    case SpecialFolder::Documents:
      return UserDir("XDG_DOCUMENTS_DIR", "Documents");
    case SpecialFolder::Desktop:
      return UserDir("XDG_DESKTOP_DIR", "Desktop");
    case SpecialFolder::Profile:
      return home;
  }
  return {};
}

// Compares exactly, so ext must be lower case and without its dot, the form FsExtensionLower
// returns with skip 1.
bool FsIsDrawingSaveExtension(std::string_view ext) {
  for (const char* e : {"tvd", "sfc", "p21", "dxf", "jwc", "dwg"})
    if (ext == e) return true;
  return false;
}

bool FsIsNetworkFolder(const std::string& folder) {
  // Paths that start with two slashes or two backslashes count as network shares by their spelling
  // alone, without asking the file system.
  if (folder.rfind("//", 0) == 0 || folder.rfind("\\\\", 0) == 0) return true;
  if (folder.empty() || folder.front() != '/') return false;
  // statfs needs an existing path, so a missing folder is judged by its nearest existing parent:
  // "/mnt/x/y" by "/mnt" if x is absent.
  fs::path p = folder;
  std::error_code ec;
  while (!fs::exists(p, ec) && p.has_relative_path()) p = p.parent_path();
  struct statfs st {};
  if (::statfs(p.c_str(), &st) != 0) return false;
  switch (static_cast<unsigned long>(st.f_type)) {
    case 0x6969UL:  // NFS
    case 0x517BUL:  // SMB
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
    case 0x5346414FUL:  // AFS
    case 0x73757245UL:  // Coda
    case 0x01021997UL:  // 9P
    case 0x00C36400UL:  // Ceph
      return true;
    default:
      return false;
  }
}

std::string FsChooseExistingFolder(const std::vector<std::string>& folders,
                                   const std::function<bool(const std::string&)>& isNetwork) {
  std::error_code ec;
  for (size_t i = 0; i < folders.size(); ++i) {
    const std::string& f = folders[i];
    if (f.empty()) continue;
    // A network folder is accepted only as the first entry and only if it exists; later ones are
    // skipped, and no parent is looked for.
    if (isNetwork(f)) {
      if (i == 0 && fs::is_directory(f, ec)) return f;
      continue;
    }
    if (fs::is_directory(f, ec)) return f;
    // A missing local folder: its nearest existing parent.
    std::string cut = f;
    std::string up;
    // Climbs one level at a time: if only "/a" exists, "/a/b/c" tries "/a/b" and then returns
    // "/a". A relative path ends with an empty parent, and the next entry is tried.
    while (FsFolderOf(cut, up) && !up.empty()) {
      if (fs::is_directory(up, ec)) return up;
      cut = up;
    }
  }
  return "/";
}

std::string FsDrawingStartFolder(const std::vector<std::string>& drawingFolders,
                                 const std::function<bool(const std::string&)>& isNetwork) {
  const std::string chosen = FsChooseExistingFolder(drawingFolders, isNetwork);
  // "/" can mean that nothing better was found or that the user really keeps it in the list. Only
  // in the first case are the user's own folders tried.
  if (chosen != "/" || std::find(drawingFolders.begin(), drawingFolders.end(), "/") !=
                           drawingFolders.end())
    return chosen;
  // No drawing folder qualifies: the user's own folders rather than the
  // root of the file system.
  std::error_code ec;
  for (SpecialFolder f : {SpecialFolder::Documents, SpecialFolder::Profile}) {
    const std::string path = FsSpecialFolderPath(f);
    if (!path.empty() && fs::is_directory(path, ec)) return path;
  }
  // Still "/" here, the last resort when neither user folder exists.
  return chosen;
}

}  // namespace tv
