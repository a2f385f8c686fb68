// The envelope's cut-outs judged by shapely: random cross junctions of two
// double-line walls at random angles and thicknesses; every wall line must
// keep exactly itself minus the strip between the other wall's two lines.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cad/commands/trim_commands.h"
#include "cad/session/draw_session.h"
#include "tests/cad/commands/command_fixture.h"
#include "tests/cad/commands/python_judge.h"
#include "tests/support/test_support.h"

namespace tv::cmdtest {
namespace {

namespace fs = std::filesystem;

struct JudgeFixture : CommandFixture {
  JudgeFixture() {
    s.trimCommands->Register(s.docCommands);
    for (int id : TrimCommands::CommandIds())
      h.handlers[id] = [this, id](harness::EngineHarness&) {
        s.docCommands.Dispatch(static_cast<unsigned>(id));
      };
  }
};

TEST(ShapelyJudge, EnvelopeCrossJunctionKeepsEachLineMinusTheOtherWall) {
  std::string why;
  if (!PythonModuleThere("shapely.geometry", &why)) GTEST_SKIP() << why;
  std::mt19937_64 rng(20261214);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<std::string> questions;
  for (int run = 0; run < 40; ++run) {
    JudgeFixture f;
    // Wall a along direction ta, wall b along tb; each is two lines of
    // length 200 centred near the junction, the second moved by the
    // wall's thickness.
    const double ta = 2 * M_PI * u(rng);
    const double tb = ta + (40 + 100 * u(rng)) * M_PI / 180.0;
    const double wa = 3 + 12 * u(rng), wb = 3 + 12 * u(rng);
    const tagBPOINT c{100 + 50 * u(rng), 100 + 50 * u(rng)};
    std::vector<tagBLINE> walls;
    for (const auto& [t, w] : {std::pair{ta, wa}, std::pair{tb, wb}})
      for (const double off : {0.0, w}) {
        const double dx = std::cos(t), dy = std::sin(t), nx = -dy * off, ny = dx * off;
        walls.push_back({{c.x + nx - 100 * dx, c.y + ny - 100 * dy},
                         {c.x + nx + 100 * dx, c.y + ny + 100 * dy}});
      }
    for (const tagBLINE& l : walls) f.doc.AppendLineGeom(&l, 0);
    f.cmd(ID_ENVELOPE);
    f.click(c.x - 40, c.y - 40);
    f.click(c.x + 40, c.y + 40);
    for (int i = 0; i < 4; ++i) {
      // The strip of the other wall: its two lines as a quadrilateral.
      const int o = i < 2 ? 2 : 0;
      const tagBLINE& p = walls[o];
      const tagBLINE& q = walls[o + 1];
      std::string line;
      for (const double v : {walls[i].p1.x, walls[i].p1.y, walls[i].p2.x, walls[i].p2.y, p.p1.x,
                             p.p1.y, p.p2.x, p.p2.y, q.p2.x, q.p2.y, q.p1.x, q.p1.y})
        line += Num(v) + " ";
      // The kept pieces of line i: the new lines on its infinite line.
      const tagBLINE& w = walls[i];
      const double len = std::hypot(w.p2.x - w.p1.x, w.p2.y - w.p1.y);
      for (int k = 4; k < f.doc.m_Lines.Count(); ++k) {
        const tagFIGLINE& r = f.doc.m_Lines[k];
        if (r.head.state < 0) continue;
        auto off = [&](const tagBPOINT& a) {
          return std::fabs((w.p2.x - w.p1.x) * (a.y - w.p1.y) -
                           (w.p2.y - w.p1.y) * (a.x - w.p1.x)) /
                 len;
        };
        if (off(r.line.p1) > 1e-6 || off(r.line.p2) > 1e-6) continue;
        for (const double v : {r.line.p1.x, r.line.p1.y, r.line.p2.x, r.line.p2.y})
          line += Num(v) + " ";
      }
      questions.push_back(line);
    }
  }
  const std::vector<double> answers = AskJudge("shapely_split_judge.py", questions);
  for (std::size_t i = 0; i < answers.size(); ++i)
    EXPECT_LT(answers[i], 1e-6) << "line " << i << ": " << questions[i];
}

}  // namespace
}  // namespace tv::cmdtest
