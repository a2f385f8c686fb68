#pragma once
// The rules of the attribute settings dialogs that do not need a window:
// the seven display colours with their two presets and the OK checks of
// "色と線種の設定", the duplicate check of an extended line width, and the
// figure-kind rows of "図形色とレイヤの設定" (nine rows with a layer group and
// a layer, eight of them with a colour).

#include <array>
#include <cstdint>

namespace tv {

// The display colours in the order of their buttons 1545-1551.
enum AttrDisplayColor {
  kDispBackground = 0,
  kDispSelected,
  kDispGrid,
  kDispScaleArea,
  kDispOtherLayers,
  kDispUnlinked,
  kDispReference,
  kDispColorCount
};
using AttrDisplayColors = std::array<std::uint32_t, kDispColorCount>;

// "背景黒(&K)" and "背景白(&T)".
const AttrDisplayColors& AttrBlackBackgroundColors();
const AttrDisplayColors& AttrWhiteBackgroundColors();

// The OK checks in their order: 802 background = selection colour, 803 =
// grid colour, 804 = scale-area colour, 807 two basic colours equal; 0 when
// every check passes.
int AttrCheckDisplayColors(const AttrDisplayColors& c, const std::array<std::uint32_t, 16>& basic);

// Whether a new width for extended row `index` (11-16) lies within 0.0001
// of another extended row's width.  A width of 0 never clashes.
bool AttrExtendedWidthClashes(const std::array<double, 17>& widths, int index, double value);

// The figure-kind rows: 0 dimension figure, 1 text, 2 point, 3 hatching,
// 4 dimension line, 5 extension line, 6 dimension value, 7 dimension point,
// 8 dimension arrow.  The colour slot of a row (hatching has none: -1).
inline constexpr int kFigKindRows = 9;
inline constexpr int kFigKindColors = 8;
inline constexpr int FigKindColorSlot(int row) { return row < 3 ? row : row == 3 ? -1 : row - 1; }

}  // namespace tv
