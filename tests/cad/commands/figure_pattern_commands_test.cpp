// The figure-pattern commands driven through the engine: the family
// command and the diagonal figure pattern with its steps back.

#include <gtest/gtest.h>

#include <vector>

#include "cad/annotation/figure_pattern_commands.h"
#include "cad/res/ids/command_ids.h"
#include "cad/session/draw_session.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv::cmdtest {
namespace {

struct PatternFixture : CommandFixture {
  FigurePatternCommands& patterns = *s.figurePatternCommands;
  bool haveFile = true;
  bool chooseOk = false;
  bool emptyFigure = false;
  int loads = 0;

  PatternFixture() {
    Route(patterns);
    FigurePatternHooks& hk = patterns.Hooks();
    hk.partFileExists = [this] { return haveFile; };
    hk.choosePartFile = [this] { return chooseOk; };
    hk.showPlacement = nullptr;
    hk.patternAngle = nullptr;
    // A 10 x 10 square with its base point at the lower-left corner.
    hk.loadFigure = [this](FigurePatternFigure* f) {
      ++loads;
      if (emptyFigure) return true;
      const double c[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
      for (int i = 0; i < 4; ++i) {
        tagFIGLINE l{};
        doc.FillFigHead(&l.head);
        l.line = {{c[i][0], c[i][1]}, {c[i + 1][0], c[i + 1][1]}};
        l.owner = -1;
        f->lines.push_back(l);
      }
      f->xMax = f->yMax = 10;
      return true;
    };
  }

  void Diagonal() {
    cmd(ID_DIAGONAL_FIGURE_PATTERN);
    click(0, 0);
    click(100, 60);
  }
};

TEST(FigurePatternCommands, DiagonalPatternFillsTheRectangleAndUndoesToPlacement) {
  PatternFixture f;
  f.Diagonal();
  EXPECT_EQ(f.step(), 3);
  f.click(3, 3);
  EXPECT_EQ(f.step(), 1);
  const std::vector<tagBLINE> made = f.LiveLines();
  ASSERT_FALSE(made.empty());
  for (const tagBLINE& l : made)
    for (const tagBPOINT& p : {l.p1, l.p2}) {
      EXPECT_GE(p.x, -1e-6);
      EXPECT_LE(p.x, 100 + 1e-6);
      EXPECT_GE(p.y, -1e-6);
      EXPECT_LE(p.y, 60 + 1e-6);
    }
  // A step back undoes the pattern and asks for the placement again with
  // the same rectangle.
  f.back();
  EXPECT_TRUE(f.LiveLines().empty());
  EXPECT_EQ(f.step(), 3);
  f.click(5, 5);
  EXPECT_EQ(f.step(), 1);
  EXPECT_FALSE(f.LiveLines().empty());
}

TEST(FigurePatternCommands, EqualDiagonalPointsKeepTheSecondStep) {
  PatternFixture f;
  f.cmd(ID_DIAGONAL_FIGURE_PATTERN);
  f.click(10, 10);
  f.click(10, 10);
  EXPECT_EQ(f.step(), 2);
  f.click(10.0005, 10);
  EXPECT_EQ(f.step(), 2);
  f.back();
  EXPECT_EQ(f.step(), 1);
}

TEST(FigurePatternCommands, FigureWithoutLinesOrCirclesMakesNothing) {
  PatternFixture f;
  f.emptyFigure = true;
  f.Diagonal();
  f.click(3, 3);
  EXPECT_EQ(f.loads, 1);
  EXPECT_TRUE(f.LiveLines().empty());
  EXPECT_EQ(f.step(), 3);
}

TEST(FigurePatternCommands, FamilyAsksForAPartFileFirst) {
  struct Case {
    bool haveFile, chooseOk;
    bool posted;
  };
  const Case cases[] = {{true, false, true}, {false, true, true}, {false, false, false}};
  for (const Case& c : cases) {
    PatternFixture f;
    f.haveFile = c.haveFile;
    f.chooseOk = c.chooseOk;
    f.cmd(ID_FAMILY_FIGURE_PATTERNS);
    f.h.pump();
    EXPECT_EQ(f.h.command(), c.posted ? ID_DIAGONAL_FIGURE_PATTERN : 0);
  }
}

}  // namespace
}  // namespace tv::cmdtest
