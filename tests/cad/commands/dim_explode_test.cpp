// Dissolving dimension figures: the pieces' group, undo and redo, the
// value-only mode and the one-shot of the context menu.

#include "cad/annotation/dim_explode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "cad/engine/dispatch_tables.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/pick_list.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "cad/session/draw_session.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv {
namespace {

using cmdtest::CommandFixture;

// Builds chains of dimensions straight into the document, runs the explode step on them and
// compares a text dump of the live records before the run, after it, after undo and after redo.
// Chain has to come first, because ExplodeAll picks whatever live dimensions it finds and then
// runs the step itself. ExplodeAll leaves the command running, so the tests close it with end().
// Option values are saved when the fixture is made and put back when it goes.
constexpr int kExplodeDimensions = 33156;
constexpr int kDimCommand = 32843;

struct ExplodeFixture : CommandFixture {
  DimExplodeCommands& ex = *s.dimExplodeCommands;
  OptionValues savedOptions = opts;
  ExplodeFixture() {
    doc.EnsureStandardTextFormats();
    Route(ex);
  }
  ~ExplodeFixture() { opts = savedOptions; }

  // A chain of linear dimensions along y = 0 through the x positions, with
  // extension lines from y = -10 to y = 2 (shown when withExt); link
  // given to each record.
  void Chain(std::vector<double> xs, bool withExt, int link = 0) {
    // The four work lists run in parallel: entry k of each belongs to the k-th x position. A chain
    // entry also carries its distance from the first position, so {0, 30, 50} gives 0, 30 and 50.
    DimBuildEnv env(doc, h.settings.dim);
    for (double x : xs) {
      env.work.chain.push_back({{x, 0}, x - xs.front()});
      env.work.endPoints.push_back({x, -10});
      env.work.extLines.push_back({{x, -9}, {x, 2}});
      env.work.extShown.push_back(withExt ? 1 : 0);
    }
    // Taken before the build, so that the loop at the end sets the link on the new records alone.
    const int first = doc.m_Dims.Size();
    {
      // The inner block closes the undo step before the links are written directly onto the
      // records. A failed ASSERT_EQ returns from Chain only; the calling test runs on.
      UndoStepGuard step(doc);
      ASSERT_EQ(DimBuildChain(env, static_cast<int>(xs.size()), 0, kDimCommand), 1);
    }
    for (int i = first; i < doc.m_Dims.Size(); ++i) doc.m_Dims[i].head.link = link;
  }

  // Every live record of the stores the explode touches, as text.
  std::string Dump() {
    // Records with a negative state are dead and skipped. The index is part of the text, so an
    // undo has to revive the same slot; an equal figure in another slot would make the dumps
    // differ.
    std::ostringstream o;
    o.precision(12);
    for (int i = 0; i < doc.m_Dims.Size(); ++i) {
      const tagFIGDIM& d = doc.m_Dims[i];
      if (d.head.state < 0) continue;
      o << "D" << i << ':' << d.head.link << ',' << int(d.textKind) << ','
        << (d.text.text ? d.text.text.view() : "-") << ',' << d.dimLine.p1.x << ','
        << d.dimLine.p2.x << ';';
    }
    for (int i = 0; i < doc.m_Lines.Size(); ++i) {
      const tagFIGLINE& l = doc.m_Lines[i];
      if (l.head.state < 0) continue;
      o << "L" << i << ':' << l.head.link << ',' << l.line.p1.x << ',' << l.line.p1.y << ','
        << l.line.p2.x << ',' << l.line.p2.y << ';';
    }
    for (int i = 0; i < doc.m_Texts.Size(); ++i)
      if (doc.m_Texts[i].head.state >= 0) o << "T" << i << ':' << doc.m_Texts[i].head.link << ';';
    for (int i = 0; i < doc.m_Hatches.Size(); ++i)
      if (doc.m_Hatches[i].head.state >= 0) o << "H" << i << ';';
    return o.str();
  }

  // The picks go into the list directly and the step is run by hand, so no click has to hit a
  // figure. The command must be started before the picks are made.
  void ExplodeAll() {
    cmd(kExplodeDimensions);
    for (int i = 0; i < doc.m_Dims.Size(); ++i)
      if (doc.m_Dims[i].head.state >= 0) s.selection.lists.PickEntityAt(FIG_DIM, i);
    engine.RunStep(StepId::ExplodeDimensions, kEventPoint);
  }

  // Counts lines and texts only; hatches are left out. Link 0 counts the pieces that belong to no
  // group.
  int LivePieces(int link) {
    int n = 0;
    for (int i = 0; i < doc.m_Lines.Size(); ++i)
      if (doc.m_Lines[i].head.state >= 0 && doc.m_Lines[i].head.link == link) ++n;
    for (int i = 0; i < doc.m_Texts.Size(); ++i)
      if (doc.m_Texts[i].head.state >= 0 && doc.m_Texts[i].head.link == link) ++n;
    return n;
  }
};

TEST(ExplodeDimensions, PiecesJoinTheFiguresGroupOrANewOneAndOneUndoTakesThemBack) {
  for (bool grouped : {true, false}) {
    ExplodeFixture f;
    // Stays 0 in the ungrouped run, and Chain then leaves the figure without a group.
    int own = 0;
    if (grouped) {
      UndoStepGuard step(f.doc);
      own = f.doc.NewGroupStep();
    }
    f.Chain({0, 30}, true, own);
    // Two x positions make a single dimension, which is record 0 of the fresh document. It can
    // join the group only after Chain has built it.
    if (grouped) FigGroupAddMember(FIG_DIM, f.doc.GetGroupByNumber(own), 0);
    const std::string before = f.Dump();
    const int groupsBefore = f.doc.m_Groups.Size();
    f.ExplodeAll();
    ASSERT_LT(f.doc.m_Dims[0].head.state, 0) << grouped;
    // Group numbers count from 1, so a group just added has the store's size as its number: with
    // none before, the new one is number 1.
    const int group = grouped ? own : f.doc.m_Groups.Size();
    EXPECT_EQ(f.doc.m_Groups.Size(), groupsBefore + (grouped ? 0 : 1)) << grouped;
    // Dimension line, two extension lines, two arrowheads of lines, the
    // value text: all in the group.
    EXPECT_GE(f.LivePieces(group), 4) << grouped;
    EXPECT_EQ(f.LivePieces(0), 0) << "no piece outside the group, grouped " << grouped;
    const std::string after = f.Dump();
    // The new group is logged in the same step as the pieces.
    int groupRecords = 0;
    // Looks only at records of the current step, and has to do so before the undo below. A group
    // logged in a step of its own would need a second undo.
    for (const tagUNDOREC& r : f.doc.UndoLog())
      if (r.step == f.doc.UndoStepCounter() && r.kind == FIG_GROUP) ++groupRecords;
    EXPECT_EQ(groupRecords, grouped ? 0 : 1);
    f.doc.UndoStep(false);
    EXPECT_EQ(f.Dump(), before) << "one undo, grouped " << grouped;
    f.doc.OnEditRedo();
    EXPECT_EQ(f.Dump(), after) << "redo, grouped " << grouped;
    f.end();
  }
}

// With the value-only option a figure that shows its value gives up one text and stays as a
// dimension without text. A figure without a value is passed over, and then not even an empty undo
// step may be left behind.
TEST(ExplodeDimensions, ValueOnlySkipsFiguresWithoutShownValue) {
  struct Case {
    bool withText;
    int texts;  // texts after the run
    bool logged;
  };
  for (const Case& c : {Case{false, 0, false}, Case{true, 1, true}}) {
    ExplodeFixture f;
    f.Chain({0, 30}, true);
    if (!c.withText) FigDimClearText(&f.doc.m_Dims[0]);
    f.opts.bDissolveValueOnly = 1;
    // Read after the set-up, whose own step would otherwise count as a change.
    const int steps = f.doc.UndoStepCounter();
    const std::string before = f.Dump();
    f.ExplodeAll();
    EXPECT_EQ(f.doc.UndoStepCounter() != steps, c.logged) << c.withText;
    int texts = 0;
    for (int i = 0; i < f.doc.m_Texts.Size(); ++i) texts += f.doc.m_Texts[i].head.state >= 0;
    EXPECT_EQ(texts, c.texts);
    int dims = 0;
    for (int i = 0; i < f.doc.m_Dims.Size(); ++i) {
      const tagFIGDIM& d = f.doc.m_Dims[i];
      if (d.head.state < 0) continue;
      ++dims;
      if (c.withText) {
        EXPECT_EQ(d.textKind, DIM_TEXT_NONE) << "the kept figure lost its text";
      }
    }
    EXPECT_EQ(dims, 1) << c.withText;
    if (!c.withText) {
      EXPECT_EQ(f.Dump(), before);
    }
    f.end();
  }
}

// Three positions make two dimensions that meet at x = 30, and both carry the extension line
// there. Written once per figure, it would be counted twice.
TEST(ExplodeDimensions, ASharedExtensionLineOnOneLayerIsWrittenOnce) {
  ExplodeFixture f;
  f.Chain({0, 30, 50}, true);
  f.ExplodeAll();
  int middle = 0;
  for (int i = 0; i < f.doc.m_Lines.Size(); ++i) {
    // Both ends at x = 30 with the first at y = -9 is the line Chain gave to the middle position;
    // pieces of the dimension lines and arrowheads don't fit that.
    const tagFIGLINE& l = f.doc.m_Lines[i];
    if (l.head.state >= 0 && std::fabs(l.line.p1.x - 30) < 1e-9 &&
        std::fabs(l.line.p2.x - 30) < 1e-9 && std::fabs(l.line.p1.y + 9) < 1e-9)
      ++middle;
  }
  EXPECT_EQ(middle, 1);
  f.end();
}

// The explode interrupts a running line command, which must be current again once the messages are
// pumped. One undo then revives the dimension, so the restarted command has put no step of its own
// on top.
TEST(ExplodeDimensions, TheOneShotRestartsTheInterruptedCommand) {
  ExplodeFixture f;
  f.Chain({0, 30}, true);
  f.cmd(ID_TWO_POINT_LINE);
  EXPECT_TRUE(f.ex.ExplodeFigureNow(FIG_DIM, 0));
  f.h.pump();
  EXPECT_LT(f.doc.m_Dims[0].head.state, 0);
  EXPECT_EQ(f.h.command(), ID_TWO_POINT_LINE);
  f.end();
  f.doc.UndoStep(false);
  EXPECT_GE(f.doc.m_Dims[0].head.state, 0);
}

}  // namespace
}  // namespace tv
