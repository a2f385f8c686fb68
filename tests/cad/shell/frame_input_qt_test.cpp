// Key events as the frame's virtual-key codes and accelerator rows as key
// sequences.
#include <gtest/gtest.h>

#include <QKeySequence>

#include "cad/res/res.h"
#include "cad/shell/frame/frame_input_qt.h"

namespace {

// Checks two conversions for the frame's keyboard: a Qt key with its modifiers and scan code to a
// virtual-key code, where 0 means the key is not taken, and an accelerator row to a key sequence.
// The last test puts whole accelerator tables through the second conversion, so a row with a key
// name it cannot translate fails there.
TEST(FrameKeyVk, DigitsLettersAndTheNumericPad) {
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    quint32 scan;
    int vk;
  };
  // Keypad digits count up from 96, so keypad 5 gives 101. With Shift the digit comes from the
  // scan code, 10 to 18 for 1 to 9 and 19 for 0: 14 gives 5 although the key reads as a percent
  // sign. Without Shift the same key gives 0, and so does scan code 20, just past the digit row.
  const Case cases[] = {
      {Qt::Key_5, Qt::KeypadModifier, 84, 101},
      {Qt::Key_0, Qt::KeypadModifier, 90, 96},
      {Qt::Key_5, Qt::NoModifier, 14, '5'},
      {Qt::Key_A, Qt::NoModifier, 38, 'A'},
      {Qt::Key_Z, Qt::ShiftModifier, 52, 'Z'},
      // Shift with the digit row types a symbol; the key's position counts.
      {Qt::Key_Percent, Qt::ShiftModifier, 14, '5'},
      {Qt::Key_ParenRight, Qt::ShiftModifier, 19, '0'},
      {Qt::Key_Exclam, Qt::ShiftModifier, 10, '1'},
      {Qt::Key_Percent, Qt::NoModifier, 14, 0},
      {Qt::Key_F2, Qt::NoModifier, 68, 0},
      {Qt::Key_Minus, Qt::ShiftModifier, 20, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(tv::FrameKeyVk(c.key, c.mods, c.scan), c.vk) << c.key;
}

TEST(Accelerators, KeySequences) {
  using tv::res::Accelerator;
  struct Case {
    Accelerator row;
    QKeySequence seq;
  };
  // Prior and Back are the table's names for Page Up and Backspace. A name with no translation,
  // like Pause, yields an empty sequence.
  const Case cases[] = {
      {{128, "E", tv::res::kModCtrl, 33125}, QKeySequence(Qt::CTRL | Qt::Key_E)},
      {{128, "F4", 0, 33133}, QKeySequence(Qt::Key_F4)},
      {{128, "F12", tv::res::kModCtrl, 33260}, QKeySequence(Qt::CTRL | Qt::Key_F12)},
      {{128, "1", tv::res::kModCtrl, 32784}, QKeySequence(Qt::CTRL | Qt::Key_1)},
      {{128, "Left", tv::res::kModAlt, 32782}, QKeySequence(Qt::ALT | Qt::Key_Left)},
      {{128, "F1", tv::res::kModShift, 57669}, QKeySequence(Qt::SHIFT | Qt::Key_F1)},
      {{250, "Prior", 0, 1019}, QKeySequence(Qt::Key_PageUp)},
      {{250, "Back", 0, 1024}, QKeySequence(Qt::Key_Backspace)},
      {{128, "Pause", 0, 1}, QKeySequence()},
  };
  for (const Case& c : cases) EXPECT_EQ(tv::AcceleratorKeySequence(c.row), c.seq) << c.row.key;
}

TEST(Accelerators, EveryRowOfTheFrameTablesHasAKeySequence) {
  for (unsigned table : {128u, 5u}) {
    const auto rows = tv::res::Accelerators(table);
    // An empty table would let the loop below pass without checking a row.
    ASSERT_FALSE(rows.empty()) << table;
    for (const auto& a : rows) EXPECT_FALSE(tv::AcceleratorKeySequence(a).isEmpty()) << a.key;
  }
}

}  // namespace
