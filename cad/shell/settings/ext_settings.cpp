/*
 * Builds the table that ties each interpreter key of the profile to one slot of the command array
 * in ExtInterpreterSettings.
 */
#include "cad/shell/settings/ext_settings.h"

#include "cad/tools/external/ext_run.h"

namespace tv {

std::span<const SettingRow> ExtInterpreterRows() {
  using R = SettingRowsOf<ext::ExtInterpreterSettings>;
  using S = ext::ExtInterpreterSettings;
  // Static because the returned span only points at the rows, which must outlive the call. The
  // index in each accessor binds a key to its command slot, so changing an index would load the
  // command of one file kind into the slot of another.
  static const SettingRow rows[] = {
      R::Texted<std::string, 0>("External", "Interpreter_bat", SettingKind::Text,
                                [](S& s) { return &s.command[0]; }, "", kGroupGeneral),
      R::Texted<std::string, 0>("External", "Interpreter_vbs", SettingKind::Text,
                                [](S& s) { return &s.command[1]; }, "", kGroupGeneral),
      R::Texted<std::string, 0>("External", "Interpreter_js", SettingKind::Text,
                                [](S& s) { return &s.command[2]; }, "", kGroupGeneral),
      R::Texted<std::string, 0>("External", "Interpreter_pls", SettingKind::Text,
                                [](S& s) { return &s.command[3]; }, "perl", kGroupGeneral),
      R::Texted<std::string, 0>("External", "Interpreter_rb", SettingKind::Text,
                                [](S& s) { return &s.command[4]; }, "ruby", kGroupGeneral),
  };
  return rows;
}

}  // namespace tv
