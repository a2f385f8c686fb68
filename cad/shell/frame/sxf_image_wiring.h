#pragma once
// The scanned-plan image commands in the running program: the TIFF open
// dialog, the replace and delete questions, the attribute dialog 658, the
// view's corner for a new image and the ".tif" drop.
#include <functional>

class QWidget;

namespace tv {

class CDrawView;
class FrameInput;

void InstallSxfImageWiring(CDrawView* view, std::function<void()> readBar, QWidget* parent,
                           FrameInput& input);

}  // namespace tv
