// Hatch lines across an outline: the frame's coordinates, the span of an
// outline across the lines and the crossings of one line, vertices and
// edges along the line included.

#include "common/geometry/geo_hatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The closed outline through the points.
std::vector<tagBLINE> HatchTestOutline(const std::vector<tagBPOINT>& pts) {
  std::vector<tagBLINE> edges;
  for (std::size_t i = 0; i < pts.size(); ++i) edges.push_back({pts[i], pts[(i + 1) % pts.size()]});
  return edges;
}

TEST(GeoHatch, FrameMeasuresAlongAndAcrossTheLines) {
  const double r = std::sqrt(0.5);
  const GeoHatchFrame f{{1, 2}, r, r};  // lines at 45 degrees through (1, 2)
  const tagBPOINT p{3, 2};
  EXPECT_NEAR(f.U(p), 2 * r, 1e-12);
  EXPECT_NEAR(f.V(p), -2 * r, 1e-12);
  const tagBPOINT back = f.At(f.U(p), f.V(p));
  EXPECT_NEAR(back.x, 3, 1e-12);
  EXPECT_NEAR(back.y, 2, 1e-12);
}

TEST(GeoHatch, SpanOfAnOutlineAndOfNothing) {
  const GeoHatchFrame f{{0, 0}, 1, 0};
  double lo = 0, hi = 0;
  GeoHatchSpan(f, HatchTestOutline({{0, -1}, {4, 3}, {2, 5}}), &lo, &hi);
  EXPECT_EQ(lo, -1);
  EXPECT_EQ(hi, 5);
  GeoHatchSpan(f, {}, &lo, &hi);
  EXPECT_EQ(lo, 1e300);
  EXPECT_EQ(hi, -1e300);
}

TEST(GeoHatch, CrossingsOfOneLine) {
  const GeoHatchFrame f{{0, 0}, 1, 0};  // horizontal lines, v = y
  // A square with a notch: its top edge lies along y = 4, the notch's
  // bottom vertex touches y = 2.
  const auto notched = HatchTestOutline({{0, 0}, {10, 0}, {10, 4}, {6, 4}, {5, 2}, {4, 4}, {0, 4}});
  const struct {
    const char* what;
    double v;
    std::vector<double> us;
  } cases[] = {
      {"through the middle", 1, {0, 10}},
      {"along the bottom edge", 0, {0, 10}},
      {"through the notch's vertex", 2, {0, 5, 5, 10}},
      {"through the notch", 3, {0, 4.5, 5.5, 10}},
      {"along the top edges", 4, {}},
      {"outside", 5, {}},
  };
  std::vector<double> us{99};  // cleared first
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GeoHatchCrossings(f, notched, c.v, &us);
    ASSERT_EQ(us.size(), c.us.size());
    for (std::size_t i = 0; i < us.size(); ++i) EXPECT_NEAR(us[i], c.us[i], 1e-12);
  }
}

}  // namespace
