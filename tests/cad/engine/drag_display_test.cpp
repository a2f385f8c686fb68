// The drag display: the angle of an angle drag, the previews of the drag
// modes recorded on a device (rubber line, left/right lines, leader legs,
// temporary figures and their line limit), the read-outs, erasing by
// drawing the same primitives again, and the mouse move that updates it.

#include "cad/engine/drag_display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>
#include <algorithm>

#include "cad/engine/command_engine.h"
#include "cad/engine/drag_constraint.h"
#include "cad/engine/draw_context.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/recording_device.h"
#include "cad/engine/temp_figures.h"
#include "tests/cad/engine/view_input_fixture.h"

namespace tv {
namespace {

using test::ViewFixture;

constexpr int kTwoPointLine = 32799;

struct Readout {
  int kind;
  double a, b;
};

// A view fixture with a drag display drawing on a recording device.
struct Rig : ViewFixture {
  RecordingDevice target{800, 600};
  DragDisplay drag{h.engine, nullptr, &h.session.selection.temps};
  std::vector<Readout> readouts;

  explicit Rig(int command = kTwoPointLine, int dragMode = 14) {
    h.engine.nCommand = command;
    h.engine.State().dragMode = dragMode;
    h.session.selection.temps.SetContext(&dc);
    drag.SetContext(&dc);
    drag.SetDevice(&target);
    drag.settings.plainCursor = true;  // no cross-hair lines among the preview's
    drag.shownFlag = true;
    drag.showCoordinates = [this](int k, double a, double b) { readouts.push_back({k, a, b}); };
  }
  DragConstraintInputs& In() { return h.engine.State().dragConstraints; }
  void Base(double x, double y) { h.engine.State().dragBasePoint = {x, y}; }
  DevPoint Dev(double x, double y) const { return DcWorldToDevice(&dc, x, y); }
  // The preview at a world point.
  void MoveTo(double x, double y) {
    const DevPoint p = Dev(x, y);
    readouts.clear();
    drag.UpdateDragPreview(p.x, p.y);
  }
  std::vector<DevCall> Shown(DevOp op) const { return drag.Recording().Of(op); }
  double Units(double v) const {
    return DragConstraint(const_cast<Rig*>(this)->h.engine, &dc).UnitToDrawingLength(v);
  }
};

// The direction of a device segment as a world angle (device y downwards).
double DevAngle(const DevCall& c) {
  return std::atan2(-(c.points[1].y - c.points[0].y), c.points[1].x - c.points[0].x) *
         GEO_DEG_PER_RAD;
}

TEST(DragDisplay, AngleDragFoldsRoundsAndLimits) {
  struct Case {
    int kind;
    double lower, angle, previous, expected;
  } cases[] = {
      {1, 0, 150, 7, -180},   {1, 0, -150, 7, -180}, {1, 0, -90, 7, -90},  {1, 0, -46, 7, -90},
      {1, 0, 100, 7, 90},     {1, 0, -20, 7, 0},     {1, 0, 30, 7, 30},    {1, 0, 37, 7, 30},
      {1, 0, 38, 7, 45},      {1, 0, 90, 7, 90},     {-1, -90, 60, 7, 60}, {-1, -90, 120, 7, 7},
      {-1, -90, -60, 7, -60}, {-1, 0, -60, 7, 7},    {0, 0, 120, 7, 120},  {0, 0, -170, 7, -165},
  };
  for (const Case& c : cases) {
    const double r = c.angle / GEO_DEG_PER_RAD;
    EXPECT_DOUBLE_EQ(
        MeasureDragAngle(c.kind, c.lower, 15, 10 * std::cos(r), 10 * std::sin(r), c.previous),
        c.expected)
        << c.kind << " " << c.angle;
  }
}

TEST(DragDisplay, RubberLineFollowsTheLineDirection) {
  // The mouse points are whole pixels (about half a unit): the exact
  // rounding boundaries are the constraint's own tests.
  struct Case {
    double direction, mouseAngle, shown;
  } cases[] = {{15, 5, 0},       {15, 10, 15},  {15, 24, 30},
               {-180, 100, 180}, {-180, 80, 0}, {0, 33, 33}};
  for (const Case& c : cases) {
    Rig rig;
    rig.In().lineDirection = c.direction;
    rig.Base(100, 100);
    const double r = c.mouseAngle / GEO_DEG_PER_RAD;
    rig.MoveTo(100 + 80 * std::cos(r), 100 + 80 * std::sin(r));
    const auto lines = rig.Shown(DevOp::Line);
    ASSERT_EQ(lines.size(), 1u) << c.mouseAngle;
    EXPECT_EQ(lines[0].points[0], rig.Dev(100, 100));
    const double a = DevAngle(lines[0]);
    EXPECT_NEAR(std::fabs(std::remainder(a - c.shown, 360.0)), 0.0, 1.5) << c.mouseAngle;
  }
}

TEST(DragDisplay, SegmentReadoutByItsSetting) {
  Rig rig;
  rig.Base(100, 100);
  rig.MoveTo(130, 140);
  ASSERT_EQ(rig.readouts.size(), 1u);
  EXPECT_EQ(rig.readouts[0].kind, 3);
  EXPECT_NEAR(rig.readouts[0].a, 50, 1.0);
  rig.drag.settings.segment = 2;
  rig.MoveTo(130, 140);
  ASSERT_EQ(rig.readouts.size(), 1u);
  EXPECT_EQ(rig.readouts[0].kind, 2);
  EXPECT_NEAR(rig.readouts[0].a, 30, 1.0);
  EXPECT_NEAR(rig.readouts[0].b, 40, 1.0);
}

TEST(DragDisplay, LeftAndRightLinesOfTheRubberLine) {
  struct Case {
    double left, right;
    int count;
  } cases[] = {{5, -5, 2}, {5, 5, 1}, {0, 0, 1}};
  for (const Case& c : cases) {
    Rig rig(kTwoPointLine, 15);
    rig.In().lineOffsetLeft = c.left;
    rig.In().lineOffsetRight = c.right;
    rig.Base(100, 100);
    rig.MoveTo(200, 100);
    const DragDisplayFields& f = rig.drag.fields;
    ASSERT_EQ(f.workLineCount, c.count) << c.left << " " << c.right;
    EXPECT_EQ(rig.Shown(DevOp::Line).size(), static_cast<size_t>(c.count));
    // A horizontal drag: the left offset lies above.
    EXPECT_NEAR(f.workLines[0].p1.y, 100 + rig.Units(c.left), 1e-3);
    EXPECT_NEAR(f.workLines[0].p2.x, 200, 1.0);
    if (c.count == 2) {
      EXPECT_NEAR(f.workLines[1].p1.y, 100 + rig.Units(c.right), 1e-3);
    }
  }
}

TEST(DragDisplay, LeaderFirstLegAndLastLegDirections) {
  // Direction code → the last leg's device direction (dx, dy), or none.
  struct Case {
    int code;
    int dx, dy;
  } cases[] = {{0, -1, 0}, {1, 1, 0}, {2, 0, -1}, {3, 0, 1}, {4, 0, 0}};
  for (const Case& c : cases) {
    Rig rig(33356, 29);
    rig.In().leaderFirstLength = 20;
    rig.In().leaderLastLength = 10;
    rig.In().leaderLastDirection = c.code;
    rig.Base(100, 100);
    rig.MoveTo(160, 180);  // 100 away at 53.13°
    const auto lines = rig.Shown(DevOp::Line);
    ASSERT_EQ(lines.size(), c.code == 4 ? 1u : 2u) << c.code;
    // The first leg has the first-leg length in the dragged direction.
    const double lx = lines[0].points[1].x - lines[0].points[0].x;
    const double ly = lines[0].points[1].y - lines[0].points[0].y;
    EXPECT_NEAR(std::hypot(lx, ly), DcWorldToDeviceLengthExact(&rig.dc, 20), 1.5);
    EXPECT_NEAR(DevAngle(lines[0]), 53.13, 2.0);
    if (c.code == 4) continue;
    const DevPoint d{lines[1].points[1].x - lines[1].points[0].x,
                     lines[1].points[1].y - lines[1].points[0].y};
    EXPECT_EQ(d.x > 0 ? 1 : d.x < 0 ? -1 : 0, c.dx) << c.code;
    EXPECT_EQ(d.y > 0 ? 1 : d.y < 0 ? -1 : 0, c.dy) << c.code;
  }
}

TEST(DragDisplay, BalloonBeyondTheLastLeg) {
  Rig rig(33356, 30);
  rig.In().leaderFirstLength = 20;
  rig.In().leaderLastLength = 10;
  rig.In().leaderLastDirection = 1;  // right
  rig.In().balloonRadius = 5;
  rig.Base(100, 100);
  rig.MoveTo(100, 200);  // straight up: the first leg ends at (100, 120)
  const auto circles = rig.Shown(DevOp::Ellipse);
  ASSERT_EQ(circles.size(), 1u);
  const DevPoint centre{(circles[0].box.left + circles[0].box.right) / 2,
                        (circles[0].box.top + circles[0].box.bottom) / 2};
  const DevPoint expected = rig.Dev(100 + 10 + 5, 120);
  EXPECT_NEAR(centre.x, expected.x, 2);
  EXPECT_NEAR(centre.y, expected.y, 2);
}

TEST(DragDisplay, FixedLengthLineAndItsCollapse) {
  for (double length : {100.0, 0.0}) {
    Rig rig(ID_LINE_LENGTH_ANGLE, 46);
    rig.In().lineLength = length;
    rig.Base(100, 100);
    rig.MoveTo(300, 100);
    const auto lines = rig.Shown(DevOp::Line);
    if (length == 0) {
      EXPECT_TRUE(lines.empty());
      continue;
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0].points[1].x - lines[0].points[0].x,
                DcWorldToDeviceLengthExact(&rig.dc, rig.Units(100)), 1.5);
  }
}

TEST(DragDisplay, TemporaryFiguresBeyondTheLineLimitDropArcsAndPoints) {
  for (int lines : {10, kTempLineDrawLimit + 1}) {
    Rig rig(ID_FREE_MOVE, 36);
    CDrawDoc& doc = rig.h.doc;
    for (int i = 0; i < lines; ++i)
      doc.m_TempLines.push_back({{10.0 + i * 0.1, 10}, {10.0 + i * 0.1, 20}});
    doc.m_TempCircles.push_back({50, 50, 10, 0, 360});
    doc.m_TempPoints.push_back({60, 60});
    rig.Base(0, 0);
    rig.MoveTo(20, 0);
    const int curves =
        static_cast<int>(rig.Shown(DevOp::Ellipse).size() + rig.Shown(DevOp::Arc).size());
    if (lines > kTempLineDrawLimit) EXPECT_EQ(curves, 0);
    else EXPECT_GT(curves, 0);
    EXPECT_GE(static_cast<int>(rig.Shown(DevOp::Line).size()), lines);
  }
}

TEST(DragDisplay, ErasingPutsTheSamePrimitivesOnInvertingAgain) {
  struct Case {
    int mode;
  } cases[] = {{14}, {24}, {44}, {28}};
  for (const Case& c : cases) {
    Rig rig(kTwoPointLine, c.mode);
    rig.drag.settings.plainCursor = false;
    rig.Base(100, 100);
    rig.MoveTo(150, 130);
    const size_t n = rig.target.calls.size();
    ASSERT_GT(n, 0u) << c.mode;
    rig.drag.EraseDragDisplay();
    ASSERT_EQ(rig.target.calls.size(), 2 * n);
    for (size_t i = 0; i < n; ++i) {
      const DevCall& a = rig.target.calls[i];
      const DevCall& b = rig.target.calls[n + i];
      EXPECT_EQ(a.op, b.op);
      EXPECT_EQ(a.points, b.points);
      EXPECT_EQ(a.box, b.box);
      EXPECT_NE(a.rop, RasterOp::Copy);
      EXPECT_EQ(a.rop, b.rop);
    }
    EXPECT_FALSE(rig.drag.Shown());
  }
}

TEST(DragDisplay, AngleDragDrawsTheVectorAndItsArc) {
  Rig rig(kTwoPointLine, 14);
  rig.h.engine.State().dragInputState = 1;
  rig.drag.angleDrag = {{100, 100}, 40, 30};
  rig.MoveTo(0, 0);
  const auto lines = rig.Shown(DevOp::Line);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(DevAngle(lines[0]), 30, 1.5);
  EXPECT_FALSE(rig.Shown(DevOp::Arc).empty() && rig.Shown(DevOp::Polyline).empty());
  ASSERT_EQ(rig.readouts.size(), 1u);
  EXPECT_EQ(rig.readouts[0].kind, 6);
  EXPECT_DOUBLE_EQ(rig.readouts[0].a, 30);
}

TEST(DragDisplay, TheMouseMoveUpdatesThePreview) {
  Rig rig(kTwoPointLine, 14);
  rig.mouse.SetDragDisplay(&rig.drag);
  rig.Base(100, 100);
  const DevPoint p = rig.Dev(150, 100);
  rig.mouse.OnMouseMove(0, p.x, p.y);
  ASSERT_EQ(rig.Shown(DevOp::Line).size(), 1u);
  const DevPoint q = rig.Dev(150, 150);
  rig.mouse.OnMouseMove(0, q.x, q.y);
  const auto lines = rig.Shown(DevOp::Line);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines[0].points[1].x, q.x, 1);
  EXPECT_NEAR(lines[0].points[1].y, q.y, 1);
  // The first preview was taken off before the second went on.
  EXPECT_EQ(rig.target.Count(DevOp::Line), 3);
}

TEST(DragDisplay, TheFirstMoveBeforeAnythingWasShownDrawsNoDot) {
  // Before a preview was shown the rubber point is the base point itself:
  // nothing goes on the device, and the next move shows the line.
  for (int mode : {14, 16, 18, 41, 46}) {
    Rig rig(kTwoPointLine, mode);
    rig.In().lineLength = 50;
    rig.drag.shownFlag = false;
    rig.Base(100, 100);
    rig.MoveTo(150, 120);
    EXPECT_TRUE(rig.Shown(DevOp::Line).empty()) << mode;
    EXPECT_TRUE(rig.drag.shownFlag) << mode;
    rig.MoveTo(150, 120);
    EXPECT_FALSE(rig.Shown(DevOp::Line).empty()) << mode;
  }
}

TEST(DragDisplay, StripAngleFieldGivesTheDirectionOfMode16) {
  struct Case {
    const char* text;
    double shown;
  } cases[] = {{"15", 30}, {"45", 45}, {"120", 33}, {"abc", 33}, {"", 33}};
  for (const Case& c : cases) {
    Rig rig(kTwoPointLine, 16);
    std::string text = c.text;
    rig.drag.optionText = [&](int id) { return id == kIdcOptHatchAngle ? text : std::string(); };
    rig.Base(100, 100);
    const double r = 33 / GEO_DEG_PER_RAD;
    rig.MoveTo(100 + 80 * std::cos(r), 100 + 80 * std::sin(r));
    const auto lines = rig.Shown(DevOp::Line);
    ASSERT_EQ(lines.size(), 1u) << c.text;
    EXPECT_NEAR(std::fabs(std::remainder(DevAngle(lines[0]) - c.shown, 360.0)), 0.0, 1.5) << c.text;
    // The base point is where it was.
    EXPECT_EQ(rig.h.engine.State().dragBasePoint.x, 100);
    EXPECT_EQ(rig.h.engine.State().dragBasePoint.y, 100);
  }
}

TEST(DragDisplay, Mode17EndsOnTheReferenceLine) {
  Rig rig(kTwoPointLine, 17);
  rig.drag.fields.refLine = {{0, 200}, {400, 200}};
  rig.Base(100, 100);
  rig.MoveTo(180, 260);  // beyond the line: the end is its foot on the line
  const auto lines = rig.Shown(DevOp::Line);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].points[0], rig.Dev(100, 100));
  EXPECT_NEAR(lines[0].points[1].y, rig.Dev(0, 200).y, 1);
}

TEST(DragDisplay, Mode23PolygonAndPlacedCircle) {
  struct Case {
    int command, sides, anchor;
    double opening;
    int lines, circles, arcs;
    double centreDx, centreDy;  // the circle's centre from the point, in radii
  } cases[] = {
      {ID_REGULAR_POLYGON, 6, -1, 360, 6, 0, 0, 0, 0},
      {ID_REGULAR_POLYGON_BY_POINTS, 5, -1, 360, 5, 0, 0, 0, 0},
      {ID_CIRCLE_CENTER_RADIUS, 0, -1, 360, 0, 1, 0, 0, 0},
      {ID_CIRCLE_CENTER_RADIUS, 0, 0, 360, 0, 1, 0, 1, 1},  // bottom left at the point
      {ID_CIRCLE_CENTER_RADIUS, 0, 8, 0, 0, 1, 0, -1, -1},  // top right at the point
      {ID_CIRCLE_CENTER_RADIUS, 0, 4, 90, 0, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    Rig rig(c.command, 23);
    rig.drag.fields.previewRadius = 20;
    rig.drag.fields.polygonSides = c.sides;
    rig.drag.fields.circleAnchor = c.anchor;
    rig.drag.fields.circleOpening = c.opening;
    rig.MoveTo(200, 200);
    EXPECT_EQ(rig.Shown(DevOp::Line).size(), static_cast<size_t>(c.lines)) << c.command;
    EXPECT_EQ(rig.Shown(DevOp::Ellipse).size(), static_cast<size_t>(c.circles)) << c.anchor;
    EXPECT_EQ(rig.Shown(DevOp::Arc).size() + rig.Shown(DevOp::Polyline).size(),
              static_cast<size_t>(c.arcs))
        << c.anchor;
    if (c.circles == 1) {
      const DevRect b = rig.Shown(DevOp::Ellipse)[0].box;
      const DevPoint centre = rig.Dev(200 + 20 * c.centreDx, 200 + 20 * c.centreDy);
      EXPECT_NEAR((b.left + b.right) / 2.0, centre.x, 1.5) << c.anchor;
      EXPECT_NEAR((b.top + b.bottom) / 2.0, centre.y, 1.5) << c.anchor;
    }
  }
}

// The placed circle takes the radius as it is being typed into the bar
// (a text that is no radius leaves the stored one).
TEST(DragDisplay, Mode23CircleFollowsTheTypedRadius) {
  const struct {
    const char* text;
    double radius;
  } cases[] = {{"35", 35}, {"", 20}, {"0", 20}, {"abc", 20}};
  for (const auto& c : cases) {
    Rig rig(ID_CIRCLE_CENTER_RADIUS, 23);
    rig.drag.fields.previewRadius = 20;
    rig.drag.fields.circleAnchor = 4;
    std::string text = c.text;
    rig.drag.optionText = [&](int id) { return id == kIdcOptRadius ? text : std::string(); };
    rig.MoveTo(200, 200);
    const auto circles = rig.Shown(DevOp::Ellipse);
    ASSERT_EQ(circles.size(), 1u) << c.text;
    const DevRect b = circles[0].box;
    EXPECT_NEAR(b.right - b.left, rig.Dev(200 + 2 * c.radius, 200).x - rig.Dev(200, 200).x, 1.5)
        << c.text;
  }
}

TEST(DragDisplay, FittingPreviewsReadTheirAngle) {
  struct Case {
    int mode;
    double angle;  // the option angle after the move (1230 holds "30")
  } cases[] = {{32, 0}, {33, 30}, {34, 30}};
  for (const Case& c : cases) {
    Rig rig(kTwoPointLine, c.mode);
    rig.drag.optionText = [](int id) { return id == kIdcOptAngle ? "30" : ""; };
    int calls = 0, mode = 0;
    rig.drag.drawFittingPreview = [&](DrawContext*, int m, const tagBPOINT&) {
      ++calls;
      mode = m;
    };
    rig.MoveTo(120, 80);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(mode, c.mode);
    EXPECT_DOUBLE_EQ(rig.drag.fields.optionAngle, c.angle);
  }
}

TEST(DragDisplay, DimensionValueBoxAnchoredBySide) {
  // The dimension line from (100, 100) to (200, 100); the box 40 x 10.
  struct Case {
    double x, y;
    int left, bottom;  // where the box's corner lies from the point, in device pixels
  } cases[] = {
      {150, 130, -20, 0},  // between the extension lines, above: centred, standing on it
      {150, 70, -20, -10},  // below: hanging from it
      {60, 130, -40, 0},  // left of the first extension line: ends at the point
      {250, 130, 0, 0},  // right of the second: starts at the point
  };
  for (const Case& c : cases) {
    Rig rig(kTwoPointLine, 43);
    rig.drag.fields.dimLine = {{100, 100}, {200, 100}};
    rig.drag.fields.box.width = 40;
    rig.drag.fields.box.height = 10;
    rig.MoveTo(c.x, c.y);
    std::vector<DevPoint> pts;
    for (const DevCall& call : rig.drag.Recording().calls)
      if (call.op == DevOp::Line || call.op == DevOp::Polyline || call.op == DevOp::Polygon)
        pts.insert(pts.end(), call.points.begin(), call.points.end());
    ASSERT_FALSE(pts.empty());
    int minX = pts[0].x, maxY = pts[0].y;
    for (const DevPoint& q : pts) {
      minX = std::min(minX, q.x);
      maxY = std::max(maxY, q.y);
    }
    const DevPoint corner = rig.Dev(c.x + c.left, c.y + c.bottom);
    EXPECT_NEAR(minX, corner.x, 1.5) << c.x << "," << c.y;
    EXPECT_NEAR(maxY, corner.y, 1.5) << c.x << "," << c.y;
    ASSERT_FALSE(rig.readouts.empty());
    EXPECT_EQ(rig.readouts[0].kind, 1);
  }
}

TEST(DragDisplay, Mode46CollapsesByFamily) {
  struct Case {
    int command;
    double lineLength;
    int dimSide;
    double mouseY;
    bool shown;
  } cases[] = {
      // Another family: collapsed while the line length is 0.
      {kTwoPointLine, 0, 0, 150, false},
      {kTwoPointLine, 30, 0, 150, true},
      // The dimension family (33140 is one of it): the dimension above its
      // reference line collapses when the direction turned round falls
      // below the line, whatever the line length.
      {33140, 0, 1, 80, true},
      {33140, 0, 1, 150, false},
      {33140, 0, -1, 150, true},
      {33140, 0, 0, 150, true},
  };
  for (const Case& c : cases) {
    Rig rig(c.command, 46);
    rig.In().lineLength = c.lineLength;
    rig.drag.fields.refLine = {{0, 100}, {400, 100}};
    rig.drag.fields.dimSide = c.dimSide;
    rig.Base(100, 100);
    rig.MoveTo(160, c.mouseY);
    EXPECT_EQ(!rig.Shown(DevOp::Line).empty(), c.shown) << c.command << " " << c.mouseY;
    ASSERT_EQ(rig.readouts.size(), 1u);
    EXPECT_EQ(rig.readouts[0].kind, 3);
  }
}

TEST(DragDisplay, FixedLengthLineRereadsItsLength) {
  Rig rig(ID_LINE_LENGTH_ANGLE, 46);
  rig.In().lineLength = 100;
  rig.drag.optionText = [](int id) { return id == kIdcOptDistance ? "0" : ""; };
  rig.Base(100, 100);
  rig.MoveTo(300, 100);
  EXPECT_TRUE(rig.Shown(DevOp::Line).empty());
  EXPECT_EQ(rig.In().lineLength, 0);
}

TEST(DragDisplay, Mode41RereadsTheFigureAngle) {
  struct Case {
    bool checked;
    double stepWork;  // the preview box's angle after the move
  } cases[] = {{true, 30}, {false, 12}};
  for (const Case& c : cases) {
    Rig rig(kTwoPointLine, 41);
    rig.drag.fields.box = {20, 10, 4, 12};  // the command's stored angle 12
    rig.drag.optionText = [](int id) { return id == kIdcOptAngle ? "30" : ""; };
    rig.drag.optionChecked = [&](int id) { return id == 1627 && c.checked; };
    rig.Base(100, 100);
    rig.MoveTo(150, 100);
    EXPECT_DOUBLE_EQ(rig.h.engine.State().stepWork, c.stepWork) << c.checked;
  }
}

}  // namespace
}  // namespace tv
