// Polyline offsets (OffsetPolylinePiece) judged by ezdxf's
// offset_vertices_2d on random open and closed point lists whose turns stay
// away from straight and from turning back (where the join is undefined).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cad/commands/offset_commands.h"
#include "tests/cad/commands/python_judge.h"
#include "tests/support/test_support.h"

namespace tv {
namespace {

using cmdtest::Num;
using cmdtest::PythonModuleThere;

namespace fs = std::filesystem;

// Draws 300 random polylines, each with an offset distance, has ezdxf offset them in a Python
// process and compares the vertices with those of OffsetPolylinePiece. Cases go out one per line
// in a text file and answers come back one per line in another, so line order alone ties an answer
// to its case. A closed list repeats its first point in memory and in our result but not in the
// files, so the repeat is dropped on both sides.
struct Case {
  bool closed;
  double d;
  std::vector<tagBPOINT> pts;  // a closed list repeats its first point
};

// Every turn between 10 and 170 degrees either way.
bool TurnsClear(const std::vector<tagBPOINT>& p, bool closed) {
  const std::size_t n = p.size();
  // A closed list of n points has n - 1 turns, the last at the repeated first point, whose next
  // point is p[1]. An open list needs at least two points, or the unsigned n - 2 wraps.
  const std::size_t turns = closed ? n - 1 : n - 2;
  for (std::size_t i = 0; i < turns; ++i) {
    const tagBPOINT& a = p[i];
    const tagBPOINT& b = p[i + 1];
    const tagBPOINT& c = closed && i + 2 == n ? p[1] : p[i + 2];
    const double t1 = std::atan2(b.y - a.y, b.x - a.x), t2 = std::atan2(c.y - b.y, c.x - b.x);
    // remainder brings the difference into -pi to pi: headings of 170 and -170 degrees differ by
    // -340, which becomes a turn of 20.
    double turn = std::fabs(std::remainder(t2 - t1, 2 * M_PI)) * 180 / M_PI;
    if (turn < 10 || turn > 170) return false;
  }
  return true;
}

TEST(EzdxfJudge, PolylineOffsets) {
  std::string why;
  if (!PythonModuleThere("ezdxf.math", &why)) GTEST_SKIP() << why;
  std::mt19937_64 rng(20261214);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<Case> cases;
  while (cases.size() < 300) {
    Case c;
    // The parity moves on only when a case is accepted, so the set ends up with 150 open and 150
    // closed lists however many are rejected.
    c.closed = cases.size() % 2 == 1;
    c.d = (0.1 + 3 * u(rng)) * (u(rng) < 0.5 ? -1 : 1);
    if (c.closed) {
      // A star-shaped ring about the origin.
      const int n = 3 + static_cast<int>(u(rng) * 20);
      for (int i = 0; i < n; ++i) {
        // The jitter stays below 0.3 of a step, so the angles keep rising and the ring can't cross
        // itself.
        const double t = 2 * M_PI * (i + 0.3 * u(rng)) / n, r = 60 + 40 * u(rng);
        c.pts.push_back({r * std::cos(t), r * std::sin(t)});
      }
      c.pts.push_back(c.pts.front());
    } else {
      const int n = 2 + static_cast<int>(u(rng) * 15);
      tagBPOINT p{0, 0};
      double heading = 2 * M_PI * u(rng);
      c.pts.push_back(p);
      for (int i = 0; i < n; ++i) {
        heading += (u(rng) - 0.5) * 2 * M_PI;
        const double len = 20 + 40 * u(rng);
        p = {p.x + len * std::cos(heading), p.y + len * std::sin(heading)};
        c.pts.push_back(p);
      }
    }
    if (TurnsClear(c.pts, c.closed)) cases.push_back(std::move(c));
  }

  cw::test::TempFolder dir("cw-offset-judge");
  const fs::path in = dir.Path() / "q.txt", out = dir.Path() / "a.txt";
  {
    std::ofstream f(in);
    for (const Case& c : cases) {
      f << (c.closed ? 1 : 0) << ' ' << Num(c.d);
      const std::size_t n = c.closed ? c.pts.size() - 1 : c.pts.size();
      for (std::size_t i = 0; i < n; ++i) f << ' ' << Num(c.pts[i].x) << ' ' << Num(c.pts[i].y);
      f << '\n';
    }
  }
  int status = -1;
  const std::string said =
      cw::test::RunProgram({CW_PYTHON, std::string(CW_TEST_SOURCE_DIR) + "/ezdxf_offset_judge.py",
                            in.string(), out.string()},
                           &status);
  ASSERT_EQ(status, 0) << said;
  std::ifstream f(out);
  std::size_t k = 0;
  for (std::string line; std::getline(f, line) && k < cases.size(); ++k) {
    const Case& c = cases[k];
    std::istringstream s(line);
    std::vector<tagBPOINT> want;
    for (tagBPOINT p; s >> p.x >> p.y;) want.push_back(p);
    std::vector<tagBPOINT> got = OffsetPolylinePiece(c.pts, c.d);
    if (c.closed) {
      // Ours repeats the first vertex at the end.
      ASSERT_FALSE(got.empty());
      got.pop_back();
    }
    ASSERT_EQ(got.size(), want.size()) << "case " << k;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, want[i].x, 1e-6) << "case " << k << " vertex " << i;
      EXPECT_NEAR(got[i].y, want[i].y, 1e-6) << "case " << k << " vertex " << i;
    }
  }
  // Too few answer lines end the loop early without an error; this count catches them.
  EXPECT_EQ(k, cases.size());
}

}  // namespace
}  // namespace tv
