#pragma once
// Range-checked number parsers shared by every numeric input of the
// program, the splitter of two-value texts, and the checks of the small
// parameter dialogs (line length, offset, cloud mark, spacing list,
// division count).  Texts are CP932 byte strings; nothing here depends on
// the locale or on a toolkit.

#include <string>
#include <vector>

namespace tv {

// Each parser: the text must pass NumCheckDecimal (blanks, digits, one
// point, a sign only as the first byte, at least one character), then its
// value is checked against the range.  1 and *out on success; 0 and *out
// untouched otherwise.  A null text fails.
int NumParseSigned(const char* text, double* out);  // -1000000 < v < 1000000
int NumParseNonNegative(const char* text, double* out);  // 0 <= v < 1000000
int NumParsePositive(const char* text, double* out);  // 0 < v < 1000000
int NumParseNonNegativeTo1000(const char* text, double* out);  // 0 <= v <= 1000
int NumParsePositiveTo1000(const char* text, double* out);  // 0 < v <= 1000

// A decimal text (NumCheckDecimal) whose value v satisfies lo < v < hi.
bool NumDecimalInside(const std::string& text, double lo, double hi, double* out);

// Rewrites the first ".." of the text in place as ", ", then splits at the
// first comma: without a comma first is the whole text, second empty and
// the result 0; with one, first is the text before it, second the text
// after it (one blank after the comma skipped) and the result 1.
int StrSplitPair(std::string& text, std::string* first, std::string* second);

// "%g" of a value ("0" for zero, also for -0).
std::string NumText(double v);
// "%g,%g".
std::string NumPairText(double a, double b);

// The spacing list of the repeated line copy: items separated by commas,
// each a value or value*count (count an integer text 1..1000); in every
// round the first "." of the remaining text, when another "." follows it,
// becomes ", ".  A comma at the start, a "*" at the start of an item, a bad
// count or a value that is no decimal text (or beyond the double range)
// refuses the whole text (false,
// out untouched).  "1000,2000*2,3000" gives 1000, 2000, 2000, 3000.  An
// empty text gives true with no spacings.
bool ParseSpacingList(const std::string& text, std::vector<double>* out);

// ---- the parameter dialogs' OK checks --------------------------------------
// Each returns 0 when the values were taken, else the control id that gets
// the focus (the values are then untouched).

// Perpendicular line (406): length 1219 positive, distance 1222 non-negative.
int CheckLineVertValues(const std::string& length, const std::string& distance, double* lengthOut,
                        double* distanceOut);
// Parallel line (599): distance 1222 non-negative.
int CheckLineParaValue(const std::string& distance, double* out);
// Cloud mark (664): chord 1230 in (0, 1000], height 1231 in (0, 1000] and at
// most half the chord.
int CheckCloudValues(const std::string& chord, const std::string& height, double* chordOut,
                     double* heightOut);
// Division count (600): an integer text 2..1000 into 1233.
int CheckDivideCount(const std::string& text, int* out);

// The offset dialog's field logic (497): the X field (1212) may hold a
// pair "x,y" (or "x..y").
struct OffsetFields {
  std::string x;
  std::string y;
  // "↑↓" (1607): the X text split; an empty second part is taken from the
  // Y field; X := second part, Y := first part.
  void Exchange();
  // "±" of X (1608): false (a beep) when the first part is no signed
  // number; else X := its negation and, when the second part is a number
  // inside (-1000000, 1000000), Y := the second part.
  bool NegateX();
  // "±" of Y (1609): Y := its negation when it is a signed number.
  void NegateY();
  // OK: a non-empty second part of X replaces Y; X and Y must both be
  // signed numbers.  0 with the values, else 1212 or 1213.
  int Accept(double* xOut, double* yOut);
};

}  // namespace tv
