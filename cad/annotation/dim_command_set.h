#pragma once
// The base of the dimension, leader and arrow command families: a
// CommandSet that also makes the builders' environment (dim_builders.h) for
// each build and takes back the last build of the running command.
//
// A build reads the program's dimension settings (dim_settings.h) and the
// Ctrl key of the engine's host; the program plugs in the text format, the
// notes and the figure rows through DimFamilyHooks::prepareEnv.

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "cad/annotation/dim_builders.h"
#include "cad/engine/command_set.h"
#include "cad/engine/dispatch_tables.h"

namespace tv {

class CommandMap;

struct DimFamilyHooks {
  // The option bar's current texts into the option values.
  std::function<void()> takeOptions;
  // Completes a new environment (after the settings and the Ctrl state):
  // notes, text format, figure rows.
  std::function<void(DimBuildEnv&)> prepareEnv;
  // A control of the command's option bar enabled or disabled.
  std::function<void(int controlId, bool enable)> enableOptionItem;
};

class DimCommandSet : public CommandSet {
 public:
  DimFamilyHooks& Hooks() { return m_hooks; }

 protected:
  DimCommandSet(CommandEngine& engine, SnapEngine& snap, DocSelection& selection)
      : CommandSet(engine, snap, selection) {}

  // One command of a family: the name of its handler in the document's
  // table, the handler, its step and the step routine.
  struct CommandRow {
    std::string_view handler;
    std::function<void()> start;
    StepId step;
    std::function<void(int event)> stepRoutine;
  };
  // Registers the rows' handlers by name in the document's table and their
  // step routines; how many handlers the table took.
  std::size_t RegisterCommandRows(CommandMap& docMap, const std::vector<CommandRow>& rows);

  void TakeOptions() {
    if (m_hooks.takeOptions) m_hooks.takeOptions();
  }
  // An environment over the document and its pick lists, prepared by the
  // hook.
  void PrepareEnv(DimBuildEnv& env);
  // The settings a build would read now.
  DimBuildSettings CurrentSettings();
  // Starts the command with its strip and prompt; false when refused.
  bool Begin(int command, int prompt, int cursor);
  void Prompt(int prompt, int cursor, int param = 0);
  // Takes back the document's current undo step when it was made after the
  // command began (the last build of this command); true when it did.
  bool UndoLastBuild();
  // The Ctrl hint for an arrowhead kind (on at the step before a build).
  void CtrlHint(int kind, bool on);

  DimFamilyHooks m_hooks;
};

}  // namespace tv
