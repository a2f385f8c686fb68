// Curve points judged by independent implementations: the chord-length
// spline samples against scipy's CubicSpline (zero end slopes, periodic)
// and Bezier points against ezdxf's Bezier4P, on random knots.  Skipped
// with a message when /usr/bin/python3 lacks scipy or ezdxf.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cad/model/curve_geom.h"
#include "tests/support/test_support.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// Tries the two imports in a separate interpreter and goes by its exit status. The status starts
// at -1, so a run that never sets it counts as a failure. The reason is written only when the
// result is false.
bool JudgeThere(std::string* why) {
  int status = -1;
  const std::string out =
      cw::test::RunProgram({CW_PYTHON, "-c", "import scipy.interpolate, ezdxf.math"}, &status);
  if (status != 0) *why = std::string(CW_PYTHON) + " with scipy and ezdxf is not there: " + out;
  return status == 0;
}

// Sends all questions in one run of the script, one per line, and reads one line of numbers back
// for each, so answer k belongs to question k. Failures are recorded with EXPECT, because ASSERT
// cannot be used in a function that returns a value; callers must check the size before indexing.
std::vector<std::vector<double>> Ask(const std::vector<std::string>& questions) {
  cw::test::TempFolder dir("cw-curve-judge");
  const fs::path in = dir.Path() / "q.txt", out = dir.Path() / "a.txt";
  {
    // The inner block closes the stream, which puts the questions on disk before the script starts
    // reading them.
    std::ofstream f(in);
    for (const std::string& q : questions) f << q << '\n';
  }
  int status = -1;
  const std::string said = cw::test::RunProgram(
      {CW_PYTHON, std::string(CW_TEST_SOURCE_DIR) + "/curve_judge.py", in.string(), out.string()},
      &status);
  EXPECT_EQ(status, 0) << said;
  std::vector<std::vector<double>> answers;
  std::ifstream f(out);
  // An empty line still adds an empty answer, which keeps the later ones in step with their
  // questions.
  for (std::string line; std::getline(f, line);) {
    std::istringstream words(line);
    std::vector<double> v;
    for (double d; words >> d;) v.push_back(d);
    answers.push_back(std::move(v));
  }
  EXPECT_EQ(answers.size(), questions.size());
  return answers;
}

// Seventeen significant digits bring a double back unchanged, so both sides compute from the same
// input.
std::string Num(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// For a closed case x and y already include the repeated first point at the end.
struct SplineCase {
  bool closed;
  int count;
  std::vector<double> x, y;
};

TEST(CurveJudge, SplineSamplesAgreeWithScipy) {
  std::string why;
  if (!JudgeThere(&why)) GTEST_SKIP() << why;
  std::mt19937_64 rng(20261214);
  std::uniform_real_distribution<double> pos(0, 100);
  std::vector<SplineCase> cases;
  for (int knots : {2, 3, 5, 17, 60}) {
    for (int closed = 0; closed < 2; ++closed) {
      // Two points cannot enclose anything, so the closed form starts at three.
      if (closed && knots < 3) continue;
      // The sample count grows with the knots, from 33 for 2 to 787 for 60, so spans get about 13
      // samples on average.
      SplineCase c{closed != 0, 7 + 13 * knots, {}, {}};
      for (int i = 0; i < knots; ++i) {
        c.x.push_back(pos(rng));
        c.y.push_back(pos(rng));
      }
      if (c.closed) {
        // A periodic CubicSpline demands equal first and last values, so the closing point is
        // stored and both sides receive the same list.
        c.x.push_back(c.x[0]);
        c.y.push_back(c.y[0]);
      }
      cases.push_back(std::move(c));
    }
  }
  std::vector<std::string> q;
  for (const SplineCase& c : cases) {
    std::string s =
        std::string("spline ") + (c.closed ? "closed " : "open ") + std::to_string(c.count);
    for (std::size_t i = 0; i < c.x.size(); ++i) s += " " + Num(c.x[i]) + " " + Num(c.y[i]);
    q.push_back(s);
  }
  const std::vector<std::vector<double>> a = Ask(q);
  ASSERT_EQ(a.size(), cases.size());
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const SplineCase& c = cases[k];
    const int n = static_cast<int>(c.x.size());
    // oy takes its size from ox, which must therefore be declared first.
    std::vector<double> ox(static_cast<std::size_t>(c.count)), oy(ox.size());
    const int ok =
        c.closed ? SplineSampleClosed(n, c.x.data(), c.y.data(), c.count, ox.data(), oy.data())
                 : SplineSampleOpen(n, c.x.data(), c.y.data(), c.count, ox.data(), oy.data());
    ASSERT_EQ(ok, 1);
    // Each sample comes back as an x, y pair, so sample i sits at 2 * i and 2 * i + 1.
    ASSERT_EQ(a[k].size(), 2 * ox.size()) << q[k];
    for (std::size_t i = 0; i < ox.size(); ++i) {
      EXPECT_NEAR(ox[i], a[k][2 * i], 1e-8) << "case " << k << " sample " << i;
      EXPECT_NEAR(oy[i], a[k][2 * i + 1], 1e-8) << "case " << k << " sample " << i;
    }
  }
}

TEST(CurveJudge, BezierPointsAgreeWithEzdxf) {
  std::string why;
  if (!JudgeThere(&why)) GTEST_SKIP() << why;
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> pos(-500, 500), unit(0, 1);
  std::vector<std::string> q;
  std::vector<std::pair<double, std::vector<tagBPOINT>>> cases;
  for (int k = 0; k < 200; ++k) {
    std::vector<tagBPOINT> p(4);
    for (tagBPOINT& v : p) v = {pos(rng), pos(rng)};
    // The first two cases use t = 0 and t = 1 exactly, since the random range excludes 1 and would
    // hardly ever hit 0.
    const double t = k < 2 ? k : unit(rng);
    std::string s = "bezier " + Num(t);
    for (const tagBPOINT& v : p) s += " " + Num(v.x) + " " + Num(v.y);
    q.push_back(s);
    cases.emplace_back(t, p);
  }
  const std::vector<std::vector<double>> a = Ask(q);
  ASSERT_EQ(a.size(), cases.size());
  for (std::size_t k = 0; k < cases.size(); ++k) {
    tagBPOINT out;
    BezierPointAt(cases[k].first, &out, cases[k].second.data());
    ASSERT_EQ(a[k].size(), 2u);
    EXPECT_NEAR(out.x, a[k][0], 1e-9) << q[k];
    EXPECT_NEAR(out.y, a[k][1], 1e-9) << q[k];
  }
}

}  // namespace
}  // namespace tv
