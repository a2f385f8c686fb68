#pragma once
// Esc anywhere in the main frame ends the running command: in the command
// pane, the option strip's fields and the bars as in the drawing view.
#include <functional>

class QWidget;

namespace tv {

// Whether an Esc pressed with the focus on `focus` is the frame's: the
// focus lies in `frame` (not in a dialog or another window), not in `view`
// (the drawing view ends the command itself), and no list, menu, modal
// dialog or in-place editor is open to take the key.
bool FrameTakesEscape(const QWidget* frame, const QWidget* view, const QWidget* focus);

// Watches the application's key presses: an Esc the frame takes calls
// endCommand and goes no further.
void InstallFrameEscape(QWidget* frame, const QWidget* view, std::function<void()> endCommand);

}  // namespace tv
