/*
 * Checks how viewer settings are loaded from a profile, corrected and saved again, and how the
 * list of recent search texts is kept. The fixture gives each test its own temporary directory and
 * a LoadEnv whose program lookup is faked, so installed programs have no influence. Where stored
 * data matters, a second Profile on the same directory reads back what the first one saved.
 */
#include "browser/core/viewer_settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/profile.h"
#include "platform/temp_dir.h"

namespace lm {
namespace {

struct SettingsTest : ::testing::Test {
  cw::TempDir dir;
  void SetUp() override { ASSERT_TRUE(dir.Create("lmset")); }
  LoadEnv Env(bool pdf = false) {
    LoadEnv e;
    // pdf is captured by value because the function outlives this call inside the returned
    // LoadEnv. The program is filled in only when the answer is true.
    e.associated = [pdf](const std::string& ext, std::string& prog) {
      if (pdf && ext == ".pdf") {
        prog = "/usr/bin/viewer";
        return true;
      }
      return false;
    };
    // Asks the real file system, so a test controls the answer by which folders exist.
    e.folderExists = [](const std::string& f) { return std::filesystem::is_directory(f); };
    return e;
  }
};

TEST_F(SettingsTest, FirstStartTakesTheDefaults) {
  cw::Profile p("Lumeno7", dir.Path());
  ViewerSettings s;
  LoadSettings(s, p, nullptr, Env());
  EXPECT_EQ(s.divideMode, 32783);
  EXPECT_EQ(s.paneCount, 16);
  EXPECT_EQ(s.listStyle, 1);
  EXPECT_EQ(s.typeCount, 25);
  // 25 types take rows 0 to 24, so row 25 is the all-files row and row 26 opens the settings, 27
  // rows in all.
  EXPECT_EQ(s.typeRow, 25);
  ASSERT_EQ(s.types.size(), 27u);
  EXPECT_EQ(s.types[25].description, "すべて (*.*)");
  EXPECT_EQ(s.types[26].description, "設定...");
  for (int i = 0; i < 25; ++i) EXPECT_EQ(s.types[i].included, 1);
  EXPECT_EQ(s.textExt.front(), "1 TXT");
  EXPECT_EQ(s.textExt.back(), "0 ZFX");
  EXPECT_EQ(s.textExt.size(), 9u);
  // Stored entries carry a 1 or 0 in front of the extension. Only those with 1 become active, in
  // lower case and without the flag.
  EXPECT_EQ(s.activeTextExt, std::vector<std::string>{"txt"});
  EXPECT_EQ(s.printRange, 1);
  EXPECT_EQ(s.printDate, 1);
  EXPECT_EQ(s.paperOrient, 1);
  EXPECT_EQ(s.printSub, 0);
  EXPECT_EQ(s.printFont, 1);
  EXPECT_EQ(s.printFontSize, 12);
  EXPECT_EQ(s.curFolder, "/");
}

TEST_F(SettingsTest, FileTypeRowBounds) {
  // Row 26 is the last one that exists, so 27, 40 and -2 fall back to 25, the all-files row.
  struct Case {
    int stored, expected;
  } cases[] = {{3, 3}, {25, 25}, {26, 26}, {27, 25}, {40, 25}, {-2, 25}};
  for (const auto& c : cases) {
    cw::Profile p("Lumeno7", dir.Path());
    p.WriteInt("Files", "FileType", c.stored);
    ViewerSettings s;
    LoadSettings(s, p, nullptr, Env());
    EXPECT_EQ(s.typeRow, c.expected) << c.stored;
  }
}

TEST_F(SettingsTest, ViewOffForcesDetailsAndSkipsListValues) {
  cw::Profile p("Lumeno7", dir.Path());
  p.WriteInt("Settings", "View", 0);
  p.WriteInt("Settings", "ListView", 3);
  p.WriteInt("Settings", "Last_Divide", 32780);
  ViewerSettings s;
  LoadSettings(s, p, nullptr, Env());
  // With View at 0 the stored layout 32780 and list style 3 are both ignored.
  EXPECT_EQ(s.paneCount, -1);
  EXPECT_EQ(s.divideMode, 0);
  EXPECT_EQ(s.listStyle, 1);
  // The key is removed first, so it could only come back through SaveSettings.
  p.DeleteKey("Settings", "ListView");
  SaveSettings(s, p);
  cw::Profile again("Lumeno7", dir.Path());
  EXPECT_FALSE(again.HasValue("Settings", "ListView"));
}

TEST_F(SettingsTest, PdfRowOnlyWithAHandler) {
  cw::Profile p("Lumeno7", dir.Path());
  ViewerSettings with, without;
  LoadSettings(with, p, nullptr, Env(true));
  LoadSettings(without, p, nullptr, Env(false));
  EXPECT_EQ(with.typeCount, 26);
  // The PDF row goes in at index 25 and moves the all-files row to 26.
  EXPECT_EQ(with.types[25].ext, ".pdf");
  EXPECT_EQ(with.types[26].ext, ".*");
  EXPECT_EQ(with.types[26].associated, 1);
  EXPECT_EQ(without.typeCount, 25);
}

TEST_F(SettingsTest, VanishedStartFolderFallsBackToRoot) {
  cw::Profile p("Lumeno7", dir.Path());
  p.WriteString("Files", "Folder", (dir.Path() / "gone").string());
  ViewerSettings s;
  LoadSettings(s, p, nullptr, Env());
  EXPECT_EQ(s.curFolder, "/");
  p.WriteString("Files", "Folder", dir.Path().string());
  LoadSettings(s, p, nullptr, Env());
  // A stored folder without a closing slash gets one on loading.
  EXPECT_EQ(s.curFolder, dir.Path().string() + "/");
}

TEST_F(SettingsTest, SaveAndLoadRoundTrip) {
  ViewerSettings s;
  {
    cw::Profile p("Lumeno7", dir.Path());
    LoadSettings(s, p, nullptr, Env());
    s.memo = 9;
    s.divideX = 3;
    s.divideY = 4;
    s.divideMode = 32785;
    s.types[5].included = 0;
    s.history = {"/a/", "/b/"};
    s.findText = {"x", "y"};
    s.textExt.push_back("1 LOG");
    s.listWidthB[6] = 321;
    SaveSettings(s, p);
  }
  cw::Profile p("Lumeno7", dir.Path());
  ViewerSettings t;
  LoadSettings(t, p, nullptr, Env());
  EXPECT_EQ(t.memo, 9);
  // The pane count was never set by hand; it follows from the free layout, 3 x 4 = 12.
  EXPECT_EQ(t.paneCount, 12);
  EXPECT_EQ(t.types[5].included, 0);
  EXPECT_EQ(t.history, s.history);
  EXPECT_EQ(t.findText, s.findText);
  EXPECT_EQ(t.textExt, s.textExt);
  EXPECT_EQ(t.listWidthB[6], 321);
  EXPECT_EQ((t.activeTextExt), (std::vector<std::string>{"txt", "log"}));
}

TEST_F(SettingsTest, CadProfileIsOnlyRead) {
  cw::Profile cad("Tevara7", dir.Path());
  cad.WriteString("Displays", "Back_Color", "ffffff");
  cad.WriteInt("Displays", "Refer_Text", 9);
  cw::Profile p("Lumeno7", dir.Path());
  ViewerSettings s;
  LoadSettings(s, p, &cad, Env());
  EXPECT_EQ(s.backColor, 0xffffffu);
  // Back_Color is read as hexadecimal text, while this colour is not stored and keeps its default.
  EXPECT_EQ(s.referColor, 0x4a45efu);
  EXPECT_EQ(s.referText, 9);
  // An unchanged write time shows that saving left the CAD profile's file alone.
  auto before = std::filesystem::last_write_time(cad.FilePath());
  SaveSettings(s, p);
  EXPECT_EQ(std::filesystem::last_write_time(cad.FilePath()), before);
}

TEST_F(SettingsTest, FavoritesSaveDropsStaleNumbers) {
  cw::Profile p("Lumeno7", dir.Path());
  ViewerSettings s;
  s.favorites = {"/a/", "/b/", "/c/"};
  SaveFavorites(s, p);
  // Going from three favorites to one means that saving also has to remove the numbers left over
  // from the longer list.
  s.favorites = {"/c/"};
  SaveFavorites(s, p);
  cw::Profile again("Lumeno7", dir.Path());
  EXPECT_EQ(again.GetString("Favorite", "Item#0"), "/c/");
  EXPECT_FALSE(again.HasValue("Favorite", "Item#1"));
}

TEST(FindText, FrontNoDuplicatesCapTen) {
  std::vector<std::string> l;
  AddFindText(l, "");
  EXPECT_TRUE(l.empty());
  // The newest text goes to the front, so the list runs from 9 down to 0. Adding 3 again moves it
  // forward without growing the list, and 0 is still last when "new" pushes it out.
  for (int i = 0; i < 10; ++i) AddFindText(l, std::to_string(i));
  AddFindText(l, "3");
  EXPECT_EQ(l.front(), "3");
  EXPECT_EQ(l.size(), 10u);
  EXPECT_EQ(std::count(l.begin(), l.end(), "3"), 1);
  AddFindText(l, "new");
  EXPECT_EQ(l.size(), 10u);
  EXPECT_EQ(l.front(), "new");
  EXPECT_EQ(std::find(l.begin(), l.end(), "0"), l.end());  // the oldest dropped
}

}  // namespace
}  // namespace lm
