// The stretch commands: the range selection's partial values, the single
// line stretch, the step back that restores the range, the relative form.
#include "cad/commands/stretch_commands.h"

#include <gtest/gtest.h>

#include <cmath>

#include "cad/commands/transform_engine.h"
#include "cad/engine/option_readback.h"
#include "cad/model/line_view.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv {
namespace {

using cmdtest::CommandFixture;

struct StretchFixture : CommandFixture {
  StretchCommands& stretch = *s.stretchCommands;
  StretchFixture() {
    ResetValues();
    Route(stretch);
  }
  ~StretchFixture() { ResetValues(); }
  void ResetValues() {
    opts.bStretchCoord = 0;
    opts.relativePair[0] = opts.relativePair[1] = 0;
  }
  // An area dragged as the mouse input delivers it.
  void AreaDrag(double x0, double y0, double x1, double y1) {
    engine.State().dragMode = 27;
    h.drag(x0, y0, x1, y1);
  }
  // The pick value of entity index in a list, 0 when it is not there.
  template <class List>
  static int ValueOf(const List& list, int index) {
    for (const auto& it : list)
      if (it.index == index) return it.kind;
    return 0;
  }
  tagBLINE LineAt(int i) { return doc.m_Lines[i].line; }
  // The live line whose ends are a and b (either order).
  bool HasLine(tagBPOINT a, tagBPOINT b) {
    auto same = [](tagBPOINT p, tagBPOINT q) {
      return std::fabs(p.x - q.x) < 1e-9 && std::fabs(p.y - q.y) < 1e-9;
    };
    for (const tagBLINE& l : LiveLines())
      if ((same(l.p1, a) && same(l.p2, b)) || (same(l.p1, b) && same(l.p2, a))) return true;
    return false;
  }
};

// A range over the first end of line a and the whole of line b marks a by
// its first end and b whole, and asks for the origin.
TEST(StretchCommands, RangeMarksTheInsideEndAndWholeLines) {
  struct Case {
    tagBLINE a;
    int value;
  };
  const Case cases[] = {
      {{{0, 0}, {100, 0}}, FIG_LINE + 1},
      {{{100, 0}, {0, 0}}, FIG_LINE + 2},
      {{{0, 0}, {0, 10}}, FIG_LINE},
  };
  for (const Case& c : cases) {
    StretchFixture f;
    const int a = f.Line(c.a.p1.x, c.a.p1.y, c.a.p2.x, c.a.p2.y);
    const int b = f.Line(20, 10, 40, 10);
    const int outside = f.Line(200, 0, 300, 0);
    f.cmd(ID_STRETCH);
    EXPECT_EQ(f.prompt(), 524);
    f.AreaDrag(-10, -5, 50, 20);
    EXPECT_EQ(StretchFixture::ValueOf(f.s.selection.lists.lines, a), c.value);
    EXPECT_EQ(StretchFixture::ValueOf(f.s.selection.lists.lines, b), FIG_LINE);
    EXPECT_EQ(StretchFixture::ValueOf(f.s.selection.lists.lines, outside), 0);
    EXPECT_EQ(f.step(), 2);
    EXPECT_EQ(f.prompt(), 525);
    EXPECT_EQ(f.engine.nStretchStage, kStretchRange);
    tagBPOINT c1, c2;
    ASSERT_TRUE(f.stretch.Range(&c1, &c2));
    EXPECT_EQ(c1.x, -10);
    EXPECT_EQ(c2.y, 20);
  }
}

// An arc whose start lies in the range (its centre outside) is marked by
// its start only; a range over its centre too takes it whole.
TEST(StretchCommands, ArcIsMarkedByTheEndInsideTheRange) {
  struct Case {
    tagBPOINT c1, c2;
    int value;
  };
  const Case cases[] = {
      {{5, -5}, {15, 5}, FIG_CIRCLE + 1},
      {{-5, 5}, {5, 15}, FIG_CIRCLE + 2},
  };
  for (const Case& c : cases) {
    StretchFixture f;
    const int arc = f.Arc(0, 0, 10, 0, 90);
    f.cmd(ID_STRETCH);
    f.AreaDrag(c.c1.x, c.c1.y, c.c2.x, c.c2.y);
    EXPECT_EQ(StretchFixture::ValueOf(f.s.selection.lists.circles, arc), c.value);
    EXPECT_EQ(f.step(), 2);
  }
}

// Whole lines in the range move by origin → target in one undo step.
TEST(StretchCommands, WholeLinesInTheRangeMoveInOneStep) {
  StretchFixture f;
  f.Line(20, 10, 40, 10);
  f.Line(20, 12, 40, 12);
  f.Line(200, 0, 300, 0);
  const cmdtest::Snapshot before = f.Snap();
  const int steps = f.doc.UndoStepCounter();
  f.cmd(ID_STRETCH);
  f.AreaDrag(10, 5, 50, 20);
  f.click(20, 10);
  EXPECT_EQ(f.step(), 3);
  EXPECT_EQ(f.prompt(), 526);
  f.click(25, 15);
  EXPECT_EQ(f.step(), 4);
  EXPECT_EQ(f.prompt(), 524);
  EXPECT_TRUE(f.HasLine({25, 15}, {45, 15}));
  EXPECT_TRUE(f.HasLine({25, 17}, {45, 17}));
  EXPECT_TRUE(f.HasLine({200, 0}, {300, 0}));
  EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1);
  f.end();
  f.doc.UndoStep(false);
  EXPECT_EQ(f.Snap(), before);
}

// A target on the origin does nothing and keeps asking for the target.
TEST(StretchCommands, TargetOnTheOriginDoesNothing) {
  StretchFixture f;
  f.Line(20, 10, 40, 10);
  const cmdtest::Snapshot before = f.Snap();
  f.cmd(ID_STRETCH);
  f.AreaDrag(10, 5, 50, 20);
  f.click(20, 10);
  f.click(20.0005, 10);
  EXPECT_EQ(f.step(), 3);
  EXPECT_EQ(f.Snap(), before);
}

// Stepping back after a stretch restores the entities and the range with
// its partial marks, with the origin marked, ready for another target.
TEST(StretchCommands, BackAfterAStretchRestoresEntitiesAndRange) {
  StretchFixture f;
  const int a = f.Line(100, 100, 200, 100);
  f.Line(120, 110, 140, 110);
  const cmdtest::Snapshot before = f.Snap();
  f.cmd(ID_STRETCH);
  f.AreaDrag(90, 95, 150, 120);
  f.click(100, 100);
  f.click(105, 105);
  ASSERT_EQ(f.step(), 4);
  ASSERT_NE(f.Snap(), before);
  f.back();
  EXPECT_EQ(f.step(), 3);
  EXPECT_EQ(f.prompt(), 526);
  EXPECT_EQ(f.Snap(), before);
  const PickLists& l = f.s.selection.lists;
  EXPECT_EQ(StretchFixture::ValueOf(l.lines, a), FIG_LINE + 1);
  EXPECT_EQ(StretchFixture::ValueOf(l.lines, 1), FIG_LINE);
  ASSERT_EQ(l.marks.size(), 1u);
  EXPECT_EQ(l.marks[0].pt.x, 100);
  EXPECT_EQ(l.marks[0].pt.y, 100);
  EXPECT_EQ(f.engine.nStretchStage, kStretchRange);
  // Another target stretches again from the same origin.
  f.click(100, 107);
  EXPECT_EQ(f.step(), 4);
  EXPECT_TRUE(f.HasLine({120, 117}, {140, 117}));
}

// Stepping back in the middle: the origin, then the range, go.
TEST(StretchCommands, BackBeforeTheTargetDropsOriginThenSelection) {
  StretchFixture f;
  f.Line(20, 10, 40, 10);
  f.cmd(ID_STRETCH);
  f.AreaDrag(10, 5, 50, 20);
  f.click(20, 10);
  ASSERT_EQ(f.step(), 3);
  f.back();
  EXPECT_EQ(f.step(), 2);
  EXPECT_TRUE(f.s.selection.lists.marks.empty());
  EXPECT_TRUE(f.s.selection.lists.HasPickedEntities());
  f.back();
  EXPECT_EQ(f.step(), 1);
  EXPECT_FALSE(f.s.selection.lists.HasPickedEntities());
}

// A single picked line is stretched from its end farther from the click to
// the clicked point, whatever its direction; one undo step.
TEST(StretchCommands, SinglePickedLineRunsFromItsFarEndToTheClick) {
  struct Case {
    tagBLINE line;
    tagBPOINT pick;
    tagBPOINT fixed;
  };
  const Case cases[] = {
      {{{0, 0}, {100, 0}}, {90, 0}, {0, 0}},
      {{{0, 0}, {100, 0}}, {10, 0}, {100, 0}},
      {{{100, 0}, {0, 0}}, {90, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    StretchFixture f;
    f.Line(c.line.p1.x, c.line.p1.y, c.line.p2.x, c.line.p2.y);
    const cmdtest::Snapshot before = f.Snap();
    f.cmd(ID_STRETCH);
    f.click(c.pick.x, c.pick.y);
    ASSERT_EQ(f.step(), 5);
    EXPECT_EQ(f.prompt(), 526);
    f.click(50, 50);
    EXPECT_EQ(f.step(), 1);
    ASSERT_EQ(f.LiveLines().size(), 1u);
    EXPECT_TRUE(f.HasLine(c.fixed, {50, 50}));
    EXPECT_FALSE(f.s.selection.lists.HasPickedEntities());
    f.back();
    EXPECT_EQ(f.Snap(), before);
  }
}

// A polyline's segment that is the only pick is stretched as the free line
// it becomes: the polyline falls apart into its segments in the same step.
TEST(StretchCommands, ASegmentPickedAloneTakesItsPolylineApart) {
  StretchFixture f;
  tagFIGPOLY rec;
  f.doc.FillFigHead(&rec.head);
  rec.head.state = 1;
  rec.firstSegment = -1;
  const tagBPOINT pts[] = {{0, 0}, {100, 0}, {100, 100}};
  const int p = f.doc.AppendPolyline(3, &rec, pts);
  ASSERT_TRUE(f.doc.ExplodePolyline(p));
  std::vector<int> segments;
  DocLines(f.doc).ForEachSegmentOf(p, [&](const LineView& l) { segments.push_back(l.index); });
  ASSERT_EQ(segments.size(), 2u);
  const cmdtest::Snapshot before = f.Snap();
  f.cmd(ID_STRETCH);
  // A click on a segment does not pick it: the pick is made here and the
  // step is run as a click on it runs it.
  f.s.selection.lists.PickEntityAt(FIG_LINE, segments[0]);
  f.engine.State().clickPoint = {10, 0};
  f.engine.RunStep(StepId::Stretch, kEventPoint);
  ASSERT_EQ(f.step(), 5);
  f.click(50, 50);
  EXPECT_EQ(f.step(), 1);
  EXPECT_LT(f.doc.m_Polylines[p].head.state, 0);
  cmdtest::ExpectLines(f.LiveLines(), {{100, 0, 50, 50}, {100, 0, 100, 100}}, "stretched");
  f.back();
  EXPECT_EQ(f.Snap(), before);
}

// Two picked entities are no single line: the pick is dropped.
TEST(StretchCommands, SinglePickOfAnArcIsDropped) {
  StretchFixture f;
  f.Arc(0, 0, 10, 0, 90);
  f.cmd(ID_STRETCH);
  f.click(10, 0);
  EXPECT_EQ(f.step(), 1);
  EXPECT_FALSE(f.s.selection.lists.HasPickedEntities());
}

// "座標" makes 引伸ばし the relative stretch.
TEST(StretchCommands, CoordinateCheckRunsTheRelativeStretch) {
  StretchFixture f;
  f.opts.bStretchCoord = 1;
  f.cmd(ID_STRETCH);
  EXPECT_EQ(f.engine.nCommand, ID_RELATIVE_STRETCH);
  EXPECT_EQ(f.prompt(), 527);
}

// The relative stretch moves a range by the bar's offsets, and a single
// line's nearer end; offsets of 0 do nothing.
TEST(StretchCommands, RelativeStretchMovesByTheOffsets) {
  {
    StretchFixture f;
    f.Line(20, 10, 40, 10);
    f.opts.relativePair[0] = 10;
    f.opts.relativePair[1] = -5;
    const int steps = f.doc.UndoStepCounter();
    f.cmd(ID_RELATIVE_STRETCH);
    f.AreaDrag(10, 5, 50, 20);
    EXPECT_TRUE(f.HasLine({30, 5}, {50, 5}));
    EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1);
    EXPECT_EQ(f.prompt(), 527);
    EXPECT_EQ(f.engine.nStretchStage, kStretchNoRange);
    EXPECT_EQ(f.opts.prevRelativePair[0], 10);
  }
  {
    StretchFixture f;
    f.Line(0, 0, 100, 0);
    f.opts.relativePair[0] = 0;
    f.opts.relativePair[1] = 20;
    f.cmd(ID_RELATIVE_STRETCH);
    f.click(90, 0);
    ASSERT_EQ(f.LiveLines().size(), 1u);
    EXPECT_TRUE(f.HasLine({0, 0}, {100, 20}));
    f.back();
    EXPECT_TRUE(f.HasLine({0, 0}, {100, 0}));
  }
  {
    StretchFixture f;
    f.Line(20, 10, 40, 10);
    const cmdtest::Snapshot before = f.Snap();
    f.cmd(ID_RELATIVE_STRETCH);
    f.AreaDrag(10, 5, 50, 20);
    EXPECT_EQ(f.Snap(), before);
  }
}

// The partial moves are the transform engine's (enable with its partial
// selection handling).
// A range over one end of a line and the whole of another: that end moves,
// the other line moves whole.
TEST(StretchCommands, InsideEndMovesAndWholeLineMoves) {
  StretchFixture f;
  f.Line(100, 100, 200, 100);
  f.Line(120, 110, 140, 110);
  f.cmd(ID_STRETCH);
  f.AreaDrag(90, 95, 150, 120);
  f.click(100, 100);
  f.click(105, 105);
  EXPECT_TRUE(f.HasLine({105, 105}, {200, 100}));
  EXPECT_TRUE(f.HasLine({125, 115}, {145, 115}));
  EXPECT_EQ(f.LiveLines().size(), 2u);
}

// An arc with only its start in the range keeps its centre; its radius is
// the distance to the moved start, its end stays.
TEST(StretchCommands, ArcWithItsStartInsideKeepsItsCentre) {
  StretchFixture f;
  f.Arc(100, 100, 10, 0, 90);
  f.cmd(ID_STRETCH);
  f.AreaDrag(105, 95, 115, 105);
  f.click(110, 100);
  f.click(110, 90);
  const std::vector<tagBCIRC> arcs = f.LiveCircles();
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_NEAR(arcs[0].cx, 100, 1e-9);
  EXPECT_NEAR(arcs[0].cy, 100, 1e-9);
  EXPECT_NEAR(arcs[0].r, std::hypot(10, 10), 1e-9);
  EXPECT_NEAR(arcs[0].start, 315, 1e-9);
  EXPECT_NEAR(arcs[0].sweep, 135, 1e-9);
}

// Stepping back restores the partial marks: the next target moves the
// inside end from the same origin.
TEST(StretchCommands, BackThenAnotherTargetStretchesTheEndAgain) {
  StretchFixture f;
  f.Line(100, 100, 200, 100);
  f.cmd(ID_STRETCH);
  f.AreaDrag(90, 95, 150, 120);
  f.click(100, 100);
  f.click(105, 105);
  f.back();
  f.click(100, 109);
  EXPECT_TRUE(f.HasLine({100, 109}, {200, 100}));
  EXPECT_EQ(f.LiveLines().size(), 1u);
}

}  // namespace
}  // namespace tv
