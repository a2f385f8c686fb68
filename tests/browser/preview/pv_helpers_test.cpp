/*
 * Checks the preview's geometry and lookup helpers against values worked out by hand. The first
 * tests turn arcs into polylines, scale a circle and box a text through an otherwise empty PvDoc.
 * The later ones work out arrow outlines for dimensions and leaders, and AddDim then turns a
 * finished dimension into plain lines and polylines.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "browser/preview/pv_doc.h"
#include "browser/preview/pv_marks.h"

namespace lm {
namespace {

TEST(PvHelpers, FullEllipseOfRadius100Has180Segments) {
  PvDoc doc;
  PvArcEnd a;
  a.r = 100;
  a.start = 0;
  a.end = 360;
  doc.AddEllipsePolyline(a, 0.5, 30);
  ASSERT_EQ(doc.polys.size(), 1u);
  const auto& pts = doc.polys[0].points;
  // 180 segments are steps of 2 degrees; the closing point repeats the first, which makes 181.
  EXPECT_EQ(pts.size(), 181u);
  EXPECT_NEAR(pts.front().x, pts.back().x, 1e-6);
  EXPECT_NEAR(pts.front().y, pts.back().y, 1e-6);
}

TEST(PvHelpers, TinyEllipseAddsNothingAndSmallOnesGet20Segments) {
  PvDoc doc;
  PvArcEnd a;
  a.r = 0.001;
  a.end = 360;
  doc.AddEllipsePolyline(a, 0.5, 0);
  EXPECT_TRUE(doc.polys.empty());
  a.r = 1;
  doc.AddEllipsePolyline(a, 0.5, 0);
  ASSERT_EQ(doc.polys.size(), 1u);
  EXPECT_EQ(doc.polys[0].points.size(), 21u);
}

TEST(PvHelpers, ArcThroughZeroRunsCounterClockwise) {
  PvDoc doc;
  PvArcEnd a;
  a.r = 10;
  a.start = 350;
  a.end = 10;
  doc.AddEllipsePolyline(a, 0.5, 0);
  ASSERT_EQ(doc.polys.size(), 1u);
  // From 350 to 10 degrees x stays at or above 10 * cos(10) = 9.85. An arc run the long way round
  // would pass x = -10.
  for (const auto& p : doc.polys[0].points) EXPECT_GT(p.x, 9.0);
}

TEST(PvHelpers, ScalingACircleGivesAnEllipse) {
  PvDoc doc;
  PvEllipse e{0, 0, 1, 0, 360, 1, 0};
  EXPECT_EQ(doc.ScaleEllipse(&e, 2, 1, 0, 1), 1);
  EXPECT_NEAR(e.r, 2, 1e-9);
  EXPECT_NEAR(e.ratio, 0.5, 1e-9);
  // An ellipse turned by 180 degrees is the same ellipse, so tilts of 0 and 180 both pass.
  EXPECT_NEAR(std::fmod(e.tilt, 180.0), 0, 1e-9);
}

TEST(PvHelpers, TextBoxes) {
  PvDoc doc;
  PvTextFmt f;
  f.width = 3;
  f.height = 4;
  f.spacing = 0.5;
  doc.textFmts.push_back(f);
  PvText t;
  t.text = "ab";
  t.hAlign = kPvLeft;
  t.vAlign = kPvBottom;
  tagBPOINT box[5];
  doc.GetTextBox(t, box);
  // Corners run counter-clockwise from the bottom left, and the fifth closes the box. Two
  // single-byte letters take 3.5, one width plus one spacing.
  const double want[5][2] = {{0, 0}, {3.5, 0}, {3.5, 4}, {0, 4}, {0, 0}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(box[i].x, want[i][0], 1e-9) << i;
    EXPECT_NEAR(box[i].y, want[i][1], 1e-9) << i;
  }
  // Two lines, spacing 2, height 5: 12 high.
  doc.textFmts[0].height = 5;
  t.text = "a\r\nb";
  t.lineSpacing = 2;
  doc.GetTextBox(t, box);
  EXPECT_NEAR(box[2].y - box[1].y, 12, 1e-9);
}

TEST(PvHelpers, LineTypesAndAttachments) {
  const struct {
    int style;
    bool aux;
    int want;
  } rows[] = {{0, false, 0}, {1, false, 0}, {8, false, 7}, {9, true, 1}, {10, false, -1},
              {12, false, 0}, {16, false, 5}, {17, false, 7}, {19, false, 3}, {20, false, -1}};
  for (const auto& r : rows) EXPECT_EQ(JwLineTypeToPreview(r.style, r.aux), r.want) << r.style;
  // Codes 0, 4 and 8 are the diagonal of a 3 by 3 grid.
  EXPECT_EQ(PvAttachHAlign(0), kPvLeft);
  EXPECT_EQ(PvAttachVAlign(0), kPvTop);
  EXPECT_EQ(PvAttachHAlign(4), kPvCentre);
  EXPECT_EQ(PvAttachVAlign(4), kPvMiddle);
  EXPECT_EQ(PvAttachHAlign(8), kPvRight);
  EXPECT_EQ(PvAttachVAlign(8), kPvBottom);
}

TEST(PvMarks, LinearDimensionOutlines) {
  PvDim d;
  d.line = {{0, 0}, {100, 0}};
  for (int e = 0; e < 2; ++e) {
    d.termEnabled[e] = 1;
    d.termKind[e] = 3;
    d.termCode[e] = 1;
    d.termSize[e] = 1;
  }
  d.termPos[0] = {0, 0};
  d.termPos[1] = {100, 0};
  PvDimTerminators(&d);
  // Each arrow has its tip on the line's end and its base 7.5 inside, 2.5 wide. The fourth point
  // repeats the first.
  const double end0[4][2] = {{7.5, 1.25}, {0, 0}, {7.5, -1.25}, {7.5, 1.25}};
  const double end1[4][2] = {{92.5, -1.25}, {100, 0}, {92.5, 1.25}, {92.5, -1.25}};
  ASSERT_EQ(d.outlineCount[0], 4);
  ASSERT_EQ(d.outlineCount[1], 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(d.outline[0][i].x, end0[i][0], 1e-9);
    EXPECT_NEAR(d.outline[0][i].y, end0[i][1], 1e-9);
    EXPECT_NEAR(d.outline[1][i].x, end1[i][0], 1e-9);
    EXPECT_NEAR(d.outline[1][i].y, end1[i][1], 1e-9);
  }
  PvDoc doc;
  AddDim(doc, d);
  EXPECT_EQ(doc.lines.size(), 1u);
  EXPECT_EQ(doc.polys.size(), 2u);
}

TEST(PvMarks, SizesAndShapes) {
  PvDim d;
  // A negative size is not used as given: -3 comes back as 0.5.
  EXPECT_EQ(PvSetTerminator(&d, 0, 3, 1, {0, 0}, -3), 0.5);
  EXPECT_EQ(PvSetTerminator(&d, 0, 8, 1, {0, 0}, 1), -1);  // no squares on dimensions
  tagBPOINT out[5];
  tagBCIRC arcs[2];
  // Kind 11 has no polygon, so the point count is 0 and the shape comes back in the two arcs.
  EXPECT_EQ(PvTerminatorOutline(0, 11, 1, {0, 0}, 0, 2, out, arcs), 0);
  EXPECT_NEAR(arcs[0].r, 3.62, 1e-9);
  EXPECT_NEAR(arcs[1].r, 3.62, 1e-9);
  PvLeader l;
  l.vertices = {{0, 0}, {10, 0}};
  l.termKind = 8;
  l.termSize = 1;
  PvLeaderTerminator(&l);
  EXPECT_EQ(l.outlineCount, 5);
}

}  // namespace
}  // namespace lm
