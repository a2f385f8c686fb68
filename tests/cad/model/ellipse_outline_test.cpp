// Ellipse outlines made on demand: the records in the document's stores
// keep only the count, and every reader gets the same points a record
// holding its outline has.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_points.h"
#include "cad/model/record_ops.h"

using tv::CDrawDoc;

namespace {

struct Params {
  tagBCIRC arc;
  double ratio;
  double tilt;
};

// Whole ellipses, arcs, a tilt, a ratio above 1 (the b axis the longer),
// a sweep past 360 degrees of start, a large one (the most segments) and a
// tiny one (the fewest).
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

void ExpectSame(const std::vector<tagBPOINT>& a, const std::vector<tagBPOINT>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].x, b[i].x) << i;
    EXPECT_EQ(a[i].y, b[i].y) << i;
  }
}

}  // namespace

TEST(EllipseOutline, MadeOnDemandEqualsTheHeldOutline) {
  for (const Params& p : kCases) {
    tagFIGELLIPSE held = Make(p);
    ASSERT_EQ(BuildEllipsePoints(&held, 1), 1);
    tagFIGELLIPSE lean = Make(p);
    ASSERT_EQ(SetEllipseOutlineOnDemand(&lean), 1);
    EXPECT_TRUE(lean.points.empty());
    EXPECT_NE(lean.outlineOnDemand, 0);
    EXPECT_EQ(lean.nPoints, held.nPoints);
    ExpectSame(Points(EllipseOutline(lean)), held.points);
    ExpectSame(Points(EllipseOutline(held)), held.points);
    EXPECT_EQ(FigEllipseLength(&lean), FigEllipseLength(&held));
    // Holding the outline again gives the record BuildEllipsePoints makes.
    EllipseHoldOutline(&lean);
    EXPECT_EQ(lean.outlineOnDemand, 0);
    EXPECT_EQ(lean.nPoints, held.nPoints);
    ExpectSame(lean.points, held.points);
  }
}

TEST(EllipseOutline, RecordsWithoutAnOutline) {
  // Flat: fewer than two points, as BuildEllipsePoints reports it.
  tagFIGELLIPSE flat = Make({{0, 0, 0, 0, 360}, 0.5, 0});
  flat.points = {{1, 1}, {2, 2}};
  flat.nPoints = 2;
  EXPECT_EQ(SetEllipseOutlineOnDemand(&flat), -1);
  EXPECT_EQ(flat.nPoints, 0);
  EXPECT_EQ(flat.outlineOnDemand, 0);
  EXPECT_TRUE(flat.points.empty());
  EXPECT_TRUE(EllipseOutline(flat).empty());
  // Marked but counted 0 (or less): no outline.
  tagFIGELLIPSE e = Make(kCases[0]);
  e.outlineOnDemand = 1;
  for (int count : {0, -4}) {
    e.nPoints = count;
    EXPECT_TRUE(EllipseOutline(e).empty()) << count;
    EXPECT_EQ(FigEllipseLength(&e), 0.0) << count;
  }
  // Freed and re-initialised records hold nothing and are no longer marked.
  ASSERT_EQ(SetEllipseOutlineOnDemand(&e), 1);
  FigFreeEllipsePoints(&e);
  EXPECT_EQ(e.outlineOnDemand, 0);
  EXPECT_TRUE(EllipseOutline(e).empty());
  ASSERT_EQ(SetEllipseOutlineOnDemand(&e), 1);
  FigInitEllipse(&e);
  EXPECT_EQ(e.outlineOnDemand, 0);
}

TEST(EllipseOutline, ChainsOutliveTheCache) {
  tagFIGELLIPSE a = Make(kCases[1]), b = Make(kCases[2]);
  ASSERT_EQ(SetEllipseOutlineOnDemand(&a), 1);
  ASSERT_EQ(SetEllipseOutlineOnDemand(&b), 1);
  const EllipseChain ca = EllipseOutline(a), cb = EllipseOutline(b);
  const std::vector<tagBPOINT> wantA = Points(ca), wantB = Points(cb);
  // Many other outlines pass through the cache meanwhile.
  for (int i = 0; i < 5000; ++i) {
    tagFIGELLIPSE other = Make({{i * 1.0, -i * 2.0, 10.0 + i % 97, 0, 360}, 0.4, i % 360 * 1.0});
    ASSERT_EQ(SetEllipseOutlineOnDemand(&other), 1);
    ASSERT_FALSE(EllipseOutline(other).empty());
  }
  ExpectSame(Points(ca), wantA);
  ExpectSame(Points(cb), wantB);
  ExpectSame(Points(EllipseOutline(a)), wantA);
}

TEST(EllipseOutline, TheStoresHoldNoPoints) {
  CDrawDoc d;
  for (const Params& p : kCases) {
    tagFIGELLIPSE e = Make(p);
    d.FillFigHead(&e.head);
    ASSERT_GE(d.AppendEllipse(&e, true), 0);
  }
  for (int i = 0; i < d.m_Ellipses.Size(); ++i) {
    const tagFIGELLIPSE& s = d.m_Ellipses[i];
    EXPECT_TRUE(s.points.empty()) << i;
    EXPECT_EQ(s.points.capacity(), 0u) << i;
    tagFIGELLIPSE held = Make(kCases[static_cast<std::size_t>(i)]);
    ASSERT_EQ(BuildEllipsePoints(&held, 1), 1);
    EXPECT_EQ(s.nPoints, held.nPoints) << i;
    ExpectSame(Points(EllipseOutline(s)), held.points);
    // A copy of the record reads the same outline.
    const tagFIGELLIPSE copy = s;
    ExpectSame(Points(EllipseOutline(copy)), held.points);
  }
  // An edit rebuilt by the document: the outline follows the parameters.
  tagFIGELLIPSE& first = d.m_Ellipses[0];
  first.arc.r = 30;
  ASSERT_EQ(d.BuildEllipsePoints(&first, 1), 1);
  tagFIGELLIPSE want = first;
  ASSERT_EQ(BuildEllipsePoints(&want, 1), 1);
  EXPECT_EQ(first.nPoints, want.nPoints);
  ExpectSame(Points(EllipseOutline(first)), want.points);
  // Previews still hand out chords and leave the record alone.
  const int before = first.nPoints;
  EXPECT_EQ(d.BuildEllipsePoints(&first, -1), 0);
  EXPECT_EQ(first.nPoints, before);
  EXPECT_NE(first.outlineOnDemand, 0);
}

TEST(EllipseOutline, ReplacedAndUndone) {
  CDrawDoc d;
  tagFIGELLIPSE e = Make(kCases[1]);
  d.FillFigHead(&e.head);
  const int a = d.AppendEllipse(&e, true);
  ASSERT_GE(a, 0);
  const std::vector<tagBPOINT> original = Points(EllipseOutline(d.m_Ellipses[a]));
  tagFIGELLIPSE moved = d.m_Ellipses[a];
  moved.arc.cx += 50;
  ASSERT_EQ(d.BuildEllipsePoints(&moved, 1), 1);
  const int b = d.AppendEllipse(&moved, false);
  ASSERT_GE(b, 0);
  EXPECT_TRUE(d.m_Ellipses[b].points.empty());
  EXPECT_EQ(d.RecordEllipseReplace(a, b), 0);
  EXPECT_LT(d.m_Ellipses[a].head.state, 0);
  d.UndoStep(false);
  EXPECT_GE(d.m_Ellipses[a].head.state, 0);
  EXPECT_LT(d.m_Ellipses[b].head.state, 0);
  ExpectSame(Points(EllipseOutline(d.m_Ellipses[a])), original);
  const std::vector<tagBPOINT> shifted = Points(EllipseOutline(d.m_Ellipses[b]));
  ASSERT_EQ(shifted.size(), original.size());
  for (std::size_t i = 0; i < shifted.size(); ++i)
    EXPECT_NEAR(shifted[i].x, original[i].x + 50, 1e-9);
}

// The count a record made on demand keeps is the count of the outline made
// from its parameters, also where chords near the coincidence tolerance
// are dropped: tiny and huge ellipses, thin ones, short, negative and
// overlong sweeps, far starts and far centres.
TEST(EllipseOutline, TheCountKeptIsTheCountOfTheOutline) {
  const double radii[] = {1e-4, 3e-3, 0.01, 0.05, 0.2, 1, 4, 100, 1e4, 1e6};
  const double ratios[] = {0.0, 1e-3, 0.02, 0.5, 1.0, 7.0, 1e3};
  const double sweeps[] = {1e-7, 0.05, 10, 90, 359.99, 360, 500, -90};
  const double starts[] = {0, 359.9, -45, 1e12};
  const double tilts[] = {0, 33};
  const double centres[] = {0, -2.5e7};
  int cases = 0;
  for (double r : radii)
    for (double q : ratios)
      for (double sweep : sweeps)
        for (double start : starts)
          for (double tilt : tilts)
            for (double c : centres) {
              const Params p{{c, -c / 3, r, start, sweep}, q, tilt};
              tagFIGELLIPSE held = Make(p);
              const int built = BuildEllipsePoints(&held, 1);
              tagFIGELLIPSE lean = Make(p);
              EXPECT_EQ(SetEllipseOutlineOnDemand(&lean), built)
                  << r << " " << q << " " << sweep << " " << start << " " << tilt << " " << c;
              EXPECT_EQ(lean.nPoints, held.nPoints)
                  << r << " " << q << " " << sweep << " " << start << " " << tilt << " " << c;
              ++cases;
            }
  EXPECT_EQ(cases, 10 * 7 * 8 * 4 * 2 * 2);
  // Random ones around the sizes whose chords meet the tolerance.
  std::mt19937_64 rng(104);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int dropping = 0;  // outlines that lost a chord to the tolerance
  for (int i = 0; i < 20000; ++i) {
    const double r = 1e-3 * std::pow(10.0, 2.5 * unit(rng));
    const double q = std::pow(10.0, 2.0 * unit(rng) - 1.0);
    const Params p{{2e5 * (unit(rng) - 0.5), 3e3 * unit(rng), r, 2000 * (unit(rng) - 0.5),
                    800 * (unit(rng) - 0.5)},
                   q,
                   360 * unit(rng)};
    tagFIGELLIPSE held = Make(p);
    const int built = BuildEllipsePoints(&held, 1);
    tagFIGELLIPSE lean = Make(p);
    ASSERT_EQ(SetEllipseOutlineOnDemand(&lean), built) << i;
    ASSERT_EQ(lean.nPoints, held.nPoints) << i << " " << r << " " << q;
    if (built == 1 && held.nPoints != EllipseSegmentCount(&held, false) + 1) ++dropping;
  }
  EXPECT_GT(dropping, 1000);
  EXPECT_LT(dropping, 19000);
}
