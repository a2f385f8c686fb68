// Merging two arcs of one circle: overlapping arcs, arcs that only touch
// (joined on request), arcs of other circles, full circles and unions that
// close the circle.

#include "common/geometry/geo_merge.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Arcs are written as centre x, centre y, radius, start and sweep in degrees, so {0, 0, 10, 45,
// 135} runs from 45 to 180. Rows that expect 0 or 3 carry zeros in start and sweep, which are not
// compared.
struct MergeCase {
  const char* what;
  tagBCIRC a, b;
  int join;
  int result;
  double start, sweep;  // of *out when joined
};

TEST(GeoMergeArcs, Table) {
  const MergeCase cases[] = {
      {"overlapping, later first", {0, 0, 10, 45, 135}, {0, 0, 10, 0, 90}, 0, 1, 0, 180},
      {"overlapping, earlier first", {0, 0, 10, 0, 90}, {0, 0, 10, 45, 135}, 0, 1, 0, 180},
      {"across zero", {0, 0, 10, 340, 30}, {0, 0, 10, 300, 50}, 0, 1, 300, 70},
      {"across zero, other order", {0, 0, 10, 300, 50}, {0, 0, 10, 340, 30}, 0, 1, 300, 70},
      {"b inside a", {0, 0, 10, 0, 180}, {0, 0, 10, 30, 60}, 0, 1, 0, 180},
      {"equal arcs", {5, 5, 3, 10, 20}, {5, 5, 3, 10, 20}, 0, 1, 10, 20},
      {"touching, duplicates only", {0, 0, 10, 90, 90}, {0, 0, 10, 0, 90}, 0, 0, 0, 0},
      {"touching, duplicates only (b after a)", {0, 0, 10, 0, 90}, {0, 0, 10, 90, 90}, 0, 0, 0, 0},
      {"touching, joined", {0, 0, 10, 90, 90}, {0, 0, 10, 0, 90}, 1, 1, 0, 180},
      {"touching, joined (b after a)", {0, 0, 10, 0, 90}, {0, 0, 10, 90, 90}, 1, 1, 0, 180},
      {"apart", {0, 0, 10, 0, 90}, {0, 0, 10, 100, 90}, 1, 0, 0, 0},
      {"other centre", {0, 0, 10, 0, 90}, {0.002, 0, 10, 45, 90}, 1, 0, 0, 0},
      {"centre within 0.001", {0, 0, 10, 0, 90}, {0.0009, 0, 10, 45, 90}, 0, 1, 0, 135},
      {"other radius", {0, 0, 10, 0, 90}, {0, 0, 10.002, 45, 90}, 1, 0, 0, 0},
      {"full circle covers", {0, 0, 10, 0, 360}, {0, 0, 10, 30, 40}, 0, 3, 0, 0},
      {"arc starting on a full circle", {0, 0, 10, 0, 90}, {0, 0, 10, 45, 360}, 0, 1, 0, 360},
      // Together they close the circle: one full circle, nothing lost.
      {"overlap at both ends", {0, 0, 10, 0, 350}, {0, 0, 10, 340, 50}, 0, 1, 0, 360},
      {"two halves joined", {0, 0, 10, 180, 180}, {0, 0, 10, 0, 180}, 1, 1, 180, 360},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.what);
    tagBCIRC out{};
    // The join flag matters for pairs that meet in a single angle: 0..90 and 90..180 give 0
    // without it and one arc with it. The gap from 90 to 100 stays open even with the flag set.
    const int r = GeoMergeArcs(&out, &c.a, &c.b, c.join);
    EXPECT_EQ(r, c.result);
    if (r != GEO_MERGE_JOINED) continue;
    // The joined arc keeps a's centre exactly: with b centred at 0.0009 the result must still be
    // 0, not b's value or a mean.
    EXPECT_DOUBLE_EQ(out.cx, c.a.cx);
    EXPECT_DOUBLE_EQ(out.r, c.a.r);
    // The start is normalised because 300 and -60 are the same direction. The sweep is compared as
    // returned: 0..350 with 340..390 must give 360, neither 390 nor a folded 0.
    EXPECT_NEAR(GeoNormalizeAngle(out.start), c.start, 1e-9);
    EXPECT_NEAR(out.sweep, c.sweep, 1e-9);
  }
}

}  // namespace
