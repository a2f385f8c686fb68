// Elementary geometry: angles, distances, point and line tests, boxes and
// point arithmetic.

#include "common/geometry/geo.h"

#include <cfloat>
#include <cmath>
#include <utility>

// ---- Angles ---------------------------------------------------------------

double GeoAtan2Deg(double dy, double dx) {
  // Adding 0.0 turns a negative zero into +0 so that a direction along the
  // negative x axis comes out as +180, not -180.
  return std::atan2(dy + 0.0, dx + 0.0) * GEO_DEG_PER_RAD;
}

// fmod keeps the sign of a, so the result lies between -360 and 360: 725 gives 5 and -450 gives
// -90.
double GeoReduceAngle(double a) {
  // Rounding noise around zero becomes exactly 0; otherwise GeoNormalizeAngle would turn a tiny
  // negative angle into almost 360.
  if (std::fabs(a) < GEO_TOL) return 0.0;
  double r = std::fmod(a, 360.0);
  if (std::fabs(r - 360.0) < GEO_TOL) return 0.0;
  return r;
}

// One added turn is enough because the reduced angle is above -360: -450 reduces to -90 and
// becomes 270.
double GeoNormalizeAngle(double a) {
  double r = GeoReduceAngle(a);
  if (r < 0.0) r += 360.0;
  return r;
}

// The direction runs from p1 to p2, so swapping the ends turns it by 180 degrees. A line with
// identical ends gives 0.
double GeoLineAngle(const tagBLINE* line) {
  return GeoAtan2Deg(line->p2.y - line->p1.y, line->p2.x - line->p1.x);
}

double GeoLineAngle360(const tagBLINE* line) { return GeoNormalizeAngle(GeoLineAngle(line)); }

// Dropping the signs of both differences folds the direction into 0 to 90: a line from (0,0) to
// (-3,3) gives 45, not 135.
double GeoLineAbsAngle(const tagBLINE* line) {
  return GeoAtan2Deg(std::fabs(line->p2.y - line->p1.y), std::fabs(line->p2.x - line->p1.x));
}

double GeoAngleTo(const tagBPOINT* a, const tagBPOINT* b) {
  return GeoAtan2Deg(b->y - a->y, b->x - a->x);
}

double GeoAngleTo360(const tagBPOINT* a, const tagBPOINT* b) {
  return GeoNormalizeAngle(GeoAngleTo(a, b));
}

// Only the centre of the arc counts here; pt may lie at any distance from it.
double GeoArcAngleOfPoint(const tagBCIRC* arc, const tagBPOINT* pt) {
  return GeoAtan2Deg(pt->y - arc->cy, pt->x - arc->cx);
}

double GeoArcAngleOfPoint360(const tagBCIRC* arc, const tagBPOINT* pt) {
  return GeoNormalizeAngle(GeoArcAngleOfPoint(arc, pt));
}

// The difference is not folded into one turn: directions of 170 and -170 give 340, not -20.
double GeoAngleBetween(const tagBPOINT* a, const tagBPOINT* centre, const tagBPOINT* b) {
  return GeoAngleTo(centre, a) - GeoAngleTo(centre, b);
}

// The smaller angle between two directions, for inputs at most one turn apart: 350 and 10 differ
// by 340, which folds to 20.
static double FoldedAngleDiff(double x, double y) {
  double d = std::fabs(x - y);
  if (d > 180.0) d = 360.0 - d;
  return d;
}

// Returns 1 when c is strictly closer to a than b is; a tie gives 0.
int GeoAngleCloserTo(double a, double b, double c) {
  return FoldedAngleDiff(a, c) < FoldedAngleDiff(a, b) ? 1 : 0;
}

// A range through zero is unrolled by one turn: for 350 to 10 the end becomes 370, and an angle of
// 5 becomes 365, which is inside. Both limits belong to the range, without tolerance. Since only
// one turn is added, the angles must come from the same turn.
int GeoAngleInRange(double a, double a1, double a2) {
  if (a < a1) a += 360.0;
  if (a2 < a1) a2 += 360.0;
  return (a >= a1 && a <= a2) ? 1 : 0;
}

// Orders the angles counterclockwise from angles[0], which stays first, drops repeats in place and
// returns how many remain. {350, 10, 355, 10} becomes {350, 355, 10} with result 3; entries past
// that count are leftovers.
int GeoSortAngles(int count, double* angles) {
  if (count <= 1) return count < 0 ? 0 : count;
  const double base = angles[0];
  // Angles below the base rank one turn later, but only for comparison; the stored values do not
  // change.
  auto key = [base](double v) { return v < base ? v + 360.0 : v; };
  for (int i = 1; i < count - 1; ++i) {
    int best = i;
    for (int j = i + 1; j < count; ++j)
      if (key(angles[j]) < key(angles[best])) best = j;
    if (best != i) std::swap(angles[i], angles[best]);
  }
  // Sorting has put equal angles side by side, so comparing with the last kept one finds them. The
  // write index never passes the read index, so no unread value is overwritten.
  int kept = 1;
  for (int i = 1; i < count; ++i) {
    if (std::fabs(angles[i] - angles[kept - 1]) < GEO_TOL) continue;
    angles[kept++] = angles[i];
  }
  return kept;
}

// ---- Distances and directions -----------------------------------------------

double GeoDistance(const tagBPOINT* a, const tagBPOINT* b) {
  return std::hypot(a->x - b->x, a->y - b->y);
}

double GeoLineLength(const tagBLINE* line) { return GeoDistance(&line->p1, &line->p2); }

// Returns the length and gives the sine and cosine of the direction; either output may be null. A
// line from (0,0) to (3,4) gives 0.8, 0.6 and length 5.
double GeoLineDirection(const tagBLINE* line, double* sinOut, double* cosOut) {
  const double dx = line->p2.x - line->p1.x;
  const double dy = line->p2.y - line->p1.y;
  const double len = std::hypot(dx, dy);
  // A line too short to have a direction counts as pointing along positive x, which avoids a
  // division by zero. The returned length is still the measured one.
  double s = 0.0, c = 1.0;
  if (len >= GEO_TOL) {
    s = dy / len;
    c = dx / len;
  }
  if (sinOut) *sinOut = s;
  if (cosOut) *cosOut = c;
  return len;
}

void GeoPerpendicularFoot(const tagBPOINT* pt, const tagBLINE* line, tagBPOINT* foot) {
  double s, c;
  GeoLineDirection(line, &s, &c);
  // The signed distance from p1 along the line. It is not limited to the segment, so the foot may
  // lie beyond either end. As it is complete before foot is written, foot may be the same object
  // as pt.
  const double t = (pt->x - line->p1.x) * c + (pt->y - line->p1.y) * s;
  foot->x = line->p1.x + t * c;
  foot->y = line->p1.y + t * s;
}

double GeoDistanceToLine(const tagBPOINT* pt, const tagBLINE* line) {
  double s, c;
  GeoLineDirection(line, &s, &c);
  // The cross product with the unit direction is the perpendicular distance to the unbounded line;
  // fabs drops the side.
  return std::fabs((line->p1.x - pt->x) * s + (pt->y - line->p1.y) * c);
}

// ---- Point and line tests -------------------------------------------------------

int GeoPointsNear(const tagBPOINT* a, const tagBPOINT* b, double tol) {
  // Each axis is tested on its own, so the accepted area is a square and a diagonal neighbour may
  // be up to about 1.41 times tol away.
  return (std::fabs(a->x - b->x) <= tol && std::fabs(a->y - b->y) <= tol) ? 1 : 0;
}

int GeoPointsEqual(const tagBPOINT* a, const tagBPOINT* b) { return GeoPointsNear(a, b, GEO_TOL); }

int GeoLineIsDegenerate(const tagBLINE* line) { return GeoPointsEqual(&line->p1, &line->p2); }

// The direction of drawing does not matter: the ends may match in either order.
int GeoLinesEqual(const tagBLINE* a, const tagBLINE* b) {
  if (GeoPointsEqual(&a->p1, &b->p1) && GeoPointsEqual(&a->p2, &b->p2)) return 1;
  if (GeoPointsEqual(&a->p1, &b->p2) && GeoPointsEqual(&a->p2, &b->p1)) return 1;
  return 0;
}

int GeoClassifyLine(const tagBLINE* line) {
  // Tested first, so a line whose ends coincide is classed as vertical.
  if (std::fabs(line->p2.x - line->p1.x) < GEO_TOL) return GEO_LINE_VERTICAL;
  if (std::fabs(line->p2.y - line->p1.y) < GEO_TOL) return GEO_LINE_HORIZONTAL;
  return GEO_LINE_OBLIQUE;
}

int GeoLinesPerpendicular(const tagBLINE* a, const tagBLINE* b) {
  // Both angles lie within -180 to 180, so a right angle can appear as 90 or as 270: 135 and -135
  // differ by 270. The tolerance is in degrees here.
  const double d = std::fabs(GeoLineAngle(a) - GeoLineAngle(b));
  return (std::fabs(d - 90.0) <= GEO_ONLINE_TOL || std::fabs(d - 270.0) <= GEO_ONLINE_TOL) ? 1 : 0;
}

// The ends may come in any order. The widening also gives the box of a horizontal or vertical line
// some thickness.
static int InWidenedBox(const tagBPOINT* pt, const tagBLINE* line, double tol) {
  double xmin, xmax, ymin, ymax;
  GeoLineXRange(line, &xmin, &xmax);
  GeoLineYRange(line, &ymin, &ymax);
  return (pt->x >= xmin - tol && pt->x <= xmax + tol && pt->y >= ymin - tol && pt->y <= ymax + tol)
             ? 1
             : 0;
}

int GeoPointInLineBox(const tagBPOINT* pt, const tagBLINE* line) {
  return InWidenedBox(pt, line, GEO_TOL);
}

// Not symmetric: a must lie within the box of b. A box is convex, so testing both ends covers all
// of a.
int GeoLineInLineBox(const tagBLINE* a, const tagBLINE* b) {
  return (GeoPointInLineBox(&a->p1, b) && GeoPointInLineBox(&a->p2, b)) ? 1 : 0;
}

int GeoPointOnLine(const tagBPOINT* pt, const tagBLINE* line) {
  // Confines the test to the segment; the deviation below would also accept points on its
  // extension.
  if (!GeoPointInLineBox(pt, line)) return 0;
  const double dx = line->p2.x - line->p1.x;
  const double dy = line->p2.y - line->p1.y;
  // For a line parallel to an axis the box is itself a thin strip around the line, so passing it
  // is enough. This also keeps the divisions below away from zero.
  if (std::fabs(dx) < GEO_TOL || std::fabs(dy) < GEO_TOL) return 1;
  double dev;
  // Dividing by the larger difference keeps the slope at 1 or less. The deviation is measured
  // along x for steep lines and along y for flat ones: on (0,0)-(2,10) the point (1,5) gives 0.2 *
  // 5 - 1 = 0.
  if (std::fabs(dx) <= std::fabs(dy))
    dev = std::fabs(line->p1.x + (dx / dy) * (pt->y - line->p1.y) - pt->x);
  else dev = std::fabs(line->p1.y + (dy / dx) * (pt->x - line->p1.x) - pt->y);
  return dev < GEO_ONLINE_TOL ? 1 : 0;
}

int GeoPointOnLineTol(const tagBPOINT* pt, const tagBLINE* line, double tol) {
  if (!InWidenedBox(pt, line, tol)) return 0;
  // Unlike GeoPointOnLine this uses the perpendicular distance, and it must be strictly below tol,
  // so a tol of 0 accepts nothing.
  return GeoDistanceToLine(pt, line) < tol ? 1 : 0;
}

int GeoIsRightOfLine(const tagBPOINT* pt, const tagBLINE* line) {
  // The cross product is negative on the right, seen from p1 towards p2: for (0,0)-(10,0) and the
  // point (5,-1) it is -10. It grows with the length of the line, so it is not a distance.
  double c = (line->p2.x - line->p1.x) * (pt->y - line->p1.y) -
             (pt->x - line->p1.x) * (line->p2.y - line->p1.y);
  // A value too close to zero is made positive, so points on the line count as not right of it.
  if (std::fabs(c) < GEO_TOL) c = GEO_TOL;
  return c <= -GEO_TOL ? 1 : 0;
}

// Returns -1 on the segment, 1 to the right and 0 otherwise. A point on the extension of the line
// is not on the segment and gives 0.
int GeoSideOfLine(const tagBPOINT* pt, const tagBLINE* line) {
  if (GeoPointOnLine(pt, line)) return -1;
  return GeoIsRightOfLine(pt, line);
}

static tagBLINE CircleBox(const tagBCIRC* c) {
  return tagBLINE{{c->cx - c->r, c->cy - c->r}, {c->cx + c->r, c->cy + c->r}};
}

int GeoPointInCircle(const tagBPOINT* pt, const tagBCIRC* circ) {
  const tagBLINE box = CircleBox(circ);
  // A cheap rejection before the distance is computed.
  if (!GeoPointInLineBox(pt, &box)) return 0;
  const tagBPOINT centre{circ->cx, circ->cy};
  return GeoDistance(pt, &centre) - GEO_TOL <= circ->r ? 1 : 0;
}

int GeoPointOnArcTol(const tagBPOINT* pt, const tagBCIRC* arc, double tol) {
  if (arc->r < GEO_TOL) return 0;
  const tagBLINE box = CircleBox(arc);
  if (!InWidenedBox(pt, &box, tol)) return 0;
  const tagBPOINT centre{arc->cx, arc->cy};
  // The negated form also rejects a distance that is NaN.
  if (!(std::fabs(GeoDistance(pt, &centre) - arc->r) <= tol)) return 0;
  return GeoPointInArcSweep(pt, arc);
}

// The sweep counts counterclockwise in degrees from the start. With start 350 and sweep 20, a
// point at 5 becomes 365 and lies within 350 to 370. The distance from the centre is not checked.
int GeoPointInArcSweep(const tagBPOINT* pt, const tagBCIRC* arc) {
  if (arc->sweep == 360.0) return 1;
  double a = GeoArcAngleOfPoint360(arc, pt);
  double s = arc->start;
  // Starts are kept in (-360, 360); fold anything wider first.
  if (s >= 360.0 || s <= -360.0) s = std::fmod(s, 360.0);
  if (s < 0.0) s += 360.0;
  // The slack keeps a point just short of the start from being moved a whole turn ahead, past the
  // end of the sweep.
  if (a < s - GEO_ONLINE_TOL) a += 360.0;
  return (a >= s - GEO_TOL && a <= s + arc->sweep + GEO_TOL) ? 1 : 0;
}

// ---- Boxes, rectangles and out-codes ------------------------------------------

void GeoLineXRange(const tagBLINE* line, double* minOut, double* maxOut) {
  if (line->p1.x <= line->p2.x) {
    *minOut = line->p1.x;
    *maxOut = line->p2.x;
  } else {
    *minOut = line->p2.x;
    *maxOut = line->p1.x;
  }
}

void GeoLineYRange(const tagBLINE* line, double* minOut, double* maxOut) {
  if (line->p1.y <= line->p2.y) {
    *minOut = line->p1.y;
    *maxOut = line->p2.y;
  } else {
    *minOut = line->p2.y;
    *maxOut = line->p1.y;
  }
}

// Each axis is swapped separately, so p1 becomes the corner with both minima, even if it was
// neither given end: (5,1)-(2,7) becomes (2,1)-(5,7).
void GeoNormalizeRect(tagBLINE* rect) {
  if (rect->p1.x > rect->p2.x) std::swap(rect->p1.x, rect->p2.x);
  if (rect->p1.y > rect->p2.y) std::swap(rect->p1.y, rect->p2.y);
}

// The ends of a may be in any order, but b must already be normalized. Rectangles that only touch
// count as overlapping.
int GeoRectsOverlap(const tagBLINE* a, const tagBLINE* b) {
  double xmin, xmax, ymin, ymax;
  GeoLineXRange(a, &xmin, &xmax);
  GeoLineYRange(a, &ymin, &ymax);
  return (xmax >= b->p1.x && xmin <= b->p2.x && ymax >= b->p1.y && ymin <= b->p2.y) ? 1 : 0;
}

// The fifth point repeats the first to close the outline. Points 0 and 2 are opposite corners,
// which GeoOutCodeInPolygonRect relies on.
void GeoRectToPolygon(const tagBLINE* rect, tagBPOINT poly[5]) {
  poly[0] = {rect->p1.x, rect->p1.y};
  poly[1] = {rect->p2.x, rect->p1.y};
  poly[2] = {rect->p2.x, rect->p2.y};
  poly[3] = {rect->p1.x, rect->p2.y};
  poly[4] = {rect->p1.x, rect->p1.y};
}

// Needs a normalized rect. The edges count as inside, giving 0, and a point beyond a corner sets
// two bits. If two points share a bit, the segment between them misses the rectangle.
int GeoOutCode(const tagBPOINT* pt, const tagBLINE* rect) {
  int code = 0;
  if (pt->x < rect->p1.x) code |= GEO_OUT_LEFT;
  if (pt->x > rect->p2.x) code |= GEO_OUT_RIGHT;
  if (pt->y < rect->p1.y) code |= GEO_OUT_BOTTOM;
  if (pt->y > rect->p2.y) code |= GEO_OUT_TOP;
  return code;
}

int GeoOutCodeInPolygonRect(const tagBPOINT* pt, const tagBPOINT poly[5]) {
  // Two opposite corners describe the whole polygon only while its sides are parallel to the axes.
  tagBLINE rect{poly[0], poly[2]};
  GeoNormalizeRect(&rect);
  return GeoOutCode(pt, &rect);
}

// Starts with an inverted box, so the first point added sets all four limits. While the minimum
// exceeds the maximum, no point has been added.
void GeoBoundsInit(tagBPOINT* minPt, tagBPOINT* maxPt) {
  minPt->x = minPt->y = DBL_MAX;
  maxPt->x = maxPt->y = -DBL_MAX;
}

void GeoBoundsAddPoint(const tagBPOINT* pt, tagBPOINT* minPt, tagBPOINT* maxPt) {
  // The tests are independent because the first point must set both the minimum and the maximum.
  if (pt->x < minPt->x) minPt->x = pt->x;
  if (pt->y < minPt->y) minPt->y = pt->y;
  if (pt->x > maxPt->x) maxPt->x = pt->x;
  if (pt->y > maxPt->y) maxPt->y = pt->y;
}

// ---- Point arithmetic and selection ---------------------------------------------

void GeoPointZero(tagBPOINT* pt) { pt->x = pt->y = 0.0; }

void GeoPointAdd(tagBPOINT* pt, const tagBPOINT* v) {
  pt->x += v->x;
  pt->y += v->y;
}

void GeoPointSub(tagBPOINT* pt, const tagBPOINT* v) {
  pt->x -= v->x;
  pt->y -= v->y;
}

void GeoPointScale(tagBPOINT* pt, double factor) {
  pt->x *= factor;
  pt->y *= factor;
}

void GeoPointDivide(tagBPOINT* pt, double factor) {
  pt->x /= factor;
  pt->y /= factor;
}

void GeoMidpoint(const tagBPOINT* a, const tagBPOINT* b, tagBPOINT* out) {
  // Computed in a local first, so out may be the same object as a or b.
  const tagBPOINT m{(a->x + b->x) / 2, (a->y + b->y) / 2};
  *out = m;
}

void GeoLineMidpoint(const tagBLINE* line, tagBPOINT* out) {
  GeoMidpoint(&line->p1, &line->p2, out);
}

// The angle is in degrees, and a negative distance goes the opposite way. From (1,1) with angle 90
// and distance 2 the result is about (1,3).
void GeoPolarPoint(const tagBPOINT* pt, double angle, double distance, tagBPOINT* out) {
  if (std::fabs(distance) < GEO_TOL) {
    *out = *pt;
    return;
  }
  const double a = GeoReduceAngle(angle) / GEO_DEG_PER_RAD;
  const tagBPOINT p{pt->x + distance * std::cos(a), pt->y + distance * std::sin(a)};
  *out = p;
}

void GeoLineFromPointAngle(const tagBPOINT* pt, double angle, double length, tagBLINE* out) {
  // The far end is computed before out is touched, so pt may point into out.
  tagBPOINT p2;
  GeoPolarPoint(pt, angle, length, &p2);
  out->p1 = *pt;
  out->p2 = p2;
}

// On equal distances the lowest index wins; an empty or null list gives -1.
int GeoNearestPointIndex(const tagBPOINT* pt, const tagBPOINT* pts, int count) {
  if (count <= 0 || !pts) return -1;
  int best = 0;
  double bestD = GeoDistance(pt, &pts[0]);
  for (int i = 1; i < count; ++i) {
    const double d = GeoDistance(pt, &pts[i]);
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return best;
}

// A tie goes to the first point. The result points into the caller's array and lives only as long
// as it does.
const tagBPOINT* GeoNearerOfTwo(const tagBPOINT* pt, const tagBPOINT pts[2]) {
  return GeoDistance(pt, &pts[0]) <= GeoDistance(pt, &pts[1]) ? &pts[0] : &pts[1];
}

tagBPOINT* GeoNearerOfTwo(const tagBPOINT* pt, tagBPOINT pts[2]) {
  return GeoDistance(pt, &pts[0]) <= GeoDistance(pt, &pts[1]) ? &pts[0] : &pts[1];
}

// Here a tie goes to p2, unlike GeoNearerOfTwo, which prefers the first point.
const tagBPOINT* GeoNearerEnd(const tagBLINE* line, const tagBPOINT* pt) {
  return GeoDistance(pt, &line->p1) < GeoDistance(pt, &line->p2) ? &line->p1 : &line->p2;
}

tagBPOINT* GeoNearerEnd(tagBLINE* line, const tagBPOINT* pt) {
  return GeoDistance(pt, &line->p1) < GeoDistance(pt, &line->p2) ? &line->p1 : &line->p2;
}

void GeoSwapPoint(tagBPOINT* a, tagBPOINT* b) { std::swap(*a, *b); }
void GeoSwapLine(tagBLINE* a, tagBLINE* b) { std::swap(*a, *b); }
// Rectangles are stored as tagBLINE too, so this exchanges the same data as GeoSwapLine.
void GeoSwapRect(tagBLINE* a, tagBLINE* b) { std::swap(*a, *b); }
void GeoSwapCirc(tagBCIRC* a, tagBCIRC* b) { std::swap(*a, *b); }
void NumSwapDouble(double* a, double* b) { std::swap(*a, *b); }
void NumSwapInt(int* a, int* b) { std::swap(*a, *b); }
void NumSwapLong(std::int32_t* a, std::int32_t* b) { std::swap(*a, *b); }
void NumSwapShort(std::int16_t* a, std::int16_t* b) { std::swap(*a, *b); }
void NumSwapWord(std::uint16_t* a, std::uint16_t* b) { std::swap(*a, *b); }
void NumSwapChar(char* a, char* b) { std::swap(*a, *b); }
