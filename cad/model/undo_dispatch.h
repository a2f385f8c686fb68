#pragma once
// Where the undo command sends its step-back event while a command runs:
// the running command's family and id name a step routine, which receives
// event 0, or -11 (back to the first step) when Alt is held and the routine
// accepts it.  The routing is a column of the command traits
// (cad/res/ids/command_traits.h); the engine resolves routine names.

#include <cstddef>
#include <span>
#include <string_view>

namespace tv {

struct UndoDispatchEntry {
  int family;  // tool-bar family; 0: the list for any other family or none
  int command;  // command id
  const char* routine;  // "CDrawDoc::Step..."; the line-symbol entry names kLineSymbolByMode
  bool altReset;  // receives -11 when Alt is held
};

// Marks the entry of command ID_LINE_SYMBOL_TRANSFORM, whose routine depends on the document's
// line-symbol mode (UndoLineSymbolRoutine).
inline constexpr const char kLineSymbolByMode[] = "<line-symbol mode>";

// The routed commands, in command order.
std::span<const UndoDispatchEntry> UndoDispatchTable();

// The events sent, and the pseudo commands of the idle state and of the
// suspended area zoom.
inline constexpr int kUndoEventBack = 0;
inline constexpr int kUndoEventReset = -11;
inline constexpr int kUndoIdleCommand = 0;
inline constexpr int kUndoAreaZoomCommand = 2;

// The routine of command ID_LINE_SYMBOL_TRANSFORM for line-symbol mode 0..3; null for others.
const char* UndoLineSymbolRoutine(int mode);

// What the undo command does for the running command.
struct UndoDispatch {
  enum Kind {
    None,  // the command is not listed: nothing
    Idle,  // command 0: clear the selection, else undo one step
    AreaZoom,  // command 2: release the capture, restore the suspended command
    Routine,  // send `event` to `routine`
  } kind = None;
  std::string_view routine;
  int event = 0;
};

// Looks a command up: within a listed family only that family's entries
// answer; any other family (or none) uses the last list.
UndoDispatch UndoDispatchLookup(int family, int command, bool altHeld, int lineSymbolMode);

}  // namespace tv
