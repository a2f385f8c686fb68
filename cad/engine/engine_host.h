#pragma once
// What the command engine asks of the world outside it: the status bar's
// panes, the option bar, the view's cursor and drawing surface, the command
// router, the clock, the keyboard, dialog and message-box answers, the
// warning beep, and the application's automatic backup and macro recorder.
//
// The program implements it over the Qt frame and view; tests use a
// scripted host (tests/cad/engine/harness) that records every call and
// answers from scripts.  Every member has a harmless default so that a host
// needs to implement only what it has.  Texts are CP932 byte strings.

#include <cstdint>
#include <string>

namespace tv {

// Cursor ids the engine gives the view (resource ids of the cursors; 0 is
// the standard arrow).
inline constexpr int kCursorArrow = 0;
inline constexpr int kCursorDragView = 131;  // drag modes 1 and 3
inline constexpr int kCursorDrag49 = 137;  // drag mode 49
inline constexpr int kCursorDrag31 = 152;  // drag mode 31
inline constexpr int kCursorDelete = 139;  // the delete cursor flag
inline constexpr int kCursorMeasure = 172;  // the measure cursor flag
inline constexpr int kCursorAperture5 = 134;  // snap aperture sizes 5, 6, 7
inline constexpr int kCursorAperture6 = 135;
inline constexpr int kCursorAperture7 = 136;

// Key codes for IsKeyDown (the virtual-key numbers the program uses).
inline constexpr int kKeyShift = 0x10;
inline constexpr int kKeyControl = 0x11;
inline constexpr int kKeyAlt = 0x12;
inline constexpr int kKeyEscape = 0x1B;

class EngineHost {
 public:
  virtual ~EngineHost() = default;

  // ---- status bar ----------------------------------------------------------------
  // The message pane (pane 0): the prompt with its click counter.
  virtual void SetMessagePaneText(const std::string& /*textCp932*/) {}
  // The prompt pane: string id up to its first line break with icon 0 note,
  // 1 warning, 2 hint; id 0 clears the pane.
  virtual void StatusWarn(int /*stringId*/) {}
  // The coordinate panes: mode and the two values (mode -1: "X=", "Y=").
  virtual void ShowCoordinates(int /*mode*/, double /*a*/, double /*b*/) {}

  // ---- option bar ------------------------------------------------------------------
  // Builds the option bar from strip template `stripId` with the two values
  // its builder takes (for the idle bar 486 and strip 593 `lo` is the
  // drawing's title text, passed in `text`).
  virtual void BuildOptionBar(int /*stripId*/, std::intptr_t /*lo*/, std::intptr_t /*hi*/,
                              const std::string* /*text*/) {}
  // Makes the option bar store its current edit values for `command`, so
  // that the step routine sees what the user typed.
  virtual void ReadOptionBar(int /*command*/) {}

  // ---- view ---------------------------------------------------------------------------
  // Sets the cursor on the screen now.
  virtual void SetCursor(int /*cursorId*/) {}
  // Brackets incremental drawing into the view outside a repaint;
  // BeginViewDraw returns false when there is no view (then nothing is drawn
  // and EndViewDraw is not called).
  virtual bool BeginViewDraw() { return true; }
  virtual void EndViewDraw() {}
  // Has the whole view drawn anew.
  virtual void RefreshView() {}
  // The view's drawing context flushes its pending output.
  virtual void FlushView() {}
  // Releases the mouse capture of a view drag.
  virtual void ReleaseCapture() {}
  // The view's split display (layer, layer-group or partial-drawing tiles).
  virtual bool IsSplitDisplayOn() const { return false; }
  virtual void LeaveSplitDisplay() {}

  // ---- command router ---------------------------------------------------------------
  // Delivers a command now, as a menu command sent to the main window.
  virtual void SendCommand(int /*commandId*/) {}
  // Queues a command for delivery after the current one returns.
  virtual void PostCommand(int /*commandId*/) {}

  // ---- clock and keyboard -------------------------------------------------------------
  // Local date and time now as days since 30 December 1899 with the time
  // of day as the fraction (the date-time value the settings store).
  virtual double Now() const { return 0.0; }
  // Whether a key is held now (kKeyAlt ...).
  virtual bool IsKeyDown(int /*key*/) const { return false; }

  // ---- dialogs and messages -------------------------------------------------------------
  // A message box with the text and the button/icon flags of the class
  // library (MB_OK 0, MB_OKCANCEL 1, MB_YESNO 4 ...); returns the button
  // pressed (IDOK 1, IDCANCEL 2, IDYES 6, IDNO 7).
  virtual int MessageBox(const std::string& /*textCp932*/, unsigned /*flags*/) { return 1; }
  // A modal dialog by template id; returns IDOK (1) or IDCANCEL (2).
  virtual int RunDialog(int /*dialogId*/) { return 2; }
  virtual void Beep() {}

  // ---- application ----------------------------------------------------------------------
  // Writes the automatic backup of the drawing; true when it was written
  // (the engine then records the time of the backup).
  virtual bool AutoSave() { return false; }
  // The command tree's highlight goes back to its starting item.
  virtual void ResetCommandTreeHighlight() {}
  // Macro recording: state 1 while a macro is recorded; the end of a
  // command is recorded into it.
  virtual int MacroRecordingState() const { return 0; }
  virtual void RecordMacroEnd() {}
};

}  // namespace tv
