/*
 * Builds and measures the display records that readers put into a preview document and that the
 * drawing code takes out again. Readers append records and turn foreign angles, ellipses, line
 * types and text anchors into the document's own terms with the free helpers. Records refer to
 * shared tables by index: a head's style picks a line type or text format, its colour an entry of
 * the colour table, its layer two show flags. GetTextBox turns a text and its format into the
 * corners that both ComputeExtents and the drawing code use. ComputeExtents reads the records and
 * layer flags as they stand, so it has to run after both are set.
 */
#include "browser/preview/pv_doc.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "common/geometry/geo_intersect.h"
#include "common/geometry/geo_textbox.h"

namespace lm {

namespace {

constexpr double kDegToRad = 3.1415926535 / 180.0;

// Some colours occur twice, such as 0x330033. A search with PvNearestColor then yields the lower
// index, so the order of entries matters.
constexpr std::array<ColorRef, 216> kPalette = {
    0xCCCCCC, 0x00FFFF, 0x00FF00, 0xFFFFFF, 0x0000FF, 0xFF00FF, 0xFF0000, 0xFFFF00,
    0x009999, 0x009900, 0x999999, 0x000099, 0x990099, 0x990000, 0x999900, 0xFF9900,
    0x000000, 0x9900CC, 0x3399CC, 0x0099FF, 0x99CC99, 0xFF3399, 0x66CCFF, 0x99CCFF,
    0xCCCCFF, 0x9966FF, 0xCC66FF, 0xCC99CC, 0xFF99CC, 0xFFCCCC, 0xFF3333, 0xFF6600,
    0xFFCC66, 0xFFFF99, 0x99CC33, 0x99FF99, 0x33FF33, 0x99FFCC, 0x66FFCC, 0x00CCFF,
    0x6699FF, 0x9999CC, 0x6633FF, 0xCC00FF, 0xCC66CC, 0xFF9999, 0xFF0033, 0xCC6600,
    0xFFCC66, 0xFFFF66, 0x99CC00, 0x66FF66, 0x33FF00, 0x66FF99, 0x00FFCC, 0x33CCFF,
    0x0066FF, 0x9999FF, 0x6600FF, 0xCC33FF, 0xCC00CC, 0xFF0099, 0xFF3366, 0xCC0033,
    0xCC6633, 0xFFCC00, 0xFFFF33, 0x669900, 0x66FF33, 0x00CC66, 0x33FFCC, 0x666666,
    0x0099CC, 0x3366CC, 0x9999CC, 0x6633CC, 0x9966CC, 0xCC33CC, 0xCC3399, 0xFF0066,
    0xCC3333, 0xFF3300, 0xCC9933, 0x669933, 0x66FF00, 0x00CC00, 0x33CC66, 0x99CCCC,
    0x333333, 0x003399, 0x6666FF, 0x666699, 0x990066, 0x990033, 0x993300, 0xCC9900,
    0xCCCC00, 0x336600, 0x339933, 0x33CC33, 0x339966, 0x336666, 0x006699, 0x3333FF,
    0x333366, 0x660099, 0x993399, 0x663366, 0x660033, 0x660000, 0x663300, 0xCCCC99,
    0xCCFF99, 0x333300, 0x006600, 0x33CC00, 0x006633, 0x003333, 0x00CCCC, 0x003366,
    0x000066, 0x000033, 0x330066, 0x9933CC, 0x660066, 0x330033, 0x330033, 0x330000,
    0x996600, 0x666633, 0x99CC66, 0x339900, 0x003300, 0x009966, 0x006666, 0x336699,
    0x0000CC, 0x330099, 0x663399, 0x996699, 0x993366, 0x993366, 0xCC3300, 0x996633,
    0x666600, 0x66CC00, 0x336633, 0x009933, 0x33CC99, 0x33FFFF, 0x0066CC, 0x333399,
    0x6600CC, 0xFF33FF, 0xCC0099, 0xCC3366, 0xCC3366, 0xCC0000, 0x999933, 0xCCCC33,
    0x66CC33, 0x66CC66, 0x00CC33, 0x00CC99, 0x339999, 0x66FFFF, 0x6699CC, 0x0033FF,
    0x3333CC, 0x9900FF, 0xFF66FF, 0xFF00CC, 0xCC0066, 0xCC0066, 0xFF9933, 0x999966,
    0xCCFF00, 0x99FF00, 0x669966, 0x00FF33, 0x66CC99, 0x669999, 0x99FFFF, 0x3399FF,
    0x0033CC, 0x3300CC, 0x9933FF, 0xFF99FF, 0xFF33CC, 0xFF6699, 0xFF6699, 0xFF6666,
    0xCC9966, 0xCCCC66, 0xCCFF33, 0x99FF33, 0x33FF66, 0x33FF99, 0x33CCCC, 0xCCFFFF,
    0x3366FF, 0x3300FF, 0xCC99FF, 0xFFCCFF, 0xFF66CC, 0xCC6699, 0xCC6699, 0xFF9966,
    0xFFCC99, 0xFFFFCC, 0xCCFF66, 0x99FF66, 0xCCFFCC, 0x00FF66, 0x00FF99, 0x66CCCC,
};

// Brings an angle into 0 <= a < 360. The last test is needed because a tiny negative angle such as
// -1e-20 plus 360 rounds to exactly 360.0, which then becomes 0.
double Norm360(double a) {
  a = std::fmod(a, 360.0);
  if (a < 0) a += 360.0;
  if (a >= 360.0) a -= 360.0;
  return a;
}

}  // namespace

double PvTextFmtSize(const PvTextFmt& f) { return f.direction != 0 ? f.width : f.height; }

// The format number is not compared, so formats that differ only in number count as equal and
// FindOrAddTextFormat keeps the first of them.
bool PvTextFmtEqual(const PvTextFmt& a, const PvTextFmt& b) {
  return a.direction == b.direction && std::fabs(a.height - b.height) < 0.0001 &&
         std::fabs(a.spacing - b.spacing) < 0.0001 && std::fabs(a.width - b.width) < 0.0001;
}

const std::array<ColorRef, 256>& PvDefaultPalette() {
  // Built on the first call. Initialisation of a local static is thread-safe, so documents may be
  // constructed on several threads at once.
  static const std::array<ColorRef, 256> table = [] {
    std::array<ColorRef, 256> t{};
    t.fill(0xFFFFFFFFu);
    std::copy(kPalette.begin(), kPalette.end(), t.begin());
    return t;
  }();
  return table;
}

// The arrays start zeroed, which would hide every layer; readers only need to clear the flags of
// hidden ones.
PvDoc::PvDoc() {
  showGroup.fill(1);
  showLayer.fill(1);
  colors = PvDefaultPalette();
}

std::size_t PvDoc::AppendPolylinePoints(const PvHead& head, const tagBPOINT* pts, std::size_t n) {
  PvPoly p;
  p.head = head;
  p.points.assign(pts, pts + n);
  polys.push_back(std::move(p));
  return polys.size() - 1;
}

// Only the low 24 bits are compared, so a free entry 0xFFFFFFFF counts as white: on a white
// background it becomes 0x000000. On a black background an entry 0x000000 becomes 0xFFFFFF.
void PvDoc::ReplaceBackgroundColours(int n) {
  n = std::clamp(n, 0, 256);
  for (int i = 0; i < n; ++i)
    if ((colors[i] & 0xFFFFFFu) == (back & 0xFFFFFFu)) colors[i] = (colors[i] ^ 0xFFFFFFu) & 0xFFFFFFu;
}

const char* PvShortfallText(PvShortfall s) {
  switch (s) {
    case PvShortfall::CutShort:
      return "［不完全: ファイルが途中で切れています］";
    case PvShortfall::TooLarge:
      return "［ファイルが大きすぎて表示できません］";
    case PvShortfall::PartsLeftOut:
      return "［不完全: 一部を表示していません］";
    default:
      return "";
  }
}

// Colours, layer flags, extents, captions, content kind and shortfall keep their values, so
// reusing a document means resetting those separately.
void PvDoc::FreeAll() {
  notLoaded = false;
  textFmts.clear();
  lines.clear();
  polys.clear();
  circs.clear();
  texts.clear();
  fills.clear();
  strokes.clear();
}

// Both the group and the layer must be on: layer 35 needs showGroup[2] and showLayer[35]. Numbers
// outside 0..255 belong to no flag and count as shown, which also keeps the array accesses in
// range.
bool PvDoc::IsLayerShown(int layer) const {
  if (layer < 0 || layer > 255) return true;
  return showGroup[layer / 16] != 0 && showLayer[layer] != 0;
}

// Approximates an elliptical arc by a polyline, running counter-clockwise from start to end. The
// points are computed in the ellipse's own frame, then turned by the tilt and moved to the centre.
// Nothing is appended for non-finite angles or sizes, or when all points fall together.
void PvDoc::AddEllipsePolyline(const PvArcEnd& arc, double ratio, double tilt) {
  double s = arc.start, e = arc.end;
  if (!std::isfinite(s) || !std::isfinite(e) || !std::isfinite(arc.r) || !std::isfinite(ratio) ||
      !std::isfinite(tilt))
    return;
  // Keeps the sweep positive across 0 degrees: start 350 and end 10 become -10 to 10, a sweep of
  // 20.
  if (e < s) s -= 360.0;
  double t = std::fmod(tilt, 360.0);
  const double ct = std::cos(t * kDegToRad), st = std::sin(t * kDegToRad);
  double len = arc.r * 6.283185307 * (e - s) / 360.0;
  // Aims at one segment per 2 units of arc length, measured with arc.r, as an even number from 20
  // to 180. A full circle of radius 50 has length 314.16, so nd is 157.08 and n is 156.
  double nd = len / 2.0;
  int n;
  // Written as a negated comparison so that a NaN lands here too, before the cast to int could
  // meet it.
  if (!(nd <= 180.0)) n = 180;
  else if (nd < 20.0) n = 20;
  else n = static_cast<int>(nd) & ~1;
  if (n < 20) n = 20;
  const double step = (e - s) / n;
  std::vector<tagBPOINT> pts;
  pts.reserve(n + 1);
  tagBPOINT prev{};
  for (int i = 0; i <= n; ++i) {
    // The last point takes the end angle itself, because the repeated addition of step may stop
    // slightly short and leave a closed ellipse open.
    double a = (i < n ? s : e) * kDegToRad;
    double x = arc.r * std::cos(a), y = arc.r * std::sin(a) * ratio;
    tagBPOINT p{x, y};
    if (t != 0) p = {x * ct - y * st, x * st + y * ct};
    p.x += arc.cx;
    p.y += arc.cy;
    if (i == 0 || !GeoPointsEqual(&p, &prev)) pts.push_back(p);
    prev = p;
    s = std::min(s + step, e);
  }
  if (pts.size() > 1) AppendPolylinePoints(arc.head, pts.data(), pts.size());
}

// Scales the ellipse by sx and sy, then turns it by the angle given as sine and cosine. Returns 0
// when the result is round to within 0.001, so that it can be kept as a circle, and 1 otherwise.
// It also returns 1, with *e untouched, when no axes can be derived. Centre and sweep are not
// changed here.
int PvDoc::ScaleEllipse(PvEllipse* e, double sx, double sy, double sinA, double cosA) const {
  double a = e->r, b = e->r * e->ratio, t = e->tilt;
  // The calculation runs with the longer axis as a; the tilt turns by 90 degrees to match, and
  // both are swapped back afterwards so that r stays the axis that start is measured from.
  const bool swapped = e->ratio > 1.0;
  if (swapped) {
    std::swap(a, b);
    t = Norm360(t + 90.0);
  }
  const double S = std::sin(t * kDegToRad), C = std::cos(t * kDegToRad);
  // A scaled ellipse is the sum of two circular motions in opposite directions, with amplitudes
  // K/2 and J/2 and phases P and Q. Half the sum of the phases shifts the start parameter (alpha),
  // half their difference is the new tilt (beta), and the axes are (K + J) / 2 and (K - J) / 2.
  const double P = std::atan2((a * sy + b * sx) * S, (a * sx + b * sy) * C);
  const double Q = std::atan2((b * sx - a * sy) * S, (a * sx - b * sy) * C);
  const double alpha = (P + Q) / 2.0, beta = (P - Q) / 2.0;
  double K, J;
  // K and J can be had from the sines or the cosines; the pair without a zero divisor is taken. A
  // circle of radius 10 scaled by 2 and 1 has P = Q = 0, so the cosines give K = 30 and J = 10,
  // hence axes 20 and 10 and ratio 0.5.
  if (std::sin(P) != 0 && std::sin(Q) != 0) {
    K = (a * sy + b * sx) * S / std::sin(P);
    J = (b * sx - a * sy) * S / std::sin(Q);
  } else if (std::cos(P) != 0 && std::cos(Q) != 0) {
    K = (a * sx + b * sy) * C / std::cos(P);
    J = (a * sx - b * sy) * C / std::cos(Q);
  } else {
    return 1;
  }
  double a2 = (K + J) / 2.0, b2 = (K - J) / 2.0;
  double tilt = Norm360(beta / kDegToRad);
  if (swapped) {
    std::swap(a2, b2);
    tilt = Norm360(tilt - 90.0);
  }
  if (a2 == 0) return 1;
  e->r = a2;
  e->ratio = std::fabs(b2 / a2);
  if (e->r < 0) e->r = -e->r;
  if (std::fabs(e->ratio - 1.0) < 0.001) {
    if (e->sweep != 360.0) e->start = PvRotateAngle(e->start, sinA, cosA);
    return 0;
  }
  if (e->sweep != 360.0) e->start = Norm360(e->start + alpha / kDegToRad);
  e->tilt = PvRotateAngle(tilt, sinA, cosA);
  return 1;
}

// Only the signs of the scales matter. A mirror reverses the direction of the arc, so the old end
// becomes the new start while the sweep stays. For start 30 and sweep 60, a negative sx gives 180
// - 90 = 90, and a negative sy alone gives 360 - 90 = 270.
void PvMirrorArc(double* start, double sweep, double sx, double sy) {
  if (sx < 0) {
    *start = 180.0 - (*start + sweep);
    if (*start < 0) *start += 360.0;
  }
  if (sy < 0) {
    *start = 360.0 - (*start + sweep);
    if (*start < 0) *start += 360.0;
  }
}

// Adds the rotation with the angle-sum formulas on a unit vector, so callers pass the sine and
// cosine they already have, and reads the angle back from the vector.
double PvRotateAngle(double angle, double sinA, double cosA) {
  const double c = std::cos(angle * kDegToRad), s = std::sin(angle * kDegToRad);
  tagBPOINT o{0, 0}, v{c * cosA - s * sinA, c * sinA + s * cosA};
  return GeoAngleTo360(&o, &v);
}

// Corners come out as lower left, lower right, upper right, upper left as seen along the text,
// then the first again to close the outline; DrawTexts relies on this order. A box of 10 by 4
// centred both ways on the origin at angle 0 runs from (-5, -2) to (5, 2). Unknown alignment
// values act as left and bottom.
void PvTextBox(const tagBPOINT& pos, double angle, int hAlign, int vAlign, double width,
               double height, tagBPOINT out[5]) {
  const double dx = std::cos(angle * kDegToRad), dy = std::sin(angle * kDegToRad);
  tagBPOINT b1 = pos, b2 = pos;
  if (hAlign == kPvRight) {
    b1 = {pos.x - dx * width, pos.y - dy * width};
  } else if (hAlign == kPvCentre) {
    b1 = {pos.x - dx * width / 2, pos.y - dy * width / 2};
    b2 = {pos.x + dx * width / 2, pos.y + dy * width / 2};
  } else {
    b2 = {pos.x + dx * width, pos.y + dy * width};
  }
  // Unit normal to the left of the direction (upwards for angle 0).
  const double nx = -dy, ny = dx;
  double lo, hi;  // offsets of the lower and the upper edge
  if (vAlign == kPvTop) {
    lo = -height;
    hi = 0;
  } else if (vAlign == kPvMiddle) {
    lo = -height / 2;
    hi = height / 2;
  } else {
    lo = 0;
    hi = height;
  }
  out[0] = {b1.x + nx * lo, b1.y + ny * lo};
  out[1] = {b2.x + nx * lo, b2.y + ny * lo};
  out[2] = {b2.x + nx * hi, b2.y + ny * hi};
  out[3] = {b1.x + nx * hi, b1.y + ny * hi};
  out[4] = out[0];
}

// The block is as wide as its longest line. A style beyond the format list falls back to a format
// with zero sizes.
bool PvDoc::GetTextBox(const PvText& t, tagBPOINT out[5]) const {
  PvTextFmt f;
  if (t.head.style < textFmts.size()) f = textFmts[t.head.style];
  const bool vertical = f.direction != 0;
  const double g = f.spacing;
  // In a vertical format the character height runs along the line and the width across it.
  const double w = vertical ? f.height : f.width;
  const double h = vertical ? f.width : f.height;
  double blockW = 0;
  int nLines = 0;
  const char* p = t.text.c_str();
  for (;;) {
    int nh = 0, nf = 0;
    const char* stop = StrCountHalfFullWidth(p, &nh, &nf);
    double len = vertical ? GeoTextLengthUniform(nh, nf, w, g) : GeoTextLength(nh, nf, w / 2, w, g);
    if (nh + nf == 0) len = 0;
    blockW = std::max(blockW, len);
    ++nLines;
    // Lines go on only where the count stopped at a CR; a following LF belongs to the same break.
    // A text that ends in a break therefore counts one more, empty line.
    if (*stop != '\r') break;
    p = stop + 1;
    if (*p == '\n') ++p;
  }
  double blockH = h * nLines;
  // Gaps lie only between lines: three lines of height 4 with spacing 1 give 12 + 2 = 14. A
  // negative spacing adds nothing.
  if (nLines > 1 && t.lineSpacing > 0) blockH += t.lineSpacing * (nLines - 1);
  PvTextBox(t.pos, t.angle, t.hAlign, t.vAlign, blockW, blockH, out);
  return true;
}

void PvDoc::ComputeExtents() {
  // Starting inverted lets the first point set all four limits.
  tagBPOINT mn{DBL_MAX, DBL_MAX}, mx{-DBL_MAX, -DBL_MAX};
  auto add = [&](const tagBPOINT& p) {
    // One infinite coordinate would stretch the extents without limit, so such points are left
    // out.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    mn.x = std::min(mn.x, p.x);
    mn.y = std::min(mn.y, p.y);
    mx.x = std::max(mx.x, p.x);
    mx.y = std::max(mx.y, p.y);
  };
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (!IsLayerShown(it->head.layer)) continue;
    add(it->line.p1);
    add(it->line.p2);
  }
  for (auto it = polys.rbegin(); it != polys.rend(); ++it) {
    if (!IsLayerShown(it->head.layer)) continue;
    for (const auto& p : it->points) add(p);
  }
  for (auto it = circs.rbegin(); it != circs.rend(); ++it) {
    if (!IsLayerShown(it->head.layer)) continue;
    const tagBCIRC& a = it->arc;
    // Arcs bypass add, so they need their own test for finite values.
    if (!std::isfinite(a.cx) || !std::isfinite(a.cy) || !std::isfinite(a.r) ||
        !std::isfinite(a.start) || !std::isfinite(a.sweep))
      continue;
    GeoBoundsAddArc(&a, &mn, &mx);
  }
  for (auto it = texts.rbegin(); it != texts.rend(); ++it) {
    if (!IsLayerShown(it->head.layer)) continue;
    tagBPOINT box[5];
    GetTextBox(*it, box);
    for (int i = 0; i < 4; ++i) add(box[i]);
  }
  extent = {mn, mx};
}

// The index goes into PvHead::style, which is one byte, so only values up to 255 fit there.
int PvDoc::FindOrAddTextFormat(const PvTextFmt& f) {
  for (std::size_t i = 0; i < textFmts.size(); ++i)
    if (PvTextFmtEqual(textFmts[i], f)) return static_cast<int>(i);
  textFmts.push_back(f);
  return static_cast<int>(textFmts.size() - 1);
}

// The scale must be set first, as sizes are multiplied by it: at scale 50, number 3 becomes 3.2 *
// 50 = 160. In an empty list the horizontal formats take indexes 0-9 and the vertical ones 10-19,
// both numbered 1-10.
void PvDoc::AddDefaultTextFormats() {
  static constexpr double kSizes[10] = {2.0, 2.5, 3.2, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0};
  for (int dir : {0, 3}) {
    for (int i = 0; i < 10; ++i) {
      PvTextFmt f;
      f.number = i + 1;
      f.height = f.width = kSizes[i] * scale;
      f.direction = static_cast<std::uint8_t>(dir);
      textFmts.push_back(f);
    }
  }
}

const PvLineTypeDef& PvBuiltinLineType(int type) {
  static const PvLineTypeDef kTypes[15] = {
      {0, {}},
      {2, {1, -1}},
      {2, {2, -1}},
      {2, {6, -1}},
      {4, {40, -1, 1, -1}},
      {4, {60, -1, 1, -1}},
      {6, {40, -1, 1, -1, 1, -1}},
      {6, {60, -1, 1, -1, 1, -1}},
      {4, {20, -1, 1, -1}},
      {6, {20, -1, 1, -1, 1, -1}},
      {6, {20, -1, 20, -1, 1, -1}},
      {8, {20, -1, 20, -1, 1, -1, 1, -1}},
      {8, {60, -1, 1, -1, 1, -1, 1, -1}},
      {8, {20, -1, 1, -1, 1, -1, 1, -1}},
      {10, {20, -1, 20, -1, 1, -1, 1, -1, 1, -1}},
  };
  // An unknown type is drawn solid. The lengths repeat along the line: type 4 is a dash of 40, a
  // gap of 1, a dash of 1 and a gap of 1, so its period is 43.
  return kTypes[type >= 0 && type < 15 ? type : 0];
}

// Returns -1 where the preview has no line type for the style. Test for it before storing the
// result in PvHead::style, where it would turn into 255.
int JwLineTypeToPreview(int style, bool keepAux) {
  if (style == 0) return 0;
  if (style >= 1 && style <= 8) return style - 1;
  if (style == 9 || style == 10) return keepAux ? 1 : -1;
  if (style >= 11 && style <= 15) return 0;
  if (style == 16) return 5;
  if (style == 17) return 7;
  if (style == 18 || style == 19) return 3;
  return -1;
}

// Attachment points count row by row from the top left, so k % 3 is the column here and k / 3 the
// row in PvAttachVAlign: 5 means right and middle. Values outside 0..8 act as top left.
std::uint8_t PvAttachHAlign(int k) {
  static constexpr std::uint8_t h[3] = {kPvLeft, kPvCentre, kPvRight};
  if (k < 0 || k > 8) k = 0;
  return h[k % 3];
}

std::uint8_t PvAttachVAlign(int k) {
  static constexpr std::uint8_t v[3] = {kPvTop, kPvMiddle, kPvBottom};
  if (k < 0 || k > 8) k = 0;
  return v[k / 3];
}

// The top byte is ignored, so a free entry 0xFFFFFFFF competes as white. An empty table also gives
// 0, which is then no valid index.
int PvNearestColor(ColorRef c, const ColorRef* table, int count) {
  int best = 0;
  long long bestD = -1;
  for (int i = 0; i < count; ++i) {
    long long dr = static_cast<int>(c & 0xFF) - static_cast<int>(table[i] & 0xFF);
    long long dg = static_cast<int>((c >> 8) & 0xFF) - static_cast<int>((table[i] >> 8) & 0xFF);
    long long db = static_cast<int>((c >> 16) & 0xFF) - static_cast<int>((table[i] >> 16) & 0xFF);
    long long d = dr * dr + dg * dg + db * db;
    if (bestD < 0 || d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return best;
}

}  // namespace lm
