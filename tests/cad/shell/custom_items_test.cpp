// The custom set's and launcher's lists: key lookup and run by key, the
// frame's key choosing between the assigned command and the lists by the
// command tree's tab, run indexes of linked entries, keys that move, and
// the history.
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <vector>

#include "cad/shell/custom/custom_items.h"
#include "cad/shell/frame/frame_input.h"

namespace tv {
namespace {

// Only the fields that the key tests need are set; the others keep their defaults. Kind -1 is an
// ordinary entry.
tagCUSTOMITEM Entry(const char* name, char key, int shift, unsigned command, int kind = -1) {
  tagCUSTOMITEM e;
  e.name = name;
  e.key = key;
  e.shift = static_cast<std::uint8_t>(shift);
  e.command = command;
  e.kind = kind;
  return e;
}

TEST(CustomLists, FindByKeySkipsFolderStartsKeylessAndLinkedEntries) {
  CustomLists l;
  // The folder start carries the same key as entry 2 and stands before it, so a search that
  // ignored the kind would return 0. The folder end is not skipped and is found at 4.
  l.custom = {Entry("folder", 'A', 0, 0, CUSTOM_KIND_FOLDER), Entry("none", '-', 0, 1),
              Entry("a", 'A', 0, 2), Entry("A+shift", 'A', 1, 3), Entry("end", 'B', 0, 0, -12)};
  l.linkedCustom = {Entry("linked", 'Z', 0, 9)};
  // Entry 1 has '-', the mark for no key, and still must not be found by it. Lower-case 'a'
  // matches nothing because keys are compared exactly, and 'Z' belongs to the linked set only,
  // which is not searched.
  const struct {
    char c;
    bool shift;
    int index;
  } cases[] = {{'A', false, 2}, {'A', true, 3}, {'B', false, 4}, {'Z', false, -1},
               {'-', false, -1}, {'a', false, -1}, {'C', false, -1}};
  for (const auto& c : cases) EXPECT_EQ(l.FindCustomItemByKey(c.c, c.shift), c.index) << c.c;
}

TEST(CustomLists, RunByKeyStoresTheIndexAndPosts) {
  CustomLists l;
  std::vector<unsigned> posted;
  l.post = [&](unsigned id) { posted.push_back(id); };
  l.custom = {Entry("x", '1', 0, 5), Entry("y", 'K', 1, 6)};
  tagLAUNCHITEM li;
  li.key = 'K';
  l.launcher = {tagLAUNCHITEM{}, li};
  // Key indexes run from 0 to 9 for the digits and from 10 to 35 for A to Z, so K is 10 + 10 = 20.
  EXPECT_TRUE(l.RunCustomItemByKey(20, true));  // 'K' with Shift
  // The posted command carries nothing but its id, so the entry to run has to be left in this
  // field.
  EXPECT_EQ(l.customRunIndex, 1);
  EXPECT_TRUE(l.RunLauncherItemByKey(20, false));
  EXPECT_EQ(l.launcherRunIndex, 1);
  EXPECT_FALSE(l.RunCustomItemByKey(20, false));
  // A key without an entry resets the index to -1. Otherwise the 1 of the earlier run would remain
  // and could be run again.
  EXPECT_EQ(l.customRunIndex, -1);
  // 36 is one past Z and has no character, so it is refused like a key without an entry.
  EXPECT_FALSE(l.RunCustomItemByKey(36, false));
  // Only the two successful runs posted something.
  EXPECT_EQ(posted, (std::vector<unsigned>{kCmdRunCustomItem, kCmdRunLauncherItem}));
  EXPECT_EQ(CustomKeyChar(1), '1');
  EXPECT_EQ(CustomKeyChar(35), 'Z');
  EXPECT_EQ(CustomKeyIndex('Z'), 35);
}

TEST(CustomLists, LinkedEntriesRunByIndexFrom10000) {
  CustomLists l;
  l.custom = {Entry("main", '-', 0, 1)};
  l.linkedCustom = {Entry("l0", '-', 0, 2), Entry("l1", '-', 0, 3)};
  EXPECT_EQ(l.CustomAt(0)->command, 1u);
  // 10000 and above count through the linked set, so 10001 is its second entry. An index in
  // neither range gives null, where GetCustomItem throws instead.
  EXPECT_EQ(l.CustomAt(10000)->command, 2u);
  EXPECT_EQ(l.CustomAt(10001)->command, 3u);
  EXPECT_EQ(l.CustomAt(10002), nullptr);
  EXPECT_EQ(l.CustomAt(1), nullptr);
  EXPECT_EQ(l.CustomAt(-1), nullptr);
}

TEST(CustomLists, AddRemoveAndBoundsChecks) {
  CustomLists l;
  // The 1 selects the main set. Without a position the entry is appended; the next call gives
  // position 0 and so goes in front of it.
  l.AddCustomItem(Entry("b", '-', 0, 2), 1);
  l.AddCustomItem(Entry("a", '-', 0, 1), 1, 0);
  l.AddCustomItem(Entry("linked", '-', 0, 9), 0, 0);  // the linked set always appends
  ASSERT_EQ(l.custom.size(), 2u);
  EXPECT_EQ(l.GetCustomItem(0).name, "a");
  EXPECT_THROW(l.GetCustomItem(2), std::invalid_argument);
  EXPECT_THROW(l.GetCustomItem(-1), std::invalid_argument);
  l.RemoveCustomItem(0);
  EXPECT_EQ(l.custom[0].name, "b");
  l.ClearCustomList(0);
  EXPECT_TRUE(l.linkedCustom.empty());
  EXPECT_EQ(l.custom.size(), 1u);
  // The answer is the same for every text, so the -1 expected below for the empty text can only
  // come from AddLauncherItem itself.
  l.classify = [](const std::string&) { return 4; };
  l.AddLauncherItem(tagLAUNCHITEM{}, "/x.pdf", 1);
  l.AddLauncherItem(tagLAUNCHITEM{}, "", 1);
  EXPECT_EQ(l.launcher[0].linkKind, 4);
  EXPECT_EQ(l.launcher[1].linkKind, -1);
}

TEST(CustomLists, AKeyEnteredTwiceMoves) {
  CustomLists l;
  l.custom = {Entry("a", 'K', 0, 1), Entry("b", 'K', 1, 2), Entry("c", 'K', 0, 3)};
  // The entry at index 2 is the new owner and keeps the key. Every other entry with the same key
  // and the same Shift state loses it, which clears entry 0 and leaves entry 1.
  l.TakeKey('K', false, 2);
  EXPECT_EQ(l.custom[0].key, '-');
  EXPECT_EQ(l.custom[0].shift, 0);
  EXPECT_EQ(l.custom[1].key, 'K');  // Shift+K is another key
  EXPECT_EQ(l.custom[2].key, 'K');
}

TEST(CustomLists, HistoryKeepsTheNewestUpToItsMaximum) {
  // The commands are added as 1, 2, 3 and the newest goes to the front, so a maximum of 2 keeps 3
  // and 2. A maximum of 0 turns the history off.
  const struct {
    int max, added;
    std::vector<unsigned> kept;  // commands, newest first
  } cases[] = {
      {0, 3, {}},
      {1, 3, {3}},
      {2, 3, {3, 2}},
      {20, 3, {3, 2, 1}},
  };
  for (const auto& c : cases) {
    CustomLists l;
    l.historyMax = c.max;
    for (int i = 1; i <= c.added; ++i)
      l.AddHistoryItem(CustomLists::HistoryEntryForCommand(static_cast<unsigned>(i)));
    std::vector<unsigned> got;
    for (const auto& e : l.history) got.push_back(e.command);
    EXPECT_EQ(got, c.kept) << c.max;
  }
  // Lowering the maximum keeps the surplus until the dialog trims it.
  CustomLists l;
  for (unsigned i = 1; i <= 5; ++i) l.AddHistoryItem(CustomLists::HistoryEntryForCommand(i));
  l.historyMax = 2;
  EXPECT_EQ(l.history.size(), 5u);
  l.TrimHistory();
  ASSERT_EQ(l.history.size(), 2u);
  EXPECT_EQ(l.history[0].command, 5u);
  // An item added over a lowered maximum brings the list down to it.
  CustomLists over;
  for (unsigned i = 1; i <= 5; ++i) over.AddHistoryItem(CustomLists::HistoryEntryForCommand(i));
  over.historyMax = 2;
  over.AddHistoryItem(CustomLists::HistoryEntryForCommand(6));
  // Six entries have to shrink to two in a single call; dropping just the oldest one for each
  // addition would leave five.
  ASSERT_EQ(over.history.size(), 2u);
  EXPECT_EQ(over.history[0].command, 6u);
  EXPECT_EQ(over.history[1].command, 5u);
  const tagCUSTOMITEM h = CustomLists::HistoryEntryForCommand(7);
  EXPECT_TRUE(h.name.empty());
  EXPECT_EQ(h.kind, -1);
  EXPECT_EQ(h.colour, -1);
  EXPECT_TRUE(h.param.empty());
}

// The frame's key with the lists wired: by the tab, the assigned command,
// the custom entry or the launcher entry runs first.
TEST(CustomLists, TheTabChoosesWhatAKeyRuns) {
  // Tab 1 puts the custom entry first and tab 2 the launcher entry. Otherwise the order is
  // assigned command, custom entry, launcher entry, and whatever is missing is passed over.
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
    CustomLists lists;
    std::vector<unsigned> runs;
    // Posted and sent commands go into the same list, so its size of 1 shows that a key runs one
    // thing and does not fall through to the next.
    lists.post = [&](unsigned id) { runs.push_back(id); };
    if (c.custom) lists.custom.push_back(Entry("c", 'K', 0, 1));
    if (c.launcher) {
      tagLAUNCHITEM e;
      e.key = 'K';
      lists.launcher.push_back(e);
    }
    // Both tables start at zero, which stands for a key without an assigned command. FrameInput
    // keeps only pointers to them, so they must outlive it.
    std::array<int, kKeyCount> keys{}, shiftKeys{};
    if (c.assigned) keys[20] = 32799;  // 'K'
    FrameInput in;
    in.keys = &keys;
    in.shiftKeys = &shiftKeys;
    in.treeTab = c.tab;
    in.sendCommand = [&](unsigned id) {
      runs.push_back(id);
      return true;
    };
    // The result tells whether the list had an entry for the key, which is what lets the next
    // choice have its turn.
    in.runCustomCommandKey = [&](char ch, bool s) { return lists.RunCustomItemByChar(ch, s); };
    in.runLauncherKey = [&](char ch, bool s) { return lists.RunLauncherItemByChar(ch, s); };
    in.KeyCommand(20, static_cast<unsigned>(keys[20]), false);
    ASSERT_EQ(runs.size(), 1u) << c.tab;
    EXPECT_EQ(runs[0], c.runs) << "tab " << c.tab << c.assigned << c.custom << c.launcher;
  }
}

}  // namespace
}  // namespace tv
