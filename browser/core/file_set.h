#pragma once
// The files of one folder that pass the type filter, in display order, with
// a selection flag each: the folder scan, the six sort orders, the
// selection operations of the panes and the list, and the type numbers of
// extensions.  Sizes are 64-bit throughout.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "browser/core/ext_kind.h"

namespace lm {

struct ViewerSettings;

// One listed file: name without folder, full size, last-write time
// (seconds since the epoch) and whether it may not be written.
struct CFileInfo {
  std::string m_strName;
  std::uint64_t m_nSize = 0;
  std::int64_t m_tModified = 0;
  bool readOnly = false;
  bool hidden = false;  // name starts with '.'
};

// Type numbers of extensions (lower case, no dot); 33 is "other".
enum : int { kFileTypeOther = 33 };
enum class FileTypeTable { Preview, ListColumns, Information };
int GetFileType(std::string_view extLowerNoDot, FileTypeTable table);
// The text after the last '.' in lower case; empty without a '.' or when
// the only '.' is the first character of the name.
std::string FsExtensionNoDotLower(std::string_view path);

// "0B", "100B", "0.9KB", "146KB", "4.88MB" ... (three significant digits).
std::string FormatFileSize(std::uint64_t bytes);
// The detail a pane's caption gets by the sort order (0..5): by size (2, 3)
// a blank and the size text of the size's low 32 bits; by date (4, 5) the
// local last-write time " %y/%m/%d %H:%M"; by name nothing (empty).
std::string PaneInfoText(int sortOrder, std::uint64_t size, std::int64_t modified);

// Name patterns of the current type filter: each entry is the tail that
// follows "*" (".tvd", ".*" for every file).  The user row lists the
// custom extension or every included row in row order.
std::vector<std::string> PatternsOfFilter(const ViewerSettings& s);
// Whether a file name matches "*" + tail (case-insensitive; ".*" matches
// every name).
bool NameMatchesTail(std::string_view name, std::string_view tail);

// Records ext (lower-cased in place) at the front of the custom-extension
// history; an extension of a fixed row is not recorded.
void AddRecentCustomExt(ViewerSettings& s, std::string& ext);

// Reads a folder's files: one directory walk; directories and (unless
// showHidden) dot-files skipped.  cancel, when given and set, stops the walk
// and returns what was found so far with *cancelled = true.
// found, when given, counts the files taken so far (for a progress display).
std::vector<CFileInfo> ScanFolder(const std::string& folder, const std::vector<std::string>& tails,
                                  bool showHidden, const std::atomic<bool>* cancel = nullptr,
                                  bool* cancelled = nullptr, std::atomic<long>* found = nullptr);

// Sort orders (command id minus 32866).
enum : int {
  kSortNameDesc = 0, kSortNameAsc = 1, kSortSizeDesc = 2, kSortSizeAsc = 3,
  kSortDateDesc = 4, kSortDateAsc = 5,
};
// Display order of records in scan order: a stable binary insertion by
// order.  Names compare with compareNames (negative, 0, positive); the
// default is a case-insensitive byte order.
using NameCompare = int (*)(const std::string&, const std::string&);
std::vector<CFileInfo> SortFiles(const std::vector<CFileInfo>& scan, int order, NameCompare compareNames = nullptr);

class CFileSet {
 public:
  // Makes folder current (one '/' at the end) and rebuilds the set from
  // the disk by the filter's patterns and the sort order.
  void LoadFolder(const std::string& folder, const std::vector<std::string>& tails, bool showHidden,
                  int sortOrder, NameCompare compareNames = nullptr);
  // Sets the records directly (already scanned), then sorts them.
  void SetScan(const std::string& folder, std::vector<CFileInfo> scan, int sortOrder,
               NameCompare compareNames = nullptr);
  void ClearFileSet();
  void SortFileSet(int sortOrder, NameCompare compareNames = nullptr);

  const std::string& Folder() const { return folder_; }
  int Count() const { return static_cast<int>(sorted_.size()); }
  const CFileInfo& File(int i) const { return sorted_[static_cast<size_t>(i)]; }
  const std::vector<CFileInfo>& Files() const { return sorted_; }
  const std::vector<CFileInfo>& Scan() const { return scan_; }
  std::string Path(int i) const { return folder_ + sorted_[static_cast<size_t>(i)].m_strName; }

  // Selection.
  bool IsFileSelected(int index) const;
  // Plain click: true when the file became selected (false when it was the
  // only selected file already, or index is outside the set).
  bool SelectSingleFile(int index);
  void SelectFileRange(int index);
  void ToggleFileSelection(int index);
  void SelectAll();
  void SetSelected(int index, bool on);  // no recount
  void RecountSelection();

  int SelCount() const { return selCount_; }
  std::uint64_t SelBytes() const { return selBytes_; }
  const std::string& SingleSel() const { return singleSel_; }
  int Anchor() const { return anchor_; }
  int Current() const { return current_; }
  // "%d 個のファイルを選択 %s" with the count and the size text; empty when
  // nothing is selected.
  std::string SelectionStatus() const;
  // 0 none, 1 one, 2 several.
  int SelectionKind() const { return selCount_ == 0 ? 0 : selCount_ == 1 ? 1 : 2; }
  // "%d File" (+ "s" above 1); empty for 0.
  static std::string CountText(int count);

  // Full paths of the selected files in index order.  With index >= 0 the
  // list is empty unless that file is selected.
  std::vector<std::string> GetSelectedPaths(int index = -1) const;

 private:
  std::string folder_;
  std::vector<CFileInfo> scan_;
  std::vector<CFileInfo> sorted_;
  std::vector<std::uint8_t> sel_;
  int selCount_ = 0;
  std::uint64_t selBytes_ = 0;
  std::string singleSel_;
  int current_ = 0;
  int anchor_ = 0;
};

}  // namespace lm
