/*
 * Appends fixed text lists to combo boxes, converting them from CP932 on the way, and turns a
 * tool-bar button into one with a menu arrow. The combo functions go through AddAll, which skips a
 * null combo and keeps entries already there.
 */
#include "cad/shell/widgets/combo_fill.h"

#include <QAction>
#include <QComboBox>
#include <QToolBar>
#include <QToolButton>

#include <string>
#include <vector>

#include "cad/engine/option_lists.h"
#include "platform/cp932.h"

namespace tv {

namespace {

void AddAll(QComboBox* combo, const std::vector<std::string>& cp932) {
  if (!combo) return;
  for (const std::string& s : cp932) combo->addItem(QString::fromStdString(cw::Cp932ToUtf8(s)));
}

}  // namespace

void ComboAddLayerNumbers(int count, QComboBox* combo) { AddAll(combo, LayerNumberTexts(count)); }

int ComboAddPaperSizes(QComboBox* combo, bool withSizes) {
  AddAll(combo, PaperSizeTexts(withSizes));
  // Counted within the fixed list, so it is the combo's own index if the combo was empty before.
  return PaperUnspecifiedIndex();
}

void ComboAddScaleList(QComboBox* combo) { AddAll(combo, ScaleListTexts()); }

void ComboAddPrintPapers(int start, QComboBox* combo) { AddAll(combo, PrintPaperTexts(start)); }

void ComboAddAlphanumerics(QComboBox* combo) { AddAll(combo, AlphanumericTexts()); }

void ComboAddKeyChars(QComboBox* combo) { ComboAddAlphanumerics(combo); }

bool ToolBarSetDropDown(unsigned id, QToolBar* bar) {
  if (!bar) return false;
  for (QAction* a : bar->actions()) {
    // Actions without data, such as separators, read as 0, so id 0 is never matched.
    if (a->data().toUInt() != id || id == 0) continue;
    auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a));
    if (!b) return false;
    b->setPopupMode(QToolButton::MenuButtonPopup);
    return true;
  }
  return false;
}

}  // namespace tv
