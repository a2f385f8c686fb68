// The shape commands driven through the engine: rectangles by corners and
// by sides, regular polygons, triangles by apex and by side lengths, their
// undo steps, and the triangle dialog's OK rule.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <string>

#include "cad/commands/shape_commands.h"
#include "cad/commands/shape_options.h"
#include "cad/engine/command_settings.h"
#include "cad/engine/drag_display.h"
#include "cad/engine/option_values.h"
#include "cad/res/command_router.h"
#include "cad/session/draw_session.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv::cmdtest {
namespace {

// Drives the shape commands as a user would: settings are filled in, a command is started by its
// id, clicks are fed to the engine, and the drawing is read back through snapshots, live lines and
// polyline points. ShapeFixture adds scripted answers for the triangle dialog, queued before the
// click that opens it. Settings must be in place before the click that uses them, and snapshots
// for an undo check are taken after any helper line is drawn. A few tests skip the session and
// call the geometry, option and dialog functions directly with plain values.
constexpr double kTol = 1e-6;

// The command fixture with the shape commands registered as the program
// registers them and dialog 419 scripted.
struct ShapeFixture : CommandFixture {
  ShapeCommands& shapes = *s.shapeCommands;
  // Answers for the triangle dialog, one function per opening. The queue is read only when the
  // dialog opens, so a test may fill it after the fixture is built.
  std::deque<std::function<int(CTriangleDlgData&)>> triangleDialogs;

  // The hook captures this fixture, so it answers from this object's own queue; a copied fixture
  // would still answer from the original's.
  ShapeFixture() {
    Route(shapes);
    shapes.Hooks().runTriangleDialog = [this](CTriangleDlgData& d, const tagBPOINT&) {
      return Answer(triangleDialogs, d);
    };
  }

  // Deleted polylines stay in the array with a negative state, so index 0 may be a dead record, as
  // after a step back. Returns a copy of the first live one's points, or an empty list; callers
  // assert the size before they index.
  std::vector<tagBPOINT> LivePolylinePoints() {
    for (int i = 0; i < doc.m_Polylines.Count(); ++i)
      if (doc.m_Polylines[i].head.state >= 0) return doc.m_Polylines[i].points;
    return {};
  }
  int LivePolylineCount() { return static_cast<int>(Snap().polylines.size()); }
};

// Looser than kTol because some wanted values are written to four decimals: 7.0711 stands for
// 7.07107, about 3e-5 off, which 1e-6 would refuse.
void ExpectPoint(const tagBPOINT& p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-4);
  EXPECT_NEAR(p.y, y, 1e-4);
}

// ---- rectangle by two corners ---------------------------------------------------------------

TEST(Rectangle, TwoCornersMakeOneGroupedPolylineAndNote) {
  ShapeFixture f;
  f.cmd(ID_RECTANGLE);
  EXPECT_EQ(f.prompt(), 429);
  f.click(0, 0);
  EXPECT_EQ(f.step(), 2);
  // Counted just before the second click, so the later comparison shows that the click itself
  // added a note.
  const std::size_t notes = f.status.notes.size();
  f.click(10, 5);
  const std::vector<tagBPOINT> pts = f.LivePolylinePoints();
  ASSERT_EQ(pts.size(), 5u);
  // The path starts at the first corner, goes up its own x to (0,5), reaches the clicked corner at
  // index 2 and closes on the start: five points for four sides.
  const double want[5][2] = {{0, 0}, {0, 5}, {10, 5}, {10, 0}, {0, 0}};
  for (int i = 0; i < 5; ++i) ExpectPoint(pts[i], want[i][0], want[i][1]);
  const Snapshot s = f.Snap();
  ASSERT_EQ(s.polylines.size(), 1u);
  ASSERT_EQ(s.groups.size(), 1u);
  // In a snapshot a polyline holds its index first and its group second; a line or segment holds
  // its group third and its owning polyline's index fourth.
  EXPECT_EQ(std::get<1>(s.polylines[0]), s.groups[0]);
  // Its four segment lines belong to it and to the group; no free line.
  EXPECT_TRUE(s.lines.empty());
  ASSERT_EQ(s.segments.size(), 4u);
  for (const auto& l : s.segments) {
    EXPECT_EQ(std::get<2>(l), s.groups[0]);
    EXPECT_EQ(std::get<3>(l), std::get<0>(s.polylines[0]));
  }
  ASSERT_GT(f.status.notes.size(), notes);
  // Only the text before the first line break is compared. A string without a break is kept whole,
  // since substr then runs to the end.
  std::string note = f.doc.LoadString(812);
  note = note.substr(0, note.find('\n'));
  EXPECT_EQ(f.status.notes.back(), note);
  // Step 1 again: the command stays active and waits for the next rectangle's first corner.
  EXPECT_EQ(f.step(), 1);
}

TEST(Rectangle, AsLinesMakesFourGroupedLines) {
  ShapeFixture f;
  f.s.settings.shape.ShapeAsLines = 1;
  f.cmd(ID_RECTANGLE);
  f.click(0, 0);
  f.click(10, 5);
  const Snapshot s = f.Snap();
  EXPECT_TRUE(s.polylines.empty());
  ASSERT_EQ(s.groups.size(), 1u);
  ASSERT_EQ(s.lines.size(), 4u);
  for (const auto& l : s.lines) {
    EXPECT_EQ(std::get<2>(l), s.groups[0]);
    // An owner of -1 marks a free line, one that belongs to no polyline; only the group ties the
    // four sides together.
    EXPECT_EQ(std::get<3>(l), -1);
  }
}

// The clicked points stay opposite corners while the sides turn to 30 and 120 degrees. The first
// side runs along the axis here, whereas with the axis at 0 the first side is the vertical one.
TEST(Rectangle, AxisAngleTurnsTheSides) {
  ShapeFixture f;
  f.doc.Angles().m_bAxisOn = true;
  f.doc.Angles().m_dAxisAngle = 30;
  f.cmd(ID_RECTANGLE);
  f.click(0, 0);
  f.click(10, 12);
  const std::vector<tagBPOINT> pts = f.LivePolylinePoints();
  // The axis is put back before the first ASSERT, which would leave the test at once on failure.
  // The points are already copied, so the reset can't change them.
  f.doc.Angles().m_bAxisOn = false;
  f.doc.Angles().m_dAxisAngle = 0;
  ASSERT_EQ(pts.size(), 5u);
  ExpectPoint(pts[2], 10, 12);
  // Folds a side's direction into 0 to 180, so opposite sides compare equal: the third side runs
  // at -150, and -150 + 360 = 210, which leaves 30. A side near 0 degrees could come out near 180,
  // so the wanted angles keep clear of that.
  auto dir = [](const tagBPOINT& a, const tagBPOINT& b) {
    double d = std::atan2(b.y - a.y, b.x - a.x) * 180 / 3.14159265358979323846;
    d = std::fmod(d + 360, 180);
    return d;
  };
  EXPECT_NEAR(dir(pts[0], pts[1]), 30, 1e-6);
  EXPECT_NEAR(dir(pts[1], pts[2]), 120, 1e-6);
  EXPECT_NEAR(dir(pts[2], pts[3]), 30, 1e-6);
  EXPECT_NEAR(dir(pts[3], pts[0]), 120, 1e-6);
}

TEST(Rectangle, CoincidentCornerIsIgnoredAndBackReturnsToTheCorner) {
  ShapeFixture f;
  f.cmd(ID_RECTANGLE);
  f.click(50, 50);
  const Snapshot before = f.Snap();
  // Only 0.0005 from the first corner, which counts as the same point: no rectangle is made and
  // the command keeps waiting at step 2.
  f.click(50.0005, 50);
  EXPECT_EQ(f.Snap(), before);
  EXPECT_EQ(f.step(), 2);
  f.click(60, 55);
  EXPECT_EQ(f.LivePolylineCount(), 1);
  // Back at step 1 takes the rectangle away and waits for the second
  // corner again.
  f.back();
  EXPECT_EQ(f.LivePolylineCount(), 0);
  EXPECT_EQ(f.step(), 2);
  EXPECT_EQ(f.prompt(), 429);
  f.click(70, 65);
  const std::vector<tagBPOINT> pts = f.LivePolylinePoints();
  ASSERT_EQ(pts.size(), 5u);
  // The first corner survives the step back, so one click is enough to draw the new rectangle from
  // (50,50).
  ExpectPoint(pts[0], 50, 50);
  ExpectPoint(pts[2], 70, 65);
}

// The clicked corner is the first argument and the fixed corner the fourth. Sizes come out
// positive whichever way the click lies, so y = -5 gives 5. At 45 degrees the point (0,10) lies 10
// * sin 45 = 7.071 along each axis, which puts the side corners at (5,5) and (-5,5).
TEST(RectangleGeometry, AxisRectFromCornersGivesTheSize) {
  tagBPOINT out[5], size;
  CmdAxisRectFromCorners({10, -5}, &size, out, {0, 0}, 0);
  ExpectPoint(size, 10, 5);
  ExpectPoint(out[1], 0, -5);
  ExpectPoint(out[3], 10, 0);
  ExpectPoint(out[4], 0, 0);
  CmdAxisRectFromCorners({0, 10}, &size, out, {0, 0}, 45);
  ExpectPoint(size, std::sqrt(50.0), std::sqrt(50.0));
  ExpectPoint(out[1], 5, 5);
  ExpectPoint(out[3], -5, 5);
}

// ---- rectangle by sides ----------------------------------------------------------------------

struct SidesCase {
  double w, h;
  // Counts from the top left in rows of three: 0 is top left, 4 the centre, 8 bottom right. It
  // names the spot of the rectangle that lands on the click.
  int anchor;
  // Free lines and polyline segments together, so a rectangle counts 4 in either form.
  int lines;  // live lines made
  int polylines;
  // For 100 by 50 with anchor 0 the click at (0,0) is the top left, so x runs from 0 to 100 and y
  // from -50 to 0.
  double lo[2], hi[2];  // bounds of what was made
};

class RectangleBySides : public ::testing::TestWithParam<SidesCase> {};

TEST_P(RectangleBySides, PlacedByTheAnchor) {
  const SidesCase c = GetParam();
  ShapeFixture f;
  f.s.settings.shape.RectangleWidth = c.w;
  f.s.settings.shape.RectangleHeight = c.h;
  f.s.settings.shape.RectangleAnchor = c.anchor;
  f.cmd(ID_RECTANGLE_BY_SIDES);
  EXPECT_EQ(f.prompt(), 430);
  const int steps = f.doc.UndoStepCounter();
  f.click(0, 0);
  // A size of zero both ways makes nothing and must not leave an empty undo step behind.
  EXPECT_EQ(f.doc.UndoStepCounter(), steps + (c.lines > 0 ? 1 : 0));
  // The live lines: free ones, and the polyline's segments.
  std::vector<tagBLINE> lines = f.LiveLines();
  // With a polyline made there must be no free lines beside it; otherwise the sum below could
  // reach 4 from the wrong mix.
  if (c.polylines > 0) {
    EXPECT_TRUE(lines.empty());
  }
  const std::vector<tagBLINE> segments = f.LiveSegments();
  lines.insert(lines.end(), segments.begin(), segments.end());
  EXPECT_EQ(static_cast<int>(lines.size()), c.lines);
  EXPECT_EQ(f.LivePolylineCount(), c.polylines);
  // With nothing made, the bounds below would still hold their starting values of 1e9 and fail.
  if (lines.empty()) return;
  double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
  for (const tagBLINE& l : lines)
    for (const tagBPOINT& p : {l.p1, l.p2}) {
      lo[0] = std::min(lo[0], p.x);
      lo[1] = std::min(lo[1], p.y);
      hi[0] = std::max(hi[0], p.x);
      hi[1] = std::max(hi[1], p.y);
    }
  EXPECT_NEAR(lo[0], c.lo[0], kTol);
  EXPECT_NEAR(lo[1], c.lo[1], kTol);
  EXPECT_NEAR(hi[0], c.hi[0], kTol);
  EXPECT_NEAR(hi[1], c.hi[1], kTol);
}

// One zero side collapses the rectangle to a single free line instead of a flat polyline, still
// placed by the anchor: width 0, height 40 and anchor 6 give a line up from the click. Both zero
// gives nothing.
INSTANTIATE_TEST_SUITE_P(Cases, RectangleBySides,
                         ::testing::Values(SidesCase{100, 50, 4, 4, 1, {-50, -25}, {50, 25}},
                                           SidesCase{100, 50, 0, 4, 1, {0, -50}, {100, 0}},
                                           SidesCase{100, 50, 8, 4, 1, {-100, 0}, {0, 50}},
                                           SidesCase{100, 0, 4, 1, 0, {-50, 0}, {50, 0}},
                                           SidesCase{0, 40, 6, 1, 0, {0, 0}, {0, 40}},
                                           SidesCase{0, 0, 4, 0, 0, {0, 0}, {0, 0}}));

TEST(RectangleBySides, HeightZeroIsOneLineFromTheLeft) {
  ShapeFixture f;
  f.s.settings.shape.RectangleWidth = 100;
  f.s.settings.shape.RectangleHeight = 0;
  f.s.settings.shape.RectangleAnchor = 4;
  f.cmd(ID_RECTANGLE_BY_SIDES);
  f.click(0, 0);
  const std::vector<tagBLINE> lines = f.LiveLines();
  ASSERT_EQ(lines.size(), 1u);
  // The direction matters here, which the bounds check above can't see: the line starts at its
  // left end.
  ExpectPoint(lines[0].p1, -50, 0);
  ExpectPoint(lines[0].p2, 50, 0);
}

// The rubber band's box follows the anchor stepped on the bar while the
// command waits for its point (F2: 左中央, 中央, 右中央, 左下), and the next
// click places the rectangle by that anchor.  The box's anchor counts its
// rows from the bottom.
TEST(RectangleBySides, RubberBoxFollowsTheAnchorSteppedOnTheBar) {
  ShapeFixture f;
  f.s.settings.shape.RectangleWidth = 200;
  f.s.settings.shape.RectangleHeight = 100;
  f.s.settings.shape.RectangleAnchor = 3;
  // The bar and the settings start with the same anchor, so the box's first value is 3 whichever
  // of them supplies it.
  f.opts.nRectAnchor = 3;
  f.cmd(ID_RECTANGLE_BY_SIDES);
  DragDisplayFields& d = f.s.drag.fields;
  EXPECT_EQ(d.box.anchor, 3);
  struct Step {
    int anchor;  // on the bar, row 0 the top
    int box;  // the box's, row 0 the bottom
  };
  // The box's row is 2 minus the bar's row, with the column kept. Anchors 3 to 5 are the middle
  // row and stay as they are; 6 is row 2, column 0, and becomes 0.
  for (const Step& st : {Step{4, 4}, Step{5, 5}, Step{6, 0}}) {
    f.opts.nRectAnchor = st.anchor;
    // Called by hand because setting the field does not itself tell the command; this call carries
    // the new anchor to the rubber band.
    f.shapes.OnOptionsChanged();
    EXPECT_EQ(d.box.anchor, st.box) << "anchor " << st.anchor;
    EXPECT_NEAR(d.box.width, 200, kTol);
    EXPECT_NEAR(d.box.height, 100, kTol);
  }
  // 左下 at the click.
  f.click(10, 20);
  const std::vector<tagBLINE> lines = f.LiveSegments();
  ASSERT_EQ(lines.size(), 4u);
  double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
  for (const tagBLINE& l : lines)
    for (const tagBPOINT& p : {l.p1, l.p2}) {
      lo[0] = std::min(lo[0], p.x);
      lo[1] = std::min(lo[1], p.y);
      hi[0] = std::max(hi[0], p.x);
      hi[1] = std::max(hi[1], p.y);
    }
  // The click is the bottom left corner, so the box reaches 10 + 200 = 210 and 20 + 100 = 120. Had
  // the anchor from the start of the command been kept, y would run from -30 to 70.
  EXPECT_NEAR(lo[0], 10, kTol);
  EXPECT_NEAR(lo[1], 20, kTol);
  EXPECT_NEAR(hi[0], 210, kTol);
  EXPECT_NEAR(hi[1], 120, kTol);
}

// "座標" as the bar keeps it decides the rectangle's form also when the
// command starts while the strip shown lacks the check box (from the
// command tree with nothing running); so do "始角" and "辺長さ".  The
// strip's own check box wins while it is shown.
TEST(RectangleBySides, TheKeptCheckDecidesWhenTheStripLacksIt) {
  OptionValues v;
  v.bRectCoord = 1;
  v.bPolygonStartAngle = 1;
  v.bTriangleSide = 1;
  ShapeSettings s;
  s.ShapeAsLines = 1;
  // The callback gives a check box's state by id, and -1 when the strip does not show it. Here it
  // shows none, so the kept values decide.
  TakeShapeOptions(s, v, [](int) { return -1; });
  EXPECT_EQ(s.RectangleBySides, 1);
  EXPECT_EQ(s.PolygonUseStartAngle, 1);
  EXPECT_EQ(s.TriangleBySides, 1);
  EXPECT_EQ(s.ShapeAsLines, 1);  // kept
  // A shown but unticked box answers 0, which is a real answer and beats the kept 1.
  TakeShapeOptions(s, v, [](int id) { return id == kIdcRectangleBySides ? 0 : -1; });
  EXPECT_EQ(s.RectangleBySides, 0);
  // The kept value works both ways: a kept 0 must also clear a setting that was 1.
  v.bRectCoord = 0;
  s.RectangleBySides = 1;
  TakeShapeOptions(s, v, [](int) { return -1; });
  EXPECT_EQ(s.RectangleBySides, 0);
}

TEST(RectangleBySides, EnvelopeOpensACrossingLine) {
  ShapeFixture f;
  f.cmd(ID_TWO_POINT_LINE);
  f.click(-100, 0);
  f.click(100, 0);
  f.end();
  f.s.settings.shape.RectangleWidth = 20;
  f.s.settings.shape.RectangleHeight = 10;
  f.s.settings.shape.RectangleAnchor = 4;
  f.opts.bEnvelope = 1;
  // Taken with the long line drawn but before the rectangle, as the state one undo must bring
  // back.
  const Snapshot before = f.Snap();
  f.cmd(ID_RECTANGLE_BY_SIDES);
  f.click(0, 0);
  // Nothing of the old line is left inside the rectangle.
  for (const tagBLINE& l : f.LiveLines()) {
    const bool horizontalAtZero = std::fabs(l.p1.y) < kTol && std::fabs(l.p2.y) < kTol;
    // The rectangle's own sides lie at y = 5 and -5 or stand upright, so only pieces of the old
    // line are left to check.
    if (!horizontalAtZero) continue;
    // True when a piece overlaps the open span from -10 to 10. A piece from -100 to -10 only
    // touches the edge and passes; the uncut line from -100 to 100 would fail.
    EXPECT_FALSE(std::min(l.p1.x, l.p2.x) < 10 - kTol && std::max(l.p1.x, l.p2.x) > -10 + kTol);
  }
  // A single undo must both remove the rectangle and rejoin the cut line.
  f.doc.UndoStep(false);
  EXPECT_EQ(f.Snap(), before);
}

// ---- regular polygon ------------------------------------------------------------------------

struct RadiusCase {
  double size;
  // Whether size is the length of a side; otherwise it is the circumradius itself.
  bool side;
  int n;
  double radius;
};

class PolygonRadius : public ::testing::TestWithParam<RadiusCase> {};

TEST_P(PolygonRadius, Circumradius) {
  const RadiusCase c = GetParam();
  EXPECT_NEAR(CmdPolygonRadius(c.size, c.side, c.n), c.radius, 1e-4);
}

// From a side the radius is size / (2 sin(180/n)): for 10 and 4 corners, 10 / 1.41421 = 7.0711. A
// hexagon's side equals its radius, so both forms give 10.
INSTANTIATE_TEST_SUITE_P(Cases, PolygonRadius,
                         ::testing::Values(RadiusCase{10, true, 6, 10},
                                           RadiusCase{10, false, 6, 10},
                                           RadiusCase{10, true, 4, 7.0711},
                                           RadiusCase{10, true, 3, 5.7735}));

TEST(RegularPolygon, CentreAndStartPointMakeAClosedPolygon) {
  ShapeFixture f;
  f.s.settings.shape.PolygonSize = 10;
  f.s.settings.shape.PolygonSizeIsSide = 1;
  f.s.settings.shape.PolygonCorners = 4;
  f.cmd(ID_REGULAR_POLYGON);  // without the start angle: by points
  EXPECT_EQ(f.engine.nCommand, ID_REGULAR_POLYGON_BY_POINTS);
  EXPECT_EQ(f.prompt(), 431);
  f.click(100, 100);
  EXPECT_EQ(f.prompt(), 730);
  // The second point gives only the direction of the first corner. It lies 50 away, yet the corner
  // is placed 7.0711 from the centre, as the size demands.
  f.click(100, 150);
  const std::vector<tagBPOINT> pts = f.LivePolylinePoints();
  ASSERT_EQ(pts.size(), 5u);
  ExpectPoint(pts[0], 100, 100 + 7.0711);
  // The corners run counterclockwise: from the top, the next one is on the left.
  ExpectPoint(pts[1], 100 - 7.0711, 100);
  ExpectPoint(pts[4], pts[0].x, pts[0].y);
  EXPECT_EQ(f.step(), 1);
}

TEST(RegularPolygon, StartAngleFromTheBar) {
  ShapeFixture f;
  f.s.settings.shape.PolygonSize = 10;
  // With six corners the size means the same as side or as radius, so this test does not depend on
  // that setting.
  f.s.settings.shape.PolygonCorners = 6;
  f.s.settings.shape.PolygonUseStartAngle = 1;
  f.s.settings.shape.PolygonStartAngle = 90;
  f.cmd(ID_REGULAR_POLYGON);
  EXPECT_EQ(f.engine.nCommand, ID_REGULAR_POLYGON);
  f.click(0, 0);
  const std::vector<tagBPOINT> pts = f.LivePolylinePoints();
  ASSERT_EQ(pts.size(), 7u);
  ExpectPoint(pts[0], 0, 10);
  EXPECT_NEAR(std::hypot(pts[3].x - pts[2].x, pts[3].y - pts[2].y), 10, 1e-6);
}

// Fewer than three corners, or no size, encloses nothing. The click is then ignored without an
// undo step, and the command still waits for a centre.
TEST(RegularPolygon, TwoCornersOrNoSizeMakeNothing) {
  for (const auto& [size, corners] : {std::pair{10.0, 2}, std::pair{0.0, 5}}) {
    ShapeFixture f;
    f.s.settings.shape.PolygonSize = size;
    f.s.settings.shape.PolygonCorners = corners;
    f.s.settings.shape.PolygonUseStartAngle = 1;
    f.cmd(ID_REGULAR_POLYGON);
    const Snapshot before = f.Snap();
    const int steps = f.doc.UndoStepCounter();
    f.click(0, 0);
    EXPECT_EQ(f.Snap(), before);
    EXPECT_EQ(f.doc.UndoStepCounter(), steps);
    EXPECT_EQ(f.step(), 1);
  }
}

// ---- triangles --------------------------------------------------------------------------------

TEST(Triangle, ApexByClickAddsTwoLines) {
  ShapeFixture f;
  f.cmd(ID_TWO_POINT_LINE);
  f.click(0, 0);
  f.click(12, 0);
  f.end();
  f.cmd(ID_TRIANGLE);
  EXPECT_EQ(f.prompt(), 432);
  f.click(6, 0);
  EXPECT_EQ(f.prompt(), 433);
  const Snapshot before = f.Snap();
  f.click(3, 0);  // on the base line: ignored
  EXPECT_EQ(f.Snap(), before);
  f.click(6, 8);
  const std::vector<tagBLINE> lines = f.LiveLines();
  ASSERT_EQ(lines.size(), 3u);
  ExpectPoint(lines[1].p1, 6, 8);
  ExpectPoint(lines[1].p2, 0, 0);
  ExpectPoint(lines[2].p2, 12, 0);
  EXPECT_EQ(f.step(), 1);
}

struct SidesDialogCase {
  std::vector<CTriangleDlgData> answers;  // each OK in turn
  // Only its sign matters to the result: above or below the base on y = 0 picks the side where the
  // apex goes.
  double sideY;  // the click choosing the side
  // May exceed the number of answers: lengths that cannot close open the dialog again, and an
  // empty queue then acts as a cancel.
  int dialogs;  // dialogs opened
  bool made;
  double apex[2];
};

class TriangleBySides : public ::testing::TestWithParam<SidesDialogCase> {};

TEST_P(TriangleBySides, ApexFromTheLengths) {
  const SidesDialogCase c = GetParam();
  ShapeFixture f;
  f.cmd(ID_TWO_POINT_LINE);
  f.click(0, 0);
  f.click(12, 0);
  f.end();
  f.s.settings.shape.TriangleBySides = 1;
  f.cmd(ID_TRIANGLE);
  EXPECT_EQ(f.engine.nCommand, ID_TRIANGLE_BY_SIDES);
  for (const CTriangleDlgData& a : c.answers)
    f.triangleDialogs.push_back([a](CTriangleDlgData& d) {
      // Replaces the whole data, the two check flags included; the return of 1 stands for OK.
      d = a;
      return 1;
    });
  f.click(1, 0);  // near (0,0): that end is the first
  f.click(6, c.sideY);
  EXPECT_EQ(f.dialogsRun, c.dialogs);
  const std::vector<tagBLINE> lines = f.LiveLines();
  if (!c.made) {
    EXPECT_EQ(lines.size(), 1u);
    // After the cancel the base stays chosen, and the command waits for another click on a side.
    EXPECT_EQ(f.step(), 2);
    return;
  }
  ASSERT_EQ(lines.size(), 3u);
  ExpectPoint(lines[1].p1, 0, 0);
  // Both new lines end at the apex here, the reverse of the lines made by clicking the apex.
  ExpectPoint(lines[1].p2, c.apex[0], c.apex[1]);
  ExpectPoint(lines[2].p2, c.apex[0], c.apex[1]);
  EXPECT_EQ(f.step(), 1);
}

CTriangleDlgData Lengths(double a, double b, bool iso, bool equi) {
  CTriangleDlgData d;
  d.lengthA = a;
  d.lengthB = b;
  d.isosceles = iso;
  d.equilateral = equi;
  return d;
}

// On the base of 12, isosceles 10 has its apex over the middle at height sqrt(100 - 36) = 8, and
// equilateral at 12 * sqrt(3) / 2. Lengths 5 and 13 make a right angle at (0,0), which shows that
// A is measured from the end nearer the first click. Lengths 1 and 1 cannot span 12.
INSTANTIATE_TEST_SUITE_P(
    Cases, TriangleBySides,
    ::testing::Values(
        // Isosceles A 5 on a base of 12 cannot close: the dialog again.
        SidesDialogCase{
            {Lengths(5, 0, true, false), Lengths(10, 0, true, false)}, 5, 2, true, {6, 8}},
        SidesDialogCase{{Lengths(10, 0, true, false)}, -5, 1, true, {6, -8}},
        SidesDialogCase{{Lengths(0, 0, false, true)}, 5, 1, true, {6, 6 * std::sqrt(3.0)}},
        SidesDialogCase{{Lengths(5, 13, false, false)}, 5, 1, true, {0, 5}},
        // Impossible, then cancelled: nothing made, still waiting.
        SidesDialogCase{{Lengths(1, 1, false, false)}, 5, 2, false, {0, 0}}));

struct OkCase {
  const char* a;
  const char* b;
  bool iso, equi;
  // 0 when the dialog accepts; otherwise the number for the refused length, 1230 for A and 1231
  // for B.
  int refused;
};

class TriangleDialogOk : public ::testing::TestWithParam<OkCase> {};

TEST_P(TriangleDialogOk, RangeOfTheLengths) {
  const OkCase c = GetParam();
  CTriangleDlgData d;
  d.lengthAText = c.a;
  d.lengthBText = c.b;
  d.isosceles = c.iso;
  d.equilateral = c.equi;
  EXPECT_EQ(d.Accept(), c.refused);
}

// Zero, negative, non-numeric and too large texts are refused. A length that the shape does not
// need is not checked: isosceles ignores B and equilateral ignores both, so empty texts pass
// there.
INSTANTIATE_TEST_SUITE_P(Cases, TriangleDialogOk,
                         ::testing::Values(OkCase{"10", "12", false, false, 0},
                                           OkCase{"0", "12", false, false, 1230},
                                           OkCase{"1000000", "12", false, false, 1230},
                                           OkCase{"abc", "12", false, false, 1230},
                                           OkCase{"10", "-1", false, false, 1231},
                                           OkCase{"10", "", true, false, 0},
                                           OkCase{"", "", false, true, 0}));

// ---- every command: one result, one undo step ------------------------------------------------

struct UndoCase {
  // Also becomes part of the test's name through the generator at the end of the list, so it must
  // be unique and hold only letters and digits.
  const char* name;
  std::function<void(ShapeFixture&)> setup;  // options and the base line
  int command;
  std::vector<std::pair<double, double>> clicks;
};

class ShapeUndo : public ::testing::TestWithParam<UndoCase> {};

// The base line is drawn for every case, though only the triangles use it, and before the step
// count is taken. Exactly one step must be added however many clicks or lines the command takes,
// and undoing it must leave the base line untouched.
TEST_P(ShapeUndo, OneResultOneUndoStep) {
  const UndoCase& c = GetParam();
  ShapeFixture f;
  f.cmd(ID_TWO_POINT_LINE);
  f.click(0, 0);
  f.click(12, 0);
  f.end();
  c.setup(f);
  const Snapshot before = f.Snap();
  const int steps = f.doc.UndoStepCounter();
  f.cmd(c.command);
  for (const auto& [x, y] : c.clicks) f.click(x, y);
  EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1);
  EXPECT_NE(f.Snap(), before);
  f.doc.UndoStep(false);
  EXPECT_EQ(f.Snap(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeUndo,
    ::testing::Values(
        UndoCase{"Rectangle", [](ShapeFixture&) {}, ID_RECTANGLE, {{20, 20}, {30, 40}}},
        UndoCase{"RectangleLines",
                 [](ShapeFixture& f) { f.s.settings.shape.ShapeAsLines = 1; },
                 ID_RECTANGLE,
                 {{20, 20}, {30, 40}}},
        UndoCase{"RectangleBySides",
                 [](ShapeFixture& f) {
                   f.s.settings.shape.RectangleWidth = 10;
                   f.s.settings.shape.RectangleHeight = 5;
                 },
                 ID_RECTANGLE_BY_SIDES,
                 {{50, 50}}},
        UndoCase{"PolygonByPoints",
                 [](ShapeFixture& f) {
                   f.s.settings.shape.PolygonSize = 5;
                   f.s.settings.shape.PolygonCorners = 5;
                 },
                 ID_REGULAR_POLYGON_BY_POINTS,
                 {{50, 50}, {60, 50}}},
        UndoCase{"PolygonStartAngle",
                 [](ShapeFixture& f) {
                   f.s.settings.shape.PolygonSize = 5;
                   f.s.settings.shape.PolygonCorners = 3;
                   f.s.settings.shape.PolygonUseStartAngle = 1;
                 },
                 ID_REGULAR_POLYGON,
                 {{50, 50}}},
        UndoCase{"Triangle", [](ShapeFixture&) {}, ID_TRIANGLE, {{6, 0}, {6, 8}}},
        UndoCase{"TriangleBySides",
                 [](ShapeFixture& f) {
                   // The command is started by its own id, so the setting that switches to lengths
                   // isn't needed. Lengths 10 and 10 close over the base of 12.
                   f.triangleDialogs.push_back([](CTriangleDlgData& d) {
                     d.lengthA = d.lengthB = 10;
                     return 1;
                   });
                 },
                 ID_TRIANGLE_BY_SIDES,
                 {{1, 0}, {6, 5}}}),
    [](const ::testing::TestParamInfo<UndoCase>& i) { return std::string(i.param.name); });

// The program's wiring reaches the shape commands by id, and the drag
// display gets the polygon's preview values.
TEST(ShapeCommandWiring, EveryShapeCommandHasItsHandlerInTheProgramsDocumentMap) {
  ProgramSettings settings;
  EngineHost host;
  DrawSession ds({host, settings});
  for (int id : ShapeCommands::CommandIds())
    EXPECT_TRUE(ds.docCommands.Covers(static_cast<unsigned>(id))) << id;
  // Set after the session is built, so the preview proves that the command reads the current
  // settings and not a copy from construction.
  settings.shape.PolygonSize = 10;
  settings.shape.PolygonCorners = 5;
  ASSERT_TRUE(ds.docCommands.Dispatch(ID_REGULAR_POLYGON_BY_POINTS));
  EXPECT_EQ(ds.engine.nCommand, ID_REGULAR_POLYGON_BY_POINTS);
  EXPECT_EQ(ds.drag.fields.polygonSides, 5);
  // The default takes the size as the radius, so the preview is 10; taken as a side of a pentagon
  // it would be about 8.51.
  EXPECT_NEAR(ds.drag.fields.previewRadius, 10, 1e-9);
}

}  // namespace
}  // namespace tv::cmdtest
