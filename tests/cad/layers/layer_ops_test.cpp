// Moving, copying and deleting whole layers and layer groups: counts per
// layer, names travelling with the entities, refusals and questions, and
// the undo log emptied after every successful operation.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

#include "cad/layers/layer_ops.h"
#include "platform/cp932.h"
#include "tests/cad/engine/harness/engine_harness.h"

namespace tv {
namespace {

using harness::EngineHarness;

// Names and messages are CP932 in the program while the literals here are UTF-8, so expected texts
// pass through this before comparing.
std::string Cp(const char* utf8) { return cw::Utf8ToCp932(utf8); }

// Replaces the questions, warnings and pane updates of LayerOps by recorders. A test sets answer
// to choose Yes or No beforehand, then reads which message ids came up and the last text shown.
class LayerOpsTest : public ::testing::Test {
 protected:
  LayerOpsTest() : ops(h.doc) {
    ops.hooks.ask = [this](unsigned id, const std::string& text) {
      asked.push_back(id);
      lastText = text;
      return answer;
    };
    ops.hooks.warn = [this](unsigned id, const std::string& text) {
      warned.push_back(id);
      lastText = text;
    };
    ops.hooks.showWriteLayer = [this](int) { ++paneRefreshes; };
  }

  // A line on a layer; its X tells the entities apart.
  int LineOn(int layer) {
    // The line is added first and then put on its layer directly. A layer number runs from 0 to
    // 255 with the group in the high hex digit and the layer in the low one: 0x2C is layer C of
    // group 2.
    const int i = h.AddLine(next, 0, next, 10);
    next += 1;
    h.doc.m_Lines[i].head.layer = static_cast<std::uint8_t>(layer);
    return i;
  }
  void Name(int layer, const char* utf8) {
    h.doc.m_Layers[layer].SetName(Cp(utf8).c_str(), true);
  }
  // Deleted lines stay in the store with a negative state, so they are passed over. Layers without
  // live lines are absent from the map, and comparing whole maps therefore also proves that no
  // other layer holds a line.
  std::map<int, int> Counts() const {
    std::map<int, int> out;
    for (int i = 0; i < h.doc.m_Lines.Count(); ++i)
      if (h.doc.m_Lines[i].head.state >= 0) ++out[h.doc.m_Lines[i].head.layer];
    return out;
  }
  // Each live line by its X with the name of the layer it sits on.
  std::multimap<double, std::string> NamesByEntity() const {
    // A multimap, because a copied line has the same X as its source and both must be kept.
    std::multimap<double, std::string> out;
    for (int i = 0; i < h.doc.m_Lines.Count(); ++i) {
      const tagFIGLINE& l = h.doc.m_Lines[i];
      if (l.head.state >= 0) out.emplace(l.line.p1.x, h.doc.m_Layers[l.head.layer].GetName());
    }
    return out;
  }
  // Gives the undo log something to lose. The line it adds sits on layer 255, which is where the
  // {0xFF, 1} in the expected counts comes from. Its ASSERT leaves only this helper, not the
  // calling test.
  void MakeUndoStep() {
    h.doc.RecordLineChange(UNDO_ADDED, LineOn(255));
    ASSERT_GT(h.doc.UndoStepCounter(), 0);
  }

  // Must stay ahead of ops: members are built in the order of declaration, and the constructor
  // hands h.doc to ops.
  EngineHarness h;
  LayerOps ops;
  bool answer = true;
  std::vector<unsigned> asked, warned;
  std::string lastText;
  int paneRefreshes = 0;
  double next = 0;
};

TEST(LayerMessageTest, FillsNumbersInHexAndTheOperationText) {
  // The arguments mix numbers with the word for the operation. Numbers appear as hex digits, 0xB
  // as B and 15 as F, in the way layers are labelled elsewhere.
  EXPECT_EQ(FormatLayerMessage(675, {1, 3, 2, 0xB, LayerMoveCopyText(true)}),
            Cp("レイヤ [ 1-3 ] から [ 2-B ] にコピーします。 \n元に戻せませんが実行しますか？"));
  EXPECT_EQ(FormatLayerMessage(681, {15}),
            Cp("レイヤグループ  [ F ]  を削除します。\n元に戻せませんが実行しますか？"));
  EXPECT_EQ(std::string(LayerMoveCopyText(false)), Cp("移動"));
}

// Layer 0x13 (three lines, named "wall") to layer 0x23 (one line, "axis").
TEST_F(LayerOpsTest, MoveOrCopyLayerByNameHandling) {
  // Moving leaves 0 lines at the source and 3 + 1 = 4 at the destination; copying leaves 3 and 4.
  // Name handling is independent of that: even a copy with kLayerNamesMove empties the source's
  // name.
  struct Case {
    bool copy;
    int names;
    int srcCount, dstCount;
    const char *srcName, *dstName;
  } cases[] = {
      {false, kLayerNamesKeep, 0, 4, "wall", "axis"},
      {false, kLayerNamesMove, 0, 4, "", "wall"},
      {false, kLayerNamesCopy, 0, 4, "wall", "wall"},
      {true, kLayerNamesKeep, 3, 4, "wall", "axis"},
      {true, kLayerNamesMove, 3, 4, "", "wall"},
      {true, kLayerNamesCopy, 3, 4, "wall", "wall"},
  };
  for (const Case& c : cases) {
    // Each case needs its own drawing, since the operation changes counts and names that the next
    // case starts from.
    EngineHarness fresh;
    LayerOps o(fresh.doc);
    o.hooks.ask = [](unsigned, const std::string&) { return true; };
    auto line = [&](int layer, double x) {
      const int i = fresh.AddLine(x, 0, x, 1);
      fresh.doc.m_Lines[i].head.layer = static_cast<std::uint8_t>(layer);
    };
    for (double x : {1.0, 2.0, 3.0}) line(0x13, x);
    line(0x23, 9);
    fresh.doc.m_Layers[0x13].SetName("wall", true);
    fresh.doc.m_Layers[0x23].SetName("axis", true);
    ASSERT_TRUE(o.MoveCopyLayer(0x13, 0x23, c.copy, c.names));
    int src = 0, dst = 0;
    for (int i = 0; i < fresh.doc.m_Lines.Count(); ++i) {
      const tagFIGHEAD& head = fresh.doc.m_Lines[i].head;
      if (head.state < 0) continue;
      src += head.layer == 0x13;
      dst += head.layer == 0x23;
    }
    SCOPED_TRACE(testing::Message() << "copy " << c.copy << " names " << c.names);
    EXPECT_EQ(src, c.srcCount);
    EXPECT_EQ(dst, c.dstCount);
    EXPECT_EQ(fresh.doc.m_Layers[0x13].GetName(), c.srcName);
    EXPECT_EQ(fresh.doc.m_Layers[0x23].GetName(), c.dstName);
  }
}

TEST_F(LayerOpsTest, MovedEntitiesKeepTheirLayerNameWhenTheNamesMove) {
  // Layers 0x10 to 0x12 hold 2, 1 and 3 lines, and these must arrive on the same low digits in
  // group 4. The third name is 18 bytes, more than the short name holds, so the full name has to
  // travel as well.
  for (int l : {0x10, 0x10, 0x11, 0x12, 0x12, 0x12}) LineOn(l);
  Name(0x10, "壁");
  Name(0x11, "建具");
  Name(0x12, "寸法の長い名前です");
  const auto before = NamesByEntity();
  ASSERT_TRUE(ops.MoveCopyLayerGroup(1, 4, false, kLayerNamesMove, kLayerNamesMove));
  EXPECT_EQ(NamesByEntity(), before);
  EXPECT_EQ(Counts(), (std::map<int, int>{{0x40, 2}, {0x41, 1}, {0x42, 3}}));
  // The used flags of the groups are looked at only after the finishing step, which has to follow
  // the move.
  ops.FinishLayerOperation(false);
  EXPECT_FALSE(h.doc.m_LayerGroups[1].used);
  EXPECT_TRUE(h.doc.m_LayerGroups[4].used);
}

TEST_F(LayerOpsTest, GroupCopySkipsDestinationsThatMayNotBeUpdated) {
  for (int k = 0; k < 16; ++k) LineOn(0x20 + k);
  // Either flag on a destination layer is enough to skip it: 0x35 may not be updated and 0x3A is
  // locked. The other 14 layers still get their copies, so a blocked layer does not stop the whole
  // operation.
  h.doc.m_Layers[0x35].mayUpdate = 0;
  h.doc.m_Layers[0x3A].locked = 1;
  strcpy(h.doc.m_LayerGroups[2].name, "plan");
  // The fourth argument rules the group name and the fifth the layer names: "plan" is copied to
  // group 3 although layer names are kept.
  ASSERT_TRUE(ops.MoveCopyLayerGroup(2, 3, true, kLayerNamesCopy, kLayerNamesKeep));
  std::map<int, int> want;
  for (int k = 0; k < 16; ++k) {
    want[0x20 + k] = 1;
    if (k != 5 && k != 0xA) want[0x30 + k] = 1;
  }
  EXPECT_EQ(Counts(), want);
  EXPECT_STREQ(h.doc.m_LayerGroups[3].name, "plan");
  EXPECT_STREQ(h.doc.m_LayerGroups[2].name, "plan");
}

TEST_F(LayerOpsTest, RefusalsAndNoChangeNothing) {
  LineOn(0x05);
  LineOn(0x06);
  const auto before = Counts();
  // A move also takes lines away from the source, so a source that is not editable is refused with
  // a warning, before any question is asked.
  h.doc.m_Layers[0x05].editable = 0;  // display only
  EXPECT_FALSE(ops.MoveCopyLayer(0x05, 0x06, false, kLayerNamesKeep));
  EXPECT_EQ(warned, std::vector<unsigned>{836});
  EXPECT_EQ(lastText, Cp("レイヤ  [ 0-5 ] は変更できません。\n表示レイヤで編集可能か確認してください。"));
  EXPECT_TRUE(asked.empty());
  // A copy only needs an editable destination.
  answer = false;
  // The same source now gets as far as the question, 675, and it is the answer No that stops the
  // copy.
  EXPECT_FALSE(ops.MoveCopyLayer(0x05, 0x06, true, kLayerNamesKeep));
  EXPECT_EQ(asked, std::vector<unsigned>{675});
  EXPECT_FALSE(ops.MoveCopyLayer(0x06, 0x06, true, kLayerNamesKeep));  // onto itself
  EXPECT_FALSE(ops.MoveCopyLayerGroup(0, 0, true, 0, 0));
  EXPECT_FALSE(ops.DeleteLayerContents(0x05, true));  // silent
  EXPECT_FALSE(ops.DeleteLayerContents(0x06, true));  // No
  EXPECT_FALSE(ops.DeleteLayerGroupContents(0, true, true));
  // Still the one warning from the first move: copying onto itself and deleting a layer that is
  // not editable return false without a message.
  EXPECT_EQ(warned.size(), 1u);
  EXPECT_EQ(Counts(), before);
}

TEST_F(LayerOpsTest, DeleteQuestionNamesTheLayerAndNamesGoOnRequest) {
  // Keeps the write layer away from 0x2C, so that clearing that layer's name gives no reason to
  // refresh the panes.
  h.doc.m_nCurLayer = 0x00;
  LineOn(0x2C);
  LineOn(0x2D);
  Name(0x2C, "消す");
  ASSERT_TRUE(ops.DeleteLayerContents(0x2C, true));
  EXPECT_EQ(lastText, Cp("レイヤ  [ 2-C ] を削除します。\n元に戻せませんが実行しますか？"));
  EXPECT_EQ(Counts(), (std::map<int, int>{{0x2D, 1}}));
  EXPECT_EQ(h.doc.m_Layers[0x2C].GetName(), "");
  EXPECT_EQ(paneRefreshes, 0);  // not the write layer
}

TEST_F(LayerOpsTest, GroupDeleteSparesLayersThatAreNotEditable) {
  for (int k = 0; k < 16; ++k) LineOn(0x70 + k);
  // The first layer of the next group, which shows that the deletion ends at 0x7F.
  LineOn(0x80);
  // A hidden layer and one that may not be updated are both spared. 0x73 keeps its name too,
  // although names were asked to go: a name is cleared only where the contents were.
  h.doc.m_Layers[0x73].shown = 0;
  h.doc.m_Layers[0x74].mayUpdate = 0;
  Name(0x71, "a");
  Name(0x73, "b");
  strcpy(h.doc.m_LayerGroups[7].name, "g7");
  ASSERT_TRUE(ops.DeleteLayerGroupContents(7, true, true));
  EXPECT_EQ(Counts(), (std::map<int, int>{{0x73, 1}, {0x74, 1}, {0x80, 1}}));
  EXPECT_EQ(h.doc.m_Layers[0x71].GetName(), "");
  EXPECT_EQ(h.doc.m_Layers[0x73].GetName(), "b");
  EXPECT_STREQ(h.doc.m_LayerGroups[7].name, "");
}

// A layer counts as hidden through its own flag or that of its group, so the line on 0x51 goes
// because group 5 is hidden. 0x03 is hidden as well but is protected by mayUpdate.
TEST_F(LayerOpsTest, HiddenLayersGoExceptThoseThatMayNotBeUpdated) {
  LineOn(0x01);  // shown
  LineOn(0x02);  // hidden layer
  LineOn(0x03);  // hidden, may not be updated
  LineOn(0x51);  // in a hidden group
  h.doc.m_Layers[0x02].shown = 0;
  h.doc.m_Layers[0x03].shown = 0;
  h.doc.m_Layers[0x03].mayUpdate = 0;
  h.doc.m_LayerGroups[5].shown = 0;
  strcpy(h.doc.m_LayerGroups[5].name, "hid");
  Name(0x02, "x");
  MakeUndoStep();
  ASSERT_TRUE(ops.DeleteHiddenLayers(true, true));
  EXPECT_EQ(asked, std::vector<unsigned>{785});
  EXPECT_EQ(Counts(), (std::map<int, int>{{0x01, 1}, {0x03, 1}, {0xFF, 1}}));
  EXPECT_EQ(h.doc.m_Layers[0x02].GetName(), "");
  EXPECT_STREQ(h.doc.m_LayerGroups[5].name, "");
  // No finishing call was made here: DeleteHiddenLayers empties the undo log itself.
  EXPECT_FALSE(h.doc.CanUndo());
  EXPECT_TRUE(h.doc.IsModified());
}

TEST_F(LayerOpsTest, FinishLeavesNothingToUndo) {
  LineOn(0x00);
  MakeUndoStep();
  ASSERT_TRUE(ops.MoveCopyLayer(0x00, 0x01, false, kLayerNamesKeep));
  int refreshed = 0;
  ops.hooks.refreshView = [&] { ++refreshed; };
  ops.FinishLayerOperation(true);
  EXPECT_EQ(refreshed, 1);
  EXPECT_FALSE(h.doc.CanUndo());
  // Count() includes deleted entries, so an unchanged count shows that the undo step below neither
  // added nor dropped anything in the store.
  const int before = h.doc.m_Lines.Count();
  h.doc.UndoStep(false);
  EXPECT_EQ(h.doc.m_Lines.Count(), before);
  EXPECT_EQ(Counts(), (std::map<int, int>{{0x01, 1}, {0xFF, 1}}));
}

TEST_F(LayerOpsTest, WriteLayerNameChangesRefreshThePanes) {
  h.doc.m_nCurLayer = 0x31;
  LineOn(0x30);
  Name(0x30, "src");
  // The write layer 0x31 takes the name "src", so the panes must show it anew. The next move has
  // the write layer as its source but keeps the names, and the number of refreshes stays at 1.
  ASSERT_TRUE(ops.MoveCopyLayer(0x30, 0x31, false, kLayerNamesCopy));
  EXPECT_EQ(paneRefreshes, 1);
  ASSERT_TRUE(ops.MoveCopyLayer(0x31, 0x32, false, kLayerNamesKeep));
  EXPECT_EQ(paneRefreshes, 1);
}

TEST(LayerOpsSessionTest, QuestionsAndWarningsGoThroughTheHost) {
  EngineHarness h;
  const int i = h.AddLine(0, 0, 1, 1);
  h.doc.m_Lines[i].head.layer = 0x05;
  h.host.messageBoxAnswers = {7, 6};  // No, then Yes
  // Goes through the LayerOps of the session, whose hooks lead to the host's message boxes. The
  // first answer, No, must leave the line alive; the second deletes it, seen by the negative
  // state.
  EXPECT_FALSE(h.session.layerOps.DeleteLayerContents(0x05, false));
  EXPECT_GE(h.doc.m_Lines[i].head.state, 0);
  EXPECT_TRUE(h.session.layerOps.DeleteLayerContents(0x05, false));
  EXPECT_LT(h.doc.m_Lines[i].head.state, 0);
  ASSERT_EQ(h.host.messageBoxes.size(), 2u);
  EXPECT_EQ(h.host.messageBoxes[0], Cp("レイヤ  [ 0-5 ] を削除します。\n元に戻せませんが実行しますか？"));
  h.doc.m_Layers[0x07].editable = 0;
  EXPECT_FALSE(h.session.layerOps.MoveCopyLayer(0x07, 0x08, false, kLayerNamesKeep));
  EXPECT_EQ(h.host.messageBoxes.size(), 3u);  // the warning
}

}  // namespace
}  // namespace tv
