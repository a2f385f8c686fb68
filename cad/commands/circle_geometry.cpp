// The geometry of the circle commands.

#include "cad/commands/circle_geometry.h"

#include <cmath>
#include <utility>
#include <vector>

#include "cad/model/fig_records.h"
#include "common/geometry/geo_arc.h"
#include "common/geometry/geo_intersect.h"
#include "common/geometry/geo_measure.h"

namespace tv {

namespace {

// Radii and distances below this are none.
constexpr double kTiny = GEO_TOL;

tagBCIRC FullCircle(const tagBPOINT& c, double r) { return {c.x, c.y, r, 0, 360}; }

// The infinite line moved sideways by d towards a point (exactly: the
// direction's unit normal, so that its distance is d whatever the slope).
// false for a line without direction.
bool MovedTowards(const tagBLINE& l, const tagBPOINT& towards, double d, tagBLINE* out) {
  const double dx = l.p2.x - l.p1.x, dy = l.p2.y - l.p1.y;
  const double len = std::hypot(dx, dy);
  if (!(len >= kTiny)) return false;
  // The left normal; the point's side decides the sign.
  double nx = -dy / len, ny = dx / len;
  const double side = nx * (towards.x - l.p1.x) + ny * (towards.y - l.p1.y);
  // A negative side means the left normal points away from the given point. For the line
  // (0,0)-(10,0), the point (3,-5) and d = 2, side is -5, so the normal flips to (0,-1) and the
  // line moves to y = -2. A point on the line itself keeps the left normal.
  if (side < 0) {
    nx = -nx;
    ny = -ny;
  }
  out->p1 = {l.p1.x + nx * d, l.p1.y + ny * d};
  out->p2 = {l.p2.x + nx * d, l.p2.y + ny * d};
  return true;
}

// The distance from a click to the circle of radius r about c (measured to
// the circle's point in the click's direction).
double ClickGap(const tagBPOINT& click, const tagBPOINT& c, double r) {
  return std::fabs(GeoDistance(&click, &c) - r);
}

// A centre at distance r from both points is where the circles of radius r about them meet. There
// is none when the points lie more than 2r apart. With two solutions the first one returned is
// taken, as the clicks are the points themselves and cannot choose.
int SolvePoints(const TangentElement& a, const TangentElement& b, double r, tagBPOINT* c) {
  const tagBCIRC ca = FullCircle(a.pt, r), cb = FullCircle(b.pt, r);
  tagBPOINT x[2];
  if (GeoIntersectCircles(&ca, &cb, x) == 0) return 0;
  *c = x[0];
  return 1;
}

// The centre lies on the parallel at distance r on the point's side, and at r from the point. For
// the line y = 0, the point (0,8) and r = 5, the parallel y = 5 gives the centres (-4,5) and
// (4,5); the one nearer the click on the line wins.
int SolvePointLine(const TangentElement& a, const TangentElement& b, double r, tagBPOINT* c) {
  tagBLINE moved;
  if (!MovedTowards(b.line, a.pt, r, &moved)) return 0;
  const tagBCIRC ca = FullCircle(a.pt, r);
  tagBPOINT x[2];
  if (GeoIntersectCircleLine(&ca, &moved, x) == 0) return 0;
  *c = *GeoNearerOfTwo(&b.pt, x);
  return 1;
}

// The centre is r from the point and either R + r (touching from outside) or |r - R| (one circle
// inside the other) from the given centre, R being the given radius. With R = 10 and r = 4 these
// distances are 14 and 6.
int SolvePointCircle(const TangentElement& a, const TangentElement& b, double r, tagBPOINT* c) {
  const tagBCIRC ca = FullCircle(a.pt, r);
  const tagBPOINT m{b.circ.cx, b.circ.cy};
  const tagBCIRC given = FullCircle(m, b.circ.r);
  std::vector<tagBPOINT> cands;
  for (const double rr : {b.circ.r + r, std::fabs(r - b.circ.r)}) {
    // With equal radii the inner distance is 0: the new circle would coincide with the given one,
    // so that case is left out.
    if (rr < kTiny) continue;
    const tagBCIRC cm = FullCircle(m, rr);
    tagBPOINT x[2];
    if (GeoIntersectCircles(&ca, &cm, x) == 2) cands.insert(cands.end(), x, x + 2);
  }
  if (cands.empty()) return 0;
  std::vector<tagBPOINT> touch(cands.size());
  // The candidates are compared by their centres' projections onto the given circle, not by the
  // centres, because the click was made on that circle. The index found in touch is valid for
  // cands too, as both keep the same order.
  for (std::size_t i = 0; i < cands.size(); ++i) GeoProjectToCircle(&cands[i], &given, &touch[i]);
  const int best = GeoNearestPointIndex(&b.pt, touch.data(), static_cast<int>(touch.size()));
  *c = cands[static_cast<std::size_t>(best)];
  return 1;
}

// Each line moves towards the click on the other, which picks one of the four corners of a
// crossing. For y = 0 clicked at (6,0) and x = 0 clicked at (0,7) with r = 2, the moved lines y =
// 2 and x = 2 meet at the centre (2,2).
int SolveLines(const TangentElement& a, const TangentElement& b, double r, tagBPOINT* c) {
  tagBLINE ma, mb;
  if (!MovedTowards(a.line, b.pt, r, &ma) || !MovedTowards(b.line, a.pt, r, &mb)) return 0;
  return GeoIntersectInfiniteLines(&ma, &mb, c) ? 1 : 0;
}

int SolveLineCircle(const TangentElement& a, const TangentElement& b, double r, double longLine,
                    tagBPOINT* c) {
  tagBLINE moved;
  if (!MovedTowards(a.line, b.pt, r, &moved)) return 0;
  const tagBPOINT m{b.circ.cx, b.circ.cy};
  std::vector<tagBPOINT> cands;
  for (const double rr : {b.circ.r + r, std::fabs(r - b.circ.r)}) {
    if (rr < kTiny) continue;
    const tagBCIRC cm = FullCircle(m, rr);
    tagBPOINT x[2];
    if (GeoIntersectCircleLine(&cm, &moved, x) == 2) cands.insert(cands.end(), x, x + 2);
  }
  if (cands.empty()) return 0;
  // Only the candidates on the line click's side of the perpendicular
  // through the circle's click (all of them when none is).
  tagBLINE cut;
  GeoCenteredLine(&b.pt, GeoLineAngle(&a.line) + 90.0, longLine, &cut);
  const int sideA = GeoIsRightOfLine(&a.pt, &cut);
  std::vector<tagBPOINT> kept;
  for (const tagBPOINT& p : cands)
    if (GeoIsRightOfLine(&p, &cut) == sideA) kept.push_back(p);
  if (kept.empty()) kept = cands;
  std::size_t best = 0;
  for (std::size_t i = 1; i < kept.size(); ++i)
    if (ClickGap(b.pt, kept[i], r) < ClickGap(b.pt, kept[best], r)) best = i;
  *c = kept[best];
  return 1;
}

// Two distances from each given centre, outer and inner, make four pairs with up to two crossings
// each, so at most eight candidates. The smallest sum of both click gaps decides; on a tie the
// earlier candidate stays.
int SolveCircles(const TangentElement& a, const TangentElement& b, double r, tagBPOINT* c) {
  const tagBPOINT ma{a.circ.cx, a.circ.cy}, mb{b.circ.cx, b.circ.cy};
  std::vector<tagBPOINT> cands;
  for (const double ra : {a.circ.r + r, std::fabs(a.circ.r - r)}) {
    if (ra < kTiny) continue;
    for (const double rb : {b.circ.r + r, std::fabs(b.circ.r - r)}) {
      if (rb < kTiny) continue;
      const tagBCIRC ca = FullCircle(ma, ra), cb = FullCircle(mb, rb);
      tagBPOINT x[2];
      if (GeoIntersectCircles(&ca, &cb, x) == 2) cands.insert(cands.end(), x, x + 2);
    }
  }
  if (cands.empty()) return 0;
  std::size_t best = 0;
  double bestScore = 0;
  for (std::size_t i = 0; i < cands.size(); ++i) {
    const double s = ClickGap(a.pt, cands[i], r) + ClickGap(b.pt, cands[i], r);
    if (i == 0 || s < bestScore) {
      best = i;
      bestScore = s;
    }
  }
  *c = cands[best];
  return 1;
}

// The touch point of a touching circle on an element.
tagBPOINT TouchPoint(const tagBCIRC& circle, const TangentElement& e) {
  tagBPOINT x[2];
  if (IsLineElement(e)) {
    // Rounding can leave a touching circle just short of the line, with no intersection at all.
    // The perpendicular foot of the centre then stands in for the touch point; the circle branch
    // projects the centre for the same reason.
    if (GeoIntersectCircleLine(&circle, &e.line, x) > 0) return x[0];
    const tagBPOINT c{circle.cx, circle.cy};
    GeoPerpendicularFoot(&c, &e.line, &x[0]);
    return x[0];
  }
  if (IsCircleElement(e)) {
    const tagBCIRC given = FullCircle({e.circ.cx, e.circ.cy}, e.circ.r);
    if (GeoIntersectCircles(&given, &circle, x) > 0) return x[0];
    const tagBPOINT c{circle.cx, circle.cy};
    GeoProjectToCircle(&c, &given, &x[0]);
    return x[0];
  }
  return e.pt;
}

}  // namespace

bool IsLineElement(const TangentElement& e) { return e.kind == FIG_LINE; }
bool IsCircleElement(const TangentElement& e) { return e.kind == FIG_CIRCLE; }
bool IsPointElement(const TangentElement& e) { return !IsLineElement(e) && !IsCircleElement(e); }

int SolveTangentCircle2(const TangentElement in[2], double r, double longLine, tagBCIRC* out) {
  // Written as a negated comparison so that a NaN radius is refused as well.
  if (!(r >= kTiny) || !std::isfinite(r)) return 0;
  const TangentElement* a = &in[0];
  const TangentElement* b = &in[1];
  // A line before a circle, a point before either.
  if (IsCircleElement(*a) && IsLineElement(*b)) std::swap(a, b);
  // After both swaps the order is point, line, circle, so six solvers cover all the pairings. Only
  // the pointers are exchanged; the caller's array keeps its order.
  if (IsPointElement(*b) && !IsPointElement(*a)) std::swap(a, b);
  tagBPOINT c{0, 0};
  int ok = 0;
  if (IsPointElement(*a)) {
    if (IsPointElement(*b)) ok = SolvePoints(*a, *b, r, &c);
    else if (IsLineElement(*b)) ok = SolvePointLine(*a, *b, r, &c);
    else ok = SolvePointCircle(*a, *b, r, &c);
  } else if (IsLineElement(*a)) {
    if (IsLineElement(*b)) ok = SolveLines(*a, *b, r, &c);
    else ok = SolveLineCircle(*a, *b, r, longLine, &c);
  } else {
    ok = SolveCircles(*a, *b, r, &c);
  }
  if (!ok || !std::isfinite(c.x) || !std::isfinite(c.y)) return 0;
  *out = FullCircle(c, r);
  return 1;
}

// Solves by iteration: a circle is laid through the three current points, then each point slides
// along its element towards the place where the circle would just touch. It ends when no point
// moves any more, or gives 0 after maxRounds. The points in el are updated in place, also when it
// fails, while out is written only on success.
int CmdTangentCircle3(TangentElement el[3], tagBCIRC* out, int maxRounds) {
  // A point replaced by one this close has not moved.
  constexpr double kMoved = 1e-12;
  for (int round = 0; round < maxRounds; ++round) {
    const tagBPOINT pts[3] = {el[0].pt, el[1].pt, el[2].pt};
    tagBCIRC c;
    if (!GeoCircleThroughThreePoints(pts, &c)) return 0;
    c.start = 0;
    c.sweep = 360;
    if (!std::isfinite(c.cx) || !std::isfinite(c.cy) || !std::isfinite(c.r)) return 0;
    bool moved = false;
    for (int i = 0; i < 3; ++i) {
      TangentElement& e = el[i];
      tagBPOINT x[2];
      tagBPOINT next = e.pt;
      if (IsLineElement(e)) {
        // Two separate cuts mean the circle still crosses the line. The middle of that chord is
        // the next point: cuts at (1,0) and (5,0) give (3,0). With fewer cuts, or two that
        // coincide, the point stays.
        if (GeoIntersectLineArc(&e.line, &c, x) == 2 && !GeoPointsNear(&x[0], &x[1], GEO_TOL))
          GeoMidpoint(&x[0], &x[1], &next);
      } else if (IsCircleElement(e)) {
        const tagBCIRC given = FullCircle({e.circ.cx, e.circ.cy}, e.circ.r);
        if (GeoIntersectCircles(&given, &c, x) == 2 && !GeoPointsNear(&x[0], &x[1], GEO_TOL)) {
          tagBPOINT mid;
          GeoMidpoint(&x[0], &x[1], &mid);
          // The chord's middle lies off the given circle, so its angle is used to put the point
          // back on it.
          GeoCircPointAt(&given, GeoArcAngleOfPoint360(&given, &mid), &next);
        }
      }
      if (GeoDistance(&next, &e.pt) > kMoved) moved = true;
      e.pt = next;
    }
    if (!moved) {
      *out = c;
      return 1;
    }
  }
  return 0;
}

int CmdTangentArcPart(const tagBCIRC& circle, const TangentElement el[2], const tagBPOINT& click,
                      tagBCIRC* out) {
  const tagBPOINT t0 = TouchPoint(circle, el[0]), t1 = TouchPoint(circle, el[1]);
  if (GeoPointsNear(&t0, &t1, GEO_TOL)) return 0;
  double a0 = GeoArcAngleOfPoint360(&circle, &t0), a1 = GeoArcAngleOfPoint360(&circle, &t1);
  const tagBLINE chord{t0, t1};
  // An arc running from t0 to t1 by increasing angle lies to the right of the chord t0-t1. With
  // the touch points at 0 and 90 degrees, a click on the right gives start 0 and sweep 90;
  // otherwise the ends swap and the arc starts at 90.
  if (GeoIsRightOfLine(&click, &chord) == 0) std::swap(a0, a1);
  *out = circle;
  out->start = a0;
  out->sweep = GeoNormalizeAngle(a1 - a0);
  return out->sweep > 0 ? 1 : 0;
}

bool CmdEndPointCircleCentre(const tagBLINE& line, const tagBPOINT& cursor, double r,
                             tagBPOINT* centre) {
  if (!(r > 0) || !std::isfinite(r)) return false;
  const double len = GeoLineLength(&line);
  if (!(len >= kTiny)) return false;
  // Compares addresses, not coordinates: GeoNearerEnd points into the line it was given, so both
  // sides must use the same object.
  const bool second = GeoNearerEnd(&line, &cursor) == &line.p2;
  const tagBPOINT& s = second ? line.p2 : line.p1;
  const tagBPOINT& o = second ? line.p1 : line.p2;
  // The centre lies r beyond the chosen end, so the circle passes through that end. For
  // (0,0)-(10,0) with the cursor near (10,0) and r = 3 it is (13,0).
  centre->x = s.x + r * (s.x - o.x) / len;
  centre->y = s.y + r * (s.y - o.y) / len;
  return true;
}

// How far a circle is from touching the element, 0 being an exact touch. For a given circle the
// nearer of outer and inner touch counts: with radii 10 and 4 and centres 15 apart, the gaps are 1
// and 9, so the result is 1.
double TangentGap(const TangentElement& e, const tagBPOINT& c, double r) {
  if (IsLineElement(e)) return std::fabs(GeoDistanceToLine(&c, &e.line) - r);
  if (IsCircleElement(e)) {
    const tagBPOINT m{e.circ.cx, e.circ.cy};
    const double d = GeoDistance(&c, &m);
    return std::fmin(std::fabs(d - (r + e.circ.r)), std::fabs(d - std::fabs(r - e.circ.r)));
  }
  return std::fabs(GeoDistance(&c, &e.pt) - r);
}

}  // namespace tv
