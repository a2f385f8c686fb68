// The custom set's and the launcher's key lists: reading their files,
// finding the entry of a key and running it as a posted command, and the
// frame's key choosing between the assigned command and the lists by the
// command tree's tab.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cad/shell/frame/frame_input.h"
#include "cad/shell/frame/frame_input_lists.h"

namespace tv {
namespace {

// Reads custom-set and launcher files into key lists, finds entries by key and shift state, and
// runs them. Running an entry only notes its index in the list and hands a fixed command id to the
// post hook. The last test ties the lists to the frame's key handling through hooks, so that one
// key passes between assigned command, custom entry and launcher entry in the order set by the
// tree tab. Files are written in binary so that line ends and double-byte characters reach the
// reader unchanged.
std::filesystem::path WriteFile(const std::string& name, const std::string& bytes) {
  const std::filesystem::path p = std::filesystem::temp_directory_path() / name;
  std::ofstream(p, std::ios::binary) << bytes;
  return p;
}

TEST(CustomKeyLists, ReadsTheCustomSet) {
  // Each entry is a name line and a value line. In Circle's values 2 is the kind, 3 the layer,
  // 32836 the command, B the key and 1 the shift state; text after that is the parameter. The file
  // holds six entries, but the list gets eight, because the reader adds an end for each of the two
  // folders opened with -10.
  const auto p = WriteFile("keys_test.cst",
                           "Line\r\n-1 -1 -1 -1 -1 32799 A 0 param=1\r\n"
                           "Folder\r\n-10 -1 -1 -1 -1 0 - 0\r\n"
                           "Circle\r\n2 3 -1 -1 -1 32836 B 1\r\n"
                           "Second\r\n-10 -1 -1 -1 -1 0 - 0\r\n"
                           "Layers!\r\n-20 1 2 8000 FFFFFFFF 0 0 0 0 0 0 0 C 0\r\n"
                           "ABCDEFGHIJKLMNOPQRSTUV\r\n-1 -1 -1 -1 -1 33000 Z 0\r\n");
  CustomKeyLists l;
  ASSERT_TRUE(l.ReadCustomFile(p, false, true));
  // The two older folders: each gets its end before the next and at the end.
  const std::vector<int> kinds{
      -1, kCustomKindFolder,   2, kCustomKindFolderEnd, kCustomKindFolder, kCustomKindViewLayers,
      -1, kCustomKindFolderEnd};
  // The size must match before the loop and the checks below index into the list.
  ASSERT_EQ(l.custom.size(), kinds.size());
  for (std::size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(l.custom[i].kind, kinds[i]) << i;
  EXPECT_EQ(l.custom[0].command, 32799u);
  EXPECT_EQ(l.custom[0].param, "param=1");
  EXPECT_EQ(l.custom[0].key, 'A');
  EXPECT_EQ(l.custom[2].shift, 1);
  EXPECT_EQ(l.custom[2].layer, 3);
  EXPECT_TRUE(l.custom[2].param.empty());
  // A folder end that was added by the reader bears its folder's name.
  EXPECT_EQ(l.custom[3].name, "Folder");
  // The trailing "!" in the file is not part of the stored name.
  EXPECT_EQ(l.custom[5].name, "Layers");
  EXPECT_EQ(l.custom[5].key, 'C');
  // Group bits and layer words are read as hexadecimal, so 8000 becomes 0x8000, whereas command
  // numbers such as 32799 are decimal.
  EXPECT_EQ(l.custom[5].groupBits, 0x8000u);
  EXPECT_EQ(l.custom[5].layerWords[0], 0xFFFFFFFFu);
  EXPECT_EQ(l.custom[6].name.size(), kCustomNameBytes);
  // A file that cannot be opened leaves the list.
  EXPECT_FALSE(l.ReadCustomFile(p.parent_path() / "no-such.cst", false, true));
  EXPECT_EQ(l.custom.size(), kinds.size());
  // A name is cut before a double-byte character that does not fit.
  const std::string longName = std::string(17, 'x') + "\x82\xA0";
  const auto q = WriteFile("keys_test2.cst", longName + "\n-1 -1 -1 -1 -1 1 - 0\n");
  // With the second argument true the entries go to the linked list instead of the own one. This
  // file also ends its lines with a bare newline, where the first used carriage returns too.
  ASSERT_TRUE(l.ReadCustomFile(q, true, true));
  ASSERT_EQ(l.linkedCustom.size(), 1u);
  EXPECT_EQ(l.linkedCustom[0].name, std::string(17, 'x'));
}

TEST(CustomKeyLists, ReadsTheLauncher) {
  // A launcher entry has a third line with its target, except for the folder kinds -11 and -12.
  // Reading one for the second Docs would swallow the name Site.
  const auto p = WriteFile("keys_test.fig",
                           "Docs\n-11 -1 -1 -1 -1 - 0\n"
                           "Manual\n-1 -1 -1 -1 -1 M 1\n/home/user/manual.pdf\n"
                           "Docs\n-12 -1 -1 -1 -1 - 0\n"
                           "Site\n0 1 -1 -1 -1 W 0\nhttps://example.org/a b\n");
  CustomKeyLists l;
  ASSERT_TRUE(l.ReadLauncherFile(p, false, true));
  ASSERT_EQ(l.launcher.size(), 4u);
  EXPECT_EQ(l.launcher[1].text, "/home/user/manual.pdf");
  EXPECT_EQ(l.launcher[1].key, 'M');
  EXPECT_EQ(l.launcher[1].shift, 1);
  EXPECT_TRUE(l.launcher[2].text.empty());
  // The target is the whole line, blanks included.
  EXPECT_EQ(l.launcher[3].text, "https://example.org/a b");
}

TEST(CustomKeyLists, FindAndRunByKey) {
  CustomKeyLists l;
  auto item = [](int kind, char key, int shift) {
    CustomItem e;
    e.kind = kind;
    e.key = key;
    e.shift = static_cast<std::uint8_t>(shift);
    return e;
  };
  // The folder also carries the key A and comes first, yet must be passed over; '-' means no key.
  // That leaves index 2 for A with Shift and index 3 for A without.
  l.custom = {item(kCustomKindFolder, 'A', 0), item(-1, '-', 0), item(-1, 'A', 1), item(-1, 'A', 0),
              item(-1, '5', 0)};
  LauncherItem li;
  li.key = '7';
  l.launcher = {li};
  // Shift has to match exactly, so 5 with Shift finds nothing, and a lower-case letter does not
  // match its capital.
  const struct {
    char c;
    bool shift;
    int found;
  } cases[] = {{'A', false, 3},  {'A', true, 2},   {'5', false, 4}, {'5', true, -1},
               {'-', false, -1}, {'a', false, -1}, {'B', false, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(l.FindCustomItemByKey(c.c, c.shift), c.found) << c.c << c.shift;
  std::vector<unsigned> posted;
  l.post = [&](unsigned id) { posted.push_back(id); };
  // Key indices run from 0 to 9 for the digits and from 10 to 35 for A to Z.
  EXPECT_TRUE(l.RunCustomItemByKey(10, false));  // 'A'
  EXPECT_EQ(l.customRunIndex, 3);
  EXPECT_TRUE(l.RunLauncherItemByKey(7, false));
  EXPECT_EQ(l.launcherRunIndex, 0);
  EXPECT_FALSE(l.RunCustomItemByKey(11, false));  // 'B': none
  // A failed search resets the index, so that the entry run before is not left selected.
  EXPECT_EQ(l.customRunIndex, -1);
  // 36 is one past Z and is refused.
  EXPECT_FALSE(l.RunCustomItemByKey(36, false));
  // Only the two successful runs posted anything.
  EXPECT_EQ(posted, (std::vector<unsigned>{kCmdRunCustomItem, kCmdRunLauncherItem}));
  EXPECT_EQ(CustomKeyChar(0), '0');
  EXPECT_EQ(CustomKeyChar(35), 'Z');
  EXPECT_EQ(CustomKeyChar(-1), 0);
}

// The frame's key with the lists wired: by the tab, the assigned command,
// the custom entry or the launcher entry runs first.
TEST(CustomKeyLists, TheTabChoosesWhatAKeyRuns) {
  // Tab 0 tries the assigned command, then custom, then launcher; tab 1 custom, assigned,
  // launcher; tab 2 launcher, assigned, custom. The rows with a missing candidate show which one
  // comes next.
  const struct {
    int tab;
    bool assigned, custom, launcher;
    unsigned runs;  // the command sent or posted
  } cases[] = {
      {0, true, true, true, 32799},
      {0, false, true, true, kCmdRunCustomItem},
      {0, false, false, true, kCmdRunLauncherItem},
      {1, true, true, true, kCmdRunCustomItem},
      {1, true, false, true, 32799},
      {1, false, false, true, kCmdRunLauncherItem},
      {2, true, true, true, kCmdRunLauncherItem},
      {2, true, true, false, 32799},
      {2, false, true, false, kCmdRunCustomItem},
  };
  for (const auto& c : cases) {
    CustomKeyLists lists;
    std::vector<unsigned> runs;
    lists.post = [&](unsigned id) { runs.push_back(id); };
    if (c.custom) {
      CustomItem e;
      e.key = 'K';
      lists.custom.push_back(e);
    }
    if (c.launcher) {
      LauncherItem e;
      e.key = 'K';
      lists.launcher.push_back(e);
    }
    std::array<int, kKeyCount> keys{}, shiftKeys{};
    if (c.assigned) keys[20] = 32799;  // 'K'
    FrameInput in;
    in.keys = &keys;
    in.shiftKeys = &shiftKeys;
    in.treeTab = c.tab;
    // Sent and posted commands go into the same vector, so the size check below also proves that
    // no second candidate ran after the first.
    in.sendCommand = [&](unsigned id) {
      runs.push_back(id);
      return true;
    };
    // The result tells KeyCommand whether an entry was found; on false it goes on to the next
    // candidate.
    in.runCustomCommandKey = [&](char ch, bool s) { return lists.RunCustomItemByChar(ch, s); };
    in.runLauncherKey = [&](char ch, bool s) { return lists.RunLauncherItemByChar(ch, s); };
    in.KeyCommand(20, static_cast<unsigned>(keys[20]), false);
    ASSERT_EQ(runs.size(), 1u) << c.tab;
    EXPECT_EQ(runs[0], c.runs) << "tab " << c.tab << c.assigned << c.custom << c.launcher;
  }
}

}  // namespace
}  // namespace tv
