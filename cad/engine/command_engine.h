#pragma once
// The command engine: which command runs, at which step, what the status
// bar asks for, which cursor and drag display the view uses, which entity
// kinds a click may pick; beginning, suspending, resuming, interrupting,
// resetting and ending commands; and the two dispatchers that hand a click
// or a selection end to the running command's step routine.
//
// One engine serves the one open document.  The process-wide values (the
// running command, its family, the remembered command, the pick filter,
// trace and paste mode, automatic backup) and the document's command state
// (step, prompt, drag mode, cursor ...) are members of the engine.  The
// engine owns no geometry: it holds state and calls the document, the host
// (EngineHost) and the hooks of the parts built around it (EngineHooks).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "cad/engine/dispatch_tables.h"
#include "cad/engine/drag_constraint.h"
#include "cad/engine/engine_host.h"
#include "cad/engine/pick.h"
#include "cad/engine/program_settings.h"
#include "cad/model/draw_doc.h"
#include "common/geometry/geo.h"
#include "cad/res/ids/command_ids.h"

namespace tv {

// Command ids the engine itself knows.
inline constexpr int kCmdIdle = 0;
inline constexpr int kCmdSelecting = 1;  // picking before a selection command begins
inline constexpr int kCmdViewDrag = 2;  // a view operation by mouse in progress
inline constexpr int kCmdCommandEnd = ID_END_COMMAND;  // "コマンド終了"
inline constexpr int kCmdEndSelection = ID_END_SELECTION;  // "選択終了"
inline constexpr int kCmdTraceMode = ID_TRACE_MODE;  // "追跡モード"
inline constexpr int kCmdDelete = ID_DELETE_FIGURES;  // "図形削除"
inline constexpr int kCmdPasteFigure = ID_PASTE_FIGURE_FILE;  // "図形貼り付け"
inline constexpr int kCmdChangePaperScale = ID_CHANGE_PAPER_AND_SCALE;  // "用紙と縮尺の変更"
inline constexpr int kCmdCleanUp = ID_CLEAN_UP;  // "図形整理"

// Families the engine tests.
inline constexpr int kFamilyLines = ID_FAMILY_LINES;
inline constexpr int kFamilyDimensions = ID_FAMILY_DIMENSIONS;
inline constexpr int kFamilyMove = ID_FAMILY_MOVE;
inline constexpr int kFamilyCopy = ID_FAMILY_COPY;

// The idle option bar, the idle prompt, the strip that shows the title.
inline constexpr int kIdleOptionBar = 486;
inline constexpr int kTitleOptionBar = 593;
inline constexpr int kIdlePromptString = 57345;  // "コマンドを選択、［F1］ヘルプ表示"

// The pick filter: active flag, kind mask, mask-non-zero flag and its copy
// read by the update handler of 32931.
struct PickFilter {
  int active = 0;
  int mask = 0;
  int nonZero = 0;
  int nonZeroCopy = 0;
};

// Settings of the automatic backup.  lastSave is a date-time value (days,
// EngineHost::Now).
struct AutoSaveSettings {
  bool enabled = false;
  unsigned intervalMinutes = 10;
  double lastSave = 0.0;
};

// The command state the document keeps for the running command.  The
// fields the document's own operations read (the undo command, the prompt,
// the redo update) are references into the document's DocCommandState;
// the others are the engine's.
struct CommandState {
  explicit CommandState(DocCommandState& d)
      : step(d.step),
        canUndo(d.canUndo),
        undoMark(d.undoMark),
        promptId(d.promptId),
        promptCount(d.clickCount),
        promptTotal(d.clickTotal),
        dragMode(d.dragMode) {}
  CommandState(const CommandState&) = delete;
  CommandState& operator=(const CommandState&) = delete;

  int& step;  // step of the running command, 1 at its start
  int savedStep = 1;  // copy taken by SetCommandPrompt and SuspendCommand(save)
  int lastCreated = -1;  // index of the entity the command created last
  bool& canUndo;  // enables undo while idle
  int& undoMark;  // undo step counter when the command began
  int selectionEndEnabled = 0;  // the drag parameter; enables "選択終了"
  int& promptId;  // string id of the prompt
  int& promptCount;  // the click counter shown as " (%d/%d)"
  int& promptTotal;
  int savedPromptCount = 0;
  int savedPromptTotal = 0;
  int cmdDragMode = 0;  // the values last given by SetCommandPrompt
  int cmdDragParam = 0;
  int cursor = kCursorArrow;
  int savedCursor = kCursorArrow;
  int& dragMode;  // 0-49: drag display and click routing
  int dragInputState = 0;  // 0 none; 1 angle drag; 27 area rectangle; 28 fence line
  bool deleteCursor = false;
  bool measureCursor = false;
  int areaSelectionState = 0;
  bool selectionHeld = false;  // entities were picked as the selection command began
  double stepWork = 0.0;  // scratch value of several step routines
  bool changedInDispatch = false;
  tagBPOINT clickPoint{0, 0};  // the world point of the click being dispatched (snapped)
  tagBPOINT areaStart{0, 0};  // first corner of an area rectangle, first point of a fence
  tagBPOINT dragBasePoint{0, 0};  // the previous step's point: where the rubber band starts
  tagBPOINT dragCurrentPoint{0, 0};  // the dragged point, snapped and constrained
  double brokenLineStartRadius = 0.0;  // the broken line starts this far out from its point
  DragConstraintInputs dragConstraints;  // the option values of the drag constraints
  // The text about to be placed in this drawing (CP932): what the entry
  // dialogs gave back, a measured value handed to the text command, a read
  // text file; empty when there is none.
  std::optional<std::string> pendingText;
};

// Services of the parts built around the engine (snap, pick lists,
// selection, area selection, drag display, option values, the command
// subsystems).  Each has a default that does the least: nothing is
// consumed, nothing is selected.  The parts plug their own in.
struct EngineHooks {
  // The undo log's step counter and its changed flag; unset: the
  // document's undo log.
  std::function<int()> undoStepCounter;
  std::function<bool()> undoChanged;
  std::function<void(bool)> setUndoChanged;
  // Snap: the pending first point of a two-point or virtual-intersection
  // snap is dropped with its marker; the pending-snap check of a click
  // (true: the click was consumed); the second corner of an area snapped
  // without disturbing the pick cycle.
  std::function<void()> clearPendingSnap;
  std::function<bool()> prepareClickPoint;
  std::function<void()> snapAreaCorner;
  // Selection: whether this click picks (the selection policy); the pick
  // check of a found entity; selecting one entity (mode: the stretch
  // sub-mode or 0); selecting a whole group or part; marking an entity for
  // the stretch; selecting in the area rectangle with a kind mask and an
  // area criterion (0: the configured mode) - returns how many were
  // selected; the fence collection of a command.
  std::function<bool()> applySelectionPolicy;
  std::function<bool(int kind, int index)> canPickEntity;
  std::function<void(int kind, int index, int mode)> selectEntity;
  std::function<void(int link)> pickGroupInArea;
  std::function<void(int kind, int index)> markStretchEntity;
  std::function<int(int mask, int criterion)> selectInArea;
  std::function<void(int command)> collectFence;
  std::function<void()> clearPickMarks;
  // The selection's work lists of points and segments and its dotted
  // temporary figures, emptied with the document's work lists when a
  // command ends.
  std::function<void()> clearWorkLists;
  // Drag display: the angle measured by an angle drag; the command's
  // option value that receives it (the option bar shows it).
  std::function<double()> dragAngle;
  std::function<void(int command, DragAngleTarget target, double angle)> setCommandAngle;
  // Command subsystems: the stretch vertex marks, the external
  // transformation's state, the pending text.
  std::function<void()> clearStretchMarks;
  std::function<void()> clearExternalTransform;
  std::function<void()> textFreePending;
  // The document's summary title (CP932) shown by the idle option bar.
  std::function<std::string()> summaryTitle;
  // The prompt text of a string id (CP932); the default reads the string table.
  std::function<std::string(int id)> promptText;
};

class CommandEngine {
 public:
  // The settings are the program's (the session's), shared with the snap
  // engine, the selection and the mode commands; they outlive the engine.
  CommandEngine(CDrawDoc& doc, EngineHost& host, ProgramSettings& settings);
  CommandEngine(const CommandEngine&) = delete;
  CommandEngine& operator=(const CommandEngine&) = delete;

  CDrawDoc& Doc() { return m_doc; }
  EngineHost& Host() { return m_host; }
  ProgramSettings& Settings() { return m_settings; }
  StepRegistry& Steps() { return m_steps; }
  EngineHooks& Hooks() { return m_hooks; }
  CommandState& State() { return m_state; }
  const CommandState& State() const { return m_state; }
  PickCycle& Pick() { return m_pick; }

  // ---- process-wide engine state ---------------------------------------------------
  // The running command and its family live in the document's command state
  // (DocCommandState::command, family), which the undo command reads.
  int& nCommand;  // running command; 0 idle, 1 selecting, 2 view drag
  int& nCommandFamily;  // tool-bar family of the running command
  int nResumeCommand = 0;  // command to come back to; 0 none
  int nLastCommand = 0;  // last command ended because another began
  bool bCommandsEnabled = true;  // false while an embedded item is in-place active
  PickFilter pickFilter;
  bool bShowIdleBar = true;  // false: resetting to idle keeps the option bar
  bool bTraceMode = false;  // "追跡"
  bool bPasteMode = false;  // figure paste and figure-file commands
  AutoSaveSettings autoSave;
  bool bCopyMode = false;  // set by BeginSelectionCommand for move (false) and copy (true)

  // Settings the engine reads (owned by the snap, selection, option and
  // command parts, which keep them here).
  int nSnapAperture = 5;  // snap aperture setting 5, 6 or 7 picks the cursor
  bool bUpdateLayersEachStep = false;  // layers in use refreshed after every step
  // The continuous-pick and group modes are the selection settings'
  // (Settings().selection, toggled by 32944 and 32931).
  int& bContinuousSelection;  // 32944: picks accumulate until the selection end
  unsigned keepSelectingKeys = 0;  // key flags of a release that keep selecting
  int& bGroupMode;  // a pick selects the whole group or part
  int nStretchStage = 0;  // area stage of the stretch commands
  int nHyperlinkIndex = -1;  // entity remembered by the hyperlink command (33501)
  bool bLinkMode = false;  // the link display (33501)
  int nExternalTransformPhase = 0;
  int extTransformParams[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  bool bCheck1326 = false;  // remembered state of option-bar check box 1326
  int nHatchInputMethod = 0;  // input method of the hatching commands
  int nHoleCutInputMethod = 0;  // input method of hole-cutting hatching
  int nPatternInputMethod = 0;  // input method of figure patterns and inside cuts

  // ---- beginning and ending ------------------------------------------------------------
  bool BeginCommand(int nCmd, int nFamily);
  bool BeginCommandCore(int nCmd, int nFamily);
  bool BeginSelectionCommand(int nCmd, int nFamily, int nResume);
  void SetCommandPrompt(int promptId, int count, int total, int dragMode, int dragParam);
  void ShowOptionBar(int stripId, std::intptr_t lo, std::intptr_t hi);
  void SetPickKindMask(int mask);
  void ClearPickFilter(bool bAll);
  void SetDragMode(int mode, int param);
  void SetDragCursor(int mode);
  void EndCommand(bool bCommit);
  void ResetCommand(bool bShowIdleBarNow);
  void SuspendCommand(bool bSave);
  void InterruptCommand(bool bBegin, int nCmd);
  void ResumeOrEndCommand();

  // The status bar's prompt: id < 0 repeats the current prompt; id 0 clears
  // the click counter and shows the idle prompt.
  void ShowPrompt(int id);
  // The prompt text as shown (CP932).
  std::string PromptLine() const;

  // ---- command handlers ------------------------------------------------------------------
  void OnCommandEnd();  // 32830 "コマンド終了"
  void OnEndSelection();  // 32795 "選択終了"
  bool OnUpdateEndSelection() const;
  void OnTraceMode();  // 32947 "追跡モード" (after the check box toggled bTraceMode)

  // ---- dispatch ---------------------------------------------------------------------------
  // The left button was released over the view; State().clickPoint holds
  // the snapped world point (and areaStart the first corner of an area or
  // fence drag).
  void DispatchClick(unsigned keyFlags);
  // "選択終了" and the right button.
  void DispatchSelectionEnd();
  // Runs a step routine of the running command with an event (the undo
  // command's step-back, the execute commands of the option bar).
  void RunStep(StepId id, int event);
  // The same by the routine's name ("CDrawDoc::StepTwoPointLine" or
  // "StepTwoPointLine", as the undo command's table names them); an unknown
  // name does nothing.
  void RunStepByName(std::string_view name, int event) { RunStep(FindStepByName(name), event); }

  // ---- picking ------------------------------------------------------------------------------
  // The next entity of the kinds in mask near point (see pick.h).
  int PickEntity(const tagBPOINT& point, int mask, int* kind);
  // The snap radius in world units and the long-line length used by picking.
  double snapRadius = 1.0;
  double longLineLength = 1.0e6;

  bool AnythingPicked();
  int UndoStepCounter() const;

 private:
  void ClearStatusWarning() { m_host.StatusWarn(0); }
  void RunEntry(const StepEntry& e, int event);
  void AfterDispatch(int undoBefore);
  bool UndoChanged() const;
  void SetUndoChanged(bool b);
  void DispatchPickMode(unsigned keyFlags);
  void DispatchPointPath();
  void DispatchAreaRect(unsigned keyFlags);
  void DispatchFence();
  void ImmediateExecution(unsigned keyFlags, bool bArea);
  void CheckAutoSave(int nCmd);

  CDrawDoc& m_doc;
  EngineHost& m_host;
  ProgramSettings& m_settings;
  StepRegistry m_steps;
  EngineHooks m_hooks;
  CommandState m_state;
  PickCycle m_pick;
};

}  // namespace tv
