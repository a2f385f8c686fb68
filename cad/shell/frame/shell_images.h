#pragma once
// Images of the shell drawn by the program itself: the status-bar pane
// icons (note, layer group, layer, axis angle) and the tool-bar button
// images of commands that have no picture of their own.
#include <QIcon>
#include <QPixmap>
#include <vector>

namespace tv {

// The four image lists of the main frame.
enum class PaneImageList { Note, LayerGroup, Layer, Axis };

// The image lists: Note 14-pixel images (0 note, 1 warning, 2 hint); layer
// group and layer 13-pixel images (0-15 the numbers 0-F, 16 the partial
// drawing); axis 13-pixel images (0-3 plain, 4-7 for look 6).
const std::vector<QPixmap>& PaneImages(PaneImageList list);

// The button image of a command: its picture when the resources hold one,
// else a glyph of its name.  size in device-independent pixels.
QIcon CommandIcon(unsigned id, int size = 16);

}  // namespace tv
