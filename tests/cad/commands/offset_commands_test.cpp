// The offset and trace-offset commands driven through the engine: sides of
// a single line, two distances, closed outlines, vanished arcs, Ctrl picks,
// polyline offsets, traced outlines, refused picks and the undo steps.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cad/commands/offset_commands.h"
#include "cad/engine/engine_host.h"
#include "cad/engine/pick_list.h"
#include "cad/model/line_view.h"
#include "cad/session/draw_session.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv::cmdtest {
namespace {

// Drives the offset and trace-offset commands through simulated picks and compares what lands in
// the drawing with hand-worked coordinates. Each test draws its figures, sets the two distances in
// the edit settings, starts a command, clicks along a path and calls finish, which makes the
// offsets. The step reads as one more than the number of elements in the path. A positive distance
// lies to the right of the path, a negative one to its left, and the end nearest the pick decides
// where the path starts. Results are read from the document's stores after the source figures.
struct OffsetFixture : CommandFixture {
  OffsetCommands& offsets = *s.offsetCommands;

  OffsetFixture() { Route(offsets); }

  int Polyline(const std::vector<tagBPOINT>& pts) {
    tagFIGPOLY rec;
    doc.FillFigHeadLinked(&rec.head, 0);
    rec.head.state = 1;
    rec.firstSegment = -1;
    const int p = doc.AppendPolyline(static_cast<int>(pts.size()), &rec, pts.data());
    doc.ExplodePolyline(p);
    return p;
  }
  // Writes the two distances into the session's edit settings. A value of 0 makes no offset for
  // that slot, so most tests pass 0 as the second. The settings are read when the path is
  // finished: one test below changes them after the pick and the change takes effect.
  void Distances(double a, double b) {
    s.settings.edit.OffsetDistance1 = a;
    s.settings.edit.OffsetDistance2 = b;
  }
  // Live free lines numbered from `from` on (polyline segments are not in
  // the line store).
  std::vector<tagBLINE> FreeLinesFrom(int from) {
    std::vector<tagBLINE> v;
    // `from` counts positions in the store, entries that are no longer live included. Tests pass
    // the number of lines they drew, so only new lines come back.
    for (int i = from; i < doc.m_Lines.Count(); ++i)
      if (doc.m_Lines[i].head.state >= 0)
        v.push_back(doc.m_Lines[i].line);
    return v;
  }
  std::vector<std::vector<tagBPOINT>> PolylinesFrom(int from) {
    std::vector<std::vector<tagBPOINT>> v;
    // Pass 1 when the test drew a polyline itself, since that one sits at position 0 and would
    // otherwise be taken for a result.
    for (int i = from; i < doc.m_Polylines.Count(); ++i)
      if (doc.m_Polylines[i].head.state >= 0) v.push_back(doc.m_Polylines[i].points);
    return v;
  }
};

// The tolerance of 1e-4 is loose enough for corners computed by crossing two moved lines. Expected
// values that differ by less than that are not told apart here.
void ExpectPoint(const tagBPOINT& p, double x, double y, const char* what = "") {
  EXPECT_NEAR(p.x, x, 1e-4) << what;
  EXPECT_NEAR(p.y, y, 1e-4) << what;
}

void ExpectPoints(const std::vector<tagBPOINT>& got, const std::vector<tagBPOINT>& want,
                  const char* what = "") {
  // The size check must come before the loop, which indexes both lists together. A failing ASSERT
  // leaves only this helper, so the calling test carries on with its later checks.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) ExpectPoint(got[i], want[i].x, want[i].y, what);
}

// The pick decides the direction, and the direction decides the side. Picked at x = 10 the path
// runs from (0,0) to (100,0), whose right is below, so distance 10 gives y = -10. Picked at x = 90
// it runs back from (100,0), right is above, and the result is also stored in that reversed order,
// (100,10) to (0,10).
TEST(Offset, OneLineLiesRightOfTheDirectionFromThePickedEnd) {
  struct Case {
    const char* what;
    double pickX;
    double d;
    tagBLINE want;
  };
  const Case cases[] = {
      {"picked near A", 10, 10, {{0, -10}, {100, -10}}},
      {"picked near B", 90, 10, {{100, 10}, {0, 10}}},
      {"negative: left of A->B", 10, -10, {{0, 10}, {100, 10}}},
  };
  for (const Case& c : cases) {
    OffsetFixture f;
    f.Line(0, 0, 100, 0);
    f.Distances(c.d, 0);
    f.cmd(ID_OFFSET);
    EXPECT_EQ(f.prompt(), 421) << c.what;
    f.click(c.pickX, 0);
    EXPECT_EQ(f.step(), 2) << c.what;
    f.finish();
    EXPECT_EQ(f.step(), 1) << c.what;
    // Position 0 holds the source line, so reading from 1 leaves just the offset.
    const std::vector<tagBLINE> got = f.FreeLinesFrom(1);
    ASSERT_EQ(got.size(), 1u) << c.what;
    ExpectPoint(got[0].p1, c.want.p1.x, c.want.p1.y, c.what);
    ExpectPoint(got[0].p2, c.want.p2.x, c.want.p2.y, c.what);
    EXPECT_TRUE(f.s.selection.lists.marks.empty()) << c.what;
  }
}

TEST(Offset, TwoDistancesGiveTwoParallelsInOneGroupAndOneUndoStep) {
  OffsetFixture f;
  f.Line(0, 0, 100, 0);
  const Snapshot before = f.Snap();
  const int undo = f.engine.UndoStepCounter();
  f.Distances(10, -10);
  f.cmd(ID_OFFSET);
  f.click(10, 0);
  f.finish();
  const Snapshot after = f.Snap();
  ASSERT_EQ(after.lines.size(), 3u);
  ASSERT_EQ(after.groups.size(), 1u);
  EXPECT_EQ(std::get<2>(after.lines[1]), after.groups[0]);
  EXPECT_EQ(std::get<2>(after.lines[2]), after.groups[0]);
  // Results follow the order of the distances: the first, 10, lies right of the path at y = -10,
  // the second, -10, lies left at y = 10.
  EXPECT_NEAR(std::get<5>(after.lines[1]), -10, 1e-9);
  EXPECT_NEAR(std::get<5>(after.lines[2]), 10, 1e-9);
  EXPECT_EQ(f.engine.UndoStepCounter(), undo + 1);
  // A single undo must remove both parallels and their group together, which is why the whole
  // snapshot is compared and not just the line count.
  f.doc.UndoStep(false);
  EXPECT_EQ(f.Snap(), before);
}

// Each side overshoots its corners by 10, so the corners have to come from crossings and not from
// the lines' stored ends. The bottom line is picked again as the fifth click to close the path,
// giving step 6. With distance 5 outwards, the moved bottom y = -5 and right side x = 105 cross at
// (105,-5).
TEST(Offset, ClosedRectangleBecomesOneClosedPolylineJoinedAtItsCorners) {
  OffsetFixture f;
  f.Line(-10, 0, 110, 0);
  f.Line(100, -10, 100, 60);
  f.Line(110, 50, -10, 50);
  f.Line(0, 60, 0, -10);
  f.Distances(5, 0);
  f.cmd(ID_OFFSET);
  for (const tagBPOINT p : {tagBPOINT{50, 0}, {100, 25}, {50, 50}, {0, 25}, {50, 0}})
    f.click(p.x, p.y);
  EXPECT_EQ(f.step(), 6);
  f.finish();
  // A closed result is one polyline whose first point is repeated at the end, hence five points
  // for four corners.
  const auto polys = f.PolylinesFrom(0);
  ASSERT_EQ(polys.size(), 1u);
  // Counter-clockwise path: right is outside.
  ExpectPoints(polys[0], {{-5, -5}, {105, -5}, {105, 55}, {-5, 55}, {-5, -5}});
  EXPECT_TRUE(f.FreeLinesFrom(4).empty());
}

// Both offsets of an open chain of lines are polylines of the offset's
// group, each with its own segment lines along its points; nothing else is
// stored, and undo and redo take the result away and back whole.
TEST(Offset, ChainOfLinesGivesPolylinesWithTheirSegmentLines) {
  OffsetFixture f;
  f.Line(0, 0, 100, 0);
  f.Line(100, 0, 100, 50);
  f.Line(100, 50, 0, 50);
  const Snapshot before = f.Snap();
  f.Distances(3, -3);
  f.cmd(ID_OFFSET);
  for (const tagBPOINT p : {tagBPOINT{50, 0}, {100, 25}, {50, 50}}) f.click(p.x, p.y);
  f.finish();
  const Snapshot after = f.Snap();
  ASSERT_EQ(after.groups.size(), 1u);
  const int group = after.groups[0];
  ASSERT_EQ(after.polylines.size(), 2u);
  EXPECT_TRUE(f.FreeLinesFrom(3).empty());
  // The three picked lines and the two polylines' segments, no other line.
  const DocLines lines(f.doc);
  // The line store still holds just the three sources, while the total also counts segments: 3 + 2
  // x 3 = 9. A result stored both as polyline and as free lines would break one of these counts.
  EXPECT_EQ(f.doc.m_Lines.Count(), 3);
  EXPECT_EQ(lines.Total(), 3 + 2 * 3);
  EXPECT_EQ(after.segments.size(), 2u * 3);
  for (const auto& p : after.polylines) {
    const int poly = std::get<0>(p);
    const tagFIGPOLY& rec = f.doc.m_Polylines[poly];
    EXPECT_EQ(rec.head.link, group);
    EXPECT_EQ(rec.nPoints, 4);
    // k follows the segments in path order: segment k must run from point k to point k + 1. With
    // four points there are three segments, so the last one reads points 2 and 3.
    int k = 0;
    lines.ForEachSegmentOf(poly, [&](const LineView& l) {
      EXPECT_EQ(l.owner, poly);
      EXPECT_EQ(l.head.link, group);
      EXPECT_GE(l.head.state, 0);
      ExpectPoint(l.line.p1, rec.points[k].x, rec.points[k].y, "segment start");
      ExpectPoint(l.line.p2, rec.points[k + 1].x, rec.points[k + 1].y, "segment end");
      ++k;
    });
    EXPECT_EQ(k, 3);
  }
  const tagFIGGROUP* g = f.doc.GetGroupByNumber(group);
  // The group lists the two polylines as its members. Their segments carry the group's number in
  // their heads but are not members of their own.
  ASSERT_EQ(g->memberKinds.size(), 2u);
  for (int kind : g->memberKinds) EXPECT_EQ(kind, FIG_POLYLINE);
  // Undo must give back the earlier drawing and redo the very same result, group numbers and
  // segments included, because the full snapshots are compared.
  f.doc.UndoStep(false);
  EXPECT_EQ(f.Snap(), before);
  f.doc.OnEditRedo();
  EXPECT_EQ(f.Snap(), after);
}

// The path climbs the left line, runs clockwise over the arc and goes down the right line, so
// right is inside the arc. Distance 24 would leave a radius of 20 - 24 = -4, so the arc has no
// offset and the two moved lines are extended to each other.
TEST(Offset, VanishedArcIsLeftOutAndItsNeighboursJoined) {
  OffsetFixture f;
  f.Line(-80, -60, -20, 0);
  f.Arc(0, 0, 20, 0, 180);
  f.Line(20, 0, 80, -60);
  f.Distances(24, 0);
  f.cmd(ID_OFFSET);
  f.click(-50, -30);
  f.click(0, 20);
  f.click(50, -30);
  ASSERT_EQ(f.step(), 4);
  f.finish();
  // Only the source arc may remain in the store.
  EXPECT_EQ(f.LiveCircles().size(), 1u);
  const auto polys = f.PolylinesFrom(0);
  ASSERT_EQ(polys.size(), 1u);
  // k is the x and y part of a 24 shift square to a 45 degree line, about 16.97. The left line y =
  // x + 20 becomes y = x + 20 - 2k and the right one its mirror image, so they cross at x = 0, y =
  // 20 - 2k, about -13.94.
  const double k = 24 / std::sqrt(2.0);
  ExpectPoints(polys[0], {{-80 + k, -60 - k}, {0, 20 - 2 * k}, {80 - k, -60 - k}});
}

// The same shape offset to the other side: -2 lies left of the path, outside the arc, so the
// radius grows from 20 to 22. Because an arc survives, the result stays as separate lines and an
// arc instead of one polyline.
TEST(Offset, ArcOutwardsIsOffsetAndTrimmedToItsNeighbours) {
  OffsetFixture f;
  f.Line(-80, -60, -20, 0);
  f.Arc(0, 0, 20, 0, 180);
  f.Line(20, 0, 80, -60);
  f.Distances(-2, 0);
  f.cmd(ID_OFFSET);
  f.click(-50, -30);
  f.click(0, 20);
  f.click(50, -30);
  f.finish();
  const std::vector<tagBCIRC> arcs = f.LiveCircles();
  ASSERT_EQ(arcs.size(), 2u);
  EXPECT_NEAR(arcs[1].r, 22, 1e-9);
  // Its ends lie on the moved lines: y = x + 20 + 2√2 on the left.
  const double r = arcs[1].r, a0 = arcs[1].start * M_PI / 180,
               a1 = (arcs[1].start + arcs[1].sweep) * M_PI / 180;
  const tagBPOINT s{arcs[1].cx + r * std::cos(a0), arcs[1].cy + r * std::sin(a0)};
  // Stored arcs run counter-clockwise while the path crosses this one clockwise. So the arc's
  // stored end e is on the left, where the first moved line stops, and its stored start s is on
  // the right, where the second begins.
  const tagBPOINT e{arcs[1].cx + r * std::cos(a1), arcs[1].cy + r * std::sin(a1)};
  EXPECT_NEAR(e.y, e.x + 20 + 2 * std::sqrt(2.0), 1e-6);
  EXPECT_NEAR(s.y, -s.x + 20 + 2 * std::sqrt(2.0), 1e-6);
  const std::vector<tagBLINE> lines = f.FreeLinesFrom(2);
  ASSERT_EQ(lines.size(), 2u);
  ExpectPoint(lines[0].p2, e.x, e.y);
  ExpectPoint(lines[1].p1, s.x, s.y);
}

TEST(Offset, SingleCirclesAndArcsChangeTheirRadius) {
  struct Case {
    const char* what;
    tagBCIRC circ;
    tagBPOINT pick;
    double d;
    double wantR, wantStart, wantSweep;
  };
  const Case cases[] = {
      {"whole circle, outwards", {0, 0, 20, 0, 360}, {0, 20}, 3, 23, 0, 360},
      {"whole circle, inwards", {0, 0, 20, 0, 360}, {0, 20}, -3, 17, 0, 360},
      // Picked near its start the path runs counter-clockwise: right is out.
      {"arc from its start", {0, 0, 20, 0, 90}, {19.9, 2}, 3, 23, 0, 90},
      {"arc from its end", {0, 0, 20, 0, 90}, {2, 19.9}, 3, 17, 0, 90},
  };
  for (const Case& c : cases) {
    OffsetFixture f;
    f.Arc(c.circ.cx, c.circ.cy, c.circ.r, c.circ.start, c.circ.sweep);
    f.Distances(c.d, 0);
    f.cmd(ID_OFFSET);
    f.click(c.pick.x, c.pick.y);
    f.finish();
    const std::vector<tagBCIRC> arcs = f.LiveCircles();
    ASSERT_EQ(arcs.size(), 2u) << c.what;
    EXPECT_NEAR(arcs[1].r, c.wantR, 1e-9) << c.what;
    // The tiny nudge keeps a start that comes out a hair below 0 from being normalized to almost
    // 360, which would fail against an expected 0.
    EXPECT_NEAR(GeoNormalizeAngle(arcs[1].start + 1e-9), c.wantStart, 1e-6) << c.what;
    EXPECT_NEAR(arcs[1].sweep, c.wantSweep, 1e-6) << c.what;
  }
}

// With Ctrl held, a pick on a polyline takes one segment as if it were a lone line. The offset
// therefore ends at x = 100, without reaching on to the corner at x = 110 that the whole
// polyline's offset would have, and it is stored as a free line.
TEST(Offset, CtrlTakesOnlyTheSegmentUnderTheCursor) {
  OffsetFixture f;
  f.Polyline({{0, 0}, {100, 0}, {100, 50}});
  f.Distances(10, 0);
  f.h.host.keysDown.insert(kKeyControl);
  f.cmd(ID_OFFSET);
  f.click(10, 0);
  f.finish();
  f.h.host.keysDown.clear();
  EXPECT_EQ(f.PolylinesFrom(1).size(), 0u);
  const std::vector<tagBLINE> got = f.FreeLinesFrom(0);
  ASSERT_EQ(got.size(), 1u);
  ExpectPoint(got[0].p1, 0, -10);
  ExpectPoint(got[0].p2, 100, -10);
}

// Picked near its end, the polyline is walked backwards: down from (100,50), then left along the
// bottom. Right is then the inner side, which puts the corner at (90,10) instead of (110,-10) and
// stores the points in walking order.
TEST(Offset, PolylineOffsetJoinsBackIntoOnePolyline) {
  struct Case {
    const char* what;
    tagBPOINT pick;
    std::vector<tagBPOINT> want;
  };
  const Case cases[] = {
      {"picked near its start", {10, 0}, {{0, -10}, {110, -10}, {110, 50}}},
      {"picked near its end", {100, 40}, {{90, 50}, {90, 10}, {0, 10}}},
  };
  for (const Case& c : cases) {
    OffsetFixture f;
    f.Polyline({{0, 0}, {100, 0}, {100, 50}});
    f.Distances(10, 0);
    f.cmd(ID_OFFSET);
    f.click(c.pick.x, c.pick.y);
    f.finish();
    const auto polys = f.PolylinesFrom(1);
    ASSERT_EQ(polys.size(), 1u) << c.what;
    ExpectPoints(polys[0], c.want, c.what);
    EXPECT_TRUE(f.FreeLinesFrom(0).empty()) << c.what;
  }
}

// One running command goes through every way of making nothing: an empty finish, a click on empty
// space, an arc that doesn't touch the path, a second pick of the same line, and two zero
// distances. Each must leave the step, the marks and the drawing as they were.
TEST(Offset, RefusedPicksAndEmptyFinishesChangeNothing) {
  OffsetFixture f;
  f.Line(0, 0, 100, 0);
  f.Arc(50, 50, 10, 0, 180);
  f.Distances(10, 0);
  f.cmd(ID_OFFSET);
  const Snapshot before = f.Snap();
  // Nothing picked yet: finishing does nothing.
  f.finish();
  EXPECT_EQ(f.Snap(), before);
  f.click(200, 200);  // empty space
  EXPECT_EQ(f.step(), 1);
  f.click(30, 0);
  ASSERT_EQ(f.step(), 2);
  const std::size_t marks = f.s.selection.lists.marks.size();
  f.click(50, 60);  // the arc does not reach the line
  f.click(60, 0);  // the same line again
  EXPECT_EQ(f.step(), 2);
  EXPECT_EQ(f.s.selection.lists.marks.size(), marks);
  // Both distances zero: nothing made, the chain kept.
  f.Distances(0, 0);
  // A finish that makes nothing must not drop the path either, so the user can enter a distance
  // and finish again.
  f.finish();
  EXPECT_EQ(f.step(), 2);
  EXPECT_EQ(f.Snap(), before);
  // Back removes the element.
  f.back();
  EXPECT_EQ(f.step(), 1);
  EXPECT_TRUE(f.s.selection.lists.marks.empty());
}

TEST(Offset, EllipseGrowsBothSemiAxesByTheDistance) {
  OffsetFixture f;
  tagFIGELLIPSE rec;
  f.doc.FillFigHeadLinked(&rec.head, 0);
  rec.arc = {0, 0, 20, 0, 360};
  rec.ratio = 0.5;
  rec.tilt = 30;
  ASSERT_GE(f.doc.AppendEllipse(&rec, true), 0);
  f.Distances(2, 0);
  f.cmd(ID_OFFSET);
  // The top of the ellipse (its minor axis end, turned by the tilt).
  const double t = 30 * M_PI / 180;
  // The minor axis end is (0,10) before the tilt; turned by 30 degrees it is about (-5, 8.66).
  f.click(-10 * std::sin(t), 10 * std::cos(t));
  ASSERT_EQ(f.step(), 2);
  f.finish();
  ASSERT_EQ(f.doc.m_Ellipses.Count(), 2);
  const tagFIGELLIPSE& e = f.doc.m_Ellipses[1];
  // Counter-clockwise: right is outside.
  EXPECT_NEAR(e.arc.r, 22, 1e-9);
  // The ratio itself has to change: 20 and 10 become 22 and 12, so it goes from 0.5 to about
  // 0.545. Keeping the old ratio would give a minor semi-axis of 11.
  EXPECT_NEAR(e.arc.r * e.ratio, 12, 1e-9);
  EXPECT_NEAR(e.arc.sweep, 360, 1e-9);
  EXPECT_NEAR(e.tilt, 30, 1e-9);
  EXPECT_EQ(e.head.link, f.Snap().groups.at(0));
}

// Calls the geometry helper directly, without a command. A right angle is joined where the moved
// sides cross, at (11,-1). Nearly parallel neighbours have no dependable crossing, so the vertex
// between them must stay beside its source point. A closed list is joined at its seam too: the
// square's first and last points both become (1,1).
TEST(OffsetPolylinePiece, JoinsAtCrossingsAndKeepsNearlyStraightVertices) {
  struct Case {
    const char* what;
    std::vector<tagBPOINT> pts;
    double d;
    std::vector<tagBPOINT> want;
  };
  const Case cases[] = {
      {"a right angle", {{0, 0}, {10, 0}, {10, 10}}, 1, {{0, -1}, {11, -1}, {11, 10}}},
      {"nearly straight keeps its vertex",
       {{0, 0}, {100, 0}, {200, 1e-4}},
       1,
       {{0, -1}, {100, -1}, {200, -1 + 1e-4}}},
      {"exactly straight", {{0, 0}, {5, 0}, {10, 0}}, -2, {{0, 2}, {5, 2}, {10, 2}}},
      {"closed square, left",
       {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
       -1,
       {{1, 1}, {9, 1}, {9, 9}, {1, 9}, {1, 1}}},
  };
  for (const Case& c : cases) ExpectPoints(OffsetPolylinePiece(c.pts, c.d), c.want, c.what);
}

// The second click only chooses which way to go on from the bottom line; the rest is followed
// automatically. The trace goes left, up, right along the top, then turns down the divider at x =
// 50, so only the left half is outlined. Step 6 stands for five elements, the bottom being taken
// again to close the loop.
TEST(TraceOffset, TracedHalfOfADividedSquareGivesTheInnerOutline) {
  OffsetFixture f;
  f.Line(0, 0, 100, 0);
  f.Line(100, 0, 100, 100);
  f.Line(0, 100, 100, 100);
  f.Line(0, 0, 0, 100);
  f.Line(50, 0, 50, 100);
  f.Distances(5, 0);
  f.cmd(ID_TRACE_OFFSET);
  EXPECT_EQ(f.prompt(), 548);
  f.click(25, 0);
  EXPECT_EQ(f.step(), 2);
  f.click(0, 50);
  EXPECT_EQ(f.step(), 6);
  f.finish();
  const auto polys = f.PolylinesFrom(0);
  ASSERT_EQ(polys.size(), 1u);
  // Clockwise path: right is inside.
  ExpectPoints(polys[0], {{45, 5}, {5, 5}, {5, 95}, {45, 95}, {45, 5}});
}

TEST(TraceOffset, TracedOutlineWithAnArcIsOffsetInside) {
  OffsetFixture f;
  // Bottom, an arc bulging out from (100, 0) to (0, 60), and the left side.
  const double r = std::sqrt(6800.0);
  f.Line(0, 0, 100, 0);
  // The centre (20,-20) is sqrt(80² + 20²) = sqrt(6800) from both (100,0) and (0,60), and the two
  // radii are square to each other, which gives the sweep of 90.
  f.Arc(20, -20, r, std::atan2(20.0, 80.0) * 180 / M_PI, 90);
  f.Line(0, 0, 0, 60);
  // This trace runs counter-clockwise, right along the bottom and then up the arc, so inside is on
  // the left and the distance is negative.
  f.Distances(-5, 0);
  f.cmd(ID_TRACE_OFFSET);
  f.click(30, 0);
  const double mid = (std::atan2(20.0, 80.0) + M_PI / 4);
  f.click(20 + r * std::cos(mid), -20 + r * std::sin(mid));
  // Bottom, arc, left side and the bottom again: closed.
  EXPECT_EQ(f.step(), 5);
  f.finish();
  const std::vector<tagBCIRC> arcs = f.LiveCircles();
  ASSERT_EQ(arcs.size(), 2u);
  EXPECT_NEAR(arcs[1].r, r - 5, 1e-9);
  const std::vector<tagBLINE> lines = f.FreeLinesFrom(2);
  ASSERT_EQ(lines.size(), 2u);
  // The shrunken arc about (20,-20) is crossed with the moved sides. At y = 5 the height above the
  // centre is 25, hence 625 and x1 about 93.3; at x = 5 the offset from the centre is 15, hence
  // 225 and y2 about 56.0.
  const double x1 = 20 + std::sqrt((r - 5) * (r - 5) - 625);
  const double y2 = -20 + std::sqrt((r - 5) * (r - 5) - 225);
  ExpectPoint(lines[0].p1, 5, 5, "bottom start");
  ExpectPoint(lines[0].p2, x1, 5, "bottom end");
  ExpectPoint(lines[1].p1, 5, y2, "left start");
  ExpectPoint(lines[1].p2, 5, 5, "left end");
}

TEST(TraceOffset, TraceModeTurnsTheOffsetIntoTheTraceOffset) {
  OffsetFixture f;
  f.engine.bTraceMode = true;
  f.cmd(ID_OFFSET);
  EXPECT_EQ(f.engine.nCommand, ID_TRACE_OFFSET);
  EXPECT_EQ(f.prompt(), 548);
  f.engine.bTraceMode = false;
}

TEST(TraceOffset, TheTraceCheckBoxSwapsTheRunningCommand) {
  OffsetFixture f;
  f.cmd(ID_OFFSET);
  ASSERT_EQ(f.engine.nCommand, ID_OFFSET);
  // The flag is set by hand before the dispatch, which then has to bring the running command into
  // line with it, in both directions.
  f.engine.bTraceMode = true;
  f.s.docCommands.Dispatch(ID_TRACE_MODE);
  EXPECT_EQ(f.engine.nCommand, ID_TRACE_OFFSET);
  EXPECT_EQ(f.prompt(), 548);
  f.engine.bTraceMode = false;
  f.s.docCommands.Dispatch(ID_TRACE_MODE);
  EXPECT_EQ(f.engine.nCommand, ID_OFFSET);
  EXPECT_EQ(f.prompt(), 421);
}

// Both commands get the same two clicks, but the first offsets just the two picked sides, while
// the trace uses the second click to choose its direction.
TEST(Offset, EveryResultIsOneUndoStepThatRestoresTheDrawing) {
  struct Case {
    const char* what;
    int command;
    std::vector<tagBPOINT> clicks;
  };
  const Case cases[] = {
      {"offset", ID_OFFSET, {{50, 0}, {100, 25}}},
      {"trace offset", ID_TRACE_OFFSET, {{50, 0}, {100, 25}}},
  };
  for (const Case& c : cases) {
    OffsetFixture f;
    f.Line(0, 0, 100, 0);
    f.Line(100, 0, 100, 50);
    f.Line(100, 50, 0, 50);
    f.Line(0, 50, 0, 0);
    const Snapshot before = f.Snap();
    const int undo = f.engine.UndoStepCounter();
    f.Distances(3, -3);
    f.cmd(c.command);
    for (const tagBPOINT& p : c.clicks) f.click(p.x, p.y);
    f.finish();
    EXPECT_NE(f.Snap(), before) << c.what;
    EXPECT_EQ(f.engine.UndoStepCounter(), undo + 1) << c.what;
    f.doc.UndoStep(false);
    EXPECT_EQ(f.Snap(), before) << c.what;
  }
}

// A circle picked alone is a path that starts and ends at its start point;
// wherever it is picked (its start point too, where both ends lie) and
// whatever the distances, each offset is the whole concentric circle (or
// ellipse), never an empty piece between the two equal ends.  Arcs keep
// their own sweep, also when picked right at an end.
TEST(Offset, CirclesEllipsesAndArcsStayConcentricWhereverPicked) {
  struct Case {
    const char* what;
    int command;
    double start, sweep;  // of the circle, arc or ellipse (ratio 0.5, tilt 30)
    bool ellipse;
    double pickAngle;  // where on the figure the click lies
    double d1, d2;
    std::vector<double> wantR;  // the new figures' radii (semi-major axes)
  };
  const Case cases[] = {
      {"circle at its start, a and -a", ID_OFFSET, 0, 360, false, 0, 3, -3, {23, 17}},
      {"circle at its start, inwards", ID_OFFSET, 0, 360, false, 0, -3, 0, {17}},
      {"circle at its start, far out", ID_OFFSET, 0, 360, false, 0, 30, 0, {50}},
      {"circle at its start, in past the centre", ID_OFFSET, 0, 360, false, 0, -30, 30, {50}},
      {"circle started at 90, there", ID_OFFSET, 90, 360, false, 90, 3, -3, {23, 17}},
      {"circle started at 300, there", ID_OFFSET, 300, 360, false, 300, 3, -3, {23, 17}},
      {"circle started at 90, at 0", ID_OFFSET, 90, 360, false, 0, 3, -3, {23, 17}},
      {"circle at its top", ID_OFFSET, 0, 360, false, 90, 3, -3, {23, 17}},
      {"circle at its bottom", ID_OFFSET, 0, 360, false, 270, -3, 0, {17}},
      {"traced circle at its start", ID_TRACE_OFFSET, 0, 360, false, 0, 3, -3, {23, 17}},
      {"traced circle at its top", ID_TRACE_OFFSET, 0, 360, false, 90, 3, 0, {23}},
      {"ellipse at its start", ID_OFFSET, 0, 360, true, 0, 3, -3, {23, 17}},
      {"ellipse at its start, inwards", ID_OFFSET, 0, 360, true, 0, -3, 0, {17}},
      {"ellipse at its far end", ID_OFFSET, 0, 360, true, 180, 3, -3, {23, 17}},
      {"arc at its start", ID_OFFSET, 0, 90, false, 0, 3, -3, {23, 17}},
      {"arc at its end", ID_OFFSET, 0, 90, false, 90, 3, -3, {17, 23}},
      {"arc nearer its start", ID_OFFSET, 30, 120, false, 60, 3, -3, {23, 17}},
  };
  const double cx = 10, cy = 5, r = 20, ratio = 0.5, tilt = 30;
  for (const Case& c : cases) {
    OffsetFixture f;
    tagBPOINT pick;
    const double a = c.pickAngle * M_PI / 180;
    if (c.ellipse) {
      tagFIGELLIPSE rec;
      f.doc.FillFigHeadLinked(&rec.head, 0);
      rec.arc = {cx, cy, r, c.start, c.sweep};
      rec.ratio = ratio;
      rec.tilt = tilt;
      ASSERT_GE(f.doc.AppendEllipse(&rec, true), 0) << c.what;
      // For the ellipse the pick angle is the parameter along the curve, not the direction seen
      // from the centre. The point is found on the untilted axes first and then turned by the tilt
      // about the centre.
      const double t = tilt * M_PI / 180, x = r * std::cos(a), y = r * ratio * std::sin(a);
      pick = {cx + x * std::cos(t) - y * std::sin(t), cy + x * std::sin(t) + y * std::cos(t)};
    } else {
      f.Arc(cx, cy, r, c.start, c.sweep);
      pick = {cx + r * std::cos(a), cy + r * std::sin(a)};
    }
    f.Distances(c.d1, c.d2);
    f.cmd(c.command);
    f.click(pick.x, pick.y);
    ASSERT_EQ(f.step(), 2) << c.what;
    f.finish();
    EXPECT_EQ(f.step(), 1) << c.what;
    std::vector<tagBCIRC> made;
    if (c.ellipse) {
      for (int i = 1; i < f.doc.m_Ellipses.Count(); ++i) {
        const tagFIGELLIPSE& e = f.doc.m_Ellipses[i];
        made.push_back(e.arc);
        // Both semi-axes change by the distance.
        EXPECT_NEAR(e.arc.r * e.ratio - r * ratio, e.arc.r - r, 1e-9) << c.what;
        EXPECT_NEAR(e.tilt, tilt, 1e-9) << c.what;
      }
    } else {
      const std::vector<tagBCIRC> all = f.LiveCircles();
      // The first circle is the source, so it is dropped; the ellipse loop above skips it by
      // starting at 1.
      made.assign(all.begin() + 1, all.end());
    }
    ASSERT_EQ(made.size(), c.wantR.size()) << c.what;
    for (std::size_t k = 0; k < made.size(); ++k) {
      EXPECT_NEAR(made[k].cx, cx, 1e-9) << c.what;
      EXPECT_NEAR(made[k].cy, cy, 1e-9) << c.what;
      EXPECT_NEAR(made[k].r, c.wantR[k], 1e-9) << c.what;
      EXPECT_NEAR(made[k].sweep, c.sweep, 1e-6) << c.what;
      // The start is compared for arcs only. A whole circle is the same figure wherever its start
      // lies, so only its centre, radius and sweep count.
      if (c.sweep < 360) {
        EXPECT_NEAR(GeoNormalizeAngle(made[k].start + 1e-9), c.start, 1e-6) << c.what;
      }
    }
  }
}

}  // namespace
}  // namespace tv::cmdtest
