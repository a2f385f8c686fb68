// The inside cut of lines judged by shapely (GEOS): random lines against
// random convex and star-shaped (concave) outlines; what is kept equals the
// line less the outline polygon.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cad/annotation/hatch_engine.h"
#include "cad/commands/inside_cut_commands.h"
#include "cad/model/draw_doc.h"
#include "tests/cad/commands/python_judge.h"
#include "tests/support/test_support.h"

namespace tv {
namespace {

using cmdtest::Num;

// What is left of one line: the number of pieces and their summed length. Neither depends on the
// order or direction of the pieces, so two engines can be compared without matching piece to
// piece.
struct Answer {
  int pieces = 0;
  double length = 0;
};

// Sends the whole batch through one Python run, as starting the interpreter per case would be
// slow. The caller pairs answers with questions by index, so the order has to be kept.
std::vector<Answer> Ask(const std::vector<std::string>& questions) {
  cw::test::TempFolder dir("cw-inside-cut-judge");
  const std::filesystem::path in = dir.Path() / "q.txt", out = dir.Path() / "a.txt";
  {
    // The inner scope closes the stream, so the questions are on disk before the program reads
    // them.
    std::ofstream f(in);
    for (const std::string& q : questions) f << q << '\n';
  }
  // Starts as a failure, so a status that was not written cannot pass for success.
  int status = -1;
  const std::string said = cw::test::RunProgram(
      {CW_PYTHON, std::string(CW_TEST_SOURCE_DIR) + "/shapely_inside_cut_judge.py", in.string(),
       out.string()},
      &status);
  EXPECT_EQ(status, 0) << said;
  std::vector<Answer> answers;
  std::ifstream f(out);
  // Reading ends at the first text that is not a pair of numbers; a broken file thus gives too few
  // answers and fails the caller's size check.
  for (Answer a; f >> a.pieces >> a.length;) answers.push_back(a);
  return answers;
}

TEST(InsideCutJudge, LinesLessConvexAndConcaveOutlinesMatchShapely) {
  std::string why;
  if (!cmdtest::PythonModuleThere("shapely", &why)) GTEST_SKIP() << why;
  // The fixed seed repeats the same cases from run to run with one standard library; another
  // library may turn the same bits into other numbers.
  std::mt19937_64 rng(20261215);
  std::uniform_real_distribution<double> coord(0, 100), unit(0, 1);
  struct Case {
    std::vector<tagBPOINT> poly;
    tagBLINE seg;
  };
  std::vector<Case> cases;
  // Cases 60 on: outlines of 100 to 300 vertices, whose edges the region
  // engine files in a grid.
  for (int k = 0; k < 90; ++k) {
    const bool concave = k % 2 == 1;
    // Gives 5 to 12 vertices for the first 60 cases and 100 to 299 after them.
    const int n = k < 60 ? 5 + static_cast<int>(unit(rng) * 8)
                         : 100 + static_cast<int>(unit(rng) * 200);
    std::vector<double> angles;
    for (int i = 0; i < n; ++i) angles.push_back(unit(rng) * 360.0);
    // Sorting turns the random angles into a walk round (50,50); unsorted, the edges would
    // criss-cross.
    std::sort(angles.begin(), angles.end());
    Case c;
    for (double a : angles) {
      // Even cases put the vertices on one circle of radius 40, which makes them convex. Odd ones
      // vary the radius between 15 and 45, which makes dents.
      const double r = concave ? 15 + 30 * unit(rng) : 40;
      c.poly.push_back(
          {50 + r * std::cos(a / GEO_DEG_PER_RAD), 50 + r * std::sin(a / GEO_DEG_PER_RAD)});
    }
    c.seg = {{coord(rng), coord(rng)}, {coord(rng), coord(rng)}};
    cases.push_back(c);
  }
  std::vector<std::string> questions;
  for (const Case& c : cases) {
    std::ostringstream q;
    q << c.poly.size();
    for (const tagBPOINT& p : c.poly) q << ' ' << Num(p.x) << ' ' << Num(p.y);
    q << ' ' << Num(c.seg.p1.x) << ' ' << Num(c.seg.p1.y) << ' ' << Num(c.seg.p2.x) << ' '
      << Num(c.seg.p2.y);
    questions.push_back(q.str());
  }
  const std::vector<Answer> want = Ask(questions);
  ASSERT_EQ(want.size(), cases.size());
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    std::vector<tagHATCHEDGE> el;
    // The index runs one past the end and wraps, so the first vertex comes again as the last
    // record and closes the outline: 5 vertices give 6 records.
    for (std::size_t i = 0; i <= c.poly.size(); ++i) {
      tagHATCHEDGE e;
      e.state = 1;
      e.kind = HATCHEDGE_VERTEX;
      e.edge = 1;
      e.x = c.poly[i % c.poly.size()].x;
      e.y = c.poly[i % c.poly.size()].y;
      el.push_back(e);
    }
    HatchEngine region;
    const int n = region.BuildHatchOutline(el.data(), static_cast<int>(el.size()), 0);
    ASSERT_GT(n, 0);
    region.AllocHatchRegionBuffers();
    // Sized from the number of outline entries n before the cut uses it: 10 entries give 24
    // values.
    region.ClipBuffer().assign(2 * static_cast<std::size_t>(n) + 4, 0.0);
    CDrawDoc doc;
    const int i = doc.AppendLineGeom(&c.seg, 0);
    InsideCutTargets t;
    t.lines.push_back(i);
    {
      // The cut is made inside an undo step, and the scope ends that step before the result is
      // measured.
      UndoStepGuard step(doc);
      ASSERT_TRUE(CutTargetsInsideOutline(doc, region, t));
    }
    int pieces = 0;
    double length = 0;
    for (int j = 0; j < doc.m_Lines.Count(); ++j) {
      const tagFIGLINE& l = doc.m_Lines[j];
      // Deleted lines stay in the store with a negative state and would spoil both the count and
      // the length.
      if (l.head.state < 0) continue;
      ++pieces;
      length += GeoDistance(&l.line.p1, &l.line.p2);
    }
    EXPECT_EQ(pieces, want[k].pieces) << questions[k];
    EXPECT_NEAR(length, want[k].length, 1e-6) << questions[k];
  }
}

}  // namespace
}  // namespace tv
