/*
 * Records, edits, saves and replays a list of command steps. The steps and the state live in the
 * shared CustomLists, while the selected row, the changed flag and the pending mark belong to the
 * controller. In recording, OnStepAppended marks the newest step as pending, and OnCommandEnd
 * completes it from the drawing or removes it. In replay, the buttons move the selection and post
 * kCmdMacroStep, and StepToReplay supplies the step. Starting a new recording, loading and closing
 * must first pass MayGiveUp, which may save the old macro.
 */
#include "cad/shell/custom/macro_run.h"

#include <algorithm>
#include <utility>

#include "cad/model/draw_doc.h"
#include "cad/session/draw_session.h"
#include "cad/shell/custom/custom_files.h"
#include "cad/shell/custom/custom_run.h"
#include "cad/tools/external/ext_helpers.h"
#include "platform/cp932.h"
#include "platform/mbcs.h"

namespace tv {

MacroRow MacroRowOf(const tagCUSTOMITEM& step) {
  MacroRow row;
  row.name = step.name;
  if (step.command == kCmdMacroLinkStep) {
    std::string title;
    // A link step shows its title instead of the raw text, and its kind picks the image: kind 2
    // gives image 9.
    row.image = 7 + ExtLinkKind(step.param, &title, true);
    row.param = title;
  } else {
    row.image = step.param.empty() ? 4 : 3;
    row.param = step.param;
  }
  return row;
}

void MacroController::Select(int index) {
  // With three steps, 5 selects row 2 and -1 selects row 0. The empty list needs its own case
  // because std::clamp requires a lower bound no greater than the upper.
  current_ = Count() == 0 ? -1 : std::clamp(index, 0, Count() - 1);
}

bool MacroController::Write(const std::string& file) {
  std::string message;
  if (!WriteCustomFile(lists_.macro, file, &message)) {
    if (hooks_.reportError) hooks_.reportError(message);
    return false;
  }
  // Path and flag change only after a successful write, so a failed one leaves the macro marked as
  // changed under its old path.
  path = file;
  changed_ = false;
  return true;
}

bool MacroController::MayGiveUp() {
  if (changed_ && Count() > 0) {
    // Without the hook the answer counts as No and the changes are dropped.
    const int answer = hooks_.askSave ? hooks_.askSave() : kAnswerNo;
    if (answer == kAnswerCancel) return false;
    if (answer == kAnswerYes) {
      std::string file = path;
      if (file.empty() && hooks_.choosePath) file = hooks_.choosePath(path);
      // Choosing no path or failing to write keeps the macro, just as Cancel does.
      if (file.empty() || !Write(file)) return false;
    }
  }
  lists_.ClearCustomCommands();
  changed_ = false;
  // Both marks refer to the old steps. A pending mark left standing would let a later OnCommandEnd
  // alter or drop a step of the next macro.
  pending_ = false;
  current_ = -1;
  return true;
}

void MacroController::StartRecording() {
  if (!MayGiveUp()) return;
  // Cleared only now, because MayGiveUp may still save the old macro under this path.
  path.clear();
  title.clear();
  SetState(kMacroRecording);
  Refresh();
  if (hooks_.show) hooks_.show();
}

void MacroController::OnNextCommand() {
  // A running macro with a single step has nowhere to move to, so nothing happens. In the editing
  // state the same command starts the replay.
  if (State() == kMacroRunning && Count() >= 2) Next();
  else if (State() == kMacroEditing && Count() >= 1) ToggleRun();
}

void MacroController::OnPreviousCommand() {
  if (State() == kMacroRunning && Count() >= 2) Previous();
}

// The pointer leads into the step vector and holds only until the list changes.
const tagCUSTOMITEM* MacroController::StepToReplay() const {
  if (current_ < 0 || current_ >= Count()) return nullptr;
  return &lists_.macro[static_cast<std::size_t>(current_)];
}

void MacroController::ToggleRecord() {
  if (State() == kMacroRecording) {
    // Sent before the state changes, so the last command ends while the macro still counts as
    // recording.
    EndRunningCommand();
    SetState(kMacroEditing);
  } else if (State() != kMacroRunning) {
    // Unlike StartRecording, this keeps the steps already there and appends to them.
    SetState(kMacroRecording);
  }
  Refresh();
}

void MacroController::ToggleRun() {
  if (State() == kMacroRunning) {
    EndRunningCommand();
    SetState(kMacroEditing);
    Refresh();
    return;
  }
  if (State() == kMacroRecording || Count() == 0) return;
  SetState(kMacroRunning);
  // Replay starts at the selected row, or at the first when none is selected.
  Select(current_ < 0 ? 0 : current_);
  Refresh();
  if (hooks_.post) hooks_.post(kCmdMacroStep);
}

void MacroController::Previous() {
  if (Count() == 0) return;
  // Wraps round: with three steps, row 0 goes to row 2, and so does no selection.
  current_ = current_ <= 0 ? Count() - 1 : current_ - 1;
  Refresh();
  if (hooks_.post) hooks_.post(kCmdMacroStep);
}

void MacroController::Next() {
  if (Count() == 0) return;
  // Wraps the other way: with three steps, row 2 goes to row 0.
  current_ = current_ < 0 || current_ >= Count() - 1 ? 0 : current_ + 1;
  Refresh();
  if (hooks_.post) hooks_.post(kCmdMacroStep);
}

void MacroController::Stop() {
  if (State() == kMacroRunning) EndRunningCommand();
  SetState(kMacroEditing);
  // Goes back to the first step, whereas ToggleRun stops at the row it has reached.
  Select(0);
  Refresh();
}

void MacroController::Add(const tagCUSTOMITEM& item) {
  tagCUSTOMITEM step = item;
  step.name = cw::MbTruncate(step.name, kCustomNameBytes);
  step.param.clear();
  // With four steps and row 1 selected the new step becomes row 2; with the last row or none
  // selected it goes to the end.
  const int at = current_ < 0 || current_ >= Count() - 1 ? Count() : current_ + 1;
  lists_.AddMacroItem(step, at);
  current_ = at;
  changed_ = true;
  Refresh();
}

void MacroController::Edit(const tagCUSTOMITEM& item) {
  if (current_ < 0 || current_ >= Count()) return;
  tagCUSTOMITEM& step = lists_.macro[static_cast<std::size_t>(current_)];
  step.name = cw::MbTruncate(item.name, kCustomNameBytes);
  step.kind = item.kind;
  step.layer = item.layer;
  step.colour = item.colour;
  step.lineType = item.lineType;
  step.width = item.width;
  step.command = item.command;
  // The step's own text can only be cleared here; a new text in the item is not copied.
  if (item.param.empty()) step.param.clear();
  changed_ = true;
  Refresh();
}

void MacroController::Delete() {
  if (current_ < 0 || current_ >= Count()) return;
  lists_.macro.erase(lists_.macro.begin() + current_);
  // The vector is changed directly, so the list's watchers have to be told here.
  ListChanged();
  // Selects the step that moved up. After deleting the last of three rows this is row 1, and after
  // the only one -1.
  Select(current_);
  changed_ = true;
  Refresh();
}

void MacroController::MoveUp() {
  if (current_ <= 0 || current_ >= Count()) return;
  std::swap(lists_.macro[static_cast<std::size_t>(current_)],
            lists_.macro[static_cast<std::size_t>(current_ - 1)]);
  // The selection follows the moved step, so repeated presses carry the same step further.
  --current_;
  changed_ = true;
  Refresh();
}

void MacroController::MoveDown() {
  if (current_ < 0 || current_ >= Count() - 1) return;
  std::swap(lists_.macro[static_cast<std::size_t>(current_)],
            lists_.macro[static_cast<std::size_t>(current_ + 1)]);
  ++current_;
  changed_ = true;
  Refresh();
}

bool MacroController::Save() {
  if (!hooks_.choosePath) return false;
  // Asks for a path each time, while MayGiveUp asks only when none is known.
  const std::string file = hooks_.choosePath(path);
  if (file.empty()) return false;
  const bool ok = Write(file);
  Refresh();
  return ok;
}

void MacroController::ListClicked(bool shift) {
  if (State() != kMacroRunning) return;
  if (shift) Previous();
  else Next();
}

bool MacroController::Close() {
  // Ended before the question, so that a pending step can be settled before the macro is saved or
  // dropped. It stays ended if the user cancels.
  EndRunningCommand();
  if (!MayGiveUp()) return false;
  SetState(kMacroOff);
  Refresh();
  if (hooks_.hide) hooks_.hide();
  return true;
}

bool MacroController::LoadAndRun(const std::string& file, const std::string& name) {
  if (!MayGiveUp()) return false;
  path = file;
  title = name;
  std::string message;
  // By now the previous macro has been given up, so a failed read does not bring it back.
  if (!ReadMacroFile(lists_, file, &message)) {
    path.clear();
    if (hooks_.reportError) hooks_.reportError(message);
    return false;
  }
  changed_ = false;
  SetState(kMacroRunning);
  Select(0);
  Refresh();
  if (hooks_.show) hooks_.show();
  return true;
}

void MacroController::OnStepAppended() {
  if (State() != kMacroRecording) return;
  // The new step is already last, so the unfinished one stands second from the end. If step A
  // began at counter 12 and it is still 12 when B arrives, A is erased and B takes its row.
  const int undo = hooks_.undoCounter ? hooks_.undoCounter() : 0;
  // A step whose command never ended keeps its place only when the
  // drawing changed meanwhile.
  if (pending_ && Count() >= 2 && undo == baseUndo_) lists_.macro.erase(lists_.macro.end() - 2);
  pending_ = true;
  baseUndo_ = undo;
  changed_ = true;
  current_ = Count() - 1;
}

void MacroController::OnCommandEnd(const MacroCommandEnd& end) {
  if (!pending_ || Count() == 0) return;
  pending_ = false;
  tagCUSTOMITEM& step = lists_.macro.back();
  // A moved counter means the command changed the drawing, so the step takes the layer and
  // attributes in force at its end. Otherwise the step is removed.
  if (end.undoCounter != baseUndo_) {
    step.kind = end.group;
    step.layer = end.layer;
    step.colour = end.colour;
    step.lineType = end.lineType;
    step.width = end.width;
    // Text recorded with the step is kept, and the text of a different command is not taken.
    if (step.param.empty() && step.command == end.command) step.param = end.optionText;
  } else {
    lists_.macro.pop_back();
    ListChanged();
    Select(Count() - 1);
  }
  Refresh();
}

MacroButtons MacroController::Buttons() const {
  MacroButtons b;
  const int s = State();
  const bool editing = s == kMacroEditing;
  const bool steps = Count() > 0;
  b.listEnabled = editing;
  b.recordPressed = s == kMacroRecording;
  b.recordEnabled = s != kMacroRunning;
  b.runPressed = s == kMacroRunning;
  b.runEnabled = s == kMacroRunning || (editing && steps);
  b.previousEnabled = b.nextEnabled = s == kMacroRunning && Count() >= 2;
  b.stopEnabled = s == kMacroRunning;
  b.addEnabled = editing;
  b.saveEnabled = b.editEnabled = b.deleteEnabled = editing && steps;
  // With three steps and row 0 selected only down is enabled; with row 2 only up.
  b.upEnabled = editing && current_ > 0 && current_ < Count();
  b.downEnabled = editing && current_ >= 0 && current_ < Count() - 1;
  return b;
}

std::string MacroController::Caption() const {
  std::string c = "マクロの";
  c += State() == kMacroRecording ? "記録" : State() == kMacroRunning ? "実行" : "編集";
  // The title is CP932 and the rest of the caption UTF-8, so it is converted before they are
  // joined.
  if (!title.empty()) c += " - " + cw::Cp932ToUtf8(title);
  return c;
}

void RecordMacroCommandEnd(DrawSession& session, MacroController& macro, ParamContext& params) {
  CDrawDoc& doc = session.doc;
  MacroCommandEnd end;
  end.undoCounter = doc.UndoStepCounter();
  end.group = doc.m_nCurLayer / 16;
  end.layer = doc.m_nCurLayer % 16;
  end.colour = doc.m_nCurColor;
  end.lineType = doc.m_nCurLineType;
  end.width = doc.m_nCurWidth;
  const int running = session.engine.nCommand;
  // Numbers up to 2 count as no command, and no option text is read for them.
  unsigned id = running > 2 ? static_cast<unsigned>(running) : 0u;
  // Stored before the call below receives the address of id, so OnCommandEnd compares the step
  // with the number that was running.
  end.command = id;
  if (id) end.optionText = CmdExchangeParamText(nullptr, &id, params);
  macro.OnCommandEnd(end);
}

}  // namespace tv
