// Running custom entries in a drawing: layer and attributes made current,
// display-layer entries restoring what is shown, parameter texts loaded
// before the canonical command is posted, the history, and command and
// display-layer memory storing new entries (key moved, file written).
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "cad/commands/corner_commands.h"
#include "cad/engine/engine_host.h"
#include "cad/layers/layer_state.h"
#include "cad/session/draw_session.h"
#include "cad/shell/custom/custom_files.h"
#include "cad/shell/custom/custom_run.h"
#include "cad/engine/program_settings.h"

namespace tv {
namespace {

// Gives each test its own document, lists and runner, and records what would normally reach the
// application: posted command ids go to posted, layer warnings are counted. A test fills the
// lists, sets customRunIndex or installs further hooks, calls the runner, then checks the
// document, the lists and the recorded ids. Members are declared in the order they depend on each
// other, since the session is built from host and settings and the runner from lists and params.
// The lambdas capture this, so a copied fixture would still report into the one it was copied
// from.
struct RunFixture {
  ProgramSettings settings;
  EngineHost host;
  DrawSession s{{host, settings}};
  CustomLists lists;
  ParamValues values;
  ParamContext params;
  CustomRunner runner{lists, params};
  std::vector<unsigned> posted;
  int warnings = 0;
  RunFixture() {
    params.values = &values;
    runner.Hooks().postCommand = [this](unsigned id) { posted.push_back(id); };
    s.layers.hooks.statusWarn = [this](int) { ++warnings; };
    s.layers.colorMode = 0;
  }
};

TEST(CustomRun, LayerAndAttributesBecomeCurrent) {
  // A current layer is packed as group * 16 + layer, and -1 keeps that part. From 0x23, kind 5
  // with layer 7 gives 5 * 16 + 7 = 0x57, while kind -1 with layer 9 stays in group 2 and gives
  // 0x29.
  const struct {
    int kind, layer, colour;
    int startLayer;
    int wantLayer, wantColour;
  } cases[] = {
      {-1, -1, -1, 0x23, 0x23, 0},  // keep everything
      {5, -1, 4, 0x23, 0x5 * 16 + 0, 4},  // the group's write layer (0)
      {5, 7, -1, 0x23, 0x57, 0},
      {-1, 9, 2, 0x23, 0x29, 2},  // a layer of the current group
  };
  for (const auto& c : cases) {
    RunFixture f;
    f.s.doc.m_nCurLayer = c.startLayer;
    f.s.doc.m_nCurColor = 0;
    tagCUSTOMITEM e;
    e.kind = c.kind;
    e.layer = c.layer;
    e.colour = c.colour;
    // Set in every row, so the first row also shows that an attribute is applied when layer and
    // colour are both kept.
    e.width = 3;
    ApplyItemLayerAndAttributes(f.s, e);
    EXPECT_EQ(f.s.doc.m_nCurLayer, c.wantLayer) << c.kind << "," << c.layer;
    EXPECT_EQ(f.s.doc.m_nCurColor, c.wantColour);
    EXPECT_EQ(f.s.doc.m_nCurWidth, 3);
  }
}

TEST(CustomRun, ALayerThatMayNotBeUpdatedIsRefusedButAttributesApply) {
  RunFixture f;
  f.s.doc.m_nCurLayer = 0;
  // 0x17 is group 1, layer 7, exactly the target of the entry below. The refusal costs one warning
  // and leaves the current layer alone, but must not stop the line type from being applied.
  f.s.doc.m_Layers[0x17].mayUpdate = 0;
  tagCUSTOMITEM e;
  e.kind = 1;
  e.layer = 7;
  e.lineType = 2;
  ApplyItemLayerAndAttributes(f.s, e);
  EXPECT_EQ(f.s.doc.m_nCurLayer, 0);
  EXPECT_EQ(f.warnings, 1);
  EXPECT_EQ(f.s.doc.m_nCurLineType, 2);
}

TEST(CustomRun, DisplayLayerEntriesRestoreVisibilityAndKeepAttributes) {
  RunFixture f;
  CDrawDoc& doc = f.s.doc;
  doc.m_nCurColor = 3;
  doc.m_nCurLineType = 1;
  tagCUSTOMITEM e;
  e.kind = CUSTOM_KIND_VIEW_LAYERS;
  // Group 2 and write layer 5 combine to the current layer 0x25 expected below.
  e.viewGroup = 2;
  e.viewWriteLayer = 5;
  e.SetGroupShown(2, true);
  e.SetLayerShown(0x25, true);
  // Layer 0x80 belongs to group 8, which the entry does not mark as shown. The layer's own flag is
  // restored all the same, independently of its group.
  e.SetLayerShown(0x80, true);
  e.colour = 9;  // no meaning for this kind
  f.lists.custom = {e};
  f.lists.customRunIndex = 0;
  f.runner.OnRunCustomItem(f.s);
  EXPECT_EQ(doc.m_nCurLayer, 0x25);
  EXPECT_TRUE(doc.m_LayerGroups[2].shown);
  EXPECT_FALSE(doc.m_LayerGroups[3].shown);
  EXPECT_TRUE(doc.m_Layers[0x25].shown);
  EXPECT_TRUE(doc.m_Layers[0x80].shown);
  EXPECT_FALSE(doc.m_Layers[0x24].shown);
  EXPECT_EQ(doc.m_nCurColor, 3);
  EXPECT_EQ(doc.m_nCurLineType, 1);
  // The entry takes effect directly on the document, so there is no command to post and nothing
  // for the history to repeat.
  EXPECT_TRUE(f.posted.empty());
  EXPECT_TRUE(f.lists.history.empty());
}

TEST(CustomRun, AnEntryLoadsItsTextAndPostsTheCanonicalCommand) {
  RunFixture f;
  tagCUSTOMITEM e;
  // 32813 is posted as 32812, and the parameter keys use that id too: field 1 of the text, counted
  // from 0, is 10 and lands under "32812.1".
  e.command = 32813;
  e.param = "1,10,20,4,0,0";
  f.lists.linkedCustom = {e};
  f.lists.customRunIndex = 10000;  // the linked set's first entry
  f.runner.OnRunCustomItem(f.s);
  EXPECT_EQ(f.posted, std::vector<unsigned>{32812});
  EXPECT_EQ(f.values.Get("32812.1"), 10);
  // The pending index is used up by the run, which is why the second run below has to set it
  // again.
  EXPECT_EQ(f.lists.customRunIndex, -1);
  ASSERT_EQ(f.lists.history.size(), 1u);
  EXPECT_EQ(f.lists.history[0].param, e.param);
  // With the history maximum 0 nothing is recorded.
  f.lists.historyMax = 0;
  // Removes the entry left by the first run, so the check below sees only what the second one
  // adds.
  f.lists.ClearHistory();
  f.lists.customRunIndex = 10000;
  f.runner.OnRunCustomItem(f.s);
  EXPECT_TRUE(f.lists.history.empty());
  // posted collects over both runs, so 2 means the command still went out although the history
  // stayed empty.
  EXPECT_EQ(f.posted.size(), 2u);
}

TEST(CustomRun, CommandMemoryStoresTheCanonicalIdAndMovesTheKey) {
  RunFixture f;
  const auto file = std::filesystem::temp_directory_path() / "custom_memory.cst";
  // A file left from an earlier run could make the read-back below succeed without anything being
  // written.
  std::filesystem::remove(file);
  f.lists.customFile = file.string();
  tagCUSTOMITEM other;
  other.name = "other";
  other.key = 'R';
  f.lists.custom = {other};
  // Only field 1 has a value. The stored text fills the other five with 0, giving "0,30,0,0,0,0".
  f.values.Set("32812.1", 30);
  // Splits into kind 3 and layer 4 in the stored entry.
  f.s.doc.m_nCurLayer = 0x34;
  f.runner.Hooks().runningCommand = [] { return 32813u; };
  // Text exists only for the canonical id, so the name "rect" shows that 32813 was mapped before
  // the lookup. Having a menu text is also what makes the editor receive fixed as true.
  f.runner.Hooks().menuText = [](unsigned id) { return id == 32812 ? std::string("rect") : ""; };
  bool fixedSeen = false;
  f.runner.Hooks().editCustomItem = [&](tagCUSTOMITEM* item, bool fixed) {
    fixedSeen = fixed;
    // Picks the key that "other" already holds. A key belongs to one entry, so the older one must
    // fall back to '-'.
    item->key = 'R';
    return true;
  };
  f.runner.OnCommandMemory(f.s);
  EXPECT_TRUE(fixedSeen);
  ASSERT_EQ(f.lists.custom.size(), 2u);
  const tagCUSTOMITEM& e = f.lists.custom[1];
  EXPECT_EQ(e.name, "rect");
  EXPECT_EQ(e.command, 32812u);
  EXPECT_EQ(e.param, "0,30,0,0,0,0");
  EXPECT_EQ(e.kind, 3);
  EXPECT_EQ(e.layer, 4);
  EXPECT_EQ(f.lists.custom[0].key, '-');  // the key moved
  EXPECT_EQ(f.posted, std::vector<unsigned>{kCmdRebuildCustomTree});
  // The set was written at once.
  CustomLists back;
  ASSERT_TRUE(ReadCustomFile(back, file, 1, true));
  // Comparing whole sets also covers the key taken from "other", so the file has to be written
  // after both changes.
  EXPECT_EQ(back.custom, f.lists.custom);
  // Cancel stores nothing.
  f.runner.Hooks().editCustomItem = [](tagCUSTOMITEM*, bool) { return false; };
  f.runner.OnCommandMemory(f.s);
  EXPECT_EQ(f.lists.custom.size(), 2u);
}

TEST(CustomRun, CommandMemoryWithoutMenuTextProposesANameAndNoCommand) {
  RunFixture f;
  f.runner.Hooks().runningCommand = [] { return 32813u; };
  // Starts as the opposite of the expected value, so the check fails if the editor is not called.
  bool fixedSeen = true;
  tagCUSTOMITEM seen;
  f.runner.Hooks().editCustomItem = [&](tagCUSTOMITEM* item, bool fixed) {
    fixedSeen = fixed;
    seen = *item;
    return false;
  };
  f.runner.OnCommandMemory(f.s);
  EXPECT_FALSE(fixedSeen);
  EXPECT_EQ(seen.name, ProposedEntryName());
  EXPECT_EQ(seen.command, 0u);
  EXPECT_TRUE(seen.param.empty());
}

TEST(CustomRun, DisplayLayerMemoryTakesWhatIsShown) {
  RunFixture f;
  CDrawDoc& doc = f.s.doc;
  // Clears everything first, so the flags set below are the only ones the new entry can pick up,
  // whatever a new document shows.
  for (auto& g : doc.m_LayerGroups) g.shown = 0;
  for (auto& l : doc.m_Layers) l.shown = 0;
  doc.m_LayerGroups[1].shown = 1;
  doc.m_Layers[0x13].shown = 1;
  doc.m_nCurLayer = 0x13;
  doc.m_LayerGroups[1].writeLayer = 3;
  f.runner.Hooks().editViewName = [](tagCUSTOMITEM* item) {
    item->name = "view";
    return true;
  };
  f.runner.OnViewLayerMemory(f.s);
  ASSERT_EQ(f.lists.custom.size(), 1u);
  const tagCUSTOMITEM& e = f.lists.custom[0];
  EXPECT_TRUE(e.IsViewLayers());
  EXPECT_EQ(e.viewGroup, 1);
  EXPECT_EQ(e.viewWriteLayer, 3);
  EXPECT_TRUE(e.GroupShown(1));
  EXPECT_FALSE(e.GroupShown(0));
  EXPECT_TRUE(e.LayerShown(0x13));
  EXPECT_FALSE(e.LayerShown(0x12));
  // An empty name stores nothing.
  f.runner.Hooks().editViewName = [](tagCUSTOMITEM* item) {
    item->name.clear();
    return true;
  };
  f.runner.OnViewLayerMemory(f.s);
  // The hook returned true this time, so it is the empty name alone that prevents storing.
  EXPECT_EQ(f.lists.custom.size(), 1u);
}

TEST(CustomRun, HistoryRerunIsNotRecordedAgain) {
  RunFixture f;
  // Four entries go in before the maximum drops to 3. Trimming the oldest leaves commands 2, 3 and
  // 4, so index 1 is command 3.
  for (unsigned i = 1; i <= 4; ++i) f.lists.AddHistoryItem(CustomLists::HistoryEntryForCommand(i));
  f.lists.historyMax = 3;
  f.runner.Hooks().chooseHistory = [](CustomLists& l) {
    EXPECT_EQ(l.history.size(), 3u);  // trimmed as the dialog opens
    return 1;
  };
  f.runner.OnCommandHistory(f.s);
  EXPECT_EQ(f.posted, std::vector<unsigned>{3});
  EXPECT_EQ(f.lists.history.size(), 3u);
}

TEST(CustomRun, WhileRecordingAMacroTheEntryEndsTheCommandAndBecomesAStep) {
  // State 1 is recording: 32830 is sent to end the running command and the entry is added as a
  // step. States 0 and 2 do neither. Sent and posted ids are kept apart because they leave through
  // different hooks.
  struct Case {
    int state;
    const char* name;
    std::vector<unsigned> sent, posted;
    std::size_t steps;
  } cases[] = {
      {0, "a", {}, {32812}, 0},
      {1, "a", {32830}, {32812}, 1},
      {2, "a", {}, {32812}, 0},
      {2, "!wait", {}, {32812, 33230}, 0},  // a running macro pauses after "!" steps
  };
  for (const Case& c : cases) {
    RunFixture f;
    std::vector<unsigned> sent;
    f.runner.Hooks().sendCommand = [&sent](unsigned id) { sent.push_back(id); };
    f.lists.macroState = c.state;
    tagCUSTOMITEM e;
    e.name = c.name;
    e.key = 'K';
    e.shift = 1;
    e.command = 32813;
    e.param = "1,100,50,4,0,0";
    f.runner.RunItem(f.s, e, false);
    EXPECT_EQ(sent, c.sent) << c.name;
    EXPECT_EQ(f.posted, c.posted) << c.name;
    // Must stop the test on a mismatch, because front() below is undefined on an empty list.
    ASSERT_EQ(f.lists.macro.size(), c.steps);
    if (c.steps) {
      // A step gives up its shortcut, so it cannot compete with the entry for the key. It keeps
      // the id as entered, 32813; the change to 32812 applies only to what is posted.
      const tagCUSTOMITEM& step = f.lists.macro.front();
      EXPECT_EQ(step.key, '-');
      EXPECT_EQ(step.shift, 0);
      EXPECT_EQ(step.macroStep, 1);
      EXPECT_EQ(step.param, e.param);  // its own copy of the text
      EXPECT_EQ(step.command, 32813u);
    }
  }
}

TEST(CustomRun, MacroListInsertsAppendsAndClears) {
  CustomLists lists;
  int changes = 0;
  lists.macroChanged = [&changes] { ++changes; };
  tagCUSTOMITEM e;
  for (const char* n : {"a", "b"}) {
    e.name = n;
    lists.AddMacroItem(e);
  }
  e.name = "first";
  lists.AddMacroItem(e, 0);
  e.name = "beyond";
  // A position past the end appends, just like leaving the position out.
  lists.AddMacroItem(e, 99);
  ASSERT_EQ(lists.macro.size(), 4u);
  EXPECT_EQ(lists.macro[0].name, "first");
  EXPECT_EQ(lists.macro[3].name, "beyond");
  lists.custom.push_back(e);
  lists.ClearCustomCommands();
  EXPECT_TRUE(lists.macro.empty());
  EXPECT_EQ(lists.custom.size(), 1u);  // the set is not touched
  // Four additions and one clear. Pushing onto custom directly does not report a change.
  EXPECT_EQ(changes, 5);
}

TEST(CustomRun, ALinkStepOpensItsText) {
  RunFixture f;
  std::string opened;
  f.runner.Hooks().openLink = [&opened](const std::string& t) { opened = t; };
  tagCUSTOMITEM e;
  // For this command the parameter text is handed over whole as the link, not split into values,
  // and no command is posted.
  e.command = 33231;
  e.param = "/tmp/plan.tvd";
  f.runner.RunItem(f.s, e, true);
  EXPECT_EQ(opened, "/tmp/plan.tvd");
  EXPECT_TRUE(f.posted.empty());
}

}  // namespace
}  // namespace tv
