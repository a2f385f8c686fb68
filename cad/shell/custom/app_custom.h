#pragma once
// The application's custom commands: the lists read from the custom set and
// the launcher file (with the history and the macro), the parameter texts'
// context, and the runner and macro controller over them.  The application
// owns one and hands it to the frame's wiring and the custom dialogs.
#include "cad/shell/custom/custom_items.h"
#include "cad/shell/custom/custom_run.h"
#include "cad/shell/custom/macro_run.h"
#include "cad/shell/custom/param_text.h"

namespace tv {

struct AppCustom {
  AppCustom() = default;
  AppCustom(const AppCustom&) = delete;
  AppCustom& operator=(const AppCustom&) = delete;

  CustomLists lists;
  ParamContext params;
  CustomRunner runner{lists, params};
  MacroController macro{lists};
};

}  // namespace tv
