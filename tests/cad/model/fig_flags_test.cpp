// The per-point flag arrays of polylines and curves: one pointer each, no
// block while empty, copies independent of their source.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <span>
#include <utility>
#include <vector>

#include "cad/model/fig_records.h"
#include "cad/model/record_ops.h"

namespace {

// Copies the flags into a vector, which gtest can compare and print.
std::vector<std::uint8_t> Bytes(const FigFlags& f) { return {f.begin(), f.end()}; }

}  // namespace

// With room for one pointer, the count of elements has to be kept outside the object, so a record
// pays nothing more for an empty array.
static_assert(sizeof(FigFlags) == sizeof(void*));
static_assert(sizeof(FigPoints) == sizeof(void*));
// A field that takes the record past 40 bytes stops the build here.
static_assert(sizeof(tagFIGPOLY) <= 40,
              "a polyline record carries no padding, one point pointer and one flag pointer");

TEST(FigFlags, EmptyHoldsNoBlock) {
  FigFlags f;
  EXPECT_TRUE(f.empty());
  EXPECT_EQ(f.size(), 0u);
  EXPECT_EQ(f.data(), nullptr);
  EXPECT_EQ(f.begin(), f.end());
  f = {};
  EXPECT_TRUE(f.empty());
  f = {1, 0, 1};
  // Resizing to nothing must release the block, not just set the count to 0, or data() would not
  // be null.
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
  // Growing fills only the new places: {1, 0} to 4 with 5 gives {1, 0, 5, 5}. Shrinking ignores
  // the fill: {1, 0, 1} to 2 with 7 gives {1, 0}.
  const Case cases[] = {
      {{}, 3, 0, {0, 0, 0}},        {{}, 2, 1, {1, 1}},     {{1, 0, 1}, 2, 7, {1, 0}},
      {{1, 0}, 4, 5, {1, 0, 5, 5}}, {{4, 4}, 2, 9, {4, 4}}, {{4}, 0, 1, {}},
  };
  for (const Case& c : cases) {
    FigFlags f;
    for (std::uint8_t b : c.start) {
      // The start value is built one byte at a time, so each growth has to carry over the bytes
      // already there.
      f.resize(f.size() + 1);
      f[f.size() - 1] = b;
    }
    ASSERT_EQ(Bytes(f), c.start);
    f.resize(c.n, c.fill);
    EXPECT_EQ(Bytes(f), c.want) << c.n;
    EXPECT_EQ(f.size(), c.want.size());
  }
  FigFlags g{3, 2, 1};
  // Unlike resize, assign replaces the kept elements too: {3, 2, 1} becomes {8, 8}.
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
  // An assignment that freed its own block before reading the source would lose the bytes here.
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
  // Copying the record must copy the flags and not the pointer; with a shared block this write
  // would show in p.
  copy.stretchFlags[1] = 1;
  EXPECT_EQ(p.stretchFlags[1], 0);
  EXPECT_EQ(copy.firstSegment, 7);
  EXPECT_EQ(copy.nPoints, 3);
  // Freeing the copy's flags must leave the block of p alone.
  FigFreeStretchFlags(&copy);
  EXPECT_TRUE(copy.stretchFlags.empty());
  EXPECT_EQ(p.stretchFlags.size(), 3u);

  tagFIGCURVE cv;
  CurveInitRecord(&cv);
  cv.stretchFlags = {1, 1};
  tagFIGCURVE cc = cv;
  EXPECT_TRUE(cc.stretchFlags == cv.stretchFlags);
}

// ---- point arrays ----------------------------------------------------------------------

namespace {

std::vector<tagBPOINT> Pts(const FigPoints& f) { return {f.begin(), f.end()}; }
// Compares coordinates exactly, with no tolerance, since the arrays only store and move points and
// do no arithmetic on them.
bool Same(const std::vector<tagBPOINT>& a, const std::vector<tagBPOINT>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  return true;
}

}  // namespace

TEST(FigPoints, EmptyHoldsNoBlock) {
  FigPoints f;
  EXPECT_TRUE(f.empty());
  EXPECT_EQ(f.data(), nullptr);
  EXPECT_EQ(f.begin(), f.end());
  f = {{1, 2}};
  // clear gives the block back, where a std::vector would keep its capacity.
  f.clear();
  EXPECT_EQ(f.data(), nullptr);
  f = std::vector<tagBPOINT>{};
  EXPECT_EQ(f.data(), nullptr);
  FigPoints g{{1, 1}, {2, 2}};
  g.erase(g.begin(), g.end());
  g.shrink_to_fit();
  EXPECT_EQ(g.data(), nullptr);
}

// Random edits applied to a point array and to a vector give the same
// points every step.
TEST(FigPoints, EditsMatchAVector) {
  // The fixed seed makes a failing step repeatable.
  std::mt19937 rng(7);
  FigPoints f;
  std::vector<tagBPOINT> v;
  for (int step = 0; step < 4000; ++step) {
    const tagBPOINT p{static_cast<double>(step), -static_cast<double>(step) / 3};
    // at runs from 0 to the size inclusive, so an insert can also land at the end. Erasing needs
    // an existing element, hence the check in case 2.
    const std::size_t at = v.empty() ? 0 : rng() % (v.size() + 1);
    switch (rng() % 9) {
      case 0:
        f.push_back(p);
        v.push_back(p);
        break;
      case 1:
        f.insert(f.begin() + at, p);
        v.insert(v.begin() + static_cast<std::ptrdiff_t>(at), p);
        break;
      case 2:
        if (at < v.size()) {
          f.erase(f.begin() + at);
          v.erase(v.begin() + static_cast<std::ptrdiff_t>(at));
        }
        break;
      case 3: {
        // From 0 to 11 points, so the array is cut, emptied and grown, with p in the new places.
        const std::size_t n = rng() % 12;
        f.resize(n, p);
        v.resize(n, p);
        break;
      }
      case 4:
        f.insert(f.begin() + at, {p, p, {1, 1}});
        v.insert(v.begin() + static_cast<std::ptrdiff_t>(at), {p, p, {1, 1}});
        break;
      case 5:
        if (!v.empty()) {
          f.pop_back();
          v.pop_back();
        }
        break;
      case 6:
        if (!v.empty()) f.back() = v.back() = p;
        break;
      case 7: {
        std::vector<tagBPOINT> w(v.rbegin(), v.rend());
        f.assign(w.begin(), w.end());
        v = w;
        break;
      }
      default:
        // The argument refers into the array itself. If the push needs a larger block, the value
        // has to be read before the old block goes.
        f.push_back(f.empty() ? p : f.front());  // an element of its own
        v.push_back(v.empty() ? p : v.front());
        break;
    }
    ASSERT_TRUE(Same(Pts(f), v)) << step;
    ASSERT_EQ(f.size(), v.size());
    ASSERT_GE(f.capacity(), f.size());
  }
}

TEST(FigPoints, CopiesConversionsAndRecords) {
  const std::vector<tagBPOINT> v{{0, 0}, {1, 0}, {1, 1}};
  FigPoints a = v;
  FigPoints b = a;
  b[0].x = 9;
  EXPECT_EQ(a[0].x, 0);
  EXPECT_FALSE(a == b);
  b = a;
  EXPECT_TRUE(a == b);
  b = b;  // self-assignment keeps the points
  EXPECT_TRUE(Same(Pts(b), v));
  const std::vector<tagBPOINT> back = a;
  EXPECT_TRUE(Same(back, v));
  const std::span<const tagBPOINT> view(a);
  EXPECT_EQ(view.size(), 3u);
  FigPoints c = std::move(b);
  EXPECT_TRUE(b.empty());
  EXPECT_TRUE(c == a);
  c.reserve(100);
  c.shrink_to_fit();
  // Shrinking goes from room for 100 down to exactly the 3 points held.
  EXPECT_EQ(c.capacity(), 3u);
  // The stated count is limited to what the array holds: 2 stays 2, 7 becomes 3 and -1 becomes 0.
  EXPECT_EQ(FigArrayCount(2, c), 2u);
  EXPECT_EQ(FigArrayCount(7, c), 3u);
  EXPECT_EQ(FigArrayCount(-1, c), 0u);

  tagFIGPOLY p;
  FigInitPolyline(&p);
  p.points = v;
  p.nPoints = 3;
  tagFIGPOLY copy = p;
  copy.points[1].y = 5;
  EXPECT_EQ(p.points[1].y, 0);
  EXPECT_TRUE(Same(Pts(copy.points), {{0, 0}, {1, 5}, {1, 1}}));
}

// Arrays whose points were taken from a pool: many of them over several
// blocks, each edited as a vector is (in place, shrinking, growing out of
// the pool), copied, moved and dropped in a shuffled order, the pool gone
// first; every array keeps exactly its own points throughout.
TEST(FigPoints, ArraysFromAPoolStayIndependentValues) {
  std::mt19937 rng(11);
  constexpr int kArrays = 12000;  // about 20 blocks of points
  std::vector<FigPoints> arrays(kArrays);
  std::vector<std::vector<tagBPOINT>> want(kArrays);
  {
    // The pool is destroyed at the end of this scope while the arrays live on, so a block has to
    // last until no array has points in it.
    FigPointPool pool;
    for (int a = 0; a < kArrays; ++a) {
      const std::size_t n = 1 + rng() % 9;
      arrays[a].ResizeFrom(pool, n);
      ASSERT_TRUE(arrays[a].InPool()) << a;
      ASSERT_EQ(arrays[a].size(), n);
      // No spare room is handed out, so one more point cannot be added in place.
      ASSERT_EQ(arrays[a].capacity(), n);
      for (std::size_t i = 0; i < n; ++i) {
        ASSERT_EQ(arrays[a][i].x, 0);
        ASSERT_EQ(arrays[a][i].y, 0);
        // y tells the array and x adds a quarter for each point: point 2 of array 5 is (5.5, -5).
        // A point written into a neighbour's room would show.
        arrays[a][i] = tagBPOINT{a + 0.25 * static_cast<double>(i), -static_cast<double>(a)};
      }
      want[a] = Pts(arrays[a]);
    }
    // More points than a block holds, and none, take no room in it.
    FigPoints large, none;
    large.ResizeFrom(pool, FigPointPool::kBlockBytes / sizeof(tagBPOINT));
    EXPECT_FALSE(large.InPool());
    EXPECT_EQ(large.size(), FigPointPool::kBlockBytes / sizeof(tagBPOINT));
    EXPECT_EQ(large[7].x, 0);
    none.ResizeFrom(pool, 0);
    EXPECT_EQ(none.data(), nullptr);
  }
  for (int step = 0; step < 60000; ++step) {
    const auto a = static_cast<std::size_t>(rng() % kArrays);
    FigPoints& f = arrays[a];
    std::vector<tagBPOINT>& v = want[a];
    const tagBPOINT p{static_cast<double>(step), 0.5};
    // Here at is the index of an existing element, as no step inserts; the empty case is checked
    // at each use.
    const std::size_t at = v.empty() ? 0 : rng() % v.size();
    switch (rng() % 8) {
      case 0:
        if (!v.empty()) f[at] = v[at] = p;
        break;
      case 1:
        if (!v.empty()) {
          f.erase(f.begin() + at);
          v.erase(v.begin() + static_cast<std::ptrdiff_t>(at));
        }
        break;
      case 2:
        f.push_back(p);
        v.push_back(p);
        break;
      case 3: {
        const std::size_t n = rng() % 6;
        f.resize(n, p);
        v.resize(n, p);
        break;
      }
      case 4: {
        // A copy is a value of its own.
        FigPoints copy = f;
        // A copy takes a block of its own even when its source is in the pool. The write after it
        // must not reach f, which the check at the end of the step would show.
        EXPECT_FALSE(copy.InPool());
        if (!copy.empty()) copy[0].x = -1;
        break;
      }
      case 5: {
        const auto b = static_cast<std::size_t>(rng() % kArrays);
        // b can equal a, so a swap with itself has to keep the points too.
        std::swap(arrays[a], arrays[b]);
        std::swap(want[a], want[b]);
        break;
      }
      case 6: {
        // The points go out and back, leaving f empty in between, and must arrive unchanged.
        FigPoints moved = std::move(f);
        f = std::move(moved);
        break;
      }
      default:
        // Clearing happens in about one step of 32 (1/8 * 1/4), so many arrays still hold points
        // for the last part.
        if (rng() % 4 == 0) {
          f.clear();
          v.clear();
        }
        break;
    }
    // Looks at array a only. Damage to other arrays shows when they are picked later or in the
    // samples below.
    ASSERT_TRUE(Same(Pts(arrays[a]), want[a])) << step;
  }
  std::vector<std::size_t> order(kArrays);
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), rng);
  for (std::size_t k = 0; k < order.size(); ++k) {
    // Assigning an empty array drops the points, in an order unrelated to their places in the
    // blocks.
    arrays[order[k]] = FigPoints();
    // Comparing all the rest after each drop would take quadratic time, so every 1000th drop
    // checks one array in 97 of those left.
    if (k % 1000 == 0) {
      // The arrays left are untouched by those dropped (a block freed
      // too early would fault here).
      for (std::size_t j = k + 1; j < order.size(); j += 97)
        ASSERT_TRUE(Same(Pts(arrays[order[j]]), want[order[j]])) << k << " " << j;
    }
  }
}
