/*
 * Checks typed text and turns it into numbers, angles in degrees and lists, and edits number texts
 * and recent-value arrays in place. NumParseAngle picks a slope, sexagesimal or plain reading, and
 * the range-limited variants reach it through ParseAngleInRange, each with its own predicate.
 * Angle and list pieces pass a NumCheck function before NumAtof, which would otherwise read a
 * valid prefix and silently drop the rest.
 */
#include "common/geometry/num.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "common/geometry/geo.h"
#include "common/geometry/numfmt.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const char* SkipBlanks(const char* p) {
  while (*p == ' ') ++p;
  return p;
}

// Copies text[0, len) into a field of fieldSize bytes; false when it does not
// fit (the field is left empty then).
bool CopyField(char* field, size_t fieldSize, const char* text, size_t len) {
  field[0] = '\0';
  if (len + 1 > fieldSize) return false;
  std::memcpy(field, text, len);
  field[len] = '\0';
  return true;
}

// Slope form "a/b" or "a//b"; slash points at the first '/'.
int ParseSlope(char* text, char* slash, double* out) {
  *slash = '\0';  // text is the private copy
  // An empty side gives 0 and is refused along with -1, unlike an empty field of the sexagesimal
  // form.
  if (NumCheckDecimal(text) <= 0) return -1;
  char* rest = slash + 1;
  bool reversed = false;
  if (*rest == '/') {
    reversed = true;
    ++rest;
  }
  if (NumCheckDecimal(rest) <= 0) return -1;
  double a = NumAtof(text);
  double b = NumAtof(rest);
  // A zero or negative divisor is refused, so "1/-2" is invalid while "-1/2" passes.
  if (!(b > 0.0)) return -1;
  double angle = GeoAtan2Deg(a, b);
  if (reversed) angle = 180.0 - angle;
  *out = angle;
  return 1;
}

// Sexagesimal form "d:m:s" (fields may be empty; at most three).
int ParseSexagesimal(const char* text, double* out) {
  // Each field is held in a field of 12 bytes; a longer field is invalid.
  char fields[3][12];
  int count = 0;
  const char* start = text;
  for (;;) {
    const char* colon = std::strchr(start, ':');
    size_t len = colon ? static_cast<size_t>(colon - start) : std::strlen(start);
    if (count == 3) return -1;  // a third ':'
    if (!CopyField(fields[count], sizeof fields[count], start, len)) return -1;
    ++count;
    if (!colon) break;
    start = colon + 1;
  }
  // Missing fields become empty, which check as 0 and convert to 0: "12:30" gives 12 + 30/60 =
  // 12.5.
  for (int i = count; i < 3; ++i) fields[i][0] = '\0';

  const char* deg = fields[0];
  bool negative = false;
  // The sign is taken off here and applied to the whole sum at the end. Left on the degrees it
  // would turn "-10:30" into -9.5 instead of -10.5.
  if (*deg == '-') {
    negative = true;
    ++deg;
  }
  if (NumCheckUnsigned(deg) < 0) return -1;
  double d = NumAtof(deg);
  if (d > 359.0) return -1;

  if (NumCheckUnsigned(fields[1]) < 0) return -1;
  double m = NumAtof(fields[1]);
  if (m > 59.0) return -1;

  if (NumCheckDecimal(fields[2]) < 0) return -1;
  double s = NumAtof(fields[2]);
  if (s > 59.0) return -1;

  double v = d + m / 60.0 + s / 3600.0;
  *out = negative ? -v : v;
  return 2;
}

// NumParseAngle, then the range test.
template <typename InRange>
int ParseAngleInRange(const char* text, double* out, InRange inRange) {
  double a = 0.0;
  // Both success codes, 1 and 2, pass and become 1. The value stays in a until the range test
  // succeeds, so *out is untouched on failure.
  if (NumParseAngle(text, &a) <= 0) return 0;
  if (!inRange(a)) return 0;
  if (out) *out = a;
  return 1;
}

}  // namespace

int NumCheckDecimal(const char* text) {
  if (!text) return 0;
  const char* p = SkipBlanks(text);
  int count = 0;
  bool point = false;
  for (; *p; ++p) {
    char c = *p;
    if (IsDigit(c)) {
    } else if (c == '.' && !point) {
      point = true;
    } else if ((c == '+' || c == '-') && p == text) {
    } else {
      return -1;
    }
    // Sign and point count too, so "-1.5" gives 4; NumCheckInteger counts digits alone.
    ++count;
  }
  return count;
}

int NumCheckInteger(const char* text) {
  if (!text) return 0;
  const char* p = SkipBlanks(text);
  int digits = 0;
  for (; *p; ++p) {
    char c = *p;
    if (IsDigit(c)) ++digits;
    else if (!((c == '+' || c == '-') && p == text)) return -1;
  }
  return digits;
}

int NumCheckUnsigned(const char* text) {
  if (!text) return 0;
  const char* p = SkipBlanks(text);
  int digits = 0;
  for (; *p; ++p) {
    if (!IsDigit(*p)) return -1;
    ++digits;
  }
  return digits;
}

int NumParseAngle(const char* text, double* out) {
  if (!text) return -1;
  double v = 0.0;
  int result;
  // The slash is looked for first, so a text with both marks is read as a slope, where the ':'
  // fails the decimal check.
  if (std::strchr(text, '/')) {
    std::string copy(text);
    result = ParseSlope(copy.data(), std::strchr(copy.data(), '/'), &v);
  } else if (std::strchr(text, ':')) {
    result = ParseSexagesimal(text, &v);
  } else {
    if (NumCheckDecimal(text) <= 0) return -1;
    v = NumAtof(text);
    result = 1;
  }
  if (result > 0 && out) *out = v;
  return result;
}

int NumParseAngleSigned360(const char* text, double* out) {
  return ParseAngleInRange(text, out, [](double a) { return -360.0 < a && a < 360.0; });
}

int NumParseAnglePositive360(const char* text, double* out) {
  return ParseAngleInRange(text, out, [](double a) { return 0.0 < a && a < 360.0; });
}

int NumParseAngleMinus180To360(const char* text, double* out) {
  return ParseAngleInRange(text, out, [](double a) { return -180.0 < a && a < 360.0; });
}

int NumParseAngleWithin90(const char* text, double* out) {
  return ParseAngleInRange(text, out, [](double a) { return -90.0 <= a && a <= 90.0; });
}

int NumParseAngleInside90(const char* text, double* out) {
  return ParseAngleInRange(text, out, [](double a) { return -90.0 < a && a < 90.0; });
}

int NumParseAngleAcute(const char* text, double* out) {
  return ParseAngleInRange(text, out, [](double a) { return 0.0 < a && a < 90.0; });
}

double NumParseFactor(const char* text) {
  if (!text) return 0.0;
  if (*text == '*') return 1.0 / NumAtof(text + 1);
  return NumAtof(text);
}

int NumParseList(char* text, double values[10], double* minOut, double* maxOut) {
  if (!text || !values) return 0;
  int count = 0;
  double lo = 0.0;
  double hi = 0.0;
  char* p = text;
  while (count < 10) {
    // The comma search covers all the remaining text, so blanks separate only what follows the
    // last comma. In "1, 2" the comma yields "1", the blank yields an empty piece that is skipped,
    // and "2" comes last.
    char* sep = std::strchr(p, ',');
    if (!sep) sep = std::strchr(p, ' ');
    char* next = nullptr;
    if (sep) {
      *sep = '\0';
      next = sep + 1;
    }
    if (NumCheckDecimal(p) > 0) {
      double v = NumAtof(p);
      values[count] = v;
      if (count == 0 || v < lo) lo = v;
      if (count == 0 || v > hi) hi = v;
      ++count;
    }
    if (!next) break;
    p = next;
  }
  if (count > 0) {
    if (minOut) *minOut = lo;
    if (maxOut) *maxOut = hi;
  }
  return count;
}

int NumTruncTolerant(double a, double t) {
  double v;
  // t pushes a away from zero before the cut: with t = 0.001, 2.9999 gives 3 and -2.9999 gives -3.
  if (a > 0.0) v = a + t;
  else if (a < 0.0) v = a - t;
  else return 0;  // also NaN
  v = std::trunc(v);
  // Reached when t is NaN or opposite infinities cancel. This and the clamps must precede the
  // cast, which is undefined outside the int range.
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

int NumDiffersFromOne(double factor) { return std::fabs(factor - 1.0) >= 0.00001 ? 1 : 0; }

void NumInsertThousandsSeparators(char* text, size_t size) {
  if (!text || size == 0) return;
  // The working copy holds 92 characters with the separators.
  constexpr size_t kWork = 92;
  const void* nul = std::memchr(text, '\0', size);
  if (!nul) return;  // not terminated within the buffer
  size_t len = static_cast<size_t>(static_cast<const char*>(nul) - text);
  // Keeps the fraction no longer than work, so the subtraction from w below cannot wrap.
  if (len > kWork) return;

  char work[kWork + 1];
  size_t w = kWork;  // fills work from the end
  work[w] = '\0';

  // The fractional part (from the end back to the last '.') is copied as is.
  const char* point = std::strrchr(text, '.');
  size_t intEnd = len;
  if (point) {
    intEnd = static_cast<size_t>(point - text);
    size_t fracLen = len - intEnd;
    w -= fracLen;
    std::memcpy(work + w, point, fracLen);
  }

  // The integer part, right to left; a ',' after every third counted
  // character, unless no digit remains to its left (a leading '-' or
  // blank, or the start of the text).
  int counted = 0;
  // "1234567" is taken as 7, 6, 5, ',', 4, 3, 2, ',', 1. The i-- > 0 form lets the unsigned index
  // reach 0 and stop.
  for (size_t i = intEnd; i-- > 0;) {
    char c = text[i];
    if (w == 0) return;
    work[--w] = c;
    if (c == ' ') continue;
    ++counted;
    if (counted % 3 == 0 && i > 0) {
      bool digitLeft = false;
      for (size_t j = i; j-- > 0;) {
        if (text[j] == '-') break;
        if (text[j] != ' ') {
          digitLeft = true;
          break;
        }
      }
      if (digitLeft) {
        if (w == 0) return;
        work[--w] = ',';
      }
    }
  }
  size_t outLen = kWork - w;
  // The caller's text is first written after this test, so every earlier return leaves it
  // unchanged.
  if (outLen + 1 > size) return;
  std::memcpy(text, work + w, outLen + 1);
}

void NumRecentPushDouble(double value, double list[], int count) {
  if (!list || count <= 0) return;
  // Without a match the last slot is given up: pushing 3 onto 5, 7, 9 gives 3, 5, 7, while pushing
  // 9 gives 9, 5, 7.
  int at = count - 1;
  for (int i = 0; i < count; ++i) {
    if (std::fabs(list[i] - value) < 0.001) {
      at = i;
      break;
    }
  }
  // Runs from the back so that each entry is moved before its slot is overwritten.
  for (int i = at; i > 0; --i) list[i] = list[i - 1];
  list[0] = value;
}

void NumRecentPushInt(int value, int list[], int count) {
  if (!list || count <= 0) return;
  int at = count - 1;
  for (int i = 0; i < count; ++i) {
    if (list[i] == value) {
      at = i;
      break;
    }
  }
  for (int i = at; i > 0; --i) list[i] = list[i - 1];
  list[0] = value;
}
