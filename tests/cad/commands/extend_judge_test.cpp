// The cut middle judged by shapely: random lines crossed by three short
// lines at random angles; the one-point cut clicked between the first two
// crossings, and the two-point cut with the first two as bases, must keep
// exactly the original line minus the strip between those two lines.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "cad/commands/extend_commands.h"
#include "cad/session/draw_session.h"
#include "tests/cad/commands/command_fixture.h"
#include "tests/cad/commands/python_judge.h"
#include "tests/support/test_support.h"

namespace tv::cmdtest {
namespace {

namespace fs = std::filesystem;

TEST(ShapelyJudge, CutMiddleKeepsTheLineMinusTheStripBetweenTwoCrossings) {
  std::string why;
  if (!PythonModuleThere("shapely.geometry", &why)) GTEST_SKIP() << why;
  std::mt19937_64 rng(20261215);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<std::string> questions;
  for (const int command : {ID_CUT_MIDDLE, ID_CUT_MIDDLE_TWO_FIGURES}) {
    for (int run = 0; run < 30; ++run) {
      CommandFixture f;
      f.Route(*f.s.extendCommands);
      const double t = 2 * M_PI * u(rng);
      const double dx = std::cos(t), dy = std::sin(t);
      const tagBPOINT c{150 + 60 * u(rng), 100 + 60 * u(rng)};
      const tagBLINE line{{c.x - 100 * dx, c.y - 100 * dy}, {c.x + 100 * dx, c.y + 100 * dy}};
      f.doc.AppendLineGeom(&line, 0);
      // Three crossings along the line, at least 30 apart, each by a line
      // 20 long at 45-135 degrees to it: they never meet each other.
      const double along[3] = {20 + 20 * u(rng), 85 + 20 * u(rng), 150 + 20 * u(rng)};
      std::vector<tagBLINE> crossers;
      for (const double a : along) {
        const double phi = t + (45 + 90 * u(rng)) * M_PI / 180.0;
        const tagBPOINT x{line.p1.x + a * dx, line.p1.y + a * dy};
        const tagBLINE l{{x.x - 10 * std::cos(phi), x.y - 10 * std::sin(phi)},
                         {x.x + 10 * std::cos(phi), x.y + 10 * std::sin(phi)}};
        crossers.push_back(l);
        f.doc.AppendLineGeom(&l, 0);
      }
      const double mid = (along[0] + along[1]) / 2;
      const tagBPOINT click{line.p1.x + mid * dx, line.p1.y + mid * dy};
      f.cmd(command);
      if (command == ID_CUT_MIDDLE_TWO_FIGURES) {
        // The bases clicked near their far ends, away from the line.
        for (int k = 0; k < 2; ++k) {
          const tagBLINE& b = crossers[static_cast<std::size_t>(k)];
          f.click(b.p1.x + 0.05 * (b.p2.x - b.p1.x), b.p1.y + 0.05 * (b.p2.y - b.p1.y));
        }
      }
      f.click(click.x, click.y);
      std::string q;
      const tagBLINE& a = crossers[0];
      const tagBLINE& b = crossers[1];
      for (const double v : {line.p1.x, line.p1.y, line.p2.x, line.p2.y, a.p1.x, a.p1.y, a.p2.x,
                             a.p2.y, b.p2.x, b.p2.y, b.p1.x, b.p1.y})
        q += Num(v) + " ";
      // The kept pieces: the live lines other than the three crossers.
      for (int k = 4; k < f.doc.m_Lines.Count(); ++k) {
        const tagFIGLINE& r = f.doc.m_Lines[k];
        if (r.head.state < 0) continue;
        for (const double v : {r.line.p1.x, r.line.p1.y, r.line.p2.x, r.line.p2.y})
          q += Num(v) + " ";
      }
      EXPECT_LT(f.doc.m_Lines[0].head.state, 0) << "command " << command << " run " << run;
      questions.push_back(q);
    }
  }
  const std::vector<double> answers = AskJudge("shapely_split_judge.py", questions);
  for (std::size_t i = 0; i < answers.size(); ++i)
    EXPECT_LT(answers[i], 1e-6) << "question " << i << ": " << questions[i];
}

}  // namespace
}  // namespace tv::cmdtest
