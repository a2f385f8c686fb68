#pragma once
// Connects the custom set's runner to the main window: the runs of custom
// and launcher entries (33105, 33157), command memory (33178),
// display-layer memory (33123) and the history (33189) as frame commands
// over the active drawing, the parameter texts to the option bar and the
// drawing's text format and scale, and a launcher entry's text opened by
// the desktop.
//
// The item dialogs are set into the application's runner's hooks by their owner;
// until then a plain name prompt stands in for them.
namespace tv {

class CMainFrame;
class CDrawApp;

void InstallCustomRunWiring(CMainFrame& frame, CDrawApp& app);

}  // namespace tv
