// Scale areas: hit tests, move, resize, activation and sync.
#include "cad/layers/scale_area_ops.h"

#include <algorithm>
#include <cmath>

#include "cad/model/draw_doc.h"
#include "common/geometry/geo_intersect.h"

namespace tv {

namespace {

// The ray of the inside test: past the farthest corner (a ray far longer
// than the outline loses the crossing tests' precision).
double RayFor(const tagSCALEAREA& a, const tagBPOINT& p) {
  // Only corners 0 to 3 are measured, since point 4 repeats corner 0. The added 1 keeps the ray
  // longer than zero even if all corners coincide with p; a farthest corner 5 away gives 2 * 5 + 1
  // = 11.
  double r = 0;
  for (int i = 0; i < 4; ++i)
    r = std::max(r, std::hypot(a.outline[i].x - p.x, a.outline[i].y - p.y));
  return 2.0 * r + 1.0;
}

}  // namespace

int FindScaleAreaAt(const CDrawDoc& doc, const tagBPOINT& p) {
  for (int i = 0; i < doc.m_ScaleAreas.Count(); ++i) {
    const tagSCALEAREA& a = doc.m_ScaleAreas[i];
    if (!a.active) continue;
    if (GeoPointInPolygon(&p, a.outline, 5, RayFor(a, p)) == 1) return i;
  }
  return -1;
}

int FindScaleAreaCorner(const CDrawDoc& doc, const tagBPOINT& p, double tol, int* corner) {
  for (int i = 0; i < doc.m_ScaleAreas.Count(); ++i) {
    const tagSCALEAREA& a = doc.m_ScaleAreas[i];
    if (!a.active) continue;
    // When tol is wide enough to reach two corners of one area, the higher corner number wins.
    for (int c = 3; c >= 0; --c) {
      if (GeoPointsNear(&a.outline[c], &p, tol)) {
        if (corner) *corner = c;
        return i;
      }
    }
  }
  return -1;
}

tagBPOINT ScaleAreaCentre(const tagSCALEAREA& a) {
  return {(a.outline[0].x + a.outline[2].x) / 2.0, (a.outline[0].y + a.outline[2].y) / 2.0};
}

void MoveScaleArea(tagSCALEAREA* a, const tagBPOINT& target) {
  const tagBPOINT c = ScaleAreaCentre(*a);
  // The vector is fixed before the loop, because the centre derives from corners 0 and 2, which
  // the loop changes.
  const double dx = target.x - c.x, dy = target.y - c.y;
  for (tagBPOINT& q : a->outline) {
    q.x += dx;
    q.y += dy;
  }
}

int OppositeScaleAreaCorner(int c) { return (c + 2) & 3; }

void ResizeScaleArea(tagSCALEAREA* a, int fixed, const tagBPOINT& p) {
  fixed &= 3;
  const int opp = OppositeScaleAreaCorner(fixed);
  const int n1 = (fixed + 1) & 3, n2 = (fixed + 3) & 3;
  const tagBPOINT f = a->outline[fixed];
  // The directions of the two sides through the fixed corner.
  const tagBLINE s1{f, a->outline[n1]};
  const tagBLINE s2{f, a->outline[n2]};
  const bool flat1 = GeoPointsEqual(&s1.p1, &s1.p2) != 0;
  const bool flat2 = GeoPointsEqual(&s2.p1, &s2.p2) != 0;
  tagBPOINT q1, q2;
  // With the fixed corner 0 at (0,0), corner 1 at (4,0), corner 3 at (0,2) and p = (6,5), the feet
  // are (6,0) and (0,5), which become corners 1 and 3. A zero-length side has no direction to
  // project on, hence the other branch.
  if (!flat1 && !flat2) {
    GeoPerpendicularFoot(&p, &s1, &q1);
    GeoPerpendicularFoot(&p, &s2, &q2);
  } else {
    q1 = {p.x, f.y};
    q2 = {f.x, p.y};
  }
  a->outline[opp] = p;
  a->outline[n1] = q1;
  a->outline[n2] = q2;
  // Corner 0 may be one of the three just moved, so the closing point is copied last.
  a->outline[4] = a->outline[0];
}

bool SetScaleAreaActive(CDrawDoc& doc, int i, bool active) {
  if (i < 0 || i >= doc.m_ScaleAreas.Count()) return false;
  tagSCALEAREA& a = doc.m_ScaleAreas[i];
  const int v = active ? 1 : 0;
  // Leaving early on an unchanged flag keeps live from counting the same area twice.
  if (a.active == v) return false;
  a.active = v;
  doc.m_ScaleAreas.live += active ? 1 : -1;
  if (doc.m_ScaleAreas.live < 0) doc.m_ScaleAreas.live = 0;
  doc.SetModifiedFlag();
  return true;
}

int SyncScaleAreasWithSubfigs(CDrawDoc& doc) {
  int changed = 0;
  for (int i = 0; i < doc.m_ScaleAreas.Count(); ++i) {
    tagSCALEAREA& a = doc.m_ScaleAreas[i];
    if (!a.active || a.subfig < 0) continue;
    // The range test comes first, so a stale index is not used to read the store. An area unbound
    // here keeps its last scale.
    if (a.subfig >= doc.m_Subfigs.Count() || doc.m_Subfigs[a.subfig].state < 0) {
      a.subfig = -1;
      ++changed;
      continue;
    }
    const double s = doc.m_Subfigs[a.subfig].scale;
    // A zero or negative scale is not taken over; the area then keeps its own.
    if (s > 0 && a.scale != s) {
      a.scale = s;
      ++changed;
    }
  }
  if (changed) doc.SetModifiedFlag();
  return changed;
}

tagSCALEAREA MakeScaleArea(const tagBPOINT outline[5], double scale, int subfig) {
  tagSCALEAREA a;
  a.active = 1;
  a.scale = scale;
  for (int i = 0; i < 5; ++i) a.outline[i] = outline[i];
  a.subfig = subfig;
  return a;
}

}  // namespace tv
