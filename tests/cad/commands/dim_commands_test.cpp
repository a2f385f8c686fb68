// The linear dimension commands driven through the harness.

#include "cad/commands/dim_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "cad/engine/engine_host.h"
#include "cad/res/res.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv {
namespace {

using cmdtest::CommandFixture;

// Runs the linear dimension commands as a user would, by starting a command, clicking points and
// finishing, and then checks the records left in the document. Settings and options are set before
// the command starts: two options, parallel and spaced, select variants of the same command, which
// the case tables name by number. Deleted or undone records keep their slot with a negative state,
// so the helpers count live ones instead of using the store sizes. After a build the command is
// back at step 1, where another back undoes that build.
struct DimFixture : CommandFixture {
  DimCommands& dims = *s.dimCommands;

  DimFixture() {
    Route(dims);
    // Without this hook the defaults assigned below, and whatever a test changes in them, are the
    // values the commands work with.
    dims.Hooks().readSettings = nullptr;
    dims.Settings() = DimBuildSettings{};
    dims.Options() = DimLinearOptions{};
  }

  // Vertical lines at the given x, from y 0 to 100.
  void VerticalLines(std::initializer_list<double> xs) {
    for (double x : xs) Line(x, 0, x, 100);
  }

  // Returns pointers into the document's store in slot order, which is the order of building.
  // Collect them again after a further build rather than keeping them.
  std::vector<const tagFIGDIM*> LiveDims() {
    std::vector<const tagFIGDIM*> r;
    for (int i = 0; i < doc.m_Dims.Size(); ++i)
      if (doc.m_Dims[i].head.state >= 0) r.push_back(&doc.m_Dims[i]);
    return r;
  }
  // A template over the store type, for stores with Size() whose records carry their state in a
  // head.
  int LiveCount(auto& store) {
    int n = 0;
    for (int i = 0; i < store.Size(); ++i)
      if (store[i].head.state >= 0) ++n;
    return n;
  }
  // Groups need their own loop because they are counted with Count() and hold the state directly,
  // without a head.
  int LiveGroups() {
    int n = 0;
    for (int i = 0; i < doc.m_Groups.Count(); ++i)
      if (doc.m_Groups[i].state >= 0) ++n;
    return n;
  }
  // Everything the builds touch, comparable.
  std::vector<int> Counts() {
    return {LiveCount(doc.m_Dims),
            LiveCount(doc.m_Lines),
            LiveCount(doc.m_Texts),
            LiveCount(doc.m_Marks),
            LiveCount(doc.m_Hatches),
            LiveCount(doc.m_Circles),
            LiveGroups()};
  }

  // 32845 on the lines at the given x, clicked at y 50, then finish.
  void LineDimension(std::initializer_list<double> xs) {
    cmd(ID_LINE_DIMENSION);
    // The lines drawn by VerticalLines run from y 0 to 100, so y 50 hits them in the middle, well
    // away from their ends.
    for (double x : xs) click(x, 50);
    finish();
  }
};

std::string Value(const tagFIGDIM* d) { return d->value.str(); }

TEST(DimCommands, LineDimensionChainsTwoRecordsAndHidesTheSecondDot) {
  DimFixture f;
  f.dims.Settings().Arrow_Type[0] = 1;  // dots
  f.VerticalLines({0, 30, 50});
  f.LineDimension({0, 30, 50});
  const auto d = f.LiveDims();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(Value(d[0]), "30");
  EXPECT_EQ(Value(d[1]), "20");
  EXPECT_EQ(d[0]->arrowDir[0], 1);
  // Both records meet at x = 30. The first one already puts a dot there, so the second leaves its
  // start without one and the dot is not drawn twice.
  EXPECT_EQ(d[1]->arrowDir[0], 0);
  EXPECT_EQ(d[1]->arrowDir[1], 1);
  EXPECT_EQ(d[0]->dimKind, DIM_LINEAR);
  EXPECT_EQ(f.step(), 1);
}

TEST(DimCommands, LineExtensionDimensionHidesTheSecondExtensionLineZero) {
  DimFixture f;
  f.VerticalLines({0, 30, 50});
  f.cmd(ID_LINE_EXTENSION_DIMENSION);
  f.click(-5, 10);  // extension-line start
  f.click(-5, 80);  // dimension-line position
  for (double x : {0.0, 30.0, 50.0}) f.click(x, 50);
  f.finish();
  const auto d = f.LiveDims();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(Value(d[0]), "30");
  EXPECT_EQ(Value(d[1]), "20");
  EXPECT_EQ(d[0]->extShown[0], 1);
  EXPECT_EQ(d[0]->extShown[1], 1);
  // The extension line at x = 30 belongs to both records; the first shows it and the second hides
  // its own copy.
  EXPECT_EQ(d[1]->extShown[0], 0);
  EXPECT_EQ(d[1]->extShown[1], 1);
  // The dimension line at the position given, the extension lines from the
  // start position to the overshoot beyond it.
  EXPECT_NEAR(d[0]->dimLine.p1.y, 80, 1e-9);
  EXPECT_NEAR(d[0]->extLine[1].p1.y, 10, 1e-9);
  EXPECT_NEAR(d[0]->extLine[1].p2.y, 80 + f.dims.Settings().Length[0], 1e-9);
  EXPECT_NEAR(d[0]->extLine[1].p1.x, 30, 1e-9);
}

TEST(DimCommands, ProgressiveValuesAreRunningSumsWrittenAsTexts) {
  DimFixture f;
  // In this mode the values count from the first line: 30, then 30 + 20 = 50. They are separate
  // text records, and the dimensions themselves carry no text.
  f.dims.Options().extensionMode = 2;
  f.VerticalLines({0, 30, 50});
  f.cmd(ID_LINE_EXTENSION_DIMENSION);
  f.click(-5, 10);
  f.click(-5, 80);
  for (double x : {0.0, 30.0, 50.0}) f.click(x, 50);
  f.finish();
  const auto d = f.LiveDims();
  ASSERT_EQ(d.size(), 2u);
  for (const tagFIGDIM* r : d) EXPECT_EQ(r->textKind, DIM_TEXT_NONE);
  EXPECT_EQ(d[1]->arrowDir[0], 0);
  ASSERT_EQ(f.LiveCount(f.doc.m_Texts), 2);
  EXPECT_EQ(f.doc.m_Texts[0].attr.text.view(), "30");
  EXPECT_EQ(f.doc.m_Texts[1].attr.text.view(), "50");
  // The dimension and its value are two records here, and a shared non-zero link is what holds
  // them together.
  EXPECT_GT(d[0]->head.link, 0);
  EXPECT_EQ(d[0]->head.link, f.doc.m_Texts[0].head.link);
}

TEST(DimCommands, LinesPickedOutOfOrderAreIgnored) {
  DimFixture f;
  f.VerticalLines({0, 30, 20, 50});
  // The line at 20 lies back from the one at 30, against the direction of the chain, and is passed
  // over. The chain is then 0, 30, 50, with values 30 and 50 - 30 = 20.
  f.LineDimension({0, 30, 20, 50});
  const auto d = f.LiveDims();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(Value(d[0]), "30");
  EXPECT_EQ(Value(d[1]), "20");
}

TEST(DimCommands, FinishingWithOneLineDoesNothing) {
  DimFixture f;
  f.VerticalLines({0, 30});
  // A single line spans no distance, so finishing must leave the document without a dimension.
  f.LineDimension({0});
  EXPECT_TRUE(f.LiveDims().empty());
}

TEST(DimCommands, VerticalChainPickedDownwardsIsBuiltUpwards) {
  struct Case {
    int upLeft;
    bool upwards;
  };
  // The lines are picked from y 50 down to 0. With UpLeft 1 the dimension lines run upwards
  // regardless, with 0 they keep the order of picking.
  for (const Case c : {Case{1, true}, Case{0, false}}) {
    DimFixture f;
    f.dims.Settings().UpLeft = c.upLeft;
    for (double y : {50.0, 20.0, 0.0}) f.Line(0, y, 100, y);
    f.cmd(ID_LINE_DIMENSION);
    for (double y : {50.0, 20.0, 0.0}) f.click(40, y);
    f.finish();
    const auto d = f.LiveDims();
    ASSERT_EQ(d.size(), 2u);
    for (const tagFIGDIM* r : d)
      EXPECT_EQ(r->dimLine.p1.y < r->dimLine.p2.y, c.upwards) << "UpLeft " << c.upLeft;
  }
}

TEST(DimCommands, CtrlAtFinishTurnsEveryHeadInwardAndLengthensTheLines) {
  DimFixture f;
  f.dims.Settings().Arrow_Type[0] = 2;
  f.VerticalLines({0, 30, 50});
  f.cmd(ID_LINE_DIMENSION);
  for (double x : {0.0, 30.0, 50.0}) f.click(x, 50);
  // The key goes down after the last pick, so it is the state at the finish that counts.
  f.h.host.keysDown.insert(kKeyControl);
  f.finish();
  const auto d = f.LiveDims();
  ASSERT_EQ(d.size(), 2u);
  const double extend = f.dims.Settings().Extend;
  // Pins the default, so that the length check below cannot pass with an extension of zero.
  ASSERT_EQ(extend, 10);
  for (const tagFIGDIM* r : d) {
    EXPECT_EQ(r->arrowDir[0], 2);
    EXPECT_EQ(r->arrowDir[1], 2);
    const double len = r->dimLine.p2.x - r->dimLine.p1.x;
    // Each line runs past its heads by Extend at both ends, which makes it 20 longer than the
    // distance between the heads.
    EXPECT_NEAR(len, (r->arrowPos[1].x - r->arrowPos[0].x) + 2 * extend, 1e-9);
  }
}

TEST(DimCommands, MakeOffWritesOneGroupThatOneUndoRemoves) {
  DimFixture f;
  // With Make off the build writes plain lines, texts and marks instead of dimension records.
  f.dims.Settings().Make = 0;
  f.dims.Settings().Arrow_Type[0] = 1;
  f.VerticalLines({0, 30, 50});
  const std::vector<int> before = f.Counts();
  // The three measured lines are already in the store; the ones from this slot on come from the
  // build and must share one group.
  const int firstLine = f.doc.m_Lines.Size();
  f.LineDimension({0, 30, 50});
  EXPECT_TRUE(f.LiveDims().empty());
  ASSERT_GT(f.doc.m_Lines.Size(), firstLine);
  const int group = f.doc.m_Lines[firstLine].head.link;
  EXPECT_GT(group, 0);
  for (int i = firstLine; i < f.doc.m_Lines.Size(); ++i)
    EXPECT_EQ(f.doc.m_Lines[i].head.link, group);
  ASSERT_EQ(f.LiveCount(f.doc.m_Texts), 2);
  for (int i = 0; i < f.doc.m_Texts.Size(); ++i) EXPECT_EQ(f.doc.m_Texts[i].head.link, group);
  // Dots at both ends of the first record and the far end of the second.
  ASSERT_EQ(f.LiveCount(f.doc.m_Marks), 3);
  for (int i = 0; i < f.doc.m_Marks.Size(); ++i) EXPECT_EQ(f.doc.m_Marks[i].head.link, group);
  // The whole group has to go in one step, with the measured lines left as they were.
  f.doc.UndoStep(false);
  EXPECT_EQ(f.Counts(), before);
}

TEST(DimCommands, MakeOnWithTwoPointsMakesNoGroup) {
  DimFixture f;
  // Counted beforehand, because the check is that the build adds no group.
  const int groups = f.LiveGroups();
  f.cmd(ID_TWO_POINT_DIMENSION);
  f.click(0, 0);
  f.click(40, 0);
  const auto d = f.LiveDims();
  ASSERT_EQ(d.size(), 1u);
  // A dimension record holds its line and value itself, so a single one needs no link.
  EXPECT_EQ(d[0]->head.link, 0);
  EXPECT_EQ(d[0]->dimKind, DIM_TWO_POINT);
  EXPECT_EQ(Value(d[0]), "40");
  EXPECT_EQ(f.LiveGroups(), groups);
}

TEST(DimCommands, TwoPointWithoutTheBoxStillWritesTheValue) {
  DimFixture f;
  f.dims.Options().dimLineBox = 0;
  // With the dimension line switched off and both of these at 0, the value is the only thing left
  // to write.
  f.dims.Settings().Type2[0] = f.dims.Settings().Type2[1] = 0;
  f.cmd(ID_TWO_POINT_DIMENSION);
  f.click(0, 0);
  f.click(25, 0);
  EXPECT_TRUE(f.LiveDims().empty());
  EXPECT_EQ(f.LiveCount(f.doc.m_Lines), 0);
  ASSERT_EQ(f.LiveCount(f.doc.m_Texts), 1);
  EXPECT_EQ(f.doc.m_Texts[0].attr.text.view(), "25");
}

// Each command: one build, back() at step 1 takes it back, undo and redo
// restore and re-apply it.
TEST(DimCommands, BackAtStepOneUndoesTheLastBuildAndRedoReappliesIt) {
  struct Case {
    const char* name;
    // Takes the command from its start through one complete build; options are set inside it,
    // before the command starts.
    std::function<void(DimFixture&)> run;
  };
  const std::vector<Case> cases = {
      {"32845",
       [](DimFixture& f) {
         f.LineDimension({0, 30, 50});
       }},
      {"32846",
       [](DimFixture& f) {
         f.dims.Options().parallel = 1;
         f.cmd(ID_LINE_DIMENSION);
         // The reference line is at y 120. The click just below it picks the line and also puts
         // the dimension on that side.
         f.click(20, 118);
         for (double x : {0.0, 30.0, 50.0}) f.click(x, 50);
         f.finish();
       }},
      {"32843",
       [](DimFixture& f) {
         f.cmd(ID_LINE_EXTENSION_DIMENSION);
         f.click(-5, 10);
         f.click(-5, 80);
         for (double x : {0.0, 30.0, 50.0}) f.click(x, 50);
         f.finish();
       }},
      {"32844",
       [](DimFixture& f) {
         f.dims.Options().spaced = 1;
         f.cmd(ID_LINE_EXTENSION_DIMENSION);
         // The spaced variant takes one position here, for the dimension line; there is no click
         // for the start of the extension lines.
         f.click(-5, 150);
         for (double x : {0.0, 30.0, 50.0}) f.click(x, 50);
         f.finish();
       }},
      {"32847",
       [](DimFixture& f) {
         f.cmd(ID_POINT_EXTENSION_DIMENSION);
         // The point commands take the reference line first. The start and the position of the
         // dimension line follow, then the measured points.
         f.click(20, 120);
         f.click(-5, 10);
         f.click(-5, 80);
         // Clicks at y 0 hit the lower end points of the vertical lines, since this command
         // measures points and not lines.
         for (double x : {0.0, 30.0, 50.0}) f.click(x, 0);
         f.finish();
       }},
      {"32848",
       [](DimFixture& f) {
         f.dims.Options().spaced = 1;
         f.cmd(ID_POINT_EXTENSION_DIMENSION);
         f.click(20, 120);
         f.click(-5, 80);
         for (double x : {0.0, 30.0, 50.0}) f.click(x, 0);
         f.finish();
       }},
      {"32849",
       [](DimFixture& f) {
         f.cmd(ID_TWO_POINT_DIMENSION);
         // The second point completes the build, so this case has no finish.
         f.click(0, 0);
         f.click(30, 0);
       }},
  };
  for (const Case& c : cases) {
    for (int make : {1, 0}) {
      DimFixture f;
      f.dims.Settings().Make = make;
      f.VerticalLines({0, 30, 50});
      f.Line(-10, 120, 60, 120);  // the reference of 32846-32848
      const std::vector<int> before = f.Counts();
      const cmdtest::Snapshot snapBefore = f.Snap();
      c.run(f);
      const std::vector<int> after = f.Counts();
      // Makes sure something was built; otherwise the undo checks below would pass without testing
      // anything.
      EXPECT_NE(after, before) << c.name << " make " << make;
      EXPECT_EQ(f.step(), 1) << c.name;
      // At step 1 there is no pick left to take back, so back undoes the finished build. Counts
      // and snapshot must both match the state before it.
      f.back();
      EXPECT_EQ(f.Counts(), before) << c.name << " make " << make;
      EXPECT_EQ(f.Snap(), snapBefore) << c.name << " make " << make;
      f.doc.OnEditRedo();
      EXPECT_EQ(f.Counts(), after) << c.name << " make " << make;
    }
  }
}

TEST(DimCommands, CtrlHintShowsOnceTwoLinesArePickedWithArrows) {
  struct Case {
    int kind;
    bool hint;
  };
  // The hint is about turning arrowheads, so it has to appear for kind 2 and stay away for dots,
  // kind 1.
  for (const Case c : {Case{2, true}, Case{1, false}}) {
    DimFixture f;
    f.dims.Settings().Arrow_Type[0] = c.kind;
    f.VerticalLines({0, 30});
    f.cmd(ID_LINE_DIMENSION);
    f.click(0, 50);
    // One line cannot make a dimension yet, so no hint may show. The test for an empty list comes
    // first because back() needs an element.
    EXPECT_TRUE(f.status.notes.empty() || f.status.notes.back().rfind("Ctrl", 0) != 0);
    f.click(30, 50);
    const bool shown = !f.status.notes.empty() && f.status.notes.back().rfind("Ctrl", 0) == 0;
    EXPECT_EQ(shown, c.hint) << "kind " << c.kind;
  }
}

TEST(DimCommands, ParallelTakesADimensionLineAsItsReference) {
  DimFixture f;
  f.VerticalLines({0, 30, 50});
  // A dimension whose line is the reference: y 120 from x -10 to 60.
  f.cmd(ID_TWO_POINT_DIMENSION);
  f.click(-10, 120);
  f.click(60, 120);
  // Ends the two-point command before the next one starts; its dimension stays in the document as
  // the reference.
  f.end();
  ASSERT_EQ(f.LiveDims().size(), 1u);
  f.dims.Options().parallel = 1;
  f.cmd(ID_LINE_DIMENSION);
  // Half a unit below the dimension line at y 120: near enough to pick it, and it decides the side
  // for the new one.
  f.click(20, 119.5);
  EXPECT_EQ(f.step(), 2);
  for (double x : {0.0, 30.0}) f.click(x, 50);
  f.finish();
  const auto d = f.LiveDims();
  ASSERT_EQ(d.size(), 2u);
  // Length_D below the reference, on the click's side.
  EXPECT_NEAR(d[1]->dimLine.p1.y, 120 - f.dims.Settings().Length_D, 1e-9);
  EXPECT_EQ(Value(d[1]), "30");
}

TEST(DimCommands, DimensionLinePositionEqualToTheStartIsRefused) {
  DimFixture f;
  f.cmd(ID_LINE_EXTENSION_DIMENSION);
  f.click(-5, 10);
  // A dimension line at the start position would leave the extension lines without length, so the
  // click is refused and the step stays at 2 until another position is given.
  f.click(-5, 10);
  EXPECT_EQ(f.step(), 2);
  f.click(-5, 40);
  EXPECT_EQ(f.step(), 3);
}

// Both commands with extension lines placed by points: the start is
// marked, a position on it refused, another one marked; back takes the
// position's mark away again.
TEST(DimCommands, ExtensionStartAndPositionOfBothPlacedCommands) {
  struct Case {
    const char* name;
    int command;
    int startStep;  // the step that takes the extension start
  };
  for (const Case c : {Case{"32843", ID_LINE_EXTENSION_DIMENSION, 1},
                       Case{"32847", ID_POINT_EXTENSION_DIMENSION, 2}}) {
    DimFixture f;
    f.Line(-10, 120, 60, 120);  // the reference of 32847
    // A reference to the live lists, so the checks below see the marks as they are after each
    // click.
    const PickLists& picks = f.s.selection.lists;
    f.cmd(c.command);
    if (c.startStep == 2) f.click(20, 120);
    ASSERT_EQ(f.step(), c.startStep) << c.name;
    f.click(-5, 10);
    EXPECT_EQ(f.step(), c.startStep + 1) << c.name;
    ASSERT_EQ(picks.marks.size(), 1u) << c.name;
    EXPECT_NEAR(picks.marks[0].pt.y, 10, 1e-9) << c.name;
    f.click(-5, 10);
    EXPECT_EQ(f.step(), c.startStep + 1) << c.name;
    // The refused click must not leave a mark behind either.
    EXPECT_EQ(picks.marks.size(), 1u) << c.name;
    f.click(-5, 40);
    EXPECT_EQ(f.step(), c.startStep + 2) << c.name;
    ASSERT_EQ(picks.marks.size(), 2u) << c.name;
    EXPECT_NEAR(picks.marks[1].pt.y, 40, 1e-9) << c.name;
    f.back();
    // Back returns to the step that asks for the position, and the mark of the start stays.
    EXPECT_EQ(f.step(), c.startStep + 1) << c.name;
    EXPECT_EQ(picks.marks.size(), 1u) << c.name;
  }
}

TEST(DimCommands, FixedLengthsGiveEqualExtensionLinesWithLengthFix) {
  struct Case {
    int fix;
    bool equal;
  };
  for (const Case c : {Case{1, true}, Case{0, false}}) {
    DimFixture f;
    f.dims.Options().spaced = 1;
    f.dims.Settings().Length_Fix = c.fix;
    f.Line(0, 0, 0, 100);
    // Ends 40 lower than the first line, so the two extension lines can only be equal if their
    // length is fixed.
    f.Line(30, 0, 30, 60);
    f.cmd(ID_LINE_EXTENSION_DIMENSION);
    f.click(-5, 150);
    f.click(0, 50);
    f.click(30, 50);
    f.finish();
    const auto d = f.LiveDims();
    ASSERT_EQ(d.size(), 1u);
    const tagBLINE& a = d[0]->extLine[0];
    const tagBLINE& b = d[0]->extLine[1];
    const double la = GeoLineLength(&a), lb = GeoLineLength(&b);
    // Compares the outcome with the expected flag, so the case without Length_Fix also has to show
    // a real difference in length.
    EXPECT_EQ(std::fabs(la - lb) < 1e-9, c.equal) << "fix " << c.fix;
    // The dimension line clears the longer line by Length[1] + Length[2].
    const DimBuildSettings& s = f.dims.Settings();
    EXPECT_NEAR(d[0]->dimLine.p1.y, 100 + s.Length[1] + s.Length[2], 1e-9);
    if (!c.fix) {
      // Without the fixed length the extension line starts Length[2] above the end of its own
      // line, at y 60, and is longer than the other one.
      EXPECT_NEAR(b.p1.y, 60 + s.Length[2], 1e-9);
    }
  }
}

// The commands measured along a reference: a click off every line keeps the
// first step, the reference moves on and is shown picked, back drops it, and
// the dimension line is built parallel to the reference.
TEST(DimCommands, ReferenceIsTakenDroppedByBackAndSetsTheDirection) {
  struct Case {
    const char* name;
    int parallel, spaced, command;
    // Holds the clicks after the reference; the part up to step 2 is the same for the three
    // commands and stands in the loop.
    std::function<void(DimFixture&)> rest;  // from step 2 to the finish
  };
  const std::vector<Case> cases = {
      {"32846", 1, 0, ID_LINE_DIMENSION,
       [](DimFixture& f) {
         for (double x : {0.0, 30.0, 50.0}) f.click(x, 50);
       }},
      {"32847", 0, 0, ID_POINT_EXTENSION_DIMENSION,
       [](DimFixture& f) {
         f.click(-5, 10);
         f.click(-5, 80);
         for (double x : {0.0, 30.0, 50.0}) f.click(x, 0);
       }},
      {"32848", 0, 1, ID_POINT_EXTENSION_DIMENSION,
       [](DimFixture& f) {
         f.click(-5, 80);
         for (double x : {0.0, 30.0, 50.0}) f.click(x, 0);
       }},
  };
  for (const Case& c : cases) {
    DimFixture f;
    f.dims.Options().parallel = c.parallel;
    f.dims.Options().spaced = c.spaced;
    f.VerticalLines({0, 30, 50});
    f.Line(-10, 120, 70, 160);  // the reference, slope 1/2
    const PickLists& picks = f.s.selection.lists;
    f.cmd(c.command);
    // Far from the lines, so nothing is picked and the command keeps waiting for its reference.
    f.click(200, 250);
    EXPECT_EQ(f.step(), 1) << c.name;
    EXPECT_TRUE(picks.lines.empty()) << c.name;
    // On the reference: from x -10 to 20 it rises 30 / 2 = 15, from y 120 to 135.
    f.click(20, 135);
    EXPECT_EQ(f.step(), 2) << c.name;
    EXPECT_EQ(picks.lines.size(), 1u) << c.name;
    f.back();
    EXPECT_EQ(f.step(), 1) << c.name;
    EXPECT_TRUE(picks.lines.empty()) << c.name;
    // Picks the same line again after back, which shows that dropping the reference leaves the
    // command usable.
    f.click(20, 135);
    ASSERT_EQ(f.step(), 2) << c.name;
    c.rest(f);
    f.finish();
    const auto d = f.LiveDims();
    ASSERT_FALSE(d.empty()) << c.name;
    for (const tagFIGDIM* dim : d) {
      const tagBLINE& l = dim->dimLine;
      // Slope 1/2 written as a product: twice the rise equals the run. This needs no division, so
      // a vertical line would fail the check instead of dividing by zero.
      EXPECT_NEAR((l.p2.y - l.p1.y) * 2, l.p2.x - l.p1.x, 1e-9) << c.name;
    }
  }
}

}  // namespace
}  // namespace tv
