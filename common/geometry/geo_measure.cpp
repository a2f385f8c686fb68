// Offsets, constructions and measures.

#include "common/geometry/geo_measure.h"

#include <algorithm>
#include <cmath>

#include "common/geometry/geo_intersect.h"

namespace {

// Builds new lines and points from given ones by offsetting, extending, turning and intersecting,
// and measures lengths and areas. The helpers keep no state: results go through out pointers or
// return values, and most are built in locals before being stored. Corner, polyline and
// perspective work reduces to the same step, intersecting infinite lines, so a parallel pair is
// the case each of them has to handle. The two perspective functions form a sequence, since the
// hatch lines rely on the side order and corner directions that GeoPerspectiveFrame leaves in the
// frame.
tagBLINE MakeLine(const tagBPOINT& a, const tagBPOINT& b) {
  tagBLINE l;
  l.p1 = a;
  l.p2 = b;
  return l;
}

tagBPOINT MakePoint(double x, double y) {
  tagBPOINT p;
  p.x = x;
  p.y = y;
  return p;
}

// Inclusive at the tolerance and without wrap-around: 359.9995 is not near 0 here, which is why
// GeoOffsetLine also tests 360.
bool Near(double a, double b) { return std::fabs(a - b) <= GEO_TOL; }

}  // namespace

// ---- Lines from lines and points ----------------------------------------------------

void GeoOffsetLine(const tagBLINE* line, int side, double d, tagBLINE* out) {
  double a = GeoLineAngle(line);  // (-180, 180]
  double a360 = (a < 0.0) ? a + 360.0 : a;  // [0, 360)
  bool left = (side == GEO_SIDE_LEFT);
  double ox, oy;
  // The axis directions use exact unit normals, because cos and sin of a converted 90 degrees
  // leave a tiny residue that would tilt the offset off the axis. A line pointing along +x moves
  // to +y on the left side.
  if (Near(a360, 0.0) || Near(a360, 360.0)) {
    ox = 0.0;
    oy = left ? 1.0 : -1.0;
  } else if (Near(a360, 180.0)) {
    ox = 0.0;
    oy = left ? -1.0 : 1.0;
  } else if (Near(a360, 90.0)) {
    ox = left ? -1.0 : 1.0;
    oy = 0.0;
  } else if (Near(a360, 270.0)) {
    ox = left ? 1.0 : -1.0;
    oy = 0.0;
  } else {
    // Either form of the angle would do here, as cos and sin are periodic.
    double rad = (left ? a + 90.0 : a - 90.0) / GEO_DEG_PER_RAD;
    ox = std::cos(rad);
    oy = std::sin(rad);
  }
  tagBLINE moved = *line;
  moved.p1.x += d * ox;
  moved.p1.y += d * oy;
  moved.p2.x += d * ox;
  moved.p2.y += d * oy;
  *out = moved;
}

// Turning the unit direction (c, s) by +90 degrees gives (-s, c). For a line along +x and d = 5,
// the result runs from start to the point 5 above it.
void GeoPerpendicularCcw(const tagBLINE* line, const tagBPOINT* start, double d, tagBLINE* out) {
  double s, c;
  GeoLineDirection(line, &s, &c);
  tagBPOINT p = *start;
  *out = MakeLine(p, MakePoint(p.x - d * s, p.y + d * c));
}

void GeoPerpendicularCw(const tagBLINE* line, const tagBPOINT* start, double d, tagBLINE* out) {
  double s, c;
  GeoLineDirection(line, &s, &c);
  tagBPOINT p = *start;
  *out = MakeLine(p, MakePoint(p.x + d * s, p.y - d * c));
}

// f is a fraction of the length per end, so the line grows by the factor 1 + 2f: (0,0)-(10,0) with
// f = 0.5 becomes (-5,0)-(15,0).
void GeoExtendLineBothEnds(tagBPOINT* p1, tagBPOINT* p2, double f) {
  double vx = p2->x - p1->x;
  double vy = p2->y - p1->y;
  p1->x -= f * vx;
  p1->y -= f * vy;
  p2->x += f * vx;
  p2->y += f * vy;
}

void GeoExtendLineEnd(tagBLINE* line, int flag, double d) {
  double s, c;
  GeoLineDirection(line, &s, &c);
  // Any flag other than 1 moves p1. A negative d shortens the line at the chosen end.
  if (flag == 1) {
    line->p2.x += d * c;
    line->p2.y += d * s;
  } else {
    line->p1.x -= d * c;
    line->p1.y -= d * s;
  }
}

void GeoPointAlong(const tagBLINE* guide, const tagBPOINT* a, const tagBPOINT* b, double d,
                   tagBPOINT* out) {
  tagBPOINT A = *a;
  tagBPOINT B = *b;
  tagBLINE work;
  double dist = d;
  if (guide == nullptr) {
    work = MakeLine(A, B);
    // The result is always measured from a, so the length of ab is added to reach a point d beyond
    // b: a = (0,0), b = (10,0), d = 5 gives dist = 15.
    dist = d + GeoDistance(&A, &B);
  } else {
    work = *guide;
  }
  // Axis-parallel lines keep the other coordinate of a exactly, and the order of a and b alone
  // picks the sign.
  switch (GeoClassifyLine(&work)) {
    case GEO_LINE_HORIZONTAL:
      *out = MakePoint(A.x < B.x ? A.x + dist : A.x - dist, A.y);
      return;
    case GEO_LINE_VERTICAL:
      *out = MakePoint(A.x, A.y < B.y ? A.y + dist : A.y - dist);
      return;
    default:
      break;
  }
  tagBLINE dirLine = work;
  if (guide != nullptr) {
    // The guide's own p1-p2 order may run against the sense from a to b. Projecting both points
    // onto it gives a line with the guide's slope but the wanted sense.
    tagBPOINT fa, fb;
    GeoPerpendicularFoot(&A, guide, &fa);
    GeoPerpendicularFoot(&B, guide, &fb);
    dirLine = MakeLine(fa, fb);
  }
  double s, c;
  GeoLineDirection(&dirLine, &s, &c);
  *out = MakePoint(A.x + dist * c, A.y + dist * s);
}

void GeoCenteredLine(const tagBPOINT* pt, double angle, double length, tagBLINE* out) {
  tagBPOINT p = *pt;
  double h = length / 2.0;
  // The end order carries the direction: at 180 degrees p1 is the right end, so p1 to p2 still
  // points along angle.
  if (Near(angle, 0.0)) {
    *out = MakeLine(MakePoint(p.x - h, p.y), MakePoint(p.x + h, p.y));
  } else if (Near(angle, 180.0)) {
    *out = MakeLine(MakePoint(p.x + h, p.y), MakePoint(p.x - h, p.y));
  } else if (Near(angle, 90.0)) {
    *out = MakeLine(MakePoint(p.x, p.y - h), MakePoint(p.x, p.y + h));
  } else if (Near(angle, 270.0)) {
    *out = MakeLine(MakePoint(p.x, p.y + h), MakePoint(p.x, p.y - h));
  } else {
    tagBLINE l;
    GeoPolarPoint(&p, angle + 180.0, h, &l.p1);
    GeoPolarPoint(&p, angle, h, &l.p2);
    *out = l;
  }
}

int GeoCornerBisector(const tagBLINE* l1, const tagBLINE* l2, const tagBPOINT* arm1,
                      const tagBPOINT* arm2, tagBPOINT out[2]) {
  tagBPOINT corner;
  if (!GeoIntersectInfiniteLines(l1, l2, &corner)) return 0;
  // An arm point on the corner gives no sense along its line, so no side of the corner could be
  // chosen.
  if (GeoPointsEqual(&corner, arm1) || GeoPointsEqual(&corner, arm2)) return 0;
  const tagBLINE* lines[2] = {l1, l2};
  const tagBPOINT* arms[2] = {arm1, arm2};
  tagBLINE perp[2];
  // Marks a point 1000 from the corner on each arm and raises a perpendicular there. Being equally
  // far out, the two perpendiculars meet on the bisector: with arms along +x and +y from the
  // origin, x = 1000 and y = 1000 meet at (1000,1000).
  for (int i = 0; i < 2; ++i) {
    tagBPOINT q;
    GeoPointAlong(lines[i], &corner, arms[i], 1000.0, &q);
    GeoPerpendicularCcw(lines[i], &q, 1000.0, &perp[i]);
  }
  tagBPOINT onBisector;
  if (!GeoIntersectInfiniteLines(&perp[0], &perp[1], &onBisector)) return 0;
  out[0] = corner;
  out[1] = onBisector;
  return 1;
}

void GeoRepeatLine(const tagBLINE lines[2], const tagBPOINT* vector, tagBLINE* out, int n) {
  if (n < 0) return;
  out[0] = MakeLine(lines[0].p1, lines[1].p1);
  if (n == 0) return;
  // The early return above keeps n = 0 away from this division. A vector (30,0) with n = 3 gives
  // steps of 10 and four lines.
  double sx = vector->x / n;
  double sy = vector->y / n;
  for (int i = 1; i <= n; ++i) {
    out[i] = out[i - 1];
    out[i].p1.x += sx;
    out[i].p1.y += sy;
    out[i].p2.x += sx;
    out[i].p2.y += sy;
  }
}

int GeoOffsetPolyline(const tagBPOINT* points, int n, int closed, int side, double d,
                      tagBPOINT* out) {
  if (n <= 0 || points == nullptr || out == nullptr) return 0;
  // Segment j needs points[j + 1], so j may go up to n - 1 only.
  auto offsetSegment = [&](int j) {
    tagBLINE seg = MakeLine(points[j], points[j + 1]);
    tagBLINE moved;
    GeoOffsetLine(&seg, side, d, &moved);
    return moved;
  };
  int k = 0;
  tagBLINE prev = offsetSegment(0);
  tagBPOINT x;
  if (closed) {
    tagBLINE last = offsetSegment(n - 1);
    // Parallel last and first segments have no joint: start where the first
    // offset segment starts.
    out[k++] = GeoIntersectInfiniteLines(&last, &prev, &x) ? x : prev.p1;
  } else {
    out[k++] = prev.p1;
  }
  for (int j = 1; j < n; ++j) {
    tagBLINE cur = offsetSegment(j);
    // Each joint is where neighbouring offset segments meet. Parallel neighbours add no point, so
    // the count can fall below n + 1 and callers must use the returned value. For
    // (0,0),(10,0),(10,10) moved left by 1 the output is (0,1),(9,1),(9,10).
    if (GeoIntersectInfiniteLines(&prev, &cur, &x)) out[k++] = x;
    prev = cur;
  }
  out[k] = closed ? out[0] : prev.p2;
  ++k;
  return k;
}

int GeoPerspectiveFrame(tagBLINE frame[4], tagBLINE* rect, double lengths[2]) {
  // All work is done on a copy, so that a failing return leaves the caller's frame as it was.
  tagBLINE f[4] = {frame[0], frame[1], frame[2], frame[3]};
  // Sides are turned to run upward and the other two lines to run left to right; the later corner
  // picks depend on this.
  for (int i = 0; i < 2; ++i) {
    if (f[i].p1.y > f[i].p2.y) GeoSwapPoint(&f[i].p1, &f[i].p2);
  }
  for (int i = 2; i < 4; ++i) {
    if (f[i].p1.x > f[i].p2.x) GeoSwapPoint(&f[i].p1, &f[i].p2);
  }
  if (f[1].p1.x < f[0].p1.x) GeoSwapLine(&f[0], &f[1]);
  if (f[3].p2.y < f[2].p1.y) GeoSwapLine(&f[2], &f[3]);
  double len[2];
  for (int i = 0; i < 2; ++i) {
    tagBPOINT bottom, top;
    if (!GeoIntersectInfiniteLines(&f[i], &f[2], &bottom)) return 0;
    if (!GeoIntersectInfiniteLines(&f[i], &f[3], &top)) return 0;
    if (!(top.y > bottom.y)) return 0;
    f[i] = MakeLine(bottom, top);
    len[i] = GeoLineLength(&f[i]);
  }
  // Rebuilt only after the loop, since both sides must be cut against the original bottom and top
  // lines.
  f[2] = MakeLine(f[0].p1, f[1].p1);
  f[3] = MakeLine(f[0].p2, f[1].p2);
  rect->p1.x = f[0].p1.x;
  rect->p1.y = std::min(f[0].p1.y, f[1].p1.y);
  rect->p2.x = f[1].p2.x;
  rect->p2.y = std::max(f[0].p2.y, f[1].p2.y);
  for (int i = 0; i < 4; ++i) frame[i] = f[i];
  lengths[0] = len[0];
  lengths[1] = len[1];
  return 1;
}

void GeoPerspectiveHatchLines(tagBLINE* out, int n, const tagBLINE frame[4],
                              const tagBLINE* guides) {
  if (n < 0) return;
  out[0] = frame[0];
  // Runs from the lower-left to the upper-right corner, given a frame prepared by
  // GeoPerspectiveFrame.
  tagBLINE diagonal = MakeLine(frame[0].p1, frame[1].p2);
  for (int i = 0; i < n; ++i) {
    tagBPOINT x;
    if (!GeoIntersectInfiniteLines(&guides[i], &diagonal, &x)) continue;
    // The 1000 only sets a vertical direction; the line is treated as infinite and then cut at the
    // bottom and top.
    tagBLINE vertical = MakeLine(x, MakePoint(x.x, x.y + 1000.0));
    tagBPOINT bottom, top;
    if (!GeoIntersectInfiniteLines(&vertical, &frame[2], &bottom)) continue;
    if (!GeoIntersectInfiniteLines(&vertical, &frame[3], &top)) continue;
    out[i + 1] = MakeLine(bottom, top);
  }
}

// ---- Measures ----------------------------------------------------------------------------

double GeoArcLength(const tagBCIRC* arc) { return arc->r * GEO_2PI * arc->sweep / 360.0; }

// The full circle's area scaled by sweep / 360: r = 2 with sweep 90 gives pi.
double GeoSectorArea(const tagBCIRC* arc) { return arc->r * arc->r * GEO_PI * arc->sweep / 360.0; }

double GeoPolylineLength(const tagBPOINT* points, int count) {
  double sum = 0.0;
  if (points == nullptr) return sum;
  // Zero or one point gives length 0, and an open list is not closed.
  for (int i = 1; i < count; ++i) sum += GeoDistance(&points[i - 1], &points[i]);
  return sum;
}

int GeoPolygonArea(int count, const tagBPOINT* points, double* area) {
  double sum = 0.0;
  if (points != nullptr && count >= 3) {
    // Measuring heights from the first point makes that point's own term zero, so the loop can
    // start at 1, and it keeps the products small for shapes far from the origin.
    const double y0 = points[0].y;
    for (int j = 1; j <= count - 2; ++j) {
      sum += (points[j - 1].x - points[j + 1].x) * (points[j].y - y0);
    }
    // Closing term: exactly zero for a closed list, and it closes an open one.
    const tagBPOINT& last = points[count - 1];
    if (last.y != y0) sum += (points[count - 2].x - points[0].x) * (last.y - y0);
  }
  if (area != nullptr) *area = std::fabs(sum) / 2.0;
  // The sum is twice the signed area. Fewer than three points, or a null list, leave it at 0,
  // which reports area 0 and returns 1.
  return sum >= 0.0 ? 1 : 0;
}
