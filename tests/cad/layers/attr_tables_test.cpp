// The colour table, the nearest-colour searches, the preset lists, the
// line-type names and the width list positions.
#include <gtest/gtest.h>

#include <set>

#include "cad/layers/attr_current.h"
#include "cad/model/attr_tables.h"
#include "cad/model/draw_doc.h"
#include "platform/cp932.h"

namespace tv {
namespace {

// Restores the program's colour table after a test that fills it.
struct ColorTableScope {
  // Copied when the scope object is created, so declare it before the first change to the table.
  // Other tests read g_ColorTable directly and fail if entries added by one test remain.
  ColorTable saved = g_ColorTable;
  ~ColorTableScope() {
    g_ColorTable = saved;
    // Lookups remember earlier results, so a table assigned directly has to be announced or they
    // go on answering from the test's colours.
    AttrColorTableChanged();
  }
};

TEST(ColorTable, FixedEntriesAreTheWebSafeColoursOnce) {
  std::set<std::uint32_t> seen;
  for (int i = 0; i < ATTR_FIXED_COLORS; ++i) {
    const std::uint32_t c = g_ColorTable[static_cast<std::size_t>(i)];
    // Each channel must be a multiple of 0x33, which leaves six values from 0x00 to 0xFF and 6 * 6
    // * 6 = 216 colours. With 216 different colours seen, none can be missing or repeated.
    for (int shift : {0, 8, 16}) EXPECT_EQ(((c >> shift) & 0xFF) % 0x33, 0u) << i;
    EXPECT_LE(c, 0xFFFFFFu);
    seen.insert(c);
  }
  EXPECT_EQ(seen.size(), 216u);
  for (int i = ATTR_FIXED_COLORS; i < 256; ++i)
    EXPECT_EQ(g_ColorTable[static_cast<std::size_t>(i)], kFreeColor) << i;
}

TEST(ColorTable, NamedEntries) {
  struct Case {
    int index;
    std::uint32_t rgb;
  } cases[] = {{0, 0xCCCCCC}, {1, 0x00FFFF},  {3, 0xFFFFFF},  {4, 0x0000FF},
               {9, 0x009900}, {15, 0xFF9900}, {16, 0x000000}, {215, 0x66CCCC}};
  for (const Case& c : cases) EXPECT_EQ(g_ColorTable[static_cast<std::size_t>(c.index)], c.rgb);
}

TEST(ColorTable, IndexOf) {
  struct Case {
    std::uint32_t rgb;
    // Index 0 is both the place of 0xCCCCCC and the answer for an unknown colour such as 0x123456,
    // so a result of 0 does not prove that the colour is in the table. The free marker gives -1
    // although the table holds it in its unused entries.
    int index;
  } cases[] = {{0xCCCCCC, 0}, {0x000000, 16}, {0x66CCCC, 215}, {0x123456, 0}, {kFreeColor, -1}};
  for (const Case& c : cases) EXPECT_EQ(AttrColorIndexOf(c.rgb), c.index) << std::hex << c.rgb;
}

TEST(ColorTable, NearestBaseColourOfBlackIsTheFirstOfThreeEquallyNear) {
  // Entry 16 is black. Entry 9, 0x009900, differs from it by 0x99 in a single channel; other
  // entries are just as near, and the lowest index wins.
  EXPECT_EQ(AttrNearestBaseColor(16), 9);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(AttrNearestBaseColor(i), i);
}

TEST(ColorTable, PresetLists) {
  const std::uint32_t sxf[16] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF,
                                 0xFFFF00, 0xFFFFFF, 0x9900CC, 0x3399CC, 0x0099FF, 0x99CC99,
                                 0xFF9900, 0xFF3399, 0xCCCCCC, 0x999999};
  // Ties each list position to an index and to the colour stored there, so reordering either the
  // list or the table fails here. Position 8, for example, is index 17 and holds 0x9900CC.
  const int expected[16] = {16, 4, 2, 6, 1, 5, 7, 3, 17, 18, 19, 20, 15, 21, 0, 10};
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(kSxfColorIndexes[static_cast<std::size_t>(i)], expected[i]);
    EXPECT_EQ(g_ColorTable[static_cast<std::size_t>(expected[i])], sxf[i]) << i;
    EXPECT_EQ(kStandardColorIndexes[static_cast<std::size_t>(i)], i);
  }
}

TEST(ColorTable, IndexOrAddFillsTheExtendedEntriesThenMapsToTheNearest) {
  ColorTableScope scope;
  AttrClearExtendedColors();
  EXPECT_EQ(AttrColorIndexOrAdd(0x336699), 135);  // a fixed colour
  EXPECT_EQ(AttrColorIndexOrAdd(kFreeColor), 216);  // the first free index, nothing stored
  EXPECT_EQ(g_ColorTable[216], kFreeColor);
  // Adds the greys 0x010101 to 0x282828, which fill entries 216 to 255. All lie below 0x33 per
  // channel and above black, so none matches a fixed colour and each one needs an entry of its
  // own.
  for (int i = 0; i < 40; ++i) EXPECT_EQ(AttrColorIndexOrAdd(0x010101u * (i + 1)), 216 + i);
  EXPECT_EQ(AttrColorIndexOrAdd(0x020202), 217);  // found again
  // The 41st new colour is not stored: nearest of all 256 entries.
  const ColorTable before = g_ColorTable;
  // 0x292929 is one step per channel from 0x282828 in entry 255, while the fixed grey 0x333333 is
  // ten steps away.
  EXPECT_EQ(AttrColorIndexOrAdd(0x292929), 216 + 40 - 1);
  EXPECT_EQ(AttrColorIndexOrAdd(0xFEFEFE), 3);  // white
  EXPECT_EQ(g_ColorTable, before);
  // Writing the table behind the memo's back is seen after the notice.
  AttrClearExtendedColors();
  // The same colour that was mapped to 255 in the full table is now stored in the first free
  // entry.
  EXPECT_EQ(AttrColorIndexOrAdd(0x292929), 216);
}

TEST(ColorTable, NearestTiesGoToTheLowerEntry) {
  const std::uint32_t table[3] = {0x000010, 0x000000, 0x000020};
  // 0x18 is 8 away from both 0x10 and 0x20, so entry 0 wins over entry 2. An exact match wins
  // wherever it stands, and an empty table gives 0, which a caller cannot tell from a hit on entry
  // 0.
  EXPECT_EQ(AttrNearestColor(0x000018, table, 3), 0);
  EXPECT_EQ(AttrNearestColor(0x000000, table, 3), 1);
  EXPECT_EQ(AttrNearestColor(0x000000, table, 0), 0);
}

TEST(LineTypes, NamesInCp932) {
  // The names are kept in CP932 while the literals here are UTF-8, hence the conversion. Indexes 0
  // to 14 have names; those outside give an empty string.
  EXPECT_EQ(cw::Cp932ToUtf8(AttrLineTypeName(0)), "実線");
  EXPECT_EQ(cw::Cp932ToUtf8(AttrLineTypeName(14)), "三点二短鎖線");
  for (int i = 0; i < 15; ++i) EXPECT_FALSE(AttrLineTypeName(i).empty()) << i;
  EXPECT_TRUE(AttrLineTypeName(15).empty());
  EXPECT_TRUE(AttrLineTypeName(-1).empty());
}

TEST(Widths, ListPositions) {
  struct Case {
    int index;
    int pos;
  } cases[] = {{1, 0}, {5, 4}, {9, 8}, {11, 9}, {16, 14}, {-1, 15}, {-5, 15}, {10, 8}};
  for (const Case& c : cases) EXPECT_EQ(AttrWidthListPos(c.index), c.pos) << c.index;
  struct Back {
    int pos;
    int index;
  } back[] = {{0, 1}, {8, 9}, {9, 11}, {14, 16}, {15, -1}};
  for (const Back& b : back) EXPECT_EQ(AttrWidthFromListPos(b.pos), b.index) << b.pos;
  // The combo ends after the nine basic widths: position 9 means no width here, whereas in the
  // full list it is index 11.
  EXPECT_EQ(AttrWidthIndexFromCombo(9), -1);
  EXPECT_EQ(AttrWidthIndexFromCombo(0), 1);
  EXPECT_EQ(AttrWidthIndexFromCombo(8), 9);
}

TEST(Widths, Texts) {
  EXPECT_EQ(WidthText(3), "0.25");
  // Extended widths are named by index - 10, so 12 becomes number 2.
  EXPECT_EQ(cw::Cp932ToUtf8(WidthText(12)), "拡張2");
  EXPECT_EQ(WidthText(0), "0");
}

TEST(CurrentAttributes, WidthButtonHoldsTheSetWidthsOnly) {
  CurrentAttrSettings current;
  AttrToolBarHooks bar;
  AppAttributes app(current, &bar);
  std::vector<std::string> items;
  bar.fillWidthItems = [&](const std::vector<std::string>& v) { items = v; };
  // Entry 0 is not offered and -1 marks an unset width, which leaves the nine entries 1 to 9.
  // Setting entry 11 adds a tenth item at the end.
  std::array<double, 17> widths = {0, 0.13, 0.18, 0.25, 0.35, 0.5, 0.7, 1, 1.4,
                                   2, -1,   -1,   -1,   -1,   -1,  -1,  -1};
  app.FillWidthButton(widths);
  EXPECT_EQ(items.size(), 9u);
  widths[11] = 2.5;
  app.FillWidthButton(widths);
  ASSERT_EQ(items.size(), 10u);
  EXPECT_EQ(items.back(), "2.5");
}

TEST(CurrentAttributes, LineTypeTip) {
  CurrentAttrSettings current;
  AppAttributes app(current);
  // The number in the tip counts from 1, so line type 2 is shown as 3.
  EXPECT_EQ(cw::Cp932ToUtf8(app.LineTypeButtonTip(2)), "3:破線/設定");
  current.toolTips = false;
  EXPECT_EQ(app.LineTypeButtonTip(2), "");
}

TEST(CurrentAttributes, SettersLeaveNegativeValuesAlone) {
  CDrawDoc doc;
  doc.m_nCurColor = 5;
  doc.m_nCurLineType = 2;
  doc.m_nCurWidth = 3;
  CurrentAttrSettings current;
  AttrToolBarHooks bar;
  // Only the line type is given; -1 for colour and width means keep what the document has.
  SetCurrentAttributes(doc, AppAttributes(current, &bar), -1, 4, -1, false);
  EXPECT_EQ(doc.m_nCurColor, 5);
  EXPECT_EQ(doc.m_nCurLineType, 4);
  EXPECT_EQ(doc.m_nCurWidth, 3);
  std::uint32_t shown = 0;
  bar.showColor = [&](std::uint32_t rgb) { shown = rgb; };
  SetCurrentAttributes(doc, AppAttributes(current, &bar), 16, -1, -1, true);
  EXPECT_EQ(doc.m_nCurColor, 16);
  EXPECT_EQ(current.colorIndex, 16);
  EXPECT_EQ(shown, 0u);
}

TEST(CurrentAttributes, DocumentCopyInvertsTheBackgroundEntry) {
  CDrawDoc doc;
  // White is entry 3, so that entry is stored as 0xFFFFFF ^ 0xFFFFFF = 0, while black in entry 16
  // stays as it is.
  CopyColorTable(doc, true, true, 0xFFFFFF);
  EXPECT_EQ(doc.m_ColorTable[3], 0x000000u);
  EXPECT_EQ(doc.m_ColorTable[16], 0x000000u);
  // A background outside the table: entry 0 is the one stored inverted.
  CopyColorTable(doc, true, true, 0x123456);
  EXPECT_EQ(doc.m_ColorTable[0], 0x123456u ^ 0xFFFFFFu);
  // Each copy starts again from the program's table, so the inversion made by the call before is
  // gone.
  EXPECT_EQ(doc.m_ColorTable[3], 0xFFFFFFu);
  CopyColorTable(doc, true, false, 0x123456);
  EXPECT_EQ(doc.m_ColorTable[0], 0xCCCCCCu);
}

TEST(CurrentAttributes, NearestLineType) {
  CDrawDoc doc;
  // Clears the document's line types so that only the three set below can match.
  for (auto& t : doc.m_LineTypes) t = tagLINETYPE{};
  doc.m_LineTypes[2].count = 2;
  doc.m_LineTypes[2].lengths[0] = 3;
  doc.m_LineTypes[5].count = 2;
  doc.m_LineTypes[5].lengths[0] = 5;
  doc.m_LineTypes[7].count = 2;
  doc.m_LineTypes[7].lengths[0] = 3;
  // Only types with the requested count compete, by distance of length: 3.9 is 0.9 from type 2 and
  // 1.1 from type 5. Type 7 equals type 2 and loses to the lower index. No type has count 4, which
  // gives 0.
  EXPECT_EQ(NearestLineType(doc, 3.9, 2), 2);
  EXPECT_EQ(NearestLineType(doc, 4.1, 2), 5);
  EXPECT_EQ(NearestLineType(doc, 4.0, 2), 2);  // tie: the lowest index
  EXPECT_EQ(NearestLineType(doc, 4.0, 4), 0);
}

}  // namespace
}  // namespace tv
