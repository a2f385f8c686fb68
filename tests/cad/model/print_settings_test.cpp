/*
 * Checks which pen and colour an entity is printed with, and that the print settings survive the
 * trip through their byte image. The rule tests start from a RuleFixture, which holds a document
 * and page rules filled with values that differ by source, so a result tells which rule produced
 * it. Each case then changes a few settings and asks GetPrintPenColor or one of the smaller rule
 * functions. The image test uses no document: it compares a packed record with a fixed hex string
 * and reads it back.
 */
#include "cad/model/print_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "cad/model/draw_doc.h"

namespace tv {
namespace {

// The drawing and page rules every rule case starts from: standard
// colours at table indexes 10-25, drawing colour 30 outside them.
struct RuleFixture {
  CDrawDoc doc;
  PrintPageRules rules;
  RuleFixture() {
    // Pen p belongs to colour index 10 + p, so index 12 is pen 2, and index 30 matches no entry
    // and falls to pen 16.
    for (int p = 0; p < 16; ++p) rules.standardIndexes[static_cast<std::size_t>(p)] = 10 + p;
    // With every group and layer editable, none counts as a reference layer until a case locks
    // one.
    for (auto& g : doc.m_LayerGroups) g.editable = 1;
    for (auto& l : doc.m_Layers) l.editable = 1;
    tagPRINTSET& s = doc.m_Native.printSettings;
    s = tagPRINTSET{};
    // Pen colours start at 0x100 and width colours at 0x2000: a result of 0x2003 can only be the
    // width colour at index 3.
    for (int p = 0; p < 16; ++p) s.penColors[static_cast<std::size_t>(p)] = 0x100u + static_cast<unsigned>(p);
    for (int w = 0; w < 17; ++w) {
      s.widthColors[static_cast<std::size_t>(w)] = 0x2000u + static_cast<unsigned>(w);
      s.penWidths[static_cast<std::size_t>(w)] = 0.25;
    }
    doc.m_ColorTable[12] = 0x00FFFFFF;  // pen 2 drawn white
    doc.m_ColorTable[30] = 0x00123456;
  }
};

tagFIGHEAD Head(int color, int layer, int width) {
  tagFIGHEAD h;
  h.state = 1;
  h.color = static_cast<std::uint8_t>(color);
  h.layer = static_cast<std::uint8_t>(layer);
  h.lineWidth = static_cast<std::uint8_t>(width);
  return h;
}

TEST(PrintRules, EntityPenAndColourTable) {
  struct Case {
    const char* name;
    int widthMode, colorMode, mono, figure;
    double pen0Width;  // width of pen 0 (colour index 10)
    int color;  // entity colour index
    bool lockedLayer;
    std::uint32_t reference;  // PRINT_NO_REFERENCE: off
    int expectPen;
    std::uint32_t expectColor;
  };
  // In the locked-layer row the reference colour wins over the figure colour, but the pen is still
  // 0, from colour index 10.
  const Case cases[] = {
      {"width mode 1, pen width 0: not printed", 1, 1, 0, 1, 0.0, 10, false, PRINT_NO_REFERENCE, -1, 0},
      {"same pen width in width mode 0: no effect", 0, 1, 0, 0, 0.0, 10, false, PRINT_NO_REFERENCE, 0, 0x100},
      {"colour mode 0 with monochrome: width colour wins", 1, 0, 1, 0, 0.25, 10, false,
       PRINT_NO_REFERENCE, 0, 0x2003},
      {"white under figure colours prints black", 1, 1, 0, 1, 0.25, 12, false, PRINT_NO_REFERENCE, 2, 0},
      {"non-standard colour: pen 16, own colour", 1, 1, 0, 0, 0.25, 30, false, PRINT_NO_REFERENCE, 16,
       0x123456},
      {"locked layer with reference colour", 1, 1, 0, 1, 0.25, 10, true, 0x00ABCDEF, 0, 0xABCDEF},
      {"locked layer, reference off", 1, 1, 0, 0, 0.25, 11, true, PRINT_NO_REFERENCE, 1, 0x101},
      {"monochrome under colour mode 1", 1, 1, 1, 1, 0.25, 30, false, PRINT_NO_REFERENCE, 16, 0},
      {"both modes 0: no pen", 0, 0, 0, 1, 0.0, 10, false, PRINT_NO_REFERENCE, PRINT_NO_PEN, 0x2003},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RuleFixture f;
    tagPRINTSET& s = f.doc.m_Native.printSettings;
    s.widthMode = c.widthMode;
    s.colorMode = c.colorMode;
    s.monochrome = c.mono;
    s.figureColors = c.figure;
    s.penWidths[0] = c.pen0Width;
    f.rules.referenceColor = c.reference;
    f.rules.referenceOn = c.reference != PRINT_NO_REFERENCE;
    const int layer = 0x23;  // group 2, layer 3
    // The group is locked and layer 0x23 itself stays editable, so the rule has to look at both.
    // SingleRules locks a layer directly.
    if (c.lockedLayer) f.doc.m_LayerGroups[2].editable = 0;
    // A marker that matches no expected colour, so a call that leaves the output unwritten fails.
    std::uint32_t colour = 0xDEAD;
    EXPECT_EQ(c.expectPen, f.doc.GetPrintPenColor(f.rules, Head(c.color, layer, 3), &colour));
    // Without a pen number of 0 or more the colour is not compared.
    if (c.expectPen >= 0) {
      EXPECT_EQ(c.expectColor, colour);
    }
  }
}

TEST(PrintRules, SingleRules) {
  RuleFixture f;
  tagPRINTSET& s = f.doc.m_Native.printSettings;
  s.widthMode = 0;
  s.colorMode = 0;
  EXPECT_EQ(PRINT_NO_PEN, GetPrintPen(f.doc, f.rules, 10));
  s.colorMode = 1;
  EXPECT_EQ(5, GetPrintPen(f.doc, f.rules, 15));
  EXPECT_EQ(PRINT_PEN_OTHER, GetPrintPen(f.doc, f.rules, 200));
  s.widthMode = 1;
  s.penWidths[16] = 0;
  // In width mode 1 a pen of width 0 is not printed, and this holds for pen 16 as well. Having no
  // pen at all does not suppress printing.
  EXPECT_EQ(0, IsPenPrinted(f.doc, 16));
  EXPECT_EQ(1, IsPenPrinted(f.doc, PRINT_NO_PEN));
  // A layer that cannot be edited counts only while the reference colour is on.
  f.doc.m_Layers[0x45].editable = 0;
  EXPECT_EQ(0, IsReferenceLayerForPrint(f.doc, f.rules, 0x45));
  f.rules.referenceOn = true;
  EXPECT_EQ(1, IsReferenceLayerForPrint(f.doc, f.rules, 0x45));
  EXPECT_EQ(0, IsReferenceLayerForPrint(f.doc, f.rules, 0x46));
  // A layer number beyond the table must give 0.
  EXPECT_EQ(0, IsReferenceLayerForPrint(f.doc, f.rules, 999));
  // A width index given explicitly wins over the head's.
  s.colorMode = 0;
  std::uint32_t c = 0;
  f.rules.referenceOn = false;
  // The head asks for width index 3, which would give 0x2003; the last argument replaces it with
  // 7.
  f.doc.GetPrintPenColor(f.rules, Head(10, 0, 3), &c, 7);
  EXPECT_EQ(0x2007u, c);
}

// The record's file image, packed by Python's struct module as
// "<4i2d6i16I16I17d".
constexpr const char* kGoldenImage =
    "0200000003000000fa00000001000000000000000000f83f00000000000002c00000000000000000010000000000"
    "00000100000000000000000000000100010002000200030003000400040005000500060006000700070008000800"
    "090009000a000a000b000b000c000c000d000d000e000e000f000f0001ff000002ff000003ff000004ff000005ff"
    "000006ff000007ff000008ff000009ff00000aff00000bff00000cff00000dff00000eff00000fff000010ff0000"
    "00000000000000009a9999999999b93f9a9999999999c93f343333333333d33f9a9999999999d93f000000000000"
    "e03f343333333333e33f676666666666e63f9a9999999999e93fcdccccccccccec3f000000000000f03f9a999999"
    "9999f13f343333333333f33fcdccccccccccf43f676666666666f63f000000000000f83f9a9999999999f93f";

TEST(PrintSetImage, MatchesGoldenAndReadsBack) {
  tagPRINTSET s;
  s.method = 2;
  s.paper = 3;
  s.factor = 250;
  s.rotate = 1;
  s.moveX = 1.5;
  s.moveY = -2.25;
  s.fills = 0;
  s.orientation = 0;
  s.widthMode = 1;
  s.colorMode = 0;
  s.monochrome = 1;
  s.figureColors = 0;
  // Both halves of the word carry the index, so pen 5 is 0x00050005 and a swapped or shifted entry
  // is visible.
  for (unsigned i = 0; i < 16; ++i) s.penColors[i] = 0x10000u * i + i;
  // The image has room for sixteen width colours, indexes 1 to 16. Entry 0 is not stored, so it
  // must be 0 here for the read-back record to compare equal.
  s.widthColors[0] = 0;
  for (unsigned i = 1; i < 17; ++i) s.widthColors[i] = 0xFF00u + i;
  // The products must match bit for bit: 0.1 * 3 is not the same double as the literal 0.3, and
  // the golden bytes hold the product.
  for (int i = 0; i < 17; ++i) s.penWidths[static_cast<std::size_t>(i)] = 0.1 * i;
  const auto image = PrintSetImage(s);
  static const char* kHex = "0123456789abcdef";
  std::string hex;
  for (std::uint8_t b : image) {
    // High digit first, so the factor 250 appears as fa000000.
    hex += kHex[b >> 4];
    hex += kHex[b & 15];
  }
  EXPECT_EQ(std::string(kGoldenImage), hex);
  EXPECT_EQ(s, PrintSetFromImage(image.data()));
}

}  // namespace
}  // namespace tv
