// The hatch drawing commands driven through the engine: the diagonal
// hatch and its origin options, picked outlines (circles, arcs, polylines,
// lines), traced outlines, clicked outline points, the family command, the
// closed-region hatch and the undo and redo of each.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "cad/annotation/hatch_commands.h"
#include "cad/annotation/hatch_engine.h"
#include "cad/annotation/hatch_settings.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/pick_list.h"
#include "cad/res/ids/command_ids.h"
#include "cad/session/draw_session.h"
#include "common/geometry/paper.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv::cmdtest {
namespace {

// One live hatch with its outline elements.
struct HatchRow {
  // The index takes part in the comparison, so undo and redo must bring a hatch back in the same
  // slot and not merely with the same look.
  int index, pattern, refMode;
  double refX, refY, p1, p2, angle;
  std::vector<std::tuple<int, int, double, double>> elements;  // kind, visible, x, y
  // Compares the doubles exactly. That suits undo and redo, which must restore the stored values;
  // computed outlines are compared with a tolerance further down.
  bool operator==(const HatchRow&) const = default;
};

void ResetHatchOptions(OptionValues& v) {
  v.nHatchPattern = 0;
  v.hatchAngle = 0;
  v.nHatchOrigin = 0;
  v.nHatchKind = 0;
  v.bCloseOutline = 0;
  v.bTraceMode = 0;
}

struct HatchFixture : CommandFixture {
  HatchCommands& hatches = *s.hatchCommands;

  HatchFixture() {
    ResetHatchOptions(opts);
    Route(hatches);
  }
  ~HatchFixture() { ResetHatchOptions(opts); }

  std::vector<HatchRow> Hatches() {
    std::vector<HatchRow> v;
    for (int i = 0; i < doc.m_Hatches.Count(); ++i) {
      const tagFIGHATCH& h = doc.m_Hatches[i];
      // A negative state marks a deleted hatch whose record is still in the store.
      if (h.head.state < 0) continue;
      HatchRow r{i, h.pattern, h.refMode, h.ref.x, h.ref.y, h.param1, h.param2, h.angle, {}};
      for (int k = 0; k < h.edgeCount; ++k) {
        // The edges of all hatches share one array, and a hatch owns the run of edgeCount entries
        // that starts at firstEdge.
        const tagHATCHEDGE& e = doc.m_HatchEdges[h.firstEdge + k];
        r.elements.emplace_back(e.kind, e.edge, e.x, e.y);
      }
      v.push_back(r);
    }
    return v;
  }
  // Adds a live polyline through the points and returns its index. A closed one has to repeat its
  // first point at the end.
  int Polyline(const std::vector<tagBPOINT>& pts) {
    tagFIGPOLY rec;
    doc.FillFigHeadLinked(&rec.head, 0);
    rec.head.state = 1;
    rec.firstSegment = -1;
    const int p = doc.AppendPolyline(static_cast<int>(pts.size()), &rec, pts.data());
    doc.ExplodePolyline(p);
    return p;
  }
  // The live figures; the groups by their member lists (a group's state
  // doubles as the selection's scratch mark, which ending a command resets).
  Snapshot Stores() {
    Snapshot r = Snap();
    r.groups.clear();
    for (int i = 0; i < doc.m_Groups.Count(); ++i) {
      bool live = false;
      const tagFIGGROUP& g = doc.m_Groups[i];
      // The kinds and indexes are parallel lists. A group counts as live as soon as one of its
      // member lines is live; members of other kinds are not looked at.
      for (std::size_t k = 0; k < g.memberIndexes.size(); ++k)
        if (g.memberKinds[k] == FIG_LINE && doc.m_Lines[g.memberIndexes[k]].head.state >= 0)
          live = true;
      // Groups are recorded by their position plus one, so the first group is 1.
      if (live) r.groups.push_back(i + 1);
    }
    return r;
  }
  // The square (0,0)-(100,50) of four lines.
  void Square() {
    Line(0, 0, 100, 0);
    Line(100, 0, 100, 50);
    Line(100, 50, 0, 50);
    Line(0, 50, 0, 0);
  }
};

using Elements = std::vector<std::tuple<int, int, double, double>>;

void ExpectElements(const Elements& got, const Elements& want, const std::string& what) {
  // Stops before the loop on a length mismatch, since the loop indexes both lists by the length of
  // the first.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(std::get<0>(got[i]), std::get<0>(want[i])) << what << " element " << i;
    EXPECT_EQ(std::get<1>(got[i]), std::get<1>(want[i])) << what << " element " << i;
    EXPECT_NEAR(std::get<2>(got[i]), std::get<2>(want[i]), 1e-6) << what << " element " << i;
    EXPECT_NEAR(std::get<3>(got[i]), std::get<3>(want[i]), 1e-6) << what << " element " << i;
  }
}

// The closed outline's vertices in either direction from any start equal
// the polygon `want` (closed, first point repeated).
bool SamePolygon(const Elements& got, std::vector<tagBPOINT> want) {
  // Both lists include the repeated closing point, so a rectangle has five entries on each side.
  if (got.size() != want.size() || want.size() < 2) return false;
  std::vector<tagBPOINT> g;
  for (const auto& e : got) {
    // An arc or circle entry fails at once, so its centre cannot pass for a corner.
    if (std::get<0>(e) != HATCHEDGE_VERTEX) return false;
    g.push_back({std::get<2>(e), std::get<3>(e)});
  }
  auto same = [](const tagBPOINT& a, const tagBPOINT& b) {
    return std::fabs(a.x - b.x) < 1e-6 && std::fabs(a.y - b.y) < 1e-6;
  };
  if (!same(g.front(), g.back())) return false;
  // The repeated point is dropped from both lists, because the cyclic comparison below needs each
  // corner once.
  g.pop_back();
  want.pop_back();
  const std::size_t n = g.size();
  for (int dir : {1, -1})
    for (std::size_t s = 0; s < n; ++s) {
      bool ok = true;
      for (std::size_t i = 0; i < n && ok; ++i) {
        // Going backwards adds n - i instead of subtracting i, which keeps the unsigned index from
        // wrapping below zero. With n = 4 and s = 1 the backward walk visits 1, 0, 3, 2.
        const std::size_t j = (s + (dir > 0 ? i : n - i)) % n;
        ok = same(g[i], want[j]);
      }
      if (ok) return true;
    }
  return false;
}

TEST(DiagonalHatch, TwoCornersMakeTheRectangleWithTheCurrentPattern) {
  HatchFixture f;
  f.opts.nHatchPattern = 3;
  f.opts.hatchAngle = 30;
  f.cmd(ID_DIAGONAL_HATCH);
  EXPECT_EQ(f.prompt(), 551);
  f.click(0, 0);
  EXPECT_EQ(f.step(), 2);
  f.click(0, 0);  // equal corners: nothing, still waiting for the second
  EXPECT_TRUE(f.Hatches().empty());
  EXPECT_EQ(f.step(), 2);
  f.click(100, 50);
  const auto h = f.Hatches();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(f.step(), 1);
  EXPECT_EQ(h[0].pattern, 3);
  EXPECT_EQ(h[0].p1, 10);
  EXPECT_EQ(h[0].p2, 10);
  EXPECT_NEAR(h[0].angle, 30, 1e-9);
  EXPECT_EQ(h[0].refMode, 0);
  EXPECT_TRUE(SamePolygon(h[0].elements, {{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}}));
  // SamePolygon accepts any starting corner, so the start at the first clicked corner is checked
  // separately.
  EXPECT_EQ(std::get<2>(h[0].elements.front()), 0);
  EXPECT_EQ(std::get<3>(h[0].elements.front()), 0);
  EXPECT_EQ(f.engine.State().lastCreated, h[0].index);
}

TEST(DiagonalHatch, OriginOptionsAskOrSetTheOrigin) {
  tagBLINE paper{};
  // The same paper number, 0, is set in each fixture below. The expected origin takes the smaller
  // x and y because it must not depend on which corner the paper's line starts from.
  PaperGetSize(0, &paper);
  struct Case {
    const char* name;
    int option, pattern;
    bool asks;
    int refMode;
    double refX, refY;
  };
  // Pattern 8 overrides both origin options: it neither asks for a point nor takes the paper
  // corner, and the first clicked corner (10, 10) stays the reference.
  const Case cases[] = {
      {"first vertex", 0, 0, false, 0, 10, 10},
      {"picked", 1, 0, true, 1, 33, 27},
      {"picked, solid never asks", 1, 8, false, 0, 10, 10},
      {"paper corner", 2, 0, false, 2, std::min(paper.p1.x, paper.p2.x),
       std::min(paper.p1.y, paper.p2.y)},
      {"paper corner, solid keeps the vertex", 2, 8, false, 0, 10, 10},
  };
  for (const Case& c : cases) {
    HatchFixture f;
    f.doc.m_nPaper = 0;
    f.opts.nHatchOrigin = c.option;
    f.opts.nHatchPattern = c.pattern;
    f.cmd(ID_DIAGONAL_HATCH);
    f.click(10, 10);
    f.click(60, 40);
    // Only the asking case has a third step, and no hatch may exist until its point is clicked.
    if (c.asks) {
      EXPECT_EQ(f.step(), 3) << c.name;
      EXPECT_EQ(f.prompt(), 735) << c.name;
      EXPECT_TRUE(f.Hatches().empty()) << c.name;
      f.click(33, 27);
    }
    const auto h = f.Hatches();
    ASSERT_EQ(h.size(), 1u) << c.name;
    EXPECT_EQ(f.step(), 1) << c.name;
    EXPECT_EQ(h[0].refMode, c.refMode) << c.name;
    EXPECT_NEAR(h[0].refX, c.refX, 1e-9) << c.name;
    EXPECT_NEAR(h[0].refY, c.refY, 1e-9) << c.name;
    if (c.pattern == 8) {
      EXPECT_EQ(h[0].angle, 0) << c.name;
    }
  }
}

TEST(DiagonalHatch, StepBackTakesTheHatchAndOffersTheSecondCornerAgain) {
  HatchFixture f;
  f.cmd(ID_DIAGONAL_HATCH);
  f.click(0, 0);
  f.click(100, 50);
  ASSERT_EQ(f.Hatches().size(), 1u);
  f.back();
  EXPECT_TRUE(f.Hatches().empty());
  EXPECT_EQ(f.step(), 2);
  // The first corner was kept, so this one click completes a new rectangle from (0, 0).
  f.click(40, 30);
  const auto h = f.Hatches();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_TRUE(SamePolygon(h[0].elements, {{0, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}}));
}

TEST(OutlineHatch, SingleFiguresCloseOnThemselvesOrGiveNothing) {
  struct Case {
    const char* name;
    std::function<void(HatchFixture&)> draw;
    tagBPOINT pick;
    Elements want;  // empty: no hatch
  };
  // The circle's outline is a start vertex, its centre and the same vertex again. The quarter arc
  // becomes a sector: centre, arc start, arc centre, arc end, centre. It is picked at 45 degrees,
  // where 50 + 10 cos 45 is 57.0710678.
  const Case cases[] = {
      {"circle",
       [](HatchFixture& f) { f.Arc(50, 50, 10, 0, 360); },
       {60, 50},
       {{0, 1, 60, 50}, {2, 1, 50, 50}, {0, 1, 60, 50}}},
      {"arc: a sector",
       [](HatchFixture& f) { f.Arc(50, 50, 10, 0, 90); },
       {57.0710678, 57.0710678},
       {{0, 1, 50, 50}, {0, 1, 60, 50}, {1, 1, 50, 50}, {0, 1, 50, 60}, {0, 1, 50, 50}}},
      {"closed polyline",
       [](HatchFixture& f) {
         f.Polyline({{0, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}});
       },
       {20, 0},
       {{0, 1, 0, 0}, {0, 1, 40, 0}, {0, 1, 40, 30}, {0, 1, 0, 30}, {0, 1, 0, 0}}},
      {"open polyline",
       [](HatchFixture& f) {
         f.Polyline({{0, 0}, {40, 0}, {40, 30}});
       },
       {20, 0},
       {}},
      {"single line", [](HatchFixture& f) { f.Line(0, 0, 40, 0); }, {20, 0}, {}},
  };
  for (const Case& c : cases) {
    HatchFixture f;
    c.draw(f);
    f.cmd(ID_OUTLINE_HATCH);
    EXPECT_EQ(f.prompt(), 554) << c.name;
    f.click(c.pick.x, c.pick.y);
    EXPECT_EQ(f.step(), 2) << c.name;
    f.finish();
    const auto h = f.Hatches();
    // A figure that cannot close by itself makes no hatch, and the pick is kept so that more
    // figures can be added.
    if (c.want.empty()) {
      EXPECT_TRUE(h.empty()) << c.name;
      EXPECT_EQ(f.step(), 2) << c.name << ": the chain stays";
      continue;
    }
    ASSERT_EQ(h.size(), 1u) << c.name;
    EXPECT_EQ(f.step(), 1) << c.name;
    ExpectElements(h[0].elements, c.want, c.name);
  }
}

TEST(OutlineHatch, PickedLinesCloseAtTheCrossingOfTheLastAndTheFirst) {
  HatchFixture f;
  // Lines running past the corners: the outline is cut at the corners.
  f.Line(-10, 0, 110, 0);
  f.Line(100, -10, 100, 60);
  f.Line(110, 50, -10, 50);
  f.Line(0, 60, 0, -10);
  f.cmd(ID_OUTLINE_HATCH);
  // The picks go round the outline in order, and each neighbouring pair of lines gives one corner.
  f.click(50, 0);
  f.click(100, 25);
  f.click(50, 50);
  f.click(0, 25);
  EXPECT_EQ(f.step(), 5);
  f.finish();
  const auto h = f.Hatches();
  ASSERT_EQ(h.size(), 1u);
  // No line ends at a corner, so exact corners here mean that the crossings were computed,
  // including (0, 0) between the last line and the first.
  EXPECT_TRUE(SamePolygon(h[0].elements, {{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}}));
  EXPECT_EQ(f.step(), 1);
}

TEST(OutlineHatch, CloseRequestJoinsTheFreeEnds) {
  HatchFixture f;
  f.Line(0, 0, 100, 0);
  f.Line(100, 0, 100, 50);
  f.cmd(ID_OUTLINE_HATCH);
  f.click(50, 0);
  f.click(100, 25);
  // The two lines leave free ends at (100, 50) and (0, 0). The request adds the straight edge
  // between them, which makes a triangle.
  f.opts.bCloseOutline = 1;
  f.finish();
  const auto h = f.Hatches();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_TRUE(SamePolygon(h[0].elements, {{0, 0}, {100, 0}, {100, 50}, {0, 0}}));
  // The request is used up by the hatch it closed, so the next outline starts without it.
  EXPECT_EQ(f.opts.bCloseOutline, 0);
}

TEST(OutlineHatch, OriginOptionOneWaitsForTheOriginAfterTheRightButton) {
  HatchFixture f;
  f.opts.nHatchOrigin = 1;
  f.Arc(50, 50, 10, 0, 360);
  f.cmd(ID_OUTLINE_HATCH);
  f.click(60, 50);
  f.finish();
  // The outline is complete but the hatch is not made yet; step -1 waits for the origin click.
  EXPECT_EQ(f.step(), -1);
  EXPECT_EQ(f.prompt(), 736);
  EXPECT_TRUE(f.Hatches().empty());
  f.click(7, 8);
  const auto h = f.Hatches();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].refMode, 1);
  EXPECT_EQ(h[0].refX, 7);
  EXPECT_EQ(h[0].refY, 8);
  EXPECT_EQ(f.step(), 1);
}

TEST(TracedHatch, TwoPicksTraceTheSquare) {
  HatchFixture f;
  f.Square();
  f.Line(20, 20, 30, 20);  // inside, not connected
  f.cmd(ID_TRACED_HATCH);
  EXPECT_EQ(f.prompt(), 563);
  f.click(50, 0);
  f.click(100, 25);
  EXPECT_TRUE(f.Hatches().empty()) << "the trace does not finish";
  f.finish();
  const auto h = f.Hatches();
  ASSERT_EQ(h.size(), 1u);
  // The exact corner count also proves that the loose line inside did not get into the outline.
  EXPECT_TRUE(SamePolygon(h[0].elements, {{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}}));
}

TEST(TracedHatch, OutlineCommandRunsTracedInTraceMode) {
  HatchFixture f;
  f.engine.bTraceMode = true;
  f.cmd(ID_OUTLINE_HATCH);
  // The outline command is replaced by the traced one at the start, so the running command's id
  // changes as well.
  EXPECT_EQ(f.engine.nCommand, ID_TRACED_HATCH);
  f.engine.bTraceMode = false;
}

TEST(OutlinePointsHatch, ClickedPointsCloseOnTheRightButtonOrNearTheFirst) {
  {
    HatchFixture f;
    f.cmd(ID_OUTLINE_POINTS_HATCH);
    f.click(0, 0);
    f.click(0.0005, 0);  // closer than 0.001: ignored
    EXPECT_EQ(f.step(), 2);
    f.click(50, 0);
    f.click(50, 40);
    // The ignored click took no step, so three kept points give step 4.
    EXPECT_EQ(f.step(), 4);
    f.finish();
    const auto h = f.Hatches();
    ASSERT_EQ(h.size(), 1u);
    ExpectElements(h[0].elements, {{0, 1, 0, 0}, {0, 1, 50, 0}, {0, 1, 50, 40}, {0, 1, 0, 0}},
                   "triangle");
    EXPECT_EQ(f.step(), 1);
    EXPECT_TRUE(f.s.selection.lists.marks.empty());
  }
  {
    HatchFixture f;
    f.cmd(ID_OUTLINE_POINTS_HATCH);
    f.click(0, 0);
    f.click(50, 0);
    f.click(50, 40);
    f.click(0, 40);
    EXPECT_TRUE(f.Hatches().empty());
    f.click(1, 1);  // the fifth click near the first closes at once
    const auto h = f.Hatches();
    ASSERT_EQ(h.size(), 1u);
    // The outline ends on the first point itself, (0, 0), and not on the clicked (1, 1): the
    // closing click only selects the end.
    ExpectElements(h[0].elements,
                   {{0, 1, 0, 0}, {0, 1, 50, 0}, {0, 1, 50, 40}, {0, 1, 0, 40}, {0, 1, 0, 0}},
                   "closed by a click");
    EXPECT_EQ(f.step(), 1);
  }
  {
    HatchFixture f;
    f.cmd(ID_OUTLINE_POINTS_HATCH);
    f.click(0, 0);
    f.click(50, 0);
    f.click(50, 40);
    f.click(1, 1);  // the fourth click near the first closes the triangle
    const auto h = f.Hatches();
    ASSERT_EQ(h.size(), 1u);
    ExpectElements(h[0].elements, {{0, 1, 0, 0}, {0, 1, 50, 0}, {0, 1, 50, 40}, {0, 1, 0, 0}},
                   "closed by the fourth click");
  }
}

TEST(OutlinePointsHatch, PreviewShowsTheClosingEdgeFromTheFourthPoint) {
  HatchFixture f;
  f.cmd(ID_OUTLINE_POINTS_HATCH);
  std::vector<tagBLINE> lines;
  f.click(0, 0);
  f.click(50, 0);
  // With two points fixed the cursor would be the third, and no closing edge is shown yet.
  EXPECT_FALSE(f.hatches.PreviewAt({50, 40}, &lines));
  f.click(50, 40);
  // With three points fixed the cursor stands for the fourth, and the single preview line runs
  // from it back to the first point.
  ASSERT_TRUE(f.hatches.PreviewAt({0, 40}, &lines));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(SameSeg(lines[0], {0, 40, 0, 0}));
}

TEST(HatchFamily, PostsTheSubCommandUsedLast) {
  const int subs[] = {ID_DIAGONAL_HATCH, ID_OUTLINE_HATCH, ID_OUTLINE_POINTS_HATCH,
                      ID_REGION_HATCH};
  for (int sub : subs) {
    HatchFixture f;
    f.cmd(sub);
    // The sub-command is ended and seen to be gone, so the id found after the family command can
    // only come from the posted one.
    f.end();
    EXPECT_EQ(f.engine.nCommand, 0) << sub;
    f.cmd(ID_DRAW_HATCH);  // posts the sub-command, which the router delivers
    EXPECT_EQ(f.engine.nCommand, sub);
  }
}

TEST(RegionHatch, FourLinesGetPatternLinesInsideOnly) {
  HatchFixture f;
  f.Square();
  // Another colour inside does not stop the pattern lines.
  const int other = f.Line(50, 10, 50, 40);
  // The colour is changed directly in the record, which makes this line differ from the reference.
  // It sits across the middle, so it would split the pattern lines if it counted as a boundary.
  f.doc.m_Lines[other].head.color = 5;
  // Counted after the extra line, so the lines from here on are the pattern's alone.
  const int before = f.doc.m_Lines.Count();
  f.cmd(ID_REGION_HATCH);
  EXPECT_EQ(f.prompt(), 579);
  f.click(50, 0);  // the reference: the bottom line
  EXPECT_EQ(f.step(), 2);
  // The corners (-20, -20) and (120, 70) enclose the whole square and put the centre at (50, 25).
  // Steps of 10 from y = 25 give 5, 15, 25, 35 and 45; the next ones, -5 and 55, miss the square.
  f.click(-20, -20);
  f.click(120, 70);
  EXPECT_EQ(f.step(), 1);
  std::vector<tagBLINE> made;
  for (int i = before; i < f.doc.m_Lines.Count(); ++i) made.push_back(f.doc.m_Lines[i].line);
  // Origin 0: the rectangle's centre (50, 25); pitch 10.
  ExpectLines(
      made,
      {{0, 5, 100, 5}, {0, 15, 100, 15}, {0, 25, 100, 25}, {0, 35, 100, 35}, {0, 45, 100, 45}},
      "inside");
  // One group holds them.
  const int link = f.doc.m_Lines[before].head.link;
  // A link above 0 means that the line belongs to a group.
  EXPECT_GT(link, 0);
  for (int i = before; i < f.doc.m_Lines.Count(); ++i) EXPECT_EQ(f.doc.m_Lines[i].head.link, link);
}

TEST(RegionHatch, APolylineSegmentIsAReferenceAndItsSegmentsTheBoundary) {
  HatchFixture f;
  const int poly = f.h.AddPolyline({{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}}, true);
  ASSERT_GE(poly, 0);
  // Taken after the polyline is added, so only lines made by the hatch are compared.
  const int before = f.doc.m_Lines.Count();
  f.cmd(ID_REGION_HATCH);
  f.click(50, 0);  // the reference: the bottom segment
  EXPECT_EQ(f.step(), 2);
  f.click(-20, -20);
  f.click(120, 70);
  EXPECT_EQ(f.step(), 1);
  std::vector<tagBLINE> made;
  for (int i = before; i < f.doc.m_Lines.Count(); ++i) made.push_back(f.doc.m_Lines[i].line);
  ExpectLines(
      made,
      {{0, 5, 100, 5}, {0, 15, 100, 15}, {0, 25, 100, 25}, {0, 35, 100, 35}, {0, 45, 100, 45}},
      "inside");
  // The polyline serves as the boundary only and must still be live afterwards.
  EXPECT_GE(f.doc.m_Polylines[poly].head.state, 0);
}

TEST(RegionHatch, NoFigureOfTheReferenceInTheRectangleGoesBackToTheFirstCorner) {
  HatchFixture f;
  f.Square();
  const int lines = f.doc.m_Lines.Count();
  f.cmd(ID_REGION_HATCH);
  f.click(50, 0);
  // This rectangle lies strictly inside the square, so none of the four sides is in it.
  f.click(10, 10);  // a rectangle holding no figure wholly
  f.click(90, 40);
  EXPECT_EQ(f.step(), 2);
  // The count covers deleted records too, so the failed attempt must not have added even a
  // temporary line.
  EXPECT_EQ(f.doc.m_Lines.Count(), lines);
  // The one mark left is for the reference, which is why the next click can be a first corner
  // again.
  EXPECT_EQ(f.s.selection.lists.marks.size(), 1u);
}

TEST(RegionHatch, BricksLayCoursesAndJointsInside) {
  HatchFixture f;
  f.Square();
  f.opts.nHatchPattern = HATCH_KIND_BRICK_H;
  const int before = f.doc.m_Lines.Count();
  f.cmd(ID_REGION_HATCH);
  f.click(50, 0);
  f.click(-20, -20);
  f.click(120, 70);
  int courses = 0, joints = 0;
  for (int i = before; i < f.doc.m_Lines.Count(); ++i) {
    const tagBLINE& l = f.doc.m_Lines[i].line;
    // The clicked rectangle is larger than the square, so these limits show that the bricks are
    // cut at the boundary and not at the rectangle.
    for (const tagBPOINT& p : {l.p1, l.p2}) {
      EXPECT_GE(p.x, -1e-6);
      EXPECT_LE(p.x, 100 + 1e-6);
      EXPECT_GE(p.y, -1e-6);
      EXPECT_LE(p.y, 50 + 1e-6);
    }
    // Courses and joints are told apart by direction alone: equal y is a course, equal x a joint.
    if (std::fabs(l.p1.y - l.p2.y) < 1e-9) ++courses;
    else if (std::fabs(l.p1.x - l.p2.x) < 1e-9) {
      ++joints;
      EXPECT_LE(std::fabs(l.p1.y - l.p2.y), 10 + 1e-6) << "a joint spans one course";
    }
  }
  // The square is 50 high and the courses are 10 apart, which gives five.
  EXPECT_EQ(courses, 5);
  EXPECT_GT(joints, 0);
}

TEST(HatchCommands, UndoAndRedoRestoreTheStores) {
  struct Case {
    const char* name;
    std::function<void(HatchFixture&)> run;
  };
  const Case cases[] = {
      {"diagonal",
       [](HatchFixture& f) {
         f.cmd(ID_DIAGONAL_HATCH);
         f.click(0, 0);
         f.click(30, 20);
       }},
      {"outline",
       [](HatchFixture& f) {
         f.cmd(ID_OUTLINE_HATCH);
         f.click(50, 0);
         f.click(100, 25);
         f.click(50, 50);
         f.click(0, 25);
         f.finish();
       }},
      {"outline points",
       [](HatchFixture& f) {
         f.cmd(ID_OUTLINE_POINTS_HATCH);
         f.click(0, 0);
         f.click(30, 0);
         f.click(30, 30);
         f.finish();
       }},
      {"traced",
       [](HatchFixture& f) {
         f.cmd(ID_TRACED_HATCH);
         f.click(50, 0);
         f.click(100, 25);
         f.finish();
       }},
      {"region",
       [](HatchFixture& f) {
         f.cmd(ID_REGION_HATCH);
         f.click(50, 0);
         f.click(-20, -20);
         f.click(120, 70);
       }},
  };
  for (const Case& c : cases) {
    HatchFixture f;
    // Each case starts with the square, which the outline, traced and region runs need for their
    // picks; the other two draw beside it or over it.
    f.Square();
    const Snapshot snapBefore = f.Stores();
    const auto hatchesBefore = f.Hatches();
    c.run(f);
    // The command is ended before the stores are read, so the state compared with the redo is that
    // of a finished command.
    f.end();
    const Snapshot snapAfter = f.Stores();
    const auto hatchesAfter = f.Hatches();
    // Makes sure the run changed something, since a run without effect would pass the undo check
    // below for nothing.
    EXPECT_TRUE(snapAfter != snapBefore || hatchesAfter != hatchesBefore) << c.name;
    // One undo has to take back the whole command, including the several lines and the group of a
    // region hatch.
    f.doc.OnEditUndo();
    EXPECT_EQ(f.Stores(), snapBefore) << c.name;
    EXPECT_EQ(f.Hatches(), hatchesBefore) << c.name;
    f.doc.OnEditRedo();
    EXPECT_EQ(f.Stores(), snapAfter) << c.name;
    EXPECT_EQ(f.Hatches(), hatchesAfter) << c.name;
  }
}

}  // namespace
}  // namespace tv::cmdtest
