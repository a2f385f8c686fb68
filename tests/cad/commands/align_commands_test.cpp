// Figure alignment: the position offsets, the width and height scalings,
// the command on groups and parts; figure memory's dependence on the copy
// file's writer.
#include "cad/commands/align_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "cad/engine/option_readback.h"
#include "cad/res/command_router.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv {
namespace {

using cmdtest::CommandFixture;

tagBPOINT Apply(const tagGEOMATRIX& m, tagBPOINT p) {
  GeoMatrixApply(&m, &p);
  return p;
}

// Each method lines its edge or centre up with the reference's; the other
// coordinate stays.
TEST(AlignOffset, EachMethodMeetsTheReferenceEdgeOrCentre) {
  const AlignBox r{0, 0, 10, 20};
  const AlignBox b{5, 3, 9, 7};
  struct Case {
    int method;
    double dx, dy;
  };
  const Case cases[] = {
      {0, 0, 13},  // 上揃え: tops meet
      {1, -5, 0},  // 左揃え: left edges meet
      {2, 0, -3},  // 下揃え
      {3, 1, 0},  // 右揃え
      {4, -2, 0},  // 縦中央揃え: centres in x
      {5, 0, 5},  // 横中央揃え: centres in y
      {6, 0, 0},
  };
  for (const Case& c : cases) {
    const tagBPOINT v = AlignOffset(r, b, c.method);
    EXPECT_EQ(v.x, c.dx) << c.method;
    EXPECT_EQ(v.y, c.dy) << c.method;
  }
  OptionValues options;
  options.nFigureAlign = 1;
  EXPECT_EQ(AlignOffset(r, b, options).x, -5);
}

// Width and height alignment scale about the box's own centre; a box
// without width (height) cannot be scaled and is skipped, as is a box that
// already matches.
TEST(AlignTransform, ScalesAboutTheBoxCentreOrSkips) {
  const AlignBox ref{100, 100, 110, 140};
  struct Case {
    int mode;
    AlignBox box;
    bool done;
    tagBPOINT from, to;
  };
  const Case cases[] = {
      {1, {0, 0, 20, 5}, true, {0, 0}, {5, 0}},
      {1, {0, 0, 20, 5}, true, {20, 5}, {15, 5}},
      {2, {0, 0, 20, 10}, true, {0, 0}, {0, -15}},
      {2, {0, 0, 20, 10}, true, {20, 10}, {20, 25}},
      {1, {3, 0, 3, 5}, false, {}, {}},
      {2, {0, 4, 20, 4}, false, {}, {}},
      {1, {0, 0, 10, 5}, false, {}, {}},
      {0, {100, 100, 107, 140}, false, {}, {}},
      {0, {0, 0, 10, 40}, true, {0, 0}, {0, 100}},
  };
  for (const Case& c : cases) {
    tagGEOMATRIX m;
    ASSERT_EQ(AlignTransform(c.mode, 0, ref, c.box, &m), c.done) << c.mode;
    if (!c.done) continue;
    const tagBPOINT p = Apply(m, c.from);
    EXPECT_NEAR(p.x, c.to.x, 1e-12);
    EXPECT_NEAR(p.y, c.to.y, 1e-12);
  }
}

struct AlignFixture : CommandFixture {
  AlignCommands& align = *s.alignCommands;
  AlignFixture() {
    Reset();
    Route(align);
  }
  ~AlignFixture() { Reset(); }
  void Reset() {
    opts.nAlignMode = 0;
    opts.nFigureAlign = 0;
    opts.nFigureMemoryKind = 0;
  }
  // A group of lines; its number.
  int Group(std::initializer_list<tagBLINE> lines) {
    const int g = doc.NewGroup();
    for (const tagBLINE& l : lines) doc.AppendLineGeom(&l, g);
    return g;
  }
  int Part(std::initializer_list<tagBLINE> lines) {
    const int p = doc.NewPart();
    for (const tagBLINE& l : lines) doc.AppendLineGeom(&l, -p);
    return -p;
  }
  // An area over the three aligned figures of the undo-step case.
  void AreaDragAll(double x0 = -5, double y0 = -5, double x1 = 55, double y1 = 10) {
    engine.State().dragMode = 27;
    h.drag(x0, y0, x1, y1);
  }
  // The box of the live lines of a link.
  AlignBox BoxOf(int link) {
    AlignBox b{1e300, 1e300, -1e300, -1e300};
    for (int i = 0; i < doc.m_Lines.Count(); ++i) {
      const tagFIGLINE& l = doc.m_Lines[i];
      if (l.head.state < 0 || l.head.link != link) continue;
      for (const tagBPOINT& p : {l.line.p1, l.line.p2}) {
        b.xmin = std::min(b.xmin, p.x);
        b.ymin = std::min(b.ymin, p.y);
        b.xmax = std::max(b.xmax, p.x);
        b.ymax = std::max(b.ymax, p.y);
      }
    }
    return b;
  }
};

// 左揃え moves the picked group so that its left edge meets the reference's;
// the reference stays; one undo step takes it back.
TEST(AlignCommands, LeftAlignMeetsTheReferenceLeftEdge) {
  AlignFixture f;
  const int g = f.Group({{{30, 0}, {50, 0}}, {{30, 0}, {30, 10}}});
  const int ref = f.Group({{{5, 40}, {25, 40}}, {{5, 40}, {5, 60}}});
  f.opts.nFigureAlign = 1;
  const cmdtest::Snapshot before = f.Snap();
  const int steps = f.doc.UndoStepCounter();
  f.cmd(ID_ALIGN_FIGURES);
  EXPECT_EQ(f.prompt(), 756);
  f.click(40, 0);
  ASSERT_EQ(f.step(), 2);
  EXPECT_EQ(f.prompt(), 757);
  f.click(15, 40);
  EXPECT_EQ(f.step(), 1);
  const AlignBox b = f.BoxOf(g);
  EXPECT_DOUBLE_EQ(b.xmin, 5);
  EXPECT_DOUBLE_EQ(b.xmax, 25);
  EXPECT_DOUBLE_EQ(b.ymin, 0);
  EXPECT_DOUBLE_EQ(f.BoxOf(ref).xmin, 5);
  EXPECT_DOUBLE_EQ(f.BoxOf(ref).ymin, 40);
  EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1);
  EXPECT_FALSE(f.s.selection.lists.HasPickedEntities());
  f.back();
  EXPECT_EQ(f.BoxOf(g).xmin, 30);
  EXPECT_EQ(f.Snap().lines, before.lines);
}

// 幅揃え halves a group twice as wide as the reference about its own box
// centre and keeps its height.
TEST(AlignCommands, WidthAlignHalvesATwiceWideGroupAboutItsCentre) {
  AlignFixture f;
  const int g = f.Group({{{0, 0}, {20, 0}}, {{0, 0}, {0, 5}}});
  f.Group({{{100, 100}, {110, 100}}, {{100, 100}, {100, 130}}});
  f.opts.nAlignMode = 1;
  f.cmd(ID_ALIGN_FIGURES);
  f.click(10, 0);
  ASSERT_EQ(f.step(), 2);
  f.click(105, 100);
  const AlignBox b = f.BoxOf(g);
  EXPECT_DOUBLE_EQ(b.xmin, 5);
  EXPECT_DOUBLE_EQ(b.xmax, 15);
  EXPECT_DOUBLE_EQ(b.ymin, 0);
  EXPECT_DOUBLE_EQ(b.ymax, 5);
}

// A group without width (height) is skipped by width (height) alignment:
// nothing changes, no undo step.
TEST(AlignCommands, WidthOrHeightAlignSkipsAFlatGroup) {
  struct Case {
    int mode;
    tagBLINE line;
    tagBPOINT pick;
  };
  const Case cases[] = {
      {1, {{3, 0}, {3, 10}}, {3, 5}},
      {2, {{0, 4}, {10, 4}}, {5, 4}},
  };
  for (const Case& c : cases) {
    AlignFixture f;
    f.Group({c.line});
    f.Group({{{100, 100}, {110, 100}}, {{100, 100}, {100, 130}}});
    f.opts.nAlignMode = c.mode;
    const cmdtest::Snapshot before = f.Snap();
    const int steps = f.doc.UndoStepCounter();
    f.cmd(ID_ALIGN_FIGURES);
    f.click(c.pick.x, c.pick.y);
    ASSERT_EQ(f.step(), 2);
    f.click(105, 100);
    EXPECT_EQ(f.step(), 1);
    EXPECT_EQ(f.Snap().lines, before.lines);
    EXPECT_EQ(f.doc.UndoStepCounter(), steps);
  }
}

// A range picks the groups inside it in every mode.
TEST(AlignCommands, RangePicksGroupsInEveryMode) {
  for (int mode : {0, 1, 2}) {
    AlignFixture f;
    f.Group({{{100, 100}, {110, 100}}, {{100, 100}, {100, 105}}});
    f.opts.nAlignMode = mode;
    f.cmd(ID_ALIGN_FIGURES);
    f.AreaDragAll(90, 90, 120, 120);
    EXPECT_EQ(f.s.selection.lists.CountLive(), 2) << mode;
    EXPECT_EQ(f.step(), 2) << mode;
  }
}

// Width alignment takes groups only: a part inside the range is not picked
// and stays; the group is aligned.
TEST(AlignCommands, WidthAlignmentLeavesPartsInTheRange) {
  AlignFixture f;
  const int g = f.Group({{{100, 100}, {120, 100}}, {{100, 100}, {100, 105}}});
  const int p = f.Part({{{130, 100}, {150, 100}}});
  f.Group({{{200, 200}, {210, 200}}, {{200, 200}, {200, 230}}});
  f.opts.nAlignMode = 1;
  f.cmd(ID_ALIGN_FIGURES);
  f.AreaDragAll(90, 90, 160, 120);
  ASSERT_EQ(f.step(), 2);
  f.click(205, 200);
  EXPECT_EQ(f.step(), 1);
  EXPECT_EQ(std::count(f.h.host.warnings.begin(), f.h.host.warnings.end(), 566), 0);
  EXPECT_DOUBLE_EQ(f.BoxOf(g).xmax - f.BoxOf(g).xmin, 10);
  EXPECT_DOUBLE_EQ(f.BoxOf(p).xmin, 130);
  EXPECT_FALSE(f.s.selection.lists.HasPickedEntities());
}

// A reference outside any group or part does nothing; the step stays.
TEST(AlignCommands, FreeReferenceDoesNothing) {
  AlignFixture f;
  f.Group({{{30, 0}, {50, 0}}});
  f.Line(0, 50, 10, 50);
  f.opts.nFigureAlign = 1;
  const cmdtest::Snapshot before = f.Snap();
  f.cmd(ID_ALIGN_FIGURES);
  f.click(40, 0);
  ASSERT_EQ(f.step(), 2);
  f.click(5, 50);
  EXPECT_EQ(f.step(), 2);
  EXPECT_EQ(f.Snap().lines, before.lines);
  f.back();
  EXPECT_EQ(f.step(), 1);
  EXPECT_FALSE(f.s.selection.lists.HasPickedEntities());
}

// Width alignment takes groups only: the pick mask leaves parts out.
TEST(AlignCommands, PickKindsFollowTheMode) {
  for (int mode : {0, 1, 2}) {
    AlignFixture f;
    f.opts.nAlignMode = mode;
    f.cmd(ID_ALIGN_FIGURES);
    EXPECT_EQ(f.engine.pickFilter.mask, mode == 0 ? (FIG_GROUP | FIG_PART) : FIG_GROUP);
  }
}

// Without the copy file's writer the figure-memory commands are disabled
// and do not start.
TEST(FigureMemory, DisabledWithoutTheCopyFileWriter) {
  AlignFixture f;
  for (int id : {ID_FIGURE_MEMORY, ID_RECT_FIGURE_MEMORY}) {
    CmdUI ui;
    ui.id = static_cast<unsigned>(id);
    ui.enabled = true;
    f.s.docCommands.Update(ui);
    EXPECT_FALSE(ui.enabled) << id;
    f.cmd(id);
    EXPECT_NE(f.engine.nCommand, id);
  }
}

// With a writer: a selection already made asks only for the origin, which
// goes to the writer, and the command ends.
TEST(FigureMemory, HeldSelectionAsksOnlyForTheOrigin) {
  AlignFixture f;
  std::vector<tagBPOINT> written;
  f.align.Hooks().writeCopyFile = [&](const tagBPOINT& o) {
    written.push_back(o);
    return true;
  };
  f.Line(0, 0, 10, 0);
  f.click(5, 0);
  ASSERT_TRUE(f.s.selection.lists.HasPickedEntities());
  f.cmd(ID_FIGURE_MEMORY);
  EXPECT_TRUE(written.empty());
  EXPECT_EQ(f.step(), 2);
  EXPECT_EQ(f.prompt(), 668);
  f.click(101, 102);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].x, 101);
  EXPECT_EQ(written[0].y, 102);
  EXPECT_NE(f.engine.nCommand, ID_FIGURE_MEMORY);
}

// "矩形" chosen: without a selection 図形記憶 runs as 矩形図形記憶; with one it
// stays figure memory and the choice returns to "図形".
TEST(FigureMemory, RectangleChoiceWithoutASelectionRunsTheRectangleForm) {
  for (bool held : {false, true}) {
    AlignFixture f;
    f.align.Hooks().writeCopyFile = [](const tagBPOINT&) { return true; };
    f.opts.nFigureMemoryKind = 1;
    f.Line(100, 100, 110, 100);
    if (held) f.click(105, 100);
    f.cmd(ID_FIGURE_MEMORY);
    EXPECT_EQ(f.engine.nCommand, held ? ID_FIGURE_MEMORY : ID_RECT_FIGURE_MEMORY);
    EXPECT_EQ(f.prompt(), held ? 668 : 854);
    EXPECT_EQ(f.opts.nFigureMemoryKind, held ? 0 : 1);
  }
}

// 矩形図形記憶: two corners pick what lies inside, then the origin is written.
TEST(FigureMemory, RectangleFormWritesWhatLiesInside) {
  AlignFixture f;
  std::vector<tagBPOINT> written;
  int picked = 0;
  f.align.Hooks().writeCopyFile = [&](const tagBPOINT& o) {
    written.push_back(o);
    picked = f.s.selection.lists.CountLive();
    return true;
  };
  f.Line(100, 100, 110, 100);
  f.Line(100, 200, 110, 200);
  f.cmd(ID_RECT_FIGURE_MEMORY);
  f.click(90, 90);
  EXPECT_EQ(f.step(), 2);
  EXPECT_EQ(f.h.dragMode(), 27);
  f.engine.State().dragMode = 27;
  f.h.drag(90, 90, 120, 120);
  ASSERT_EQ(f.step(), 3);
  EXPECT_EQ(f.prompt(), 668);
  f.click(150, 150);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].x, 150);
  EXPECT_EQ(picked, 1);
}

// 上揃え of two groups and a part is one undo step (enable with the
// transform engine's link-filtered moves that keep the picks).
TEST(AlignCommands, TopAlignOfTwoGroupsAndAPartIsOneUndoStep) {
  AlignFixture f;
  const int g1 = f.Group({{{0, 0}, {10, 0}}, {{0, 0}, {0, 5}}});
  const int g2 = f.Group({{{20, 0}, {30, 0}}, {{20, 0}, {20, 8}}});
  const int p = f.Part({{{40, 0}, {50, 0}}, {{40, 0}, {40, 3}}});
  f.Group({{{0, 50}, {10, 50}}, {{0, 50}, {0, 60}}});
  const cmdtest::Snapshot before = f.Snap();
  const int steps = f.doc.UndoStepCounter();
  f.cmd(ID_ALIGN_FIGURES);
  f.AreaDragAll();
  ASSERT_EQ(f.step(), 2);
  f.click(5, 50);
  EXPECT_DOUBLE_EQ(f.BoxOf(g1).ymax, 60);
  EXPECT_DOUBLE_EQ(f.BoxOf(g2).ymax, 60);
  EXPECT_DOUBLE_EQ(f.BoxOf(p).ymax, 60);
  EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1);
  f.back();
  EXPECT_EQ(f.Snap().lines, before.lines);
}

}  // namespace
}  // namespace tv
