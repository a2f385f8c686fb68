// The rubber figures of the dimension, leader and arrow commands: what each
// command shows for the cursor at its steps, and that the session's drag
// display puts it on the view.

#include "cad/annotation/dim_preview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cad/annotation/angle_dim_commands.h"
#include "cad/annotation/dim_geometry.h"
#include "cad/annotation/leader_commands.h"
#include "cad/annotation/radial_dim_commands.h"
#include "cad/commands/dim_commands.h"
#include "cad/engine/dim_settings_data.h"
#include "cad/engine/drag_display.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/recording_device.h"
#include "cad/session/draw_session.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv {
namespace {

using cmdtest::CommandFixture;

// Checks rubber figures against coordinates worked out by hand. The first tests call the shape
// builders directly; the others bring a command to a step by clicks and ask its preview for a
// cursor position, without the click that would finish the step. Leaders and the arrow line are
// checked through the engine's drag state, and the last test follows a figure to a recording
// device. Where one DimPreview serves for several figures it is cleared in between, so that the
// counts belong to one figure.
constexpr double kTol = 1e-6;

// The direction counts here: p1 must be the first point given. HasLine below accepts either way.
void ExpectLine(const tagBLINE& l, double x1, double y1, double x2, double y2) {
  EXPECT_NEAR(l.p1.x, x1, kTol);
  EXPECT_NEAR(l.p1.y, y1, kTol);
  EXPECT_NEAR(l.p2.x, x2, kTol);
  EXPECT_NEAR(l.p2.y, y2, kTol);
}

// ---- the shapes ---------------------------------------------------------------------------------

TEST(DimPreviewShapes, LinearHeadsSitInsideTheLineByKind) {
  // Each count covers the whole figure with the same kind at both ends. Kind 10 gives 3 lines, the
  // dimension line and one stroke per end; kind 11 gives 4 arcs, two per end; kind 0 leaves the
  // bare line.
  struct Case {
    int kind;
    std::size_t lines, outlines, arcs;
  };
  for (const Case& c : {Case{0, 1, 0, 0}, Case{2, 1, 2, 0}, Case{3, 1, 2, 0}, Case{6, 1, 0, 2},
                        Case{10, 3, 0, 0}, Case{11, 1, 0, 4}}) {
    SCOPED_TRACE(c.kind);
    DimPreview pv;
    DimPreviewAddLinear(&pv, {{0, 0}, {30, 0}}, c.kind, c.kind, DimSettings{});
    ASSERT_EQ(pv.lines.size(), c.lines);
    // The dimension line comes first in the list, before any strokes of the heads.
    ExpectLine(pv.lines[0], 0, 0, 30, 0);
    EXPECT_EQ(pv.outlines.size(), c.outlines);
    EXPECT_EQ(pv.arcs.size(), c.arcs);
    // Open and closed arrows point out of the line: their outlines lie
    // between its ends.
    for (const std::vector<tagBPOINT>& o : pv.outlines)
      for (const tagBPOINT& q : o) {
        EXPECT_GE(q.x, -kTol);
        EXPECT_LE(q.x, 30 + kTol);
      }
  }
}

// The last argument leaves out the line and keeps the heads; with kind 0 at the second end a
// single outline remains. A line only 0.0001 long gives nothing at all, not even heads.
TEST(DimPreviewShapes, HeadsOnlyAndTooShortLines) {
  DimPreview pv;
  DimPreviewAddLinear(&pv, {{0, 0}, {30, 0}}, 2, 0, DimSettings{}, false);
  EXPECT_TRUE(pv.lines.empty());
  EXPECT_EQ(pv.outlines.size(), 1u);
  pv.Clear();
  DimPreviewAddLinear(&pv, {{5, 5}, {5, 5.0001}}, 2, 2, DimSettings{});
  EXPECT_TRUE(pv.Empty());
}

// The arc has its centre at the origin, radius 10, start 0 and sweep 90, so its ends are (10, 0)
// and (0, 10). Point 1 of an outline is the tip and point 0 the end of a stroke, which has to lie
// inside the quadrant.
TEST(DimPreviewShapes, AngularHeadsFollowTheTangents) {
  DimPreview pv;
  DimPreviewAddAngular(&pv, {0, 0, 10, 0, 90}, 2, DimSettings{});
  ASSERT_EQ(pv.arcs.size(), 1u);
  ASSERT_EQ(pv.outlines.size(), 2u);
  // Tips at the arc's ends, the heads inside its quadrant.
  EXPECT_NEAR(pv.outlines[0][1].x, 10, kTol);
  EXPECT_NEAR(pv.outlines[0][1].y, 0, kTol);
  EXPECT_GT(pv.outlines[0][0].y, 0);
  EXPECT_NEAR(pv.outlines[1][1].x, 0, kTol);
  EXPECT_NEAR(pv.outlines[1][1].y, 10, kTol);
  EXPECT_GT(pv.outlines[1][0].x, 0);
}

// ---- the commands -------------------------------------------------------------------------------

struct PreviewFixture : CommandFixture {
  DimCommands& dims = *s.dimCommands;
  AngleDimCommands& angles = *s.angleDimCommands;
  RadialDimCommands& radial = *s.radialDimCommands;
  LeaderCommands& leaders = *s.leaderCommands;
  // A reference into the session's settings, so a change made by a test reaches the next preview
  // without any further call.
  DimSettings& config = h.settings.dim;
  OptionValues savedOptions = opts;

  // The options are saved by the member initializer above, before this body changes two of them.
  // The readSettings hook is cleared so that it can't replace the default settings and options
  // assigned after it.
  PreviewFixture() {
    Route(dims);
    Route(angles);
    Route(radial);
    Route(leaders);
    dims.Hooks().readSettings = nullptr;
    dims.Settings() = DimBuildSettings{};
    dims.Options() = DimLinearOptions{};
    opts.bAngleDimExtLine = 0;
    opts.nAngleDimTarget = 0;
    // Open arrows everywhere: two outline strokes per end.
    for (int& k : config.work.Arrow_Type) k = 2;
  }
  ~PreviewFixture() { opts = savedOptions; }
  // Starts from an empty figure on each call, so an empty result means that the command shows
  // nothing for this cursor.
  DimPreview Dims(double x, double y) {
    DimPreview pv;
    dims.PreviewAt({x, y}, &pv);
    return pv;
  }
};

// The first click fixes the height of the construction line at y = 50. From then on only the
// cursor's x counts: (20, 70) gives a line to (20, 50). After the second click the finished part
// from 0 to 30 stays on show and a new one starts at 30.
TEST(DimPreviewCommands, LineDimensionRunsToTheNextFootOnTheConstructionLine) {
  PreviewFixture f;
  f.Line(0, 0, 0, 100);
  f.Line(30, 0, 30, 100);
  f.cmd(ID_LINE_DIMENSION);
  EXPECT_TRUE(f.Dims(50, 60).Empty());  // nothing picked yet
  f.click(0, 50);
  DimPreview pv = f.Dims(20, 70);
  ASSERT_EQ(pv.lines.size(), 1u);
  ExpectLine(pv.lines[0], 0, 50, 20, 50);
  EXPECT_EQ(pv.outlines.size(), 2u);  // the default kind 2 at both ends
  f.click(30, 50);
  pv = f.Dims(50, 60);
  ASSERT_EQ(pv.lines.size(), 2u);
  ExpectLine(pv.lines[0], 0, 50, 30, 50);
  ExpectLine(pv.lines[1], 30, 50, 50, 50);
  f.end();
}

// The first two clicks give the start of the extension lines (y = 10) and the place of the
// dimension line (y = 80). Once a line is picked, the cursor at (30, 20) sets only the far end;
// the height stays at 80.
TEST(DimPreviewCommands, ExtensionDimensionStandsAtTheDimensionLinePosition) {
  PreviewFixture f;
  f.Line(0, 0, 0, 100);
  f.Line(30, 0, 30, 100);
  f.cmd(ID_LINE_EXTENSION_DIMENSION);
  f.click(-5, 10);  // extension-line start
  DimPreview pv = f.Dims(-5, 80);  // the rubber line to the position
  ASSERT_EQ(pv.lines.size(), 1u);
  ExpectLine(pv.lines[0], -5, 10, -5, 80);
  f.click(-5, 80);  // dimension-line position
  f.click(0, 50);
  pv = f.Dims(30, 20);
  ASSERT_EQ(pv.lines.size(), 1u);
  ExpectLine(pv.lines[0], 0, 80, 30, 80);
  f.end();
}

TEST(DimPreviewCommands, TwoPointDimensionFollowsTheCursor) {
  PreviewFixture f;
  f.cmd(ID_TWO_POINT_DIMENSION);
  EXPECT_TRUE(f.Dims(20, 10).Empty());
  f.click(0, 0);
  DimPreview pv = f.Dims(20, 10);
  ASSERT_EQ(pv.lines.size(), 1u);
  ExpectLine(pv.lines[0], 0, 0, 20, 10);
  // The settings' start kind 0 and end kind 2: one head, at the cursor.
  ASSERT_EQ(pv.outlines.size(), 1u);
  EXPECT_NEAR(pv.outlines[0][1].x, 20, kTol);
  // Switching the line off in the middle of the command takes effect at the next preview: the line
  // goes, the head stays.
  f.dims.Options().dimLineBox = 0;
  pv = f.Dims(20, 10);
  EXPECT_TRUE(pv.lines.empty());
  EXPECT_EQ(pv.outlines.size(), 1u);
  f.end();
}

// Both commands are running before either preview is asked for, so a head shape shared between the
// sessions would show up as equal outlines.
TEST(DimPreviewCommands, EachSessionDrawsTheHeadsOfItsOwnSettings) {
  PreviewFixture a, b;
  b.config.LengthAngleMode = 1;
  b.config.work.ArrowLength = 6;
  b.config.work.ArrowAngle = 15;
  // The user shape is built from the length and the angle, so it has to be rebuilt after they
  // change.
  ArrowRebuildUserShape(b.config);
  for (PreviewFixture* f : {&a, &b}) {
    f->cmd(ID_TWO_POINT_DIMENSION);
    f->click(0, 0);
  }
  const DimPreview pa = a.Dims(20, 0), pb = b.Dims(20, 0);
  ASSERT_EQ(pa.outlines.size(), 1u);
  ASSERT_EQ(pb.outlines.size(), 1u);
  // b's open head is the user shape, 6 long at 15 degrees; a's is not.
  EXPECT_NEAR(pb.outlines[0][0].x, 20 - 6 * std::cos(15 * 3.14159265358979323846 / 180), kTol);
  EXPECT_GT(std::fabs(pa.outlines[0][0].x - pb.outlines[0][0].x), 0.1);
  a.end();
  b.end();
}

TEST(DimPreviewCommands, AngleDimensionArcRunsToTheLineUnderTheCursor) {
  // Small drawings are walked; large ones go through the spatial index.
  for (const int filler : {0, 3000}) {
    PreviewFixture f;
    // The filler lines stand at x = 1000 and beyond, far from the picks, so they change only the
    // size of the drawing.
    for (int i = 0; i < filler; ++i) f.Line(1000 + i, 1000, 1000 + i, 1010);
    f.Line(0, 0, 100, 0);
    f.Line(0, 0, 0, 100);
    f.cmd(ID_ANGLE_DIMENSION);
    DimPreview pv;
    EXPECT_FALSE(f.angles.PreviewAt({0, 20}, &pv));
    // This click picks the first line and also sets the radius: it is 10 from the corner. The
    // cursor at (0, 20) below then chooses the second line but leaves the radius at 10.
    f.click(10, 0);
    EXPECT_FALSE(f.angles.PreviewAt({50, 50}, &pv));  // no line there
    ASSERT_TRUE(f.angles.PreviewAt({0, 20}, &pv));
    ASSERT_EQ(pv.arcs.size(), 1u);
    EXPECT_NEAR(pv.arcs[0].cx, 0, kTol);
    EXPECT_NEAR(pv.arcs[0].cy, 0, kTol);
    EXPECT_NEAR(pv.arcs[0].r, 10, kTol);
    EXPECT_NEAR(pv.arcs[0].start, 0, kTol);
    EXPECT_NEAR(pv.arcs[0].sweep, 90, kTol);
    f.end();
  }
}

// The same two ends allow two arcs, and the way the cursor took decides between them. By (5, 5) it
// is the quarter from 0 to 90; by (5, -5) it is the other three quarters, stored counter-clockwise
// as start 90, sweep 270.
TEST(DimPreviewCommands, AngleByPointsArcTakesTheTrackedSense) {
  struct Case {
    const char* name;
    tagBPOINT firstMove;
    double start, sweep;
  };
  for (const Case& c :
       {Case{"counter-clockwise", {5, 5}, 0, 90}, Case{"clockwise", {5, -5}, 90, 270}}) {
    SCOPED_TRACE(c.name);
    PreviewFixture f;
    f.cmd(ID_ANGLE_DIMENSION_BY_POINTS);
    f.click(0, 0);
    DimPreview pv;
    ASSERT_TRUE(f.angles.PreviewAt({10, 0}, &pv));  // the radial rubber line
    ExpectLine(pv.lines[0], 0, 0, 10, 0);
    f.click(10, 0);
    // Real cursor moves are needed here, since the sense is followed from one move to the next;
    // PreviewAt knows only the last position.
    f.h.move(c.firstMove.x, c.firstMove.y);
    f.h.move(0, 10);
    pv.Clear();
    ASSERT_TRUE(f.angles.PreviewAt({0, 10}, &pv));
    ASSERT_EQ(pv.arcs.size(), 1u);
    EXPECT_NEAR(pv.arcs[0].r, 10, kTol);
    EXPECT_NEAR(pv.arcs[0].start, c.start, kTol);
    EXPECT_NEAR(pv.arcs[0].sweep, c.sweep, kTol);
    f.end();
  }
}

// The lines of a preview that run from a to b (either way).
bool HasLine(const DimPreview& pv, const tagBPOINT& a, const tagBPOINT& b) {
  auto near = [](const tagBPOINT& p, const tagBPOINT& q) {
    return std::fabs(p.x - q.x) < 1e-6 && std::fabs(p.y - q.y) < 1e-6;
  };
  for (const tagBLINE& l : pv.lines)
    if ((near(l.p1, a) && near(l.p2, b)) || (near(l.p1, b) && near(l.p2, a))) return true;
  return false;
}

// Checks the first arc alone. The assertion guards the access to arcs[0], but when it fails it
// leaves only this helper and the test goes on.
void ExpectArc(const DimPreview& pv, const tagBCIRC& want) {
  ASSERT_FALSE(pv.arcs.empty());
  const tagBCIRC& a = pv.arcs[0];
  EXPECT_NEAR(a.cx, want.cx, kTol);
  EXPECT_NEAR(a.cy, want.cy, kTol);
  EXPECT_NEAR(a.r, want.r, kTol);
  EXPECT_NEAR(a.start, want.start, kTol);
  EXPECT_NEAR(a.sweep, want.sweep, kTol);
}

TEST(DimPreviewCommands, AngleWithExtensionLinesFollowsTheSecondLine) {
  // Extension lines end 1 beyond the arc; the fixed lengths put the arc at
  // start 3 + value 2 beyond the lines' extent (100).
  struct Case {
    // Picked: the distances of (20, 20) and (30, 30) from the corner are the square roots of 800
    // and 1800, about 28.28 and 42.43, for the start of the extension lines and the arc. Spaced:
    // 100 + 3 = 103 for the start and 103 + 2 = 105 for the arc.
    const char* name;
    int command;
    std::vector<tagBPOINT> clicks;  // up to the first line
    double r, from;
  };
  for (const Case& c : {Case{"picked",
                             ID_ANGLE_EXTENSION_DIMENSION,
                             {{20, 20}, {30, 30}, {50, 0}},
                             std::sqrt(1800.0),
                             std::sqrt(800.0)},
                        Case{"spaced", ID_ANGLE_EXTENSION_DIMENSION_SPACED, {{50, 0}}, 105, 103}}) {
    SCOPED_TRACE(c.name);
    PreviewFixture f;
    f.config.work.Length[0] = 1;
    f.config.work.Length[1] = 2;
    f.config.work.Length[2] = 3;
    f.Line(0, 0, 100, 0);
    f.Line(0, 0, 0, 100);
    f.cmd(c.command);
    DimPreview pv;
    for (std::size_t k = 0; k < c.clicks.size(); ++k) {
      // Only the picked case gets here, as the spaced one has a single click. The preview has to
      // be asked for between the first and the second click.
      if (k == 1) {
        // The rubber line from the extension start to the arc's place.
        ASSERT_TRUE(f.angles.PreviewAt(c.clicks[1], &pv));
        EXPECT_TRUE(HasLine(pv, c.clicks[0], c.clicks[1]));
        pv.Clear();
      }
      f.click(c.clicks[k].x, c.clicks[k].y);
    }
    EXPECT_FALSE(f.angles.PreviewAt({50, 50}, &pv));  // no line there
    // The cursor finds a line here, but it is the one already picked, which makes no angle with
    // itself.
    EXPECT_FALSE(f.angles.PreviewAt({60, 0}, &pv));  // the first line itself
    ASSERT_TRUE(f.angles.PreviewAt({0, 50}, &pv));
    ExpectArc(pv, {0, 0, c.r, 0, 90});
    EXPECT_EQ(pv.outlines.size(), 2u);
    // Both extension lines go 1 beyond the arc, to 106 in the spaced case.
    EXPECT_TRUE(HasLine(pv, {c.from, 0}, {c.r + 1, 0}));
    EXPECT_TRUE(HasLine(pv, {0, c.from}, {0, c.r + 1}));
    f.end();
  }
}

TEST(DimPreviewCommands, ArcLengthShowsTheArcCircleTheStartAndTheArc) {
  // Picked: the arc goes through (0, 20) and the extension lines start at 30, outside it, so they
  // run inwards and end at 20 - 1 = 19. Spaced, from the circle of radius 10: start 10 + 3 = 13,
  // arc 13 + 2 = 15, end 15 + 1 = 16.
  struct Case {
    const char* name;
    int command;
    double dimR, from, to;
  };
  // Points are clicked away from the circle's snap points.  Extension lines
  // reach 1 past the arc, seen from their start.
  for (const Case& c : {Case{"picked", ID_ARC_LENGTH_DIMENSION, 20, 30, 19},
                        Case{"spaced", ID_ARC_LENGTH_DIMENSION_SPACED, 15, 13, 16}}) {
    SCOPED_TRACE(c.name);
    PreviewFixture f;
    f.config.work.Length[0] = 1;
    f.config.work.Length[1] = 2;
    f.config.work.Length[2] = 3;
    f.Arc(0, 0, 10, 0, 360);
    f.cmd(c.command);
    DimPreview pv;
    EXPECT_FALSE(f.angles.PreviewAt({0, 10}, &pv));
    f.click(10, 0);  // the circle
    // The spaced command takes the start and the arc's place from the lengths, so it goes from the
    // circle straight to the start angle.
    if (c.command == ID_ARC_LENGTH_DIMENSION) {
      EXPECT_FALSE(f.angles.PreviewAt({30, 0}, &pv));
      f.click(30, 0);  // the extension start
      ASSERT_TRUE(f.angles.PreviewAt({0, 20}, &pv));
      EXPECT_TRUE(HasLine(pv, {30, 0}, {0, 20}));
      // No angle is chosen yet, so the whole circle is shown at the cursor's distance from the
      // centre.
      ExpectArc(pv, {0, 0, 20, 0, 360});
      pv.Clear();
      f.click(0, 20);  // the dimension arc's place
    }
    ASSERT_TRUE(f.angles.PreviewAt({45, 0}, &pv));  // the start's radial line
    ASSERT_EQ(pv.lines.size(), 1u);
    // The cursor gives only the direction: it stands at 45, but the radial line ends on the
    // dimension arc.
    ExpectLine(pv.lines[0], 0, 0, c.dimR, 0);
    pv.Clear();
    f.click(45, 0);
    ASSERT_TRUE(f.angles.PreviewAt({0, 45}, &pv));
    ExpectArc(pv, {0, 0, c.dimR, 0, 90});
    EXPECT_EQ(pv.outlines.size(), 2u);
    EXPECT_TRUE(HasLine(pv, {c.from, 0}, {c.to, 0}));
    EXPECT_TRUE(HasLine(pv, {0, c.from}, {0, c.to}));
    f.end();
  }
}

TEST(DimPreviewCommands, RadialAtTheAngleStandsOnTheCircleUnderTheCursor) {
  struct Case {
    int command;
    tagBLINE line;
    std::size_t heads;
  };
  // The point at 30 degrees on the circle of radius 10: x is about 8.66 and y is 5.
  const double x = 10 * std::cos(30 * 3.14159265358979323846 / 180), y = 5;
  for (const Case& c : {Case{ID_RADIUS_DIMENSION_AT_ANGLE, {{0, 0}, {x, y}}, 1},
                        Case{ID_DIAMETER_DIMENSION_AT_ANGLE, {{-x, -y}, {x, y}}, 2}}) {
    SCOPED_TRACE(c.command);
    PreviewFixture f;
    f.opts.dimensionAngle = 30;
    // With the fixed angle switched on, the cursor only chooses the circle. It touches it at the
    // bottom, yet the line stands at 30 degrees.
    f.opts.bDimAngle = 1;
    f.Arc(0, 0, 10, 0, 360);
    f.cmd(c.command);
    DimPreview pv;
    EXPECT_FALSE(f.radial.PreviewAt({50, 50}, &pv));  // no circle there
    ASSERT_TRUE(f.radial.PreviewAt({0, -10}, &pv));
    ASSERT_EQ(pv.lines.size(), 1u);
    ExpectLine(pv.lines[0], c.line.p1.x, c.line.p1.y, c.line.p2.x, c.line.p2.y);
    EXPECT_EQ(pv.outlines.size(), c.heads);
    f.end();
  }
}

// The line lies on the diameter through the clicked point (10, 0), so the cursor's y is ignored. A
// diameter's free end follows the cursor outside the circle, to -20, but stops on the circle at
// -10 when the cursor is inside. A radius's end follows it inside as well, to 5.
TEST(DimPreviewCommands, RadialLineMovesItsEndOutsideTheCircle) {
  struct Case {
    int command;
    tagBPOINT cursor;
    tagBLINE line;
    std::size_t heads;
  };
  for (const Case& c : {Case{ID_DIAMETER_DIMENSION, {-20, 3}, {{-20, 0}, {10, 0}}, 2},
                        Case{ID_DIAMETER_DIMENSION, {-5, 3}, {{-10, 0}, {10, 0}}, 2},
                        Case{ID_RADIUS_DIMENSION, {5, 3}, {{5, 0}, {10, 0}}, 1}}) {
    PreviewFixture f;
    f.Arc(0, 0, 10, 0, 360);
    f.cmd(c.command);
    f.click(10, 0);
    DimPreview pv;
    ASSERT_TRUE(f.radial.PreviewAt(c.cursor, &pv));
    ASSERT_EQ(pv.lines.size(), 1u);
    ExpectLine(pv.lines[0], c.line.p1.x, c.line.p1.y, c.line.p2.x, c.line.p2.y);
    EXPECT_EQ(pv.outlines.size(), c.heads);
    f.end();
  }
}

// Before the first click all three commands share drag mode 11; the click then sets the mode of
// the command and makes its point the base of the drag.
TEST(DimPreviewCommands, LeadersDragFromTheirLastVertexInTheLeaderForm) {
  struct Case {
    int command;
    int mode;
    double balloonRadius;
  };
  for (const Case& c :
       {Case{ID_LEADER, 29, 0}, Case{ID_BALLOON, 30, 7}, Case{ID_LEADER_CONTINUOUS, 14, 0}}) {
    SCOPED_TRACE(c.command);
    PreviewFixture f;
    f.config.LR = 1;
    f.config.LengthX_L = 4;
    f.config.Balloon = 7;
    f.config.ContinuousLeader = 0;
    f.cmd(c.command);
    EXPECT_EQ(f.engine.State().dragMode, 11);
    f.click(30, 40);
    EXPECT_EQ(f.engine.State().dragMode, c.mode);
    EXPECT_NEAR(f.engine.State().dragBasePoint.x, 30, kTol);
    EXPECT_NEAR(f.engine.State().dragBasePoint.y, 40, kTol);
    const DragConstraintInputs& in = f.engine.State().dragConstraints;
    EXPECT_NEAR(in.balloonRadius, c.balloonRadius, kTol);
    // The last length of 4 from the settings applies to the leader and the balloon; the continuous
    // leader has to report 0 although the same setting is in force.
    EXPECT_NEAR(in.leaderLastLength, c.command == ID_LEADER_CONTINUOUS ? 0 : 4, kTol);
    EXPECT_EQ(in.leaderLastDirection, 1);
    f.end();
  }
}

// The arrow line drags in mode 14, as the continuous leader does, with the clicked start as the
// base point.
TEST(DimPreviewCommands, ArrowLineRubberBandStartsAtItsStart) {
  PreviewFixture f;
  f.opts.nArrowTarget = 0;
  f.cmd(ID_ARROW_LINE);
  f.click(6, 8);
  EXPECT_EQ(f.engine.State().dragMode, 14);
  EXPECT_NEAR(f.engine.State().dragBasePoint.x, 6, kTol);
  EXPECT_NEAR(f.engine.State().dragBasePoint.y, 8, kTol);
  f.end();
}

// ---- on the view ---------------------------------------------------------------------------------

TEST(DimPreviewCommands, TheSessionsDragDisplayDrawsTheRubberFigure) {
  // Declared before the context and the device, so the session is destroyed after them. That is
  // why they have to be detached from its drag display at the end.
  PreviewFixture f;
  DrawContext dc;
  DcInit(&dc, nullptr, 1.0);
  DcSetDeviceRect(&dc, 0, 0, 400, 300);
  DcSetWorldWindow(&dc, 0, 0, 400, 300);
  DcFitWindowWithMargin(&dc, nullptr);
  RecordingDevice target{400, 300};
  DragDisplay& drag = f.s.drag;
  drag.SetContext(&dc);
  drag.SetDevice(&target);
  drag.settings.plainCursor = true;  // no cross-hair among the strokes
  f.cmd(ID_TWO_POINT_DIMENSION);
  f.click(100, 100);
  // The device points come from the context's own conversion, not from figures by hand, since
  // fitting the window with a margin may change the scale.
  const DevPoint at = DcWorldToDevice(&dc, 200, 150);
  drag.UpdateDragPreview(at.x, at.y);
  const DevPoint from = DcWorldToDevice(&dc, 100, 100);
  bool dimLine = false;
  // The figure is looked for in the display's own recording, as one stroke running from the
  // clicked point to the cursor.
  for (const DevCall& call : drag.Recording().calls)
    if (call.op == DevOp::Line && call.points.size() == 2 && call.points[0].x == from.x &&
        call.points[0].y == from.y && call.points[1].x == at.x && call.points[1].y == at.y)
      dimLine = true;
  EXPECT_TRUE(dimLine);
  // The end's head: its two strokes besides the line.
  EXPECT_GE(drag.Recording().Of(DevOp::Line).size() + drag.Recording().Of(DevOp::Polyline).size(),
            3u);
  // Erase first, while the context and the device are still attached. Then detach both before the
  // context is freed, so that the session keeps no pointer to either.
  drag.EraseDragDisplay();
  drag.SetContext(nullptr);
  drag.SetDevice(nullptr);
  f.end();
  DcFree(&dc);
  DcDestroy(&dc);
}

}  // namespace
}  // namespace tv
