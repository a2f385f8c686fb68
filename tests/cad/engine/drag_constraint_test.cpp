// The drag constraints: angle rounding, the direction values, the length
// pitch and fixed lengths, the minimum drag length, the broken line's start
// radius, the fixed directions of the step work value, the leader form and
// the leader's last leg, measured with and without an axis angle.

#include "cad/engine/drag_constraint.h"

#include <gtest/gtest.h>

#include <cmath>

#include "cad/engine/command_engine.h"
#include "cad/engine/draw_context.h"
#include "tests/cad/engine/harness/engine_harness.h"

namespace tv {
namespace {

using harness::EngineHarness;

constexpr int kTwoPointLine = 32799;  // 2点間線: the line direction and the common pitch

tagBPOINT Polar(double angleDeg, double length) {
  const double r = angleDeg / GEO_DEG_PER_RAD;
  return {length * std::cos(r), length * std::sin(r)};
}

double Direction(const tagBPOINT& from, const tagBPOINT& to) {
  return std::atan2(to.y - from.y, to.x - from.x) * GEO_DEG_PER_RAD;
}

// The harness engine running a command, with its drag inputs at hand.
struct Rig {
  EngineHarness h;
  DrawContext* dc = nullptr;  // no axis angle unless a test sets one

  explicit Rig(int command = kTwoPointLine) { h.engine.nCommand = command; }
  DragConstraintInputs& In() { return h.engine.State().dragConstraints; }
  DragConstraint C() const { return DragConstraint(const_cast<EngineHarness&>(h).engine, dc); }

  struct Out {
    tagBPOINT base, point;
    double length = -1, angle = -999;
  };
  Out Drag(const tagBPOINT& base, const tagBPOINT& point) {
    Out o{base, point};
    C().ConstrainDrag(&o.base, &o.point, &o.length, &o.angle);
    return o;
  }
  Out Leader(const tagBPOINT& base, const tagBPOINT& point) {
    Out o{base, point};
    C().ConstrainDrag(&o.base, &o.point, nullptr, &o.angle);
    return o;
  }
};

#define EXPECT_PT(p, ex, ey)        \
  do {                              \
    EXPECT_NEAR((p).x, (ex), 1e-6); \
    EXPECT_NEAR((p).y, (ey), 1e-6); \
  } while (0)

TEST(DragConstraint, AngleRoundToStep) {
  struct Case {
    double a, step, out;
  } cases[] = {
      {7.4, 15, 0},    {7.5, 15, 15},     {7.6, 15, 15},  {-7.4, 15, 0},    {-7.5, 15, -15},
      {-7.6, 15, -15}, {22.4, 15, 15},    {22.5, 15, 30}, {0, 15, 0},       {44.9, 90, 0},
      {45, 90, 90},    {134.9, 90, 90},   {135, 90, 180}, {-135, 90, -180}, {179, 30, 180},
      {12.3, 0, 12.3}, {12.3, -90, 12.3},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(AngleRoundToStep(c.a, c.step), c.out) << c.a << " step " << c.step;
}

TEST(DragConstraint, DirectionValues) {
  struct Case {
    double a, d, out;
  } cases[] = {
      {33, 0, 33},  // free
      {7.4, 15, 0},     {7.6, 15, 15},  // a step
      {30, -90, 90},    {-30, -90, -90}, {0, -90, 90},  // vertical only, by the sign
      {100, -180, 180}, {80, -180, 0},   {-100, -180, 180},
      {-80, -180, 0},   {90, -180, 0},   {-90, -180, 0},  // horizontal only: beyond ±90 is the left
      {10, -45, 45},    {-170, -30, 30},  // any other negative value: that fixed direction
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(ApplyDirectionValue(c.a, c.d), c.out) << c.a << " under " << c.d;
}

// A drag measured at exactly a half step is AngleRoundToStep's case above
// (a point's measured direction is not exact).
TEST(DragConstraint, RubberLineFollowsTheLineDirection) {
  struct Case {
    double lineDirection, dragAngle, angle;
  } cases[] = {
      {15, 7.4, 0}, {15, 7.6, 15}, {-180, 100, 180}, {-180, 80, 0}, {-90, -60, -90},
  };
  for (const Case& c : cases) {
    Rig r;
    r.In().lineDirection = c.lineDirection;
    const tagBPOINT base{10, 20};
    const tagBPOINT mouse = {base.x + Polar(c.dragAngle, 50).x, base.y + Polar(c.dragAngle, 50).y};
    const Rig::Out o = r.Drag(base, mouse);
    EXPECT_DOUBLE_EQ(o.angle, c.angle) << c.dragAngle;
    // The point is the foot of the perpendicular from the mouse point on
    // the resulting direction.
    const double foot = 50 * std::cos((c.dragAngle - c.angle) / GEO_DEG_PER_RAD);
    EXPECT_NEAR(o.length, foot, 1e-6);
    EXPECT_NEAR(Direction(base, o.point), c.angle, 1e-6);
    EXPECT_NEAR(GeoDistance(&base, &o.point), foot, 1e-6);
    EXPECT_PT(o.base, base.x, base.y);
  }
}

TEST(DragConstraint, FreeDragWithoutPitchLeavesThePoint) {
  Rig r;
  const Rig::Out o = r.Drag({0, 0}, {30, 40});
  EXPECT_PT(o.point, 30, 40);
  EXPECT_DOUBLE_EQ(o.length, 50);
  EXPECT_NEAR(o.angle, Direction({0, 0}, {30, 40}), 1e-6);
}

TEST(DragConstraint, PitchRoundsTheLengthDownInTheUsersUnit) {
  struct Case {
    double pitch, scale;
    int unit;
    double mouse, length;
  } cases[] = {
      {10, 1, 0, 37, 30},   {10, 1, 0, 30, 30},
      {10, 1, 0, 9.9, 0},   {10, 2, 0, 37, 35},  // scale 2: a step of 5 drawing units
      {1, 1, 1, 37, 30},  // 1 cm
      {0.01, 1, 2, 37, 30},  // 1 cm written in m
  };
  for (const Case& c : cases) {
    Rig r;
    r.In().commonPitch = c.pitch;
    r.h.doc.m_dCurScale = c.scale;
    r.h.doc.m_nLengthUnit = c.unit;
    const Rig::Out o = r.Drag({0, 0}, Polar(30, c.mouse));
    EXPECT_NEAR(o.length, c.length, 1e-6) << c.mouse;
    EXPECT_NEAR(GeoDistance(&o.base, &o.point), c.length, 1e-6);
    if (c.length > 0) {
      EXPECT_NEAR(Direction({0, 0}, o.point), 30, 1e-6);
    }
  }
}

TEST(DragConstraint, LineLengthAngleHasTheFixedLineLength) {
  struct Case {
    double lineLength, scale;
    int unit;
    double mouse, length;
  } cases[] = {
      {100, 1, 0, 3, 100},
      {100, 1, 0, 250, 100},
      {100, 4, 0, 250, 25},
      {10, 1, 1, 7, 100},
  };
  for (const Case& c : cases) {
    Rig r(ID_LINE_LENGTH_ANGLE);
    r.In().lineLength = c.lineLength;
    r.In().commonPitch = 7;  // the fixed length wins over the pitch
    r.h.doc.m_dCurScale = c.scale;
    r.h.doc.m_nLengthUnit = c.unit;
    const Rig::Out o = r.Drag({5, 5}, {5 + Polar(-40, c.mouse).x, 5 + Polar(-40, c.mouse).y});
    EXPECT_NEAR(o.length, c.length, 1e-6) << c.mouse;
    EXPECT_NEAR(GeoDistance(&o.base, &o.point), c.length, 1e-6);
    EXPECT_NEAR(o.angle, -40, 1e-6);
  }
}

TEST(DragConstraint, MinimumDragLength) {
  struct Case {
    int index;
    double drag;
    bool constrained;
  } cases[] = {
      {0, 0.0, false}, {0, 0.001, true}, {1, 0.05, false}, {1, 0.06, true},
      {2, 0.1, false}, {2, 0.11, true},  {7, 0.001, true},  // an unknown index: no minimum
  };
  for (const Case& c : cases) {
    Rig r;
    SetDragAngleMode(r.In(), c.index);
    EXPECT_EQ(r.In().minDragIndex, c.index);
    // Straight up under horizontal only: a constrained drag lands on the
    // x axis.
    r.In().lineDirection = -180;
    const tagBPOINT mouse{0, c.drag};
    const Rig::Out o = r.Drag({0, 0}, mouse);
    if (c.constrained) {
      EXPECT_PT(o.point, 0, 0);
    } else {
      EXPECT_EQ(o.angle, 0) << c.index << " " << c.drag;
      EXPECT_PT(o.point, mouse.x, mouse.y);
      EXPECT_EQ(o.length, c.drag);
    }
  }
  EXPECT_EQ(MinDragLengthOfIndex(0), 0.0);
  EXPECT_EQ(MinDragLengthOfIndex(1), 0.05);
  EXPECT_EQ(MinDragLengthOfIndex(2), 0.1);
}

TEST(DragConstraint, RulesByCommand) {
  DragConstraintInputs in;
  in.lineDirection = 1;
  in.moveDirection = 2;
  in.stretchDirection = 3;
  in.textDirection = 4;
  in.externalAngle = 5;
  in.leaderDirection = 6;
  in.dimensionSlantAngle = 7;
  in.commonPitch = 8;
  in.dimensionSlantLength = 9;
  in.lineLength = 10;
  const double work = 33;
  struct Case {
    int command;
    double d, p;
    bool fixed;
  } cases[] = {
      {kTwoPointLine, 1, 8, false},
      {ID_BROKEN_LINE, 1, 0, false},
      {ID_ARROW_LINE, 1, 8, false},
      {ID_FREE_MOVE, 2, 8, false},
      {ID_FREE_COPY, 2, 8, false},
      {ID_MOVE_PARTIAL_DRAWING, 2, 8, false},
      {ID_STRETCH, 3, 8, false},
      {ID_MOVE_TEXT, 4, 0, false},
      {ID_MOVE_TEXT_NESTED, 4, 0, false},
      {ID_COPY_TEXT, 4, 0, false},
      {ID_COPY_TEXT_NESTED, 4, 0, false},
      {ID_EXTERNAL_TRANSFORM, 5, 0, false},
      {ID_LEADER_CONTINUOUS, 6, 8, false},
      {ID_SLANT_EXTENSION_LINES_TO_POINT, 7, -9, false},
      {ID_LINE_LENGTH_ANGLE, 1, -10, false},
      {ID_TANGENT_TO_CIRCLE, work, 8, true},
      {ID_STRETCH_DIMENSION, work, 8, true},
      {ID_STRETCH_DIMENSION_EXTENSION_LINES, work, 8, true},
      {ID_MOVE_DIMENSION_VALUE, work, 0, true},
      {ID_MOVE_LINEAR_DIMENSION_VALUE, work, 0, true},
  };
  for (const Case& c : cases) {
    const DragRule r = DragRuleOfCommand(c.command, in, work);
    EXPECT_EQ(r.direction, c.d) << c.command;
    EXPECT_EQ(r.pitch, c.p) << c.command;
    EXPECT_EQ(r.fixedAngle, c.fixed) << c.command;
    EXPECT_FALSE(r.off) << c.command;
  }
  in.dimValueOnLine = false;
  EXPECT_TRUE(DragRuleOfCommand(ID_MOVE_DIMENSION_VALUE, in, work).off);
  EXPECT_TRUE(DragRuleOfCommand(ID_MOVE_LINEAR_DIMENSION_VALUE, in, work).off);
  EXPECT_FALSE(DragRuleOfCommand(ID_STRETCH_DIMENSION, in, work).off);
}

TEST(DragConstraint, FixedDirectionOfTheStepWorkIgnoresTheAxisAngle) {
  DrawContext dc;
  DcInit(&dc, nullptr, 1.0);
  dc.mapping.axisAngleOn = 1;
  dc.mapping.axisAngle = 30;
  Rig r(ID_STRETCH_DIMENSION);
  r.dc = &dc;
  r.h.engine.State().stepWork = 90;
  const Rig::Out o = r.Drag({0, 0}, {3, 40});
  EXPECT_PT(o.point, 0, 40);
  EXPECT_DOUBLE_EQ(o.angle, 90);
  EXPECT_NEAR(o.length, 40, 1e-6);
  DcFree(&dc);
  DcDestroy(&dc);
}

TEST(DragConstraint, DimensionValueMoveWithItsSettingOffLeavesThePoint) {
  Rig r(ID_MOVE_DIMENSION_VALUE);
  r.h.engine.State().stepWork = 0;
  r.In().dimValueOnLine = false;
  const Rig::Out o = r.Drag({0, 0}, {3, 4});
  EXPECT_PT(o.point, 3, 4);
  EXPECT_DOUBLE_EQ(o.length, 5);
  EXPECT_EQ(o.angle, -999);  // not written
  r.In().dimValueOnLine = true;
  const Rig::Out on = r.Drag({0, 0}, {3, 4});
  EXPECT_PT(on.point, 3, 0);
  EXPECT_DOUBLE_EQ(on.length, 3);
}

TEST(DragConstraint, DirectionsAreMeasuredInTheAxisSystem) {
  DrawContext dc;
  DcInit(&dc, nullptr, 1.0);
  dc.mapping.axisAngleOn = 1;
  dc.mapping.axisAngle = 30;
  Rig r;
  r.dc = &dc;
  r.In().lineDirection = 90;
  // 40° in the world is 10° from the axis: it rounds to the axis itself.
  const Rig::Out o = r.Drag({0, 0}, Polar(40, 20));
  EXPECT_DOUBLE_EQ(o.angle, 0);
  EXPECT_NEAR(Direction({0, 0}, o.point), 30, 1e-6);
  // 170° is 140° from the axis; horizontal only gives the axis' left.
  r.In().lineDirection = -180;
  const Rig::Out left = r.Drag({0, 0}, Polar(170, 20));
  EXPECT_DOUBLE_EQ(left.angle, 180);
  EXPECT_NEAR(Direction({0, 0}, left.point), -150, 1e-6);
  DcFree(&dc);
  DcDestroy(&dc);
}

TEST(DragConstraint, BrokenLineStartsOnTheCircumference) {
  Rig r(ID_BROKEN_LINE);
  r.In().commonPitch = 10;  // not for the broken line
  r.h.engine.State().brokenLineStartRadius = 5;
  const Rig::Out o = r.Drag({0, 0}, {0, 23});
  EXPECT_PT(o.point, 0, 23);
  EXPECT_PT(o.base, 0, 5);
  EXPECT_DOUBLE_EQ(o.length, 18);
  // Another command with the same state keeps its base.
  r.h.engine.nCommand = kTwoPointLine;
  r.In().commonPitch = 0;
  const Rig::Out other = r.Drag({0, 0}, {0, 23});
  EXPECT_PT(other.base, 0, 0);
}

TEST(DragConstraint, LeaderForm) {
  struct Case {
    double direction, firstLeg, pitch;
    tagBPOINT mouse, point;
    double angle;
  } cases[] = {
      {0,
       20,
       0,
       {30, 40},
       {12, 16},
       Direction({0, 0}, {30, 40})},  // the first leg in the drag's direction
      {0, 20, 7, {3, 4}, {12, 16}, Direction({0, 0}, {3, 4})},  // the first leg before the pitch
      {0, 0, 7, {30, 40}, {4.2, 5.6}, Direction({0, 0}, {30, 40})},  // the pitch as the length
      {0, 0, 0, {30, 40}, {30, 40}, Direction({0, 0}, {30, 40})},  // nothing set: the point stays
      {-180,
       0,
       0,
       {-30, 5},
       {-std::hypot(30, 5), 0},
       180},  // a direction alone: the mouse distance
      {15, 20, 0, {40, 3}, {20, 0}, 0},
  };
  for (const Case& c : cases) {
    Rig r;
    r.In().leaderDirection = c.direction;
    r.In().leaderFirstLength = c.firstLeg;
    r.In().leaderPitch = c.pitch;
    r.In().commonPitch = 3;  // not read by the leader form
    r.In().lineDirection = 45;  // nor this
    const Rig::Out o = r.Leader({0, 0}, c.mouse);
    EXPECT_NEAR(o.point.x, c.point.x, 1e-6) << c.direction << " " << c.firstLeg << " " << c.pitch;
    EXPECT_NEAR(o.point.y, c.point.y, 1e-6);
    EXPECT_NEAR(o.angle, c.angle, 1e-6);
  }
}

TEST(DragConstraint, LeaderFormComparesItsLengthWithTheMinimum) {
  Rig r;
  SetDragAngleMode(r.In(), 2);
  r.In().leaderDirection = 90;
  const Rig::Out shortDrag = r.Leader({0, 0}, {0.05, 0.05});
  EXPECT_PT(shortDrag.point, 0.05, 0.05);
  EXPECT_EQ(shortDrag.angle, 0);
  // With a first leg the length is that leg, whatever the mouse distance.
  r.In().leaderFirstLength = 20;
  const Rig::Out leg = r.Leader({0, 0}, {0.05, 0.06});
  EXPECT_PT(leg.point, 0, 20);
}

TEST(DragConstraint, LeaderLastLeg) {
  struct Case {
    int code;
    bool drawn;
    tagBPOINT end;
  } cases[] = {
      {0, true, {5, 10}}, {1, true, {15, 10}}, {2, true, {10, 15}},
      {3, true, {10, 5}}, {4, false, {0, 0}},  {-1, false, {0, 0}},
  };
  for (const Case& c : cases) {
    DragConstraintInputs in;
    in.leaderLastDirection = c.code;
    in.leaderLastLength = 5;
    tagBPOINT end{-1, -1};
    EXPECT_EQ(LeaderLastLegEnd(nullptr, in, {10, 10}, &end), c.drawn) << c.code;
    if (c.drawn) EXPECT_PT(end, c.end.x, c.end.y);
    in.leaderLastLength = 0;
    EXPECT_FALSE(LeaderLastLegEnd(nullptr, in, {10, 10}, &end)) << c.code;
  }
  // The directions are the axis system's.
  DrawContext dc;
  DcInit(&dc, nullptr, 1.0);
  dc.mapping.axisAngleOn = 1;
  dc.mapping.axisAngle = 90;
  DragConstraintInputs in;
  in.leaderLastDirection = 1;
  in.leaderLastLength = 5;
  tagBPOINT end{};
  ASSERT_TRUE(LeaderLastLegEnd(&dc, in, {10, 10}, &end));
  EXPECT_NEAR(end.x, 10, 1e-6);
  EXPECT_NEAR(end.y, 15, 1e-6);
  DcFree(&dc);
  DcDestroy(&dc);
}

TEST(DragConstraint, ConstrainAngleStepKeepsTheDistance) {
  struct Case {
    double lineDirection, dragAngle, angle;
  } cases[] = {{15, 7.4, 0}, {15, 7.6, 15}, {0, 7.6, 7.6}, {-180, 100, 100}, {90, -50, -90}};
  for (const Case& c : cases) {
    Rig r;
    r.In().lineDirection = c.lineDirection;
    tagBPOINT p = Polar(c.dragAngle, 12);
    double angle = -1;
    r.C().ConstrainAngleStep(&angle, {0, 0}, &p);
    EXPECT_NEAR(angle, c.angle, 1e-6) << c.dragAngle;
    EXPECT_NEAR(std::hypot(p.x, p.y), 12, 1e-6);
    EXPECT_NEAR(Direction({0, 0}, p), c.angle, 1e-6);
  }
  Rig r;
  SetDragAngleMode(r.In(), 1);
  r.In().lineDirection = 15;
  tagBPOINT p{0.003, 0.004};
  double angle = -1;
  r.C().ConstrainAngleStep(&angle, {0, 0}, &p);
  EXPECT_EQ(angle, 0);
  EXPECT_PT(p, 0.003, 0.004);
}

}  // namespace
}  // namespace tv
