#pragma once
// Paper: the fixed table of drawing-sheet sizes, the paper list positions
// shown to the user, postcard recognition and the text of a drawing scale.
//
// A paper index (stored in documents and settings) is 0-13 or 20-28; a
// negative index means that no paper is set.  Sizes are millimetres.

#include <cstddef>

#include "common/geometry/geo.h"

// Paper list position of "unspecified" ("指定なし").
inline constexpr int PAPER_POSITION_UNSPECIFIED = 15;

// Writes (0, 0)-(width, height) of the paper; (0, 0)-(0, 0) for an index that
// names no paper.
void PaperGetSize(int index, tagBLINE* rect);

// The paper's name (CP932): "A0" ... "ﾊｶﾞｷ"; "∞" for a negative index; ""
// for an index that names no paper.
const char* PaperGetName(int index);

// The index whose name equals name exactly (0-13 first, then 20-28), or -1.
int PaperFindByName(const char* name);

// 27 for a 148 x 100 rectangle, 28 for 100 x 148 (within 0.001), else -1.
int PaperFindPostcard(const tagBLINE* rect);

// The list position (0-15) of an index and its rotated flag (0 or 1).  A
// negative index, or one that names no paper, gives 15 with flag 0.
int PaperSplitIndex(int index, int* rotated);

// The index of a list position 0-14 with the rotated flag; -1 for any other
// position (the caller handles 15, unspecified, itself).
int PaperIndexFromPosition(int position, int rotated);

// Series 0-6 (A0, A1, A2, A3, A4, B4, B5) with the rotated flag to an index.
int PaperIndexFromSeries(int series, int rotated);

// The smallest multiple of 5 not below n, where n is the larger of the
// width and height ratios of rect to paper truncated to an int: a scale
// denominator at which rect fits the sheet.  A NaN ratio is ignored (both
// NaN give 0); ratios beyond the int range give 2147483645.
int PaperFitScale(const tagBLINE* rect, const tagBLINE* paper);

// The text of a scale: "1:%.0f" of s for s >= 1, "X%.0f" of 1/s below.
// Writes at most size bytes including the NUL (as snprintf) and returns the
// length of the complete text.
int NumFormatScale(double s, char* buf, size_t size);
