// The spatial index boxes ellipses whose outline is made on demand from
// their parameters, without making the outline.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_points.h"
#include "cad/model/fig_index.h"
#include "cad/model/record_ops.h"

using tv::CDrawDoc;

namespace {

struct Params {
  tagBCIRC arc;
  double ratio;
  double tilt;
};

// Whole ellipses and arcs, tilted, a ratio above 1, large and tiny.
const Params kCases[] = {
    {{0, 0, 100, 0, 360}, 0.5, 0},       {{5, -3, 10, 30, 120}, 0.3, 25},
    {{-7, 8, 40, 300, 100}, 2.5, 170},   {{1e4, -1e4, 5000, 10, 350}, 0.9, 359},
    {{0.5, 0.5, 0.01, 0, 360}, 0.2, 45}, {{3, 4, 20, 90, 360}, 1.0, 90},
};

tagFIGELLIPSE Make(const Params& p) {
  tagFIGELLIPSE e;
  FigInitEllipse(&e);
  e.arc = p.arc;
  e.ratio = p.ratio;
  e.tilt = p.tilt;
  return e;
}

std::vector<tagBPOINT> Points(const EllipseChain& c) { return {c.begin(), c.end()}; }

}  // namespace

// The index boxes an ellipse made on demand without making its outline:
// every point of the outline is within the box, and a point well outside
// the whole ellipse is not.
TEST(EllipseOutline, IndexBoxHoldsTheOutline) {
  for (const Params& p : kCases) {
    CDrawDoc d;
    tagFIGELLIPSE e = Make(p);
    d.FillFigHead(&e.head);
    const int index = d.AppendEllipse(&e, true);
    ASSERT_GE(index, 0);
    tv::FigSpatialIndex& fi = tv::FigSpatialIndex::Of(d);
    fi.SetMinCount(1);
    std::vector<int> cand;
    for (const tagBPOINT& q : Points(EllipseOutline(d.m_Ellipses[index]))) {
      ASSERT_TRUE(fi.Candidates(d, FIG_ELLIPSE, q, 1e-6, &cand));
      EXPECT_EQ(cand, std::vector<int>{index}) << q.x << " " << q.y;
    }
    const double far = std::abs(p.arc.r) * (1 + std::abs(p.ratio)) * 2 + 1;
    ASSERT_TRUE(fi.Candidates(d, FIG_ELLIPSE, {p.arc.cx + far, p.arc.cy + far}, 1e-6, &cand));
    EXPECT_TRUE(cand.empty());
  }
}
