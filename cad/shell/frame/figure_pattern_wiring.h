#pragma once
// The figure-pattern commands in the running program: the option bar's
// controls of strip 682 (angle, one factor for both directions, the part
// name button) read into and shown from the part placement settings.  The
// mode list, the trace check and "閉外周" are the bar's own values.

#include <functional>

namespace tv {

class CDrawView;
class OptionBarModel;

// readBar: reads the bar's values for the running command.  The bar
// outlives the view; its hooks hold the view weakly.
void InstallFigurePatternWiring(CDrawView* view, OptionBarModel& bar,
                                std::function<void()> readBar);

}  // namespace tv
