#include "cad/formats/dxf/dxf_groups.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <unordered_map>


#include "cad/formats/dxf/dxf_read_context.h"
#include "cad/model/draw_doc.h"
#include "platform/cp932.h"
#include "platform/utf8.h"

namespace tv {

// ---- keywords -------------------------------------------------------------------------------

namespace {

using KeywordMap = std::unordered_map<std::string_view, int>;

int Lookup(const KeywordMap& map, std::string_view value, int other) {
  const auto it = map.find(value);
  return it == map.end() ? other : it->second;
}

}  // namespace

int DxfTopKeyword(std::string_view value) {
  static const KeywordMap map{{"ENDSEC", 3}, {"SECTION", 2}, {"EOF", 0}};
  return Lookup(map, value, DXF_KW_OTHER);
}

int DxfSectionKeyword(std::string_view value) {
  static const KeywordMap map{{"HEADER", 6},  {"TABLES", 7},  {"BLOCKS", 8},
                              {"ENTITIES", 9}, {"OBJECTS", 10}, {"CLASSES", 41}};
  return Lookup(map, value, DXF_KW_UNKNOWN_SECTION);
}

int DxfTableKeyword(std::string_view value) {
  static const KeywordMap map{{"LAYER", 13}, {"LTYPE", 14},  {"STYLE", 15},   {"APPID", 16},
                              {"ENDTAB", 5}, {"TABLE", 4},   {"ENDSEC", 3},   {"SECTION", 2},
                              {"EOF", 0}};
  return Lookup(map, value, DXF_KW_OTHER);
}

int DxfEntityKeyword(std::string_view value) {
  // The kinds drawings are mostly made of, before the table.
  if (value == "LINE") return 17;
  if (value == "CIRCLE") return 19;
  static const KeywordMap map{
      {"LINE", 17},      {"CIRCLE", 19},  {"ARC", 20},     {"TEXT", 23},    {"POLYLINE", 29},
      {"VERTEX", 30},    {"POINT", 18},   {"DIMENSION", 27}, {"TRACE", 21}, {"SOLID", 22},
      {"ELLIPSE", 31},   {"MLINE", 32},   {"MTEXT", 33},   {"LEADER", 34},  {"SPLINE", 35},
      {"LWPOLYLINE", 36}, {"XLINE", 37},  {"RAY", 38},     {"ATTRIB", 39},  {"INSERT", 28},
      {"3DLINE", 25},    {"3DFACE", 26},  {"SEQEND", 40},  {"ENDBLK", 12},  {"BLOCK", 11},
      {"ENDSEC", 3},     {"SECTION", 2},  {"EOF", 0},      {"ATTDEF", 41},  {"SHAPE", 41},
      {"HATCH", 41}};
  return Lookup(map, value, DXF_KW_OTHER);
}

// ---- values ---------------------------------------------------------------------------------

DxfValueKind DxfBinaryKind(int c) {
  if (c < 0) return DxfValueKind::None;
  if (c <= 9) return DxfValueKind::String;
  if (c <= 59) return DxfValueKind::Real;
  if (c <= 79) return DxfValueKind::Int16;
  if (c <= 89) return DxfValueKind::None;
  if (c <= 99) return DxfValueKind::Int32;
  if (c == 100 || c == 101 || c == 102 || c == 105) return DxfValueKind::String;
  if (c >= 110 && c <= 149) return DxfValueKind::Real;
  if (c >= 160 && c <= 169) return DxfValueKind::Int64;
  if (c >= 170 && c <= 179) return DxfValueKind::Int16;
  if (c >= 210 && c <= 239) return DxfValueKind::Real;
  if (c >= 270 && c <= 289) return DxfValueKind::Int16;
  if (c >= 290 && c <= 299) return DxfValueKind::Byte;
  if (c >= 300 && c <= 309) return DxfValueKind::String;
  if (c >= 310 && c <= 319) return DxfValueKind::Chunk;
  if (c >= 320 && c <= 369) return DxfValueKind::String;
  if (c >= 370 && c <= 389) return DxfValueKind::Int16;
  if (c >= 390 && c <= 399) return DxfValueKind::String;
  if (c >= 400 && c <= 409) return DxfValueKind::Int16;
  if (c >= 410 && c <= 419) return DxfValueKind::String;
  if (c >= 420 && c <= 429) return DxfValueKind::Int32;
  if (c >= 430 && c <= 439) return DxfValueKind::String;
  if (c >= 440 && c <= 459) return DxfValueKind::Int32;
  if (c >= 460 && c <= 469) return DxfValueKind::Real;
  if (c >= 470 && c <= 481) return DxfValueKind::String;
  if (c == 999) return DxfValueKind::String;
  if (c == 1004) return DxfValueKind::Chunk;
  if (c >= 1000 && c <= 1009) return DxfValueKind::String;
  if (c >= 1010 && c <= 1059) return DxfValueKind::Real;
  if (c >= 1060 && c <= 1070) return DxfValueKind::Int16;
  if (c == 1071) return DxfValueKind::Int32;
  return DxfValueKind::None;
}

namespace {

std::string_view SkipBlanks(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n' ||
                          s[i] == '\v' || s[i] == '\f'))
    ++i;
  return s.substr(i);
}

}  // namespace

namespace {

// The powers of ten a double holds exactly.
constexpr double kDxfExactTens[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// The same in the x87 extended format (64 significant bits), which holds
// them all exactly as well.
constexpr long double kDxfExactTensLong[23] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L, 1e11L,
    1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L};

// The plain decimals files are made of ("-12.5", "0.0", "1600",
// "0.031493497773316115"): an optional sign, digits and an optional
// fraction, without an exponent, of at most 19 significant digits and at
// most 22 fraction digits.  Up to 2^53 as a whole number of units of the
// last digit, both the digits and the power of ten are exact doubles and
// their quotient the correctly rounded value, the one the general parser
// gives.  Above that (the 17 digits that shortest round-trip output often
// takes), the digits and the power of ten are exact in the extended format,
// whose quotient is the true value rounded to 64 bits; rounding that to a
// double gives the correctly rounded double unless it fell exactly halfway
// between two doubles (its 11 lowest bits 10000000000), where the true
// value may lie on either side: such a text goes to the general parser.
// *whole is the sign and the digits before the point.  false for anything
// else.
bool DxfPlainDecimalAnyLength(std::string_view s, double* out, bool* neg, std::uint64_t* whole) {
  const std::size_t n = s.size();
  std::size_t i = 0;
  *neg = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) {
    *neg = s[i] == '-';
    ++i;
  }
  const std::size_t first = i;
  std::uint64_t m = 0;
  int digits = 0;  // significant: from the first digit other than 0
  while (i < n && s[i] >= '0' && s[i] <= '9') {
    m = m * 10 + static_cast<unsigned>(s[i] - '0');
    if (m != 0) ++digits;
    ++i;
  }
  if (i == first) return false;
  *whole = m;
  int fraction = 0;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && s[i] >= '0' && s[i] <= '9') {
      m = m * 10 + static_cast<unsigned>(s[i] - '0');
      if (m != 0) ++digits;
      ++fraction;
      ++i;
    }
  }
  if (i < n && (s[i] == 'e' || s[i] == 'E')) return false;
  if (digits > 19 || fraction > 22) return false;
  double v = 0.0;
  if (m <= (std::uint64_t{1} << 53)) {
    v = static_cast<double>(m) / kDxfExactTens[fraction];
  } else if constexpr (std::numeric_limits<long double>::digits == 64 &&
                       std::numeric_limits<double>::digits == 53 && sizeof(long double) >= 10) {
    const long double q = static_cast<long double>(m) / kDxfExactTensLong[fraction];
    std::uint64_t significand = 0;
    std::memcpy(&significand, &q, sizeof significand);  // the low 8 bytes, little-endian
    if ((significand & 0x7FF) == 0x400) return false;
    v = static_cast<double>(q);
  } else {
    return false;
  }
  *out = *neg ? -v : v;
  return true;
}

// The digits from i on added to m; the place of the first other byte.
[[gnu::always_inline]] inline std::size_t DxfTakeDigits(std::string_view s, std::size_t i,
                                                       std::uint64_t& m) {
  for (; i < s.size(); ++i) {
    const unsigned c = static_cast<unsigned char>(s[i]) - unsigned{'0'};
    if (c > 9) break;
    m = m * 10 + c;
  }
  return i;
}

// DxfPlainDecimal as above.  Texts of at most 19 digits in all, the usual
// ones, take the short way: their digits cannot run over and are all
// counted as significant at most; the rest go the whole way.
[[gnu::always_inline]] inline bool DxfPlainDecimal(std::string_view s, double* out, bool* neg, std::uint64_t* whole) {
  const std::size_t n = s.size();
  std::size_t i = 0;
  *neg = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) {
    *neg = s[i] == '-';
    ++i;
  }
  const std::size_t first = i;
  std::uint64_t m = 0;
  i = DxfTakeDigits(s, i, m);
  const std::size_t wholeEnd = i;
  if (i == first) return false;
  *whole = m;
  if (i < n && s[i] == '.') {
    i = DxfTakeDigits(s, i + 1, m);
  }
  const std::size_t fraction = i - wholeEnd - (wholeEnd < i ? 1 : 0);
  if (wholeEnd - first + fraction > 19) return DxfPlainDecimalAnyLength(s, out, neg, whole);
  if (i < n && (s[i] == 'e' || s[i] == 'E')) return false;
  // At most 19 digits: below 2^64, and at most 19 fraction digits.
  if (m > (std::uint64_t{1} << 53)) return DxfPlainDecimalAnyLength(s, out, neg, whole);
  const double v = static_cast<double>(m) / kDxfExactTens[fraction];
  *out = *neg ? -v : v;
  return true;
}

}  // namespace

namespace {

// DxfParseRealInt for every text.
[[gnu::noinline]] void DxfParseRealIntWhole(std::string_view s, double* real, long* integer) {
  // Blanks (all at or below the space) are looked for only where the
  // text starts with one.
  const std::string_view t = !s.empty() && s[0] > ' ' ? s : SkipBlanks(s);
  bool neg = false;
  std::uint64_t whole = 0;
  if (DxfPlainDecimal(t, real, &neg, &whole)) {
    if (whole > 0x7FFFFFFFULL) *integer = neg ? -0x7FFFFFFFL - 1 : 0x7FFFFFFFL;
    else *integer = neg ? -static_cast<long>(whole) : static_cast<long>(whole);
    return;
  }
  *real = DxfParseReal(s);
  *integer = DxfParseInt(s);
}

// DxfParseRealInt for the usual text, a plain decimal of at most 19 digits
// not starting with a blank, read as DxfPlainDecimal's short way reads it,
// without a call; false (nothing written) for any other text.
[[gnu::always_inline]] inline bool DxfParseRealIntShort(std::string_view s, double* real,
                                                      long* integer) {
  const std::size_t n = s.size();
  if (n == 0 || s[0] <= ' ') return false;
  std::size_t i = 0;
  bool neg = false;
  if (s[0] == '+' || s[0] == '-') {
    neg = s[0] == '-';
    ++i;
  }
  const std::size_t first = i;
  std::uint64_t m = 0;
  i = DxfTakeDigits(s, i, m);
  const std::size_t wholeEnd = i;
  if (i == first) return false;
  const std::uint64_t whole = m;
  if (i < n && s[i] == '.') {
    i = DxfTakeDigits(s, i + 1, m);
  }
  const std::size_t fraction = i - wholeEnd - (wholeEnd < i ? 1 : 0);
  if (wholeEnd - first + fraction > 19 || m > (std::uint64_t{1} << 53)) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) return false;
  const double v = static_cast<double>(m) / kDxfExactTens[fraction];
  *real = neg ? -v : v;
  if (whole > 0x7FFFFFFFULL) *integer = neg ? -0x7FFFFFFFL - 1 : 0x7FFFFFFFL;
  else *integer = neg ? -static_cast<long>(whole) : static_cast<long>(whole);
  return true;
}

}  // namespace

void DxfParseRealInt(std::string_view s, double* real, long* integer) {
  // The usual text without saving registers for calls; the rest the
  // whole way.
  if (DxfParseRealIntShort(s, real, integer)) return;
  DxfParseRealIntWhole(s, real, integer);
}

double DxfParseReal(std::string_view s) {
  s = SkipBlanks(s);
  double v = 0.0;
  bool neg = false;
  std::uint64_t whole = 0;
  if (DxfPlainDecimal(s, &v, &neg, &whole)) return v;
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    // from_chars leaves v alone: an overflow is as large as it gets,
    // an underflow 0.
    if (r.ptr != s.data()) {
      const bool neg = !s.empty() && s[0] == '-';
      // Tell overflow from underflow by the exponent's sign.
      const std::string_view text(s.data(), static_cast<std::size_t>(r.ptr - s.data()));
      const std::size_t e = text.find_first_of("eE");
      const bool tiny = e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-';
      if (tiny) return 0.0;
      return neg ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    }
    return 0.0;
  }
  if (r.ec != std::errc() || !std::isfinite(v)) return 0.0;
  return v;
}

long DxfParseInt(std::string_view s) {
  s = SkipBlanks(s);
  bool neg = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  long long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    v = v * 10 + (c - '0');
    if (v > 0x7FFFFFFFLL) {
      v = 0x7FFFFFFFLL + (neg ? 1 : 0);
      break;
    }
  }
  return static_cast<long>(neg ? -v : v);
}

bool DxfIsUtf8NonAscii(std::string_view s) {
  bool nonAscii = false;
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    nonAscii = true;
    int trail = 0;
    std::uint32_t cp = 0;
    if (c >= 0xC2 && c <= 0xDF) {
      trail = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      trail = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      trail = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    for (int k = 1; k <= trail; ++k) {
      if (i + k >= n) return false;
      const unsigned t = p[i + k];
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    if ((trail == 2 && cp < 0x800) || (trail == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += static_cast<std::size_t>(trail) + 1;
  }
  return nonAscii;
}

std::string DxfCp1252ToUtf8(std::string_view s) {
  // 0x80-0x9F of code page 1252; 0 where the code page has no character.
  static constexpr std::uint16_t kHigh[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out.push_back(ch);
    } else if (c < 0xA0) {
      const std::uint16_t u = kHigh[c - 0x80];
      cw::AppendUtf8(&out, u ? u : 0xFFFD);
    } else {
      cw::AppendUtf8(&out, c);
    }
  }
  return out;
}

bool DxfDecodeUnicodeEscapes(std::string_view s, std::string* out) {
  if (s.find("\\U+") == std::string_view::npos && s.find("\\u+") == std::string_view::npos)
    return false;
  std::string r;
  r.reserve(s.size());
  std::size_t i = 0;
  bool any = false;
  while (i < s.size()) {
    if (s[i] == '\\' && i + 7 <= s.size() &&
        (s[i + 1] == 'U' || s[i + 1] == 'u') && s[i + 2] == '+') {
      std::uint32_t cp = 0;
      bool ok = true;
      for (int k = 3; k < 7; ++k) {
        const char h = s[i + k];
        int d = -1;
        if (h >= '0' && h <= '9') d = h - '0';
        else if (h >= 'a' && h <= 'f') d = h - 'a' + 10;
        else if (h >= 'A' && h <= 'F') d = h - 'A' + 10;
        if (d < 0) {
          ok = false;
          break;
        }
        cp = cp * 16 + static_cast<std::uint32_t>(d);
      }
      if (ok && !(cp >= 0xD800 && cp <= 0xDFFF) && cp != 0) {
        cw::AppendUtf8(&r, cp);
        i += 7;
        any = true;
        continue;
      }
    }
    r.push_back(s[i]);
    ++i;
  }
  if (!any) return false;
  *out = std::move(r);
  return true;
}

std::string DxfValueToCp932(std::string_view s, int encoding) {
  bool ascii = true, backslash = false;
  for (char c : s) {
    backslash = backslash || c == '\\';
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  }
  // Plain ASCII without an escape (names, handles) is kept as it is.
  if (ascii && !backslash) return std::string(s);
  std::string escaped;
  const bool hasEscapes = DxfDecodeUnicodeEscapes(s, &escaped);
  if (ascii && !hasEscapes) return std::string(s);
  if (hasEscapes) {
    // The escapes are UTF-8 now; the bytes around them keep the file's
    // encoding, so convert the pieces separately.
    std::string out;
    std::size_t i = 0;
    std::string_view src = s;
    while (i < src.size()) {
      const std::size_t e = [&] {
        std::size_t a = src.find("\\U+", i), b = src.find("\\u+", i);
        return std::min(a, b);
      }();
      const std::size_t stop = e == std::string_view::npos ? src.size() : e;
      if (stop > i) out += DxfValueToCp932(src.substr(i, stop - i), encoding);
      if (stop >= src.size()) break;
      std::string piece;
      if (stop + 7 <= src.size() && DxfDecodeUnicodeEscapes(src.substr(stop, 7), &piece)) {
        out += cw::Utf8ToCp932(piece);
        i = stop + 7;
      } else {
        out.push_back(src[stop]);
        i = stop + 1;
      }
    }
    return out;
  }
  if (encoding == 2 || DxfIsUtf8NonAscii(s)) return cw::Utf8ToCp932(s);
  if (encoding == 1) return cw::Utf8ToCp932(DxfCp1252ToUtf8(s));
  return std::string(s);
}

int DxfEncodingOf(std::string_view codePage, std::string_view acadVer) {
  std::string_view cp = codePage;
  while (!cp.empty() && (cp.back() == ' ' || cp.back() == '\t')) cp.remove_suffix(1);
  // AC1021 (2007) and later hold UTF-8 whatever code page they name.
  if (acadVer.size() >= 6 && acadVer.substr(0, 2) == "AC") {
    const long v = DxfParseInt(acadVer.substr(2));
    if (v >= 1021) return 2;
  }
  if (DxfEqualNoCase(cp, "ANSI_1252")) return 1;
  // Code page 932 and every other: non-ASCII values that are valid UTF-8
  // are read as UTF-8, the rest kept.
  return 0;
}

namespace {

// What the double-byte characters of a file's values say about its
// encoding: pairs that read as Japanese, pairs that read as Western text
// in code page 1252, and whether some value is no CP932 text at all.
struct DxfCp932Tally {
  long japanese = 0;
  long western = 0;
  bool invalid = false;

  void Add(std::string_view s) {
    if (invalid) return;
    bool high = false;
    for (char c : s) high = high || static_cast<unsigned char>(c) >= 0x80;
    // UTF-8 values are read as UTF-8 whatever the code page.
    if (!high || DxfIsUtf8NonAscii(s)) return;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
      const unsigned c = p[i];
      if (c < 0x80 || (c >= 0xA1 && c <= 0xDF)) {  // ASCII, half-width kana
        ++i;
        continue;
      }
      // Lead bytes of assigned CP932 rows (the user-defined rows F0-F9
      // and the empty ones hold no text).
      const bool lead = (c >= 0x81 && c <= 0x84) || (c >= 0x87 && c <= 0x9F) ||
                        (c >= 0xE0 && c <= 0xEA) || c == 0xED || c == 0xEE ||
                        (c >= 0xFA && c <= 0xFC);
      const unsigned t = i + 1 < n ? p[i + 1] : 0;
      if (!lead || !((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC))) {
        invalid = true;
        return;
      }
      // In 1252 a pair reads as two non-ASCII characters, or as one
      // before an ASCII one: no character at all (81, 8D, 8F, 90, 9D) or a
      // sign that no word runs on from (ƒ ‡ ˆ ‰ • – — ˜ ™) says Japanese;
      // an accented small letter before a letter says Western.
      static constexpr unsigned char kNoWordBefore[] = {0x81, 0x83, 0x87, 0x88, 0x89, 0x8D, 0x8F,
                                                        0x90, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9D};
      if (t >= 0x80 || std::find(std::begin(kNoWordBefore), std::end(kNoWordBefore), c) !=
                           std::end(kNoWordBefore))
        ++japanese;
      else if (c >= 0xE0)
        ++western;
      i += 2;
    }
  }
  bool Cp932() const { return !invalid && japanese > western; }
};

}  // namespace

bool DxfValuesLookCp932(const std::string_view* values, std::size_t count) {
  DxfCp932Tally tally;
  for (std::size_t i = 0; i < count; ++i) tally.Add(values[i]);
  return tally.Cp932();
}

bool DxfLooksCp932(std::string_view data, std::size_t from, int groupMode) {
  DxfCp932Tally tally;
  const std::size_t n = data.size();
  if (groupMode == 0) {
    // Codes and numbers are ASCII: every line with a non-ASCII byte is a
    // text value.
    std::size_t i = from;
    while (i < n && !tally.invalid) {
      if (static_cast<unsigned char>(data[i]) < 0x80) {
        ++i;
        continue;
      }
      std::size_t b = i;
      while (b > from && data[b - 1] != '\n' && data[b - 1] != '\r') --b;
      std::size_t e = i;
      while (e < n && data[e] != '\n' && data[e] != '\r') ++e;
      tally.Add(data.substr(b, e - b));
      i = e;
    }
    return tally.Cp932();
  }
  // Binary: walk the groups and look at the strings alone.
  std::size_t i = from;
  auto take = [&](std::size_t k) {
    if (n - i < k || i > n) return false;
    i += k;
    return true;
  };
  while (i < n && !tally.invalid) {
    int code = static_cast<unsigned char>(data[i]);
    if (groupMode == 1) {
      ++i;
      if (code == 255) {
        if (n - i < 2) break;
        code = static_cast<unsigned char>(data[i]) | static_cast<unsigned char>(data[i + 1]) << 8;
        i += 2;
      }
    } else {
      if (n - i < 2) break;
      code |= static_cast<unsigned char>(data[i + 1]) << 8;
      i += 2;
    }
    bool ok = true;
    switch (DxfBinaryKind(code)) {
      case DxfValueKind::None: ok = false; break;
      case DxfValueKind::String: {
        const std::size_t e = data.find('\0', i);
        if (e == std::string_view::npos) {
          ok = false;
          break;
        }
        tally.Add(data.substr(i, e - i));
        i = e + 1;
        break;
      }
      case DxfValueKind::Real: ok = take(8); break;
      case DxfValueKind::Int16: ok = take(2); break;
      case DxfValueKind::Int32: ok = take(4); break;
      case DxfValueKind::Int64: ok = take(8); break;
      case DxfValueKind::Byte: ok = take(1); break;
      case DxfValueKind::Chunk:
        ok = i < n && take(1 + static_cast<unsigned char>(data[i]));
        break;
    }
    if (!ok) break;
  }
  return tally.Cp932();
}

}  // namespace tv

// ---- the reader state ---------------------------------------------------------------------------

namespace tv {

DxfReadContext::DxfReadContext(CDrawDoc& d, DxfOptions& o, DxfLog& l)
    : doc(d), options(o), log(l) {}

namespace {

// One line of text at pos: ends at CR, LF or CR-LF.  false at the end of
// the data.
inline bool DxfNextLine(std::string_view data, std::size_t* pos, std::string_view* line) {
  std::size_t p = *pos;
  const std::size_t n = data.size();
  if (p >= n) return false;
  const char* base = data.data();
  const std::size_t end = DxfLineEnd(base, p, n);
  *line = std::string_view(base + p, end - p);
  p = end;
  if (p < n) {
    if (base[p] == '\r' && p + 1 < n && base[p + 1] == '\n') p += 2;
    else p += 1;
  }
  *pos = p;
  return true;
}

// The group code of a code line, as DxfParseInt reads it: the usual
// right-aligned code ("  0", " 10", "1001") directly, anything else
// through DxfParseInt.
long DxfGroupCode(std::string_view line) {
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (i < n && line[i] == ' ') ++i;
  const std::size_t first = i;
  long v = 0;
  while (i < n && i - first < 9 && line[i] >= '0' && line[i] <= '9') v = v * 10 + (line[i++] - '0');
  if (i == first || (i < n && line[i] >= '0' && line[i] <= '9')) return DxfParseInt(line);
  return v;
}

// A line as a value: at most kDxfValueMax bytes are kept.
inline std::string_view DxfKeptValue(std::string_view line) {
  return std::string_view(line.data(), std::min(line.size(), kDxfValueMax));
}

template <typename T>
bool ReadLe(std::string_view data, std::size_t* pos, T* out) {
  if (data.size() - *pos < sizeof(T) || *pos > data.size()) return false;
  std::memcpy(out, data.data() + *pos, sizeof(T));  // little-endian hosts
  *pos += sizeof(T);
  return true;
}

void NumberText(double v, std::string* out) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out->assign(buf, r.ptr);
}

void NumberText(long long v, std::string* out) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out->assign(buf, r.ptr);
}

}  // namespace

int DxfReadContext::DxfReadGroupToStoreWhole(int source) {
  if (source < 0 && groupMode == DXF_GROUPS_TEXT && !atEnd_ && pos < nextProgress_) {
    const char* base = data.data();
    const std::size_t n = data.size();
    std::size_t p = pos;
    std::string_view codeLine, valueLine;
    // The usual code line, blanks and up to nine digits, is read where it
    // stands; what it reads as is what DxfGroupCode makes of it.  Most
    // codes stand right-aligned in three columns ("  0", " 10", "330"):
    // those are told from their four bytes with the line end.
    std::size_t d = p, digits = p;
    long quick = 0;
    const auto digit = [](char c) { return static_cast<unsigned char>(c - '0') < 10; };
    if (n - p >= 4 && (base[p + 3] == '\n' || base[p + 3] == '\r') && digit(base[p + 2]) &&
        (base[p + 1] == ' ' ? base[p] == ' '
                            : digit(base[p + 1]) && (base[p] == ' ' || digit(base[p])))) {
      quick = base[p + 2] - '0';
      if (base[p + 1] != ' ') quick += 10 * (base[p + 1] - '0');
      if (base[p] != ' ') quick += 100 * (base[p] - '0');
      digits = p + 2;
      d = p + 3;
    } else {
      while (d < n && base[d] == ' ') ++d;
      digits = d;
      while (d < n && d - digits < 9 && base[d] >= '0' && base[d] <= '9')
        quick = quick * 10 + (base[d++] - '0');
    }
    if (d > digits && d < n && (base[d] == '\n' || base[d] == '\r') && d - p < kDxfValueMax) {
      std::size_t v = d + (base[d] == '\r' && d + 1 < n && base[d + 1] == '\n' ? 2 : 1);
      if (v < n) {
        const std::size_t end = DxfLineEnd(base, v, n);
        return TakeTextGroup(
            static_cast<int>(quick), DxfKeptValue(std::string_view(base + v, end - v)),
            end < n ? end + (base[end] == '\r' && end + 1 < n && base[end + 1] == '\n' ? 2 : 1) : end);
      }
    }
    if (DxfNextLine(data, &p, &codeLine) && DxfNextLine(data, &p, &valueLine)) {
      replaying_ = false;
      pos = p;
      sourceLine += 2;
      const long code = DxfGroupCode(DxfKeptValue(codeLine));
      if (code < 10) {
        value.assign(DxfKeptValue(valueLine));
        groupText_ = value;
      } else {
        groupText_ = DxfKeptValue(valueLine);
      }
      return static_cast<int>(code);
    }
  } else if (source >= 0 && source < static_cast<int>(blocks.size())) {
    const DxfBlock& b = blocks[static_cast<std::size_t>(source)];
    const std::size_t at = static_cast<std::size_t>(b.firstLine + blockReadPos);
    if (blockReadPos >= 0 && blockReadPos + 1 < b.lineCount && at + 1 < blockLines.size()) {
      replaying_ = true;
      blockReadPos += 2;
      const long code = DxfParseInt(blockLines[at]);
      if (code < 10) {
        value = blockLines[at + 1];
        groupText_ = value;
      } else {
        groupText_ = blockLines[at + 1];
      }
      return static_cast<int>(code);
    }
  }
  // The end of the input, a failure, progress due and binary groups go
  // the whole way.
  const int code = DxfReadGroup(source);
  groupText_ = value;
  return code;
}

int DxfReadContext::DxfReadGroup(int source) {
  if (source >= 0) {
    replaying_ = true;
    if (source >= static_cast<int>(blocks.size())) {
      value = "ENDSEC";
      return 0;
    }
    const DxfBlock& b = blocks[static_cast<std::size_t>(source)];
    if (blockReadPos < 0 || blockReadPos + 1 >= b.lineCount) {
      value = "ENDSEC";
      return 0;
    }
    const std::size_t at = static_cast<std::size_t>(b.firstLine + blockReadPos);
    if (at + 1 >= blockLines.size()) {
      value = "ENDSEC";
      return 0;
    }
    blockReadPos += 2;
    value = blockLines[at + 1];
    return static_cast<int>(DxfParseInt(blockLines[at]));
  }
  replaying_ = false;
  if (pos >= nextProgress_) Progress();
  if (atEnd_) {
    value = "EOF";
    return 0;
  }
  const auto fail = [this]() {
    WriteLogMessage(1);
    if (groupMode == DXF_GROUPS_TEXT) error = 1;
    atEnd_ = true;
    value = "EOF";
    return 0;
  };
  if (groupMode == DXF_GROUPS_TEXT) {
    std::string_view line;
    if (!DxfNextLine(data, &pos, &line)) return fail();
    const long code = DxfGroupCode(DxfKeptValue(line));
    if (!DxfNextLine(data, &pos, &line)) return fail();
    value.assign(DxfKeptValue(line));
    sourceLine += 2;
    return static_cast<int>(code);
  }
  int code = 0;
  if (groupMode == DXF_GROUPS_BINARY1) {
    std::uint8_t c8 = 0;
    if (!ReadLe(data, &pos, &c8)) return fail();
    code = c8;
    if (c8 == 255) {
      // Codes above 254 follow the escape byte as a 16-bit number.
      std::uint16_t c16 = 0;
      if (!ReadLe(data, &pos, &c16)) return fail();
      code = c16;
    }
  } else {
    std::uint16_t c16 = 0;
    if (!ReadLe(data, &pos, &c16)) return fail();
    code = c16;
  }
  switch (DxfBinaryKind(code)) {
    case DxfValueKind::None:
      return fail();
    case DxfValueKind::String: {
      const std::size_t n = data.size();
      if (pos >= n) return fail();
      const void* nul = std::memchr(data.data() + pos, 0, n - pos);
      if (!nul) return fail();
      const std::size_t len = static_cast<std::size_t>(static_cast<const char*>(nul) -
                                                       (data.data() + pos));
      value.assign(data.data() + pos, len < kDxfValueMax ? len : kDxfValueMax);
      pos += len + 1;
      break;
    }
    case DxfValueKind::Real: {
      double v = 0.0;
      if (!ReadLe(data, &pos, &v)) return fail();
      if (!std::isfinite(v)) v = 0.0;
      binaryReal = v;
      NumberText(v, &value);
      break;
    }
    case DxfValueKind::Int16: {
      std::int16_t v = 0;
      if (!ReadLe(data, &pos, &v)) return fail();
      if (code >= 60 && code <= 99) binaryInt = v;
      NumberText(static_cast<long long>(v), &value);
      break;
    }
    case DxfValueKind::Int32: {
      std::int32_t v = 0;
      if (!ReadLe(data, &pos, &v)) return fail();
      if (code >= 60 && code <= 99) binaryInt = v;
      NumberText(static_cast<long long>(v), &value);
      break;
    }
    case DxfValueKind::Int64: {
      std::int64_t v = 0;
      if (!ReadLe(data, &pos, &v)) return fail();
      NumberText(static_cast<long long>(v), &value);
      break;
    }
    case DxfValueKind::Byte: {
      std::uint8_t v = 0;
      if (!ReadLe(data, &pos, &v)) return fail();
      NumberText(static_cast<long long>(v), &value);
      break;
    }
    case DxfValueKind::Chunk: {
      std::uint8_t len = 0;
      if (!ReadLe(data, &pos, &len)) return fail();
      if (data.size() - pos < len) return fail();
      static constexpr char kHex[] = "0123456789ABCDEF";
      value.clear();
      for (std::size_t i = 0; i < len; ++i) {
        const auto b = static_cast<unsigned char>(data[pos + i]);
        value.push_back(kHex[b >> 4]);
        value.push_back(kHex[b & 15]);
      }
      pos += len;
      break;
    }
  }
  return code;
}

void DxfReadContext::Progress() {
  const std::size_t tenth = data.size() / 10 + 1;
  while (pos >= nextProgress_ && progressStep_ < 10) {
    nextProgress_ += tenth;
    ++progressStep_;
  }
  if (pos >= nextProgress_) nextProgress_ = static_cast<std::size_t>(-1);
  if (statusDoc) statusDoc->StatusProgress(std::string(), progressStep_);
}

void DxfReadContext::ShowCaption(const std::string& caption) {
  if (statusDoc) statusDoc->StatusProgress(caption, progressStep_ > 0 ? progressStep_ : 1);
}

void DxfReadContext::ClearGroups() {
  strings.clear();
  numbers.clear();
  extrusion[0] = extrusion[1] = 0.0;
  extrusion[2] = 1.0;
}

bool DxfReadContext::Extruded() const {
  return extrusion[0] != 0.0 || extrusion[1] != 0.0 || extrusion[2] != 1.0;
}

bool DxfReadContext::ExtrudedDown() const {
  return std::fabs(extrusion[0]) < 1.0 / 64 && std::fabs(extrusion[1]) < 1.0 / 64 &&
         extrusion[2] < 0;
}

void DxfReadContext::FlipDownwardExtrusion(int kw) {
  // The arbitrary-axis rule: a normal within 1/64 of the z axis has its
  // plane's x axis along (world y) x normal, which for (0, 0, -1) is -x.
  if (!(std::fabs(extrusion[0]) < 1.0 / 64 && std::fabs(extrusion[1]) < 1.0 / 64 &&
        extrusion[2] < 0))
    return;
  if (kw != DXF_KW_CIRCLE && kw != DXF_KW_ARC && kw != DXF_KW_LWPOLYLINE) return;
  double start = 0, end = 0;
  const bool angles = kw == DXF_KW_ARC && RealOf(50, &start) && RealOf(51, &end);
  for (DxfNumberGroup& g : numbers) {
    if (g.code == 10) g.real = -g.real;
    // A mirrored run turns the other way: bulges change sign, and the arc
    // from a to b becomes the one from 180 - b to 180 - a.
    if (g.code == 42) g.real = -g.real;
    if (angles && g.code == 50) g.real = 180.0 - end;
    if (angles && g.code == 51) g.real = 180.0 - start;
  }
  extrusion[0] = extrusion[1] = 0.0;
  extrusion[2] = 1.0;
}

void DxfReadContext::StoreGroup(int code) { StoreGroupText(code, value); }

void DxfReadContext::StoreGroupText(int code, std::string_view text) {
  if (code == 210 || code == 220 || code == 230) {
    const double v = groupMode != DXF_GROUPS_TEXT && !replaying_ ? binaryReal : DxfParseReal(text);
    if (std::isfinite(v)) extrusion[(code - 210) / 10] = v;
    return;
  }
  if (code >= 100 || code < 0) return;
  if (code >= 10) {
    DxfNumberGroup g;
    g.code = code;
    if (groupMode != DXF_GROUPS_TEXT && !replaying_) {
      if (code <= 59) {
        g.real = binaryReal;
        g.integer = std::fabs(g.real) < 2147483647.0 ? static_cast<long>(g.real) : 0;
      } else {
        g.integer = binaryInt;
        g.real = static_cast<double>(g.integer);
      }
    } else {
      if (code <= 59) {
        DxfParseRealInt(text, &g.real, &g.integer);
      } else {
        g.integer = DxfParseInt(text);
        g.real = static_cast<double>(g.integer);
      }
    }
    numbers.push_back(g);
    return;
  }
  for (const DxfStringGroup& s : strings) {
    if (s.code == code) {
      WriteLogMessage(3);
      break;
    }
  }
  DxfStringGroup& g = strings.emplace_back();
  g.code = code;
  // Plain ASCII without an escape (names, handles) is kept as it is, as
  // DxfValueToCp932 keeps it.
  bool plain = true;
  for (char c : text) plain = plain && static_cast<unsigned char>(c) < 0x80 && c != '\\';
  if (replaying_ || plain) g.text.append(text.data(), text.size());  // to the new, empty text
  else g.text = DxfValueToCp932(text, encoding);
}

const std::string* DxfReadContext::TextOf(int c) const {
  for (const DxfStringGroup& s : strings)
    if (s.code == c) return &s.text;
  return nullptr;
}

bool DxfReadContext::RealOf(int c, double* out) const {
  for (const DxfNumberGroup& g : numbers) {
    if (g.code == c) {
      if (out) *out = g.real;
      return true;
    }
  }
  return false;
}

bool DxfReadContext::IntOf(int c, long* out) const {
  for (const DxfNumberGroup& g : numbers) {
    if (g.code == c) {
      if (out) *out = g.integer;
      return true;
    }
  }
  return false;
}

int DxfReadContext::NextOf(int c, int from) const {
  if (from < 0) from = 0;
  for (std::size_t i = static_cast<std::size_t>(from); i < numbers.size(); ++i)
    if (numbers[i].code == c) return static_cast<int>(i);
  return -1;
}

bool DxfReadContext::PointOf(int n, tagBPOINT* out) const {
  double x = 0.0, y = 0.0;
  if (!RealOf(10 + n, &x) || !RealOf(20 + n, &y)) return false;
  if (out) *out = {x, y};
  return true;
}

int DxfReadContext::MapLayer(std::string_view name) {
  for (int i = kDxfLayerMapSize - 1; i >= 0; --i) {
    DxfLayerName& e = options.layerMap[static_cast<std::size_t>(i)];
    if (e.name == name) {
      e.defined = true;
      return i;
    }
  }
  if (!options.autoLayer) return -1;
  for (int i = 0; i < kDxfLayerMapSize; ++i) {
    DxfLayerName& e = options.layerMap[static_cast<std::size_t>(i)];
    if (e.defined || !(e.name.empty() || e.name == "0")) continue;
    e.name = std::string(name);
    e.defined = true;
    if (options.setLayer && i < DOC_LAYERS) doc.m_Layers[i].SetName(e.name.c_str(), true);
    return i;
  }
  return -1;
}

bool DxfEqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

int DxfReadContext::MapLineType(std::string_view name) const {
  for (int n = 0; n < kDxfLineTypeLists; ++n) {
    std::string_view list = options.lineNames[static_cast<std::size_t>(n)];
    while (!list.empty()) {
      const std::size_t comma = list.find(',');
      std::string_view item = list.substr(0, comma);
      while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
      while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
      if (!item.empty() && DxfEqualNoCase(item, name)) return n;
      if (comma == std::string_view::npos) break;
      list.remove_prefix(comma + 1);
    }
  }
  for (const DxfUndefinedLineType& u : options.undefinedLineTypes)
    if (u.name == name) return u.lineType;
  return -1;
}

void DxfReadContext::NoteUndefinedLayer(std::string_view name) {
  for (const std::string& s : options.undefinedLayers)
    if (s == name) return;
  options.undefinedLayers.emplace_back(name);
}

void DxfReadContext::NoteKindLeftOut(std::string_view name) {
  // The name as the file spells it when it is plain and short; the list
  // stays short whatever the file holds.
  constexpr std::size_t kMaxKinds = 16, kMaxName = 32;
  std::string kind;
  for (char c : name)
    if (c > ' ' && c < 0x7F) kind += c;
  if (kind.empty() || kind.size() > kMaxName || kind.size() != name.size()) kind = "?";
  for (auto& [n, count] : kindsLeftOut)
    if (n == kind) {
      ++count;
      return;
    }
  if (kindsLeftOut.size() >= kMaxKinds) {
    kind = "?";
    for (auto& [n, count] : kindsLeftOut)
      if (n == kind) {
        ++count;
        return;
      }
  }
  kindsLeftOut.emplace_back(std::move(kind), 1);
}

void DxfReadContext::WriteLogMessage(int n) { log.WriteLogMessage(n, sourceLine); }

void DxfReadContext::WriteLogLine(std::string_view text) { log.WriteLogLine(text); }

int DxfReadContext::SkipToKnown(int (*kwFn)(std::string_view)) {
  while (error == 0) {
    const int code = DxfReadGroup(kDxfFromFile);
    if (code != 0) continue;
    const int kw = kwFn(value);
    if (kw != DXF_KW_OTHER) return kw;
  }
  return DXF_KW_EOF;
}

}  // namespace tv
