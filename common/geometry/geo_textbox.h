#pragma once
// Text runs laid out as geometry: half-width and full-width character counts
// of CP932 text, run lengths, the start position of an aligned run, and the
// nine-position anchor scheme of boxes (0 top-left ... 8 bottom-right, row by
// row from the top: column = code % 3, row = code / 3).

#include <cstdint>

#include "common/geometry/geo.h"

// Layouts of tagGEOTEXTLAYOUT.
inline constexpr std::int32_t GEO_TEXT_LEFT_TO_RIGHT = 0;
inline constexpr std::int32_t GEO_TEXT_RIGHT_TO_LEFT = 1;
inline constexpr std::int32_t GEO_TEXT_COLUMN_UP = 2;
inline constexpr std::int32_t GEO_TEXT_COLUMN_DOWN = 3;
// Horizontal alignment codes.
inline constexpr std::int32_t GEO_TEXT_HALIGN_LEFT = 0;
inline constexpr std::int32_t GEO_TEXT_HALIGN_RIGHT = 2;
inline constexpr std::int32_t GEO_TEXT_HALIGN_CENTRE = 6;
// Vertical alignment codes.
inline constexpr std::int32_t GEO_TEXT_VALIGN_TOP = 0;
inline constexpr std::int32_t GEO_TEXT_VALIGN_BOTTOM = 8;
inline constexpr std::int32_t GEO_TEXT_VALIGN_MIDDLE = 24;

// Filled by the caller, read by GeoTextBoxLayout.  A layout or alignment code
// outside the sets above is taken as 0.
struct tagGEOTEXTLAYOUT {
  double dirCos;  // unit direction of the text line
  double dirSin;
  double size;  // character height
  double fullFactor;  // width of a full-width character / size
  double halfFactor;  // width of a half-width character / size
  double gapFactor;  // gap between characters / size
  std::int32_t layout;  // GEO_TEXT_LEFT_TO_RIGHT ... GEO_TEXT_COLUMN_DOWN
  std::int32_t hAlign;  // 0 left, 2 right, 6 centre
  std::int32_t vAlign;  // 0 top, 8 bottom, 24 middle
};

// Size record of GeoAnchorInBox: the box's width and height in, the anchor's
// offset from the box's lower-left corner out.
struct tagGEOANCHORBOX {
  double w;
  double h;
  double x;
  double y;
};

// Counts the characters of a CP932 text up to NUL or CR: a lead byte
// (0x81-0x9F, 0xE0-0xFC) and its trail byte make one full-width character,
// any other byte one half-width character.  A lead byte directly before the
// NUL or CR counts as one half-width character and never hides that byte.
// Either count pointer may be null.  Returns a pointer to the stopping byte.
const char* StrCountHalfFullWidth(const char* text, int* halfCount, int* fullCount);

// nh wh + nf wf, plus g (nh + nf - 1) when g is not 0.
double GeoTextLength(int nh, int nf, double wh, double wf, double g);
// (nh + nf) w + (nh + nf - 1) g.
double GeoTextLengthUniform(int nh, int nf, double w, double g);

// Moves pos from the alignment point of the run to the start point of its
// first character and writes the advance vectors of a half-width and of a
// full-width character (either may be null).  Only the first line of the
// text (up to NUL or CR) is measured.
void GeoTextBoxLayout(const tagGEOTEXTLAYOUT* layout, const char* text, tagBPOINT* pos,
                      tagBPOINT* halfAdvance, tagBPOINT* fullAdvance);

// The vector from the anchor of a w x h box to its centre.  A code outside
// 0-8 is taken as the centre (4).
void GeoAnchorOffset(double w, double h, int code, tagBPOINT* out);
// Writes box->x, box->y: the anchor's offset from the lower-left corner.
void GeoAnchorInBox(int code, tagGEOANCHORBOX* box);
// The anchor point of a rectangle whose p2.y is the top.
void GeoAnchorPointOfRect(int code, const tagBLINE* rect, tagBPOINT* out);
// Display name of the position (CP932), "" for a code outside 0-8.
const char* GetAnchorName(int code);
