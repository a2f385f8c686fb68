// "パラメトリックを開く" driven headless: clicks place scripts, input steps
// take lines and points, a step back returns to the last mark.
#include "cad/parts/param_commands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "cad/model/attr_tables.h"
#include "cad/model/draw_doc.h"
#include "cad/res/res.h"
#include "cad/session/draw_session.h"
#include "common/geometry/expr.h"
#include "platform/temp_dir.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv {
namespace {

using cmdtest::CommandFixture;
using cmdtest::ExpectLines;
using cmdtest::Seg;

// Drives the parametric command headless: a script is written to a file, the command is started,
// and clicks and step backs stand in for the user while step, prompt, live entities and undo steps
// are checked. The script must be set before the command starts, since its path and name are read
// from the settings then. Variables live in the evaluator shared through PrmEvaluator(), so they
// can be read after a run, and they outlast the fixture. The settings are cleared on both
// construction and destruction so that no script passes to the next test.
struct ParamFixture : CommandFixture {
  ParamCommands& prm = *s.paramCommands;
  cw::TempDir dir;
  int dialogs = 0;

  ParamFixture() {
    EXPECT_TRUE(dir.Create("prmcmd"));
    Route(prm);
    s.settings.part.Prm = {};
    prm.Hooks().openDialog = [this] {
      ++dialogs;
      return false;
    };
  }
  ~ParamFixture() { s.settings.part.Prm = {}; }

  // Writes the script and makes it the command's script.
  void Script(const std::string& text) {
    const auto path = dir.Path() / "part.prm";
    std::ofstream(path, std::ios::binary) << text;
    s.settings.part.Prm.path = path.string();
    s.settings.part.Prm.name = "part";
  }
  int LiveGroups() {
    int n = 0;
    // Deleted records stay in the table with a negative state, so Count() alone would be too high;
    // the comparison adds 0 or 1.
    for (int i = 0; i < doc.m_Groups.Count(); ++i) n += doc.m_Groups[i].state >= 0;
    return n;
  }
  double Var(const char* name) { return PrmEvaluator().ExprEvaluate(name); }
};

TEST(ParamCommand, NoScriptAndCancelledDialogDoesNotStart) {
  ParamFixture f;
  f.cmd(ID_OPEN_PARAMETRIC);
  EXPECT_EQ(f.dialogs, 1);
  EXPECT_NE(f.engine.nCommand, ID_OPEN_PARAMETRIC);
}

TEST(ParamCommand, EachClickPlacesOneGroupInOneUndoStep) {
  ParamFixture f;
  // The second statement draws on from the pen at (10, 0), so one click gives two lines and two
  // clicks give four.
  f.Script("%%\n/ 0 0 10 0\n\\ 10 10\n");
  f.cmd(ID_OPEN_PARAMETRIC);
  ASSERT_EQ(f.engine.nCommand, ID_OPEN_PARAMETRIC);
  EXPECT_EQ(f.prompt(), 628);
  const int steps0 = f.doc.UndoStepCounter();
  f.click(50, 50);
  f.click(60, 60);
  EXPECT_EQ(f.doc.UndoStepCounter(), steps0 + 2);
  EXPECT_EQ(f.LiveGroups(), 2);
  EXPECT_EQ(f.LiveLines().size(), 4u);
  EXPECT_EQ(f.doc.m_Lines[0].head.link, f.doc.m_Lines[1].head.link);
  EXPECT_NE(f.doc.m_Lines[0].head.link, f.doc.m_Lines[2].head.link);
  // A step back at the first step takes the last placement away.
  f.back();
  EXPECT_EQ(f.LiveLines().size(), 2u);
  EXPECT_EQ(f.LiveGroups(), 1);
  EXPECT_EQ(f.step(), 1);
}

TEST(ParamCommand, PlacementPointMovesTheFigureAndJoinsTheStep) {
  ParamFixture f;
  f.Script("%%\n/ 0 0 5 0\n<POS>\n/ 0 0 10 0\n");
  f.cmd(ID_OPEN_PARAMETRIC);
  const int steps0 = f.doc.UndoStepCounter();
  f.click(0, 0);
  EXPECT_EQ(f.step(), kPrmStepPos);
  EXPECT_EQ(f.prompt(), 629);
  f.click(100, 50);
  EXPECT_EQ(f.step(), 1);
  ExpectLines(f.LiveLines(), {{0, 0, 5, 0}, {100, 50, 110, 50}}, "placed");
  // The line drawn before the wait and the one drawn after it belong to one undo step, so the
  // single step back below removes both.
  EXPECT_EQ(f.doc.UndoStepCounter(), steps0 + 1);
  f.back();
  EXPECT_TRUE(f.LiveLines().empty());
}

TEST(ParamCommand, HexColourFillsTheDrawingsColourTable) {
  // The extended colours are a global table. Clearing it before and after keeps this colour out of
  // other tests and theirs out of this one.
  AttrClearExtendedColors();
  ParamFixture f;
  f.doc.m_ColorTable.fill(0);
  f.Script("%%\nCOLOR #563412\n/ 0 0 10 0\n");
  f.cmd(ID_OPEN_PARAMETRIC);
  f.click(0, 0);
  ASSERT_EQ(f.LiveLines().size(), 1u);
  const int index = f.doc.m_Lines[0].head.color;
  EXPECT_GE(index, ATTR_FIXED_COLORS);
  EXPECT_EQ(f.doc.m_ColorTable[static_cast<std::size_t>(index)], 0x563412u);
  AttrClearExtendedColors();
}

TEST(ParamCommand, EscEndsALongRunKeepingWhatWasDrawn) {
  ParamFixture f;
  f.Script("%%\n/ 0 0 10 0\n.top\nSET A=A+1\nGOTO top\n");
  f.cmd(ID_OPEN_PARAMETRIC);
  // The key must be down before the click, because the script runs inside that call and its loop
  // has no end of its own.
  f.h.host.keysDown.insert(kKeyEscape);
  f.click(0, 0);
  f.h.host.keysDown.clear();
  EXPECT_TRUE(f.prm.Interpreter().StoppedByHost());
  EXPECT_LT(f.prm.Interpreter().StatementsRun(), 10000u);
  EXPECT_EQ(f.LiveLines().size(), 1u);
  EXPECT_EQ(f.step(), 1);
  // The note comes after the prompt, so that it stays in view.
  EXPECT_EQ(f.h.host.messagePane, std::string(res::StringCp932(1032)));
}

TEST(ParamCommand, BackAtTheFirstInputWithoutMarkKeepsTheDrawing) {
  ParamFixture f;
  f.Script("%%\n/ 0 0 5 0\n<POS>\n/ 0 0 10 0\n");
  f.cmd(ID_OPEN_PARAMETRIC);
  f.click(0, 0);
  ASSERT_EQ(f.step(), kPrmStepPos);
  // The script has no "[CANCEL]" to return to, so the command goes to its first step, and the line
  // drawn before "<POS>" stays.
  f.back();
  EXPECT_EQ(f.step(), 1);
  EXPECT_EQ(f.LiveLines().size(), 1u);
}

TEST(ParamCommand, DirectionAlongThePlacementAngleIsQuadrantFour) {
  struct Case {
    double x, y;
    int quadrant;
  };
  // The point (100, 0) lies exactly on the placement direction and counts as quadrant 4, not 1.
  // The other three points lie inside quadrants 1 to 3.
  for (const Case c : {Case{100, 0, 4}, Case{10, 10, 1}, Case{-10, 10, 2}, Case{-10, -10, 3}}) {
    ParamFixture f;
    f.Script("%%\n<POS_DIR> Q\n");
    f.cmd(ID_OPEN_PARAMETRIC);
    f.click(0, 0);
    ASSERT_EQ(f.step(), kPrmStepPosDir);
    f.click(0, 0);
    EXPECT_EQ(f.step(), kPrmStepDir);
    EXPECT_EQ(f.prompt(), 640);
    f.click(c.x, c.y);
    EXPECT_EQ(f.step(), 1);
    EXPECT_EQ(f.Var("Q"), c.quadrant) << c.x << "," << c.y;
  }
}

TEST(ParamCommand, CentrePlacementBetweenParallelLinesPlacesNothing) {
  ParamFixture f;
  f.Line(0, 0, 100, 0);
  f.Line(0, 50, 100, 50);
  f.Script("%%\n<POS_2LEN_M> W H\n/ 0 0 10 0\n");
  f.cmd(ID_OPEN_PARAMETRIC);
  f.click(0, 0);
  ASSERT_EQ(f.step(), kPrmStepCentreLine1);
  f.click(50, 0);
  EXPECT_EQ(f.step(), kPrmStepCentreLine2);
  // The lines at y = 0 and y = 50 have no crossing to take a centre from, so the command goes on
  // waiting for a second line and only the two base lines exist.
  f.click(50, 50);
  EXPECT_EQ(f.step(), kPrmStepCentreLine2);
  EXPECT_EQ(f.LiveLines().size(), 2u);
}

TEST(ParamCommand, EndPlacementTakesLengthsAndAngle) {
  ParamFixture f;
  f.Line(10, 10, 10, 110);  // 100 long, upwards
  f.Line(200, 0, 260, 0);  // 60 long
  f.Script("%%\n<POS_2LEN_T> W H\n/ 0 0 W 0\n");
  f.cmd(ID_OPEN_PARAMETRIC);
  f.click(0, 0);
  // The end nearer the click, (10, 10), becomes the origin and the line's upward direction the
  // angle. The script's line from 0 to W = 100 therefore runs from (10, 10) to (10, 110), right
  // over the picked line, which is why that segment is expected twice.
  f.click(10, 12);  // near the lower end
  ASSERT_EQ(f.step(), kPrmStepEndLine2);
  f.click(230, 0);
  EXPECT_EQ(f.step(), 1);
  EXPECT_EQ(f.Var("W"), 100);
  EXPECT_EQ(f.Var("H"), 60);
  ExpectLines(f.LiveLines(), {{10, 10, 10, 110}, {200, 0, 260, 0}, {10, 10, 10, 110}}, "placed");
}

TEST(ParamCommand, MarkLetsTheStepBackAskAgain) {
  ParamFixture f;
  f.Script("%%\n[CANCEL]\n<LOC> X Y\n[CANCEL]\n<LOC> U V\n/ X Y U V\n");
  f.cmd(ID_OPEN_PARAMETRIC);
  f.click(100, 100);
  f.click(100, 120);
  ASSERT_EQ(f.step(), kPrmStepLoc);
  // The answer (100, 120) is dropped: X and Y are asked again and become 30 and 40, then U and V
  // become 130 and 40.
  f.back();  // back to the first "<LOC>"
  EXPECT_EQ(f.step(), kPrmStepLoc);
  f.click(30, 40);
  f.click(130, 40);
  EXPECT_EQ(f.step(), 1);
  ExpectLines(f.LiveLines(), {{30, 40, 130, 40}}, "asked again");
}

TEST(ParamCommand, DoorScriptPlacesItsFigureAtTheDrawingScale) {
  ParamFixture f;
  f.doc.m_dCurScale = 100;
  f.s.settings.part.Prm.path = std::string(CW_TEST_SOURCE_DIR) + "/data/param_door.prm";
  f.s.settings.part.Prm.name.clear();  // as a dropped file: the header is read at the start
  // A value other than the script's default is set first, so the 800 found below must come from
  // the header run at the start of the command.
  PrmEvaluator().ExprEvaluate("W=1");
  f.cmd(ID_OPEN_PARAMETRIC);
  ASSERT_EQ(f.engine.nCommand, ID_OPEN_PARAMETRIC);
  EXPECT_EQ(f.s.settings.part.Prm.name, "param_door");
  EXPECT_EQ(f.Var("W"), 800);
  f.click(0, 0);
  ASSERT_EQ(f.step(), kPrmStepPos);
  f.click(200, 100);
  // The frame (four lines), the leaf and the swing arc, 1:100.
  ExpectLines(f.LiveLines(),
              {{200, 100, 208, 100},
               {208, 100, 208, 100.25},
               {208, 100.25, 200, 100.25},
               {200, 100.25, 200, 100},
               {200, 100, 200, 108}},
              "door");
  // T/4 is 25 mm, 0.25 at 1:100.
  ASSERT_EQ(f.LiveCircles().size(), 1u);
  // The leaf is W = 800 long, which is 8 at 1:100; the text at x = 204 stands half that length
  // from the placement point at 200.
  EXPECT_NEAR(f.LiveCircles()[0].r, 8, 1e-9);
  EXPECT_EQ(f.LiveCircles()[0].sweep, 90);
  int texts = 0;
  for (int i = 0; i < f.doc.m_Texts.Count(); ++i) {
    const tagFIGTEXT& t = f.doc.m_Texts[i];
    if (t.head.state < 0) continue;
    ++texts;
    EXPECT_EQ(t.attr.text.value_or(""), "W=800");
    EXPECT_EQ(t.head.color, 2);
    EXPECT_NEAR(t.attr.pos.x, 204, 1e-9);
    EXPECT_EQ(t.head.link, f.doc.m_Lines[0].head.link);
  }
  EXPECT_EQ(texts, 1);
  EXPECT_EQ(f.LiveGroups(), 1);
}

}  // namespace
}  // namespace tv
