#include "common/geometry/numfmt.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Copies text (length len) into buf as snprintf would and returns len.
int CopyOut(char* buf, size_t size, const char* text, size_t len) {
  if (buf && size > 0) {
    size_t n = len < size - 1 ? len : size - 1;
    std::memcpy(buf, text, n);
    buf[n] = '\0';
  }
  return static_cast<int>(len);
}

// Writes v with to_chars into a scratch buffer large enough for any double.
size_t ToChars(std::vector<char>& scratch, double v, std::chars_format fmt, int prec) {
  // Fixed notation of DBL_MAX has 309 integer digits; add sign, point,
  // precision and slack.
  scratch.resize(static_cast<size_t>(prec) + 400);
  auto r = std::to_chars(scratch.data(), scratch.data() + scratch.size(), v, fmt, prec);
  if (r.ec != std::errc()) return 0;
  return static_cast<size_t>(r.ptr - scratch.data());
}

// Decides whether an out-of-range number text [p, e) overflowed rather than
// underflowed: its magnitude (position of the first significant digit plus
// the exponent) is positive.  Decimal texts count digits and a decimal
// exponent ('e'); hexadecimal mantissas (after "0x") count bits, four a
// digit, with a binary exponent ('p').
bool Overflows(const char* p, const char* e, bool hex) {
  const long long unit = hex ? 4 : 1;
  auto isDigit = [hex](char c) { return hex ? IsHexDigit(c) : IsDigit(c); };
  const char expLetter = hex ? 'p' : 'e';
  bool seenNonZero = false;
  long long intUnits = 0;
  long long leadingFracZeros = 0;
  const char* q = p;
  while (q < e && isDigit(*q)) {
    if (*q != '0' || seenNonZero) {
      seenNonZero = true;
      intUnits += unit;
    }
    ++q;
  }
  if (q < e && *q == '.') {
    ++q;
    while (q < e && isDigit(*q)) {
      if (!seenNonZero) {
        if (*q == '0') ++leadingFracZeros;
        else seenNonZero = true;
      }
      ++q;
    }
  }
  long long exp = 0;
  if (q < e && (*q == expLetter || *q == expLetter - 'a' + 'A')) {
    ++q;
    bool neg = false;
    if (q < e && (*q == '+' || *q == '-')) neg = (*q++ == '-');
    while (q < e && IsDigit(*q)) {
      if (exp < 100000000) exp = exp * 10 + (*q - '0');
      ++q;
    }
    if (neg) exp = -exp;
  }
  const long long mag =
      intUnits > 0 ? intUnits - (hex ? 0 : 1) + exp : -unit * (leadingFracZeros + 1) + exp;
  return mag > 0;
}

}  // namespace

int NumFormatG(char* buf, size_t size, double v, int prec) {
  if (prec < 0) prec = 6;
  if (prec == 0) prec = 1;
  if (prec > 400) prec = 400;
  std::vector<char> scratch;
  size_t len = ToChars(scratch, v, std::chars_format::general, prec);
  return CopyOut(buf, size, scratch.data(), len);
}

int NumFormatFixed(char* buf, size_t size, double v, int prec) {
  if (prec < 0) prec = 6;
  if (prec > 400) prec = 400;
  std::vector<char> scratch;
  size_t len = ToChars(scratch, v, std::chars_format::fixed, prec);
  return CopyOut(buf, size, scratch.data(), len);
}

std::string NumToStringG(double v, int prec) {
  if (prec < 0) prec = 6;
  if (prec == 0) prec = 1;
  if (prec > 400) prec = 400;
  std::vector<char> scratch;
  size_t len = ToChars(scratch, v, std::chars_format::general, prec);
  return std::string(scratch.data(), len);
}

std::string NumToStringFixed(double v, int prec) {
  if (prec < 0) prec = 6;
  if (prec > 400) prec = 400;
  std::vector<char> scratch;
  size_t len = ToChars(scratch, v, std::chars_format::fixed, prec);
  return std::string(scratch.data(), len);
}

double NumStrtod(const char* text, const char** end) {
  if (end) *end = text;
  if (!text) return 0.0;
  const char* p = text;
  while (IsCSpace(*p)) ++p;
  bool neg = false;
  if (*p == '+' || *p == '-') {
    neg = (*p == '-');
    ++p;
  }
  const char* limit = p + std::strlen(p);
  double v = 0.0;

  // Hexadecimal: "0x" followed by at least one hex digit (or ".hexdigit").
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    const char* h = p + 2;
    bool hasDigits = IsHexDigit(h[0]) || (h[0] == '.' && IsHexDigit(h[1]));
    if (hasDigits) {
      auto r = std::from_chars(h, limit, v, std::chars_format::hex);
      if (r.ec == std::errc::result_out_of_range) v = Overflows(h, r.ptr, true) ? HUGE_VAL : 0.0;
      if (r.ec == std::errc() || r.ec == std::errc::result_out_of_range) {
        if (end) *end = r.ptr;
        return neg ? -v : v;
      }
    }
    // "0x" without digits reads as the number 0 followed by 'x'.
    if (end) *end = p + 1;
    return neg ? -0.0 : 0.0;
  }

  // from_chars refuses a leading sign other than '-', which is why the sign
  // was taken above; a second sign is no number.
  if (*p == '+' || *p == '-') return 0.0;
  auto r = std::from_chars(p, limit, v, std::chars_format::general);
  if (r.ec == std::errc::invalid_argument) return 0.0;
  if (r.ec == std::errc::result_out_of_range) v = Overflows(p, r.ptr, false) ? HUGE_VAL : 0.0;
  if (end) *end = r.ptr;
  return neg ? -v : v;
}

double NumAtof(const char* text) { return NumStrtod(text, nullptr); }

int NumScanDouble(const char* text, double* out) {
  if (!text) return -1;
  const char* p = text;
  while (IsCSpace(*p)) ++p;
  if (*p == '\0') return -1;
  const char* end = nullptr;
  double v = NumStrtod(p, &end);
  if (end == p) return 0;
  // glibc's scanf commits to what it has read where strtod backs off:
  // "0x" not followed by a hex digit or '.' and "inf" followed by an
  // incomplete "inity" are no numbers for it, where strtod reads "0" and
  // "inf".
  const char* q = (*p == '+' || *p == '-') ? p + 1 : p;
  if (q[0] == '0' && (q[1] == 'x' || q[1] == 'X') && !IsHexDigit(q[2]) && q[2] != '.') return 0;
  if ((q[0] == 'i' || q[0] == 'I') && end == q + 3 && (q[3] == 'i' || q[3] == 'I')) return 0;
  if (out) *out = v;
  return 1;
}

int NumAtoi(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (IsCSpace(*p)) ++p;
  bool neg = false;
  if (*p == '+' || *p == '-') {
    neg = (*p == '-');
    ++p;
  }
  long long v = 0;
  while (IsDigit(*p)) {
    if (v <= static_cast<long long>(INT_MAX) + 1) v = v * 10 + (*p - '0');
    ++p;
  }
  if (neg) v = -v;
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}
