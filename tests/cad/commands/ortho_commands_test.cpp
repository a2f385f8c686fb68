// 正投影図 through the command harness: the view export with its file name
// and reference point, the rising positions as undo steps, the assembly.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cad/commands/ortho_commands.h"
#include "cad/engine/option_readback.h"
#include "cad/formats/dxf/dxf_write.h"
#include "tests/cad/commands/command_fixture.h"
#include "tests/support/test_support.h"

namespace tv::cmdtest {
namespace {

// Drives the view export (33498), the rising positions (33499) and the assembly (33500) by clicks
// and checks the DXF files written. The fixture routes commands to the ortho handler and answers
// its file name question itself: each proposed name is recorded and redirected into a temporary
// folder, or refused while cancel is set. The document path is set to house.tvd first, because the
// proposed names start from it. Tests then read the file back from the folder and compare the
// starts of its LINE entities.
struct OrthoFixture : CommandFixture {
  cw::test::TempFolder dir{"tv-orthocmd"};
  std::vector<std::string> proposed;
  bool cancel = false;
  OrthoFixture() {
    Route(*s.orthoCommands);
    opts.nProjectionMode = 0;
    opts.nProjectionPlane = 0;
    OrthoHooks& k = s.orthoCommands->Hooks();
    k.askFileName = [this](const std::string& p) -> std::optional<std::string> {
      proposed.push_back(p);
      if (cancel) return std::nullopt;
      return (dir.Path() / std::filesystem::path(p).filename()).string();
    };
    doc.SetPathAndTitle((dir.Path() / "house.tvd").string(), false);
  }
  ~OrthoFixture() { opts.nProjectionPlane = 0; }
  // A file that can't be opened gives an empty string, so a missing export shows up as zero LINE
  // starts.
  std::string Read(const std::string& name) {
    std::ifstream in(dir.Path() / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

// The LINE entities' (10, 20, 30) starts of a text DXF, in order.
std::vector<std::array<double, 3>> LineStarts(const std::string& text) {
  std::vector<std::array<double, 3>> out;
  std::istringstream in(text);
  std::string code, value;
  bool line = false;
  // A text DXF is a run of line pairs, group code then value. Code 0 starts an entity, so
  // coordinates of other entities are ignored, and one that a LINE doesn't give stays 0.
  while (std::getline(in, code) && std::getline(in, value)) {
    const int c = std::stoi(code);
    if (!value.empty() && value.back() == '\r') value.pop_back();
    if (c == 0) {
      line = value == "LINE";
      if (line) out.push_back({0, 0, 0});
    } else if (line && (c == 10 || c == 20 || c == 30)) {
      // Codes 10, 20 and 30 go to slots 0, 1 and 2: 20 / 10 - 1 = 1.
      out.back()[static_cast<std::size_t>(c / 10 - 1)] = std::stod(value);
    }
  }
  return out;
}

TEST(OrthoCommands, LeftViewProposesTheLeftNameAndMirrorsAboutTheReference) {
  OrthoFixture f;
  const int a = f.Line(100, 50, 130, 80);
  f.opts.nProjectionPlane = kOrthoLeft;
  f.cmd(33498);
  EXPECT_EQ(f.prompt(), 959);
  f.s.selection.SelectLine(a, 1, FIG_LINE, false);
  f.finish();
  ASSERT_EQ(f.step(), 2);
  EXPECT_EQ(f.prompt(), 960);
  f.click(110, 50);
  ASSERT_EQ(f.proposed.size(), 1u);
  EXPECT_EQ(std::filesystem::path(f.proposed[0]).filename(), "house_L.dxf");
  EXPECT_EQ(f.step(), 1);
  const auto starts = LineStarts(f.Read("house_L.dxf"));
  ASSERT_EQ(starts.size(), 1u);
  // SketchUp: (20, 30) only; x 100 - 110 = -10 mirrored to 10, height 0.
  EXPECT_NEAR(starts[0][1], 10, 1e-9);
  EXPECT_NEAR(starts[0][2], 0, 1e-9);
}

TEST(OrthoCommands, CancelledSaveKeepsTheOriginStep) {
  OrthoFixture f;
  const int a = f.Line(0, 0, 10, 0);
  f.cmd(33498);
  f.s.selection.SelectLine(a, 1, FIG_LINE, false);
  f.finish();
  // With the name refused, the click must write nothing and leave the command on step 2, from
  // where one step back still reaches step 1.
  f.cancel = true;
  f.click(0, 0);
  EXPECT_EQ(f.step(), 2);
  EXPECT_FALSE(std::filesystem::exists(f.dir.Path() / "house_P.dxf"));
  f.back();
  EXPECT_EQ(f.step(), 1);
}

TEST(OrthoCommands, RisingStepsAreUndoStepsAndTheAssemblyStandsUp) {
  OrthoFixture f;
  f.Line(0, 0, 100, 0);  // plan
  f.cmd(33499);
  EXPECT_EQ(f.prompt(), 962);
  f.click(0, 0);
  EXPECT_EQ(f.prompt(), 963);
  f.click(0, 100);
  EXPECT_EQ(f.step(), 3);
  f.back();  // takes the reference line back
  EXPECT_EQ(f.step(), 2);
  EXPECT_EQ(f.LiveLines().size(), 1u);
  f.click(0, 100);
  EXPECT_EQ(f.LiveLines().size(), 2u);
  f.click(0, 0);  // plan point
  EXPECT_EQ(f.prompt(), 965);
  f.click(500, 500);  // elevation point
  EXPECT_EQ(f.step(), 1);
  // One mark for the plan point and one for the elevation point, in click order, so index 0
  // carries the plan colour.
  EXPECT_EQ(f.doc.m_Marks.Count(), 2);
  const OrthoSettings& st = f.s.orthoCommands->Settings();
  EXPECT_EQ(f.doc.m_Marks[0].head.color, st.planColor);
  EXPECT_EQ(f.doc.m_Marks[1].head.color, st.elevColor);
  // The elevation: a 30 high post at the elevation point, same layer.
  f.end();
  f.Line(500, 500, 500, 530);
  f.cmd(33500);
  ASSERT_EQ(f.proposed.size(), 1u);
  EXPECT_EQ(std::filesystem::path(f.proposed[0]).filename(), "house.dxf");
  const auto starts = LineStarts(f.Read("house.dxf"));
  // Everything is on one layer, which stands up: the plan line too.
  ASSERT_EQ(starts.size(), 2u);
  // The post starts on the elevation point, so its foot at (500, 500) comes out as the origin.
  EXPECT_NEAR(starts[1][0], 0, 1e-9);
  EXPECT_NEAR(starts[1][1], 0, 1e-9);
  EXPECT_NEAR(starts[1][2], 0, 1e-9);
}

}  // namespace
}  // namespace tv::cmdtest
