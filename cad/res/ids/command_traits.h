#pragma once
// The traits of every command: one row per command id, generated from
// cad/res/data/commands.tsv by gen_res.py (command_traits_data.h).  The
// engine's dispatch tables, the undo routing, the angle drag and the fence
// drag all read their facts from here; nothing else lists commands.

#include <cstdint>
#include <span>

#include "cad/res/ids/command_ids.h"
#include "cad/res/ids/step_list.h"

namespace tv {

// Entry flags of a step use.
enum : std::uint8_t {
  kReadOptionBar = 1,  // the option bar stores its edit values before the call
  kDocOnly = 2,  // the routine takes the document only (reads the click itself)
  kSinglePickOnly = 4,  // Table 3: runs after a single pick, not after an area selection
  kAreaOnly = 8,  // Table 3: runs after an area selection only
  kStepUsed = 0x80,  // the command has this entry at all
};

// Whether a selection-end entry answers with a pick filter active (On),
// without one (Off), or either way (Any).
enum class FilterCond : std::uint8_t { Any, On, Off };

// Where the angle of an angle drag goes (the command's option value that the
// drag sets).
enum class DragAngleTarget : std::uint8_t {
  Own,  // the command's own option angle (hatching, rotation, figure, placement)
  LineDirection,  // the line commands' direction
  MoveDirection,  // the free move and copy direction
  StretchDirection,  // the stretch direction
  TextDirection,  // the text move and copy direction
  LeaderDirection,  // the leader and balloon direction
  DimensionSlant,  // the slant of extension lines
};

// How a drag starts an angle input for the command.
enum class AngleDragRule : std::uint8_t {
  None,  // the command starts no angle drag
  Fold,  // folded into the half plane (kind 1)
  FoldFreeText,  // Fold while the text move method is 0, else none
  Limit,  // limited, lower limit 0 (kind -1)
  Limit90,  // limited, lower limit -90 (kind -1)
  Limit90Inside,  // as Limit90; the angle is taken only inside (-90, 90)
  Free,  // free (kind 0)
  FreeFirstMode,  // Free in line-symbol mode 0, else none
};

// What the undo command sends to the running command's routine.
enum class UndoRoute : std::uint8_t {
  None,  // not routed
  Step,  // event 0 to the undo step
  AltReset,  // event 0, or -11 when Alt is held
  LineSymbol,  // the routine of the document's line-symbol mode, event 0
};

// Special handling of a command by the engine.
enum : std::uint8_t {
  kFinishAtEnd = 1,  // ending the command (in the line family) sends it Execute
  kExternalTransform = 2,  // ending the command clears the external transform
  kHyperlink = 4,  // a click without a pick filter opens the remembered link
  kAreaEnvelope = 8,  // the area rectangle selects lines and runs the envelope
};

// One selection-end entry: the filter condition, the event and the flags.
struct FinishUse {
  FilterCond filter;
  std::int8_t event;
  std::uint8_t flags;
};

struct CommandTraits {
  int id;
  int family;  // tool-bar family (0: none)
  int strip;  // option-bar strip
  StepId step;  // the command's step routine
  std::uint8_t point;  // Table 1 entry flags (kStepUsed when listed)
  std::uint8_t areaRect;  // Table 2b
  std::uint8_t immediate;  // Table 3
  std::uint8_t unfiltered;  // pick mode without a filter
  std::uint64_t dragModes;  // Table 2: bit m for drag mode m
  std::uint64_t dragModesRead;  // Table 2: the modes whose entry reads the option bar
  bool finishInCommonRow;  // Table 4 entries sit in the row of every other family
  std::uint8_t finishCount;
  FinishUse finish[2];  // Table 4 entries
  UndoRoute undo;
  StepId undoStep;  // the undo step (usually `step`)
  AngleDragRule angle;
  DragAngleTarget angleTarget;
  std::uint8_t fenceMinStep;  // 0: drags never become fence lines
  bool fenceReadsOptionBar;  // the fence step reads the option bar first
  std::uint8_t stretchStage;  // 0xff: not a stretch command; else the stage a pick runs the step at
  bool stretchReadsOptionBar;
  std::uint8_t special;  // kFinishAtEnd, ...
};

}  // namespace tv

#include "cad/res/ids/command_traits_data.h"

namespace tv {

// Every command with a trait, sorted by id.
inline std::span<const CommandTraits> AllCommandTraits() { return detail::kCommandTraits; }

// The traits of a command; null for a command without any.
inline const CommandTraits* FindCommandTraits(int command) {
  std::size_t lo = 0, hi = std::size(detail::kCommandTraits);
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    const int id = detail::kCommandTraits[mid].id;
    if (id == command) return &detail::kCommandTraits[mid];
    if (id < command) lo = mid + 1;
    else hi = mid;
  }
  return nullptr;
}

inline constexpr std::uint8_t kNoStretch = 0xff;

}  // namespace tv
