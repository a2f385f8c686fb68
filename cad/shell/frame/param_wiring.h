#pragma once
// "パラメトリックを開く" in the running program: its dialogs (open,
// variables, the input dialogs of "<KEY>"), the option bar's file button,
// angle and variables button (strip 518), the recent list of parametric
// files and the shared values of the input dialogs (ParamePos, the typed
// history).

#include <functional>

class QWidget;

namespace tv {

class CDrawApp;
class CDrawView;
class OptionBarModel;

// readBar: reads the bar's values for the running command.  The bar
// outlives the view; its hooks hold the view weakly.
void InstallParamWiring(CDrawView* view, OptionBarModel& bar, std::function<void()> readBar,
                        QWidget* parent, CDrawApp& app);

}  // namespace tv
