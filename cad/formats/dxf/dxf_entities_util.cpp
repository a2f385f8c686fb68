/*
 * Stateless helpers for the DXF entity readers: they map colours, turn DXF text into plain CP932
 * text, measure it, build comparison keys for text formats, and do the geometry of bulges, splines
 * and construction lines. The text functions step through whole characters by way of CharLen, so
 * the second byte of a double-byte character is never read as a backslash, brace or blank. For
 * MTEXT the order is DxfStripMtext, then DxfReplaceSpecialCodes, then DxfCountChars on the result.
 * The bulge and line functions return false for degenerate input and then leave their output
 * untouched.
 */
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "cad/formats/dxf/dxf_entities.h"
#include "platform/mbcs.h"

namespace tv {

namespace {

// The cast keeps a byte such as 0x83 from turning negative where char is signed.
bool Lead(char c) { return cw::IsDBCSLeadByte(static_cast<unsigned char>(c)); }

// Length of the character at s[i]: 2 for a whole double-byte character.
std::size_t CharLen(std::string_view s, std::size_t i) {
  // A lead byte at the very end counts as one byte, so callers never step past the text.
  return Lead(s[i]) && i + 1 < s.size() ? 2 : 1;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsNoCase(std::string_view s, std::size_t i, std::string_view what) {
  if (i + what.size() > s.size()) return false;
  for (std::size_t k = 0; k < what.size(); ++k)
    if (Lower(s[i + k]) != Lower(what[k])) return false;
  return true;
}

}  // namespace

// Maps a colour index of 0 to 255 to the program's own number; anything outside gives 0.
int DxfColorToOwn(int n) {
  static constexpr std::array<int, 10> kLow = {0, 4, 1, 2, 7, 6, 5, 3, 10, 0};
  static constexpr std::array<int, 6> kGrey = {88, 71, 10, 0, 0, 3};
  if (n < 0 || n > 255) return 0;
  if (n <= 9) return kLow[static_cast<std::size_t>(n)];
  if (n >= 250) return kGrey[static_cast<std::size_t>(n - 250)];
  const int d = n / 10;
  // From 10 to 249 the tens choose the colour group and the last digit one of its two variants: 36
  // has d = 3 and digit 6, giving 18, while 30 gives 19.
  const bool second = n % 10 >= 4;
  if (d <= 2) return second ? 11 : 4;
  if (d == 3) return second ? 18 : 19;
  if (d <= 6) return second ? 8 : 1;
  if (d <= 11) return second ? 9 : 2;
  if (d <= 14) return second ? 14 : 7;
  if (d <= 19) return second ? 13 : 6;
  return second ? 12 : 5;
}

std::string DxfReplaceSpecialCodes(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    // Needs a third character, so a trailing %% stays as it is. Codes not handled below are copied
    // unchanged as well.
    if (s[i] == '%' && i + 2 < s.size() && s[i + 1] == '%') {
      const char c = Lower(s[i + 2]);
      if (c == '%') {
        out += '%';
        i += 3;
        continue;
      }
      if (c == 'c') {
        out += "\x83\xD3";
        i += 3;
        continue;
      }
      if (c == 'd') {
        out += '\xDF';
        i += 3;
        continue;
      }
      if (c == 'p') {
        out += "\x81\x7D";
        i += 3;
        continue;
      }
    }
    if (s[i] == '\\') {
      if (StartsNoCase(s, i, "\\U+2205")) {
        out += "\x83\xD3";
        i += 7;
        continue;
      }
      if (StartsNoCase(s, i, "\\U+00B0")) {
        out += '\xDF';
        i += 7;
        continue;
      }
      if (StartsNoCase(s, i, "\\U+00B1")) {
        out += "\x81\x7D";
        i += 7;
        continue;
      }
    }
    const std::size_t n = CharLen(s, i);
    out.append(s.substr(i, n));
    i += n;
  }
  return out;
}

// Remembers the end of the last character that is not a blank and cuts there; a text of blanks
// only comes back empty.
std::string DxfTrimTrailingBlanks(std::string_view s) {
  // Walk forwards so that a trail byte 0x40 is never taken for a blank.
  std::size_t keep = 0, i = 0;
  while (i < s.size()) {
    const std::size_t n = CharLen(s, i);
    const bool blank = (n == 1 && s[i] == ' ') ||
                       (n == 2 && static_cast<unsigned char>(s[i]) == 0x81 &&
                        static_cast<unsigned char>(s[i + 1]) == 0x40);
    i += n;
    if (!blank) keep = i;
  }
  return std::string(s.substr(0, keep));
}

// Counts single-byte characters into n1 and double-byte ones into n2; either pointer may be null.
void DxfCountChars(std::string_view s, int* n1, int* n2) {
  int a = 0, b = 0;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = CharLen(s, i);
    (n == 2 ? b : a) += 1;
    i += n;
  }
  if (n1) *n1 = a;
  if (n2) *n2 = b;
}

std::string DxfStripMtext(std::string_view s, int* lineBreaks) {
  std::string out;
  out.reserve(s.size());
  int breaks = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    // Tested before anything else, because a second byte may have the value of a backslash or a
    // brace.
    if (Lead(c) && i + 1 < s.size()) {
      out.append(s.substr(i, 2));
      i += 2;
      continue;
    }
    if (c == '{' || c == '}') {
      ++i;
      continue;
    }
    if (c != '\\' || i + 1 >= s.size()) {
      out += c;
      ++i;
      continue;
    }
    const char k = s[i + 1];
    switch (k) {
      case 'A': case 'C': case 'F': case 'H': case 'Q': case 'T': case 'W': case 'f': {
        // These codes carry an argument up to a semicolon: \H2.5;AB leaves AB. Without a semicolon
        // only the two characters of the code are dropped, so the rest of the text survives.
        const std::size_t semi = s.find(';', i + 2);
        i = semi == std::string_view::npos ? i + 2 : semi + 1;
        break;
      }
      case 'L': case 'O': case 'l': case 'o': case '~':
        i += 2;
        break;
      case '{': case '}':
        out += k;
        i += 2;
        break;
      case 'P':
        out += "\r\n";
        ++breaks;
        i += 2;
        break;
      default:
        // Any other escape stays as written, both characters (the second
        // one whole when it is double-byte).
        out += c;
        ++i;
        {
          const std::size_t n = CharLen(s, i);
          out.append(s.substr(i, n));
          i += n;
        }
        break;
    }
  }
  // A lone break at the very end adds no second line: ABC\P becomes ABC with no breaks, while
  // A\PB\P keeps both. Mtext() derives the line spacing from this count.
  if (breaks == 1 && out.size() >= 2 && out.compare(out.size() - 2, 2, "\r\n") == 0) {
    out.resize(out.size() - 2);
    breaks = 0;
  }
  if (lineBreaks) *lineBreaks = breaks;
  return out;
}

bool DxfBulgeArc(const tagBPOINT& p1, const tagBPOINT& p2, double bulge, tagBCIRC* arc) {
  if (!std::isfinite(bulge)) return false;
  // The bulge is the tangent of a quarter of the included angle: bulge 1 gives 4 * 45 = 180
  // degrees.
  const double included = 4.0 * std::atan(bulge) * GEO_DEG_PER_RAD;
  // Nearly straight segments are refused, which also keeps the sine and tangent below away from
  // zero.
  if (std::fabs(included) < 0.001) return false;
  // A clockwise arc from p1 to p2 is the counter-clockwise one from p2 to p1.
  const tagBPOINT a = bulge > 0 ? p1 : p2;
  const tagBPOINT b = bulge > 0 ? p2 : p1;
  const double theta = std::fabs(included) / GEO_DEG_PER_RAD;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double chord = std::hypot(dx, dy);
  // Written as a negation so that a NaN chord fails too, along with coinciding points.
  if (!(chord > 0) || !std::isfinite(chord)) return false;
  const double half = theta / 2;
  const double r = chord / 2 / std::sin(half);
  // The centre lies left of a->b at h along the normal (right when the arc
  // is larger than a half circle).
  const double h = chord / 2 / std::tan(half);
  const double cx = (a.x + b.x) / 2 - dy / chord * h;
  const double cy = (a.y + b.y) / 2 + dx / chord * h;
  if (!std::isfinite(r) || !std::isfinite(cx) || !std::isfinite(cy)) return false;
  arc->cx = cx;
  arc->cy = cy;
  arc->r = std::fabs(r);
  arc->start = GeoNormalizeAngle(std::atan2(a.y - cy, a.x - cx) * GEO_DEG_PER_RAD);
  arc->sweep = std::fabs(included);
  return true;
}

std::vector<tagBPOINT> DxfThinSplinePoints(const std::vector<tagBPOINT>& pts, bool closed) {
  const std::size_t n = pts.size();
  std::vector<bool> drop(n, false);
  bool xRun = false, yRun = false;
  // Starting at 2 and dropping only i - 1 means the first and last points always survive this
  // loop.
  for (std::size_t i = 2; i < n; ++i) {
    const tagBPOINT& p = pts[i];
    const tagBPOINT& q = pts[i - 1];
    if (!(std::hypot(p.x - q.x, p.y - q.y) < 1.0)) continue;
    if (std::fabs(p.x - q.x) < 0.001) {
      // Only the step that opens a run drops a point: of (0,0), (5,0), (5,0.5), (5,0.9) just (5,0)
      // goes. A short slanted step ends both runs; a step of 1.0 or more leaves the flags alone.
      if (!xRun) drop[i - 1] = true;
      xRun = true;
    } else if (std::fabs(p.y - q.y) < 0.001) {
      if (!yRun) drop[i - 1] = true;
      yRun = true;
    } else {
      xRun = yRun = false;
    }
  }
  std::vector<tagBPOINT> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    if (!drop[i]) out.push_back(pts[i]);
  // A closed curve must not repeat its starting point at the end.
  if (closed && out.size() >= 2 && std::fabs(out.back().x - out.front().x) < 0.001 &&
      std::fabs(out.back().y - out.front().y) < 0.001)
    out.pop_back();
  return out;
}

double DxfTextFitGap(std::string_view text, double room, double width, bool inAscii) {
  int n1 = 0, n2 = 0;
  DxfCountChars(text, &n1, &n2);
  const int n = n1 + n2;
  if (n == 0) return 0;
  const double used = (inAscii && n2 == 0) ? width * n : width * 0.5 * n1 + width * n2;
  // The gap is shared over all characters, the last included, and is negative when the text is too
  // long. Width 4 with two single-byte and three double-byte characters uses 16, so room 26 gives
  // 2.
  return (room - used) / n;
}

namespace {

// One number of a text format key, "%.1f" of v, at p (room for 64
// characters); returns the end.  A value below 4e8 that is not within a
// hair of a tie is rounded as an integer of tenths (the product with 10 is
// then within 5e-7 of the exact one, so it rounds the same way), which
// gives the digits of the correctly rounded form; the rest go through
// std::to_chars.  A value too long for 64 characters writes nothing.
char* DxfPutFormatKeyNumber(char* p, double v) {
  if (!std::isfinite(v)) v = 0;
  const double scaled = std::fabs(v) * 10;
  if (scaled < 4e9) {
    const double whole = std::floor(scaled);
    const double frac = scaled - whole;
    if (std::fabs(frac - 0.5) > 1e-6) {
      // For 2.36 the scaled value is 23.6, so q becomes 24 and prints as 2.4.
      const auto q = static_cast<std::uint64_t>(whole) + (frac > 0.5 ? 1 : 0);
      // The sign comes from the sign bit, so -0.04 prints as -0.0 and differs from 0.0, as it does
      // with std::to_chars.
      if (std::signbit(v)) *p++ = '-';
      p = std::to_chars(p, p + 24, q / 10).ptr;
      *p++ = '.';
      *p++ = static_cast<char>('0' + q % 10);
      return p;
    }
  }
  const auto r = std::to_chars(p, p + 64, v, std::chars_format::fixed, 1);
  return r.ec == std::errc() ? r.ptr : p;
}

}  // namespace

std::string DxfTextFormatKey(double height, double width, double spacing) {
  char buf[3 * 64 + 2];
  char* p = DxfPutFormatKeyNumber(buf, height);
  *p++ = ' ';
  p = DxfPutFormatKeyNumber(p, width);
  *p++ = ' ';
  p = DxfPutFormatKeyNumber(p, spacing);
  return std::string(buf, p);
}

// Points on the line are pt + t * direction, with the angle in degrees, and the range of t inside
// the rectangle is narrowed one axis at a time. lo must be the lower corner in both axes.
bool DxfLineAcrossRect(const tagBPOINT& lo, const tagBPOINT& hi, const tagBPOINT& pt, double angle,
                       bool ray, tagBLINE* out) {
  const double rad = angle / GEO_DEG_PER_RAD;
  const double dx = std::cos(rad), dy = std::sin(rad);
  // Parameter range of the line inside the rectangle (slab clipping).
  double t0 = -INFINITY, t1 = INFINITY;
  auto slab = [&](double p, double d, double a, double b) {
    // A line parallel to this pair of sides puts no limit on t; it is either between them or
    // misses. This also avoids dividing by almost zero.
    if (std::fabs(d) < 1e-12) return p >= a && p <= b;
    double u = (a - p) / d, v = (b - p) / d;
    if (u > v) std::swap(u, v);
    t0 = std::max(t0, u);
    t1 = std::min(t1, v);
    return true;
  };
  if (!slab(pt.x, dx, lo.x, hi.x) || !slab(pt.y, dy, lo.y, hi.y)) return false;
  // Limits the range to points ahead of the start, so a rectangle lying wholly behind a ray fails
  // the next test.
  if (ray) t0 = std::max(t0, 0.0);
  // Rejects a miss and a line that only touches a corner, where t0 equals t1.
  if (!(t0 < t1) || !std::isfinite(t0) || !std::isfinite(t1)) return false;
  // A ray that starts outside the rectangle is still drawn from pt itself, not from where it
  // enters.
  if (ray) t0 = 0.0;
  out->p1 = {pt.x + dx * t0, pt.y + dy * t0};
  out->p2 = {pt.x + dx * t1, pt.y + dy * t1};
  return true;
}

}  // namespace tv
