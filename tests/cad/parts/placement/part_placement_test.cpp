// The placement arithmetic: scale ratio, factors and flags, rotation, the
// arcs under mirroring and unequal factors, the reference positions.

#include "cad/parts/part_placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "cad/model/ellipse_points.h"
#include "cad/model/record_ops.h"
#include "common/geometry/geo.h"

namespace tv {
namespace {

constexpr double kEps = 1e-9;

// Every test starts from the settings a fresh program has.
class Placement : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPlacementSettings(part);
    part.PartLayerMode = 0;
  }
  void TearDown() override { SetUp(); }

  // The program's part settings the placers of a test read.
  PartSettings part;

  // A placer for factors x, y, rotation angle, ratio 1 (unless given).
  PartPlacer Placer(double x, double y, double angle = 0, double ratio = 1) {
    part.PartXFactor = x;
    part.PartYFactor = y;
    PartPlacer p;
    p.settings = &part;
    p.ratio = ratio;
    p.UpdatePlacementFlags();
    p.SetPlacementRatio(x, y);
    p.SetPlacementAngle(angle);
    return p;
  }
};

tagBPOINT OnCircle(const tagBCIRC& c, double deg) {
  const double a = deg / 57.29577951471995;
  return {c.cx + c.r * std::cos(a), c.cy + c.r * std::sin(a)};
}

void ExpectNear(const tagBPOINT& a, const tagBPOINT& b, double eps = 1e-6) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
}

TEST_F(Placement, ScaleRatioRule) {
  struct Case {
    double docScale, partScale;
    bool changingPaper;
    double ratio;
  } cases[] = {
      {100, 50, false, 2},  // a 1:50 part into a 1:100 drawing
      {1, 50, false, 1},  // a 1:1 drawing never rescales
      {100, 1, false, 1},  // nor does a 1:1 part
      {100, 100, false, 1},  //
      {50, 100, false, 0.5},  //
      {1, 50, true, 1.0 / 50},  // change of paper and scale always does
      {100, 0, false, 1},  // a damaged scale is no scale
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.docScale << " " << c.partScale);
    EXPECT_DOUBLE_EQ(PartScaleRatioFor(c.docScale, c.partScale, c.changingPaper), c.ratio);
  }
}

TEST_F(Placement, PartScaleFromTheFileAndTheHalvedCoordinates) {
  PartPlacer p;
  p.settings = &part;
  p.SetPartScale("50", 100, 1);
  EXPECT_DOUBLE_EQ(p.Scale, 50);
  EXPECT_DOUBLE_EQ(p.ratio, 2);
  p.UpdatePlacementFlags();
  // Paper size kept: half the file's coordinates and lengths.
  ExpectNear(p.MapPartPoint({10, 20}), {5, 10});
  EXPECT_DOUBLE_EQ(p.PartScaleLength(8), 4);
  // A reciprocal scale, and no scale line (the default part scale).
  p.SetPartScale("*2", 100, 1);
  EXPECT_DOUBLE_EQ(p.Scale, 0.5);
  EXPECT_DOUBLE_EQ(p.ratio, 200);
  p.SetPartScale(nullptr, 100, 100);
  EXPECT_DOUBLE_EQ(p.ratio, 1);
  // A 1:50 part into a 1:1 drawing keeps its coordinates.
  p.SetPartScale("50", 1, 1);
  EXPECT_DOUBLE_EQ(p.ratio, 1);
}

TEST_F(Placement, FlagsFromTheFactors) {
  struct Case {
    double x, y;
    bool equal, mirrored, negative, nonUniform;
  } cases[] = {
      {1, 1, true, false, false, false},
      {1.004, 1.0, true, false, false, true},  // equal, but arcs become elliptic
      {1.0009, 1.0, true, false, false, false},
      {1.0, 1.0015, true, false, false, true},
      {1.02, 1.0, false, false, false, true},
      {-1, 1, true, true, true, false},
      {1, -1, true, true, true, false},
      {-1, -1, true, false, true, false},
      {2, 1, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    const PartPlacer p = Placer(c.x, c.y);
    EXPECT_EQ(p.equal, c.equal);
    EXPECT_EQ(p.mirrored, c.mirrored);
    EXPECT_EQ(p.negative, c.negative);
    EXPECT_EQ(p.nonUniform, c.nonUniform);
  }
}

TEST_F(Placement, PointsVectorsAndLengths) {
  PartPlacer p = Placer(2, 3, 90);
  p.origin = {100, 50};
  // Scaled (2, 3), turned by 90, then moved.
  ExpectNear(p.MapPartPoint({1, 1}), {100 - 3, 50 + 2});
  // A vector flips by the signs only, then turns and moves.
  p = Placer(-2, 3, 90);
  p.origin = {100, 50};
  ExpectNear(p.MapPartVector({1, 1}), {100 - 1, 50 - 1});
  EXPECT_DOUBLE_EQ(p.PartScaleLength(5), 10);
  // Angle 0 resets the rotation; 360 is 0.
  p.SetPlacementAngle(360);
  EXPECT_FALSE(p.rotationOn);
  EXPECT_EQ(p.rotCos, 1);
}

TEST_F(Placement, MirroredArcAngles) {
  struct Case {
    double x, y, angle;
    tagBCIRC arc;
    double start;
  } cases[] = {
      {-1, 1, 0, {0, 0, 5, 10, 30}, 140},  // 180 - (start + sweep)
      {1, -1, 0, {0, 0, 5, 10, 30}, 320},  // 360 - (start + sweep)
      {-1, -1, 0, {0, 0, 5, 10, 30}, 190},  // both: turned by 180
      {-1, 1, 90, {0, 0, 5, 10, 30}, 230},  // mirrored first, then turned
      {-1, 1, 0, {0, 0, 5, 10, 360}, 10},  // a full circle is not mirrored
      {1, 1, 350, {0, 0, 5, 20, 30}, 10},  // normalised
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.angle);
    const PartPlacer p = Placer(c.x, c.y, c.angle);
    EXPECT_NEAR(p.PlaceArcStart(c.arc), c.start, kEps);
    const PlacedArc placed = p.PlaceArcGeometry(c.arc);
    EXPECT_FALSE(placed.elliptic);
    EXPECT_NEAR(placed.arc.start, c.start, kEps);
    EXPECT_DOUBLE_EQ(placed.arc.sweep, c.arc.sweep);
  }
}

TEST_F(Placement, UnequalFactorsTurnCirclesIntoEllipses) {
  const PartPlacer p = Placer(2, 1);
  const PlacedArc placed = p.PlaceArcGeometry({0, 0, 10, 0, 360});
  EXPECT_TRUE(placed.elliptic);
  EXPECT_DOUBLE_EQ(placed.ratio, 0.5);
  EXPECT_DOUBLE_EQ(placed.arc.r, 20);
  // 1.004 / 1.0: equal factors, yet the arcs become elliptic arcs.
  const PartPlacer q = Placer(1.004, 1.0);
  EXPECT_TRUE(q.PlaceArcGeometry({0, 0, 10, 0, 90}).elliptic);
  EXPECT_FALSE(Placer(1.0005, 1.0).PlaceArcGeometry({0, 0, 10, 0, 90}).elliptic);
}

// Whatever the placement, the placed arc (or elliptic arc) runs from the
// mapped start point of the file's arc to its mapped end point (exchanged
// when mirrored).
TEST_F(Placement, PlacedArcsKeepTheirEndPoints) {
  struct Case {
    double x, y, angle;
  } cases[] = {{1, 1, 0},   {1, 1, 30},  {2, 1, 0},        {2, 1, 30},   {-1, 1, 0},   {-1, 1, 45},
               {1, -1, 20}, {-2, 1, 70}, {1.5, -0.5, 200}, {-1, -3, 10}, {1.004, 1, 0}};
  const tagBCIRC arc{3, -2, 10, 20, 100};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.angle);
    PartPlacer p = Placer(c.x, c.y, c.angle);
    p.origin = {40, 60};
    tagBPOINT a = p.MapPartPoint(OnCircle(arc, arc.start));
    tagBPOINT b = p.MapPartPoint(OnCircle(arc, arc.start + arc.sweep));
    if (p.mirrored) std::swap(a, b);
    const PlacedArc placed = p.PlaceArcGeometry(arc);
    if (!placed.elliptic) {
      ExpectNear(OnCircle(placed.arc, placed.arc.start), a);
      ExpectNear(OnCircle(placed.arc, placed.arc.start + placed.arc.sweep), b);
      continue;
    }
    tagFIGELLIPSE e;
    FigInitEllipse(&e);
    e.arc = placed.arc;
    e.ratio = placed.ratio;
    e.tilt = placed.tilt;
    ASSERT_EQ(BuildEllipsePoints(&e, 1), 1);
    ExpectNear(e.points.front(), a);
    ExpectNear(e.points.back(), b);
  }
}

TEST_F(Placement, ReferencePositionsUnderTheCursor) {
  const PartNamedPoints extents{-10, 30, -5, 15};  // x -10..30, y -5..15
  const tagBPOINT cursor{200, 100};
  struct Case {
    int position;
    tagBPOINT filePoint;  // what lands on the cursor
  } cases[] = {
      {-1, {0, 0}},  // the base point
      {0, {-10, 15}},  // top left
      {1, {10, 15}},  //
      {2, {30, 15}},  //
      {3, {-10, 5}},  //
      {4, {10, 5}},  // the centre of the extents
      {5, {30, 5}},  //
      {6, {-10, -5}},  //
      {7, {10, -5}},  //
      {8, {30, -5}},  // bottom right
  };
  for (double angle : {0.0, 30.0}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.position << " at " << angle);
      part.PartRefPosition = c.position;
      part.PartXFactor = 1;
      part.PartYFactor = 1;
      PartPlacer p;
      p.settings = &part;
      p.NamedPoints = extents;
      p.PrepareDrag(1, {0, 0}, angle);
      p.origin = p.OriginForCursor(cursor);
      ExpectNear(p.MapPartPoint(c.filePoint), cursor);
    }
  }
  // The offset moves the base point off the cursor by minus the offset.
  part.PartRefPosition = -1;
  PartPlacer p;
  p.settings = &part;
  p.NamedPoints = extents;
  p.PrepareDrag(1, {3, 4}, 0);
  p.origin = p.OriginForCursor(cursor);
  ExpectNear(p.MapPartPoint({0, 0}), {197, 96});
  // Mirrored and scaled: position 0 is the top left corner of what is drawn.
  part.PartRefPosition = 0;
  part.PartXFactor = -2;
  PartPlacer m;
  m.settings = &part;
  m.NamedPoints = extents;
  m.PrepareDrag(1, {0, 0}, 0);
  m.origin = m.OriginForCursor(cursor);
  ExpectNear(m.MapPartPoint({30, 15}), cursor);
  EXPECT_DOUBLE_EQ(m.dragWidth, 80);
  EXPECT_DOUBLE_EQ(m.dragHeight, 20);
}

TEST_F(Placement, SettingsResetAndSavedFactors) {
  part.PartAngle = 30;
  part.PartXFactor = 2;
  part.PartYFactor = -1;
  part.PartRefPosition = 4;
  part.PartScaleTexts = 1;
  part.PartOffsetX = 5;
  part.PartLayerMode = 2;
  PartSavedFactors saved;
  PartSavePlacementFactors(part, 1, saved);
  EXPECT_EQ(part.PartXFactor, 1);
  EXPECT_EQ(part.PartYFactor, 1);
  EXPECT_EQ(part.PartLayerMode, 3);
  PartSavePlacementFactors(part, 0, saved);
  EXPECT_EQ(part.PartXFactor, 2);
  EXPECT_EQ(part.PartYFactor, -1);
  EXPECT_EQ(part.PartLayerMode, 2);
  ResetPlacementSettings(part);
  EXPECT_EQ(part.PartAngle, 0);
  EXPECT_EQ(part.PartXFactor, 1);
  EXPECT_EQ(part.PartYFactor, 1);
  EXPECT_EQ(part.PartRefPosition, -1);
  EXPECT_EQ(part.PartScaleTexts, 0);
  EXPECT_EQ(part.PartOffsetX, 0);
  EXPECT_EQ(part.PartLayerMode, 2);  // left as it was
}

TEST_F(Placement, RememberedPartFile) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "cw_part_exists";
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "Door 900.PT";
  std::ofstream(file) << "data:\n";
  EXPECT_EQ(PartFileKindOf(file.string()), kPartFileText);
  EXPECT_EQ(PartFileKindOf("a.jwk"), kPartFileJwk);
  EXPECT_EQ(PartFileKindOf("a.JWS"), kPartFileJws);
  EXPECT_EQ(PartFileKindOf("a.jww"), -1);
  SetPartFile(part, kPartFileText, file.string());
  EXPECT_EQ(part.PartName, "Door 900");
  EXPECT_TRUE(PartFileExists(part));
  std::filesystem::remove_all(dir);
  EXPECT_FALSE(PartFileExists(part));
  EXPECT_TRUE(part.PartPath.empty());
  EXPECT_TRUE(part.PartName.empty());
}

}  // namespace
}  // namespace tv
