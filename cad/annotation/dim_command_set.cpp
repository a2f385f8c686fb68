/*
 * Connects a family of dimension commands to the command engine and prepares the environment their
 * builds run in. CurrentSettings and CtrlHint send a temporary environment through PrepareEnv, so
 * both see what a build would, hook changes included. UndoLastBuild relies on the undo mark in the
 * engine's state to leave earlier steps alone.
 */
#include "cad/annotation/dim_command_set.h"

#include "cad/engine/command_engine.h"
#include "cad/engine/engine_host.h"
#include "cad/engine/selection.h"
#include "cad/model/draw_doc.h"
#include "cad/res/command_router.h"

namespace tv {

std::size_t DimCommandSet::RegisterCommandRows(CommandMap& docMap,
                                               const std::vector<CommandRow>& rows) {
  const std::size_t n =
      docMap.RegisterFromTable("CDrawDoc", [&rows](std::string_view name) -> CommandMap::Handler {
        for (const CommandRow& r : rows)
          if (name == r.handler) return r.start;
        return nullptr;
      });
  StepRegistry& steps = m_engine.Steps();
  // Each step keeps its own copy of the routine, so rows may be a temporary. Steps are set whether
  // or not the table took the handler, and n doesn't count them.
  for (const CommandRow& r : rows)
    steps.Set(r.step, [f = r.stepRoutine](CommandEngine&, int e) { f(e); });
  return n;
}

void DimCommandSet::PrepareEnv(DimBuildEnv& env) {
  env.picks = &m_sel.lists;
  env.settings = DimBuildSettingsFromConfig(m_engine.Settings().dim);
  env.axisAngle = AxisAngle();
  // Reads the key at each call and captures this, so env must not outlive the command set.
  env.ctrlDown = [this] { return m_engine.Host().IsKeyDown(kKeyControl); };
  // Values and labels take the document's current text format; the hook
  // may choose another.
  CDrawDoc* doc = &Doc();
  env.currentTextFormat = [doc] { return doc->m_Native.currentTextFormat; };
  // Runs last, so the hook can replace anything set above.
  if (m_hooks.prepareEnv) m_hooks.prepareEnv(env);
}

DimBuildSettings DimCommandSet::CurrentSettings() {
  DimBuildEnv env(Doc(), m_engine.Settings().dim);
  PrepareEnv(env);
  return env.settings;
}

bool DimCommandSet::Begin(int command, int prompt, int cursor) {
  if (!StartCommand(command)) return false;
  m_engine.SetCommandPrompt(prompt, 0, 0, cursor, 0);
  ShowCommandStrip(command);
  return true;
}

void DimCommandSet::Prompt(int prompt, int cursor, int param) {
  m_engine.SetCommandPrompt(prompt, 0, 0, cursor, param);
}

bool DimCommandSet::UndoLastBuild() {
  CDrawDoc& d = Doc();
  if (d.UndoStepCounter() <= m_engine.State().undoMark) return false;
  UndoLast();
  return true;
}

void DimCommandSet::CtrlHint(int kind, bool on) {
  DimBuildEnv env(Doc(), m_engine.Settings().dim);
  PrepareEnv(env);
  DimArrowCtrlHint(env, kind, on);
}

}  // namespace tv
