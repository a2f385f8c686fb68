// The dimension settings sheets and the leader and balloon dialogs: the
// checks that keep a page open, the enabled boxes, the arrow page's factors
// in length-and-angle mode, the stores on OK (nothing on cancel) and the
// restart of the leader command in its continuous variant.

#include "cad/annotation/dim_settings_dlgs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/annotation/leader_commands.h"
#include "cad/engine/number_input.h"
#include "cad/session/draw_session.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv::cmdtest {
namespace {

// The number tables back after each test.
struct SettingsGuard {
  // Taken when the guard is constructed, so a test declares the guard before it does anything that
  // could change the global tables. The destructor writes the copy back even when an ASSERT leaves
  // the test early.
  NumberTables tables = g_NumberTables;
  ~SettingsGuard() { g_NumberTables = tables; }
};

// Each row alters one text on a sheet filled from default settings, so the field number returned
// can only come from that text. The rows pin the edges: a gap of 0 passes and 100 does not, an
// arrow length of 0 fails and 100 passes, an angle of 89 passes and 90 does not. "1x" shows that
// trailing characters are refused rather than dropped.
TEST(DimSettingsPages, RefusedValuesBeepAndNameTheirField) {
  SettingsGuard g;
  struct Case {
    int field;
    std::string text;
    bool accepted;
  } cases[] = {
      {kDimFieldGap, "100", false},
      {kDimFieldGap, "0", true},
      {kDimFieldGap, "99.9", true},
      {kDimFieldGap, "-1", false},
      {kDimFieldGap, "1x", false},
      {kDimFieldArrowLength, "0", false},
      {kDimFieldArrowLength, "100.5", false},
      {kDimFieldArrowLength, "100", true},
      {kDimFieldArrowAngle, "90", false},
      {kDimFieldArrowAngle, "89", true},
      {kDimFieldExtend, "1000", true},
      {kDimFieldExtend, "1000.5", false},
  };
  for (const Case& c : cases) {
    DimSettingsSheetData d;
    // The default settings must pass the checks by themselves, since an accepted row expects 0
    // from the whole sheet and not just from its own field.
    d.FromConfig(DimSettings{});
    int got = 0;
    if (c.field == kDimFieldGap) {
      d.val.gap = c.text;
    } else if (c.field == kDimFieldExtend) {
      d.line.extend = c.text;
    } else if (c.field == kDimFieldArrowLength) {
      d.arrow.length = c.text;
    } else {
      d.arrow.angle = c.text;
    }
    int beeps = 0;
    // The result is 0 when all pages pass, otherwise the number of the refused field, and the
    // callback is expected to run once per refusal.
    got = d.CheckAll([&] { ++beeps; });
    EXPECT_EQ(got, c.accepted ? 0 : c.field) << c.field << ' ' << c.text;
    EXPECT_EQ(beeps, c.accepted ? 0 : 1) << c.text;
  }
}

// The limits depend on mode and row together: 2 is taken for row 3 in mode 0 but refused for the
// same row in mode 1, while row 6 can still be changed in mode 1. Zero is refused and 100 is the
// largest value accepted here.
TEST(DimSettingsPages, ArrowFactorChange) {
  struct Case {
    int mode, row;
    std::string text;
    bool accepted;
  } cases[] = {
      {0, 1, "0", false}, {0, 1, "100", true}, {0, 1, "100.1", false},
      {0, 3, "2", true},  {1, 3, "2", false},  {1, 6, "0.7", true},
  };
  for (const Case& c : cases) {
    CDimArrowPageData a;
    // 0.5 differs from every accepted text in the table, so the last check can tell a stored
    // factor from an untouched one.
    a.factors.fill(0.5);
    a.mode = c.mode;
    a.row = c.row;
    int beeps = 0;
    EXPECT_EQ(a.ChangeFactor(c.text, [&] { ++beeps; }), c.accepted) << c.mode << c.text;
    EXPECT_EQ(beeps, c.accepted ? 0 : 1);
    EXPECT_EQ(a.factors[c.row], c.accepted ? std::atof(c.text.c_str()) : 0.5);
  }
}

// In mode 1 the factors of rows 2 to 5 are not typed but set when the page is left. With length 3
// they change from 0.5 to 0.4.
TEST(DimSettingsPages, LengthAndAngleModeSetsTheLongHeadsFromTheLength) {
  CDimArrowPageData a;
  a.factors.fill(0.5);
  a.mode = 1;
  a.length = "3";
  a.angle = "15";
  a.row = 4;
  // The cells of kinds 2-5 are empty and their factor box is not offered.
  EXPECT_EQ(a.CellText(4), "");
  // Row 4 lies among the derived rows, so its box is off in mode 1. The same row is offered again
  // once the mode is 0.
  EXPECT_FALSE(a.FactorEnabled());
  EXPECT_EQ(a.CellText(6), "0.5");
  // Leaving the page is what rewrites the factors. The assertion stops the test on a refusal,
  // because the checks below rely on that rewrite.
  ASSERT_EQ(a.OnKillActive({}), 0);
  for (int k = 2; k <= 5; ++k) EXPECT_DOUBLE_EQ(a.factors[k], 0.4) << k;
  // Rows 1 and 6 border the derived range and must keep 0.5, which catches a range that is one row
  // too wide.
  EXPECT_DOUBLE_EQ(a.factors[1], 0.5);
  EXPECT_DOUBLE_EQ(a.factors[6], 0.5);
  // Going back to mode 0 does not bring the old 0.5 back: the cell shows the derived 0.4, now open
  // to editing.
  a.mode = 0;
  EXPECT_TRUE(a.FactorEnabled());
  EXPECT_EQ(a.CellText(4), "0.4");
}

// Make switches the boxes below it off without clearing them, so their values survive being
// disabled. Kanji works the other way round: Kanji2 is offered only while Kanji is 0.
TEST(DimSettingsPages, CheckBoxesOfferedByTheirMasters) {
  CDimLinePageData l;
  l.Make = 0;
  l.Make_Label = 1;
  l.Make_Balloon = 1;
  EXPECT_FALSE(l.LowerBoxesEnabled());
  // Their values stay.
  EXPECT_EQ(l.Make_Label, 1);
  l.Make = 1;
  EXPECT_TRUE(l.LowerBoxesEnabled());
  CDimValPageData v;
  v.Kanji = 1;
  EXPECT_FALSE(v.Kanji2Enabled());
  v.Kanji = 0;
  EXPECT_TRUE(v.Kanji2Enabled());
}

// The references point into the base fixture, which is built first, so the stores made by the
// commands can be read directly through config. The guard is a member and puts the number tables
// back before the base is torn down.
struct SheetFixture : CommandFixture {
  SettingsGuard guard;
  DimSettingsCommands& dims = *s.dimSettingsCommands;
  DimSettings& config = h.settings.dim;
  std::vector<int> saved;
  SheetFixture() {
    Route(dims);
    // Recording the group numbers shows which group was written and how often, and an empty list
    // proves that nothing was saved. The hook holds this, so it must not run after the fixture is
    // gone.
    dims.Hooks().save = [this](int group) { saved.push_back(group); };
  }
};

TEST(DimSettingsSheet, CancelKeepsTheScaleAndEverything) {
  SheetFixture f;
  f.config.Scale = 0;
  f.config.Write_Scale = 0;
  const DimSettings before = f.config;
  f.dims.Hooks().runSheet = [](DimSettingsSheetData& d) {
    // Both values differ from the zeros set above, so either one leaking through a cancelled sheet
    // would fail the checks.
    d.val.TakeScale(2, 1);
    d.line.Make = 0;
    return false;
  };
  EXPECT_FALSE(f.dims.OnDimensionSettings());
  EXPECT_EQ(f.config.Scale, 0);
  EXPECT_EQ(f.config.Write_Scale, 0);
  EXPECT_EQ(f.config.Make, before.Make);
  EXPECT_TRUE(f.saved.empty());
}

TEST(DimSettingsSheet, OkStoresThePagesAndWritesGroupSix) {
  SheetFixture f;
  // Set before the sheet opens, so that the hook can check the number arriving in the page as the
  // text "0.5".
  f.config.work.Gap = 0.5;
  f.dims.Hooks().runSheet = [](DimSettingsSheetData& d) {
    EXPECT_EQ(d.val.gap, "0.5");
    d.val.TakeScale(1, 2);
    d.val.gap = "1.25";
    // Box 2 feeds the angular entry of Arrow_Type, where the 7 is looked for after OK.
    d.line.combo[2] = 7;  // 角度寸法
    d.arrow.mode = 1;
    d.arrow.length = "3";
    // The hook answers true only if all pages pass. A refused value would count as a cancel and
    // the checks on the stores below would fail.
    return d.CheckAll({}) == 0;
  };
  // The menu command runs the sheet.
  f.cmd(32891);
  EXPECT_EQ(f.saved, std::vector<int>{6});
  EXPECT_EQ(f.config.Scale, 1);
  EXPECT_EQ(f.config.Write_Scale, 2);
  EXPECT_DOUBLE_EQ(f.config.work.Gap, 1.25);
  EXPECT_EQ(f.config.work.Arrow_Type[kArrowTypeAngular], 7);
  EXPECT_EQ(f.config.LengthAngleMode, 1);
  // This factor is never typed: it follows from length 3 in mode 1, as in the arrow page test.
  EXPECT_DOUBLE_EQ(f.config.Arrow_Factor[3], 0.4);
  // The user's copy follows.
  EXPECT_EQ(f.config.user, f.config.work);
}

// The box number runs across both pages, 0 to 2 on the first and 3 and 4 on the second, so the
// refused field is the first length field plus that number. Box 4 with "1001" gives
// kDimFieldLength0 + 4. Both 0 and 1000 are accepted.
TEST(DimExtLineSheet, BoxesOfEachPageChecked) {
  struct Case {
    int page, box;
    std::string text;
    bool accepted;
  } cases[] = {
      {0, 0, "1000", true}, {0, 1, "-1", false},   {0, 2, "abc", false},
      {1, 3, "0", true},    {1, 4, "1001", false},
  };
  for (const Case& c : cases) {
    DimExtLineSheetData d;
    d.FromConfig(DimSettings{});
    d.length[c.box] = c.text;
    int beeps = 0;
    EXPECT_EQ(d.OnKillActive(c.page, [&] { ++beeps; }), c.accepted ? 0 : kDimFieldLength0 + c.box);
    EXPECT_EQ(beeps, c.accepted ? 0 : 1);
  }
}

// A radius of 0 is refused for a balloon but accepted for a leader, as the first and last rows
// show. The two lengths may be 0 in either case, but not negative.
TEST(DimLeaderDialog, FieldsRefusedAndAccepted) {
  SettingsGuard g;
  struct Case {
    bool balloon;
    std::string length, last, radius;
    int refused;
  } cases[] = {
      {true, "0", "0", "0", kDimFieldRadius},
      {true, "0", "0", "1000", 0},
      {true, "0", "0", "1000.5", kDimFieldRadius},
      {false, "1001", "0", "0", kDimFieldLeaderLength},
      {false, "5", "-1", "0", kDimFieldLastLength},
      {false, "0", "0", "0", 0},
  };
  for (const Case& c : cases) {
    CDimLabelDlgData d;
    d.FromConfig(DimSettings{}, c.balloon);
    d.length = c.length;
    d.lastLength = c.last;
    d.radius = c.radius;
    int beeps = 0;
    EXPECT_EQ(d.OnOK([&] { ++beeps; }), c.refused) << c.length << '/' << c.last << '/' << c.radius;
    EXPECT_EQ(beeps, c.refused ? 1 : 0);
  }
}

TEST(DimLeaderDialog, NoneBoxesFollowTheirLengths) {
  CDimLabelDlgData d;
  d.FromConfig(DimSettings{}, false);
  d.OnLengthEdited(0, "12");
  EXPECT_FALSE(d.noLength);
  d.OnLengthEdited(0, "0");
  EXPECT_TRUE(d.noLength);
  // Choosing 0 clears the None mark, whereas typing 0 on the line before sets it. The two entry
  // points must stay separate.
  d.OnLengthChosen(0, "0");
  EXPECT_FALSE(d.noLength);
  d.OnLengthEdited(1, "7");
  // Ticking None replaces the 7 just typed with "0". Index 1 is the last length and index 0 the
  // length.
  d.OnNoneClicked(1, true);
  EXPECT_EQ(d.lastLength, "0");
  EXPECT_TRUE(d.noLastLength);
  d.continuous = 1;
  EXPECT_FALSE(d.LengthEnabled());
}

TEST(DimLeaderDialog, ZeroLengthReopensAsNotSetAndNegativeLastShowsItsSize) {
  SheetFixture f;
  f.config.Length_L = 8;
  f.config.LengthX_L = -5;
  std::vector<CDimLabelDlgData> opened;
  f.dims.Hooks().runLeaderDialog = [&](CDimLabelDlgData& d) {
    // Copied before the hook changes anything, so opened holds what the dialog showed at the
    // start.
    opened.push_back(d);
    d.OnNoneClicked(0, true);
    return d.OnOK({}) == 0;
  };
  ASSERT_TRUE(f.dims.OpenLeaderDialog(false));
  EXPECT_EQ(opened[0].lastLength, "5");
  EXPECT_FALSE(opened[0].noLength);
  EXPECT_EQ(f.saved, std::vector<int>{9});
  EXPECT_DOUBLE_EQ(f.config.Length_L, 0);
  // The second opening reads back the 0 stored by the first, which must appear as "0" with None
  // ticked.
  f.dims.OpenLeaderDialog(false);
  EXPECT_EQ(opened[1].length, "0");
  EXPECT_TRUE(opened[1].noLength);
}

TEST(DimLeaderDialog, ContinuousRestartsTheLeaderInItsVariant) {
  SheetFixture f;
  f.Route(*f.s.leaderCommands);
  f.config.ContinuousLeader = 0;
  int refreshed = 0;
  f.dims.Hooks().refreshOptionBar = [&] { ++refreshed; };
  f.dims.Hooks().runLeaderDialog = [](CDimLabelDlgData& d) {
    d.continuous = 1;
    return d.OnOK({}) == 0;
  };
  // The leader has to be the running command before the dialog opens, since it is this command
  // that gets restarted.
  f.cmd(ID_LEADER);
  ASSERT_TRUE(f.dims.OpenLeaderDialog(false));
  // The restart is posted rather than run inside the dialog call, so the variant becomes the
  // current command only after the pump below.
  EXPECT_EQ(f.h.host.posted, std::vector<int>{ID_LEADER});
  EXPECT_EQ(refreshed, 0);
  f.h.pump();
  EXPECT_EQ(f.h.command(), ID_LEADER_CONTINUOUS);
  // Both dialogs show the flag when opened again; unchanged, the option
  // bar is refreshed and nothing is posted.
  std::vector<int> shown;
  f.dims.Hooks().runLeaderDialog = [&](CDimLabelDlgData& d) {
    shown.push_back(d.continuous);
    return true;
  };
  f.dims.OpenLeaderDialog(true);
  f.dims.OpenLeaderDialog(false);
  EXPECT_EQ(shown, (std::vector<int>{1, 1}));
  EXPECT_EQ(refreshed, 2);
  EXPECT_EQ(f.h.host.posted.size(), 0u);
}

}  // namespace
}  // namespace tv::cmdtest
