// The ellipse transform judged by ezdxf's ConstructionEllipse.transform on
// random ellipses and arcs: points sampled along our result lie on the
// oracle's ellipse, and an arc's ends are the oracle's ends.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_geom.h"
#include "cad/model/record_ops.h"
#include "tests/cad/commands/python_judge.h"
#include "tests/support/test_support.h"

namespace tv {
namespace {

using cmdtest::Num;
using cmdtest::PythonModuleThere;

namespace fs = std::filesystem;

// Random ellipses go through TransformEllipse, and the same parameters are written as text
// questions for a Python script that answers one line for each. Cases and questions are appended
// together, so answer i judges case i. The test is skipped when the Python module cannot be
// loaded.
constexpr double kRad = GEO_DEG_PER_RAD;

// Passes the questions through a file in a temporary folder and reads the answers back as rows of
// numbers. A failed run is reported but still returns what was read, so the caller has to assert
// the sizes before indexing.
std::vector<std::vector<double>> Ask(const std::vector<std::string>& questions) {
  cw::test::TempFolder dir("cw-ellipse-judge");
  const fs::path in = dir.Path() / "q.txt", out = dir.Path() / "a.txt";
  {
    // The inner block closes the file, so the questions are fully written before the program
    // starts.
    std::ofstream f(in);
    for (const std::string& q : questions) f << q << '\n';
  }
  int status = -1;
  const std::string said =
      cw::test::RunProgram({CW_PYTHON, std::string(CW_TEST_SOURCE_DIR) + "/ezdxf_ellipse_judge.py",
                            in.string(), out.string()},
                           &status);
  EXPECT_EQ(status, 0) << said;
  std::vector<std::vector<double>> answers;
  std::ifstream f(out);
  for (std::string line; std::getline(f, line);) {
    std::istringstream s(line);
    std::vector<double> v;
    // Reading stops at the first thing that is not a number; a broken line gives a short row,
    // which the check for nine values catches.
    for (double x; s >> x;) v.push_back(x);
    answers.push_back(v);
  }
  EXPECT_EQ(answers.size(), questions.size());
  return answers;
}

// The point at parameter t in degrees, which is not the polar angle unless the ratio is 1. With r
// 10, ratio 0.5, tilt 90 and t 90 the local point (0, 5) turns to (-5, 0) from the centre.
tagBPOINT At(const tagFIGELLIPSE& e, double t) {
  const double c = std::cos(e.tilt / kRad), s = std::sin(e.tilt / kRad);
  const double x = e.arc.r * std::cos(t / kRad), y = e.arc.r * e.ratio * std::sin(t / kRad);
  return {e.arc.cx + x * c - y * s, e.arc.cy + x * s + y * c};
}

TEST(EzdxfJudge, TransformedEllipsesLieOnTheOracle) {
  std::string why;
  if (!PythonModuleThere("ezdxf.math", &why)) GTEST_SKIP() << why;
  std::mt19937_64 rng(20261214);
  std::uniform_real_distribution<double> u(0, 1);
  struct Case {
    tagFIGELLIPSE before, after;
    int result;
  };
  std::vector<Case> cases;
  std::vector<std::string> q;
  CDrawDoc doc;
  // Only kept cases count, so a skipped one is drawn again as the same kind and 75 of the 300 are
  // whole ellipses.
  while (cases.size() < 300) {
    tagFIGELLIPSE e;
    FigInitEllipse(&e);
    const bool whole = cases.size() % 4 == 0;
    e.arc = {200 * u(rng) - 100, 200 * u(rng) - 100, 1 + 99 * u(rng), whole ? 0 : 360 * u(rng),
             whole ? 360 : 5 + 350 * u(rng)};
    e.ratio = 0.05 + 2.9 * u(rng);
    e.tilt = 360 * u(rng);
    const double sx = 0.1 + 5 * u(rng), sy = 0.1 + 5 * u(rng), turn = 360 * u(rng);
    // The transform works in place; the untouched e is what the question describes.
    tagFIGELLIPSE after = e;
    const int r = TransformEllipse(&after, nullptr, sx, sy, std::sin(turn / kRad),
                                   std::cos(turn / kRad), doc);
    // Nearly round results become circles, judged by the unit tests.
    if (r != ELLIPSE_XFORM_ELLIPSE) continue;
    cases.push_back({e, after, r});
    q.push_back(Num(e.arc.cx) + " " + Num(e.arc.cy) + " " + Num(e.arc.r) + " " + Num(e.ratio) +
                " " + Num(e.tilt) + " " + Num(e.arc.start) + " " + Num(e.arc.sweep) + " " +
                Num(sx) + " " + Num(sy) + " " + Num(turn));
  }
  const std::vector<std::vector<double>> answers = Ask(q);
  ASSERT_EQ(answers.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::vector<double>& o = answers[i];
    ASSERT_EQ(o.size(), 9u) << i;
    const tagFIGELLIPSE& e = cases[i].after;
    // An answer holds the centre, the major axis as a vector, the minor to major ratio, then the
    // start and end points.
    const double major = std::hypot(o[2], o[3]), minor = major * o[4];
    const double scale = std::max(1.0, major);
    const double ux = o[2] / major, uy = o[3] / major;
    // Stored angles within 0.001 degrees of 0 or 360 are 0 (the drawing's
    // angle tolerance): a point may move by that turn, and a little for
    // degrees and radians turned into each other by the drawing's fixed
    // constant.
    const double slack = major * 0.001 / kRad + 1e-8 * scale;
    // Points along our arc on the oracle's ellipse.
    for (int k = 0; k <= 16; ++k) {
      const tagBPOINT p = At(e, e.arc.start + e.arc.sweep * k / 16.0);
      const double dx = p.x - o[0], dy = p.y - o[1];
      // Measured along the axes in units of their half lengths, a point on the ellipse gives a sum
      // of squares of 1. Squaring doubles a small relative error, hence 2 * slack / minor, the
      // minor axis being the more sensitive one.
      const double along = (dx * ux + dy * uy) / major, across = (-dx * uy + dy * ux) / minor;
      EXPECT_NEAR(along * along + across * across, 1.0, 2.0 * slack / minor) << q[i] << " k " << k;
    }
    EXPECT_NEAR(e.arc.cx, o[0], 1e-9 * scale) << i;
    EXPECT_NEAR(e.arc.cy, o[1], 1e-9 * scale) << i;
    // Our ratio may exceed 1, which makes the second axis the longer one, so the lengths are
    // sorted before they are compared.
    EXPECT_NEAR(std::max(e.arc.r, e.arc.r * e.ratio), major, 1e-8 * scale) << i;
    EXPECT_NEAR(std::min(e.arc.r, e.arc.r * e.ratio), minor, 1e-8 * scale) << i;
    // A whole ellipse has no ends to compare.
    if (e.arc.sweep == 360.0) continue;
    const tagBPOINT s = At(e, e.arc.start), n = At(e, e.arc.start + e.arc.sweep);
    EXPECT_NEAR(s.x, o[5], 2 * slack) << q[i];
    EXPECT_NEAR(s.y, o[6], 2 * slack) << q[i];
    EXPECT_NEAR(n.x, o[7], 2 * slack) << q[i];
    EXPECT_NEAR(n.y, o[8], 2 * slack) << q[i];
  }
}

}  // namespace
}  // namespace tv
