// The split display: tiles under the mouse, paging, labels and names, and
// the three split commands driven through the command harness (picks,
// prompts, the option bar's edits, move, copy and delete of layers, groups
// and partial drawings with their questions).
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cad/commands/delete_commands.h"
#include "cad/engine/mouse_input.h"
#include "cad/layers/layer_ops.h"
#include "cad/layers/split_commands.h"
#include "cad/layers/split_display.h"
#include "platform/cp932.h"
#include "tests/cad/engine/harness/engine_harness.h"

namespace tv {
namespace {

using harness::EngineHarness;

std::string Cp(const char* utf8) { return cw::Utf8ToCp932(utf8); }

// ---- the model ------------------------------------------------------------------------------

TEST(SplitDisplay, TileUnderPoint) {
  struct Case {
    int x, y, w, h, tile;
  };
  const Case cases[] = {
      {0, 0, 800, 600, 0},       {199, 149, 800, 600, 0},   {200, 0, 800, 600, 1},
      {799, 0, 800, 600, 3},     {0, 150, 800, 600, 4},     {450, 320, 800, 600, 10},
      {799, 599, 800, 600, 15},  {800, 0, 800, 600, -1},    {0, 600, 800, 600, -1},
      {-1, 10, 800, 600, -1},    {10, -1, 800, 600, -1},    {803, 10, 803, 600, -1},
      // Narrower or lower than 4 pixels: nothing is hit, nothing divides by 0.
      {0, 0, 3, 600, -1},        {1, 1, 800, 3, -1},        {0, 0, 0, 0, -1},
      {2, 2, 4, 4, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitTileAt(c.x, c.y, c.w, c.h), c.tile) << c.x << "," << c.y << " " << c.w;
    // The view's mouse logic answers the same.
    EXPECT_EQ(SplitDisplayCell(c.x, c.y, c.w, c.h), c.tile) << c.x << "," << c.y << " " << c.w;
  }
  // Every tile's rectangle is hit as that tile, corner to corner.
  for (int t = 0; t < kSplitTiles; ++t) {
    const DevRect r = SplitTileRect(t, 803, 602);
    EXPECT_EQ(SplitTileAt(r.left, r.top, 803, 602), t);
    EXPECT_EQ(SplitTileAt(r.right - 1, r.bottom - 1, 803, 602), t);
  }
}

class SplitModelTest : public ::testing::Test {
 protected:
  SplitModelTest() {
    while (h.doc.m_Subfigs.Count() < 25) h.doc.AppendNamedSubfig(nullptr);
  }
  EngineHarness h;
};

TEST_F(SplitModelTest, PagingAndTilesOfItems) {
  // Partial drawings: the second page starts at 16; 20 is tile 4.
  SplitView p{SPLIT_PARTIAL, 16};
  EXPECT_EQ(SplitTileOfItem(p, 20), 4);
  EXPECT_EQ(SplitItemOfTile(p, 4), 20);
  EXPECT_EQ(SplitTileOfItem(p, 15), -1);
  EXPECT_EQ(SplitTileOfItem(p, 32), -1);
  EXPECT_FALSE(CanPageSplitDisplay(h.doc, p));  // 25 partial drawings: 16 + 16 > 25
  EXPECT_EQ(NextSplitPage(h.doc, p, true), 16);
  EXPECT_EQ(NextSplitPage(h.doc, p, false), 0);
  SplitView p0{SPLIT_PARTIAL, 0};
  EXPECT_TRUE(CanPageSplitDisplay(h.doc, p0));
  EXPECT_EQ(NextSplitPage(h.doc, p0, true), 16);
  EXPECT_EQ(NextSplitPage(h.doc, p0, false), 0);
  // Layers page by groups up to group F.
  struct Case {
    int first;
    bool can;
  };
  for (const Case c : {Case{0, true}, Case{0x10, true}, Case{0xE0, true}, Case{0xF0, false},
                       Case{-1, false}}) {
    EXPECT_EQ(CanPageSplitDisplay(h.doc, {SPLIT_LAYERS, c.first}), c.can) << c.first;
  }
  SplitView l{SPLIT_LAYERS, 0x50};
  EXPECT_EQ(SplitTileOfItem(l, 0x5A), 10);
  EXPECT_EQ(SplitTileOfItem(l, 0x4F), -1);
  // Groups fill the grid whatever the first item.
  SplitView g{SPLIT_LAYER_GROUPS, -1};
  EXPECT_EQ(SplitTileOfItem(g, 7), 7);
  EXPECT_EQ(SplitItemOfTile(g, 12), 12);
  EXPECT_FALSE(CanPageSplitDisplay(h.doc, g));
}

TEST_F(SplitModelTest, LabelsNamesAndColours) {
  EXPECT_EQ(SplitTileLabel({SPLIT_LAYERS, 0xA0}, 11), " A-B ");
  EXPECT_EQ(SplitTileLabel({SPLIT_LAYER_GROUPS, -1}, 14), " E ");
  EXPECT_EQ(SplitTileLabel({SPLIT_PARTIAL, 0}, 3), "  3 ");
  EXPECT_EQ(SplitTileLabel({SPLIT_PARTIAL, 16}, 4), " 20 ");
  h.doc.m_Layers[0x12].SetName(Cp("壁芯").c_str(), true);
  std::strcpy(h.doc.m_LayerGroups[3].name, "PLAN");
  std::memset(h.doc.m_Subfigs[0].name, 0, sizeof h.doc.m_Subfigs[0].name);
  std::strcpy(h.doc.m_Subfigs[5].name, "detail");
  h.doc.DeleteSubfig(6);
  EXPECT_EQ(SplitItemName(h.doc, SPLIT_LAYERS, 0x12), Cp("壁芯"));
  EXPECT_EQ(SplitItemName(h.doc, SPLIT_LAYER_GROUPS, 3), "PLAN");
  EXPECT_EQ(SplitItemName(h.doc, SPLIT_PARTIAL, 0), Cp("[用紙]"));
  EXPECT_EQ(SplitItemName(h.doc, SPLIT_PARTIAL, 5), "detail");
  EXPECT_EQ(SplitItemName(h.doc, SPLIT_PARTIAL, 6), "");  // deleted
  EXPECT_EQ(SplitItemName(h.doc, SPLIT_PARTIAL, 99), "");
  // Cut with an ellipsis, never inside a double-byte character.
  const std::string jp = Cp("平面詳細図");  // 10 bytes
  struct Fit {
    std::string name;
    int pixels;
    std::string out;
  };
  // 5 pixels a byte: 30 pixels hold 6 bytes, "..." included.
  for (const Fit& f : {Fit{"detail", 60, "detail"}, Fit{"abcdefgh", 30, "abc..."},
                       Fit{jp, 100, jp}, Fit{jp, 50, jp}, Fit{jp, 40, Cp("平面") + "..."},
                       Fit{jp, 45, Cp("平面詳") + "..."}, Fit{"abc", 10, ""},
                       Fit{"abcdefgh", 15, "..."}}) {
    EXPECT_EQ(SplitFitName(f.name, f.pixels, 5), f.out) << f.name << " " << f.pixels;
  }
  SplitColours c{0x000000, 0x0000FF};
  SplitPicks picks{3, 0x21, 0x25};
  SplitView v{SPLIT_LAYERS, 0x20};
  h.doc.m_Layers[0x27].mayUpdate = 0;
  EXPECT_EQ(SplitLabelColour(h.doc, v, picks, 0x21, c), 0x0000FFu);
  EXPECT_EQ(SplitLabelColour(h.doc, v, picks, 0x25, c), 0x0000FFu);
  EXPECT_EQ(SplitLabelColour(h.doc, v, picks, 0x27, c), 0x808080u);
  EXPECT_EQ(SplitLabelColour(h.doc, v, picks, 0x22, c), 0xFFFFFFu);
  picks.step = 2;  // the destination is not yet picked
  EXPECT_EQ(SplitLabelColour(h.doc, v, picks, 0x25, c), 0xFFFFFFu);
}

// ---- the commands -----------------------------------------------------------------------------

class SplitCommandTest : public ::testing::Test {
 protected:
  SplitCommandTest() : split(h.session.split) {
    // Headless, the session leaves the step routines to the test.
    split.RegisterSteps();
    for (int id : SplitDisplayCommands::CommandIds())
      h.handlers[id] = [this, id](EngineHarness&) {
        h.session.docCommands.Dispatch(static_cast<unsigned>(id));
      };
    SplitDisplayHooks& k = split.Hooks();
    k.setSplitDisplay = [this](int mode) {
      h.host.splitDisplay = mode != 0;
      modes.push_back(mode);
    };
    k.highlight = [this](int item, int how) { highlights.emplace_back(item, how); };
    k.setItemText = [this](int id, const std::string& t) { texts[id] = t; };
    k.showItem = [this](int id, bool show) { shown[id] = show; };
    k.askWithSubfigCheck = [this](const std::string& text, bool* check) {
      dialogTexts.push_back(text);
      checkOffered = *check;
      *check = dialogCheck;
      return dialogYes;
    };
    k.renameName = [this](int caption, int maxBytes, std::string* name) {
      renameCaption = caption;
      renameMax = maxBytes;
      renamedFrom = *name;
      *name = newName;
      return true;
    };
    k.renameLayer = [this](std::string* s, std::string* l) {
      renamedFrom = *s;
      *s = newName;
      *l = newName;
      return true;
    };
    h.settings.layerOps = LayerOpChoices{};
    h.doc.m_nCurLayer = 0x23;
  }
  ~SplitCommandTest() override {
    h.settings.layerOps = LayerOpChoices{};
  }

  int LineOn(int layer, int subfig = 0) {
    const int i = h.AddLine(next, 0, next, 10);
    next += 1;
    h.doc.m_Lines[i].head.layer = static_cast<std::uint8_t>(layer);
    h.doc.m_Lines[i].head.subfig = subfig;
    return i;
  }
  std::map<int, int> CountsBy(bool subfig) const {
    std::map<int, int> out;
    for (int i = 0; i < h.doc.m_Lines.Count(); ++i) {
      const tagFIGLINE& l = h.doc.m_Lines[i];
      if (l.head.state >= 0) ++out[subfig ? l.head.subfig : l.head.layer];
    }
    return out;
  }
  void Tile(int t) { split.TileClicked(t); }
  void Yes() { h.host.messageBoxAnswers.push_back(6); }

  EngineHarness h;
  SplitDisplayCommands& split;
  std::vector<int> modes;
  std::vector<std::pair<int, int>> highlights;
  std::map<int, std::string> texts;
  std::map<int, bool> shown;
  std::vector<std::string> dialogTexts;
  bool checkOffered = false;
  bool dialogCheck = false;
  bool dialogYes = true;
  int renameCaption = -1, renameMax = 0;
  std::string renamedFrom, newName = "new";
  double next = 0;
};

TEST_F(SplitCommandTest, LayerSplitMovesALayerOntoAnother) {
  LineOn(0x23);
  LineOn(0x23);
  LineOn(0x25);
  h.cmd(kCmdLayerSplitDisplay);
  EXPECT_EQ(h.command(), kCmdRunLayerSplit);
  EXPECT_EQ(split.Mode(), SPLIT_LAYERS);
  EXPECT_EQ(split.First(), 0x20);  // the write layer's group
  EXPECT_EQ(h.promptId(), 672);
  EXPECT_EQ(h.host.optionBars.back(), 551);
  EXPECT_FALSE(shown[kIdcSplitExecute]);
  Tile(3);
  EXPECT_EQ(h.step(), 2);
  EXPECT_EQ(texts[kIdcSplitSource], "2-3");
  EXPECT_EQ(h.promptId(), 673);
  Tile(5);
  EXPECT_EQ(h.step(), 3);
  EXPECT_EQ(texts[kIdcSplitDest], "2-5");
  EXPECT_EQ(h.promptId(), 674);
  EXPECT_TRUE(shown[kIdcSplitExecute]);
  EXPECT_EQ(highlights, (std::vector<std::pair<int, int>>{{0x23, 1}, {0x25, 1}}));
  // "実行": question 675, then the move; the undo log is emptied.
  Yes();
  h.finish();
  EXPECT_EQ(CountsBy(false), (std::map<int, int>{{0x25, 3}}));
  EXPECT_EQ(h.step(), 1);
  EXPECT_EQ(texts[kIdcSplitSource], "");
  EXPECT_FALSE(shown[kIdcSplitExecute]);
  EXPECT_EQ(h.doc.UndoStepCounter(), 0);
  EXPECT_GE(h.host.refreshes, 1);
  EXPECT_EQ(h.host.messageBoxes.size(), 1u);
}

TEST_F(SplitCommandTest, StepsBackAndNoLeavesEverything) {
  LineOn(0x21);
  h.cmd(kCmdLayerSplitDisplay);
  Tile(1);
  Tile(4);
  h.back();  // the destination goes
  EXPECT_EQ(h.step(), 2);
  EXPECT_EQ(texts[kIdcSplitDest], "");
  Tile(6);
  Tile(6);  // the destination again: back to step 2
  EXPECT_EQ(h.step(), 2);
  Tile(1);  // the source again: back to step 1
  EXPECT_EQ(h.step(), 1);
  Tile(1);
  Tile(2);
  h.host.messageBoxAnswers.push_back(7);  // No
  h.finish();
  EXPECT_EQ(h.step(), 3);
  EXPECT_EQ(CountsBy(false), (std::map<int, int>{{0x21, 1}}));
}

TEST_F(SplitCommandTest, CopyAllowsADisplayOnlySourceMoveDoesNot) {
  LineOn(0x24);
  h.doc.m_Layers[0x24].editable = 0;  // shown, not editable
  h.cmd(kCmdLayerSplitDisplay);
  Tile(4);
  EXPECT_EQ(h.step(), 1);
  EXPECT_EQ(h.host.beeps, 1);
  EXPECT_EQ(h.host.warnings.back(), 793);
  h.settings.layerOps.copy = 1;
  Tile(4);
  EXPECT_EQ(h.step(), 2);
  // A destination must accept editing in either mode (the display-only
  // source clicked again is refused before it could step back).
  Tile(4);
  EXPECT_EQ(h.step(), 2);
  EXPECT_EQ(h.host.beeps, 2);
  h.doc.m_Layers[0x26].editable = 0;
  Tile(6);
  EXPECT_EQ(h.step(), 2);
  EXPECT_EQ(h.host.beeps, 3);
  Tile(7);
  Yes();
  h.finish();
  EXPECT_EQ(CountsBy(false), (std::map<int, int>{{0x24, 1}, {0x27, 1}}));
}

TEST_F(SplitCommandTest, GroupSplitThenLayerSplitShowsThePickedGroup) {
  LineOn(0x51);
  h.cmd(kCmdLayerGroupSplitDisplay);
  EXPECT_EQ(h.command(), kCmdRunLayerGroupSplit);
  EXPECT_EQ(split.First(), -1);
  EXPECT_EQ(h.promptId(), 677);
  Tile(5);
  EXPECT_EQ(texts[kIdcSplitSource], "5");
  h.cmd(kCmdLayerSplitDisplay);
  EXPECT_EQ(split.Mode(), SPLIT_LAYERS);
  EXPECT_EQ(split.First(), 0x50);
  EXPECT_EQ(SplitTileLabel(split.View(), 0), " 5-0 ");
  EXPECT_EQ(SplitTileLabel(split.View(), 15), " 5-F ");
  // The same command again ends the split display.
  h.cmd(kCmdLayerSplitDisplay);
  EXPECT_EQ(split.Mode(), SPLIT_NONE);
  EXPECT_EQ(h.command(), 0);
  EXPECT_FALSE(h.host.splitDisplay);
}

TEST_F(SplitCommandTest, GroupDeleteThroughTheDeleteCommand) {
  LineOn(0x31);
  LineOn(0x3F);
  LineOn(0x41);
  h.settings.layerOps.groupNames = kLayerNamesMove;  // "移動": delete the name too
  std::strcpy(h.doc.m_LayerGroups[3].name, "GONE");
  // The delete commands, as the program registers them.
  h.session.deleteCommands->Register(h.session.docCommands);
  h.cmd(kCmdLayerGroupSplitDisplay);
  Tile(3);
  Yes();
  h.session.docCommands.Dispatch(33482);  // "削除" of the split display's menu
  EXPECT_EQ(CountsBy(false), (std::map<int, int>{{0x41, 1}}));
  EXPECT_STREQ(h.doc.m_LayerGroups[3].name, "");
  EXPECT_EQ(h.step(), 1);
}

class SplitSubfigTest : public SplitCommandTest {
 protected:
  SplitSubfigTest() {
    while (h.doc.m_Subfigs.Count() < 25) h.doc.AppendNamedSubfig(nullptr);
    std::strcpy(h.doc.m_Subfigs[17].name, "south");
    std::strcpy(h.doc.m_Subfigs[20].name, "north");
    h.doc.m_nCurSubfig = 0;
  }
};

TEST_F(SplitSubfigTest, SecondPagePicksAndMoves) {
  LineOn(0, 17);
  LineOn(0, 17);
  LineOn(0, 20);
  h.cmd(kCmdPartialDrawingSplitDisplay);
  EXPECT_EQ(h.command(), kCmdRunPartialDrawingSplit);
  EXPECT_EQ(h.host.optionBars.back(), 676);
  EXPECT_EQ(h.promptId(), 887);
  EXPECT_TRUE(split.CanPage());
  split.SetFirst(16);
  Tile(1);  // partial drawing 17
  Tile(4);  // partial drawing 20
  EXPECT_EQ(highlights.back(), std::make_pair(20, 1));
  EXPECT_EQ(SplitTileOfItem(split.View(), 20), 4);
  EXPECT_EQ(texts[kIdcSplitSource], "17");
  EXPECT_EQ(texts[kIdcSplitDest], "20");
  // A move of a partial drawing other than 0 and the current one asks in
  // the dialog; with its check the destination takes the name and the
  // source goes.
  dialogCheck = true;
  h.finish();
  ASSERT_EQ(dialogTexts.size(), 1u);
  EXPECT_FALSE(checkOffered);
  EXPECT_NE(dialogTexts[0].find("17"), std::string::npos);
  EXPECT_EQ(CountsBy(true), (std::map<int, int>{{20, 3}}));
  EXPECT_STREQ(h.doc.m_Subfigs[20].name, "south");
  EXPECT_LT(h.doc.m_Subfigs[17].state, 0);
  EXPECT_TRUE(h.settings.layerOps.deleteSubfig);
  // Its tile is empty now and takes no click.
  Tile(1);
  EXPECT_EQ(h.step(), 1);
}

TEST_F(SplitSubfigTest, CopyAndTheCurrentPartialDrawingAskPlainly) {
  LineOn(0, 3);
  h.settings.layerOps.copy = 1;
  h.cmd(kCmdPartialDrawingSplitDisplay);
  Tile(3);
  Tile(5);
  Yes();
  h.finish();
  EXPECT_TRUE(dialogTexts.empty());
  EXPECT_EQ(h.host.messageBoxes.size(), 1u);
  EXPECT_EQ(CountsBy(true), (std::map<int, int>{{3, 1}, {5, 1}}));
  EXPECT_GE(h.doc.m_Subfigs[3].state, 0);
}

TEST_F(SplitSubfigTest, DeletingEntryZeroNeverOffersToDeleteIt) {
  LineOn(0, 0);
  LineOn(0, 9);
  h.settings.layerOps.deleteSubfig = true;
  h.cmd(kCmdPartialDrawingSplitDisplay);
  Tile(0);
  Yes();
  split.RunStep(-1);
  EXPECT_TRUE(dialogTexts.empty());
  EXPECT_EQ(CountsBy(true), (std::map<int, int>{{9, 1}}));
  EXPECT_GE(h.doc.m_Subfigs[0].state, 0);
  // Another partial drawing: the dialog, its check remembered, the
  // partial drawing deleted and no scale area left bound to it.
  tagSCALEAREA area{};
  area.active = 1;
  area.scale = 1;
  area.subfig = 9;
  h.doc.AppendScaleArea(&area);
  dialogCheck = true;
  Tile(9);
  split.RunStep(-1);
  ASSERT_EQ(dialogTexts.size(), 1u);
  EXPECT_TRUE(checkOffered);
  dialogTexts.clear();
  EXPECT_TRUE(CountsBy(true).empty());
  EXPECT_LT(h.doc.m_Subfigs[9].state, 0);
  EXPECT_EQ(h.doc.m_ScaleAreas[0].subfig, -1);
}

TEST_F(SplitSubfigTest, RenameTakesTheSourcesName) {
  h.cmd(kCmdPartialDrawingSplitDisplay);
  Tile(0);
  split.SetFirst(16);
  Tile(4);
  EXPECT_EQ(h.step(), 3);  // 0 then 20
  h.back();
  newName = "east";
  h.session.docCommands.Dispatch(kCmdRenameSplitItem);
  EXPECT_EQ(renameCaption, 555);
  EXPECT_EQ(renameMax, 256);
  EXPECT_EQ(renamedFrom, "");
  EXPECT_STREQ(h.doc.m_Subfigs[0].name, "east");
  EXPECT_EQ(h.step(), 1);
  EXPECT_TRUE(h.doc.IsModified());
  // The layer split renames the layer's short and full names.
  h.cmd(kCmdLayerSplitDisplay);
  Tile(2);
  newName = Cp("基礎伏図面");
  h.session.docCommands.Dispatch(kCmdRenameSplitItem);
  EXPECT_EQ(h.doc.m_Layers[0x22].GetName(), Cp("基礎伏図面"));
  EXPECT_EQ(std::string(h.doc.m_Layers[0x22].name), Cp("基礎伏図"));
}

}  // namespace
}  // namespace tv
