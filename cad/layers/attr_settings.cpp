/*
 * Supplies two fixed colour sets and the checks applied to edited colours and line widths; it
 * keeps no state beyond the constant sets and reports a refusal as a code or a flag.
 */
#include "cad/layers/attr_settings.h"

#include <cmath>

namespace tv {

const AttrDisplayColors& AttrBlackBackgroundColors() {
  static const AttrDisplayColors k{0x000000, 0x0000FF, 0x800000, 0x408000,
                                   0x808080, 0xE0E0E0, 0x4A45EF};
  return k;
}

const AttrDisplayColors& AttrWhiteBackgroundColors() {
  static const AttrDisplayColors k{0xFFFFFF, 0x0000FF, 0xFFC0C0, 0xC0FFC0,
                                   0xC0C0C0, 0x404040, 0x4A45EF};
  return k;
}

int AttrCheckDisplayColors(const AttrDisplayColors& c, const std::array<std::uint32_t, 16>& basic) {
  const std::uint32_t back = c[kDispBackground];
  if (back == c[kDispSelected]) return 802;
  if (back == c[kDispGrid]) return 803;
  if (back == c[kDispScaleArea]) return 804;
  for (std::size_t i = 0; i < basic.size(); ++i)
    for (std::size_t j = i + 1; j < basic.size(); ++j)
      if (basic[i] == basic[j]) return 807;
  return 0;
}

bool AttrExtendedWidthClashes(const std::array<double, 17>& widths, int index, double value) {
  if (value == 0) return false;
  for (int i = 11; i < 17; ++i) {
    // The edited row's own old width is no rival, so entering it again passes. With 0.5 in another
    // row, 0.50005 clashes and 0.501 does not.
    if (i == index) continue;
    if (std::fabs(widths[static_cast<std::size_t>(i)] - value) < 0.0001) return true;
  }
  return false;
}

}  // namespace tv
