// Outside judges of the measuring results: areas of outlines mixing lines
// and arcs against shapely on a finely tessellated copy, and the tally's
// CSV lines read back by Python's csv module.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cad/commands/measure_commands.h"
#include "cad/commands/measure_texts.h"
#include "platform/cp932.h"
#include "tests/cad/commands/python_judge.h"
#include "tests/support/test_support.h"

namespace tv {
namespace {

using cmdtest::Num;

tagHATCHEDGE Edge(int kind, double x, double y) {
  tagHATCHEDGE e;
  e.kind = static_cast<std::uint8_t>(kind);
  e.edge = 1;
  e.x = x;
  e.y = y;
  return e;
}

// A random star-shaped outline: corners at sorted angles, some edges made
// arcs bulging out or in by up to 50 degrees of sweep.  The outline in the
// hatch form and a tessellated copy (2000 pieces an arc).
void RandomOutline(std::mt19937& rng, std::vector<tagHATCHEDGE>* el, std::vector<tagBPOINT>* ring) {
  std::uniform_int_distribution<int> count(3, 9);
  std::uniform_real_distribution<double> radius(40, 100), unit(0, 1), sweep(5, 50);
  const int n = count(rng);
  // Corners spread around the centre so that the outline stays simple.
  std::vector<double> angles;
  for (int i = 0; i < n; ++i) angles.push_back((i + 0.7 * unit(rng)) * 2 * M_PI / n);
  std::vector<tagBPOINT> corners;
  for (double a : angles) {
    const double r = radius(rng);
    corners.push_back({r * std::cos(a), r * std::sin(a)});
  }
  el->clear();
  ring->clear();
  el->push_back(Edge(HATCHEDGE_VERTEX, corners[0].x, corners[0].y));
  for (int i = 0; i < n; ++i) {
    const tagBPOINT a = corners[static_cast<std::size_t>(i)];
    const tagBPOINT b = corners[static_cast<std::size_t>((i + 1) % n)];
    ring->push_back(a);
    if (unit(rng) < 0.5) {
      // The arc's centre on the chord's bisector; ccw arcs bulge to the
      // chord's right, which is outwards for a counter-clockwise outline.
      const bool ccw = unit(rng) < 0.6;
      const double th = sweep(rng) / 57.29577951308232;
      const double len = std::hypot(b.x - a.x, b.y - a.y);
      const double r = len / (2 * std::sin(th / 2));
      const double h = r * std::cos(th / 2);
      const tagBPOINT m{(a.x + b.x) / 2, (a.y + b.y) / 2};
      const tagBPOINT left{-(b.y - a.y) / len, (b.x - a.x) / len};
      const double side = ccw ? 1 : -1;
      const tagBPOINT c{m.x + side * left.x * h, m.y + side * left.y * h};
      el->push_back(Edge(ccw ? HATCHEDGE_ARC_CCW : HATCHEDGE_ARC_CW, c.x, c.y));
      const double a0 = std::atan2(a.y - c.y, a.x - c.x);
      for (int k = 1; k < 2000; ++k) {
        const double t = a0 + side * th * k / 2000;
        ring->push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
      }
    }
    el->push_back(Edge(HATCHEDGE_VERTEX, b.x, b.y));
  }
}

TEST(MeasureJudge, OutlineAreasAgreeWithShapely) {
  std::string why;
  if (!cmdtest::PythonModuleThere("shapely", &why)) GTEST_SKIP() << why;
  std::mt19937 rng(20261215);
  std::vector<double> ours;
  std::vector<std::string> questions;
  for (int i = 0; i < 200; ++i) {
    std::vector<tagHATCHEDGE> el;
    std::vector<tagBPOINT> ring;
    RandomOutline(rng, &el, &ring);
    ours.push_back(EdgeLoopArea(el));
    std::string q;
    for (const tagBPOINT& p : ring) q += Num(p.x) + " " + Num(p.y) + " ";
    questions.push_back(q);
  }
  const std::vector<double> theirs = cmdtest::AskJudge("shapely_area_judge.py", questions);
  ASSERT_EQ(theirs.size(), ours.size());
  for (std::size_t i = 0; i < ours.size(); ++i)
    EXPECT_LT(std::fabs(ours[i] - theirs[i]) / theirs[i], 1e-6) << "outline " << i;
}

TEST(MeasureJudge, TallyCsvReadsBackWithPythonsCsvModule) {
  std::string why;
  if (!cmdtest::PythonModuleThere("csv", &why)) GTEST_SKIP() << why;
  const std::vector<std::string> texts = {cw::Utf8ToCp932("表示"), "a,b", "say \"hi\"",
                                          "=1+2", "a,b", "plain"};
  InquiryData d;
  d.tabCaptions = {"T"};
  d.tallyCommand = 32874;
  d.tallyColumns = "\"text\",\"count\"";
  d.tallyLines = TextTallyLines(texts, nullptr, false);
  std::tm now{};
  std::string bytes;
  for (const std::string& line : SplitCrLfLines(TallyText(d, now))) bytes += line + "\r\n";
  cw::test::TempFolder dir("cw-tally-csv");
  const std::filesystem::path in = dir.Path() / "t.csv", out = dir.Path() / "r.txt";
  {
    std::ofstream f(in, std::ios::binary);
    f << bytes;
  }
  int status = -1;
  const std::string said = cw::test::RunProgram(
      {CW_PYTHON, std::string(CW_TEST_SOURCE_DIR) + "/csv_tally_judge.py", in.string(),
       out.string()},
      &status);
  ASSERT_EQ(status, 0) << said;
  std::ifstream f(out);
  std::vector<std::string> rows;
  for (std::string line; std::getline(f, line);) rows.push_back(line);
  // The column line, then the texts in sorted order with their counts; the
  // formula-like text is kept as text.
  EXPECT_EQ(rows, (std::vector<std::string>{"2\ttext\tcount", "2\t'=1+2\t1", "2\ta,b\t2",
                                            "2\tplain\t1", "2\tsay \"hi\"\t1", "2\t表示\t1"}));
}

}  // namespace
}  // namespace tv
