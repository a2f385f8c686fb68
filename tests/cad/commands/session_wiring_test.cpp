// The line commands as the program wires them: the session registers them
// with the program's wiring, so the router reaches their handlers by id and
// the engine their step routines.

#include <gtest/gtest.h>

#include "cad/commands/line_commands.h"
#include "cad/commands/line_options.h"
#include "cad/engine/command_engine.h"
#include "cad/res/command_router.h"
#include "cad/session/draw_session.h"

namespace tv {
namespace {

TEST(LineCommandWiring, EveryLineCommandHasItsHandlerInTheProgramsDocumentMap) {
  ProgramSettings settings;
  EngineHost host;
  DrawSession s({host, settings});
  for (int id : LineCommands::CommandIds())
    EXPECT_TRUE(s.docCommands.Covers(static_cast<unsigned>(id))) << id;

  CommandRouter router;
  router.SetTarget(CmdTarget::Document, &s.docCommands);
  ASSERT_TRUE(router.Send(ID_TWO_POINT_LINE));
  EXPECT_EQ(s.engine.nCommand, ID_TWO_POINT_LINE);
  EXPECT_EQ(s.engine.State().promptId, 403);
  for (const tagBPOINT& p : {tagBPOINT{100, 100}, tagBPOINT{200, 150}}) {
    s.engine.State().clickPoint = p;
    s.engine.State().dragCurrentPoint = p;
    s.engine.DispatchClick(0);
  }
  ASSERT_EQ(s.doc.m_Lines.Count(), 1);
  EXPECT_EQ(s.doc.m_Lines[0].line.p2.x, 200);
  EXPECT_EQ(s.doc.UndoStepCounter(), 1);
}

// Undo and redo redraw into the view's backing store; the view must be
// told to show it, or the taken-back line stays on screen until the mouse
// moves.
TEST(LineCommandWiring, UndoAndRedoShowTheirRedrawAtOnce) {
  struct CountingHost : EngineHost {
    int flushes = 0;
    void FlushView() override { ++flushes; }
  } host;
  ProgramSettings settings;
  DrawSession s({host, settings});
  CommandRouter router;
  router.SetTarget(CmdTarget::Document, &s.docCommands);
  ASSERT_TRUE(router.Send(ID_TWO_POINT_LINE));
  for (const tagBPOINT& p : {tagBPOINT{100, 100}, tagBPOINT{200, 150}}) {
    s.engine.State().clickPoint = p;
    s.engine.State().dragCurrentPoint = p;
    s.engine.DispatchClick(0);
  }
  ASSERT_EQ(s.doc.m_Lines.Count(), 1);
  for (unsigned id : {unsigned(ID_EDIT_UNDO), unsigned(ID_EDIT_REDO)}) {
    const int before = host.flushes;
    ASSERT_TRUE(router.Send(id));
    EXPECT_GT(host.flushes, before) << id;
  }
}

TEST(LineCommandWiring, HeadlessSessionsLeaveTheMapToTheirHost) {
  ProgramSettings settings;
  EngineHost host;
  DrawSession s({host, settings, nullptr, DrawSession::Wiring::Headless});
  EXPECT_FALSE(s.docCommands.Covers(ID_TWO_POINT_LINE));
}

}  // namespace
}  // namespace tv
