/*
 * Keeps the program's current colour and basic colours in step with the tool bar, and sets a
 * document's current attributes and colour table. AppAttributes changes the settings it refers to
 * and calls whichever hooks are set; SetCurrentAttributes stores values in the document first and
 * then, if asked, passes them on through it.
 */
#include "cad/layers/attr_current.h"

#include <cmath>

#include "cad/model/draw_doc.h"
#include "common/geometry/numfmt.h"

namespace tv {

void AppAttributes::SetCurrentColor(int index) {
  if (index >= 0 && index < 256) {
    settings.colorIndex = index;
    settings.colorRgb = g_ColorTable[static_cast<std::size_t>(index)];
  }
  // Runs even for an index out of range, so passing -1 just shows the stored colour again.
  if (bar && bar->showColor) bar->showColor(settings.colorRgb);
}

int AppAttributes::SetCurrentColorOfLayer(int n) {
  // C++ keeps the sign in %, so 16 is added before the second modulo: -1 gives 15 and 17 gives 1.
  const int index = ((n % 16) + 16) % 16;
  SetCurrentColor(index);
  return index;
}

void AppAttributes::SetBasicColors(const std::array<std::uint32_t, 16>& rgb) {
  settings.basicColors = rgb;
  // FindStandardColor searches these indexes, not the RGB values, so both arrays must be set
  // together.
  for (std::size_t i = 0; i < 16; ++i) settings.basicIndexes[i] = AttrColorIndexOf(rgb[i]);
}

int AppAttributes::FindStandardColor(int index) const {
  for (int i = 0; i < 16; ++i)
    if (settings.basicIndexes[static_cast<std::size_t>(i)] == index) return i;
  return 16;
}

void AppAttributes::SelectLineTypeButton(int n) {
  if (!bar) return;
  if (bar->selectLineType) bar->selectLineType(n);
  // Comes after the selection, because for a negative n the tip reads the selected item back from
  // the bar.
  if (bar->setLineTypeTip) bar->setLineTypeTip(LineTypeButtonTip(n));
}

std::string AppAttributes::LineTypeButtonTip(int n) const {
  if (!settings.toolTips) return {};
  if (n < 0) n = ToolBarGetLineType();
  return std::to_string(n + 1) + ":" + AttrLineTypeName(n) + "/\x90\xdd\x92\xe8";  // 設定
}

int AppAttributes::ToolBarGetLineType() const {
  return bar && bar->lineTypeSelection ? bar->lineTypeSelection() : 0;
}

void AppAttributes::FillWidthButton(const std::array<double, ATTR_WIDTHS>& widths) {
  std::vector<std::string> items;
  // Entry 0 is never listed and negative entries leave no gap: if entry 2 is negative, entry 3
  // takes list position 1.
  for (int i = 1; i < ATTR_WIDTHS; ++i)
    if (widths[static_cast<std::size_t>(i)] >= 0)
      items.push_back(NumToStringG(widths[static_cast<std::size_t>(i)]));
  if (bar && bar->fillWidthItems) bar->fillWidthItems(items);
}

void AppAttributes::SelectWidthButton(int index) {
  if (bar && bar->selectWidthPos) bar->selectWidthPos(AttrWidthListPos(index));
}

int AppAttributes::ToolBarGetWidthIndex() const {
  return bar && bar->widthSelectionPos ? AttrWidthFromListPos(bar->widthSelectionPos()) : 1;
}

void SetCurrentAttributes(CDrawDoc& doc, AppAttributes app, int colour, int lineType, int width,
                          bool bShow) {
  if (colour >= 0) doc.m_nCurColor = colour;
  if (lineType >= 0) doc.m_nCurLineType = lineType;
  if (width >= 0) doc.m_nCurWidth = width;
  if (!bShow) return;
  // Passed on even when negative; the current colour then stays and the button is refreshed.
  app.SetCurrentColor(colour);
  if (lineType >= 0) app.SelectLineTypeButton(lineType);
  if (width >= 0) app.SelectWidthButton(width);
}

void CopyColorTable(CDrawDoc& doc, bool bAll, bool reverse, std::uint32_t background) {
  const std::size_t first = bAll ? 0 : DOC_EXT_COLOR_FIRST;
  for (std::size_t i = first; i < 256; ++i) doc.m_ColorTable[i] = g_ColorTable[i];
  if (!reverse) return;
  const int at = AttrColorIndexOf(background);
  // Done after the copy, which would otherwise overwrite the inverted entry. A white background
  // turns its entry black.
  if (at >= 0) doc.m_ColorTable[static_cast<std::size_t>(at)] = background ^ 0xFFFFFFu;
}

}  // namespace tv
