// Line types and primitives: pixel patterns with the 3-pixel minimum, the
// centred dash layout, patterns carried over polyline corners, clipping,
// the arc rules, points, marks, fills and the stored feedback shapes.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "cad/engine/line_types.h"
#include "cad/engine/recording_device.h"

namespace {

using tv::DevCall;
using tv::DevOp;
using tv::DevPoint;
using tv::DrawContext;
using tv::RecordingDevice;

// A 1000 x 1000 device showing world 0..1000 at one pixel per unit; world
// (x, y) with x, y >= 500 lands on device (x, 1000 - y).
struct Fixture {
  DrawContext dc;
  RecordingDevice dev{1000, 1000};
  tagLINETYPE types[15]{};
  explicit Fixture(std::initializer_list<std::initializer_list<double>> patterns = {{10, -5.5}}) {
    int i = 1;
    for (const auto& p : patterns) {
      types[i].count = static_cast<int>(p.size());
      int k = 0;
      for (double v : p) types[i].lengths[k++] = v;
      ++i;
    }
    DcInit(&dc, types, 1.0);
    DcSetDeviceRect(&dc, 0, 0, 1000, 1000);
    DcSetWorldWindow(&dc, 0, 0, 1000, 1000);
    DcFitWindow(&dc, nullptr);
    DcPushDC(&dc, &dev);
    DcSetCopyMode(&dc);
    dev.Clear();
  }
  std::vector<std::pair<DevPoint, DevPoint>> Lines() const {
    std::vector<std::pair<DevPoint, DevPoint>> out;
    for (const DevCall& c : dev.calls)
      if (c.op == DevOp::Line) out.emplace_back(c.points[0], c.points[1]);
    return out;
  }
};

TEST(LineTypes, PixelPatternsHaveAThreePixelMinimum) {
  Fixture f({{10, -5.5}, {10, 0}, {1, -5.5}, {0.2, -0.2}, {10, -5}});
  struct Case {
    int type;
    std::vector<int> px;
    int total;
  };
  // Lengths round by adding one half and cutting toward zero: a gap of 5
  // units becomes 4 pixels.
  const Case cases[] = {
      {1, {10, -5}, 15}, {2, {10, -3}, 13}, {3, {3, -5}, 8}, {4, {3, -3}, 6}, {5, {10, -4}, 14}};
  for (const Case& c : cases) {
    EXPECT_EQ(f.dc.lineTypes.dots[c.type].lengths, c.px) << c.type;
    EXPECT_EQ(f.dc.lineTypes.dots[c.type].total, c.total) << c.type;
  }
  // The world pattern follows the pixels.
  EXPECT_DOUBLE_EQ(f.dc.lineTypes.pitches[3].lengths[0], 3.0);
  EXPECT_DOUBLE_EQ(f.dc.lineTypes.pitches[2].total, 13.0);
  EXPECT_THROW(DcGetPitch(&f.dc, 15), std::invalid_argument);
  EXPECT_THROW(DcGetPitchLength(&f.dc, 1, 2), std::invalid_argument);
}

TEST(LineTypes, CentredLayoutRules) {
  struct Case {
    double d, t, l0;
    int reps;
    double first;
  };
  const Case cases[] = {
      {40, 15, 10, 2, 10},  // long: 2 patterns, the rest shared by both ends
      {12, 15, 10, 1, 3.5},  // longer than the line but l0 + D - T >= 0: once, centred
      {4, 15, 10, 0, 7},  // still shorter: solid
      {15, 15, 10, 1, 5},   {40, 15, -5, 2, -7.5},  // a leading gap is centred as a gap
  };
  for (const Case& c : cases) {
    int reps;
    double first;
    DcCentrePattern(c.d, c.t, c.l0, &reps, &first);
    EXPECT_EQ(reps, c.reps) << c.d;
    EXPECT_DOUBLE_EQ(first, c.first) << c.d;
  }
}

TEST(LineTypes, DashedSegments) {
  struct Case {
    double x2;
    std::vector<std::pair<int, int>> dashes;  // device x ranges at y = 500
  };
  const Case cases[] = {
      {540, {{500, 510}, {515, 525}, {530, 540}}},  // first and last dash equal
      {512, {{500, 503}, {508, 512}}},  // one pattern, centred
      {504, {{500, 504}}},  // shorter still: solid
  };
  for (const Case& c : cases) {
    Fixture f;
    DcSelectPen(1, 0, 0, &f.dc);
    DcDrawSegment(500, 500, c.x2, 500, &f.dc);
    const auto lines = f.Lines();
    ASSERT_EQ(lines.size(), c.dashes.size()) << c.x2;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].first, (DevPoint{c.dashes[i].first, 500})) << c.x2;
      EXPECT_EQ(lines[i].second, (DevPoint{c.dashes[i].second, 500})) << c.x2;
    }
  }
}

TEST(LineTypes, ZeroGapAndOnePixelDash) {
  Fixture f({{10, 0}, {1, -5.5}});
  DcSelectPen(1, 0, 0, &f.dc);
  DcDrawSegment(500, 500, 536, 500, &f.dc);  // 10 + 3 gap: r = 2, f = (10 + 10) / 2
  auto lines = f.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].second.x - lines[0].first.x, 10);
  EXPECT_EQ(lines[1].first.x - lines[0].second.x, 3);
  f.dev.Clear();
  DcSelectPen(2, 0, 0, &f.dc);
  DcDrawSegment(500, 500, 519, 500, &f.dc);  // 3 + 5: r = 2, f = 3
  lines = f.Lines();
  ASSERT_EQ(lines.size(), 3u);
  for (const auto& l : lines) EXPECT_EQ(l.second.x - l.first.x, 3);
}

TEST(LineTypes, ClippedSegmentCarriesThePatternOnItsVisiblePart) {
  Fixture f;
  DcSelectPen(1, 0, 0, &f.dc);
  DcDrawSegment(-5000, 500, 540, 500, &f.dc);
  const auto lines = f.Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().first.x, 0);  // starts at the window edge
  EXPECT_EQ(lines.back().second.x, 540);
  EXPECT_NEAR(lines.front().second.x - lines.front().first.x,
              lines.back().second.x - lines.back().first.x, 1);
  EXPECT_LT(lines.size(), 40u);
  // A segment wholly outside draws nothing; a vertical one walks upwards.
  f.dev.Clear();
  DcDrawSegment(-50, 0, -10, 900, &f.dc);
  EXPECT_TRUE(f.Lines().empty());
  DcSelectPen(0, 0, 0, &f.dc);
  DcDrawSegment(600, 600, 600, 700, &f.dc);
  ASSERT_EQ(f.Lines().size(), 1u);
  EXPECT_EQ(f.Lines()[0].first, (DevPoint{600, 400}));
  EXPECT_EQ(f.Lines()[0].second, (DevPoint{600, 300}));
}

TEST(LineTypes, PolylinePatternContinuesRoundCorners) {
  Fixture f;
  DcSelectPen(1, 0, 0, &f.dc);
  // 20 + 30 = 50 long: r = 3, first dash 7.5; the dash running over
  // 12.5 .. 22.5 turns the corner at 20.
  const tagBPOINT pts[3] = {{500, 500}, {520, 500}, {520, 530}};
  DcDrawPolyline(&f.dc, 2, pts);
  EXPECT_EQ(f.dc.pen.lineType, 1);  // restored
  const auto lines = f.Lines();
  bool endsAtCorner = false, startsAtCorner = false;
  for (const auto& l : lines) {
    if (l.second == (DevPoint{520, 500}) && l.first.x == 513) endsAtCorner = true;
    if (l.first == (DevPoint{520, 500}) && l.second == (DevPoint{520, 497})) startsAtCorner = true;
  }
  EXPECT_TRUE(endsAtCorner);
  EXPECT_TRUE(startsAtCorner);
  // First and last dashes are equal (7.5 units each).
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines.front().first, (DevPoint{500, 500}));
  EXPECT_EQ(lines.back().second, (DevPoint{520, 470}));
}

TEST(LineTypes, PolylineOfHugeLengthDoesNotHang) {
  Fixture f;
  DcSelectPen(1, 0, 0, &f.dc);
  const tagBPOINT pts[3] = {{-1e12, 500}, {1e12, 500}, {1e12, 1e12}};
  const auto t0 = std::chrono::steady_clock::now();
  DcDrawPolyline(&f.dc, 2, pts);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
  EXPECT_LT(f.Lines().size(), 200u);
  EXPECT_FALSE(f.Lines().empty());
}

TEST(Arcs, WholeCircleIsAnEllipseAndFailureFallsBack) {
  Fixture f;
  DcSelectPen(0, 0, 0, &f.dc);
  DcDrawCircleXY(500, 500, 100, &f.dc);
  ASSERT_EQ(f.dev.Count(DevOp::Ellipse), 1);
  EXPECT_EQ(f.dev.Of(DevOp::Ellipse)[0].box, (tv::DevRect{400, 400, 600, 600}));
  f.dev.Clear();
  f.dev.failArcs = true;
  DcDrawCircleXY(500, 500, 100, &f.dc);
  EXPECT_EQ(f.dev.Count(DevOp::Ellipse), 0);
  EXPECT_GT(f.dev.Count(DevOp::Line), 20);
}

TEST(Arcs, EndJustPastQuarterIsArcPlusLine) {
  Fixture f;
  DcSelectPen(0, 0, 0, &f.dc);
  DcDrawArcXY(500, 500, 400, 30.5, 60, &f.dc);  // ends at 90.5 degrees
  const auto arcs = f.dev.Of(DevOp::Arc);
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_EQ(arcs[0].points[1], (DevPoint{500, 100}));  // the 90-degree point
  const auto lines = f.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].first, (DevPoint{500, 100}));
  EXPECT_EQ(lines[0].second, (DevPoint{498, 100}));
  // A plain arc ends where it ends.
  f.dev.Clear();
  DcDrawArcXY(500, 500, 400, 30, 60, &f.dc);
  ASSERT_EQ(f.dev.Count(DevOp::Arc), 1);
  EXPECT_EQ(f.dev.Count(DevOp::Line), 0);
}

TEST(Arcs, SmallSweepsAndTinyRadiiAreLinePieces) {
  Fixture f;
  DcSelectPen(0, 0, 0, &f.dc);
  DcDrawArcXY(500, 500, 400, 30, 10, &f.dc);  // 10 degrees: not above 12
  EXPECT_EQ(f.dev.Count(DevOp::Arc), 0);
  EXPECT_GE(f.dev.Count(DevOp::Line), 4);
  f.dev.Clear();
  DcDrawArcXY(500, 500, 0.2, 0, 180, &f.dc);  // start and end on one pixel
  EXPECT_EQ(f.dev.Count(DevOp::Arc), 0);
  EXPECT_LE(f.dev.Count(DevOp::Line), 1);
}

TEST(Arcs, HugeRadiusIsApproximatedWithABoundedCount) {
  Fixture f;
  DcSelectPen(0, 0, 0, &f.dc);
  DcDrawCircleXY(500, -19900, 20400, &f.dc);  // rx 20400 > 16383, cut by the view
  EXPECT_EQ(f.dev.Count(DevOp::Arc), 0);
  EXPECT_EQ(f.dev.Count(DevOp::Ellipse), 0);
  EXPECT_GT(f.dev.Count(DevOp::Line), 10);
  EXPECT_LE(f.dev.Count(DevOp::Line), DC_ARC_PIECES_MAX + 1);
  for (double r : {1e9, 1e12, 1e15}) {
    f.dev.Clear();
    const auto t0 = std::chrono::steady_clock::now();
    DcDrawArcXY(500, 500 - r, r, 80, 20, &f.dc);
    DcSelectPen(1, 0, 0, &f.dc);
    DcDrawArcXY(500, 500 - r, r, 80, 20, &f.dc);
    DcSelectPen(0, 0, 0, &f.dc);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2)) << r;
    EXPECT_LE(f.dev.Count(DevOp::Line), 4 * DC_ARC_PIECES_MAX) << r;
  }
}

TEST(Arcs, DashedArcIsSplitAtThreeSixty) {
  Fixture f;
  DcSelectPen(1, 0, 0, &f.dc);
  DcDrawArcXY(500, 500, 100, 20, 350, &f.dc);
  // The second part starts its own centred pattern exactly at 0 degrees.
  bool startsAtZero = false;
  for (const DevCall& c : f.dev.calls)
    if ((c.op == DevOp::Line || c.op == DevOp::Arc) && c.points[0] == (DevPoint{600, 500}))
      startsAtZero = true;
  EXPECT_TRUE(startsAtZero);
  EXPECT_GT(f.dev.Count(DevOp::Arc), 10);
}

TEST(Arcs, DashedCircleKeepsItsPattern) {
  Fixture f;
  DcSelectPen(1, 0, 0, &f.dc);
  DcDrawCircleXY(500, 500, 100, &f.dc);
  // 628 units of a 15-unit pattern: 41 dashes and the closing piece.
  EXPECT_EQ(f.dev.Count(DevOp::Arc) + f.dev.Count(DevOp::Line) > 40, true);
  EXPECT_EQ(f.dev.Count(DevOp::Ellipse), 0);
}

TEST(Arcs, DashesOfALongCircleStayInPhase) {
  // 57 repetitions of the pattern round a circle of radius 450: each dash
  // starts where the centred pattern puts it, to the pixel, however far
  // round the circle it is.
  Fixture f({{40, -10}});
  DcSelectPen(1, 0, 0, &f.dc);
  const tv::CLinePitch& pitch = f.dc.lineTypes.pitches[1];
  ASSERT_EQ(pitch.count, 2);
  const double dash = pitch.lengths[0], gap = -pitch.lengths[1], period = pitch.total;
  const double r = 450, c = 500, start = 30;
  DcDrawArcXY(c, c, r, start, 360, &f.dc);
  const double length = 2 * M_PI * r;
  const double reps = std::floor(length / period);
  const double first = (dash + (length - reps * period)) / 2;
  std::vector<DevPoint> starts;
  for (const DevCall& call : f.dev.calls)
    if (call.op == DevOp::Arc) starts.push_back(call.points[0]);
  // One arc per repetition and the closing piece.
  ASSERT_EQ(starts.size(), static_cast<std::size_t>(reps) + 1);
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const double along = i == 0 ? 0 : first + gap + period * static_cast<double>(i - 1);
    const double a = start * M_PI / 180 + along / r;
    const DevPoint want = DcWorldToDevice(&f.dc, c + r * std::cos(a), c + r * std::sin(a));
    EXPECT_LE(std::abs(starts[i].x - want.x), 1) << i;
    EXPECT_LE(std::abs(starts[i].y - want.y), 1) << i;
  }
}

TEST(Primitives, PointsMarksAndFills) {
  Fixture f;
  DcSelectThinPen(&f.dc, 0x0000FF);
  const tagBPOINT in{600, 600}, out{-10, 600};
  DcDrawPoint(&in, &f.dc);
  DcDrawPoint(&out, &f.dc);
  ASSERT_EQ(f.dev.Count(DevOp::Pixel), 1);
  EXPECT_EQ(f.dev.Of(DevOp::Pixel)[0].points[0], (DevPoint{600, 400}));
  EXPECT_EQ(f.dev.Of(DevOp::Pixel)[0].color, 0x0000FFu);
  f.dev.Clear();
  DcDrawCrossMark(&in, &f.dc);
  auto lines = f.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].first, (DevPoint{596, 396}));
  EXPECT_EQ(lines[0].second, (DevPoint{605, 405}));
  EXPECT_EQ(lines[1].first, (DevPoint{596, 404}));
  EXPECT_EQ(lines[1].second, (DevPoint{605, 395}));
  tv::DevRect r;
  EXPECT_EQ(DcGetMarkRect(&f.dc, &in, &r), 1);
  EXPECT_EQ(r, (tv::DevRect{596, 396, 605, 405}));
  EXPECT_EQ(DcGetMarkRect(&f.dc, &out, &r), 0);
  f.dev.Clear();
  DcDrawCircleMark(&in, &f.dc);
  DcDrawSquareMark(&in, &f.dc);
  EXPECT_EQ(f.dev.Of(DevOp::Ellipse)[0].box, (tv::DevRect{596, 396, 604, 404}));
  EXPECT_EQ(f.dev.Of(DevOp::Rectangle)[0].box, (tv::DevRect{596, 396, 604, 404}));

  f.dev.Clear();
  const tagBPOINT quad[5] = {{500, 500}, {600, 500}, {600, 600}, {500, 600}, {550, 550}};
  DcFillPolygon(quad, &f.dc, 0x00FF00, 5);
  ASSERT_EQ(f.dev.Count(DevOp::Polygon), 1);
  const DevCall poly = f.dev.Of(DevOp::Polygon)[0];
  EXPECT_EQ(poly.points.size(), 4u);
  EXPECT_FALSE(poly.brush.null);
  EXPECT_EQ(poly.brush.color, 0x00FF00u);
  EXPECT_TRUE(f.dev.brush.null);  // the null brush again
  DcFillPolygon(quad, &f.dc, 0x00FF00, 2);
  EXPECT_EQ(f.dev.Count(DevOp::Polygon), 1);
}

TEST(Primitives, PaperFrameAndFeedbackShapes) {
  Fixture f;
  const tagBLINE paper{{600, 600}, {700, 700}};
  DcDrawPaperFrame(&f.dc, 0x000000, &paper, 0x808080);
  const auto lines = f.Lines();
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(f.dev.calls[9].pen.color, 0x808080u);
  EXPECT_EQ(lines[4].first, (DevPoint{702, 302}));

  f.dev.Clear();
  DcSetRotatedBox(&f.dc, 0, 600, 600, 0, 0, 50, 0, 0);  // no height
  EXPECT_EQ(f.dc.feedback.boxCount, 2);
  DcDrawRotatedBox(&f.dc);
  ASSERT_EQ(f.dev.Count(DevOp::Polyline), 1);
  EXPECT_EQ(f.dev.Of(DevOp::Polyline)[0].points.size(), 2u);
  DcSetRotatedBox(&f.dc, 0, 600, 600, 0, 0, 50, 20, 30);
  EXPECT_EQ(f.dc.feedback.boxCount, 5);
  EXPECT_EQ(f.dc.feedback.box5[4], f.dc.feedback.box5[0]);
  DcSetRotatedRect(&f.dc, 0, 600, 600, 700, 650, 0);
  EXPECT_EQ(f.dc.feedback.rect5[1], (DevPoint{700, 400}));
  EXPECT_EQ(f.dc.feedback.rect5[3], (DevPoint{600, 350}));

  f.dc.feedback.crossHalf = 10;
  DcSetCrossCursor(&f.dc, 5, 500);
  EXPECT_EQ(f.dc.feedback.cursor[0], (DevPoint{0, 500}));  // clamped to the device
  EXPECT_EQ(f.dc.feedback.cursor[1], (DevPoint{15, 500}));
  f.dev.Clear();
  DcDrawCursorMark(&f.dc);
  EXPECT_EQ(f.dev.Count(DevOp::Line), 2);
}

TEST(Primitives, ClipSegmentKeepsDirection) {
  Fixture f;
  tagBLINE s{{2000, 600}, {600, 600}};
  ASSERT_EQ(DcClipSegmentKeepDirection(&f.dc, &s), 1);
  EXPECT_NEAR(s.p1.x, f.dc.mapping.clip.xmax, 1e-9);
  EXPECT_DOUBLE_EQ(s.p2.x, 600);
  tagBLINE o{{2000, 600}, {3000, 600}};
  EXPECT_EQ(DcClipSegmentKeepDirection(&f.dc, &o), 0);
}

}  // namespace
