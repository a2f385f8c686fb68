/*
 * Checks the geometry of dimension and leader records: arrowheads, value text placement, extension
 * lines, arcs, end points and hit tests. The tests build a small record or shape, call a routine
 * and compare the result with literal coordinates or with numbers derived beside the check. An
 * arrowhead has a stored part (kind, direction, size, tip) and an outline or circles built from
 * it, and several tests check when the second follows the first. Placement tests write a code, an
 * offset and a distance into the text position and read the same three back.
 */
#include "cad/annotation/dim_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cad/engine/dim_settings_data.h"
#include "cad/model/record_ops.h"

namespace tv {
namespace {

constexpr double kEps = 1e-9;

// Googletest makes a new fixture object for each test, so a test may change dims without affecting
// the next one. SetUp builds the user shape from the default settings; a test that changes the
// length and angle mode has to rebuild it again before reading shapes.
class DimGeometry : public ::testing::Test {
 protected:
  void SetUp() override { ArrowRebuildUserShape(dims); }
  DimSettings dims;
};

void ExpectPoint(const tagBPOINT& p, double x, double y, double eps = 1e-9) {
  EXPECT_NEAR(p.x, x, eps);
  EXPECT_NEAR(p.y, y, eps);
}

// Record angles are in degrees while the cmath functions take radians, so expected coordinates go
// through this.
double Rad(double deg) { return deg * 3.14159265358979323846 / 180.0; }

// A horizontal dimension from (x0, 0) to (x1, 0) with extension lines down
// to y = -20 and the value text above.
tagFIGDIM HorizontalDim(double x0, double x1, double angle = 0) {
  tagFIGDIM d;
  FigInitDim(&d);
  const double c = std::cos(Rad(angle)), s = std::sin(Rad(angle));
  // The layout is written as if the line lay on the x axis and is then turned about the origin, so
  // one helper serves tilted lines too. At angle 90 the point (100, 0) becomes (0, 100).
  auto at = [&](double x, double y) { return tagBPOINT{x * c - y * s, x * s + y * c}; };
  d.dimKind = DIM_LINEAR;
  d.textKind = DIM_TEXT_COMPOSED;
  d.dimLine = {at(x0, 0), at(x1, 0)};
  for (int i = 0; i < 2; ++i) {
    const double x = i == 0 ? x0 : x1;
    d.endGiven[i] = d.extShown[i] = 1;
    d.endPoint[i] = at(x, -20);
    // Starts 1 above the end point at y = -20 and runs 2 past the dimension line. Later tests rely
    // on both numbers, for example the end points expected at y = -29 and the overshoot of 2 on a
    // turned line.
    d.extLine[i] = {at(x, -19), at(x, 2)};
  }
  d.text.pos = at((x0 + x1) / 2, 1);
  d.text.hAlign = kAlignCentre;
  d.text.vAlign = kAlignBottom;
  return d;
}

// The arc is centred on the origin with start and sweep in degrees. The text begins 1 outside the
// top of the circle whatever the sweep is, so tests that read a placement set one first.
tagFIGANGDIM Angular(double r, double start, double sweep) {
  tagFIGANGDIM d;
  FigInitDim(&d);
  d.dimKind = DIM_ANGULAR;
  d.textKind = DIM_TEXT_COMPOSED;
  d.dimArc = {0, 0, r, start, sweep};
  d.text.pos = {0, r + 1};
  d.text.hAlign = kAlignCentre;
  d.text.vAlign = kAlignBottom;
  return d;
}

TEST_F(DimGeometry, OpenArrowAtEndZeroInsidePointsOutward) {
  tagBPOINT out[DIM_OUTLINE_MAX]{};
  tagBCIRC circles[2]{};
  // At size 0.5 the barbs lie 3.75 back from the tip and 0.625 to each side. For end 0 and
  // direction 1 the shape is turned by half a turn, which puts the barbs over the line at positive
  // x. The tip is the middle point of the three.
  const int n = ArrowheadBuildShape(2, 0, {0, 0}, 1, 0, 0.5, out, circles, dims);
  ASSERT_EQ(n, 3);
  ExpectPoint(out[0], 3.75, 0.625);
  ExpectPoint(out[1], 0, 0);
  ExpectPoint(out[2], 3.75, -0.625);
}

TEST_F(DimGeometry, ShapeCountsByKind) {
  struct Case {
    int kind, points, circles;
  };
  const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 3, 0}, {3, 4, 0}, {4, 4, 0},  {5, 4, 0},
                        {6, 0, 1}, {7, 0, 1}, {8, 5, 0}, {9, 5, 0}, {10, 2, 0}, {11, 0, 2}};
  for (const Case& c : cases) {
    // Both arrays are zeroed for each kind, because the radius test below counts a circle as
    // written when its radius is above zero.
    tagBPOINT out[DIM_OUTLINE_MAX]{};
    tagBCIRC circles[2]{};
    // The return value counts outline points only. Kinds made of circles return 0 and are
    // recognised by the circles they fill in; kind 0 fills in neither.
    EXPECT_EQ(ArrowheadBuildShape(c.kind, 1, {10, 5}, 1, 30, 0.5, out, circles, dims), c.points)
        << "kind " << c.kind;
    const int filled = (circles[0].r > 0 ? 1 : 0) + (circles[1].r > 0 ? 1 : 0);
    EXPECT_EQ(filled, c.circles) << "kind " << c.kind;
    // These three kinds are a circle centred on the tip itself, with radius 1.25 times the size,
    // here 0.625. Kind 11 also uses circles, but its centres lie off the tip.
    if (c.kind == 1 || c.kind == 6 || c.kind == 7) {
      EXPECT_NEAR(circles[0].r, 1.25 * 0.5, kEps);
      ExpectPoint({circles[0].cx, circles[0].cy}, 10, 5);
    }
  }
}

TEST_F(DimGeometry, WaveArcsTurnWithTheLine) {
  tagBPOINT out[DIM_OUTLINE_MAX]{};
  tagBCIRC c[2]{};
  // The line points straight up from (1, 1), so the first centre lies 3.62 along it and 0.08
  // across. Those lengths and the radius belong to size 2. The start angles turn with the line,
  // and the two arcs start half a turn apart.
  ArrowheadBuildShape(11, 0, {1, 1}, 1, 90, 2, out, c, dims);
  ExpectPoint({c[0].cx, c[0].cy}, 1 + 0.08, 1 + 3.62);
  EXPECT_NEAR(c[0].r, 3.62, kEps);
  EXPECT_NEAR(c[0].start, 181.4, kEps);
  EXPECT_NEAR(c[0].sweep, 87.21, kEps);
  EXPECT_NEAR(c[1].start, 1.4, kEps);
}

TEST_F(DimGeometry, UserShapeUsesLengthAndAngleAtSizeOne) {
  dims.LengthAngleMode = 1;
  // The new mode takes effect in the shapes through this rebuild, so it has to come after the
  // setting is changed.
  ArrowRebuildUserShape(dims);
  // The barb is 3 long and opens 15 degrees to each side of the axis. The x is negative because
  // the unit shape has its tip at the origin and points along positive x.
  const double x = -3 * std::cos(Rad(15)), y = 3 * std::sin(Rad(15));
  for (int kind = 2; kind <= 5; ++kind) {
    const ArrowUnitOutline s = ArrowUnitShape(kind, dims);
    ASSERT_GE(s.count, 3) << kind;
    ExpectPoint(s.points[0], x, -y);
    ExpectPoint(s.points[1], 0, 0);
    ExpectPoint(s.points[2], x, y);
    // In this mode the barb length is already final, so kinds 2 to 5 are built at size 1 whatever
    // size is asked for. Kind 8 is not a user shape and keeps the requested 0.5.
    EXPECT_EQ(ArrowBuildSize(kind, 0.5, dims), 1.0);
  }
  EXPECT_EQ(ArrowBuildSize(8, 0.5, dims), 0.5);
  // Built at end 1 outside (not turned) with the record's size ignored.
  tagFIGDIM d = HorizontalDim(0, 100);
  d.arrowSet[1] = 1;
  d.arrowPos[1] = {100, 0};
  // The returned size is the one used for building, 1.0, not the 0.25 passed in. The call stores
  // the head only; the outline appears after DimUpdateLinearArrowheads.
  EXPECT_EQ(DimSetArrowhead(&d, 1, 1, {100, 0}, 3, 0.25, dims), 1.0);
  DimUpdateLinearArrowheads(&d, dims);
  ASSERT_EQ(d.outlineCount[1], 4);
  ExpectPoint(d.arrowOutline[1][0], 100 + x, -y);
}

TEST_F(DimGeometry, SetArrowheadStoresAndReportsTheBuildSize) {
  tagFIGDIM d = HorizontalDim(0, 100);
  // A made-up count stands for an old outline. Setting the head must drop it, since the points
  // would no longer match the stored kind and size.
  d.outlineCount[0] = 3;
  // A negative size asks for the default from the settings, which is 0.5 here, and that value is
  // stored in the record.
  EXPECT_EQ(DimSetArrowhead(&d, 0, 1, {0, 0}, 2, -1, dims), 0.5);
  EXPECT_EQ(d.arrowSize[0], 0.5);
  EXPECT_EQ(d.outlineCount[0], 0);
  // Direction 0 or kind 0 means no head. Either one returns -1 and clears the stored kind and
  // direction, even though the other arguments are usable.
  EXPECT_EQ(DimSetArrowhead(&d, 0, 0, {0, 0}, 2, 0.7, dims), -1.0);
  EXPECT_EQ(d.arrowKind[0], 0);
  EXPECT_EQ(DimSetArrowhead(&d, 0, 2, {0, 0}, 0, 0.7, dims), -1.0);
  EXPECT_EQ(d.arrowDir[0], 0);
}

TEST_F(DimGeometry, OutsideHeadRunsTheLineOnByExtend) {
  tagFIGDIM d = HorizontalDim(0, 100);
  // The tip stays at (0, 0) while the line end moves 10 beyond it to x = -10. From here on dimLine
  // no longer gives the measured end, but arrowPos does.
  DimPlaceArrowheadLinear(&d, 0, 2, DIM_ARROW_OUTSIDE, {0, 0}, dims);
  ExpectPoint(d.arrowPos[0], 0, 0);
  ExpectPoint(d.dimLine.p1, -10, 0);
  ASSERT_EQ(d.outlineCount[0], 3);
  // Pointing inward: the wings lie beyond the tip.
  ExpectPoint(d.arrowOutline[0][0], -3.75, -0.625);
  DimPlaceArrowheadLinear(&d, 1, 1, DIM_ARROW_INSIDE, {100, 0}, dims);
  ExpectPoint(d.dimLine.p2, 100, 0);
  EXPECT_NEAR(d.arrowCircles[1][0].r, 0.625, kEps);
}

TEST_F(DimGeometry, AngularOutsideHeadLengthensTheArc) {
  tagFIGANGDIM d = Angular(10, 0, 90);
  DimPlaceArrowheadAngular(&d, 1, 2, DIM_ARROW_OUTSIDE, {0, 10}, dims);
  // The extra run is a length of 10 along the arc, turned into degrees by the length of one
  // degree. At radius 10 one degree is about 0.1745 long, so the sweep grows by about 57.3 to
  // 147.3.
  EXPECT_NEAR(d.dimArc.sweep, 90 + 10 / (10 * 6.283185307 / 360), 1e-9);
  // The overshoot is read back as a length, the same 10, with a looser tolerance than the sweep
  // check. End 0 has no head and its overshoot stays 0.
  EXPECT_NEAR(DimGetArcOvershoot(&d, 1), 10, 1e-6);
  EXPECT_NEAR(DimGetArcOvershoot(&d, 0), 0, kEps);
}

TEST_F(DimGeometry, RebuildWithSizeZeroClearsTheEnd) {
  tagFIGDIM d = HorizontalDim(0, 100);
  DimPlaceArrowheadLinear(&d, 0, 3, 1, {0, 0}, dims);
  ASSERT_EQ(d.outlineCount[0], 4);
  // Size 0 removes the head: the stored kind, direction and size go back to 0 together with the
  // outline. A caller must not expect the old kind to survive for a later resize.
  DimUpdateArrowheadLinear(&d, 0, 3, 1, 0, dims);
  EXPECT_EQ(d.arrowKind[0], 0);
  EXPECT_EQ(d.arrowDir[0], 0);
  EXPECT_EQ(d.arrowSize[0], 0);
  EXPECT_EQ(d.outlineCount[0], 0);
  // Nothing without a stored position.
  DimUpdateArrowheadLinear(&d, 1, 3, 1, 0.5, dims);
  EXPECT_EQ(d.arrowKind[1], 0);
}

TEST_F(DimGeometry, ReaderEntryIgnoresTinySizes) {
  tagFIGDIM d = HorizontalDim(0, 100);
  // The reader entry leaves the record untouched when the size is next to nothing or the direction
  // is 0. Only the third call, with direction 2 and size 0.5, marks the head as set.
  DimSetArrowheadData(3, 1, 0.0005, {5, 5}, 0, &d);
  EXPECT_EQ(d.arrowSet[0], 0);
  DimSetArrowheadData(3, 0, 0.5, {5, 5}, 0, &d);
  EXPECT_EQ(d.arrowSet[0], 0);
  DimSetArrowheadData(3, 2, 0.5, {5, 5}, 0, &d);
  EXPECT_EQ(d.arrowSet[0], 1);
  EXPECT_EQ(d.arrowKind[0], 3);
  ExpectPoint(d.arrowPos[0], 5, 5);
}

TEST_F(DimGeometry, JwKindsMapByTable) {
  const int expected[] = {0, 4, 8, 7, 6, 9, 5, 1, 11, 2, 10, 3};
  // The mapping is a plain lookup and not in order, so each entry is pinned. An index past the
  // end, 12, gives kind 0.
  for (int k = 0; k < 12; ++k) EXPECT_EQ(ArrowKindFromJw(k), expected[k]);
  EXPECT_EQ(ArrowKindFromJw(12), 0);
}

TEST_F(DimGeometry, Readability) {
  struct Case {
    double angle;
    bool readable;
  };
  // Readable angles lie above -90 and below 91. The upper side has a tolerance of almost one
  // degree, so a nearly vertical 90.9 still counts, while exactly -90 does not.
  const Case cases[] = {{0, true},     {90, true},   {90.9, true}, {91, false},   {-89, true},
                        {-89.9, true}, {-90, false}, {180, false}, {-179, false}, {45, true}};
  for (const Case& c : cases) EXPECT_EQ(DimLineReadable(c.angle), c.readable) << c.angle;
}

TEST_F(DimGeometry, InsideNextToEndZeroAlignsByReadability) {
  tagFIGDIM d = HorizontalDim(0, 100, 90.9);
  // Text beside end 0 has to grow along the line away from that end. At 90.9 degrees the text
  // reads in the line's direction and is left-aligned; at 91 it is turned round, so the same
  // growth needs right alignment.
  DimSetTextPlacement(&d, 1, false, 5, 2);
  EXPECT_EQ(d.text.hAlign, kAlignLeft);
  tagFIGDIM e = HorizontalDim(0, 100, 91);
  DimSetTextPlacement(&e, 1, false, 5, 2);
  EXPECT_EQ(e.text.hAlign, kAlignRight);
}

TEST_F(DimGeometry, LinearPlacementRoundTrips) {
  for (double angle : {0.0, 30.0, 90.9, 91.0, 200.0, -60.0}) {
    for (bool flip : {false, true}) {
      for (int code = 0; code <= 4; ++code) {
        tagFIGDIM d = HorizontalDim(0, 100, angle);
        // Code 2 is the centred placement, which has no offset from an end, so 0 is passed and
        // expected there. The angles include both sides of the readability limit, where the
        // alignment changes.
        DimSetTextPlacement(&d, code, flip, code == 2 ? 0 : 7.5, 1.5);
        double offset = -1, distance = -1;
        EXPECT_EQ(DimGetTextPlacement(&d, &offset, &distance), code)
            << angle << " " << flip << " " << code;
        EXPECT_NEAR(offset, code == 2 ? 0 : 7.5, 1e-9);
        // For a linear dimension the distance reads back as positive on either side of the line,
        // also after a flip. The angular version below returns a signed distance instead.
        EXPECT_NEAR(distance, 1.5, 1e-9);
      }
    }
  }
}

TEST_F(DimGeometry, TextStaysOnItsSideAndFlipMirrors) {
  tagFIGDIM d = HorizontalDim(0, 100);
  d.text.pos = {50, -3};
  // Without a flip the distance is measured on the side where the text already is: from y = -3 it
  // goes to -1, not to +1.
  DimSetTextPlacement(&d, 2, false, 0, 1);
  ExpectPoint(d.text.pos, 50, -1);
  d.text.vAlign = kAlignTop;
  // The flip mirrors the position to y = 1 and swaps top for bottom alignment, so the text still
  // grows away from the line.
  DimSetTextPlacement(&d, 2, true, 0, 1);
  ExpectPoint(d.text.pos, 50, 1);
  EXPECT_EQ(d.text.vAlign, kAlignBottom);
  // A middle-aligned text is not flipped.
  d.text.vAlign = kAlignMiddle;
  DimSetTextPlacement(&d, 2, true, 0, 1);
  ExpectPoint(d.text.pos, 50, 1);
}

TEST_F(DimGeometry, CentredOffTheMidpointReadsFree) {
  tagFIGDIM d = HorizontalDim(0, 100);
  d.text.pos = {40, 2};
  double offset = 9, distance = 0;
  // Centred alignment means code 2 only when the text sits at the midpoint, x = 50. At x = 40 the
  // code is -1 for free text, the offset is set to 0 and the distance is still measured.
  EXPECT_EQ(DimGetTextPlacement(&d, &offset, &distance), -1);
  EXPECT_EQ(offset, 0);
  EXPECT_NEAR(distance, 2, kEps);
  // For free text only the distance to the line is applied; the position along the line stays at x
  // = 40.
  DimSetTextPlacement(&d, -1, false, 0, 3);
  ExpectPoint(d.text.pos, 40, 3);
}

TEST_F(DimGeometry, EffectiveEndsPreferArrowPositions) {
  tagFIGDIM d = HorizontalDim(0, 100);
  d.dimLine.p1 = {-10, 0};
  d.arrowSet[0] = 1;
  d.arrowPos[0] = {0, 0};
  tagBPOINT e[2];
  // End 0 has a stored tip, which wins over the line end that runs on to x = -10. End 1 has none,
  // so the line end itself is used.
  DimEffectiveEnds(&d, e);
  ExpectPoint(e[0], 0, 0);
  ExpectPoint(e[1], 100, 0);
}

TEST_F(DimGeometry, AngularPlacementRoundTrips) {
  for (double start : {10.0, 100.0, 200.0, 300.0}) {
    for (bool flip : {false, true}) {
      for (int code = 0; code <= 4; ++code) {
        tagFIGANGDIM d = Angular(20, start, 60);
        DimSetAngularTextPlacement(&d, code, flip, code == 2 ? 0 : 4, 1.5);
        double offset = -1, distance = 0;
        EXPECT_EQ(DimGetAngularTextPlacement(&d, &offset, &distance), code)
            << start << " " << flip << " " << code;
        EXPECT_NEAR(offset, code == 2 ? 0 : 4, 1e-6);
        // A flipped text lies inside the arc and its distance is negative, so the sign carries the
        // side here.
        EXPECT_NEAR(distance, flip ? -1.5 : 1.5, 1e-9);
        const double t = d.text.angle;
        // Text angles in the range from 90 up to 270 would read upside down, so none of the
        // placements may leave one there.
        EXPECT_TRUE(t < 90 || t >= 270) << t;
      }
    }
  }
}

TEST_F(DimGeometry, AngularVerticalAlignmentFollowsTheSide) {
  tagFIGANGDIM d = Angular(10, 0, 90);
  // The middle of the arc is at 45 degrees, so the text lies at radius 10 + 1 in that direction.
  // It is turned to 45 - 90 = -45, stored as 315.
  DimSetAngularTextPlacement(&d, 2, false, 0, 1);
  EXPECT_EQ(d.text.vAlign, kAlignBottom);
  ExpectPoint(d.text.pos, 11 * std::cos(Rad(45)), 11 * std::sin(Rad(45)));
  EXPECT_NEAR(d.text.angle, 315, 1e-6);
  tagFIGANGDIM e = Angular(10, 180, 90);
  DimSetAngularTextPlacement(&e, 2, false, 0, 1);
  // The middle is now 225 degrees, below the centre. The text angle is again 315, but outward is
  // now downward on the page, so the top of the text faces the arc.
  EXPECT_EQ(e.text.vAlign, kAlignTop);
  EXPECT_NEAR(e.text.angle, 315, 1e-6);
}

TEST_F(DimGeometry, ScalingMultipliesSizesAndPlacement) {
  tagFIGDIM d = HorizontalDim(0, 100);
  DimPlaceArrowheadLinear(&d, 0, 3, 1, {0, 0}, dims);
  DimPlaceArrowheadLinear(&d, 1, 3, 1, {100, 0}, dims);
  DimSetTextPlacement(&d, 1, false, 4, 1);
  // The first factor applies to the heads and the second to the text placement: size 0.5 becomes
  // 1, offset 4 becomes 12 and distance 1 becomes 3. The outlines are rebuilt in the same call.
  DimScaleAnnotation(&d, 2, 3, dims);
  EXPECT_EQ(d.arrowSize[0], 1.0);
  EXPECT_EQ(d.arrowSize[1], 1.0);
  ExpectPoint(d.arrowOutline[0][0], 7.5, 1.25);
  double offset = 0, distance = 0;
  EXPECT_EQ(DimGetTextPlacement(&d, &offset, &distance), 1);
  EXPECT_NEAR(offset, 12, kEps);
  EXPECT_NEAR(distance, 3, kEps);
}

TEST_F(DimGeometry, EndPointsAndLineEnds) {
  tagFIGDIM d = HorizontalDim(0, 100);
  // Each end point goes 10 beyond the start of its extension line, away from the dimension line:
  // from y = -19 to -29.
  DimPlaceEndPoints(&d);
  ExpectPoint(d.endPoint[0], 0, -29);
  d.endPoint[1] = {100, -50};
  d.endPoint[0] = {3, 3};
  DimFixEndPoints(&d, 0.001);
  ExpectPoint(d.endPoint[0], 0, -29);  // end 1 on its ray: both re-placed
  d.arrowSet[1] = 1;
  d.arrowPos[1] = {90, 0};
  // The line end is set from the tip, not from its old place: 90 + 5 = 95. A run as small as
  // 0.0005 counts as none, so the end lands on the tip.
  DimSetLineEndFromArrow(&d, 1, 5);
  ExpectPoint(d.dimLine.p2, 95, 0);
  DimSetLineEndFromArrow(&d, 1, 0.0005);
  ExpectPoint(d.dimLine.p2, 90, 0);
}

TEST_F(DimGeometry, ExtensionLineSides) {
  tagFIGDIM d = HorizontalDim(0, 100);
  // The extension line starts below the line at y = -19, which gives 1. With its start moved to y
  // = 5 above, it gives 2, and a hidden extension line gives 0.
  EXPECT_EQ(DimExtLineSide(0, &d), 1);
  d.extLine[1].p1 = {100, 5};
  EXPECT_EQ(DimExtLineSide(1, &d), 2);
  d.extShown[1] = 0;
  EXPECT_EQ(DimExtLineSide(1, &d), 0);
  EXPECT_EQ(DimExtLineSideOfLine(0, &d), 1);
  tagFIGANGDIM a = Angular(10, 0, 90);
  a.extShown[0] = a.extShown[1] = 1;
  // For an arc the two sides are inside and outside the radius: a line from the centre gives 1,
  // and one starting at radius 15 outside the arc of radius 10 gives 2.
  a.extLine[0] = {{0, 0}, {12, 0}};
  a.extLine[1] = {{0, 15}, {0, 20}};
  EXPECT_EQ(DimExtLineSideAngular(0, &a), 1);
  EXPECT_EQ(DimExtLineSideAngular(1, &a), 2);
}

TEST_F(DimGeometry, HitTests) {
  tagFIGDIM d = HorizontalDim(0, 100);
  auto hit = DimHitTestLines({50, 0.001}, 0.01, &d);
  ASSERT_TRUE(hit);
  ExpectPoint(hit->p2, 100, 0);
  hit = DimHitTestLines({100, -10}, 0.01, &d);
  ASSERT_TRUE(hit);
  ExpectPoint(hit->p1, 100, -19);
  EXPECT_FALSE(DimHitTestLines({50, -10}, 0.01, &d));
  tagBLINE line{};
  EXPECT_EQ(DimHitExtLine({0, -5}, 0.01, &d, &line), 0);
  ExpectPoint(line.p1, 0, -19);
  d.extShown[0] = 0;
  EXPECT_EQ(DimHitExtLine({0, -5}, 0.01, &d, &line), -1);
  int calls = 0;
  // The search ends at the first line the callback accepts, so the second extension line is not
  // offered.
  EXPECT_EQ(DimHitExtLines(&d, [&](const tagBLINE&) { return ++calls > 0; }), 1);
  EXPECT_EQ(calls, 1);
}

TEST_F(DimGeometry, MovingOneEndKeepsExtensionLinesSquare) {
  tagFIGDIM d = HorizontalDim(0, 100);
  d.arrowSet[0] = d.arrowSet[1] = 1;
  d.arrowPos[0] = {0, 0};
  d.arrowPos[1] = {100, 0};
  // The second end moved up by 100: the line turns by 45 degrees.
  const double dir = DimMoveLineEnd(
      &d, [](tagBPOINT* p) { p->y += 100; }, 2, dims);
  EXPECT_NEAR(dir, 45, 1e-6);
  ExpectPoint(d.arrowPos[1], 100, 100);
  for (int i = 0; i < 2; ++i) {
    const double ext = GeoLineAngle(&d.extLine[i]);
    // The extension line may point either way along its direction, so the difference is reduced by
    // half turns and only its size, 90, is checked.
    EXPECT_NEAR(std::fabs(std::remainder(ext - dir, 180.0)), 90, 1e-6) << i;
  }
  // The old overshoot of 2 past the tip is kept and now runs square to the 45 degree line,
  // starting from the new tip (100, 100).
  ExpectPoint(d.extLine[1].p2, 100 - 2 * std::sin(Rad(45)), 100 + 2 * std::cos(Rad(45)), 1e-6);
}

TEST_F(DimGeometry, TransformOneEnd) {
  tagFIGDIM d = HorizontalDim(0, 100);
  tagGEOMATRIX m;
  GeoMatrixInit(&m);
  const tagBPOINT v{5, 0};
  GeoMatrixTranslate(&v, &m);
  // Moving end 1 carries its extension line along by 5, while the extension line of end 0 stays
  // where it was.
  DimTransformEnd(&m, &d, 1);
  ExpectPoint(d.dimLine.p2, 105, 0);
  ExpectPoint(d.extLine[1].p1, 105, -19);
  ExpectPoint(d.extLine[0].p1, 0, -19);
}

TEST_F(DimGeometry, ArcHelpers) {
  tagFIGANGDIM d = Angular(10, 350, 30);
  // The length given is that of 5 degrees at radius 10. Extending end 0 moves the start back from
  // 350 to 345 and adds the same 5 to the sweep, so the far end stays put.
  DimExtendArc(&d, 0, 10 * 6.283185307 / 360 * 5);
  EXPECT_NEAR(d.dimArc.start, 345, 1e-9);
  EXPECT_NEAR(d.dimArc.sweep, 35, 1e-9);
  DimExtendArc(&d, 1, 0.0005);
  EXPECT_NEAR(d.dimArc.sweep, 35, 1e-9);
  d.arrowSet[0] = d.arrowSet[1] = 1;
  d.arrowPos[0] = {10, 0};
  d.arrowPos[1] = {0, 10};
  // Start and sweep are taken from the directions of the two tips seen from the centre, 0 and 90
  // degrees, replacing the values set before.
  DimFitArcToArrowheads(&d);
  EXPECT_NEAR(d.dimArc.start, 0, 1e-6);
  EXPECT_NEAR(d.dimArc.sweep, 90, 1e-6);
  d.dimArc.start = -30;
  d.dimArc.sweep = 400;
  // The start is brought into one turn, -30 to 330, and a sweep above a full circle is cut to 360,
  // not reduced to 40.
  DimNormalizeArc(&d);
  EXPECT_NEAR(d.dimArc.start, 330, 1e-9);
  EXPECT_EQ(d.dimArc.sweep, 360);
}

TEST_F(DimGeometry, SetArcGeometryKeepsGapsAndPlacement) {
  tagFIGANGDIM d = Angular(10, 0, 90);
  d.endGiven[0] = d.endGiven[1] = 1;
  d.extShown[0] = d.extShown[1] = 1;
  DimPlaceArrowheadAngular(&d, 0, 3, 1, {10, 0}, dims);
  DimPlaceArrowheadAngular(&d, 1, 3, 1, {0, 10}, dims);
  d.extLine[0] = {{2, 0}, {12, 0}};
  // A line without length is there on purpose: after the change this extension line must be
  // switched off.
  d.extLine[1] = {{0, 10}, {0, 10}};
  DimSetAngularTextPlacement(&d, 2, false, 0, 1);
  // The radius goes from 10 to 20 and the sweep from 90 to 45. The extension line keeps its
  // distances to the arc, so 2 and 12 become 12 and 22, and the heads and the text follow to the
  // new arc.
  DimSetArcGeometry(&d, {0, 0, 20, 0, 45}, dims);
  ExpectPoint(d.arrowPos[0], 20, 0);
  ExpectPoint(d.arrowPos[1], 20 * std::cos(Rad(45)), 20 * std::sin(Rad(45)));
  ExpectPoint(d.extLine[0].p1, 12, 0);
  ExpectPoint(d.extLine[0].p2, 22, 0);
  EXPECT_EQ(d.extShown[1], 0);
  double offset = 0, distance = 0;
  EXPECT_EQ(DimGetAngularTextPlacement(&d, &offset, &distance), 2);
  EXPECT_NEAR(distance, 1, 1e-9);
  EXPECT_EQ(d.outlineCount[1], 4);
}

TEST_F(DimGeometry, EndsToArcCentre) {
  tagFIGANGDIM d = Angular(10, 0, 90);
  d.dimArc.cx = 3;
  d.endGiven[1] = 1;
  // Only an end marked in endGiven moves to the centre; end 0 is not marked and keeps its point.
  DimSetEndsToArcCentre(&d);
  ExpectPoint(d.endPoint[1], 3, 0);
  ExpectPoint(d.endPoint[0], 0, 0);
}

tagFIGLEADER Leader(std::vector<tagBPOINT> v) {
  tagFIGLEADER l;
  LeaderInit(&l);
  // The count is kept apart from the vector and has to be read before v is moved away.
  l.vertexCount = static_cast<std::int32_t>(v.size());
  l.vertices = std::move(v);
  return l;
}

TEST_F(DimGeometry, LeaderHeadLiesAlongTheFirstSegment) {
  tagFIGLEADER l = Leader({{0, 0}, {0, 10}});
  // The tip is the first vertex and the head is turned along the first segment. That points
  // straight up here, so the barb at (3.75, 0.625) on a level line comes to (-0.625, 3.75).
  LeaderSetArrowhead(&l, 2, -1, dims);
  ASSERT_EQ(l.outlineCount, 3);
  ExpectPoint(l.arrowOutline[1], 0, 0);
  ExpectPoint(l.arrowOutline[0], -0.625, 3.75);
  LeaderSetArrowhead(&l, 2, 0.0005, dims);
  EXPECT_EQ(l.arrowKind, 0);
  EXPECT_EQ(l.outlineCount, 0);
}

TEST_F(DimGeometry, LeaderVertexHitAndCopy) {
  tagFIGLEADER l = Leader({{0, 0}, {10, 10}, {20, 10}});
  tagBPOINT p{};
  // The tolerance applies to x and y separately: the point is 0.4 off on both axes, about 0.57
  // away in a straight line, and still hits. An x difference of 0.6 misses.
  EXPECT_EQ(LeaderHitVertex(&l, {10.4, 9.6}, 0.5, &p), 1);
  ExpectPoint(p, 10, 10);
  EXPECT_EQ(LeaderHitVertex(&l, {10.6, 10}, 0.5, &p), 0);
  l.vertexCount = 2;
  // The vector is cut to vertexCount, which is the count that holds when the two differ.
  EXPECT_EQ(LeaderCopyVertices(&l), 1);
  EXPECT_EQ(l.vertices.size(), 2u);
}

TEST_F(DimGeometry, LeaderTextSideAndPlacingBack) {
  tagFIGLEADER l = Leader({{0, 0}, {10, 10}, {30, 10}});
  l.hasText = 1;
  l.text.pos = {12, 10.5};
  l.text.vAlign = kAlignBottom;
  // The side is judged against the last segment, which runs level at y = 10. Bottom-aligned text
  // 0.5 above gives 0, top-aligned text 0.5 below gives 1, and text far away gives -1.
  EXPECT_EQ(LeaderTextSide(&l, dims), 0);
  l.text.vAlign = kAlignTop;
  l.text.pos = {12, 9.5};
  EXPECT_EQ(LeaderTextSide(&l, dims), 1);
  l.text.pos = {12, 30};
  EXPECT_EQ(LeaderTextSide(&l, dims), -1);
  // Placing the text restores both parts of a side, the distance of 0.5 and the vertical
  // alignment, while x stays at 12.
  LeaderPlaceTextOnSide(&l, 0, dims);
  EXPECT_EQ(LeaderTextSide(&l, dims), 0);
  EXPECT_EQ(l.text.vAlign, kAlignBottom);
  ExpectPoint(l.text.pos, 12, 10.5);
}

TEST_F(DimGeometry, RenumberTextFormat) {
  tagFIGDIM d = HorizontalDim(0, 10);
  d.text.format = 3;
  // Only a record that uses the old number is changed: format 3 ignores the renumbering from 2 and
  // follows the one from 3.
  DimRenumberTextFormat(&d, 2, 5);
  EXPECT_EQ(d.text.format, 3);
  DimRenumberTextFormat(&d, 3, 5);
  EXPECT_EQ(d.text.format, 5);
  tagFIGLEADER l = Leader({{0, 0}, {1, 1}});
  l.text.format = 1;
  LeaderRenumberTextFormat(&l, 1, 0);
  EXPECT_EQ(l.text.format, 0);
}

}  // namespace
}  // namespace tv
