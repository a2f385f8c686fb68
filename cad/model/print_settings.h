#pragma once
// A drawing's print settings and the rules the printing renderer asks per
// entity: whether it is printed, with which pen and in which colour.
#include <array>
#include <cstddef>
#include <cstdint>


namespace tv {

class CDrawDoc;

inline constexpr int PRINT_PENS = 16;  // pens 0-15; pen 16 is every other colour
inline constexpr int PRINT_PEN_OTHER = 16;
inline constexpr int PRINT_NO_PEN = 256;  // both modes 0: pens play no part
inline constexpr std::size_t PRINTSET_IMAGE_SIZE = 320;
inline constexpr std::uint32_t PRINT_NO_REFERENCE = 0xFFFFFFFFu;

// The print settings of a drawing (fields in file order).
struct tagPRINTSET {
  std::int32_t method = 0;  // 0 same size, 1 fit to paper, 2 factor
  std::int32_t paper = 0;  // conversion paper: 0 the printer's, 1-5 A0-A4, 6 B4, 7 B5
  std::int32_t factor = 100;  // percent, 1-10000
  std::int32_t rotate = 0;  // 1: turned by 90 degrees
  double moveX = 0, moveY = 0;  // shift on the sheet in millimetres
  std::int32_t fills = 1;  // 1: fills and hatching are printed
  std::int32_t orientation = 1;  // 0 portrait, 1 landscape
  std::int32_t widthMode = 0;  // 0 by width index, 1 by pen
  std::int32_t colorMode = 1;  // 0 by width index, 1 by pen
  std::int32_t monochrome = 0;  // 1: everything black
  std::int32_t figureColors = 1;  // 1: the drawing's own colours
  std::array<std::uint32_t, PRINT_PENS> penColors{};
  std::array<std::uint32_t, 17> widthColors{};  // by width index; 1-16 stored
  std::array<double, 17> penWidths{};  // mm by pen 0-16; 0 = not printed

  bool operator==(const tagPRINTSET&) const = default;
};

// The fixed little-endian image of the record in the native file.
std::array<std::uint8_t, PRINTSET_IMAGE_SIZE> PrintSetImage(const tagPRINTSET& s);
tagPRINTSET PrintSetFromImage(const std::uint8_t* image);

// The rules' state while one page (or one export) is drawn: the colour-table
// indexes of the 16 standard colours, whether the page prints the layers
// that cannot be edited in the reference colour, and that colour.  Built
// by whoever draws the page from what it is handed; it lives as long as
// the page.
struct PrintPageRules {
  std::array<int, PRINT_PENS> standardIndexes{};
  bool referenceOn = false;
  std::uint32_t referenceColor = PRINT_NO_REFERENCE;
};

// The program's print settings the rules and new drawings take: the
// colour-table indexes of the 16 standard colours and the default record a
// new drawing copies (made from the "Prints" settings).  The reference
// colour is the settings' "View_Color" itself, read as each page starts.
struct PrintProgramSettings {
  std::array<int, PRINT_PENS> standardIndexes{};
  tagPRINTSET defaults;
};

// The pen (0-16) of a colour index, or PRINT_NO_PEN when both modes are 0.
int GetPrintPen(const CDrawDoc& doc, const PrintPageRules& rules, int colorIndex);
// 0 when widths go by pen and the pen's width is exactly 0.
int IsPenPrinted(const CDrawDoc& doc, int pen);
// 1 when the page uses the reference colour and the layer or its group
// cannot be edited.
int IsReferenceLayerForPrint(const CDrawDoc& doc, const PrintPageRules& rules, int layer);
// The print colour of an entity of that width index, pen and colour index.
std::uint32_t GetPrintColor(const CDrawDoc& doc, int widthIndex, int pen, int colorIndex);

}  // namespace tv
