// Rules of the browser's folder and file-name commands.
#include "browser/core/browser_cmds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cad/formats/print_files.h"
#include "platform/temp_dir.h"

namespace lm {
namespace {

namespace fs = std::filesystem;

TEST(BrowserCmds, FavouritesAddOnceAndStopAtSixteen) {
  std::vector<std::string> favs;
  EXPECT_EQ(AddFavoriteFolder(favs, "/data/plans/"), FavoriteAdd::Added);
  EXPECT_EQ(AddFavoriteFolder(favs, "/data/plans/"), FavoriteAdd::AlreadyThere);
  // Paths compare equal with or without the closing slash, so "/data/plans" meets the entry stored
  // as "/data/plans/".
  EXPECT_EQ(AddFavoriteFolder(favs, "/data/plans"), FavoriteAdd::AlreadyThere);
  EXPECT_EQ(favs.size(), 1u);
  // The loop starts at 1 because one folder is already stored: "/f1/" to "/f15/" bring the list to
  // its limit of 16.
  for (int i = 1; i < kMaxFavorites; ++i) AddFavoriteFolder(favs, "/f" + std::to_string(i) + "/");
  EXPECT_EQ(favs.size(), 16u);
  EXPECT_EQ(AddFavoriteFolder(favs, "/more/"), FavoriteAdd::Full);
  // The list is full here, yet an empty path gives Refused and not Full, so the check for an empty
  // path has to come first.
  EXPECT_EQ(AddFavoriteFolder(favs, ""), FavoriteAdd::Refused);
}

TEST(BrowserCmds, MissingFolderEntryIsRemoved) {
  std::vector<std::string> list = {"/a/", "/gone/", "/c/"};
  auto exists = [](const std::string& f) { return f != "/gone/"; };
  EXPECT_EQ(TakeFolderEntry(list, 0, exists), std::optional<std::string>("/a/"));
  // A folder that no longer exists gives no value and is also erased from the list, so index 1
  // means "/c/" afterwards. Indexes taken before the call may no longer fit.
  EXPECT_EQ(TakeFolderEntry(list, 1, exists), std::nullopt);
  EXPECT_EQ(list, (std::vector<std::string>{"/a/", "/c/"}));
  EXPECT_EQ(TakeFolderEntry(list, 5, exists), std::nullopt);
  EXPECT_EQ(list.size(), 2u);
  ClearHistoryKeepFirst(list);
  EXPECT_EQ(list, (std::vector<std::string>{"/a/"}));
}

TEST(BrowserCmds, CopyNamesDescendingWithSingleBlanks) {
  // The input ascends and the text runs the other way, with one blank between names. The blank
  // inside "b c.dxf" is neither quoted nor escaped, so a blank alone does not mark the end of a
  // name.
  EXPECT_EQ(CopyNamesText({"/d/a.tvd", "/d/b c.dxf", "/d/z.jww"}), "/d/z.jww /d/b c.dxf /d/a.tvd");
  EXPECT_EQ(CopyNamesText({"/d/a.tvd"}), "/d/a.tvd");
  EXPECT_EQ(CopyNamesText({}), "");
}

TEST(BrowserCmds, ExportedNamesReadBackAsPrintList) {
  cw::TempDir dir;
  dir.Create("BCX");
  std::vector<std::string> paths;
  // The files must really exist, because the reader below is given a check that looks up each path
  // on disk.
  for (const char* n : {"a.tvd", "b.jww", "c.dxf"}) {
    paths.push_back((dir.Path() / n).string());
    std::ofstream(paths.back()) << "x";
  }
  const std::string text = ExportNamesText(paths);
  EXPECT_EQ(text.find("\r\n\r\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  const tv::PrintList list = tv::ParseTvn(text, [](const std::string& p) { return fs::exists(p); });
  ASSERT_EQ(list.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(list[i].path, paths[i]);
    EXPECT_EQ(list[i].checked, 1);
  }
}

TEST(BrowserCmds, RenameTargets) {
  // Without a typed extension the old one is added, so "plan2" becomes "plan2.tvd"; a typed one is
  // kept. The dot that opens ".hidden" starts no extension, so "shown" gets nothing added.
  // Unchanged still fills in the full name.
  struct Case { const char* old; const char* typed; RenameCheck want; const char* name; } cases[] = {
      {"plan.tvd", "plan2", RenameCheck::Ok, "plan2.tvd"},
      {"plan.tvd", "plan2.dxf", RenameCheck::Ok, "plan2.dxf"},
      {"plan.tvd", "plan", RenameCheck::Unchanged, "plan.tvd"},
      {"plan.tvd", "a/b", RenameCheck::Refused, ""},
      {"plan.tvd", ".", RenameCheck::Refused, ""},
      {"plan.tvd", "..", RenameCheck::Refused, ""},
      {"plan.tvd", "", RenameCheck::Refused, ""},
      {".hidden", "shown", RenameCheck::Ok, "shown"},
      {"noext", "other", RenameCheck::Ok, "other"},
  };
  for (const auto& c : cases) {
    std::string name;
    EXPECT_EQ(RenameTarget(c.old, c.typed, name), c.want) << c.old << " -> " << c.typed;
    if (c.want != RenameCheck::Refused) {
      EXPECT_EQ(name, c.name) << c.old << " -> " << c.typed;
    }
  }
  std::string stem, ext;
  SplitRenameName("a.b.tvd", stem, ext);
  EXPECT_EQ(stem, "a.b");
  EXPECT_EQ(ext, ".tvd");
}

TEST(BrowserCmds, SendToEntriesByKindNotByDot) {
  cw::TempDir dir;
  dir.Create("BCS");
  const fs::path to = dir.Path() / "SendTo";
  fs::create_directories(to);
  fs::create_directories(dir.Path() / "out.v2");
  // A folder link whose name has a dot before "exe".
  fs::create_symlink(dir.Path() / "out.v2", to / "Backup.exe folder");
  std::ofstream(to / "viewer.app.desktop") << "[Desktop Entry]\nName=Viewer\nExec=\"/usr/bin/my view\" --open %F\n";
  std::ofstream(to / "broken.desktop") << "[Desktop Entry]\nName=NoExec\n";
  std::ofstream(to / "notes.txt") << "x";
  auto list = ListSendTo(to.string());
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].kind, SendToEntry::Folder);
  EXPECT_EQ(list[0].name, "Backup.exe folder");
  EXPECT_EQ(list[0].target, fs::canonical(dir.Path() / "out.v2").string());
  EXPECT_EQ(list[1].kind, SendToEntry::Program);
  EXPECT_EQ(list[1].name, "Viewer");
  // The quoted program path stays one argument in spite of its blank, and %F is replaced by the
  // selected files, one argument per file.
  EXPECT_EQ(ExecArguments(list[1].exec, {"/a b.tvd", "/c.dxf"}),
            (std::vector<std::string>{"/usr/bin/my view", "--open", "/a b.tvd", "/c.dxf"}));
  // %f takes the first file alone and %i vanishes. A command with no file code, as in the next
  // check, gets the files appended.
  EXPECT_EQ(ExecArguments({"prog", "%f", "%i"}, {"/x", "/y"}), (std::vector<std::string>{"prog", "/x"}));
  EXPECT_EQ(ExecArguments({"prog"}, {"/x", "/y"}), (std::vector<std::string>{"prog", "/x", "/y"}));
}

TEST(BrowserCmds, SendToListsAtMostFiftyOne) {
  cw::TempDir dir;
  dir.Create("BCT");
  // Reading a folder gives no fixed order, so the names must be sorted before the list is cut: e00
  // to e50 are 51 entries. Without a Name key, the file name without ".desktop" is shown.
  for (int i = 0; i < 60; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "e%02d.desktop", i);
    std::ofstream(dir.Path() / name) << "[Desktop Entry]\nExec=true\n";
  }
  auto list = ListSendTo(dir.Path().string());
  ASSERT_EQ(static_cast<int>(list.size()), kMaxSendTo);
  EXPECT_EQ(list.front().name, "e00");
  EXPECT_EQ(list.back().name, "e50");
}

}  // namespace
}  // namespace lm
