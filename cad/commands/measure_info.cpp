// Entity information texts.
#include "cad/commands/measure_info.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "cad/annotation/hatch_settings.h"
#include "cad/engine/axis_angle.h"
#include "cad/engine/number_input.h"
#include "cad/model/attr_tables.h"
#include "cad/model/dim_records.h"
#include "cad/model/draw_doc.h"
#include "cad/model/line_view.h"
#include "cad/model/ellipse_points.h"
#include "cad/model/meas_format.h"
#include "platform/cp932.h"

namespace tv {

namespace {

// The labels are UTF-8 literals and the texts are CP932, so each non-ASCII label passes through
// here before it is joined to a text; plain ASCII pieces can be appended directly.
std::string U(const char* s) { return cw::Utf8ToCp932(s); }
const std::string kCrLf = "\r\n";

std::string Fmt(const char* f, double v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}
// The value travels as a long, so the format must hold exactly one %ld; int arguments widen on the
// call.
std::string FmtInt(const char* f, long v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}

// Sums the straight steps between successive points. No closing step is added, so a closed outline
// has to repeat its first point at the end; with fewer than two points the loop does not run and
// the length is 0.
double PathLength(const tagBPOINT* p, std::size_t n) {
  double s = 0;
  for (std::size_t i = 1; i < n; ++i) s += std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
  return s;
}

// The count is tested first, so an empty list is never indexed. Ends less than 0.001 apart count
// as the same point.
bool Closed(const tagBPOINT* p, std::size_t n) {
  return n >= 3 && std::hypot(p[0].x - p[n - 1].x, p[0].y - p[n - 1].y) < 0.001;
}

// The lengths in the tabs are formatted here, and RememberEntityInfo parses the same text back, so
// the history receives the number with the decimals the user saw.
std::string Length(const EntityInfoContext& c, double v) {
  return FormatLength(c.meas, c.doc, v, false, c.meas.lengthDecimals);
}

// Points are numbered from 1 and the last one has no line end, so whatever a caller adds after the
// list must start with its own CR LF.
std::string VertexList(const EntityInfoContext& c, const tagBPOINT* p, std::size_t n) {
  std::string s = U("頂点数") + FmtInt("=%ld", static_cast<long>(n));
  for (std::size_t i = 0; i < n; ++i) s += kCrLf + FmtInt("%ld ", static_cast<long>(i + 1)) + InfoPointText(c, p[i]);
  return s;
}

// Adds a length to both value lists of the InquiryData, once with the unit and once bare. The
// order of the calls is the order of the values, and the unit name is fixed when the object is
// built.
struct Values {
  InquiryData* d;
  const std::string unit;
  void Length(const std::string& text) { d->AddValue(text + unit, text); }
};

// A unit number outside 0 to 3 falls back to "mm", which keeps the table lookup in range.
std::string UnitNameNow(const MeasSettings& m) {
  static const char* const names[] = {"mm", "cm", "m", "km"};
  const int u = MeasEffectiveUnit(m);
  return names[(u >= 0 && u <= 3) ? u : 0];
}

// Red is the lowest byte of the table entry, then green, then blue: 0x00FF8000 reads as 0, 128,
// 255. Only the lookup is masked to 0 to 255; the text shows the index as it came.
std::string ColourLine(int index) {
  const std::uint32_t rgb = g_ColorTable[static_cast<std::size_t>(index & 255)];
  char b[64];
  std::snprintf(b, sizeof b, "#%d RGB: %d, %d, %d", index, static_cast<int>(rgb & 255),
                static_cast<int>((rgb >> 8) & 255), static_cast<int>((rgb >> 16) & 255));
  return b;
}

// Measured along the chords of the outline's points, which is why the texts mark an ellipse's
// length with ≒.
double EllipseLength(const tagFIGELLIPSE& e) {
  const EllipseChain pts = EllipseOutline(e);
  return PathLength(pts.data(), pts.size());
}

// The length a member adds to its group's tab, by class: 0 lines and
// polylines, 1 circles and arcs, 2 ellipses, 3 curves; -1 none.
int MemberLength(const CDrawDoc& doc, int kind, int index, double* len) {
  // The cast only gives access to the document's tables; nothing is written through it.
  CDrawDoc& d = const_cast<CDrawDoc&>(doc);
  switch (kind) {
    case FIG_LINE: {
      const LineView l = DocLines(doc).At(index);
      if (l.IsSegment()) return -1;  // counted with its polyline
      *len = std::hypot(l.line.p2.x - l.line.p1.x, l.line.p2.y - l.line.p1.y);
      return 0;
    }
    case FIG_POLYLINE: {
      const tagFIGPOLY& p = d.m_Polylines.At(index);
      *len = PathLength(p.points.data(), p.points.size());
      return 0;
    }
    case FIG_CIRCLE: {
      // The sweep is capped at 360, so a circle counts once at most. A radius of 10 with a sweep
      // of 90 gives 62.83 * 90 / 360 = 15.71.
      const tagBCIRC& a = d.m_Circles.At(index).circ;
      *len = a.r * 2 * 3.1415926535 * std::min(a.sweep, 360.0) / 360.0;
      return 1;
    }
    case FIG_ELLIPSE:
      *len = EllipseLength(d.m_Ellipses.At(index));
      return 2;
    case FIG_CURVE: {
      const tagFIGCURVE& cv = d.m_Curves.At(index);
      *len = PathLength(cv.computed.data(), cv.computed.size());
      return 3;
    }
    // Other kinds leave *len untouched, so a caller must test the result before using it as a
    // class or adding the length.
    default:
      return -1;
  }
}

// Whether two pieces of the outline that are not neighbours cross (arcs
// taken by their chords): such an outline has no area.
bool OutlinePiecesCross(const std::vector<tagHATCHEDGE>& el) {
  std::vector<std::pair<tagBPOINT, tagBPOINT>> pieces;
  bool have = false;
  tagBPOINT prev{};
  for (const tagHATCHEDGE& e : el) {
    // An arc centre is no corner of the outline. Skipping it joins the vertices on both sides of
    // it by a straight piece, the arc's chord.
    if (e.kind == HATCHEDGE_ARC_CCW || e.kind == HATCHEDGE_ARC_CW) continue;
    const tagBPOINT p{e.x, e.y};
    // A piece of almost no length is dropped, as it would stand between two true neighbours and
    // upset the neighbour test by index below.
    if (have && std::hypot(p.x - prev.x, p.y - prev.y) > 1e-9) pieces.push_back({prev, p});
    prev = p;
    // A vertex with edge flag 0 ends its loop, so no piece is made from it to the first vertex of
    // the next loop.
    have = e.edge != 0;
  }
  // Positive when c lies to the left of the direction from a to b, negative to the right, 0 on the
  // line. For a (0,0), b (4,0), c (1,2) it gives 4 * 2 - 0 = 8.
  auto side = [](const tagBPOINT& a, const tagBPOINT& b, const tagBPOINT& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  };
  const std::size_t n = pieces.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Starting at i + 2 leaves out the following piece, which shares an end point with piece i.
    for (std::size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;  // the closing neighbours
      const auto& [a, b] = pieces[i];
      const auto& [c, e] = pieces[j];
      const double d1 = side(a, b, c), d2 = side(a, b, e), d3 = side(c, e, a), d4 = side(c, e, b);
      // Two pieces cross when each has its ends strictly on opposite sides of the other; mere
      // touching gives a 0 and does not count. (0,0)-(2,2) against (0,2)-(2,0) gives 4, -4 and -4,
      // 4, a crossing.
      if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    }
  }
  return false;
}

}  // namespace

std::string InfoPointText(const EntityInfoContext& c, const tagBPOINT& p, std::string* xs,
                          std::string* ys) {
  // The origin is taken off before the turn because the axes turn about the origin. With an axis
  // angle of 90, a point 5 above the origin becomes X=5 Y=0.
  double x = p.x - c.doc.m_Origin.x, y = p.y - c.doc.m_Origin.y;
  if (c.axisAngle != 0) {
    const double r = -c.axisAngle / GEO_DEG_PER_RAD;
    const double cs = std::cos(r), sn = std::sin(r);
    // Both results are computed from the old x and y before either is overwritten.
    const double rx = x * cs - y * sn, ry = x * sn + y * cs;
    x = rx;
    y = ry;
  }
  // The swap comes after the turn and before formatting, so the joined text and the parts handed
  // out through xs and ys agree.
  if (g_bSurveyConvention) std::swap(x, y);
  const std::string tx = FormatCoordinate(c.meas, c.doc, x),
                    ty = FormatCoordinate(c.meas, c.doc, y);
  if (xs) *xs = tx;
  if (ys) *ys = ty;
  return "X=" + tx + " Y=" + ty;
}

std::string InfoAngleText(const EntityInfoContext& c, double deg) {
  // Meant for directions. An opening angle must not come through here, since taking the axis angle
  // off would falsify it; the callers format sweeps with MeasFormatNumber instead.
  double a = GeoReduceAngle(deg - c.axisAngle);
  if (g_bSurveyConvention) a = AngleToSurvey(a);
  return MeasFormatNumber(c.meas, c.meas.angleDecimals, a);
}

double HatchOutlineArea(const CDrawDoc& doc, int hatchIndex) {
  CDrawDoc& d = const_cast<CDrawDoc&>(doc);
  // A result of 0 stands for no area to show: the hatch is missing, one of its edges lies outside
  // the edge table, or its outline crosses itself.
  if (!d.m_Hatches.Has(hatchIndex)) return 0;
  const tagFIGHATCH& h = d.m_Hatches.At(hatchIndex);
  std::vector<tagHATCHEDGE> el;
  for (int i = 0; i < h.edgeCount; ++i) {
    // A hatch owns a run of the shared edge table: first edge 10 with 4 edges reads 10 to 13. One
    // index out of range gives up the whole area, because a partial outline would yield a wrong
    // figure.
    const int k = h.firstEdge + i;
    if (k < 0 || k >= d.m_HatchEdges.Count()) return 0;
    el.push_back(d.m_HatchEdges.At(k));
  }
  if (OutlinePiecesCross(el)) return 0;
  return EdgeLoopArea(el);
}

// The switch builds the geometry text and adds the values on the way; attributes, layer and an
// optional group tab follow for all kinds alike. Values are appended to what d already holds,
// while the tabs are replaced.
bool BuildEntityInformation(const EntityInfoContext& c, int kind, int index, InquiryData* d) {
  CDrawDoc& doc = c.doc;
  const tagFIGHEADS* head = doc.GetFigAt(index, kind);
  // This test comes before the switch because the cases fetch the record by index without checking
  // again.
  if (!head || head->state < 0) return false;
  Values v{d, UnitNameNow(c.meas)};
  std::string caption, text;
  // Besides returning the text it adds the area to the values. Operands of a string + have no
  // fixed evaluation order, so no other value may be added in the same expression, or the order of
  // the values becomes uncertain. The area goes into both lists unchanged, without the length
  // unit.
  auto areaText = [&](double area, const char* label) {
    std::string m2;
    const std::string t = FormatArea(c.meas, doc, area, U(label), &m2, nullptr);
    d->AddValue(m2, m2);
    return t;
  };
  switch (kind) {
    case FIG_LINE: {
      const tagBLINE l = DocLines(doc).At(index).line;
      const std::string len = Length(c, std::hypot(l.p2.x - l.p1.x, l.p2.y - l.p1.y));
      caption = U("線分");
      // The angle is the direction from start to end, so a line drawn the other way round shows an
      // angle 180 degrees apart.
      text = U("始点:") + InfoPointText(c, l.p1) + kCrLf + U("終点:") + InfoPointText(c, l.p2) +
             kCrLf + U("長さ=") + len + kCrLf + U("角度=") +
             InfoAngleText(c, std::atan2(l.p2.y - l.p1.y, l.p2.x - l.p1.x) * GEO_DEG_PER_RAD);
      v.Length(len);
      break;
    }
    case FIG_POLYLINE: {
      const tagFIGPOLY& p = doc.m_Polylines.At(index);
      const std::string len = Length(c, PathLength(p.points.data(), p.points.size()));
      caption = U("ﾎﾟﾘﾗｲﾝ");
      v.Length(len);
      text = U("長さ=") + len + kCrLf;
      // Only a polyline whose end meets its start gets an area line; an open one goes straight on
      // to its vertices.
      if (Closed(p.points.data(), p.points.size()))
        text += areaText(std::fabs(PolygonSignedArea(p.points)), "=") + kCrLf;
      text += VertexList(c, p.points.data(), p.points.size());
      break;
    }
    case FIG_CURVE: {
      const tagFIGCURVE& cv = doc.m_Curves.At(index);
      static const char* const kinds[] = {"頂点通過", "中点通過", "ベジェ曲線"};
      // Kinds 1 to 3 pick their label; another number shows the first one rather than reading past
      // the table.
      const int k = cv.kind >= 1 && cv.kind <= 3 ? cv.kind - 1 : 0;
      // Length, area and vertex list all use the computed points of the curve, so the length and
      // area are those of a chain of chords and carry ≒.
      const std::string len = Length(c, PathLength(cv.computed.data(), cv.computed.size()));
      caption = U("曲線");
      v.Length(len);
      text = U(kinds[k]) + kCrLf + U("分割数") + FmtInt("=%ld", cv.divisions) + kCrLf +
             U("長さ≒") + len + kCrLf;
      if (Closed(cv.computed.data(), cv.computed.size()))
        text += areaText(std::fabs(PolygonSignedArea(cv.computed)), "≒") + kCrLf;
      text += VertexList(c, cv.computed.data(), cv.computed.size());
      break;
    }
    case FIG_CIRCLE: {
      const tagBCIRC& a = doc.m_Circles.At(index).circ;
      const std::string r = Length(c, a.r);
      v.Length(r);
      if (a.sweep >= 360.0) {
        caption = U("円");
        const std::string len = Length(c, a.r * 2 * 3.1415926535);
        text = U("中心:") + InfoPointText(c, {a.cx, a.cy}) + kCrLf + U("半径=") + r + kCrLf +
               areaText(a.r * a.r * 3.1415926535, "=") + kCrLf + U("周長=") + len + kCrLf;
        v.Length(len);
      } else {
        caption = U("円弧");
        const std::string len = Length(c, a.r * 2 * 3.1415926535 * a.sweep / 360.0);
        // Swapping X and Y mirrors the drawing and reverses the sense of turning, so the arc's far
        // end becomes its start. An arc from 30 with a sweep of 60 passes 90 on to InfoAngleText.
        const double start = g_bSurveyConvention ? a.start + a.sweep : a.start;
        // The area is the sector reaching to the centre, not the segment cut off by the chord:
        // radius 10 and sweep 90 give 314.16 / 4 = 78.54.
        text = U("中心:") + InfoPointText(c, {a.cx, a.cy}) + kCrLf + U("半径=") + r + kCrLf +
               U("始角=") + InfoAngleText(c, start) + kCrLf + U("開角=") +
               MeasFormatNumber(c.meas, c.meas.angleDecimals, a.sweep) + kCrLf +
               areaText(a.r * a.r * 3.1415926535 * a.sweep / 360.0, "=") + kCrLf + U("周長=") +
               len + kCrLf;
        v.Length(len);
      }
      break;
    }
    case FIG_ELLIPSE: {
      const tagFIGELLIPSE& e = doc.m_Ellipses.At(index);
      // The record keeps one radius and a ratio: a radius of 20 with ratio 0.5 gives a Y radius of
      // 10.
      const std::string rx = Length(c, e.arc.r), ry = Length(c, e.arc.r * e.ratio);
      const std::string len = Length(c, EllipseLength(e));
      const std::string head3 = U("中心:") + InfoPointText(c, {e.arc.cx, e.arc.cy}) + kCrLf +
                                U("X半径=") + rx + kCrLf + U("Y半径=") + ry + kCrLf + U("傾き=") +
                                InfoAngleText(c, e.tilt) + kCrLf;
      v.Length(rx);
      v.Length(ry);
      if (e.arc.sweep >= 360.0) {
        caption = U("楕円");
        text = head3 + areaText(e.arc.r * 3.1415926535 * e.arc.r * e.ratio, "≒") + kCrLf +
               U("周長≒") + len + kCrLf;
      } else {
        caption = U("楕円弧");
        // An elliptical arc gets no area. Its start angle is shown as stored, without the axis
        // angle taken off; only the tilt above is converted.
        text = head3 + U("始角=") + MeasFormatNumber(c.meas, c.meas.angleDecimals, e.arc.start) +
               kCrLf + U("開角=") + MeasFormatNumber(c.meas, c.meas.angleDecimals, e.arc.sweep) +
               kCrLf + U("周長≒") + len;
      }
      // Added last so that the values run radii, area where there is one, then length.
      v.Length(len);
      break;
    }
    case FIG_POINT: {
      const tagFIGMARK& m = doc.m_Marks.At(index);
      caption = U("点");
      text = U("座標:") + InfoPointText(c, m.pos) + kCrLf + Fmt("%g", m.size).insert(0, U("倍率=")) +
             kCrLf + U("角度=") + InfoAngleText(c, m.angle);
      break;
    }
    case FIG_TEXT: {
      const tagTEXTATTR& t = doc.m_Texts.At(index).attr;
      caption = U("文字");
      char b[160];
      // These zeros are what the text shows when the format number has no entry in the table.
      double h = 0, w = 0, s = 0;
      if (doc.m_TextFormats.Has(t.format)) {
        const tagTEXTFORMAT& f = doc.m_TextFormats.At(t.format);
        h = f.height;
        w = f.width;
        s = f.spacing;
      }
      // The temporaries made by U live until the end of this statement, so their c_str pointers
      // hold for the whole call. Format numbers are stored from 0 and shown from 1.
      std::snprintf(b, sizeof b, "#%d %s=%.1f %s=%.1f %s=%.1f", t.format + 1, U("高さ").c_str(), h,
                    U("幅").c_str(), w, U("間隔").c_str(), s);
      text = U("原点:") + InfoPointText(c, t.pos) + kCrLf + b + kCrLf + U("角度=") +
             InfoAngleText(c, t.angle) + kCrLf;
      if (t.lineSpacing > 0) text += U("行間") + Fmt("=%.1f", t.lineSpacing);
      break;
    }
    case FIG_DIM:
    case FIG_ANGDIM: {
      // The cast gives both branches the common base type, so one reference serves straight and
      // angular dimensions in the shared lines below.
      const tagFIGDIMCORE& m = kind == FIG_DIM ? static_cast<const tagFIGDIMCORE&>(doc.m_Dims.At(index))
                                               : doc.m_AngDims.At(index);
      caption = U("寸法");
      if (kind == FIG_DIM) {
        static const char* const names[] = {"直線寸法", "2点間寸法", "直径寸法", "半径寸法", "矢印線"};
        const int k = m.dimKind >= 1 && m.dimKind <= 5 ? m.dimKind - 1 : 0;
        const tagBLINE& l = doc.m_Dims.At(index).dimLine;
        text = U(names[k]) + kCrLf + U("寸法線:") + InfoPointText(c, l.p1) + " " +
               InfoPointText(c, l.p2);
      } else {
        const tagBCIRC& a = doc.m_AngDims.At(index).dimArc;
        text = U("角度寸法") + kCrLf + U("寸法線:") + InfoPointText(c, {a.cx, a.cy}) + " " +
               U("半径=") + Length(c, a.r);
        if (a.sweep < 360.0)
          text += " " + U("始角=") + InfoAngleText(c, a.start) + " " + U("開角=") +
                  MeasFormatNumber(c.meas, c.meas.angleDecimals, a.sweep);
      }
      // The number shown belongs to the line's slot, so when only the second extension line is
      // visible it still appears as number 2.
      for (int i = 0; i < 2; ++i) {
        if (!m.extShown[i]) continue;
        const tagBLINE& e = m.extLine[i];
        text += kCrLf + U("補助線") + FmtInt("%ld:", i + 1) + InfoPointText(c, e.p1) + " " +
                InfoPointText(c, e.p2) + " " + U("角度=") +
                InfoAngleText(c, std::atan2(e.p2.y - e.p1.y, e.p2.x - e.p1.x) * GEO_DEG_PER_RAD);
      }
      if (m.textKind != DIM_TEXT_NONE)
        text += kCrLf + U("文字原点:") + InfoPointText(c, m.text.pos) + kCrLf + U("文字属性=") +
                FmtInt("#%ld", m.text.format + 1);
      break;
    }
    case FIG_LEADER:
    case FIG_BALLOON: {
      const tagFIGLEADER& l = kind == FIG_LEADER ? doc.m_Leaders.At(index)
                                                 : static_cast<const tagFIGLEADER&>(doc.m_Balloons.At(index));
      caption = kind == FIG_LEADER ? U("引出し線") : U("バルーン");
      text = VertexList(c, l.vertices.data(), l.vertices.size());
      if (kind == FIG_BALLOON) {
        const tagBCIRC& b = doc.m_Balloons.At(index).balloon;
        text += kCrLf + U("円:") + InfoPointText(c, {b.cx, b.cy}) + " " + U("半径=") + Length(c, b.r);
      }
      if (l.hasText)
        text += kCrLf + U("文字原点:") + InfoPointText(c, l.text.pos) + kCrLf + U("文字属性=") +
                FmtInt("#%ld", l.text.format + 1);
      break;
    }
    case FIG_HATCH: {
      const tagFIGHATCH& h = doc.m_Hatches.At(index);
      caption = U("ﾊｯﾁﾝｸﾞ");
      // The hatch setting's name.
      if (h.pattern < kHatchSettingCount) {
        // Stands in when the caller brings no settings. It must outlive the name pointer below,
        // which may point into it until the name is copied.
        const HatchSettings fixed;
        const char* name = HatchSettingAt(h.pattern, c.hatch ? *c.hatch : fixed).name;
        // The length is bounded by the field's size, so a name that fills the field without a
        // terminating zero is not read past its end.
        text = std::string(name, strnlen(name, sizeof(tagHATCHSETTING::name)));
      } else {
        text.clear();
      }
      text += kCrLf;
      if (h.pattern == HATCH_SOLID) text += U("間隔") + Fmt("=%.1f", h.param1);
      else if (h.param2 > 0)
        text += U("間隔") + Fmt("=%.1f", h.param1) + Fmt(",%.1f", h.param2) + kCrLf + U("角度=") +
                InfoAngleText(c, h.angle);
      else
        text += U("間隔") + Fmt("=%.1f", h.param1) + kCrLf + U("角度=") + InfoAngleText(c, h.angle);
      const double area = HatchOutlineArea(doc, index);
      if (area > 0) text += kCrLf + areaText(area, "=");
      break;
    }
    default:
      return false;
  }
  d->tabCaptions = {caption, U("属性"), U("ﾚｲﾔ")};
  d->tabTexts = {text};
  // Attributes.
  const bool noLineType = kind == FIG_TEXT || kind == FIG_POINT ||
                          (kind == FIG_HATCH && doc.m_Hatches.At(index).pattern == HATCH_SOLID);
  std::string attr = ColourLine(head->color);
  if (!noLineType) {
    // The line type and width belong to the larger head record, so the cast is made only after
    // noLineType has ruled out texts and points. A width index past the table shows 0mm.
    const tagFIGHEAD* h = static_cast<const tagFIGHEAD*>(head);
    const double mm = h->lineWidth < doc.m_WidthMm.size() ? doc.m_WidthMm[h->lineWidth] : 0;
    attr += kCrLf + FmtInt("#%ld ", h->lineType + 1) + AttrLineTypeName(h->lineType) + kCrLf +
            Fmt("%gmm", mm);
  }
  d->tabTexts.push_back(attr);
  // Layer.
  const int layer = head->layer;
  // A layer number holds its group in steps of 16, and both parts are shown as one hexadecimal
  // digit: 171 is group A, layer B, since 171 = 10 * 16 + 11.
  const int group = layer / 16;
  const CDraftLayer& dl = doc.m_Layers[layer];
  char b[96];
  std::string layerText;
  std::snprintf(b, sizeof b, "%X.", group);
  layerText += U("レイヤグループ") + b + doc.m_LayerGroups[group].name + kCrLf;
  std::snprintf(b, sizeof b, "%X.", layer % 16);
  layerText += U("レイヤ") + b + dl.name + kCrLf;
  layerText += U("ロング名.") + dl.longName.value_or(std::string()) + kCrLf;
  // A negative subfigure number is printed without a name, and no name is looked up for it.
  std::snprintf(b, sizeof b, "%d.", head->subfig);
  layerText += U("部分図") + b + (head->subfig >= 0 ? doc.GetSubfigName(head->subfig) : std::string());
  d->tabTexts.push_back(layerText);
  // Group or part.
  if (head->link != 0) {
    if (const tagFIGGROUP* g = doc.GetGroupOrPart(head->link); g && g->state >= 0) {
      const bool part = head->link < 0;
      std::string t = part ? U("部品=") + g->name.value_or(std::string())
                           : U("グループ") + (g->name && !g->name.empty() ? "=" + g->name.str()
                                                                          : std::string());
      t += kCrLf + U("リンク") + "=" +
           (g->linkText && !g->linkText.empty() ? g->linkText.str() : U("なし"));
      double sums[4] = {0, 0, 0, 0};
      // Kinds and indexes are parallel lists; the walk stops at the shorter one.
      for (std::size_t i = 0; i < g->memberKinds.size() && i < g->memberIndexes.size(); ++i) {
        double len = 0;
        const int cls = MemberLength(doc, g->memberKinds[i], g->memberIndexes[i], &len);
        if (cls >= 0) sums[cls] += len;
      }
      static const char* const labels[] = {"線長=", "円長=", "楕円長≒", "曲線長≒"};
      double shown = 0;
      for (int i = 0; i < 4; ++i) {
        if (sums[i] == 0) continue;
        const std::string s = Length(c, sums[i]);
        t += kCrLf + U(labels[i]) + s;
        // The total adds the lengths as displayed, so it matches the lines above it. With two
        // decimals, 1.234 and 1.234 show as 1.23 each and total 2.46, not 2.47.
        shown += MeasParseNumber(c.meas, s);
      }
      if (shown != 0) {
        // The sum is already in the displayed unit, so it is formatted as a plain number and not
        // sent through Length again.
        const std::string total = MeasFormatNumber(c.meas, c.meas.lengthDecimals, shown);
        t += kCrLf + U("全長=") + total;
        const std::string shownValue = total + v.unit;
        // With a single member the total often repeats a length already listed; the test keeps it
        // from appearing twice in the values.
        if (std::find(d->values.begin(), d->values.end(), shownValue) == d->values.end())
          d->AddValue(shownValue, total);
      }
      d->tabCaptions.push_back(part ? U("部品") : U("ｸﾞﾙｰﾌﾟ"));
      d->tabTexts.push_back(t);
    }
  }
  return true;
}

void RememberEntityInfo(const EntityInfoContext& c, int kind, int index) {
  // Lengths and coordinates are formatted and parsed back, so the history holds the rounded
  // numbers in the displayed unit. A kind without a case here leaves nothing behind.
  CDrawDoc& doc = c.doc;
  switch (kind) {
    case FIG_LINE: {
      const tagBLINE l = DocLines(doc).At(index).line;
      AddDistanceHistory(
          MeasParseNumber(c.meas, Length(c, std::hypot(l.p2.x - l.p1.x, l.p2.y - l.p1.y))));
      AddAngleHistory(MeasParseNumber(
          c.meas,
          InfoAngleText(c, std::atan2(l.p2.y - l.p1.y, l.p2.x - l.p1.x) * GEO_DEG_PER_RAD)));
      break;
    }
    case FIG_CIRCLE: {
      const tagBCIRC& a = doc.m_Circles.At(index).circ;
      AddDistanceHistory(MeasParseNumber(c.meas, Length(c, a.r)));
      if (a.sweep < 360.0) {
        AddAngleHistory(a.start);
        AddAngleHistory(a.sweep);
      }
      break;
    }
    case FIG_ELLIPSE: {
      const tagFIGELLIPSE& e = doc.m_Ellipses.At(index);
      AddDistanceHistory(MeasParseNumber(c.meas, Length(c, e.arc.r)));
      AddDistanceHistory(MeasParseNumber(c.meas, Length(c, e.arc.r * e.ratio)));
      AddAngleHistory(e.tilt);
      if (e.arc.sweep < 360.0) {
        AddAngleHistory(e.arc.start);
        AddAngleHistory(e.arc.sweep);
      }
      break;
    }
    case FIG_POINT: {
      // The coordinates are taken after the origin, axis angle and surveying swap have been
      // applied, as the window shows them.
      std::string xs, ys;
      InfoPointText(c, doc.m_Marks.At(index).pos, &xs, &ys);
      AddDistanceHistory(MeasParseNumber(c.meas, xs));
      AddDistanceHistory(MeasParseNumber(c.meas, ys));
      break;
    }
    case FIG_TEXT: {
      const tagTEXTATTR& t = doc.m_Texts.At(index).attr;
      AddAngleHistory(t.angle);
      if (t.lineSpacing > 0) AddMmHistory(t.lineSpacing);
      break;
    }
    case FIG_HATCH: {
      // The hatch's kind, angle and pitches become the current setting.
      const tagFIGHATCH& h = doc.m_Hatches.At(index);
      AddAngleHistory(h.angle);
      // The hatch's angle is in the history by now whatever its pattern. Pattern and angle become
      // current only for numbers up to 8 with option values present, and the pitches need the
      // hatch settings as well.
      if (h.pattern <= 8 && c.options) {
        SetCurrentHatchPattern(*c.options, h.pattern);
        SetCurrentHatchAngle(*c.options, h.angle);
        if (c.hatch) {
          tagHATCHSETTING* setting = GetHatchSettingAt(h.pattern, *c.hatch);
          setting->pitch[0] = h.param1;
          setting->pitch[1] = h.param2;
        }
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace tv
