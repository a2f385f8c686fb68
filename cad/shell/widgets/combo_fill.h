#pragma once
// The fixed lists of the dialogs' and bars' combo boxes appended to a Qt
// combo box (the texts: cad/engine/option_lists.h), and the drop-down
// arrow of a tool-bar button.

class QComboBox;
class QToolBar;

namespace tv {

// "0"-"9", "A"-"F", "Ｘ": the first count.
void ComboAddLayerNumbers(int count, QComboBox* combo);
// The 16 paper names ("A4 297x210mm" for the first seven with sizes);
// returns the position of "指定なし" (15).
int ComboAddPaperSizes(QComboBox* combo, bool withSizes);
// "1" ... "2000".
void ComboAddScaleList(QComboBox* combo);
// "ﾌﾟﾘﾝﾀの用紙", "A0" ... "B5" from position start on.
void ComboAddPrintPapers(int start, QComboBox* combo);
// "0"-"9", "A"-"Z"; ComboAddKeyChars is the same list.
void ComboAddAlphanumerics(QComboBox* combo);
void ComboAddKeyChars(QComboBox* combo);

// Gives the tool-bar button of command id a drop-down arrow beside it (its
// menu pops up from the arrow); false when the bar has no such button.
bool ToolBarSetDropDown(unsigned id, QToolBar* bar);

}  // namespace tv
