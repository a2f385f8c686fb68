/*
 * Turns raw mouse, wheel and key input into commands, snap-mode changes, drags and view moves. The
 * free functions first classify plain numbers such as offsets, modifier keys and codes, and
 * MouseInput then applies the results to the engine, the view navigation and the window port. A
 * button press records the press point, moves measure against it to choose between drag, gesture
 * and pan, and the release carries out what was chosen. The handlers share dragMode and
 * dragInputState in the engine's CommandState with the button flags kept here, so the order of
 * tests in each handler matters. Drag display is erased before a move is processed and drawn again
 * afterwards.
 */
#include "cad/engine/mouse_input.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "cad/engine/command_engine.h"
#include "cad/engine/drag_constraint.h"
#include "cad/engine/drag_display.h"
#include "cad/engine/snap.h"
#include "cad/res/ids/command_traits.h"

namespace tv {

namespace {

constexpr int kCursorGestureMid = 148;
constexpr int kCursorGestureOnFigure = 147;
constexpr int kCursorGestureTwoPoints = 204;
constexpr int kCursorGestureEnd = 146;
constexpr int kCursorGestureFree = 145;
constexpr int kCursorGestureEighth = 187;
constexpr int kCursorGestureGrid = 203;
constexpr int kCursorGestureCentre = 227;
constexpr int kCursorGestureText = 171;
constexpr int kCursorFence = 140;
constexpr int kCursorViewOp = 137;

}  // namespace

// Raises zero and negative thresholds to 1, because RightDragGesture divides by the result.
int EffectiveThreshold(int threshold) { return threshold < 1 ? 1 : threshold; }

// Either axis is enough, and the comparison is strict: with a threshold of 3, an offset of 3 is
// still a click and 4 is a drag. A negative threshold counts as 0, so one pixel of movement
// passes.
bool BeyondThreshold(int dx, int dy, int threshold) {
  const int t = std::max(threshold, 0);
  return std::abs(dx) > t || std::abs(dy) > t;
}

// Sorts the offset into eight directions by whole thresholds. Integer division drops the remainder
// towards zero, so with a threshold of 4 an offset of (7, -3) gives a = 1, b = 0 and counts as
// straight right. The empty result at the end is reached only when both quotients are 0, and
// callers read its mode 0 as no gesture.
RightGesture RightDragGesture(int dx, int dy, int threshold, int stickySnapMode,
                              int currentSnapMode) {
  const int t = EffectiveThreshold(threshold);
  const int a = dx / t, b = dy / t;
  if (a > 0 && b == 0) return {kSnapMidPoint, kCursorGestureMid, 0};
  if (a < 0 && b == 0) return {kSnapOnFigure, kCursorGestureOnFigure, 0};
  // Mode 1 is never stored as a snap mode by RightDragHandling; the third value is posted as a
  // command instead.
  if (a == 0 && b < 0) return {1, kCursorGestureTwoPoints, kSnapTwoPoints};
  if (a == 0 && b > 0) {
    int mode = stickySnapMode;
    // Dragging down returns to the sticky mode. If that is already current, the gesture would
    // change nothing, so it switches between the free and the end-or-cross mode instead.
    if (mode == currentSnapMode)
      mode = currentSnapMode == kSnapEndOrCross ? kSnapFree : kSnapEndOrCross;
    return {mode, mode == kSnapEndOrCross ? kCursorGestureEnd : kCursorGestureFree, 0};
  }
  // The case a == 0 has already returned above, so here and in the later test for b > 0 the
  // condition a <= 0 really means a < 0.
  if (a <= 0 && b < 0) return {kSnapCircleEighth, kCursorGestureEighth, 0};
  if (a > 0 && b < 0) return {1, kCursorGestureGrid, kSnapGrid};
  if (a <= 0 && b > 0) return {kSnapCentre, kCursorGestureCentre, 0};
  if (a > 0 && b > 0) return {kSnapTextPoint, kCursorGestureText, 0};
  return {};
}

// Maps a configured action index from 0 to 5 to a view operation. An index outside that range
// gives 0, while a history step that cannot be taken gives -1. With 3 entries and the current one
// at 2, 3 - 2 <= 1, so there is no next view; at entry 0 there is no previous one.
int GestureAction(int index, int historyCount, int historyCurrent) {
  static const int kCodes[6] = {kViewOpWholePaper, kViewOpNext,    kViewOpPrevious,
                                kViewOpExtents,    kViewOpZoom100, kViewOpZoomOut};
  if (index < 0 || index > 5) return 0;
  if (index == 1 && historyCount - historyCurrent <= 1) return -1;
  if (index == 2 && historyCurrent <= 0) return -1;
  return kCodes[index];
}

// Each axis must pass the threshold by itself, so diagonals need both. With a threshold of 3, a
// move of (10, 2) pans right, while (10, 5) is right and down and gives the zoom rectangle. Device
// y grows downwards. The optional rect output tells the caller whether a rubber rectangle belongs
// to the operation.
int TwoButtonGesture(int x0, int y0, int x1, int y1, const TwoButtonContext& c, bool* rect) {
  const int e = std::max(c.threshold, 0);
  const bool right = x1 > x0 + e, left = x1 < x0 - e;
  const bool down = y1 > y0 + e, up = y1 < y0 - e;
  int code = 0;
  bool r = false;
  auto action = [&](int index) {
    const int a = GestureAction(index, c.historyCount, c.historyCurrent);
    // Zooming out also works on the dragged rectangle, so a configured diagonal with that action
    // shows the rubber rectangle too.
    r = a == kViewOpZoomOut;
    return a;
  };
  if (right && down) {
    code = c.split ? 0 : kViewOpZoomRect;
    r = !c.split;
  } else if (right && up) {
    code = c.split ? 4 : action(c.upRight);
  } else if (right) {
    code = c.split ? 0 : kViewOpPanRight;
  } else if (left && down) {
    // In split display the left diagonals turn pages, and -1 is returned when there is no page in
    // that direction.
    code = c.split ? (c.splitPageAbove0 ? 3 : -1) : action(c.downLeft);
  } else if (left && up) {
    code = c.split ? (c.splitFurtherPage ? 2 : -1) : action(c.upLeft);
  } else if (left) {
    code = c.split ? 0 : kViewOpPanLeft;
  } else if (down) {
    code = c.split ? 0 : kViewOpPanDown;
  } else if (up) {
    code = c.split ? 0 : kViewOpPanUp;
  }
  if (c.split) r = false;
  if (rect) *rect = r;
  return code;
}

// Codes 1 to 11 index the table directly, so its order must follow the operation codes. Code 0 and
// the -1 for an unavailable step both take the fallback, which depends on whether a plain click
// centres the view.
int ViewOperationCursor(int code, bool clickCentres) {
  static const int kCursors[12] = {0, 131, 133, 132, 138, 205, 302, 303, 304, 305, 306, 307};
  if (code >= 1 && code <= 11) return kCursors[code];
  return clickCentres ? 0 : kCursorViewOp;
}

// Split display takes priority over Ctrl, and Ctrl over Shift. Only the sign of delta counts, so a
// fast turn reported as one large delta is still one step. The result holds either a command or a
// zoom direction, never both, and a delta of 0 gives neither.
WheelAction WheelToAction(int delta, bool ctrl, bool shift, bool split, int towardZoomsIn) {
  if (delta > 0) {
    if (split) return {kCmdZoomDown, 0};
    if (ctrl) return {kCmdPanLeft, 0};
    if (shift) return {kCmdPanUp, 0};
    return {0, towardZoomsIn ? -1 : 1};
  }
  if (delta < 0) {
    if (split) return {kCmdZoomUp, 0};
    if (ctrl) return {kCmdPanRight, 0};
    if (shift) return {kCmdPanDown, 0};
    return {0, towardZoomsIn ? 1 : -1};
  }
  return {};
}

// No pointer position is available here, so a zoom about a point is replaced by the zoom command
// of the same direction.
WheelAction WheelOutsideToAction(int delta, bool ctrl, bool shift, bool split, int towardZoomsIn) {
  if (split) return {};
  WheelAction a = WheelToAction(delta, ctrl, shift, false, towardZoomsIn);
  if (a.zoom != 0) a = {a.zoom > 0 ? kCmdZoomUp : kCmdZoomDown, 0};
  return a;
}

// Numbers the cells of a 4 by 4 grid row by row. In a 400 by 400 window, (250, 150) is column 2,
// row 1, so cell 6. Cell sizes are rounded down, so leftover pixels at the right and bottom edges
// belong to no cell: at width 402, x = 400 gives column 4 and -1. Windows under 4 pixels in either
// direction also give -1.
int SplitDisplayCell(int x, int y, int width, int height) {
  const int cw = width / 4, ch = height / 4;
  if (cw <= 0 || ch <= 0 || x < 0 || y < 0) return -1;
  const int col = x / cw, row = y / ch;
  if (col > 3 || row > 3) return -1;
  return col + 4 * row;
}

KeyAction DispatchKey(int vk, const KeyContext& c) {
  using T = KeyTarget;
  // Ctrl combinations not listed here drop through to the second switch, which is how Ctrl+Space,
  // Ctrl+Home and Ctrl with the arrow keys get their own meanings.
  if (c.ctrl) {
    switch (vk) {
      case 'C':
        return {T::MainWindow, ID_EDIT_COPY};
      case 'V':
        return {T::MainWindow, ID_EDIT_PASTE};
      case 'X':
        return {T::MainWindow, ID_EDIT_CUT};
      case 'Z':
        return {T::MainWindow, ID_EDIT_UNDO};
      default:
        break;
    }
  }
  switch (vk) {
    case VK_BACK:
      return {T::MainWindow, c.lastCommand};
    case VK_TAB:
      return {T::MainWindow, c.shift ? ID_PREVIOUS_SNAP_MODE : ID_NEXT_SNAP_MODE};
    case VK_RETURN:
      return {T::View, kCmdRedraw};
    case VK_ESCAPE:
      // The view holds no in-place items: Esc ends the running command, as
      // the command menu's "コマンド終了" shows.
      return {T::MainWindow, kCmdCommandEnd};
    case VK_SPACE: {
      if (c.splitMode != 0) return {T::MainWindow, kCmdCommandEnd};
      if (c.command == kCmdViewDrag) return {T::MainWindow, kCmdAreaZoom};
      // The setting chooses what Space does and Ctrl swaps the two choices: with spaceKey at 0,
      // Space alone starts the area zoom and Ctrl+Space ends the selection.
      bool zoom = c.spaceKey == 0;
      if (c.ctrl) zoom = !zoom;
      return {T::MainWindow, zoom ? kCmdAreaZoom : kCmdEndSelection};
    }
    case VK_PRIOR:
      return {T::View, c.swapPageKeys ? kCmdZoomDown : kCmdZoomUp};
    case VK_NEXT:
      return {T::View, c.swapPageKeys ? kCmdZoomUp : kCmdZoomDown};
    case VK_END:
      return {T::MainWindow, kCmdEndSelection};
    case VK_HOME:
      return {T::View, c.ctrl ? kCmdExtents : kCmdWholePaper};
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      if (c.ctrl && c.command == ID_RELATIVE_MOVE && c.step >= 2) return {T::NudgeFigures, vk};
      static const int kPan[4] = {kCmdPanLeft, kCmdPanUp, kCmdPanRight, kCmdPanDown};
      // The table relies on the key codes for left, up, right and down being consecutive in that
      // order, so VK_UP - VK_LEFT is 1 and selects the upward pan.
      return {T::View, kPan[vk - VK_LEFT]};
    }
    case VK_INSERT:
      return {T::MainWindow, kCmdPasteFigure};
    case VK_DELETE:
      return {T::MainWindow, kCmdDelete};
    case VK_APPS:
      return {T::CommandMenu, 0};
    default:
      // Every key without a case ends up here, not only digits, so the receiver has to sort them
      // out.
      return {T::DigitKey, vk};
  }
}

// Recognises a Ctrl letter from the order of key presses: the key down before it must have been
// Ctrl, with no flags given. A matched letter returns before the flag is updated, so C and then V
// both work under one held Ctrl. Any other key clears the flag. The command is written only when
// the result is true.
bool CtrlLetterState::KeyDown(int vk, unsigned keyFlags, int* command) {
  if (m_ctrlAlone && keyFlags == 0) {
    int id = 0;
    switch (vk) {
      case 'C':
        id = ID_EDIT_COPY;
        break;
      case 'V':
        id = ID_EDIT_PASTE;
        break;
      case 'X':
        id = ID_EDIT_CUT;
        break;
      case 'Z':
        id = ID_EDIT_UNDO;
        break;
      default:
        break;
    }
    if (id) {
      if (command) *command = id;
      return true;
    }
  }
  m_ctrlAlone = vk == VK_CONTROL;
  return false;
}

// Looks up how a command measures an angle drag: kind 1 folds, -1 limits and 0 leaves the angle
// free, with lower set to -90 only for the two Limit90 rules. An unknown command is treated as
// having no angle drag. When the result is false, kind is left unset, so callers must test the
// result first.
bool AngleDragKind(int command, int textMoveMethod, int stepState, int* kind, double* lower) {
  *lower = 0;
  const CommandTraits* c = FindCommandTraits(command);
  switch (c ? c->angle : AngleDragRule::None) {
    case AngleDragRule::FoldFreeText:
      if (textMoveMethod != 0) return false;
      [[fallthrough]];
    case AngleDragRule::Fold:
      *kind = 1;
      return true;
    case AngleDragRule::Limit90:
    case AngleDragRule::Limit90Inside:
      *lower = -90;
      [[fallthrough]];
    case AngleDragRule::Limit:
      *kind = -1;
      return true;
    case AngleDragRule::FreeFirstMode:
      if (stepState != 0) return false;
      [[fallthrough]];
    case AngleDragRule::Free:
      *kind = 0;
      return true;
    case AngleDragRule::None:
      break;
  }
  return false;
}

// A fenceMinStep of 0 marks a command without a fence, and minStep is then left untouched.
bool IsFenceCommand(int command, int* minStep) {
  const CommandTraits* c = FindCommandTraits(command);
  if (!c || c->fenceMinStep == 0) return false;
  *minStep = c->fenceMinStep;
  return true;
}

// ---- MouseInput ---------------------------------------------------------------------------

tagBPOINT MouseInput::ToWorld(int x, int y) const {
  // Before a drawing context exists, device pixels serve as world units with y negated, because
  // device y runs downwards: (10, 20) becomes (10, -20).
  const DrawContext* dc = m_nav.Context();
  if (!dc) return {static_cast<double>(x), static_cast<double>(-y)};
  return DcDeviceToWorld(dc, {x, y});
}

void MouseInput::OnLButtonDown(unsigned flags, int x, int y, bool penOrTouch) {
  lastX = x;
  lastY = y;
  // A repeated press while the button is already held must not move the press point or restart the
  // drag.
  if (leftDown) return;
  twoButton = IsTwoButtonMouse(penOrTouch);
  if (!twoButton && (flags & MK_RBUTTON)) return;
  // Embedded OLE items have no counterpart here: nothing is hit.
  leftDown = true;
  if (twoButton && (flags & MK_RBUTTON)) {
    StartViewOperation(x, y);
    return;
  }
  rightDown = false;
  // The window zoom is waiting for its second corner. Returning here keeps pressX and pressY at
  // the first corner, which FinishViewDrag needs for the rectangle.
  if (m_engine.State().dragMode == 2) return;
  pressX = x;
  pressY = y;
  m_port.SetCapture();
  BeginDrag(x, y);
}

void MouseInput::SetSnapEngine(SnapEngine* snap) {
  m_snapEngine = snap;
  // The pointer refers to a member of the snap engine, so that object has to stay alive as long as
  // gestures can be handled.
  if (snap) m_snap = &snap->modes;
}

void MouseInput::SetDragDisplay(DragDisplay* drag) {
  m_drag = drag;
  // The hook captures this object and reads the angle at the time of the call, so the engine must
  // not call it after this object is gone.
  if (drag) m_engine.Hooks().dragAngle = [this] { return angleMeasured; };
}

void MouseInput::EraseDrag() {
  if (m_drag) m_drag->EraseDragDisplay();
  m_port.EraseDragDisplay();
}

// Redraws the preview at the last pointer position when something other than a mouse move has
// changed it. It does nothing while a button is held or a view operation or window zoom is under
// way.
void MouseInput::RefreshDrag() {
  if (leftDown || rightDown || m_engine.State().dragMode == 1 || m_engine.State().dragMode == 2 ||
      m_engine.State().dragMode == 3)
    return;
  EraseDrag();
  RedrawDrag(lastX, lastY);
}

void MouseInput::RedrawDrag(int x, int y) {
  if (m_drag) {
    // The measured values must be handed over before the update, or the preview would show the
    // angle of the previous move.
    m_drag->angleDrag = {angleStart, lengthMeasured, angleMeasured};
    m_drag->UpdateDragPreview(x, y);
  }
  m_port.RedrawDragDisplay(x, y);
}

// Records the pressed point in world units and, for the drag modes that need it, sets the current
// point at once, so that a press without any movement already has a valid, constrained position.
void MouseInput::BeginDrag(int x, int y) {
  CommandState& st = m_engine.State();
  const int mode = st.dragMode;
  if (mode == 1) return;  // the window zoom's first corner: the device point only
  const tagBPOINT w = ToWorld(x, y);
  st.clickPoint = w;
  const int cmd = m_engine.nCommand;
  const DragConstraint constraint(m_engine, m_nav.Context());
  // The base point is passed as a copy: the broken line's start radius
  // would move it.
  auto constrain = [&] {
    tagBPOINT base = st.dragBasePoint;
    double length = 0, angle = 0;
    constraint.ConstrainDrag(&base, &st.dragCurrentPoint, &length, &angle);
  };
  switch (mode) {
    case 15:
      st.dragCurrentPoint = w;
      constrain();
      break;
    case 14:
    case 16:
    case 17:
      if (cmd == ID_BROKEN_LINE) {
        // Starts as the raw point, so without a snap engine the press is used unsnapped. With one,
        // grid snap takes the place of the normal snap search, and only mode 16 is constrained
        // afterwards.
        tagBPOINT p = w;
        if (m_snapEngine) {
          if (m_snapEngine->modes.bGridSnap) m_snapEngine->SnapToGridIfOn(w, &p);
          else m_snapEngine->ResolveSnapKeepCycle(w, &p);
        }
        st.dragCurrentPoint = p;
        if (mode == 16) constrain();
      } else if (cmd == ID_ARROW_LINE) {
        st.dragCurrentPoint = w;
        constrain();
      }
      break;
    case 18:
      st.dragCurrentPoint = w;
      break;
    case 46:
      // The line from length and angle takes its direction from the
      // pressed point, at the bar's length (and the 水平垂直 step).
      if (cmd == ID_LINE_LENGTH_ANGLE) {
        st.dragCurrentPoint = w;
        constrain();
      }
      break;
    default:
      break;
  }
}

// Tells whether the offset counts as a drag and, if bInputDrags is set, also starts the matching
// one: fence, selection area or angle. Without bInputDrags it only measures and changes no state.
// It is called on every move, so each start is guarded by a state test and runs once per drag.
bool MouseInput::StartDragByThreshold(bool bFarAngle, bool bInputDrags, int dx, int dy) {
  const int t = std::max(m_s.dragThreshold, 0);
  if (!BeyondThreshold(dx, dy, t)) return false;
  if (!bInputDrags) return true;
  CommandState& st = m_engine.State();
  const int cmd = m_engine.nCommand;

  int minStep = 0;
  if (IsFenceCommand(cmd, &minStep)) {
    // Until the command has reached its fence step, even a long move is reported as no drag.
    if (st.step < minStep) return false;
    if (st.dragMode != 28) {
      st.dragInputState = 28;
      st.dragMode = 28;
      // The fence starts where the button went down, not where the threshold was crossed, so no
      // part of the movement is lost.
      const tagBPOINT w = ToWorld(pressX, pressY);
      st.clickPoint = w;
      st.areaStart = w;
      st.dragBasePoint = w;
      st.cursor = kCursorFence;
      m_port.SetCursor(kCursorFence);
    }
    return true;
  }

  if (m_engine.pickFilter.active) {
    // An area needs both axes beyond the threshold, since a move along one axis would span an
    // empty rectangle. Such a move still returns true below but starts nothing.
    if (std::abs(dx) > t && std::abs(dy) > t) {
      if (m_s.areaByDirection) {
        areaMode = dx < 0 ? 2 : 1;
        groupMode = dy > 0 ? 1 : 0;
        if (onAreaModes) onAreaModes(areaMode, groupMode);
      }
      SetSelectionCursor(true);
      if (st.dragMode != 27) {
        st.stepWork = 0.0;
        st.dragInputState = 27;
        st.dragMode = 27;
        st.areaStart = ToWorld(pressX, pressY);
      }
    }
    return true;
  }

  if (st.dragInputState != 1) {
    // With bFarAngle the angle drag needs twice the distance: at a threshold of 4 it starts at 9
    // pixels, not at 5, so a slightly shaky click does not start one.
    const bool far = std::abs(dx) > 2 * t || std::abs(dy) > 2 * t;
    int kind = 0;
    double lower = 0;
    const int method = textMoveMethod ? textMoveMethod() : 0;
    if ((!bFarAngle || far) &&
        AngleDragKind(cmd, method, m_engine.Doc().m_Cmd.lineSymbolMode, &kind, &lower)) {
      st.dragInputState = 1;
      angleStart = angleCurrent = ToWorld(pressX, pressY);
      angleMeasured = 0.0;
      lengthMeasured = 0.0;
      angleKind = kind;
      angleLower = lower;
      st.cursor = kCursorArrow;
      m_port.SetCursor(kCursorArrow);
    }
  }
  return true;
}

void MouseInput::SetSelectionCursor(bool bSet) {
  // The source callbacks, when set, take precedence over the modes stored here.
  const int am = areaModeSource ? areaModeSource() : areaMode;
  const bool groups = groupModeSource ? groupModeSource() != 0 : groupMode != 0;
  int cursor, hint;
  if (am == 1) {
    cursor = groups ? 151 : 143;
    hint = groups ? 532 : 531;
  } else {
    cursor = groups ? 150 : 149;
    hint = groups ? 530 : 529;
  }
  // The cursor is recorded even when bSet is false, so a later restore from the state shows the
  // right one.
  m_engine.State().cursor = cursor;
  if (bSet) {
    m_port.SetCursor(cursor);
    m_port.ShowHint(hint);
  }
}

void MouseInput::SetAreaCursor(bool bSet) {
  CommandState& st = m_engine.State();
  if (st.dragInputState == 27) {
    SetSelectionCursor(bSet);
  } else if (st.dragInputState == 28) {
    st.cursor = kCursorFence;
    if (bSet) m_port.SetCursor(kCursorFence);
  }
}

void MouseInput::UpdateAngleDrag(int x, int y) {
  angleCurrent = ToWorld(x, y);
  const double dx = angleCurrent.x - angleStart.x, dy = angleCurrent.y - angleStart.y;
  lengthMeasured = std::sqrt(dx * dx + dy * dy);
  // At zero length there is no direction, so the last measured angle is kept.
  if (!(lengthMeasured > 0)) return;
  angleMeasured = MeasureDragAngle(angleKind, angleLower, m_s.angleStep, dx, dy, angleMeasured);
}

void MouseInput::OnMouseMove(unsigned flags, int x, int y) {
  lastX = x;
  lastY = y;
  const int dx = x - pressX, dy = y - pressY;
  CommandState& st = m_engine.State();
  // Measured before any branch below, so that whichever path redraws the drag uses the new angle.
  if (st.dragInputState == 1) UpdateAngleDrag(x, y);

  if (flags & MK_RBUTTON) {
    if (m_engine.nCommand == kCmdViewDrag) {
      // Both buttons down: the two-button operation's feedback.
      if (st.dragMode == 3 && m_port.HasCapture()) ViewOperationFeedback(x, y);
      return;
    }
    if (!rightDown) return;  // a right button not pressed over the view
    if (m_engine.Host().IsSplitDisplayOn()) return;
    EraseDrag();
    if (!m_port.HasCapture()) return;
    if (twoButton) {
      RightDragHandling(dx, dy, flags);
    } else if (m_engine.pickFilter.active) {
      StartDragByThreshold(false, true, dx, dy);
      RedrawDrag(x, y);
    } else if (st.dragInputState != 0) {
      // Input drags use the right button when twoButton is false, so one already running only
      // needs redrawing. A snap gesture is considered below only if the threshold was passed and
      // no input drag started.
      RedrawDrag(x, y);
    } else if (StartDragByThreshold(false, true, dx, dy) && st.dragInputState == 0) {
      RightDragHandling(dx, dy, flags);
    }
    return;
  }

  const int mode = st.dragMode;
  if (mode == 1) return;
  if (mode == 2 || mode == 3) {
    // Mode 2 follows the pointer without a held button, because its first corner was already
    // released; mode 3 needs the left button down.
    if (m_port.HasCapture() && (leftDown || mode == 2)) ViewOperationFeedback(x, y);
    return;
  }
  EraseDrag();
  if (leftDown && m_port.HasCapture()) {
    if (StartDragByThreshold(twoButton, twoButton, dx, dy) && !twoButton) {
      // Starts from the press point, so the distance covered before the threshold counts towards
      // the gesture.
      StartViewOperation(pressX, pressY);
      ViewOperationFeedback(x, y);
      return;
    }
  }
  RedrawDrag(x, y);
}

void MouseInput::RightDragHandling(int dx, int dy, unsigned flags) {
  const int ctrl = (flags & MK_CONTROL) ? 1 : 0;
  // The selector is compared with 0 or 1: at 0 a plain right drag pans and Ctrl gives the snap
  // gestures, at 1 it is the other way round.
  if (ctrl == m_s.panCtrlSelector) {
    // Pan by drag: the backing image follows the pointer; the window moves
    // when the button is released.
    if (!panning && !BeyondThreshold(dx, dy, twoButton ? 0 : m_s.dragThreshold)) return;
    panning = true;
    panDx = dx;
    panDy = dy;
    m_port.PanPreview(true, dx, dy);
    return;
  }
  gestureActive = true;
  const int sticky = m_snap ? m_snap->nStickySnapMode : kSnapEndOrCross;
  const int current = m_snap ? m_snap->nSnapMode : kSnapEndOrCross;
  const RightGesture g = RightDragGesture(dx, dy, m_s.dragThreshold, sticky, current);
  if (g.mode == 0) {
    gestureCursor = 0;
    m_port.SetCursor(kCursorArrow);
    return;
  }
  // Moves arrive continuously, so the command is posted only when the gesture's cursor changes,
  // not once per move.
  if (g.postCommand && gestureCursor != g.cursor) m_engine.Host().PostCommand(g.postCommand);
  gestureCursor = g.cursor;
  // The free and end-or-cross modes wait for the release. Setting them here would change the
  // current mode that RightDragGesture compares with, and the result would flip on the next move.
  if (g.mode != kSnapFree && g.mode != kSnapEndOrCross && g.mode != 1 && m_snap)
    m_snap->nSnapMode = g.mode;
  m_port.SetCursor(g.cursor);
}

TwoButtonContext MouseInput::GestureContext() const {
  TwoButtonContext c;
  c.threshold = m_s.dragThreshold;
  c.upRight = m_s.upRightAction;
  c.downLeft = m_s.downLeftAction;
  c.upLeft = m_s.upLeftAction;
  const ViewMemory& mem = m_nav.Memory();
  c.historyCount = mem.historyCount;
  c.historyCurrent = mem.historyCurrent;
  c.split = m_engine.Host().IsSplitDisplayOn();
  c.splitPageAbove0 = m_nav.splitFirst > 0;
  c.splitFurtherPage = m_nav.splitFirst + SPLIT_TILES_PER_PAGE < m_nav.TileCount();
  return c;
}

int MouseInput::CurrentGestureCode(int x, int y) const {
  return TwoButtonGesture(press2X, press2Y, x, y, GestureContext());
}

void MouseInput::StartViewOperation(int x, int y) {
  CommandState& st = m_engine.State();
  // Saves the interrupted command only on first entry. Saving again during a view drag would
  // overwrite it with the view drag itself and leave nothing to return to.
  if (m_engine.nCommand != kCmdViewDrag) {
    savedCommand = m_engine.nCommand;
    savedDragMode = st.dragMode;
    savedCursor = st.cursor;
    viewOpSaved = true;
  }
  m_engine.nCommand = kCmdViewDrag;
  st.dragMode = 3;
  st.cursor = m_s.clickCentres ? kCursorArrow : kCursorViewOp;
  m_port.SetCursor(st.cursor);
  pressX = press2X = x;
  pressY = press2Y = y;
  m_port.SetCapture();
}

void MouseInput::ViewOperationFeedback(int x, int y) {
  if (m_engine.State().dragMode == 2) {
    m_port.ViewRubberRect(true, pressX, pressY, x, y);
    m_rectShown = 1;
    return;
  }
  bool rect = false;
  const int code = TwoButtonGesture(press2X, press2Y, x, y, GestureContext(), &rect);
  if (rect) {
    m_port.ViewRubberRect(true, press2X, press2Y, x, y);
    m_rectShown = 1;
  } else if (m_rectShown) {
    m_port.ViewRubberRect(false, 0, 0, 0, 0);
    m_rectShown = 0;
  }
  m_port.SetCursor(ViewOperationCursor(code, m_s.clickCentres));
}

void MouseInput::RestoreViewState() {
  CommandState& st = m_engine.State();
  // The saved state is used once. Without it, the view drag was started as a command of its own
  // and is simply ended.
  if (viewOpSaved) {
    m_engine.nCommand = savedCommand;
    st.dragMode = savedDragMode;
    st.cursor = savedCursor;
    viewOpSaved = false;
    m_engine.Host().SetCursor(st.cursor);
  } else {
    m_engine.SuspendCommand(false);
  }
}

void MouseInput::FinishViewDrag(int x, int y) {
  CommandState& st = m_engine.State();
  const bool windowZoom = st.dragMode == 2;
  const int code = windowZoom ? kViewOpZoomRect : CurrentGestureCode(x, y);
  // The rubber rectangle has to go before the view changes beneath it.
  if (m_rectShown) {
    m_port.ViewRubberRect(false, 0, 0, 0, 0);
    m_rectShown = 0;
  }
  const bool split = m_engine.Host().IsSplitDisplayOn();
  const int x0 = windowZoom ? pressX : press2X, y0 = windowZoom ? pressY : press2Y;
  switch (code) {
    case kViewOpZoomRect:
      m_nav.ZoomToDeviceRect(x0, y0, x, y);
      break;
    case kViewOpNext:
      if (split) m_nav.OnZoomUp();
      else m_nav.OnNextScreen();
      break;
    case kViewOpPrevious:
      if (split) m_nav.OnZoomDown();
      else m_nav.OnPrevScreen();
      break;
    case kViewOpWholePaper:
      m_nav.OnWholePaper();
      break;
    case kViewOpZoomOut:
      m_nav.ZoomOutOntoDeviceRect(x0, y0, x, y);
      break;
    case kViewOpPanUp:
    case kViewOpPanDown:
    case kViewOpPanLeft:
    case kViewOpPanRight:
      m_nav.PanByDevice(x - x0, y - y0);
      break;
    case kViewOpExtents:
      m_nav.OnExtents();
      break;
    case kViewOpZoom100:
      m_nav.ZoomAboutCentre(2.0);
      break;
    default:
      break;
  }
  // Read before RestoreViewState clears the flag.
  const bool wasViewOp = viewOpSaved;
  if (windowZoom && !wasViewOp) {
    m_engine.SuspendCommand(false);
  } else if (!split || code != kViewOpWholePaper) {
    RestoreViewState();
  }
  m_port.ReleaseCapture();
  // Runs after the restore, so that ending the selection reaches the interrupted command and not
  // the view drag.
  if (code == kViewOpNone) {
    if (m_s.clickCentres) {
      m_nav.CentreOnDevice(x, y);
    } else {
      m_engine.DispatchSelectionEnd();
      st.dragInputState = 0;
    }
  }
}

void MouseInput::FinishLeftRelease(unsigned flags, int x, int y) {
  CommandState& st = m_engine.State();
  const int mode = st.dragMode;
  if (mode == 1) {
    if (m_s.zoomByClick) {
      m_nav.ZoomAtPoint(true, pressX, pressY);
      m_engine.SuspendCommand(false);
      m_port.ReleaseCapture();
    } else {
      st.dragMode = 2;  // the capture stays for the second corner
    }
    return;
  }
  if (mode == 2 || mode == 3) {
    if (m_port.HasCapture()) {
      // Copied first, because FinishViewDrag can reset dragInputState to 0.
      const int inputState = st.dragInputState;
      FinishViewDrag(x, y);
      if (inputState > 1) {
        pressX = press2X;
        pressY = press2Y;
        st.canUndo = true;
      }
    }
    return;
  }
  m_port.ReleaseCapture();
  if (m_engine.nCommand != kCmdIdle || mode == 27) EraseDrag();
  m_engine.Host().FlushView();
  // For an area or a fence the click point becomes the release point; its start stays in
  // areaStart.
  if (mode == 27 || mode == 28) st.clickPoint = ToWorld(x, y);
  if (m_engine.Host().IsSplitDisplayOn()) {
    const int cell = SplitDisplayCell(x, y, m_port.Width(), m_port.Height());
    if (cell >= 0) {
      splitCell = cell;
      m_port.SplitCellClicked(cell);
    }
    return;
  }
  m_engine.DispatchClick(flags);
}

void MouseInput::OnLButtonUp(unsigned flags, int x, int y) {
  lastX = x;
  lastY = y;
  // While the right button is still held, the operation is not over; the release of the last
  // button finishes it.
  if (flags & MK_RBUTTON) return;
  if (leftDown) {
    leftDown = false;
    FinishLeftRelease(flags, x, y);
  }
  // Finishes a right press whose own release was ignored because the left button was still down.
  if (rightDown) OnRButtonUp(flags, x, y);
}

void MouseInput::OnRButtonDown(unsigned flags, int x, int y, bool penOrTouch) {
  lastX = x;
  lastY = y;
  if (rightDown) return;
  twoButton = IsTwoButtonMouse(penOrTouch);
  // When idle, the pick filter follows the kind of mouse, and that decides whether a later drag
  // selects an area.
  if (m_engine.nCommand == kCmdIdle) m_engine.pickFilter.active = twoButton ? 1 : 0;
  if (m_engine.State().dragInputState == 1) return;
  if (twoButton && (flags & MK_LBUTTON)) {
    StartViewOperation(x, y);
    return;
  }
  if (!twoButton && leftDown) return;
  rightDown = true;
  gestureCursor = 0;
  gestureActive = false;
  panning = false;
  panDx = panDy = 0;
  if (m_engine.nCommand != kCmdIdle) {
    EraseDrag();
    // A right press cancels a window zoom that works by corners. With zoomByClick the command
    // stays, because the right release then zooms the other way.
    if (m_engine.nCommand == kCmdViewDrag && !m_s.zoomByClick) m_engine.SuspendCommand(false);
    m_port.SetCursor(kCursorArrow);
  }
  pressX = x;
  pressY = y;
  m_port.SetCapture();
}

void MouseInput::OnRButtonUp(unsigned flags, int x, int y) {
  lastX = x;
  lastY = y;
  if (flags & MK_LBUTTON) return;
  if (!rightDown) {
    // The end of a two-button operation whose left button went up first.
    leftDown = false;
    FinishLeftRelease(flags, x, y);
    return;
  }
  rightDown = false;
  CommandState& st = m_engine.State();
  // With this kind of mouse an area, fence or angle drag ran on the right button, so its release
  // is completed as a left release would be.
  if (!twoButton && st.dragInputState != 0) FinishLeftRelease(flags, x, y);
  m_port.ReleaseCapture();
  m_engine.Host().StatusWarn(0);
  if (st.dragMode == 1 && m_s.zoomByClick) {
    m_nav.ZoomAtPoint(false, x, y);
    m_engine.SuspendCommand(false);
    return;
  }
  if (m_engine.Host().IsSplitDisplayOn()) {
    if (st.step == 1) {
      const int cell = SplitDisplayCell(x, y, m_port.Width(), m_port.Height());
      if (cell >= 0) {
        splitCell = cell;
        m_port.SplitCellClicked(cell);
      }
    }
    m_port.ContextMenu(x, y, flags);
    return;
  }
  if (panning) {
    panning = false;
    m_port.PanPreview(false, 0, 0);
    // Uses the offset of the last preview, so the window lands where the preview showed it.
    m_nav.PanByDevice(panDx, panDy);
    panDx = panDy = 0;
    return;
  }
  EraseDrag();
  SetAreaCursor(false);
  if (gestureActive) {
    gestureActive = false;
    const int sticky = m_snap ? m_snap->nStickySnapMode : kSnapEndOrCross;
    const int current = m_snap ? m_snap->nSnapMode : kSnapEndOrCross;
    // Worked out again from the release position, so the snap mode set is the one for where the
    // button went up.
    const RightGesture g =
        RightDragGesture(x - pressX, y - pressY, m_s.dragThreshold, sticky, current);
    if (g.mode >= 2 && m_snap) {
      m_snap->nSnapMode = g.mode;
      // Only these two modes become sticky; the others leave the mode that a later downward
      // gesture returns to.
      if (g.mode == kSnapFree || g.mode == kSnapEndOrCross) m_snap->nStickySnapMode = g.mode;
    }
    // A completed gesture opens no menu. If the pointer came back close to the press point, the
    // mode is 0 and the release counts as a plain right click.
    if (g.mode != 0) {
      gestureCursor = 0;
      m_port.SetCursor(st.cursor);
      return;
    }
  }
  // If no context menu handles the click, it ends the selection.
  if (m_port.ContextMenu(x, y, flags)) return;
  m_engine.OnEndSelection();
}

void MouseInput::OnLButtonDblClk(unsigned flags, int x, int y) {
  lastX = x;
  lastY = y;
  if (flags & MK_RBUTTON) return;
  if (m_s.doubleClickEnds) m_engine.Host().SendCommand(kCmdEndSelection);
}

void MouseInput::OnWheel(unsigned flags, int delta, int x, int y) {
  const WheelAction a = WheelToAction(delta, (flags & MK_CONTROL) != 0, (flags & MK_SHIFT) != 0,
                                      m_engine.Host().IsSplitDisplayOn(), m_s.wheelTowardZoomsIn);
  if (a.command) m_nav.OnCommand(a.command);
  else if (a.zoom) m_nav.ZoomAtPoint(a.zoom > 0, x, y);
}

void MouseInput::OnWheelOutside(unsigned flags, int delta) {
  const WheelAction a =
      WheelOutsideToAction(delta, (flags & MK_CONTROL) != 0, (flags & MK_SHIFT) != 0,
                           m_engine.Host().IsSplitDisplayOn(), m_s.wheelTowardZoomsIn);
  if (a.command) m_nav.OnCommand(a.command);
}

// Cancels whatever depended on the capture without carrying it out: a pan is dropped and not
// applied, a view operation returns to the saved command, and an area or fence drag is reset. The
// button flags are cleared because the releases may never arrive.
void MouseInput::OnCaptureLost() {
  if (m_rectShown) {
    m_port.ViewRubberRect(false, 0, 0, 0, 0);
    m_rectShown = 0;
  }
  if (panning) {
    panning = false;
    panDx = panDy = 0;
    m_port.PanPreview(false, 0, 0);
  }
  CommandState& st = m_engine.State();
  if (m_engine.nCommand == kCmdViewDrag && st.dragMode == 3) RestoreViewState();
  if (st.dragInputState == 27 || st.dragInputState == 28) {
    st.dragInputState = 0;
    m_engine.SetDragCursor(m_engine.nCommand == kCmdIdle ? 0 : st.cmdDragMode);
  }
  leftDown = false;
  rightDown = false;
  gestureActive = false;
}

}  // namespace tv
