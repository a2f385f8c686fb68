/*
 * Applies one transform (a matrix, or a free placement when the matrix is null) to the picked
 * texts, dimensions, leaders, balloons and hatches. The TransformPicked routines hand their pick
 * list to WalkPicked, which reads a record by value, has it transformed, appends the result as a
 * new record and logs the changes. Shapes that depend on dimension or leader settings go through
 * AnnotHooks, with simpler built-in rules for several of them when a hook is unset. Measurements
 * of the old figure (text frame, text placement, side, overshoot) have to be taken before its
 * points move, and that fixes the order of steps in many routines.
 */
#include "cad/commands/transform_annot.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "cad/commands/transform_engine.h"
#include "cad/engine/pick_list.h"
#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_points.h"
#include "cad/model/record_ops.h"
#include "common/geometry/geo_matrix.h"
#include "common/geometry/geo_measure.h"

namespace tv {

namespace {

constexpr unsigned kIdsAngDimNeedsEqualFactors = 834;

// The matrix may be null here: that is the free placement, which other routines in this file test
// for and treat on its own.
void Pt(SelectionTransform& x, tagBPOINT* p) { x.XformPoint(x.Op().matrix, *p, p); }

double Direction360(const tagBPOINT& a, const tagBPOINT& b) {
  return GeoNormalizeAngle(GeoAtan2Deg(b.y - a.y, b.x - a.x));
}

// (-180, 180]
double Signed180(double a) {
  // An angle normalized to 270 becomes -90, while 180 stays 180. AngleApart builds on this, so 350
  // and 10 come out 20 apart and not 340.
  a = GeoNormalizeAngle(a);
  return a > 180.0 ? a - 360.0 : a;
}

// How far apart two directions are, 0..180.
double AngleApart(double a, double b) { return std::fabs(Signed180(a - b)); }

void Frame(CDrawDoc& doc, const tagTEXTATTR& t, tagBPOINT f[5]) {
  doc.TextMetrics().GetFrame(doc, &t, f);
}

std::uint8_t SwapTopBottom(std::uint8_t v) {
  if (v == TEXT_TOP) return TEXT_BOTTOM;
  if (v == TEXT_BOTTOM) return TEXT_TOP;
  return v;
}

// The stored terminator shapes of one end follow the transform (the
// arrowhead hooks recompute them when installed).
void MoveTerminator(SelectionTransform& x, int outlineCount, tagBPOINT* outline,
                    tagBCIRC circles[2]) {
  // The count comes from the record, so it is held to the size of the fixed outline array before
  // it is used as a loop limit.
  const int n = std::clamp(outlineCount, 0, DIM_OUTLINE_MAX);
  for (int i = 0; i < n; ++i) Pt(x, &outline[i]);
  for (int c = 0; c < 2; ++c) {
    // A radius of zero or less marks a circle slot that is not in use. For the others the centre
    // moves and the radius is kept.
    if (circles[c].r <= 0) continue;
    tagBPOINT centre{circles[c].cx, circles[c].cy};
    Pt(x, &centre);
    circles[c].cx = centre.x;
    circles[c].cy = centre.y;
  }
}

void MoveDimTerminator(SelectionTransform& x, tagFIGDIMCORE* d, int end) {
  MoveTerminator(x, d->outlineCount[end], d->arrowOutline[end], d->arrowCircles[end]);
}

void TranslateTerminator(const tagBPOINT& v, int outlineCount, tagBPOINT* outline,
                         tagBCIRC circles[2]) {
  const int n = std::clamp(outlineCount, 0, DIM_OUTLINE_MAX);
  for (int i = 0; i < n; ++i) GeoPointAdd(&outline[i], &v);
  for (int c = 0; c < 2; ++c) {
    if (circles[c].r <= 0) continue;
    circles[c].cx += v.x;
    circles[c].cy += v.y;
  }
}

bool HasValueText(const tagFIGDIMCORE& d) { return d.textKind != DIM_TEXT_NONE; }

// ---- the built-in dimension rules ------------------------------------------------------------------

int BuiltinTextPlacement(const tagBLINE& line, const tagBPOINT& pos, double* offset,
                         double* distance) {
  // The position is split along and across the line, measured from p1. For a line from (0, 0) to
  // (10, 0) and a text at (4, 2) the offset is 4 and the distance 2, positive to the left of the
  // line's direction.
  double s = 0, c = 1;
  GeoLineDirection(&line, &s, &c);
  const double dx = pos.x - line.p1.x, dy = pos.y - line.p1.y;
  *offset = dx * c + dy * s;
  *distance = -dx * s + dy * c;
  // The code -1 makes BuiltinSetTextPlacement return at once, so with both built-in rules the text
  // stays where the transform has put it.
  return -1;
}

void BuiltinSetTextPlacement(const tagBLINE& line, int code, double offset, double distance,
                             tagTEXTATTR* t) {
  if (code < 0) return;
  double s = 0, c = 1;
  GeoLineDirection(&line, &s, &c);
  // The reverse of the split above: with the line turned to run straight up from (0, 0), offset 4
  // and distance 2 give (-2, 4).
  t->pos = {line.p1.x + offset * c - distance * s, line.p1.y + offset * s + distance * c};
}

int DimTextPlacement(CDrawDoc& doc, const tagFIGDIM* d, double* offset, double* distance) {
  if (AnnotHooks().dimGetTextPlacement)
    return AnnotHooks().dimGetTextPlacement(doc, d, offset, distance);
  return BuiltinTextPlacement(d->dimLine, d->text.pos, offset, distance);
}

double DimXformEnd(SelectionTransform& x, CDrawDoc& doc, tagFIGDIM* d, int part) {
  const XformPointFn xf = [&x](tagBPOINT* p) { Pt(x, p); };
  // The hook replaces the whole routine, including the arrowhead update below. In either case the
  // result is the direction ReplaceDimText turns the value text to.
  if (AnnotHooks().dimXformEnd) return AnnotHooks().dimXformEnd(doc, x.Dim(), d, xf, part);
  // Part 1 is the first end, and other values mean the second. The opposite end of the dimension
  // line stays fixed, so the line may change both length and angle.
  const int end = part == 1 ? 0 : 1;
  xf(part == 1 ? &d->dimLine.p1 : &d->dimLine.p2);
  if (d->endGiven[end]) {
    xf(&d->endPoint[end]);
    xf(&d->extLine[end].p1);
    xf(&d->extLine[end].p2);
  }
  if (d->arrowSet[end]) xf(&d->arrowPos[end]);
  MoveDimTerminator(x, d, end);
  if (AnnotHooks().dimUpdateLinearArrowheads)
    AnnotHooks().dimUpdateLinearArrowheads(doc, x.Dim(), d);
  return GeoLineAngle(&d->dimLine);
}

// The reference of an angular dimension's first end: its terminator, else
// its base point.
bool AngDimFirstEndRef(const tagFIGANGDIM& d, tagBPOINT* ref) {
  if (d.arrowSet[0]) *ref = d.arrowPos[0];
  else if (d.endGiven[0]) *ref = d.endPoint[0];
  else return false;
  return true;
}

// The first end no longer at the arc's start (a mirroring turned the arc's
// sense): true when it lies nearer the arc's end.
bool AngDimEndsReversed(const tagFIGANGDIM& d) {
  // A full circle has no start and end to tell apart, and a reference lying on the centre has no
  // direction, so neither is reported as reversed.
  if (d.dimArc.sweep >= 360.0) return false;
  tagBPOINT ref;
  if (!AngDimFirstEndRef(d, &ref)) return false;
  const tagBPOINT c{d.dimArc.cx, d.dimArc.cy};
  if (GeoPointsEqual(&ref, &c)) return false;
  const double a = GeoAngleTo360(&c, &ref);
  // For an arc from 0 to 90 and a first end seen at 80 degrees, the distances are 10 to the arc's
  // end and 80 to its start, so the ends count as reversed.
  return AngleApart(a, d.dimArc.start + d.dimArc.sweep) < AngleApart(a, d.dimArc.start);
}

tagBPOINT ArcPointAt(const tagBCIRC& arc, double angle) {
  const double r = angle / GEO_DEG_PER_RAD;
  return {arc.cx + arc.r * std::cos(r), arc.cy + arc.r * std::sin(r)};
}

void FitAngDimArc(CDrawDoc& doc, const DimSettings& dim, tagFIGANGDIM* d, const tagBCIRC& arc) {
  if (AnnotHooks().dimFitAngularArc) {
    AnnotHooks().dimFitAngularArc(doc, dim, d, arc);
    return;
  }
  d->dimArc = arc;
  for (int end = 0; end < 2; ++end) {
    if (!d->arrowSet[end]) continue;
    // Without the hook the terminators are shifted onto the new arc ends but not turned; the shift
    // is taken from the old arrowPos before that is overwritten.
    const tagBPOINT p = ArcPointAt(arc, end == 0 ? arc.start : arc.start + arc.sweep);
    const tagBPOINT v{p.x - d->arrowPos[end].x, p.y - d->arrowPos[end].y};
    d->arrowPos[end] = p;
    TranslateTerminator(v, d->outlineCount[end], d->arrowOutline[end], d->arrowCircles[end]);
  }
}

// The angular value text under the transform: moved, and readable along
// its transformed baseline.
void XformAngDimText(SelectionTransform& x, CDrawDoc& doc, tagFIGANGDIM* d) {
  // The frame is taken while the text is still in its old place, because XformBaselineAngle
  // transforms the frame points itself.
  tagBPOINT f[5];
  Frame(doc, d->text, f);
  const double angle = XformBaselineAngle(x, f, d->text);
  Pt(x, &d->text.pos);
  TextAttrSetAngleReadable(Signed180(angle), &d->text);
}

// ---- leaders ----------------------------------------------------------------------------------------

int VertexCount(const tagFIGLEADER& l) {
  // Balloons are passed here too, as they convert to tagFIGLEADER.
  return static_cast<int>(FigArrayCount(l.vertexCount, l.vertices));
}

bool VertexMarked(const tagFIGLEADER& l, int i) {
  // An index outside the marks counts as unmarked, so callers may ask for vertex n - 1 even when
  // there are no vertices.
  return i >= 0 && static_cast<std::size_t>(i) < l.vertexMarks.size() && l.vertexMarks[i] != 0;
}

bool LeaderHasText(const tagFIGLEADER& l) { return l.hasText != 0 && l.text.text.has_value(); }

bool LastSegment(const tagFIGLEADER& l, tagBLINE* seg) {
  const int n = VertexCount(l);
  if (n < 2) return false;
  *seg = {l.vertices[n - 2], l.vertices[n - 1]};
  return true;
}

// Vertex 0 carries the terminator: its shape follows when the vertex moved.
void UpdateLeaderTerminator(SelectionTransform& x, CDrawDoc& doc, tagFIGLEADER* l, bool moved) {
  if (moved) MoveTerminator(x, l->outlineCount, l->arrowOutline, l->arrowCircles);
  if (AnnotHooks().leaderUpdateArrowhead) AnnotHooks().leaderUpdateArrowhead(doc, x.Dim(), l);
}

// The filter applies to moves (count 0) alone: with a link filter set, figures of another link are
// passed over. Copying ignores it.
bool LinkFiltered(const XformOp& op, const tagFIGHEADS& head) {
  return op.count == 0 && op.linkFilter != 0 && head.link != op.linkFilter;
}

int CopiesOf(const XformOp& op) { return op.count == 0 ? 1 : std::max(1, op.copies); }

int RecordChangeOf(CDrawDoc& doc, int kind, int op, int index) {
  switch (kind) {
    case FIG_TEXT:
      return doc.RecordTextChange(op, index);
    case FIG_DIM:
      return doc.RecordDimChange(op, index);
    case FIG_ANGDIM:
      return doc.RecordAngDimChange(op, index);
    case FIG_LEADER:
      return doc.RecordLeaderChange(op, index);
    case FIG_BALLOON:
      return doc.RecordBalloonChange(op, index);
    default:
      return doc.RecordHatchChange(op, index);
  }
}

// What a transform step makes of one copy.
enum class Made { kAppend, kLeftOut, kFailed };

// The common walk of one picked list, from its last item to its first: per
// live item read the record, log the deletion of a move, then transform
// and append `copies` times (copy k is the source transformed k times).
// append(rec) returns the new index (-1 on failure).
template <class List, class Read, class Xf, class Append>
int WalkPicked(SelectionTransform& x, List& list, int kind, Read read, Xf transform,
               Append append) {
  CDrawDoc& doc = x.Doc();
  PickLists& lists = x.Lists();
  const XformOp& op = x.Op();
  const bool move = op.count == 0;
  const int copies = CopiesOf(op);
  for (int n = static_cast<int>(list.size()) - 1; n >= 0; --n) {
    const int itemKind = list[n].kind;
    const int index = list[n].index;
    if (itemKind < 0) continue;
    auto rec = read(index);
    if (LinkFiltered(op, rec.head)) continue;
    // The entry's kind also carries the picked part: a value two above the list's own kind means
    // part 2, and the plain kind means the whole figure, part 0.
    const int part = itemKind > kind ? itemKind - kind : 0;
    const int sourceLink = rec.head.link;
    if (move) RecordChangeOf(doc, kind, UNDO_DELETED, index);
    // The new records start unselected. A transform that needs the source's selection state has to
    // note it in read, as the hatches do.
    rec.head.state = 1;
    // rec is not read again between copies, so each pass continues from the previous result: three
    // copies shifted by 10 lie at 10, 20 and 30.
    for (int k = 0; k < copies; ++k) {
      const Made made = transform(rec, part);
      if (made == Made::kFailed) return 0;
      // When moving, the source is already logged as deleted, so a result that is left out makes
      // the figure disappear.
      if (made == Made::kLeftOut) continue;
      // The link is derived from the source's own link, not from that of the previous copy, which
      // rec holds by now.
      if (!move) rec.head.link = x.CopyLink(sourceLink);
      const int i = append(rec);
      if (i < 0) return 0;
      RecordChangeOf(doc, kind, UNDO_ADDED, i);
      // After a move the previous selection names the new record; after copying it names the
      // source.
      if (move) lists.AddPreviousFigure(kind, i);
    }
    if (!move) lists.AddPreviousFigure(kind, index);
  }
  return 1;
}

}  // namespace

// ---- texts ----------------------------------------------------------------------------------------

void XformPointBySign(SelectionTransform& x, tagBPOINT* p) {
  // Moves the point by the sign matrix if the transform has one, otherwise like the full matrix.
  // XformTextMirrored uses it to lay out a mirrored frame and then corrects its position.
  const XformOp& op = x.Op();
  if (!op.matrix) x.PlacePointBySign(p);
  else if (op.hasSign) GeoMatrixApply(&op.sign, p);
  else GeoMatrixApply(op.matrix, p);
}

double XformBaselineAngle(SelectionTransform& x, const tagBPOINT frame[5], const tagTEXTATTR& t) {
  tagBPOINT a = frame[0], b = frame[1];
  // A text without width has no baseline to transform, so a unit step along its own angle stands
  // in. If the image of the baseline shrinks to a point, the old angle is kept.
  if (GeoDistance(&a, &b) < 1e-9) {
    const double r = t.angle / GEO_DEG_PER_RAD;
    a = t.pos;
    b = {t.pos.x + std::cos(r), t.pos.y + std::sin(r)};
  }
  Pt(x, &a);
  Pt(x, &b);
  if (GeoDistance(&a, &b) < 1e-12) return GeoNormalizeAngle(t.angle);
  return Direction360(a, b);
}

void XformTextNormal(SelectionTransform& x, CDrawDoc& doc, tagTEXTATTR* t) {
  tagBPOINT f[5];
  Frame(doc, *t, f);
  const double angle = XformBaselineAngle(x, f, *t);
  Pt(x, &t->pos);
  t->angle = angle;
}

void XformTextMirrored(SelectionTransform& x, CDrawDoc& doc, tagTEXTATTR* t) {
  tagBPOINT f[5];
  Frame(doc, *t, f);
  const double finalAngle = XformBaselineAngle(x, f, *t);
  tagBPOINT p = t->pos;
  Pt(x, &p);
  tagBPOINT s = t->pos;
  XformPointBySign(x, &s);
  // The sign transform puts the anchor at s, the full one at p, and their difference brings the
  // frame onto p. With a sign that negates x and a mirror line at x = 20, the frame (0, 0), (10,
  // 0), (10, 2), (0, 2) anchored at (0, 0) gives p = (40, 0) and becomes (40, 0), (30, 0), (30,
  // 2), (40, 2).
  const tagBPOINT d{p.x - s.x, p.y - s.y};
  tagBPOINT shifted[5];
  for (int i = 0; i < 5; ++i) {
    shifted[i] = f[i];
    XformPointBySign(x, &shifted[i]);
    GeoPointAdd(&shifted[i], &d);
  }
  t->angle = GeoDistance(&shifted[0], &shifted[1]) < 1e-9 ? finalAngle
                                                          : Direction360(shifted[0], shifted[1]);
  t->hAlign = TEXT_CENTER;
  t->vAlign = TEXT_MIDDLE;
  // The text is first centred on the mirrored frame, whichever way it was aligned before; in the
  // example above that is (35, 1). ReanchorText then looks for the alignment that puts the anchor
  // back on p.
  GeoMidpoint(&shifted[0], &shifted[2], &t->pos);
  // Code 4 is the centred alignment, which remains when p matched no corner or edge middle.
  // Otherwise the search is repeated on the text's own frame, whose corners need not come in the
  // same order as the mirrored ones.
  if (ReanchorText(doc, p, t, shifted) != 4) {
    tagBPOINT own[5];
    Frame(doc, *t, own);
    ReanchorText(doc, p, t, own);
  }
  if (std::fabs(t->angle - finalAngle) > 1e-12) {
    // Turned about the anchor, which stays on the transformed point.
    t->angle = finalAngle;
  }
}

// Finds the corner or edge middle of frame that coincides with p, gives the text the matching
// alignment and places it by its own frame. The frame needs five points, since edge 3 runs to
// frame[4]. Without a match the text is left alone; the result is the alignment code in force
// either way.
int ReanchorText(CDrawDoc& doc, const tagBPOINT& p, tagTEXTATTR* t, const tagBPOINT frame[5]) {
  // Indexed by the frame's corners and edges. An edge's code is the mean of its two corners'
  // codes: corners 0 and 1 have 6 and 8, so edge 0 has 7, and edge 3, between 0 and 6, has 3.
  static constexpr int kCornerCode[4] = {6, 8, 2, 0};
  static constexpr int kEdgeCode[4] = {7, 5, 1, 3};  // edge i to i + 1
  int code = -1;
  for (int i = 3; i >= 0 && code < 0; --i) {
    if (GeoPointsEqual(&frame[i], &p)) {
      code = kCornerCode[i];
      break;
    }
    tagBPOINT mid;
    GeoMidpoint(&frame[i], &frame[i + 1], &mid);
    if (GeoPointsEqual(&mid, &p)) code = kEdgeCode[i];
  }
  if (code >= 0) {
    // The frame is taken under the old alignment, before the code changes, so that it describes
    // where the text lies now.
    tagBPOINT own[5];
    Frame(doc, *t, own);
    TextAttrSetAlignCode(code, t);
    TextAttrPlaceAtFrame(own, t);
  }
  return TextAttrAlignCode(t);
}

void KeepTextUpright(const CDrawDoc& doc, tagTEXTATTR* t) {
  const tagTEXTFORMAT* f = doc.FindTextFormat(t->format);
  // A format that is not found is treated as horizontal.
  const bool vertical = f && f->direction != 0;
  TextAttrKeepReadable(t, vertical ? 3 : 0);
}

void XformTextAttr(SelectionTransform& x, CDrawDoc& doc, tagTEXTATTR* t, bool upright) {
  // A centred text has its anchor in the middle of its frame under a mirroring too, so it needs no
  // new alignment and takes the plain route.
  if (x.Op().mirrored && TextAttrAlignCode(t) != 4) XformTextMirrored(x, doc, t);
  else XformTextNormal(x, doc, t);
  if (upright) KeepTextUpright(doc, t);
}

// ---- dimensions ------------------------------------------------------------------------------------

void XformDimPoints(SelectionTransform& x, tagFIGDIMCORE* d) {
  // Shared by linear and angular dimensions, so it covers just the end points, extension lines and
  // arrow positions; the callers move the dimension line or arc and the terminator shapes. An end
  // that is not given holds no point to move.
  for (int end = 0; end < 2; ++end) {
    if (d->endGiven[end]) {
      Pt(x, &d->endPoint[end]);
      Pt(x, &d->extLine[end].p1);
      Pt(x, &d->extLine[end].p2);
    }
    if (d->arrowSet[end]) Pt(x, &d->arrowPos[end]);
  }
}

double XformDim(SelectionTransform& x, CDrawDoc& doc, tagFIGDIM* d) {
  XformDimPoints(x, d);
  Pt(x, &d->dimLine.p1);
  Pt(x, &d->dimLine.p2);
  MoveDimTerminator(x, d, 0);
  MoveDimTerminator(x, d, 1);
  double direction = 0;
  if (HasValueText(*d)) {
    Pt(x, &d->text.pos);
    // Taken from the line after it has moved. Without a value text the result is 0, which the
    // caller does not use.
    direction = GeoLineAngle(&d->dimLine);
  }
  if (AnnotHooks().dimUpdateLinearArrowheads)
    AnnotHooks().dimUpdateLinearArrowheads(doc, x.Dim(), d);
  return direction;
}

void ReplaceDimText(CDrawDoc& doc, const DimSettings& dim, tagFIGDIM* d, int code, double direction,
                    double offset, double distance, bool reformat) {
  // The angle is set first because the frame taken below depends on it. code, offset and distance
  // must have been measured on the dimension before the transform.
  TextAttrSetAngleReadable(Signed180(direction), &d->text);
  if (d->text.vAlign != TEXT_MIDDLE && std::fabs(distance) > 0.001) {
    // The text lies across the dimension line: back to its own side.
    tagBPOINT f[5];
    Frame(doc, d->text, f);
    auto across = [&](int a, int b) {
      // A point on the line itself (side below zero) does not count, so a text that merely touches
      // the line keeps its alignment. The two side edges of the frame are tested, 0 to 3 and 1 to
      // 2.
      const int sa = GeoSideOfLine(&f[a], &d->dimLine), sb = GeoSideOfLine(&f[b], &d->dimLine);
      return sa >= 0 && sb >= 0 && sa != sb;
    };
    if (across(0, 3) || across(1, 2)) d->text.vAlign = SwapTopBottom(d->text.vAlign);
  }
  if (AnnotHooks().dimSetTextPlacement)
    AnnotHooks().dimSetTextPlacement(doc, code, offset, distance, d);
  else BuiltinSetTextPlacement(d->dimLine, code, offset, distance, &d->text);
  if (reformat && AnnotHooks().dimFormatLinearValue) AnnotHooks().dimFormatLinearValue(doc, dim, d);
}

double XformAngDimArc(SelectionTransform& x, tagBCIRC* arc) {
  const XformOp& op = x.Op();
  const tagGEOMATRIX* m = op.matrix;
  if (!m) return x.PlaceCircle(arc);
  tagBPOINT c{arc->cx, arc->cy};
  GeoMatrixApply(m, &c);
  arc->cx = c.x;
  arc->cy = c.y;
  // One factor is enough for the radius because TransformPickedAngDims lets angular dimensions
  // through under equal factors only.
  arc->r *= std::fabs(op.sx);
  if (arc->sweep != 360.0) {
    if (m->kind == GEO_MATRIX_MIRROR_LINE) {
      // The old end becomes the new start, so the sweep stays positive: start 10 and sweep 30 with
      // a mirror term of 0 give 180 - 40 = 140, an arc from 140 to 170.
      arc->start = 180.0 - (arc->sweep + arc->start) - op.mirrorTerm;
    } else if (m->kind == GEO_MATRIX_POINT_MIRROR) {
      arc->start += 180.0;
    } else {
      XformMirrorArcAngles(op.sx, op.sy, arc);
      if (op.uniform) arc->start += m->angle;
    }
  }
  arc->start = GeoNormalizeAngle(arc->start);
  return m->angle;
}

// The per-end fields change places together, so a per-end field added to tagFIGDIMCORE has to be
// swapped here as well.
void DimSwapEnds(tagFIGDIMCORE* d) {
  std::swap(d->endGiven[0], d->endGiven[1]);
  std::swap(d->extShown[0], d->extShown[1]);
  std::swap(d->endPoint[0], d->endPoint[1]);
  std::swap(d->extLine[0], d->extLine[1]);
  std::swap(d->arrowSet[0], d->arrowSet[1]);
  std::swap(d->arrowKind[0], d->arrowKind[1]);
  std::swap(d->arrowDir[0], d->arrowDir[1]);
  std::swap(d->arrowPos[0], d->arrowPos[1]);
  std::swap(d->arrowSize[0], d->arrowSize[1]);
  std::swap(d->outlineCount[0], d->outlineCount[1]);
  std::swap(d->arrowOutline[0], d->arrowOutline[1]);
  std::swap(d->arrowCircles[0], d->arrowCircles[1]);
}

void XformAngDim(SelectionTransform& x, CDrawDoc& doc, tagFIGANGDIM* d) {
  AnnotXformHooks& hooks = AnnotHooks();
  // Read before the arc changes, since it describes the dimension as it was.
  const double overshoot = hooks.dimGetArcOvershoot ? hooks.dimGetArcOvershoot(doc, d) : 0.0;
  XformAngDimArc(x, &d->dimArc);
  XformDimPoints(x, d);
  MoveDimTerminator(x, d, 0);
  MoveDimTerminator(x, d, 1);
  // The extended arc serves only to test and exchange the ends; the transformed arc is put back
  // afterwards. The text and the arrowheads come last because they work from the final arc and
  // ends.
  const tagBCIRC kept = d->dimArc;
  if (overshoot > 0.001 && hooks.dimExtendArc) hooks.dimExtendArc(doc, d, overshoot);
  if (AngDimEndsReversed(*d)) DimSwapEnds(d);
  d->dimArc = kept;
  if (HasValueText(*d)) XformAngDimText(x, doc, d);
  if (hooks.dimUpdateAngularArrowheads) hooks.dimUpdateAngularArrowheads(doc, x.Dim(), d);
}

// A shear would turn the arc into an ellipse, so the dimension is carried along unchanged by the
// shift of its centre: a centre going from (10, 20) to (15, 20) moves everything by (5, 0).
// Radius, angles and text direction stay.
void ShearAngDim(SelectionTransform& x, CDrawDoc& doc, tagFIGANGDIM* d) {
  tagBPOINT c{d->dimArc.cx, d->dimArc.cy};
  const tagBPOINT before = c;
  Pt(x, &c);
  const tagBPOINT v{c.x - before.x, c.y - before.y};
  d->dimArc.cx = c.x;
  d->dimArc.cy = c.y;
  for (int end = 0; end < 2; ++end) {
    if (d->endGiven[end]) {
      GeoPointAdd(&d->endPoint[end], &v);
      GeoPointAdd(&d->extLine[end].p1, &v);
      GeoPointAdd(&d->extLine[end].p2, &v);
    }
    if (d->arrowSet[end]) GeoPointAdd(&d->arrowPos[end], &v);
    TranslateTerminator(v, d->outlineCount[end], d->arrowOutline[end], d->arrowCircles[end]);
  }
  if (HasValueText(*d)) GeoPointAdd(&d->text.pos, &v);
  if (AnnotHooks().dimUpdateAngularArrowheads)
    AnnotHooks().dimUpdateAngularArrowheads(doc, x.Dim(), d);
}

void XformArcEndPoint(SelectionTransform& x, tagBCIRC* arc, int part) {
  const double oldStart = arc->start;
  const double e = arc->start + arc->sweep;
  tagBPOINT p = ArcPointAt(*arc, part == 1 ? arc->start : e);
  Pt(x, &p);
  const tagBPOINT c{arc->cx, arc->cy};
  // The centre stays put and the radius follows the moved end, so the other end keeps its angle
  // but moves in or out to the new radius.
  arc->r = GeoDistance(&c, &p);
  double a = GeoAngleTo360(&c, &p);
  if (part == 1) {
    arc->start = a;
    // The far end e keeps its angle. With an arc from 30 to 90 whose start is moved to 350, 90 -
    // 350 + 360 gives a sweep of 100.
    arc->sweep = e > a ? e - a : e - a + 360.0;
  } else {
    // An end beyond the zero direction is counted one turn further: start 300 and a new end at 20
    // give 380 - 300 = 80.
    if (a < oldStart) a += 360.0;
    arc->sweep = a - oldStart;
  }
}

// ---- leaders and balloons --------------------------------------------------------------------------

void XformLeaderVertices(SelectionTransform& x, tagFIGLEADER* l, bool partial) {
  // With partial set, just the vertices marked in vertexMarks move. Balloons use the same rule.
  const int n = VertexCount(*l);
  for (int i = 0; i < n; ++i)
    if (!partial || VertexMarked(*l, i)) Pt(x, &l->vertices[i]);
}

void XformLeader(SelectionTransform& x, CDrawDoc& doc, tagFIGLEADER* l, bool partial) {
  AnnotXformHooks& hooks = AnnotHooks();
  const int n = VertexCount(*l);
  // The text hangs on the last vertex, so in a partial transform it moves only when that vertex is
  // marked.
  const bool textFollows = !partial || VertexMarked(*l, n - 1);
  const bool hasText = LeaderHasText(*l);
  // The side has to be read before the vertices move; afterwards there is nothing left to derive
  // it from.
  const int side = hasText && hooks.leaderTextSide ? hooks.leaderTextSide(doc, x.Dim(), l) : -1;
  XformLeaderVertices(x, l, partial);
  UpdateLeaderTerminator(x, doc, l, !partial || VertexMarked(*l, 0));
  if (hasText && textFollows) {
    XformTextAttr(x, doc, &l->text, true);
    // A negative side after the transform means that the text has lost its place beside the
    // leader. It is put back on the remembered side, with 0 and 1 exchanged under a mirroring.
    if (side >= 0 && hooks.leaderTextSide && hooks.leaderPlaceTextOnSide &&
        hooks.leaderTextSide(doc, x.Dim(), l) < 0)
      hooks.leaderPlaceTextOnSide(doc, x.Dim(), l, x.Op().mirrored ? 1 - side : side);
  }
  tagBLINE seg;
  // The last segment also turns when only the vertex before the end has moved, so this does not
  // depend on textFollows.
  if (partial && l->hasText == 2 && LastSegment(*l, &seg)) l->text.angle = GeoLineAngle360(&seg);
}

void ShearLeader(SelectionTransform& x, CDrawDoc& doc, tagFIGLEADER* l) {
  XformLeaderVertices(x, l, false);
  UpdateLeaderTerminator(x, doc, l, true);
  if (!LeaderHasText(*l)) return;
  XformTextNormal(x, doc, &l->text);
  tagBLINE seg;
  // These texts run along the last segment, so the angle from XformTextNormal is replaced by the
  // direction of that segment after the shear.
  if ((l->hasText == 2 || l->text.vAlign != TEXT_MIDDLE) && LastSegment(*l, &seg))
    l->text.angle = GeoLineAngle360(&seg);
  KeepTextUpright(doc, &l->text);
}

void XformBalloon(SelectionTransform& x, CDrawDoc& doc, int part, tagFIGBALLOON* b) {
  const bool partial = part != 0;
  const int n = VertexCount(*b);
  XformLeaderVertices(x, b, partial);
  UpdateLeaderTerminator(x, doc, b, !partial || VertexMarked(*b, 0));
  if (!partial) {
    if (LeaderHasText(*b)) {
      XformTextNormal(x, doc, &b->text);
      KeepTextUpright(doc, &b->text);
    }
    tagBPOINT c{b->balloon.cx, b->balloon.cy};
    Pt(x, &c);
    b->balloon.cx = c.x;
    b->balloon.cy = c.y;
    // Measured between the moved centre and the moved last vertex, so the circle still passes
    // through the leader's end and its size follows the transform.
    if (n > 0) b->balloon.r = GeoDistance(&c, &b->vertices[n - 1]);
    return;
  }
  if (n >= 2 && VertexMarked(*b, n - 1)) {
    tagBPOINT c;
    // When the leader's end is moved alone, the circle keeps its radius and its centre is found
    // anew from the last segment; the text goes to that centre. With the last vertex unmarked,
    // circle and text stay.
    GeoPointAlong(nullptr, &b->vertices[n - 2], &b->vertices[n - 1], b->balloon.r, &c);
    b->balloon.cx = c.x;
    b->balloon.cy = c.y;
    b->text.pos = c;
  }
}

// ---- hatches ----------------------------------------------------------------------------------------

namespace {

// The outline elements of a hatch that lie in the store: [*first, *end).
bool HatchRange(CDrawDoc& doc, const tagFIGHATCH& h, int* first, int* end) {
  const int size = doc.m_HatchEdges.Size();
  // The record's range is cut to the store: first 8 with count 5 in a store of 10 gives [8, 10).
  // The sum below is formed in 64 bits so that a large count cannot overflow.
  if (h.edgeCount <= 0 || h.firstEdge < 0 || h.firstEdge >= size) return false;
  *first = h.firstEdge;
  *end = static_cast<int>(
      std::min<long long>(static_cast<long long>(h.firstEdge) + h.edgeCount, size));
  return true;
}

// An arc under the matrix: centre and radius by the images of the radius
// vectors; the Y/X ratio is returned.  Angles as for circles (mirror term 0).
double ArcUnderMatrix(SelectionTransform& x, tagBCIRC* arc) {
  const XformOp& op = x.Op();
  const tagGEOMATRIX* m = op.matrix;
  // p and q are the ends of the horizontal and vertical radius. Under factors 2 and 3 a radius of
  // 5 gives 10 and 15, so the radius becomes 10 and the ratio 1.5.
  tagBPOINT c{arc->cx, arc->cy}, p{arc->cx + arc->r, arc->cy}, q{arc->cx, arc->cy + arc->r};
  GeoMatrixApply(m, &c);
  GeoMatrixApply(m, &p);
  GeoMatrixApply(m, &q);
  const double r = GeoDistance(&c, &p);
  const double ratio = r > 0 ? GeoDistance(&c, &q) / r : 1.0;
  arc->cx = c.x;
  arc->cy = c.y;
  arc->r = r;
  if (arc->sweep != 360.0) {
    if (m->kind == GEO_MATRIX_MIRROR_LINE) {
      arc->start = 180.0 - (arc->start + arc->sweep);
    } else if (m->kind == GEO_MATRIX_POINT_MIRROR) {
      arc->start += 180.0;
    } else {
      arc->start += m->angle;
      XformMirrorArcAngles(op.sx, op.sy, arc);
    }
  }
  arc->start = GeoNormalizeAngle(arc->start);
  return ratio;
}

// The outline copied element by element, each point (partly selected: each
// marked one) transformed and each arc's sense exchanged under a reversing
// transform; the record names the copies.  false when an append failed.
bool CopyHatchOutline(SelectionTransform& x, CDrawDoc& doc, tagFIGHATCH* h, bool partial) {
  int first = 0, end = 0;
  // A hatch without stored outline elements counts as done and keeps its record as it was. The
  // range is fixed before the first append, so the loop does not run into its own copies.
  if (!HatchRange(doc, *h, &first, &end)) return true;
  int newFirst = -1;
  for (int i = first; i < end; ++i) {
    // Working on a copy leaves the source's elements as they are; the source record, and the
    // record logged for undo, may still refer to them.
    tagHATCHEDGE e = doc.m_HatchEdges[i];
    if (!partial || e.stretch) {
      tagBPOINT p{e.x, e.y};
      Pt(x, &p);
      e.x = p.x;
      e.y = p.y;
    }
    FigHatchEdgeMirror(&e, x.Op().reversed);
    const int j = doc.AppendHatchEdge(&e);
    if (j < 0) return false;
    if (newFirst < 0) newFirst = j;
  }
  h->firstEdge = newFirst;
  h->edgeCount = end - first;
  return true;
}

}  // namespace

bool HatchHasArcs(CDrawDoc& doc, const tagFIGHATCH& h) {
  int first = 0, end = 0;
  if (!HatchRange(doc, h, &first, &end)) return false;
  for (int i = first; i < end; ++i) {
    const int kind = doc.m_HatchEdges[i].kind;
    if (kind == HATCHEDGE_ARC_CCW || kind == HATCHEDGE_ARC_CW) return true;
  }
  return false;
}

// An arc element stores its centre, and the vertices before and after it are its ends. The arc is
// returned counter-clockwise with a positive sweep, while start remains the vertex drawn from.
// With the vertices at 90 and 0 degrees, a clockwise element gives start 0 and sweep 90, a
// counter-clockwise one start 90 and sweep 270. Equal vertices mean a full circle.
bool HatchArcFromEdges(const tagHATCHEDGE& before, const tagHATCHEDGE& centre,
                       const tagHATCHEDGE& after, tagBCIRC* arc, tagBPOINT* start) {
  if (before.kind != HATCHEDGE_VERTEX || after.kind != HATCHEDGE_VERTEX) return false;
  const tagBPOINT c{centre.x, centre.y}, a{before.x, before.y}, b{after.x, after.y};
  const double r = GeoDistance(&c, &a);
  if (r < GEO_TOL) return false;
  *start = a;
  *arc = {c.x, c.y, r, 0, 360.0};
  if (GeoPointsEqual(&a, &b)) {
    arc->start = GeoAngleTo360(&c, &a);
    return true;
  }
  double a1 = GeoAngleTo360(&c, &a), a2 = GeoAngleTo360(&c, &b);
  if (centre.kind == HATCHEDGE_ARC_CW) std::swap(a1, a2);
  double sweep = a2 - a1;
  if (sweep <= 0) sweep += 360.0;
  arc->start = a1;
  arc->sweep = sweep;
  return true;
}

int RebuildHatchOutline(SelectionTransform& x, CDrawDoc& doc, tagFIGHATCH* h) {
  const XformOp& op = x.Op();
  int first = 0, end = 0;
  if (!HatchRange(doc, *h, &first, &end)) return 1;
  // The elements are copied out first: an arc needs its neighbours untransformed, and the loop
  // below appends to the same store.
  std::vector<tagHATCHEDGE> els;
  for (int i = first; i < end; ++i) els.push_back(doc.m_HatchEdges[i]);
  int newFirst = -1, newCount = 0, last = -1;
  tagBPOINT lastPt{0, 0};
  auto appendVertex = [&](const tagBPOINT& p, std::uint8_t flag) {
    // A point equal to the last one is not stored twice, but its edge flag replaces the stored
    // one. The vertex after an arc thus passes its own flag on to the arc's final point.
    if (last >= 0 && GeoPointsEqual(&p, &lastPt)) {
      doc.m_HatchEdges[last].edge = flag;
      return true;
    }
    tagHATCHEDGE e;
    e.state = 1;
    e.kind = HATCHEDGE_VERTEX;
    e.edge = flag;
    e.x = p.x;
    e.y = p.y;
    const int i = doc.AppendHatchEdge(&e);
    if (i < 0) return false;
    if (newFirst < 0) newFirst = i;
    ++newCount;
    last = i;
    lastPt = p;
    return true;
  };
  const int m = static_cast<int>(els.size());
  for (int j = 0; j < m; ++j) {
    const tagHATCHEDGE& e = els[j];
    if (e.kind == HATCHEDGE_VERTEX) {
      tagBPOINT p{e.x, e.y};
      Pt(x, &p);
      if (!appendVertex(p, e.edge)) return 0;
      continue;
    }
    tagBCIRC arc;
    tagBPOINT start;
    // An arc element without a usable vertex on both sides is dropped, and its neighbours end up
    // joined directly.
    if (j == 0 || j + 1 >= m || !HatchArcFromEdges(els[j - 1], e, els[j + 1], &arc, &start))
      continue;
    tagFIGELLIPSE ellipse;
    if (op.matrix) {
      GeoMatrixApply(op.matrix, &start);
      ellipse.ratio = ArcUnderMatrix(x, &arc);
      ellipse.tilt = 0;
    } else {
      x.PlacePoint(&start);
      ellipse.tilt = x.PlaceCircle(&arc);
      const double fx = std::fabs(x.Free().scaleX), fy = std::fabs(x.Free().scaleY);
      ellipse.ratio = fx > 0 ? fy / fx : 1.0;
    }
    ellipse.arc = arc;
    // Unequal factors turn the arc into part of an ellipse, which is stored as a run of vertices
    // because the outline has no ellipse element.
    if (BuildEllipsePoints(&ellipse, 1) <= 0) return 0;
    std::vector<tagBPOINT> pts = std::move(ellipse.points);
    std::uint8_t kind = e.kind;
    // A reversing transform exchanges the arc's sense. Points of an arc that now runs clockwise
    // are put in reverse order to follow the outline.
    if (op.reversed) kind = kind == HATCHEDGE_ARC_CW ? HATCHEDGE_ARC_CCW : HATCHEDGE_ARC_CW;
    if (kind == HATCHEDGE_ARC_CW) std::reverse(pts.begin(), pts.end());
    // The closing point has to go before the list is rotated, or it would stand as a duplicate in
    // the middle of the run.
    if (pts.size() > 2 && GeoPointsEqual(&pts.front(), &pts.back())) pts.pop_back();
    const int count = static_cast<int>(pts.size());
    // The run begins at the point nearest the transformed start vertex and wraps round: with five
    // points and k0 = 3 the order is 3, 4, 0, 1, 2.
    const int k0 = std::max(0, GeoNearestPointIndex(&start, pts.data(), count));
    for (int s = 0; s < count; ++s)
      if (!appendVertex(pts[(k0 + s) % count], 1)) return 0;
  }
  if (newFirst < 0) return 1;
  h->firstEdge = newFirst;
  h->edgeCount = newCount;
  return 1;
}

// ---- the per-kind routines ---------------------------------------------------------------------------

int TransformPickedTexts(SelectionTransform& x) {
  CDrawDoc& doc = x.Doc();
  return WalkPicked(
      x, x.Lists().texts, FIG_TEXT, [&](int i) { return doc.m_Texts.At(i); },
      [&](tagFIGTEXT& rec, int) {
        XformTextAttr(x, doc, &rec.attr, x.KeepTextsUpright());
        return Made::kAppend;
      },
      [&](const tagFIGTEXT& rec) { return doc.AppendText(nullptr, &rec); });
}

int TransformPickedDims(SelectionTransform& x) {
  CDrawDoc& doc = x.Doc();
  // The value text's placement, measured once per item before its copies.
  int code = -1;
  // These variables carry values from read to transform, which relies on WalkPicked calling read
  // once per item and then making that item's copies.
  double offset = 0, distance = 0;
  std::uint8_t vAlign = 0;
  bool measured = false;
  return WalkPicked(
      x, x.Lists().dims, FIG_DIM,
      [&](int i) {
        tagFIGDIM rec = doc.m_Dims.At(i);
        measured = HasValueText(rec);
        if (measured) code = DimTextPlacement(doc, &rec, &offset, &distance);
        vAlign = rec.text.vAlign;
        return rec;
      },
      [&](tagFIGDIM& rec, int part) {
        // ReplaceDimText may have swapped the alignment for the previous copy, so each copy starts
        // again from the source's value.
        rec.text.vAlign = vAlign;
        const double direction =
            part == 0 ? XformDim(x, doc, &rec) : DimXformEnd(x, doc, &rec, part);
        // A dimension line shrunk to a point has no direction for its text or arrowheads, so no
        // record is made from it.
        if (GeoLineIsDegenerate(&rec.dimLine)) return Made::kLeftOut;
        if (measured)
          ReplaceDimText(doc, x.Dim(), &rec, code, direction, offset, distance,
                         x.Op().sizeChanged || part != 0);
        return Made::kAppend;
      },
      [&](const tagFIGDIM& rec) { return doc.AppendDim(&rec, false); });
}

int TransformPickedAngDims(SelectionTransform& x) {
  CDrawDoc& doc = x.Doc();
  PickLists& lists = x.Lists();
  const XformOp& op = x.Op();
  if (!op.uniform) {
    // An angular dimension has no image under unequal factors: it stays.
    bool warned = false;
    for (int n = static_cast<int>(lists.angDims.size()) - 1; n >= 0; --n) {
      const tagPICKFRAME& item = lists.angDims[n];
      if (item.kind < 0) continue;
      if (LinkFiltered(op, doc.m_AngDims.At(item.index).head)) continue;
      // The warning appears once for the whole selection. The dimensions left in place still join
      // the previous selection, as if they had been handled.
      if (!warned) doc.StatusWarn(kIdsAngDimNeedsEqualFactors);
      warned = true;
      lists.AddPreviousFigure(FIG_ANGDIM, item.index);
    }
    return 1;
  }
  int code = -1;
  double offset = 0, distance = 0;
  bool measured = false;
  AnnotXformHooks& hooks = AnnotHooks();
  return WalkPicked(
      x, lists.angDims, FIG_ANGDIM,
      [&](int i) {
        tagFIGANGDIM rec = doc.m_AngDims.At(i);
        // There is no built-in rule for angular text, so without the hook the text stays where
        // XformAngDimText puts it.
        measured = HasValueText(rec) && hooks.dimGetAngularTextPlacement;
        if (measured) code = hooks.dimGetAngularTextPlacement(doc, &rec, &offset, &distance);
        return rec;
      },
      [&](tagFIGANGDIM& rec, int part) {
        // A picked end comes before the test for a shear: the arc is refitted to the moved end and
        // the value formatted again, because the angle has changed.
        if (part != 0) {
          tagBCIRC arc = rec.dimArc;
          XformArcEndPoint(x, &arc, part);
          FitAngDimArc(doc, x.Dim(), &rec, arc);
          if (hooks.dimFormatAngularValue) hooks.dimFormatAngularValue(doc, x.Dim(), &rec);
        } else if (op.matrix && op.matrix->kind == GEO_MATRIX_SHEAR) {
          ShearAngDim(x, doc, &rec);
        } else {
          XformAngDim(x, doc, &rec);
          if (measured && hooks.dimSetAngularTextPlacement)
            hooks.dimSetAngularTextPlacement(doc, code, offset, distance, &rec);
        }
        return Made::kAppend;
      },
      [&](const tagFIGANGDIM& rec) { return doc.AppendAngDim(&rec, false); });
}

int TransformPickedLeaders(SelectionTransform& x) {
  CDrawDoc& doc = x.Doc();
  const XformOp& op = x.Op();
  return WalkPicked(
      x, x.Lists().leaders, FIG_LEADER, [&](int i) { return doc.m_Leaders.At(i); },
      [&](tagFIGLEADER& rec, int part) {
        if (op.matrix && op.matrix->kind == GEO_MATRIX_SHEAR) ShearLeader(x, doc, &rec);
        else XformLeader(x, doc, &rec, part != 0);
        return Made::kAppend;
      },
      [&](const tagFIGLEADER& rec) { return doc.AppendLeader(nullptr, &rec, true); });
}

int TransformPickedBalloons(SelectionTransform& x) {
  CDrawDoc& doc = x.Doc();
  return WalkPicked(
      x, x.Lists().balloons, FIG_BALLOON, [&](int i) { return doc.m_Balloons.At(i); },
      [&](tagFIGBALLOON& rec, int part) {
        XformBalloon(x, doc, part, &rec);
        return Made::kAppend;
      },
      [&](const tagFIGBALLOON& rec) { return doc.AppendBalloon(nullptr, &rec, true); });
}

int TransformPickedHatches(SelectionTransform& x) {
  CDrawDoc& doc = x.Doc();
  const XformOp& op = x.Op();
  bool refSelected = false;
  return WalkPicked(
      x, x.Lists().hatches, FIG_HATCH,
      [&](int i) {
        tagFIGHATCH rec = doc.m_Hatches.At(i);
        // Noted here because WalkPicked sets the state to 1 before the transform is called.
        refSelected = rec.head.state > 1;
        return rec;
      },
      [&](tagFIGHATCH& rec, int part) {
        const bool partial = part != 0;
        // Arcs keep their form under equal factors, so the costlier rebuild is for unequal ones.
        // Either way the record is pointed at newly appended elements, and the next copy starts
        // from those.
        if (!op.uniform && HatchHasArcs(doc, rec)) {
          if (!RebuildHatchOutline(x, doc, &rec)) return Made::kFailed;
        } else if (!CopyHatchOutline(x, doc, &rec, partial)) {
          return Made::kFailed;
        }
        // In mode 0 the reference point is derived again from the outline, so this has to follow
        // the outline's renewal. In other modes it is a point of its own, which a partial
        // transform moves only if it was selected.
        if (rec.refMode == 0) {
          if (rec.edgeCount > 0 && doc.m_HatchEdges.Has(rec.firstEdge)) doc.SetHatchRefPoint(&rec);
        } else if (!partial || refSelected) {
          Pt(x, &rec.ref);
        }
        return Made::kAppend;
      },
      [&](const tagFIGHATCH& rec) { return doc.AppendHatch(&rec); });
}

}  // namespace tv
