/*
 * Turns keys, dropped files and option-bar shortcuts into commands, reaching its surroundings
 * through callbacks that may be unset and are tested before use. Digits and letters share one
 * index, 0 to 9 and then 10 to 35, which picks an entry from the plain or the shifted key table.
 * KeyCommand weighs that entry against custom commands and launchers according to the tree tab
 * shown. For drops, PlanDroppedFiles only builds a list of steps, and DropFiles carries them out.
 */
#include "cad/shell/frame/frame_input.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace tv {

// The number pad and the main row give the same index; -1 means the key is no digit.
int DigitKeyIndex(int vk) {
  if (vk >= kVkNumpad0 && vk <= kVkNumpad0 + 9) return vk - kVkNumpad0;
  if (vk >= '0' && vk <= '9') return vk - '0';
  return -1;
}

int LetterKeyIndex(int vk) {
  // Letters continue after the digits: 'A' is 65 and 65 - 55 = 10, 'a' is 97 and 97 - 87 = 10, so
  // Z ends at 35 in either case.
  if (vk >= 'A' && vk <= 'Z') return vk - 55;
  if (vk >= 'a' && vk <= 'z') return vk - 87;
  return -1;
}

// The way back from an index to its key, with letters in upper case: 11 gives 'B'. An index
// outside the keys gives 0.
char KeyIndexChar(int index) {
  if (index >= 0 && index <= 9) return static_cast<char>('0' + index);
  if (index >= 10 && index < kKeyCount) return static_cast<char>('A' + index - 10);
  return 0;
}

namespace {

std::string LowerExtension(const std::filesystem::path& p) {
  // The lambda takes an unsigned char because tolower is undefined for the negative values a plain
  // char can have with non-ASCII bytes.
  std::string e = p.extension().string();
  std::transform(e.begin(), e.end(), e.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return e;
}

template <std::size_t N>
int IndexOf(const std::string& ext, const std::string_view (&list)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    if (ext == list[i]) return static_cast<int>(i);
  return -1;
}

// In this list and the next the position becomes the step's kind, so reordering entries changes
// what is passed on. The dot belongs to each entry because extension() returns it.
constexpr std::string_view kPartExts[] = {".pt", ".jwk", ".jws"};
constexpr std::string_view kOptionSetExts[] = {".opt", ".rx5", ".rx6", ".rx7"};
constexpr std::string_view kDrawingExts[] = {".tvd", ".qnz", ".sfc", ".p21",
                                             ".dxf", ".jww", ".jwc"};

}  // namespace

std::vector<DropStep> PlanDroppedFiles(const std::vector<std::filesystem::path>& files) {
  std::vector<DropStep> plan;
  for (const auto& f : files) {
    DropStep s;
    s.path = f;
    s.name = f.stem().string();
    const std::string ext = LowerExtension(f);
    // Only a drawing lets the loop go on; the first file of another type ends the plan. Dropping
    // a.dxf, b.prm and c.tvd gives two steps, and c.tvd is ignored.
    bool last = true;
    if (int k = IndexOf(ext, kPartExts); k >= 0) {
      s.action = DropAction::OpenPart;
      s.kind = k;
      s.command = kCmdOpenPart;
    } else if (ext == ".prm") {
      s.action = DropAction::OpenParametric;
      s.command = kCmdOpenParametric;
    } else if (int k = IndexOf(ext, kOptionSetExts); k >= 0) {
      s.action = DropAction::OptionSet;
      // Kinds count from 1 here: .opt is 1 and .rx7 is 4. The command below adds the character
      // code of the name's first digit, not its value, so 3abc.opt adds 51.
      s.kind = k + 1;
      // Only the kinds 1-4 name a fitting or line-symbol command.
      if (!s.name.empty() && s.name.front() >= '1' && s.name.front() <= '4')
        s.command = kCmdOptionSetBase + static_cast<unsigned char>(s.name.front());
    } else if (ext == ".tif") {
      s.action = DropAction::PlaceImage;
    } else if (IndexOf(ext, kDrawingExts) >= 0) {
      s.action = DropAction::NewInstance;
      last = false;
    } else if (ext == ".txt") {
      // No command is set here, because DropFiles sends one itself only when the import fails.
      s.action = DropAction::ImportText;
    } else {
      s.action = DropAction::InsertObject;
      s.command = kCmdInsertObject;
    }
    plan.push_back(std::move(s));
    if (last) break;
  }
  return plan;
}

bool FrameInput::Send(unsigned id) { return sendCommand ? sendCommand(id) : false; }

// 0 stands for an unassigned key, and also for a missing table or an index out of range.
int FrameInput::Entry(bool shift, int index) const {
  const auto* t = shift ? shiftKeys : keys;
  if (!t || index < 0 || index >= kKeyCount) return 0;
  return (*t)[static_cast<std::size_t>(index)];
}

// False also when no handler is set, so that KeyCommand can go on to its next choice; Launcher
// works the same way.
bool FrameInput::Custom(int index, bool shift) {
  return runCustomCommandKey && runCustomCommandKey(KeyIndexChar(index), shift);
}

bool FrameInput::Launcher(int index, bool shift) {
  return runLauncherKey && runLauncherKey(KeyIndexChar(index), shift);
}

// Returns true for every digit key, even when nothing is assigned to it.
bool FrameInput::DigitKey(int vk) {
  const int index = DigitKeyIndex(vk);
  if (index < 0) return false;
  const bool shift = shiftDown && shiftDown();
  KeyCommand(index, static_cast<unsigned>(Entry(shift, index)), shift);
  return true;
}

// The Shift state is fixed in the posted id: OnKeyCommandId tells it from the id's range and does
// not ask the keyboard again.
void FrameInput::LetterKeyUp(int vk) {
  const int index = LetterKeyIndex(vk);
  if (index < 0) return;
  const bool shift = shiftDown && shiftDown();
  const unsigned id =
      (shift ? kCmdKeyShiftFirst : kCmdKeyPlainFirst) + static_cast<unsigned>(index);
  if (postCommand) postCommand(id);
}

bool FrameInput::OnKeyCommandId(unsigned id) {
  if (id >= kCmdKeyPlainFirst && id < kCmdKeyPlainFirst + kKeyCount) {
    const int index = static_cast<int>(id - kCmdKeyPlainFirst);
    KeyCommand(index, static_cast<unsigned>(Entry(false, index)), false);
    return true;
  }
  if (id >= kCmdKeyShiftFirst && id < kCmdKeyShiftFirst + kKeyCount) {
    const int index = static_cast<int>(id - kCmdKeyShiftFirst);
    KeyCommand(index, static_cast<unsigned>(Entry(true, index)), true);
    return true;
  }
  return false;
}

void FrameInput::KeyCommand(int index, unsigned command, bool shift) {
  const int tab = TreeTab();
  // Switching the command tree's tab is not a key command of the tab: a
  // key that selects the tab already shown counts as unassigned.
  if (command >= kCmdTreeTabFirst && command <= kCmdTreeTabLast) {
    if (static_cast<int>(command - kCmdTreeTabFirst) != tab) {
      Send(command);
      return;
    }
    // With tab 1 shown, a key assigned to kCmdTreeTabFirst + 1 ends up here and can still run a
    // custom command or launcher.
    command = 0;
  } else if (command == kCmdNextTreeTab) {
    Send(command);
    return;
  }
  if (activateDrawView) activateDrawView();
  // The tab sets the order of choice: custom, table command, launcher on tab 1; launcher, table
  // command, custom on tab 2; table command, custom, launcher otherwise. A table command ends the
  // search whatever Send returns.
  switch (tab) {
    case 1:
      if (Custom(index, shift)) return;
      if (command) Send(command);
      else Launcher(index, shift);
      return;
    case 2:
      if (Launcher(index, shift)) return;
      if (command) Send(command);
      else Custom(index, shift);
      return;
    default:
      if (command) Send(command);
      else if (!Custom(index, shift)) Launcher(index, shift);
      return;
  }
}

void FrameInput::ActivateOptionControl(int n) {
  if (!hasOptionBar || !hasOptionBar()) return;
  const int strip = optionStripId ? optionStripId() : 0;
  const bool copy = optionCopyFlag && optionCopyFlag();
  // On these strips, with the copy flag off, the count field is enabled for the length of this
  // call and disabled again at the end. The early return must therefore stay above this point.
  const bool countField = (strip == 438 || strip == 510 || strip == 511) && !copy;
  if (countField && enableCountField) enableCountField(true);
  if ((strip == 540 || strip == 553 || strip == 554) && sendToDrawView)
    sendToDrawView(kCmdEraseRubberBand);
  const TabStopControl c = tabStopControl ? tabStopControl(n) : TabStopControl{};
  // An edit combo that already has the focus gets number input instead of another click.
  if (c.kind == TabStopControl::Kind::EditCombo && c.editHasFocus) {
    if (sendToDrawView) sendToDrawView(kCmdEraseRubberBand);
    if (numberInputOnTabStop) numberInputOnTabStop(n);
  } else if (c.kind != TabStopControl::Kind::None && !(countField && c.isCountField)) {
    if (c.kind == TabStopControl::Kind::DropDownList) {
      if (sendToDrawView) sendToDrawView(kCmdEraseRubberBand);
      if (setArrowCursor) setArrowCursor();
      if (dropDownTabStopCombo) dropDownTabStopCombo(n);
    } else if (clickTabStopControl) {
      clickTabStopControl(n);
    }
  }
  if (countField && enableCountField) enableCountField(false);
}

void FrameInput::OnCommandPaneCommand(unsigned id) {
  // The tab is recorded before the command is passed on, since KeyCommand goes by it. Stepping to
  // the next tab wraps from 2 to 0.
  if (id >= kCmdTreeTabFirst && id <= kCmdTreeTabLast)
    treeTab = static_cast<int>(id - kCmdTreeTabFirst);
  else if (id == kCmdNextTreeTab) treeTab = (TreeTab() + 1) % 3;
  if (sendToCommandPane) sendToCommandPane(id);
}

void FrameInput::DropFiles(const std::vector<std::filesystem::path>& files) {
  if (!files.empty() && bringToFront) bringToFront();
  for (const DropStep& s : PlanDroppedFiles(files)) {
    switch (s.action) {
      case DropAction::OpenPart:
        if (setPartFile) setPartFile(s.kind, s.path, s.name);
        break;
      case DropAction::OpenParametric:
        if (setParametricFile) setParametricFile(s.path);
        break;
      case DropAction::OptionSet:
        if (setOptionSetFile) setOptionSetFile(s.kind, s.path);
        break;
      case DropAction::PlaceImage:
        if (placeImage) placeImage(s.path);
        break;
      case DropAction::NewInstance:
        if (startInstance) startInstance(s.path);
        break;
      case DropAction::ImportText:
        // A text that cannot be imported is inserted as an object instead; the command is sent
        // here because the plan left it out.
        if (importText && importText(s.path)) break;
        if (setObjectFile) setObjectFile(s.path);
        Send(kCmdInsertObject);
        break;
      case DropAction::InsertObject:
        if (setObjectFile) setObjectFile(s.path);
        break;
    }
    // Sent after the setters above, so that the file is already in place when the command runs.
    if (s.command) Send(s.command);
  }
}

}  // namespace tv
