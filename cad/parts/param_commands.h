#pragma once
// "パラメトリックを開く": runs a parametric part script (param_interp.h)
// once per click at the first step, adding what it draws to the drawing as
// one group in one undo step; input statements of the script wait at the
// steps 3-22 for lines and points, and a step back returns to the last
// "[CANCEL]" mark.
//
//   ParamCommands prm(engine, snap, selection);
//   prm.Register(docCommands);
//   prm.Hooks().openDialog = [] { … };  // the open-parametric dialog
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cad/engine/command_set.h"
#include "cad/engine/program_settings.h"
#include "cad/parts/param_interp.h"

namespace tv {

class CommandMap;
class CommandEngine;
class DocSelection;
class SnapEngine;
class CDrawDoc;
class UndoStepGuard;

// The command's script and placement angle are the program's
// (PartSettings::Prm, program_settings.h).

// What the command asks of the outside; each has a default.
struct ParamCommandHooks {
  // The open-parametric dialog: sets Prm.path and Prm.name; true on
  // OK.  Default: false (the command does not start).
  std::function<bool()> openDialog;
  // The variables dialog (the bar's "変数" button at step 1); true on OK.
  std::function<bool()> valuesDialog;
  // The input dialogs of "<KEY>"; false on Cancel.  Default: Cancel.
  std::function<bool(PrmNumberAsk&)> askNumber;
  std::function<bool(const std::string& prompt, const std::string& choices, std::string& value)>
      askText;
  std::function<bool(const std::string& prompt, const std::string& choices, int& index)> askItem;
  // The path goes to the recent list of parametric files.
  std::function<void(const std::string& path)> addRecent;
  // The option bar's angle into Prm.angle; the bar shows the script's
  // name, the angle and the pressed file button (not at step 1).
  std::function<void()> takeOptions;
  std::function<void(bool filePressed)> refreshOptions;
  // A length in millimetres in the display unit ("'"); default "%.*f".
  std::function<std::string(double mm, int digits)> formatLength;
  // Esc held: the run stops.  Default: the host's Escape key state.
  std::function<bool()> stopRequested;
  // "<CUT>": the rectangle cut with the placement angle as the axis angle.
  std::function<void(const tagBPOINT* corners4, double angle)> cutRect;
  // The drawing area for the centre placement's lines across it.
  std::function<tagBLINE()> drawingArea;
};

class ParamCommands : public CommandSet {
 public:
  ParamCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);
  ~ParamCommands();

  ParamCommandHooks& Hooks() { return m_hooks; }
  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  void OnOpenParametric();
  // Events 1 (click), 0 (back); any other refreshes the prompt.
  void StepOpenParametric(int event);
  // The option bar's buttons: the file button opens the dialog again and
  // the variables button the variables dialog, both only at step 1.
  void OnFileButton();
  void OnValuesButton();

  // The interpreter of this drawing (its header pass fills the variables
  // the dialogs show).
  PrmInterpreter& Interpreter() { return *m_interp; }
  // Opens the script of Prm() into the interpreter; false when it cannot be
  // read.
  bool OpenScript();
  // The group of the last placement (0 none).
  int LastGroup() const { return m_group; }

 private:
  class DocHost;
  void SetPrompt();
  void StartPlacement();
  void Run();
  void Continue();
  void FinishRun();
  void EndRun();
  bool PickLine(int* index, tagBLINE* line);
  tagBLINE Oriented(tagBLINE l, const tagBPOINT& cursor) const;
  void OpenStep();
  double AngleWithAxisFor(double angle) const;
  void CloseStep();

  // The program's parametric part (its script and angle).
  PrmSettings& Prm();

  ParamCommandHooks m_hooks;
  std::unique_ptr<DocHost> m_host;
  std::unique_ptr<PrmInterpreter> m_interp;
  bool m_stoppedByEsc = false;  // the last run was ended by Esc (said at the next prompt)
  std::unique_ptr<UndoStepGuard> m_guard;
  int m_group = 0;
  int m_placeStep = 0;  // the undo step of the running placement (0 none yet)
  // Picked lines of the input steps.
  int m_line1 = -1;
  tagBLINE m_first{};
  tagBPOINT m_p1{};
};

}  // namespace tv
