#pragma once
// The values a new drawing starts from that the program's settings share:
// the default text font and the ten standard text formats.

#include <array>
#include <cstdint>
#include <cstring>

#include "cad/model/org_records.h"

namespace tv {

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
