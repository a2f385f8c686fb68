// Ellipse geometry: the circle space, trimming, turning a direction, and
// the builders (typed axes, a stretched arc, a scaled ellipse).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_geom.h"
#include "cad/model/ellipse_points.h"
#include "cad/model/record_ops.h"

using tv::CDrawDoc;

namespace {

// Checks the ellipse operations against points worked out directly from the parameters. Make
// builds a record, At evaluates it at a parameter, and Scaled applies the scale and turn under
// test to a point, so the expected values do not pass through the functions being tested. The
// geometry tests work on a single record in place. The tests that add records use a CDrawDoc and
// look at the returned index or code, the stores that grow and the undo state. Refused input is
// expected to leave the record or the document unchanged.
constexpr double kRad = GEO_DEG_PER_RAD;

// FigInitEllipse comes first so that the fields not set here, such as the head and the outline
// points, hold their initial values. The parameters are written after it so that it cannot replace
// them.
tagFIGELLIPSE Make(tagBCIRC arc, double ratio, double tilt) {
  tagFIGELLIPSE e;
  FigInitEllipse(&e);
  e.arc = arc;
  e.ratio = ratio;
  e.tilt = tilt;
  return e;
}

// The point of the record at parameter t (degrees).
tagBPOINT At(const tagFIGELLIPSE& e, double t) {
  // The parameter is not the direction seen from the centre: x and y are taken along the record's
  // own axes, a = r and b = r * ratio, and then turned by the tilt. With centre (5, 5), r 10,
  // ratio 0.5, tilt 30 and t 90, the local point (0, 5) becomes about (2.5, 9.33).
  const double c = std::cos(e.tilt / kRad), s = std::sin(e.tilt / kRad);
  const double x = e.arc.r * std::cos(t / kRad), y = e.arc.r * e.ratio * std::sin(t / kRad);
  return {e.arc.cx + x * c - y * s, e.arc.cy + x * s + y * c};
}

// A point p scaled about the centre and turned by angle degrees.
tagBPOINT Scaled(const tagBPOINT& p, const tagBPOINT& centre, double sx, double sy, double angle) {
  // The scale is applied along the drawing's axes before the turn, and with unequal factors the
  // order matters. An offset of (1, 0) with sx 2 and a turn of 90 ends at (0, 2); turning first
  // would give (0, 1) for sy 1.
  const double x = (p.x - centre.x) * sx, y = (p.y - centre.y) * sy;
  const double c = std::cos(angle / kRad), s = std::sin(angle / kRad);
  return {centre.x + x * c - y * s, centre.y + x * s + y * c};
}

// Distance between two directions in degrees, the short way round, from 0 to 180. For 359 and 1
// the remainder is 358 and the result 2, so values on both sides of the wrap compare as close.
double AngleGap(double a, double b) {
  const double d = std::fmod(std::fabs(a - b), 360.0);
  return std::min(d, 360.0 - d);
}

}  // namespace

TEST(EllipseGeom, MapToCircleSpaceSendsTheOutlineOntoTheCircle) {
  // The second case has its b axis longer, 6 * 2.5 = 15, so its circle must have radius 15, while
  // the first keeps its a of 10.
  const tagFIGELLIPSE cases[] = {Make({3, -4, 10, 20, 200}, 0.4, 35),
                                 Make({-1, 2, 6, 0, 360}, 2.5, 300)};
  for (const tagFIGELLIPSE& e : cases) {
    std::vector<tagBPOINT> pts;
    for (double t : {0.0, 37.0, 90.0, 181.0, 300.0}) pts.push_back(At(e, t));
    tagBCIRC circle{};
    // The points are overwritten with their circle-space positions, relative to a centre at the
    // origin, which is why the checks below measure from (0, 0).
    ASSERT_EQ(FigMapToEllipseCircle(&e, &circle, static_cast<int>(pts.size()), pts.data()), 1);
    EXPECT_NEAR(circle.r, std::max(e.arc.r, e.arc.r * e.ratio), 1e-12);
    EXPECT_EQ(circle.start, e.arc.start);
    EXPECT_EQ(circle.sweep, e.arc.sweep);
    // Must list the same parameters in the same order as the loop that filled pts, since the two
    // are matched by index.
    const double ts[] = {0.0, 37.0, 90.0, 181.0, 300.0};
    for (std::size_t i = 0; i < pts.size(); ++i) {
      EXPECT_NEAR(std::hypot(pts[i].x, pts[i].y), circle.r, 1e-9) << i;
      // The circle-space direction is the parameter.
      EXPECT_LT(AngleGap(std::atan2(pts[i].y, pts[i].x) * kRad, ts[i]), 1e-7) << i;
    }
  }
}

TEST(EllipseGeom, RotateAngle) {
  // A direction of zero length has nothing to turn, so 45 stays 45 despite the turn of 90. The
  // last row shows that a negative angle is brought into range even without a turn: -30 becomes
  // 330.
  struct Case {
    double angle, length, turn, want;
  } cases[] = {
      {30, 5, 90, 120}, {350, 1, 20, 10}, {0, 2, -90, 270}, {45, 0, 90, 45}, {-30, 3, 0, 330},
  };
  for (const Case& c : cases) {
    const double got =
        EllipseRotateAngle(c.angle, c.length, std::sin(c.turn / kRad), std::cos(c.turn / kRad));
    // Degrees and radians convert by the drawing's fixed constant.
    EXPECT_NEAR(got, c.want, 1e-7) << c.angle << " " << c.turn;
    // The range is half open: a full turn has to come back as 0, not 360.
    EXPECT_GE(got, 0.0);
    EXPECT_LT(got, 360.0);
  }
}

TEST(EllipseGeom, TrimArcToPointMovesTheNearEndToTheParameter) {
  // In the second and third rows the half ellipse 0 to 180 is cut at 90. A pick at 30 keeps 0 to
  // 90, and a pick at 150 keeps 90 to 180, so start becomes 90 with a sweep of 90.
  struct Case {
    tagBCIRC arc;
    double ratio, tilt;
    double endAt, pickAt;  // parameters of the end point and the pick point
    int flag;
    double start, sweep;
  } cases[] = {
      // A whole ellipse with flag 0 starts at the point.
      {{0, 0, 10, 0, 360}, 0.5, 90, 60, 100, 0, 60, 360},
      // An arc keeps the part on the pick point's side.
      {{5, 5, 10, 0, 180}, 0.5, 30, 90, 30, 1, 0, 90},
      {{5, 5, 10, 0, 180}, 0.5, 30, 90, 150, 1, 90, 90},
      // The b axis the longer one: the parameters stay those of the record.
      {{0, 0, 4, 10, 200}, 3.0, 0, 120, 60, 1, 10, 110},
  };
  for (const Case& c : cases) {
    tagFIGELLIPSE e = Make(c.arc, c.ratio, c.tilt);
    // The function receives drawing points rather than parameters, so it has to recover the
    // parameters through the centre, tilt and ratio.
    const tagBPOINT end = At(e, c.endAt), pick = At(e, c.pickAt);
    EllipseTrimArcToPoint(&end, &pick, &e, c.flag);
    EXPECT_NEAR(e.arc.start, c.start, 1e-7) << c.endAt << " " << c.pickAt;
    EXPECT_NEAR(e.arc.sweep, c.sweep, 1e-7) << c.endAt << " " << c.pickAt;
    // Trimming changes the start and sweep; the shape must stay bit for bit the same, hence the
    // exact comparison.
    EXPECT_EQ(e.arc.r, c.arc.r);
    EXPECT_EQ(e.ratio, c.ratio);
  }
  // No circle space: left alone.
  tagFIGELLIPSE flat = Make({0, 0, 10, 0, 90}, 0.0, 0);
  // With ratio 0 the b axis has no length, so a point cannot be mapped back to a parameter.
  const tagBPOINT p{10, 0}, q{0, 10};
  EllipseTrimArcToPoint(&p, &q, &flat, 1);
  EXPECT_EQ(flat.arc.start, 0.0);
  EXPECT_EQ(flat.arc.sweep, 90.0);
}

TEST(EllipseGeom, TransformKnownCases) {
  // In the last row the tilt of 90 puts the a axis along y, where sy 1 leaves it at 10, and the b
  // axis of 5 along x, where sx 2 makes it 10. Equal axes give a circle of radius 10.
  struct Case {
    tagBCIRC arc;
    double ratio, tilt, sx, sy, turn;
    int result;
    double a, ratioOut, tiltOut;  // for a circle: a = radius
  } cases[] = {
      // Stretched along its a axis: a doubles, the ratio halves.
      {{0, 0, 10, 0, 360}, 0.5, 0, 2, 1, 0, tv::ELLIPSE_XFORM_ELLIPSE, 20, 0.25, 0},
      // A circle-like ellipse scaled evenly is a circle.
      {{0, 0, 10, 0, 360}, 1.0, 40, 3, 3, 0, tv::ELLIPSE_XFORM_CIRCLE, 30, 0, 0},
      // Even scale and a quarter turn: the shape is kept, the tilt turns.
      {{1, 1, 10, 0, 360}, 0.3, 30, 2, 2, 90, tv::ELLIPSE_XFORM_ELLIPSE, 20, 0.3, 120},
      // Squeezed across its a axis until it is round.
      {{0, 0, 10, 0, 360}, 0.5, 90, 2, 1, 0, tv::ELLIPSE_XFORM_CIRCLE, 10, 0, 0},
  };
  CDrawDoc doc;
  for (const Case& c : cases) {
    tagFIGELLIPSE e = Make(c.arc, c.ratio, c.tilt);
    // With a null second argument the result is written back into e, even when it is a circle,
    // whose radius then stands in e.arc.r.
    const int got = tv::TransformEllipse(&e, nullptr, c.sx, c.sy, std::sin(c.turn / kRad),
                                         std::cos(c.turn / kRad), doc);
    ASSERT_EQ(got, c.result) << c.sx << " " << c.sy;
    EXPECT_NEAR(e.arc.r, c.a, 1e-9);
    EXPECT_EQ(e.arc.cx, c.arc.cx);
    EXPECT_EQ(e.arc.cy, c.arc.cy);
    // Ratio and tilt are compared for an ellipse result alone; the zeros in the circle rows are
    // fillers.
    if (got == tv::ELLIPSE_XFORM_ELLIPSE) {
      EXPECT_NEAR(e.ratio, c.ratioOut, 1e-9);
      EXPECT_LT(AngleGap(e.tilt, c.tiltOut), 1e-9);
    }
  }
  // Without a step flag the document's stores must not grow, whatever the result kind.
  EXPECT_EQ(doc.m_Ellipses.Size(), 0);
  EXPECT_EQ(doc.m_Circles.Size(), 0);
}

TEST(EllipseGeom, TransformRefusesWhatHasNoEllipse) {
  CDrawDoc doc;
  // A zero factor flattens the ellipse to a line and NaN gives no shape at all. The record is
  // changed in place on success, so the checks below make sure a refusal happens before anything
  // is written.
  for (auto [sx, sy] : {std::pair{0.0, 1.0}, {1.0, 0.0}, {std::nan(""), 1.0}}) {
    tagFIGELLIPSE e = Make({0, 0, 10, 0, 360}, 0.5, 30);
    EXPECT_EQ(tv::TransformEllipse(&e, nullptr, sx, sy, 0, 1, doc), tv::ELLIPSE_XFORM_DEGENERATE);
    EXPECT_EQ(e.arc.r, 10.0);
    EXPECT_EQ(e.ratio, 0.5);
    EXPECT_EQ(e.tilt, 30.0);
  }
}

// Every point of the source, scaled and turned directly, lies on the result
// at its parameter shifted alike: the start and end points of an arc stay
// its start and end points, for circles and mirrors too.
TEST(EllipseGeom, TransformMovesEveryPointWithTheShape) {
  // The fixed seed makes the sequence repeatable, so a failing index i can be run again.
  std::mt19937_64 rng(121);
  std::uniform_real_distribution<double> u(0, 1);
  CDrawDoc doc;
  int circles = 0;
  for (int i = 0; i < 400; ++i) {
    // One case in five has ratio 1 and equal scale magnitudes, which must give a circle even when
    // mirrored; random values would hardly ever hit that.
    const bool round = i % 5 == 0;
    const double a = 1 + 99 * u(rng);
    const double ratio = round ? 1.0 : 0.05 + 2.5 * u(rng);
    const double sweep = i % 3 == 0 ? 360.0 : 1 + 358 * u(rng);
    tagFIGELLIPSE e =
        Make({100 * u(rng), -50 * u(rng), a, 360 * u(rng), sweep}, ratio, 360 * u(rng));
    if (sweep == 360.0) e.arc.start = 0;
    double sx = 0.2 + 4 * u(rng), sy = round ? sx : 0.2 + 4 * u(rng);
    // The two flips use different periods, so there are cases with one, with neither and, as at i
    // = 57, with both. Two flips together are a half turn, not a mirror.
    if (i % 7 == 1) sx = -sx;
    if (i % 11 == 2) sy = -sy;
    const double turn = 360 * u(rng);
    const tagBPOINT centre{e.arc.cx, e.arc.cy};
    // The call overwrites e, so the source points are evaluated from this copy.
    const tagFIGELLIPSE before = e;
    const int got = tv::TransformEllipse(&e, nullptr, sx, sy, std::sin(turn / kRad),
                                         std::cos(turn / kRad), doc);
    ASSERT_TRUE(got == tv::ELLIPSE_XFORM_ELLIPSE || got == tv::ELLIPSE_XFORM_CIRCLE) << i;
    // Rounding errors grow with the size of the result, so the tolerances follow it, with 1 as the
    // least scale.
    const double scale = std::max(1.0, a * std::max(std::fabs(sx), std::fabs(sy)));
    if (got == tv::ELLIPSE_XFORM_CIRCLE) {
      ++circles;
      for (double f : {0.0, 0.3, 1.0}) {
        const tagBPOINT want =
            Scaled(At(before, before.arc.start + f * sweep), centre, sx, sy, turn);
        EXPECT_NEAR(std::hypot(want.x - centre.x, want.y - centre.y), e.arc.r, 1e-7 * scale);
        if (sweep == 360.0) continue;
        // With a mirror the circle's arc runs the other way round.
        const bool mirrored = (sx < 0) != (sy < 0);
        const double dir = std::atan2(want.y - centre.y, want.x - centre.x) * kRad;
        // A mirror reverses the sense, so the source start lands on the result's end. A circle arc
        // from 30 over 90 degrees, flipped in x, runs from 60 to 150: its old start, 30, is now at
        // 150, which is 60 + (1 - 0) * 90.
        const double at =
            mirrored ? e.arc.start + (1 - f) * e.arc.sweep : e.arc.start + f * e.arc.sweep;
        EXPECT_LT(AngleGap(dir, at), 1e-6) << i << " f " << f;
      }
      continue;
    }
    const bool mirrored = (sx < 0) != (sy < 0);
    for (double f : {0.0, 0.25, 0.5, 1.0}) {
      const tagBPOINT want = Scaled(At(before, before.arc.start + f * sweep), centre, sx, sy, turn);
      if (sweep == 360.0) {
        // A whole ellipse keeps no parameter: the point lies on it.
        tagBPOINT q = want;
        tagBCIRC circle;
        ASSERT_EQ(FigMapToEllipseCircle(&e, &circle, 1, &q), 1);
        // For a ratio below 1 the mapping stretches the b axis by 1 / ratio, for instance 4 times
        // at 0.25, and rounding errors with it; the tolerance is widened by the same factor.
        EXPECT_NEAR(std::hypot(q.x, q.y), circle.r, 1e-7 * scale / std::min(1.0, e.ratio)) << i;
        continue;
      }
      const double t =
          mirrored ? e.arc.start + (1 - f) * e.arc.sweep : e.arc.start + f * e.arc.sweep;
      const tagBPOINT got2 = At(e, t);
      EXPECT_NEAR(got2.x, want.x, 1e-7 * scale) << i << " f " << f;
      EXPECT_NEAR(got2.y, want.y, 1e-7 * scale) << i << " f " << f;
    }
  }
  // Guards against the circle branch going untested: the loop makes 80 round inputs out of 400.
  EXPECT_GT(circles, 40);
}

TEST(EllipseGeom, TransformWithHolderAppendsAndLogs) {
  struct Case {
    double ratio, sx, sy;
    int result, ellipses, circles;
  } cases[] = {{0.5, 2, 1, tv::ELLIPSE_XFORM_ELLIPSE, 1, 0},
               {1.0, 2, 2, tv::ELLIPSE_XFORM_CIRCLE, 0, 1}};
  for (const Case& c : cases) {
    CDrawDoc doc;
    tagFIGELLIPSE e = Make({5, 6, 10, 30, 120}, c.ratio, 15);
    e.head.layer = 7;
    e.head.color = 3;
    e.head.lineType = 2;
    // Passing this flag selects the appending form of the call: the result goes into the
    // document's store and the source stays as it was. The flag is expected back as 0.
    int newStep = 1;
    {
      // The inner block ends the guard before the undo counter is read and the step is taken back.
      tv::UndoStepGuard step(doc);
      EXPECT_EQ(tv::TransformEllipse(&e, &newStep, c.sx, c.sy, 0, 1, doc), c.result);
    }
    EXPECT_EQ(newStep, 0);
    EXPECT_EQ(e.arc.r, 10.0);  // the source record is left as it was
    ASSERT_EQ(doc.m_Ellipses.Size(), c.ellipses);
    ASSERT_EQ(doc.m_Circles.Size(), c.circles);
    const tagFIGHEAD& h = c.ellipses ? doc.m_Ellipses[0].head : doc.m_Circles[0].head;
    EXPECT_EQ(h.layer, 7);
    EXPECT_EQ(h.color, 3);
    EXPECT_EQ(h.lineType, 2);
    if (c.ellipses) {
      // The stored ellipse carries no points; EllipseOutline makes them from the parameters when
      // asked.
      EXPECT_TRUE(doc.m_Ellipses[0].points.empty());
      EXPECT_FALSE(EllipseOutline(doc.m_Ellipses[0]).empty());
    }
    EXPECT_EQ(doc.UndoStepCounter(), 1);
    doc.UndoStep(false);
    // Undo does not remove the record from its store: index 0 can still be read, and the negative
    // state marks it as undone.
    const tagFIGHEAD& after = c.ellipses ? doc.m_Ellipses[0].head : doc.m_Circles[0].head;
    EXPECT_LT(after.state, 0);
  }
}

TEST(EllipseGeom, AddEllipseFromArcModes) {
  CDrawDoc doc;
  tagFIGCIRC src;
  FigInitHead(&src.head);
  src.head.layer = 4;
  src.head.color = 5;
  src.head.lineWidth = 3;
  src.head.link = 2;
  src.circ = {10, 20, 8, 30, 90};

  // Preview: chords only.
  EXPECT_EQ(tv::AddEllipseFromArc(-1, doc, &src, 0.5, 400), 1);
  EXPECT_FALSE(doc.m_TempLines.empty());
  EXPECT_EQ(doc.m_Ellipses.Size(), 0);

  const int index = tv::AddEllipseFromArc(1, doc, &src, 0.5, 400);
  ASSERT_EQ(index, 0);
  const tagFIGELLIPSE& e = doc.m_Ellipses[0];
  EXPECT_EQ(e.arc.cx, 10.0);
  EXPECT_EQ(e.arc.r, 8.0);
  EXPECT_EQ(e.arc.start, 30.0);
  EXPECT_EQ(e.arc.sweep, 90.0);
  EXPECT_EQ(e.ratio, 0.5);
  // The tilt of 400 is stored reduced by a full turn.
  EXPECT_EQ(e.tilt, 40.0);
  EXPECT_EQ(e.head.layer, 4);
  EXPECT_EQ(e.head.color, 5);
  EXPECT_EQ(e.head.lineWidth, 3);
  EXPECT_EQ(e.head.link, 2);
  EXPECT_TRUE(e.points.empty());
  EXPECT_GE(EllipseOutline(e).size(), 2u);
  EXPECT_EQ(doc.UndoEnd(), 0);  // the caller logs

  // Two entries are present beforehand, so the returned 2 shows that the result is the index of
  // the appended record and not a count or a flag.
  std::vector<tagFIGELLIPSE> work(2);
  EXPECT_EQ(tv::AddEllipseFromArc(0, doc, &src, 2.0, 0, &work), 2);
  EXPECT_EQ(work.back().ratio, 2.0);
  // A missing work vector gives -1, which is distinct from the -2 for a shape that cannot be made.
  EXPECT_EQ(tv::AddEllipseFromArc(0, doc, &src, 2.0, 0, nullptr), -1);

  // Nothing to make: no record.
  for (double ratio : {0.0, -1.0, std::nan("")})
    EXPECT_EQ(tv::AddEllipseFromArc(1, doc, &src, ratio, 0), -2);
  tagFIGCIRC dot = src;
  dot.circ.r = 0;
  EXPECT_EQ(tv::AddEllipseFromArc(1, doc, &dot, 0.5, 0), -2);
  dot.circ.r = 1e-5;  // too small for two distinct outline points
  EXPECT_EQ(tv::AddEllipseFromArc(1, doc, &dot, 0.5, 0), -2);
  // Still the one record from the successful call, so none of the refused calls appended anything.
  EXPECT_EQ(doc.m_Ellipses.Size(), 1);
}

TEST(EllipseGeom, AddEllipseMakesOneStepOrNothing) {
  struct Case {
    double a, b, tilt;
    bool arc;
    int index;  // -1: refused
    // A closed outline has one point more than segments, as the first is repeated at the end: 31
    // points for 30 segments. The row 5 by 10 also has 31, so the longer axis sets the count. Arc
    // rows leave this at 0 because it is not compared.
    int points;
    double ratio;
  } cases[] = {
      {10, 5, 0, false, 0, 31, 0.5},         {5, 10, -90, false, 0, 31, 2.0},
      {1, 0.5, 0, false, 0, 21, 0.5},        {1000, 500, 0, false, 0, 361, 0.5},
      {10, 5, 0, true, 0, 0, 0.5},           {0, 5, 0, false, -1, 0, 0},
      {10, 0, 0, false, -1, 0, 0},           {-3, 5, 0, false, -1, 0, 0},
      {std::nan(""), 5, 0, false, -1, 0, 0}, {1e-6, 1e-6, 0, false, -1, 0, 0},
  };
  for (const Case& c : cases) {
    CDrawDoc doc;
    // The negative start is stored as 330, while the sweep of 120 is kept.
    const tv::EllipseArcRange range{-30, 120};
    const int got = tv::AddEllipse(doc, {3, 4}, c.a, c.b, c.tilt, c.arc ? &range : nullptr);
    ASSERT_EQ(got, c.index) << c.a << " " << c.b;
    if (got < 0) {
      EXPECT_EQ(doc.m_Ellipses.Size(), 0);
      EXPECT_EQ(doc.UndoEnd(), 0);
      continue;
    }
    const tagFIGELLIPSE& e = doc.m_Ellipses[got];
    EXPECT_EQ(e.arc.cx, 3.0);
    // The radius stays the given a even when b is longer: 5 and 10 give ratio 2.0 and the axes are
    // not swapped.
    EXPECT_EQ(e.arc.r, c.a);
    EXPECT_EQ(e.ratio, c.ratio);
    EXPECT_GE(e.tilt, 0.0);
    EXPECT_LT(e.tilt, 360.0);
    if (c.arc) {
      EXPECT_EQ(e.arc.start, 330.0);
      EXPECT_EQ(e.arc.sweep, 120.0);
    } else {
      EXPECT_EQ(e.arc.sweep, 360.0);
      const EllipseChain outline = EllipseOutline(e);
      ASSERT_EQ(static_cast<int>(outline.size()), c.points);
      EXPECT_NEAR(outline.front().x, outline.back().x, 1e-9 * (1 + c.a));
      EXPECT_NEAR(outline.front().y, outline.back().y, 1e-9 * (1 + c.a));
    }
    // Unlike AddEllipseFromArc, this call closes an undo step of its own, so one undo takes the
    // ellipse back.
    EXPECT_EQ(doc.UndoStepCounter(), 1);
    doc.UndoStep(false);
    EXPECT_LT(doc.m_Ellipses[got].head.state, 0);
  }
}
