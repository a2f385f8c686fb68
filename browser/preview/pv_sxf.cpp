// SXF drawings (".sfc") in the preview, read through the SXF library of
// cad/formats: tables, the sheet, the partial drawings placed on it, and
// their features as preview primitives.  The library keeps one state per
// process, so reads through it take turns.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <variant>

#include "browser/preview/pv_marks.h"
#include "browser/preview/pv_plain_file.h"
#include "browser/preview/pv_readers.h"
#include "cad/formats/sxf/sxf_lib.h"
#include "cad/formats/sxf/sxf_p21.h"
#include "common/geometry/paper.h"

namespace lm {

namespace {

// Turns an SXF drawing into preview primitives and, separately, picks author, system and version
// texts out of a file's header. ReadSxfPreview holds the library lock from open to close and lets
// SxfBuilder fill the PvDoc. Read loads the tables first, then copies the sheet and sub-figures
// into Assembly records, and only then calls Draw, which walks the placements recursively and
// hands each record to Feature. During that walk origin_ and ratio_ describe the placement being
// drawn, so the length and arc helpers depend on Draw having set them. PvSxfFileInfo parses the
// header text itself and does not open the drawing through the library.
constexpr double kRadToDeg = 57.29577951471995;
// Levels of nesting below the sheet that are still drawn; at this depth an assembly's own features
// appear but its placements are not followed.
constexpr int kMaxPlacementDepth = 16;
// Placements tried, the refused ones included: a file whose sub-figures
// place each other more often is no preview (a few levels that each place
// the one below several times multiply past any drawing).
constexpr std::size_t kMaxPlacements = 100'000;

// A function-local static, so the mutex is built on first use and that construction is itself
// thread-safe.
std::mutex& LibraryLock() {
  static std::mutex m;
  return m;
}

using Record =
    std::variant<tv::SxfLineRec, tv::SxfPolylineRec, tv::SxfCircleRec, tv::SxfArcRec,
                 tv::SxfEllipseRec, tv::SxfEllipseArcRec, tv::SxfTextRec, tv::SxfSplineRec,
                 tv::SxfLinearDimRec, tv::SxfRadiusDimRec, tv::SxfDiameterDimRec,
                 tv::SxfAngularDimRec, tv::SxfLabelRec, tv::SxfBalloonRec>;

// One sheet or sub-figure, held as copies of the library's records so that drawing can revisit it
// after those records are deleted. Placements refer to other assemblies by name, not by index.
struct Assembly {
  std::string name;
  int type = 0;
  std::vector<Record> features;
  std::vector<tv::SxfSfigLocateRec> placements;
};

// The transform from an assembly's own coordinates to the sheet's, with all outer placements
// already folded in. c and s must be the cosine and sine of angle, since P rotates with them and
// only tests angle for zero. The default value is the sheet itself, for which the helpers return
// their input unchanged.
struct Place {
  tagBPOINT origin{0, 0};
  double angle = 0, sx = 1, sy = 1, c = 1, s = 0;
  bool placed = false;  // drawn with a placement
  int layer = 0;  // the placement's layer code
};

// Brings an angle in degrees into 0 up to but not including 360; NaN and infinity become 0. The
// last test matters for tiny negative input: -1e-20 + 360 rounds to exactly 360, which has to come
// back as 0.
double Norm360(double a) {
  if (!std::isfinite(a)) return 0;
  a = std::fmod(a, 360.0);
  if (a < 0) a += 360.0;
  return a >= 360.0 ? 0 : a;
}

// Builds one document from one open drawing. The members carry state from table reading through
// drawing, and Read appends to asm_ without clearing it, so an instance serves a single Read.
class SxfBuilder {
 public:
  explicit SxfBuilder(PvDoc& doc) : doc_(doc) {}

  bool Read(int sfc);

 private:
  // Scales, then rotates, then shifts; another order would give other points under unequal scales.
  // With scale 2, angle 90 and origin (10, 0), the point (3, 1) becomes (6, 2), then (-2, 6), then
  // (8, 6).
  tagBPOINT P(const Place& pl, double x, double y) const {
    if (!pl.placed) return {x, y};
    double u = x * pl.sx, v = y * pl.sy;
    if (pl.angle != 0) {
      const double ru = u * pl.c - v * pl.s, rv = u * pl.s + v * pl.c;
      u = ru;
      v = rv;
    }
    return {u + pl.origin.x, v + pl.origin.y};
  }
  // Measures a length after placement by transforming a vector of that length and direction. The
  // direction counts when the scales differ: with sx 2 and sy 1, a length of 10 becomes 20 at
  // angle 0 but stays 10 at angle 90. The result is right only while origin_ is the image of (0,
  // 0) under the same pl.
  double PlaceLength(const Place& pl, double len, double angle) const {
    if (!pl.placed) return len;
    const double a = angle / kRadToDeg;
    const tagBPOINT q = P(pl, len * std::cos(a), len * std::sin(a));
    return GeoDistance(&origin_, &q);
  }
  // Besides returning the angle it moves *pt into sheet coordinates, so a caller must not
  // transform that point again. Without a placement both stay as they were.
  double PlaceAngle(const Place& pl, tagBPOINT* pt, double angle, double len) const {
    if (!pl.placed) return angle;
    if (unequal_) {
      const double a = angle / kRadToDeg;
      const tagBPOINT q = P(pl, len * std::cos(a), len * std::sin(a));
      angle = GeoAngleTo(&origin_, &q);
    }
    *pt = P(pl, pt->x, pt->y);
    return GeoNormalizeAngle(angle + pl.angle);
  }
  // Converts the file's 1-based codes to the preview's 0-based ones: layer 5 becomes 4 and colour
  // 1 becomes 0. A layer outside 1 to 256 gives -1, while a bad colour or line type falls back to
  // 0. A placement's layer, when above 0, replaces the feature's own.
  PvHead Head(const tv::SxfAttrs& a, const Place& pl) const {
    PvHead h;
    const int layer = (pl.placed && pl.layer > 0) ? pl.layer : a.layer;
    h.layer = static_cast<std::int16_t>(layer >= 1 && layer <= 256 ? layer - 1 : -1);
    h.color = static_cast<std::uint8_t>(a.colour >= 1 && a.colour <= 256 ? a.colour - 1 : 0);
    h.style = static_cast<std::uint8_t>(a.lineType >= 0 && a.lineType < 33 ? ltMap_[a.lineType] : 0);
    return h;
  }
  int TextFormat(const Place& pl, const tv::SxfTextBlock& t);
  void TextPart(const Place& pl, const tv::SxfTextBlock& t, PvTextAttr* out, std::uint8_t* fmtOut);
  void Draw(const Assembly& a, const Place& pl, int depth);
  void Feature(const Record& r, const Place& pl);
  void AddArcOrEllipse(const PvHead& h, tagBPOINT c, double r, double start, double sweep,
                       const Place& pl);
  void DimTerminator(PvDim* dim, int e, const tv::SxfArrow& a, const Place& pl) const;
  void DimText(PvDim* dim, std::int32_t shown, const tv::SxfTextBlock& t, const Place& pl);
  template <class R>
  PvLeader LeaderParts(const R& r, const Place& pl);
  // Moves an ellipse by the placement; false when an unequal scale made a
  // full ellipse a circle.
  bool PlaceEllipse(PvEllipse* el, const Place& pl) {
    if (!pl.placed) return true;
    const tagBPOINT cc = P(pl, el->cx, el->cy);
    el->cx = cc.x;
    el->cy = cc.y;
    // With scales equal to within 0.001 the shape survives, so radius and tilt are enough.
    // Otherwise the axes themselves change and ScaleEllipse has to work out new ones.
    if (std::fabs(ratio_ - 1) < 0.001) {
      el->r *= std::fabs(pl.sx);
      el->tilt = Norm360(el->tilt + pl.angle);
      return true;
    }
    return doc_.ScaleEllipse(el, std::fabs(pl.sx), std::fabs(pl.sy), pl.s, pl.c) != 0;
  }
  void AddEllipseOutline(const PvHead& h, const PvEllipse& el, double start, double end) {
    PvArcEnd ae;
    ae.head = h;
    ae.cx = el.cx;
    ae.cy = el.cy;
    ae.r = el.r;
    ae.start = start;
    ae.end = end;
    doc_.AddEllipsePolyline(ae, el.ratio, el.tilt);
  }
  // A polyline or a spline (drawn through its points).
  template <class R>
  void AddPolyline(const R& r, const Place& pl) {
    PvPoly poly;
    poly.head = Head(r.a, pl);
    // Stops at the shorter of the two coordinate lists, so an x without its y is dropped.
    for (std::size_t i = 0; i < r.xs.size() && i < r.ys.size(); ++i)
      poly.points.push_back(P(pl, r.xs[i], r.ys[i]));
    doc_.polys.push_back(std::move(poly));
  }

  PvDoc& doc_;
  // Indexed by the file's line type code, 0 to 32; Read fills 1 to 15 from the predefined table
  // and 16 to 32 from user types. Codes the file does not declare stay 0.
  std::uint8_t ltMap_[33] = {};
  std::vector<Assembly> asm_;
  bool unequal_ = false;
  tagBPOINT origin_{0, 0};
  // Names of the sub-figures on the current path of Draw, used to refuse a figure that would
  // contain itself.
  std::set<std::string> active_;
  std::size_t tried_ = 0;
  // Set once kMaxPlacements is passed; from then on every level of Draw stops placing, and Read
  // reports failure.
  bool exploded_ = false;
  double ratio_ = 1;  // |sy / sx| of the placement being drawn
};

// Derives the size of one character from the size of the whole text block, then returns the index
// of a matching entry in doc_.textFmts, adding one if needed.
int SxfBuilder::TextFormat(const Place& pl, const tv::SxfTextBlock& t) {
  const double s = PlaceLength(pl, t.spacing, 0);
  const double h = PlaceLength(pl, t.height, t.angle + 90);
  const double w = PlaceLength(pl, t.width, t.angle);
  int a = 0, b = 0;
  for (const char* p = t.text; *p;) {
    const unsigned char c = static_cast<unsigned char>(*p);
    // Lead bytes of double-byte CP932 characters. The test of p[1] keeps a lone lead byte at the
    // end from stepping past the terminator; it then counts as a single-byte character.
    if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && p[1]) {
      ++b;
      p += 2;
    } else {
      ++a;
      ++p;
    }
  }
  // A single-byte character counts as half a full-width one. Two single-byte and one double-byte
  // characters give u = 2 and two gaps, so a block 22 wide with spacing 1 has characters (22 - 2)
  // / 2 = 10 wide.
  const double u = a / 2.0 + b;
  const double gaps = s * (a + b - 1);
  PvTextFmt f;
  f.number = -1;
  f.spacing = s;
  f.direction = t.direction >= 2 ? 3 : 0;
  if (f.direction == 0) {
    f.height = h;
    // An empty text has u = 0; the block's other dimension then serves as the character width,
    // which avoids a division by zero.
    f.width = u > 0 ? (w - gaps) / u : h;
  } else {
    // Vertical text runs along its height, so here the height is divided among the characters and
    // the width is taken whole.
    f.width = w;
    f.height = u > 0 ? (h - gaps) / u : w;
  }
  for (std::size_t i = 0; i < doc_.textFmts.size(); ++i)
    if (PvTextFmtEqual(doc_.textFmts[i], f)) return static_cast<int>(i);
  // The table stops growing at 64 entries. Later texts share an existing format, so their size may
  // differ from what the file asks for.
  if (doc_.textFmts.size() < 64) {
    doc_.textFmts.push_back(f);
    return static_cast<int>(doc_.textFmts.size() - 1);
  }
  int best = 0;
  double bestD = std::fabs(doc_.textFmts[0].height - f.height);
  for (std::size_t i = 1; i < doc_.textFmts.size(); ++i) {
    if (doc_.textFmts[i].direction != f.direction) continue;
    const double d = std::fabs(doc_.textFmts[i].height - f.height);
    if (d < bestD) {
      bestD = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

// Translates a base point of 1 to 9 to an attachment code, from which the horizontal and vertical
// alignments are taken. Vertical text needs its own table because its lines are turned: base point
// 1 gives code 6 for horizontal text but 8 for vertical. Anything outside 0 to 9 is treated as 0.
void Align(int basePoint, bool vertical, std::uint8_t* h, std::uint8_t* v) {
  static constexpr int kH[10] = {0, 6, 7, 8, 3, 4, 5, 0, 1, 2};
  static constexpr int kV[10] = {0, 8, 5, 2, 7, 4, 1, 6, 3, 0};
  const int bp = basePoint >= 0 && basePoint <= 9 ? basePoint : 0;
  const int k = vertical ? kV[bp] : kH[bp];
  *h = PvAttachHAlign(k);
  *v = PvAttachVAlign(k);
}

void SxfBuilder::TextPart(const Place& pl, const tv::SxfTextBlock& t, PvTextAttr* out,
                          std::uint8_t* fmtOut) {
  const int fmt = TextFormat(pl, t);
  // Taken from the stored format rather than from the record, so alignment and angle agree with
  // the format the text will be drawn in.
  const bool vertical = doc_.textFmts[fmt].direction != 0;
  out->format = static_cast<std::uint8_t>(fmt);
  *fmtOut = out->format;
  out->text = t.text;
  Align(t.basePoint, vertical, &out->hAlign, &out->vAlign);
  out->pos = {t.x, t.y};
  out->angle = PlaceAngle(pl, &out->pos, t.angle, t.width);
  // Vertical text is stored a quarter turn back from the block's angle.
  if (vertical) out->angle -= 90;
}

// Expects centre and radius in assembly coordinates and start and sweep in degrees, and applies
// the placement itself.
void SxfBuilder::AddArcOrEllipse(const PvHead& h, tagBPOINT c, double r, double start,
                                 double sweep, const Place& pl) {
  if (pl.placed) {
    c = P(pl, c.x, c.y);
    r *= pl.sx;
    // A circle under unequal scales is an ellipse: the radius has been scaled by sx, and ratio_
    // supplies |sy / sx| for the other axis. The angles go in unrotated, because the tilt is
    // passed separately.
    if (std::fabs(ratio_ - 1) >= 0.001) {
      PvArcEnd a;
      a.head = h;
      a.cx = c.x;
      a.cy = c.y;
      a.r = std::fabs(r);
      a.start = start;
      a.end = start + sweep;
      doc_.AddEllipsePolyline(a, ratio_, pl.angle);
      return;
    }
    // A full circle looks the same when turned, so its start stays as given.
    if (sweep != 360) start = Norm360(start + pl.angle);
  }
  doc_.circs.push_back({h, {c.x, c.y, std::fabs(r), start, sweep}});
}

template <class Dim>
void SetDimHead(PvDim* d, const PvHead& h) {
  // The layer field here is unsigned, so the "no layer" value -1 from Head is stored as 0 instead
  // of wrapping round to 255.
  d->layer = static_cast<std::uint8_t>(h.layer < 0 ? 0 : h.layer);
  d->color = h.color;
  d->lineType = h.style;
}

// Maps the file's arrow codes 0 to 11 to the preview's terminator kinds, for example 8 to 11;
// unknown codes give 0.
int ArrowKind(int code) {
  static constexpr int kMap[12] = {0, 4, 8, 7, 6, 9, 5, 1, 11, 2, 10, 3};
  return code >= 0 && code < 12 ? kMap[code] : 0;
}

// Terminator e of a dimension from its SXF arrow.
void SxfBuilder::DimTerminator(PvDim* dim, int e, const tv::SxfArrow& a, const Place& pl) const {
  dim->termKind[e] = static_cast<std::uint8_t>(ArrowKind(a.code));
  dim->termCode[e] = static_cast<std::uint8_t>(std::clamp(a.shown, 0, 2));
  // Position, size and the enabled flag are filled in only for a shown arrow; for code 0 they keep
  // what the dimension already held.
  if (dim->termCode[e]) {
    dim->termPos[e] = P(pl, a.x, a.y);
    dim->termSize[e] = a.size;
    dim->termEnabled[e] = 1;
  }
}

void SxfBuilder::DimText(PvDim* dim, std::int32_t shown, const tv::SxfTextBlock& t,
                         const Place& pl) {
  dim->textKind = shown ? 1 : 0;
  std::uint8_t fmt;
  // A hidden text is skipped altogether, so it does not use up one of the 64 format entries.
  if (dim->textKind) TextPart(pl, t, &dim->text, &fmt);
}

// What a label and a balloon share: head, terminator, vertices and text.
template <class R>
PvLeader SxfBuilder::LeaderParts(const R& r, const Place& pl) {
  PvLeader l;
  const PvHead h = Head(r.a, pl);
  l.layer = static_cast<std::uint8_t>(h.layer < 0 ? 0 : h.layer);
  l.color = h.color;
  l.lineType = h.style;
  l.termKind = static_cast<std::uint8_t>(ArrowKind(r.arrowCode));
  l.termSize = r.arrowSize;
  for (std::size_t i = 0; i < r.xs.size() && i < r.ys.size(); ++i)
    l.vertices.push_back(P(pl, r.xs[i], r.ys[i]));
  l.showText = r.textShown ? 1 : 0;
  std::uint8_t fmt;
  if (l.showText) TextPart(pl, r.text, &l.text, &fmt);
  return l;
}

void SxfBuilder::Feature(const Record& rec, const Place& pl) {
  if (const auto* l = std::get_if<tv::SxfLineRec>(&rec)) {
    const tagBPOINT a = P(pl, l->x1, l->y1), b = P(pl, l->x2, l->y2);
    // Lines whose ends coincide after placement are dropped, including those that a scale has
    // collapsed.
    if (!GeoPointsEqual(&a, &b)) doc_.lines.push_back({Head(l->a, pl), {a, b}});
  } else if (const auto* p = std::get_if<tv::SxfPolylineRec>(&rec)) {
    AddPolyline(*p, pl);
  } else if (const auto* s = std::get_if<tv::SxfSplineRec>(&rec)) {
    AddPolyline(*s, pl);
  } else if (const auto* c = std::get_if<tv::SxfCircleRec>(&rec)) {
    AddArcOrEllipse(Head(c->a, pl), {c->cx, c->cy}, c->radius, 0, 360, pl);
  } else if (const auto* a = std::get_if<tv::SxfArcRec>(&rec)) {
    double st = a->start, en = a->end;
    // Swapping the ends turns a clockwise arc into the same arc drawn counter-clockwise: from 90
    // to 0 clockwise becomes 0 to 90.
    if (a->direction != 0) std::swap(st, en);  // clockwise
    st = GeoNormalizeAngle(st);
    double sweep = en - st;
    // An arc across zero has its end below its start: 350 to 10 gives -340, which becomes a sweep
    // of 20. Equal ends leave a sweep of 0, which the next test turns into a full circle.
    if (sweep < 0) sweep += 360;
    if (sweep <= 0) sweep = 360;
    AddArcOrEllipse(Head(a->a, pl), {a->cx, a->cy}, a->radius, st, sweep, pl);
  } else if (const auto* e = std::get_if<tv::SxfEllipseRec>(&rec)) {
    // The preview keeps the x radius and the ratio ry / rx. With rx = 0 the ratio is set to 1 to
    // avoid dividing by zero.
    PvEllipse el{e->cx, e->cy, e->rx, 0, 360, e->rx != 0 ? e->ry / e->rx : 1, e->rotation};
    const PvHead h = Head(e->a, pl);
    if (!PlaceEllipse(&el, pl)) {
      doc_.circs.push_back({h, {el.cx, el.cy, el.r, 0, 360}});
      return;
    }
    AddEllipseOutline(h, el, 0, 360);
  } else if (const auto* ea = std::get_if<tv::SxfEllipseArcRec>(&rec)) {
    double st = ea->start, en = ea->end;
    if (ea->direction != 0) std::swap(st, en);
    double sweep = en - st;
    if (sweep < 0) sweep += 360;
    PvEllipse el{ea->cx, ea->cy, ea->rx, st, sweep, ea->rx != 0 ? ea->ry / ea->rx : 1,
                 ea->rotation};
    const PvHead h = Head(ea->a, pl);
    PlaceEllipse(&el, pl);
    // The ratio is tested after placement, since a scale can make the arc circular. A circular arc
    // has no tilt of its own, so the tilt is added to its start angle.
    if (std::fabs(el.ratio - 1) < 0.001) {
      doc_.circs.push_back({h, {el.cx, el.cy, el.r, Norm360(el.start + el.tilt), el.sweep}});
      return;
    }
    AddEllipseOutline(h, el, el.start, el.start + el.sweep);
  } else if (const auto* t = std::get_if<tv::SxfTextRec>(&rec)) {
    tv::SxfTextBlock b;
    b.font = t->font;
    // Copies as many bytes as the destination holds, so the text array of the record must be at
    // least as large as that of the block.
    std::memcpy(b.text, t->text, sizeof b.text);
    b.x = t->x;
    b.y = t->y;
    b.height = t->height;
    b.width = t->width;
    b.spacing = t->spacing;
    b.angle = t->angle;
    b.basePoint = t->basePoint;
    b.direction = t->direction;
    PvTextAttr attr;
    std::uint8_t fmt;
    TextPart(pl, b, &attr, &fmt);
    PvText out;
    out.head.layer = static_cast<std::int16_t>(t->layer >= 1 && t->layer <= 256 ? t->layer - 1 : -1);
    out.head.color = static_cast<std::uint8_t>(t->colour >= 1 && t->colour <= 256 ? t->colour - 1 : 0);
    // For texts the style field of the head holds the index of the text format, not a line type.
    out.head.style = fmt;
    out.pos = attr.pos;
    out.angle = attr.angle;
    out.text = std::move(attr.text);
    out.hAlign = attr.hAlign;
    out.vAlign = attr.vAlign;
    doc_.texts.push_back(std::move(out));
  } else if (const auto* d = std::get_if<tv::SxfLinearDimRec>(&rec)) {
    PvDim dim;
    SetDimHead<PvDim>(&dim, Head(d->a, pl));
    dim.line = {P(pl, d->x1, d->y1), P(pl, d->x2, d->y2)};
    for (int e = 0; e < 2; ++e) {
      dim.extShown[e] = d->ext[e].shown != 0;
      if (dim.extShown[e]) {
        dim.ends[e] = P(pl, d->ext[e].baseX, d->ext[e].baseY);
        dim.extLines[e] = {P(pl, d->ext[e].x1, d->ext[e].y1), P(pl, d->ext[e].x2, d->ext[e].y2)};
      }
      DimTerminator(&dim, e, d->arrow[e], pl);
    }
    DimText(&dim, d->textShown, d->text, pl);
    PvDimTerminators(&dim);
    AddDim(doc_, dim);
  } else if (const auto* rd = std::get_if<tv::SxfRadiusDimRec>(&rec)) {
    PvDim dim;
    SetDimHead<PvDim>(&dim, Head(rd->a, pl));
    dim.line = {P(pl, rd->x1, rd->y1), P(pl, rd->x2, rd->y2)};
    // A radius dimension has one arrow, stored as terminator 1. Terminator 0 gets only a position,
    // the start of the dimension line.
    dim.termPos[0] = dim.line.p1;
    DimTerminator(&dim, 1, rd->arrow, pl);
    DimText(&dim, rd->textShown, rd->text, pl);
    PvDimTerminators(&dim);
    AddDim(doc_, dim);
  } else if (const auto* dd = std::get_if<tv::SxfDiameterDimRec>(&rec)) {
    PvDim dim;
    SetDimHead<PvDim>(&dim, Head(dd->a, pl));
    dim.line = {P(pl, dd->x1, dd->y1), P(pl, dd->x2, dd->y2)};
    for (int e = 0; e < 2; ++e) DimTerminator(&dim, e, dd->arrow[e], pl);
    DimText(&dim, dd->textShown, dd->text, pl);
    PvDimTerminators(&dim);
    AddDim(doc_, dim);
  } else if (const auto* ad = std::get_if<tv::SxfAngularDimRec>(&rec)) {
    // An angular dimension is kept as a circular arc, which unequal scales would turn into an
    // elliptical one, so it is left out there.
    if (pl.placed && std::fabs(ratio_ - 1) >= 0.001) return;
    PvDim dim;
    SetDimHead<PvDim>(&dim, Head(ad->a, pl));
    tagBPOINT c = P(pl, ad->cx, ad->cy);
    dim.arc = {c.x, c.y, ad->radius * (pl.placed ? std::fabs(pl.sx) : 1),
               Norm360(ad->start + (pl.placed ? pl.angle : 0)), GeoNormalizeAngle(ad->end - ad->start)};
    for (int e = 0; e < 2; ++e) {
      dim.extShown[e] = ad->ext[e].shown != 0;
      if (dim.extShown[e])
        dim.extLines[e] = {P(pl, ad->ext[e].x1, ad->ext[e].y1), P(pl, ad->ext[e].x2, ad->ext[e].y2)};
      DimTerminator(&dim, e, ad->arrow[e], pl);
    }
    DimText(&dim, ad->textShown, ad->text, pl);
    PvAngDimTerminators(&dim);
    AddAngDim(doc_, dim);
  } else if (const auto* lb = std::get_if<tv::SxfLabelRec>(&rec)) {
    PvLeader l = LeaderParts(*lb, pl);
    PvLeaderTerminator(&l);
    AddLeader(doc_, l);
  } else if (const auto* bl = std::get_if<tv::SxfBalloonRec>(&rec)) {
    PvLeader l = LeaderParts(*bl, pl);
    const tagBPOINT c = P(pl, bl->cx, bl->cy);
    l.balloon = {c.x, c.y, bl->radius * (pl.placed ? std::fabs(pl.sx) : 1), 0, 360};
    PvLeaderTerminator(&l);
    AddBalloon(doc_, l);
  }
}

// Draws an assembly's own features, then each sub-figure placed in it, passing down the combined
// transform. It holds references into asm_ throughout, so asm_ must not grow while drawing is
// under way.
void SxfBuilder::Draw(const Assembly& a, const Place& pl, int depth) {
  origin_ = P(pl, 0, 0);
  ratio_ = pl.placed && pl.sx != 0 ? std::fabs(pl.sy / pl.sx) : 1;
  for (const Record& r : a.features) Feature(r, pl);
  if (depth >= kMaxPlacementDepth) return;
  for (const auto& loc : a.placements) {
    // Entry 0 is the sheet and is never a candidate, even when a placement bears its name.
    for (std::size_t i = 1; i < asm_.size(); ++i) {
      const Assembly& sub = asm_[i];
      if (sub.name != loc.name) continue;
      // Counted before the check for recursion, so refused placements use up the allowance too.
      // Each outer level meets exploded_ at its next match and returns as well.
      if (exploded_ || ++tried_ > kMaxPlacements) {
        exploded_ = true;
        return;
      }
      // Stops cycles such as A placing B placing A. The name is erased again after the nested
      // Draw, so the same figure may still be placed side by side any number of times.
      if (active_.count(sub.name)) continue;
      Place child;
      child.placed = true;
      child.layer = loc.layer;
      child.origin = P(pl, loc.x, loc.y);
      // Angles add up and scales multiply down the levels: a ratio of 0.5 inside a placement
      // scaled by 2 draws at size 1. The origin goes through the parent's transform.
      child.angle = loc.angle + (pl.placed ? pl.angle : 0);
      child.sx = loc.ratioX * (pl.placed ? pl.sx : 1);
      child.sy = loc.ratioY * (pl.placed ? pl.sy : 1);
      child.c = std::cos(child.angle / kRadToDeg);
      child.s = std::sin(child.angle / kRadToDeg);
      if (sub.type == 1 || sub.type == 2) unequal_ = std::fabs(loc.ratioX - loc.ratioY) >= 0.001;
      active_.insert(sub.name);
      Draw(sub, child, depth + 1);
      active_.erase(sub.name);
      // The nested Draw leaves its own origin_ and ratio_ behind, so the values for this level are
      // set again.
      origin_ = P(pl, 0, 0);
      ratio_ = pl.placed && pl.sx != 0 ? std::fabs(pl.sy / pl.sx) : 1;
      if (depth == 0) break;  // the sheet draws the first match only
    }
  }
}

// Copies the record into the list; T must be the type the library allocated, as the void pointer
// carries no check.
template <class T>
void Keep(std::vector<Record>& out, void* rec) {
  out.emplace_back(*static_cast<const T*>(rec));
}

// The feature name alone decides which type rec is cast to, so each case has to pair a kind with
// its own record type. Placements go to a separate list, and unknown kinds are ignored.
void StoreFeature(Assembly& a, const char* name, void* rec) {
  switch (tv::SxfFeatureKindOf(name)) {
    case tv::SXF_LINE: Keep<tv::SxfLineRec>(a.features, rec); break;
    case tv::SXF_POLYLINE: Keep<tv::SxfPolylineRec>(a.features, rec); break;
    case tv::SXF_CIRCLE: Keep<tv::SxfCircleRec>(a.features, rec); break;
    case tv::SXF_ARC: Keep<tv::SxfArcRec>(a.features, rec); break;
    case tv::SXF_ELLIPSE: Keep<tv::SxfEllipseRec>(a.features, rec); break;
    case tv::SXF_ELLIPSE_ARC: Keep<tv::SxfEllipseArcRec>(a.features, rec); break;
    case tv::SXF_TEXT: Keep<tv::SxfTextRec>(a.features, rec); break;
    case tv::SXF_SPLINE: Keep<tv::SxfSplineRec>(a.features, rec); break;
    case tv::SXF_LINEAR_DIMENSION: Keep<tv::SxfLinearDimRec>(a.features, rec); break;
    case tv::SXF_RADIUS_DIMENSION: Keep<tv::SxfRadiusDimRec>(a.features, rec); break;
    case tv::SXF_DIAMETER_DIMENSION: Keep<tv::SxfDiameterDimRec>(a.features, rec); break;
    case tv::SXF_ANGULAR_DIMENSION: Keep<tv::SxfAngularDimRec>(a.features, rec); break;
    case tv::SXF_LABEL: Keep<tv::SxfLabelRec>(a.features, rec); break;
    case tv::SXF_BALLOON: Keep<tv::SxfBalloonRec>(a.features, rec); break;
    case tv::SXF_SFIG_LOCATE:
      a.placements.push_back(*static_cast<const tv::SxfSfigLocateRec*>(rec));
      break;
    default: break;
  }
}

// Bounds each loop in case the library never reports an end.
constexpr int kMaxCalls = 10'000'000;  // library calls per loop

// Reads the features of the assembly whose name was read last, up to the end flag. Records are
// copied before they are handed back for deletion; with a null target they are read and released
// but not kept.
bool ReadFeatures(int sfc, Assembly* into) {
  for (int calls = 0; calls < kMaxCalls; ++calls) {
    char name[tv::SXF_NAME_SIZE] = {};
    void* rec = nullptr;
    int end = 0;
    const int r = tv::SxfReadNextFeature(sfc, name, rec, &end);
    if (end) return true;
    if (r < 0 || !rec) continue;
    if (into) StoreFeature(*into, name, rec);
    tv::SxfDeleteFeature(sfc, name, rec);
  }
  return true;
}

// Returns false when the sheet cannot be read or when placements pass their limit. The tables come
// before the assemblies, and every sub-figure is loaded before Draw, since a placement may name
// one that appears later.
bool SxfBuilder::Read(int sfc) {
  int end = 0;
  int k = 0;
  for (int calls = 0; calls < kMaxCalls; ++calls) {
    tv::SxfLayerRec l;
    end = 0;
    const int r = tv::SxfReadTable(sfc, tv::SXF_TABLE_LAYER, &l, &end);
    if (r >= 1) {
      // Layers are numbered by the order in which rows arrive, and those past the 256th are
      // counted but not stored. The end flag is tested after the row, so a row delivered together
      // with it still counts.
      if (k < 256) doc_.showLayer[k] = l.shown != 0;
      ++k;
    }
    if (end) break;
  }
  doc_.showGroup.fill(1);
  static constexpr ColorRef kColors[16] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF,
                                           0xFFFF00, 0xFFFFFF, 0x9900CC, 0x3399CC, 0x0099FF, 0x99CC99,
                                           0xFF9900, 0xFF3399, 0xCCCCCC, 0x999999};
  for (int i = 0; i < 16; ++i) doc_.colors[i] = kColors[i];
  for (int calls = 0; calls < kMaxCalls; ++calls) {
    tv::SxfUserColourRec c;
    end = 0;
    const int r = tv::SxfReadTable(sfc, tv::SXF_TABLE_USER_COLOUR, &c, &end);
    // User colours have codes 17 to 256 and land one lower, next to the 16 fixed ones, matching
    // the colour - 1 in Head. Red goes in the lowest byte.
    if (r >= 17 && r <= 256)
      doc_.colors[r - 1] = (c.red & 0xFF) | ((c.green & 0xFF) << 8) | ((c.blue & 0xFF) << 16);
    if (end) break;
  }
  doc_.ReplaceBackgroundColours(256);
  static constexpr std::uint8_t kLt[16] = {0, 0, 2, 3, 5, 7, 12, 1, 4, 6, 8, 10, 9, 11, 13, 14};
  for (int calls = 0; calls < kMaxCalls; ++calls) {
    tv::SxfLineTypeRec l;
    end = 0;
    const int r = tv::SxfReadTable(sfc, tv::SXF_TABLE_LINETYPE, &l, &end);
    if (r >= 1 && r <= 15) ltMap_[r] = kLt[r];
    if (end) break;
  }
  for (int calls = 0; calls < kMaxCalls; ++calls) {
    tv::SxfUserLineTypeRec l;
    end = 0;
    const int r = tv::SxfReadTable(sfc, tv::SXF_TABLE_USER_LINETYPE, &l, &end);
    if (r < 16 || r > 32) {
      if (end) break;
      continue;
    }
    // A user line type is replaced by the built-in one with the same number of segments and the
    // nearest first length. If the first lengths on offer were 1 and 3, a pitch of 2.5 would pick
    // the second. Without a type of equal segment count it becomes 0.
    int best = 0;
    double bestD = -1;
    for (int t = 0; t < 15; ++t) {
      const PvLineTypeDef& d = PvBuiltinLineType(t);
      if (d.count != l.segments || d.count == 0) continue;
      const double dist = std::fabs(d.lengths[0] - l.pitch[0]);
      if (bestD < 0 || dist < bestD) {
        bestD = dist;
        best = t;
      }
    }
    ltMap_[r] = static_cast<std::uint8_t>(best);
    if (end) break;
  }
  asm_.push_back({});  // the sheet
  for (int calls = 0; calls < kMaxCalls; ++calls) {
    void* rec = nullptr;
    end = 0;
    const int r = tv::SxfReadAssemblyName(sfc, tv::SXF_ASM_SHEET, rec, &end);
    if (end) break;
    // Without a readable sheet there is nothing to place figures on, so the whole read fails; a
    // bad sub-figure further down is merely skipped.
    if (r < 0 || !rec) return false;
    const auto* sheet = static_cast<const tv::SxfSheetRec*>(rec);
    asm_[0].name = sheet->name;
    doc_.scale = 1.0;
    // Size 9 means the sheet states its own width and height. Other sizes become a paper number,
    // with 5 added for orientation 0: size 3 gives 8 there and 3 otherwise.
    if (sheet->size == 9) {
      doc_.paper = -1;
      doc_.extent = {{0, 0}, {static_cast<double>(sheet->width), static_cast<double>(sheet->height)}};
    } else {
      doc_.paper = sheet->size + (sheet->orientation == 0 ? 5 : 0);
      PaperGetSize(doc_.paper, &doc_.extent);
      if (doc_.extent.p2.x <= 0) {
        doc_.paper = 4;  // unknown paper: A4
        PaperGetSize(4, &doc_.extent);
      }
    }
    doc_.home = doc_.extent;
    // The sheet pointer refers to this record, so name and size have to be read out before it is
    // deleted.
    tv::SxfDeleteAssembly(sfc, tv::SXF_ASM_SHEET, rec);
    ReadFeatures(sfc, &asm_[0]);
  }
  for (int calls = 0; calls < kMaxCalls; ++calls) {
    void* rec = nullptr;
    end = 0;
    const int r = tv::SxfReadAssemblyName(sfc, tv::SXF_ASM_SUBFIG, rec, &end);
    if (end) break;
    if (r < 0 || !rec) continue;
    const auto* sub = static_cast<const tv::SxfSubfigRec*>(rec);
    Assembly a;
    a.name = sub->name;
    a.type = sub->kind;
    tv::SxfDeleteAssembly(sfc, tv::SXF_ASM_SUBFIG, rec);
    // Stored before its features are read, so that ReadFeatures fills the element in the vector;
    // nothing is appended to asm_ while that pointer is in use.
    asm_.push_back(std::move(a));
    ReadFeatures(sfc, &asm_.back());
  }
  for (int calls = 0; calls < kMaxCalls; ++calls) {
    void* rec = nullptr;
    end = 0;
    const int r = tv::SxfReadAssemblyName(sfc, tv::SXF_ASM_CURVE, rec, &end);
    if (end) break;
    if (r < 0 || !rec) continue;
    tv::SxfDeleteAssembly(sfc, tv::SXF_ASM_CURVE, rec);
    // Curve assemblies are read through to their end, but their features are discarded and not
    // drawn.
    ReadFeatures(sfc, nullptr);
  }
  Draw(asm_[0], Place{}, 0);
  return !exploded_;
}

}  // namespace

// Fills doc from the file, or sets useShellImage when the file is too large, cannot be opened, or
// Read fails. The sfc flag picks the open call, and the close call must match it on every path.
void ReadSxfPreview(PvDoc& doc, const std::filesystem::path& path, bool sfc) {
  // A file larger than a preview reads is not read at all.
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  // Checked before the lock, so an oversized file does not wait for another read. If the size
  // cannot be determined, the open below decides.
  if (!ec && size > kPvMaxInputBytes) {
    doc.shortfall = PvShortfall::TooLarge;
    doc.useShellImage = true;
    return;
  }
  std::lock_guard<std::mutex> lock(LibraryLock());
  char t1[tv::SXF_HEADER_SIZE] = {}, t2[tv::SXF_HEADER_SIZE] = {}, t3[tv::SXF_HEADER_SIZE] = {},
       t4[tv::SXF_HEADER_SIZE] = {};
  const std::string p = path.string();
  const int flag = sfc ? 1 : 0;
  const int r = sfc ? tv::SXFopen_part21(p.c_str(), 0, 0.001, 0.001, 0.0, 2, 1, t1, t2, t3, t4)
                    : tv::SXFopen_AP202(p.c_str(), 0, 0.001, 0.001, 0.0, 2, 2, t1, t2, t3, t4);
  if (r < 0) {
    if (sfc) tv::SXFclose_part21();
    else tv::SXFclose_AP202();
    doc.useShellImage = true;
    return;
  }
  doc.version = t4;
  const auto ver = doc.version.find("_Ver");
  // Keeps what follows "_Ver", so "X_Ver3.1" yields "3.1/". Nothing is set when the marker is
  // missing or stands at the very start.
  if (ver != std::string::npos && ver > 0) doc.info1 = doc.version.substr(ver + 4) + "/";
  doc.info2 = t3;
  doc.info3 = std::string(t1) + (t1[0] && t2[0] ? "@" : "") + t2;
  // Must precede Read, which sets only the first 16 colours and those the file defines; the others
  // keep these defaults.
  doc.colors = PvDefaultPalette();
  doc.ReplaceBackgroundColours(256);
  SxfBuilder b(doc);
  const bool ok = b.Read(flag);
  if (sfc) tv::SXFclose_part21();
  else tv::SXFclose_AP202();
  if (!ok) doc.useShellImage = true;
}

// Returns the version text and fills who and system, either of which may be null. When the file
// cannot be read or has no FILE_NAME statement, the result is empty and both outputs are left
// untouched.
std::string PvSxfFileInfo(const std::filesystem::path& path, std::string* who, std::string* system) {
  if (!PvIsPlainFile(path)) return {};
  std::ifstream f(path, std::ios::binary);
  if (!f) return {};
  // The header is in the first lines: only their first bytes are read (a
  // file without line ends is not read whole).
  std::string head(64 * 1024, '\0');
  f.read(head.data(), static_cast<std::streamsize>(head.size()));
  // Cuts the buffer to the bytes actually read, so a short file leaves no zero bytes at the end.
  head.resize(static_cast<std::size_t>(f.gcount()));
  std::string statement, line;
  bool in = false;
  std::size_t from = 0;
  // Looks at no more than 16 lines of at most 512 bytes each, which bounds the work on a file that
  // is not a drawing.
  for (int n = 0; n < 16 && from < head.size(); ++n) {
    const std::size_t lf = head.find('\n', from);
    line = head.substr(from, lf == std::string::npos ? std::string::npos : lf - from);
    from = lf == std::string::npos ? head.size() : lf + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 512) line.resize(512);
    if (!in) {
      if (line.rfind("FILE_NAME(", 0) != 0) continue;
      in = true;
      statement = line;
    } else {
      // Joins a statement spread over several lines, without the indentation. For a blank line
      // find_first_not_of returns npos, and std::min turns that into the line's size, so substr
      // yields an empty string instead of throwing.
      statement += line.substr(std::min(line.find_first_not_of(" \t"), line.size()));
    }
    if (statement.find(");") != std::string::npos) break;
  }
  if (!in) return {};
  std::vector<std::string> quoted;
  // Collects the quoted texts in order, pairing each opening quote with the next one. In
  // FILE_NAME('a','t',('Au'),('Org'),'X_Ver1','Sys','') index 2 is Au, 3 is Org, 4 is X_Ver1 and 5
  // is Sys, so who becomes "Au@Org" and the result is "1".
  for (std::size_t i = statement.find('\''); i != std::string::npos;) {
    const auto j = statement.find('\'', i + 1);
    if (j == std::string::npos) break;
    // ".p21" files carry their texts in \X2\ runs; decoded to CP932.
    quoted.push_back(tv::p21::DecodeString(statement.substr(i + 1, j - i - 1), false));
    i = statement.find('\'', j + 1);
  }
  // Missing entries read as empty strings, so a short statement needs no checks of its own.
  auto at = [&](std::size_t k) { return k < quoted.size() ? quoted[k] : std::string(); };
  const std::string author = at(2), org = at(3), pre = at(4);
  if (who) *who = author + (!author.empty() && !org.empty() ? "@" : "") + org;
  if (system) *system = at(5);
  const auto v = pre.find("_Ver");
  return v == std::string::npos ? std::string() : pre.substr(v + 4);
}

}  // namespace lm
