#include "cad/annotation/dim_command_set.h"

#include "cad/annotation/dim_settings.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/engine_host.h"
#include "cad/engine/selection.h"
#include "cad/model/draw_doc.h"

namespace tv {

void DimBuildSettingsFromConfig(DimBuildSettings* out) {
  const DimSettings& c = DimConfig();
  DimBuildSettings& s = *out;
  s.Make = c.Make;
  s.Make_Label = c.Make_Label;
  s.Make_Balloon = c.Make_Balloon;
  for (int i = 0; i < 7; ++i) s.Arrow_Type[i] = c.work.Arrow_Type[i];
  s.Arrow_Size = -1;
  s.Type2[0] = c.Type2[0];
  s.Type2[1] = c.Type2[1];
  s.Gap = c.work.Gap;
  s.UpLeft = c.UpLeft;
  s.TypeR = c.work.TypeR;
  s.Kanji = c.Kanji;
  s.Kanji2 = c.Kanji2;
  s.DecimalDigits = c.DecimalDigits;
  for (int i = 0; i < 3; ++i) s.Unders[i] = c.work.Unders[i];
  for (int i = 0; i < 3; ++i) s.Length[i] = c.work.Length[i];
  s.Length[3] = c.LengthTail[0];
  s.Length[4] = c.LengthTail[1];
  s.Length_Fix = c.Length_Fix;
  s.Length_D = c.Length_D;
  s.Extend = c.Extend;
  s.Text_L = c.Text_L;
  s.LengthX_L = c.LengthX_L;
  s.Balloon = c.Balloon;
  s.LR = c.LR;
}

void DimCommandSet::PrepareEnv(DimBuildEnv& env) {
  env.picks = &m_sel.lists;
  DimBuildSettingsFromConfig(&env.settings);
  env.ctrlDown = [this] { return m_engine.Host().IsKeyDown(kKeyControl); };
  if (m_hooks.prepareEnv) m_hooks.prepareEnv(env);
}

DimBuildSettings DimCommandSet::CurrentSettings() {
  DimBuildEnv env(Doc());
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
  DimBuildEnv env(Doc());
  PrepareEnv(env);
  DimArrowCtrlHint(env, kind, on);
}

}  // namespace tv
