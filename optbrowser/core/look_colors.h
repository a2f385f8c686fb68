#pragma once
// The application looks 0..8 of Orvix7 and the colour set each one gives
// the folder pane, the file list and the preview.  Colours are 0xRRGGBB.
#include <cstdint>

namespace orvix {

inline constexpr int kLookCount = 9;
// The option dialog's look buttons 0..5 and, for button 5, the scheme 0..3
// ("Blue", "Black", "Silver", "Aqua").
int LookFromButtons(int button, int scheme);
void ButtonsFromLook(int look, int& button, int& scheme);

// The colours a look takes from the running system and its theme.
struct SystemColors {
  std::uint32_t window = 0xFFFFFF;
  std::uint32_t windowText = 0x000000;
  std::uint32_t buttonFace = 0xF0F0F0;
  std::uint32_t inactiveCaption = 0xBFCDDB;
  std::uint32_t inactiveCaptionText = 0x434E54;
  // The text colour of the theme of looks 5..8.
  std::uint32_t themeText = 0x000000;
};

struct LookColorSet {
  std::uint32_t captionBack = 0;
  std::uint32_t captionText = 0;
  bool captionGradient = false;  // flat for looks 0-2
  std::uint32_t treeBack = 0;
  std::uint32_t treeText = 0;
  std::uint32_t rowColor = 0;        // odd rows; list background in list style with looks 5-8
  std::uint32_t sortedRowColor = 0;  // odd rows of the sorted column
  std::uint32_t previewBack = 0;
  bool listBackFromRow = false;      // looks 5-8
};
// The even rows: white, and this in the sorted column, in every look.
inline constexpr std::uint32_t kEvenRowColor = 0xFFFFFF;
inline constexpr std::uint32_t kEvenSortedRowColor = 0xEBEBEB;

LookColorSet ColorSetOfLook(int look, const SystemColors& sys);

// The theme of a look: the base colours of the widgets' palette (window
// and button face, base, text, highlight) and the theme's text colour.
struct LookTheme {
  std::uint32_t window;
  std::uint32_t button;
  std::uint32_t base;
  std::uint32_t text;
  std::uint32_t highlight;
};
LookTheme ThemeOfLook(int look);

}  // namespace orvix
