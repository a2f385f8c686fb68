// Colour numbers, line-type names and layer names of the DXF writer.
#include <gtest/gtest.h>

#include <string>

#include "cad/formats/dxf/dxf_options.h"
#include "cad/formats/dxf/dxf_write_names.h"
#include "cad/model/draw_doc.h"

namespace {

// Pins down the colour numbers and names the DXF writer puts into a file: the nearest-colour
// choice, the line-type list and the layer names. The layer tests go in two steps, first the name
// one layer yields in each naming mode, then how a whole list keeps repeated names apart.
TEST(DxfWriteNames, ColourCandidatesAndNearest) {
  for (int i = 0; i < tv::kDxfColorCandidates; ++i)
    EXPECT_EQ(tv::kDxfColorNumber[i], tv::DxfColorOfRgb(tv::kDxfColorRgb[i], true)) << i;
  // Red is the low byte: 0x3399CD is red 205, green 153, blue 51.
  struct Case {
    std::uint32_t rgb;
    bool sixteen;
    int number;
  } cases[] = {
      {0x999999, false, 7},   // nearest of the 8: white
      {0x999999, true, 8},    // exact among the 22
      {0x0000FE, false, 1},   // nearly red
      {0x101010, false, 7},   // nearly black: 7 as well
      {0x3399CD, true, 42},   // nearly entry 18
      {0x3399CD, false, 2},   // among the 8: yellow
  };
  for (const Case& c : cases) EXPECT_EQ(c.number, tv::DxfColorOfRgb(c.rgb, c.sixteen)) << std::hex << c.rgb;
}

TEST(DxfWriteNames, LineTypeNames) {
  tv::DxfOptions o;
  const auto names = tv::DxfLineTypeNames(o);
  EXPECT_EQ("CONTINUOUS", names[0]);
  EXPECT_EQ("DOT", names[1]);
  EXPECT_EQ("DASHED2", names[2]);
  EXPECT_EQ("ACAD_ISO15W100", names[14]);
  // An entry that begins with a comma must fall back to CONTINUOUS just as an empty one does.
  o.lineNames[3] = ",HIDDEN";
  o.lineNames[4] = "MINE";
  o.lineNames[5] = "";
  const auto changed = tv::DxfLineTypeNames(o);
  EXPECT_EQ("CONTINUOUS", changed[3]);
  EXPECT_EQ("MINE", changed[4]);
  EXPECT_EQ("CONTINUOUS", changed[5]);
  EXPECT_TRUE(tv::DxfIsContinuous("Continuous"));
  EXPECT_FALSE(tv::DxfIsContinuous("CONT"));
}

TEST(DxfWriteNames, LayerNamesByNamingMode) {
  tv::CDrawDoc doc;
  doc.ResetDocumentState(true);
  tv::DxfOptions o;
  // The index splits into two hex digits, so layer 0x2A without a name becomes 2-A.
  o.layerMap[0x2A].name = "MAPPED";
  doc.m_Layers[0x2B].SetName("WALL", false);
  // This name already starts with its own prefix, and mode 2 must not add it twice.
  doc.m_Layers[0x2C].SetName("_2-C_OLD", false);
  doc.m_Layers[0x2D].SetName("a:b", false);
  struct Case {
    int mode;
    int layer;
    const char* name;
  } cases[] = {
      {0, 0x2A, "MAPPED"}, {0, 0x00, "0-0"},       {1, 0x2A, "2-A"},      {2, 0x2A, "_2-A_"},
      {1, 0x2B, "WALL"},   {2, 0x2B, "_2-B_WALL"}, {2, 0x2C, "_2-C_OLD"}, {1, 0x2D, "a_b"},
  };
  for (const Case& c : cases) {
    o.outName = c.mode;
    EXPECT_EQ(c.name, tv::DxfOwnLayerName(doc, o, c.layer)) << c.mode << " " << c.layer;
  }
}

TEST(DxfWriteNames, RepeatedNamesGetTheirIndex) {
  tv::CDrawDoc doc;
  doc.ResetDocumentState(true);
  tv::DxfOptions o;
  o.outName = 1;
  doc.m_Layers[3].SetName("WALL", false);
  doc.m_Layers[17].SetName("WALL", false);
  // Names that differ only in case count as repeats; the suffix is the decimal index, here 18.
  doc.m_Layers[18].SetName("wall", false);
  doc.m_Layers[19].SetName("0", false);
  std::array<bool, 256> written{};
  written.fill(true);
  // An unwritten layer gets 0, even though layer 19 holds that name.
  written[20] = false;
  const auto names = tv::DxfLayerNames(doc, o, written);
  EXPECT_EQ("WALL", names[3]);
  EXPECT_EQ("WALL_17", names[17]);
  EXPECT_EQ("wall_18", names[18]);
  EXPECT_EQ("0", names[19]);
  EXPECT_EQ("0", names[20]);
  EXPECT_EQ("1-5", names[21]);
}

}  // namespace
