// Angle conventions, the axis angle, its dialog's OK rule, its commands and
// the line mode driven through the command harness.

#include <gtest/gtest.h>

#include <cmath>

#include "cad/engine/axis_angle.h"
#include "cad/engine/draw_context.h"
#include "cad/res/command_router.h"
#include "tests/cad/engine/harness/engine_harness.h"

namespace tv {
namespace {

using harness::EngineHarness;

// A context of its own, and the settings back to their
// start values afterwards.
class AxisAngleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_bSurveyConvention = 0;
  }
  void TearDown() override {
    g_bSurveyConvention = 0;
  }
  DrawContext dc;
};

TEST_F(AxisAngleTest, Conversions) {
  const struct {
    int survey;
    double in, out;
  } toSurvey[] = {{0, 30, 30},     {1, 30, 60},   {1, -120, -150},
                  {0, -120, -120}, {1, -90, 180}, {1, 90, 0}};
  for (const auto& c : toSurvey) {
    g_bSurveyConvention = c.survey;
    EXPECT_DOUBLE_EQ(AngleToSurvey(c.in), c.out) << c.in << " survey " << c.survey;
    EXPECT_DOUBLE_EQ(AngleConventionSign(c.in), c.survey ? -c.in : c.in);
  }

  // AngleWithAxis with an axis angle of 30.
  dc.mapping.axisAngleOn = 1;
  dc.mapping.axisAngle = 30;
  const struct {
    int survey, fromAxis;
    double in, out;
  } withAxis[] = {
      {0, 1, 10, 40}, {1, 1, 10, -20}, {0, 0, 10, -20}, {1, 0, 10, 40}, {0, 1, 350, 20}};
  for (const auto& c : withAxis) {
    g_bSurveyConvention = c.survey;
    EXPECT_DOUBLE_EQ(AngleWithAxis(&dc, c.fromAxis, c.in), c.out);
  }
  g_bSurveyConvention = 1;
  EXPECT_DOUBLE_EQ(GetAxisAngle(&dc), -30);
  g_bSurveyConvention = 0;
  EXPECT_DOUBLE_EQ(GetAxisAngle(&dc), 30);
  dc.mapping.axisAngleOn = 0;
  EXPECT_DOUBLE_EQ(AngleWithAxis(&dc, 1, 370), 10);
  EXPECT_DOUBLE_EQ(GetAxisAngle(&dc), 30);  // also while off

  tagBPOINT v{};
  RotateByConvention(90, 1, 0, &v);
  EXPECT_NEAR(v.x, 0, 1e-9);
  EXPECT_NEAR(v.y, 1, 1e-9);
  g_bSurveyConvention = 1;
  RotateByConvention(90, 1, 0, &v);
  EXPECT_NEAR(v.y, -1, 1e-9);

  g_bSurveyConvention = 0;
  EXPECT_EQ(FormatCoordPair(1.5, 2), "1.5,2");
  g_bSurveyConvention = 1;
  EXPECT_EQ(FormatCoordPair(1.5, 2), "2,1.5");
}

TEST_F(AxisAngleTest, DialogOkRule) {
  const struct {
    const char* text;
    bool ok;
    double angle;
  } cases[] = {{"30", true, 30},   {"359.5", true, 359.5}, {"-179", true, -179},
               {"-180", false, 0}, {"360", false, 0},      {"abc", false, 0}};
  for (const auto& c : cases) {
    CSetAngleDlgData d;
    d.angleText = c.text;
    int beeps = 0;
    std::string history;
    EXPECT_EQ(d.OnOK([&] { ++beeps; }, [&](const std::string& t) { history = t; }), c.ok) << c.text;
    EXPECT_EQ(beeps, c.ok ? 0 : 1);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(d.angle, c.angle);
      EXPECT_EQ(history, c.text);
    }
  }
  EXPECT_STREQ(CSetAngleDlgData::RangeText(1),
               "-180\x81\x83\x93x\x81\x85"
               "180");
}

TEST_F(AxisAngleTest, SettingsDialogAndToggle) {
  EngineHarness h;
  int gridErased = 0, gridDrawn = 0, panes = 0;
  AxisAngleHooks hooks;
  hooks.gridShown = [] { return true; };
  hooks.eraseGrid = [&] { ++gridErased; };
  hooks.drawGrid = [&] { ++gridDrawn; };
  hooks.updatePaperScalePanes = [&] { ++panes; };
  std::string typed = "30";
  int check = 1, survey = 0;
  hooks.runDialog = [&](CSetAngleDlgData& d) {
    d.bEnabled = check;
    d.angleText = typed;
    d.bSurvey = survey;
    return d.OnOK({}, {}) ? 1 : 2;
  };
  AxisAngleCommands ax(h.engine, hooks);
  ax.SetContext(&dc);
  CommandMap map;
  ax.Register(map);

  EXPECT_TRUE(map.Dispatch(kCmdAxisAngleSettings));
  EXPECT_EQ(dc.mapping.axisAngleOn, 1);
  EXPECT_DOUBLE_EQ(dc.mapping.axisAngle, 30);
  EXPECT_TRUE(h.doc.Angles().m_bAxisOn);
  EXPECT_DOUBLE_EQ(h.doc.Angles().m_dAxisAngle, 30);
  EXPECT_EQ(gridErased, 1);
  EXPECT_EQ(panes, 1);

  // The toggle switches it off and on, keeping the angle.
  map.Dispatch(kCmdToggleAxisAngle);
  EXPECT_EQ(dc.mapping.axisAngleOn, 0);
  CmdUI ui;
  ui.id = kCmdToggleAxisAngle;
  map.Update(ui);
  EXPECT_EQ(ui.checked, 0);
  map.Dispatch(kCmdToggleAxisAngle);
  EXPECT_EQ(dc.mapping.axisAngleOn, 1);

  // Typing 0 with the check box on switches the axis angle off; the
  // surveying convention sets the orientation sign.
  typed = "0";
  survey = 1;
  map.Dispatch(kCmdAxisAngleSettings);
  EXPECT_EQ(dc.mapping.axisAngleOn, 0);
  EXPECT_EQ(g_bSurveyConvention, 1);
  EXPECT_EQ(dc.mapping.angleSign, -1);
  // With the angle 0 the toggle opens the dialog.
  typed = "15";
  survey = 0;
  map.Dispatch(kCmdToggleAxisAngle);
  EXPECT_EQ(dc.mapping.axisAngleOn, 1);
  EXPECT_DOUBLE_EQ(dc.mapping.axisAngle, 15);
}

TEST_F(AxisAngleTest, ApplyAxisAngle) {
  EngineHarness h;
  int panes = 0, erased = 0;
  AxisAngleHooks hooks;
  hooks.gridShown = [] { return true; };
  hooks.eraseGrid = [&] { ++erased; };
  hooks.updatePaperScalePanes = [&] { ++panes; };
  AxisAngleCommands ax(h.engine, hooks);
  ax.SetContext(&dc);

  ax.ApplyAxisAngle(nullptr, 30, false);
  EXPECT_EQ(dc.mapping.axisAngleOn, 1);
  EXPECT_DOUBLE_EQ(dc.mapping.axisAngle, 30);
  EXPECT_EQ(erased, 1);
  // The same angle again: only the panes.
  ax.ApplyAxisAngle(nullptr, 30, false);
  EXPECT_EQ(erased, 1);
  EXPECT_EQ(panes, 2);
  // A changed pass point counts as a change and becomes the grid's.
  const tagBPOINT pass{5, 6};
  ax.ApplyAxisAngle(&pass, 30, false);
  EXPECT_EQ(erased, 2);
  EXPECT_EQ(h.doc.m_Grid.origin.x, 5);
  // In the surveying convention a mathematical angle is converted.
  g_bSurveyConvention = 1;
  ax.ApplyAxisAngle(nullptr, 30, false);
  EXPECT_DOUBLE_EQ(dc.mapping.axisAngle, 60);
  EXPECT_EQ(dc.mapping.angleSign, -1);
  // Zero (a mathematical 90 is the surveying 0): off; stored also clears
  // the angle.
  ax.ApplyAxisAngle(nullptr, 90, false);
  EXPECT_EQ(dc.mapping.axisAngleOn, 0);
  EXPECT_DOUBLE_EQ(dc.mapping.axisAngle, 60);
  ax.ApplyAxisAngle(nullptr, 0.0004, true);
  EXPECT_DOUBLE_EQ(dc.mapping.axisAngle, 60);  // already off, pass unchanged: panes only
  dc.mapping.axisAngleOn = 1;
  ax.ApplyAxisAngle(nullptr, 0.0004, true);
  EXPECT_EQ(dc.mapping.axisAngleOn, 0);
  EXPECT_DOUBLE_EQ(dc.mapping.axisAngle, 0);

  // The document's angle system applies a partial drawing's stored angle.
  AxisAngleSystem sys;
  sys.Attach(&ax);
  h.doc.SetAngleSystem(&sys);
  h.doc.Angles().ApplyStoredAxisAngle(h.doc, 25);
  EXPECT_EQ(dc.mapping.axisAngleOn, 1);
  EXPECT_DOUBLE_EQ(dc.mapping.axisAngle, 25);
  h.doc.Angles().SetSurveyConvention(0);
  EXPECT_EQ(g_bSurveyConvention, 0);
  h.doc.SetAngleSystem(nullptr);
}

TEST_F(AxisAngleTest, AngleFromLineByRange) {
  EngineHarness h;
  AxisAngleCommands ax(h.engine);
  ax.SetContext(&dc);
  // From its end nearer to the cursor the line runs at 135 degrees.
  const tagBLINE line{{-10, 10}, {0, 0}};
  const tagBPOINT cursor{0.5, 0};
  const struct {
    int range;
    double angle;
  } cases[] = {{0, 45}, {1, 135}};
  for (const auto& c : cases) {
    h.engine.Settings().axisLine.nAxisLineRange = c.range;
    tagBLINE oriented{};
    EXPECT_NEAR(ax.SetAxisFromLine(line, cursor, &oriented), c.angle, 1e-6);
    EXPECT_EQ(oriented.p1.x, 0);
  }
  // A view window clips the line first.
  dc.mapping.xmin = -5;
  dc.mapping.ymin = -5;
  dc.mapping.xmax = 5;
  dc.mapping.ymax = 5;
  tagBLINE clipped{};
  ax.SetAxisFromLine(line, cursor, &clipped);
  EXPECT_NEAR(clipped.p2.x, -5, 1e-9);
  EXPECT_NEAR(clipped.p2.y, 5, 1e-9);
}

TEST_F(AxisAngleTest, LineModeThroughTheHarness) {
  EngineHarness h;
  h.view.pixelsPerUnit = 5;
  h.ApplyViewport();
  AxisAngleCommands ax(h.engine);
  ax.SetContext(&dc);
  CommandMap map;
  ax.Register(map);
  for (int id : {kCmdAxisAngleSettings, kCmdLineAxisAngle})
    h.handlers[id] = [&map, id](EngineHarness&) { map.Dispatch(id); };
  h.AddLine(90, 110, 100, 100);
  h.engine.Settings().axisLine.nAxisLineRange = 1;
  h.engine.Settings().axisLine.bAxisLineToOrigin = 1;

  h.cmd(kCmdLineAxisAngle);
  EXPECT_EQ(h.command(), kCmdAxisAngleSettings);
  EXPECT_EQ(h.promptId(), kPromptAxisLine);
  EXPECT_EQ(h.dragMode(), 13);
  EXPECT_TRUE(ax.OnUpdateLineAxisAngle());
  // A click beside the line: nothing.
  h.click(50, 50);
  EXPECT_EQ(dc.mapping.axisAngleOn, 0);
  EXPECT_EQ(h.command(), kCmdAxisAngleSettings);
  // A click near its end at (100, 100): 135 degrees, the origin there, and
  // the command ends.
  h.click(99.5, 100.3);
  EXPECT_EQ(dc.mapping.axisAngleOn, 1);
  EXPECT_NEAR(dc.mapping.axisAngle, 135, 1e-6);
  EXPECT_EQ(h.doc.m_Origin.x, 100);
  EXPECT_EQ(h.command(), 0);

  // The command toggles the line mode off again.
  h.cmd(kCmdLineAxisAngle);
  EXPECT_EQ(h.command(), kCmdAxisAngleSettings);
  h.cmd(kCmdLineAxisAngle);
  EXPECT_EQ(h.command(), 0);
}

}  // namespace
}  // namespace tv
