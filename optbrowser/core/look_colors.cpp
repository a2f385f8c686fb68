/*
 * Maps the option dialog's button and scheme to one look number and gives the colours that belong
 * to it. Looks 0 to 4 are the buttons themselves, while 5 to 8 are button 5 with the scheme added,
 * so the mapping runs both ways. Each function clamps its input, so an out-of-range number still
 * ends at a valid look. No state changes between calls; the system colours come in from the
 * caller.
 */
#include "optbrowser/core/look_colors.h"

#include <algorithm>

namespace orvix {

int LookFromButtons(int button, int scheme) {
  button = std::clamp(button, 0, 5);
  if (button < 5) return button;
  return 5 + std::clamp(scheme, 0, 3);
}

// Inverse of LookFromButtons: look 7 gives button 5 and scheme 2, and 5 + 2 gives 7 again. The
// scheme becomes 0 for looks that have none.
void ButtonsFromLook(int look, int& button, int& scheme) {
  look = std::clamp(look, 0, kLookCount - 1);
  if (look < 5) {
    button = look;
    scheme = 0;
  } else {
    button = 5;
    scheme = look - 5;
  }
}

LookColorSet ColorSetOfLook(int look, const SystemColors& sys) {
  look = std::clamp(look, 0, kLookCount - 1);
  LookColorSet c;
  // Grey defaults for the odd rows; only look 5 replaces them below.
  c.rowColor = 0xF6F6F6;
  c.sortedRowColor = 0xE2E2E2;
  c.listBackFromRow = look >= 5;
  if (look <= 2) {
    c.captionBack = 0xF0F0F0;
    c.captionText = 0x434E54;
    c.treeBack = sys.window;
    c.treeText = sys.windowText;
    c.previewBack = sys.buttonFace;
    return c;
  }
  c.captionGradient = true;
  if (look <= 4) {
    c.captionBack = sys.inactiveCaption;
    c.captionText = sys.inactiveCaptionText;
    c.treeBack = sys.window;
    c.treeText = sys.windowText;
    c.previewBack = sys.buttonFace;
    return c;
  }
  switch (look) {
    case 5:
      c.captionBack = c.treeBack = 0xE3EFFF;
      c.captionText = c.treeText = sys.themeText;
      c.rowColor = 0xF1F6FF;
      c.sortedRowColor = 0xDDE2EB;
      c.previewBack = 0xA4C3EB;
      break;
    // Look 6 has fixed text colours and does not use themeText.
    case 6:
      c.captionBack = 0x606060;
      c.captionText = 0xFFFFFF;
      c.treeBack = 0xD5D5D5;
      c.treeText = 0x000000;
      c.previewBack = 0x9C9C9C;
      break;
    case 7:
      c.captionBack = c.treeBack = 0xE9EEF7;
      c.captionText = c.treeText = sys.themeText;
      c.previewBack = 0xD0D4DD;
      break;
    // After the clamp and the early returns only look 8 lands here.
    default:
      c.captionBack = c.treeBack = 0xE1E2EC;
      c.captionText = c.treeText = sys.themeText;
      c.previewBack = 0x98A0B3;
      break;
  }
  return c;
}

LookTheme ThemeOfLook(int look) {
  // Looks 0-4 stay close to the plain light theme; 5-8 carry the tones of
  // their scheme on windows and buttons.
  static const LookTheme kThemes[kLookCount] = {
      {0xEFEFEF, 0xEFEFEF, 0xFFFFFF, 0x000000, 0x308CC6},  // 0
      {0xF7F6F3, 0xEEEDE9, 0xFFFFFF, 0x000000, 0x316AC5},  // 1
      {0xECE9D8, 0xECE9D8, 0xFFFFFF, 0x000000, 0x316AC5},  // 2
      {0xE3EFFF, 0xDDE9FA, 0xFFFFFF, 0x000000, 0x316AC5},  // 3
      {0xEEEEF2, 0xE8E8EC, 0xFFFFFF, 0x000000, 0x3399FF},  // 4
      {0xDBE7F7, 0xD5E4F5, 0xFFFFFF, 0x15428B, 0x5B9BD5},  // 5 blue
      {0xB4B4B4, 0xC8C8C8, 0xFFFFFF, 0x000000, 0x6A6A6A},  // 6 black
      {0xE4E8EF, 0xDCE1EA, 0xFFFFFF, 0x4C535C, 0x8A9BB5},  // 7 silver
      {0xD9DCE8, 0xD0D4E2, 0xFFFFFF, 0x2A3650, 0x6E7EA6},  // 8 aqua
  };
  return kThemes[std::clamp(look, 0, kLookCount - 1)];
}

}  // namespace orvix
