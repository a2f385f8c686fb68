// The session as the program builds it: the document, the command engine,
// the snap engine, the selection, the entity drawer and the mode commands
// plugged into each other over one ProgramSettings, driven by a command
// from its clicks to its undo.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cad/annotation/text_layout.h"
#include "cad/commands/context_commands.h"
#include "cad/commands/extend_commands.h"
#include "cad/commands/transform_engine.h"
#include "cad/engine/draw_context.h"
#include "cad/engine/recording_device.h"
#include "cad/model/fig_index.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
#include "cad/session/draw_session.h"

namespace tv {
namespace {

// The engine host of the program, reduced to what a test can observe.
class TestHost : public EngineHost {
 public:
  int viewDraws = 0;
  int depth = 0;
  std::vector<std::string> prompts;
  void SetMessagePaneText(const std::string& t) override { prompts.push_back(t); }
  bool BeginViewDraw() override {
    ++viewDraws;
    ++depth;
    return true;
  }
  void EndViewDraw() override { --depth; }
};

// A view 400 x 400 pixels over world -100..100 with a 5-pixel aperture.
struct TestViewport : SessionViewport {
  double PickRadius() const override { return 1.0; }
  double LongLineLength() const override { return 4.0 * (420.0 + 297.0); }
};

constexpr int kLineCommand = 32799;  // 2点間線
constexpr unsigned kUndoCommand = 57643;  // 元に戻す (Ctrl+Z)
constexpr unsigned kRedoCommand = 57644;  // やり直し (Ctrl+Y)

struct ProgramSession {
  ProgramSettings settings;  // the application's
  TestHost host;
  TestViewport viewport;
  RecordingDevice device{400, 400};
  DrawContext dc;
  SessionConfig config;
  DrawSession s;
  CommandRouter router;

  static SessionConfig ProgramConfig() {
    // As the main window configures its drawing view from the settings.
    SessionConfig c;
    c.background = 0xFFFFFF;
    c.gridColour = 0x808080;
    c.selected = 0xFF00FF;
    c.keyPlanMode = 1;
    c.paperIndex = 3;
    c.penColoursSet = true;
    for (std::size_t i = 0; i < c.penColours.size(); ++i)
      c.penColours[i] = static_cast<std::uint32_t>(i * 0x10);
    c.reverseColours = true;
    return c;
  }

  ProgramSession()
      : config(ProgramConfig()),
        s({host, settings, &config, DrawSession::Wiring::Program, &device, &dc, &viewport}) {
    DcInit(&dc, s.doc.m_LineTypes.data(), 1.0);
    DcPushDC(&dc, &device);
    DcSetDeviceRect(&dc, 0, 0, 400, 400);
    DcSetWorldWindow(&dc, -100, -100, 100, 100);
    tagBPOINT poly[5];
    DcFitWindow(&dc, poly);
    DcPopDC(&dc);
    router.SetTarget(CmdTarget::Document, &s.docCommands);
    router.SetTarget(CmdTarget::Application, &s.appCommands);
  }
  ~ProgramSession() {
    DcFree(&dc);
    DcDestroy(&dc);
  }

  void Click(double x, double y) {
    s.engine.State().clickPoint = {x, y};
    s.engine.DispatchClick(0);
  }
};

TEST(DrawSession, PartsShareTheProgramSettingsAndArePluggedIn) {
  ProgramSession p;
  DrawSession& s = p.s;
  EXPECT_EQ(&s.engine.Settings(), &p.settings);
  EXPECT_EQ(&s.engine.bGroupMode, &p.settings.selection.bGroupMode);
  EXPECT_EQ(&s.engine.bContinuousSelection, &p.settings.selection.bContinuousPick);
  EXPECT_EQ(&s.snapCommands.nAreaMode, &p.settings.selection.nAreaMode);
  EXPECT_EQ(&s.selection.Settings(), &p.settings.selection);
  EXPECT_EQ(&s.doc.PickHost(), &s.selection.lists);
  EXPECT_EQ(&s.doc.Painter(), &s.drawer);
  EXPECT_EQ(s.drawer.ViewDevice(), &p.device);
  EXPECT_EQ(s.drawer.Context(), &p.dc);
  EXPECT_EQ(s.doc.m_nPaper, 3);
  EXPECT_EQ(s.docSettings.colorTable[2], 0x20u);
  EXPECT_EQ(s.engine.snapRadius, 1.0);
  EXPECT_EQ(p.settings.display.crSelected, 0xFF00FFu);
  // The drawer and the pick lists read the program's display state.
  EXPECT_EQ(&s.drawer.Display(), &p.settings.display);
  EXPECT_EQ(&s.selection.lists.Display(), &p.settings.display);

  // A mode command of the application's map changes the one set of
  // settings the engine reads.
  EXPECT_TRUE(p.router.Send(kCmdSingleFigureMode));
  EXPECT_EQ(s.engine.bGroupMode, 0);
  EXPECT_TRUE(p.router.Send(kCmdAreaPartly));
  EXPECT_EQ(p.settings.selection.nAreaMode, 2);
  EXPECT_TRUE(p.router.Send(kCmdAddMode));
  EXPECT_EQ(p.settings.selection.bAddMode, 1);
  // The snap mode goes back into the program's snap state.
  EXPECT_TRUE(p.router.Send(kSnapMidPoint));
  EXPECT_EQ(p.settings.snap.nSnapMode, kSnapMidPoint);
}

// The text layout and the transform engine read the program's text display
// settings: a change of them shows in the next measure and move.
TEST(DrawSession, TextsFollowTheProgramsTextDisplaySettings) {
  ProgramSession p;
  DrawSession& s = p.s;
  tagTEXTFORMAT f;
  f.state = 1;
  f.height = f.width = 5;
  f.spacing = 0.5;
  EXPECT_NEAR(TextMeasureLine(s.doc, f, "AB", false), 5.5, 1e-9);
  p.settings.text.HalveHalfWidthSpacing = 1;
  EXPECT_NEAR(TextMeasureLine(s.doc, f, "AB", false), 5.25, 1e-9);
  EXPECT_FALSE(s.transform->KeepTextsUpright());
  p.settings.text.TextKeepUpright = 1;
  EXPECT_TRUE(s.transform->KeepTextsUpright());
}

// The commands' questions and notes come from the program's string table
// (CP932), the document's own few strings stay.
TEST(DrawSession, DocumentStringsComeFromTheProgramTable) {
  ProgramSession p;
  for (unsigned id : {588u, 734u, 834u, 57345u}) {
    ASSERT_TRUE(res::HasString(id)) << id;
    EXPECT_EQ(p.s.doc.LoadString(id), std::string(res::StringCp932(id))) << id;
  }
  EXPECT_EQ(p.s.doc.LoadString(406), "\x81\x7e\xb8\xde\xd9\xb0\xcc\xdf");
}

// The context menu sets one pick: the extend entry of the context family's
// menu acts on the same figure.
TEST(DrawSession, TheContextPickReachesTheExtendEntries) {
  ProgramSession p;
  tagFIGLINE rec;
  rec.head.state = 1;
  rec.line = {{0, 0}, {10, 0}};
  const int line = p.s.doc.AppendLine(&rec);
  ASSERT_GE(line, 0);
  EXPECT_FALSE(p.s.extendCommands->BeginExtendPicked());
  p.s.contextCommands->SetContextPick(FIG_LINE, line, {5, 0});
  EXPECT_TRUE(p.s.extendCommands->BeginExtendPicked());
  EXPECT_EQ(p.s.engine.nCommand, ID_EXTEND_PICKED);
}

void ALineCommandFromItsClicksToItsUndo(int indexedFrom) {
  ProgramSession p;
  FigSpatialIndex::Of(p.s.doc).SetMinCount(indexedFrom);
  DrawSession& s = p.s;
  // An existing line whose end the first click snaps to.
  const tagBLINE existing{{10, 10}, {50, 10}};
  const int first = s.doc.AppendLineGeom(&existing, 0);
  ASSERT_EQ(first, 0);

  // The line command's step routine: two snapped points, then the line
  // appended as one undo step and drawn through the document's painter.
  std::vector<tagBPOINT> points;
  s.engine.Steps().Set(StepId::TwoPointLine, [&](CommandEngine& e, int event) {
    if (event != kEventPoint) return;
    tagBPOINT pt;
    s.snap.GetSnappedPoint(&pt, e.State().clickPoint);
    points.push_back(pt);
    if (points.size() < 2) return;
    CDrawDoc& d = e.Doc();
    const tagBLINE l{points[0], points[1]};
    const int index = d.AppendLineGeom(&l, 0);
    d.RecordLineChange(UNDO_ADDED, index);
    d.Painter().BeginViewDraw(d);
    d.Painter().DrawEntityAt(d, FIG_LINE, index, true);
    d.Painter().EndViewDraw(d);
    points.clear();
  });
  const res::CommandInfo* info = res::FindCommand(kLineCommand);
  ASSERT_NE(info, nullptr);
  s.engine.BeginCommand(kLineCommand, static_cast<int>(info->family));
  s.engine.SetCommandPrompt(-1, 0, 0, 4, 0);  // a point drag mode: clicks take the point path
  ASSERT_EQ(s.engine.nCommand, kLineCommand);

  p.device.calls.clear();
  p.Click(50.4, 10.3);  // snaps to the existing line's end
  p.Click(50, 60);
  ASSERT_EQ(s.doc.m_Lines.Count(), 2);
  const tagFIGLINE& made = s.doc.m_Lines[1];
  EXPECT_EQ(made.line.p1.x, 50);
  EXPECT_EQ(made.line.p1.y, 10);
  EXPECT_EQ(made.line.p2.x, 50);
  EXPECT_EQ(made.line.p2.y, 60);
  EXPECT_EQ(made.head.state, 1);
  EXPECT_EQ(s.doc.UndoStepCounter(), 1);
  ASSERT_EQ(s.doc.UndoLog().size(), 1u);
  EXPECT_EQ(s.doc.UndoLog()[0].op, UNDO_ADDED);
  // Drawn into the view's device by the entity drawer.
  EXPECT_FALSE(p.device.Of(DevOp::Line).empty());
  EXPECT_EQ(p.host.depth, 0);

  // The command ends; the undo command through the router takes the line
  // back out and erases it in the background colour.
  s.engine.OnCommandEnd();
  EXPECT_EQ(s.engine.nCommand, 0);
  p.device.calls.clear();
  EXPECT_TRUE(p.router.Send(kUndoCommand));
  EXPECT_EQ(s.doc.m_Lines[1].head.state, -1);
  EXPECT_EQ(s.doc.m_Lines[0].head.state, 1);
  EXPECT_EQ(s.doc.UndoStepCounter(), 0);
  const std::vector<DevCall> erased = p.device.Of(DevOp::Line);
  ASSERT_FALSE(erased.empty());
  EXPECT_TRUE(std::any_of(erased.begin(), erased.end(), [&](const DevCall& c) {
    return c.pen.color == p.settings.display.crErase;
  }));
  // The existing line it touched is drawn again after the erase, in its
  // own colour: the erase leaves it no gap.
  EXPECT_NE(erased.back().pen.color, p.settings.display.crErase);
  // Redo, as the program routes it, brings the line back and draws it.
  p.device.calls.clear();
  EXPECT_TRUE(p.router.Query(kRedoCommand).enabled);
  EXPECT_TRUE(p.router.Send(kRedoCommand));
  EXPECT_EQ(s.doc.m_Lines[1].head.state, 1);
  EXPECT_EQ(s.doc.UndoStepCounter(), 1);
  EXPECT_FALSE(p.device.Of(DevOp::Line).empty());
  EXPECT_FALSE(p.router.Query(kRedoCommand).enabled);
}

// Once as a small drawing is handled, once with the spatial index's grid
// answering for every store (what a large drawing does): the redraw after
// the erase finds the touched line either way.
TEST(DrawSession, ALineCommandFromItsClicksToItsUndo) {
  for (const int indexedFrom : {kFigIndexMinCount, 1}) {
    SCOPED_TRACE(indexedFrom);
    ALineCommandFromItsClicksToItsUndo(indexedFrom);
  }
}

TEST(DrawSession, OffsetModeWithoutADialogKeepsTheOffsetTypedLast) {
  ProgramSession p;
  DrawSession& s = p.s;
  tagBPOINT base{};
  s.snap.GetSnappedPoint(&base, {20, 20});
  s.snap.modes.OffsetDx = 5;
  s.snap.modes.OffsetDy = -2;

  // A dialog that answers OK: its offset applies and is kept.
  double presetX = 0, presetY = 0;
  s.runOffsetDialog = [&](const tagBPOINT&, double* dx, double* dy) {
    presetX = *dx;
    presetY = *dy;
    *dx = 3;
    *dy = 4;
    return 1;
  };
  s.snap.modes.nOffsetMode = 1;
  tagBPOINT out{};
  s.snap.GetSnappedPoint(&out, {20, 20});
  EXPECT_EQ(presetX, 5);
  EXPECT_EQ(presetY, -2);
  EXPECT_EQ(s.snap.modes.OffsetDx, 3);
  EXPECT_EQ(s.snap.modes.OffsetDy, 4);
  EXPECT_GT(out.x, base.x);
  EXPECT_GT(out.y, base.y);
  EXPECT_EQ(s.snap.modes.nOffsetMode, 0);

  // No dialog: the point stays and so does the offset typed last.
  s.runOffsetDialog = nullptr;
  s.snap.modes.nOffsetMode = -1;
  s.snap.GetSnappedPoint(&out, {20, 20});
  EXPECT_EQ(s.snap.modes.OffsetDx, 3);
  EXPECT_EQ(s.snap.modes.OffsetDy, 4);
  EXPECT_EQ(out.x, base.x);
  EXPECT_EQ(out.y, base.y);
  EXPECT_EQ(s.snap.modes.nOffsetMode, -1);

  // A dialog's Cancel clears it.
  s.runOffsetDialog = [](const tagBPOINT&, double*, double*) { return 2; };
  s.snap.GetSnappedPoint(&out, {20, 20});
  EXPECT_EQ(s.snap.modes.OffsetDx, 0);
  EXPECT_EQ(s.snap.modes.OffsetDy, 0);
  EXPECT_EQ(out.x, base.x);
  EXPECT_EQ(out.y, base.y);
  s.snap.modes.nOffsetMode = 0;
}

}  // namespace
}  // namespace tv
