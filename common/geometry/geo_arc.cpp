// Arc constructions and trimming.

#include "common/geometry/geo_arc.h"

#include <cmath>

#include "common/geometry/geo_intersect.h"
#include "common/geometry/geo_measure.h"

namespace {

// An angle already in [0, 360) is kept as it is (GeoNormalizeAngle would snap
// 359.9995 to 0); any other value is brought into that range.
double InRange360(double a) {
  // The upper bound is exclusive, so 360 goes through GeoNormalizeAngle and becomes 0, and -90
  // becomes 270.
  if (a >= 0.0 && a < 360.0) return a;
  return GeoNormalizeAngle(a);
}

tagBCIRC MakeCirc(double cx, double cy, double r, double start, double sweep) {
  tagBCIRC c;
  c.cx = cx;
  c.cy = cy;
  c.r = r;
  c.start = start;
  c.sweep = sweep;
  return c;
}

tagBLINE MakeLine(const tagBPOINT& a, const tagBPOINT& b) {
  tagBLINE l;
  l.p1 = a;
  l.p2 = b;
  return l;
}

tagBPOINT Centre(const tagBCIRC* arc) {
  tagBPOINT c;
  c.x = arc->cx;
  c.y = arc->cy;
  return c;
}

}  // namespace

// ---- Points on arcs ------------------------------------------------------------

void GeoCircPointAt(const tagBCIRC* arc, double angle, tagBPOINT* out) {
  // Reducing first snaps angles near 0 or 360 to 0, so a full circle from 0 ends exactly on its
  // start point. Start 350 with sweep 20 gives 370, evaluated at 10.
  double rad = GeoReduceAngle(angle) / GEO_DEG_PER_RAD;
  out->x = arc->cx + arc->r * std::cos(rad);
  out->y = arc->cy + arc->r * std::sin(rad);
}

void GeoArcStartPoint(const tagBCIRC* arc, tagBPOINT* out) { GeoCircPointAt(arc, arc->start, out); }

void GeoArcEndPoint(const tagBCIRC* arc, tagBPOINT* out) {
  GeoCircPointAt(arc, arc->start + arc->sweep, out);
}

void GeoArcMidPoint(const tagBCIRC* arc, tagBPOINT* out) {
  GeoCircPointAt(arc, arc->start + arc->sweep / 2.0, out);
}

void GeoProjectToCircle(const tagBPOINT* pt, const tagBCIRC* arc, tagBPOINT* out) {
  double dx = pt->x - arc->cx;
  double dy = pt->y - arc->cy;
  double d = std::hypot(dx, dy);
  // A zero distance would make the divisions below undefined. Any other pt is scaled along its own
  // direction, so its distance from the centre has no effect.
  if (d > 0.0) {
    out->x = arc->cx + arc->r * (dx / d);
    out->y = arc->cy + arc->r * (dy / d);
  } else {
    // No direction from the centre to itself: take angle 0.
    out->x = arc->cx + arc->r;
    out->y = arc->cy;
  }
}

// ---- Building arcs ---------------------------------------------------------------

tagBCIRC* GeoArcSetFull(tagBCIRC* arc) {
  arc->start = 0.0;
  arc->sweep = 360.0;
  return arc;
}

void GeoCircleFromCenter(double radius, tagBCIRC* out, const tagBPOINT* centre) {
  *out = MakeCirc(centre->x, centre->y, radius, 0.0, 360.0);
}

// The radius comes from pts[1] alone; pts[2] gives only a direction and need not be on the circle.
// Centre (0,0), start (2,0) and end (0,5) give radius 2, start 0, sweep 90.
int GeoArcFromCenterEnds(const tagBPOINT pts[3], tagBCIRC* out) {
  const tagBPOINT* c = &pts[0];
  double r = GeoDistance(c, &pts[1]);
  double start = GeoAngleTo360(c, &pts[1]);
  double sweep = GeoNormalizeAngle(GeoAngleTo360(c, &pts[2]) - start);
  // The exact comparison is enough because GeoNormalizeAngle has already snapped nearly equal
  // directions to 0.
  if (sweep == 0.0) {
    *out = MakeCirc(c->x, c->y, r, 0.0, 360.0);
    return 0;
  }
  *out = MakeCirc(c->x, c->y, r, start, sweep);
  return 1;
}

// With 350 and 10 the sorted difference is 340, so the arc starts at 350 and sweeps 20. A
// difference of exactly 180 also starts at the larger angle. Afterwards angles[1] holds a sweep,
// no longer a direction.
void GeoArcSetMinorBetweenAngles(tagBCIRC* arc, double angles[2]) {
  double a = InRange360(angles[0]);
  double b = InRange360(angles[1]);
  if (a > b) NumSwapDouble(&a, &b);
  double diff = b - a;
  double start, sweep;
  if (diff < 180.0) {
    start = a;
    sweep = diff;
  } else {
    start = b;
    sweep = 360.0 - diff;
  }
  arc->start = start;
  arc->sweep = sweep;
  angles[0] = start;
  angles[1] = sweep;
}

void GeoArcSetAnglesFromPoints(const tagBPOINT* p1, const tagBPOINT* p2, int flag, tagBCIRC* arc) {
  tagBPOINT c = Centre(arc);
  double a1 = GeoAngleTo360(&c, p1);
  double a2 = GeoAngleTo360(&c, p2);
  double start = (flag == 1) ? a1 : a2;
  double other = (flag == 1) ? a2 : a1;
  double sweep = GeoNormalizeAngle(other - start);
  // Equal directions mean a full turn here, not an empty arc. The radius is left as the caller set
  // it.
  if (sweep < GEO_TOL || std::fabs(sweep - 360.0) <= GEO_TOL) sweep = 360.0;
  arc->start = start;
  arc->sweep = sweep;
}

// Start 30 with sweep -50 becomes start 340 with sweep 50. The start has to move before the sign
// is flipped, because it needs the negative value. A sweep above 360 is not reduced.
void GeoNormalizeArc(tagBCIRC* arc) {
  if (arc->sweep < 0.0) {
    arc->start += arc->sweep;
    arc->sweep = -arc->sweep;
  }
  arc->start = GeoNormalizeAngle(arc->start);
}

// Only the centre and radius of arc are used, not its own start and sweep. The order of pts does
// not matter either, as their directions are sorted. Directions 20 and 300 give 20 with sweep 280;
// if side lies at 0, the complement starting at 300 with sweep 80 is taken.
void GeoSubArcBetween(const tagBCIRC* arc, const tagBPOINT pts[2], const tagBPOINT* side,
                      tagBCIRC* out) {
  double a1 = GeoArcAngleOfPoint360(arc, &pts[0]);
  double a2 = GeoArcAngleOfPoint360(arc, &pts[1]);
  if (a1 > a2) NumSwapDouble(&a1, &a2);
  tagBCIRC sub = MakeCirc(arc->cx, arc->cy, arc->r, a1, GeoNormalizeAngle(a2 - a1));
  tagBPOINT onCircle;
  // The sweep test runs on the projection, so only the direction of side counts and not its
  // distance from the centre.
  GeoProjectToCircle(side, &sub, &onCircle);
  if (!GeoPointInArcSweep(&onCircle, &sub)) {
    sub.start = a2;
    sub.sweep = 360.0 - sub.sweep;
  }
  *out = sub;
}

void GeoOffsetSubArc(const tagBCIRC* arc, const tagBPOINT pts[2], const tagBPOINT* side, int flag,
                     double d, tagBCIRC* out) {
  tagBCIRC sub;
  GeoSubArcBetween(arc, pts, side, &sub);
  tagBPOINT s;
  GeoArcStartPoint(&sub, &s);
  bool grow = (flag != 0);
  // GeoSubArcBetween sorts the two directions and so loses which point came first; comparing the
  // start point recovers it. For the match, pts[0] must lie on the circle itself, not merely in
  // the right direction.
  if (!GeoPointsEqual(&s, &pts[0])) grow = !grow;
  sub.r += grow ? d : -d;
  *out = sub;
}

int GeoCircleThroughThreePoints(const tagBPOINT pts[3], tagBCIRC* out) {
  // Two coincident points leave the circle undetermined.
  if (GeoPointsEqual(&pts[0], &pts[1]) || GeoPointsEqual(&pts[1], &pts[2]) ||
      GeoPointsEqual(&pts[0], &pts[2])) {
    return 0;
  }
  tagBLINE chord0 = MakeLine(pts[0], pts[1]);
  tagBLINE chord1 = MakeLine(pts[1], pts[2]);
  tagBPOINT m0, m1;
  GeoLineMidpoint(&chord0, &m0);
  GeoLineMidpoint(&chord1, &m1);
  tagBLINE perp0, perp1;
  // The length 1000 only gives the bisector a direction, since the two are intersected as infinite
  // lines. Collinear points make them parallel, and the intersection then reports failure.
  GeoPerpendicularCcw(&chord0, &m0, 1000.0, &perp0);
  GeoPerpendicularCcw(&chord1, &m1, 1000.0, &perp1);
  tagBPOINT c;
  if (!GeoIntersectInfiniteLines(&perp0, &perp1, &c)) return 0;
  *out = MakeCirc(c.x, c.y, GeoDistance(&c, &pts[0]), 0.0, 360.0);
  return 1;
}

int GeoArcThroughThreePoints(const tagBPOINT* mid, const tagBPOINT* start, const tagBPOINT* end,
                             double bisectorLength, tagBCIRC* out) {
  // Coincident points or bisectors too short to have a direction give no arc.
  if (GeoPointsEqual(mid, start) || GeoPointsEqual(mid, end) || GeoPointsEqual(start, end) ||
      std::fabs(bisectorLength) < GEO_TOL) {
    return -1;
  }
  tagBLINE bis[2];
  const tagBPOINT* ends[2] = {start, end};
  for (int i = 0; i < 2; ++i) {
    double a = GeoAngleTo(mid, ends[i]) + 90.0;
    // Half a turn leaves the infinite line unchanged, so -45 may become 135 without moving the
    // intersection. A negative bisectorLength is harmless for the same reason.
    if (a < 0.0) a += 180.0;
    tagBPOINT m;
    GeoMidpoint(mid, ends[i], &m);
    GeoLineFromPointAngle(&m, a, bisectorLength, &bis[i]);
  }
  tagBPOINT c;
  if (!GeoIntersectInfiniteLines(&bis[0], &bis[1], &c)) return -1;
  double r = GeoDistance(&c, start);
  double e = GeoAngleTo360(&c, start);
  double g = GeoAngleTo360(&c, end);
  tagBLINE chord = MakeLine(*start, *end);
  tagBCIRC arc;
  int result;
  // A mid point to the right of the chord from start to end means the counter-clockwise run goes
  // from start to end. Start (1,0), mid (0,1) and end (-1,0) give start 0, sweep 180 and result 1.
  if (GeoIsRightOfLine(mid, &chord)) {
    arc = MakeCirc(c.x, c.y, r, e, GeoNormalizeAngle(g - e));
    result = 1;
  } else {
    arc = MakeCirc(c.x, c.y, r, g, GeoNormalizeAngle(e - g));
    result = 0;
  }
  if (arc.sweep >= 360.0) return -1;
  *out = arc;
  return result;
}

// ---- Ends and trimming -------------------------------------------------------------

const tagBPOINT* GeoEndOnPickSide(const tagBLINE* line, const tagBPOINT* pt,
                                  const tagBPOINT* pick) {
  // When pt is already an end, the other end is the only choice and the pick is not consulted. The
  // returned pointer refers into line, so it lives only as long as line does.
  if (GeoPointsEqual(pt, &line->p1)) return &line->p2;
  if (GeoPointsEqual(pt, &line->p2)) return &line->p1;
  tagBLINE part = MakeLine(line->p1, *pt);
  tagBPOINT foot;
  GeoPerpendicularFoot(pick, &part, &foot);
  // On a line from x = 0 to 10 with pt at 4, a pick over 2 falls inside the part and gives p1. A
  // pick over 7 falls outside it, nearer to pt, and gives p2; one over -3 is nearer to p1.
  if (GeoPointInLineBox(&foot, &part)) return &line->p1;
  tagBPOINT two[2] = {line->p1, *pt};
  const tagBPOINT* nearer = GeoNearerOfTwo(&foot, static_cast<const tagBPOINT*>(two));
  return (nearer == &two[0]) ? &line->p1 : &line->p2;
}

int GeoArcEndOnPickSide(const tagBCIRC* arc, const tagBPOINT* pt, const tagBPOINT* pick,
                        tagBPOINT* out) {
  tagBPOINT s, e;
  GeoArcStartPoint(arc, &s);
  GeoArcEndPoint(arc, &e);
  if (GeoPointsEqual(pt, &s)) {
    *out = e;
    return 1;
  }
  if (GeoPointsEqual(pt, &e)) {
    *out = s;
    return 0;
  }
  double ptDir = GeoArcAngleOfPoint360(arc, pt);
  double pickDir = GeoArcAngleOfPoint360(arc, pick);
  // The range test works on angles in [0, 360); a record with a negative
  // start would otherwise give a negative end direction.
  double endDir = GeoNormalizeAngle(arc->start + arc->sweep);
  // The end is chosen when the pick lies counter-clockwise between pt and the end. On an arc from
  // 0 to 90 with pt at 45, a pick at 60 gives the end and one at 20 the start.
  if (GeoAngleInRange(pickDir, ptDir, endDir)) {
    *out = e;
    return 1;
  }
  *out = s;
  return 0;
}

void GeoArcNearerEnd(const tagBCIRC* arc, const tagBPOINT* pt, tagBPOINT* out) {
  tagBPOINT ends[2];
  GeoCircPointAt(arc, arc->start, &ends[0]);
  GeoCircPointAt(arc, arc->start + arc->sweep, &ends[1]);
  *out = ends[GeoNearestPointIndex(pt, ends, 2) == 1 ? 1 : 0];
}

void GeoLineFromPointToPickedEnd(const tagBPOINT* pt, tagBLINE* line, int flag,
                                 const tagBPOINT* pick) {
  if (GeoPointsEqual(pt, &line->p2)) {
    if (flag == 0) GeoSwapPoint(&line->p1, &line->p2);
    return;
  }
  if (!GeoPointsEqual(pt, &line->p1)) {
    tagBLINE toFirst = MakeLine(*pt, line->p1);
    if (GeoPointOnLine(pick, &toFirst)) {
      *line = toFirst;
    } else {
      *line = MakeLine(*pt, line->p2);
    }
  }
  // By now line starts at pt in every case that gets here, so a nonzero flag only has to reverse
  // it.
  if (flag != 0) GeoSwapPoint(&line->p1, &line->p2);
}

int GeoCutLineAtPoint(const tagBLINE* line, tagBLINE* out, const tagBPOINT* cut, int mode,
                      const tagBPOINT* pick) {
  int m = (mode != 0) ? 1 : 0;
  // Equal m and b keep the part on the pick's side; unequal ones, a mode 0 cut on the line, remove
  // it. With a line from x = 0 to 10, cut 4 and pick 2, mode 1 gives s * dir = 20 and keeps 0 to
  // 4, while mode 0 gives -20 and keeps 4 to 10.
  int b = m ? 1 : (GeoPointOnLine(cut, line) ? 1 : 0);
  tagBPOINT foot;
  GeoPerpendicularFoot(pick, line, &foot);
  double s = foot.x - cut->x;
  double dir;
  // On a vertical line the x differences vanish and carry no sign, so y decides instead.
  if (std::fabs(s) < GEO_TOL) {
    s = foot.y - cut->y;
    dir = (m == b) ? line->p1.y - line->p2.y : line->p2.y - line->p1.y;
  } else {
    dir = (m == b) ? line->p1.x - line->p2.x : line->p2.x - line->p1.x;
  }
  tagBLINE kept = (s * dir < 0.0) ? MakeLine(*cut, line->p2) : MakeLine(line->p1, *cut);
  if (GeoLineLength(&kept) < GEO_TOL) return 0;
  *out = kept;
  return 1;
}

int GeoCutArcAtPoint(const tagBCIRC* arc, int mode, const tagBPOINT* cut, const tagBPOINT* pick,
                     tagBCIRC* out) {
  double start = InRange360(arc->start);
  double e = GeoArcAngleOfPoint360(arc, cut);
  double f = GeoArcAngleOfPoint360(arc, pick);
  // Directions are unrolled past the start so they can be compared along the arc: with start 350,
  // a cut at 10 becomes 370. The slack stops a direction just before the start from turning into
  // almost a full turn.
  if (e < start - GEO_ONLINE_TOL) e += 360.0;
  if (f < start - GEO_ONLINE_TOL) f += 360.0;
  tagBCIRC kept = *arc;
  kept.start = start;
  if (GeoPointInArcSweep(cut, arc)) {
    // A nonzero mode keeps the picked part and mode 0 removes it. For start 350, sweep 60, cut 10
    // and pick 0, e is 370 and f is 360: mode 1 keeps 350 with sweep 20, mode 0 keeps the
    // remaining 40 from 10.
    bool keepStartPart = (mode != 0) ? (e >= f) : (e < f);
    if (keepStartPart) {
      kept.sweep = e - start;
    } else {
      kept.start = e;
      kept.sweep = arc->sweep - (e - start);
    }
  } else {
    tagBPOINT s, t;
    GeoArcStartPoint(arc, &s);
    GeoArcEndPoint(arc, &t);
    // A cut outside the sweep lengthens the arc at the end nearer to the pick, whatever the mode.
    // With start 30 and sweep 60, a cut at 10 gives start 10, sweep 80, and a cut at 120 gives
    // sweep 90.
    if (GeoDistance(pick, &s) < GeoDistance(pick, &t)) {
      double g = GeoArcAngleOfPoint360(arc, cut);
      kept.sweep = arc->sweep + GeoNormalizeAngle(start - g);
      kept.start = g;
    } else {
      kept.sweep = e - start;
    }
  }
  GeoNormalizeArc(&kept);
  // Written as a negated comparison so that a NaN sweep is rejected too.
  if (!(kept.sweep >= GEO_ONLINE_TOL)) return 0;
  *out = kept;
  return 1;
}

void GeoTrimArcToPoint(const tagBCIRC* arc, const tagBPOINT* pt, const tagBPOINT* pick,
                       tagBCIRC* out, int flag) {
  tagBCIRC res = *arc;
  double e = GeoArcAngleOfPoint360(arc, pt);
  // A full circle has no end to move, so only its start turns to pt and the sweep stays 360.
  if (flag == 0 && arc->start == 0.0 && arc->sweep == 360.0) {
    res.start = e;
    *out = res;
    return;
  }
  double h = InRange360(arc->start);
  double l = h + arc->sweep;
  // The end direction brought into [0, 360) for the range tests, which expect
  // their angles there.
  double lr = std::fmod(l, 360.0);
  if (lr < 0.0) lr += 360.0;
  double m = GeoArcAngleOfPoint360(arc, pick);

  int u;
  // u selects the end that moves: 0 moves the end to pt, 1 moves the start. The end l may lie
  // beyond 360 while e does not, hence the second test one turn lower.
  if (std::fabs(e - l) <= GEO_TOL || std::fabs(e - (l - 360.0)) <= GEO_TOL) {
    u = 0;
  } else if (std::fabs(e - h) <= GEO_TOL) {
    u = 1;
  } else if (GeoAngleInRange(e, h, lr)) {
    // For an arc from 30 to 90 with pt at 45, a pick at 70 lies between pt and the end, so the
    // start moves and 45 to 90 remains.
    u = GeoAngleInRange(m, e, lr) ? 1 : 0;
  } else {
    // Outside the sweep the nearer end is extended: for 30 to 90, pt at 100 gives sweep 70 from
    // 30, and pt at 20 gives sweep 70 from 20.
    u = GeoAngleCloserTo(e, h, lr) ? 0 : 1;
  }

  res.start = h;
  if (u == 1) {
    double lp = (l > 360.0) ? l - 360.0 : l;
    res.start = e;
    res.sweep = GeoNormalizeAngle(lp - e);
  } else {
    res.sweep = GeoNormalizeAngle(e - h);
  }

  if (!GeoPointInArcSweep(pick, arc)) {
    double oldSweep = res.sweep;
    double newStart = GeoNormalizeAngle(res.start + oldSweep);
    if (newStart < h) {
      res.start = h;
      res.sweep = 360.0 - oldSweep - (h - newStart);
    } else {
      // This is the complement of the part found above: 30 to 60 becomes start 60 with sweep 330.
      res.start = newStart;
      res.sweep = 360.0 - oldSweep;
    }
    // A negative sweep is the same arc run clockwise: keep the record valid.
    if (res.sweep < 0.0) GeoNormalizeArc(&res);
  }
  *out = res;
}
