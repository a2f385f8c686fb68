// The snap and selection mode commands.

#include "cad/engine/snap_commands.h"

#include <iterator>

#include "cad/engine/command_engine.h"
#include "cad/engine/selection.h"
#include "cad/engine/snap.h"
#include "cad/res/command_router.h"

namespace tv {
namespace {

// Register binds exactly these ids and OnUpdate refuses any other, so a command added to Run must
// be listed here too before the map can reach it.
constexpr int kCommandIds[] = {
    kSnapFree,        kSnapEndOrCross,      kSnapOnFigure,      kSnapMidPoint,
    kSnapCentre,      kSnapCircleEighth,    kSnapTextPoint,     kCmdOnFigureOnce,
    kCmdMidPointOnce, kCmdCentreOnce,       kCmdEighthOnce,     kCmdTextPointOnce,
    kCmdDimEndSnap,   kCmdDimEndOnce,       kCmdTwoPoints,      kCmdTwoPointsOnce,
    kCmdVirtualCross, kCmdVirtualCrossOnce, kCmdCancelPending,  kCmdGridSnap,
    kCmdEndAndGrid,   kCmdNextSnapMode,     kCmdPrevSnapMode,   kCmdOffsetMode,
    kCmdOffsetOnce,   kCmdSingleFigureMode, kCmdContinuousPick, kCmdAreaInside,
    kCmdAreaPartly,
};

// The next-mode cycle; the previous-mode cycle runs it backwards.
constexpr int kModeCycle[] = {kSnapFree,   kSnapEndOrCross,   kSnapOnFigure, kSnapMidPoint,
                              kSnapCentre, kSnapCircleEighth, kSnapTextPoint};
constexpr int kCycleLength = static_cast<int>(std::size(kModeCycle));

}  // namespace

// The three selection modes are references into the engine's settings. Toggling them in Run
// changes the settings themselves, and the settings must outlive this object.
SnapModeCommands::SnapModeCommands(SnapEngine& snap)
    : nAreaMode(snap.Engine().Settings().selection.nAreaMode),
      bGroupMode(snap.Engine().Settings().selection.bGroupMode),
      bContinuousPick(snap.Engine().Settings().selection.bContinuousPick),
      m_snap(snap) {}

const int* SnapModeCommands::CommandIds(int* count) {
  *count = static_cast<int>(std::size(kCommandIds));
  return kCommandIds;
}

// Must run before nSnapMode is overwritten, because it tests the mode being left. The cancel
// travels through the host as a command instead of a direct call to Run.
void SnapModeCommands::SendCancelIfVirtual() {
  if (m_snap.modes.nSnapMode == kSnapVirtualCross)
    m_snap.Engine().Host().SendCommand(kCmdCancelPending);
}

void SnapModeCommands::SelectSnapMode(int mode) {
  SnapModes& m = m_snap.modes;
  SendCancelIfVirtual();
  m.bSnapOnce = 0;
  m.bGridSnap = 0;
  // Choosing the mode that is already on switches it off again. With kSnapEndOrCross as sticky
  // mode, kSnapMidPoint selects mid points and a second kSnapMidPoint returns to kSnapEndOrCross.
  // The sticky mode itself is not changed here.
  if (mode != m.nSnapMode) m.nSnapMode = mode;
  else m.nSnapMode = m.nStickySnapMode;
}

// Leaves nStickySnapMode alone, so the lasting mode is still known while the one-shot mode is on.
void SnapModeCommands::SetSnapOnce(int mode) {
  SnapModes& m = m_snap.modes;
  m.nSnapMode = mode;
  m.bSnapOnce = 1;
  m.bGridSnap = 0;
}

void SnapModeCommands::ToggleTwoPointMode(bool bCancelVirtual) {
  SnapModes& m = m_snap.modes;
  // Repeating kCmdVirtualCross while its mode is on makes SelectSnapMode fall back to the sticky
  // mode, so this leaves the virtual-cross mode before the pending slot changes use.
  if (bCancelVirtual && m.nSnapMode == kSnapVirtualCross)
    m_snap.Engine().Host().SendCommand(kCmdVirtualCross);
  m_snap.ClearPendingFirst();
  // nPendingSnap is one slot shared with the virtual cross, so the two-click modes exclude each
  // other; the first click held for the old one is dropped beforehand.
  m.nPendingSnap = m.nPendingSnap != kSnapTwoPoints ? kSnapTwoPoints : 0;
  m.bPendingFirst = 0;
}

// Callers set bSnapOnce first, since it decides the repeat flag: after SelectSnapMode it is 0 and
// the mode repeats, after SetSnapOnce it is 1 and it does not.
void SnapModeCommands::SetupVirtualPending() {
  SnapModes& m = m_snap.modes;
  if (m.nPendingSnap == kSnapTwoPoints) {
    m_snap.ClearPendingFirst();
    m.nPendingSnap = 0;
  }
  m_snap.bPendingRepeat = !m.bSnapOnce;
  m.nPendingSnap = kSnapVirtualCross;
  m.bPendingFirst = 0;
}

// Goes through OnCommand so that a cycled mode gets the same cancelling, storing and notification
// as a chosen one. The target differs from the current mode, so the switch-off on repeated choice
// is not triggered. A mode outside the cycle stays as it is.
void SnapModeCommands::CycleMode(bool forward) {
  const int cur = m_snap.modes.nSnapMode;
  for (int i = 0; i < kCycleLength; ++i) {
    if (kModeCycle[i] != cur) continue;
    // Adding the length before the remainder keeps the operand from going negative: backwards from
    // index 0 gives (0 + 7 - 1) % 7 = 6, and forwards from 6 gives 7 % 7 = 0.
    const int next = forward ? (i + 1) % kCycleLength : (i + kCycleLength - 1) % kCycleLength;
    OnCommand(kModeCycle[next]);
    return;
  }
}

bool SnapModeCommands::OnCommand(int id) {
  // Taken before Run, so the comparison afterwards catches the text point mode being entered or
  // left by whatever route, including a fall back to the sticky mode.
  const bool wasTextPoint = m_snap.modes.nSnapMode == kSnapTextPoint;
  const bool handled = Run(id);
  if (handled) m_snap.StoreSettings();
  if (textPointModeChanged && wasTextPoint != (m_snap.modes.nSnapMode == kSnapTextPoint))
    textPointModeChanged();
  return handled;
}

bool SnapModeCommands::Run(int id) {
  SnapModes& m = m_snap.modes;
  switch (id) {
    case kSnapFree:
    case kSnapEndOrCross: {
      // A pending virtual intersection is cancelled before leaving its mode
      // (for 端交点 too: otherwise its next click would still be taken as
      // the first line).
      SendCancelIfVirtual();
      // The two base modes alternate: kSnapFree chosen while it is on gives kSnapEndOrCross, and
      // the reverse. Whichever results also becomes the sticky mode that the other modes fall back
      // to.
      const int other = id == kSnapFree ? kSnapEndOrCross : kSnapFree;
      const int mode = m.nSnapMode == id ? other : id;
      m.nSnapMode = m.nStickySnapMode = mode;
      m.bGridSnap = 0;
      return true;
    }
    case kSnapOnFigure:
    case kSnapMidPoint:
    case kSnapCentre:
    case kSnapCircleEighth:
    case kSnapTextPoint:
      SelectSnapMode(id);
      return true;
    case kCmdOnFigureOnce:
      SetSnapOnce(kSnapOnFigure);
      return true;
    case kCmdMidPointOnce:
      SetSnapOnce(kSnapMidPoint);
      return true;
    case kCmdCentreOnce:
      SetSnapOnce(kSnapCentre);
      return true;
    case kCmdEighthOnce:
      SetSnapOnce(kSnapCircleEighth);
      return true;
    case kCmdTextPointOnce:
      SetSnapOnce(kSnapTextPoint);
      return true;
    case kCmdDimEndSnap:
      m.bDimEndSnap = !m.bDimEndSnap;
      m.bDimEndOnce = 0;
      return true;
    case kCmdDimEndOnce:
      m.bDimEndSnap = 1;
      m.bDimEndOnce = 1;
      return true;
    case kCmdTwoPoints:
      m_snap.bPendingRepeat = true;
      ToggleTwoPointMode(true);
      return true;
    case kCmdTwoPointsOnce:
      m_snap.bPendingRepeat = false;
      // When two-point mode is already pending, only the repeat flag changes; toggling would
      // switch the mode off and lose the first point.
      if (m.nPendingSnap != kSnapTwoPoints) ToggleTwoPointMode(true);
      return true;
    case kCmdVirtualCross:
      SelectSnapMode(kSnapVirtualCross);
      // SelectSnapMode may just have switched the mode off, and then there is nothing to make
      // pending.
      if (m.nSnapMode == kSnapVirtualCross) SetupVirtualPending();
      return true;
    case kCmdVirtualCrossOnce:
      if (m.nSnapMode != kSnapVirtualCross) {
        SetSnapOnce(kSnapVirtualCross);
        SetupVirtualPending();
      } else {
        // Already in the mode, so it merely stops repeating. Calling SetupVirtualPending here
        // would reset bPendingFirst and forget a first line already picked.
        m_snap.bPendingRepeat = false;
      }
      return true;
    case kCmdCancelPending:
      m_snap.ClearPendingFirst();
      m.nPendingSnap = 0;
      m.bPendingFirst = 0;
      return true;
    case kCmdGridSnap:
      if (!m.bGridSnap) {
        m.nSnapMode = kSnapGrid;
        m.bGridSnap = 1;
        if (showGrid) showGrid();
      } else {
        m.nSnapMode = m.nStickySnapMode;
        m.bGridSnap = 0;
      }
      return true;
    case kCmdEndAndGrid:
      // The mode is not kSnapGrid here but bGridSnap is set, so OnUpdate checks both the end point
      // command and the grid command.
      m.nSnapMode = kSnapEndOrCross;
      m.bGridSnap = 1;
      if (showGrid) showGrid();
      return true;
    case kCmdNextSnapMode:
      CycleMode(true);
      return true;
    case kCmdPrevSnapMode:
      CycleMode(false);
      return true;
    case kCmdOffsetMode:
      // Zero is off, -1 is the lasting offset mode and 1 the one-shot one. Either nonzero value is
      // switched off by this command.
      m.nOffsetMode = m.nOffsetMode != 0 ? 0 : -1;
      return true;
    case kCmdOffsetOnce:
      m.nOffsetMode = 1;
      return true;
    case kCmdSingleFigureMode:
      bGroupMode = !bGroupMode;
      return true;
    case kCmdContinuousPick:
      bContinuousPick = !bContinuousPick;
      return true;
    case kCmdAreaInside:
      // Choosing the criterion in force flips to the other: with nAreaMode 1 this gives 2, and
      // with 2 it gives 1.
      nAreaMode = nAreaMode == 1 ? 2 : 1;
      return true;
    case kCmdAreaPartly:
      nAreaMode = nAreaMode == 2 ? 1 : 2;
      return true;
    default:
      return false;
  }
}

bool SnapModeCommands::OnUpdate(int id, bool* enabled, bool* checked) const {
  const SnapModes& m = m_snap.modes;
  bool known = false;
  for (int c : kCommandIds) known = known || c == id;
  // The outputs are left untouched for an id outside the table.
  if (!known) return false;
  *enabled = true;
  *checked = false;
  switch (id) {
    case kSnapFree:
    case kSnapEndOrCross:
    case kSnapMidPoint:
    case kSnapOnFigure:
    case kSnapCentre:
    case kSnapCircleEighth:
    case kSnapTextPoint:
      *checked = id == m.nSnapMode;
      break;
    case kCmdDimEndSnap:
      *enabled = m.nSnapMode == kSnapEndOrCross;
      break;
    case kCmdTwoPoints:
      *checked = m.nPendingSnap == kSnapTwoPoints;
      break;
    case kCmdVirtualCross:
      *checked = m.nSnapMode == kSnapVirtualCross;
      break;
    case kCmdGridSnap:
      *checked = m.bGridSnap != 0;
      *enabled = gridAvailable ? gridAvailable() : true;
      break;
    case kCmdOffsetMode:
      *checked = m.nOffsetMode != 0;
      break;
    case kCmdSingleFigureMode: {
      // The check is inverted, since single figure mode means bGroupMode is 0. The command is
      // enabled only while the pick filter's nonZeroCopy is set.
      const PickFilter& f = m_snap.Engine().pickFilter;
      *checked = bGroupMode == 0;
      *enabled = f.nonZeroCopy != 0;
      break;
    }
    case kCmdContinuousPick:
      *checked = bContinuousPick != 0;
      *enabled = bContinuousPickAllowed;
      break;
    case kCmdAreaInside:
      *checked = nAreaMode == 1;
      break;
    case kCmdAreaPartly:
      *checked = nAreaMode == 2;
      break;
    default:
      break;
  }
  return true;
}

void SnapModeCommands::Register(CommandMap& map) {
  for (int id : kCommandIds) {
    // The handlers capture this, so the object must live as long as the map can call them; id is
    // captured by value, giving each handler its own command.
    map.On(static_cast<unsigned>(id), [this, id] { OnCommand(id); });
    map.OnUpdate(static_cast<unsigned>(id), [this, id](CmdUI& ui) {
      bool en = false, ch = false;
      OnUpdate(id, &en, &ch);
      ui.Enable(en);
      ui.SetCheck(ch ? 1 : 0);
    });
  }
}

}  // namespace tv
