// Corner constructions: trims from a corner, element crossings and fillets.

#include "common/geometry/geo_corner.h"

#include <cmath>

#include "common/geometry/geo_arc.h"
#include "common/geometry/geo_intersect.h"
#include "common/geometry/geo_matrix.h"
#include "common/geometry/geo_measure.h"

namespace {

// Scaled by the radius once that exceeds 1, so the tangency margin is absolute for small circles
// and relative for large ones: 1e-9 at radius 0.5, 1e-6 at radius 1000.
constexpr double kTouch = 1e-9;

// The crossings of an infinite line with a full circle; the count.
int CircleLine(const tagBCIRC& c, const tagBLINE& l, tagBPOINT out[2]) {
  const tagBPOINT centre{c.cx, c.cy};
  tagBPOINT foot;
  GeoPerpendicularFoot(&centre, &l, &foot);
  const double d = GeoDistance(&centre, &foot);
  const double dx = l.p2.x - l.p1.x, dy = l.p2.y - l.p1.y;
  const double len = std::hypot(dx, dy);
  // Coinciding end points give no direction; leaving here keeps the divisions by len defined.
  if (len <= 0) return 0;
  const double slack = kTouch * std::fmax(1.0, c.r);
  if (d > c.r + slack) return 0;
  // A near touch yields one point instead of two almost equal ones. Past this test d is below the
  // radius, so the square root gets a positive argument.
  if (d >= c.r - slack) {
    out[0] = foot;
    return 1;
  }
  // Half the chord, by Pythagoras: radius 5 and d = 3 give h = 4, one point 4 units to either side
  // of the foot.
  const double h = std::sqrt(c.r * c.r - d * d);
  out[0] = {foot.x + dx / len * h, foot.y + dy / len * h};
  out[1] = {foot.x - dx / len * h, foot.y - dy / len * h};
  return 2;
}

// The crossings of two full circles; the count.
int CircleCircle(const tagBCIRC& a, const tagBCIRC& b, tagBPOINT out[2]) {
  const double dx = b.cx - a.cx, dy = b.cy - a.cy;
  const double d = std::hypot(dx, dy);
  // Circles with a common centre either miss or coincide; both count as no crossing, and the
  // divisions by d need it nonzero.
  if (d <= 0) return 0;
  const double slack = kTouch * std::fmax(1.0, std::fmax(a.r, b.r));
  if (d > a.r + b.r + slack || d < std::fabs(a.r - b.r) - slack) return 0;
  // Distance from a's centre to the common chord. Radii 13 and 15 with d = 14 give 140 / 28 = 5,
  // and then a half chord of 12.
  const double along = (d * d + a.r * a.r - b.r * b.r) / (2 * d);
  const double h2 = a.r * a.r - along * along;
  const tagBPOINT m{a.cx + dx / d * along, a.cy + dy / d * along};
  // Touching from outside (d near the sum of the radii) or from inside (d near their difference)
  // gives the single point m.
  if (h2 <= slack * slack * 4 || d >= a.r + b.r - slack || d <= std::fabs(a.r - b.r) + slack) {
    out[0] = m;
    return 1;
  }
  const double h = std::sqrt(h2);
  out[0] = {m.x - dy / d * h, m.y + dx / d * h};
  out[1] = {m.x + dy / d * h, m.y - dx / d * h};
  return 2;
}

}  // namespace

void GeoTrimLineFromCorner(const tagBLINE* line, tagBLINE* out, const tagBPOINT* p,
                           const tagBPOINT* x) {
  const double a = GeoLineAngle(line);
  const double b = GeoAngleTo(x, p);
  // The smaller angle between the two directions.
  double diff = std::fmod(std::fabs(a - b), 360.0);
  // Folds the difference into 0..180: directions of 350 and 10 degrees differ by 340, which
  // becomes 20.
  if (diff > 180.0) diff = 360.0 - diff;
  // Built completely before *out is written, so out may be the same object as line.
  const tagBLINE kept = diff < 45.0 ? tagBLINE{*p, line->p2} : tagBLINE{line->p1, *p};
  *out = kept;
}

// Line pairs give at most one crossing, so ref matters just for pairs with a circle. *out is left
// untouched when the result is 0.
int GeoIntersectElementPair(const int kinds[2], const tagBLINE lines[2], const tagBCIRC circles[2],
                            const tagBPOINT* ref, tagBPOINT* out) {
  tagBPOINT pts[2];
  int n = 0;
  const bool line0 = kinds[0] == GEO_CORNER_LINE, line1 = kinds[1] == GEO_CORNER_LINE;
  if (line0 && line1) {
    n = GeoIntersectInfiniteLines(&lines[0], &lines[1], &pts[0]) ? 1 : 0;
  } else if (line0) {
    n = CircleLine(circles[1], lines[0], pts);
  } else if (line1) {
    n = CircleLine(circles[0], lines[1], pts);
  } else {
    n = CircleCircle(circles[0], circles[1], pts);
  }
  if (n == 0) return 0;
  *out = pts[0];
  // With equal distances the strict comparison keeps pts[0].
  if (n == 2 && GeoDistance(&pts[1], ref) < GeoDistance(&pts[0], ref)) *out = pts[1];
  return 1;
}

// The centre of the fillet lies at distance r from both elements, so it is found by crossing
// copies of them shifted by r; the tangent points are then taken on the unshifted originals. On a
// result of 0 *arc is unchanged, though tangents may be partly filled.
int GeoFilletArc(const tagBPOINT pick[2], const int kinds[2], const tagBLINE lines[2],
                 const tagBCIRC circles[2], tagBCIRC* arc, tagBPOINT tangents[2], double r) {
  tagBLINE moved[2] = {lines[0], lines[1]};
  tagBCIRC grown[2] = {circles[0], circles[1]};
  for (int i = 0; i < 2; ++i) {
    const tagBPOINT& other = pick[1 - i];
    if (kinds[i] == GEO_CORNER_LINE) {
      const int side = GeoIsRightOfLine(&other, &lines[i]) ? GEO_SIDE_RIGHT : GEO_SIDE_LEFT;
      GeoOffsetLine(&lines[i], side, r, &moved[i]);
    } else {
      const tagBPOINT c{circles[i].cx, circles[i].cy};
      // The other pick outside the circle puts the fillet outside, else inside: radius 10 and r =
      // 2 give 12 or 8.
      const double rr =
          GeoDistance(&other, &c) > circles[i].r ? circles[i].r + r : circles[i].r - r;
      // Written as a negation so that a NaN radius fails too.
      if (!(rr > 0)) return 0;
      grown[i].r = rr;
    }
  }
  tagBPOINT centre;
  if (!GeoIntersectElementPair(kinds, moved, grown, &pick[0], &centre)) return 0;
  tagBCIRC fillet;
  GeoCircleFromCenter(r, &fillet, &centre);
  double angles[2];
  for (int i = 0; i < 2; ++i) {
    // The tangent point: the foot of the centre on a line, the point of the
    // circle on the line of the two centres.
    if (kinds[i] == GEO_CORNER_LINE) {
      GeoPerpendicularFoot(&centre, &lines[i], &tangents[i]);
    } else {
      const tagBPOINT c{circles[i].cx, circles[i].cy};
      const double d = GeoDistance(&centre, &c);
      if (d <= 0) return 0;
      tangents[i] = {c.x + (centre.x - c.x) / d * circles[i].r,
                     c.y + (centre.y - c.y) / d * circles[i].r};
    }
    // Measured about the fillet's own centre, which is why the circle has to be set up before this
    // loop.
    angles[i] = GeoArcAngleOfPoint360(&fillet, &tangents[i]);
  }
  GeoArcSetMinorBetweenAngles(&fillet, angles);
  *arc = fillet;
  return 1;
}

void GeoArcFlipOverChord(const tagBCIRC* arc, tagBCIRC* out) {
  tagBPOINT s, e;
  GeoArcStartPoint(arc, &s);
  GeoArcEndPoint(arc, &e);
  const tagBLINE chord{s, e};
  tagGEOMATRIX m;
  GeoMatrixMirrorLine(&chord, &m);
  const tagBPOINT c{arc->cx, arc->cy};
  tagBPOINT mc;
  GeoMatrixApplyTo(&m, &c, &mc);
  const double f = GeoAngleTo(&s, &e);
  tagBCIRC r = *arc;
  r.cx = mc.x;
  r.cy = mc.y;
  // Mirroring about a direction f turns an angle a into 2f - a and reverses the sense, so the old
  // end becomes the new start and the sweep keeps its sign. Start 0, sweep 90 and a chord at 135
  // give 270 - 90 = 180.
  r.start = GeoNormalizeAngle(2 * f - (arc->start + arc->sweep));
  *out = r;
}
