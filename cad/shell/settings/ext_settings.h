#pragma once
// The interpreters of external programs as rows of the profile: section
// "External", keys "Interpreter_bat", "Interpreter_vbs", "Interpreter_js",
// "Interpreter_pls" (default "perl") and "Interpreter_rb" (default
// "ruby"); each the command that runs a program file of that kind, its
// words separated by blanks (for example "wine cmd /c").  Written at exit
// with the general values.
#include <span>

#include "cad/shell/settings/settings_table.h"

namespace tv {

// Their base is an ext::ExtInterpreterSettings (CDrawApp::Interpreters()).
std::span<const SettingRow> ExtInterpreterRows();

}  // namespace tv
