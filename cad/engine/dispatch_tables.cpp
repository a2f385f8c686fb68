// The dispatch tables as data, with their look-ups and the step registry.

#include "cad/engine/dispatch_tables.h"

#include <algorithm>

namespace tv {
namespace {

// The tables built once from the command traits, each sorted by command id.
struct Tables {
  std::vector<StepEntry> point, areaRect, immediate, unfiltered;
  // Holds the entries of the drag mode rows; element i belongs to dragModes[i], and finishEntries
  // pairs with finish in the same way.
  std::vector<std::vector<StepEntry>> dragEntries;
  std::vector<DragModeRow> dragModes;
  std::vector<std::vector<FinishEntry>> finishEntries;
  std::vector<FamilyRow> finish;  // by family; the row of every other family (0) last
};

// kStepUsed only says that a command takes part in a table, so it is dropped and the remaining
// flag bits go into the entry.
std::uint8_t EntryFlags(std::uint8_t used) { return used & static_cast<std::uint8_t>(~kStepUsed); }

// Whether a command's selection-end entries sit in the row of every other
// family rather than in its own family's row.
bool InCommonRow(const CommandTraits& c) { return c.finishInCommonRow || c.family == 0; }

// Nothing here sorts by command: entries keep the order of AllCommandTraits, so those traits must
// be in ascending id order for the binary search in FindSorted to work.
Tables BuildTables() {
  Tables t;
  std::vector<int> families;
  bool common = false;
  for (const CommandTraits& c : AllCommandTraits()) {
    auto add = [&c](std::vector<StepEntry>& v, std::uint8_t used) {
      if (used & kStepUsed) v.push_back(StepEntry{c.id, c.step, EntryFlags(used)});
    };
    add(t.point, c.point);
    add(t.areaRect, c.areaRect);
    add(t.immediate, c.immediate);
    add(t.unfiltered, c.unfiltered);
    if (c.finishCount == 0) continue;
    // Only families with at least one command outside the common row get a row of their own, each
    // listed once.
    if (InCommonRow(c)) common = true;
    else if (std::find(families.begin(), families.end(), c.family) == families.end())
      families.push_back(c.family);
  }
  // Table 2: one row per drag mode that any command takes.
  for (int mode = 1; mode < 64; ++mode) {
    std::vector<StepEntry> row;
    // Each drag mode is one bit of a 64-bit mask, mode 14 being 0x4000. Mode 0 is not scanned and
    // gets no row.
    const std::uint64_t bit = std::uint64_t{1} << mode;
    for (const CommandTraits& c : AllCommandTraits())
      if (c.dragModes & bit)
        row.push_back(StepEntry{
            c.id, c.step, static_cast<std::uint8_t>((c.dragModesRead & bit) ? kReadOptionBar : 0)});
    // Modes without commands are left out, so a row's position is not its mode number and look-ups
    // must compare dragMode.
    if (!row.empty()) {
      t.dragEntries.push_back(std::move(row));
      t.dragModes.push_back(DragModeRow{mode, {}});
    }
  }
  // Entries are attached in a second pass, once both vectors have stopped growing. The indexes
  // match because each row was pushed to both together.
  for (std::size_t i = 0; i < t.dragModes.size(); ++i) t.dragModes[i].entries = t.dragEntries[i];
  // Table 4: the families' own rows, then the common row.
  std::sort(families.begin(), families.end());
  // Added after the sort, because 0 would otherwise come first and FindFinishRow takes the last
  // row as its fallback.
  if (common) families.push_back(0);
  for (int family : families) {
    std::vector<FinishEntry> row;
    for (const CommandTraits& c : AllCommandTraits()) {
      if (c.finishCount == 0) continue;
      // Puts a command in exactly one row: one of family 5 with finishInCommonRow set goes to row
      // 0 and is skipped when row 5 is built.
      if (family == 0 ? !InCommonRow(c) : (InCommonRow(c) || c.family != family)) continue;
      // The order of a command's finish entries is kept, and it matters: FindFinishStep returns
      // the first one that fits.
      for (int k = 0; k < c.finishCount; ++k)
        row.push_back(
            FinishEntry{c.id, c.finish[k].filter, c.step, c.finish[k].event, c.finish[k].flags});
    }
    t.finishEntries.push_back(std::move(row));
    t.finish.push_back(FamilyRow{family, {}});
  }
  for (std::size_t i = 0; i < t.finish.size(); ++i) t.finish[i].entries = t.finishEntries[i];
  return t;
}

const Tables& TheTables() {
  // Built on the first call and kept until the program ends, so the spans and entry pointers given
  // out by the look-ups stay valid. The initialisation of a local static is thread-safe.
  static const Tables t = BuildTables();
  return t;
}

// Entries of a table sorted by command id.
const StepEntry* FindSorted(std::span<const StepEntry> table, int command) {
  auto it = std::lower_bound(table.begin(), table.end(), command,
                             [](const StepEntry& e, int c) { return e.command < c; });
  // lower_bound stops at the first id not below the command, so looking for 25 among 10, 20 and 30
  // lands on 30; the equality test turns that into a miss.
  return it != table.end() && it->command == command ? &*it : nullptr;
}

}  // namespace

std::string_view StepName(StepId id) {
  const int i = static_cast<int>(id);
  // Id 0 is StepId::None and has no name; it and ids out of range give an empty view.
  if (i <= 0 || i >= kStepIdCount) return {};
  return kStepNames[i];
}

StepId FindStepByName(std::string_view name) {
  constexpr std::string_view kPrefix = "CDrawDoc::";
  // Accepts a name with or without the class prefix. The prefix alone leaves an empty name, which
  // gives None.
  if (name.substr(0, kPrefix.size()) == kPrefix) name.remove_prefix(kPrefix.size());
  if (name.empty()) return StepId::None;
  for (int i = 1; i < kStepIdCount; ++i)
    if (kStepNames[i] == name) return static_cast<StepId>(i);
  return StepId::None;
}

std::span<const StepEntry> PointTable() { return TheTables().point; }
std::span<const DragModeRow> DragModeTable() { return TheTables().dragModes; }
std::span<const StepEntry> AreaRectTable() { return TheTables().areaRect; }
std::span<const StepEntry> ImmediateTable() { return TheTables().immediate; }
std::span<const FamilyRow> FinishTable() { return TheTables().finish; }
std::span<const StepEntry> UnfilteredPickTable() { return TheTables().unfiltered; }

const StepEntry* FindPointStep(int command) { return FindSorted(TheTables().point, command); }
const StepEntry* FindAreaRectStep(int command) { return FindSorted(TheTables().areaRect, command); }
const StepEntry* FindImmediateStep(int command) {
  return FindSorted(TheTables().immediate, command);
}
const StepEntry* FindUnfilteredPickStep(int command) {
  return FindSorted(TheTables().unfiltered, command);
}

// Returns null both when the mode has no row and when its row lacks the command.
const StepEntry* FindDragModeStep(int dragMode, int command) {
  for (const DragModeRow& row : TheTables().dragModes)
    if (row.dragMode == dragMode) return FindSorted(row.entries, command);
  return nullptr;
}

const FamilyRow& FindFinishRow(int family) {
  const std::vector<FamilyRow>& rows = TheTables().finish;
  const std::size_t n = rows.size();
  // The loop stops before the last row because that one is returned anyway when nothing matches,
  // as it is for family 0.
  for (std::size_t i = 0; i + 1 < n; ++i)
    if (family != 0 && rows[i].family == family) return rows[i];
  return rows[n - 1];
}

const FinishEntry* FindFinishStep(int family, int command, bool filterActive) {
  for (const FinishEntry& e : FindFinishRow(family).entries) {
    if (e.command != command) continue;
    // An On entry needs an active filter, an entry that is neither On nor Any needs an inactive
    // one, and Any fits both. An Any entry placed first therefore hides later entries of the same
    // command.
    if (e.filter == FilterCond::Any || (e.filter == FilterCond::On) == filterActive) return &e;
  }
  return nullptr;
}

bool IsDragModeWithSnapCheck(int m) {
  switch (m) {
    case 14:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 26:
    case 38:
    case 39:
      return true;
    default:
      return false;
  }
}

bool IsDragModeWithoutSnapCheck(int m) {
  return m == 30 || m == 31 || m == 44 || m == 45 || m == 49;
}

DragAngleTarget DragAngleTargetOf(int command) {
  const CommandTraits* c = FindCommandTraits(command);
  // A command without traits counts as Own.
  return c ? c->angleTarget : DragAngleTarget::Own;
}

// ---- StepRegistry -----------------------------------------------------------------------

void StepRegistry::Set(StepId id, StepRoutine routine) {
  const int i = static_cast<int>(id);
  // Ids outside the valid range are ignored without notice, and a routine already set for the id
  // is replaced.
  if (i > 0 && i < kStepIdCount) m_routines[static_cast<std::size_t>(i)] = std::move(routine);
}

// An empty routine makes IsRegistered false again, and Run then does nothing but log the call.
void StepRegistry::Clear(StepId id) { Set(id, nullptr); }

bool StepRegistry::IsRegistered(StepId id) const {
  const int i = static_cast<int>(id);
  return i > 0 && i < kStepIdCount && static_cast<bool>(m_routines[static_cast<std::size_t>(i)]);
}

void StepRegistry::Run(StepId id, CommandEngine& engine, int event, int command) const {
  const int i = static_cast<int>(id);
  if (i <= 0 || i >= kStepIdCount) return;
  const StepRoutine& r = m_routines[static_cast<std::size_t>(i)];
  // Logged before the routine runs, so steps it triggers in turn appear after it. Without m_logAll
  // only calls that have no routine are recorded.
  if (m_log && (!r || m_logAll)) m_log->push_back(StepCall{id, event, command});
  if (r) r(engine, event);
}

}  // namespace tv
