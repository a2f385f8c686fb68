// "点の設定": the factor rule of its dialog, what OK and cancel keep, and
// the next point command's marker.

#include <gtest/gtest.h>

#include "cad/commands/point_commands.h"
#include "cad/commands/point_options.h"
#include "cad/commands/point_settings.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv {
namespace {

using cmdtest::CommandFixture;

// Checks the point settings on two levels: the dialog data object on its own, then the whole
// command run through a command fixture. Each typed factor is paired with whether it should be
// accepted. In the command tests, hooks stand in for the dialog and for saving: the dialog hook
// edits the data and returns 1 to accept or 2 to cancel. The results are then read from the save
// hook, the options, the document settings and a point placed afterwards.
struct FactorCase {
  const char* name;
  const char* text;
  bool taken;
};

class PointFactorRule : public ::testing::TestWithParam<FactorCase> {};

TEST_P(PointFactorRule, OnlyDecimalsStrictlyBetweenZeroAndHundred) {
  const FactorCase& c = GetParam();
  CPointDlgData d;
  // ChangeFactor works on the selected row, so row 2 must be chosen before the factor is typed.
  d.SelectRow(2);
  const double before = d.factors[2];
  EXPECT_EQ(d.ChangeFactor(c.text), c.taken);
  // std::stod throws on texts such as "abc" or an empty one, so it is called only for accepted
  // cases.
  if (c.taken) EXPECT_DOUBLE_EQ(d.factors[2], std::stod(c.text));
  else EXPECT_DOUBLE_EQ(d.factors[2], before);
  // The other kinds never change.
  EXPECT_DOUBLE_EQ(d.factors[0], 1.0);
}

// Both bounds are excluded. "1e1" would be 10 and so within range, yet it is refused for its
// notation.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointFactorRule,
    ::testing::Values(FactorCase{"Zero", "0", false}, FactorCase{"Hundred", "100", false},
                      FactorCase{"JustBelowHundred", "99.9", true},
                      FactorCase{"Small", "0.01", true}, FactorCase{"Negative", "-1", false},
                      FactorCase{"Exponent", "1e1", false}, FactorCase{"Word", "abc", false},
                      FactorCase{"Empty", "", false}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(PointDialogData, RowsNameTheNominalSizesAndShowFactorsAsG) {
  EXPECT_EQ(CPointDlgData::KindName(0), "φ1mm");
  EXPECT_EQ(CPointDlgData::KindName(1), "φ2.5mm");
  EXPECT_EQ(CPointDlgData::KindName(2), "2.5x2.5mm");
  EXPECT_EQ(CPointDlgData::KindName(6), "2.5mm");
  CPointDlgData d;
  EXPECT_EQ(d.SelectRow(0), "1");
  EXPECT_EQ(d.SelectRow(4), "0.5");
  EXPECT_EQ(d.kind, 4);
  // The list item is the width minus one: width 3 is item 2, and item 8 gives width 9.
  d.width = 3;
  EXPECT_EQ(d.WidthItem(), 2);
  d.SetWidthItem(8);
  EXPECT_EQ(d.width, 9);
}

TEST(PointSettingsCommand, OkKeepsFactorsWidthAndKindAndTheNextPointUsesThem) {
  CommandFixture f;
  PointSettingsCommands& ps = *f.s.pointSettings;
  f.Route(ps);
  // The point commands are routed too, because the test goes on to place a point with the new
  // settings.
  f.Route(*f.s.pointCommands);
  std::array<double, kPointMarkerKinds> savedFactors{};
  int savedWidth = 0;
  int saves = 0;
  ps.Hooks().save = [&](const std::array<double, kPointMarkerKinds>& factors, int width) {
    savedFactors = factors;
    savedWidth = width;
    ++saves;
  };
  ps.Hooks().runDialog = [](CPointDlgData& d) {
    EXPECT_DOUBLE_EQ(d.factors[0], 1.0);
    EXPECT_EQ(d.width, 3);
    d.SelectRow(3);
    EXPECT_TRUE(d.ChangeFactor("0.8"));
    // Item 4 means width 5, the value the save hook must receive.
    d.SetWidthItem(4);
    return 1;
  };
  f.cmd(ID_POINT_SETTINGS);
  ASSERT_EQ(saves, 1);
  EXPECT_DOUBLE_EQ(savedFactors[3], 0.8);
  EXPECT_EQ(savedWidth, 5);
  EXPECT_EQ(f.opts.nMarkerKind, 3);

  f.cmd(ID_FREE_POINT);
  f.click(10, 20);
  ASSERT_EQ(f.doc.m_Marks.Count(), 1);
  EXPECT_EQ(f.doc.m_Marks[0].kind, 3);
  EXPECT_DOUBLE_EQ(f.doc.m_Marks[0].size, 0.8);
  f.end();
  ResetPointOptions(f.opts, f.optCmds);
}

TEST(PointSettingsCommand, CancelChangesNothing) {
  CommandFixture f;
  PointSettingsCommands& ps = *f.s.pointSettings;
  f.Route(ps);
  ResetPointOptions(f.opts, f.optCmds);
  // Read after the reset, so that the comparison starts from the reset kind.
  const int kindBefore = f.opts.nMarkerKind;
  int saves = 0;
  ps.Hooks().save = [&](const std::array<double, kPointMarkerKinds>&, int) { ++saves; };
  ps.Hooks().runDialog = [](CPointDlgData& d) {
    d.SelectRow(5);
    // 7 is within the accepted range, so the factor stays at 0.5 because of the cancel and not
    // because the text was refused.
    d.ChangeFactor("7");
    d.SetWidthItem(0);
    return 2;
  };
  f.cmd(ID_POINT_SETTINGS);
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(f.opts.nMarkerKind, kindBefore);
  EXPECT_DOUBLE_EQ(ps.Factors()[5], 0.5);
  EXPECT_EQ(ps.Width(), 3);
  EXPECT_DOUBLE_EQ(f.doc.Settings().markerSizes[5], 0.5);
}

TEST(PointSettingsCommand, StoredValuesOutOfRangeKeepTheirDefaults) {
  CommandFixture f;
  PointSettingsCommands& ps = *f.s.pointSettings;
  // Each value is judged by itself: 0 and 100 leave their slots at 0.5, while 2, 0.25 and 99.9 are
  // taken. Width 12 is refused without affecting the factors.
  ps.SetMarkers({2, 0, 100, 0.25, -1, 0.5, 99.9}, 12);
  EXPECT_EQ(ps.Factors()[0], 2);
  EXPECT_EQ(ps.Factors()[1], 0.5);
  EXPECT_EQ(ps.Factors()[2], 0.5);
  EXPECT_EQ(ps.Factors()[3], 0.25);
  EXPECT_EQ(ps.Factors()[6], 99.9);
  EXPECT_EQ(ps.Width(), 3);
  EXPECT_DOUBLE_EQ(f.doc.Settings().markerSizes[3], 0.25);
}

}  // namespace
}  // namespace tv
