// Pure geometry of the line commands.

#include "cad/commands/line_geometry.h"

#include <cmath>

#include "common/geometry/geo_arc.h"
#include "common/geometry/geo_intersect.h"
#include "common/geometry/geo_measure.h"

namespace tv {

namespace {

constexpr double kRadToDeg = 57.29577951471995;

tagBPOINT Rotated(double vx, double vy, double angle) {
  const double t = angle / kRadToDeg;
  return {vx * std::cos(t) - vy * std::sin(t), vx * std::sin(t) + vy * std::cos(t)};
}

}  // namespace

// The angle is first folded to a direction below 180 degrees, because a line at 190 degrees is the
// same line as one at 10. Nearly horizontal and vertical lines are handled apart, since their
// crossings with parallel edges would be far away or missing.
void LineThroughPointInExtent(const tagBLINE& extent, const tagBPOINT& pt, double angle,
                              tagBLINE* out) {
  const double x0 = std::fmin(extent.p1.x, extent.p2.x), x1 = std::fmax(extent.p1.x, extent.p2.x);
  const double y0 = std::fmin(extent.p1.y, extent.p2.y), y1 = std::fmax(extent.p1.y, extent.p2.y);
  double a = GeoNormalizeAngle(angle);
  while (a + 0.1 >= 180.0) a -= 180.0;
  // Folding can leave a slightly negative value: 179.95 becomes -0.05, and the absolute value 0.05
  // then passes the horizontal test below.
  a = std::fabs(a);
  if (a < 0.1) {
    *out = {{x0, pt.y}, {x1, pt.y}};
    return;
  }
  if (std::fabs(a - 90.0) < 0.1) {
    *out = {{pt.x, y0}, {pt.x, y1}};
    return;
  }
  const double diagonal = std::hypot(x1 - x0, y1 - y0);
  tagBLINE l;
  GeoCenteredLine(&pt, angle, 2 * diagonal, &l);
  const tagBLINE bottom{{x0, y0 + 0.01}, {x1, y0 + 0.01}};
  const tagBLINE top{{x0, y1 - 0.01}, {x1, y1 - 0.01}};
  tagBPOINT b, t;
  if (GeoIntersectInfiniteLines(&l, &bottom, &b) && GeoIntersectInfiniteLines(&l, &top, &t)) {
    l = {b, t};
    // The ends must be in x order before the side cuts, which replace p1 at the left edge and p2
    // at the right edge; with the ends reversed each cut would keep the piece outside the extent.
    if (l.p1.x > l.p2.x) GeoSwapPoint(&l.p1, &l.p2);
  }
  const tagBLINE left{{x0 + 0.01, y0}, {x0 + 0.01, y1}};
  const tagBLINE right{{x1 - 0.01, y0}, {x1 - 0.01, y1}};
  tagBPOINT x;
  // Both side tests use this uncut copy, so moving p1 at the left edge cannot change the result at
  // the right edge.
  const tagBLINE seg = l;
  if (GeoIntersectLines(&seg, &left, &x) == GEO_CROSS_INSIDE) l.p1 = x;
  if (GeoIntersectLines(&seg, &right, &x) == GEO_CROSS_INSIDE) l.p2 = x;
  *out = l;
}

// The corners are laid out relative to the anchor, turned, and then shifted to c, which keeps the
// anchor fixed. With w=10, h=4, b=5, d=2 the first corner is (-5, -2); at 90 degrees it turns to
// (2, -5) before c is added.
void CmdRectOutlineAtAnchor(const CmdRectSize& s, double angle, const tagBPOINT& c,
                            tagBPOINT out[5]) {
  const double xs[4] = {-s.b, s.w - s.b, s.w - s.b, -s.b};
  const double ys[4] = {-s.d, -s.d, s.h - s.d, s.h - s.d};
  for (int i = 0; i < 4; ++i) {
    const tagBPOINT v = Rotated(xs[i], ys[i], angle);
    out[i] = {c.x + v.x, c.y + v.y};
  }
  out[4] = out[0];
}

int CmdFilletArc(tagBCIRC* out, const tagBLINE& a, const tagBLINE& b, tagBPOINT tangent[2],
                 double r) {
  // Each line moved by r towards the other line's far end.
  tagBLINE ma, mb;
  GeoOffsetLine(&a, GeoIsRightOfLine(&b.p2, &a) ? GEO_SIDE_RIGHT : GEO_SIDE_LEFT, r, &ma);
  GeoOffsetLine(&b, GeoIsRightOfLine(&a.p1, &b) ? GEO_SIDE_RIGHT : GEO_SIDE_LEFT, r, &mb);
  tagBPOINT centre;
  // The centre has distance r from both lines, so it is the crossing of the two moved lines.
  if (!GeoIntersectInfiniteLines(&ma, &mb, &centre)) return 0;
  tagBCIRC c{centre.x, centre.y, r, 0, 360};
  tagBPOINT pa[2], pb[2];
  // A tangent circle can miss its line by rounding; the foot of the perpendicular from the centre
  // then serves as the tangent point.
  if (GeoIntersectCircleLine(&c, &a, pa) == 0) GeoPerpendicularFoot(&centre, &a, &pa[0]);
  if (GeoIntersectCircleLine(&c, &b, pb) == 0) GeoPerpendicularFoot(&centre, &b, &pb[0]);
  tangent[0] = pa[0];
  tangent[1] = pb[0];
  double angles[2] = {GeoAngleTo360(&centre, &pa[0]), GeoAngleTo360(&centre, &pb[0])};
  GeoArcSetMinorBetweenAngles(&c, angles);
  *out = c;
  return 1;
}

int CmdJoinSegmentCorner(tagBLINE n[2], const double offsets[2], tagBCIRC arcs[2], double r,
                         const int* counts, tagBLINE prev[2]) {
  bool counted[2] = {false, false};
  double radius[2] = {r, r};
  int sides = 1;
  if (!counts) {
    counted[0] = true;
  } else if (counts[0] == 1 && counts[1] == 1) {
    tagBPOINT x;
    if (GeoIntersectInfiniteLines(&prev[0], &n[0], &x)) {
      prev[0].p2 = x;
      n[0].p1 = x;
      counted[0] = true;
    }
  } else if (counts[0] == 2 && counts[1] == 2) {
    sides = 2;
    const tagBLINE across{prev[0].p1, prev[1].p1};
    // Tells on which side of the line through both previous starts the run goes forward; a
    // crossing on the other side lies behind the segment and would reverse it.
    const int ahead = GeoIsRightOfLine(&prev[0].p2, &across);
    int firstCounted = -1;
    for (int i = 0; i < 2; ++i) {
      tagBPOINT x;
      if (!GeoIntersectInfiniteLines(&prev[i], &n[i], &x)) continue;
      if (GeoIsRightOfLine(&x, &across) != ahead) continue;
      prev[i].p2 = x;
      n[i].p1 = x;
      counted[i] = true;
      if (firstCounted < 0) firstCounted = i;
    }
    // Both arcs share one centre: on a right turn it lies right of the
    // run, so a side's radius is r less its (rightward) offset; on a left
    // turn r plus it.
    const bool rightTurn =
        firstCounted < 0 || GeoIsRightOfLine(&n[firstCounted].p2, &prev[firstCounted]);
    // With r=10 and offsets -2 and 3, a right turn gives radii 12 and 7, a left turn 8 and 13.
    for (int i = 0; i < 2; ++i) radius[i] = rightTurn ? r - offsets[i] : r + offsets[i];
  } else {
    return 0;
  }
  // The ends have already been moved to the crossing, so a radius near zero still gives a joined,
  // sharp corner, just without arcs.
  if (r < 0.001) return 0;
  int made = 0;
  for (int i = 0; i < sides; ++i) {
    if (!counted[i] || radius[i] <= 0) continue;
    tagBCIRC arc;
    tagBPOINT t[2];
    if (!CmdFilletArc(&arc, prev[i], n[i], t, radius[i])) continue;
    prev[i].p2 = t[0];
    n[i].p1 = t[1];
    // Arcs are packed from index 0, so arcs[0] belongs to the second side when the first side got
    // none.
    arcs[made++] = arc;
  }
  return made;
}

int GeoTangentPointsFromPoint(tagBPOINT out[2], const tagBPOINT& p, const tagBCIRC& c) {
  const double dx = c.cx - p.x, dy = c.cy - p.y;
  const double d = std::hypot(dx, dy);
  if (d < c.r || d < GEO_TOL) return 0;
  // Tangent length from the right triangle of p, centre and touching point. For p at the origin,
  // the centre at (5, 0) and r=3: t=4, along=3.2, across=2.4, so the points are (3.2, 2.4) and
  // (3.2, -2.4).
  const double t = std::sqrt(d * d - c.r * c.r);
  const double ux = dx / d, uy = dy / d;
  const double along = t * t / d, across = t * c.r / d;
  out[0] = {p.x + along * ux - across * uy, p.y + along * uy + across * ux};
  out[1] = {p.x + along * ux + across * uy, p.y + along * uy - across * ux};
  return 2;
}

int GeoCommonTangents(const tagBCIRC& c1, const tagBCIRC& c2, tagBPOINT on1[4], tagBPOINT on2[4]) {
  const double d = std::hypot(c2.cx - c1.cx, c2.cy - c1.cy);
  if (d < GEO_TOL || d < std::fabs(c1.r - c2.r)) return 0;
  const double phi = std::atan2(c2.cy - c1.cy, c2.cx - c1.cx) * kRadToDeg;
  auto acosDeg = [](double v) { return std::fabs(v) > 1 ? 0.0 : std::acos(v) * kRadToDeg; };
  const tagBCIRC f1{c1.cx, c1.cy, c1.r, 0, 360}, f2{c2.cx, c2.cy, c2.r, 0, 360};
  // An outer tangent touches both circles at the same angle from the centre line. Radii 5 and 2 at
  // distance 6 give acos(3/6), 60 degrees to either side. An inner tangent touches the second
  // circle on the opposite side, hence the added 180 below.
  const double outer = acosDeg((c1.r - c2.r) / d);
  auto set = [&](int j, double a1, double a2) {
    GeoCircPointAt(&f1, a1, &on1[j]);
    GeoCircPointAt(&f2, a2, &on2[j]);
  };
  if (d > c1.r + c2.r) {
    const double inner = acosDeg((c1.r + c2.r) / d);
    set(0, phi + outer, phi + outer);
    set(1, phi + inner, phi + inner + 180);
    set(2, phi - inner, phi - inner + 180);
    set(3, phi - outer, phi - outer);
    return 4;
  }
  set(0, phi + outer, phi + outer);
  set(1, phi - outer, phi - outer);
  return 2;
}

int CmdTangentBetween(const CmdElement& a, const CmdElement& b, tagBLINE* out) {
  const bool ca = a.kind == 16, cb = b.kind == 16;
  if (!ca && !cb) {
    *out = {a.click, b.click};
    return 1;
  }
  if (ca != cb) {
    const CmdElement& pe = ca ? b : a;
    const CmdElement& ce = ca ? a : b;
    tagBPOINT t[2];
    if (GeoTangentPointsFromPoint(t, pe.click, ce.circ) == 0) return 0;
    // Of the two tangents from the point, the one touching nearer to the click on the circle is
    // taken.
    const tagBPOINT* near = GeoNearerOfTwo(&ce.click, t);
    *out = ca ? tagBLINE{*near, pe.click} : tagBLINE{pe.click, *near};
    return 1;
  }
  tagBPOINT p1[4], p2[4];
  const int n = GeoCommonTangents(a.circ, b.circ, p1, p2);
  if (n == 0) return 0;
  int best = 0;
  double bestSum = 0;
  for (int j = 0; j < n; ++j) {
    // The clicks choose the tangent: the one whose touching points have the smallest summed
    // distance from the two clicks wins, and the first one wins a tie.
    const double s = GeoDistance(&p1[j], &a.click) + GeoDistance(&p2[j], &b.click);
    if (j == 0 || s < bestSum) {
      best = j;
      bestSum = s;
    }
  }
  *out = {p1[best], p2[best]};
  return 1;
}

}  // namespace tv
