// Dimensions under the transform engine once the dimension routines are
// plugged in: arrowheads built again at their size, values measured again,
// the value text placed back by its placement code.
#include "cad/annotation/dim_hooks.h"

#include <gtest/gtest.h>

#include <cmath>

#include "cad/annotation/dim_geometry.h"
#include "cad/commands/transform_annot.h"
#include "cad/commands/transform_engine.h"
#include "cad/engine/dim_settings_data.h"
#include "cad/engine/pick_list.h"
#include "cad/formats/native_format.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "common/geometry/geo_matrix.h"

namespace tv {
namespace {

struct Doc {
  CDrawDoc doc;
  PickLists lists{doc};
  DimSettings dims;
  SelectionTransform x{doc, lists, dims};
  tagGEOMATRIX m{};

  Doc() { InstallDimensionXformHooks(); }
  ~Doc() { RemoveDimensionXformHooks(); }

  // A uniform scale about the origin, the state as the engine's set-up
  // makes it.
  int Scale(double f) {
    GeoMatrixInit(&m);
    const tagBPOINT origin{0, 0};
    GeoMatrixScale(&origin, f, f, &m);
    return Run(std::fabs(f - 1) >= 0.01);
  }
  int Move(double dx, double dy) {
    GeoMatrixInit(&m);
    const tagBPOINT v{dx, dy};
    GeoMatrixTranslate(&v, &m);
    return Run(false);
  }
  int Run(bool sizeChanged) {
    XformOp& op = x.Op();
    op = XformOp{};
    op.copies = 1;
    op.matrix = &m;
    op.sx = m.sx;
    op.sy = m.sy;
    op.uniform = true;
    op.sizeChanged = sizeChanged;
    lists.ClearPreviousFigures();
    UndoStepGuard step(doc);
    return TransformPickedDims(x);
  }
};

// A horizontal dimension from (0, 5) to (10, 5) measuring 10, heads inside
// at both ends, extension lines down to y = 1, the value beside end 0.
int AddDim(Doc& d) {
  d.doc.m_dCurScale = 1;
  tagFIGDIM r;
  FigInitDim(&r);
  r.head.state = 1;
  r.dimKind = DIM_LINEAR;
  r.dimLine = {{0, 5}, {10, 5}};
  DimPlaceArrowheadLinear(&r, 0, 3, DIM_ARROW_INSIDE, {0, 5}, d.dims);
  DimPlaceArrowheadLinear(&r, 1, 3, DIM_ARROW_INSIDE, {10, 5}, d.dims);
  r.textKind = DIM_TEXT_COMPOSED;
  FigDimSetStrings("10", nullptr, &r, nullptr);
  FigDimBuildText(&r);
  r.text.format = 1;
  r.text.lineSpacing = -1;
  r.text.pos = {5, 6};
  r.text.vAlign = kAlignBottom;
  DimSetTextPlacement(&r, kDimPlaceInside0, false, 1, 1);
  for (int e = 0; e < 2; ++e) {
    r.endGiven[e] = r.extShown[e] = 1;
    r.endPoint[e] = {e * 10.0, 0};
    r.extLine[e] = {{e * 10.0, 1}, {e * 10.0, 7}};
  }
  const int i = d.doc.AppendDim(&r, false);
  d.lists.dims.push_back(d.lists.dims.Make(FIG_DIM, i));
  return i;
}

TEST(DimHooks, ScaledDimensionKeepsItsHeadsAndMeasuresAgain) {
  Doc d;
  AddDim(d);
  ASSERT_TRUE(d.Scale(2));
  const tagFIGDIM& s = d.doc.m_Dims[d.doc.m_Dims.Count() - 1];
  // The heads keep their size at their new tips.
  EXPECT_NEAR(s.arrowPos[1].x, 20, 1e-9);
  ASSERT_EQ(s.outlineCount[1], 4);
  EXPECT_NEAR(s.arrowOutline[1][0].x, 20 - 3.75, 1e-9);
  EXPECT_NEAR(s.arrowOutline[1][0].y, 10 - 0.625, 1e-9);
  // The value is measured again; the text keeps its place by the line.
  ASSERT_TRUE(s.text.text);
  EXPECT_EQ(s.text.text.view(), "20");
  double offset = 0, distance = 0;
  EXPECT_EQ(DimGetTextPlacement(&s, &offset, &distance), kDimPlaceInside0);
  EXPECT_NEAR(offset, 1, 1e-9);
  EXPECT_NEAR(distance, 1, 1e-9);
}

TEST(DimHooks, StretchedEndTurnsTheLineAndKeepsTheExtensionLinesSquare) {
  Doc d;
  AddDim(d);
  d.lists.dims[0].kind = FIG_DIM + 2;  // the second end alone
  ASSERT_TRUE(d.Move(0, 10));
  const tagFIGDIM& s = d.doc.m_Dims[d.doc.m_Dims.Count() - 1];
  EXPECT_NEAR(s.dimLine.p2.x, 10, 1e-9);
  EXPECT_NEAR(s.dimLine.p2.y, 15, 1e-9);
  EXPECT_NEAR(s.dimLine.p1.y, 5, 1e-9);
  const double line = GeoLineAngle(&s.dimLine);
  for (int e = 0; e < 2; ++e)
    EXPECT_NEAR(std::fabs(std::remainder(GeoLineAngle(&s.extLine[e]) - line, 180.0)), 90, 1e-6)
        << e;
  ASSERT_TRUE(s.text.text);
  EXPECT_EQ(s.text.text.view(), "14");  // 10 x 1.414, no decimals
  EXPECT_NEAR(s.text.angle, 45, 1e-6);
  double offset = 0, distance = 0;
  EXPECT_EQ(DimGetTextPlacement(&s, &offset, &distance), kDimPlaceInside0);
  EXPECT_NEAR(offset, 1, 1e-6);
  EXPECT_NEAR(distance, 1, 1e-6);
}

TEST(DimHooks, TheReaderBuildsTheArrowheadsOfWhatItReads) {
  Doc d;
  tagFIGDIM r;
  FigInitDim(&r);
  r.dimLine = {{0, 0}, {10, 0}};
  DimSetArrowheadData(5, DIM_ARROW_INSIDE, 0.5, {10, 0}, 1, &r);
  NativeIo io;
  ASSERT_TRUE(io.hooks.updateDimArrowheads);
  io.hooks.updateDimArrowheads(d.doc, io.dim, &r);
  EXPECT_EQ(r.outlineCount[1], 4);
  RemoveDimensionXformHooks();
  EXPECT_FALSE(NativeIo{}.hooks.updateDimArrowheads);
}

}  // namespace
}  // namespace tv
