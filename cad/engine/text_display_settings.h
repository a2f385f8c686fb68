#pragma once
// How texts are shown, measured and carried along by the transforms: the
// program's text display switches, kept in the profile and shared by every
// drawing.  The application keeps one in its ProgramSettings; the session
// hands it to the text layout (through the document's text metrics plug)
// and to the transform engine.

#include <array>
#include <cstdint>

namespace tv {

struct TextDisplaySettings {
  // 0 texts not drawn, 1 drawn, 2 only their frames (screen).
  int TextDisplayMode = 1;
  // 0-10: on screen a text whose font is at most this many pixels high is
  // drawn as frame diagonals.
  int SimpleTextDots = 2;
  // How far back, in character advances, ^b places the next character (^B
  // 0.15 more).
  double OverstrikeShift = 0.5;
  // On screen, embedded-text codes and link texts are shown expanded.
  int AlwaysExpandEmbedded = 0;
  // Commas and full stops advance less in horizontal texts whose spacing is
  // less than their width.
  int NarrowPunctuation = 0;
  // "半角文字の間隔を1/2にする": half-width characters get half the spacing.
  int HalveHalfWidthSpacing = 0;
  // Fill the frame (widened by the margins) with the background first.
  int EraseUnderText = 0;
  double EraseMarginUpDown = 0;
  double EraseMarginLeftRight = 0;
  // The colour-table indexes that ^$0 .. ^$F select.
  std::array<std::uint8_t, 16> TextColorSwitch = {0, 1, 2,  3,  4,  5,  6,  7,
                                                  8, 9, 10, 11, 12, 13, 14, 15};
  // Texts that are moved or copied are turned to read upright (a check box
  // of the text settings).
  int TextKeepUpright = 0;
};

}  // namespace tv
