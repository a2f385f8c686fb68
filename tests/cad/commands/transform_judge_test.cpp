// The transform engine judged by ezdxf's transform(Matrix44): random
// rotations, scalings, mirrors, shears and general affine maps of lines,
// arcs and ellipses, each moved through TransformSelection, agree with the
// oracle within 1e-9 mm: centres, axes, arc ends and the points along each
// result.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cad/commands/transform_engine.h"
#include "cad/engine/pick_list.h"
#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_geom.h"
#include "tests/cad/commands/command_fixture.h"
#include "tests/cad/commands/python_judge.h"
#include "tests/support/test_support.h"

namespace tv {
namespace {

using cmdtest::Num;
using cmdtest::PythonModuleThere;

namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979323846;

// Writes one question per line, runs the script once for the whole batch and reads back one row of
// numbers per answer line. Answer i belongs to question i by position alone. A failed run or a
// wrong count is only an EXPECT here, so the caller must assert the size before it indexes the
// rows.
std::vector<std::vector<double>> Ask(const std::vector<std::string>& questions) {
  cw::test::TempFolder dir("cw-transform-judge");
  const fs::path in = dir.Path() / "q.txt", out = dir.Path() / "a.txt";
  {
    // The inner block closes the stream, so the questions are flushed to disk before the script
    // opens the file.
    std::ofstream f(in);
    for (const std::string& q : questions) f << q << '\n';
  }
  int status = -1;
  const std::string said = cw::test::RunProgram(
      {CW_PYTHON, std::string(CW_TEST_SOURCE_DIR) + "/ezdxf_transform_judge.py", in.string(),
       out.string()},
      &status);
  EXPECT_EQ(status, 0) << said;
  std::vector<std::vector<double>> answers;
  std::ifstream f(out);
  for (std::string line; std::getline(f, line);) {
    std::istringstream s(line);
    std::vector<double> v;
    // Reading stops at the first token that is not a number, so a line of text gives a short or
    // empty row, which the caller's checks for 4 or 9 values catch.
    for (double x; s >> x;) v.push_back(x);
    answers.push_back(v);
  }
  EXPECT_EQ(answers.size(), questions.size());
  return answers;
}

// What a case became: a line, or an ellipse shape (a circle has ratio 1).
struct Result {
  // Tells which of the two fields below holds the result: l when true, e when false.
  bool line = false;
  tagBLINE l{};
  XformEllipseParams e;
};

// The angle is the ellipse's parameter, not the direction seen from the centre. With a = 10, ratio
// 0.5, tilt 90 and deg 90, x is 0 and y is 5 before the tilt, and the point returned is the centre
// plus (-5, 0).
tagBPOINT At(const XformEllipseParams& e, double deg) {
  const double t = deg * kPi / 180, tilt = e.tilt * kPi / 180;
  const double x = e.a * std::cos(t), y = e.a * e.ratio * std::sin(t);
  return {e.centre.x + x * std::cos(tilt) - y * std::sin(tilt),
          e.centre.y + x * std::sin(tilt) + y * std::cos(tilt)};
}

TEST(EzdxfJudge, TransformedLinesArcsAndEllipsesMatchTheOracle) {
  std::string why;
  if (!PythonModuleThere("ezdxf.math", &why)) GTEST_SKIP() << why;
  // The fixed seed repeats the same cases on each run. All draws come from this one stream, so
  // adding or removing one changes the cases after it.
  std::mt19937_64 rng(20261214);
  std::uniform_real_distribution<double> u(0, 1);
  auto span = [&](double lo, double hi) { return lo + (hi - lo) * u(rng); };

  cmdtest::CommandFixture f;
  SelectionTransform& X = *f.s.transform;
  PickLists& L = f.s.selection.lists;
  std::vector<std::string> q;
  std::vector<Result> results;
  const char* kinds[] = {"rotation", "scaling", "mirror", "shear", "affine"};
  // The map goes by n % 5 and the entity by (n / 5) % 3, so the 15 pairings come round 40 times
  // each. For n = 7 that is a mirror (7 % 5 = 2) of an arc (1 % 3 = 1).
  for (int n = 0; n < 600; ++n) {
    // The map.
    tagGEOMATRIX m;
    GeoMatrixInit(&m);
    const tagBPOINT c{span(-100, 100), span(-100, 100)};
    switch (n % 5) {
      case 0:
        GeoMatrixRotate(&c, span(-360, 360), &m);
        break;
      case 1: {
        double sx = span(0.2, 4), sy = span(0.2, 4);
        if (u(rng) < 0.4) sx = -sx;
        if (u(rng) < 0.4) sy = -sy;
        // Copied after the sign flips, so the two factors agree in sign as well as size and the
        // scaling is uniform.
        if (u(rng) < 0.2) sy = sx;
        GeoMatrixScale(&c, sx, sy, &m);
        break;
      }
      case 2: {
        const tagBLINE l{c, {span(-100, 100), span(-100, 100)}};
        if (u(rng) < 0.3) XformMirrorMatrix({{0, 0}, l.p2}, &m);
        else XformMirrorMatrix(l, &m);
        break;
      }
      case 3:
        if (u(rng) < 0.5) GeoMatrixShearX(&c, span(-2, 2), &m);
        else GeoMatrixShearY(&c, span(-2, 2), &m);
        break;
      default:
        // Draws again until the determinant is at least 0.1 in size, so the map cannot flatten a
        // figure almost to a line. For example 1, 2, 1, 2.05 gives 2.05 - 2 = 0.05 and is
        // rejected. c and f play no part in it and are drawn afterwards.
        do {
          m.a = span(-3, 3), m.b = span(-3, 3), m.d = span(-3, 3), m.e = span(-3, 3);
        } while (std::fabs(m.a * m.e - m.b * m.d) < 0.1);
        m.c = span(-100, 100), m.f = span(-100, 100);
        break;
    }
    const std::string head = Num(m.a) + " " + Num(m.b) + " " + Num(m.c) + " " + Num(m.d) + " " +
                             Num(m.e) + " " + Num(m.f) + " ";
    // The entity, picked alone and moved.
    L.ClearAllPicks(false);
    const int which = (n / 5) % 3;
    std::string ask;
    if (which == 0) {
      const tagBLINE l{{span(-100, 100), span(-100, 100)}, {span(-100, 100), span(-100, 100)}};
      L.PickEntityAt(FIG_LINE, f.Line(l.p1.x, l.p1.y, l.p2.x, l.p2.y));
      ask = "L " + Num(l.p1.x) + " " + Num(l.p1.y) + " " + Num(l.p2.x) + " " + Num(l.p2.y);
    } else if (which == 1) {
      // A quarter of the arcs are full circles. The others sweep 5 to 355 degrees, which keeps
      // their two ends apart.
      const bool whole = u(rng) < 0.25;
      const tagBCIRC a{span(-100, 100), span(-100, 100), span(1, 50), whole ? 0 : span(0, 360),
                       whole ? 360 : span(5, 355)};
      L.PickEntityAt(FIG_CIRCLE, f.Arc(a.cx, a.cy, a.r, a.start, a.sweep));
      ask = "A " + Num(a.cx) + " " + Num(a.cy) + " " + Num(a.r) + " " + Num(a.start) + " " +
            Num(a.sweep);
    } else {
      const bool whole = u(rng) < 0.25;
      const double ratio = u(rng) < 0.5 ? span(0.2, 0.9) : span(1.1, 3);
      const double a = span(1, 50), tilt = span(0, 360);
      const EllipseArcRange range{whole ? 0 : span(0, 360), whole ? 360 : span(5, 355)};
      const tagBPOINT centre{span(-100, 100), span(-100, 100)};
      const int i = AddEllipse(f.doc, centre, a, a * ratio, tilt, &range);
      ASSERT_GE(i, 0);
      // The question is built from the stored record and not from the values drawn above, so the
      // oracle starts from the same ellipse the engine is about to transform.
      const tagFIGELLIPSE& e = f.doc.m_Ellipses[i];
      L.PickEntityAt(FIG_ELLIPSE, i);
      ask = "E " + Num(e.arc.cx) + " " + Num(e.arc.cy) + " " + Num(e.arc.r) + " " + Num(e.ratio) +
            " " + Num(e.tilt) + " " + Num(e.arc.start) + " " + Num(e.arc.sweep);
    }
    ASSERT_EQ(X.TransformSelection(&m, 0, 0, true), 1) << kinds[n % 5];
    ASSERT_EQ(L.previousFigures.size(), 1u) << n;
    // The result is found through previousFigures and read by its own kind, because that kind can
    // differ from the one picked: an unevenly scaled circle comes back as an ellipse.
    const tagFIGREF made = L.previousFigures[0];
    Result r;
    if (made.kind == FIG_LINE) {
      r.line = true;
      r.l = f.doc.m_Lines[made.index].line;
    } else if (made.kind == FIG_CIRCLE) {
      const tagBCIRC& o = f.doc.m_Circles[made.index].circ;
      r.e = {{o.cx, o.cy}, o.r, 1.0, 0.0, o.start, o.sweep};
    } else {
      ASSERT_EQ(made.kind, FIG_ELLIPSE);
      const tagFIGELLIPSE& o = f.doc.m_Ellipses[made.index];
      r.e = {{o.arc.cx, o.arc.cy}, o.arc.r, o.ratio, o.tilt, o.arc.start, o.arc.sweep};
    }
    q.push_back(head + ask);
    results.push_back(r);
  }
  const std::vector<std::vector<double>> answers = Ask(q);
  ASSERT_EQ(answers.size(), results.size());
  for (std::size_t i = 0; i < results.size(); ++i) {
    const std::vector<double>& o = answers[i];
    const Result& r = results[i];
    const double tol = 1e-9;
    if (r.line) {
      ASSERT_EQ(o.size(), 4u) << q[i];
      EXPECT_NEAR(r.l.p1.x, o[0], tol) << q[i];
      EXPECT_NEAR(r.l.p1.y, o[1], tol) << q[i];
      EXPECT_NEAR(r.l.p2.x, o[2], tol) << q[i];
      EXPECT_NEAR(r.l.p2.y, o[3], tol) << q[i];
      continue;
    }
    // The nine values are the centre, the major axis as a vector, the ratio of minor to major, the
    // start point and the end point.
    ASSERT_EQ(o.size(), 9u) << q[i];
    const XformEllipseParams& e = r.e;
    const double major = std::hypot(o[2], o[3]), minor = major * o[4];
    // A result within the drawing's roundness tolerance is kept as a circle.
    if (e.ratio == 1.0 && std::fabs(o[4] - 1.0) > 1e-12) continue;
    EXPECT_NEAR(e.centre.x, o[0], tol) << q[i];
    EXPECT_NEAR(e.centre.y, o[1], tol) << q[i];
    // The engine's ratio may exceed 1, in which case a is the shorter axis: a = 10 with ratio 2
    // has to match a major of 20 and a minor of 10.
    EXPECT_NEAR(std::max(e.a, e.a * e.ratio), major, tol) << q[i];
    EXPECT_NEAR(std::min(e.a, e.a * e.ratio), minor, tol) << q[i];
    const double ux = o[2] / major, uy = o[3] / major;
    for (int k = 0; k <= 12; ++k) {
      const tagBPOINT p = At(e, e.start + std::min(e.sweep, 360.0) * k / 12.0);
      const double dx = p.x - o[0], dy = p.y - o[1];
      const double along = (dx * ux + dy * uy), across = (-dx * uy + dy * ux);
      // The distance from the oracle's ellipse, to first order.
      const double g = along * along / (major * major) + across * across / (minor * minor);
      // The root is 1 on the curve. A point d beyond the end of the minor axis gives 1 + d /
      // minor, so dividing the tolerance by minor keeps it a length: with minor 5, an error of
      // 1e-9 shows as 2e-10.
      EXPECT_NEAR(std::sqrt(g), 1.0, tol / minor) << q[i] << " k " << k;
    }
    // A closed ellipse may start at any parameter, so its ends are not compared.
    if (e.sweep >= 360.0) continue;
    // Start is compared with start and end with end, so an arc that covers the right curve with
    // its ends swapped, as a mirror could leave it, fails here.
    const tagBPOINT s = At(e, e.start), n = At(e, e.start + e.sweep);
    EXPECT_NEAR(s.x, o[5], tol) << q[i];
    EXPECT_NEAR(s.y, o[6], tol) << q[i];
    EXPECT_NEAR(n.x, o[7], tol) << q[i];
    EXPECT_NEAR(n.y, o[8], tol) << q[i];
  }
}

}  // namespace
}  // namespace tv
