#pragma once
// The Open part and Paste figures commands in the running program: the
// option bar's part controls (strips 516 and 524) read into and shown from
// the placement settings, the part-name and "..." buttons, the part file
// chooser (a plain file dialog until the part dialog takes its place) and
// the copy file's path.

#include <functional>
#include <string>

class QWidget;

namespace tv {

class CDrawView;
class OptionBarModel;
struct PartSettings;

// readBar: reads the bar's values for the running command.  The bar
// outlives the view; its hooks hold the view weakly.
void InstallPartPlaceWiring(CDrawView* view, OptionBarModel& bar, std::function<void()> readBar,
                            QWidget* parent, const std::string& copyFilePath);

// The plain part file chooser: a file dialog over ".pt", ".jwk" and ".jws";
// the chosen file becomes the remembered part.  True on OK.
bool ChoosePartFileWithFileDialog(PartSettings& part, QWidget* parent);

}  // namespace tv
