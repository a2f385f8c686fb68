/*
 * Implements the bit tests of display-layer entries, the mapping between key characters and
 * indexes, and the editing of the custom, launcher, history and macro lists. Running by key goes
 * from a key index to a character, then to the first matching entry of the main list; that entry's
 * position is stored as the run index and the run command is posted. The command's receiver turns
 * the run index back into an entry through CustomAt or LauncherAt. Indexes and the pointers handed
 * out refer to the vectors as they stand, so a change to a list can make them stale.
 */
#include "cad/shell/custom/custom_items.h"

#include <stdexcept>

namespace tv {

namespace {

// Shared by both lists, whose entries have the same key, shift and kind fields. The scan goes from
// the front, so with duplicate keys the earliest entry wins.
int FindByKey(char c, bool shift, const auto& list) {
  if (!ValidCustomKey(c)) return -1;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto& e = list[i];
    if (e.kind == CUSTOM_KIND_FOLDER || e.key == '-') continue;
    // The stored shift is a byte, so it is reduced to a bool first; any nonzero value counts as
    // Shift.
    if (e.key == c && (e.shift != 0) == shift) return static_cast<int>(i);
  }
  return -1;
}

// With except at -1 no position matches it, so every holder of the key loses it. Unlike the
// lookup, this does not skip folder entries.
void TakeKeyFrom(auto& list, char c, bool shift, int except) {
  if (!ValidCustomKey(c)) return;
  for (std::size_t i = 0; i < list.size(); ++i) {
    auto& e = list[i];
    if (static_cast<int>(i) == except || e.key != c || (e.shift != 0) != shift) continue;
    e.key = '-';
    e.shift = 0;
  }
}

template <class Item>
const Item* At(const std::vector<Item>& main, const std::vector<Item>& linked, int runIndex) {
  if (runIndex < 0) return nullptr;
  const std::vector<Item>& list = runIndex >= kLinkedRunIndexBase ? linked : main;
  // Run index 10003 gives linked[3], while 3 gives main[3]. The result points into the vector and
  // holds only until that list changes.
  const std::size_t i =
      static_cast<std::size_t>(runIndex >= kLinkedRunIndexBase ? runIndex - kLinkedRunIndexBase : runIndex);
  return i < list.size() ? &list[i] : nullptr;
}

}  // namespace

bool tagCUSTOMITEM::LayerShown(int n) const {
  if (n < 0 || n > 255) return false;
  // Bits count down from the top of each word: layer 37 (group 2, layer 5) is word 1, bit 26.
  return (layerWords[n / 32] >> (31 - n % 32)) & 1u;
}

bool tagCUSTOMITEM::GroupShown(int g) const {
  if (g < 0 || g > 15) return false;
  // Group 3 is bit 12.
  return (groupBits >> (15 - g)) & 1u;
}

void tagCUSTOMITEM::SetLayerShown(int n, bool shown) {
  if (n < 0 || n > 255) return;
  const std::uint32_t bit = 1u << (31 - n % 32);
  layerWords[n / 32] = shown ? (layerWords[n / 32] | bit) : (layerWords[n / 32] & ~bit);
}

void tagCUSTOMITEM::SetGroupShown(int g, bool shown) {
  if (g < 0 || g > 15) return;
  const auto bit = static_cast<std::uint16_t>(1u << (15 - g));
  groupBits = static_cast<std::uint16_t>(shown ? (groupBits | bit) : (groupBits & ~bit));
}

bool ValidCustomKey(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

char CustomKeyChar(int index) {
  if (index >= 0 && index <= 9) return static_cast<char>('0' + index);
  if (index >= 10 && index <= 35) return static_cast<char>('A' + index - 10);
  return 0;
}

int CustomKeyIndex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return -1;
}

tagCUSTOMITEM& CustomLists::GetCustomItem(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= custom.size())
    throw std::invalid_argument("custom entry index out of range");
  return custom[static_cast<std::size_t>(index)];
}

bool CustomLists::AddCustomItem(const tagCUSTOMITEM& item, int target, int position) {
  std::vector<tagCUSTOMITEM>& list = target == 0 ? linkedCustom : custom;
  // A position at or past the end appends, as a negative one does; for the linked list the
  // position is ignored.
  if (target != 0 && position >= 0 && static_cast<std::size_t>(position) < list.size())
    list.insert(list.begin() + position, item);
  else
    list.push_back(item);
  return true;
}

void CustomLists::RemoveCustomItem(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= custom.size()) return;
  custom.erase(custom.begin() + index);
}

void CustomLists::ClearCustomList(int target) { (target == 0 ? linkedCustom : custom).clear(); }

bool CustomLists::AddLauncherItem(const tagLAUNCHITEM& item, const std::string& text, int target,
                                  int position) {
  tagLAUNCHITEM e = item;
  e.text = text;
  // The link kind is worked out anew from the text, so the one in the passed item is dropped. The
  // classifier is not called for an empty text.
  e.linkKind = text.empty() ? -1 : (classify ? classify(text) : -1);
  std::vector<tagLAUNCHITEM>& list = target == 0 ? linkedLauncher : launcher;
  if (target != 0 && position >= 0 && static_cast<std::size_t>(position) < list.size())
    list.insert(list.begin() + position, std::move(e));
  else
    list.push_back(std::move(e));
  return true;
}

void CustomLists::RemoveLauncherItem(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= launcher.size()) return;
  launcher.erase(launcher.begin() + index);
}

void CustomLists::ClearLauncherList(int target) {
  (target == 0 ? linkedLauncher : launcher).clear();
}

int CustomLists::FindCustomItemByKey(char c, bool shift) const { return FindByKey(c, shift, custom); }

int CustomLists::FindLauncherItemByKey(char c, bool shift) const {
  return FindByKey(c, shift, launcher);
}

bool CustomLists::RunCustomItemByChar(char c, bool shift) {
  // Stored before the post, so the command's receiver finds it set. A failed lookup overwrites an
  // earlier run index with -1.
  customRunIndex = FindCustomItemByKey(c, shift);
  if (customRunIndex < 0) return false;
  if (post) post(kCmdRunCustomItem);
  return true;
}

bool CustomLists::RunLauncherItemByChar(char c, bool shift) {
  launcherRunIndex = FindLauncherItemByKey(c, shift);
  if (launcherRunIndex < 0) return false;
  if (post) post(kCmdRunLauncherItem);
  return true;
}

bool CustomLists::RunCustomItemByKey(int index, bool shift) {
  // An index outside 0-35 becomes character 0, which the lookup refuses, so the call returns
  // false.
  return RunCustomItemByChar(CustomKeyChar(index), shift);
}

bool CustomLists::RunLauncherItemByKey(int index, bool shift) {
  return RunLauncherItemByChar(CustomKeyChar(index), shift);
}

const tagCUSTOMITEM* CustomLists::CustomAt(int runIndex) const {
  return At(custom, linkedCustom, runIndex);
}

const tagLAUNCHITEM* CustomLists::LauncherAt(int runIndex) const {
  return At(launcher, linkedLauncher, runIndex);
}

void CustomLists::TakeKey(char c, bool shift, int except) { TakeKeyFrom(custom, c, shift, except); }

void CustomLists::TakeLauncherKey(char c, bool shift, int except) {
  TakeKeyFrom(launcher, c, shift, except);
}

void CustomLists::AddHistoryItem(const tagCUSTOMITEM& item) {
  if (historyMax <= 0) return;
  // The list may be longer than a maximum lowered since it filled: the new
  // item and the most recent historyMax - 1 remain.
  const std::size_t keep = static_cast<std::size_t>(historyMax) - 1;
  // With a maximum of 20 and 25 entries, keep is 19: positions 19 to 24 go and the insert brings
  // the list to 20.
  if (history.size() > keep) history.erase(history.begin() + static_cast<std::ptrdiff_t>(keep), history.end());
  history.insert(history.begin(), item);
}

bool CustomLists::AddMacroItem(const tagCUSTOMITEM& item, int position) {
  // The copy is made before the list changes, so item may itself be an entry of the macro list.
  tagCUSTOMITEM step = item;
  step.key = '-';
  step.shift = 0;
  step.macroStep = 1;
  if (position >= 0 && static_cast<std::size_t>(position) < macro.size())
    macro.insert(macro.begin() + position, std::move(step));
  else
    macro.push_back(std::move(step));
  // Called after the insert, so the listener sees the new step.
  if (macroChanged) macroChanged();
  return true;
}

void CustomLists::ClearCustomCommands() {
  macro.clear();
  if (macroChanged) macroChanged();
}

void CustomLists::RemoveHistoryItem(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= history.size()) return;
  history.erase(history.begin() + index);
}

void CustomLists::ClearHistory() { history.clear(); }

void CustomLists::TrimHistory() {
  const std::size_t most = historyMax > 0 ? static_cast<std::size_t>(historyMax) : 0;
  // The newest entries are in front, so cutting the tail drops the oldest; a maximum of 0 or less
  // empties the list.
  if (history.size() > most) history.resize(most);
}

tagCUSTOMITEM CustomLists::HistoryEntryForCommand(unsigned command) {
  tagCUSTOMITEM e;
  e.name.clear();
  e.command = command;
  return e;
}

}  // namespace tv
