/*
 * Reads directories, the mount table and sysfs to give a folder tree its roots and children. Mount
 * table text becomes root entries, with a callback deciding which block devices are removable.
 * Listing sub-folders and testing whether there are some share one loop, so both agree on what
 * counts. A path belongs to the longest root that it can be split below. Nothing is kept between
 * calls; the serial of the last medium seen lives with the caller.
 */
#include "browser/core/folder_walk.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace lm {
namespace {

std::string Join(const std::string& dir, const char* name) {
  std::string p = dir;
  if (p.empty() || p.back() != '/') p += '/';
  p += name;
  return p;
}

// The type from readdir settles plain folders and files without a stat. Links and file systems
// that report DT_UNKNOWN need stat, which follows links, so a link to a folder counts as a folder
// and a dangling one does not.
bool IsDirEntry(const std::string& dir, const dirent* e) {
  if (e->d_type == DT_DIR) return true;
  if (e->d_type != DT_UNKNOWN && e->d_type != DT_LNK) return false;
  struct stat st;
  return stat(Join(dir, e->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Calls f(name) for every listed sub-folder until f returns false.
template <class F>
void ForEachSubfolder(const std::string& path, bool showHidden, F&& f) {
  // An empty path is read as "/". A folder that cannot be opened leads to no calls of f, so it
  // looks like one without sub-folders.
  DIR* d = opendir(path.empty() ? "/" : path.c_str());
  if (!d) return;
  while (const dirent* e = readdir(d)) {
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    if (IsHiddenSkipped(e->d_name, showHidden)) continue;
    if (!IsDirEntry(path, e)) continue;
    if (!f(e->d_name)) break;
  }
  closedir(d);
}

// Octal escapes of mountinfo ("\040" for a blank).
std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // The bound guarantees three characters after the backslash. "\040" gives 4 * 8 = 32, a blank;
    // when one of the three is no octal digit, the backslash is copied and the scan goes on behind
    // it.
    if (s[i] == '\\' && i + 3 < s.size()) {
      int v = 0;
      bool ok = true;
      for (int k = 1; k <= 3; ++k) {
        char c = s[i + k];
        if (c < '0' || c > '7') ok = false;
        v = v * 8 + (c - '0');
      }
      if (ok) {
        out += static_cast<char>(v);
        i += 3;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

bool StartsWith(const std::string& s, std::string_view p) { return s.compare(0, p.size(), p) == 0; }

bool IsSystemMount(const std::string& mp) {
  static const char* kSys[] = {"/boot", "/proc", "/sys", "/dev", "/snap", "/var", "/usr", "/etc",
                               "/tmp", "/efi"};
  for (const char* s : kSys) {
    size_t n = std::strlen(s);
    // The name must end here or meet a '/', so "/usr/local" is a system mount and "/usrdata" is
    // not.
    if (mp.compare(0, n, s) == 0 && (mp.size() == n || mp[n] == '/')) return true;
  }
  if (StartsWith(mp, "/run") && !StartsWith(mp, "/run/media/")) return true;
  return false;
}

std::string BaseName(const std::string& p) {
  if (p == "/") return "/";
  size_t s = p.find_last_of('/');
  return s == std::string::npos ? p : p.substr(s + 1);
}

}  // namespace

bool IsHiddenSkipped(std::string_view name, bool showHidden) {
  return !showHidden && !name.empty() && name[0] == '.';
}

std::vector<std::string> ListSubfolders(const std::string& path, bool showHidden) {
  std::vector<std::string> out;
  ForEachSubfolder(path, showHidden, [&](const char* n) {
    out.emplace_back(n);
    return true;
  });
  return out;
}

bool HasSubfolder(const std::string& path, bool showHidden) {
  bool found = false;
  ForEachSubfolder(path, showHidden, [&](const char*) {
    found = true;
    // Ends the listing at the first hit, so a large folder need not be read to its end.
    return false;
  });
  return found;
}

bool FolderExists(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<MountPoint> RootsFromMountInfo(std::string_view mountInfo, const std::string& home,
                                           bool (*removableOf)(const std::string&)) {
  std::vector<MountPoint> out;
  if (!home.empty() && home != "/") {
    MountPoint h;
    // Mount points in the table carry no trailing slash, so it is cut here to let the duplicate
    // test below recognise a mount on the home folder.
    h.root = home.size() > 1 && home.back() == '/' ? home.substr(0, home.size() - 1) : home;
    h.label = "ホーム (" + BaseName(h.root) + ")";
    out.push_back(h);
  }
  MountPoint slash;
  slash.root = "/";
  slash.label = "/";
  out.push_back(slash);

  std::istringstream in{std::string(mountInfo)};
  std::string line;
  while (std::getline(in, line)) {
    // id parent maj:min root mountpoint options [optional...] - fstype source superopts
    std::istringstream ls(line);
    std::vector<std::string> f;
    std::string w;
    while (ls >> w) f.push_back(w);
    size_t dash = 0;
    // The number of optional fields varies, so the separator is searched for behind the six fixed
    // ones. Index 0 can therefore mean that none was found.
    for (size_t i = 6; i < f.size(); ++i)
      if (f[i] == "-") {
        dash = i;
        break;
      }
    if (dash == 0 || dash + 2 >= f.size()) continue;
    // Unescaping waits until the line is split; a blank in a folder name would otherwise make two
    // fields of it and shift the rest.
    std::string mp = Unescape(f[4]);
    std::string type = f[dash + 1];
    std::string source = Unescape(f[dash + 2]);
    if (mp == "/" || IsSystemMount(mp)) continue;
    bool network = type == "nfs" || type == "nfs4" || type == "cifs" || type == "smb3" ||
                   type == "fuse.sshfs" || type == "9p";
    bool block = StartsWith(source, "/dev/");
    if (!network && !block) continue;
    bool dup = false;
    for (auto& m : out)
      if (m.root == mp) {
        m.device = source;  // a later mount over the same folder hides the earlier one
        m.fsType = type;
        dup = true;
      }
    if (dup) continue;
    MountPoint m;
    m.root = mp;
    m.label = BaseName(mp);
    m.device = source;
    m.fsType = type;
    m.network = network;
    // Only a "/dev/" source is asked about, and a null removableOf leaves the root as not
    // removable.
    m.removable = block && removableOf && removableOf(source);
    out.push_back(m);
  }
  return out;
}

bool IsRemovableDevice(const std::string& device, const std::string& sysRoot) {
  if (!StartsWith(device, "/dev/")) return false;
  char buf[PATH_MAX];
  std::string dev = device;
  // Resolves links to the device node, since the lookup below goes by the kernel's name. When
  // realpath fails, the given path is used.
  if (realpath(device.c_str(), buf)) dev = buf;
  std::string name = BaseName(dev);
  // The disk of a partition: "sdb1" → "sdb", "nvme0n1p2" → "nvme0n1", "mmcblk0p1" → "mmcblk0".
  for (std::string disk = name; !disk.empty(); disk.pop_back()) {
    // A partition has no folder directly under block, so its name fails to open and is shortened:
    // "nvme0n1p2", "nvme0n1p", then "nvme0n1".
    std::ifstream f(sysRoot + "/block/" + disk + "/removable");
    int v = 0;
    if (f >> v) return v != 0;
  }
  return false;
}

bool IsRemovableDeviceSys(const std::string& device) { return IsRemovableDevice(device, "/sys"); }

std::optional<uint64_t> MediumSerial(const std::string& root) {
  struct statvfs vfs;
  if (statvfs(root.c_str(), &vfs) != 0) return std::nullopt;
  return static_cast<uint64_t>(vfs.f_fsid);
}

bool CheckMedium(int64_t& stored, std::optional<uint64_t> current) {
  if (!current) {
    // Forgetting the serial means that whichever medium comes next passes.
    stored = -1;
    return false;
  }
  // Clearing the top bit keeps the serial from being negative, so it cannot be mistaken for the -1
  // of an empty store.
  int64_t now = static_cast<int64_t>(*current & 0x7fffffffffffffffULL);
  bool pass = stored == -1 || stored == now;
  // Stored on a mismatch too, so a changed medium fails only once: with 5 stored, 7 fails, and the
  // next check with 7 passes.
  stored = now;
  return pass;
}

std::optional<std::string> StartFolderOf(const std::string& arg) {
  if (arg.empty()) return std::nullopt;
  char buf[PATH_MAX];
  if (!realpath(arg.c_str(), buf)) return std::nullopt;
  std::string p = buf;
  struct stat st;
  if (stat(p.c_str(), &st) != 0) return std::nullopt;
  if (!S_ISDIR(st.st_mode)) {
    size_t s = p.find_last_of('/');
    // For a file directly under "/" the only slash is at 0, where substr would give an empty
    // string.
    p = s == 0 ? "/" : p.substr(0, s);
  }
  if (p.back() != '/') p += '/';
  return p;
}

std::optional<std::vector<std::string>> ComponentsBelow(const std::string& path, const std::string& root) {
  std::string r = root;
  if (r.empty() || r.back() != '/') r += '/';
  std::string p = path;
  if (p.empty() || p.back() != '/') p += '/';
  // Both texts end in '/' by now, so "/media/usb2" is not taken to lie below "/media/usb".
  if (!StartsWith(p, r)) return std::nullopt;
  std::vector<std::string> out;
  std::string rest = p.substr(r.size());
  size_t start = 0;
  while (start < rest.size()) {
    size_t s = rest.find('/', start);
    if (s == std::string::npos) s = rest.size();
    // Doubled slashes add no empty component. A path equal to the root yields an empty list, not
    // nullopt.
    if (s > start) out.push_back(rest.substr(start, s - start));
    start = s + 1;
  }
  return out;
}

int RootIndexOf(const std::string& path, const std::vector<std::string>& roots) {
  int best = -1;
  size_t bestLen = 0;
  for (size_t i = 0; i < roots.size(); ++i) {
    if (!ComponentsBelow(path, roots[i])) continue;
    // "/" holds every absolute path, so length decides: for "/media/usb/a" the root "/media/usb"
    // wins. Among equal lengths the earlier one stays.
    if (best < 0 || roots[i].size() > bestLen) {
      best = static_cast<int>(i);
      bestLen = roots[i].size();
    }
  }
  return best;
}

int AutoTypeRow(const std::string& folderName, const std::vector<tabEXTKIND>& rows, int count, int current) {
  if (current < 0 || current >= static_cast<int>(rows.size())) return -1;
  if (rows[current].ext == ".*") return -1;
  std::string name = folderName;
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (int i = 0; i < count && i < static_cast<int>(rows.size()); ++i) {
    const std::string& ext = rows[i].ext;
    // An extension of one character would leave an empty text, which starts every name.
    if (ext.size() < 2) continue;
    std::string bare = ext.substr(1);
    // Only the folder name was lowered, so an extension must be in lower case to match. "JWW_old"
    // fits ".jww"; if that is the current row, the search goes on to later rows.
    if (i != current && name.compare(0, bare.size(), bare) == 0) return i;
  }
  return -1;
}

}  // namespace lm
