// The OK rules and captions of the fitting settings dialogs.

#include "cad/parts/fit_dlg_data.h"

#include <gtest/gtest.h>

#include "platform/cp932.h"

namespace tv {
namespace {

// Accepting returns 0, or a number that tells which box was refused: 1219 for the width, 1223 for
// the distance, 1511 for the inner projection. The boxes hold text, and "2*450" is refused because
// the width is not worked out as an expression.
TEST(FitDialogs, Opt1RefusesTheFirstBadBox) {
  struct Case {
    const char* inner;
    int innerMouse;
    const char* distance;
    int distanceMouse;
    bool coded;
    const char* proj;
    int refused;
  } cases[] = {
      {"900", 0, "0", 0, false, "x", 0},  // projections unchecked outside coded mode
      {"0", 0, "0", 0, false, "75", 1219},  // the width must be above 0
      {"0", 1, "0", 0, false, "75", 0},  // by mouse: not checked
      {"900", 0, "-1", 0, false, "75", 1223},
      {"900", 0, "-1", 1, false, "75", 0},
      {"2*450", 0, "0", 0, false, "75", 1219},
      {"900", 0, "0", 0, true, "0", 1511},
      {"1000000", 0, "0", 0, false, "75", 1219},
  };
  for (const Case& c : cases) {
    // Fresh settings for each case, since an accepted dialog writes its values into them.
    FitSettings s;
    COpt1SetDlgData d = FitOpt1FromSettings(s, c.coded);
    d.innerWidth = c.inner;
    d.innerByMouse = c.innerMouse;
    d.distance = c.distance;
    d.distanceByMouse = c.distanceMouse;
    d.innerProjection = c.proj;
    EXPECT_EQ(FitOpt1Accept(d, s), c.refused) << c.inner << " " << c.distance << " " << c.proj;
  }
  FitSettings s;
  COpt1SetDlgData d = FitOpt1FromSettings(s, false);
  d.innerWidth = "910";
  d.distanceByMouse = 1;
  ASSERT_EQ(FitOpt1Accept(d, s), 0);
  EXPECT_DOUBLE_EQ(s.innerWidth, 910);
  EXPECT_EQ(s.distanceByMouse, 1);
  EXPECT_EQ(cw::Cp932ToUtf8(FitOpt1Caption(s, false)), "内法=910 基準線間隔=任意");
  // The projections were never entered in this test: 75 is their default, and the caption shows
  // them only for a coded symbol.
  EXPECT_EQ(cw::Cp932ToUtf8(FitOpt1Caption(s, true)), "内法=910 基準線間隔=任意 内側出=75 外側出=75");
}

TEST(FitDialogs, Opt3NeedsBothSizes) {
  FitSettings s;
  COpt3SetDlgData d = FitOpt3FromSettings(s);
  d.mode = 2;
  d.width = "0";
  // The width is checked before the height. Both are required even in mode 2, whose caption does
  // not show them.
  EXPECT_EQ(FitOpt3Accept(d, s), 1212);
  d.width = "900";
  d.height = "";
  EXPECT_EQ(FitOpt3Accept(d, s), 1213);
  d.height = "2100";
  ASSERT_EQ(FitOpt3Accept(d, s), 0);
  EXPECT_EQ(s.elevMode, 2);
  EXPECT_EQ(cw::Cp932ToUtf8(FitOpt3Caption(s)), "内法=マウス横=縦");
  // Back in mode 0 the caption shows 900 and 2100, so the sizes were stored although mode 2 was
  // chosen.
  s.elevMode = 0;
  EXPECT_EQ(cw::Cp932ToUtf8(FitOpt3Caption(s)), "内法=900,2100");
}

TEST(FitDialogs, BasePointListFollowsTheSymbol) {
  // The items are CP932, so they are converted before being compared with the UTF-8 literals here.
  auto utf8 = [](const std::vector<std::string>& v) {
    std::vector<std::string> out;
    for (const std::string& t : v) out.push_back(cw::Cp932ToUtf8(t));
    return out;
  };
  EXPECT_EQ(utf8(FitBasePointItems(1)), (std::vector<std::string>{"外端", "内法"}));
  EXPECT_EQ(utf8(FitBasePointItems(2)), (std::vector<std::string>{"外端", "内法"}));
  EXPECT_EQ(FitBasePointItems(0).size(), 3u);
  struct Case {
    int mode, in, out;
  } cases[] = {
      {1, 0, 0}, {1, 1, 1}, {1, 2, 0},  // a coded symbol: above 1 becomes 0
      {0, 2, 2}, {0, 1, 1}, {0, 7, 0}, {0, -1, 0},
  };
  // A choice outside the symbol's list falls back to 0 and is not moved to the nearest end: 7
  // gives 0, not 2.
  for (const Case& c : cases)
    EXPECT_EQ(FitBasePointForSymbol(c.mode, c.in), c.out) << c.mode << " " << c.in;
}

}  // namespace
}  // namespace tv
