// The hatch editing commands driven through the engine: draw order on the
// entity menu's hatch, the cut-out's splice and its four ways of giving the
// hole, the change of pattern and angle, the conversion to lines and the
// vertex move and insert; every change undone and redone to the same stores.

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "cad/annotation/hatch_cutout.h"
#include "cad/annotation/hatch_edit_commands.h"
#include "cad/annotation/hatch_engine.h"
#include "cad/annotation/hatch_settings.h"
#include "cad/commands/context_commands.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/pick_list.h"
#include "cad/session/draw_session.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv::cmdtest {
namespace {

// Every live hatch record with its index and outline elements, comparable.
struct HatchStores {
  // Fields in order: store index, group link, pattern, refMode, reference x and y, the two
  // pitches, angle. The index is included, so a hatch that returns in another slot compares
  // unequal even when its own data match.
  std::vector<std::tuple<int, int, int, int, double, double, double, double, double>> hatches;
  // Fields in order: index of the owning hatch, kind, edge flag, x, y.
  std::vector<std::tuple<int, int, int, double, double>> elements;
  // Doubles are compared exactly, so undo and redo have to bring back the same values, not merely
  // close ones.
  bool operator==(const HatchStores&) const = default;
};

// Joins the hatch editing commands and the context menu commands to one drawing, and adds builders
// that write hatches straight into the store. Hatches made this way go through no command.
struct HatchFixture : CommandFixture {
  HatchEditCommands& edit = *s.hatchEditCommands;
  OptionValues options;

  HatchFixture() {
    Route(edit);
    Route(*s.contextCommands);
    // The commands get the address of this fixture's own options, so a test can fill them in after
    // construction, as long as it does so before the command that reads them.
    edit.SetOptions(&options);
  }

  HatchStores Stores() const {
    HatchStores r;
    for (int i = 0; i < doc.m_Hatches.Count(); ++i) {
      const tagFIGHATCH& h = doc.m_Hatches[i];
      // A negative state marks a deleted record that still occupies its slot. It is left out, but
      // i keeps counting it, so the recorded indexes stay the real store indexes.
      if (h.head.state < 0) continue;
      r.hatches.emplace_back(i, h.head.link, h.pattern, h.refMode, h.ref.x, h.ref.y, h.param1,
                             h.param2, h.angle);
      for (const tagHATCHEDGE& e : HatchElements(doc, i))
        r.elements.emplace_back(i, e.kind, e.edge, e.x, e.y);
    }
    return r;
  }

  // A hatch over the closed point list with pattern kind, pitches and angle.
  int Hatch(const std::vector<tagBPOINT>& pts, int kind, double p1 = 10, double p2 = 0,
            double angle = 0, int link = 0) {
    // Read before the vertices are appended, so that firstEdge and edgeCount together name exactly
    // the run added below. Nothing else may append edges in between.
    const int first = doc.m_HatchEdges.Count();
    // Every vertex gets edge flag 1, an outline edge that counts. The list has to repeat its first
    // point at the end, because nothing here closes it.
    for (const tagBPOINT& p : pts) doc.AppendHatchEdgeAt(HATCHEDGE_VERTEX, 1, p.x, p.y);
    tagFIGHATCH h;
    doc.FillFigHeadLinked(&h.head, link);
    h.head.state = 1;
    h.pattern = static_cast<std::uint8_t>(kind);
    h.param1 = p1;
    h.param2 = p2;
    h.angle = angle;
    h.firstEdge = first;
    h.edgeCount = static_cast<int>(pts.size());
    // Called after pattern, angle and outline range are filled in, since the record is the only
    // argument it gets.
    doc.SetHatchRefPoint(&h);
    return doc.AppendHatch(&h);
  }
  int Rect(double x0, double y0, double x1, double y1, int kind = 0, double angle = 0,
           int link = 0) {
    // Five vertices, the fifth equal to the first, which is why the tests expect 5 elements for an
    // uncut rectangle. Kind 8 is the solid fill and gets pitch 0; the others get 10.
    return Hatch({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}, kind, kind == 8 ? 0 : 10, 0,
                 angle, link);
  }

  int LiveHatches() const {
    int n = 0;
    for (int i = 0; i < doc.m_Hatches.Count(); ++i)
      if (doc.m_Hatches[i].head.state >= 0) ++n;
    return n;
  }
  // The edits append their result and delete the old record, so the highest live index is the
  // hatch just made. Gives -1 when no hatch is live.
  int LastLive() const {
    for (int i = doc.m_Hatches.Count() - 1; i >= 0; --i)
      if (doc.m_Hatches[i].head.state >= 0) return i;
    return -1;
  }

  // Undo restores `before`, redo `after`.
  void ExpectUndoRedo(const HatchStores& before, const Snapshot& linesBefore) {
    // Both "after" states have to be taken before the undo changes the stores. A single UndoStep
    // must bring back everything, so an edit that logged itself as two steps would fail here. The
    // lines are compared too, because a conversion changes both stores.
    const HatchStores after = Stores();
    const Snapshot linesAfter = Snap();
    doc.UndoStep(false);
    EXPECT_EQ(Stores(), before);
    EXPECT_EQ(Snap(), linesBefore);
    doc.OnEditRedo();
    EXPECT_EQ(Stores(), after);
    EXPECT_EQ(Snap(), linesAfter);
  }
};

// Reduces elements to kind, edge flag, x and y, leaving state out, so expected outlines can be
// written as plain tuples.
std::vector<std::tuple<int, int, double, double>> Elements(const std::vector<tagHATCHEDGE>& el) {
  std::vector<std::tuple<int, int, double, double>> r;
  for (const tagHATCHEDGE& e : el) r.emplace_back(e.kind, e.edge, e.x, e.y);
  return r;
}

// The inverse of Elements, taking the tuples in the same order. Kind 0 is a vertex and kind 1 the
// centre of an arc that runs from the vertex before it to the vertex after it.
std::vector<tagHATCHEDGE> Outline(const std::vector<std::tuple<int, int, double, double>>& t) {
  std::vector<tagHATCHEDGE> el;
  for (const auto& [k, v, x, y] : t) {
    tagHATCHEDGE e;
    e.state = 1;
    e.kind = static_cast<std::uint8_t>(k);
    e.edge = static_cast<std::uint8_t>(v);
    e.x = x;
    e.y = y;
    el.push_back(e);
  }
  return el;
}

// ---- draw order -------------------------------------------------------------------------------

TEST(HatchOrder, OrderItemsMoveTheContextHatchAndUndoRestoresTheIndex) {
  // In `order`, position is the slot and value the hatch it holds. Sending hatch 1 to the front
  // gives 0, 2, 3, 1, since 2 and 3 each slide down a slot; one step forward only swaps it with 2
  // and gives 0, 2, 1, 3.
  struct Case {
    int command;
    int picked;  // index of the hatch the menu was opened on
    std::vector<int> order;  // the patterns' original indexes in store order after
    int op;
  };
  // Hatches 0..3 carry angles 0..3 to tell them apart.
  const Case cases[] = {
      {kCmdHatchToFront, 1, {0, 2, 3, 1}, UNDO_HATCH_TO_FRONT},
      {kCmdHatchToBack, 2, {2, 0, 1, 3}, UNDO_HATCH_TO_BACK},
      {kCmdHatchForward, 1, {0, 2, 1, 3}, UNDO_HATCH_FORWARD},
      {kCmdHatchBackward, 2, {0, 2, 1, 3}, UNDO_HATCH_BACKWARD},
  };
  for (const Case& c : cases) {
    HatchFixture f;
    for (int i = 0; i < 4; ++i) f.Rect(0, 0, 100, 50, 0, i);
    const HatchStores before = f.Stores();
    const Snapshot lines = f.Snap();
    // Stands in for opening the entity menu: the order items act on this stored pick and not on
    // the selection lists.
    f.s.contextCommands->SetContextPick(FIG_HATCH, c.picked, {50, 25});
    const std::size_t logged = f.doc.UndoLog().size();
    f.cmd(c.command);
    std::vector<int> got;
    // The angle travels with its record, so reading it slot by slot shows where each hatch went.
    // The cast is exact for 0 to 3.
    for (int i = 0; i < 4; ++i) got.push_back(static_cast<int>(f.doc.m_Hatches[i].angle));
    EXPECT_EQ(got, c.order) << c.command;
    ASSERT_EQ(f.doc.UndoLog().size(), logged + 1) << c.command;
    EXPECT_EQ(f.doc.UndoLog().back().op, c.op);
    // The undo record keeps the slot the hatch had before the move, not the one it moved to.
    EXPECT_EQ(f.doc.UndoLog().back().index, c.picked);
    f.ExpectUndoRedo(before, lines);
  }
}

TEST(HatchOrder, ToFrontPutsAHatchUnderASolidFillAboveIt) {
  HatchFixture f;
  const int pattern = f.Rect(0, 0, 100, 50, 0);
  f.Rect(20, 10, 80, 40, 8);  // the solid fill drawn later, over it
  // The pick names the hatch by index, and (5,5) lies outside the fill, which starts at (20,10).
  f.s.contextCommands->SetContextPick(FIG_HATCH, pattern, {5, 5});
  f.cmd(kCmdHatchToFront);
  EXPECT_EQ(f.doc.m_Hatches[1].pattern, 0);  // drawn last: over the fill
  EXPECT_EQ(f.doc.m_Hatches[0].pattern, 8);
  f.doc.UndoStep(false);
  EXPECT_EQ(f.doc.m_Hatches[pattern].pattern, 0);
  EXPECT_EQ(f.doc.m_Hatches[1].pattern, 8);
}

TEST(HatchOrder, FirstOrLastHatchMovesNothingAndLogsNothing) {
  // With two hatches, index 1 is already at the front and index 0 already at the back, so each
  // command has nowhere to go.
  const std::tuple<int, int> cases[] = {
      {kCmdHatchToFront, 1}, {kCmdHatchForward, 1}, {kCmdHatchToBack, 0}, {kCmdHatchBackward, 0}};
  for (const auto& [command, picked] : cases) {
    HatchFixture f;
    f.Rect(0, 0, 100, 50, 0, 0);
    f.Rect(0, 0, 100, 50, 0, 1);
    const HatchStores before = f.Stores();
    const std::size_t logged = f.doc.UndoLog().size();
    f.s.contextCommands->SetContextPick(FIG_HATCH, picked, {5, 5});
    f.cmd(command);
    EXPECT_EQ(f.Stores(), before) << command;
    // An unchanged order must not leave an empty undo step, or the user's next undo would seem to
    // do nothing.
    EXPECT_EQ(f.doc.UndoLog().size(), logged) << command;
  }
}

// The entity menu drew and erased a highlight over the hatch: every order
// item ends with the whole view drawn again and no hatch highlight left
// (its index would name another hatch after the move), moved or not.
TEST(HatchOrder, OrderItemsEndWithACleanViewMovedOrNot) {
  // Among three hatches, index 2 to front, index 0 to back and index 2 forward cannot move; the
  // other three cases do.
  const std::tuple<int, int> cases[] = {{kCmdHatchToFront, 0}, {kCmdHatchToFront, 2},
                                        {kCmdHatchToBack, 1},  {kCmdHatchToBack, 0},
                                        {kCmdHatchForward, 2}, {kCmdHatchBackward, 1}};
  for (const auto& [command, picked] : cases) {
    HatchFixture f;
    for (int i = 0; i < 3; ++i) f.Rect(0, 0, 100, 50, 0, i);
    f.cmd(32936);  // the cut-out waits with the hatch picked
    f.click(5, 5);
    // Makes sure there is a highlighted pick to begin with; without one the final AnyLive check
    // would pass for no reason.
    ASSERT_FALSE(f.s.selection.lists.hatches.empty());
    const int refreshes = f.h.host.refreshes;
    f.s.contextCommands->SetContextPick(FIG_HATCH, picked, {5, 5});
    f.cmd(command);
    // The counter is only required to grow, so a command may redraw more than once.
    EXPECT_GT(f.h.host.refreshes, refreshes) << command << " " << picked;
    EXPECT_FALSE(f.s.selection.lists.hatches.AnyLive()) << command << " " << picked;
  }
}

// ---- cut-out ----------------------------------------------------------------------------------

TEST(HatchCutout, SpliceTakesTheHoleAtTheFirstPlainVertexOrAfterTheFirstArc) {
  // Element 1, the vertex (10,0), is where the hole goes in. That vertex then appears twice: first
  // with flag 0, as the start of the bridge to the hole, and after the hole with its own flag 1.
  // The result has 5 + 5 + 1 = 11 elements.
  const auto rect =
      Outline({{0, 1, 0, 0}, {0, 1, 10, 0}, {0, 1, 10, 10}, {0, 1, 0, 10}, {0, 1, 0, 0}});
  // The point list is closed by its caller. The last point comes out with flag 0, because the step
  // from it back to the outline is a bridge and not an edge of the hole.
  const auto hole = HatchHoleFromPoints({{2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}});
  EXPECT_EQ(Elements(SpliceHatchHole(rect.data(), 5, hole)),
            (std::vector<std::tuple<int, int, double, double>>{{0, 1, 0, 0},
                                                               {0, 0, 10, 0},
                                                               {0, 1, 2, 2},
                                                               {0, 1, 4, 2},
                                                               {0, 1, 4, 4},
                                                               {0, 1, 2, 4},
                                                               {0, 0, 2, 2},
                                                               {0, 1, 10, 0},
                                                               {0, 1, 10, 10},
                                                               {0, 1, 0, 10},
                                                               {0, 1, 0, 0}}));

  // Element 1 is an arc centre here, and splitting there would tear the arc from its end point.
  // The hole therefore goes in at element 2, where the arc ends, giving 3 + 5 + 1 = 9 elements.
  const auto circle = Outline({{0, 1, 10, 0}, {1, 1, 0, 0}, {0, 1, 10, 0}});
  EXPECT_EQ(Elements(SpliceHatchHole(circle.data(), 3, hole)),
            (std::vector<std::tuple<int, int, double, double>>{{0, 1, 10, 0},
                                                               {1, 1, 0, 0},
                                                               {0, 0, 10, 0},
                                                               {0, 1, 2, 2},
                                                               {0, 1, 4, 2},
                                                               {0, 1, 4, 4},
                                                               {0, 1, 2, 4},
                                                               {0, 0, 2, 2},
                                                               {0, 1, 10, 0}}));

  // A second hole goes to the same place, before the first.
  const auto once = SpliceHatchHole(rect.data(), 5, hole);
  // Four points make four elements, so the second splice grows the outline from 11 to 11 + 4 + 1 =
  // 16. The new hole takes slots 2 to 5, and the first bridge moves from slot 1 to slot 6 with its
  // flag still 0.
  const auto hole2 = HatchHoleFromPoints({{6, 6}, {8, 6}, {8, 8}, {6, 6}});
  const auto twice = SpliceHatchHole(once.data(), static_cast<int>(once.size()), hole2);
  const auto t = Elements(twice);
  ASSERT_EQ(t.size(), once.size() + hole2.size() + 1);
  EXPECT_EQ(t[1], (std::tuple<int, int, double, double>{0, 0, 10, 0}));
  EXPECT_EQ(t[2], (std::tuple<int, int, double, double>{0, 1, 6, 6}));
  EXPECT_EQ(t[5], (std::tuple<int, int, double, double>{0, 0, 6, 6}));
  EXPECT_EQ(t[6], (std::tuple<int, int, double, double>{0, 0, 10, 0}));
  EXPECT_EQ(t[7], (std::tuple<int, int, double, double>{0, 1, 2, 2}));
}

TEST(HatchCutout, MenuItemStartsTheCutOutKindOfTheStrip) {
  // Each row holds the option value, the command it should start and that command's first prompt.
  const std::tuple<int, int, int> cases[] = {{0, 32936, 581}, {1, 32937, 583}, {2, 32938, 585}};
  for (const auto& [kind, command, prompt] : cases) {
    HatchFixture f;
    f.options.nHollowKind = kind;
    f.cmd(33073);
    // Pumped before the running command is read, so a start that goes through the message queue
    // has taken place by then.
    f.h.pump();
    EXPECT_EQ(f.h.command(), command) << kind;
    EXPECT_EQ(f.prompt(), prompt) << kind;
  }
}

TEST(HatchCutout, DiagonalCornersCutAHoleAndUndoRestoresTheHatch) {
  HatchFixture f;
  const int h = f.Rect(0, 0, 100, 50, 0);
  const HatchStores before = f.Stores();
  const Snapshot lines = f.Snap();
  f.cmd(32936);
  EXPECT_EQ(f.prompt(), 581);
  // The first click chooses the hatch; the next two are opposite corners of the hole.
  f.click(5, 5);
  EXPECT_EQ(f.step(), 2);
  EXPECT_EQ(f.prompt(), 582);
  f.click(40, 10);
  f.click(60, 30);
  EXPECT_EQ(f.step(), 1);
  // A cut does not edit the hatch in place: the old record is marked deleted and a new one
  // appended, hence the larger index checked below.
  EXPECT_LT(f.doc.m_Hatches[h].head.state, 0);
  const int made = f.LastLive();
  ASSERT_GT(made, h);
  const auto el = HatchElements(f.doc, made);
  // Five outline elements, five of the closed hole and the repeated bridge vertex. The flag 0 ends
  // of the bridge sit at 1 and at 1 + 5 = 6.
  ASSERT_EQ(el.size(), 11u);
  EXPECT_EQ(el[1].edge, 0);
  EXPECT_EQ(el[6].edge, 0);
  // The centre of the hole has to count as outside the region (0), while (20,20), left of the
  // hole, still counts as inside (1).
  EXPECT_EQ(HatchRegionLocate(f.doc, made, {50, 20}), 0);
  EXPECT_EQ(HatchRegionLocate(f.doc, made, {20, 20}), 1);
  f.ExpectUndoRedo(before, lines);
}

TEST(HatchCutout, StepBackAfterACutReturnsToTheSecondCorner) {
  HatchFixture f;
  const int h = f.Rect(0, 0, 100, 50, 0);
  f.cmd(32936);
  f.click(5, 5);
  f.click(40, 10);
  f.click(60, 30);
  // Going back undoes the cut and reopens the command at step 3, with the hatch and the first
  // corner (40,10) still in force.
  f.back();
  EXPECT_GE(f.doc.m_Hatches[h].head.state, 0);
  EXPECT_EQ(f.LiveHatches(), 1);
  EXPECT_EQ(f.step(), 3);
  // One click is enough for a new hole from (40,10) to (70,40). The live count stays 1, because
  // the replacement takes the place of the revived original.
  f.click(70, 40);
  EXPECT_EQ(f.LiveHatches(), 1);
  EXPECT_LT(f.doc.m_Hatches[h].head.state, 0);
}

TEST(HatchCutout, AHoleThatLeavesNoPatternLineIsRefused) {
  HatchFixture f;
  // A chosen origin whose family lines (y = -1, 9 …) miss the outline.
  const int h = f.Rect(0, 0, 100, 8, 0);
  // refMode 1 keeps the origin as given. The record is changed directly, before the stores are
  // compared, so this change is not mistaken for an effect of the cut.
  f.doc.m_Hatches[h].refMode = 1;
  f.doc.m_Hatches[h].ref = {0, 9};
  const HatchStores before = f.Stores();
  const std::size_t logged = f.doc.UndoLog().size();
  EXPECT_EQ(CutHoleInHatch(f.doc, h, HatchHoleFromPoints({{10, 2}, {20, 2}, {20, 6}, {10, 2}})),
            kHatchCutNotDrawn);
  // A refusal has to leave no trace: the original stays live, no replacement remains and no undo
  // step is logged.
  EXPECT_EQ(f.Stores(), before);
  EXPECT_EQ(f.doc.UndoLog().size(), logged);
}

TEST(HatchCutout, AHatchFarOutsideThePaperIsCutAsAnyOther) {
  HatchFixture f;
  const int h = f.Rect(50000, 50000, 50100, 50050, 3);
  // On success the return value is the index of the appended hatch, so it must be above h.
  // Coordinates around 50000 show that the drawability check is not tied to the sheet.
  const int made = CutHoleInHatch(
      f.doc, h,
      HatchHoleFromPoints({{50040, 50010}, {50060, 50010}, {50060, 50030}, {50040, 50010}}));
  EXPECT_GT(made, h);
}

TEST(HatchCutout, OutlinePointsCloseOnTheFirstPointOrFinish) {
  for (const bool byFinish : {false, true}) {
    HatchFixture f;
    const int h = f.Rect(0, 0, 100, 50, 0);
    const HatchStores before = f.Stores();
    const Snapshot lines = f.Snap();
    f.cmd(32938);
    EXPECT_EQ(f.prompt(), 585);
    f.click(5, 5);
    f.click(40, 10);
    EXPECT_EQ(f.prompt(), 586);
    f.click(40, 10);  // the same point again is dropped
    f.click(60, 10);
    f.click(60, 30);
    // Finishing closes the hole from its last point, so the three distinct points become four
    // elements.
    if (byFinish) f.finish();
    else {
      f.click(40, 30);
      // The click ends the outline on the exact first point and is not added as a corner of its
      // own.
      f.click(40.5, 10.5);  // near the first point: closes
    }
    EXPECT_EQ(f.step(), 1) << byFinish;
    EXPECT_LT(f.doc.m_Hatches[h].head.state, 0);
    const int made = f.LastLive();
    const auto el = HatchElements(f.doc, made);
    // By finish: 5 + 4 + 1 = 10. By clicking near the start there are four corners, so 5 + 5 + 1 =
    // 11. A kept duplicate of (40,10) would make either count one larger.
    ASSERT_EQ(el.size(), byFinish ? 10u : 11u) << byFinish;
    f.ExpectUndoRedo(before, lines);
  }
}

TEST(HatchCutout, ChainOfFourLinesCutsTheirSquare) {
  HatchFixture f;
  const int h = f.Rect(0, 0, 100, 50, 0);
  f.Line(30, 10, 70, 10);
  f.Line(70, 10, 70, 40);
  f.Line(70, 40, 30, 40);
  f.Line(30, 40, 30, 10);
  f.cmd(32937);
  EXPECT_EQ(f.prompt(), 583);
  // (5,5) is inside the hatch and well away from the four lines, so the pick can only mean the
  // hatch.
  f.click(5, 5);
  EXPECT_EQ(f.step(), 2);
  f.click(50, 10);
  f.click(70, 25);
  f.click(50, 40);
  f.click(30, 25);
  EXPECT_EQ(f.prompt(), 584);
  // The four picks only collect the chain; the cut is made on finish.
  f.finish();
  EXPECT_EQ(f.step(), 1);
  ASSERT_LT(f.doc.m_Hatches[h].head.state, 0);
  const int made = f.LastLive();
  EXPECT_EQ(HatchRegionLocate(f.doc, made, {50, 25}), 0);
  EXPECT_EQ(HatchRegionLocate(f.doc, made, {10, 25}), 1);
}

TEST(HatchCutout, TracedOutlineCutsTheSquareItFollows) {
  HatchFixture f;
  const int h = f.Rect(0, 0, 100, 50, 0);
  f.Line(30, 10, 70, 10);
  f.Line(70, 10, 70, 40);
  f.Line(70, 40, 30, 40);
  f.Line(30, 40, 30, 10);
  const HatchStores before = f.Stores();
  const Snapshot lines = f.Snap();
  // The mode is read when the command starts. It is switched off right after, and the tracing
  // still carries on, so the clicks do not depend on it. The same command number now shows prompt
  // 597 instead of 583.
  f.engine.bTraceMode = true;  // "追跡": 外周線 runs as the traced cut-out
  f.cmd(32937);
  f.engine.bTraceMode = false;
  EXPECT_EQ(f.prompt(), 597);
  f.click(5, 5);
  f.click(50, 10);
  // Only two of the four sides are clicked; the trace supplies the rest of the square.
  f.click(70, 25);
  EXPECT_EQ(f.prompt(), 625);
  f.finish();
  EXPECT_EQ(f.step(), 1);
  ASSERT_LT(f.doc.m_Hatches[h].head.state, 0);
  const int made = f.LastLive();
  EXPECT_EQ(HatchRegionLocate(f.doc, made, {50, 25}), 0);
  EXPECT_EQ(HatchRegionLocate(f.doc, made, {10, 25}), 1);
  f.ExpectUndoRedo(before, lines);
}

// ---- change ----------------------------------------------------------------------------------

TEST(HatchChange, ModesReplaceThePatternTheAngleOrBoth) {
  // Mode 0 replaces the pattern and keeps the angle, mode 1 replaces the angle and keeps the
  // pattern, mode 2 replaces both. With mode 1 nothing changes if the angle is already 30 or the
  // hatch is a solid fill, which has no angle to turn.
  struct Case {
    int mode;
    int oldKind;
    double oldAngle;
    bool changed;
    int kind;
    double angle;
  };
  // Current pattern 3 (grid, its pitches edited to 7,3) at 30 degrees.
  const Case cases[] = {
      {0, 0, 10, true, 3, 10},  {0, 8, 0, true, 3, 0},  {1, 0, 10, true, 0, 30},
      {1, 0, 30, false, 0, 30}, {1, 8, 0, false, 8, 0}, {2, 8, 0, true, 3, 30},
  };
  for (const Case& c : cases) {
    HatchFixture f;
    // Pitches unlike the 10 and 0 of the test hatch, so the param checks show that a new pattern
    // brings its pitches from the settings and does not keep the old ones.
    f.h.settings.hatch.patterns[3].pitch[0] = 7;
    f.h.settings.hatch.patterns[3].pitch[1] = 3;
    f.options.nHatchPattern = 3;
    f.options.hatchAngle = 30;
    f.options.nHatchChangeMethod = c.mode;
    const int h = f.Rect(0, 0, 100, 50, c.oldKind, c.oldAngle);
    const HatchStores before = f.Stores();
    const Snapshot lines = f.Snap();
    const std::size_t logged = f.doc.UndoLog().size();
    f.cmd(33074);
    EXPECT_EQ(f.prompt(), 598);
    f.click(5, 5);
    const int live = f.LastLive();
    if (!c.changed) {
      EXPECT_EQ(f.Stores(), before) << c.mode << " " << c.oldKind;
      EXPECT_EQ(f.doc.UndoLog().size(), logged);
      // No step was logged, so there is nothing for ExpectUndoRedo to take back.
      continue;
    }
    ASSERT_GT(live, h) << c.mode;
    EXPECT_EQ(f.doc.m_Hatches[live].pattern, c.kind) << c.mode << " " << c.oldKind;
    EXPECT_DOUBLE_EQ(f.doc.m_Hatches[live].angle, c.angle);
    if (c.kind == 3) {
      EXPECT_EQ(f.doc.m_Hatches[live].param1, 7);
      EXPECT_EQ(f.doc.m_Hatches[live].param2, 3);
    }
    f.ExpectUndoRedo(before, lines);
  }
}

// A changed hatch is erased in the background colour and drawn again at
// the end of the store: the view is drawn again; nothing changed, nothing.
TEST(HatchChange, AChangeRedrawsTheViewAndNoChangeDoesNot) {
  const std::tuple<int, double, bool> cases[] = {{1, 10, true}, {1, 30, false}, {0, 30, true}};
  for (const auto& [mode, oldAngle, redrawn] : cases) {
    HatchFixture f;
    f.options.nHatchPattern = 3;
    f.options.hatchAngle = 30;
    f.options.nHatchChangeMethod = mode;
    f.Rect(0, 0, 100, 50, 0, oldAngle);
    // The fill lies over the first hatch, which makes the drawing order matter once the changed
    // hatch moves to the end of the store.
    f.Rect(20, 10, 80, 40, 8);
    f.cmd(33074);
    // Read after the command has started, so a redraw made by the start itself is not counted.
    const int refreshes = f.h.host.refreshes;
    f.click(5, 5);
    EXPECT_EQ(f.h.host.refreshes > refreshes, redrawn) << mode << " " << oldAngle;
  }
}

// ---- to lines --------------------------------------------------------------------------------

TEST(HatchToLines, LinesJoinTheHatchGroupOrANewOneAndSolidsStay) {
  HatchFixture f;
  const int g = f.doc.NewGroup();
  // Linked to group g, while the loose hatch below has link 0. The lines of the first must inherit
  // g; those of the second need a group of their own.
  const int grouped = f.Rect(0, 0, 100, 50, 0, 0, g);
  const int solid = f.Rect(200, 0, 300, 50, 8);
  const int loose = f.Rect(0, 100, 100, 150, 0);
  f.cmd(32954);
  // The command start marks the groups: the drawing is taken after it.
  const HatchStores before = f.Stores();
  const Snapshot lines = f.Snap();
  EXPECT_EQ(f.prompt(), 510);
  f.s.selection.lists.AddPickedHatch(grouped, FIG_HATCH);
  f.s.selection.lists.AddPickedHatch(solid, FIG_HATCH);
  f.s.selection.lists.AddPickedHatch(loose, FIG_HATCH);
  // Runs the step directly on the prepared lists, which lets one conversion take all three hatches
  // at once.
  f.engine.RunStep(StepId::HatchToLines, 1);
  EXPECT_LT(f.doc.m_Hatches[grouped].head.state, 0);
  EXPECT_LT(f.doc.m_Hatches[loose].head.state, 0);
  // A solid fill has no pattern lines to turn into, so it is skipped and stays live.
  EXPECT_GE(f.doc.m_Hatches[solid].head.state, 0);
  int inGroup = 0, inNew = 0, newGroup = 0;
  for (int i = 0; i < f.doc.m_Lines.Count(); ++i) {
    const tagFIGLINE& l = f.doc.m_Lines[i];
    if (l.head.state < 0) continue;
    if (l.head.link == g) ++inGroup;
    else {
      ++inNew;
      newGroup = l.head.link;
    }
  }
  EXPECT_EQ(inGroup, 6);  // y = 0, 10 … 50
  EXPECT_EQ(inNew, 6);
  // Together with the counts this shows that the loose hatch got a fresh group and did not fall
  // into g or stay ungrouped.
  EXPECT_GT(newGroup, g);
  // One undo has to remove all twelve lines and revive both hatches.
  f.ExpectUndoRedo(before, lines);
}

// ---- vertices --------------------------------------------------------------------------------

TEST(HatchVertex, MovingTheFirstVertexMovesTheClosingOne) {
  HatchFixture f;
  const int h = f.Rect(0, 0, 100, 50, 0);
  const HatchStores before = f.Stores();
  const Snapshot lines = f.Snap();
  f.cmd(33398);
  EXPECT_EQ(f.prompt(), 869);
  // The click need not hit the vertex: (2,1) is nearest to (0,0), which is both element 0 and the
  // closing element 4.
  f.click(2, 1);
  EXPECT_EQ(f.step(), 2);
  EXPECT_EQ(f.prompt(), 870);
  f.click(-10, -10);
  EXPECT_EQ(f.step(), 1);
  const int made = f.LastLive();
  ASSERT_GT(made, h);
  const auto el = HatchElements(f.doc, made);
  ASSERT_EQ(el.size(), 5u);
  // Both copies of the shared corner have to move together, or the outline would no longer be
  // closed. The neighbour at element 1 stays put.
  EXPECT_EQ(std::make_pair(el[0].x, el[0].y), std::make_pair(-10.0, -10.0));
  EXPECT_EQ(std::make_pair(el[4].x, el[4].y), std::make_pair(-10.0, -10.0));
  EXPECT_EQ(std::make_pair(el[1].x, el[1].y), std::make_pair(100.0, 0.0));
  // The replacement gets its reference point from the new outline, and the x of that point follows
  // the moved corner to -10.
  EXPECT_EQ(f.doc.m_Hatches[made].ref.x, -10.0);
  f.ExpectUndoRedo(before, lines);
}

TEST(HatchVertex, InsertGoesIntoTheNearestStraightEdge) {
  HatchFixture f;
  // Has to be set before the command starts, because the first prompt already differs: 892 here
  // against 869 for a move.
  f.options.nHatchVertexOp = 1;  // "追加"
  const int h = f.Rect(0, 0, 100, 50, 0);
  const HatchStores before = f.Stores();
  const Snapshot lines = f.Snap();
  f.cmd(33398);
  EXPECT_EQ(f.prompt(), 892);
  f.click(50, 48);  // nearest the top edge (100,50)-(0,50)
  EXPECT_EQ(f.prompt(), 893);
  f.click(50, 70);
  const int made = f.LastLive();
  ASSERT_GT(made, h);
  const auto el = HatchElements(f.doc, made);
  ASSERT_EQ(el.size(), 6u);
  // The top edge starts at element 2, so the new vertex becomes element 3 and the old element 3,
  // (0,50), moves to 4. The count rises from 5 to 6.
  EXPECT_EQ(std::make_pair(el[3].x, el[3].y), std::make_pair(50.0, 70.0));
  EXPECT_EQ(std::make_pair(el[4].x, el[4].y), std::make_pair(0.0, 50.0));
  f.ExpectUndoRedo(before, lines);
}

TEST(HatchVertex, VerticesBesideArcsAndHatchesWithHolesAreRefused) {
  // A half disc: (10,0) arc about (0,0) to (-10,0), straight back.
  const auto halfDisc = Outline({{0, 1, 10, 0}, {1, 1, 0, 0}, {0, 1, -10, 0}, {0, 1, 10, 0}});
  // Moving either end of the arc would leave its centre at unequal distances from the two ends, so
  // both give -1.
  EXPECT_EQ(ChooseHatchVertex(halfDisc, {10, 0}, nullptr, nullptr), -1);
  EXPECT_EQ(ChooseHatchVertex(halfDisc, {-10, 0}, nullptr, nullptr), -1);
  tagBPOINT a, b;
  EXPECT_EQ(ChooseHatchEdge(halfDisc, {0, 9}, &a, &b), 2);  // the chord, never the arc
  const auto rect =
      Outline({{0, 1, 0, 0}, {0, 1, 10, 0}, {0, 1, 10, 10}, {0, 1, 0, 10}, {0, 1, 0, 0}});
  // The splice leaves flag 0 bridge elements in the outline. Neither chooser accepts such a hatch,
  // even for a corner like (10,10) that the hole does not touch.
  const auto holed =
      SpliceHatchHole(rect.data(), 5, HatchHoleFromPoints({{2, 2}, {4, 2}, {4, 4}, {2, 2}}));
  EXPECT_EQ(ChooseHatchVertex(holed, {10, 10}, nullptr, nullptr), -1);
  EXPECT_EQ(ChooseHatchEdge(holed, {5, 9}, nullptr, nullptr), -1);
  // For a plain outline the index of the nearest vertex comes back: (9,9) is closest to (10,10),
  // element 2.
  EXPECT_EQ(ChooseHatchVertex(rect, {9, 9}, &a, &b), 2);
}

}  // namespace
}  // namespace tv::cmdtest
