/*
 * Draws texts, link underlines, point marks, dimensions, leaders, balloons and hatches from their
 * stored geometry through a DrawContext. Callers reach the drawing methods through
 * GetAnnotationDraw, which gives the installed object or a built-in default. A hatch goes through
 * stages: BuildHatchOutline turns its elements into edges, OutlineLoops turns edges into closed
 * point lists, and FillHatchPattern joins these into one even-odd polygon to fill or to cross with
 * lines. The free functions at the end serve straight-edged solids cut to the clip window. There
 * IsHatchOutlineOffView has to be asked before FillSolidInView, which takes an outline with no
 * edge in the window as covering all of it.
 */
#include "cad/engine/annotation_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cad/engine/hyperlink.h"
#include "cad/engine/line_types.h"
#include "cad/engine/record_draw.h"
#include "cad/engine/stroke_font.h"
#include "cad/engine/text_codes.h"
#include "cad/model/mark_shape.h"
#include "common/geometry/geo_intersect.h"
#include "common/geometry/geo_textbox.h"

namespace tv {

namespace {

// Built on the first call and kept until the program ends, so a default exists even when nothing
// was installed.
AnnotationDraw& DefaultDraw() {
  static AnnotationDraw draw;
  return draw;
}
// Null means the default is in use. The pointer is borrowed, so an installed object must outlive
// its use here or be replaced through SetAnnotationDraw before it is destroyed.
AnnotationDraw* g_pAnnotationDraw = nullptr;

// Factor from degrees to radians: the angles in the records and in the outline arcs are in
// degrees, while std::cos and std::sin take radians.
constexpr double kRad = 1.0 / GEO_DEG_PER_RAD;
// Line numbers of a hatch up to here are whole numbers a double holds exactly.
constexpr double kExactLineNumbers = 1e15;

// The lines of a CP932 text separated by CR LF (a lone CR also ends a line).
std::vector<std::string> SplitLines(std::string_view text) {
  // The result has at least one entry: an empty text gives one empty line, and a text ending in CR
  // gives an empty last line that still counts for the height. The scan goes byte by byte, which
  // suits CP932 because the second byte of a double-byte character is never CR or NUL.
  std::vector<std::string> lines;
  std::string cur;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '\r') {
      lines.push_back(cur);
      cur.clear();
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (ch == '\0') {
      break;
    } else {
      cur += ch;
    }
  }
  lines.push_back(cur);
  return lines;
}

// Compares each axis on its own, so the tolerance is a small square, not a circle.
bool SamePoint(const tagBPOINT& a, const tagBPOINT& b) {
  return std::fabs(a.x - b.x) < GEO_TOL && std::fabs(a.y - b.y) < GEO_TOL;
}

// The edges of one loop of outline elements (m elements from el).
void AppendOutlineLoop(const tagHATCHEDGE* el, int m, HatchOutline* out) {
  // A loop without any vertex element has no point to start from and yields no edges.
  int firstVertex = -1;
  for (int k = 0; k < m && firstVertex < 0; ++k)
    if (el[k].kind == HATCHEDGE_VERTEX) firstVertex = k;
  if (firstVertex < 0) return;
  for (int s = 0; s < m; ++s) {
    const int k = (firstVertex + s) % m;
    if (el[k].kind != HATCHEDGE_VERTEX) continue;
    const tagBPOINT a{el[k].x, el[k].y};
    // Indices wrap round the loop, so the last vertex joins the first. A loop of just one vertex
    // and one arc element finds its own vertex again as the end, which makes a full circle.
    const tagHATCHEDGE& next = el[(k + 1) % m];
    HatchOutlineEdge e;
    if (next.kind == HATCHEDGE_VERTEX) {
      const tagBPOINT b{next.x, next.y};
      if (a.x == b.x && a.y == b.y) continue;  // a loop closed by repeating its start
      e.line = {a, b};
    } else {
      // An arc: the centre, then the end vertex.
      const tagHATCHEDGE& end = el[(k + 2) % m];
      // Only a single arc element between two vertices forms an edge; two arc elements in a row
      // add none.
      if (end.kind != HATCHEDGE_VERTEX) continue;
      const tagHATCHEDGE& centre = next;
      const tagBPOINT b{end.x, end.y};
      // The radius comes from the start vertex alone. The end vertex only supplies the end angle,
      // so an end at another distance from the centre does not change the radius.
      const double r = std::hypot(a.x - centre.x, a.y - centre.y);
      double sa = GeoAtan2Deg(a.y - centre.y, a.x - centre.x);
      double ea = GeoAtan2Deg(b.y - centre.y, b.x - centre.x);
      // Swapping the ends lets the sweep be measured counter-clockwise in both cases. Clockwise
      // from 90 to 0 degrees becomes 0 to 90 with a sweep of 90, and is then stored below as start
      // 90, sweep -90.
      if (centre.kind == HATCHEDGE_ARC_CW) std::swap(sa, ea);
      // Coinciding ends mean a full circle. Without this test, and the one for 0 after it, such an
      // arc would have no length.
      double sweep = SamePoint(a, b) ? 360 : GeoNormalizeAngle(ea - sa);
      if (sweep == 0) sweep = 360;
      e.arc = true;
      e.circ = {centre.x, centre.y, r, GeoNormalizeAngle(sa), sweep};
      if (centre.kind == HATCHEDGE_ARC_CW) {
        // Kept in outline order: a clockwise arc is stored from its end.
        e.circ.start = GeoNormalizeAngle(sa + sweep);
        e.circ.sweep = -sweep;
      }
    }
    out->edges.push_back(e);
  }
}

// The outline's loops as closed point lists, arcs as chords; a loop ends
// where the next edge does not start at the previous edge's end.
std::vector<std::vector<tagBPOINT>> OutlineLoops(const HatchOutline& outline) {
  std::vector<std::vector<tagBPOINT>> loops;
  // Repeats a loop's first point at its end unless it is already there within the tolerance. It
  // has to run before a new loop is begun and once more after the last edge.
  auto close = [&]() {
    if (!loops.empty() && !loops.back().empty() &&
        !SamePoint(loops.back().back(), loops.back().front()))
      loops.back().push_back(loops.back().front());
  };
  for (const HatchOutlineEdge& e : outline.edges) {
    tagBPOINT a;
    if (e.arc) {
      a = {e.circ.cx + e.circ.r * std::cos(e.circ.start * kRad),
           e.circ.cy + e.circ.r * std::sin(e.circ.start * kRad)};
    } else {
      a = e.line.p1;
    }
    // Edges carry no mark of their loop, so a gap between the last point and this start is what
    // separates loops. The edges must therefore stay in outline order, arcs included.
    if (loops.empty() || !SamePoint(a, loops.back().back())) {
      close();
      loops.push_back({a});
    }
    std::vector<tagBPOINT>& pts = loops.back();
    if (e.arc) {
      // About one chord for each 5 degrees, but at least 8: a sweep of 90 gives 18 chords, a sweep
      // of 30 would give 6 and is raised to 8. The signed sweep below makes clockwise arcs run
      // backwards from their start.
      const int n = std::clamp(static_cast<int>(std::fabs(e.circ.sweep) / 5), 8, 128);
      for (int i = 1; i <= n; ++i) {
        const double ang = (e.circ.start + e.circ.sweep * i / n) * kRad;
        pts.push_back({e.circ.cx + e.circ.r * std::cos(ang), e.circ.cy + e.circ.r * std::sin(ang)});
      }
    } else {
      pts.push_back(e.line.p2);
    }
  }
  close();
  return loops;
}

// The loops as one polygon: every loop is closed and returns to the first
// point, so that the polygon filled even-odd shows the holes (the way to a
// loop and back cancels out).
std::vector<tagBPOINT> OutlinePolygon(const std::vector<std::vector<tagBPOINT>>& loops) {
  std::vector<tagBPOINT> pts;
  for (const std::vector<tagBPOINT>& loop : loops) {
    const bool first = pts.empty();
    pts.insert(pts.end(), loop.begin(), loop.end());
    // With loops A and B the points run A0..A0, B0..B0, A0. The way from A0 to B0 is thus walked
    // once in each direction, and each further loop gets its own such pair.
    if (!first) pts.push_back(pts.front());
  }
  return pts;
}

// The polygon cut to the box, one side after the other (the even-odd
// filling of the result is that of the polygon within the box).
std::vector<tagBPOINT> ClipPolygonToBox(std::vector<tagBPOINT> pts, double xmin, double ymin,
                                        double xmax, double ymax) {
  std::vector<tagBPOINT> out;
  for (int side = 0; side < 4 && !pts.empty(); ++side) {
    // Signed distance to the current side, 0 or more on the side that is kept. The same loop below
    // can then serve all four sides.
    auto dist = [&](const tagBPOINT& p) {
      switch (side) {
        case 0:
          return p.x - xmin;
        case 1:
          return xmax - p.x;
        case 2:
          return p.y - ymin;
        default:
          return ymax - p.y;
      }
    };
    out.clear();
    // Keeps each point on the inner side and adds the crossing where an edge changes sides. With
    // dp = 3 and dq = -1 the crossing lies at f = 3 / 4 of the way from p to q. The signs differ
    // there, so the divisor is not 0.
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const tagBPOINT& p = pts[i];
      const tagBPOINT& q = pts[(i + 1) % pts.size()];
      const double dp = dist(p), dq = dist(q);
      if (dp >= 0) out.push_back(p);
      if ((dp >= 0) != (dq >= 0)) {
        const double f = dp / (dp - dq);
        out.push_back({p.x + (q.x - p.x) * f, p.y + (q.y - p.y) * f});
      }
    }
    pts.swap(out);
  }
  return pts;
}

}  // namespace

bool HatchOutline::HasArcs() const {
  return std::any_of(edges.begin(), edges.end(), [](const HatchOutlineEdge& e) { return e.arc; });
}

AnnotationDraw& GetAnnotationDraw() {
  return g_pAnnotationDraw ? *g_pAnnotationDraw : DefaultDraw();
}
void SetAnnotationDraw(AnnotationDraw* draw) { g_pAnnotationDraw = draw; }

void AnnotationDraw::TextDraw(const tagTEXTATTR* attr, const tagTEXTFORMAT* format, FigColor colour,
                              DrawContext* dc) {
  if (!format || !attr->text || attr->text.empty() || !dc->output.current) return;
  // Written as a negated comparison so that a NaN height is turned away too, not only zero and
  // negative ones.
  const double h = format->height;
  if (!(h > 0) || !std::isfinite(h)) return;
  // A vertical format stacks its characters along the base line, each one
  // the format's height long, in a column the format's width across; its
  // lines follow one another across like those of a horizontal text.
  const bool vertical = format->direction != TEXTFORMAT_HORIZONTAL;
  const double across = vertical && format->width > 0 ? format->width : h;
  const std::vector<std::string> lines = SplitLines(attr->text.view());
  const int n = static_cast<int>(lines.size());
  const double pitch = attr->lineSpacing > 0 ? attr->lineSpacing : across;
  const double height = across + (n - 1) * pitch;
  std::vector<double> widths(lines.size());
  double widest = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    int nh = 0, nf = 0;
    StrCountHalfFullWidth(lines[i].c_str(), &nh, &nf);
    // Stacked characters all advance by the same height, whether half or full width. In horizontal
    // text a half-width character takes half the format's width.
    widths[i] = vertical ? GeoTextLengthUniform(nh, nf, h, format->spacing)
                         : GeoTextLength(nh, nf, format->width / 2, format->width, format->spacing);
    widest = std::max(widest, widths[i]);
  }
  // A stored frame width takes precedence over the measured one. It only places the frame and the
  // lines in it; the lines are not stretched to it.
  const double w = attr->width > 0 ? attr->width : widest;
  // x0 and y0 are the frame's lower left corner relative to the text's position, before rotation.
  // With top alignment the frame hangs below the position, hence -height.
  double x0 = 0, y0 = 0;
  if (attr->hAlign == TEXT_CENTER) x0 = -w / 2;
  else if (attr->hAlign == TEXT_RIGHT) x0 = -w;
  if (attr->vAlign == TEXT_TOP) y0 = -height;
  else if (attr->vAlign == TEXT_MIDDLE) y0 = -height / 2;
  const double a = attr->angle * kRad, c = std::cos(a), s = std::sin(a);
  const double hPx = h * dc->mapping.s;
  // Text less than a pixel high is not drawn. The upper bound keeps the rounded height well within
  // an int.
  if (hPx < 1.0 || hPx > 1e5) return;
  if (dc->pen.pensEnabled) DcSetTextColour(dc, colour);
  DevFont font;
  // The face name may fill its array with no terminating zero, so its length is bounded by the
  // array's size.
  font.face.assign(format->font.lfFaceName,
                   strnlen(format->font.lfFaceName, sizeof format->font.lfFaceName));
  font.height = static_cast<int>(std::lround(hPx));
  // A weight of 0 leaves the choice open in a LOGFONT; 400 is the normal weight.
  font.weight = format->font.lfWeight > 0 ? format->font.lfWeight : 400;
  font.italic = format->font.lfItalic != 0;
  font.underline = format->font.lfUnderline != 0;
  font.strikeOut = format->font.lfStrikeOut != 0;
  // Printed with the stroke font when one is open for this rendering.
  const bool strokes = StrokeFontIsOpen() && dc->output.current->Caps().printer;
  // These settings are the same for every line, so they are made once before the loop.
  if (strokes) {
    const double sa = vertical ? (attr->angle + 90) * kRad : a;
    // The vector passed is the running direction turned by 90 degrees: text running at 0 degrees
    // gives (0, 1). For a vertical text the running direction is itself turned by 90 degrees
    // first.
    DcSetTextDirection(dc, -std::sin(sa), std::cos(sa));
    DcSetStrokeTextSize(dc, h, format->spacing / h, vertical);
    DcSetTextWidthFactor(format->width > 0 ? format->width / h : 1.0, dc);
    DcSetTextSlant(dc, font.italic ? 15 : 0);
    DcSelectThinPen(dc, colour);
  }
  for (int i = 0; i < n; ++i) {
    if (lines[static_cast<std::size_t>(i)].empty() || !(widths[static_cast<std::size_t>(i)] > 0))
      continue;
    const double lw = widths[static_cast<std::size_t>(i)];
    double lx = x0;
    if (attr->hAlign == TEXT_CENTER) lx = x0 + (w - lw) / 2;
    else if (attr->hAlign == TEXT_RIGHT) lx = x0 + w - lw;
    const double ly = y0 + height - across - i * pitch;
    const tagBPOINT origin{attr->pos.x + lx * c - ly * s, attr->pos.y + lx * s + ly * c};
    // A line wholly outside the clip window is not sent to the device.
    const double reach = lw + across;
    if (origin.x + reach < dc->mapping.clip.xmin || origin.x - reach > dc->mapping.clip.xmax ||
        origin.y + reach < dc->mapping.clip.ymin || origin.y - reach > dc->mapping.clip.ymax)
      continue;
    if (strokes) {
      DcDrawStrokeText(dc, lines[static_cast<std::size_t>(i)].c_str(), origin.x, origin.y);
      continue;
    }
    DevText t;
    t.origin = DcWorldToDevice(dc, &origin);
    // The device turns a vertical box from its upright column (running
    // down), which is the text's base line turned by 90 degrees.
    t.angle = vertical ? GeoNormalizeAngle(attr->angle + 90) : attr->angle;
    t.vertical = vertical;
    // Lengths go to the device in its own units, so the world length is multiplied by the
    // mapping's scale.
    t.advance = lw * dc->mapping.s;
    t.height = across * dc->mapping.s;
    t.text = lines[static_cast<std::size_t>(i)];
    t.font = font;
    DcDrawDeviceText(dc, t);
  }
}

void AnnotationDraw::DrawTextLinkUnderline(FigColor colour, const tagFIGTEXT* text,
                                           const tagTEXTFORMAT* format, DrawContext* dc) {
  // A single-line text whose content is a hyperlink: the bottom edge of its
  // frame (that of its label for an anchor text).
  const tagTEXTATTR& attr = text->attr;
  // A negative line spacing is what marks a single-line text here; 0 or more gets no underline.
  if (!format || !attr.text || attr.lineSpacing >= 0) return;
  if (ClassifyHyperlink(nullptr, attr.text.view(), false) < 0) return;
  const double h = format->height;
  if (!(h > 0) || !std::isfinite(h)) return;
  std::string_view label;
  const bool anchor = SplitLinkText(attr.text.view(), &label, nullptr);
  const std::string shown = anchor ? std::string(label) : attr.text.str();
  const bool vertical = format->direction != TEXTFORMAT_HORIZONTAL;
  const double across = vertical && format->width > 0 ? format->width : h;
  int nh = 0, nf = 0;
  StrCountHalfFullWidth(shown.c_str(), &nh, &nf);
  // Measured and aligned by the same rules as in TextDraw. The two must change together, or the
  // line no longer lies under the text.
  const double measured = vertical
                              ? GeoTextLengthUniform(nh, nf, h, format->spacing)
                              : GeoTextLength(nh, nf, format->width / 2, format->width, format->spacing);
  // The stored width belongs to the whole text, so it is not used for an anchor, of which only the
  // label counts.
  const double w = !anchor && attr.width > 0 ? attr.width : measured;
  if (!(w > 0)) return;
  double x0 = 0, y0 = 0;
  if (attr.hAlign == TEXT_CENTER) x0 = -w / 2;
  else if (attr.hAlign == TEXT_RIGHT) x0 = -w;
  if (attr.vAlign == TEXT_TOP) y0 = -across;
  else if (attr.vAlign == TEXT_MIDDLE) y0 = -across / 2;
  const double a = attr.angle * kRad, c = std::cos(a), s = std::sin(a);
  DcSelectPen(0, 1, colour, dc);
  // Both ends are rotated about the text's position. For a centred, top-aligned text 40 wide and 5
  // high at angle 0, the line runs from (-20, -5) to (20, -5) relative to it.
  DcDrawSegment(attr.pos.x + x0 * c - y0 * s, attr.pos.y + x0 * s + y0 * c,
                attr.pos.x + (x0 + w) * c - y0 * s, attr.pos.y + (x0 + w) * s + y0 * c, dc);
}

void AnnotationDraw::MarkDraw(FigColor colour, const tagFIGMARK* mark, DrawContext* dc) {
  DcSelectThinPen(dc, colour);
  const MarkOutline outline = MarkGetOutline(mark);
  switch (mark->kind) {
    case MARK_DOT: {
      if (!dc->output.current) return;
      const DevPoint p = DcWorldToDevice(dc, outline.circle.cx, outline.circle.cy);
      // At least one pixel, so that a dot stays visible however small the scale.
      const int r = std::max(1, DcWorldToDeviceLength(dc, outline.circle.r));
      DcSelectBrush(dc, colour);
      dc->output.current->Ellipse({p.x - r, p.y - r, p.x + r, p.y + r});
      // Puts the null brush back so that shapes drawn later are not filled by the dot's brush.
      DcSelectNullBrush(dc);
      return;
    }
    case MARK_CIRCLE:
      DcDrawArc(&outline.circle, dc);
      return;
    case MARK_SQUARE:
    case MARK_TRIANGLE: {
      const int n = std::clamp(MarkPointCount(mark), 0, 6);
      if (n < 2) return;
      // One place more than the largest point count, for the closing point added below when the
      // outline does not already end on its start.
      tagBPOINT pts[7];
      std::copy(outline.points, outline.points + n, pts);
      int m = n;
      if (!(pts[n - 1].x == pts[0].x && pts[n - 1].y == pts[0].y)) pts[m++] = pts[0];
      // The count passed is that of segments, one less than the points.
      DcDrawPolyline(dc, m - 1, pts);
      return;
    }
    case MARK_STAR:
    case MARK_PLUS:
    case MARK_CROSS: {
      const int n = std::clamp(MarkPointCount(mark), 0, 6);
      // The points are taken in pairs, each pair a separate stroke: 0 to 1, 2 to 3, 4 to 5. An odd
      // point left at the end is ignored.
      for (int i = 0; i + 1 < n; i += 2)
        DcDrawSegment(outline.points[i].x, outline.points[i].y, outline.points[i + 1].x,
                      outline.points[i + 1].y, dc);
      return;
    }
    default:
      return;
  }
}

void AnnotationDraw::DimDrawLinear(FigColor colour, FigColor background, const tagFIGDIM* dim,
                                   DrawContext* dc) {
  // The pen is chosen before the dimension line is drawn; what remains of the dimension is left to
  // DimDrawParts.
  DcSelectPen(dim->head.lineType, dim->head.lineWidth, colour, dc);
  DcDrawSegment(dim->dimLine.p1.x, dim->dimLine.p1.y, dim->dimLine.p2.x, dim->dimLine.p2.y, dc);
  DimDrawParts(dim, dc, colour, background);
}

void AnnotationDraw::DimDrawAngular(FigColor colour, FigColor background, const tagFIGANGDIM* dim,
                                    DrawContext* dc) {
  DcSelectPen(dim->head.lineType, dim->head.lineWidth, colour, dc);
  DcDrawArc(&dim->dimArc, dc);
  DimDrawParts(dim, dc, colour, background);
}

void AnnotationDraw::LeaderDraw(FigColor colour, FigColor background, const tagFIGLEADER* leader,
                                DrawContext* dc) {
  DcSelectPen(leader->head.lineType, leader->head.lineWidth, colour, dc);
  const int n = static_cast<int>(FigArrayCount(leader->vertexCount, leader->vertices));
  if (n >= 2) DcDrawPolyline(dc, n - 1, leader->vertices.data());
  // A size from 0 up to 0.001 suppresses the terminator, while a negative size does not.
  const bool sized = leader->arrowSize < 0 || leader->arrowSize >= 0.001;
  // One vertex is enough here: a leader too short for a line still gets its terminator, placed at
  // the first vertex.
  if (n >= 1 && leader->arrowKind != 0 && sized)
    FigDrawTerminator(leader->arrowKind, &leader->vertices[0], leader->arrowOutline,
                      leader->outlineCount, leader->arrowCircles, colour, background, dc);
}

void AnnotationDraw::LeaderDrawBalloon(FigColor colour, FigColor background,
                                       const tagFIGBALLOON* balloon, DrawContext* dc) {
  // A virtual call, so a derived class that replaces only LeaderDraw changes the balloon's leader
  // as well.
  LeaderDraw(colour, background, balloon, dc);
  DcDrawArc(&balloon->balloon, dc);
}

int AnnotationDraw::BuildHatchOutline(const tagHATCHEDGE* elements, int count, HatchOutline* out) {
  // Cleared before the checks, so a null or empty element list leaves an empty outline and not the
  // edges of an earlier hatch.
  out->Clear();
  if (!elements || count <= 0) return 0;
  // A loop runs up to and including the element whose edge flag is 0 (or
  // the last element); each vertex's edge goes to the next element of its
  // loop, the last one's back to the loop's first vertex.
  for (int first = 0; first < count;) {
    // For seven elements with the edge flags 1, 1, 1, 0, 1, 1, 0 the loops are elements 0 to 3 and
    // 4 to 6. The bound at count - 1 ends the last loop even when its flag is not 0.
    int last = first;
    while (last < count - 1 && elements[last].edge != 0) ++last;
    AppendOutlineLoop(elements + first, last - first + 1, out);
    first = last + 1;
  }
  return static_cast<int>(out->edges.size());
}

bool AnnotationDraw::IsHatchOutlineIrregular(const tagHATCHEDGE* elements, int count) {
  // Any 0 counts, even on the last element, where it does not split the outline into further
  // loops.
  for (int i = 0; i < count; ++i)
    if (elements[i].edge == 0) return true;
  return false;
}

void AnnotationDraw::FillHatchPattern(const tagFIGHATCH* hatch, const HatchOutline& outline,
                                      DrawContext* dc) {
  const std::vector<std::vector<tagBPOINT>> loops = OutlineLoops(outline);
  const std::vector<tagBPOINT> poly = OutlinePolygon(loops);
  // A closed triangle already has four points, as its first is repeated, so fewer enclose no area.
  if (poly.size() < 4 || !dc->output.current) return;
  if (hatch->pattern == HATCH_SOLID) {
    // Cut to the view widened by a few pixels, so that a solid far larger
    // than the view still reaches the device as a small polygon.
    const double margin = 4 / (dc->mapping.s > 0 ? dc->mapping.s : 1.0);
    const DcClipRect& c = dc->mapping.clip;
    const std::vector<tagBPOINT> cut =
        ClipPolygonToBox(poly, c.xmin - margin, c.ymin - margin, c.xmax + margin, c.ymax + margin);
    if (cut.size() < 3) return;
    std::vector<DevPoint> dev;
    dev.reserve(cut.size());
    for (const tagBPOINT& p : cut) dev.push_back(DcWorldToDevice(dc, &p));
    // The fill takes the current pen's colour, so the caller has to select the pen before calling.
    DcSelectBrush(dc, dc->pen.penColour);
    if (loops.size() == 1) {
      dc->output.current->Polygon(dev.data(), static_cast<int>(dev.size()));
    } else {
      // The ways between the loops are filled over but not outlined: the
      // polygon is filled without a pen, then each loop outlined.
      dc->output.current->SetPen({PenStyle::Null, 1, 0});
      dc->output.current->Polygon(dev.data(), static_cast<int>(dev.size()));
      DevPen pen;
      pen.style = dc->pen.penStyle;
      pen.width = dc->pen.penWidth;
      pen.color = dc->pen.penColour;
      pen.geometric = dc->pen.penGeometric;
      pen.flatEnds = pen.geometric && dc->pen.flatLineEnds;
      dc->output.current->SetPen(pen);
      for (const std::vector<tagBPOINT>& loop : loops)
        DcDrawPolyline(dc, static_cast<int>(loop.size()) - 1, loop.data());
    }
    DcSelectNullBrush(dc);
    return;
  }
  // Parallel lines at the hatch angle, param1 apart, through the reference
  // point; only the lines that cross both the outline's box and the view.
  const double pitch = std::fabs(hatch->param1);
  if (!(pitch > 0) || !std::isfinite(pitch)) return;
  const double a = hatch->angle * kRad;
  // u runs along the hatch lines and n across them. Distances along n from the reference point
  // decide which lines exist, so the pattern stays in place when the view moves.
  const double ux = std::cos(a), uy = std::sin(a), nx = -uy, ny = ux;
  double dmin = 1e300, dmax = -1e300, tmin = 1e300, tmax = -1e300;
  for (const tagBPOINT& p : poly) {
    const double d = (p.x - hatch->ref.x) * nx + (p.y - hatch->ref.y) * ny;
    const double t = (p.x - hatch->ref.x) * ux + (p.y - hatch->ref.y) * uy;
    dmin = std::min(dmin, d);
    dmax = std::max(dmax, d);
    tmin = std::min(tmin, t);
    tmax = std::max(tmax, t);
  }
  double vmin = 1e300, vmax = -1e300;
  const double cxs[2] = {dc->mapping.clip.xmin, dc->mapping.clip.xmax},
               cys[2] = {dc->mapping.clip.ymin, dc->mapping.clip.ymax};
  for (double x : cxs)
    for (double y : cys) {
      const double d = (x - hatch->ref.x) * nx + (y - hatch->ref.y) * ny;
      vmin = std::min(vmin, d);
      vmax = std::max(vmax, d);
    }
  // The range across the lines is narrowed to what outline and view share. No overlap means no
  // line can show.
  dmin = std::max(dmin, vmin);
  dmax = std::min(dmax, vmax);
  if (dmin > dmax) return;
  // Numbers of the first and last line within the range. With a pitch of 5 and a range of -7 to 12
  // they are -1 and 2, so four lines lie at -5, 0, 5 and 10. A range of 1 to 4 gives 1 and 0,
  // hence no lines.
  const double k0 = std::ceil(dmin / pitch), k1 = std::floor(dmax / pitch);
  if (!(k1 - k0 < 100000)) return;  // finer than the view can show
  // Line numbers beyond what a double counts exactly cannot be told apart
  // (nor would a double counter ever pass them).
  if (!(std::fabs(k0) < kExactLineNumbers) || !(std::fabs(k1) < kExactLineNumbers)) return;
  const long long lines = static_cast<long long>(k1 - k0) + 1;
  std::vector<double> hits;
  for (long long i = 0; i < lines; ++i) {
    const double d = (k0 + static_cast<double>(i)) * pitch;
    const tagBPOINT o{hatch->ref.x + nx * d, hatch->ref.y + ny * d};
    hits.clear();
    for (std::size_t i = 0; i + 1 < poly.size(); ++i) {
      const tagBPOINT& p = poly[i];
      const tagBPOINT& q = poly[i + 1];
      const double dp = (p.x - o.x) * nx + (p.y - o.y) * ny;
      const double dq = (q.x - o.x) * nx + (q.y - o.y) * ny;
      // A point exactly on the line counts with the negative side. A line touching a corner thus
      // meets its two edges in both or in neither, which keeps the number of hits even for a
      // closed loop.
      if ((dp > 0) == (dq > 0)) continue;
      const double f = dp / (dp - dq);
      const tagBPOINT x{p.x + (q.x - p.x) * f, p.y + (q.y - p.y) * f};
      hits.push_back((x.x - o.x) * ux + (x.y - o.y) * uy);
    }
    std::sort(hits.begin(), hits.end());
    // Sorted hits pair up as entry and exit, so holes stay free. The ways between loops are
    // crossed twice at the same place: hits 0, 3, 3, 10 give 0 to 3 and 3 to 10, with no gap.
    for (std::size_t i = 0; i + 1 < hits.size(); i += 2)
      DcDrawSegment(o.x + ux * hits[i], o.y + uy * hits[i], o.x + ux * hits[i + 1],
                    o.y + uy * hits[i + 1], dc);
  }
  (void)tmin;
  (void)tmax;
}

// ---- Solids in the view --------------------------------------------------------------

int HatchWindowEdgeCode(const DrawContext* dc, const tagBPOINT* pt) {
  // One bit for each axis at most, so a corner combines two: (xmin, ymax) gives 1 + 8 = 9.
  int code = 0;
  if (std::fabs(pt->x - dc->mapping.clip.xmin) <= GEO_TOL) code |= 1;
  else if (std::fabs(pt->x - dc->mapping.clip.xmax) <= GEO_TOL) code |= 2;
  if (std::fabs(pt->y - dc->mapping.clip.ymin) <= GEO_TOL) code |= 4;
  else if (std::fabs(pt->y - dc->mapping.clip.ymax) <= GEO_TOL) code |= 8;
  return code;
}

int InsertWindowCorners(int a, int b, const bool in[4], int out[3]) {
  // Leaving and entering by the same side needs no corner in between.
  if (a == b) return 0;
  auto put = [out](std::initializer_list<int> cs) {
    int n = 0;
    for (int c : cs) out[n++] = c;
    return n;
  };
  switch (a | b) {
    case 3:
      // Between opposite sides there are two ways round with two corners each. The corner next to
      // the exit tells which way lies inside: leaving left and entering right goes along the
      // bottom (0, 3) if corner 0 is inside, otherwise along the top (1, 2).
      if (a == 1) return in[0] ? put({0, 3}) : put({1, 2});
      if (a == 2) return in[3] ? put({3, 0}) : put({2, 1});
      return 0;
    case 12:
      if (a == 4) return in[0] ? put({0, 1}) : put({3, 2});
      if (a == 8) return in[1] ? put({1, 0}) : put({2, 3});
      return 0;
    case 5:
      // Adjacent sides share a corner. If it is inside, it is the only one needed; otherwise the
      // way goes round the other three, in order from the exit side to the entry side.
      if (in[0]) return put({0});
      return a == 1 ? put({1, 2, 3}) : put({3, 2, 1});
    case 6:
      if (in[3]) return put({3});
      return a == 2 ? put({2, 1, 0}) : put({0, 1, 2});
    case 9:
      if (in[1]) return put({1});
      return a == 1 ? put({0, 3, 2}) : put({2, 3, 0});
    case 10:
      if (in[2]) return put({2});
      return a == 2 ? put({3, 0, 1}) : put({1, 0, 3});
    default:
      return 0;
  }
}

namespace {

bool InsideLoop(const std::vector<tagBPOINT>& loop, const tagBPOINT& p) {
  if (loop.size() < 4) return false;
  double w = 0, h = 0;
  for (const tagBPOINT& q : loop) {
    w = std::max(w, std::fabs(q.x - p.x));
    h = std::max(h, std::fabs(q.y - p.y));
  }
  // The length passed last exceeds the distance from p to any vertex: with w = 3 and h = 4 it is
  // 29, while no vertex is farther than 5. The 1 keeps it above zero when all points coincide.
  return GeoPointInPolygon(&p, loop.data(), static_cast<int>(loop.size()), 4 * (w + h) + 1) > 0;
}

// Inside the outline: inside an odd number of its loops (holes count out).
bool InsideOutline(const std::vector<std::vector<tagBPOINT>>& loops, const tagBPOINT& p) {
  // Each loop containing the point flips the answer: inside the outer loop and one hole makes two,
  // which is outside.
  bool inside = false;
  for (const std::vector<tagBPOINT>& loop : loops)
    if (InsideLoop(loop, p)) inside = !inside;
  return inside;
}

}  // namespace

bool IsHatchOutlineOffView(const HatchOutline& outline, const DrawContext* dc) {
  // Only straight edges are tested below, so an outline with arcs is reported as possibly in view.
  if (outline.HasArcs()) return false;
  for (const HatchOutlineEdge& e : outline.edges) {
    // Clipping works on a copy, as the outline itself has to stay whole.
    tagBLINE s = e.line;
    if (DcClipSegmentKeepDirection(dc, &s)) return false;
  }
  // When no edge enters the window, it lies wholly inside or wholly outside the outline, so one
  // point, its centre, decides.
  return !InsideOutline(OutlineLoops(outline), {dc->mapping.cx, dc->mapping.cy});
}

void FillSolidInView(const HatchOutline& outline, FigColor colour, DrawContext* dc) {
  if (!dc->output.current) return;
  const tv::DcClipRect& c = dc->mapping.clip;
  const tagBPOINT corner[4] = {
      {c.xmin, c.ymin}, {c.xmin, c.ymax}, {c.xmax, c.ymax}, {c.xmax, c.ymin}};
  // The edge codes of the four corners in the same order as corner, equal to what
  // HatchWindowEdgeCode gives there: 1 + 4, 1 + 8, 2 + 8 and 2 + 4.
  const int cornerCode[4] = {5, 9, 10, 6};
  const std::vector<std::vector<tagBPOINT>> loops = OutlineLoops(outline);
  bool inside[4];
  // Found once for the whole outline, as every gap closed by addCorners needs them to choose its
  // way round.
  for (int k = 0; k < 4; ++k) inside[k] = InsideOutline(loops, corner[k]);
  struct Tagged {
    tagBPOINT p;
    int code;
  };
  std::vector<Tagged> poly;
  auto same = [](const tagBPOINT& a, const tagBPOINT& b) {
    return std::fabs(a.x - b.x) < GEO_TOL && std::fabs(a.y - b.y) < GEO_TOL;
  };
  auto addCorners = [&](int a, int b) {
    int cs[3];
    const int n = InsertWindowCorners(a, b, inside, cs);
    for (int i = 0; i < n; ++i) poly.push_back({corner[cs[i]], cornerCode[cs[i]]});
  };
  for (const HatchOutlineEdge& e : outline.edges) {
    if (e.arc) continue;
    tagBLINE s = e.line;
    if (!DcClipSegmentKeepDirection(dc, &s)) continue;
    const int startCode = HatchWindowEdgeCode(dc, &s.p1), endCode = HatchWindowEdgeCode(dc, &s.p2);
    // A gap between the last point and this start means that the outline left the window and came
    // back. The corners passed on the way are put in first, so the polygon follows the window's
    // border.
    if (!poly.empty() && !same(poly.back().p, s.p1)) addCorners(poly.back().code, startCode);
    if (poly.empty() || !same(poly.back().p, s.p1)) poly.push_back({s.p1, startCode});
    poly.push_back({s.p2, endCode});
  }
  // No edge in the window is taken to mean that the solid covers it, so the whole window is
  // filled. An outline out of view would end up here too, which is why the caller rules that out
  // with IsHatchOutlineOffView.
  if (poly.empty()) {
    for (int k = 0; k < 4; ++k) poly.push_back({corner[k], cornerCode[k]});
  } else if (poly.size() == 1) {
    return;
  } else if (poly.size() == 2 || !same(poly.back().p, poly.front().p)) {
    // Closes the way from the last exit to the first entry. One edge from left to right has the
    // codes 1 and 2; closing from 2 to 1 with corner 3 inside adds corners 3 and 0, so the part
    // below the edge is filled.
    addCorners(poly.back().code, poly.front().code);
  } else {
    // The outline came back to its first point inside the window, so the repeated point is
    // dropped.
    poly.pop_back();
  }
  std::vector<DevPoint> dev;
  dev.reserve(poly.size());
  for (const Tagged& t : poly) dev.push_back(DcWorldToDevice(dc, &t.p));
  DcSelectBrush(dc, colour);
  dc->output.current->Polygon(dev.data(), static_cast<int>(dev.size()));
  DcSelectNullBrush(dc);
}

}  // namespace tv
