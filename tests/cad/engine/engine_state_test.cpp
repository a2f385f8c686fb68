// Command engine: begin, end, reset, suspend, interrupt, automatic backup,
// prompts and cursors, the trace twins and the engine's own handlers.

#include <gtest/gtest.h>

#include <algorithm>

#include "cad/res/res.h"
#include "tests/cad/engine/harness/engine_harness.h"

namespace tv {
namespace {

using harness::EngineHarness;

// Searches the steps the harness recorded for one with this id and event. Neither position nor
// number of calls matters, so it cannot show that a step ran just once.
bool Called(const EngineHarness& h, StepId id, int event) {
  return std::any_of(h.calls.begin(), h.calls.end(),
                     [&](const StepCall& c) { return c.step == id && c.event == event; });
}

TEST(CommandEngine, StartsIdleWithAllKindsPickable) {
  EngineHarness h;
  EXPECT_EQ(h.command(), 0);
  // An idle engine stands at step 1, not 0, which is also where each new command starts.
  EXPECT_EQ(h.step(), 1);
  EXPECT_EQ(h.dragMode(), 0);
  // Active with a non-zero mask means the filter is in force and lets the kinds in the mask
  // through.
  EXPECT_EQ(h.engine.pickFilter.active, 1);
  EXPECT_EQ(h.engine.pickFilter.mask, 258300);
  EXPECT_EQ(h.engine.pickFilter.nonZero, 1);
}

TEST(CommandEngine, BeginFromIdleEndsWithoutCommitAndDropsIdlePicks) {
  EngineHarness h;
  h.picks.picked.push_back({FIG_LINE, 0});
  // Emptied so that the 0 searched for below can only come from the begin itself.
  h.host.warnings.clear();
  ASSERT_TRUE(h.engine.BeginCommand(32799, 32821));
  EXPECT_TRUE(h.pickList().empty());
  // Idle is command 0, so there is no former command to remember.
  EXPECT_EQ(h.engine.nLastCommand, 0);
  EXPECT_EQ(h.command(), 32799);
  EXPECT_EQ(h.family(), 32821);
  EXPECT_EQ(h.step(), 1);
  EXPECT_EQ(h.engine.State().lastCreated, -1);
  EXPECT_FALSE(h.engine.State().canUndo);
  // The status-bar warning was cleared.
  EXPECT_NE(std::find(h.host.warnings.begin(), h.host.warnings.end(), 0), h.host.warnings.end());
}

TEST(CommandEngine, BeginWhileRunningRemembersAndCommitsTheOldCommand) {
  EngineHarness h;
  h.engine.BeginCommand(32800, 32821);  // continuous line
  // A step beyond the first stands for input under way, and the new command has to start again at
  // step 1.
  h.engine.State().step = 3;
  h.engine.BeginCommand(32812, 32822);
  EXPECT_EQ(h.engine.nLastCommand, 32800);
  // Ending the continuous line completes its pending input.
  EXPECT_TRUE(Called(h, StepId::ContinuousLine, kEventExecute));
  EXPECT_EQ(h.command(), 32812);
  EXPECT_EQ(h.step(), 1);
  // The same id again is not stored as the last command.
  h.engine.nLastCommand = 0;
  h.engine.BeginCommand(32812, 32822);
  EXPECT_EQ(h.engine.nLastCommand, 0);
}

TEST(CommandEngine, BeginFromSelectingKeepsThePicks) {
  EngineHarness h;
  h.picks.picked.push_back({FIG_CIRCLE, 2});
  // Picks made in the selecting state are meant for the command that follows, unlike the idle
  // picks in the test above, which the begin drops.
  h.engine.nCommand = kCmdSelecting;
  h.engine.BeginCommand(32887, 0);
  EXPECT_EQ(h.pickList().size(), 1u);
}

TEST(CommandEngine, RefusedWhileCommandsAreDisabled) {
  EngineHarness h;
  h.engine.bCommandsEnabled = false;
  // The refusal comes back as false, and the running command stays what it was.
  EXPECT_FALSE(h.engine.BeginCommand(32799, 32821));
  EXPECT_EQ(h.command(), 0);
}

TEST(CommandEngine, BeginClearsPasteModeExceptForPaste) {
  EngineHarness h;
  h.engine.bPasteMode = true;
  // Paste must come first: its begin leaves the mode on, and the line command after it is what
  // switches it off.
  h.engine.BeginCommand(32976, 0);
  EXPECT_TRUE(h.engine.bPasteMode);
  h.engine.BeginCommand(32799, 32821);
  EXPECT_FALSE(h.engine.bPasteMode);
}

TEST(CommandEngine, UndoMarkIsTheStepCounterAtBegin) {
  EngineHarness h;
  int counter = 7;
  h.engine.Hooks().undoStepCounter = [&] { return counter; };
  h.engine.BeginCommand(32799, 32821);
  // The mark holds the counter at the start of the command, so steps up to 7 belong to earlier
  // work and cannot be undone from inside it.
  EXPECT_EQ(h.engine.State().undoMark, 7);
  h.engine.ResetCommand(false);
  // Back in idle the mark is 0 and the whole log counts again: 7 steps above 0 can be undone,
  // while a counter of 0 leaves nothing.
  EXPECT_EQ(h.engine.State().undoMark, 0);
  EXPECT_TRUE(h.engine.State().canUndo);
  counter = 0;
  h.engine.ResetCommand(false);
  EXPECT_FALSE(h.engine.State().canUndo);
}

TEST(CommandEngine, BeginLeavesSplitDisplay) {
  EngineHarness h;
  h.host.splitDisplay = true;
  h.engine.BeginCommand(32799, 32821);
  EXPECT_FALSE(h.host.splitDisplay);
}

TEST(CommandEngine, AutomaticBackupByInterval) {
  struct Case {
    double minutes, seconds;
    bool enabled;
    int command;
    int saves;
    // Kept apart from the number of saves because a clock that was set back moves the time without
    // writing a backup.
    bool lastSaveMoves;
  } cases[] = {
      {10, 0, true, 32799, 1, true},  // 10:00 after the last backup
      {9, 59, true, 32799, 0, false},  // 9:59 is not yet
      {9, 59.6, true, 32799, 1, true},  // rounded half a second up to 10:00
      {25, 0, true, 32799, 1, true},     {10, 0, false, 32799, 0, false},  // switched off
      {0, 0, false, 32981, 1, true},  // paper and scale always back up
      {0, 0, false, 33190, 1, true},  // clean-up always backs up
      {-5, 0, true, 32799, 0, true},  // clock set back: restart from now
      {-0, -0.2, true, 32799, 0, false},  // less than a minute back counts as 0
  };
  for (const Case& c : cases) {
    EngineHarness h;
    h.engine.autoSave.enabled = c.enabled;
    h.engine.autoSave.intervalMinutes = 10;
    // The harness clock is read once as the reference; each case then moves it by its own minutes
    // and seconds. For example, 9 min 59.6 s is 599.6 s, rounded to 600, which reaches the
    // interval of 10 minutes.
    const double t0 = h.host.now;
    h.engine.autoSave.lastSave = t0;
    h.host.AdvanceClock(c.minutes, c.seconds);
    h.engine.BeginCommand(c.command, 0);
    SCOPED_TRACE(::testing::Message() << c.minutes << ":" << c.seconds << " cmd " << c.command);
    EXPECT_EQ(h.host.autoSaves, c.saves);
    if (c.lastSaveMoves) EXPECT_DOUBLE_EQ(h.engine.autoSave.lastSave, h.host.now);
    else EXPECT_DOUBLE_EQ(h.engine.autoSave.lastSave, t0);
  }
}

TEST(CommandEngine, BackupThatFailsKeepsTheTime) {
  EngineHarness h;
  h.engine.autoSave = {true, 10, h.host.now};
  h.host.autoSaveWrites = false;
  h.host.AdvanceClock(11);
  h.engine.BeginCommand(32799, 32821);
  // The backup was tried, but its time moves only after a successful write, so 11 minutes still
  // count as elapsed and the backup stays due.
  EXPECT_EQ(h.host.autoSaves, 1);
  EXPECT_LT(h.engine.autoSave.lastSave, h.host.now);
}

TEST(CommandEngine, SelectionCommandKeepsIdlePicksAndSkipsTheBackup) {
  EngineHarness h;
  h.engine.autoSave = {true, 10, h.host.now};
  // 30 minutes against an interval of 10 make a backup overdue, so the count of 0 below shows that
  // this way of beginning skips it.
  h.host.AdvanceClock(30);
  h.picks.picked.push_back({FIG_LINE, 4});
  ASSERT_TRUE(h.engine.BeginSelectionCommand(32894, 32910, 0));
  EXPECT_EQ(h.pickList().size(), 1u);
  EXPECT_TRUE(h.engine.State().selectionHeld);
  EXPECT_EQ(h.host.autoSaves, 0);
  // Skipping the backup must not leave the switch off for the commands that follow.
  EXPECT_TRUE(h.engine.autoSave.enabled);
  EXPECT_FALSE(h.engine.bCopyMode);
  EXPECT_EQ(h.command(), 32894);
}

TEST(CommandEngine, SelectionCommandAfterMoveAtStepThreeDropsThePicks) {
  EngineHarness h;
  h.engine.BeginSelectionCommand(32894, 32910, 0);
  // Step 3 means the move has got past its selection, so the picks belong to work already under
  // way and the next selection command does not inherit them.
  h.engine.State().step = 3;
  h.picks.picked.push_back({FIG_LINE, 4});
  h.engine.BeginSelectionCommand(32895, 32919, 7);
  EXPECT_TRUE(h.pickList().empty());
  // 32895 switches copy mode on, where 32894 in the test above left it off; the third argument is
  // stored as the command to resume.
  EXPECT_TRUE(h.engine.bCopyMode);
  EXPECT_EQ(h.engine.nResumeCommand, 7);
}

TEST(CommandEngine, SelectionCommandAfterMoveAtStepOneKeepsPicksButNotTheHeldFlag) {
  EngineHarness h;
  h.engine.BeginSelectionCommand(32894, 32910, 0);
  h.picks.picked.push_back({FIG_LINE, 4});
  // The first command is still at step 1, so its picks pass on to the second. The held flag is not
  // set for them, unlike after a begin from idle.
  h.engine.BeginSelectionCommand(32895, 32919, 0);
  EXPECT_EQ(h.pickList().size(), 1u);
  EXPECT_FALSE(h.engine.State().selectionHeld);
}

TEST(CommandEngine, PromptShowsCounterAndTotal) {
  EngineHarness h;
  h.engine.BeginCommand(32799, 32821);
  // The arguments are prompt id, count, total, drag mode and the flag that allows ending the
  // selection. A total of 0 leaves out the part after the slash, as the next call shows.
  h.engine.SetCommandPrompt(57345, 2, 5, 5, 1);
  EXPECT_EQ(h.promptId(), 57345);
  EXPECT_EQ(h.host.messagePane, h.engine.Hooks().promptText(0) + " (2/5)");
  h.engine.SetCommandPrompt(57345, 3, 0, 5, 1);
  EXPECT_EQ(h.host.messagePane, h.engine.Hooks().promptText(0) + " (3)");
  // id < 0 keeps the prompt but still sets the drag mode.
  h.engine.SetCommandPrompt(-1, 9, 9, 14, 0);
  // The count 9 was ignored together with the negative id, so 3 from the call before remains.
  EXPECT_EQ(h.engine.State().promptCount, 3);
  EXPECT_EQ(h.dragMode(), 14);
  EXPECT_EQ(h.engine.State().cmdDragMode, 14);
  // The last argument 0 disables ending the selection. Drag mode 14 also switches the pick filter
  // off and sends coordinate mode -1 to the host.
  EXPECT_FALSE(h.engine.OnUpdateEndSelection());
  EXPECT_EQ(h.engine.pickFilter.active, 0);
  EXPECT_EQ(h.host.coordinateModes.back(), -1);
}

TEST(CommandEngine, IdlePromptClearsTheCounter) {
  EngineHarness h;
  h.engine.SetCommandPrompt(57345, 4, 5, 0, 0);
  // Prompt 0 resets the count, so the suffix (4/5) set by the line above must not appear in the
  // pane.
  h.engine.ShowPrompt(0);
  EXPECT_EQ(h.engine.State().promptCount, 0);
  EXPECT_EQ(h.host.messagePane, h.engine.Hooks().promptText(0));
  // The text is compared byte by byte. The literal is split before F1 because a hex escape takes
  // as many hex digits as follow: joined up, F1 would become part of the escape before it.
  EXPECT_EQ(h.host.messagePane,
            "\x83\x52\x83\x7d\x83\x93\x83\x68\x82\xf0\x91\x49\x91\xf0\x81\x41\x81\x6d"
            "F1"
            "\x81\x6e\x83\x77\x83\x8b\x83\x76\x95\x5c\x8e\xa6");
}

TEST(CommandEngine, DragCursorByModeAndFlags) {
  // The cases fix an order of precedence. Mode 0 gives the arrow whatever the flags say; modes 1
  // and 3 give 131 even with the delete flag or another aperture. In mode 5 the delete flag beats
  // the measure flag (139 over 172), and without either the aperture decides: 5, 6 and 7 give 134,
  // 135 and 136.
  struct Case {
    int mode;
    bool del, measure;
    int aperture;
    int cursor;
  } cases[] = {
      {0, true, true, 5, kCursorArrow}, {1, true, false, 5, 131},  {3, false, false, 6, 131},
      {5, true, true, 5, 139},          {5, false, true, 5, 172},  {31, false, false, 5, 152},
      {49, false, false, 5, 137},       {5, false, false, 5, 134}, {5, false, false, 6, 135},
      {5, false, false, 7, 136},
  };
  for (const Case& c : cases) {
    EngineHarness h;
    h.engine.State().deleteCursor = c.del;
    h.engine.State().measureCursor = c.measure;
    h.engine.nSnapAperture = c.aperture;
    h.engine.SetDragCursor(c.mode);
    EXPECT_EQ(h.engine.State().cursor, c.cursor) << "mode " << c.mode;
    // Choosing the cursor also stores the drag mode, so the two cannot drift apart.
    EXPECT_EQ(h.dragMode(), c.mode);
  }
  // Any other aperture keeps the cursor.
  EngineHarness h;
  // Any cursor that mode 5 would not choose by itself will do as a start value; aperture 9 has no
  // cursor of its own.
  h.engine.State().cursor = 152;
  h.engine.nSnapAperture = 9;
  h.engine.SetDragCursor(5);
  EXPECT_EQ(h.engine.State().cursor, 152);
}

TEST(CommandEngine, DragModeTwentySevenClearsTheWorkValue) {
  EngineHarness h;
  h.engine.State().stepWork = 4.5;
  h.engine.SetDragMode(27, 1);
  EXPECT_EQ(h.engine.State().stepWork, 0.0);
  // The second argument 1 allows ending the selection, the opposite of the 0 in the prompt test.
  EXPECT_TRUE(h.engine.OnUpdateEndSelection());
}

TEST(CommandEngine, PickFilterSetAndCleared) {
  EngineHarness h;
  // A mask of 0 still turns the filter on. That it is empty is recorded in nonZero, so active
  // alone does not tell whether anything can be picked.
  h.engine.SetPickKindMask(0);
  EXPECT_EQ(h.engine.pickFilter.active, 1);
  EXPECT_EQ(h.engine.pickFilter.nonZero, 0);
  h.engine.State().deleteCursor = true;
  h.engine.State().dragInputState = 27;
  h.engine.nExternalTransformPhase = 3;
  // With false the delete cursor survives; with true the input states of the command go as well.
  h.engine.ClearPickFilter(false);
  EXPECT_TRUE(h.engine.State().deleteCursor);
  h.engine.ClearPickFilter(true);
  EXPECT_EQ(h.engine.pickFilter.active, 0);
  EXPECT_FALSE(h.engine.State().deleteCursor);
  EXPECT_EQ(h.engine.State().dragInputState, 0);
  // The area selection goes back to 1, its starting state, while the drag input and the transform
  // phase go back to 0.
  EXPECT_EQ(h.engine.State().areaSelectionState, 1);
  EXPECT_EQ(h.engine.nExternalTransformPhase, 0);
}

TEST(CommandEngine, EndWithoutAViewDoesNothing) {
  EngineHarness h;
  h.engine.BeginCommand(32799, 32821);
  h.picks.picked.push_back({FIG_LINE, 1});
  // Taken away after the begin, which leaves a running command with a pick. The end has to return
  // before it drops anything.
  h.host.hasView = false;
  h.engine.EndCommand(true);
  EXPECT_EQ(h.pickList().size(), 1u);
}

TEST(CommandEngine, EndCommandClearsCommandState) {
  EngineHarness h;
  h.engine.BeginCommand(33211, 32821);  // broken line
  // Leftovers of several kinds are set up by hand, so that one end has to clear them all: a
  // temporary line, the paste mode and a check mark.
  h.doc.m_TempLines.push_back({});
  h.engine.bPasteMode = true;
  h.engine.bCheck1326 = true;
  int textFreed = 0, snapsCleared = 0;
  h.engine.Hooks().textFreePending = [&] { ++textFreed; };
  h.engine.Hooks().clearPendingSnap = [&] { ++snapsCleared; };
  h.engine.EndCommand(true);
  // Like the continuous line, the broken line gets its execute event on the way out, which
  // finishes its pending input.
  EXPECT_TRUE(Called(h, StepId::BrokenLine, kEventExecute));
  EXPECT_TRUE(h.doc.m_TempLines.empty());
  EXPECT_FALSE(h.engine.bPasteMode);
  EXPECT_FALSE(h.engine.bCheck1326);
  EXPECT_EQ(textFreed, 1);
  EXPECT_EQ(snapsCleared, 1);
  // Each begin of drawing on the view was matched by an end, so the depth is back at 0.
  EXPECT_EQ(h.host.viewDrawDepth, 0);
}

TEST(CommandEngine, EndCommandOfNestedViewOperationReturnsToTheCommand) {
  EngineHarness h;
  h.engine.BeginCommand(32812, 32822);
  h.engine.SetCommandPrompt(57345, 1, 2, 5, 0);
  h.engine.State().step = 2;
  // Suspending saves the running command; the two lines after it then act as a view drag that
  // takes over command and drag mode.
  h.engine.SuspendCommand(true);
  h.engine.nCommand = kCmdViewDrag;
  h.engine.SetDragMode(2, 0);
  // Ending the nested operation releases the mouse capture and brings back command 32812, its step
  // 2 and its drag mode 5 instead of going idle.
  h.engine.EndCommand(false);
  EXPECT_EQ(h.host.captureReleases, 1);
  EXPECT_EQ(h.command(), 32812);
  EXPECT_EQ(h.step(), 2);
  EXPECT_EQ(h.dragMode(), 5);
  // The restored cursor also has to reach the host, or the pointer would keep the shape of the
  // view drag until the next change.
  EXPECT_EQ(h.host.cursorsSet.back(), h.engine.State().cursor);
}

TEST(CommandEngine, EndOfExternalTransformAndLinkDisplay) {
  EngineHarness h;
  int cleared = 0;
  h.engine.Hooks().clearExternalTransform = [&] { ++cleared; };
  h.engine.BeginCommand(33191, 32875);
  // Any value but -1 will do: the end must write -1, the mark for no parameter.
  h.engine.extTransformParams[3] = 8;
  h.engine.EndCommand(true);
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(h.engine.extTransformParams[3], -1);
  h.engine.BeginCommand(33501, 0);
  h.engine.bLinkMode = true;
  h.engine.EndCommand(true);
  EXPECT_FALSE(h.engine.bLinkMode);
  // One refresh in total: leaving the link display asks for it, and the end of the transform
  // before it did not.
  EXPECT_EQ(h.host.refreshes, 1);
}

TEST(CommandEngine, StretchEndClearsItsMarks) {
  EngineHarness h;
  int cleared = 0;
  h.engine.Hooks().clearStretchMarks = [&] { ++cleared; };
  // The hook belongs to the end of this command; it runs once, and the begin does not add a call.
  h.engine.BeginCommand(32908, 32875);
  h.engine.EndCommand(true);
  EXPECT_EQ(cleared, 1);
}

TEST(CommandEngine, SuspendWithNothingRememberedResetsToIdle) {
  EngineHarness h;
  h.engine.BeginCommand(32799, 32821);
  h.host.optionBars.clear();
  // With no command remembered, the suspend has nothing to return to later and becomes a full
  // reset: command 0, the idle bar 486, a tree reset and the idle prompt.
  h.engine.nResumeCommand = 0;
  h.engine.SuspendCommand(false);
  EXPECT_EQ(h.command(), 0);
  ASSERT_FALSE(h.host.optionBars.empty());
  EXPECT_EQ(h.host.optionBars.back(), 486);
  EXPECT_EQ(h.host.treeResets, 1);
  EXPECT_EQ(h.host.messagePane, h.engine.Hooks().promptText(0));
}

TEST(CommandEngine, IdleBarSuppressedWhenSwitchedOff) {
  EngineHarness h;
  // The switch wins over the argument: the reset asks for the idle bar with true and still shows
  // none.
  h.engine.bShowIdleBar = false;
  h.host.optionBars.clear();
  h.engine.ResetCommand(true);
  EXPECT_TRUE(h.host.optionBars.empty());
}

TEST(CommandEngine, IdleBarCarriesTheTitle) {
  EngineHarness h;
  h.engine.Hooks().summaryTitle = [] { return std::string("plan"); };
  h.engine.ResetCommand(true);
  EXPECT_EQ(h.host.optionBars.back(), 486);
  EXPECT_EQ(h.host.lastOptionBarText, "plan");
  // The title goes with the idle bar alone. Another bar has to clear the text, or the drawing's
  // title would stay on it.
  h.engine.ShowOptionBar(600, 1, 2);
  EXPECT_EQ(h.host.lastOptionBarText, "");
}

TEST(CommandEngine, InterruptDeleteWhenIdleEndsNothing) {
  EngineHarness h;
  h.picks.picked.push_back({FIG_LINE, 1});
  // Taken just before the call, so that an end of command, which draws on the view, would show as
  // a difference. The pick must stay, as the interrupting command works on it.
  const int draws = h.host.viewDraws;
  h.engine.InterruptCommand(true, 32887);
  EXPECT_EQ(h.host.viewDraws, draws);
  EXPECT_EQ(h.pickList().size(), 1u);
}

TEST(CommandEngine, InterruptAndRestartTheRememberedCommand) {
  EngineHarness h;
  h.engine.BeginCommand(32799, 32821);
  // The call comes in pairs: true stores the running command and goes idle, false after the
  // interrupting work starts the stored one again.
  h.engine.InterruptCommand(true, 32889);
  EXPECT_EQ(h.engine.nResumeCommand, 32799);
  EXPECT_EQ(h.command(), 0);
  EXPECT_TRUE(h.engine.bShowIdleBar);
  h.engine.BeginCommand(32889, 0);
  h.engine.nResumeCommand = 32799;  // a one-shot handler keeps the remembered command
  h.engine.InterruptCommand(false, 32889);
  // The restart goes through the host as a sent command, not by a direct begin, so the command's
  // usual handler runs and it starts at step 1.
  EXPECT_EQ(h.host.sent, std::vector<int>{32799});
  EXPECT_EQ(h.command(), 32799);
  EXPECT_EQ(h.step(), 1);
}

TEST(CommandEngine, InterruptWithoutRememberedCommandEnds) {
  EngineHarness h;
  h.engine.BeginCommand(32889, 0);
  h.engine.InterruptCommand(false, 32889);
  // Nothing was stored, so the closing call sends nothing and just ends the interrupting command.
  EXPECT_TRUE(h.host.sent.empty());
  EXPECT_EQ(h.command(), 0);
}

TEST(CommandEngine, ResumeOrEnd) {
  EngineHarness h;
  h.engine.BeginCommand(32928, 0);
  h.engine.nResumeCommand = 32799;
  // An unusual step, so that a restart, which would set it to 1, can be told from a mere change of
  // the command id.
  h.engine.State().step = 4;
  h.engine.ResumeOrEndCommand();
  EXPECT_EQ(h.command(), 32799);
  EXPECT_EQ(h.step(), 4);  // nothing else changes
  // Now the remembered id is the one already running, so there is nothing to go back to and the
  // call ends the command.
  h.engine.nResumeCommand = 32799;
  h.host.optionBars.clear();
  h.engine.ResumeOrEndCommand();
  EXPECT_EQ(h.command(), 0);
  EXPECT_TRUE(h.host.optionBars.empty());  // reset without the idle bar
}

TEST(CommandEngine, CommandEndHandler) {
  EngineHarness h;
  h.engine.BeginCommand(32799, 32821);
  // A state of 1 stands for a running macro, which has to be ended together with the command.
  h.host.macroState = 1;
  h.cmd(32830);
  EXPECT_EQ(h.host.macroEnds, 1);
  EXPECT_EQ(h.command(), 0);
  EXPECT_EQ(h.host.optionBars.back(), 486);
  // Idle with picks: they are dropped and the filter is back to all kinds.
  h.picks.picked.push_back({FIG_LINE, 0});
  // A narrow mask is set first, so that finding 258300 afterwards proves the filter was reset.
  h.engine.SetPickKindMask(4);
  h.cmd(32830);
  EXPECT_TRUE(h.pickList().empty());
  EXPECT_EQ(h.engine.pickFilter.mask, 258300);
  // Still 1 from the first call: ending while idle does not end a macro again.
  EXPECT_EQ(h.host.macroEnds, 1);
}

TEST(CommandEngine, TraceTwins) {
  struct Case {
    // A drawing command and its tracing twin replace each other by the state of the trace mode.
    // Several commands can share one twin, so the way back may lead elsewhere: 32831 and 32835
    // both go to 32933, which returns to 32832. A twin with tracing on, or a command without a
    // twin, stays as it is.
    int running;
    bool traceOn;
    int sent;  // 0: nothing
    int hatch, hole, pattern;
  } cases[] = {
      {32806, true, 32932, 0, 0, 0},  {32806, false, 0, 0, 0, 0},
      {32831, true, 32933, 1, 0, 0},  {32835, true, 32933, 1, 0, 0},
      {32928, true, 32946, 0, 0, 0},  {32936, true, 32949, 0, 1, 0},
      {32938, true, 32949, 0, 1, 0},  {33460, true, 33463, 0, 0, 1},
      {33462, true, 33463, 0, 0, 1},  {33465, true, 33467, 0, 0, 0},
      {33466, true, 33467, 0, 0, 0},  {32932, false, 32806, 0, 0, 0},
      {32933, false, 32832, 0, 0, 0}, {32946, false, 32928, 0, 0, 0},
      {32949, false, 32937, 0, 0, 0}, {33463, false, 33461, 0, 0, 0},
      {33467, false, 33465, 0, 0, 0}, {32932, true, 0, 0, 0, 0},
      {32799, true, 0, 0, 0, 0},      {32799, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EngineHarness h;
    h.engine.nPatternInputMethod = 5;  // shows whether the swap set it
    h.engine.BeginCommand(c.running, EngineHarness::FamilyOf(c.running));
    // The handler reads the mode as it stands after the user's change, so the flag is set before
    // the command is sent.
    h.engine.bTraceMode = c.traceOn;
    h.cmd(32947);
    SCOPED_TRACE(::testing::Message() << c.running << (c.traceOn ? " on" : " off"));
    if (c.sent) {
      EXPECT_EQ(h.host.sent, std::vector<int>{c.sent});
      EXPECT_EQ(h.command(), c.sent);
    } else {
      EXPECT_TRUE(h.host.sent.empty());
      EXPECT_EQ(h.command(), c.running);
    }
    EXPECT_EQ(h.engine.nHatchInputMethod, c.hatch);
    EXPECT_EQ(h.engine.nHoleCutInputMethod, c.hole);
    // Three outcomes are told apart: 33465 and 33466 set the method to 0, 33460 and 33462 set it
    // to 1, and the rest leave the 5 from above.
    if (c.running == 33465 || c.running == 33466) EXPECT_EQ(h.engine.nPatternInputMethod, 0);
    else if (c.pattern) EXPECT_EQ(h.engine.nPatternInputMethod, 1);
    else EXPECT_EQ(h.engine.nPatternInputMethod, 5);
  }
}

TEST(CommandEngine, TraceAreaResumesTheRememberedCommandFirst) {
  EngineHarness h;
  h.engine.BeginCommand(32928, 0);
  h.engine.nResumeCommand = 32799;
  h.engine.bTraceMode = true;
  std::vector<int> seen;
  // Replaces the handler of the twin to note which command is current at the moment it is called,
  // a state that is gone once the twin has begun.
  h.handlers[32946] = [&](EngineHarness& hh) {
    seen.push_back(hh.command());
    hh.engine.BeginCommand(32946, 0);
  };
  h.cmd(32947);
  // ResumeOrEndCommand made the remembered command current before 32946 began.
  EXPECT_EQ(seen, std::vector<int>{32799});
  EXPECT_EQ(h.command(), 32946);
}

TEST(CommandEngine, EndSelectionHandlerBracketsTheViewAndFlushes) {
  EngineHarness h;
  h.engine.BeginCommand(32800, 32821);
  h.finish();
  EXPECT_TRUE(Called(h, StepId::ContinuousLine, kEventFinish));
  // One flush for the whole handler, after the step has run, with the drawing bracket closed
  // again.
  EXPECT_EQ(h.host.flushes, 1);
  EXPECT_EQ(h.host.viewDrawDepth, 0);
  h.host.hasView = false;
  // The earlier finish event has to go, or the check for an empty list would fail on it.
  h.calls.clear();
  h.finish();
  EXPECT_TRUE(h.calls.empty());
}

// Stands in for the layer bar and counts the refreshes without touching the document.
struct CountingLayerBar : ILayerBar {
  int refreshes = 0;
  void RefreshLayerButtons(CDrawDoc&) override { ++refreshes; }
};

TEST(CommandEngine, LayersInUseRefreshedAfterAChangingStep) {
  struct Case {
    // A refresh needs both conditions. With the setting off, a changing step leaves the bar alone,
    // and the refresh waits for the committed end of the command, as the next test shows.
    bool eachStep;
    bool stepChanges;
    int refreshes;
  } cases[] = {{true, true, 1}, {true, false, 0}, {false, true, 0}};
  for (const Case& c : cases) {
    EngineHarness h;
    CountingLayerBar bar;
    h.doc.SetLayerBar(&bar);
    int counter = 0;
    bool changed = false;
    // The counter, the changed flag and its setter all work on locals, so the step below can
    // imitate a change to the drawing without a real undo log.
    h.engine.Hooks().undoStepCounter = [&] { return counter; };
    h.engine.Hooks().undoChanged = [&] { return changed; };
    h.engine.Hooks().setUndoChanged = [&](bool b) { changed = b; };
    h.engine.bUpdateLayersEachStep = c.eachStep;
    h.engine.BeginCommand(32799, 32821);
    h.engine.SetCommandPrompt(57345, 0, 0, 5, 0);
    // Replaces the real step. It raises the counter and the flag together, as a recorded change
    // would, or returns early for the case without one.
    h.engine.Steps().Set(StepId::TwoPointLine, [&](CommandEngine&, int) {
      if (!c.stepChanges) return;
      ++counter;
      changed = true;
    });
    h.click(1, 1);
    EXPECT_EQ(bar.refreshes, c.refreshes);
  }
}

TEST(CommandEngine, LayersInUseRefreshedWhenACommittedCommandChangedTheDrawing) {
  EngineHarness h;
  CountingLayerBar bar;
  h.doc.SetLayerBar(&bar);
  int counter = 3;
  h.engine.Hooks().undoStepCounter = [&] { return counter; };
  h.engine.BeginCommand(32799, 32821);
  // One more than the mark of 3 taken at the begin, which is how the end recognises that this
  // command changed the drawing.
  counter = 4;
  h.engine.EndCommand(false);
  // An end without commit does not refresh, although the counter has moved.
  EXPECT_EQ(bar.refreshes, 0);
  h.engine.EndCommand(true);
  EXPECT_EQ(bar.refreshes, 1);
  h.engine.bUpdateLayersEachStep = true;  // then the dispatchers refresh instead
  h.engine.EndCommand(true);
  EXPECT_EQ(bar.refreshes, 1);
}

TEST(CommandEngine, SharesItsStateWithTheDocumentsUndoCommand) {
  EngineHarness h;
  const int line = h.AddLine(0, 0, 10, 0);
  h.doc.AddUndoRecord(FIG_LINE, line, UNDO_ADDED);
  ASSERT_EQ(h.doc.UndoStepCounter(), 1);
  h.engine.BeginCommand(32799, 32821);
  EXPECT_EQ(h.doc.m_Cmd.command, 32799);
  EXPECT_EQ(h.doc.m_Cmd.family, 32821);
  // The mark equals the counter, 1 and 1, so the line added before the command is out of reach for
  // undo while it runs.
  EXPECT_EQ(h.doc.m_Cmd.undoMark, 1);
  EXPECT_FALSE(h.doc.CanUndo());  // nothing of this command's own to undo
  h.engine.SetCommandPrompt(57345, 2, 4, 5, 0);
  EXPECT_EQ(h.doc.m_Cmd.clickCount, 2);
  EXPECT_EQ(h.doc.m_Cmd.clickTotal, 4);
  EXPECT_EQ(h.doc.m_Cmd.dragMode, 5);
  // The undo command sends the step back to the running command.
  h.back();
  ASSERT_EQ(h.calls.size(), 1u);
  EXPECT_EQ(h.calls[0].step, StepId::TwoPointLine);
  EXPECT_EQ(h.calls[0].event, kEventBack);
  // The line is still alive: while a command runs, going back is an event for its step and does
  // not touch the log.
  EXPECT_EQ(h.doc.m_Lines[line].head.state, 1);
  // Idle, the whole log can be undone.
  h.cmd(32830);
  EXPECT_EQ(h.doc.m_Cmd.command, 0);
  EXPECT_EQ(h.doc.m_Cmd.undoMark, 0);
  EXPECT_TRUE(h.engine.State().canUndo);
  h.back();
  // With the mark at 0 the same call now undoes the added line: its state turns to -1 and the
  // counter falls from 1 to 0.
  EXPECT_EQ(h.doc.m_Lines[line].head.state, -1);
  EXPECT_EQ(h.doc.UndoStepCounter(), 0);
}

}  // namespace
}  // namespace tv
