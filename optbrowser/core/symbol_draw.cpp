// The three symbol drawers, the symbol text and the position helpers.

#include "optbrowser/core/symbol_draw.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <system_error>
#include <vector>

#include "cad/parts/fit_option_data.h"
#include "common/geometry/geo_intersect.h"
#include "common/geometry/geo_measure.h"
#include "platform/mbcs.h"

namespace orvix {

namespace {

// Draws the preview of one option symbol from its CP932 lines. DrawSymbolInCell binds a context to
// a device cell and DrawSymbol picks the plan, elevation or line drawer by file kind. Each drawer
// takes a scale from the last line, calls Fit before it draws, and reads data lines through a
// DataLine whose coordinates carry over from line to line. Texts pass through LayoutSymbolText and
// TextBox and leave DrawSymbolText as glyph runs. PrepareSymbolContext initialises the context
// separately.
constexpr double kDeg = 57.29577951471995;
// "ＭＳ ゴシック" and its vertical form, as CP932 bytes.
constexpr char kFixedFace[] = "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e";
// The leading '@' is the Windows convention for a face whose glyphs are turned for vertical
// writing.
constexpr char kVerticalFace[] = "@\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e";
// Full-width and half-width middle dots.
constexpr unsigned char kDotLead = 0x81, kDotTrail = 0x45;
constexpr unsigned char kHalfDot = 0xA5;

// The leading integer of a line, or fallback when it has none.
int LeadingInt(std::string_view line, int fallback) {
  int v = 0;
  return tv::FitLeadingInt(line, &v) ? v : fallback;
}

bool IsBlankByte(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view TrimLeft(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsBlankByte(s[i])) ++i;
  return s.substr(i);
}

std::string_view TrimLineEnd(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

bool StartsWithS(std::string_view line) {
  line = TrimLeft(line);
  return !line.empty() && (line[0] == 'S' || line[0] == 's');
}

// True when the reading of line stopped after n fields at a real that
// does not fit a double ("nan", "inf", "1e999"): such a line is skipped.
bool StoppedAtNonFinite(std::string_view line, int n, std::size_t fields) {
  // n is the number of fields read. A complete line cannot have stopped early, so only a smaller
  // count is looked into.
  if (n < 0 || static_cast<std::size_t>(n) >= fields) return false;
  std::string_view rest = line;
  // Steps over the n blank-separated fields already read, then tests the one where reading
  // stopped.
  for (int k = 0;; ++k) {
    rest = TrimLeft(rest);
    std::size_t e = 0;
    while (e < rest.size() && !IsBlankByte(rest[e])) ++e;
    if (k < n) {
      rest.remove_prefix(e);
      continue;
    }
    std::string_view tok = rest.substr(0, e);
    // std::from_chars accepts no plus sign, so the sign is removed; it has no bearing on whether
    // the number is finite.
    if (!tok.empty() && (tok[0] == '+' || tok[0] == '-')) tok.remove_prefix(1);
    if (tok.empty()) return false;
    double v = 0;
    const auto res =
        std::from_chars(tok.data(), tok.data() + tok.size(), v, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) return true;
    return res.ec == std::errc{} && res.ptr != tok.data() && !std::isfinite(v);
  }
}

// One data line read by the shared layout of its kind.  Fields a line lacks
// keep what the line before left; a skipped line leaves the record as it was.
struct DataLine {
  tv::FitDataLine d;
  bool Read(std::string_view line, int kind) {
    // The reader may have stored some fields before it stopped, so the whole record is copied
    // first and put back when the line is skipped.
    const tv::FitDataLine keep = d;
    const int n = tv::FitReadDataLine(line, kind, &d);
    if (!StoppedAtNonFinite(line, n, tv::FitDataLayout(kind).size())) return true;
    d = keep;
    return false;
  }
};

// Fields of a short format ("dff"): false when a number is not finite.
bool ReadShort(std::string_view line, std::string_view format, tv::FitFields* out) {
  *out = tv::FitParseFields(line, format);
  return !StoppedAtNonFinite(line, out->n, format.size());
}

// Limits the value so that the callers' conversion to int stays defined.
double TruncToInt(double v) { return std::clamp(std::trunc(v), -2147483647.0, 2147483647.0); }

// Colour number of a line: 0 and numbers outside 0..15 draw in colour 2.
int ColourNumber(long long k) { return k <= 0 || k > 15 ? 2 : static_cast<int>(k); }

// Renderer line type of a field value, -1 for a line that is not drawn.
int RendererLineType(long long t, bool kind4) {
  // Types 1-8 map to 0-7 and 0 also maps to 0. Type 9 is drawn as renderer type 1 for file kind 4
  // only.
  if (t == 0) return 0;
  if (t >= 1 && t <= 8) return static_cast<int>(t) - 1;
  if (kind4 && t == 9) return 1;
  return -1;
}

double SymbolScale(int endCode) {
  if (endCode < 990 || endCode > 999) return 1.0;
  // End codes 990-999 give a tenth to full size: 990 is 0.1, 994 is 0.5 and 999 is 1.0.
  return (endCode - 989) * 0.1;
}

tagBPOINT PointOnCircle(const tagBPOINT& c, double r, double degrees) {
  return {c.x + r * std::cos(degrees / kDeg), c.y + r * std::sin(degrees / kDeg)};
}

// Device vector of a world vector.
void DeviceVector(const lm::PreviewContext& pc, double wx, double wy, double* dx, double* dy) {
  *dx = wx * pc.ScaleX();
  *dy = -wy * pc.ScaleY();
}

// Alignment bytes from a text code's hundreds.
int HAlignByte(int t) {
  // The remainder of the hundreds picks the horizontal anchor and VAlignByte uses their quotient.
  // For 405, 4 % 3 = 1 gives 6 (middle of the run) and 405 / 300 = 1 gives 24 (half the
  // thickness).
  switch ((t / 100) % 3) {
    case 1:
      return 6;
    case 2:
      return 2;
    default:
      return 0;
  }
}
int VAlignByte(int t) {
  switch (t / 300) {
    case 1:
      return 24;
    case 2:
      return 0;
    default:
      return 8;
  }
}

}  // namespace

// ---- helpers ----------------------------------------------------------------------------------

int OptSplitPositionCode(int code, int* flag) {
  // The ten-thousands are the flag, and the thousands digit is discarded: 12003 gives flag 1 and
  // position 3.
  if (flag) *flag = code / 10000;
  int r = code % 10000;
  if (r >= 1000) r %= 1000;
  return r;
}

double OptPlanPositionX(int P, int k, double w, double x) {
  // Position 1 is the origin itself, and fewer than two positions would divide by zero below.
  if (k == 1 || P < 2) return x;
  if (k == P) return x + w;
  // P positions divide the width w into P - 1 equal steps. With P = 4, w = 600 and x = 10,
  // position 2 lies at 10 + 200 = 210 and position 4 at 610.
  return x + w / (static_cast<double>(P) - 1) * (static_cast<double>(k) - 1);
}

// Any flag other than 1 adds T, so callers test for flag 0 before calling.
double OptDepthOffset(int flag, double T, double y) { return flag == 1 ? y - T : y + T; }

double OptElevationX(int P, int k, double B, double x, double m) {
  // m scales only the offset x; the division of B stays as it is.
  return OptPlanPositionX(P, k, B, x * m);
}

// Reads v as thousands that count units U plus a rest in plain length: 3050 is 3 * U + 50. A rest
// above 500 counts back from the next unit: 2950 becomes 3 * U - 49.
double OptElevationY(int v, double U, double m) {
  // A multiplier other than 1 applies only below one thousand, where the whole value is treated as
  // a length: 700 with m = 2 is 1400.
  if (v / 1000 == 0 && m != 1.0) return v * m;
  int q = v / 1000, r = v % 1000;
  if (r > 500) {
    q += 1;
    r -= 999;
  }
  return q * U + r;
}

// Both components change sign together, which turns the offset by half a circle. An rx of 0 leaves
// it alone.
void OptFlipOffset(double rx, double x, double* dx, double* dy) {
  if ((rx > 0 && x > 0) || (rx < 0 && x >= 0)) {
    *dx = -*dx;
    *dy = -*dy;
  }
}

void OptScalePoint(tagBPOINT* point, const tagBPOINT& origin, double s) {
  // The point is scaled before the origin is added, so the origin itself is not affected by s.
  point->x = point->x * s + origin.x;
  point->y = point->y * s + origin.y;
}

std::array<ColorRef, 16> SymbolDefaultColours() {
  auto rgb = [](unsigned r, unsigned g, unsigned b) -> ColorRef {
    // Red sits in the low byte, the same 0x00BBGGRR layout as the profile's background colour.
    return r | (g << 8) | (b << 16);
  };
  return {rgb(192, 192, 192), rgb(0, 255, 255), rgb(255, 255, 255), rgb(0, 255, 0),
          rgb(255, 255, 0),   rgb(255, 0, 255), rgb(0, 0, 255),     rgb(255, 0, 0),
          rgb(128, 128, 0),   rgb(0, 128, 0),   rgb(128, 128, 128), rgb(128, 0, 0),
          rgb(128, 0, 128),   rgb(0, 0, 128),   rgb(0, 128, 128),   rgb(0, 0, 0)};
}

std::array<ColorRef, 16> SymbolColoursFor(ColorRef background) {
  std::array<ColorRef, 16> c = SymbolDefaultColours();
  background &= 0xFFFFFFu;
  // A pen equal to the background would not show, so that entry is inverted. On black, entry 15
  // becomes white.
  for (ColorRef& e : c)
    if (e == background) e ^= 0xFFFFFFu;
  return c;
}

// ---- text measures -------------------------------------------------------------------------

void TextRunSize(const SymbolTextSize& size, std::string_view text, double* length,
                 double* thickness) {
  long long single = 0, wide = 0;
  for (std::size_t p = 0; p < text.size();) {
    // A carriage return ends the measured text.
    if (text[p] == '\r') break;
    const std::size_t n = cw::MbCharLength(text, p);
    if (n == 2) ++wide;
    else ++single;
    // Moves on by at least one byte, so a character length of 0 cannot stall the loop.
    p += n ? n : 1;
  }
  const double h = size.height, w = size.width;
  const double count = static_cast<double>(single + wide);
  double len = 0;
  // In a vertical run every character takes the full height, wide or not, and the spacing lies
  // between characters.
  if (size.direction == 3) {
    len = count > 0 ? count * h + (count - 1) * size.spacing : 0;
    if (thickness) *thickness = wide > 0 ? w : w / 2;
  } else {
    // Half-width characters take half the width. Two of them and a wide one with w = 100 and
    // spacing 10 measure 100 + 100 + 2 * 10 = 220.
    len = single * w / 2 + wide * w;
    if (size.spacing != 0 && count > 0) len += size.spacing * (count - 1);
    if (thickness) *thickness = h;
  }
  if (length) *length = len;
}

// Gives the corners in the order lower start, lower end, upper end, upper start, and the first
// again to close the outline. DrawSymbolText uses box[0] as the origin of its glyphs.
void TextBox(const SymbolText& text, const SymbolTextSize& size, tagBPOINT box[5]) {
  double len = 0, thick = 0;
  TextRunSize(size, text.text, &len, &thick);
  const double ux = std::cos(text.angle / kDeg), uy = std::sin(text.angle / kDeg);
  const double nx = -uy, ny = ux;  // to the left of the direction
  tagBPOINT start = text.anchor;
  // The anchor is the end of the run for 2, its middle for 6 and its start otherwise, so the start
  // is found by going back along the direction.
  if (text.hAlign == 2) {
    start = {start.x - ux * len, start.y - uy * len};
  } else if (text.hAlign == 6) {
    start = {start.x - ux * len / 2, start.y - uy * len / 2};
  }
  // Stays 0 for the value 8, where the anchor already lies on the lower edge.
  double down = 0;  // how far the lower edge lies to the right of the baseline
  if (text.vAlign == 0) down = thick;
  else if (text.vAlign == 24) down = thick / 2;
  const tagBPOINT lower{start.x - nx * down, start.y - ny * down};
  box[0] = lower;
  box[1] = {lower.x + ux * len, lower.y + uy * len};
  box[2] = {box[1].x + nx * thick, box[1].y + ny * thick};
  box[3] = {lower.x + nx * thick, lower.y + ny * thick};
  box[4] = box[0];
}

// Trailing middle dots act as a request for wider spacing: they are removed and their room is
// spread over the characters that remain. A text that ends in a blank is returned unchanged.
SymbolTextLayout LayoutSymbolText(std::string_view text, const SymbolTextSize& size) {
  SymbolTextLayout out;
  out.text.assign(text);
  out.spacing = size.spacing;
  if (text.empty() || text.back() == ' ') return out;
  const double c = size.direction == 3 ? size.height : size.width;
  long long count = 0;
  long long dots = 0;  // the run of full-width dots the text ends with
  std::size_t lastStart = 0;
  bool lastWide = false;
  std::vector<std::size_t> wideStarts;
  for (std::size_t p = 0; p < text.size();) {
    const std::size_t n = cw::MbCharLength(text, p);
    const std::size_t step = n ? n : 1;
    if (n == 1 && text[p] == '^' && p + 1 < text.size() &&
        (text[p + 1] == 'u' || text[p + 1] == 'd')) {
      // The marks ^u and ^d take no room of their own, so they are not counted. They also end a
      // run of dots, and adjusted makes DrawSymbolText use its other step for half-width
      // characters.
      out.adjusted = true;
      p += 2;
      dots = 0;
      continue;
    }
    ++count;
    lastStart = p;
    lastWide = n == 2;
    if (n == 2) {
      wideStarts.push_back(p);
      const bool dot = static_cast<unsigned char>(text[p]) == kDotLead &&
                       static_cast<unsigned char>(text[p + 1]) == kDotTrail;
      dots = dot ? dots + 1 : 0;
    } else {
      dots = 0;
    }
    p += step;
  }
  if (!lastWide && static_cast<unsigned char>(text[lastStart]) == kHalfDot &&
      lastStart + 1 == text.size()) {
    out.text.resize(lastStart);
    // count includes the dot itself. Three characters and a dot with c = 100 add 50 / 5 = 10 to
    // the spacing.
    out.spacing += (c / 2) / static_cast<double>(count + 1);
    out.adjusted = true;
    return out;
  }
  if (dots >= 1) {
    // The number of gaps between the characters left after the dots are removed. With fewer than
    // one gap there is nowhere to spread the room, so the dots stay.
    const long long g = count - dots - 1;
    if (g >= 1) {
      // The trailing dots are the last entries of wideStarts, so counting back by their number
      // finds where the run begins.
      out.text.resize(wideStarts[wideStarts.size() - static_cast<std::size_t>(dots)]);
      // Keeps the length of the run: four wide characters with c = 100, the last a dot, become
      // three with spacing 100 * 1 / 2 = 50, and 3 * 100 + 2 * 50 is again 400.
      out.spacing += (c + out.spacing) * static_cast<double>(dots) / static_cast<double>(g);
      out.adjusted = true;
    }
  }
  return out;
}

// ---- the drawer -------------------------------------------------------------------------------

SymbolDrawer::SymbolDrawer(lm::PreviewContext& pc, const SymbolDrawOptions& options)
    : m_pc(pc), m_options(options) {}

ColorRef SymbolDrawer::Colour(int number) const {
  // Numbers outside the table draw as colour 2, which also keeps the index in range.
  if (number < 0 || number > 15) number = 2;
  return m_options.colours[static_cast<std::size_t>(number)] & 0xFFFFFFu;
}

void SymbolDrawer::Fit(const tagBLINE& frameIn) {
  tagBLINE frame = frameIn;
  // A frame without width or height gets some, so a lone vertical or
  // horizontal line still shows at the cell's scale of its length.
  const double w = frame.p2.x - frame.p1.x, h = frame.p2.y - frame.p1.y;
  // The negated comparisons also catch a NaN size.
  if (!(w > 0) || !(h > 0)) {
    const double pad = std::max({w, h, 1.0}) / 2;
    if (!(w > 0)) {
      frame.p1.x -= pad;
      frame.p2.x += pad;
    }
    if (!(h > 0)) {
      frame.p1.y -= pad;
      frame.p2.y += pad;
    }
  }
  m_pc.SetWorldWindow(frame);
  if (m_options.printing) m_pc.FitForPrint();
  else m_pc.FitWindowWithMargin();
}

void SymbolDrawer::DrawSymbol(int fileKind, std::span<const std::string_view> lines) {
  switch (fileKind) {
    case 1:
      DrawPlanSymbol(lines, true);
      break;
    case 2:
      DrawPlanSymbol(lines, false);
      break;
    case 3:
      DrawElevationSymbol(lines);
      break;
    case 4:
      DrawLineSymbol(lines);
      break;
    default:
      break;
  }
}

void SymbolDrawer::DrawPlanSymbol(std::span<const std::string_view> lines, bool stopAtZero) {
  if (lines.empty()) return;
  const int P = LeadingInt(lines[0], 0);
  const std::size_t last = lines.size() - 1;
  std::size_t first = 1;
  const bool centred = lines.size() > 1 && StartsWithS(lines[1]);
  if (centred) first = 2;

  // The end line: code, frame height W and depth T.
  int endCode = 999;
  double W = 70, T = 25;
  // A lone line is the head line, not an end line, so the defaults stay in force.
  if (last >= 1) {
    endCode = LeadingInt(lines[last], 999);
    tv::FitFields e;
    if (ReadShort(lines[last], "dff", &e)) {
      // e.n counts the end code as well, so W is present from two fields on and T from three.
      if (e.n >= 2) W = e.f[0];
      if (e.n >= 3) T = e.f[1];
    }
  }
  const double s = SymbolScale(endCode);
  // T is added to coordinates that are scaled by s, so it has to be scaled too. W only sizes the
  // frame and is not.
  T *= s;

  tagBLINE frame{{-80, centred ? -W / 2 : 0}, {680, W + (endCode == 999 ? 20 : 0)}};
  // A negative W turns the frame upside down; the swap puts it in order before it is extended.
  if (frame.p1.y > frame.p2.y) std::swap(frame.p1.y, frame.p2.y);
  GeoExtendLineBothEnds(&frame.p1, &frame.p2, 0.01);
  Fit(frame);

  DataLine dl;
  const tv::FitDataLine& f = dl.d;
  tagBPOINT far[2]{};
  int farCount = 0;
  for (std::size_t n = first; n < last; ++n) {
    const std::string_view line = TrimLineEnd(lines[n]);
    if (line.empty() || line[0] == '#') continue;
    // Only a line whose first byte is '0' and whose number is 0 ends the symbol, so "05" does not.
    if (stopAtZero && !line.empty() && line[0] == '0' && LeadingInt(line, -1) == 0) break;
    // Colour, line type and mark start afresh on each line, while coordinates the line lacks stay
    // from the line before.
    dl.d.colour = 2;
    dl.d.lineType = 1;
    dl.d.mark.clear();
    if (!dl.Read(line, 2)) continue;
    const int lt = RendererLineType(f.lineType, false);
    if (lt < 0) continue;
    m_pc.SelectEntityPen(Colour(ColourNumber(f.colour)), lt);
    double x1 = f.x1 * s, y1 = f.y1 * s, x2 = f.x2 * s, y2 = f.y2 * s;
    int flag1 = 0, flag2 = 0;
    const int k1 = OptSplitPositionCode(f.f1, &flag1);
    const int k2 = OptSplitPositionCode(f.f2, &flag2);
    // s has been applied to the offset only; the positions always divide the fixed width of 600.
    x1 = OptPlanPositionX(P, k1, 600, x1);
    x2 = OptPlanPositionX(P, k2, 600, x2);
    if (flag1 != 0) y1 = OptDepthOffset(flag1, T, y1);
    if (flag2 != 0) y2 = OptDepthOffset(flag2, T, y2);
    const std::string& mark = f.mark;
    if (mark == "E" || mark == "e") {
      // For mark E the first point is the centre, the second gives the radius and one end of the
      // arc, and v11 is the sweep in degrees.
      const tagBPOINT C{x1, y1}, Q{x2, y2};
      const double radius = GeoDistance(&C, &Q);
      double a = GeoAtan2Deg(y2 - y1, x2 - x1);
      double w = f.v11;
      const bool backward = w < 0;
      // The arc is passed with a positive sweep, so a negative one moves the start back: an angle
      // of 90 with v11 = -30 becomes start 60, sweep 30. F is then at 60, the end away from Q.
      if (backward) {
        a += w;
        w = -w;
      }
      const tagBPOINT F = PointOnCircle(C, radius, backward ? a : a + w);
      // The last digit selects the parts: 0-3 draw the arc; 1, 3, 5 and 7 a line from the centre
      // to Q; 2, 3, 6 and 7 one from the centre to F. 8 joins the far ends of two earlier arcs.
      const int u = f.i12 % 10;
      if (u >= 0 && u <= 3 && radius > 0) m_pc.DrawArc(tagBCIRC{C.x, C.y, radius, a, w});
      if (u == 1 || u == 3 || u == 5 || u == 7) m_pc.DrawSegment(C.x, C.y, Q.x, Q.y);
      if (u == 2 || u == 3 || u == 6 || u == 7) m_pc.DrawSegment(C.x, C.y, F.x, F.y);
      if (u == 8 && farCount >= 2) m_pc.DrawSegment(far[0].x, far[0].y, far[1].x, far[1].y);
      // Recorded after the drawing, so that digit 8 sees only earlier arcs. Just the latest two
      // ends are kept, whether or not anything was drawn for them.
      if (farCount < 2) {
        far[farCount++] = F;
      } else {
        far[0] = far[1];
        far[1] = F;
      }
    } else {
      m_pc.DrawSegment(x1, y1, x2, y2);
    }
  }
}

// Runs over the lines twice, first to collect bounds and then to draw, because the scale must be
// fixed by Fit before anything is drawn. Texts do not add to the bounds, and a symbol with nothing
// else draws nothing.
void SymbolDrawer::DrawElevationSymbol(std::span<const std::string_view> lines) {
  if (lines.empty()) return;
  const int P = LeadingInt(lines[0], 0);
  const std::size_t last = lines.size() - 1;
  double B = 1800;
  long long D = 10;
  std::size_t first = 1;
  if (lines.size() > 1 && StartsWithS(lines[1])) {
    tv::FitFields sf;
    tv::FitSLineFields(lines[1], "d", &sf);
    D = sf.n > 0 ? sf.i[0] : 100;
    if (D == 0) D = 100;  // "S 0" reads as a missing count
    // "S 20" gives B = 20000 and D = 20; a count of 100 or more leaves B at 1800.
    if (D < 100) B = static_cast<double>(D) * 1000;
    first = 2;
  }
  const int endCode = last >= 1 ? LeadingInt(lines[last], 999) : 999;
  const double s = SymbolScale(endCode);
  // End code 999 overrides B, also one from the S line. Without an S line, U is then 600 / 10 =
  // 60, while end code 990 gives 180 / 10 = 18.
  if (endCode == 999) B = 600;
  else B = s * B;
  const double U = B / static_cast<double>(D);

  tagBPOINT lo, hi;
  GeoBoundsInit(&lo, &hi);
  bool any = false;
  for (int pass = 1; pass <= 2; ++pass) {
    if (pass == 2) {
      if (!any) return;
      tagBLINE frame{lo, hi};
      GeoExtendLineBothEnds(&frame.p1, &frame.p2, 0.01);
      Fit(frame);
    }
    // The record and m start anew in each pass. Values carry over between lines, so state left
    // from the first pass could place shapes outside the bounds it measured.
    DataLine dl;
    const tv::FitDataLine& f = dl.d;
    double m = 1;
    for (std::size_t n = first; n < last; ++n) {
      const std::string_view line = TrimLineEnd(lines[n]);
      if (line.empty() || line[0] == '#') continue;
      dl.d.colour = 2;
      dl.d.lineType = 1;
      dl.d.mark.clear();
      dl.d.v12 = 0;
      if (!dl.Read(line, 3)) continue;
      // Code 700 draws nothing; it sets the multiplier for the lines that follow.
      if (f.f1 == 700) {
        m = f.f2;
        continue;
      }
      const double x1 = OptElevationX(P, f.f1, B, f.x1, m);
      const double y1 = OptElevationY(static_cast<int>(TruncToInt(f.y1)), U, m);
      const int colour = f.colour;
      if (colour < 10000) {
        const int lt = RendererLineType(f.lineType, false);
        if (lt < 0) continue;
        const std::string& mark = f.mark;
        if (mark == "E" || mark == "e") {
          if (f.v11 == 0) continue;
          // A negative v11 is a share of B, a positive one a plain length, and v12 is added to
          // either. With B = 600, -0.5 gives a radius of 300 before v12.
          double r = f.v11 < 0 ? std::abs(f.v11) * B : f.v11;
          r += f.v12;
          // For an arc the fields of the second point hold the start and end angles. From 350 to
          // 10 the difference -340 becomes a sweep of 20; equal angles mean a full circle.
          const double a1 = f.x2, a2 = f.y2;
          double start = a1, sweep = 360;
          if (std::abs(a2 - a1) < 0.001) {
            start = 0;
          } else {
            sweep = a2 - a1;
            if (sweep <= 0) sweep += 360;
          }
          const tagBCIRC arc{x1, y1, r, start, sweep};
          if (!(r > 0) || !std::isfinite(r)) continue;
          if (pass == 1) {
            GeoBoundsAddArc(&arc, &lo, &hi);
            any = true;
          } else {
            m_pc.SelectEntityPen(Colour(ColourNumber(colour)), lt);
            m_pc.DrawArc(arc);
          }
        } else {
          const double x2 = OptElevationX(P, f.f2, B, f.x2, m);
          const double y2 = OptElevationY(static_cast<int>(TruncToInt(f.y2)), U, m);
          if (pass == 1) {
            const tagBPOINT a{x1, y1}, b{x2, y2};
            GeoBoundsAddPoint(&a, &lo, &hi);
            GeoBoundsAddPoint(&b, &lo, &hi);
            any = true;
          } else {
            m_pc.SelectEntityPen(Colour(ColourNumber(colour)), lt);
            m_pc.DrawSegment(x1, y1, x2, y2);
          }
        }
      } else if (colour == 10000 && pass == 2) {
        const double x2 = OptElevationX(P, f.f2, B, f.x2, m);
        const double y2 = OptElevationY(static_cast<int>(TruncToInt(f.y2)), U, m);
        // One code packs several choices: 1405 is vertical, 405 sets the alignment and k = 5 is
        // the text size.
        int t = f.lineType;
        const bool vertical = t >= 1000;
        if (vertical) t %= 1000;
        const int k = t % 100;
        // k indexes the table of text sizes, so other values are skipped.
        if (k < 0 || k > 10) continue;
        const std::string& word = f.mark;
        // The first byte of the mark is not part of the text, so at least one more is needed.
        if (word.size() < 2) continue;
        SymbolText text;
        text.anchor = {x1, y1};
        text.angle = GeoAtan2Deg(y2 - y1, x2 - x1);
        text.colour = k / 2;
        text.hAlign = HAlignByte(t);
        text.vAlign = VAlignByte(t);
        text.text = std::string_view(word).substr(1);
        SymbolTextSize size;
        size.height = kSymbolTextSizes[static_cast<std::size_t>(k)] * 50;
        size.width = size.height;
        size.direction = vertical ? 3 : 0;
        DrawSymbolText(text, size);
      }
    }
  }
}

// Draws in a fixed frame of 24 by 16. The origin and the reference code set by special lines stay
// in force for later lines.
void SymbolDrawer::DrawLineSymbol(std::span<const std::string_view> lines) {
  if (lines.empty()) return;
  const std::size_t last = lines.size() - 1;
  const int endCode = last >= 1 ? LeadingInt(lines[last], 999) : 999;
  const double s = SymbolScale(endCode);
  Fit(tagBLINE{{-12, -8}, {12, 8}});
  m_solids.Clear();
  m_solids.SetRayLength(40);
  tagBPOINT origin{0, 0};
  int refCode = 0;
  double rx = 0, ry = 0;
  // Shapes without a fill colour of their own take the inverse of the background, so they stand
  // out from it.
  const ColorRef defaultFill = (m_options.background ^ 0xFFFFFFu) & 0xFFFFFFu;

  DataLine dl;
  const tv::FitDataLine& f = dl.d;
  for (std::size_t n = 1; n < last; ++n) {
    const std::string_view line = TrimLeft(TrimLineEnd(lines[n]));
    if (line.empty() || line[0] == '#') continue;
    dl.d.colour = 2;
    dl.d.lineType = 1;
    dl.d.mark.clear();
    // Here zero means that an offset is absent, so values from the line before must not remain.
    dl.d.v11 = dl.d.v12 = dl.d.v13 = dl.d.v14 = 0;
    dl.d.fill = static_cast<long long>(defaultFill);
    if (!dl.Read(line, 4)) continue;
    const int code = f.f1;
    if (code >= 10000 && code <= 19999) continue;
    if (code == 500) {
      // A field of 120 by 80 maps to the 24 by 16 frame: 60 and 40 put the origin at 12 and 8.
      origin = {static_cast<double>(f.f2) / 120 * 24, f.x1 / 80 * 16};
      continue;
    }
    // These codes only set a reference that the filled shape a1 uses below. The line is read again
    // in its own short format, and the test has to come before the general skip of 700-800.
    if (code >= 760 && code <= 768) {
      tv::FitFields r;
      if (!ReadShort(line, "dff", &r)) continue;
      refCode = code;
      if (r.n >= 2) rx = r.f[0];
      if (r.n >= 3) ry = r.f[1];
      continue;
    }
    if (code >= 700 && code <= 800) continue;
    const int colour = f.colour;
    const double x1 = f.x1, y1 = f.y1, x2 = f.x2, y2 = f.y2;
    if (colour == 10000) {
      const int t = f.lineType;
      const int k = t % 100;
      if (k < 0 || k > 10) continue;
      std::string_view body;
      // The text is taken from the line itself, from the first quote to the end. Without a quote,
      // the mark minus its first byte is used.
      const std::size_t q = line.find('"');
      if (q != std::string_view::npos) body = line.substr(q + 1);
      else if (f.mark.size() >= 2) body = std::string_view(f.mark).substr(1);
      if (body.empty()) continue;
      SymbolText text;
      text.anchor = {x1 * s + origin.x, y1 * s + origin.y};
      text.angle = GeoAtan2Deg(y2 - y1, x2 - x1);
      text.colour = code < 20000 ? (k + 1) / 2 : 7;
      text.hAlign = HAlignByte(t);
      text.vAlign = VAlignByte(t);
      text.text = body;
      SymbolTextSize size;
      size.height = kSymbolTextSizes[static_cast<std::size_t>(k)] * s;
      size.width = size.height;
      DrawSymbolText(text, size);
      continue;
    }
    if (colour > 10000) continue;
    const int colourNumber = code >= 100 ? 7 : ColourNumber(colour);
    const int lt = RendererLineType(f.lineType, true);
    if (lt < 0) continue;
    m_pc.SelectEntityPen(Colour(colourNumber), lt);
    const ColorRef fill = static_cast<ColorRef>(f.fill) & 0xFFFFFFu;
    // A lower-case copy, so that "E" and "A2" are treated like "e" and "a2".
    std::string word = f.mark;
    for (char& c : word)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const double a = f.v11, b = f.v12, c = f.v13, d = f.v14;
    if (word.empty() || (word[0] != 'e' && word[0] != 'a')) {
      tagBPOINT p{x1, y1}, q{x2, y2};
      OptScalePoint(&p, origin, s);
      OptScalePoint(&q, origin, s);
      m_pc.DrawSegment(p.x, p.y, q.x, q.y);
      continue;
    }
    // The digit of a0 to a9. It stays -1 for a plain "a" or "e" and for any other word.
    int shape = -1;
    if (word.size() == 2 && word[0] == 'a' && word[1] >= '0' && word[1] <= '9')
      shape = word[1] - '0';
    if (shape == 1) {
      // Without offsets there are only two corners and no area, so the edge is drawn as a line in
      // the fill colour.
      if (a == 0 && b == 0 && c == 0 && d == 0) {
        tagBPOINT p{x1, y1}, q{x2, y2};
        OptScalePoint(&p, origin, s);
        OptScalePoint(&q, origin, s);
        m_pc.SelectSolidColourPen(fill);
        m_pc.DrawSegment(p.x, p.y, q.x, q.y);
        continue;
      }
      // The corners run round the outline: both line ends, then the second end moved by c and d,
      // then the first moved by a and b. One missing offset gives a triangle; four corners fill xy
      // exactly.
      tagBPOINT pts[4];
      int count = 0;
      pts[count++] = {x1, y1};
      pts[count++] = {x2, y2};
      const bool cd = c != 0 || d != 0;
      if (cd) {
        // Under reference 768 an offset that would rise above ry is mirrored: y2 = 3, d = 2 and ry
        // = 4 give 1 instead of 5.
        const double dd = refCode == 768 && y2 + d > ry ? -d : d;
        pts[count++] = {x2 + c, y2 + dd};
      }
      if (a != 0 || b != 0) {
        double ax = a, by = b;
        if (!cd && refCode == 765) OptFlipOffset(rx, x1, &ax, &by);
        if (refCode == 768 && y1 + b > ry) by = -b;
        pts[count++] = {x1 + ax, y1 + by};
      }
      double xy[8];
      for (int i = 0; i < count; ++i) {
        OptScalePoint(&pts[i], origin, s);
        xy[2 * i] = pts[i].x;
        xy[2 * i + 1] = pts[i].y;
      }
      m_pc.FillPolygon(fill, count, xy);
      continue;
    }
    // From here a is the radius, positive for a circle and negative for an elliptic arc, so zero
    // has no shape.
    if (a == 0) continue;
    tagBPOINT centre{x1, y1};
    OptScalePoint(&centre, origin, s);
    const bool full = std::abs(y2 - x2) < 0.001;
    // c turns the start of the arc, while the sweep comes from the two angles alone. A full circle
    // ignores c.
    double start = x2 + c, sweep = 360;
    if (full) {
      start = 0;
    } else {
      sweep = y2 - x2;
      if (sweep <= 0) sweep += 360;
    }
    if (a > 0) {
      const double R = a * s;
      const tagBCIRC arc{centre.x, centre.y, R, start, sweep};
      if (word == "e" || shape == 7) {
        m_pc.DrawArc(arc);
        continue;
      }
      int built = 0;
      if (shape == 5 || shape == 6 || shape == 8 || shape == 9) {
        built = m_solids.BuildRingSectorOutline(arc, d * s);
      } else if (shape == 2 || shape == 0 || word == "a") {
        // "a" and "a0" fill the sector as "a2" does.
        built = m_solids.BuildArcFillOutline(arc, 0);
      } else if (shape == 3) {
        built = m_solids.BuildArcFillOutline(arc, 5);
      } else if (shape == 4) {
        built = m_solids.BuildArcFillOutline(arc, -1);
      } else {
        continue;
      }
      (void)built;  // a partly built outline is still filled
      m_pc.SelectSolidColourPen(fill);
      m_solids.FillSolid(m_pc);
      continue;
    }
    // Elliptic arcs.
    const double R = std::abs(a) * s;
    double end = start + sweep;
    // Brings the end back into one turn: 330 plus a sweep of 90 is 420 and becomes 60. The end may
    // then be smaller than the start.
    if (end > 360 || end < -360) {
      end = std::fmod(end, 360.0);
      if (end < 0) end += 360;
    }
    const OptArcRecord rec{centre, R, start, end};
    // Empties the list so that points of an earlier line do not join this outline.
    m_solids.Points().clear();
    if (word == "e") {
      tagBPOINT corner;
      m_solids.AddEllipticArcPoints(&corner, rec, b, c);
      m_solids.DrawPointList(m_pc);
      continue;
    }
    if (shape == 7) {
      tagBPOINT corner;
      m_solids.AddEllipticArcPoints(&corner, rec, b, c);
      m_pc.SelectSolidColourPen(fill);
      m_solids.DrawPointList(m_pc);
      continue;
    }
    // Only a2 to a6 are filled as elliptic shapes; a plain "a" and the remaining digits draw
    // nothing.
    if (shape < 2 || shape > 6) continue;
    tagBPOINT corner;
    m_solids.AddEllipticArcPoints(&corner, rec, b, c);
    // Both shapes need a second edge. a5 adds an arc of radius d * s, while a6 shifts the points
    // by R - d * s, for example 5 - 4 = 1.
    if (shape == 5) {
      tagBPOINT inner;
      m_solids.AddEllipticArcPoints(&inner, OptArcRecord{centre, d * s, start, end}, b, c);
    } else if (shape == 6) {
      m_solids.OffsetPointList(centre, R - d * s);
    }
    m_solids.ClosePointListOutline(shape, rec, corner);
    m_pc.SelectSolidColourPen(fill);
    m_solids.FillSolid(m_pc);
  }
  m_solids.Clear();
}

// ---- texts ------------------------------------------------------------------------------------

void SymbolDrawer::DrawSymbolText(const SymbolText& textIn, const SymbolTextSize& sizeIn) {
  tv::Device* dev = m_pc.GetDC();
  if (!dev) return;
  if (!std::isfinite(sizeIn.height) || !std::isfinite(sizeIn.width) ||
      !std::isfinite(textIn.anchor.x) || !std::isfinite(textIn.anchor.y) ||
      !std::isfinite(textIn.angle))
    return;
  const bool vertical = sizeIn.direction == 3;
  // The layout comes first because it may change both the text and the spacing, and the box must
  // be measured with the results.
  const SymbolTextLayout lay = LayoutSymbolText(textIn.text, sizeIn);
  SymbolTextSize size = sizeIn;
  size.spacing = lay.spacing;
  SymbolText text = textIn;
  text.text = lay.text;
  // Can happen for a text that was not empty: a single half-width dot is removed by the layout.
  if (lay.text.empty()) return;

  const double h = size.height, w = size.width;
  const double lineWorld = vertical ? w : h;  // across the run
  const double halfWorld = vertical ? h / 2 : w / 2;  // half an em along it
  const double linePx = m_pc.WorldToDeviceLength(lineWorld);
  // Text thinner than one device unit is not drawn; the negated test also stops a NaN.
  if (!(linePx >= 1)) return;

  tagBPOINT box[5];
  TextBox(text, size, box);

  tv::DevGlyphFont font;
  if (vertical) {
    font.face = !m_options.textFace.empty() && m_options.textFace[0] == '@' ? m_options.textFace
                                                                            : kVerticalFace;
  } else {
    font.face = m_options.textFace.empty() ? std::string(kFixedFace) : m_options.textFace;
  }
  font.lineSize = lineWorld * m_pc.Scale();
  font.halfWidth = halfWorld * m_pc.Scale();

  const double ux = std::cos(text.angle / kDeg), uy = std::sin(text.angle / kDeg);
  const double nx = -uy, ny = ux;
  double ddx = 0, ddy = 0;
  DeviceVector(m_pc, ux, uy, &ddx, &ddy);
  // Device y grows downwards, so its sign is turned back: a world angle of 90 degrees stays 90.
  const double devAngle = std::atan2(-ddy, ddx) * kDeg;

  const double c = vertical ? h : w;
  double spacing = size.spacing;
  // For plain text with equal height and width, spacing too small to show on the device is
  // dropped.
  const bool whole =
      !lay.adjusted && m_pc.WorldToDeviceLength(spacing) == 0 && std::abs(h - w) < 0.001;
  if (whole) spacing = 0;
  // With c = 100 and spacing 10, a half-width character steps 60 in an adjusted text and 55
  // otherwise.
  const double singleStep = lay.adjusted ? spacing + c / 2 : (c + spacing) / 2;
  const double wideStep = c + spacing;

  // Places a world point by its offset from the one converted corner of the box, so every cell of
  // the run shares the same origin.
  auto devPoint = [&](double wx, double wy, double* dx, double* dy) {
    const tv::DevPoint o = m_pc.WorldToDevice(box[0].x, box[0].y);
    double vx = 0, vy = 0;
    DeviceVector(m_pc, wx - box[0].x, wy - box[0].y, &vx, &vy);
    *dx = o.x + vx;
    *dy = o.y + vy;
  };

  tv::DevGlyphRun run;
  run.font = font;
  run.angle = devAngle;
  run.vertical = vertical;
  // The characters after ^u and ^d go into a run of their own at three quarters of the size, with
  // the same angle.
  tv::DevGlyphRun small = run;
  small.font.lineSize *= 0.75;
  small.font.halfWidth *= 0.75;
  small.vertical = false;

  dev->SetTextColor(Colour(text.colour));
  const std::string& t = lay.text;
  double pos = 0;
  for (std::size_t p = 0; p < t.size();) {
    const std::size_t n = cw::MbCharLength(t, p);
    // A mark takes effect only in horizontal text and before a single-byte character. Otherwise
    // the '^' is drawn like any other character.
    if (!vertical && n == 1 && t[p] == '^' && p + 2 < t.size() &&
        (t[p + 1] == 'u' || t[p + 1] == 'd') && cw::MbCharLength(t, p + 2) == 1) {
      // ^u raises the character by half the height; ^d leaves it on the lower edge.
      const double lift = t[p + 1] == 'u' ? h / 2 : 0;
      tv::DevGlyphCell cell;
      devPoint(box[0].x + ux * pos + nx * lift, box[0].y + uy * pos + ny * lift, &cell.x, &cell.y);
      cell.advance = singleStep * m_pc.Scale();
      cell.code = static_cast<unsigned char>(t[p + 2]);
      small.cells.push_back(cell);
      pos += singleStep;
      p += 3;
      continue;
    }
    tv::DevGlyphCell cell;
    devPoint(box[0].x + ux * pos, box[0].y + uy * pos, &cell.x, &cell.y);
    const double step = n == 2 ? wideStep : singleStep;
    // The advance is the character's own width; the spacing is only in step, which moves the next
    // cell.
    cell.advance = (n == 2 ? c : c / 2) * m_pc.Scale();
    cell.code = n == 2 ? static_cast<std::uint16_t>(static_cast<unsigned char>(t[p]) * 256 +
                                                    static_cast<unsigned char>(t[p + 1]))
                       : static_cast<unsigned char>(t[p]);
    // Blanks produce no cell but still move the position on.
    if (cell.code != ' ') run.cells.push_back(cell);
    pos += step;
    p += n ? n : 1;
  }
  if (!run.cells.empty()) dev->GlyphRun(run);
  if (!small.cells.empty()) dev->GlyphRun(small);
}

// ---- entry points ------------------------------------------------------------------------------

void PrepareSymbolContext(lm::PreviewContext& pc, int fileKind) {
  lm::PvLineTypeDef table[lm::PreviewContext::kSlots];
  for (int i = 0; i < lm::PreviewContext::kSlots; ++i) table[i] = lm::PvBuiltinLineType(i);
  pc.Init(table, fileKind == 4 ? 1.0 : 10.0);
}

void DrawSymbolInCell(lm::PreviewContext& pc, tv::Device& device, int fileKind,
                      std::span<const std::string_view> lines, const tv::DevRect& cell,
                      const SymbolDrawOptions& options) {
  pc.SetDeviceRect(cell.left, cell.top, cell.right, cell.bottom);
  pc.PushDC(&device);
  pc.SetCopyMode();
  // The caller's options are constant, so a copy takes the printing flag, which makes Fit choose
  // the print fitting on a printer device.
  SymbolDrawOptions o = options;
  if (device.Caps().printer) o.printing = true;
  SymbolDrawer drawer(pc, o);
  drawer.DrawSymbol(fileKind, lines);
  // Undoes the PushDC above, so the device is bound only while the symbol is drawn.
  pc.PopDC();
}

}  // namespace orvix
