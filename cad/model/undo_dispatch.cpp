/*
 * Derives an undo routing table from the command traits and answers which undo routine and event a
 * running command gets. The table and the routine names are built once, on first use, and only
 * read afterwards. A lookup uses the table just to see whether the family is listed; the route
 * itself comes from the command's traits.
 */
#include "cad/model/undo_dispatch.h"

#include <algorithm>
#include <string>
#include <vector>

#include "cad/res/ids/command_traits.h"

namespace tv {

namespace {

// The routine names "CDrawDoc::Step<Name>", indexed by StepId.
const std::vector<std::string>& RoutineNames() {
  // The list must not change once built: RoutineName hands out pointers into these strings, and
  // the table entries keep them.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    // An empty name still takes a slot, so later names stay at their StepId index.
    for (std::string_view n : kStepNames)
      v.push_back(n.empty() ? std::string() : "CDrawDoc::" + std::string(n));
    return v;
  }();
  return names;
}

const char* RoutineName(StepId step) {
  return RoutineNames()[static_cast<std::size_t>(step)].c_str();
}

// The undo routing of the command traits, in command order.
const std::vector<UndoDispatchEntry>& Entries() {
  static const std::vector<UndoDispatchEntry> entries = [] {
    std::vector<UndoDispatchEntry> v;
    for (const CommandTraits& c : AllCommandTraits()) {
      if (c.undo == UndoRoute::None) continue;
      const char* routine =
          c.undo == UndoRoute::LineSymbol ? kLineSymbolByMode : RoutineName(c.undoStep);
      v.push_back(UndoDispatchEntry{c.family, c.id, routine, c.undo == UndoRoute::AltReset});
    }
    return v;
  }();
  return entries;
}

constexpr StepId kLineSymbolSteps[4] = {
    StepId::LineSymbolOnLine,
    StepId::LineSymbolLinePosition,
    StepId::LineSymbolIntersection,
    StepId::LineSymbolScaled,
};

bool IsListedFamily(int family) {
  if (family == 0) return false;
  const std::vector<UndoDispatchEntry>& t = Entries();
  return std::any_of(t.begin(), t.end(),
                     [family](const UndoDispatchEntry& e) { return e.family == family; });
}

}  // namespace

std::span<const UndoDispatchEntry> UndoDispatchTable() { return Entries(); }

const char* UndoLineSymbolRoutine(int mode) {
  return mode >= 0 && mode < 4 ? RoutineName(kLineSymbolSteps[mode]) : nullptr;
}

UndoDispatch UndoDispatchLookup(int family, int command, bool altHeld, int lineSymbolMode) {
  UndoDispatch d;
  // A family without entries is looked up as family 0, so only commands whose traits say family 0
  // can match it below.
  const int list = IsListedFamily(family) ? family : 0;
  if (list == 0) {
    if (command == kUndoIdleCommand) {
      d.kind = UndoDispatch::Idle;
      return d;
    }
    if (command == kUndoAreaZoomCommand) {
      d.kind = UndoDispatch::AreaZoom;
      return d;
    }
  }
  const CommandTraits* c = FindCommandTraits(command);
  if (!c || c->undo == UndoRoute::None || c->family != list) return d;
  const char* routine = RoutineName(c->undoStep);
  if (c->undo == UndoRoute::LineSymbol) {
    routine = UndoLineSymbolRoutine(lineSymbolMode);
    // A mode outside 0..3, such as 4, has no routine and returns the default-built result.
    if (!routine) return d;
  }
  d.kind = UndoDispatch::Routine;
  d.routine = routine;
  d.event = (altHeld && c->undo == UndoRoute::AltReset) ? kUndoEventReset : kUndoEventBack;
  return d;
}

}  // namespace tv
