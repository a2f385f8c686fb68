// The transform engine over the picked lists: kinds, copies, partial picks,
// links of copies, the operation's flags, previous figures and undo.

#include "cad/commands/transform_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "cad/engine/pick_list.h"
#include "cad/model/curve_geom.h"
#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_geom.h"
#include "cad/model/line_view.h"
#include "cad/model/record_ops.h"
#include "tests/cad/commands/command_fixture.h"
#include "tests/cad/engine/selection_fixture.h"

namespace tv {
namespace {

using cmdtest::CommandFixture;

// Absolute tolerance for coordinates, radii and ratios. Some checks on angles and on computed
// curve points use the looser 1e-6 instead.
constexpr double kTol = 1e-9;

// Angles are in degrees and a positive one turns counterclockwise: the tests expect a line along
// +x turned by 30 to lie at 30 degrees, and a turn by 90 to take (x, y) to (-y, x). The matrix is
// initialised before the turn is put into it, as in the other builders that call a GeoMatrix
// function.
tagGEOMATRIX Rotation(double cx, double cy, double deg) {
  tagGEOMATRIX m;
  GeoMatrixInit(&m);
  const tagBPOINT c{cx, cy};
  GeoMatrixRotate(&c, deg, &m);
  return m;
}

tagGEOMATRIX Scaling(double cx, double cy, double sx, double sy) {
  tagGEOMATRIX m;
  GeoMatrixInit(&m);
  const tagBPOINT c{cx, cy};
  GeoMatrixScale(&c, sx, sy, &m);
  return m;
}

tagGEOMATRIX Translation(double dx, double dy) {
  tagGEOMATRIX m;
  GeoMatrixInit(&m);
  const tagBPOINT v{dx, dy};
  GeoMatrixTranslate(&v, &m);
  return m;
}

// Takes two points on the mirror line. XformMirrorMatrix gets the matrix without a GeoMatrixInit
// before it, so it has to set whatever the engine reads later, among it the kind and the angle of
// the line.
tagGEOMATRIX Mirror(double x1, double y1, double x2, double y2) {
  tagGEOMATRIX m;
  XformMirrorMatrix({{x1, y1}, {x2, y2}}, &m);
  return m;
}

tagGEOMATRIX ShearX(double k) {
  tagGEOMATRIX m;
  GeoMatrixInit(&m);
  const tagBPOINT p{0, 0};
  GeoMatrixShearX(&p, k, &m);
  return m;
}

tagGEOMATRIX PointMirror(double x, double y) {
  tagGEOMATRIX m;
  GeoMatrixInit(&m);
  const tagBPOINT p{x, y};
  GeoMatrixPointMirror(&p, &m);
  return m;
}

double Angle360(const tagBLINE& l) { return GeoLineAngle360(&l); }

// Adds short names for the engine and the pick lists it works on. Both are references into the
// base fixture's s, which is built before these members are bound, so a figure picked through L is
// what the next call on X transforms.
struct XformFixture : CommandFixture {
  SelectionTransform& X = *s.transform;
  PickLists& L = s.selection.lists;

  // Returns the indexes of the records that are not deleted, in ascending order. A deleted record
  // keeps its slot and only gets a negative state, so indexes taken before an operation stay valid
  // after it. Appended records come last, which lets tests take the first entry as the source and
  // later ones as results. Segment lines that belong to a live polyline do not show up under
  // FIG_LINE; LiveSegments covers those. A kind not handled here gives an empty list.
  std::vector<int> LiveIndexes(int kind) {
    std::vector<int> v;
    // A generic lambda, because the stores hold different record types and share only Count(),
    // indexing and head.state.
    auto scan = [&](auto& store) {
      for (int i = 0; i < store.Count(); ++i)
        if (store[i].head.state >= 0) v.push_back(i);
    };
    if (kind == FIG_LINE) scan(doc.m_Lines);
    if (kind == FIG_CIRCLE) scan(doc.m_Circles);
    if (kind == FIG_ELLIPSE) scan(doc.m_Ellipses);
    if (kind == FIG_POLYLINE) scan(doc.m_Polylines);
    if (kind == FIG_POINT) scan(doc.m_Marks);
    if (kind == FIG_CURVE) scan(doc.m_Curves);
    return v;
  }
  int Point(double x, double y) {
    const tagBPOINT p{x, y};
    return doc.AppendMarkGeom(&p, 0);
  }
  // Builds a polyline the way the tests need it: the record starts with no segments (firstSegment
  // -1), is appended with its points, and ExplodePolyline then creates the segment lines. Tests
  // that pick or walk segments depend on that last step, which needs the index from the append.
  int Polyline(const std::vector<tagBPOINT>& pts) {
    tagFIGPOLY rec;
    doc.FillFigHead(&rec.head);
    rec.head.state = 1;
    rec.firstSegment = -1;
    const int i = doc.AppendPolyline(static_cast<int>(pts.size()), &rec, pts.data());
    doc.ExplodePolyline(i);
    return i;
  }
};

// ---- copies, previous figures, flags ---------------------------------------------------------------

TEST(TransformEngine, RotateCopyThreeTimesTurnsEachCopyOnceMore) {
  XformFixture f;
  const int src = f.Line(0, 0, 10, 0);
  f.L.PickEntityAt(FIG_LINE, src);
  const tagGEOMATRIX m = Rotation(0, 0, 30);
  // The count chooses the operation: 0 moves the picked figures, a positive number leaves them in
  // place and adds that many copies. The third argument is a link to filter by, with 0 taking all
  // picks. The last one asks for a new undo step.
  EXPECT_EQ(f.X.TransformSelection(&m, 3, 0, true), 1);
  const std::vector<int> live = f.LiveIndexes(FIG_LINE);
  // The source plus three copies. The source has the lowest index, so live[k] is copy k, at 30, 60
  // and 90 degrees.
  ASSERT_EQ(live.size(), 4u);
  for (int k = 1; k <= 3; ++k) {
    const tagBLINE& l = f.doc.m_Lines[live[static_cast<std::size_t>(k)]].line;
    EXPECT_NEAR(Angle360(l), 30.0 * k, 1e-6) << k;
    EXPECT_NEAR(std::hypot(l.p2.x - l.p1.x, l.p2.y - l.p1.y), 10.0, 1e-9);
  }
  // After a copy the previous figures are the sources, not the new records, and the picks are used
  // up.
  ASSERT_EQ(f.L.previousFigures.size(), 1u);
  EXPECT_EQ(f.L.previousFigures[0].kind, FIG_LINE);
  EXPECT_EQ(f.L.previousFigures[0].index, src);
  EXPECT_EQ(f.L.CountLive(), 0);
}

// A move does not edit records in place: it deletes the old record and appends a new one. The
// previous figures must therefore name the new indexes, since the old ones now point at deleted
// records. The circle's centre goes from (50, 50) to (55, 57).
TEST(TransformEngine, AMoveListsTheNewRecordsAsPreviousFigures) {
  XformFixture f;
  const int a = f.Line(0, 0, 10, 0);
  const int c = f.Arc(50, 50, 5, 0, 360);
  f.L.PickEntityAt(FIG_LINE, a);
  f.L.PickEntityAt(FIG_CIRCLE, c);
  const tagGEOMATRIX m = Translation(5, 7);
  ASSERT_EQ(f.X.TransformSelection(&m, 0, 0, true), 1);
  ASSERT_EQ(f.L.previousFigures.size(), 2u);
  EXPECT_EQ(f.L.previousFigures[0].kind, FIG_LINE);
  EXPECT_EQ(f.L.previousFigures[1].kind, FIG_CIRCLE);
  EXPECT_LT(f.doc.m_Lines[a].head.state, 0);
  const tagFIGCIRC& moved = f.doc.m_Circles[f.L.previousFigures[1].index];
  EXPECT_NEAR(moved.circ.cx, 55, kTol);
  EXPECT_NEAR(moved.circ.cy, 57, kTol);
}

// The three flags are independent. Mirrored is set by a reflection or a negative factor. Reversed
// is set only when the orientation flips, so factors -1 -1 and the point mirror, which both amount
// to a half turn, are mirrored but not reversed. Uniform compares the sizes of the factors without
// their signs, so -1 1 is uniform and 2 1 is not. A shear also reports uniform, although it turns
// a circle into an ellipse, so this flag alone does not tell whether circles stay round.
TEST(TransformEngine, OnlyReflectionsAndNegativeFactorsMirror) {
  struct Case {
    const char* name;
    tagGEOMATRIX m;
    bool mirrored, reversed, uniform;
  };
  const Case cases[] = {
      {"rotation", Rotation(3, 4, 37), false, false, true},
      {"shear", ShearX(0.5), false, false, true},
      {"scale 2 1", Scaling(0, 0, 2, 1), false, false, false},
      {"scale -1 1", Scaling(0, 0, -1, 1), true, true, true},
      {"scale -1 -1", Scaling(0, 0, -1, -1), true, false, true},
      {"line mirror", Mirror(0, 0, 3, 4), true, true, true},
      {"point mirror", PointMirror(2, 2), true, false, true},
  };
  for (const Case& c : cases) {
    // A new fixture for each case, because the flags describe the last operation and a move uses
    // up the picks.
    XformFixture f;
    f.L.PickEntityAt(FIG_LINE, f.Line(0, 0, 10, 3));
    ASSERT_EQ(f.X.TransformSelection(&c.m, 0, 0, true), 1) << c.name;
    EXPECT_EQ(f.X.Mirrored(), c.mirrored) << c.name;
    EXPECT_EQ(f.X.Reversed(), c.reversed) << c.name;
    EXPECT_EQ(f.X.Uniform(), c.uniform) << c.name;
  }
}

// ---- circles, arcs and ellipses ------------------------------------------------------------------------

TEST(TransformEngine, ScaledCirclesTurnElliptic) {
  struct Case {
    double sx, sy, start, sweep;
    bool ellipse;
    double a, ratio, outStart, outSweep;
  };
  const Case cases[] = {
      {2, 1, 0, 360, true, 10, 0.5, 0, 360},    {1, 2, 0, 360, true, 5, 2.0, 0, 360},
      {-1, -1, 10, 30, false, 5, 1.0, 190, 30}, {3, 3, 10, 30, false, 15, 1.0, 10, 30},
      {2, 1, 0, 90, true, 10, 0.5, 0, 90},
  };
  for (const Case& c : cases) {
    XformFixture f;
    f.L.PickEntityAt(FIG_CIRCLE, f.Arc(0, 0, 5, c.start, c.sweep));
    const tagGEOMATRIX m = Scaling(0, 0, c.sx, c.sy);
    ASSERT_EQ(f.X.TransformSelection(&m, 0, 0, true), 1);
    const std::string what = std::to_string(c.sx) + " " + std::to_string(c.sy);
    if (c.ellipse) {
      ASSERT_EQ(f.LiveIndexes(FIG_ELLIPSE).size(), 1u) << what;
      EXPECT_TRUE(f.LiveIndexes(FIG_CIRCLE).empty()) << what;
      const tagFIGELLIPSE& e = f.doc.m_Ellipses[f.LiveIndexes(FIG_ELLIPSE)[0]];
      EXPECT_NEAR(e.arc.r, c.a, kTol) << what;
      EXPECT_NEAR(e.ratio, c.ratio, kTol) << what;
      // A tilt of 180 describes the same full ellipse axes as a tilt of 0, so only the remainder
      // is compared.
      EXPECT_NEAR(std::fmod(e.tilt, 180.0), 0, kTol) << what;
      EXPECT_NEAR(e.arc.start, c.outStart, kTol) << what;
      EXPECT_NEAR(e.arc.sweep, c.outSweep, kTol) << what;
    } else {
      ASSERT_EQ(f.LiveIndexes(FIG_CIRCLE).size(), 1u) << what;
      const tagFIGCIRC& o = f.doc.m_Circles[f.LiveIndexes(FIG_CIRCLE)[0]];
      EXPECT_NEAR(o.circ.r, c.a, kTol) << what;
      EXPECT_NEAR(o.circ.start, c.outStart, kTol) << what;
      EXPECT_NEAR(o.circ.sweep, c.outSweep, kTol) << what;
    }
  }
}

// Sweeps stay positive, so a reflection, which reverses the direction of travel, has to make the
// image of the old end the new start. The arc runs from 0 to 90 about (10, 10). In a vertical line
// an angle t becomes 180 - t, so the end at 90 starts the new arc at 90. In the X axis t becomes
// -t, giving 270, and in the diagonal 90 - t, giving 0. The two X axis cases show that the
// direction and position of the points on the mirror line do not matter.
TEST(TransformEngine, MirroredArcKeepsItsSweepAndStartsAtTheOldEnd) {
  struct Case {
    const char* name;
    tagGEOMATRIX m;
    double cx, cy, start;
  };
  const Case cases[] = {
      {"vertical through the centre", Mirror(10, 0, 10, 50), 10, 10, 90},
      {"the drawing's X axis", Mirror(0, 0, 100, 0), 10, -10, 270},
      {"the drawing's X axis, reversed", Mirror(100, 0, -5, 0), 10, -10, 270},
      {"the diagonal through the origin", Mirror(0, 0, 5, 5), 10, 10, 0},
  };
  for (const Case& c : cases) {
    XformFixture f;
    f.L.PickEntityAt(FIG_CIRCLE, f.Arc(10, 10, 5, 0, 90));
    ASSERT_EQ(f.X.TransformSelection(&c.m, 0, 0, true), 1) << c.name;
    ASSERT_EQ(f.LiveIndexes(FIG_CIRCLE).size(), 1u) << c.name;
    const tagBCIRC& o = f.doc.m_Circles[f.LiveIndexes(FIG_CIRCLE)[0]].circ;
    EXPECT_NEAR(o.cx, c.cx, kTol) << c.name;
    EXPECT_NEAR(o.cy, c.cy, kTol) << c.name;
    EXPECT_NEAR(o.start, c.start, 1e-9) << c.name;
    EXPECT_NEAR(o.sweep, 90, 1e-9) << c.name;
  }
}

// The matrix acts once more for each further copy: the vertical semi-axis goes from 8 to 4 and
// then to 2, so the ratios against 8 are 0.5 and 0.25. The source circle stays a circle and is not
// among the ellipses.
TEST(TransformEngine, ScaledCopiesOfACircleCompound) {
  XformFixture f;
  f.L.PickEntityAt(FIG_CIRCLE, f.Arc(0, 0, 8, 0, 360));
  const tagGEOMATRIX m = Scaling(0, 0, 1, 0.5);
  ASSERT_EQ(f.X.TransformSelection(&m, 2, 0, true), 1);
  const std::vector<int> e = f.LiveIndexes(FIG_ELLIPSE);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_NEAR(f.doc.m_Ellipses[e[0]].ratio, 0.5, kTol);
  EXPECT_NEAR(f.doc.m_Ellipses[e[1]].ratio, 0.25, kTol);
}

// The record kind follows the resulting shape, not the source: semi-axes 10 and 5 with y doubled
// become 10 and 10, so the result moves to the circle store and no live ellipse remains.
TEST(TransformEngine, AnEllipseThatComesOutRoundIsACircle) {
  XformFixture f;
  const int e = AddEllipse(f.doc, {0, 0}, 10, 5, 0);
  ASSERT_GE(e, 0);
  f.L.PickEntityAt(FIG_ELLIPSE, e);
  const tagGEOMATRIX m = Scaling(0, 0, 1, 2);
  ASSERT_EQ(f.X.TransformSelection(&m, 0, 0, true), 1);
  EXPECT_TRUE(f.LiveIndexes(FIG_ELLIPSE).empty());
  ASSERT_EQ(f.LiveIndexes(FIG_CIRCLE).size(), 1u);
  EXPECT_NEAR(f.doc.m_Circles[f.LiveIndexes(FIG_CIRCLE)[0]].circ.r, 10, kTol);
}

TEST(TransformEngine, ShearedCircleIsTheEllipseThroughTheShearedPoints) {
  XformFixture f;
  f.L.PickEntityAt(FIG_CIRCLE, f.Arc(3, 4, 5, 0, 360));
  const tagGEOMATRIX m = ShearX(0.7);
  ASSERT_EQ(f.X.TransformSelection(&m, 0, 0, true), 1);
  ASSERT_EQ(f.LiveIndexes(FIG_ELLIPSE).size(), 1u);
  const tagFIGELLIPSE& e = f.doc.m_Ellipses[f.LiveIndexes(FIG_ELLIPSE)[0]];
  // Every sheared circle point satisfies the ellipse's implicit equation.
  const double ct = std::cos(e.tilt * M_PI / 180), st = std::sin(e.tilt * M_PI / 180);
  for (int k = 0; k < 12; ++k) {
    // Twelve points, 30 degrees apart, on the source circle. They go through the same matrix as
    // the figure, which checks the ellipse without repeating the engine's way of finding its axes.
    const double t = k * M_PI / 6;
    tagBPOINT p{3 + 5 * std::cos(t), 4 + 5 * std::sin(t)};
    GeoMatrixApply(&m, &p);
    const double dx = p.x - e.arc.cx, dy = p.y - e.arc.cy;
    // Turns the offset from the centre back by the tilt into the ellipse's own axes and divides by
    // the semi-axes r and r * ratio. A point on the ellipse then gives u * u + v * v = 1.
    const double u = (dx * ct + dy * st) / e.arc.r;
    const double v = (-dx * st + dy * ct) / (e.arc.r * e.ratio);
    EXPECT_NEAR(u * u + v * v, 1.0, 1e-12) << k;
  }
}

// ---- partial picks ---------------------------------------------------------------------------------------

TEST(TransformEngine, PartlyPickedLinesMoveOneEndAndVanishWhenDegenerate) {
  struct Case {
    int part;
    double dx;
    size_t live;
    tagBLINE expect;
  };
  const Case cases[] = {
      {0, 5, 1, {{5, 0}, {15, 0}}},
      {1, 5, 1, {{5, 0}, {10, 0}}},
      {2, 5, 1, {{0, 0}, {15, 0}}},
      {2, -10, 0, {}},
  };
  for (const Case& c : cases) {
    XformFixture f;
    const int i = f.Line(0, 0, 10, 0);
    f.L.PickEntityAt(FIG_LINE, i);
    // PickEntityAt picks the whole line, so the test sets the part by hand on the list entry.
    f.L.lines[0].kind = FIG_LINE + c.part;
    const tagGEOMATRIX m = Translation(c.dx, 0);
    ASSERT_EQ(f.X.TransformSelection(&m, 0, 0, true), 1);
    const std::vector<int> live = f.LiveIndexes(FIG_LINE);
    ASSERT_EQ(live.size(), c.live) << c.part << " " << c.dx;
    if (live.empty()) continue;
    const tagBLINE& l = f.doc.m_Lines[live[0]].line;
    EXPECT_NEAR(l.p1.x, c.expect.p1.x, kTol);
    EXPECT_NEAR(l.p2.x, c.expect.p2.x, kTol);
  }
}

// Moving one end of an arc keeps the centre and the angle of the other end; the new radius is the
// moved point's distance from the centre. Start point: (10, 0) goes to (10, -10), so r is the root
// of 200, the start is 315 and the sweep up to 90 is 90 - 315 + 360 = 135. End point: (0, 10) goes
// to (-10, 10), at 135 degrees, and the start stays 0. Radius 0 in the table marks the case where
// no arc may remain.
TEST(TransformEngine, ArcEndMovedKeepsTheCentre) {
  struct Case {
    int part;
    double dx, dy;
    double r, start, sweep;
  };
  // Arc centre (0,0) r 10 from 0 to 90: start point (10,0), end (0,10).
  const Case cases[] = {
      {1, 0, -10, std::sqrt(200.0), 315, 135},
      {2, -10, 0, std::sqrt(200.0), 0, 135},
      {1, -10, 0, 0, 0, 0},  // onto the centre: nothing is left
  };
  for (const Case& c : cases) {
    XformFixture f;
    f.L.PickEntityAt(FIG_CIRCLE, f.Arc(0, 0, 10, 0, 90));
    f.L.circles[0].kind = FIG_CIRCLE + c.part;
    const tagGEOMATRIX m = Translation(c.dx, c.dy);
    ASSERT_EQ(f.X.TransformSelection(&m, 0, 0, true), 1);
    ASSERT_EQ(f.LiveIndexes(FIG_CIRCLE).size(), c.r > 0 ? 1u : 0u) << c.part;
    if (c.r == 0) continue;
    const tagBCIRC& o = f.doc.m_Circles[f.LiveIndexes(FIG_CIRCLE)[0]].circ;
    EXPECT_NEAR(o.cx, 0, kTol);
    EXPECT_NEAR(o.r, c.r, kTol) << c.part;
    EXPECT_NEAR(o.start, c.start, 1e-9) << c.part;
    EXPECT_NEAR(o.sweep, c.sweep, 1e-9) << c.part;
  }
}

// An arc whose start angle lies very far from zero (as a file may hold):
// moving its start point still ends, with a sweep within one turn.
TEST(TransformEngine, ArcEndMovedFromAFarStartAngle) {
  // Doubles near 1e17 are 16 apart, and at 1e300 adding or subtracting 360 changes nothing.
  // Bringing such an angle into one turn by repeated steps of 360 would practically never finish,
  // so the angle code must not loop that way.
  for (double start : {1e17, 1e300}) {
    SCOPED_TRACE(start);
    XformFixture f;
    f.L.PickEntityAt(FIG_CIRCLE, f.Arc(0, 0, 10, start, 90));
    f.L.circles[0].kind = FIG_CIRCLE + 1;
    const tagGEOMATRIX m = Translation(1, 1);
    ASSERT_EQ(f.X.TransformSelection(&m, 0, 0, true), 1);
    ASSERT_EQ(f.LiveIndexes(FIG_CIRCLE).size(), 1u);
    const tagBCIRC& o = f.doc.m_Circles[f.LiveIndexes(FIG_CIRCLE)[0]].circ;
    // Only the range is checked: with a start this large, start + 90 is already rounded, so there
    // is no exact sweep to expect.
    EXPECT_GT(o.sweep, 0);
    EXPECT_LE(o.sweep, 360);
  }
}

// As with circular arcs, but the moved point is measured with y divided by the kept ratio, and the
// angles are those of the stretched circle. Start: (10, 0) goes to (10, -5), which counts as (10,
// -10), giving a as the root of 200 and 315 degrees. End: (0, 5) goes to (-5, 5), which counts as
// (-5, 10), giving the root of 125 and atan2(10, -5), about 116.57 degrees.
TEST(TransformEngine, EllipticArcEndMovedKeepsCentreRatioAndTilt) {
  struct Case {
    int part;
    double dx, dy;
    double a, start, sweep;
  };
  // Centre (0,0), a 10, ratio 0.5, from 0 to 90: start (10,0), end (0,5).
  const Case cases[] = {
      {1, 0, -5, std::sqrt(200.0), 315, 135},
      {2, -5, 0, std::sqrt(125.0), 0, std::atan2(10.0, -5.0) * 180 / M_PI},
  };
  for (const Case& c : cases) {
    XformFixture f;
    const EllipseArcRange range{0, 90};
    const int e = AddEllipse(f.doc, {0, 0}, 10, 5, 0, &range);
    ASSERT_GE(e, 0);
    f.L.PickEntityAt(FIG_ELLIPSE, e);
    f.L.ellipses[0].kind = FIG_ELLIPSE + c.part;
    const tagGEOMATRIX m = Translation(c.dx, c.dy);
    ASSERT_EQ(f.X.TransformSelection(&m, 0, 0, true), 1);
    ASSERT_EQ(f.LiveIndexes(FIG_ELLIPSE).size(), 1u) << c.part;
    const tagFIGELLIPSE& o = f.doc.m_Ellipses[f.LiveIndexes(FIG_ELLIPSE)[0]];
    EXPECT_NEAR(o.arc.cx, 0, kTol);
    EXPECT_NEAR(o.ratio, 0.5, kTol);
    EXPECT_NEAR(o.tilt, 0, kTol);
    EXPECT_NEAR(o.arc.r, c.a, kTol) << c.part;
    EXPECT_NEAR(o.arc.start, c.start, 1e-9) << c.part;
    EXPECT_NEAR(o.arc.sweep, c.sweep, 1e-9) << c.part;
  }
}

TEST(TransformEngine, MarkedPolylineVerticesMoveAndTheMarksAreCleared) {
  XformFixture f;
  const int p = f.Polyline({{0, 0}, {10, 0}, {10, 10}});
  f.L.PickEntityAt(FIG_POLYLINE, p);
  // For a polyline, + 1 means that single vertices are picked. Which ones is kept apart from the
  // pick, in the stretch marks under the kind and index, with one mark per vertex; here the last
  // two move and the first stays.
  f.L.polylines[0].kind = FIG_POLYLINE + 1;
  f.s.selection.stretch.Get(FIG_POLYLINE, p, 3) = {0, 1, 1};
  const tagGEOMATRIX m = Translation(5, 0);
  ASSERT_EQ(f.X.TransformSelection(&m, 0, 0, true), 1);
  const std::vector<int> live = f.LiveIndexes(FIG_POLYLINE);
  ASSERT_EQ(live.size(), 1u);
  const tagFIGPOLY& out = f.doc.m_Polylines[live[0]];
  ASSERT_EQ(out.nPoints, 3);
  EXPECT_NEAR(out.points[0].x, 0, kTol);
  EXPECT_NEAR(out.points[1].x, 15, kTol);
  EXPECT_NEAR(out.points[2].x, 15, kTol);
  // Its segment lines follow it; the old ones went with the old polyline.
  int segments = 0;
  DocLines(f.doc).ForEachSegmentOf(live[0], [&](const LineView& l) {
    EXPECT_EQ(l.owner, live[0]);
    EXPECT_GE(l.head.state, 0);
    const auto k = static_cast<std::size_t>(segments);
    EXPECT_NEAR(l.line.p1.x, out.points[k].x, kTol);
    EXPECT_NEAR(l.line.p1.y, out.points[k].y, kTol);
    EXPECT_NEAR(l.line.p2.x, out.points[k + 1].x, kTol);
    EXPECT_NEAR(l.line.p2.y, out.points[k + 1].y, kTol);
    ++segments;
  });
  EXPECT_EQ(segments, 2);
  // Counts the segments of the whole drawing: two means the old polyline's segments are gone along
  // with it and only the new ones live.
  EXPECT_EQ(f.LiveSegments().size(), 2u);
  EXPECT_TRUE(f.LiveIndexes(FIG_LINE).empty());
  // The marks are keyed by the polyline's index, and that record is now deleted, so they must not
  // outlive the move.
  EXPECT_TRUE(f.s.selection.stretch.Empty());
}

// A segment cannot leave its polyline and stay part of it. The polyline is deleted, its other
// segment lives on as a free line, and the moved segment is appended as a new one, hence two lines
// with the moved one last. One undo step must bring back the polyline together with its segments.
TEST(TransformEngine, ASegmentLineMovedAloneTakesItsPolylineApart) {
  XformFixture f;
  const int p = f.Polyline({{0, 0}, {10, 0}, {10, 10}});
  const int first = f.doc.m_Polylines[p].firstSegment;
  const auto before = f.Snap();
  f.L.PickEntityAt(FIG_LINE, first);
  const tagGEOMATRIX m = Translation(0, -5);
  ASSERT_EQ(f.X.TransformSelection(&m, 0, 0, true), 1);
  EXPECT_TRUE(f.LiveIndexes(FIG_POLYLINE).empty());
  const std::vector<int> live = f.LiveIndexes(FIG_LINE);
  ASSERT_EQ(live.size(), 2u);
  const tagBLINE& moved = f.doc.m_Lines[live[1]].line;
  EXPECT_NEAR(moved.p1.y, -5, kTol);
  EXPECT_NEAR(moved.p2.y, -5, kTol);
  f.doc.UndoStep(false);
  EXPECT_TRUE(f.Snap() == before);
}

// Two segments of one polyline picked together: the first to go takes the
// polyline apart, the second moves as the free line it became; undo puts the
// polyline back and redo takes it apart again, exactly.
TEST(TransformEngine, TwoSegmentsOfOnePolylineMoveTogetherInOneUndoStep) {
  XformFixture f;
  const int p = f.Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  std::vector<int> segments;
  DocLines(f.doc).ForEachSegmentOf(p, [&](const LineView& l) { segments.push_back(l.index); });
  ASSERT_EQ(segments.size(), 3u);
  const auto before = f.Snap();
  f.L.PickEntityAt(FIG_LINE, segments[0]);
  f.L.PickEntityAt(FIG_LINE, segments[2]);
  const tagGEOMATRIX m = Translation(0, -5);
  ASSERT_EQ(f.X.TransformSelection(&m, 0, 0, true), 1);
  EXPECT_TRUE(f.LiveIndexes(FIG_POLYLINE).empty());
  // The middle segment was not picked and stays at (10, 0) to (10, 10), now as a free line; the
  // first and third are 5 lower and no longer touch it.
  cmdtest::ExpectLines(f.LiveLines(), {{0, -5, 10, -5}, {10, 0, 10, 10}, {10, 5, 0, 5}},
                       "after the move");
  const auto after = f.Snap();
  f.doc.UndoStep(false);
  EXPECT_TRUE(f.Snap() == before);
  f.doc.OnEditRedo();
  EXPECT_TRUE(f.Snap() == after);
  f.doc.UndoStep(false);
  EXPECT_TRUE(f.Snap() == before);
}

// A negative count transforms without using up the picks, so the entry still holds its partial
// kind afterwards. ClearPartialSelection then turns it back into a pick of the whole line.
TEST(TransformEngine, ANegativeCountKeepsThePicksAndMarks) {
  XformFixture f;
  const int i = f.Line(0, 0, 10, 0);
  f.L.PickEntityAt(FIG_LINE, i);
  f.L.lines[0].kind = FIG_LINE + 2;
  const tagGEOMATRIX m = Translation(0, 5);
  ASSERT_EQ(f.X.TransformSelection(&m, -1, 0, true), 1);
  EXPECT_EQ(f.L.lines[0].kind, FIG_LINE + 2);
  f.X.ClearPartialSelection();
  EXPECT_EQ(f.L.lines[0].kind, FIG_LINE);
}

TEST(TransformEngine, CurvesAreRebuiltFromTheirMovedControlPoints) {
  XformFixture f;
  tagFIGCURVE c;
  f.doc.FillFigHead(&c.head);
  c.head.state = 1;
  c.kind = 3;
  c.control = {{0, 0}, {10, 20}, {30, 20}, {40, 0}};
  c.nControl = 4;
  ASSERT_EQ(BuildBezierPoints(&c), 1);
  const int src = f.doc.AppendCurve(&c, true);
  f.L.PickEntityAt(FIG_CURVE, src);
  const tagGEOMATRIX m = Rotation(0, 0, 90);
  ASSERT_EQ(f.X.TransformSelection(&m, 0, 0, true), 1);
  const std::vector<int> live = f.LiveIndexes(FIG_CURVE);
  ASSERT_EQ(live.size(), 1u);
  const tagFIGCURVE& out = f.doc.m_Curves[live[0]];
  ASSERT_EQ(out.nComputed, c.nComputed);
  // The local c keeps the points computed before the move, so it serves as the reference. Turning
  // by 90 about the origin takes (x, y) to (-y, x), and the rebuilt points must match that one by
  // one.
  for (std::size_t k = 0; k < out.computed.size(); ++k) {
    EXPECT_NEAR(out.computed[k].x, -c.computed[k].y, 1e-6);
    EXPECT_NEAR(out.computed[k].y, c.computed[k].x, 1e-6);
  }
}

// ---- links ---------------------------------------------------------------------------------------------

TEST(TransformEngine, CopiesOfAGroupShareOneNewGroup) {
  for (int groupPick : {1, 0}) {
    XformFixture f;
    const int g = f.doc.NewNamedGroup("G", nullptr);
    ASSERT_GT(g, 0);
    const int a = f.Line(0, 0, 10, 0), b = f.Line(0, 5, 10, 5);
    const int c = f.Arc(5, 20, 2, 0, 360);
    f.doc.m_Lines[a].head.link = f.doc.m_Lines[b].head.link = g;
    f.doc.m_Circles[c].head.link = g;
    f.doc.m_bGroupPick = groupPick;
    f.L.PickEntityAt(FIG_LINE, a);
    f.L.PickEntityAt(FIG_LINE, b);
    f.L.PickEntityAt(FIG_CIRCLE, c);
    const tagGEOMATRIX m = Translation(0, 50);
    ASSERT_EQ(f.X.TransformSelection(&m, 2, 0, true), 1);
    const int groups = f.doc.m_Groups.Count();
    std::vector<int> links;
    for (int i : f.LiveIndexes(FIG_LINE))
      if (i != a && i != b) links.push_back(f.doc.m_Lines[i].head.link);
    for (int i : f.LiveIndexes(FIG_CIRCLE))
      if (i != c) links.push_back(f.doc.m_Circles[i].head.link);
    ASSERT_EQ(links.size(), 6u);
    if (groupPick) {
      // Group links count from 1 while the store counts from 0: the new group has link g + 1 and
      // sits at index g.
      ASSERT_EQ(groups, g + 1);
      ASSERT_TRUE(f.doc.m_Groups[g].name);
      EXPECT_EQ(f.doc.m_Groups[g].name.view(), "G");
      for (int l : links) EXPECT_EQ(l, g + 1);
    } else {
      EXPECT_EQ(groups, g);
      for (int l : links) EXPECT_EQ(l, 0);
    }
  }
}

// With a link filter the result tells whether the requested undo step is still unused: 1 when no
// record was written, 0 once one was. A caller going through several groups can tell from it
// whether the step is still to be opened.
TEST(TransformEngine, ALinkFilteredMoveTakesOnlyThatGroupAndReportsAnUnusedStep) {
  XformFixture f;
  const int g = f.doc.NewNamedGroup("G", nullptr);
  const int a = f.Line(0, 0, 10, 0), b = f.Line(0, 5, 10, 5);
  f.doc.m_Lines[a].head.link = g;
  f.L.PickEntityAt(FIG_LINE, a);
  f.L.PickEntityAt(FIG_LINE, b);
  const tagGEOMATRIX m = Translation(0, 50);
  const int undoEnd = f.doc.UndoEnd();
  // A group nobody belongs to: nothing written, the flag comes back set.
  EXPECT_EQ(f.X.TransformSelection(&m, 0, g + 7, true), 1);
  EXPECT_EQ(f.doc.UndoEnd(), undoEnd);
  // The group: only its line moves, the flag is used up.
  EXPECT_EQ(f.X.TransformSelection(&m, 0, g, true), 0);
  EXPECT_LT(f.doc.m_Lines[a].head.state, 0);
  EXPECT_GE(f.doc.m_Lines[b].head.state, 0);
  EXPECT_EQ(f.L.lines[1].kind, FIG_LINE);  // the picks stay for the next group
}

// ---- undo --------------------------------------------------------------------------------------------

TEST(TransformEngine, EachOperationIsOneUndoStepThatRestoresTheDrawing) {
  struct Case {
    const char* name;
    tagGEOMATRIX m;
    int count;
  };
  const Case cases[] = {
      {"move", Translation(3, 4), 0},
      {"copy x3", Rotation(0, 0, 20), 3},
      {"scale to ellipses", Scaling(0, 0, 2, 1), 0},
      {"mirror copy", Mirror(0, 0, 0, 10), 1},
  };
  for (const Case& c : cases) {
    XformFixture f;
    const int l = f.Line(0, 0, 10, 0);
    const int a = f.Arc(20, 0, 5, 10, 80);
    const int p = f.Point(7, 7);
    const int poly = f.Polyline({{0, 20}, {10, 20}, {10, 30}});
    const auto before = f.Snap();
    const int stepBefore = f.doc.UndoStepCounter();
    f.L.PickEntityAt(FIG_LINE, l);
    f.L.PickEntityAt(FIG_CIRCLE, a);
    f.L.PickEntityAt(FIG_POINT, p);
    f.L.PickEntityAt(FIG_POLYLINE, poly);
    ASSERT_EQ(f.X.TransformSelection(&c.m, c.count, 0, true), 1) << c.name;
    EXPECT_EQ(f.doc.UndoStepCounter(), stepBefore + 1) << c.name;
    EXPECT_FALSE(f.Snap() == before) << c.name;
    f.doc.UndoStep(false);
    EXPECT_TRUE(f.Snap() == before) << c.name;
    // In the unequal scale the arc is replaced by a record in another store, so the undo must
    // reach the ellipses as well as the circles.
    EXPECT_TRUE(f.LiveIndexes(FIG_ELLIPSE).empty()) << c.name;
  }
}

// ---- free placement ---------------------------------------------------------------------------------

TEST(TransformEngine, FreePlacementScalesAboutTheOriginAndTurnsOntoTheTarget) {
  XformFixture f;
  FreePlacement p;
  p.origin = {10, 10};
  p.target = {100, 0};
  p.scaleX = 2;
  p.scaleY = -1;
  p.angle = 90;
  f.X.SetFreePlacement(p);
  tagBPOINT q{11, 12};
  f.X.PlacePoint(&q);
  // offset (1, 2) -> (2, -2) -> turned 90: (2, 2)
  EXPECT_NEAR(q.x, 102, kTol);
  EXPECT_NEAR(q.y, 2, kTol);
  tagBPOINT s{11, 12};
  f.X.PlacePointBySign(&s);
  // offset (1, 2) -> (1, -2) -> turned 90: (2, 1)
  EXPECT_NEAR(s.x, 102, kTol);
  EXPECT_NEAR(s.y, 1, kTol);
  // With the axis turn the offset is first turned back by the axis angle.
  FreePlacement t;
  t.axisTurn = true;
  t.axisAngle = 30;
  t.target = {1, 1};
  f.X.SetFreePlacement(t);
  // A point 10 away at 30 degrees. Turned back by the axis angle it becomes (10, 0), and the
  // target (1, 1) makes it (11, 1); the factors and the angle left at their defaults change
  // nothing.
  tagBPOINT r{10 * std::cos(M_PI / 6), 10 * std::sin(M_PI / 6)};
  f.X.PlacePoint(&r);
  EXPECT_NEAR(r.x, 11, kTol);
  EXPECT_NEAR(r.y, 1, kTol);
  f.X.SetFreePlacement(p);
  // The free move of a circle by unequal factors makes an ellipse.
  f.L.PickEntityAt(FIG_CIRCLE, f.Arc(10, 10, 3, 0, 360));
  // With no matrix the engine uses the free placement set last, which is why p is set again after
  // t. The circle's centre is the placement's origin and so lands exactly on the target.
  ASSERT_EQ(f.X.TransformSelection(nullptr, 0, 0, true), 1);
  EXPECT_TRUE(f.X.Mirrored());
  ASSERT_EQ(f.LiveIndexes(FIG_ELLIPSE).size(), 1u);
  const tagFIGELLIPSE& e = f.doc.m_Ellipses[f.LiveIndexes(FIG_ELLIPSE)[0]];
  EXPECT_NEAR(e.arc.cx, 100, kTol);
  EXPECT_NEAR(e.arc.cy, 0, kTol);
  // Accepts either axis as the first: a 6 with ratio 0.5 and a 3 with ratio 2 both give semi-axes
  // 3 and 6.
  EXPECT_NEAR(e.arc.r * std::min(e.ratio, 1.0), 3, kTol);
  EXPECT_NEAR(e.arc.r * std::max(e.ratio, 1.0), 6, kTol);
}

TEST(TransformEngine, MirrorMatrixReflectsAboutLinesThroughTheOrigin) {
  const tagGEOMATRIX m = Mirror(0, 0, 1, 1);
  EXPECT_EQ(m.kind, GEO_MATRIX_MIRROR_LINE);
  EXPECT_NEAR(m.angle, 45, 1e-6);
  tagBPOINT p{3, 1};
  GeoMatrixApply(&m, &p);
  EXPECT_NEAR(p.x, 1, kTol);
  EXPECT_NEAR(p.y, 3, kTol);
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// ---- the drag preview ---------------------------------------------------------------------------------

TEST(TransformEnginePreview, PickedCirclesAreDrawnAsTheirImages) {
  struct Case {
    const char* name;
    tagGEOMATRIX m;
    double a, b;  // semi-axes along x and y of the image, centred on the origin
  };
  const Case cases[] = {
      {"scale x 2", Scaling(0, 0, 2, 1), 40, 20},
      {"scale y 0.5, mirrored", Scaling(0, 0, -1, 0.5), 20, 10},
      {"turned", Rotation(0, 0, 30), 20, 20},
  };
  for (const Case& c : cases) {
    seltest::SelFixture f;
    SelectionTransform x(f.h.doc, f.sel.lists, f.h.settings.dim);
    // The preview draws through this engine, so it has to be set before DrawPickedTransformed.
    f.sel.temps.SetTransformEngine(&x);
    const tagBCIRC circle{0, 0, 20, 0, 360};
    f.L().AddPickedCircle(FIG_CIRCLE, f.h.doc.AppendCircleGeom(0, &circle), circle);
    // Drops what was recorded while the circle was picked, so that the lines below come from the
    // preview alone.
    f.dev.Clear();
    f.sel.temps.DrawPickedTransformed(&c.m);
    const std::vector<DevCall> lines = f.dev.Of(DevOp::Line);
    // The outline is drawn as chords. Without a minimum number the loop would pass on an empty
    // drawing.
    ASSERT_GE(lines.size(), 8u) << c.name;
    for (const DevCall& l : lines) {
      const tagBPOINT p = DcDeviceToWorld(&f.dc, l.points[0]);
      // 2 pixels per unit: within a pixel of the image's outline.
      EXPECT_NEAR(std::hypot(p.x / c.a, p.y / c.b), 1.0, 1.0 / c.b) << c.name;
    }
    // The engine x is declared after the fixture and so destroyed before it; resetting keeps the
    // fixture from holding a pointer to a dead object.
    f.sel.temps.SetTransformEngine(nullptr);
  }
}

// The preview of an arc whose start point is dragged, the arc starting
// very far from zero (as a file may hold): drawn, and the drawing ends.
TEST(TransformEnginePreview, ArcEndDraggedFromAFarStartAngle) {
  for (double start : {1e17, 1e300}) {
    SCOPED_TRACE(start);
    seltest::SelFixture f;
    SelectionTransform x(f.h.doc, f.sel.lists, f.h.settings.dim);
    f.sel.temps.SetTransformEngine(&x);
    const tagBCIRC arc{0, 0, 20, start, 90};
    // + 1 picks only the start point, which sends the preview through the same end-moving case as
    // the operation. The arc is added with its extreme start angle unchanged.
    f.L().AddPickedCircle(FIG_CIRCLE + 1, f.h.doc.AppendCircleGeom(0, &arc), arc);
    f.dev.Clear();
    const tagGEOMATRIX m = Translation(1, 1);
    f.sel.temps.DrawPickedTransformed(&m);
    EXPECT_FALSE(f.dev.calls.empty());
    f.sel.temps.SetTransformEngine(nullptr);
  }
}

TEST(TransformEnginePreview, PickedCurvesAreDrawnAsTheCurveTheyBecome) {
  seltest::SelFixture f;
  SelectionTransform x(f.h.doc, f.sel.lists, f.h.settings.dim);
  f.sel.temps.SetTransformEngine(&x);
  tagFIGCURVE c;
  f.h.doc.FillFigHead(&c.head);
  c.head.state = 1;
  c.kind = 3;
  c.control = {{-40, -20}, {-20, 30}, {20, 30}, {40, -20}};
  c.nControl = 4;
  c.divisions = 4;
  ASSERT_EQ(BuildBezierPoints(&c), 1);
  f.L().PickEntityAt(FIG_CURVE, f.h.doc.AppendCurve(&c, true));
  const tagGEOMATRIX m = Scaling(0, 0, 1.5, -0.5);
  f.dev.Clear();
  f.sel.temps.DrawPickedTransformed(&m);
  const std::vector<DevCall> lines = f.dev.Of(DevOp::Line);
  // A Bezier curve's points follow an affine map: the image of each one.
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.nComputed - 1));
  // Line k starts at computed point k, so its first point is compared with that point's image; a
  // pixel of slack covers rounding to the device.
  for (std::size_t k = 0; k < lines.size(); ++k) {
    tagBPOINT p = c.computed[k];
    GeoMatrixApply(&m, &p);
    const DevPoint d = DcWorldToDevice(&f.dc, &p);
    EXPECT_NEAR(lines[k].points[0].x, d.x, 1) << k;
    EXPECT_NEAR(lines[k].points[0].y, d.y, 1) << k;
  }
  f.sel.temps.SetTransformEngine(nullptr);
}

TEST(TransformEnginePreview, AMoveTakesTheTextFramesOffTheView) {
  for (int count : {0, 1}) {
    seltest::SelFixture f;
    SelectionTransform x(f.h.doc, f.sel.lists, f.h.settings.dim);
    f.L().AddPickedText(f.AddText(10, 10, "AB"));
    const FigColor erase = f.L().Display().crErase;
    // Adding the text may already have drawn in the erase colour, so only calls beyond this number
    // count as the erasing done by the operation.
    const int erasedBefore = f.CallsInColour(erase);
    const tagGEOMATRIX m = Translation(5, 0);
    ASSERT_EQ(x.TransformSelection(&m, count, 0, true), 1);
    EXPECT_EQ(f.L().texts.size(), 0u);
    // A move erases the frame; a copy takes the highlight off through the
    // lists, which draw the frame in the erase colour too.
    EXPECT_GT(f.CallsInColour(erase), erasedBefore) << count;
  }
}

}  // namespace
}  // namespace tv
