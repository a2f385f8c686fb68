/*
 * Computes the geometry of dimension and leader figures: arrowheads, line and arc ends, extension
 * lines, text positions and hit tests. An arrowhead's kind, tip, direction and size are stored in
 * the figure first; its outline is then built by scaling, turning and moving a shape of size 1.
 * Code that changes a line or arc therefore has to rebuild the arrowheads afterwards. Where an
 * arrowhead is set, its position counts as the figure's end, since the line may run on past it.
 * Text is carried through a change by reading its placement as a code, offset and distance and
 * then setting it again.
 */
#include "cad/annotation/dim_geometry.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "cad/engine/dim_settings_data.h"
#include "cad/model/record_ops.h"
#include "cad/model/report.h"

namespace tv {

namespace {

// ---- the shape table -------------------------------------------------------------------

struct UnitArc {
  // Centre, radius, start and sweep in degrees, for a head of size 1 with its tip at the origin.
  double cx, cy, r, start, sweep;
};

// Unit shapes have the tip at the origin and the body towards negative x, as for a line running in
// the positive x direction. This one is 7.5 long and 2.5 wide, so size 2 gives 15 by 5.
constexpr ArrowUnitOutline kOpen{3, {{-7.5, -1.25}, {0, 0}, {-7.5, 1.25}}};
// The first point is repeated at the end so that the outline closes as a plain polyline; the
// square does the same.
constexpr ArrowUnitOutline kClosed{4, {{-7.5, -1.25}, {0, 0}, {-7.5, 1.25}, {-7.5, -1.25}}};
constexpr ArrowUnitOutline kSquare{
    5, {{-1.25, -1.25}, {1.25, -1.25}, {1.25, 1.25}, {-1.25, 1.25}, {-1.25, -1.25}}};
constexpr ArrowUnitOutline kOblique{2, {{-1.77, -1.77}, {1.77, 1.77}}};
// The second arc is the first turned by 180 degrees about the tip: the centre changes sign and
// 91.4 becomes 271.4.
constexpr UnitArc kWave[2] = {{1.81, -0.04, 1.81, 91.4, 87.21}, {-1.81, 0.04, 1.81, 271.4, 87.21}};
constexpr double kDotRadius = 1.25;

bool UserShapeMode(const DimSettings& dims) { return dims.LengthAngleMode == 1; }
// Kinds built as a single circle; they have no outline points.
bool IsCircleKind(int kind) { return kind == 1 || kind == 6 || kind == 7; }
bool IsUserKind(int kind) { return kind >= 2 && kind <= 5; }

double Rad(double deg) { return deg / GEO_DEG_PER_RAD; }
double DegPerLength(double r) { return 1.0 / (r * GEO_2PI / 360.0); }

// The point at distance len from a in the direction angle, in degrees counterclockwise from the x
// axis.
tagBPOINT Add(const tagBPOINT& a, double angle, double len) {
  return {a.x + len * std::cos(Rad(angle)), a.y + len * std::sin(Rad(angle))};
}

tagBPOINT Rotate(const tagBPOINT& p, const tagBPOINT& c, double angle) {
  const double s = std::sin(Rad(angle)), co = std::cos(Rad(angle));
  const double dx = p.x - c.x, dy = p.y - c.y;
  return {c.x + dx * co - dy * s, c.y + dx * s + dy * co};
}

// Folds an angle so that differences take the short way round: 270 becomes -90, while 180 stays
// 180.
double Signed180(double a) {
  a = GeoNormalizeAngle(a);
  return a > 180.0 ? a - 360.0 : a;
}

// (-180, 180]
double AngleDiff(double a, double b) { return Signed180(a - b); }

tagBPOINT Centre(const tagBCIRC& arc) { return {arc.cx, arc.cy}; }

tagBPOINT ArcPoint(const tagBCIRC& arc, double angle) { return Add(Centre(arc), angle, arc.r); }

bool ValidEnd(int end) { return end == 0 || end == 1; }

// Reads kind, tip and direction from the record, so DimSetArrowhead must have stored them first.
// The size is the building size that call returned, which can differ from the stored one.
void BuildEnd(tagFIGDIMCORE* d, int end, double lineAngle, double size, const DimSettings& dims) {
  d->outlineCount[end] = static_cast<std::uint8_t>(
      ArrowheadBuildShape(d->arrowKind[end], end, d->arrowPos[end], d->arrowDir[end], lineAngle,
                          size, d->arrowOutline[end], d->arrowCircles[end], dims));
}

// The stored values of one end again; size 0 clears.  Returns whether a
// head is to be built and its building size.
bool RestoreEnd(tagFIGDIMCORE* d, int end, int kind, int direction, double size, double* build,
                const DimSettings& dims) {
  // Only an end whose arrowhead was set is touched. Size 0 removes the head but keeps arrowSet and
  // arrowPos, so the effective end of the dimension stays where the head was.
  if (!ValidEnd(end) || d->arrowSet[end] != 1) return false;
  if (size == 0.0) {
    d->arrowKind[end] = 0;
    d->arrowDir[end] = 0;
    d->arrowSize[end] = 0;
    d->outlineCount[end] = 0;
    return false;
  }
  *build = DimSetArrowhead(d, end, direction, d->arrowPos[end], kind, size, dims);
  // DimSetArrowhead answers -1 when the kind or direction is 0, which means there is nothing to
  // build.
  return *build >= 0;
}

tagBLINE LastSegment(const tagFIGLEADER* l) {
  // The smaller of the stored count and the real vector size is used, so a count larger than the
  // vector cannot lead past its end.
  const int n = std::min<int>(l->vertexCount, static_cast<int>(l->vertices.size()));
  if (n < 2) return {};
  return {l->vertices[n - 2], l->vertices[n - 1]};
}

// To be asked before LastSegment, whose empty result for fewer than two vertices looks like a
// segment of no length.
bool HasLastSegment(const tagFIGLEADER* l) {
  const int n = std::min<int>(l->vertexCount, static_cast<int>(l->vertices.size()));
  return n >= 2;
}

}  // namespace

// ---- arrowhead shapes ---------------------------------------------------------------------

ArrowUnitOutline ArrowUnitShape(int kind, const DimSettings& dims) {
  // In the user shape mode kind 2 takes the open outline and kinds 3 to 5 share the closed one;
  // other kinds keep their fixed shapes.
  if (IsUserKind(kind) && UserShapeMode(dims)) return kind == 2 ? dims.userOpen : dims.userClosed;
  switch (kind) {
    case 2:
      return kOpen;
    case 3:
    case 4:
    case 5:
      return kClosed;
    case 8:
    case 9:
      return kSquare;
    case 10:
      return kOblique;
    default:
      // Circle kinds, the wave and unknown kinds have no outline, so nothing is copied for them.
      return {};
  }
}

// ArrowUnitShape reads the stored outlines, not the work values, so this must run after
// ArrowLength or ArrowAngle changes. The angle is measured from the axis to one side: length 5 and
// angle 30 give x = -4.33 and y = 2.5, an opening of 60 degrees.
void ArrowRebuildUserShape(DimSettings& s) {
  const DimUserValues& v = s.work;
  const double x = -v.ArrowLength * std::cos(Rad(v.ArrowAngle));
  const double y = v.ArrowLength * std::sin(Rad(v.ArrowAngle));
  s.userOpen = {3, {{x, -y}, {0, 0}, {x, y}}};
  s.userClosed = {4, {{x, -y}, {0, 0}, {x, y}, {x, -y}}};
}

// The kind is the index into the factor table; a kind outside it gives 0.
double ArrowDefaultSize(int kind, const DimSettings& dims) {
  if (kind < 0 || kind >= kArrowKinds) return 0;
  return dims.Arrow_Factor[static_cast<std::size_t>(kind)];
}

// The user outlines already hold real lengths, so they are built at 1.0; scaling them by the
// stored size would apply a size twice.
double ArrowBuildSize(int kind, double size, const DimSettings& dims) {
  return IsUserKind(kind) && UserShapeMode(dims) ? 1.0 : size;
}

// The table position is the incoming kind: 3 gives 7, and 12 or a negative number gives 0, no
// arrowhead. Each result from 0 to 11 occurs once.
int ArrowKindFromJw(int jwKind) {
  static constexpr int kMap[12] = {0, 4, 8, 7, 6, 9, 5, 1, 11, 2, 10, 3};
  return jwKind >= 0 && jwKind < 12 ? kMap[jwKind] : 0;
}

// Circle kinds fill circles[0], the wave fills both circles, and the rest fill out. The return
// value counts outline points alone, so 0 does not mean that there is nothing to draw.
int ArrowheadBuildShape(int kind, int end, const tagBPOINT& tip, int direction, double lineAngle,
                        double size, tagBPOINT out[DIM_OUTLINE_MAX], tagBCIRC circles[2],
                        const DimSettings& dims) {
  if (IsCircleKind(kind)) {
    circles[0] = {tip.x, tip.y, kDotRadius * size, 0, 360.0};
    return 0;
  }
  double angle = lineAngle;
  // The wave turns with the line but ignores end and direction: half a turn just swaps its two
  // arcs, so it would look the same.
  if (kind == 11) {
    for (int i = 0; i < 2; ++i) {
      const tagBPOINT c = Rotate({kWave[i].cx * size, kWave[i].cy * size}, {0, 0}, angle);
      circles[i] = {tip.x + c.x, tip.y + c.y, kWave[i].r * size,
                    GeoNormalizeAngle(kWave[i].start + angle), kWave[i].sweep};
    }
    return 0;
  }
  // Unturned, the body lies behind the tip, against the line angle. With an angle running from end
  // 0 to end 1, direction 1 puts the body between the two ends and direction 2 puts it beyond
  // them, so one end of each pair needs half a turn.
  if ((end == 0 && direction == 1) || (end == 1 && direction == 2)) angle -= 180.0;
  const ArrowUnitOutline shape = ArrowUnitShape(kind, dims);
  for (int i = 0; i < shape.count; ++i) {
    // Scaled and turned about the origin first, then moved to the tip; in another order the tip
    // would not stay in place.
    const tagBPOINT p = Rotate({shape.points[i].x * size, shape.points[i].y * size}, {0, 0}, angle);
    out[i] = {tip.x + p.x, tip.y + p.y};
  }
  return shape.count;
}

// ---- storing and rebuilding ------------------------------------------------------------------

double DimSetArrowhead(tagFIGDIMCORE* d, int end, int direction, const tagBPOINT& tip, int kind,
                       double size, const DimSettings& dims) {
  // Stores the values and drops the old outline; building is left to the caller. A result of -1
  // means no head is to be built, otherwise it is the size to build with.
  if (!ValidEnd(end)) return -1.0;
  // Kind and direction are kept zero together, so a test of either one tells whether a head
  // exists.
  if (kind == 0 || direction == 0) kind = direction = 0;
  d->arrowKind[end] = static_cast<std::uint8_t>(kind);
  d->arrowDir[end] = static_cast<std::uint8_t>(direction);
  d->arrowPos[end] = tip;
  // A negative size asks for the default of the kind; the size stored is the resolved one.
  if (size < 0) size = ArrowDefaultSize(kind, dims);
  d->arrowSize[end] = size;
  d->outlineCount[end] = 0;
  if (direction == 0) return -1.0;
  return ArrowBuildSize(kind, size, dims);
}

double DimLineAngle(const tagFIGDIM* d) { return GeoLineAngle(&d->dimLine); }

// The tangent in the direction of growing angle, at right angles to the radius: a tip straight to
// the right of the centre gives 90.
double DimArcTangentAngle(const tagFIGANGDIM* d, const tagBPOINT& tip) {
  const tagBPOINT c = Centre(d->dimArc);
  return GeoNormalizeAngle(GeoAngleTo(&c, &tip) + 90.0);
}

void DimPlaceArrowheadLinear(tagFIGDIM* d, int end, int kind, int direction, const tagBPOINT& tip,
                             const DimSettings& dims) {
  if (!ValidEnd(end)) return;
  d->arrowSet[end] = 1;
  const double size = DimSetArrowhead(d, end, direction, tip, kind, -1.0, dims);
  const double angle = DimLineAngle(d);
  // The stored direction is tested, not the argument, because DimSetArrowhead sets it to 0 when
  // the kind is 0.
  if (d->arrowDir[end] == DIM_ARROW_OUTSIDE) {
    // The line is lengthened past the tip by Extend, while arrowPos stays at the tip. The move
    // runs along the line, so the angle taken before still holds for building the head.
    const tagBPOINT p = Add(tip, end == 0 ? angle + 180.0 : angle, dims.Extend);
    (end == 0 ? d->dimLine.p1 : d->dimLine.p2) = p;
  }
  if (size >= 0) BuildEnd(d, end, angle, size, dims);
}

void DimPlaceArrowheadAngular(tagFIGANGDIM* d, int end, int kind, int direction,
                              const tagBPOINT& tip, const DimSettings& dims) {
  if (!ValidEnd(end)) return;
  d->arrowSet[end] = 1;
  const double size = DimSetArrowhead(d, end, direction, tip, kind, -1.0, dims);
  // Lengthening the arc leaves its centre alone, so the tangent at the tip is unaffected.
  if (d->arrowDir[end] == DIM_ARROW_OUTSIDE) DimExtendArc(d, end, dims.Extend);
  if (size >= 0) BuildEnd(d, end, DimArcTangentAngle(d, tip), size, dims);
}

// Rebuilds the head at its stored position. Unlike placing one, it never lengthens the line, so it
// can be repeated without the line growing.
void DimUpdateArrowheadLinear(tagFIGDIM* d, int end, int kind, int direction, double size,
                              const DimSettings& dims) {
  double build = 0;
  if (RestoreEnd(d, end, kind, direction, size, &build, dims))
    BuildEnd(d, end, DimLineAngle(d), build, dims);
}

void DimUpdateArrowheadAngular(tagFIGANGDIM* d, int end, int kind, int direction, double size,
                               const DimSettings& dims) {
  double build = 0;
  if (RestoreEnd(d, end, kind, direction, size, &build, dims))
    BuildEnd(d, end, DimArcTangentAngle(d, d->arrowPos[end]), build, dims);
}

// Feeds the stored values back in, which renews the outlines after the line, the sizes or the
// settings have changed. An end stored with size 0 loses its kind and direction.
void DimUpdateLinearArrowheads(tagFIGDIM* d, const DimSettings& dims) {
  for (int end = 0; end < 2; ++end)
    DimUpdateArrowheadLinear(d, end, d->arrowKind[end], d->arrowDir[end], d->arrowSize[end], dims);
}

void DimUpdateAngularArrowheads(tagFIGANGDIM* d, const DimSettings& dims) {
  for (int end = 0; end < 2; ++end)
    DimUpdateArrowheadAngular(d, end, d->arrowKind[end], d->arrowDir[end], d->arrowSize[end], dims);
}

// Also clears arrowSet, so the line's own end counts as the effective end again.
void DimClearArrowheadEnd(tagFIGDIMCORE* d, int end) {
  if (!ValidEnd(end)) return;
  d->arrowSet[end] = 0;
  d->arrowKind[end] = 0;
  d->arrowDir[end] = 0;
  d->arrowPos[end] = {};
  d->arrowSize[end] = 0;
  d->outlineCount[end] = 0;
  std::fill(std::begin(d->arrowOutline[end]), std::end(d->arrowOutline[end]), tagBPOINT{});
  d->arrowCircles[end][0] = d->arrowCircles[end][1] = tagBCIRC{};
}

void DimClearFirstArrowhead(tagFIGDIMCORE* d) { DimClearArrowheadEnd(d, 0); }

// Clears the measured point and the extension line; the arrowhead of that end is left alone.
void DimClearEnd(tagFIGDIMCORE* d, int end) {
  if (!ValidEnd(end)) return;
  d->endGiven[end] = 0;
  d->extShown[end] = 0;
  d->endPoint[end] = {};
  d->extLine[end] = {};
}

// Stores the values without building an outline, so one of the update functions has to follow. A
// size below 0.001 is refused, negative ones too: here they do not ask for the default.
void DimSetArrowheadData(int kind, int direction, double size, const tagBPOINT& tip, int end,
                         tagFIGDIMCORE* d) {
  if (!ValidEnd(end) || size < 0.001) return;
  d->arrowDir[end] = static_cast<std::uint8_t>(direction);
  // Direction 0 is stored by itself; kind, position and size keep their former values.
  if (direction == 0) return;
  d->arrowKind[end] = static_cast<std::uint8_t>(kind);
  d->arrowPos[end] = tip;
  d->arrowSize[end] = size;
  d->arrowSet[end] = 1;
}

// ---- effective ends -------------------------------------------------------------------------

void DimEffectiveEnds(const tagFIGDIM* d, tagBPOINT out[2]) {
  out[0] = d->arrowSet[0] == 1 ? d->arrowPos[0] : d->dimLine.p1;
  out[1] = d->arrowSet[1] == 1 ? d->arrowPos[1] : d->dimLine.p2;
}

void DimGetArcEndPoints(const tagFIGANGDIM* d, tagBPOINT out[2]) {
  out[0] = ArcPoint(d->dimArc, d->dimArc.start);
  out[1] = ArcPoint(d->dimArc, d->dimArc.start + d->dimArc.sweep);
}

void DimEffectiveAngularEnds(const tagFIGANGDIM* d, tagBPOINT out[2]) {
  DimGetArcEndPoints(d, out);
  for (int i = 0; i < 2; ++i)
    if (d->arrowSet[i] == 1) out[i] = d->arrowPos[i];
}

// The sweep is folded, so an arc across the zero direction comes out right: ends at 350 and 20
// give 20 - 350 = -330, that is 30.
tagBCIRC DimEffectiveArc(const tagFIGANGDIM* d) {
  tagBPOINT e[2];
  DimEffectiveAngularEnds(d, e);
  const tagBPOINT c = Centre(d->dimArc);
  tagBCIRC arc = d->dimArc;
  arc.start = GeoNormalizeAngle(GeoAngleTo(&c, &e[0]));
  arc.sweep = GeoNormalizeAngle(GeoAngleTo(&c, &e[1]) - arc.start);
  return arc;
}

// ---- text placement ----------------------------------------------------------------------------

bool DimLineReadable(double angle) {
  // The small push keeps an angle just short of a whole degree from being cut down to the one
  // below. Since fractions are dropped, 90.5 still counts as readable, while 91 and -90 do not.
  const double pushed = angle + (angle < 0 ? -0.001 : 0.001);
  const double t = std::trunc(pushed);
  return t >= -89.0 && t <= 90.0;
}

// Reads the placement in the form DimSetTextPlacement takes: a code, the offset along the line
// from the nearer effective end and the distance from the line. The distance has no sign; the
// setter finds the side from the text position.
int DimGetTextPlacement(const tagFIGDIM* d, double* offset, double* distance) {
  const tagBLINE& line = d->dimLine;
  tagBPOINT e[2];
  DimEffectiveEnds(d, e);
  // A line without length has no direction, so the distance to its first point is used and that
  // point serves as the foot.
  double dist = GeoLineIsDegenerate(&line) ? GeoDistance(&d->text.pos, &line.p1)
                                           : GeoDistanceToLine(&d->text.pos, &line);
  if (dist < 0.001) dist = 0;
  tagBPOINT foot = line.p1;
  if (!GeoLineIsDegenerate(&line)) GeoPerpendicularFoot(&d->text.pos, &line, &foot);
  if (distance) *distance = dist;
  if (d->text.hAlign == kAlignCentre) {
    tagBPOINT mid;
    GeoMidpoint(&e[0], &e[1], &mid);
    if (offset) *offset = 0;
    // Centred text counts as placed at the centre only if its foot is within 0.001 of the
    // midpoint; elsewhere it is free.
    return GeoDistance(&foot, &mid) <= 0.001 ? kDimPlaceCentre : kDimPlaceFree;
  }
  // Inside or beyond is decided by the alignment, not by where the foot lies, and matches what the
  // setter assigns: on a readable line, left-aligned text is inside at end 0 and beyond at end 1.
  const int readableValue = DimLineReadable(DimLineAngle(d)) ? kAlignLeft : kAlignRight;
  const bool same = d->text.hAlign == readableValue;
  const double d0 = GeoDistance(&foot, &e[0]), d1 = GeoDistance(&foot, &e[1]);
  if (offset) *offset = d0 <= d1 ? d0 : d1;
  // At equal distances the first end wins.
  if (d0 <= d1) return same ? kDimPlaceInside0 : kDimPlaceBeyond0;
  return same ? kDimPlaceBeyond1 : kDimPlaceInside1;
}

// For a line from (0,0) to (100,0) with the text above it, the code for inside end 0, offset 10
// and distance 2 give the position (10,2), aligned left.
void DimSetTextPlacement(tagFIGDIM* d, int code, bool flip, double offset, double distance) {
  const tagBLINE& line = d->dimLine;
  tagBPOINT e[2];
  DimEffectiveEnds(d, e);
  const double angle = DimLineAngle(d);
  const bool readable = DimLineReadable(angle);
  const std::uint8_t near = readable ? kAlignRight : kAlignLeft;  // beside an end, reading away
  const std::uint8_t far = readable ? kAlignLeft : kAlignRight;
  tagBPOINT base{};
  std::uint8_t h = kAlignCentre;
  switch (code) {
    case kDimPlaceBeyond0:
      base = Add(e[0], angle + 180.0, offset);
      h = near;
      break;
    case kDimPlaceInside0:
      base = Add(e[0], angle, offset);
      h = far;
      break;
    case kDimPlaceCentre:
      GeoMidpoint(&e[0], &e[1], &base);
      break;
    case kDimPlaceInside1:
      base = Add(e[1], angle + 180.0, offset);
      h = near;
      break;
    case kDimPlaceBeyond1:
      base = Add(e[1], angle, offset);
      h = far;
      break;
    default:
      // A free text keeps its foot on the line and ignores the offset; only its distance changes,
      // and it becomes centred.
      base = line.p1;
      if (!GeoLineIsDegenerate(&line)) GeoPerpendicularFoot(&d->text.pos, &line, &base);
      break;
  }
  // The side comes from the old position, so this must be read before text.pos is overwritten.
  const bool right = GeoIsRightOfLine(&d->text.pos, &line) != 0;
  tagBPOINT pos = Add(base, right ? angle - 90.0 : angle + 90.0, distance);
  // A flip mirrors the text to the other side and swaps top and bottom, so it still grows away
  // from the line. Text aligned to the middle is not flipped.
  if (flip && d->text.vAlign != kAlignMiddle) {
    pos = Add(base, right ? angle + 90.0 : angle - 90.0, distance);
    d->text.vAlign = d->text.vAlign == kAlignTop ? kAlignBottom : kAlignTop;
  }
  d->text.pos = pos;
  d->text.hAlign = h;
}

// The distance is signed here, unlike for a straight line: positive outside the arc, negative
// inside. The offset is a length along the arc, not an angle.
int DimGetAngularTextPlacement(const tagFIGANGDIM* d, double* offset, double* distance) {
  const tagBPOINT c = Centre(d->dimArc);
  const double r = d->dimArc.r;
  double dist = GeoDistance(&d->text.pos, &c) - r;
  if (std::fabs(dist) < 0.001) dist = 0;
  if (distance) *distance = dist;
  if (offset) *offset = 0;
  const double a = GeoAngleTo(&c, &d->text.pos);
  const tagBCIRC arc = DimEffectiveArc(d);
  if (d->text.hAlign == kAlignCentre) {
    const tagBPOINT base = ArcPoint(d->dimArc, a);
    const tagBPOINT mid = ArcPoint(d->dimArc, arc.start + arc.sweep / 2.0);
    return GeoDistance(&base, &mid) <= 0.001 ? kDimPlaceCentre : kDimPlaceFree;
  }
  const double a0 = arc.start, a1 = arc.start + arc.sweep;
  // Differences go the short way round, so 350 and 10 are 20 degrees apart, not 340.
  const double d0 = std::fabs(AngleDiff(a, a0)), d1 = std::fabs(AngleDiff(a, a1));
  const int end = d0 <= d1 ? 0 : 1;
  // The side of the circle is that of the base (as when placing).
  const double baseAngle = Signed180(a);
  // On the right half of the circle, left alignment means beyond end 0 or inside end 1; on the
  // left half it is the other way round. The setter uses the same rule.
  const int value = baseAngle > -90.0 && baseAngle <= 90.0 ? kAlignLeft : kAlignRight;
  double len = (end == 0 ? d0 : d1) / DegPerLength(r);
  if (len < 0.001) len = 0;
  if (offset) *offset = len;
  const bool same = d->text.hAlign == value;
  if (end == 0) return same ? kDimPlaceBeyond0 : kDimPlaceInside0;
  return same ? kDimPlaceInside1 : kDimPlaceBeyond1;
}

void DimSetAngularTextPlacement(tagFIGANGDIM* d, int code, bool flip, double offset,
                                double distance) {
  const tagBPOINT c = Centre(d->dimArc);
  const tagBCIRC arc = DimEffectiveArc(d);
  // The offset is a length, turned into degrees at the arc's radius; with no radius it counts as
  // zero.
  const double deg = d->dimArc.r > 0 ? offset * DegPerLength(d->dimArc.r) : 0.0;
  double a = 0;
  std::uint8_t h = kAlignCentre;
  switch (code) {
    case kDimPlaceBeyond0:
      a = arc.start - deg;
      break;
    case kDimPlaceInside0:
      a = arc.start + deg;
      break;
    case kDimPlaceCentre:
      a = arc.start + arc.sweep / 2.0;
      break;
    case kDimPlaceInside1:
      a = arc.start + arc.sweep - deg;
      break;
    case kDimPlaceBeyond1:
      a = arc.start + arc.sweep + deg;
      break;
    default:
      a = GeoAngleTo(&c, &d->text.pos);
      break;
  }
  a = Signed180(a);
  // The top of the circle, 90, belongs to the right half and the bottom, -90, to the left.
  const bool rightHalf = a > -90.0 && a <= 90.0;
  if (code == kDimPlaceBeyond0 || code == kDimPlaceInside1)
    h = rightHalf ? kAlignLeft : kAlignRight;
  else if (code == kDimPlaceInside0 || code == kDimPlaceBeyond1)
    h = rightHalf ? kAlignRight : kAlignLeft;
  // Changing the sign of the distance carries the text across the arc. The swap of top and bottom
  // matters just at distance 0, because any other distance sets the vertical alignment again
  // below.
  if (flip) {
    if (d->text.vAlign == kAlignTop) d->text.vAlign = kAlignBottom;
    else if (d->text.vAlign == kAlignBottom) d->text.vAlign = kAlignTop;
    distance = -distance;
  }
  d->text.pos = Add(c, a, d->dimArc.r + distance);
  // The body is made to grow away from the arc: outside on the upper half the text stands on its
  // bottom edge, on the lower half it hangs from its top edge. Distance 0 keeps the alignment it
  // had.
  if (distance > 0) d->text.vAlign = a >= 0 ? kAlignBottom : kAlignTop;
  else if (distance < 0) d->text.vAlign = a >= 0 ? kAlignTop : kAlignBottom;
  d->text.hAlign = h;
  // The text runs along the tangent, with half a turn added where it would be upside down: at the
  // top, 90 gives 0, and at 180 the tangent 90 becomes 270.
  double t = GeoNormalizeAngle(a - 90.0);
  if (t >= 90.0 && t < 270.0) t = GeoNormalizeAngle(t + 180.0);
  d->text.angle = t;
}

void DimScaleAnnotation(tagFIGDIM* d, double sizeFactor, double textFactor,
                        const DimSettings& dims) {
  // A factor of 0 means that part is left alone, not shrunk to nothing.
  if (sizeFactor != 0) {
    d->arrowSize[0] *= sizeFactor;
    d->arrowSize[1] *= sizeFactor;
    DimUpdateLinearArrowheads(d, dims);
  }
  if (textFactor != 0) {
    double offset = 0, distance = 0;
    // Offset and distance are scaled from the same end and the text keeps its code: with factor 2,
    // an offset of 10 and a distance of 2 become 20 and 4.
    const int code = DimGetTextPlacement(d, &offset, &distance);
    DimSetTextPlacement(d, code, false, offset * textFactor, distance * textFactor);
  }
}

void DimScaleAngularAnnotation(tagFIGANGDIM* d, double sizeFactor, double textFactor,
                               const DimSettings& dims) {
  // Works as for linear dimensions, with the offset measured along the arc and the sign of the
  // distance kept.
  if (sizeFactor != 0) {
    d->arrowSize[0] *= sizeFactor;
    d->arrowSize[1] *= sizeFactor;
    DimUpdateAngularArrowheads(d, dims);
  }
  if (textFactor != 0) {
    double offset = 0, distance = 0;
    const int code = DimGetAngularTextPlacement(d, &offset, &distance);
    DimSetAngularTextPlacement(d, code, false, offset * textFactor, distance * textFactor);
  }
}

// ---- end points -----------------------------------------------------------------------------------

void DimPlaceEndPoints(tagFIGDIMCORE* d) {
  for (int i = 0; i < 2; ++i) {
    if (!d->endGiven[i]) continue;
    const tagBLINE& ext = d->extLine[i];
    if (GeoLineIsDegenerate(&ext)) continue;
    // Ten units beyond p1, on the side away from p2: p1 at (0,5) and p2 at (0,20) give (0,-5).
    d->endPoint[i] = Add(ext.p1, GeoAngleTo(&ext.p2, &ext.p1), 10.0);
  }
}

void DimFixEndPoints(tagFIGDIMCORE* d, double tol) {
  for (int i = 0; i < 2; ++i) {
    if (!d->endGiven[i]) continue;
    const tagBLINE& ext = d->extLine[i];
    const tagBLINE toEnd{d->endPoint[i], ext.p2};
    if (GeoLineIsDegenerate(&ext) || GeoLineIsDegenerate(&toEnd)) continue;
    double s1 = 0, c1 = 0, s2 = 0, c2 = 0;
    GeoLineDirection(&ext, &s1, &c1);
    GeoLineDirection(&toEnd, &s2, &c2);
    // Sine and cosine are both compared, so opposite directions do not match. One matching end is
    // enough to place both, hence the return.
    if (std::fabs(s1 - s2) <= tol && std::fabs(c1 - c2) <= tol) {
      DimPlaceEndPoints(d);
      return;
    }
  }
}

// Puts the line's end at the effective end plus the overshoot, whatever its length was before;
// below 0.001 it stops exactly there.
void DimSetLineEndFromArrow(tagFIGDIM* d, int end, double overshoot) {
  if (!ValidEnd(end)) return;
  tagBPOINT e[2];
  DimEffectiveEnds(d, e);
  const double angle = DimLineAngle(d);
  tagBPOINT p = e[end];
  if (overshoot >= 0.001) p = Add(p, end == 0 ? angle + 180.0 : angle, overshoot);
  (end == 0 ? d->dimLine.p1 : d->dimLine.p2) = p;
}

void DimSetEndsToArcCentre(tagFIGANGDIM* d) {
  for (int i = 0; i < 2; ++i)
    if (d->endGiven[i]) d->endPoint[i] = Centre(d->dimArc);
}

// 0 when no extension line is shown, 1 when its p1 lies on the same side of the dimension line as
// the measured point, 2 when it does not.
int DimExtLineSide(int end, const tagFIGDIM* d) {
  if (!ValidEnd(end) || !d->extShown[end]) return 0;
  const int a = GeoSideOfLine(&d->extLine[end].p1, &d->dimLine);
  const int b = GeoSideOfLine(&d->endPoint[end], &d->dimLine);
  return a == b ? 1 : 2;
}

int DimExtLineSideAngular(int end, const tagFIGANGDIM* d) {
  if (!ValidEnd(end) || !d->extShown[end]) return 0;
  const tagBPOINT c = Centre(d->dimArc);
  const double dist = GeoDistance(&d->extLine[end].p1, &c);
  // 1 when the extension line starts at the centre or within the arc's radius, 2 when it starts on
  // or outside it.
  return dist <= 0.001 || dist < d->dimArc.r ? 1 : 2;
}

int DimExtLineSideOfLine(int end, const tagFIGDIM* d) {
  if (!ValidEnd(end)) return 0;
  return GeoIsRightOfLine(&d->extLine[end].p1, &d->dimLine) ? 1 : 0;
}

// ---- transforms of one end -------------------------------------------------------------------------

double DimMoveLineEnd(tagFIGDIM* d, const DimPointXform& xf, int part, const DimSettings& dims) {
  // Part 1 moves the first end of the line and part 2 the second; any other value changes nothing.
  if (part != 1 && part != 2) return DimLineAngle(d);
  const int moved = part == 1 ? 0 : 1;
  const double before = DimLineAngle(d);
  // The move is tried on a copy, because the old line is still needed for the effective ends that
  // serve as pivots below.
  tagBLINE line = d->dimLine;
  xf(part == 1 ? &line.p1 : &line.p2);
  // The signed turn of the line: with (0,0) fixed and (100,0) moved to (100,100) it is 45. A line
  // shrunk to a point has no angle and turns nothing.
  const double turn = GeoLineIsDegenerate(&line) ? 0.0 : AngleDiff(GeoLineAngle(&line), before);
  tagBPOINT e[2];
  DimEffectiveEnds(d, e);
  // The extension lines keep their angle to the dimension line.
  for (int i = 0; i < 2; ++i) {
    if (!d->endGiven[i]) continue;
    d->endPoint[i] = Rotate(d->endPoint[i], e[i], turn);
    d->extLine[i].p1 = Rotate(d->extLine[i].p1, e[i], turn);
    d->extLine[i].p2 = Rotate(d->extLine[i].p2, e[i], turn);
  }
  // The moved end is first turned about its old position like the other one, then taken along by
  // the transform itself.
  if (d->endGiven[moved]) {
    xf(&d->endPoint[moved]);
    xf(&d->extLine[moved].p1);
    xf(&d->extLine[moved].p2);
  }
  if (d->arrowSet[moved]) xf(&d->arrowPos[moved]);
  // The text turns about the effective end that stays put.
  if (d->textKind != DIM_TEXT_NONE) d->text.pos = Rotate(d->text.pos, e[1 - moved], turn);
  d->dimLine = line;
  // Has to follow the assignment of the new line, since the outlines are built from its angle.
  DimUpdateLinearArrowheads(d, dims);
  return DimLineAngle(d);
}

double DimMoveLineEnd(tagFIGDIM* d, const tagGEOMATRIX* m, int part, const DimSettings& dims) {
  return DimMoveLineEnd(
      d, [m](tagBPOINT* p) { GeoMatrixApply(m, p); }, part, dims);
}

void DimTransformEnd(const tagGEOMATRIX* m, tagFIGDIM* d, int end) {
  if (!ValidEnd(end)) return;
  GeoMatrixApply(m, end == 0 ? &d->dimLine.p1 : &d->dimLine.p2);
  FigDimTransformSide(end, m, d);
}

// ---- arcs ------------------------------------------------------------------------------------------

void DimExtendArc(tagFIGANGDIM* d, int end, double length) {
  // Very short lengths and an arc without a radius are ignored; the latter would divide by zero.
  if (length < 0.001 || d->dimArc.r <= 0 || !ValidEnd(end)) return;
  const double deg = length * DegPerLength(d->dimArc.r);
  // Growing at end 0 also moves the start back, so the other end stays fixed: 5 degrees turn start
  // 30, sweep 60 into 25 and 65. The start can drop below zero, which DimNormalizeArc folds back.
  d->dimArc.sweep += deg;
  if (end == 0) d->dimArc.start -= deg;
}

// The length by which the arc runs on past the head. A head at the arc's end or outside it gives
// 0, never a negative length.
double DimGetArcOvershoot(const tagFIGANGDIM* d, int end) {
  if (!ValidEnd(end) || d->dimArc.r <= 0) return 0;
  tagBPOINT e[2];
  DimEffectiveAngularEnds(d, e);
  const tagBPOINT c = Centre(d->dimArc);
  const double a = GeoAngleTo(&c, &e[end]);
  const double diff =
      end == 0 ? AngleDiff(a, d->dimArc.start) : AngleDiff(d->dimArc.start + d->dimArc.sweep, a);
  const double len = diff / DegPerLength(d->dimArc.r);
  return len < 0.001 ? 0.0 : len;
}

void DimFitArcToArrowheads(tagFIGANGDIM* d) {
  const tagBPOINT c = Centre(d->dimArc);
  // Both angles are taken before the arc is changed, because the second depends on the old start.
  // Ends without a head keep their angle, and any overshoot past a head is dropped.
  double a0 = d->dimArc.start, a1 = d->dimArc.start + d->dimArc.sweep;
  if (d->arrowSet[0]) a0 = GeoAngleTo(&c, &d->arrowPos[0]);
  if (d->arrowSet[1]) a1 = GeoAngleTo(&c, &d->arrowPos[1]);
  d->dimArc.start = GeoNormalizeAngle(a0);
  d->dimArc.sweep = GeoNormalizeAngle(a1 - a0);
}

void DimNormalizeArc(tagFIGANGDIM* d) {
  d->dimArc.start = GeoNormalizeAngle(d->dimArc.start);
  if (d->dimArc.sweep > 360.0) d->dimArc.sweep = 360.0;
}

// Everything measured against the old arc, that is the text placement, overshoots and extension
// line gaps, is read before the new arc is stored and applied again afterwards.
void DimSetArcGeometry(tagFIGANGDIM* d, const tagBCIRC& arc, const DimSettings& dims) {
  double offset = 0, distance = 0;
  const int code = DimGetAngularTextPlacement(d, &offset, &distance);
  const double over[2] = {DimGetArcOvershoot(d, 0), DimGetArcOvershoot(d, 1)};
  tagBPOINT e[2];
  DimEffectiveAngularEnds(d, e);
  const tagBPOINT oldCentre = Centre(d->dimArc);
  double gap1[2], gap2[2];
  bool outside[2];
  for (int i = 0; i < 2; ++i) {
    gap1[i] = GeoDistance(&e[i], &d->extLine[i].p1);
    gap2[i] = GeoDistance(&e[i], &d->extLine[i].p2);
    outside[i] = GeoDistance(&oldCentre, &d->extLine[i].p1) > d->dimArc.r;
  }
  d->dimArc = arc;
  tagBPOINT ends[2];
  // The heads go to the ends of the arc as given, so this comes before the arc is lengthened by
  // the overshoots.
  DimGetArcEndPoints(d, ends);
  for (int i = 0; i < 2; ++i)
    if (d->arrowSet[i]) d->arrowPos[i] = ends[i];
  for (int i = 0; i < 2; ++i) DimExtendArc(d, i, over[i]);
  DimUpdateAngularArrowheads(d, dims);
  DimEffectiveAngularEnds(d, e);
  const tagBPOINT c = Centre(d->dimArc);
  for (int i = 0; i < 2; ++i) {
    if (!d->endGiven[i] && !d->extShown[i]) continue;
    // Both ends of the extension line lie on the arrow tip, so it has no length and is hidden.
    if (gap1[i] < 0.001 && gap2[i] < 0.001) {
      d->extShown[i] = 0;
      continue;
    }
    // The extension line is laid along the new radius with its old gaps. With p1 at 30 and p2 at
    // 52 on a radius of 50, the gaps are 20 and 2; radius 80 gives 60 and 82. If p1 lay outside
    // the arc, the direction is reversed.
    double ray = GeoAngleTo(&c, &e[i]);
    if (outside[i]) ray += 180.0;
    d->extLine[i].p1 = Add(e[i], ray + 180.0, gap1[i]);
    d->extLine[i].p2 = Add(e[i], ray, gap2[i]);
  }
  DimNormalizeArc(d);
  // Comes last because the text position depends on the new radius and the new effective ends.
  DimSetAngularTextPlacement(d, code, false, offset, distance);
}

// ---- hit tests ---------------------------------------------------------------------------------------

std::optional<tagBLINE> DimHitTestLines(const tagBPOINT& p, double tol, const tagFIGDIM* d) {
  // The dimension line wins over the extension lines, and the second extension line over the
  // first.
  if (GeoPointOnLineTol(&p, &d->dimLine, tol)) return d->dimLine;
  for (int i = 1; i >= 0; --i)
    if (d->extShown[i] && GeoPointOnLineTol(&p, &d->extLine[i], tol)) return d->extLine[i];
  return std::nullopt;
}

// Gives the index of the extension line hit, or -1, so a result of 0 is a hit on the first one.
int DimHitExtLine(const tagBPOINT& p, double tol, const tagFIGDIMCORE* d, tagBLINE* out) {
  for (int i = 1; i >= 0; --i) {
    if (d->extShown[i] && GeoPointOnLineTol(&p, &d->extLine[i], tol)) {
      if (out) *out = d->extLine[i];
      return i;
    }
  }
  return -1;
}

// An empty hit function counts as no hit.
int DimHitExtLines(const tagFIGDIMCORE* d, const std::function<bool(const tagBLINE&)>& hit) {
  for (int i = 1; i >= 0; --i)
    if (d->extShown[i] && hit && hit(d->extLine[i])) return 1;
  return 0;
}

int LeaderHitVertex(const tagFIGLEADER* l, const tagBPOINT& p, double tol, tagBPOINT* out) {
  const int n = std::min<int>(l->vertexCount, static_cast<int>(l->vertices.size()));
  for (int i = 0; i < n; ++i) {
    const tagBPOINT& v = l->vertices[static_cast<std::size_t>(i)];
    // The tolerance is a square around the vertex, not a circle, and the first vertex that fits is
    // taken.
    if (std::fabs(v.x - p.x) <= tol && std::fabs(v.y - p.y) <= tol) {
      if (out) *out = v;
      return 1;
    }
  }
  return 0;
}

// ---- leaders -------------------------------------------------------------------------------------------

void LeaderInit(tagFIGLEADER* l) {
  FigInitHead(&l->head);
  FigInitTextAttr(&l->text);
  l->vertexCount = 0;
  l->vertices.clear();
  l->vertexMarks.clear();
  l->arrowKind = 0;
  l->hasText = 0;
  l->arrowSize = 0;
  l->outlineCount = 0;
  l->reserved = 0;
}

void LeaderFree(tagFIGLEADER* l) {
  LeaderFreeVertices(l);
  l->text.text = {};
}

// The vertexCount stays as it was; the functions here that read vertices limit it by the vector's
// size.
void LeaderFreeVertices(tagFIGLEADER* l) {
  l->vertices.clear();
  l->vertices.shrink_to_fit();
}

void LeaderFreeVertexMarks(tagFIGLEADER* l) {
  l->vertexMarks.clear();
  l->vertexMarks.shrink_to_fit();
}

// Resets all the text attributes, whereas LeaderFree drops just the string.
void LeaderClearText(tagFIGLEADER* l) {
  l->hasText = 0;
  l->text = tagTEXTATTR{};
}

void LeaderSetArrowhead(tagFIGLEADER* l, int kind, double size, const DimSettings& dims) {
  // A negative size asks for the default, and a size under 0.001 removes the head altogether, kind
  // included.
  if (size < 0) size = ArrowDefaultSize(kind, dims);
  if (size < 0.001) size = 0;
  if (size == 0) kind = 0;
  l->arrowKind = static_cast<std::uint8_t>(kind);
  l->arrowSize = size;
  l->outlineCount = 0;
  if (kind == 0) return;
  const int n = std::min<int>(l->vertexCount, static_cast<int>(l->vertices.size()));
  // With no vertex there is no tip; kind and size stay stored, so a later update can build the
  // head.
  if (n < 1) return;
  // End 0 with direction 1 puts the tip on the first vertex and the body along the first segment.
  // A single vertex gives no direction, so 0 is used.
  double angle = 0;
  if (n >= 2) angle = GeoAngleTo(&l->vertices[0], &l->vertices[1]);
  l->outlineCount = static_cast<std::uint8_t>(
      ArrowheadBuildShape(kind, 0, l->vertices[0], 1, angle, ArrowBuildSize(kind, size, dims),
                          l->arrowOutline, l->arrowCircles, dims));
}

void LeaderUpdateArrowhead(tagFIGLEADER* l, const DimSettings& dims) {
  LeaderSetArrowhead(l, l->arrowKind, l->arrowSize, dims);
}

int LeaderCopyVertices(tagFIGLEADER* l) {
  try {
    const std::size_t n = l->vertexCount > 0 ? static_cast<std::size_t>(l->vertexCount) : 0;
    // The new vector has exactly vertexCount points, and missing ones stay zero. It is swapped in
    // only when complete, so running out of memory leaves the old vertices in place.
    std::vector<tagBPOINT> own(n);
    std::copy_n(l->vertices.begin(), std::min(n, l->vertices.size()), own.begin());
    l->vertices.swap(own);
  } catch (const std::bad_alloc& e) {
    ReportAndDeleteException(e);
    return 0;
  }
  return 1;
}

// 0 for text on the left of the last segment, seen from its first point to its second, 1 for the
// right, and -1 when there is no clear side.
int LeaderTextSide(const tagFIGLEADER* l, const DimSettings& dims) {
  if (!l->hasText || !HasLastSegment(l)) return -1;
  const tagBLINE seg = LastSegment(l);
  if (GeoLineIsDegenerate(&seg) || l->text.vAlign == kAlignMiddle) return -1;
  // The text touches the segment when its anchor edge lies within the
  // value gap of it.
  if (GeoDistanceToLine(&l->text.pos, &seg) > dims.work.Gap + 0.01) return -1;
  const double segAngle = GeoLineAngle(&seg);
  // True when the text's upward direction leans to the left of the segment. For a segment at 180
  // with level text it is false, so text standing on its bottom edge there is on the right.
  const bool upLeft = std::cos(Rad(l->text.angle + 90.0 - (segAngle + 90.0))) > 0;
  const bool bodyUp = l->text.vAlign == kAlignBottom;
  return upLeft == bodyUp ? 0 : 1;
}

void LeaderPlaceTextOnSide(tagFIGLEADER* l, int side, const DimSettings& dims) {
  if ((side != 0 && side != 1) || !l->hasText || !HasLastSegment(l)) return;
  const tagBLINE seg = LastSegment(l);
  if (GeoLineIsDegenerate(&seg)) return;
  const double segAngle = GeoLineAngle(&seg);
  tagBPOINT foot;
  GeoPerpendicularFoot(&l->text.pos, &seg, &foot);
  // Limited to the value gap, so LeaderTextSide will recognise the text as touching the segment
  // afterwards.
  const double dist = std::min(GeoDistanceToLine(&l->text.pos, &seg), dims.work.Gap);
  l->text.pos = Add(foot, side == 0 ? segAngle + 90.0 : segAngle - 90.0, dist);
  const bool upLeft = std::cos(Rad(l->text.angle - segAngle)) > 0;
  // The alignment is chosen so that the body grows away from the segment; text aligned to the
  // middle gets top or bottom here.
  const bool wantBodyUp = (side == 0) == upLeft;
  l->text.vAlign = wantBodyUp ? kAlignBottom : kAlignTop;
}

// ---- text formats --------------------------------------------------------------------------------------

void DimRenumberTextFormat(tagFIGDIMCORE* d, int oldFormat, int newFormat) {
  // Each call applies one change of number. Calls made in a row can chain: 1 to 2 followed by 2 to
  // 3 turns a 1 into a 3.
  if (d->text.format == oldFormat) d->text.format = static_cast<std::uint8_t>(newFormat);
}

void LeaderRenumberTextFormat(tagFIGLEADER* l, int oldFormat, int newFormat) {
  if (l->text.format == oldFormat) l->text.format = static_cast<std::uint8_t>(newFormat);
}

}  // namespace tv
