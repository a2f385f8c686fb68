// The undo log's change notices turned into redraws and pick-list updates
// (UndoViewSync, as the harness and the drawing view connect it), and the
// undo step a step routine's records form.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "cad/engine/undo_view_sync.h"
#include "cad/model/record_ops.h"
#include "tests/cad/engine/harness/engine_harness.h"

using namespace tv;

namespace {

// What the view was asked to draw.
struct ViewPainter : IFigPainter {
  // Kind, index and whether the figure is drawn (true) or erased (false), in call order, so the
  // tests can check the sequence as well.
  std::vector<std::tuple<int, int, bool>> drawn;
  std::vector<int> overSegments;
  int redraws = 0;
  void DrawEntityAt(CDrawDoc&, int kind, int index, bool bDraw) override {
    drawn.emplace_back(kind, index, bDraw);
  }
  void DrawPolylineOverSegments(CDrawDoc&, int index) override { overSegments.push_back(index); }
  void RedrawAll(CDrawDoc&) override { ++redraws; }
};

// Adds the line without an undo record, so nothing is drawn until a test logs a change for the
// returned index.
int AddLine(CDrawDoc& d, double x) {
  tagBLINE l{{x, 0}, {x + 1, 1}};
  return d.AppendLineGeom(&l, 0);
}

struct Fixture {
  harness::EngineHarness h;
  ViewPainter painter;
  Fixture() { h.doc.SetPainter(&painter); }
  // The painter is declared after the harness and so destroyed first; without this the document
  // would keep a pointer to a dead object.
  ~Fixture() { h.doc.SetPainter(nullptr); }
};

}  // namespace

TEST(UndoViewSync, LoggedAndReplayedChangesAreDrawnAndPicked) {
  Fixture f;
  CDrawDoc& d = f.h.doc;
  int a = AddLine(d, 0);
  int b = AddLine(d, 5);
  // One call reports two changes, the old line erased and then the new one drawn; undo below
  // expects the same pair with the roles swapped.
  d.RecordLineReplace(a, b);
  using Draw = std::tuple<int, int, bool>;
  EXPECT_EQ(f.painter.drawn, (std::vector<Draw>{{FIG_LINE, a, false}, {FIG_LINE, b, true}}));
  f.painter.drawn.clear();
  d.UndoStep(true);
  EXPECT_EQ(f.painter.drawn, (std::vector<Draw>{{FIG_LINE, b, false}, {FIG_LINE, a, true}}));
  // The line brought back is picked again; the one taken away is not.
  EXPECT_EQ(f.h.picks.picked, (std::vector<std::pair<int, int>>{{FIG_LINE, a}}));
  f.painter.drawn.clear();
  f.h.picks.picked.clear();
  d.OnEditRedo();
  EXPECT_EQ(f.painter.drawn, (std::vector<Draw>{{FIG_LINE, a, false}, {FIG_LINE, b, true}}));
  EXPECT_TRUE(f.h.picks.picked.empty());
}

TEST(UndoViewSync, TextWhoseFormatWasDeletedIsDrawnAndPickedAgain) {
  // The text comes back with format 0 instead of being lost.
  Fixture f;
  CDrawDoc& d = f.h.doc;
  tagTEXTFORMAT fmt;
  const int own = d.AppendTextFormat(&fmt);
  tagBPOINT pos{0, 0};
  int t = d.AppendTextAt(own, "A", 0, 0, &pos);
  int l = AddLine(d, 0);
  {
    // The guard makes one step of both records, so a single undo brings both figures back. Its
    // block ends before the undo because the step must be closed by then.
    UndoStepGuard step(d);
    d.RecordTextChange(UNDO_DELETED, t);
    d.RecordLineChange(UNDO_DELETED, l);
  }
  // Deleted only after the text's deletion was logged, so the undo finds a text whose format no
  // longer exists.
  d.DeleteTextFormat(own);
  f.painter.drawn.clear();
  d.UndoStep(true);
  using Draw = std::tuple<int, int, bool>;
  // The records of a step are undone last first, so the line logged second comes back before the
  // text.
  EXPECT_EQ(f.painter.drawn, (std::vector<Draw>{{FIG_LINE, l, true}, {FIG_TEXT, t, true}}));
  EXPECT_EQ(f.h.picks.picked, (std::vector<std::pair<int, int>>{{FIG_LINE, l}, {FIG_TEXT, t}}));
  EXPECT_EQ(d.m_Texts[t].attr.format, 0);
}

TEST(UndoViewSync, HatchOrderRedrawsEverything) {
  Fixture f;
  CDrawDoc& d = f.h.doc;
  for (int i = 0; i < 3; ++i) {
    tagBPOINT sq[3] = {{double(i), 0}, {i + 1.0, 0}, {double(i), 1}};
    d.AppendSolidFillPolygon(sq, 3, nullptr);
  }
  d.HatchSwapNext(0);
  // Swapping and logging are separate calls here, and neither redraws; only the replay does. The
  // order decides which hatch covers which, so the whole view is redrawn instead of one figure.
  d.AddUndoRecord(FIG_HATCH, 0, UNDO_HATCH_FORWARD);
  EXPECT_EQ(f.painter.redraws, 0);
  d.UndoStep(false);
  EXPECT_EQ(f.painter.redraws, 1);
  d.OnEditRedo();
  EXPECT_EQ(f.painter.redraws, 2);
}

TEST(UndoViewSync, PolylineSplitDrawsThePolylineOrItsSegments) {
  Fixture f;
  CDrawDoc& d = f.h.doc;
  tagBPOINT pts[3] = {{0, 0}, {1, 0}, {1, 1}};
  int p = d.AppendPolyline(3, nullptr, pts);
  // The open polyline has three vertices, so two segment lines are added; in the empty document
  // they get the indices 0 and 1, which the redo check below uses.
  d.ExplodePolyline(p);
  // State -1 marks the polyline as deleted, so the logged split matches what the document holds:
  // the segments live, the polyline gone.
  d.SetPolylineState(p, -1);
  d.AddUndoRecord(FIG_POLYLINE, p, UNDO_POLYLINE_SPLIT);
  d.UndoStep(true);
  EXPECT_EQ(f.painter.overSegments, (std::vector<int>{p}));
  EXPECT_EQ(f.h.picks.picked, (std::vector<std::pair<int, int>>{{FIG_POLYLINE, p}}));
  f.painter.drawn.clear();
  d.OnEditRedo();
  using Draw = std::tuple<int, int, bool>;
  ASSERT_EQ(f.painter.drawn.size(), 3u);  // the polyline erased, its two segment lines drawn
  EXPECT_EQ(f.painter.drawn[0], Draw(FIG_POLYLINE, p, false));
  EXPECT_EQ(f.painter.drawn[1], Draw(FIG_LINE, 0, true));
  EXPECT_EQ(f.painter.drawn[2], Draw(FIG_LINE, 1, true));
}

TEST(UndoViewSync, AStepRoutineLogsOneStepEvenWhenItThrows) {
  Fixture f;
  CDrawDoc& d = f.h.doc;
  int a = AddLine(d, 0);
  int b = AddLine(d, 1);
  int c = AddLine(d, 2);
  f.h.engine.Steps().Set(StepId::TwoPointLine, [&](CommandEngine& e, int) {
    e.Doc().RecordLineChange(UNDO_DELETED, a);
    // A replace writes two records, one for each line, so with the deletion before it the log
    // holds three.
    e.Doc().RecordLineReplace(b, c);
    throw std::runtime_error("step failed");
  });
  // The exception has to reach the caller, yet the step must be closed on the way out; otherwise
  // later records would join this one.
  EXPECT_THROW(f.h.engine.RunStep(StepId::TwoPointLine, 0), std::runtime_error);
  EXPECT_FALSE(d.UndoStepOpen());
  EXPECT_EQ(d.UndoStepCounter(), 1);
  ASSERT_EQ(d.UndoLog().size(), 3u);
  EXPECT_EQ(d.UndoLog()[2].step, 1);
  f.painter.drawn.clear();
  // One undo reverts the whole step: a and b are live again (state 1), c is taken away (-1), and
  // the counter returns to 0.
  d.UndoStep(false);
  EXPECT_EQ(d.m_Lines[a].head.state, 1);
  EXPECT_EQ(d.m_Lines[b].head.state, 1);
  EXPECT_EQ(d.m_Lines[c].head.state, -1);
  EXPECT_EQ(f.painter.drawn.size(), 3u);
  EXPECT_EQ(d.UndoStepCounter(), 0);
}

TEST(UndoViewSync, DisconnectsWhenDestroyed) {
  // A bare document is used because the harness connects a UndoViewSync of its own, which would
  // still draw.
  CDrawDoc d;
  {
    UndoViewSync sync(d);
    EXPECT_EQ(&d.UndoObserver(), &sync);
  }
  ViewPainter painter;
  d.SetPainter(&painter);
  int l = AddLine(d, 0);
  d.RecordLineChange(UNDO_ADDED, l);
  EXPECT_TRUE(painter.drawn.empty());  // nobody turns notices into drawing
  d.SetPainter(nullptr);
}
