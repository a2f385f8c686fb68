// The dimension-line and extension-line edits driven through the harness:
// slants, stretches of one dimension and of many to one position.

#include "cad/annotation/dim_line_edit_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cad/annotation/angle_dim_commands.h"
#include "cad/annotation/dim_preview.h"
#include "cad/annotation/dim_value_edit_commands.h"
#include "cad/annotation/text_layout.h"
#include "cad/commands/context_commands.h"
#include "cad/engine/pick_list.h"
#include "tests/cad/commands/dim_edit_fixture.h"

namespace tv {
namespace {

using cmdtest::DimEditFixture;

// Draws dimensions with the program's own commands, edits them by option values and clicks, and
// checks the step, the prompt and the resulting record. An edit leaves its result in a new record,
// so the tests read the newest live one and not the index they started from. Where undo is
// checked, the dump is taken before the command starts and the comparison runs after end().
// Previews are asked for before the click that finishes the edit, then held against what that
// click made.
std::string Value(const tagFIGDIM& d) { return d.value.value_or(""); }

// Undo gives back `before`, redo the state after the change.
void ExpectUndoRedo(DimEditFixture& f, const std::string& before) {
  // LiveDump leaves out the record indexes, so the figure may come back in another slot. A single
  // Undo has to bring back `before`, which also proves that the edit was logged as one step.
  const std::string after = f.LiveDump();
  f.Undo();
  EXPECT_EQ(f.LiveDump(), before);
  f.Redo();
  EXPECT_EQ(f.LiveDump(), after);
}

// The first and third dimension lines lie at y = 80, the second at y = 70. The first one in the
// list sets the line, so the second is dropped once the pick is complete.
TEST(SlantExtensionLines, DimensionsOffTheFirstDimensionLineAreDropped) {
  DimEditFixture f;
  const int a = f.ExtDim(0, 30, 80);
  const int b = f.ExtDim(100, 130, 70);
  const int c = f.ExtDim(200, 230, 80);
  f.opts.nSlantKind = 2;
  f.cmd(ID_SLANT_EXTENSION_LINES);
  EXPECT_EQ(f.prompt(), 894);
  // Two are put into the list directly; the click below adds the third and moves the command on.
  for (int i : {a, b}) f.s.selection.lists.dims.Pick(i);
  f.click(215, 80);  // picks the third one
  EXPECT_EQ(f.step(), 2);
  EXPECT_EQ(f.prompt(), 895);
  std::vector<int> kept;
  // A dropped dimension can still have an entry in the list, but without a positive kind, so the
  // entries are filtered before they are compared.
  for (const auto& it : f.s.selection.lists.dims)
    if (it.kind > 0) kept.push_back(it.index);
  EXPECT_EQ(kept, (std::vector<int>{a, c}));
  f.end();
}

// Both cases pick the dimension and then give a base position. An angle of 0 leaves the command
// waiting at step 2 with no undo step; 30 changes the figure and goes back to step 1 for the next
// one.
TEST(SlantExtensionLines, RelativeAngleZeroDoesNothing) {
  struct Case {
    double angle;
    bool changes;
  };
  for (const Case& k : {Case{0, false}, Case{30, true}}) {
    DimEditFixture f;
    const int i = f.ExtDim(0, 30);
    f.opts.nSlantKind = 3;
    f.h.settings.dimLineEdit.slantAngle = k.angle;
    const std::string before = f.LiveDump();
    // Read after the dimension is drawn, so that only the edit's own step can raise it.
    const int undo = f.doc.UndoStepCounter();
    f.cmd(ID_SLANT_EXTENSION_LINES);
    f.click(15, 80);
    ASSERT_EQ(f.step(), 2);
    f.click(15, 30);  // base position on the object side
    EXPECT_EQ(f.step(), k.changes ? 1 : 2) << k.angle;
    EXPECT_EQ(f.doc.UndoStepCounter(), undo + (k.changes ? 1 : 0));
    if (k.changes) {
      const tagFIGDIM& r = f.D(f.LastLiveDim());
      // The extension lines now lean by 30 degrees from upright.
      const double lean =
          std::atan2(r.arrowPos[0].x - r.endPoint[0].x, r.arrowPos[0].y - r.endPoint[0].y);
      // The x difference is the first argument of atan2, so the angle is measured from the y axis.
      // From the base at y = 30 to a tip at y = 80 the rise is 50, and 30 degrees shift the tip by
      // 50 x 0.577 = 28.87. The absolute value accepts a lean to either side.
      EXPECT_NEAR(std::fabs(lean) * 180 / M_PI, 30, 1e-6);
      EXPECT_NEAR(r.endPoint[0].y, 30, 1e-9);
      f.end();
      ExpectUndoRedo(f, before);
    } else {
      EXPECT_EQ(f.LiveDump(), before);
      // The newest live record is still the one drawn at the start, so no copy was appended.
      EXPECT_LT(f.LastLiveDim(), i + 1);
      f.end();
    }
  }
}

// The reset works only when both extension lines are slanted. With shifts of 0 and 5 the first is
// still upright and the figure must stay as it is; with 5 and 5 both are set upright again.
TEST(SlantExtensionLines, ResetLeavesAHalfSlantedDimensionUnchanged) {
  struct Case {
    double shift0, shift1;
    bool changes;
  };
  for (const Case& k : {Case{0, 5, false}, Case{5, 5, true}}) {
    DimEditFixture f;
    const int i = f.ExtDim(0, 30);
    tagFIGDIM& r = f.doc.m_Dims[i];
    // The slant is made by moving the object ends in the store, without an undo step. It has to
    // happen before the dump is taken, so that undo is compared with the slanted figure.
    r.endPoint[0].x += k.shift0;
    r.endPoint[1].x += k.shift1;
    f.opts.nSlantKind = 0;
    const std::string before = f.LiveDump();
    f.cmd(ID_SLANT_EXTENSION_LINES);
    f.click(15, 80);
    // The pick alone carries out the reset, so the command is already waiting for the next
    // dimension.
    EXPECT_EQ(f.step(), 1);
    if (!k.changes) {
      EXPECT_EQ(f.LiveDump(), before);
      f.end();
      // Nothing was edited, so an undo here would reach back to the drawing of the dimension
      // itself.
      continue;
    }
    const tagFIGDIM& n = f.D(f.LastLiveDim());
    // The dimension is horizontal, so an upright extension line has its tip and its object end at
    // the same x.
    for (int e = 0; e < 2; ++e) EXPECT_NEAR(n.arrowPos[e].x, n.endPoint[e].x, 1e-9);
    f.end();
    ExpectUndoRedo(f, before);
  }
}

// The same drag from 30 to 40 is made in both modes, and the line reaches x = 40 in both. Mode 0
// measures again and gives 40; mode 1 lets the line run on past its end and keeps 30.
TEST(StretchDimension, TheEndModeRecomputesTheValueTheRunOnModeDoesNot) {
  struct Case {
    int mode;
    const char* value;
  };
  for (const Case& k : {Case{0, "40"}, Case{1, "30"}}) {
    DimEditFixture f;
    const int i = f.ExtDim(0, 30);
    f.opts.nDimStretchKind = k.mode;
    const std::string before = f.LiveDump();
    f.cmd(ID_STRETCH_DIMENSION);
    EXPECT_EQ(f.prompt(), 819);
    // x = 26 lies on the dimension line close to the end at 30, so that end is the one grabbed.
    f.click(26, 80);
    ASSERT_EQ(f.step(), 2) << k.mode;
    EXPECT_EQ(f.prompt(), 820);
    f.click(40, 80);
    EXPECT_EQ(f.step(), 1);
    const int n = f.LastLiveDim();
    // The edit must have put its result into a new record; otherwise the checks below would read
    // the old figure.
    ASSERT_NE(n, i);
    EXPECT_EQ(Value(f.D(n)), k.value) << k.mode;
    EXPECT_NEAR(f.D(n).dimLine.p2.x, 40, 1e-9) << k.mode;
    f.end();
    ExpectUndoRedo(f, before);
  }
}

// The far end of an extension line may not fall short of the dimension line at y = 80. Dragged
// back to 60 it stops at 80; dragged out to 90 it goes there.
TEST(StretchDimension, AnExtensionLineDraggedPastTheTipEndsAtIt) {
  struct Case {
    double toY;
    double endY;
  };
  for (const Case& k : {Case{60, 80}, Case{90, 90}}) {
    DimEditFixture f;
    const int i = f.ExtDim(0, 30);
    f.opts.nDimStretchKind = 2;
    const double top = f.D(i).extLine[1].p2.y;
    const double bottom = f.D(i).extLine[1].p1.y;
    // The extension line has to stick out beyond the dimension line, since the click half a unit
    // below its top is meant to grab that end.
    ASSERT_GT(top, 80);
    const std::string before = f.LiveDump();
    f.cmd(ID_STRETCH_DIMENSION);
    f.click(30, top - 0.5);
    ASSERT_EQ(f.step(), 2);
    f.click(30, k.toY);
    EXPECT_EQ(f.step(), 1);
    const tagFIGDIM& n = f.D(f.LastLiveDim());
    EXPECT_NEAR(n.extLine[1].p2.y, k.endY, 1e-9) << k.toY;
    EXPECT_NEAR(n.extLine[1].p1.y, bottom, 1e-9);  // the object end stays
    EXPECT_NEAR(n.extLine[0].p2.y, top, 1e-9);
    f.end();
    ExpectUndoRedo(f, before);
  }
}

// The position comes first and the dimension afterwards. On the far side of the dimension line (95
// is beyond 80) the far ends p2 move to it; on the object side (5) the near ends p1 do, and the
// other ends stay.
TEST(StretchExtensionLines, BeyondTheDimensionLineTheFarEndsMove) {
  struct Case {
    double y;
    bool farEnds;
  };
  for (const Case& k : {Case{95, true}, Case{5, false}}) {
    DimEditFixture f;
    const int i = f.ExtDim(0, 30);
    // A copy, not a reference: the edit adds a record to the same store, and the old values are
    // needed after it.
    const tagFIGDIM old = f.D(i);
    const std::string before = f.LiveDump();
    f.cmd(ID_STRETCH_EXTENSION_LINES);
    EXPECT_EQ(f.prompt(), 885);
    f.click(60, k.y);
    EXPECT_EQ(f.step(), 2);
    EXPECT_EQ(f.prompt(), 886);
    f.click(15, 80);
    // The pick has already stretched the figure, and the command stays at step 3, so further
    // dimensions could be picked for the same position.
    EXPECT_EQ(f.step(), 3);
    const tagFIGDIM& n = f.D(f.LastLiveDim());
    for (int e = 0; e < 2; ++e) {
      EXPECT_NEAR(k.farEnds ? n.extLine[e].p2.y : n.extLine[e].p1.y, k.y, 1e-9);
      EXPECT_NEAR(k.farEnds ? n.extLine[e].p1.y : n.extLine[e].p2.y,
                  k.farEnds ? old.extLine[e].p1.y : old.extLine[e].p2.y, 1e-9);
    }
    f.end();
    ExpectUndoRedo(f, before);
  }
}

// The context pick supplies the figure and the place on it, so the stretch starts at step 2
// without asking for a dimension. One click finishes it in one undo step, and the interrupted line
// command is current again.
TEST(StretchDimension, TheOneShotStretchesOnceAndTheCommandRunsAgain) {
  DimEditFixture f;
  const int i = f.ExtDim(0, 30);
  const double top = f.D(i).extLine[1].p2.y;
  f.cmd(ID_TWO_POINT_LINE);
  const int undo = f.doc.UndoStepCounter();
  // Half a unit below the top of the second extension line, so that its far end is the one taken
  // along.
  f.s.contextCommands->SetContextPick(FIG_DIM, i, {30, top - 0.5});
  f.s.contextCommands->Hooks().dimensionCommand(ID_STRETCH_DIMENSION_EXTENSION_LINES);
  EXPECT_EQ(f.engine.nCommand, ID_STRETCH_DIMENSION_EXTENSION_LINES);
  EXPECT_EQ(f.step(), 2);
  f.click(30, 95);
  EXPECT_EQ(f.doc.UndoStepCounter(), undo + 1);
  EXPECT_NEAR(f.D(f.LastLiveDim()).extLine[1].p2.y, 95, 1e-9);
  EXPECT_EQ(f.engine.nCommand, ID_TWO_POINT_LINE);
  f.end();
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// ---- angular ends and the rubber figures of the edits ----------------------------------------

constexpr double kPi = 3.14159265358979323846;

// The angle is in degrees, counter-clockwise from the x axis; negative angles work too.
tagBPOINT OnCircle(double r, double deg) {
  return {r * std::cos(deg * kPi / 180), r * std::sin(deg * kPi / 180)};
}

int LastLiveAngDim(DimEditFixture& f) {
  for (int i = f.doc.m_AngDims.Size() - 1; i >= 0; --i)
    if (f.doc.m_AngDims[i].head.state >= 0) return i;
  return -1;
}

// A 90° angular dimension of radius 50 around the origin between the x
// and y axes.
int QuarterAngDim(DimEditFixture& f) {
  // The fixture's constructor doesn't route the angle commands, so this must come before
  // ID_ANGLE_DIMENSION is started.
  f.Route(*f.s.angleDimCommands);
  f.Line(0, 0, 100, 0);
  f.Line(0, 0, 0, 100);
  f.cmd(ID_ANGLE_DIMENSION);
  f.click(50, 0);
  f.click(0, 50);
  f.end();
  return LastLiveAngDim(f);
}

// Ends are compared in either order, because a preview may draw a line the other way round from
// the record.
bool SameLine(const tagBLINE& a, const tagBLINE& b) {
  auto near = [](const tagBPOINT& p, const tagBPOINT& q) {
    return std::fabs(p.x - q.x) < 1e-9 && std::fabs(p.y - q.y) < 1e-9;
  };
  return (near(a.p1, b.p1) && near(a.p2, b.p2)) || (near(a.p1, b.p2) && near(a.p2, b.p1));
}

TEST(StretchDimension, AngularEndsMoveOrRunOnAlongTheArc) {
  // 寸法線 moves the grabbed end to the cursor's angle and measures again;
  // 寸法線突出 runs the arc on past its head and keeps the value.  The drag
  // shows the arc the click gives.
  struct Case {
    // Grabbing at 80 degrees takes the end at 90, at 10 the end at 0. Moving the start to -30
    // gives an arc from 330 that still ends at 90, hence a sweep of 120.
    const char* name;
    int mode;
    double grab, to;
    double start, sweep;
    const char* value;
  };
  for (const Case& c : {Case{"end 1 moved", 0, 80, 120, 0, 120, "120"},
                        Case{"end 0 moved", 0, 10, -30, 330, 120, "120"},
                        Case{"end 1 run on", 1, 80, 110, 0, 110, "90"}}) {
    SCOPED_TRACE(c.name);
    DimEditFixture f;
    const int i = QuarterAngDim(f);
    ASSERT_GE(i, 0);
    // The text is searched, not compared whole, so other characters beside the number do no harm.
    ASSERT_NE(f.doc.m_AngDims[i].text.text.value_or("").find("90"), std::string::npos);
    f.opts.nDimStretchKind = c.mode;
    const std::string before = f.LiveDump();
    f.cmd(ID_STRETCH_DIMENSION);
    const tagBPOINT grab = OnCircle(50, c.grab), to = OnCircle(50, c.to);
    f.click(grab.x, grab.y);
    // An angular dimension goes on to step 3, where a linear one goes to step 2.
    ASSERT_EQ(f.step(), 3);
    EXPECT_EQ(f.prompt(), 820);
    EXPECT_EQ(f.engine.State().dragMode, 25);
    DimPreview pv;
    // Asked before the click, which ends the step the preview belongs to.
    ASSERT_TRUE(f.lineEdits.PreviewAt(to, &pv));
    ASSERT_FALSE(pv.arcs.empty());
    EXPECT_NEAR(pv.arcs[0].start, c.start, 1e-6);
    EXPECT_NEAR(pv.arcs[0].sweep, c.sweep, 1e-6);
    f.click(to.x, to.y);
    EXPECT_EQ(f.step(), 1);
    const int k = LastLiveAngDim(f);
    ASSERT_NE(k, i);
    const tagFIGANGDIM& r = f.doc.m_AngDims[k];
    EXPECT_NEAR(r.dimArc.start, c.start, 1e-6);
    EXPECT_NEAR(r.dimArc.sweep, c.sweep, 1e-6);
    EXPECT_NE(r.text.text.value_or("").find(c.value), std::string::npos) << r.text.text.view();
    f.end();
    ExpectUndoRedo(f, before);
  }
}

// The preview adds what the rubber band doesn't draw, here the extension line at its new place.
// The cursor is 3 above the dimension line, yet the extension line must match the one made by a
// click on the line: only the position along it counts.
TEST(StretchDimension, TheLinearPreviewLeavesTheDimensionLineToTheRubberBand) {
  DimEditFixture f;
  f.ExtDim(0, 30);
  f.opts.nDimStretchKind = 0;
  f.cmd(ID_STRETCH_DIMENSION);
  f.click(26, 80);
  ASSERT_EQ(f.step(), 2);
  DimPreview pv;
  ASSERT_TRUE(f.lineEdits.PreviewAt({40, 83}, &pv));
  f.click(40, 80);
  const tagFIGDIM& n = f.D(f.LastLiveDim());
  bool movedExt = false;
  for (const tagBLINE& l : pv.lines) {
    // The drag draws the line from the far end to the cursor; drawn again
    // here it would wipe itself out.
    EXPECT_FALSE(std::fabs(l.p1.y - 80) < 1e-9 && std::fabs(l.p2.y - 80) < 1e-9);
    movedExt = movedExt || SameLine(l, n.extLine[1]);
  }
  EXPECT_NEAR(n.extLine[1].p1.x, 40, 1e-9);
  EXPECT_TRUE(movedExt);
  f.end();
}

// Three clicks are needed: the dimension, the base position and the point to slant to. The preview
// is compared with the finished record, whose second extension line it must contain and whose
// first it must leave out.
TEST(SlantExtensionLines, ToAPointShowsTheSlantedDimensionBesideTheRubberLine) {
  DimEditFixture f;
  f.ExtDim(0, 30);
  f.opts.nSlantKind = 1;
  f.cmd(ID_SLANT_EXTENSION_LINES);
  f.click(15, 80);
  ASSERT_EQ(f.step(), 2);
  f.click(15, 30);  // the base line y = 30 meets the reference extension line at (0, 30)
  ASSERT_EQ(f.step(), 3);
  EXPECT_EQ(f.engine.State().dragMode, 46);
  DimPreview pv;
  ASSERT_TRUE(f.lineEdits.PreviewAt({10, 80}, &pv));
  f.click(10, 80);
  ASSERT_EQ(f.step(), 1);
  const tagFIGDIM& n = f.D(f.LastLiveDim());
  bool other = false, reference = false;
  for (const tagBLINE& l : pv.lines) {
    other = other || SameLine(l, n.extLine[1]);
    reference = reference || SameLine(l, n.extLine[0]);
  }
  EXPECT_TRUE(other);
  // The rubber line from (0, 30) to the cursor stands for the reference one.
  EXPECT_FALSE(reference);
  f.end();
}

// For both commands the preview is one outline of five points. It is compared point by point with
// the frame computed from the text of the finished record, so the order of the points counts as
// well.
TEST(DimValuePreview, TheFrameStandsWhereTheClickPutsTheValue) {
  struct Case {
    int command;
    tagBPOINT to;
  };
  for (const Case& c :
       {Case{ID_MOVE_DIMENSION_VALUE, {60, 95}}, Case{ID_DIMENSION_VALUE_POSITION, {45, 83}}}) {
    SCOPED_TRACE(c.command);
    DimEditFixture f;
    f.ExtDim(0, 30);
    f.cmd(c.command);
    f.click(15, 80);
    ASSERT_EQ(f.step(), 2);
    DimPreview pv;
    ASSERT_TRUE(f.values.PreviewAt(c.to, &pv));
    ASSERT_EQ(pv.outlines.size(), 1u);
    ASSERT_EQ(pv.outlines[0].size(), 5u);
    f.click(c.to.x, c.to.y);
    tagBPOINT frame[5];
    TextGetFrame(&f.D(f.LastLiveDim()).text, frame, f.doc);
    for (int k = 0; k < 5; ++k) {
      EXPECT_NEAR(pv.outlines[0][k].x, frame[k].x, 1e-9) << k;
      EXPECT_NEAR(pv.outlines[0][k].y, frame[k].y, 1e-9) << k;
    }
    f.end();
  }
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// Each dimension edit is reached through the document's table by its
// handler name, starts at step 1 with its prompt, and its step routine is
// in place.
TEST(DimEditCommandTable, EveryEditStartsThroughTheTableWithItsPromptAndStep) {
  // Every row gets a fixture of its own, so the prompt and the step checked can't be left over
  // from the command before.
  struct Row {
    int id;
    int prompt;
    StepId step;
  };
  const Row rows[] = {
      {ID_SLANT_EXTENSION_LINES, 894, StepId::SlantExtensionLines},
      {ID_SLANT_EXTENSION_LINES_TO_POINT, 894, StepId::SlantExtensionLinesToPoint},
      {ID_STRETCH_DIMENSION, 819, StepId::StretchDimension},
      {ID_STRETCH_EXTENSION_LINES, 885, StepId::StretchExtensionLines},
      {ID_CHANGE_DIMENSION_VALUE, 599, StepId::ChangeDimensionValue},
      {ID_MOVE_DIMENSION_VALUE, 881, StepId::MoveDimensionValue},
      {ID_FLIP_DIMENSION_VALUE, 495, StepId::FlipDimensionValue},
      {ID_DIMENSION_VALUE_POSITION, 912, StepId::DimensionValuePosition},
  };
  for (const Row& r : rows) {
    DimEditFixture f;
    EXPECT_TRUE(f.engine.Steps().IsRegistered(r.step)) << r.id;
    EXPECT_TRUE(f.s.docCommands.Dispatch(static_cast<unsigned>(r.id))) << r.id;
    EXPECT_EQ(f.engine.nCommand, r.id);
    EXPECT_EQ(f.step(), 1) << r.id;
    EXPECT_EQ(f.prompt(), r.prompt) << r.id;
  }
}

}  // namespace
}  // namespace tv
