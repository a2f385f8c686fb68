/*
 * Translates between Qt's input types and the plain values the frame works with. Key events become
 * virtual-key codes, accelerator rows become key sequences and then actions on a widget, and a
 * drop becomes a list of paths. The functions keep no state; a key they cannot translate comes
 * back as 0 or an empty sequence, which callers must test for.
 */
#include "cad/shell/frame/frame_input_qt.h"

#include <QAction>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <string_view>

#include "cad/res/res.h"
#include "cad/shell/frame/frame_input.h"

namespace tv {

int FrameKeyVk(int qtKey, Qt::KeyboardModifiers mods, quint32 nativeScanCode) {
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
    if (mods & Qt::KeypadModifier) return kVkNumpad0 + (qtKey - Qt::Key_0);
    // Qt's codes for digits and capital letters equal their ASCII values, so they pass through
    // unchanged.
    return qtKey;
  }
  // Falling past this point with Shift held usually means the key typed a symbol: Shift+2 may
  // arrive as a quote or an at sign, but scan code 11 still gives '2'.
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;
  // X11 key codes of the digit row: 10 is "1" ... 18 is "9", 19 is "0".
  if ((mods & Qt::ShiftModifier) && !(mods & Qt::KeypadModifier) && nativeScanCode >= 10 &&
      nativeScanCode <= 19)
    return nativeScanCode == 19 ? '0' : static_cast<int>('1' + (nativeScanCode - 10));
  return 0;
}

int FrameKeyVk(const QKeyEvent& e) {
  return FrameKeyVk(e.key(), e.modifiers(), e.nativeScanCode());
}

namespace {

int QtKeyOfName(std::string_view k) {
  if (k.size() == 1) {
    const char c = k[0];
    if (c >= 'A' && c <= 'Z') return Qt::Key_A + (c - 'A');
    if (c >= '0' && c <= '9') return Qt::Key_0 + (c - '0');
    return 0;
  }
  // A lone "F" was already taken as the letter above; "F12" gives n = 12 and Key_F1 + 11, while
  // "F25" or "F1x" gives 0.
  if (k.size() >= 2 && k[0] == 'F' && k[1] >= '1' && k[1] <= '9') {
    int n = 0;
    for (char c : k.substr(1)) {
      if (c < '0' || c > '9') return 0;
      n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= 24 ? Qt::Key_F1 + (n - 1) : 0;
  }
  struct Named {
    std::string_view name;
    int key;
  };
  static constexpr Named kNamed[] = {
      {"Home", Qt::Key_Home},
      {"End", Qt::Key_End},
      {"Left", Qt::Key_Left},
      {"Right", Qt::Key_Right},
      {"Up", Qt::Key_Up},
      {"Down", Qt::Key_Down},
      {"Delete", Qt::Key_Delete},
      {"Insert", Qt::Key_Insert},
      {"Return", Qt::Key_Return},
      {"Escape", Qt::Key_Escape},
      {"Tab", Qt::Key_Tab},
      {"Back", Qt::Key_Backspace},
      {"Prior", Qt::Key_PageUp},
      {"Next", Qt::Key_PageDown},
      {"Add", Qt::Key_Plus},
      {"Subtract", Qt::Key_Minus},
      {"Multiply", Qt::Key_Asterisk},
      {"Divide", Qt::Key_Slash},
      {"Decimal", Qt::Key_Period},
      {"Comma", Qt::Key_Comma},
  };
  for (const Named& n : kNamed)
    if (n.name == k) return n.key;
  return 0;
}

}  // namespace

QKeySequence AcceleratorKeySequence(const res::Accelerator& a) {
  const int key = QtKeyOfName(a.key);
  if (!key) return {};
  int mods = 0;
  if (a.modifiers & res::kModCtrl) mods |= Qt::ControlModifier;
  if (a.modifiers & res::kModShift) mods |= Qt::ShiftModifier;
  if (a.modifiers & res::kModAlt) mods |= Qt::AltModifier;
  // The modifier flags lie in bits above the key codes, so both fit in one combined value.
  return QKeySequence(key | mods);
}

QList<QAction*> AddAcceleratorActions(QWidget* owner, unsigned table,
                                      std::function<void(unsigned)> run) {
  QList<QAction*> actions;
  for (const res::Accelerator& a : res::Accelerators(table)) {
    const QKeySequence seq = AcceleratorKeySequence(a);
    // A row whose key name is unknown gets no action, so the returned list can be shorter than the
    // table.
    if (seq.isEmpty()) continue;
    auto* act = new QAction(owner);
    act->setShortcut(seq);
    act->setShortcutContext(Qt::WindowShortcut);
    act->setObjectName(QStringLiteral("Accel%1_%2").arg(table).arg(a.command));
    // Copied out of the row so that the handler holds its own value after the loop has moved on.
    const unsigned command = a.command;
    QObject::connect(act, &QAction::triggered, owner, [run, command] {
      if (run) run(command);
    });
    owner->addAction(act);
    actions.push_back(act);
  }
  return actions;
}

std::vector<std::filesystem::path> DroppedFiles(const QMimeData* data) {
  std::vector<std::filesystem::path> files;
  if (!data || !data->hasUrls()) return files;
  // Links that are not local files are skipped, so the result may be empty even when the drop has
  // URLs.
  for (const QUrl& u : data->urls())
    if (u.isLocalFile()) files.emplace_back(u.toLocalFile().toStdString());
  return files;
}

}  // namespace tv
