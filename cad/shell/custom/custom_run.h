#pragma once
// Running the entries of the custom set and the launcher in a drawing:
// making an entry's layer and attributes current, loading its parameter
// text and posting its command; command memory (33178), display-layer
// memory (33123) and the history rerun (33189).
//
// The dialogs these commands open are the shell's: they come in through
// the hooks, so the logic runs without windows.
#include <functional>
#include <string>

#include "cad/shell/custom/custom_items.h"
#include "cad/shell/custom/param_text.h"

namespace tv {

class DrawSession;

// What the running program lends the entry runner.
struct CustomRunHooks {
  // Posts a document command (the entry's command after its text is loaded).
  std::function<void(unsigned)> postCommand;
  // Runs a command at once (32830 ends the running command while a macro
  // is recorded).
  std::function<void(unsigned)> sendCommand;
  // The drawing view is activated before the entry's command is posted.
  std::function<void()> activateView;
  // The running command's id (0: none) — for command memory.
  std::function<unsigned()> runningCommand;
  // The menu text of a command (CP932), empty when it has none.
  std::function<std::string(unsigned)> menuText;
  // The custom item dialog: edits *item in place, false on Cancel.
  // fixedCommand: the command choice is disabled.
  std::function<bool(tagCUSTOMITEM* item, bool fixedCommand)> editCustomItem;
  // The display-layer dialog: name and key, false on Cancel.
  std::function<bool(tagCUSTOMITEM* item)> editViewName;
  // The history dialog: may change the maximum; returns the chosen
  // entry's index or -1.
  std::function<int(CustomLists& lists)> chooseHistory;
  // The text of a link step (33231) is opened (file or address).
  std::function<void(const std::string&)> openLink;
  // A launcher entry's text is opened (file or address).
  std::function<void(const tagLAUNCHITEM&)> openLauncherText;
  // Status-bar warning and beep.
  std::function<void(const std::string&)> warn;
  // The set file could not be written (message, UTF-8).
  std::function<void(const std::string&)> reportError;
  // "Papers" "Write_Layer": the target layer is made editable and shown.
  std::function<bool()> writeLayerOption;
};

// Makes the entry's layer group, layer, colour, line type and width
// current in the session's drawing (display-layer entries: their shown
// groups and layers and their write layer).
void ApplyItemLayerAndAttributes(DrawSession& session, const tagCUSTOMITEM& item,
                                 bool writeLayerOption = false);
void ApplyItemLayerAndAttributes(DrawSession& session, const tagLAUNCHITEM& item,
                                 bool writeLayerOption = false);

class CustomRunner {
 public:
  CustomRunner(CustomLists& lists, ParamContext& params) : lists_(lists), params_(params) {}
  CustomRunHooks& Hooks() { return hooks_; }

  // Runs an entry: its layer and attributes, its parameter text, then its
  // command; record: add it to the history (when the maximum allows).
  void RunItem(DrawSession& session, const tagCUSTOMITEM& item, bool record);
  // 33105 / 33157: the entry of the run index (reset to -1).
  void OnRunCustomItem(DrawSession& session);
  void OnRunLauncherItem(DrawSession& session);
  // 33178, 33123, 33189.
  void OnCommandMemory(DrawSession& session);
  void OnViewLayerMemory(DrawSession& session);
  void OnCommandHistory(DrawSession& session);

 private:
  CustomLists& lists_;
  ParamContext& params_;
  CustomRunHooks hooks_;
};

// The proposed name of a new entry ("名称を入力", CP932).
std::string ProposedEntryName();

}  // namespace tv
