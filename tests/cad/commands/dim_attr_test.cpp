// The attribute dialogs of dimension figures: what they show, their rules
// and the commit (dimensions left bare become lines or arcs, leaders keep
// ending at their text corner, balloons grow outward).

#include "cad/annotation/dim_attr_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "cad/annotation/dim_geometry.h"
#include "cad/engine/dim_settings_data.h"
#include "cad/engine/dispatch_tables.h"
#include "cad/engine/pick_list.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "cad/session/draw_session.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv {
namespace {

using cmdtest::CommandFixture;

// Builds figures in a document and runs the attribute dialogs on them without a window: open fills
// an edit record from a stored figure, the test changes its fields, accept returns 0 or the number
// of the refused field, and commit writes the result back. A commit that replaces a figure leaves
// the old one in its slot with a negative state and appends the new one, so the tests read the
// last entry of a store. The last test goes through the command itself, with a hook in place of
// the dialog.
struct AttrFixture : CommandFixture {
  DimAttrCommands& attr = *s.dimAttrCommands;
  const DimSettings& dims = h.settings.dim;
  AttrFixture() {
    doc.EnsureStandardTextFormats();
    Route(attr);
  }

  // A linear dimension (0,0)-(30,0) with extension lines from y = -9 to 2.
  int Linear() {
    DimBuildEnv env(doc, dims);
    env.work.chain = {{{0, 0}, 0}, {{30, 0}, 30}};
    env.work.endPoints = {{0, -10}, {30, -10}};
    env.work.extLines = {{{0, -9}, {0, 2}}, {{30, -9}, {30, 2}}};
    env.work.extShown = {1, 1};
    // Makes the build a step of its own, so that a later single undo takes back the commit and
    // leaves this dimension in place.
    UndoStepGuard step(doc);
    EXPECT_EQ(DimBuildChain(env, 2, 0, 32843), 1);
    return doc.m_Dims.Size() - 1;
  }
  int Radius() {
    DimBuildEnv env(doc, dims);
    // Only the chain is given, no extension lines; the test of the dialog pages relies on this
    // kind having none.
    env.work.chain = {{{0, 0}, 0}, {{10, 0}, 10}};
    UndoStepGuard step(doc);
    EXPECT_EQ(DimBuildChain(env, 2, 0, 32852), 1);
    return doc.m_Dims.Size() - 1;
  }
  int Angular() {
    DimBuildEnv env(doc, dims);
    // Two lines at a right angle from the origin, with the vertices 8 along each. The arc
    // therefore has radius 8, which the commit test looks for in the circle it gets.
    env.work.measuredLines = {{{0, 0}, {10, 0}}, {{0, 0}, {0, 10}}};
    env.work.vertices = {{8, 0}, {0, 8}};
    tagFIGANGDIM d;
    UndoStepGuard step(doc);
    AngDimBuild(env, &d, nullptr, 1);
    const tagBLINE lines[2] = {env.work.measuredLines[0], env.work.measuredLines[1]};
    AngDimSetExtLines(env, &d, 8, 1, lines);
    EXPECT_EQ(AngDimCommit(env, &d, 1), 1);
    return doc.m_AngDims.Size() - 1;
  }

  // Writes the live records of four stores as one string. Slot indexes are part of it, so after an
  // undo a figure has to be live again in its old slot to compare equal.
  std::string Dump() {
    std::ostringstream o;
    o.precision(12);
    for (int i = 0; i < doc.m_Dims.Size(); ++i) {
      const tagFIGDIM& d = doc.m_Dims[i];
      // Records with a negative state are dead but still occupy their slot, hence the test before
      // printing.
      if (d.head.state >= 0)
        o << "D" << i << int(d.textKind) << d.dimLine.p1.x << ',' << d.dimLine.p2.x << ';';
    }
    for (int i = 0; i < doc.m_AngDims.Size(); ++i)
      if (doc.m_AngDims[i].head.state >= 0) o << "A" << i << ';';
    for (int i = 0; i < doc.m_Lines.Size(); ++i)
      if (doc.m_Lines[i].head.state >= 0) o << "L" << i << ';';
    for (int i = 0; i < doc.m_Circles.Size(); ++i)
      if (doc.m_Circles[i].head.state >= 0) o << "C" << i << ';';
    return o.str();
  }
};

// Everything switched off.
void AllOff(DimEditData& d) {
  // With no heads, no text and both extension lines hidden, the bare dimension line or arc is all
  // that remains, and that is the condition for the commit to turn it into a plain figure.
  d.dir[0] = d.dir[1] = kDimEditDirNone;
  d.textKind = 0;
  d.extDisplay[0] = d.extDisplay[1] = kDimExtHidden;
}

TEST(DimEditCommit, NothingLeftBecomesALineOrAnArcAndOneUndoRestores) {
  struct Case {
    int kind;
    DimEditResult result;
    const char* note;
  };
  for (const Case& c :
       {Case{FIG_DIM, DimEditResult::ToLine, "\x90\xfc\x95\xaa\x89\xbb"},
        Case{FIG_ANGDIM, DimEditResult::ToArc, "\x89\x7e\x28\x8c\xca\x29\x89\xbb"}}) {
    // A new fixture per case, so that slots, status notes and undo steps of the previous case
    // cannot mix in.
    AttrFixture f;
    const int i = c.kind == FIG_DIM ? f.Linear() : f.Angular();
    // Taken after the build and before the commit, as the state that one undo has to bring back.
    const std::string before = f.Dump();
    DimEditData d;
    ASSERT_TRUE(DimEditOpen(f.doc, c.kind, i, &d));
    AllOff(d);
    ASSERT_EQ(DimEditAccept(&d, f.dims), 0);
    std::vector<std::string> history;
    EXPECT_EQ(DimEditCommit(f.doc, c.kind, i, d, f.dims, &history), c.result);
    if (c.kind == FIG_DIM) {
      EXPECT_LT(f.doc.m_Dims[i].head.state, 0);
      ASSERT_GE(f.doc.m_Lines.Size(), 1);
      const tagBLINE& l = f.doc.m_Lines[f.doc.m_Lines.Size() - 1].line;
      // The absolute value leaves open which way the line runs; only its 30 units of length along
      // x matter.
      EXPECT_NEAR(std::fabs(l.p2.x - l.p1.x), 30, 1e-6);
    } else {
      EXPECT_LT(f.doc.m_AngDims[i].head.state, 0);
      ASSERT_GE(f.doc.m_Circles.Size(), 1);
      EXPECT_NEAR(f.doc.m_Circles[f.doc.m_Circles.Size() - 1].circ.r, 8, 1e-6);
    }
    ASSERT_FALSE(f.status.notes.empty());
    EXPECT_EQ(f.status.notes.back(), c.note);
    f.doc.UndoStep(false);
    // One undo has to do both halves: revive the dimension and remove the line or arc that took
    // its place.
    EXPECT_EQ(f.Dump(), before) << c.kind;
  }
}

TEST(DimEditCommit, TextKindsAsStored) {
  struct Case {
    int textKind;
    std::string text;
    int stored;
    std::string prefix;
  };
  // Kind 2 with an empty text is stored as no text at all, while kind 2 with "ABC" is stored as
  // prefix only, with "ABC" in the prefix.
  for (const Case& c : {Case{2, "", DIM_TEXT_NONE, ""}, Case{2, "ABC", DIM_TEXT_PREFIX_ONLY, "ABC"},
                        Case{0, "", DIM_TEXT_NONE, ""}}) {
    AttrFixture f;
    const int i = f.Linear();
    DimEditData d;
    ASSERT_TRUE(DimEditOpen(f.doc, FIG_DIM, i, &d));
    ASSERT_TRUE(d.hasValuePage);
    d.textKind = c.textKind;
    d.valueText = c.text;
    ASSERT_EQ(DimEditAccept(&d, f.dims), 0);
    std::vector<std::string> history, typed;
    // The extension lines are still shown here, so even a dimension without text stays a dimension
    // and the result is Changed, not ToLine.
    ASSERT_EQ(DimEditCommit(f.doc, FIG_DIM, i, d, f.dims, &history, &typed),
              DimEditResult::Changed);
    const tagFIGDIM& n = f.doc.m_Dims[f.doc.m_Dims.Size() - 1];
    EXPECT_EQ(n.textKind, c.stored) << c.text;
    EXPECT_EQ(n.prefix.value_or(""), c.prefix);
    // A text that was entered is handed back once for the caller, an empty one not at all.
    EXPECT_EQ(typed.size(), c.text.empty() ? 0u : 1u);
  }
}

TEST(DimEditRunOn, TextWidthPlusOffsetGoesToTheEndOfThePlacement) {
  struct Case {
    int placement;
    bool same;
    double run0, run1;
  };
  // Text width 10 plus offset 2 gives 12. It goes to end 1 when the text is outside the end, to
  // end 0 when it is outside the start, and to both when the ends are kept the same.
  for (const Case& c :
       {Case{kDimPlaceEndOutside, false, 0, 12}, Case{kDimPlaceStartOutside, false, 12, 0},
        Case{kDimPlaceEndOutside, true, 12, 12}}) {
    DimEditData d;
    d.textKind = 1;
    d.runOnEnabled[0] = d.runOnEnabled[1] = true;
    d.endsSame = c.same;
    d.placement = c.placement;
    d.offset = 2;
    EXPECT_TRUE(DimEditRunOnButtonEnabled(d));
    DimEditRunOnFromText(&d, 10);
    EXPECT_DOUBLE_EQ(d.runOn[0], c.run0) << c.placement << c.same;
    EXPECT_DOUBLE_EQ(d.runOn[1], c.run1) << c.placement << c.same;
  }
  // In the middle placement the text lies at neither end, so the button is off even though the
  // run-on of end 0 is enabled.
  DimEditData middle;
  middle.textKind = 1;
  middle.runOnEnabled[0] = true;
  middle.placement = kDimPlaceMiddle;
  EXPECT_FALSE(DimEditRunOnButtonEnabled(middle));
}

TEST(DimEditOpen, PagesByKind) {
  AttrFixture f;
  DimEditData d;
  ASSERT_TRUE(DimEditOpen(f.doc, FIG_DIM, f.Radius(), &d));
  EXPECT_FALSE(d.hasExtPage) << "a radius dimension";
  EXPECT_EQ(DimEditKindName(FIG_DIM, d.dimKind), "\x94\xbc\x8c\x61\x90\xa1\x96\x40");
  // The same edit record is opened a second time, so opening has to set the page flags anew: the
  // extension page was off for the radius dimension and must now be on.
  ASSERT_TRUE(DimEditOpen(f.doc, FIG_DIM, f.Linear(), &d));
  EXPECT_TRUE(d.hasExtPage);
  EXPECT_TRUE(d.hasEndsPage);
  EXPECT_TRUE(d.hasValuePage);
  EXPECT_TRUE(d.extSame);
  // The dimension line is at y 0 and the extension lines run from -9 to 2, which makes 9 up to the
  // line and 2 beyond it.
  EXPECT_NEAR(d.toLine[0], 9, 1e-6);
  EXPECT_NEAR(d.beyond[0], 2, 1e-6);
}

TEST(DimEditAccept, RefusedFields) {
  struct Case {
    double distance, runOn, toLine;
    int refused;
  };
  // The first case is accepted with 1, 2 and 3. The others change one value of it, so the number
  // returned belongs to that field: 5 for the distance, 1 for the run-on, 7 for the length to the
  // line.
  for (const Case& c :
       {Case{1, 2, 3, 0}, Case{1001, 2, 3, 5}, Case{1, -1, 3, 1}, Case{1, 2, 1000.5, 7}}) {
    DimEditData d;
    d.hasValuePage = true;
    d.textKind = 1;
    d.placement = kDimPlaceMiddle;
    d.distance = c.distance;
    d.runOnEnabled[0] = true;
    d.runOn[0] = c.runOn;
    d.hasExtPage = true;
    d.endGiven[0] = true;
    d.extDisplay[0] = kDimExtShown;
    d.toLine[0] = c.toLine;
    EXPECT_EQ(DimEditAccept(&d, DimSettings{}), c.refused);
  }
}

TEST(DimTextHistory, UsedTextGoesToTheFrontAndAtMostTwentyStay) {
  std::vector<std::string> h;
  // Adds t0 to t24 with the newest in front. The limit of 20 drops t0 to t4, which leaves t24
  // first and t5 last.
  for (int i = 0; i < 25; ++i) DimTextHistoryAdd(h, "t" + std::to_string(i));
  EXPECT_EQ(h.size(), kDimTextHistoryMax);
  EXPECT_EQ(h.front(), "t24");
  EXPECT_EQ(h.back(), "t5");
  // A text already in the list moves to the front instead of being added again, so the size stays
  // 20 and t10 occurs once.
  DimTextHistoryAdd(h, "t10");
  EXPECT_EQ(h.size(), kDimTextHistoryMax);
  EXPECT_EQ(h.front(), "t10");
  EXPECT_EQ(std::count(h.begin(), h.end(), "t10"), 1);
}

TEST(LeaderEditCommit, TheLastVertexStaysOnTheFramesCornerAndFlipToggles) {
  for (bool flip : {false, true}) {
    AttrFixture f;
    tagFIGLEADER l;
    LeaderInit(&l);
    f.doc.FillFigHead(&l.head);
    l.head.state = 1;
    l.vertices = {{0, 0}, {10, 10}, {20, 10}};
    l.vertexCount = 3;
    l.hasText = 1;
    l.text.text = std::string("AB");
    l.text.hAlign = 0;
    l.text.vAlign = 8;
    f.doc.TextRecomputeWidth(&l.text, nullptr);
    const double w0 = l.text.width;
    ASSERT_GT(w0, 0);
    // Starts the text one width left of the last vertex, so that its right end falls exactly on
    // (20, 10).
    l.text.pos = {20 - w0, 10};
    const int i = f.doc.AppendLeader(nullptr, &l, true);
    LeaderEditData d;
    ASSERT_TRUE(LeaderEditOpen(f.doc, FIG_LEADER, i, &d));
    d.text = "ABCDEF";
    d.flip = flip;
    ASSERT_EQ(LeaderEditAccept(&d, f.dims), 0);
    ASSERT_TRUE(LeaderEditCommit(f.doc, FIG_LEADER, i, d, f.dims));
    const tagFIGLEADER& n = f.doc.m_Leaders[f.doc.m_Leaders.Size() - 1];
    EXPECT_GT(n.text.width, w0);
    // The left end stays at 20 - w0 while the text grows, so the vertex has to move to the new
    // right end, the left end plus the new width.
    EXPECT_NEAR(n.vertices[2].x, 20 - w0 + n.text.width, 1e-6);
    EXPECT_NEAR(n.vertices[2].y, 10, 1e-6);
    // Flip swaps the vertical alignment 8 for 0; without it the alignment is kept.
    EXPECT_EQ(n.text.vAlign, flip ? 0 : 8);
    EXPECT_LT(f.doc.m_Leaders[i].head.state, 0);
  }
}

TEST(LeaderEditCommit, ALargerBalloonMovesItsCentreAndTextOutward) {
  AttrFixture f;
  tagFIGBALLOON b;
  LeaderInit(&b);
  f.doc.FillFigHead(&b.head);
  b.head.state = 1;
  b.vertices = {{0, 0}, {10, 0}};
  b.vertexCount = 2;
  // Centre 15 and radius 5 make the circle touch the last vertex at x = 10.
  b.balloon = {15, 0, 5, 0, 360};
  b.hasText = 1;
  b.text.text = std::string("1");
  b.text.pos = {15, 0};
  const int i = f.doc.AppendBalloon(nullptr, &b, true);
  LeaderEditData d;
  ASSERT_TRUE(LeaderEditOpen(f.doc, FIG_BALLOON, i, &d));
  EXPECT_DOUBLE_EQ(d.radius, 5);
  d.radius = 8;
  ASSERT_EQ(LeaderEditAccept(&d, f.dims), 0);
  ASSERT_TRUE(LeaderEditCommit(f.doc, FIG_BALLOON, i, d, f.dims));
  const tagFIGBALLOON& n = f.doc.m_Balloons[f.doc.m_Balloons.Size() - 1];
  // The touching point at x = 10 is held, so radius 8 puts the centre at 10 + 8 = 18, and the text
  // moves along with it.
  EXPECT_NEAR(n.balloon.cx, 18, 1e-9);
  EXPECT_NEAR(n.balloon.r, 8, 1e-9);
  EXPECT_NEAR(n.text.pos.x, 18, 1e-9);
  EXPECT_NEAR(n.vertices[1].x, 10, 1e-9) << "the vertices stay";
  d.radius = 0;
  EXPECT_EQ(LeaderEditAccept(&d, f.dims), 11);
}

TEST(DimAttrCommand, PickOpensTheDialogAndTheOneShotRestartsTheCommand) {
  AttrFixture f;
  const int i = f.Linear();
  int asked = 0;
  // Stands in for the dialog: it counts the calls, sets a prefix and returns true as if the dialog
  // had been accepted.
  f.attr.AttrHooks().runDimDialog = [&](DimEditData& d, std::vector<std::string>&) {
    ++asked;
    d.textKind = 1;
    d.prefix = "W=";
    return true;
  };
  f.cmd(33262);
  f.s.selection.lists.PickEntityAt(FIG_DIM, i);
  f.engine.RunStep(StepId::DimensionAttributes, kEventPoint);
  EXPECT_EQ(asked, 1);
  EXPECT_LT(f.doc.m_Dims[i].head.state, 0);
  EXPECT_EQ(f.attr.TextHistory().front(), "W=");
  f.end();
  f.cmd(ID_TWO_POINT_LINE);
  // The first edit left record i dead, so the second one takes the last record, which replaced it.
  EXPECT_TRUE(f.attr.EditFigureNow(FIG_DIM, f.doc.m_Dims.Size() - 1));
  f.h.pump();
  EXPECT_EQ(asked, 2);
  // The edit interrupts a running line command, which must be the current command again once the
  // queue is pumped.
  EXPECT_EQ(f.h.command(), ID_TWO_POINT_LINE);
  f.end();
}

}  // namespace
}  // namespace tv
