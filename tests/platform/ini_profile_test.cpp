// The program profile: values, folders, an independent reader, locking.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ini_file.h"
#include "platform/profile.h"
#include "tests/support/ini_judge.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

using cw::test::ScopedEnv;
using cw::test::TempFolder;

using cw::test::ReadWithConfigParser;

}  // namespace

TEST(IniProfile, FolderFollowsXdgConfigHome) {
  {
    ScopedEnv x("XDG_CONFIG_HOME", "/tmp/xdg-test");
    EXPECT_EQ(cw::ProfileFolder(), fs::path("/tmp/xdg-test/CW"));
  }
  {
    ScopedEnv x("XDG_CONFIG_HOME", "relative/dir");  // not absolute: ignored
    ScopedEnv h("HOME", "/tmp/home-test");
    EXPECT_EQ(cw::ProfileFolder(), fs::path("/tmp/home-test/.config/CW"));
  }
  {
    ScopedEnv x("XDG_CONFIG_HOME", nullptr);
    ScopedEnv h("HOME", "/tmp/home-test");
    EXPECT_EQ(cw::ProfileFolder(), fs::path("/tmp/home-test/.config/CW"));
  }
}

TEST(IniProfile, ValuesRoundTripAndSiblingsReadEachOther) {
  TempFolder tmp;
  {
    cw::Profile p("Tevara7", tmp.Path());
    EXPECT_EQ(p.FilePath(), tmp.Path() / "Tevara7.ini");
    EXPECT_FALSE(p.HasValue("Displays", "Hit_Dot"));
    EXPECT_EQ(p.GetInt("Displays", "Hit_Dot", 5), 5);
    EXPECT_TRUE(p.WriteInt("Displays", "Hit_Dot", -12));
    EXPECT_TRUE(p.WriteString("Folder", "tvd#0", "/home/u/図面"));
    EXPECT_TRUE(p.WriteStringCp932("Papers", "Word#0", "\x8E\x9A"));  // "字"
    const uint8_t blob[4] = {1, 2, 0xFE, 0xFF};
    EXPECT_TRUE(p.WriteBinary("Papers", "Jws_Color", blob, 4));
    EXPECT_TRUE(p.WriteString("Papers", "Last_File", ""));
    EXPECT_TRUE(p.WriteInt("Displays", "View_Color", static_cast<int>(0xFFFFFFFFu)));
  }
  cw::Profile sibling("Tevara7", tmp.Path());  // another program reading by name
  EXPECT_EQ(sibling.GetInt("displays", "hit_dot", 5), -12);
  EXPECT_EQ(sibling.GetInt("Displays", "View_Color", 0), -1);
  EXPECT_EQ(sibling.GetString("Folder", "tvd#0"), "/home/u/図面");
  EXPECT_EQ(sibling.GetString("Papers", "Word#0"), "字");
  EXPECT_EQ(sibling.GetStringCp932("Papers", "Word#0"), "\x8E\x9A");
  EXPECT_EQ(sibling.GetString("Papers", "Last_File", "x"), "");
  EXPECT_EQ(sibling.GetString("Papers", "Missing", "dflt"), "dflt");
  uint8_t four[4] = {}, three[3] = {9, 9, 9}, five[5] = {9, 9, 9, 9, 9};
  EXPECT_TRUE(sibling.GetBinary("Papers", "Jws_Color", four, 4));
  EXPECT_EQ(four[2], 0xFE);
  EXPECT_FALSE(sibling.GetBinary("Papers", "Jws_Color", three, 3));  // size must match exactly
  EXPECT_FALSE(sibling.GetBinary("Papers", "Jws_Color", five, 5));
  EXPECT_EQ(three[0], 9);
  // Integers that are no whole number fall back to the default.
  struct Case {
    const char* text;
    int want;
  };
  const Case ints[] = {{"12", 12},
                       {"+3", 3},
                       {"-2147483648", INT32_MIN},
                       {"4294967295", -1},
                       {"4294967296", 7},
                       {"12x", 7},
                       {"", 7},
                       {"0x10", 7},
                       {" ", 7}};
  cw::Profile p("Orvix7", tmp.Path());
  for (const Case& c : ints) {
    p.WriteString("S", "I", c.text);
    EXPECT_EQ(p.GetInt("S", "I", 7), c.want) << c.text;
  }
  // The file is private to the user and nothing is left beside it.
  struct stat st {};
  ASSERT_EQ(::stat(p.FilePath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  for (const auto& e : fs::directory_iterator(tmp.Path())) {
    std::string name = e.path().filename().string();
    EXPECT_TRUE(name.size() > 4 && (name.ends_with(".ini") || name.ends_with(".ini.lock"))) << name;
  }
}

TEST(IniProfile, BatchWritesOnceAndKeepsOtherWritersValues) {
  TempFolder tmp;
  cw::Profile a("Tevara7", tmp.Path());
  cw::Profile b("Tevara7", tmp.Path());
  EXPECT_EQ(a.GetInt("S", "x", 0), 0);  // a reads (empty) before b writes
  b.WriteInt("S", "fromB", 2);
  {
    cw::Profile::Batch batch(a);
    a.WriteInt("S", "x", 1);
    a.WriteString("T", "y", "text");
    EXPECT_EQ(a.GetInt("S", "x", 0), 1);  // visible at once in this process
    EXPECT_FALSE(fs::exists(tmp.Path() / "Tevara7.ini") &&
                 cw::ReadWholeFile(tmp.Path() / "Tevara7.ini")->find("x=1") != std::string::npos);
    EXPECT_TRUE(batch.Commit());
  }
  cw::Profile c("Tevara7", tmp.Path());
  EXPECT_EQ(c.GetInt("S", "x", 0), 1);
  EXPECT_EQ(c.GetInt("S", "fromB", 0), 2);  // not lost by a's update
  EXPECT_EQ(c.GetString("T", "y"), "text");
  EXPECT_EQ(a.GetInt("S", "fromB", 0), 2);  // a sees the merged file after its write
  a.DeleteKey("S", "x");
  a.DeleteSection("T");
  c.Reload();
  EXPECT_FALSE(c.HasValue("S", "x"));
  EXPECT_EQ(c.Sections(), std::vector<std::string>{"S"});
}

// The changes of one batch reach the file in the order they were made,
// deletions among them, over what another writer put there meanwhile.
TEST(IniProfile, BatchAppliesSetsAndDeletionsInOrder) {
  TempFolder tmp;
  cw::Profile a("Tevara7", tmp.Path());
  cw::Profile b("Tevara7", tmp.Path());
  a.WriteInt("S", "gone", 1);
  a.WriteInt("T", "old", 1);
  {
    cw::Profile::Batch batch(a);
    a.WriteInt("S", "kept", 1);
    a.DeleteKey("S", "gone");
    a.DeleteSection("T");
    a.WriteInt("T", "new", 2);
    a.WriteInt("S", "kept", 3);
    b.WriteInt("U", "fromB", 4);  // written while a's batch is open
    EXPECT_TRUE(batch.Commit());
  }
  cw::Profile c("Tevara7", tmp.Path());
  EXPECT_EQ(c.GetInt("S", "kept", 0), 3);
  EXPECT_FALSE(c.HasValue("S", "gone"));
  EXPECT_FALSE(c.HasValue("T", "old"));
  EXPECT_EQ(c.GetInt("T", "new", 0), 2);
  EXPECT_EQ(c.GetInt("U", "fromB", 0), 4);
  EXPECT_EQ(a.GetInt("U", "fromB", 0), 4);
}

// Writing values the file already holds (a settings save at each start)
// leaves the file alone: no new file replaces it; a changed value does.
TEST(IniProfile, UnchangedValuesLeaveTheFileAsItIs) {
  TempFolder tmp;
  cw::Profile p("Tevara7", tmp.Path());
  ASSERT_TRUE(p.WriteInt("Displays", "Hit_Dot", 3));
  ASSERT_TRUE(p.WriteString("Folder", "tvd#0", "/home/u/図面"));
  // A list kept as a section of its own, not the last one of the file.
  const auto writeList = [](cw::Profile& q, const char* one, const char* two) {
    cw::Profile::Batch b(q);
    q.DeleteSection("Recent File List");
    q.WriteString("Recent File List", "File1", one);
    q.WriteString("Recent File List", "File2", two);
    return b.Commit();
  };
  ASSERT_TRUE(writeList(p, "/home/u/a.tvd", "/home/u/b.dxf"));
  ASSERT_TRUE(p.WriteInt("Settings", "ToolTips", 1));
  struct stat first {};
  ASSERT_EQ(::stat(p.FilePath().c_str(), &first), 0);
  const struct {
    const char* what;
    bool changes;
    std::function<bool(cw::Profile&)> write;
  } cases[] = {
      {"the same number", false, [](cw::Profile& q) { return q.WriteInt("Displays", "Hit_Dot", 3); }},
      {"the same text", false,
       [](cw::Profile& q) { return q.WriteString("Folder", "tvd#0", "/home/u/図面"); }},
      {"a batch of the same values", false,
       [](cw::Profile& q) {
         cw::Profile::Batch b(q);
         q.WriteInt("Displays", "Hit_Dot", 3);
         q.DeleteKey("Nothing", "There");
         return b.Commit();
       }},
      {"a list written anew with the same entries", false,
       [&](cw::Profile& q) { return writeList(q, "/home/u/a.tvd", "/home/u/b.dxf"); }},
      {"a list written anew in another order", true,
       [&](cw::Profile& q) { return writeList(q, "/home/u/b.dxf", "/home/u/a.tvd"); }},
      {"a new value", true, [](cw::Profile& q) { return q.WriteInt("Displays", "Hit_Dot", 4); }},
  };
  for (const auto& c : cases) {
    struct stat before {};
    ASSERT_EQ(::stat(p.FilePath().c_str(), &before), 0) << c.what;
    ASSERT_TRUE(c.write(p)) << c.what;
    struct stat after {};
    ASSERT_EQ(::stat(p.FilePath().c_str(), &after), 0) << c.what;
    EXPECT_EQ(after.st_ino != before.st_ino, c.changes) << c.what;
  }
  cw::Profile reader("Tevara7", tmp.Path());
  EXPECT_EQ(reader.GetInt("Displays", "Hit_Dot", 0), 4);
  EXPECT_EQ(reader.GetString("Folder", "tvd#0", ""), "/home/u/図面");
  EXPECT_EQ(reader.GetString("Recent File List", "File1", ""), "/home/u/b.dxf");
  EXPECT_EQ(reader.GetString("Recent File List", "File2", ""), "/home/u/a.tvd");
  // The writer's own reading follows the file.
  EXPECT_EQ(p.GetString("Recent File List", "File1", ""), "/home/u/b.dxf");
}

TEST(IniProfile, IndependentReaderSeesTheSameValues) {
  TempFolder tmp;
  cw::Profile p("Tevara7", tmp.Path());
  std::map<std::string, std::string> want = {
      {"Displays/Hit_Dot", "5"},          {"Displays/Grid_Color", "800000"},
      {"Displays/Hat#3", "10,10"},        {"Dimensions/Length", "0 50 30 0 10"},
      {"Folder/tvd#0", "/home/u/図面 1"}, {"Menus/Menu#0", "32801 円・楕円"},
      {"Papers/Last_File", ""},           {"Template List/File1", "/a b/c;d#e=f.tvt"},
  };
  for (const auto& [k, v] : want) {
    size_t slash = k.find('/');
    ASSERT_TRUE(p.WriteString(k.substr(0, slash), k.substr(slash + 1), v));
  }
  const uint8_t blob[3] = {0xCC, 0xCC, 0x00};
  p.WriteBinary("Displays", "Color16", blob, 3);
  want["Displays/Color16"] = "CCCC00";
  EXPECT_EQ(ReadWithConfigParser(p.FilePath()), want);
}

TEST(IniProfile, ConcurrentWritersNeverBreakTheFile) {
  TempFolder tmp;
  constexpr int kWriters = 4;
  constexpr int kKeys = 12;
  std::vector<pid_t> pids;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      cw::Profile p("Tevara7", tmp.Path());
      bool ok = true;
      for (int i = 0; i < kKeys; ++i) {
        ok = p.WriteInt("W" + std::to_string(w), "K#" + std::to_string(i), i) && ok;
        ok = p.WriteInt("Shared", "Last", w) && ok;
        if (i % 5 == 0) {
          cw::Profile::Batch batch(p);
          for (int j = 0; j < 10; ++j)
            p.WriteString("Shared", "Word#" + std::to_string(j), "writer " + std::to_string(w));
          ok = batch.Commit() && ok;
        }
      }
      ::_exit(ok ? 0 : 1);
    }
    pids.push_back(pid);
  }
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  cw::Profile p("Tevara7", tmp.Path());
  for (int w = 0; w < kWriters; ++w)
    for (int i = 0; i < kKeys; ++i)
      EXPECT_EQ(p.GetInt("W" + std::to_string(w), "K#" + std::to_string(i), -1), i);
  // Every batch landed whole: all ten words come from one writer.
  std::string first = p.GetString("Shared", "Word#0");
  for (int j = 1; j < 10; ++j) EXPECT_EQ(p.GetString("Shared", "Word#" + std::to_string(j)), first);
  std::map<std::string, std::string> seen = ReadWithConfigParser(p.FilePath());
  EXPECT_EQ(seen.size(), size_t(kWriters * kKeys + 11));
}
