// The status formatter: the prompt with its click counter, the zoom pane
// and the unit toggle, lengths in the display unit, the coordinate panes,
// the paper, scale, partial-drawing and layer panes (through a recording
// status bar).

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cad/engine/status_format.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "tests/support/status_fakes.h"

using namespace tv;

namespace {

using test::RecordingStatusBar;

// The shared strings, counting the number-format updates.
struct Strings : test::Strings {
  int numberFormats = 0;
  void UpdateNumberFormat(CDrawDoc&) override { ++numberFormats; }
};

// The literal is split before F1 because a hex escape takes every hex digit that follows it, so F1
// in the same literal would be read as part of the last byte.
const char kIdle[] =
    "\x83\x52\x83\x7d\x83\x93\x83\x68\x82\xf0\x91\x49\x91\xf0\x81\x41\x81\x6d"
    "F1\x81\x6e\x83\x77\x83\x8b\x83\x76\x95\x5c\x8e\xa6";  // コマンドを選択、［F1］ヘルプ表示

}  // namespace

// The steps share one formatter and depend on their order: ShowPrompt(-1) keeps the text chosen by
// the earlier ShowPrompt(700) and only rebuilds the click counter behind it.
TEST(StatusFormat, Prompts) {
  RecordingStatusBar bar;
  Strings strings;
  CDrawDoc d;
  StatusFormat f(d);
  d.SetStatusBar(&bar);
  d.SetAppHost(&strings);
  d.m_Cmd.clickCount = 3;
  f.ShowPrompt(0);
  EXPECT_EQ(bar.message, kIdle);
  EXPECT_EQ(d.m_Cmd.clickCount, 0);
  f.ShowPrompt(700);
  EXPECT_EQ(bar.message, "\x93\x5f\x82\xf0\x8e\x77\x92\xe8");
  d.m_Cmd.clickCount = 2;
  d.m_Cmd.clickTotal = 5;
  f.ShowPrompt(-1);
  EXPECT_EQ(bar.message, "\x93\x5f\x82\xf0\x8e\x77\x92\xe8 (2/5)");
  d.m_Cmd.clickTotal = 0;
  f.ShowPrompt(-1);
  EXPECT_EQ(bar.message, "\x93\x5f\x82\xf0\x8e\x77\x92\xe8 (2)");
  // Taken after the pane already shows "(2)", so one more write of the same text would raise the
  // count.
  int sets = bar.messageSets;
  f.ShowPrompt(-1);  // same text: the pane is left alone
  EXPECT_EQ(bar.messageSets, sets);
  f.StatusWarn(406);
  // Stops the test here if the warning was not recorded, since the next lines index into the list.
  // Warnings arrive with 1 as the second value, hints with 2.
  ASSERT_EQ(bar.prompts.size(), 1u);
  EXPECT_EQ(bar.prompts[0].first, "\x81\x7e\xb8\xde\xd9\xb0\xcc\xdf");  // ×ｸﾞﾙｰﾌﾟ
  EXPECT_EQ(bar.prompts[0].second, 1);
  f.StatusHint(700);
  EXPECT_EQ(bar.prompts[1].first, "\x93\x5f\x82\xf0\x8e\x77\x92\xe8");
  EXPECT_EQ(bar.prompts[1].second, 2);
  // Without a status bar nothing is shown and nothing breaks.
  CDrawDoc quiet;
  StatusFormat q(quiet);
  quiet.m_Cmd.clickCount = 4;
  q.ShowPrompt(0);
  EXPECT_EQ(quiet.m_Cmd.clickCount, 0);
  q.ShowZoom(250, {0, 0});
  q.StatusWarn(406);
}

TEST(StatusFormat, ZoomPaneAndUnitToggle) {
  RecordingStatusBar bar;
  Strings strings;
  CDrawDoc d;
  StatusFormat f(d);
  d.SetStatusBar(&bar);
  d.SetAppHost(&strings);
  // From 1000 up the zoom is shown as a factor, zoom / 100, so 1500 gives x15; 999 is still a
  // percentage.
  struct Case {
    int zoom;
    const char* text;
  } cases[] = {{1500, "x15"}, {250, "250%"}, {999, "999%"}, {1000, "x10"}, {100, "100%"}};
  for (const Case& c : cases) {
    f.ShowZoom(c.zoom, {1, 2});
    EXPECT_EQ(bar.panes[114], c.text) << c.zoom;
  }
  f.ShowZoom(1500, {0, 0});
  f.OnToggleUnitDisplay();  // unit shown: the zoom pane is left to the application
  EXPECT_EQ(strings.numberFormats, 1);
  EXPECT_EQ(bar.tips[114],
            "\x92\x50\x88\xca\x82\xc6\x97\x4c\x8c\xf8\x8c\x85\x82\xcc\x90\xdd\x92\xe8/"
            "\x95\x5c\x8e\xa6\x90\xd8\x91\xd6");
  // A marker written by the test itself: if it survives ShowZoom, the formatter did not touch the
  // pane.
  bar.panes[114] = "unit";
  f.ShowZoom(250, {0, 0});
  EXPECT_EQ(bar.panes[114], "unit");
  // This value arrives while the unit is shown, so it is only remembered; the toggle back then
  // writes it as x15.
  f.ShowZoom(1500, {0, 0});
  f.OnToggleUnitDisplay();
  EXPECT_EQ(bar.panes[114], "x15");  // the same form as before
  EXPECT_EQ(bar.tips[114],
            "\x95\x5c\x8e\xa6\x94\x7b\x97\xa6\x83\x81\x83\x6a\x83\x85\x81\x5b/"
            "\x95\x5c\x8e\xa6\x90\xd8\x91\xd6");
}

TEST(StatusFormat, FormatLength) {
  DocSettings s;
  s.fixedDecimals = true;
  s.decimals = 3;
  // The document keeps using s through this pointer, so s must outlive it, and clearing
  // fixedDecimals further down takes effect without a new document.
  CDrawDoc d(&s);
  StatusFormat f(d);
  // Units 1, 2 and 3 divide by 10, 1000 and 1000000. A whole number drops its decimals, but the
  // tolerance is one-sided: 7.0000004 gives "7", while 12.9999996 is rounded to "13.000". A
  // negative value that rounds to zero loses its sign.
  struct Case {
    int unit;
    double v;
    const char* text;
  } cases[] = {
      {0, 12.9999996, "13.000"},
      {0, 0.5, "0.500"},
      {1, 125, "12.500"},
      {0, 12.9996, "13.000"},
      {0, -0.5, "-0.500"},
      {0, -12.25, "-12.250"},
      {0, 13, "13"},
      {0, -0.0000001, "0"},
      {0, -0.0002, "0.000"},
      {2, 1500, "1.500"},
      {3, 2500000, "2.500"},
      {0, 7.0000004, "7"},
  };
  for (const Case& c : cases) {
    d.m_nLengthUnit = c.unit;
    EXPECT_EQ(f.FormatLength(c.v), c.text) << c.v;
  }
  s.fixedDecimals = false;
  d.m_nLengthUnit = 1;
  EXPECT_EQ(f.FormatLength(125), "12.5");
  d.m_nLengthUnit = 0;
  // The display scale multiplies the length: 0.25 * 2 = 0.5.
  d.m_dDisplayScale = 2;
  EXPECT_EQ(f.FormatLength(0.25), "0.5");
}

TEST(StatusFormat, CoordinatePanes) {
  CDrawDoc d;
  StatusFormat f(d);
  // A new formatter shows the empty coordinates.
  EXPECT_EQ(f.OnUpdateCoordPane1(), "X=");
  EXPECT_EQ(f.OnUpdateCoordPane2(), "Y=");
  // A pane that a mode does not use gets an empty string, which differs from the missing value
  // that mode 0 returns below.
  struct Case {
    int mode;
    const char* first;
    const char* second;
  } cases[] = {
      {1, "X=1.5", "Y=2"}, {2, "x=1.5", "y=2"}, {3, "L=1.5", "A=2"}, {4, "R=1.5", ""},
      {5, "H=1.5", ""},    {6, "", "A=2"},      {7, "x=1.5", "y=2"}, {-1, "X=", "Y="},
  };
  for (const Case& c : cases) {
    f.ShowCoordinates(c.mode, 1.5, 2);
    EXPECT_EQ(f.OnUpdateCoordPane1(), c.first) << c.mode;
    EXPECT_EQ(f.OnUpdateCoordPane2(), c.second) << c.mode;
  }
  f.ShowCoordinates(0, 9, 9);
  EXPECT_FALSE(f.OnUpdateCoordPane1().has_value());
  // The survey convention swaps the axes, so the X pane shows the y value 2, and angles count from
  // the other axis: 90 - 30 = 60.
  d.Angles().SetSurveyConvention(1);
  f.ShowCoordinates(1, 1.5, 2);
  EXPECT_EQ(f.OnUpdateCoordPane1(), "X=2");
  f.ShowCoordinates(3, 1, 30);
  EXPECT_EQ(f.OnUpdateCoordPane2(), "A=60");
}

TEST(StatusFormat, PaperScaleAndLayerPanes) {
  RecordingStatusBar bar;
  CDrawDoc d;
  StatusFormat f(d);
  d.SetStatusBar(&bar);
  d.m_nPaper = 4;
  d.m_dDisplayScale = 50;
  f.UpdatePaperScalePanes();
  EXPECT_EQ(bar.panes[112], "A4");
  EXPECT_EQ(bar.panes[113], "1:50");
  EXPECT_EQ(bar.panes[109], "[\x97\x70\x8E\x86]");
  EXPECT_EQ(bar.tips[109], "[\x97\x70\x8E\x86] 1:1");
  // The axis-angle pane: the angle and the icon of its on/off state.
  EXPECT_EQ(bar.panes[-1], "0");
  EXPECT_EQ(bar.axisIcon, 0);
  d.Angles().m_bAxisOn = true;
  d.Angles().m_dAxisAngle = -22.5;
  // With names off, pane 109 shows the bare number instead of the bracketed name.
  bar.names = false;
  f.UpdatePaperScalePanes();
  EXPECT_EQ(bar.panes[-1], "-22.5");
  EXPECT_EQ(bar.axisIcon, 1);
  EXPECT_EQ(bar.panes[109], "0");
  // Nothing here sets up a partial drawing 5, so the update throws. The index stays at 5, and
  // ShowWriteLayer below has to work regardless.
  d.m_nCurSubfig = 5;
  EXPECT_THROW(f.UpdatePaperScalePanes(), std::invalid_argument);
  LayerGroupSetName(&d.m_LayerGroups[2], "GRP");
  // Groups hold 16 layers, so 35 = 2 * 16 + 3 is layer 3 of group 2.
  d.m_Layers[35].SetName("LAY", false);
  f.ShowWriteLayer(35);
  EXPECT_EQ(d.m_nCurLayerInGroup, 3);
  EXPECT_EQ(bar.layerPanes, "2:GRP/3:LAY");
}

// A click count of 0 suppresses the whole suffix even with a total of 5; a total of 0 leaves the
// count alone.
TEST(StatusFormat, PromptLineIsBuiltOnce) {
  EXPECT_EQ(FormatPromptLine("P", 0, 5), "P");
  EXPECT_EQ(FormatPromptLine("P", 2, 5), "P (2/5)");
  EXPECT_EQ(FormatPromptLine("P", 2, 0), "P (2)");
}
