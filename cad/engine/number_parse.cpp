/*
 * Turns typed texts into numbers and refuses what lies outside a range. The NumParse functions
 * share ParseInRange, which checks the form, converts and then tests the range; the dialog checks
 * build on them and return the id of the offending control. StrSplitPair cuts a two-value text in
 * two and is the base of OffsetFields, whose methods move values between the X and Y fields.
 */
#include "cad/engine/number_parse.h"

#include <cmath>
#include <cstring>

#include "common/geometry/num.h"
#include "common/geometry/numfmt.h"

namespace tv {

namespace {

constexpr double kLimit = 1000000.0;

// The form is checked before the conversion, so NumAtof only sees texts accepted as decimals. Each
// range test is a positive comparison, which a NaN fails. A null out lets a caller only validate.
template <class InRange>
int ParseInRange(const char* text, double* out, InRange inRange) {
  if (!text || NumCheckDecimal(text) <= 0) return 0;
  const double v = NumAtof(text);
  if (!inRange(v)) return 0;
  if (out) *out = v;
  return 1;
}

}  // namespace

int NumParseSigned(const char* text, double* out) {
  return ParseInRange(text, out, [](double v) { return -kLimit < v && v < kLimit; });
}

int NumParseNonNegative(const char* text, double* out) {
  return ParseInRange(text, out, [](double v) { return 0.0 <= v && v < kLimit; });
}

int NumParsePositive(const char* text, double* out) {
  return ParseInRange(text, out, [](double v) { return 0.0 < v && v < kLimit; });
}

int NumParseNonNegativeTo1000(const char* text, double* out) {
  return ParseInRange(text, out, [](double v) { return 0.0 <= v && v <= 1000.0; });
}

int NumParsePositiveTo1000(const char* text, double* out) {
  return ParseInRange(text, out, [](double v) { return 0.0 < v && v <= 1000.0; });
}

bool NumDecimalInside(const std::string& text, double lo, double hi, double* out) {
  return ParseInRange(text.c_str(), out, [lo, hi](double v) { return lo < v && v < hi; }) != 0;
}

// "10..20" becomes "10, 20" in the caller's string and splits into "10" and "20". Only the first
// comma counts, so "3,4,5" gives "3" and "4,5".
int StrSplitPair(std::string& text, std::string* first, std::string* second) {
  const std::string::size_type dots = text.find("..");
  if (dots != std::string::npos) text.replace(dots, 2, ", ");
  const std::string::size_type comma = text.find(',');
  std::string a, b;
  int result = 0;
  if (comma == std::string::npos) {
    a = text;
  } else {
    a = text.substr(0, comma);
    std::string::size_type rest = comma + 1;
    if (rest < text.size() && text[rest] == ' ') ++rest;
    b = text.substr(rest);
    result = 1;
  }
  if (first) *first = std::move(a);
  if (second) *second = std::move(b);
  return result;
}

std::string NumText(double v) {
  // Negative zero compares equal to 0, so the assignment replaces it with positive zero.
  if (v == 0) v = 0;  // no "-0"
  return NumToStringG(v);
}

std::string NumPairText(double a, double b) { return NumText(a) + "," + NumText(b); }

// Collects into a local list and hands it over at the end, so a refusal halfway leaves out alone.
// "1000..2000*2" is read as "1000, 2000*2" and gives 1000, 2000, 2000.
bool ParseSpacingList(const std::string& text, std::vector<double>* out) {
  std::vector<double> list;
  std::string rest = text;
  if (!rest.empty() && rest[0] == ',') return false;
  while (!rest.empty()) {
    const std::string::size_type dot = rest.find('.');
    if (dot != std::string::npos && dot + 1 < rest.size() && rest[dot + 1] == '.')
      rest.replace(dot, 2, ", ");
    const std::string::size_type comma = rest.find(',');
    std::string item = rest.substr(0, comma);
    // A comma at the very end leaves an empty rest and ends the loop, so "1000," gives one
    // spacing. In "1000,,2000" the middle item is empty and fails the decimal check.
    rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
    if (!item.empty() && item[0] == '*') return false;
    std::string value = item;
    int count = 1;
    const std::string::size_type star = item.find('*');
    if (star != std::string::npos) {
      value = item.substr(0, star);
      const std::string countText = item.substr(star + 1);
      if (NumCheckInteger(countText.c_str()) <= 0) return false;
      count = NumAtoi(countText.c_str());
      if (count < 1 || count > 1000) return false;
    }
    if (NumCheckDecimal(value.c_str()) <= 0) return false;
    const double v = NumAtof(value.c_str());
    if (!std::isfinite(v)) return false;
    list.insert(list.end(), static_cast<size_t>(count), v);
  }
  if (out) *out = std::move(list);
  return true;
}

int CheckLineVertValues(const std::string& length, const std::string& distance, double* lengthOut,
                        double* distanceOut) {
  double l = 0, d = 0;
  if (!NumParsePositive(length.c_str(), &l)) return 1219;
  if (!NumParseNonNegative(distance.c_str(), &d)) return 1222;
  *lengthOut = l;
  *distanceOut = d;
  return 0;
}

int CheckLineParaValue(const std::string& distance, double* out) {
  return NumParseNonNegative(distance.c_str(), out) ? 0 : 1222;
}

int CheckCloudValues(const std::string& chord, const std::string& height, double* chordOut,
                     double* heightOut) {
  double c = 0, h = 0;
  if (!NumParsePositiveTo1000(chord.c_str(), &c)) return 1230;
  // A chord of 100 allows a height up to 50; the parsed chord is needed here, so it has to be
  // checked first.
  if (!NumParsePositiveTo1000(height.c_str(), &h) || h > c / 2) return 1231;
  *chordOut = c;
  *heightOut = h;
  return 0;
}

int CheckDivideCount(const std::string& text, int* out) {
  if (NumCheckInteger(text.c_str()) <= 0) return 1233;
  // The digits may be many; only a short text can be in range.
  const int n = NumAtoi(text.c_str());
  if (n < 2 || n > 1000) return 1233;
  *out = n;
  return 0;
}

// With X "5,7" the result is X "7" and Y "5", and the old Y is lost. With X "5" and Y "9" it is X
// "9" and Y "5". Nothing is checked as a number here.
void OffsetFields::Exchange() {
  std::string first, second;
  StrSplitPair(x, &first, &second);
  if (second.empty()) second = y;
  x = second;
  y = first;
}

// X "5,7" becomes X "-5" and Y "7". On failure both fields stay as typed; a second part that is no
// number is dropped with the old X text.
bool OffsetFields::NegateX() {
  std::string first, second;
  StrSplitPair(x, &first, &second);
  double v = 0;
  if (!NumParseSigned(first.c_str(), &v)) return false;
  x = NumText(-v);
  double w = 0;
  if (NumDecimalInside(second, -kLimit, kLimit, &w)) y = second;
  return true;
}

void OffsetFields::NegateY() {
  double v = 0;
  if (NumParseSigned(y.c_str(), &v)) y = NumText(-v);
}

// A pair typed into X is spread over both fields before the checks, so the fields show the split
// even when an error id is returned. The outputs are written only after both numbers pass.
int OffsetFields::Accept(double* xOut, double* yOut) {
  std::string first, second;
  StrSplitPair(x, &first, &second);
  if (!second.empty()) {
    y = second;
    x = first;
  }
  double vx = 0, vy = 0;
  if (!NumParseSigned(first.c_str(), &vx)) return 1212;
  if (!NumParseSigned(y.c_str(), &vy)) return 1213;
  *xOut = vx;
  *yOut = vy;
  return 0;
}

}  // namespace tv
