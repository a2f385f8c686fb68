/*
 * Breaks dimensions, leaders and balloons down into the plain lines, arcs, polylines and texts of
 * a preview document, and builds the marks at their ends. The terminator functions must run first,
 * because they compute the outlines and arcs that the Add functions merely copy. In arrays with
 * two entries, index 0 is the start and 1 the end. The Add functions move texts and vertices out
 * of the object they get, so an object should be added once.
 */
#include "browser/preview/pv_marks.h"

#include <cmath>

namespace lm {

namespace {

constexpr double kDegToRad = 3.1415926535 / 180.0;

// A mark at size 1, drawn around the origin, where it is attached; arrows have their tip there and
// point along +x. Five points are the limit, matching the outline arrays.
struct Shape {
  int n;
  tagBPOINT p[5];
};

const Shape* ShapeOf(int kind) {
  static const Shape open{3, {{-7.5, -1.25}, {0, 0}, {-7.5, 1.25}}};
  static const Shape closed{4, {{-7.5, -1.25}, {0, 0}, {-7.5, 1.25}, {-7.5, -1.25}}};
  static const Shape square{
      5, {{-1.25, -1.25}, {1.25, -1.25}, {1.25, 1.25}, {-1.25, 1.25}, {-1.25, -1.25}}};
  static const Shape tick{2, {{-1.77, -1.77}, {1.77, 1.77}}};
  switch (kind) {
    case 2: return &open;
    case 3: case 4: case 5: return &closed;
    case 8: case 9: return &square;
    case 10: return &tick;
    // Kind 11 is also without a shape, because PvTerminatorOutline builds it from arcs.
    default: return nullptr;
  }
}

PvHead HeadOf(std::uint8_t layer, std::uint8_t lineType, std::uint8_t color) {
  PvHead h;
  h.layer = layer;
  h.style = lineType;
  h.color = color;
  return h;
}

void AddAttrText(PvDoc& doc, std::uint8_t layer, std::uint8_t color, PvTextAttr& a) {
  PvText t;
  t.head.layer = layer;
  t.head.color = color;
  t.head.style = a.format;
  t.pos = a.pos;
  t.angle = a.angle;
  t.text = std::move(a.text);
  t.hAlign = a.hAlign;
  t.vAlign = a.vAlign;
  t.lineSpacing = -1;
  // The string was moved out of the attribute, which is why it is not passed as const.
  doc.texts.push_back(std::move(t));
}

void AddEnds(PvDoc& doc, PvDim& d) {
  const PvHead h = HeadOf(d.layer, d.lineType, d.color);
  for (int end : {1, 0}) {
    if (d.extShown[end]) doc.lines.push_back({h, d.extLines[end]});
    // Code 0 means no mark, but the extension line above is drawn regardless.
    if (d.termCode[end] == 0) continue;
    // Kind 11 has an outline count of 0 and is recognised by its kind instead.
    if (d.termKind[end] == 11) {
      doc.circs.push_back({h, d.arcs[end][1]});
      doc.circs.push_back({h, d.arcs[end][0]});
    } else if (d.outlineCount[end] > 0) {
      doc.AppendPolylinePoints(h, d.outline[end].data(), d.outlineCount[end]);
    }
  }
  if (d.textKind != 0) AddAttrText(doc, d.layer, d.color, d.text);
}

}  // namespace

// Returns the number of outline points written. For kind 11 it fills the two arcs and returns 0,
// and for an unknown kind it writes nothing and returns 0.
int PvTerminatorOutline(int end, int kind, int code, const tagBPOINT& at, double angle,
                        double size, tagBPOINT outline[5], tagBCIRC arcs[2]) {
  // Code 1 puts the arrows within the line with their tips outwards, and code 2 turns both round.
  // For a level line at size 0.5, the start mark with code 1 is turned by 180, so its corner
  // (-7.5, -1.25) lands at (3.75, 0.625) from the start point.
  if (kind != 11 && ((end == 0 && code == 1) || (end == 1 && code == 2))) angle -= 180.0;
  const double c = std::cos(angle * kDegToRad), s = std::sin(angle * kDegToRad);
  auto place = [&](const tagBPOINT& p) {
    return tagBPOINT{at.x + size * (p.x * c - p.y * s), at.y + size * (p.x * s + p.y * c)};
  };
  if (kind == 11) {
    static const tagBCIRC shape[2] = {{1.81, -0.04, 1.81, 91.4, 87.21},
                                      {-1.81, 0.04, 1.81, 271.4, 87.21}};
    for (int i : {1, 0}) {
      tagBPOINT cp = place({shape[i].cx, shape[i].cy});
      double st = std::fmod(shape[i].start + angle, 360.0);
      // fmod keeps the sign, so a negative start is brought back into the range up to 360.
      if (st < 0) st += 360.0;
      arcs[i] = {cp.x, cp.y, shape[i].r * size, st, shape[i].sweep};
    }
    return 0;
  }
  const Shape* sh = ShapeOf(kind);
  if (!sh) return 0;
  for (int i = 0; i < sh->n; ++i) outline[i] = place(sh->p[i]);
  return sh->n;
}

// Stores one end's mark and returns its size, or -1 when there is nothing to draw. Kind and code
// are zero together: if one is 0, the other becomes 0.
double PvSetTerminator(PvDim* d, int end, int kind, int code, const tagBPOINT& at, double size) {
  if (code == 0) kind = 0;
  if (kind == 0) code = 0;
  // Refused kinds clear just the code, which is enough for AddEnds to skip the mark; the other
  // fields keep their values.
  if (kind == 1 || (kind >= 6 && kind <= 9) || kind > 11) {
    d->termCode[end] = 0;
    return -1;
  }
  d->termKind[end] = static_cast<std::uint8_t>(kind);
  d->termCode[end] = static_cast<std::uint8_t>(code);
  d->termPos[end] = at;
  // A negative or non-finite size is replaced by 0.5; zero is kept.
  if (size < 0 || !std::isfinite(size)) size = 0.5;
  d->termSize[end] = size;
  d->outlineCount[end] = 0;
  return code == 0 ? -1 : size;
}

static void Terminators(PvDim* d, bool angular) {
  for (int end : {1, 0}) {
    if (!d->termEnabled[end]) continue;
    // Passing the stored values back in checks and repairs them before the outline is built.
    double s = PvSetTerminator(d, end, d->termKind[end], d->termCode[end], d->termPos[end],
                               d->termSize[end]);
    if (s < 0) continue;
    double angle;
    if (angular) {
      tagBPOINT c{d->arc.cx, d->arc.cy};
      // On an arc the mark follows the tangent, at right angles to the radius: an end point
      // directly to the right of the centre gives 90 degrees.
      angle = GeoNormalizeAngle(GeoAngleTo(&c, &d->termPos[end]) + 90.0);
    } else {
      angle = GeoLineAngle(&d->line);
    }
    d->outlineCount[end] = PvTerminatorOutline(end, d->termKind[end], d->termCode[end],
                                               d->termPos[end], angle, s,
                                               d->outline[end].data(), d->arcs[end].data());
  }
}

void PvDimTerminators(PvDim* d) { Terminators(d, false); }
void PvAngDimTerminators(PvDim* d) { Terminators(d, true); }

// The mark sits on the first vertex. It is built as a start mark with code 1, so its tip points
// away from the second vertex; with a single vertex the direction is 0.
void PvLeaderTerminator(PvLeader* l) {
  l->outlineCount = 0;
  if (l->termKind == 0 || l->vertices.empty()) return;
  double angle = 0;
  if (l->vertices.size() >= 2) {
    tagBLINE seg{l->vertices[0], l->vertices[1]};
    angle = GeoLineAngle(&seg);
  }
  l->outlineCount = PvTerminatorOutline(0, l->termKind, 1, l->vertices[0], angle, l->termSize,
                                        l->outline.data(), l->arcs.data());
}

void AddDim(PvDoc& doc, PvDim& d) {
  doc.lines.push_back({HeadOf(d.layer, d.lineType, d.color), d.line});
  AddEnds(doc, d);
}

void AddAngDim(PvDoc& doc, PvDim& d) {
  doc.circs.push_back({HeadOf(d.layer, d.lineType, d.color), d.arc});
  AddEnds(doc, d);
}

void AddLeader(PvDoc& doc, PvLeader& l) {
  const PvHead h = HeadOf(l.layer, l.lineType, l.color);
  PvPoly p;
  p.head = h;
  // The vertices can be given away here because the outline was already computed from them.
  p.points = std::move(l.vertices);
  doc.polys.push_back(std::move(p));
  if (l.termKind == 11) {
    doc.circs.push_back({h, l.arcs[1]});
    doc.circs.push_back({h, l.arcs[0]});
  } else {
    doc.AppendPolylinePoints(h, l.outline.data(), static_cast<std::size_t>(l.outlineCount));
  }
  if (l.showText) AddAttrText(doc, l.layer, l.color, l.text);
}

void AddBalloon(PvDoc& doc, PvLeader& l) {
  doc.circs.push_back({HeadOf(l.layer, l.lineType, l.color), l.balloon});
  AddLeader(doc, l);
}

// Arrows on plain lines have a fixed form: kind 5, code 1 and size 0.5, on layer -1 instead of a
// layer of the drawing.
static void AppendOverlayArrow(PvDoc& doc, int end, const tagBPOINT& at, double angle) {
  tagBPOINT out[5];
  tagBCIRC arcs[2];
  const int n = PvTerminatorOutline(end, 5, 1, at, angle, 0.5, out, arcs);
  doc.AppendPolylinePoints(PvHead{-1, 0, 1}, out, static_cast<std::size_t>(n));
}

void AddLineArrows(PvDoc& doc, const tagBLINE& line, const std::uint8_t flags[2]) {
  // One direction serves both ends, since PvTerminatorOutline turns the start mark round itself.
  const double angle = GeoLineAngle(&line);
  if (flags[1]) AppendOverlayArrow(doc, 1, line.p2, angle);
  if (flags[0]) AppendOverlayArrow(doc, 0, line.p1, angle);
}

// Each arrow takes the direction of its own end segment. Fewer than two points give no direction
// and so no arrows.
void AddPolylineArrows(PvDoc& doc, const std::vector<tagBPOINT>& pts, const std::uint8_t flags[2]) {
  if (pts.size() < 2) return;
  if (flags[0]) {
    const tagBLINE first{pts[0], pts[1]};
    AppendOverlayArrow(doc, 0, pts[0], GeoLineAngle(&first));
  }
  if (flags[1]) {
    const tagBLINE last{pts[pts.size() - 2], pts.back()};
    AppendOverlayArrow(doc, 1, pts.back(), GeoLineAngle(&last));
  }
}

// The letter C means centre for the horizontal place but top for the vertical one. Letters not
// tested for give right and bottom.
void PvTextSetAlign(std::uint8_t* h, std::uint8_t* v, char hl, char vl) {
  *h = hl == 'L' ? kPvLeft : hl == 'C' ? kPvCentre : kPvRight;
  *v = vl == 'C' ? kPvTop : vl == 'H' ? kPvMiddle : kPvBottom;
}

}  // namespace lm
