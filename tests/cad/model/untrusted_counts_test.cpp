// Records whose count fields disagree with their arrays, as a file may fill
// them: no operation reads beyond what both the count and the array hold.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "cad/model/ellipse_points.h"
#include "cad/model/mark_shape.h"
#include "cad/model/record_ops.h"

// The usable length is the smaller of count and v.size(), and a negative count gives 0: with three
// elements, 4 gives 3, 2 gives 2 and -5 gives 0.
TEST(UntrustedCounts, ArrayCount) {
  std::vector<int> v(3);
  struct Case {
    std::int32_t count;
    std::size_t n;
  };
  const Case cases[] = {{-5, 0}, {0, 0}, {2, 2}, {3, 3}, {4, 3}, {INT_MAX, 3}, {INT_MIN, 0}};
  for (const Case& c : cases) EXPECT_EQ(FigArrayCount(c.count, v), c.n) << c.count;
}

TEST(UntrustedCounts, PolylineEllipseCurve) {
  struct Case {
    std::int32_t count;
    std::vector<tagBPOINT> pts;
    double length;
    int closed;
    int nearest;
  };
  // Three sides of 1, 1 and sqrt(2), closed because the last point repeats the first. With a count
  // of 2 only the first side is left: length 1, open.
  const std::vector<tagBPOINT> square = {{0, 0}, {1, 0}, {1, 1}, {0, 0}};
  const Case cases[] = {
      {100, square, 2 + std::sqrt(2.0), 1, 2},  // count above the array: the array
      {2, square, 1.0, 0, 1},  // count below: the count
      {-3, square, 0.0, 0, -1},
      {INT_MAX, {}, 0.0, 0, -1},
      {1, {{5, 5}}, 0.0, 0, 0},
  };
  // The point (1, 1) is 0.1 away, hence index 2. When only two points count, (1, 0) at 0.9 is
  // nearer than the origin, hence 1; with no usable point the answer is -1.
  const tagBPOINT probe{1, 0.9};
  for (const Case& c : cases) {
    tagFIGPOLY p;
    FigInitPolyline(&p);
    p.nPoints = c.count;
    p.points = c.pts;
    EXPECT_NEAR(FigPolylineLength(&p), c.length, 1e-12) << c.count;
    EXPECT_EQ(FigPolylineIsClosed(&p), c.closed) << c.count;
    EXPECT_EQ(FigPolylineNearestPoint(&p, &probe), c.nearest) << c.count;

    tagFIGELLIPSE e;
    FigInitEllipse(&e);
    // The lengths expected below are those of the stored points, 0 for an empty list, so this arc
    // must add nothing to them.
    e.arc = {0, 0, 1, 0, 90};
    e.nPoints = c.count;
    e.points = c.pts;
    EXPECT_NEAR(FigEllipseLength(&e), c.length, 1e-12);
    EXPECT_NEAR(FigEllipsePerimeter(&e), c.length, 1e-12);

    tagFIGCURVE cv;
    CurveInitRecord(&cv);
    cv.nComputed = c.count;
    cv.computed = c.pts;
    cv.nControl = c.count;
    EXPECT_NEAR(CurveGetLength(&cv), c.length, 1e-12);
    tagFIGCURVE copy = cv;  // a copy of an inconsistent record is safe too
    EXPECT_EQ(CurveCopyRecordArrays(&copy), 1);
    CurveFreeRecord(&copy);
  }
}

TEST(UntrustedCounts, GroupListsOfDifferentLengths) {
  tagFIGGROUP g;
  FigInitGroup(&g);
  g.memberKinds = {FIG_LINE, FIG_LINE, FIG_TEXT};
  g.memberIndexes = {1};
  EXPECT_TRUE(FigGroupHasMember(&g, 1, FIG_LINE));
  // Only position 0 has both a kind and an index. FIG_TEXT stands at position 2, where there is no
  // index to compare.
  EXPECT_FALSE(FigGroupHasMember(&g, 1, FIG_TEXT));
  // Removal is refused even for the member the lookup finds, and the lists must be left as they
  // were.
  EXPECT_THROW(FigGroupRemoveMember(1, FIG_LINE, &g), std::invalid_argument);
  EXPECT_EQ(g.memberKinds.size(), 3u);
}

TEST(UntrustedCounts, FixedFieldsWithoutTerminator) {
  tagSUBFIG s;
  FigInitSubfig(&s);
  std::memset(s.name, 'n', sizeof s.name);  // no NUL
  EXPECT_EQ(SubfigDisplayName(0, &s).size(), SUBFIG_NAME_SIZE);

  tv::CDraftLayer l;
  l.SetDefaults();
  std::memset(l.name, 'x', sizeof l.name);  // no NUL
  EXPECT_EQ(l.GetName().size(), tv::LAYER_NAME_SIZE);
  tv::CDraftLayer d;
  l.CopyNameTo(&d);
  EXPECT_EQ(d.GetName().size(), tv::LAYER_NAME_SIZE);
}

TEST(UntrustedCounts, OutOfRangeKindsAndCodes) {
  tagFIGMARK m;
  m.kind = 255;
  m.size = 1;
  EXPECT_EQ(MarkGetOutline(&m).count, 0);
  EXPECT_EQ(MarkPointCount(&m), 0);

  tagFIGTEXT t;
  FigTextSetAlignCode(INT_MAX, &t);
  EXPECT_EQ(t.attr.hAlign, TEXT_RIGHT);
  EXPECT_EQ(t.attr.vAlign, TEXT_BOTTOM);
  FigTextSetAlignCode(INT_MIN, &t);
  EXPECT_EQ(t.attr.hAlign, TEXT_LEFT);
  EXPECT_EQ(t.attr.vAlign, TEXT_TOP);
  FigTextSetAlignCodeBottomUp(INT_MIN, &t);
  EXPECT_EQ(t.attr.vAlign, TEXT_TOP);

  tagTEXTATTR a;
  a.angle = 1e300;
  // Nothing is compared here: the calls only have to return. Taking 360 off 1e300 step by step
  // would never end, since the difference is lost in rounding.
  TextAttrKeepReadable(&a, 0);
  a.angle = NAN;
  TextAttrKeepReadable(&a, 0);
  TextAttrSetAngleReadable(NAN, &a);

  tagFIGDIM d;
  FigInitDim(&d);
  d.endGiven[0] = 7;  // any nonzero value means present
  d.arrowSet[1] = 200;
  tagGEOMATRIX m2;
  GeoMatrixInit(&m2);
  tagBPOINT v{1, 1};
  GeoMatrixTranslate(&v, &m2);
  // Side -1 must move nothing. Were it taken for side 0, endPoint[0].x would end at 2, not 1.
  FigDimTransformSide(-1, &m2, &d);
  FigDimTransformSide(0, &m2, &d);
  FigDimTransformSide(1, &m2, &d);
  EXPECT_EQ(d.endPoint[0].x, 1.0);
  EXPECT_EQ(d.arrowPos[1].y, 1.0);
}
