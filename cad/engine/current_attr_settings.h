#pragma once
// The program's current colour and its basic colours, shared by every
// drawing: the colour the tool bar's colour button shows (an index of the
// program's colour table and its RGB value), the basic 16 colours of the
// colour pickers and the colour dialogs (the profile's "Displays"
// "Color16") with their table indexes, and whether the tool bar's
// line-type button shows its tip ("Settings" "ToolTips").  The rules that
// change them and the tool bar that shows them are in
// cad/layers/attr_current.h.

#include <array>
#include <cstdint>

#include "cad/model/attr_tables.h"

namespace tv {

struct CurrentAttrSettings {
  int colorIndex = 0;
  std::uint32_t colorRgb = 0xCCCCCC;  // entry 0 of the fixed palette
  // The basic 16 colours and their indexes; at first the standard
  // colours, entries 0-15 of the fixed palette.
  std::array<std::uint32_t, 16> basicColors = [] {
    std::array<std::uint32_t, 16> rgb{};
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = kFixedPalette[i];
    return rgb;
  }();
  std::array<int, 16> basicIndexes = kStandardColorIndexes;
  bool toolTips = true;
};

}  // namespace tv
