/*
 * Holds a folder's files in two forms, as scanned and as sorted, with a selection flag per sorted
 * entry. LoadFolder scans by name tails and hands the records to SetScan, which sorts them;
 * SortFileSet can later reorder from the kept scan without touching the disk. The selection
 * methods change flags by index and then call RecountSelection, which derives the count, the byte
 * total and the single selected path. SetSelected leaves that call to its user, so several flags
 * can be changed before one recount.
 */
#include "browser/core/file_set.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <ctime>
#include <strings.h>

#include "browser/core/viewer_settings.h"

namespace lm {
namespace {

struct TypePair {
  const char* ext;
  int type;
};

// Every named extension with its number; each table leaves some out.
constexpr TypePair kTypes[] = {
    {"tvd", 0},  {"tvb", 1},  {"qnz", 2},  {"nvd", 3},  {"pt", 4},   {"prm", 5},  {"wsn", 6},
    {"jww", 7},  {"jws", 8},  {"jwc", 9},  {"jwk", 10}, {"dxf", 11}, {"dwg", 12}, {"dwf", 13},
    {"sfc", 14}, {"p21", 15}, {"bmp", 16}, {"jpg", 17}, {"jpeg", 18}, {"gif", 19}, {"tif", 20},
    {"emf", 21}, {"wmf", 22}, {"png", 23}, {"doc", 24}, {"xls", 25}, {"ppt", 26}, {"pdf", 27},
    {"txt", 28}, {"exe", 29}, {"dll", 30}, {"tvp", 31}, {"fkx", 32},
};

// Lists what a table leaves out; such a type is reported as kFileTypeOther. The Information table
// differs from ListColumns in that it keeps type 10.
bool InTable(int type, FileTypeTable table) {
  switch (table) {
    case FileTypeTable::Preview:
      return !(type >= 24 && type <= 27) && type != 29 && type != 30;
    case FileTypeTable::ListColumns:
      return type != 10 && type != 13 && type != 21 && type != 22 && type != 28;
    case FileTypeTable::Information:
      return type != 13 && type != 21 && type != 22 && type != 28;
  }
  return false;
}

std::string Fixed(double v, int digits) {
  char buf[64];
  // to_chars ignores the locale, so the decimal sign stays a point.
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, digits);
  return std::string(buf, r.ptr);
}

int DefaultNameCompare(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()); }

}  // namespace

int GetFileType(std::string_view ext, FileTypeTable table) {
  // The comparison is exact, so the extension must arrive in lower case without its dot, as
  // FsExtensionNoDotLower gives it.
  for (const TypePair& p : kTypes)
    if (ext == p.ext) return InTable(p.type, table) ? p.type : kFileTypeOther;
  return kFileTypeOther;
}

std::string FsExtensionNoDotLower(std::string_view path) {
  size_t slash = path.find_last_of('/');
  // The folder part is cut off first, so a dot in a folder name is not taken for an extension.
  // "a.tar.GZ" gives "gz", while ".profile" gives an empty text.
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  std::string e(name.substr(dot + 1));
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

std::string PaneInfoText(int sortOrder, std::uint64_t size, std::int64_t modified) {
  if (sortOrder == kSortSizeDesc || sortOrder == kSortSizeAsc)
    return " " + FormatFileSize(static_cast<std::uint32_t>(size));
  if (sortOrder == kSortDateDesc || sortOrder == kSortDateAsc) {
    const std::time_t t = static_cast<std::time_t>(modified);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return {};
    char buf[32];
    std::strftime(buf, sizeof buf, " %y/%m/%d %H:%M", &tm);
    return buf;
  }
  return {};
}

std::string FormatFileSize(std::uint64_t bytes) {
  const double b = static_cast<double>(bytes);
  const double k = b / 1024.0;
  // Taking off half of the last digit turns the rounding of Fixed into cutting: 2000 bytes are
  // 1.953 KB and show as "1.9KB", not "2.0KB". A KB is 1024 bytes here, but an MB is 1000 of those
  // KB.
  if (k >= 1000.0) return Fixed(k / 1000.0 - 0.005, 2) + "MB";
  if (k >= 100.0) return std::to_string(static_cast<long long>(k)) + "KB";
  // The limit lies between 102 bytes, shown as "102B", and 103 bytes, shown as "0.1KB".
  if (k > 0.1) return Fixed(k - 0.05, 1) + "KB";
  return Fixed(b, 0) + "B";
}

std::vector<std::string> PatternsOfFilter(const ViewerSettings& s) {
  std::vector<std::string> tails;
  // Rows up to and including typeCount stand for a single entry of types; rows above it are the
  // user's choice. A row outside types, or a choice with nothing included, gives an empty list,
  // for which ScanFolder finds no files.
  if (s.typeRow <= s.typeCount) {
    if (s.typeRow >= 0 && s.typeRow < static_cast<int>(s.types.size())) tails.push_back(s.types[s.typeRow].ext);
  } else if (s.optionExtMode) {
    if (!s.customExt.empty()) tails.push_back("." + s.customExt);
  } else {
    for (int i = 0; i < s.typeCount; ++i)
      if (s.types[i].included) tails.push_back(s.types[i].ext);
  }
  return tails;
}

bool NameMatchesTail(std::string_view name, std::string_view tail) {
  // Tested before the suffix comparison because ".*" also has to match names without a dot.
  if (tail == ".*") return true;
  if (name.size() < tail.size() || tail.empty()) return false;
  return strncasecmp(name.data() + name.size() - tail.size(), tail.data(), tail.size()) == 0;
}

void AddRecentCustomExt(ViewerSettings& s, std::string& ext) {
  // Lower-cased before the early return below, so the caller's text changes even when nothing is
  // recorded.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (int i = 0; i < s.typeCount; ++i)
    if (s.types[i].ext.size() > 1 && s.types[i].ext.substr(1) == ext) return;
  auto& h = s.optionExt;
  // An extension already in the history moves to the front instead of appearing twice. Cutting to
  // 9 before the insertion keeps the history at 10 entries at most.
  h.erase(std::remove(h.begin(), h.end(), ext), h.end());
  if (h.size() > 9) h.resize(9);
  h.insert(h.begin(), ext);
}

std::vector<CFileInfo> ScanFolder(const std::string& folder, const std::vector<std::string>& tails,
                                  bool showHidden, const std::atomic<bool>* cancel, bool* cancelled,
                                  std::atomic<long>* found) {
  std::vector<CFileInfo> out;
  // Set before the early returns, so the caller can read it whichever way the scan ends.
  if (cancelled) *cancelled = false;
  if (tails.empty()) return out;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return out;
  const int dfd = dirfd(dir);
  // One walk for every pattern: files go in pattern order, each pattern's
  // files in directory order, as separate walks would give them.
  std::vector<std::vector<CFileInfo>> byTail(tails.size());
  while (dirent* e = readdir(dir)) {
    if (cancel && cancel->load(std::memory_order_relaxed)) {
      if (cancelled) *cancelled = true;
      break;
    }
    const char* name = e->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    // A cheap early exit where the file system reports the type. Links and unknown types pass and
    // are decided by the stat below, which follows links.
    if (e->d_type == DT_DIR) continue;
    const bool hidden = name[0] == '.';
    if (hidden && !showHidden) continue;
    size_t slot = tails.size();
    // The first matching tail takes the file, so a name that fits two patterns is listed once. The
    // name is tested before fstatat to spare a system call for files that are filtered out.
    for (size_t t = 0; t < tails.size(); ++t)
      if (NameMatchesTail(name, tails[t])) {
        slot = t;
        break;
      }
    if (slot == tails.size()) continue;
    struct stat st;
    if (fstatat(dfd, name, &st, 0) != 0) continue;  // a dangling link
    if (S_ISDIR(st.st_mode)) continue;
    CFileInfo f;
    f.m_strName = name;
    f.m_nSize = static_cast<std::uint64_t>(st.st_size);
    f.m_tModified = static_cast<std::int64_t>(st.st_mtime);
    // The mode bits are tested as well because the superuser passes the access check even when no
    // write bit is set. AT_EACCESS asks for the effective user, the one a write would run as.
    f.readOnly = (st.st_mode & 0222) == 0 || faccessat(dfd, name, W_OK, AT_EACCESS) != 0;
    f.hidden = hidden;
    byTail[slot].push_back(std::move(f));
    if (found) found->fetch_add(1, std::memory_order_relaxed);
  }
  closedir(dir);
  for (auto& v : byTail)
    for (auto& f : v) out.push_back(std::move(f));
  return out;
}

std::vector<CFileInfo> SortFiles(const std::vector<CFileInfo>& scan, int order, NameCompare cmp) {
  if (!cmp) cmp = DefaultNameCompare;
  // The order of a binary insertion in scan order: equal keys keep the scan
  // order where "belongs after" holds for equal keys (3, 5) and come out
  // reversed where it does not (0, 1, 2, 4; any other order reverses all).
  // A stable sort of the scan, or of the reversed scan, gives the same.
  std::vector<std::size_t> idx(scan.size());
  for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = i;
  // With two files a and b of equal size scanned in that order, descending size gives b, a and
  // ascending size gives a, b. Changing this condition changes how ties are shown.
  if (order != kSortSizeAsc && order != kSortDateAsc) std::reverse(idx.begin(), idx.end());
  auto before = [&](std::size_t a, std::size_t b) {
    const CFileInfo& x = scan[a];
    const CFileInfo& y = scan[b];
    switch (order) {
      case kSortNameDesc: return cmp(x.m_strName, y.m_strName) > 0;
      case kSortNameAsc: return cmp(x.m_strName, y.m_strName) < 0;
      case kSortSizeDesc: return x.m_nSize > y.m_nSize;
      case kSortSizeAsc: return x.m_nSize < y.m_nSize;
      case kSortDateDesc: return x.m_tModified > y.m_tModified;
      case kSortDateAsc: return x.m_tModified < y.m_tModified;
      default: return false;
    }
  };
  std::stable_sort(idx.begin(), idx.end(), before);
  std::vector<CFileInfo> sorted;
  sorted.reserve(scan.size());
  for (std::size_t i : idx) sorted.push_back(scan[i]);
  return sorted;
}

// folder_ and singleSel_ are not reset here.
void CFileSet::ClearFileSet() {
  scan_.clear();
  sorted_.clear();
  sel_.clear();
  selCount_ = 0;
  selBytes_ = 0;
  anchor_ = 0;
  current_ = 0;
}

void CFileSet::LoadFolder(const std::string& folder, const std::vector<std::string>& tails, bool showHidden,
                          int sortOrder, NameCompare cmp) {
  std::string f = folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  // Path joins folder and name without a separator, so folder_ must end in exactly one '/'.
  if (f != "/") f += '/';
  SetScan(f, ScanFolder(f, tails, showHidden), sortOrder, cmp);
}

// singleSel_ still names the previously selected file after a rescan, although no flag is set and
// the count is 0. The next RecountSelection replaces it.
void CFileSet::SetScan(const std::string& folder, std::vector<CFileInfo> scan, int sortOrder, NameCompare cmp) {
  std::string keep = singleSel_;
  ClearFileSet();
  folder_ = folder;
  scan_ = std::move(scan);
  SortFileSet(sortOrder, cmp);
  singleSel_ = keep;
}

void CFileSet::SortFileSet(int sortOrder, NameCompare cmp) {
  sorted_ = SortFiles(scan_, sortOrder, cmp);
  // Flags belong to positions, not files, so a new order drops the selection. sel_ must stay as
  // long as sorted_, since the loops below index both by Count().
  sel_.assign(sorted_.size(), 0);
  selCount_ = 0;
  selBytes_ = 0;
}

bool CFileSet::IsFileSelected(int index) const {
  return index >= 0 && index < static_cast<int>(sel_.size()) && sel_[static_cast<size_t>(index)] != 0;
}

// The count, the byte total and singleSel_ are stale until RecountSelection is called.
void CFileSet::SetSelected(int index, bool on) {
  if (index >= 0 && index < static_cast<int>(sel_.size())) sel_[static_cast<size_t>(index)] = on ? 1 : 0;
}

bool CFileSet::SelectSingleFile(int index) {
  if (index < 0 || index >= Count()) return false;
  if (selCount_ == 1 && IsFileSelected(index)) return false;
  for (int i = 0; i < Count(); ++i)
    if (i != index) sel_[static_cast<size_t>(i)] = 0;
  // Clicking one of several selected files drops the others but returns false and leaves the
  // anchor and current index where they were, as that file was already selected.
  bool became = false;
  if (!sel_[static_cast<size_t>(index)]) {
    sel_[static_cast<size_t>(index)] = 1;
    anchor_ = current_ = index;
    became = true;
  }
  RecountSelection();
  return became;
}

void CFileSet::SelectFileRange(int index) {
  if (index < 0 || index >= Count()) return;
  // The anchor itself does not move, so successive ranges turn about the same file: with anchor 5,
  // index 2 selects 2..5 and then index 7 selects 5..7.
  int a = std::clamp(anchor_, 0, Count() - 1);
  int lo = std::min(a, index), hi = std::max(a, index);
  for (int i = 0; i < Count(); ++i) sel_[static_cast<size_t>(i)] = i >= lo && i <= hi ? 1 : 0;
  RecountSelection();
}

void CFileSet::ToggleFileSelection(int index) {
  if (index < 0 || index >= Count()) return;
  sel_[static_cast<size_t>(index)] ^= 1;
  // The anchor moves even when the file was switched off, so a following range starts here.
  anchor_ = index;
  RecountSelection();
}

void CFileSet::SelectAll() {
  std::fill(sel_.begin(), sel_.end(), 1);
  RecountSelection();
}

void CFileSet::RecountSelection() {
  selCount_ = 0;
  selBytes_ = 0;
  int last = -1;
  // After the loop, last is the lowest selected index; it is used when exactly one file is
  // selected.
  for (int i = Count() - 1; i >= 0; --i)
    if (sel_[static_cast<size_t>(i)]) {
      ++selCount_;
      selBytes_ += sorted_[static_cast<size_t>(i)].m_nSize;
      last = i;
    }
  singleSel_ = selCount_ == 1 ? Path(last) : std::string();
}

std::string CFileSet::SelectionStatus() const {
  if (selCount_ == 0) return {};
  // Empty files add up to "0.0KB" here, where FormatFileSize would give "0B".
  return std::to_string(selCount_) + " 個のファイルを選択 " + (selBytes_ == 0 ? std::string("0.0KB") : FormatFileSize(selBytes_));
}

std::string CFileSet::CountText(int count) {
  if (count <= 0) return {};
  return std::to_string(count) + (count > 1 ? " Files" : " File");
}

std::vector<std::string> CFileSet::GetSelectedPaths(int index) const {
  std::vector<std::string> out;
  // The index is just a condition: when that file is selected, the paths of the whole selection
  // are returned, not its path alone.
  if (index >= 0 && !IsFileSelected(index)) return out;
  for (int i = 0; i < Count(); ++i)
    if (sel_[static_cast<size_t>(i)]) out.push_back(Path(i));
  return out;
}

}  // namespace lm
