#pragma once
// The drawing view's mouse and keyboard input without a toolkit: the press
// and release protocol of the two buttons, the drag threshold, the angle
// drag, the area rectangle and fence line starts, the right-drag snap
// gestures, the two-button view operations, the wheel, the double click,
// the split-display cells and the key table.  The widget only translates
// its events into the calls here (device pixels, the key flags below) and
// gives the few services of MouseViewPort.

#include <functional>

#include "cad/engine/view_nav.h"

namespace tv {

class CommandEngine;
class SnapEngine;
class DragDisplay;
struct SnapModes;

// Key flags of a mouse message.
inline constexpr unsigned MK_LBUTTON = 0x01;
inline constexpr unsigned MK_RBUTTON = 0x02;
inline constexpr unsigned MK_SHIFT = 0x04;
inline constexpr unsigned MK_CONTROL = 0x08;
inline constexpr unsigned MK_MBUTTON = 0x10;

// The interaction settings the mouse reads (profile "Displays").
struct MouseSettings {
  int dragThreshold = 30;  // Big_Dot: pixels
  bool twoButtonOps = true;  // Both_Button
  int panCtrlSelector = 0;  // Right_Drag: right drag pans when the Ctrl state equals it
  bool doubleClickEnds = true;  // Dclick
  int upLeftAction = 1;  // LU_Drag (0-5)
  int upRightAction = 0;  // RU_Drag
  int downLeftAction = 2;  // LD_Drag
  bool clickCentres = true;  // Double_Down: a both-button click centres the view
  int wheelTowardZoomsIn = 1;  // Wheel: turning the wheel toward the user zooms in
  unsigned keepSelectingKeys = MK_CONTROL;  // Seq_Key
  int angleStep = 15;  // Drag_Angle (degrees)
  bool areaByDirection = false;  // Drag_Area
  bool zoomByClick = false;  // Big_One
  int spaceKey = 0;  // Space_Key: 0 area zoom, 1 selection end
  int swapPageKeys = 0;  // Big_Key
};

// ---- classifiers ------------------------------------------------------------------------
// The drag threshold as a divisor: at least 1.
int EffectiveThreshold(int threshold);
// True when the movement leaves the threshold square (|dx| or |dy| above
// it); exactly the threshold is still a click.
bool BeyondThreshold(int dx, int dy, int threshold);

struct RightGesture {
  int mode = 0;  // snap mode, 1 (a command posted), or 0 (no gesture)
  int cursor = 0;  // cursor id; 0 the arrow
  int postCommand = 0;  // the command posted once (33122, 32776) or 0
};
// The right-drag snap gesture: a = dx / threshold, b = dy / threshold
// (device y down); the first row of the table that matches wins.
RightGesture RightDragGesture(int dx, int dy, int threshold, int stickySnapMode,
                              int currentSnapMode);

// Two-button action codes.
inline constexpr int kViewOpNone = 0;
inline constexpr int kViewOpZoomRect = 1;
inline constexpr int kViewOpNext = 2;
inline constexpr int kViewOpPrevious = 3;
inline constexpr int kViewOpWholePaper = 4;
inline constexpr int kViewOpZoomOut = 5;
inline constexpr int kViewOpPanUp = 6;
inline constexpr int kViewOpPanDown = 7;
inline constexpr int kViewOpPanLeft = 8;
inline constexpr int kViewOpPanRight = 9;
inline constexpr int kViewOpExtents = 10;
inline constexpr int kViewOpZoom100 = 11;

// GestureAction(index 0-5) → {4, 2, 3, 10, 11, 5}; next (1) is -1 without a
// later screen memory, previous (2) -1 at the first one; other indices 0.
int GestureAction(int index, int historyCount, int historyCurrent);

struct TwoButtonContext {
  int threshold = 30;
  int upRight = 0, downLeft = 2, upLeft = 1;  // GestureAction indices
  int historyCount = 0, historyCurrent = 0;
  bool split = false;
  bool splitPageAbove0 = false;  // the first tile is beyond page 0
  bool splitFurtherPage = false;  // another page of tiles follows
};
// The action code of a two-button drag from (x0, y0) to (x1, y1);
// *rect is set when the rubber rectangle is drawn for it.
int TwoButtonGesture(int x0, int y0, int x1, int y1, const TwoButtonContext& c,
                     bool* rect = nullptr);
// The cursor shown for a code (0 the arrow, or 137 with clickCentres off).
int ViewOperationCursor(int code, bool clickCentres);

struct WheelAction {
  int command = 0;  // a command to send, or 0
  int zoom = 0;  // +1 zoom in at the point, -1 out, 0 none
};
// delta > 0 away from the user.
WheelAction WheelToAction(int delta, bool ctrl, bool shift, bool split, int towardZoomsIn);
// The wheel outside the drawing area (no point): zoom commands instead.
WheelAction WheelOutsideToAction(int delta, bool ctrl, bool shift, bool split, int towardZoomsIn);

// The split-display cell (0-15) under a client point; -1 outside or for a
// view narrower or lower than 4 pixels.
int SplitDisplayCell(int x, int y, int width, int height);

// ---- keys ----------------------------------------------------------------------------
// Virtual-key codes the view takes.
enum : int {
  VK_BACK = 0x08,
  VK_TAB = 0x09,
  VK_RETURN = 0x0D,
  VK_SHIFT = 0x10,
  VK_CONTROL = 0x11,
  VK_ESCAPE = 0x1B,
  VK_SPACE = 0x20,
  VK_PRIOR = 0x21,
  VK_NEXT = 0x22,
  VK_END = 0x23,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_INSERT = 0x2D,
  VK_DELETE = 0x2E,
  VK_APPS = 0x5D,
};

struct KeyContext {
  bool ctrl = false;
  bool shift = false;
  int splitMode = 0;
  int command = 0;  // running command id
  int step = 1;  // its step
  int lastCommand = 0;  // command repeated by Backspace (0 none)
  int spaceKey = 0;
  int swapPageKeys = 0;
};

enum class KeyTarget { None, MainWindow, View, CommandMenu, DigitKey, NudgeFigures };
struct KeyAction {
  KeyTarget target = KeyTarget::None;
  int command = 0;
};
// The dispatcher table; target None for a key it does not take (the frame's
// digit keys are tried by the caller: DigitKey).
KeyAction DispatchKey(int vk, const KeyContext& c);

// The Ctrl-then-letter rule of the key down: a letter C, V, X or Z with key
// flags 0 right after a key down of Ctrl posts its command directly.
class CtrlLetterState {
 public:
  // The command to post and true when the key down is consumed.
  bool KeyDown(int vk, unsigned keyFlags, int* command);
  void KeyUp() { m_ctrlAlone = false; }
  bool CtrlAlone() const { return m_ctrlAlone; }

 private:
  bool m_ctrlAlone = false;
};

// ---- the stateful protocol ------------------------------------------------------------------
// What the mouse needs of the widget besides the engine's host.
class MouseViewPort {
 public:
  virtual ~MouseViewPort() = default;
  virtual void SetCapture() {}
  virtual void ReleaseCapture() {}
  virtual bool HasCapture() const { return true; }
  virtual void SetCursor(int /*cursorId*/) {}
  // The drag display (rubber band) of the running command.
  virtual void EraseDragDisplay() {}
  virtual void RedrawDragDisplay(int /*x*/, int /*y*/) {}
  // The rubber rectangle of a view operation: shown from (x0, y0) to
  // (x1, y1), or hidden with show false.
  virtual void ViewRubberRect(bool /*show*/, int /*x0*/, int /*y0*/, int /*x1*/, int /*y1*/) {}
  // The picture shifted by a device vector while a pan drag runs; (0, 0)
  // with active false ends the preview.
  virtual void PanPreview(bool /*active*/, int /*dx*/, int /*dy*/) {}
  // The hint of an area selection in the message pane (string id).
  virtual void ShowHint(int /*stringId*/) {}
  // The split display's click on a cell.
  virtual void SplitCellClicked(int /*cell*/) {}
  // The right-button release that Part of the context menus handles: true
  // when a menu was shown (else the selection end runs).
  virtual bool ContextMenu(int /*x*/, int /*y*/, unsigned /*flags*/) { return false; }
  virtual int Width() const { return 0; }
  virtual int Height() const { return 0; }
};

// Commands with an option-bar angle and the kind of their angle drag: 1
// folded into the half plane (lower limit 0), -1 limited (lower limit in
// *lower), 0 free; false when the command starts none.  The rule is the
// command's angle trait (cad/res/ids/command_traits.h).
bool AngleDragKind(int command, int textMoveMethod, int stepState, int* kind, double* lower);
// Commands whose drags become fence lines at *minStep or later (the fence
// trait).
bool IsFenceCommand(int command, int* minStep);

class MouseInput {
 public:
  MouseInput(CommandEngine& engine, ViewNavigator& nav, MouseViewPort& port, MouseSettings& s)
      : m_engine(engine), m_nav(nav), m_port(port), m_s(s) {}

  // The snap modes the gestures change (null: no gesture changes a mode).
  void SetSnapModes(SnapModes* modes) { m_snap = modes; }
  // The snap engine that snaps the broken line's press point (null: the
  // point is not snapped); also gives its modes to the gestures.
  void SetSnapEngine(SnapEngine* snap);
  // The drag display the mouse moves update (null: only the port is
  // told); it also answers the engine's question for the angle measured by
  // an angle drag.
  void SetDragDisplay(DragDisplay* drag);
  // The text move method (option-bar control 1389) read by the angle drag.
  std::function<int()> textMoveMethod;
  // The device point of the last mouse message (OnSetCursor, menus).
  int lastX = 0, lastY = 0;
  // The area mode (1 fully inside, 2 partly inside) and group mode of area
  // selection: read through the sources when set (else the members), told
  // through onAreaModes when a drag direction chooses them.
  int areaMode = 1;
  int groupMode = 0;
  std::function<int()> areaModeSource;
  std::function<int()> groupModeSource;
  std::function<void(int areaMode, int groupMode)> onAreaModes;

  // ---- handlers ----------------------------------------------------------------------
  void OnLButtonDown(unsigned flags, int x, int y, bool penOrTouch = false);
  void OnLButtonUp(unsigned flags, int x, int y);
  void OnRButtonDown(unsigned flags, int x, int y, bool penOrTouch = false);
  void OnRButtonUp(unsigned flags, int x, int y);
  void OnMouseMove(unsigned flags, int x, int y);
  void OnLButtonDblClk(unsigned flags, int x, int y);
  // delta > 0 away from the user; the point in client pixels.
  void OnWheel(unsigned flags, int delta, int x, int y);
  void OnWheelOutside(unsigned flags, int delta);
  // The capture was taken away (another window, a menu): every drag ends
  // as cancelled, the engine state of a view operation is restored.
  void OnCaptureLost();

  // ---- helpers (public for tests) -------------------------------------------------------
  // The press at a device point: the press point (the command state's
  // clickPoint) in world units and, by drag mode, the drag current point -
  // the press point itself (18), constrained from the drag base point (15,
  // and the arrow 33140 in 14, 16, 17) or, for the broken line 33211 in 14,
  // 16, 17, snapped (and in 16 constrained).  Drag mode 1 keeps only the
  // device point.
  void BeginDrag(int x, int y);
  bool StartDragByThreshold(bool bFarAngle, bool bInputDrags, int dx, int dy);
  void SetSelectionCursor(bool bSet);
  void SetAreaCursor(bool bSet);
  void UpdateAngleDrag(int x, int y);
  TwoButtonContext GestureContext() const;
  void StartViewOperation(int x, int y);
  void ViewOperationFeedback(int x, int y);
  void FinishViewDrag(int x, int y);
  void FinishLeftRelease(unsigned flags, int x, int y);
  int CurrentGestureCode(int x, int y) const;

  // ---- state ------------------------------------------------------------------------------
  bool leftDown = false;
  bool rightDown = false;
  bool twoButton = false;
  int gestureCursor = 0;
  int panDx = 0, panDy = 0;
  bool panning = false;
  bool gestureActive = false;  // the right drag chose snap gestures
  int pressX = 0, pressY = 0;  // device press point
  int press2X = 0, press2Y = 0;  // second press point
  // Engine state saved by a view operation.
  int savedCommand = 0, savedDragMode = 0, savedCursor = 0;
  bool viewOpSaved = false;
  // Angle drag.
  tagBPOINT angleStart{0, 0}, angleCurrent{0, 0};
  double angleMeasured = 0, lengthMeasured = 0;
  int angleKind = 0;
  double angleLower = 0;
  // Split display cell last clicked (the document's selected split cell).
  int splitCell = -1;

  // The drag display drawn again at the last pointer position, for the
  // command and options as they now are (nothing while a button is down).
  void RefreshDrag();

 private:
  bool IsTwoButtonMouse(bool penOrTouch) const { return m_s.twoButtonOps && !penOrTouch; }
  void RightDragHandling(int dx, int dy, unsigned flags);
  void RestoreViewState();
  tagBPOINT ToWorld(int x, int y) const;
  // The drag display erased, or erased and drawn at (x, y), then the port
  // told (it blits).
  void EraseDrag();
  void RedrawDrag(int x, int y);

  CommandEngine& m_engine;
  ViewNavigator& m_nav;
  MouseViewPort& m_port;
  MouseSettings& m_s;
  SnapModes* m_snap = nullptr;
  SnapEngine* m_snapEngine = nullptr;
  DragDisplay* m_drag = nullptr;
  int m_rectShown = 0;  // the rubber rectangle of a view operation is shown
};

}  // namespace tv
