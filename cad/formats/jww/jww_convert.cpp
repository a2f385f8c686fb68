/*
 * Turns the records of a parsed JWW drawing or JWS part into entities of a CDrawDoc. ApplyHeader
 * comes first: it sets paper, layers, pens, SXF tables and text formats and fills the maps that
 * later turn pen numbers into colours and widths. ConvertFile then picks the origin and
 * ConvertList walks the items, going into block references with a nested JwwXform. The record
 * converters share one rule: 1 means go on, even when a record was skipped, and 0 means that a
 * store or hook failed and the run must stop.
 */
#include "cad/formats/jww/jww_convert.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <unordered_map>
#include <utility>

#include "cad/model/attr_tables.h"
#include "cad/model/doc_summary.h"
#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_geom.h"
#include "cad/model/mark_shape.h"
#include "cad/model/record_ops.h"
#include "common/geometry/geo.h"
#include "common/geometry/paper.h"
#include "platform/cp932.h"
#include "platform/mbcs.h"

namespace tv::jww {

namespace {

// Multiplying by this turns radians into degrees, dividing turns degrees into radians. The record
// angles are in radians, the document's in degrees.
constexpr double kDeg = GEO_DEG_PER_RAD;
constexpr int kMaxTextFormats = 64;
// The first ten formats are left out of the search for a match in TextFormatFor.
constexpr int kFirstFreeFormat = 10;  // formats searched from the eleventh on

// Fixed own line type per SXF line type 0-15.
constexpr std::array<int, 16> kSxfOwnLineType = {0, 0, 2, 3, 5, 7, 12, 1, 4, 6, 8, 10, 9, 11, 13, 14};

// Red sits in the lowest byte: Rgb(255, 128, 0) is 0x0080FF.
constexpr std::uint32_t Rgb(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }

bool Finite(double v) { return std::isfinite(v); }

// Angles that are not finite become 0 here, so callers need no test of their own.
double Norm(double a) { return Finite(a) ? GeoNormalizeAngle(a) : 0.0; }

bool Same(const tagBPOINT& a, const tagBPOINT& b) { return GeoPointsEqual(&a, &b) != 0; }

// Cuts a CP932 string to at most max bytes without splitting a character.
std::string CutCp932(const std::string& s, std::size_t max) {
  // With max 8, seven single bytes followed by a double-byte character are cut to 7 bytes. A lone
  // lead byte at the end makes i pass the size, which the min below catches.
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t n = cw::IsDBCSLeadByte(static_cast<unsigned char>(s[i])) ? 2 : 1;
    if (i + n > max) break;
    i += n;
  }
  return s.substr(0, std::min(i, s.size()));
}

// The ellipse outline's points (local frame) for the arc solids.
std::vector<tagBPOINT> EllipsePointsLocal(double cx, double cy, double a, double ratio,
                                          double tiltDeg, double startDeg, double sweepDeg) {
  // One step for each 5 degrees, but at least 8 and at most 720: a full turn gets 72 steps, 90
  // degrees get 18, and 20 degrees get 8 instead of 4.
  const int n = std::clamp(static_cast<int>(std::ceil(sweepDeg / 360.0 * 72)), 8, 720);
  const double ct = std::cos(tiltDeg / kDeg), st = std::sin(tiltDeg / kDeg);
  std::vector<tagBPOINT> pts;
  pts.reserve(static_cast<std::size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) {
    // The angle is the ellipse's parameter, applied before the flattening, and not the direction
    // seen from the centre. Both ends are included, so n steps give n + 1 points.
    const double p = (startDeg + sweepDeg * i / n) / kDeg;
    const double x = a * std::cos(p), y = a * ratio * std::sin(p);
    pts.push_back({cx + x * ct - y * st, cy + x * st + y * ct});
  }
  return pts;
}

bool TangentCorner(const tagBPOINT& c, const tagBPOINT& s, const tagBPOINT& e, tagBPOINT* out) {
  // Lines through s and e perpendicular to the radii cross at the corner.
  const double ux = s.x - c.x, uy = s.y - c.y, vx = e.x - c.x, vy = e.y - c.y;
  // The determinant vanishes when the radii are parallel, at a sweep of 0 or 180 degrees, where
  // the tangents do not meet. For centre (0,0), s (1,0) and e (0,1) it is 1 and the corner is
  // (1,1).
  const double det = ux * vy - uy * vx;
  if (std::fabs(det) < 1e-12) return false;
  const double a = ux * s.x + uy * s.y, b = vx * e.x + vy * e.y;
  out->x = (a * vy - uy * b) / det;
  out->y = (ux * b - a * vx) / det;
  return Finite(out->x) && Finite(out->y);
}

}  // namespace

// ---- transform ------------------------------------------------------------------------------

tagBPOINT JwwTransformPoint(const JwwXform& t, double x, double y) {
  // Scale first, then turn, then shift; another order gives other points. With scales 2, angle 90
  // and offset (10,0), the point (1,0) goes to (2,0), (0,2) and at last (10,2).
  double px = t.sx * x, py = t.sy * y;
  if (t.angle != 0) {
    const double rx = px * t.cs - py * t.sn;
    const double ry = px * t.sn + py * t.cs;
    px = rx;
    py = ry;
  }
  return {px + t.ox, py + t.oy};
}

JwwXform JwwNestXform(const JwwXform& t, double x, double y, double sx, double sy,
                      double angleDegrees) {
  JwwXform n;
  // The reference's own position goes through the transform it sits in,
  // so that a block inside a turned or scaled block turns and scales with
  // it.
  const tagBPOINT at = JwwTransformPoint(t, Finite(x) ? x : 0, Finite(y) ? y : 0);
  n.ox = at.x;
  n.oy = at.y;
  // Angles add up and scales multiply per axis. A value that is not finite counts as no turn or
  // scale 1.
  n.angle = t.angle + (Finite(angleDegrees) ? angleDegrees : 0);
  n.sx = t.sx * (Finite(sx) ? sx : 1);
  n.sy = t.sy * (Finite(sy) ? sy : 1);
  // Only the sizes of the scales are compared, so a mirror such as -2 and 2 still counts as
  // uniform. Code that relies on uniform has to look at the signs itself where a mirror matters.
  n.uniform = std::fabs(std::fabs(n.sx) - std::fabs(n.sy)) < 0.01;
  // JwwTransformPoint turns with cs and sn and uses the angle just as a test for zero, so these
  // must be renewed whenever the angle changes.
  n.cs = std::cos(n.angle / kDeg);
  n.sn = std::sin(n.angle / kDeg);
  return n;
}

// ---- tables -----------------------------------------------------------------------------------

int JwLineType(int s, bool bAux, bool hasAuxLayer, const JwwMaps& maps) {
  // A result of -1 means that the record is left out. Styles 1 to 8 map to 0 to 7, and from 30 on
  // the SXF table is asked, style 32 reading its entry 2. With bAux, style 9 returns 8 as a sign
  // for the auxiliary attributes, if there is an auxiliary layer.
  if (s == 0) return 0;
  if (s >= 1 && s <= 8) return s - 1;
  if (s == 9) return bAux ? (hasAuxLayer ? 8 : -1) : 10;
  if (s == 10) return bAux ? -1 : 10;
  if (s >= 11 && s <= 15) return 0;
  if (s == 16) return 5;
  if (s == 17) return 7;
  if (s == 18 || s == 19) return 3;
  if (s >= 30 && s < 63) return maps.sxfLineType[static_cast<std::size_t>(s - 30)];
  return -1;
}

// Marker codes run from 0 down to -7 and index the table by their negative: -1 gives kind 4. Any
// other code gives kind 0.
int JwMarkerKind(int code) {
  static constexpr int kKinds[8] = {0, 4, 1, 0, 5, 2, 3, 6};
  if (code > 0 || code < -7) return 0;
  return kKinds[-code];
}

JwTextStyle JwTextStyleOf(std::uint32_t kind) {
  JwTextStyle s;
  // The number packs two things: the last four digits are the text kind, the ten-thousands are
  // style bits. 20003 is kind 3 in weight 700, and 30005 is kind 5 italic in weight 700.
  s.font = static_cast<int>(kind % 10000);
  const std::uint32_t style = kind / 10000;
  s.italic = (style & 1) != 0;
  s.weight = (style & 2) ? 700 : 400;
  return s;
}

// Reads "^@BM", a path up to the first comma and as many as six numbers. "^@BMa.BMP,50,30" gives
// width 50, height 30 and the default scale 1. out may be partly filled when the result is false.
bool ParseJwImageText(const std::string& text, JwImageText* out) {
  *out = JwImageText{};
  if (text.rfind("^@BM", 0) != 0) return false;
  const std::string rest = text.substr(4);
  const std::size_t comma = rest.find(',');
  out->path = rest.substr(0, comma);
  std::string ext;
  const std::size_t dot = out->path.rfind('.');
  if (dot != std::string::npos) ext = out->path.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext != ".bmp") return false;
  if (comma == std::string::npos) return false;
  double v[6] = {0, 0, 0, 0, 1, 0};
  const char* p = rest.c_str() + comma + 1;
  const char* end = rest.c_str() + rest.size();
  // Reading stops at the first thing that is not a finite number, and the numbers before it are
  // kept. The missing ones keep their defaults.
  int n = 0;
  while (n < 6 && p < end) {
    while (p < end && *p == ' ') ++p;
    double d = 0;
    const auto r = std::from_chars(p, end, d);
    if (r.ec != std::errc() || !Finite(d)) break;
    v[n++] = d;
    p = r.ptr;
    if (p < end && *p == ',') ++p;
    else break;
  }
  out->numbers = n;
  out->width = v[0];
  // With a single number the height equals the width.
  out->height = n == 1 ? v[0] : v[1];
  out->cropX = v[2];
  out->cropY = v[3];
  out->scale = v[4];
  out->rotation = v[5];
  // At least one number is needed, and a placement with a rotation is refused.
  return n >= 1 && out->rotation == 0;
}

JwImageCrop JwImageCropRegion(int imageW, int imageH, const JwImageText& t) {
  JwImageCrop c;
  if (imageW <= 0 || imageH <= 0 || !Finite(t.width) || !Finite(t.height) || !Finite(t.scale))
    return c;
  // Height of the kept region: image height x height / (width / scale x
  // image height / image width); every divisor is checked.
  if (t.scale == 0 || t.width == 0) return c;
  // The height in drawing units that the whole image would have at this scale. For an image of 200
  // x 100, width 50, height 25 and scale 0.5 it is 50, so the kept region is 100 wide and 100 * 25
  // / 50 = 50 high.
  const double denom = t.width / t.scale * static_cast<double>(imageH) / imageW;
  if (denom == 0 || !Finite(denom)) return c;
  double w = t.scale * imageW;
  double h = static_cast<double>(imageH) * t.height / denom;
  double left = imageW * t.cropX;
  double bottom = imageW * t.cropY;  // from the bottom edge
  if (!Finite(w) || !Finite(h) || !Finite(left) || !Finite(bottom)) return c;
  // The corner is limited before the size, because the room left for width and height depends on
  // it. The casts to int below drop fractions, and a region under one pixel is then not valid.
  left = std::clamp(left, 0.0, static_cast<double>(imageW));
  bottom = std::clamp(bottom, 0.0, static_cast<double>(imageH));
  w = std::clamp(w, 0.0, imageW - left);
  h = std::clamp(h, 0.0, imageH - bottom);
  c.left = static_cast<int>(left);
  c.bottom = static_cast<int>(bottom);
  c.width = static_cast<int>(w);
  c.height = static_cast<int>(h);
  c.valid = c.width > 0 && c.height > 0;
  return c;
}

std::filesystem::path JwImagePath(const std::string& written, const std::filesystem::path& temp,
                                  const std::filesystem::path& drawingFolder) {
  // Separators are found character by character: the second byte of a
  // double-byte character may be the byte of '\\'.
  std::string s;
  // lastSep counts in s, the rewritten string, and not in written.
  std::size_t lastSep = std::string::npos;
  for (std::size_t i = 0; i < written.size();) {
    const std::size_t next = std::min(cw::MbCharNext(written, i), written.size());
    if (next == i + 1 && (written[i] == '\\' || written[i] == '/')) {
      lastSep = s.size();
      s.push_back('/');
    } else {
      s.append(written, i, next - i);
    }
    // Moves on by at least one byte, so the loop ends even if MbCharNext returns the same place.
    i = next > i ? next : i + 1;
  }
  std::string lower = s.substr(0, 6);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::filesystem::path p;
  // The folder part after %temp% is dropped: "%temp%\a\b.bmp" becomes b.bmp in the temp folder.
  // Without a temp folder or a name the result is an empty path.
  if (lower == "%temp%") {
    if (temp.empty()) return {};
    // Only the base name: the extraction folder keeps nothing else.
    const std::string name = lastSep != std::string::npos && lastSep >= 6 ? s.substr(lastSep + 1)
                                                                          : s.substr(6);
    if (name.empty()) return {};
    p = temp / cw::Cp932ToUtf8(name);
  } else {
    p = std::filesystem::path(cw::Cp932ToUtf8(s));
    // Relative paths ("..\\x.bmp" included) are the drawing folder's.
    if (p.is_relative()) p = drawingFolder / p;
  }
  return p.lexically_normal();
}

// ---- the converter ----------------------------------------------------------------------------

JwwConverter::JwwConverter(CDrawDoc& doc, JwwMode mode, const JwwConvertSettings& settings,
                           JwwConvertHooks hooks, JwwConvertLimits limits)
    : m_doc(doc), m_mode(mode), m_set(settings), m_hooks(std::move(hooks)), m_limits(limits) {
  // All pens start with colour 1 and width 1, so the maps hold usable indices even before
  // ApplyHeader.
  m_maps.penColor.fill(1);
  m_maps.penWidth.fill(1);
  SetDefaultMaps();
}

void JwwConverter::SetDefaultMaps() {
  // The last of the 18 colours is the complement of the background, black on white, so that it
  // stands out. Entries past the 18th repeat it.
  const std::uint32_t bg = m_doc.Settings().backgroundColor & 0xFFFFFF;
  const std::uint32_t colours[18] = {
      Rgb(0, 0, 0),       Rgb(0, 0, 0),       Rgb(255, 0, 0),     Rgb(0, 255, 0),
      Rgb(0, 0, 255),     Rgb(255, 255, 0),   Rgb(255, 0, 255),   Rgb(0, 255, 255),
      Rgb(255, 255, 255), Rgb(192, 0, 128),   Rgb(192, 128, 64),  Rgb(255, 128, 0),
      Rgb(128, 192, 128), Rgb(0, 128, 255),   Rgb(128, 64, 255),  Rgb(192, 192, 192),
      Rgb(128, 128, 128), (~bg) & 0xFFFFFF};
  for (int i = 0; i < 18; ++i) m_maps.sxfColor[static_cast<std::size_t>(i)] = AttrColorIndexOrAdd(colours[i]);
  for (std::size_t i = 18; i < m_maps.sxfColor.size(); ++i) m_maps.sxfColor[i] = m_maps.sxfColor[17];
  m_maps.sxfWidth.fill(m_set.baseWidth);
  for (std::size_t j = 0; j < m_maps.sxfLineType.size(); ++j)
    m_maps.sxfLineType[j] = j < kSxfOwnLineType.size() ? kSxfOwnLineType[j] : 0;
}

// Finds the width slot for mm in three steps: an equal slot within 0.0001 mm, else an empty slot
// from 11 on, which is then filled, else the nearest slot. It can therefore change the document's
// width table.
int JwwConverter::WidthIndex(double mm) {
  auto& w = m_doc.m_WidthMm;
  if (!Finite(mm)) return m_set.baseWidth;
  for (int i = 1; i < DOC_WIDTHS; ++i)
    if (w[static_cast<std::size_t>(i)] > 0 && std::fabs(w[static_cast<std::size_t>(i)] - mm) <= 0.0001) return i;
  for (int i = 11; i < DOC_WIDTHS; ++i)
    if (w[static_cast<std::size_t>(i)] == 0) {
      w[static_cast<std::size_t>(i)] = mm;
      return i;
    }
  int best = m_set.baseWidth;
  double bestDiff = -1;
  for (int i = 1; i < DOC_WIDTHS; ++i) {
    const double v = w[static_cast<std::size_t>(i)];
    if (v <= 0) continue;
    const double d = std::fabs(v - mm);
    if (bestDiff < 0 || d < bestDiff) {
      bestDiff = d;
      best = i;
    }
  }
  return best;
}

void JwwConverter::ApplyHeader(const JwwFile& file) {
  // The remembered attributes were made with the old pen maps, so they must go before the maps
  // change.
  m_lineAttrs.valid = false;
  const JwwHeader& h = file.header;
  m_version = h.version;
  CDrawDoc& d = m_doc;
  // Empties the slots that WidthIndex hands out, so that widths of an earlier run do not use them
  // up.
  for (int i = 11; i < DOC_WIDTHS; ++i) d.m_WidthMm[static_cast<std::size_t>(i)] = 0;
  // A part takes its pen colours from the settings and leaves the document's paper, layers, names
  // and formats alone.
  if (m_mode == JwwMode::Part) {
    // Pens 1-8 of a part come from the part's pen settings; widths 1.
    for (int i = 1; i <= 8; ++i)
      m_maps.penColor[static_cast<std::size_t>(i)] = m_set.jwsPenColor[static_cast<std::size_t>(i - 1)];
    m_maps.penWidth.fill(1);
    SetDefaultMaps();
  } else {
    // This has to come before the pens add their colours. The SXF colour indices made in the
    // constructor may be stale after it, which is why both branches of the SXF step below fill
    // that map again.
    AttrClearExtendedColors();
    // Memo: the title up to the first CR LF, the subject after it.
    if (CDocSummaryProps* s = d.Summary()) {
      // Without a line break the whole memo is the title and the subject stays untouched; an empty
      // title leaves the old one in place.
      const std::size_t crlf = h.memo.find("\r\n");
      const std::string title = h.memo.substr(0, crlf);
      if (!title.empty()) s->SetTitle(title);
      if (crlf != std::string::npos) s->SetSubject(h.memo.substr(crlf + 2));
    }
    // Paper.
    d.m_nPaper = std::clamp(h.paperIndex, 0, 28);
    tagBLINE paper{};
    PaperGetSize(d.m_nPaper, &paper);
    d.m_Native.paperFrame[0] = d.m_Native.appliedPaperFrame[0] = paper.p1.x;
    d.m_Native.paperFrame[1] = d.m_Native.appliedPaperFrame[1] = paper.p1.y;
    d.m_Native.paperFrame[2] = d.m_Native.appliedPaperFrame[2] = paper.p2.x;
    d.m_Native.paperFrame[3] = d.m_Native.appliedPaperFrame[3] = paper.p2.y;
    // Layer groups and layers.
    for (int g = 0; g < kJwLayerGroups; ++g) {
      const JwGroupState& gs = h.groups[static_cast<std::size_t>(g)];
      tagLAYERGROUP& lg = d.m_LayerGroups[g];
      // State 0 is hidden, 1 is shown but locked, and 2 or more is shown and editable. The layers
      // below follow the same rule.
      lg.shown = gs.state != 0;
      lg.editable = gs.state >= 2;
      // Limited to 15 because the current layer is worked out from it below.
      lg.writeLayer = static_cast<std::uint8_t>(std::min<std::uint32_t>(gs.writeLayer, 15));
      lg.scale = Finite(gs.scale) && gs.scale > 0 ? gs.scale : 1.0;
      for (int l = 0; l < kJwLayersPerGroup; ++l) {
        const JwLayerState& ls = gs.layers[static_cast<std::size_t>(l)];
        CDraftLayer& layer = d.m_Layers[g * 16 + l];
        layer.shown = ls.state != 0;
        layer.editable = ls.state >= 2;
        layer.mayUpdate = ls.protect == 0;
      }
    }
    const int wg = static_cast<int>(std::min<std::uint32_t>(h.writeGroup, 15));
    const int wl = d.m_LayerGroups[wg].writeLayer;
    // Group 3 with write layer 5 gives layer 3 * 16 + 5 = 53.
    d.m_nCurLayer = wg * 16 + wl;
    d.m_nCurLayerInGroup = wl;
    d.m_dDisplayScale = d.m_dCurScale = d.m_LayerGroups[wg].scale;
    d.AppendScaleSubfig(false);
    // Names: a layer name above 8 bytes is kept whole as the long name.
    for (int i = 0; i < kJwLayers; ++i) {
      const std::string& name = h.layerNames[static_cast<std::size_t>(i)];
      if (!name.empty()) d.m_Layers[i].SetName(name.c_str(), true);
    }
    for (int g = 0; g < kJwLayerGroups; ++g) {
      const std::string& name = h.groupNames[static_cast<std::size_t>(g)];
      if (name.empty()) continue;
      // The name is cut between characters, and the array is cleared first so that no bytes of a
      // longer old name stay behind it.
      const std::string cut = CutCp932(name, LAYERGROUP_NAME_MAX);
      char* dst = d.m_LayerGroups[g].name;
      std::memset(dst, 0, LAYERGROUP_NAME_SIZE);
      std::memcpy(dst, cut.data(), cut.size());
    }
    // Pens.
    for (int i = 0; i < kJwPens; ++i) {
      const JwPen& pen = h.pens[static_cast<std::size_t>(i)];
      m_maps.penColor[static_cast<std::size_t>(i)] = AttrColorIndexOrAdd(pen.rgb & 0xFFFFFF);
      // Up to 16 the pen's width is a slot number and not a size; larger values take the base
      // width. A slot holding a negative width gives way to the one before it.
      int w = pen.width <= 16 ? static_cast<int>(pen.width) : m_set.baseWidth;
      if (d.m_WidthMm[static_cast<std::size_t>(w)] < 0) w -= 1;
      m_maps.penWidth[static_cast<std::size_t>(i)] = std::clamp(w, 0, DOC_WIDTHS - 1);
    }
    // SXF tables.
    if (h.hasSxf) {
      for (int j = 0; j < kJwSxfColors; ++j) {
        const JwSxfColor& c = h.sxfColors[static_cast<std::size_t>(j)];
        m_maps.sxfColor[static_cast<std::size_t>(j)] = AttrColorIndexOrAdd(c.rgb & 0xFFFFFF);
        // SXF widths are stored in hundredths of a millimetre: 25 asks WidthIndex for 0.25.
        m_maps.sxfWidth[static_cast<std::size_t>(j)] = WidthIndex(c.width / 100.0);
      }
      for (int j = 0; j < kJwSxfLineTypes; ++j) {
        const JwSxfLineType& lt = h.sxfLineTypes[static_cast<std::size_t>(j)];
        // The count comes from the file, so it is limited to the length of the array before it is
        // used as a loop bound.
        const int n = static_cast<int>(std::min<std::uint32_t>(lt.count, kJwLineTypeLengths));
        int entry = 0;
        if (n > 0) {
          // If the fixed own line type has as many lengths, it takes over the file's values, odd
          // positions negated: 5 and 2 become 5 and -2. This changes the document's line type
          // table; the nearest-type search in the other branch does not.
          const int own = j < 16 ? kSxfOwnLineType[static_cast<std::size_t>(j)] : -1;
          if (own >= 0 && own < DOC_LINETYPES &&
              d.m_LineTypes[static_cast<std::size_t>(own)].count == n) {
            entry = own;
            tagLINETYPE& t = d.m_LineTypes[static_cast<std::size_t>(own)];
            for (int k = 0; k < n; ++k) {
              const double v = Finite(lt.lengths[static_cast<std::size_t>(k)])
                                   ? std::fabs(lt.lengths[static_cast<std::size_t>(k)])
                                   : 1.0;
              t.lengths[k] = (k % 2) ? -v : v;
            }
          } else {
            // The own line type of as many lengths nearest in its first one.
            double best = -1;
            entry = 0;
            // Starts at 1, since entry 0 is what remains when no type has the same count.
            for (int k = 1; k < DOC_LINETYPES; ++k) {
              const tagLINETYPE& t = d.m_LineTypes[static_cast<std::size_t>(k)];
              if (t.count != n) continue;
              const double diff = std::fabs(std::fabs(t.lengths[0]) - std::fabs(lt.lengths[0]));
              if (best < 0 || diff < best) {
                best = diff;
                entry = k;
              }
            }
          }
        }
        m_maps.sxfLineType[static_cast<std::size_t>(j)] = entry;
      }
    } else {
      SetDefaultMaps();
    }
    // Text kinds become formats.
    for (int k = 0; k < kJwTextKinds; ++k) {
      // Each kind gets a format with a default font for now, because the header brings sizes only.
      // ConvertText puts in the real font at the first text that uses the kind, finding the format
      // through m_kindFormat.
      const JwTextKind& tk = h.textKinds[static_cast<std::size_t>(k)];
      tagTEXTFORMAT f;
      FigInitState(&f);
      f.font = d.m_DefaultFont.lfFaceName[0] ? d.m_DefaultFont : d.Settings().defaultFont;
      f.direction = TEXTFORMAT_HORIZONTAL;
      f.height = Finite(tk.height) ? tk.height : 0;
      f.width = Finite(tk.width) ? tk.width : 0;
      f.spacing = Finite(tk.spacing) ? tk.spacing : 0;
      f.useCount = 0;
      m_kindFormat[static_cast<std::size_t>(k)] = d.AppendTextFormat(&f);
    }
  }
  // Pen 0 draws in the background colour. This is set after both branches so that neither can
  // leave another colour there.
  m_maps.penColor[0] = AttrColorIndexOrAdd(d.Settings().backgroundColor & 0xFFFFFF);
  m_maps.penWidth[10] = 1;
}

// ---- attributes --------------------------------------------------------------------------------

int JwwConverter::LayerOf(const JwCommon& c) const { return std::clamp<int>(c.layer, 0, 255); }

// Pens from 100 on are SXF colours, 108 being entry 8; those past the table use its last entry.
// Other numbers are limited to 0 to 10, so no value reads outside the maps.
int JwwConverter::PenColour(int c) const {
  if (c >= 100) return m_maps.sxfColor[static_cast<std::size_t>(std::min(c - 100, kJwSxfColors - 1))];
  return m_maps.penColor[static_cast<std::size_t>(std::clamp(c, 0, 10))];
}

int JwwConverter::PenWidth(int c) const {
  if (c >= 100) return m_maps.sxfWidth[static_cast<std::size_t>(std::min(c - 100, kJwSxfColors - 1))];
  return m_maps.penWidth[static_cast<std::size_t>(std::clamp(c, 0, 10))];
}

bool JwwConverter::AuxAttrs(const JwCommon& c, tagFIGHEADS* out) {
  if (m_set.auxLayer < 0) return false;
  // Keeps the figure in its own group and swaps just the layer: layer 37 with auxiliary layer 15
  // becomes 2 * 16 + 15 = 47.
  const int layer = (LayerOf(c) / 16) * 16 + std::clamp(m_set.auxLayer, 0, 15);
  out->layer = static_cast<std::uint8_t>(layer);
  // The whole layer stops printing, not just this figure, and stays so after the conversion.
  m_doc.m_Layers[layer].printed = 0;
  out->color = static_cast<std::uint8_t>(std::clamp(m_set.auxColor, 0, 255));
  return true;
}

bool JwwConverter::LineAttrs(const JwCommon& c, tagFIGHEAD* out) {
  // The same pen, width, layer and sub-figure as the record before give the
  // same attributes (the width table only gains entries, and a width once
  // placed keeps its slot).
  LineAttrsMemo& m = m_lineAttrs;
  if (m.valid && m.penStyle == c.penStyle && m.penColor == c.penColor &&
      m.penWidth == c.penWidth && m.layer == c.layer && m.subfig == m_doc.m_nCurSubfig) {
    *out = m.head;
    // A refusal is remembered as well, so a run of records without a usable line type costs one
    // lookup.
    return m.ok;
  }
  // MakeLineAttrs also reads the pen maps, which are not part of the key. Whoever changes a map
  // must clear m_lineAttrs.valid, as ApplyHeader and ConvertSolid do.
  const bool ok = MakeLineAttrs(c, out);
  m.valid = true;
  m.penStyle = c.penStyle;
  m.penColor = c.penColor;
  m.penWidth = c.penWidth;
  m.layer = c.layer;
  m.subfig = m_doc.m_nCurSubfig;
  m.ok = ok;
  m.head = *out;
  return ok;
}

bool JwwConverter::MakeLineAttrs(const JwCommon& c, tagFIGHEAD* out) {
  FigInitHead(out);
  out->state = 1;
  out->link = 0;
  out->subfig = m_doc.m_nCurSubfig;
  const int lt = JwLineType(c.penStyle, true, m_set.auxLayer >= 0, m_maps);
  if (lt < 0) return false;
  // The test for styles below 30 is needed because an SXF style can really map to line type 8, and
  // then it is no auxiliary line. Pen 9 makes a line auxiliary whatever its own style.
  if (c.penStyle < 30 && (c.penColor == 9 || lt == 8)) {
    if (!AuxAttrs(c, out)) return false;
    out->lineType = static_cast<std::uint8_t>(std::clamp(m_set.auxLineType, 0, DOC_LINETYPES - 1));
    out->lineWidth = static_cast<std::uint8_t>(m_set.baseWidth);
    return true;
  }
  out->layer = static_cast<std::uint8_t>(LayerOf(c));
  out->color = static_cast<std::uint8_t>(PenColour(c.penColor));
  out->lineType = static_cast<std::uint8_t>(std::clamp(lt, 0, DOC_LINETYPES - 1));
  // A width in the record wins over the pen's: 13 means 0.13 mm. Zero falls back to the width of
  // the pen.
  out->lineWidth = static_cast<std::uint8_t>(c.penWidth ? WidthIndex(c.penWidth / 100.0) : PenWidth(c.penColor));
  return true;
}

bool JwwConverter::MarkAttrs(const JwCommon& c, tagFIGHEADS* out) {
  FigInitHead(out);
  out->state = 1;
  out->link = 0;
  out->subfig = m_doc.m_nCurSubfig;
  // Serves marks, texts and solids, where pen 9 alone decides; their line style is not looked at.
  if (c.penColor == 9) return AuxAttrs(c, out);
  out->layer = static_cast<std::uint8_t>(LayerOf(c));
  out->color = static_cast<std::uint8_t>(PenColour(c.penColor));
  return true;
}

// ---- lists ------------------------------------------------------------------------------------

bool JwwConverter::Count() {
  // Once the cap is reached it stays reached, so all nested lists wind down too. Records inside a
  // block count again at each place where the block is used.
  if (m_stats.capped) return false;
  if (++m_stats.records > m_limits.maxEntities) {
    m_stats.capped = true;
    return false;
  }
  return true;
}

// Expects ApplyHeader to have run, as the paper, the maps and the kind formats come from there.
int JwwConverter::ConvertFile(const JwwFile& file) {
  m_version = file.header.version;
  JwwXform t;
  if (m_mode == JwwMode::Drawing) {
    tagBLINE paper{};
    PaperGetSize(m_doc.m_nPaper, &paper);
    // A drawing's coordinates are relative to the centre of the paper; a part's are moved so that
    // its reference point falls on 0,0.
    t.ox = (paper.p1.x + paper.p2.x) / 2;
    t.oy = (paper.p1.y + paper.p2.y) / 2;
  } else {
    t.ox = Finite(file.header.refX) ? -file.header.refX : 0;
    t.oy = Finite(file.header.refY) ? -file.header.refY : 0;
  }
  ReserveStores(file.records);
  const int ok = ConvertList(file.records, file.blocks, t, 0);
  if (m_mode == JwwMode::Drawing) {
    // The extended colours the pens and records took are the drawing's.
    for (int i = ATTR_FIXED_COLORS; i < DOC_COLORS; ++i)
      m_doc.m_ColorTable[static_cast<std::size_t>(i)] = g_ColorTable[static_cast<std::size_t>(i)];
  }
  // Runs after a failed conversion too, since the entities added before the failure are still in
  // the stores.
  m_doc.SyncStoreCounts();
  return ok;
}

// The stores the records of list go to are sized for them up front, so
// that each fills one block (in huge pages where the system gives them)
// instead of thousands of small ones.  A dimension brings its line and its
// value; an arc becomes a circle or an ellipse (a count reserved for a
// store that takes fewer records costs no memory: blocks are taken as
// records arrive).  Records of block references are not counted.
void JwwConverter::ReserveStores(const JwList& list) {
  auto room = [](auto& store, std::size_t more) {
    const std::size_t want = static_cast<std::size_t>(store.Size()) + more;
    // Record counts come from the file, and a sum beyond int must not reach the cast below.
    // Reserving is just a saving of time, so giving up here loses nothing.
    if (more == 0 || want > static_cast<std::size_t>(std::numeric_limits<int>::max())) return;
    try {
      store.Reserve(static_cast<int>(want));
    } catch (const std::bad_alloc&) {
      // the store grows block by block instead
    }
  };
  room(m_doc.m_Lines, list.lines.size() + list.dims.size());
  room(m_doc.m_Texts, list.texts.size() + list.dims.size());
  room(m_doc.m_Circles, list.arcs.size());
  room(m_doc.m_Marks, list.points.size());
}

int JwwConverter::ConvertList(const JwList& list, const std::vector<JwBlockDef>& blocks,
                              const JwwXform& t, int depth) {
  m_lineAttrs.valid = false;
  for (std::size_t i = 0; i < list.items.size(); ++i) {
    // An item that equals the one right before it is passed over without being counted; repeats
    // further apart are converted again.
    if (i > 0 && list.items[i] == list.items[i - 1]) continue;
    if (!Count()) return 1;
    const JwItem& it = list.items[i];
    const std::size_t k = it.index;
    // An index outside its list leaves r at 1, so the item is ignored and the walk goes on.
    int r = 1;
    switch (it.kind) {
      case JwKind::Line:
        if (k < list.lines.size()) r = ConvertLine(list.lines[k], t);
        break;
      case JwKind::Arc:
        if (k < list.arcs.size()) r = ConvertArc(list.arcs[k], t);
        break;
      case JwKind::Point:
        if (k < list.points.size()) r = ConvertPoint(list.points[k], t);
        break;
      case JwKind::Text:
        if (k < list.texts.size()) r = ConvertText(list.texts[k], t);
        break;
      case JwKind::Dim:
        if (k < list.dims.size()) r = ConvertDim(list.dims[k], t);
        break;
      case JwKind::Solid:
        if (k < list.solids.size()) r = ConvertSolid(list.solids[k], t);
        break;
      case JwKind::BlockRef: {
        if (k >= list.blockRefs.size()) break;
        const JwBlockRef& b = list.blockRefs[k];
        const JwBlockDef* def = nullptr;
        // The first definition with the number wins, and a reference without a definition draws
        // nothing.
        for (const JwBlockDef& bd : blocks)
          if (bd.number == b.number) {
            def = &bd;
            break;
          }
        if (!def) break;
        // This also ends blocks that contain themselves. With a limit of 2, references at depth 0
        // and 1 are expanded and those at depth 2 are dropped and noted in depthCut.
        if (depth >= m_limits.maxBlockDepth) {
          m_stats.depthCut = true;
          break;
        }
        const JwwXform n = JwwNestXform(t, b.x, b.y, b.scaleX, b.scaleY, b.angle * kDeg);
        r = ConvertList(def->list, blocks, n, depth + 1);
        break;
      }
    }
    if (r == 0) return 0;
    // A nested list that ran into the cap returns 1 like a finished one, so the flag is asked
    // here.
    if (m_stats.capped) return 1;
  }
  return 1;
}

// ---- records ------------------------------------------------------------------------------------

int JwwConverter::ConvertLine(const JwLine& r, const JwwXform& t) {
  tagFIGLINE line;
  FigInitLine(&line);
  // Must be tested before LineAttrs, which would treat style 9 as an auxiliary line and lose the
  // rise colour.
  if (m_set.risePositions && r.c.penStyle == 9 && r.c.penColor == 5) {
    FigInitHead(&line.head);
    line.head.state = 1;
    line.head.subfig = m_doc.m_nCurSubfig;
    line.head.layer = static_cast<std::uint8_t>(LayerOf(r.c));
    line.head.color = static_cast<std::uint8_t>(std::clamp(m_set.riseColor[0], 0, 255));
    line.head.lineType = static_cast<std::uint8_t>(std::clamp(m_set.riseLineType, 0, DOC_LINETYPES - 1));
    line.head.lineWidth = static_cast<std::uint8_t>(m_set.baseWidth);
  } else if (!LineAttrs(r.c, &line.head)) {
    ++m_stats.skipped;
    return 1;
  }
  // Bad coordinates count as skipped and return 1, so that one broken record does not end the
  // whole conversion.
  if (!Finite(r.x1) || !Finite(r.y1) || !Finite(r.x2) || !Finite(r.y2)) {
    ++m_stats.skipped;
    return 1;
  }
  line.line.p1 = JwwTransformPoint(t, r.x1, r.y1);
  line.line.p2 = JwwTransformPoint(t, r.x2, r.y2);
  return m_doc.AppendLine(&line) >= 0 ? 1 : 0;
}

bool JwwConverter::AppendCircleLike(const tagFIGHEAD& head, tagBCIRC circ, const JwwXform& t) {
  const bool full = circ.sweep >= 360.0;
  const tagBPOINT c = JwwTransformPoint(t, circ.cx, circ.cy);
  circ.cx = c.x;
  circ.cy = c.y;
  circ.r *= std::fabs(t.sx);
  // Mirroring reverses the direction of an arc, so its angles are adjusted before the turn is
  // added. A full circle needs neither.
  if (!full) XformMirrorArcAngles(t.sx, t.sy, &circ);
  if (t.uniform) {
    if (!full) circ.start = Norm(circ.start + t.angle);
    // A circle shrunk below 0.001 is dropped and still reported as done, since false would stop
    // the run.
    if (!(circ.r >= 0.001)) return true;
    tagFIGCIRC rec;
    rec.head = head;
    rec.circ = circ;
    return m_doc.AppendCircle(&rec) >= 0;
  }
  tagFIGCIRC rec;
  rec.head = head;
  rec.circ = circ;
  // Unequal scales turn the circle into an ellipse: radius 10 under scales 2 and 1 becomes radius
  // 20 with ratio 0.5, tilted by the transform's angle.
  const double ratio = t.sx != 0 ? std::fabs(t.sy / t.sx) : 0;
  const int made = AddEllipseFromArc(1, m_doc, &rec, ratio, Norm(t.angle));
  return made != -1;
}

int JwwConverter::ConvertArc(const JwArc& r, const JwwXform& t) {
  tagFIGHEAD head;
  if (!LineAttrs(r.c, &head)) {
    ++m_stats.skipped;
    return 1;
  }
  if (!Finite(r.cx) || !Finite(r.cy) || !Finite(r.radius) || !Finite(r.start) ||
      !Finite(r.sweep) || !Finite(r.tilt) || !Finite(r.flatness) || !(r.radius > 0)) {
    ++m_stats.skipped;
    return 1;
  }
  const double tilt = r.tilt * kDeg;
  const bool circleLike = std::fabs(r.flatness - 1.0) < 0.00001;
  double start = 0, sweep = 360;
  if (r.fullCircle != 1) {
    start = Norm(r.start * kDeg);
    sweep = r.sweep * kDeg;
    // A negative sweep is turned round to run counter-clockwise: start 90 with sweep -30 becomes
    // start 60 with sweep 30.
    if (sweep < 0) {
      sweep = -sweep;
      start = Norm(start - sweep);
    }
    // A circle has no axes of its own, so the tilt is just added to the start. A sweep of zero
    // means the whole circle here, while for an ellipse it is skipped further down.
    if (circleLike) {
      if (tilt != 0) start = Norm(start + tilt);
      if (sweep == 0 || std::fabs(sweep - 360.0) < 0.001) {
        start = 0;
        sweep = 360;
      } else if (sweep < 0.001) {
        ++m_stats.skipped;
        return 1;
      }
    }
    if (sweep > 360) sweep = 360;
  }
  if (circleLike) return AppendCircleLike(head, {r.cx, r.cy, r.radius, start, sweep}, t) ? 1 : 0;

  // An ellipse or elliptic arc: axis ratio = flatness, axis angle = tilt,
  // then the transform (mirroring, scales and turn together).
  if (!(r.flatness > 0) || sweep <= 0) {
    ++m_stats.skipped;
    return 1;
  }
  tagFIGELLIPSE e;
  FigInitEllipse(&e);
  e.head = head;
  // The centre goes through the complete transform here, offset included. TransformEllipse is then
  // given the scales and the turn but no offset.
  const tagBPOINT c = JwwTransformPoint(t, r.cx, r.cy);
  e.arc = {c.x, c.y, r.radius, start, sweep};
  e.ratio = r.flatness;
  e.tilt = Norm(tilt);
  const bool identity = t.sx == 1 && t.sy == 1 && t.angle == 0;
  if (!identity) {
    const int made = TransformEllipse(&e, nullptr, t.sx, t.sy, t.sn, t.cs, m_doc);
    // The transform can round an ellipse into a circle, which is stored as one, with the same
    // lower limit for the radius as in AppendCircleLike.
    if (made == ELLIPSE_XFORM_CIRCLE) {
      tagFIGCIRC circle;
      circle.head = head;
      circle.circ = e.arc;
      if (!(circle.circ.r >= 0.001)) return 1;
      return m_doc.AppendCircle(&circle) >= 0 ? 1 : 0;
    }
    if (made != ELLIPSE_XFORM_ELLIPSE) {
      ++m_stats.skipped;
      return 1;
    }
  }
  // The outline belongs to the shape after the transform, so it is emptied and built afresh before
  // the ellipse is stored.
  e.points.clear();
  e.nPoints = 0;
  e.outlineOnDemand = 0;
  const int built = m_doc.BuildEllipsePoints(&e, 1);
  // Zero ends the run as a failure, while a negative result means just this ellipse cannot be
  // drawn.
  if (built == 0) return 0;
  if (built < 0) {
    ++m_stats.skipped;
    return 1;
  }
  return m_doc.AppendEllipse(&e, false) >= 0 ? 1 : 0;
}

int JwwConverter::ConvertPoint(const JwPoint& r, const JwwXform& t) {
  if (r.temporary == 1) {
    ++m_stats.skipped;
    return 1;
  }
  tagFIGMARK mark;
  MarkInit(&mark);
  if (!MarkAttrs(r.c, &mark.head) || !Finite(r.x) || !Finite(r.y)) {
    ++m_stats.skipped;
    return 1;
  }
  mark.pos = JwwTransformPoint(t, r.x, r.y);
  const double angle = Finite(r.angle) ? r.angle : 0;
  const double scale = Finite(r.scale) ? r.scale : 1;
  if (r.c.penStyle == 100) {
    if (r.code > 0) {
      JwwArrowItem a;
      FigInitHead(&a.head);
      // A mark's head has no line type or width, so the shared part is copied and those two are
      // filled in separately.
      static_cast<tagFIGHEADS&>(a.head) = mark.head;
      a.head.lineType = 0;
      a.head.lineWidth = static_cast<std::uint8_t>(PenWidth(r.c.penColor));
      a.pos = mark.pos;
      a.angle = Norm(angle + t.angle);
      a.scale = scale * std::fabs(t.sx);
      a.code = r.code;
      // Arrows go to a different hook for drawings and for parts. Without a hook the arrow is left
      // out and the run continues.
      if (m_mode == JwwMode::Drawing) {
        if (m_hooks.addArrowLines && !m_hooks.addArrowLines(m_doc, a)) return 0;
      } else if (m_hooks.addArrowItem && !m_hooks.addArrowItem(a)) {
        return 0;
      }
      return 1;
    }
    mark.kind = static_cast<std::uint8_t>(JwMarkerKind(r.code));
    mark.size = scale;
    mark.angle = Norm(angle + t.angle);
  } else if (m_set.risePositions && (r.c.penColor == 5 || r.c.penColor == 6)) {
    // Pen 5 uses the first rise colour and marker, pen 6 the second.
    const std::size_t i = r.c.penColor == 5 ? 0 : 1;
    mark.head.color = static_cast<std::uint8_t>(std::clamp(m_set.riseColor[i], 0, 255));
    mark.kind = static_cast<std::uint8_t>(std::clamp(m_set.riseMarker[i], 0, 7));
  }
  return m_doc.AppendMark(&mark) >= 0 ? 1 : 0;
}

int JwwConverter::TextFormatFor(const tagTEXTFORMAT& wanted) {
  auto& store = m_doc.m_TextFormats;
  // Sizes within 0.05 count as equal, but italic, weight and face name must agree exactly, or
  // texts would take on a foreign font.
  auto close = [](double a, double b) { return std::fabs(a - b) < 0.05; };
  for (int i = kFirstFreeFormat; i < store.Size(); ++i) {
    const tagTEXTFORMAT& f = store[i];
    if (f.state < 0) continue;
    if ((f.direction != 0) != (wanted.direction != 0)) continue;
    if (!close(f.width, wanted.width) || !close(f.spacing, wanted.spacing) ||
        !close(f.height, wanted.height))
      continue;
    if (f.font.lfItalic != wanted.font.lfItalic || f.font.lfWeight != wanted.font.lfWeight) continue;
    if (std::strncmp(f.font.lfFaceName, wanted.font.lfFaceName, LF_FACESIZE) != 0) continue;
    return i;
  }
  // New formats are added just up to kMaxTextFormats, so a file with many different sizes cannot
  // fill the table without end.
  if (store.Size() < kMaxTextFormats) {
    const int i = m_doc.AppendTextFormat(&wanted);
    if (i >= 0) return i;
  }
  // The store is full: the nearest format of the same direction.
  int best = 0;
  double bestDiff = -1;
  for (int i = 0; i < store.Size(); ++i) {
    const tagTEXTFORMAT& f = store[i];
    if (f.state < 0 || (f.direction != 0) != (wanted.direction != 0)) continue;
    // Nearness is the height difference plus the width difference, and the first ten formats take
    // part here. If no format has the direction, format 0 is returned.
    const double diff = std::fabs(f.height - wanted.height) + std::fabs(f.width - wanted.width);
    if (bestDiff < 0 || diff < bestDiff) {
      bestDiff = diff;
      best = i;
    }
  }
  return best;
}

int JwwConverter::ConvertText(const JwText& r, const JwwXform& t) {
  tagFIGTEXT text;
  FigInitText(&text);
  if (!MarkAttrs(r.c, &text.head) || r.text.empty()) {
    ++m_stats.skipped;
    return 1;
  }
  if (!Finite(r.x1) || !Finite(r.y1) || !Finite(r.x2) || !Finite(r.y2)) {
    ++m_stats.skipped;
    return 1;
  }
  // An image is written as a text with this mark. One that cannot be parsed is dropped, so that
  // its code does not appear as text in the drawing.
  if (r.text.rfind("^@BM", 0) == 0) {
    JwwImagePlacement img;
    if (!ParseJwImageText(r.text, &img.text)) return 1;
    img.file = JwImagePath(img.text.path, tempFolder, drawingFolder);
    img.origin = JwwTransformPoint(t, r.x1, r.y1);
    img.head = text.head;
    if (m_hooks.placeImage && !m_hooks.placeImage(m_doc, img)) return 0;
    return 1;
  }
  const JwTextStyle style = JwTextStyleOf(r.kind);
  std::string body = r.text;
  // A text is vertical by its flag or by a leading '@', which is removed; a text made of the '@'
  // alone is skipped.
  bool vertical = (r.c.flags & 0x20) != 0;
  if (body[0] == '@') {
    vertical = true;
    body.erase(0, 1);
    if (body.empty()) {
      ++m_stats.skipped;
      return 1;
    }
  }
  // A text has one size factor, so under unequal scales the larger one is taken, without its sign.
  const double g = std::max(std::fabs(t.sx), std::fabs(t.sy));
  const bool kindFont = style.font >= 1 && style.font <= kJwTextKinds &&
                        m_kindFormat[static_cast<std::size_t>(style.font - 1)] >= 0;
  int format = -1;
  // The kind's own format is shared by all its texts, so it serves only when nothing differs from
  // it: scale 1 and horizontal. Otherwise a separate format is looked up or made.
  if (std::fabs(g - 1.0) < 0.001 && kindFont && !vertical) {
    const std::size_t k = static_cast<std::size_t>(style.font - 1);
    format = m_kindFormat[k];
    // The first such text sets the kind's font, italics and weight; later texts of the kind use
    // them as they are.
    if (!m_kindStyled[k]) {
      m_kindStyled[k] = true;
      if (tagTEXTFORMAT* f = m_doc.m_TextFormats.Find(format)) {
        if (!r.font.empty()) LogFontSetFaceName(&f->font, r.font);
        f->font.lfItalic = style.italic ? 1 : 0;
        f->font.lfWeight = style.weight;
      }
    }
  } else {
    tagTEXTFORMAT wanted;
    FigInitState(&wanted);
    const tagTEXTFORMAT* kindFormat =
        kindFont ? m_doc.m_TextFormats.Find(m_kindFormat[static_cast<std::size_t>(style.font - 1)])
                 : nullptr;
    if (kindFormat) {
      wanted = *kindFormat;
      if (vertical) std::swap(wanted.width, wanted.height);
    } else {
      wanted.font = m_doc.m_DefaultFont.lfFaceName[0] ? m_doc.m_DefaultFont : m_doc.Settings().defaultFont;
      wanted.width = Finite(r.sizeX) ? r.sizeX : 0;
      wanted.height = Finite(r.sizeY) ? r.sizeY : 0;
      wanted.spacing = Finite(r.spacing) ? r.spacing : 0;
    }
    // The wanted format may be a copy of the kind's, so its state and use count are reset before
    // it can be added as a new entry.
    wanted.state = 1;
    wanted.useCount = 0;
    wanted.width *= g;
    wanted.height *= g;
    wanted.spacing *= g;
    wanted.direction = vertical ? TEXTFORMAT_VERTICAL : TEXTFORMAT_HORIZONTAL;
    if (!r.font.empty()) LogFontSetFaceName(&wanted.font, r.font);
    wanted.font.lfItalic = style.italic ? 1 : 0;
    wanted.font.lfWeight = style.weight;
    format = TextFormatFor(wanted);
  }
  // The format is stored in one byte, so an index that does not fit falls back to 0.
  if (format < 0 || format > 255) format = 0;

  tagBPOINT p1 = JwwTransformPoint(t, r.x1, r.y1);
  tagBPOINT p2 = JwwTransformPoint(t, r.x2, r.y2);
  // Under a mirror in x the text still reads forwards: it starts at the
  // mirrored end of its base line.
  if (t.sx < 0 && !vertical) std::swap(p1, p2);
  double angle;
  // The angle is taken from the base line after the transform, which already includes its turn.
  // Only when both ends coincide are the record's angle and the transform's added. A vertical base
  // line pointing down, at 270 degrees, gives 360 and so 0.
  if (!Same(p1, p2)) {
    angle = Norm(std::atan2(p2.y - p1.y, p2.x - p1.x) * kDeg);
  } else {
    angle = Norm((Finite(r.angle) ? r.angle : 0) + t.angle);
  }
  // A vertical text's base line runs down its column: the text's angle is
  // that of its rows.
  if (vertical && !Same(p1, p2)) angle = Norm(angle + 90.0);
  text.attr.format = static_cast<std::uint8_t>(format);
  text.attr.hAlign = TEXT_LEFT;
  text.attr.vAlign = vertical ? TEXT_TOP : TEXT_BOTTOM;
  text.attr.pos = p1;
  text.attr.angle = angle;
  text.attr.lineSpacing = -1;
  if (tagTEXTFORMAT* f = m_doc.m_TextFormats.Find(format)) ++f->useCount;
  return m_doc.AppendText(body.c_str(), &text) >= 0 ? 1 : 0;
}

int JwwConverter::ConvertDim(const JwDim& r, const JwwXform& t) {
  // With this flag the parts of the dimension take its layer in place of their own. The lambda
  // works on copies, so the record itself stays unchanged.
  const bool own = (r.c.flags & 0x2000) != 0;
  auto take = [&](JwCommon c) {
    if (own) {
      c.layer = r.c.layer;
      c.layerWord = r.c.layerWord;
      c.groupWord = r.c.groupWord;
    }
    return c;
  };
  JwLine line = r.line;
  line.c = take(line.c);
  // The parts go through the ordinary converters; one that is skipped there does not keep the
  // others from being drawn.
  if (!ConvertLine(line, t)) return 0;
  JwText text = r.text;
  text.c = take(text.c);
  if (!ConvertText(text, t)) return 0;
  // The extra lines and the two points are drawn just for files from version 420 on whose SXF mode
  // is set.
  if (r.hasSxf && m_version >= 420 && r.sxfMode != 0) {
    for (const JwLine& l : r.lines) {
      JwLine x = l;
      x.c = take(x.c);
      if (!ConvertLine(x, t)) return 0;
    }
    for (int i = 0; i < 2; ++i) {
      JwPoint p = r.points[static_cast<std::size_t>(i)];
      p.c = take(p.c);
      if (!ConvertPoint(p, t)) return 0;
    }
  }
  return 1;
}

namespace {

// Appends outline elements and a solid fill of them with head; index or -1.
struct Edge {
  int kind;
  int flag;
  tagBPOINT p;
};

int AppendSolidEdges(CDrawDoc& doc, const std::vector<Edge>& el, const tagFIGHEAD& head) {
  // A fill refers to its edges by first index and count, so they have to lie together at the end
  // of the store.
  const int first = doc.m_HatchEdges.Size();
  for (const Edge& e : el)
    if (doc.AppendHatchEdgeAt(e.kind, e.flag, e.p.x, e.p.y) < 0) {
      doc.RemoveHatchEdges(doc.m_HatchEdges.Size(), first);
      return -1;
    }
  tagFIGHATCH h;
  h.head = head;
  h.head.state = 1;
  FigHatchMakeSolid(&h);
  h.firstEdge = first;
  h.edgeCount = static_cast<int>(el.size());
  doc.SetHatchRefPoint(&h);
  const int r = doc.AppendHatch(&h);
  // If the fill itself cannot be added, its edges are taken out again, or they would stay without
  // an owner.
  if (r < 0) doc.RemoveHatchEdges(doc.m_HatchEdges.Size(), first);
  return r;
}

}  // namespace

int JwwConverter::FillArcSolid(const JwSolid& r, const tagFIGHEAD& head, const JwwXform& t) {
  // As used below, the values are centre x and y, radius, start, sweep, tilt, flatness and a last
  // one whose meaning depends on the style; the angles are in radians.
  const auto& v = r.v;
  for (double x : v)
    if (!Finite(x)) return 1;
  const int style = r.c.penStyle;
  const double radius = v[2];
  if (!(radius > 0)) return 1;
  const double flat = v[6];
  const bool circleLike = std::fabs(flat - 1.0) < 0.00001;
  const double tilt = v[5] * kDeg;
  double start = Norm(v[3] * kDeg), sweep = v[4] * kDeg;
  if (sweep < 0) {
    sweep = -sweep;
    start = Norm(start - sweep);
  }
  if (circleLike && tilt != 0) start = Norm(start + tilt);
  // Zero and anything within 0.001 of a full turn are treated as the whole shape.
  bool full = sweep == 0 || sweep >= 360.0 - 0.001;
  if (full) {
    start = 0;
    sweep = 360;
  }
  if (style == 111) {
    // A plain arc.
    if (circleLike) return AppendCircleLike(head, {v[0], v[1], radius, start, sweep}, t) ? 1 : 0;
    JwArc arc;
    arc.c = r.c;
    arc.cx = v[0];
    arc.cy = v[1];
    arc.radius = radius;
    arc.start = v[3];
    arc.sweep = v[4];
    arc.tilt = v[5];
    arc.flatness = flat;
    arc.fullCircle = full ? 1 : 0;
    tagFIGHEAD h2;
    if (!LineAttrs(arc.c, &h2)) return 1;
    return ConvertArc(arc, t);
  }
  const bool ring = style == 105 || style == 106;
  const double second = v[7];
  // For shapes other than rings the last value picks the outline: 0 a sector with the centre, -1
  // the piece between the arc and its tangents, others the segment cut off by the chord. It is
  // limited before the cast because a huge double does not fit in an int.
  const int how = Finite(v[7]) ? static_cast<int>(std::clamp(v[7], -2.0, 2.0)) : 0;

  // Two signs that agree mean no mirror; both negative equal a turn by 180 degrees, which s0 adds,
  // so start 30 becomes 210. Mirrored shapes take the tessellated way below.
  if (circleLike && t.uniform && (t.sx > 0) == (t.sy > 0)) {
    // Circle-like: outline elements with arc centres, in drawing terms.
    const tagBPOINT c = JwwTransformPoint(t, v[0], v[1]);
    const double R = radius * std::fabs(t.sx);
    double s0 = full ? 0 : Norm(start + t.angle + (t.sx < 0 ? 180.0 : 0.0));
    auto at = [&](double rr, double deg) {
      return tagBPOINT{c.x + rr * std::cos(deg / kDeg), c.y + rr * std::sin(deg / kDeg)};
    };
    std::vector<Edge> el;
    if (ring) {
      const double w = std::fabs(second) * std::fabs(t.sx);
      tagBCIRC circ{c.x, c.y, R, s0, sweep};
      // A second radius that reaches the outer one leaves no band, so 0 is passed instead.
      const int hi = m_doc.AppendHatchForCircle(w < R ? w : 0, &circ);
      if (hi < 0) return 0;
      tagFIGHATCH* hh = m_doc.GetHatchAt(hi);
      hh->head = head;
      hh->head.state = 1;
      FigHatchMakeSolid(hh);
      return 1;
    }
    if (full) {
      const tagBPOINT p = at(R, 0);
      // A whole circle is one point, the centre and the same point again.
      el = {{0, 1, p}, {2, 1, c}, {0, 1, p}};
    } else {
      const tagBPOINT s = at(R, s0), e = at(R, s0 + sweep);
      if (how == 0) {
        el = {{0, 1, c}, {0, 1, s}, {1, 1, c}, {0, 1, e}, {0, 1, c}};
      } else if (how == -1) {
        tagBPOINT corner{};
        // From 180 degrees on the tangents are parallel or meet on the other side of the centre,
        // so the plain segment is used.
        if (sweep < 180 && TangentCorner(c, s, e, &corner))
          el = {{0, 1, s}, {1, 1, c}, {0, 1, e}, {0, 1, corner}, {0, 1, s}};
        else
          el = {{0, 1, s}, {1, 1, c}, {0, 1, e}, {0, 1, s}};
      } else {
        el = {{0, 1, s}, {1, 1, c}, {0, 1, e}, {0, 1, s}};
      }
    }
    return AppendSolidEdges(m_doc, el, head) >= 0 ? 1 : 0;
  }

  // Elliptic (or under a non-uniform transform): the tessellated outline
  // in the record's own frame, every point through the transform.
  const double ratio = circleLike ? 1.0 : flat;
  // For a circle the tilt is already part of start; using it as the axis as well would turn the
  // shape twice.
  const double axis = circleLike ? 0.0 : tilt;
  std::vector<tagBPOINT> local = EllipsePointsLocal(v[0], v[1], radius, ratio, axis, start, sweep);
  std::vector<tagBPOINT> poly;
  if (ring) {
    const double r2 = std::fabs(second);
    if (r2 > 0 && r2 < radius) {
      // Style 105 keeps the ratio for the inner outline, 106 keeps the band equally wide along
      // both axes: radius 10, ratio 0.5 and inner radius 8 give a small axis of 5 - 2 = 3 and a
      // ratio of 3 / 8.
      const double innerRatio =
          style == 105 ? ratio : (ratio * radius - (radius - r2)) / r2;
      std::vector<tagBPOINT> inner =
          EllipsePointsLocal(v[0], v[1], r2, innerRatio > 0 ? innerRatio : ratio, axis, start, sweep);
      // The inner points are added backwards, so that both outlines form one closed path round the
      // band.
      poly = local;
      poly.insert(poly.end(), inner.rbegin(), inner.rend());
    } else {
      poly = local;
    }
  } else if (full) {
    poly = local;
  } else if (how == 0) {
    poly.push_back({v[0], v[1]});
    poly.insert(poly.end(), local.begin(), local.end());
  } else if (how == -1) {
    poly = local;
    tagBPOINT corner{};
    if (sweep < 180 && TangentCorner({v[0], v[1]}, local.front(), local.back(), &corner))
      poly.push_back(corner);
  } else {
    poly = local;
  }
  if (poly.size() < 3) return 1;
  for (tagBPOINT& p : poly) p = JwwTransformPoint(t, p.x, p.y);
  // Closed after the transform by copying the first point, so both ends are exactly equal.
  poly.push_back(poly.front());
  return m_doc.AppendSolidFillPolygon(poly.data(), static_cast<int>(poly.size()), &head) >= 0 ? 1
                                                                                               : 0;
}

int JwwConverter::ConvertSolid(const JwSolid& r, const JwwXform& t) {
  // Pen 10 has no fixed colour; each solid brings its own. Resetting the remembered line
  // attributes is needed because their key holds the pen number but not the colour.
  if (r.c.penColor == 10) {
    m_maps.penColor[10] = AttrColorIndexOrAdd(r.rgb & 0xFFFFFF);
    m_lineAttrs.valid = false;
  }
  tagFIGHEAD head;
  FigInitHead(&head);
  if (!MarkAttrs(r.c, &head)) {
    ++m_stats.skipped;
    return 1;
  }
  head.lineType = 0;
  head.lineWidth = static_cast<std::uint8_t>(PenWidth(r.c.penColor));
  // Styles above 100 describe arc shapes, whose values are not corners, so they must branch off
  // before the corners are read.
  if (r.c.penStyle > 100) return FillArcSolid(r, head, t);
  for (double x : r.v)
    if (!Finite(x)) {
      ++m_stats.skipped;
      return 1;
    }
  // The corners in outline order, as stored.
  const tagBPOINT c1 = JwwTransformPoint(t, r.CornerX(1), r.CornerY(1));
  const tagBPOINT c2 = JwwTransformPoint(t, r.CornerX(2), r.CornerY(2));
  const tagBPOINT c3 = JwwTransformPoint(t, r.CornerX(3), r.CornerY(3));
  tagBPOINT c4 = JwwTransformPoint(t, r.CornerX(4), r.CornerY(4));
  // A triangle may be stored with its last corner doubled: A, B, C, C becomes A, B, C, A and then
  // meets the closed triangle case below.
  if (!Same(c1, c4) && Same(c3, c4)) c4 = c1;
  // Just two different points remain, as from A, B, B, A or A, B, B, B. They are drawn as a line,
  // since they enclose no area, and a single point is dropped.
  if (Same(c1, c4) && Same(c2, c3)) {
    if (Same(c1, c2)) return 1;
    tagFIGLINE line;
    FigInitLine(&line);
    line.head = head;
    line.line = {c1, c2};
    return m_doc.AppendLine(&line) >= 0 ? 1 : 0;
  }
  if (Same(c1, c4)) {
    const tagBPOINT tri[4] = {c1, c2, c3, c1};
    return m_doc.AppendSolidFillPolygon(tri, 4, &head) >= 0 ? 1 : 0;
  }
  // Fill outlines are passed closed, with the first corner repeated, so four corners make five
  // points and three make four.
  const tagBPOINT quad[5] = {c1, c2, c3, c4, c1};
  return m_doc.AppendSolidFillPolygon(quad, 5, &head) >= 0 ? 1 : 0;
}

}  // namespace tv::jww
