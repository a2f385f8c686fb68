// The figure-pattern commands driven through the engine: the family
// command, the diagonal pattern, the outline chain, the traced outline and
// the outline points with their placement step and steps back.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cad/annotation/figure_pattern_commands.h"
#include "cad/engine/option_bar_model.h"
#include "cad/engine/option_readback.h"
#include "cad/res/ids/command_ids.h"
#include "cad/session/draw_session.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv::cmdtest {
namespace {

// Runs the figure-pattern commands end to end against hooks that stand in for the part file, then
// checks the document and the command's step. A test starts a command, clicks or picks an outline,
// may end it with the right button, and gives a placement click, after which the square from the
// load hook is tiled as grouped lines. The diagonal command waits for that click at step 3, the
// outline commands at step -1, and a finished pattern returns to step 1. The hooks read the flags
// below when they are called, so a test can change them after construction. The last tests check
// the option bar fields and the figure helpers without the fixture.
struct PatternFixture : CommandFixture {
  FigurePatternCommands& patterns = *s.figurePatternCommands;
  bool haveFile = true;
  bool chooseOk = false;
  bool emptyFigure = false;
  int loads = 0;

  PatternFixture() {
    ResetOptions();
    Route(patterns);
    FigurePatternHooks& hk = patterns.Hooks();
    // The hooks capture this fixture by pointer, so it must stay in place and alive for as long as
    // a command can call them.
    hk.partFileExists = [this] { return haveFile; };
    hk.choosePartFile = [this] { return chooseOk; };
    hk.showPlacement = nullptr;
    hk.patternAngle = nullptr;
    // A 10 x 10 square with its base point at the lower-left corner.
    hk.loadFigure = [this](FigurePatternFigure* f) {
      // Counted before the empty case returns, so a load that yields no figures still shows up in
      // the counter.
      ++loads;
      // An empty figure is a load that succeeds with nothing in it, which is a different case from
      // a failed load.
      if (emptyFigure) return true;
      // The first corner is repeated as the fifth point, so edge i runs from c[i] to c[i + 1]
      // without a wrap; the last one is (0,10)-(0,0).
      const double c[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
      for (int i = 0; i < 4; ++i) {
        tagFIGLINE l{};
        doc.FillFigHead(&l.head);
        l.line = {{c[i][0], c[i][1]}, {c[i + 1][0], c[i + 1][1]}};
        f->lines.push_back(l);
      }
      // The extent is stated by hand and has to follow the corner table if the square changes
      // size.
      f->xMax = f->yMax = 10;
      return true;
    };
  }

  ~PatternFixture() { ResetOptions(); }
  // Called on both construction and destruction, so a close flag or pattern kind set in one test
  // cannot carry over to the next.
  void ResetOptions() {
    opts.bCloseOutline = 0;
    opts.nPatternKind = 0;
  }

  // The square (0,0)-(100,50) of four lines (indices 0-3).
  void Square() {
    Line(0, 0, 100, 0);
    Line(100, 0, 100, 50);
    Line(100, 50, 0, 50);
    Line(0, 50, 0, 0);
  }
  // The live lines from index `from` on, with their group links.
  std::vector<tagFIGLINE> MadeFrom(int from) {
    std::vector<tagFIGLINE> v;
    // Undone lines can stay in the store with a negative state, so the state decides what is live
    // and not the count alone.
    for (int i = from; i < doc.m_Lines.Count(); ++i)
      if (doc.m_Lines[i].head.state >= 0) v.push_back(doc.m_Lines[i]);
    return v;
  }
  // Every made line lies in the box and all share one group.
  void ExpectPatternIn(int from, double x0, double y0, double x1, double y1,
                       const std::string& what) {
    // This checks containment and grouping only; it does not prove that the pattern covers the
    // whole box. The ASSERT below leaves just this helper, and the calling test runs on.
    const std::vector<tagFIGLINE> made = MadeFrom(from);
    ASSERT_FALSE(made.empty()) << what;
    for (const tagFIGLINE& l : made) {
      EXPECT_GT(l.head.link, 0) << what;
      // Comparing each link with the first line's link proves one common group without knowing its
      // number.
      EXPECT_EQ(l.head.link, made.front().head.link) << what;
      for (const tagBPOINT& p : {l.line.p1, l.line.p2}) {
        EXPECT_GE(p.x, x0 - 1e-6) << what;
        EXPECT_LE(p.x, x1 + 1e-6) << what;
        EXPECT_GE(p.y, y0 - 1e-6) << what;
        EXPECT_LE(p.y, y1 + 1e-6) << what;
      }
    }
  }

  // Leaves the command at step 3, with the rectangle known and the placement still to be clicked.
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
  // This point is only 0.0005 from the first, so it counts as equal although the coordinates
  // differ.
  f.click(10.0005, 10);
  EXPECT_EQ(f.step(), 2);
  // The refused clicks added no step, so a single step back already reaches the first point.
  f.back();
  EXPECT_EQ(f.step(), 1);
}

TEST(FigurePatternCommands, FigureWithoutLinesOrCirclesMakesNothing) {
  PatternFixture f;
  f.emptyFigure = true;
  f.Diagonal();
  f.click(3, 3);
  // One load shows that the placement click did reach the figure, so the empty result comes from
  // its content.
  EXPECT_EQ(f.loads, 1);
  EXPECT_TRUE(f.LiveLines().empty());
  EXPECT_EQ(f.step(), 3);
}

TEST(FigurePatternCommands, FamilyAsksForAPartFileFirst) {
  struct Case {
    bool haveFile, chooseOk;
    bool posted;
  };
  // An existing file needs no chooser, a missing one can be replaced by a successful choice, and
  // with neither nothing is posted.
  const Case cases[] = {{true, false, true}, {false, true, true}, {false, false, false}};
  for (const Case& c : cases) {
    PatternFixture f;
    f.haveFile = c.haveFile;
    f.chooseOk = c.chooseOk;
    f.cmd(ID_FAMILY_FIGURE_PATTERNS);
    // The family command posts its sub-command, so the queue has to be pumped before the result
    // can be read.
    f.h.pump();
    EXPECT_EQ(f.h.command(), c.posted ? ID_DIAGONAL_FIGURE_PATTERN : 0);
  }
}

// ---- the outline chain ------------------------------------------------------------------

TEST(OutlineFigurePattern, ChainFinishAlwaysAsksForThePlacement) {
  struct Case {
    std::string name;
    std::function<void(PatternFixture&)> figures;
    std::vector<tagBPOINT> picks;
    bool close;
    bool made;  // the placement click tiles (else the chain stays)
    double x1, y1;  // the outline's box from (0, 0)
  };
  const Case cases[] = {
      {"four sides", [](PatternFixture& f) { f.Square(); },
       {{50, 0}, {100, 25}, {50, 50}, {0, 25}}, false, true, 100, 50},
      {"two sides, open", [](PatternFixture& f) { f.Line(0, 0, 100, 0); f.Line(100, 0, 100, 50); },
       {{50, 0}, {100, 25}}, false, false, 0, 0},
      {"two sides closed by 閉外周",
       [](PatternFixture& f) { f.Line(0, 0, 100, 0); f.Line(100, 0, 100, 50); },
       {{50, 0}, {100, 25}}, true, true, 100, 50},
  };
  for (const Case& c : cases) {
    PatternFixture f;
    c.figures(f);
    // Taken after the outline is drawn, so the index separates the outline's own lines (4 for the
    // square, 2 for the open cases) from the pattern's.
    const int from = f.doc.m_Lines.Count();
    f.cmd(ID_OUTLINE_FIGURE_PATTERN);
    EXPECT_EQ(f.prompt(), 898) << c.name;
    for (const tagBPOINT& p : c.picks) f.click(p.x, p.y);
    const int picking = f.step();
    // Each pick advances one step from 1, so four picks give step 5 and two picks give step 3.
    EXPECT_EQ(picking, static_cast<int>(c.picks.size()) + 1) << c.name;
    // Set only after the picks, so the two-sided cases pick identically and differ from the finish
    // on.
    f.opts.bCloseOutline = c.close ? 1 : 0;
    f.finish();
    // Even an open chain gets this far; whether it closes shows only at the placement click.
    EXPECT_EQ(f.step(), -1) << c.name;
    EXPECT_EQ(f.prompt(), 899) << c.name;
    EXPECT_TRUE(f.MadeFrom(from).empty()) << c.name << ": nothing before the placement";
    f.click(3, 3);
    if (c.made) {
      EXPECT_EQ(f.step(), 1) << c.name;
      f.ExpectPatternIn(from, 0, 0, c.x1, c.y1, c.name);
      EXPECT_TRUE(f.s.selection.lists.marks.empty()) << c.name;
    } else {
      EXPECT_EQ(f.step(), picking) << c.name << ": the chain stays for more picks";
      EXPECT_TRUE(f.MadeFrom(from).empty()) << c.name;
      // A pick leaves two marks, so the two-sided open chain still holds four.
      EXPECT_EQ(f.s.selection.lists.marks.size(), 2 * c.picks.size()) << c.name;
    }
  }
}

TEST(OutlineFigurePattern, StepBackFromThePlacementAndUndoOfThePattern) {
  PatternFixture f;
  f.Square();
  f.cmd(ID_OUTLINE_FIGURE_PATTERN);
  // Only the first point names its type; the list's element type is deduced from it and the other
  // braces convert to it.
  for (const tagBPOINT& p : {tagBPOINT{50, 0}, {100, 25}, {50, 50}, {0, 25}}) f.click(p.x, p.y);
  f.finish();
  f.back();
  EXPECT_EQ(f.step(), 5) << "back to picking with the chain";
  // The chain survived the step back, so it finishes again without new picks.
  f.finish();
  f.click(3, 3);
  ASSERT_EQ(f.step(), 1);
  // The square takes indices 0-3, so anything live from 4 on belongs to the pattern.
  ASSERT_FALSE(f.MadeFrom(4).empty());
  // The pattern and its group go in one step; the outline stays.
  f.back();
  EXPECT_TRUE(f.MadeFrom(4).empty());
  EXPECT_EQ(f.MadeFrom(0).size(), 4u);
}

TEST(OutlineFigurePattern, EmptyFigureWaitsAtThePlacement) {
  PatternFixture f;
  f.emptyFigure = true;
  f.Square();
  f.cmd(ID_OUTLINE_FIGURE_PATTERN);
  for (const tagBPOINT& p : {tagBPOINT{50, 0}, {100, 25}, {50, 50}, {0, 25}}) f.click(p.x, p.y);
  f.finish();
  f.click(3, 3);
  // A closed outline with an empty figure keeps waiting here, whereas an open chain falls back to
  // picking.
  EXPECT_EQ(f.step(), -1);
  EXPECT_EQ(f.MadeFrom(4).size(), 0u);
}

// ---- the traced outline -----------------------------------------------------------------

TEST(TracedFigurePattern, TraceOptionStartsTheTracedCommand) {
  struct Case {
    bool trace;
    int running;
  };
  for (const Case& c : {Case{true, ID_TRACED_FIGURE_PATTERN}, Case{false, ID_OUTLINE_FIGURE_PATTERN}}) {
    PatternFixture f;
    f.engine.bTraceMode = c.trace;
    f.cmd(ID_OUTLINE_FIGURE_PATTERN);
    EXPECT_EQ(f.engine.nCommand, c.running);
    // The mode is the distance of the running command's id from the diagonal command's id, so the
    // order of those ids matters.
    EXPECT_EQ(f.patterns.mode, c.running - ID_DIAGONAL_FIGURE_PATTERN);
    f.engine.bTraceMode = false;
  }
}

TEST(TracedFigurePattern, TwoPicksTraceTheSquareThenThePlacementTiles) {
  PatternFixture f;
  f.Square();
  f.cmd(ID_TRACED_FIGURE_PATTERN);
  EXPECT_EQ(f.prompt(), 904);
  f.click(50, 0);
  f.click(100, 25);
  // Two picks are enough to trace the square, but no line may appear before the placement.
  EXPECT_TRUE(f.MadeFrom(4).empty());
  f.finish();
  EXPECT_EQ(f.step(), -1);
  EXPECT_EQ(f.prompt(), 905);
  f.click(3, 3);
  EXPECT_EQ(f.step(), 1);
  f.ExpectPatternIn(4, 0, 0, 100, 50, "traced square");
}

TEST(TracedFigurePattern, ResetDropsTheTrace) {
  PatternFixture f;
  f.Square();
  f.cmd(ID_TRACED_FIGURE_PATTERN);
  f.click(50, 0);
  // Proves that the pick was taken; without it the checks after the reset would also hold for a
  // click that missed.
  ASSERT_GT(f.step(), 1);
  f.h.reset();
  EXPECT_EQ(f.step(), 1);
  EXPECT_TRUE(f.s.selection.lists.marks.empty());
}

// ---- the outline points -------------------------------------------------------------------

TEST(OutlinePointsFigurePattern, ClosingNeverFinishesAtOnce) {
  struct Case {
    std::string name;
    std::vector<tagBPOINT> clicks;
    bool finish;  // the right button after the clicks
    int backStep;  // the step after a step back from the placement
    std::size_t backLines;  // the outline's shown edges after it
  };
  // The closing click at (0.5, 0.5) is not kept as a point. Four real points therefore give step 5
  // with three open edges, and the triangle's three give step 4 with two.
  const Case cases[] = {
      {"closed by a click near the first", {{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0.5, 0.5}},
       false, 5, 3},
      {"closed by the right button", {{0, 0}, {100, 0}, {100, 50}, {0, 50}}, true, 5, 3},
      {"a triangle by the fourth click", {{0, 0}, {100, 0}, {100, 50}, {0.5, 0.5}}, false, 4, 2},
  };
  for (const Case& c : cases) {
    PatternFixture f;
    f.cmd(ID_OUTLINE_POINTS_FIGURE_PATTERN);
    EXPECT_EQ(f.prompt(), 669) << c.name;
    for (const tagBPOINT& p : c.clicks) f.click(p.x, p.y);
    if (c.finish) f.finish();
    EXPECT_EQ(f.step(), -1) << c.name;
    EXPECT_EQ(f.prompt(), 897) << c.name;
    EXPECT_TRUE(f.MadeFrom(0).empty()) << c.name << ": nothing before the placement";
    // A step back returns to the points; a closing click's edge is gone.
    f.back();
    EXPECT_EQ(f.step(), c.backStep) << c.name;
    // There is one mark for each kept point, so step 5 goes with four marks.
    EXPECT_EQ(f.s.selection.lists.marks.size(), static_cast<std::size_t>(c.backStep - 1))
        << c.name;
    EXPECT_EQ(f.s.selection.lists.lines.size(), c.backLines) << c.name;
    // The right button closes the outline again, including in the cases that a click closed the
    // first time.
    f.finish();
    EXPECT_EQ(f.step(), -1) << c.name;
    f.click(3, 3);
    EXPECT_EQ(f.step(), 1) << c.name;
    f.ExpectPatternIn(0, 0, 0, 100, 50, c.name);
    EXPECT_TRUE(f.s.selection.lists.marks.empty()) << c.name;
  }
}

TEST(OutlinePointsFigurePattern, TwoPointsDoNotFinish) {
  PatternFixture f;
  f.cmd(ID_OUTLINE_POINTS_FIGURE_PATTERN);
  f.click(0, 0);
  f.click(100, 0);
  f.finish();
  // Two points cannot enclose an area, so the right button changes nothing and both points stay.
  EXPECT_EQ(f.step(), 3);
  f.back();
  EXPECT_EQ(f.step(), 2);
  EXPECT_EQ(f.s.selection.lists.marks.size(), 1u);
}

// ---- the option bar -----------------------------------------------------------------------

TEST(FigurePatternStrip, OneFactorForBothDirectionsOrTheOldOneShownAgain) {
  struct Case {
    std::string typed;
    double factor;  // both factors after the read
    std::string shown;  // the field afterwards ("" : as typed)
  };
  // The factor must be above 0 and below 1000000: 999999 is taken, while 0, -4, 1000000 and plain
  // text are refused.
  const Case cases[] = {
      {"3", 3, ""},           {"0.5", 0.5, ""},       {"999999", 999999, ""},
      {"abc", 2, "2"},        {"0", 2, "2"},          {"-4", 2, "2"},
      {"1000000", 2, "2"},
  };
  // Relies on the ids from the diagonal to the traced command being consecutive.
  for (int command = ID_DIAGONAL_FIGURE_PATTERN; command <= ID_TRACED_FIGURE_PATTERN; ++command)
    for (const Case& c : cases) {
      OptionBarModel m;
      m.command = static_cast<unsigned>(command);
      // The old factors differ on purpose. A refused entry falls back to the size of the first, so
      // -2 becomes 2 in the field and in both directions, and the 5 is overwritten.
      m.values.partRatio[0] = -2;
      m.values.partRatio[1] = 5;
      m.BuildOptionBar(682);
      m.TypeText(1232, c.typed);
      // A valid angle goes with each factor, which shows that a refused factor does not stop the
      // angle from being read.
      m.TypeText(1230, "30");
      m.ReadValues(static_cast<unsigned>(command));
      EXPECT_DOUBLE_EQ(m.values.partRatio[0], c.factor) << command << " " << c.typed;
      EXPECT_DOUBLE_EQ(m.values.partRatio[1], c.factor) << command << " " << c.typed;
      EXPECT_EQ(m.ControlText(1232), c.shown.empty() ? c.typed : c.shown) << c.typed;
      EXPECT_DOUBLE_EQ(m.values.partAngle, 30) << command;
    }
}

// ---- the figure and the kind table --------------------------------------------------------

TEST(FigurePatternFigure, LineType10FiguresAreDropped) {
  FigurePatternFigure fig;
  // Dropping both 10s has to leave 0 and 3 in their order; one 10 stands last to cover removal at
  // the end.
  for (int t : {0, 10, 3, 10}) {
    tagFIGLINE l{};
    l.head.lineType = static_cast<std::uint8_t>(t);
    fig.lines.push_back(l);
    tagFIGCIRC c{};
    c.head.lineType = static_cast<std::uint8_t>(t);
    fig.circles.push_back(c);
  }
  DropLineType10DragFigures(&fig);
  ASSERT_EQ(fig.lines.size(), 2u);
  ASSERT_EQ(fig.circles.size(), 2u);
  EXPECT_EQ(fig.lines[1].head.lineType, 3);
  EXPECT_EQ(fig.circles[0].head.lineType, 0);
}

TEST(FigurePatternFigure, KindTableEndsTheWalkAt13) {
  const int want[] = {2,          FIG_LINE,    FIG_POLYLINE, FIG_CIRCLE, FIG_ELLIPSE,
                      FIG_POINT,  FIG_TEXT,    FIG_DIM,      FIG_ANGDIM, FIG_LEADER,
                      FIG_BALLOON, FIG_HATCH,  FIG_CURVE};
  for (int n = 0; n < 13; ++n) EXPECT_EQ(FigKindBit(n), want[n]) << n;
  // Position 13 is the first past the table, and -1 is also the answer for indexes below and far
  // beyond it.
  EXPECT_EQ(FigKindBit(13), -1);
  EXPECT_EQ(FigKindBit(-1), -1);
  EXPECT_EQ(FigKindBit(99), -1);
}

}  // namespace
}  // namespace tv::cmdtest
