// The point commands driven through the engine: free points, intersection
// points, division points (two points, circle and ellipse, line, polyline,
// elliptic arc), coordinate points and lines, the change of points, and one
// undo step per result.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "cad/commands/point_commands.h"
#include "cad/commands/point_options.h"
#include "cad/layers/attr_hooks.h"
#include "cad/model/meas_format.h"
#include "cad/res/command_router.h"
#include "cad/session/draw_session.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv::cmdtest {
namespace {

// Each test sets the point options, sends a command id and clicks through the engine, then reads
// the result from the document's mark or line records. PointFixture supplies the routing and the
// collectors: one gathers the live points of the document, another the temporary marks that show a
// pick or a base point. The division tests are tables of part counts and expected positions, and
// the undo table runs the commands through one common check. Commands that take typed offsets need
// a fixed order, since starting the command clears the offsets: command first, then the offsets,
// then the create command. The last test leaves the fixture out and goes through a real session
// and router.
constexpr double kPi = 3.14159265358979323846;

// The command fixture with the point commands registered as the program
// registers them.
struct PointFixture : CommandFixture {
  PointCommands& points = *s.pointCommands;

  PointFixture() {
    // The options are reset here and again in the destructor, so that values a test sets don't
    // reach the next one.
    ResetPointOptions(opts, optCmds);
    Route(points);
  }
  ~PointFixture() { ResetPointOptions(opts, optCmds); }

  // Skips deleted records, whose state is negative. The points come in record order, the order
  // they were made, which the entity division test relies on.
  std::vector<tagBPOINT> LivePoints() {
    std::vector<tagBPOINT> v;
    for (int i = 0; i < doc.m_Marks.Count(); ++i)
      if (doc.m_Marks[i].head.state >= 0) v.push_back(doc.m_Marks[i].pos);
    return v;
  }
  // The second semi-axis is a * ratio, and the arc is given by a start and a sweep in degrees: 0
  // and 180 make the upper half, 0 and 360 the whole ellipse. The tilt is 0, so the first axis
  // lies along x.
  int AddEllipse(double cx, double cy, double a, double ratio, double start, double sweep) {
    tagFIGELLIPSE e;
    doc.FillFigHead(&e.head);
    e.arc = {cx, cy, a, start, sweep};
    e.ratio = ratio;
    e.tilt = 0;
    return doc.AppendEllipse(&e, true);
  }
  // These are the temporary marks of the running command, in the order they were set, not points
  // of the drawing.
  std::vector<tagBPOINT> Marks() {
    std::vector<tagBPOINT> v;
    for (const auto& m : s.selection.lists.marks) v.push_back(m.pt);
    return v;
  }
};

// Both lists hold the same points in any order.
void ExpectSamePoints(std::vector<tagBPOINT> got, std::vector<tagBPOINT> want) {
  // Two x values within 1e-6 count as equal and y decides. A plain comparison could order (6, 8)
  // and (6, -8) differently in the two lists when rounding makes one x slightly larger.
  auto less = [](const tagBPOINT& a, const tagBPOINT& b) {
    if (std::fabs(a.x - b.x) > 1e-6) return a.x < b.x;
    return a.y < b.y - 1e-6;
  };
  std::sort(got.begin(), got.end(), less);
  std::sort(want.begin(), want.end(), less);
  // Stops here on different counts, because the loop indexes both lists with one counter.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-6) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-6) << i;
  }
}

// Angles are in degrees, counter-clockwise from the x axis: centre (0, 0), radius 10 and 90
// degrees give (0, 10).
tagBPOINT OnCircle(double cx, double cy, double r, double deg) {
  return {cx + r * std::cos(deg * kPi / 180), cy + r * std::sin(deg * kPi / 180)};
}

// ---- polyline division ------------------------------------------------------------------

struct PolyDivCase {
  const char* name;
  std::vector<tagBPOINT> chain;
  // The number of equal parts, not of points: n parts have n - 1 points between them.
  int n;
  std::vector<tagBPOINT> want;
};

class PolylineDivision : public ::testing::TestWithParam<PolyDivCase> {};

TEST_P(PolylineDivision, EqualParts) {
  const PolyDivCase& c = GetParam();
  const std::vector<tagBPOINT> got =
      PolylineDivisionPoints(c.chain.data(), static_cast<int>(c.chain.size()), c.n);
  ASSERT_EQ(got.size(), c.want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, c.want[i].x, 1e-9) << i;
    EXPECT_NEAR(got[i].y, c.want[i].y, 1e-9) << i;
  }
}

// Distances are measured along the whole chain. In "ManyInOneSegment" the length is 1 + 9 = 10, so
// the points lie at 2, 4, 6 and 8; taking off the first segment's 1 leaves y = 1, 3, 5 and 7 on
// the second. A chain without length, or with one knot, has no direction to step along and gives
// an empty list.
INSTANTIATE_TEST_SUITE_P(
    Cases, PolylineDivision,
    ::testing::Values(
        // Segments of 3 and 7 in two: one point 2 along the second segment.
        PolyDivCase{"ThreeAndSeven", {{0, 0}, {3, 0}, {3, 7}}, 2, {{3, 2}}},
        PolyDivCase{"LineInFour", {{0, 0}, {10, 0}}, 4, {{2.5, 0}, {5, 0}, {7.5, 0}}},
        // A division point on a vertex, and several in one segment.
        PolyDivCase{"OnAVertex", {{0, 0}, {5, 0}, {5, 5}}, 2, {{5, 0}}},
        PolyDivCase{
            "ManyInOneSegment", {{0, 0}, {1, 0}, {1, 9}}, 5, {{1, 1}, {1, 3}, {1, 5}, {1, 7}}},
        // A zero-length segment in the middle changes nothing.
        PolyDivCase{"RepeatedVertex", {{0, 0}, {4, 0}, {4, 0}, {8, 0}}, 2, {{4, 0}}},
        PolyDivCase{"NoLength", {{1, 1}, {1, 1}}, 3, {}}, PolyDivCase{"OneKnot", {{1, 1}}, 3, {}}),
    [](const auto& i) { return std::string(i.param.name); });

// ---- free point ---------------------------------------------------------------------------

TEST(FreePoint, EachClickOnePointWithTheChosenMarker) {
  PointFixture f;
  DocSettings settings;
  // The sizes are looked up by marker kind counted from 0, so kind 3 takes the fourth value, 4.
  // Distinct values would show an index that is off by one.
  settings.markerSizes = {1, 2, 3, 4, 5, 6, 7, 8};
  f.doc.SetSettings(&settings);
  f.opts.nMarkerKind = 3;
  f.cmd(ID_FREE_POINT);
  EXPECT_EQ(f.prompt(), 456);
  f.click(10, 20);
  f.click(30, 40);
  ExpectSamePoints(f.LivePoints(), {{10, 20}, {30, 40}});
  EXPECT_EQ(f.doc.m_Marks[0].kind, 3);
  EXPECT_DOUBLE_EQ(f.doc.m_Marks[0].size, 4);
  EXPECT_EQ(f.step(), 1);
  // Back takes the last one away.
  f.back();
  ExpectSamePoints(f.LivePoints(), {{10, 20}});
  f.end();
  // The settings object is declared after the fixture and is destroyed before it, so the document
  // is detached from it first.
  f.doc.SetSettings(nullptr);
}

// ---- division between two points ----------------------------------------------------------

struct TwoPointCase {
  const char* name;
  // The number of equal parts.
  int n;
  // With 1 the two end points are made as well, which gives n + 1 points instead of n - 1.
  int bothEnds;
  std::vector<tagBPOINT> want;
};

class TwoPointDivision : public ::testing::TestWithParam<TwoPointCase> {};

TEST_P(TwoPointDivision, PointsAlongTheLine) {
  const TwoPointCase& c = GetParam();
  PointFixture f;
  f.opts.divisionCount = c.n;
  f.opts.bBothEnds = c.bothEnds;
  f.cmd(ID_DIVISION_POINTS);
  EXPECT_EQ(f.prompt(), 595);
  f.click(0, 0);
  EXPECT_EQ(f.step(), 2);
  // The same point again is ignored.
  f.click(0.0005, 0);
  EXPECT_EQ(f.step(), 2);
  EXPECT_TRUE(f.LivePoints().empty());
  // Counted just before the last click: however many points that click makes, they must form a
  // single undo step.
  const int steps = f.doc.UndoStepCounter();
  f.click(10, 0);
  EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1);
  ExpectSamePoints(f.LivePoints(), c.want);
  EXPECT_EQ(f.step(), 1);
}

// Over a distance of 10, four parts are 2.5 long, which gives three inner points, or five with
// both ends.
INSTANTIATE_TEST_SUITE_P(
    Cases, TwoPointDivision,
    ::testing::Values(TwoPointCase{"Four", 4, 0, {{2.5, 0}, {5, 0}, {7.5, 0}}},
                      TwoPointCase{
                          "FourBothEnds", 4, 1, {{0, 0}, {2.5, 0}, {5, 0}, {7.5, 0}, {10, 0}}},
                      TwoPointCase{"Two", 2, 0, {{5, 0}}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(TwoPointDivision, FromTheOptionBarsDivisionMode) {
  PointFixture f;
  f.h.AddCircle(100, 100, 10);
  // The division command reads the target option when it starts and hands over to another command:
  // 1 leads to the one for arcs, 2 to the one for entities. The active command id therefore
  // differs from the one sent.
  f.opts.nDivisionTarget = 1;
  f.cmd(ID_DIVISION_POINTS);
  EXPECT_EQ(f.h.command(), ID_DIVIDE_ARC_POINTS);
  EXPECT_EQ(f.prompt(), 713);
  f.opts.nDivisionTarget = 2;
  f.cmd(ID_DIVISION_POINTS);
  EXPECT_EQ(f.h.command(), ID_DIVIDE_ENTITY_POINTS);
  EXPECT_EQ(f.prompt(), 723);
}

// ---- division on a circle or an ellipse -------------------------------------------------------

struct ArcDivCase {
  const char* name;
  double startDeg, endDeg;  // the two clicks' directions from the centre
  // The number of equal parts between the two directions.
  int n;
  int bothEnds;
  // Directions of the expected points from the centre, on the circle itself.
  std::vector<double> wantDeg;
};

class CircleDivision : public ::testing::TestWithParam<ArcDivCase> {};

TEST_P(CircleDivision, PointsOnTheCircle) {
  const ArcDivCase& c = GetParam();
  PointFixture f;
  // An arc: the division runs on its whole circle.
  f.h.AddCircle(100, 100, 10, 0, 180);
  f.opts.divisionCount = c.n;
  f.opts.bBothEnds = c.bothEnds;
  f.cmd(ID_DIVIDE_ARC_POINTS);
  // The pick has to touch the drawn arc, which covers 0 to 180 degrees, so 45 is used. The two
  // clicks after it may point anywhere.
  const tagBPOINT on = OnCircle(100, 100, 10, 45);
  f.click(on.x, on.y);
  ASSERT_EQ(f.step(), 2);
  EXPECT_EQ(f.prompt(), 714);
  // The clicks lie off the circle: they are carried onto it.
  const tagBPOINT s = OnCircle(100, 100, 30, c.startDeg);
  // Radius 4 is inside and 30 was outside the circle of radius 10: only the direction of a click
  // counts.
  const tagBPOINT e = OnCircle(100, 100, 4, c.endDeg);
  f.click(s.x, s.y);
  EXPECT_EQ(f.step(), 3);
  const int steps = f.doc.UndoStepCounter();
  f.click(e.x, e.y);
  EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1);
  std::vector<tagBPOINT> want;
  for (double d : c.wantDeg) want.push_back(OnCircle(100, 100, 10, d));
  ExpectSamePoints(f.LivePoints(), want);
  EXPECT_EQ(f.step(), 1);
}

// In "AcrossZero" the sweep from 300 to 60 is 120 degrees, so a third is 40 and the points lie at
// 300, 340, 20 and 60. On a full circle the start and the end are the same point, so both ends
// give four points for four parts, not five.
INSTANTIATE_TEST_SUITE_P(Cases, CircleDivision,
                         ::testing::Values(
                             // The same point twice: the full circle from the start.
                             ArcDivCase{"FullCircle", 30, 30, 4, 0, {120, 210, 300}},
                             ArcDivCase{"FullCircleBothEnds", 30, 30, 4, 1, {30, 120, 210, 300}},
                             // Counter-clockwise from the first point to the second.
                             ArcDivCase{"Quarter", 0, 90, 2, 0, {45}},
                             ArcDivCase{"AcrossZero", 300, 60, 3, 1, {300, 340, 20, 60}}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(CircleDivision, BackStepsUndoTheDottedLineAndThePick) {
  PointFixture f;
  f.h.AddCircle(100, 100, 10);
  f.cmd(ID_DIVIDE_ARC_POINTS);
  f.click(110, 100);
  f.click(100, 120);
  EXPECT_EQ(f.step(), 3);
  // The start direction is shown by a temporary line and the picked circle by a mark. Each step
  // back removes the latest of them, so the list sizes tell which step was undone.
  EXPECT_EQ(f.s.selection.lists.lines.size(), 1u);
  f.back();
  EXPECT_EQ(f.step(), 2);
  EXPECT_EQ(f.s.selection.lists.marks.size(), 1u);
  f.back();
  EXPECT_EQ(f.step(), 1);
  EXPECT_TRUE(f.s.selection.lists.marks.empty());
}

TEST(EllipseDivision, HalfTheWholeEllipseInEqualLengths) {
  PointFixture f;
  // A circle drawn as an ellipse of ratio 1: equal arc lengths are equal
  // angles.
  f.AddEllipse(0, 0, 50, 1, 0, 360);
  f.opts.divisionCount = 2;
  f.cmd(ID_DIVIDE_ARC_POINTS);
  f.click(50, 0);
  ASSERT_EQ(f.step(), 2);
  // Start and end are taken at 0 and 180 degrees, counter-clockwise. The middle of that half is at
  // 90 degrees, the point (0, 50).
  f.click(80, 0);
  f.click(-80, 0);
  const std::vector<tagBPOINT> pts = f.LivePoints();
  ASSERT_EQ(pts.size(), 1u);
  // On the chord approximation: near the top of the circle.
  EXPECT_NEAR(pts[0].x, 0, 0.05);
  // The tolerance is wide on purpose: the lengths are summed over chords, so the point may sit
  // slightly inside the true curve.
  EXPECT_NEAR(pts[0].y, 50, 0.5);
}

TEST(EllipseParamAngle, OfAFlatTiltedEllipse) {
  tagFIGELLIPSE e;
  e.arc = {10, 10, 20, 0, 360};
  e.ratio = 0.5;
  // With a tilt of 90 degrees the long axis of 20 points up and the short one of 20 * 0.5 = 10
  // points to -x. The point at t is (10 - 10 sin t, 10 + 20 cos t).
  e.tilt = 90;
  // The point at t = 90: a·ratio along the minor axis, which points to -x.
  EXPECT_NEAR(EllipseParamAngle(e, {0, 10}), 90, 1e-6);
  EXPECT_NEAR(EllipseParamAngle(e, {10, 30}), 0, 1e-6);
  // Any point on the ray from the centre through the point at t gives t
  // (the point at 45 degrees is (10 - 7.07, 10 + 14.14)); its polar angle
  // seen from the centre would be 63.4.
  const double h = std::sqrt(0.5);
  // The offsets are half of those of the point at 45 degrees, so this point lies midway between
  // the centre and the curve. The result is still 45, which shows that the distance from the
  // centre has no effect.
  EXPECT_NEAR(EllipseParamAngle(e, {10 - 5 * h, 10 + 10 * h}), 45, 1e-6);
}

// ---- division along an entity -----------------------------------------------------------------

TEST(EntityDivision, PolylineLineEllipticArcAndAWholeEllipse) {
  // One command stays active over four different entities, and the options are changed between the
  // clicks. Each click reads the options afresh.
  PointFixture f;
  f.h.AddPolyline({{0, 0}, {3, 0}, {3, 7}}, true);
  f.h.AddLine(100, 0, 100, 40);
  f.AddEllipse(200, 0, 20, 0.5, 0, 180);
  f.AddEllipse(300, 0, 20, 0.5, 0, 360);
  f.opts.nDivisionTarget = 2;
  f.opts.divisionCount = 2;
  f.cmd(ID_DIVISION_POINTS);
  f.click(1.5, 0);
  ExpectSamePoints(f.LivePoints(), {{3, 2}});
  f.opts.bBothEnds = 1;
  f.opts.divisionCount = 4;
  // The line is 40 long, so four parts are 10 each and both ends bring the count to five.
  f.click(100, 20);
  ExpectSamePoints(f.LivePoints(), {{3, 2}, {100, 0}, {100, 10}, {100, 20}, {100, 30}, {100, 40}});
  // Half an ellipse in two: its top; with both ends its two ends.
  f.opts.divisionCount = 2;
  // The height of the arc's top is 20 * 0.5 = 10, so the click lies on the curve.
  f.click(200, 10);
  std::vector<tagBPOINT> pts = f.LivePoints();
  // One point from the polyline, five from the line and three from the elliptic arc.
  ASSERT_EQ(pts.size(), 9u);
  // The checks by index depend on the order of creation: the two ends are written first, the inner
  // point after them.
  ExpectSamePoints({pts[6], pts[7]}, {{220, 0}, {180, 0}});
  EXPECT_NEAR(pts[8].x, 200, 1e-6);
  EXPECT_NEAR(pts[8].y, 10, 1e-6);
  // A whole ellipse has no ends: nothing.
  const int steps = f.doc.UndoStepCounter();
  f.click(320, 0);
  EXPECT_EQ(f.doc.UndoStepCounter(), steps);
  EXPECT_EQ(f.LivePoints().size(), 9u);
}

// ---- intersection point --------------------------------------------------------------------

TEST(IntersectionPoint, TwoLinesMeetingOnTheirExtensions) {
  PointFixture f;
  // The lines y = 0 and x = 20 meet at (20, 0), 10 beyond the end of the first and 5 below the
  // start of the second.
  f.h.AddLine(0, 0, 10, 0);
  f.h.AddLine(20, 5, 20, 30);
  f.cmd(ID_INTERSECTION_POINT);
  EXPECT_EQ(f.prompt(), 799);
  f.click(5, 0);
  EXPECT_EQ(f.step(), 2);
  // The base again: ignored.
  f.click(6, 0);
  EXPECT_EQ(f.step(), 2);
  f.click(20, 20);
  ExpectSamePoints(f.LivePoints(), {{20, 0}});
  EXPECT_EQ(f.step(), 1);
}

TEST(IntersectionPoint, ParallelLinesMakeNothing) {
  PointFixture f;
  f.h.AddLine(0, 0, 10, 0);
  f.h.AddLine(0, 20, 10, 20);
  f.cmd(ID_INTERSECTION_POINT);
  f.click(5, 0);
  f.click(5, 20);
  EXPECT_TRUE(f.LivePoints().empty());
  // The first line stays picked, so another partner can be chosen without starting again.
  EXPECT_EQ(f.step(), 2);
}

TEST(IntersectionPoint, TwoCrossingsAreOfferedAndTheNearerTaken) {
  PointFixture f;
  f.h.AddCircle(0, 0, 10);
  f.h.AddCircle(12, 0, 10, 90, 180);  // an arc: taken as its whole circle
  // Two circles of radius 10 with centres 12 apart cross at x = 6, and y = sqrt(100 - 36) = 8.
  const double y = std::sqrt(100 - 36);
  f.cmd(ID_INTERSECTION_POINT);
  f.click(-10, 0);
  f.click(2, 0);
  ASSERT_EQ(f.step(), 3);
  EXPECT_EQ(f.prompt(), 801);
  // The first two marks show the picked circles, the last two the crossings on offer.
  ASSERT_EQ(f.Marks().size(), 4u);
  ExpectSamePoints({f.Marks()[2], f.Marks()[3]}, {{6, y}, {6, -y}});
  // Back returns to the second pick, and picking it again offers both.
  f.back();
  EXPECT_EQ(f.step(), 2);
  f.click(2, 0);
  ASSERT_EQ(f.step(), 3);
  // The click at (6, -11) is 3 away from the lower crossing and 19 from the upper one. It needs to
  // be near, not on, the wanted point.
  f.click(6, -y - 3);
  ExpectSamePoints(f.LivePoints(), {{6, -y}});
  EXPECT_EQ(f.step(), 1);
  EXPECT_TRUE(f.s.selection.lists.marks.empty());
}

TEST(IntersectionPoint, EveryCrossingOfAnEllipseIsFoundTheFirstTaken) {
  PointFixture f;
  f.AddEllipse(0, 0, 30, 0.5, 0, 360);
  f.h.AddCircle(0, 0, 20);
  // The crossings are computed directly first, so the test can tell which one the command takes
  // without fixing the order in which they are found.
  const std::vector<tagBPOINT> crossings = [&] {
    const int kinds[2] = {FIG_ELLIPSE, FIG_CIRCLE};
    const int indices[2] = {0, 0};
    return IntersectWholeEntities(f.doc, kinds, indices, 1e6);
  }();
  // An ellipse of semi-axes 30 and 15 meets a circle of radius 20 four
  // times.
  ASSERT_EQ(crossings.size(), 4u);
  // Putting y² = 225 - x²/4 into x² + y² = 400 gives x² = 233.3, so the crossings lie near
  // (±15.28, ±12.91), one in each quadrant.
  for (const tagBPOINT& p : crossings) EXPECT_NEAR(std::hypot(p.x, p.y), 20, 1e-6);
  f.cmd(ID_INTERSECTION_POINT);
  f.click(30, 0);
  // Unlike two circles, this pair offers no choice: the second pick makes the point at once.
  f.click(20, 0);
  const std::vector<tagBPOINT> pts = f.LivePoints();
  ASSERT_EQ(pts.size(), 1u);
  EXPECT_NEAR(pts[0].x, crossings[0].x, 1e-9);
  EXPECT_NEAR(pts[0].y, crossings[0].y, 1e-9);
}

// ---- coordinate point ----------------------------------------------------------------------

TEST(CoordinatePoint, AbsoluteFromTheOriginRelativeFromTheBase) {
  PointFixture f;
  // An origin away from (0, 0) shows that typed values are added to it: 10 + 5 = 15 and 2 + 5 = 7.
  f.doc.m_Origin = {5, 5};
  f.cmd(ID_COORDINATE_POINT);
  EXPECT_EQ(f.prompt(), 449);
  f.opts.coordPoint[0] = 10;
  f.opts.coordPoint[1] = 2;
  f.cmd(kCmdCreateCoordinatePoint);
  ExpectSamePoints(f.LivePoints(), {{15, 7}});
  // Relative: from the clicked base, then from each new point.
  f.click(100, 100);
  f.opts.nCoordKind = 1;
  f.opts.coordPoint[0] = 10;
  f.opts.coordPoint[1] = 0;
  f.cmd(kCmdCreateCoordinatePoint);
  // The same offset again starts from the point just made, so 110 is followed by 120.
  f.cmd(kCmdCreateCoordinatePoint);
  ExpectSamePoints(f.LivePoints(), {{15, 7}, {110, 100}, {120, 100}});
  // Back: the last one goes, the one before is the base again.
  f.back();
  ExpectSamePoints(f.Marks(), {{110, 100}});
  // The step back made (110, 100) the base again, so creating once more gives the same (120, 100)
  // and not (130, 100).
  f.cmd(kCmdCreateCoordinatePoint);
  ExpectSamePoints(f.LivePoints(), {{15, 7}, {110, 100}, {120, 100}});
  f.doc.m_Origin = {0, 0};
}

TEST(CoordinatePoint, RelativeOffsetsTurnWithTheAxisAngle) {
  PointFixture f;
  f.doc.Angles().m_bAxisOn = true;
  // The offset (10, 0) is turned by 90 degrees to (0, 10), so the point lies above the base at
  // (20, 30).
  f.doc.Angles().m_dAxisAngle = 90;
  f.cmd(ID_COORDINATE_POINT);
  f.click(20, 20);
  f.opts.nCoordKind = 1;
  f.opts.coordPoint[0] = 10;
  f.opts.coordPoint[1] = 0;
  f.cmd(kCmdCreateCoordinatePoint);
  f.doc.Angles().m_bAxisOn = false;
  f.doc.Angles().m_dAxisAngle = 0;
  ExpectSamePoints(f.LivePoints(), {{20, 30}});
}

struct ScaleCase {
  const char* name;
  // The denominator of the scale: 100 stands for 1:100.
  double scale;
  int unit;  // the drawing's length unit: 0 mm, 1 cm, 2 m
  double offset;
  double want;  // the distance in drawing units
};

class CoordinateScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(CoordinateScale, OffsetsAreTypedInTheLengthUnitAtTheScale) {
  const ScaleCase& c = GetParam();
  PointFixture f;
  f.doc.m_dDisplayScale = f.doc.m_dCurScale = c.scale;
  f.doc.m_nLengthUnit = c.unit;
  f.cmd(ID_COORDINATE_POINT);
  f.click(20, 20);
  f.opts.nCoordKind = 1;
  // Only the x offset is set; y is still 0 from the start of the command. The offsets have to come
  // after the command, which would clear them.
  f.opts.coordPoint[0] = c.offset;
  f.cmd(kCmdCreateCoordinatePoint);
  ExpectSamePoints(f.LivePoints(), {{20 + c.want, 20}});
}

// The typed value is turned into millimetres and divided by the scale. One metre at 1:100 is 1000
// / 100 = 10 drawing units, and 3 centimetres at 1:1 are 30.
INSTANTIATE_TEST_SUITE_P(Cases, CoordinateScale,
                         ::testing::Values(ScaleCase{"OneToOne", 1, 0, 10, 10},
                                           ScaleCase{"OneToHundred", 100, 0, 1000, 10},
                                           ScaleCase{"MetresAtOneToHundred", 100, 2, 1, 10},
                                           ScaleCase{"Centimetres", 1, 1, 3, 30}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(CoordinatePoint, TheCommandStartsWithZeroOffsets) {
  PointFixture f;
  // Values left over from earlier use must not become the offset of the first point, so the start
  // of the command overwrites them.
  f.opts.coordPoint[0] = 3;
  f.opts.coordPoint[1] = 4;
  f.cmd(ID_COORDINATE_POINT);
  EXPECT_EQ(f.opts.coordPoint[0], 0);
  EXPECT_EQ(f.opts.coordPoint[1], 0);
  EXPECT_EQ(f.h.host.optionBars.back(), 498);
}

// ---- coordinate line ---------------------------------------------------------------------------

TEST(CoordinateLine, EachLineStartsWhereTheLastEnded) {
  PointFixture f;
  f.cmd(ID_COORDINATE_LINE);
  EXPECT_EQ(f.prompt(), 422);
  f.click(0, 0);
  // Relative offsets chain the lines: (0, 0) plus (10, 0) gives the first end, and that plus (0,
  // 5) gives (10, 5).
  f.opts.nCoordKind = 1;
  f.opts.coordPoint[0] = 10;
  f.cmd(kCmdCreateCoordinateLine);
  f.opts.coordPoint[0] = 0;
  f.opts.coordPoint[1] = 5;
  f.cmd(kCmdCreateCoordinateLine);
  std::vector<tagBLINE> lines = f.LiveLines();
  ASSERT_EQ(lines.size(), 2u);
  ExpectSamePoints({lines[0].p1, lines[0].p2, lines[1].p1, lines[1].p2},
                   {{0, 0}, {10, 0}, {10, 0}, {10, 5}});
  // The drag parameter is 1 while a start point is held and goes back to 0 once the pen is lifted
  // below.
  EXPECT_EQ(f.engine.State().cmdDragParam, 1);
  // Back: the second goes and its start is the start again; back once more
  // and the first line's start is.
  f.back();
  ExpectSamePoints(f.Marks(), {{10, 0}});
  f.back();
  ExpectSamePoints(f.Marks(), {{0, 0}});
  EXPECT_TRUE(f.LiveLines().empty());
  // The pen up: no start.
  f.finish();
  EXPECT_TRUE(f.Marks().empty());
  EXPECT_EQ(f.engine.State().cmdDragParam, 0);
}

// A relative offset of zero would end the line where it starts. Nothing is made, and no empty undo
// step is left behind either.
TEST(CoordinateLine, ZeroOffsetsMakeNoLine) {
  PointFixture f;
  f.cmd(ID_COORDINATE_LINE);
  f.click(3, 3);
  f.opts.nCoordKind = 1;
  const int steps = f.doc.UndoStepCounter();
  f.cmd(kCmdCreateCoordinateLine);
  EXPECT_TRUE(f.LiveLines().empty());
  EXPECT_EQ(f.doc.UndoStepCounter(), steps);
}

TEST(CoordinateLine, WithoutAStartTheOffsetsGiveIt) {
  PointFixture f;
  f.cmd(ID_COORDINATE_LINE);
  // With no start held, the first pair of coordinates only sets the start and makes no line. The
  // second pair, (17, 8) with y kept from before, ends the line.
  f.opts.coordPoint[0] = 7;
  f.opts.coordPoint[1] = 8;
  f.cmd(kCmdCreateCoordinateLine);
  EXPECT_TRUE(f.LiveLines().empty());
  ExpectSamePoints(f.Marks(), {{7, 8}});
  f.opts.coordPoint[0] = 17;
  f.cmd(kCmdCreateCoordinateLine);
  ASSERT_EQ(f.LiveLines().size(), 1u);
  ExpectSamePoints({f.LiveLines()[0].p1, f.LiveLines()[0].p2}, {{7, 8}, {17, 8}});
}

// ---- modify point ---------------------------------------------------------------------------

struct ModifyCase {
  const char* name;
  // Picks what a click changes: 0 the marker, 1 the angle, 2 both.
  int mode;
  int oldKind;
  int newKind;
  double angle;
  int wantKind;
  double wantAngle;
  // False when the click has nothing to change, which must then leave the record and the undo
  // count alone.
  bool changed;
};

class ModifyPoint : public ::testing::TestWithParam<ModifyCase> {};

TEST_P(ModifyPoint, MarkerAndAngle) {
  const ModifyCase& c = GetParam();
  PointFixture f;
  const int i = f.h.AddPoint(50, 50);
  f.doc.m_Marks[i].kind = static_cast<std::uint8_t>(c.oldKind);
  f.opts.nPointModifyMode = c.mode;
  f.opts.nMarkerKind = c.newKind;
  // The angle is set in all modes, including 0, where the expected 0 shows that it is ignored.
  f.optCmds.PointAngle = c.angle;
  f.cmd(ID_MODIFY_POINT);
  EXPECT_EQ(f.prompt(), 813);
  const int steps = f.doc.UndoStepCounter();
  f.click(50, 50);
  EXPECT_EQ(f.doc.UndoStepCounter(), steps + (c.changed ? 1 : 0));
  int live = -1, count = 0;
  for (int k = 0; k < f.doc.m_Marks.Count(); ++k)
    if (f.doc.m_Marks[k].head.state >= 0) {
      live = k;
      ++count;
    }
  ASSERT_EQ(count, 1);
  EXPECT_EQ(f.doc.m_Marks[live].kind, c.wantKind);
  EXPECT_DOUBLE_EQ(f.doc.m_Marks[live].angle, c.wantAngle);
  // A change writes a new record and retires the old one, so the live index differs from i exactly
  // when something changed.
  EXPECT_EQ(live != i, c.changed);
  EXPECT_TRUE(f.s.selection.lists.marks.empty());
}

// Kind 1, the dot, carries no angle: asking for 30 on it changes nothing, and turning a point into
// a dot leaves the angle at 0 although 20 was set. In mode 1 the chosen marker 4 is ignored.
INSTANTIATE_TEST_SUITE_P(Cases, ModifyPoint,
                         ::testing::Values(ModifyCase{"Marker", 0, 1, 4, 30, 4, 0, true},
                                           ModifyCase{"AngleOnADot", 1, 1, 4, 30, 1, 0, false},
                                           ModifyCase{"AngleOnASquare", 1, 2, 4, 30, 2, 30, true},
                                           ModifyCase{"Both", 2, 1, 3, -45, 3, -45, true},
                                           ModifyCase{"BothToADot", 2, 3, 1, 20, 1, 0, true}),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- every command: one result, one undo step --------------------------------------------------

struct UndoCase {
  const char* name;
  // Sets the options a command needs; it runs before the snapshot is taken, so it counts as part
  // of the starting state.
  std::function<void(PointFixture&)> setup;
  int command;
  std::vector<std::pair<double, double>> clicks;
  int create;  // the "作成" command run after the clicks, 0 none
};

class PointUndo : public ::testing::TestWithParam<UndoCase> {};

TEST_P(PointUndo, OneResultOneUndoStep) {
  const UndoCase& c = GetParam();
  PointFixture f;
  // Common targets for the cases: two lines crossing at (20, 0), a circle and a point, far enough
  // apart for a click to hit just one of them.
  f.h.AddLine(0, 0, 40, 0);
  f.h.AddLine(20, -20, 20, 20);
  f.h.AddCircle(100, 100, 10);
  f.h.AddPoint(200, 200);
  c.setup(f);
  const Snapshot before = f.Snap();
  // Taken before the command starts, so a step added by the start or by the picks would be caught
  // as well as one added by the result.
  const int steps = f.doc.UndoStepCounter();
  f.cmd(c.command);
  for (const auto& [x, y] : c.clicks) f.click(x, y);
  // The offsets are 0 and the kind is absolute here, so the coordinate point falls on the origin
  // and the coordinate line runs there from the click at (50, 50). It isn't the zero-length line
  // that would be refused.
  if (c.create) f.cmd(c.create);
  EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1);
  EXPECT_NE(f.Snap(), before);
  f.doc.UndoStep(false);
  // The snapshot has to match the start completely: the result is gone, and for a modified point
  // the old record is live again.
  EXPECT_EQ(f.Snap(), before);
}

// The circle case clicks (110, 100) three times: as the pick, the start and the end. Equal start
// and end mean the full circle.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointUndo,
    ::testing::Values(
        UndoCase{"Free", [](PointFixture&) {}, ID_FREE_POINT, {{50, 50}}, 0},
        UndoCase{
            "Intersection", [](PointFixture&) {}, ID_INTERSECTION_POINT, {{5, 0}, {20, 10}}, 0},
        UndoCase{"TwoPoints",
                 [](PointFixture& f) {
                   f.opts.divisionCount = 5;
                   f.opts.bBothEnds = 1;
                 },
                 ID_DIVISION_POINTS,
                 {{50, 50}, {60, 60}},
                 0},
        UndoCase{"Circle",
                 [](PointFixture& f) { f.opts.divisionCount = 6; },
                 ID_DIVIDE_ARC_POINTS,
                 {{110, 100}, {110, 100}, {110, 100}},
                 0},
        UndoCase{"Entity",
                 [](PointFixture& f) {
                   f.opts.divisionCount = 3;
                   f.opts.bBothEnds = 1;
                 },
                 ID_DIVIDE_ENTITY_POINTS,
                 {{10, 0}},
                 0},
        UndoCase{"CoordinatePoint",
                 [](PointFixture&) {},
                 ID_COORDINATE_POINT,
                 {{50, 50}},
                 kCmdCreateCoordinatePoint},
        UndoCase{"CoordinateLine",
                 [](PointFixture&) {},
                 ID_COORDINATE_LINE,
                 {{50, 50}},
                 kCmdCreateCoordinateLine},
        UndoCase{"Modify",
                 [](PointFixture& f) {
                   f.opts.nPointModifyMode = 0;
                   f.opts.nMarkerKind = 5;
                 },
                 ID_MODIFY_POINT,
                 {{200, 200}},
                 0}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace tv::cmdtest

namespace tv {
namespace {

// The point commands as the program wires them: the router reaches their
// handlers, and a new point takes the points' own colour.
TEST(PointCommandWiring, TheProgramsSessionReachesThePointCommands) {
  ProgramSettings settings;
  EngineHost host;
  DrawSession s({host, settings});
  for (int id : PointCommands::CommandIds())
    EXPECT_TRUE(s.docCommands.Covers(static_cast<unsigned>(id))) << id;
  // A colour set for points alone, so the new point shows that it comes from the colour of its
  // kind.
  s.doc.m_Native.itemColors[FIGKIND_POINT] = 5;
  CommandRouter router;
  router.SetTarget(CmdTarget::Document, &s.docCommands);
  ASSERT_TRUE(router.Send(ID_FREE_POINT));
  EXPECT_EQ(s.engine.State().promptId, 456);
  // Without the fixture's click helper the engine state is filled by hand. Both positions are set
  // before the click is dispatched, because the handler reads them from there.
  s.engine.State().clickPoint = {100, 100};
  s.engine.State().dragCurrentPoint = {100, 100};
  s.engine.DispatchClick(0);
  ASSERT_EQ(s.doc.m_Marks.Count(), 1);
  EXPECT_EQ(s.doc.m_Marks[0].head.color, 5);
  EXPECT_EQ(s.doc.UndoStepCounter(), 1);
}

}  // namespace
}  // namespace tv
