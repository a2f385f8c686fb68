// The grid commands through the session's document map: showing, hiding
// and subdividing, the snap mode on hiding, the pass point, the settings
// dialog's data and OK rule, the paper division, and pitches that cannot
// be laid out.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "cad/engine/axis_angle.h"
#include "cad/engine/grid_commands.h"
#include "cad/engine/number_input.h"
#include "cad/engine/snap.h"
#include "tests/cad/engine/harness/engine_harness.h"

namespace tv {
namespace {

using harness::EngineHarness;

// The survey flag and the number tables are global state that outlives a test, so both are put
// back before each test. DialogOkRule turns the flag on, and TearDown clears it again so that test
// suites running later in the same process don't see X and Y exchanged.
class GridCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_bSurveyConvention = 0;
    ResetNumberTables();
  }
  void TearDown() override { g_bSurveyConvention = 0; }

  // Sends one command id through the session's document map and requires that the map handled it.
  // ASSERT_TRUE inside a helper leaves only the helper, so after a failed dispatch the calling
  // test still goes on to its own checks.
  void Run(EngineHarness& h, int id) { ASSERT_TRUE(h.session.docCommands.Dispatch(id)) << id; }
  static int Mode(EngineHarness& h) { return h.settings.snap.nSnapMode; }
};

// Each interval is a paper side divided by its count. For 420 x 297 and 4 x 3 that is 420/4 = 105
// and 297/3 = 99. Under the survey convention the sides change places before the division, so X is
// 297/4 = 74.25 and Y is 420/3 = 140; exchanging the finished texts instead would give 99 and 105.
TEST_F(GridCommandsTest, PaperDivision) {
  const struct {
    bool survey;
    int nx, ny;
    const char *x, *y;
  } cases[] = {{false, 4, 3, "105", "99"},
               {true, 4, 3, "74.25", "140"},
               {false, 1, 1, "420", "297"},
               {false, 1000, 1000, "0.42", "0.297"}};
  for (const auto& c : cases) {
    CGridDlgData d;
    d.paperWidth = 420;
    d.paperHeight = 297;
    d.survey = c.survey;
    // The angle and the area flag start at values the division has to overwrite; otherwise the
    // checks for "0" and 1 below could pass without any reset.
    d.angleText = "30";
    d.wholePaper = 0;
    ASSERT_TRUE(d.ApplyDivision(c.nx, c.ny));
    EXPECT_EQ(d.xText, c.x) << c.nx << "x" << c.ny << " survey " << c.survey;
    EXPECT_EQ(d.yText, c.y);
    EXPECT_EQ(d.angleText, "0");
    EXPECT_EQ(d.realSize, 0);
    EXPECT_EQ(d.wholePaper, 1);
  }
  // Both counts have to lie in 1..1000 and one bad count refuses the pair: 0, 1001 and -1 are each
  // paired here with a valid one.
  CGridDlgData d;
  for (auto [nx, ny] : {std::pair{0, 3}, {4, 1001}, {-1, 2}}) EXPECT_FALSE(d.ApplyDivision(nx, ny));

  // Text rules for a count: blanks around the number are allowed, a fraction is refused rather
  // than cut to 2, and a number too long for an int is refused rather than wrapped.
  const struct {
    const char* text;
    bool ok;
    int value;
  } counts[] = {{"4", true, 4},     {" 1000 ", true, 1000},
                {"1", true, 1},     {"0", false, 0},
                {"1001", false, 0}, {"-2", false, 0},
                {"", false, 0},     {"2.5", false, 0},
                {"abc", false, 0},  {"99999999999999999999", false, 0}};
  for (const auto& c : counts) {
    // The output is compared only when the parse succeeds, so this test sets no rule for what a
    // refused text leaves in n.
    int n = -7;
    EXPECT_EQ(GridParseDivision(c.text, &n), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(n, c.value);
    }
  }
}

// An interval has to be above 0 and below 1000000, since 999999 passes and 1000000 does not. The
// angle has to lie strictly between -90 and 90, since 89.9 passes and both 90 and -90 fail. Text
// that gives no finite number, such as an empty field, "nan" or "1e400", is refused like a bad
// value.
TEST_F(GridCommandsTest, DialogOkRule) {
  const struct {
    const char *x, *y, *angle;
    int bad;  // field refused, 0 accepted
  } cases[] = {{"10", "20", "30", 0},
               {"0", "20", "0", kIdcGridX},
               {"-5", "20", "0", kIdcGridX},
               {"nan", "20", "0", kIdcGridX},
               {"", "20", "0", kIdcGridX},
               {"10", "0", "0", kIdcGridY},
               {"10", "1e400", "0", kIdcGridY},
               {"10", "20", "90", kIdcGridAngle},
               {"10", "20", "-90", kIdcGridAngle},
               {"10", "20", "89.9", 0},
               {"999999", "1", "-89", 0},
               {"1000000", "1", "0", kIdcGridX}};
  for (const auto& c : cases) {
    CGridDlgData d;
    d.xText = c.x;
    d.yText = c.y;
    d.angleText = c.angle;
    // A refused OK beeps exactly once and reports the control id of the offending field; an
    // accepted one stays silent. The beep count catches a rule that reports the same refusal
    // twice.
    int beeps = 0, bad = 0;
    const bool ok = d.OnOK([&] { ++beeps; }, &bad);
    EXPECT_EQ(ok, c.bad == 0) << c.x << " " << c.y << " " << c.angle;
    EXPECT_EQ(beeps, ok ? 0 : 1);
    if (!ok) {
      EXPECT_EQ(bad, c.bad) << c.x << " " << c.y << " " << c.angle;
    }
  }
  // The surveying convention exchanges X and Y back.
  g_bSurveyConvention = 1;
  // With the convention on, the text in the X field ends up in y: "10" and "20" come out as x = 20
  // and y = 10. The global flag and the dialog's own survey member are both set here.
  CGridDlgData d;
  d.survey = true;
  d.xText = "10";
  d.yText = "20";
  d.angleText = "0";
  ASSERT_TRUE(d.OnOK({}));
  EXPECT_EQ(d.x, 20);
  EXPECT_EQ(d.y, 10);
}

// Switching to real size multiplies an interval by the display scale, 2 * 50 = 100, and switching
// back divides it, 100 / 50 = 2. A field that does not parse keeps its text as typed, so an
// unfinished entry is not lost when the switch is used.
TEST_F(GridCommandsTest, RealSizeSwitchRewritesValidIntervals) {
  CGridDlgData d;
  d.displayScale = 50;
  d.xText = "2";
  d.yText = "abc";
  d.SetRealSize(true);
  EXPECT_EQ(d.xText, "100");
  EXPECT_EQ(d.yText, "abc");
  d.SetRealSize(false);
  EXPECT_EQ(d.xText, "2");
  EXPECT_EQ(d.realSize, 0);
}

TEST_F(GridCommandsTest, HidingSwitchesTheGridSnap) {
  // Through 33144 and Ctrl+G the end-point snap, through the dialog the
  // free snap; with "非表示でも選択(&H)" the mode stays.
  const struct {
    int how;  // 0 33144, 1 33145, 2 the dialog
    int snapWhenHidden;
    int mode;
  } cases[] = {{0, 0, kSnapEndOrCross}, {1, 0, kSnapEndOrCross}, {2, 0, kSnapFree},
               {0, 1, kSnapGrid},       {1, 1, kSnapGrid},       {2, 1, kSnapGrid}};
  for (const auto& c : cases) {
    // Each case gets its own harness, because the snap mode and the hidden grid left by one case
    // would otherwise be the starting state of the next.
    EngineHarness h;
    GridCommands& g = h.session.gridCommands;
    g.options.snapWhenHidden = c.snapWhenHidden;
    h.session.grid.shown = 1;
    // The grid snap has to be active before the grid is hidden, as the fallback mode is only
    // visible as a change away from it.
    ASSERT_TRUE(h.session.snapCommands.OnCommand(kSnapGrid));
    ASSERT_EQ(Mode(h), kSnapGrid);
    // Takes the place of the modal dialog and is reached only in the cases with how = 2. OnOK
    // turns the field texts into numbers, then the shown flag is cleared, and the result 1 tells
    // the command that OK was pressed.
    g.Hooks().runDialog = [&](CGridDlgData& d) {
      d.OnOK({});
      d.shown = 0;
      return 1;
    };
    Run(h, c.how == 0 ? kCmdGridHide : c.how == 1 ? kCmdGridToggle : kCmdGridSettings);
    EXPECT_EQ(h.session.grid.shown, 0) << c.how;
    EXPECT_EQ(h.doc.m_Grid.shown, 0);
    EXPECT_EQ(Mode(h), c.mode) << "how " << c.how << " hidden snap " << c.snapWhenHidden;
  }
}

// Two command ids do the same switching: kCmdToggleGrid shows the grid here and kCmdGridToggle
// hides it. The session's lattice and the document's record have to agree after the change.
TEST_F(GridCommandsTest, ToggleShowsAndHides) {
  EngineHarness h;
  h.doc.m_Grid.shown = 0;
  const int before = h.host.refreshes;
  Run(h, kCmdToggleGrid);
  EXPECT_EQ(h.session.grid.shown, 1);
  EXPECT_EQ(h.doc.m_Grid.shown, 1);
  EXPECT_GT(h.host.refreshes, before);
  // The menu state follows the grid, not the last command: the toggle item is checked while the
  // grid is shown, and the hide item is checked while it is hidden.
  CmdUI ui;
  ui.id = kCmdGridToggle;
  h.session.docCommands.Update(ui);
  EXPECT_EQ(ui.checked, 1);
  Run(h, kCmdGridToggle);
  EXPECT_EQ(h.session.grid.shown, 0);
  CmdUI hide;
  hide.id = kCmdGridHide;
  h.session.docCommands.Update(hide);
  EXPECT_EQ(hide.checked, 1);
}

// With the fractions option on, toggling a shown grid opens the subdivision menu in place of
// hiding it, so the grid is still shown afterwards.
TEST_F(GridCommandsTest, FractionsOpenTheSubdivisionMenu) {
  EngineHarness h;
  GridCommands& g = h.session.gridCommands;
  int menus = 0;
  g.Hooks().showFractionMenu = [&] { ++menus; };
  g.options.fractions = 1;
  h.session.grid.shown = 1;
  Run(h, kCmdGridToggle);
  EXPECT_EQ(menus, 1);
  EXPECT_EQ(h.session.grid.shown, 1);
}

TEST_F(GridCommandsTest, Subdivision) {
  EngineHarness h;
  h.session.grid.shown = 1;
  ASSERT_EQ(h.session.gridDivisions, 1);
  // Serves as the baseline for two checks: the 1/1 command must leave the count as it is, and the
  // 1/4 command after it must raise it.
  int refreshes = h.host.refreshes;
  Run(h, kCmdGridDivideFirst);  // 1/1 while shown with N = 1: nothing
  EXPECT_EQ(h.host.refreshes, refreshes);
  Run(h, kCmdGridDivideFirst + 3);  // 1/4
  EXPECT_EQ(h.session.gridDivisions, 4);
  EXPECT_GT(h.host.refreshes, refreshes);
  CmdUI ui;
  ui.id = kCmdGridDivideFirst + 3;
  h.session.docCommands.Update(ui);
  EXPECT_EQ(ui.checked, 1);

  // The six ids are consecutive but the divisors are not: offsets 0 to 4 give 1 to 5, while offset
  // 5 gives 10. A divisor computed as offset + 1 would fail on the last one.
  const int n[] = {1, 2, 3, 4, 5, 10};
  for (int i = 0; i < 6; ++i) {
    // Hiding the grid first makes each command prove that it also shows the grid, and it keeps 1/1
    // from being the command that does nothing on a shown, undivided grid.
    h.doc.m_Grid.shown = 0;
    Run(h, kCmdGridDivideFirst + i);
    EXPECT_EQ(h.session.gridDivisions, n[i]);
    EXPECT_EQ(h.session.grid.shown, 1);
  }
}

TEST_F(GridCommandsTest, PassPointHere) {
  EngineHarness h;
  GridCommands& g = h.session.gridCommands;
  h.doc.m_Grid.shown = 0;
  // Brings the lattice in line with the record just edited, so that the start point saved next is
  // the one a refused command has to preserve.
  g.SyncLattice();
  const tagBPOINT start = h.session.grid.areaStart;
  bool have = false;
  // The hook reports through its return value whether a pick mark exists and writes the point only
  // if it does. It captures have by reference, so setting that variable later gives the second run
  // a mark.
  g.Hooks().lastPickMark = [&](tagBPOINT* p) {
    if (have) *p = {12, 34};
    return have;
  };
  Run(h, kCmdGridPassPointHere);  // no pick mark: nothing
  EXPECT_EQ(h.session.grid.shown, 0);
  EXPECT_EQ(h.session.grid.areaStart.x, start.x);
  have = true;
  // The starting mode matters: placing the pass point moves the free snap to the grid snap, while
  // the end-point snap chosen further down is kept.
  ASSERT_TRUE(h.session.snapCommands.OnCommand(kSnapFree));
  Run(h, kCmdGridPassPointHere);
  EXPECT_EQ(h.session.grid.shown, 1);
  EXPECT_EQ(h.session.grid.areaStart.x, 12);
  EXPECT_EQ(h.session.grid.areaStart.y, 34);
  EXPECT_EQ(h.doc.m_Grid.origin.y, 34);
  EXPECT_EQ(Mode(h), kSnapGrid);  // from the free snap
  // The end-point snap stays.
  ASSERT_TRUE(h.session.snapCommands.OnCommand(kSnapEndOrCross));
  Run(h, kCmdGridPassPointHere);
  EXPECT_EQ(Mode(h), kSnapEndOrCross);
}

TEST_F(GridCommandsTest, PassPointByClick) {
  EngineHarness h;
  // The click arrives through the engine's step dispatch, so the grid's step has to be registered
  // before the command begins.
  h.session.gridCommands.RegisterStep();
  // Without this entry the harness would pass the id straight to BeginCommand. The handler sends
  // it through the document map instead, so that GridCommands starts the command itself.
  h.handlers[kCmdGridPassPoint] = [](EngineHarness& e) {
    e.session.docCommands.Dispatch(kCmdGridPassPoint);
  };
  h.cmd(kCmdGridPassPoint);
  EXPECT_EQ(h.engine.nCommand, kCmdGridPassPoint);
  ASSERT_FALSE(h.host.optionBars.empty());
  EXPECT_EQ(h.host.optionBars.back(), kGridOptionBar);
  h.click(7, 8);
  EXPECT_EQ(h.session.grid.areaStart.x, 7);
  EXPECT_EQ(h.session.grid.areaStart.y, 8);
  EXPECT_EQ(h.session.grid.shown, 1);
  // One click completes the command; it does not stay active for a second point.
  EXPECT_NE(h.engine.nCommand, kCmdGridPassPoint);
}

TEST_F(GridCommandsTest, SettingsDialogAppliesOrLeaves) {
  EngineHarness h;
  GridCommands& g = h.session.gridCommands;
  // At a scale of 2 the dialog works in real sizes while the lattice keeps paper sizes. The
  // default 20 is offered as 20 * 2 = 40, and the entered 100 and 50 are stored as 100 / 2 = 50
  // and 50 / 2 = 25.
  h.doc.m_dCurScale = 2;
  int changes = 0;
  g.Hooks().optionsChanged = [&](const GridOptions&) { ++changes; };
  CGridDlgData seen;
  // Returns 2 for cancel after copying what the dialog was given, which allows the offered texts
  // to be checked after the command has returned.
  g.Hooks().runDialog = [&](CGridDlgData& d) {
    seen = d;
    return 2;
  };
  const tagGRID before = h.session.grid;
  Run(h, kCmdGridSettings);
  EXPECT_EQ(seen.xText, "40");  // real size: 20 mm at 1:2
  EXPECT_EQ(h.session.grid.xPitch, before.xPitch);  // cancel: nothing
  EXPECT_EQ(changes, 0);

  // The result depends on OnOK, so a refused field would come back as cancel and the checks below
  // would fail. The options hook has to fire once for this run, and not for the cancelled one
  // before it.
  g.Hooks().runDialog = [&](CGridDlgData& d) {
    d.xText = "100";
    d.yText = "50";
    d.angleText = "15";
    d.display = 1;
    d.onlyWhenZoomed = 1;
    return d.OnOK({}) ? 1 : 2;
  };
  Run(h, kCmdGridSettings);
  EXPECT_DOUBLE_EQ(h.session.grid.xPitch, 50);
  EXPECT_DOUBLE_EQ(h.session.grid.yPitch, 25);
  EXPECT_DOUBLE_EQ(h.session.grid.angle, 15);
  EXPECT_DOUBLE_EQ(h.doc.m_Grid.pitchX, 50);
  EXPECT_EQ(g.options.display, 1);
  EXPECT_EQ(g.options.onlyWhenZoomed, 1);
  EXPECT_EQ(changes, 1);
}

// Loading and setting treat a bad pitch differently. A load judges each axis on its own and
// replaces only the bad one with 20, so {5, inf} becomes 5 and 20. SetPitches refuses the pair as
// a whole and keeps the old values. A negative pitch is usable, with -7 counting as 7, but
// negative zero is still zero.
TEST_F(GridCommandsTest, UnusablePitchesAreRefusedOrReplaced) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double x, y;
    bool ok;
    double gx, gy;
  } cases[] = {{10, 5, true, 10, 5},       {0, 5, false, 20, 5}, {nan, 5, false, 20, 5},
               {5, inf, false, 5, 20},     {-7, 5, true, 7, 5},  {1e7, 1e-3, false, 20, 1e-3},
               {-0.0, -0.0, false, 20, 20}};
  for (const auto& c : cases) {
    EngineHarness h;
    h.doc.m_Grid.pitchX = c.x;
    h.doc.m_Grid.pitchY = c.y;
    // Cleared so that the log holds only what the load reports; a message has to appear exactly
    // when a pitch was replaced.
    h.host.messagePaneLog.clear();
    GridCommands& g = h.session.gridCommands;
    g.Hooks().message = [&](const std::string& t) { h.host.SetMessagePaneText(t); };
    EXPECT_EQ(g.LoadFromDocument(), c.ok) << c.x << " " << c.y;
    // Magnitudes are compared because the lattice may carry a pitch with a negative sign, which
    // gives the direction of its steps.
    EXPECT_DOUBLE_EQ(std::fabs(h.session.grid.xPitch), c.gx);
    EXPECT_DOUBLE_EQ(std::fabs(h.session.grid.yPitch), c.gy);
    EXPECT_EQ(h.host.messagePaneLog.empty(), c.ok);
    // And as set: refused with a message, the record unchanged.
    h.host.messagePaneLog.clear();
    const tagGRID before = h.session.grid;
    EXPECT_EQ(g.SetPitches(c.x, c.y), GridPitchUsable(c.x) && GridPitchUsable(c.y));
    if (!(GridPitchUsable(c.x) && GridPitchUsable(c.y))) {
      EXPECT_EQ(h.session.grid.xPitch, before.xPitch);
      EXPECT_FALSE(h.host.messagePaneLog.empty());
    }
  }
}

TEST_F(GridCommandsTest, OptionsAsSaved) {
  const struct {
    int big, hit, four, type;
    GridOptions o;
  } cases[] = {
      {0, 0, 0, 1, {1, 0, 0, 0, 0}}, {1, 1, 1, 2, {1, 1, 1, 1, 1}}, {0, 1, 0, 2, {1, 1, 0, 0, 1}}};
  for (const auto& c : cases) {
    const GridOptions o = GridOptionsFromSaved(c.big, c.hit, c.four, c.type);
    EXPECT_EQ(o, c.o) << c.big << c.hit << c.four << c.type;
    // The outputs start at -1, which none of the saved values uses, so an output that is never
    // written is noticed. The four numbers have to survive the trip through GridOptions and back
    // unchanged.
    int b = -1, h = -1, f = -1, t = -1;
    GridOptionsToSaved(o, &b, &h, &f, &t);
    EXPECT_EQ(b, c.big);
    EXPECT_EQ(h, c.hit);
    EXPECT_EQ(f, c.four);
    EXPECT_EQ(t, c.type);
  }
}

// The document's grid record is the grid's state: a change made there
// (a file read, the axis angle's pass point) reaches the lattice, and the
// commands change the record itself.
TEST_F(GridCommandsTest, TheDocumentRecordIsTheState) {
  EngineHarness h;
  GridCommands& g = h.session.gridCommands;
  h.doc.m_Grid.pitchX = 12;
  h.doc.m_Grid.pitchY = 6;
  h.doc.m_Grid.origin = {3, 4};
  h.doc.m_Grid.shown = 0;
  // The edits above go to the record alone; this call carries them into the lattice. SetPitches
  // below works the other way as well, and its result has to show in both places.
  g.SyncLattice();
  EXPECT_DOUBLE_EQ(std::fabs(h.session.grid.xPitch), 12);
  EXPECT_DOUBLE_EQ(std::fabs(h.session.grid.yPitch), 6);
  EXPECT_EQ(h.session.grid.areaStart.x, 3);
  EXPECT_EQ(h.session.grid.shown, 0);
  CmdUI ui;
  ui.id = kCmdGridHide;
  h.session.docCommands.Update(ui);
  EXPECT_EQ(ui.checked, 1);  // hidden, as the record says
  ASSERT_TRUE(g.SetPitches(8, 4));
  EXPECT_DOUBLE_EQ(h.doc.m_Grid.pitchX, 8);
  EXPECT_DOUBLE_EQ(std::fabs(h.session.grid.xPitch), 8);
  // The angle and the area flag are the options'.
  g.Hooks().runDialog = [&](CGridDlgData& d) {
    d.angleText = "30";
    d.wholePaper = 0;
    return d.OnOK({}) ? 1 : 2;
  };
  Run(h, kCmdGridSettings);
  EXPECT_DOUBLE_EQ(g.options.angle, 30);
  EXPECT_EQ(g.options.wholePaper, 0);
  EXPECT_DOUBLE_EQ(h.session.grid.angle, 30);
}

// The range buttons of the dialog begin 32778 at its steps: the grid's
// angle from a line, its area by two corners, its pass point.
TEST_F(GridCommandsTest, InteractiveSteps) {
  // The range numbers do not follow the order of the steps: 30 begins at step 1, 10 at step 2 and
  // 20 at step 4. Step 3, the second corner, is no starting point, as it needs the first corner
  // from step 2.
  const struct {
    int range;
    int step;  // the step 32778 begins at
    int prompt;
    int dragMode;
  } begins[] = {
      {30, 1, kPromptGridLine, 13}, {10, 2, kPromptGridArea, 11}, {20, 4, kPromptGridPass, 11}};
  for (const auto& b : begins) {
    EngineHarness h;
    GridCommands& g = h.session.gridCommands;
    g.Hooks().runDialog = [&](CGridDlgData& d) {
      // The chosen range travels in the dialog's data, and accepting the dialog is what starts the
      // step; the command then stays current and waits for input.
      d.rangeMode = b.range;
      return d.OnOK({}) ? 1 : 2;
    };
    Run(h, kCmdGridSettings);
    EXPECT_EQ(h.engine.nCommand, kCmdGridSettings) << b.range;
    EXPECT_EQ(h.engine.State().step, b.step) << b.range;
    EXPECT_EQ(h.engine.State().promptId, b.prompt) << b.range;
    EXPECT_EQ(h.engine.State().dragMode, b.dragMode) << b.range;
    // 32778 again while it runs ends it.
    Run(h, kCmdGridSettings);
    EXPECT_NE(h.engine.nCommand, kCmdGridSettings) << b.range;
  }
}

TEST_F(GridCommandsTest, AngleFromALine) {
  // The lines run from the origin to (x2, y2). The third one points at 135 degrees but yields 45,
  // a quarter turn less, since a grid has two perpendicular directions and its angle stays below
  // 90.
  const struct {
    double x2, y2;
    double angle;
  } cases[] = {{100, 100, 45}, {100, 57.735026918962582, 30}, {-100, 100, 45}, {100, 0, 0}};
  for (const auto& c : cases) {
    EngineHarness h;
    h.session.gridCommands.RegisterStep();
    GridCommands& g = h.session.gridCommands;
    const int line = h.AddLine(0, 0, c.x2, c.y2);
    ASSERT_GE(line, 0);
    bool released = false;
    // Accepts the click only if the engine's own pick finds the line added above, so the test also
    // covers that the click point reaches the hook correctly.
    g.Hooks().pickLine = [&](const tagBPOINT& at, tagBLINE* out) {
      int kind = 0;
      if (h.engine.PickEntity(at, 2, &kind) != line) return false;
      *out = {{0, 0}, {c.x2, c.y2}};
      return true;
    };
    g.Hooks().releaseLine = [&] { released = true; };
    g.BeginRangeStep(1);
    // The click at the midpoint only picks the line and leaves the step at 1. Ending the selection
    // is what applies the angle, shows the grid, releases the line and moves on to the pass point.
    h.click(c.x2 / 2, c.y2 / 2);
    EXPECT_EQ(h.engine.State().step, 1);
    h.finish();
    EXPECT_TRUE(released);
    EXPECT_NEAR(g.options.angle, c.angle, 1e-6) << c.x2 << "," << c.y2;
    EXPECT_EQ(h.doc.m_Grid.shown, 1);
    EXPECT_EQ(h.engine.State().step, 4);
    EXPECT_EQ(h.engine.State().promptId, kPromptGridPass);
  }
}

TEST_F(GridCommandsTest, AreaByTwoCornersThenPassPoint) {
  EngineHarness h;
  h.session.gridCommands.RegisterStep();
  GridCommands& g = h.session.gridCommands;
  g.options.angle = 15;
  g.BeginRangeStep(2);
  // The corners are given in reverse, upper right before lower left, so that (50, 40) can become
  // the pass point only if the rectangle is normalised.
  h.click(200, 150);
  EXPECT_EQ(h.engine.State().step, 3);
  EXPECT_EQ(h.engine.State().dragMode, 45);
  EXPECT_DOUBLE_EQ(h.engine.State().stepWork, 15);  // the rubber rectangle turns with the grid
  // Step back goes to the first corner again.
  h.back();
  EXPECT_EQ(h.engine.State().step, 2);
  h.click(200, 150);
  h.click(50, 40);
  EXPECT_EQ(g.options.wholePaper, 0);
  EXPECT_EQ(h.session.grid.wholePaper, 0);
  // The normalised rectangle's first corner is the pass point.
  EXPECT_EQ(h.doc.m_Grid.origin.x, 50);
  EXPECT_EQ(h.doc.m_Grid.origin.y, 40);
  EXPECT_EQ(h.doc.m_Grid.shown, 1);
  EXPECT_EQ(h.engine.State().step, 4);
  // The pass point step follows the area and overrides the corner: the origin moves from (50, 40)
  // to the clicked point.
  h.click(70, 90);
  EXPECT_EQ(h.doc.m_Grid.origin.x, 70);
  EXPECT_EQ(h.doc.m_Grid.origin.y, 90);
  EXPECT_EQ(h.session.grid.areaStart.y, 90);
}

// Only what the change needs is drawn: a shown grid is erased before its
// record changes and drawn after, a hidden one only drawn when shown.
TEST_F(GridCommandsTest, EraseBeforeDrawAfter) {
  EngineHarness h;
  GridCommands& g = h.session.gridCommands;
  std::string log;
  double pitchAtErase = 0;
  // Records the pitch in force at the moment of erasing. Erasing has to use the old pitch, because
  // a lattice laid out with the new one would not cover the marks already on the screen.
  g.Hooks().eraseGrid = [&] {
    log += 'E';
    pitchAtErase = h.session.grid.xPitch;
  };
  g.Hooks().drawGrid = [&] { log += 'D'; };
  h.doc.m_Grid.shown = 1;
  g.SyncLattice();
  const double before = h.session.grid.xPitch;
  ASSERT_TRUE(g.SetPitches(7, 7));
  EXPECT_EQ(log, "ED");
  EXPECT_EQ(pitchAtErase, before);  // erased as it was drawn
  log.clear();
  Run(h, kCmdGridHide);
  EXPECT_EQ(log, "E");
  log.clear();
  ASSERT_TRUE(g.SetPitches(9, 9));  // hidden: nothing to draw
  EXPECT_EQ(log, "");
  Run(h, kCmdToggleGrid);
  EXPECT_EQ(log, "D");
  log.clear();
  // Subdividing a grid that is already shown changes what is drawn, so it needs the full pair of
  // erase and draw.
  Run(h, kCmdGridDivideFirst + 1);
  EXPECT_EQ(log, "ED");
}

}  // namespace
}  // namespace tv
