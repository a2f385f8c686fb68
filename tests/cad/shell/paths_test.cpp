// Path helpers, display paths, histories and the file dialog's logic.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>

#include "cad/shell/settings/app_settings.h"
#include "cad/shell/settings/file_dialog.h"
#include "cad/shell/settings/fs_paths.h"
#include "shell_test_util.h"

using namespace shelltest;

TEST(FsPaths, Helpers) {
  struct JoinCase {
    const char* base;
    const char* part;
    const char* want;
  };
  const JoinCase joins[] = {{"/a", "b.tvd", "/a/b.tvd"},
                            {"/a/", "b", "/a/b"},
                            {"/a", "/b", "/a/b"},
                            {"", "b", "b"},
                            {"/a", "", "/a"},
                            {"/", "x", "/x"}};
  for (const JoinCase& c : joins)
    EXPECT_EQ(tv::FsJoinPath(c.base, c.part), c.want) << c.base << " + " << c.part;

  struct ExtCase {
    const char* path;
    int skip;
    const char* want;
  };
  const ExtCase exts[] = {{"/d/FILE.TVD", 1, "tvd"}, {"/d/FILE.TVD", 0, ".tvd"},
                          {"/d.x/file", 1, ""},      {"", 1, ""},
                          {"/d/a.b.DxF", 1, "dxf"},  {"/d/a.", 1, ""}};
  for (const ExtCase& c : exts) EXPECT_EQ(tv::FsExtensionLower(c.path, c.skip), c.want) << c.path;

  EXPECT_EQ(tv::FsReplaceExtension("/d/a.jww", ".tvd"), "/d/a.tvd");
  EXPECT_EQ(tv::FsReplaceExtension("/d.x/a", ".tvd"), "/d.x/a.tvd");
  EXPECT_EQ(tv::FsRemoveExtension("/d/a.b.c"), "/d/a.b");
  std::string title, ext;
  tv::FsSplitNameExt(title, &ext, "/d/Plan.A.JWW");
  EXPECT_EQ(title, "Plan.A");
  EXPECT_EQ(ext, ".jww");
  tv::FsSplitNameExt(title, nullptr, "noext");
  EXPECT_EQ(title, "noext");
  EXPECT_EQ(tv::FsFileNameOf("/d/e/f.tvd"), "f.tvd");
  EXPECT_EQ(tv::FsFileNameOf("/d/e/"), "");

  struct FolderCase {
    const char* path;
    const char* want;
    bool removed;
  };
  const FolderCase folders[] = {{"/d/e/f.tvd", "/d/e", true},
                                {"/f.tvd", "/", true},
                                {"f.tvd", "", true},
                                {"/", "/", false},
                                {"/d/e/", "/d", true}};
  for (const FolderCase& c : folders) {
    std::string out;
    EXPECT_EQ(tv::FsFolderOf(c.path, out), c.removed) << c.path;
    EXPECT_EQ(out, c.want) << c.path;
  }
  EXPECT_EQ(tv::FsReplaceFileName("/d/e/f.tvd", "g.dxf"), "/d/e/g.dxf");

  for (const char* e : {"tvd", "sfc", "p21", "dxf", "jwc", "dwg"})
    EXPECT_TRUE(tv::FsIsDrawingSaveExtension(e)) << e;
  for (const char* e : {"TVD", "jww", "tvt", ".tvd", ""})
    EXPECT_FALSE(tv::FsIsDrawingSaveExtension(e)) << e;
}

TEST(FsPaths, DeleteFolderContents) {
  TempFolder tmp;
  fs::create_directories(tmp.Path() / "run/sub/deeper");
  for (const char* f : {"run/a", "run/sub/b", "run/sub/deeper/c"})
    std::ofstream(tmp.Path() / f) << "x";
  tv::FsDeleteFolderContents(tmp.Str("run/"), false);
  EXPECT_FALSE(fs::exists(tmp.Path() / "run/a"));
  EXPECT_TRUE(fs::exists(tmp.Path() / "run/sub/b"));
  tv::FsDeleteFolderContents(tmp.Str("run"), true);
  EXPECT_FALSE(fs::exists(tmp.Path() / "run"));
  tv::FsDeleteFolderContents(tmp.Str("missing"), true);  // nothing to do, no failure
}

TEST(FsPaths, SpecialFoldersFollowXdg) {
  TempFolder tmp;
  ScopedEnv home("HOME", tmp.Str("home").c_str());
  ScopedEnv data("XDG_DATA_HOME", nullptr);
  ScopedEnv config("XDG_CONFIG_HOME", tmp.Str("cfg").c_str());
  EXPECT_EQ(tv::FsSpecialFolderPath(tv::SpecialFolder::LocalAppData), tmp.Str("home/.local/share"));
  EXPECT_EQ(tv::FsSpecialFolderPath(tv::SpecialFolder::Documents), tmp.Str("home/Documents"));
  EXPECT_EQ(tv::FsSpecialFolderPath(tv::SpecialFolder::Profile), tmp.Str("home"));
  fs::create_directories(tmp.Path() / "cfg");
  std::ofstream(tmp.Path() / "cfg/user-dirs.dirs")
      << "# written by "
         "xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/デスクトップ\"\nXDG_DOCUMENTS_DIR=\"$HOME/"
         "\"\n";
  EXPECT_EQ(tv::FsSpecialFolderPath(tv::SpecialFolder::Desktop), tmp.Str("home/デスクトップ"));
  EXPECT_EQ(tv::FsSpecialFolderPath(tv::SpecialFolder::Documents), tmp.Str("home/Documents"));
  ScopedEnv noHome("HOME", nullptr);
  EXPECT_EQ(tv::FsSpecialFolderPath(tv::SpecialFolder::Desktop), "");
}

TEST(FsPaths, ChooseExistingFolder) {
  TempFolder tmp;
  fs::create_directories(tmp.Path() / "net");
  fs::create_directories(tmp.Path() / "local");
  const std::string net = tmp.Str("net");
  auto isNetwork = [&](const std::string& f) { return f.rfind(net, 0) == 0; };
  struct Case {
    std::vector<std::string> list;
    std::string want;
  };
  const Case cases[] = {
      {{net, tmp.Str("local")}, net},  // a network folder first: taken
      {{tmp.Str("gone"), net}, tmp.Str()},  // missing local: its parent
      {{net + "/missing", tmp.Str("local")}, tmp.Str("local")},  // missing network: skipped
      {{"", tmp.Str("local/x/y")}, tmp.Str("local")},  // two levels below an existing one
      {{"relative/none"}, "/"},
      {{}, "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(tv::FsChooseExistingFolder(c.list, isNetwork), c.want);
  // The same network folder second in the list is skipped.
  EXPECT_EQ(tv::FsChooseExistingFolder({"relative/none", net}, isNetwork), "/");
  EXPECT_TRUE(tv::FsIsNetworkFolder("//server/share"));
  EXPECT_FALSE(tv::FsIsNetworkFolder(tmp.Str()));
}

TEST(Histories, DisplayPathsAndHistories) {
  TempFolder tmp;
  cw::Profile profile("Tevara7", tmp.Path());
  FakeHost host;
  host.folders = {{"/home/u/.local/share", "LOCAL_APPDATA"},
                  {"/home/u/Documents", "Documents"},
                  {"", ""},
                  {"/home/u", "u"}};
  tv::DrawAppSettings app(profile, host);
  app.LoadSaveSettings(0);
  struct Case {
    const char* path;
    const char* shown;
  };
  const Case cases[] = {
      {"/home/u/.local/share/CW/x.tvd", "LOCAL_APPDATA/CW/x.tvd"},
      {"/home/u/Documents/a.tvd", "Documents/a.tvd"},
      {"/home/u/b.tvd", "u/b.tvd"},
      {"/home/u2/b.tvd", "/home/u2/b.tvd"},  // not inside the folder
      {"/mnt/home/u/b.tvd", "/mnt/home/u/b.tvd"},  // only at the start
      {"/home/u", "u"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app.DisplayPath(c.path), c.shown);
    std::string text = c.shown;
    app.ExpandDisplayPath(text);
    EXPECT_EQ(text, c.path);
  }

  // Drawing folders: at most ten, newest first, saved at once.
  for (int i = 0; i < 11; ++i) app.AddDrawingFolder("/f" + std::to_string(i));
  auto& tvd = app.values.folder.tvd;
  ASSERT_EQ(tvd.size(), 10u);
  EXPECT_EQ(tvd.front(), "/f10");
  EXPECT_EQ(tvd.back(), "/f1");
  app.AddDrawingFolder("/f5");
  EXPECT_EQ(tvd.size(), 10u);
  EXPECT_EQ(tvd[0], "/f5");
  EXPECT_EQ(tvd[9], "/f1");
  app.AddDrawingFolder("");
  EXPECT_EQ(tvd[0], "/f5");
  cw::Profile reread("Tevara7", tmp.Path());
  EXPECT_EQ(reread.GetString("Folder", "tvd#0"), "/f5");
  EXPECT_EQ(reread.GetString("Folder", "tvd#9"), "/f1");

  // Typed words: at most 20, newest first, no duplicates.
  auto& words = app.values.papers.Word;
  app.AddTypedHistory("a");
  app.AddTypedHistory("a");
  app.AddTypedHistory("");
  EXPECT_EQ(words, std::vector<std::string>{"a"});
  for (int i = 0; i < 20; ++i) app.AddTypedHistory("w" + std::to_string(i));
  EXPECT_EQ(words.size(), 20u);
  EXPECT_EQ(words.front(), "w19");
  EXPECT_EQ(words.back(), "w0");  // "a" dropped
  struct Combo {
    std::vector<std::string> items;
    void AddString(const std::string& s) { items.push_back(s); }
  } combo;
  EXPECT_EQ(app.FillTypedHistoryCombo(combo), 20);
  EXPECT_EQ(combo.items.front(), "w19");
}

namespace {

// A dialog that answers from a script and records what it was shown.
class ScriptedDialog : public tv::FileDialogUi {
 public:
  std::deque<tv::FileDialogResult> answers;
  std::vector<tv::FileDialogSetup> shown;
  tv::FileDialogResult Run(const tv::FileDialogSetup& setup) override {
    shown.push_back(setup);
    tv::FileDialogResult r = answers.front();
    answers.pop_front();
    return r;
  }
};

tv::FileDialogResult Ok(const std::string& path, int filter, const std::string& folder) {
  tv::FileDialogResult r;
  r.outcome = tv::FileDialogResult::Ok;
  r.path = path;
  r.selectedFilter = filter;
  r.currentFolder = folder;
  return r;
}

}  // namespace

TEST(FileDialog, FiltersRememberedRowsAndFolderHistory) {
  TempFolder tmp;
  cw::Profile profile("Tevara7", tmp.Path() / "cfg");
  FakeHost host;
  tv::DrawAppSettings app(profile, host);
  fs::create_directories(tmp.Path() / "d1");
  fs::create_directories(tmp.Path() / "d2");
  app.values.folder.tvd = {tmp.Str("missing"), tmp.Str("d1")};
  tv::FileDialogState state;
  ScriptedDialog ui;

  // Save without a DWG converter: six drawing rows, then all files; the
  // template row is picked (position 6, table row 6).
  state.saveMode = 0;
  std::string path = "/x.tvd";  // in the root folder: not split
  ui.answers.push_back(Ok(tmp.Str("d2/p.tvt"), 6, tmp.Str("d2")));
  ASSERT_TRUE(tv::PromptFileName(app, state, ui, path, "保存", 0, false));
  const tv::FileDialogSetup& s1 = ui.shown.back();
  ASSERT_EQ(s1.filters.size(), 7u);
  EXPECT_EQ(s1.filters[3].first, "ASCII DXF (*.dxf)");
  EXPECT_EQ(s1.filters[5].second, "*.tvt");
  EXPECT_EQ(s1.filters[6].first, tv::kAllFilesText);
  EXPECT_EQ(s1.selectedFilter, 1);
  EXPECT_EQ(s1.defaultExt, "tvd");
  EXPECT_EQ(s1.initialFolder, tmp.Str());  // nearest existing parent of the first folder
  EXPECT_EQ(s1.fileName, "/x.tvd");
  EXPECT_EQ(path, tmp.Str("d2/p.tvt"));
  EXPECT_EQ(state.saveDrawingRow, 6);
  EXPECT_FALSE(state.lastDialogOpened);
  EXPECT_EQ(app.values.folder.tvd.front(), tmp.Str("d2"));
  EXPECT_EQ(profile.GetString("Folder", "tvd#0"), tmp.Str("d2"));

  // With a converter the template row is at position 7 and still selected.
  state.dwgConverterFound = true;
  state.dxfBinary = true;
  ui.answers.push_back(Ok(tmp.Str("d2/q.tvd"), 8, tmp.Str("d2")));  // all files: nothing remembered
  ASSERT_TRUE(tv::PromptFileName(app, state, ui, path, "保存", 0, false));
  const tv::FileDialogSetup& s2 = ui.shown.back();
  EXPECT_EQ(s2.filters.size(), 8u);
  EXPECT_EQ(s2.filters[3].first, "Binary DXF (*.dxf)");
  EXPECT_EQ(s2.selectedFilter, 7);
  EXPECT_EQ(s2.defaultExt, "tvt");
  EXPECT_EQ(s2.initialFolder, tmp.Str("d2"));
  EXPECT_EQ(s2.fileName, "p.tvt");
  EXPECT_EQ(state.saveDrawingRow, 6);

  // Opening: a pick from the folder history shows the dialog again there
  // with the typed name; then cancel changes nothing.
  state.openRow = 1;
  tv::FileDialogResult pick;
  pick.outcome = tv::FileDialogResult::FolderPicked;
  pick.pickedFolder = tmp.Str("d1");
  pick.typedName = "typed";
  ui.answers.push_back(pick);
  ui.answers.push_back(tv::FileDialogResult{});
  size_t before = ui.shown.size();
  std::string openPath;
  EXPECT_FALSE(tv::PromptFileName(app, state, ui, openPath, "開く", 0, true));
  ASSERT_EQ(ui.shown.size(), before + 2);
  EXPECT_EQ(ui.shown[before].defaultExt, "sfc");
  EXPECT_EQ(ui.shown[before].selectedFilter, 2);
  EXPECT_EQ(ui.shown[before + 1].initialFolder, tmp.Str("d1"));
  EXPECT_EQ(ui.shown[before + 1].fileName, "typed");
  EXPECT_EQ(app.values.folder.tvd.front(), tmp.Str("d1"));  // moved to the front
  EXPECT_EQ(state.openRow, 1);
  EXPECT_TRUE(openPath.empty());
  EXPECT_TRUE(state.lastDialogOpened);

  // Pocket mode and the viewer format remember nothing.
  state.pocketMode = true;
  ui.answers.push_back(Ok(tmp.Str("d1/a.fkx"), 1, tmp.Str("d1")));
  EXPECT_TRUE(tv::PromptFileName(app, state, ui, openPath, "開く", 0, true));
  EXPECT_EQ(ui.shown.back().filters.size(), 2u);
  EXPECT_EQ(ui.shown.back().selectedFilter, 0);
  EXPECT_EQ(state.openRow, 1);
  state.saveMode = 2;
  ui.answers.push_back(Ok(tmp.Str("d1/a.nvd"), 1, tmp.Str("d1")));
  EXPECT_TRUE(tv::PromptFileName(app, state, ui, openPath, "保存", 0, false));
  EXPECT_EQ(ui.shown.back().defaultExt, "nvd");
  EXPECT_EQ(state.viewerRow, 0);
  state.saveMode = 1;
  state.exportRow = 6;
  ui.answers.push_back(Ok(tmp.Str("d1/a.pdf"), 1, tmp.Str("d1")));
  EXPECT_TRUE(tv::PromptFileName(app, state, ui, openPath, "保存", 0, false));
  EXPECT_EQ(ui.shown.back().defaultExt, "htm");
  EXPECT_EQ(state.exportRow, 0);
}
