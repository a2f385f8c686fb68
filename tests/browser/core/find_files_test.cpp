/*
 * Tries the folder search, the drawing search and the refinement of its results on one small tree
 * made for each test. The tree holds drawings with summaries or memos, plus cases that must not
 * match: a hidden file, a folder named like a drawing and a link back to the root. Both searches
 * and the refinement take a stop callback and return false when it ended them early. Found paths
 * then become rows, which can be sorted and shown with details.
 */
#include "browser/core/find_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "cad/model/doc_summary.h"
#include "platform/compound_file.h"
#include "platform/temp_dir.h"

namespace lm {
namespace {
namespace fs = std::filesystem;

void Write(const fs::path& p, const std::string& bytes) {
  // Parent folders are made on the way, so SetUp can name nested paths directly.
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// A native drawing with a summary.
void WriteTvd(const fs::path& p, const std::string& title, const std::string& keywords) {
  fs::create_directories(p.parent_path());
  cw::CompoundWriter w;
  ASSERT_TRUE(w.Create(p));
  std::string contents = "[Tevara]";
  contents += {char(8), char(1), 0, 0};
  ASSERT_TRUE(w.WriteStream("Contents", contents.data(), contents.size()));
  tv::CDocSummaryProps s;
  s.SetTitle(title);
  s.SetSubject("sub");
  s.SetAuthor("me");
  s.SetKeywords(keywords);
  s.SetComments("note");
  s.AddSection(cw::kFmtidSummaryInformation);
  ASSERT_EQ(s.WriteToStorage(&w), 1);
  ASSERT_TRUE(w.Commit());
}

// A JWW header of a version (230 = "2.30") with a two-line memo.
void WriteJww(const fs::path& p, int version, const std::string& memo) {
  std::string b = "JwwData.";
  // Low byte first: 230 is E6 00 and 700 is BC 02. The memo length takes a single byte, so a memo
  // has to stay below 256 bytes.
  b += {char(version & 0xFF), char(version >> 8), 0, 0};
  b += char(memo.size());
  b += memo;
  Write(p, b);
}

// Cuts off the temporary root and sorts, so expectations depend neither on its name nor on the
// order in which the disk lists entries.
std::vector<std::string> Rel(const fs::path& root, std::vector<std::string> v) {
  for (auto& s : v) s = fs::relative(s, root).string();
  std::sort(v.begin(), v.end());
  return v;
}

class FindFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t.Create("lmfind"));
    root = t.Path().string();
    WriteTvd(t.Path() / "a/plan.tvd", "Floor", "kw");
    WriteTvd(t.Path() / "a/b/Elev.TVD", "Elevation", "other");
    Write(t.Path() / "c/only.tvd/x.txt", "a folder named like a drawing");
    Write(t.Path() / "d/.hidden.tvd", "hidden");
    Write(t.Path() / "e/readme.txt", "text");
    WriteJww(t.Path() / "j/new.jww", 230, "Title\r\nSub");
    WriteJww(t.Path() / "j/old.jww", 700, "Other\r\nSub");
    // Following this link would lead to a/loop/a/loop and so on without end.
    fs::create_directory_symlink(t.Path(), t.Path() / "a/loop");
  }
  cw::TempDir t;
  std::string root;
};

TEST_F(FindFiles, FolderSearchListsOnlyFoldersDirectlyHoldingVisibleMatches) {
  struct Case {
    std::string ext;
    bool hidden;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"tvd", false, {"a", "a/b"}},
      {"TVD", true, {"a", "a/b", "d"}},
      {"*", false, {"a", "a/b", "c/only.tvd", "e", "j"}},
      {"jw?", false, {"j"}},
      {"dxf", false, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> found;
    // The root itself is missing from every result because it holds folders but no files.
    // c/only.tvd is listed for "*" through its x.txt, but not for "tvd", and d appears just when
    // hidden files count.
    EXPECT_TRUE(FindFolders(root, c.ext, c.hidden, {}, {}, found)) << c.ext;
    EXPECT_EQ(Rel(t.Path(), found), c.want) << c.ext;
  }
}

TEST_F(FindFiles, StopKeepsWhatWasFoundAndLoopsEnd) {
  // Stop after a number of entries: the result is a prefix of the full
  // walk's and the walk reports the stop.
  std::vector<std::string> all;
  ASSERT_TRUE(FindFolders(root, "*", false, {}, {}, all));
  for (int limit : {1, 5, 9}) {
    int n = 0;
    std::vector<std::string> part;
    // The callback counts its calls and asks to stop from call limit + 1 on.
    bool done = FindFolders(root, "*", false, [&] { return ++n > limit; }, {}, part);
    EXPECT_FALSE(done);
    ASSERT_LE(part.size(), all.size());
    // The size check before is needed, as this form of std::equal reads as many elements from all
    // as part has. Both walks see the same unchanged tree, so their order can be compared.
    EXPECT_TRUE(std::equal(part.begin(), part.end(), all.begin()));
  }
  // A place that does not exist gives nothing.
  std::vector<std::string> none;
  EXPECT_TRUE(FindFolders(root + "/missing", "tvd", false, {}, {}, none));
  EXPECT_TRUE(none.empty());
}

TEST_F(FindFiles, DrawingSearchByNameTextAndSubfolders) {
  struct Case {
    int format;
    bool sub;
    std::string name, text;
    int item;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {kFindTvd, true, "", "", 0, {"a/b/Elev.TVD", "a/plan.tvd"}},
      {kFindTvd, false, "", "", 0, {}},
      {kFindTvd, true, "elev", "", 0, {"a/b/Elev.TVD"}},
      {kFindTvd, true, "", "floor", 0, {"a/plan.tvd"}},
      {kFindTvd, true, "", "kw", 3, {"a/plan.tvd"}},
      {kFindTvd, true, "", "kw", 0, {}},
      {kFindJww, true, "", "title", 0, {"j/new.jww"}},
      {kFindJww, true, "", "sub", 1, {"j/new.jww", "j/old.jww"}},
      {kFindJww, true, "", "sub", 4, {}},
  };
  for (const Case& c : cases) {
    FindCriteria fc;
    fc.format = c.format;
    fc.subfolders = c.sub;
    fc.namePart = c.name;
    fc.text = c.text;
    fc.item = c.item;
    std::vector<std::string> paths;
    EXPECT_TRUE(SearchDrawings(root, fc, {}, {}, paths));
    // Item 0 is the title and item 3 the keywords, so "kw" matches under 3 but not under 0. For a
    // JWW file items 0 and 1 are the two memo lines and item 4 finds nothing. Names and texts
    // match in any case, "floor" finding "Floor".
    EXPECT_EQ(Rel(t.Path(), paths), c.want) << c.name << "|" << c.text;
  }
  // Without subfolders only the place itself is examined.
  FindCriteria fc;
  fc.format = kFindJww;
  std::vector<std::string> paths;
  SearchDrawings(root + "/j", fc, {}, {}, paths);
  EXPECT_EQ(paths.size(), 2u);
}

TEST_F(FindFiles, RefineKeepsOrNarrowsAndStopKeepsUnvisited) {
  FindCriteria all;
  all.subfolders = true;
  std::vector<std::string> paths;
  SearchDrawings(root, all, {}, {}, paths);
  paths.push_back(root + "/j/new.jww");  // a refinement reads each file by its own type
  const auto before = paths;
  FindCriteria empty;
  // Criteria without name or text leave the list as it is.
  EXPECT_TRUE(RefineDrawings(paths, empty, {}));
  EXPECT_EQ(paths, before);

  FindCriteria byText;
  byText.text = "title";
  byText.item = 0;
  EXPECT_TRUE(RefineDrawings(paths, byText, {}));
  EXPECT_EQ(Rel(t.Path(), paths), std::vector<std::string>{"j/new.jww"});

  FindCriteria nothing;
  nothing.namePart = "zzz";
  paths = before;
  int n = 0;
  // The first call lets one file be examined and dropped, the second stops. Paths not yet visited
  // must stay, since nothing is known about them.
  EXPECT_FALSE(RefineDrawings(paths, nothing, [&] { return ++n > 1; }));
  EXPECT_EQ(paths.size(), before.size() - 1);  // the last one visited went, the others stay
  EXPECT_TRUE(RefineDrawings(paths, nothing, {}));
  EXPECT_TRUE(paths.empty());
}

TEST_F(FindFiles, RowsSortAndInformation) {
  std::vector<std::string> paths = {root + "/j/new.jww", root + "/j/old.jww", root + "/a/plan.tvd",
                                    root + "/gone.jww"};
  ::utimensat(AT_FDCWD, paths[0].c_str(), nullptr, 0);
  auto rows = FoundRows(paths);
  ASSERT_EQ(rows.size(), 3u);  // the vanished file has no row
  EXPECT_EQ(rows[0].folder, root + "/j/");
  // The file was touched just now, so only the length is predictable: 19 characters, as in
  // 2023/11/14 22:13:20.
  EXPECT_EQ(rows[0].modified.size(), 19u);
  SortFoundRows(rows, 0, true);
  EXPECT_EQ(rows[0].name, "new.jww");
  SortFoundRows(rows, 0, false);
  EXPECT_EQ(rows[0].name, "plan.tvd");

  auto byName = [&](const std::string& n) {
    // The result of find_if is dereferenced directly, so the name must be among the rows.
    return *std::find_if(rows.begin(), rows.end(), [&](const FoundRow& r) { return r.name == n; });
  };
  FoundInfo info = FoundFileInfo(byName("new.jww"), true);
  // Needs both the flag and a version that can be opened: 2.30 passes, the 7.00 of old.jww does
  // not, and without the flag new.jww fails too.
  EXPECT_TRUE(info.opensInCad);
  // Three general rows come before the format's own texts: two memo lines make 5, and the five
  // summary fields of a native drawing make 8.
  ASSERT_EQ(info.rows.size(), 5u);
  EXPECT_EQ(info.rows[0].second, "new.jww /2.30");
  EXPECT_EQ(info.rows[3].second, "Title");
  EXPECT_FALSE(FoundFileInfo(byName("old.jww"), true).opensInCad);
  EXPECT_FALSE(FoundFileInfo(byName("new.jww"), false).opensInCad);
  info = FoundFileInfo(byName("plan.tvd"), true);
  ASSERT_EQ(info.rows.size(), 8u);
  EXPECT_EQ(info.rows[7].second, "note");
}

TEST(FindFilesTable, ItemCountsAndPlaces) {
  EXPECT_EQ(FindItemCount(kFindTvd), 5);
  EXPECT_EQ(FindItemCount(kFindWsn), 3);
  EXPECT_EQ(FindItemCount(kFindQnz), 3);
  EXPECT_EQ(FindItemCount(kFindJww), 2);
  EXPECT_EQ(FindItemCount(kFindJwc), 2);
  // Outer blanks and trailing slashes go, but the root keeps its single slash and a blank entry
  // becomes empty.
  EXPECT_EQ(NormalizePlace("  /a/b//  "), "/a/b");
  EXPECT_EQ(NormalizePlace("/"), "/");
  EXPECT_EQ(NormalizePlace("   "), "");
  EXPECT_TRUE(NameMatchesExtension("A.TvD", "tvd"));
  // The whole extension has to match, not just its beginning.
  EXPECT_FALSE(NameMatchesExtension("a.tvdx", "tvd"));
  EXPECT_TRUE(NameMatchesExtension("noext", "*"));
}

}  // namespace
}  // namespace lm
