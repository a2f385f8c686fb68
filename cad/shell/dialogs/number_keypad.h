#pragma once
// The launchers of the number keypad for an edit: the full keypad (pages
// mm, cm, m and the calculator) and the short one (mm and the calculator),
// with the unit and page bookkeeping around them.  The keypad pages and
// the calculator are the keypad's own windows; until they exist the hooks
// below are unset and the launchers open nothing (the Ctrl and Shift
// shortcuts of the full keypad work regardless).
#include <QDialog>
#include <Qt>

#include <functional>

class QAbstractButton;
class QLineEdit;

namespace tv {

struct KeypadWindows {
  // The sheet "数値キー" with its pages mm, cm, m, calculator opened on
  // startPage (0-3): 1 for OK.  It edits g_KeypadText and g_LengthUnit
  // (100 or more: the calculator page was left last).
  std::function<int(int startPage)> runFullSheet;
  // The sheet with the mm page and the calculator (startPage 0 or 1).
  std::function<int(int startPage)> runShortSheet;
  // The calculator alone; its "電卓のみ" toggles g_CalcOnly and closes.
  std::function<int()> runCalculator;
  // The application's number format after a unit change.
  std::function<void()> updateNumberFormat;
  // The keyboard's modifiers now (tests replace it).
  std::function<Qt::KeyboardModifiers()> modifiers;
};
extern KeypadWindows g_KeypadWindows;  // process-wide: the keypad windows installed once for the run; every edit's keypad button opens them

// Ctrl held: the last measured distance, Shift: the last measured angle
// (both without a window); else the full keypad until it closes in the
// form it was opened in.  1 for OK.
int RunNumericKeypad();
// The short keypad; the unit is restored after every pass.
int RunShortKeypad();

// The edit's text through the full keypad: on OK the edit takes the text,
// gets the focus and relabel (when given) shows the unit; true.
bool OpenKeypadForItem(QLineEdit* edit, QDialog* dialog, QAbstractButton* relabel);
// The same with the short keypad, without relabelling.
bool OpenKeypadForEdit(QLineEdit* edit, QDialog* dialog);
// Makes the key-unit dialogs' "数値ｷｰ" buttons use OpenKeypadForItem (for
// the keypad's owner, once its windows are set).
void InstallNumberKeypad();

}  // namespace tv
