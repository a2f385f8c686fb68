// Dimensions under the transform engine once the dimension routines are
// plugged in: arrowheads built again at their size, values measured again,
// the value text placed back by its placement code.
#include "cad/annotation/dim_hooks.h"

#include <gtest/gtest.h>

#include <cmath>

#include "cad/annotation/dim_geometry.h"
#include "cad/annotation/dim_settings.h"
#include "cad/commands/transform_annot.h"
#include "cad/commands/transform_engine.h"
#include "cad/engine/pick_list.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "common/geometry/geo_matrix.h"

namespace tv {
namespace {

struct Doc {
  CDrawDoc doc;
  PickLists lists{doc};
  SelectionTransform x{doc, lists};
  tagGEOMATRIX m{};

  Doc() {
    DimConfig() = DimSettings{};
    InstallDimensionXformHooks();
  }
  ~Doc() {
    RemoveDimensionXformHooks();
    DimConfig() = DimSettings{};
  }

  // A uniform scale about the origin, the state as the engine's set-up
  // makes it.
  int Scale(double f) {
    GeoMatrixInit(&m);
    const tagBPOINT origin{0, 0};
    GeoMatrixScale(&origin, f, f, &m);
    XformOp& op = x.Op();
    op = XformOp{};
    op.copies = 1;
    op.matrix = &m;
    op.sx = m.sx;
    op.sy = m.sy;
    op.uniform = true;
    op.sizeChanged = std::fabs(f - 1) >= 0.01;
    lists.ClearPreviousFigures();
    UndoStepGuard step(doc);
    return TransformPickedDims(x);
  }
};

TEST(DimHooks, ScaledDimensionKeepsItsHeadsAndMeasuresAgain) {
  Doc d;
  d.doc.m_dCurScale = 1;
  tagFIGDIM r;
  FigInitDim(&r);
  r.head.state = 1;
  r.dimKind = DIM_LINEAR;
  r.dimLine = {{0, 5}, {10, 5}};
  DimPlaceArrowheadLinear(&r, 0, 3, DIM_ARROW_INSIDE, {0, 5});
  DimPlaceArrowheadLinear(&r, 1, 3, DIM_ARROW_INSIDE, {10, 5});
  r.textKind = DIM_TEXT_COMPOSED;
  FigDimSetStrings("10", nullptr, &r, nullptr);
  FigDimBuildText(&r);
  r.text.format = 1;
  r.text.lineSpacing = -1;
  r.text.pos = {5, 6};
  r.text.vAlign = kAlignBottom;
  DimSetTextPlacement(&r, kDimPlaceInside0, false, 1, 1);
  const int i = d.doc.AppendDim(&r, false);
  d.lists.dims.push_back(d.lists.dims.Make(FIG_DIM, i));

  ASSERT_TRUE(d.Scale(2));
  const tagFIGDIM& s = d.doc.m_Dims[d.doc.m_Dims.Count() - 1];
  // The heads keep their size at their new tips.
  EXPECT_NEAR(s.arrowPos[1].x, 20, 1e-9);
  ASSERT_EQ(s.outlineCount[1], 4);
  EXPECT_NEAR(s.arrowOutline[1][0].x, 20 - 3.75, 1e-9);
  EXPECT_NEAR(s.arrowOutline[1][0].y, 10 - 0.625, 1e-9);
  // The value is measured again; the text keeps its place by the line.
  ASSERT_TRUE(s.text.text);
  EXPECT_EQ(*s.text.text, "20");
  double offset = 0, distance = 0;
  EXPECT_EQ(DimGetTextPlacement(&s, &offset, &distance), kDimPlaceInside0);
  EXPECT_NEAR(offset, 1, 1e-9);
  EXPECT_NEAR(distance, 1, 1e-9);
}

}  // namespace
}  // namespace tv
