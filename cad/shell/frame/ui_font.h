#pragma once
// The user-interface fonts of Tevara7 and small font-record helpers.
//
// The dialog font is "MeiryoKe_UIGothic" when that Japanese family is
// installed; otherwise the first installed family of the Japanese fonts
// found on Linux systems, in this order: "IPAGothic", "IPAPGothic",
// "Noto Sans CJK JP"; with none of them the toolkit's general font.  The
// fixed-pitch list font is "MeiryoKe_Gothic" when both MeiryoKe families
// exist, else the first installed of "IPAGothic", "Noto Sans Mono CJK JP",
// else the toolkit's fixed font.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "cad/model/org_records.h"

namespace tv {

// Whether a family of that name that can show Japanese text is installed.
bool GdiFontFamilyExists(std::string_view face);

struct UiFontChoice {
  std::string dialogFace;
  std::string listFace;
};

// The rule above over an arbitrary test of installed families; the two
// fallbacks are the faces used when no preferred family exists.
UiFontChoice ChooseUiFontFaces(const std::function<bool(std::string_view)>& exists,
                               const std::string& generalFallback,
                               const std::string& fixedFallback);

// Sets g_UiFontFace and g_ListFontFace from the installed families.
void ChooseUiFonts();

// Font records: cleared, then height and weight; the UI record gets
// character set 128 and the list font's face (CP932), the Arial record
// pitch and family 0x20 and "Arial".
void GdiInitUiLogFont(LOGFONTA* font, int height, int weight);
void GdiInitArialLogFont(LOGFONTA* font, int height, int weight);

// The RGB value (0x00BBGGRR) with amount added to each channel, each
// clamped at 255.
std::uint32_t ColorLighten(std::uint32_t color, int amount);

}  // namespace tv
