// Partial drawings and scale areas through the command harness.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>

#include "cad/commands/subfig_commands.h"
#include "cad/engine/option_readback.h"
#include "cad/layers/subfig_ops.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "cad/res/ids/command_ids.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv::cmdtest {
namespace {

// Runs the partial drawing and scale area commands through simulated menu choices, clicks and step
// backs, then checks the document's records. The fixture replaces the three dialogs with hooks:
// queued functions play the user in the settings and scale dialogs, and a plain number answers the
// select dialog. An answer therefore has to be queued before the command or click that opens its
// dialog. Every test builds its own fixture, with one initial partial drawing at index 0 as the
// current one, and the helpers add further drawings, lines and areas to that document.
struct SubfigFixture : CommandFixture {
  SubfigCommands& sub = *s.subfigCommands;
  std::deque<std::function<void(SubfigDialogModel&)>> settingsDialogs;
  std::deque<std::function<int(ScaleAreaDlgData&)>> scaleDialogs;
  int selectAnswer = -1;

  SubfigFixture() {
    Route(sub);
    opts.nScaleAreaOp = 0;
    sub.Hooks().runSettingsDialog = [this](SubfigDialogModel& m) {
      ++dialogsRun;
      // An opening with nothing queued counts in dialogsRun but leaves the model untouched, like a
      // dialog closed at once. This lets a command that reopens its dialog come to an end.
      if (settingsDialogs.empty()) return;
      // The answer leaves the queue before it runs, so each one serves exactly one opening.
      auto f = std::move(settingsDialogs.front());
      settingsDialogs.pop_front();
      f(m);
    };
    sub.Hooks().runScaleDialog = [this](ScaleAreaDlgData& d) { return Answer(scaleDialogs, d); };
    sub.Hooks().runSelectDialog = [this](bool*) { return selectAnswer; };
    // Starting from an emptied list makes the record appended below index 0, which m_nCurSubfig
    // then names.
    doc.m_Subfigs.Clear();
    tagSUBFIG s0;
    FigInitSubfig(&s0);
    doc.AppendSubfig(&s0);
    doc.m_nCurSubfig = 0;
  }
  ~SubfigFixture() { opts.nScaleAreaOp = 0; }

  int Subfig(double scale, double x, double y) {
    tagSUBFIG s = NewSubfigRecord(doc, {x, y});
    s.scale = scale;
    return StoreNewSubfig(doc, s);
  }
  int LineIn(int subfig, double x1, double y1, double x2, double y2) {
    const int i = Line(x1, y1, x2, y2);
    // The owner is written straight into the stored record, so the line lands in the wanted
    // partial drawing without changing the current one.
    doc.m_Lines[i].head.subfig = subfig;
    return i;
  }
  // Finds the first live line by its owner rather than by index, skipping records whose state is
  // negative. Without a match it returns a line of zeros.
  tagBLINE LiveLineOf(int subfig) {
    for (int i = 0; i < doc.m_Lines.Count(); ++i)
      if (doc.m_Lines[i].head.state >= 0 && doc.m_Lines[i].head.subfig == subfig)
        return doc.m_Lines[i].line;
    return {};
  }
  // An area (0,0)-(100,50) through the add command with scale 50.
  void AddArea(int subfig = -1) {
    // Operation 0 makes ID_SCALE_AREA add an area; 1, 2 and 3 turn the same command into move,
    // resize and delete.
    opts.nScaleAreaOp = 0;
    cmd(ID_SCALE_AREA);
    click(0, 0);
    // The second corner opens the scale dialog, so its answer is queued between the two clicks.
    // The add command stays active afterwards, and tests that go on to another command call end()
    // first.
    scaleDialogs.push_back([subfig](ScaleAreaDlgData& d) {
      d.scale = 50;
      d.subfig = subfig;
      return 1;
    });
    click(100, 50);
  }
};

TEST(SubfigCommands, EditScale50To100WithFiguresHalvesThemAndCanBeUndone) {
  SubfigFixture f;
  const int n = f.Subfig(50, 100, 40);
  f.LineIn(n, 120, 80, 140, 40);
  f.settingsDialogs.push_back([&f, n](SubfigDialogModel& m) {
    // The edit is made on a copy and handed to the model, so the document's record still holds
    // scale 50 when Edit compares or applies it.
    tagSUBFIG e = f.doc.m_Subfigs[n];
    e.scale = 100;
    m.selected = n;
    EXPECT_TRUE(m.Edit(n, e, true));
  });
  f.cmd(ID_PARTIAL_DRAWING_SETTINGS);
  // The dialog opens again after the transformation.
  EXPECT_EQ(f.dialogsRun, 2);
  const tagBLINE l = f.LiveLineOf(n);
  // Distances from the origin (100,40) shrink by 50/100: x is 100 + 20/2 = 110 and y is 40 + 40/2
  // = 60.
  EXPECT_NEAR(l.p1.x, 110, 1e-9);
  EXPECT_NEAR(l.p1.y, 60, 1e-9);
  EXPECT_NEAR(l.p2.x, 120, 1e-9);
  EXPECT_NEAR(l.p2.y, 40, 1e-9);
  EXPECT_DOUBLE_EQ(f.doc.m_Subfigs[n].scale, 100);
  // The transformation is one undo step.
  f.back();
  const tagBLINE u = f.LiveLineOf(n);
  EXPECT_NEAR(u.p1.x, 120, 1e-9);
  EXPECT_NEAR(u.p2.y, 40, 1e-9);
}

TEST(SubfigCommands, ClosingTheDialogAnyWayRunsItsClosingSteps) {
  SubfigFixture f;
  const int a = f.Subfig(50, 0, 0);
  const int b = f.Subfig(30, 0, 0);
  f.AddArea(b);
  f.end();
  ASSERT_EQ(f.doc.m_ScaleAreas[0].subfig, b);
  // The dialog deletes b and makes a the write partial drawing, then is
  // closed by Escape (the model is left as it is).
  f.settingsDialogs.push_back([a, b](SubfigDialogModel& m) {
    m.selected = b;
    EXPECT_TRUE(m.Delete(b));
    m.MakeWrite(a);
  });
  f.cmd(ID_PARTIAL_DRAWING_SETTINGS);
  // Deleting b unbinds the area but leaves its own scale of 50, while the current scale comes from
  // a, the new write partial drawing.
  EXPECT_EQ(f.doc.m_ScaleAreas[0].subfig, -1);
  EXPECT_DOUBLE_EQ(f.doc.m_ScaleAreas[0].scale, 50);
  EXPECT_EQ(f.doc.m_nCurSubfig, a);
  EXPECT_DOUBLE_EQ(f.doc.m_dCurScale, 50);
}

TEST(SubfigCommands, MoveWithEntitiesSavesABackupFirst) {
  SubfigFixture f;
  const int n = f.Subfig(50, 10, 10);
  f.LineIn(n, 10, 10, 20, 10);
  f.Line(0, 0, 5, 5);  // the sheet's
  f.settingsDialogs.push_back([n](SubfigDialogModel& m) {
    m.selected = n;
    EXPECT_TRUE(m.EndWithMove(1));
  });
  f.cmd(ID_PARTIAL_DRAWING_SETTINGS);
  ASSERT_EQ(f.h.command(), ID_MOVE_PARTIAL_DRAWING);
  EXPECT_EQ(f.prompt(), 827);
  // The click becomes the new origin, a shift of (20,30) from (10,10). The line's ends go to
  // (30,40) and (40,40), and the line owned by drawing 0 stays.
  f.click(30, 40);
  EXPECT_EQ(f.h.host.autoSaves, 1);
  EXPECT_EQ(f.h.command(), 0);
  EXPECT_DOUBLE_EQ(f.doc.m_Subfigs[n].originX, 30);
  EXPECT_DOUBLE_EQ(f.doc.m_Subfigs[n].originY, 40);
  const tagBLINE l = f.LiveLineOf(n);
  EXPECT_NEAR(l.p1.x, 30, 1e-9);
  EXPECT_NEAR(l.p2.x, 40, 1e-9);
  EXPECT_NEAR(l.p2.y, 40, 1e-9);
  const tagBLINE sheet = f.LiveLineOf(0);
  EXPECT_NEAR(sheet.p2.x, 5, 1e-9);
}

TEST(SubfigCommands, MoveWithoutABackupAsksFirst) {
  // Answer 7 leaves origin and line at 10, answer 6 carries the move out to 30. The command ends
  // in both cases.
  for (const int answer : {7, 6}) {
    SubfigFixture f;
    const int n = f.Subfig(50, 10, 10);
    f.LineIn(n, 10, 10, 20, 10);
    // The host reports that no backup was written, which brings up the message box.
    f.h.host.autoSaveWrites = false;
    f.h.host.messageBoxAnswers.push_back(answer);
    f.doc.m_nCurSubfig = n;
    f.cmd(ID_MOVE_PARTIAL_DRAWING);  // from the menu: the write partial drawing
    ASSERT_EQ(f.h.command(), ID_MOVE_PARTIAL_DRAWING);
    f.click(30, 40);
    EXPECT_EQ(f.h.host.messageBoxes.size(), 1u);
    EXPECT_EQ(f.h.command(), 0);
    const double want = answer == 6 ? 30 : 10;
    EXPECT_DOUBLE_EQ(f.doc.m_Subfigs[n].originX, want) << answer;
    EXPECT_NEAR(f.LiveLineOf(n).p1.x, want, 1e-9) << answer;
  }
}

TEST(SubfigCommands, BasePointMoveAndStepBack) {
  SubfigFixture f;
  const int n = f.Subfig(50, 10, 10);
  f.settingsDialogs.push_back([n](SubfigDialogModel& m) {
    m.selected = n;
    EXPECT_FALSE(m.EndWithMove(1));  // 部分図移動 needs entities
    EXPECT_TRUE(m.EndWithMove(2));
  });
  f.cmd(ID_PARTIAL_DRAWING_SETTINGS);
  ASSERT_EQ(f.h.command(), ID_MOVE_PARTIAL_DRAWING_BASE);
  f.click(3, 4);
  // The command keeps running after a click, so the second point simply replaces the first as
  // origin.
  f.click(5, 6);
  EXPECT_DOUBLE_EQ(f.doc.m_Subfigs[n].originX, 5);
  EXPECT_EQ(f.h.command(), ID_MOVE_PARTIAL_DRAWING_BASE);
  f.back();
  EXPECT_EQ(f.h.command(), 0);
  EXPECT_EQ(f.h.host.autoSaves, 0);
}

TEST(SubfigCommands, WriteChoiceAndShowCommands) {
  SubfigFixture f;
  const int n = f.Subfig(20, 0, 0);
  // A hidden partial drawing is chosen on purpose: becoming the write one has to show it and bring
  // its scale of 20 along.
  f.doc.m_Subfigs[n].shown = 0;
  f.s.layers.options.keepWriteLayer = true;
  f.selectAnswer = n;
  f.cmd(ID_SELECT_WRITE_PARTIAL_DRAWING);
  EXPECT_EQ(f.doc.m_nCurSubfig, n);
  EXPECT_EQ(f.doc.m_Subfigs[n].shown, 1);
  EXPECT_DOUBLE_EQ(f.doc.m_dCurScale, 20);
  EXPECT_DOUBLE_EQ(f.doc.m_dDisplayScale, 20);
  // "Write_Scale" 1 keeps the current scale.
  f.s.docSettings.keepScaleOnSubfig = true;
  f.doc.m_dCurScale = 100;
  f.selectAnswer = 0;
  f.cmd(ID_SELECT_WRITE_PARTIAL_DRAWING);
  EXPECT_EQ(f.doc.m_nCurSubfig, 0);
  EXPECT_DOUBLE_EQ(f.doc.m_dCurScale, 100);
  f.s.docSettings.keepScaleOnSubfig = false;
  f.selectAnswer = n;
  f.cmd(ID_SELECT_WRITE_PARTIAL_DRAWING);
  f.cmd(33438);  // invert: the write one stays shown
  EXPECT_EQ(f.doc.m_Subfigs[0].shown, 0);
  EXPECT_EQ(f.doc.m_Subfigs[n].shown, 1);
  // Drawing 0 is hidden by the invert above, so this command has to show it again; the next one
  // hides it while n is the write drawing.
  f.cmd(33440);
  EXPECT_EQ(f.doc.m_Subfigs[0].shown, 1);
  f.cmd(33439);
  EXPECT_EQ(f.doc.m_Subfigs[0].shown, 0);
}

TEST(ScaleAreaCommands, AddStepBackAndRestore) {
  SubfigFixture f;
  f.AddArea();
  ASSERT_EQ(f.doc.m_ScaleAreas.Count(), 1);
  EXPECT_EQ(f.doc.m_ScaleAreas.live, 1);
  const tagSCALEAREA& a = f.doc.m_ScaleAreas[0];
  EXPECT_DOUBLE_EQ(a.scale, 50);
  EXPECT_DOUBLE_EQ(a.outline[2].x, 100);
  EXPECT_DOUBLE_EQ(a.outline[2].y, 50);
  EXPECT_EQ(f.step(), 1);
  f.back();
  // Stepping back only clears the active flag and lowers the live count. The record stays in the
  // list, so a second step back can bring it back.
  EXPECT_EQ(f.doc.m_ScaleAreas[0].active, 0);
  EXPECT_EQ(f.doc.m_ScaleAreas.live, 0);
  f.back();
  EXPECT_EQ(f.doc.m_ScaleAreas[0].active, 1);
  // A second corner on the first is ignored; a cancelled dialog stays in
  // step 2.
  f.click(10, 10);
  f.click(10, 10);
  EXPECT_EQ(f.dialogsRun, 1);
  // No scale answer is queued here, so the dialog counts as cancelled and no record is added.
  f.click(20, 20);
  EXPECT_EQ(f.dialogsRun, 2);
  EXPECT_EQ(f.step(), 2);
  EXPECT_EQ(f.doc.m_ScaleAreas.Count(), 1);
}

TEST(ScaleAreaCommands, MoveResizeAndDeleteByThePoint) {
  SubfigFixture f;
  f.AddArea();
  f.end();
  f.opts.nScaleAreaOp = 1;
  f.cmd(ID_SCALE_AREA);
  EXPECT_EQ(f.h.command(), ID_MOVE_SCALE_AREA);
  f.click(0, 25);  // on the border: not picked
  EXPECT_EQ(f.step(), 1);
  f.click(50, 25);
  EXPECT_EQ(f.step(), 2);
  // Picked at (50,25) and put down at (150,125), the area shifts by (100,100) and now spans
  // (100,100) to (200,150).
  f.click(150, 125);
  EXPECT_DOUBLE_EQ(f.doc.m_ScaleAreas[0].outline[0].x, 100);
  EXPECT_DOUBLE_EQ(f.doc.m_ScaleAreas[0].outline[0].y, 100);
  f.end();
  // Resize by corner 2 (200,150): corner 0 (100,100) stays.
  f.opts.nScaleAreaOp = 2;
  f.cmd(ID_SCALE_AREA);
  EXPECT_EQ(f.h.command(), ID_RESIZE_SCALE_AREA);
  f.click(200, 150);
  EXPECT_EQ(f.step(), 2);
  f.click(300, 120);
  const tagSCALEAREA& a = f.doc.m_ScaleAreas[0];
  EXPECT_DOUBLE_EQ(a.outline[0].x, 100);
  EXPECT_DOUBLE_EQ(a.outline[2].x, 300);
  EXPECT_DOUBLE_EQ(a.outline[2].y, 120);
  // Corners 1 and 3 each share one coordinate with the dragged corner and follow it, which keeps
  // the outline a rectangle: (100,120) and (300,100).
  EXPECT_DOUBLE_EQ(a.outline[1].y, 120);
  EXPECT_DOUBLE_EQ(a.outline[3].x, 300);
  f.end();
  f.opts.nScaleAreaOp = 3;
  f.cmd(ID_SCALE_AREA);
  EXPECT_EQ(f.h.command(), ID_DELETE_SCALE_AREA);
  f.click(100, 110);  // on the border
  EXPECT_EQ(f.doc.m_ScaleAreas[0].active, 1);
  // After the resize the area spans y 100 to 120, so this point lies strictly inside.
  f.click(150, 110);
  EXPECT_EQ(f.doc.m_ScaleAreas[0].active, 0);
  f.back();
  EXPECT_EQ(f.doc.m_ScaleAreas[0].active, 1);
}

TEST(ScaleAreaCommands, TheAreaUnderTheCursorGivesTheScale) {
  SubfigFixture f;
  const int n = f.Subfig(20, 0, 0);
  f.AddArea(n);  // (0,0)-(100,50), bound to n: scale 50 from the dialog
  f.end();
  f.doc.m_ScaleAreas[0].scale = 20;
  f.doc.m_dCurScale = 100;
  f.h.settings.display.bShowScaleAreas = 1;
  // The result tells whether the tracked area changed. Entering takes the area's scale and its
  // partial drawing, and the earlier scale of 100 comes back on leaving.
  EXPECT_TRUE(f.sub.TrackScaleArea({50, 25}));
  EXPECT_DOUBLE_EQ(f.doc.m_dCurScale, 20);
  EXPECT_EQ(f.doc.m_nCurSubfig, n);
  EXPECT_FALSE(f.sub.TrackScaleArea({60, 25}));  // the same area
  EXPECT_TRUE(f.sub.TrackScaleArea({300, 25}));
  EXPECT_DOUBLE_EQ(f.doc.m_dCurScale, 100);
  f.h.settings.display.bShowScaleAreas = 0;
  // With the areas hidden, a point inside one changes nothing, so the scale stays at 100.
  EXPECT_FALSE(f.sub.TrackScaleArea({50, 25}));
  EXPECT_DOUBLE_EQ(f.doc.m_dCurScale, 100);
}

TEST(ScaleAreaCommands, ShowTogglesTheDisplayFlag) {
  SubfigFixture f;
  // The expected values follow from the starting flag, so the test does not depend on its default.
  const int was = f.h.settings.display.bShowScaleAreas;
  f.cmd(32951);
  EXPECT_EQ(f.h.settings.display.bShowScaleAreas, was ? 0 : 1);
  f.cmd(32951);
  EXPECT_EQ(f.h.settings.display.bShowScaleAreas, was);
}

}  // namespace
}  // namespace tv::cmdtest
