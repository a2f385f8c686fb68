// Area selection: fully and partly inside for lines, arcs and texts, the
// area turned by the axis angle, groups selected whole and once, the rule
// of message 805, and the stretch marking with its side table.

#include <gtest/gtest.h>

#include <cmath>

#include "cad/engine/area_select.h"
#include "cad/engine/command_engine.h"
#include "tests/cad/engine/selection_fixture.h"

namespace tv {
namespace {

using seltest::SelFixture;

TEST(AreaSelect, FullyAndPartlyInside) {
  enum Kind { Line, Arc, Text };
  struct Case {
    const char* name;
    Kind kind;
    double a, b, c, d, e;  // line x1 y1 x2 y2; arc cx cy r start sweep; text x y
    const char* text;
    bool inMode1, inMode2;
  } cases[] = {
      {"line inside", Line, 2, 2, 8, 8, 0, nullptr, true, true},
      {"line one end out", Line, 5, 5, 15, 5, 0, nullptr, false, true},
      {"line crossing", Line, -5, 5, 15, 5, 0, nullptr, false, true},
      {"line outside", Line, 20, 0, 30, 0, 0, nullptr, false, false},
      {"line passing a corner", Line, -5, 8, 8, 15, 0, nullptr, false, false},
      {"circle partly out", Arc, 10, 5, 2, 0, 360, nullptr, false, true},
      {"circle inside", Arc, 5, 5, 3, 0, 360, nullptr, true, true},
      {"arc inside, circle not", Arc, 5, 5, 4.9, 0, 90, nullptr, true, true},
      {"arc outside", Arc, 30, 30, 2, 0, 90, nullptr, false, false},
      {"text inside", Text, 1, 1, 0, 0, 0, "AB", true, true},
      {"text partly out", Text, 8, 1, 0, 0, 0, "AB", false, true},
  };
  const tagBPOINT c1{0, 0}, c2{10, 10};
  for (const Case& c : cases) {
    for (int mode : {1, 2}) {
      SelFixture f;
      switch (c.kind) {
        case Line:
          f.h.AddLine(c.a, c.b, c.c, c.d);
          break;
        case Arc:
          f.h.AddCircle(c.a, c.b, c.c, c.d, c.e);
          break;
        case Text:
          f.AddText(c.a, c.b, c.text);
          break;
      }
      f.settings.nAreaMode = mode;
      f.sel.SelectInArea(FIG_ALL_KINDS, &c1, &c2);
      const bool expected = mode == 1 ? c.inMode1 : c.inMode2;
      EXPECT_EQ(f.L().CountLive(), expected ? 1 : 0) << c.name << " mode " << mode;
      EXPECT_EQ(f.sel.lastSelected, expected ? 1 : 0) << c.name;
    }
  }
}

TEST(AreaSelect, AreaDragThroughTheCommandHarness) {
  SelFixture f;
  f.h.AddLine(1, 1, 2, 2);
  f.h.AddLine(1, 1, 20, 2);
  f.AreaDrag(10, 10, 0, 0);  // corners in any order
  ASSERT_EQ(f.L().lines.size(), 1u);
  EXPECT_EQ(f.L().lines[0].index, 0);
  EXPECT_TRUE(f.h.engine.State().canUndo);
  // The same area again picks it off.
  f.AreaDrag(0, 0, 10, 10);
  EXPECT_EQ(f.L().lines[0].kind, -FIG_LINE);
  // In add mode an area only adds.
  f.settings.bAddMode = 1;
  f.AreaDrag(0, 0, 10, 10);
  EXPECT_EQ(f.L().lines[0].kind, FIG_LINE);
  f.AreaDrag(0, 0, 10, 10);
  EXPECT_EQ(f.L().lines[0].kind, FIG_LINE);
  EXPECT_EQ(f.settings.bKeepPicked, 0);
}

TEST(AreaSelect, TheAreaTurnsWithTheAxisAngle) {
  // A line along 45 degrees and a point beside it; the rectangle is dragged
  // in the turned frame: 12 long along the axis and 2 across it.
  const double c = std::cos(45.0 / GEO_DEG_PER_RAD), s = std::sin(45.0 / GEO_DEG_PER_RAD);
  const tagBPOINT c1{-6 * c + 1 * s, -6 * s - 1 * c};
  const tagBPOINT c2{6 * c - 1 * s, 6 * s + 1 * c};
  for (bool axis : {true, false}) {
    SelFixture f;
    f.dc.mapping.axisAngleOn = axis ? 1 : 0;
    f.dc.mapping.axisAngle = 45;
    f.h.AddLine(-4.5 * c, -4.5 * s, 4.5 * c, 4.5 * s);
    f.h.AddPoint(3, -3);
    f.sel.SelectInArea(FIG_ALL_KINDS, &c1, &c2);
    EXPECT_EQ(f.sel.area.turned, axis ? 1 : 0);
    EXPECT_EQ(f.L().lines.size(), 1u) << axis;
    // The point lies in the box the turned corners span, not in the turned area.
    EXPECT_EQ(f.L().marks.size(), axis ? 0u : 1u) << axis;
    if (axis) {
      EXPECT_NEAR(f.sel.area.xmax - f.sel.area.xmin, 12, 1e-9);
      EXPECT_NEAR(f.sel.area.ymax - f.sel.area.ymin, 2, 1e-9);
    }
  }
}

TEST(AreaSelect, AGroupIsSelectedWholeAndOnce) {
  struct Case {
    int mode;
    double outsideX;  // where the third member lies
    size_t expected;
  } cases[] = {{1, 5, 3}, {1, 50, 0}, {2, 50, 3}};
  for (const Case& c : cases) {
    SelFixture f;
    CDrawDoc& d = f.h.doc;
    const int g = d.NewGroup();
    const int a = f.h.AddLine(1, 1, 2, 2);
    const int b = f.h.AddLine(3, 3, 4, 4);
    const int e = f.h.AddLine(c.outsideX, 5, c.outsideX + 1, 5);
    f.h.AddLine(7, 7, 8, 8);  // a free line, inside
    for (int i : {a, b, e}) d.m_Lines[i].head.link = g;
    f.settings.nAreaMode = c.mode;
    f.sel.ApplySelectionPolicy();  // idle: the group-pick flag from the group mode
    ASSERT_EQ(d.m_bGroupPick, 1);
    f.AreaDrag(0, 0, 10, 10);
    std::size_t members = 0;
    for (const auto& it : f.L().lines) {
      EXPECT_EQ(it.kind, FIG_LINE);
      if (it.index != 3) ++members;
    }
    EXPECT_EQ(members, c.expected) << c.mode << " " << c.outsideX;
    EXPECT_EQ(d.m_Groups[0].state, 0);  // visited
  }
}

TEST(AreaSelect, NoSelectableKindAmongSeveral) {
  struct Case {
    int filterMask;
    int selectable;
    int beeps;
    int lines, circles;
  } cases[] = {
      {FIG_LINE | FIG_CIRCLE, FIG_TEXT, 1, 0, 0},  // message 805
      {FIG_LINE, FIG_TEXT, 0, 1, 0},  // one kind: scanned anyway
      {FIG_LINE | FIG_CIRCLE, FIG_LINE, 0, 1, 0},  // only the selectable one
      {FIG_ALL_KINDS, FIG_CIRCLE, 0, 0, 1},  // all kinds: the selectable ones
  };
  for (const Case& c : cases) {
    SelFixture f;
    f.h.AddLine(1, 1, 2, 2);
    f.h.AddCircle(5, 5, 1);
    f.h.engine.pickFilter.mask = c.filterMask;
    f.settings.SelectableKinds = c.selectable;
    f.h.host.warnings.clear();
    const tagBPOINT c1{0, 0}, c2{10, 10};
    f.sel.SelectInArea(c.filterMask, &c1, &c2);
    EXPECT_EQ(f.h.host.beeps, c.beeps) << c.filterMask;
    EXPECT_EQ(f.h.host.warnings.empty() ? 0 : f.h.host.warnings.back(), c.beeps ? 805 : 0);
    EXPECT_EQ(static_cast<int>(f.L().lines.size()), c.lines) << c.filterMask;
    EXPECT_EQ(static_cast<int>(f.L().circles.size()), c.circles) << c.filterMask;
  }
}

TEST(AreaSelect, AttributeAndLayerGroupRules) {
  SelFixture f;
  CDrawDoc& d = f.h.doc;
  const int a = f.h.AddLine(1, 1, 2, 2);
  const int b = f.h.AddLine(1, 2, 2, 3);
  const int t = f.AddText(1, 5, "A");
  d.m_Lines[b].head.color = 3;
  d.m_Texts[t].head.color = 3;
  const tagBPOINT c1{0, 0}, c2{10, 10};
  f.settings.AttrFilter = 1;  // current colour (0) only
  f.sel.SelectInArea(FIG_ALL_KINDS, &c1, &c2);
  EXPECT_EQ(f.L().lines.size(), 1u);
  EXPECT_EQ(f.L().lines[0].index, a);
  EXPECT_TRUE(f.L().texts.empty());
  f.L().ClearAllPicks(false);
  // No attribute filter and area-selection state 0: the write layer group only.
  f.settings.AttrFilter = 0;
  f.h.engine.State().areaSelectionState = 0;
  d.m_Lines[a].head.layer = 16;
  f.sel.SelectInArea(FIG_ALL_KINDS, &c1, &c2);
  EXPECT_EQ(f.L().lines.size(), 1u);
  EXPECT_EQ(f.L().lines[0].index, b);
  EXPECT_EQ(f.L().texts.size(), 1u);
}

TEST(AreaSelect, StretchMarkingKindsAndSideTable) {
  SelFixture f;
  CDrawDoc& d = f.h.doc;
  const int poly = f.h.AddPolyline({{0, 0}, {5, 0}, {10, 0}, {15, 0}, {20, 0}}, false);
  const int line = f.h.AddLine(30, 5, 5, 5);
  const int both = f.h.AddLine(1, 1, 2, 2);
  const int arc = f.h.AddCircle(12, 3, 2, 180, 90);  // start (10, 3) inside, centre outside
  f.h.AddLine(50, 50, 60, 60);  // untouched
  f.h.engine.State().areaStart = {-1, -1};
  f.h.engine.State().clickPoint = {11, 6};
  const int n = f.h.engine.Hooks().selectInArea(kPickAllKinds, kAreaStretch);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(f.settings.nAreaMode, 1);  // restored
  ASSERT_EQ(f.L().polylines.size(), 1u);
  EXPECT_EQ(f.L().polylines[0].kind, 9);
  const std::vector<std::uint8_t>* flags = f.sel.stretch.Find(FIG_POLYLINE, poly);
  ASSERT_NE(flags, nullptr);
  EXPECT_EQ(*flags, (std::vector<std::uint8_t>{1, 1, 1, 0, 0}));
  EXPECT_TRUE(d.m_Polylines[poly].stretchFlags.empty());  // records untouched
  ASSERT_EQ(f.L().lines.size(), 2u);
  EXPECT_EQ(f.L().lines[0].index, line);
  EXPECT_EQ(f.L().lines[0].kind, 6);
  EXPECT_EQ(f.L().lines[1].index, both);
  EXPECT_EQ(f.L().lines[1].kind, 4);
  ASSERT_EQ(f.L().circles.size(), 1u);
  EXPECT_EQ(f.L().circles[0].index, arc);
  EXPECT_EQ(f.L().circles[0].kind, 17);
  // Sub-mode 3 on the same area sets the kind values of the listed items only.
  f.sel.ClearStretchMarks();
  EXPECT_EQ(f.L().polylines[0].kind, FIG_POLYLINE);
  EXPECT_EQ(f.L().lines[0].kind, FIG_LINE);
  EXPECT_EQ(f.L().circles[0].kind, FIG_CIRCLE);
  EXPECT_TRUE(f.sel.stretch.Empty());
  f.sel.Hooks().stretchSubMode = [] { return 3; };
  f.h.engine.Hooks().selectInArea(kPickAllKinds, kAreaStretch);
  EXPECT_EQ(f.L().lines[0].kind, 6);
  EXPECT_EQ(f.L().polylines[0].kind, 9);
  EXPECT_EQ(f.L().lines.size(), 2u);
  // Ending the stretch command drops the marks and the selection.
  f.h.engine.nCommand = 32908;
  f.h.engine.EndCommand(true);
  EXPECT_TRUE(f.sel.stretch.Empty());
  EXPECT_FALSE(f.L().AnyPickListNonEmpty());
}

TEST(AreaSelect, StretchMarkingOfHatchesAndLeaders) {
  SelFixture f;
  CDrawDoc& d = f.h.doc;
  const tagBPOINT sq[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const int first = d.m_HatchEdges.Count();
  for (int i = 0; i < 4; ++i) d.AppendHatchEdgeAt(HATCHEDGE_VERTEX, 1, sq[i].x, sq[i].y);
  const int hatch = d.AppendHatchFromEdges(first, 4, 0);
  ASSERT_GE(hatch, 0);
  d.m_Hatches[hatch].refMode = 1;
  d.m_Hatches[hatch].ref = {1, 1};
  tagFIGLEADER leader;
  leader.head.state = 1;
  leader.vertexCount = 3;
  leader.vertices = {{1, 5}, {4, 5}, {20, 5}};
  leader.text.vAlign = TEXT_BOTTOM;
  const int ld = d.AppendLeader(nullptr, &leader, true);
  ASSERT_GE(ld, 0);
  const tagBPOINT c1{-1, -1}, c2{5, 12};
  f.settings.nAreaMode = kAreaStretch;
  f.sel.SelectInArea(FIG_ALL_KINDS, &c1, &c2);
  ASSERT_EQ(f.L().hatches.size(), 1u);
  EXPECT_EQ(f.L().hatches[0].kind, FIG_HATCH + 1);
  EXPECT_EQ(*f.sel.stretch.Find(FIG_HATCH, hatch), (std::vector<std::uint8_t>{1, 0, 0, 1}));
  EXPECT_EQ(f.sel.stretch.HatchRefState(hatch), 2);
  EXPECT_EQ(d.m_Hatches[hatch].head.state, 1);  // the record keeps its state
  // The leader's last segment moves whole or not at all: its last two flags
  // differed, so both are cleared; the first vertex stays marked.
  ASSERT_EQ(f.L().leaders.size(), 1u);
  EXPECT_EQ(f.L().leaders[0].kind, FIG_LEADER + 1);
  EXPECT_EQ(*f.sel.stretch.Find(FIG_LEADER, ld), (std::vector<std::uint8_t>{1, 0, 0}));
}

TEST(AreaSelect, TestsOfPieces) {
  AreaFrame a;
  a.Set({0, 0}, {10, 10}, false, 0);
  const tagBLINE in{{1, 1}, {2, 2}}, half{{5, 5}, {20, 5}}, cross{{-5, 5}, {15, 5}};
  EXPECT_EQ(AreaTestSegment(&in, a, 1), 1);
  EXPECT_EQ(AreaTestSegment(&half, a, 1), 0);
  EXPECT_EQ(AreaTestSegment(&half, a, 2), 1);
  EXPECT_EQ(AreaTestSegment(&cross, a, 2), 1);
  EXPECT_EQ(AreaTestSegment(&cross, a, 4), 0);
  EXPECT_EQ(AreaDecide(1, 2), 1);
  EXPECT_EQ(AreaDecide(0, 2), -1);
  EXPECT_EQ(AreaDecide(1, 1), -1);
  EXPECT_EQ(AreaDecide(0, 1), 0);
  const tagBPOINT path[3] = {{1, 1}, {5, 5}, {20, 5}};
  EXPECT_EQ(AreaTestPathPoints(path, 3, a, 1), 0);
  EXPECT_EQ(AreaTestPathPoints(path, 3, a, 2), 1);
  EXPECT_EQ(AreaTestPathPoints(path, 2, a, 1), 1);
  EXPECT_TRUE(AreaPointInside({10, 5}, a, 1e6));  // on an edge
  EXPECT_FALSE(AreaPointInside({10.01, 5}, a, 1e6));
}

}  // namespace
}  // namespace tv
