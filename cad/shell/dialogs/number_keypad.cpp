/*
 * Carries an edit's text through the keypad windows and back by way of g_KeypadText. The launchers
 * load that text, run the loop, and write it to the edit only on result 1. The loop keeps
 * g_LengthUnit and g_CalcPageLast in step with the page the sheet was left on.
 */
#include "cad/shell/dialogs/number_keypad.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLineEdit>

#include "cad/engine/number_input.h"
#include "cad/shell/widgets/dialog_base.h"
#include "platform/cp932.h"

namespace tv {

KeypadWindows g_KeypadWindows;

namespace {

Qt::KeyboardModifiers Modifiers() {
  return g_KeypadWindows.modifiers ? g_KeypadWindows.modifiers()
                                   : QGuiApplication::queryKeyboardModifiers();
}

// One keypad loop: the calculator alone or the sheet, again in the other
// form while the calculator's "電卓のみ" switched it.
int RunKeypadLoop(bool full) {
  int result = 0;
  for (;;) {
    // Remembered because the window may toggle g_CalcOnly while it runs.
    const int calcOnly = g_CalcOnly;
    if (calcOnly) {
      result = g_KeypadWindows.runCalculator ? g_KeypadWindows.runCalculator() : 0;
    } else {
      const int unit = g_LengthUnit;
      const auto& sheet = full ? g_KeypadWindows.runFullSheet : g_KeypadWindows.runShortSheet;
      const int page = full ? (g_CalcPageLast ? 3 : g_LengthUnit) : (g_CalcPageLast ? 1 : 0);
      result = sheet ? sheet(page) : 0;
      if (full && result == 1) {
        // 102 means unit 2 with the calculator page last: the 100 comes off first, so the
        // comparison below sees plain units, and the next full sheet opens on page 3.
        if (g_LengthUnit >= 100) {
          g_LengthUnit -= 100;
          g_CalcPageLast = 1;
        } else {
          g_CalcPageLast = 0;
        }
        if (g_LengthUnit != unit && g_KeypadWindows.updateNumberFormat)
          g_KeypadWindows.updateNumberFormat();
      } else {
        // Cancel, and every pass of the short sheet, puts the unit back.
        g_LengthUnit = unit;
      }
    }
    // OK ends the loop even if the form was toggled; an unset hook gives 0 with no toggle and ends
    // it too.
    if (result == 1 || g_CalcOnly == calcOnly) return result;
  }
}

bool TakeKeypadText(QLineEdit* edit, QDialog* dialog) {
  if (!edit) return false;
  edit->setText(QString::fromStdString(cw::Cp932ToUtf8(g_KeypadText)));
  if (dialog) edit->setFocus();
  return true;
}

}  // namespace

int RunNumericKeypad() {
  const Qt::KeyboardModifiers m = Modifiers();
  // Ctrl is tested first and so wins when both keys are held.
  if (m & Qt::ControlModifier) {
    g_KeypadText = g_RecallValues[2];
    return 1;
  }
  if (m & Qt::ShiftModifier) {
    g_KeypadText = g_RecallValues[3];
    return 1;
  }
  return RunKeypadLoop(true);
}

int RunShortKeypad() { return RunKeypadLoop(false); }

bool OpenKeypadForItem(QLineEdit* edit, QDialog* dialog, QAbstractButton* relabel) {
  if (!edit) return false;
  g_KeypadText = cw::Utf8ToCp932(edit->text().toStdString());
  if (RunNumericKeypad() != 1) return false;
  TakeKeypadText(edit, dialog);
  ShowLengthUnit(relabel);
  return true;
}

bool OpenKeypadForEdit(QLineEdit* edit, QDialog* dialog) {
  if (!edit) return false;
  g_KeypadText = cw::Utf8ToCp932(edit->text().toStdString());
  if (RunShortKeypad() != 1) return false;
  return TakeKeypadText(edit, dialog);
}

void InstallNumberKeypad() { g_OpenKeypadForItem = OpenKeypadForItem; }

}  // namespace tv
