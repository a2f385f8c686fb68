// The rules of the attribute settings dialogs: the OK checks of the
// display colours in their order, the two background presets, the
// duplicate check of extended widths and the figure-kind colour slots.
#include <gtest/gtest.h>

#include "cad/layers/attr_settings.h"
#include "cad/model/attr_tables.h"

namespace tv {
namespace {

std::array<std::uint32_t, 16> Distinct() {
  std::array<std::uint32_t, 16> b{};
  for (std::size_t i = 0; i < 16; ++i) b[i] = kFixedPalette[i];
  return b;
}

TEST(AttrSettings, DisplayColourChecksInTheirOrder) {
  const AttrDisplayColors ok = AttrWhiteBackgroundColors();
  struct Case {
    int slot;  // a colour set equal to the background (-1 none)
    bool sameBasic;  // two basic colours equal
    int message;
  };
  const Case cases[] = {
      {-1, false, 0},
      {kDispSelected, false, 802},
      {kDispGrid, false, 803},
      {kDispScaleArea, false, 804},
      {-1, true, 807},
      {kDispGrid, true, 803},
      {kDispOtherLayers, false, 0},
      {kDispReference, false, 0},
  };
  for (const Case& c : cases) {
    AttrDisplayColors d = ok;
    if (c.slot >= 0) d[static_cast<std::size_t>(c.slot)] = d[kDispBackground];
    std::array<std::uint32_t, 16> basic = Distinct();
    if (c.sameBasic) basic[15] = basic[3];
    EXPECT_EQ(AttrCheckDisplayColors(d, basic), c.message) << c.slot << " " << c.sameBasic;
  }
}

TEST(AttrSettings, BackgroundPresets) {
  EXPECT_EQ(AttrBlackBackgroundColors(), (AttrDisplayColors{0x000000, 0x0000FF, 0x800000, 0x408000,
                                                            0x808080, 0xE0E0E0, 0x4A45EF}));
  EXPECT_EQ(AttrWhiteBackgroundColors(), (AttrDisplayColors{0xFFFFFF, 0x0000FF, 0xFFC0C0, 0xC0FFC0,
                                                            0xC0C0C0, 0x404040, 0x4A45EF}));
  // The black preset with a black selection colour is refused with 802.
  AttrDisplayColors d = AttrBlackBackgroundColors();
  d[kDispSelected] = 0;
  EXPECT_EQ(AttrCheckDisplayColors(d, Distinct()), 802);
}

TEST(AttrSettings, ExtendedWidthDuplicates) {
  std::array<double, 17> w{0, 0.13, 0.18, 0.25, 0.35, 0.5, 0.7, 1, 1.4,
                           2, -1,   2.5,  3,    0,    0,   4.5, 5};
  struct Case {
    int row;
    double value;
    bool clash;
  };
  const Case cases[] = {
      {11, 2.5, false},  // its own value
      {11, 3.0, true},  // row 12's
      {11, 3.00005, true},  // within 0.0001
      {11, 3.0002, false}, {13, 0, false},  // 0 twice is accepted
      {16, 0.13, false},  // basic widths do not count
      {12, 4.5, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AttrExtendedWidthClashes(w, c.row, c.value), c.clash) << c.row << " " << c.value;
}

TEST(AttrSettings, FigureKindColourSlots) {
  const int slots[kFigKindRows] = {0, 1, 2, -1, 3, 4, 5, 6, 7};
  for (int r = 0; r < kFigKindRows; ++r) EXPECT_EQ(FigKindColorSlot(r), slots[r]) << r;
}

}  // namespace
}  // namespace tv
