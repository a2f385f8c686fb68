#pragma once
// The values a new drawing starts from that the program's settings share:
// the printed line widths, the free extended colours, the default text font
// and the ten standard text formats.  The settings rows take their defaults
// from here, so a drawing made without a settings file and the program's
// first start agree.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cad/model/org_records.h"

namespace tv {

// Colour-table entries 216 to 255 hold the colours the user adds; a free
// entry holds kFreeColor.
inline constexpr int DOC_EXT_COLOR_FIRST = 216;
inline constexpr int DOC_EXT_COLORS = 40;
inline constexpr std::uint32_t kFreeColor = 0xFFFFFFFFu;

inline constexpr std::array<std::uint32_t, DOC_EXT_COLORS> kDefaultExtendedColors = [] {
  std::array<std::uint32_t, DOC_EXT_COLORS> a{};
  a.fill(kFreeColor);
  return a;
}();

// The colour table of a drawing made without the program's colours: the
// extended entries free, every other one black.
inline constexpr std::array<std::uint32_t, 256> kDefaultColorTable = [] {
  std::array<std::uint32_t, 256> a{};
  for (std::size_t i = 0; i < kDefaultExtendedColors.size(); ++i)
    a[DOC_EXT_COLOR_FIRST + i] = kDefaultExtendedColors[i];
  return a;
}();

// The width of each line-width index in millimetres; index 10 holds no
// width (-1).
inline constexpr std::array<double, 17> kDefaultLineWidthsMm = {
    0, 0.13, 0.18, 0.25, 0.35, 0.5, 0.7, 1.0, 1.4, 2.0, -1, 2.5, 3.0, 3.5, 4.0, 4.5, 5.0};

// The default font of new text formats: character set 128 (Shift-JIS),
// quality 2, pitch and family 1, face "ＭＳ ゴシック".
inline LOGFONTA DocDefaultTextFont() {
  LOGFONTA f;
  f.lfCharSet = 128;
  f.lfQuality = 2;
  f.lfPitchAndFamily = 1;
  static constexpr char kFace[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";
  std::memcpy(f.lfFaceName, kFace, sizeof kFace);
  return f;
}

// The text formats every drawing holds at least, in store order: character
// height (= width) and spacing in millimetres; all horizontal.
struct StandardTextFormat {
  double size;
  double spacing;
};
inline constexpr int DOC_STANDARD_TEXT_FORMATS = 10;
inline constexpr std::array<StandardTextFormat, DOC_STANDARD_TEXT_FORMATS> kStandardTextFormats = {{
    {2, 0},
    {2.5, 0},
    {3, 0},
    {4, 0.5},
    {5, 0.5},
    {6, 1},
    {7, 1},
    {8, 1},
    {9, 1},
    {10, 1},
}};

}  // namespace tv
