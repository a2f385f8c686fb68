// The program-wide modes with one home, the session's ProgramSettings: the
// selection modes seen by the command engine, the mode commands and the
// area selection; the snap state taken and given back by the snap engine;
// and the selection's work lists emptied when a command ends.

#include <gtest/gtest.h>

#include "cad/engine/command_engine.h"
#include "cad/engine/selection.h"
#include "cad/engine/snap.h"
#include "cad/engine/snap_commands.h"
#include "cad/res/command_router.h"
#include "tests/cad/engine/selection_fixture.h"

namespace tv {
namespace {

using seltest::SelFixture;

// The selection fixture with the snap engine and the mode commands routed
// by id through the harness.
struct ModeRig {
  SelFixture f;
  SnapEngine snap{f.h.engine};
  SnapModeCommands modes{snap};
  CommandMap map;

  ModeRig() {
    snap.Attach();
    modes.Register(map);
    int n = 0;
    const int* ids = SnapModeCommands::CommandIds(&n);
    for (int i = 0; i < n; ++i) {
      const int id = ids[i];
      f.h.handlers[id] = [this, id](harness::EngineHarness&) {
        map.Dispatch(static_cast<unsigned>(id));
      };
    }
  }
  CmdUI Query(int id) {
    CmdUI ui;
    ui.id = static_cast<unsigned>(id);
    map.Update(ui);
    return ui;
  }
};

TEST(ModeSettings, SelectionModeCommandsChangeWhatTheEngineAndTheAreaSee) {
  ModeRig r;
  CommandEngine& e = r.f.h.engine;
  // One home, the selection's defaults.
  SelectionSettings& settings = r.f.settings;
  EXPECT_EQ(&settings, &e.Settings().selection);
  EXPECT_EQ(&e.bGroupMode, &settings.bGroupMode);
  EXPECT_EQ(&e.bContinuousSelection, &settings.bContinuousPick);
  EXPECT_EQ(&r.modes.nAreaMode, &settings.nAreaMode);
  EXPECT_EQ(e.bGroupMode, 1);
  EXPECT_EQ(e.bContinuousSelection, 0);
  EXPECT_EQ(settings.nAreaMode, 1);

  // Area criterion: a line half in the area is taken only once "partly
  // inside" was chosen by its command.
  const int half = r.f.h.AddLine(5, 5, 15, 5);
  r.f.AreaDrag(0, 0, 10, 10);
  EXPECT_TRUE(r.f.L().lines.empty());
  r.f.h.cmd(kCmdAreaInside);
  EXPECT_EQ(settings.nAreaMode, 2);
  EXPECT_EQ(r.Query(kCmdAreaPartly).checked, 1);
  r.f.AreaDrag(0, 0, 10, 10);
  ASSERT_EQ(r.f.L().lines.size(), 1u);
  EXPECT_EQ(r.f.L().lines[0].index, half);
  r.f.h.cmd(kCmdAreaPartly);
  EXPECT_EQ(settings.nAreaMode, 1);
  r.f.L().ClearAllPicks(true);

  // Group mode: a click on a grouped entity picks the group; the single
  // figure mode command makes the engine pick the entity instead.
  const int grouped = r.f.h.AddLine(-50, -50, -30, -50);
  r.f.h.doc.m_Lines[grouped].head.link = 7;
  std::vector<int> groups;
  e.Hooks().pickGroupInArea = [&](int link) { groups.push_back(link); };
  e.SetPickKindMask(FIG_ALL_KINDS);
  r.f.h.click(-40, -50);
  EXPECT_EQ(groups, std::vector<int>{7});
  EXPECT_TRUE(r.f.L().lines.empty());
  r.f.h.cmd(kCmdSingleFigureMode);
  EXPECT_EQ(settings.bGroupMode, 0);
  EXPECT_EQ(e.bGroupMode, 0);
  EXPECT_EQ(r.Query(kCmdSingleFigureMode).checked, 1);
  r.f.h.click(-40, -50);
  EXPECT_EQ(groups.size(), 1u);
  ASSERT_EQ(r.f.L().lines.size(), 1u);
  EXPECT_EQ(r.f.L().lines[0].index, grouped);
  r.f.h.cmd(kCmdSingleFigureMode);
  EXPECT_EQ(e.bGroupMode, 1);

  // Continuous picking, both ways.
  r.f.h.cmd(kCmdContinuousPick);
  EXPECT_EQ(settings.bContinuousPick, 1);
  EXPECT_EQ(e.bContinuousSelection, 1);
  EXPECT_EQ(r.Query(kCmdContinuousPick).checked, 1);
  r.f.h.cmd(kCmdContinuousPick);
  EXPECT_EQ(e.bContinuousSelection, 0);

  // Values set by the settings load are what the commands show.
  settings.SetHitArea({0, 1, 1, 258300, 0, -1, -1, 2, 0});
  EXPECT_EQ(e.bGroupMode, 0);
  EXPECT_EQ(e.bContinuousSelection, 1);
  EXPECT_EQ(r.Query(kCmdAreaPartly).checked, 1);
  EXPECT_EQ(r.Query(kCmdSingleFigureMode).checked, 1);
  EXPECT_EQ(r.Query(kCmdContinuousPick).checked, 1);
}

TEST(ModeSettings, SnapEngineTakesTheProgramSnapState) {
  struct Case {
    const char* name;
    SnapState stored;
    int mode, sticky, grid;
  } cases[] = {
      {"defaults", SnapState{}, kSnapEndOrCross, kSnapEndOrCross, 0},
      {"free point", {kSnapFree, 0, 0}, kSnapFree, kSnapFree, 0},
      {"mid point", {kSnapMidPoint, 0, 2}, kSnapMidPoint, kSnapEndOrCross, 0},
      {"end point and grid", {kSnapEndOrCross, 1, 0}, kSnapEndOrCross, kSnapEndOrCross, 1},
      {"grid", {kSnapGrid, 0, 0}, kSnapGrid, kSnapEndOrCross, 1},
      {"no such mode", {12345, 1, 0}, kSnapEndOrCross, kSnapEndOrCross, 0},
      {"zero", {0, 0, 0}, kSnapEndOrCross, kSnapEndOrCross, 0},
      {"needs a pending point", {kSnapVirtualCross, 0, 0}, kSnapEndOrCross, kSnapEndOrCross, 0},
  };
  for (const Case& c : cases) {
    harness::EngineHarness h;
    h.settings.snap = c.stored;
    SnapEngine snap(h.engine);
    EXPECT_EQ(snap.modes.nSnapMode, c.mode) << c.name;
    EXPECT_EQ(snap.modes.nStickySnapMode, c.sticky) << c.name;
    EXPECT_EQ(snap.modes.bGridSnap, c.grid) << c.name;
    EXPECT_EQ(snap.modes.bSnapOnce, 0) << c.name;
  }
}

TEST(ModeSettings, SnapModeCommandsGiveTheSnapStateBack) {
  ModeRig r;
  SnapState& state = r.f.h.settings.snap;
  state.nSnapStateBits = 2;  // the document's, left alone
  r.f.h.cmd(kSnapOnFigure);
  EXPECT_EQ(state.HitMode(), (std::array<int, 3>{kSnapOnFigure, 0, 2}));
  r.f.h.cmd(kSnapFree);
  EXPECT_EQ(state.nSnapMode, kSnapFree);
  // A one-shot mode is not saved: the mode it returns to is.
  r.f.h.cmd(kCmdMidPointOnce);
  EXPECT_EQ(r.snap.modes.nSnapMode, kSnapMidPoint);
  EXPECT_EQ(state.nSnapMode, kSnapFree);
  r.f.h.cmd(kSnapEndOrCross);
  EXPECT_EQ(state.nSnapMode, kSnapEndOrCross);
  r.f.h.cmd(kCmdEndAndGrid);
  EXPECT_EQ(state.HitMode(), (std::array<int, 3>{kSnapEndOrCross, 1, 2}));
  // A change made without a command is given back when the engine goes,
  // and the next engine starts from it.
  r.snap.modes.nSnapMode = kSnapCentre;
  r.snap.modes.bGridSnap = 0;
  {
    SnapEngine other(r.f.h.engine);
    EXPECT_EQ(other.modes.nSnapMode, kSnapEndOrCross);
    EXPECT_EQ(other.modes.bGridSnap, 1);
    other.modes.nSnapMode = kSnapCentre;
    other.modes.bGridSnap = 0;
  }
  EXPECT_EQ(state.HitMode(), (std::array<int, 3>{kSnapCentre, 0, 2}));
}

TEST(ModeSettings, EndCommandEmptiesTheSelectionWorkLists) {
  SelFixture f;
  harness::EngineHarness& h = f.h;
  auto fill = [&] {
    f.L().AddWorkPoint({1, 2}, 3.0, 0, 0);
    f.L().AddWorkSegment({{0, 0}, {1, 1}}, FIG_LINE, 0);
    f.sel.temps.AddTempDottedLine({{0, 0}, {5, 5}});
    f.sel.temps.AddTempDottedArc({0, 0, 2, 0, 90});
    h.doc.m_TempLines.push_back({{0, 0}, {1, 0}});
  };
  auto emptied = [&] {
    return f.L().workPoints.empty() && f.L().workSegments.empty() &&
           f.sel.temps.dottedLines.empty() && f.sel.temps.dottedArcs.empty() &&
           h.doc.m_TempLines.empty();
  };
  // Idle: nothing runs, the lists stay.
  fill();
  h.engine.EndCommand(true);
  EXPECT_FALSE(f.L().workPoints.empty());
  EXPECT_FALSE(f.sel.temps.dottedLines.empty());
  // A running command ended by another one's beginning.
  h.cmd(32799);
  ASSERT_EQ(h.engine.nCommand, 32799);
  fill();
  h.cmd(32800);
  EXPECT_TRUE(emptied());
  // "コマンド終了".
  fill();
  h.cmd(kCmdCommandEnd);
  EXPECT_EQ(h.engine.nCommand, 0);
  EXPECT_TRUE(emptied());
}

TEST(ModeSettings, TheWorkListHookGoesWithTheSelection) {
  harness::EngineHarness h;
  {
    DocSelection sel(h.doc, &h.engine);
    sel.Attach();
    EXPECT_TRUE(static_cast<bool>(h.engine.Hooks().clearWorkLists));
  }
  EXPECT_FALSE(static_cast<bool>(h.engine.Hooks().clearWorkLists));
  h.cmd(32799);
  h.cmd(kCmdCommandEnd);  // ends without a selection attached
  EXPECT_EQ(h.engine.nCommand, 0);
}

}  // namespace
}  // namespace tv
