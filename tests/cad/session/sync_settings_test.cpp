// The settings a new or an opened drawing pushes to the program: its write
// group's write layer and scale, colour by layer, the current attributes
// on the application, the hidden-layer history cleared.
#include <gtest/gtest.h>

#include "cad/layers/attr_current.h"
#include "cad/session/draw_session.h"

namespace tv {
namespace {

struct SyncCase {
  const char* what;
  int colorMode;  // the drawing's colour correspondence
  int groupWriteLayer;  // group 2's write layer
  int colour;  // the drawing's current colour before
  int expectColour;
};

class SyncCurrentSettings : public ::testing::TestWithParam<SyncCase> {};

TEST_P(SyncCurrentSettings, WriteLayerColourAndScale) {
  const SyncCase& c = GetParam();
  EngineHost host;
  ProgramSettings settings;
  DrawSession s({host, settings, nullptr, DrawSession::Wiring::Headless});
  CDrawDoc& doc = s.doc;
  doc.m_nCurLayer = 2 * 16 + 3;
  doc.m_LayerGroups[2].writeLayer = static_cast<std::uint8_t>(c.groupWriteLayer);
  doc.m_LayerGroups[2].scale = 50.0;
  doc.m_nCurColor = c.colour;
  s.layers.colorMode = c.colorMode;
  s.layers.hiddenHistory = {0x105, 0x007};
  settings.currentAttrs.colorIndex = 99;

  s.SyncCurrentSettings();

  EXPECT_EQ(doc.m_nCurLayer, 2 * 16 + c.groupWriteLayer) << c.what;
  EXPECT_DOUBLE_EQ(doc.m_dCurScale, 50.0) << c.what;
  EXPECT_EQ(doc.m_nCurColor, c.expectColour) << c.what;
  EXPECT_EQ(settings.currentAttrs.colorIndex, c.expectColour) << c.what;
  EXPECT_TRUE(s.layers.hiddenHistory.empty()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SyncCurrentSettings,
    ::testing::Values(SyncCase{"no colour by layer keeps the colour", 0, 5, 7, 7},
                      SyncCase{"one group: colour of the write layer", 1, 5, 7, 5},
                      SyncCase{"every group: colour of the write layer", 2, 12, 1, 12},
                      SyncCase{"layer 0 gives colour 0", 1, 0, 9, 0}));

}  // namespace
}  // namespace tv
