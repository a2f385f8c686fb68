#include "cad/annotation/figure_pattern_clip.h"

#include <algorithm>
#include <cmath>

#include "common/geometry/geo_arc.h"
#include "common/geometry/geo_intersect.h"

namespace tv {

namespace {

// Adds the angle of pt seen from the centre unless the list already has it.
void AddCrossingAngle(const tagBCIRC& circ, const tagBPOINT& pt, std::vector<double>* angles) {
  const double a = GeoArcAngleOfPoint360(&circ, &pt);
  for (double have : *angles)
    if (std::fabs(have - a) < 0.0001) return;
  angles->push_back(a);
}

void AddCrossings(const tagBCIRC& circ, int count, const tagBPOINT pts[2],
                  std::vector<double>* angles) {
  // Two points that coincide are a tangent: the circle only touches there.
  if (count == 2 && GeoPointsEqual(&pts[0], &pts[1])) return;
  for (int i = 0; i < count; ++i) AddCrossingAngle(circ, pts[i], angles);
}

// 1 inside, 0 outside; on the outline `onOutline`, undecided outside.
int SideOf(int where, int onOutline) {
  if (where == 2) return onOutline;
  return where == 1 ? 1 : 0;
}

}  // namespace

double LargerMagnitude(double a, double b, double* magnitude) {
  const double r = std::fabs(b) < std::fabs(a) ? a : b;
  if (magnitude) *magnitude = std::fabs(r);
  return r;
}

int ClipCircleToOutline(const HatchEngine& engine, const tagBCIRC& circ, int wanted,
                        std::vector<ArcPiece>* pieces, int onOutline) {
  pieces->clear();
  auto sideIs = [&](const tagBPOINT& pt) {
    return SideOf(engine.LocatePointInOutline(&pt), onOutline) == wanted;
  };
  const bool full = circ.sweep >= 360.0;
  std::vector<double> angles;
  if (!full) {
    angles.push_back(GeoNormalizeAngle(circ.start));
    angles.push_back(GeoNormalizeAngle(circ.start + circ.sweep));
  }
  const std::size_t own = angles.size();

  // The crossings in the outline's order (the first one found starts a
  // full circle's pieces).  An outline of straight edges only is asked for
  // the edges near the circle.
  if (engine.Arcs().empty()) {
    static thread_local std::vector<int> near;
    engine.LineEdgesNear({circ.cx - circ.r, circ.cy - circ.r}, {circ.cx + circ.r, circ.cy + circ.r},
                         &near);
    for (int i : near) {
      tagBPOINT pts[2];
      const int n = GeoIntersectLineArc(&engine.Lines()[static_cast<std::size_t>(i)], &circ, pts);
      AddCrossings(circ, n, pts, &angles);
    }
  } else {
    for (const HatchOutlineRef& ref : engine.Refs()) {
      tagBPOINT pts[2];
      int n = 0;
      if (ref.kind == HATCH_REF_LINE) {
        const tagBLINE& line = engine.Lines()[static_cast<std::size_t>(ref.index)];
        n = GeoIntersectLineArc(&line, &circ, pts);
      } else {
        const tagBCIRC& arc = engine.Arcs()[static_cast<std::size_t>(ref.index)];
        n = GeoIntersectArcs(&circ, &arc, pts);
      }
      AddCrossings(circ, n, pts, &angles);
    }
  }

  const tagBPOINT centre{circ.cx, circ.cy};
  if (full && angles.empty()) {
    // The first sample off the outline decides; a circle lying on the
    // outline all round (an outline traced from it) goes with onOutline.
    int side = onOutline;
    for (int deg = 0; deg < 360; deg += 5) {
      tagBPOINT p;
      GeoCircPointAt(&circ, deg, &p);
      const int where = engine.LocatePointInOutline(&p);
      if (where == 2) continue;
      side = SideOf(where, onOutline);
      break;
    }
    if (side == wanted) pieces->emplace_back(0.0, 360.0);
    return static_cast<int>(pieces->size());
  }
  // A full circle the outline only touches at one point: the point across
  // from the touch decides (the centre, should that point lie on the
  // outline too).  A circle round a small outline that touches one of its
  // corners stays outside although its centre is inside.
  auto touchedWhole = [&](double at) {
    tagBPOINT across;
    GeoCircPointAt(&circ, at + 180.0, &across);
    const int where = engine.LocatePointInOutline(&across);
    const bool keep = where == 2 ? sideIs(centre) : SideOf(where, onOutline) == wanted;
    if (keep) pieces->emplace_back(0.0, 360.0);
    return static_cast<int>(pieces->size());
  };
  if (full && angles.size() == 1) return touchedWhole(angles[0]);
  if (!full && angles.size() == own) {
    tagBPOINT mid;
    GeoArcMidPoint(&circ, &mid);
    if (sideIs(mid)) pieces->emplace_back(circ.start, circ.start + circ.sweep);
    return static_cast<int>(pieces->size());
  }

  int m = GeoSortAngles(static_cast<int>(angles.size()), angles.data());
  angles.resize(static_cast<std::size_t>(m));
  if (full && m == 1) return touchedWhole(angles[0]);
  std::vector<ArcPiece> intervals;
  for (int i = 0; i + 1 < m; ++i) intervals.emplace_back(angles[i], angles[i + 1]);
  if (full) intervals.emplace_back(angles[static_cast<std::size_t>(m - 1)], angles[0]);

  for (ArcPiece iv : intervals) {
    if (iv.second < iv.first) iv.second += 360.0;
    tagBPOINT mid;
    GeoCircPointAt(&circ, (iv.first + iv.second) / 2, &mid);
    if (!sideIs(mid)) continue;
    if (!pieces->empty() && std::fabs(pieces->back().second - iv.first) < GEO_TOL)
      pieces->back().second = iv.second;
    else pieces->push_back(iv);
  }
  // A full circle's last piece may run on into its first (through a point
  // where the outline only touches it).
  if (full && pieces->size() >= 2) {
    ArcPiece& last = pieces->back();
    const ArcPiece& first = pieces->front();
    const double gap = GeoNormalizeAngle(first.first - last.second);
    if (gap < GEO_TOL || gap > 360.0 - GEO_TOL) {
      last.second += first.second - first.first;
      pieces->erase(pieces->begin());
    }
  }
  return static_cast<int>(pieces->size());
}

}  // namespace tv
