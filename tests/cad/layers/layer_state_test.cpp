// The layer and layer-group state: the display cycle, the write layer, the
// commands of the two layer bars and the menus through the document's
// command map, the hidden-layer history and the packed snapshot.
#include <gtest/gtest.h>

#include <map>

#include "cad/layers/layer_state.h"
#include "tests/cad/engine/harness/engine_harness.h"

namespace tv {
namespace {

using harness::EngineHarness;

// Counts what the layer commands draw and erase.
struct CountingPainter : IFigPainter {
  // Keyed by kind and index, so size() counts distinct figures and the value counts repeated
  // draws. Reading with [] inserts a missing key, so the tests check size() before they look up an
  // entry.
  std::map<std::pair<int, int>, int> drawn, erased;  // (kind, index) -> times
  int brackets = 0;
  void BeginViewDraw(CDrawDoc&) override { ++brackets; }
  void DrawEntityAt(CDrawDoc&, int kind, int index, bool bDraw) override {
    // Both branches are lvalues of the same map type, so the conditional yields a reference and
    // the increment lands in the member itself, not in a copy.
    ++(bDraw ? drawn : erased)[{kind, index}];
  }
};

struct CountingBar : ILayerBar {
  int groups = 0, layers = 0;
  void RefreshGroupButtons(CDrawDoc&) override { ++groups; }
  void RefreshLayerButtons(CDrawDoc&) override { ++layers; }
};

class LayerStateTest : public ::testing::Test {
 protected:
  // The reference binds to a member of h, so h has to stay declared ahead of layers.
  LayerStateTest() : layers(h.session.layers) {
    h.doc.SetPainter(&painter);
    layers.bar = &bar;
    // The step routines of 32990 and 33020 (headless sessions keep
    // placeholders); the map entries go to a scratch map.
    layers.Register(scratch, h.engine);
  }
  // Members are destroyed in reverse order, so painter goes before h. Without this reset the
  // document would still point at a dead painter while h is torn down.
  ~LayerStateTest() override { h.doc.SetPainter(nullptr); }

  // A line on a layer.
  int LineOn(int layer) {
    // The line runs from x 0 to 10 at y = layer * 20, so a click at (5, layer * 20) meets its
    // middle, and lines on different layers lie 20 apart.
    const int i = h.AddLine(0, layer * 20, 10, layer * 20);
    h.doc.m_Lines[i].head.layer = static_cast<std::uint8_t>(layer);
    return i;
  }
  // A failed ASSERT_TRUE leaves only this helper; the calling test records the failure and carries
  // on.
  void Send(unsigned id) { ASSERT_TRUE(h.session.docCommands.Dispatch(id)); }
  // Folds the two flags into 0 hidden, 1 display only, 2 editable. A hidden layer gives 0 whatever
  // its editable flag holds, and the flags of its group are not looked at.
  int State(int layer) const {
    const CDraftLayer& l = h.doc.m_Layers[layer];
    return l.shown ? (l.editable ? 2 : 1) : 0;
  }
  int GroupState(int g) const {
    const tagLAYERGROUP& l = h.doc.m_LayerGroups[g];
    return l.shown ? (l.editable ? 2 : 1) : 0;
  }

  EngineHarness h;
  CommandMap scratch;
  CountingPainter painter;
  CountingBar bar;
  LayerState& layers;
};

TEST(LayerCycle, HiddenDisplayOnlyEditable) {
  struct Case {
    std::uint8_t shown, editable, nextShown, nextEditable;
  } cases[] = {{0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 0, 0}, {0, 1, 1, 1}};
  for (const Case& c : cases) {
    std::uint8_t s = c.shown, e = c.editable;
    LayerCycleState(&s, &e);
    EXPECT_EQ(s, c.nextShown);
    EXPECT_EQ(e, c.nextEditable);
  }
}

TEST_F(LayerStateTest, LayerButtonCyclesAndRedrawsOnlyThatLayer) {
  // The lines on layer 3 are there to catch a redraw that reaches past the clicked layer.
  const int onTwo = LineOn(2);
  LineOn(3);
  LineOn(3);
  ASSERT_EQ(State(2), 2);
  Send(ID_LAYER_FIRST + 2);  // editable -> hidden: erased
  EXPECT_EQ(State(2), 0);
  EXPECT_EQ(painter.erased.size(), 1u);
  EXPECT_EQ((painter.erased[{FIG_LINE, onTwo}]), 1);
  EXPECT_TRUE(painter.drawn.empty());
  Send(ID_LAYER_FIRST + 2);  // hidden -> display only: drawn
  EXPECT_EQ(State(2), 1);
  EXPECT_EQ(painter.drawn.size(), 1u);
  Send(ID_LAYER_FIRST + 2);  // display only -> editable
  EXPECT_EQ(State(2), 2);
  // One refresh of the layer buttons for each of the three clicks.
  EXPECT_EQ(bar.layers, 3);
}

TEST_F(LayerStateTest, WriteLayerStaysEditableUnderTheOption) {
  h.doc.m_Layers[0].shown = 0;
  h.doc.m_Layers[0].editable = 0;
  // The plain cycle would stop at display only (0,0 to 1,0); with keepWriteLayer on, the write
  // layer goes on to editable.
  Send(ID_LAYER_FIRST + 0);  // one click: straight to editable
  EXPECT_EQ(State(0), 2);
  Send(ID_LAYER_FIRST + 0);  // editable: nothing happens
  EXPECT_EQ(State(0), 2);
  layers.options.keepWriteLayer = false;
  Send(ID_LAYER_FIRST + 0);
  EXPECT_EQ(State(0), 0);
}

TEST_F(LayerStateTest, CurrentGroupHiddenBecomesEditableInOneClick) {
  h.doc.m_LayerGroups[0].shown = 0;
  h.doc.m_LayerGroups[0].editable = 0;
  Send(ID_LAYER_GROUP_FIRST + 0);
  EXPECT_EQ(GroupState(0), 2);
  Send(ID_LAYER_GROUP_FIRST + 0);
  EXPECT_EQ(GroupState(0), 2);
  Send(ID_LAYER_GROUP_FIRST + 5);  // another group: editable -> hidden
  EXPECT_EQ(GroupState(5), 0);
}

TEST_F(LayerStateTest, SelectLayerAndGroup) {
  h.doc.m_LayerGroups[3].scale = 50;
  h.doc.m_LayerGroups[3].writeLayer = 7;
  Send(ID_WRITE_LAYER_GROUP_FIRST + 3);
  // Choosing a group brings along its stored write layer and scale: 3 * 16 + 7 = 55, at scale 50.
  EXPECT_EQ(h.doc.m_nCurLayer, 3 * 16 + 7);
  EXPECT_EQ(h.doc.m_dCurScale, 50);
  Send(ID_WRITE_LAYER_FIRST + 10);
  EXPECT_EQ(h.doc.m_nCurLayer, 3 * 16 + 10);
  // The choice is also stored in the group, so the group's writeLayer follows the current layer.
  EXPECT_EQ(h.doc.m_LayerGroups[3].writeLayer, 10);
  // A layer that may not be updated: a beep and nothing else.
  h.doc.m_Layers[3 * 16 + 4].locked = 1;
  Send(ID_WRITE_LAYER_FIRST + 4);
  EXPECT_EQ(h.host.beeps, 1);
  EXPECT_EQ(h.doc.m_nCurLayer, 3 * 16 + 10);
  CmdUI ui;
  ui.id = ID_WRITE_LAYER_FIRST + 10;
  EXPECT_TRUE(h.session.docCommands.Update(ui));
  EXPECT_EQ(ui.checked, 1);
}

TEST_F(LayerStateTest, WriteScaleTwoKeepsTheScale) {
  h.doc.m_LayerGroups[2].scale = 20;
  h.doc.m_dCurScale = h.doc.m_dDisplayScale = 1;
  layers.options.writeScale = 2;
  layers.SetWriteLayer(2, -1);
  EXPECT_EQ(h.doc.m_nCurLayer, 32);
  EXPECT_EQ(h.doc.m_dCurScale, 1);
  layers.options.writeScale = 1;
  // Group 2 is already current here, yet the call still applies its scale of 20.
  layers.SetWriteLayer(2, -1);
  EXPECT_EQ(h.doc.m_dCurScale, 20);
}

TEST_F(LayerStateTest, AllLayersReferenceIsTheLayerAfterTheWriteLayer) {
  h.doc.m_nCurLayer = 15;  // layer F: the reference is E
  Send(ID_CHANGE_ALL_LAYERS);
  // The reference, layer E, is editable, so its next state is hidden, and the other layers take
  // that state instead of each cycling from its own.
  for (int l = 0; l < 15; ++l) EXPECT_EQ(State(l), 0) << l;
  EXPECT_EQ(State(15), 2);
  EXPECT_GT(h.host.refreshes, 0);
  layers.options.keepWriteLayer = false;
  // Layer F is still editable and cycles to hidden, and all 16 follow. Had the hidden layer E been
  // the reference again, they would have come out display only.
  Send(ID_CHANGE_ALL_LAYERS);  // the write layer itself is the reference and cycles
  for (int l = 0; l < 16; ++l) EXPECT_EQ(State(l), 0) << l;
}

TEST_F(LayerStateTest, AllGroupsSkipTheCurrentGroup) {
  Send(ID_CHANGE_ALL_LAYER_GROUPS);
  EXPECT_EQ(GroupState(0), 2);
  for (int g = 1; g < 16; ++g) EXPECT_EQ(GroupState(g), 0) << g;
}

TEST_F(LayerStateTest, GroupCommandsLeaveLayersAlone) {
  // Layer 20 is layer 4 of group 1 (16 + 4). It stays hidden through the group command and comes
  // back only with the layer command below.
  h.doc.m_Layers[20].shown = 0;
  h.doc.m_LayerGroups[4].editable = 0;
  Send(kCmdAllGroupsEditable);
  EXPECT_EQ(GroupState(4), 2);
  EXPECT_EQ(State(20), 0);
  Send(kCmdAllLayersEditable);
  EXPECT_EQ(State(20), 2);
  Send(kCmdWriteLayerOnly);
  for (int l = 0; l < 16; ++l) EXPECT_EQ(State(l), l == 0 ? 2 : 0);
  for (int g = 1; g < 16; ++g) EXPECT_EQ(GroupState(g), 0);
  Send(kCmdShowAllLayers);
  for (int l = 0; l < 256; ++l) EXPECT_TRUE(h.doc.m_Layers[l].shown);
}

TEST_F(LayerStateTest, InvertKeepsTheWriteLayer) {
  h.doc.m_Layers[5].shown = h.doc.m_Layers[5].editable = 0;
  Send(kCmdInvertLayers);
  EXPECT_EQ(State(0), 2);  // the write layer
  EXPECT_EQ(State(5), 2);
  EXPECT_EQ(State(6), 0);
  EXPECT_EQ(GroupState(1), 0);
  // Layer 16 belongs to group 1, so the inversion reaches layers outside the current group as
  // well.
  EXPECT_EQ(State(16), 0);
}

TEST_F(LayerStateTest, HideLayerHistoryKeepsTheFiveNewest) {
  for (int l = 1; l <= 6; ++l) {
    const int i = LineOn(l);
    (void)i;
  }
  // Routes the engine's command to the document's command map, so that h.cmd starts the real hide
  // command.
  h.handlers[ID_HIDE_LAYER] = [this](EngineHarness&) { Send(ID_HIDE_LAYER); };
  h.cmd(ID_HIDE_LAYER);
  EXPECT_EQ(h.promptId(), 661);
  for (int l = 1; l <= 6; ++l) h.click(5, l * 20);
  for (int l = 1; l <= 6; ++l) EXPECT_EQ(State(l), 0) << l;
  // Newest first. The low byte is the layer, and 0x100 is set because these layers were editable
  // when hidden. Six were hidden and five are kept, so 0x101 has dropped out.
  const std::vector<std::uint16_t> expected = {0x106, 0x105, 0x104, 0x103, 0x102};
  EXPECT_EQ(layers.hiddenHistory, expected);
  // Hiding a layer already listed moves it to the front.
  layers.PushHiddenLayerHistory(3);
  EXPECT_EQ(layers.hiddenHistory.front(), 3);
  EXPECT_EQ(layers.hiddenHistory.size(), 5u);
  // The write layer is never hidden.
  LineOn(0);
  h.click(5, 0);
  EXPECT_EQ(State(0), 2);
}

TEST_F(LayerStateTest, HistoryRestoresEditableOnlyWhenItWas) {
  h.doc.m_Layers[7].editable = 0;  // display only
  layers.HideLayerOf(7);
  layers.HideLayerOf(8);
  std::vector<std::string> shown;
  layers.hooks.chooseHiddenLayer = [&](const std::vector<std::string>& lines) {
    shown = lines;
    // Layer 8 was hidden last and stands at index 0, so index 1 is layer 7.
    return 1;  // layer 7
  };
  Send(kCmdHiddenLayerHistory);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].substr(0, 4), "0-8 ");
  EXPECT_EQ(State(7), 1);
  // Restoring layer 7 took it off the list, which leaves layer 8 at index 0. Once that is restored
  // too, the list is empty and the command only warns.
  layers.hooks.chooseHiddenLayer = [](const std::vector<std::string>&) { return 0; };
  Send(kCmdHiddenLayerHistory);
  EXPECT_EQ(State(8), 2);
  Send(kCmdHiddenLayerHistory);
  EXPECT_EQ(h.host.warnings.back(), 561);
}

TEST_F(LayerStateTest, KeepOneLayerHidesEveryOtherButTheWriteLayer) {
  LineOn(9);
  LineOn(40);
  layers.KeepOnlyLayer(9);
  for (int l = 0; l < 256; ++l) EXPECT_EQ(h.doc.m_Layers[l].shown != 0, l == 9 || l == 0) << l;
  // The line on layer 9 must not be erased, since its layer stays shown.
  EXPECT_EQ(painter.erased.size(), 1u);  // the line on layer 40 (group 2 shown)
}

TEST(LayerSnapshot, PackPutsGroupZeroInBit15AndEachWordsFirstLayerInBit31) {
  CDrawDoc doc;
  doc.ResetDocumentState(false);
  for (auto& g : doc.m_LayerGroups) g.shown = 0;
  for (auto& l : doc.m_Layers) l.shown = 0;
  doc.m_LayerGroups[0].shown = 1;
  doc.m_LayerGroups[15].shown = 1;
  doc.m_Layers[0].shown = 1;
  // Layer 33 is bit 1 from the top of word 1 (33 = 32 + 1), hence 0x40000000. Its group 2 is
  // hidden, which shows that layer bits are packed regardless of the group.
  doc.m_Layers[33].shown = 1;
  doc.m_Layers[255].shown = 1;
  std::uint32_t words[8];
  std::uint16_t groups = 0;
  LayerPackShownFlags(doc, words, &groups);
  EXPECT_EQ(groups, 0x8001);
  EXPECT_EQ(words[0], 0x80000000u);
  EXPECT_EQ(words[1], 0x40000000u);
  EXPECT_EQ(words[7], 0x00000001u);
  doc.m_Layers[0].editable = 0;
  // With every layer shown beforehand, unpacking has to clear flags as well as set them for the
  // loop below to pass.
  for (auto& l : doc.m_Layers) l.shown = 1;
  LayerUnpackShownFlags(groups, doc, words);
  for (int l = 0; l < 256; ++l)
    EXPECT_EQ(doc.m_Layers[l].shown != 0, l == 0 || l == 33 || l == 255);
  EXPECT_EQ(doc.m_Layers[0].editable, 0);  // editable flags untouched
}

}  // namespace
}  // namespace tv
