#pragma once
// Command macros: the list of steps the user records, edits, saves as a
// ".tmc" file (the custom set's layout) and replays one step at a time.
// The steps are the application's macro list (CustomLists::macro); this
// controller keeps the state, the selected step and the changed flag and
// decides what each button of the macro window does.  No widgets: the
// window and the program come in through MacroHooks.
#include <functional>
#include <string>

#include "cad/shell/custom/custom_items.h"

namespace tv {

inline constexpr int kMacroOff = 0;
inline constexpr int kMacroRecording = 1;
inline constexpr int kMacroRunning = 2;
inline constexpr int kMacroEditing = 3;

inline constexpr unsigned kCmdMacroRecord = 33227;  // マクロの記録
inline constexpr unsigned kCmdMacroStep = 33228;  // replays the selected step
inline constexpr unsigned kCmdMacroNext = 33230;  // マクロの次コマンド
inline constexpr unsigned kCmdMacroLinkStep = 33231;  // a step that opens a link
inline constexpr unsigned kCmdMacroPrevious = 33232;  // マクロの前コマンド

// Message box answers.
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;
inline constexpr int kAnswerCancel = 2;

struct MacroHooks {
  // Posts / sends a command to the main window.
  std::function<void(unsigned)> post;
  std::function<void(unsigned)> send;
  // "マクロ ファイルを保存しますか？" (Yes / No / Cancel).
  std::function<int()> askSave;
  // The save dialog starting at the path; the chosen path (UTF-8) or "".
  std::function<std::string(const std::string& path)> choosePath;
  // A file that could not be written or read (message, UTF-8).
  std::function<void(const std::string&)> reportError;
  // The window refills its list and buttons / is shown restored / is hidden.
  std::function<void()> refresh;
  std::function<void()> show;
  std::function<void()> hide;
  // The drawing's undo step counter (a step that changed nothing is dropped).
  std::function<int()> undoCounter;
};

// What the drawing holds when a recorded command ends.
struct MacroCommandEnd {
  int undoCounter = 0;
  int group = 0, layer = 0, colour = 0, lineType = 0, width = 0;
  unsigned command = 0;  // the running command
  std::string optionText;  // its option text (CP932)
};

// The enabling of the window's buttons.
struct MacroButtons {
  bool listEnabled = false;
  bool recordEnabled = false, recordPressed = false;
  bool runEnabled = false, runPressed = false;
  bool previousEnabled = false, nextEnabled = false, stopEnabled = false;
  bool addEnabled = false, saveEnabled = false, editEnabled = false, deleteEnabled = false;
  bool upEnabled = false, downEnabled = false;
};

// One row of the list: name, parameter column and image index.
struct MacroRow {
  std::string name;  // CP932
  std::string param;  // CP932
  int image = 4;
};
MacroRow MacroRowOf(const tagCUSTOMITEM& step);

class MacroController {
 public:
  explicit MacroController(CustomLists& lists) : lists_(lists) {}
  MacroHooks& Hooks() { return hooks_; }

  int State() const { return lists_.macroState; }
  int Current() const { return current_; }
  int Count() const { return static_cast<int>(lists_.macro.size()); }
  bool Changed() const { return changed_; }
  void SetChanged(bool on) { changed_ = on; }
  void Select(int index);
  const tagCUSTOMITEM& Step(int index) const { return lists_.macro[static_cast<std::size_t>(index)]; }

  std::string path;  // the macro file (UTF-8), "" none
  std::string title;  // the macro's title (CP932), "" none

  // 33227: a new recording once the current macro may be given up.
  void StartRecording();
  // 33230 / 33232.
  void OnNextCommand();
  void OnPreviousCommand();
  // 33228: the selected step (for the runner).
  const tagCUSTOMITEM* StepToReplay() const;

  // Buttons.
  void ToggleRecord();
  void ToggleRun();
  void Previous();
  void Next();
  void Stop();
  void Add(const tagCUSTOMITEM& step);  // after the selected row
  void Edit(const tagCUSTOMITEM& step);  // replaces the selected step
  void Delete();
  void MoveUp();
  void MoveDown();
  bool Save();
  // A click in the list while running: the next step (with Shift the previous).
  void ListClicked(bool shift);
  // Escape or closing the window: false when the user chose Cancel.
  bool Close();
  // Whether the current macro may be given up: asks to save a changed one
  // (false on Cancel or a failed write).
  bool MayGiveUp();
  // A ".tmc" link: loads the file and runs it (false: kept or not read).
  bool LoadAndRun(const std::string& file, const std::string& name);

  // Recording: a step was appended (it waits for its command's end).
  void OnStepAppended();
  // The recorded command ended: the pending step takes the drawing's
  // attributes and option text, or goes when nothing changed.
  void OnCommandEnd(const MacroCommandEnd& end);

  MacroButtons Buttons() const;
  // "マクロの記録" etc., with " - " and the title (UTF-8).
  std::string Caption() const;
  // Whether the window is active (state not off and shown).
  bool IsActive(bool windowVisible) const { return State() != kMacroOff && windowVisible; }

 private:
  void SetState(int s) { lists_.macroState = s; }
  void Refresh() {
    if (hooks_.refresh) hooks_.refresh();
  }
  // Tells the list's watchers after a change made here.
  void ListChanged() {
    if (lists_.macroChanged) lists_.macroChanged();
  }
  void EndRunningCommand() {
    if (hooks_.send) hooks_.send(kCmdEndCommandForMacro);
  }
  bool Write(const std::string& file);
  static constexpr unsigned kCmdEndCommandForMacro = 32830;

  CustomLists& lists_;
  MacroHooks hooks_;
  int current_ = -1;
  bool changed_ = false;
  bool pending_ = false;  // the last step waits for its command's end
  int baseUndo_ = 0;
};

class DrawSession;
struct ParamContext;
// The end of a recorded command in the drawing: macro.OnCommandEnd with the
// drawing's current layer, attributes and the command's option text (params
// reads the option text).
void RecordMacroCommandEnd(DrawSession& session, MacroController& macro, ParamContext& params);

}  // namespace tv
