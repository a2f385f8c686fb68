/*
 * Finds folders that hold files of a kind and drawings whose name or header text matches, and
 * turns the paths found into sortable rows and an information panel. Both searches are depth-first
 * walks that report progress through a status callback and ask a pump callback whether to stop.
 * False from a walk means stopped, not empty, and results gathered until then stay in the caller's
 * vector. RefineDrawings narrows an existing result with the same test that SearchDrawings
 * applies.
 */
#include "browser/core/find_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>

#include "browser/core/file_info.h"
#include "browser/core/file_set.h"
#include "browser/core/folder_walk.h"
#include "browser/preview/pv_readers.h"

namespace lm {
namespace {

// The walks return from inside their loops; the owning pointer closes the directory on each of
// those paths and skips the deleter when opendir failed.
struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};
using DirPtr = std::unique_ptr<DIR, DirCloser>;

bool IsDot(const char* n) { return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)); }

std::string Join(const std::string& folder, const char* name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// Kind of an entry: 0 other, 1 file (links to files included), 2 real
// folder, 3 link to a folder.
int EntryKind(int dfd, const dirent* e) {
  // The entry's own type saves a stat call for plain files and folders; links and file systems
  // that report no type need one. 0 comes from a failed stat, such as that of a dangling link.
  struct stat st {};
  if (e->d_type == DT_REG) return 1;
  if (e->d_type == DT_DIR) return 2;
  if (fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return 0;
  if (S_ISDIR(st.st_mode)) return 2;
  if (S_ISLNK(st.st_mode)) {
    if (fstatat(dfd, e->d_name, &st, 0) != 0) return 0;
    return S_ISDIR(st.st_mode) ? 3 : 1;
  }
  return 1;
}

// A folder is identified by device and inode, so two paths to the same folder count as one. A
// folder that cannot be examined is not entered.
bool EnterFolder(const std::string& path, VisitedFolders& visited) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  return visited.Enter(static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino));
}

bool Contains(const std::string& hay, const std::string& needle) {
  return hay.find(needle) != std::string::npos;
}

struct FolderWalk {
  const std::string& pattern;
  bool showHidden;
  const WalkPump& pump;
  const WalkStatus& status;
  std::vector<std::string>& found;
  VisitedFolders visited;

  bool Stopped() const { return pump && pump(); }

  // Returns false when stopped, and each level passes that up at once. The directory stays open
  // while its sub-folders are walked, so one handle is in use per level of depth.
  bool Walk(const std::string& folder) {
    if (status) status(Join(folder, "*"));
    DirPtr dir(opendir(folder.c_str()));
    if (!dir) return true;  // unreadable: skipped, siblings go on
    const int dfd = dirfd(dir.get());
    while (true) {
      if (Stopped()) return false;
      const dirent* e = readdir(dir.get());
      if (!e) break;
      if (IsDot(e->d_name) || IsHiddenSkipped(e->d_name, showHidden)) continue;
      if (EntryKind(dfd, e) != 2) continue;
      const std::string sub = Join(folder, e->d_name);
      if (!EnterFolder(sub, visited)) continue;
      // False can also mean that the pump asked to stop. The walk of sub asks again, so the pump
      // has to keep answering true once the user has stopped the search.
      if (HasFileMatchingPattern(sub, pattern, showHidden, pump)) found.push_back(sub);
      if (!Walk(sub)) return false;
    }
    return true;
  }
};

struct DrawingWalk {
  const FindCriteria& c;
  const WalkPump& pump;
  const WalkStatus& status;
  std::vector<std::string>& paths;
  VisitedFolders visited;
  std::string ext;

  bool Walk(const std::string& folder) {
    // The temporary pattern text lives until the end of this statement, by which time Join has
    // copied it.
    if (status) status(Join(folder, c.subfolders ? "*.*" : ("*." + ext).c_str()));
    DirPtr dir(opendir(folder.c_str()));
    if (!dir) return true;
    const int dfd = dirfd(dir.get());
    while (true) {
      if (pump && pump()) return false;
      const dirent* e = readdir(dir.get());
      if (!e) break;
      if (IsDot(e->d_name) || IsHiddenSkipped(e->d_name, c.showHidden)) continue;
      const int kind = EntryKind(dfd, e);
      if (kind >= 2) {
        // Links to folders are neither followed nor taken for files, and without the subfolders
        // option real folders are passed over too.
        if (kind == 2 && c.subfolders) {
          const std::string sub = Join(folder, e->d_name);
          if (EnterFolder(sub, visited) && !Walk(sub)) return false;
        }
        continue;
      }
      if (kind != 1) continue;
      const std::string name = e->d_name;
      // Compared before MatchesCriteria, which may have to open the file.
      if (FsExtensionNoDotLower(name) != ext) continue;
      const std::string path = Join(folder, e->d_name);
      if (MatchesCriteria(path, name, c, c.format)) paths.push_back(path);
    }
    return true;
  }
};

}  // namespace

// "  /a/b// " becomes "/a/b" and "/" stays as it is. Blank input gives an empty text.
std::string NormalizePlace(const std::string& place) {
  const auto b = place.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  std::string p = place.substr(b, place.find_last_not_of(" \t") - b + 1);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

// Changes A to Z alone, whatever the locale, so the bytes of multi-byte UTF-8 characters pass
// through intact.
std::string AsciiLower(std::string s) {
  for (char& ch : s)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return s;
}

std::string AsciiUpper(std::string s) {
  for (char& ch : s)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return s;
}

bool NameMatchesExtension(const std::string& name, const std::string& ext) {
  // "*" must also accept names without a dot, which "*.*" would reject.
  if (ext == "*") return true;
  const std::string pattern = "*." + ext;
  return fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

static std::string PatternOfExtension(const std::string& ext) { return ext == "*" ? std::string("*") : "*." + ext; }

bool HasFileMatchingPattern(const std::string& folder, const std::string& pattern, bool showHidden,
                            const WalkPump& pump) {
  DirPtr dir(opendir(folder.c_str()));
  if (!dir) return false;
  const int dfd = dirfd(dir.get());
  while (true) {
    if (pump && pump()) return false;
    const dirent* e = readdir(dir.get());
    if (!e) return false;
    if (IsDot(e->d_name) || IsHiddenSkipped(e->d_name, showHidden)) continue;
    // The pattern goes first because EntryKind may need a stat call. A folder whose name fits the
    // pattern does not count.
    if (fnmatch(pattern.c_str(), e->d_name, FNM_CASEFOLD) != 0) continue;
    if (EntryKind(dfd, e) == 1) return true;
  }
}

bool HasMatchingFile(const std::string& folder, const std::string& ext, bool showHidden, const WalkPump& pump) {
  return HasFileMatchingPattern(folder, PatternOfExtension(ext), showHidden, pump);
}

bool FindFoldersMatching(const std::string& place, const std::string& pattern, bool showHidden,
                         const WalkPump& pump, const WalkStatus& status, std::vector<std::string>& found) {
  FolderWalk w{pattern, showHidden, pump, status, found, {}};
  // The starting place is entered before the walk so that meeting it again below, through a mount,
  // does not report it twice.
  EnterFolder(place, w.visited);
  if (HasFileMatchingPattern(place, pattern, showHidden, pump)) found.push_back(place);
  // The check just before may have ended early because of the pump, and its result alone does not
  // tell.
  if (w.Stopped()) return false;
  return w.Walk(place);
}

bool FindFolders(const std::string& place, const std::string& ext, bool showHidden, const WalkPump& pump,
                 const WalkStatus& status, std::vector<std::string>& found) {
  return FindFoldersMatching(place, PatternOfExtension(ext), showHidden, pump, status, found);
}

int FindItemCount(int format) {
  static const int kCount[5] = {5, 3, 3, 2, 2};
  return format >= 0 && format < 5 ? kCount[format] : 0;
}

// How many fields get filled depends on the reader: three for the kFindWsn and kFindQnz formats,
// the first two in the default case. FoundFileInfo relies on these numbers.
FindInfo ReadFindInfo(const std::string& path, int format) {
  FindInfo info;
  switch (format) {
    case kFindTvd:
      info.version = GetTevaraFileInfo(path, info.fields, true, 0);
      break;
    case kFindWsn:
    case kFindQnz: {
      const PvHeaderInfo h = format == kFindWsn ? WistanFileInfo(path) : QuonzFileInfo(path);
      info.version = h.version;
      for (int i = 0; i < 3; ++i) info.fields[static_cast<size_t>(i)] = h.texts[i];
      break;
    }
    default:
      info.version = GetFileInfoColumns(path, info.fields[0], info.fields[1],
                                        [](const std::string&) { return false; });
      break;
  }
  return info;
}

int ReaderOfExtension(const std::string& extLower) {
  if (extLower == "tvd") return kFindTvd;
  if (extLower == "wsn") return kFindWsn;
  if (extLower == "qnz") return kFindQnz;
  // Other extensions go to this reader too, including unknown ones.
  return kFindJww;
}

bool MatchesCriteria(const std::string& path, const std::string& name, const FindCriteria& c, int readerFormat) {
  // The name is tested first, since it costs no file access. namePart and text must already be in
  // lower case: just the file's side is lowered here.
  if (!c.namePart.empty() && !Contains(AsciiLower(name), c.namePart)) return false;
  if (c.text.empty()) return true;
  // A text was given but the item names no field, so nothing can match.
  if (c.item < 0 || c.item >= 5) return false;
  const FindInfo info = ReadFindInfo(path, readerFormat);
  const std::string& field = info.fields[static_cast<size_t>(c.item)];
  return !field.empty() && Contains(AsciiLower(field), c.text);
}

bool SearchDrawings(const std::string& folder, const FindCriteria& c, const WalkPump& pump,
                    const WalkStatus& status, std::vector<std::string>& paths) {
  // Keeps the index inside the table of format names.
  const int f = std::clamp(c.format, 0, 4);
  DrawingWalk w{c, pump, status, paths, {}, AsciiLower(kFindFormatNames[f])};
  EnterFolder(folder, w.visited);
  return w.Walk(folder);
}

bool RefineDrawings(std::vector<std::string>& paths, const FindCriteria& c, const WalkPump& pump) {
  if (c.namePart.empty() && c.text.empty()) return true;
  // Runs from the back so that an erase moves only entries already tested. After a stop the front
  // part is still untested and remains in paths.
  for (std::size_t i = paths.size(); i-- > 0;) {
    if (pump && pump()) return false;
    const std::string& p = paths[i];
    const auto slash = p.rfind('/');
    const std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    // The reader follows the file's own extension rather than c.format, since the list may hold
    // results of another format.
    if (!MatchesCriteria(p, name, c, ReaderOfExtension(FsExtensionNoDotLower(name))))
      paths.erase(paths.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return true;
}

std::vector<FoundRow> FoundRows(const std::vector<std::string>& paths) {
  std::vector<FoundRow> rows;
  rows.reserve(paths.size());
  for (const std::string& p : paths) {
    struct stat st {};
    // A file that has vanished since the search gets no row, so row numbers need not agree with
    // indexes into paths.
    if (stat(p.c_str(), &st) != 0) continue;
    const auto slash = p.rfind('/');
    FoundRow r;
    r.name = slash == std::string::npos ? p : p.substr(slash + 1);
    // The final '/' is kept, so that folder + name gives the path again in FoundFileInfo.
    r.folder = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
    std::tm tm {};
    const time_t t = st.st_mtime;
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &tm);
    r.modified = buf;
    rows.push_back(std::move(r));
  }
  return rows;
}

void SortFoundRows(std::vector<FoundRow>& rows, int column, bool ascending, const TextCompare& compare) {
  auto key = [column](const FoundRow& r) -> const std::string& {
    // The date can be compared as text because it runs from year to second in zero-padded fields.
    return column == 0 ? r.name : column == 2 ? r.folder : r.modified;
  };
  auto cmp = [&](const std::string& a, const std::string& b) {
    return compare ? compare(a, b) : std::strcoll(a.c_str(), b.c_str());
  };
  std::stable_sort(rows.begin(), rows.end(), [&](const FoundRow& a, const FoundRow& b) {
    const int r = cmp(key(a), key(b));
    // Descending order turns the test round instead of reversing the result, so rows with equal
    // keys keep their order in both directions.
    return ascending ? r < 0 : r > 0;
  });
}

FoundInfo FoundFileInfo(const FoundRow& row, bool cadExists) {
  static const char* const kLabels[8] = {"名前", "保存場所", "更新日時", "表題", "副題", "作成者", "キーワード", "説明"};
  FoundInfo out;
  out.opensInCad = cadExists;
  const std::string path = row.folder + row.name;
  const std::string ext = FsExtensionNoDotLower(row.name);
  const int reader = ReaderOfExtension(ext);
  // Three general rows come first, then the fields of the reader: 3 + 5, 3 + 2 or 3 + 3. More rows
  // than that would show fields the reader never filled.
  const int count = reader == kFindTvd ? 8 : reader == kFindJww ? 5 : 6;
  const FindInfo info = ReadFindInfo(path, reader);
  if (reader == kFindWsn) out.opensInCad = false;
  // Starting from cadExists, the flag can only be taken away: a "jww" file keeps it when its
  // version reads exactly "2.30".
  if (ext == "jww" && info.version != "2.30") out.opensInCad = false;
  for (int k = 0; k < count; ++k) {
    std::string value;
    if (k == 0) {
      value = row.name;
      if (ext != "jwc") value += " /" + info.version;
    } else if (k == 1) {
      value = row.folder;
    } else if (k == 2) {
      value = row.modified;
    } else {
      value = info.fields[static_cast<size_t>(k - 3)];
    }
    out.rows.emplace_back(kLabels[k], value);
  }
  return out;
}

}  // namespace lm
