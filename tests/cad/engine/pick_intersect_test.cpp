// Intersections of picked entities: direct and extended searches, nearest
// crossings, chains, stored entities and the radial point of an ellipse.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "cad/engine/pick_intersect.h"
#include "cad/model/draw_doc.h"

namespace tv {
namespace {

constexpr double kL = 4.0 * (420.0 + 297.0);

tagFIGELLIPSE Chain(std::initializer_list<tagBPOINT> pts) {
  tagFIGELLIPSE r;
  r.points = pts;
  r.nPoints = static_cast<int>(r.points.size());
  return r;
}

TEST(PickIntersect, NearestAndExtendedPairs) {
  CDrawDoc doc;
  struct Case {
    const char* name;
    int kinds[2];
    tagBLINE lines[2];
    tagBCIRC circs[2];
    tagBPOINT ref;
    int result;
    tagBPOINT expect;
  } cases[] = {
      {"lines crossing",
       {FIG_LINE, FIG_LINE},
       {{{0, 0}, {10, 0}}, {{5, -5}, {5, 5}}},
       {},
       {4, 1},
       1,
       {5, 0}},
      {"lines meeting only when extended",
       {FIG_LINE, FIG_LINE},
       {{{0, 0}, {10, 0}}, {{20, 5}, {20, 15}}},
       {},
       {12, 0},
       1,
       {20, 0}},
      {"parallel lines",
       {FIG_LINE, FIG_LINE},
       {{{0, 0}, {10, 0}}, {{0, 5}, {10, 5}}},
       {},
       {5, 2},
       0,
       {0, 0}},
      {"line through a circle, nearer to the reference (right)",
       {FIG_LINE, FIG_CIRCLE},
       {{{-20, 0}, {20, 0}}, {}},
       {{}, {0, 0, 10, 0, 360}},
       {8, 1},
       1,
       {10, 0}},
      {"line through a circle, nearer to the reference (left)",
       {FIG_LINE, FIG_CIRCLE},
       {{{-20, 0}, {20, 0}}, {}},
       {{}, {0, 0, 10, 0, 360}},
       {-7, 1},
       1,
       {-10, 0}},
      {"arc missed directly, its circle when extended",
       {FIG_CIRCLE, FIG_LINE},
       {{}, {{-20, -5}, {20, -5}}},
       {{0, 0, 10, 0, 90}, {}},
       {9, -4},
       1,
       {std::sqrt(75.0), -5}},
  };
  for (const Case& c : cases) {
    const tagFIGELLIPSE recs[2];
    tagBPOINT out{-1, -1};
    EXPECT_EQ(IntersectPickedPair(doc, c.kinds, c.lines, c.circs, recs, &c.ref, &out, kL), c.result)
        << c.name;
    if (c.result) {
      EXPECT_NEAR(out.x, c.expect.x, 1e-9) << c.name;
      EXPECT_NEAR(out.y, c.expect.y, 1e-9) << c.name;
    }
  }
}

TEST(PickIntersect, ChainsDirectAndExtended) {
  CDrawDoc doc;
  const tagBCIRC circs[2]{};
  // A polyline ending at (10, 0) and a vertical line at x = 15: met on the
  // extended last segment.
  {
    const int kinds[2] = {FIG_POLYLINE, FIG_LINE};
    const tagBLINE lines[2] = {{}, {{15, -5}, {15, 5}}};
    const tagFIGELLIPSE recs[2] = {Chain({{0, 10}, {0, 0}, {10, 0}}), {}};
    const tagBPOINT ref{12, 0};
    tagBPOINT out{};
    ASSERT_EQ(IntersectPickedPair(doc, kinds, lines, circs, recs, &ref, &out, kL), 1);
    EXPECT_NEAR(out.x, 15, 1e-9);
    EXPECT_NEAR(out.y, 0, 1e-9);
  }
  // The same chain as a curve is not extended: nothing.
  {
    const int kinds[2] = {FIG_CURVE, FIG_LINE};
    const tagBLINE lines[2] = {{}, {{15, -5}, {15, 5}}};
    const tagFIGELLIPSE recs[2] = {Chain({{0, 10}, {0, 0}, {10, 0}}), {}};
    const tagBPOINT ref{12, 0};
    tagBPOINT out{};
    EXPECT_EQ(IntersectPickedPair(doc, kinds, lines, circs, recs, &ref, &out, kL), 0);
  }
  // A zigzag crossed by a line three times: all of them without a
  // reference, the nearest with one.
  const tagBPOINT zig[] = {{0, 0}, {2, 2}, {4, 0}, {6, 2}};
  const tagBPOINT cut[] = {{-1, 1}, {7, 1}};
  PointList all;
  EXPECT_EQ(CmdIntersectPolylines(2, 4, zig, cut, nullptr, &all), 3);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_NEAR(all[0].x, 1, 1e-9);
  EXPECT_NEAR(all[1].x, 3, 1e-9);
  EXPECT_NEAR(all[2].x, 5, 1e-9);
  PointList one;
  const tagBPOINT ref{3.2, 1};
  EXPECT_EQ(CmdIntersectPolylines(2, 4, zig, cut, &ref, &one), 3);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_NEAR(one[0].x, 3, 1e-9);
  // Against an arc: per segment the nearer of two, then overall.
  const tagBPOINT flat[] = {{-20, 0}, {0, 0}, {20, 0}};
  const tagBCIRC circle{0, 0, 10, 0, 360};
  PointList arcAll, arcOne;
  EXPECT_EQ(CmdIntersectPolylineArc(nullptr, 3, flat, &circle, &arcAll), 2);
  const tagBPOINT right{9, 0};
  EXPECT_EQ(CmdIntersectPolylineArc(&right, 3, flat, &circle, &arcOne), 2);
  ASSERT_EQ(arcOne.size(), 1u);
  EXPECT_NEAR(arcOne[0].x, 10, 1e-9);
}

TEST(PickIntersect, StoredEntitiesAndPoints) {
  CDrawDoc doc;
  const tagBLINE l{{0, 0}, {10, 0}};
  const int line = doc.AppendLineGeom(&l, 0);
  const tagBPOINT p{4, 3};
  const int mark = doc.AppendMarkGeom(&p, 0);
  const tagBCIRC c{20, 0, 5, 0, 360};
  const int circle = doc.AppendCircleGeom(0, &c);

  // A line and a point entity: the foot of the point on the line.
  {
    const int kinds[2] = {FIG_LINE, FIG_POINT};
    const int idx[2] = {line, mark};
    PointList out;
    ASSERT_EQ(IntersectEntities(doc, kinds, idx, nullptr, &out, kL), 1);
    EXPECT_NEAR(out[0].x, 4, 1e-9);
    EXPECT_NEAR(out[0].y, 0, 1e-9);
  }
  // A circle and a point: the ray from the centre through the point.
  {
    const tagBPOINT q{20, 8};
    const int m2 = doc.AppendMarkGeom(&q, 0);
    const int kinds[2] = {FIG_CIRCLE, FIG_POINT};
    const int idx[2] = {circle, m2};
    PointList out;
    ASSERT_EQ(IntersectEntities(doc, kinds, idx, nullptr, &out, kL), 1);
    EXPECT_NEAR(out[0].x, 20, 1e-9);
    EXPECT_NEAR(out[0].y, 5, 1e-9);
  }
  // Loading: kinds without geometry give 0, an index outside throws.
  tagBLINE gl{};
  tagBCIRC gc{};
  tagFIGELLIPSE gr;
  EXPECT_EQ(LoadEntityGeometry(mark, doc, FIG_POINT, &gl, &gc, &gr), 0);
  EXPECT_EQ(LoadEntityGeometry(line, doc, FIG_LINE, &gl, &gc, &gr), 1);
  EXPECT_EQ(gl.p2.x, 10);
  EXPECT_THROW(LoadEntityGeometry(99, doc, FIG_LINE, &gl, &gc, &gr), std::invalid_argument);
  tagBPOINT mp{};
  GetMarkPosition(&mp, doc, mark);
  EXPECT_EQ(mp.y, 3);
  EXPECT_THROW(GetMarkPosition(&mp, doc, 7), std::invalid_argument);
  const tagBLINE picked[1] = {l};
  tagBLINE got{};
  GetPickedLineGeometry(&got, picked, 0);
  EXPECT_EQ(got.p2.x, 10);
  EXPECT_THROW(GetPickedLineGeometry(&got, picked, 1), std::invalid_argument);
  const tagBPOINT marks[1] = {p};
  EXPECT_THROW(GetPickMarkPoint(&mp, marks, -1), std::invalid_argument);
}

TEST(PickIntersect, EllipseRadialPointAndUnbuiltEllipse) {
  CDrawDoc doc;
  tagFIGELLIPSE e;
  e.arc = {0, 0, 100, 0, 90};  // an elliptic arc; the radial point uses the whole ellipse
  e.ratio = 0.5;
  e.tilt = 0;
  const tagBPOINT toward{-30, 0};
  tagBPOINT out{};
  ASSERT_EQ(EllipsePointToward(&toward, &e, &out, doc, kL), 1);
  EXPECT_NEAR(out.x, -100, 0.5);
  EXPECT_NEAR(out.y, 0, 0.5);
  // An ellipse without points is approximated for the search.
  const int kinds[2] = {FIG_ELLIPSE, FIG_LINE};
  tagFIGELLIPSE whole = e;
  whole.arc.sweep = 360;
  const tagFIGELLIPSE recs[2] = {whole, {}};
  const tagBLINE lines[2] = {{}, {{0, -200}, {0, 200}}};
  const tagBCIRC circs[2]{};
  const tagBPOINT ref{0, 40};
  ASSERT_EQ(IntersectPickedPair(doc, kinds, lines, circs, recs, &ref, &out, kL), 1);
  EXPECT_NEAR(out.x, 0, 1e-6);
  EXPECT_NEAR(out.y, 50, 0.5);
}

}  // namespace
}  // namespace tv
