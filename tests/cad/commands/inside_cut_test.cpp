// 内側切取り: the cut inside an outline of picked lines, corner points or a
// traced outline.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "cad/commands/inside_cut_commands.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/outline_chain.h"
#include "cad/model/draw_doc.h"
#include "cad/res/ids/command_ids.h"
#include "tests/cad/commands/command_fixture.h"
#include "tests/cad/commands/seen_lines.h"

namespace tv::cmdtest {
namespace {

// Sets the options that the cut reads to known values, so a test changes just what it is about.
// The destructor puts back the closing request and the trace mode, which some tests switch on.
struct CutFixture : CommandFixture {
  CutFixture() {
    Route(*s.insideCutCommands);
    opts.bCloseOutline = 0;
    opts.nInsideCutWay = 0;
    engine.bTraceMode = false;
  }
  ~CutFixture() {
    opts.bCloseOutline = 0;
    engine.bTraceMode = false;
  }
  // The rectangle (0,0)-(100,50) of four lines.
  void Rect() {
    Line(0, 0, 100, 0);
    Line(100, 0, 100, 50);
    Line(100, 50, 0, 50);
    Line(0, 50, 0, 0);
  }
  // Picks the rectangle's four sides and finishes.
  void CutByRectLines() {
    // The clicks go to the middle of the sides, away from the corners, where two lines would be
    // equally near. They follow the outline round, and finish makes the cut.
    cmd(ID_CUT_BY_OUTLINE_LINES);
    click(50, 0);
    click(100, 25);
    click(50, 50);
    click(0, 25);
    finish();
  }
  // The sign of link says where the polyline belongs: 0 is free, positive a group, negative a
  // part. The record must be in the store before ExplodePolyline, which takes its index.
  int Polyline(const std::vector<tagBPOINT>& pts, int link) {
    tagFIGPOLY rec;
    doc.FillFigHeadLinked(&rec.head, link);
    rec.head.state = 1;
    rec.firstSegment = -1;
    const int p = doc.AppendPolyline(static_cast<int>(pts.size()), &rec, pts.data());
    doc.ExplodePolyline(p);
    return p;
  }
  // The arc runs from 0 over 360 degrees, so the ellipse is a closed one.
  int Ellipse(double cx, double cy, double a, double ratio) {
    tagFIGELLIPSE rec;
    doc.FillFigHeadLinked(&rec.head, 0);
    rec.head.state = 1;
    rec.arc = {cx, cy, a, 0, 360};
    rec.ratio = ratio;
    return doc.AppendEllipse(&rec, true);
  }
  // Adds the comparison as 0 or 1, so deleted records, whose state is negative, do not count.
  int LiveEllipses() {
    int n = 0;
    for (int i = 0; i < doc.m_Ellipses.Count(); ++i) n += doc.m_Ellipses[i].head.state >= 0;
    return n;
  }
};

// The sides that Rect draws. The cut uses them as its outline and leaves them standing, so they
// belong to the expected result of the tests that pick them.
const std::vector<Seg> kRectSides = {
    {0, 0, 100, 0}, {100, 0, 100, 50}, {100, 50, 0, 50}, {0, 50, 0, 0}};

// Works on a copy, so the shared list stays as it is; an empty extra means that nothing but the
// outline is left.
std::vector<Seg> WithRect(std::vector<Seg> extra) {
  std::vector<Seg> v = kRectSides;
  v.insert(v.end(), extra.begin(), extra.end());
  return v;
}

TEST(InsideCut, LinesAgainstARectangleOfPickedLines) {
  struct Case {
    std::string name;
    std::function<void(CutFixture&)> draw;
    std::vector<Seg> want;  // the live lines afterwards, the rectangle included
  };
  // A line at y 25 from x -20 to 120 meets the sides at x 0 and 100, so it leaves -20 to 0 and 100
  // to 120. A line that starts inside keeps one piece, from the side outwards.
  const std::vector<Case> cases = {
      {"crossing keeps its two outside parts", [](CutFixture& f) { f.Line(-20, 25, 120, 25); },
       WithRect({{-20, 25, 0, 25}, {100, 25, 120, 25}})},
      {"wholly inside disappears", [](CutFixture& f) { f.Line(20, 20, 30, 20); }, WithRect({})},
      {"outside is untouched", [](CutFixture& f) { f.Line(-20, -20, 120, -20); },
       WithRect({{-20, -20, 120, -20}})},
      {"one end inside keeps the outside part", [](CutFixture& f) { f.Line(50, 25, 50, 80); },
       WithRect({{50, 50, 50, 80}})},
      {"crossing polyline becomes free lines",
       [](CutFixture& f) {
         // The first segment goes in at (0,10) and ends inside, the second comes out at (50,0),
         // and the third stays outside. Three stretches are left, as separate lines.
         f.Polyline({{-20, 10}, {50, 10}, {50, -20}, {120, -20}}, 0);
       },
       WithRect({{-20, 10, 0, 10}, {50, 0, 50, -20}, {50, -20, 120, -20}})},
  };
  for (const Case& c : cases) {
    CutFixture f;
    f.Rect();
    c.draw(f);
    f.CutByRectLines();
    // Back at step 1, the command is ready for the next outline.
    EXPECT_EQ(f.step(), 1) << c.name;
    ExpectLines(f.LiveLines(), c.want, c.name);
  }
}

TEST(InsideCut, PolylinePiecesAreFreeLines) {
  CutFixture f;
  f.Rect();
  const int group = 0;
  f.Polyline({{-20, 10}, {50, 10}, {50, -20}}, group);
  f.CutByRectLines();
  int pieces = 0;
  // The polyline's own record is deleted, not shortened; what is left of it is found among the
  // lines.
  for (int i = 0; i < f.doc.m_Polylines.Count(); ++i) EXPECT_LT(f.doc.m_Polylines[i].head.state, 0);
  for (int i = 0; i < f.doc.m_Lines.Count(); ++i) {
    const tagFIGLINE& l = f.doc.m_Lines[i];
    // Counts live free lines, so a piece that was given some other link would be missed and bring
    // the number below 6.
    if (l.head.state < 0 || l.head.link != group) continue;
    ++pieces;
  }
  EXPECT_EQ(pieces, 6) << "the four sides and the two outside pieces";
}

TEST(InsideCut, GroupedFiguresAreCutAsFreeOnesAndPartsStay) {
  // The same crossing polyline and lines, free, in a group or in a part,
  // with the group pick on or off.
  struct Case {
    std::string name;
    int kind;  // 0 free, 1 grouped, 2 a part's members
    bool groupMode;
  };
  const Case cases[] = {{"free", 0, true},
                        {"grouped, group mode on", 1, true},
                        {"grouped, group mode off", 1, false},
                        {"part members", 2, true}};
  for (const Case& c : cases) {
    CutFixture f;
    f.Rect();
    int link = 0;
    if (c.kind == 1) link = f.doc.NewGroup();
    if (c.kind == 2) link = -f.doc.NewPart();
    // Guards the case itself: a group or part number of 0 would turn it silently into the free
    // case.
    ASSERT_EQ(link != 0, c.kind != 0);
    f.Polyline({{-20, 10}, {50, 10}, {50, -20}, {120, -20}}, link);
    // Starts inside the rectangle and leaves through the top side, so the stretch from y 50 to 80
    // is what a cut keeps.
    tagBLINE crossing{{50, 25}, {50, 80}};
    f.doc.AppendLineGeom(&crossing, link);
    // Lies far from the outline and must come through unchanged, with its link.
    tagBLINE away{{200, 200}, {210, 200}};
    f.doc.AppendLineGeom(&away, link);
    f.engine.bGroupMode = c.groupMode ? 1 : 0;
    // The engine and the document hold a flag each for the group pick. They are set to the same
    // value here, and the part case checks that they still agree after the cut.
    f.doc.m_bGroupPick = f.engine.bGroupMode;
    f.CutByRectLines();
    if (c.kind == 2) {
      // The part's polyline stays whole: its segments are still seen.
      ExpectLines(SeenLines(f.doc),
                  WithRect({{-20, 10, 50, 10},
                            {50, 10, 50, -20},
                            {50, -20, 120, -20},
                            {50, 25, 50, 80},
                            {200, 200, 210, 200}}),
                  c.name);
      EXPECT_EQ(f.doc.m_bGroupPick, f.engine.bGroupMode) << c.name << ": the group pick is back";
      continue;
    }
    // Free and grouped figures give the same lines, whether the group pick is on or off; the link
    // of the pieces is looked at separately below.
    ExpectLines(f.LiveLines(),
                WithRect({{-20, 10, 0, 10},
                          {50, 0, 50, -20},
                          {50, -20, 120, -20},
                          {50, 50, 50, 80},
                          {200, 200, 210, 200}}),
                c.name);
    for (int i = 0; i < f.doc.m_Polylines.Count(); ++i)
      EXPECT_LT(f.doc.m_Polylines[i].head.state, 0) << c.name;
    int inGroup = 0;
    for (int i = 0; i < f.doc.m_Lines.Count(); ++i) {
      const tagFIGLINE& l = f.doc.m_Lines[i];
      if (l.head.state >= 0 && link != 0 && l.head.link == link) ++inGroup;
    }
    if (c.kind == 1) {
      // Five is three pieces of the polyline, one of the crossing line and the line that was not
      // touched.
      EXPECT_EQ(inGroup, 5) << c.name << ": the pieces keep the group";
    }
  }
}

TEST(InsideCut, CirclesAndArcsAndWhatIsNotCut) {
  struct Case {
    std::string name;
    std::function<void(CutFixture&)> draw;
    std::vector<tagBCIRC> want;
  };
  // Values are centre, radius, start and sweep in degrees. The circle at (100,25) keeps 270 over
  // 180, its half to the right of x 100. The arc at (50,50) runs from (50,60) through (40,50) to
  // (50,40), and the quarter above y 50 is kept. The circle through a corner has its centre 60 and
  // 30 away from (100,50), so it meets the outline there and has the rest inside it.
  const std::vector<Case> cases = {
      {"circle enclosing the outline is unchanged",
       [](CutFixture& f) { f.Arc(50, 25, 200, 0, 360); },
       {{50, 25, 200, 0, 360}}},
      {"circle wholly inside disappears", [](CutFixture& f) { f.Arc(50, 25, 10, 0, 360); }, {}},
      {"circle inside touching a side disappears",
       [](CutFixture& f) { f.Arc(50, 10, 10, 0, 360); },
       {}},
      {"circle round the outline through one corner is unchanged",
       [](CutFixture& f) { f.Arc(40, 20, std::hypot(60.0, 30.0), 0, 360); },
       {{40, 20, std::hypot(60.0, 30.0), 0, 360}}},
      {"circle across the right side keeps its outside half",
       [](CutFixture& f) { f.Arc(100, 25, 10, 0, 360); },
       {{100, 25, 10, 270, 180}}},
      {"arc across the top keeps its outside pieces",
       [](CutFixture& f) { f.Arc(50, 50, 10, 90, 180); },
       {{50, 50, 10, 90, 90}}},
      {"arc outside is untouched",
       [](CutFixture& f) { f.Arc(200, 25, 10, 30, 60); },
       {{200, 25, 10, 30, 60}}},
  };
  for (const Case& c : cases) {
    CutFixture f;
    f.Rect();
    c.draw(f);
    f.CutByRectLines();
    const auto got = f.LiveCircles();
    // Stops the test on a wrong number of arcs, since the loop below uses the same index on both
    // lists.
    ASSERT_EQ(got.size(), c.want.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].cx, c.want[i].cx, 1e-6) << c.name;
      EXPECT_NEAR(got[i].cy, c.want[i].cy, 1e-6) << c.name;
      EXPECT_NEAR(got[i].r, c.want[i].r, 1e-6) << c.name;
      // The angle is compared as a plain number, so the half circle has to start at 270; -90 would
      // fail although it is the same place.
      EXPECT_NEAR(got[i].start, c.want[i].start, 1e-6) << c.name;
      EXPECT_NEAR(got[i].sweep, c.want[i].sweep, 1e-6) << c.name;
    }
  }
  // A circle in this place would disappear, but the ellipse has to survive.
  CutFixture f;
  f.Rect();
  f.Ellipse(50, 25, 10, 0.5);
  f.CutByRectLines();
  EXPECT_EQ(f.LiveEllipses(), 1) << "an ellipse inside is not cut";
}

// The four figures make the cut split a line, delete a line, break up a polyline and shorten a
// circle. One back must undo the lot, so a change recorded in a step of its own would show as a
// difference.
TEST(InsideCut, TheWholeCutIsOneUndoStep) {
  CutFixture f;
  f.Rect();
  f.Line(-20, 25, 120, 25);
  f.Line(20, 20, 30, 20);
  f.Polyline({{-20, 10}, {50, 10}, {50, -20}}, 0);
  f.Arc(100, 25, 10, 0, 360);
  // Taken before the command starts, so it also shows that picking the sides leaves nothing in the
  // drawing.
  const Snapshot before = f.Snap();
  f.CutByRectLines();
  EXPECT_FALSE(f.Snap() == before);
  EXPECT_EQ(f.doc.m_HatchEdges.Count(), 0) << "no work edge in the store";
  f.back();  // step 1: the last result taken back
  EXPECT_TRUE(f.Snap() == before);
}

// A refused request must leave both the drawing and the picks, so that the user can go on picking.
TEST(InsideCut, CloseRequestIsRefusedWithFewerThanTwoOrCurvedEnds) {
  struct Case {
    std::string name;
    std::function<void(CutFixture&)> draw;
    std::vector<tagBPOINT> picks;
  };
  const std::vector<Case> cases = {
      {"one element", [](CutFixture& f) { f.Line(0, 0, 100, 0); }, {{50, 0}}},
      {"an arc at the end",
       [](CutFixture& f) {
         f.Line(0, 0, 100, 0);
         f.Arc(100, 25, 25, 270, 180);
       },
       {{50, 0}, {125, 25}}},
  };
  for (const Case& c : cases) {
    CutFixture f;
    c.draw(f);
    // In the second case this line lies in the region that joining the free ends would close, so a
    // cut made by mistake would change the snapshot.
    f.Line(20, 10, 30, 10);
    f.cmd(ID_CUT_BY_OUTLINE_LINES);
    for (const tagBPOINT& p : c.picks) f.click(p.x, p.y);
    // Step and snapshot are taken after the picks, so the comparison covers finish alone.
    const int step = f.step();
    const Snapshot before = f.Snap();
    f.opts.bCloseOutline = 1;
    f.finish();
    EXPECT_TRUE(f.Snap() == before) << c.name;
    EXPECT_EQ(f.step(), step) << c.name << ": the picks stay";
    EXPECT_EQ(f.doc.m_HatchEdges.Count(), 0) << c.name;
  }
}

// The two lines meet at (100,0), and the request joins their free ends (0,0) and (100,100). The
// third line, at y 20 from x 60 to 90, is below that diagonal and goes. The expected list also
// shows that the joining edge is not left as a line of the drawing.
TEST(InsideCut, CloseRequestJoinsTwoLinesAndCuts) {
  CutFixture f;
  f.Line(0, 0, 100, 0);
  f.Line(100, 0, 100, 100);
  f.Line(60, 20, 90, 20);  // inside the triangle (0,0) (100,0) (100,100)
  f.cmd(ID_CUT_BY_OUTLINE_LINES);
  f.click(50, 0);
  f.click(100, 50);
  f.opts.bCloseOutline = 1;
  f.finish();
  ExpectLines(f.LiveLines(), {{0, 0, 100, 0}, {100, 0, 100, 100}}, "closed by the request");
  EXPECT_EQ(f.step(), 1);
}

// Clicking the first corner again closes the outline and cuts at once, without a finish. The
// corners need no lines in the drawing, so the crossing line is the one figure here.
TEST(InsideCut, ThreeCornersAndTheFirstAgainCutAtOnce) {
  CutFixture f;
  f.Line(-20, 25, 120, 25);
  f.cmd(ID_CUT_BY_OUTLINE_POINTS);
  f.click(0, 0);
  f.click(100, 0);
  f.click(100, 50);
  f.click(0, 50);
  EXPECT_EQ(f.LiveLines().size(), 1u) << "nothing cut before the outline closes";
  f.click(0, 0);
  ExpectLines(f.LiveLines(), {{-20, 25, 0, 25}, {100, 25, 120, 25}}, "points");
  EXPECT_EQ(f.step(), 1);
  // The outline stays shown dotted until the next click.
  int dotted = 0;
  // The shown sides are told from highlighted drawing lines by their negative index; four corners
  // make four sides.
  for (const auto& it : f.s.selection.lists.lines) dotted += it.index < 0;
  EXPECT_EQ(dotted, 4);
  EXPECT_EQ(f.doc.m_HatchEdges.Count(), 0);
}

TEST(InsideCut, BadInputChangesNothing) {
  CutFixture f;
  f.Rect();
  f.cmd(ID_CUT_BY_OUTLINE_LINES);
  f.click(300, 200);  // nothing there
  // A pick that hits nothing does not advance the command.
  EXPECT_EQ(f.step(), 1);
  f.end();
  f.cmd(ID_CUT_BY_OUTLINE_POINTS);
  f.click(10, 10);
  f.click(10.0005, 10);  // closer than 0.001 to the previous corner
  // Step 2 and a single mark show that the first corner was taken and the second, 0.0005 away, was
  // not.
  EXPECT_EQ(f.step(), 2);
  EXPECT_EQ(f.s.selection.lists.marks.size(), 1u);
}

TEST(InsideCut, TraceModeStartsTheTracedWayAndResetClearsTheChain) {
  CutFixture f;
  f.Rect();
  f.Line(20, 20, 30, 20);
  // Has to be set before the command starts, because the start is where ID_CUT_BY_OUTLINE_LINES
  // goes over to ID_AUTO_CUT.
  f.engine.bTraceMode = true;
  f.cmd(ID_CUT_BY_OUTLINE_LINES);
  EXPECT_EQ(f.engine.nCommand, ID_AUTO_CUT);
  EXPECT_EQ(f.prompt(), 908);
  f.click(50, 0);
  EXPECT_GT(f.step(), 1);
  f.h.reset();
  EXPECT_EQ(f.step(), 1);
  // Elements left in the chain would join the outline traced next.
  EXPECT_EQ(f.s.insideCutCommands->Chain().Count(), 0);
  // Two sides are clicked this time, yet the line inside goes as if the four had been picked.
  f.click(50, 0);
  f.click(100, 25);
  f.finish();
  ExpectLines(f.LiveLines(), kRectSides, "traced");
}

}  // namespace
}  // namespace tv::cmdtest
