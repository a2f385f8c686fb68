// The line-symbol drawer and its number-text helpers.

#include "cad/parts/line_symbol.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "cad/model/attr_tables.h"
#include "cad/model/draw_doc.h"
#include "cad/model/line_view.h"
#include "cad/model/record_ops.h"
#include "common/geometry/geo_intersect.h"
#include "common/geometry/geo_measure.h"
#include "common/geometry/numfmt.h"
#include "platform/mbcs.h"

namespace tv {

namespace {

// Draws one line symbol from the reader's kept lines into a FitEmitter, and reads and increments
// number texts in ASCII or full-width digits. LsDrawSymbol first derives a base point, rotation,
// mirroring and scale from LsState. It then takes the lines in order: frame codes change the scale
// for the lines behind them, start and end lines supply rotations for later points, and figure
// lines are scaled, turned, moved to the base and emitted. Without commit, texts, markers and
// attribute changes are left out. LsState carries the counting text, the dialog result and the
// indexes of replaced lines between calls.
tagBPOINT Add(const tagBPOINT& a, const tagBPOINT& b) { return {a.x + b.x, a.y + b.y}; }

tagBPOINT PolarAt(const tagBPOINT& c, double r, double deg) {
  return {c.x + r * std::cos(deg / GEO_DEG_PER_RAD), c.y + r * std::sin(deg / GEO_DEG_PER_RAD)};
}

// Full-width digits (０-９: 0x82 0x4F-0x58), minus (0x81 0x7C) and period
// (0x81 0x44) of CP932.
bool IsWideDigit(unsigned char a, unsigned char b) { return a == 0x82 && b >= 0x4F && b <= 0x58; }
bool IsWideMinus(unsigned char a, unsigned char b) { return a == 0x81 && b == 0x7C; }
bool IsWidePeriod(unsigned char a, unsigned char b) { return a == 0x81 && b == 0x44; }

double ReadDouble(const std::string& s) {
  double v = 0;
  const char* b = s.data();
  const char* e = b + s.size();
  if (b != e && *b == '+') ++b;
  // An unreadable text leaves v at 0, and characters behind a numeric prefix are ignored.
  std::from_chars(b, e, v);
  return v;
}

// The sector, segment or tangent region of an arc as polygon points.
std::vector<tagBPOINT> ArcRegion(const tagBCIRC& c, int variant) {
  std::vector<tagBPOINT> pts;
  // A sweep of zero or less, or of 360 or more, stands for the full circle.
  const double sweep = c.sweep <= 0 || c.sweep >= 360 ? 360 : c.sweep;
  // One step for every 5 degrees, but at least 8: a sweep of 90 takes 18 steps and 19 points.
  const int n = std::max(8, static_cast<int>(sweep / 5));
  const tagBPOINT centre{c.cx, c.cy};
  for (int k = 0; k <= n; ++k) pts.push_back(PolarAt(centre, c.r, c.start + sweep * k / n));
  if (sweep < 360) {
    if (variant == 0) {
      pts.push_back(centre);  // the sector
    } else if (variant == -1 && sweep < 180) {
      // The meeting point of the tangents at the ends.
      const double mid = c.start + sweep / 2;
      // The tangents meet at r / cos(half the sweep): r 100 and sweep 90 give 141.4. At 180 they
      // are parallel, hence the limit above.
      const double d = c.r / std::cos(sweep / 2 / GEO_DEG_PER_RAD);
      pts.push_back(PolarAt(centre, d, mid));
    }
  }
  // Closes the outline. With no extra point added before, this closing edge is the chord, which
  // gives the segment.
  pts.push_back(pts.front());
  return pts;
}

std::vector<tagBPOINT> EllipsePoints(const tagBCIRC& c, double ratio, double tilt, bool reverse) {
  std::vector<tagBPOINT> pts;
  const double sweep = c.sweep <= 0 || c.sweep >= 360 ? 360 : c.sweep;
  const int n = 72;
  for (int k = 0; k <= n; ++k) {
    // The angle is the ellipse parameter, taken before the flattening by ratio. Running it
    // backwards lets an inner edge be joined to an outer one in a single polygon.
    const double t = (c.start + sweep * (reverse ? n - k : k) / n) / GEO_DEG_PER_RAD;
    const tagBPOINT l = FitRotate({c.r * std::cos(t), c.r * ratio * std::sin(t)}, tilt);
    pts.push_back({c.cx + l.x, c.cy + l.y});
  }
  return pts;
}

}  // namespace

// ---- helpers --------------------------------------------------------------------------------

double LsRatio(double a, double b) { return b == 0 ? 1.0 : a / b; }

tagBPOINT LsLocalVector(double angle, const tagBPOINT& p, const tagBPOINT& q) {
  const tagBPOINT d{p.x - q.x, p.y - q.y};
  // Turning by the negative angle expresses the vector from q to p along the axes of a frame
  // turned by angle.
  return angle == 0 ? d : FitRotate(d, -angle);
}

void LsFlipBySide(double r, tagBPOINT* v, double s) {
  // The two cases differ at s = 0, where only a negative r flips; r = 0 never does.
  if ((r > 0 && s > 0) || (r < 0 && s >= 0)) {
    v->x = -v->x;
    v->y = -v->y;
  }
}

// The sign expected of d depends on which side of c the sum falls: 30 + 20 > 40 asks for a
// positive d. A d of zero is false either way.
bool LsSumGreater(double a, double b, double c, double d) { return a + b > c ? d > 0 : d < 0; }

double LsParseNumber(std::string_view text, int sign) {
  std::string ascii;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char a = static_cast<unsigned char>(text[i]);
    // A lead byte at the very end has no partner and is handled as a single byte.
    if (cw::IsDBCSLeadByte(a) && i + 1 < text.size()) {
      const unsigned char b = static_cast<unsigned char>(text[i + 1]);
      // Full-width digits are consecutive, so the second byte's distance from 0x4F is the digit.
      if (IsWideDigit(a, b)) ascii += static_cast<char>('0' + (b - 0x4F));
      else if (IsWidePeriod(a, b)) ascii += '.';
      else return 1;
      i += 2;
      continue;
    }
    ascii += static_cast<char>(a);
    ++i;
  }
  std::size_t k = 0;
  while (k < ascii.size() && (ascii[k] == ' ' || ascii[k] == '\t')) ++k;
  double v = ReadDouble(ascii.substr(k));
  if (sign < 0) v = -v;
  // Zero and unreadable text become 1, so a counting step always changes the number.
  return v == 0 ? 1 : v;
}

std::string LsIncrementNumberText(double step, std::string_view text) {
  // The start of the last run of ASCII number characters and of the last
  // run of full-width ones.
  std::size_t asciiStart = std::string_view::npos, wideStart = std::string_view::npos;
  bool inAscii = false, inWide = false;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char a = static_cast<unsigned char>(text[i]);
    if (cw::IsDBCSLeadByte(a) && i + 1 < text.size()) {
      const unsigned char b = static_cast<unsigned char>(text[i + 1]);
      const bool num = IsWideDigit(a, b) || IsWideMinus(a, b) || IsWidePeriod(a, b);
      // The start is noted only when a run begins, so after the loop it belongs to the last run of
      // its kind.
      if (num && !inWide) wideStart = i;
      inWide = num;
      // A character of the other width ends a run, so ASCII and full-width digits are not mixed in
      // one number.
      inAscii = false;
      i += 2;
      continue;
    }
    const bool num = (a >= '0' && a <= '9') || a == '-' || a == '.';
    if (num && !inAscii) asciiStart = i;
    inAscii = num;
    inWide = false;
    ++i;
  }
  // Text without a number gets the step itself appended: "A" with step 1 becomes "A1".
  if (asciiStart == std::string_view::npos && wideStart == std::string_view::npos)
    return std::string(text) + NumToStringG(step);
  // When both kinds occur, the run that starts later in the text is the one counted.
  if (asciiStart != std::string_view::npos &&
      (wideStart == std::string_view::npos || asciiStart > wideStart)) {
    std::size_t end = asciiStart;
    while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == '-' ||
                                 text[end] == '.'))
      ++end;
    // A hyphen belongs to the run, so "-9" with step 1 gives -8. The number is printed anew from
    // its value, which loses leading zeros.
    const double v = ReadDouble(std::string(text.substr(asciiStart, end - asciiStart)));
    return std::string(text.substr(0, asciiStart)) + NumToStringG(v + step) +
           std::string(text.substr(end));
  }
  // The full-width run is converted to ASCII for the sum and back afterwards, so the text keeps
  // its width.
  std::string ascii;
  std::size_t end = wideStart;
  while (end + 1 < text.size()) {
    const unsigned char a = static_cast<unsigned char>(text[end]);
    const unsigned char b = static_cast<unsigned char>(text[end + 1]);
    if (IsWideDigit(a, b)) ascii += static_cast<char>('0' + (b - 0x4F));
    else if (IsWideMinus(a, b)) ascii += '-';
    else if (IsWidePeriod(a, b)) ascii += '.';
    else break;
    end += 2;
  }
  const std::string printed = NumToStringG(ReadDouble(ascii) + step);
  std::string wide;
  for (char c : printed) {
    if (c >= '0' && c <= '9') {
      wide += '\x82';
      // The reverse mapping: '3' becomes the second byte 0x52.
      wide += static_cast<char>(0x4F + (c - '0'));
    } else if (c == '-') {
      wide += "\x81\x7C";
    } else if (c == '.') {
      wide += "\x81\x44";
    } else {
      // Printed characters with no mapping above stay single-byte.
      wide += c;
    }
  }
  return std::string(text.substr(0, wideStart)) + wide + std::string(text.substr(end));
}

// ---- the drawer -----------------------------------------------------------------------------

void LsDrawSymbol(const tagBPOINT& point, const FitOptionData& data, LsState& st, FitEmitter& out,
                  const LsHost& host) {
  CDrawDoc& doc = out.doc();
  const bool commit = out.commit();
  const int n = static_cast<int>(data.lines.size());
  // The first and last kept lines are header and end line, so with fewer than two there is nothing
  // between them.
  if (n < 2) return;

  // 1. The frame.
  tagBPOINT base = point;
  // Two rotations in degrees are kept apart: R0 is the bar's angle for reference-coded and freely
  // placed points, F the direction of the frame on a base line.
  double R0 = 0;
  double F = 0;
  bool mirror = false;
  tagBLINE bl = st.base;
  // Number 3 is placed between two marks, so it ignores the base line whatever the input mode.
  const bool baseLineMode = st.inputMode != 0 && st.number != 3;
  if (st.number == 3) {
    // At step 2 the first mark is the base and point the opposite one; their distance and offset
    // feed codes 750 to 768.
    base = st.step == 2 ? st.mark1 : point;
    R0 = st.barAngle;
  } else if (st.number == 0 && st.inputMode == 0) {
    base = point;
    R0 = st.barAngle;
  }
  if (baseLineMode) {
    // A commit of number 2 uses the stored mark; otherwise the base is the foot of the
    // perpendicular from the point to the base line.
    if (commit && st.number == 2) base = st.mark2;
    else GeoPerpendicularFoot(&point, &st.base, &base);
    F = st.angle;
    // Exactly one of the two happens: the direction turns round or the ends change places. This
    // keeps F and bl.p1 matched for the code 10 points and the corner arc. bl is a copy, so
    // st.base is not altered.
    if (!GeoIsRightOfLine(&base, &st.guide)) F += 180;
    else std::swap(bl.p1, bl.p2);
    F = GeoReduceAngle(F);
    if (st.number == 2) {
      // The side is taken from the given point, as the foot lies on the line itself.
      mirror = GeoIsRightOfLine(&point, &st.base) != 0;
      if (!commit && st.hasEndAngle && st.endLineAngle < 0) mirror = !mirror;
    }
  }

  // 2. The second line's ends (number 2, committing).
  tagBPOINT R{}, Q{};
  if (commit && st.number == 2) {
    R = st.second.p1;
    Q = st.second.p2;
    const int sr = GeoSideOfLine(&R, &st.base), sq = GeoSideOfLine(&Q, &st.base);
    // With both ends on one side, R becomes the nearer end and Q the farther. Otherwise the side
    // and the mirroring decide. The order matters because R to Q gives the rotation T, and Q is
    // the direction used for the bisector and the corner arc.
    if (sr == sq) {
      if (GeoDistance(&Q, &base) < GeoDistance(&R, &base)) std::swap(R, Q);
    } else if (sr == 0 && sq != 0) {
      if (!mirror) std::swap(R, Q);
    } else if (sr == 1 && sq != 1) {
      if (mirror) std::swap(R, Q);
    }
  }

  // 3. The scale.
  double sx = st.scaleX != 0 ? st.scaleX : 1, sy = st.scaleY != 0 ? st.scaleY : 1;
  // Set by codes 760 to 768: rx and ry stretch points coded 5, while ex and ey below shift points
  // coded 6.
  double rx = 1, ry = 1;
  double ex = 0, ey = 0;
  // Kept because band offsets change sign under codes 765 and 768.
  int refCode = 0;
  double xr = 0, yr = 0, refDx = 0;

  if (commit) {
    out.BeginPlacement();
    // Kind-220 texts stand in for a dialog of this placement that was
    // cancelled; before any dialog there is none.
    st.lastDialogCancelled = false;
  }
  double T = 0;  // the end-line rotation
  // The symbol's start and end lines (scaled, in its own frame).
  tagBLINE startSym{}, endSym{};
  // The zeroed lines above must not be matched against points before a start or end line has been
  // met.
  bool haveStart = false, haveEnd = false;
  double bisect = 0;

  // Skips the header and the end line, and stops as soon as the emitter reports a failure.
  for (int k = 1; k < n - 1 && !out.failed(); ++k) {
    // Comment lines were left out by the reader.
    const std::string& line = data.lines[k];
    const FitFields f = FitParseFields(line, "ddffffddssffffd");
    if (f.n < 2) continue;
    const int c1 = static_cast<int>(f.i[0]), c2 = static_cast<int>(f.i[1]);
    // The reader counts these codes as a place to insert behind, but they draw nothing.
    if (c1 >= 10000 && c1 <= 19999) continue;

    // 5. Frame codes.
    if (c1 == 700 || c1 == 800) {
      // Read again because the second field is a decimal here: the full layout would take only the
      // 1 of "1.5".
      const FitFields v = FitParseFields(line, "df");
      if (v.n == 2 && v.f[0] != 0) {
        double m = std::fabs(v.f[0]);
        if (c1 == 800) m = LsRatio(m, doc.m_dCurScale);
        // Factors build up over several lines: 2 and then 3 scale by 6.
        sx *= m;
        sy *= m;
        // A negative factor turns the frame half round and does not mirror the symbol.
        if (v.f[0] < 0) F = GeoReduceAngle(F + 180);
      }
      continue;
    }
    if (c1 == 750 || c1 == 751) {
      // The symbol is taken as one unit long and stretched to the distance between base and point.
      const double d = GeoDistance(&base, &point);
      sx *= d;
      sy *= d;
      if (c1 == 751 && baseLineMode) mirror = GeoIsRightOfLine(&point, &st.base) != 0;
      continue;
    }
    if (c1 >= 760 && c1 <= 768) {
      const FitFields v = FitParseFields(line, "dff");
      if (v.n < 3) continue;
      xr = v.f[0];
      yr = v.f[1];
      R0 = st.barAngle;
      // The offset from base to point along the bar's own axes, to be compared with the reference
      // size xr by yr.
      const tagBPOINT d = LsLocalVector(R0, point, base);
      double dx = d.x, dy = d.y;
      switch (c1) {
        case 760:
          rx = LsRatio(dx, xr);
          ry = LsRatio(dy, yr);
          break;
        case 761:
        case 763:
          // The width decides for both axes, and dy is recomputed to match. With reference 100 by
          // 50 and dx 200 both factors are 2, dy is 100, ex is 100 and ey is 50.
          rx = ry = LsRatio(dx, xr);
          dy = rx * yr;
          break;
        case 762:
          // The height decides here, and dx follows it.
          rx = ry = LsRatio(dy, yr);
          dx = rx * xr;
          break;
        case 764:
          rx = ry = LsRatio(std::fabs(dy), yr);
          dx = rx * xr;
          break;
        case 765:
          rx = LsRatio(std::fabs(dx), xr);
          ry = LsRatio(std::fabs(dy), yr);
          break;
        case 766:
          // The direct distance is compared with xr, while dx and dy keep their measured values
          // for the offsets.
          rx = ry = LsRatio(GeoDistance(&base, &point), xr);
          break;
        case 767:
          // The longer side decides for both axes.
          rx = ry = std::fabs(dy) < std::fabs(dx) ? LsRatio(std::fabs(dx), xr)
                                                  : LsRatio(std::fabs(dy), yr);
          break;
        default:  // 768
          // Drawing towards negative x also reverses y, before the ratios are taken.
          if (dx < 0) dy = -dy;
          rx = LsRatio(dx, xr);
          ry = LsRatio(dy, yr);
          break;
      }
      // Code 765 works with sizes without sign, so the reference is subtracted as an absolute
      // value.
      if (c1 == 765) {
        ex = dx - std::fabs(xr);
        ey = dy - std::fabs(yr);
      } else {
        ex = dx - xr;
        ey = dy - yr;
      }
      refCode = c1;
      refDx = dx;
      continue;
    }

    // 6. Figure lines.
    if (f.n < 6) continue;
    // The hundreds choose where attributes or text come from and the last two digits are the point
    // code: 105 is group 1, code 5. Groups from 200 up belong to codes of 20000 and more.
    const int group = c1 / 100;
    int pc1 = 0, pc2 = 0;
    // Symbols of number 0 have no point codes, so both stay 0 and their points are plain.
    if (st.number != 0) {
      pc1 = c1 % 100;
      pc2 = c2 % 100;
      if (pc1 == 8 || pc2 == 8) continue;
    }
    const int pen = f.n >= 7 ? static_cast<int>(f.i[2]) : 0;
    const int lt = f.n >= 8 ? static_cast<int>(f.i[3]) : 0;
    const std::string layerText = f.n >= 9 ? f.s[0] : std::string();
    std::string shape = f.n >= 10 ? f.s[1] : std::string();
    // Shape names are compared without regard to case.
    for (char& c : shape) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The four coordinates fill f[0] to f[3], so field 11 is f[4].
    const double k1 = f.n >= 11 ? f.f[4] : 0, k2 = f.n >= 12 ? f.f[5] : 0;
    const double k3 = f.n >= 13 ? f.f[6] : 0, k4 = f.n >= 14 ? f.f[7] : 0;
    const bool curve = shape == "e" || (shape.size() == 2 && shape[0] == 'a' && shape[1] >= '2' &&
                                        shape[1] <= '9');
    const bool band = shape == "a1";
    // Other shapes beginning with "e" or "a" are passed over; the remaining texts draw a straight
    // line.
    if (!curve && !band && !shape.empty() && shape != "c" && (shape[0] == 'e' || shape[0] == 'a'))
      continue;
    tagBPOINT p1{f.f[0], f.f[1]}, p2{f.f[2], f.f[3]};
    bool hasOff1 = false, hasOff2 = false;
    tagBPOINT off1{}, off2{};
    if (band) {
      tagBPOINT o1{k1, k2}, o2{k3, k4};
      if (refCode == 768) {
        if (LsSumGreater(p1.y, o1.y, yr, refDx)) o1.y = -o1.y;
        if (LsSumGreater(p2.y, o2.y, yr, refDx)) o2.y = -o2.y;
      } else if (refCode == 765 && k3 == 0 && k4 == 0) {
        LsFlipBySide(xr, &o1, p1.x);
      }
      hasOff1 = k1 != 0 || k2 != 0;
      hasOff2 = k3 != 0 || k4 != 0;
      // The offsets become points of their own, so they go through the same scaling and turning as
      // the ends they belong to.
      off1 = Add(p1, o1);
      off2 = Add(p2, o2);
    }
    // Only on commit, because looking up the colour may add an entry to the table.
    if (commit && pen == 10 && f.n >= 15) {
      const int index = AttrColorIndexOrAdd(static_cast<std::uint32_t>(f.i[4]) & 0xFFFFFFu);
      // The drawing's copy of an extended entry follows the program's
      // table (the entry may just have been filled); fixed entries keep
      // the drawing's own value (a reversed background colour).
      if (index >= ATTR_FIXED_COLORS && index < DOC_COLORS)
        doc.m_ColorTable[static_cast<std::size_t>(index)] =
            g_ColorTable[static_cast<std::size_t>(index)];
      out.SetAttrs(out.layer(), index, doc.m_nCurLineType, doc.m_nCurWidth);
    }

    // 7. Placing the points.
    auto scaleRef = [&](tagBPOINT& p) {
      p.x *= rx;
      p.y *= ry;
    };
    auto offsetRef = [&](tagBPOINT& p) {
      p.x += ex;
      p.y += ey;
    };
    if (st.number == 3) {
      // Code 5 stretches and code 6 shifts. With reference 100 and dx 200 a point at 95 goes to
      // 190 under code 5 but to 195 under code 6, which keeps its gap of 5 to the edge.
      if (pc1 == 5) scaleRef(p1), scaleRef(off1);
      if (pc2 == 5 && !curve) scaleRef(p2), scaleRef(off2);
      if (pc1 == 6) offsetRef(p1), offsetRef(off1);
      if (pc2 == 6 && !curve) offsetRef(p2), offsetRef(off2);
    }
    auto scaleFrame = [&](tagBPOINT& p) {
      p.x *= sx;
      p.y *= sy;
    };
    scaleFrame(p1);
    scaleFrame(off1);
    // On a curve p2 holds the start and end angles, not a position, so it must not be scaled.
    if (!curve && pen <= 10000) {
      scaleFrame(p2);
      scaleFrame(off2);
    }
    if (pc1 == 10) {
      // Stored after scaling but before any rotation, the state in which code 4 points are later
      // compared with it.
      startSym = {p1, p2};
      haveStart = true;
    }
    const bool endLine = pc1 == 20 || pc2 == 20;
    if (endLine) {
      endSym = {p1, p2};
      haveEnd = true;
    }
    if (endLine) {
      // On commit T turns the symbol's end line onto the direction from R to Q. Otherwise it is
      // only the end line's own angle.
      if (commit) T = GeoAngleTo(&R, &Q) - GeoAngleTo(&p1, &p2);
      else T = GeoAngleTo(&p1, &p2);
    }
    if (commit && (pc1 == 3 || pc2 == 3)) {
      const double A = GeoAngleTo(&base, &Q), B = GeoAngleTo(&base, &bl.p1);
      const double d = A - B;
      // The direction halfway from A counterclockwise to B: A 0 and B 90 give 45, A 90 and B 0
      // give 225.
      const double b = d < 0 ? A - d / 2 : A + (360 - d) / 2;
      bisect = b - GeoAngleTo(&p1, &p2);
    }
    if (R0 != 0 && (pc1 == 5 || pc1 == 6 || pc2 == 5 || pc2 == 6)) {
      p1 = FitRotate(p1, R0);
      off1 = FitRotate(off1, R0);
      if (!curve) {
        p2 = FitRotate(p2, R0);
        off2 = FitRotate(off2, R0);
      }
    }
    // These lines only define the start or end line, and by now they have set it along with T, so
    // the skipped ones leave nothing to draw.
    if (pc1 == 10 && pc2 == 10) continue;
    if (commit && pc1 == 20 && pc2 == 20) continue;
    if (commit && pc2 == 9 && pc1 == 10) continue;

    if (commit && pen <= 10000) {
      // Attributes must be taken before the points are placed, since placing can delete the base
      // or second line they are copied from. If that line is already gone, the attributes set last
      // stay in force.
      if (group == 0) {
        if (!out.RecordAttrs(lt, pen, layerText)) continue;
      } else if ((group == 1 && st.baseIndex >= 0) || (group == 2 && st.secondIndex >= 0)) {
        const LineView src = DocLines(doc)[group == 1 ? st.baseIndex : st.secondIndex];
        out.SetAttrs(src.head.layer, src.head.color, src.head.lineType, src.head.lineWidth);
      }
    }

    // Each point by its code; absolute points are not moved by the base.
    auto place = [&](tagBPOINT& p, int code, int other, bool first, bool* absolute) {
      *absolute = false;
      // Code 10 takes the real end of the base line, which is a drawing position already.
      if (code == 10 && baseLineMode) {
        p = first ? bl.p1 : bl.p2;
        *absolute = true;
        // The base line is replaced by the symbol's pieces. Setting the index to -1 keeps later
        // lines from deleting it again.
        if (commit && first && host.deleteLine && st.baseIndex >= 0) {
          host.deleteLine(st.baseIndex);
          st.baseIndex = -1;
        }
        return;
      }
      if (code == 20 && commit && st.number == 2) {
        p = first ? R : Q;
        *absolute = true;
        // The second line goes only with the second point, after the first has been placed.
        if (commit && !first && host.deleteLine && st.secondIndex >= 0) {
          host.deleteLine(st.secondIndex);
          st.secondIndex = -1;
        }
        return;
      }
      if (code == 2 && commit) {
        p = FitRotate(p, T);
        return;
      }
      if (code == 3 && commit) {
        p = FitRotate(p, bisect);
        return;
      }
      if (code == 4 && commit && curve && other == 4) {
        p = FitRotate(p, T);
        return;
      }
      if (code == 4 && commit && !curve) {
        auto isEnd = [&](const tagBLINE& l) {
          return GeoPointsNear(&p, &l.p1, GEO_TOL) || GeoPointsNear(&p, &l.p2, GEO_TOL);
        };
        // The first point is compared with the start line and the second with the end line; one
        // that touches its own line turns with that line's angle.
        const bool onOwn = first ? haveStart && isEnd(startSym) : haveEnd && isEnd(endSym);
        if (onOwn) {
          p = first ? FitRotate(p, F) : FitRotate(p, T);
          return;
        }
        if (group == 0 && haveStart && haveEnd && st.number == 2) {
          // Where the base line and the second line, each moved by the
          // point's distance from the symbol's start and end lines, meet.
          const tagBPOINT ahead = PolarAt(base, 1000, F);
          const tagBLINE b{base, ahead}, q{R, Q};
          // The symbol's lines are not mirrored, so the side found there is reversed when the
          // placement is.
          const int s1 = (GeoIsRightOfLine(&p, &startSym) != 0) != mirror ? 1 : 0;
          const int s2 = (GeoIsRightOfLine(&p, &endSym) != 0) != mirror ? 1 : 0;
          tagBLINE m1, m2;
          GeoOffsetLine(&b, s1, GeoDistanceToLine(&p, &startSym), &m1);
          GeoOffsetLine(&q, s2, GeoDistanceToLine(&p, &endSym), &m2);
          tagBPOINT x;
          // Parallel lines have no crossing; the point then falls through to the plain rotation.
          if (GeoIntersectInfiniteLines(&m1, &m2, &x)) {
            p = x;
            *absolute = true;
            return;
          }
        }
        // Here the angles are the other way round from those of points on their own line.
        p = first ? FitRotate(p, T) : FitRotate(p, F);
        return;
      }
      if (code == 0) {
        // Plain points follow the bar's angle, and on a base line its frame.
        if (R0 != 0 && !baseLineMode) p = FitRotate(p, R0);
        if (baseLineMode && F != 0) p = FitRotate(p, F);
        return;
      }
      if (!commit && mirror) {
        // On commit the mirroring is not applied to points here. A curve's centre coded 1 is left
        // unmirrored as well.
        if (code == 3) p.x = -p.x;
        else if (!(curve && first && code == 1)) p.y = -p.y;
      }
      // A point joined to one on the second line turns with that line.
      if (commit && other == 20 && st.number == 2) p = FitRotate(p, T);
      else if (F != 0) p = FitRotate(p, F);
    };
    const tagBPOINT p1Frame = p1;  // point 1 in the symbol's frame, scaled
    bool abs1 = false, abs2 = false, absO = false;
    place(p1, pc1, pc2, true, &abs1);
    // The angles held by a curve's p2 are handled in the curve part below.
    if (!curve) place(p2, pc2, pc1, false, &abs2);
    if (band) {
      place(off1, pc1, pc2, true, &absO);
      place(off2, pc2, pc1, false, &absO);
      off1 = Add(off1, base);
      off2 = Add(off2, base);
    }
    // Ends taken from real lines or from a crossing are drawing positions, and adding the base
    // would move them twice.
    if (!abs1) p1 = Add(p1, base);
    if (!curve && !abs2) p2 = Add(p2, base);

    // 9. Markers.
    if (pen == 30000) {
      if (!commit) continue;
      int kind = 0;
      if (shape == "c") {
        // Negative codes pass through this table: -1 gives kind 4 and -3 gives kind 0.
        static constexpr int kNeg[7] = {4, 1, 0, 5, 2, 3, 6};
        const int v = static_cast<int>(k1);
        if (v >= 0 && v <= 6) kind = v;
        else if (v >= -7 && v <= -1) kind = kNeg[-v - 1];
        else continue;  // no marker of that code
      }
      // For markers field 8 goes in the place where other lines pass field 7.
      if (!out.RecordAttrs(0, lt, layerText)) continue;
      const double size = doc.Settings().markerSizes[static_cast<std::size_t>(kind)];
      out.AddPoint(p1, kind, size);
      continue;
    }
    // 10. Texts.
    if (pen == 10000) {
      if (!commit) continue;
      // The text begins behind the first quote and runs to the end of the line, so it may contain
      // blanks.
      const std::size_t q = line.find('"');
      std::string content = q == std::string::npos ? std::string() : line.substr(q + 1);
      const std::size_t plus = content.find("\"+");
      bool isCounting = plus != std::string::npos;
      std::string offer = content;
      if (isCounting) {
        // The first text is offered as written, later ones as the last text plus the step: A1"+2
        // offers A1 and then A3.
        if (!st.counting) {
          std::string stepText = content.substr(plus + 2);
          int sign = 1;
          // A step in the form "(-2)" is cut to "2", and its sign is passed separately.
          if (stepText.size() >= 3 && stepText.compare(0, 2, "(-") == 0 && stepText.back() == ')') {
            stepText = stepText.substr(2, stepText.size() - 3);
            sign = -1;
          }
          st.countStep = LsParseNumber(stepText, sign);
          offer = content.substr(0, plus);
        } else {
          offer = LsIncrementNumberText(st.countStep, st.lastText);
        }
      }
      std::string placed;
      if (group == 220) {
        if (!st.lastDialogCancelled) continue;
        placed = content;
      } else if (group >= 200) {
        std::string text = offer;
        // Without a dialog in the host the text counts as cancelled.
        const bool ok = host.textDialog && host.textDialog(text);
        st.lastDialogCancelled = !ok;
        // An accepted but empty text places nothing, yet the flag above is not set for it.
        if (!ok || text.empty()) continue;
        placed = text;
        if (isCounting) {
          st.counting = true;
          // The text as it came back from the dialog is kept, so counting goes on from what the
          // user changed.
          st.lastText = text;
        }
      } else {
        placed = content;
      }
      if (!out.RecordAttrs(0, 0, layerText)) continue;
      // Only the layer comes from the symbol line; colour, line type and width are the drawing's
      // current ones.
      out.SetAttrs(out.layer(), doc.m_nCurColor, doc.m_nCurLineType, doc.m_nCurWidth);
      int L = lt, align = 0;
      bool vertical = false;
      // Field 8 packs three settings: 1203 means vertical, alignment 2 and format index 2.
      if (L >= 1000) {
        L %= 1000;
        vertical = true;
      }
      align = L / 100;
      int format = L % 100 - 1;
      if (format < 0 || !doc.FindTextFormat(format)) format = out.currentTextFormat;
      // Done after the fallback, so the current format also gets its vertical form.
      if (vertical) format = FitVerticalTextFormat(doc, format);
      // The second point gives only the direction of the text.
      out.AddText(p1, GeoAngleTo(&p1, &p2), placed, format, align);
      continue;
    }
    if (pen > 10000) continue;

    // 8. Curves.
    if (curve) {
      if (k1 == 0) continue;
      double start = p2.x;
      // From 350 to 10 the difference is -340, which becomes a sweep of 20. Equal angles mean a
      // full circle.
      double sweep = p2.y - p2.x;
      if (sweep < 0) sweep += 360;
      if (std::fabs(p2.y - p2.x) < 0.001) sweep = 360;
      start = f.f[2] + F;
      if (mirror && pc2 != 1) start = f.f[2] + F + 180 - sweep;
      if (pc2 == 2) {
        if (commit) {
          start = f.f[2] + T;
          // The start turns with T and the end with F, so the sweep takes up the difference: 0 to
          // 45 with F 90 and T 30 starts at 30 and sweeps 105, ending at 135.
          sweep += F - T;
        } else {
          start = F + T;
          if (mirror) {
            start += 180;
            sweep += 180;
          }
        }
      } else if (pc2 == 4) {
        if (commit) start = f.f[2] + T;
        else if (mirror) start = 180 - (sweep + f.f[2] + F) - 2 * (90 - F);
      }
      // The adjustment by F and T can make the sweep negative.
      if (sweep < 0) sweep += 360;
      if (pc2 == 12 && commit && st.number == 2) {
        // A corner arc between the base line and the second line: A1 and
        // A2 lie k1 from the crossing along each, M is the crossing
        // mirrored about A1-A2.
        const double d = k1 * sx;
        tagBPOINT A1{}, A2{};
        GeoPointAlong(&bl, &base, &bl.p1, d, &A1);
        const tagBLINE along2{base, Q};
        GeoPointAlong(&along2, &base, &Q, d, &A2);
        const tagBLINE chord{A1, A2};
        tagBPOINT foot{};
        GeoPerpendicularFoot(&base, &chord, &foot);
        const tagBPOINT M{2 * foot.x - base.x, 2 * foot.y - base.y};
        double S1 = GeoAngleTo(&M, &A1), S2 = GeoAngleTo(&M, &A2);
        if (pc1 == 4) {
          // At a right angle M is the fourth corner of a square, so an arc about it meets both
          // lines squarely. At other angles the centre comes from the symbol, and the feet of its
          // perpendiculars on the two lines give the arc's ends.
          if (std::fabs(GeoReduceAngle(st.endLineAngle) - 90) > 1e-6) {
            tagBPOINT c = p1Frame;
            if (mirror) c.y = -c.y;
            p1 = Add(FitRotate(c, F), base);
            const tagBLINE second{R, Q};
            tagBPOINT f1{}, f2{};
            GeoPerpendicularFoot(&p1, &bl, &f1);
            GeoPerpendicularFoot(&p1, &second, &f2);
            S1 = GeoAngleTo(&p1, &f1);
            S2 = GeoAngleTo(&p1, &f2);
          } else {
            p1 = M;
          }
          start = mirror ? S2 : S1;
        } else {
          p1 = Add(p1Frame, base);
        }
        // A mirrored corner runs from S2 to S1, so start and sweep have to change together.
        sweep = mirror ? S1 - S2 : S2 - S1;
        while (sweep < 0) sweep += 360;
        while (sweep > 360) sweep -= 360;
      }
      double csx = sx, csy = sy;
      // Code 5 on the second point stretches the curve's size, while the same code on the first
      // moves its centre.
      if (pc2 == 5) {
        csx *= rx;
        csy *= ry;
      }
      double radius = 0, ratio = 1;
      // With a positive k1 only the scales can flatten the circle. A negative one adds k2 as the
      // axis ratio: k1 -100, k2 0.5 and scales 1 and 2 give radius 100 and ratio 1.
      if (k1 > 0) {
        radius = k1 * std::fabs(csx);
        ratio = std::fabs(LsRatio(csy, csx));
      } else {
        const double q = std::fabs(LsRatio(csy, csx));
        if (q == 1) {
          radius = std::fabs(k1) * std::fabs(csx);
          ratio = k2 != 0 ? k2 : 1;
        } else {
          radius = std::fabs(k1) * std::fabs(csx);
          ratio = (k2 != 0 ? k2 : 1) * q;
        }
      }
      // A zero scale leaves no curve to draw.
      if (radius <= 0) continue;
      tagBCIRC c{p1.x, p1.y, radius, 0, sweep};
      const bool full = sweep >= 360;
      if (std::fabs(ratio - 1) < 1e-9) {
        start += R0 + k3;
        // One negative scale mirrors the arc about the y axis: start 30 with sweep 60 becomes 90.
        // Two negative scales keep the direction of travel.
        if ((csx < 0) != (csy < 0) && !full) start = 180 - start - sweep;
        c.start = GeoNormalizeAngle(start);
        const char s1 = shape.size() == 2 ? shape[1] : 'e';
        if (shape == "e" || s1 == '7') {
          out.AddArc(c);
        } else if (s1 == '2' || s1 == '3' || s1 == '4') {
          // Filled shapes are shown as a bare arc until they are committed.
          if (!commit) {
            out.AddArc(c);
            continue;
          }
          // The 5 matches neither case in ArcRegion, so the chord closes the region.
          const int variant = s1 == '2' ? 0 : s1 == '3' ? 5 : -1;
          out.AddSolidPolygon(ArcRegion(c, variant));
        } else {
          // The remaining filled shapes take k4 as the inner radius of a ring; without it a
          // partial arc is filled as a sector.
          const double inner = k4 != 0 ? std::fabs(csx) * k4 : 0;
          if (full || inner > 0) out.AddSolidCircle(inner, c);
          else out.AddSolidPolygon(ArcRegion(c, 0));
        }
      } else {
        double tilt = (st.number == 1 || st.number == 2) ? F : R0;
        if (shape[0] == 'a') tilt += k3;
        // For numbers 1 and 2 the start already contains F, while the ellipse measures it from its
        // own tilted axis, so the tilt is taken off.
        c.start = full ? 0 : GeoNormalizeAngle(start - ((st.number == 1 || st.number == 2) ? tilt : 0));
        if (shape == "e" || shape == "a7") {
          out.AddEllipse(c, ratio, tilt);
        } else {
          std::vector<tagBPOINT> pts = EllipsePoints(c, ratio, tilt, false);
          // Adding the centre makes a sector; otherwise the chord closes the shape.
          if (shape == "a2" && !full) pts.push_back(p1);
          if (shape[1] >= '5' && k4 != 0) {
            tagBCIRC inner = c;
            inner.r = std::fabs(csx) * k4;
            double r2 = ratio;
            // Shape a6 keeps the ring equally thick on both axes: radius 100, ratio 0.5 and inner
            // radius 80 give an inner half height of 30 and a ratio of 0.375.
            if (shape == "a6" && inner.r > 0)
              r2 = (radius * ratio - (radius - inner.r)) / inner.r;
            // The inner edge runs backwards so that both edges form one closed outline.
            std::vector<tagBPOINT> in = EllipsePoints(inner, r2, tilt, true);
            pts.insert(pts.end(), in.begin(), in.end());
            pts.push_back(pts.front());
          } else {
            pts.push_back(pts.front());
          }
          out.AddSolidPolygon(pts);
        }
      }
      continue;
    }

    // 11. Straight lines and bands.
    if (band && (hasOff1 || hasOff2)) {
      // Goes along the line and back over the offset points. With only one offset the shape is a
      // triangle.
      std::vector<tagBPOINT> poly{p1, p2};
      if (hasOff2) poly.push_back(off2);
      if (hasOff1) poly.push_back(off1);
      poly.push_back(p1);
      out.AddSolidPolygon(poly);
    } else {
      // A band whose offsets are all zero also ends here, as a single line.
      out.AddLine(p1, p2);
    }
  }
}

}  // namespace tv
