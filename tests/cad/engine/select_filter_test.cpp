// Selection filter: the attribute test, the four menu shortcuts and the
// logic of dialog 579.

#include <gtest/gtest.h>

#include "cad/engine/select_filter.h"
#include "platform/cp932.h"
#include "tests/cad/engine/selection_fixture.h"

namespace tv {
namespace {

using seltest::SelFixture;

// The texts and the kind bits are parallel tables, so entry i must mean the same kind in both. The
// dialog tests below rely on this order when they take entry 4 for texts and entry 0 for lines.
TEST(SelectFilter, KindListTexts) {
  const char* utf8[] = {"線分",     "ﾎﾟﾘﾗｲﾝ",   "円(弧)", "楕円(弧)", "文字", "直線寸法",
                        "角度寸法", "引出し線", "ﾊﾞﾙｰﾝ",  "ﾊｯﾁﾝｸﾞ",   "点",   "曲線"};
  const int bits[] = {4, 8, 16, 32, 128, 0x1000, 0x2000, 0x4000, 0x8000, 0x10000, 64, 0x20000};
  for (int i = 0; i < kSelKindCount; ++i) {
    EXPECT_EQ(cw::Cp932ToUtf8(SelKindTexts[i]), utf8[i]) << i;
    EXPECT_EQ(SelKindBits[i], bits[i]) << i;
  }
  // Both tables carry an end mark one place past the last kind: a null text and a bit value of -1.
  EXPECT_EQ(SelKindTexts[kSelKindCount], nullptr);
  EXPECT_EQ(SelKindBits[kSelKindCount], -1);
}

TEST(SelectFilter, DialogClosedWithEveryKindMakesAllFiguresCheckedAgain) {
  SelFixture f;
  OnSelectTextOnly(f.settings);
  EXPECT_FALSE(OnUpdateAllFigures(f.settings));
  // The callback plays the modal dialog and returns 1 for OK or 2 for cancel. It sees the
  // text-only filter already in force, so entry 4 starts selected and entry 0 does not.
  OnSelectionFilter(f.settings, [](CSelmodeDlg& dlg) {
    dlg.OnInitDialog();
    EXPECT_TRUE(dlg.selected[4]);
    EXPECT_FALSE(dlg.selected[0]);
    dlg.OnSelectAll();
    return dlg.OnOK(nullptr, 3, 2) ? 1 : 2;
  });
  EXPECT_EQ(f.settings.SelectableKinds, FIG_ALL_KINDS);
  EXPECT_TRUE(OnUpdateAllFigures(f.settings));
}

TEST(SelectFilter, TextSizeThenSelectAllResetsTheRadio) {
  SelFixture f;
  CSelmodeDlg dlg(f.settings);
  dlg.OnInitDialog();
  dlg.OnRadioTextSize();
  EXPECT_EQ(dlg.nRadio, 1);
  EXPECT_FALSE(dlg.listEnabled);
  EXPECT_FALSE(dlg.deselectAllEnabled);
  for (int i = 0; i < kSelKindCount; ++i) EXPECT_EQ(dlg.selected[i], SelKindBits[i] == FIG_TEXT);
  dlg.OnSelectAll();
  EXPECT_EQ(dlg.nRadio, 0);
  EXPECT_TRUE(dlg.listEnabled);
  EXPECT_TRUE(dlg.deselectAllEnabled);
  for (bool s : dlg.selected) EXPECT_TRUE(s);
  // The marker radio and its OK: the marker filter from the current marker.
  dlg.OnRadioMarker();
  dlg.OnAllAttributes();
  dlg.bAddMode = 1;
  // The arguments are the current text format, 7, and the current marker kind, 3. With the marker
  // radio set, the 3 is stored and the text format filter stays at -1. The 7 in AttrFilter has
  // another source: the colour, line-type and width bits 1 + 2 + 4.
  ASSERT_TRUE(dlg.OnOK(nullptr, 7, 3));
  EXPECT_EQ(f.settings.SelectableKinds, FIG_POINT);
  EXPECT_EQ(f.settings.nMarkerKindFilter, 3);
  EXPECT_EQ(f.settings.nTextFormatFilter, -1);
  EXPECT_EQ(f.settings.AttrFilter, 7);
  EXPECT_EQ(f.settings.bAddMode, 1);
  // A new dialog shows it again.
  CSelmodeDlg again(f.settings);
  EXPECT_EQ(again.nRadio, 2);
  EXPECT_EQ(again.bColour + again.bLineType + again.bWidth, 3);
  EXPECT_EQ(again.bAddMode, 1);
  UpdateAllFiguresFilter(f.settings);
  EXPECT_EQ(f.settings.bAllFiguresFilter, 0);
}

TEST(SelectFilter, NoKindBeepsAndChangesNothing) {
  SelFixture f;
  CSelmodeDlg dlg(f.settings);
  dlg.OnInitDialog();
  dlg.OnDeselectAll();
  // Gives the refused OK something to store, so the AttrFilter check at the end would notice a
  // partial update.
  dlg.bColour = 1;
  int beeps = 0;
  EXPECT_FALSE(dlg.OnOK([&] { ++beeps; }, 0, 0));
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(f.settings.SelectableKinds, FIG_ALL_KINDS);
  EXPECT_EQ(f.settings.AttrFilter, 0);
}

TEST(SelectFilter, TextOnlyThenAnAreaPicksOnlyTexts) {
  SelFixture f;
  f.h.AddLine(1, 1, 5, 5);
  f.AddText(1, 6, "AB");
  OnSelectTextOnly(f.settings);
  // Both figures lie wholly inside the area: the text frame runs from (1, 6) to (5, 8). So the
  // kind filter alone keeps the line out.
  f.AreaDrag(0, 0, 10, 10);
  EXPECT_TRUE(f.L().lines.empty());
  EXPECT_EQ(f.L().texts.size(), 1u);
  EXPECT_FALSE(OnUpdateAllFigures(f.settings));
}

// Each shortcut resets just part of the settings: current colour leaves both special filters
// alone, text-only drops the text format filter, and all figures also drops the marker filter.
TEST(SelectFilter, CurrentColourKeepsTheTextFormatFilter) {
  SelFixture f;
  f.settings.nTextFormatFilter = 4;
  f.settings.nMarkerKindFilter = 2;
  OnSelectCurrentColourOnly(f.settings);
  EXPECT_EQ(f.settings.nTextFormatFilter, 4);
  EXPECT_EQ(f.settings.AttrFilter, 1);
  EXPECT_EQ(f.settings.SelectableKinds, FIG_ALL_KINDS);
  OnSelectTextOnly(f.settings);
  EXPECT_EQ(f.settings.nTextFormatFilter, -1);
  EXPECT_EQ(f.settings.nMarkerKindFilter, 2);  // unchanged by text-only
  OnAllFigures(f.settings);
  EXPECT_EQ(f.settings.nMarkerKindFilter, -1);
  EXPECT_TRUE(OnUpdateAllFigures(f.settings));
  OnAddMode(f.settings);
  EXPECT_TRUE(OnUpdateAddMode(f.settings));
  OnAddMode(f.settings);
  EXPECT_FALSE(OnUpdateAddMode(f.settings));
}

TEST(SelectFilter, PointsAndTextsAreComparedByColourOnly) {
  SelFixture f;
  CDrawDoc& d = f.h.doc;
  d.m_nCurColor = 2;
  d.m_nCurLineType = 1;
  d.m_nCurWidth = 3;
  tagFIGHEAD line;
  line.color = 2;
  // The line differs from the current attributes in line type alone, 5 against 1, so it fails
  // exactly for the filters holding bit 2, namely 2 and 6. The text has no line attributes and is
  // passed with a null second head.
  line.lineType = 5;
  line.lineWidth = 3;
  tagFIGHEADS text;
  text.color = 2;
  struct Case {
    int filter;
    bool line, text;
  } cases[] = {
      {0, true, true}, {1, true, true}, {2, false, true}, {4, true, true}, {6, false, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesAttrFilter(d, c.filter, &line, &line), c.line) << c.filter;
    EXPECT_EQ(MatchesAttrFilter(d, c.filter, &text, nullptr), c.text) << c.filter;
  }
  text.color = 9;
  EXPECT_FALSE(MatchesAttrFilter(d, 1, &text, nullptr));
  // This variant takes the mask from the settings; with 0 even the text of colour 9 passes.
  f.settings.AttrFilter = 0;
  EXPECT_TRUE(PassesAttrFilter(f.settings, d, &text, nullptr));
  f.settings.AttrFilter = 1;
  EXPECT_FALSE(PassesAttrFilter(f.settings, d, &text, nullptr));
  // In area selection, with the colour bit the line-type and width bits do
  // not apply to points and texts.
  f.settings.AttrFilter = 7;
  const int t = f.AddText(1, 1, "A");
  d.m_Texts[t].head.color = 2;
  const int l = f.h.AddLine(1, 5, 2, 5);
  // The colour matches, so it is line type 5 that keeps this line out while the text is taken.
  d.m_Lines[l].head.color = 2;
  d.m_Lines[l].head.lineType = 5;
  const tagBPOINT c1{0, 0}, c2{10, 10};
  f.sel.SelectInArea(FIG_ALL_KINDS, &c1, &c2);
  EXPECT_EQ(f.L().texts.size(), 1u);
  EXPECT_TRUE(f.L().lines.empty());
}

}  // namespace
}  // namespace tv
