// The line commands' pure geometry and the area cut of each entity kind.

#include <gtest/gtest.h>

#include <cmath>

#include "cad/commands/envelope.h"
#include "cad/commands/line_geometry.h"
#include "cad/model/doc_cut.h"
#include "cad/model/draw_doc.h"
#include "common/geometry/geo_arc.h"

namespace tv {
namespace {

// Coordinates and angles are compared to within 1e-6; the test that measures each tangent's
// distance from the circles asks for 1e-9.
constexpr double kTol = 1e-6;

// A point, a direction in degrees and the end points expected. The order of the ends counts too:
// 225 degrees must give p1 at the lower left, just as 45 degrees does.
struct ExtentCase {
  tagBPOINT p;
  double angle;
  tagBLINE want;
};

class LineAcrossArea : public ::testing::TestWithParam<ExtentCase> {};

TEST_P(LineAcrossArea, EndsOnTheFrameOrJustInside) {
  const ExtentCase c = GetParam();
  tagBLINE l;
  // At 45 degrees through (200, 150) the line is y = x - 50, so y = 0.01 gives x = 50.01 and y =
  // 296.99 gives x = 346.99. Through (10, 150) it is y = x + 140, which meets x = 0.01 at y =
  // 140.01 before it can reach the bottom.
  LineThroughPointInExtent({{0, 0}, {420, 297}}, c.p, c.angle, &l);
  EXPECT_NEAR(l.p1.x, c.want.p1.x, kTol);
  EXPECT_NEAR(l.p1.y, c.want.p1.y, kTol);
  EXPECT_NEAR(l.p2.x, c.want.p2.x, kTol);
  EXPECT_NEAR(l.p2.y, c.want.p2.y, kTol);
}

INSTANTIATE_TEST_SUITE_P(Frame, LineAcrossArea,
                         ::testing::Values(
                             // Within 0.1 degree of horizontal or vertical: edge to edge.
                             ExtentCase{{200, 150}, 179.95, {{0, 150}, {420, 150}}},
                             ExtentCase{{200, 150}, 90.05, {{200, 0}, {200, 297}}},
                             ExtentCase{{200, 150}, -0.05, {{0, 150}, {420, 150}}},
                             // 45 degrees: 0.01 inside the bottom and top edges...
                             ExtentCase{{200, 150}, 45, {{50.01, 0.01}, {346.99, 296.99}}},
                             // ... or 0.01 inside a side where it leaves through it.
                             ExtentCase{{10, 150}, 45, {{0.01, 140.01}, {156.99, 296.99}}},
                             ExtentCase{{410, 150}, 225, {{260.01, 0.01}, {419.99, 159.99}}}));

TEST(Tangents, CommonTangentCountsByPlacement) {
  tagBPOINT a[4], b[4];
  // The count depends on the distance between the centres. 100 is more than 10 + 10, so two outer
  // and two inner tangents exist; 15 is less than 20, so only the outer two are left; at 2, the
  // circle of radius 3 lies wholly inside the one of radius 10.
  const tagBCIRC c1{0, 0, 10, 0, 360};
  EXPECT_EQ(GeoCommonTangents(c1, {100, 0, 10, 0, 360}, a, b), 4);  // apart
  EXPECT_EQ(GeoCommonTangents(c1, {15, 0, 10, 0, 360}, a, b), 2);  // overlapping
  EXPECT_EQ(GeoCommonTangents(c1, {2, 0, 3, 0, 360}, a, b), 0);  // nested
  EXPECT_EQ(GeoCommonTangents(c1, {0, 0, 10, 0, 360}, a, b), 0);  // same centre
}

TEST(Tangents, EveryCommonTangentTouchesBothCircles) {
  const tagBCIRC c1{0, 0, 10, 0, 360}, c2{60, 20, 15, 0, 360};
  tagBPOINT a[4], b[4];
  // The centres are about 63.2 apart, more than 10 + 15, so there are four tangents. The assertion
  // stops the test before the loop can read unfilled entries.
  ASSERT_EQ(GeoCommonTangents(c1, c2, a, b), 4);
  for (int j = 0; j < 4; ++j) {
    const tagBLINE t{a[j], b[j]};
    const tagBPOINT o1{c1.cx, c1.cy}, o2{c2.cx, c2.cy};
    // A line is tangent when its distance from the centre equals the radius. Measuring from both
    // centres also checks that a[j] and b[j] belong to the same tangent.
    EXPECT_NEAR(GeoDistanceToLine(&o1, &t), c1.r, 1e-9) << j;
    EXPECT_NEAR(GeoDistanceToLine(&o2, &t), c2.r, 1e-9) << j;
  }
}

TEST(Tangents, FromAPointTouchAtRightAngles) {
  const tagBCIRC c{0, 0, 10, 0, 360};
  tagBPOINT t[2];
  ASSERT_EQ(GeoTangentPointsFromPoint(t, {30, 0}, c), 2);
  for (const tagBPOINT& q : t) {
    EXPECT_NEAR(std::hypot(q.x, q.y), 10, kTol);
    // The radius to q and the line from q to (30, 0) must be perpendicular, so their dot product
    // is 0. Here q.x = 100 / 30 = 3.33 and q.y is 9.43 or -9.43.
    EXPECT_NEAR(q.x * (30 - q.x) + q.y * (0 - q.y), 0, kTol);
  }
  // (3, 0) is inside the circle, where no tangent can start.
  EXPECT_EQ(GeoTangentPointsFromPoint(t, {3, 0}, c), 0);
}

TEST(Fillet, RoundsARightAngleCorner) {
  tagBCIRC arc;
  tagBPOINT t[2];
  // The corner is at (100, 0). A radius of 10 puts the centre 10 from both lines, at (90, 10).
  // t[0] is the touch point on the first line, (90, 0), and t[1] the one on the second, (100, 10).
  ASSERT_EQ(CmdFilletArc(&arc, {{0, 0}, {100, 0}}, {{100, 0}, {100, 100}}, t, 10), 1);
  EXPECT_NEAR(arc.cx, 90, kTol);
  EXPECT_NEAR(arc.cy, 10, kTol);
  EXPECT_NEAR(t[0].x, 90, kTol);
  EXPECT_NEAR(t[1].y, 10, kTol);
  EXPECT_NEAR(arc.sweep, 90, kTol);
  // Parallel lines have no corner to round, so the result is 0.
  EXPECT_EQ(CmdFilletArc(&arc, {{0, 0}, {100, 0}}, {{0, 10}, {100, 10}}, t, 10), 0);
}

TEST(RectOutline, AnchoredAndTurned) {
  tagBPOINT o[5];
  // A 10 by 4 rectangle is held at (5, 2), its middle. The corner (0, 0) is (-5, -2) from the
  // anchor, and a quarter turn maps (x, y) to (-y, x), giving (2, -5). The fifth point repeats the
  // first to close the outline.
  CmdRectOutlineAtAnchor({10, 4, 5, 2}, 90, {0, 0}, o);
  EXPECT_NEAR(o[0].x, 2, kTol);
  EXPECT_NEAR(o[0].y, -5, kTol);
  EXPECT_NEAR(o[2].x, -2, kTol);
  EXPECT_NEAR(o[2].y, 5, kTol);
  EXPECT_NEAR(o[4].x, o[0].x, kTol);
}

// ---- the area cut -------------------------------------------------------------------------

struct LineCutCase {
  tagBLINE line;
  int pieces;  // -1: untouched
};

class AreaCutLine : public ::testing::TestWithParam<LineCutCase> {};

TEST_P(AreaCutLine, KeepsTheOutsideParts) {
  const LineCutCase c = GetParam();
  CDrawDoc doc;
  const int i = doc.AppendLineGeom(&c.line, 0);
  // A colour set by hand shows whether the pieces take over the attributes of the line they come
  // from.
  doc.m_Lines[i].head.color = 5;
  CutTargets t;
  t.lines.push_back(i);
  int newStep = 1;
  {
    // The guard has a block of its own so that it is gone before UndoStep runs below.
    UndoStepGuard step(doc);
    ASSERT_TRUE(CutPickedByRect(doc, CutArea::FromCorners({0, 0}, {10, 10}), 1, t, &newStep));
  }
  int live = 0;
  for (int j = 0; j < doc.m_Lines.Count(); ++j) {
    // Removed lines stay in the array with a negative state, so Count() alone would not give the
    // number of pieces.
    if (doc.m_Lines[j].head.state < 0) continue;
    ++live;
    EXPECT_EQ(doc.m_Lines[j].head.color, 5);
  }
  // newStep goes in as 1 and comes back as 0 once something was cut. A line the area misses leaves
  // it at 1, though the call still returns true.
  if (c.pieces < 0) {
    EXPECT_EQ(newStep, 1);
    EXPECT_EQ(live, 1);
  } else {
    EXPECT_EQ(newStep, 0);
    EXPECT_EQ(live, c.pieces);
    doc.UndoStep(false);
    // One undo brings the original line back to state 1 at its old index.
    EXPECT_EQ(doc.m_Lines[i].head.state, 1);
  }
}

// The box runs from 0 to 10 both ways. The second line keeps x from -5 to 0 and from 10 to 15, so
// two pieces; the last stays left of x = 0 all along and is not cut.
INSTANTIATE_TEST_SUITE_P(Cut, AreaCutLine,
                         ::testing::Values(LineCutCase{{{-5, 5}, {5, 5}}, 1},  // crosses once
                                           LineCutCase{{{-5, 5}, {15, 5}}, 2},  // two sides
                                           LineCutCase{{{2, 2}, {8, 8}}, 0},  // inside
                                           LineCutCase{{{-5, -5}, {-1, 20}}, -1}));

TEST(AreaCut, PolylineBecomesFreeLinesKeepingItsGroup) {
  CDrawDoc doc;
  const int g = doc.NewGroup();
  const tagBPOINT pts[3] = {{-10, 5}, {5, 5}, {5, 20}};
  const int p = doc.AppendPolyline(3, nullptr, pts);
  doc.ExplodePolyline(p);
  // The group is set on the polyline record alone, after the explode, so the free lines below have
  // to take it from there.
  doc.m_Polylines[p].head.link = g;
  CutTargets t;
  t.polylines.push_back(p);
  int newStep = 1;
  {
    UndoStepGuard step(doc);
    ASSERT_TRUE(CutPickedByRect(doc, CutArea::FromCorners({0, 0}, {10, 10}), 1, t, &newStep));
  }
  EXPECT_LT(doc.m_Polylines[p].head.state, 0);
  int live = 0;
  for (int j = 0; j < doc.m_Lines.Count(); ++j) {
    const tagFIGLINE& l = doc.m_Lines[j];
    if (l.head.state < 0) continue;
    ++live;
    EXPECT_EQ(l.head.link, g);
  }
  // The path enters the box at (0, 5) and leaves it at (5, 10). What stays is (-10, 5) to (0, 5)
  // and (5, 10) to (5, 20).
  EXPECT_EQ(live, 2);
}

TEST(AreaCut, FullCircleCrossingOneSideBecomesOneArc) {
  CDrawDoc doc;
  const tagBCIRC c{0, 5, 3, 0, 360};
  const int i = doc.AppendCircleGeom(0, &c);
  CutTargets t;
  t.circles.push_back(i);
  int newStep = 1;
  {
    UndoStepGuard step(doc);
    ASSERT_TRUE(CutPickedByRect(doc, CutArea::FromCorners({0, 0}, {10, 10}), 1, t, &newStep));
  }
  // The old circle keeps index 0 and the arc is added at 1. The side x = 0 passes through the
  // centre and cuts at (0, 8) and (0, 2), so the left half remains: 180 degrees counter-clockwise
  // from 90.
  ASSERT_EQ(doc.m_Circles.Count(), 2);
  EXPECT_NEAR(doc.m_Circles[1].circ.sweep, 180, kTol);
  EXPECT_NEAR(doc.m_Circles[1].circ.start, 90, kTol);
}

TEST(AreaCut, EllipseCrossingTwoSidesIsCutIntoRebuiltArcs) {
  CDrawDoc doc;
  tagFIGELLIPSE e;
  doc.FillFigHead(&e.head);
  e.arc = {5, 5, 20, 0, 360};
  e.ratio = 0.25;  // b = 5: crosses the left and right sides of the box
  ASSERT_GE(doc.AppendEllipse(&e, true), 0);
  CutTargets t;
  t.ellipses.push_back(0);
  int newStep = 1;
  {
    UndoStepGuard step(doc);
    // The box reaches from y = -10 to 20 while the ellipse only spans 0 to 10, so the top and
    // bottom sides cut nothing.
    ASSERT_TRUE(CutPickedByRect(doc, CutArea::FromCorners({0, -10}, {10, 20}), 1, t, &newStep));
  }
  EXPECT_LT(doc.m_Ellipses[0].head.state, 0);
  ASSERT_EQ(doc.m_Ellipses.Count(), 3);
  for (int j = 1; j < 3; ++j) {
    const tagFIGELLIPSE& p = doc.m_Ellipses[j];
    EXPECT_GT(p.nPoints, 2);
    // No point of the new arcs may lie between the two cut sides; the margin of 0.05 allows for
    // points on the sides themselves.
    for (const tagBPOINT& q : p.points) EXPECT_FALSE(q.x > 0.05 && q.x < 9.95) << q.x;
  }
}

TEST(Envelope, CrossingTwoParallelLinesLeavesTheMiddleOut) {
  CDrawDoc doc;
  const tagBLINE a{{10, -10}, {10, 10}}, b{{20, -10}, {20, 10}};
  doc.AppendLineGeom(&a, 0);
  doc.AppendLineGeom(&b, 0);
  std::vector<int> added;
  UndoStepGuard step(doc);
  ASSERT_EQ(AppendLineEnveloped(doc, {{0, 0}, {30, 0}}, &added), 1);
  // The pieces are 0 to 10 and 20 to 30, in the order of the new line's direction. The return
  // value is 1 here and for an uncut line too, so the pieces have to be counted in added.
  ASSERT_EQ(added.size(), 2u);
  EXPECT_NEAR(doc.m_Lines[added[0]].line.p2.x, 10, kTol);
  EXPECT_NEAR(doc.m_Lines[added[1]].line.p1.x, 20, kTol);
}

TEST(Envelope, OtherAttributesAreNotCrossings) {
  CDrawDoc doc;
  const tagBLINE a{{10, -10}, {10, 10}}, b{{20, -10}, {20, 10}};
  // Colour 9 is the only difference from the test before, and it is enough to keep the new line in
  // one piece.
  doc.m_Lines[doc.AppendLineGeom(&a, 0)].head.color = 9;
  doc.m_Lines[doc.AppendLineGeom(&b, 0)].head.color = 9;
  std::vector<int> added;
  UndoStepGuard step(doc);
  ASSERT_EQ(AppendLineEnveloped(doc, {{0, 0}, {30, 0}}, &added), 1);
  EXPECT_EQ(added.size(), 1u);
}

}  // namespace
}  // namespace tv
