#pragma once
// The pictures placed on a drawing in the running program: the insert
// dialog with its object information dialog, the scale dialog, messages,
// the clipboard of a cut, the picture decoder as the model's extent
// reader, and dropped picture files.
class QWidget;

namespace tv {

class CDrawView;
class FrameInput;
struct ShellUiState;

// ui: the application's switches (the object selection mode).
void InstallPictureWiring(CDrawView* view, QWidget* parent, FrameInput& input,
                          const ShellUiState& ui);

}  // namespace tv
