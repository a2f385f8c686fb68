#pragma once
// Which step routine receives which input.  The click dispatcher and the
// selection-end dispatcher of CommandEngine look commands up here; the
// tables are plain data so that tests can walk them.
//
// The tables are views of the command traits (cad/res/ids/command_traits.h,
// generated from cad/res/data/commands.tsv): a command's entries are columns
// of its row there.  Step routines are named by StepId (the list in
// cad/res/ids/step_list.h).  A command's own code registers the routine for
// its id with a StepRegistry; an id without a routine runs a named
// placeholder that only records the call (see StepRegistry).

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "cad/res/ids/command_traits.h"

namespace tv {

class CommandEngine;

// "StepTwoPointLine" for StepId::TwoPointLine; empty for None and out of
// range.
std::string_view StepName(StepId id);
// The id of "StepTwoPointLine" or "CDrawDoc::StepTwoPointLine";
// StepId::None when unknown.
StepId FindStepByName(std::string_view name);

// Event codes passed to a step routine.
inline constexpr int kEventPoint = 1;  // a point was given or an entity picked
inline constexpr int kEventBack = 0;  // step back (undo while a command runs)
inline constexpr int kEventExecute = -1;  // execute now / complete the pending input
inline constexpr int kEventFinish = -10;  // finish the current input ("選択終了")
inline constexpr int kEventReset = -11;  // back to the first step (undo with Alt)

struct StepEntry {
  int command;
  StepId step;
  std::uint8_t flags;
};

struct DragModeRow {
  int dragMode;
  std::span<const StepEntry> entries;
};

struct FinishEntry {
  int command;
  FilterCond filter;
  StepId step;
  int event;  // kEventFinish or kEventPoint
  std::uint8_t flags;
};

// family 0 stands for every family that has no row of its own.
struct FamilyRow {
  int family;
  std::span<const FinishEntry> entries;
};

// ---- the tables -----------------------------------------------------------------
// Table 1: the point commands, by command id.
std::span<const StepEntry> PointTable();
// Table 2: the commands of the special drag modes (each mode listed once).
std::span<const DragModeRow> DragModeTable();
// Table 2b: the commands that take the area rectangle (drag mode 27) themselves.
std::span<const StepEntry> AreaRectTable();
// Table 3: the commands that run at once after a pick or an area selection.
std::span<const StepEntry> ImmediateTable();
// Table 4: the selection end by family; the last row (family 0) serves every
// family without a row.
std::span<const FamilyRow> FinishTable();
// The commands that take a click at once in pick mode when no pick filter is
// active (ID_OPEN_HYPERLINK is handled apart: it needs the remembered hyperlink).
std::span<const StepEntry> UnfilteredPickTable();

// ---- look-ups (null when the command has no entry) ----------------------------------
const StepEntry* FindPointStep(int command);
const StepEntry* FindDragModeStep(int dragMode, int command);
const StepEntry* FindAreaRectStep(int command);
const StepEntry* FindImmediateStep(int command);
const StepEntry* FindUnfilteredPickStep(int command);
// The row of the family, or the row of every other family.
const FamilyRow& FindFinishRow(int family);
// The entry of the command in its family's row that answers with the filter
// state given; null when none does.
const FinishEntry* FindFinishStep(int family, int command, bool filterActive);

// Drag modes whose click goes to Table 2, with and without the pending-snap
// check first.
bool IsDragModeWithSnapCheck(int dragMode);  // 14, 18-24, 26, 38, 39
bool IsDragModeWithoutSnapCheck(int dragMode);  // 30, 31, 44, 45, 49

// Where the angle of an angle drag goes (the command's traits).
DragAngleTarget DragAngleTargetOf(int command);

// ---- step routines ----------------------------------------------------------------------
// A step routine: the engine (and through it the document) and the event.
// Routines that take the document only receive kEventPoint and ignore it.
using StepRoutine = std::function<void(CommandEngine&, int event)>;

// One call of a placeholder routine, recorded for tests.
struct StepCall {
  StepId step;
  int event;
  int command;  // the running command at the call
};

// The routine of each StepId.  An id without a registered routine is a
// placeholder: it does nothing, and when a call log is attached (tests) it
// appends the call to it.
class StepRegistry {
 public:
  void Set(StepId id, StepRoutine routine);
  void Clear(StepId id);
  bool IsRegistered(StepId id) const;
  // Runs the routine of id; a placeholder records the call when a log is
  // attached.  StepId::None does nothing.
  void Run(StepId id, CommandEngine& engine, int event, int command) const;
  // Attaches (or with null detaches) the call log of the placeholders.
  void SetCallLog(std::vector<StepCall>* log) { m_log = log; }
  // Records every call, registered routines included, when set.
  void SetLogAll(bool on) { m_logAll = on; }

 private:
  std::vector<StepRoutine> m_routines = std::vector<StepRoutine>(kStepIdCount);
  std::vector<StepCall>* m_log = nullptr;
  bool m_logAll = false;
};

}  // namespace tv
