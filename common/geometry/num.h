#pragma once
// Num: checking and parsing of typed numbers, angle texts and number lists,
// recent-value lists and thousands separators.  Texts are CP932 byte strings;
// every conversion goes through numfmt.h and so never depends on the locale.

#include <cstddef>

// Leading blanks are the byte ' ' only (tabs are not skipped).

// Digits, at most one '.', and '+' or '-' only as the very first byte of the
// text.  Returns the count of accepted characters after the blanks (0 for an
// empty or blank text), or -1 at the first other byte.  A null text gives 0.
int NumCheckDecimal(const char* text);
// Digits and '+' or '-' only as the very first byte.  Returns the number of
// digits, or -1.
int NumCheckInteger(const char* text);
// Digits only.  Returns the number of digits, or -1.
int NumCheckUnsigned(const char* text);

// Angle text in degrees: plain decimal, slope a/b or a//b, or
// degrees:minutes:seconds.  Returns 1 for a plain number or a slope, 2 for
// the sexagesimal form, -1 for invalid text; *out is written only on
// success.  The caller's text is never changed (the parser cuts a private
// copy).
int NumParseAngle(const char* text, double* out);

// NumParseAngle with a range check; 1 and *out on success, else 0.
int NumParseAngleSigned360(const char* text, double* out);  // -360 < a < 360
int NumParseAnglePositive360(const char* text, double* out);  // 0 < a < 360
int NumParseAngleMinus180To360(const char* text, double* out);  // -180 < a < 360
int NumParseAngleWithin90(const char* text, double* out);  // -90 <= a <= 90
int NumParseAngleInside90(const char* text, double* out);  // -90 < a < 90
int NumParseAngleAcute(const char* text, double* out);  // 0 < a < 90

// atof of the text, or the reciprocal of the number after a leading '*'
// ("*4" gives 0.25).
double NumParseFactor(const char* text);

// Reads up to 10 numbers separated by ',' (or by ' ' when a piece holds no
// comma) into values; the separators are overwritten with NUL.  Pieces that
// are no decimal number are skipped.  When at least one value was stored,
// *minOut and *maxOut receive the smallest and the largest.  Returns the
// count of values.
int NumParseList(char* text, double values[10], double* minOut, double* maxOut);

// int(a + t) for a > 0, int(a - t) for a < 0, 0 for 0; values beyond the int
// range are clamped to INT_MIN / INT_MAX, NaN gives 0.
int NumTruncTolerant(double a, double t);

// 1 when abs(factor - 1) >= 0.00001, else 0.
int NumDiffersFromOne(double factor);

// Rewrites a number text in place with ',' between groups of three digits
// of its integer part ("1234567.89" -> "1,234,567.89", "-1234" ->
// "-1,234").  size is the capacity of the buffer in bytes; a text whose
// result would not fit in it (or would exceed 92 characters) is left
// unchanged.
void NumInsertThousandsSeparators(char* text, size_t size);

// Moves value to the front of a most-recent-first list of count entries: an
// entry within 0.001 of it (equal to it for ints) is taken out, otherwise the
// last entry drops off.
void NumRecentPushDouble(double value, double list[], int count);
void NumRecentPushInt(int value, int list[], int count);
