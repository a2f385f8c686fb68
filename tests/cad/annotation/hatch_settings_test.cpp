/*
 * Exercises the table of nine hatch patterns, from its start-up values through rescaling, labels
 * and editing to the preview drawing. Pitches are stored at drawing size; with Hatting_Scale set
 * they are shown and typed multiplied by the scale, and a change of scale must then adjust the
 * stored values so that the shown ones stay the same. Kind 8 stands apart throughout: its pitch is
 * never scaled and may be 0. The dialog tests fill the dialogs' data directly or through the
 * ChangeHatchDialog hook, so no window is needed. The chosen pattern and angle live in the option
 * values, not in the hatch settings.
 */
#include "cad/annotation/hatch_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "cad/engine/number_input.h"
#include "cad/engine/option_readback.h"
#include "platform/cp932.h"

namespace tv {
namespace {

// Gives each test fresh settings and clears the state that outlives a test: the number tables and
// the dialog hook.
struct HatchSettingsTest : ::testing::Test {
  // The program's option values (the current pattern and angle).
  OptionValues opts;
  // The program's hatch settings.
  HatchSettings hatch;
  void SetUp() override {
    hatch = HatchSettings{};
    ResetNumberTables();
    // The hook is global and the tests' lambdas capture their locals by reference, so it must not
    // survive the test that set it. TearDown runs the same reset for that reason.
    ChangeHatchDialog() = nullptr;
    opts.nHatchPattern = 0;
  }
  void TearDown() override { SetUp(); }
};

TEST_F(HatchSettingsTest, StartUpValuesFollowTheFixedTable) {
  const HatchSettings& s = hatch;
  EXPECT_EQ(std::string(s.patterns[0].name), cw::Utf8ToCp932("平行線"));
  EXPECT_EQ(std::string(s.patterns[4].name), cw::Utf8ToCp932("横ﾚﾝｶﾞ"));
  EXPECT_EQ(s.patterns[3].families, 2);
  EXPECT_EQ(s.patterns[5].brick, 1);
  EXPECT_EQ(s.patterns[6].brick, 0);
  EXPECT_EQ(s.patterns[8].pitch[0], 0);
  EXPECT_EQ(HatchDefaultPitchText(3), "10,10");
  EXPECT_EQ(HatchDefaultPitchText(6), "10,0.5");
  EXPECT_EQ(s.lastScale, 100.0);
  EXPECT_EQ(s.bShowScreen, 1);
}

// Valid indexes are 0 to 8; both neighbours of that range must throw rather than reach outside the
// array.
TEST_F(HatchSettingsTest, IndexOutsideTheArrayThrows) {
  EXPECT_THROW(GetHatchSettingAt(9, hatch), std::invalid_argument);
  EXPECT_THROW(GetHatchSettingAt(-1, hatch), std::invalid_argument);
  EXPECT_EQ(GetHatchSettingAt(8, hatch), &hatch.patterns[8]);
}

TEST_F(HatchSettingsTest, RealSizeRescaleHalvesPitchesOfKindsZeroToSevenOnly) {
  HatchSettings& s = hatch;
  s.Hatting_Scale = 1;
  s.patterns[8].pitch[0] = 1.5;
  std::string labels[9];
  for (int k = 0; k < 9; ++k) labels[k] = HatchPitchLabel(k, 100, s);
  // A copy, since the rescale changes the settings in place and the old pitches are needed for the
  // comparison.
  const HatchSettings before = s;
  // Going from scale 100 to 200 multiplies the stored pitches by 100 / 200, so 10 becomes 5.
  RescaleHatchSettings(200, hatch);
  for (int k = 0; k < 8; ++k) {
    for (int j = 0; j < 2; ++j)
      EXPECT_DOUBLE_EQ(s.patterns[k].pitch[j], before.patterns[k].pitch[j] / 2) << k;
    // The shown size must not move: 10 at scale 100 and 5 at scale 200 both read 1000.
    EXPECT_EQ(HatchPitchLabel(k, 200, s), labels[k]) << k;
  }
  EXPECT_DOUBLE_EQ(s.patterns[0].pitch[0], 5);
  EXPECT_DOUBLE_EQ(s.patterns[3].pitch[1], 5);
  EXPECT_DOUBLE_EQ(s.patterns[4].pitch[1], 10);
  EXPECT_DOUBLE_EQ(s.patterns[6].pitch[1], 0.25);
  EXPECT_DOUBLE_EQ(s.patterns[8].pitch[0], 1.5);
  // The new scale is remembered, which is what makes the repeated call below a change by a factor
  // of 1.
  EXPECT_EQ(s.lastScale, 200);
  // The same scale again changes nothing.
  RescaleHatchSettings(200, hatch);
  EXPECT_DOUBLE_EQ(s.patterns[0].pitch[0], 5);
}

// Hatting_Scale is 0 here, so the stored pitches already are what the user sees. lastScale must
// stay at 100 as well.
TEST_F(HatchSettingsTest, RescaleWithoutRealSizeKeepsPitchesAndScale) {
  RescaleHatchSettings(200, hatch);
  EXPECT_DOUBLE_EQ(hatch.patterns[0].pitch[0], 10);
  EXPECT_EQ(hatch.lastScale, 100);
}

TEST_F(HatchSettingsTest, LabelsAndListEntries) {
  HatchSettings& s = hatch;
  EXPECT_EQ(HatchPitchLabel(0, 100, s), "  10.0");
  EXPECT_EQ(HatchPitchLabel(4, 100, s), "  10.0   20.0");
  EXPECT_EQ(HatchPitchLabel(8, 100, s), "  0.0mm");
  s.Hatting_Scale = 1;
  // In real size the label shows the pitch times the scale, 10 * 100, while kind 8 below keeps its
  // plain value in mm.
  EXPECT_EQ(HatchPitchLabel(0, 100, s), "1000.0");
  s.patterns[8].pitch[0] = 2;
  EXPECT_EQ(HatchPitchLabel(8, 100, s), "  2.0mm");
  EXPECT_EQ(HatchListScale(100, s), 100);
  const std::vector<HatchPatternEntry> e = HatchPatternEntries(s);
  ASSERT_EQ(e.size(), 9u);
  EXPECT_TRUE(e[3].twoValues);
  EXPECT_FALSE(e[2].twoValues);
  EXPECT_EQ(e[4].second, 20);
  EXPECT_EQ(e[6].name, "RC");
}

TEST_F(HatchSettingsTest, CurrentPatternIsTheOptionValue) {
  SetCurrentHatchPattern(opts, 4);
  EXPECT_EQ(opts.nHatchPattern, 4);
  EXPECT_EQ(&CurrentHatchSetting(opts, hatch), &hatch.patterns[4]);
  // An option value beyond the nine patterns reads as pattern 0 instead of indexing past the
  // table.
  opts.nHatchPattern = 12;
  EXPECT_EQ(CurrentHatchPattern(opts), 0);
}

TEST_F(HatchSettingsTest, ChangeDialogRefusesUnusablePitches) {
  struct Case {
    int kind;
    const char* v1;
    const char* v2;
    bool realSize;
    bool ok;
    int focus;
  };
  // The limits themselves are refused: 100 normally, 1000000 in real size. When a pitch is
  // refused, focus names the field to correct, as with kind 3, where 0 in the first field and 0 in
  // the second give different controls.
  const Case cases[] = {
      {0, "0", "0", false, false, kIdcChangeHatPitch1},  // pitch 0 refused
      {0, "5", "x", false, true, 0},  // second value unused
      {8, "0", "0", false, true, 0},  // kind 8's solid fill
      {8, "1.5", "0", false, true, 0},
      {3, "10", "0", false, false, kIdcChangeHatPitch2},
      {3, "0", "10", false, false, kIdcChangeHatPitch1},
      {4, "10", "20", false, true, 0},
      {6, "10", "0", false, true, 0},  // RC's dash may be 0
      {7, "10", "0", false, true, 0},  // ALC's too
      {6, "0", "0.5", false, false, kIdcChangeHatPitch1},
      {0, "100", "0", false, false, kIdcChangeHatPitch1},  // limit 100
      {0, "100", "0", true, true, 0},  // limit 1000000 in real size
      {0, "1000000", "0", true, false, kIdcChangeHatPitch1},
      {0, "-1", "0", false, false, kIdcChangeHatPitch1},
      {0, "1e3", "0", true, false, kIdcChangeHatPitch1},  // not a plain decimal
      {3, "10", "abc", false, false, kIdcChangeHatPitch2},
  };
  for (const Case& c : cases) {
    CChangeHatDlgData d;
    d.Load(c.kind, hatch.patterns[static_cast<std::size_t>(c.kind)], 1, c.realSize);
    d.text1 = c.v1;
    d.text2 = c.v2;
    // focus starts at 0 and must still be 0 after an accepted entry.
    int beeps = 0, focus = 0;
    EXPECT_EQ(d.OnOK([&] { ++beeps; }, &focus), c.ok) << c.kind << " " << c.v1 << " " << c.v2;
    EXPECT_EQ(beeps, c.ok ? 0 : 1);
    EXPECT_EQ(focus, c.focus) << c.kind << " " << c.v1 << " " << c.v2;
  }
}

TEST_F(HatchSettingsTest, EditGoesThroughTheScaleAndStaysInTheSetting) {
  hatch.Hatting_Scale = 1;
  CChangeHatDlgData seen;
  // Stands in for the user: it records what the dialog was opened with, types new values and
  // presses OK.
  ChangeHatchDialog() = [&](CChangeHatDlgData& d) {
    seen = d;
    d.text1 = "500";
    d.text2 = "2000";
    return d.OnOK(nullptr) ? 1 : 2;
  };
  CHattingDlgData dlg;
  dlg.hatch = &hatch;
  dlg.options = &opts;
  dlg.Load(0, 100);
  ASSERT_TRUE(dlg.Select(3));
  EXPECT_TRUE(dlg.EditSelected());
  EXPECT_EQ(seen.bRealSize, 1);
  EXPECT_EQ(seen.families, 2);
  // Stored 10 times scale 100 is shown as 1000. The typed 500 and 2000 are divided by 100 on the
  // way back, giving 5 and 20 below.
  EXPECT_DOUBLE_EQ(seen.value1, 1000);
  EXPECT_EQ(seen.text2, "1000");
  EXPECT_DOUBLE_EQ(hatch.patterns[3].pitch[0], 5);
  EXPECT_DOUBLE_EQ(hatch.patterns[3].pitch[1], 20);
  // Kind 8 is never scaled.
  ASSERT_TRUE(dlg.Select(8));
  ChangeHatchDialog() = [&](CChangeHatDlgData& d) {
    seen = d;
    d.text1 = "2";
    return d.OnOK(nullptr) ? 1 : 2;
  };
  EXPECT_TRUE(dlg.EditSelected());
  EXPECT_EQ(seen.bRealSize, 0);
  EXPECT_DOUBLE_EQ(hatch.patterns[8].pitch[0], 2);
  // The name follows the pitch just stored, since kind 8 with a pitch above 0 is a screen of dots.
  EXPECT_EQ(dlg.ScreenName(), cw::Utf8ToCp932("網かけ"));
  // Cancel changes nothing.
  ChangeHatchDialog() = [](CChangeHatDlgData&) { return 2; };
  // Any result other than OK must make EditSelected return false and leave the stored pitch alone.
  EXPECT_FALSE(dlg.EditSelected());
  EXPECT_DOUBLE_EQ(hatch.patterns[8].pitch[0], 2);
}

TEST_F(HatchSettingsTest, AngleWithinNinetyDegrees) {
  CHattingDlgData d;
  d.hatch = &hatch;
  d.options = &opts;
  d.Load(0, 100);
  // Both ends of the range, 90 and -90, are allowed.
  const std::pair<const char*, bool> cases[] = {{"90", true},   {"-90", true}, {"91", false},
                                                {"-91", false}, {"30", true},  {"x", false}};
  for (const auto& [text, ok] : cases) EXPECT_EQ(d.TakeAngleText(text), ok) << text;
  // Writing angleText directly skips TakeAngleText, so OnOK has to check the range itself. Only
  // the accepted OK passes the pattern, the angle and the screen flag on.
  d.angleText = "91";
  EXPECT_FALSE(d.OnOK());
  d.angleText = "30";
  ASSERT_TRUE(d.Select(5));
  d.bShowScreen = 0;
  EXPECT_TRUE(d.OnOK());
  EXPECT_EQ(CurrentHatchPattern(opts), 5);
  EXPECT_EQ(CurrentHatchAngle(opts), 30);
  EXPECT_EQ(hatch.bShowScreen, 0);
}

TEST_F(HatchSettingsTest, PerspectiveAndRegionCommandsLimitTheBoxes) {
  CHattingDlgData d;
  d.hatch = &hatch;
  // The first argument is the command the dialog is opened for, and it decides which kinds Select
  // accepts: five for 32835, not kind 8 for 32834, and kind 8 again for 32831.
  d.Load(32835, 100);
  for (int k = 0; k < 9; ++k) {
    const bool allowed = k == 0 || k == 1 || k == 3 || k == 4 || k == 5;
    EXPECT_EQ(d.Select(k), allowed) << k;
  }
  EXPECT_FALSE(d.ScreenCheckShown());
  d.Load(32834, 100);
  EXPECT_FALSE(d.Select(8));
  EXPECT_TRUE(d.Select(7));
  d.Load(32831, 100);
  EXPECT_TRUE(d.Select(8));
  EXPECT_TRUE(d.ScreenCheckShown());
}

TEST_F(HatchSettingsTest, PreviewLaysThePreviewPitches) {
  // Two points per segment, so the three lines that fit in a height of 20 give six points.
  const HatchPreview p = MakeHatchPreview(0, 40, 20, 0, hatch);
  // Horizontal lines 8 pixels apart across the box: y = 0, 8, 16.
  ASSERT_EQ(p.segments.size(), 6u);
  for (std::size_t i = 0; i < p.segments.size(); i += 2) {
    EXPECT_NEAR(p.segments[i].second, p.segments[i + 1].second, 1e-9);
    EXPECT_NEAR(std::fabs(p.segments[i].first - p.segments[i + 1].first), 40, 1e-9);
  }
  // Kind 8 with its start-up pitch of 0 fills the box; a pitch of 2 turns the same kind into dots.
  EXPECT_TRUE(MakeHatchPreview(8, 40, 20, 0, hatch).solid);
  hatch.patterns[8].pitch[0] = 2;
  EXPECT_FALSE(MakeHatchPreview(8, 40, 20, 0, hatch).dots.empty());
  EXPECT_FALSE(MakeHatchPreview(4, 40, 20, 30, hatch).segments.empty());
}

}  // namespace
}  // namespace tv
