// Explode to lines, curve to polyline and divide, driven through the engine:
// grouped and ungrouped polylines and curves, the strip's choice, lines
// divided at a base or a point's foot, arcs, full circles and ellipses, a
// divided polyline segment, and the undo steps.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "cad/commands/explode_commands.h"
#include "cad/engine/pick_list.h"
#include "cad/model/line_view.h"
#include "cad/model/record_ops.h"
#include "cad/session/draw_session.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv::cmdtest {
namespace {

// The fixture appends polylines, curves and ellipses straight to the document, and the tests then
// run the explode, curve to polyline and divide commands by clicks. Its readers return records
// whose state is not negative, because replaced records stay in their stores with a negative
// state. A test usually takes a Snapshot, edits, steps back and compares. Where the command start
// itself alters the drawing, the Snapshot has to be taken after cmd.
struct ExplodeFixture : CommandFixture {
  ExplodeCommands& explode = *s.explodeCommands;

  ExplodeFixture() { Route(explode); }

  // Group 0 means no group. The record starts without segments, and ExplodePolyline then makes
  // them and sets firstSegment, so the result can be picked and divided by segment.
  int Polyline(const std::vector<tagBPOINT>& pts, int group) {
    tagFIGPOLY rec;
    doc.FillFigHeadLinked(&rec.head, group);
    rec.head.state = 1;
    rec.firstSegment = -1;
    const int p = doc.AppendPolyline(static_cast<int>(pts.size()), &rec, pts.data());
    doc.ExplodePolyline(p);
    return p;
  }
  // The computed points are the control points themselves, so the curve is drawn as straight
  // chords: n points give n - 1 chords whose ends the tests know exactly.
  int Curve(const std::vector<tagBPOINT>& pts, int colour) {
    tagFIGCURVE rec;
    doc.FillFigHeadLinked(&rec.head, 0);
    rec.head.state = 1;
    rec.head.color = static_cast<std::uint8_t>(colour);
    rec.kind = 1;
    rec.nControl = static_cast<int>(pts.size());
    rec.control = pts;
    rec.nComputed = static_cast<int>(pts.size());
    rec.computed = pts;
    return doc.AppendCurve(&rec, true);
  }
  // A whole ellipse with half axes a and a * ratio: 60 and 0.5 make it cross the y axis at 30 and
  // -30.
  int Ellipse(double cx, double cy, double a, double ratio) {
    tagFIGELLIPSE rec;
    doc.FillFigHeadLinked(&rec.head, 0);
    rec.head.state = 1;
    rec.arc = {cx, cy, a, 0, 360};
    rec.ratio = ratio;
    return doc.AppendEllipse(&rec, true);
  }
  struct LiveLine {
    tagBLINE line;
    int link;
    int owner;
    int color;
  };
  // Reads the line store only. The segments of a polyline do not show up here, so a result in this
  // list is a free line; owner is therefore filled with -1.
  std::vector<LiveLine> Lines() {
    std::vector<LiveLine> v;
    for (int i = 0; i < doc.m_Lines.Count(); ++i) {
      const tagFIGLINE& l = doc.m_Lines[i];
      if (l.head.state >= 0) v.push_back({l.line, l.head.link, -1, l.head.color});
    }
    return v;
  }
  int LivePolylines() {
    int n = 0;
    for (int i = 0; i < doc.m_Polylines.Count(); ++i) n += doc.m_Polylines[i].head.state >= 0;
    return n;
  }
  int LiveCurves() {
    int n = 0;
    for (int i = 0; i < doc.m_Curves.Count(); ++i) n += doc.m_Curves[i].head.state >= 0;
    return n;
  }
  std::vector<tagFIGELLIPSE> LiveEllipses() {
    std::vector<tagFIGELLIPSE> v;
    for (int i = 0; i < doc.m_Ellipses.Count(); ++i)
      if (doc.m_Ellipses[i].head.state >= 0) v.push_back(doc.m_Ellipses[i]);
    return v;
  }
  // An area dragged as the mouse input delivers it.
  void AreaDrag(double x0, double y0, double x1, double y1) {
    engine.State().dragMode = 27;
    h.drag(x0, y0, x1, y1);
  }
};

// Four points are (0,0), (10,10), (20,0), (30,10). The first chord has its middle at (5,5), which
// is where the tests click.
std::vector<tagBPOINT> Zigzag(int n) {
  std::vector<tagBPOINT> pts;
  for (int i = 0; i < n; ++i) pts.push_back({10.0 * i, (i % 2) ? 10.0 : 0.0});
  return pts;
}

// ---- 線分化 ----------------------------------------------------------------------------------

TEST(ExplodeCommands, GroupedPolylineBecomesFreeLinesOfItsGroupAndUndoBringsItBack) {
  ExplodeFixture f;
  const int g = f.doc.NewGroup();
  ASSERT_GT(g, 0);
  const int p = f.Polyline(Zigzag(5), g);
  f.cmd(ID_EXPLODE_TO_SEGMENTS);
  // The command start marks the groups: the drawing is taken after it.
  const Snapshot before = f.Snap();
  // Cleared after the start of the command, so that the count below sees the notes of the edit
  // alone.
  f.status.notes.clear();
  EXPECT_EQ(f.prompt(), 796);
  f.click(5, 5);  // on the first segment
  EXPECT_EQ(f.LivePolylines(), 0);
  const auto lines = f.Lines();
  ASSERT_EQ(lines.size(), 4u);
  for (const auto& l : lines) {
    EXPECT_EQ(l.link, g);
  }
  const tagFIGGROUP* grp = f.doc.GetGroupByNumber(g);
  // The group must forget the polyline as well as gain the lines, or it would keep a member that
  // is no longer live.
  EXPECT_FALSE(FigGroupHasMember(grp, p, FIG_POLYLINE));
  EXPECT_EQ(f.status.notes.size(), 1u);  // "線分化"
  f.back();
  EXPECT_EQ(f.Snap(), before);
}

TEST(ExplodeCommands, UngroupedPolylineLeavesLinesOfNoGroup) {
  ExplodeFixture f;
  f.Polyline(Zigzag(3), 0);
  f.cmd(ID_EXPLODE_TO_SEGMENTS);
  f.click(5, 5);
  const auto lines = f.Lines();
  ASSERT_EQ(lines.size(), 2u);
  for (const auto& l : lines) {
    // A polyline without a group leaves its lines loose, unlike a curve, whose lines get a new
    // group.
    EXPECT_EQ(l.link, 0);
  }
}

TEST(ExplodeCommands, UngroupedCurveBecomesChordLinesInANewGroup) {
  // Two points are the smallest curve, giving a single line.
  for (const int n : {2, 3, 7}) {
    ExplodeFixture f;
    const std::vector<tagBPOINT> pts = Zigzag(n);
    f.Curve(pts, 5);
    f.cmd(ID_EXPLODE_TO_SEGMENTS);
    const Snapshot before = f.Snap();
    f.status.notes.clear();
    // The middle of the first chord: half of the second point's height of 10 gives (5,5).
    f.click(5, pts.size() > 1 ? pts[1].y / 2 : 0);
    EXPECT_EQ(f.LiveCurves(), 0) << n;
    const auto lines = f.Lines();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(n - 1)) << n;
    const int g = lines[0].link;
    EXPECT_GT(g, 0) << n;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].link, g);
      EXPECT_EQ(lines[i].color, 5);
      // Checking the start of each line against point i and its end against point i + 1 fixes both
      // the order and the direction of the lines.
      EXPECT_EQ(lines[i].line.p1.x, pts[i].x);
      EXPECT_EQ(lines[i].line.p2.y, pts[i + 1].y);
    }
    EXPECT_EQ(f.status.notes.size(), 1u) << n;
    f.back();
    EXPECT_EQ(f.Snap(), before) << n;
    EXPECT_EQ(f.LiveCurves(), 1) << n;
  }
}

TEST(ExplodeCommands, PolylineAndCurveTogetherAreOneUndoStepWithOneNote) {
  ExplodeFixture f;
  f.Polyline(Zigzag(4), 0);
  std::vector<tagBPOINT> c = Zigzag(4);
  // Raised by 100, the curve lies apart from the polyline, yet the area up to y 150 takes in both.
  // Each has four points, so 3 + 3 = 6 lines result.
  for (auto& p : c) p.y += 100;
  f.Curve(c, 1);
  f.cmd(ID_EXPLODE_TO_SEGMENTS);
  const Snapshot before = f.Snap();
  f.status.notes.clear();
  f.AreaDrag(-10, -10, 100, 150);
  EXPECT_EQ(f.LivePolylines(), 0);
  EXPECT_EQ(f.LiveCurves(), 0);
  EXPECT_EQ(f.Lines().size(), 6u);
  EXPECT_EQ(f.status.notes.size(), 1u);
  f.back();
  EXPECT_EQ(f.Snap(), before);
}

TEST(ExplodeCommands, StripChoiceStartsCurveToPolylineThatPicksOnlyCurves) {
  ExplodeFixture f;
  f.Polyline({{0, 50}, {40, 50}}, 0);
  f.Curve(Zigzag(4), 2);
  // With this setting the explode command hands over to the curve to polyline command as soon as
  // it starts.
  f.s.settings.edit.ExplodeToPolyline = 1;
  f.cmd(ID_EXPLODE_TO_SEGMENTS);
  f.status.notes.clear();
  EXPECT_EQ(f.engine.nCommand, ID_TO_POLYLINE);
  EXPECT_EQ(f.prompt(), 867);
  f.click(20, 50);  // the polyline: not pickable here
  EXPECT_EQ(f.LivePolylines(), 1);
  f.click(5, 5);
  EXPECT_EQ(f.LiveCurves(), 0);
  // The polyline that was there from the start and the one made from the curve.
  EXPECT_EQ(f.LivePolylines(), 2);
  EXPECT_EQ(f.status.notes.size(), 1u);  // "ﾎﾟﾘﾗｲﾝ化"
}

TEST(ExplodeCommands, UngroupedCurveToPolylineJoinsANewGroupWithItsSegments) {
  ExplodeFixture f;
  const int c = f.Curve(Zigzag(4), 3);
  {
    // The conversion is called without a running command, so the test opens the undo step itself.
    // The block ends it before UndoStep is called.
    UndoStepGuard undo(f.doc);
    ASSERT_EQ(CurveToPolyline(f.doc, c), 1);
  }
  int poly = -1;
  // The drawing held only a curve, so the live polyline found here is the converted one.
  for (int i = 0; i < f.doc.m_Polylines.Count(); ++i)
    if (f.doc.m_Polylines[i].head.state >= 0) poly = i;
  ASSERT_GE(poly, 0);
  const tagFIGPOLY& p = f.doc.m_Polylines[poly];
  EXPECT_GT(p.head.link, 0);
  EXPECT_EQ(p.nPoints, 4);
  EXPECT_EQ(p.head.color, 3);
  EXPECT_TRUE(f.Lines().empty()) << "no free lines";
  int segments = 0;
  // The segments are reached through their owner, since they are not in the list of free lines.
  // Each must carry the polyline's group, or a pick by group would miss it.
  DocLines(f.doc).ForEachSegmentOf(poly, [&](const LineView& l) {
    ++segments;
    EXPECT_EQ(l.owner, poly);
    EXPECT_GE(l.head.state, 0);
    EXPECT_EQ(l.head.link, p.head.link);
  });
  EXPECT_EQ(segments, 3);
  f.doc.UndoStep(false);
  EXPECT_EQ(f.LivePolylines(), 0);
  EXPECT_EQ(f.LiveCurves(), 1);
  EXPECT_TRUE(f.Lines().empty());
}

TEST(ExplodeCommands, PickedBarePolylinesOnlyAreExplodedAndAllAreUsed) {
  ExplodeFixture f;
  // This polyline is added without segments, while the next one gets them from ExplodePolyline.
  // Only the first qualifies, although both are picked.
  const int bare = f.h.AddPolyline({{0, 0}, {10, 0}, {10, 10}}, false);
  const int full = f.Polyline({{0, 50}, {10, 50}}, 0);
  f.doc.PickHost().PickEntityAt(f.doc, FIG_POLYLINE, bare);
  f.doc.PickHost().PickEntityAt(f.doc, FIG_POLYLINE, full);
  int converted = -1;
  {
    UndoStepGuard undo(f.doc);
    EXPECT_EQ(f.explode.ExplodePickedBarePolylines(&converted), 1);
  }
  EXPECT_EQ(converted, 1);
  EXPECT_LT(f.doc.m_Polylines[bare].head.state, 0);
  EXPECT_GE(f.doc.m_Polylines[full].head.state, 0);
  // Every picked polyline is marked as used by a negative kind, also the one that was left alone,
  // so a later pass does not take it up again.
  for (const auto& it : f.s.selection.lists.polylines) EXPECT_LT(it.kind, 0);
  int made = 0;
  for (const auto& l : f.Lines())
    if (l.owner == -1) ++made;
  // Three points make two lines; the polyline that was kept adds nothing to this list.
  EXPECT_EQ(made, 2);
}

// ---- 分割 ------------------------------------------------------------------------------------

struct LineCase {
  const char* name;
  double bx, by;  // where the base is clicked (a free point when nothing is there)
  std::vector<double> cuts;  // x of the division points on the line y = 0, 0..100
};

TEST(DivideCommand, LineAtABaseCrossingOrAtAPointsFoot) {
  // With a line from x 0 to 100, a point at x 55 cuts at its foot, but one at x 150 has its foot
  // beyond the end. The base at x 100 touches only the end point, where a cut would leave an empty
  // piece. No cuts means the line stays whole.
  const std::vector<LineCase> cases = {
      {"base line crossing", 30, 20, {30}},
      {"point off the line", 55, 40, {55}},
      {"point whose foot is outside", 150, 40, {}},
      {"base meeting only the end point", 100, 30, {}},
  };
  for (const LineCase& c : cases) {
    ExplodeFixture f;
    f.Line(0, 0, 100, 0);
    f.Line(30, -50, 30, 50);
    // This line crosses too but is never clicked: only the chosen base may cut.
    f.Line(70, -50, 70, 50);
    f.Line(100, 0, 100, 50);
    f.cmd(ID_DIVIDE);
    EXPECT_EQ(f.prompt(), 471);
    f.click(10, 0);
    EXPECT_EQ(f.step(), 2) << c.name;
    EXPECT_EQ(f.prompt(), 472);
    f.click(c.bx, c.by);
    std::vector<tagBLINE> flat;
    for (const auto& l : f.Lines())
      if (std::fabs(l.line.p1.y) < 1e-9 && std::fabs(l.line.p2.y) < 1e-9) flat.push_back(l.line);
    // One cut gives two pieces, none leaves the one line; the upright lines are filtered out by
    // their y values.
    ASSERT_EQ(flat.size(), c.cuts.size() + 1) << c.name;
    if (!c.cuts.empty()) {
      EXPECT_EQ(f.step(), 1) << c.name;
      EXPECT_NEAR(flat[0].p1.x, 0, 1e-9) << c.name;
      EXPECT_NEAR(flat[0].p2.x, c.cuts[0], 1e-9) << c.name;
      EXPECT_NEAR(flat[1].p1.x, c.cuts[0], 1e-9) << c.name;
      EXPECT_NEAR(flat[1].p2.x, 100, 1e-9) << c.name;
    }
  }
}

TEST(DivideCommand, ArcByACrossingLineKeepsItsAttributes) {
  ExplodeFixture f;
  const int a = f.Arc(0, 0, 50, 0, 180);
  f.doc.m_Circles[a].head.color = 4;
  f.Line(0, 0, 0, 100);
  f.cmd(ID_DIVIDE);
  // About 28.6 degrees along the arc, away from its ends and from the crossing line.
  f.click(50 * std::cos(0.5), 50 * std::sin(0.5));
  // The line x = 0 meets the arc at (0,50), which is 90 degrees, so the half circle splits into 0
  // to 90 and 90 to 180.
  f.click(0, 80);
  const auto arcs = f.LiveCircles();
  ASSERT_EQ(arcs.size(), 2u);
  EXPECT_NEAR(arcs[0].start, 0, 1e-6);
  EXPECT_NEAR(arcs[0].sweep, 90, 1e-6);
  EXPECT_NEAR(arcs[1].start, 90, 1e-6);
  EXPECT_NEAR(arcs[1].sweep, 90, 1e-6);
  for (int i = 0; i < f.doc.m_Circles.Count(); ++i)
    if (f.doc.m_Circles[i].head.state >= 0) {
      // Both pieces must carry the colour of the arc they replace.
      EXPECT_EQ(f.doc.m_Circles[i].head.color, 4);
    }
}

TEST(DivideCommand, FullCircleByALineGivesTwoArcsAndUndoRestores) {
  ExplodeFixture f;
  f.Arc(0, 0, 50, 0, 360);
  f.Line(-100, 0, 100, 0);
  const Snapshot before = f.Snap();
  f.cmd(ID_DIVIDE);
  f.click(0, 50);
  // Outside the circle only the line is under the cursor. It crosses at 0 and 180 degrees, two
  // cuts, so no further point is needed.
  f.click(80, 0);
  const auto arcs = f.LiveCircles();
  ASSERT_EQ(arcs.size(), 2u);
  EXPECT_NEAR(arcs[0].sweep + arcs[1].sweep, 360, 1e-6);
  EXPECT_NEAR(arcs[0].sweep, 180, 1e-6);
  // Either half may come first, so a start of 0 or 180 is accepted.
  EXPECT_NEAR(std::fmod(arcs[0].start, 180), 0, 1e-6);
  f.back();
  EXPECT_EQ(f.Snap(), before);
  EXPECT_EQ(f.step(), 2);  // the circle is offered again
}

TEST(DivideCommand, FullCircleByAPointAsksForASecondPoint) {
  ExplodeFixture f;
  f.Arc(0, 0, 50, 0, 360);
  f.cmd(ID_DIVIDE);
  f.click(0, 50);
  f.click(200, 0);  // nothing there: a point
  EXPECT_EQ(f.step(), 3);
  EXPECT_EQ(f.prompt(), 473);
  // One point fixes one cut, at 0 degrees, and a closed circle cannot be parted by a single cut.
  // Nothing changes until the second point adds the cut at 90, giving sweeps of 90 and 270.
  EXPECT_EQ(f.LiveCircles().size(), 1u);
  f.click(0, 200);
  EXPECT_EQ(f.step(), 1);
  const auto arcs = f.LiveCircles();
  ASSERT_EQ(arcs.size(), 2u);
  EXPECT_NEAR(arcs[0].start, 0, 1e-6);
  EXPECT_NEAR(arcs[0].sweep, 90, 1e-6);
  EXPECT_NEAR(arcs[1].start, 90, 1e-6);
  EXPECT_NEAR(arcs[1].sweep, 270, 1e-6);
}

TEST(DivideCommand, FullCircleByAPointStepsBackToTheBase) {
  ExplodeFixture f;
  f.Arc(0, 0, 50, 0, 360);
  f.cmd(ID_DIVIDE);
  f.click(0, 50);
  f.click(200, 0);
  ASSERT_EQ(f.step(), 3);
  // Each step back gives up one choice, first the point and then the circle, without touching the
  // drawing.
  f.back();
  EXPECT_EQ(f.step(), 2);
  f.back();
  EXPECT_EQ(f.step(), 1);
  EXPECT_EQ(f.LiveCircles().size(), 1u);
}

TEST(DivideCommand, FullEllipseByALineGivesTwoEllipticArcs) {
  ExplodeFixture f;
  f.Ellipse(0, 0, 60, 0.5);
  f.Line(0, -100, 0, 100);
  f.cmd(ID_DIVIDE);
  f.click(60, 0);
  f.click(0, 80);
  const auto es = f.LiveEllipses();
  ASSERT_EQ(es.size(), 2u);
  EXPECT_NEAR(es[0].arc.sweep + es[1].arc.sweep, 360, 1e-3);
  EXPECT_NEAR(es[0].arc.sweep, 180, 0.01);
  for (const auto& e : es) {
    EXPECT_NEAR(e.ratio, 0.5, 1e-12);
    // The line x = 0 cuts at parameters 90 and 270. Adding 360 and reducing by 180 brings both to
    // 90: 450 gives 90 and 630 gives 90.
    EXPECT_NEAR(std::fmod(e.arc.start + 360, 180), 90, 0.01);
  }
}

TEST(DivideCommand, FullEllipseByAPointThroughAnOutlineVertexAsksForASecondPoint) {
  ExplodeFixture f;
  f.Ellipse(0, 0, 60, 0.5);
  f.cmd(ID_DIVIDE);
  f.click(0, 30);
  f.click(100, 0);  // the ray meets the outline where it closes
  EXPECT_EQ(f.step(), 3);
  f.click(0, 100);
  const auto es = f.LiveEllipses();
  ASSERT_EQ(es.size(), 2u);
  EXPECT_NEAR(es[0].arc.sweep + es[1].arc.sweep, 360, 1e-3);
  // The points lie on the two axes, so the cuts are at parameters 0 and 90 and the pieces sweep 90
  // and 270. Taking the smaller one leaves their order open.
  EXPECT_NEAR(std::min(es[0].arc.sweep, es[1].arc.sweep), 90, 0.01);
}

TEST(DivideCommand, PolylineSegmentDissolvesItsPolylineAndUndoRestores) {
  ExplodeFixture f;
  const int g = f.doc.NewGroup();
  f.Polyline({{0, 0}, {100, 0}, {100, 100}}, g);
  f.Line(50, -50, 50, 50);
  const Snapshot before = f.Snap();
  f.cmd(ID_DIVIDE);
  f.click(20, 0);
  f.click(50, 30);
  EXPECT_EQ(f.LivePolylines(), 0);
  int free = 0;
  for (const auto& l : f.Lines()) {
    // The cutting line is in no group, so counting by group leaves it out.
    if (l.link == g) ++free;
  }
  EXPECT_EQ(free, 3);  // the other segment and the two pieces
  f.back();
  EXPECT_EQ(f.Snap(), before);
}

TEST(DivideCommand, TheHookDissolvesTheReplacedLinesPolyline) {
  ExplodeFixture f;
  std::vector<int> asked;
  // The recorder takes the place of the hook's work, so this test looks only at which line is
  // asked about and how often.
  f.explode.Hooks().dissolvePolylineKeepLines = [&](CDrawDoc&, int line) { asked.push_back(line); };
  const int poly = f.Polyline({{0, 0}, {100, 0}}, 0);
  // Read before the command runs, since the division replaces this segment.
  const int first = f.doc.m_Polylines[poly].firstSegment;
  f.Line(50, -50, 50, 50);
  f.cmd(ID_DIVIDE);
  f.click(20, 0);
  f.click(50, 30);
  EXPECT_EQ(asked, std::vector<int>{first});
}

// ---- every command: one undo step that restores the drawing -----------------------------

TEST(ExplodeAndDivide, EveryEditIsOneUndoStepThatRestoresTheDrawing) {
  struct Case {
    const char* name;
    std::function<void(ExplodeFixture&)> setup;
    int command;
    std::vector<tagBPOINT> clicks;
  };
  const std::vector<Case> cases = {
      {"explode a grouped polyline",
       [](ExplodeFixture& f) { f.Polyline(Zigzag(5), f.doc.NewGroup()); },
       ID_EXPLODE_TO_SEGMENTS,
       {{5, 5}}},
      {"explode an ungrouped curve",
       [](ExplodeFixture& f) { f.Curve(Zigzag(4), 1); },
       ID_EXPLODE_TO_SEGMENTS,
       {{5, 5}}},
      {"curve to polyline",
       [](ExplodeFixture& f) { f.Curve(Zigzag(4), 1); },
       ID_TO_POLYLINE,
       {{5, 5}}},
      {"divide a line",
       [](ExplodeFixture& f) {
         f.Line(0, 0, 100, 0);
         f.Line(30, -50, 30, 50);
       },
       ID_DIVIDE,
       {{10, 0}, {30, 20}}},
      {"divide a polyline segment",
       [](ExplodeFixture& f) {
         f.Polyline({{0, 0}, {100, 0}, {100, 100}}, f.doc.NewGroup());
         f.Line(30, -50, 30, 50);
       },
       ID_DIVIDE,
       {{10, 0}, {30, 20}}},
      {"divide a full circle by two points",
       [](ExplodeFixture& f) { f.Arc(0, 0, 50, 0, 360); },
       ID_DIVIDE,
       {{0, 50}, {200, 0}, {0, 200}}},
      {"divide a full ellipse",
       [](ExplodeFixture& f) {
         f.Ellipse(0, 0, 60, 0.5);
         f.Line(0, -100, 0, 100);
       },
       ID_DIVIDE,
       {{60, 0}, {0, 80}}},
  };
  for (const Case& c : cases) {
    ExplodeFixture f;
    c.setup(f);
    f.cmd(c.command);
    // Taken after the command start and before the first click, so the difference is the edit
    // alone.
    const Snapshot before = f.Snap();
    // The ellipses are counted beside the snapshot, so that a divided ellipse, one turned into
    // two, is noticed in its own right.
    const int ellipses = static_cast<int>(f.LiveEllipses().size());
    const int steps = f.doc.UndoStepCounter();
    for (const tagBPOINT& p : c.clicks) f.click(p.x, p.y);
    EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1) << c.name;
    // Without this a case whose clicks missed would pass the comparison after the undo without
    // having shown anything.
    EXPECT_FALSE(f.Snap() == before && static_cast<int>(f.LiveEllipses().size()) == ellipses)
        << c.name;
    f.doc.UndoStep(false);
    EXPECT_EQ(f.Snap(), before) << c.name;
    EXPECT_EQ(static_cast<int>(f.LiveEllipses().size()), ellipses) << c.name;
  }
}

}  // namespace
}  // namespace tv::cmdtest
