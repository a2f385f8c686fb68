#pragma once
// The application's option commands: the options sheet (33181) and its
// scale-only form (33385), the three layer-access toggles (33495-33497),
// the view and input dialogs (32912, 32986, 32950) and the file
// association dialog (33097).
#include <functional>

#include <QStringList>

#include "cad/shell/dialogs/options_sheet.h"

namespace tv {

class CMainFrame;
class CDrawApp;
class CommandMap;
struct AppSettings;

// What storing the options does outside the settings.
struct OptionsOutside {
  // The launcher's start-up entry exists now.
  std::function<bool()> hasStartupShortcut;
  // The launcher runs / is started / is asked to end.
  std::function<bool()> launcherRunning;
  std::function<void()> startLauncher;
  std::function<void()> closeLauncher;
  // Runs the association tool and waits for it (true: exit code 0).
  std::function<bool(const QStringList& params)> runAssociationTool;
};

// The sheet's values from the settings (look, menu shadow and start-up entry given).
OptionsSheetValues OptionsFromSettings(const AppSettings& s, int look, bool menuShadow,
                                       bool startupShortcut);
// Stores the confirmed sheet's values other than the scale options into
// the settings and starts, ends and registers the launcher as asked.
// Returns true when the scroll-bar choice changed.
bool StoreOptions(const OptionsSheetValues& v, AppSettings& s, const OptionsOutside& out);

void RegisterOptionCommands(CommandMap& commands, CMainFrame& frame, CDrawApp& app);

}  // namespace tv
