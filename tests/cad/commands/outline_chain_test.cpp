// The outline chain: corners and trimmed copies of picked elements, closure,
// stepping back, refused picks, the polyline cutting helpers and tracing.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cad/engine/outline_chain.h"
#include "cad/engine/pick_list.h"
#include "cad/model/fig_index.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv::cmdtest {
namespace {

// Builds chains of picked elements over a real document and checks the corners, the trimmed copies
// and the closed state they lead to. Picks go through Add one at a time, or through
// TraceHatchOutline, which goes on adding elements by itself. Both work on the selection's pick
// lists, which the tests also read directly: each element owns two marks there, the second being
// its corner with the next element. That corner stays open (kind -1) until a following pick fixes
// it. The polyline helpers are tested on plain point lists without a chain.
struct ChainFixture : CommandFixture {
  PickLists& lists = s.selection.lists;
  // Must stay declared after lists: members are initialised in declaration order, and the chain is
  // built on that reference.
  OutlineChain chain{doc, lists};

  // Returns the index of the polyline record itself, not of a segment; this is what Add expects
  // with FIG_POLYLINE.
  int Polyline(const std::vector<tagBPOINT>& pts) {
    tagFIGPOLY rec;
    doc.FillFigHeadLinked(&rec.head, 0);
    rec.head.state = 1;
    rec.firstSegment = -1;
    const int p = doc.AppendPolyline(static_cast<int>(pts.size()), &rec, pts.data());
    doc.ExplodePolyline(p);
    return p;
  }
  // AddChainElement takes the position counted from 1, so Count() + 1 appends at the end.
  // GetChainElement and ElementIndex count from 0.
  int Add(int kind, int index, double x, double y, bool closure = false) {
    return chain.AddChainElement(chain.Count() + 1, kind, index, {x, y}, closure);
  }
  // What a refused pick must leave as it was.
  struct State {
    std::size_t marks, lines, circles, polylines;
    std::vector<double> geometry;
    // Compares the doubles exactly, with no tolerance: a refused pick must not even recompute a
    // coordinate to a slightly different value.
    bool operator==(const State&) const = default;
  };
  // Polylines enter only by their number, and circles by start and sweep, the values that trimming
  // an arc changes.
  State Now() {
    State st{
        lists.marks.size(), lists.lines.size(), lists.circles.size(), lists.polylines.size(), {}};
    for (const auto& m : lists.marks) {
      st.geometry.push_back(m.kind);
      st.geometry.push_back(m.pt.x);
      st.geometry.push_back(m.pt.y);
    }
    for (const auto& l : lists.lines)
      st.geometry.insert(st.geometry.end(), {l.line.p1.x, l.line.p1.y, l.line.p2.x, l.line.p2.y});
    for (const auto& c : lists.circles)
      st.geometry.insert(st.geometry.end(), {c.circ.start, c.circ.sweep});
    return st;
  }
};

void ExpectPoint(const tagBPOINT& p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-6);
  EXPECT_NEAR(p.y, y, 1e-6);
}

void ExpectLine(const tagBLINE& l, double x1, double y1, double x2, double y2) {
  ExpectPoint(l.p1, x1, y1);
  ExpectPoint(l.p2, x2, y2);
}

// Four lines of a rectangle, each reaching beyond its corners.
struct Rect {
  int bottom, right, top, left;
};
// The corners lie at (0, 0), (100, 0), (100, 50) and (0, 50). Each line runs 10 past them at both
// ends, so every corner has to come from a crossing and not from an end point.
Rect AddRect(ChainFixture& f) {
  return {f.Line(-10, 0, 110, 0), f.Line(100, -10, 100, 60), f.Line(110, 50, -10, 50),
          f.Line(0, 60, 0, -10)};
}

TEST(OutlineChain, RectangleCornersTrimmedCopiesAndClosure) {
  ChainFixture f;
  const Rect r = AddRect(f);
  ASSERT_EQ(f.Add(FIG_LINE, r.bottom, 50, 0), kChainAdded);
  ASSERT_EQ(f.Add(FIG_LINE, r.right, 100, 25), kChainAdded);
  ASSERT_EQ(f.Add(FIG_LINE, r.top, 50, 50), kChainAdded);
  ASSERT_EQ(f.Add(FIG_LINE, r.left, 0, 25), kChainAdded);
  // Four sides alone don't count as closed; the first line has to be picked again as a fifth
  // element.
  EXPECT_EQ(f.chain.IsChainClosed(4), 0);
  ASSERT_EQ(f.Add(FIG_LINE, r.bottom, 50, 0), kChainAdded);
  ASSERT_EQ(f.chain.Count(), 5);
  // Corners at the crossings, known (kind 0), the last one open.
  const double corners[4][2] = {{100, 0}, {100, 50}, {0, 50}, {0, 0}};
  // The corner after element k is mark 2k + 1, so the four known corners are marks 1, 3, 5 and 7,
  // and mark 9 belongs to the fifth element.
  for (int k = 0; k < 4; ++k) {
    ExpectPoint(f.chain.MarkPoint(2 * k + 1), corners[k][0], corners[k][1]);
    EXPECT_EQ(f.lists.marks[2 * k + 1].kind, 0);
  }
  EXPECT_EQ(f.lists.marks[9].kind, -1);
  // Each middle copy runs exactly between its corners.
  ChainGeometry g;
  f.chain.GetChainElement(1, &g);
  ExpectLine(g.line, 100, 0, 100, 50);
  f.chain.GetChainElement(2, &g);
  ExpectLine(g.line, 100, 50, 0, 50);
  f.chain.GetChainElement(3, &g);
  ExpectLine(g.line, 0, 50, 0, 0);
  // The first element ends at its corner, keeping its pick side.
  f.chain.GetChainElement(0, &g);
  EXPECT_EQ(g.kind, FIG_LINE);
  ExpectLine(g.line, -10, 0, 100, 0);
  EXPECT_EQ(f.chain.IsChainClosed(5), 1);
  // The source keeps the untrimmed line.
  f.chain.GetChainElementSource(2, &g);
  ExpectLine(g.line, 110, 50, -10, 50);
  // Element n owns marks 2n and 2n+1; the element's mark names its copy.
  EXPECT_EQ(f.chain.GetChainElementKind(2), FIG_LINE);
  EXPECT_EQ(f.chain.ElementIndex(2), r.top);
}

TEST(OutlineChain, FirstLineAgainOnItsOtherSideDoesNotClose) {
  ChainFixture f;
  // The bottom picked again left of the left corner: not the stretch the
  // chain started on.
  const Rect r = AddRect(f);
  ASSERT_EQ(f.Add(FIG_LINE, r.bottom, 50, 0), kChainAdded);
  ASSERT_EQ(f.Add(FIG_LINE, r.right, 100, 25), kChainAdded);
  ASSERT_EQ(f.Add(FIG_LINE, r.top, 50, 50), kChainAdded);
  ASSERT_EQ(f.Add(FIG_LINE, r.left, 0, 25), kChainAdded);
  // The pick is still accepted as a fifth element; only the closed check tells it from a pick at
  // (50, 0).
  ASSERT_EQ(f.Add(FIG_LINE, r.bottom, -5, 0), kChainAdded);
  EXPECT_EQ(f.chain.IsChainClosed(5), 0);
}

TEST(OutlineChain, StepBackLeavesTheLastCornerOpenAndTheNextPickRecomputesIt) {
  ChainFixture f;
  const Rect r = AddRect(f);
  // Falls by 1 for each unit in x, so it crosses the right side x = 100 at y = 80 - 50 = 30, below
  // the top's corner at y = 50.
  const int diagonal = f.Line(50, 80, 150, -20);
  ASSERT_EQ(f.Add(FIG_LINE, r.bottom, 50, 0), kChainAdded);
  ASSERT_EQ(f.Add(FIG_LINE, r.right, 100, 25), kChainAdded);
  ASSERT_EQ(f.Add(FIG_LINE, r.top, 50, 50), kChainAdded);
  // The result is the number of the next pick: two elements are left, so 3. Two marks for each of
  // them leave four marks.
  EXPECT_EQ(f.chain.StepBackChainPick(1), 3);
  ASSERT_EQ(f.chain.Count(), 2);
  EXPECT_EQ(f.lists.marks.size(), 4u);
  EXPECT_EQ(f.lists.marks[3].kind, -1);
  EXPECT_EQ(f.lists.lines.size(), 2u);
  // The remaining element keeps its trimmed form until the next pick.
  ChainGeometry g;
  f.chain.GetChainElement(1, &g);
  ExpectLine(g.line, 100, 0, 100, 50);
  // A different next element: the corner moves to its crossing.
  ASSERT_EQ(f.Add(FIG_LINE, diagonal, 120, 10), kChainAdded);
  ExpectPoint(f.chain.MarkPoint(3), 100, 30);
  f.chain.GetChainElement(1, &g);
  ExpectLine(g.line, 100, 0, 100, 30);
}

TEST(OutlineChain, RefusedPicksChangeNothing) {
  ChainFixture f;
  const int base = f.Line(0, 0, 100, 0);
  // The upper half of a circle whose lowest point is at y = 40. Even extended to the full circle
  // it would not meet the base line at y = 0.
  const int farArc = f.Arc(50, 50, 10, 0, 180);
  const int poly = f.Polyline({{0, 20}, {50, 20}, {50, 60}});
  ASSERT_EQ(f.Add(FIG_LINE, base, 30, 0), kChainAdded);
  const auto before = f.Now();
  struct Case {
    const char* what;
    int kind, index;
    tagBPOINT pick;
  };
  const Case cases[] = {
      {"an arc not reaching the line", FIG_CIRCLE, farArc, {50, 60}},
      {"the same line again", FIG_LINE, base, {60, 0}},
      {"a polyline picked off its segments", FIG_POLYLINE, poly, {30, 40}},
      {"an entity outside the store", FIG_LINE, 99, {0, 0}},
  };
  for (const Case& c : cases) {
    // Position 2 is right for every case, because a refused pick leaves the chain at one element.
    EXPECT_EQ(f.chain.AddChainElement(2, c.kind, c.index, c.pick, false), kChainRefused) << c.what;
    EXPECT_EQ(f.Now(), before) << c.what;
  }
}

TEST(OutlineChain, PolylineFirstRunsFromItsPickSideToTheCrossing) {
  ChainFixture f;
  const int poly = f.Polyline({{0, 0}, {50, 0}, {50, 50}, {100, 50}});
  const int cross = f.Line(75, 0, 75, 100);
  // The pick on the first segment keeps the start of the polyline. The crossing at x = 75 lies on
  // the last segment, so both bends stay and only the end moves from (100, 50) to (75, 50).
  ASSERT_EQ(f.Add(FIG_POLYLINE, poly, 20, 0), kChainAdded);
  ASSERT_EQ(f.Add(FIG_LINE, cross, 75, 80), kChainAdded);
  ChainGeometry g;
  f.chain.GetChainElement(0, &g);
  ASSERT_EQ(g.points.size(), 4u);
  const double want[4][2] = {{0, 0}, {50, 0}, {50, 50}, {75, 50}};
  for (int i = 0; i < 4; ++i) ExpectPoint(g.points[i], want[i][0], want[i][1]);
  f.chain.GetChainElement(1, &g);
  ExpectLine(g.line, 75, 50, 75, 100);
}

TEST(OutlineChain, ArcBetweenLinesIsTrimmedBetweenItsCorners) {
  ChainFixture f;
  const int a = f.Line(-30, 0, 0, 0);
  const int arc = f.Arc(10, 0, 10, 0, 360);
  const int b = f.Line(20, 0, 40, 0);
  ASSERT_EQ(f.Add(FIG_LINE, a, -20, 0), kChainAdded);
  // The circle meets the lines at (0, 0) and (20, 0), which leaves two possible halves. The pick
  // at its top chooses the upper one, stored from 0 with a sweep of 180 although the chain runs
  // through it from left to right.
  ASSERT_EQ(f.Add(FIG_CIRCLE, arc, 10, 10), kChainAdded);
  ASSERT_EQ(f.Add(FIG_LINE, b, 30, 0), kChainAdded);
  ChainGeometry g;
  f.chain.GetChainElement(1, &g);
  EXPECT_NEAR(g.circ.start, 0, 1e-6);
  EXPECT_NEAR(g.circ.sweep, 180, 1e-6);
}

TEST(OutlineChain, EllipseBetweenLinesIsTrimmedInItsCircleSpace) {
  ChainFixture f;
  const int a = f.Line(-40, 0, 0, 0);
  tagFIGELLIPSE rec;
  f.doc.FillFigHeadLinked(&rec.head, 0);
  // Centre (20, 0) and radius 20, with the ratio halving the height: the ends are at x = 0 and x =
  // 40 and the top is at (20, 10), where it is picked.
  rec.arc = {20, 0, 20, 0, 360};
  rec.ratio = 0.5;
  const int e = f.doc.AppendEllipse(&rec, true);
  const int b = f.Line(40, 0, 60, 0);
  ASSERT_EQ(f.Add(FIG_LINE, a, -20, 0), kChainAdded);
  ASSERT_EQ(f.Add(FIG_ELLIPSE, e, 20, 10), kChainAdded);
  ASSERT_EQ(f.Add(FIG_LINE, b, 50, 0), kChainAdded);
  ExpectPoint(f.chain.MarkPoint(1), 0, 0);
  ExpectPoint(f.chain.MarkPoint(3), 40, 0);
  ChainGeometry g;
  // The start is compared after adding 1e-9, since a value a hair below 0 would otherwise
  // normalise to almost 360.
  ASSERT_EQ(f.chain.GetChainElement(1, &g), FIG_ELLIPSE);
  // The upper half: parameters 0 to 180.
  EXPECT_NEAR(GeoNormalizeAngle(g.ellipse.arc.start + 1e-9), 0, 1e-6);
  EXPECT_NEAR(g.ellipse.arc.sweep, 180, 1e-6);
  ASSERT_GE(g.points.size(), 2u);
  // The middle point of the drawn half need not fall exactly on the top, hence the wide tolerance.
  // On the lower half it would be near -10.
  EXPECT_NEAR(g.points[g.points.size() / 2].y, 10, 0.5);
}

TEST(PolylineHelpers, BetweenPointsAndTrim) {
  const std::vector<tagBPOINT> open = {{0, 0}, {10, 0}, {10, 10}, {20, 10}};
  const std::vector<tagBPOINT> ring = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  struct Case {
    const char* what;
    const std::vector<tagBPOINT>* pts;
    tagBPOINT a, b;
    std::vector<tagBPOINT> want;
  };
  // The result starts at a, runs in the direction of b and goes on past it to the end of the list;
  // b gives only the direction and is not a point of the result. A ring goes round once and ends
  // at a again. With a equal to b there is no direction and the result is empty.
  const Case cases[] = {
      {"forward to the end", &open, {5, 0}, {10, 5}, {{5, 0}, {10, 0}, {10, 10}, {20, 10}}},
      {"backward to the start", &open, {10, 5}, {3, 0}, {{10, 5}, {10, 0}, {0, 0}}},
      {"one segment, towards b", &open, {10, 2}, {10, 8}, {{10, 2}, {10, 10}, {20, 10}}},
      {"corner beyond the end",
       &open,
       {25, 10},
       {15, 10},
       {{25, 10}, {20, 10}, {10, 10}, {10, 0}, {0, 0}}},
      {"ring around to a",
       &ring,
       {5, 0},
       {10, 5},
       {{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}}},
      {"coincident points", &open, {5, 0}, {5, 0}, {}},
  };
  for (const Case& c : cases) {
    const std::vector<tagBPOINT> got = PolylineBetweenPoints(*c.pts, c.a, c.b, 1e6);
    ASSERT_EQ(got.size(), c.want.size()) << c.what;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, c.want[i].x, 1e-9) << c.what << " " << i;
      EXPECT_NEAR(got[i].y, c.want[i].y, 1e-9) << c.what << " " << i;
    }
  }
  struct TrimCase {
    const char* what;
    tagBPOINT q;
    std::vector<tagBPOINT> want;
  };
  // A point on a segment cuts off what follows: (10, 4) leaves three of the four points, itself
  // included. A point beyond either end replaces that end point, so the count stays at four.
  const TrimCase trims[] = {
      {"on the second segment", {10, 4}, {{0, 0}, {10, 0}, {10, 4}}},
      {"before the start", {-5, 0}, {{-5, 0}, {10, 0}, {10, 10}, {20, 10}}},
      {"beyond the end", {30, 10}, {{0, 0}, {10, 0}, {10, 10}, {30, 10}}},
  };
  for (const TrimCase& c : trims) {
    // The trim changes the list in place, so each case needs a fresh copy.
    std::vector<tagBPOINT> pts = open;
    EXPECT_EQ(TrimPolylineAtPoint(c.q, pts, 1e6), static_cast<int>(c.want.size())) << c.what;
    ASSERT_EQ(pts.size(), c.want.size()) << c.what;
    for (std::size_t i = 0; i < pts.size(); ++i) {
      EXPECT_NEAR(pts[i].x, c.want[i].x, 1e-9) << c.what;
      EXPECT_NEAR(pts[i].y, c.want[i].y, 1e-9) << c.what;
    }
  }
}

// A square of four lines with a divider from the bottom to the top: both
// ends of the divider are T-junctions.
struct Divided {
  int bottom, right, top, left, divider;
};
// The divider meets the bottom at (50, 0) and the top at (50, 100), in the middle of those lines.
// The sides are not drawn head to tail, so a trace has to follow some of them against their own
// direction.
Divided AddDivided(ChainFixture& f) {
  return {f.Line(0, 0, 100, 0), f.Line(100, 0, 100, 100), f.Line(0, 100, 100, 100),
          f.Line(0, 0, 0, 100), f.Line(50, 0, 50, 100)};
}

TEST(OutlineTrace, TurnsOntoTheBranchOnTheTraceSideAndCloses) {
  ChainFixture f;
  const Divided d = AddDivided(f);
  // The first pick only starts the chain and asks for pick 2. The direction isn't known until a
  // second element is picked, and that call does the tracing.
  EXPECT_EQ(TraceHatchOutline(f.chain, FIG_LINE, d.bottom, {25, 0}, true), 2);
  // Bottom then left: the outline turns right (clockwise).
  const int step = TraceHatchOutline(f.chain, FIG_LINE, d.left, {0, 50}, true);
  EXPECT_EQ(f.chain.TraceSide(0), 1);
  ASSERT_EQ(f.chain.Count(), 5);
  EXPECT_EQ(step, 6);
  // Going right along the top, a right turn at (50, 100) leads down the divider, so the right side
  // is not reached. The bottom comes up again at (50, 0) and closes the left half.
  const int want[5] = {d.bottom, d.left, d.top, d.divider, d.bottom};
  for (int n = 0; n < 5; ++n) EXPECT_EQ(f.chain.ElementIndex(n), want[n]) << n;
  EXPECT_EQ(f.chain.IsChainClosed(5), 1);
  const double corners[4][2] = {{0, 0}, {0, 100}, {50, 100}, {50, 0}};
  for (int k = 0; k < 4; ++k)
    ExpectPoint(f.chain.MarkPoint(2 * k + 1), corners[k][0], corners[k][1]);
}

TEST(OutlineTrace, LargeDrawingsTraceThroughTheSpatialIndexAsByWalking) {
  // Both passes expect the same five elements, so the index may change how neighbours are found
  // but not which one is chosen.
  for (const bool indexed : {true, false}) {
    ChainFixture f;
    // A crowd of same-attribute lines beside the square, some crossing
    // each other, so that the stores are searched through the index.
    for (int i = 0; i < 3000; ++i) {
      const double x = 300 + (i % 60) * 7.0, y = (i / 60) * 7.0;
      f.Line(x, y, x + 9, y + 4);
    }
    const Divided d = AddDivided(f);
    FigSpatialIndex::Of(f.doc).SetEnabled(indexed);
    TraceHatchOutline(f.chain, FIG_LINE, d.bottom, {25, 0}, true);
    TraceHatchOutline(f.chain, FIG_LINE, d.left, {0, 50}, true);
    ASSERT_EQ(f.chain.Count(), 5) << indexed;
    const int want[5] = {d.bottom, d.left, d.top, d.divider, d.bottom};
    for (int n = 0; n < 5; ++n) EXPECT_EQ(f.chain.ElementIndex(n), want[n]) << n << indexed;
    EXPECT_EQ(f.chain.IsChainClosed(5), 1) << indexed;
    FigSpatialIndex::Of(f.doc).SetEnabled(true);
  }
}

TEST(OutlineTrace, OtherAttributesAreNotFollowedAndAPickInTheChainCutsItBack) {
  ChainFixture f;
  const Divided d = AddDivided(f);
  // The other colour takes the divider out of the trace, so the junction at (50, 100) is passed
  // and the top runs on to the right side.
  f.doc.m_Lines[d.divider].head.color = 5;
  TraceHatchOutline(f.chain, FIG_LINE, d.bottom, {25, 0}, true);
  TraceHatchOutline(f.chain, FIG_LINE, d.left, {0, 50}, true);
  // Without the divider the whole square is traced.
  ASSERT_EQ(f.chain.Count(), 5);
  EXPECT_EQ(f.chain.ElementIndex(3), d.right);
  EXPECT_EQ(f.chain.IsChainClosed(5), 1);
  // Picking the top again cuts the chain back to it.
  EXPECT_EQ(TraceHatchOutline(f.chain, FIG_LINE, d.top, {30, 100}, true), 4);
  EXPECT_EQ(f.chain.Count(), 3);
  EXPECT_EQ(f.lists.marks.back().kind, -1);
}

}  // namespace
}  // namespace tv::cmdtest
