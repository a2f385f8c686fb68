// The spatial index boxes ellipses whose outline is made on demand from
// their parameters, without making the outline.
#include <gtest/gtest.h>

#include <algorithm>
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

// The pre-test of the walks (small stores) passes at every point of the
// outline and fails well outside the ellipse; a record holding its own
// outline always passes.
TEST(EllipseOutline, WalkPreTestPassesAlongTheOutline) {
  for (const Params& p : kCases) {
    tagFIGELLIPSE e = Make(p);
    ASSERT_EQ(SetEllipseOutlineOnDemand(&e), 1);
    for (const tagBPOINT& q : Points(EllipseOutline(e)))
      EXPECT_TRUE(EllipseBoxNear(e, q, 0)) << q.x << " " << q.y;
    const double far = std::abs(p.arc.r) * (1 + std::abs(p.ratio)) * 2 + 1;
    const tagBPOINT away{p.arc.cx + far, p.arc.cy - far};
    EXPECT_FALSE(EllipseBoxNear(e, away, 0));
    EXPECT_TRUE(EllipseBoxNear(e, away, far * 3));
    EllipseHoldOutline(&e);
    EXPECT_TRUE(EllipseBoxNear(e, away, 0));
  }
}

// The index lays its grid out from boxes in single precision and keeps
// them in coarse steps, each widened outward: far from the origin, where
// floats are a unit apart, a line between two of them is still a candidate
// at its own ends and along it, on the built grid and beside it (appended
// after the build); a point a few units away is not; a line appended far
// outside the extent of the build is found too.
TEST(FigIndex, CoarseBoxesHoldTheRecords) {
  struct Case {
    double x0, x1, y;
  };
  const Case cases[] = {
      {1e7 + 0.3, 1e7 + 0.4, 0.35},
      {-1e7 - 0.4, -1e7 - 0.3, -1e7 - 0.6},
      {3e9 + 10, 3e9 + 20, 5e8 + 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x0);
    CDrawDoc d;
    tagBLINE l{{c.x0, c.y}, {c.x1, c.y}};
    const int built = d.AppendLineGeom(&l, 0);
    tv::FigSpatialIndex& fi = tv::FigSpatialIndex::Of(d);
    fi.SetMinCount(1);
    std::vector<int> cand;
    ASSERT_TRUE(fi.Candidates(d, FIG_LINE, l.p1, 0, &cand));
    EXPECT_EQ(cand, std::vector<int>{built});
    // A second line appended after the build is checked beside the grid.
    tagBLINE m{{c.x0, c.y + 0.01}, {c.x1, c.y + 0.01}};
    const int added = d.AppendLineGeom(&m, 0);
    const std::vector<int> both{built, added};
    for (const tagBPOINT& p : {l.p1, l.p2, tagBPOINT{(c.x0 + c.x1) / 2, c.y}, m.p2}) {
      ASSERT_TRUE(fi.Candidates(d, FIG_LINE, p, 0, &cand));
      EXPECT_EQ(cand, both) << p.x << " " << p.y;
    }
    const double away = std::max(8.0, std::abs(c.x1) * 1e-6);
    ASSERT_TRUE(fi.Candidates(d, FIG_LINE, tagBPOINT{c.x1 + away, c.y}, 0, &cand));
    EXPECT_TRUE(cand.empty());
    // A line appended far outside the extent of the build is still found
    // at both its ends and along it.
    const double off = 1e6 + std::abs(c.x1);
    tagBLINE far{{c.x0 - off, c.y - off}, {c.x1 + off, c.y + off}};
    const int beyond = d.AppendLineGeom(&far, 0);
    for (const tagBPOINT& p : {far.p1, far.p2, tagBPOINT{(far.p1.x + far.p2.x) / 2, c.y}}) {
      ASSERT_TRUE(fi.Candidates(d, FIG_LINE, p, 0, &cand));
      EXPECT_NE(std::find(cand.begin(), cand.end(), beyond), cand.end()) << p.x << " " << p.y;
    }
    EXPECT_EQ(1, fi.Builds(FIG_LINE));
  }
}
