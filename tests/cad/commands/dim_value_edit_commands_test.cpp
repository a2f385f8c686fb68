// The dimension value edits driven through the harness: measuring again
// between extension lines, moving, flipping and placing the value, and the
// one-shots of the context menu.

#include "cad/annotation/dim_value_edit_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "cad/annotation/dim_geometry.h"
#include "cad/annotation/text_layout.h"
#include "cad/commands/context_commands.h"
#include "tests/cad/commands/dim_edit_fixture.h"

namespace tv {
namespace {

using cmdtest::DimEditFixture;

// The tests put a dimension from x 0 to x 30, with its line at y 80, or a plain text into a new
// fixture drawing, start a command and feed it clicks. An edit replaces the record: the old index
// gets a negative state and a new live record appears, so LastLiveDim is compared with the index
// from ExtDim. Dumps taken around an edit are compared again after undo and redo. The last test
// calls DimRebuildValueText directly on a copy.
std::string Value(const tagFIGDIM& d) { return d.value.value_or(""); }

TEST(ChangeDimensionValue, LinesOnThePresentEndsChangeNothing) {
  DimEditFixture f;
  const int i = f.ExtDim(0, 30);
  ASSERT_GE(i, 0);
  const std::string before = f.Dump();
  // The counter is kept beside the dump because replacing the dimension by an equal one would
  // still cost an undo step.
  const int undo = f.doc.UndoStepCounter();
  f.cmd(ID_CHANGE_DIMENSION_VALUE);
  EXPECT_EQ(f.prompt(), 599);
  f.click(15, 80);
  EXPECT_EQ(f.step(), 2);
  EXPECT_EQ(f.prompt(), 600);
  // The clicks at y 50 hit the dimension's own extension lines, below its line at y 80. They
  // measure 30 - 0 = 30, the value already there, so the command goes straight back to step 1.
  f.click(0, 50);
  EXPECT_EQ(f.step(), 3);
  f.click(30, 50);
  EXPECT_EQ(f.step(), 1);
  EXPECT_EQ(f.Dump(), before);
  EXPECT_EQ(f.doc.UndoStepCounter(), undo);
  f.end();
}

TEST(ChangeDimensionValue, NewLinesRecomputeTheValueAndUndoRestoresIt) {
  DimEditFixture f;
  const int i = f.ExtDim(0, 30);
  // This line is the second reference: from the extension line at x 0 to x 50 the value becomes
  // 50, and the end of the dimension line moves from 30 to 50.
  f.Line(50, 0, 50, 100);
  const std::string before = f.LiveDump();
  f.cmd(ID_CHANGE_DIMENSION_VALUE);
  f.click(15, 80);
  f.click(0, 50);
  f.click(50, 50);
  // After a real change the command waits in step 4, with the new record already in the drawing.
  EXPECT_EQ(f.step(), 4);
  const int k = f.LastLiveDim();
  ASSERT_NE(k, i);
  EXPECT_EQ(Value(f.D(k)), "50");
  EXPECT_LT(f.D(i).head.state, 0);
  // The value centred over the new dimension line.
  EXPECT_NEAR(f.D(k).dimLine.p2.x, 50, 1e-9);
  const std::string after = f.LiveDump();
  f.end();
  f.Undo();
  EXPECT_EQ(f.LiveDump(), before);
  f.Redo();
  EXPECT_EQ(f.LiveDump(), after);
}

TEST(ChangeDimensionValue, OnlyPlainNumberTextsAreTaken) {
  struct Case {
    const char* text;
    bool taken;
    const char* result;
  };
  // A thousands comma and a decimal point still count as a plain number; a radius mark or a
  // fraction does not. The result is 40 in both taken cases, since it comes from the lines at x 0
  // and x 40 and not from the old number.
  for (const Case& c : {Case{"1,250.5", true, "40"}, Case{"R25", false, nullptr},
                        Case{"12.5", true, "40"}, Case{"1/2", false, nullptr}}) {
    DimEditFixture f;
    f.Line(0, 0, 0, 100);
    f.Line(40, 0, 40, 100);
    const tagBPOINT at{15, 50};
    const int t = f.doc.AppendTextAt(0, c.text, 0, 0, &at);
    ASSERT_GE(t, 0);
    // The frame that gives the click point is built from these attributes, so the width has to be
    // right first.
    f.doc.TextRecomputeWidth(&f.doc.m_Texts[t].attr, nullptr);
    f.cmd(ID_CHANGE_DIMENSION_VALUE);
    tagBPOINT frame[5];
    TextGetFrame(&f.doc.m_Texts[t].attr, frame, f.doc);
    // Corners 0 and 2 lie opposite each other, so their mean is the middle of the text.
    f.click((frame[0].x + frame[2].x) / 2, (frame[0].y + frame[2].y) / 2);
    EXPECT_EQ(f.step(), c.taken ? 2 : 1) << c.text;
    if (!c.taken) continue;
    f.click(0, 80);
    f.click(40, 80);
    EXPECT_EQ(f.step(), 4) << c.text;
    const int n = f.doc.m_Texts.Size() - 1;
    ASSERT_NE(n, t);
    EXPECT_EQ(f.doc.m_Texts[n].attr.text.value_or(""), c.result);
    // The new text sits midway between the picked lines: (0 + 40) / 2 = 20.
    EXPECT_NEAR(f.doc.m_Texts[n].attr.pos.x, 20, 1e-9);
    EXPECT_LT(f.doc.m_Texts[t].head.state, 0);
    f.end();
  }
}

TEST(FlipDimensionValue, AMiddleAlignedValueStaysButIsOneUndoStep) {
  struct Case {
    int vAlign;
    bool stays;
  };
  for (const Case& c : {Case{kAlignMiddle, true}, Case{-1, false}}) {
    DimEditFixture f;
    const int i = f.ExtDim(0, 30);
    // A case value of -1 leaves the alignment that ExtDim gave.
    if (c.vAlign >= 0) f.doc.m_Dims[i].text.vAlign = static_cast<std::uint8_t>(c.vAlign);
    const tagBPOINT pos = f.D(i).text.pos;
    const std::string before = f.LiveDump();
    const int undo = f.doc.UndoStepCounter();
    f.cmd(ID_FLIP_DIMENSION_VALUE);
    EXPECT_EQ(f.prompt(), 495);
    f.click(15, 80);
    const int k = f.LastLiveDim();
    ASSERT_NE(k, i);
    // The value that stays in place still becomes a new record with its own undo step, so stepping
    // back takes away exactly this flip and nothing older.
    EXPECT_EQ(f.doc.UndoStepCounter(), undo + 1);
    if (c.stays) {
      EXPECT_NEAR(f.D(k).text.pos.x, pos.x, 1e-9);
      EXPECT_NEAR(f.D(k).text.pos.y, pos.y, 1e-9);
    } else {
      EXPECT_LT(f.D(k).text.pos.y, 80);  // now below the dimension line
    }
    const std::string after = f.LiveDump();
    f.back();  // step back at the first step takes the flip back
    EXPECT_EQ(f.LiveDump(), before);
    f.Redo();
    EXPECT_EQ(f.LiveDump(), after);
    f.end();
  }
}

TEST(DimensionValuePosition, TheCandidateBeyondAnEndStaysOnThatEndsSide) {
  // The value reads left to right either way; beyond x 30 on the value's
  // side the value must land right of x 30, also when the dimension runs
  // from right to left.
  for (const bool reversed : {false, true}) {
    DimEditFixture f;
    const int i = f.ExtDim(0, 30);
    ASSERT_GE(i, 0);
    if (reversed) {  // the same dimension running from x 30 to x 0
      // The stored record is edited in place before the dump is taken, so the reversal belongs to
      // the starting state that the step back must restore.
      tagFIGDIM& r = f.doc.m_Dims[i];
      std::swap(r.dimLine.p1, r.dimLine.p2);
      DimSwapEnds(&r);
    }
    const std::string before = f.LiveDump();
    f.cmd(ID_DIMENSION_VALUE_POSITION);
    EXPECT_EQ(f.prompt(), 912);
    f.click(15, 80);
    EXPECT_EQ(f.step(), 2);
    EXPECT_EQ(f.prompt(), 913);
    EXPECT_EQ(f.values.Candidates().reversed, reversed);
    f.click(45, 83);
    EXPECT_EQ(f.step(), 1);
    const int k = f.LastLiveDim();
    ASSERT_NE(k, i);
    tagBPOINT frame[5];
    TextGetFrame(&f.D(k).text, frame, f.doc);
    // All four corners must clear x 30, which a value merely centred near the end would fail. In y
    // the small allowance lets the frame rest on the dimension line at 80.
    for (int c = 0; c < 4; ++c) EXPECT_GT(frame[c].x, 30) << reversed;
    for (int c = 0; c < 4; ++c) EXPECT_GT(frame[c].y, 80 - 1e-9) << reversed;
    f.back();
    EXPECT_EQ(f.LiveDump(), before);
    f.end();
  }
}

TEST(MoveDimensionValue, DraggedValueStaysOnItsLineAndUndoRestoresIt) {
  DimEditFixture f;
  const int i = f.ExtDim(0, 30);
  const tagBPOINT pos = f.D(i).text.pos;
  const std::string before = f.LiveDump();
  f.cmd(ID_MOVE_DIMENSION_VALUE);
  EXPECT_EQ(f.prompt(), 881);
  f.click(15, 80);
  EXPECT_EQ(f.step(), 2);
  EXPECT_EQ(f.prompt(), 882);
  f.click(60, 95);  // off the line: kept on the value's line
  EXPECT_EQ(f.step(), 1);
  const int k = f.LastLiveDim();
  ASSERT_NE(k, i);
  tagBPOINT frame[5];
  TextGetFrame(&f.D(k).text, frame, f.doc);
  const double cx = (frame[0].x + frame[2].x) / 2;
  // The value follows the cursor along x, well past the end at 30, while the cursor's height of 95
  // is ignored.
  EXPECT_GT(cx, 40);
  EXPECT_NEAR(f.D(k).text.pos.y, pos.y, 1e-6);
  f.back();
  EXPECT_EQ(f.LiveDump(), before);
  f.end();
}

TEST(DimensionOneShots, ChangeOnceThenTheInterruptedCommandRunsAgain) {
  struct Case {
    int command;
    int clicks;  // further clicks the one-shot waits for
  };
  // The first two commands need one more click for the new place; the third changes the dimension
  // as soon as it is called.
  for (const Case& c : {Case{ID_MOVE_LINEAR_DIMENSION_VALUE, 1},
                        Case{ID_CHANGE_DIMENSION_VALUE_POSITION, 1}, Case{33383, 0}}) {
    DimEditFixture f;
    const int i = f.ExtDim(0, 30);
    f.cmd(ID_TWO_POINT_LINE);
    const int undo = f.doc.UndoStepCounter();
    // The context pick stands in for the first click on the dimension, which is why the commands
    // that still wait are already in step 2.
    f.s.contextCommands->SetContextPick(FIG_DIM, i, {15, 80});
    ASSERT_TRUE(f.s.contextCommands->Hooks().dimensionCommand);
    f.s.contextCommands->Hooks().dimensionCommand(c.command);
    if (c.clicks) {
      EXPECT_EQ(f.engine.nCommand, c.command);
      EXPECT_EQ(f.step(), 2);
      f.click(50, 85);
    }
    EXPECT_EQ(f.doc.UndoStepCounter(), undo + 1) << c.command;
    EXPECT_LT(f.D(i).head.state, 0);
    EXPECT_EQ(f.engine.nCommand, ID_TWO_POINT_LINE) << c.command;
    f.end();
  }
}

TEST(DimRebuildValueText, ComposesPrefixValueAndSuffix) {
  DimEditFixture f;
  const int i = f.ExtDim(0, 30);
  // Working on a copy leaves the drawing's own dimension as it was.
  tagFIGDIM r = f.D(i);
  r.prefix = "L=";
  r.suffix = "mm";
  ASSERT_EQ(DimRebuildValueText(&r, f.doc), 1);
  EXPECT_EQ(r.text.text.value_or(""), "L=30mm");
  const double wide = r.text.width;
  r.prefix.reset();
  r.suffix.reset();
  DimRebuildValueText(&r, f.doc);
  // The width is measured anew with each rebuild: "30" must come out narrower than "L=30mm".
  EXPECT_LT(r.text.width, wide);
}

}  // namespace
}  // namespace tv
