// Writer of the figure text file (".pt"), its number printing and the
// identity placement.

#include "cad/parts/figure_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <unistd.h>

#include "cad/engine/pick_list.h"
#include "cad/model/attr_tables.h"
#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_points.h"
#include "cad/model/line_view.h"
#include "cad/model/record_ops.h"
#include "cad/parts/figure_text_internal.h"
#include "platform/atomic_file.h"

namespace tv {

// ---- numbers -----------------------------------------------------------------------------------

namespace {

// The buffer holds the largest double: 309 digits, a sign, a point and 8 decimals stay below 400
// characters.
std::string Fixed(double value, int precision) {
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
  if (ec != std::errc()) {
    // Beyond any drawing: printed in the shortest general form instead.
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
  }
  return std::string(buf, end);
}

// The trimmed "%.*f" of value.  Below 2^26 a double's half step is below
// 0.5e-8, so when the shortest form that reads back has at most `precision`
// decimals it is the rounded form itself, without its trailing zeros.
std::string Trimmed(double value, int precision) {
  if (std::fabs(value) < 67108864.0) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (ec == std::errc()) {
      // A whole number has no point in the shortest form, so ".0" is added: 3 gives "3.0", the
      // same ending PartTrimZeros leaves.
      const char* dot = std::find(buf, end, '.');
      if (dot == end) {
        std::string s(buf, end);
        s += ".0";
        return s;
      }
      if (end - dot - 1 <= precision) return std::string(buf, end);
    }
  }
  // Reached for large values and for those with too many decimals: 0.30000000000000004 with 8
  // decimals becomes "0.30000000" and then "0.3".
  std::string s = Fixed(value, precision);
  PartTrimZeros(&s);
  return s;
}

}  // namespace

void PartTrimZeros(std::string* text) {
  // Without a point the zeros are digits that count; "100" would otherwise shrink to "1". With
  // one, "12.500" gives "12.5", and "3.000" ends as "3.0" because one zero is put back after the
  // point.
  if (text->find('.') == std::string::npos) return;
  while (!text->empty() && text->back() == '0') text->pop_back();
  if (!text->empty() && text->back() == '.') text->push_back('0');
}

std::string PartFormatLength(double value) { return Trimmed(value, 8); }

std::string PartFormatAngle(double value) { return Trimmed(value, 6); }

std::string PartFormatPoint(double x, double y) {
  return PartFormatLength(x) + ' ' + PartFormatLength(y);
}

// Cuts at the last separator of either kind and then at the last dot, so "a/b.tar.gz" gives
// "b.tar". A dot in first place is kept: ".pt" stays ".pt" and does not become an empty title.
std::string PartFileTitle(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  const std::size_t dot = path.rfind('.');
  if (dot != std::string_view::npos && dot > 0) path = path.substr(0, dot);
  return std::string(path);
}

namespace figtext {

std::string FormatSize(double value) { return Fixed(value, 1); }

std::string FormatG(double value) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
  return std::string(buf, r.ptr);
}

}  // namespace figtext

// ---- identity placement --------------------------------------------------------------------------

bool FigurePlacement::PlaceArc(const tagBCIRC& in, tagBCIRC* out, double* /*ratio*/,
                               double* /*tilt*/) const {
  const tagBPOINT c = MapPoint({in.cx, in.cy});
  *out = in;
  out->cx = c.x;
  out->cy = c.y;
  out->r = ScaleLength(in.r);
  // A full circle keeps its start angle, since turning it changes nothing visible. For an arc the
  // rotation is added first, the mirror then works on the turned angles, and the result is
  // normalised last.
  if (in.sweep != 360.0) {
    out->start = in.start + Rotation();
    XformMirrorArcAngles(XFactor(), YFactor(), out);
    out->start = GeoNormalizeAngle(out->start);
  }
  return false;
}

// Changes the ellipse in place, even when it returns false because the scaled radius is not above
// 0. Mirroring comes before the rotation is added to the tilt; swapping them would mirror the
// rotation as well.
bool FigurePlacement::PlaceEllipse(tagFIGELLIPSE* ellipse) const {
  const tagBPOINT c = MapPoint({ellipse->arc.cx, ellipse->arc.cy});
  ellipse->arc.cx = c.x;
  ellipse->arc.cy = c.y;
  ellipse->arc.r = ScaleLength(ellipse->arc.r);
  if (XFactor() < 0 || YFactor() < 0) FigEllipseMirror(XFactor(), YFactor(), ellipse);
  ellipse->tilt = GeoNormalizeAngle(ellipse->tilt + Rotation());
  return ellipse->arc.r > 0;
}

// Probes the mapping with two points whose coordinates are exact in binary, so plain equality
// works. The origin shows a shift, the other point a turn or scaling, and the factors are then
// tested on their own. A placement that differs by mere rounding counts as not identical.
bool FigurePlacement::IsIdentity() const {
  const tagBPOINT p = MapPoint({1.5, -2.25});
  const tagBPOINT o = MapPoint({0, 0});
  return p.x == 1.5 && p.y == -2.25 && o.x == 0 && o.y == 0 && ScaleLength(1.0) == 1.0 &&
         Rotation() == 0 && XFactor() == 1.0 && YFactor() == 1.0 && ScaleRatio() == 1.0 &&
         !NonUniform();
}

// ---- selection from the pick lists ----------------------------------------------------------------

FigureSelection FigureSelectionFromPicks(PickLists& picks) {
  FigureSelection sel;
  std::vector<bool> seen;
  // Copies the indices of one pick list whose kind has the wanted bit, in picking order: 5, 2, 5
  // gives 5, 2. The seen flags are cleared for each list because an index is unique only within
  // its own kind.
  auto take = [&seen](auto& list, int kind, std::vector<int>* out) {
    seen.clear();
    for (const auto& item : list) {
      if (item.kind <= 0 || !(item.kind & kind) || item.index < 0) continue;
      // An entity picked twice is written once, at its first position.
      const auto i = static_cast<std::size_t>(item.index);
      if (i >= seen.size()) seen.resize(i + 1, false);
      if (seen[i]) continue;
      seen[i] = true;
      out->push_back(item.index);
    }
  };
  take(picks.lines, FIG_LINE, &sel.lines);
  take(picks.polylines, FIG_POLYLINE, &sel.polylines);
  take(picks.circles, FIG_CIRCLE, &sel.circles);
  take(picks.ellipses, FIG_ELLIPSE, &sel.ellipses);
  take(picks.marks, FIG_POINT, &sel.points);
  take(picks.texts, FIG_TEXT, &sel.texts);
  take(picks.dims, FIG_DIM, &sel.dims);
  take(picks.angDims, FIG_ANGDIM, &sel.angDims);
  take(picks.leaders, FIG_LEADER, &sel.leaders);
  take(picks.balloons, FIG_BALLOON, &sel.balloons);
  take(picks.hatches, FIG_HATCH, &sel.hatches);
  take(picks.curves, FIG_CURVE, &sel.curves);
  return sel;
}

// ---- writer ----------------------------------------------------------------------------------------

namespace {

using figtext::AppendCrlf;
using figtext::FormatG;
using figtext::FormatSize;

// Builds the text of one figure file. It keeps references to the document, selection and options,
// which must outlive it. Extents, number maps and the list of written entities build up during
// Run, so one Writer serves one Run.
class Writer {
 public:
  Writer(CDrawDoc& doc, const FigureSelection& sel, const FigureWriteOptions& opt)
      : m_doc(doc), m_sel(sel), m_opt(opt) {
    if (opt.axisOn && opt.axisAngle != 0) {
      m_rotate = true;
      // The angle is negated because the axis is turned back to horizontal. With axisAngle 90 and
      // base (10, 0), the point (10, 5) becomes (0, 5) and then (5, 0).
      const double rad = -opt.axisAngle / 57.29577951471995;
      m_sin = std::sin(rad);
      m_cos = std::cos(rad);
    }
    GeoBoundsInit(&m_min, &m_max);
    if (opt.sizeFactors) m_factors = *opt.sizeFactors;
  }

  FigureWriteResult Run(std::string* out);

 private:
  // ---- coordinates
  tagBPOINT P(const tagBPOINT& p) const {
    tagBPOINT q{p.x - m_opt.base.x, p.y - m_opt.base.y};
    if (m_rotate) q = {q.x * m_cos - q.y * m_sin, q.x * m_sin + q.y * m_cos};
    return q;
  }
  // Directions turn back by the same angle as P turns points, so both must change together: 90
  // degrees with an axis at 90 gives 0.
  double Dir(double angle) const {
    return m_rotate ? GeoNormalizeAngle(angle - m_opt.axisAngle) : angle;
  }
  void Extend(const tagBPOINT& q) { GeoBoundsAddPoint(&q, &m_min, &m_max); }
  // A written point: relative, rotated, counted in the extents.
  std::string Pt(const tagBPOINT& p) {
    // Formatting a point here also widens the extents. A position that must not count, such as a
    // circle's centre, goes through P and PartFormatPoint instead.
    const tagBPOINT q = P(p);
    Extend(q);
    return PartFormatPoint(q.x, q.y);
  }
  void ExtendArc(const tagBCIRC& c);
  void ExtendText(const tagTEXTATTR& attr, const tagBPOINT& written, double writtenAngle);

  // ---- attributes
  bool Live(const tagFIGHEADS& h) const { return h.state >= 0; }
  // Gives the link number as the file has it; needs the maps that CollectGroupsAndParts fills.
  int Link(int link) const;
  // The leading blank is part of the result, so callers append it directly after the last column.
  std::string Subfig(const tagFIGHEADS& h) const {
    return m_opt.sectionFlag < 0 ? " " + std::to_string(h.subfig) : std::string();
  }
  int FormatNumber(int docFormat) const {
    auto it = m_formatMap.find(docFormat);
    return it == m_formatMap.end() ? 0 : it->second;
  }
  // A factor of 0 means unscaled. The slots are 0 for text formats, 1 for arrow sizes, 2 for the
  // text distance of dimensions and 3 for marker sizes.
  double Factor(int i, double v) const { return m_factors[i] != 0 ? v * m_factors[i] : v; }

  // ---- parts of the file
  void CollectGroupsAndParts();
  void CollectFormats();
  void Sections(std::string& s);
  void Formats(std::string& s);
  void ExtColors(std::string& s);
  void Records(std::string& s);
  void TextBody(std::string& s, const tagTEXTATTR& attr);
  void DimParts(std::string& s, const tagFIGDIMCORE& d, int kind, const tagBPOINT* lineFoot,
                const tagBCIRC* arc);
  void LeaderParts(std::string& s, const tagFIGLEADER& l);
  void Written(int kind, int index) { m_written.push_back({kind, index}); }

  // Calls fn for the listed records that exist and are live, and passes over the others silently.
  // Collecting and writing share this test, so a format is gathered for the same texts that are
  // later written.
  template <class T, class F>
  void Each(const std::vector<int>& list, CFigStore<T>& store, F&& fn) {
    for (int i : list) {
      T* rec = store.Find(i);
      if (rec && Live(rec->head)) fn(*rec, i);
    }
  }

  CDrawDoc& m_doc;
  const FigureSelection& m_sel;
  const FigureWriteOptions& m_opt;
  bool m_rotate = false;
  double m_sin = 0, m_cos = 1;
  std::array<double, 4> m_factors{0, 0, 0, 0};
  tagBPOINT m_min{}, m_max{};
  std::map<int, int> m_groupMap, m_partMap;  // document number -> file number
  std::map<int, int> m_formatMap;  // document index -> file number
  std::vector<std::pair<int, int>> m_written;
  int m_count = 0;
};

// Expects an arc already in file coordinates. A full turn counts by the corners of its box. Any
// other arc counts by its two ends and the quadrant points between them, since an arc can bulge
// past both ends.
void Writer::ExtendArc(const tagBCIRC& c) {
  const double rad = 57.29577951471995;
  if (c.sweep >= 360.0 || c.sweep <= -360.0 || c.sweep == 0) {
    Extend({c.cx - c.r, c.cy - c.r});
    Extend({c.cx + c.r, c.cy + c.r});
    return;
  }
  const double s = c.start, e = c.start + c.sweep;
  Extend({c.cx + c.r * std::cos(s / rad), c.cy + c.r * std::sin(s / rad)});
  Extend({c.cx + c.r * std::cos(e / rad), c.cy + c.r * std::sin(e / rad)});
  const double lo = std::min(s, e), hi = std::max(s, e);
  // Starts at the quarter turn at or before the lower angle. For an arc from 45 to 135 degrees, k
  // = 0 is skipped, k = 1 adds the top point, and k = 2 ends the loop.
  for (int k = static_cast<int>(std::floor(lo / 90.0)); k * 90.0 <= hi && k < 2000; ++k) {
    const double a = k * 90.0;
    if (a < lo) continue;
    // The double remainder keeps the case in 0-3 for negative angles too: k = -1 gives 3, the
    // bottom point.
    switch (((k % 4) + 4) % 4) {
      case 0:
        Extend({c.cx + c.r, c.cy});
        break;
      case 1:
        Extend({c.cx, c.cy + c.r});
        break;
      case 2:
        Extend({c.cx - c.r, c.cy});
        break;
      default:
        Extend({c.cx, c.cy - c.r});
        break;
    }
  }
}

void Writer::ExtendText(const tagTEXTATTR& attr, const tagBPOINT& written, double writtenAngle) {
  // The copy is measured at its written place and angle, so the frame is already in file
  // coordinates and the document's text stays unchanged.
  tagTEXTATTR a = attr;
  a.pos = written;
  a.angle = writtenAngle;
  tagBPOINT frame[5]{};
  try {
    m_doc.TextMetrics().GetFrame(m_doc, &a, frame);
  } catch (...) {
    // A text whose frame cannot be measured is still written; it merely does not count in the
    // extents.
    return;
  }
  for (int i = 0; i < 4; ++i)
    if (std::isfinite(frame[i].x) && std::isfinite(frame[i].y)) Extend(frame[i]);
}

int Writer::Link(int link) const {
  // In the part form the document's own number is written, since no maps are built for it.
  if (m_opt.sectionFlag == FIGTEXT_SECTION_PART) return link;
  if (link > 0) {
    auto it = m_groupMap.find(link);
    return it == m_groupMap.end() ? 0 : it->second;
  }
  // Parts are stored as negative links and looked up by their positive number, so -4 gives -1 when
  // part 4 is the first in the file. The smallest int is excluded because its negation overflows.
  if (link < 0 && link != INT32_MIN) {
    auto it = m_partMap.find(-link);
    return it == m_partMap.end() ? 0 : -it->second;
  }
  return 0;
}

void Writer::CollectGroupsAndParts() {
  std::vector<int> groups = m_sel.groups, parts = m_sel.parts;
  // The listed groups and parts are extended by those that the selected live entities belong to.
  // Without this option, a link to an unlisted group is written as 0.
  if (m_sel.collectLinks) {
    auto add = [&](const tagFIGHEADS& h) {
      if (h.link > 0) groups.push_back(h.link);
      else if (h.link < 0 && h.link != INT32_MIN) parts.push_back(-h.link);
    };
    auto scan = [&](const std::vector<int>& list, auto& store) {
      for (int i : list)
        if (auto* r = store.Find(i); r && Live(r->head)) add(r->head);
    };
    const DocLines lines(m_doc);
    // Lines are reached through the DocLines view rather than a store, so they cannot use scan.
    for (int i : m_sel.lines)
      if (lines.Has(i) && Live(lines[i].head)) add(lines[i].head);
    scan(m_sel.polylines, m_doc.m_Polylines);
    scan(m_sel.circles, m_doc.m_Circles);
    scan(m_sel.ellipses, m_doc.m_Ellipses);
    scan(m_sel.points, m_doc.m_Marks);
    scan(m_sel.texts, m_doc.m_Texts);
    scan(m_sel.dims, m_doc.m_Dims);
    scan(m_sel.angDims, m_doc.m_AngDims);
    scan(m_sel.leaders, m_doc.m_Leaders);
    scan(m_sel.balloons, m_doc.m_Balloons);
    scan(m_sel.hatches, m_doc.m_Hatches);
    scan(m_sel.curves, m_doc.m_Curves);
  }
  // Sorting makes the file numbers rise with the document numbers, which Sections relies on when
  // it lists the map in key order.
  std::sort(groups.begin(), groups.end());
  std::sort(parts.begin(), parts.end());
  int n = 0;
  // Numbers start at 1 while the store starts at 0. Duplicates and groups that do not exist take
  // no number, so there are no gaps: 7, 3, 7 gives 3 as 1 and 7 as 2.
  for (int g : groups)
    if (!m_groupMap.count(g) && m_doc.m_Groups.Has(g - 1)) m_groupMap[g] = ++n;
  n = 0;
  for (int p : parts)
    if (!m_partMap.count(p) && m_doc.m_Parts.Has(p - 1)) m_partMap[p] = ++n;
}

// Gives the text formats in use dense numbers from 0, by rising document index: 4, 1, 4 gives 1 as
// 0 and 4 as 1. It must run before Formats and Records, which look the numbers up.
void Writer::CollectFormats() {
  std::vector<int> used;
  auto add = [&](const tagTEXTATTR& a) { used.push_back(a.format); };
  Each(m_sel.texts, m_doc.m_Texts, [&](tagFIGTEXT& t, int) { add(t.attr); });
  Each(m_sel.dims, m_doc.m_Dims, [&](tagFIGDIM& d, int) { add(d.text); });
  Each(m_sel.angDims, m_doc.m_AngDims, [&](tagFIGANGDIM& d, int) { add(d.text); });
  Each(m_sel.leaders, m_doc.m_Leaders, [&](tagFIGLEADER& l, int) { add(l.text); });
  Each(m_sel.balloons, m_doc.m_Balloons, [&](tagFIGBALLOON& l, int) { add(l.text); });
  std::sort(used.begin(), used.end());
  used.erase(std::unique(used.begin(), used.end()), used.end());
  int n = 0;
  for (int f : used) m_formatMap[f] = n++;
}

void Writer::Sections(std::string& s) {
  if (m_opt.sectionFlag == FIGTEXT_SECTION_PART) {
    s += "link:\n";
    // An empty link still takes up its line, while an empty comment leaves nothing after its
    // heading.
    s +=
        m_opt.partLink.empty() ? std::string("\n") : "\t" + figtext::OneLine(m_opt.partLink) + "\n";
    s += "comment:\n";
    if (!m_opt.partComment.empty()) s += "\t" + figtext::OneLine(m_opt.partComment) + "\n";
    return;
  }
  if (!m_groupMap.empty()) {
    std::vector<const tagFIGGROUP*> gs;
    // The map runs in key order, so position i here is the file number minus 1. The name and link
    // lists use this position as their index, whereas the entity records use the number starting
    // at 1.
    for (auto& [g, n] : m_groupMap) gs.push_back(&m_doc.m_Groups[g - 1]);
    s += "groups:\n\t" + std::to_string(gs.size()) + "\n";
    // The count stands before the entries, so they are gathered first. Groups without a value are
    // passed over, and the index tells which group an entry belongs to.
    auto list = [&](const char* key, auto field) {
      std::string lines;
      int count = 0;
      for (std::size_t i = 0; i < gs.size(); ++i) {
        const FigString& v = gs[i]->*field;
        if (!v || v.empty()) continue;
        lines += "\t" + std::to_string(i) + " " + figtext::OneLine(v.str()) + "\n";
        ++count;
      }
      s += key;
      s += "\t" + std::to_string(count) + "\n" + lines;
    };
    list("group_name:\n", &tagFIGGROUP::name);
    list("group_link:\n", &tagFIGGROUP::linkText);
  }
  if (!m_partMap.empty()) {
    std::vector<const tagFIGPART*> ps;
    for (auto& [p, n] : m_partMap) ps.push_back(&m_doc.m_Parts[p - 1]);
    s += "parts:\n\t" + std::to_string(ps.size()) + "\n";
    s += "part_name:\n";
    for (std::size_t i = 0; i < ps.size(); ++i) {
      // The source path is preferred and the name is the fallback. Each part gets a line here, so
      // unlike the links this list carries no count.
      const FigString& path = ps[i]->sourcePath ? ps[i]->sourcePath : ps[i]->name;
      s += "\t" + std::to_string(i) + " " + figtext::OneLine(path.str()) + "\n";
    }
    std::string lines;
    int count = 0;
    for (std::size_t i = 0; i < ps.size(); ++i) {
      if (!ps[i]->linkText || ps[i]->linkText.empty()) continue;
      lines += "\t" + std::to_string(i) + " " + figtext::OneLine(ps[i]->linkText.str()) + "\n";
      ++count;
    }
    s += "part_link:\n\t" + std::to_string(count) + "\n" + lines;
  }
  if (m_opt.sectionFlag < 0) {
    // Entities carry the document's own subfigure number, so all slots are listed in order.
    // Dropping the dead ones, which appear as "null", would shift the numbers after them.
    const int n = m_doc.m_Subfigs.Size();
    s += "subfigs:\n\t" + std::to_string(n) + "\n";
    s += "subfig_info:\n";
    for (int i = 0; i < n; ++i) s += "\t" + figtext::SubfigInfo(m_doc.m_Subfigs[i]) + "\n";
  }
}

void Writer::Formats(std::string& s) {
  for (auto& [docIndex, n] : m_formatMap) {
    // A format index that is not in the document still gets a line, with height and width 2.5,
    // because records refer to its number.
    tagTEXTFORMAT f{};
    f.height = 2.5;
    f.width = 2.5;
    if (const tagTEXTFORMAT* df = m_doc.m_TextFormats.Find(docIndex)) f = *df;
    if (m_factors[0] != 0) {
      // The copy is scaled; the document's formats stay.
      auto round1 = [](double v) { return std::floor(v * 10 + 0.5) / 10; };
      // Sizes are rounded to the one decimal that is printed, and the height is held at 1.0 or
      // more. With factor 0.25, a height of 2.5 gives 0.625, then 0.6, then 1.0, while the same
      // width stays 0.6.
      f.height = std::max(1.0, round1(f.height * m_factors[0]));
      f.spacing = round1(f.spacing * m_factors[0]);
      f.width = round1(f.width * m_factors[0]);
    }
    s += "format\t" + std::to_string(n) + " " + FormatSize(f.height) + " " + FormatSize(f.spacing) +
         " " + (f.direction ? 'D' : 'R') + " " + FormatSize(f.width) + "\n";
  }
}

void Writer::ExtColors(std::string& s) {
  std::string lines;
  int count = 0;
  for (int i = ATTR_FIXED_COLORS; i < DOC_COLORS; ++i) {
    const std::uint32_t c = m_doc.m_ColorTable[static_cast<std::size_t>(i)];
    // Free entries are skipped, so the index is written with each colour. The value is plain hex
    // without prefix or padding: 255 gives "ff".
    if (c == kFreeColor) continue;
    char hex[16];
    auto r = std::to_chars(hex, hex + sizeof hex, c, 16);
    lines += "\t" + std::to_string(i) + " " + std::string(hex, r.ptr) + "\n";
    ++count;
  }
  if (count) s += "ext_color " + std::to_string(count) + " \n" + lines;
}

void Writer::TextBody(std::string& s, const tagTEXTATTR& attr) {
  const std::string text = attr.text.str();
  // A negative line spacing marks a single-line text, written with a tab and no end mark. The
  // spacing is also in the record's first line, which tells the two forms apart.
  if (attr.lineSpacing < 0) {
    s += "\t" + figtext::OneLine(text) + "\n";
    return;
  }
  // Lines separated by CR LF in memory; each written as a line of its own.
  std::size_t start = 0;
  // The last line has no separator after it but is written like the others, so "a" CR LF "b" gives
  // "a", "b" and the end mark. An empty text gives one empty line before the mark.
  while (true) {
    std::size_t end = text.find_first_of("\r\n", start);
    s.append(text, start, end == std::string::npos ? std::string::npos : end - start);
    s += "\n";
    if (end == std::string::npos) break;
    // CR LF counts as one separator, and a lone CR or LF as one too, so no stray CR reaches
    // AppendCrlf.
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  s += "[EOT]\n";
}

// Writes the tail shared by linear and angular dimensions: extension lines, arrows, then the text.
// An absent item gets a "0" line, so the number of items stays fixed for a kind. The foot and the
// arc are in document coordinates and serve only the distance factor.
void Writer::DimParts(std::string& s, const tagFIGDIMCORE& d, int kind, const tagBPOINT* lineFoot,
                      const tagBCIRC* arc) {
  if (kind < 2) {
    for (int e = 0; e < 2; ++e) {
      if (d.endGiven[e])
        s += "\t" + std::to_string(d.extShown[e]) + " " + Pt(d.endPoint[e]) + " " +
             Pt(d.extLine[e].p1) + " " + Pt(d.extLine[e].p2) + "\n";
      else s += "\t0\n";
    }
  }
  // A radius dimension has a single arrow, taken from the second slot.
  for (int e = (kind == DIM_RADIUS ? 1 : 0); e < 2; ++e) {
    if (d.arrowSet[e])
      s += "\t" + std::to_string(d.arrowDir[e]) + " " + std::to_string(d.arrowKind[e]) + " " +
           Pt(d.arrowPos[e]) + " " + PartFormatAngle(Factor(1, d.arrowSize[e])) + "\n";
    else s += "\t0\n";
  }
  // This kind ends without any text line, while other kinds without text write a "0".
  if (kind == DIM_ARROW_LINE) return;
  if (d.textKind == DIM_TEXT_NONE) {
    s += "\t0\n";
    return;
  }
  tagBPOINT pos = d.text.pos;
  if (m_factors[2] != 0) {
    // The text keeps its place along the dimension; its distance scales.
    if (lineFoot) {
      // Scales the offset from the foot: with the foot at (10, 0), the text at (10, 4) and factor
      // 0.5, the text moves to (10, 2).
      pos = {lineFoot->x + (pos.x - lineFoot->x) * m_factors[2],
             lineFoot->y + (pos.y - lineFoot->y) * m_factors[2]};
    } else if (arc) {
      const double dx = pos.x - arc->cx, dy = pos.y - arc->cy;
      const double dist = std::hypot(dx, dy);
      if (dist > 0) {
        // Only the distance from the arc itself scales: radius 20, text at 24 and factor 0.5 give
        // 22, in the same direction from the centre. A text exactly at the centre has no direction
        // and stays where it is.
        const double nd = arc->r + (dist - arc->r) * m_factors[2];
        pos = {arc->cx + dx / dist * nd, arc->cy + dy / dist * nd};
      }
    }
  }
  const std::string shown = d.text.text.str();
  const std::string value = d.value.str();
  // When the shown text differs from the value, the record says 2 and both lines follow; otherwise
  // it says 1 and the text is written once.
  const bool two = shown != value;
  // The factor has been applied in document coordinates; the shift to the base and the turn come
  // after it.
  const tagBPOINT q = P(pos);
  ExtendText(d.text, q, Dir(d.text.angle));
  s += "\t" + std::to_string(d.textKind) + " " + (two ? "2" : "1") + " " +
       PartFormatPoint(q.x, q.y) + " " + PartFormatAngle(Dir(d.text.angle)) + " " +
       std::to_string(FormatNumber(d.text.format)) + " " + TextHAlignLetter(d.text.hAlign) + " " +
       TextVAlignLetter(d.text.vAlign) + "\n";
  s += "\t" + figtext::OneLine(shown) + "\n";
  if (two) s += "\t" + figtext::OneLine(value) + "\n";
}

// Writes the arrow and text lines common to leaders and balloons. As with dimensions, an absent
// arrow or text is a "0" line, so the line after it keeps its place.
void Writer::LeaderParts(std::string& s, const tagFIGLEADER& l) {
  if (l.arrowKind != 0)
    s += "\t" + std::to_string(l.arrowKind) + " " + PartFormatAngle(Factor(1, l.arrowSize)) + "\n";
  else s += "\t0\n";
  if (l.hasText) {
    const tagBPOINT q = P(l.text.pos);
    ExtendText(l.text, q, Dir(l.text.angle));
    s += "\t" + std::to_string(l.hasText) + " " + PartFormatPoint(q.x, q.y) + " " +
         PartFormatAngle(Dir(l.text.angle)) + " " + std::to_string(FormatNumber(l.text.format)) +
         " " + TextHAlignLetter(l.text.hAlign) + " " + TextVAlignLetter(l.text.vAlign) + "\n";
    s += "\t" + figtext::OneLine(l.text.text.str()) + "\n";
  } else {
    s += "\t0\n";
  }
}

// Writes the entities kind by kind in a fixed order and, within a kind, in selection order.
// Besides filling s it widens the extents and notes each entity in m_written, so Run can use both
// only after this call.
void Writer::Records(std::string& s) {
  auto I = [](int v) { return std::to_string(v); };
  // The attribute columns that most kinds share: line type, colour, layer, link and width.
  // Markers, texts and hatches write their own set.
  auto pen = [&](const tagFIGHEAD& h) {
    return I(h.lineType) + " " + I(h.color) + " " + I(h.layer) + " " + I(Link(h.link)) + " " +
           I(h.lineWidth);
  };
  auto L = [](double v) { return PartFormatLength(v); };
  auto A = [](double v) { return PartFormatAngle(v); };

  // A picked segment is written with its polyline.
  const DocLines lines(m_doc);
  for (int i : m_sel.lines) {
    if (!lines.Has(i)) continue;
    const LineView r = lines[i];
    if (r.IsSegment() || !Live(r.head)) continue;
    s += "/\t" + Pt(r.line.p1) + " " + Pt(r.line.p2) + " " + pen(r.head) + Subfig(r.head) + "\n";
    Written(FIG_LINE, i);
  }
  Each(m_sel.polylines, m_doc.m_Polylines, [&](tagFIGPOLY& r, int i) {
    // The printed count and the loop use the same number, so the record matches the vertex lines
    // that follow it.
    const std::size_t n = FigArrayCount(r.nPoints, r.points);
    s += "N\t" + I(static_cast<int>(n)) + " " + pen(r.head) + Subfig(r.head) + "\n";
    for (std::size_t k = 0; k < n; ++k) s += "\t" + Pt(r.points[k]) + "\n";
    Written(FIG_POLYLINE, i);
  });
  Each(m_sel.circles, m_doc.m_Circles, [&](tagFIGCIRC& r, int i) {
    // The centre avoids Pt because the extents should hold the outline, which ExtendArc adds. An
    // arc's start turns with the axis; a full circle keeps its own.
    tagBPOINT c = P({r.circ.cx, r.circ.cy});
    tagBCIRC w = r.circ;
    w.cx = c.x;
    w.cy = c.y;
    if (w.sweep != 360.0) w.start = Dir(w.start);
    ExtendArc(w);
    s += "@\t" + PartFormatPoint(c.x, c.y) + " " + L(w.r) + " " + A(w.start) + " " + A(w.sweep) +
         " " + pen(r.head) + Subfig(r.head) + "\n";
    Written(FIG_CIRCLE, i);
  });
  Each(m_sel.ellipses, m_doc.m_Ellipses, [&](tagFIGELLIPSE& r, int i) {
    const tagBPOINT c = P({r.arc.cx, r.arc.cy});
    // The extents come from points along the outline. The axis turn goes into the tilt alone, and
    // start and sweep are written unchanged. The second radius is the product with the ratio: 10
    // and 0.5 give 10.0 and 5.0.
    for (const tagBPOINT& p : EllipseOutline(r)) Extend(P(p));
    s += "E\t" + PartFormatPoint(c.x, c.y) + " " + L(r.arc.r) + " " + L(r.arc.r * r.ratio) + " " +
         A(r.arc.start) + " " + A(r.arc.sweep) + " " + A(Dir(r.tilt)) + " " + pen(r.head) +
         Subfig(r.head) + "\n";
    Written(FIG_ELLIPSE, i);
  });
  Each(m_sel.points, m_doc.m_Marks, [&](tagFIGMARK& r, int i) {
    s += "M\t" + Pt(r.pos) + " " + I(r.kind) + " " + A(Factor(3, r.size)) + " " + A(r.angle) + " " +
         I(r.head.color) + " " + I(r.head.layer) + " " + I(Link(r.head.link)) + Subfig(r.head) +
         "\n";
    Written(FIG_POINT, i);
  });
  Each(m_sel.texts, m_doc.m_Texts, [&](tagFIGTEXT& r, int i) {
    const tagBPOINT q = P(r.attr.pos);
    // The whole text frame counts in the extents, not just the anchor position.
    ExtendText(r.attr, q, Dir(r.attr.angle));
    s += "T\t" + PartFormatPoint(q.x, q.y) + " " + A(Dir(r.attr.angle)) + " " +
         I(FormatNumber(r.attr.format)) + " " + TextHAlignLetter(r.attr.hAlign) + " " +
         TextVAlignLetter(r.attr.vAlign) + " " + I(r.head.color) + " " + I(r.head.layer) + " " +
         I(Link(r.head.link)) + " 1 " + FormatSize(r.attr.lineSpacing) + Subfig(r.head) + "\n";
    TextBody(s, r.attr);
    Written(FIG_TEXT, i);
  });
  Each(m_sel.dims, m_doc.m_Dims, [&](tagFIGDIM& r, int i) {
    s += "<L\t" + I(r.dimKind) + " " + pen(r.head) + Subfig(r.head) + "\n";
    s += "\t" + Pt(r.dimLine.p1) + " " + Pt(r.dimLine.p2) + "\n";
    // Foot of the text position on the dimension line (for the distance factor).
    tagBPOINT foot = r.text.pos;
    const double dx = r.dimLine.p2.x - r.dimLine.p1.x, dy = r.dimLine.p2.y - r.dimLine.p1.y;
    const double len2 = dx * dx + dy * dy;
    if (len2 > 0) {
      const double t =
          ((r.text.pos.x - r.dimLine.p1.x) * dx + (r.text.pos.y - r.dimLine.p1.y) * dy) / len2;
      foot = {r.dimLine.p1.x + t * dx, r.dimLine.p1.y + t * dy};
    }
    DimParts(s, r, r.dimKind, &foot, nullptr);
    Written(FIG_DIM, i);
  });
  Each(m_sel.angDims, m_doc.m_AngDims, [&](tagFIGANGDIM& r, int i) {
    s += "<A\t" + pen(r.head) + Subfig(r.head) + "\n";
    const tagBPOINT c = P({r.dimArc.cx, r.dimArc.cy});
    tagBCIRC w = r.dimArc;
    w.cx = c.x;
    w.cy = c.y;
    if (w.sweep != 360.0) w.start = Dir(w.start);
    ExtendArc(w);
    s += "\t" + PartFormatPoint(c.x, c.y) + " " + L(w.r) + " " + A(w.start) + " " + A(w.sweep) +
         "\n";
    // The original arc is passed, not the turned copy w, because DimParts works in document
    // coordinates until its own call of P.
    DimParts(s, r, DIM_ANGULAR, nullptr, &r.dimArc);
    Written(FIG_ANGDIM, i);
  });
  auto leader = [&](const char* key, tagFIGLEADER& r) {
    const std::size_t n = FigArrayCount(r.vertexCount, r.vertices);
    s += std::string(key) + "\t" + I(static_cast<int>(n)) + " " + pen(r.head) + Subfig(r.head) +
         "\n";
    for (std::size_t k = 0; k < n; ++k) s += "\t" + Pt(r.vertices[k]) + "\n";
    LeaderParts(s, r);
  };
  Each(m_sel.leaders, m_doc.m_Leaders, [&](tagFIGLEADER& r, int i) {
    leader("<T", r);
    Written(FIG_LEADER, i);
  });
  Each(m_sel.balloons, m_doc.m_Balloons, [&](tagFIGBALLOON& r, int i) {
    leader("<B", r);
    const tagBPOINT c = P({r.balloon.cx, r.balloon.cy});
    // The balloon's circle counts in the extents with its radius, though the record adds just the
    // centre after the leader's lines.
    ExtendArc({c.x, c.y, r.balloon.r, 0, 360});
    s += "\t" + PartFormatPoint(c.x, c.y) + "\n";
    Written(FIG_BALLOON, i);
  });
  Each(m_sel.hatches, m_doc.m_Hatches, [&](tagFIGHATCH& r, int i) {
    std::vector<const tagHATCHEDGE*> edges;
    if (r.edgeCount > 0 && r.firstEdge >= 0) {
      // The edge range is cut to the size of the shared edge table. The sum is formed in 64 bits
      // so that a large start and count cannot overflow.
      const long long end = std::min<long long>(static_cast<long long>(r.firstEdge) + r.edgeCount,
                                                m_doc.m_HatchEdges.Size());
      for (long long k = r.firstEdge; k < end; ++k)
        edges.push_back(&m_doc.m_HatchEdges[static_cast<int>(k)]);
    }
    const std::string n = I(static_cast<int>(edges.size()));
    if (r.pattern == HATCH_SOLID) {
      s += ".\t" + L(r.param1) + " " + n + " " + I(r.head.color) + " " + I(r.head.layer) + " " +
           I(Link(r.head.link)) + Subfig(r.head) + "\n";
    } else {
      // The reference point is written, and counted in the extents, only in mode 1. With a
      // negative section flag the other modes fill its place with "0 0", which keeps the column
      // count the same.
      std::string ref = I(r.refMode);
      if (r.refMode == 1) ref += " " + Pt(r.ref);
      else if (m_opt.sectionFlag < 0) ref += " 0 0";
      s += "#\t" + L(r.param1) + " " + L(r.param2) + " " + I(r.pattern) + " " + n + " " +
           I(r.head.lineType) + " " + I(r.head.color) + " " + I(r.head.layer) + " " +
           I(Link(r.head.link)) + " " + A(Dir(r.angle)) + " " + I(r.head.lineWidth) + " " + ref +
           Subfig(r.head) + "\n";
    }
    for (const tagHATCHEDGE* e : edges)
      s += "\t" + Pt({e->x, e->y}) + " " + I(e->kind) + " " + I(e->edge) + "\n";
    Written(FIG_HATCH, i);
  });
  Each(m_sel.curves, m_doc.m_Curves, [&](tagFIGCURVE& r, int i) {
    const std::size_t n = FigArrayCount(r.nControl, r.control);
    s += "S\t" + I(r.kind) + " " + I(r.closed) + " " + I(r.divisions) + " " +
         I(static_cast<int>(n)) + " " + pen(r.head) + Subfig(r.head) + "\n";
    for (std::size_t k = 0; k < n; ++k) s += "\t" + Pt(r.control[k]) + "\n";
    // The control points were counted by Pt as they were written. The computed points are not in
    // the file but still count, so the extents cover the curve's outline too.
    for (std::size_t k = 0; k < FigArrayCount(r.nComputed, r.computed); ++k)
      Extend(P(r.computed[k]));
    Written(FIG_CURVE, i);
  });
}

// The order matters: the maps come first because sections and records look numbers up in them, and
// the records come before the heading because it prints the extents they collect. That is why the
// body is built as a separate string. The result is appended to out, which is not cleared.
FigureWriteResult Writer::Run(std::string* out) {
  FigureWriteResult res;
  if (m_opt.sectionFlag != FIGTEXT_SECTION_PART) CollectGroupsAndParts();
  CollectFormats();

  std::string sections, body;
  Sections(sections);
  Formats(body);
  ExtColors(body);
  Records(body);

  // Named points: the extents of what was written, relative to the base.
  double a = 0, b = 0, c = 0, d = 0;
  // With nothing counted the minimum stays above the maximum, and the four values remain 0.
  if (m_min.x <= m_max.x && m_min.y <= m_max.y) {
    a = m_min.x;
    b = m_max.x;
    c = m_min.y;
    d = m_max.y;
  }
  std::string s;
  s += "{\n\tA=" + PartFormatLength(a) + "\n\tB=" + PartFormatLength(b) +
       "\n\tC=" + PartFormatLength(c) + "\n\tD=" + PartFormatLength(d) + "\n}\n";
  // The option wins when it is above 0, then the document's scale, then 1 if the result is
  // unusable.
  double scale = m_opt.scale > 0 ? m_opt.scale : m_doc.m_dCurScale;
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1.0;
  // A scale below 1 is written as a star and its rounded reciprocal, so 0.5 gives "*2", while 100
  // gives "100".
  if (scale >= 1.0) s += "scale\t" + Fixed(scale, 0) + "\n";
  else s += "scale\t*" + Fixed(1.0 / scale, 0) + "\n";
  s += "version:\n\t" + std::to_string(FIGTEXT_VERSION) + "\n";
  s += sections;
  s += "data:\n";

  // Lines end with CR LF in the file.
  const auto lines = [](const std::string& t) {
    return static_cast<std::size_t>(std::count(t.begin(), t.end(), '\n'));
  };
  // Each LF grows by one byte when it becomes CR LF, so adding the line counts gives the exact
  // final size.
  out->reserve(out->size() + s.size() + body.size() + lines(s) + lines(body));
  AppendCrlf(out, s);
  AppendCrlf(out, body);

  // Comes after the text is complete, since the part form writes the document's links as they
  // stand and an earlier change would show up in the file. Selected entities that were skipped
  // keep their link.
  if (m_opt.sectionFlag == FIGTEXT_SECTION_PART && m_opt.relinkTo) {
    const int link = *m_opt.relinkTo;
    for (auto [kind, index] : m_written) {
      // (A polyline's segments take its link with it.)
      if (tagFIGHEADS* h = m_doc.GetFigAt(index, kind)) h->link = link;
    }
  }
  res.ok = true;
  res.entitiesWritten = static_cast<int>(m_written.size());
  res.extents = {{a, c}, {b, d}};
  return res;
}

}  // namespace

namespace figtext {

// Expects text with bare LF ends; a CR already there would be doubled. A last piece without a line
// end is appended as it is.
void AppendCrlf(std::string* out, std::string_view text) {
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    if (nl == std::string_view::npos) {
      out->append(text);
      return;
    }
    out->append(text.data(), nl);
    out->append("\r\n", 2);
    text.remove_prefix(nl + 1);
  }
}

// Each CR and LF becomes a blank of its own, so CR LF leaves two blanks and the length stays the
// same. This keeps a value from breaking the line-based file.
std::string OneLine(const std::string& text) {
  if (text.find_first_of("\r\n") == std::string::npos) return text;
  std::string s = text;
  for (char& ch : s)
    if (ch == '\r' || ch == '\n') ch = ' ';
  return s;
}

std::string SubfigInfo(const tagSUBFIG& sf) {
  if (sf.state < 0) return "null";
  // The name is a fixed array that may fill its whole size without an end mark, so the search is
  // bounded.
  const std::size_t len = strnlen(sf.name, SUBFIG_NAME_SIZE);
  return std::to_string(sf.coordMode) + " " + FormatG(sf.angle) + " " + FormatG(sf.scale) + " " +
         std::string(sf.name, len);
}

}  // namespace figtext

FigureWriteResult WriteFigureText(CDrawDoc& doc, const FigureSelection& selection,
                                  const FigureWriteOptions& options, std::string* out) {
  Writer w(doc, selection, options);
  return w.Run(out);
}

// Builds the full text in memory before the file is created. On failure ok is false and error
// holds the path and message, while the count and extents of the built text stay in the result.
FigureWriteResult WriteFigureTextFile(CDrawDoc& doc, const FigureSelection& selection,
                                      const FigureWriteOptions& options,
                                      const std::filesystem::path& path) {
  std::string bytes;
  FigureWriteResult res = WriteFigureText(doc, selection, options, &bytes);
  if (!res.ok) return res;
  cw::AtomicFile file;
  cw::CFileException error;
  bool ok = file.Create(path, &error);
  if (ok) {
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
      // A write may take fewer bytes than asked, so the loop goes on from what was done. An
      // interrupted call is repeated and is not an error.
      const ssize_t n = ::write(file.Handle(), bytes.data() + done, bytes.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        ok = false;
      } else {
        done += static_cast<std::size_t>(n);
      }
    }
    // Only a fully written file is committed; after a failed write it is abandoned. If Create
    // fails, neither call is made.
    if (ok) ok = file.Commit(&error);
    else file.Abandon();
  }
  if (!ok) {
    res.ok = false;
    res.error = path.string() + "\n" + error.GetErrorMessage();
  }
  return res;
}

}  // namespace tv
