// The radius and diameter dimension commands in the harness: the ends they
// take from the picks and positions.

#include <gtest/gtest.h>

#include <cmath>

#include "cad/annotation/radial_dim_commands.h"
#include "cad/engine/option_readback.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv {
namespace {

using cmdtest::CommandFixture;

// Runs the radius and diameter dimension commands on a circle and follows the two ends of the
// dimension line from pick to finished dimension. While the command is picking, the ends are read
// from the selection's marks; after the last click they are read from the dimension in the
// document. The fixture copies the options when it is built and writes them back when it is
// destroyed, because the tests change them.
struct RadialFixture : CommandFixture {
  RadialDimCommands& radial = *s.radialDimCommands;
  OptionValues savedOptions = opts;
  RadialFixture() { Route(radial); }
  ~RadialFixture() { opts = savedOptions; }
  tagBPOINT MarkAt(std::size_t i) { return s.selection.lists.marks[i].pt; }
};

void ExpectPoint(const tagBPOINT& got, double x, double y, const char* what) {
  EXPECT_NEAR(got.x, x, 1e-6) << what;
  EXPECT_NEAR(got.y, y, 1e-6) << what;
}

TEST(RadialDimEnds, DiameterThroughTheAngleRadiusFromTheCentre) {
  // With centre (10,20) and radius 5, angle 0 gives (15,20) and its opposite (5,20); angle 90
  // gives (10,25).
  const tagBCIRC c{10, 20, 5, 0, 360};
  tagBPOINT e[2];
  RadialDimEnds(c, 0, true, e);
  ExpectPoint(e[0], 5, 20, "diameter end 0 at a + 180");
  ExpectPoint(e[1], 15, 20, "diameter end 1 at a");
  RadialDimEnds(c, 90, false, e);
  ExpectPoint(e[0], 10, 20, "radius end 0 is the centre");
  ExpectPoint(e[1], 10, 25, "radius end 1 at a");
}

TEST(RadialDimCommand, OptionsChooseTheVariant) {
  struct Case {
    int radius;
    int atAngle;
    int command;
  };
  for (const Case& c :
       {Case{1, 1, ID_RADIUS_DIMENSION_AT_ANGLE}, Case{1, 0, ID_RADIUS_DIMENSION},
        Case{0, 0, ID_DIAMETER_DIMENSION}, Case{0, 1, ID_DIAMETER_DIMENSION_AT_ANGLE}}) {
    RadialFixture f;
    f.opts.nDiameterRadius = c.radius;
    f.opts.bDimAngle = c.atAngle;
    // The same command is sent in every case; the two options alone decide which command the
    // engine ends up running.
    f.cmd(ID_DIAMETER_DIMENSION_AT_ANGLE);
    EXPECT_EQ(f.engine.nCommand, c.command) << c.radius << c.atAngle;
    EXPECT_EQ(f.prompt(), 500);
    f.end();
  }
}

TEST(RadialDimCommand, AStartInsideTheCircleKeepsTheDiameterEndOnTheCircle) {
  // Only the position along the dimension line counts, so the y of the click is dropped: (-15,3)
  // gives (-15,0). A diameter start inside the circle, such as (-5,3), stays at (-10,0). A radius
  // has no such limit: (6,4) moves its end to (6,0), and (-6,4) takes it past the centre.
  struct Case {
    int command;
    tagBPOINT start;  // the position given at step 2
    tagBPOINT want;  // end 0 afterwards
  };
  // Circle at the origin, radius 10, picked at angle 0: a diameter runs
  // (-10,0)-(10,0), a radius (0,0)-(10,0).
  for (const Case& c :
       {Case{ID_DIAMETER_DIMENSION, {-5, 3}, {-10, 0}},
        Case{ID_DIAMETER_DIMENSION, {-15, 3}, {-15, 0}}, Case{ID_RADIUS_DIMENSION, {6, 4}, {6, 0}},
        Case{ID_RADIUS_DIMENSION, {-6, 4}, {-6, 0}}}) {
    RadialFixture f;
    f.Arc(0, 0, 10, 0, 360);
    f.cmd(c.command);
    f.click(10, 0);
    ASSERT_EQ(f.step(), 2);
    EXPECT_EQ(f.prompt(), 715);
    f.click(c.start.x, c.start.y);
    EXPECT_EQ(f.step(), 3);
    EXPECT_EQ(f.prompt(), 716);
    ExpectPoint(f.MarkAt(0), c.want.x, c.want.y, "end 0");
    ExpectPoint(f.MarkAt(1), 10, 0, "end 1 unchanged");
    // A step back restores the previous end.
    f.back();
    EXPECT_EQ(f.step(), 2);
    // Before the second click, end 0 was the far side of the circle for a diameter and the centre
    // for a radius.
    ExpectPoint(f.MarkAt(0), c.command == ID_DIAMETER_DIMENSION ? -10 : 0, 0, "restored");
    f.end();
  }
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

TEST(RadialDimBuild, RadiusHasNoHeadAtTheCentreDiameterHasBoth) {
  struct Case {
    int radius;
    int kind;
    int headsAtEnd0;
  };
  for (const Case& c : {Case{1, DIM_RADIUS, 0}, Case{0, DIM_DIAMETER, 1}}) {
    RadialFixture f;
    f.opts.nDiameterRadius = c.radius;
    f.opts.bDimAngle = 1;
    f.opts.dimensionAngle = 0;
    f.Arc(0, 0, 10, 0, 360);
    f.cmd(ID_DIAMETER_DIMENSION_AT_ANGLE);
    // This one click builds the dimension. The pick lies at 90 degrees, but the angle option of 0
    // places end 1 at (10,0).
    f.click(0, 10);
    ASSERT_EQ(f.doc.m_Dims.Count(), 1) << c.radius;
    const tagFIGDIM& d = f.doc.m_Dims[0];
    EXPECT_EQ(d.dimKind, c.kind);
    // Zero means no arrowhead; any other value counts as one, whatever its direction.
    EXPECT_EQ(d.arrowDir[0] != 0 ? 1 : 0, c.headsAtEnd0);
    EXPECT_NE(d.arrowDir[1], 0);
    ExpectPoint(d.dimLine.p2, 10, 0, "end 1 at the angle");
    f.back();
    // Stepping back leaves the entry in the list and marks it with a negative state, so index 0
    // can still be read.
    EXPECT_LT(f.doc.m_Dims[0].head.state, 0) << "the build is taken back";
    f.end();
  }
}

TEST(RadialDimBuild, ThroughPointDiameterKeepsTheEndOnTheCircle) {
  RadialFixture f;
  f.Arc(0, 0, 10, 0, 360);
  f.cmd(ID_DIAMETER_DIMENSION);
  f.click(10, 0);
  f.click(-5, 3);  // inside: the start stays on the circle
  f.click(20, 3);  // outside: the end runs on to 20
  f.click(0, 20);  // the value position
  ASSERT_EQ(f.doc.m_Dims.Count(), 1);
  const tagFIGDIM& d = f.doc.m_Dims[0];
  EXPECT_EQ(d.dimKind, DIM_DIAMETER);
  // Taking the smaller and larger x keeps the check independent of the order in which the line's
  // ends are stored.
  const double x0 = std::min(d.dimLine.p1.x, d.dimLine.p2.x);
  const double x1 = std::max(d.dimLine.p1.x, d.dimLine.p2.x);
  EXPECT_NEAR(x0, -10, 1e-6);
  EXPECT_NEAR(x1, 20, 1e-6);
  // After the build the command is back at its first step, ready for another pick.
  EXPECT_EQ(f.step(), 1);
  f.end();
}

}  // namespace
}  // namespace tv
