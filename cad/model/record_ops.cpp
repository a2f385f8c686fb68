/*
 * Holds the elementary operations on a drawing's records: setting them up, emptying them,
 * comparing and copying attributes, and changing their geometry. The functions work in place on
 * records the caller owns and mostly keep no state of their own. Each entity's set-up goes through
 * FigInitHead, while text alignment passes between codes, letters and stored values through a few
 * shared converters. Ellipse, dimension and curve functions lean on the geometry helpers for
 * matrices and lengths. Groups keep two parallel member lists, which must always be changed
 * together.
 */
#include "cad/model/record_ops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

#include "cad/model/ellipse_points.h"
#include "cad/model/report.h"
#include "common/geometry/geo_measure.h"
#include "common/geometry/num.h"
#include "common/geometry/numfmt.h"
#include "platform/mbcs.h"

namespace {

// Angles are in degrees; this slack serves both the rounding to whole degrees and the comparison
// of two angles.
constexpr double kReadableTol = 0.001;

// The reflection about the infinite line through the line's two points; the
// identity when they coincide.
void MirrorMatrix(const tagBLINE* line, tagGEOMATRIX* m) {
  GeoMatrixInit(m);
  // Two equal points give the mirror line no direction, so the general reflection is not
  // attempted.
  if (GeoPointsEqual(&line->p1, &line->p2)) {
    m->a = 1;
    m->e = 1;
    return;
  }
  GeoMatrixMirrorLine(line, m);
}

std::uint8_t SwapLeftRight(std::uint8_t h) {
  if (h == TEXT_LEFT) return TEXT_RIGHT;
  if (h == TEXT_RIGHT) return TEXT_LEFT;
  return h;
}

std::uint8_t SwapTopBottom(std::uint8_t v) {
  if (v == TEXT_TOP) return TEXT_BOTTOM;
  if (v == TEXT_BOTTOM) return TEXT_TOP;
  return v;
}

// Limiting the code to 0-8 keeps both code % 3 and code / 3 within the three-entry alignment
// tables.
int ClampCode(int code) { return code < 0 ? 0 : (code > 8 ? 8 : code); }

double PointsLength(std::int32_t count, const std::vector<tagBPOINT>& pts) {
  // The number of points comes from FigArrayCount, which gets both the stored count and the list,
  // and not from the stored count alone.
  std::size_t n = FigArrayCount(count, pts);
  if (n < 2) return 0.0;
  return GeoPolylineLength(pts.data(), static_cast<int>(n));
}

}  // namespace

// ---- Heads and attributes ----------------------------------------------------------

tagFIGHEADS* FigInitHead(tagFIGHEADS* head) {
  // Marks the record live, in no partial drawing and with link 0. Layer and colour keep the values
  // they had.
  head->state = 1;
  head->subfig = -1;
  head->link = 0;
  return head;
}

tagFIGHEAD* FigInitHead(tagFIGHEAD* head) {
  // The cast selects the overload for the smaller head. Without it the call would resolve to this
  // function again and never end.
  FigInitHead(static_cast<tagFIGHEADS*>(head));
  return head;
}

void FigInitState(std::int32_t* leading) { *leading = 1; }
void FigInitState(tagTEXTFORMAT* format) { format->state = 1; }
void FigInitState(tagHATCHEDGE* edge) { edge->state = 1; }

// The state is not copied, so a deleted target stays deleted.
void FigCopyHeadAttrs(const tagFIGHEADS* src, tagFIGHEADS* dst) {
  dst->layer = src->layer;
  dst->color = src->color;
  dst->link = src->link;
  dst->subfig = src->subfig;
}

void FigAssignAttrs(tagFIGHEAD* dst, const tagFIGHEAD* src) {
  FigCopyHeadAttrs(src, dst);
  dst->lineType = src->lineType;
  dst->lineWidth = src->lineWidth;
}

// Copies the same six fields as FigAssignAttrs but takes the source first. The const on the source
// lets the compiler catch some swapped calls, but not one where both pointers are mutable.
void FigAssignAttrsTo(const tagFIGHEAD* src, tagFIGHEAD* dst) {
  dst->layer = src->layer;
  dst->link = src->link;
  dst->subfig = src->subfig;
  dst->lineType = src->lineType;
  dst->lineWidth = src->lineWidth;
  dst->color = src->color;
}

// Layer, link and partial drawing of the target stay as they are.
void FigCopyPenAttrs(const tagFIGHEAD* src, tagFIGHEAD* dst) {
  dst->lineType = src->lineType;
  dst->lineWidth = src->lineWidth;
  dst->color = src->color;
}

// State, link and partial drawing play no part, so entities from different groups can match.
int FigSameAttrs(const tagFIGHEAD* a, const tagFIGHEAD* b) {
  return a->layer == b->layer && a->color == b->color && a->lineType == b->lineType &&
         a->lineWidth == b->lineWidth;
}

int FigMatchLayerColor(const tagFIGHEADS* head, int layer, int color) {
  return head->layer == layer && head->color == color;
}

int FigMatchPen(const tagFIGHEAD* head, int color, int lineType, int width) {
  return head->color == color && head->lineType == lineType && head->lineWidth == width;
}

int FigMatchLayerColorType(const tagFIGHEAD* head, int layer, int color, int lineType) {
  return head->layer == layer && head->color == color && head->lineType == lineType;
}

int FigIsInGroup(const tagFIGHEADS* head, int link) {
  // A negative state marks a deleted record, which belongs to no group.
  return head->state >= 0 && head->link == link;
}

int FigIsInSubfigOrGroup(const tagFIGHEADS* head, int subfig, int group) {
  if (head->state < 0) return 0;
  // A given partial drawing decides alone and the layer group is ignored. With subfig -1 the group
  // counts: layer 35 lies in group 35 / 16 = 2.
  if (subfig >= 0) return head->subfig == subfig;
  return head->layer / 16 == group;
}

void FigRemapLayer(tagFIGHEADS* head, const std::int32_t table[256]) {
  std::int32_t to = table[head->layer];
  // An entry outside 0-255, such as -1, leaves the layer unchanged.
  if (to >= 0 && to <= 255) head->layer = static_cast<std::uint8_t>(to);
}

void FigReplaceByte(std::uint8_t* byte, std::uint8_t oldValue, std::uint8_t newValue) {
  if (*byte == oldValue) *byte = newValue;
}

void FigTextReplaceFormat(std::uint8_t newFormat, std::uint8_t oldFormat, tagFIGTEXT* text) {
  // The order of old and new value is reversed between this function and FigReplaceByte. All are
  // bytes, so a mix-up would compile.
  FigReplaceByte(&text->attr.format, oldFormat, newFormat);
}

// ---- Text sub-records and texts --------------------------------------------------------

tagTEXTATTR* FigInitTextAttr(tagTEXTATTR* attr) {
  // Resets the string and line spacing only; alignment, position, angle and format stay.
  // FigClearTextAttr resets the whole sub-record instead.
  attr->text.reset();
  attr->lineSpacing = -1.0;
  return attr;
}

void FigClearTextAttr(tagTEXTATTR* attr) { *attr = tagTEXTATTR{}; }

void FigFreeTextAttr(tagTEXTATTR* attr) { attr->text.reset(); }

tagFIGTEXT* FigInitText(tagFIGTEXT* text) {
  FigInitHead(&text->head);
  FigInitTextAttr(&text->attr);
  text->attr.reserved = 0;
  return text;
}

void FigFreeText(tagFIGTEXT* text) { text->attr.text.reset(); }

int TextHAlignFromCode(int code) {
  static constexpr int kH[3] = {TEXT_LEFT, TEXT_CENTER, TEXT_RIGHT};
  // Codes run row by row from the top left. Code 5 gives column 5 % 3 = 2, right, and row 5 / 3 =
  // 1, middle.
  return kH[ClampCode(code) % 3];
}

int TextVAlignFromCode(int code) {
  static constexpr int kV[3] = {TEXT_TOP, TEXT_MIDDLE, TEXT_BOTTOM};
  return kV[ClampCode(code) / 3];
}

// The inverse of the two functions above: centre and middle give 1 + 3 = 4. A value that is
// neither of the tested ones counts as right or bottom.
int TextAlignCode(int hAlign, int vAlign) {
  int h = hAlign == TEXT_LEFT ? 0 : (hAlign == TEXT_CENTER ? 1 : 2);
  int v = vAlign == TEXT_TOP ? 0 : (vAlign == TEXT_MIDDLE ? 3 : 6);
  return h + v;
}

char TextHAlignLetter(int hAlign) {
  return hAlign == TEXT_LEFT ? 'L' : (hAlign == TEXT_CENTER ? 'C' : 'R');
}

char TextVAlignLetter(int vAlign) {
  // The letter C stands for top here but for centre in the horizontal letter, so the two letters
  // must not be exchanged.
  return vAlign == TEXT_TOP ? 'C' : (vAlign == TEXT_MIDDLE ? 'H' : 'B');
}

void TextAttrSetAlignLetters(char hLetter, char vLetter, tagTEXTATTR* attr) {
  // Any letter other than those tested falls through to right or bottom, so no input is rejected.
  attr->hAlign = hLetter == 'L' ? TEXT_LEFT : (hLetter == 'C' ? TEXT_CENTER : TEXT_RIGHT);
  attr->vAlign = vLetter == 'C' ? TEXT_TOP : (vLetter == 'H' ? TEXT_MIDDLE : TEXT_BOTTOM);
}

int TextAttrAlignCode(const tagTEXTATTR* attr) { return TextAlignCode(attr->hAlign, attr->vAlign); }

void TextAttrSetAlignCode(int code, tagTEXTATTR* attr) {
  attr->hAlign = static_cast<std::uint8_t>(TextHAlignFromCode(code));
  attr->vAlign = static_cast<std::uint8_t>(TextVAlignFromCode(code));
}

int FigTextAlignCode(const tagFIGTEXT* text) { return TextAttrAlignCode(&text->attr); }

void FigTextSetAlignCode(int code, tagFIGTEXT* text) { TextAttrSetAlignCode(code, &text->attr); }

void FigTextSetAlignCodeBottomUp(int code, tagFIGTEXT* text) {
  text->attr.hAlign = static_cast<std::uint8_t>(TextHAlignFromCode(code));
  // Rows count upwards here, so code 7 means centre and top, where TextVAlignFromCode gives
  // bottom. This division uses the unclamped code: code 9 sets right but reaches the default case
  // and keeps the old vertical alignment.
  switch (code / 3) {
    case 0:
      text->attr.vAlign = TEXT_BOTTOM;
      break;
    case 1:
      text->attr.vAlign = TEXT_MIDDLE;
      break;
    case 2:
      text->attr.vAlign = TEXT_TOP;
      break;
    default:
      break;
  }
}

void FigTextSetDefaultAlign(tagFIGTEXT* text) {
  text->attr.hAlign = TEXT_LEFT;
  text->attr.vAlign = TEXT_BOTTOM;
}

void TextFramePoint(const tagBPOINT frame[4], int hAlign, int vAlign, tagBPOINT* out) {
  // Corners: 0 bottom-left, 1 bottom-right, 2 top-right, 3 top-left.
  int i = -1, j = -1;
  if (hAlign == TEXT_LEFT) {
    if (vAlign == TEXT_TOP) i = 3;
    else if (vAlign == TEXT_MIDDLE) i = 0, j = 3;
    else i = 0;
  } else if (hAlign == TEXT_CENTER) {
    if (vAlign == TEXT_TOP) i = 2, j = 3;
    else if (vAlign == TEXT_MIDDLE) i = 0, j = 2;
    else i = 0, j = 1;
  } else {
    if (vAlign == TEXT_TOP) i = 2;
    else if (vAlign == TEXT_MIDDLE) i = 1, j = 2;
    else i = 1;
  }
  // A corner anchor is one frame point, an edge anchor the midpoint of that edge. The centre is
  // the midpoint of the opposite corners 0 and 2, which holds for a rotated frame too.
  if (j < 0) *out = frame[i];
  else GeoMidpoint(&frame[i], &frame[j], out);
}

void TextAttrPlaceAtFrame(const tagBPOINT frame[4], tagTEXTATTR* attr) {
  tagBPOINT p;
  TextFramePoint(frame, attr->hAlign, attr->vAlign, &p);
  attr->pos = p;
}

void FigTextPlaceAtFrame(const tagBPOINT frame[4], tagFIGTEXT* text) {
  TextAttrPlaceAtFrame(frame, &text->attr);
}

void TextAttrKeepReadable(tagTEXTATTR* attr, int mode) {
  int a = NumTruncTolerant(attr->angle, kReadableTol);
  bool turn = false;
  // Modes 0 and 3 match the horizontal and vertical text directions; another mode never turns the
  // text. In mode 0 an angle of 90 stays while 270 is turned.
  if (mode == 0) turn = a > 90 && a <= 270;
  else if (mode == 3) turn = a > 0 && a <= 180;
  if (!turn) return;
  // Turning text by 180 degrees about its anchor would move it to the other side. Swapping both
  // alignments keeps it over the same area: left and top at 135 become right and bottom at 315.
  attr->hAlign = SwapLeftRight(attr->hAlign);
  attr->vAlign = SwapTopBottom(attr->vAlign);
  attr->angle = GeoNormalizeAngle(attr->angle + 180.0);
}

void TextAttrSetAngleReadable(double angle, tagTEXTATTR* attr) {
  int a = NumTruncTolerant(angle, kReadableTol);
  // Angles from above -90 up to and including 90 are already readable and need no change of
  // alignment.
  if (a > -90 && a <= 90) {
    attr->angle = GeoNormalizeAngle(angle);
    return;
  }
  double opposite = GeoNormalizeAngle(angle + 180.0);
  // The text already stands at the turned angle, so its alignment was settled before. Without this
  // return, a repeated call with 135 would keep 315 but flip top and bottom each time.
  if (std::fabs(attr->angle - opposite) < kReadableTol) return;
  // Only the vertical alignment is swapped here, unlike TextAttrKeepReadable, which swaps both.
  attr->vAlign = SwapTopBottom(attr->vAlign);
  attr->angle = opposite;
}

void TextAttrMirror(const tagBLINE* line, tagTEXTATTR* attr) {
  if (attr->vAlign == TEXT_MIDDLE) return;
  tagGEOMATRIX m;
  MirrorMatrix(line, &m);
  GeoMatrixApply(&m, &attr->pos);
  attr->vAlign = SwapTopBottom(attr->vAlign);
}

std::string TextFormatSizeText(const tagTEXTFORMAT* format) {
  return NumToStringFixed(format->height, 1) + " " + NumToStringFixed(format->spacing, 1) + " " +
         NumToStringFixed(format->width, 1);
}

int TextFormatSameSizes(const tagTEXTFORMAT* a, const tagTEXTFORMAT* b) {
  // Comparing the printed sizes makes formats equal when they agree to one decimal: heights 3.01
  // and 3.04 both read 3.0.
  return TextFormatSizeText(a) == TextFormatSizeText(b);
}

int TextFormatEqual(const tagTEXTFORMAT* a, const tagTEXTFORMAT* b) {
  // The font, state and use count are not compared.
  return a->direction == b->direction && TextFormatSameSizes(a, b);
}

double TextFormatGetSize(const tagTEXTFORMAT* format) {
  return format->direction != TEXTFORMAT_HORIZONTAL ? format->width : format->height;
}

void LogFontSetFaceName(LOGFONTA* font, const std::string& face) {
  cw::MbCopyToField(font->lfFaceName, face);
}

// ---- Geometry records -------------------------------------------------------------------

tagFIGLINE* FigInitLine(tagFIGLINE* line) {
  FigInitHead(&line->head);
  return line;
}

double FigLineLength(const tagFIGLINE* line) { return GeoLineLength(&line->line); }

tagFIGPOLY* FigInitPolyline(tagFIGPOLY* poly) {
  FigInitHead(&poly->head);
  poly->points.clear();
  poly->stretchFlags.clear();
  return poly;
}

void FigFreeStretchFlags(tagFIGPOLY* poly) {
  // Clearing alone keeps the allocated memory; the second call asks for it to be given back.
  poly->stretchFlags.clear();
  poly->stretchFlags.shrink_to_fit();
}

void FigFreeStretchFlags(tagFIGCURVE* curve) {
  curve->stretchFlags.clear();
  curve->stretchFlags.shrink_to_fit();
}

int FigPolylineIsClosed(const tagFIGPOLY* poly) {
  std::size_t n = FigArrayCount(poly->nPoints, poly->points);
  // A single point would equal itself and pass as closed, so two points are the minimum.
  if (n < 2) return 0;
  return GeoPointsEqual(&poly->points[0], &poly->points[n - 1]);
}

double FigPolylineLength(const tagFIGPOLY* poly) {
  return PointsLength(poly->nPoints, poly->points);
}

int FigPolylineNearestPoint(const tagFIGPOLY* poly, const tagBPOINT* pt) {
  std::size_t n = FigArrayCount(poly->nPoints, poly->points);
  // With no points there is no index to give, and -1 tells the caller so.
  if (n == 0) return -1;
  return GeoNearestPointIndex(pt, poly->points.data(), static_cast<int>(n));
}

tagFIGELLIPSE* FigInitEllipse(tagFIGELLIPSE* ellipse) {
  FigInitHead(&ellipse->head);
  ellipse->points.clear();
  ellipse->outlineOnDemand = 0;
  return ellipse;
}

void FigFreeEllipsePoints(tagFIGELLIPSE* ellipse) {
  // The count and the on-demand flag are reset with the list so that they do not describe points
  // that are gone.
  ellipse->nPoints = 0;
  ellipse->outlineOnDemand = 0;
  ellipse->points.clear();
  ellipse->points.shrink_to_fit();
}

// The points are held by value and are duplicated when the record is copied, so nothing remains to
// be done and the result is always 1.
int FigEllipseDupPoints(tagFIGELLIPSE*) { return 1; }

double FigEllipseLength(const tagFIGELLIPSE* ellipse) {
  // Measures the outline made from the ellipse's parameters, so the result depends on how finely
  // that chain is divided.
  const EllipseChain outline = EllipseOutline(*ellipse);
  if (outline.size() < 2) return 0.0;
  return GeoPolylineLength(outline.data(), static_cast<int>(outline.size()));
}

double FigEllipsePerimeter(const tagFIGELLIPSE* ellipse) {
  // Only a sweep of exactly 360 uses the closed formula; an arc is measured along its outline.
  if (ellipse->arc.sweep != 360.0) return FigEllipseLength(ellipse);
  double a = ellipse->arc.r;
  double b = a * ellipse->ratio;
  // An approximation that is exact for a circle: r = 10 and ratio 1 give PI * sqrt(400) = 62.8,
  // the same as 2 * PI * r.
  return GEO_PI * std::sqrt(2.0 * (a * a + b * b));
}

double FigEllipseArea(const tagFIGELLIPSE* ellipse) {
  // This is the area of the full ellipse, PI * a * b; the sweep does not enter into it.
  return ellipse->arc.r * ellipse->arc.r * GEO_PI * ellipse->ratio;
}

void XformMirrorArcAngles(double fx, double fy, tagBCIRC* arc) {
  if (fx < 0) {
    // Mirroring reverses the direction of travel, so the old end becomes the new start and the
    // sweep stays positive. Start 30 and sweep 60 end at 90, which gives 180 - 90 = 90. Start 350
    // and sweep 40 give -210, raised to 150.
    arc->start = 180.0 - (arc->start + arc->sweep);
    if (arc->start < 0) arc->start += 360.0;
  }
  if (fy < 0) {
    // The same exchange of ends for a vertical flip: start 30 and sweep 60 give 360 - 90 = 270.
    // When both factors are negative, this works on the start already changed above.
    arc->start = 360.0 - (arc->start + arc->sweep);
    if (arc->start < 0) arc->start += 360.0;
  }
}

void FigEllipseMirror(double fx, double fy, tagFIGELLIPSE* ellipse) {
  // A full ellipse has no ends to exchange, so its start is left alone.
  if (ellipse->arc.sweep != 360.0) XformMirrorArcAngles(fx, fy, &ellipse->arc);
  // A tilt of 30 becomes 330, and mirroring in both directions brings it back to 30. A tilt of 0
  // becomes 360.
  if (fx < 0) ellipse->tilt = 360.0 - ellipse->tilt;
  if (fy < 0) ellipse->tilt = 360.0 - ellipse->tilt;
}

int EllipsePointToCircleFrame(const tagFIGELLIPSE* ellipse, tagBPOINT* pt) {
  // A flat or undefined ratio (from a damaged file) has no circle frame:
  // refuse before dividing and leave the point as it is.
  if (!(ellipse->ratio > 0.0)) return 0;
  tagBPOINT centre{ellipse->arc.cx, ellipse->arc.cy};
  if (ellipse->tilt != 0.0) {
    tagGEOMATRIX m;
    GeoMatrixInit(&m);
    // Undoing the tilt about the centre must come before the scaling, which is meant along the
    // ellipse's own axes.
    GeoMatrixRotate(&centre, -ellipse->tilt, &m);
    GeoMatrixApply(&m, pt);
  }
  GeoPointSub(pt, &centre);
  // Stretches the shorter axis up to the longer one. With r = 10 and ratio 0.5 the point (0, 5)
  // becomes (0, 10); with ratio 2 the point (10, 0) becomes (20, 0).
  if (ellipse->ratio > 1.0) pt->x *= ellipse->ratio;
  else pt->y /= ellipse->ratio;
  return 1;
}

int EllipseToCircleFrame(const tagFIGELLIPSE* ellipse, tagBCIRC* circle, int count,
                         tagBPOINT* points) {
  // Checked before anything is written, so a refusal leaves circle and points unchanged. The
  // negated comparison also refuses a ratio that is not a number.
  if (!(ellipse->ratio > 0.0)) return 0;
  if (circle) {
    circle->cx = 0;
    circle->cy = 0;
    // The radius is the longer half axis, matching the stretch applied to the points: r = 10 and
    // ratio 2 give 20.
    circle->r = ellipse->ratio > 1.0 ? ellipse->arc.r * ellipse->ratio : ellipse->arc.r;
    circle->start = ellipse->arc.start;
    circle->sweep = ellipse->arc.sweep;
  }
  if (points)
    for (int i = 0; i < count; ++i) EllipsePointToCircleFrame(ellipse, &points[i]);
  return 1;
}

void FigHatchMakeSolid(tagFIGHATCH* hatch) {
  hatch->head.lineType = 0;
  hatch->head.lineWidth = 1;
  hatch->pattern = HATCH_SOLID;
  hatch->param1 = 0;
  hatch->param2 = 0;
  hatch->angle = 0;
}

void FigHatchEdgeMirror(tagHATCHEDGE* edge, int bMirrored) {
  if (!bMirrored) return;
  // A reflection reverses the sense of rotation. The else keeps an edge just changed to clockwise
  // from being changed back; other kinds have no sense to reverse.
  if (edge->kind == HATCHEDGE_ARC_CCW) edge->kind = HATCHEDGE_ARC_CW;
  else if (edge->kind == HATCHEDGE_ARC_CW) edge->kind = HATCHEDGE_ARC_CCW;
}

tagFIGCURVE* CurveInitRecord(tagFIGCURVE* curve) {
  FigInitHead(&curve->head);
  curve->control.clear();
  curve->stretchFlags.clear();
  curve->computed.clear();
  return curve;
}

void CurveFreeRecord(tagFIGCURVE* curve) {
  curve->control = {};
  curve->nControl = 0;
  curve->stretchFlags = {};
  CurveFreePoints(curve);
}

void CurveFreePoints(tagFIGCURVE* curve) {
  curve->computed = {};
  curve->nComputed = 0;
}

// Control points and flags are lists held by value, so copying the record has copied them already.
int CurveCopyRecordArrays(tagFIGCURVE*) { return 1; }

int CurveCopyControlPoints(tagFIGCURVE* curve) {
  // A copy made this way carries its control points but no computed ones; until they are computed
  // again, CurveGetLength returns 0.
  curve->nComputed = 0;
  curve->computed = {};
  return 1;
}

double CurveGetLength(const tagFIGCURVE* curve) {
  return PointsLength(curve->nComputed, curve->computed);
}

// ---- Dimensions -----------------------------------------------------------------------

tagFIGDIMCORE* FigInitDim(tagFIGDIMCORE* dim) {
  *dim = tagFIGDIMCORE{};
  return dim;
}

void FigFreeDim(tagFIGDIMCORE* dim) {
  // Empties the strings but leaves the text kind and the text's placement, which FigDimClearText
  // resets as well.
  dim->value.reset();
  dim->prefix.reset();
  dim->suffix.reset();
  FigFreeTextAttr(&dim->text);
}

void FigDimClearText(tagFIGDIMCORE* dim) {
  dim->textKind = DIM_TEXT_NONE;
  dim->value.reset();
  dim->prefix.reset();
  dim->suffix.reset();
  dim->text = tagTEXTATTR{};
}

int FigDimSetStrings(const char* value, const char* prefix, tagFIGDIMCORE* dim,
                     const char* suffix) {
  struct Slot {
    const char* src;
    FigString* dst;
  };
  // Copy first: the sources may be the record's own strings.
  FigString copies[3];
  const Slot slots[3] = {{value, &dim->value}, {prefix, &dim->prefix}, {suffix, &dim->suffix}};
  for (int i = 0; i < 3; ++i) {
    // A null or empty source leaves its copy empty, and storing that copy clears the field.
    // Passing null therefore removes a string; it does not keep the old one.
    if (slots[i].src && *slots[i].src) {
      copies[i] = DupString(slots[i].src);
      if (!copies[i]) {
        // Strings copied before the failure are still stored. If the prefix fails, the value is
        // new while prefix and suffix keep their old contents.
        for (int j = 0; j < i; ++j) *slots[j].dst = std::move(copies[j]);
        return 0;
      }
    }
  }
  for (int i = 0; i < 3; ++i) *slots[i].dst = std::move(copies[i]);
  return 1;
}

int FigDimCopyStrings(tagFIGDIMCORE* dim) {
  // The record's own strings serve as sources, which works because FigDimSetStrings finishes
  // copying before it replaces any of them.
  return FigDimSetStrings(dim->value ? dim->value.c_str() : nullptr,
                          dim->prefix ? dim->prefix.c_str() : nullptr, dim,
                          dim->suffix ? dim->suffix.c_str() : nullptr);
}

int FigDimBuildText(tagFIGDIMCORE* dim) {
  try {
    std::string s;
    if (dim->prefix) s = dim->prefix.view();
    // Prefix "R", value "25" and suffix "mm" give "R25mm", or just "R" when the kind is prefix
    // only.
    if (dim->textKind != DIM_TEXT_PREFIX_ONLY) {
      if (dim->value) s += dim->value.view();
      if (dim->suffix) s += dim->suffix.view();
    }
    // The text is put together in a local string first, so running out of memory while joining the
    // pieces leaves the previous text in place.
    dim->text.text = std::move(s);
    return 1;
  } catch (const std::bad_alloc& e) {
    ReportAndDeleteException(e);
    return 0;
  }
}

void FigDimTransformSide(int end, const tagGEOMATRIX* matrix, tagFIGDIMCORE* dim) {
  // The end is an index into two-element arrays, so other values are ignored.
  if (end != 0 && end != 1) return;
  if (dim->endGiven[end]) {
    GeoMatrixApply(matrix, &dim->endPoint[end]);
    GeoMatrixApplyLine(matrix, &dim->extLine[end]);
  }
  // The arrow has its own flag: it can be moved even when the end point was not given, and the
  // reverse.
  if (dim->arrowSet[end]) GeoMatrixApply(matrix, &dim->arrowPos[end]);
}

void MeasLineToLocal(tagBLINE* line, const tagGEOMATRIX* matrix, const tagBPOINT* origin) {
  GeoPointToLocal(&line->p1, matrix, origin);
  GeoPointToLocal(&line->p2, matrix, origin);
}

void FigDimToLocal(tagFIGDIMCORE* dim, const tagBPOINT* origin, const tagGEOMATRIX* matrix) {
  for (int end = 1; end >= 0; --end) {
    // Both ends are handled independently, and fields whose flag is off keep their values, as in
    // FigDimTransformSide.
    if (dim->endGiven[end]) {
      GeoPointToLocal(&dim->endPoint[end], matrix, origin);
      MeasLineToLocal(&dim->extLine[end], matrix, origin);
    }
    if (dim->arrowSet[end]) GeoPointToLocal(&dim->arrowPos[end], matrix, origin);
  }
  if (dim->value) GeoPointToLocal(&dim->text.pos, matrix, origin);
}

// ---- Groups and parts ------------------------------------------------------------------

tagFIGGROUP* FigInitGroup(tagFIGGROUP* group) {
  group->state = 1;
  group->name.reset();
  group->linkText.reset();
  group->memberKinds = {};
  group->memberIndexes = {};
  return group;
}

tagFIGPART* FigInitPart(tagFIGPART* part) {
  FigInitGroup(part);
  part->sourcePath.reset();
  part->origin = tagBPOINT{0, 0};
  part->angle = 0;
  // The record's own initial values have both scales at 0, so a new part needs this call before
  // its scales mean life size.
  part->xScale = 1.0;
  part->yScale = 1.0;
  part->reserved = -1;
  return part;
}

void FigGroupAddMember(std::int32_t kind, tagFIGGROUP* group, std::int32_t index) {
  // Make room in both lists first so that a failure leaves them parallel.
  group->memberKinds.reserve(group->memberKinds.size() + 1);
  group->memberIndexes.reserve(group->memberIndexes.size() + 1);
  // The order of kind and index differs between this function and the two below. Both are plain
  // integers, so the compiler does not notice a swap.
  group->memberKinds.push_back(kind);
  group->memberIndexes.push_back(index);
}

void FigGroupRemoveMember(std::int32_t index, std::int32_t kind, tagFIGGROUP* group) {
  // With unequal lengths the positions no longer pair up, and erasing by position could remove an
  // unrelated entry.
  if (group->memberKinds.size() != group->memberIndexes.size())
    throw std::invalid_argument("group member lists differ in length");
  // Searches from the end and removes one match, so of two equal members the earlier one stays.
  // The test comes before the decrement, so the unsigned counter never wraps inside the body.
  for (std::size_t i = group->memberKinds.size(); i-- > 0;) {
    if (group->memberKinds[i] == kind && group->memberIndexes[i] == index) {
      group->memberKinds.erase(group->memberKinds.begin() + static_cast<std::ptrdiff_t>(i));
      // Erasing the same position from both lists keeps the later kinds and indexes paired.
      group->memberIndexes.erase(group->memberIndexes.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

int FigGroupHasMember(const tagFIGGROUP* group, std::int32_t index, std::int32_t kind) {
  // Unlike removal, a lookup accepts lists of different length and looks only at the part they
  // share.
  std::size_t n = std::min(group->memberKinds.size(), group->memberIndexes.size());
  for (std::size_t i = n; i-- > 0;)
    if (group->memberKinds[i] == kind && group->memberIndexes[i] == index) return 1;
  return 0;
}

void FigFreeGroup(tagFIGGROUP* group) {
  group->name.reset();
  group->linkText.reset();
  group->memberKinds = {};
  group->memberIndexes = {};
}

void FigFreePart(tagFIGPART* part) {
  FigFreeGroup(part);
  part->sourcePath.reset();
}

// ---- Partial drawings, layer groups -----------------------------------------------------

void FigInitSubfig(tagSUBFIG* subfig) {
  *subfig = tagSUBFIG{};
  // These values differ from the zeroed record: live, mathematical coordinates, shown, on no layer
  // and at scale 1.
  subfig->state = 1;
  subfig->coordMode = 1;
  subfig->shown = 1;
  subfig->layer = -1;
  subfig->scale = 1.0;
}

void FigSubfigSetName(tagSUBFIG* subfig, const std::string& name) {
  std::memset(subfig->name, 0, sizeof subfig->name);
  // At most 256 of the 258 zeroed bytes are filled, so the name stays terminated.
  std::size_t n = cw::MbSafeLength(name, SUBFIG_NAME_MAX);
  std::memcpy(subfig->name, name.data(), n);
}

std::string SubfigDisplayName(int index, const tagSUBFIG* subfig) {
  std::string name(subfig->name, strnlen(subfig->name, sizeof subfig->name));
  // Only entry 0 gets a label when it has no name; any other unnamed entry returns an empty
  // string.
  if (index == 0 && name.empty()) return "[\x97\x70\x8E\x86]";  // [用紙]
  return name;
}

int SubfigImageIndex(const tagSUBFIG* subfig) {
  if (subfig->state < 0) return 4;
  // Shown adds 1 and used adds 2, giving 0 to 3, so 4 is free for a deleted entry.
  return (subfig->shown ? 1 : 0) + (subfig->used ? 2 : 0);
}

void LayerGroupReset(tagLAYERGROUP* group, double scale) {
  group->used = 0;
  group->shown = 1;
  group->editable = 1;
  group->writeLayer = 0;
  group->scale = scale;
  std::memset(group->name, 0, sizeof group->name);
}

void LayerGroupSetName(tagLAYERGROUP* group, const std::string& name) {
  std::memset(group->name, 0, sizeof group->name);
  // At most 16 of the 18 bytes are filled; a longer name is cut before a character that would be
  // split.
  std::size_t n = cw::MbSafeLength(name, LAYERGROUP_NAME_MAX);
  std::memcpy(group->name, name.data(), n);
}

int LayerGroupImageIndex(int base, const tagLAYERGROUP* group) {
  int used = group->used ? 1 : 0;
  // Hidden groups ignore base and give 64 or 65. A shown, used group that is not editable gives
  // base + 48, the same scheme as for modifiable layers.
  if (!group->shown) return 64 + used;
  return base + (group->editable ? 0 : 32) + (used ? 16 : 0);
}
