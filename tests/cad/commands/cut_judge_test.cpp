// The line across the drawing area and the area cut judged by shapely
// (GEOS) on random cases kept away from the tolerance bands.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cad/commands/line_geometry.h"
#include "cad/model/doc_cut.h"
#include "cad/model/draw_doc.h"
#include "tests/cad/commands/python_judge.h"
#include "tests/support/test_support.h"

namespace tv {
namespace {

using cmdtest::Num;
using cmdtest::PythonModuleThere;

namespace fs = std::filesystem;

// Writes one question per line, lets the Python script answer them all in one run, and returns one
// answer per line in the same order. Callers match answers to questions by index alone.
std::vector<std::string> Ask(const std::vector<std::string>& questions) {
  cw::test::TempFolder dir("cw-cut-judge");
  const fs::path in = dir.Path() / "q.txt", out = dir.Path() / "a.txt";
  {
    // The inner block closes the stream, so the questions are fully written before the script
    // reads them.
    std::ofstream f(in);
    for (const std::string& q : questions) f << q << '\n';
  }
  int status = -1;
  const std::string said =
      cw::test::RunProgram({CW_PYTHON, std::string(CW_TEST_SOURCE_DIR) + "/shapely_cut_judge.py",
                            in.string(), out.string()},
                           &status);
  EXPECT_EQ(status, 0) << said;
  std::vector<std::string> answers;
  std::ifstream f(out);
  for (std::string line; std::getline(f, line);) answers.push_back(line);
  // A function that returns a value cannot use ASSERT, so this only records the mismatch. The
  // caller checks the size again before it indexes.
  EXPECT_EQ(answers.size(), questions.size());
  return answers;
}

bool Near(double a, double b, double tol = 1e-6) { return std::fabs(a - b) <= tol; }

// The four numbers are x1, y1, x2, y2. Either direction counts as the same segment, since the two
// sides may order the ends differently.
bool SameSegment(const tagBLINE& a, const double* b) {
  const bool fwd =
      Near(a.p1.x, b[0]) && Near(a.p1.y, b[1]) && Near(a.p2.x, b[2]) && Near(a.p2.y, b[3]);
  const bool rev =
      Near(a.p1.x, b[2]) && Near(a.p1.y, b[3]) && Near(a.p2.x, b[0]) && Near(a.p2.y, b[1]);
  return fwd || rev;
}

// Away from the tolerance bands: a coordinate not within 0.05 of a box edge.
bool ClearOf(double v, double lo, double hi) {
  // Both edges are tested: with an edge at 30, a value of 30.04 is refused and 30.1 is accepted.
  return std::fabs(v - lo) > 0.05 && std::fabs(v - hi) > 0.05;
}

TEST(ShapelyJudge, LineAcrossTheAreaAndTheAreaCut) {
  std::string why;
  // Without shapely there is nothing to compare with, so the test is skipped with the reason and
  // does not fail.
  if (!PythonModuleThere("shapely", &why)) GTEST_SKIP() << why;
  // The fixed seed makes the cases repeatable. All three groups draw from this one generator, so
  // an added or removed draw changes every case after it.
  std::mt19937_64 rng(20261214);
  std::uniform_real_distribution<double> u(0, 1);
  const tagBLINE extent{{0, 0}, {420, 297}};
  std::vector<std::string> q;

  // Lines across the area, away from horizontal and vertical.
  std::vector<std::pair<tagBPOINT, double>> across;
  while (across.size() < 500) {
    const tagBPOINT p{5 + 410 * u(rng), 5 + 287 * u(rng)};
    const double a = 360 * u(rng);
    // The remainder by 90 measures the distance from both axes at once: 179.5 gives 89.5 and is
    // refused, as is 90.5, which gives 0.5.
    const double m = std::fmod(a, 90.0);
    if (m < 1 || m > 89) continue;
    across.emplace_back(p, a);
    q.push_back("E 0 0 420 297 " + Num(p.x) + " " + Num(p.y) + " " + Num(a));
  }

  // Segments against a box, their ends clear of its edges.
  struct Cut {
    tagBLINE rect, seg;
  };
  std::vector<Cut> cuts;
  while (cuts.size() < 500) {
    // The low corner lies in 20 to 50 and the high corner in 60 to 90, so p1 stays below p2 on
    // both axes and the box is at least 10 wide. The segment ends range over 0 to 100 and can fall
    // inside or outside.
    tagBLINE r{{20 + 30 * u(rng), 20 + 30 * u(rng)}, {60 + 30 * u(rng), 60 + 30 * u(rng)}};
    tagBLINE s{{100 * u(rng), 100 * u(rng)}, {100 * u(rng), 100 * u(rng)}};
    if (GeoLineLength(&s) < 1) continue;
    if (!ClearOf(s.p1.x, r.p1.x, r.p2.x) || !ClearOf(s.p2.x, r.p1.x, r.p2.x) ||
        !ClearOf(s.p1.y, r.p1.y, r.p2.y) || !ClearOf(s.p2.y, r.p1.y, r.p2.y))
      continue;
    // Not nearly parallel to an edge (the crossing would be ill-conditioned).
    const double a = std::fmod(std::fabs(GeoLineAngle(&s)), 90.0);
    if (a < 1 || a > 89) continue;
    cuts.push_back({r, s});
    q.push_back("R " + Num(r.p1.x) + " " + Num(r.p1.y) + " " + Num(r.p2.x) + " " + Num(r.p2.y) +
                " " + Num(s.p1.x) + " " + Num(s.p1.y) + " " + Num(s.p2.x) + " " + Num(s.p2.y));
  }

  // Arcs against a box.
  struct ArcCut {
    tagBLINE rect;
    tagBCIRC arc;
  };
  std::vector<ArcCut> arcs;
  while (arcs.size() < 200) {
    tagBLINE r{{20 + 30 * u(rng), 20 + 30 * u(rng)}, {60 + 30 * u(rng), 60 + 30 * u(rng)}};
    tagBCIRC c{100 * u(rng), 100 * u(rng), 5 + 40 * u(rng), 360 * u(rng), 10 + 350 * u(rng)};
    // About a quarter of the cases become full circles, which random sweeps would practically
    // never produce.
    if (u(rng) < 0.25) {
      c.start = 0;
      c.sweep = 360;
    }
    arcs.push_back({r, c});
    q.push_back("A " + Num(r.p1.x) + " " + Num(r.p1.y) + " " + Num(r.p2.x) + " " + Num(r.p2.y) +
                " " + Num(c.cx) + " " + Num(c.cy) + " " + Num(c.r) + " " + Num(c.start) + " " +
                Num(c.sweep));
  }

  const std::vector<std::string> ans = Ask(q);
  ASSERT_EQ(ans.size(), q.size());
  // One index runs through all the answers, so the three loops below must keep the order in which
  // the questions were added. It moves on as an answer is read, hence k - 1 in the messages.
  std::size_t k = 0;
  for (const auto& [p, a] : across) {
    tagBLINE l;
    LineThroughPointInExtent(extent, p, a, &l);
    std::istringstream in(ans[k++]);
    double w[4];
    in >> w[0] >> w[1] >> w[2] >> w[3];
    EXPECT_TRUE(SameSegment(l, w)) << q[k - 1] << ": shapely " << ans[k - 1] << ", ours " << l.p1.x
                                   << " " << l.p1.y << " " << l.p2.x << " " << l.p2.y;
  }
  for (const Cut& c : cuts) {
    // Each case has its own document, so the live lines found afterwards can only come from this
    // segment.
    CDrawDoc doc;
    const int i = doc.AppendLineGeom(&c.seg, 0);
    CutTargets t;
    t.lines.push_back(i);
    int newStep = 1;
    {
      // The guard's block covers just the cut and ends before the results are read.
      UndoStepGuard step(doc);
      ASSERT_TRUE(CutPickedByRect(doc, CutArea::FromCorners(c.rect.p1, c.rect.p2), 1, t, &newStep));
    }
    std::vector<tagBLINE> ours;
    for (int j = 0; j < doc.m_Lines.Count(); ++j)
      if (doc.m_Lines[j].head.state >= 0) ours.push_back(doc.m_Lines[j].line);
    std::istringstream in(ans[k++]);
    int n = 0;
    in >> n;
    // The counts must agree first, and zero pieces is a valid answer. The pieces are then matched
    // in any order.
    ASSERT_EQ(static_cast<int>(ours.size()), n) << q[k - 1] << ": shapely " << ans[k - 1];
    for (int j = 0; j < n; ++j) {
      double w[4];
      in >> w[0] >> w[1] >> w[2] >> w[3];
      bool found = false;
      for (const tagBLINE& o : ours) found = found || SameSegment(o, w);
      EXPECT_TRUE(found) << q[k - 1] << ": shapely " << ans[k - 1];
    }
  }
  for (const ArcCut& c : arcs) {
    CDrawDoc doc;
    const int i = doc.AppendCircleGeom(0, &c.arc);
    CutTargets t;
    t.circles.push_back(i);
    int newStep = 1;
    {
      UndoStepGuard step(doc);
      ASSERT_TRUE(CutPickedByRect(doc, CutArea::FromCorners(c.rect.p1, c.rect.p2), 1, t, &newStep));
    }
    // Arcs are compared by total remaining length, so it does not matter how the pieces are split
    // or ordered.
    double ours = 0;
    for (int j = 0; j < doc.m_Circles.Count(); ++j) {
      const tagFIGCIRC& r = doc.m_Circles[j];
      // Arc length is radius times sweep in radians, and the division converts from degrees:
      // radius 10 with a sweep of 90 gives about 15.708.
      if (r.head.state >= 0) ours += r.circ.r * r.circ.sweep / 57.29577951471995;
    }
    const double want = std::stod(ans[k++]);
    // The tolerance grows with the length but never reaches zero: 0.001 for an expected 0, and
    // 0.051 for 50.
    EXPECT_NEAR(ours, want, 1e-3 * (1 + want)) << q[k - 1];
  }
}

}  // namespace
}  // namespace tv
