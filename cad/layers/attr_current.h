#pragma once
// The current colour, line type and width: the program's current colour
// (index and RGB value, shown on the tool bar's colour button) and basic
// 16 colours (CurrentAttrSettings, part of the program's settings), the
// tool bar's line-type and width controls (reached through hooks the frame
// owns and hands to the session), and the document side: its current
// attributes, its copy of the program's colour table, the nearest line
// type of a foreign dash pattern.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cad/engine/current_attr_settings.h"
#include "cad/model/attr_tables.h"

namespace tv {

class CDrawDoc;

// The standard tool bar's attribute controls.  Unset hooks do nothing (no
// main window yet); the getters then answer 0 and width 1.
struct AttrToolBarHooks {
  std::function<void(std::uint32_t rgb)> showColor;  // colour button swatch (32997)
  std::function<void(int n)> selectLineType;  // line-type button item n (32995)
  std::function<int()> lineTypeSelection;
  std::function<void(const std::string& tip)> setLineTypeTip;
  std::function<void(const std::vector<std::string>& items)>
      fillWidthItems;  // width button (32996)
  std::function<void(int pos)> selectWidthPos;
  std::function<int()> widthSelectionPos;
};

// The program's current colour and basic colours together with the tool
// bar that shows them: a handle over the program's settings and the
// frame's hooks (null: no tool bar), owning neither.  Cheap to copy; make
// one where it is needed.
class AppAttributes {
 public:
  explicit AppAttributes(CurrentAttrSettings& settings, const AttrToolBarHooks* bar = nullptr)
      : settings(settings), bar(bar) {}

  CurrentAttrSettings& settings;
  const AttrToolBarHooks* bar;

  // index >= 0: the current colour and its RGB value from g_ColorTable;
  // always shows the current RGB value on the colour button.
  void SetCurrentColor(int index);
  // Current colour = entry n mod 16 (the colour correspondence mode); its
  // index.
  int SetCurrentColorOfLayer(int n);
  // The basic 16 colours and their indexes.
  void SetBasicColors(const std::array<std::uint32_t, 16>& rgb);
  // The position 0-15 of an index among the basic colours' indexes; 16
  // when absent.
  int FindStandardColor(int index) const;

  // Line-type button: selects item n and sets its tip.
  void SelectLineTypeButton(int n);
  // "%d:%s/設定" of n + 1 and the type's name (n < 0: the selection);
  // empty with tool tips off.  CP932.
  std::string LineTypeButtonTip(int n) const;
  int ToolBarGetLineType() const;
  // Width button: the items are the non-negative entries 1-16 of a width
  // table ("%g"); the selection maps through the width list positions.
  void FillWidthButton(const std::array<double, ATTR_WIDTHS>& widths);
  void SelectWidthButton(int index);
  int ToolBarGetWidthIndex() const;
};

// Stores each value >= 0 as the document's current one; with bShow also
// as the program's current colour (app), and selects the line type and
// width on app's tool bar.
void SetCurrentAttributes(CDrawDoc& doc, AppAttributes app, int colour, int lineType, int width,
                          bool bShow);
// The document's colour table from g_ColorTable: all 256 entries (bAll) or
// the extended ones; with reverse, the entry of the background colour
// holds it inverted.
void CopyColorTable(CDrawDoc& doc, bool bAll, bool reverse, std::uint32_t background);

}  // namespace tv
