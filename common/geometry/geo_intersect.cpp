// Intersections, collinear overlap, containment and clipping.

#include "common/geometry/geo_intersect.h"

#include <cmath>
#include <utility>

namespace {

bool IsFinitePoint(const tagBPOINT& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

tagBPOINT CircPoint(const tagBCIRC* arc, double angle) {
  const tagBPOINT centre{arc->cx, arc->cy};
  tagBPOINT p;
  GeoPolarPoint(&centre, angle, arc->r, &p);
  return p;
}

// The box of the full circle, even when c is an arc. As a first rejection test it can therefore
// let through arcs that miss, but it loses no hit.
tagBLINE CircleBox(const tagBCIRC* c) {
  return tagBLINE{{c->cx - c->r, c->cy - c->r}, {c->cx + c->r, c->cy + c->r}};
}

double DegToRad(double a) { return a / GEO_DEG_PER_RAD; }

}  // namespace

// ---- Lines ------------------------------------------------------------------

int GeoIntersectLines(const tagBLINE* l1, const tagBLINE* l2, tagBPOINT* out) {
  double xmin1, xmax1, ymin1, ymax1, xmin2, xmax2, ymin2, ymax2;
  GeoLineXRange(l1, &xmin1, &xmax1);
  GeoLineYRange(l1, &ymin1, &ymax1);
  GeoLineXRange(l2, &xmin2, &xmax2);
  GeoLineYRange(l2, &ymin2, &ymax2);
  if (xmax1 + GEO_TOL < xmin2 || xmax2 + GEO_TOL < xmin1 || ymax1 + GEO_TOL < ymin2 ||
      ymax2 + GEO_TOL < ymin1)
    return GEO_CROSS_NONE;

  const double dx1 = l1->p1.x - l1->p2.x, dy1 = l1->p1.y - l1->p2.y;
  const double dx2 = l2->p1.x - l2->p2.x, dy2 = l2->p1.y - l2->p2.y;
  const bool vert1 = std::fabs(dx1) < GEO_TOL, vert2 = std::fabs(dx2) < GEO_TOL;
  const bool horz1 = std::fabs(dy1) < GEO_TOL, horz2 = std::fabs(dy2) < GEO_TOL;
  if ((vert1 && vert2) || (horz1 && horz2)) return GEO_CROSS_NONE;
  // Slopes can be compared only if neither line is close to vertical; other pairs are left to the
  // determinant below.
  if (std::fabs(dx1) > GEO_TOL && std::fabs(dx2) > GEO_TOL &&
      std::fabs(dy1 / dx1 - dy2 / dx2) < GEO_TOL)
    return GEO_CROSS_NONE;
  // The determinant of the two directions, zero for parallel lines. It grows with the lengths of
  // both segments, so the tolerance here is not an angle.
  const double g = dy1 * dx2 - dx1 * dy2;
  if (!(std::fabs(g) >= GEO_TOL)) return GEO_CROSS_NONE;  // also NaN

  const double j = l2->p2.x - l1->p2.x;
  const double h = l2->p2.y - l1->p2.y;
  // Solves l1->p2 + u * d1 = l2->p2 + v * d2. For (0,0)-(4,4) and (0,4)-(4,0), g = 32, j = 0 and h
  // = -4, so u = v = 0.5 and the point is (2,2).
  double u = (dx2 * h - dy2 * j) / g;  // on l1, 0 at p2, 1 at p1
  double v = (dx1 * h - dy1 * j) / g;  // on l2
  // Pulls a parameter near an end onto exactly 0 or 1, which the equality tests below rely on. The
  // margin is a fraction of the segment's length, not a distance.
  auto snap = [](double& t) {
    if (t > -GEO_PARAM_SNAP && t < GEO_PARAM_SNAP) t = 0.0;
    else if (t > 1.0 - GEO_PARAM_SNAP && t < 1.0 + GEO_PARAM_SNAP) t = 1.0;
  };
  snap(u);
  snap(v);
  const bool endU = (u == 0.0 || u == 1.0), endV = (v == 0.0 || v == 1.0);
  const bool inU = (u > 0.0 && u < 1.0), inV = (v > 0.0 && v < 1.0);
  int code;
  if (endU && endV) code = GEO_CROSS_ENDS;
  else if ((endU && inV) || (inU && endV)) code = GEO_CROSS_END_ONE;
  else if (inU && inV) code = GEO_CROSS_INSIDE;
  else return GEO_CROSS_NONE;

  if (out) {
    // For a vertical and a horizontal line the coordinates are copied from the lines, which avoids
    // the rounding of the general formula.
    if (vert1 && horz2) *out = {l1->p1.x, l2->p1.y};
    else if (horz1 && vert2) *out = {l2->p1.x, l1->p1.y};
    else *out = {l1->p2.x + u * dx1, l1->p2.y + u * dy1};
  }
  return code;
}

int GeoLinesIntersect(const tagBLINE* l1, const tagBLINE* l2, tagBPOINT* out) {
  return GeoIntersectLines(l1, l2, out) != GEO_CROSS_NONE ? 1 : 0;
}

// Treats both segments as endless lines, so a crossing beyond their ends counts. Parallel lines,
// coinciding ones included, give 0 and leave *out untouched.
int GeoIntersectInfiniteLines(const tagBLINE* l1, const tagBLINE* l2, tagBPOINT* out) {
  const int k1 = GeoClassifyLine(l1), k2 = GeoClassifyLine(l2);
  // Two verticals or two horizontals are parallel; two oblique lines still need the slope test.
  if (k1 == k2 && k1 != GEO_LINE_OBLIQUE) return 0;
  if (k1 == GEO_LINE_VERTICAL && k2 == GEO_LINE_HORIZONTAL) {
    *out = {l1->p1.x, l2->p1.y};
    return 1;
  }
  if (k1 == GEO_LINE_HORIZONTAL && k2 == GEO_LINE_VERTICAL) {
    *out = {l2->p1.x, l1->p1.y};
    return 1;
  }
  const double dx1 = l1->p1.x - l1->p2.x, dy1 = l1->p1.y - l1->p2.y;
  const double dx2 = l2->p1.x - l2->p2.x, dy2 = l2->p1.y - l2->p2.y;
  if (std::fabs(dx1) > GEO_TOL && std::fabs(dx2) > GEO_TOL &&
      std::fabs(dy1 / dx1 - dy2 / dx2) < GEO_PARALLEL_TOL)
    return 0;
  const double g = dy1 * dx2 - dx1 * dy2;
  if (!(std::fabs(g) >= GEO_TOL)) return 0;
  // The same parameter as u in GeoIntersectLines, but without a range test: t = 3 simply means a
  // point two lengths beyond p1.
  const double t = (dx2 * (l2->p2.y - l1->p2.y) - dy2 * (l2->p2.x - l1->p2.x)) / g;
  *out = {l1->p2.x + t * dx1, l1->p2.y + t * dy1};
  return 1;
}

// ---- Lines, circles and arcs ------------------------------------------------------

int GeoIntersectLineArc(const tagBLINE* line, const tagBCIRC* arc, tagBPOINT out[2]) {
  const tagBLINE box = CircleBox(arc);
  if (!GeoRectsOverlap(line, &box)) return 0;
  double s, c;
  if (!(GeoLineDirection(line, &s, &c) >= GEO_TOL)) return 0;
  const tagBPOINT centre{arc->cx, arc->cy};
  const double dist = GeoDistanceToLine(&centre, line);
  if (!(dist <= arc->r + GEO_TOL)) return 0;
  tagBPOINT foot;
  GeoPerpendicularFoot(&centre, line, &foot);
  const double h2 = arc->r * arc->r - dist * dist;
  // dist may exceed the radius by up to GEO_TOL, which makes h2 negative; clamping turns that near
  // miss into a touch at the foot.
  const double h = h2 > 0.0 ? std::sqrt(h2) : 0.0;
  // A chord this short counts as one touching point. out[0] is written before the point is tested,
  // so its content means nothing when 0 is returned.
  if (h < GEO_TOL) {
    out[0] = foot;
    return (GeoPointOnLine(&foot, line) && GeoPointInArcSweep(&foot, arc)) ? 1 : 0;
  }
  // The two points lie h before and after the foot along the line: radius 5 and distance 3 give h
  // = 4.
  const tagBPOINT cand[2] = {{foot.x - h * c, foot.y - h * s}, {foot.x + h * c, foot.y + h * s}};
  int n = 0;
  for (const tagBPOINT& p : cand)
    if (GeoPointOnLine(&p, line) && GeoPointInArcSweep(&p, arc)) out[n++] = p;
  return n;
}

// The line is taken infinite and the circle full, so no point is filtered out. A hit is reported
// as 2 points even for a tangent, where h = 0 and both equal the foot; callers must not read the
// count as two distinct crossings.
int GeoIntersectCircleLine(const tagBCIRC* circ, const tagBLINE* line, tagBPOINT out[2]) {
  double s, c;
  if (!(GeoLineDirection(line, &s, &c) >= GEO_TOL)) return 0;
  const tagBPOINT centre{circ->cx, circ->cy};
  const double dist = GeoDistanceToLine(&centre, line);
  if (!(dist <= circ->r + GEO_TOL)) return 0;
  tagBPOINT foot;
  GeoPerpendicularFoot(&centre, line, &foot);
  const double h2 = circ->r * circ->r - dist * dist;
  const double h = h2 > 0.0 ? std::sqrt(h2) : 0.0;
  out[0] = {foot.x - h * c, foot.y - h * s};
  out[1] = {foot.x + h * c, foot.y + h * s};
  return 2;
}

int GeoIntersectCircles(const tagBCIRC* c1, const tagBCIRC* c2, tagBPOINT out[2]) {
  const double ddx = c2->cx - c1->cx, ddy = c2->cy - c1->cy;
  const double d = std::hypot(ddx, ddy);
  const double r1 = c1->r, r2 = c2->r;
  // Circles with a common centre have no chord, and d divides below.
  if (!(d >= GEO_TOL)) return 0;
  if (r1 + r2 < d - GEO_TOL) return 0;
  // One circle lies wholly inside the other: radii 10 and 2 with centres 5 apart fail, as 10 > 5 +
  // 2.
  if (std::fmax(r1, r2) - GEO_TOL > d + std::fmin(r1, r2)) return 0;
  // Distance from centre 1 to the chord, (r1^2 + d^2 - r2^2) / (2 d); the
  // form without r1 in the denominator also holds for a zero radius.
  const double e = (r1 * r1 + d * d - r2 * r2) / (2.0 * d);
  const double h2 = r1 * r1 - e * e;
  const double h = h2 > 0.0 ? std::sqrt(h2) : 0.0;
  const double ux = ddx / d, uy = ddy / d;
  const double mx = c1->cx + e * ux, my = c1->cy + e * uy;
  // One test for three values: a NaN or an infinity in any of them makes the sum non-finite.
  if (!std::isfinite(mx + my + h)) return 0;
  // The order depends on the order of the circles: with c2 in the +x direction from c1, out[0] has
  // the lower y, and exchanging the circles exchanges the points. Touching circles give the same
  // point twice.
  out[0] = {mx + uy * h, my - ux * h};
  out[1] = {mx - uy * h, my + ux * h};
  return 2;
}

// Crosses the full circles and keeps the points within both sweeps. Because GeoIntersectCircles
// doubles a touching point, a touch can come back as a count of 2 as well.
int GeoIntersectArcs(const tagBCIRC* a1, const tagBCIRC* a2, tagBPOINT out[2]) {
  tagBPOINT pts[2];
  if (GeoIntersectCircles(a1, a2, pts) != 2) return 0;
  int n = 0;
  for (const tagBPOINT& p : pts)
    if (GeoPointInArcSweep(&p, a1) && GeoPointInArcSweep(&p, a2)) out[n++] = p;
  return n;
}

// Element 1 uses l1 or a1 and element 2 uses l2 or a2, according to its kind. The pointers that do
// not fit the kinds are not read, so they may be null, as in the call from GeoPointInBoundary. A
// pair of lines fills at most out[0]; an unknown kind gives 0.
int GeoIntersectElements(int kind1, int kind2, const tagBLINE* l1, const tagBLINE* l2,
                         const tagBCIRC* a1, const tagBCIRC* a2, tagBPOINT out[2]) {
  if (kind1 == GEO_ELEM_LINE && kind2 == GEO_ELEM_LINE)
    return GeoIntersectLines(l1, l2, out) != GEO_CROSS_NONE ? 1 : 0;
  if (kind1 == GEO_ELEM_ARC && kind2 == GEO_ELEM_ARC) return GeoIntersectArcs(a1, a2, out);
  if (kind1 == GEO_ELEM_LINE && kind2 == GEO_ELEM_ARC) return GeoIntersectLineArc(l1, a2, out);
  if (kind1 == GEO_ELEM_ARC && kind2 == GEO_ELEM_LINE) return GeoIntersectLineArc(l2, a1, out);
  return 0;
}

// The same choice by kind as GeoIntersectElements, but with lines infinite and arcs completed to
// circles. A pair of lines gives 0 or 1, the other pairs 0 or 2.
int GeoIntersectElementsExtended(int kind1, int kind2, const tagBLINE* l1, const tagBLINE* l2,
                                 const tagBCIRC* a1, const tagBCIRC* a2, tagBPOINT out[2]) {
  if (kind1 == GEO_ELEM_LINE && kind2 == GEO_ELEM_LINE)
    return GeoIntersectInfiniteLines(l1, l2, out);
  if (kind1 == GEO_ELEM_ARC && kind2 == GEO_ELEM_ARC) return GeoIntersectCircles(a1, a2, out);
  if (kind1 == GEO_ELEM_LINE && kind2 == GEO_ELEM_ARC) return GeoIntersectCircleLine(a2, l1, out);
  if (kind1 == GEO_ELEM_ARC && kind2 == GEO_ELEM_LINE) return GeoIntersectCircleLine(a1, l2, out);
  return 0;
}

// ---- Collinear lines --------------------------------------------------------------

static double OverlapDirection(const tagBLINE* l) {
  switch (GeoClassifyLine(l)) {
    case GEO_LINE_VERTICAL:
      return 90.0;
    case GEO_LINE_HORIZONTAL:
      return 0.0;
    default:
      return GeoLineAngle360(l);
  }
}

// Gives 0 for lines that are not collinear, -1 for collinear ones without a common stretch, 1 for
// an overlap and 3 for the same extent. Since -1 is nonzero, the result must not be used as a
// plain truth value.
int GeoLinesOverlap(const tagBLINE* l1, const tagBLINE* l2) {
  // Directions are compared modulo 180; a difference near 360 (an oblique
  // line at 359.95 degrees against a horizontal one) is as collinear as one
  // near 0.
  const double diff = std::fabs(OverlapDirection(l1) - OverlapDirection(l2));
  if (diff > 0.1 && std::fabs(diff - 180.0) > 0.1 && std::fabs(diff - 360.0) > 0.1) return 0;

  double xmin1, xmax1, ymin1, ymax1, xmin2, xmax2, ymin2, ymax2;
  GeoLineXRange(l1, &xmin1, &xmax1);
  GeoLineYRange(l1, &ymin1, &ymax1);
  GeoLineXRange(l2, &xmin2, &xmax2);
  GeoLineYRange(l2, &ymin2, &ymax2);
  switch (GeoClassifyLine(l1)) {
    case GEO_LINE_VERTICAL:
      if (std::fabs(l1->p1.x - l2->p1.x) > 0.002) return 0;
      // The comparisons are strict, so lines that merely share an end point have no common
      // stretch: y ranges 0..5 and 5..9 give -1.
      if (!(ymax1 > ymin2 && ymin1 < ymax2)) return -1;
      break;
    case GEO_LINE_HORIZONTAL:
      if (std::fabs(l1->p1.y - l2->p1.y) > 0.002) return 0;
      if (!(xmax1 > xmin2 && xmin1 < xmax2)) return -1;
      break;
    default:
      // One point of l1 is enough here, because the directions have already been found to agree.
      if (GeoDistanceToLine(&l1->p1, l2) > GEO_ONLINE_TOL) return 0;
      if (!(xmax1 > xmin2 && xmin1 < xmax2 && ymax1 > ymin2 && ymin1 < ymax2)) return -1;
      break;
  }
  // For collinear lines equal ranges in x and y mean the same two ends, whichever end comes first.
  if (std::fabs(xmin1 - xmin2) <= GEO_TOL && std::fabs(xmax1 - xmax2) <= GEO_TOL &&
      std::fabs(ymin1 - ymin2) <= GEO_TOL && std::fabs(ymax1 - ymax2) <= GEO_TOL)
    return 3;
  return 1;
}

// Joins two collinear lines that overlap or meet into the one spanning both. The ends of l1 and l2
// may be exchanged in place to run upward in x or y, even if the result is 0 or out is null, so
// callers must not rely on their former direction.
int GeoMergeCollinearLines(tagBLINE* l1, tagBLINE* l2, tagBLINE* out) {
  const int k1 = GeoClassifyLine(l1);
  const bool byX = (k1 == GEO_LINE_HORIZONTAL);
  if (k1 == GEO_LINE_HORIZONTAL) {
    if (GeoClassifyLine(l2) != GEO_LINE_HORIZONTAL) return 0;
    if (!(std::fabs(l1->p1.y - l2->p2.y) <= GEO_TOL)) return 0;
    if (l1->p1.x > l1->p2.x) std::swap(l1->p1, l1->p2);
    if (l2->p1.x > l2->p2.x) std::swap(l2->p1, l2->p2);
    // Unlike GeoLinesOverlap, ranges that just touch within GEO_TOL are accepted: 0..5 and 5..9
    // merge into 0..9.
    if (!(l1->p1.x <= l2->p2.x + GEO_TOL && l2->p1.x <= l1->p2.x + GEO_TOL)) return 0;
  } else if (k1 == GEO_LINE_VERTICAL) {
    if (GeoClassifyLine(l2) != GEO_LINE_VERTICAL) return 0;
    if (!(std::fabs(l1->p1.x - l2->p2.x) <= GEO_TOL)) return 0;
    if (l1->p1.y > l1->p2.y) std::swap(l1->p1, l1->p2);
    if (l2->p1.y > l2->p2.y) std::swap(l2->p1, l2->p2);
    if (!(l1->p1.y <= l2->p2.y + GEO_TOL && l2->p1.y <= l1->p2.y + GEO_TOL)) return 0;
  } else {
    // An oblique line has a usable extent in y, so y orders its ends and drives the union below.
    if (l1->p1.y > l1->p2.y) std::swap(l1->p1, l1->p2);
    if (l2->p1.y > l2->p2.y) std::swap(l2->p1, l2->p2);
    if (!(l1->p1.y <= l2->p2.y + GEO_TOL && l2->p1.y <= l1->p2.y + GEO_TOL)) return 0;
    double xmin1, xmax1, xmin2, xmax2;
    GeoLineXRange(l1, &xmin1, &xmax1);
    GeoLineXRange(l2, &xmin2, &xmax2);
    if (!(xmin1 <= xmax2 + GEO_TOL && xmin2 <= xmax1 + GEO_TOL)) return 0;
    const double diff = std::fabs(GeoLineAngle360(l1) - GeoLineAngle360(l2));
    if (!(diff <= GEO_TOL || std::fabs(diff - 180.0) <= GEO_TOL)) return 0;
    if (!(GeoDistanceToLine(&l1->p1, l2) <= 0.05)) return 0;
  }
  if (out) {
    tagBLINE u;
    if (byX) {
      // The ends were sorted above, so the union takes the smaller p1 and the larger p2. It is
      // collected in u first, which lets out be l1 or l2.
      u.p1 = l1->p1.x < l2->p1.x ? l1->p1 : l2->p1;
      u.p2 = l1->p2.x > l2->p2.x ? l1->p2 : l2->p2;
    } else {
      u.p1 = l1->p1.y < l2->p1.y ? l1->p1 : l2->p1;
      u.p2 = l1->p2.y > l2->p2.y ? l1->p2 : l2->p2;
    }
    *out = u;
  }
  return 1;
}

// ---- Containment ------------------------------------------------------------------

int GeoPointInPolygon(const tagBPOINT* pt, const tagBPOINT* poly, int count, double rayLength) {
  if (!poly || count <= 0 || !IsFinitePoint(*pt)) return 0;
  // Vertices 0..last; the closing edge runs back to poly[0] when the list is
  // not closed explicitly.
  int last = count - 1;
  bool closed = false;
  // The first vertex equal to poly[0] closes the polygon, and vertices after it are ignored.
  for (int k = 1; k < count; ++k)
    if (GeoPointsEqual(&poly[k], &poly[0])) {
      last = k;
      closed = true;
      break;
    }
  // A square given as 4 points has last = 3 and 4 edges, the fourth running back to poly[0]; with
  // the first point repeated it has last = 4 and again 4 edges.
  const int edges = closed ? last : last + 1;
  auto edge = [&](int i) {
    const int j = (i + 1 <= last) ? i + 1 : 0;
    return tagBLINE{poly[i], poly[j]};
  };
  // Must come before the rays: a ray starting on an edge meets it at the ray's own end, which
  // would count as grazing.
  for (int i = 0; i < edges; ++i) {
    const tagBLINE e = edge(i);
    if (GeoPointOnLine(pt, &e)) return 2;
  }
  // Two rays 120 degrees apart are cast, and both are turned by 20 degrees for the next attempt,
  // so a direction that runs through a vertex is replaced by another.
  for (int attempt = 0; attempt < 6; ++attempt) {
    const double t = 30.0 + 20.0 * attempt;
    const double dirs[2] = {DegToRad(t), DegToRad(t - 120.0)};
    int counts[2] = {0, 0};
    bool grazed = false;  // a ray through a vertex cannot be counted
    for (int r = 0; r < 2 && !grazed; ++r) {
      const tagBLINE ray{
          *pt, {pt->x + rayLength * std::sin(dirs[r]), pt->y + rayLength * std::cos(dirs[r])}};
      for (int i = 0; i < edges; ++i) {
        const tagBLINE e = edge(i);
        const int code = GeoIntersectLines(&ray, &e, nullptr);
        if (code == GEO_CROSS_INSIDE) ++counts[r];
        else if (code != GEO_CROSS_NONE) {
          grazed = true;
          break;
        }
      }
    }
    // An odd number of crossings means inside. Both rays must agree: 1 and 3 give inside, while 1
    // and 2 contradict each other and lead to another attempt.
    if (!grazed && (counts[0] & 1) == (counts[1] & 1)) return counts[0] & 1;
  }
  return -1;
}

// Ray counting for an outline made of lines and arcs, with the same result codes as
// GeoPointInPolygon. The elements may come in any order, since each is tested on its own, but
// together they have to close the outline for the parity to mean something. rayLength must again
// reach beyond it.
int GeoPointInBoundary(const tagBPOINT* pt, int n, const int* kinds, const tagBLINE* lines,
                       const tagBCIRC* arcs, double rayLength) {
  if (n <= 0 || !kinds || !IsFinitePoint(*pt)) return 0;
  int onLines = 0;
  for (int i = 0; i < n; ++i) {
    if (kinds[i] == GEO_ELEM_LINE) {
      if (GeoPointOnLine(pt, &lines[i])) ++onLines;
    } else {
      const tagBPOINT centre{arcs[i].cx, arcs[i].cy};
      if (std::fabs(GeoDistance(pt, &centre) - arcs[i].r) < GEO_TOL &&
          GeoPointInArcSweep(pt, &arcs[i]))
        return 2;
    }
  }
  if (onLines & 1) return 2;

  for (int attempt = 0; attempt < 6; ++attempt) {
    const double t = 20.0 * attempt;
    // The rays stand at right angles and turn by 20 degrees per attempt: 0 and -90, then 20 and
    // -70.
    const double dirs[2] = {t, t - 90.0};
    int sums[2] = {0, 0};
    bool grazed = false;  // through a vertex, an arc end or along a tangent
    for (int r = 0; r < 2 && !grazed; ++r) {
      tagBLINE ray{*pt, {}};
      GeoPolarPoint(pt, dirs[r], rayLength, &ray.p2);
      for (int i = 0; i < n && !grazed; ++i) {
        tagBPOINT hits[2];
        if (kinds[i] == GEO_ELEM_LINE) {
          const int code = GeoIntersectLines(&ray, &lines[i], hits);
          if (code == GEO_CROSS_INSIDE) ++sums[r];
          else if (code != GEO_CROSS_NONE) grazed = true;
          continue;
        }
        const tagBCIRC* a = &arcs[i];
        const int k =
            GeoIntersectElements(GEO_ELEM_LINE, GEO_ELEM_ARC, &ray, nullptr, nullptr, a, hits);
        // A ray may cut one arc twice, entering and leaving, which adds 2 and leaves the parity
        // alone.
        sums[r] += k;
        if (k == 0) continue;
        const tagBPOINT centre{a->cx, a->cy};
        // A tangent ray touches the arc without changing sides, so its hit would falsify the
        // parity.
        if (std::fabs(GeoDistanceToLine(&centre, &ray) - a->r) < GEO_TOL) grazed = true;
        // An arc's end is shared with the neighbouring element, which could count the same
        // crossing again. A full circle has no such ends.
        if (a->sweep != 360.0) {
          const tagBPOINT ends[2] = {CircPoint(a, a->start), CircPoint(a, a->start + a->sweep)};
          for (int h = 0; h < k; ++h)
            if (GeoPointsEqual(&hits[h], &ends[0]) || GeoPointsEqual(&hits[h], &ends[1]))
              grazed = true;
        }
      }
    }
    if (!grazed && (sums[0] & 1) == (sums[1] & 1)) return sums[0] & 1;
  }
  return -1;
}

// ---- Clipping ---------------------------------------------------------------------

int GeoClipLineToRect(int mode, const tagBLINE* line, const tagBLINE* rect, tagBLINE out[2]) {
  if (!IsFinitePoint(line->p1) || !IsFinitePoint(line->p2)) return -1;
  const int c1 = GeoOutCode(&line->p1, rect), c2 = GeoOutCode(&line->p2, rect);
  // A common bit means both ends lie beyond the same side, so the line cannot reach the rectangle.
  if (c1 & c2) return -1;
  if ((c1 | c2) == 0) return 0;

  // a moves until it is inside, then the ends are exchanged; q[0] and q[1]
  // follow the crossings on the side of p1 and of p2.
  tagBPOINT q[2] = {line->p1, line->p2};
  int code[2] = {c1, c2};
  int ia = 0;
  for (int guard = 0; (code[0] | code[1]) != 0; ++guard) {
    // Bounds the loop in case rounding keeps leaving a moved end just outside.
    if (guard > 16) return -1;
    if (code[ia] == 0) ia = 1 - ia;
    tagBPOINT& a = q[ia];
    const tagBPOINT& b = q[1 - ia];
    if (code[ia] & (GEO_OUT_LEFT | GEO_OUT_RIGHT)) {
      const double x = (code[ia] & GEO_OUT_LEFT) ? rect->p1.x : rect->p2.x;
      // y has to be computed before a.x is overwritten. The divisor is nonzero because b is not
      // beyond the same side. For a = (-2,0), b = (2,4) and x = 0 this gives y = 2.
      a.y = a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
      a.x = x;
    } else {
      const double y = (code[ia] & GEO_OUT_BOTTOM) ? rect->p1.y : rect->p2.y;
      a.x = a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
      a.y = y;
    }
    code[ia] = GeoOutCode(&a, rect);
    // After a move both ends can be beyond one side, as when the line passes a corner without
    // entering.
    if (code[0] & code[1]) return -1;
  }
  if (mode == 0) {
    out[0] = {q[0], q[1]};
    return 1;
  }
  // Both ends outside leaves two outer pieces: out[0] at the p2 end and out[1] at the p1 end.
  if (c1 != 0 && c2 != 0) {
    out[0] = {line->p2, q[1]};
    out[1] = {q[0], line->p1};
    return 2;
  }
  if (c1 != 0) out[0] = {line->p1, q[0]};
  else out[0] = {line->p2, q[1]};
  return 1;
}

// Cuts the arc at its crossings with the sides and keeps the pieces on the wanted side. Returns -1
// for wholly outside, 0 for wholly inside, else the number of pieces. out may be null to get the
// count alone; otherwise it needs room for GEO_CLIP_ARC_MAX arcs.
int GeoClipArcToRect(int mode, const tagBCIRC* arc, const tagBLINE* rect, tagBCIRC* out) {
  if (out) out[0] = *arc;
  if (!std::isfinite(arc->cx) || !std::isfinite(arc->cy) || !std::isfinite(arc->r) ||
      !std::isfinite(arc->start) || !std::isfinite(arc->sweep))
    return -1;
  const bool full = (arc->sweep == 360.0);
  const tagBPOINT lo{arc->cx - arc->r, arc->cy - arc->r}, hi{arc->cx + arc->r, arc->cy + arc->r};
  const int b = GeoOutCode(&lo, rect), c = GeoOutCode(&hi, rect);
  if (b == 0 && c == 0) return 0;
  if (full && ((b & (GEO_OUT_RIGHT | GEO_OUT_TOP)) || (c & (GEO_OUT_LEFT | GEO_OUT_BOTTOM))))
    return -1;

  // The extra place holds the repeated first angle of a full circle.
  double angles[GEO_CLIP_ARC_MAX + 1];
  int n = 0;
  if (!full) {
    angles[n++] = GeoNormalizeAngle(arc->start);
    angles[n++] = GeoNormalizeAngle(arc->start + arc->sweep);
  }
  const int ends = n;
  tagBPOINT poly[5];
  GeoRectToPolygon(rect, poly);
  for (int i = 0; i < 4; ++i) {
    const tagBLINE edge{poly[i], poly[i + 1]};
    tagBPOINT hits[2];
    const int k = GeoIntersectLineArc(&edge, arc, hits);
    for (int h = 0; h < k; ++h) {
      const double a = GeoArcAngleOfPoint360(arc, &hits[h]);
      bool dup = false;
      // A crossing at a corner of the rectangle is found on two sides, and an arc may end on a
      // side; without this test either would create an empty piece.
      for (int j = 0; j < n; ++j)
        if (std::fabs(angles[j] - a) < GEO_PARALLEL_TOL) dup = true;
      if (!dup && n < GEO_CLIP_ARC_MAX) angles[n++] = a;
    }
  }
  if (n == 0) return -1;
  // No crossing besides the arc's own ends: the arc stays on one side, so its middle decides for
  // the whole.
  if (n == ends) {
    tagBPOINT mid = CircPoint(arc, arc->start + arc->sweep / 2);
    return GeoPointInLineBox(&mid, rect) ? 0 : -1;
  }
  n = GeoSortAngles(n, angles);
  // A circle has no ends, so the first cut is repeated to close the ring: cuts at 40, 130 and 250
  // give 40-130, 130-250 and 250-40.
  if (full) angles[n++] = angles[0];

  int kept = 0;
  for (int i = 0; i + 1 < n; ++i) {
    const double a = angles[i], e = angles[i + 1];
    double mid = (a + e) / 2.0;
    double sweep = GeoNormalizeAngle(e - a);
    if (full && n == 2) {
      // A circle that meets the rectangle at one point only: the piece is the
      // whole loop from that point round to itself.
      mid = a + 180.0;
      sweep = 360.0;
    } else if (a > e) {
      // The piece runs through 0 degrees, and the plain mean lies opposite it: from 300 to 20 the
      // mean is 160, the true middle 340.
      mid += 180.0;
    }
    const tagBPOINT test = CircPoint(arc, mid);
    const bool inside = GeoOutCode(&test, rect) == 0;
    // A nonzero mode keeps the pieces inside and zero those outside, the reverse of
    // GeoClipLineToRect.
    if (inside != (mode != 0)) continue;
    if (out) {
      out[kept] = *arc;
      out[kept].start = a;
      out[kept].sweep = sweep;
    }
    ++kept;
  }
  // No piece kept means the arc lies wholly on the other side: report it with
  // the codes for that instead of a count of 0, which reads as "inside".
  if (kept == 0) {
    if (out) out[0] = *arc;
    return mode != 0 ? -1 : 0;
  }
  return kept;
}

int GeoClipArcToPolygonRect(int mode, const tagBCIRC* arc, const tagBPOINT poly[5], tagBCIRC* out) {
  // Two opposite corners describe the rectangle just when its sides are parallel to the axes; a
  // turned one would be replaced by the box around this diagonal.
  tagBLINE rect{poly[0], poly[2]};
  GeoNormalizeRect(&rect);
  return GeoClipArcToRect(mode, arc, &rect, out);
}

int GeoArcInsideRect(const tagBCIRC* arc, const tagBLINE* rect) {
  const tagBLINE box = CircleBox(arc);
  // If the box of the whole circle fits, so does every part of it. Otherwise a full circle sticks
  // out, and an arc needs the closer test below.
  if (GeoLineInLineBox(&box, rect)) return 1;
  if (std::fabs(arc->sweep - 360.0) <= GEO_TOL) return 0;
  // Widened so that an arc touching a side from within does not count as crossing it.
  const tagBLINE wide{{rect->p1.x - GEO_ONLINE_TOL, rect->p1.y - GEO_ONLINE_TOL},
                      {rect->p2.x + GEO_ONLINE_TOL, rect->p2.y + GEO_ONLINE_TOL}};
  tagBPOINT poly[5];
  GeoRectToPolygon(&wide, poly);
  for (int i = 0; i < 4; ++i) {
    const tagBLINE edge{poly[i], poly[i + 1]};
    tagBPOINT hits[2];
    if (GeoIntersectLineArc(&edge, arc, hits) > 0) return 0;
  }
  // Without a crossing the arc is entirely on one side, so its start point decides.
  const tagBPOINT start = CircPoint(arc, arc->start);
  return GeoPointInLineBox(&start, rect);
}

int GeoArcInsidePolygonRect(const tagBCIRC* arc, const tagBPOINT poly[5]) {
  tagBLINE rect{poly[0], poly[2]};
  GeoNormalizeRect(&rect);
  return GeoArcInsideRect(arc, &rect);
}

// ---- Ordering ---------------------------------------------------------------------

int GeoSortPointsAlongLine(int count, tagBPOINT* pts) {
  if (count <= 2) return count < 0 ? 0 : count;
  // Trailing points near the first are dropped, because the axis and the direction are read from
  // the first and last points, which must differ.
  int n = count;
  while (n > 1 && GeoPointsNear(&pts[n - 1], &pts[0], GEO_TOL)) --n;
  if (n <= 2) return n;
  // The axis with the larger extent keeps the keys of a steep or flat line from falling together.
  const bool useY = std::fabs(pts[n - 1].y - pts[0].y) >= std::fabs(pts[n - 1].x - pts[0].x);
  auto key = [useY](const tagBPOINT& p) { return useY ? p.y : p.x; };
  const bool descending = key(pts[0]) > key(pts[n - 1]);
  for (int i = 1; i < n - 1; ++i) {
    int best = i;
    for (int j = i + 1; j < n; ++j) {
      const bool better = descending ? key(pts[j]) > key(pts[best]) : key(pts[j]) < key(pts[best]);
      if (better) best = j;
    }
    if (best != i) std::swap(pts[i], pts[best]);
  }
  int kept = 1;
  for (int i = 1; i < n; ++i) {
    // Compared with the last point kept, not the direct neighbour, so a run of close points cannot
    // be skipped as a whole once it has moved GEO_TOL away.
    if (std::fabs(key(pts[i]) - key(pts[kept - 1])) < GEO_TOL) continue;
    pts[kept++] = pts[i];
  }
  return kept;
}

// ---- Bounds ------------------------------------------------------------------------

void GeoBoundsAddArc(const tagBCIRC* arc, tagBPOINT* minPt, tagBPOINT* maxPt) {
  const double cx = arc->cx, cy = arc->cy, r = arc->r;
  if (arc->sweep == 360.0) {
    const tagBPOINT lo{cx - r, cy - r}, hi{cx + r, cy + r};
    GeoBoundsAddPoint(&lo, minPt, maxPt);
    GeoBoundsAddPoint(&hi, minPt, maxPt);
    return;
  }
  // The axes through the centre meet the circle at its extreme points, and the line-arc test keeps
  // those within the sweep. An arc from 45 to 135 degrees needs this: its extreme at 90 lies
  // beyond both ends. Reaching 2 * r from the centre keeps the axis ends clear of the circle.
  const tagBLINE axes[2] = {{{cx - 2 * r, cy}, {cx + 2 * r, cy}},
                            {{cx, cy - 2 * r}, {cx, cy + 2 * r}}};
  for (const tagBLINE& axis : axes) {
    tagBPOINT hits[2];
    const int n = GeoIntersectLineArc(&axis, arc, hits);
    for (int i = 0; i < n; ++i) GeoBoundsAddPoint(&hits[i], minPt, maxPt);
  }
  const tagBPOINT centre{cx, cy};
  // The ends bound the arc where it stops short of an extreme point; the middle lies on the arc
  // too, so adding it cannot make the bounds too large.
  const double angles[3] = {arc->start, arc->start + arc->sweep / 2, arc->start + arc->sweep};
  for (double a : angles) {
    tagBPOINT p;
    GeoPolarPoint(&centre, a, r, &p);
    GeoBoundsAddPoint(&p, minPt, maxPt);
  }
}
