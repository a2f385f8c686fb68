// Temporary figures: the five arrays and their adds, the drawing with its
// 1000-line limit, arcs under matrices and unequal factors, the stretch
// preview of the selection and the part placement set-up.

#include <gtest/gtest.h>

#include <cmath>

#include "cad/engine/temp_figures.h"
#include "tests/cad/engine/selection_fixture.h"

namespace tv {
namespace {

using seltest::SelFixture;

// The angle of a device point seen from the centre of a device box,
// counter-clockwise with y up.
double DeviceAngle(const DevRect& box, DevPoint p) {
  const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
  return GeoNormalizeAngle(GeoAtan2Deg(cy - p.y, p.x - cx));
}

TEST(TempFigures, MoreThanAThousandLinesDrawOnlyTheLines) {
  for (int n : {1000, 1001}) {
    SelFixture f;
    TempFigures& T = f.sel.temps;
    for (int i = 0; i < n; ++i) T.AddTempLine({{-50, 0}, {50, 0}});
    T.AddTempArc({0, 0, 20, 0, 90});
    T.AddTempPoint({5, 5});
    T.AddTempDottedLine({{-50, 10}, {50, 10}});
    T.AddTempDottedArc({0, 0, 30, 0, 90});
    f.dev.Clear();
    T.DrawTempFigures(nullptr);
    const bool all = n == 1000;
    EXPECT_EQ(f.dev.Count(DevOp::Line), all ? n + 1 : n) << n;
    EXPECT_EQ(f.dev.Count(DevOp::Arc), all ? 2 : 0) << n;
    EXPECT_EQ(f.dev.Count(DevOp::Ellipse), all ? 1 : 0) << n;
    if (all) {
      // The dotted set goes with a dotted pen, and the pen is solid afterwards.
      int dotted = 0;
      for (const DevCall& c : f.dev.calls) dotted += c.pen.style == PenStyle::Dot ? 1 : 0;
      EXPECT_EQ(dotted, 2);
      EXPECT_EQ(f.dev.pen.style, PenStyle::Solid);
    }
  }
}

TEST(TempFigures, ArcsUnderARotation) {
  SelFixture f;
  TempFigures& T = f.sel.temps;
  T.AddTempArc({0, 0, 50, 0, 90});
  T.AddTempArc({10, 0, 40, 30, 360});
  tagGEOMATRIX m;
  GeoMatrixInit(&m);
  const tagBPOINT o{0, 0};
  GeoMatrixRotate(&o, 90, &m);
  f.dev.Clear();
  T.DrawTempFigures(&m);
  // The arc turns with the matrix: it now runs from 90 to 180 degrees.
  const std::vector<DevCall> arcs = f.dev.Of(DevOp::Arc);
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_NEAR(DeviceAngle(arcs[0].box, arcs[0].points[0]), 90, 2);
  EXPECT_NEAR(DeviceAngle(arcs[0].box, arcs[0].points[1]), 180, 2);
  // The full circle moves its centre to (0, 10) and stays whole.
  const std::vector<DevCall> circles = f.dev.Of(DevOp::Ellipse);
  ASSERT_EQ(circles.size(), 1u);
  const DevPoint c = DcWorldToDevice(&f.dc, 0.0, 10.0);
  EXPECT_NEAR((circles[0].box.left + circles[0].box.right) / 2.0, c.x, 1);
  EXPECT_NEAR((circles[0].box.top + circles[0].box.bottom) / 2.0, c.y, 1);
}

TEST(TempFigures, UnequalFactorsPreviewAnArcAsAnEllipse) {
  SelFixture f;
  TempFigures& T = f.sel.temps;
  T.Xform().xFactor = 2;
  T.Xform().yFactor = 1;
  T.bUniformScale = 0;
  T.AddTempArc({0, 0, 20, 0, 180});
  f.dev.Clear();
  T.DrawTempFigures(nullptr);
  EXPECT_EQ(f.dev.Count(DevOp::Arc), 0);
  EXPECT_GT(f.dev.Count(DevOp::Line), 5);
  EXPECT_TRUE(f.h.doc.m_TempLines.empty());  // the chords were removed again
  EXPECT_EQ(T.ArcCount(), 1);
  // With equal factors it stays an arc, twice the radius.
  T.Xform().yFactor = 2;
  T.bUniformScale = 1;
  f.dev.Clear();
  T.DrawTempFigures(nullptr);
  ASSERT_EQ(f.dev.Count(DevOp::Arc), 1);
  const DevRect box = f.dev.Of(DevOp::Arc)[0].box;
  EXPECT_NEAR(box.right - box.left, 2 * DcWorldToDeviceLength(&f.dc, 40), 2);
}

TEST(TempFigures, StretchPreviewMovesOnlyTheMarkedEnds) {
  struct Case {
    int kind;
    tagBPOINT a, b;  // expected world ends
  } cases[] = {{FIG_LINE, {0, 5}, {10, 5}},
               {FIG_LINE + 1, {0, 5}, {10, 0}},
               {FIG_LINE + 2, {0, 0}, {10, 5}}};
  tagGEOMATRIX m;
  GeoMatrixInit(&m);
  const tagBPOINT v{0, 5};
  GeoMatrixTranslate(&v, &m);
  for (const Case& c : cases) {
    SelFixture f;
    f.L().AddPickedLine(c.kind, f.h.AddLine(0, 0, 10, 0), {{0, 0}, {10, 0}});
    f.dev.Clear();
    f.sel.temps.DrawPickedTransformed(&m);
    const std::vector<DevCall> lines = f.dev.Of(DevOp::Line);
    ASSERT_EQ(lines.size(), 1u) << c.kind;
    EXPECT_EQ(lines[0].points[0], DcWorldToDevice(&f.dc, &c.a)) << c.kind;
    EXPECT_EQ(lines[0].points[1], DcWorldToDevice(&f.dc, &c.b)) << c.kind;
  }
  // A polyline with kind 9 moves its marked vertices only; texts are not drawn.
  SelFixture f;
  const int p = f.h.AddPolyline({{0, 0}, {10, 0}, {20, 0}}, false);
  f.L().AddPickedPolyline(FIG_POLYLINE + 1, p, 0, {});
  f.sel.stretch.Get(FIG_POLYLINE, p, 3)[2] = 1;
  f.L().AddPickedText(f.AddText(0, 0, "A"));
  f.dev.Clear();
  f.sel.temps.DrawPickedTransformed(&m);
  const std::vector<DevCall> lines = f.dev.Of(DevOp::Line);
  ASSERT_EQ(lines.size(), 2u);
  const tagBPOINT moved{20, 5}, kept{10, 0};
  EXPECT_EQ(lines[0].points[1], DcWorldToDevice(&f.dc, &kept));
  EXPECT_EQ(lines[1].points[1], DcWorldToDevice(&f.dc, &moved));
}

TEST(TempFigures, ArcEndStretch) {
  SelFixture f;
  tagGEOMATRIX m;
  GeoMatrixInit(&m);
  const tagBPOINT v{0, 10};
  GeoMatrixTranslate(&v, &m);
  // Quarter arc from (50, 0) to (0, 50); its start moves to (50, 10).
  f.L().AddPickedCircle(FIG_CIRCLE + 1, f.h.AddCircle(0, 0, 50, 0, 90), {0, 0, 50, 0, 90});
  f.dev.Clear();
  f.sel.temps.DrawPickedTransformed(&m);
  const std::vector<DevCall> arcs = f.dev.Of(DevOp::Arc);
  ASSERT_EQ(arcs.size(), 1u);
  const double r = std::hypot(50.0, 10.0);
  EXPECT_NEAR(arcs[0].box.right - arcs[0].box.left, 2 * DcWorldToDeviceLength(&f.dc, r), 2);
  EXPECT_NEAR(DeviceAngle(arcs[0].box, arcs[0].points[0]), GeoAtan2Deg(10, 50), 2);
  EXPECT_NEAR(DeviceAngle(arcs[0].box, arcs[0].points[1]), 90, 2);
}

TEST(TempFigures, CompositeAddsAndPartRecords) {
  SelFixture f;
  TempFigures& T = f.sel.temps;
  CDrawDoc& d = f.h.doc;
  tagPICKFRAME fr;
  fr.frame[0] = {0, 0};
  fr.frame[1] = {4, 0};
  fr.frame[2] = {4, 2};
  fr.frame[3] = {0, 2};
  fr.frame[4] = {0, 0};
  EXPECT_GE(T.AddTempFrameSides(fr), 0);
  ASSERT_EQ(d.m_TempLines.size(), 4u);
  EXPECT_EQ(d.m_TempLines[0].p1.x, 0);  // the last side first: (0,2) -> (0,0)
  EXPECT_EQ(d.m_TempLines[0].p1.y, 2);
  tagFIGDIM dim;
  dim.extShown[0] = 1;
  dim.extShown[1] = 1;
  dim.extLine[0] = {{0, 0}, {0, 5}};
  dim.extLine[1] = {{9, 0}, {9, 5}};
  T.ClearTempFigures();
  T.AddTempDimExtLines(dim);
  ASSERT_EQ(d.m_TempLines.size(), 2u);
  EXPECT_EQ(d.m_TempLines[0].p1.x, 9);
  tagFIGLEADER leader;
  leader.vertexCount = 3;
  leader.vertices = {{0, 0}, {1, 1}, {2, 0}};
  T.ClearTempFigures();
  T.AddTempVertexLines(leader);
  ASSERT_EQ(d.m_TempLines.size(), 2u);
  EXPECT_EQ(d.m_TempLines[0].p2.x, 2);
  // Part-preview records: line type 10 is left out.
  T.ClearTempFigures();
  tagFIGLINE l;
  l.line = {{0, 0}, {1, 0}};
  T.placement.previewLines = {l, l};
  T.placement.previewLines[1].head.lineType = 10;
  tagFIGCIRC c;
  c.circ = {0, 0, 1, 0, 360};
  T.placement.previewArcs = {c};
  tagFIGELLIPSE e;
  e.nPoints = 3;
  e.points = {{0, 0}, {1, 1}, {2, 0}};
  T.placement.previewEllipses = {e};
  T.placement.previewPoints = {{3, 3}};
  T.AddPartRecordsAsTemp(false);
  EXPECT_EQ(T.LineCount(), 1);
  EXPECT_EQ(T.ArcCount(), 1);
  EXPECT_EQ(T.PointCount(), 0);
  T.ClearTempFigures();
  T.AddPartRecordsAsTemp(true);
  EXPECT_EQ(T.LineCount(), 3);
  EXPECT_EQ(T.PointCount(), 1);
}

TEST(TempFigures, PartPlacement) {
  SelFixture f;
  TempFigures& T = f.sel.temps;
  PartPlacement& P = T.placement;
  P.xFactor = 2;
  P.yFactor = 1;
  P.frame1 = {0, 0};
  P.frame2 = {10, 10};
  P.refCode = -1;
  T.SetupPartPlacement();
  EXPECT_DOUBLE_EQ(P.scaleRatio, 1);
  EXPECT_DOUBLE_EQ(P.placementRatio, 0.5);
  EXPECT_TRUE(P.ratioNotOne);
  EXPECT_DOUBLE_EQ(P.width, 20);
  EXPECT_DOUBLE_EQ(P.height, 10);
  EXPECT_DOUBLE_EQ(P.ref.x, 10);
  EXPECT_DOUBLE_EQ(P.ref.y, 5);
  EXPECT_FALSE(P.rotationOn);
  // Anchor 0 (upper left), an offset in the length unit, a placement angle.
  P.refCode = 0;
  P.xOffset = 1;
  P.angleSetting = 90;
  T.SetupPartPlacement();
  EXPECT_NEAR(P.ref.x, -1, 1e-9);
  EXPECT_NEAR(P.ref.y, 10, 1e-9);
  EXPECT_TRUE(P.rotationOn);
  // The reference offset is the anchor's offset from the frame centre, turned by 90.
  EXPECT_NEAR(P.refOffset.x, -5, 1e-9);
  EXPECT_NEAR(P.refOffset.y, -11, 1e-9);
  // A document scale and a part scale that both differ from 1.
  f.h.doc.m_dCurScale = 50;
  P.partScale = 100;
  P.angleSetting = 0;
  T.SetupPartPlacement();
  EXPECT_DOUBLE_EQ(P.scaleRatio, 0.5);
  EXPECT_DOUBLE_EQ(P.fx, 4);
}

TEST(TempFigures, DrawingAsThePartBeingPlaced) {
  SelFixture f;
  TempFigures& T = f.sel.temps;
  PartPlacement& P = T.placement;
  P.frame2 = {10, 10};
  P.refCode = -1;
  P.point = {20, 20};
  T.SetupPartPlacement();
  T.AddTempLine({{5, 5}, {10, 5}});
  T.AddTempArc({0, 0, 0.0001, 0, 90});  // too small once scaled: skipped
  T.AddTempArc({5, 5, 2, 0, 360});
  f.dev.Clear();
  EXPECT_EQ(T.DrawTempFiguresAsPart(), 1);
  const std::vector<DevCall> lines = f.dev.Of(DevOp::Line);
  ASSERT_EQ(lines.size(), 1u);
  const tagBPOINT a{20, 20}, b{25, 20};  // the frame centre goes to the point
  EXPECT_EQ(lines[0].points[0], DcWorldToDevice(&f.dc, &a));
  EXPECT_EQ(lines[0].points[1], DcWorldToDevice(&f.dc, &b));
  EXPECT_EQ(f.dev.Count(DevOp::Ellipse) + f.dev.Count(DevOp::Arc), 1);
  // An arc that cannot be placed stops the drawing with 0.
  T.placePartArc = [](const tagBCIRC&) { return 0; };
  bool scaled = false;
  T.setPartScale = [&](const char* text) { scaled = text == nullptr; };
  EXPECT_EQ(T.DrawTempFiguresAsPartScaled(), 0);
  EXPECT_TRUE(scaled);
}

}  // namespace
}  // namespace tv
