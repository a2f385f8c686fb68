// Delete, delete all and the cut by a rectangle, driven through the engine:
// the interrupted command taking over again, the step back, a selection
// deleted at once, every entity kind, the inside cut of lines, polylines,
// circles, ellipses and parts, the outside cut's guards, the undo steps,
// and the cut judged by shapely.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cad/commands/delete_commands.h"
#include "cad/engine/draw_context.h"
#include "cad/engine/pick_list.h"
#include "cad/engine/recording_device.h"
#include "cad/model/line_view.h"
#include "cad/model/record_ops.h"
#include "cad/res/command_router.h"
#include "cad/session/draw_session.h"
#include "tests/cad/commands/command_fixture.h"
#include "tests/cad/commands/python_judge.h"
#include "tests/support/test_support.h"

namespace tv::cmdtest {
namespace {

// Adds to the shared command fixture what the delete and cut tests need: ways to draw polylines,
// ellipses and linked lines, shorthands for a range drag and a two-corner cut, and readers that
// count or collect live records. A test draws through the helpers, drives the command by clicks,
// then compares the live records or a snapshot, often again after a step back or an undo.
struct DeleteFixture : CommandFixture {
  DeleteCommands& del = *s.deleteCommands;

  DeleteFixture() { Route(del); }

  int Polyline(const std::vector<tagBPOINT>& pts, int link) {
    tagFIGPOLY rec;
    doc.FillFigHeadLinked(&rec.head, link);
    rec.head.state = 1;
    // The record starts without segment lines. ExplodePolyline, called after the append, makes
    // them, so a test can later read firstSegment as the index of a real line.
    rec.firstSegment = -1;
    const int p = doc.AppendPolyline(static_cast<int>(pts.size()), &rec, pts.data());
    doc.ExplodePolyline(p);
    return p;
  }
  int Ellipse(double cx, double cy, double a, double ratio) {
    tagFIGELLIPSE rec;
    doc.FillFigHeadLinked(&rec.head, 0);
    rec.head.state = 1;
    // Start 0 with sweep 360 makes the ellipse whole. The half axis along x is a, the one along y
    // is a * ratio, so 30 with ratio 0.5 reaches 15 up and down.
    rec.arc = {cx, cy, a, 0, 360};
    rec.ratio = ratio;
    return doc.AppendEllipse(&rec, true);
  }
  // The sign of the link tells the kind of bond: the tests pass a group's number as it is and a
  // part's number negated.
  int LinkedLine(double x1, double y1, double x2, double y2, int link) {
    const tagBLINE l{{x1, y1}, {x2, y2}};
    return doc.AppendLineGeom(&l, link);
  }
  // A range dragged while the command picks.
  void Range(double x0, double y0, double x1, double y1) {
    // The mode has to be in place before the drag starts, since the drag is what is handled under
    // it.
    engine.State().dragMode = 27;
    h.drag(x0, y0, x1, y1);
  }
  // Cuts at the rectangle of two corners, inside mode.
  void Cut(double x0, double y0, double x1, double y1) {
    // The first click sets one corner and the second one cuts. Afterwards the command is still
    // running at its first step, so a test can go on with another rectangle or a step back.
    cmd(ID_CUT_FIGURES);
    click(x0, y0);
    click(x1, y1);
  }
  // Keeps the link beside the geometry, for tests that check whether pieces stayed in their part
  // or group; LiveLines gives the bare lines.
  struct Live {
    tagBLINE line;
    int link;
    int owner;
  };
  std::vector<Live> Lines() {
    std::vector<Live> v;
    for (int i = 0; i < doc.m_Lines.Count(); ++i) {
      const tagFIGLINE& l = doc.m_Lines[i];
      // A record with a negative state is a deleted one that still has its place in the store, so
      // Count() alone would give too many.
      if (l.head.state >= 0) v.push_back({l.line, l.head.link, -1});
    }
    return v;
  }
  std::vector<tagFIGELLIPSE> Ellipses() {
    std::vector<tagFIGELLIPSE> v;
    for (int i = 0; i < doc.m_Ellipses.Count(); ++i)
      if (doc.m_Ellipses[i].head.state >= 0) v.push_back(doc.m_Ellipses[i]);
    return v;
  }
  int LiveCount(int kind) {
    int n = 0;
    auto count = [&](auto& store) {
      // The comparison adds 1 for a live record and 0 for a deleted one. The lambda is generic
      // because the stores hold different record types.
      for (int i = 0; i < store.Count(); ++i) n += store[i].head.state >= 0;
    };
    switch (kind) {
      case FIG_POLYLINE:
        count(doc.m_Polylines);
        break;
      case FIG_POINT:
        count(doc.m_Marks);
        break;
      case FIG_TEXT:
        count(doc.m_Texts);
        break;
      case FIG_CURVE:
        count(doc.m_Curves);
        break;
      default:
        // A kind without a case above gives 0, so an expectation of 0 proves something just for
        // polylines, points, texts and curves. Add a case before counting another kind.
        break;
    }
    return n;
  }
};

// The tolerance is inclusive and absolute, which suits coordinates of some hundreds of units.
bool Near(double a, double b, double tol = 1e-6) { return std::fabs(a - b) <= tol; }

// Direction does not count, since a cut may hand back a piece with its ends swapped:
// (0,50)-(100,50) equals (100,50)-(0,50). Both ends must match in the same order, so lines sharing
// one end stay different.
bool SameLine(const tagBLINE& a, const tagBLINE& b) {
  const bool fwd =
      Near(a.p1.x, b.p1.x) && Near(a.p1.y, b.p1.y) && Near(a.p2.x, b.p2.x) && Near(a.p2.y, b.p2.y);
  const bool rev =
      Near(a.p1.x, b.p2.x) && Near(a.p1.y, b.p2.y) && Near(a.p2.x, b.p1.x) && Near(a.p2.y, b.p1.y);
  return fwd || rev;
}

// ---- 図形削除 ------------------------------------------------------------------------------------

TEST(DeleteFigures, EnterWithNothingPickedEndsAndTheInterruptedCommandResumes) {
  DeleteFixture f;
  f.Line(0, 0, 100, 0);
  f.cmd(ID_TWO_POINT_LINE);
  f.click(10, 50);
  // Makes sure the line command already holds its first point, so that there is something to
  // interrupt.
  ASSERT_EQ(f.step(), 2);
  f.cmd(ID_DELETE_FIGURES);
  EXPECT_EQ(f.h.command(), ID_DELETE_FIGURES);
  EXPECT_EQ(f.prompt(), 587);
  EXPECT_TRUE(f.engine.State().deleteCursor);
  f.finish();
  EXPECT_EQ(f.h.command(), ID_TWO_POINT_LINE);
  // The interrupted command comes back at its first step: the point clicked at (10, 50) is dropped
  // and has to be given again.
  EXPECT_EQ(f.step(), 1);
  EXPECT_EQ(f.LiveLines().size(), 1u);
  // Started while idle it leaves the engine idle.
  f.end();
  f.cmd(ID_DELETE_FIGURES);
  f.finish();
  EXPECT_EQ(f.h.command(), 0);
}

TEST(DeleteFigures, EachPickIsOneStepAndTheStepBackBringsItBack) {
  DeleteFixture f;
  f.Line(0, 0, 100, 0);
  f.Line(0, 50, 100, 50);
  const Snapshot before = f.Snap();
  f.cmd(ID_DELETE_FIGURES);
  // The click lies half a unit beside the line, so it relies on the pick's reach and not on an
  // exact hit.
  f.click(50, 0.5);
  EXPECT_EQ(f.LiveLines().size(), 1u);
  f.click(50, 50.5);
  EXPECT_TRUE(f.LiveLines().empty());
  EXPECT_EQ(f.h.command(), ID_DELETE_FIGURES);
  f.back();
  ASSERT_EQ(f.LiveLines().size(), 1u);
  // Steps come back last first: the line at y = 50 was deleted second and returns first. The next
  // step back brings the line at y = 0 and with it the whole starting state.
  EXPECT_TRUE(SameLine(f.LiveLines()[0], {{0, 50}, {100, 50}}));
  f.back();
  EXPECT_EQ(f.Snap(), before);
  // A range is one step too.
  f.Range(-10, -10, 110, 60);
  EXPECT_TRUE(f.LiveLines().empty());
  f.back();
  EXPECT_EQ(f.Snap(), before);
}

TEST(DeleteFigures, EnterAfterAccumulatedPicksDeletesThemAndStays) {
  DeleteFixture f;
  f.Line(0, 0, 100, 0);
  f.Line(0, 50, 100, 50);
  f.cmd(ID_DELETE_FIGURES);
  // With continuous selection on, a click only adds to the picks. Both lines are therefore still
  // live after two clicks, and Enter does the deleting.
  f.engine.bContinuousSelection = true;
  f.click(50, 0.5);
  f.click(50, 50.5);
  EXPECT_EQ(f.LiveLines().size(), 2u);
  f.finish();
  EXPECT_TRUE(f.LiveLines().empty());
  // Enter with picks deletes and keeps the command running, unlike Enter with nothing picked,
  // which ends it.
  EXPECT_EQ(f.h.command(), ID_DELETE_FIGURES);
  f.engine.bContinuousSelection = false;
}

TEST(DeleteFigures, AHeldSelectionOfEveryKindGoesAtOnceInOneStep) {
  DeleteFixture f;
  const int line = f.Line(0, 0, 100, 0);
  const int poly = f.Polyline({{0, 10}, {50, 10}, {50, 40}}, 0);
  const int circle = f.Arc(200, 100, 20, 0, 360);
  const int ellipse = f.Ellipse(300, 100, 30, 0.5);
  const int point = f.h.AddPoint(10, 200);
  const int text = f.h.AddText(100, 200, "abc");
  f.Line(0, 250, 100, 250);  // not picked
  const Snapshot before = f.Snap();
  struct Pick {
    int kind, index;
  };
  for (const Pick p : {Pick{FIG_LINE, line}, Pick{FIG_POLYLINE, poly}, Pick{FIG_CIRCLE, circle},
                       Pick{FIG_ELLIPSE, ellipse}, Pick{FIG_POINT, point}, Pick{FIG_TEXT, text}})
    f.s.selection.SelectEntity(p.index, p.kind, -1, 1);
  // Taken after the picks, so the difference measured below belongs to the command alone.
  const int steps = f.doc.UndoStepCounter();
  f.cmd(ID_DELETE_FIGURES);
  // With a selection already held the command deletes without waiting for a click and is finished
  // at once, hence no running command.
  EXPECT_EQ(f.h.command(), 0);
  EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1);
  ASSERT_EQ(f.LiveLines().size(), 1u);  // the one not picked
  EXPECT_TRUE(f.LiveCircles().empty());
  EXPECT_TRUE(f.Ellipses().empty());
  EXPECT_EQ(f.LiveCount(FIG_POLYLINE), 0);
  EXPECT_EQ(f.LiveCount(FIG_POINT), 0);
  EXPECT_EQ(f.LiveCount(FIG_TEXT), 0);
  // The picks have to go together with the entities, or the selection would go on naming deleted
  // records.
  EXPECT_FALSE(f.s.selection.lists.HasPickedEntities());
  f.doc.UndoStep(false);
  EXPECT_EQ(f.Snap(), before);
  // Ellipses and texts are counted on their own besides the snapshot comparison, to show that
  // these kinds came back too.
  EXPECT_EQ(f.Ellipses().size(), 1u);
  EXPECT_EQ(f.LiveCount(FIG_TEXT), 1);
}

// The selection lists also hold entries that are no live picks. DeletePicked must pass over them,
// change nothing and open no undo step, since an empty step would make the user's next undo appear
// to do nothing.
TEST(DeleteFigures, DeletePickedLeavesWhatIsNoLivePick) {
  struct Case {
    const char* what;
    std::function<void(DeleteFixture&, int line, int poly)> pick;
  };
  const std::vector<Case> cases = {
      {"a command's mark naming a line",
       [](DeleteFixture& f, int line, int) {
         f.s.selection.lists.AddPickMark({50, 0}, line, FIG_LINE);
       }},
      {"a dotted line that is no entity",
       [](DeleteFixture& f, int, int) {
         f.s.selection.lists.AddPickedTempLine({{0, 0}, {100, 0}});
       }},
      {"a line picked off again",
       [](DeleteFixture& f, int line, int) {
         // The negated kind marks an entry taken off again, although it still carries the index of
         // a live line.
         f.s.selection.lists.AddPickedLine(-FIG_LINE, line, {{0, 0}, {100, 0}});
       }},
      {"a polyline's segment line",
       [](DeleteFixture& f, int, int poly) {
         // A segment line belongs to its polyline. Deleting it alone would leave the polyline with
         // a gap, so a pick naming just the segment must not remove it.
         const int seg = f.doc.m_Polylines[poly].firstSegment;
         f.s.selection.lists.AddPickedLine(FIG_LINE, seg, DocLines(f.doc).Line(seg));
       }},
  };
  for (const Case& c : cases) {
    // A new fixture for every case, so marks left in the selection by one case cannot reach the
    // next.
    DeleteFixture f;
    const int line = f.Line(0, 0, 100, 0);
    const int poly = f.Polyline({{0, 10}, {50, 10}, {50, 40}}, 0);
    const Snapshot before = f.Snap();
    const int steps = f.doc.UndoStepCounter();
    c.pick(f, line, poly);
    EXPECT_EQ(f.del.DeletePicked(1), 1) << c.what;
    EXPECT_EQ(f.Snap(), before) << c.what;
    EXPECT_EQ(f.doc.UndoStepCounter(), steps) << c.what;
  }
}

TEST(DeleteFigures, ShowsCheckedOnlyWhileRunning) {
  DeleteFixture f;
  EXPECT_FALSE(f.del.OnUpdateDeleteFigures());
  f.cmd(ID_DELETE_FIGURES);
  EXPECT_TRUE(f.del.OnUpdateDeleteFigures());
  // The command again stops it.
  f.cmd(ID_DELETE_FIGURES);
  EXPECT_EQ(f.h.command(), 0);
}

// ---- すべて削除 ----------------------------------------------------------------------------------

TEST(DeleteAll, AsksFirstAndEmptiesTheDrawingAndTheUndoLog) {
  DeleteFixture f;
  f.Line(0, 0, 100, 0);
  f.Arc(50, 50, 10, 0, 360);
  // Puts an entry into the undo log, so that the empty log expected at the end is the work of the
  // command.
  f.doc.RecordLineChange(UNDO_ADDED, f.Line(0, 20, 100, 20));
  const Snapshot before = f.Snap();
  f.h.host.messageBoxAnswers = {7};  // No
  f.cmd(kCmdDeleteAll);
  ASSERT_EQ(f.h.host.messageBoxes.size(), 1u);
  EXPECT_EQ(f.h.host.messageBoxes[0], f.doc.LoadString(588));
  // Answering No must leave the drawing as it was; the question comes before anything is deleted.
  EXPECT_EQ(f.Snap(), before);
  f.h.host.messageBoxAnswers = {6};  // Yes
  f.cmd(kCmdDeleteAll);
  EXPECT_TRUE(f.LiveLines().empty());
  EXPECT_TRUE(f.LiveCircles().empty());
  // Delete all cannot be undone: the log is emptied with the drawing, because its entries would
  // refer to records that are gone.
  EXPECT_EQ(f.doc.UndoStepCounter(), 0);
  EXPECT_FALSE(f.doc.CanUndo());
}

TEST(DeleteAll, PartsDrawnAfterwardsAreStillWhole) {
  DeleteFixture f;
  // These lines lie at y = 200 to 203, above the rectangle, so the first cut meets them without
  // removing them.
  for (int i = 0; i < 4; ++i) f.Line(0, 200 + i, 10, 200 + i);
  f.Cut(0, 0, 100, 100);  // the selection has seen four lines
  f.h.host.messageBoxAnswers = {6};
  f.cmd(kCmdDeleteAll);
  // Both lines of the new part lie inside the rectangle, so the part has to go whole. Anything the
  // selection still remembered of the four earlier lines could make it look incomplete and keep
  // it.
  const int part = f.doc.NewPart();
  f.LinkedLine(10, 10, 90, 10, -part);
  f.LinkedLine(10, 50, 90, 50, -part);
  f.Cut(0, 0, 100, 100);
  EXPECT_TRUE(f.LiveLines().empty());
}

// ---- 図形切り取り ---------------------------------------------------------------------------------

TEST(CutFigures, LinesAgainstTheRectangle) {
  struct Case {
    const char* what;
    tagBLINE line;
    std::vector<tagBLINE> after;
  };
  // In the corner case the line runs along y = x + 100 and meets the rectangle just at (0, 100).
  // It is split there into two touching pieces and no length is lost. The line over two sides
  // loses the 100 units between x = 0 and x = 100.
  const std::vector<Case> cases = {
      {"over two opposite sides",
       {{-50, 50}, {150, 50}},
       {{{-50, 50}, {0, 50}}, {{100, 50}, {150, 50}}}},
      {"over one side", {{50, 50}, {150, 50}}, {{{100, 50}, {150, 50}}}},
      {"across a corner", {{-10, 90}, {10, 110}}, {{{-10, 90}, {0, 100}}, {{0, 100}, {10, 110}}}},
      {"wholly inside", {{10, 10}, {90, 90}}, {}},
      {"wholly outside", {{200, 0}, {300, 0}}, {{{200, 0}, {300, 0}}}},
  };
  for (const Case& c : cases) {
    DeleteFixture f;
    f.Line(c.line.p1.x, c.line.p1.y, c.line.p2.x, c.line.p2.y);
    const Snapshot before = f.Snap();
    f.Cut(0, 0, 100, 100);
    const std::vector<tagBLINE> live = f.LiveLines();
    // The count is checked before the pieces are looked up. A leftover inside the rectangle would
    // otherwise go unnoticed, since the search below proves only that the wanted pieces exist.
    ASSERT_EQ(live.size(), c.after.size()) << c.what;
    for (const tagBLINE& want : c.after) {
      bool found = false;
      for (const tagBLINE& got : live) found = found || SameLine(got, want);
      EXPECT_TRUE(found) << c.what;
    }
    EXPECT_EQ(f.h.command(), ID_CUT_FIGURES);
    EXPECT_EQ(f.step(), 1);
    // One step back undoes the whole cut, the shortened and the added pieces together.
    f.back();
    EXPECT_EQ(f.Snap(), before) << c.what;
  }
}

TEST(CutFigures, ACrossingPolylineBecomesFreeLinesWithItsLink) {
  DeleteFixture f;
  const int group = f.doc.NewGroupStep();
  ASSERT_GT(group, 0);
  // Three segments: one crosses the rectangle, two lie outside.
  f.Polyline({{-50, 50}, {150, 50}, {150, 200}, {-50, 200}}, group);
  const Snapshot before = f.Snap();
  f.Cut(0, 0, 100, 100);
  EXPECT_EQ(f.LiveCount(FIG_POLYLINE), 0);
  const auto lines = f.Lines();
  // The crossing segment gives two pieces, x = -50 to 0 and x = 100 to 150, and the two outside
  // segments stay whole, which makes four lines.
  ASSERT_EQ(lines.size(), 4u);
  for (const auto& l : lines) {
    EXPECT_EQ(l.link, group);
  }
  const std::vector<tagBLINE> want = {{{-50, 50}, {0, 50}},
                                      {{100, 50}, {150, 50}},
                                      {{150, 50}, {150, 200}},
                                      {{150, 200}, {-50, 200}}};
  for (const tagBLINE& w : want) {
    bool found = false;
    for (const auto& l : lines) found = found || SameLine(l.line, w);
    EXPECT_TRUE(found);
  }
  // (The groups' states are the selection's marks: compared are the entities.)
  f.back();
  EXPECT_EQ(f.Snap().lines, before.lines);
  EXPECT_EQ(f.Snap().polylines, before.polylines);
}

TEST(CutFigures, APolylineWithoutSegmentLinesIsDissolvedThenCut) {
  DeleteFixture f;
  // The first segment is cut at x = 0, the short upright one at x = 50 lies inside and vanishes,
  // and the last is cut at x = 100. Two pieces remain.
  const std::vector<tagBPOINT> pts = {{-50, 50}, {50, 50}, {50, 60}, {150, 60}};
  // Appended without ExplodePolyline, so the polyline has no segment lines the cut could trim; it
  // must be dissolved into lines first.
  f.doc.AppendPolyline(static_cast<int>(pts.size()), nullptr, pts.data());
  f.Cut(0, 0, 100, 100);
  EXPECT_EQ(f.LiveCount(FIG_POLYLINE), 0);
  const auto lines = f.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(SameLine(lines[0].line, {{-50, 50}, {0, 50}}) ||
              SameLine(lines[1].line, {{-50, 50}, {0, 50}}));
  EXPECT_TRUE(SameLine(lines[0].line, {{100, 60}, {150, 60}}) ||
              SameLine(lines[1].line, {{100, 60}, {150, 60}}));
  // The pieces keep together in the group the dissolving gave them.
  EXPECT_GT(lines[0].link, 0);
  EXPECT_EQ(lines[0].link, lines[1].link);
  // Dissolving and cutting are one step: a single step back brings the polyline and leaves none of
  // the lines behind.
  f.back();
  EXPECT_EQ(f.LiveCount(FIG_POLYLINE), 1);
  EXPECT_TRUE(f.LiveLines().empty());
}

TEST(CutFigures, AFullCircleOverOneSideBecomesOneArc) {
  DeleteFixture f;
  f.Arc(100, 50, 20, 0, 360);
  f.Cut(0, 0, 100, 100);
  const auto arcs = f.LiveCircles();
  ASSERT_EQ(arcs.size(), 1u);
  // The side x = 100 runs through the centre and meets the circle at 90 and 270 degrees. The left
  // half is removed; what stays runs from 270 through 0 to 90, a sweep of 180. It is one arc, not
  // two pieces split at 0.
  EXPECT_NEAR(arcs[0].start, 270, 1e-6);
  EXPECT_NEAR(arcs[0].sweep, 180, 1e-6);
  EXPECT_NEAR(arcs[0].r, 20, 1e-9);
}

TEST(CutFigures, AnEllipseOverTwoSidesBecomesEllipticArcs) {
  struct Case {
    const char* what;
    double cx, cy, a, ratio;
    tagBLINE rect;
    std::size_t pieces;
  };
  // The first ellipse reaches from x = -30 to 130 but only from y = 26 to 74, so it crosses just
  // the left and right sides. The second has its centre on the corner and loses the quarter from
  // 180 to 270 degrees, which leaves one arc sweeping 270.
  const std::vector<Case> cases = {
      // Across two opposite sides: the two ends stay.
      {"two opposite sides", 50, 50, 80, 0.3, {{0, 0}, {100, 100}}, 2},
      // Over a corner: one arc goes round the outside.
      {"a corner", 100, 100, 30, 0.5, {{0, 0}, {100, 100}}, 1},
  };
  for (const Case& c : cases) {
    DeleteFixture f;
    f.Ellipse(c.cx, c.cy, c.a, c.ratio);
    f.Cut(c.rect.p1.x, c.rect.p1.y, c.rect.p2.x, c.rect.p2.y);
    const auto e = f.Ellipses();
    ASSERT_EQ(e.size(), c.pieces) << c.what;
    for (const tagFIGELLIPSE& piece : e) {
      EXPECT_LT(piece.arc.sweep, 360) << c.what;
      EXPECT_NEAR(piece.ratio, c.ratio, 1e-12);
      // Every piece lies outside the rectangle: its middle point does.
      const double m = (piece.arc.start + piece.arc.sweep / 2) / 57.29577951471995;
      const double x = c.cx + c.a * std::cos(m), y = c.cy + c.a * c.ratio * std::sin(m);
      const bool inside = x > c.rect.p1.x && x < c.rect.p2.x && y > c.rect.p1.y && y < c.rect.p2.y;
      EXPECT_FALSE(inside) << c.what;
    }
  }
}

TEST(CutFigures, PartsGoWholeOrAreGroupedAndTrimmedWithAllFigures) {
  struct Case {
    const char* what;
    int all;
    // The part: one line inside and one crossing (crossing false: both inside).
    bool crossing;
    std::size_t lines;  // live lines after
    bool grouped;  // the pieces are in a group
  };
  // A part whose lines are all inside goes in either setting. A crossing part stays untouched with
  // the setting off; with it on, the inner line goes and the other keeps only x = 100 to 150.
  const std::vector<Case> cases = {
      {"part inside goes whole", 0, false, 0, false},
      {"part inside goes whole, all figures", 1, false, 0, false},
      {"crossing part stays without all figures", 0, true, 2, false},
      {"crossing part grouped and trimmed", 1, true, 1, true},
  };
  for (const Case& c : cases) {
    DeleteFixture f;
    const int part = f.doc.NewPart();
    ASSERT_GT(part, 0);
    f.LinkedLine(10, 10, 90, 10, -part);
    if (c.crossing) f.LinkedLine(50, 50, 150, 50, -part);
    else f.LinkedLine(10, 50, 90, 50, -part);
    f.s.settings.edit.CutAllFigures = c.all;
    const int steps = f.doc.UndoStepCounter();
    f.Cut(0, 0, 100, 100);
    const auto lines = f.Lines();
    ASSERT_EQ(lines.size(), c.lines) << c.what;
    if (c.grouped) {
      // A trimmed part is no longer the part it was: the link changes from the negative part
      // number to a positive group number.
      EXPECT_GT(lines[0].link, 0) << c.what;
      EXPECT_TRUE(SameLine(lines[0].line, {{100, 50}, {150, 50}})) << c.what;
    } else {
      for (const auto& l : lines) EXPECT_EQ(l.link, -part) << c.what;
    }
    // Leaves out the case where the crossing part stays as it is, because no change means no undo
    // step is promised there.
    if (c.lines < 2 || c.grouped) {
      EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1) << c.what;
    }
    f.s.settings.edit.CutAllFigures = 0;
  }
}

TEST(CutFigures, WithTheAxisAngleTheRectangleTurnsAlongTheAxis) {
  DeleteFixture f;
  RecordingDevice dev{400, 400};
  DrawContext dc;
  DcInit(&dc, nullptr, 1.0);
  DcPushDC(&dc, &dev);
  DcSetDeviceRect(&dc, 0, 0, 400, 400);
  // Maps 200 world units onto 400 pixels, two pixels to a unit.
  DcSetWorldWindow(&dc, -100, -100, 100, 100);
  dc.mapping.axisAngleOn = 1;
  dc.mapping.axisAngle = 30;
  // The selection's temporaries get the axis angle through this context, so it has to be set
  // before the cut.
  f.s.selection.temps.SetContext(&dc);
  // World point of axis-frame coordinates (u along the axis, v across).
  const double c = std::cos(30 / 57.29577951471995), sn = std::sin(30 / 57.29577951471995);
  // Turns by 30 degrees: the corner at u = 40, v = 20 becomes about (24.6, 37.3) in the world.
  auto at = [&](double u, double v) { return tagBPOINT{u * c - v * sn, u * sn + v * c}; };
  const tagBPOINT a = at(-20, 10), b = at(60, 10);
  f.Line(a.x, a.y, b.x, b.y);  // through both short sides
  const tagBPOINT i1 = at(5, 1), i2 = at(35, 1);
  f.Line(i1.x, i1.y, i2.x, i2.y);  // inside the turned rectangle
  // Tells the turned rectangle from an upright one: (2, 30) is about u = 16.7, v = 25 in the axis
  // frame, beyond the rectangle's v = 20, yet within the upright box of the two corners.
  f.Line(2, 30, 4, 30);  // inside the corners' box, outside the turned rectangle
  const tagBPOINT corner = at(40, 20);
  f.Cut(0, 0, corner.x, corner.y);
  // The context and the device are locals declared after the fixture and are destroyed before it,
  // so the pointer is taken back while they still exist.
  f.s.selection.temps.SetContext(nullptr);
  const auto live = f.LiveLines();
  ASSERT_EQ(live.size(), 3u);
  // The long line runs at v = 10 from u = -20 to 60 and is cut where it meets the short sides, at
  // u = 0 and u = 40.
  const tagBPOINT e1 = at(0, 10), e2 = at(40, 10);
  for (const tagBLINE& want : {tagBLINE{a, e1}, tagBLINE{e2, b}, tagBLINE{{2, 30}, {4, 30}}}) {
    bool found = false;
    for (const tagBLINE& got : live) found = found || SameLine(got, want);
    EXPECT_TRUE(found) << want.p1.x << "," << want.p1.y;
  }
}

TEST(CutFigures, TheSecondCornerOnTheFirstIsIgnoredAndTheStepBackDropsTheCorner) {
  DeleteFixture f;
  f.Line(-50, 50, 150, 50);
  const Snapshot before = f.Snap();
  f.cmd(ID_CUT_FIGURES);
  EXPECT_EQ(f.prompt(), 627);
  f.click(0, 0);
  EXPECT_EQ(f.step(), 2);
  f.click(0, 0);
  // Two equal corners span no rectangle. The click is ignored and the command goes on waiting for
  // the second corner.
  EXPECT_EQ(f.step(), 2);
  EXPECT_EQ(f.Snap(), before);
  f.back();
  EXPECT_EQ(f.step(), 1);
  EXPECT_EQ(f.Snap(), before);
  f.click(0, 0);
  f.click(100, 100);
  EXPECT_EQ(f.LiveLines().size(), 2u);
  // The rectangle's four sides are shown as dotted temporary lines.
  int temps = 0;
  // A negative index means the entry names no entity of the drawing, which sets the shown sides
  // apart from picked lines.
  for (const auto& it : f.s.selection.lists.lines) temps += it.index < 0 && it.own == 1;
  EXPECT_EQ(temps, 4);
}

TEST(CutFigures, TheOutsideCutChangesNothingWithoutBackupOrFigureFile) {
  struct Case {
    const char* what;
    bool hooks;
    bool backupWrites;
    bool copyWrites;
    int warning;  // the warning shown (0 none)
    unsigned note;  // the last note of the prompt pane
    bool replaced;
  };
  // The conditions are tried one after another: a missing hook gives 996, a failed backup 997, and
  // a failed copy no warning but the same closing note as these two. Replacing the figures comes
  // last, once everything before it has succeeded.
  const std::vector<Case> cases = {
      {"no figure file", false, true, true, 996, 835, false},
      {"backup not written", true, false, true, 997, 835, false},
      {"copy file not written", true, true, false, 0, 835, false},
      {"done", true, true, true, 0, 909, true},
  };
  for (const Case& c : cases) {
    DeleteFixture f;
    f.Line(-50, 50, 150, 50);
    // Gives the undo log an entry, so the check below can tell a log that was emptied from one
    // that was empty all along.
    f.doc.RecordLineChange(UNDO_ADDED, f.Line(0, 200, 10, 200));
    const Snapshot before = f.Snap();
    int replaces = 0;
    if (c.hooks) {
      f.del.Hooks().copyRectToFigureFile = [&](const tagBPOINT*, bool) { return c.copyWrites; };
      f.del.Hooks().replaceFiguresFromCopyFile = [&] {
        ++replaces;
        return true;
      };
    }
    f.h.host.autoSaveWrites = c.backupWrites;
    f.s.settings.edit.CutOutside = 1;
    f.Cut(0, 0, 100, 100);
    const std::vector<int>& w = f.h.host.warnings;
    if (c.warning) {
      ASSERT_FALSE(w.empty()) << c.what;
      EXPECT_EQ(w.back(), c.warning) << c.what;
    } else {
      EXPECT_TRUE(w.empty() || w.back() == 0) << c.what;
    }
    ASSERT_FALSE(f.status.notes.empty()) << c.what;
    const std::string note = f.doc.LoadString(c.note);
    // The pane shows the first line of the message. Without a line break, find gives npos and
    // substr keeps the whole text.
    EXPECT_EQ(f.status.notes.back(), note.substr(0, note.find('\n'))) << c.what;
    EXPECT_EQ(replaces, c.replaced ? 1 : 0) << c.what;
    EXPECT_EQ(f.Snap(), before) << c.what;  // the fake replacement changes nothing itself
    // The log is emptied exactly when the figures were replaced; after a refused cut the earlier
    // steps can still be undone.
    EXPECT_EQ(f.doc.UndoStepCounter() == 0, c.replaced) << c.what;
    EXPECT_EQ(f.h.command(), ID_CUT_FIGURES) << c.what;
    EXPECT_EQ(f.step(), 1) << c.what;
    f.s.settings.edit.CutOutside = 0;
  }
}

// ---- one undo step each -----------------------------------------------------------------------

TEST(DeleteAndCut, EachUndoableCommandIsOneUndoStep) {
  struct Case {
    const char* what;
    std::function<void(DeleteFixture&)> run;
  };
  const std::vector<Case> cases = {
      {"delete a pick", [](DeleteFixture& f) { f.cmd(ID_DELETE_FIGURES), f.click(50, 0.5); }},
      {"delete a range",
       [](DeleteFixture& f) { f.cmd(ID_DELETE_FIGURES), f.Range(-60, -60, 160, 160); }},
      {"inside cut", [](DeleteFixture& f) { f.Cut(0, -10, 100, 100); }},
      {"inside cut, all figures",
       [](DeleteFixture& f) {
         f.s.settings.edit.CutAllFigures = 1;
         f.Cut(0, -10, 100, 100);
         f.s.settings.edit.CutAllFigures = 0;
       }},
  };
  // The drawing mixes lines, a circle, a polyline, an ellipse and a part, so one command changes
  // several stores. The cuts begin at y = -10, which puts the line at y = 0 inside the rectangle
  // and not on its edge.
  for (const Case& c : cases) {
    DeleteFixture f;
    f.Line(0, 0, 100, 0);
    f.Line(-50, 50, 150, 50);
    f.Arc(100, 50, 20, 0, 360);
    f.Polyline({{-50, 20}, {150, 20}, {150, 150}}, 0);
    f.Ellipse(50, 80, 60, 0.2);
    const int part = f.doc.NewPart();
    f.LinkedLine(20, 90, 120, 90, -part);
    const Snapshot before = f.Snap();
    const std::size_t ellipses = f.Ellipses().size();
    const int steps = f.doc.UndoStepCounter();
    c.run(f);
    EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1) << c.what;
    // Without this, a command that did nothing could pass the comparison after the undo.
    EXPECT_NE(f.Snap(), before) << c.what;
    f.doc.UndoStep(false);
    EXPECT_EQ(f.Snap(), before) << c.what;
    EXPECT_EQ(f.Ellipses().size(), ellipses) << c.what;
  }
}

// ---- wiring -------------------------------------------------------------------------------------

TEST(DeleteWiring, TheProgramsDocumentMapReachesEveryCommand) {
  ProgramSettings settings;
  EngineHost host;
  // The session is built without the fixture and its Route call, so the commands must be reached
  // through the session's own document map.
  DrawSession s({host, settings});
  for (int id : DeleteCommands::CommandIds())
    EXPECT_TRUE(s.docCommands.Covers(static_cast<unsigned>(id))) << id;
  CommandRouter router;
  router.SetTarget(CmdTarget::Document, &s.docCommands);
  ASSERT_TRUE(router.Send(ID_CUT_FIGURES));
  EXPECT_EQ(s.engine.nCommand, ID_CUT_FIGURES);
  EXPECT_EQ(s.engine.State().promptId, 627);
  // Sent while the cut is still running: the delete command takes over, and the router's query
  // then reports it as checked.
  ASSERT_TRUE(router.Send(ID_DELETE_FIGURES));
  EXPECT_EQ(s.engine.nCommand, ID_DELETE_FIGURES);
  const CmdUI ui = router.Query(ID_DELETE_FIGURES);
  EXPECT_EQ(ui.checked, 1);
}

// ---- judged by shapely ----------------------------------------------------------------------------

TEST(CutFiguresJudge, WhatTheInsideCutLeavesMatchesShapely) {
  std::string why;
  if (!PythonModuleThere("shapely", &why)) GTEST_SKIP() << why;
  // A fixed seed repeats the same figures on every run with the same standard library, so a
  // failing round can be reproduced.
  std::mt19937_64 rng(20261215);
  std::uniform_real_distribution<double> u(0, 1);
  namespace fs = std::filesystem;
  for (int round = 0; round < 5; ++round) {
    DeleteFixture f;
    // The ranges do not overlap, so the first corner is below and left of the second, an order the
    // judge's input and the clear test rely on.
    const tagBLINE r{{100 + 20 * u(rng), 80 + 20 * u(rng)}, {250 + 30 * u(rng), 200 + 30 * u(rng)}};
    std::vector<std::string> q;
    // Keeps line ends more than 0.05 away from the lines through the sides, where rounding could
    // decide whether a tiny piece remains and upset the count.
    auto clear = [&](double v, double lo, double hi) {
      return std::fabs(v - lo) > 0.05 && std::fabs(v - hi) > 0.05;
    };
    for (int i = 0; i < 60; ++i) {
      const tagBLINE s{{350 * u(rng), 300 * u(rng)}, {350 * u(rng), 300 * u(rng)}};
      // The remainder by 90 treats both axes alike: 179.5 degrees gives 89.5 and is skipped as
      // nearly parallel to a side.
      const double a = std::fmod(std::fabs(GeoLineAngle(&s)), 90.0);
      if (GeoLineLength(&s) < 1 || a < 1 || a > 89 || !clear(s.p1.x, r.p1.x, r.p2.x) ||
          !clear(s.p2.x, r.p1.x, r.p2.x) || !clear(s.p1.y, r.p1.y, r.p2.y) ||
          !clear(s.p2.y, r.p1.y, r.p2.y))
        continue;
      f.Line(s.p1.x, s.p1.y, s.p2.x, s.p2.y);
      q.push_back("R " + Num(r.p1.x) + " " + Num(r.p1.y) + " " + Num(r.p2.x) + " " + Num(r.p2.y) +
                  " " + Num(s.p1.x) + " " + Num(s.p1.y) + " " + Num(s.p2.x) + " " + Num(s.p2.y));
    }
    // The judge's answers are matched by position: lines come first and arcs after, and this count
    // is the border between them.
    const std::size_t nLines = q.size();
    for (int i = 0; i < 20; ++i) {
      // Odd rounds of the loop draw full circles, even ones arcs of 10 to 350 degrees from a
      // random start.
      const tagBCIRC c{350 * u(rng), 300 * u(rng), 5 + 60 * u(rng), 360 * u(rng),
                       i % 2 ? 360.0 : 10 + 340 * u(rng)};
      f.Arc(c.cx, c.cy, c.r, c.start, c.sweep);
      q.push_back("A " + Num(r.p1.x) + " " + Num(r.p1.y) + " " + Num(r.p2.x) + " " + Num(r.p2.y) +
                  " " + Num(c.cx) + " " + Num(c.cy) + " " + Num(c.r) + " " + Num(c.start) + " " +
                  Num(c.sweep));
    }
    f.Cut(r.p1.x, r.p1.y, r.p2.x, r.p2.y);

    cw::test::TempFolder dir("cw-delete-judge");
    const fs::path in = dir.Path() / "q.txt", out = dir.Path() / "a.txt";
    {
      // The inner block closes the file, which writes out its buffer before the judge reads it.
      std::ofstream file(in);
      for (const std::string& line : q) file << line << '\n';
    }
    // Starts as a failure, so a program that could not be run does not count as a success.
    int status = -1;
    const std::string said =
        cw::test::RunProgram({CW_PYTHON, std::string(CW_TEST_SOURCE_DIR) + "/shapely_cut_judge.py",
                              in.string(), out.string()},
                             &status);
    ASSERT_EQ(status, 0) << said;
    std::ifstream answers(out);
    std::vector<std::string> a;
    for (std::string line; std::getline(answers, line);) a.push_back(line);
    ASSERT_EQ(a.size(), q.size());
    double wantLength = 0;
    std::size_t wantPieces = 0;
    for (std::size_t i = 0; i < nLines; ++i) {
      std::istringstream words(a[i]);
      std::size_t k = 0;
      // A line's answer is the number of pieces followed by four coordinates for each; 0 means the
      // rectangle swallowed the line.
      words >> k;
      wantPieces += k;
      for (std::size_t p = 0; p < k; ++p) {
        double x1, y1, x2, y2;
        words >> x1 >> y1 >> x2 >> y2;
        wantLength += std::hypot(x2 - x1, y2 - y1);
      }
    }
    double wantArc = 0;
    // An arc's answer is a single length, so arcs are compared by total length and not by the
    // number of pieces.
    for (std::size_t i = nLines; i < a.size(); ++i) wantArc += std::stod(a[i]);
    double gotLength = 0, gotArc = 0;
    const auto lines = f.LiveLines();
    for (const tagBLINE& l : lines) gotLength += GeoLineLength(&l);
    for (const tagBCIRC& c : f.LiveCircles()) gotArc += c.r * c.sweep / 57.29577951471995;
    // Count and total length are compared over the whole drawing, so a failure names the round but
    // not the line at fault.
    EXPECT_EQ(lines.size(), wantPieces) << "round " << round;
    EXPECT_NEAR(gotLength, wantLength, 1e-6 * (1 + wantLength)) << "round " << round;
    // The judge samples arcs at 4000 chords: its length is short by ~r*s^3/24.
    EXPECT_NEAR(gotArc, wantArc, 1e-4 * (1 + wantArc)) << "round " << round;
  }
}

}  // namespace
}  // namespace tv::cmdtest
