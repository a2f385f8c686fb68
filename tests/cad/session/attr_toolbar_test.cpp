// The current colour belongs to the program settings a session is given,
// and the tool bar that shows the current attributes is the one handed to
// the session: two sessions over two settings objects keep two current
// colours and show them on their own bars only.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cad/layers/attr_current.h"
#include "cad/model/attr_tables.h"
#include "cad/res/ids/command_ids.h"
#include "cad/session/draw_session.h"

namespace tv {
namespace {

// A tool bar that records what it was told and answers fixed selections.
struct RecordingAttrBar {
  std::vector<std::uint32_t> colours;
  std::vector<int> lineTypes;
  std::vector<int> widthPositions;
  int lineTypeChoice = 0;
  AttrToolBarHooks hooks;
  RecordingAttrBar() {
    hooks.showColor = [this](std::uint32_t rgb) { colours.push_back(rgb); };
    hooks.selectLineType = [this](int n) { lineTypes.push_back(n); };
    hooks.lineTypeSelection = [this] { return lineTypeChoice; };
    hooks.selectWidthPos = [this](int pos) { widthPositions.push_back(pos); };
  }
};

TEST(SessionAttrToolBar, EachSessionKeepsItsSettingsAndShowsOnItsOwnBar) {
  EngineHost host;
  ProgramSettings one, two;
  DrawSession a({host, one, nullptr, DrawSession::Wiring::Headless});
  DrawSession b({host, two, nullptr, DrawSession::Wiring::Headless});
  RecordingAttrBar barA, barB;
  a.SetAttrToolBar(&barA.hooks);
  b.SetAttrToolBar(&barB.hooks);
  a.doc.m_nCurColor = 6;
  a.doc.m_nCurLineType = 2;
  a.doc.m_nCurWidth = 3;
  b.doc.m_nCurColor = 9;
  b.doc.m_nCurLineType = 4;
  b.doc.m_nCurWidth = 5;

  a.SyncCurrentSettings();
  b.SyncCurrentSettings();

  EXPECT_EQ(one.currentAttrs.colorIndex, 6);
  EXPECT_EQ(one.currentAttrs.colorRgb, g_ColorTable[6]);
  EXPECT_EQ(two.currentAttrs.colorIndex, 9);
  EXPECT_EQ(barA.colours, std::vector<std::uint32_t>{g_ColorTable[6]});
  EXPECT_EQ(barA.lineTypes, std::vector<int>{2});
  EXPECT_EQ(barA.widthPositions, std::vector<int>{AttrWidthListPos(3)});
  EXPECT_EQ(barB.colours, std::vector<std::uint32_t>{g_ColorTable[9]});
  EXPECT_EQ(barB.lineTypes, std::vector<int>{4});

  // The layer state's colour correspondence and the attribute engine's
  // commands reach the same bar and settings.
  b.layers.colorMode = 1;
  b.layers.ApplyWriteLayerAttributes(true, 20);
  EXPECT_EQ(two.currentAttrs.colorIndex, 4);
  EXPECT_EQ(b.doc.m_nCurColor, 4);
  EXPECT_EQ(barB.colours.back(), g_ColorTable[4]);
  barB.lineTypeChoice = 7;
  EXPECT_TRUE(b.docCommands.Dispatch(ID_CYCLE_LINE_TYPE));
  EXPECT_EQ(b.doc.m_nCurLineType, 7);
  EXPECT_EQ(barB.lineTypes.back(), 7);
  EXPECT_EQ(one.currentAttrs.colorIndex, 6);
  EXPECT_EQ(barA.colours.size(), 1u);

  // A bar taken back is told nothing more; the settings still change.
  a.SetAttrToolBar(nullptr);
  a.attributes.SetCurrentColor(12);
  EXPECT_EQ(one.currentAttrs.colorIndex, 12);
  EXPECT_EQ(a.doc.m_nCurColor, 12);
  EXPECT_EQ(barA.colours.size(), 1u);
}

}  // namespace
}  // namespace tv
