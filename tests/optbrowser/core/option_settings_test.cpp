// Orvix7's settings in Orvix7.ini and the value taken from Tevara7.ini.

#include "optbrowser/core/option_settings.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "opt_fixture.h"
#include "platform/profile.h"

// Checks that settings survive a trip through the ini file, and that absent or odd values fall
// back to defaults. Each test works in its own fresh folder, writes through one Profile and mostly
// reads back through a second one opened on that folder. An external ini reader, started as a
// child process, confirms that the stored format is readable outside the program.
extern char** environ;

namespace orvix {
namespace {

// Runs a program with an argument list; its standard output, or nullopt
// when it could not run or failed.
std::optional<std::string> RunTool(const std::vector<std::string>& args) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // The child's standard output becomes the write end of the pipe; its unused read end is closed.
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  std::vector<char*> argv;
  // The argument array only borrows the strings of args, which outlive the call. posix_spawnp
  // wants non-const pointers and a null pointer as the last entry.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // The parent must drop its own write end before reading, otherwise read would never report end
  // of file and the loop below would hang.
  close(fds[1]);
  // posix_spawnp returns the error number directly. No child exists in this case, so there is
  // nothing to wait for.
  if (rc != 0) {
    close(fds[0]);
    return std::nullopt;
  }
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  // Waiting comes after the pipe is drained: a child with more output than the pipe holds would
  // block, and waiting first would then never end.
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

class OptionSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = test::FreshDir("settings");
    env.systemRoot = "/home/someone/";
    // Exactly one folder exists for the settings, compared as text including the final slash. The
    // lambda reads the member at each call, so a test could change it later.
    env.folderExists = [this](const std::string& f) { return f == existing; };
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
  SettingsEnv env;
  std::string existing = "/data/opt/";
};

TEST_F(OptionSettingsTest, FirstStartGivesTheDefaults) {
  cw::Profile p("Orvix7", dir);
  OptSettings s;
  // Values set beforehand show that the load overwrites fields even when the ini has nothing for
  // them.
  s.divide = 3;
  s.favorites = {"x"};
  LoadSettings(s, p, nullptr, env);
  EXPECT_TRUE(s.loaded);
  EXPECT_EQ(s.pathName, "/home/someone/");
  EXPECT_EQ(s.fileType, 0);
  EXPECT_EQ(s.divide, kDividePages);
  EXPECT_EQ(s.listView, 0);
  EXPECT_EQ(s.sort, 1);
  EXPECT_EQ(s.driveX, 0);
  EXPECT_EQ(s.listWidth, (std::array<int, 5>{140, 80, 140, 54, -1}));
  EXPECT_EQ(s.indexes, (std::array<int, 4>{-1, -1, -1, -1}));
  // All indexes at -1 could also be a stored state; this flag tells that none were read.
  EXPECT_FALSE(s.indexesLoaded);
  EXPECT_EQ(s.edit, 0);
  EXPECT_TRUE(s.favorites.empty());
  EXPECT_TRUE(s.history.empty());
  EXPECT_EQ(s.printDate, 1);
  EXPECT_EQ(s.printColor, 0);
  EXPECT_EQ(s.printerName, "");
  EXPECT_EQ(s.paperSize, -1);
  EXPECT_EQ(s.paperOrient, 1);
  EXPECT_EQ(s.printScope, 0);
  EXPECT_EQ(s.applicationLook, 7);
  EXPECT_EQ(s.backColor, 0u);
  // The default look depends on this flag: 7 without it, 1 with it.
  env.version62 = true;
  LoadSettings(s, p, nullptr, env);
  EXPECT_EQ(s.applicationLook, 1);
  // Nothing was written by the load.
  EXPECT_FALSE(std::filesystem::exists(p.FilePath()));
}

TEST_F(OptionSettingsTest, ValuesComeBackAndCrudiniReadsThem) {
  cw::Profile p("Orvix7", dir);
  OptSettings s;
  LoadSettings(s, p, nullptr, env);
  s.driveX = 250;
  s.divide = kDivideList;
  s.listView = 1;
  s.sort = 4;
  s.listWidth = {100, 60, 120, 40, 7};
  s.pathName = existing;
  s.fileType = 3;
  s.indexes = {0, -1, 2, 25};
  s.edit = 1;
  s.history = {"/a/", "/b/", "/c/"};
  s.findFolderPos = "10,20,300,400";
  s.printDate = 0;
  s.printColor = 1;
  s.printerName = "PDF プリンタ";
  s.paperSize = 9;
  s.paperOrient = 0;
  ASSERT_TRUE(SaveSettings(s, p));
  ASSERT_TRUE(SavePrintSettings(s, p));

  // A new Profile shares only the name and folder with p, so the values have to pass through the
  // file.
  cw::Profile q("Orvix7", dir);
  OptSettings t;
  LoadSettings(t, q, nullptr, env);
  EXPECT_EQ(t.driveX, 250);
  EXPECT_EQ(t.divide, kDivideList);
  EXPECT_EQ(t.listView, 1);
  EXPECT_EQ(t.sort, 4);
  EXPECT_EQ(t.listWidth, s.listWidth);
  EXPECT_EQ(t.pathName, existing);
  EXPECT_EQ(t.fileType, 3);
  EXPECT_EQ(t.indexes, s.indexes);
  EXPECT_TRUE(t.indexesLoaded);
  EXPECT_EQ(t.edit, 1);
  EXPECT_EQ(t.history, s.history);
  EXPECT_EQ(t.findFolderPos, s.findFolderPos);
  EXPECT_EQ(t.printDate, 0);
  EXPECT_EQ(t.printColor, 1);
  EXPECT_EQ(t.printerName, "PDF プリンタ");
  EXPECT_EQ(t.paperSize, 9);
  EXPECT_EQ(t.paperOrient, 0);

  // History is written as 16 values, empty above the count.
  EXPECT_EQ(q.Keys("History").size(), 16u);
  // An empty result instead of the fallback text proves that the key is present with an empty
  // value.
  EXPECT_EQ(q.GetString("History", ListKey(3), "missing"), "");
  EXPECT_EQ(q.GetString("History", ListKey(15), "missing"), "");

  // An outside INI reader sees the same values.
  const std::string file = q.FilePath().string();
  auto v = RunTool({"crudini", "--get", file, "Settings", "Indexs"});
  ASSERT_TRUE(v.has_value()) << "crudini";
  EXPECT_EQ(*v, "0 -1 2 25\n");
  EXPECT_EQ(RunTool({"crudini", "--get", file, "Settings", "FileType"}).value_or(""), "3\n");
  EXPECT_EQ(RunTool({"crudini", "--get", file, "History", ListKey(1)}).value_or(""), "/b/\n");
  // Paper size and orientation share one value, separated by a blank.
  EXPECT_EQ(RunTool({"crudini", "--get", file, "Prints", "Paper"}).value_or(""), "9 0\n");
  // The widths are stored as hex digits of their 32-bit integers, low byte first: 100 is 0x64 and
  // becomes 64000000, 60 is 0x3C and becomes 3C000000.
  EXPECT_EQ(RunTool({"crudini", "--get", file, "Settings", "List_Width"}).value_or(""),
            "64000000"
            "3C000000"
            "78000000"
            "28000000"
            "07000000\n");
}

TEST_F(OptionSettingsTest, FavoritesStopAtTheFirstGap) {
  cw::Profile p("Orvix7", dir);
  p.WriteString("Favorite", ListKey(0), "/f0/");
  p.WriteString("Favorite", ListKey(1), "/f1/");
  // Item 2 is left out, so reading ends after two entries and this one is not loaded.
  p.WriteString("Favorite", ListKey(3), "/f3/");
  OptSettings s;
  LoadSettings(s, p, nullptr, env);
  EXPECT_EQ(s.favorites, (std::vector<std::string>{"/f0/", "/f1/"}));
  // Saving writes the list and removes the values above it.
  s.favorites = {"/g0/"};
  ASSERT_TRUE(SaveFavorites(s, p));
  cw::Profile q("Orvix7", dir);
  // Items 1 and 3 are both gone, so the removal also reaches past the gap.
  EXPECT_EQ(q.Keys("Favorite"), (std::vector<std::string>{"Item#0"}));
  EXPECT_EQ(q.GetString("Favorite", ListKey(0)), "/g0/");
  // SaveSettings leaves the favourites alone.
  OptSettings t;
  LoadSettings(t, q, nullptr, env);
  // With an empty list in memory, a SaveSettings that touched the favourites would lose the stored
  // one.
  t.favorites.clear();
  ASSERT_TRUE(SaveSettings(t, q));
  cw::Profile r("Orvix7", dir);
  EXPECT_EQ(r.GetString("Favorite", ListKey(0)), "/g0/");
}

TEST_F(OptionSettingsTest, OddValuesAndTheDrawingBackground) {
  cw::Profile p("Orvix7", dir);
  cw::Profile cad("Tevara7", dir);
  p.WriteString("Settings", "PathName", "/gone/");
  // The first number is taken and reading stops at the x, so the other three indexes stay at -1.
  p.WriteString("Settings", "Indexs", "3 x");
  p.WriteString("Prints", "Paper", "");
  // A file type out of range is replaced by 0, not clamped to the nearest kind.
  p.WriteInt("Settings", "FileType", 9);
  // Only two of the five widths are stored: they replace the first two, and the remaining three
  // keep their defaults.
  const int twoWidths[2] = {11, 22};
  p.WriteBinary("Settings", "List_Width", twoWidths, sizeof twoWidths);
  p.WriteInt("Workspace", "ApplicationLook", 4);
  // The background colour comes from the other program's profile, as hex digits without a prefix.
  cad.WriteString("Displays", "Back_Color", "ff8040");
  OptSettings s;
  LoadSettings(s, p, &cad, env);
  EXPECT_EQ(s.pathName, "/home/someone/");  // a folder that is gone
  EXPECT_EQ(s.indexes, (std::array<int, 4>{3, -1, -1, -1}));
  EXPECT_EQ(s.paperSize, -1);
  EXPECT_EQ(s.paperOrient, 1);
  EXPECT_EQ(s.fileType, 0);
  EXPECT_EQ(s.listWidth, (std::array<int, 5>{11, 22, 140, 54, -1}));
  EXPECT_EQ(s.backColor, 0xff8040u);
  EXPECT_EQ(s.applicationLook, 4);
  // Shift at start: the look goes, the settings stay.
  ASSERT_TRUE(ResetWorkspace(p));
  cw::Profile q("Orvix7", dir);
  OptSettings t;
  LoadSettings(t, q, &cad, env);
  EXPECT_EQ(t.applicationLook, 7);
  EXPECT_EQ(t.indexes[0], 3);

  EXPECT_EQ(ParseHexColour("0", 5), 0u);
  EXPECT_EQ(ParseHexColour(" 0xFFFFFF", 5), 0xFFFFFFu);
  // Text without a hex digit gives the fallback, while a plain 0 above counts as a real value.
  EXPECT_EQ(ParseHexColour("zz", 5), 5u);
  // More than eight digits saturate at the 32-bit maximum instead of wrapping.
  EXPECT_EQ(ParseHexColour("123456789abcdef0", 5), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace orvix
