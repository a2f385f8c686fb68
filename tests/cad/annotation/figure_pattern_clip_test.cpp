// Cutting figure-pattern circles and arcs at a hatch outline.
#include "cad/annotation/figure_pattern_clip.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using tv::ArcPiece;
using tv::HatchEngine;

// The rectangle (0,0)-(100,60), or the same with a notch in its top edge
// whose apex is (50,40).
void BuildOutline(HatchEngine& engine, bool notch) {
  // An ASSERT in a helper like this leaves only the helper, so the test that called it runs on
  // after a failure here.
  if (!notch) {
    ASSERT_TRUE(engine.BuildRectHatchOutline({0, 0}, {100, 60}));
    return;
  }
  // The first point is repeated at the end to close the outline. The notch goes down from (55, 60)
  // to the apex and back up to (45, 60).
  const double pts[][2] = {{0, 0},   {100, 0}, {100, 60}, {55, 60},
                           {50, 40}, {45, 60}, {0, 60},   {0, 0}};
  std::vector<tagHATCHEDGE> els;
  for (const auto& p : pts) {
    tagHATCHEDGE h{};
    h.state = 1;
    h.kind = 0;
    h.edge = 1;
    h.x = p[0];
    h.y = p[1];
    els.push_back(h);
  }
  ASSERT_GT(engine.BuildHatchOutline(els.data(), static_cast<int>(els.size()), 0), 0);
  // An outline built from vertices or arcs needs its region buffers allocated before clipping; the
  // tests do this after the last edge is in.
  ASSERT_TRUE(engine.AllocHatchRegionBuffers());
}

// The circle is given as centre, radius, start and sweep, but a piece is a pair of start and end
// angles in degrees. Wanted is 1 for the parts inside the outline and 0 for those outside, and an
// empty list means nothing is left.
struct ClipCase {
  const char* what;
  bool notch;
  tagBCIRC circ;
  int wanted;
  std::vector<ArcPiece> pieces;
};

TEST(FigurePatternClip, CirclesAndArcsAgainstTheOutline) {
  // An end angle may exceed 360 so that a piece through angle 0 stays in one part: the right half
  // of a circle on the left edge runs from 270 to 450. Touching an edge does not split a circle.
  // In the notch case the apex (50, 40) meets the arc at 90 degrees, and the two halves are joined
  // again.
  const ClipCase cases[] = {
      {"full circle wholly inside", false, {50, 30, 10, 0, 360}, 1, {{0, 360}}},
      {"full circle wholly outside", false, {200, 200, 10, 0, 360}, 1, {}},
      {"crossing the left edge keeps the right half", false, {0, 30, 10, 0, 360}, 1, {{270, 450}}},
      {"crossing the left edge, outside wanted", false, {0, 30, 10, 0, 360}, 0, {{90, 270}}},
      {"around the lower-left corner", false, {0, 0, 10, 0, 360}, 1, {{0, 90}}},
      {"touching the bottom edge from inside", false, {50, 10, 10, 0, 360}, 1, {{0, 360}}},
      {"touching the bottom edge from outside", false, {50, -10, 10, 0, 360}, 1, {}},
      {"arc inside", false, {50, 30, 10, 0, 90}, 1, {{0, 90}}},
      {"arc crossing the left edge", false, {0, 30, 10, 0, 180}, 1, {{0, 90}}},
      {"arc touched at the notch apex is merged", true, {50, 30, 10, 0, 180}, 1, {{0, 180}}},
  };
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(c.what);
    HatchEngine engine;
    BuildOutline(engine, c.notch);
    std::vector<ArcPiece> got;
    const int n = tv::ClipCircleToOutline(engine, c.circ, c.wanted, &got);
    // The count is checked first and ends the test on a mismatch, because the loop reads the
    // expected pieces by the same index.
    ASSERT_EQ(n, static_cast<int>(c.pieces.size()));
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].first, c.pieces[i].first, 1e-6);
      EXPECT_NEAR(got[i].second, c.pieces[i].second, 1e-6);
    }
  }
}

// The outline of `pts` (closed back to the first), as vertices.
void BuildPolygon(HatchEngine& engine, const std::vector<tagBPOINT>& pts) {
  std::vector<tagHATCHEDGE> els;
  // Runs one step past the last point and wraps round, so the first vertex is added again to close
  // the outline; seven points give eight entries.
  for (std::size_t i = 0; i <= pts.size(); ++i) {
    tagHATCHEDGE h{};
    h.state = 1;
    h.kind = 0;
    h.edge = 1;
    h.x = pts[i % pts.size()].x;
    h.y = pts[i % pts.size()].y;
    els.push_back(h);
  }
  ASSERT_GT(engine.BuildHatchOutline(els.data(), static_cast<int>(els.size()), 0), 0);
  ASSERT_TRUE(engine.AllocHatchRegionBuffers());
}

TEST(FigurePatternClip, PiecesOnTheOutlineTouchesAndTheWrap) {
  struct Case {
    const char* what;
    int outline;  // 0 the rectangle (0,0)-(100,60), 1 the circle (50,30) r 20,
                  // 2 the notched rectangle listed from the notch's apex
    tagBCIRC circ;
    int wanted;
    // Decides only for pieces that lie on the outline itself, which count as inside or outside.
    // They are kept when that choice agrees with wanted, so the same circle can come back whole or
    // not at all.
    int onOutline;
    std::vector<ArcPiece> pieces;
  };
  const int in = tv::kOnOutlineInside, out = tv::kOnOutlineOutside;
  // The radius 72.111 is the distance from (40, 20) to the corner (100, 60), the root of 60 * 60 +
  // 40 * 40. The other corners are nearer, so the circle surrounds the rectangle and meets it at
  // that one point. In the last case the apex (50, 40) is touched at 90 degrees and the bottom
  // edge cuts at 0 and 180.
  const Case cases[] = {
      {"the outline's own circle, kept with the inside", 1, {50, 30, 20, 0, 360}, 1, in, {{0, 360}}},
      {"the outline's own circle, kept with the outside", 1, {50, 30, 20, 0, 360}, 0, out,
       {{0, 360}}},
      {"the outline's own circle is not outside when on counts as inside", 1,
       {50, 30, 20, 0, 360}, 0, in, {}},
      {"an arc on the outline, outside wanted, on counts as outside", 1, {50, 30, 20, 10, 80}, 0,
       out, {{10, 90}}},
      {"an arc on the outline, inside wanted, on counts as outside", 1, {50, 30, 20, 10, 80}, 1,
       out, {}},
      {"a circle round the outline touching one corner is outside", 0, {40, 20, 72.11102550927978, 0, 360},
       1, in, {}},
      {"the same, outside wanted, is kept whole", 0, {40, 20, 72.11102550927978, 0, 360}, 0, out,
       {{0, 360}}},
      {"a piece through the touched apex is one piece", 2, {50, 0, 40, 0, 360}, 1, in, {{0, 180}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HatchEngine engine;
    if (c.outline == 0) {
      ASSERT_TRUE(engine.BuildRectHatchOutline({0, 0}, {100, 60}));
    } else if (c.outline == 1) {
      engine.AddOutlineArc({50, 30, 20, 0, 360});
      ASSERT_TRUE(engine.AllocHatchRegionBuffers());
    } else {
      // Listing the outline from the apex makes it both the first and the last vertex, so the
      // touch has to be recognised across the closing point as well.
      BuildPolygon(engine, {{50, 40}, {45, 60}, {0, 60}, {0, 0}, {100, 0}, {100, 60}, {55, 60}});
    }
    std::vector<ArcPiece> got;
    const int n = tv::ClipCircleToOutline(engine, c.circ, c.wanted, &got, c.onOutline);
    ASSERT_EQ(n, static_cast<int>(c.pieces.size()));
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].first, c.pieces[i].first, 1e-6);
      EXPECT_NEAR(got[i].second, c.pieces[i].second, 1e-6);
    }
  }
}

TEST(FigurePatternClip, LargerMagnitude) {
  struct Case {
    double a, b, result, magnitude;
  };
  // The result keeps its sign and only the magnitude is made positive. On a tie the second
  // argument wins: -5 and 5 give 5, while 3 and -3 give -3.
  const Case cases[] = {{-5, 5, 5, 5}, {0, 10, 10, 10}, {-12, 10, -12, 12}, {3, -3, -3, 3}};
  for (const Case& c : cases) {
    double mag = -1;
    EXPECT_EQ(tv::LargerMagnitude(c.a, c.b, &mag), c.result);
    EXPECT_EQ(mag, c.magnitude);
  }
}

}  // namespace
