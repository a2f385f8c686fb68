#pragma once
// The Qt side of the frame's input: key events as the virtual-key codes the
// frame's key rules use, accelerator rows as key sequences and actions, and
// the files of a drop.
#include <QKeySequence>
#include <QList>

#include <filesystem>
#include <functional>
#include <vector>

class QAction;
class QKeyEvent;
class QMimeData;
class QWidget;

namespace tv {

namespace res {
struct Accelerator;
}

// The virtual-key code of a key for the frame's digit and letter keys:
// numeric-pad digits give VK_NUMPAD0-9 (96-105), digits and letters their
// capitals; Shift with a digit key of the main block gives the digit by
// the key's position (X11 key codes 10-19), whatever symbol it types.
// 0 for any other key.
int FrameKeyVk(int qtKey, Qt::KeyboardModifiers mods, quint32 nativeScanCode);
int FrameKeyVk(const QKeyEvent& e);

// The key sequence of an accelerator row; empty for a key name it does not
// know.
QKeySequence AcceleratorKeySequence(const res::Accelerator& a);

// One window-wide action per row of the accelerator table, added to owner;
// triggering one runs its command.
QList<QAction*> AddAcceleratorActions(QWidget* owner, unsigned table,
                                      std::function<void(unsigned)> run);

// The local files of a drop, in order.
std::vector<std::filesystem::path> DroppedFiles(const QMimeData* data);

}  // namespace tv
