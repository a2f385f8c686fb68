// Recent-file lists, their menus and their commands.
#include <gtest/gtest.h>

#include <fstream>

#include "cad/shell/settings/app_settings.h"
#include "cad/shell/settings/recent_files.h"
#include "shell_test_util.h"

using namespace shelltest;

namespace {

class FakeMenu : public tv::RecentMenu {
 public:
  struct Item {
    int id;
    std::string text;
    bool enabled = true;
  };
  std::vector<Item> items;
  int ItemCount() const override { return static_cast<int>(items.size()); }
  int ItemId(int pos) const override { return items[static_cast<size_t>(pos)].id; }
  std::string ItemText(int pos) const override { return items[static_cast<size_t>(pos)].text; }
  void InsertItem(int pos, int id, const std::string& text) override {
    items.insert(items.begin() + pos, Item{id, text});
  }
  void RemoveItem(int pos) override { items.erase(items.begin() + pos); }
  void SetItemText(int pos, const std::string& text) override {
    items[static_cast<size_t>(pos)].text = text;
  }
  void EnableItem(int pos, bool e) override { items[static_cast<size_t>(pos)].enabled = e; }
};

class FakeCommandHost : public tv::RecentCommandHost {
 public:
  std::vector<std::string> log;
  bool openOk = true;
  bool cancelled = false;  // the save question of the drawing on screen cancelled
  bool OpenCancelled() override { return cancelled; }
  bool FileExists(const std::string& p) override { return p.find("missing") == std::string::npos; }
  void EndRunningCommand() override { log.push_back("end"); }
  bool OpenDrawing(const std::string& p) override {
    log.push_back("open " + p);
    return openOk;
  }
  void FileNew() override { log.push_back("new"); }
  void FileNewWithTemplate(const std::string& p) override { log.push_back("template " + p); }
  void ShowMessage(int id) override { log.push_back("msg " + std::to_string(id)); }
  void RunLauncher(int first, const std::string& p) override {
    log.push_back("run " + std::to_string(first) + " " + p);
  }
  void SendToOwner(int c) override { log.push_back("owner " + std::to_string(c)); }
  void CloseOwner() override { log.push_back("close owner"); }
  void LoadDxfSettings(const std::string& p) override { log.push_back("dxf " + p); }
  void PostToMainWindow(int c) override { log.push_back("post " + std::to_string(c)); }
};

}  // namespace

TEST(RecentFiles, ListAddRemoveAndProfile) {
  TempFolder tmp;
  cw::Profile profile("Tevara7", tmp.Path());
  tv::RecentFileList list(tv::kRecentTemplateFirst, "Template List", 3);
  list.Add("/a");
  list.Add("/b");
  list.Add("/c");
  list.Add("/b");  // moves up
  EXPECT_EQ(list[0], "/b");
  EXPECT_EQ(list[1], "/c");
  EXPECT_EQ(list[2], "/a");
  list.Add("/d");  // the oldest drops off
  EXPECT_EQ(list[2], "/c");
  list.Add("");
  EXPECT_EQ(list[0], "/d");
  EXPECT_TRUE(list.Remove(0));
  EXPECT_FALSE(list.Remove(3));
  EXPECT_EQ(list[0], "/b");
  EXPECT_EQ(list[2], "");
  EXPECT_EQ(list[-1], "");
  profile.WriteString("Template List", "File3", "stale");
  list.WriteList(profile);
  EXPECT_EQ(profile.Keys("Template List"), (std::vector<std::string>{"File1", "File2"}));
  tv::RecentFileList back(tv::kRecentTemplateFirst, "Template List", 3);
  back.ReadList(profile);
  EXPECT_EQ(back[1], "/c");
}

TEST(RecentFiles, MenuFilling) {
  TempFolder tmp;
  cw::Profile profile("Tevara7", tmp.Path());
  tv::RecentFileList list(tv::kRecentPartFirst, "Part List", 8);
  FakeMenu menu;
  menu.items = {{tv::kRecentPartFirst, "(なし)"}, {1, "other"}};
  EXPECT_EQ(list.UpdateMenu(menu, 0), 0);
  EXPECT_FALSE(menu.items[0].enabled);
  EXPECT_EQ(menu.items[0].text, "(なし)");
  list.Add("/p/one & two.tvp");
  list.Add("/p/b.tvp");
  EXPECT_EQ(list.UpdateMenu(menu, 0), 2);
  ASSERT_EQ(menu.items.size(), 3u);
  EXPECT_EQ(menu.items[0].text, "&1 /p/b.tvp");
  EXPECT_EQ(menu.items[1].text, "&2 /p/one && two.tvp");
  EXPECT_EQ(menu.items[1].id, tv::kRecentPartFirst + 1);
  EXPECT_EQ(menu.items[2].text, "other");
  // Updating again replaces the entries; emptied, the placeholder returns.
  list.Remove(0);
  EXPECT_EQ(list.UpdateMenu(menu, 0), 1);
  EXPECT_EQ(menu.items.size(), 2u);
  list.Remove(0);
  EXPECT_EQ(list.UpdateMenu(menu, 0), 0);
  EXPECT_EQ(menu.items[0].text, "(なし)");
  EXPECT_EQ(menu.items[0].id, tv::kRecentPartFirst);
  EXPECT_EQ(tv::RecentFileList(0, "x", 11).MenuText(9), "1&0 ");
  EXPECT_EQ(tv::RecentFileList(0, "x", 11).MenuText(10), "11 ");
}

TEST(RecentFiles, ApplicationAndKeyedLists) {
  TempFolder tmp;
  cw::Profile profile("Tevara7", tmp.Path());
  profile.WriteString("Pwc List", "File1", tmp.Str("w/x.pwc"));
  profile.WriteInt("Settings", "PreviewPages", 2);
  tv::RecentLists lists(profile);
  // No drawing list when the size is 0: the File menu item is disabled.
  EXPECT_EQ(lists.CreateRecentFileList(0), 2);
  EXPECT_EQ(lists.GetRecentListById(tv::kRecentDrawingFirst), nullptr);
  FakeMenu menu;
  menu.items = {{tv::kRecentDrawingFirst, "最近使ったファイル"}};
  lists.UpdateRecentMenuItem(tv::kRecentDrawingFirst, menu, 0);
  EXPECT_FALSE(menu.items[0].enabled);
  EXPECT_EQ(lists.FillRecentMenu(tv::kRecentDrawingFirst, menu), 0);
  lists.CreateRecentFileList(4);
  EXPECT_EQ(lists.GetRecentListById(tv::kRecentDrawingFirst)->GetSize(), 4);
  lists.CreateApplicationLists();
  for (int id : {33234, 33267, 33275, 33283}) EXPECT_NE(lists.GetRecentListById(id), nullptr) << id;
  EXPECT_EQ(lists.GetRecentListById(33235), nullptr);
  // Keyed lists: created and read on first use.
  EXPECT_EQ(lists.GetKeyedRecentList(257), nullptr);
  int owner = 0;
  tv::RecentFileList* pwc = lists.RecentListPrepare(261, &owner);
  ASSERT_NE(pwc, nullptr);
  EXPECT_EQ(lists.owner, &owner);
  EXPECT_EQ(pwc->FirstCommand(), 33319);
  std::string folder;
  EXPECT_TRUE(lists.GetRecentFolder(261, folder));
  EXPECT_EQ(folder, tmp.Str("w"));
  EXPECT_FALSE(lists.GetRecentFolder(300, folder));
  lists.RecentListAdd(300, "/m/a.pmd");
  EXPECT_FALSE(profile.HasValue("Pmd List", "File1"));  // written at exit only
  FakeMenu drop;
  drop.items = {{33472, "(なし)"}};
  EXPECT_EQ(lists.FillRecentMenu(33472, drop), 1);
  // A menu without the list's items gets none; the entries take the
  // placeholder's place wherever it is.
  FakeMenu other;
  other.items = {{57601, "開く"}, {57603, "上書き保存"}};
  EXPECT_EQ(lists.FillRecentMenu(33472, other), 0);
  ASSERT_EQ(other.items.size(), 2u);
  EXPECT_EQ(other.items[0].id, 57601);
  FakeMenu below;
  below.items = {{57601, "開く"}, {0, ""}, {33472, "(なし)"}, {57603, "上書き保存"}};
  EXPECT_EQ(lists.FillRecentMenu(33472, below), 1);
  ASSERT_EQ(below.items.size(), 4u);
  EXPECT_EQ(below.items[0].id, 57601);
  EXPECT_EQ(below.items[2].id, 33472);
  EXPECT_EQ(below.items[2].text, "&1 /m/a.pmd");
  EXPECT_EQ(below.items[3].id, 57603);
  lists.GetRecentListById(tv::kRecentDrawingFirst)->Add("/d/b.tvd");
  lists.GetRecentListById(tv::kRecentDrawingFirst)->Add("/d/a.tvd");
  lists.FreeRecentLists();
  cw::Profile reread("Tevara7", tmp.Path());
  EXPECT_EQ(reread.GetString("Pmd List", "File1"), "/m/a.pmd");
  // The drawing list is written at exit too.
  EXPECT_EQ(reread.GetString("Recent File List", "File1"), "/d/a.tvd");
  EXPECT_EQ(reread.GetString("Recent File List", "File2"), "/d/b.tvd");
  EXPECT_EQ(reread.GetString("Pwc List", "File1"), tmp.Str("w/x.pwc"));
  // Icons.
  EXPECT_EQ(tv::GetRecentEntryIcon(lists, 33472, 33472), tv::RecentIconKind::None);  // missing file
  lists.RecentListAdd(300, "//server/share/a.pmd");
  EXPECT_EQ(tv::GetRecentEntryIcon(lists, 33472, 33472), tv::RecentIconKind::NetworkFileType);
  lists.RecentListAdd(300, profile.FilePath().string());
  EXPECT_EQ(tv::GetRecentEntryIcon(lists, 33472, 33472), tv::RecentIconKind::FileIcon);
  EXPECT_EQ(tv::GetRecentEntryIcon(lists, 33479, 33472), tv::RecentIconKind::None);  // empty entry
}

// The items of the drawing, template, parametric, part and batch lists are
// enabled only while they name a file: the placeholder of an empty list
// ("(なし)", "最近使ったファイル") cannot be chosen.
TEST(RecentFiles, EntryCommandState) {
  TempFolder tmp;
  cw::Profile profile("Tevara7", tmp.Path());
  tv::RecentLists lists(profile);
  const int firsts[] = {tv::kRecentDrawingFirst, tv::kRecentTemplateFirst,
                        tv::kRecentParameFirst, tv::kRecentPartFirst, tv::kRecentBatFirst};
  // No lists yet: nothing is enabled.
  for (int first : firsts) EXPECT_FALSE(lists.IsEntryCommandEnabled(first)) << first;
  lists.CreateRecentFileList(4);
  lists.CreateApplicationLists();
  for (int first : firsts) {
    EXPECT_FALSE(lists.IsEntryCommandEnabled(first)) << first;
    lists.GetRecentListById(first)->Add("/f/" + std::to_string(first));
    EXPECT_TRUE(lists.IsEntryCommandEnabled(first)) << first;
    EXPECT_FALSE(lists.IsEntryCommandEnabled(first + 1)) << first;
  }
  EXPECT_FALSE(lists.IsEntryCommandEnabled(tv::kRecentDrawingFirst + 4));  // past the 4 entries
  EXPECT_FALSE(lists.IsEntryCommandEnabled(57600));
}

TEST(RecentFiles, Commands) {
  TempFolder tmp;
  cw::Profile profile("Tevara7", tmp.Path());
  FakeHost settingsHost;
  tv::DrawAppSettings app(profile, settingsHost);
  app.recent.CreateRecentFileList(8);
  app.recent.CreateApplicationLists();
  FakeCommandHost host;
  auto* drawings = app.recent.GetRecentListById(tv::kRecentDrawingFirst);
  drawings->Add("/d/fails.tvd");
  drawings->Add("/d/ok.tvd");

  // Drawing list: an entry that opens remembers its folder; one that fails
  // to open is removed and a new drawing started.
  host.openOk = true;
  EXPECT_TRUE(app.OnRecentCommand(57616, host));
  EXPECT_EQ(host.log, (std::vector<std::string>{"end", "open /d/ok.tvd"}));
  EXPECT_EQ(app.values.folder.tvd.front(), "/d");
  host.log.clear();
  host.openOk = false;
  EXPECT_TRUE(app.OnRecentCommand(57617, host));
  EXPECT_EQ(host.log, (std::vector<std::string>{"end", "open /d/fails.tvd", "new"}));
  EXPECT_EQ((*drawings)[1], "");
  host.log.clear();
  EXPECT_FALSE(app.OnRecentCommand(57630, host));  // beyond the list's 8 entries
  // The removal is in the profile at once.
  EXPECT_EQ(profile.GetString("Recent File List", "File1"), "/d/ok.tvd");
  EXPECT_FALSE(profile.HasValue("Recent File List", "File2"));
  // An open stopped at the save question of the drawing on screen is no
  // failure: the entry stays and no new drawing starts.
  drawings->Add("/d/kept.tvd");
  host.cancelled = true;
  EXPECT_TRUE(app.OnRecentCommand(57616, host));
  EXPECT_EQ(host.log, (std::vector<std::string>{"end", "open /d/kept.tvd"}));
  EXPECT_EQ((*drawings)[0], "/d/kept.tvd");
  host.cancelled = false;
  host.openOk = true;
  host.log.clear();

  // Templates: a missing template starts File New and is removed silently.
  auto* templates = app.recent.GetRecentListById(tv::kRecentTemplateFirst);
  templates->Add("/t/missing.tvt");
  EXPECT_TRUE(app.OnRecentCommand(33234, host));
  EXPECT_EQ(host.log, (std::vector<std::string>{"end", "template /t/missing.tvt"}));
  EXPECT_EQ((*templates)[0], "");
  host.log.clear();

  // Parts: an existing file moves up, the list is written, the file runs.
  auto* parts = app.recent.GetRecentListById(tv::kRecentPartFirst);
  parts->Add("/p/a.tvp");
  parts->Add("/p/missing.tvp");
  parts->Add("/p/b.tvp");
  EXPECT_TRUE(app.OnRecentCommand(33277, host));
  EXPECT_EQ(host.log, (std::vector<std::string>{"run 33275 /p/a.tvp"}));
  EXPECT_EQ((*parts)[0], "/p/a.tvp");
  EXPECT_EQ(profile.GetString("Part List", "File1"), "/p/a.tvp");
  host.log.clear();
  EXPECT_TRUE(app.OnRecentCommand(33277, host));  // now the missing one
  EXPECT_EQ(host.log, (std::vector<std::string>{"msg 986"}));
  EXPECT_EQ((*parts)[2], "");
  EXPECT_FALSE(profile.HasValue("Part List", "File3"));
  host.log.clear();

  // Keyed lists: the owner gets command 1589; the DXF templates reload.
  app.recent.RecentListAdd(263, "/c/set.cst");
  EXPECT_TRUE(app.OnRecentCommand(33335, host));
  EXPECT_EQ(app.recent.chosenPath, "/c/set.cst");
  app.recent.RecentListAdd(259, "/x/missing.dxt");
  app.recent.RecentListAdd(259, "/x/t.dxt");
  EXPECT_TRUE(app.OnRecentCommand(33295, host));
  EXPECT_TRUE(app.OnRecentCommand(33296, host));
  EXPECT_TRUE(app.OnRecentCommand(33297, host));  // empty entry: removed quietly
  EXPECT_EQ(host.log, (std::vector<std::string>{"owner 1589", "close owner", "dxf /x/t.dxt",
                                                "post 33085", "msg 986"}));
  EXPECT_EQ((*app.recent.GetKeyedRecentList(259))[1], "");
  EXPECT_FALSE(app.OnRecentCommand(33400, host));
}

TEST(RecentFiles, RememberFolders) {
  TempFolder tmp;
  cw::Profile profile("Tevara7", tmp.Path());
  FakeHost settingsHost;
  tv::DrawAppSettings app(profile, settingsHost);
  app.recent.CreateApplicationLists();
  for (int i = 0; i < 10; ++i)
    app.RememberParameFolder("/prm" + std::to_string(i), "/prm" + std::to_string(i) + "/a.tvp");
  app.RememberParameFolder("/new", "/new/b.tvp");
  EXPECT_EQ(app.values.folder.prm.size(), 10u);
  EXPECT_EQ(app.values.folder.prm.back(), "/prm1");
  EXPECT_EQ(profile.GetString("Folder", "prm#0"), "/new");
  EXPECT_EQ(profile.GetString("Parame List", "File1"), "/new/b.tvp");
  app.RememberBatFolder("/bat", "/bat/x.bat");
  EXPECT_EQ(profile.GetString("Folder", "bat#0"), "/bat");
  EXPECT_TRUE(profile.HasValue("Folder", "bat#9"));
  EXPECT_EQ(profile.GetString("Bat List", "File1"), "/bat/x.bat");
  app.RememberPartFolder("/pt", "");
  EXPECT_EQ(profile.GetString("Folder", "pt#0"), "/pt");
  // The load reads each list back until the first empty value.
  tv::DrawAppSettings again(profile, settingsHost);
  again.LoadSaveSettings(0);
  EXPECT_EQ(again.values.folder.prm.size(), 10u);
  EXPECT_EQ(again.values.folder.bat, std::vector<std::string>{"/bat"});
}
