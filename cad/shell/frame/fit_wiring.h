#pragma once
// The fitting and line-symbol commands in the running program: the option
// bar's fitting controls (strips 538, 540, 553, 554) and line-symbol
// controls (556, 710) read into and shown from the settings, the buttons
// that open the fitting settings dialogs (1504, 1564) with their captions,
// and the message line.

class QWidget;

namespace tv {

class CDrawView;
class OptionBarModel;

// The bar outlives the view; its hooks hold the view weakly.
void InstallFitWiring(CDrawView* view, OptionBarModel& bar, QWidget* parent);

}  // namespace tv
