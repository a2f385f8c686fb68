// The command engine: command state, begin/end/reset/suspend/interrupt,
// prompts, drag modes and cursors, the trace twins, and the click and
// selection-end dispatchers.

#include "cad/engine/command_engine.h"

#include <cmath>
#include <cstdio>

#include "cad/engine/selection.h"
#include "cad/engine/status_format.h"
#include "cad/model/draw_doc.h"
#include "cad/res/res.h"
#include "cad/res/ids/command_ids.h"

namespace tv {

namespace {

// The text of a prompt id from the string table (CP932); id 0 is the idle
// prompt.
std::string StringTablePrompt(int id) {
  // When the string table has no text for the id, it is looked up as a command id and the
  // command's name serves as the prompt.
  const unsigned sid = static_cast<unsigned>(id == 0 ? kIdlePromptString : id);
  std::string_view s = res::StringCp932(sid);
  if (s.empty())
    if (const res::CommandInfo* info = res::FindCommand(sid)) s = info->nameCp932;
  return std::string(s);
}

}  // namespace

CommandEngine::CommandEngine(CDrawDoc& doc, EngineHost& host, ProgramSettings& settings)
    : nCommand(doc.m_Cmd.command),
      nCommandFamily(doc.m_Cmd.family),
      bContinuousSelection(settings.selection.bContinuousPick),
      bGroupMode(settings.selection.bGroupMode),
      m_doc(doc),
      m_host(host),
      m_settings(settings),
      m_state(doc.m_Cmd) {
  // This is only the default; the hook can be replaced, and PromptLine copes with an empty one.
  m_hooks.promptText = StringTablePrompt;
  // The document starts idle with the pick cycle at its beginning.
  ResetCommand(false);
  ResetPickCycle(m_pick);
}

int CommandEngine::UndoStepCounter() const {
  return m_hooks.undoStepCounter ? m_hooks.undoStepCounter() : m_doc.UndoStepCounter();
}

bool CommandEngine::UndoChanged() const {
  return m_hooks.undoChanged ? m_hooks.undoChanged() : m_doc.m_bChanged;
}

void CommandEngine::SetUndoChanged(bool b) {
  if (m_hooks.setUndoChanged) m_hooks.setUndoChanged(b);
  else m_doc.m_bChanged = b;
  // The flag is mirrored into the command state whether the hook or the document holds the real
  // one.
  m_state.changedInDispatch = b;
}

bool CommandEngine::AnythingPicked() { return m_doc.PickHost().HasPickedEntities(m_doc); }

// ---- beginning -------------------------------------------------------------------------

bool CommandEngine::BeginCommand(int nCmd, int nFamily) {
  // A command begun this way has nothing to return to. Nested commands call BeginCommandCore
  // instead, which leaves nResumeCommand alone.
  nResumeCommand = 0;
  return BeginCommandCore(nCmd, nFamily);
}

void CommandEngine::CheckAutoSave(int nCmd) {
  const double now = m_host.Now();
  // These two commands save at once, whatever the enabled flag and the interval say. A save that
  // fails leaves lastSave unchanged, so the time already counted is not lost.
  if (nCmd == kCmdChangePaperScale || nCmd == kCmdCleanUp) {
    if (m_host.AutoSave()) autoSave.lastSave = now;
    return;
  }
  if (!autoSave.enabled) return;
  // Minutes since the last backup: the span in days moved half a second
  // away from zero, times 1440, truncated.
  double span = now - autoSave.lastSave;
  // Times are in days, so a span of exactly 10 minutes can come out as 9.9999999 and would be cut
  // to 9. The half second prevents that.
  const double halfSecond = 0.5 / 86400.0;
  span += span < 0 ? -halfSecond : halfSecond;
  const double minutes = std::trunc(span * 1440.0);
  if (minutes < 0) {
    // The clock went back: start counting again from now.
    autoSave.lastSave = now;
  } else if (minutes >= static_cast<double>(autoSave.intervalMinutes)) {
    if (m_host.AutoSave()) autoSave.lastSave = now;
  }
}

bool CommandEngine::BeginCommandCore(int nCmd, int nFamily) {
  if (!bCommandsEnabled) return false;
  if (nCommand == kCmdIdle) {
    // While idle there is no work to commit, so the layer update at the end of EndCommand is
    // skipped.
    EndCommand(false);  // drops the picks made while idle
    ClearStatusWarning();
  } else if (nCommand != kCmdSelecting) {
    // Restarting the same command does not overwrite nLastCommand. The state kCmdSelecting skips
    // this whole branch, and so keeps the current picks for the new command.
    if (nCommand != nCmd) nLastCommand = nCommand;
    EndCommand(true);
  }
  if (m_host.IsSplitDisplayOn()) m_host.LeaveSplitDisplay();
  // The check comes after the old command has ended and before the new one has changed any state,
  // so a backup does not catch a half-finished command.
  CheckAutoSave(nCmd);
  nCommand = nCmd;
  nCommandFamily = nFamily;
  m_state.step = 1;
  m_state.lastCreated = -1;
  // EndCommand compares the counter with this mark to see whether the command logged anything.
  m_state.undoMark = UndoStepCounter();
  m_state.canUndo = false;
  if (nCmd != kCmdPasteFigure) bPasteMode = false;
  // The command's own option-bar strip.
  if (const CommandTraits* t = FindCommandTraits(nCmd); t && t->strip != 0)
    ShowOptionBar(t->strip, 0, 0);
  return true;
}

bool CommandEngine::BeginSelectionCommand(int nCmd, int nFamily, int nResume) {
  // Both values are read first because BeginCommandCore overwrites them.
  const int prevFamily = nCommandFamily;
  const int prevStep = m_state.step;
  const bool moveOrCopy = prevFamily == kFamilyMove || prevFamily == kFamilyCopy;
  // kCmdSelecting tells BeginCommandCore not to call EndCommand, which would clear the picks. This
  // covers picks made while idle and those of a move or copy still at step 1 or 2; any other
  // running command is ended normally.
  if (moveOrCopy && prevStep <= 2) nCommand = kCmdSelecting;
  else if (nCommand == kCmdIdle) nCommand = kCmdSelecting;

  m_state.selectionHeld = AnythingPicked();
  bool began;
  if (m_state.selectionHeld) {
    // No backup while a selection is held.
    const bool was = autoSave.enabled;
    autoSave.enabled = false;
    began = BeginCommandCore(nCmd, nFamily);
    autoSave.enabled = was;
  } else {
    began = BeginCommandCore(nCmd, nFamily);
  }
  if (!began) return false;
  // This has to follow the successful start, so that a refused command leaves the earlier resume
  // target in place.
  nResumeCommand = nResume;
  if (nFamily == kFamilyMove || nFamily == kFamilyCopy) {
    // Changing between move and copy while still at step 1 means the user is still picking, so
    // those picks do not count as a selection brought along.
    if (moveOrCopy && prevStep == 1) m_state.selectionHeld = false;
    bCopyMode = nFamily == kFamilyCopy;
  }
  return true;
}

// ---- prompt, drag mode, cursor, filter --------------------------------------------------

std::string CommandEngine::PromptLine() const {
  return FormatPromptLine(m_hooks.promptText ? m_hooks.promptText(m_state.promptId) : std::string(),
                          m_state.promptCount, m_state.promptTotal);
}

void CommandEngine::ShowPrompt(int id) {
  // A negative id shows the current prompt again, as SuspendCommand does after restoring the
  // counts.
  if (id >= 0) m_state.promptId = id;
  // The idle prompt has no counter, so an old count must not appear behind it.
  if (m_state.promptId == 0) {
    m_state.promptCount = 0;
    m_state.promptId = 0;
  }
  m_host.SetMessagePaneText(PromptLine());
}

void CommandEngine::SetCommandPrompt(int promptId, int count, int total, int dragMode,
                                     int dragParam) {
  // With a negative id the text and counts stay and only the drag mode changes. The saved copies
  // are what SuspendCommand(false) puts back later.
  if (promptId >= 0) {
    m_state.promptId = promptId;
    m_state.promptCount = m_state.savedPromptCount = count;
    m_state.promptTotal = m_state.savedPromptTotal = total;
    ShowPrompt(promptId);
  }
  m_state.savedStep = m_state.step;
  m_state.savedCursor = m_state.cursor;
  m_state.cmdDragParam = dragParam;
  // The command's own mode is kept apart from dragMode, which a nested view operation may change
  // in the meantime.
  m_state.cmdDragMode = dragMode;
  SetDragMode(dragMode, dragParam);
  // This switches the pick filter off, so a step that wants one has to call SetPickKindMask after
  // this method, not before it.
  ClearPickFilter(false);
  m_host.ShowCoordinates(-1, 0.0, 0.0);
}

void CommandEngine::SetDragMode(int mode, int param) {
  SetDragCursor(mode);
  // The parameter also decides whether the end-of-selection command is enabled: 0 greys it out.
  m_state.selectionEndEnabled = param;
  if (mode == 27) m_state.stepWork = 0.0;
}

void CommandEngine::SetDragCursor(int mode) {
  m_state.dragMode = mode;
  // The order of the tests is the priority. The arrow and the view-drag cursor win over
  // everything, the delete and measure cursors win over the special modes, and the snap aperture
  // counts last.
  if (mode == 0) m_state.cursor = kCursorArrow;
  else if (mode == 1 || mode == 3) m_state.cursor = kCursorDragView;
  else if (m_state.deleteCursor) m_state.cursor = kCursorDelete;
  else if (m_state.measureCursor) m_state.cursor = kCursorMeasure;
  else if (mode == 31) m_state.cursor = kCursorDrag31;
  else if (mode == 49) m_state.cursor = kCursorDrag49;
  else if (nSnapAperture == 5) m_state.cursor = kCursorAperture5;
  else if (nSnapAperture == 6) m_state.cursor = kCursorAperture6;
  else if (nSnapAperture == 7) m_state.cursor = kCursorAperture7;
  // any other aperture keeps the cursor
}

void CommandEngine::SetPickKindMask(int mask) {
  pickFilter.active = 1;
  pickFilter.mask = mask;
  // A mask of 0 still leaves the filter active; nonZero tells the two cases apart.
  pickFilter.nonZero = pickFilter.nonZeroCopy = mask != 0 ? 1 : 0;
  m_doc.ResetGroupPartMarks(FIG_GROUP | FIG_PART);
}

void CommandEngine::ClearPickFilter(bool bAll) {
  // The default-built filter is inactive. bAll also ends an angle drag and takes back the delete
  // and measure cursors, which otherwise would carry over into the next command.
  pickFilter = PickFilter{};
  if (bAll) {
    m_state.dragInputState = 0;
    m_state.deleteCursor = false;
    m_state.measureCursor = false;
    m_state.areaSelectionState = 1;
    nExternalTransformPhase = 0;
  }
}

void CommandEngine::ShowOptionBar(int stripId, std::intptr_t lo, std::intptr_t hi) {
  if (stripId == kIdleOptionBar || stripId == kTitleOptionBar) {
    const std::string title = m_hooks.summaryTitle ? m_hooks.summaryTitle() : std::string();
    // The title is a local and its address is passed as a number, so the host may use it only
    // during this call.
    m_host.BuildOptionBar(stripId, reinterpret_cast<std::intptr_t>(&title), hi, &title);
    return;
  }
  m_host.BuildOptionBar(stripId, lo, hi, nullptr);
}

// ---- ending -------------------------------------------------------------------------------

void CommandEngine::EndCommand(bool bCommit) {
  // When drawing cannot begin, nothing is cleaned up. Past this point every path must reach
  // EndViewDraw.
  if (!m_host.BeginViewDraw()) return;
  // The traits are fetched now because SuspendCommand below can change nCommand, while the
  // clean-up still concerns the command that was running.
  const CommandTraits* traits = FindCommandTraits(nCommand);
  const std::uint8_t special = traits ? traits->special : 0;
  if (traits && traits->stretchStage != kNoStretch) {
    if (m_hooks.clearStretchMarks) m_hooks.clearStretchMarks();
  }
  m_doc.PickHost().ClearAllPicks(m_doc, true);
  if (nCommand != kCmdIdle) {
    // Work lists and temporary figures.
    m_doc.m_VertexWork.clear();
    m_doc.m_TempLines.clear();
    m_doc.m_TempCircles.clear();
    m_doc.m_TempPoints.clear();
    if (m_hooks.clearWorkLists) m_hooks.clearWorkLists();
    if (m_hooks.clearPendingSnap) m_hooks.clearPendingSnap();
    bool nested = true;
    // Modes 1 to 3 belong to a nested view operation. Modes 1 and 2 return to the suspended
    // command here, and all three skip the clean-up below, so its pick filter and flags survive.
    switch (m_state.dragMode) {
      case 1:
        SuspendCommand(false);
        break;
      case 2:
        m_host.ReleaseCapture();
        SuspendCommand(false);
        break;
      case 3:
        break;
      default:
        nested = false;
    }
    if (!nested) {
      if (nCommandFamily == kFamilyLines) {
        // Commands of the line family may have one last step to run, and this has to happen before
        // the pick filter is cleared. Its changes still count in the undo comparison at the end.
        if (special & kFinishAtEnd) RunStep(traits->step, kEventExecute);
      } else if (special & kExternalTransform) {
        if (m_hooks.clearExternalTransform) m_hooks.clearExternalTransform();
        for (int& p : extTransformParams) p = -1;
      } else if ((special & kHyperlink) && bLinkMode) {
        m_host.RefreshView();
        bLinkMode = false;
      }
      bPasteMode = false;
      bCheck1326 = false;
      if (m_hooks.textFreePending) m_hooks.textFreePending();
      ClearPickFilter(true);
      ClearStatusWarning();
    }
  }
  m_host.EndViewDraw();
  // The layers in use are recounted once per command, and only if it logged something. With
  // bUpdateLayersEachStep on, AfterDispatch has already done it after each step.
  if (bCommit && !bUpdateLayersEachStep && UndoStepCounter() > m_state.undoMark)
    m_doc.UpdateLayersInUse(true);
}

void CommandEngine::ResetCommand(bool bShowIdleBarNow) {
  nCommand = nCommandFamily = 0;
  m_state.step = 1;
  m_state.undoMark = 0;
  // While idle, undo is available as soon as the document has an undo step; BeginCommandCore
  // switches it off again.
  m_state.canUndo = UndoStepCounter() > 0;
  ClearPickFilter(true);
  SetDragMode(0, 0);
  if (bShowIdleBarNow) {
    if (m_host.IsSplitDisplayOn()) m_host.LeaveSplitDisplay();
    // InterruptCommand lowers bShowIdleBar for a moment, so the idle bar does not flash up between
    // two commands.
    if (bShowIdleBar) {
      ShowOptionBar(kIdleOptionBar, 0, 0);
      m_host.ResetCommandTreeHighlight();
      ShowPrompt(0);
    }
  }
  m_state.promptCount = 0;
  // This must follow ClearPickFilter, which would empty the filter again. Idle clicks therefore
  // run with an active filter that accepts all kinds.
  SetPickKindMask(kPickAllKinds);
}

void CommandEngine::SuspendCommand(bool bSave) {
  if (bSave) {
    nResumeCommand = nCommand;
    // The drag mode is not saved here, because SetCommandPrompt has already kept it in cmdDragMode
    // and cmdDragParam.
    m_state.savedStep = m_state.step;
    m_state.savedPromptCount = m_state.promptCount;
    m_state.savedPromptTotal = m_state.promptTotal;
    m_state.savedCursor = m_state.cursor;
    return;
  }
  nCommand = nResumeCommand;
  // No suspended command means the view operation was started from idle, so the program returns
  // there.
  if (nCommand == 0) {
    ResetCommand(true);
    return;
  }
  m_state.step = m_state.savedStep;
  m_state.promptCount = m_state.savedPromptCount;
  m_state.promptTotal = m_state.savedPromptTotal;
  ShowPrompt(-1);
  SetDragMode(m_state.cmdDragMode, m_state.cmdDragParam);
  // SetDragMode has just chosen a cursor from the mode; the saved one replaces it, so this order
  // matters.
  m_state.cursor = m_state.savedCursor;
  m_host.SetCursor(m_state.cursor);
}

void CommandEngine::InterruptCommand(bool bBegin, int nCmd) {
  if (bBegin) {
    // Only the first interruption is remembered. If a second command interrupts the first
    // interrupter, the user still returns to the original command.
    if (nResumeCommand == 0 && !m_host.IsSplitDisplayOn()) nResumeCommand = nCommand;
    // Returning here keeps the picks made while idle, which OnCommandEnd would drop, so that
    // delete can work on them.
    if (nCmd == kCmdDelete && nCommand == kCmdIdle) return;
    const bool was = bShowIdleBar;
    bShowIdleBar = false;
    OnCommandEnd();
    bShowIdleBar = was;
    return;
  }
  // A resume target equal to the running command would start it again without end, so that case
  // goes to idle like an empty target.
  if (nResumeCommand != 0 && nResumeCommand != nCommand) {
    m_host.SendCommand(nResumeCommand);
  } else {
    EndCommand(true);
    ResetCommand(true);
  }
}

void CommandEngine::ResumeOrEndCommand() {
  if (nResumeCommand != 0 && nResumeCommand != nCommand) {
    // Only the command number is put back; no step, prompt or clean-up follows. OnTraceMode sends
    // the next command directly afterwards.
    nCommand = nResumeCommand;
  } else {
    EndCommand(true);
    ResetCommand(false);
  }
}

// ---- command handlers --------------------------------------------------------------------

void CommandEngine::OnCommandEnd() {
  if (nCommand != kCmdIdle) {
    // The end is recorded before the clean-up, while nCommand still names the command being ended.
    if (m_host.MacroRecordingState() == 1) m_host.RecordMacroEnd();
    EndCommand(true);
    ResetCommand(true);
    return;
  }
  // Without a running command the only thing to end is a selection, so just the picks, the filter
  // and the warning are reset.
  if (AnythingPicked()) EndCommand(false);
  SetPickKindMask(kPickAllKinds);
  ClearStatusWarning();
}

void CommandEngine::OnEndSelection() {
  if (!m_host.BeginViewDraw()) return;
  DispatchSelectionEnd();
  m_host.EndViewDraw();
}

bool CommandEngine::OnUpdateEndSelection() const { return m_state.selectionEndEnabled != 0; }

void CommandEngine::OnTraceMode() {
  // A copy is needed because ResumeOrEndCommand and SendCommand can change nCommand during the
  // tests.
  const int cmd = nCommand;
  if (bTraceMode) {
    // Several tests compare ranges of command ids, so the ids between the two ends must stay
    // consecutive and in order.
    if (cmd == ID_OFFSET) {
      m_host.SendCommand(ID_TRACE_OFFSET);
    } else if (cmd >= ID_DIAGONAL_HATCH && cmd <= ID_PERSPECTIVE_HATCH) {
      // The input method is set before the command is sent, so that it is already in place when
      // the command starts.
      nHatchInputMethod = 1;
      m_host.SendCommand(ID_TRACED_HATCH);
    } else if (cmd == ID_MEASURE_AREA) {
      ResumeOrEndCommand();
      m_host.SendCommand(ID_TRACED_AREA);
    } else if (cmd >= ID_DIAGONAL_HATCH_CUTOUT && cmd <= ID_OUTLINE_POINTS_HATCH_CUTOUT) {
      nHoleCutInputMethod = 1;
      m_host.SendCommand(ID_TRACED_HATCH_CUTOUT);
    } else if (cmd >= ID_DIAGONAL_FIGURE_PATTERN && cmd <= ID_OUTLINE_POINTS_FIGURE_PATTERN) {
      nPatternInputMethod = 1;
      m_host.SendCommand(ID_TRACED_FIGURE_PATTERN);
    } else if (cmd == ID_CUT_BY_OUTLINE_LINES || cmd == ID_CUT_BY_OUTLINE_POINTS) {
      nPatternInputMethod = 0;
      m_host.SendCommand(ID_AUTO_CUT);
    }
    return;
  }
  // With tracing off, each traced command goes back to one fixed twin. A diagonal hatch that was
  // switched to tracing therefore returns as an outline hatch.
  switch (cmd) {
    case ID_TRACE_OFFSET:
      m_host.SendCommand(ID_OFFSET);
      break;
    case ID_TRACED_HATCH:
      m_host.SendCommand(ID_OUTLINE_HATCH);
      break;
    case ID_TRACED_AREA:
      ResumeOrEndCommand();
      m_host.SendCommand(ID_MEASURE_AREA);
      break;
    case ID_TRACED_HATCH_CUTOUT:
      m_host.SendCommand(ID_OUTLINE_HATCH_CUTOUT);
      break;
    case ID_TRACED_FIGURE_PATTERN:
      m_host.SendCommand(ID_OUTLINE_FIGURE_PATTERN);
      break;
    case ID_AUTO_CUT:
      m_host.SendCommand(ID_CUT_BY_OUTLINE_LINES);
      break;
    default:
      break;
  }
}

// ---- dispatch ----------------------------------------------------------------------------------

void CommandEngine::RunStep(StepId id, int event) {
  // What one run of a step routine logs is one undo step.
  UndoStepGuard step(m_doc);
  m_steps.Run(id, *this, event, nCommand);
}

void CommandEngine::RunEntry(const StepEntry& e, int event) {
  // The option bar is read first, so that the step works with the values the user sees.
  if (e.flags & kReadOptionBar) m_host.ReadOptionBar(nCommand);
  // A document-only step receives kEventPoint, whatever event the caller passed.
  RunStep(e.step, (e.flags & kDocOnly) ? kEventPoint : event);
}

void CommandEngine::AfterDispatch(int undoBefore) {
  // Both tests are needed: the flag tells that something changed, and the counter that it was
  // logged as an undo step since undoBefore was taken.
  if (bUpdateLayersEachStep && UndoChanged() && UndoStepCounter() != undoBefore)
    m_doc.UpdateLayersInUse(true);
}

int CommandEngine::PickEntity(const tagBPOINT& point, int mask, int* kind) {
  PickQuery q;
  q.doc = &m_doc;
  q.pt = point;
  q.radius = snapRadius;
  q.rayLength = longLineLength;
  // m_pick lives on between calls, so the pick cycle can continue from one click to the next.
  return PickEntityIn(m_pick, q, mask, kind);
}

void CommandEngine::DispatchClick(unsigned keyFlags) {
  ClearStatusWarning();
  if (m_state.dragInputState == 1) {
    // An angle drag: the measured angle becomes the command's angle value.
    const double angle = m_hooks.dragAngle ? m_hooks.dragAngle() : 0.0;
    const CommandTraits* traits = FindCommandTraits(nCommand);
    const bool inside = traits && traits->angle == AngleDragRule::Limit90Inside;
    // For commands with this limit, -90 and 90 themselves are refused too. A refused angle is
    // dropped, but the drag still ends and the click is used up.
    const bool take = !inside || (angle > -90.0 && angle < 90.0);
    if (take && m_hooks.setCommandAngle)
      m_hooks.setCommandAngle(nCommand, DragAngleTargetOf(nCommand), angle);
    m_state.dragInputState = 0;
    SetDragCursor(m_state.dragMode);
    return;
  }
  // The counter and the flag are set up before any step runs; AfterDispatch needs both to see what
  // this click alone did.
  const int undoBefore = UndoStepCounter();
  SetUndoChanged(false);
  // The mode is copied because a step may set the next drag mode while the click is being handled.
  const int mode = m_state.dragMode;
  if (mode == 0 || mode == 13) {
    DispatchPickMode(keyFlags);
  } else if (mode == 27) {
    DispatchAreaRect(keyFlags);
  } else if (mode == 28) {
    DispatchFence();
  } else if (mode == 29) {
    // The leader's end takes a pending two-point snap like any point.
    if (!(m_hooks.prepareClickPoint && m_hooks.prepareClickPoint()))
      RunStep(StepId::Leader, kEventPoint);
  } else if (mode == 43) {
    RunStep(StepId::DimensionValuePosition, kEventPoint);
  } else if (IsDragModeWithSnapCheck(mode) || IsDragModeWithoutSnapCheck(mode)) {
    // The balloon's end (30) as the leader's.
    const bool snapCheck = IsDragModeWithSnapCheck(mode) || mode == 30;
    if (snapCheck && m_hooks.prepareClickPoint && m_hooks.prepareClickPoint()) {
      // consumed by the pending snap
    } else if (const StepEntry* e = FindDragModeStep(mode, nCommand)) {
      RunEntry(*e, kEventPoint);
    }
  } else {
    DispatchPointPath();
  }
  AfterDispatch(undoBefore);
}

void CommandEngine::DispatchPointPath() {
  // A true result means the click was used by a pending snap, so the command must not receive it
  // as its point.
  if (m_hooks.prepareClickPoint && m_hooks.prepareClickPoint()) return;
  if (const StepEntry* e = FindPointStep(nCommand)) RunEntry(*e, kEventPoint);
}

void CommandEngine::DispatchPickMode(unsigned keyFlags) {
  // Without a filter, a command's own pick step comes first, then an open hyperlink command; only
  // what is left goes on to the general picking.
  if (!pickFilter.active) {
    if (const StepEntry* e = FindUnfilteredPickStep(nCommand)) {
      RunEntry(*e, kEventPoint);
      return;
    }
    if (const CommandTraits* t = FindCommandTraits(nCommand); t && (t->special & kHyperlink)) {
      if (nHyperlinkIndex >= 0) RunStep(StepId::OpenHyperlink, kEventPoint);
      return;
    }
  }
  // The hook may decide against picking even with an active filter; the click then counts as a
  // plain point.
  const bool picks =
      m_hooks.applySelectionPolicy ? m_hooks.applySelectionPolicy() : pickFilter.active != 0;
  if (!picks) {
    DispatchPointPath();
    return;
  }
  int mask = pickFilter.mask;
  // Groups and parts are reached through the entities in them, so every kind has to be tried.
  if (mask & (FIG_GROUP | FIG_PART)) mask = kPickAllKinds;
  int kind = 0;
  const int index = PickEntity(m_state.clickPoint, mask, &kind);
  if (index < 0) return;
  if (m_hooks.canPickEntity && !m_hooks.canPickEntity(kind, index)) return;

  const int link = m_doc.GetFigLink(index, kind);
  // A non-zero link ties the entity to others, so the group data is brought up to date before it
  // is used for picking.
  if (link != 0) m_doc.PickHost().UpdateGroupMembers(m_doc);
  const CommandTraits* traits = FindCommandTraits(nCommand);
  const bool stretch = traits && traits->stretchStage != kNoStretch;
  // In stretch stage 2 an entity with a negative link is only marked, and only if the hook exists;
  // the others are picked as usual.
  if (stretch && nStretchStage == 2) {
    if (link >= 0) {
      if (m_hooks.selectEntity) m_hooks.selectEntity(kind, index, 0);
      else m_doc.PickHost().PickEntityAt(m_doc, kind, index);
    } else if (m_hooks.markStretchEntity) {
      m_hooks.markStretchEntity(kind, index);
    }
  } else if (bGroupMode && link != 0) {
    if (m_hooks.pickGroupInArea) m_hooks.pickGroupInArea(link);
  } else if (m_hooks.selectEntity) {
    m_hooks.selectEntity(kind, index, 0);
  } else {
    m_doc.PickHost().PickEntityAt(m_doc, kind, index);
  }

  // While idle, the undo state follows the selection, so it is worked out again after each pick.
  if (nCommand == kCmdIdle) m_state.canUndo = AnythingPicked();
  // The step runs as soon as the stage reaches the one the command asks for; until then clicks
  // only collect entities.
  if (stretch && nStretchStage == traits->stretchStage) {
    if (traits->stretchReadsOptionBar) m_host.ReadOptionBar(nCommand);
    RunStep(traits->step, kEventPoint);
  }
  ImmediateExecution(keyFlags, false);
}

void CommandEngine::ImmediateExecution(unsigned keyFlags, bool bArea) {
  // These are the cases where the user wants to pick more: the continuous setting, a held modifier
  // key, or the group command, which waits for the explicit end of selection.
  if (bContinuousSelection || (keyFlags & keepSelectingKeys) != 0 || nCommand == ID_GROUP) return;
  const StepEntry* e = FindImmediateStep(nCommand);
  if (!e) return;
  // Some steps make sense only after a single pick or only after an area, so the flags are checked
  // against the way the selection was made.
  if (bArea && (e->flags & kSinglePickOnly)) return;
  if (!bArea && (e->flags & kAreaOnly)) return;
  RunEntry(*e, kEventPoint);
}

void CommandEngine::DispatchAreaRect(unsigned keyFlags) {
  if (m_hooks.prepareClickPoint && m_hooks.prepareClickPoint()) return;
  // A command with its own rectangle step takes the two corners itself, and no general selection
  // follows.
  if (const StepEntry* e = FindAreaRectStep(nCommand)) {
    RunEntry(*e, kEventPoint);
    return;
  }
  const CommandTraits* traits = FindCommandTraits(nCommand);
  if (traits && (traits->special & kAreaEnvelope)) {
    if (m_hooks.selectInArea) m_hooks.selectInArea(FIG_LINE, 2);
    if (m_hooks.clearPickMarks) m_hooks.clearPickMarks();
    RunStep(StepId::Envelope, kEventPoint);
    return;
  }
  if (m_hooks.snapAreaCorner) m_hooks.snapAreaCorner();
  const int mask = pickFilter.mask;
  const bool stretch = traits && traits->stretchStage != kNoStretch;
  if (stretch) {
    const int n = m_hooks.selectInArea ? m_hooks.selectInArea(kPickAllKinds, 4) : 0;
    // Finding something moves stage 1 on to 2, and finding nothing goes back to 0. In any other
    // stage a successful area leaves the stage as it is.
    if (n > 0 && nStretchStage == 1) nStretchStage = 2;
    else if (n == 0) nStretchStage = 0;
  } else if (mask == FIG_PART || mask == FIG_GROUP || mask == (FIG_GROUP | FIG_PART)) {
    // Groups and parts are found through their members.
    if (m_hooks.selectInArea) m_hooks.selectInArea(kPickAllKinds, 0);
  } else {
    m_doc.ResetGroupPartMarks(FIG_GROUP | FIG_PART);
    if (m_hooks.selectInArea) m_hooks.selectInArea(mask, 0);
  }
  if (nCommand != kCmdIdle) {
    // The rectangle is finished, so clicks go back to picking. The mode is set directly, because
    // SetDragMode would also overwrite selectionEndEnabled.
    m_state.dragMode = 13;
  } else {
    m_state.dragMode = 0;
    m_state.canUndo = AnythingPicked();
  }
  SetDragCursor(m_state.dragMode);
  m_state.dragInputState = 0;
  ImmediateExecution(keyFlags, true);
}

void CommandEngine::DispatchFence() {
  const CommandTraits* traits = FindCommandTraits(nCommand);
  // A fenceMinStep of 0 marks a command that has no fence input, so the click does nothing.
  if (!traits || traits->fenceMinStep == 0) return;
  if (m_hooks.collectFence) m_hooks.collectFence(nCommand);
  if (const StepEntry* e = FindPointStep(nCommand)) {
    // Here the trait decides about reading the option bar, not the flag in the step entry, which
    // is why RunEntry is not used.
    if (traits->fenceReadsOptionBar) m_host.ReadOptionBar(nCommand);
    RunStep(e->step, kEventPoint);
  }
}

void CommandEngine::DispatchSelectionEnd() {
  SetUndoChanged(false);
  const int undoBefore = UndoStepCounter();
  // The family, the command and the state of the filter together choose the finishing step.
  // Without a match nothing runs, but the view is still flushed below.
  if (const FinishEntry* e = FindFinishStep(nCommandFamily, nCommand, pickFilter.active != 0)) {
    if (e->flags & kReadOptionBar) m_host.ReadOptionBar(nCommand);
    RunStep(e->step, (e->flags & kDocOnly) ? kEventPoint : e->event);
  }
  AfterDispatch(undoBefore);
  // Flushing comes last, so that the view also shows what the layer update changed.
  m_host.FlushView();
}

}  // namespace tv
