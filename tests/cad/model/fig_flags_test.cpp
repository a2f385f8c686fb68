// The per-point flag arrays of polylines and curves: one pointer each, no
// block while empty, copies independent of their source.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "cad/model/fig_records.h"
#include "cad/model/record_ops.h"

namespace {

std::vector<std::uint8_t> Bytes(const FigFlags& f) { return {f.begin(), f.end()}; }

}  // namespace

static_assert(sizeof(FigFlags) == sizeof(void*));
static_assert(sizeof(tagFIGPOLY) <= 56,
              "a polyline record carries no padding and one flag pointer");

TEST(FigFlags, EmptyHoldsNoBlock) {
  FigFlags f;
  EXPECT_TRUE(f.empty());
  EXPECT_EQ(f.size(), 0u);
  EXPECT_EQ(f.data(), nullptr);
  EXPECT_EQ(f.begin(), f.end());
  f = {};
  EXPECT_TRUE(f.empty());
  f = {1, 0, 1};
  f.resize(0);
  EXPECT_TRUE(f.empty());
  EXPECT_EQ(f.data(), nullptr);
}

TEST(FigFlags, ValuesResizeAndAssign) {
  struct Case {
    std::vector<std::uint8_t> start;
    std::size_t n;
    std::uint8_t fill;
    std::vector<std::uint8_t> want;
  };
  const Case cases[] = {
      {{}, 3, 0, {0, 0, 0}},        {{}, 2, 1, {1, 1}},     {{1, 0, 1}, 2, 7, {1, 0}},
      {{1, 0}, 4, 5, {1, 0, 5, 5}}, {{4, 4}, 2, 9, {4, 4}}, {{4}, 0, 1, {}},
  };
  for (const Case& c : cases) {
    FigFlags f;
    for (std::uint8_t b : c.start) {
      f.resize(f.size() + 1);
      f[f.size() - 1] = b;
    }
    ASSERT_EQ(Bytes(f), c.start);
    f.resize(c.n, c.fill);
    EXPECT_EQ(Bytes(f), c.want) << c.n;
    EXPECT_EQ(f.size(), c.want.size());
  }
  FigFlags g{3, 2, 1};
  g.assign(2, 8);
  EXPECT_EQ(Bytes(g), (std::vector<std::uint8_t>{8, 8}));
  g.clear();
  g.shrink_to_fit();
  EXPECT_TRUE(g.empty());
}

TEST(FigFlags, CopiesAndMovesOwnTheirBytes) {
  FigFlags a{1, 0, 1};
  FigFlags b = a;
  b[0] = 0;
  EXPECT_EQ(a[0], 1);
  EXPECT_FALSE(a == b);
  b = a;
  EXPECT_TRUE(a == b);
  b = b;  // self-assignment keeps the bytes
  EXPECT_EQ(Bytes(b), (std::vector<std::uint8_t>{1, 0, 1}));
  FigFlags c = std::move(b);
  EXPECT_TRUE(b.empty());
  EXPECT_EQ(Bytes(c), Bytes(a));
  a = std::move(c);
  EXPECT_EQ(a.size(), 3u);
  EXPECT_TRUE(FigFlags{} == FigFlags{});
}

TEST(FigFlags, RecordCopiesCarryTheirOwnFlags) {
  tagFIGPOLY p;
  FigInitPolyline(&p);
  p.nPoints = 3;
  p.points = {{0, 0}, {1, 0}, {1, 1}};
  p.firstSegment = 7;
  p.stretchFlags = {1, 0, 1};
  tagFIGPOLY copy = p;
  copy.stretchFlags[1] = 1;
  EXPECT_EQ(p.stretchFlags[1], 0);
  EXPECT_EQ(copy.firstSegment, 7);
  EXPECT_EQ(copy.nPoints, 3);
  FigFreeStretchFlags(&copy);
  EXPECT_TRUE(copy.stretchFlags.empty());
  EXPECT_EQ(p.stretchFlags.size(), 3u);

  tagFIGCURVE cv;
  CurveInitRecord(&cv);
  cv.stretchFlags = {1, 1};
  tagFIGCURVE cc = cv;
  EXPECT_TRUE(cc.stretchFlags == cv.stretchFlags);
}
