// Cloud marks: the arcs along an outline (count, chord, bow height, side),
// the rectangle, polygon and polyline clouds driven through the engine,
// their undo steps and the cap on the arc count.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cad/commands/cloud_commands.h"
#include "cad/res/command_router.h"
#include "cad/session/draw_session.h"
#include "platform/cp932.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv::cmdtest {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct CloudFixture : CommandFixture {
  CloudCommands& clouds = *s.cloudCommands;

  CloudFixture() {
    ResetCloud();
    Route(clouds);
  }
  ~CloudFixture() { ResetCloud(); }
  void ResetCloud() {
    opts.nCloudType = 0;
    opts.nCloudConvex = 0;
    opts.cloudChord = 10;
    opts.cloudHeight = 2;
  }
};

// An arc's chord, bow height and the point halfway along it.
struct ArcShape {
  double chord, height;
  tagBPOINT apex;
};
ArcShape Shape(const tagBCIRC& a) {
  const double s = a.start * kPi / 180, e = (a.start + a.sweep) * kPi / 180;
  const double m = (a.start + a.sweep / 2) * kPi / 180;
  const tagBPOINT p{a.cx + a.r * std::cos(s), a.cy + a.r * std::sin(s)};
  const tagBPOINT q{a.cx + a.r * std::cos(e), a.cy + a.r * std::sin(e)};
  const tagBPOINT apex{a.cx + a.r * std::cos(m), a.cy + a.r * std::sin(m)};
  const tagBPOINT mid{(p.x + q.x) / 2, (p.y + q.y) / 2};
  return {GeoDistance(&p, &q), GeoDistance(&mid, &apex), apex};
}

bool InsideBox(const tagBPOINT& p, double x0, double y0, double x1, double y1) {
  return p.x > x0 && p.x < x1 && p.y > y0 && p.y < y1;
}

// ---- the arcs along an outline --------------------------------------------------------------

struct RectCase {
  const char* name;
  bool clockwise;
  bool concave;
};

class CloudRectangle : public ::testing::TestWithParam<RectCase> {};

// A 40 x 20 rectangle with the base arc 10 / 2: four arcs on each long
// edge and two on each short one, all of chord 10 and height 2, bulging
// outwards with "凸" and inwards with "凹" whatever the orientation.
TEST_P(CloudRectangle, FourAndTwoArcsPerEdgeOnTheRightSide) {
  const RectCase& c = GetParam();
  std::vector<tagBPOINT> pts = {{0, 0}, {40, 0}, {40, 20}, {0, 20}, {0, 0}};
  if (c.clockwise) std::reverse(pts.begin(), pts.end());
  std::vector<tagBCIRC> arcs;
  EXPECT_EQ(CloudArcsAlong(pts, true, c.concave, 10, 2, 1e6, &arcs), 12);
  ASSERT_EQ(arcs.size(), 12u);
  int onLong = 0, onShort = 0;
  for (const tagBCIRC& a : arcs) {
    const ArcShape s = Shape(a);
    EXPECT_NEAR(s.chord, 10, 1e-9);
    EXPECT_NEAR(s.height, 2, 1e-9);
    EXPECT_EQ(InsideBox(s.apex, 0, 0, 40, 20), c.concave) << s.apex.x << "," << s.apex.y;
    if (std::fabs(s.apex.y) < 3 || std::fabs(s.apex.y - 20) < 3) ++onLong;
    else ++onShort;
  }
  EXPECT_EQ(onLong, 8);
  EXPECT_EQ(onShort, 4);
}

INSTANTIATE_TEST_SUITE_P(Cases, CloudRectangle,
                         ::testing::Values(RectCase{"CcwConvex", false, false},
                                           RectCase{"CwConvex", true, false},
                                           RectCase{"CcwConcave", false, true},
                                           RectCase{"CwConcave", true, true}),
                         [](const auto& i) { return std::string(i.param.name); });

struct EdgeCase {
  double length;
  std::size_t arcs;
  double chord, height;
};

class CloudEdge : public ::testing::TestWithParam<EdgeCase> {};

// The arc count rounds d / chord: 14 / 10 gives one arc, 15 / 10 two of
// chord 7.5 whose height scales with it to 1.5; an open polyline bulges to
// the left of its direction with "凸".
TEST_P(CloudEdge, CountRoundsAndTheBaseArcScales) {
  const EdgeCase& c = GetParam();
  std::vector<tagBCIRC> arcs;
  CloudArcsAlong({{0, 0}, {c.length, 0}}, false, false, 10, 2, 1e6, &arcs);
  ASSERT_EQ(arcs.size(), c.arcs);
  for (const tagBCIRC& a : arcs) {
    const ArcShape s = Shape(a);
    EXPECT_NEAR(s.chord, c.chord, 1e-9);
    EXPECT_NEAR(s.height, c.height, 1e-9);
    EXPECT_GT(s.apex.y, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CloudEdge,
                         ::testing::Values(EdgeCase{14, 1, 14, 2.8}, EdgeCase{15, 2, 7.5, 1.5},
                                           EdgeCase{4, 1, 4, 0.8}, EdgeCase{40, 4, 10, 2}));

TEST(CloudArcs, DegenerateEdgesAndFlatArcsAreSkipped) {
  std::vector<tagBCIRC> arcs;
  // A repeated point is an edge of length 0.
  EXPECT_EQ(CloudArcsAlong({{0, 0}, {0, 0}, {10, 0}}, false, false, 10, 2, 1e6, &arcs), 1);
  arcs.clear();
  // Height 0: no arc can be formed.
  EXPECT_EQ(CloudArcsAlong({{0, 0}, {30, 0}}, false, false, 10, 0, 1e6, &arcs), 0);
  EXPECT_TRUE(arcs.empty());
}

TEST(CloudArcs, TooManyArcsAreRefusedWhole) {
  std::vector<tagBCIRC> arcs;
  EXPECT_EQ(CloudArcsAlong({{0, 0}, {1000, 0}}, false, false, 1, 0.2, 1e6, &arcs, 999), -1);
  EXPECT_TRUE(arcs.empty());
  EXPECT_EQ(CloudArcsAlong({{0, 0}, {1000, 0}}, false, false, 1, 0.2, 1e6, &arcs, 1000), 1000);
  // A huge edge cannot overflow the count.
  arcs.clear();
  EXPECT_EQ(CloudArcsAlong({{0, 0}, {1e300, 0}}, false, false, 1e-300, 1, 1e6, &arcs), -1);
}

// ---- the commands ---------------------------------------------------------------------------

TEST(RectangleCloud, TwoCornersMakeOneGroupOfArcsInOneUndoStep) {
  CloudFixture f;
  f.cmd(ID_CLOUD_MARK);
  EXPECT_EQ(f.prompt(), 871);
  f.click(0, 0);
  EXPECT_EQ(f.step(), 2);
  EXPECT_EQ(f.h.dragMode(), 27);
  const int steps = f.doc.UndoStepCounter();
  f.click(40, 20);
  EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1);
  EXPECT_EQ(f.step(), 1);
  const Snapshot s = f.Snap();
  ASSERT_EQ(s.circles.size(), 12u);
  ASSERT_EQ(s.groups.size(), 1u);
  for (const auto& c : s.circles) EXPECT_EQ(std::get<2>(c), s.groups[0]);
  for (const tagBCIRC& a : f.LiveCircles()) EXPECT_FALSE(InsideBox(Shape(a).apex, 0, 0, 40, 20));
  // Step back returns to the second corner with the cloud undone.
  f.back();
  EXPECT_TRUE(f.LiveCircles().empty());
  EXPECT_EQ(f.step(), 2);
}

TEST(RectangleCloud, ConcaveBulgesInwardsAndACoincidentCornerIsIgnored) {
  CloudFixture f;
  f.opts.nCloudConvex = 1;
  f.cmd(ID_CLOUD_MARK);
  f.click(0, 0);
  f.click(0, 0);
  EXPECT_EQ(f.step(), 2);
  f.click(40, 20);
  const std::vector<tagBCIRC> arcs = f.LiveCircles();
  ASSERT_EQ(arcs.size(), 12u);
  for (const tagBCIRC& a : arcs) EXPECT_TRUE(InsideBox(Shape(a).apex, 0, 0, 40, 20));
}

TEST(RectangleCloud, TheTypeChoosesThePointCommands) {
  CloudFixture f;
  f.opts.nCloudType = 1;
  f.cmd(ID_CLOUD_MARK);
  EXPECT_EQ(f.h.command(), ID_POLYGON_CLOUD_MARK);
  EXPECT_EQ(f.prompt(), 872);
  f.opts.nCloudType = 2;
  f.cmd(ID_CLOUD_MARK);
  EXPECT_EQ(f.h.command(), ID_POLYLINE_CLOUD_MARK);
}

// Polygon clouds drawn either way round bulge outwards alike.
TEST(PolygonCloud, BothOrientationsGiveTheSameOutwardCloud) {
  auto cloud = [](bool clockwise) {
    CloudFixture f;
    f.cmd(ID_POLYGON_CLOUD_MARK);
    std::vector<tagBPOINT> pts = {{0, 0}, {40, 0}, {40, 20}, {0, 20}};
    if (clockwise) std::reverse(pts.begin() + 1, pts.end());
    for (const tagBPOINT& p : pts) f.click(p.x, p.y);
    EXPECT_EQ(f.step(), 5);
    EXPECT_EQ(f.prompt(), 873);
    f.finish();
    EXPECT_EQ(f.step(), 1);
    EXPECT_TRUE(f.s.selection.lists.marks.empty());
    std::vector<std::pair<double, double>> apexes;
    for (const tagBCIRC& a : f.LiveCircles()) {
      const tagBPOINT p = Shape(a).apex;
      EXPECT_FALSE(InsideBox(p, 0, 0, 40, 20));
      apexes.emplace_back(std::round(p.x * 1e6) / 1e6, std::round(p.y * 1e6) / 1e6);
    }
    std::sort(apexes.begin(), apexes.end());
    return apexes;
  };
  const auto ccw = cloud(false);
  EXPECT_EQ(ccw.size(), 12u);
  EXPECT_EQ(ccw, cloud(true));
}

TEST(PolygonCloud, AClickOnTheFirstPointClosesIt) {
  CloudFixture f;
  f.cmd(ID_POLYGON_CLOUD_MARK);
  f.click(0, 0);
  f.click(40, 0);
  f.click(40, 20);
  f.click(0, 20);
  f.click(0.5, -0.5);  // within the pick radius of the first point
  EXPECT_EQ(f.step(), 1);
  EXPECT_EQ(f.LiveCircles().size(), 12u);
}

struct ShortCase {
  const char* name;
  int command;
  int clicks;
};

class TooFewPoints : public ::testing::TestWithParam<ShortCase> {};

// A polygon cloud of fewer than 3 points and a polyline cloud of fewer
// than 2 are not made.
TEST_P(TooFewPoints, MakeNothing) {
  const ShortCase& c = GetParam();
  CloudFixture f;
  const Snapshot before = f.Snap();
  f.cmd(c.command);
  const double pts[3][2] = {{0, 0}, {30, 0}, {30, 30}};
  for (int i = 0; i < c.clicks; ++i) f.click(pts[i][0], pts[i][1]);
  f.finish();
  EXPECT_EQ(f.Snap(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, TooFewPoints,
                         ::testing::Values(ShortCase{"Polygon2", ID_POLYGON_CLOUD_MARK, 2},
                                           ShortCase{"Polyline1", ID_POLYLINE_CLOUD_MARK, 1}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(PolylineCloud, OpenCloudAlongTheLineAndStepBackTakesPointsOff) {
  CloudFixture f;
  f.cmd(ID_POLYLINE_CLOUD_MARK);
  f.click(0, 0);
  f.click(30, 0);
  f.click(30, 30);
  EXPECT_EQ(f.s.selection.lists.lines.size(), 2u);  // the dotted edges
  f.back();
  EXPECT_EQ(f.step(), 3);
  EXPECT_EQ(f.s.selection.lists.marks.size(), 2u);
  EXPECT_EQ(f.s.selection.lists.lines.size(), 1u);
  f.finish();
  const std::vector<tagBCIRC> arcs = f.LiveCircles();
  ASSERT_EQ(arcs.size(), 3u);
  for (const tagBCIRC& a : arcs) EXPECT_GT(Shape(a).apex.y, 0);  // left of +x
}

TEST(CloudCap, TooManyArcsShowAMessageAndMakeNothing) {
  CloudFixture f;
  f.opts.cloudChord = 0.001;
  f.opts.cloudHeight = 0.0002;
  const Snapshot before = f.Snap();
  f.cmd(ID_CLOUD_MARK);
  f.click(0, 0);
  f.click(400, 200);
  EXPECT_EQ(f.Snap(), before);
  EXPECT_EQ(f.h.host.messagePane, cw::Utf8ToCp932("雲マークの円弧が多すぎます (100000 以下)"));
}

// ---- every command: one result, one undo step ------------------------------------------------

struct UndoCase {
  const char* name;
  int command;
  std::vector<std::pair<double, double>> clicks;
  bool finish;
};

class CloudUndo : public ::testing::TestWithParam<UndoCase> {};

TEST_P(CloudUndo, OneResultOneUndoStep) {
  const UndoCase& c = GetParam();
  CloudFixture f;
  f.h.AddLine(0, 0, 12, 0);
  const Snapshot before = f.Snap();
  const int steps = f.doc.UndoStepCounter();
  f.cmd(c.command);
  for (const auto& [x, y] : c.clicks) f.click(x, y);
  if (c.finish) f.finish();
  EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1);
  EXPECT_NE(f.Snap(), before);
  f.doc.UndoStep(false);
  EXPECT_EQ(f.Snap(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CloudUndo,
    ::testing::Values(UndoCase{"Rectangle", ID_CLOUD_MARK, {{20, 20}, {60, 40}}, false},
                      UndoCase{
                          "Polygon", ID_POLYGON_CLOUD_MARK, {{20, 20}, {60, 20}, {40, 50}}, true},
                      UndoCase{"Polyline", ID_POLYLINE_CLOUD_MARK, {{20, 20}, {60, 20}}, true}),
    [](const auto& i) { return std::string(i.param.name); });

// The program's wiring reaches the cloud commands by id.
TEST(CloudWiring, EveryCloudCommandHasItsHandlerInTheProgramsDocumentMap) {
  ProgramSettings settings;
  EngineHost host;
  DrawSession ds({host, settings});
  for (int id : CloudCommands::CommandIds())
    EXPECT_TRUE(ds.docCommands.Covers(static_cast<unsigned>(id))) << id;
  ASSERT_TRUE(ds.docCommands.Dispatch(ID_CLOUD_MARK));
  EXPECT_EQ(ds.engine.nCommand, ID_CLOUD_MARK);
}

}  // namespace
}  // namespace tv::cmdtest
