/*
 * Builds the SVG page of a drawing and registers the SVG and HTML exports. BuildSvg writes the
 * header and background first, then link anchors, solid fills, and finally strokes and texts
 * grouped by colour; SVG paints in document order, so later parts cover earlier ones. Coordinates
 * go through one SvgMap, and lengths are multiplied by 10, giving ten SVG units per millimetre.
 * SvgBody collects the strokes into a list sorted by a packed key, so that one forward pass can
 * open and close nested style groups. SvgOut keeps the nesting level shared by the group, path and
 * text writers.
 */
#include "cad/output/web/svg_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <map>

#include "cad/formats/doc_file_io.h"
#include "cad/formats/file_types.h"
#include "cad/model/draw_doc.h"
#include "cad/model/entity_checkpoint.h"
#include "cad/model/mark_shape.h"
#include "cad/model/record_ops.h"
#include "cad/output/web/html_writer.h"
#include "platform/cp932.h"
#include "platform/error_report.h"

namespace tv {

namespace {

constexpr const char* kNl = "\r\n";
constexpr double kPi = 3.1415926535;

// The name of a part or group inside a comment: UTF-8, no "--" and no
// '-' at the end.
std::string CommentText(const FigString& name) {
  // A missing or empty name gives a placeholder, so the comment still has text. XML forbids two
  // hyphens in a row inside a comment and a hyphen just before its end, hence the spaces added
  // below: "a--b" becomes "a- -b", and a final "-" becomes "- ".
  if (!name || name.empty()) return "(none)";
  std::string s = WebXmlEscape(cw::Cp932ToUtf8(name.view()));
  std::string out;
  for (char c : s) {
    if (c == '-' && !out.empty() && out.back() == '-') out += ' ';
    out += c;
  }
  if (!out.empty() && out.back() == '-') out += ' ';
  return out;
}

// The stroke width in SVG units, never thinner than the width selected by svgWide. An svgWide
// outside the table selects the last width, and an index outside the table counts as 0 and so
// takes the minimum. With a minimum of 0.1 mm, an entity of 0.05 mm gets 1 and one of 0.5 mm gets
// 5.
std::string StrokeWidth(const CDrawDoc& doc, const WebOptions& o, int index) {
  const int minIndex = o.svgWide < 0 || o.svgWide >= DOC_WIDTHS ? DOC_WIDTHS - 1 : o.svgWide;
  double w = index >= 0 && index < DOC_WIDTHS ? doc.m_WidthMm[static_cast<std::size_t>(index)] : 0;
  w = std::max(w, doc.m_WidthMm[static_cast<std::size_t>(minIndex)]);
  return WebG(10.0 * w);
}

// An entity's bounding box through the document's extent helpers (the
// drawing's own extents are put back).
bool MemberBox(CDrawDoc& doc, int kind, int index, tagBLINE* box) {
  // The extent helpers accumulate into the document's own m_ExtMin and m_ExtMax, so these fields
  // serve as scratch space here and must be saved first and restored before the return.
  const tagBPOINT keepMin = doc.m_ExtMin, keepMax = doc.m_ExtMax;
  constexpr double kBig = std::numeric_limits<double>::max();
  // An inverted box, minimum above maximum, is the empty state. The first point replaces both
  // corners, and if nothing is added the box stays inverted.
  doc.m_ExtMin = {kBig, kBig};
  doc.m_ExtMax = {-kBig, -kBig};
  switch (kind) {
    case FIG_LINE: doc.ExtendExtentsBySegment(&doc.m_Lines[index].line); break;
    case FIG_POLYLINE: {
      const tagFIGPOLY& p = doc.m_Polylines[index];
      const std::size_t n = FigArrayCount(p.nPoints, p.points);
      for (std::size_t i = 0; i < n; ++i) doc.ExtendExtents(p.points[i].x, p.points[i].y);
      break;
    }
    case FIG_CIRCLE: doc.ExtendExtentsByArc(&doc.m_Circles[index].circ); break;
    case FIG_ELLIPSE: {
      const EllipseChain chain = EllipseOutline(doc.m_Ellipses[index]);
      for (const tagBPOINT& q : chain) doc.ExtendExtents(q.x, q.y);
      break;
    }
    case FIG_POINT: doc.ExtendExtents(doc.m_Marks[index].pos.x, doc.m_Marks[index].pos.y); break;
    case FIG_TEXT: {
      tagBPOINT f[5];
      doc.GetTextFrame(&doc.m_Texts[index], f);
      // Just the first four of the five frame points are used as corners.
      for (int k = 0; k < 4; ++k) doc.ExtendExtents(f[k].x, f[k].y);
      break;
    }
    case FIG_DIM: doc.ExtendExtentsByDim(&doc.m_Dims[index]); break;
    case FIG_ANGDIM: doc.ExtendExtentsByAngDim(&doc.m_AngDims[index]); break;
    case FIG_LEADER: doc.ExtendExtentsByLeader(&doc.m_Leaders[index]); break;
    case FIG_BALLOON: doc.ExtendExtentsByBalloon(&doc.m_Balloons[index]); break;
    case FIG_HATCH: doc.ExtendExtentsByHatch(&doc.m_Hatches[index]); break;
    case FIG_CURVE: {
      const tagFIGCURVE& c = doc.m_Curves[index];
      const std::size_t n = FigArrayCount(c.nComputed, c.computed);
      for (std::size_t i = 0; i < n; ++i) doc.ExtendExtents(c.computed[i].x, c.computed[i].y);
      break;
    }
    default: break;
  }
  // Still inverted on either axis means that no point was added. The box is filled in all the
  // same, so callers must not use it when the result is false.
  const bool any = doc.m_ExtMin.x <= doc.m_ExtMax.x && doc.m_ExtMin.y <= doc.m_ExtMax.y;
  box->p1 = doc.m_ExtMin;
  box->p2 = doc.m_ExtMax;
  doc.m_ExtMin = keepMin;
  doc.m_ExtMax = keepMax;
  return any;
}

// Whether a member counts for its anchor.
bool AnchorMember(CDrawDoc& doc, const WebOptions& o, int kind, int index) {
  // A failed lookup, a null head or an entity refused by WebLive means the member does not count.
  // Points and texts then depend on their save options alone; hatches need both their option and a
  // line width above zero, and the remaining kinds need the width.
  tagFIGHEADS* head = nullptr;
  try {
    head = doc.GetFigAt(index, kind);
  } catch (const std::exception&) {
    return false;
  }
  if (!head || !WebLive(doc, *head, o)) return false;
  auto widthAbove0 = [&] {
    const auto* h = static_cast<const tagFIGHEAD*>(head);
    return h->lineWidth < DOC_WIDTHS && doc.m_WidthMm[h->lineWidth] > 0;
  };
  switch (kind) {
    case FIG_POINT: return o.savePoints;
    case FIG_TEXT: return o.saveTexts;
    case FIG_HATCH: return o.saveHatches && widthAbove0();
    default: return widthAbove0();
  }
}

// A sortable reference to one stroked entity. The rank inside the key tells which document array
// the index belongs to.
struct Ref {
  std::uint32_t key;
  int index;
};

// The order of entities within one width group. Lines must stay first, because WriteColours opens
// the "fill:none" group at the first entity that is not a line. Ranks must stay below 8, the
// factor the key reserves for them.
enum Rank { kRankLine = 0, kRankPoly, kRankCircle, kRankEllipse, kRankCurve };

// Writes the drawing's content into an SvgOut. WriteSolids goes directly through the hatches,
// while WriteColours first calls Collect and then works from the lists it filled.
class SvgBody {
 public:
  SvgBody(CDrawDoc& doc, const WebOptions& o, const SvgMap& map, SvgOut& w)
      : doc_(doc), o_(o), map_(map), w_(w), out_(w.Text()) {}

  void WriteSolids();
  void WriteColours();

 private:
  void Collect();
  void WritePoint(const tagFIGMARK& m, const std::string& colour);
  void WriteLineEntity(int rank, int index);
  void WriteText(const tagFIGTEXT& t);
  // Writes a bare "x,y" pair after mapping, so the caller supplies the path command and the
  // quotes. PathOf below maps a whole point list and writes a complete path element.
  void Pt(const tagBPOINT& p) {
    const tagBPOINT s = map_(p);
    out_ += WebFixed1(s.x);
    out_ += ',';
    out_ += WebFixed1(s.y);
  }
  void PathOf(const tagBPOINT* pts, std::size_t n) {
    std::vector<tagBPOINT> s(n);
    for (std::size_t i = 0; i < n; ++i) s[i] = map_(pts[i]);
    w_.WritePath(s.data(), n);
  }

  // The document, options, map and writer are held by reference and must outlive this object. out_
  // is the same string that w_ writes to, so direct appends and group calls interleave in order.
  CDrawDoc& doc_;
  const WebOptions& o_;
  const SvgMap& map_;
  SvgOut& w_;
  std::string& out_;
  std::vector<Ref> lines_;  // key ((colour * 15 + line type) * 17 + width) * 8 + rank
  // One list of entity indices per colour. They need no sort key, as array order within a colour
  // is all that is kept.
  std::vector<std::vector<int>> points_, texts_;
};

// Fills the three lists for WriteColours. Strokes whose line type has mode 0 are dropped here, so
// the later pass sees just dashed and plain ones.
void SvgBody::Collect() {
  points_.assign(DOC_COLORS, {});
  texts_.assign(DOC_COLORS, {});
  auto add = [&](const tagFIGHEAD& h, int rank, int index) {
    if (!WebLineWritten(doc_, h, o_) || WebLineTypeMode(o_, h.lineType) == 0) return;
    // Packs the attributes as mixed-radix digits, so sorting by key groups by colour, then line
    // type, width and rank. Colour 2, line type 1, width 3, rank 1 gives ((2 * 15 + 1) * 17 + 3) *
    // 8 + 1 = 4241. Line type must be below 15 and width below 17 for the digits to come apart
    // again; WriteColours repeats the same factors.
    const std::uint32_t key =
        ((static_cast<std::uint32_t>(h.color) * 15 + h.lineType) * 17 + h.lineWidth) * 8 +
        static_cast<std::uint32_t>(rank);
    lines_.push_back({key, index});
  };
  for (int i = 0; i < doc_.m_Lines.Size(); ++i)
    add(doc_.m_Lines[i].head, kRankLine, i);
  for (int i = 0; i < doc_.m_Polylines.Size(); ++i) add(doc_.m_Polylines[i].head, kRankPoly, i);
  for (int i = 0; i < doc_.m_Circles.Size(); ++i) add(doc_.m_Circles[i].head, kRankCircle, i);
  for (int i = 0; i < doc_.m_Ellipses.Size(); ++i) add(doc_.m_Ellipses[i].head, kRankEllipse, i);
  for (int i = 0; i < doc_.m_Curves.Size(); ++i) add(doc_.m_Curves[i].head, kRankCurve, i);
  // Stable, so entities with equal keys keep their array order and with it their order of
  // painting.
  std::stable_sort(lines_.begin(), lines_.end(),
                   [](const Ref& a, const Ref& b) { return a.key < b.key; });
  if (o_.savePoints)
    for (int i = 0; i < doc_.m_Marks.Size(); ++i)
      if (WebLive(doc_, doc_.m_Marks[i].head, o_)) points_[doc_.m_Marks[i].head.color].push_back(i);
  if (o_.saveTexts)
    for (int i = 0; i < doc_.m_Texts.Size(); ++i) {
      const tagFIGTEXT& t = doc_.m_Texts[i];
      if (WebLive(doc_, t.head, o_) && t.attr.text) texts_[t.head.color].push_back(i);
    }
}

// One loop of a solid's outline as path data ("M ... L ... A ..."); a loop
// that is one whole circle also gives its circle.
struct SolidLoop {
  std::string d;
  bool circle = false;
  tagBPOINT centre{};
  double r = 0;
};

// Writes each eligible solid hatch as filled paths. loopOf turns the elements from "from" up to,
// but not including, "to" into path data, and write puts one or more loops into a single element.
void SvgBody::WriteSolids() {
  auto loopOf = [&](int from, int to) {
    SolidLoop loop;
    tagBPOINT cur{};
    bool have = false;
    int pieces = 0;
    auto piece = [&] {
      // Breaks the line after every sixth piece to keep long outlines readable; white space
      // between path commands has no meaning in SVG.
      if (++pieces % 6 == 0) loop.d += "\r\n  ";
    };
    auto pt = [&](const tagBPOINT& p) {
      const tagBPOINT s = map_(p);
      loop.d += WebFixed1(s.x) + "," + WebFixed1(s.y);
    };
    for (int k = from; k < to; ++k) {
      const tagHATCHEDGE& e = doc_.m_HatchEdges[k];
      if (e.kind == HATCHEDGE_VERTEX) {
        const tagBPOINT p{e.x, e.y};
        // A vertex that repeats the current point adds nothing and is skipped, which also keeps it
        // out of the piece count used to recognise a plain circle.
        if (have && std::abs(p.x - cur.x) < 1e-9 && std::abs(p.y - cur.y) < 1e-9) continue;
        loop.d += have ? " L " : "M ";
        pt(p);
        cur = p;
        have = true;
        piece();
        continue;
      }
      // An arc starts at the current point, so an arc element before the first vertex has no start
      // and is passed over.
      if (!have) continue;
      // An arc about this centre from the current point to the next
      // vertex (the loop's first point after its last element).
      const tagHATCHEDGE& n = doc_.m_HatchEdges[k + 1 < to ? k + 1 : from];
      const tagBPOINT c{e.x, e.y}, end{n.x, n.y};
      // The radius comes from the current point and the centre, as the element itself supplies
      // only the centre and direction here.
      const double r = std::hypot(cur.x - c.x, cur.y - c.y);
      const std::string rr = WebFixed1(10.0 * r) + "," + WebFixed1(10.0 * r);
      // SVG's sweep flag 1 means clockwise on the screen. The map turns the drawing's upward y
      // into SVG's downward y, so the sense seen by the reader stays the same.
      const int flag = e.kind == HATCHEDGE_ARC_CW ? 1 : 0;
      if (std::abs(end.x - cur.x) < 1e-9 && std::abs(end.y - cur.y) < 1e-9) {
        // A whole circle: two half arcs.
        if (pieces == 1 && to - from <= 3) {
          loop.circle = true;
          loop.centre = c;
          loop.r = r;
        }
        // SVG draws nothing for an arc whose ends coincide, so the circle goes through the
        // opposite point. With centre (0,0) and current point (5,0) the halfway point is (-5,0).
        const tagBPOINT half{2 * c.x - cur.x, 2 * c.y - cur.y};
        loop.d += " A " + rr + " 0 1 " + std::to_string(flag) + " ";
        pt(half);
        loop.d += " A " + rr + " 0 1 " + std::to_string(flag) + " ";
        pt(end);
      } else {
        double a1 = std::atan2(cur.y - c.y, cur.x - c.x), a2 = std::atan2(end.y - c.y, end.x - c.x);
        double sweep = e.kind == HATCHEDGE_ARC_CCW ? a2 - a1 : a1 - a2;
        while (sweep <= 0) sweep += 2 * kPi;
        loop.d += " A " + rr + " 0 " + (sweep >= kPi ? "1" : "0") + " " + std::to_string(flag) + " ";
        pt(end);
      }
      cur = end;
      // The next element has already been used as the arc's end, so it is stepped over. At the
      // last element the end was the loop's first point and there is nothing to skip.
      if (k + 1 < to) ++k;
      piece();
    }
    return loop;
  };
  for (int i = 0; i < doc_.m_Hatches.Size(); ++i) {
    const tagFIGHATCH& h = doc_.m_Hatches[i];
    if (h.head.state < 0 || h.pattern != HATCH_SOLID || h.param1 != 0) continue;
    // The edge range must lie wholly inside m_HatchEdges. The sum is made in 64 bits so that a
    // large firstEdge and edgeCount cannot overflow and pass the check.
    if (h.firstEdge < 0 || h.edgeCount <= 0 ||
        static_cast<std::int64_t>(h.firstEdge) + h.edgeCount > doc_.m_HatchEdges.Size())
      continue;
    // The loops: runs of elements, each ending at one that does not link
    // to the next.
    std::vector<SolidLoop> loops;
    int start = h.firstEdge;
    const int end = h.firstEdge + h.edgeCount;
    // An element whose edge is zero closes the current loop; the last element closes it in any
    // case, so no tail is lost.
    for (int k = h.firstEdge; k < end; ++k)
      if (!doc_.m_HatchEdges[k].edge || k == end - 1) {
        loops.push_back(loopOf(start, k + 1));
        start = k + 1;
      }
    auto write = [&](const std::vector<const SolidLoop*>& parts, const std::string& fill) {
      if (parts.empty()) return;
      if (parts.size() == 1 && parts[0]->circle) {
        const tagBPOINT s = map_(parts[0]->centre);
        out_ += " <circle cx=\"" + WebFixed1(s.x) + "\" cy=\"" + WebFixed1(s.y) + "\" r=\"" +
                WebFixed1(10.0 * parts[0]->r);
      } else {
        out_ += " <path d=\"";
        for (std::size_t k = 0; k < parts.size(); ++k) out_ += (k ? " " : "") + parts[k]->d;
      }
      // The closing quote here ends either the circle's r attribute or the path's d attribute,
      // both left open above.
      out_ += "\" fill=\"" + fill + "\"/>";
      out_ += kNl;
    };
    // The outer loops (the first and every second after it) as one path in
    // the solid's colour; each hole as its own path in the background.
    std::vector<const SolidLoop*> outer;
    for (std::size_t l = 0; l < loops.size(); l += 2)
      if (!loops[l].d.empty()) outer.push_back(&loops[l]);
    write(outer, WebColorOf(doc_, h.head.color));
    // With four loops, 0 and 2 share the first path, while 1 and 3 follow as separate elements.
    // The holes have to come after the outer path, because they work by painting over it.
    for (std::size_t l = 1; l < loops.size(); l += 2)
      if (!loops[l].d.empty()) write({&loops[l]}, WebColor(o_.background));
  }
}

// Relies on the stroke and "fill:none" groups that WriteColours has open. Squares and triangles
// become one path, and other kinds apart from dots and circles become separate strokes.
void SvgBody::WritePoint(const tagFIGMARK& m, const std::string& colour) {
  const MarkOutline ol = MarkGetOutline(&m);
  if (m.kind == MARK_DOT || m.kind == MARK_CIRCLE) {
    const tagBPOINT s = map_(m.pos);
    w_.Indent();
    out_ += "<circle cx=\"" + WebFixed1(s.x) + "\" cy=\"" + WebFixed1(s.y) + "\" r=\"" +
            WebFixed1(10.0 * ol.circle.r) + "\"";
    // The element's own fill attribute takes precedence over the "fill:none" inherited from the
    // surrounding group, so a dot is filled while a circle stays open.
    if (m.kind == MARK_DOT) out_ += " fill=\"" + colour + "\"";
    out_ += "/>";
    out_ += kNl;
  } else if (m.kind == MARK_SQUARE || m.kind == MARK_TRIANGLE) {
    PathOf(ol.points, static_cast<std::size_t>(std::clamp(ol.count, 0, 6)));
  } else {
    // The points are taken in pairs, each pair one stroke: a count of 4 gives two strokes, and an
    // odd last point is ignored. The limit of 6 guards the outline's point array.
    for (int k = 0; k + 1 < std::min(ol.count, 6); k += 2) {
      w_.Indent();
      out_ += "<path d=\"M ";
      Pt(ol.points[k]);
      out_ += " L ";
      Pt(ol.points[k + 1]);
      out_ += "\"/>";
      out_ += kNl;
    }
  }
}

// Writes one entity without style attributes; colour, dashes, width and fill come from the groups
// already open. Outlines with fewer than two points produce nothing.
void SvgBody::WriteLineEntity(int rank, int index) {
  switch (rank) {
    case kRankLine: {
      const tagBLINE& l = doc_.m_Lines[index].line;
      w_.Indent();
      out_ += "<path d=\"M ";
      Pt(l.p1);
      out_ += " L ";
      Pt(l.p2);
      out_ += "\"/>";
      out_ += kNl;
      break;
    }
    case kRankPoly: {
      const tagFIGPOLY& p = doc_.m_Polylines[index];
      const std::size_t n = FigArrayCount(p.nPoints, p.points);
      if (n >= 2) PathOf(p.points.data(), n);
      break;
    }
    case kRankCircle: {
      const tagBCIRC& c = doc_.m_Circles[index].circ;
      const tagBPOINT s = map_({c.cx, c.cy});
      w_.Indent();
      if (c.sweep >= 360.0 || c.sweep <= -360.0) {
        out_ += "<circle cx=\"" + WebFixed1(s.x) + "\" cy=\"" + WebFixed1(s.y) + "\" r=\"" +
                WebFixed1(10.0 * c.r) + "\"/>";
      } else {
        // The path runs from the end of the sweep back to its start with sweep flag 1, clockwise
        // on the screen, which retraces a counter-clockwise arc. Start 0, sweep 90 and radius 5 go
        // from the point above the centre to the point right of it, with the large-arc flag 0.
        const double a1 = c.start * kPi / 180.0, a2 = (c.start + c.sweep) * kPi / 180.0;
        const tagBPOINT ps{c.cx + c.r * std::cos(a1), c.cy + c.r * std::sin(a1)};
        const tagBPOINT pe{c.cx + c.r * std::cos(a2), c.cy + c.r * std::sin(a2)};
        out_ += "<path d=\"M ";
        Pt(pe);
        out_ += " A " + WebFixed1(10.0 * c.r) + "," + WebFixed1(10.0 * c.r) + " 0 " +
                (std::abs(c.sweep) >= 180.0 ? "1" : "0") + " 1 ";
        Pt(ps);
        out_ += "\"/>";
      }
      out_ += kNl;
      break;
    }
    case kRankEllipse: {
      const tagFIGELLIPSE& e = doc_.m_Ellipses[index];
      const int tilt = static_cast<int>(e.tilt);
      const bool whole = e.arc.sweep >= 360.0 || e.arc.sweep <= -360.0;
      // A whole ellipse at a multiple of 90 degrees fits the ellipse element, which has no tilt of
      // its own. Other tilts and partial ellipses are written as a chain of points.
      if (whole && tilt % 90 == 0) {
        // The added 360 makes negative tilts positive. Tilt -90 becomes 270, so radius 20 with
        // ratio 0.5 changes from rx 200, ry 100 to rx 100, ry 200.
        const int t = ((tilt % 360) + 360) % 360;
        double rx = 10.0 * e.arc.r, ry = rx * e.ratio;
        if (t == 90 || t == 270) std::swap(rx, ry);
        const tagBPOINT s = map_({e.arc.cx, e.arc.cy});
        w_.Indent();
        out_ += "<ellipse cx=\"" + WebFixed1(s.x) + "\" cy=\"" + WebFixed1(s.y) + "\" rx=\"" +
                WebFixed1(rx) + "\" ry=\"" + WebFixed1(ry) + "\"/>";
        out_ += kNl;
      } else {
        const EllipseChain chain = EllipseOutline(e);
        if (chain.size() >= 2) PathOf(chain.data(), chain.size());
      }
      break;
    }
    case kRankCurve: {
      const tagFIGCURVE& c = doc_.m_Curves[index];
      const std::size_t n = FigArrayCount(c.nComputed, c.computed);
      if (n >= 2) PathOf(c.computed.data(), n);
      break;
    }
    default: break;
  }
}

// Writes one text element per line, placed by the frame from GetTextFrame. A text with an unknown
// format or no string is left out.
void SvgBody::WriteText(const tagFIGTEXT& t) {
  const tagTEXTFORMAT* f = doc_.FindTextFormat(t.attr.format);
  if (!f || !t.attr.text) return;
  const bool vertical = f->direction != 0;
  // A negative line spacing marks a single-line text. Just this kind has its content expanded and
  // can carry a link.
  const bool single = t.attr.lineSpacing < 0;
  std::string body = t.attr.text.str(), target;
  if (single) {
    body = o_.expandText ? o_.expandText(doc_, t, &target) : WebSplitLinkText(body, &target);
    // The target is checked in UTF-8, the same form in which it is written. If WebSafeLink refuses
    // it the link is dropped, but the text itself is still written.
    if (!target.empty() && !WebSafeLink(cw::Cp932ToUtf8(target))) target.clear();
  }
  const std::string linkOpen =
      target.empty() ? "" : "<a xlink:href=\"" + WebXmlEscape(cw::Cp932ToUtf8(target)) + "\">";
  const std::string linkClose = target.empty() ? "" : "</a>";
  double angle = std::isfinite(t.attr.angle) ? t.attr.angle : 0;
  if (vertical) angle += 90;
  tagBPOINT frame[5];
  doc_.GetTextFrame(&t, frame);
  const double size = TextFormatGetSize(f);
  // Start points of the lines.
  std::vector<std::u32string> lines;
  {
    std::u32string all = WebCodePoints(body), cur;
    for (std::size_t i = 0; i < all.size(); ++i) {
      // A CR ends a line and a following LF belongs to it. An LF on its own stays in the line and
      // is dropped later with the control characters. The final push means there is at least one
      // line, and "A" followed by CR gives a second, empty one.
      if (all[i] == U'\r') {
        lines.push_back(cur);
        cur.clear();
        if (i + 1 < all.size() && all[i + 1] == U'\n') ++i;
      } else {
        cur += all[i];
      }
    }
    lines.push_back(cur);
  }
  auto startOf = [&](std::size_t line) -> tagBPOINT {
    if (single) {
      if (!vertical) return frame[0];
      return {(frame[0].x + frame[3].x) / 2, (frame[0].y + frame[3].y) / 2};
    }
    // Lines are stepped from frame[3] towards frame[0]. The unit vector along that edge makes this
    // work for rotated frames, and a zero-length edge falls back to straight down.
    const double ex = frame[0].x - frame[3].x, ey = frame[0].y - frame[3].y;
    const double len = std::hypot(ex, ey);
    const double ux = len > 0 ? ex / len : 0, uy = len > 0 ? ey / len : -1;
    const double pitch = size + (std::isfinite(t.attr.lineSpacing) ? t.attr.lineSpacing : 0);
    // With size 5 and line spacing 2 the pitch is 7, so horizontal lines start 5, 12 and 19 from
    // frame[3]. Vertical text starts from half the size instead: 2.5, 9.5 and so on.
    const double d = (vertical ? size / 2 : size) + pitch * static_cast<double>(line);
    return {frame[3].x + ux * d, frame[3].y + uy * d};
  };
  // The sign is reversed because y points down in SVG. An angle of 90 gives the matrix 0 -1 1 0,
  // so the text reads upwards; the last two matrix values move it to its start point, which is why
  // that form has no x and y.
  const double rad = -angle * kPi / 180.0;
  const bool rotated = std::fmod(angle, 360.0) != 0;
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const tagBPOINT s = map_(startOf(li));
    w_.Indent();
    // The link opens before the first line and closes after the last one, so all text elements lie
    // in the same anchor.
    out_ += li == 0 ? linkOpen : "";
    if (rotated)
      out_ += "<text transform=\"matrix(" + WebFixed3(std::cos(rad)) + " " + WebFixed3(std::sin(rad)) +
              " " + WebFixed3(-std::sin(rad)) + " " + WebFixed3(std::cos(rad)) + " " +
              WebFixed1(s.x) + " " + WebFixed1(s.y) + ")\"";
    else
      out_ += "<text x=\"" + WebFixed1(s.x) + "\" y=\"" + WebFixed1(s.y) + "\"";
    out_ += " font-size=\"" + WebG(10.0 * f->height) + "\"";
    if (vertical) out_ += " writing-mode=\"tb\"";
    out_ += ">";
    const bool span = f->spacing != 0;
    if (span) {
      w_.SetLevel(w_.Level() + 1);
      out_ += kNl;
      w_.Indent();
      out_ += "<tspan letter-spacing=\"" + WebG(10.0 * f->spacing) + "\">";
    }
    for (char32_t c : lines[li]) {
      char buf[16];
      if (c > 255) {
        // Characters above 255 become numeric references, for example U+3042 as "&#x3042;". Even
        // eight hexadecimal digits fit the 16-byte buffer.
        std::snprintf(buf, sizeof buf, "&#x%04x;", static_cast<unsigned>(c));
        out_ += buf;
      } else if (c == U' ') {
        out_ += "&#x20;";
      } else if (c == U'"') {
        out_ += "&quot;";
      } else if (c == U'&') {
        out_ += "&amp;";
      } else if (c == U'<') {
        out_ += "&lt;";
      } else if (c == U'>') {
        // Remaining printable characters go out as UTF-8. Control characters below 0x20 and 0x7F
        // match no branch and are dropped; most of the former are not allowed in XML 1.0 at all.
        out_ += "&gt;";
      } else if (c >= 0x20 && c != 0x7F) {
        WebAppendUtf8(&out_, c);
      }
    }
    const std::string close = li + 1 == lines.size() ? linkClose : "";
    if (span) {
      w_.SetLevel(w_.Level() - 1);
      out_ += "</tspan>";
      out_ += kNl;
      w_.Indent();
    }
    out_ += "</text>" + close;
    out_ += kNl;
  }
}

// Walks the sorted strokes once with a cursor that never goes back, nesting groups as colour,
// dashes, width and fill. Within a colour the points come first, then the strokes, then the texts
// in a separate filled group.
void SvgBody::WriteColours() {
  Collect();
  std::size_t at = 0;
  for (int colour = 0; colour < DOC_COLORS; ++colour) {
    // Progress moves on at even colours below 16, from 3 at colour 0 to 10 at colour 14.
    if (colour < 16 && colour % 2 == 0) doc_.StatusProgress(std::string(), 3 + colour / 2);
    const std::string col = WebColorOf(doc_, colour);
    // Each colour owns 15 * 17 * 8 = 2040 consecutive keys, so colour 2 covers 4080 up to, but not
    // including, 6120.
    const std::uint32_t lo = static_cast<std::uint32_t>(colour) * 15 * 17 * 8;
    const std::uint32_t hi = lo + 15 * 17 * 8;
    while (at < lines_.size() && lines_[at].key < lo) ++at;
    const bool anyLines = at < lines_.size() && lines_[at].key < hi;
    const auto& pts = points_[static_cast<std::size_t>(colour)];
    if (anyLines || !pts.empty()) {
      w_.OpenGroup("stroke:" + col);
      if (!pts.empty()) {
        w_.OpenGroup("stroke-width:" + StrokeWidth(doc_, o_, o_.pointWidth));
        w_.OpenGroup("fill:none");
        for (int i : pts) WritePoint(doc_.m_Marks[i], col);
        w_.CloseGroup();
        w_.CloseGroup();
      }
      while (at < lines_.size() && lines_[at].key < hi) {
        const int lineType = static_cast<int>((lines_[at].key / 8 / 17) % 15);
        // The first key of the next line type: for key 4241 this is (31 + 1) * 136 = 4352. The
        // division must use the same factors as Collect.
        const std::uint32_t ltEnd = (lines_[at].key / (17 * 8) + 1) * 17 * 8;
        // Line type 0 is continuous and needs no dash group. Other types get one only in mode 1;
        // the rest are drawn as plain strokes.
        const bool dash = lineType != 0 && WebLineTypeMode(o_, lineType) == 1;
        if (dash) {
          std::string style = "stroke-dasharray:";
          const tagLINETYPE& lt = doc_.m_LineTypes[static_cast<std::size_t>(lineType)];
          const int n = std::clamp(lt.count, 0, LINETYPE_MAX_LENGTHS);
          for (int k = 0; k < n; ++k) {
            if (k) style += ' ';
            // The sign of a stored length is dropped, since SVG accepts no negative dash lengths:
            // 3 and -1 become "30 10". With no lengths the style reads "none", which means a
            // continuous stroke.
            style += WebG(std::abs(10.0 * lt.lengths[k]));
          }
          if (n == 0) style += "none";
          w_.OpenGroup(style);
        }
        while (at < lines_.size() && lines_[at].key < ltEnd) {
          const int width = static_cast<int>((lines_[at].key / 8) % 17);
          // The first key of the next width: for key 4241 this is (530 + 1) * 8 = 4248, so the
          // inner loop covers all ranks of one width.
          const std::uint32_t wEnd = (lines_[at].key / 8 + 1) * 8;
          w_.OpenGroup("stroke-width:" + StrokeWidth(doc_, o_, width));
          bool fill = false;
          for (; at < lines_.size() && lines_[at].key < wEnd; ++at) {
            const int rank = static_cast<int>(lines_[at].key % 8);
            // Lines have no area and need no fill setting, so the group is opened at the first
            // other entity. As lines sort first, it then stays open to the end of this width.
            if (rank != kRankLine && !fill) {
              w_.OpenGroup("fill:none");
              fill = true;
            }
            WriteLineEntity(rank, lines_[at].index);
          }
          if (fill) w_.CloseGroup();
          w_.CloseGroup();
        }
        if (dash) w_.CloseGroup();
      }
      w_.CloseGroup();
    }
    const auto& txt = texts_[static_cast<std::size_t>(colour)];
    if (!txt.empty()) {
      w_.OpenGroup("fill:" + col);
      for (int i : txt) WriteText(doc_.m_Texts[i]);
      w_.CloseGroup();
    }
  }
}

}  // namespace

// Raises the level after writing the tag, so the contents are indented one step further. Each call
// needs a matching CloseGroup, or the page is left with unbalanced tags.
void SvgOut::OpenGroup(const std::string& style) {
  Indent();
  *m_out += "<g style=\"" + style + "\">";
  *m_out += kNl;
  ++m_level;
}

// The level is lowered before indenting, so the end tag lines up with its start tag.
void SvgOut::CloseGroup() {
  --m_level;
  Indent();
  *m_out += "</g>";
  *m_out += kNl;
}

// Expects points already mapped to SVG units. A single point gives a path with just a move, and
// the data is broken onto a new line before every tenth point.
void SvgOut::WritePath(const tagBPOINT* p, std::size_t n) {
  if (n == 0) return;
  Indent();
  *m_out += "<path d=\"M " + WebFixed1(p[0].x) + "," + WebFixed1(p[0].y);
  for (std::size_t i = 1; i < n; ++i) {
    if (i % 10 == 0) {
      *m_out += kNl;
      Indent();
    }
    *m_out += " L " + WebFixed1(p[i].x) + "," + WebFixed1(p[i].y);
  }
  *m_out += "\"/>";
  *m_out += kNl;
}

// Returns one box for each link number that has a counted member with an extent. The numbers are
// negative for parts and positive for groups, as BuildSvg looks them up; 0 means not linked.
std::map<int, tagBLINE> SvgLinkBoxes(CDrawDoc& doc, const WebOptions& o) {
  std::map<int, tagBLINE> boxes;
  static constexpr int kKinds[12] = {FIG_LINE,  FIG_POLYLINE, FIG_CIRCLE, FIG_ELLIPSE,
                                     FIG_POINT, FIG_TEXT,     FIG_DIM,    FIG_ANGDIM,
                                     FIG_LEADER, FIG_BALLOON, FIG_HATCH,  FIG_CURVE};
  auto count = [&](int kind) {
    switch (kind) {
      case FIG_LINE: return doc.m_Lines.Size();
      case FIG_POLYLINE: return doc.m_Polylines.Size();
      case FIG_CIRCLE: return doc.m_Circles.Size();
      case FIG_ELLIPSE: return doc.m_Ellipses.Size();
      case FIG_POINT: return doc.m_Marks.Size();
      case FIG_TEXT: return doc.m_Texts.Size();
      case FIG_DIM: return doc.m_Dims.Size();
      case FIG_ANGDIM: return doc.m_AngDims.Size();
      case FIG_LEADER: return doc.m_Leaders.Size();
      case FIG_BALLOON: return doc.m_Balloons.Size();
      case FIG_HATCH: return doc.m_Hatches.Size();
      default: return doc.m_Curves.Size();
    }
  };
  for (int kind : kKinds)
    for (int i = count(kind) - 1; i >= 0; --i) {
      const tagFIGHEADS* h = doc.GetFigAt(i, kind);
      if (!h || h->link == 0) continue;
      if (!AnchorMember(doc, o, kind, i)) continue;
      tagBLINE box;
      if (!MemberBox(doc, kind, i, &box)) continue;
      // The first member's box is stored as it is and later ones widen it. Boxes (0,0)-(10,5) and
      // (8,-2)-(20,3) together give (0,-2)-(20,5).
      auto [it, fresh] = boxes.emplace(h->link, box);
      if (fresh) continue;
      tagBLINE& all = it->second;
      all.p1.x = std::min(all.p1.x, box.p1.x);
      all.p1.y = std::min(all.p1.y, box.p1.y);
      all.p2.x = std::max(all.p2.x, box.p2.x);
      all.p2.y = std::max(all.p2.y, box.p2.y);
    }
  return boxes;
}

// Writes a linked rectangle over the box "all", which is in drawing coordinates. Nothing is
// written if the part or group cannot be fetched, is deleted, has no link text or has a target
// that WebSafeLink refuses.
void SvgWriteLinkAnchor(CDrawDoc& doc, const WebOptions& o, const SvgMap& map, int link,
                        const tagBLINE& all, std::string* out) {
  tagFIGGROUP* g = nullptr;
  try {
    g = doc.GetGroupOrPart(link);
  } catch (const std::exception&) {
    return;
  }
  if (!g || g->state < 0 || !g->linkText || g->linkText.empty()) return;
  const std::string target = cw::Cp932ToUtf8(g->linkText.view());
  if (!WebSafeLink(target)) return;
  // The upper left corner takes the smallest x and the largest y, because y points up in the
  // drawing while an SVG rectangle grows downwards from its top.
  const tagBPOINT ul = map({all.p1.x, all.p2.y});
  std::string& s = *out;
  s += " <!-- " + CommentText(g->name) + " -->";
  s += kNl;
  s += " <a xlink:href=\"" + WebXmlEscape(target) + "\">";
  s += kNl;
  // The rectangle is filled so that its whole area reacts to the pointer, and in the background
  // colour so that it does not show. It has to precede the drawing, which would otherwise be
  // covered.
  s += "  <rect x=\"" + WebFixed1(ul.x) + "\" y=\"" + WebFixed1(ul.y) + "\" width=\"" +
       WebFixed1(10.0 * (all.p2.x - all.p1.x)) + "\" height=\"" +
       WebFixed1(10.0 * (all.p2.y - all.p1.y)) + "\" fill=\"" + WebColor(o.background) + "\"/>";
  s += kNl;
  s += " </a>";
  s += kNl;
}

// Replaces the contents of out with the complete page. On false, out already holds the header and
// anchors without an end tag, so it must not be used.
bool BuildSvg(CDrawDoc& doc, const WebOptions& o, std::string* out) {
  out->clear();
  const tagBLINE frame = WebPaperFrame(doc);
  const SvgMap map{frame};
  const double W = frame.p2.x - frame.p1.x, H = frame.p2.y - frame.p1.y;
  std::string& s = *out;
  s += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>";
  s += kNl;
  s += "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
       "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">";
  s += kNl;
  s += "<!-- Generator: " + CommentText(WebGenerator(o)) + " " + CommentText(WebNow(o)) + " -->";
  s += kNl;
  // The view box is the paper in tenths of a millimetre: a 297 x 210 mm sheet gives 2970 by 2100.
  // Width and height of 100% let the page scale to its window.
  s += "<svg width=\"100%\" height=\"100%\" viewBox=\"0 0 " + WebG(10 * W) + " " + WebG(10 * H) +
       "\" xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
       "version=\"1.1\">";
  s += kNl;
  s += " <rect x=\"0\" y=\"0\" width=\"" + WebG(10 * W) + "\" height=\"" + WebG(10 * H) +
       "\" fill=\"" + WebColor(o.background) + "\"/>";
  s += kNl;
  // Anchors over linked parts, then groups.
  {
    // The boxes are taken before the export primitives are added, so they cover only the entities
    // the drawing already had. Parts are looked up under -n and groups under n, both counted from
    // 1.
    const std::map<int, tagBLINE> boxes = SvgLinkBoxes(doc, o);
    for (int n = 1; n <= doc.m_Parts.Size(); ++n)
      if (auto it = boxes.find(-n); it != boxes.end()) SvgWriteLinkAnchor(doc, o, map, -n, it->second, &s);
    for (int n = 1; n <= doc.m_Groups.Size(); ++n)
      if (auto it = boxes.find(n); it != boxes.end()) SvgWriteLinkAnchor(doc, o, map, n, it->second, &s);
  }
  {
    // The checkpoint must stay in scope until the body is written, since the added primitives are
    // exported together with the drawing's own entities.
    EntityCheckpoint cp(doc);
    if (!AddExportPrimitives(cp, o.outputLayer == 1 ? 1 : 0, o.saveHatches ? EXPORT_HATCHES : 0u,
                             o.saveHatches ? 1 : 0, o.exportHooks))
      return false;
    SvgOut w(out);
    SvgBody body(doc, o, map, w);
    // Solids go first so that lines, points and texts are painted on top of them.
    if (o.saveHatches) body.WriteSolids();
    body.WriteColours();
  }
  s += "</svg>";
  s += kNl;
  return true;
}

bool ExportSvg(CDrawDoc& doc, const std::filesystem::path& path, const WebOptions& o) {
  return ExportWebPage(doc, path, o, BuildSvg);
}

// Both writers capture their own copy of program and call Options() at each export, so they use
// the settings it returns at that time and do not depend on the caller's object.
void RegisterWebTypes(FileTypeRegistry& types, const WebProgram& program) {
  types.Register({"svg",
                  {"svg"},
                  "SVG (*.svg)",
                  {},
                  [program](CDrawDoc& doc, const std::filesystem::path& path, DocFileApp&) {
                    return ExportSvg(doc, path, program.Options());
                  },
                  false,
                  true});
  types.Register({"htm",
                  {"htm", "html"},
                  "HTML (*.htm;*.html)",
                  {},
                  [program](CDrawDoc& doc, const std::filesystem::path& path, DocFileApp&) {
                    return ExportHtml(doc, path, program.Options());
                  },
                  false,
                  true});
}

}  // namespace tv
