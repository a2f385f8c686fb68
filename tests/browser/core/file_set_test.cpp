/*
 * Covers the file set behind the browser: scanning a folder by extension patterns, sorting,
 * selecting, and the texts and type tables shown with it. LoadFolder scans and sorts in one go,
 * while ScanFolder, SortFiles and SetScan let tests feed either half with made-up records. Sorting
 * is compared with a slow reference insertion that defines where ties go. Filter rows and the
 * history of custom extensions are checked on settings put together here.
 */
#include "browser/core/file_set.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include <filesystem>
#include <fstream>
#include <strings.h>

#include "browser/core/ext_kind.h"
#include "browser/core/viewer_settings.h"
#include "platform/temp_dir.h"

namespace lm {
namespace {
namespace fs = std::filesystem;

void Touch(const fs::path& p, std::size_t size = 1) { std::ofstream(p, std::ios::binary) << std::string(size, 'x'); }

// typeCount counts just the fixed rows and must be taken before the other two are added. Index
// typeCount is then the row for all files and typeCount + 1 the user's own selection, which the
// filter test relies on.
ViewerSettings Rows(bool pdf, bool skp) {
  ViewerSettings s;
  s.types = FixedTypeRows(pdf, skp);
  s.typeCount = static_cast<int>(s.types.size());
  s.types.push_back(AllFilesRow());
  s.types.push_back(UserTypeRow());
  return s;
}

std::vector<std::string> Names(const CFileSet& set) {
  std::vector<std::string> n;
  for (const CFileInfo& f : set.Files()) n.push_back(f.m_strName);
  return n;
}

TEST(FileSet, ScanMatchesExtensionsIgnoringCaseAndSkipsFoldersAndDotFiles) {
  cw::TempDir t;
  ASSERT_TRUE(t.Create("lmset"));
  // Each name stands for a rule: upper-case extension, plain match, other type, hidden file, and a
  // name that ends in "tvd" without a dot. The folder dir.tvd matches by name but is not a file.
  for (const char* n : {"a.TVD", "b.tvd", "c.dxf", ".h.tvd", "notvd"}) Touch(t.Path() / n);
  fs::create_directory(t.Path() / "dir.tvd");
  CFileSet set;
  set.LoadFolder(t.Path().string() + "//", {".tvd"}, false, kSortNameAsc);
  EXPECT_EQ(Names(set), (std::vector<std::string>{"a.TVD", "b.tvd"}));
  // Trailing slashes are reduced to exactly one.
  EXPECT_EQ(set.Folder(), t.Path().string() + "/");
  set.LoadFolder(t.Path().string(), {".tvd"}, true, kSortNameAsc);
  // The hidden .h.tvd now joins the two others.
  EXPECT_EQ(set.Count(), 3);
  // Several patterns: grouped by pattern before the sort keeps them apart
  // only in scan order.
  auto scan = ScanFolder(t.Path().string() + "/", {".dxf", ".tvd"}, false);
  ASSERT_EQ(scan.size(), 3u);
  EXPECT_EQ(scan[0].m_strName, "c.dxf");
  set.LoadFolder(t.Path().string(), {".*"}, false, kSortNameDesc);
  // The pattern ".*" also takes a name without a dot, but hidden files stay out.
  EXPECT_EQ(Names(set), (std::vector<std::string>{"notvd", "c.dxf", "b.tvd", "a.TVD"}));
  set.LoadFolder(t.Path().string() + "/missing", {".*"}, false, kSortNameAsc);
  EXPECT_EQ(set.Count(), 0);
}

TEST(FileSet, EqualKeysKeepScanOrderAscendingAndReverseItDescending) {
  std::vector<CFileInfo> scan;
  for (const char* n : {"p", "q", "r", "s"}) scan.push_back({n, 10, 100});
  scan.push_back({"big", 20, 200});
  auto names = [](const std::vector<CFileInfo>& v) {
    std::string s;
    for (auto& f : v) s += f.m_strName + ",";
    return s;
  };
  EXPECT_EQ(names(SortFiles(scan, kSortSizeAsc)), "p,q,r,s,big,");
  EXPECT_EQ(names(SortFiles(scan, kSortDateAsc)), "p,q,r,s,big,");
  EXPECT_EQ(names(SortFiles(scan, kSortSizeDesc)), "big,s,r,q,p,");
  EXPECT_EQ(names(SortFiles(scan, kSortDateDesc)), "big,s,r,q,p,");
  // An unknown order puts every record at the front.
  EXPECT_EQ(names(SortFiles(scan, 9)), "big,s,r,q,p,");
}

// The insertion the display order is defined by, one record at a time.
std::vector<std::string> InsertionOrder(const std::vector<CFileInfo>& scan, int order) {
  // True while r has to move on behind s. The comparison decides the ties: >= in case 3 passes
  // equal sizes and keeps scan order, < in case 2 stops in front of them and reverses it. Equal
  // names stop in both directions, so they come out reversed even when ascending.
  auto after = [order](const CFileInfo& r, const CFileInfo& s) {
    int c = strcasecmp(s.m_strName.c_str(), r.m_strName.c_str());
    switch (order) {
      case 0: return c > 0;
      case 1: return c < 0;
      case 2: return r.m_nSize < s.m_nSize;
      case 3: return r.m_nSize >= s.m_nSize;
      case 4: return s.m_tModified > r.m_tModified;
      case 5: return s.m_tModified <= r.m_tModified;
      // Stops at once, so each record lands at the front and the scan comes out reversed.
      default: return false;
    }
  };
  std::vector<CFileInfo> out;
  for (const CFileInfo& r : scan) {
    size_t p = 0;
    while (p < out.size() && after(r, out[p])) ++p;
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(p), r);
  }
  std::vector<std::string> names;
  for (auto& f : out) names.push_back(f.m_strName);
  return names;
}

TEST(FileSet, SortMatchesTheInsertionOrderWithManyTies) {
  std::vector<CFileInfo> scan;
  // A fixed seed gives the same records on every run, so a failure can be repeated. The unsigned
  // arithmetic wraps by definition.
  unsigned x = 12345;
  for (int i = 0; i < 300; ++i) {
    x = x * 1103515245u + 12345u;
    // Small value ranges force ties: five sizes, four times, and names that differ just in the
    // case of the f. Every seventh record gets the suffix 0, without which no two names could be
    // equal.
    std::string name = (x >> 20) % 3 ? "f" + std::to_string((x >> 8) % 40) : "F" + std::to_string((x >> 8) % 40);
    scan.push_back({name + "_" + std::to_string(i % 7 == 0 ? 0 : i), (x >> 12) % 5, static_cast<std::int64_t>((x >> 4) % 4)});
  }
  // 6 is no known order and takes the default branch.
  for (int order = 0; order <= 6; ++order) {
    std::vector<std::string> got;
    for (auto& f : SortFiles(scan, order)) got.push_back(f.m_strName);
    EXPECT_EQ(got, InsertionOrder(scan, order)) << order;
  }
}

TEST(FileSet, SelectionRangeAnchorToggleAndHandOver) {
  std::vector<CFileInfo> scan;
  for (int i = 0; i < 10; ++i) scan.push_back({"f" + std::to_string(i), static_cast<std::uint64_t>(i + 1) * 100, i});
  CFileSet set;
  set.SetScan("/x/", scan, kSortNameAsc);
  // The result tells whether the selection changed.
  EXPECT_TRUE(set.SelectSingleFile(7));
  EXPECT_FALSE(set.SelectSingleFile(7));  // already the only one
  // The range runs from the anchor 7 back to 3, both included, and the anchor stays where it was.
  set.SelectFileRange(3);
  EXPECT_EQ(set.SelCount(), 5);
  EXPECT_EQ(set.Anchor(), 7);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(set.IsFileSelected(i), i >= 3 && i <= 7) << i;
  EXPECT_EQ(set.SelBytes(), 400u + 500 + 600 + 700 + 800);
  EXPECT_TRUE(set.SingleSel().empty());

  set.SelectSingleFile(1);
  // Toggling twice restores the selection but leaves the anchor at 5.
  set.ToggleFileSelection(5);
  set.ToggleFileSelection(5);
  EXPECT_EQ(set.Anchor(), 5);
  EXPECT_EQ(set.SingleSel(), "/x/f1");
  set.ToggleFileSelection(4);
  // The argument is an index that has to be selected: 5 is not, so nothing comes back, while 4 is
  // and brings the whole selection.
  EXPECT_TRUE(set.GetSelectedPaths(5).empty());
  EXPECT_EQ(set.GetSelectedPaths(4), (std::vector<std::string>{"/x/f1", "/x/f4"}));
  // A name with '|' stays one path.
  set.SetScan("/x/", {{"a|b.tvd", 0, 0}}, kSortNameAsc);
  set.SelectAll();
  EXPECT_EQ(set.GetSelectedPaths(), (std::vector<std::string>{"/x/a|b.tvd"}));
  // Indexes outside the list, here -1 and the count itself, simply count as not selected.
  EXPECT_FALSE(set.IsFileSelected(-1));
  EXPECT_FALSE(set.IsFileSelected(1));
  EXPECT_EQ(set.SelectionStatus(), "1 個のファイルを選択 0.0KB");
  EXPECT_EQ(CFileSet::CountText(1), "1 File");
  EXPECT_EQ(CFileSet::CountText(2), "2 Files");
  EXPECT_EQ(CFileSet::CountText(0), "");
}

TEST(FileSet, LargeSparseFileSortsAndCountsWithItsFullSize) {
  cw::TempDir t;
  ASSERT_TRUE(t.Create("lmbig"));
  fs::path big = t.Path() / "big.dat", edge = t.Path() / "edge.dat";
  // Sparse: no disk space used.
  fs::resize_file((Touch(big, 0), big), 5ull << 30);
  // The comma expression creates the empty file first, since resize_file needs an existing one. 4
  // GiB - 1 is the largest size that fits 32 bits; cut to 32 bits, 5 GiB would become 1 GiB and
  // sort behind it.
  fs::resize_file((Touch(edge, 0), edge), (4ull << 30) - 1);
  CFileSet set;
  set.LoadFolder(t.Path().string(), {".*"}, false, kSortSizeDesc);
  ASSERT_EQ(set.Count(), 2);
  EXPECT_EQ(set.File(0).m_strName, "big.dat");
  EXPECT_EQ(set.File(0).m_nSize, 5ull << 30);
  set.SelectAll();
  EXPECT_EQ(set.SelBytes(), (5ull << 30) + (4ull << 30) - 1);
}

TEST(FileSet, PaneInfoTextBySortOrder) {
  const char* tz = ::getenv("TZ");
  // Copied at once, because the setenv below may invalidate the pointer from getenv. The pointer
  // itself is used later just to tell an unset zone from an empty one.
  const std::string saved = tz ? tz : "";
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  const std::int64_t t = 1700000000;  // 2023-11-14 22:13:20 UTC
  EXPECT_EQ(PaneInfoText(kSortNameAsc, 150000, t), "");
  EXPECT_EQ(PaneInfoText(kSortNameDesc, 150000, t), "");
  EXPECT_EQ(PaneInfoText(kSortSizeDesc, 150000, t), " 146KB");
  // 5000000 / 1024 / 1000 gives 4.88; dividing by 1024 twice would give about 4.77.
  EXPECT_EQ(PaneInfoText(kSortSizeAsc, 5000000, t), " 4.88MB");
  // Only the size's low 32 bits count: 4 GiB + 100 bytes shows 100 bytes.
  EXPECT_EQ(PaneInfoText(kSortSizeAsc, (std::uint64_t{1} << 32) + 100, t), " 100B");
  EXPECT_EQ(PaneInfoText(kSortDateDesc, 0, t), " 23/11/14 22:13");
  EXPECT_EQ(PaneInfoText(kSortDateAsc, 0, t), " 23/11/14 22:13");
  // The zone belongs to the whole process, so later tests would see UTC if it were not put back.
  if (tz) ::setenv("TZ", saved.c_str(), 1);
  else ::unsetenv("TZ");
  ::tzset();
}

TEST(FileSet, FormatFileSizeTable) {
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0B"}, {100, "100B"}, {150000, "146KB"}, {5000000, "4.88MB"}, {1024, "0.9KB"}, {2048, "1.9KB"},
  };
  for (auto& [bytes, text] : cases) EXPECT_EQ(FormatFileSize(bytes), text) << bytes;
}

TEST(FileSet, TypeNumbersPerTableAndExtensions) {
  struct Case {
    const char* ext;
    int preview, list, info;
  };
  const Case cases[] = {{"tvd", 0, 0, 0},   {"jwk", 10, 33, 10}, {"dwf", 13, 33, 33}, {"pdf", 33, 27, 27},
                        {"txt", 28, 33, 33}, {"emf", 21, 33, 33}, {"exe", 33, 29, 29}, {"TVD", 33, 33, 33},
                        {"fkx", 32, 32, 32}, {"zzz", 33, 33, 33}};
  // The same extension can have a different number in each table, and 33 is the answer for an
  // unknown one. "TVD" gets 33 everywhere because the lookup respects case, so callers must lower
  // the extension first, as FsExtensionNoDotLower does.
  for (const Case& c : cases) {
    EXPECT_EQ(GetFileType(c.ext, FileTypeTable::Preview), c.preview) << c.ext;
    EXPECT_EQ(GetFileType(c.ext, FileTypeTable::ListColumns), c.list) << c.ext;
    EXPECT_EQ(GetFileType(c.ext, FileTypeTable::Information), c.info) << c.ext;
  }
  EXPECT_EQ(FsExtensionNoDotLower("/a.b/Plan.TVD"), "tvd");
  // Neither a leading dot nor a dot in a folder name starts an extension.
  EXPECT_EQ(FsExtensionNoDotLower("/a.b/.profile"), "");
  EXPECT_EQ(FsExtensionNoDotLower("/a.b/noext"), "");
}

TEST(FileSet, FilterPatternsForEveryRowCountAndTheCustomHistory) {
  for (auto [pdf, skp, rows] : {std::tuple{false, false, 25}, {true, false, 26}, {true, true, 27}}) {
    ViewerSettings s = Rows(pdf, skp);
    ASSERT_EQ(s.typeCount, rows);
    s.typeRow = s.typeCount;
    EXPECT_EQ(PatternsOfFilter(s), (std::vector<std::string>{".*"}));
    s.typeRow = s.typeCount + 1;
    EXPECT_EQ(PatternsOfFilter(s).size(), static_cast<size_t>(rows));
    // Taking the first row out of the user's selection makes the next row's .pt the first pattern.
    s.types[0].included = 0;
    EXPECT_EQ(PatternsOfFilter(s).front(), ".pt");
    // In this mode the custom extension replaces the user's selection. A fixed row such as 6
    // ignores it and keeps its own pattern.
    s.optionExtMode = 1;
    s.customExt = "abc";
    EXPECT_EQ(PatternsOfFilter(s), (std::vector<std::string>{".abc"}));
    s.typeRow = 6;
    EXPECT_EQ(PatternsOfFilter(s), (std::vector<std::string>{".dxf"}));
  }
  ViewerSettings s = Rows(false, false);
  std::string e = "DWG";
  AddRecentCustomExt(s, e);
  // The caller's string is lowered in place, yet dwg does not enter the history, unlike the
  // made-up names below.
  EXPECT_EQ(e, "dwg");
  EXPECT_TRUE(s.optionExt.empty());
  for (int i = 0; i < 12; ++i) {
    std::string x = "E" + std::to_string(i);
    AddRecentCustomExt(s, x);
  }
  std::string again = "e5";
  AddRecentCustomExt(s, again);
  // Twelve additions leave the ten latest, e11 down to e2. Adding e5 again moves it to the front
  // without a second copy.
  ASSERT_EQ(s.optionExt.size(), 10u);
  EXPECT_EQ(s.optionExt[0], "e5");
  EXPECT_EQ(s.optionExt[1], "e11");
  EXPECT_EQ(std::count(s.optionExt.begin(), s.optionExt.end(), "e5"), 1);
}

}  // namespace
}  // namespace lm
