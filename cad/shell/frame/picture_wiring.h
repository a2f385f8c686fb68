#pragma once
// The pictures placed on a drawing in the running program: the insert
// dialog with its object information dialog, the scale dialog, messages,
// the clipboard of a cut, the picture decoder as the model's extent
// reader, and dropped picture files.
class QWidget;

namespace tv {

class CDrawView;
class FrameInput;
class CDrawApp;

// app: the application (its object selection mode; the figure paste it
// is sent when the clipboard holds no picture).
void InstallPictureWiring(CDrawView* view, QWidget* parent, FrameInput& input, CDrawApp& app);

}  // namespace tv
