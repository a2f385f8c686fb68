// Outlines of line-symbol solids: arcs from centres, clipping of scan
// lines, the inside test and the point lists of elliptic arcs.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cad/engine/recording_device.h"
#include "optbrowser/core/symbol_solid.h"

namespace orvix {
namespace {

TEST(SolidOutline, ArcFromCentreAndOrientedLines) {
  tagBCIRC a;
  OptArcFromCentre(1, {1, 0}, {0, 0}, {0, 1}, &a);
  EXPECT_DOUBLE_EQ(a.r, 1);
  EXPECT_NEAR(a.start, 0, 1e-6);
  EXPECT_NEAR(a.sweep, 90, 1e-6);
  OptArcFromCentre(2, {1, 0}, {0, 0}, {0, 1}, &a);  // from the next one round
  EXPECT_NEAR(a.start, 90, 1e-6);
  EXPECT_NEAR(a.sweep, 270, 1e-6);
  OptArcFromCentre(1, {1, 0}, {0, 0}, {1, 0.0005}, &a);
  EXPECT_EQ(a.start, 0);
  EXPECT_EQ(a.sweep, 360);

  tagBLINE l{{5, 0}, {1, 1}};
  OptOrientLine(&l);
  EXPECT_EQ(l.p1.x, 1);
  l = {{0, 5}, {1, 1}};  // steeper: by y
  OptOrientLine(&l);
  EXPECT_EQ(l.p1.y, 1);
}

TEST(SolidOutline, OutlinesOfCircleShapes) {
  SolidOutline s;
  const tagBCIRC quarter{0, 0, 2, 0, 90};
  ASSERT_EQ(s.BuildArcFillOutline(quarter, 0), 1);
  ASSERT_EQ(s.Vertices().size(), 5u);
  tagBPOINT lo, hi;
  EXPECT_EQ(s.BuildOutlineElements(&lo, &hi), 3);  // line, arc, line
  EXPECT_EQ(s.Elements()[1].kind, 1);
  EXPECT_NEAR(hi.x, 2, 1e-9);
  EXPECT_NEAR(hi.y, 2, 1e-9);
  s.Clear();
  ASSERT_EQ(s.BuildArcFillOutline(tagBCIRC{0, 0, 2, 0, 360}, 3), 1);
  EXPECT_EQ(s.BuildOutlineElements(&lo, &hi), 1);  // the whole disc
  EXPECT_EQ(s.Arcs()[0].sweep, 360);
  s.Clear();
  ASSERT_EQ(s.BuildRingSectorOutline(tagBCIRC{0, 0, 2, 0, 360}, 1), 1);
  EXPECT_EQ(s.BuildOutlineElements(&lo, &hi), 4);
  EXPECT_EQ(s.PointInOutline({0, 0}), 0);
  EXPECT_EQ(s.PointInOutline({0, 1.5}), 1);
  EXPECT_EQ(s.PointInOutline({0, -1.5}), 1);
  EXPECT_EQ(s.PointInOutline({0, 2}), 2);  // on the outer circle
  EXPECT_EQ(s.PointInOutline({0, 3}), 0);
  s.Clear();
  // Tangent corner of a quarter: the tangents meet at (2, 2).
  ASSERT_EQ(s.BuildArcFillOutline(quarter, -1), 1);
  ASSERT_EQ(s.Vertices().size(), 5u);
  EXPECT_NEAR(s.Vertices()[3].pt.x, 2, 1e-9);
  EXPECT_NEAR(s.Vertices()[3].pt.y, 2, 1e-9);
  // A full list refuses more vertices.
  s.Clear();
  for (int i = 0; i < SolidOutline::kMaxVertices; ++i) ASSERT_GE(s.AddSolidPoint({0, 0}, 0), 0);
  EXPECT_EQ(s.AddSolidPoint({0, 0}, 0), -1);
  EXPECT_EQ(s.BuildArcFillOutline(quarter, 0), -1);
}

TEST(SolidOutline, ScanLineThroughAVertexUsesTheMidpoints) {
  SolidOutline s;
  // A notch from the top down to (0, 0).
  for (const tagBPOINT& v :
       std::vector<tagBPOINT>{{-4, -2}, {4, -2}, {4, 2}, {0, 0}, {-4, 2}, {-4, -2}})
    s.AddSolidPoint(v, 0);
  tagBPOINT lo, hi;
  ASSERT_EQ(s.BuildOutlineElements(&lo, &hi), 5);
  std::vector<tagBPOINT> out;
  const int last = s.ClipLineToOutline({{-20, 0}, {20, 0}}, &out);
  ASSERT_EQ(last, 1);
  EXPECT_NEAR(out[0].x, -4, 1e-9);
  EXPECT_NEAR(out[1].x, 4, 1e-9);
  // Above the vertex: two pieces on either side of the notch.
  ASSERT_EQ(s.ClipLineToOutline({{-20, 1}, {20, 1}}, &out), 3);
  EXPECT_NEAR(out[1].x, -2, 1e-9);
  EXPECT_NEAR(out[2].x, 2, 1e-9);
  // Outside: nothing.
  EXPECT_EQ(s.ClipLineToOutline({{-20, 5}, {20, 5}}, &out), 0);
}

TEST(SolidOutline, EllipticArcChordCounts) {
  const double k = 6.283185307;
  const struct {
    double length;
    std::size_t chords;
  } cases[] = {{10, 20}, {1000, 180}, {100, 50}, {102, 50}};
  for (const auto& c : cases) {
    SolidOutline s;
    tagBPOINT corner;
    const tagBPOINT r = s.AddEllipticArcPoints(&corner, {{0, 0}, c.length / k, 0, 360}, 1, 0);
    EXPECT_EQ(s.Points().size(), c.chords + 1) << c.length;
    EXPECT_EQ(r.x, 0);  // a whole ellipse has no corner
    EXPECT_EQ(r.y, 0);
  }
  // A quarter flattened by a half and turned by 90 degrees: from (0, 2) to
  // (-1, 0); the corner of the end tangents at (-1, 2).
  SolidOutline s;
  tagBPOINT corner;
  s.AddEllipticArcPoints(&corner, {{0, 0}, 2, 0, 90}, 0.5, 90);
  ASSERT_GE(s.Points().size(), 21u);
  EXPECT_NEAR(s.Points().front().x, 0, 1e-9);
  EXPECT_NEAR(s.Points().front().y, 2, 1e-9);
  EXPECT_NEAR(s.Points().back().x, -1, 1e-9);
  EXPECT_NEAR(s.Points().back().y, 0, 1e-9);
  EXPECT_NEAR(corner.x, -1, 1e-9);
  EXPECT_NEAR(corner.y, 2, 1e-9);
  // A second arc runs backward and closes the ring.
  const std::size_t first = s.Points().size();
  s.AddEllipticArcPoints(&corner, {{0, 0}, 1, 0, 90}, 0.5, 90);
  EXPECT_GT(s.Points().size(), first + 2);
  EXPECT_NEAR(s.Points()[first].x, -0.5, 1e-9);  // the inner end first
  EXPECT_NEAR(s.Points().back().x, s.Points().front().x, 1e-12);
  EXPECT_NEAR(s.Points().back().y, s.Points().front().y, 1e-12);
}

TEST(SolidOutline, InnerCurveRunsBackward) {
  SolidOutline s;
  tagBPOINT corner;
  s.AddEllipticArcPoints(&corner, {{0, 0}, 4, 0, 90}, 1, 0);
  const std::size_t n = s.Points().size();
  s.OffsetPointList({0, 0}, 1);
  ASSERT_EQ(s.Points().size(), 2 * n + 1);
  EXPECT_NEAR(s.Points()[n].x, 0, 1e-9);  // the moved last point
  EXPECT_NEAR(s.Points()[n].y, 3, 1e-9);
  EXPECT_NEAR(s.Points()[2 * n - 1].x, 3, 1e-9);
  EXPECT_NEAR(s.Points()[2 * n].x, 4, 1e-9);  // closed back to the start
}

TEST(SolidOutline, ScanLinesStopAtTheCellHeight) {
  tv::RecordingDevice dev(400, 300);
  lm::PreviewContext pc;
  pc.Init(nullptr, 1);
  pc.SetWorldWindow({{0, 0}, {100, 100}});
  pc.SetDeviceRect(0, 0, 100, 100);
  pc.FitWindow();
  pc.PushDC(&dev);
  pc.SetCopyMode();
  SolidOutline s;
  s.SetRayLength(1000);
  // Far larger than the window: scan lines only over the visible rows.
  s.BuildArcFillOutline(tagBCIRC{50, 50, 5000, 0, 360}, 0);
  s.FillSolid(pc);
  EXPECT_LE(s.LastScanLines(), 100 + 2);
  EXPECT_GE(s.LastScanLines(), 100);
  EXPECT_TRUE(s.Vertices().empty());
  // A step that is not finite draws nothing and stops.
  EXPECT_EQ(s.HatchOutline(pc, {{0, 0}, {1, 0}}, 0, std::nan(""), 10), 1);
  EXPECT_EQ(s.HatchOutline(pc, {{0, 0}, {1, 0}}, 0, 0, 10), 1);
}

}  // namespace
}  // namespace orvix
